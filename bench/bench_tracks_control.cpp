// A paint of the timeline's tracks control (rows, grid, bars, exposure
// boxes and the current-frame marker) against a QGraphicsView whose scene
// holds the same bars as rectangle items.
//
// 1,000 rows of 16,000 frames at the smallest zoom (5 pixels a frame, 80,000
// pixels), each row a bar over every frame cut into exposure boxes of 50
// frames, in a 1,200 x 800 pane scrolled to the last frame and the last row.
// Each side paints the pane once scrolled to the end, then once after one
// wheel step (a page back, as the panes scroll). Only the visible rows and
// cells are the control's to draw; the scene finds its items through its
// index. Both pictures must show bars at the same places: the check counts
// the painted bar pixels of a row the two share.

#include "BenchSmoke.h"
#include "TL_BasicWindow.h"
#include "TL_BasicWindowImplementation.h"
#include "TL_ElementLayer.h"
#include "TL_GraphicToolbox.h"
#include "TL_Selection.h"
#include "TL_TracksControl.h"
#include "TL_WebQuibLayerList.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QPainter>
#include <QScrollBar>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 1200;
constexpr int kHeight = 800;
constexpr int kCellWidth = 5;
constexpr int kFramesPerBox = 50;
constexpr int kRowHeight = TL_TracksControl::kRowHeight;
constexpr uint32_t kBar = 0x00A3FFA3;

int Rows()
{
    return BenchSize(1000, 60);
}

int Frames()
{
    return BenchSize(16000, 800);
}

QApplication& Application()
{
    static int argc = 1;
    static char name[] = "bench_tracks_control";
    static char* argv[] = {name, nullptr};
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication application(argc, argv);
    return application;
}

// Rows made here rather than from a scene: the paint is measured, not the
// rebuild (bench_layer_list has that).
class BtcRows : public TL_WebQuibLayerList
{
public:
    BtcRows()
    {
        for (int row = 0; row < Rows(); ++row) {
            auto layer = std::make_unique<TL_ElementLayer>(nullptr, nullptr, UT_String("row"), 1, true, false, false,
                true, 0, Frames(), 0, kBar, false, 0, false, false, false, UT_String());
            for (int frame = 0; frame < Frames(); frame += kFramesPerBox)
                layer->GetTrack().AddBackgroundBox(frame, kFramesPerBox);
            m_rows.push_back(std::move(layer));
        }
    }
    int GetNumberOfLayers() const override { return int(m_rows.size()); }
    TL_Layer* GetLayer(int position) override
    {
        return position >= 0 && position < int(m_rows.size()) ? m_rows[size_t(position)].get() : nullptr;
    }
    TL_Selection GetSelection() const override { return TL_Selection(); }
    int GetNumberOfFrames(bool) const override { return Frames(); }

private:
    std::vector<std::unique_ptr<TL_Layer>> m_rows;
};

// A pane without a platform window: the control draws into an image.
class BtcImplementation : public TL_BasicWindowImplementation
{
public:
    int GetWidth() const override { return kWidth; }
    int GetHeight() const override { return kHeight; }
    void SetRectangleMask(const UT_Rect& mask) override { m_mask = mask; }
    UT_Rect GetRectangleMask() const override { return m_mask; }
    void StartTimer() override { }
    void StopTimer() override { }
    TL_BitmapImplementation* CreateBitmapImplementation(TL_BitmapImplementation::Predefined) override
    {
        return nullptr;
    }
    TL_VisualControlImplementation* CreateScrollBarImplementation() override { return nullptr; }
    TL_VisualControlImplementation* CreateButtonImplementation() override { return nullptr; }
    void Invalidate(const UT_Rect&) override { }
    void Update() override { }
    void ChangeCursor(Cursor) override { }
    TL_VisualControl* GetCaptureControl() override { return nullptr; }
    void StartMouseCapture() override { }
    void StartDrag(TL_DragObject*) override { }
    void SetDragObjectTypes(TL_DragObjectTypes&) override { }
    void SetDragSupport(uint32_t) override { }
    TL_DragObject* GetDragObject() override { return nullptr; }
    DD_DropMode* GetDropMode() override { return nullptr; }
    void AddDragExcludeWindow(TL_BasicWindow*) override { }
    bool ShowIntegerInputDialog(const UT_String&, const UT_String&, int, int, int&) override { return false; }
    void ShowToolTip(const UT_String*) override { }
    void ShowContextualMenu(int, int) override { }

private:
    UT_Rect m_mask = UT_RectWithSize(0, 0, kWidth, kHeight);
};

class BtcPane : public TL_BasicWindow
{
public:
    void OnExternalDrop(uint32_t) override { }
};

