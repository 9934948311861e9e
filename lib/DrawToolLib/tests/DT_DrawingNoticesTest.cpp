/*
 * Sends sheet notices, moves the current cell and edits drawings, then checks how the tool manager
 * follows: when it resets its tool, which drawing it holds as current, and when it drops the
 * stroke display and the selection. A test that changes the cell with MoveTo calls Notice before
 * it asks the manager for its drawing. Two tests draw on an empty cell and read the sheet back
 * frame by frame, then undo to see how many steps the drawing took.
 */
#include "DT_TestWorld.h"

#include "AS_DopeSheetNotifProxy.h"
#include "DC_RemoveLevelCommand.h"
#include "DT_ToolContext.h"
#include "DT_ToolsSettings.h"
#include "GR_Layer.h"
#include "GR_StrokeData.h"

namespace {

class DrawingNotices : public DT_ManagerTest
{
protected:
    // Calls the manager's handler directly with a kind given by number, so a notice can be tested
    // without any change to the sheet behind it.
    void Send(int kind)
    {
        AS_DopeSheetUpdateData data;
        data.m_kind = AS_DopeSheetUpdateData::enNotifKind(kind);
        m_manager->OnUpdateDopeSheetObj(data);
    }
    // Draws on the current cell as a tool does at button up.
    bool Draw()
    {
        // Preset to true, so a false result can only have been written by LoadDrawingObj, when it
        // had to make the drawing.
        bool existed = true;
        m_manager->GetCurrentToolContext()->LoadDrawingObj(&existed);
        return existed;
    }
    // One entry per frame from 0, empty where the cell has no drawing. A drawing exposed over
    // several frames repeats its name: "1", "1", "2" is drawing 1 held for two frames, then
    // drawing 2.
    std::vector<std::string> Shown(unsigned frames)
    {
        std::vector<std::string> names;
        for (unsigned frame = 0; frame < frames; ++frame) {
            AS_DopeSheetDrawingObj* drawing = Level(kInk).GetDrawing(frame);
            names.push_back(drawing ? drawing->GetNameSuffix().utf8() : std::string());
        }
        return names;
    }
};

} // namespace

TEST_F(DrawingNotices, KindSixChangesNothingAndEveryOtherKindResetsTheTool)
{
    // Later counts are compared with these, not with zero, so resets and repaints from the set-up
    // don't matter.
    const int resets = ToolOf(7)->m_resets;
    const int invalidations = m_view->GetInvalidateCount();
    Send(6);
    EXPECT_EQ(ToolOf(7)->m_resets, resets);
    EXPECT_EQ(m_view->GetInvalidateCount(), invalidations);
    for (int kind : {0, 1, 2, 9, 14, 16, 20, 24}) {
        // Read again for each kind, so a reset caused by one kind can't pass for the next.
        const int before = ToolOf(7)->m_resets;
        Send(kind);
        EXPECT_GT(ToolOf(7)->m_resets, before) << kind;
        EXPECT_GT(m_view->GetInvalidateCount(), invalidations) << kind;
        EXPECT_EQ(m_manager->GetDrawingTool(), ToolOf(7)) << kind;
    }
}

TEST_F(DrawingNotices, TheCurrentDrawingFollowsTheCellAndNeverOutlivesItsLevel)
{
    AS_DopeSheetDrawingObj* first = m_manager->GetCurrentDrawing();
    ASSERT_EQ(first, Level(kInk).GetDrawing(0u));
    MoveTo(2, kInk);
    Notice();
    EXPECT_EQ(m_manager->GetCurrentDrawing(), Level(kInk).GetDrawing(2u));
    // The drawing access of the vector context edits the new cell's drawing.
    EXPECT_EQ(SafeCurrentDrawingAccess(*m_manager->GetCurrentToolContext()).GetCurrentDrawing(),
        Level(kInk).GetDrawing(2u)->GetDrawingObj());

    // A gesture in progress keeps its drawing.
    EXPECT_TRUE(Message(DT_ToolManager::kLButtonDown, {{1, 1}}));
    // The button is still down here, so the notice for frame 0 must leave the drawing of frame 2
    // current.
    MoveTo(0, kInk);
    Notice();
    EXPECT_EQ(m_manager->GetCurrentDrawing(), Level(kInk).GetDrawing(2u));
    EXPECT_TRUE(Message(DT_ToolManager::kLButtonUp, {{1, 1}}));

    // The level goes: the notice leaves no drawing of it behind.
    MoveTo(2, kInk);
    Notice();
    DC_RemoveLevelCommand remove(&m_set, true, Scene()->GetId(), {kInk});
    m_set.GetUndoRedoManager()->ExecuteCommand(&remove, UT_String("remove"));
    EXPECT_EQ(m_manager->GetCurrentDrawing(), AS_GlobalCellIteratorObservable().GetDrawing());
    EXPECT_NE(m_manager->GetCurrentDrawing(), Level(kInk).GetDrawing(2u));
}

