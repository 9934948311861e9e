// Centre-line extraction over filled shapes of 10^2, 10^3 and 10^4 boundary
// points (a bar, a T and a ring), timed whole (through the editor: the
// mesh input, the triangulation, the line graph, hair removal, chains and
// the batch that inserts the strokes) and step by step: the triangulation
// alone, and the line graph from its triangles. The counter
// "triangulation_share" of the whole run is the triangulation's mean
// processor time over the whole command's on the same shape.

#include <benchmark/benchmark.h>

#include "GR_CenterLineExtractor.h"
#include "GR_Color.h"
#include "GR_ConstrainedDelaunay.h"
#include "GR_Contour.h"
#include "GR_DrawingAccess.h"
#include "GR_Layer.h"
#include "GR_LineStyle.h"
#include "GR_StrokeData.h"
#include "GR_VectorDrawingObj.h"

#include <cmath>
#include <ctime>
#include <memory>
#include <vector>

namespace {

using Points = std::vector<GR_Point2d>;

// The thread's processor time in seconds: the share stays meaningful on a
// machine busy with other work.
double CpuSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

enum ShapeKind { kBar = 0, kTee = 1, kRing = 2 };

// A closed polyline through the corners, about `count` points in all, on
// the 1/1024 grid.
GR_BezierPath2d Sampled(const Points& corners, int count)
{
    double perimeter = 0.0;
    for (size_t i = 0; i < corners.size(); ++i)
        perimeter += (corners[(i + 1) % corners.size()] - corners[i]).GetLength();
    const double step = perimeter / count;
    GR_BezierPath2d path;
    for (size_t i = 0; i < corners.size(); ++i) {
        const GR_Point2d& a = corners[i];
        const GR_Point2d& b = corners[(i + 1) % corners.size()];
        const int pieces = std::max(1, static_cast<int>(std::lround((b - a).GetLength() / step)));
        for (int k = 0; k < pieces; ++k) {
            const double t = static_cast<double>(k) / pieces;
            GR_Point2d p(a.m_x + (b.m_x - a.m_x) * t, a.m_y + (b.m_y - a.m_y) * t);
            path.Append(p.Round(1.0 / 1024.0), true);
        }
    }
    path.Append(corners.front(), true);
    return path;
}

// The shape in a layer of its own, kept out of the drawing's tree as the
// centre-line command's shape layer is; its boundary points add up to about
// `count`.
class Workload
{
public:
    Workload(ShapeKind kind, int count)
        : m_shape(&m_drawing, GR_Layer::kDefault)
    {
        m_access.SetCurrentDrawing(&m_drawing);
        const UT_SharedPtr<GR_Color> fill = GR_Color::CreateWith(CM_ColorId_t(7));
        const auto add = [&](const Points& corners, int points, bool hole) {
            GR_StrokeData data;
            data.m_path = Sampled(corners, points);
            data.m_lineStyle = GR_LineStyle(GR_LineStyle::kType2, CM_ColorId_t(0), 1.0f);
            (hole ? data.m_color1 : data.m_color0) = fill;
            m_shape.Insert(data);
        };
        // Shapes long enough for their width to stay some ten boundary
        // steps across.
        const double length = count * 2.0;
        switch (kind) {
        case kBar:
            add({{0, 0}, {length, 0}, {length, 40}, {0, 40}}, count, false);
            break;
        case kTee:
            add({{length / 2 - 20, 0}, {length / 2 + 20, 0}, {length / 2 + 20, length / 2}, {length, length / 2},
                    {length, length / 2 + 40}, {0, length / 2 + 40}, {0, length / 2}, {length / 2 - 20, length / 2}},
                count, false);
            break;
        case kRing: {
            const double side = length / 4;
            const double margin = side / 4;
            add({{0, 0}, {side, 0}, {side, side}, {0, side}}, count / 2, false);
            add({{margin, margin}, {side - margin, margin}, {side - margin, side - margin}, {margin, side - margin}},
                count / 2, true);
            break;
        }
        }
        for (unsigned i = 0; i < m_shape.GetNumContours(); ++i) {
            const GR_Contour* contour = m_shape.GetContourByNdx(i);
            if (GR_CenterLineExtractor::BuildMeshInput(m_shape, *contour, m_mesh))
                break;
        }
        m_input.m_points = m_mesh.m_points;
        m_input.m_segments = m_mesh.m_segments;
        m_input.m_holes = m_mesh.m_holes;
    }

