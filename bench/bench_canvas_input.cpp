// Pen input: a burst of 1,000 tablet moves, each followed by the mouse move
// the toolkit pairs with it, delivered to a canvas view whose tool manager
// counts what it receives, against a plain QWidget that appends the same
// samples to two vectors (the floor of taking tablet events at all).
//
// Each iteration is one stroke: pen press and mouse press, the burst, one
// pass of the event loop (which brings the view's posted move and with it
// the drag message), pen release and mouse release. Both sides get the
// same events, made one by one as the window system would. After the timed
// loop both must have received every sample: 1,000 per stroke, none lost
// or merged; the counters report events a second and samples per drag
// message.

#include "BenchSmoke.h"
#include "CCanvasView.h"
#include "DT_ToolManager.h"
#include "KVOCanvasWidget.h"
#include "KVOEditorEnvironment.h"
#include "PR_Preferences.h"
#include "UT_LoadString.h"
#include "VL_DrawingView.h"
#include "VS_BackEnds.h"
#include "VS_Framework.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QTabletEvent>
#include <qtestspontaneevent.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int kSamples = 1000;

class CountingToolManager : public DT_ToolManager
{
public:
    CountingToolManager()
        : DT_ToolManager("CountingToolManager")
    { }
    bool OnKeyUp(PL_Keyboard::Key) override { return true; }
    bool OnKeyDown(PL_Keyboard::Key, bool, const UT_String&) override { return true; }
    bool HandleToolMessage(DrawingViewToolMessage message, PL_Keyboard::Flags, const UT_Point* points, float*,
        int count, const PL_Window&) override
    {
        if (message == kMouseMove) {
            ++m_drags;
            m_samples += count;
            m_last = points[count - 1];
        }
        return true;
    }
    void ResetCurrentTool() override { }
    void SetCurrentCursor(const UT_Point&) override { }
    void OnInteractivePlaybackStart() override { }
    void OnInteractivePlaybackStop() override { }

    int64_t m_samples = 0;
    int64_t m_drags = 0;
    UT_Point m_last;
};

class BenchView : public CCanvasView
{
public:
    explicit BenchView(DT_ToolManager* tools)
        : CCanvasView(nullptr, false, "BenchView")
        , m_tools(tools)
    { }
    void OnUpdateDopeSheetObj(const AS_DopeSheetUpdateData&) override { }
    void OnUpdateCellIterator(const AS_CellIteratorObserverData&) override { }
    void GetWorldHorizontalMinMaxRange(int& a, int& b) override { a = b = 0; }
    void GetWorldVerticalMinMaxRange(int& a, int& b) override { a = b = 0; }
    void GetCanvasDimension(int& a, int& b) override { a = b = 0; }
    void GetCanvasPosition(int& a, int& b) override { a = b = 0; }
    void SetCanvasPosition(int, int) override { }
    void SetVerticalCanvasPosition(int) override { }
    void SetHorizontalCanvasPosition(int) override { }
    int GetHorizontalUnitIncrement() override { return 1; }
    int GetVerticalUnitIncrement() override { return 1; }
    DT_ToolManager* GetToolManager() override { return m_tools; }
    void Draw(CGraphicOps&) override { }

private:
    DT_ToolManager* m_tools;
};

// The floor: takes the samples and nothing else.
class PlainWidget : public QWidget
{
public:
    PlainWidget()
    {
        m_points.reserve(kSamples);
        m_pressures.reserve(kSamples);
    }
    void tabletEvent(QTabletEvent* event) override
    {
        if (event->type() == QEvent::TabletPress)
            Flush();
        const QPoint p = mapFromGlobal(event->globalPosition().toPoint());
        m_points.push_back(UT_Point(p.x(), p.y()));
        m_pressures.push_back(float(event->pressure()));
        event->ignore();
    }
    void Flush()
    {
        m_samples += int64_t(m_points.size());
        m_points.clear();
        m_pressures.clear();
    }

    std::vector<UT_Point> m_points;
    std::vector<float> m_pressures;
    int64_t m_samples = 0;
};

const QPointingDevice* Pen()
{
    static const QPointingDevice* pen = new QPointingDevice(QStringLiteral("pen"), 21, QInputDevice::DeviceType::Stylus,
        QPointingDevice::PointerType::Pen, QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1,
        2, QString(), QPointingDeviceUniqueId::fromNumericId(21), qApp);
    return pen;
}

