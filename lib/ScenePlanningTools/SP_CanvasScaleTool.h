#pragma once

#include "CDRect.h"
#include "SP_CanvasTool.h"
#include "VS_Matrix.h"
#include "VS_Vector.h"

#include <memory>

class AS_PegLevelBase;
class DC_InteractiveScaleCommand;

// The scale tool: scales the current peg or element in the camera view by
// the three handles of a scaling frame drawn from its scaling pivot (the
// vertical edge, the horizontal edge, the far corner), moves that pivot by
// dragging it, and scales by steps of 1.3 with the arrow keys.
class SP_CanvasScaleTool : public SP_CanvasTool
{
public:
    // Handle ids, as the frame numbers them.
    enum Handle : int
    {
        kNoHandle = -1,
        kVerticalHandle = 0,
        kHorizontalHandle = 1,
        kCornerHandle = 2,
        kPivotHandle = 3,
    };

    // Where the handles stand on the frame, from the pivot: the far edges
    // are those farther from it (right and top on a tie).
    struct HandlePlaces
    {
        double m_farX = 0.0;
        double m_farY = 0.0;
        VS_Vector m_corner;
        VS_Vector m_vertical;
        VS_Vector m_horizontal;
    };

    // What a drag reads to give the two factors.
    struct FactorInput
    {
        // The scaling mode: 0 the y factor, 1 the x factor, 2 both.
        int m_mode = 2;
        bool m_shift = false;
        bool m_proportional = false;
        // The pointer and the pivot in the level's space.
        VS_Vector m_pointer;
        VS_Vector m_pivot;
        // The level's factors now, and when the drag began.
        double m_currentX = 1.0;
        double m_currentY = 1.0;
        double m_startX = 1.0;
        double m_startY = 1.0;
        CDRect m_frame;
    };

    SP_CanvasScaleTool();
    ~SP_CanvasScaleTool() override;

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
    bool InInteractiveMode() override;
    void ResetTool(SP_ToolContext& context) override;

    // The resize cursor of an on-screen axis angle in degrees, by steps of
    // 15; the arrow for an angle that is no number.
    static int GetCursorFromAngle(double degrees);
    // The on-screen angle in degrees of the line from a to b (world
    // points): 90 for an upright line.
    static double OnScreenAngle(CGraphicOps& ops, const VS_Vector& a, const VS_Vector& b);
    // The scaling frame of a peg or an element at the frame, in its own
    // space: a peg's 500-unit square from its pivot (its origin when the
    // pivot does not apply to scaling); an element's box at least 500 wide
    // (widened to the right) and high (raised).
    static CDRect SetExtendedBBox(AS_PegLevelBase& level, int frame);
    static HandlePlaces SetHdlElementCoordinate(const CDRect& frame, const VS_Vector& pivot);
    // The scaling pivot: an element's own, a peg's pivot when it applies to
    // scaling, else the origin.
    static VS_Vector ScalingPivot(AS_PegLevelBase& level, int frame);
    // The x and y factors a pointer gives; false (factors untouched) when
    // they are no numbers. Factors never come closer to 0 than 0.001.
    static bool SetScaleFactor(const FactorInput& input, double& x, double& y);
    // The arrow keys: one undo step each; false for any other key or
    // without a level of the selection's kind.
    bool ScaleElement(SP_ToolContext& context, PL_Keyboard::Key key);
    bool ScalePeg(SP_ToolContext& context, PL_Keyboard::Key key);

    DC_InteractiveScaleCommand* GetCommand() const { return m_command.get(); }
    int GetSelectedHandle() const { return m_handle; }

private:
    // The pointer in the level's space, read at the depth of the level's
    // origin; false for a singular matrix or a point that is no number.
    bool DeviceToModelCoordinate(CGraphicOps& ops, bool translationOnly, const UT_Point& point, VS_Vector& out);
    // The mode of the handle and the cursor of its on-screen axis.
    void SetScaleMode(CGraphicOps* ops, PL_Keyboard::Flags flags);
    AS_PegLevelBase* CommandPeg() const;
    void DropCommand(SP_ToolContext& context);
    void Redraw(SP_ToolContext& context);

    VS_Matrix m_referenceMatrix = VS_Matrix::CreateIdentity();
    AS_DopeSheetLevelObj* m_level = nullptr;
    std::unique_ptr<DC_InteractiveScaleCommand> m_command;
    int m_handle = kNoHandle;
    // Whether the drag changed the level (a refused pointer changes nothing).
    bool m_changed = false;
    double m_startX = 1.0;
    double m_startY = 1.0;
    VS_Vector m_startPivot;
    UT_Point m_lastPoint;
    PL_Keyboard::Flags m_lastFlags {0};
    int m_cursor = kArrowCursor;
};
