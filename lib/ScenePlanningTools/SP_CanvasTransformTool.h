#pragma once

#include "GR_Box2d.h"
#include "SP_CanvasTool.h"
#include "VS_Matrix.h"
#include "VS_Vector.h"

#include <memory>

class AS_DopeSheetLevelObj;
class DC_InteractiveSelectCameraCommand;
class DC_InteractiveTransformCommand;

// The transform tools: select pegs, elements and (static) cameras and move,
// rotate, scale, skew and flip them by dragging, the arrow keys and the flip
// commands. The dynamic tool keys the change at the current frame; the
// static tool changes the values that hold at every frame. The tool keeps
// only the drag, its own pivot and the box it draws.
class SP_CanvasTransformTool : public SP_CanvasTool
{
public:
    // Handle ids.
    enum Handle : int
    {
        kNoHandle = -1,
        kFOVHandle = 0,
        kPivotHandle = 1,
        kRotateHandle = 2,
        kScaleYHandle = 3,
        kScaleXHandle = 4,
        kCornerHandleA = 5,
        kCornerHandleB = 6,
        kSkewXHandle = 7,
        kSkewYHandle = 8,
    };

    // What one drag gives: the matrix, the turn in degrees (for the handle
    // squares) and whether it is a move.
    struct DragResult
    {
        VS_Matrix m_matrix = VS_Matrix::CreateIdentity();
        double m_angleDegrees = 0.0;
        bool m_translating = false;
    };

    explicit SP_CanvasTransformTool(bool staticTransform);
    ~SP_CanvasTransformTool() override;
    bool IsStatic() const { return m_static; }

    void OnEnterTool() override;
    void OnExitTool() override;
    void OnEnterOverride() override;
    void OnExitOverride() override;
    void Refresh(SP_ToolContext& context, bool displaced) override;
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
    bool OnKeyUp(SP_ToolContext& context, PL_Keyboard::Key key) override;
    void Draw(CGraphicOps& ops) override;
    void SetSelectedHandle(int handle) override;
    void SetSelectedCamera(AS_CameraLevelObj* camera) override;
    void SetSelectedPeg(AS_DopeSheetLevelObj* peg) override;
    void SetSelectedBaseLevelElement(AS_BaseLevelElement* element) override;
    void SetSelectedEffectLevel(AS_EffectLevel* effect) override;
    void SetSelectedFramePoint(AS_DopeSheetLevelObj* level, int frame) override;
    int GetCameraHoverCursor() override;
    int GetPegHoverCursor(bool pivot) override;
    int GetDrawingHoverCursor(AS_BaseLevelElement* element) override;
    int GetLinkHoverCursor() override;
    int GetFramePointHoverCursor(int frame) override;
    int GetSplinePointHoverCursor(int point) override;
    int GetEffectHoverCursor() override;
    bool InInteractiveMode() override;
    void SetEmptySelection() override;
    void ResetTool(SP_ToolContext& context) override;

    // The flip commands: mirrors the selection about the pivot.
    void FlipSelection(SP_ToolContext& context, bool horizontally, bool vertically);

    // The drag matrix about the pivot `pivot` of a drag from `start` to
    // `current` (world points) with the handle; a skew handle writes the
    // coordinate it holds fixed back into `current`. An offset that says
    // nothing (no length, level with the pivot) leaves that part unchanged.
    static DragResult CalculateTransform(
        int handle, bool shift, const VS_Vector& start, VS_Vector& current, const VS_Vector& pivot);

    int GetSelectedHandle() const { return m_handle; }
    const GR_Box2d& GetBoundingBox() const { return m_box; }
    VS_Vector GetWorldPivot() const;
    void SetWorldPivot(const VS_Vector& world);
    // Whether the global selection may be dragged.
    bool ValidateExistingSelection() const;

private:
    bool IsValidForSelection(AS_DopeSheetLevelObj* level) const;
    void SetSelectedLevel(AS_DopeSheetLevelObj* level);
    AS_DopeSheetLevelObj* GetReferenceLevel() const;
    void InitPivotPoint(bool reset);
    VS_Vector ComputeWorldPivot() const;
    float DevicePivotDepth(CGraphicOps& ops) const;
    VS_Vector ToWorld(CGraphicOps& ops, const UT_Point& point) const;
    void CalcBoundingBox();
    void AddToBoundingBox(AS_DopeSheetLevelObj* level, bool& first);
    // Whether the drag moves the scene's current camera in the camera view.
    bool DragsCurrentCamera(SP_ToolContext& context) const;
    bool ComputeCurrentTransform(VS_Vector& current);
    void Redraw(SP_ToolContext& context);
    void DrawWidgets(CGraphicOps& ops);
    int HandleCursor(int handle) const;

    bool m_static;
    std::unique_ptr<DC_InteractiveTransformCommand> m_command;
    std::unique_ptr<DC_InteractiveSelectCameraCommand> m_cameraCommand;
    int m_handle = kNoHandle;
    VS_Vector m_basePivot;
    VS_Vector m_pivotOffset;
    VS_Vector m_cachedWorldPivot;
    bool m_dragWithHandle = false;
    GR_Box2d m_box;
    double m_boxDepth = 0.0;
    VS_Matrix m_matrix = VS_Matrix::CreateIdentity();
    double m_displayAngle = 0.0;
    UT_Point m_buttonDownPoint;
    UT_Point m_lastPoint;
    PL_Keyboard::Flags m_lastFlags {0};
    VS_Vector m_startWorld;
    VS_Vector m_startDevice;
    VS_Vector m_currentWorld;
    UT_Point m_previousDevicePoint;
    int m_pivotLevelIndex = -1;
    int m_pivotFrame = -1;
    int m_overrideLevelIndex = -1;
    int m_viewType = 0;
    bool m_selectionChanged = false;
    bool m_clickHit = false;
    bool m_applying = false;
    bool m_widgetsShown = true;
    bool m_skewHandles = false;
    bool m_nudging = false;
    bool m_translating = false;
    bool m_returnedFromOverride = false;
};
