// The SWF export's write order of a layer's strokes (the drawing
// optimiser's greedy traversal) on drawings of 10^2, 10^3 and 10^4 strokes,
// beside writing them in layer order. Chains: one long zig-zag cut into
// pieces inserted shuffled, some reversed, two line styles in runs;
// scattered: short separate strokes on a grid. The counter "bits" is the
// estimated cost of the moves and style changes between strokes (the
// optimiser's own estimate), for both orders.
#include "BenchSmoke.h"

#include "CM_PaletteList.h"
#include "FL_DrawingOptimizer.h"
#include "GR_Layer.h"
#include "GR_VectorDrawingObj.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace {

struct BenchOptDrawing
{
    CM_PaletteList palettes {false};
    GR_VectorDrawingObj drawing;
    std::unique_ptr<FL_DrawingOptimizer> optimizer;
    GR_Layer* layer = nullptr;
};

GR_StrokeData BenchOptSegment(double x0, double y0, double x1, double y1, int style)
{
    GR_StrokeData data;
    data.m_path.Append(GR_Point2d(x0, y0), true);
    data.m_path.Append(GR_Point2d(x1, y1), true);
    data.m_lineStyle = GR_LineStyle(GR_LineStyle::kColoredLine, CM_ColorId_t(style), 1.0f);
    return data;
}

BenchOptDrawing& BenchOptGet(int count, bool chains)
{
    static std::map<std::pair<int, bool>, std::unique_ptr<BenchOptDrawing>> cache;
    auto& slot = cache[{count, chains}];
    if (slot)
        return *slot;
    slot = std::make_unique<BenchOptDrawing>();
    BenchOptDrawing& d = *slot;
    d.optimizer = std::make_unique<FL_DrawingOptimizer>(d.palettes, AS_DopeSheetId(0));
    d.optimizer->SetCurrentDrawing(&d.drawing, 1.0);
    std::mt19937 random(7);
    std::vector<GR_StrokeData> strokes;
    if (chains) {
        // A monotone zig-zag never crosses itself: no stroke is split.
        for (int i = 0; i < count; ++i) {
            const double x0 = i * 10.0, x1 = (i + 1) * 10.0;
            const double y0 = (i % 2) * 40.0, y1 = ((i + 1) % 2) * 40.0;
            const int style = 1 + (i / 25) % 2;
            strokes.push_back(
                random() % 2 ? BenchOptSegment(x0, y0, x1, y1, style) : BenchOptSegment(x1, y1, x0, y0, style));
        }
        std::shuffle(strokes.begin(), strokes.end(), random);
    } else {
        const int side = int(std::ceil(std::sqrt(double(count))));
        for (int i = 0; i < count; ++i) {
            const double x = (i % side) * 50.0 + double(random() % 20), y = (i / side) * 50.0 + double(random() % 20);
            strokes.push_back(BenchOptSegment(x, y, x + 15.0, y + 10.0, 1 + int(random() % 2)));
        }
    }
    GR_DrawingAccess& access = d.optimizer->GetDrawingAccess();
    access.BeginOperations(GR_DrawingAccess::kNoFill);
    d.layer = access.CreateLayerAbove(GR_Layer::kDefault, nullptr);
    for (const GR_StrokeData& s : strokes)
        access.Insert(s, d.layer);
    access.EndOperations(false);
    return d;
}

int64_t BenchOptBits(const FL_DrawingOptimizer& optimizer, const std::vector<GR_StrokeAccess>& order)
{
    int64_t bits = 0;
    for (size_t i = 1; i < order.size(); ++i)
        bits += optimizer.Cost(order[i - 1], order[i].GetOtherExtremity());
    return bits;
}

void BM_OptimizerOrder(benchmark::State& state)
{
    const int count = int(state.range(0));
    BenchOptDrawing& d = BenchOptGet(count, state.range(1) == 1);
    std::vector<GR_StrokeAccess> order;
    for (auto _ : state) {
        d.optimizer->FindOptimalTraversalOrder(d.layer, order);
        benchmark::DoNotOptimize(order.data());
    }
    if (order.size() != d.layer->GetNumStrokes())
        state.SkipWithError("the order misses strokes");
    state.counters["strokes"] = double(d.layer->GetNumStrokes());
    state.counters["bits"] = double(BenchOptBits(*d.optimizer, order));
}

void BM_LayerOrder(benchmark::State& state)
{
    const int count = int(state.range(0));
    BenchOptDrawing& d = BenchOptGet(count, state.range(1) == 1);
    std::vector<GR_StrokeAccess> order;
    // The optimiser's style bits for this layer.
    d.optimizer->FindOptimalTraversalOrder(d.layer, order);
    for (auto _ : state) {
        order.clear();
        for (GR_VectorStroke* stroke : *d.layer)
            order.emplace_back(stroke, GR_StrokeAccess::Tail);
        benchmark::DoNotOptimize(BenchOptBits(*d.optimizer, order));
    }
    state.counters["strokes"] = double(d.layer->GetNumStrokes());
    state.counters["bits"] = double(BenchOptBits(*d.optimizer, order));
}

void BenchOptArgs(benchmark::internal::Benchmark* b)
{
    for (int chains : {1, 0})
        for (int n : {100, 1000, 10000})
            if (!BenchSmokeRun() || n <= 1000)
                b->Args({n, chains});
}

BENCHMARK(BM_OptimizerOrder)->Apply(BenchOptArgs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayerOrder)->Apply(BenchOptArgs)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
