/*
 * Supplies the neutral behaviour that scene tools inherit, plus geometry for constrained drags and
 * arrow-key nudges. Peg and element picks change the selection on the global cell iterator and
 * then notify its observers; frame and spline point picks take the peg route. A cursor request
 * becomes a mouse position handed to the overridable interactive cursor. The constraint helpers
 * share one scheme: measure the drag in x and y, choose a direction, turn the drag to it and add
 * it back to start.
 */
#include "SP_CanvasTool.h"

#include "VL_View.h"

#include "AS_BaseLevelElement.h"
#include "AS_CellIteratorObservable.h"
#include "AS_SPCompositionOrder.h"
#include "CCanvas.h"
#include "CGraphicOps.h"
#include "GR_Vector2d.h"
#include "PL_Window.h"
#include "SPO_SettingsMgr.h"
#include "SP_SplinePointClipboardInfo.h"
#include "SP_ToolContext.h"
#include "VU_Utils.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

// The drag (x and y of end - start) turned to the direction of `towards`,
// its length kept; the result has the z of start.
VS_Vector Turned(const VS_Vector& start, const GR_Vector2d& drag, const GR_Vector2d& towards)
{
    GR_Vector2d turned = drag;
    turned.SetRadian(towards.GetRadian());
    return VS_Vector(float(start.m_x + turned.m_x), float(start.m_y + turned.m_y), start.m_z);
}

GR_Vector2d Drag(const VS_Vector& start, const VS_Vector& end)
{
    // Widened to double before subtracting, so the difference is not rounded to float.
    return GR_Vector2d(double(end.m_x) - double(start.m_x), double(end.m_y) - double(start.m_y));
}

bool IsZero(const GR_Vector2d& v)
{
    return v.m_x == 0.0 && v.m_y == 0.0;
}

// The angle between two directions in degrees, 0 to 180.
double AngleBetween(const GR_Vector2d& a, const GR_Vector2d& b)
{
    // Rounding can push the cosine of parallel vectors slightly past 1, where acos would return
    // NaN; the clamp prevents that.
    return std::acos(std::clamp(a.GetCos(b), -1.0, 1.0)) * 180.0 / kPi;
}

} // namespace

SP_CanvasTool::~SP_CanvasTool() = default;

void SP_CanvasTool::OnEnterTool() { }

void SP_CanvasTool::OnExitTool() { }

void SP_CanvasTool::OnEnterOverride() { }

void SP_CanvasTool::OnExitOverride() { }

void SP_CanvasTool::Refresh(SP_ToolContext&, bool) { }

int SP_CanvasTool::GetInteractiveCursor(SP_ToolContext&, const UT_Point&)
{
    return kArrowCursor;
}

int SP_CanvasTool::GetCursor(SP_ToolContext& context, SP_PickableObject*)
{
    // The display list is the current view's, bound to its window; there
    // is none while no view is current.
    UT_Point point(0, 0);
    if (context.m_manager && context.m_canvas)
        point = context.m_canvas->GetWindow().GetMouseLocation();
    // Without a current view the point stays at (0, 0), and the tool is still asked for its
    // cursor.
    return GetInteractiveCursor(context, point);
}

bool SP_CanvasTool::OnKeyUp(SP_ToolContext&, PL_Keyboard::Key)
{
    return false;
}

void SP_CanvasTool::Draw(CGraphicOps&) { }

void SP_CanvasTool::SetSettingsMgr(SPO_SettingsMgr* settings)
{
    // Only the pointer is kept; this class never deletes it.
    m_settings = settings;
}

void SP_CanvasTool::SetSelectedHandle(int) { }

void SP_CanvasTool::SetSelectedCamera(AS_CameraLevelObj*) { }

void SP_CanvasTool::SetSelectedPeg(AS_DopeSheetLevelObj* peg)
{
    // The selection is set before the notification, so observers that query the iterator find the
    // new state.
    AS_GlobalCellIteratorObservable().SetSelection(peg);
    NotifyForNewSelection();
}

void SP_CanvasTool::SetSelectedBaseLevelElement(AS_BaseLevelElement* element)
{
    // A null element or missing settings skips this branch and reaches the plain selection below.
    if (element && m_settings && m_settings->IsPegOnlyMode()) {
        AS_SPCompositionOrder* order = AS_GlobalCellIteratorObservable().GetCompositionOrder();
        AS_DopeSheetLevelObj* peg = order ? order->GetNextPegParent(element->GetLevelId()) : nullptr;
        if (peg)
            SetSelectedPeg(peg);
        else
            SetEmptySelection();
        // Both branches above have already notified the observers, and going on would select the
        // element itself.
        return;
    }
    AS_GlobalCellIteratorObservable().SetSelection(static_cast<AS_DopeSheetLevelObj*>(element));
    NotifyForNewSelection();
}

