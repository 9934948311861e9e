#pragma once

#include <QObject>

#include <map>
#include <set>
#include <string>

class GUT_ActionTarget;

// The registry of named command targets. Objects that commands address by
// name register themselves with their object name set; a later object of
// the same name replaces the earlier one. One instance for the whole run.
class GUT_ActionTargetList : public QObject
{
    Q_OBJECT

public:
    static GUT_ActionTargetList* GetInstance();

    // Null is ignored. The object leaves the registry when it is destroyed.
    static void RegisterTarget(QObject* object);
    // Removes the entry under the object's name, whatever object it holds,
    // and every other entry that still holds this object; targets that had
    // resolved to it lose the object and keep their name.
    static void UnregisterTarget(QObject* object);
    // True when the target has an object or is empty; otherwise looks its
    // name up and stores the object found in the target ("qApp" is the
    // application). False when the name is not registered.
    static bool ResolveTarget(GUT_ActionTarget& target);

public Q_SLOTS:
    void TargetDestroyed(QObject* object);

private:
    friend class GUT_ActionTarget;

    GUT_ActionTargetList() = default;

    std::map<std::string, QObject*> m_targets;
    std::set<GUT_ActionTarget*> m_liveTargets;
};
