/*
 * Declares a view whose grabber matrix applies just offset and zoom, without the rotation and
 * aspect correction of the framed one.
 */
#pragma once

#include "VL_View.h"

// The scene from the +X side, orthographic.
class VL_SideView : public VL_View
{
public:
    VL_ViewType::ViewType GetViewType() const override { return VL_ViewType::kSideView; }
    uint32_t GetBackgroundColor() const override { return 0xE0FFFF; }
    VS_Matrix GetProjectionMatrix(double frame) const override;
    VS_Matrix GetViewMatrix(double frame) const override;
    VS_Matrix GetGrabberMatrix() const override { return PlainGrabberMatrix(); }
};
