#pragma once

#include "CDrawTool.h"
#include "UT_Rect.h"

#include <memory>

class DT_RectRecorder;

// The view tools of the drawing view: they change how the drawing is
// looked at, never the drawing, and keep working on locked drawings. A drag
// previews its view on a copy of the graphic context, redrawing the whole
// canvas, without committing it.
class DT_CanvasTool : public CDrawTool
{
public:
    explicit DT_CanvasTool(DT_ToolContext& context);

    bool IsSupportingFeature(Feature feature) const override;
    bool LockedDrawingAware() const override;
    // The tool's own feedback.
    virtual void DrawTool(CGraphicOps& ops) = 0;
    // The canvas's display list and then the tool's feedback, as one frame.
    void DrawCanvasOverlay(CGraphicOps& ops);
};

// The hand: pans the view by the drag.
class DT_CanvasMoveTool : public DT_CanvasTool
{
public:
    explicit DT_CanvasMoveTool(DT_ToolContext& context);

    void OnLButtonDown(PL_Keyboard::Flags flags, const UT_Point& point, float pressure) override;
    void OnLButtonUp(PL_Keyboard::Flags flags, const UT_Point& point) override;
    void OnMouseMove(PL_Keyboard::Flags flags, const UT_Point* points, const float* pressures, unsigned count) override;
    void ResetTool() override;
    void Draw(CGraphicOps& ops) override;
    void DrawTool(CGraphicOps& ops) override;
    RM_CursorManagerInterface::Cursor GetCursor(const UT_Point& point) override;

private:
    bool m_dragging = false;
    UT_Point m_press;
};

// The zoom: a click zooms one step in about the point (Alt: out), a drag
// past 9 pixels zooms to the dragged rectangle.
class DT_CanvasZoomTool : public DT_CanvasTool
{
public:
    explicit DT_CanvasZoomTool(DT_ToolContext& context);
    ~DT_CanvasZoomTool() override;

    void OnLButtonDown(PL_Keyboard::Flags flags, const UT_Point& point, float pressure) override;
    void OnLButtonUp(PL_Keyboard::Flags flags, const UT_Point& point) override;
    void OnMouseMove(PL_Keyboard::Flags flags, const UT_Point* points, const float* pressures, unsigned count) override;
    void OnLButtonDblClk(PL_Keyboard::Flags flags, const UT_Point& point) override;
    void ResetTool() override;
    void Draw(CGraphicOps& ops) override;
    void DrawTool(CGraphicOps& ops) override;
    RM_CursorManagerInterface::Cursor GetCursor(const UT_Point& point) override;

    UT_Rect GetWindowProportionalRect(const UT_Point& point) const;
    bool IsPressed() const { return m_pressed; }

private:
    std::unique_ptr<DT_RectRecorder> m_recorder;
    bool m_pressed = false;
    UT_Point m_press;
    bool m_dragged = false;
};

// The rotate-view tool: turns the view about its centre by the angle the
// drag sweeps there, with no steps.
class DT_CanvasRotateTool : public DT_CanvasTool
{
public:
    explicit DT_CanvasRotateTool(DT_ToolContext& context);

    void OnLButtonDown(PL_Keyboard::Flags flags, const UT_Point& point, float pressure) override;
    void OnLButtonUp(PL_Keyboard::Flags flags, const UT_Point& point) override;
    void OnMouseMove(PL_Keyboard::Flags flags, const UT_Point* points, const float* pressures, unsigned count) override;
    void ResetTool() override;
    void Draw(CGraphicOps& ops) override;
    // The rotation gauge.
    void DrawTool(CGraphicOps& ops) override;
    RM_CursorManagerInterface::Cursor GetCursor(const UT_Point& point) override;

    // The angle in radians swept about the centre from the press point to
    // the point; false when either is the centre itself.
    bool ComputeRotation(const UT_Point& point, float& angle) const;

private:
    bool m_dragging = false;
    UT_Point m_press;
    UT_Point m_centre;
};
