// Cell, exposure and visibility edits made through the exposure-sheet
// controller: each is one step in the animation set's history.
#include "AS_CellIteratorObservable.h"
#include "AS_PegLevelObj.h"
#include "CDopeSheetView.h"
#include "CUI_ColorPickerCtrl.h"
#include "DD_DropMode.h"
#include "DS_DopeSheetViewImpl.h"
#include "DS_GridTestWorld.h"
#include "PR_UserColorSettings.h"
#include "UT_UndoRedoManager.h"

#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Each test starts with an open window and an empty history. It selects cells with Select, edits
// through Impl and reads the outcome from the levels and from History.
class DSEdits : public dstest::GridWorld
{
protected:
    void SetUp() override
    {
        dstest::GridWorld::SetUp();
        m_view = std::make_unique<CDopeSheetView>(nullptr);
        m_view->resize(640, 330);
        m_view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_view.get()));
        // Drops steps filed while the scene and window were set up, so a test sees only its own.
        History().ClearAll();
    }
    void TearDown() override
    {
        // The window is destroyed before the scene it works on is taken down.
        m_view.reset();
        dstest::GridWorld::TearDown();
    }

    DS_DopeSheetViewImpl& Impl() { return *m_view->GetImpl(); }
    UT_UndoRedoManager& History() { return *m_set.GetUndoRedoManager(); }
    // Selects frames first to last of the level; the current cell is `current`.
    void Select(int32_t level, int first, int last, int current)
    {
        AS_CellIteratorObservable& global = AS_GlobalCellIteratorObservable();
        const AS_COVisIdx index = Order()->GetVisIdxFromLevelId(AS_COVisIdx::kAllGroup, level);
        // The current cell is set apart from the range and need not be its first frame:
        // Select(kInk, 1, 2, 2) selects frames 1 and 2 with the cursor on 2.
        global.SetCurrentPos(current, index);
        global.SetSelection(first, index, last, index);
    }
    int Exposure(int32_t level, int frame) { return Level(level).GetCurrentExposure(frame); }
    bool Shown(int32_t level) { return Order()->IsLevelVisible(Order()->GetIdxFromLevelId(level)); }
    // The edit left exactly one step, labelled `label`, whose undo works.
    // (Undoing a clear may file a palette repair of its own, which is not
    // the edit's.)
    void ExpectOneStep(const char* label, const std::string& what)
    {
        // A failure here leaves this helper but not the test that called it.
        ASSERT_FALSE(History().IsUndoListEmpty()) << what;
        EXPECT_EQ(History().GetUndoLabel(), UT_String(label)) << what;
        EXPECT_TRUE(History().Undo()) << what;
        EXPECT_EQ(History().GetRedoLabel(), UT_String(label)) << what;
        // With the edit undone, the same label on top of the undo list would mean the edit had
        // filed two steps.
        EXPECT_NE(History().GetUndoLabel(), UT_String(label)) << what << ": more than one step";
    }

    std::unique_ptr<CDopeSheetView> m_view;
};

TEST_F(DSEdits, EachEditIsOneLabelledStepAndCopyNone)
{
    // The cases share one scene, and each relies on the undo of the one before it to find the
    // cells and the visibility unchanged.
    const struct
    {
        const char* what;
        std::function<void(DS_DopeSheetViewImpl&)> edit;
        const char* label; // null: nothing recorded
    } cases[] = {
        {"copy", [](DS_DopeSheetViewImpl& v) { v.Copy(); }, nullptr},
        {"cut", [](DS_DopeSheetViewImpl& v) { v.Cut(); }, "Cut"},
        {"delete", [](DS_DopeSheetViewImpl& v) { v.DopeSheetDeleteCell(true, DD_DropMode()); }, "Delete Cells"},
        {"clear", [](DS_DopeSheetViewImpl& v) { v.DopeSheetClearDrawing(); }, "Clear Drawing"},
        {"add exposure", [](DS_DopeSheetViewImpl& v) { v.AddExposure(); }, "Add Exposure"},
        {"remove exposure", [](DS_DopeSheetViewImpl& v) { v.RemoveExposure(); }, "Remove Exposure"},
        {"hide", [](DS_DopeSheetViewImpl& v) { v.HideCurrent(); }, "Hide Element"},
    };
    for (const auto& c : cases) {
        History().ClearAll();
        Select(kInk, 0, 1, 0);
        c.edit(Impl());
        if (!c.label) {
            EXPECT_TRUE(History().IsUndoListEmpty()) << c.what;
            continue;
        }
        ExpectOneStep(c.label, c.what);
        // Two is the starting length of the first run, frames 0 and 1.
        EXPECT_EQ(Exposure(kInk, 0), 2) << c.what << ": undo puts the cells back";
        EXPECT_TRUE(Shown(kInk)) << c.what;
    }
}

