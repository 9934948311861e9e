#pragma once

#include "GUT_ActionTarget.h"
#include "UT_String.h"

#include <QKeySequence>
#include <QMenu>

#include <map>
#include <string>

// A menu of the menu definition files. Besides shared GUT_Action entries it
// holds numbered items defined inline (text, shortcut text, target, slot),
// which it validates itself when it opens and whose slots it performs
// through the chain of command when they are chosen. The number of an item
// is its QAction's data.
class GUT_PopupMenu : public QMenu
{
    Q_OBJECT

public:
    struct ActionInvoker
    {
        GUT_ActionTarget m_target;
        std::string m_slot;
        std::string m_updateSlot;
    };

    GUT_PopupMenu(QWidget* parent, const char* name);

    // Adds an item showing `text` and, when `accel` has a key, a tab and
    // the shortcut's text (shown only: no key is bound). `id` -1 lets the
    // menu number the item; `index` -1 appends. Returns the item's number.
    // An item whose number is taken shows, but the earlier command stays.
    int InsertItem(const UT_String& text, const GUT_ActionTarget& target, const char* slot,
        const QKeySequence& accel = QKeySequence(), int index = -1, int id = -1);

    // The first menu among the children of `object`, depth first, whose
    // title read as Latin-1 text is `title`; null when none.
    static QObject* FindItem(const QObject* object, const QString& title);

Q_SIGNALS:
    // An inline item was chosen.
    void activated(int id);

public Q_SLOTS:
    void validateMenu();
    void activateAction(int id);

private:
    void ItemTriggered(QAction* action);

    std::map<int, ActionInvoker> m_invokers;
    int m_nextAutomaticId = -2;
};
