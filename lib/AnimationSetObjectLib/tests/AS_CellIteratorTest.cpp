/*
 * Runs AS_CellIterator and its relatives over a small scene of five levels and checks where they
 * stand, what they select and when they stop. The fixture builds the scene and gives three of its
 * levels a span of frames; a test then binds an iterator to the scene and its composition order,
 * sets a selection, moves, and compares positions and level indices. Positions are given in a
 * group, either all levels or columns only, so the same level can have two indices. The global
 * iterator outlives a test, so the test that moves it must put it back. The last two tests need no
 * scene and check observer notices and the order of drawing keys.
 */
#include "AS_CellIteratorObservable.h"
#include "AS_DopeSheetCellIterator.h"
#include "AS_DrawingKey.h"
#include "AS_SPCompositionOrder.h"
#include "AS_TestLevels.h"
#include "CDopeSheetObj.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Cells = std::vector<std::pair<int32_t, int32_t>>; // frame, index

constexpr auto kAll = AS_COVisIdx::kAllGroup;
constexpr auto kColumns = AS_COVisIdx::kColumnGroup;

// Tree order: 0 drawing, 1 peg, 2 drawing, 3 sound, 4 camera. The exposure
// sheet's columns are 0 (drawing), 1 (drawing) and 2 (sound).
class CellIteratorTest : public ::testing::Test
{
protected:
    CellIteratorTest()
    {
        // The second number is the level's index in the tree; added to 2001 it gives the id, so
        // the sound at index 3 has id 2004.
        const std::vector<std::pair<AS_DopeSheetLevelType, int>> kinds
            = {{kVectorDrawingLevel, 0}, {kPegLevel, 1}, {kVectorDrawingLevel, 2}, {kSoundLevel, 3}, {kCameraLevel, 4}};
        // A new level goes on top of the tree.
        for (auto it = kinds.rbegin(); it != kinds.rend(); ++it) {
            auto* level = new AS_TestLevel(new AS_CommonLevel(UT_String(u"L")), 2001 + it->second, it->first);
            // Inserting at the front undoes the reversed loop, so m_levels[i] is the level at tree
            // index i.
            m_levels.insert(m_levels.begin(), level);
            m_scene.AddLevel(level);
        }
        // The peg and the camera get no span. The sound's last frame, 9, is the latest of the
        // three, and the tests of full iterations rely on it.
        Span(0, 2, 6);
        Span(2, 1, 3);
        Span(3, 0, 9);
    }

    // Both ends are part of the span: frames 2 to 6 give a range of 6 - 2 + 1 = 5.
    void Span(int index, int first, int last)
    {
        m_levels[std::size_t(index)]->m_first = first;
        m_levels[std::size_t(index)]->m_last = last;
        m_levels[std::size_t(index)]->m_range = last - first + 1;
    }

    AS_SPCompositionOrder* Order() { return m_scene.GetSPCompositionOrder(); }

    // Lists the selected cells in visiting order. TopLeft already stands on the first cell, so
    // each cell is recorded before the iterator moves on, and a failed TopLeft gives an empty
    // list. NextTopLevel goes back to the first selected frame of the next level.
    static Cells Walk(AS_CellIterator& it)
    {
        Cells cells;
        if (!it.TopLeft())
            return cells;
        do {
            do
                cells.emplace_back(it.GetCurrentFrame(), it.GetCurrentVisIdx().GetIndex());
            while (it.NextFrame());
        } while (it.NextTopLevel());
        return cells;
    }

    CDopeSheetObj m_scene {AS_DopeSheetId(1)};
    std::vector<AS_TestLevel*> m_levels;
};

// Restores the global iterator after a test moved it.
struct GlobalGuard
{
    // The copy is taken when the guard is constructed, so a test must declare the guard before it
    // touches the global iterator.
    AS_CellIteratorObservable saved = AS_GlobalCellIteratorObservable();
    ~GlobalGuard()
    {
        AS_GlobalCellIteratorObservable() = saved;
        // The fixture's scene is destroyed after the test body, so the global iterator is given
        // null for both scene and order rather than being left with the test's.
        AS_GlobalCellIteratorObservable().InitializeOnlyCompOrder(nullptr, nullptr);
    }
};

} // namespace

