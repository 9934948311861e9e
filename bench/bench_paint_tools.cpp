// The paint tools' two presses, each beside its peer.
//
// Press-to-pick: one picking pass of the drawing tools (`DT_Picking`: the
// current drawing drawn in index colours into the view's software picking
// canvas, then the object read at the pressed pixel, searching rings up to
// 5 pixels) over drawings of 100 and 1,000 strokes, against
// QGraphicsScene::items(point) over the same strokes as QGraphicsPathItems
// whose pens are as wide as the strokes' ink (the scene and its BSP index
// are kept between presses, as the drawing is). The strokes are small
// cubics, one per cell of a grid in a 1024 x 768 view at one unit a pixel;
// each press lies on the middle of one stroke, and both sides must answer
// that stroke. Ours runs as the tools do, the pass limited to the pixels
// the pick reads (the press and its rings), the layer replaying only the
// strokes whose recorded boxes may reach them (its recording and their
// grid made at the first press, as after an edit); the whole-view pass
// (no read area) is timed beside it.
//
// Click-to-fill: the paint tool's click in one drawing (`PaintRegionAt`:
// the picking pass, the paint search with the gap setting off, 2, 4 or 8
// pixels, and the fill) inside one of 1,000 open squares, each with a gap
// of 1 to 10 units in its top side (the clicked one 3), against GEOS noding
// the same strokes, polygonising them and finding the face under the click
// (bench_paint's peer). GEOS closes no gaps: with the gap setting off both
// sides must find no face; with 4 and 8 pixels ours fills the clicked
// square. The fill's new layer is erased outside the timing.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QGraphicsPathItem>
#include <QGraphicsScene>
#include <QPainterPath>
#include <QPen>

#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "AS_CellIteratorObservable.h"
#include "AS_DopeSheetDrawingObj.h"
#include "AS_DrawingLevelObj.h"
#include "AS_SPCompositionOrder.h"
#include "AS_VectorGraphicLevelObj.h"
#include "BenchDrawingScene.h"
#include "CAnimationSetObj.h"
#include "CCanvas.h"
#include "CDopeSheetObj.h"
#include "CGraphicOps.h"
#include "DT_DrawingToolManager.h"
#include "DT_PaintTool.h"
#include "DT_Picking.h"
#include "DT_ToolContext.h"
#include "DT_ToolsSettings.h"
#include "GR_Contour.h"
#include "GR_DrawingAccess.h"
#include "GR_Layer.h"
#include "GR_StrokeData.h"
#include "GR_StyledStrokeData.h"
#include "GR_VectorDrawingObj.h"
#include "GeosFaces.h"
#include "VS_Matrix.h"
#include "VS_PickingCanvas.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
// Lines of half-width 1: ink two pixels wide.
const GR_LineStyle kInk(GR_LineStyle::kThickLine, CM_ColorId_t(1), 1.0f);
const GR_LineStyle kThin(GR_LineStyle::kColoredLine, CM_ColorId_t(1), 1.0f);

// One drawing unit a pixel, y downward like the widget.
void PixelOps(CGraphicOps& ops)
{
    ops.SetWindowCoord(0, 0, kWidth, kHeight);
    VS_Matrix projection = VS_Matrix::CreateIdentity();
    projection.Scale(2.0f / kWidth, -2.0f / kHeight, 1.0f);
    projection.Translate(-1.0f, 1.0f, 0.0f);
    ops.SetProjectionMatrix(projection);
}

GR_BezierPath2d Polyline(const std::vector<GR_Point2d>& points)
{
    GR_BezierPath2d path;
    for (const GR_Point2d& p : points)
        path.Append(p, true);
    return path;
}

// A project with one vector drawing current and the drawing tools over it,
// the vector context given the view's graphic context, a canvas and the
// software picking canvas of the views.
struct ToolWorld
{
    CAnimationSetObj set;
    std::unique_ptr<DT_DrawingToolManager> manager;
    DT_VectorToolContext* context = nullptr;
    CGraphicOps ops;
    CCanvas canvas;
    VS_PickingCanvas picking {kWidth, kHeight, false};

    ToolWorld()
    {
        manager = BenchOneDrawingScene(set);
        context = &dynamic_cast<DT_VectorToolContext&>(*manager->GetCurrentToolContext());
        PixelOps(ops);
        picking.Create(kWidth, kHeight, 32);
        context->SetGrOps(&ops);
        context->m_canvas = &canvas;
        context->m_pickingCanvas = &picking;
    }
    ~ToolWorld()
    {
        context->m_canvas = nullptr;
        context->m_pickingCanvas = nullptr;
        context->SetGrOps(nullptr);
        manager.reset();
        CAnimationSetObj::s_pAS = nullptr;
    }

