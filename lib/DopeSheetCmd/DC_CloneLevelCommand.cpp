/*
 * Clones one level of the command's scene and returns a removal command for the new level as the
 * undo. The source is kept as an id and checked anew at each run.
 */
#include "DC_CloneLevelCommand.h"

#include "AS_DopeSheetObservable.h"
#include "CDopeSheetObj.h"
#include "DC_CreateLevel.h"
#include "DC_RemoveLevelCommand.h"

DC_CloneLevelCommand::DC_CloneLevelCommand(CAnimationSetObj* set, bool notify, const AS_CellIterator& iterator,
    const AS_DopeSheetId& scene, const DopeSheetLevelId& source)
    : DC_Command(set, notify, scene)
    , m_iterator(iterator)
    , m_source(source)
{ }

UT_Command* DC_CloneLevelCommand::Execute()
{
    CDopeSheetObj* scene = GetScene();
    DopeSheetLevelId clone;
    // Evaluated left to right: the scene is dereferenced only once it is known to exist, and
    // cloning is tried only on a live source.
    if (!scene || !DC_IsLiveLevel(*scene, m_source) || !DC_CloneLevel(scene, m_source, clone, true))
        return NothingChanged();
    // The same one-entry list serves the notice and the undo.
    const std::vector<DopeSheetLevelId> ids {clone};
    if (m_notify)
        Notices().NotifyLevelList(nullptr, AS_DopeSheetUpdateData::kLevelsAdded, scene, ids, {});
    return new DC_RemoveLevelCommand(m_animationSet, m_notify, GetSceneId(), ids);
}

void DC_CloneLevelCommand::RestoreContext()
{
    DC_Command::RestoreContext();
    InitCellIterator(m_iterator);
}
