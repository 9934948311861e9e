#include "GUT_CommandContext.h"

#include "AS_DopeSheetUpdateData.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"

void GUT_CommandContext::Restore()
{
    CAnimationSetObj* set = CAnimationSetObj::s_pAS;
    if (!set)
        return;
    const CDopeSheetObj* current = set->GetCurrentDopeSheet();
    if (current && current->GetId() == m_sceneId)
        return;
    CDopeSheetObj* scene = set->GetDopeSheet(m_sceneId);
    if (!scene)
        return;
    // By id: a linked animation opened for editing is made current as one.
    set->SetCurrentDopeSheet(m_sceneId);
    set->GetDopeSheetNotifProxy().NotifyDopeSheet(nullptr, AS_DopeSheetUpdateData::kCurrentSceneChanged, scene);
}