TEST_F(CellIteratorTest, ACellSelectionIsWalkedLevelByLevelFrameByFrame)
{
    AS_CellIterator it(&m_scene, Order());
    // The arguments are group, first frame, first level, last frame and last level, ends included:
    // three frames on two levels make six cells.
    it.SetSelection(kAll, 3, 1, 5, 2);
    EXPECT_EQ(Walk(it), (Cells {{3, 1}, {4, 1}, {5, 1}, {3, 2}, {4, 2}, {5, 2}}));
    // The walk ended on the last cell, so neither a further frame nor a further level is left.
    EXPECT_FALSE(it.NextFrame());
    EXPECT_FALSE(it.NextTopLevel());
    EXPECT_TRUE(it.BottomRight());
    EXPECT_EQ(it.GetCurrentPos(), CSelection(5, AS_COVisIdx(kAll, 2)));
    // The type joins the bits of all selected levels, here the peg at 1 and the drawing at 2.
    EXPECT_EQ(it.GetSelectionType(), uint32_t(AS_CellIterator::kPegSelection | AS_CellIterator::kDrawingSelection));
}

TEST_F(CellIteratorTest, LevelsAreVisitedInTheOrderTheyWereSelected)
{
    AS_CellIterator it(&m_scene, Order());
    // Giving an index without frames selects the whole level. The levels keep the order of the
    // calls, 4 then 2, while the left and right indices are the smallest and largest of them, 2
    // and 4.
    it.SetSelection(AS_COVisIdx(kAll, 4));
    it.AddToSelection(AS_COVisIdx(kAll, 2));
    std::vector<int> visited;
    ASSERT_TRUE(it.FirstLevel());
    do
        visited.push_back(it.GetCurrentVisIdx().GetIndex());
    while (it.NextLevel());
    EXPECT_EQ(visited, (std::vector<int> {4, 2}));
    EXPECT_EQ(it.GetLeftIdx().GetIndex(), 2);
    EXPECT_EQ(it.GetRightIdx().GetIndex(), 4);
    EXPECT_TRUE(it.IsWholeLevelsSelection());
    // Whole levels: the camera has no frames, the drawing at 2 spans 1..3.
    EXPECT_EQ(it.GetTopFrame(), 1);
    EXPECT_EQ(it.GetBottomFrame(), 3);
}

TEST_F(CellIteratorTest, SelectionEdgeCases)
{
    AS_CellIterator it(&m_scene, Order());
    // Frames given backwards are kept as given, not swapped: from 5 to 3 the duration is 3 - 5 + 1
    // = -1, and top stays greater than bottom.
    it.SetSelection(kAll, 5, 2, 3, 2);
    EXPECT_EQ(it.GetAbsoluteSelection().GetFrameRanges().front().GetRangeDuration(), -1);
    EXPECT_EQ(it.GetTopFrame(), 5);
    EXPECT_EQ(it.GetBottomFrame(), 3);

    it.SetSelection(kAll, 0, 2, 0, 2);
    EXPECT_TRUE(it.IsOneCellSelection());
    it.RemoveFromSelection(AS_COVisIdx(kAll, 3));
    EXPECT_TRUE(it.IsOneLevelSelection()) << "a level that is not selected";
    it.RemoveFromSelection(AS_COVisIdx(kAll, 2));
    EXPECT_TRUE(it.IsEmptySelection());
    // An empty selection still answers yes to the whole-levels question, so callers that need
    // levels must ask for emptiness as well.
    EXPECT_TRUE(it.IsWholeLevelsSelection());
    EXPECT_EQ(it.GetSelectionType(), 0u);

    it.SetSelection(kAll, 0, 0, 4, 2);
    // The current position is put on the level about to be removed, so the removal has to choose a
    // new one from the levels 0 and 2 that remain.
    it.SetCurrentPos(1, AS_COVisIdx(kAll, 1));
    it.RemoveFromSelection(AS_COVisIdx(kAll, 1));
    EXPECT_EQ(it.GetCurrentVisIdx().GetIndex(), 0) << "the smallest selected index becomes current";
    EXPECT_FALSE(it.IsLevelSelected(AS_COVisIdx(kAll, 1)));
    EXPECT_FALSE(it.IsLevelSelected(AS_COVisIdx(kColumns, 0))) << "another group";
    // Id 2003 is the drawing at index 2, which the removal left selected.
    EXPECT_TRUE(it.IsLevelSelected(DopeSheetLevelId(2003)));

    // A null level clears the selection instead of failing, whatever frame comes with it.
    it.SelectFramePoint(nullptr, 3);
    EXPECT_TRUE(it.IsEmptySelection());
    it.SelectFramePoint(m_levels[1], 3);
    EXPECT_EQ(it.GetSelectionType(), uint32_t(AS_CellIterator::kFramePointSelection));
    EXPECT_EQ(it.GetSelectedFramePoint(), 3);
    // A frame point and a spline point exclude each other; with a frame point selected the spline
    // index reads -1.
    EXPECT_EQ(it.GetSelectedSplinePointIndex(), -1);
    EXPECT_EQ(it.GetCurrentLevelPtr(), m_levels[1]);
    it.SelectSplinePoint(m_levels[4], 2);
    EXPECT_TRUE(it.IsEmptySelection()) << "a camera has no peg part";

    // Equality compares frame and index but not the group. A check of a position alone therefore
    // does not prove the group, which needs its own check where it matters.
    EXPECT_EQ(CSelection(3, AS_COVisIdx(kAll, 1)), CSelection(3, AS_COVisIdx(kColumns, 1)));
}

