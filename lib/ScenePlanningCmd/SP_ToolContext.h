#pragma once

#include <cstdint>

class CAnimationSetObj;
class CCanvas;
class CGraphicOps;
class UT_UndoRedoManager;
class VL_View;

// What a scene-planning tool hands the interactive commands: the view it
// works in, the project and its undo history. It owns none of its pointers.
// TODO(ScenePlanningTools): the tool manager fills it and adds its settings
// and its own pointer.
class SP_ToolContext
{
public:
    SP_ToolContext() = default;
    SP_ToolContext(const SP_ToolContext&) = default;
    SP_ToolContext& operator=(const SP_ToolContext&) = default;
    virtual ~SP_ToolContext() = default;

    // The view model of the current scene view; null while none is current.
    VL_View* m_viewParameters = nullptr;
    // 1 camera view, 2 side view, 3 top view.
    int32_t m_viewType = 0;
    CAnimationSetObj* m_animationSet = nullptr;
    UT_UndoRedoManager* m_undoManager = nullptr;
    // The graphic context and display list of the current view.
    CGraphicOps* m_graphicOps = nullptr;
    CCanvas* m_canvas = nullptr;
    // 0 normally; 4 while the control-point tool hands a button-up to the
    // select tool it holds.
    int32_t m_mode = 0;
};
