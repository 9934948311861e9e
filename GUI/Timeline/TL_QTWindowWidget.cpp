/*
 * Feeds a timeline pane from Qt: mouse events update the stored position, flags or capture, then
 * call the basic window inside TL_RunGuarded. A left press stores the control that the window
 * returns, and moves, timer ticks and the release hand that control back until the gesture ends.
 * Drag messages run through the same handlers as a mouse gesture: enter continues, over moves,
 * leave pauses and a drop acts as a left-button release. The timer is single-shot and rearmed
 * after a tick, with an interval that shrinks to 10 ms, unless a handler stopped it.
 */
#include "TL_QTWindowWidget.h"

#include "DD_DragMessage.h"
#include "RM_CursorManagerInterface.h"
#include "TL_BasicWindow.h"
#include "TL_BasicWindowQT.h"
#include "TL_DragObject.h"
#include "TL_GraphicToolbox.h"
#include "TL_QtGuard.h"
#include "TL_ScrollBarQT.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QResizeEvent>
#include <QWheelEvent>

#include <algorithm>

namespace {

QPalette GreyPalette(QPalette palette)
{
    const QColor grey(229, 229, 229);
    // Factors are percentages of the brightness: 200 and 150 push 229 past 255, so Light and
    // Midlight both end as white, 100 leaves Button at the grey itself, and darker(200) halves it
    // to about 114.
    palette.setColor(QPalette::All, QPalette::Light, grey.lighter(200));
    palette.setColor(QPalette::All, QPalette::Midlight, grey.lighter(150));
    palette.setColor(QPalette::All, QPalette::Button, grey.lighter(100));
    palette.setColor(QPalette::All, QPalette::Mid, grey.darker(150));
    palette.setColor(QPalette::All, QPalette::Dark, grey.darker(200));
    palette.setColor(QPalette::All, QPalette::Shadow, grey.darker(300));
    return palette;
}

void ResetCursor(QWidget* widget)
{
    if (RM_CursorManagerInterface::m_instance)
        RM_CursorManagerInterface::m_instance->ChangeCursor(RM_CursorManagerInterface::kArrow, widget);
    else
        widget->setCursor(Qt::ArrowCursor);
}

} // namespace

TL_QTWindowWidget::TL_QTWindowWidget(QWidget* parent, const char* name)
    : QWidget(parent)
{
    setObjectName(QString::fromUtf8(name));
    if (parent)
        setStyle(parent->style());
    // Without tracking Qt sends moves only while a button is held, and a control would not hear of
    // the mouse hovering over it.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setPalette(GreyPalette(palette()));
    // Single-shot because the interval changes from tick to tick; ContinueTimer starts it anew
    // each time.
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &TL_QTWindowWidget::OnTimerTick);
}

TL_QTWindowWidget::~TL_QTWindowWidget() = default;

TL_BasicWindow* TL_QTWindowWidget::Window() const
{
    return m_implementation ? m_implementation->GetBasicWindow() : nullptr;
}

void TL_QTWindowWidget::Invalidate(const UT_Rect& rectangle)
{
    m_pendingInvalid = m_pendingInvalid.Union(rectangle);
    update(QRect(QPoint(rectangle.left, rectangle.top), QPoint(rectangle.right - 1, rectangle.bottom - 1)));
}

void TL_QTWindowWidget::paintEvent(QPaintEvent* event)
{
    TL_RunGuarded("timeline paint", [&] {
        const QRect bounds = event->region().boundingRect();
        UT_Rect rectangle(bounds.left(), bounds.top(), bounds.right(), bounds.bottom());
        // An empty region falls back on the pending rectangle; if that is empty too, the return
        // leaves only the lambda and the reset below still runs.
        if (bounds.isNull()) {
            rectangle = m_pendingInvalid;
            if (rectangle.right == rectangle.left && rectangle.bottom == rectangle.top)
                return;
        }
        TL_BasicWindow* window = Window();
        if (window) {
            QPainter painter(this);
            TL_GraphicToolbox toolbox(&painter, this);
            window->OnPaint(&toolbox, rectangle);
        }
    });
    m_pendingInvalid = UT_Rect(0, 0, 0, 0);
}

void TL_QTWindowWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const UT_Rect whole(0, 0, width() - 1, height() - 1);
    TL_RunGuarded("timeline resize", [&] {
        if (m_implementation)
            m_implementation->SetRectangleMask(whole);
        if (TL_BasicWindow* window = Window())
            window->OnSizeChanged();
    });
    m_pendingInvalid = whole;
}

// The flags hold the buttons as they were before a press and before a release: Qt counts the
// pressed button in buttons() and leaves the released one out, so callers remove the first and add
// the second. A lone left press thus stores no button, its release stores the left one.
void TL_QTWindowWidget::StoreEvent(const QMouseEvent* event, int buttonsBefore)
{
    const QPoint position = event->position().toPoint();
    m_lastX = position.x();
    m_lastY = position.y();
    m_flags = PL_Keyboard::Flags(int(event->modifiers().toInt()) | buttonsBefore);
}

