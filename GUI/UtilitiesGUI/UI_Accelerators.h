#pragma once

#include <QKeySequence>
#include <QString>

#include <map>
#include <memory>
#include <set>
#include <utility>

class GUT_Action;
class QAction;

// The application's table of every action by id, with the shortcut the
// action definition file gave it, so the user can reassign shortcuts and
// return to the defaults. The user's shortcuts live in the preferences,
// section "Shortcut", one text per action id.
class UI_Accelerators
{
public:
    // Groups the actions on the shortcut page; shortcuts of two different
    // modes other than global do not conflict.
    enum Mode : int
    {
        kGlobal = 0,
        kDrawingMode = 1,
        kScenePlanningMode = 2,
        kOther = 3
    };

    struct ActionInfo
    {
        Mode m_mode = kGlobal;
        QString m_category;
        QString m_description;
        // The shortcut the action had when it was added.
        QKeySequence m_defaultKeySequence;
        // Not owned: actions are children of the menu bar.
        GUT_Action* m_action = nullptr;
    };

    using KeySequenceMap = std::map<QString, std::pair<QKeySequence, Mode>>;

    UI_Accelerators() = default;
    UI_Accelerators(const UI_Accelerators&) = delete;
    UI_Accelerators& operator=(const UI_Accelerators&) = delete;

    // Replaces an entry of the same id.
    void Add(const QString& id, Mode mode, const QString& category, const QString& description, GUT_Action* action);

    ActionInfo* GetActionInfo(const QString& id) const;
    // The first entry in id order whose action has this shortcut; null for
    // none and for the empty sequence.
    ActionInfo* GetActionInfo(const QKeySequence& sequence) const;
    GUT_Action* GetAction(const QString& id) const;
    bool GetActionMode(const QString& id, Mode& mode) const;
    bool GetActionDescription(const QString& id, QString& description) const;
    void GetCategories(Mode mode, std::set<QString>& categories) const;
    void GetActionIds(Mode mode, const QString& category, std::set<QString>& ids) const;

    // Every id's current shortcut and mode.
    void GetKeySequenceMap(KeySequenceMap& map) const;
    // Every id's default shortcut and mode; entries of other ids stay.
    void LoadFromDefaults(KeySequenceMap& map) const;
    // Gives the actions of the map's ids their shortcuts; other ids are
    // ignored.
    void LoadFromKeySequenceMap(const KeySequenceMap& map);
    std::map<QString, const QAction*> GetSimpleActionMap() const;

    // Applies the user's stored shortcuts (after the actions are loaded).
    void LoadSettings();
    // Stores every action's shortcut (when the application ends).
    void SaveSettings() const;

    // The bare arrow keys, Ctrl+Q and Ctrl+, cannot be assigned.
    static bool IsProhibited(const QKeySequence& sequence);

private:
    std::map<QString, std::unique_ptr<ActionInfo>> m_actions;
};
