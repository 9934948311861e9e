#pragma once

#include "AS_DopeSheetId.h"
#include "C3DFunction.h"
#include "C3DPoint.h"
#include "CFunctionBase.h"
#include "DopeSheetLevelId.h"
#include "UT_Command.h"
#include "UT_String.h"

#include <cstdint>
#include <memory>

class CAnimationSetObj;

// Inserts a key into a peg's motion path. Its reverse is a restore command
// holding copies of the motion path and velocity curve from before the
// insertion; a restore puts those back and its reverse inserts again.
class DC_AddSplinePointCommand : public UT_Command
{
public:
    // `frame` is a scene frame. A restore command copies the current peg's
    // motion path and velocity curve now.
    DC_AddSplinePointCommand(CAnimationSetObj* set, DopeSheetLevelId levelId, C3DPoint& position, double frame,
        bool lockInTime, const AS_DopeSheetId& scene, bool constantKey, bool linear, bool restore);
    ~DC_AddSplinePointCommand() override;

    // Null, changing nothing, without the peg, its motion path, a restore's
    // copies, or with a position or frame out of bounds.
    UT_Command* Execute() override;
    void RestoreContext() override;
    UT_String GetLabel() const;

    // The index of the key inserted; -1 before Execute.
    int16_t GetKeyIndex() const { return m_keyIndex; }

private:
    CAnimationSetObj* m_animationSet;
    DopeSheetLevelId m_levelId;
    C3DPoint m_position;
    double m_frame;
    bool m_lockInTime;
    bool m_constantKey;
    // Carried to the reverse; a motion path has no linear keys.
    bool m_linear;
    bool m_restore;
    int16_t m_keyIndex = -1;
    std::unique_ptr<C3DFunction> m_motionPathBackup;
    std::unique_ptr<CFunctionBase> m_velocityBackup;
    AS_DopeSheetId m_sceneId;
};
