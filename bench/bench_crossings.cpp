// Crossings of many cubic paths and point-in-path tests, against CGAL (on
// the paths flattened to polylines) and lib2geom (on the same cubics).
//
// The workload: 1,000 random cubic paths of 20 segments wandering over the
// 5,000-unit drawing world, all pairs crossed (plus each path with itself);
// 100 closed star-shaped cubic paths, each tested with 1,000 points of its
// box. Every peer reads the same float coordinates.
//
// lib2geom solves the same problems on the same cubics, so it is the peer:
// our crossing and inside counts are checked against its counts (inside
// counts within a thousandth, crossing counts within 2 %) and the benchmark
// fails otherwise. CGAL works on the paths flattened to straight pieces, a
// different problem (its sweep also reports self-crossings, its
// point-in-polygon test sees 192 edges instead of 12 cubics): it is a
// reference for the cost of the same questions on polylines.

#include <benchmark/benchmark.h>

#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_2_algorithms.h>
#include <CGAL/Surface_sweep_2_algorithms.h>

#include <2geom/bezier-curve.h>
#include <2geom/path.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "BenchSmoke.h"
#include "GR_Bezier2d.h"
#include "GR_BezierPath2d.h"
#include "GR_Segment2d.h"

namespace {

const int NumPaths = BenchSize(1000, 150);
constexpr int SegmentsPerPath = 20;
const int NumShapes = BenchSize(100, 20);
constexpr int PointsPerShape = 1000;
// CGAL gets each cubic as this many straight pieces.
constexpr int FlatteningSteps = 16;

GR_Bezier2d Cubic(const GR_Point2d (&p)[4])
{
    GR_Bezier2d c(3, GR_Constants::Closed, GR_Constants::Closed);
    for (unsigned i = 0; i < 4; ++i)
        c.SetPoint(i, p[i]);
    return c;
}

std::vector<GR_BezierPath2d> RandomPaths()
{
    std::mt19937 rng(20261214);
    std::uniform_real_distribution<double> world(0.0, 5000.0);
    std::uniform_real_distribution<double> step(-150.0, 150.0);
    std::uniform_real_distribution<double> handle(-100.0, 100.0);
    std::vector<GR_BezierPath2d> paths(NumPaths);
    for (GR_BezierPath2d& path : paths) {
        GR_Point2d at(world(rng), world(rng));
        path.Append(at, true);
        for (int s = 0; s < SegmentsPerPath; ++s) {
            const GR_Point2d to(at.m_x + step(rng), at.m_y + step(rng));
            const GR_Point2d p[4]
                = {at, {at.m_x + handle(rng), at.m_y + handle(rng)}, {to.m_x + handle(rng), to.m_y + handle(rng)}, to};
            path.Append(Cubic(p));
            at = path.GetToPoint();
        }
    }
    return paths;
}

// Closed paths that run once round a centre, so that every peer's notion of
// inside agrees away from the outline.
std::vector<GR_BezierPath2d> StarShapes()
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> world(500.0, 4500.0);
    std::uniform_real_distribution<double> radius(100.0, 400.0);
    std::vector<GR_BezierPath2d> shapes(NumShapes);
    const int corners = 12;
    for (GR_BezierPath2d& shape : shapes) {
        const double cx = world(rng), cy = world(rng);
        std::vector<GR_Point2d> rim;
        for (int k = 0; k < corners; ++k) {
            const double a = 2.0 * M_PI * k / corners;
            const double r = radius(rng);
            rim.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
        }
        shape.Append(rim[0], true);
        for (int k = 0; k < corners; ++k) {
            const GR_Point2d from = shape.GetToPoint();
            const GR_Point2d to = k + 1 < corners ? rim[k + 1] : shape.GetFromPoint();
            const GR_Point2d p[4] = {from, from + (to - from) * (1.0 / 3.0) + GR_Vector2d(5, -5),
                from + (to - from) * (2.0 / 3.0) + GR_Vector2d(-5, 5), to};
            shape.Append(Cubic(p));
        }
    }
    return shapes;
}

std::vector<GR_Point2d> TestPoints(const std::vector<GR_BezierPath2d>& shapes)
{
    std::mt19937 rng(11);
    std::vector<GR_Point2d> points;
    for (const GR_BezierPath2d& shape : shapes) {
        const GR_Box2d box = shape.GetBox();
        std::uniform_real_distribution<double> x(box.m_min.m_x, box.m_max.m_x), y(box.m_min.m_y, box.m_max.m_y);
        for (int i = 0; i < PointsPerShape; ++i)
            points.emplace_back(x(rng), y(rng));
    }
    return points;
}

