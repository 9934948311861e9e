/*
 * Maps a caller's unsigned range onto a Qt progress dialog whose own bar runs from 0 to the
 * range's length, with the lower bound kept aside as an offset. With SetRange(10, 30, 5),
 * SetPos(15) puts the bar at 5, NextStep moves it to 10 and GetUpper gives 30. Call SetRange
 * before setting positions, since they are checked against it. Closing the window or pressing
 * Escape ends in cancel(), which Cancelled reports, unless cancelling is disallowed.
 */
#include "GUT_ProgressWnd.h"

#include "UT_LoadString.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMainWindow>
#include <QWindowStateChangeEvent>

#include <algorithm>
#include <climits>
#include <cstdint>

GUT_ProgressWnd::GUT_ProgressWnd(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QProgressDialog(parent, flags | Qt::Dialog | Qt::WindowMinimizeButtonHint)
{
    setObjectName(QString::fromUtf8(name));
    if (modal) {
        setWindowModality(Qt::ApplicationModal);
        setAutoClose(false);
    }
    setMinimumDuration(0);
    setCancelButtonText(UT_LoadString(u"Cancel").ToQString());
}

GUT_ProgressWnd::~GUT_ProgressWnd() = default;

void GUT_ProgressWnd::Show()
{
    show();
    // Qt's value is -1 until one is set, which is below the minimum of 0.
    if (value() < minimum())
        SetPos(m_lower);
}

void GUT_ProgressWnd::SetRange(unsigned lower, unsigned upper, unsigned step)
{
    m_lower = lower;
    m_step = step;
    // A range given upside down is empty; the bar holds at most INT_MAX.
    const unsigned length = upper > lower ? std::min<unsigned>(upper - lower, INT_MAX) : 0;
    setRange(0, static_cast<int>(length));
}

unsigned GUT_ProgressWnd::GetUpper() const
{
    return m_lower + static_cast<unsigned>(maximum());
}

void GUT_ProgressWnd::NextStep()
{
    // A bar that has not started counts from its empty position.
    const int64_t next = int64_t {std::max(value(), 0)} + m_step;
    // A step past the end is dropped, not clamped: length 10 and step 3 stop at 9. The 64-bit sum
    // cannot overflow.
    if (next <= maximum())
        setValue(static_cast<int>(next));
}

bool GUT_ProgressWnd::Cancelled() const
{
    return wasCanceled();
}

void GUT_ProgressWnd::SetPos(unsigned pos)
{
    // Testing the lower bound first keeps the unsigned subtraction below from wrapping.
    if (pos < m_lower || int64_t {pos} - m_lower > maximum())
        return;
    // On a modal dialog setValue handles pending events itself, so other slots can run before this
    // returns.
    setValue(static_cast<int>(pos - m_lower));
}

void GUT_ProgressWnd::PeekAndPump()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void GUT_ProgressWnd::SetMsg(const UT_String& text)
{
    setLabelText(text.ToQString());
}

void GUT_ProgressWnd::setCaption(const UT_String& caption)
{
    setWindowTitle(caption.ToQString());
}

void GUT_ProgressWnd::DisallowCancel()
{
    m_cancelAllowed = false;
    setCancelButton(nullptr);
}

QSize GUT_ProgressWnd::sizeHint() const
{
    return QProgressDialog::sizeHint() + QSize(64, 0);
}

QWidget* GUT_ProgressWnd::MainWidget() const
{
    if (QWidget* owner = parentWidget())
        return owner->window();
    for (QWidget* top : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(top))
            return top;
    return nullptr;
}

bool GUT_ProgressWnd::event(QEvent* event)
{
    if (event->type() == QEvent::WindowStateChange) {
        if (QWidget* main = MainWidget()) {
            const Qt::WindowStates before = static_cast<QWindowStateChangeEvent*>(event)->oldState();
            if (windowState() == Qt::WindowMinimized) {
                // The state is read before minimising, or restoring would bring back a minimised
                // window.
                m_mainWindowState = main->windowState();
                main->setWindowState(Qt::WindowMinimized);
            } else if (before == Qt::WindowMinimized) {
                main->setWindowState(m_mainWindowState);
            }
        }
    }
    return QProgressDialog::event(event);
}

void GUT_ProgressWnd::closeEvent(QCloseEvent* event)
{
    if (!m_cancelAllowed) {
        // Hidden, not cancelled: the operation goes on.
        event->accept();
        return;
    }
    QProgressDialog::closeEvent(event);
    cancel();
}

void GUT_ProgressWnd::reject()
{
    if (!m_cancelAllowed)
        return;
    // Rejecting the dialog merely hides it; cancel() sets the flag that Cancelled reads.
    QProgressDialog::reject();
    cancel();
}
