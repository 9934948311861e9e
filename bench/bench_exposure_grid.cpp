// The exposure grid's repaint and scroll step against QTableView, and one
// cell thumbnail against QPainter.
//
// Grid: a scene of clone levels sharing one drawing (so every cell shows
// the same cached thumbnail): 500 levels x 4 frames with this product's fixed
// scene length, and 200 levels x 5,000 frames without it. Ours paints the
// grid's viewport (480 x 588 pixels: 4 columns x 6 rows) into an image
// through its one cell painter; "Scroll" first moves the view one row (or
// one column) on. The peer: a QTableView over a QAbstractItemModel of the
// same size whose cells give the same thumbnail pixmap, drawn scaled into
// the cell by a QStyledItemDelegate, in a viewport of the same size.
//
// Thumbnail: one drawing of 1k or 10k short strokes rendered to 220 x 160
// (ours: the software renderer at three times the size, then the fast
// reduction). The peer: QPainter, antialiased, stroking the same polylines
// with the same width straight into a 220 x 160 image.

#include <benchmark/benchmark.h>

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>

#include <memory>
#include <random>
#include <vector>

#include "AS_DopeSheetDrawingObj.h"
#include "AS_SPCompositionOrder.h"
#include "AS_VectorGraphicLevelObj.h"
#include "BenchExposureSheetConfig.h"
#include "BenchSmoke.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "CThumbnail.h"
#include "CThumbnailDrawingMgr.h"
#include "DS_DopeSheetGrid.h"
#include "GR_Layer.h"
#include "GR_LayerNode.h"
#include "GR_StrokeData.h"
#include "GR_VectorDrawingObj.h"
#include "SR_BitMapCanvas.h"
#include "SR_BitMapRenderer.h"
#include "UT_Config.h"
#include "UT_ConfigKeys.h"

namespace {

constexpr int kViewWidth = 4 * 120;
constexpr int kViewHeight = 6 * 98;
constexpr float kStrokeWidth = 4.0f;

QApplication& Application()
{
    static int argc = 1;
    static char name[] = "bench_exposure_grid";
    static char* argv[] = {name, nullptr};
    static QApplication* s_application = new QApplication(argc, argv);
    return *s_application;
}

using Strokes = std::vector<std::vector<QPointF>>;

// Short random polylines of three points in a 1000-unit square, the same
// for a given count.
Strokes MakeStrokes(int count)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> place(-500.0, 500.0);
    std::uniform_real_distribution<double> step(-40.0, 40.0);
    Strokes strokes;
    for (int i = 0; i < count; ++i) {
        QPointF p(place(random), place(random));
        std::vector<QPointF> points {p};
        for (int k = 0; k < 2; ++k) {
            p += QPointF(step(random), step(random));
            points.push_back(p);
        }
        strokes.push_back(points);
    }
    return strokes;
}

GR_VectorDrawingObj* MakeContent(const Strokes& strokes)
{
    auto* content = new GR_VectorDrawingObj;
    auto* layer = new GR_Layer(content, GR_Layer::kBrush);
    content->InsertNodeAt(UT_NodePosition {0, 0}, *new GR_LayerNode(layer));
    for (const auto& points : strokes) {
        GR_StrokeData data;
        for (const QPointF& p : points)
            data.m_path.Append(GR_Point2d(p.x(), p.y()), true);
        data.m_lineStyle = GR_LineStyle(GR_LineStyle::kThickLine, CM_ColorId_t(2), kStrokeWidth);
        layer->Insert(data);
    }
    return content;
}

// A project whose scene has `levels` clones of one level showing one drawing
// over `frames` frames.
class Project
{
public:
    Project(int levels, int frames, bool fixedLength, const Strokes& strokes)
    {
        UT_Config::Register(new BenchExposureSheetConfig(fixedLength));
        auto* scene = new CDopeSheetObj;
        scene->Initialize(1, UT_String("Scene"), m_set.GetMainPaletteList());
        m_set.AddDopeSheet(scene, -1);
        m_set.SetCurrentDopeSheet(scene, CAnimationSetObj::kScene);
        CAnimationSetObj::s_pAS = &m_set;
        auto* first = AS_VectorGraphicLevelObj::BuildLevel(UT_String("Ink"), 2000);
        scene->AddLevel(first);
        const DopeSheetDrawingId drawing = first->CreateDrawing(UT_String("a"));
        first->GetDrawing(drawing)->SetDrawingObj(MakeContent(strokes));
        first->SetCellDrawingId(drawing, 0, unsigned(frames));
        for (int i = 1; i < levels; ++i)
            scene->CloneLevel(2000, -1, true);
        scene->GetSPCompositionOrder()->UpdateVisibleLevels();
    }
    ~Project()
    {
        CAnimationSetObj::s_pAS = nullptr;
        UT_Config::Register(nullptr);
    }
    CDopeSheetObj* Scene() { return m_set.GetCurrentDopeSheet(); }

private:
    CAnimationSetObj m_set;
};

class PixmapModel : public QAbstractTableModel
{
public:
    PixmapModel(int rows, int columns, QPixmap pixmap)
        : m_rows(rows)
        , m_columns(columns)
        , m_pixmap(std::move(pixmap))
    { }
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : m_rows; }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : m_columns; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        return index.isValid() && role == Qt::DecorationRole ? QVariant(m_pixmap) : QVariant();
    }

