/*
 * Drives the shape tools and the zoom, hand and rotate tools with simulated Qt events, then checks
 * the layers, paths, undo labels and view state that result. Press, Move and Release make up a
 * gesture, and Drag joins them, with or without choosing a tool first. Gesture points are widget
 * pixels with y downward, while finished paths are in drawing units, so Model converts a pixel
 * before the two are compared. Gestures within a test build on each other: layers pile up, and the
 * line tool remembers where its last line ended.
 */
#include "DT_FreehandTestWorld.h"

#include "DT_CanvasTools.h"
#include "DT_ShapeTools.h"
#include "GR_DrawingAccess.h"
#include "GR_StrokeData.h"
#include "VL_View.h"

#include <QTest>

#include <cmath>

namespace {

// The real tools on the 400 x 300 view (one pixel one drawing unit, y
// upward, the origin at the centre), driven by Qt events.
class ShapeTools : public DT_FreehandWorld
{
protected:
    ShapeTools() { m_view->show(); }
    // A test can end with Shift still in force, as the line test does after its last drag. The
    // release ends that state before the next test, and it runs while the base class still holds
    // the view.
    ~ShapeTools() override { QTest::keyRelease(m_view.get(), Qt::Key_Shift, Qt::NoModifier); }

    void Press(QPoint p, Qt::KeyboardModifiers mods = {}) { QTest::mousePress(m_view.get(), Qt::LeftButton, mods, p); }
    void Move(QPoint p, Qt::KeyboardModifiers mods = {})
    {
        // Built by hand because QTest::mouseMove takes no modifiers. A move in a drag has no
        // button of its own, hence NoButton, but lists the left one as held. sendEvent delivers at
        // once, so the tool has dealt with the move when this returns.
        QMouseEvent move(
            QEvent::MouseMove, QPointF(p), m_view->mapToGlobal(QPointF(p)), Qt::NoButton, Qt::LeftButton, mods);
        QCoreApplication::sendEvent(m_view.get(), &move);
    }
    void Release(QPoint p, Qt::KeyboardModifiers mods = {})
    {
        QTest::mouseRelease(m_view.get(), Qt::LeftButton, mods, p);
    }
    void Drag(Tool id, QPoint from, QPoint to, Qt::KeyboardModifiers mods = {})
    {
        m_manager->SelectTool(id);
        Drag(from, to, mods);
    }
    // With the tool chosen (choosing a tool resets it).
    void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers mods = {})
    {
        Press(from, mods);
        Move(to, mods);
        Release(to, mods);
    }
    // Uses the projection in force at the time of the call, so after a pan it gives the new
    // drawing point only once Repaint has run.
    GR_Point2d Model(QPoint p)
    {
        GR_Point2d m;
        Ops().DeviceToModel(UT_Point(p.x(), p.y()), m);
        return m;
    }
    // The first stroke of the last layer, so at least one layer must exist. The reference points
    // into that stroke; a test that needs a point after drawing more copies it.
    const GR_BezierPath2d& TopPath()
    {
        const GR_VectorStroke* stroke = *Layers().back()->begin();
        return stroke->GetPath();
    }
    static void ExpectNear(const GR_Point2d& a, const GR_Point2d& b, const char* what)
    {
        EXPECT_NEAR(a.m_x, b.m_x, 1e-3) << what;
        EXPECT_NEAR(a.m_y, b.m_y, 1e-3) << what;
    }
    // The world's projection moved by the view's offset, as the canvas
    // sets it up before it draws again.
    void Repaint()
    {
        const GR_Point2d offset = m_view->GetViewParameters()->GetViewOffset();
        // The factors are one over half the view's width and height: x = 200 lands on 1, the right
        // edge, and y = 150 on the top edge.
        VS_Matrix projection = VS_Matrix::CreateScale(VS_Vector(1.0f / 200.0f, 1.0f / 150.0f, 1.0f));
        projection.Translate(float(offset.m_x), float(offset.m_y), 0.0f);
        Ops().SetProjectionMatrix(projection);
    }
};

// Takes in the handles as well as the points on the curve, so for a curved path this is the box of
// its control points, which can be larger than the curve's.
GR_Box2d Box(const GR_BezierPath2d& path)
{
    GR_Box2d box;
    for (unsigned i = 0; i < path.GetNumPoints(); ++i)
        box.Add(path.GetPoint(i), GR_Constants::Closed);
    return box;
}

} // namespace

