/*
 * Watches the events of the whole application and runs the action bound to a key. A key is looked
 * at twice: as a ShortcutOverride it is only claimed, if the accelerator table has an action for
 * it, and as a KeyPress it runs that action and is consumed. Both steps build the sequence with
 * the same function, so they look up the same table entry. Events of other types go to the base
 * class.
 */
#include "KVO_AcceleratorHandler.h"

#include "GUT_Action.h"
#include "GUT_KeyPressValidator.h"
#include "KVOApplication.h"
#include "UI_Accelerators.h"

#include <QApplication>
#include <QKeyEvent>
#include <QStringList>
#include <QWidget>

namespace {

bool IsModifierKey(int key)
{
    // Key 0 and Key_unknown are treated like modifiers, so a press without a usable key gives an
    // empty sequence and is never looked up.
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Meta || key == Qt::Key_Alt
        || key == Qt::Key_AltGr || key == Qt::Key_Super_L || key == Qt::Key_Super_R || key == Qt::Key_Hyper_L
        || key == Qt::Key_Hyper_R || key == Qt::Key_CapsLock || key == 0 || key == Qt::Key_unknown;
}

} // namespace

KVO_AcceleratorHandler::KVO_AcceleratorHandler(QWidget* menuBar, QApplication* application)
    : QObject(application)
    , m_menuBar(menuBar)
{
    setObjectName(QStringLiteral("Accelerator Handler"));
    if (application)
        application->installEventFilter(this);
}

QKeySequence KVO_AcceleratorHandler::SequenceOf(const QKeyEvent& event)
{
    const int key = event.key();
    if (IsModifierKey(key))
        return {};
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    QStringList parts;
    if (modifiers & Qt::ControlModifier)
        parts << QStringLiteral("Ctrl");
    if (modifiers & Qt::AltModifier)
        parts << QStringLiteral("Alt");
    if (modifiers & Qt::ShiftModifier)
        parts << QStringLiteral("Shift");
    if (modifiers & Qt::MetaModifier)
        parts << QStringLiteral("Meta");
    // The key comes last: Key_S with Control and Shift held gives "Ctrl+Shift+S".
    parts << QKeySequence(key).toString(QKeySequence::PortableText);
    return QKeySequence::fromString(parts.join(QLatin1Char('+')), QKeySequence::PortableText);
}

bool KVO_AcceleratorHandler::HasAction(const QKeySequence& sequence) const
{
    auto* application = KVOApplication::Instance();
    if (!application || sequence.isEmpty())
        return false;
    const UI_Accelerators::ActionInfo* info = application->GetAccelerators().GetActionInfo(sequence);
    return info && info->m_action;
}

bool KVO_AcceleratorHandler::eventFilter(QObject* object, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
        return QObject::eventFilter(object, event);
    const QKeySequence sequence = SequenceOf(*static_cast<QKeyEvent*>(event));
    if (type == QEvent::ShortcutOverride) {
        // Claiming the override keeps the toolkit from running the action
        // itself: the key arrives as a key press, decided on below.
        if (HasAction(sequence))
            event->accept();
        return false;
    }
    auto* application = KVOApplication::Instance();
    if (sequence.isEmpty() || !application || application->GetPreventShortcuts())
        return false;
    // Runs for a key without an action too, and before the lookup.
    GUT_KeyPressValidator::GetInstance()->OnValidate();
    const UI_Accelerators::ActionInfo* info = application->GetAccelerators().GetActionInfo(sequence);
    // Returning false lets the key travel on to the widget it was meant for.
    if (!info || !info->m_action)
        return false;
    info->m_action->activateAction();
    return true;
}
