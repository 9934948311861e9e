#include "GUT_ActionTargetList.h"

#include "GUT_ActionTarget.h"

#include <QCoreApplication>

GUT_ActionTargetList* GUT_ActionTargetList::GetInstance()
{
    // Never destroyed: targets held by static objects leave it at exit.
    static GUT_ActionTargetList* s_instance = new GUT_ActionTargetList;
    return s_instance;
}

void GUT_ActionTargetList::RegisterTarget(QObject* object)
{
    if (!object)
        return;
    GUT_ActionTargetList* list = GetInstance();
    list->m_targets[object->objectName().toStdString()] = object;
    connect(object, &QObject::destroyed, list, &GUT_ActionTargetList::TargetDestroyed, Qt::UniqueConnection);
}

void GUT_ActionTargetList::UnregisterTarget(QObject* object)
{
    if (!object)
        return;
    GUT_ActionTargetList* list = GetInstance();
    list->m_targets.erase(object->objectName().toStdString());
    // An object renamed after it registered would otherwise stay behind
    // under its old name and be handed out after it is gone.
    std::erase_if(list->m_targets, [object](const auto& entry) { return entry.second == object; });
    for (GUT_ActionTarget* target : list->m_liveTargets) {
        if (target->m_object == object)
            target->m_object = nullptr;
    }
}

bool GUT_ActionTargetList::ResolveTarget(GUT_ActionTarget& target)
{
    if (target.m_object || target.m_name.empty())
        return true;
    if (target.m_name == "qApp") {
        target.m_object = QCoreApplication::instance();
        return target.m_object != nullptr;
    }
    GUT_ActionTargetList* list = GetInstance();
    const auto found = list->m_targets.find(target.m_name);
    if (found == list->m_targets.end())
        return false;
    target.m_object = found->second;
    return true;
}

void GUT_ActionTargetList::TargetDestroyed(QObject* object)
{
    UnregisterTarget(object);
}
