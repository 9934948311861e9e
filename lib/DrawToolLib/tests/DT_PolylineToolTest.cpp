/*
 * Drives the polyline tool through a real tool manager and view, then checks three things after
 * each gesture: the tool's own chain, the strokes on the drawing's layers and the undo list. Input
 * arrives by two routes. Message and Click hand points straight to the manager, while Press, Move,
 * Release and the key calls send Qt events to the view. Tests give positions in device pixels and
 * convert expected results with At. A chain lives on from click to click, so the order of the
 * clicks in a test matters, and a test that needs a second chain must end the first one.
 */
#include "DT_FreehandTestWorld.h"

#include "CPersistentStore.h"
#include "DB_MemFile.h"
#include "DT_PolylineTool.h"
#include "DT_ToolsSettings.h"
#include "GR_DrawingAccess.h"

#include <QTest>

#include <cmath>
#include <iterator>
#include <set>

namespace {

// The real polyline tool on the 400 x 300 view: device (x, y) is drawing
// point (x - 200, 150 - y).
class Polyline : public DT_FreehandWorld
{
protected:
    static constexpr int kShift = Qt::ShiftModifier;

    Polyline()
    {
        // Undo puts the tool's chain back through the current manager.
        m_application.m_toolManager = m_manager.get();
        m_view->show();
        m_manager->SelectTool(Tool::kPolylineTool);
    }
    // The body runs before the base fixture is torn down, so the application no longer holds the
    // manager's address by then.
    ~Polyline() override
    {
        m_application.m_toolManager = nullptr;
        // Sent after every test, whether or not it pressed the keys, so that no held modifier
        // carries over into a later test.
        QTest::keyRelease(m_view.get(), Qt::Key_Control, Qt::NoModifier);
        QTest::keyRelease(m_view.get(), Qt::Key_Shift, Qt::NoModifier);
    }

    DT_PolylineTool& Poly() { return Get<DT_PolylineTool>(Tool::kPolylineTool); }
    // The y axis flips: device (100, 100) becomes (-100, 50), and a larger device y gives a
    // smaller drawing y.
    static GR_Point2d At(int x, int y) { return GR_Point2d(x - 200, 150 - y); }

    // Passes a single point at full pressure directly to the manager. Modifiers come only from the
    // flags given here, so a Shift click needs no key event.
    void Message(DT_ToolManager::DrawingViewToolMessage kind, UT_Point p, int flags = 0)
    {
        float pressure = 1.0f;
        m_manager->HandleToolMessage(kind, PL_Keyboard::Flags(flags), &p, &pressure, 1, m_view->GetWindow());
    }
    // Press and release share one point with no move between them, so a click drags no handle out.
    void Click(int x, int y, int flags = 0)
    {
        Message(DT_ToolManager::kLButtonDown, {x, y}, flags);
        Message(DT_ToolManager::kLButtonUp, {x, y}, flags);
    }
    // Qt mouse events on the view.
    void Press(QPoint p) { QTest::mousePress(m_view.get(), Qt::LeftButton, {}, p); }
    void Move(QPoint p)
    {
        // Built by hand because QTest::mouseMove takes no button, and a drag needs the left button
        // reported as held. The event carries no modifiers either, so in the Ctrl test the held
        // key shows only through the key events sent before the move.
        QMouseEvent move(QEvent::MouseMove, QPointF(p), m_view->mapToGlobal(QPointF(p)), Qt::NoButton, Qt::LeftButton,
            Qt::NoModifier);
        QCoreApplication::sendEvent(m_view.get(), &move);
    }
    void Release(QPoint p) { QTest::mouseRelease(m_view.get(), Qt::LeftButton, {}, p); }

    void SnapToContour() { Context().m_settings.m_snapToContour = true; }
    size_t Strokes(const GR_Layer& layer) { return size_t(std::distance(layer.begin(), layer.end())); }
    // A straight stroke on a layer of its own on top, drawn with the line
    // tool; the polyline tool is chosen again after it.
    void AddLine(UT_Point from, UT_Point to)
    {
        Gesture(Tool::kLineTool, {from, to});
        m_manager->SelectTool(Tool::kPolylineTool);
    }
    // Whether one stroke of the layer runs from a to b (either way).
    bool HasStroke(const GR_Layer& layer, const GR_Point2d& a, const GR_Point2d& b)
    {
        // Only the two ends are compared, within 0.001, so a curved stroke between the same points
        // would match as well.
        for (const GR_VectorStroke* stroke : layer) {
            const GR_Point2d h = stroke->Head();
            const GR_Point2d t = stroke->Tail();
            if ((h.GetDistance(a) < 1e-3 && t.GetDistance(b) < 1e-3)
                || (h.GetDistance(b) < 1e-3 && t.GetDistance(a) < 1e-3))
                return true;
        }
        return false;
    }
    static void ExpectAt(const GR_Point2d& p, const GR_Point2d& expected, const char* what)
    {
        EXPECT_NEAR(p.m_x, expected.m_x, 1e-6) << what;
        EXPECT_NEAR(p.m_y, expected.m_y, 1e-6) << what;
    }
};

} // namespace

