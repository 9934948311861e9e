/*
 * Drives a tree of sound-editor views from Qt events: paints become Draw, mouse events become
 * MouseDown, MouseUp and AdjustCursor, and show, focus and enabled changes go through the three
 * state setters. Scrolling runs both ways: OnHScroll moves the installed view's image, and
 * NotifySubChange writes its width and position back to the scroll bar. Each paint goes through
 * m_bitmap and is incremental only while the width and image position match the last full paint
 * and no Refresh(true) is pending. Views that asked for a pulse share one timer, which lives only
 * while m_pulseViews has entries.
 */
#include "SE_ScrollerQt.h"

#include "PL_DeviceContext.h"
#include "PL_Window.h"
#include "RM_CursorManagerInterface.h"
#include "UI_WidgetFactory.h"
#include "UT_MessageHandler.h"
#include "UT_String.h"

#include <QCursor>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <exception>
#include <string>

namespace {

// The local string keeps the UTF-8 bytes alive until the constructor has turned them back into the
// object name.
QWidget* seScrollerMake(QWidget* parent, const QString& name)
{
    const std::string utf8 = name.toStdString();
    return new SE_ScrollerQt(parent, utf8.c_str());
}

// Show, hide and resize come straight from the event loop, which a thrown
// exception would end: what a view throws there is told to the user.
template <class Call> void seScrollerReported(Call call)
{
    try {
        call();
    } catch (const std::exception& error) {
        UT_ErrorMessage(UT_String(error.what()));
    } catch (...) {
        UT_ErrorMessage(UT_String("Unknown error in the sound editor"));
    }
}

// Swallows whatever the call throws and tells no one. The caller goes on with its next statement,
// so Pulse still reaches the next view and OnHScroll still asks for a repaint.
template <class Call> void seScrollerDropped(Call call)
{
    try {
        call();
    } catch (...) { }
}

} // namespace

SE_ScrollerQt::SE_ScrollerQt(QWidget* parent, const char* name)
    : QWidget(parent)
{
    setObjectName(QString::fromUtf8(name ? name : ""));
    m_viewId = -1;
    // The whole widget is covered by the off-screen picture.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    // Without tracking, Qt sends moves only while a button is held, and the cursor could not
    // change on hover.
    setMouseTracking(true);
    // The setters accept true only from kOff, so all three states have to start there for
    // InstallView to switch them on.
    m_visibleState = m_activeState = m_enabledState = kOff;
    setFixedHeight(128);
    // The pixmap's contents are undefined until drawn; m_paintedWidth starts at -1, so the first
    // paint is a full one.
    m_bitmap = QPixmap(size());
}

SE_ScrollerQt::~SE_ScrollerQt()
{
    // The timer and the set go first, so no pulse can reach a view that DeleteSubViews is
    // destroying. A StopPulse from a view on its way out then finds nothing to do.
    delete m_pulseTimer;
    m_pulseTimer = nullptr;
    m_pulseViews.clear();
    // While this is still the host, so that what the views ask on their
    // way out reaches it.
    DeleteSubViews();
    m_installedView = nullptr;
}

void SE_ScrollerQt::RegisterFormClass()
{
    UI_WidgetFactory::RegisterWidget(QStringLiteral("SE_ScrollerQt"), &seScrollerMake);
}

// Neither pointer is owned. Until a scroll bar is set, NotifySubChange and OnHScroll return at
// once.
void SE_ScrollerQt::Init(SE_SoundLevelEditorDlg* controller, QScrollBar* scrollBar)
{
    m_controller = controller;
    m_scrollBar = scrollBar;
}

// The order at the end matters: SetActive(true) is ignored unless the visible state is already
// kOn, and NotifySubChange needs m_installedView. A null view leaves the installed one as it was.
void SE_ScrollerQt::InstallView(SE_View* view)
{
    ResizeViewTo(width(), height());
    if (view) {
        view->SetSuperView(this);
        m_installedView = view;
        view->MoveViewTo(0, 0);
        view->ResizeViewTo(width(), height());
    }
    SetVisible(true);
    SetActive(true);
    SetEnable(true);
    NotifySubChange(nullptr);
}

void SE_ScrollerQt::EnableScroller(bool enable)
{
    // When the state really changes, Qt sends EnabledChange, and changeEvent passes it on to the
    // views.
    setEnabled(enable);
}

