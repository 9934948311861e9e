/*
 * Pans, zooms and turns the drawing view from mouse drags. A press stores its point, and the later
 * moves and the release are measured from there. While the button is down, the hand and the
 * rotation change the shared VL_View, redraw the canvas through a copied CGraphicOps and then put
 * the old value back, so only the release changes the view for good. The zoom draws just a
 * rectangle on an overlay window during the drag and picks its zoom at the release. View, canvas
 * and graphic context may be missing at any event, so the handlers test for them.
 */
#include "DT_CanvasTools.h"

#include "CCanvas.h"
#include "CCanvasObj.h"
#include "CCanvasViewInterface.h"
#include "CGraphicOps.h"
#include "DT_BezierPathRecorder.h"
#include "DT_DrawingToolManager.h"
#include "DT_ToolContext.h"
#include "GR_Point2d.h"
#include "VL_View.h"
#include "VS_Canvas.h"
#include "VS_Matrix.h"
#include "VU_Circle.h"
#include "VU_Rectangle.h"

#include <cmath>
#include <cstdlib>

namespace {

constexpr float kPi = 3.1415927f;

// Draws a tool's feedback after the canvas's display list.
class ToolCanvasObjClosure : public CCanvasObj
{
public:
    // Owns none of the three pointers. The object lives on the stack of DrawCanvasOverlay for one
    // Draw call and must not be kept beyond it.
    ToolCanvasObjClosure(DT_CanvasTool* tool, CCanvas* canvas, DT_ToolContext* context)
        : m_tool(tool)
        , m_canvas(canvas)
        , m_context(context)
    { }
    void Draw(CGraphicOps& ops) override { m_tool->DrawTool(ops); }

private:
    DT_CanvasTool* m_tool;
    CCanvas* m_canvas;
    DT_ToolContext* m_context;
};

// Asks the drawing view to draw again (its canvas when there is no view).
void InvalidateCanvas(DT_ToolContext& context)
{
    if (CCanvasViewInterface* view = context.GetToolManager().GetDrawingView())
        view->InvalidateCanvas();
    else if (context.m_canvas)
        context.m_canvas->Invalidate();
}

VL_View* ViewOf(const DT_ToolContext& context)
{
    return context.GetToolManager().GetViewParameters();
}

bool Finite(const GR_Point2d& p)
{
    return std::isfinite(p.m_x) && std::isfinite(p.m_y);
}

// The drag from a to b in unzoomed normalised device units; false when
// either end maps to no finite point.
bool UnzoomedDelta(CGraphicOps& ops, const UT_Point& a, const UT_Point& b, GR_Point2d& delta)
{
    // Both ends go through the same mapping before they are subtracted. delta is already written
    // when the finite test fails, so callers may use it only after a true result.
    GR_Point2d ua;
    GR_Point2d ub;
    if (!ops.DeviceToUnzoomedNormalizedDevice(GR_Point2d(a.x, a.y), ua)
        || !ops.DeviceToUnzoomedNormalizedDevice(GR_Point2d(b.x, b.y), ub))
        return false;
    delta = GR_Point2d(ub.m_x - ua.m_x, ub.m_y - ua.m_y);
    return Finite(delta);
}

} // namespace

DT_CanvasTool::DT_CanvasTool(DT_ToolContext& context)
    : CDrawTool(context)
{ }

bool DT_CanvasTool::IsSupportingFeature(Feature feature) const
{
    return MaskSupports(FeatureCanvasTool, feature);
}

bool DT_CanvasTool::LockedDrawingAware() const
{
    return true;
}

void DT_CanvasTool::DrawCanvasOverlay(CGraphicOps& ops)
{
    if (!m_context.m_canvas)
        return;
    // The closure carries DrawTool into the canvas's own drawing, so the feedback goes through the
    // same graphic context as the display list.
    ToolCanvasObjClosure closure(this, m_context.m_canvas, &m_context);
    m_context.m_canvas->Draw(ops, closure);
}

// ---- hand ----

DT_CanvasMoveTool::DT_CanvasMoveTool(DT_ToolContext& context)
    : DT_CanvasTool(context)
{ }

void DT_CanvasMoveTool::OnLButtonDown(PL_Keyboard::Flags, const UT_Point& point, float)
{
    // The press point stays fixed for the whole drag: a move measures the full way from it, not
    // the step since the previous move.
    m_dragging = true;
    m_press = point;
}