TEST_F(Polyline, AClickGivesAStraightStartSmallMovesChangeNothingAndTheLastAnchorEndsTheChain)
{
    // One click writes no stroke: it sets the first anchor and leaves the tool waiting with a
    // pending segment.
    Click(100, 100);
    EXPECT_EQ(Poly().GetState(), DT_PolylineTool::kWaiting);
    ExpectAt(Poly().GetPendingSegment().m_points[1], At(100, 100), "the handle on the anchor");

    // Within 2 pixels of the press the handles stay on the anchor.
    Message(DT_ToolManager::kLButtonDown, {200, 100});
    // The pointer goes 2 pixels along each axis, about 2.8 in a straight line.
    Message(DT_ToolManager::kMouseMove, {202, 98});
    ExpectAt(Poly().GetNextHandle(), At(200, 100), "moved 2 pixels");
    // The release is a pixel off the press, yet the anchor stays where the button went down, as
    // the end point below shows.
    Message(DT_ToolManager::kLButtonUp, {201, 101});
    ASSERT_EQ(Poly().GetSegments().size(), 1u);
    const GR_BezierPath2d& path = Poly().GetSegments()[0].first;
    // Two points mean there are no handles in the path; a curved segment has four.
    ASSERT_EQ(path.GetNumPoints(), 2u) << "a straight segment";
    ExpectAt(path.GetPoint(0), At(100, 100), "start");
    ExpectAt(path.GetPoint(1), At(200, 100), "end");
    ASSERT_EQ(Layers().size(), 1u);
    EXPECT_EQ(Layers()[0]->GetLayerType(), GR_Layer::kPolyline);
    EXPECT_EQ(Undo().GetUndoLabel(), UT_String(u"Polyline"));

    // A click within 6 pixels of the last anchor ends the chain, writing
    // nothing.
    Click(203, 102);
    EXPECT_EQ(Poly().GetState(), DT_PolylineTool::kIdle);
    EXPECT_EQ(Poly().GetSegments().size(), 1u);
    EXPECT_EQ(Strokes(*Layers()[0]), 1u);
}

TEST_F(Polyline, ConnectedSegmentsOfOneStyleShareALayerAndEachIsOneUndoStep)
{
    Click(100, 100);
    Click(200, 100);
    Click(200, 200);
    // The first click only starts the chain, so three clicks give two segments.
    ASSERT_EQ(Layers().size(), 1u);
    EXPECT_EQ(Strokes(*Layers()[0]), 2u);
    // Another pen: the next segment goes on a new layer.
    SetPen(4, 4, false);
    Click(300, 200);
    ASSERT_EQ(Layers().size(), 2u);
    EXPECT_EQ(Strokes(*Layers()[1]), 1u);
    EXPECT_FLOAT_EQ((*Layers()[1]->begin())->GetLineStyle().GetThickness(), 4.0f);

    // Undo takes back one segment and the tool forgets it too.
    ASSERT_TRUE(Undo().Undo());
    // The second layer held nothing but the undone stroke, so it goes with it.
    EXPECT_EQ(Layers().size(), 1u);
    EXPECT_EQ(Poly().GetSegments().size(), 2u);
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(Strokes(*Layers()[0]), 1u);
    EXPECT_EQ(Poly().GetSegments().size(), 1u);
    ASSERT_TRUE(Undo().Undo());
    EXPECT_TRUE(Layers().empty());
    EXPECT_TRUE(Undo().IsUndoListEmpty()) << "three segments, three steps";
}