TEST_F(DrawingNotices, DrawingPastTheEndFromElsewhereStretchesTheLastExposureFirst)
{
    m_application.m_drawingFocus = false;
    m_application.m_xsheetFocus = false;
    MoveTo(5, kInk);
    Notice();
    // Frame 5 lies past the last exposure, so there is no drawing until Draw makes one.
    ASSERT_EQ(m_manager->GetCurrentDrawing(), nullptr);
    EXPECT_FALSE(Draw());
    ASSERT_NE(m_manager->GetCurrentDrawing(), nullptr);
    EXPECT_NE(m_manager->GetDrawingObj(), nullptr);
    // Drawing 2 ended at frame 2 and is held through frames 3 and 4, so the new drawing 3 at frame
    // 5 follows without a gap.
    EXPECT_EQ(Shown(7), (std::vector<std::string> {"1", "1", "2", "2", "2", "3", ""}));
    EXPECT_EQ(m_manager->GetCurrentDrawing(), Level(kInk).GetDrawing(5u));

    UT_UndoRedoManager& undo = *m_set.GetUndoRedoManager();
    // Stretching and creating are two undo steps. The creation came last and is undone first,
    // which leaves drawing 2 stretched until the second undo.
    EXPECT_EQ(undo.GetUndoLabel(), UT_String(u"Create Drawing"));
    undo.Undo();
    EXPECT_EQ(Shown(7), (std::vector<std::string> {"1", "1", "2", "2", "2", "", ""}));
    EXPECT_EQ(undo.GetUndoLabel(), UT_String(u"Change Exposure"));
    undo.Undo();
    EXPECT_EQ(Shown(7), (std::vector<std::string> {"1", "1", "2", "", "", "", ""}));
}

TEST_F(DrawingNotices, DrawingPastTheEndWithTheSheetFocusedOnlyCreates)
{
    m_application.m_drawingFocus = false;
    m_application.m_xsheetFocus = true;
    MoveTo(5, kInk);
    Notice();
    EXPECT_FALSE(Draw());
    // Frames 3 and 4 stay empty, as no exposure is stretched.
    EXPECT_EQ(Shown(7), (std::vector<std::string> {"1", "1", "2", "", "", "3", ""}));
    // Drawing again on it finds it there.
    EXPECT_TRUE(Draw());
    // A single undo brings back the starting sheet, so the second Draw added no step of its own.
    m_set.GetUndoRedoManager()->Undo();
    EXPECT_EQ(Shown(7), (std::vector<std::string> {"1", "1", "2", "", "", "", ""}));
}

TEST_F(DrawingNotices, ADrawingChangeDropsTheStrokeDisplayAndRefreshesTheOtherEditors)
{
    m_manager->GrabToolSettings()->SetShowStrokes(true);
    // The stroke display is built while the overlay is drawn with strokes shown, so it must exist
    // before the edit can drop it.
    m_manager->DrawDrawingOverlay(*m_view->GetGrOps());
    ASSERT_NE(m_manager->GetStrokeDisplay(), nullptr);
    GR_DrawingAccess& access = SafeCurrentDrawingAccess(*m_manager->GetCurrentToolContext());
    access.BeginOperations(GR_DrawingAccess::kTopological);
    // This layer is finished before it is selected, because a drawing change empties the
    // selection.
    GR_Layer* selected = access.CreateLayerAbove(GR_Layer::kPen, nullptr);
    GR_StrokeData line;
    line.m_path.Append(GR_Point2d(0, 0), true);
    line.m_path.Append(GR_Point2d(5, 5), true);
    line.m_lineStyle = GR_LineStyle(GR_LineStyle::kType2, CM_ColorId_t(0), 1.0f);
    access.Insert(line, selected);
    access.EndOperations(true);
    m_manager->GetSelection().GetPaintedZoneSelection().AddToSelection(*selected);
    ASSERT_FALSE(m_manager->GetSelection().Empty());
    // A new layer without strokes is change enough to drop the display and the selection.
    access.BeginOperations(GR_DrawingAccess::kTopological);
    access.CreateLayerAbove(GR_Layer::kBrush, nullptr);
    access.EndOperations(true);
    EXPECT_EQ(m_manager->GetStrokeDisplay(), nullptr);
    // The selection is emptied and kept as a backup.
    EXPECT_TRUE(m_manager->GetSelection().Empty());
    EXPECT_TRUE(m_manager->GetSelection().HasBackup());
    EXPECT_GT(m_application.m_refreshes, 0);
}
