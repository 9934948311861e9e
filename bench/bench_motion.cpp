// Motion-path sampling and re-timing, and evaluation at fractional frames.
// A regression baseline: no outside library does this work.
#include "CCatmullCurve.h"
#include "CFunctionBox.h"
#include "CSpline.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

constexpr int kKeys = 100;
constexpr int kFrames = 10000;

// A peg with a wavy 100-key path over 10,000 frames and an eased velocity.
struct Peg
{
    Peg()
        : box(new CSpline(0.0f, 0, 0.0, kFrames - 1, 100.0, false))
        , path(C3DPoint(), &box)
    {
        for (int i = 0; i < kKeys; ++i) {
            const double frame = std::round(static_cast<double>(i) * (kFrames - 1) / (kKeys - 1));
            const C3DPoint p(
                static_cast<float>(40.0 * i), static_cast<float>(300.0 * std::sin(i * 0.7)), static_cast<float>(i % 7));
            int16_t number = 0;
            path.AddPoint(false, p, frame, number, i % 3 == 0 || i == kKeys - 1, false, 0.0);
        }
    }

    // Owns the velocity curve.
    CFunctionBox box;
    CCatmullCurve path;
};

void BM_SampleAndRetime(benchmark::State& state)
{
    Peg peg;
    for (auto _ : state) {
        peg.path.DiscretizeCurve(true);
        benchmark::DoNotOptimize(peg.path.GetDiscretizedCurve().GetFramePointCount());
    }
    state.counters["frames"] = peg.path.GetDiscretizedCurve().GetFramePointCount();
    state.counters["samples"] = peg.path.GetDiscretizedCurve().GetSampleCount();
}
BENCHMARK(BM_SampleAndRetime)->Unit(benchmark::kMillisecond);

void BM_MillionFractionalValueAt(benchmark::State& state)
{
    Peg peg;
    peg.path.DiscretizeCurve(true);
    for (auto _ : state) {
        float sum = 0.0f;
        for (int i = 0; i < 1000000; ++i)
            sum += peg.path.ValueAt(std::fmod(i * 0.0137, kFrames - 1.0)).GetX();
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_MillionFractionalValueAt)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
