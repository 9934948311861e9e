/*
 * Swaps a level's name and returns the same kind of command loaded with the former name. Execute
 * looks the level up by id on each run, so undo and redo hold no pointer to it.
 */
#include "DC_RenameLevelCommand.h"

#include "AS_DopeSheetObservable.h"
#include "CDopeSheetObj.h"

#include <memory>

DC_RenameLevelCommand::DC_RenameLevelCommand(CAnimationSetObj* set, bool notify, const DopeSheetLevelId& level,
    const UT_String& name, const AS_DopeSheetId& scene)
    : DC_Command(set, notify, scene)
    , m_level(level)
    , m_name(name)
{ }

UT_Command* DC_RenameLevelCommand::Execute()
{
    CDopeSheetObj* scene = GetScene();
    AS_DopeSheetLevelObj* level = scene ? scene->GetLevelPtr(m_level) : nullptr;
    if (!level)
        return NothingChanged();
    // The present name is read from the level that is renamed, in the
    // command's own scene, whichever scene is current.
    const UT_String previous = level->GetLevelName();
    auto reverse = std::make_unique<DC_RenameLevelCommand>(m_animationSet, m_notify, m_level, previous, GetSceneId());
    level->SetLevelName(m_name);
    // The name is read back to detect a level that refused it; the unused reverse is then freed
    // and no notice is sent. Renaming "A" to "A" passes this test, so it still notifies and
    // returns a reverse.
    if (level->GetLevelName() == previous && m_name != previous)
        return NothingChanged();
    if (m_notify)
        Notices().NotifyLevel(nullptr, AS_DopeSheetUpdateData::kLevelRenamed, scene, level);
    return reverse.release();
}