void SP_CanvasTool::SetSelectedEffectLevel(AS_EffectLevel*) { }

void SP_CanvasTool::SetSelectedFramePoint(AS_DopeSheetLevelObj* level, int)
{
    // The call is virtual, so a tool that overrides SetSelectedPeg also changes what picking a
    // frame point does.
    SetSelectedPeg(level);
}

void SP_CanvasTool::SetSelectedSplinePoint(AS_DopeSheetLevelObj* level, int)
{
    SetSelectedPeg(level);
}

void SP_CanvasTool::SetSelectedGhostSpline(AS_DopeSheetLevelObj*, AS_BaseLevelElement*) { }

int SP_CanvasTool::GetHandleHoverCursor(int)
{
    return kArrowCursor;
}

int SP_CanvasTool::GetCameraHoverCursor()
{
    return kArrowCursor;
}

int SP_CanvasTool::GetPegHoverCursor(bool)
{
    return kArrowCursor;
}

int SP_CanvasTool::GetDrawingHoverCursor(AS_BaseLevelElement*)
{
    return kArrowCursor;
}

int SP_CanvasTool::GetLinkHoverCursor()
{
    return kArrowCursor;
}

int SP_CanvasTool::GetFramePointHoverCursor(int)
{
    return kArrowCursor;
}

int SP_CanvasTool::GetSplinePointHoverCursor(int)
{
    return kArrowCursor;
}

int SP_CanvasTool::GetEffectHoverCursor()
{
    return kArrowCursor;
}

bool SP_CanvasTool::GetDrawMotionPoints()
{
    return false;
}

void SP_CanvasTool::NotifyForNewSelection()
{
    AS_CellIteratorObserverData data;
    data.m_kind = AS_CellIteratorObserverData::kSelectionChanged;
    data.m_value = -1;
    AS_GlobalCellIteratorObservable().UpdateAllObserver(nullptr, data);
}

void SP_CanvasTool::SetEmptySelection()
{
    AS_GlobalCellIteratorObservable().SetEmptySelection();
    NotifyForNewSelection();
}

void SP_CanvasTool::GetPasteSpecs(SP_SplinePointPasteSpec& specs)
{
    // Overwrites whatever flags the caller passed in, leaving every part of the key unselected.
    specs = SP_SplinePointPasteSpec();
}

bool SP_CanvasTool::CanPerformPastePoint()
{
    return false;
}

int SP_CanvasTool::PerformPastePoint(SP_ToolContext&, SP_SplinePointClipboardInfo, bool, SP_SplinePointPasteSpec&)
{
    return 0;
}

VS_Vector SP_CanvasTool::ConstraintLineAt15degrees(const VS_Vector& start, const VS_Vector& end) const
{
    const GR_Vector2d d = Drag(start, end);
    if (IsZero(d))
        return VS_Vector(start.m_x, start.m_y, start.m_z);
    // For a drag of (10, 3) the angle is about 16.7 degrees; 16.7 / 15 + 0.5 is about 1.61, the
    // floor is 1, and the drag turns to 15 degrees, giving an offset of about (10.08, 2.70).
    const double degrees = std::atan2(d.m_y, d.m_x) * 180.0 / kPi;
    // Half-way drags round up; the drag's float coordinates put the angle a
    // hair off the half way, far below this allowance.
    const double snapped = std::floor(degrees / 15.0 + 0.5 + 1e-7) * 15.0;
    GR_Vector2d turned = d;
    turned.SetRadian(snapped * kPi / 180.0);
    return VS_Vector(float(start.m_x + turned.m_x), float(start.m_y + turned.m_y), start.m_z);
}

