#pragma once

#include "SP_CanvasTool.h"

// The skew tool: skews the selection by its handles.
// TODO(ScenePlanningTools): the tool's gestures, keys, cursors and drawing.
class SP_CanvasSkewTool : public SP_CanvasTool
{
public:
    void OnLButtonDown(SP_ToolContext&, PL_Keyboard::Flags, const UT_Point&, float) override { }
    void OnLButtonUp(SP_ToolContext&, PL_Keyboard::Flags, const UT_Point&) override { }
    void OnMouseMove(SP_ToolContext&, PL_Keyboard::Flags, const UT_Point*, const float*, unsigned) override { }
    void OnLButtonDblClk(SP_ToolContext&, PL_Keyboard::Flags, const UT_Point&) override { }
    void OnRButtonUp(SP_ToolContext&, PL_Keyboard::Flags, const UT_Point&) override { }
    bool OnKeyDown(SP_ToolContext&, PL_Keyboard::Key, bool) override { return false; }
    bool InInteractiveMode() override { return false; }
    void ResetTool(SP_ToolContext&) override { }
};
