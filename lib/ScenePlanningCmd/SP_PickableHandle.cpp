/*
 * Connects a picked or hovered handle to the current tool: the handle passes on its number, and
 * the tool decides the selection or cursor.
 */
#include "SP_PickableHandle.h"

#include "SP_CanvasTool.h"

SP_PickableObject::~SP_PickableObject() = default;

int SP_PickableObject::GetPickingPriority() const
{
    return 1;
}

SP_PickableHandle::~SP_PickableHandle() = default;

void SP_PickableHandle::PerformSelection(SP_CanvasTool* tool)
{
    if (tool)
        tool->SetSelectedHandle(m_handle);
}

int SP_PickableHandle::GetHoverCursor(SP_CanvasTool* tool)
{
    return tool ? tool->GetHandleHoverCursor(m_handle) : SP_CanvasTool::kArrowCursor;
}
