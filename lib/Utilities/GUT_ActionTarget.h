#pragma once

#include <string>

class QObject;

// Whom a command goes to: an object, the object registered under a name
// (looked up when the command is used, see GUT_ActionTargetList), the
// application ("qApp"), or nobody in particular (neither object nor name),
// in which case the chain of command from the focus widget decides.
//
// Every live target is known to the registry, which clears the object of
// the targets whose object is destroyed; the name stays, so the target
// resolves again once another object registers under it.
class GUT_ActionTarget
{
public:
    GUT_ActionTarget();
    // The object and its object name.
    explicit GUT_ActionTarget(QObject* object);
    explicit GUT_ActionTarget(const std::string& name);
    explicit GUT_ActionTarget(const char* name);
    GUT_ActionTarget(const GUT_ActionTarget& other);
    GUT_ActionTarget& operator=(const GUT_ActionTarget& other);
    ~GUT_ActionTarget();

    QObject* GetObject() const { return m_object; }
    const std::string& GetName() const { return m_name; }
    // No object and no name: the chain of command chooses.
    bool IsEmpty() const { return !m_object && m_name.empty(); }

private:
    friend class GUT_ActionTargetList;

    QObject* m_object = nullptr;
    std::string m_name;
};