TEST_F(ShapeTools, ShapePathsFollowTheCornersAndTheOffset)
{
    const DT_RectTool& rect = Get<DT_RectTool>(Tool::kRectangleTool);
    const CEllipseTool& ellipse = Get<CEllipseTool>(Tool::kEllipseTool);
    // Corners 100 x 50 pixels; handles of the rounded corners and the
    // ellipse as a quarter circle's.
    const UT_Point a(150, 100);
    const UT_Point b(50, 50);
    struct Case
    {
        const DT_RectTool* tool;
        // Moves each side outward, or inward when negative: 5 turns 100 x 50 into 110 x 60, and -5
        // into 90 x 40. For the rectangle a positive offset also rounds the corners.
        float offset;
        // The first point is repeated at the end. A plain rectangle has 4 + 1 points, an ellipse
        // four curves of three points each plus the start, 13, and a rounded rectangle four
        // straight sides and four curves, 4 + 12 + 1 = 17.
        unsigned points;
        double width, height;
        // The constant scales a diameter, not a radius: an ellipse 106 wide has a handle of 106
        // times it, and corners rounded by an offset of 5 have 10 times it. A value of -1 skips
        // the check for paths without curves.
        double handle; // from point 0 to point 1 (ellipse) or 2 to 3 (rounded)
    } cases[] = {
        {&rect, 0.0f, 5, 100, 50, -1},
        {&rect, -5.0f, 5, 90, 40, -1},
        {&rect, 5.0f, 17, 110, 60, 10 * kDT_QuarterCircleHandle},
        {&ellipse, 0.0f, 13, 100, 50, 100 * kDT_QuarterCircleHandle},
        {&ellipse, 3.0f, 13, 106, 56, 106 * kDT_QuarterCircleHandle},
        {&ellipse, -3.0f, 13, 94, 44, 94 * kDT_QuarterCircleHandle},
    };
    for (const Case& c : cases) {
        const GR_BezierPath2d path = c.tool->CalcBezierPath(a, b, c.offset);
        ASSERT_EQ(path.GetNumPoints(), c.points) << c.offset;
        EXPECT_EQ(path.GetPoint(0), path.GetPoint(c.points - 1));
        const GR_Box2d box = Box(path);
        const bool isEllipse = c.tool == &ellipse;
        if (!isEllipse) {
            EXPECT_NEAR(box.GetWidth(), c.width, 1e-9) << c.offset;
            EXPECT_NEAR(box.GetHeight(), c.height, 1e-9) << c.offset;
        } else {
            // The on-curve extremes span the box.
            GR_Box2d extremes;
            for (unsigned k = 0; k < path.GetNumPointsOnCurve(); ++k)
                extremes.Add(path.GetPoint(path.GetOnCurveIndex(k)), GR_Constants::Closed);
            EXPECT_NEAR(extremes.GetWidth(), c.width, 1e-9) << c.offset;
            EXPECT_NEAR(extremes.GetHeight(), c.height, 1e-9) << c.offset;
        }
        if (c.handle > 0) {
            // A rounded rectangle begins with a straight side from point 0 to point 1, so its
            // first handle is point 2. An ellipse begins with a curve, and its first handle is
            // point 1.
            const unsigned on = isEllipse ? 0 : 1;
            const unsigned to = on + 1;
            EXPECT_NEAR((path.GetPoint(to) - path.GetPoint(on)).GetLength(), c.handle, 1e-4);
            EXPECT_FALSE(path.IsOnCurve(int(to)));
        }
    }
}

TEST_F(ShapeTools, ShiftMakesASquareAndAltDrawsFromTheCentre)
{
    const DT_RectTool& rect = Get<DT_RectTool>(Tool::kRectangleTool);
    struct Case
    {
        Qt::KeyboardModifiers mods;
        // The drag runs from (0, 0) to (30, -10). Shift stretches the shorter extent to the longer
        // one and keeps its direction, so the low corner drops to y = -30. Alt takes the press
        // point as the centre and mirrors the drag about it. With both, the 30 applies on all
        // sides of the centre.
        UT_Point high, low;
    } cases[] = {
        {Qt::NoModifier, {30, 0}, {0, -10}},
        {Qt::ShiftModifier, {30, 0}, {0, -30}},
        {Qt::AltModifier, {30, 10}, {-30, -10}},
        {Qt::ShiftModifier | Qt::AltModifier, {30, 30}, {-30, -30}},
    };
    for (const Case& c : cases) {
        // With both modifiers Alt is the key pressed, and Shift comes along in the event's
        // modifier flags.
        const Qt::Key key = c.mods & Qt::AltModifier ? Qt::Key_Alt : Qt::Key_Shift;
        if (c.mods != Qt::NoModifier)
            QTest::keyPress(m_view.get(), key, c.mods);
        UT_Point a(0, 0);
        UT_Point b(30, -10);
        // Both points are read and overwritten: press and pointer position go in, the corners with
        // the larger and the smaller coordinates come out.
        rect.FindTopLeftBottomRightPt(a, b);
        QTest::keyRelease(m_view.get(), key, Qt::NoModifier);
        EXPECT_EQ(a, c.high) << int(c.mods.toInt());
        EXPECT_EQ(b, c.low) << int(c.mods.toInt());
    }
}

