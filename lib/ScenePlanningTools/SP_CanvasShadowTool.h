#pragma once

#include "GR_Point2d.h"
#include "GR_Vector2d.h"
#include "SP_CanvasTool.h"
#include "VS_Matrix.h"
#include "VS_Vector.h"

#include <memory>

class AS_DopeSheetLevelObj;
class DC_InteractiveShadowCommand;
class FX_DropShadow;

// The drop-shadow tool: in the camera view it shows the frame of the
// current effect level's drop shadow (its two axes a and b and its origin o,
// a 500 by 500 square) and lets the user move it, stretch or skew it along
// either axis, or scale it by its far corner, one undo step a drag.
class SP_CanvasShadowTool : public SP_CanvasTool
{
public:
    // Handle ids: 0 axis b, 1 axis a, 2 the move, 3 the far corner.
    enum Handle : int
    {
        kNoHandle = -1,
        kSecondAxisHandle = 0,
        kFirstAxisHandle = 1,
        kMoveHandle = 2,
        kCornerHandle = 3,
    };

    // The shadow's frame as a drag changes it.
    struct Frame
    {
        GR_Vector2d m_a;
        GR_Vector2d m_b;
        GR_Point2d m_o;
    };

    SP_CanvasShadowTool();
    ~SP_CanvasShadowTool() override;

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
    void SetSelectedEffectLevel(AS_EffectLevel* effect) override;
    bool InInteractiveMode() override;
    void ResetTool(SP_ToolContext& context) override;

    // The frame a pointer at `v` (the effect level's space) gives by the
    // handle, from `frame` as it stands; a move keeps the grab offset. The
    // frame never collapses: b's y and a's x are never exactly 0 and the
    // axes stay at least 0.01 radian apart. False, `frame` untouched, when
    // the result is no number.
    static bool SetTransformFactor(int handle, Frame& frame, const VS_Vector& v, const VS_Vector& grabOffset);
    // b's y and a's x off 0, and the axes' lines at least 0.01 radian apart.
    static void KeepApart(Frame& frame);

    int GetSelectedHandle() const { return m_handle; }
    DC_InteractiveShadowCommand* GetCommand() const { return m_command.get(); }

private:
    FX_DropShadow* CurrentShadow() const;
    // The pointer in the effect level's space at the depth of its origin;
    // false for a singular matrix or a point that is no number.
    bool DeviceToModelCoordinate(CGraphicOps& ops, const UT_Point& point, VS_Vector& out) const;
    VS_Vector ModelToWorldCoordinate(const VS_Vector& model) const;
    VS_Vector ConstraintPosition(const VS_Vector& v) const;
    void SetTransformMode(CGraphicOps* ops, bool shift);
    // The device angle of the edge that the handle drags.
    double HandleAngle(CGraphicOps& ops, const VS_Matrix& m, int handle) const;
    void RefreshMatrix();
    void DrawShadowFurnitures(CGraphicOps& ops, FX_DropShadow& shadow);
    void Redraw(SP_ToolContext& context);

    VS_Matrix m_matrix = VS_Matrix::CreateIdentity();
    AS_DopeSheetLevelObj* m_level = nullptr;
    std::unique_ptr<DC_InteractiveShadowCommand> m_command;
    int m_handle = kNoHandle;
    GR_Vector2d m_a0;
    GR_Vector2d m_b0;
    VS_Vector m_downModel;
    VS_Vector m_lineStart;
    VS_Vector m_lineEnd;
    VS_Vector m_grabOffset;
    bool m_picked = false;
    int m_cursor = kArrowCursor;
    UT_Point m_lastPoint;
    PL_Keyboard::Flags m_lastFlags {0};
};