void Deliver(QWidget& widget, QEvent&& event)
{
    QSpontaneKeyEvent::setSpontaneous(&event);
    qApp->notify(&widget, &event);
}

QTabletEvent Tablet(QEvent::Type type, QWidget& widget, QPointF at, qreal pressure)
{
    const Qt::MouseButtons buttons = type == QEvent::TabletRelease ? Qt::NoButton : Qt::LeftButton;
    return QTabletEvent(type, Pen(), at, widget.mapToGlobal(at), pressure, 0.0f, 0.0f, 0.0f, 0.0, 0.0f, Qt::NoModifier,
        type == QEvent::TabletMove ? Qt::NoButton : Qt::LeftButton, buttons);
}

QMouseEvent Mouse(QEvent::Type type, QWidget& widget, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    return QMouseEvent(type, at, widget.mapToGlobal(at), button, buttons, Qt::NoModifier);
}

// One stroke of `count` samples on a line, pressures rising.
void Stroke(QWidget& widget, int count)
{
    Deliver(widget, Tablet(QEvent::TabletPress, widget, {1, 1}, 0.1));
    Deliver(widget, Mouse(QEvent::MouseButtonPress, widget, {1, 1}, Qt::LeftButton, Qt::LeftButton));
    for (int i = 0; i < count; ++i) {
        const QPointF at(2 + i % 300, 2 + i / 300);
        Deliver(widget, Tablet(QEvent::TabletMove, widget, at, 0.2 + 0.7 * i / count));
        Deliver(widget, Mouse(QEvent::MouseMove, widget, at, Qt::NoButton, Qt::LeftButton));
    }
    QCoreApplication::processEvents();
    Deliver(widget, Tablet(QEvent::TabletRelease, widget, {1, 1}, 0.0));
    Deliver(widget, Mouse(QEvent::MouseButtonRelease, widget, {1, 1}, Qt::LeftButton, Qt::NoButton));
}

int Samples()
{
    return BenchSize(kSamples, 100);
}

void BM_CanvasViewPenBurst(benchmark::State& state)
{
    PR_Preferences::GetInstance().SetRendererType(13);
    VS_InstallBackEnds();
    VS_Framework::CreateCoreGraphicsFramework();
    CountingToolManager tools;
    KVOEditorEnvironment environment(
        std::make_unique<VL_DrawingView>(), UT_LoadString(UT_String("IDS_WINDOWNAME_DRAWINGVIEW")));
    KVOCanvasWidget widget;
    widget.resize(320, 240);
    VS_Canvas* visual = VS_Framework::m_pInst->CreateCanvas();
    environment.SetFrame(&widget, visual, nullptr);
    BenchView view(&tools);
    view.SetEnvironment(&environment);
    view.AttachToFrame();
    widget.show();
    for (int i = 0; i < 200 && !view.IsPainted(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (!view.IsPainted()) {
        state.SkipWithError("the canvas was not painted");
        return;
    }
    const int count = Samples();
    int64_t strokes = 0;
    for (auto _ : state) {
        Stroke(widget, count);
        ++strokes;
    }
    state.counters["events_per_s"] = benchmark::Counter(double(strokes) * (2 * count + 4), benchmark::Counter::kIsRate);
    state.counters["samples_per_drag"] = tools.m_drags ? double(tools.m_samples) / double(tools.m_drags) : 0.0;
    if (tools.m_samples != strokes * count)
        state.SkipWithError("samples lost or merged");
    view.OnDisconnect();
    VS_Framework::m_pInst->DestroyCanvas(visual);
}

void BM_PlainWidgetPenBurst(benchmark::State& state)
{
    PlainWidget widget;
    widget.resize(320, 240);
    widget.show();
    const int count = Samples();
    int64_t strokes = 0;
    for (auto _ : state) {
        Stroke(widget, count);
        ++strokes;
    }
    widget.Flush();
    state.counters["events_per_s"] = benchmark::Counter(double(strokes) * (2 * count + 4), benchmark::Counter::kIsRate);
    // The press and the release are samples of the floor as well.
    if (widget.m_samples != strokes * (count + 2))
        state.SkipWithError("samples lost");
}

BENCHMARK(BM_CanvasViewPenBurst)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainWidgetPenBurst)->Unit(benchmark::kMicrosecond);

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
