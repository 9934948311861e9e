#pragma once

#include "AS_CellIteratorObservable.h"
#include "AS_ScenePlanningSelection.h"
#include "OB_Observable.h"

class AS_SPCompositionOrder;
class CAnimationSetObj;
class CDopeSheetObj;

// Keeps the scene-planning selection of the global cell iterator valid as
// scene notices arrive: a deleted motion-path point of the current level,
// removed levels and a scene switch. It changes the selection without
// sending a notice itself.
class SP_SelectionManager : public AS_ScenePlanningSelection, public AS_CellIteratorObserverInterface
{
public:
    SP_SelectionManager() = default;
    SP_SelectionManager(const SP_SelectionManager&) = delete;
    SP_SelectionManager& operator=(const SP_SelectionManager&) = delete;
    ~SP_SelectionManager() override;

    // Attaches to the set's current scene (nothing more without one).
    void Initialize(CAnimationSetObj* set) override;
    // Watches the scene through the global cell iterator and empties its
    // selection, without a notice.
    void InitializeForDopesheet(CDopeSheetObj* scene);
    void Disconnect() override;

    void OnUpdateDopeSheetObj(const AS_DopeSheetUpdateData& data) override;
    void OnUpdateCellIterator(const AS_CellIteratorObserverData& data) override;

    bool IsConnected() const { return m_cellIterator != nullptr; }

private:
    CAnimationSetObj* m_animationSet = nullptr;
    AS_SPCompositionOrder* m_compositionOrder = nullptr;
    AS_CellIterator* m_cellIterator = nullptr;
};

struct SP_SelectionMgrObserverData
{
};

class SP_SelectionMgrObserverInterface
{
public:
    virtual ~SP_SelectionMgrObserverInterface() = default;
    virtual void OnUpdateSPSelection(const SP_SelectionMgrObserverData& data) = 0;
};

class SP_SelectionMgrObservable
    : public SP_SelectionManager,
      public OB_Observable<SP_SelectionMgrObserverInterface, SP_SelectionMgrObserverData const,
          &SP_SelectionMgrObserverInterface::OnUpdateSPSelection>
{
};

// The one selection manager of the program, made on first use.
SP_SelectionMgrObservable& SP_GlobalSelectionMgrObservable();

// Installs the global selection manager as the scene model's selection
// seam. The program calls it once at start-up, before any project is
// opened; it returns the manager it replaces.
AS_ScenePlanningSelection* SP_InstallGlobalSelectionManager();
