/*
 * Keeps a QAction in step with the command behind it. Connect() stores the target and the slot
 * names, addTo() chooses which event leads to validation, and each of those events ends in
 * Validate(), which fetches the command's state and copies it to the QAction. A trigger runs
 * activateAction(), which validates, performs the slot, then validates again. The one QAction is
 * shared by the menus and buttons that show it, so a change made for one of them is seen in the
 * others.
 */
#include "GUT_Action.h"

#include "GUT_ActionTargetList.h"
#include "GUT_CmdUI.h"
#include "GUT_IdleTimeValidator.h"
#include "GUT_KeyPressValidator.h"
#include "GUT_NullTarget.h"

#include <QAction>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QPalette>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <exception>

namespace {

GUT_Action::IconSetLoader& Loader()
{
    // Created on first use, so a loader can be installed even while other static objects are still
    // being set up.
    static GUT_Action::IconSetLoader s_loader;
    return s_loader;
}

bool HasFirstKey(const QKeySequence& sequence)
{
    // A sequence can be non-empty and still hold key code 0, which counts as no shortcut here.
    return !sequence.isEmpty() && sequence[0].toCombined() != 0;
}

} // namespace

GUT_Action::GUT_Action(const QString& text, QKeySequence accel, QObject* parent, const char* name)
    : QObject(parent)
    , m_action(new QAction(text, this))
{
    setObjectName(QString::fromLatin1(name ? name : ""));
    m_action->setObjectName(objectName());
    m_action->setShortcut(accel);
    connect(m_action, &QAction::triggered, this, &GUT_Action::activateAction);
    if (HasFirstKey(accel))
        WatchKeyPresses();
}

// A null slot is stored as an empty name, and both activateAction() and Validate() return at once
// on an empty name, so such an action does nothing.
void GUT_Action::Connect(const GUT_ActionTarget& target, const char* slot)
{
    m_target = target;
    m_slot = slot ? slot : "";
    m_updateSlot = GUT_NullTarget::GenerateUpdateSlotName(m_slot);
}

void GUT_Action::SetIconName(const UT_String& icon, const UT_String& iconToggle)
{
    m_iconName = icon;
    m_iconNameToggle = iconToggle;
    // The names are stored before this test, but no icon is built later on its own: an action
    // named before the loader is installed needs another SetIconName() call.
    if (icon.empty() || !Loader())
        return;
    const unsigned colour = QGuiApplication::palette().color(QPalette::Current, QPalette::Button).rgba();
    // The check property is read at this moment, so setToggleAction() has to come before
    // SetIconName() if the icon depends on it.
    m_action->setIcon(Loader()(icon, iconToggle, m_action->isCheckable(), colour));
}

void GUT_Action::SetIconSetLoader(IconSetLoader loader)
{
    Loader() = std::move(loader);
}

void GUT_Action::setAccel(const QKeySequence& accel)
{
    m_action->setShortcut(accel);
    // Key presses are watched only while there is a shortcut they could trigger; an empty one
    // takes the action off the validator again.
    if (HasFirstKey(accel))
        WatchKeyPresses();
    else
        GUT_KeyPressValidator::GetInstance()->DisconnectItem(this, SLOT(validateAction()));
}

QKeySequence GUT_Action::accel() const
{
    return m_action->shortcut();
}

void GUT_Action::setToggleAction(bool toggle)
{
    m_action->setCheckable(toggle);
}

bool GUT_Action::isToggleAction() const
{
    return m_action->isCheckable();
}

bool GUT_Action::isOn() const
{
    return m_action->isChecked();
}

bool GUT_Action::isEnabled() const
{
    return m_action->isEnabled();
}

QString GUT_Action::text() const
{
    return m_action->text();
}

QString GUT_Action::toolTip() const
{
    return m_action->toolTip();
}

QString GUT_Action::whatsThis() const
{
    return m_action->whatsThis();
}

void GUT_Action::setToolTip(const QString& text)
{
    m_action->setToolTip(text);
}

void GUT_Action::setStatusTip(const QString& text)
{
    m_action->setStatusTip(text);
}

void GUT_Action::setWhatsThis(const QString& text)
{
    m_action->setWhatsThis(text);
}