TEST_F(Polyline, AnEndSnappedOntoAStrokeCutsItAndItsSharersButNotAtAnExistingEnd)
{
    // Two strokes sharing one path, on two layers.
    AddLine({100, 200}, {300, 200});
    AddLine({100, 200}, {300, 200});
    ASSERT_EQ(Layers().size(), 2u);
    std::set<GR_VectorStroke*> sharing;
    (*Layers()[0]->begin())->GetSharingStrokes(sharing);
    // Both strokes must be in the set, or the cuts checked below would say nothing about sharing.
    ASSERT_EQ(sharing.size(), 2u);
    // Switched on only after both lines are drawn, so snapping plays no part in where they lie.
    SnapToContour();

    // Ends 3 pixels off the line.
    Click(150, 100);
    Click(150, 197);
    ASSERT_EQ(Layers().size(), 3u);
    // The end snaps from y 197 to 200 and splits the line from 100 to 300 at x 150. The pieces,
    // 100 to 150 and 150 to 300, must turn up on both layers although the click met just one
    // place.
    for (int i : {0, 1}) {
        EXPECT_EQ(Strokes(*Layers()[i]), 2u) << i;
        EXPECT_TRUE(HasStroke(*Layers()[i], At(100, 200), At(150, 200))) << i;
        EXPECT_TRUE(HasStroke(*Layers()[i], At(150, 200), At(300, 200))) << i;
    }
    EXPECT_TRUE(HasStroke(*Layers()[2], At(150, 100), At(150, 200))) << "the end moved onto the line";

    // A chain ending near an existing end leaves the strokes whole.
    Click(150, 200);
    // The click on the last anchor ended the first chain, so the next two clicks form a separate
    // one.
    ASSERT_EQ(Poly().GetState(), DT_PolylineTool::kIdle);
    Click(300, 100);
    // About 2.8 pixels from the lines' end at (300, 200). The new end moves onto that point, where
    // there is nothing to split.
    Click(302, 202);
    ASSERT_EQ(Layers().size(), 4u);
    EXPECT_TRUE(HasStroke(*Layers()[3], At(300, 100), At(300, 200)));
    for (int i : {0, 1})
        EXPECT_EQ(Strokes(*Layers()[i]), 2u) << i;
}

TEST_F(Polyline, HandlesMirrorUntilCtrlBreaksThemAndASweepAcrossJoinsThemAgain)
{
    const GR_Vector2d east(10, 0);
    const GR_Vector2d north(0, 10);
    const GR_Vector2d west(-10, 0);
    // In the two rows near the limit, (10, 0.1) lies about 0.6 degrees above east, while (10,
    // -0.7) lies 4.0 below it and (10, -1) 5.7 below. The gaps are about 4.6 and 6.3 degrees, one
    // on each side of 5.
    struct Case
    {
        const char* what;
        GR_Vector2d b, a, v;
        bool ctrl;
        bool follows;
    } cases[] = {
        {"the first drag", east, GR_Vector2d(0, 0), north, false, true},
        {"mirrored stay mirrored", east, east, north, false, true},
        {"Ctrl breaks", east, east, north, true, false},
        {"broken stay broken", north, east, north, false, false},
        {"a sweep across the incoming handle", north, east, GR_Vector2d(10, -10), false, true},
        {"a sweep back across it", GR_Vector2d(10, -10), east, north, false, true},
        {"less than 5 degrees beyond the sweep", north, GR_Vector2d(10, -0.7), GR_Vector2d(10, 0.1), false, true},
        {"more than 5 degrees beyond it", north, GR_Vector2d(10, -1), GR_Vector2d(10, 0.1), false, false},
        {"across the opposite side", west, east, north, false, false},
    };
    for (const Case& c : cases) {
        // The result is one of two vectors: c.v when the handle follows the drag, c.a when it
        // keeps its place.
        const GR_Vector2d r = DT_PolylineTool::CheckColinearityBreak(c.b, c.a, c.v, c.ctrl);
        EXPECT_EQ(r == c.v, c.follows) << c.what;
        if (!c.follows) {
            EXPECT_EQ(r, c.a) << c.what;
        }
    }

    // The same through the view: Ctrl pressed and released mid-drag.
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, {100, 150});
    Press({200, 150});
    Move({250, 150});
    // The anchor is at x 200, so an outgoing handle at 250 puts the incoming one at 150.
    ExpectAt(Poly().GetPendingSegment().m_points[2], At(150, 150), "mirrored");
    QTest::keyPress(m_view.get(), Qt::Key_Control, Qt::ControlModifier);
    Move({200, 100});
    ExpectAt(Poly().GetNextHandle(), At(200, 100), "the outgoing handle follows");
    ExpectAt(Poly().GetPendingSegment().m_points[2], At(150, 150), "broken");
    QTest::keyRelease(m_view.get(), Qt::Key_Control, Qt::NoModifier);
    // Letting go of Ctrl does not rejoin the handles by itself; that takes a further move.
    ExpectAt(Poly().GetPendingSegment().m_points[2], At(150, 150), "still broken");
    // The outgoing handle swings from straight up to down right, passing due east. That is
    // directly opposite the incoming handle in the west, so they join, and (250, 200) mirrors to
    // (150, 100).
    Move({250, 200});
    ExpectAt(Poly().GetPendingSegment().m_points[2], At(150, 100), "joined again");
    Release({250, 200});
    ASSERT_EQ(Poly().GetSegments().size(), 1u);
    const GR_BezierPath2d& path = Poly().GetSegments()[0].first;
    ASSERT_EQ(path.GetNumPoints(), 4u) << "a curve";
    ExpectAt(path.GetPoint(2), At(150, 100), "the incoming handle written");
    // The handle dragged out at one anchor serves two segments: mirrored it ends the written one,
    // and as it stands it starts the next.
    ExpectAt(Poly().GetPendingSegment().m_points[1], At(250, 200), "the next segment's handle");
}

