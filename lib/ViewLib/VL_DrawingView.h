#pragma once

#include "VL_View.h"

// One drawing, flat, with no camera: a square of world units around a
// centre fills the view before the zoom.
class VL_DrawingView : public VL_View
{
public:
    VL_DrawingView();

    VL_ViewType::ViewType GetViewType() const override { return VL_ViewType::kDrawingView; }
    uint32_t GetBackgroundColor() const override;
    VS_Matrix GetProjectionMatrix(double frame) const override;
    VS_Matrix GetViewMatrix(double) const override { return VS_Matrix::CreateIdentity(); }
    VS_Matrix GetGrabberMatrix() const override { return FramedGrabberMatrix(); }

    void SetWorldSize(int32_t size) { m_worldSize = size; }
    int32_t GetWorldSize() const { return m_worldSize; }
    void SetCenter(double x, double y)
    {
        m_centerX = x;
        m_centerY = y;
    }
    double GetCenterX() const { return m_centerX; }
    double GetCenterY() const { return m_centerY; }

private:
    // Set by the owner (the editor's view takes the world size); until then
    // the world size.
    int32_t m_worldSize = 5000;
    double m_centerX = 0.0;
    double m_centerY = 0.0;
};
