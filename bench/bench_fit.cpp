// Fitting recorded-gesture-like samples with cubics, against lib2geom's
// cubic fitter on the same samples: time, number of cubics and the largest
// distance from a sample to the fitted curve.
//
// A gesture: a pen moving at a varying speed and turning smoothly, with a
// sharp turn now and then and a little hand jitter, sampled about every
// unit. Arguments: number of samples, tolerance in tenths of a unit.

#include <benchmark/benchmark.h>

#include <2geom/bezier-utils.h>
#include <2geom/point.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "GR_Bezier2d.h"
#include "GR_BezierPath2d.h"
#include "GR_BezierPath2dFitter.h"

namespace {

// Seeding with the count makes a run repeatable and gives both benchmarks identical samples.
// Different counts draw different sequences, so the 5000-sample gesture is not the 1000-sample one
// continued.
std::vector<GR_Point2d> Gesture(int count)
{
    std::mt19937 rng {static_cast<uint32_t>(count)};
    std::normal_distribution<double> jitter(0.0, 0.15);
    std::uniform_real_distribution<double> turnChange(-0.002, 0.002);
    std::uniform_real_distribution<double> sharpTurn(1.6, 2.4);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<GR_Point2d> points;
    double x = 1000.0, y = 1000.0, heading = 0.0, turn = 0.0;
    for (int i = 0; i < count; ++i) {
        // The jitter goes only into the recorded point, never into x and y, so the noise does not
        // build up along the path.
        points.emplace_back(x + jitter(rng), y + jitter(rng));
        // Speed swings between 0.5 and 1.5 units per sample, one full swing taking about 628
        // samples.
        const double speed = 1.0 + 0.5 * std::sin(i * 0.01);
        // The turn is a bounded random walk. At the limit of 0.03 radians per sample and unit
        // speed, the pen follows a circle of radius about 33 units.
        turn = std::clamp(turn + turnChange(rng), -0.03, 0.03);
        heading += turn;
        // About two samples in a thousand start a corner of 1.6 to 2.4 radians (roughly 92 to 137
        // degrees), to either side with equal chance.
        if (unit(rng) < 0.002)
            heading += unit(rng) < 0.5 ? sharpTurn(rng) : -sharpTurn(rng);
        x += speed * std::cos(heading);
        y += speed * std::sin(heading);
    }
    return points;
}

// Largest distance from a sample to the cubics, measured on a fine
// flattening of the cubics near the sample.
double MaxError(const std::vector<GR_Point2d>& samples, const std::vector<GR_Bezier2d>& cubics, double margin)
{
    std::vector<std::vector<GR_Point2d>> flat;
    std::vector<GR_Box2d> boxes;
    for (const GR_Bezier2d& c : cubics) {
        std::vector<GR_Point2d> f;
        for (int i = 0; i <= 200; ++i)
            f.push_back(c.Evaluate(i / 200.0));
        GR_Box2d box = c.GetBox();
        box.Enlarge(margin);
        flat.push_back(std::move(f));
        boxes.push_back(box);
    }
    double worst = 0.0;
    for (const GR_Point2d& p : samples) {
        double best = std::numeric_limits<double>::max();
        for (size_t k = 0; k < flat.size(); ++k) {
            // The box was enlarged by the margin, so a cubic skipped here is farther than that
            // from the sample. Skipping it cannot change a distance that is within the margin.
            if (!boxes[k].IsContaining(p))
                continue;
            for (size_t i = 0; i + 1 < flat[k].size(); ++i) {
                double ratio;
                // Distances stay squared while they are compared; the root is taken once per
                // sample below.
                best = std::min(best, GR_Segment2d(flat[k][i], flat[k][i + 1]).GetDistanceSq(p, ratio));
            }
        }
        // This slower pass measures to the flattened points, not the chords between them. With no
        // cubics at all, best keeps its maximum and the error comes out near 1.3e154 instead of a
        // misleading zero.
        if (best == std::numeric_limits<double>::max()) // farther than the margin from every cubic
            for (size_t k = 0; k < flat.size(); ++k)
                for (const GR_Point2d& q : flat[k])
                    best = std::min(best, q.GetDistanceSq(p));
        worst = std::max(worst, std::sqrt(best));
    }
    return worst;
}

// Both benchmarks read their samples back out of this path, so whatever Append does to a point
// reaches both fitters alike.
GR_BezierPath2d SamplePath(const std::vector<GR_Point2d>& samples)
{
    GR_BezierPath2d path;
    for (const GR_Point2d& p : samples)
        path.Append(p, true);
    return path;
}

void BM_Fit_Pellar(benchmark::State& state)
{
    const double tolerance = state.range(1) / 10.0;
    const GR_BezierPath2d input = SamplePath(Gesture(int(state.range(0))));
    GR_BezierPath2d output;
    for (auto _ : state) {
        // The fitter is built inside the loop, so its construction is part of the measured time.
        // The output path outlives the loop because the last result is measured afterwards.
        GR_BezierPath2dFitter fitter(tolerance, GR_BezierPath2dFitter::StandardUnused,
            GR_BezierPath2dFitter::RecursiveSubdivision, GR_BezierPath2dFitter::ChordLength,
            GR_BezierPath2dFitter::WithCorners, GR_BezierPath2dFitter::WithResampling,
            GR_BezierPath2dFitter::NoTangentOptimization, GR_BezierPath2dFitter::StandardIterations,
            GR_BezierPath2dFitter::StandardCornerAngle);
        fitter.Fit(input, output, false);
        benchmark::DoNotOptimize(output.GetNumPoints());
    }
    std::vector<GR_Bezier2d> cubics;
    // Neighbouring cubics share an end point, so four points on the curve give three cubics.
    // Writing k + 1 on the left avoids unsigned wrap-around when the output is empty.
    for (unsigned k = 0; k + 1 < output.GetNumPointsOnCurve(); ++k) {
        GR_Bezier2d c(3, GR_Constants::Closed, GR_Constants::Closed);
        output.GetBezier(int(k), c);
        cubics.push_back(c);
    }
    std::vector<GR_Point2d> samples;
    for (unsigned i = 0; i < input.GetNumPoints(); ++i)
        samples.push_back(input.GetPoint(i));
    state.counters["segments"] = double(cubics.size());
    // A tolerance of 0.5 gives a margin of 2.0, so only samples missed by more than four
    // tolerances need the slower pass.
    state.counters["max_error"] = MaxError(samples, cubics, 4.0 * tolerance);
}

void BM_Fit_Lib2geom(benchmark::State& state)
{
    const double tolerance = state.range(1) / 10.0;
    const GR_BezierPath2d input = SamplePath(Gesture(int(state.range(0))));
    std::vector<Geom::Point> data;
    std::vector<GR_Point2d> samples;
    for (unsigned i = 0; i < input.GetNumPoints(); ++i) {
        samples.push_back(input.GetPoint(i));
        data.emplace_back(samples.back().m_x, samples.back().m_y);
    }
    // Allowing one cubic per sample sizes the buffer: 1000 samples reserve 4000 control points. It
    // is allocated before the loop and so is not timed.
    const int maxCubics = int(data.size());
    std::vector<Geom::Point> bezier(4 * size_t(maxCubics));
    int count = 0;
    for (auto _ : state) {
        // lib2geom takes the squared tolerance.
        count = Geom::bezier_fit_cubic_r(
            bezier.data(), data.data(), int(data.size()), tolerance * tolerance, unsigned(maxCubics));
        benchmark::DoNotOptimize(bezier.data());
    }
    std::vector<GR_Bezier2d> cubics;
    // A count of zero or less leaves the list empty, which shows up as a huge max_error.
    for (int k = 0; k < count; ++k) {
        GR_Bezier2d c(3, GR_Constants::Closed, GR_Constants::Closed);
        // Each cubic owns four consecutive points here, with no sharing between neighbours: cubic
        // 2 reads entries 8 to 11.
        for (unsigned i = 0; i < 4; ++i)
            c.SetPoint(i, GR_Point2d(bezier[4 * k + i][0], bezier[4 * k + i][1]));
        cubics.push_back(c);
    }
    state.counters["segments"] = double(count);
    state.counters["max_error"] = MaxError(samples, cubics, 4.0 * tolerance);
}

// Nine pairs, from 1000 samples at tolerance 0.5 to 20000 at 5.0. Both benchmarks must use the
// same list for their rows to be comparable.
void Sizes(benchmark::internal::Benchmark* b)
{
    for (int samples : {1000, 5000, 20000})
        for (int tenths : {5, 20, 50})
            b->Args({samples, tenths});
}

} // namespace

BENCHMARK(BM_Fit_Pellar)->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fit_Lib2geom)->Apply(Sizes)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
