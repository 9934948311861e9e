#pragma once

#include "DC_Command.h"
#include "DopeSheetLevelId.h"

#include <vector>

// Takes levels out of a scene. Its reverse, built before the removal, holds
// the only copy of the removed levels and puts them back.
class DC_RemoveLevelCommand : public DC_Command
{
public:
    DC_RemoveLevelCommand(
        CAnimationSetObj* set, bool notify, const AS_DopeSheetId& scene, const std::vector<DopeSheetLevelId>& ids);

    // Null, reporting that nothing changed, without a scene or when none of
    // the levels is in it.
    UT_Command* Execute() override;

private:
    AS_DopeSheetId m_scene;
    std::vector<DopeSheetLevelId> m_ids;
};

// Whether the level is in the scene and not flagged removed.
bool DC_IsLiveLevel(const CDopeSheetObj& scene, DopeSheetLevelId id);
