#pragma once

#include "SP_CanvasTool.h"

class VL_View;

// The zoom of the camera, top and side views: a click zooms one step in
// around the point (out with alternate, at the press), a drag of more than
// 24 pixels zooms to the dragged rectangle, shown as a rubber band.
class SP_CanvasZoomTool : public SP_CanvasTool
{
public:
    // "zoomout.png" and "zoomin.png" of the cursor table.
    static constexpr int kZoomOutCursor = 43;
    static constexpr int kZoomInCursor = 44;
    // A release within this many pixels of the press, on both axes, counts
    // as a click.
    static constexpr int kClickTolerance = 24;

    SP_CanvasZoomTool() = default;
    ~SP_CanvasZoomTool() override;

    int GetInteractiveCursor(SP_ToolContext& context, const UT_Point& point) override;
    void OnLButtonDown(
        SP_ToolContext& context, PL_Keyboard::Flags flags, const UT_Point& point, float pressure) override;
    void OnLButtonUp(SP_ToolContext& context, PL_Keyboard::Flags flags, const UT_Point& point) override;
    void OnMouseMove(SP_ToolContext& context, PL_Keyboard::Flags flags, const UT_Point* points, const float* pressures,
        unsigned count) override;
    void OnLButtonDblClk(SP_ToolContext& context, PL_Keyboard::Flags flags, const UT_Point& point) override;
    void OnRButtonUp(SP_ToolContext& context, PL_Keyboard::Flags flags, const UT_Point& point) override;
    bool OnKeyDown(SP_ToolContext& context, PL_Keyboard::Key key, bool autoRepeat) override;
    void Draw(CGraphicOps& ops) override;
    bool InInteractiveMode() override;
    void ResetTool(SP_ToolContext& context) override;

    void PerformZoomAction(SP_ToolContext& context, const UT_Point& point, bool zoomOut);

private:
    int m_cursor = kZoomInCursor;
    bool m_dragging = false;
    bool m_zoomedOnPress = false;
    UT_Point m_startPoint;
    UT_Point m_currentPoint;
    VL_View* m_viewModel = nullptr;
    UT_Point m_lastPoint;
    PL_Keyboard::Flags m_lastFlags {0};
};
