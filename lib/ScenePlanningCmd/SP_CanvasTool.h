#pragma once

#include "PL_Keyboard.h"
#include "UT_Point.h"
#include "VS_Vector.h"

class AS_BaseLevelElement;
class AS_CameraLevelObj;
class AS_DopeSheetLevelObj;
class AS_EffectLevel;
class CGraphicOps;
class SP_PickableObject;
class SP_ToolContext;
class SPO_SettingsMgr;
class VL_View;
struct SP_SplinePointClipboardInfo;
struct SP_SplinePointPasteSpec;

// The base of every tool of the camera, top and side views. The
// scene-planning tool manager drives a tool through the first group of
// operations (events, entering and leaving, temporary tools, refresh,
// cursors, paste of motion-path points); a picked object selects itself in
// the tool through the second (SetSelected..., the hover cursors). The
// defaults select on the global cell iterator and show the arrow.
class SP_CanvasTool
{
public:
    // The standard arrow of the cursor table.
    static constexpr int kArrowCursor = 1;

    SP_CanvasTool() = default;
    SP_CanvasTool(const SP_CanvasTool&) = delete;
    SP_CanvasTool& operator=(const SP_CanvasTool&) = delete;
    virtual ~SP_CanvasTool();

    virtual void OnEnterTool();
    virtual void OnExitTool();
    // On the chosen tool when a temporary tool displaces it, and back.
    virtual void OnEnterOverride();
    virtual void OnExitOverride();
    // After selection, timing and scene-planning changes; `displaced` for a
    // tool that a temporary tool displaces.
    virtual void Refresh(SP_ToolContext& context, bool displaced);
    virtual int GetInteractiveCursor(SP_ToolContext& context, const UT_Point& point);
    // The interactive cursor at the mouse location of the current view.
    virtual int GetCursor(SP_ToolContext& context, SP_PickableObject* picked);
    virtual void OnLButtonDown(SP_ToolContext& context, PL_Keyboard::Flags flags, const UT_Point& point, float pressure)
        = 0;
    virtual void OnLButtonUp(SP_ToolContext& context, PL_Keyboard::Flags flags, const UT_Point& point) = 0;
    virtual void OnMouseMove(SP_ToolContext& context, PL_Keyboard::Flags flags, const UT_Point* points,
        const float* pressures, unsigned count)
        = 0;
    virtual void OnLButtonDblClk(SP_ToolContext& context, PL_Keyboard::Flags flags, const UT_Point& point) = 0;
    virtual void OnRButtonUp(SP_ToolContext& context, PL_Keyboard::Flags flags, const UT_Point& point) = 0;
    // True when the tool handled the key.
    virtual bool OnKeyDown(SP_ToolContext& context, PL_Keyboard::Key key, bool autoRepeat) = 0;
    virtual bool OnKeyUp(SP_ToolContext& context, PL_Keyboard::Key key);
    virtual void Draw(CGraphicOps& ops);
    virtual void SetSettingsMgr(SPO_SettingsMgr* settings);
    virtual void SetSelectedHandle(int handle);
    virtual void SetSelectedCamera(AS_CameraLevelObj* camera);
    virtual void SetSelectedPeg(AS_DopeSheetLevelObj* peg);
    // In peg-only mode the nearest peg above the element is selected
    // instead (nothing when there is none).
    virtual void SetSelectedBaseLevelElement(AS_BaseLevelElement* element);
    virtual void SetSelectedEffectLevel(AS_EffectLevel* effect);
    // Both select the whole peg here.
    virtual void SetSelectedFramePoint(AS_DopeSheetLevelObj* level, int frame);
    virtual void SetSelectedSplinePoint(AS_DopeSheetLevelObj* level, int point);
    virtual void SetSelectedGhostSpline(AS_DopeSheetLevelObj* peg, AS_BaseLevelElement* element);
    virtual int GetHandleHoverCursor(int handle);
    virtual int GetCameraHoverCursor();
    virtual int GetPegHoverCursor(bool pivot);
    virtual int GetDrawingHoverCursor(AS_BaseLevelElement* element);
    virtual int GetLinkHoverCursor();
    virtual int GetFramePointHoverCursor(int frame);
    virtual int GetSplinePointHoverCursor(int point);
    virtual int GetEffectHoverCursor();
    // Whether the views draw the key points of motion paths.
    virtual bool GetDrawMotionPoints();
    // Tells every observer of the global cell iterator that the selection
    // changed.
    virtual void NotifyForNewSelection();
    // True while a drag of the tool is in progress.
    virtual bool InInteractiveMode() = 0;
    virtual void SetEmptySelection();
    // Ends any interaction in progress.
    virtual void ResetTool(SP_ToolContext& context) = 0;
    virtual void GetPasteSpecs(SP_SplinePointPasteSpec& specs);
    virtual bool CanPerformPastePoint();
    // The number of parts pasted.
    virtual int PerformPastePoint(
        SP_ToolContext& context, SP_SplinePointClipboardInfo info, bool special, SP_SplinePointPasteSpec& specs);

    SPO_SettingsMgr* GetSettingsMgr() const { return m_settings; }
    float GetCameraDepth() const { return m_cameraDepth; }
    // The scene canvas adapter sets it before it asks the tool to draw.
    void SetCameraDepth(float depth) { m_cameraDepth = depth; }

    // The drag from start to end turned, keeping its length in the plane of
    // x and y: to the nearest multiple of 15 degrees; to the nearest of the
    // two axes and their opposites (B on a tie); to the nearer of the axis
    // and its opposite (the opposite on a tie). The result has the z of
    // start. A zero drag, or zero axes, give back start.
    VS_Vector ConstraintLineAt15degrees(const VS_Vector& start, const VS_Vector& end) const;
    VS_Vector ConstraintLineOnAxes(
        const VS_Vector& axisA, const VS_Vector& axisB, const VS_Vector& start, const VS_Vector& end) const;
    VS_Vector ConstraintLineOnAxis(const VS_Vector& axis, const VS_Vector& start, const VS_Vector& end) const;
    // A constrained move: a thin line with a fixed-size disc at each end, in
    // the context's current model space.
    void DrawTranslationLine(CGraphicOps& ops, VS_Vector& from, VS_Vector& to);

    // The world offset of one arrow-key nudge (one key of up, down, left
    // and right) in a camera, side or top view: 5 screen pixels, 50 with
    // Shift held; with Alt, up and down in the camera view move in depth.
    // False, with a zero offset, in any other kind of view.
    static bool ArrowKeyOffset(const VL_View& view, bool up, bool down, bool right, double& dx, double& dy, double& dz);

private:
    SPO_SettingsMgr* m_settings = nullptr;
    float m_cameraDepth = 0.0f;
};
