/*
 * Corrects the scene-planning selection held in the global cell iterator. Initialize passes the
 * set's current scene to InitializeForDopesheet, which attaches and clears the selection;
 * OnUpdateDopeSheetObj then acts on notices until Disconnect. A non-null m_cellIterator marks the
 * attachment throughout.
 */
#include "SP_SelectionManager.h"

#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"

#include <algorithm>

SP_SelectionManager::~SP_SelectionManager()
{
    if (m_cellIterator)
        AS_GlobalCellIteratorObservable().RemoveObserver(this);
}

void SP_SelectionManager::Initialize(CAnimationSetObj* set)
{
    m_animationSet = set;
    // Without a current scene, an earlier attachment and its selection stay as they were.
    if (CDopeSheetObj* scene = set ? set->GetCurrentDopeSheet() : nullptr)
        InitializeForDopesheet(scene);
}

void SP_SelectionManager::InitializeForDopesheet(CDopeSheetObj* scene)
{
    if (!scene)
        return;
    m_compositionOrder = scene->GetSPCompositionOrder();
    AS_CellIteratorObservable& iterator = AS_GlobalCellIteratorObservable();
    // Tested before the pointer is assigned, so attaching to a second scene does not register this
    // observer twice.
    if (!m_cellIterator)
        iterator.AddObserver(this);
    m_cellIterator = &iterator;
    iterator.SetEmptySelection();
}

void SP_SelectionManager::Disconnect()
{
    if (m_cellIterator)
        AS_GlobalCellIteratorObservable().RemoveObserver(this);
    m_animationSet = nullptr;
    m_compositionOrder = nullptr;
    // Null makes a later Disconnect or the destructor skip the removal, and lets Initialize
    // register again.
    m_cellIterator = nullptr;
}

void SP_SelectionManager::OnUpdateDopeSheetObj(const AS_DopeSheetUpdateData& data)
{
    if (data.m_kind == AS_DopeSheetUpdateData::kBeforeCurrentSceneChanged || !m_cellIterator)
        return;
    if (data.m_category == AS_DopeSheetUpdateData::kScenePlanningCategory
        && data.m_kind == AS_DopeSheetUpdateData::kMotionPathPointDeleted) {
        // The null test matters: with no current level, two null pointers would compare equal.
        if (data.m_level && data.m_level == m_cellIterator->GetCurrentLevelPtr())
            m_cellIterator->SetSelection(data.m_level);
        return;
    }
    if (data.m_category == AS_DopeSheetUpdateData::kLevelCategory
        && data.m_kind == AS_DopeSheetUpdateData::kLevelsRemoved) {
        if (m_cellIterator->GetCurrentLevelPtr()) {
            const DopeSheetLevelId current = m_cellIterator->GetCurrentLevelId();
            // Matching is by id: with current level 7, removing {3, 7} empties the selection,
            // while removing {3, 5} keeps it.
            if (std::find(data.m_levelIds.begin(), data.m_levelIds.end(), current) != data.m_levelIds.end())
                m_cellIterator->SetEmptySelection();
        }
        return;
    }
    if (data.m_category == AS_DopeSheetUpdateData::kSceneCategory
        && data.m_kind == AS_DopeSheetUpdateData::kCurrentSceneChanged)
        m_cellIterator->SetEmptySelection();
}

void SP_SelectionManager::OnUpdateCellIterator(const AS_CellIteratorObserverData&) { }

SP_SelectionMgrObservable& SP_GlobalSelectionMgrObservable()
{
    // Made on first use and kept to the end: the scene model reaches it
    // through its seam until exit.
    static SP_SelectionMgrObservable* s_manager = new SP_SelectionMgrObservable;
    return *s_manager;
}

AS_ScenePlanningSelection* SP_InstallGlobalSelectionManager()
{
    // Also constructs the manager if nothing has used it yet; it stays unattached until Initialize
    // finds a scene.
    return AS_ScenePlanningSelection::Install(&SP_GlobalSelectionMgrObservable());
}
