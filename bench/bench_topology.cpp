// The topology of a layer of 10,000 random strokes: joints gathered where
// stroke ends meet and each joint's ring of extremities in angle order. Ends
// lie on a coarse lattice so that many strokes share joints, as they do after
// strokes are cut at their crossings. A baseline for contour building; no
// peer library keeps this structure on its own.

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "GR_Layer.h"
#include "GR_StrokeData.h"
#include "GR_VectorDrawingObj.h"
#include "GR_VectorStroke.h"

namespace {

constexpr int kStrokes = 10000;

const std::vector<GR_StrokeData>& Strokes()
{
    static const std::vector<GR_StrokeData> strokes = [] {
        std::mt19937 random(20261214);
        std::uniform_int_distribution<int> lattice(0, 99);
        std::uniform_real_distribution<double> bend(-20.0, 20.0);
        std::vector<GR_StrokeData> out;
        out.reserve(kStrokes);
        while (out.size() < kStrokes) {
            const GR_Point2d a(lattice(random) * 50.0, lattice(random) * 50.0);
            const GR_Point2d b(a.m_x + (lattice(random) % 5 - 2) * 50.0, a.m_y + (lattice(random) % 5 - 2) * 50.0);
            if (a == b)
                continue;
            const GR_Vector2d d = b - a;
            GR_StrokeData data;
            data.m_path.Append(a, true);
            data.m_path.Append(a + d * (1.0 / 3.0) + GR_Vector2d(bend(random), bend(random)), false);
            data.m_path.Append(a + d * (2.0 / 3.0) + GR_Vector2d(bend(random), bend(random)), false);
            data.m_path.Append(b, true);
            out.push_back(data);
        }
        return out;
    }();
    return strokes;
}

// Strokes entering a new layer: geometry into the shared path table, tangents,
// joints and rings.
void BM_BuildLayerTopology(benchmark::State& state)
{
    const std::vector<GR_StrokeData>& strokes = Strokes();
    size_t joints = 0;
    for (auto _ : state) {
        auto drawing = std::make_unique<GR_VectorDrawingObj>();
        auto layer = std::make_unique<GR_Layer>(drawing.get(), GR_Layer::kDefault);
        for (const GR_StrokeData& data : strokes) {
            GR_StrokeData copy = data;
            layer->Insert(copy);
        }
        joints = layer->GetJoints().size();
        benchmark::DoNotOptimize(joints);
        state.PauseTiming();
        layer.reset();
        drawing.reset();
        state.ResumeTiming();
    }
    state.counters["joints"] = static_cast<double>(joints);
    state.SetItemsProcessed(state.iterations() * kStrokes);
}
BENCHMARK(BM_BuildLayerTopology)->Unit(benchmark::kMillisecond);

// Joints and rings alone: the strokes of a built layer leave it and enter it
// again.
void BM_RebuildJoints(benchmark::State& state)
{
    GR_VectorDrawingObj drawing;
    GR_Layer layer(&drawing, GR_Layer::kDefault);
    for (const GR_StrokeData& data : Strokes()) {
        GR_StrokeData copy = data;
        layer.Insert(copy);
    }
    std::vector<GR_VectorStroke*> strokes(layer.begin(), layer.end());
    size_t degreeSum = 0;
    for (auto _ : state) {
        for (GR_VectorStroke* stroke : strokes)
            layer.Erase(stroke);
        for (GR_VectorStroke* stroke : strokes)
            layer.Insert(stroke);
        degreeSum = 0;
        for (const auto& [at, joint] : layer.GetJoints())
            degreeSum += joint.GetJointDegree();
        benchmark::DoNotOptimize(degreeSum);
    }
    if (degreeSum != 2 * strokes.size())
        state.SkipWithError("every extremity must be in exactly one ring");
    state.counters["joints"] = static_cast<double>(layer.GetJoints().size());
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(strokes.size()));
}
BENCHMARK(BM_RebuildJoints)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
