#pragma once

#include "AS_DopeSheetId.h"
#include "DopeSheetLevelId.h"
#include "UT_Command.h"
#include "UT_String.h"

class CAnimationSetObj;

// Which camera of a scene is current.
class DC_SetCurrentCameraCommand : public UT_Command
{
public:
    DC_SetCurrentCameraCommand(CAnimationSetObj* set, const AS_DopeSheetId& scene, DopeSheetLevelId previousCamera,
        DopeSheetLevelId newCamera);
    ~DC_SetCurrentCameraCommand() override;

    // Makes the new camera current in its scene, with the current-camera
    // notice when that scene is the current one. Always returns the reverse;
    // a scene or camera that is gone changes nothing.
    UT_Command* Execute() override;
    uint32_t GetSize() override { return 32; }
    void RestoreContext() override;
    UT_String GetLabel() const;

private:
    CAnimationSetObj* m_animationSet;
    AS_DopeSheetId m_sceneId;
    DopeSheetLevelId m_previousCamera;
    DopeSheetLevelId m_newCamera;
};
