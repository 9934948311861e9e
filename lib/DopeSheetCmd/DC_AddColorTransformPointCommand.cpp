/*
 * Fills in the two steps that a colour transform key command leaves to its subclasses. ChangeKey
 * adds the key, and MakeReverse builds the matching delete command from the functions it is given.
 */
#include "DC_AddColorTransformPointCommand.h"

#include "CFunctionBase.h"
#include "DC_DeleteColorTransformPointCommand.h"
#include "FX_ColorTransform.h"

DC_AddColorTransformPointCommand::DC_AddColorTransformPointCommand(
    CAnimationSetObj* set, SPO_SettingsMgr* settings, DopeSheetLevelId levelId, int frame, const AS_DopeSheetId& scene)
    : DC_ColorTransformKeyCommand(set, settings, levelId, frame, scene)
{ }

DC_AddColorTransformPointCommand::DC_AddColorTransformPointCommand(CAnimationSetObj* set, SPO_SettingsMgr* settings,
    DopeSheetLevelId levelId, int frame, const AS_DopeSheetId& scene, DC_ColorTransformFunctions functions)
    : DC_ColorTransformKeyCommand(set, settings, levelId, frame, scene, std::move(functions))
{ }

DC_AddColorTransformPointCommand::~DC_AddColorTransformPointCommand() = default;

std::unique_ptr<DC_DeleteColorTransformPointCommand> DC_AddColorTransformPointCommand::GetReverseCommand() const
{
    // The static_cast does no check: it holds only while BuildReverse returns the object that
    // MakeReverse creates below. If MakeReverse gives another class, this cast must change with
    // it. release() hands ownership over to the typed pointer.
    return std::unique_ptr<DC_DeleteColorTransformPointCommand>(
        static_cast<DC_DeleteColorTransformPointCommand*>(BuildReverse().release()));
}

void DC_AddColorTransformPointCommand::ChangeKey(FX_ColorTransform& transform, int frame) const
{
    transform.AddKeyFrame(frame);
}

std::unique_ptr<DC_ColorTransformKeyCommand> DC_AddColorTransformPointCommand::MakeReverse(CAnimationSetObj* set,
    SPO_SettingsMgr* settings, DopeSheetLevelId levelId, int frame, const AS_DopeSheetId& scene,
    DC_ColorTransformFunctions functions) const
{
    // The functions arrive by value and are moved on, so the delete command owns its own set.
    return std::make_unique<DC_DeleteColorTransformPointCommand>(
        set, settings, levelId, frame, scene, std::move(functions));
}
