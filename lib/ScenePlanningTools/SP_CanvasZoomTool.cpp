/*
 * Turns presses, moves and releases of the left button into zoom calls on the context's view
 * parameters. OnLButtonDown opens a drag and records whether it has already zoomed, OnMouseMove
 * keeps the far corner current and asks for a repaint, and Draw shows the band from that state.
 * OnLButtonUp then picks between a rectangle zoom, a one-step zoom and nothing. m_dragging gates
 * the release, so one without a press has no effect. The last point and flags are kept so that
 * ResetTool can end a drag without an event of its own.
 */
#include "SP_CanvasZoomTool.h"

#include "AS_CellIteratorObservable.h"
#include "CGraphicOps.h"
#include "CSceneViewInterface.h"
#include "SP_ScenePlanningToolManager.h"
#include "SP_ToolContext.h"
#include "UT_Rect.h"
#include "VL_CameraView.h"
#include "VL_SideView.h"
#include "VL_TopView.h"
#include "VS_Canvas.h"

#include <cstdlib>

namespace {

CSceneViewInterface* CurrentView(SP_ToolContext& context)
{
    // Null without a manager, so each caller tests the result before using it.
    return context.m_manager ? context.m_manager->GetCurrentView() : nullptr;
}

// Whether a release at `b` after a press at `a` still counts as a click.
bool WithinClick(const UT_Point& a, const UT_Point& b)
{
    // The limit is inclusive and tested per axis: a move of (24, 24) is still a click, while (25,
    // 0) is a drag.
    const long dx = long(a.x) - long(b.x);
    const long dy = long(a.y) - long(b.y);
    return std::labs(dx) <= SP_CanvasZoomTool::kClickTolerance && std::labs(dy) <= SP_CanvasZoomTool::kClickTolerance;
}

bool AlternateHeld()
{
    // Asks the keyboard itself, because the cursor and key handlers that call this are handed no
    // modifier flags.
    return PL_Keyboard::Flags(true).IsAlternatePressed();
}

} // namespace

SP_CanvasZoomTool::~SP_CanvasZoomTool() = default;

int SP_CanvasZoomTool::GetInteractiveCursor(SP_ToolContext&, const UT_Point&)
{
    m_cursor = AlternateHeld() ? kZoomOutCursor : kZoomInCursor;
    return m_cursor;
}

void SP_CanvasZoomTool::OnLButtonDown(SP_ToolContext& context, PL_Keyboard::Flags flags, const UT_Point& point, float)
{
    m_dragging = true;
    m_startPoint = point;
    m_currentPoint = point;
    // Alternate zooms out at once; the flag then keeps the coming release from zooming a second
    // time.
    if (flags.IsAlternatePressed()) {
        PerformZoomAction(context, point, true);
        m_zoomedOnPress = true;
    } else {
        m_zoomedOnPress = false;
    }
    // Draw is given no tool context, so the view is kept here for it. A null view means no rubber
    // band.
    m_viewModel = context.m_viewParameters;
    m_lastPoint = point;
    m_lastFlags = flags;
}

void SP_CanvasZoomTool::OnLButtonUp(SP_ToolContext& context, PL_Keyboard::Flags flags, const UT_Point& point)
{
    if (!m_dragging)
        return;
    if (!m_zoomedOnPress) {
        if (!WithinClick(m_startPoint, point)) {
            UT_Rect rect(m_startPoint, point);
            // A drag up or to the left gives swapped corners, which are put in order before the
            // zoom.
            rect.NormalizeRect();
            if (context.m_viewParameters)
                context.m_viewParameters->ZoomToRect(context.m_graphicOps, rect);
            if (CSceneViewInterface* view = CurrentView(context))
                view->ValidatePosition();
        } else {
            // The flags of the release decide here: alternate pressed after a plain press still
            // zooms out.
            PerformZoomAction(context, point, flags.IsAlternatePressed());
        }
    }
    m_zoomedOnPress = false;
    m_dragging = false;
}

