#pragma once

#include "UT_Command.h"

class CAnimationSetObj;

// Sets the project's frame rate and camera size (every scene's camera
// follows).
class DC_ChangeASPropertiesCommand : public UT_Command
{
public:
    DC_ChangeASPropertiesCommand(CAnimationSetObj* set, int frameRate, int cameraWidth, int cameraHeight);

    UT_Command* Execute() override;
    uint32_t GetSize() override { return 28; }

private:
    CAnimationSetObj* m_animationSet;
    int m_frameRate;
    int m_cameraWidth;
    int m_cameraHeight;
};
