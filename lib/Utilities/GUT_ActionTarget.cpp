/*
 * Keeps the registry's set of live targets exact while targets are built, copied and destroyed:
 * each constructor inserts its own address and the destructor erases it, which lets the registry
 * reach a target and clear its object.
 */
#include "GUT_ActionTarget.h"

#include "GUT_ActionTargetList.h"

GUT_ActionTarget::GUT_ActionTarget()
{
    GUT_ActionTargetList::GetInstance()->m_liveTargets.insert(this);
}

GUT_ActionTarget::GUT_ActionTarget(QObject* object)
    : m_object(object)
    , m_name(object ? object->objectName().toStdString() : std::string())
{
    GUT_ActionTargetList::GetInstance()->m_liveTargets.insert(this);
}

GUT_ActionTarget::GUT_ActionTarget(const std::string& name)
    : m_name(name)
{
    GUT_ActionTargetList::GetInstance()->m_liveTargets.insert(this);
}

GUT_ActionTarget::GUT_ActionTarget(const char* name)
    : m_name(name ? name : "")
{
    GUT_ActionTargetList::GetInstance()->m_liveTargets.insert(this);
}

GUT_ActionTarget::GUT_ActionTarget(const GUT_ActionTarget& other)
    : m_object(other.m_object)
    , m_name(other.m_name)
{
    GUT_ActionTargetList::GetInstance()->m_liveTargets.insert(this);
}

GUT_ActionTarget& GUT_ActionTarget::operator=(const GUT_ActionTarget& other)
{
    // The address entered the live set at construction, so assignment has only the contents to
    // copy.
    m_object = other.m_object;
    m_name = other.m_name;
    return *this;
}

GUT_ActionTarget::~GUT_ActionTarget()
{
    GUT_ActionTargetList::GetInstance()->m_liveTargets.erase(this);
}
