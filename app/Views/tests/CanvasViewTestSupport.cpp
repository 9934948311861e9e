/*
 * Drives a canvas view with made-up pen and mouse input and records what reaches its tool manager.
 * CanvasViewWorld builds model, environment, widget, canvas and view in the order they depend on
 * each other. Tests then make events with Tablet or Mouse and send them through Deliver at once or
 * through Queue from the event loop, and read the recorder's vectors and counters afterwards. The
 * world also sets process-wide preferences, which its destructor leaves as they are.
 */
#include "CanvasViewTestSupport.h"

#include "GUT_CmdUI.h"
#include "PR_Preferences.h"
#include "UT_LoadString.h"
#include "VL_DrawingView.h"
#include "VS_BackEnds.h"
#include "VS_Canvas.h"
#include "VS_Framework.h"
#include "ViewsTestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <qtestspontaneevent.h>

bool RecordingToolManager::OnKeyUp(PL_Keyboard::Key key)
{
    m_keysUp.push_back(key.GetCode());
    return true;
}

bool RecordingToolManager::OnKeyDown(PL_Keyboard::Key key, bool, const UT_String&)
{
    m_keysDown.push_back(key.GetCode());
    return true;
}

bool RecordingToolManager::HandleToolMessage(DrawingViewToolMessage message, PL_Keyboard::Flags flags,
    const UT_Point* points, float* pressures, int count, const PL_Window&)
{
    // Counted even when messages are not kept: a move carrying 3 points adds 1 to m_drags and 3 to
    // m_samples.
    if (message == kMouseMove) {
        ++m_drags;
        m_samples += count;
    }
    // The record copies `count` entries from both arrays, so `pressures` must be as long as
    // `points`.
    if (m_keep)
        m_messages.push_back({int(message), flags.GetBits(), std::vector<UT_Point>(points, points + count),
            std::vector<float>(pressures, pressures + count)});
    return true;
}

void RecordingToolManager::HandlerProximity(ProximityMessage message, PointerTypeMessage pointer)
{
    m_proximity.emplace_back(int(message), int(pointer));
}

void RecordingToolManager::OnCursorMove(const UT_Point&, PL_Window&)
{
    ++m_cursorMoves;
}

void RecordingToolManager::updateCut(GUT_CmdUI* state)
{
    state->SetEnabled(true);
}

namespace {

const QPointingDevice* Device(
    const char* name, qint64 id, QInputDevice::DeviceType type, QPointingDevice::PointerType pointer)
{
    // The application owns the device, so it must exist before the first call and outlive every
    // use of the pointer.
    return new QPointingDevice(QString::fromUtf8(name), id, type, pointer,
        QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 2, QString(),
        QPointingDeviceUniqueId::fromNumericId(id), qApp);
}

// Delivers a queued event to its widget as the window system would.
class Delivery : public QObject
{
public:
    Delivery(QWidget& widget, std::function<std::unique_ptr<QEvent>()> make)
        : m_widget(&widget)
        , m_make(std::move(make))
    { }
    bool event(QEvent* e) override
    {
        // Other events must reach QObject, which handles the deferred delete that deleteLater
        // posts.
        if (e->type() != QEvent::User)
            return QObject::event(e);
        // If the widget died while this waited, the QPointer is null and the event is not even
        // made.
        if (m_widget)
            Deliver(*m_widget, *m_make());
        deleteLater();
        return true;
    }

private:
    QPointer<QWidget> m_widget;
    std::function<std::unique_ptr<QEvent>()> m_make;
};

} // namespace

const QPointingDevice* PenDevice()
{
    static const QPointingDevice* pen
        = Device("pen", 11, QInputDevice::DeviceType::Stylus, QPointingDevice::PointerType::Pen);
    return pen;
}

const QPointingDevice* EraserDevice()
{
    static const QPointingDevice* eraser
        = Device("eraser", 12, QInputDevice::DeviceType::Stylus, QPointingDevice::PointerType::Eraser);
    return eraser;
}

const QPointingDevice* PuckDevice()
{
    static const QPointingDevice* puck
        = Device("puck", 13, QInputDevice::DeviceType::Puck, QPointingDevice::PointerType::Cursor);
    return puck;
}

std::unique_ptr<QTabletEvent> Tablet(QEvent::Type type, QWidget& widget, QPointF at, qreal pressure,
    const QPointingDevice* device, Qt::KeyboardModifiers modifiers)
{
    // A press names the left button as changed and held, a move only as held, a release only as
    // changed.
    const bool down = type != QEvent::TabletRelease;
    return std::make_unique<QTabletEvent>(type, device, at, widget.mapToGlobal(at), pressure, 0.0f, 0.0f, 0.0f, 0.0,
        0.0f, modifiers, type == QEvent::TabletMove ? Qt::NoButton : Qt::LeftButton,
        down ? Qt::MouseButtons(Qt::LeftButton) : Qt::MouseButtons(Qt::NoButton));
}

std::unique_ptr<QMouseEvent> Mouse(QEvent::Type type, QWidget& widget, QPointF at, Qt::MouseButton button,
    Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    return std::make_unique<QMouseEvent>(type, at, widget.mapToGlobal(at), button, buttons, modifiers);
}

bool Deliver(QWidget& widget, QEvent& event)
{
    // notify is called directly because sendEvent would clear the spontaneous flag again.
    QSpontaneKeyEvent::setSpontaneous(&event);
    return qApp->notify(&widget, &event);
}

void Queue(QWidget& widget, std::function<std::unique_ptr<QEvent>()> make)
{
    QCoreApplication::postEvent(new Delivery(widget, std::move(make)), new QEvent(QEvent::User));
}

CanvasViewWorld::CanvasViewWorld(
    std::unique_ptr<VL_View> model, const char* name, bool show, DT_ToolManager* drawingTools)
{
    EnsureApplication();
    // The QPainter back end, as without OpenGL.
    PR_Preferences::GetInstance().SetRendererType(13);
    PR_Preferences::GetInstance().m_drawingViewBGColor = 0xFFFFFF;
    VS_InstallBackEnds();
    VS_Framework::CreateCoreGraphicsFramework();
    if (!model)
        model = std::make_unique<VL_DrawingView>();
    m_environment
        = std::make_unique<KVOEditorEnvironment>(std::move(model), UT_LoadString(UT_String(name)), drawingTools);
    m_widget = std::make_unique<KVOCanvasWidget>();
    m_widget->resize(320, 240);
    m_visual = VS_Framework::m_pInst->CreateCanvas();
    m_environment->SetFrame(m_widget.get(), m_visual, nullptr);
    // The view gets a plain pointer to m_tools, which is declared first and so destroyed last.
    m_view = std::make_unique<TestCanvasView>(&m_tools);
    m_view->SetEnvironment(m_environment.get());
    m_view->AttachToFrame();
    m_view->OnDisconnect();
    m_view->OnInitialUpdate();
    if (show) {
        m_widget->show();
        // The result is dropped here; a test that depends on the paint has to ask again.
        WaitPainted();
    }
}

CanvasViewWorld::~CanvasViewWorld()
{
    // View and widget go before the canvas, while the environment, a member destroyed after this
    // body, is still alive.
    m_view.reset();
    m_widget.reset();
    if (m_visual && VS_Framework::m_pInst)
        VS_Framework::m_pInst->DestroyCanvas(m_visual);
}

bool CanvasViewWorld::WaitPainted()
{
    QElapsedTimer timer;
    timer.start();
    // Each round handles events for up to 20 ms, so the wait ends soon after the paint and gives
    // up after about 5 seconds.
    while (!m_view->IsPainted() && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return m_view->IsPainted();
}
