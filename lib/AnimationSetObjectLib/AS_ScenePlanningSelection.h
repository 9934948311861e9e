#pragma once

#include "AS_DopeSheetUpdateData.h"

class CAnimationSetObj;

// What the scene model needs of the scene-planning selection manager, which
// lives with the scene-planning tools above it: an observer of change
// notices, told second (after the global cell iterator), that follows the
// current scene. The tools install theirs at start-up; without one, nothing
// is told.
class AS_ScenePlanningSelection : public AS_DopeSheetObserverInterface
{
public:
    // Detaches from the previous scene.
    virtual void Disconnect() = 0;
    // Attaches to the set and its current scene.
    virtual void Initialize(CAnimationSetObj* set) = 0;

    // Returns the manager it replaces; null removes it.
    static AS_ScenePlanningSelection* Install(AS_ScenePlanningSelection* manager);
    static AS_ScenePlanningSelection* Installed();
};
