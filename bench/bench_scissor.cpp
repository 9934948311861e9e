// The scissor's lasso cut of a 1,000-stroke drawing against GEOS (C API,
// reentrant functions) and QPainterPath cutting the same outlines.
//
// The drawing: ten layers of 100 filled squares (one closed stroke each, on
// a 10 x 10 grid, each layer shifted a little), cut by a 64-gon lasso over
// the middle. Ours: the scissor's cut as the tool makes it on a press of
// the mouse: a copy of the drawing, the cutting layer, every crossed layer
// split into its outside part and an inside part above it, the pieces'
// positions. GEOS: the squares and the lasso made as polygons from the same
// coordinates, then for each square its intersection with the lasso and
// its difference. Qt: QPainterPath::intersected and subtracted of the same
// polygons. All outlines are straight, so no side flattens anything.
//
// Checked before timing: the filled area inside the lasso (the pieces' zones)
// and outside it (the zones left in the crossed layers and the untouched
// ones) equal GEOS's and Qt's areas within 1e-6 of the total.

#include <benchmark/benchmark.h>

#include <geos_c.h>

#include <QPainterPath>
#include <QPolygonF>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdarg>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "BenchSmoke.h"
#include "DB_CopyObject.h"
#include "DT_CutterTool.h"
#include "GR_Color.h"
#include "GR_Component.h"
#include "GR_Matrix2x3.h"
#include "GR_Contour.h"
#include "GR_DrawingAccess.h"
#include "GR_LayerNode.h"
#include "GR_StrokeData.h"
#include "GR_VectorDrawingObj.h"
#include "GR_VectorStroke.h"