TEST_F(CellIteratorTest, ParentAndChildQueriesFollowTheTree)
{
    // The drawing at 2 under the peg at 1.
    ASSERT_TRUE(Order()->ChangeParent(2, 1));
    AS_CellIterator it(&m_scene, Order());
    it.SetSelection(AS_COVisIdx(kAll, 1));
    EXPECT_TRUE(it.HasSelectedParent(AS_COVisIdx(kAll, 2)));
    EXPECT_FALSE(it.HasSelectedParent(AS_COVisIdx(kAll, 0)));
    it.AddToSelection(AS_COVisIdx(kAll, 2));
    bool childSelected = false;
    // With true as last argument the call also changes the selection: selected children of the
    // level are taken out, and childSelected tells that there was one.
    EXPECT_TRUE(it.HasChildren(AS_COVisIdx(kAll, 1), childSelected, true));
    EXPECT_TRUE(childSelected);
    EXPECT_FALSE(it.IsLevelSelected(AS_COVisIdx(kAll, 2))) << "removed";
    EXPECT_FALSE(it.HasChildren(AS_COVisIdx(kAll, 0), childSelected, false));
}

TEST_F(CellIteratorTest, UnboundedMovesStopAtTheScenesEdges)
{
    AS_CellIterator it(&m_scene, Order());
    // A newly bound iterator stands at frame 0 of level 0, so both backward moves fail and leave
    // it there.
    EXPECT_FALSE(it.PreviousFrameUnbounded());
    EXPECT_EQ(it.GetCurrentFrame(), 0);
    EXPECT_FALSE(it.PreviousLevelUnbounded());
    // Level 4 is the last one, so only the move back works. It leads to the sound at 3, and the
    // frame move then goes from 7 to 8.
    it.SetCurrentPos(7, AS_COVisIdx(kAll, 4));
    EXPECT_FALSE(it.NextLevelUnbounded());
    EXPECT_TRUE(it.PreviousLevelUnbounded());
    EXPECT_TRUE(it.NextFrameUnbounded());
    EXPECT_EQ(it.GetCurrentPos(), CSelection(8, AS_COVisIdx(kAll, 3)));
    // The sound is at index 3 among all levels but column 2, as the peg before it has no column.
    EXPECT_EQ(it.GetCurrentLevelIdx(kColumns), AS_COVisIdx(kColumns, 2));
    EXPECT_EQ(it.GetCurrentLevelId(), DopeSheetLevelId(2004));
    EXPECT_EQ(it.GetCurrentLevelSelectionType(), uint32_t(AS_CellIterator::kSoundSelection));

    // With no scene bound the queries must still answer, each with its own fallback, and there is
    // no first cell to go to.
    AS_CellIterator unbound;
    EXPECT_EQ(unbound.GetCurrentLevelPtr(), nullptr);
    EXPECT_EQ(unbound.GetCurrentLevelId(), DopeSheetLevelId(-1));
    EXPECT_EQ(unbound.GetCurrentLevelName(), UT_String("No level"));
    EXPECT_EQ(unbound.GetMaxVisibleRange(), 0);
    EXPECT_FALSE(unbound.TopLeft());
}

