// The polyline tool's snapping at one pointer move over a drawing of 5,000
// strokes: its own anchors, its own segments, then the closest drawing
// stroke within 5 units (the drawing's spatial index and the exact closest
// point). The peer is QGraphicsScene::items() of the same 10 x 10 square
// over the same strokes as QGraphicsPathItems, hit by their shapes (the
// scene's BSP index), which only finds candidates.
//
// The strokes are small cubics, one per cell of a 100 x 50 grid of 20-unit
// cells; the chain has 20 cubic segments above the grid. The pointers lie
// 3 units off strokes spread over the grid: every one snaps onto a stroke,
// and the peer's answer must hold that stroke's item.

#include <benchmark/benchmark.h>

#include "BenchSmoke.h"
#include "DT_PolylineTool.h"
#include "GR_DrawingAccess.h"
#include "GR_Layer.h"
#include "GR_StrokeData.h"
#include "GR_VectorDrawingObj.h"

#include <QApplication>
#include <QGraphicsPathItem>
#include <QGraphicsScene>
#include <QPainterPath>
#include <QPen>

#include <QCoreApplication>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int kColumns = 100;
constexpr int kRows = 50;
constexpr double kCell = 20.0;
constexpr double kReach = 5.0;
constexpr double kOwnReach = 6.0;

const GR_LineStyle kInk(GR_LineStyle::kThickLine, CM_ColorId_t(1), 1.0f);

struct Curve
{
    GR_Point2d p[4];
};

Curve CellCurve(int column, int row)
{
    const double x = column * kCell;
    const double y = row * kCell;
    const double bend = ((column * 7 + row * 3) % 5) - 2.0;
    return {{{x + 2, y + 4}, {x + 7, y + 10 + bend}, {x + 13, y + 10 - bend}, {x + 18, y + 16}}};
}

GR_BezierPath2d PathOf(const Curve& c)
{
    GR_BezierPath2d path;
    path.Append(c.p[0], true);
    path.Append(c.p[1], false);
    path.Append(c.p[2], false);
    path.Append(c.p[3], true);
    return path;
}

struct World
{
    World()
        : access(nullptr)
    {
        access.SetCurrentDrawing(&drawing);
        std::vector<GR_StrokeData*> data;
        for (int row = 0; row < kRows; ++row)
            for (int column = 0; column < kColumns; ++column) {
                auto* stroke = new GR_StrokeData;
                stroke->m_path = PathOf(CellCurve(column, row));
                stroke->m_lineStyle = kInk;
                data.push_back(stroke);
                const Curve c = CellCurve(column, row);
                QPainterPath path(QPointF(c.p[0].m_x, c.p[0].m_y));
                path.cubicTo(
                    QPointF(c.p[1].m_x, c.p[1].m_y), QPointF(c.p[2].m_x, c.p[2].m_y), QPointF(c.p[3].m_x, c.p[3].m_y));
                auto* item = new QGraphicsPathItem(path);
                item->setPen(QPen(Qt::black, 0.0));
                scene.addItem(item);
                items.push_back(item);
            }
        if (!access.CreateLayerAbove(data, GR_Layer::kLine, nullptr))
            std::abort();
        for (int i = 0; i < 20; ++i) {
            const double x = i * 50.0;
            const Curve c {{{x, -40}, {x + 15, -20}, {x + 35, -60}, {x + 50, -40}}};
            chain.emplace_back(PathOf(c), kInk, false, false);
        }
        // Pointers 3 units below the middle of strokes across the grid.
        for (int i = 0; i < 64; ++i) {
            const int column = (i * 37) % kColumns;
            const int row = (i * 11) % kRows;
            const GR_Point2d on = PathOf(CellCurve(column, row)).Evaluate(0.5);
            pointers.push_back({GR_Point2d(on.m_x, on.m_y - 3.0), column + row * kColumns});
        }
        // The scene files new items into its index at the next turn of the
        // event loop.
        QCoreApplication::processEvents();
        scene.items(QRectF(0, 0, 1, 1));
    }

    struct Pointer
    {
        GR_Point2d at;
        int stroke;
    };

    GR_VectorDrawingObj drawing;
    GR_DrawingAccess access;
    std::vector<DT_PolylineTool::Segment> chain;
    QGraphicsScene scene;
    std::vector<QGraphicsPathItem*> items;
    std::vector<Pointer> pointers;
};

World& TheWorld()
{
    static World* world = new World;
    return *world;
}

void BM_Ours_PolylineSnap(benchmark::State& state)
{
    World& w = TheWorld();
    // Checked once: every pointer lands on its stroke.
    for (const World::Pointer& pointer : w.pointers) {
        GR_Point2d p = pointer.at;
        const auto kind
            = DT_PolylineTool::SnapPoint(w.chain, true, GR_Point2d(-500, -500), &w.access, kOwnReach, kReach, p);
        const GR_BezierPath2d own = PathOf(CellCurve(pointer.stroke % kColumns, pointer.stroke / kColumns));
        double nearest = 1e9;
        for (int k = 0; k <= 1000; ++k)
            nearest = std::min(nearest, p.GetDistance(own.Evaluate(k / 1000.0)));
        if (kind != DT_PolylineTool::kOnDrawing || nearest > 0.05) {
            state.SkipWithError("a pointer did not snap onto its stroke");
            return;
        }
    }
    size_t i = 0;
    for (auto _ : state) {
        GR_Point2d p = w.pointers[i++ % w.pointers.size()].at;
        benchmark::DoNotOptimize(
            DT_PolylineTool::SnapPoint(w.chain, true, GR_Point2d(-500, -500), &w.access, kOwnReach, kReach, p));
        benchmark::DoNotOptimize(p);
    }
}

void BM_QGraphicsScene_Items(benchmark::State& state)
{
    World& w = TheWorld();
    for (const World::Pointer& pointer : w.pointers) {
        const QRectF square(pointer.at.m_x - kReach, pointer.at.m_y - kReach, 2 * kReach, 2 * kReach);
        const QList<QGraphicsItem*> found = w.scene.items(square, Qt::IntersectsItemShape);
        if (!found.contains(w.items[size_t(pointer.stroke)])) {
            state.SkipWithError("the square missed the stroke");
            return;
        }
    }
    size_t i = 0;
    for (auto _ : state) {
        const GR_Point2d at = w.pointers[i++ % w.pointers.size()].at;
        const QRectF square(at.m_x - kReach, at.m_y - kReach, 2 * kReach, 2 * kReach);
        benchmark::DoNotOptimize(w.scene.items(square, Qt::IntersectsItemShape));
    }
}

} // namespace

BENCHMARK(BM_Ours_PolylineSnap);
BENCHMARK(BM_QGraphicsScene_Items);

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