void SE_ScrollerQt::NotifySubChange(SE_View*)
{
    if (!m_scrollBar || !m_installedView)
        return;
    // Without the blocker, setRange and setValue could emit the value change that leads to
    // OnHScroll and scroll the view in the middle of this update.
    const QSignalBlocker blocker(m_scrollBar);
    // An image narrower than the pane gives a negative maximum, which
    // setRange keeps as the empty range 0 to 0 (setMaximum alone would
    // lower the minimum to it).
    m_scrollBar->setRange(0,
        int(std::clamp<int64_t>(
            int64_t(m_installedView->GetImageSize().width) - m_viewSize.width, INT32_MIN, INT32_MAX)));
    // Qt sizes the handle as page step over range plus page step: a 300-pixel pane on a 1000-pixel
    // image gets the range 0 to 700 and a handle of 300/1000 of the track.
    m_scrollBar->setPageStep(m_viewSize.width);
    m_scrollBar->setValue(m_installedView->GetImagePosition().x);
}

void SE_ScrollerQt::OnHScroll(int value)
{
    if (!m_installedView || !m_scrollBar || value == m_installedView->GetImagePosition().x)
        return;
    seScrollerDropped([this, value] { m_installedView->ScrollImageTo(value, m_installedView->GetImagePosition().y); });
    // No Refresh(true) is needed: paintEvent sees that the image position differs from the painted
    // one and repaints in full.
    update();
}

// A full request stays set until a full paint has finished, so a Refresh(false) that follows it
// cannot cancel it. update() only queues a paint, and several calls may share one.
void SE_ScrollerQt::Refresh(bool full)
{
    if (full)
        m_fullRepaintWanted = true;
    update();
}

void SE_ScrollerQt::ChangeCursor(int32_t cursor)
{
    if (RM_CursorManagerInterface::m_instance)
        RM_CursorManagerInterface::m_instance->ChangeCursor(
            static_cast<RM_CursorManagerInterface::Cursor>(cursor), PL_Window(this));
}

bool SE_ScrollerQt::GetCursorPosition(UT_Point& point)
{
    // The mouse may be outside the widget, so the result can be negative or beyond its size.
    const QPoint local = mapFromGlobal(QCursor::pos());
    point = UT_Point(local.x(), local.y());
    return true;
}

bool SE_ScrollerQt::GetGraphicContext(PL_DeviceContext& dc)
{
    // The painter belongs to this call's caller until ReleaseGraphicContext deletes it, so the two
    // must be paired.
    dc.SetPainter(new QPainter(this));
    return true;
}

void SE_ScrollerQt::ReleaseGraphicContext(PL_DeviceContext& dc)
{
    delete dc.GetPainter();
    dc.SetPainter(nullptr);
}

void SE_ScrollerQt::StartPulse(SE_View* view)
{
    if (!view)
        return;
    // The set holds a view once however often it starts, so one StopPulse ends its pulse.
    m_pulseViews.insert(view);
    if (!m_pulseTimer) {
        m_pulseTimer = new QTimer(this);
        connect(m_pulseTimer, &QTimer::timeout, this, &SE_ScrollerQt::Pulse);
        m_pulseTimer->start(10);
    }
}

void SE_ScrollerQt::StopPulse(SE_View* view)
{
    m_pulseViews.erase(view);
    if (m_pulseViews.empty() && m_pulseTimer) {
        // May run inside the timer's own timeout.
        m_pulseTimer->stop();
        m_pulseTimer->deleteLater();
        // Cleared at once, so that a StartPulse made before the deferred deletion creates a fresh
        // timer.
        m_pulseTimer = nullptr;
    }
}

void SE_ScrollerQt::Pulse()
{
    auto it = m_pulseViews.begin();
    while (it != m_pulseViews.end()) {
        SE_View* view = *it;
        // The view may stop any pulse, its own or the next one's: go on
        // from the first entry after it that is still in the set.
        seScrollerDropped([view] { view->OnPulse(); });
        // The search compares the pointer's value and does not dereference it, so it works even
        // when the view has left the set. With A, B and C in order, if A stops B, the next one is
        // C.
        it = m_pulseViews.upper_bound(view);
    }
}

// True is passed on only from kOff, so a show event after InstallView does not reach the base
// class a second time; false is always passed on.
void SE_ScrollerQt::SetVisible(bool visible)
{
    if (visible) {
        if (m_visibleState != kOff)
            return;
        m_visibleState = kOn;
    }
    SE_View::SetVisible(visible);
}