private:
    int m_rows;
    int m_columns;
    QPixmap m_pixmap;
};

class PixmapDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        painter->fillRect(option.rect, option.palette.button());
        const QPixmap pixmap = index.data(Qt::DecorationRole).value<QPixmap>();
        painter->drawPixmap(option.rect.adjusted(4, 4, -4, -4), pixmap, pixmap.rect().adjusted(8, 0, -8, 0));
    }
};

struct GridCase
{
    int levels;
    int frames;
    bool fixedLength;
};

GridCase CaseOf(const benchmark::State& state)
{
    return state.range(0) == 0 ? GridCase {BenchSize(500, 20), 4, true}
                               : GridCase {BenchSize(200, 20), BenchSize(5000, 40), false};
}

void BM_GridPaint(benchmark::State& state, bool scroll)
{
    Application();
    const GridCase c = CaseOf(state);
    Project project(c.levels, c.frames, c.fixedLength, MakeStrokes(100));
    CThumbnailDrawingMgr thumbnails;
    DS_DopeSheetGrid grid(c.frames, c.levels, &thumbnails, nullptr, "grid");
    thumbnails.Initialize(&grid);
    grid.resize(kViewWidth, kViewHeight);
    QImage image(grid.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    grid.viewport()->render(&image);
    QScrollBar* bar = c.fixedLength ? grid.verticalScrollBar() : grid.horizontalScrollBar();
    const int step = c.fixedLength ? 98 : 120;
    for (auto _ : state) {
        if (scroll)
            bar->setValue(bar->value() + step > bar->maximum() ? 0 : bar->value() + step);
        grid.viewport()->render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
    if (thumbnails.RenderCount() != 1)
        state.SkipWithError("the clones' thumbnail was rendered more than once");
}

void BM_PeerTablePaint(benchmark::State& state, bool scroll)
{
    Application();
    const GridCase c = CaseOf(state);
    Project project(1, 1, true, MakeStrokes(100));
    CThumbnailDrawingMgr thumbnails;
    auto* level = dynamic_cast<AS_DrawingLevelObj*>(project.Scene()->GetLevelPtr(2000));
    const QPixmap pixmap = *thumbnails.UpdateThumbnail(1, level->GetCommonLevelId(), level->GetDrawing(0u), nullptr);
    PixmapModel model(c.levels, c.frames, pixmap);
    PixmapDelegate delegate;
    QTableView table;
    table.setModel(&model);
    table.setItemDelegate(&delegate);
    table.horizontalHeader()->hide();
    table.verticalHeader()->hide();
    table.setShowGrid(false);
    table.horizontalHeader()->setDefaultSectionSize(120);
    table.verticalHeader()->setDefaultSectionSize(98);
    table.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table.setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    table.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    table.setFrameShape(QFrame::NoFrame);
    table.resize(kViewWidth, kViewHeight);
    QImage image(table.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    table.viewport()->render(&image);
    QScrollBar* bar = c.fixedLength ? table.verticalScrollBar() : table.horizontalScrollBar();
    const int step = c.fixedLength ? 98 : 120;
    for (auto _ : state) {
        if (scroll)
            bar->setValue(bar->value() + step > bar->maximum() ? 0 : bar->value() + step);
        table.viewport()->render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_Thumbnail(benchmark::State& state)
{
    Application();
    const Strokes strokes = MakeStrokes(BenchSize(int(state.range(0)), 50));
    Project project(1, 1, true, strokes);
    auto* level = dynamic_cast<AS_DrawingLevelObj*>(project.Scene()->GetLevelPtr(2000));
    AS_DopeSheetDrawingObj* drawing = level->GetDrawing(0u);
    SR_BitMapCanvasQImage canvas;
    SR_BitMapRenderer renderer(false, false, false, false, true, true, false);
    CThumbnail thumbnail;
    for (auto _ : state) {
        thumbnail.CreateThumbnail(&canvas, &renderer, drawing, 0xffffff, 220, 160, nullptr);
        benchmark::DoNotOptimize(thumbnail.cacheKey());
    }
    if (thumbnail.size() != QSize(220, 160))
        state.SkipWithError("no thumbnail");
}

void BM_PeerQPainterThumbnail(benchmark::State& state)
{
    Application();
    const Strokes strokes = MakeStrokes(BenchSize(int(state.range(0)), 50));
    QImage image(220, 160, QImage::Format_ARGB32_Premultiplied);
    // The same framing: the strokes' square, a little larger, fitted.
    const double scale = 160.0 / 1100.0;
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(110, 80);
        painter.scale(scale, -scale);
        painter.setPen(QPen(QColor(178, 24, 17), kStrokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        for (const auto& points : strokes)
            painter.drawPolyline(points.data(), int(points.size()));
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

} // namespace

BENCHMARK_CAPTURE(BM_GridPaint, Repaint, false)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GridPaint, Scroll, true)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PeerTablePaint, Repaint, false)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PeerTablePaint, Scroll, true)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Thumbnail)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerQPainterThumbnail)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
