// The exposure-sheet window's answer to a timing notice against refilling a
// table model.
//
// A scene of 500 clone levels sharing one drawing over 4 frames (this
// product's fixed scene length). Ours: the window's controller hears a
// "cells changed" notice and rebuilds the grid (line and frame counts,
// every line), then the grid's viewport (480 x 588 pixels) is painted into
// an image. The peer: a QStandardItemModel under a QTableView refilled with
// 500 x 4 items carrying the same thumbnail pixmap, then the table's
// viewport of the same size painted. "InternalUpdate" times the
// controller's full rebuild in place of the notice's own reaction.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QStandardItemModel>
#include <QTableView>

#include "AS_CellIteratorObservable.h"
#include "AS_DopeSheetDrawingObj.h"
#include "AS_SPCompositionOrder.h"
#include "AS_VectorGraphicLevelObj.h"
#include "BenchExposureSheetConfig.h"
#include "BenchSmoke.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "CDopeSheetView.h"
#include "CThumbnailDrawingMgr.h"
#include "DS_DopeSheetGrid.h"
#include "DS_DopeSheetViewImpl.h"
#include "GR_Layer.h"
#include "GR_LayerNode.h"
#include "GR_StrokeData.h"
#include "GR_VectorDrawingObj.h"
#include "PR_UserColorSettings.h"
#include "UT_Config.h"
#include "UT_ConfigKeys.h"

namespace {

constexpr int kViewWidth = 4 * 120;
constexpr int kViewHeight = 6 * 98;

QApplication& Application()
{
    static int argc = 1;
    static char name[] = "bench_dope_sheet_window";
    static char* argv[] = {name, nullptr};
    static QApplication* s_application = new QApplication(argc, argv);
    return *s_application;
}

GR_VectorDrawingObj* MakeCross()
{
    auto* content = new GR_VectorDrawingObj;
    auto* layer = new GR_Layer(content, GR_Layer::kBrush);
    content->InsertNodeAt(UT_NodePosition {0, 0}, *new GR_LayerNode(layer));
    for (const double sign : {1.0, -1.0}) {
        GR_StrokeData data;
        data.m_path.Append(GR_Point2d(-60, -40 * sign), true);
        data.m_path.Append(GR_Point2d(60, 40 * sign), true);
        data.m_lineStyle = GR_LineStyle(GR_LineStyle::kThickLine, CM_ColorId_t(2), 6.0f);
        layer->Insert(data);
    }
    return content;
}

// A project whose scene has `levels` clones of one level showing one
// drawing on every frame.
class Project
{
public:
    explicit Project(int levels)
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
        first->GetDrawing(drawing)->SetDrawingObj(MakeCross());
        first->SetCellDrawingId(drawing, 0, 4);
        for (int i = 1; i < levels; ++i)
            scene->CloneLevel(2000, -1, true);
        scene->GetSPCompositionOrder()->UpdateVisibleLevels();
        if (PR_UserColorSettings* display = m_set.GetTimelineSettings())
            display->m_showThumbnail = true;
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

int Levels()
{
    return BenchSize(500, 20);
}

// With `fullRebuild` the controller's full rebuild runs instead of the
// notice's own reaction.
void BM_WindowTimingNotice(benchmark::State& state, bool fullRebuild)
{
    Application();
    Project project(Levels());
    CDopeSheetView window(nullptr);
    window.resize(kViewWidth, kViewHeight);
    window.show();
    QApplication::processEvents();
    DS_DopeSheetGrid& grid = *window.GetGrid();
    if (grid.viewport()->size() != QSize(kViewWidth, kViewHeight))
        state.SkipWithError("the grid's viewport is not the peer's size");
    QImage image(grid.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    AS_CellIterator cells(AS_GlobalCellIteratorObservable());
    for (auto _ : state) {
        if (fullRebuild)
            window.GetImpl()->InternalUpdate();
        else
            project.Set().GetDopeSheetNotifProxy().NotifyTiming(nullptr, AS_DopeSheetUpdateData::kCellsChanged, cells);
        grid.viewport()->render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
    if (grid.numLevels() != Levels() || grid.numFrames() != 4)
        state.SkipWithError("the grid does not show the scene");
    if (grid.GetThumbnailDrawingManager()->RenderCount() != 1)
        state.SkipWithError("the clones' thumbnail was rendered more than once");
}

void BM_PeerStandardModelRefill(benchmark::State& state)
{
    Application();
    Project project(1);
    CThumbnailDrawingMgr thumbnails;
    auto* level = dynamic_cast<AS_DrawingLevelObj*>(project.Scene()->GetLevelPtr(2000));
    const QPixmap pixmap = *thumbnails.UpdateThumbnail(1, level->GetCommonLevelId(), level->GetDrawing(0u), nullptr);
    QStandardItemModel model;
    QTableView table;
    table.setModel(&model);
    table.horizontalHeader()->hide();
    table.verticalHeader()->hide();
    table.horizontalHeader()->setDefaultSectionSize(120);
    table.verticalHeader()->setDefaultSectionSize(98);
    table.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table.setFrameShape(QFrame::NoFrame);
    table.setIconSize(QSize(112, 90));
    table.resize(kViewWidth, kViewHeight);
    QImage image(table.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    const int levels = Levels();
    for (auto _ : state) {
        model.clear();
        model.setRowCount(levels);
        model.setColumnCount(4);
        for (int row = 0; row < levels; ++row)
            for (int column = 0; column < 4; ++column) {
                auto* item = new QStandardItem;
                item->setData(pixmap, Qt::DecorationRole);
                model.setItem(row, column, item);
            }
        table.viewport()->render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}

} // namespace

BENCHMARK_CAPTURE(BM_WindowTimingNotice, Notice, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WindowTimingNotice, InternalUpdate, true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerStandardModelRefill)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
