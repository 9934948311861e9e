// The paint bucket on drawings of 100, 1k and 10k strokes against GEOS
// (C API, reentrant functions) noding the same strokes, polygonising them
// and finding the face under the click.
//
// Drawings:
// - hatching: parallel diagonal hatch lines in one layer over a frame of
//   crossing strips in another; nothing is cut across the two layers, so
//   both sides find those crossings themselves;
// - spiral: a square spiral of one stroke per arm, closed at its outer end;
//   the region under the click is the whole corridor;
// - gaps: open squares, each with a gap of 1 to 10 units in one side.
// Gap closing is off, small (2 units) or large (8 units). GEOS cannot
// bridge gaps: with gap closing off both sides must agree on the face (its
// area, or that there is none); with it on GEOS runs the same work as a
// reference only.
//
// Each Paint adds a layer to the drawing; it is erased outside the timing.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "GR_Component.h"
#include "GR_Contour.h"
#include "GR_DrawingAccess.h"
#include "GR_LayerNode.h"
#include "GR_Paint.h"
#include "GR_StrokeData.h"
#include "GR_VectorDrawingObj.h"
#include "GeosFaces.h"

namespace {

using bench_geos::Geos;

enum Shape : int
{
    kHatching = 0,
    kSpiral = 1,
    kGaps = 2,
};

constexpr double kGapSizes[3] = {0.0, 2.0, 8.0};

using Polyline = std::vector<GR_Point2d>;

struct Scene
{
    // Strokes per layer, bottom first, and the click.
    std::vector<std::vector<Polyline>> layers;
    GR_Point2d click;
};

Scene Hatching(int strokes)
{
    // n hatch lines at 45 degrees, 10 apart, over a frame of two crossing
    // strips of strokes in the layer below.
    Scene scene;
    const int frame = std::max(4, strokes / 10);
    const int hatches = strokes - frame;
    const double width = hatches * 10.0 * std::sqrt(2.0) + 40.0;
    scene.layers.resize(2);
    // The frame: a rectangle split into `frame` strokes along its long sides.
    const double height = 100.0;
    const int perSide = (frame - 2) / 2;
    for (int side = 0; side < 2; ++side) {
        const double y = side == 0 ? 0.0 : height;
        for (int i = 0; i < perSide; ++i)
            scene.layers[0].push_back({GR_Point2d(width * i / perSide, y), GR_Point2d(width * (i + 1) / perSide, y)});
    }
    scene.layers[0].push_back({GR_Point2d(0.0, 0.0), GR_Point2d(0.0, height)});
    scene.layers[0].push_back({GR_Point2d(width, 0.0), GR_Point2d(width, height)});
    // Hatch lines run past the frame at both ends.
    for (int i = 0; i < hatches; ++i) {
        const double x = 20.0 + i * 10.0 * std::sqrt(2.0);
        scene.layers[1].push_back({GR_Point2d(x - 10.0, -10.0), GR_Point2d(x + height + 10.0, height + 10.0)});
    }
    // Between two hatch lines in the middle of the frame.
    const double x = 20.0 + (hatches / 2) * 10.0 * std::sqrt(2.0) + 50.0 + 5.0 * std::sqrt(2.0);
    scene.click = GR_Point2d(x, 50.0);
    return scene;
}

Scene Spiral(int strokes)
{
    // Arms of lengths d, d, 2d, 2d, 3d ... turning left, one stroke each;
    // the last stroke closes the corridor onto the ring inside it.
    Scene scene;
    scene.layers.resize(1);
    const double d = 20.0;
    GR_Point2d p(0.0, 0.0);
    const GR_Vector2d directions[4] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    for (int k = 0; k < strokes - 1; ++k) {
        const GR_Point2d q = p + directions[k % 4] * (d * (k / 2 + 1));
        scene.layers[0].push_back({p, q});
        p = q;
    }
    // From the middle of the last arm across the corridor to the ring
    // inside it.
    const int last = strokes - 2;
    const GR_Point2d middle = p - directions[last % 4] * (d * (last / 2 + 1) / 2.0);
    scene.layers[0].push_back({middle, middle + directions[(last + 1) % 4] * d});
    // In the corridor, half a width beside the first arm.
    scene.click = GR_Point2d(d * 0.5, -d * 0.5);
    return scene;
}

Scene Gaps(int strokes)
{
    // Open squares of side 40 on a grid 60 apart, each one stroke of three
    // and a part sides, its gap 1 to 10 wide in the top side.
    Scene scene;
    scene.layers.resize(1);
    const int squares = strokes;
    const int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(squares))));
    std::mt19937 random(20261214u + static_cast<unsigned>(strokes));
    std::uniform_int_distribution<int> gap(1, 10);
    for (int i = 0; i < squares; ++i) {
        const double x = (i % columns) * 60.0;
        const double y = (i / columns) * 60.0;
        const double g = gap(random);
        scene.layers[0].push_back({GR_Point2d(x + 20.0 - g / 2.0, y + 40.0), GR_Point2d(x, y + 40.0), GR_Point2d(x, y),
            GR_Point2d(x + 40.0, y), GR_Point2d(x + 40.0, y + 40.0), GR_Point2d(x + 20.0 + g / 2.0, y + 40.0)});
    }
    const int centre = (columns / 2) * columns + columns / 2;
    scene.click = GR_Point2d((centre % columns) * 60.0 + 20.0, (centre / columns) * 60.0 + 15.0);
    return scene;
}

