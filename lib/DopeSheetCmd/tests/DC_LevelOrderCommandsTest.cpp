/*
 * Runs the commands that move columns, hide and show them and switch their scene visibility on a
 * scene of three columns, then compares the composition order, the global current cell and the
 * recorded notices. Commands go through the undo manager, so a run and its undo are checked on the
 * same scene. Columns are named by id in some calls and by index in others, and an index stops
 * naming the same column once a command has moved or hidden one.
 */
#include "DC_SetSceneVisibleCommand.h"
#include "DC_ShowLevelCommand.h"
#include "DC_SwitchLevelCommand.h"
#include "DC_TestWorld.h"

#include "AS_CellIteratorObservable.h"
#include "AS_SPCompositionOrder.h"
#include "AS_VectorGraphicLevelObj.h"

namespace {

// Three drawing columns A, B, C.
class DCLevelOrder : public DC_TestWorld
{
protected:
    DCLevelOrder()
    {
        // Each new level goes on top: the tree reads A, B, C.
        for (int32_t id : {kC, kB, kA})
            Scene()->AddLevel(AS_VectorGraphicLevelObj::BuildLevel(UT_String("L"), id));
        m_set.SetCurrentDopeSheet(Scene(kOtherScene), CAnimationSetObj::kScene);
        m_set.SetCurrentDopeSheet(Scene(), CAnimationSetObj::kScene);
        // Cleared last, so that adding the levels and switching scenes leave no notices for the
        // tests to count.
        m_recorder.Clear();
    }
    AS_SPCompositionOrder& Order() { return *Scene()->GetSPCompositionOrder(); }
    AS_CellIterator Iterator() { return AS_CellIterator(Scene(), &Order()); }
    std::vector<int32_t> Ids()
    {
        std::vector<int32_t> ids;
        for (int i = 0; i < Order().GetSize(); ++i)
            ids.push_back(Order().GetLevelId(i));
        return ids;
    }
    // The column of the global current cell.
    AS_COVisIdx Current() { return AS_GlobalCellIteratorObservable().GetCurrentLevelIdx(AS_COVisIdx::kColumnGroup); }

    static constexpr int32_t kA = 3001, kB = 3002, kC = 3003;
};

TEST_F(DCLevelOrder, SwitchMovesTheBranchAndUndoPutsTheWholeTreeBack)
{
    // C is collapsed at index 2. Moving A from 0 to 2 leaves C at index 1, where it is expanded
    // before the undo. Finding it collapsed again at index 2 shows that undo brings back the flag
    // as it stood before the move, not only the order.
    Order().SetCollapsed(2, true);
    AS_CellIterator it = Iterator();
    std::vector<DopeSheetLevelId> levels {kA};
    DC_SwitchLevelCommand down(&m_set, true, it, levels, 0, 2, nullptr, kScene);
    ASSERT_TRUE(Run(down));
    EXPECT_EQ(Ids(), (std::vector<int32_t> {kB, kC, kA}));
    EXPECT_EQ(m_recorder.m_kinds, std::vector<int> {AS_DopeSheetUpdateData::kCompositionOrderChanged});
    Order().SetCollapsed(1, false);
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(Ids(), (std::vector<int32_t> {kA, kB, kC}));
    EXPECT_TRUE(Order().IsCollapsed(2));
    ASSERT_TRUE(Undo().Redo());
    EXPECT_EQ(Ids(), (std::vector<int32_t> {kB, kC, kA}));

    DC_SwitchLevelCommand up(&m_set, false, it, levels, 2, 0, nullptr, kScene);
    ASSERT_TRUE(Run(up));
    EXPECT_EQ(Ids(), (std::vector<int32_t> {kA, kB, kC}));
}

TEST_F(DCLevelOrder, HidingAndShowingColumnsPlaceTheCurrentCell)
{
    struct Case
    {
        const char* name;
        std::vector<DopeSheetLevelId> hide;
        AS_COVisIdx expected;
    };
    const Case cases[] = {
        {"middle column: one back from the column before it", {kB}, AS_COVisIdx(3, 0)},
        {"first column: stays at 0", {kA}, AS_COVisIdx(3, 0)},
        {"two of three: the last one left", {kA, kB}, AS_COVisIdx(3, 0)},
        {"all of them: no column to stand on", {kA, kB, kC}, AS_COVisIdx(3, -1)},
    };
    for (const Case& c : cases) {
        // The user stands on frame 2: hiding and showing columns moves the
        // current cell between columns, never to another frame.
        AS_GlobalCellIteratorObservable().SetCurrentPos(2, Order().GetVisIdxFromLevelId(3, kA));
        AS_CellIterator it = Iterator();
        DC_ShowLevelCommand hide(&m_set, false, c.hide, false, it, kScene);
        ASSERT_TRUE(Run(hide)) << c.name;
        EXPECT_EQ(Current(), c.expected) << c.name;
        EXPECT_EQ(AS_GlobalCellIteratorObservable().GetCurrentFrame(), 2) << c.name;
        EXPECT_EQ(Order().GetVisibleSize(3), 3 - int(c.hide.size())) << c.name;
        ASSERT_TRUE(Undo().Undo()) << c.name;
        EXPECT_EQ(Order().GetVisibleSize(3), 3) << c.name;
        // Undo puts the current cell on the first column of the hide list, not where it stood
        // before: with B hidden, the cell starts on A at 0 and ends on B at 1.
        EXPECT_EQ(Current(), Order().GetVisIdxFromLevelId(3, c.hide.front())) << c.name << ": shown again";
        EXPECT_EQ(AS_GlobalCellIteratorObservable().GetCurrentFrame(), 2) << c.name << ": shown again";
    }
    // Four cases with one run and one undo each make 8, although the commands are built with the
    // notify flag false.
    EXPECT_EQ(m_recorder.m_kinds.size(), 8u) << "one notice a run, notify flag or not";
}

TEST_F(DCLevelOrder, SceneVisibilityToggleUndoes)
{
    DC_SetSceneVisibleCommand hide(&m_set, true, AS_GlobalCellIteratorObservable(), 1, false, kScene);
    ASSERT_TRUE(Run(hide));
    EXPECT_FALSE(Order().IsSceneVisible(1));
    EXPECT_EQ(m_recorder.m_kinds, std::vector<int> {AS_DopeSheetUpdateData::kLevelSceneVisibilityChanged});
    ASSERT_TRUE(Undo().Undo());
    EXPECT_TRUE(Order().IsSceneVisible(1));
    // Index 7 lies beyond the three columns, so the command has to fail and report that it changed
    // nothing.
    DC_SetSceneVisibleCommand outside(&m_set, true, AS_GlobalCellIteratorObservable(), 7, false, kScene);
    EXPECT_FALSE(Run(outside));
    EXPECT_TRUE(outside.ChangedNothing());
}

} // namespace
