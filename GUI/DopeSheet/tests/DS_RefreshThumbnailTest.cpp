// The thumbnail refresh queue as the exposure-sheet controller works it off.
#include "CDopeSheetView.h"
#include "CThumbnailDrawingMgr.h"
#include "DS_DopeSheetGrid.h"
#include "DS_DopeSheetViewImpl.h"
#include "DS_GridTestWorld.h"
#include "DS_RefreshThumbSys.h"
#include "GR_Color.h"
#include "GR_Contour.h"

#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

using Cell = DS_DopeSheetViewImpl::RefreshCell;

// The arguments are first frame, first line, last frame, last line, then the current frame and
// line.
TEST(DSRefreshOrder, StartsAtTheCurrentCellAndSpreadsOutInPairsOfLines)
{
    // Frames 0 to 4, lines 0 to 3, current cell frame 2 on line 1.
    const std::vector<Cell> order = DS_DopeSheetViewImpl::RefreshOrder(0, 0, 4, 3, 2, 1);
    std::vector<Cell> expected;
    for (const int line : {1, 0, 2, 3})
        for (const int frame : {2, 1, 3, 0, 4})
            expected.push_back({line, frame});
    EXPECT_EQ(order, expected);
}

TEST(DSRefreshOrder, EveryAreaCellOnceFromTheStartCell)
{
    const struct
    {
        int frame, line;
        Cell first;
        std::vector<int> lines; // in the order they are visited
    } cases[] = {
        {0, 0, {0, 0}, {0, 1, 2, 3}},
        {4, 3, {3, 4}, {3, 2, 1, 0}},
        {1, 2, {2, 1}, {2, 1, 3, 0}},
        {9, 1, {0, 0}, {0, 1, 2, 3}}, // outside the area: its first cell starts
        {2, -1, {0, 0}, {0, 1, 2, 3}},
    };
    for (const auto& c : cases) {
        const std::vector<Cell> order = DS_DopeSheetViewImpl::RefreshOrder(0, 0, 4, 3, c.frame, c.line);
        // Five frames on four lines make 20 cells. The assertion also guards front() below, which
        // needs a list that is not empty.
        ASSERT_EQ(order.size(), 20u) << c.frame << "," << c.line;
        EXPECT_EQ(order.front(), c.first) << c.frame << "," << c.line;
        // With 20 entries, 20 distinct pairs and each pair inside the area, no cell can be missing
        // or repeated.
        std::set<std::pair<int, long>> seen;
        std::vector<int> lines;
        for (const Cell& cell : order) {
            EXPECT_TRUE(cell.m_frame >= 0 && cell.m_frame <= 4 && cell.m_position >= 0 && cell.m_position <= 3);
            seen.insert({cell.m_position, cell.m_frame});
            // Notes a line when it differs from the one before. A line that was left and visited
            // again would show up twice and fail the comparison.
            if (lines.empty() || lines.back() != cell.m_position)
                lines.push_back(cell.m_position);
        }
        EXPECT_EQ(seen.size(), 20u) << "no cell twice";
        EXPECT_EQ(lines, c.lines) << c.frame << "," << c.line;
    }
    // The first frame, 3, lies after the last frame, 2.
    EXPECT_TRUE(DS_DopeSheetViewImpl::RefreshOrder(3, 0, 2, 3, 0, 0).empty()) << "an empty area";
}

// Runs the refresh of a shown sheet by hand: the tests call the tick function directly and count
// renders, so they don't wait for the timer.
class DSRefresh : public dstest::GridWorld
{
protected:
    void SetUp() override
    {
        dstest::GridWorld::SetUp();
        m_view = std::make_unique<CDopeSheetView>(nullptr);
        m_view->resize(900, 500);
        m_view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_view.get()));
        AS_CellIteratorObservable& global = AS_GlobalCellIteratorObservable();
        // The selection object is shared beyond this fixture, so what an earlier test selected has
        // to be dropped.
        global.SetEmptySelection();
        // The current cell is the bitmap line's, which has no thumbnail to
        // refresh.
        global.SetCurrentPos(3, Order()->GetVisIdxFromLevelId(AS_COVisIdx::kAllGroup, kSky));
    }
    void TearDown() override
    {
        // The view goes first because it works on the scene that the base class is about to
        // withdraw.
        m_view.reset();
        dstest::GridWorld::TearDown();
    }

    DS_DopeSheetViewImpl& Impl() { return *m_view->GetImpl(); }
    DS_RefreshThumbSys& Queue() { return *Impl().GetRefreshThumbSys(); }
    // A running total. Switching thumbnails on already renders, so tests note the count after that
    // and compare differences.
    int Renders() { return Impl().GetThumbnailDrawingManager()->RenderCount(); }
    void Enqueue(int32_t level, long frame) { Queue().UpdateCurrent(DopeSheetLevelId(level), frame, false, false); }
    std::vector<long> QueuedFrames()
    {
        std::vector<long> frames;
        // Empties a copy, which lets a test look at the queue between two ticks without disturbing
        // it. The levels are dropped from the result, so it tells cells apart by frame alone.
        DS_RefreshThumbSys copy = Queue();
        DS_RefreshThumbSys::ColRow cell;
        // Reading a cell does not take it out; without the removal below the loop would see the
        // same cell again.
        while (copy.GetCurrent(&cell)) {
            frames.push_back(cell.m_row);
            copy.RemoveCurrent(cell.m_levelId, cell.m_row);
        }
        return frames;
    }
    bool Synchronized(int frame)
    {
        // The cast picks the lookup by frame, as opposed to the one by drawing id. The answer is
        // about Ink's drawing on that frame.
        return Impl().GetThumbnailDrawingManager()->IsSynchronizedThumbnail(
            Scene()->GetId(), Level(kInk).GetCommonLevelId(), Level(kInk).GetDrawing(unsigned(frame)));
    }

    std::unique_ptr<CDopeSheetView> m_view;
};

