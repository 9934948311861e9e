// The spatial index of a drawing's strokes against Boost.Geometry's rtree
// over the same stroke boxes: 50,000 stroke inserts, then 100,000 box queries
// and 100,000 path queries. Both answer into the same kind of stroke set.
// The grid answers candidates (strokes whose path shares a cell with the
// query), the rtree strokes whose box meets the query's; the setup checks
// that both answers hold every stroke with a point inside the query box.

#include <benchmark/benchmark.h>

#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>

#include <cstdlib>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "BenchSmoke.h"
#include "GR_GeometricHashTable.h"
#include "GR_Layer.h"
#include "GR_StrokeData.h"
#include "GR_VectorDrawingObj.h"
#include "GR_VectorStroke.h"

namespace {

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;
using BPoint = bg::model::point<double, 2, bg::cs::cartesian>;
using BBox = bg::model::box<BPoint>;
using RValue = std::pair<BBox, GR_VectorStroke*>;
using RTree = bgi::rtree<RValue, bgi::quadratic<16>>;

const int kStrokes = BenchSize(50000, 5000);
const int kQueries = BenchSize(100000, 5000);
constexpr double kWorld = 5000.0;

BBox ToBoost(const GR_Box2d& b)
{
    return BBox(BPoint(b.m_min.m_x, b.m_min.m_y), BPoint(b.m_max.m_x, b.m_max.m_y));
}

// Four points: a start anywhere in the world, then three more, each at most `step` from the one
// before along either axis. Before rounding, a step of 20 carries a path at most 60 from its start
// per axis, so one starting near the edge can leave the world square.
GR_BezierPath2d RandomPath(std::mt19937& random, double step)
{
    std::uniform_real_distribution<double> place(0.0, kWorld);
    std::uniform_real_distribution<double> move(-step, step);
    GR_BezierPath2d path;
    GR_Point2d p(place(random), place(random));
    path.Append(p, true);
    for (int i = 0; i < 3; ++i) {
        p = GR_Point2d(p.m_x + move(random), p.m_y + move(random));
        path.Append(p, true);
    }
    path.Round(GR_Constants::GridStep);
    return path;
}

struct World
{
    GR_VectorDrawingObj drawing;
    // The layer is given the drawing's address, so the drawing must be declared first: members are
    // built in this order and destroyed in the reverse.
    GR_Layer layer {&drawing, GR_Layer::kDefault};
    std::vector<GR_VectorStroke*> strokes;
    std::vector<GR_Box2d> boxes;
    std::vector<GR_BezierPath2d> paths;