TEST_F(DSEdits, ExposureStepsFromTheSelectionsTopLeft)
{
    // "a" stays for frames 0-1, "b" for frame 2.
    Select(kInk, 1, 2, 2);
    // The current cell is on "b", which lasts one frame; 2 is the length of "a", found at the
    // selection's first frame.
    EXPECT_EQ(Impl().GetCurrentExposure(), 2);
    EXPECT_EQ(AS_GlobalCellIteratorObservable().GetCurrentFrame(), 1) << "the current cell moves to the top left";

    Select(kInk, 0, 0, 0);
    Impl().AddExposure();
    // "a" now fills frames 0 to 2, and "b" starts at frame 3 instead of 2.
    EXPECT_EQ(Exposure(kInk, 0), 3);
    EXPECT_EQ(Exposure(kInk, 3), 1) << "the next drawing moves one frame later";

    History().ClearAll();
    Select(kInk, 3, 3, 3);
    Impl().RemoveExposure();
    EXPECT_TRUE(History().IsUndoListEmpty()) << "an exposure of one frame cannot shrink";
    EXPECT_EQ(Exposure(kInk, 3), 1);

    Select(kInk, 0, 0, 0);
    Impl().RemoveExposure();
    EXPECT_EQ(Exposure(kInk, 0), 2);

    History().ClearAll();
    Select(kVoice, 0, 0, 0);
    Impl().AddExposure();
    EXPECT_TRUE(History().IsUndoListEmpty()) << "a sound level has no exposures";
}

TEST_F(DSEdits, HideOthersThenShowAllReachesEveryHiddenLevel)
{
    // A peg has no line in the grid but is hidden and shown like the rest.
    Scene()->AddLevel(AS_PegLevelObj::BuildLevel(UT_String("Peg"), 3005));
    Order()->UpdateVisibleLevels();
    Select(kSky, 0, 0, 0);
    Impl().HideCurrent();
    ASSERT_FALSE(Shown(kSky));

    Select(kVoice, 0, 0, 0);
    Impl().HideAllOthers();
    EXPECT_TRUE(Shown(kVoice));
    EXPECT_FALSE(Shown(kInk));
    EXPECT_FALSE(Shown(kSky));
    EXPECT_EQ(History().GetUndoLabel(), UT_String("Hide All Others"));

    // The peg cannot be picked in the grid, so it is hidden by its id.
    Impl().HideShowColumn({DopeSheetLevelId(3005)}, false, UT_String("Hide"));
    ASSERT_FALSE(Shown(3005));
    // Forgets the separate hide steps, so that the one step checked next can only be that of
    // ShowAll.
    History().ClearAll();
    Impl().ShowAll();
    for (const int32_t level : {kInk, kSky, kVoice, 3005})
        EXPECT_TRUE(Shown(level)) << level;
    ExpectOneStep("Show All Elements", "show all");
    // Ink and Sky were hidden by different edits, yet the single undo hides both again.
    for (const int32_t level : {kInk, kSky})
        EXPECT_FALSE(Shown(level)) << level << " hidden again by the undo";

    // Redo shows every level again, which is the starting point the last check needs.
    History().Redo();
    History().ClearAll();
    Impl().ShowAll();
    EXPECT_TRUE(History().IsUndoListEmpty()) << "nothing hidden, nothing recorded";
}

TEST_F(DSEdits, RenamingTheCurrentCellIgnoresEmptyAndSameNames)
{
    const struct
    {
        const char* text;
        bool recorded;
    } cases[] = {{"", false}, {"A", false}, {"a", false}, {"c", true}};
    for (const auto& c : cases) {
        History().ClearAll();
        Select(kInk, 0, 0, 0);
        Impl().RenameCell(UT_String(c.text), false);
        EXPECT_EQ(!History().IsUndoListEmpty(), c.recorded) << c.text;
    }
    EXPECT_EQ(Level(kInk).GetDrawing(0u)->GetNameSuffix(), UT_String("c"));
    EXPECT_EQ(History().GetUndoLabel(), UT_String("Change Cell Label"));
}

TEST_F(DSEdits, DraggingAnExposureHandleSetsTheRunsLength)
{
    const int line = Row(kInk);
    const struct
    {
        long from, to;
        // The run starts at frame 0, so dragging to frame 3 gives 3 + 1 = 4 frames. Dragging to -1
        // would give 0 and is held at the minimum of 1.
        int length; // of the run starting at frame 0 afterwards
        bool recorded;
    } cases[] = {
        {1, 3, 4, true},
        {1, 1, 2, false}, // the same length
        {1, -1, 1, true}, // back before the run's first frame
        {0, 0, 1, true},
    };
    for (const auto& c : cases) {
        History().ClearAll();
        Select(kInk, 0, 0, 0);
        Impl().DragExposureCallBack(line, c.from, line, c.to);
        EXPECT_EQ(Exposure(kInk, 0), c.length) << c.from << "->" << c.to;
        EXPECT_EQ(!History().IsUndoListEmpty(), c.recorded) << c.from << "->" << c.to;
        // Returns the run to two frames for the next case. An unrecorded drag has nothing to undo.
        if (c.recorded)
            History().Undo();
    }
    Select(kVoice, 0, 0, 0);
    History().ClearAll();
    // The line passed is still Ink's, but the current cell is on the sound level, and that is
    // enough to refuse the drag.
    Impl().DragExposureCallBack(line, 1, line, 3);
    EXPECT_TRUE(History().IsUndoListEmpty()) << "only from a drawing line";
}

