#pragma once

#include "SP_CanvasTool.h"

// The transform tools: moves, rotates, scales and skews the selection,
// keyed at the frame, or static.
// TODO(ScenePlanningTools): the tool's gestures, keys, cursors and drawing.
class SP_CanvasTransformTool : public SP_CanvasTool
{
public:
    explicit SP_CanvasTransformTool(bool staticTransform)
        : m_static(staticTransform)
    { }
    bool IsStatic() const { return m_static; }
    void OnLButtonDown(SP_ToolContext&, PL_Keyboard::Flags, const UT_Point&, float) override { }
    void OnLButtonUp(SP_ToolContext&, PL_Keyboard::Flags, const UT_Point&) override { }
    void OnMouseMove(SP_ToolContext&, PL_Keyboard::Flags, const UT_Point*, const float*, unsigned) override { }
    void OnLButtonDblClk(SP_ToolContext&, PL_Keyboard::Flags, const UT_Point&) override { }
    void OnRButtonUp(SP_ToolContext&, PL_Keyboard::Flags, const UT_Point&) override { }
    bool OnKeyDown(SP_ToolContext&, PL_Keyboard::Key, bool) override { return false; }
    bool InInteractiveMode() override { return false; }
    void ResetTool(SP_ToolContext&) override { }

private:
    bool m_static;
};
