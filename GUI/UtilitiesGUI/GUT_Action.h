#pragma once

#include "GUT_ActionTarget.h"
#include "UT_String.h"

#include <QKeySequence>
#include <QObject>

#include <functional>
#include <string>
#include <vector>

class QAction;
class QIcon;
class QWidget;

// A command as the user sees it: a toolkit action (text, shortcut, icon,
// check state) bound to a target and a slot name. Triggering it performs
// the slot through the chain of command; validating it asks the object
// that would perform it for the command's state through the update slot.
// Menus validate their actions when they open, tool bars and tool buttons
// at idle time, and actions with a shortcut after key presses.
class GUT_Action : public QObject
{
    Q_OBJECT

public:
    GUT_Action(const QString& text, QKeySequence accel, QObject* parent, const char* name);

    // `slot` is encoded ("1OnCut()"); the update slot follows from it.
    void Connect(const GUT_ActionTarget& target, const char* slot);
    const GUT_ActionTarget& GetTarget() const { return m_target; }
    const std::string& GetSlot() const { return m_slot; }
    const std::string& GetUpdateSlot() const { return m_updateSlot; }

    void SetIconName(const UT_String& icon, const UT_String& iconToggle);
    const UT_String& GetIconName() const { return m_iconName; }
    const UT_String& GetIconNameToggle() const { return m_iconNameToggle; }

    // Builds the icon of an action from its icon names: (icon, toggled
    // icon, checkable, fade colour). The theme's icon loaders install it;
    // without one the names are only kept.
    using IconSetLoader = std::function<QIcon(const UT_String&, const UT_String&, bool, unsigned)>;
    static void SetIconSetLoader(IconSetLoader loader);

    void setAccel(const QKeySequence& accel);
    QKeySequence accel() const;

    virtual void setToggleAction(bool toggle);
    bool isToggleAction() const;
    bool isOn() const;
    bool isEnabled() const;
    QString text() const;
    QString toolTip() const;
    QString whatsThis() const;
    void setToolTip(const QString& text);
    void setStatusTip(const QString& text);
    void setWhatsThis(const QString& text);

    // Adds the action to a menu, a tool bar or a tool button (other
    // widgets take nothing) and shows it enabled and unchecked until the
    // next validation.
    void addTo(QWidget* widget, bool unused = false);

    QAction* GetQAction() const { return m_action; }

Q_SIGNALS:
    // The command was performed.
    void activated();

public Q_SLOTS:
    void activateAction();
    void validateAction();
    void toolbarDestroyed(QObject* toolbar);

private:
    void Validate(bool forMenu);
    void WatchKeyPresses();

    QAction* m_action;
    GUT_ActionTarget m_target;
    std::string m_slot;
    std::string m_updateSlot;
    UT_String m_iconName;
    UT_String m_iconNameToggle;
    // The tool bars and tool buttons that show the action: it is validated
    // at idle time while any of them is left.
    std::vector<QObject*> m_shownOn;
};