TEST_F(ShapeTools, AModifierKeyReshapesTheDragAtOnceAndShapesGoOnTheirOwnLayers)
{
    // Shift pressed and released mid-drag, without a pointer move.
    m_manager->SelectTool(Tool::kRectangleTool);
    const DT_RectTool& rect = Get<DT_RectTool>(Tool::kRectangleTool);
    Press({100, 100});
    Move({160, 120});
    // The path exists only while a drag is under way, and it is null again after the release
    // below.
    ASSERT_NE(rect.GetPath(), nullptr);
    EXPECT_NEAR(Box(*rect.GetPath()).GetHeight(), 20.0, 1e-9);
    QTest::keyPress(m_view.get(), Qt::Key_Shift, Qt::ShiftModifier);
    // The drag spans 60 x 20 pixels, so the square takes the longer side, 60.
    EXPECT_NEAR(Box(*rect.GetPath()).GetHeight(), 60.0, 1e-9);
    QTest::keyRelease(m_view.get(), Qt::Key_Shift, Qt::NoModifier);
    EXPECT_NEAR(Box(*rect.GetPath()).GetHeight(), 20.0, 1e-9);
    Release({160, 120});
    EXPECT_EQ(rect.GetPath(), nullptr);

    Drag(Tool::kEllipseTool, {200, 100}, {240, 140});
    // Clicks and zero-size drags create nothing.
    for (Tool id : {Tool::kRectangleTool, Tool::kEllipseTool, Tool::kLineTool})
        Drag(id, {50, 50}, {50, 50});
    // The rectangle and the ellipse alone; the three drags without extent added no layer.
    ASSERT_EQ(Layers().size(), 2u);
    EXPECT_EQ(Layers()[0]->GetLayerType(), GR_Layer::kRectangle);
    EXPECT_EQ(Layers()[1]->GetLayerType(), GR_Layer::kEllipse);
    EXPECT_EQ(TopPath().GetNumPoints(), 13u);
    // The drawing existed: one step under the tool's name.
    EXPECT_EQ(Undo().GetUndoLabel(), UT_String(u"Ellipse"));
    // One undo removes the ellipse's layer together with its stroke and leaves the rectangle.
    Undo().Undo();
    EXPECT_EQ(Layers().size(), 1u);
}

TEST_F(ShapeTools, TheLineEndsAtTheReleasePointSnappedOnlyWhileShiftIsHeld)
{
    SetPen(3, 3, false);
    m_manager->SelectTool(Tool::kLineTool);
    const CLineTool& line = Get<CLineTool>(Tool::kLineTool);
    Press({100, 100}, Qt::ShiftModifier);
    Move({200, 110}, Qt::ShiftModifier);
    ASSERT_EQ(line.GetPath().GetNumPoints(), 2u);
    // The pointer is 100 across and 10 down from the press, about 6 degrees off the horizontal, so
    // the snapped end keeps the height of the press point.
    EXPECT_NEAR(line.GetPath().GetPoint(1).m_y, Model({100, 100}).m_y, 1e-9);
    // Shift let go mid-drag: the feedback follows at once.
    QTest::keyRelease(m_view.get(), Qt::Key_Shift, Qt::NoModifier);
    ExpectNear(line.GetPath().GetPoint(1), Model({200, 110}), "unsnapped feedback");
    // Released away from the last move on purpose: the end must come from the release event, not
    // from the feedback drawn at (200, 110).
    Release({210, 125});
    ASSERT_EQ(Layers().size(), 1u);
    EXPECT_EQ(Layers()[0]->GetLayerType(), GR_Layer::kLine);
    ExpectNear(TopPath().GetPoint(0), Model({100, 100}), "start");
    ExpectNear(TopPath().GetPoint(1), Model({210, 125}), "end at the release point");
    EXPECT_FLOAT_EQ((*Layers()[0]->begin())->GetLineStyle().GetThickness(), 3.0f);

    // Shift held at the release snaps the end again.
    Drag(Tool::kLineTool, {100, 200}, {200, 210}, Qt::ShiftModifier);
    ASSERT_EQ(Layers().size(), 2u);
    EXPECT_NEAR(TopPath().GetPoint(1).m_y, Model({100, 200}).m_y, 1e-9);
    EXPECT_EQ(Undo().GetUndoLabel(), UT_String(u"Line"));
}

