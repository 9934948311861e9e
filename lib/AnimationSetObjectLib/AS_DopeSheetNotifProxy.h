#pragma once

#include "AS_DopeSheetObservable.h"

class AS_ScenePlanningSelection;
class CAnimationSetObj;

// The publisher of every change notice of one animation set. The global
// cell iterator and the scene-planning selection manager are its first two
// observers, so they are up to date before any view hears of a change.
class AS_DopeSheetNotifProxy : public AS_DopeSheetObservable
{
public:
    explicit AS_DopeSheetNotifProxy(CAnimationSetObj* set);
    ~AS_DopeSheetNotifProxy() override;
    AS_DopeSheetNotifProxy(const AS_DopeSheetNotifProxy&) = delete;
    AS_DopeSheetNotifProxy& operator=(const AS_DopeSheetNotifProxy&) = delete;

    // The proxy of the current animation set; null while no project is open.
    static AS_DopeSheetNotifProxy* GetInstance();

    // Marks the scene's frame range stale before delivering a notice of a
    // category that can change it (levels, drawings, timing, level tree,
    // scene planning, effects).
    void UpdateAllObserver(AS_DopeSheetObserverInterface* sender, const AS_DopeSheetUpdateData& data) override;

private:
    CAnimationSetObj* m_animationSet;
    // The manager registered at construction, removed again at destruction.
    AS_ScenePlanningSelection* m_selectionManager;
};
