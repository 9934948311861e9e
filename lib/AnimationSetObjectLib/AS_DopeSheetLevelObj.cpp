#include "AS_DopeSheetLevelObj.h"

#include "CPersistentStore.h"

namespace {
// The scene-planning lock joined the level record after this version.
constexpr int32_t kLockVersion = 56;
} // namespace

void AS_DopeSheetLevelObj::Load(CPersistentStore& store)
{
    store >> m_levelId >> m_annotation;
    if (store.GetFileVersion() > kLockVersion)
        store >> m_scenePlanningLock;
}

void AS_DopeSheetLevelObj::Store(CPersistentStore& store) const
{
    store << m_levelId << m_annotation;
    if (store.GetFileVersion() > kLockVersion)
        store << m_scenePlanningLock;
}