void SE_ScrollerQt::SetActive(bool active)
{
    if (active) {
        // Activation while the root is not visible is dropped, not remembered for later.
        if (m_activeState != kOff || m_visibleState != kOn)
            return;
        m_activeState = kOn;
    }
    SE_View::SetActive(active);
}

void SE_ScrollerQt::SetEnable(bool enable)
{
    if (enable) {
        if (m_enabledState != kOff)
            return;
        m_enabledState = kOn;
    }
    SE_View::SetEnable(enable);
}

void SE_ScrollerQt::paintEvent(QPaintEvent*)
{
    QPainter widgetPainter(this);
    try {
        const UT_Point imagePosition = m_installedView ? m_installedView->GetImagePosition() : UT_Point(0, 0);
        if (width() == m_paintedWidth && imagePosition == m_paintedImagePosition && !m_fullRepaintWanted
            && !m_bitmap.isNull()) {
            {
                // The inner block ends this painter before the pixmap is copied to the widget.
                QPainter painter(&m_bitmap);
                PL_DeviceContext dc(&painter);
                Draw(dc, true);
            }
            widgetPainter.drawPixmap(0, 0, m_bitmap);
        } else {
            if (width() != m_paintedWidth || m_bitmap.size() != size())
                m_bitmap = QPixmap(size());
            // A widget without area gives a null pixmap, on which no painter can begin.
            if (!m_bitmap.isNull()) {
                QPainter painter(&m_bitmap);
                painter.setBackground(Qt::white);
                painter.eraseRect(painter.viewport());
                PL_DeviceContext dc(&painter);
                Draw(dc, false);
            }
            widgetPainter.drawPixmap(0, 0, m_bitmap);
            // Recorded only after Draw has returned; if it throws, a pending full request stays
            // set for the next paint.
            m_paintedWidth = width();
            m_paintedImagePosition = imagePosition;
            m_fullRepaintWanted = false;
        }
    } catch (...) { }
}

void SE_ScrollerQt::resizeEvent(QResizeEvent*)
{
    seScrollerReported([this] {
        // Must come first, since NotifySubChange computes the scroll range from the view size.
        ResizeViewTo(width(), height());
        if (m_installedView)
            NotifySubChange(nullptr);
    });
}

void SE_ScrollerQt::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    seScrollerReported([this] { SetVisible(true); });
}

void SE_ScrollerQt::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    seScrollerReported([this] { SetVisible(false); });
}

void SE_ScrollerQt::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    seScrollerDropped([this] { SetActive(true); });
}

void SE_ScrollerQt::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    seScrollerDropped([this] { SetActive(false); });
}

void SE_ScrollerQt::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Qt also sends this when a parent is enabled or disabled, so the effective state is read from
    // isEnabled().
    if (event->type() == QEvent::EnabledChange)
        seScrollerDropped([this] { SetEnable(isEnabled()); });
}

void SE_ScrollerQt::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint at = event->position().toPoint();
    // The count is static and keeps its value between events, so each press sets it before the
    // views are called.
    SE_View::sClickCount = 1;
    seScrollerDropped([this, at] { MouseDown(at.x(), at.y()); });
}

void SE_ScrollerQt::mouseDoubleClickEvent(QMouseEvent* event)
{
    // QWidget's own handler would send the double click on as a second
    // press; the views hear it once, as a double click, from any button.
    event->accept();
    const QPoint at = event->position().toPoint();
    SE_View::sClickCount = 2;
    seScrollerDropped([this, at] { MouseDown(at.x(), at.y()); });
}

// The release goes to the view recorded at the press, not to the one now under the mouse, so a
// drag that has left its view still ends.
void SE_ScrollerQt::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !sLastViewClicked)
        return;
    // Cleared first: a view whose release throws must not get the next one.
    SE_View* view = sLastViewClicked;
    sLastViewClicked = nullptr;
    const QPoint at = event->position().toPoint();
    seScrollerDropped([view, at] { view->MouseUp(at.x(), at.y()); });
}

void SE_ScrollerQt::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
    const QPoint at = event->position().toPoint();
    seScrollerDropped([this, at] {
        if (!AdjustCursor(at.x(), at.y()))
            unsetCursor();
    });
}