std::vector<GR_Bezier2d> Segments(const GR_BezierPath2d& path)
{
    std::vector<GR_Bezier2d> curves;
    for (unsigned k = 0; k + 1 < path.GetNumPointsOnCurve(); ++k) {
        GR_Bezier2d c(3, GR_Constants::Closed, GR_Constants::Closed);
        path.GetBezier(int(k), c);
        curves.push_back(c);
    }
    return curves;
}

std::vector<GR_Point2d> Flatten(const GR_BezierPath2d& path)
{
    std::vector<GR_Point2d> points {path.GetFromPoint()};
    for (const GR_Bezier2d& c : Segments(path))
        for (int i = 1; i <= FlatteningSteps; ++i)
            points.push_back(c.Evaluate(double(i) / FlatteningSteps));
    return points;
}

Geom::Path ToGeom(const GR_BezierPath2d& path)
{
    Geom::Path out(Geom::Point(path.GetFromPoint().m_x, path.GetFromPoint().m_y));
    for (const GR_Bezier2d& c : Segments(path)) {
        const GR_Point2d* p = c.m_points;
        out.appendNew<Geom::CubicBezier>(
            Geom::Point(p[1].m_x, p[1].m_y), Geom::Point(p[2].m_x, p[2].m_y), Geom::Point(p[3].m_x, p[3].m_y));
    }
    if (path.IsClosed())
        out.close(true);
    return out;
}

struct Workload
{
    std::vector<GR_BezierPath2d> paths = RandomPaths();
    std::vector<GR_BezierPath2d> shapes = StarShapes();
    std::vector<GR_Point2d> points = TestPoints(shapes);
};

const Workload& Data()
{
    static const Workload data;
    return data;
}

std::vector<Geom::Path> GeomPaths(const std::vector<GR_BezierPath2d>& paths)
{
    std::vector<Geom::Path> out;
    for (const GR_BezierPath2d& p : paths)
        out.push_back(ToGeom(p));
    return out;
}

size_t Lib2geomCrossings(const std::vector<Geom::Path>& paths, const std::vector<Geom::Rect>& boxes)
{
    size_t crossings = 0;
    for (size_t i = 0; i < paths.size(); ++i) {
        // Self-crossings are not counted: lib2geom has no call for them on
        // a single path.
        for (size_t j = i + 1; j < paths.size(); ++j)
            if (boxes[i].intersects(boxes[j]))
                crossings += paths[i].intersect(paths[j]).size();
    }
    return crossings;
}

std::vector<Geom::Rect> Boxes(const std::vector<Geom::Path>& paths)
{
    std::vector<Geom::Rect> boxes;
    for (const Geom::Path& p : paths)
        boxes.push_back(*p.boundsFast());
    return boxes;
}

size_t Lib2geomInside(const std::vector<Geom::Path>& shapes, const std::vector<GR_Point2d>& points)
{
    size_t inside = 0;
    for (size_t i = 0; i < points.size(); ++i)
        inside += shapes[i / PointsPerShape].winding(Geom::Point(points[i].m_x, points[i].m_y)) != 0;
    return inside;
}

// Fails the benchmark when our count strays from lib2geom's by more than
// `share` of it; the difference is a counter either way.
void CheckAgainstLib2geom(benchmark::State& state, size_t ours, size_t theirs, double share)
{
    const double difference = double(ours) - double(theirs);
    state.counters["vs_lib2geom"] = difference;
    if (std::abs(difference) > std::max(2.0, share * double(theirs))) {
        static std::string message;
        message = "the count " + std::to_string(ours) + " differs from lib2geom's " + std::to_string(theirs);
        state.SkipWithError(message.c_str());
    }
}

void BM_Crossings_Pellar(benchmark::State& state)
{
    const auto& paths = Data().paths;
    // The lists are kept between rounds, as a caller gathering the crossings
    // of a drawing keeps its list, and one round before the timed ones sizes
    // them: the figure is the crossing work, not the growing of a list of a
    // hundred thousand records (a few percent of its memory traffic).
    std::vector<GR_Segment2d::Intersection> pairs, self;
    const auto round = [&]() {
        pairs.clear();
        self.clear();
        for (size_t i = 0; i < paths.size(); ++i) {
            paths[i].GetIntersections(true, self);
            for (size_t j = i + 1; j < paths.size(); ++j)
                paths[i].GetIntersections(paths[j], true, pairs);
        }
    };
    round();
    for (auto _ : state) {
        round();
        benchmark::DoNotOptimize(pairs.data());
    }
    const size_t crossings = pairs.size();
    const size_t selfCrossings = self.size();
    // "crossings" counts pairs of different paths, as the lib2geom figure
    // does; CGAL's figure is crossings plus self-crossings.
    state.counters["crossings"] = double(crossings);
    state.counters["self"] = double(selfCrossings);
    state.counters["pairs/s"] = benchmark::Counter(
        double(paths.size() * (paths.size() + 1) / 2), benchmark::Counter::kIsIterationInvariantRate);
    const std::vector<Geom::Path> geom = GeomPaths(paths);
    // lib2geom reports about 1.5 % more crossings than we do on this
    // workload: grazes that cross twice inside a piece short enough to be
    // taken as its chord, and crossings within about a unit of a path's end
    // (bench/README.md has the count against finely flattened paths).
    CheckAgainstLib2geom(state, crossings, Lib2geomCrossings(geom, Boxes(geom)), 0.02);
}

