#include "GUT_IdleTimeValidator.h"

#include "GUT_NullTarget.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>

#include <exception>
#include <map>

namespace {

// A validator outlives the application object: one made after it (a
// program that starts its application again) needs the event filter too,
// and a pass armed under the old one never comes.
void FollowApplication(GUT_IdleTimeValidator* validator, bool& pending)
{
    // The application each validator filters; never destroyed, like them.
    static auto* s_filtered = new std::map<const GUT_IdleTimeValidator*, QPointer<QCoreApplication>>;
    QPointer<QCoreApplication>& filtered = (*s_filtered)[validator];
    QCoreApplication* application = QCoreApplication::instance();
    if (application == filtered)
        return;
    filtered = application;
    pending = false;
    if (application)
        application->installEventFilter(validator);
}

} // namespace

GUT_IdleTimeValidator* GUT_IdleTimeValidator::GetInstance()
{
    // Never destroyed, like the connections it holds.
    static GUT_IdleTimeValidator* s_instance = new GUT_IdleTimeValidator;
    FollowApplication(s_instance, s_instance->m_pending);
    return s_instance;
}

GUT_IdleTimeValidator::GUT_IdleTimeValidator()
{
    FollowApplication(this, m_pending);
}

void GUT_IdleTimeValidator::ConnectItem(QObject* object, const char* slot)
{
    FollowApplication(this, m_pending);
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
