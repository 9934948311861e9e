#include "DT_FreehandTestWorld.h"

#include "DT_BrushTool.h"
#include "DT_FreehandRecorder.h"
#include "GR_Box2d.h"
#include "VS_RecordingCanvas.h"

#include <cmath>

namespace {

using Brush = DT_FreehandWorld;

// The fans drawn on a canvas (the capsules' hulls), as lists of points.
std::vector<std::vector<VS_Vector>> Fans(const VS_RecordingCanvas& canvas)
{
    std::vector<std::vector<VS_Vector>> fans;
    for (const VS_RecordingCanvas::Event* e : canvas.GetPrimitives())
        if (e->m_kind == VS_CanvasObjBuilder::kTriangleFan)
            fans.push_back(e->m_vertices);
    return fans;
}

double Distance(const VS_Vector& v, double x, double y)
{
    return std::hypot(double(v.m_x) - x, double(v.m_y) - y);
}

} // namespace

TEST(FreehandCapsule, AStepInsideOneDiscDrawsOnlyTheLargerDiscAndAStepTheirHull)
{
    struct Case
    {
        GR_Point2d a, b;
        double ra, rb;
        size_t vertices;
    };
    const Case cases[] = {
        {{0, 0}, {0, 0}, 5, 5, 28}, // a click: one disc
        {{0, 0}, {3, 0}, 10, 4, 28}, // b inside a's disc
        {{0, 0}, {2, 2}, 1, 8, 28}, // a inside b's disc
        {{0, 0}, {40, 10}, 6, 6, 32}, // a capsule: two half discs and four tangent points
        {{0, 0}, {-30, 25}, 2, 9, 0}, // unequal radii
    };
    for (const Case& c : cases) {
        VS_RecordingCanvas canvas;
        DT_FreehandRecorder::DrawOneSegment(&canvas, c.a, c.b, c.ra, c.rb);
        const auto fans = Fans(canvas);
        ASSERT_EQ(fans.size(), 1u);
        const std::vector<VS_Vector>& fan = fans.front();
        if (c.vertices) {
            EXPECT_EQ(fan.size(), c.vertices);
        }
        // Every vertex on the hull: on one of the two circles, and the
        // polygon convex and counter-clockwise.
        for (const VS_Vector& v : fan) {
            const double da = Distance(v, c.a.m_x, c.a.m_y) - c.ra;
            const double db = Distance(v, c.b.m_x, c.b.m_y) - c.rb;
            EXPECT_TRUE(std::abs(da) < 1e-3 || std::abs(db) < 1e-3);
        }
        for (size_t i = 0; i < fan.size(); ++i) {
            const VS_Vector& p = fan[i];
            const VS_Vector& q = fan[(i + 1) % fan.size()];
            const VS_Vector& r = fan[(i + 2) % fan.size()];
            const double cross = double(q.m_x - p.m_x) * (r.m_y - q.m_y) - double(q.m_y - p.m_y) * (r.m_x - q.m_x);
            EXPECT_GE(cross, -1e-3);
        }
        // The centre line follows as one segment.
        const auto primitives = canvas.GetPrimitives();
        EXPECT_EQ(primitives.back()->m_kind, VS_CanvasObjBuilder::kLineList);
    }
}

TEST(FreehandCapsule, PressuresAreKeyedByLengthAndCleaned)
{
    CGraphicOps ops;
    ops.SetWindowCoord(-1, 1, 1, -1);
    DT_FreehandRecorder recorder;
    recorder.SetLineWidth(2, 10);
    recorder.AddPoint(ops, UT_Point(0, 0), 0.5f);
    recorder.AddPoint(ops, UT_Point(0, 0), 0.75f); // a repeat: one point, larger pressure
    recorder.AddPoint(ops, UT_Point(3, 4), std::numeric_limits<float>::quiet_NaN()); // full pressure
    recorder.AddPoint(ops, UT_Point(6, 8), -3.0f);
    recorder.AddPoint(ops, UT_Point(9, 12), 7.0f);
    EXPECT_EQ(recorder.GetPath().GetNumPoints(), 4u);
    EXPECT_DOUBLE_EQ(recorder.GetLength(), 15.0);
    EXPECT_FLOAT_EQ(recorder.GetPressureAt(0.0f), 0.75f);
    EXPECT_FLOAT_EQ(recorder.GetPressureAt(5.0f), 1.0f);
    EXPECT_FLOAT_EQ(recorder.GetPressureAt(10.0f), 0.0f);
    EXPECT_FLOAT_EQ(recorder.GetPressureAt(15.0f), 1.0f);
    EXPECT_DOUBLE_EQ(recorder.HalfWidth(0.25f), 4.0);
}