TEST_F(CellIteratorTest, FullIterationsCoverEveryLevelUpToTheLastFrameShown)
{
    AS_CellIterator it(&m_scene, Order());
    EXPECT_EQ(it.GetMaxVisibleRange(), 9);
    ASSERT_TRUE(it.BeginVisibleFullIteration(true));
    EXPECT_EQ(it.GetAbsoluteSelection().GetNumberOfLevels(), 5);
    EXPECT_EQ(it.GetTopLeft(), CSelection(0, AS_COVisIdx(kAll, 0)));
    EXPECT_EQ(it.GetBottomRight(), CSelection(9, AS_COVisIdx(kAll, 4)));
    // With false the iteration starts at its far end, the last frame shown on the last level.
    ASSERT_TRUE(it.BeginFullIteration(false));
    EXPECT_EQ(it.GetCurrentPos(), CSelection(9, AS_COVisIdx(kAll, 4)));
    EXPECT_TRUE(it.IsLastDrawableFrame());
}

TEST_F(CellIteratorTest, TheGlobalIteratorKeepsItsSelectionInTheGroupOfAllLevels)
{
    GlobalGuard guard;
    AS_CellIteratorObservable& global = AS_GlobalCellIteratorObservable();
    global.Initialize(&m_scene, Order());
    global.SetCurrentPos(2, AS_COVisIdx(kColumns, 1));
    // Columns 1 and 2 are the drawing at tree index 2 and the sound at 3. The global iterator
    // converts on the way in and stores {2, 3}, while the plain iterator further down keeps
    // columns and {1, 2}.
    global.SetSelection(kColumns, 1, 1, 3, 2);
    EXPECT_EQ(global.GetSelectionGroup(), kAll);
    EXPECT_EQ(global.GetAbsoluteSelection().GetLevels(), (std::vector<int32_t> {2, 3}));
    EXPECT_EQ(global.GetAbsoluteSelection().GetFrameRanges().back(), AS_FramesSelection(1, 3));
    EXPECT_EQ(global.GetCurrentVisIdx(), AS_COVisIdx(kAll, 2));

    AS_CellIterator copy(&m_scene, Order());
    copy.SetSelection(kColumns, 1, 1, 3, 2);
    EXPECT_EQ(copy.GetSelectionGroup(), kColumns);
    EXPECT_EQ(copy.GetAbsoluteSelection().GetLevels(), (std::vector<int32_t> {1, 2}));
}

TEST_F(CellIteratorTest, RemovingTheLastSelectedLevelMovesTheSelectionToTheNewLastLevel)
{
    // The test hands the notices to the iterator itself, so each check sees the effect of exactly
    // one notice.
    AS_CommonCellIteratorOb it;
    it.Initialize(&m_scene, Order());
    it.SetSelection(kAll, 2, 4, 3, 4);
    it.SetCurrentPos(2, AS_COVisIdx(kAll, 4));

    AS_DopeSheetUpdateData timing;
    timing.m_category = AS_DopeSheetUpdateData::kTimingCategory;
    AS_DopeSheetUpdateData levels;
    levels.m_category = AS_DopeSheetUpdateData::kLevelCategory;

    it.OnUpdateDopeSheetObj(levels);
    EXPECT_EQ(it.GetCurrentPos(), CSelection(2, AS_COVisIdx(kAll, 4))) << "inside the scene: nothing changes";

    // Id 2005 is the camera at index 4. Without it the last index is 3, and the selection points
    // past the end until a level notice arrives.
    m_scene.DeleteLevel(2005, false);
    it.OnUpdateDopeSheetObj(timing);
    EXPECT_EQ(it.GetRightIdx().GetIndex(), 4) << "timing notices leave the selection alone";
    it.OnUpdateDopeSheetObj(levels);
    // The old frames 2 to 3 are not carried over: the selection shrinks to the single cell at
    // frame 0 of the new last level.
    EXPECT_EQ(it.GetCurrentPos(), CSelection(0, AS_COVisIdx(kAll, 3)));
    EXPECT_TRUE(it.IsOneCellSelection());
    EXPECT_EQ(it.GetTopLeft(), CSelection(0, AS_COVisIdx(kAll, 3)));
}

