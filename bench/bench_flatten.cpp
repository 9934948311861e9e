// Flattening of 100,000 random cubics at several output resolutions: the
// adaptive forward differencing of GR_BezierDiscretizer against Qt's
// QPainterPath::toSubpathPolygons with the same scale, so that both flatten
// to the same output units. Both sides keep every polygon (a fresh list of
// 100,000 point lists each run) and report the points made and the largest
// deviation from the curve, in output units, over the first cubics (with
// the 99th percentile and the share of cubics over one output unit).

#include <benchmark/benchmark.h>

#include <QPainterPath>
#include <QPolygonF>
#include <QTransform>

#include <algorithm>
#include <random>
#include <vector>

#include "BenchSmoke.h"
#include "GR_Bezier2d.h"
#include "GR_BezierDiscretizer.h"

namespace {

const int kCubics = BenchSize(100000, 5000);

const std::vector<GR_Bezier2d>& Cubics()
{
    static const std::vector<GR_Bezier2d> cubics = [] {
        std::mt19937 random(20261214);
        std::uniform_real_distribution<double> origin(0.0, 5000.0);
        std::uniform_real_distribution<double> offset(-100.0, 100.0);
        std::vector<GR_Bezier2d> out;
        out.reserve(kCubics);
        for (int i = 0; i < kCubics; ++i) {
            GR_Bezier2d c(3, GR_Constants::Closed, GR_Constants::Closed);
            const GR_Point2d start(origin(random), origin(random));
            c.SetPoint(0, start);
            for (unsigned k = 1; k <= 3; ++k)
                c.SetPoint(k, start + GR_Vector2d(offset(random), offset(random)));
            out.push_back(c);
        }
        return out;
    }();
    return cubics;
}

const QPainterPath& QtPath()
{
    static const QPainterPath path = [] {
        QPainterPath p;
        for (const GR_Bezier2d& c : Cubics()) {
            p.moveTo(c.m_points[0].m_x, c.m_points[0].m_y);
            p.cubicTo(c.m_points[1].m_x, c.m_points[1].m_y, c.m_points[2].m_x, c.m_points[2].m_y, c.m_points[3].m_x,
                c.m_points[3].m_y);
        }
        return p;
    }();
    return path;
}

double Resolution(const benchmark::State& state)
{
    return state.range(0) / 4.0;
}

// Largest distance, in output units, between a cubic and its polygon,
// sampled at 64 points of the curve.
double Deviation(const GR_Bezier2d& c, const std::vector<GR_Point2d>& polygon, double resolution)
{
    double worst = 0.0;
    for (int i = 0; i <= 64; ++i) {
        const GR_Point2d p = c.Evaluate(i / 64.0);
        double best = 1e300;
        for (size_t j = 1; j < polygon.size(); ++j)
            best = std::min(best, GR_Segment2d(polygon[j - 1], polygon[j]).GetDistance(p));
        worst = std::max(worst, best);
    }
    return worst * resolution;
}

// Checked on the first cubics only; the quality does not depend on the run.
constexpr int kCheckedCubics = 2000;

// The largest deviation, the 99th percentile of the cubics' deviations and
// the share of cubics farther than one output unit from their polygon.
void ReportDeviations(benchmark::State& state, std::vector<double> deviations)
{
    if (deviations.empty())
        return;
    std::sort(deviations.begin(), deviations.end());
    state.counters["max_dev"] = deviations.back();
    state.counters["p99_dev"] = deviations[deviations.size() * 99 / 100];
    const auto over = std::count_if(deviations.begin(), deviations.end(), [](double d) { return d > 1.0; });
    state.counters["over_1"] = double(over) / double(deviations.size());
}

void BM_GR_BezierDiscretizer(benchmark::State& state)
{
    const std::vector<GR_Bezier2d>& cubics = Cubics();
    const GR_BezierDiscretizer discretizer(Resolution(state), nullptr);
    size_t total = 0;
    std::vector<std::vector<GR_Point2d>> kept;
    for (auto _ : state) {
        std::vector<std::vector<GR_Point2d>> polygons(cubics.size());
        total = 0;
        for (size_t i = 0; i < cubics.size(); ++i)
            total += static_cast<size_t>(discretizer.Discretize(cubics[i], polygons[i]));
        benchmark::DoNotOptimize(polygons.data());
        state.PauseTiming();
        kept = std::move(polygons);
        state.ResumeTiming();
    }
    state.counters["points"] = static_cast<double>(total);
    state.SetItemsProcessed(state.iterations() * kCubics);
    std::vector<double> deviations;
    for (int i = 0; i < kCheckedCubics && i < int(kept.size()); ++i)
        deviations.push_back(Deviation(cubics[i], kept[i], Resolution(state)));
    ReportDeviations(state, std::move(deviations));
}

void BM_QPainterPath_toSubpathPolygons(benchmark::State& state)
{
    const QPainterPath& path = QtPath();
    const double r = Resolution(state);
    const QTransform scale = QTransform::fromScale(r, r);
    size_t total = 0;
    QList<QPolygonF> kept;
    for (auto _ : state) {
        const QList<QPolygonF> polygons = path.toSubpathPolygons(scale);
        total = 0;
        for (const QPolygonF& polygon : polygons)
            total += static_cast<size_t>(polygon.size());
        benchmark::DoNotOptimize(polygons.data());
        state.PauseTiming();
        kept = polygons;
        state.ResumeTiming();
    }
    state.counters["points"] = static_cast<double>(total);
    state.SetItemsProcessed(state.iterations() * kCubics);
    std::vector<double> deviations;
    for (int i = 0; i < kCheckedCubics && i < kept.size(); ++i) {
        std::vector<GR_Point2d> points;
        for (const QPointF& q : kept[i])
            points.emplace_back(q.x() / r, q.y() / r);
        deviations.push_back(Deviation(Cubics()[i], points, r));
    }
    ReportDeviations(state, std::move(deviations));
}

// Resolutions 0.25, 1, 4 and 16 output units per drawing unit.
BENCHMARK(BM_GR_BezierDiscretizer)->Arg(1)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QPainterPath_toSubpathPolygons)->Arg(1)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
