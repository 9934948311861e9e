// Recording and replaying a vector layer against QPainter turning the same
// paths into fill polygons.
//
// The layer: 500 filled squares with wavy cubic sides and 1000 open cubic
// strokes, half hairlines and half thick lines (8 pixels wide at the
// renderer's scale of 2). Ours records the layer once into a display list
// (sampling, triangulating every contour, fans with round caps and joins for
// the thick lines) and replays it on a canvas that only counts what it is
// given. The peer turns the same paths into polygons: the contours with
// QPainterPath::toFillPolygons under the winding rule, the thick lines
// through QPainterPathStroker (round caps and joins) and toFillPolygons, the
// hairlines with toSubpathPolygons. Before timing, the area our triangles
// cover is checked against the area of the peer's contour polygons.
//
// Recolour against rebuild: a palette edit rewrites the colours of the
// recording in place; the alternative records the layer again.

#include <benchmark/benchmark.h>

#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPolygonF>

#include <cmath>
#include <memory>
#include <vector>

#include "CGraphicOps.h"
#include "CM_Color.h"
#include "CM_GradientData.h"
#include "CM_Palette.h"
#include "CM_PaletteList.h"
#include "GR_BezierPath2d.h"
#include "GR_Color.h"
#include "GR_Component.h"
#include "GR_Contour.h"
#include "GR_Layer.h"
#include "GR_LayerRenderer.h"
#include "GR_LineStyle.h"
#include "GR_StrokeData.h"
#include "GR_VectorDrawingObj.h"
#include "GR_VectorStroke.h"
#include "VS_CanvasObj.h"
#include "VS_RecordingCanvas.h"

