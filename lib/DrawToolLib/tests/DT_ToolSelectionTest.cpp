/*
 * Checks which tool is current after a level change, a direct selection, a cycling command or a
 * menu command, and when a tool is enabled. The tests move to a cell, send the notice where the
 * level kind changes, then compare the chosen id, the tool object and which of the two twin
 * managers is current. The id and the object are separate: an id can stay chosen while the level
 * has no tool for it. Commands and their update slots are invoked by name, as the menus would find
 * them.
 */
#include "DT_TestWorld.h"

#include "GUT_CmdUI.h"

#include <QMetaObject>
#include <QTest>

namespace {

class ToolSelection : public DT_ManagerTest
{
};

// Sets the fixture up so that the pencil is disabled while the brush and the rectangle stay
// available.
class ReducedToolSelection : public DT_ManagerTest
{
protected:
    ReducedToolSelection()
        : DT_ManagerTest({{0, true}})
    { }
};

class LibraryToolSelection : public DT_ManagerTest
{
protected:
    LibraryToolSelection()
        : DT_ManagerTest({{44, false}})
    { }
};

// Asks an update slot for the enabled state of its command. A slot name that does not exist fails
// the test here and names the slot.
bool Enabled(DT_DrawingToolManager& manager, const char* update)
{
    GUT_CmdUI ui;
    EXPECT_TRUE(QMetaObject::invokeMethod(&manager, update, Q_ARG(GUT_CmdUI*, &ui))) << update;
    return ui.IsEnabled();
}

} // namespace

TEST_F(ToolSelection, StartsWithTheBrushOfTheVectorLevel)
{
    EXPECT_EQ(m_manager->GetDrawingToolID(), DT_DrawingToolManager::kBrushTool);
    EXPECT_EQ(m_manager->GetDrawingTool(), ToolOf(7));
    EXPECT_EQ(m_manager->GetToolType(), 1);
    EXPECT_NE(m_manager->GetCurrentDrawing(), nullptr);
}

TEST_F(ToolSelection, ABitmapLevelKeepsTheChosenIdWithTheTwinCurrent)
{
    MoveTo(0, kPhoto);
    // Moving to the cell is followed by a notice before the manager is asked about the new level;
    // both steps are repeated on the way back to the Ink level.
    Notice();
    EXPECT_EQ(m_manager->GetToolType(), 2);
    EXPECT_EQ(m_manager->GetDrawingTool(), nullptr);
    EXPECT_EQ(m_manager->GetDrawingToolID(), DT_DrawingToolManager::kBrushTool);
    EXPECT_FALSE(m_manager->IsCurrentToolManager());
    EXPECT_TRUE(m_twin.IsCurrentToolManager());
    // The view tools exist on every kind of level.
    m_manager->SelectTool(DT_DrawingToolManager::kZoomTool);
    // The 2 is the tool type of the bitmap level, so this is a different object from the zoom tool
    // of a vector level.
    EXPECT_EQ(m_manager->GetDrawingTool(), ToolOf(23, 2));

    // Chosen while the bitmap level is still current, where it has no tool. The id is remembered,
    // and the tool object appears once the vector level is back.
    m_manager->SelectTool(DT_DrawingToolManager::kBrushTool);
    MoveTo(1, kInk);
    Notice();
    EXPECT_EQ(m_manager->GetDrawingTool(), ToolOf(7));
}

TEST_F(ToolSelection, CyclingWalksTheGroupAndWraps)
{
    const struct
    {
        Tool from;
        bool twinCurrent;
        Tool expected;
    } cases[] = {
        {DT_DrawingToolManager::kPencilTool, false, DT_DrawingToolManager::kRectangleTool},
        {DT_DrawingToolManager::kLineTool, false, DT_DrawingToolManager::kBrushTool},
        // The first press while the twin is current only brings the tool back.
        {DT_DrawingToolManager::kPencilTool, true, DT_DrawingToolManager::kPencilTool},
        // From outside the group: its last tool, here the line chosen before.
        {DT_DrawingToolManager::kPaintTool, false, DT_DrawingToolManager::kLineTool},
    };
    for (const auto& c : cases) {
        // Each round begins with the line tool, so that the group's last tool is known. In the
        // last case paint is chosen next, which lies outside the group, and the cycle goes back to
        // the line. In the second case the line is the start itself and the cycle wraps to the
        // brush.
        m_manager->SelectTool(DT_DrawingToolManager::kLineTool);
        m_manager->SelectTool(c.from);
        // Set after the selections, because selecting a tool may itself change which manager is
        // current.
        m_manager->SetCurrentToolManager(!c.twinCurrent);
        ASSERT_TRUE(QMetaObject::invokeMethod(m_manager.get(), "OnCycleBrush"));
        EXPECT_EQ(m_manager->GetDrawingToolID(), c.expected) << c.from;
        EXPECT_EQ(m_manager->GetDrawingTool(), ToolOf(c.expected));
        // Whatever the start, a cycle ends with this manager current, also when it did no more
        // than bring the tool back.
        EXPECT_TRUE(m_manager->IsCurrentToolManager());
    }
}