void GUT_Action::addTo(QWidget* widget, bool)
{
    if (auto* menu = qobject_cast<QMenu*>(widget)) {
        menu->addAction(m_action);
        // The unique connection keeps it at one validation per opening when the action is added to
        // the same menu twice.
        connect(menu, &QMenu::aboutToShow, this, &GUT_Action::validateAction, Qt::UniqueConnection);
    } else if (qobject_cast<QToolBar*>(widget) || qobject_cast<QToolButton*>(widget)) {
        if (auto* button = qobject_cast<QToolButton*>(widget))
            button->setDefaultAction(m_action);
        else
            widget->addAction(m_action);
        GUT_IdleTimeValidator::GetInstance()->ConnectItem(this, SLOT(validateAction()));
        // Unlike the menu connection, this one is not unique by itself; the search keeps a widget
        // from being listed and connected twice.
        if (std::find(m_shownOn.begin(), m_shownOn.end(), widget) == m_shownOn.end()) {
            m_shownOn.push_back(widget);
            connect(widget, &QObject::destroyed, this, &GUT_Action::toolbarDestroyed);
        }
    } else {
        return;
    }
    m_action->setEnabled(true);
    m_action->setChecked(false);
}

void GUT_Action::toolbarDestroyed(QObject* toolbar)
{
    // The widget is already being destroyed when this arrives, so its pointer is only compared and
    // must not be used as a widget.
    std::erase(m_shownOn, toolbar);
    // Other tool bars and buttons may still show the action: they need it
    // validated as before.
    if (m_shownOn.empty())
        GUT_IdleTimeValidator::GetInstance()->DisconnectItem(this, SLOT(validateAction()));
}

void GUT_Action::validateAction()
{
    // A menu about to show asks for its check marks; everything else
    // (idle time, key presses, a direct call) for the buttons'.
    Validate(qobject_cast<QMenu*>(sender()) != nullptr);
}

// Qt has already flipped the check mark of a checkable action when it emits triggered. The first
// Validate() sets it back to what the command reports, before the command runs.
void GUT_Action::activateAction()
{
    if (m_slot.empty() || !GUT_ActionTargetList::ResolveTarget(m_target))
        return;
    // The state on show may be older than the last change in the program, so the command is asked
    // again and does not run if it is disabled by now.
    Validate(false);
    if (!m_action->isEnabled())
        return;
    // Exceptions end here because Qt does not support them passing through its signal delivery.
    // After a failure, activated() is not emitted.
    try {
        GUT_NullTarget::PerformAction(m_target.GetObject(), m_slot);
    } catch (const std::exception& error) {
        GUT_ReportCommandFailure(error.what(), m_slot, false);
        return;
    } catch (...) {
        GUT_ReportCommandFailure("unknown error", m_slot, false);
        return;
    }
    // The command may have changed its own state and that of others (a tool
    // button's check mark moves to the chosen tool).
    Validate(false);
    GUT_IdleTimeValidator::GetInstance()->RequestPass();
    Q_EMIT activated();
}

void GUT_Action::Validate(bool forMenu)
{
    if (m_slot.empty())
        return;
    GUT_CmdUI state;
    // The target is resolved anew each time, since the object that answers may change between
    // calls. If none is found, the default state is applied as it stands.
    if (GUT_ActionTargetList::ResolveTarget(m_target)) {
        try {
            GUT_NullTarget::ValidateAction(m_target.GetObject(), m_slot, m_updateSlot, state);
        } catch (const std::exception& error) {
            // The update slot may have filled in part of the state before it threw, so the state
            // is reset to the defaults.
            state = GUT_CmdUI();
            GUT_ReportCommandFailure(error.what(), m_slot, true);
        } catch (...) {
            state = GUT_CmdUI();
            GUT_ReportCommandFailure("unknown error", m_slot, true);
        }
    }
    if (m_action->isEnabled() != state.IsEnabled())
        m_action->setEnabled(state.IsEnabled());
    // A command can report different check marks for menus and for buttons. There is one QAction
    // for both, so the latest validation decides which is shown.
    const bool checked = forMenu ? state.IsMenuChecked() : state.IsChecked();
    if (m_action->isChecked() != checked) {
        // Check marks need a checkable action. It is made checkable when its check state first has
        // to change, and stays so; a command that never reports a check keeps its plain look.
        m_action->setCheckable(true);
        m_action->setChecked(checked);
    }
    // An empty text means no wish to change it, so a text set by an earlier validation stays.
    if (!state.GetText().empty()) {
        const QString text = state.GetText().ToQString();
        if (m_action->text() != text)
            m_action->setText(text);
    }
}

void GUT_Action::WatchKeyPresses()
{
    GUT_KeyPressValidator::GetInstance()->ConnectItem(this, SLOT(validateAction()));
}