TEST_F(DSRefresh, TheTimerRunsOnlyWhileThumbnailsShow)
{
    QTimer& timer = *Impl().GetRefreshTimer();
    EXPECT_FALSE(timer.isActive());
    // Enabling the refresh is not enough to start the timer; the thumbnails must be showing too.
    Impl().SetEnableRefreshThumb(true);
    EXPECT_FALSE(timer.isActive()) << "thumbnails hidden";
    // Both vector drawings are stroked in colour 2, so it is the hidden thumbnails, not an unused
    // colour, that keep the queue empty.
    Impl().OnUpdateColorEditor(CM_ColorUpdateData {CM_ColorId_t(2)});
    EXPECT_EQ(Queue().QueuedCount(), 0u) << "a colour change with thumbnails hidden does nothing";

    Impl().DopeSheetShowBmp(true);
    EXPECT_TRUE(timer.isActive());
    EXPECT_EQ(timer.interval(), 1000);
    // Counted per drawing, not per cell: "a" covers two frames but is rendered once, and the
    // bitmap drawing has no picture.
    EXPECT_EQ(Renders(), 2) << "both vector drawings pictured when switched on";
    Impl().DopeSheetShowBmp(false);
    EXPECT_FALSE(timer.isActive());
}

TEST_F(DSRefresh, ATickRendersOneQueuedCellAndReleasesItsWholeExposure)
{
    Impl().DopeSheetShowBmp(true);
    const int before = Renders();
    Enqueue(kInk, 0);
    Enqueue(kInk, 2);
    Enqueue(kInk, 1);
    // Takes frame 0 and renders "a". Frame 1 shows "a" as well and leaves with it, although it was
    // queued after frame 2.
    Impl().UpdateRandomThumbnail();
    EXPECT_EQ(Renders(), before + 1);
    EXPECT_EQ(QueuedFrames(), std::vector<long> {2}) << "frame 1 shows the same drawing as frame 0";
    Impl().UpdateRandomThumbnail();
    EXPECT_EQ(Renders(), before + 2);
    EXPECT_EQ(Queue().QueuedCount(), 0u);
    Impl().UpdateRandomThumbnail();
    EXPECT_EQ(Renders(), before + 2) << "nothing stale, nothing rendered";
}

TEST_F(DSRefresh, ATickRendersTheStaleCurrentCellBesidesTheQueue)
{
    Impl().DopeSheetShowBmp(true);
    const int before = Renders();
    AS_GlobalCellIteratorObservable().SetCurrentPos(2, Order()->GetVisIdxFromLevelId(AS_COVisIdx::kAllGroup, kInk));
    // Marks the drawing stale without queueing its cell, so the tick can find it only through the
    // current cell.
    Impl().GetThumbnailDrawingManager()->UnSynchronizeThumbnail(
        Scene()->GetId(), Level(kInk).GetCommonLevelId(), Level(kInk).GetDrawing(2u));
    Enqueue(kInk, 0);
    Impl().UpdateRandomThumbnail();
    // One render for the current cell on frame 2 and one for the queued cell on frame 0.
    EXPECT_EQ(Renders(), before + 2);
    EXPECT_TRUE(Synchronized(2));
    EXPECT_EQ(Queue().QueuedCount(), 0u);
}