void DT_CanvasMoveTool::OnMouseMove(PL_Keyboard::Flags, const UT_Point* points, const float*, unsigned count)
{
    CGraphicOps* ops = GetCurrentGrOps();
    VL_View* view = ViewOf(m_context);
    if (!m_dragging || !points || count == 0 || !ops || !view)
        return;
    // Setting up the trial view on a copy leaves the tool's current graphic context with the view
    // as last committed, which the next move needs for its own mapping.
    CGraphicOps trial(*ops);
    GR_Point2d delta;
    if (!UnzoomedDelta(trial, m_press, points[count - 1], delta))
        return;
    // The offset must be put back after drawing. A drag of 10 and then 15 units would otherwise
    // pan by 25, since the second move again counts from the press. The set-up is repeated
    // afterwards so that the last one made agrees with the offset the view really holds.
    const GR_Point2d kept = view->GetViewOffset();
    view->MoveViewPosition(delta.m_x, delta.m_y);
    view->SetupGraphicOps(trial, m_context.GetCurrentFrame());
    DrawCanvasOverlay(trial);
    view->SetViewOffset(kept);
    view->SetupGraphicOps(trial, m_context.GetCurrentFrame());
}

void DT_CanvasMoveTool::OnLButtonUp(PL_Keyboard::Flags, const UT_Point& point)
{
    CGraphicOps* ops = GetCurrentGrOps();
    VL_View* view = ViewOf(m_context);
    if (m_dragging && ops && view) {
        GR_Point2d delta;
        if (UnzoomedDelta(*ops, m_press, point, delta))
            view->MoveViewPosition(delta.m_x, delta.m_y);
        // Asked for even when the drag could not be mapped, so that the last preview is replaced
        // by the view as it stands.
        InvalidateCanvas(m_context);
    }
    m_dragging = false;
}

void DT_CanvasMoveTool::ResetTool()
{
    // Dropping the flag is enough to cancel a pan, because each move has already restored the
    // offset.
    m_dragging = false;
}

void DT_CanvasMoveTool::Draw(CGraphicOps&) { }

void DT_CanvasMoveTool::DrawTool(CGraphicOps&) { }

RM_CursorManagerInterface::Cursor DT_CanvasMoveTool::GetCursor(const UT_Point&)
{
    return RM_CursorManagerInterface::Cursor(m_dragging ? 11 : 12);
}

// ---- zoom ----

DT_CanvasZoomTool::DT_CanvasZoomTool(DT_ToolContext& context)
    : DT_CanvasTool(context)
{ }

// Defined here because the header only declares DT_RectRecorder, and unique_ptr needs the complete
// type to delete it.
DT_CanvasZoomTool::~DT_CanvasZoomTool() = default;

UT_Rect DT_CanvasZoomTool::GetWindowProportionalRect(const UT_Point& point) const
{
    // NormalizeRect puts the corners in order, so a drag up and to the left gives the same
    // rectangle as one down and to the right.
    UT_Rect rect(m_press, point);
    rect.NormalizeRect();
    return rect;
}

void DT_CanvasZoomTool::OnLButtonDown(PL_Keyboard::Flags flags, const UT_Point& point, float)
{
    m_pressed = true;
    m_press = point;
    m_dragged = false;
    if (m_context.m_canvas)
        m_context.m_canvas->BeginOverlay();
    m_recorder.reset();
    // With Alt the zoom happens on the press: OnLButtonUp is run at once, finds no recorder and no
    // drag, and zooms out. It also clears m_pressed, so the real release that follows does not
    // zoom again.
    if (flags.IsAlternatePressed()) {
        OnLButtonUp(flags, point);
        m_pressed = false;
        return;
    }
    m_recorder = std::make_unique<DT_RectRecorder>();
    m_recorder->OnLButtonDown(point);
}

void DT_CanvasZoomTool::OnMouseMove(PL_Keyboard::Flags, const UT_Point* points, const float*, unsigned count)
{
    if (!points || count == 0)
        return;
    const UT_Point& p = points[count - 1];
    if (!m_dragged) {
        // Up to 9 pixels on both axes still counts as a click: from (100, 100), a move to (109,
        // 91) is ignored and one to (110, 100) starts the drag. Once started, the drag stays on
        // even if the pointer comes back.
        if (std::abs(m_press.x - p.x) <= 9 && std::abs(m_press.y - p.y) <= 9)
            return;
        m_dragged = true;
    }
    CGraphicOps* ops = GetCurrentGrOps();
    if (!m_pressed || !m_recorder || !ops)
        return;
    const UT_Rect r = GetWindowProportionalRect(p);
    m_recorder->SetRectPath(UT_Point(r.left, r.top), UT_Point(r.right, r.bottom));
    CCanvasViewInterface* view = m_context.GetToolManager().GetDrawingView();
    if (DT_OverlayWindow* overlay = view ? view->CreateTemporaryOverlayWindow() : nullptr)
        m_recorder->Draw(*ops, *overlay);
}