TEST_F(DSEdits, LockingAMixedSelectionFollowsTheFirstDrawingMet)
{
    AS_DopeSheetDrawingObj& a = *Level(kInk).GetDrawing(0u);
    AS_DopeSheetDrawingObj& b = *Level(kInk).GetDrawing(2u);
    const struct
    {
        // Every drawing takes the opposite of the first one's state: unlocked then locked ends
        // with both locked, locked then unlocked with both unlocked.
        bool a, b, after;
    } cases[] = {{false, true, true}, {true, false, false}};
    for (const auto& c : cases) {
        a.LockDrawing(c.a);
        b.LockDrawing(c.b);
        Select(kInk, 0, 2, 0);
        // Starts as the opposite of the expected answer, so the check fails if the call leaves it
        // alone.
        bool locked = !c.a;
        // False reports a mixed selection; the argument receives the state of the first drawing.
        EXPECT_FALSE(Impl().CheckLockSelection(locked));
        EXPECT_EQ(locked, c.a);
        Impl().LockDrawing();
        EXPECT_EQ(a.IsDrawingLocked(), c.after);
        EXPECT_EQ(b.IsDrawingLocked(), c.after);
        EXPECT_TRUE(Impl().CheckLockSelection(locked));
    }
    Select(kVoice, 0, 0, 0);
    // Starts as true to show that the call writes false even when it meets no drawing.
    bool locked = true;
    EXPECT_TRUE(Impl().CheckLockSelection(locked)) << "no drawing met";
    EXPECT_FALSE(locked);
}

TEST_F(DSEdits, DeletingLevelsKeepsTheLastOneThatShowsCellsSilently)
{
    for (const int32_t level : {kInk, kSky}) {
        History().ClearAll();
        Select(level, 0, 0, 0);
        Impl().DopeSheetDeleteElement();
        // A negative index means that the level is no longer in the composition order.
        EXPECT_LT(Order()->GetIdxFromLevelId(level), 0) << level;
        EXPECT_EQ(History().GetUndoLabel(), UT_String("Delete Element")) << level;
    }
    History().ClearAll();
    Select(kVoice, 0, 0, 0);
    Impl().DopeSheetDeleteElement();
    EXPECT_GE(Order()->GetIdxFromLevelId(kVoice), 0) << "the sound level is the last one";
    EXPECT_TRUE(History().IsUndoListEmpty());
}

TEST_F(DSEdits, GridNoticesHideShowAndSizeLevels)
{
    using G = DS_WebQuibGridUpdateData;
    G hide;
    hide.m_code = G::kLevelHide;
    // Hide and show notices name the level by composition-order index in m_a.
    hide.m_a = Order()->GetIdxFromLevelId(kSky);
    Impl().OnUpdateWebQuibGrid(hide);
    EXPECT_FALSE(Shown(kSky));
    EXPECT_EQ(History().GetUndoLabel(), UT_String("Hide Element"));

    G show = hide;
    show.m_code = G::kLevelVisible;
    Impl().OnUpdateWebQuibGrid(show);
    EXPECT_TRUE(Shown(kSky));
    EXPECT_EQ(History().GetUndoLabel(), UT_String("Show Element"));

    G outside = hide;
    // Far beyond the scene's levels; the notice must be ignored without filing a step.
    outside.m_a = 99;
    History().ClearAll();
    Impl().OnUpdateWebQuibGrid(outside);
    EXPECT_TRUE(History().IsUndoListEmpty()) << "no level at that index";

    G width;
    width.m_code = G::kChangeColumnSize;
    // Unlike the two notices above, this one names the level by its grid line, in m_s.
    width.m_s = AS_COVisIdx(AS_COVisIdx::kColumnGroup, Row(kSky));
    width.m_value = 77;
    Impl().OnUpdateWebQuibGrid(width);
    EXPECT_EQ(m_set.GetTimelineSettings()->GetColumnWidth(*Scene()->GetLevelPtr(kSky)), 77);
    EXPECT_TRUE(History().IsUndoListEmpty()) << "widths are not undone";
}

TEST_F(DSEdits, ClosingTheWindowReleasesTheSharedColourPicker)
{
    CUI_ColorPickerCtrl* picker = CUI_ColorPickerCtrl::GetInstance();
    // The picker is shared and outlives the window, while the listener is destroyed with it; a
    // listener left behind would be a dangling pointer.
    picker->SetListener(&Impl(), false);
    ASSERT_EQ(picker->GetListener(), &Impl());
    m_view.reset();
    EXPECT_EQ(picker->GetListener(), nullptr);
}

} // namespace
