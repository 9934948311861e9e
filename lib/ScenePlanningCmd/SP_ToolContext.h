#pragma once

#include <cstdint>

class CAnimationSetObj;
class CCanvas;
class CGraphicOps;
class SP_ScenePlanningToolManager;
class SPO_SettingsMgr;
class UT_UndoRedoManager;
class VL_View;

// What every scene-planning tool works on: the view it works in, the project,
// its undo history, the display settings and the manager that owns the
// tools. One context is shared by all the tools of the manager; it owns
// none of its pointers. The manager fills the project fields once and the
// view fields whenever a view becomes current.
class SP_ToolContext
{
public:
    SP_ToolContext() = default;
    SP_ToolContext(const SP_ToolContext&) = default;
    SP_ToolContext& operator=(const SP_ToolContext&) = default;
    virtual ~SP_ToolContext() = default;

    // The view model of the current scene view; null while none is current.
    VL_View* m_viewParameters = nullptr;
    // 1 camera view, 2 side view, 3 top view; 0 before any view was current.
    int32_t m_viewType = 0;
    CAnimationSetObj* m_animationSet = nullptr;
    UT_UndoRedoManager* m_undoManager = nullptr;
    // The graphic context and display list of the current view; null while
    // none is current.
    CGraphicOps* m_graphicOps = nullptr;
    CCanvas* m_canvas = nullptr;
    SPO_SettingsMgr* m_settings = nullptr;
    // 0 normally; 4 while the control-point tool hands a button-up to the
    // select tool it holds.
    int32_t m_mode = 0;
    // The owning manager: the current view and picking are reached through it.
    SP_ScenePlanningToolManager* m_manager = nullptr;
};
