#pragma once

#include "C3DPoint.h"
#include "DopeSheetLevelId.h"
#include "SP_CanvasTool.h"
#include "VS_Matrix.h"
#include "VS_Vector.h"

#include <memory>
#include <vector>

class AS_DopeSheetLevelObj;
class DC_InteractiveSelectSplinePointByChildCommand;
class SP_CanvasSelectTool;
class VL_View;

// The motion-path tool: shows the keys of a peg's path; a key is picked and
// dragged (by the select tool it holds), Shift-click on the path adds a key
// free in time, Alt-click one on a whole frame, Delete removes the selected
// key (never the first or last), dragging a child of the peg drags the
// peg's key at the current frame, and a copied key pastes onto the
// selected one.
class SP_CanvasControlPointTool : public SP_CanvasTool
{
public:
    // A point of the path under the pointer and its frame parameter.
    struct stSelection_t
    {
        float x = 0.0f;
        float y = 0.0f;
        float z = 0.0f;
        double frame = 0.0;
    };

    SP_CanvasControlPointTool();
    ~SP_CanvasControlPointTool() override;

    // What an Alt-click that finds no free frame calls: the system's beep,
    // unless replaced (null puts the beep back).
    static void SetBeepFunction(void (*beep)());

    void OnExitTool() override;
    void OnEnterOverride() override;
    void OnExitOverride() override;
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
    void SetSettingsMgr(SPO_SettingsMgr* settings) override;
    void SetSelectedHandle(int handle) override;
    void SetSelectedCamera(AS_CameraLevelObj* camera) override;
    void SetSelectedPeg(AS_DopeSheetLevelObj* peg) override;
    void SetSelectedBaseLevelElement(AS_BaseLevelElement* element) override;
    void SetSelectedFramePoint(AS_DopeSheetLevelObj* level, int frame) override;
    void SetSelectedSplinePoint(AS_DopeSheetLevelObj* level, int point) override;
    int GetHandleHoverCursor(int handle) override;
    int GetCameraHoverCursor() override;
    int GetPegHoverCursor(bool pivot) override;
    int GetDrawingHoverCursor(AS_BaseLevelElement* element) override;
    int GetFramePointHoverCursor(int frame) override;
    int GetSplinePointHoverCursor(int point) override;
    bool GetDrawMotionPoints() override;
    bool InInteractiveMode() override;
    void SetEmptySelection() override;
    void ResetTool(SP_ToolContext& context) override;
    void GetPasteSpecs(SP_SplinePointPasteSpec& specs) override;
    bool CanPerformPastePoint() override;
    int PerformPastePoint(SP_ToolContext& context, SP_SplinePointClipboardInfo info, bool special,
        SP_SplinePointPasteSpec& specs) override;

    // Deletes the selected key unless it is the first or last of its path;
    // the key that followed is selected then.
    void DeleteControlPoint(SP_ToolContext& context, bool cut);

    // The selected peg's path under the device point, its nearest visible
    // point and frame parameter; false for none.
    bool FindInDiscretizedCurve(const UT_Point& point, C3DPoint& position, double& frame);

private:
    void SetMatrices(SP_ToolContext& context);
    void CameraParameters(VS_Vector& eye, VS_Vector& direction);
    void FindPoints(const UT_Point& point, std::vector<stSelection_t>& candidates);
    bool ChoosePoint(std::vector<stSelection_t>& candidates, stSelection_t& chosen);
    int AddControlPoint(SP_ToolContext& context, C3DPoint& point, double frame, bool lockedInTime);
    void ForwardDown(SP_ToolContext& context, PL_Keyboard::Flags flags, const UT_Point& point, float pressure);
    int HoverCursor() const;

    VL_View* m_view = nullptr;
    int m_viewType = 0;
    AS_DopeSheetLevelObj* m_selectedPeg = nullptr;
    VS_Matrix m_pegToWorld = VS_Matrix::CreateIdentity();
    VS_Matrix m_pegToDevice = VS_Matrix::CreateIdentity();
    std::unique_ptr<SP_CanvasSelectTool> m_selectTool;
    AS_DopeSheetLevelObj* m_pickedChild = nullptr;
    bool m_emptySelection = false;
    std::unique_ptr<DC_InteractiveSelectSplinePointByChildCommand> m_childCommand;
    int m_selectedHandle = -1;
    UT_Point m_buttonDownPoint;
    UT_Point m_lastPoint;
    PL_Keyboard::Flags m_lastFlags {0};
    int m_lastCursor = 50;
    VS_Vector m_lineStart;
    VS_Vector m_lineEnd;
    bool m_lineShown = false;
    bool m_remembered = false;
    DopeSheetLevelId m_rememberedPeg = DopeSheetLevelId(-1);
    int m_rememberedKey = -1;
};