void DT_CanvasZoomTool::OnLButtonUp(PL_Keyboard::Flags flags, const UT_Point& point)
{
    CGraphicOps* ops = GetCurrentGrOps();
    VL_View* view = ViewOf(m_context);
    if (m_pressed) {
        if (m_context.m_canvas)
            m_context.m_canvas->EndOverlay();
        m_pressed = false;
        const int dx = m_press.x - point.x;
        const int dy = m_press.y - point.y;
        if (ops && view) {
            // The rectangle needs a started drag that also ends more than 3 pixels away on some
            // axis. Pressed at (100, 100), dragged to (150, 150) and released at (102, 101), it
            // counts as a click and zooms about (102, 101). For clicks, the Alt state in the flags
            // of this call picks the direction.
            if ((std::abs(dx) > 3 || std::abs(dy) > 3) && m_dragged && m_recorder) {
                UT_Rect rect(m_press, point);
                rect.NormalizeRect();
                view->ZoomToRect(ops, rect);
            } else if (flags.IsAlternatePressed()) {
                view->ZoomOutWithFixedPoint(ops, point, m_context.GetCurrentFrame());
            } else {
                view->ZoomInWithFixedPoint(ops, point, m_context.GetCurrentFrame());
            }
        }
        InvalidateCanvas(m_context);
    }
    m_recorder.reset();
}

void DT_CanvasZoomTool::OnLButtonDblClk(PL_Keyboard::Flags flags, const UT_Point& point)
{
    // Runs a whole click, so the second click of a fast pair zooms one more step. With Alt the
    // first call has already zoomed and cleared m_pressed, and the second adds nothing.
    OnLButtonDown(flags, point, 0.0f);
    OnLButtonUp(flags, point);
}

void DT_CanvasZoomTool::ResetTool()
{
    m_pressed = false;
}

void DT_CanvasZoomTool::Draw(CGraphicOps& ops)
{
    DrawTool(ops);
}

void DT_CanvasZoomTool::DrawTool(CGraphicOps&) { }

RM_CursorManagerInterface::Cursor DT_CanvasZoomTool::GetCursor(const UT_Point&)
{
    if (!m_pressed && PL_Keyboard::Flags(true).IsAlternatePressed())
        return RM_CursorManagerInterface::Cursor(43);
    // The condition groups as (!m_pressed || m_recorder), so 43 is left for a press without a
    // recorder, which is the Alt press.
    return RM_CursorManagerInterface::Cursor(!m_pressed || m_recorder ? 44 : 43);
}

// ---- rotate view ----

DT_CanvasRotateTool::DT_CanvasRotateTool(DT_ToolContext& context)
    : DT_CanvasTool(context)
{ }

bool DT_CanvasRotateTool::ComputeRotation(const UT_Point& point, float& angle) const
{
    // A point on the centre has no direction, so no angle can be given.
    if (m_press == m_centre || point == m_centre)
        return false;
    const double ax = m_press.x - m_centre.x;
    const double ay = m_press.y - m_centre.y;
    const double bx = point.x - m_centre.x;
    const double by = point.y - m_centre.y;
    // Press angle minus current angle: with centre (100, 100), press (200, 100) and point (100,
    // 200) this is 0 - pi/2, a turn of -90 degrees. The result is not wrapped: from 170 to -170
    // degrees it gives 340 instead of -20, which is the same orientation.
    angle = float(std::atan2(ay, ax) - std::atan2(by, bx));
    return true;
}

void DT_CanvasRotateTool::OnLButtonDown(PL_Keyboard::Flags, const UT_Point& point, float)
{
    m_dragging = true;
    m_press = point;
    // The centre is taken once at the press, so the moves and the release of one drag turn about
    // the same point.
    if (CGraphicOps* ops = GetCurrentGrOps())
        m_centre = ops->GetWindowCoord().CenterPoint();
}

