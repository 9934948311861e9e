#pragma once

#include "SmPtr.h"
#include "UT_String.h"

#include <memory>

class CCanvasView;
class CScrollDrawView;
class DT_DrawingToolManager;
class DT_ToolManager;
class SP_ScenePlanningToolManager;
class KVOCanvasImplementation;
class VL_View;
class VS_Canvas;

// One editor (drawing, camera, top or side view): its view model, the tool
// managers of the drawing tools, its canvas view, its display name and, while
// it is shown, the scrolled frame with the canvas widget and canvases.
class KVOEditorEnvironment
{
public:
    KVOEditorEnvironment(
        std::unique_ptr<VL_View> view, const UT_String& displayName, DT_ToolManager* drawingToolManager = nullptr);
    // The document's editors: they share the drawing tool manager's counted
    // handle, the scene views also the scene-planning tool manager's (empty
    // for the drawing view), and own their view model and canvas view.
    KVOEditorEnvironment(SmPtr<DT_DrawingToolManager> drawingTools, std::unique_ptr<VL_View> view,
        std::unique_ptr<CCanvasView> canvasView, const UT_String& displayName,
        SmPtr<SP_ScenePlanningToolManager> sceneTools);
    // Without scene-planning tools (the drawing view). Made where the tool
    // manager's type is complete: an empty handle made by the caller would
    // have to be able to delete it.
    KVOEditorEnvironment(SmPtr<DT_DrawingToolManager> drawingTools, std::unique_ptr<VL_View> view,
        std::unique_ptr<CCanvasView> canvasView, const UT_String& displayName);
    KVOEditorEnvironment(const KVOEditorEnvironment&) = delete;
    KVOEditorEnvironment& operator=(const KVOEditorEnvironment&) = delete;
    // The canvas view goes first, then the view model, then the handles.
    ~KVOEditorEnvironment();

    VL_View* GetViewParameters() const { return m_view.get(); }
    CCanvasView* GetCanvasView() const { return m_canvasView.get(); }
    const UT_String& GetDisplayName() const { return m_displayName; }
    DT_ToolManager* GetDrawingToolManager() const { return m_drawingToolManager; }
    const SmPtr<DT_DrawingToolManager>& GetDrawingTools() const { return m_drawingTools; }
    SP_ScenePlanningToolManager* GetScenePlanningToolManager() const { return m_sceneTools.Get(); }

    // The scene-planning tool manager the scene views hand input to when no
    // drawing tool takes it: the one set here (not owned), else the shared
    // one; none in the drawing view.
    void SetScenePlanningTools(SP_ScenePlanningToolManager* tools) { m_sceneToolsSet = tools; }
    SP_ScenePlanningToolManager* GetScenePlanningTools() const
    {
        return m_sceneToolsSet ? m_sceneToolsSet : m_sceneTools.Get();
    }

    // The frame that shows this editor; none while it is not shown.
    void SetScrollDrawView(CScrollDrawView* frame) { m_frame = frame; }
    CScrollDrawView* GetScrollDrawView() const { return m_frame; }

    // The frame's widget and canvases; none while the editor is not shown.
    void SetFrame(KVOCanvasImplementation* widget, VS_Canvas* visual, VS_Canvas* picking);
    KVOCanvasImplementation* GetCanvasWidget() const { return m_widget; }
    VS_Canvas* GetVisualCanvas() const { return m_visual; }
    VS_Canvas* GetVisualPickingCanvas() const { return m_picking; }

private:
    SmPtr<DT_DrawingToolManager> m_drawingTools;
    SmPtr<SP_ScenePlanningToolManager> m_sceneTools;
    std::unique_ptr<VL_View> m_view;
    std::unique_ptr<CCanvasView> m_canvasView;
    UT_String m_displayName;
    DT_ToolManager* m_drawingToolManager = nullptr;
    SP_ScenePlanningToolManager* m_sceneToolsSet = nullptr;
    CScrollDrawView* m_frame = nullptr;
    KVOCanvasImplementation* m_widget = nullptr;
    VS_Canvas* m_visual = nullptr;
    VS_Canvas* m_picking = nullptr;
};
