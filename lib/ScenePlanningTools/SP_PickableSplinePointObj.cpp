/*
 * Gives the points and ghost copies of a motion path their selection and hover behaviour. Frame
 * and key points forward to whatever tool they are given, while a ghost copy answers the select
 * tool alone. Without a tool nothing is selected and the cursor is the arrow.
 */
#include "SP_PickableSplinePointObj.h"

#include "SP_CanvasSelectTool.h"

namespace {
// "drag.png" of the cursor table.
constexpr int kDragCursor = 3;
} // namespace

void SP_PickableFramePointObj::PerformSelection(SP_CanvasTool* tool)
{
    if (!tool)
        return;
    // With an element the ghost is selected, and the frame number is not passed on.
    if (m_element)
        tool->SetSelectedGhostSpline(m_level, m_element);
    else
        tool->SetSelectedFramePoint(m_level, m_frame);
}

int SP_PickableFramePointObj::GetHoverCursor(SP_CanvasTool* tool)
{
    return tool ? tool->GetFramePointHoverCursor(m_frame) : SP_CanvasTool::kArrowCursor;
}

int SP_PickableFramePointObj::GetPickingPriority() const
{
    return 3;
}

void SP_PickableSplinePointObj::PerformSelection(SP_CanvasTool* tool)
{
    if (tool)
        tool->SetSelectedSplinePoint(m_level, m_point);
}

int SP_PickableSplinePointObj::GetHoverCursor(SP_CanvasTool* tool)
{
    return tool ? tool->GetSplinePointHoverCursor(m_point) : SP_CanvasTool::kArrowCursor;
}

int SP_PickableSplinePointObj::GetPickingPriority() const
{
    return 3;
}

void SP_PickableGhostSpline::PerformSelection(SP_CanvasTool* tool)
{
    // The cast of a null tool is null, so this also covers the missing tool.
    if (dynamic_cast<SP_CanvasSelectTool*>(tool))
        tool->SetSelectedGhostSpline(m_peg, m_element);
}

int SP_PickableGhostSpline::GetHoverCursor(SP_CanvasTool* tool)
{
    return dynamic_cast<SP_CanvasSelectTool*>(tool) ? kDragCursor : SP_CanvasTool::kArrowCursor;
}
