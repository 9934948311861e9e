// The exposure sheet's thumbnail refresh list against painting the cached
// thumbnails it schedules.
//
// Scenes of clone levels sharing one drawing over 4 frames (this product's
// fixed scene length), each a filled triangle. "RefreshList": the stale cells of 2,500 lines x 4 frames
// (10,000 cells) put in refresh order from a cell in the middle and queued
// one by one, as the controller does for the area the grid shows (a window
// tall enough to show 10,000 thumbnails would need a 470 MB backing store,
// so the area is given here). "ColourChange": the controller's rebuild of
// the list after a colour notice on 125 lines x 4 frames (500 cells) that
// all use the colour. The peer: QPainter drawing the same cached pixmap
// scaled into a cell of the grid's size, once per cell (10,000 and 500).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <utility>

#include "AS_CellIteratorObservable.h"
#include "AS_DopeSheetDrawingObj.h"
#include "AS_SPCompositionOrder.h"
#include "AS_VectorGraphicLevelObj.h"
#include "BenchExposureSheetConfig.h"
#include "BenchSmoke.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "CDopeSheetView.h"
#include "CThumbnail.h"
#include "CThumbnailDrawingMgr.h"
#include "DS_DopeSheetGrid.h"
#include "DS_DopeSheetViewImpl.h"
#include "DS_RefreshThumbSys.h"
#include "GR_Color.h"
#include "GR_Contour.h"
#include "GR_Layer.h"
#include "GR_LayerNode.h"
#include "GR_StrokeData.h"
#include "GR_VectorDrawingObj.h"
#include "PR_UserColorSettings.h"