TEST_F(DSRefresh, QueuedCellsWithoutAPictureToRenderLeaveTheQueue)
{
    Impl().DopeSheetShowBmp(true);
    const int before = Renders();
    // A hidden level's cell, then a cleared one, then a real one.
    Scene()->AddLevel(AS_VectorGraphicLevelObj::BuildLevel(UT_String("Ghost"), 3006));
    AddDrawing(3006, "g", 0, 1, {{{0, 0}, {10, 10}}});
    Order()->SetLevelVisible(Order()->GetIdxFromLevelId(3006), false);
    Order()->UpdateVisibleLevels();
    Enqueue(3006, 0);
    Enqueue(kInk, 2);
    Enqueue(kInk, 0);
    // Cleared after it was queued, so the cell loses its drawing while it waits.
    Level(kInk).SetCellDrawingId(-1, 2, 1);
    // One tick discards both dead cells but stops short of the real one, which the next tick
    // renders.
    Impl().UpdateRandomThumbnail();
    EXPECT_EQ(QueuedFrames(), std::vector<long> {0}) << "the hidden and the cleared cell are gone";
    EXPECT_EQ(Renders(), before);
    Impl().UpdateRandomThumbnail();
    EXPECT_EQ(Queue().QueuedCount(), 0u);
    EXPECT_EQ(Renders(), before + 1);
}

TEST_F(DSRefresh, RefreshAllRendersEveryStaleCellOnceAndEnds)
{
    Impl().DopeSheetShowBmp(true);
    const int before = Renders();
    // Of these cells, frames 0 and 1 share a drawing, frame 2 is cleared below and frame 3 is
    // empty. The bitmap cell has no picture either, which leaves one render.
    for (long frame = 0; frame < 4; ++frame)
        Queue().UpdateGlobal(DopeSheetLevelId(kInk), frame, false);
    Queue().UpdateGlobal(DopeSheetLevelId(kSky), 0, false);
    Level(kInk).SetCellDrawingId(-1, 2, 1); // a stale cell whose drawing went
    Impl().UpdateAllunSynchronizedThumbnails();
    EXPECT_EQ(Renders(), before + 1) << "drawing a once for frames 0 and 1";
    EXPECT_EQ(Queue().QueuedCount(), 0u);
    // Working off the whole queue at once does not switch the periodic refresh off.
    EXPECT_TRUE(Impl().GetRefreshTimer()->isActive());
}

TEST_F(DSRefresh, AColourChangeQueuesTheVisibleCellsUsingItAndMarksTheCurrentOneStale)
{
    // Fill drawing b's triangle with colour 7.
    auto* content = dynamic_cast<GR_VectorDrawingObj*>(Level(kInk).GetDrawing(2u)->GetDrawingObj());
    ASSERT_NE(content, nullptr);
    GR_Layer* layer = content->GetBottomLayerNode()->m_layer;
    ASSERT_NE(layer->GetContourBegin(), layer->GetContourEnd()) << "the closed triangle makes a face";
    // The strokes use colour 2, so after this colour 7 occurs in "b" but not in "a".
    UT_SharedPtr<GR_Color> fill = GR_Color::CreateWith(CM_ColorId_t(7));
    (*layer->GetContourBegin())->SetContourColor(fill);
    ASSERT_TRUE(content->IsColorUsed(CM_ColorId_t(7)));

    // Switched on after the fill, so the first thumbnails already show it and start out in step
    // with the drawings.
    Impl().DopeSheetShowBmp(true);
    AS_GlobalCellIteratorObservable().SetCurrentPos(2, Order()->GetVisIdxFromLevelId(AS_COVisIdx::kAllGroup, kInk));
    Impl().OnUpdateColorEditor(CM_ColorUpdateData {CM_ColorId_t(7)});
    EXPECT_FALSE(Synchronized(2));
    EXPECT_TRUE(Synchronized(0));
    EXPECT_EQ(QueuedFrames(), std::vector<long> {2}) << "only the cell using the colour";
    Impl().OnUpdateColorEditor(CM_ColorUpdateData {CM_ColorId_t(7)});
    EXPECT_EQ(QueuedFrames(), std::vector<long> {2}) << "queued again after the list was reset";
    // Nothing uses colour 9, but frame 2 is still stale from the change before because no tick has
    // run since.
    Impl().OnUpdateColorEditor(CM_ColorUpdateData {CM_ColorId_t(9)});
    EXPECT_EQ(QueuedFrames(), std::vector<long> {2}) << "a stale cell is queued by any rebuild";
    Impl().UpdateRandomThumbnail();
    EXPECT_TRUE(Synchronized(2));
    Impl().OnUpdateColorEditor(CM_ColorUpdateData {CM_ColorId_t(9)});
    EXPECT_EQ(Queue().QueuedCount(), 0u) << "an unused colour queues nothing";
}

} // namespace
