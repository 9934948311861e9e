/*
 * Keeps what one drag needs between mouse events: the command, the grabbed handle, the pointer
 * anchors and the view type. The selection itself isn't stored here but in the global cell
 * iterator, which the SetSelected callbacks update during picking.
 */
#pragma once

#include "SP_CanvasTool.h"
#include "VS_Vector.h"

#include <memory>

class DC_InteractiveSelectCommand;

// The scene select tool: picks one camera, peg, element or motion-path
// point and drags it in the plane of the view (in depth with Alt in the
// camera view), or a camera's field-of-view handle; the arrows nudge it.
// Each drag and each key down is one undo step.
class SP_CanvasSelectTool : public SP_CanvasTool
{
public:
    SP_CanvasSelectTool();
    ~SP_CanvasSelectTool() override;

    int GetInteractiveCursor(SP_ToolContext& context, const UT_Point& point) override;
    int GetCursor(SP_ToolContext& context, SP_PickableObject* picked) override;
    void OnLButtonDown(
        SP_ToolContext& context, PL_Keyboard::Flags flags, const UT_Point& point, float pressure) override;
    void OnLButtonUp(SP_ToolContext& context, PL_Keyboard::Flags flags, const UT_Point& point) override;
    void OnMouseMove(SP_ToolContext& context, PL_Keyboard::Flags flags, const UT_Point* points, const float* pressures,
        unsigned count) override;
    void OnLButtonDblClk(SP_ToolContext& context, PL_Keyboard::Flags flags, const UT_Point& point) override;
    void OnRButtonUp(SP_ToolContext& context, PL_Keyboard::Flags flags, const UT_Point& point) override;
    bool OnKeyDown(SP_ToolContext& context, PL_Keyboard::Key key, bool autoRepeat) override;
    void Draw(CGraphicOps& ops) override;
    void SetSelectedHandle(int handle) override;
    void SetSelectedCamera(AS_CameraLevelObj* camera) override;
    void SetSelectedPeg(AS_DopeSheetLevelObj* peg) override;
    void SetSelectedBaseLevelElement(AS_BaseLevelElement* element) override;
    void SetSelectedFramePoint(AS_DopeSheetLevelObj* level, int frame) override;
    void SetSelectedSplinePoint(AS_DopeSheetLevelObj* level, int point) override;
    void SetSelectedGhostSpline(AS_DopeSheetLevelObj* peg, AS_BaseLevelElement* element) override;
    int GetHandleHoverCursor(int handle) override;
    int GetCameraHoverCursor() override;
    int GetPegHoverCursor(bool pivot) override;
    int GetDrawingHoverCursor(AS_BaseLevelElement* element) override;
    int GetLinkHoverCursor() override;
    int GetFramePointHoverCursor(int frame) override;
    int GetSplinePointHoverCursor(int point) override;
    bool InInteractiveMode() override;
    void SetEmptySelection() override;
    void ResetTool(SP_ToolContext& context) override;
    virtual int GetStandardHoverCursor();

private:
    std::unique_ptr<DC_InteractiveSelectCommand> CreateSelectCommand(SP_ToolContext& context, bool alt);
    void Redraw(SP_ToolContext& context);

    // Set by a press and cleared by the release; null means that no drag is running.
    std::unique_ptr<DC_InteractiveSelectCommand> m_command;
    // -1 for none. For a camera selection 0 is the field-of-view handle; for a spline point it is
    // the point's index.
    int m_handle = -1;
    // Not owned. Set by picking a ghost spline and cleared when a command is finalized.
    AS_BaseLevelElement* m_ghostElement = nullptr;
    // Last pointer position and flags, which ResetTool replays as a release.
    UT_Point m_lastPoint;
    PL_Keyboard::Flags m_lastFlags {0};
    UT_Point m_buttonDownPoint;
    // World-space ends of the current drag, written by OnMouseMove and drawn by Draw.
    VS_Vector m_startWorld;
    VS_Vector m_currentWorld;
    // Copied from the context in GetCursor for methods that receive no context.
    int m_viewType = 0;
    int m_cursor = kArrowCursor;
    // True from the first positional move until release; a field-of-view drag doesn't set it.
    bool m_translating = false;
};
