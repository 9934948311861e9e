#pragma once

#include "DC_Command.h"
#include "DopeSheetLevelId.h"
#include "UT_String.h"

// Renames a level of the command's scene. The name is taken as given: callers
// apply the naming rule and the uniqueness test first. The reverse is the
// same command with the level's name before the change.
class DC_RenameLevelCommand : public DC_Command
{
public:
    DC_RenameLevelCommand(CAnimationSetObj* set, bool notify, const DopeSheetLevelId& level, const UT_String& name,
        const AS_DopeSheetId& scene);

    // Null, reporting that nothing changed, when the level is gone or keeps
    // its name (a kind of level whose name is fixed).
    UT_Command* Execute() override;

private:
    DopeSheetLevelId m_level;
    UT_String m_name;
};