void BM_Crossings_Lib2geom(benchmark::State& state)
{
    const std::vector<Geom::Path> paths = GeomPaths(Data().paths);
    const std::vector<Geom::Rect> boxes = Boxes(paths);
    size_t crossings = 0;
    for (auto _ : state) {
        crossings = Lib2geomCrossings(paths, boxes);
        benchmark::DoNotOptimize(crossings);
    }
    state.counters["crossings"] = double(crossings);
    state.counters["pairs/s"] = benchmark::Counter(
        double(paths.size() * (paths.size() - 1) / 2), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Crossings_CgalFlattened(benchmark::State& state)
{
    using Kernel = CGAL::Exact_predicates_exact_constructions_kernel;
    std::vector<Kernel::Segment_2> segments;
    for (const GR_BezierPath2d& path : Data().paths) {
        const std::vector<GR_Point2d> flat = Flatten(path);
        for (size_t i = 0; i + 1 < flat.size(); ++i)
            segments.emplace_back(
                Kernel::Point_2(flat[i].m_x, flat[i].m_y), Kernel::Point_2(flat[i + 1].m_x, flat[i + 1].m_y));
    }
    size_t crossings = 0;
    for (auto _ : state) {
        std::vector<Kernel::Point_2> points;
        CGAL::compute_intersection_points(segments.begin(), segments.end(), std::back_inserter(points), false);
        crossings = points.size();
    }
    state.counters["crossings"] = double(crossings);
    state.counters["segments"] = double(segments.size());
}

void BM_PointInPath_Pellar(benchmark::State& state)
{
    const auto& shapes = Data().shapes;
    const auto& points = Data().points;
    size_t inside = 0;
    for (auto _ : state) {
        inside = 0;
        for (size_t i = 0; i < points.size(); ++i)
            inside += shapes[i / PointsPerShape].IsContaining(points[i], GR_Constants::NonZero);
    }
    state.counters["inside"] = double(inside);
    state.counters["tests/s"]
        = benchmark::Counter(double(points.size()), benchmark::Counter::kIsIterationInvariantRate);
    CheckAgainstLib2geom(state, inside, Lib2geomInside(GeomPaths(shapes), points), 0.001);
}

void BM_PointInPath_Lib2geom(benchmark::State& state)
{
    const std::vector<Geom::Path> shapes = GeomPaths(Data().shapes);
    const auto& points = Data().points;
    size_t inside = 0;
    for (auto _ : state) {
        inside = Lib2geomInside(shapes, points);
        benchmark::DoNotOptimize(inside);
    }
    state.counters["inside"] = double(inside);
    state.counters["tests/s"]
        = benchmark::Counter(double(points.size()), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_PointInPath_CgalFlattened(benchmark::State& state)
{
    using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
    std::vector<std::vector<Kernel::Point_2>> polygons;
    for (const GR_BezierPath2d& s : Data().shapes) {
        std::vector<GR_Point2d> flat = Flatten(s);
        flat.pop_back(); // the closing point repeats the first
        std::vector<Kernel::Point_2> polygon;
        for (const GR_Point2d& p : flat)
            polygon.emplace_back(p.m_x, p.m_y);
        polygons.push_back(std::move(polygon));
    }
    const auto& points = Data().points;
    size_t inside = 0;
    for (auto _ : state) {
        inside = 0;
        for (size_t i = 0; i < points.size(); ++i) {
            const auto& polygon = polygons[i / PointsPerShape];
            inside += CGAL::bounded_side_2(
                          polygon.begin(), polygon.end(), Kernel::Point_2(points[i].m_x, points[i].m_y), Kernel())
                == CGAL::ON_BOUNDED_SIDE;
        }
    }
    state.counters["inside"] = double(inside);
    state.counters["tests/s"]
        = benchmark::Counter(double(points.size()), benchmark::Counter::kIsIterationInvariantRate);
}

} // namespace

BENCHMARK(BM_Crossings_Pellar)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Crossings_Lib2geom)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Crossings_CgalFlattened)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PointInPath_Pellar)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PointInPath_Lib2geom)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PointInPath_CgalFlattened)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