namespace {

constexpr int kCellWidth = 120;
constexpr int kCellHeight = 98;
constexpr int kFrames = 4;
const CM_ColorId_t kInkColour(7);

QApplication& Application()
{
    static int argc = 1;
    static char name[] = "bench_refresh_list";
    static char* argv[] = {name, nullptr};
    static QApplication* s_application = new QApplication(argc, argv);
    return *s_application;
}

// A closed triangle filled with the ink colour: a colour notice for it
// concerns every cell.
GR_VectorDrawingObj* MakeFilledTriangle()
{
    auto* content = new GR_VectorDrawingObj;
    auto* layer = new GR_Layer(content, GR_Layer::kBrush);
    content->InsertNodeAt(UT_NodePosition {0, 0}, *new GR_LayerNode(layer));
    GR_StrokeData data;
    for (const auto& [x, y] : {std::pair {-1500.0, -1200.0}, {0.0, 1500.0}, {1500.0, -1200.0}, {-1500.0, -1200.0}})
        data.m_path.Append(GR_Point2d(x, y), true);
    data.m_lineStyle = GR_LineStyle(GR_LineStyle::kThickLine, CM_ColorId_t(2), 150.0f);
    layer->Insert(data);
    if (layer->GetContourBegin() != layer->GetContourEnd()) {
        UT_SharedPtr<GR_Color> fill = GR_Color::CreateWith(kInkColour);
        (*layer->GetContourBegin())->SetContourColor(fill);
    }
    return content;
}

// A scene of `lines` clones of one level showing one drawing on every frame.
class Project
{
public:
    explicit Project(int lines)
    {
        UT_Config::Register(new BenchExposureSheetConfig(true));
        auto* scene = new CDopeSheetObj;
        scene->Initialize(1, UT_String("Scene"), m_set.GetMainPaletteList());
        m_set.AddDopeSheet(scene, -1);
        m_set.SetCurrentDopeSheet(scene, CAnimationSetObj::kScene);
        CAnimationSetObj::s_pAS = &m_set;
        auto* first = AS_VectorGraphicLevelObj::BuildLevel(UT_String("Ink"), 2000);
        scene->AddLevel(first);
        const DopeSheetDrawingId drawing = first->CreateDrawing(UT_String("a"));
        first->GetDrawing(drawing)->SetDrawingObj(MakeFilledTriangle());
        first->SetCellDrawingId(drawing, 0, kFrames);
        for (int i = 1; i < lines; ++i)
            scene->CloneLevel(2000, -1, true);
        scene->GetSPCompositionOrder()->UpdateVisibleLevels();
        if (PR_UserColorSettings* display = m_set.GetTimelineSettings())
            display->m_showThumbnail = true;
        AS_CellIteratorObservable& global = AS_GlobalCellIteratorObservable();
        const AS_COVisIdx middle(AS_COVisIdx::kColumnGroup, lines / 2);
        global.SetCurrentPos(1, middle);
        global.SetEmptySelection();
    }
    ~Project()
    {
        CAnimationSetObj::s_pAS = nullptr;
        UT_Config::Register(nullptr);
    }
    CAnimationSetObj& Set() { return m_set; }
    CDopeSheetObj* Scene() { return m_set.GetCurrentDopeSheet(); }

private:
    CAnimationSetObj m_set;
};

int ListLines()
{
    return BenchSize(2500, 50);
}

int ColourLines()
{
    return BenchSize(125, 10);
}

void BM_RefreshList(benchmark::State& state)
{
    Application();
    const int lines = ListLines();
    Project project(lines);
    CDopeSheetView window(nullptr);
    window.resize(kFrames * kCellWidth, 6 * kCellHeight);
    DS_DopeSheetViewImpl& impl = *window.GetImpl();
    DS_RefreshThumbSys& queue = *impl.GetRefreshThumbSys();
    AS_CellIterator cursor(AS_GlobalCellIteratorObservable());
    // Every thumbnail stale, as after a change of the whole scene.
    for (int line = 0; line < lines; ++line)
        for (int frame = 0; frame < kFrames; ++frame)
            if (const AS_DopeSheetLevelObj* level
                = project.Scene()->GetSPCompositionOrder()->GetLevelVisiblePtr(AS_COVisIdx::kColumnGroup, line))
                queue.UpdateGlobal(level->GetLevelId(), frame, false);
    for (auto _ : state) {
        queue.ResetCurrent();
        for (const auto& cell : DS_DopeSheetViewImpl::RefreshOrder(0, 0, kFrames - 1, lines - 1, 1, lines / 2))
            impl.AddToRefreshListTail(AS_COVisIdx(AS_COVisIdx::kColumnGroup, cell.m_position), cell.m_frame, &cursor,
                DS_DopeSheetViewImpl::kRefreshModelChanged, CM_ColorId_t(0));
        benchmark::DoNotOptimize(queue.QueuedCount());
    }
    if (queue.QueuedCount() != std::size_t(lines * kFrames))
        state.SkipWithError("not every cell was queued");
    state.counters["cells"] = double(lines * kFrames);
}

void BM_ColourChange(benchmark::State& state)
{
    Application();
    const int lines = ColourLines();
    Project project(lines);
    CDopeSheetView window(nullptr);
    window.resize(kFrames * kCellWidth, 6 * kCellHeight);
    window.show();
    QApplication::processEvents();
    DS_DopeSheetViewImpl& impl = *window.GetImpl();
    if (!impl.IsShowingThumbnails())
        state.SkipWithError("the sheet does not show thumbnails");
    for (auto _ : state) {
        impl.UpdateRefreshList(DS_DopeSheetViewImpl::kRefreshColourChanged, kInkColour);
        benchmark::DoNotOptimize(impl.GetRefreshThumbSys()->QueuedCount());
    }
    // The shown cells (4 frames x 6 lines) use the colour: they are queued
    // again; the others are marked stale.
    if (impl.GetRefreshThumbSys()->QueuedCount() != std::size_t(kFrames * std::min(lines, 6)))
        state.SkipWithError("not every shown cell was queued");
    state.counters["cells"] = double(lines * kFrames);
}

// The same cached pixmap drawn scaled into each cell of a `cells` grid.
void BM_PeerPaintCachedPixmaps(benchmark::State& state, int lines)
{
    Application();
    Project project(1);
    CThumbnailDrawingMgr thumbnails;
    auto* level = dynamic_cast<AS_DrawingLevelObj*>(project.Scene()->GetLevelPtr(2000));
    const CThumbnail* cached = thumbnails.UpdateThumbnail(1, level->GetCommonLevelId(), level->GetDrawing(0u), nullptr);
    if (!cached) {
        state.SkipWithError("no thumbnail");
        return;
    }
    const QPixmap pixmap = *cached;
    QImage image(kFrames * kCellWidth, 6 * kCellHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        for (int line = 0; line < lines; ++line)
            for (int frame = 0; frame < kFrames; ++frame) {
                const QRect cell(frame * kCellWidth, (line % 6) * kCellHeight, kCellWidth - 8, kCellHeight - 8);
                painter.drawPixmap(cell, pixmap);
            }
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["cells"] = double(lines * kFrames);
}

} // namespace

BENCHMARK(BM_RefreshList)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PeerPaintCachedPixmaps, RefreshListCells, ListLines())->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColourChange)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PeerPaintCachedPixmaps, ColourChangeCells, ColourLines())->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