TEST_F(ReducedToolSelection, DisabledToolsAreSkippedAndRefused)
{
    EXPECT_FALSE(Enabled(*m_manager, "OnUpdatePencilTool"));
    EXPECT_TRUE(Enabled(*m_manager, "OnUpdateBrushTool"));
    // With all tools enabled the pencil is followed by the rectangle. Here the step from the brush
    // passes over the disabled pencil and lands on the rectangle too.
    m_manager->SelectTool(DT_DrawingToolManager::kBrushTool);
    ASSERT_TRUE(QMetaObject::invokeMethod(m_manager.get(), "OnCycleBrush"));
    EXPECT_EQ(m_manager->GetDrawingToolID(), DT_DrawingToolManager::kRectangleTool);

    // Selecting a disabled tool does not keep the former one: no tool is left and the twin becomes
    // current.
    m_manager->SelectTool(DT_DrawingToolManager::kPencilTool);
    EXPECT_EQ(m_manager->GetDrawingTool(), nullptr);
    EXPECT_TRUE(m_twin.IsCurrentToolManager());
}

TEST_F(LibraryToolSelection, BrushEraserAndPaintWaitWhileTheLibraryShows)
{
    // The flag is changed with no notice sent, so the enabled state has to be worked out anew at
    // each update.
    m_application.m_libraryVisible = true;
    for (const char* update : {"OnUpdateBrushTool", "OnUpdateEraserTool", "OnUpdatePaintTool"})
        EXPECT_FALSE(Enabled(*m_manager, update)) << update;
    // The pencil shows that the library holds back particular tools and not the whole manager.
    EXPECT_TRUE(Enabled(*m_manager, "OnUpdatePencilTool"));
    m_application.m_libraryVisible = false;
    EXPECT_TRUE(Enabled(*m_manager, "OnUpdateBrushTool"));
}

TEST_F(ToolSelection, WithoutAFocusedSheetOrDrawingACurrentLevelIsNeeded)
{
    m_application.m_drawingFocus = false;
    // Moves to a position without a level. The assertion guards the premise, because with a level
    // present the checks below would say nothing about its absence.
    AS_GlobalCellIteratorObservable().SetCurrentPos(0, AS_COVisIdx());
    ASSERT_EQ(AS_GlobalCellIteratorObservable().GetCurrentLevelPtr(), nullptr);
    // Without the drawing focus even the zoom tool is refused, which is the difference from the
    // second half of the test.
    for (Tool id : {DT_DrawingToolManager::kBrushTool, DT_DrawingToolManager::kZoomTool})
        EXPECT_FALSE(m_manager->ToolShouldBeEnabled(id)) << id;
    // With the focus on the drawing, the hand and zoom need no level.
    m_application.m_drawingFocus = true;
    EXPECT_FALSE(m_manager->ToolShouldBeEnabled(DT_DrawingToolManager::kBrushTool));
    EXPECT_TRUE(m_manager->ToolShouldBeEnabled(DT_DrawingToolManager::kZoomTool));
    EXPECT_TRUE(m_manager->ToolShouldBeEnabled(DT_DrawingToolManager::kGrabberTool));
}

