#include "AS_MediaManager.h"

#include "CAnimationSetObj.h"
#include "CPersistentStore.h"

AS_MediaManager* AS_MediaManager::GetInstance()
{
    return CAnimationSetObj::s_pAS ? CAnimationSetObj::s_pAS->GetMediaManager() : nullptr;
}

AS_MediaObj* AS_MediaManager::Find(const AS_DopeSheetId&) const
{
    return nullptr;
}

TB_TemplateNode* AS_MediaManager::FindTemplateNode(const UT_Id&) const
{
    return nullptr;
}

void AS_MediaManager::Store(CPersistentStore& store) const
{
    store << uint32_t(0);
}

void AS_MediaManager::Load(CPersistentStore& store)
{
    uint32_t count = 0;
    store >> count;
    // No media object can be read back yet.
    if (count != 0)
        store.ThrowUnexpectedData();
}
