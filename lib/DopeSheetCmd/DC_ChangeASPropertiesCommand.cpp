/*
 * Swaps the project's frame rate and camera size for the stored ones and returns the same kind of
 * command holding the previous values, which makes undo and redo symmetric.
 */
#include "DC_ChangeASPropertiesCommand.h"

#include "AS_DopeSheetObservable.h"
#include "CAnimationSetObj.h"

DC_ChangeASPropertiesCommand::DC_ChangeASPropertiesCommand(
    CAnimationSetObj* set, int frameRate, int cameraWidth, int cameraHeight)
    : m_animationSet(set)
    , m_frameRate(frameRate)
    , m_cameraWidth(cameraWidth)
    , m_cameraHeight(cameraHeight)
{ }

UT_Command* DC_ChangeASPropertiesCommand::Execute()
{
    // Reads the current settings, so it must come before SettingsChanged overwrites them.
    auto* reverse = new DC_ChangeASPropertiesCommand(m_animationSet, m_animationSet->GetFrameRate(),
        m_animationSet->GetSceneWidth(), m_animationSet->GetSceneHeight());
    m_animationSet->SettingsChanged(m_frameRate, m_cameraWidth, m_cameraHeight);
    m_animationSet->GetDopeSheetNotifProxy().NotifyAnimSettings(nullptr);
    return reverse;
}
