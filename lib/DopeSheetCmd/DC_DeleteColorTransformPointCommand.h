#pragma once

#include "DC_ColorTransformKeyCommand.h"

class DC_AddColorTransformPointCommand;

// Removes the key at one frame of the effect's animation from each of the
// eight functions of an effect level's colour transform that has one there.
class DC_DeleteColorTransformPointCommand : public DC_ColorTransformKeyCommand
{
public:
    DC_DeleteColorTransformPointCommand(CAnimationSetObj* set, SPO_SettingsMgr* settings, DopeSheetLevelId levelId,
        int frame, const AS_DopeSheetId& scene);
    // The undo of adding a key.
    DC_DeleteColorTransformPointCommand(CAnimationSetObj* set, SPO_SettingsMgr* settings, DopeSheetLevelId levelId,
        int frame, const AS_DopeSheetId& scene, DC_ColorTransformFunctions functions);
    ~DC_DeleteColorTransformPointCommand() override;

    // The undo, built from the colour transform as it is now.
    std::unique_ptr<DC_AddColorTransformPointCommand> GetReverseCommand() const;

private:
    void ChangeKey(FX_ColorTransform& transform, int frame) const override;
    std::unique_ptr<DC_ColorTransformKeyCommand> MakeReverse(CAnimationSetObj* set, SPO_SettingsMgr* settings,
        DopeSheetLevelId levelId, int frame, const AS_DopeSheetId& scene,
        DC_ColorTransformFunctions functions) const override;
};
