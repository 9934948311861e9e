#pragma once

#include "VL_View.h"

// The scene through its current camera, in perspective.
class VL_CameraView : public VL_View
{
public:
    enum FixedViewPoint : int32_t
    {
        kFront = 0,
    };

    VL_CameraView() = default;
    // The base zoom goes into both view points: export and thumbnails take
    // 1.0, so that step 0 shows the camera frame exactly.
    VL_CameraView(FixedViewPoint viewPoint, float baseZoom);

    VL_ViewType::ViewType GetViewType() const override { return VL_ViewType::kCameraView; }
    uint32_t GetBackgroundColor() const override;
    VS_Matrix GetProjectionMatrix(double frame) const override;
    VS_Matrix GetViewMatrix(double frame) const override;
    VS_Matrix GetGrabberMatrix() const override { return FramedGrabberMatrix(); }

    // The field of view used when the view has lost its camera.
    static constexpr double kNoCameraFov = 30.0;
};