void TL_QTWindowWidget::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    setFocus(Qt::OtherFocusReason);
    setToolTip(QString());
    if (event->button() != Qt::LeftButton && m_capture)
        return;
    event->accept();
    StoreEvent(event, int((event->buttons() & ~event->button()).toInt()));
    TL_RunGuarded("timeline mouse press", [&] {
        TL_BasicWindow* window = Window();
        if (!window)
            return;
        if (event->button() == Qt::LeftButton) {
            m_capture = window->OnLeftButtonDown(m_lastX, m_lastY, m_flags);
            setFocus(Qt::OtherFocusReason);
        } else if (event->button() == Qt::RightButton) {
            window->OnRightButtonDown(m_lastX, m_lastY, m_flags);
        }
    });
}

void TL_QTWindowWidget::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    setToolTip(QString());
    if (event->button() != Qt::LeftButton && m_capture)
        return;
    if (event->button() == Qt::LeftButton) {
        StoreEvent(event, int((event->buttons() | event->button()).toInt()));
        TL_VisualControl* capture = m_capture;
        // The gesture is over even when its end fails.
        m_capture = nullptr;
        TL_RunGuarded("timeline mouse release", [&] {
            if (TL_BasicWindow* window = Window())
                window->OnLeftButtonUp(m_lastX, m_lastY, m_flags, capture);
        });
    } else if (event->button() == Qt::RightButton) {
        // At the press, not the release: the menu is for what was clicked.
        TL_RunGuarded("timeline contextual menu", [&] {
            if (m_implementation)
                m_implementation->ShowContextualMenu(m_lastX, m_lastY);
        });
        setFocus(Qt::OtherFocusReason);
    }
}

// Does not go on to mousePressEvent as Qt's default does, so a double-click captures no control
// and the release after it carries null.
void TL_QTWindowWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    setFocus(Qt::OtherFocusReason);
    setToolTip(QString());
    if (event->button() != Qt::LeftButton)
        return;
    StoreEvent(event, int((event->buttons() & ~event->button()).toInt()));
    TL_RunGuarded("timeline double-click", [&] {
        if (TL_BasicWindow* window = Window())
            window->OnLeftDoubleClick(m_lastX, m_lastY, m_flags);
    });
}

void TL_QTWindowWidget::mouseMoveEvent(QMouseEvent* event)
{
    // A release outside the window never arrived: the gesture is over.
    if (!(event->buttons() & Qt::LeftButton) && m_capture)
        m_capture = nullptr;
    const QPoint position = event->position().toPoint();
    m_flags = PL_Keyboard::Flags(int(event->modifiers().toInt()) | int(event->buttons().toInt()));
    if (position.x() == m_lastX && position.y() == m_lastY)
        return;
    event->accept();
    m_lastX = position.x();
    m_lastY = position.y();
    setToolTip(QString());
    // Reset ahead of the handler, which can then set another cursor for what lies under the mouse.
    ResetCursor(this);
    TL_RunGuarded("timeline mouse move", [&] {
        if (TL_BasicWindow* window = Window())
            window->OnMouseMove(m_lastX, m_lastY, m_flags, m_capture);
    });
}

void TL_QTWindowWidget::wheelEvent(QWheelEvent* event)
{
    const QPoint delta = event->angleDelta();
    // The vertical axis wins when both have moved. With no movement or no matching bar the event
    // is ignored, which lets Qt offer it to the parent widget.
    const bool vertical = delta.y() != 0;
    const int amount = vertical ? delta.y() : delta.x();
    TL_ScrollBarQT* bar = m_implementation && amount != 0 ? m_implementation->FindScrollBar(vertical) : nullptr;
    if (!bar) {
        event->ignore();
        return;
    }
    event->accept();
    // One page per event, whatever the wheel's step: away from the user
    // scrolls back.
    TL_RunGuarded("timeline wheel", [&] { bar->scrollWidget(amount < 0 ? 1 : -1, false); });
}

void TL_QTWindowWidget::StartTimer()
{
    // A running timer is left alone: restarting it on every move near a border would put off the
    // tick and reset the interval to 400 ms.
    if (m_timerRunning)
        return;
    m_timerInterval = 400;
    m_timerRunning = true;
    m_timer.start(m_timerInterval);
}

void TL_QTWindowWidget::StopTimer()
{
    // Recorded before the early return: during a tick m_timerRunning is already false, and without
    // this OnTimerTick would rearm a timer that the handler has just stopped.
    m_stoppedDuringTick = m_inTick;
    if (!m_timerRunning)
        return;
    m_timer.stop();
    m_timerRunning = false;
    m_timerInterval = 0;
}

