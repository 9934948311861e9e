/*
 * Runs a menu's inline items as commands. Each item's number links its action to a stored target
 * and slot; opening the menu asks the chain of command for each state and copies it to the
 * actions, and choosing an item sends its number through a signal back to the menu, which performs
 * the slot. Exceptions from either path are caught and reported here.
 */
#include "GUT_PopupMenu.h"

#include "GUT_ActionTargetList.h"
#include "GUT_CmdUI.h"
#include "GUT_NullTarget.h"

#include <QAction>

#include <exception>
#include <vector>

namespace {

// An inline item's text without the shortcut shown after its tab.
QString Label(const QString& text)
{
    // Without a tab the index is -1, for which the whole text is returned.
    return text.left(text.indexOf(QLatin1Char('\t')));
}

QString Shortcut(const QString& text)
{
    const qsizetype tab = text.indexOf(QLatin1Char('\t'));
    // The tab stays with the shortcut, so "Save\tCtrl+S" splits into "Save" and "\tCtrl+S" and can
    // be joined again directly.
    return tab < 0 ? QString() : text.mid(tab);
}

} // namespace

GUT_PopupMenu::GUT_PopupMenu(QWidget* parent, const char* name)
    : QMenu(QString::fromUtf8(name ? name : ""), parent)
{
    connect(this, &QMenu::aboutToShow, this, &GUT_PopupMenu::validateMenu);
    connect(this, &QMenu::triggered, this, &GUT_PopupMenu::ItemTriggered);
    connect(this, &GUT_PopupMenu::activated, this, &GUT_PopupMenu::activateAction);
}

int GUT_PopupMenu::InsertItem(const UT_String& text, const GUT_ActionTarget& target, const char* slot,
    const QKeySequence& accel, int index, int id)
{
    QString shown = text.ToQString();
    if (!accel.isEmpty() && accel[0].toCombined() != 0)
        shown += QLatin1Char('\t') + accel.toString(QKeySequence::NativeText);
    if (id == -1) {
        // Automatic numbers run downwards from -2, as -1 is the request for one. Numbers already
        // given explicitly are skipped.
        while (m_invokers.count(m_nextAutomaticId))
            --m_nextAutomaticId;
        id = m_nextAutomaticId--;
    }
    // The menu as parent owns the action and also marks it as an inline item, which the later
    // checks rely on.
    auto* item = new QAction(shown, this);
    item->setData(id);
    const QList<QAction*> present = actions();
    // An index outside the present items gives null, and inserting before null appends.
    QAction* before = index >= 0 && index < present.size() ? present.at(index) : nullptr;
    insertAction(before, item);

    ActionInvoker invoker;
    invoker.m_target = target;
    invoker.m_slot = slot ? slot : "";
    invoker.m_updateSlot = GUT_NullTarget::GenerateUpdateSlotName(invoker.m_slot);
    m_invokers.emplace(id, std::move(invoker));
    return id;
}

void GUT_PopupMenu::ItemTriggered(QAction* action)
{
    // A submenu's items are reported to its parent menus too: only this
    // menu's own items count here.
    if (action->parent() != this || !action->data().isValid())
        return;
    Q_EMIT activated(action->data().toInt());
}

void GUT_PopupMenu::validateMenu()
{
    // Items of the same number share one command, and so one state.
    std::multimap<int, QAction*> items;
    for (QAction* action : actions()) {
        if (action->parent() == this && action->data().isValid())
            items.emplace(action->data().toInt(), action);
    }
    for (auto& [id, invoker] : m_invokers) {
        // Each command starts from a fresh state, which is also what its items get when the target
        // cannot be resolved.
        GUT_CmdUI state;
        if (GUT_ActionTargetList::ResolveTarget(invoker.m_target)) {
            try {
                GUT_NullTarget::ValidateAction(
                    invoker.m_target.GetObject(), invoker.m_slot, invoker.m_updateSlot, state);
            } catch (const std::exception& error) {
                // Discards whatever the update slot had set before it threw.
                state = GUT_CmdUI();
                GUT_ReportCommandFailure(error.what(), invoker.m_slot, true);
            } catch (...) {
                state = GUT_CmdUI();
                GUT_ReportCommandFailure("unknown error", invoker.m_slot, true);
            }
        }
        const auto [first, last] = items.equal_range(id);
        for (auto it = first; it != last; ++it) {
            QAction* item = it->second;
            if (item->isEnabled() != state.IsEnabled())
                item->setEnabled(state.IsEnabled());
            if (item->isChecked() != state.IsMenuChecked()) {
                // An action has to be checkable before it can show a check mark.
                item->setCheckable(true);
                item->setChecked(state.IsMenuChecked());
            }
            // The shortcut shown after the tab stays.
            const QString label = state.GetText().ToQString();
            // A state text "Undo Typing" turns "Undo\tCtrl+Z" into "Undo Typing\tCtrl+Z". An empty
            // text keeps the present label.
            if (!label.isEmpty() && label != Label(item->text()))
                item->setText(label + Shortcut(item->text()));
        }
    }
}

void GUT_PopupMenu::activateAction(int id)
{
    const auto found = m_invokers.find(id);
    if (found == m_invokers.end())
        return;
    ActionInvoker& invoker = found->second;
    // The target is resolved again because it may have changed since the menu opened.
    if (!GUT_ActionTargetList::ResolveTarget(invoker.m_target))
        return;
    try {
        GUT_NullTarget::PerformAction(invoker.m_target.GetObject(), invoker.m_slot);
    } catch (const std::exception& error) {
        GUT_ReportCommandFailure(error.what(), invoker.m_slot, false);
    } catch (...) {
        GUT_ReportCommandFailure("unknown error", invoker.m_slot, false);
    }
}

QObject* GUT_PopupMenu::FindItem(const QObject* object, const QString& title)
{
    if (!object)
        return nullptr;
    for (QObject* child : object->children()) {
        if (qobject_cast<QAction*>(child))
            continue;
        if (auto* menu = qobject_cast<QMenu*>(child)) {
            // The title makes a round trip through Latin-1, so characters outside that set do not
            // survive for the comparison.
            if (QString::fromLatin1(menu->title().toLatin1()) == title)
                return menu;
        }
        // The search also descends into menus whose title did not match, so nested submenus are
        // found.
        if (QObject* found = FindItem(child, title))
            return found;
    }
    return nullptr;
}