    GR_VectorDrawingObj& Drawing() { return *context->GetCurrentDrawingAccess().GetCurrentDrawing(); }
    GR_Layer* AddLayer(const std::vector<GR_BezierPath2d>& paths, const GR_LineStyle& style)
    {
        std::vector<GR_StrokeData*> data;
        for (const GR_BezierPath2d& path : paths) {
            auto* stroke = new GR_StrokeData;
            stroke->m_path = path;
            stroke->m_lineStyle = style;
            data.push_back(stroke);
        }
        return context->GetCurrentDrawingAccess().CreateLayerAbove(data, GR_Layer::kPen, nullptr);
    }
};

// Press-to-pick -------------------------------------------------------------

// A cubic in a cell of the grid, and the point on its middle.
GR_BezierPath2d CellCurve(double x, double y, double w, double h)
{
    GR_BezierPath2d path;
    path.Append(GR_Point2d(x + 0.1 * w, y + 0.2 * h), true);
    path.Append(GR_Point2d(x + 0.35 * w, y + 0.9 * h), false);
    path.Append(GR_Point2d(x + 0.65 * w, y + 0.1 * h), false);
    path.Append(GR_Point2d(x + 0.9 * w, y + 0.8 * h), true);
    return path;
}

struct PickScene
{
    std::vector<GR_BezierPath2d> paths;
    std::vector<UT_Point> presses;
};

PickScene MakePickScene(int strokes)
{
    PickScene scene;
    const int columns = strokes >= 1000 ? 40 : 10;
    const int rows = strokes / columns;
    const double w = 1000.0 / columns;
    const double h = 750.0 / rows;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            scene.paths.push_back(CellCurve(c * w, r * h, w, h));
            const GR_Point2d middle = scene.paths.back().Evaluate(0.5);
            scene.presses.emplace_back(int(std::lround(middle.m_x)), int(std::lround(middle.m_y)));
        }
    return scene;
}

// The drawing's stroke of each path, by its first point.
std::vector<const GR_VectorStroke*> StrokesInOrder(const GR_Layer& layer, const PickScene& scene)
{
    std::map<std::pair<double, double>, const GR_VectorStroke*> byStart;
    for (const GR_VectorStroke* stroke : layer)
        byStart[{stroke->GetPath().GetPoint(0).m_x, stroke->GetPath().GetPoint(0).m_y}] = stroke;
    std::vector<const GR_VectorStroke*> out;
    for (const GR_BezierPath2d& path : scene.paths) {
        const auto found = byStart.find({path.GetPoint(0).m_x, path.GetPoint(0).m_y});
        out.push_back(found == byStart.end() ? nullptr : found->second);
    }
    return out;
}

void OursPressToPick(benchmark::State& state, bool limited)
{
    const PickScene scene = MakePickScene(int(state.range(0)));
    ToolWorld world;
    GR_Layer* layer = world.AddLayer(scene.paths, kInk);
    if (!layer || layer->GetNumStrokes() != scene.paths.size()) {
        state.SkipWithError("the drawing does not hold one stroke a path");
        return;
    }
    const std::vector<const GR_VectorStroke*> expected = StrokesInOrder(*layer, scene);
    DT_Picking picking;
    size_t next = 0;
    int64_t wrong = 0;
    for (auto _ : state) {
        const size_t i = next++ % scene.presses.size();
        const GR_VectorStroke* found = nullptr;
        const UT_Rect area = DT_Picking::AreaAround(scene.presses[i], 5);
        if (picking.Begin(*world.context, limited ? &area : nullptr)) {
            picking.Draw(*world.context);
            picking.End();
            if (auto* line = dynamic_cast<GR_StyledStrokeData*>(picking.PickAt(scene.presses[i], 5)))
                found = line->m_stroke;
            picking.Terminate(*world.context);
        }
        wrong += found != expected[i];
    }
    if (wrong != 0)
        state.SkipWithError("a press picked another stroke or none");
    state.counters["strokes"] = double(layer->GetNumStrokes());
}

void BM_Ours_PressToPick(benchmark::State& state)
{
    OursPressToPick(state, true);
}

void BM_Ours_PressToPickWholeView(benchmark::State& state)
{
    OursPressToPick(state, false);
}

void BM_QGraphicsScene_PressToPick(benchmark::State& state)
{
    const PickScene scene = MakePickScene(int(state.range(0)));
    QGraphicsScene graphics(0, 0, kWidth, kHeight);
    std::vector<QGraphicsPathItem*> items;
    for (const GR_BezierPath2d& path : scene.paths) {
        QPainterPath qpath(QPointF(path.GetPoint(0).m_x, path.GetPoint(0).m_y));
        qpath.cubicTo(QPointF(path.GetPoint(1).m_x, path.GetPoint(1).m_y),
            QPointF(path.GetPoint(2).m_x, path.GetPoint(2).m_y), QPointF(path.GetPoint(3).m_x, path.GetPoint(3).m_y));
        auto* item = new QGraphicsPathItem(qpath);
        item->setPen(QPen(Qt::black, 2.0));
        graphics.addItem(item);
        items.push_back(item);
    }
    // The index is built at the first query, as at the first press.
    benchmark::DoNotOptimize(graphics.items(QPointF(0, 0)));
    size_t next = 0;
    int64_t wrong = 0;
    for (auto _ : state) {
        const size_t i = next++ % scene.presses.size();
        const QList<QGraphicsItem*> found = graphics.items(QPointF(scene.presses[i].x, scene.presses[i].y));
        wrong += found.isEmpty() || found.front() != items[i];
    }
    if (wrong != 0)
        state.SkipWithError("a press found another item or none");
    state.counters["strokes"] = double(items.size());
}

