/*
 * Stands between the senders of change notices and their observers. For six categories it first
 * invalidates the frame range of the scene concerned, then it passes the notice to the base class
 * for delivery.
 */
#include "AS_DopeSheetNotifProxy.h"

#include "AS_CellIteratorObservable.h"
#include "AS_ScenePlanningSelection.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"

AS_DopeSheetNotifProxy::AS_DopeSheetNotifProxy(CAnimationSetObj* set)
    : m_animationSet(set)
    , m_selectionManager(AS_ScenePlanningSelection::Installed())
{
    AddObserver(&AS_GlobalCellIteratorObservable());
    // The destructor removes this stored pointer instead of asking Installed() again, so both
    // calls name the same manager.
    AddObserver(m_selectionManager);
}

AS_DopeSheetNotifProxy::~AS_DopeSheetNotifProxy()
{
    RemoveObserver(&AS_GlobalCellIteratorObservable());
    RemoveObserver(m_selectionManager);
}

AS_DopeSheetNotifProxy* AS_DopeSheetNotifProxy::GetInstance()
{
    return CAnimationSetObj::s_pAS ? &CAnimationSetObj::s_pAS->GetDopeSheetNotifProxy() : nullptr;
}

void AS_DopeSheetNotifProxy::UpdateAllObserver(AS_DopeSheetObserverInterface* sender, const AS_DopeSheetUpdateData& data)
{
    switch (data.m_category) {
    case AS_DopeSheetUpdateData::kLevelCategory:
    case AS_DopeSheetUpdateData::kDrawingCategory:
    case AS_DopeSheetUpdateData::kTimingCategory:
    case AS_DopeSheetUpdateData::kCompositionOrderCategory:
    case AS_DopeSheetUpdateData::kScenePlanningCategory:
    case AS_DopeSheetUpdateData::kEffectCategory: {
        CDopeSheetObj* scene = data.m_dopeSheet;
        // A notice without a scene counts for the current one; with no set either, nothing is
        // invalidated.
        if (!scene && m_animationSet)
            scene = m_animationSet->GetCurrentDopeSheet();
        if (scene)
            scene->InvalidateFrameRange();
        break;
    }
    default:
        break;
    }
    // Reached for every category: a preferences notice is delivered too, just without
    // invalidation.
    AS_DopeSheetObservable::UpdateAllObserver(sender, data);
}