void DT_CanvasRotateTool::OnMouseMove(PL_Keyboard::Flags, const UT_Point* points, const float*, unsigned count)
{
    CGraphicOps* ops = GetCurrentGrOps();
    VL_View* view = ViewOf(m_context);
    float angle = 0.0f;
    if (!m_dragging || !points || count == 0 || !ops || !view || !ComputeRotation(points[count - 1], angle))
        return;
    CGraphicOps trial(*ops);
    const double kept = view->GetRotation();
    // The view holds degrees and ComputeRotation gives radians. The trial value must stay set
    // until the canvas is drawn, because DrawTool reads the angle of its gauge from the view.
    view->SetRotation(kept + 180.0 * angle / kPi);
    view->SetupGraphicOps(trial, m_context.GetCurrentFrame());
    DrawCanvasOverlay(trial);
    view->SetRotation(kept);
}

void DT_CanvasRotateTool::OnLButtonUp(PL_Keyboard::Flags, const UT_Point& point)
{
    if (!m_dragging)
        return;
    m_dragging = false;
    float angle = 0.0f;
    VL_View* view = ViewOf(m_context);
    // Adds to the committed rotation, which the moves have restored, so the drag is counted once.
    if (view && ComputeRotation(point, angle))
        view->SetRotation(view->GetRotation() + 180.0 * angle / kPi);
}

void DT_CanvasRotateTool::ResetTool()
{
    m_dragging = false;
}

void DT_CanvasRotateTool::Draw(CGraphicOps& ops)
{
    DrawTool(ops);
}

void DT_CanvasRotateTool::DrawTool(CGraphicOps& ops)
{
    VS_Canvas* builder = ops.GetVisualBuilder();
    VL_View* view = ViewOf(m_context);
    if (!builder || !view)
        return;
    const UT_Rect& viewport = ops.GetWindowCoord();
    const double w = viewport.right - viewport.left;
    const double h = viewport.bottom - viewport.top;
    // An empty viewport would make the ratios below divide by zero.
    if (!(w > 0.0) || !(h > 0.0))
        return;
    builder->PushMatrix();
    VS_Matrix projection;
    projection.OrthoMatrix(-1.0f, 1.0f, -1.0f, 1.0f, -1.0f, 1.0f);
    // Whole turns are removed in double before the narrowing to float: 765 degrees becomes 45,
    // about -0.785 radians after the sign change.
    projection.RotateZ(-float(std::fmod(view->GetRotation(), 360.0) * kPi / 180.0));
    // One unit spans half the viewport on each axis, so the longer side is scaled down to keep the
    // gauge in proportion: 800 by 400 gives 0.5 in x, or 200 pixels per unit both ways.
    if (h < w)
        projection.Scale(float(h / w), 1.0f, 1.0f);
    else
        projection.Scale(1.0f, float(w / h), 1.0f);
    builder->SetProjectionMatrix(projection);
    builder->SetModelMatrix(VS_Matrix::CreateIdentity());
    builder->AddColor(VS_RGBA(183, 49, 49, 255));
    const float thick = 0.02f;
    const VS_Vector normal(0.0f, 0.0f, 1.0f);
    VU_Circle::BuildThick(builder, VS_Vector(0.0f, 0.0f, 0.0f), normal, 0.8, 5, thick);
    VU_Circle::BuildThick(builder, VS_Vector(0.0f, -0.64f, 0.0f), normal, 0.08, 3, thick);
    VU_Rectangle::BuildThickZ(builder, VS_Vector(0.0f, 0.0f, 0.0f), 1.056f, 0.8f, thick);
    VU_Rectangle::BuildThickZ(builder, VS_Vector(0.0f, 0.52f, 0.0f), 1.76f, 0.16f, thick);
    VU_Rectangle::BuildFilledBoxZ(builder, VS_Vector(0.5f, 0.52f, 0.0f), 0.08f, 0.016f);
    VU_Rectangle::BuildFilledBoxZ(builder, VS_Vector(-0.5f, 0.52f, 0.0f), 0.08f, 0.016f);
    VU_Rectangle::BuildFilledBoxZ(builder, VS_Vector(0.0f, 0.52f, 0.0f), 0.032f, 0.016f);
    // Pairs with PushMatrix above; the projection and model matrices set for the gauge must not
    // reach whatever is drawn next.
    builder->PopMatrix();
}

RM_CursorManagerInterface::Cursor DT_CanvasRotateTool::GetCursor(const UT_Point&)
{
    return RM_CursorManagerInterface::Cursor(45);
}