    World()
    {
        std::mt19937 random(20261214);
        // Insert can refuse a path, so the loop counts accepted strokes, not attempts, and ends
        // with exactly kStrokes pointers.
        while (strokes.size() < kStrokes) {
            GR_StrokeData data;
            data.m_path = RandomPath(random, 20.0);
            if (layer.Insert(data))
                strokes.push_back(layer.GetStrokes().back());
        }
        // The lower corner stays at least 100 below the world's far edges, so a box of 100 by 100
        // reaches 5000 at most.
        std::uniform_real_distribution<double> place(0.0, kWorld - 100.0);
        for (int i = 0; i < kQueries; ++i) {
            GR_Box2d box;
            const GR_Point2d p(place(random), place(random));
            box.SetPoints(p, GR_Point2d(p.m_x + 100.0, p.m_y + 100.0));
            boxes.push_back(box);
            paths.push_back(RandomPath(random, 40.0));
        }
    }
};

World& TheWorld()
{
    static World world;
    return world;
}

GR_Box2d WorldBox()
{
    GR_Box2d box;
    box.SetPoints(GR_Point2d(0, 0), GR_Point2d(kWorld, kWorld));
    return box;
}

std::unique_ptr<GR_GeometricHashTable> BuildTable()
{
    auto table = std::make_unique<GR_GeometricHashTable>(WorldBox(), 128, 64.0);
    for (GR_VectorStroke* s : TheWorld().strokes)
        table->Insert(s);
    return table;
}

RTree BuildTree()
{
    // Strokes go in one at a time, as they do into the grid. Handing the tree the whole range at
    // once would use Boost's packing and time something other than inserts.
    RTree tree;
    for (GR_VectorStroke* s : TheWorld().strokes)
        tree.insert(RValue(ToBoost(s->GetBox()), s));
    return tree;
}

// Adds to `out` without clearing it, which lets RtreePath gather several boxes into one set. Boxes
// that only touch count as meeting.
void RtreeBox(const RTree& tree, const GR_Box2d& box, GR_GeometricHashTable::StrokeSet& out)
{
    for (auto it = tree.qbegin(bgi::intersects(ToBoost(box))); it != tree.qend(); ++it)
        out.insert(it->second);
}

// The rtree's path answer: strokes whose box meets the box of one of the
// path's segments.
void RtreePath(const RTree& tree, const GR_BezierPath2d& path, GR_GeometricHashTable::StrokeSet& out)
{
    GR_Box2d box;
    // Four points on the curve give segments 0, 1 and 2. Comparing i + 1 with a signed count gives
    // no rounds for an empty path, where an unsigned count minus one would wrap.
    for (int i = 0; i + 1 < static_cast<int>(path.GetNumPointsOnCurve()); ++i) {
        path.GetBox(i, box);
        RtreeBox(tree, box, out);
    }
}

// Fails the run unless both answers hold every stroke with a point inside
// the query box.
void CheckAnswers()
{
    // The library may call a benchmark function several times while it settles the number of
    // iterations; the flag keeps the check to the first call.
    static bool checked = false;
    if (checked)
        return;
    checked = true;
    auto table = BuildTable();
    RTree tree = BuildTree();
    World& world = TheWorld();
    for (int i = 0; i < kQueries; ++i) {
        GR_GeometricHashTable::StrokeSet grid;
        GR_GeometricHashTable::StrokeSet exact;
        const GR_Box2d& box = world.boxes[static_cast<size_t>(i)];
        table->RangeQuery(box, grid);
        RtreeBox(tree, box, exact);
        // Only the rtree's strokes are walked, since a stroke with a point in the query box also
        // has a box that meets it. Trying all pairs would mean 100,000 times 50,000, or five
        // billion, at full size. Extra strokes in the grid's answer are accepted; only a missing
        // one aborts.
        for (GR_VectorStroke* s : exact) {
            const GR_BezierPath2d& path = s->GetPath();
            for (unsigned k = 0; k < path.GetNumPoints(); ++k)
                if (box.IsContaining(path.GetPoint(k)) && !grid.count(s))
                    std::abort();
        }
    }
}

void BM_InsertGrid(benchmark::State& state)
{
    // Called before the timing loop, so neither the check nor the making of the world is counted.
    CheckAnswers();
    for (auto _ : state) {
        // The table is also destroyed inside the loop, so its release is part of the time, as the
        // tree's is in BM_InsertRtree.
        auto table = BuildTable();
        benchmark::DoNotOptimize(table->GetNumStrokes());
    }
    state.SetItemsProcessed(state.iterations() * kStrokes);
}

void BM_InsertRtree(benchmark::State& state)
{
    for (auto _ : state) {
        RTree tree = BuildTree();
        benchmark::DoNotOptimize(tree.size());
    }
    state.SetItemsProcessed(state.iterations() * kStrokes);
}

// Every query of `queries` answered into a fresh stroke set.
template<class Query, class Answer>
void RunQueries(benchmark::State& state, const std::vector<Query>& queries, Answer&& answer)
{
    for (auto _ : state) {
        size_t found = 0;
        for (const Query& query : queries) {
            // The set is made and freed for each query within the timed loop, a cost both indexes
            // pay alike.
            GR_GeometricHashTable::StrokeSet out;
            answer(query, out);
            found += out.size();
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(queries.size()));
}

void BM_BoxQueryGrid(benchmark::State& state)
{
    // Built before RunQueries starts the clock, so only the queries are timed.
    auto table = BuildTable();
    RunQueries(state, TheWorld().boxes, [&](const GR_Box2d& box, auto& out) { table->RangeQuery(box, out); });
}

void BM_BoxQueryRtree(benchmark::State& state)
{
    RTree tree = BuildTree();
    RunQueries(state, TheWorld().boxes, [&](const GR_Box2d& box, auto& out) { RtreeBox(tree, box, out); });
}

void BM_PathQueryGrid(benchmark::State& state)
{
    auto table = BuildTable();
    RunQueries(state, TheWorld().paths, [&](const GR_BezierPath2d& path, auto& out) { table->RangeQuery(path, out); });
}

void BM_PathQueryRtree(benchmark::State& state)
{
    RTree tree = BuildTree();
    RunQueries(state, TheWorld().paths, [&](const GR_BezierPath2d& path, auto& out) { RtreePath(tree, path, out); });
}

BENCHMARK(BM_InsertGrid)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertRtree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoxQueryGrid)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoxQueryRtree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PathQueryGrid)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PathQueryRtree)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
