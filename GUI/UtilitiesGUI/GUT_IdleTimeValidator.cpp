#include "GUT_IdleTimeValidator.h"

#include "GUT_NullTarget.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>

#include <exception>

GUT_IdleTimeValidator* GUT_IdleTimeValidator::GetInstance()
{
    // Never destroyed, like the connections it holds.
    static GUT_IdleTimeValidator* s_instance = new GUT_IdleTimeValidator;
    return s_instance;
}

GUT_IdleTimeValidator::GUT_IdleTimeValidator()
{
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installEventFilter(this);
}

void GUT_IdleTimeValidator::ConnectItem(QObject* object, const char* slot)
{
    if (!object || !slot)
        return;
    disconnect(this, SIGNAL(validate()), object, slot);
    connect(this, SIGNAL(validate()), object, slot);
}

void GUT_IdleTimeValidator::DisconnectItem(QObject* object, const char* slot)
{
    if (!object || !slot)
        return;
    disconnect(this, SIGNAL(validate()), object, slot);
}

bool GUT_IdleTimeValidator::eventFilter(QObject* watched, QEvent* event)
{
    // The validator's own timer call is no user event: counted, it would
    // arm the next pass from every pass, for ever.
    if (watched == this || !CanArm())
        return false;
    switch (event->type()) {
    case QEvent::Paint:
    case QEvent::MouseMove:
    case QEvent::TabletMove:
    case QEvent::TabletPress:
    case QEvent::ChildRemoved:
        return false;
    default:
        if (event->type() < QEvent::User)
            Arm();
        return false;
    }
}

void GUT_IdleTimeValidator::OnValidate()
{
    struct ClearPending
    {
        bool& pending;
        ~ClearPending() { pending = false; }
    } clear {m_pending};
    try {
        Q_EMIT validate();
    } catch (const std::exception& error) {
        GUT_ReportCommandFailure(error.what(), "validate()", true);
    } catch (...) {
        GUT_ReportCommandFailure("unknown error", "validate()", true);
    }
}

bool GUT_IdleTimeValidator::CanArm() const
{
    return !m_pending && !QApplication::activePopupWidget();
}

void GUT_IdleTimeValidator::Arm()
{
    m_pending = true;
    QTimer::singleShot(0, this, &GUT_IdleTimeValidator::RunArmedPass);
}

void GUT_IdleTimeValidator::RunArmedPass()
{
    // A direct call ran the pass already.
    if (!m_pending)
        return;
    // The events that open a menu arm a pass before the menu shows; run
    // under it, the pass would put the buttons' check marks into the
    // menu the menu itself just validated.
    if (QApplication::activePopupWidget()) {
        m_pending = false;
        return;
    }
    OnValidate();
}
