#pragma once

#include "SP_CanvasTool.h"

#include <memory>

class AS_PegLevelBase;
class DC_InteractiveRotateCommand;

// The rotate tool: turns the one selected peg or element in the camera
// view by the rotation furniture of its command, or (Alt) by the arm of a
// descendant picked in the view.
class SP_CanvasRotateTool : public SP_CanvasTool
{
public:
    SP_CanvasRotateTool();
    ~SP_CanvasRotateTool() override;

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
    void SetSelectedPeg(AS_DopeSheetLevelObj* peg) override;
    void SetSelectedBaseLevelElement(AS_BaseLevelElement* element) override;
    void SetSelectedFramePoint(AS_DopeSheetLevelObj* level, int frame) override;
    int GetDrawingHoverCursor(AS_BaseLevelElement* element) override;
    int GetLinkHoverCursor() override;
    bool InInteractiveMode() override;
    void ResetTool(SP_ToolContext& context) override;

    // Whether a level turned this far may be dragged by a descendant's arm:
    // its total rotation at least 10 degrees away from 0 (mod 360).
    static bool CheckForDraggingAngle(AS_PegLevelBase* peg);
    DC_InteractiveRotateCommand* GetCommand() const { return m_command.get(); }
    // Keeps a rotate command in step with the global selection: none unless
    // exactly one level is selected; a command that takes the current level
    // stays; otherwise a peg command for a peg or an element, else the plain
    // command.
    static void KeepInStep(std::unique_ptr<DC_InteractiveRotateCommand>& command, SPO_SettingsMgr* settings);

private:
    // Keeps the command in step with the selection.
    void RotateCommand();
    // The arm of a descendant, taken with Alt; false off that path.
    bool TryArm(AS_DopeSheetLevelObj* picked, bool element);
    void Redraw(SP_ToolContext& context);

    std::unique_ptr<DC_InteractiveRotateCommand> m_command;
    AS_PegLevelBase* m_draggedElement = nullptr;
    UT_Point m_buttonDownPoint;
    UT_Point m_lastPoint;
    PL_Keyboard::Flags m_lastFlags {0};
};