TEST(FreehandCapsule, AFittedGestureIsDrawnFromItsDiscretisationAndBoxedWithItsControlPoints)
{
    CGraphicOps ops;
    ops.SetWindowCoord(-1, 1, 1, -1);
    VS_RecordingCanvas canvas;
    ops.SetVisualCanvas(&canvas);
    DT_FreehandRecorder recorder;
    recorder.SetLineWidth(3, 3);
    for (int i = 0; i <= 60; ++i)
        recorder.AddPoint(ops, UT_Point(i * 4, int(std::lround(60.0 * std::sin(i / 10.0)))), 1.0f);
    recorder.FitBezierPath(ops, 2.0);
    ASSERT_FALSE(recorder.GetPath().IsPolyline());
    GR_Box2d controls;
    for (unsigned i = 0; i < recorder.GetPath().GetNumPoints(); ++i)
        controls.AddClosed(recorder.GetPath().GetPoint(i));
    const UT_Rect box = recorder.GetDeviceBBox(ops);
    EXPECT_LE(box.left, int(std::floor(controls.m_min.m_x)) - 5);
    EXPECT_GE(box.bottom, int(std::ceil(controls.m_max.m_y)) + 5);
    recorder.Draw(ops);
    // Many more capsules than fitted points: the flattened curve.
    EXPECT_GT(Fans(canvas).size(), size_t(recorder.GetPath().GetNumPoints()));
}

TEST(CanvasMapping, EachAxisIsScaledByAWholeFactorThatFitsTheCanvas)
{
    struct Case
    {
        int extent;
        double scale;
    };
    const Case cases[] = {{0, 3}, {682, 3}, {683, 2}, {1024, 2}, {1025, 1}, {2048, 1}, {2049, 0.5}, {3000, 0.5},
        {4097, 1.0 / 3}, {10000000, 1.0 / 4883}};
    for (const Case& c : cases) {
        UT_Rect box(-50, 20, -50 + c.extent, 27);
        VS_Matrix to;
        VS_Matrix from;
        DT_BrushTool::CalculateTransformationMatrix(box, to, from);
        EXPECT_NEAR(to.GetScaling().m_x, c.scale, 1e-6) << c.extent;
        EXPECT_FLOAT_EQ(to.GetScaling().m_y, 3.0f);
        EXPECT_LE(box.right, 2048) << c.extent;
        EXPECT_EQ(box.bottom, 21);
        const VS_Vector corner = to.TransformVector(VS_Vector(float(-50 + c.extent), 27.0f, 0.0f));
        EXPECT_LE(corner.m_x, 2048.0f) << c.extent;
        const VS_Vector back = from.TransformVector(corner);
        EXPECT_NEAR(back.m_x, -50.0 + c.extent, 1e-6 * std::max(1, c.extent) + 1e-3) << c.extent;
    }
}

TEST_F(Brush, TheHalfWidthFollowsThePenThePressureAndTheZoom)
{
    struct Case
    {
        unsigned minimum, maximum;
        bool pressure;
        float press;
        float zoom;
        int expectMin, expectMax;
        double radius;
    };
    const Case cases[] = {
        {3, 12, true, 0.5f, 1.0f, 3, 12, 7.5}, // min + (max - min) p
        {3, 12, false, 0.2f, 1.0f, 12, 12, 12.0}, // no pressure flag: the maximum
        {3, 12, true, 1.0f, 1.0f, 3, 12, 12.0}, {3, 12, true, 0.5f, 0.02f, 50, 50, 50.0}, // far out: one device pixel
        {0, 0, true, 0.5f, 1.0f, 1, 1, 1.0}, // never below one pixel
    };
    for (const Case& c : cases) {
        SetPen(c.minimum, c.maximum, c.pressure);
        Ops().SetModelMatrix(VS_Matrix::CreateScale(VS_Vector(c.zoom, c.zoom, 1.0f)));
        auto& brush = Get<CFreehandTool>(Tool::kBrushTool);
        m_view->GetSurface().ClearEvents();
        brush.OnLButtonDown(PL_Keyboard::Flags(false), UT_Point(100, 100), c.press);
        EXPECT_EQ(brush.GetRecorder()->GetMinimumHalfWidth(), c.expectMin);
        EXPECT_EQ(brush.GetRecorder()->GetMaximumHalfWidth(), c.expectMax);
        // A click leaves one disc of the half-width for its pressure.
        static_cast<DT_BrushTool&>(brush).DT_BrushTool::OnLButtonUp(PL_Keyboard::Flags(false), UT_Point(100, 100));
        const auto fans = Fans(m_view->GetSurface());
        ASSERT_EQ(fans.size(), 1u);
        GR_Point2d centre;
        Ops().DeviceToModel(UT_Point(100, 100), centre);
        for (const VS_Vector& v : fans.front())
            EXPECT_NEAR(Distance(v, centre.m_x, centre.m_y), c.radius, 1e-3);
        brush.ResetTool();
    }
    Ops().SetModelMatrix(VS_Matrix::CreateIdentity());
}

