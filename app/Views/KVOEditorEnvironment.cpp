#include "KVOEditorEnvironment.h"

#include "VL_View.h"

KVOEditorEnvironment::KVOEditorEnvironment(
    std::unique_ptr<VL_View> view, const UT_String& displayName, DT_ToolManager* drawingToolManager)
    : m_view(std::move(view))
    , m_displayName(displayName)
    , m_drawingToolManager(drawingToolManager)
{ }

KVOEditorEnvironment::~KVOEditorEnvironment() = default;

void KVOEditorEnvironment::SetFrame(KVOCanvasImplementation* widget, VS_Canvas* visual, VS_Canvas* picking)
{
    m_widget = widget;
    m_visual = visual;
    m_picking = picking;
}