BENCHMARK(BM_Ours_PressToPick)->ArgName("strokes")->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Ours_PressToPickWholeView)->ArgName("strokes")->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QGraphicsScene_PressToPick)->ArgName("strokes")->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Click-to-fill ---------------------------------------------------------------

constexpr int kSquares = 1000;
constexpr double kClickedGap = 3.0;

struct FillScene
{
    std::vector<bench_geos::Polyline> lines;
    GR_Point2d click;
};

// Open squares of side 40 on a grid 60 apart, each one stroke of three and
// a part sides with its gap in the top side; the view's centre lies inside
// the middle square.
FillScene MakeFillScene()
{
    FillScene scene;
    const int columns = int(std::ceil(std::sqrt(double(kSquares))));
    const int middle = (columns / 2) * columns + columns / 2;
    const double x0 = kWidth / 2.0 - ((middle % columns) * 60.0 + 20.0);
    const double y0 = kHeight / 2.0 - ((middle / columns) * 60.0 + 20.0);
    std::mt19937 random(20261216u);
    std::uniform_int_distribution<int> gaps(1, 10);
    for (int i = 0; i < kSquares; ++i) {
        const double x = x0 + (i % columns) * 60.0;
        const double y = y0 + (i / columns) * 60.0;
        const double g = i == middle ? kClickedGap : double(gaps(random));
        scene.lines.push_back({GR_Point2d(x + 20.0 - g / 2.0, y + 40.0), GR_Point2d(x, y + 40.0), GR_Point2d(x, y),
            GR_Point2d(x + 40.0, y), GR_Point2d(x + 40.0, y + 40.0), GR_Point2d(x + 20.0 + g / 2.0, y + 40.0)});
    }
    scene.click = GR_Point2d(kWidth / 2.0, kHeight / 2.0);
    return scene;
}

void BM_Ours_ClickToFill(benchmark::State& state)
{
    const auto setting = DT_ToolsSettings::enGapValues(state.range(0));
    const FillScene scene = MakeFillScene();
    ToolWorld world;
    std::vector<GR_BezierPath2d> paths;
    for (const bench_geos::Polyline& line : scene.lines)
        paths.push_back(Polyline(line));
    const GR_Layer* squares = world.AddLayer(paths, kThin);
    world.context->m_settings.m_gapValue = setting;
    world.context->m_penStyle.m_colorId = CM_ColorId_t(2);
    GR_VectorDrawingObj& drawing = world.Drawing();
    const unsigned layers = drawing.GetLayerCount();
    const UT_Point click(int(scene.click.m_x), int(scene.click.m_y));
    int64_t fills = 0;
    for (auto _ : state) {
        DT_BasePaintTool::PaintRegionAt(*world.context, drawing, click, click, DT_BasePaintTool::kPaint);
        state.PauseTiming();
        fills += drawing.GetLayerCount() > layers;
        for (unsigned i = drawing.GetLayerCount(); i-- > 0;)
            if (GR_Layer* layer = drawing.GetLayerAt(i); layer != squares)
                world.context->GetCurrentDrawingAccess().Erase(layer);
        state.ResumeTiming();
    }
    const bool filled = setting == DT_ToolsSettings::kGapMedium || setting == DT_ToolsSettings::kGapLarge;
    if (fills != (filled ? int64_t(state.iterations()) : 0)) {
        state.SkipWithError("the clicked square was not filled as its gap and the setting say");
        return;
    }
    if (setting == DT_ToolsSettings::kGapDisabled && bench_geos::Geos().FaceArea(scene.lines, scene.click) >= 0.0) {
        state.SkipWithError("GEOS finds a face where ours finds none");
        return;
    }
    state.SetLabel(filled ? "filled" : "no face");
}

void BM_Geos_ClickToFill(benchmark::State& state)
{
    const FillScene scene = MakeFillScene();
    const bench_geos::Geos geos;
    double area = 0.0;
    for (auto _ : state) {
        area = geos.FaceArea(scene.lines, scene.click);
        benchmark::DoNotOptimize(area);
    }
    state.SetLabel(area < 0.0 ? "no face" : "face");
}

BENCHMARK(BM_Ours_ClickToFill)
    ->ArgName("gap")
    ->Arg(DT_ToolsSettings::kGapDisabled)
    ->Arg(DT_ToolsSettings::kGapSmall)
    ->Arg(DT_ToolsSettings::kGapMedium)
    ->Arg(DT_ToolsSettings::kGapLarge)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Geos_ClickToFill)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