TEST_F(Brush, AStrokeIsTracedWhateverItsExtentAndNothingBeyondTheCanvasIsLost)
{
    SetPen(4, 4, false, 1);
    for (int extent : {600, 683, 1025, 2049, 3000}) {
        MoveTo(0, kInk);
        Notice();
        const int left = 200 - extent / 2;
        std::vector<UT_Point> points;
        for (int i = 0; i <= 40; ++i)
            points.emplace_back(left + extent * i / 40, 150 + (i % 2) * 6);
        const size_t before = Layers().size();
        Gesture(Tool::kBrushTool, points);
        const std::vector<GR_Layer*> layers = Layers();
        ASSERT_EQ(layers.size(), before + 1) << extent;
        EXPECT_EQ(layers.back()->GetLayerType(), GR_Layer::kBrush);
        const GR_Box2d box = DeviceBox(*layers.back());
        // Inked from the press point on.
        // Traced at half size past the canvas's width: a coarser outline.
        const double slack = extent > 2000 ? 6.0 : 3.0 + extent / 1000.0;
        EXPECT_NEAR(box.m_min.m_x, points[0].x - 4, slack) << extent;
        EXPECT_NEAR(box.m_max.m_x, left + extent + 4, slack) << extent;
        EXPECT_NEAR(box.m_max.m_y - box.m_min.m_y, 6 + 8, 5.0) << extent;
    }
}

TEST_F(Brush, AStrokeOnAnEmptyCellCreatesTheDrawingInOneStep)
{
    SetPen(2, 6, true);
    MoveTo(3, kInk);
    Notice();
    ASSERT_EQ(Drawing(), nullptr);
    Gesture(Tool::kBrushTool, {{100, 100}, {130, 110}, {160, 100}}, {0.2f, 0.6f, 1.0f});
    ASSERT_NE(Drawing(), nullptr);
    ASSERT_EQ(Layers().size(), 1u);
    EXPECT_EQ(Layers().front()->GetLayerType(), GR_Layer::kBrush);
    EXPECT_EQ(Undo().GetUndoLabel(), UT_String(u"Create Drawing"));
    ASSERT_TRUE(Undo().Undo());
    Notice();
    EXPECT_EQ(Drawing(), nullptr);
    EXPECT_TRUE(Undo().IsUndoListEmpty());
}

TEST_F(Brush, TabletStrokesInkTheDrawingAndTheEraserEndRubsItOut)
{
    SetPen(1, 8, true);
    m_manager->SelectTool(Tool::kBrushTool);
    m_view->GetSurface().ClearEvents();
    TabletStroke({{60, 150}, {120, 140}, {180, 150}, {240, 160}, {300, 150}}, {0.2, 0.4, 0.6, 0.8, 1.0}, false, false);
    // The ink is shown while drawing, one capsule per sample, widening.
    const auto fans = Fans(m_view->GetSurface());
    ASSERT_EQ(fans.size(), 4u);
    double previous = 0.0;
    for (const auto& fan : fans) {
        // Each step rises or falls 10 units: the rest is the two radii.
        double low = 1e9;
        for (const VS_Vector& v : fan)
            low = std::min(low, double(v.m_y));
        double width = 0.0;
        for (const VS_Vector& v : fan)
            width = std::max(width, double(v.m_y) - low);
        EXPECT_GT(width, previous);
        previous = width;
    }
    TabletStroke({{300, 150}}, {1.0}, false, true, false);
    ASSERT_EQ(Layers().size(), 1u);
    const GR_Box2d ink = DeviceBox(*Layers().back());
    // Inked from the press point on.
    EXPECT_GT(ink.m_min.m_x, 60 - 9);
    EXPECT_LT(ink.m_min.m_x, 60 - 2);
    EXPECT_NEAR(ink.m_max.m_x, 300 + 8, 2.5);
    // The other end of the pen erases, and adds no layer.
    const size_t strokes = Layers().back()->GetNumStrokes();
    TabletStroke({{250, 150}, {290, 150}, {330, 150}, {330, 150}}, {1.0, 1.0, 1.0, 1.0}, true);
    EXPECT_EQ(m_manager->GetDrawingToolID(), Tool::kBrushTool);
    ASSERT_EQ(Layers().size(), 1u);
    EXPECT_GT(Layers().back()->GetNumStrokes(), strokes);
    EXPECT_LT(DeviceBox(*Layers().back()).m_min.m_x, 120.0);
}

