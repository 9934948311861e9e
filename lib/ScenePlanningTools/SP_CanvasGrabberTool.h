#pragma once

#include "GR_Point2d.h"
#include "SP_CanvasTool.h"

// The hand of the camera, top and side views: a drag pans the view so that
// the grabbed spot stays under the pointer; the arrows move it a quarter
// step. Only the view model changes.
class SP_CanvasGrabberTool : public SP_CanvasTool
{
public:
    // "handopen.png" and "handclose.png" of the cursor table.
    static constexpr int kOpenHandCursor = 12;
    static constexpr int kClosedHandCursor = 11;

    SP_CanvasGrabberTool() = default;
    ~SP_CanvasGrabberTool() override;

    int GetInteractiveCursor(SP_ToolContext& context, const UT_Point& point) override;
    void OnLButtonDown(
        SP_ToolContext& context, PL_Keyboard::Flags flags, const UT_Point& point, float pressure) override;
    void OnLButtonUp(SP_ToolContext& context, PL_Keyboard::Flags flags, const UT_Point& point) override;
    void OnMouseMove(SP_ToolContext& context, PL_Keyboard::Flags flags, const UT_Point* points, const float* pressures,
        unsigned count) override;
    void OnLButtonDblClk(SP_ToolContext& context, PL_Keyboard::Flags flags, const UT_Point& point) override;
    void OnRButtonUp(SP_ToolContext& context, PL_Keyboard::Flags flags, const UT_Point& point) override;
    // Every key counts as handled.
    bool OnKeyDown(SP_ToolContext& context, PL_Keyboard::Key key, bool autoRepeat) override;
    bool InInteractiveMode() override;
    void ResetTool(SP_ToolContext& context) override;

private:
    int m_cursor = kOpenHandCursor;
    GR_Point2d m_grabPoint;
    bool m_dragging = false;
    UT_Point m_lastPoint;
    PL_Keyboard::Flags m_lastFlags {0};
};
