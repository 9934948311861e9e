/*
 * Pans the current view by pointer drag or arrow key. A press stores the pointer in unzoomed
 * normalized device units; a move hands the offset from that point to the view parameters, then
 * has the view validate its position and repaint. Release only ends the drag state and brings back
 * the open hand, since the moves have already been applied.
 */
#include "SP_CanvasGrabberTool.h"

#include "CGraphicOps.h"
#include "CSceneViewInterface.h"
#include "SP_ScenePlanningToolManager.h"
#include "SP_ToolContext.h"
#include "VL_View.h"

namespace {

CSceneViewInterface* CurrentView(SP_ToolContext& context)
{
    return context.m_manager ? context.m_manager->GetCurrentView() : nullptr;
}

// The arrows move the view a quarter unit; other keys by nothing.
GR_Point2d ArrowOffset(const PL_Keyboard::Key& key)
{
    if (key.upArrowKey())
        return GR_Point2d(0.0, -0.25);
    if (key.downArrowKey())
        return GR_Point2d(0.0, 0.25);
    if (key.leftArrowKey())
        return GR_Point2d(0.25, 0.0);
    if (key.rightArrowKey())
        return GR_Point2d(-0.25, 0.0);
    return GR_Point2d(0.0, 0.0);
}

} // namespace

SP_CanvasGrabberTool::~SP_CanvasGrabberTool() = default;

int SP_CanvasGrabberTool::GetInteractiveCursor(SP_ToolContext&, const UT_Point&)
{
    return m_cursor;
}

void SP_CanvasGrabberTool::OnLButtonDown(
    SP_ToolContext& context, PL_Keyboard::Flags flags, const UT_Point& point, float)
{
    if (context.m_graphicOps)
        context.m_graphicOps->DeviceToUnzoomedNormalizedDevice(GR_Point2d(point.x, point.y), m_grabPoint);
    m_cursor = kClosedHandCursor;
    m_dragging = true;
    m_lastPoint = point;
    m_lastFlags = flags;
}

void SP_CanvasGrabberTool::OnLButtonUp(SP_ToolContext&, PL_Keyboard::Flags, const UT_Point&)
{
    m_cursor = kOpenHandCursor;
    m_dragging = false;
}

void SP_CanvasGrabberTool::OnMouseMove(
    SP_ToolContext& context, PL_Keyboard::Flags flags, const UT_Point* points, const float*, unsigned count)
{
    if (!points || count == 0)
        return;
    // Only the newest point of the batch counts; offsets are taken from the press, so skipping the
    // earlier ones loses no distance.
    const UT_Point& point = points[count - 1];
    GR_Point2d now;
    // m_grabPoint stays as the press left it: grabbed at x 0.2 with the pointer now at 0.5, the
    // view is passed 0.3. A failed conversion skips the move.
    if (context.m_graphicOps && context.m_viewParameters
        && context.m_graphicOps->DeviceToUnzoomedNormalizedDevice(GR_Point2d(point.x, point.y), now))
        context.m_viewParameters->MoveViewPosition(now.m_x - m_grabPoint.m_x, now.m_y - m_grabPoint.m_y);
    CSceneViewInterface* view = CurrentView(context);
    if (view)
        view->ValidatePosition();
    m_lastPoint = point;
    m_lastFlags = flags;
    if (view)
        view->Repaint();
}

void SP_CanvasGrabberTool::OnLButtonDblClk(SP_ToolContext&, PL_Keyboard::Flags, const UT_Point&) { }

void SP_CanvasGrabberTool::OnRButtonUp(SP_ToolContext&, PL_Keyboard::Flags, const UT_Point&) { }

bool SP_CanvasGrabberTool::OnKeyDown(SP_ToolContext& context, PL_Keyboard::Key key, bool)
{
    // A key other than an arrow gives a zero offset, yet the position is still validated.
    const GR_Point2d offset = ArrowOffset(key);
    if (context.m_viewParameters)
        context.m_viewParameters->MoveViewPosition(offset.m_x, offset.m_y);
    if (CSceneViewInterface* view = CurrentView(context))
        view->ValidatePosition();
    return true;
}

bool SP_CanvasGrabberTool::InInteractiveMode()
{
    return m_dragging;
}

void SP_CanvasGrabberTool::ResetTool(SP_ToolContext& context)
{
    // Ends the drag as a release would; the panning done so far stays.
    OnLButtonUp(context, m_lastFlags, m_lastPoint);
}
