#pragma once

#include "SP_DrawingObj.h"
#include "VL_ViewType.h"

class AS_CameraLevelObj;
class SP_Cube;
struct UT_Point;
class VS_Matrix;

// A camera as the scene views show it: in the camera view its frame 3999
// units ahead (or, well in front of the view's camera, its eye point and
// frustum), with the translucent fill and the field-of-view handle while
// selected; in the top and side views a V whose arms run to the edges of
// the view at the camera's apparent half field of view. It also gives the
// camera's bounding cube per view type.
class SP_CameraDrawingObj : public SP_DrawingObj
{
public:
    // The view camera may be null (a cube asked for outside any view).
    SP_CameraDrawingObj(AS_CameraLevelObj* camera, AS_CameraLevelObj* viewCamera);
    ~SP_CameraDrawingObj() override;

    void DrawCamera(
        CGraphicOps& ops, short frame, bool selected, bool isViewCamera, bool isDefaultCamera, bool fillFrame);
    void GetBoundingCube(SP_Cube& cube, double frame, VL_ViewType::ViewType viewType);
    // 400 / tan(half the field of view at the frame).
    double CalculateFrustumDepth(double frame);
    // The handle's horizontal offset from the camera's x: 90 % of the
    // frame's half width to the left at 10 degrees, to the right at 150.
    double HandleWorldPosFromFOV(double fov);
    // The field of view that puts the handle under the device point,
    // limited to 10 to 150 degrees; `fov` itself where the handle's track
    // has no width on screen.
    double FOVFromHandleScreenPos(CGraphicOps* ops, double fov, UT_Point* point);
    // The half angle (radians) as the matrix shows it, horizontally or
    // vertically.
    double GetEffectiveFOV(double halfAngle, bool vertical, VS_Matrix& matrix);

    // The bounding cube that cameras give the compositor and the views.
    static void InstallBoundingCubeProvider();

private:
    void DrawInCameraView(CGraphicOps& ops, short frame, bool selected, bool isViewCamera, bool fillFrame);
    void DrawInTopView(CGraphicOps& ops, short frame);
    void DrawInSideView(CGraphicOps& ops, short frame);
    void DrawV(CGraphicOps& ops, short frame, bool vertical);
    // Width over height; 1 for a camera without a usable height.
    double Aspect() const;
    // The field of view at the frame in degrees, limited to 10 to 150.
    double FOVAt(double frame) const;

    AS_CameraLevelObj* m_camera;
    AS_CameraLevelObj* m_viewCamera;
};