namespace {

constexpr double kSide = 16.0;
// Half the width of a thick line, in drawing units. The peer's stroker takes the full width, twice
// this, so 4 units, which is 8 pixels at scale 2.
constexpr float kThickness = 2.0f;

// A canvas that draws nothing and counts the vertices handed to it.
class CountingCanvas : public VS_Canvas
{
public:
    float GetZProjected() override { return 0.0f; }
    // Both setters store the matrix and then invalidate, so that nothing derived from the old
    // matrix is used after a change.
    void SetProjectionMatrixImpl(const VS_Matrix& m) override
    {
        m_projection = m;
        InvalidateWorld2NormalizedDevice();
    }
    void SetModelMatrixImpl(const VS_Matrix& m) override
    {
        m_model = m;
        InvalidateWorld2NormalizedDevice();
    }
    void GetProjectionMatrix(VS_Matrix& m) const override { m = m_projection; }
    void GetModelMatrix(VS_Matrix& m) const override { m = m_model; }
    VS_Matrix m_model = VS_Matrix::CreateIdentity();
    VS_Matrix m_projection = VS_Matrix::CreateIdentity();
    void RenderVertices(unsigned, unsigned count, unsigned, const VS_TextureCoord*, const VS_CanvasTextureObj*) override
    {
        m_vertices += count;
    }
    using VS_CanvasObjBuilder::RenderIndexVertices;
    // Overriding this one overload would hide the base's others of the same name, hence the
    // using-declaration above. Indexed and plain draws add to the same total.
    void RenderIndexVertices(unsigned, unsigned count, const uint32_t*) override { m_vertices += count; }
    // Runs on over all replays and is not reset, so a reader has to divide it by the number of
    // replays.
    long long m_vertices = 0;
};

// A side from a to b bowing out by `bow` across it.
void AppendWavy(GR_BezierPath2d& path, double ax, double ay, double bx, double by, double bow)
{
    // The side turned by a quarter and left at the side's own length, so bow is a fraction of that
    // length: a side of 16 with bow 0.05 moves its control points 0.8 units.
    const double nx = -(by - ay), ny = bx - ax;
    // The caller must already have appended a. The two control points lie on opposite sides of the
    // straight line, giving an S whose two halves enclose equal areas, so a wavy square keeps the
    // area of a straight one. From (0,0) to (16,0) with bow 0.05 they are about (5.33, 0.8) and
    // (10.67, -0.8).
    path.Append(GR_Point2d(ax + (bx - ax) / 3 + nx * bow, ay + (by - ay) / 3 + ny * bow), false);
    path.Append(GR_Point2d(ax + 2 * (bx - ax) / 3 - nx * bow, ay + 2 * (by - ay) / 3 - ny * bow), false);
    path.Append(GR_Point2d(bx, by), true);
}

// The last side ends on the start point, which closes the contour: 1 + 4 * 3 = 13 points, the
// first and last equal.
GR_BezierPath2d Square(double x, double y)
{
    GR_BezierPath2d path;
    path.Append(GR_Point2d(x, y), true);
    AppendWavy(path, x, y, x + kSide, y, 0.05);
    AppendWavy(path, x + kSide, y, x + kSide, y + kSide, 0.05);
    AppendWavy(path, x + kSide, y + kSide, x, y + kSide, 0.05);
    AppendWavy(path, x, y + kSide, x, y, 0.05);
    return path;
}

// Four cubics of 12 units each, 48 in all, left open. With bow 0.25 the control points stand 3
// units off the axis.
GR_BezierPath2d Wave(double x, double y)
{
    GR_BezierPath2d path;
    path.Append(GR_Point2d(x, y), true);
    for (int i = 0; i < 4; ++i)
        AppendWavy(path, x + 12.0 * i, y, x + 12.0 * (i + 1), y, 0.25);
    return path;
}

QPainterPath ToQt(const GR_BezierPath2d& path)
{
    QPainterPath q;
    q.setFillRule(Qt::WindingFill);
    q.moveTo(path.GetPoint(0).m_x, path.GetPoint(0).m_y);
    // Needs one start point followed by whole groups of three, as Square and Wave build them. For
    // 13 points i takes 1, 4, 7 and 10, and the last cubic ends at point 12.
    for (unsigned i = 1; i + 2 < path.GetNumPoints() + 1; i += 3)
        q.cubicTo(path.GetPoint(i).m_x, path.GetPoint(i).m_y, path.GetPoint(i + 1).m_x, path.GetPoint(i + 1).m_y,
            path.GetPoint(i + 2).m_x, path.GetPoint(i + 2).m_y);
    return q;
}

// Shoelace sum. The absolute value is taken once at the end, so the direction of the outline does
// not matter, and an empty polygon gives 0.
double PolygonArea(const QPolygonF& polygon)
{
    double sum = 0.0;
    for (int i = 0; i < polygon.size(); ++i) {
        const QPointF& a = polygon[i];
        // The modulo joins the last point back to the first. Where the polygon already repeats its
        // first point, that extra term is zero.
        const QPointF& b = polygon[(i + 1) % polygon.size()];
        sum += a.x() * b.y() - b.x() * a.y();
    }
    return std::fabs(sum) / 2.0;
}

struct Scene
{
    Scene()
    {
        auto palette = std::make_unique<CM_Palette>(UT_String(u"P"), UT_String(u"T"));
        m_style = palette->GetCurrentStyleId();
        m_colour = new CM_Color(m_style, UT_String(u"c"), CM_Color::kSolid, 100, true);
        // Fills and lines below refer to this colour by its id, 100. BM_Ours_Recolour looks for
        // the same red, so the two must change together.
        m_colour->AddColorMarker(m_style, CM_GradientData(0.0, CM_Rgba(200, 10, 10, 255)));
        palette->AddColor(m_colour);
        m_list.Insert(palette.release(), 0);
        m_ops.AttachPalettes(&m_list, 0);
        m_ops.SetWindowCoord(0, 0, 1000, 1000);
        VS_Matrix projection = VS_Matrix::CreateIdentity();
        // The device range is 2 wide over 1000 pixels, so one unit covers 0.004 / 2 * 1000 = 2
        // pixels. This has to agree with the 2.0 passed to each BuildCanvasObj call.
        projection.Scale(0.004f, 0.004f, 1.0f);
        projection.Translate(-1.0f, -1.0f, 0.0f);
        m_ops.SetProjectionMatrix(projection); // 2 pixels per unit: renderer scale 2
        m_ops.SetVisualCanvas(&m_canvas);

        for (int i = 0; i < 500; ++i) {
            GR_StrokeData data;
            // 25 columns and 20 rows, 20 units apart; square 26 starts at (20, 20). The pitch
            // exceeds the side plus its bows, so no squares overlap and their areas can simply be
            // added.
            data.m_path = Square(20.0 * (i % 25), 20.0 * (i / 25));
            m_paths.push_back(data.m_path);
            m_layer.Insert(data);
            // Relies on the stroke just inserted being the last in the layer's list.
            GR_Component* component = m_layer.FindComponent(m_layer.GetStrokes().back());
            UT_SharedPtr<GR_Color> fill = GR_Color::CreateWith(UT_Id(100));
            component->GetInnerContours().front()->SetContourColor(fill);
        }
        for (int i = 0; i < 1000; ++i) {
            GR_StrokeData data;
            // Eight columns 60 apart and 125 rows 5 apart, starting below the last row of squares,
            // which ends near y = 396.
            data.m_path = Wave(60.0 * (i % 8), 420.0 + 5.0 * (i / 8));
            // Eight is even, so thick lines fill the odd columns and hairlines the even ones, 500
            // of each.
            const bool thick = i % 2;
            data.m_lineStyle = thick ? GR_LineStyle(GR_LineStyle::kThickLine, UT_Id(100), kThickness)
                                     : GR_LineStyle(GR_LineStyle::kColoredLine, UT_Id(100), 1.0f);
            (thick ? m_thick : m_thin).push_back(ToQt(data.m_path));
            m_layer.Insert(data);
        }
        // The count is dropped; the call serves only to have whatever work it causes in the layer
        // done here, ahead of timing.
        m_layer.GetNumContours();
    }