TEST_F(CellIteratorTest, TheExposureSheetIteratorCountsColumnsOnly)
{
    AS_CellIterator it(&m_scene, Order());
    // Levels 0, 1 and 2 are selected. Going to columns, 0 stays 0, the peg at 1 drops out and 2
    // becomes column 1, for the selection and for the current position alike.
    it.SetSelection(kAll, 1, 0, 4, 2);
    it.SetCurrentPos(1, AS_COVisIdx(kAll, 2));
    const AS_DopeSheetCellIterator sheet(it);
    EXPECT_EQ(sheet.GetSelectionGroup(), kColumns);
    EXPECT_EQ(sheet.GetAbsoluteSelection().GetLevels(), (std::vector<int32_t> {0, 1})) << "the peg is no column";
    EXPECT_EQ(sheet.GetCurrentPos(), CSelection(1, AS_COVisIdx(kColumns, 1)));
    EXPECT_EQ(sheet.GetSelectionType(), uint32_t(AS_CellIterator::kDrawingSelection));
    EXPECT_TRUE(sheet.SelectionWithCells());

    AS_DopeSheetCellIterator again(sheet);
    // The cast makes the assignment take its source as a plain iterator. That source already
    // counts in columns, so {0, 1} must come through unchanged.
    again = static_cast<const AS_CellIterator&>(sheet);
    EXPECT_EQ(again.GetAbsoluteSelection().GetLevels(), (std::vector<int32_t> {0, 1}));

    // The drawing at 0 ends at frame 6 and the one at 2 at frame 3, so starting at 7 finds no cell
    // and starting at 6 finds one.
    it.SetSelection(kAll, 7, 0, 8, 2);
    EXPECT_FALSE(AS_DopeSheetCellIterator(it).SelectionWithCells()) << "nothing shown in frames 7 and 8";
    it.SetSelection(kAll, 6, 0, 8, 2);
    EXPECT_TRUE(AS_DopeSheetCellIterator(it).SelectionWithCells()) << "frame 6 of the first level";
}

TEST(CellIteratorObservable, ASenderIsNotToldOfItsOwnNotice)
{
    struct Observer : AS_CellIteratorObserverInterface
    {
        void OnUpdateCellIterator(const AS_CellIteratorObserverData& data) override { kinds.push_back(data.m_kind); }
        std::vector<int32_t> kinds;
    };
    AS_CellIteratorObservable observable;
    Observer a;
    Observer b;
    observable.AddObserver(&a);
    observable.AddObserver(&b);
    // The first argument names the sender, which is skipped although it is registered like the
    // other observer.
    observable.UpdateAllObserver(&a, AS_CellIteratorObserverData {AS_CellIteratorObserverData::kSelectionChanged});
    EXPECT_TRUE(a.kinds.empty());
    // Comparing with a plain 1 pins the numeric value of kSelectionChanged as well as the
    // delivery.
    EXPECT_EQ(b.kinds, (std::vector<int32_t> {1}));
}

TEST(DrawingKey, OrdersBySceneThenLevelThenDrawing)
{
    const auto key = [](int32_t scene, int32_t level, int32_t drawing) {
        AS_DrawingKey k;
        k.m_sceneId = AS_DopeSheetId(scene);
        k.m_levelId = level;
        k.m_drawingId = drawing;
        return k;
    };
    // The lower level wins although its drawing number, 5, is the higher one; in the next line the
    // scene outweighs the level in the same way.
    EXPECT_TRUE(key(1, 2000, 5) < key(1, 2001, 0));
    EXPECT_TRUE(key(1, 2001, 0) < key(2, 0, 0));
    EXPECT_FALSE(key(2, 0, 0) < key(1, 2001, 0));
    EXPECT_TRUE(AS_DrawingKey() == AS_DrawingKey());
    EXPECT_EQ(AS_DrawingKey().m_drawingId, -1);
}
