/*
 * A canvas widget that turns toolkit events into calls on a tool manager, and draws the canvas
 * into a surface of its own. Mouse and tablet input meets in one send function, which rounds the
 * position, passes on a pressure and keeps whether the manager handled the message. Keys go to the
 * edit slots, to the undo and redo callbacks or to the manager's key handlers. The manager may be
 * null; input then goes no further than this widget, while painting still works.
 */
#include "DT_TestCanvasView.h"

#include "DT_ToolManager.h"
#include "UT_Point.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QTabletEvent>

#include <cmath>

DT_TestCanvasView::DT_TestCanvasView(DT_ToolManager* manager, int width, int height)
    : m_manager(manager)
    , m_surface(unsigned(width), unsigned(height))
    , m_picking(unsigned(width), unsigned(height))
    , m_window(this)
{
    resize(width, height);
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, moves arrive only while a button is down, and the cursor would not follow
    // a hovering mouse.
    setMouseTracking(true);
    // Needed for the toolkit to deliver composed text to the input method handler below.
    setAttribute(Qt::WA_InputMethodEnabled);
    m_canvas.SetWindow(m_window, &m_surface);
    m_ops.SetView(&m_view, VL_ViewType::kDrawingView, VS_Matrix::CreateIdentity());
    m_ops.SetWindowCoord(0, 0, width, height);
    m_ops.SetVisualCanvas(&m_surface);
}

DT_TestCanvasView::~DT_TestCanvasView() = default;

void DT_TestCanvasView::InvalidateCanvas()
{
    ++m_invalidations;
    // The overlay's content belongs to the picture that is now out of date, so it is cleared but
    // the window itself is kept.
    if (m_overlay)
        m_overlay->Clear();
    update();
}

DT_OverlayWindow* DT_TestCanvasView::CreateOverlayWindow()
{
    if (!m_overlay)
        m_overlay = std::make_unique<DT_OverlayWindow>(this);
    // An overlay made as a temporary one is reused and becomes a lasting one from here on.
    m_overlayTemporary = false;
    return m_overlay.get();
}

DT_OverlayWindow* DT_TestCanvasView::CreateTemporaryOverlayWindow()
{
    CreateOverlayWindow();
    // Set after the call above, which resets the flag to false.
    m_overlayTemporary = true;
    return m_overlay.get();
}

void DT_TestCanvasView::ReleaseOverlayWindow()
{
    // A temporary overlay outlives the release. A lasting one is destroyed, and pointers handed
    // out earlier are then no longer valid.
    if (!m_overlayTemporary)
        m_overlay.reset();
}

void DT_TestCanvasView::HandlePaintEvent()
{
    m_canvas.Draw(m_ops);
}

bool DT_TestCanvasView::handleNativeMouseEvent(QEvent*)
{
    return false;
}

bool DT_TestCanvasView::handleNativeTabletProximityEvent(QEvent* event)
{
    // The type test also makes the cast below valid, since both proximity events are tablet
    // events.
    if (!m_manager || (event->type() != QEvent::TabletEnterProximity && event->type() != QEvent::TabletLeaveProximity))
        return false;
    const auto* tablet = static_cast<QTabletEvent*>(event);
    const bool eraser = tablet->pointerType() == QPointingDevice::PointerType::Eraser;
    m_manager->HandlerProximity(event->type() == QEvent::TabletEnterProximity ? DT_ToolManager::kEnterProximity
                                                                              : DT_ToolManager::kLeaveProximity,
        eraser ? DT_ToolManager::kEraserEnd : DT_ToolManager::kPenTip);
    return true;
}

bool DT_TestCanvasView::Send(int message, int state, const QPointF& position, float pressure)
{
    if (!m_manager)
        return false;
    // Rounds to the nearest pixel, so 10.6 becomes 11. The point and the pressure are locals,
    // passed by address with a count of one sample.
    const UT_Point point(int(std::lround(position.x())), int(std::lround(position.y())));
    float pressures[1] = {pressure};
    m_lastHandled = m_manager->HandleToolMessage(
        DT_ToolManager::DrawingViewToolMessage(message), PL_Keyboard::Flags(state), &point, pressures, 1, m_window);
    return m_lastHandled;
}

namespace {

// Modifiers and buttons use different bits in the toolkit, so one number can carry both: Shift
// with the left button gives 0x02000000 | 0x1 = 0x02000001.
int StateOf(const QSinglePointEvent* event)
{
    return int(event->modifiers().toInt()) | int(event->buttons().toInt());
}

} // namespace

