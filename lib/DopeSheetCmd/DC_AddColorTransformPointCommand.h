#pragma once

#include "DC_ColorTransformKeyCommand.h"

class DC_DeleteColorTransformPointCommand;

// Adds a key at one frame of the effect's animation to each of the eight
// functions of an effect level's colour transform that has none there,
// holding the function's value at that frame.
class DC_AddColorTransformPointCommand : public DC_ColorTransformKeyCommand
{
public:
    DC_AddColorTransformPointCommand(CAnimationSetObj* set, SPO_SettingsMgr* settings, DopeSheetLevelId levelId,
        int frame, const AS_DopeSheetId& scene);
    // The undo of deleting a key.
    DC_AddColorTransformPointCommand(CAnimationSetObj* set, SPO_SettingsMgr* settings, DopeSheetLevelId levelId,
        int frame, const AS_DopeSheetId& scene, DC_ColorTransformFunctions functions);
    ~DC_AddColorTransformPointCommand() override;

    // The undo, built from the colour transform as it is now.
    std::unique_ptr<DC_DeleteColorTransformPointCommand> GetReverseCommand() const;

private:
    void ChangeKey(FX_ColorTransform& transform, int frame) const override;
    std::unique_ptr<DC_ColorTransformKeyCommand> MakeReverse(CAnimationSetObj* set, SPO_SettingsMgr* settings,
        DopeSheetLevelId levelId, int frame, const AS_DopeSheetId& scene,
        DC_ColorTransformFunctions functions) const override;
};