    CM_StyleId m_style;
    CM_Color* m_colour = nullptr;
    CM_PaletteList m_list {false};
    VS_RecordingCanvas m_canvas {1000, 1000};
    // Declared after the palette list and the canvas it is given pointers to, so both outlive it.
    CGraphicOps m_ops;
    GR_VectorDrawingObj m_drawing;
    // Takes the address of m_drawing, which therefore has to be declared first.
    GR_Layer m_layer {&m_drawing, GR_Layer::kDefault};
    std::vector<GR_BezierPath2d> m_paths;
    std::vector<QPainterPath> m_thin;
    std::vector<QPainterPath> m_thick;
};

// Built on the first call and shared by every benchmark. Each calls it ahead of its timed loop, so
// construction is not measured.
Scene& TheScene()
{
    static Scene s_scene;
    return s_scene;
}

// The area of every indexed triangle of the recording.
double RecordedFillArea(const VS_CanvasObj& list)
{
    double area = 0.0;
    for (size_t at = 0; at < list.PrimitiveEnd(); at = list.NextPrimitive(at)) {
        // Other primitives are passed over, so the sum matches the contours only while fills, and
        // not strokes, are recorded as indexed triangles.
        if (list.TypeAt(at) != VS_CanvasObjBuilder::kIndexedTriangleSet)
            continue;
        const auto r = list.Read<VS_CanvasObj::IndexedShapeRecord>(at);
        // m_first and m_count address the index array, not the vertices. Writing the test as i + 2
        // < m_count avoids unsigned underflow for counts below 3.
        for (uint32_t i = 0; i + 2 < r.m_count; i += 3) {
            const VS_Vector& a = list.m_vertices[list.m_indices[r.m_first + i]];
            const VS_Vector& b = list.m_vertices[list.m_indices[r.m_first + i + 1]];
            const VS_Vector& c = list.m_vertices[list.m_indices[r.m_first + i + 2]];
            // The absolute value is taken per triangle, so overlapping triangles add up instead of
            // cancelling and show as excess area in the check.
            area += std::fabs((b.m_x - a.m_x) * (c.m_y - a.m_y) - (c.m_x - a.m_x) * (b.m_y - a.m_y)) / 2.0;
        }
    }
    return area;
}

double PeerFillArea()
{
    double area = 0.0;
    for (const GR_BezierPath2d& path : TheScene().m_paths)
        for (const QPolygonF& polygon : ToQt(path).toFillPolygons())
            area += PolygonArea(polygon);
    return area;
}

void BM_Ours_RecordLayer(benchmark::State& state)
{
    Scene& s = TheScene();
    GR_LayerRenderer renderer;
    std::unique_ptr<VS_CanvasObj> list(renderer.BuildCanvasObj(s.m_ops, &s.m_layer, true, true, 2.0));
    const double ours = RecordedFillArea(*list);
    const double theirs = PeerFillArea();
    // One percent leaves room for the two sides sampling the curves differently. The 500 squares
    // of 16 by 16 come to about 128,000, so the margin is about 1,280.
    if (std::fabs(ours - theirs) > 0.01 * theirs)
        state.SkipWithError("the recorded contours do not cover the peer's area");
    for (auto _ : state) {
        // The new recording is built before reset frees the old one, so two exist for a moment and
        // the freeing is part of the measured time.
        list.reset(renderer.BuildCanvasObj(s.m_ops, &s.m_layer, true, true, 2.0));
        benchmark::DoNotOptimize(list.get());
    }
    // If the check failed the loop body does not run, and list still holds the recording made
    // above.
    state.counters["vertices"] = double(list->m_vertices.size());
    state.counters["area"] = ours;
}

void BM_Ours_ReplayLayer(benchmark::State& state)
{
    Scene& s = TheScene();
    GR_LayerRenderer renderer;
    std::unique_ptr<VS_CanvasObj> list(renderer.BuildCanvasObj(s.m_ops, &s.m_layer, true, true, 2.0));
    CountingCanvas target;
    // A copy, so that pointing it at the counting canvas leaves the shared scene's own canvas in
    // place for the other benchmarks.
    CGraphicOps ops(s.m_ops);
    ops.SetVisualCanvas(&target);
    for (auto _ : state)
        list->Draw(ops, nullptr, false, {}, {}, 17);
    state.counters["vertices_per_replay"] = double(target.m_vertices) / double(state.iterations());
}

void BM_QPainter_FillPolygons(benchmark::State& state)
{
    Scene& s = TheScene();
    // Converted ahead of the loop, so the peer is timed on making polygons and not on building its
    // paths.
    std::vector<QPainterPath> contours;
    for (const GR_BezierPath2d& path : s.m_paths)
        contours.push_back(ToQt(path));
    QPainterPathStroker stroker;
    stroker.setWidth(2.0 * kThickness);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    const double area = PeerFillArea();
    size_t points = 0;
    for (auto _ : state) {
        // Restarted on each pass, so the counter reports the points of one pass and not a running
        // total.
        points = 0;
        for (const QPainterPath& path : contours)
            for (const QPolygonF& polygon : path.toFillPolygons())
                points += size_t(polygon.size());
        for (const QPainterPath& path : s.m_thick)
            for (const QPolygonF& polygon : stroker.createStroke(path).toFillPolygons())
                points += size_t(polygon.size());
        for (const QPainterPath& path : s.m_thin)
            for (const QPolygonF& polygon : path.toSubpathPolygons())
                points += size_t(polygon.size());
        benchmark::DoNotOptimize(points);
    }
    state.counters["vertices"] = double(points);
    state.counters["area"] = area;
}

void BM_Ours_Recolour(benchmark::State& state)
{
    Scene& s = TheScene();
    GR_LayerRenderer renderer;
    std::unique_ptr<VS_CanvasObj> list(renderer.BuildCanvasObj(s.m_ops, &s.m_layer, true, true, 2.0));
    for (auto _ : state) {
        // Marked again on every pass, so that no update finds the colours already up to date.
        list->SetColorDirty(true);
        renderer.UpdateColors(s.m_ops, &s.m_layer, list.get());
    }
    // The palette itself is unchanged, so the update must give back the same red. The empty test
    // comes first because front() needs an element.
    if (list->m_colours.empty() || list->m_colours.front() != VS_RGBA(200, 10, 10, 255))
        state.SkipWithError("the recolouring lost the palette colour");
}

void BM_Ours_Rebuild(benchmark::State& state)
{
    Scene& s = TheScene();
    GR_LayerRenderer renderer;
    // Starts empty, so the first pass has nothing to free. The build arguments match those in
    // BM_Ours_Recolour, which keeps the two times comparable.
    std::unique_ptr<VS_CanvasObj> list;
    for (auto _ : state) {
        list.reset(renderer.BuildCanvasObj(s.m_ops, &s.m_layer, true, true, 2.0));
        benchmark::DoNotOptimize(list.get());
    }
}

} // namespace

BENCHMARK(BM_Ours_RecordLayer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QPainter_FillPolygons)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ours_ReplayLayer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ours_Recolour)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ours_Rebuild)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