void DT_TestCanvasView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        Send(DT_ToolManager::kLButtonDown, StateOf(event), event->position(), 1.0f);
}

void DT_TestCanvasView::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton) {
        // A drag the tool handles leaves the cursor alone; an unhandled one falls through and
        // updates it like a hover.
        if (Send(DT_ToolManager::kMouseMove, StateOf(event), event->position(), 1.0f))
            return;
    }
    if (m_manager)
        m_manager->SetCurrentCursor(UT_Point(int(event->position().x()), int(event->position().y())));
}

void DT_TestCanvasView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        Send(DT_ToolManager::kRButtonUp, StateOf(event), event->position(), 1.0f);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    // The cursor is worked out again after a handled release, as the end of a stroke can change
    // what the tool shows.
    if (Send(DT_ToolManager::kLButtonUp, StateOf(event), event->position(), 1.0f) && m_manager)
        m_manager->SetCurrentCursor(UT_Point(int(event->position().x()), int(event->position().y())));
}

void DT_TestCanvasView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The toolkit sends this in place of the second press, so a double click reaches the manager
    // as down, up, double click, up.
    if (event->button() == Qt::LeftButton)
        Send(DT_ToolManager::kLButtonDblClk, StateOf(event), event->position(), 1.0f);
}

void DT_TestCanvasView::tabletEvent(QTabletEvent* event)
{
    // Taken here, the toolkit sends no mouse event in its place.
    event->accept();
    const bool eraser = event->pointerType() == QPointingDevice::PointerType::Eraser;
    const float pressure = float(event->pressure());
    switch (event->type()) {
    case QEvent::TabletPress:
        // Proximity reports of the pen's ends are unreliable on this
        // platform: the end that presses is the end that is near.
        if (m_manager)
            m_manager->HandlerProximity(
                DT_ToolManager::kEnterProximity, eraser ? DT_ToolManager::kEraserEnd : DT_ToolManager::kPenTip);
        Send(DT_ToolManager::kLButtonDown, StateOf(event), event->position(), pressure);
        break;
    case QEvent::TabletMove:
        // Moves of a hovering pen are dropped here; the manager hears of moves with the tip down.
        if (event->buttons() & Qt::LeftButton)
            Send(DT_ToolManager::kMouseMove, StateOf(event), event->position(), pressure);
        break;
    case QEvent::TabletRelease:
        Send(DT_ToolManager::kLButtonUp, StateOf(event), event->position(), pressure);
        break;
    default:
        break;
    }
}

void DT_TestCanvasView::keyPressEvent(QKeyEvent* event)
{
    const std::pair<QKeySequence::StandardKey, const char*> commands[]
        = {{QKeySequence::Cut, "cut"}, {QKeySequence::Copy, "copy"}, {QKeySequence::Paste, "paste"}};
    for (const auto& [key, slot] : commands) {
        // Shortcuts are tried first and end the handling. With them switched off, the same keys
        // reach the manager as ordinary key presses.
        if (m_editShortcuts && m_manager && event->matches(key)) {
            QMetaObject::invokeMethod(m_manager, slot);
            return;
        }
    }
    // Without an undo callback the key is not swallowed but goes on to the manager.
    if (m_editShortcuts && event->matches(QKeySequence::Undo) && m_undo) {
        m_undo();
        return;
    }
    if (m_editShortcuts && event->matches(QKeySequence::Redo) && m_redo) {
        m_redo();
        return;
    }
    if (m_manager)
        m_manager->OnKeyDown(PL_Keyboard::Key(event->key()), event->isAutoRepeat(), UT_String(event->text()));
}

void DT_TestCanvasView::keyReleaseEvent(QKeyEvent* event)
{
    if (!m_manager)
        return;
    m_manager->OnKeyUp(PL_Keyboard::Key(event->key()));
    // A key event has no position, so the pointer is asked for its place on the screen. The cursor
    // is refreshed because letting go of a key can change the tool or its mode.
    const QPoint at = mapFromGlobal(QCursor::pos());
    m_manager->SetCurrentCursor(UT_Point(at.x(), at.y()));
}

void DT_TestCanvasView::inputMethodEvent(QInputMethodEvent* event)
{
    // Committed text has no key of its own and is sent with key 0. An event with nothing but text
    // still being composed is accepted without a call.
    if (m_manager && !event->commitString().isEmpty())
        m_manager->OnKeyDown(PL_Keyboard::Key(0), false, UT_String(event->commitString()));
    event->accept();
}

void DT_TestCanvasView::paintEvent(QPaintEvent*)
{
    HandlePaintEvent();
}
