#pragma once

#include "UT_String.h"

#include <memory>

class CCanvasView;
class DT_ToolManager;
class KVOCanvasImplementation;
class VL_View;
class VS_Canvas;

// One editor (drawing, camera, top or side view): its view model, the tool
// manager of the drawing tools, its display name and, while it is shown, the
// canvas widget and the canvases of the frame that shows it.
// TODO(app): the document's editors own their canvas views and share the
// counted tool-manager handles; the scrolled frame (CScrollDrawView) sets
// the widget and canvases when it receives the environment.
class KVOEditorEnvironment
{
public:
    KVOEditorEnvironment(
        std::unique_ptr<VL_View> view, const UT_String& displayName, DT_ToolManager* drawingToolManager = nullptr);
    KVOEditorEnvironment(const KVOEditorEnvironment&) = delete;
    KVOEditorEnvironment& operator=(const KVOEditorEnvironment&) = delete;
    ~KVOEditorEnvironment();

    VL_View* GetViewParameters() const { return m_view.get(); }
    const UT_String& GetDisplayName() const { return m_displayName; }
    DT_ToolManager* GetDrawingToolManager() const { return m_drawingToolManager; }

    // The frame's widget and canvases; none while the editor is not shown.
    void SetFrame(KVOCanvasImplementation* widget, VS_Canvas* visual, VS_Canvas* picking);
    KVOCanvasImplementation* GetCanvasWidget() const { return m_widget; }
    VS_Canvas* GetVisualCanvas() const { return m_visual; }
    VS_Canvas* GetVisualPickingCanvas() const { return m_picking; }

private:
    std::unique_ptr<VL_View> m_view;
    UT_String m_displayName;
    DT_ToolManager* m_drawingToolManager = nullptr;
    KVOCanvasImplementation* m_widget = nullptr;
    VS_Canvas* m_visual = nullptr;
    VS_Canvas* m_picking = nullptr;
};