TEST_F(Polyline, ShiftClickRemovalsRewriteTheWholeChainAsOneStep)
{
    // The shared anchor of two segments: one straight line between the
    // outer anchors.
    Click(100, 100);
    Click(200, 100);
    Click(300, 100);
    ASSERT_EQ(Strokes(*Layers()[0]), 2u);
    // One pixel off the middle anchor on each axis, which is near enough to pick it.
    Click(201, 101, kShift);
    ASSERT_EQ(Poly().GetSegments().size(), 1u);
    EXPECT_EQ(Poly().GetSegments()[0].first.GetNumPointsOnCurve(), 2u);
    ASSERT_EQ(Layers().size(), 1u);
    ASSERT_EQ(Strokes(*Layers()[0]), 1u);
    EXPECT_TRUE(HasStroke(*Layers()[0], At(100, 100), At(300, 100)));
    ASSERT_TRUE(Undo().Undo());
    ASSERT_EQ(Layers().size(), 1u);
    EXPECT_EQ(Strokes(*Layers()[0]), 2u) << "one step back to both segments";
    ASSERT_TRUE(Undo().Redo());
    EXPECT_EQ(Strokes(*Layers()[0]), 1u);

    // An end of a two-anchor segment: the segment goes.
    QTest::keyClick(m_view.get(), Qt::Key_Escape);
    // Escape has dropped the earlier chain, so these clicks begin a new one, whose stroke goes on
    // a second layer.
    Click(100, 250);
    Click(300, 250);
    ASSERT_EQ(Layers().size(), 2u);
    Click(100, 250, kShift);
    // One anchor alone makes no segment, so the chain empties, and the layer goes with its only
    // stroke.
    EXPECT_TRUE(Poly().GetSegments().empty());
    EXPECT_EQ(Layers().size(), 1u);
    ASSERT_TRUE(Undo().Undo());
    ASSERT_EQ(Layers().size(), 2u);
    EXPECT_TRUE(HasStroke(*Layers()[1], At(100, 250), At(300, 250)));
}

TEST_F(Polyline, ClosingOntoTheChainsOwnSegmentAddsAnAnchorThereAndRewritesAsOneStep)
{
    SnapToContour();
    Click(100, 100);
    Click(300, 100);
    Click(200, 200);
    ASSERT_EQ(Strokes(*Layers()[0]), 2u);
    // 3 pixels off the middle of the first segment.
    Click(200, 103);
    // The closing click draws a third side, yet the chain is held as two segments afterwards. The
    // first now runs through the added anchor, and the last ends on it.
    ASSERT_EQ(Poly().GetSegments().size(), 2u);
    const GR_BezierPath2d& first = Poly().GetSegments()[0].first;
    ASSERT_EQ(first.GetNumPointsOnCurve(), 3u);
    ExpectAt(first.GetPoint(first.GetOnCurveIndex(1)), At(200, 100), "the anchor added");
    const GR_BezierPath2d& last = Poly().GetSegments()[1].first;
    ExpectAt(last.GetToPoint(), At(200, 100), "the chain closes on it");
    EXPECT_TRUE(Poly().GetSegments()[1].fourth);
    ASSERT_EQ(Layers().size(), 1u);
    ASSERT_TRUE(Undo().Undo());
    ASSERT_EQ(Layers().size(), 1u);
    EXPECT_EQ(Strokes(*Layers()[0]), 2u) << "one step back";
    // The first segment is back as a single stroke from end to end, without the added anchor.
    EXPECT_TRUE(HasStroke(*Layers()[0], At(100, 100), At(300, 100)));
}