namespace {

using Polygon = std::vector<GR_Point2d>;

constexpr double kPi = 3.14159265358979323846;

struct Scene
{
    // Squares per layer, bottom first, each closed (first point repeated).
    std::vector<std::vector<Polygon>> layers;
    Polygon lasso;
};

Scene MakeScene(int layers, int perSide)
{
    Scene scene;
    const double spacing = 40.0;
    const double size = 30.0;
    scene.layers.resize(layers);
    for (int k = 0; k < layers; ++k) {
        const double shift = 3.0 * k + 0.25;
        for (int i = 0; i < perSide; ++i) {
            for (int j = 0; j < perSide; ++j) {
                const double x = i * spacing + shift;
                const double y = j * spacing + shift;
                scene.layers[k].push_back({{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}, {x, y}});
            }
        }
    }
    const double centre = perSide * spacing / 2.0;
    const double radius = perSide * spacing * 0.31;
    for (int i = 0; i <= 64; ++i) {
        const double a = 2.0 * kPi * (i % 64) / 64.0 + 0.01;
        scene.lasso.push_back({centre + radius * std::cos(a), centre + radius * std::sin(a)});
    }
    return scene;
}

GR_BezierPath2d PathOf(const Polygon& polygon)
{
    GR_BezierPath2d path;
    for (const GR_Point2d& p : polygon)
        path.Append(p, true);
    return path;
}

double Shoelace(const Polygon& polygon)
{
    double twice = 0.0;
    for (size_t i = 0; i + 1 < polygon.size(); ++i)
        twice += polygon[i].m_x * polygon[i + 1].m_y - polygon[i + 1].m_x * polygon[i].m_y;
    return twice / 2.0;
}

// The filled squares as a drawing, one layer of the scene per layer.
std::unique_ptr<GR_VectorDrawingObj> MakeDrawing(const Scene& scene)
{
    auto drawing = std::make_unique<GR_VectorDrawingObj>();
    GR_DrawingAccess access(nullptr);
    access.SetCurrentDrawing(drawing.get());
    UT_SharedPtr<GR_Color> fill = GR_Color::CreateWith(CM_ColorId_t(5));
    for (const std::vector<Polygon>& squares : scene.layers) {
        std::vector<GR_StrokeData*> data;
        for (const Polygon& square : squares) {
            auto* stroke = new GR_StrokeData;
            stroke->m_path = PathOf(square);
            stroke->m_lineStyle = GR_LineStyle(GR_LineStyle::kThickLine, CM_ColorId_t(4), 1.0f);
            data.push_back(stroke);
        }
        GR_Layer* layer = access.CreateLayerAbove(data, GR_Layer::kPen, nullptr);
        std::vector<GR_Contour*> zones;
        for (auto it = layer->GetContourBegin(); it != layer->GetContourEnd(); ++it)
            if (!(*it)->IsOutlineContour())
                zones.push_back(*it);
        access.BeginOperations(GR_DrawingAccess::kTopological);
        for (GR_Contour* zone : zones)
            access.SetContourAndChildrenColor(zone, fill);
        access.EndOperations(true);
    }
    access.SetCurrentDrawing(nullptr);
    return drawing;
}

// The area of a zone bounded by straight strokes.
double ZoneArea(const GR_Contour& zone)
{
    double twice = 0.0;
    zone.ForEachArrival([&](const GR_StrokeAccess& arrival) {
        const GR_StrokeAccess departure = arrival.GetRightTurn();
        const GR_BezierPath2d& path = departure.GetStroke()->GetPath();
        const unsigned n = path.GetNumPoints();
        for (unsigned i = 0; i + 1 < n; ++i) {
            const bool forward = departure.GetExtremity() == GR_StrokeAccess::Head;
            const GR_Point2d a = path.GetPoint(forward ? i : n - 1 - i);
            const GR_Point2d b = path.GetPoint(forward ? i + 1 : n - 2 - i);
            twice += a.m_x * b.m_y - b.m_x * a.m_y;
        }
        return true;
    });
    double area = std::abs(twice) / 2.0;
    for (const GR_Component* hole : zone.GetChildren())
        if (const GR_Contour* outline = hole->GetOutlineContour())
            area -= ZoneArea(*outline);
    return area;
}

struct Areas
{
    double inside = 0.0;
    double outside = 0.0;
};

// Our cut: the working copy, cut; its pieces' positions.
std::unique_ptr<GR_VectorDrawingObj> Cut(
    const GR_VectorDrawingObj& drawing, const GR_BezierPath2d& lasso, std::set<UT_NodePosition>& pieces)
{
    GR_VectorDrawingObj* made = nullptr;
    DB_CopyObject<GR_VectorDrawingObj>(&drawing, made, nullptr, AS_DopeSheetId(-1));
    std::unique_ptr<GR_VectorDrawingObj> copy(made);
    GR_DrawingAccess access(nullptr);
    access.SetCurrentDrawing(copy.get());
    GR_DrawingAccess::GR_ChangeListener listener;
    access.AddListener(&listener);
    std::vector<GR_BezierPath2d> outlines;
    DT_CutterTool::CutDrawingWithPath(access, lasso, outlines);
    access.RemoveListener(&listener);
    access.SetCurrentDrawing(nullptr);
    pieces.clear();
    listener.GetAllNewLayerPosition(pieces);
    return copy;
}

Areas OurAreas(const GR_VectorDrawingObj& copy, const std::set<UT_NodePosition>& pieces)
{
    Areas areas;
    for (GR_LayerNode* node = copy.GetBottomLayerNode(); node; node = node->GetNextLayerNode()) {
        const bool piece = pieces.count(UT_NodePosition(node)) != 0;
        for (auto it = node->m_layer->GetContourBegin(); it != node->m_layer->GetContourEnd(); ++it)
            if (!(*it)->IsOutlineContour() && (*it)->GetInsideColor())
                (piece ? areas.inside : areas.outside) += ZoneArea(**it);
    }
    return areas;
}

// A digest of the cut drawing: per layer, whether it is a piece, its
// strokes in order (points, line type, each side's colour and which
// reference it shares with earlier sides, with its matrix) and its zones
// (outline or not, fill colour). Equal digests from two builds mean the cut
// made the same layers.
uint64_t CutDigest(const GR_VectorDrawingObj& copy, const std::set<UT_NodePosition>& pieces)
{
    uint64_t hash = 1469598103934665603ull;
    const auto mix = [&hash](uint64_t value) {
        for (int i = 0; i < 8; ++i) {
            hash ^= (value >> (8 * i)) & 0xff;
            hash *= 1099511628211ull;
        }
    };
    const auto mixDouble = [&mix](double value) { mix(std::bit_cast<uint64_t>(value)); };
    std::map<const GR_Color*, uint64_t> references;
    const auto mixColor = [&](const GR_Color* color) {
        if (!color) {
            mix(~0ull);
            return;
        }
        mix(uint64_t(color->GetColorID().GetValue()));
        mix(references.emplace(color, references.size()).first->second);
        mix(color->IsMatrixInitialized());
        const GR_Matrix2x3& m = color->GetMatrix();
        for (const double v : {m.m_xAxis.m_x, m.m_xAxis.m_y, m.m_yAxis.m_x, m.m_yAxis.m_y, m.m_origin.m_x, m.m_origin.m_y})
            mixDouble(v);
    };
    for (GR_LayerNode* node = copy.GetBottomLayerNode(); node; node = node->GetNextLayerNode()) {
        mix(pieces.count(UT_NodePosition(node)));
        const GR_Layer* layer = node->m_layer;
        mix(layer->GetNumStrokes());
        for (const GR_VectorStroke* stroke : *layer) {
            const GR_BezierPath2d& path = stroke->GetPath();
            mix(path.GetNumPoints());
            for (unsigned i = 0; i < path.GetNumPoints(); ++i) {
                mixDouble(path.GetPoint(i).m_x);
                mixDouble(path.GetPoint(i).m_y);
            }
            mix(uint64_t(stroke->GetLineStyle().GetLineType()));
            mixColor(stroke->GetColor(GR_VectorStroke::Side0).Get());
            mixColor(stroke->GetColor(GR_VectorStroke::Side1).Get());
        }
        mix(layer->GetNumContours());
        for (auto it = layer->GetContourBegin(); it != layer->GetContourEnd(); ++it) {
            mix((*it)->IsOutlineContour());
            mixColor((*it)->GetInsideColor().Get());
        }
    }
    return hash;
}

void Quiet(const char*, ...) { }

struct Geos
{
    GEOSContextHandle_t context = GEOS_init_r();
    Geos()
    {
        GEOSContext_setNoticeHandler_r(context, Quiet);
        GEOSContext_setErrorHandler_r(context, Quiet);
    }
    ~Geos() { GEOS_finish_r(context); }
    Geos(const Geos&) = delete;
    Geos& operator=(const Geos&) = delete;

