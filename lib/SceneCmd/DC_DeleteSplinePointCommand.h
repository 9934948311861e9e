#pragma once

#include "AS_DopeSheetId.h"
#include "C3DFunction.h"
#include "DopeSheetLevelId.h"
#include "UT_Command.h"
#include "UT_String.h"

#include <cstdint>
#include <memory>

class CAnimationSetObj;

// Removes a key of a peg's motion path. Its reverse is a restore command
// holding a copy of the path from before the removal.
class DC_DeleteSplinePointCommand : public UT_Command
{
public:
    // A restore command copies the current peg's motion path now.
    DC_DeleteSplinePointCommand(
        CAnimationSetObj* set, DopeSheetLevelId levelId, short key, const AS_DopeSheetId& scene, bool restore);
    ~DC_DeleteSplinePointCommand() override;

    // Null, changing nothing, without the peg, its motion path, the key or
    // a restore's copy.
    UT_Command* Execute() override;
    void RestoreContext() override;
    UT_String GetLabel() const;

private:
    CAnimationSetObj* m_animationSet;
    DopeSheetLevelId m_levelId;
    int16_t m_key;
    bool m_restore;
    std::unique_ptr<C3DFunction> m_motionPathBackup;
    AS_DopeSheetId m_sceneId;
};