TEST_F(Polyline, EscapeKeepsWhatWasWrittenAndForgetsTheChain)
{
    Click(100, 100);
    Click(200, 100);
    Click(200, 200);
    ASSERT_TRUE(Poly().HasAccumulatedCommand());
    QTest::keyClick(m_view.get(), Qt::Key_Escape);
    EXPECT_EQ(Poly().GetState(), DT_PolylineTool::kIdle);
    EXPECT_TRUE(Poly().GetSegments().empty());
    EXPECT_FALSE(Poly().HasAccumulatedCommand());
    ASSERT_EQ(Layers().size(), 1u);
    // Both segments were already in the drawing before Escape, which therefore drops only the
    // tool's memory of them.
    EXPECT_EQ(Strokes(*Layers()[0]), 2u);
    // Nothing left to remove.
    Click(200, 100, kShift);
    // The click lands on an anchor of a written stroke, but removal works on the tool's current
    // chain, and that is empty.
    EXPECT_EQ(Strokes(*Layers()[0]), 2u);
}

TEST_F(Polyline, TheStoredRecordComesBackOnlyWholeAndForItsOwnDrawing)
{
    Click(100, 100);
    Click(200, 100);
    // A 30 pixel drag curves the last segment and pulls the pending handle off its anchor, so the
    // comparisons after the restore cover handles as well as anchors.
    Message(DT_ToolManager::kLButtonDown, {250, 150});
    Message(DT_ToolManager::kMouseMove, {280, 150});
    Message(DT_ToolManager::kLButtonUp, {280, 150});
    DB_MemFile file;
    {
        CPersistentStore store(file, true);
        ASSERT_TRUE(Poly().StoreSelection(store));
    }
    // Copied by value, because the restores below replace the tool's own chain.
    const std::vector<DT_PolylineTool::Segment> segments = Poly().GetSegments();
    const GR_Point2d handle = Poly().GetPendingSegment().m_points[1];
    ASSERT_EQ(segments.size(), 2u);

    // Copies the first length bytes into a fresh file, so the full record stays intact for the
    // next attempt.
    auto restore = [&](const DB_MemFile& from, uint32_t length) {
        DB_MemFile bytes;
        bytes.Write(from.GetBuffer(), length);
        CPersistentStore store(bytes, true);
        return Poly().RestoreSelection(store);
    };
    // Every cut short record is refused and leaves the tool empty.
    for (uint32_t length : {0u, 11u, 16u, file.GetLength() / 2, file.GetLength() - 1}) {
        EXPECT_FALSE(restore(file, length)) << length;
        EXPECT_TRUE(Poly().GetSegments().empty()) << length;
        EXPECT_FALSE(Poly().HasAccumulatedCommand()) << length;
    }
    // The last refused record left the tool empty, so what is found now can only come from the
    // stored bytes.
    ASSERT_TRUE(restore(file, file.GetLength()));
    ASSERT_EQ(Poly().GetSegments().size(), 2u);
    EXPECT_EQ(Poly().GetSegments()[1].first, segments[1].first);
    EXPECT_EQ(Poly().GetState(), DT_PolylineTool::kWaiting);
    EXPECT_EQ(Poly().GetPendingSegment().m_points[1], handle);
    EXPECT_TRUE(Poly().HasAccumulatedCommand());

    // A huge segment count allocates nothing and is refused; so is another
    // drawing's record.
    const AS_DrawingKey key = Context().GetCurrentDrawingId();
    // Each pass carries one of the two faults: the first has this drawing's key with a count of
    // 0xFFFFFFF0, the second a drawing id one higher with a count of 0.
    for (const bool otherDrawing : {false, true}) {
        DB_MemFile bytes;
        CPersistentStore out(bytes, true);
        out << int32_t(key.m_sceneId) << int32_t(key.m_levelId) << (key.m_drawingId + (otherDrawing ? 1 : 0));
        out << int32_t(0) << (otherDrawing ? uint32_t(0) : uint32_t(0xFFFFFFF0));
        for (int i = 0; i < 10; ++i)
            out << 0.0;
        out << uint32_t(2) << uint32_t(0);
        bytes.Reset();
        CPersistentStore in(bytes, true);
        EXPECT_FALSE(Poly().RestoreSelection(in)) << otherDrawing;
        // The full restore above left the tool waiting, so on the first pass this also shows that
        // a refused record clears a live chain.
        EXPECT_EQ(Poly().GetState(), DT_PolylineTool::kIdle) << otherDrawing;
    }
}