namespace {

// The device points along a layer's outlines, finely sampled.
std::vector<GR_Point2d> OutlinePoints(const GR_Layer& layer, CGraphicOps& ops)
{
    std::vector<GR_Point2d> points;
    for (const GR_VectorStroke* stroke : layer) {
        const GR_BezierPath2d& path = stroke->GetPath();
        const unsigned last = path.GetNumPointsOnCurve() - 1;
        for (unsigned i = 0; i <= last * 50; ++i) {
            GR_Point2d device;
            ops.ModelToDevice(path.Evaluate(double(i) / 50.0), device);
            points.push_back(device);
        }
    }
    return points;
}

// How far the outlines reach across x = at, in device pixels (0 when they
// do not reach there).
double HeightAt(const std::vector<GR_Point2d>& outline, double at)
{
    double low = 1e9;
    double high = -1e9;
    for (const GR_Point2d& p : outline)
        if (std::abs(p.m_x - at) < 0.5) {
            low = std::min(low, p.m_y);
            high = std::max(high, p.m_y);
        }
    return high > low ? high - low : 0.0;
}

} // namespace

// The first drag batch arrives well after the press: the ink still starts
// at the press point, as wide as the press's pressure makes it.
TEST_F(Brush, ADragIsInkedFromThePressPointWithThePressPressure)
{
    struct Case
    {
        unsigned smoothing;
        double left; // where the ink starts
        double atPress; // its width across the press point
    };
    // Pen 1 to 10: the press at 0.9 gives a half-width of 9.1, the drag at
    // 0.2 one of 2.8. Smoothing lets the first drag reading stand for the
    // press's, as it does for every stroke.
    const Case cases[] = {{0, 100 - 9.1, 18.2}, {2, 100 - 2.8, 5.6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.smoothing);
        SetPen(1, 10, true, c.smoothing);
        MoveTo(3, kInk);
        Notice();
        Gesture(Tool::kBrushTool, {{100, 150}, {125, 150}, {150, 150}, {175, 150}}, {0.9f, 0.2f, 0.2f, 0.2f});
        ASSERT_EQ(Layers().size(), 1u);
        const std::vector<GR_Point2d> outline = OutlinePoints(*Layers().back(), Ops());
        double left = 1e9;
        for (const GR_Point2d& p : outline)
            left = std::min(left, p.m_x);
        EXPECT_NEAR(left, c.left, 1.5);
        EXPECT_NEAR(HeightAt(outline, 100.0), c.atPress, 2.0);
        EXPECT_NEAR(HeightAt(outline, 150.0), 5.6, 1.5);
        ASSERT_TRUE(Undo().Undo());
    }
}

// A click leaves a round dot as wide as two half-widths, whatever the
// smoothing: a dot of a few pixels is not fitted away into a lens the
// drawing drops, nor cut down.
TEST_F(Brush, AClickLeavesADotTwiceThePenSizeAcrossAtEverySmoothing)
{
    struct Case
    {
        unsigned size;
        float zoom;
    };
    const Case cases[] = {{4, 1.0f}, {4, 0.5f}, {10, 0.1f}, {10, 1.0f}, {20, 0.25f}};
    for (const Case& c : cases) {
        for (unsigned smoothing = 0; smoothing <= 4; ++smoothing) {
            SCOPED_TRACE(testing::Message() << "size " << c.size << ", zoom " << c.zoom << ", smoothing " << smoothing);
            SetPen(2, c.size, false, smoothing);
            MoveTo(3, kInk);
            Notice();
            Ops().SetModelMatrix(VS_Matrix::CreateScale(VS_Vector(c.zoom, c.zoom, 1.0f)));
            Gesture(Tool::kBrushTool, {{200, 150}});
            ASSERT_EQ(Layers().size(), 1u);
            double left = 1e9;
            double right = -1e9;
            for (const GR_Point2d& p : OutlinePoints(*Layers().back(), Ops())) {
                left = std::min(left, p.m_x);
                right = std::max(right, p.m_x);
            }
            Ops().SetModelMatrix(VS_Matrix::CreateIdentity());
            // In device pixels.
            const double expected = 2.0 * c.size * c.zoom;
            EXPECT_NEAR(right - left, expected, 0.15 * expected + 0.1);
            ASSERT_TRUE(Undo().Undo());
        }
    }
}