TEST_F(ShapeTools, AltContinuesFromTheLastEndAtTheSameDrawingPointAfterAPan)
{
    // Alt before any line: a new line from the press point.
    Drag(Tool::kLineTool, {50, 50}, {100, 60}, Qt::AltModifier);
    ASSERT_EQ(Layers().size(), 1u);
    ExpectNear(TopPath().GetPoint(0), Model({50, 50}), "fresh start");
    // Copied, because TopPath refers to another stroke once the next line is drawn.
    const GR_Point2d end = TopPath().GetPoint(1);
    EXPECT_FALSE(Get<CLineTool>(Tool::kLineTool).IsFirstLine());
    // A line that ends where it began does not count as one.
    Drag({300, 50}, {300, 50});
    // Only the release point counts here. The line starts at the remembered end, not at the press.
    // The tool is not chosen again, since that would reset it and lose the end.
    Drag({200, 200}, {250, 200}, Qt::AltModifier);
    ASSERT_EQ(Layers().size(), 2u);
    ExpectNear(TopPath().GetPoint(0), end, "continued");
    const GR_Point2d second = TopPath().GetPoint(1);

    // Pan with the space-bar hand, then continue: the start stays on the
    // drawing.
    QTest::keyPress(m_view.get(), Qt::Key_Space);
    Press({100, 100});
    Move({140, 130});
    Release({140, 130});
    QTest::keyRelease(m_view.get(), Qt::Key_Space);
    // Without this the conversions below would still use the projection from before the pan.
    Repaint();
    GR_Point2d moved;
    Ops().ModelToDevice(second, moved);
    // Makes sure the pan really moved the drawing: the second line ended at pixel x = 250. Had the
    // view stayed put, a start remembered in pixels would pass the next check as well.
    ASSERT_GT(std::abs(moved.m_x - 250.0), 10.0);
    Drag({20, 20}, {60, 20}, Qt::AltModifier);
    ASSERT_EQ(Layers().size(), 3u);
    ExpectNear(TopPath().GetPoint(0), second, "continued after a pan");
    ExpectNear(TopPath().GetPoint(1), Model({60, 20}), "end");
    // Without Alt a new line starts at the press.
    Drag({20, 200}, {60, 200});
    ExpectNear(TopPath().GetPoint(0), Model({20, 200}), "without Alt");
}

TEST_F(ShapeTools, OutlineFormsFollowTheProductSwitch)
{
    const GR_BezierPath2d outline = CLineTool::OutlinePath(GR_Point2d(0, 0), GR_Point2d(10, 0), 2.0);
    ASSERT_EQ(outline.GetNumPoints(), 9u);
    EXPECT_EQ(outline.GetPoint(0), GR_Point2d(0, 2));
    ExpectNear(outline.GetPoint(2), GR_Point2d(12.6, 2), "cap");
    EXPECT_EQ(outline.GetPoint(5), GR_Point2d(0, -2));
    EXPECT_EQ(outline.GetPoint(8), outline.GetPoint(0));
    EXPECT_TRUE(outline.IsOnCurve(4));
    EXPECT_FALSE(outline.IsOnCurve(7));
}

// ---- view tools ----