    // The whole command in the caller's batch; the number of strokes made.
    size_t Extract()
    {
        GR_LineStyle style(GR_LineStyle::kThickLine, CM_ColorId_t(3), 1.0f);
        m_access.BeginOperations(GR_DrawingAccess::kTopological);
        GR_CenterLineExtractor extractor;
        extractor.ExtractCenterLine(nullptr, &m_shape, nullptr, style, m_access, 1.0, 3, nullptr);
        m_access.EndOperations(true);
        size_t strokes = 0;
        for (unsigned i = 0; i < m_drawing.GetLayerCount(); ++i)
            strokes += m_drawing.GetLayerAt(i)->GetNumStrokes();
        return strokes;
    }

    void ClearOutput() { m_access.Clear(); }

    GR_VectorDrawingObj m_drawing;
    GR_DrawingAccess m_access {nullptr};
    GR_Layer m_shape;
    GR_CenterLineExtractor::MeshInput m_mesh;
    GR_ConstrainedDelaunay::Input m_input;
};

double MeanTriangulationSeconds(const Workload& w, int repeats)
{
    GR_ConstrainedDelaunay::Output out;
    const double start = CpuSeconds();
    for (int i = 0; i < repeats; ++i)
        GR_ConstrainedDelaunay::Triangulate(w.m_input, out);
    return (CpuSeconds() - start) / repeats;
}

void BM_ExtractCenterLine(benchmark::State& state)
{
    Workload w(static_cast<ShapeKind>(state.range(0)), static_cast<int>(state.range(1)));
    if (w.m_input.m_points.size() < 3) {
        state.SkipWithError("no shape to extract");
        return;
    }
    double seconds = 0.0;
    int64_t runs = 0;
    for (auto _ : state) {
        const double start = CpuSeconds();
        const size_t strokes = w.Extract();
        seconds += CpuSeconds() - start;
        ++runs;
        state.PauseTiming();
        if (strokes == 0)
            state.SkipWithError("no centre line");
        w.ClearOutput();
        state.ResumeTiming();
    }
    if (runs > 0) {
        const double triangulation = MeanTriangulationSeconds(w, std::max<int>(3, static_cast<int>(runs)));
        state.counters["triangulation_share"] = triangulation / (seconds / static_cast<double>(runs));
    }
    state.counters["boundary_points"] = static_cast<double>(w.m_input.m_points.size());
}

void BM_Triangulation(benchmark::State& state)
{
    Workload w(static_cast<ShapeKind>(state.range(0)), static_cast<int>(state.range(1)));
    GR_ConstrainedDelaunay::Output out;
    for (auto _ : state) {
        GR_ConstrainedDelaunay::Triangulate(w.m_input, out);
        benchmark::DoNotOptimize(out.m_triangles.data());
    }
    if (out.m_triangles.empty())
        state.SkipWithError("no triangle");
    state.counters["triangles"] = static_cast<double>(out.m_triangles.size());
}

void BM_LineGraph(benchmark::State& state)
{
    Workload w(static_cast<ShapeKind>(state.range(0)), static_cast<int>(state.range(1)));
    GR_ConstrainedDelaunay::Output out;
    GR_ConstrainedDelaunay::Triangulate(w.m_input, out);
    GR_CenterLineExtractor extractor;
    for (auto _ : state) {
        extractor.InitMaps();
        extractor.BuildGraph(out.m_points, out.m_triangles, out.m_neighbours);
        extractor.HairRemoval();
        benchmark::DoNotOptimize(extractor.GetEdges().size());
    }
    if (extractor.GetEdges().empty())
        state.SkipWithError("no centre line");
}

void Shapes(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"shape", "points"});
    for (int kind : {kBar, kTee, kRing})
        for (int count : {100, 1000, 10000})
            b->Args({kind, count});
    b->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_ExtractCenterLine)->Apply(Shapes);
BENCHMARK(BM_Triangulation)->Apply(Shapes);
BENCHMARK(BM_LineGraph)->Apply(Shapes);

} // namespace

BENCHMARK_MAIN();