struct BtcTracks
{
    static constexpr const char* kName = "control";
    BtcTracks()
    {
        pane.SetImplementation(new BtcImplementation);
        tracks.SetBasicWindow(&pane);
        tracks.SetLayerList(&rows);
        tracks.SetCellWidth(kCellWidth);
        tracks.SetSize(tracks.GetWidth(), tracks.GetMinimalHeight());
        tracks.SetCurrentFrame(Frames() - 3, false);
    }
    // Paints the pane with the control's point (scrollX, scrollY) at its
    // top-left corner.
    void Paint(QImage& image, int scrollX, int scrollY)
    {
        QPainter painter(&image);
        TL_GraphicToolbox toolbox(&painter, nullptr);
        toolbox.DrawSolidRectangle(0, 0, kWidth, kHeight, 0x00FFFFFF);
        tracks.Draw(&toolbox, -scrollX, -scrollY, scrollX, scrollY, kWidth, kHeight);
    }

    BtcRows rows;
    BtcPane pane;
    TL_TracksControl tracks {nullptr, kCellWidth};
};

struct BtcScene
{
    static constexpr const char* kName = "graphicsview";
    BtcScene()
    {
        const QBrush fill(TL_GraphicToolbox::ToQColor(kBar));
        const QPen edge(Qt::black);
        for (int row = 0; row < Rows(); ++row)
            for (int frame = 0; frame < Frames(); frame += kFramesPerBox)
                scene.addRect(
                    frame * kCellWidth, row * kRowHeight, kFramesPerBox * kCellWidth - 1, kRowHeight - 2, edge, fill);
        scene.setSceneRect(0, 0, Frames() * kCellWidth, Rows() * kRowHeight);
        view.setScene(&scene);
        view.setFrameShape(QFrame::NoFrame);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setAlignment(Qt::AlignLeft | Qt::AlignTop);
        view.resize(kWidth, kHeight);
        view.show();
    }
    void Paint(QImage& image, int scrollX, int scrollY)
    {
        view.horizontalScrollBar()->setValue(scrollX);
        view.verticalScrollBar()->setValue(scrollY);
        QPainter painter(&image);
        view.viewport()->render(&painter);
    }

    QGraphicsScene scene;
    QGraphicsView view;
};

int EndX()
{
    return Frames() * kCellWidth - kWidth;
}

int EndY()
{
    return Rows() * kRowHeight - kHeight;
}

// The boxes' left and right edges along the middle of the last row: dark
// runs, by their first pixel. Both sides must draw them at the same places
// (give or take a pixel), whatever colours they fill the boxes with.
std::vector<int> BoxEdges(const QImage& image)
{
    const int y = kHeight - kRowHeight / 2 - 1;
    std::vector<int> edges;
    bool inEdge = false;
    for (int x = 0; x < kWidth; ++x) {
        const QColor colour = image.pixelColor(x, y);
        const bool dark = colour.red() + colour.green() + colour.blue() < 150;
        if (dark && !inEdge)
            edges.push_back(x);
        inEdge = dark;
    }
    return edges;
}

bool SameEdges(const std::vector<int>& a, const std::vector<int>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::abs(a[i] - b[i]) > 1)
            return false;
    return true;
}

template <class Side> std::vector<int> EdgesOf(int scrollX)
{
    Side side;
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    side.Paint(image, scrollX, EndY());
    return BoxEdges(image);
}

template <class Side> void BM_Paint(benchmark::State& state)
{
    Application();
    Side side;
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    const bool wheel = state.range(0) != 0;
    const int scrollX = wheel ? EndX() - kWidth : EndX();
    side.Paint(image, EndX(), EndY());
    for (auto _ : state) {
        side.Paint(image, scrollX, EndY());
        benchmark::DoNotOptimize(image.constBits());
    }
    const std::vector<int> edges = BoxEdges(image);
    if (const char* dump = std::getenv("PELLAR_BENCH_IMAGES"))
        image.save(QString::fromUtf8(dump)
            + QStringLiteral("/tracks-%1-%2.png").arg(QLatin1String(Side::kName)).arg(state.range(0)));
    // The peer draws a box's right edge one pixel before the next box's
    // left edge; the control draws them as one line.
    const std::vector<int> control = EdgesOf<BtcTracks>(scrollX);
    std::vector<int> scene;
    for (const int x : EdgesOf<BtcScene>(scrollX))
        if (scene.empty() || x - scene.back() > 2)
            scene.push_back(x);
    if (control.size() < 3 || !SameEdges(control, scene))
        state.SkipWithError("the two pictures place the boxes differently");
    state.counters["box_edges"] = double(edges.size());
    state.counters["rows_shown"] = double(kHeight / kRowHeight);
}

BENCHMARK_TEMPLATE(BM_Paint, BtcTracks)
    ->Name("BM_TracksPaint_Control")
    ->ArgName("wheel")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Paint, BtcScene)
    ->Name("BM_TracksPaint_GraphicsView")
    ->ArgName("wheel")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