    GEOSGeometry* Make(const Polygon& polygon) const
    {
        GEOSCoordSequence* sequence
            = GEOSCoordSeq_copyFromBuffer_r(context, &polygon[0].m_x, static_cast<unsigned>(polygon.size()), 0, 0);
        return GEOSGeom_createPolygon_r(context, GEOSGeom_createLinearRing_r(context, sequence), nullptr, 0);
    }
    // Every square's intersection with the lasso and difference; the areas
    // when asked.
    Areas Cut(const Scene& scene, bool measure) const
    {
        Areas areas;
        GEOSGeometry* lasso = Make(scene.lasso);
        for (const std::vector<Polygon>& squares : scene.layers) {
            for (const Polygon& square : squares) {
                GEOSGeometry* shape = Make(square);
                GEOSGeometry* inside = GEOSIntersection_r(context, shape, lasso);
                GEOSGeometry* outside = GEOSDifference_r(context, shape, lasso);
                if (measure) {
                    double a = 0.0;
                    if (inside && GEOSArea_r(context, inside, &a))
                        areas.inside += a;
                    if (outside && GEOSArea_r(context, outside, &a))
                        areas.outside += a;
                }
                benchmark::DoNotOptimize(inside);
                benchmark::DoNotOptimize(outside);
                GEOSGeom_destroy_r(context, inside);
                GEOSGeom_destroy_r(context, outside);
                GEOSGeom_destroy_r(context, shape);
            }
        }
        GEOSGeom_destroy_r(context, lasso);
        return areas;
    }
};

QPainterPath QtPath(const Polygon& polygon)
{
    QPolygonF points;
    for (const GR_Point2d& p : polygon)
        points << QPointF(p.m_x, p.m_y);
    QPainterPath path;
    path.addPolygon(points);
    path.closeSubpath();
    return path;
}

double QtArea(const QPainterPath& path)
{
    double area = 0.0;
    for (const QPolygonF& polygon : path.toFillPolygons()) {
        double twice = 0.0;
        for (qsizetype i = 0; i < polygon.size(); ++i) {
            const QPointF a = polygon[i];
            const QPointF b = polygon[(i + 1) % polygon.size()];
            twice += a.x() * b.y() - b.x() * a.y();
        }
        area += std::abs(twice) / 2.0;
    }
    return area;
}

Areas QtCut(const Scene& scene, bool measure)
{
    Areas areas;
    const QPainterPath lasso = QtPath(scene.lasso);
    for (const std::vector<Polygon>& squares : scene.layers) {
        for (const Polygon& square : squares) {
            const QPainterPath shape = QtPath(square);
            const QPainterPath inside = shape.intersected(lasso);
            const QPainterPath outside = shape.subtracted(lasso);
            if (measure) {
                areas.inside += QtArea(inside);
                areas.outside += QtArea(outside);
            }
            benchmark::DoNotOptimize(inside);
            benchmark::DoNotOptimize(outside);
        }
    }
    return areas;
}

struct Workload
{
    Scene scene;
    std::unique_ptr<GR_VectorDrawingObj> drawing;
    GR_BezierPath2d lasso;
    double total = 0.0;
    Areas expected;
};

const Workload& GetWorkload()
{
    static const Workload* s_workload = [] {
        auto* w = new Workload;
        w->scene = MakeScene(BenchSize(10, 2), BenchSize(10, 5));
        w->drawing = MakeDrawing(w->scene);
        w->lasso = PathOf(w->scene.lasso);
        for (const auto& squares : w->scene.layers)
            for (const Polygon& square : squares)
                w->total += std::abs(Shoelace(square));
        w->expected = Geos().Cut(w->scene, true);
        return w;
    }();
    return *s_workload;
}

bool Same(const Areas& a, const Areas& b, double total)
{
    return std::abs(a.inside - b.inside) <= 1e-6 * total && std::abs(a.outside - b.outside) <= 1e-6 * total;
}

void BM_ScissorLassoCut(benchmark::State& state)
{
    const Workload& w = GetWorkload();
    std::set<UT_NodePosition> pieces;
    {
        std::unique_ptr<GR_VectorDrawingObj> copy = Cut(*w.drawing, w.lasso, pieces);
        const Areas ours = OurAreas(*copy, pieces);
        if (pieces.empty() || !Same(ours, w.expected, w.total)) {
            state.SkipWithError("the cut's areas differ from GEOS's");
            return;
        }
        state.counters["pieces"] = double(pieces.size());
        state.counters["inside_area"] = ours.inside;
        char digest[32];
        std::snprintf(digest, sizeof digest, "digest=%016llx",
            static_cast<unsigned long long>(CutDigest(*copy, pieces)));
        state.SetLabel(digest);
    }
    for (auto _ : state) {
        std::unique_ptr<GR_VectorDrawingObj> copy = Cut(*w.drawing, w.lasso, pieces);
        benchmark::DoNotOptimize(copy.get());
    }
}

void BM_GeosIntersectionDifference(benchmark::State& state)
{
    const Workload& w = GetWorkload();
    const Geos geos;
    for (auto _ : state)
        benchmark::DoNotOptimize(geos.Cut(w.scene, false));
    state.counters["inside_area"] = w.expected.inside;
}

void BM_QPainterPathIntersectedSubtracted(benchmark::State& state)
{
    const Workload& w = GetWorkload();
    const Areas qt = QtCut(w.scene, true);
    if (!Same(qt, w.expected, w.total)) {
        state.SkipWithError("Qt's areas differ from GEOS's");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(QtCut(w.scene, false));
    state.counters["inside_area"] = qt.inside;
}

BENCHMARK(BM_ScissorLassoCut)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeosIntersectionDifference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QPainterPathIntersectedSubtracted)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