TEST_F(ShapeTools, ZoomClicksAndDragsTable)
{
    VL_View& view = *m_view->GetViewParameters();
    struct Case
    {
        const char* what;
        std::vector<QPoint> path; // press, moves, release
        Qt::KeyboardModifiers mods;
        // What decides is the distance from press to release. (102, 101) is about 2 pixels away
        // and (106, 104) about 7, both still clicks, while (150, 140) is 64 away and zooms to the
        // rectangle.
        double factor; // zoom after / before; 0 for a rectangle zoom
    } cases[] = {
        {"click", {{100, 100}, {100, 100}}, {}, 4.0 / 3.0},
        {"wandered past 9, released within 3", {{100, 100}, {130, 125}, {102, 101}}, {}, 4.0 / 3.0},
        {"4 to 9 pixels", {{100, 100}, {106, 104}, {106, 104}}, {}, 4.0 / 3.0},
        {"Alt click", {{100, 100}, {100, 100}}, Qt::AltModifier, 3.0 / 4.0},
        {"rectangle", {{100, 100}, {150, 140}, {150, 140}}, {}, 0.0},
    };
    m_manager->SelectTool(Tool::kZoomTool);
    for (const Case& c : cases) {
        view.ResetZoom();
        const double before = view.GetCurrentZoomFactor();
        Press(c.path.front(), c.mods);
        // With Alt the step is taken at the press. The check after the release expects the same
        // factor, so the release must not add a second step.
        if (c.mods & Qt::AltModifier)
            EXPECT_NEAR(view.GetCurrentZoomFactor() / before, c.factor, 1e-9) << "at the press";
        // Only the entries between press and release are moves; a path of two points has none.
        for (size_t i = 1; i + 1 < c.path.size(); ++i)
            Move(c.path[i], c.mods);
        Release(c.path.back(), c.mods);
        const double ratio = view.GetCurrentZoomFactor() / before;
        if (c.factor > 0)
            EXPECT_NEAR(ratio, c.factor, 1e-9) << c.what;
        else
            EXPECT_GT(ratio, 4.0 / 3.0 + 1e-6) << c.what;
    }
    // A double click is one more click: two steps.
    view.ResetZoom();
    const double before = view.GetCurrentZoomFactor();
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, {120, 80});
    QTest::mouseDClick(m_view.get(), Qt::LeftButton, {}, {120, 80});
    // Two steps of 4/3 multiply to 16/9.
    EXPECT_NEAR(view.GetCurrentZoomFactor() / before, 16.0 / 9.0, 1e-9);
}

TEST_F(ShapeTools, AHandDragPreviewsFromThePressAndAppliesAtTheRelease)
{
    VL_View& view = *m_view->GetViewParameters();
    m_manager->SelectTool(Tool::kGrabberTool);
    const GR_Point2d start = view.GetViewOffset();
    const int invalidated = m_view->GetInvalidateCount();
    Press({100, 100});
    Move({150, 100});
    EXPECT_EQ(view.GetViewOffset(), start) << "a preview leaves the view";
    // Back to the press point before the release: the 50 pixels in between must leave no trace in
    // the offset. The growing invalidate count shows that the preview still asked for a redraw.
    Move({100, 100});
    Release({100, 100});
    EXPECT_EQ(view.GetViewOffset(), start);
    EXPECT_GT(m_view->GetInvalidateCount(), invalidated);
    Drag(Tool::kGrabberTool, {100, 100}, {160, 100});
    EXPECT_GT(view.GetViewOffset().m_x, start.m_x);
    EXPECT_NEAR(view.GetViewOffset().m_y, start.m_y, 1e-12);
}

TEST_F(ShapeTools, TheRotateViewTurnsByTheSweptAngleAndNotFromTheCentre)
{
    VL_View& view = *m_view->GetViewParameters();
    m_manager->SelectTool(Tool::kRotateViewTool);
    view.SetRotation(0.0);
    const UT_Point centre = Ops().GetWindowCoord().CenterPoint();
    const QPoint c(centre.x, centre.y);
    // Pressed on the centre: nothing for the whole gesture.
    Press(c);
    Move(c + QPoint(50, 0));
    Release(c + QPoint(0, 50));
    EXPECT_EQ(view.GetRotation(), 0.0);
    // A quarter turn, twice four of them: no wrapping, no snapping.
    for (int i = 0; i < 8; ++i) {
        // From 3 o'clock to 6 o'clock on a circle of 50 pixels, 90 degrees each time. Eight of
        // them add up to 720, where a wrapped angle would be back at 0. The sign is left open.
        Press(c + QPoint(50, 0));
        Move(c + QPoint(40, 30));
        Release(c + QPoint(0, 50));
    }
    EXPECT_NEAR(std::abs(view.GetRotation()), 720.0, 1e-3);
    Press(c + QPoint(50, 0));
    // One pixel at a radius of 50 is about 1.15 degrees, hence the limits of 0.5 and 2. A snapped
    // angle would fall outside them.
    Release(c + QPoint(50, 1));
    EXPECT_GT(std::abs(std::abs(view.GetRotation()) - 720.0), 0.5);
    EXPECT_LT(std::abs(std::abs(view.GetRotation()) - 720.0), 2.0);
}