TEST_F(ToolSelection, CommandSlotsSelectAndCheckTheirTool)
{
    // Pairs a command slot with its update slot and the id both stand for. The text tool has to
    // stay the last row, because the check after the loop looks at the latest text swap.
    const struct
    {
        const char* command;
        const char* update;
        Tool id;
    } cases[] = {
        {"OnSelectTool", "OnUpdateSelectTool", DT_DrawingToolManager::kSelectTool},
        {"OnContourEditorTool", "OnUpdateContourEditorTool", DT_DrawingToolManager::kContourEditorTool},
        {"OnPerspectiveTool", "OnUpdatePerspectiveTool", DT_DrawingToolManager::kPerspectiveTool},
        {"OnRepositionAllTool", "OnUpdateRepositionAllTool", DT_DrawingToolManager::kRepositionAllTool},
        {"OnBrushTool", "OnUpdateBrushTool", DT_DrawingToolManager::kBrushTool},
        {"OnPencilTool", "OnUpdatePencilTool", DT_DrawingToolManager::kPencilTool},
        {"OnRectangleTool", "OnUpdateRectangleTool", DT_DrawingToolManager::kRectangleTool},
        {"OnEllipseTool", "OnUpdateEllipseTool", DT_DrawingToolManager::kEllipseTool},
        {"OnPolylineTool", "OnUpdatePolylineTool", DT_DrawingToolManager::kPolylineTool},
        {"OnLineTool", "OnUpdateLineTool", DT_DrawingToolManager::kLineTool},
        {"OnPaintTool", "OnUpdatePaintTool", DT_DrawingToolManager::kPaintTool},
        {"OnUnpaintTool", "OnUpdateUnpaintTool", DT_DrawingToolManager::kUnpaintTool},
        {"OnPaintUnpaintedTool", "OnUpdatePaintUnpaintedTool", DT_DrawingToolManager::kPaintUnpaintedTool},
        {"OnDropperTool", "OnUpdateDropperTool", DT_DrawingToolManager::kDropperTool},
        {"OnCloseGapTool", "OnUpdateCloseGapTool", DT_DrawingToolManager::kCloseGapTool},
        {"OnStrokeTool", "OnUpdateStrokeTool", DT_DrawingToolManager::kStrokeTool},
        {"OnEditTextureTool", "OnUpdateEditTextureTool", DT_DrawingToolManager::kEditTextureTool},
        {"OnEraserTool", "OnUpdateEraserTool", DT_DrawingToolManager::kEraserTool},
        {"OnCutterTool", "OnUpdateCutterTool", DT_DrawingToolManager::kCutterTool},
        {"OnScissorTool", "OnUpdateScissorTool", DT_DrawingToolManager::kScissorTool},
        {"OnZoomTool", "OnUpdateZoomTool", DT_DrawingToolManager::kZoomTool},
        {"OnGrabberTool", "OnUpdateGrabberTool", DT_DrawingToolManager::kGrabberTool},
        {"OnTextTool", "OnUpdateTextTool", DT_DrawingToolManager::kTextTool},
    };
    for (const auto& c : cases) {
        // Hands the state to the twin first, so that the command has to win it back to pass.
        m_manager->SetCurrentToolManager(false);
        ASSERT_TRUE(QMetaObject::invokeMethod(m_manager.get(), c.command)) << c.command;
        EXPECT_TRUE(m_manager->IsCurrentToolManager()) << c.command;
        EXPECT_EQ(m_manager->GetDrawingToolID(), c.id) << c.command;
        GUT_CmdUI ui;
        // Asked after the command ran, when its tool is the current one and its entry should be
        // both enabled and checked.
        ASSERT_TRUE(QMetaObject::invokeMethod(m_manager.get(), c.update, Q_ARG(GUT_CmdUI*, &ui)));
        EXPECT_TRUE(ui.IsEnabled() && ui.IsChecked() && ui.IsMenuChecked()) << c.update;
    }
    EXPECT_EQ(m_application.m_textSwaps.back(), true);
    // These slots are looked up but not run; the cycling of the brush group has its own test.
    for (const char* slot : {"OnCycleSelect()", "OnCycleBrush()", "OnCyclePaint()", "OnCycleEraser()", "OnCycleZoom()",
             "OnOneShotDropperTool()", "OnUpdateOneShotDropperTool(GUT_CmdUI*)", "OnEndOverrideEraser()"})
        EXPECT_GE(m_manager->metaObject()->indexOfSlot(slot), 0) << slot;
}

TEST_F(ToolSelection, ActivatingAThrowingToolFromItsCommandIsReportedNotPropagated)
{
    // Makes the pencil tool throw while it is being activated. The call must still return
    // normally, leave exactly one error message and have reset the tool at least once.
    ToolOf(11)->m_throwAt = "activate";
    EXPECT_TRUE(QMetaObject::invokeMethod(m_manager.get(), "OnPencilTool"));
    ASSERT_EQ(m_messages.m_types.size(), 1u);
    EXPECT_EQ(m_messages.m_types[0], UT_MessageHandler::kError);
    EXPECT_GE(ToolOf(11)->m_resets, 1);
}
