/*
 * Switches a scene's current camera and returns a command with the two camera ids swapped, so that
 * undo and redo are the same operation. The scene is found by its stored id, so the switch works
 * even when another scene is current.
 */
#include "DC_SetCurrentCameraCommand.h"

#include "AS_CameraLevelObj.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "DC_SceneCommandUtils.h"

using namespace DC_SceneCommandUtils;

DC_SetCurrentCameraCommand::DC_SetCurrentCameraCommand(
    CAnimationSetObj* set, const AS_DopeSheetId& scene, DopeSheetLevelId previousCamera, DopeSheetLevelId newCamera)
    : m_animationSet(set)
    , m_sceneId(scene)
    , m_previousCamera(previousCamera)
    , m_newCamera(newCamera)
{ }

DC_SetCurrentCameraCommand::~DC_SetCurrentCameraCommand() = default;

void DC_SetCurrentCameraCommand::RestoreContext()
{
    RestoreScene(m_animationSet, m_sceneId);
}

UT_String DC_SetCurrentCameraCommand::GetLabel() const
{
    return Label("IDS_SC_CAMERA_CHANGE");
}

UT_Command* DC_SetCurrentCameraCommand::Execute()
{
    auto* reverse = new DC_SetCurrentCameraCommand(m_animationSet, m_sceneId, m_newCamera, m_previousCamera);
    CDopeSheetObj* scene = m_animationSet ? m_animationSet->GetDopeSheet(m_sceneId) : nullptr;
    AS_CameraLevelObj* camera = scene ? scene->FindCamera(m_newCamera) : nullptr;
    if (camera) {
        scene->SetCurrentCamera(camera);
        // SendNotice always names the current scene, so a notice for a camera of another scene
        // would pair the two wrongly.
        if (scene == m_animationSet->GetCurrentDopeSheet())
            SendNotice(m_animationSet, camera, AS_DopeSheetUpdateData::kCurrentCameraChanged);
    }
    return reverse;
}
