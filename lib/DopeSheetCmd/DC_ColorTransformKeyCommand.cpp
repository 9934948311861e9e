/*
 * Carries the steps common to changing a colour transform's keys; derived commands supply the key
 * change and the type of the undo. Execute finds the transform, captures its functions, applies
 * the change and then sends the notices.
 */
#include "DC_ColorTransformKeyCommand.h"

#include "AS_EffectLevel.h"
#include "CFunctionBase.h"
#include "DC_EffectCommandUtils.h"
#include "FX_ColorTransform.h"

using namespace DC_EffectCommandUtils;

DC_ColorTransformKeyCommand::DC_ColorTransformKeyCommand(
    CAnimationSetObj* set, SPO_SettingsMgr* settings, DopeSheetLevelId levelId, int frame, const AS_DopeSheetId& scene)
    : m_animationSet(set)
    , m_levelId(levelId)
    , m_context(scene)
    , m_frame(frame)
    , m_settings(settings)
{ }

DC_ColorTransformKeyCommand::DC_ColorTransformKeyCommand(CAnimationSetObj* set, SPO_SettingsMgr* settings,
    DopeSheetLevelId levelId, int frame, const AS_DopeSheetId& scene, DC_ColorTransformFunctions functions)
    : DC_ColorTransformKeyCommand(set, settings, levelId, frame, scene)
{
    // The flag, not the content of the array, decides which way Execute goes.
    m_functions = std::move(functions);
    m_restoresFunctions = true;
}

// Defined here because the header only forward-declares CFunctionBase, and destroying the owned
// functions needs the complete type.
DC_ColorTransformKeyCommand::~DC_ColorTransformKeyCommand() = default;

void DC_ColorTransformKeyCommand::RestoreContext()
{
    m_context.Restore();
}

std::unique_ptr<DC_ColorTransformKeyCommand> DC_ColorTransformKeyCommand::BuildReverse() const
{
    const FX_ColorTransform* transform = GetColorTransform(FindEffectLevel(m_animationSet, m_levelId));
    if (!transform)
        return nullptr;
    return MakeReverse(m_animationSet, m_settings, m_levelId, m_frame, m_context.GetSceneId(), Snapshot(*transform));
}

UT_Command* DC_ColorTransformKeyCommand::Execute()
{
    AS_EffectLevel* level = FindEffectLevel(m_animationSet, m_levelId);
    FX_ColorTransform* transform = GetColorTransform(level);
    if (!transform)
        return nullptr;
    // Must precede both branches, since it copies the functions as they stand; this also makes a
    // restoring command undoable in the same way.
    std::unique_ptr<DC_ColorTransformKeyCommand> reverse = BuildReverse();
    if (m_restoresFunctions)
        RestoreFunctions(*transform, m_functions);
    else
        ChangeKey(*transform, m_frame);
    SendKeyFrameNotices(m_settings, m_animationSet, level);
    return reverse.release();
}
