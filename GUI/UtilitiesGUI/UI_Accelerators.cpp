/*
 * Keeps a table from action id to its details and moves shortcuts between the live actions, the
 * preferences and maps that a caller edits. The current shortcut is held by the action, not the
 * table, so lookups by key and saving read it from there. Add records the action's shortcut as the
 * default, so it must run before LoadSettings puts the user's choice on the action. A caller can
 * fill a map with GetKeySequenceMap, overwrite it with LoadFromDefaults and apply it with
 * LoadFromKeySequenceMap.
 */
#include "UI_Accelerators.h"

#include "GUT_Action.h"
#include "PR_Preferences.h"

#include <QAction>

#include <utility>
#include <vector>

namespace {

const char16_t kSection[] = u"Shortcut";

// Stored shortcuts are in the portable form: the native one is translated
// and would not read back after the user changes the language. A lone
// comma is doubled.
QString StoredText(const QKeySequence& sequence)
{
    const QString text = sequence.toString(QKeySequence::PortableText);
    // A comma also separates the keys of one sequence in this form, so a single one is ambiguous.
    return text == QLatin1String(",") ? QStringLiteral(",,") : text;
}

// Tells a deliberate empty text, which means no shortcut, from a text that fails to parse. Parsing
// can fail as an empty sequence or as an unknown key in any position, so both are tested.
bool IsReadable(const QString& text, const QKeySequence& sequence)
{
    if (text.isEmpty())
        return true;
    if (sequence.isEmpty())
        return false;
    for (int i = 0; i < sequence.count(); ++i) {
        if (sequence[i].key() == Qt::Key_unknown)
            return false;
    }
    return true;
}

} // namespace

void UI_Accelerators::Add(
    const QString& id, Mode mode, const QString& category, const QString& description, GUT_Action* action)
{
    auto info = std::make_unique<ActionInfo>();
    info->m_mode = mode;
    info->m_category = category;
    info->m_description = description;
    info->m_defaultKeySequence = action ? action->accel() : QKeySequence();
    info->m_action = action;
    // Replacing an entry destroys its old ActionInfo, so pointers handed out by GetActionInfo for
    // that id dangle.
    m_actions[id] = std::move(info);
}

UI_Accelerators::ActionInfo* UI_Accelerators::GetActionInfo(const QString& id) const
{
    const auto found = m_actions.find(id);
    return found == m_actions.end() ? nullptr : found->second.get();
}

UI_Accelerators::ActionInfo* UI_Accelerators::GetActionInfo(const QKeySequence& sequence) const
{
    if (sequence.isEmpty())
        return nullptr;
    // Modes are not compared: if two actions in different modes share a shortcut, the one with the
    // smaller id is returned.
    for (const auto& [id, info] : m_actions) {
        if (info->m_action && info->m_action->accel() == sequence)
            return info.get();
    }
    return nullptr;
}

GUT_Action* UI_Accelerators::GetAction(const QString& id) const
{
    const ActionInfo* info = GetActionInfo(id);
    return info ? info->m_action : nullptr;
}

bool UI_Accelerators::GetActionMode(const QString& id, Mode& mode) const
{
    const ActionInfo* info = GetActionInfo(id);
    // An unknown id leaves the output argument untouched.
    if (!info)
        return false;
    mode = info->m_mode;
    return true;
}

bool UI_Accelerators::GetActionDescription(const QString& id, QString& description) const
{
    const ActionInfo* info = GetActionInfo(id);
    if (!info)
        return false;
    description = info->m_description;
    return true;
}

void UI_Accelerators::GetCategories(Mode mode, std::set<QString>& categories) const
{
    categories.clear();
    for (const auto& [id, info] : m_actions) {
        if (info->m_mode == mode)
            categories.insert(info->m_category);
    }
}

void UI_Accelerators::GetActionIds(Mode mode, const QString& category, std::set<QString>& ids) const
{
    ids.clear();
    for (const auto& [id, info] : m_actions) {
        if (info->m_mode == mode && info->m_category == category)
            ids.insert(id);
    }
}

void UI_Accelerators::GetKeySequenceMap(KeySequenceMap& map) const
{
    map.clear();
    for (const auto& [id, info] : m_actions)
        map[id] = {info->m_action ? info->m_action->accel() : QKeySequence(), info->m_mode};
}

void UI_Accelerators::LoadFromDefaults(KeySequenceMap& map) const
{
    // The map is not cleared, unlike in GetKeySequenceMap, so the defaults are merged into what it
    // holds.
    for (const auto& [id, info] : m_actions)
        map[id] = {info->m_defaultKeySequence, info->m_mode};
}

void UI_Accelerators::LoadFromKeySequenceMap(const KeySequenceMap& map)
{
    for (const auto& [id, entry] : map) {
        // The mode in the entry is ignored, and an id whose entry has no action is skipped.
        if (GUT_Action* action = GetAction(id))
            action->setAccel(entry.first);
    }
}

std::map<QString, const QAction*> UI_Accelerators::GetSimpleActionMap() const
{
    std::map<QString, const QAction*> map;
    // Ids without an action stay in the map with a null pointer.
    for (const auto& [id, info] : m_actions)
        map[id] = info->m_action ? info->m_action->GetQAction() : nullptr;
    return map;
}

void UI_Accelerators::LoadSettings()
{
    PR_Preferences& preferences = PR_Preferences::GetInstance();
    for (const auto& [id, info] : m_actions) {
        if (!info->m_action)
            continue;
        const UT_String current(StoredText(info->m_action->accel()));
        const QString text = preferences.LoadUserPref(kSection, UT_String(id), current).ToQString();
        const QKeySequence sequence = QKeySequence::fromString(text, QKeySequence::PortableText);
        // A text that does not read as keys keeps the shortcut the action
        // has; an empty one removes it.
        if (IsReadable(text, sequence))
            info->m_action->setAccel(sequence);
    }
}

void UI_Accelerators::SaveSettings() const
{
    // One write for every shortcut: a synced settings file a shortcut made
    // quitting slow.
    std::vector<std::pair<UT_String, UT_String>> values;
    values.reserve(m_actions.size());
    for (const auto& [id, info] : m_actions) {
        // An entry without an action is stored as empty text, whereas LoadSettings skips it.
        const QKeySequence sequence = info->m_action ? info->m_action->accel() : QKeySequence();
        values.emplace_back(UT_String(id), UT_String(StoredText(sequence)));
    }
    PR_Preferences::GetInstance().StoreUserPrefs(kSection, values);
}

// Matches whole sequences exactly: Ctrl+Q is refused, while Ctrl+Shift+Q or Shift+Up passes.
bool UI_Accelerators::IsProhibited(const QKeySequence& sequence)
{
    static const QKeySequence prohibited[] = {
        QKeySequence(Qt::Key_Up),
        QKeySequence(Qt::Key_Down),
        QKeySequence(Qt::Key_Left),
        QKeySequence(Qt::Key_Right),
        QKeySequence(Qt::CTRL | Qt::Key_Q),
        QKeySequence(Qt::CTRL | Qt::Key_Comma),
    };
    for (const QKeySequence& key : prohibited) {
        if (sequence == key)
            return true;
    }
    return false;
}