Scene MakeScene(Shape shape, int strokes)
{
    switch (shape) {
    case kHatching:
        return Hatching(strokes);
    case kSpiral:
        return Spiral(strokes);
    default:
        return Gaps(strokes);
    }
}

// The drawing of a scene, put in through the editor as the tools do.
struct Drawing
{
    GR_VectorDrawingObj drawing;
    GR_DrawingAccess access {nullptr};

    explicit Drawing(const Scene& scene)
    {
        access.SetCurrentDrawing(&drawing);
        for (const std::vector<Polyline>& strokes : scene.layers) {
            auto* node = new GR_LayerNode(new GR_Layer(&drawing, GR_Layer::kDefault));
            drawing.InsertNodeAt({0, drawing.GetLayerCount()}, *node);
            access.BeginOperations(GR_DrawingAccess::kTopological);
            for (const Polyline& line : strokes) {
                GR_StrokeData data;
                for (const GR_Point2d& p : line)
                    data.m_path.Append(p, true);
                data.m_lineStyle = GR_LineStyle(GR_LineStyle::kType2, CM_ColorId_t(0), 1.0f);
                access.Insert(data, node->m_layer);
            }
            access.EndOperations(true);
        }
    }

    // The strokes as they lie in the drawing, flattened.
    std::vector<Polyline> Flattened() const
    {
        std::vector<Polyline> out;
        for (GR_LayerNode* node = drawing.GetBottomLayerNode(); node; node = node->GetNextLayerNode())
            for (const GR_VectorStroke* stroke : *node->m_layer) {
                const GR_BezierPath2d& path = stroke->GetPath();
                Polyline line;
                for (unsigned i = 0; i < path.GetNumPoints(); ++i)
                    line.push_back(path.GetPoint(i));
                out.push_back(std::move(line));
            }
        return out;
    }
};

double RingArea(const GR_Contour& contour)
{
    double sum = 0.0;
    contour.ForEachArrival([&](const GR_StrokeAccess& e) {
        const GR_StrokeAccess leave = e.GetRightTurn();
        const GR_BezierPath2d& path = leave.GetStroke()->GetPath();
        const unsigned n = path.GetNumPoints();
        for (unsigned k = 0; k + 1 < n; ++k) {
            const unsigned a = leave.GetExtremity() == GR_StrokeAccess::Head ? k : n - 1 - k;
            const unsigned b = leave.GetExtremity() == GR_StrokeAccess::Head ? k + 1 : n - 2 - k;
            const GR_Point2d p = path.GetPoint(a), q = path.GetPoint(b);
            sum += p.m_x * q.m_y - q.m_x * p.m_y;
        }
        return true;
    });
    return std::abs(sum) / 2.0;
}

