/*
 * Holds together what one editor consists of and takes it apart in a fixed order. The constructors
 * take over the view model, the canvas view and the counted tool handles, while the frame, widget
 * and canvases are borrowed and may be null.
 */
#include "KVOEditorEnvironment.h"

#include "CCanvasView.h"
#include "DT_DrawingToolManager.h"
#include "SP_ScenePlanningToolManager.h"
#include "VL_View.h"

KVOEditorEnvironment::KVOEditorEnvironment(
    std::unique_ptr<VL_View> view, const UT_String& displayName, DT_ToolManager* drawingToolManager)
    : m_view(std::move(view))
    , m_displayName(displayName)
    , m_drawingToolManager(drawingToolManager)
{ }

// m_drawingTools is declared before m_drawingToolManager and so is set first; the raw pointer is
// read from the member because the parameter has been moved from.
KVOEditorEnvironment::KVOEditorEnvironment(SmPtr<DT_DrawingToolManager> drawingTools, std::unique_ptr<VL_View> view,
    std::unique_ptr<CCanvasView> canvasView, const UT_String& displayName,
    SmPtr<SP_ScenePlanningToolManager> sceneTools)
    : m_drawingTools(std::move(drawingTools))
    , m_sceneTools(std::move(sceneTools))
    , m_view(std::move(view))
    , m_canvasView(std::move(canvasView))
    , m_displayName(displayName)
    , m_drawingToolManager(m_drawingTools.Get())
{ }

KVOEditorEnvironment::KVOEditorEnvironment(SmPtr<DT_DrawingToolManager> drawingTools, std::unique_ptr<VL_View> view,
    std::unique_ptr<CCanvasView> canvasView, const UT_String& displayName)
    : KVOEditorEnvironment(std::move(drawingTools), std::move(view), std::move(canvasView), displayName,
        SmPtr<SP_ScenePlanningToolManager>())
{ }

KVOEditorEnvironment::~KVOEditorEnvironment()
{
    // Members left to themselves would go in reverse order of declaration, which releases the
    // scene tools before the drawing tools.
    m_canvasView.reset();
    m_view.reset();
    m_drawingTools = SmPtr<DT_DrawingToolManager>();
    m_sceneTools = SmPtr<SP_ScenePlanningToolManager>();
}

void KVOEditorEnvironment::SetFrame(KVOCanvasImplementation* widget, VS_Canvas* visual, VS_Canvas* picking)
{
    m_widget = widget;
    m_visual = visual;
    m_picking = picking;
}
