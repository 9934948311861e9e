/*
 * Passes a picked level on to a canvas tool: each pickable gives its own level to the matching
 * setter, and asks the same tool which cursor to show over it. A null tool selects nothing and
 * gives the arrow cursor. LevelOf works the other way, from a pickable back to the level it names.
 */
#include "SP_PickableLevelObj.h"

#include "AS_BaseLevelElement.h"
#include "AS_CameraLevelObj.h"
#include "AS_EffectLevel.h"
#include "SP_CanvasTool.h"
#include "SP_PickableSplinePointObj.h"

SP_PickableLevelObj::~SP_PickableLevelObj() = default;

void SP_PickableCameraLevelObj::PerformSelection(SP_CanvasTool* tool)
{
    if (tool)
        tool->SetSelectedCamera(m_camera);
}

int SP_PickableCameraLevelObj::GetHoverCursor(SP_CanvasTool* tool)
{
    return tool ? tool->GetCameraHoverCursor() : SP_CanvasTool::kArrowCursor;
}

AS_DopeSheetLevelObj* SP_PickableCameraLevelObj::GetLevelObj()
{
    return m_camera;
}

void SP_PickablePegLevelObj::PerformSelection(SP_CanvasTool* tool)
{
    if (tool)
        tool->SetSelectedPeg(m_peg);
}

int SP_PickablePegLevelObj::GetHoverCursor(SP_CanvasTool* tool)
{
    return tool ? tool->GetPegHoverCursor(m_pivot) : SP_CanvasTool::kArrowCursor;
}

int SP_PickablePegLevelObj::GetPickingPriority() const
{
    // One below the 3 that frame ticks and key points return, so a path and the points lying on it
    // have different ranks.
    return 2;
}

void SP_PickableBaseLevelObj::PerformSelection(SP_CanvasTool* tool)
{
    if (tool)
        tool->SetSelectedBaseLevelElement(m_element);
}

int SP_PickableBaseLevelObj::GetHoverCursor(SP_CanvasTool* tool)
{
    return tool ? tool->GetDrawingHoverCursor(m_element) : SP_CanvasTool::kArrowCursor;
}

AS_DopeSheetLevelObj* SP_PickableBaseLevelObj::GetLevelObj()
{
    return m_element;
}

void SP_PickableEffectLevelObj::PerformSelection(SP_CanvasTool* tool)
{
    if (tool)
        tool->SetSelectedEffectLevel(m_effect);
}

int SP_PickableEffectLevelObj::GetHoverCursor(SP_CanvasTool* tool)
{
    return tool ? tool->GetEffectHoverCursor() : SP_CanvasTool::kArrowCursor;
}

AS_DopeSheetLevelObj* SP_PickableEffectLevelObj::GetLevelObj()
{
    return m_effect;
}

AS_DopeSheetLevelObj* SP_PickableLevelObj::LevelOf(SP_PickableObject* picked)
{
    // The frame-point and spline-point classes do not derive from SP_PickableLevelObj, so each
    // needs a cast of its own. A null pointer fails all three casts and gives null too.
    if (auto* level = dynamic_cast<SP_PickableLevelObj*>(picked))
        return level->GetLevelObj();
    if (auto* point = dynamic_cast<SP_PickableFramePointObj*>(picked))
        return point->GetLevel();
    if (auto* point = dynamic_cast<SP_PickableSplinePointObj*>(picked))
        return point->GetLevel();
    return nullptr;
}
