/*
 * Overrides two steps of its base class for removing a key: ChangeKey takes the key out, and
 * MakeReverse builds the add command that puts it back, handing it the functions it was given.
 */
#include "DC_DeleteColorTransformPointCommand.h"

#include "CFunctionBase.h"
#include "DC_AddColorTransformPointCommand.h"
#include "FX_ColorTransform.h"

DC_DeleteColorTransformPointCommand::DC_DeleteColorTransformPointCommand(
    CAnimationSetObj* set, SPO_SettingsMgr* settings, DopeSheetLevelId levelId, int frame, const AS_DopeSheetId& scene)
    : DC_ColorTransformKeyCommand(set, settings, levelId, frame, scene)
{ }

DC_DeleteColorTransformPointCommand::DC_DeleteColorTransformPointCommand(CAnimationSetObj* set,
    SPO_SettingsMgr* settings, DopeSheetLevelId levelId, int frame, const AS_DopeSheetId& scene,
    DC_ColorTransformFunctions functions)
    : DC_ColorTransformKeyCommand(set, settings, levelId, frame, scene, std::move(functions))
{ }

DC_DeleteColorTransformPointCommand::~DC_DeleteColorTransformPointCommand() = default;

std::unique_ptr<DC_AddColorTransformPointCommand> DC_DeleteColorTransformPointCommand::GetReverseCommand() const
{
    // The static cast relies on the reverse being the type MakeReverse builds; release passes
    // ownership to the new pointer, so one owner remains.
    return std::unique_ptr<DC_AddColorTransformPointCommand>(
        static_cast<DC_AddColorTransformPointCommand*>(BuildReverse().release()));
}

void DC_DeleteColorTransformPointCommand::ChangeKey(FX_ColorTransform& transform, int frame) const
{
    transform.RemoveKeyFrame(frame);
}

std::unique_ptr<DC_ColorTransformKeyCommand> DC_DeleteColorTransformPointCommand::MakeReverse(CAnimationSetObj* set,
    SPO_SettingsMgr* settings, DopeSheetLevelId levelId, int frame, const AS_DopeSheetId& scene,
    DC_ColorTransformFunctions functions) const
{
    // Level, frame and scene stay the same, so the add targets the frame the key was removed from;
    // the functions are moved in, not copied.
    return std::make_unique<DC_AddColorTransformPointCommand>(
        set, settings, levelId, frame, scene, std::move(functions));
}