void SP_CanvasZoomTool::OnMouseMove(
    SP_ToolContext& context, PL_Keyboard::Flags flags, const UT_Point* points, const float*, unsigned count)
{
    if (!points || count == 0)
        return;
    m_currentPoint = points[0];
    m_lastPoint = points[count - 1];
    m_lastFlags = flags;
    if (CSceneViewInterface* view = CurrentView(context))
        view->Repaint();
}

void SP_CanvasZoomTool::OnLButtonDblClk(SP_ToolContext& context, PL_Keyboard::Flags flags, const UT_Point& point)
{
    // Replays a whole click, so a double click adds a zoom step. With alternate the press does the
    // zoom and the release just ends the drag.
    OnLButtonDown(context, flags, point, 1.0f);
    OnLButtonUp(context, flags, point);
}

void SP_CanvasZoomTool::OnRButtonUp(SP_ToolContext&, PL_Keyboard::Flags, const UT_Point&) { }

bool SP_CanvasZoomTool::OnKeyDown(SP_ToolContext&, PL_Keyboard::Key key, bool)
{
    if (key.modifierKey() && AlternateHeld())
        m_cursor = kZoomOutCursor;
    return true;
}

void SP_CanvasZoomTool::Draw(CGraphicOps& ops)
{
    if (!m_dragging || m_zoomedOnPress || !m_viewModel)
        return;
    // The band is drawn only in the type of view where the press happened.
    if (ops.CurrentViewType() != int(m_viewModel->GetViewType()))
        return;
    VS_Canvas* builder = ops.GetVisualBuilder();
    if (!builder)
        return;
    // The depth of the world origin on the device is given to the four corners, so they convert
    // back to world points at that depth.
    VS_Vector origin;
    ops.WorldToDevice(VS_Vector(), origin);
    const float z = origin.m_z;
    const VS_Vector device[4] = {
        VS_Vector(float(m_startPoint.x), float(m_startPoint.y), z),
        VS_Vector(float(m_currentPoint.x), float(m_startPoint.y), z),
        VS_Vector(float(m_currentPoint.x), float(m_currentPoint.y), z),
        VS_Vector(float(m_startPoint.x), float(m_currentPoint.y), z),
    };
    VS_Vector world[4];
    for (int i = 0; i < 4; ++i)
        ops.DeviceToWorld(device[i], world[i]);
    // The corners are already world points, so a model matrix left from earlier drawing would move
    // them.
    ops.SetModelMatrix(VS_Matrix::CreateIdentity());
    // Grey while the release would still count as a click.
    const VS_RGBA colour = WithinClick(m_startPoint, m_currentPoint) ? ops.ApplyColor(0xA0A0A0ul) : ops.ApplyColor(0ul);
    builder->BeginPolyline();
    builder->AddColor(colour);
    if (dynamic_cast<VL_CameraView*>(m_viewModel) || dynamic_cast<VL_TopView*>(m_viewModel)
        || dynamic_cast<VL_SideView*>(m_viewModel)) {
        for (int i = 0; i < 4; ++i)
            builder->AddVertice(world[i]);
        builder->AddVertice(world[0]);
    }
    builder->EndObject();
}

bool SP_CanvasZoomTool::InInteractiveMode()
{
    return m_dragging;
}

void SP_CanvasZoomTool::ResetTool(SP_ToolContext& context)
{
    // A reset during a drag acts like a release at the last seen point, zoom included; without a
    // drag it does nothing.
    OnLButtonUp(context, m_lastFlags, m_lastPoint);
}

void SP_CanvasZoomTool::PerformZoomAction(SP_ToolContext& context, const UT_Point& point, bool zoomOut)
{
    if (context.m_viewParameters) {
        const int frame = AS_GlobalCellIteratorObservable().GetCurrentFrame();
        if (zoomOut)
            context.m_viewParameters->ZoomOutWithFixedPoint(context.m_graphicOps, point, frame);
        else
            context.m_viewParameters->ZoomInWithFixedPoint(context.m_graphicOps, point, frame);
    }
    // The position is validated after the zoom, since the zoom may have changed what the view
    // shows.
    if (CSceneViewInterface* view = CurrentView(context))
        view->ValidatePosition();
}