void TL_QTWindowWidget::OnTimerTick()
{
    if (!m_timerRunning)
        return;
    m_timer.stop();
    // Cleared before the handler runs, so that StartTimer works from inside it; ContinueTimer
    // below then finds the timer running and keeps the fresh 400 ms.
    m_timerRunning = false;
    m_flags = PL_Keyboard::Flags(true);
    m_inTick = true;
    m_stoppedDuringTick = false;
    TL_RunGuarded("timeline mouse timer", [&] {
        if (TL_BasicWindow* window = Window())
            window->OnMouseTimer(m_lastX, m_lastY, m_flags, m_capture);
    });
    m_inTick = false;
    if (!m_stoppedDuringTick)
        ContinueTimer();
}

void TL_QTWindowWidget::ContinueTimer()
{
    if (m_timerRunning)
        return;
    m_timerInterval = NextTimerInterval(m_timerInterval);
    m_timerRunning = true;
    m_timer.start(m_timerInterval);
}

// From 400 the intervals run 200, 175, 150, 125, 100, then 75, 65 and on by tens to 25, then 15
// and down by ones to 10. There 9 is the next value and the clamp holds it at 10, also for a last
// of 0.
int TL_QTWindowWidget::NextTimerInterval(int last)
{
    int next = last;
    if (last >= 300)
        next = last - 200;
    else if (last >= 100)
        next = last - 25;
    else if (last > 24)
        next = last - 10;
    else if (last > 9)
        next = last - 1;
    return std::clamp(next, 10, 400);
}

bool TL_QTWindowWidget::IsExcluded() const
{
    // While a control in one of the listed windows holds a gesture, this widget turns drags away;
    // null entries are skipped.
    return std::any_of(m_excludeWindows.begin(), m_excludeWindows.end(),
        [](TL_BasicWindow* window) { return window && window->GetImplementation() && window->GetCaptureControl(); });
}

DD_DropMode TL_QTWindowWidget::OfferedMode() const
{
    // The mask has one bit per mode: 1 move, 2 copy, 4 link, so 3 offers move and copy.
    DD_DropMode mode;
    mode.m_move = (m_dragSupport & 1) != 0;
    mode.m_copy = (m_dragSupport & 2) != 0;
    mode.m_link = (m_dragSupport & 4) != 0;
    return mode;
}

DD_DropMode TL_QTWindowWidget::DragEnter(const DD_DragMessage& message, const DD_DragObjectDescriptor&)
{
    if (IsExcluded())
        return DD_DropMode();
    // TODO(Timeline): the drag object made from the descriptor, so that the
    // controls see what hovers.
    m_lastX = message.m_x;
    m_lastY = message.m_y;
    m_flags = PL_Keyboard::Flags(true);
    TL_RunGuarded("timeline drag enter", [&] {
        if (TL_BasicWindow* window = Window())
            window->OnContinueMouseOperation(m_lastX, m_lastY, m_flags, m_capture);
    });
    return OfferedMode();
}

DD_DropMode TL_QTWindowWidget::DragOver(const DD_DragMessage& message, const DD_DragObjectDescriptor&)
{
    if (IsExcluded())
        return DD_DropMode();
    m_lastX = message.m_x;
    m_lastY = message.m_y;
    m_flags = PL_Keyboard::Flags(true);
    TL_RunGuarded("timeline drag over", [&] {
        if (TL_BasicWindow* window = Window())
            window->OnMouseMove(m_lastX, m_lastY, m_flags, m_capture);
    });
    return OfferedMode();
}

void TL_QTWindowWidget::DragLeave()
{
    if (!IsExcluded()) {
        TL_RunGuarded("timeline drag leave", [&] {
            if (TL_BasicWindow* window = Window())
                window->OnPauseMouseOperation(m_capture);
        });
    }
    m_dragObject.reset();
}

bool TL_QTWindowWidget::DropObject(const DD_DropMode& mode, DD_DragObject&)
{
    // TODO(Timeline): wrap the dropped data in the timeline's drag object
    // bound to this receiver; until then the receiver is not connected.
    m_dropMode = mode;
    // No position is read from the drop; the one from the last enter or over message is used. The
    // mode is stored first, for handlers that read it through GetDropMode.
    TL_RunGuarded("timeline drop", [&] {
        if (TL_BasicWindow* window = Window())
            window->OnLeftButtonUp(m_lastX, m_lastY, m_flags, m_capture);
    });
    m_dragObject.reset();
    m_droppedHere = true;
    return true;
}

void TL_QTWindowWidget::StartDrag(TL_DragObject* object)
{
    // TODO(Timeline): run the drag through the program's drag source in one
    // undo mark and report drops elsewhere with OnExternalDrop.
    setToolTip(QString());
    m_droppedHere = false;
    m_dragObject.reset();
    m_capture = nullptr;
    delete object;
}

void TL_QTWindowWidget::menuCommand(int id)
{
    // The id goes to the implementation, not to the basic window. The guard matters here as well,
    // as Qt does not support exceptions thrown out of a slot.
    TL_RunGuarded("timeline menu command", [&] {
        if (m_implementation)
            m_implementation->OnMenuCommand(id);
    });
}
