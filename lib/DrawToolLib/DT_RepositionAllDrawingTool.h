#pragma once

#include "DT_BaseSelectionTool.h"

// The reposition-all tool: its selection is the whole current drawing, and
// a drag of the drawing or of the frame's handles moves, scales or rotates
// every unlocked vector drawing exposed in the current level the same way,
// as one undo step.
class DT_RepositionAllDrawingTool : public DT_BaseSelectionTool
{
public:
    explicit DT_RepositionAllDrawingTool(DT_ToolContext& context);
    ~DT_RepositionAllDrawingTool() override;

    void OnLButtonDown(PL_Keyboard::Flags flags, const UT_Point& point, float pressure) override;
    void OnLButtonUp(PL_Keyboard::Flags flags, const UT_Point& point) override;
    RM_CursorManagerInterface::Cursor GetCursor(const UT_Point& point) override;

    bool IsSelectionEmpty() const override;
    GR_Box2d GetSelectionBoundingBox() const override;
    void DrawSelectionOutline(CGraphicOps& ops) override;
    // Applies the change to every drawing of the level; a copy is not
    // offered, so `move` is always true from the tool's own gestures.
    void ModifySelectionPermenantly(const GR_Matrix2x3& matrix, bool move) override;
};