// The face's area: its outline less its holes; -1 without a face.
double FaceArea(const GR_Contour* contour)
{
    if (!contour)
        return -1.0;
    double area = RingArea(*contour);
    for (const GR_Component* child : contour->GetChildren())
        if (const GR_Contour* hole = child->GetOutlineContour())
            area -= RingArea(*hole);
    return area;
}

const char* ShapeName(int shape)
{
    static const char* names[] = {"hatching", "spiral", "gaps"};
    return names[shape];
}

// One drawing per shape and size, made once.
Drawing& CachedDrawing(Shape shape, int strokes, Scene& scene)
{
    static std::map<std::pair<int, int>, std::pair<Scene, std::unique_ptr<Drawing>>> cache;
    auto& entry = cache[{shape, strokes}];
    if (!entry.second) {
        entry.first = MakeScene(shape, strokes);
        entry.second = std::make_unique<Drawing>(entry.first);
    }
    scene = entry.first;
    return *entry.second;
}

// GEOS's face under the click, once per drawing.
double GeosReference(Shape shape, int strokes, const Drawing& d, const GR_Point2d& click)
{
    static std::map<std::pair<int, int>, double> cache;
    const auto found = cache.find({shape, strokes});
    if (found != cache.end())
        return found->second;
    return cache[{shape, strokes}] = Geos().FaceArea(d.Flattened(), click);
}

void BM_Paint(benchmark::State& state)
{
    const auto shape = static_cast<Shape>(state.range(0));
    const int strokes = static_cast<int>(state.range(1));
    const double gapSize = kGapSizes[state.range(2)];
    Scene scene;
    Drawing& d = CachedDrawing(shape, strokes, scene);
    double area = -1.0;
    int64_t steps = 0;
    for (auto _ : state) {
        GR_Paint paint(d.access, gapSize > 0.0, gapSize, 100.0);
        GR_Contour* contour = paint.Paint(scene.click, nullptr);
        // Read-only: GCC's read-write form of this barrier ("+m,r") loses a
        // pointer kept in a register when built with the address sanitizer.
        benchmark::DoNotOptimize(std::as_const(contour));
        state.PauseTiming();
        area = FaceArea(contour);
        steps = paint.GetWalkSteps();
        if (contour)
            d.access.Erase(contour->GetFirstAccess().GetStroke()->GetLayer());
        state.ResumeTiming();
    }
    if (gapSize == 0.0) {
        const double reference = GeosReference(shape, strokes, d, scene.click);
        const bool same = (area < 0.0 && reference < 0.0)
            || (area >= 0.0 && reference >= 0.0 && std::abs(area - reference) <= 1e-3 * std::max(1.0, reference));
        if (!same) {
            state.SkipWithError("the face differs from GEOS's");
            return;
        }
    }
    state.SetLabel(std::string(ShapeName(shape)) + (area < 0.0 ? " no face" : " face"));
    state.counters["area"] = area;
    state.counters["walk_steps"] = static_cast<double>(steps);
}

void BM_Geos(benchmark::State& state)
{
    const auto shape = static_cast<Shape>(state.range(0));
    const int strokes = static_cast<int>(state.range(1));
    Scene scene;
    Drawing& d = CachedDrawing(shape, strokes, scene);
    const std::vector<Polyline> lines = d.Flattened();
    const Geos geos;
    double area = 0.0;
    for (auto _ : state) {
        area = geos.FaceArea(lines, scene.click);
        benchmark::DoNotOptimize(area);
    }
    state.SetLabel(std::string(ShapeName(shape)) + (area < 0.0 ? " no face" : " face"));
    state.counters["area"] = area;
}

void Arguments(benchmark::internal::Benchmark* b, bool gaps)
{
    for (int shape = 0; shape < 3; ++shape)
        for (int strokes : {100, 1000, 10000})
            for (int gap = 0; gap < (gaps ? 3 : 1); ++gap)
                b->Args({shape, strokes, gap});
    b->ArgNames({"shape", "strokes", "gap"});
    b->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_Paint)->Apply([](benchmark::internal::Benchmark* b) { Arguments(b, true); });
BENCHMARK(BM_Geos)->Apply([](benchmark::internal::Benchmark* b) { Arguments(b, false); });

} // namespace

BENCHMARK_MAIN();
