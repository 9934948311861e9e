// Faces of a layer of random strokes that meet only at their ends: the
// layer's joints, contours and components against CGAL's Arrangement_2
// building the same planar arrangement and enumerating its faces. Strokes
// are unit edges of a lattice, so neither side has crossings to find. Both
// sides count the boundary cycles of the faces (a face's outer boundary and
// each of its holes; the layer's contours) and the counts are checked equal.

#include <benchmark/benchmark.h>

#include <CGAL/Arr_non_caching_segment_traits_2.h>
#include <CGAL/Arrangement_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>

#include <array>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include "GR_Layer.h"
#include "GR_StrokeData.h"
#include "GR_VectorDrawingObj.h"
#include "GR_VectorStroke.h"

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Traits = CGAL::Arr_non_caching_segment_traits_2<Kernel>;
using Arrangement = CGAL::Arrangement_2<Traits>;
using Segment = std::array<double, 4>;

// `count` distinct unit edges of a lattice of `size` x `size` points, ten
// drawing units apart.
const std::vector<Segment>& Segments(int count)
{
    static std::map<int, std::vector<Segment>> cache;
    auto found = cache.find(count);
    if (found != cache.end())
        return found->second;
    const int size = count <= 1000 ? 32 : 100;
    std::mt19937 random(20261214u + static_cast<unsigned>(count));
    std::uniform_int_distribution<int> cell(0, size - 2);
    std::set<Segment> unique;
    while (unique.size() < static_cast<size_t>(count)) {
        const double x = cell(random) * 10.0;
        const double y = cell(random) * 10.0;
        unique.insert(cell(random) % 2 ? Segment {x, y, x + 10.0, y} : Segment {x, y, x, y + 10.0});
    }
    std::vector<Segment> segments(unique.begin(), unique.end());
    std::shuffle(segments.begin(), segments.end(), random);
    return cache.emplace(count, std::move(segments)).first->second;
}

std::vector<GR_StrokeData> StrokeData(const std::vector<Segment>& segments)
{
    std::vector<GR_StrokeData> out(segments.size());
    for (size_t i = 0; i < segments.size(); ++i) {
        out[i].m_path.Append(GR_Point2d(segments[i][0], segments[i][1]), true);
        out[i].m_path.Append(GR_Point2d(segments[i][2], segments[i][3]), true);
    }
    return out;
}

size_t CgalBoundaryCycles(const std::vector<Segment>& segments)
{
    std::vector<Traits::X_monotone_curve_2> curves;
    curves.reserve(segments.size());
    for (const Segment& s : segments)
        curves.emplace_back(Kernel::Point_2(s[0], s[1]), Kernel::Point_2(s[2], s[3]));
    Arrangement arrangement;
    CGAL::insert_non_intersecting_curves(arrangement, curves.begin(), curves.end());
    size_t cycles = 0;
    for (auto f = arrangement.faces_begin(); f != arrangement.faces_end(); ++f)
        cycles += (f->is_unbounded() ? 0 : 1)
            + static_cast<size_t>(std::distance(f->inner_ccbs_begin(), f->inner_ccbs_end()));
    return cycles;
}

void FillLayer(GR_Layer& layer, const std::vector<GR_StrokeData>& strokes)
{
    for (const GR_StrokeData& data : strokes) {
        GR_StrokeData copy = data;
        layer.Insert(copy);
    }
}

size_t LayerContours(const std::vector<GR_StrokeData>& strokes)
{
    GR_VectorDrawingObj drawing;
    auto layer = std::make_unique<GR_Layer>(&drawing, GR_Layer::kDefault);
    FillLayer(*layer, strokes);
    return layer->GetNumContours();
}

// Strokes into a new layer (shared paths, joints and rings), then contours,
// components and their placement.
void BM_LayerContours(benchmark::State& state)
{
    const std::vector<Segment>& segments = Segments(static_cast<int>(state.range(0)));
    const std::vector<GR_StrokeData> strokes = StrokeData(segments);
    size_t contours = 0;
    for (auto _ : state) {
        contours = LayerContours(strokes);
        benchmark::DoNotOptimize(contours);
    }
    if (contours != CgalBoundaryCycles(segments))
        state.SkipWithError("the layer's contours differ from CGAL's face boundaries");
    state.counters["contours"] = static_cast<double>(contours);
}
BENCHMARK(BM_LayerContours)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The same work as the arrangement's: the strokes exist (as CGAL's curves
// do) and the layer links them into joints and rings, then traces contours,
// components and their placement.
void BM_LayerJointsAndContours(benchmark::State& state)
{
    const std::vector<GR_StrokeData> strokes = StrokeData(Segments(static_cast<int>(state.range(0))));
    GR_VectorDrawingObj drawing;
    GR_Layer layer(&drawing, GR_Layer::kDefault);
    FillLayer(layer, strokes);
    const std::vector<GR_VectorStroke*> all(layer.begin(), layer.end());
    for (auto _ : state) {
        for (GR_VectorStroke* stroke : all)
            layer.Erase(stroke);
        for (GR_VectorStroke* stroke : all)
            layer.Insert(stroke);
        benchmark::DoNotOptimize(layer.GetNumContours());
    }
    if (layer.GetNumContours() != CgalBoundaryCycles(Segments(static_cast<int>(state.range(0)))))
        state.SkipWithError("the layer's contours differ from CGAL's face boundaries");
    state.counters["contours"] = static_cast<double>(layer.GetNumContours());
}
BENCHMARK(BM_LayerJointsAndContours)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The rebuild alone, on a layer whose strokes are in place.
void BM_UpdateTopology(benchmark::State& state)
{
    const std::vector<GR_StrokeData> strokes = StrokeData(Segments(static_cast<int>(state.range(0))));
    GR_VectorDrawingObj drawing;
    GR_Layer layer(&drawing, GR_Layer::kDefault);
    FillLayer(layer, strokes);
    for (auto _ : state) {
        layer.ResetTopology();
        benchmark::DoNotOptimize(layer.GetNumContours());
    }
    state.counters["contours"] = static_cast<double>(layer.GetNumContours());
}
BENCHMARK(BM_UpdateTopology)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_CgalArrangementFaces(benchmark::State& state)
{
    const std::vector<Segment>& segments = Segments(static_cast<int>(state.range(0)));
    size_t cycles = 0;
    for (auto _ : state) {
        cycles = CgalBoundaryCycles(segments);
        benchmark::DoNotOptimize(cycles);
    }
    state.counters["contours"] = static_cast<double>(cycles);
}
BENCHMARK(BM_CgalArrangementFaces)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
