#pragma once

#include "SP_CanvasTool.h"
#include "VS_Matrix.h"
#include "VS_Vector.h"

#include <memory>

class AS_DopeSheetLevelObj;
class DC_InteractiveDynamicTransformCommand;
class DC_InteractiveRotateCommand;

// The skew tool: in the camera view it skews the one selected peg or
// element along x about its pivot by the two handles of a fixed square
// frame (the skewing angle keyed at the current frame), and moves that
// pivot through a rotate command, which draws it.
class SP_CanvasSkewTool : public SP_CanvasTool
{
public:
    enum Handle : int
    {
        kNoHandle = -1,
        kPivotHandle = 1,
        kSkewingHandle = 7,
    };

    SP_CanvasSkewTool();
    ~SP_CanvasSkewTool() override;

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
    int GetPegHoverCursor(bool pivot) override;
    int GetDrawingHoverCursor(AS_BaseLevelElement* element) override;
    int GetLinkHoverCursor() override;
    int GetFramePointHoverCursor(int frame) override;
    int GetSplinePointHoverCursor(int point) override;
    bool InInteractiveMode() override;
    void ResetTool(SP_ToolContext& context) override;

    // The skew of a drag from `start` to `current` about `centre` (world
    // points) by the handle into `matrix`: along x by the angle between the
    // upright and the line from the anchor (the press moved level with the
    // centre) to the pointer, stretched by how far the pointer is from the
    // anchor against the press. A press level with the centre keeps the
    // stretch at 1; false, `matrix` untouched, for no handle or a matrix
    // that is no number.
    static bool CalculateCurrentTransform(
        int handle, const VS_Vector& current, const VS_Vector& start, const VS_Vector& centre, VS_Matrix& matrix);
    // An element, or a peg with element or peg children and no selected
    // ancestor.
    static bool IsValid(AS_DopeSheetLevelObj* level);
    // Every selected level valid (an empty selection too).
    static bool ValidateExistingSelection();

    int GetSelectedHandle() const { return m_handle; }
    DC_InteractiveRotateCommand* GetRotateCommand() const { return m_rotate.get(); }
    VS_Vector GetWorldPivot() const;

private:
    // Keeps the rotate command in step with the selection.
    void RotateCommand();
    VS_Vector WorldBasePivot() const;
    VS_Vector ToWorld(CGraphicOps& ops, const UT_Point& point) const;
    void Redraw(SP_ToolContext& context);

    std::unique_ptr<DC_InteractiveDynamicTransformCommand> m_transform;
    std::unique_ptr<DC_InteractiveRotateCommand> m_rotate;
    int m_handle = kNoHandle;
    VS_Vector m_startWorld;
    VS_Vector m_cachedWorldPivot;
    VS_Matrix m_matrix = VS_Matrix::CreateIdentity();
    UT_Point m_buttonDownPoint;
    UT_Point m_lastPoint;
    PL_Keyboard::Flags m_lastFlags {0};
};
