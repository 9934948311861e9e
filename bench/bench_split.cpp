// The end of a drawing editor batch (strokes cut at every crossing, cleaned
// up, fills resolved) against CGAL's Arrangement_2 building the same planar
// arrangement of the same segments. Both sides end with the arrangement's
// edges: the layer's strokes and CGAL's edges are counted and checked equal.
//
// (a) hatching: 200 horizontal and 200 vertical strokes inserted in one
//     batch, 40,000 crossings; the time is that of EndOperations.
// (b) the self-merge of an imported drawing of 5,000 short strokes in
//     random directions, run when an editor takes the drawing up.

#include <benchmark/benchmark.h>

#include <CGAL/Arr_segment_traits_2.h>
#include <CGAL/Arrangement_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>

#include <array>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "GR_DrawingAccess.h"
#include "GR_Layer.h"
#include "GR_LayerNode.h"
#include "GR_StrokeData.h"
#include "GR_VectorDrawingObj.h"

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Traits = CGAL::Arr_segment_traits_2<Kernel>;
using Arrangement = CGAL::Arrangement_2<Traits>;
using Segment = std::array<double, 4>;

// Lines 2.5 units apart; every crossing lies on the geometry grid.
std::vector<Segment> Hatching(int perDirection)
{
    std::vector<Segment> out;
    const double length = 2.5 * perDirection + 1.0;
    for (int i = 0; i < perDirection; ++i) {
        const double at = 1.25 + 2.5 * i;
        out.push_back({0.0, at, length, at});
    }
    for (int i = 0; i < perDirection; ++i) {
        const double at = 1.25 + 2.5 * i;
        out.push_back({at, 0.0, at, length});
    }
    return out;
}

// Short segments in random directions over a square, their ends on the
// geometry grid so that both sides start from the same points.
std::vector<Segment> Scatter(int count)
{
    std::mt19937 random(20261214u);
    std::uniform_real_distribution<double> position(0.0, 1000.0);
    std::uniform_real_distribution<double> angle(0.0, 6.283185307179586);
    std::uniform_real_distribution<double> length(5.0, 30.0);
    const auto grid = [](double v) { return std::round(v * 1024.0) / 1024.0; };
    std::vector<Segment> out;
    for (int i = 0; i < count; ++i) {
        const double x = position(random), y = position(random), a = angle(random), l = length(random);
        out.push_back({grid(x), grid(y), grid(x + l * std::cos(a)), grid(y + l * std::sin(a))});
    }
    return out;
}

GR_StrokeData Line(const Segment& s)
{
    GR_StrokeData data;
    data.m_path.Append(GR_Point2d(s[0], s[1]), true);
    data.m_path.Append(GR_Point2d(s[2], s[3]), true);
    data.m_lineStyle = GR_LineStyle(GR_LineStyle::kType2, CM_ColorId_t(0), 1.0f);
    return data;
}

GR_Layer* AddLayer(GR_VectorDrawingObj& drawing)
{
    auto* node = new GR_LayerNode(new GR_Layer(&drawing, GR_Layer::kDefault));
    drawing.InsertNodeAt({0, 0}, *node);
    return node->m_layer;
}

size_t CgalEdges(const std::vector<Segment>& segments)
{
    std::vector<Traits::Curve_2> curves;
    curves.reserve(segments.size());
    for (const Segment& s : segments)
        curves.emplace_back(Kernel::Point_2(s[0], s[1]), Kernel::Point_2(s[2], s[3]));
    Arrangement arrangement;
    CGAL::insert(arrangement, curves.begin(), curves.end());
    size_t faces = 0;
    for (auto f = arrangement.faces_begin(); f != arrangement.faces_end(); ++f)
        faces += f->is_unbounded() ? 0 : 1;
    benchmark::DoNotOptimize(faces);
    return arrangement.number_of_edges();
}

// Untimed: the strokes of the drawing's layer, then the drawing goes.
size_t Discard(benchmark::State& state, GR_DrawingAccess& access, std::unique_ptr<GR_VectorDrawingObj>& drawing)
{
    state.PauseTiming();
    const size_t strokes = drawing->GetBottomLayer()->GetNumStrokes();
    access.SetCurrentDrawing(nullptr);
    drawing.reset();
    state.ResumeTiming();
    return strokes;
}

void CheckAgainstCgal(benchmark::State& state, size_t strokes, const std::vector<Segment>& segments)
{
    if (strokes != CgalEdges(segments))
        state.SkipWithError("the layer's strokes differ from CGAL's edges");
    state.counters["strokes"] = static_cast<double>(strokes);
}

void BM_HatchingEndOperations(benchmark::State& state)
{
    const std::vector<Segment> segments = Hatching(static_cast<int>(state.range(0)));
    size_t strokes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto drawing = std::make_unique<GR_VectorDrawingObj>();
        GR_Layer* layer = AddLayer(*drawing);
        GR_DrawingAccess access(nullptr);
        access.SetCurrentDrawing(drawing.get());
        access.BeginOperations(GR_DrawingAccess::kTopological);
        for (const Segment& s : segments)
            access.Insert(Line(s), layer);
        state.ResumeTiming();
        access.EndOperations(true);
        // Fills are resolved: the faces exist.
        benchmark::DoNotOptimize(layer->GetNumContours());
        strokes = Discard(state, access, drawing);
    }
    CheckAgainstCgal(state, strokes, segments);
}
BENCHMARK(BM_HatchingEndOperations)->Arg(200)->Unit(benchmark::kMillisecond);

void CgalArrangement(benchmark::State& state, const std::vector<Segment>& segments)
{
    size_t edges = 0;
    for (auto _ : state)
        edges = CgalEdges(segments);
    state.counters["strokes"] = static_cast<double>(edges);
}

void BM_HatchingCgal(benchmark::State& state)
{
    CgalArrangement(state, Hatching(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_HatchingCgal)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_SelfMergeImported(benchmark::State& state)
{
    const std::vector<Segment> segments = Scatter(static_cast<int>(state.range(0)));
    size_t strokes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto drawing = std::make_unique<GR_VectorDrawingObj>();
        GR_Layer* layer = AddLayer(*drawing);
        for (const Segment& s : segments) {
            GR_StrokeData data = Line(s);
            layer->Insert(data);
        }
        drawing->SetMergeCode(2);
        GR_DrawingAccess access(nullptr);
        state.ResumeTiming();
        access.SetCurrentDrawing(drawing.get());
        strokes = Discard(state, access, drawing);
    }
    CheckAgainstCgal(state, strokes, segments);
}
BENCHMARK(BM_SelfMergeImported)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_SelfMergeCgal(benchmark::State& state)
{
    CgalArrangement(state, Scatter(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_SelfMergeCgal)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