// Compares the drag with four directions, each axis and its opposite, and turns it to the closest.
// When both axes are zero the end's x and y pass through unconstrained, with only z taken from
// start.
VS_Vector SP_CanvasTool::ConstraintLineOnAxes(
    const VS_Vector& axisA, const VS_Vector& axisB, const VS_Vector& start, const VS_Vector& end) const
{
    const GR_Vector2d d = Drag(start, end);
    // Only x and y of an axis count, so one that points purely along z is treated as zero.
    const GR_Vector2d a(axisA.m_x, axisA.m_y);
    const GR_Vector2d b(axisB.m_x, axisB.m_y);
    // A zero axis offers no direction: the other one alone constrains.
    if (IsZero(a) && IsZero(b))
        return VS_Vector(end.m_x, end.m_y, start.m_z);
    if (IsZero(a))
        return ConstraintLineOnAxis(axisB, start, end);
    if (IsZero(b))
        return ConstraintLineOnAxis(axisA, start, end);
    if (IsZero(d))
        return VS_Vector(start.m_x, start.m_y, start.m_z);
    const GR_Vector2d minusA(-a.m_x, -a.m_y);
    const GR_Vector2d minusB(-b.m_x, -b.m_y);
    // With axes (1, 0) and (0, 1) and a drag of (-6, 2), the angles are about 161.6 to A, 18.4 to
    // its opposite, 71.6 to B and 108.4 to its opposite. The opposite of A wins, and the offset
    // becomes about (-6.32, 0).
    const double toA = AngleBetween(d, a);
    const double toMinusA = AngleBetween(d, minusA);
    const double toB = AngleBetween(d, b);
    const double toMinusB = AngleBetween(d, minusB);
    const double nearestA = std::min(toA, toMinusA);
    const double nearestB = std::min(toB, toMinusB);
    // The strict comparison sends a tie between the axes to B.
    if (nearestB > nearestA)
        return Turned(start, d, toA < toMinusA ? a : minusA);
    return Turned(start, d, toB < toMinusB ? b : minusB);
}

VS_Vector SP_CanvasTool::ConstraintLineOnAxis(const VS_Vector& axis, const VS_Vector& start, const VS_Vector& end) const
{
    const GR_Vector2d d = Drag(start, end);
    const GR_Vector2d a(axis.m_x, axis.m_y);
    // The axis is tested before the drag, since without a direction there is nothing to turn to
    // and the end's x and y are kept.
    if (IsZero(a))
        return VS_Vector(end.m_x, end.m_y, start.m_z);
    if (IsZero(d))
        return VS_Vector(start.m_x, start.m_y, start.m_z);
    const GR_Vector2d minusA(-a.m_x, -a.m_y);
    // Whole degrees, truncated.
    const int toAxis = int(AngleBetween(d, a));
    const int toOpposite = int(AngleBetween(d, minusA));
    // A drag at right angles to the axis measures 90 both ways and takes the opposite: axis (1, 0)
    // with drag (0, 5) gives the offset (-5, 0).
    return Turned(start, d, toAxis < toOpposite ? a : minusA);
}

void SP_CanvasTool::DrawTranslationLine(CGraphicOps& ops, VS_Vector& from, VS_Vector& to)
{
    const unsigned long blue = 0xFF8040ul; // red 64, green 128, blue 255, packed 0x00BBGGRR
    VU_Utils::DrawLine(ops, ops.GetVisualBuilder(), from, to, blue);
    // The same colour as the line, here as separate components instead of one packed value.
    const VS_RGBA outline(64, 128, 255, 255);
    const VS_RGBA white(255, 255, 255, 255);
    VU_Utils::DrawFixedSizeFilledCircle(ops, from, outline, white, 6.0);
    VU_Utils::DrawFixedSizeFilledCircle(ops, to, outline, white, 6.0);
}

// Left has no parameter: it is what remains when up, down and right are all false, so call this
// only for an arrow key. Up and down take precedence over right.
bool SP_CanvasTool::ArrowKeyOffset(
    const VL_View& view, bool up, bool down, bool right, double& dx, double& dy, double& dz)
{
    const PL_Keyboard::Flags held(true);
    const double zoom = view.GetCurrentZoomFactor();
    // Dividing by the zoom keeps the nudge constant on screen: at zoom 2 a plain step is 2.5 units
    // and a Shift step 25. A zero or negative zoom counts as 1, which avoids a division by zero or
    // a reversed step.
    const double step = (held.IsShiftPressed() ? 50.0 : 5.0) / (zoom > 0.0 ? zoom : 1.0);
    const bool alt = held.IsAlternatePressed();
    // Cleared first because each case below sets a single component.
    dx = dy = dz = 0.0;
    switch (int(view.GetViewType())) {
    // Alt swaps height for depth and also flips the sign: at zoom 1, Up gives dy = 5, but with Alt
    // dz = -5. Left and right ignore Alt.
    case 1:
        if (up)
            (alt ? dz : dy) = alt ? -step : step;
        else if (down)
            (alt ? dz : dy) = alt ? step : -step;
        else
            dx = right ? step : -step;
        return true;
    // The side view shows depth horizontally, so right moves towards negative z and left towards
    // positive z.
    case 2:
        if (up || down)
            dy = up ? step : -step;
        else
            dz = right ? -step : step;
        return true;
    // The top view shows depth vertically: up moves towards negative z, the same direction as Alt
    // with Up in the camera view.
    case 3:
        if (up || down)
            dz = up ? -step : step;
        else
            dx = right ? step : -step;
        return true;
    default:
        return false;
    }
}
