/*
 * Drops a set of levels from one scene and returns the DC_AddLevelCommand that restores them.
 * Execute filters the requested ids down to live levels, builds the reverse, sends the list
 * notice, deletes the levels and sends a closing notice. That order matters, since every step
 * before the deletion still looks the levels up in the scene.
 */
#include "DC_RemoveLevelCommand.h"

#include "AS_DopeSheetObservable.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "DC_AddLevelCommand.h"

#include <algorithm>
#include <memory>

bool DC_IsLiveLevel(const CDopeSheetObj& scene, DopeSheetLevelId id)
{
    const auto& levels = scene.GetLevelList();
    return std::any_of(levels.begin(), levels.end(), [id](const CDopeSheetObj::LevelListElem& elem) {
        return !elem.m_removed && elem.m_level && elem.m_level->GetLevelId() == id;
    });
}

DC_RemoveLevelCommand::DC_RemoveLevelCommand(
    CAnimationSetObj* set, bool notify, const AS_DopeSheetId& scene, const std::vector<DopeSheetLevelId>& ids)
    : DC_Command(set, notify, scene)
    , m_scene(scene)
    , m_ids(ids)
{ }

UT_Command* DC_RemoveLevelCommand::Execute()
{
    CDopeSheetObj* scene = m_animationSet ? m_animationSet->GetDopeSheet(m_scene) : nullptr;
    if (!scene)
        return NothingChanged();
    // Only levels present now are taken away, each once, so that the
    // snapshot holds exactly what the removal drops.
    std::vector<DopeSheetLevelId> ids;
    for (DopeSheetLevelId id : m_ids)
        if (DC_IsLiveLevel(*scene, id) && std::find(ids.begin(), ids.end(), id) == ids.end())
            ids.push_back(id);
    if (ids.empty())
        return NothingChanged();

    auto reverse = std::make_unique<DC_AddLevelCommand>(m_animationSet, m_notify, m_scene, ids);
    std::vector<AS_CommonLevelId> commonIds;
    // The search for a clone starts at the current id and runs to the end of the list, so clones
    // removed together contribute their common id once, through the last of them.
    for (auto it = ids.begin(); it != ids.end(); ++it)
        if (!scene->FindCloneBrotherLevel(*it, it, ids.end()))
            commonIds.push_back(scene->GetLevelPtr(*it)->GetCommonLevelId());
    // This notice goes out while the ids still resolve to levels; the one after the loop passes no
    // level because they are gone by then.
    if (m_notify)
        Notices().NotifyLevelList(nullptr, AS_DopeSheetUpdateData::kLevelsRemoved, scene, ids, commonIds);
    for (DopeSheetLevelId id : ids)
        scene->DeleteLevel(id, true);
    if (m_notify)
        Notices().NotifyLevel(nullptr, AS_DopeSheetUpdateData::kLevelRemoved, scene, nullptr);
    return reverse.release();
}
