/*
 * Scales the selected peg or element in the camera view, by dragged handles or by arrow keys. Draw
 * lays out a frame, three scale handles and the pivot, and repeats the handles with their ids in
 * the picking pass. A press builds a command, lets picking choose a handle and initializes the
 * command; moves turn the pointer into factors through the static geometry helpers; release
 * finalizes the command if something changed. m_handle holds the grabbed handle, while the command
 * holds the mode in force, which Shift or proportional scaling can change. Arrow keys bypass the
 * interactive command and run undoable commands directly.
 */
#include "SP_CanvasScaleTool.h"

#include "AS_BaseLevelElement.h"
#include "AS_CellIteratorObservable.h"
#include "AS_PegLevelBase.h"
#include "AS_PegLevelObj.h"
#include "AS_SPCompositionOrder.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "CGraphicOps.h"
#include "CSceneViewInterface.h"
#include "DC_InteractiveScalePegCommand.h"
#include "DC_SceneCommandUtils.h"
#include "DC_UpdateElementCommand.h"
#include "DC_UpdateElementProportionalScaling.h"
#include "DC_UpdatePegCommand.h"
#include "GR_Box2d.h"
#include "SPO_ScenePreferences.h"
#include "SPO_SettingsMgr.h"
#include "SP_HandlePickScope.h"
#include "SP_PickableHandle.h"
#include "SP_PickableLevelObj.h"
#include "SP_ScenePlanningToolManager.h"
#include "SP_ToolContext.h"
#include "SP_Utils.h"
#include "UT_UndoRedoManager.h"
#include "VL_ViewType.h"
#include "VS_RGBA.h"
#include "VU_Utils.h"

#include <cmath>

namespace {

constexpr int kSelectCursor = 2;
constexpr int kDragCursor = 3;
constexpr double kFrameSize = 500.0;
// Smallest size of a factor that a drag may give; it also replaces a stored 0 wherever a factor is
// used as a multiplier or a ratio.
constexpr double kMinFactor = 0.001;
// One key press multiplies or divides by this, so opposite arrows undo each other up to rounding:
// 1.0 goes to 1.3 and back to 1.0.
constexpr double kKeyStep = 1.3;
constexpr double kHandleSize = 4.0;

// Selection, current level and frame are asked from this one global iterator at each use, so they
// can differ between two calls in the same handler if something in between changes the selection.
AS_CellIterator& Iterator()
{
    return AS_GlobalCellIteratorObservable();
}

int Frame()
{
    return Iterator().GetCurrentFrame();
}

VS_Vector ToVector(const C3DPoint& p)
{
    return VS_Vector(p.GetX(), p.GetY(), p.GetZ());
}

bool IsFinite(const VS_Vector& v)
{
    return std::isfinite(v.m_x) && std::isfinite(v.m_y) && std::isfinite(v.m_z);
}

// A scale factor of 0 is drawn as 0.001, so the pointer read back through
// the level's matrix is measured with that factor.
double AsDrawn(double factor)
{
    return factor == 0.0 ? kMinFactor : factor;
}

double Sign(double value)
{
    // Zero counts as positive, so a pointer exactly level with the pivot still gives a usable
    // direction in the uniform case.
    return value < 0.0 ? -1.0 : 1.0;
}

} // namespace

SP_CanvasScaleTool::SP_CanvasScaleTool() = default;

SP_CanvasScaleTool::~SP_CanvasScaleTool() = default;

// Axes repeat after 180 degrees, so twelve cursors, 51 to 62, cover every direction. Each takes a
// band of 15 degrees centred on a multiple of 15: 0 gives 51, 45 gives step 3 and 54, -45 gives
// step -3 and 60.
int SP_CanvasScaleTool::GetCursorFromAngle(double degrees)
{
    if (std::isnan(degrees))
        return kArrowCursor;
    // Both ends of the range mean an upright axis and share cursor 57; without this test 85 would
    // give step 6 but -85 step -6 and cursor 63, one past the set.
    if (degrees >= 82.5 || degrees < -82.5)
        return 57;
    const int step = int(std::floor((degrees + 7.5) / 15.0));
    return step >= 0 ? 51 + step : 57 - step;
}

double SP_CanvasScaleTool::OnScreenAngle(CGraphicOps& ops, const VS_Vector& a, const VS_Vector& b)
{
    VS_Vector da, db;
    ops.WorldToDevice(a, da);
    ops.WorldToDevice(b, db);
    const double dx = double(db.m_x) - da.m_x;
    const double dy = double(db.m_y) - da.m_y;
    // Also catches two points that fall on the same device x and y, where dy / dx would be 0 / 0.
    if (dx == 0.0)
        return 90.0;
    // The sign is turned against the device slope: from (0, 0) to (10, -10) the slope is -1 and
    // the angle about 45.
    return std::atan(dy / dx) * -180.0 / 3.1416;
}

VS_Vector SP_CanvasScaleTool::ScalingPivot(AS_PegLevelBase& level, int frame)
{
    if (auto* element = dynamic_cast<AS_BaseLevelElement*>(&level))
        return ToVector(element->GetScalePivotPoint());
    if (level.GetPivotAppliesToScaling())
        return ToVector(level.GetPegPivotPointValueAt(frame, false));
    return VS_Vector();
}

CDRect SP_CanvasScaleTool::SetExtendedBBox(AS_PegLevelBase& level, int frame)
{
    if (auto* element = dynamic_cast<AS_BaseLevelElement*>(&level)) {
        const GR_Box2d box = element->GetBBox(frame);
        double left = 0.0, bottom = 0.0, right = 0.0, top = 0.0;
        // An empty box leaves all four sides at 0, so the frame becomes a 500-unit square from the
        // element's origin.
        if (!box.IsEmpty()) {
            left = box.m_min.m_x;
            bottom = box.m_min.m_y;
            right = box.m_max.m_x;
            top = box.m_max.m_y;
        }
        // Left and bottom stay where the box has them; only right and top are pushed out. A box of
        // 0 to 800 by 0 to 300 gives a frame 800 wide and 500 high.
        return CDRect(left, std::max(top, bottom + kFrameSize), std::max(right, left + kFrameSize), bottom);
    }
    VS_Vector p;
    if (level.GetPivotAppliesToScaling())
        p = ToVector(level.GetPegPivotPointValueAt(frame, false));
    return CDRect(p.m_x, p.m_y + kFrameSize, p.m_x + kFrameSize, p.m_y);
}

SP_CanvasScaleTool::HandlePlaces SP_CanvasScaleTool::SetHdlElementCoordinate(const CDRect& frame, const VS_Vector& p)
{
    HandlePlaces places;
    // With edges at 0 and 500, a pivot at 100 takes the right edge (400 against 100) and a pivot
    // at 400 takes the left. Measuring to the far edge keeps the divisor in SetScaleFactor as
    // large as the frame allows.
    places.m_farX = std::fabs(p.m_x - frame.m_right) >= std::fabs(p.m_x - frame.m_left) ? frame.m_right : frame.m_left;
    places.m_farY = std::fabs(p.m_y - frame.m_top) >= std::fabs(p.m_y - frame.m_bottom) ? frame.m_top : frame.m_bottom;
    places.m_corner = VS_Vector(float(places.m_farX), float(places.m_farY), p.m_z);
    // Each edge handle sits at the middle of its far edge, so it moves along one axis only.
    places.m_vertical = VS_Vector(float((frame.m_left + frame.m_right) / 2.0), float(places.m_farY), p.m_z);
    places.m_horizontal = VS_Vector(float(places.m_farX), float((frame.m_top + frame.m_bottom) / 2.0), p.m_z);
    return places;
}

bool SP_CanvasScaleTool::SetScaleFactor(const FactorInput& in, double& x, double& y)
{
    const HandlePlaces places = SetHdlElementCoordinate(in.m_frame, in.m_pivot);
    // The pointer was read through a matrix that already holds the current factor, so multiplying
    // by it gives the distance in unscaled units. With the pivot at 0, a current factor of 2 and
    // the pointer at 300, dx is 600; a far edge at 500 then gives a factor of 1.2.
    const double dx = (double(in.m_pointer.m_x) - in.m_pivot.m_x) * AsDrawn(in.m_currentX);
    const double dy = (double(in.m_pointer.m_y) - in.m_pivot.m_y) * AsDrawn(in.m_currentY);
    const double wx = places.m_farX - in.m_pivot.m_x;
    const double wy = places.m_farY - in.m_pivot.m_y;
    // A pivot lying on the chosen edge leaves no width to divide by; the factor becomes 0 here and
    // is lifted to the minimum size below.
    const double sx = wx == 0.0 ? 0.0 : dx / wx;
    const double sy = wy == 0.0 ? 0.0 : dy / wy;
    const bool uniform = in.m_proportional || in.m_shift;
    const int mode = uniform ? 2 : in.m_mode;
    // An axis that the mode does not scale goes back to its factor at the press, not to its latest
    // one, so switching from uniform to a single axis in mid-drag restores the other.
    double fx = in.m_startX;
    double fy = in.m_startY;
    if (mode == 1) {
        fx = sx;
    } else if (mode == 0) {
        fy = sy;
    } else if (!uniform) {
        fx = sx;
        fy = sy;
    } else {
        // Shift keeps the ratio the factors had at the press; a stored 0
        // counts as the 0.001 it is drawn with, so the ratio stays a number.
        const double u = in.m_proportional ? 1.0 : std::max(std::fabs(in.m_startX), kMinFactor);
        const double v = in.m_proportional ? 1.0 : std::max(std::fabs(in.m_startY), kMinFactor);
        // The same test as |sx| / u > |sy| / v without dividing: the axis that has grown more
        // against its start leads and the other follows. From factors 2 and 1, a pointer giving 3
        // and 1 compares 3 with 2, so x leads and the result is 3 and 1.5. Each axis keeps the
        // sign of its own side of the pivot, so mirroring across one axis stays possible.
        if (v * std::fabs(sx) > u * std::fabs(sy)) {
            fx = sx;
            fy = Sign(sy) * std::fabs(sx) * v / u;
        } else {
            fy = sy;
            fx = Sign(sx) * std::fabs(sy) * u / v;
        }
    }
    for (double* f : {&fx, &fy})
        if (std::fabs(*f) < kMinFactor)
            *f = *f > 0.0 ? kMinFactor : -kMinFactor;
    // A NaN passes the minimum test above unchanged because its comparison is false, so it has to
    // be caught here, before the outputs are written.
    if (!std::isfinite(fx) || !std::isfinite(fy))
        return false;
    x = fx;
    y = fy;
    return true;
}

// ---- cursors and handles

int SP_CanvasScaleTool::GetInteractiveCursor(SP_ToolContext&, const UT_Point&)
{
    // SetScaleMode computes this during a drag; DropCommand and the release put the arrow back.
    return m_cursor;
}

int SP_CanvasScaleTool::GetCursor(SP_ToolContext& context, SP_PickableObject* picked)
{
    if (context.m_viewType != 1 || !picked)
        return kArrowCursor;
    if (auto* handle = dynamic_cast<SP_PickableHandle*>(picked)) {
        if (handle->GetHandle() == kPivotHandle)
            return kDragCursor;
        // The range test relies on the vertical, horizontal and corner ids being consecutive, and
        // the handle's value is read as its on-screen angle in degrees.
        if (handle->GetHandle() >= kVerticalHandle && handle->GetHandle() <= kCornerHandle)
            return GetCursorFromAngle(handle->GetValue());
        return kArrowCursor;
    }
    AS_DopeSheetLevelObj* level = SP_PickableLevelObj::LevelOf(picked);
    if (!level || !level->AsPegLevel())
        return kArrowCursor;
    SPO_SettingsMgr* settings = GetSettingsMgr();
    // In peg-only mode an element is replaced by its next peg parent, so the comparison below is
    // made on that peg; an element with no such parent shows the arrow.
    if (level->AsLevelElement() && settings && settings->IsPegOnlyMode()) {
        AS_SPCompositionOrder* order = Iterator().GetCompositionOrder();
        level = order ? order->GetNextPegParent(level->GetLevelId()) : nullptr;
        if (!level)
            return kArrowCursor;
    }
    AS_CellIterator& iterator = Iterator();
    // The select cursor marks a level other than the current one; over the current level the arrow
    // stays.
    return !iterator.IsEmptySelection() && iterator.GetCurrentLevelPtr() == level ? kArrowCursor : kSelectCursor;
}

void SP_CanvasScaleTool::SetSelectedHandle(int handle)
{
    // The handle is kept here and passed on to the command. SetScaleMode later changes only the
    // command's copy.
    m_handle = handle;
    if (m_command)
        m_command->SetSelectedHandle(handle);
}

bool SP_CanvasScaleTool::InInteractiveMode()
{
    return m_command && m_command->IsInteractive();
}

void SP_CanvasScaleTool::ResetTool(SP_ToolContext& context)
{
    // Ends a drag as a release at the last known point would, so changes already made are
    // finalized and not thrown away.
    OnLButtonUp(context, m_lastFlags, m_lastPoint);
}

void SP_CanvasScaleTool::Redraw(SP_ToolContext& context)
{
    if (CSceneViewInterface* view = context.m_manager ? context.m_manager->GetCurrentView() : nullptr)
        view->Repaint();
}

AS_PegLevelBase* SP_CanvasScaleTool::CommandPeg() const
{
    // m_level keeps its pointer after the command is gone, so the command's presence decides
    // whether it may be used.
    return m_command && m_level ? m_level->AsPegLevel() : nullptr;
}

void SP_CanvasScaleTool::DropCommand(SP_ToolContext& context)
{
    // The command goes before the repaint is asked for, so that Draw takes the parent matrix from
    // the level again.
    m_command.reset();
    m_handle = kNoHandle;
    m_cursor = kArrowCursor;
    Redraw(context);
}

// ---- the drag

bool SP_CanvasScaleTool::DeviceToModelCoordinate(
    CGraphicOps& ops, bool translationOnly, const UT_Point& point, VS_Vector& out)
{
    VS_Matrix level = VS_Matrix::CreateIdentity();
    if (AS_PegLevelBase* peg = CommandPeg()) {
        // Pivot drags ask for the translation matrix, factor drags for the full one. The factor
        // drag needs the current scale in the matrix because SetScaleFactor multiplies it back
        // out.
        if (translationOnly)
            peg->GetTranslationMatrix(level, Frame());
        else
            peg->GetMatrix(level, Frame());
    }
    // Points go through the level's matrix first and its parent's second. With no command the
    // level part is the identity and the parent part is the matrix kept by the last Draw.
    const VS_Matrix whole = level * (m_command ? m_command->GetParentMatrix() : m_referenceMatrix);
    VS_Matrix inverse;
    if (!inverse.MatrixInverse(whole))
        return false;
    VS_Vector device;
    // The pointer has no depth of its own, so the level's origin is projected to find the device z
    // at which to read it back.
    ops.WorldToDevice(whole.TransformVector(VS_Vector()), device);
    VS_Vector world;
    ops.DeviceToWorld(VS_Vector(float(point.x), float(point.y), device.m_z), world);
    out = inverse.TransformVector(world);
    return IsFinite(out);
}

void SP_CanvasScaleTool::SetScaleMode(CGraphicOps* ops, PL_Keyboard::Flags flags)
{
    // A pivot drag has no scale axis, so it keeps the handle that SetSelectedHandle gave the
    // command and needs no geometry.
    if (m_handle == kPivotHandle) {
        m_cursor = kDragCursor;
        return;
    }
    AS_PegLevelBase* peg = CommandPeg();
    if (!peg)
        return;
    const int frame = Frame();
    const bool uniform = flags.IsShiftPressed() || peg->GetProportionalScaling();
    const VS_Vector p = ScalingPivot(*peg, frame);
    const CDRect rect = SetExtendedBBox(*peg, frame);
    const HandlePlaces places = SetHdlElementCoordinate(rect, p);
    VS_Matrix m;
    peg->GetMatrix(m, frame);
    m = m * m_command->GetParentMatrix();
    const auto at = [&](double x, double y) { return m.TransformVector(VS_Vector(float(x), float(y), 0.0f)); };
    // These defaults serve the vertical handle and the case without graphics, where the mode is
    // still set and the cursor falls back to the upright one.
    int mode = kVerticalHandle;
    double angle = 90.0;
    // Uniform scaling turns either edge handle into the corner mode, and its cursor follows the
    // line from pivot to corner.
    if (uniform || m_handle == kCornerHandle) {
        mode = kCornerHandle;
        if (ops)
            angle = OnScreenAngle(*ops, m.TransformVector(p), m.TransformVector(places.m_corner));
    } else if (m_handle == kHorizontalHandle) {
        mode = kHorizontalHandle;
        // The top edge gives the on-screen direction of the level's x axis, so the cursor follows
        // a rotated level; the left edge does the same for y below.
        if (ops)
            angle = OnScreenAngle(*ops, at(rect.m_right, rect.m_top), at(rect.m_left, rect.m_top));
    } else if (ops) {
        angle = OnScreenAngle(*ops, at(rect.m_left, rect.m_top), at(rect.m_left, rect.m_bottom));
    }
    // Only the command gets the mode. m_handle still names the grabbed handle, so letting go of
    // Shift brings its own mode back on the next call.
    m_command->SetSelectedHandle(mode);
    m_cursor = GetCursorFromAngle(angle);
}

void SP_CanvasScaleTool::OnLButtonDown(SP_ToolContext& context, PL_Keyboard::Flags flags, const UT_Point& point, float)
{
    // With nothing selected the iterator's current cell names no level to
    // scale.
    m_level = Iterator().IsEmptySelection() ? nullptr : Iterator().GetCurrentLevelPtr();
    if (m_level && m_level->AsPegLevel())
        m_command = std::make_unique<DC_InteractiveScalePegCommand>(GetSettingsMgr(), m_level);
    else
        m_command = std::make_unique<DC_InteractiveScaleCommand>(GetSettingsMgr());
    m_changed = false;
    // Cleared before picking, so a press that meets no handle leaves kNoHandle and skips the setup
    // below. The command must already exist for a picked handle to reach it through
    // SetSelectedHandle.
    SetSelectedHandle(kNoHandle);
    if (context.m_viewType == 1 && context.m_manager)
        context.m_manager->PerformPicking(context, this, point, true);
    // The command was built for the level that was current before picking. If the current level is
    // now another one, the command is dropped so that no drag acts on the old level.
    if (!m_level || m_level != Iterator().GetCurrentLevelPtr()) {
        DropCommand(context);
        return;
    }
    if (m_handle != kNoHandle) {
        AS_PegLevelBase* peg = m_level->AsPegLevel();
        // A peg whose pivot does not apply to scaling is scaled about its origin, so there is no
        // pivot to drag. Elements have a scaling pivot of their own and pass.
        if (peg && !m_level->AsLevelElement() && m_handle == kPivotHandle && !peg->GetPivotAppliesToScaling()) {
            DropCommand(context);
            return;
        }
        m_command->Initialize(context.m_animationSet, m_level);
        if (peg) {
            // Taken before the first move alters the level; they fix the ratio for Shift and the
            // value of the axis not being dragged.
            m_startX = peg->GetPegScaleEWValueAt(Frame());
            m_startY = peg->GetPegScaleNSValueAt(Frame());
            if (AS_BaseLevelElement* element = m_level->AsLevelElement())
                m_startPivot = ToVector(element->GetScalePivotPoint());
        }
        // Must come before the first move, which reads its scaling mode from the command.
        SetScaleMode(context.m_graphicOps, flags);
    }
    m_lastPoint = point;
    m_lastFlags = flags;
}

void SP_CanvasScaleTool::OnMouseMove(
    SP_ToolContext& context, PL_Keyboard::Flags flags, const UT_Point* points, const float*, unsigned count)
{
    if (!points || count == 0)
        return;
    // The last point of the batch is enough, because factors come from the pointer's position
    // against the pivot and not from steps added up.
    const UT_Point& point = points[count - 1];
    AS_PegLevelBase* peg = CommandPeg();
    CGraphicOps* ops = context.m_graphicOps;
    if (InInteractiveMode() && peg && ops) {
        auto* command = static_cast<DC_InteractiveScaleCommand*>(m_command.get());
        const int frame = Frame();
        VS_Vector q;
        if (command->GetSelectedHandle() == kPivotHandle) {
            if (DeviceToModelCoordinate(*ops, true, point, q)) {
                if (m_level->AsLevelElement()) {
                    const VS_Vector& s = m_startPivot;
                    // The movement since the press is multiplied by the element's static scale:
                    // from a start of 100, a pointer at 150 with a scale of 2 gives 200. The start
                    // pivot is used, not the current one, so repeated moves do not accumulate.
                    VS_Vector pivot(float(s.m_x + (q.m_x - s.m_x) * peg->GetPegStaticScaleEW()),
                        float(s.m_y + (q.m_y - s.m_y) * peg->GetPegStaticScaleNS()), q.m_z);
                    command->MovePivot(pivot, 0);
                } else {
                    command->MovePivot(q, frame);
                }
                m_changed = true;
            }
            Redraw(context);
        } else {
            FactorInput in;
            double x = 0.0, y = 0.0;
            if (DeviceToModelCoordinate(*ops, false, point, in.m_pointer)) {
                in.m_mode = command->GetSelectedHandle();
                in.m_shift = flags.IsShiftPressed();
                in.m_proportional = peg->GetProportionalScaling();
                in.m_pivot = ScalingPivot(*peg, frame);
                in.m_pivot.m_z = 0.0f;
                // These must be the factors the pointer was just read through, so they are read
                // before Scale changes them.
                in.m_currentX = peg->GetPegScaleEWValueAt(frame);
                in.m_currentY = peg->GetPegScaleNSValueAt(frame);
                in.m_startX = m_startX;
                in.m_startY = m_startY;
                in.m_frame = SetExtendedBBox(*peg, frame);
                if (SetScaleFactor(in, x, y)) {
                    // Scale takes the y factor first, then x, the reverse of SetScaleFactor.
                    command->Scale(y, x, frame);
                    m_changed = true;
                }
            }
            Redraw(context);
            // Run again after each move, since Shift may have changed and the scaled axes may lie
            // at another angle on screen.
            SetScaleMode(ops, flags);
        }
    }
    m_lastPoint = point;
    m_lastFlags = flags;
}

void SP_CanvasScaleTool::OnLButtonUp(SP_ToolContext& context, PL_Keyboard::Flags, const UT_Point&)
{
    if (!InInteractiveMode())
        return;
    // A drag that changed nothing records nothing: the command going puts
    // back the range it extended.
    if (m_changed)
        m_command->Finalize(context);
    m_command.reset();
    m_changed = false;
    m_handle = kNoHandle;
    m_cursor = kArrowCursor;
}

void SP_CanvasScaleTool::OnLButtonDblClk(SP_ToolContext&, PL_Keyboard::Flags, const UT_Point&) { }

void SP_CanvasScaleTool::OnRButtonUp(SP_ToolContext&, PL_Keyboard::Flags, const UT_Point&) { }

// ---- keys

bool SP_CanvasScaleTool::OnKeyDown(SP_ToolContext& context, PL_Keyboard::Key key, bool)
{
    if (Iterator().IsEmptySelection())
        return false;
    // A drawing selection changes the element's static factors; a peg selection writes keys into
    // the peg's scale functions at the current frame.
    switch (Iterator().GetSelectionType()) {
    case AS_CellIterator::kDrawingSelection:
        return ScaleElement(context, key);
    case AS_CellIterator::kPegSelection:
        return ScalePeg(context, key);
    default:
        return false;
    }
}

bool SP_CanvasScaleTool::ScaleElement(SP_ToolContext& context, PL_Keyboard::Key key)
{
    AS_BaseLevelElement* element = Iterator().GetCurrentBaseLevelElementPtr();
    const bool up = key.upArrowKey(), down = key.downArrowKey();
    const bool left = key.leftArrowKey(), right = key.rightArrowKey();
    if (!element || !(up || down || left || right))
        return false;
    double x = element->GetPegStaticScaleEW();
    double y = element->GetPegStaticScaleNS();
    if (up)
        y *= kKeyStep;
    else if (down)
        y /= kKeyStep;
    else if (right)
        x *= kKeyStep;
    else
        x /= kKeyStep;
    CAnimationSetObj* set = context.m_animationSet;
    UT_UndoRedoManager* undo = context.m_undoManager;
    // The arrow key counts as handled from here on, even if there is no scene or undo manager to
    // carry it out.
    if (!set || !undo || !set->GetCurrentDopeSheet())
        return true;
    const AS_DopeSheetId scene = set->GetCurrentDopeSheet()->GetId();
    const UT_String label = DC_SceneCommandUtils::Label("IDS_SC_SCALE_DRAWING");
    // OnKeyDown receives no flags, so the Shift state comes from a Flags object made here.
    const bool shift = PL_Keyboard::Flags(true).IsShiftPressed();
    if (element->GetProportionalScaling() || shift) {
        // Both axes receive the y factor below, so left and right must step y as well; their
        // change to x is not used on this path.
        if (right)
            y *= kKeyStep;
        else if (left)
            y /= kKeyStep;
        DC_UpdateElementProportionalScaling both(set, element->GetLevelId(), y, y, scene);
        undo->ExecuteCommand(&both, label);
        return true;
    }
    DC_UpdateElementCommand::stElementData_t d;
    // One field carries the new factor, and the command's kind says which axis it belongs to.
    d.m_value4 = up || down ? y : x;
    DC_UpdateElementCommand one(set, element->GetLevelId(),
        up || down ? DC_UpdateElementCommand::kScaleNS : DC_UpdateElementCommand::kScaleEW, d, scene);
    undo->ExecuteCommand(&one, label);
    return true;
}

namespace {

// A copy of the curve with a key of the value at the relative frame.
std::unique_ptr<CFunctionBase> KeyedCopy(const CFunctionBase& function, int r, double value)
{
    std::unique_ptr<CFunctionBase> copy(function.Duplicate(true));
    // A key already at this frame is moved to the new value; otherwise a new one is added. Working
    // on a copy leaves the peg's own function untouched until the command runs.
    if (copy->IsKeyPoint(r)) {
        double v = value;
        double at = r;
        copy->MovePoint(copy->GetKeyPointNumber(r), v, at);
    } else {
        // A constant key is made only when the preference asks for it and the function can hold
        // one.
        copy->AddPoint(SPO_ScenePreferences::UseLinearSpline(),
            SPO_ScenePreferences::CreateConstantKeyFrame() && copy->CanCreateConstantKeyFrame(), r, value, true);
    }
    return copy;
}

} // namespace

bool SP_CanvasScaleTool::ScalePeg(SP_ToolContext& context, PL_Keyboard::Key key)
{
    AS_PegLevelObj* peg = Iterator().GetCurrentPegLevelPtr();
    const bool up = key.upArrowKey(), down = key.downArrowKey();
    const bool left = key.leftArrowKey(), right = key.rightArrowKey();
    // Both scale functions are needed, because each press writes a key to both, even when only one
    // factor changed.
    if (!peg || !(up || down || left || right) || !peg->GetPegScaleEW() || !peg->GetPegScaleNS())
        return false;
    const int frame = Frame();
    double x = peg->GetPegScaleEWValueAt(frame);
    double y = peg->GetPegScaleNSValueAt(frame);
    if (up)
        y *= kKeyStep;
    else if (down)
        y /= kKeyStep;
    else if (right)
        x *= kKeyStep;
    else
        x /= kKeyStep;
    // The stepped factor is given to both axes: from x 2 and y 1, the up arrow makes both 1.3.
    if (PL_Keyboard::Flags(true).IsShiftPressed() || peg->GetProportionalScaling()) {
        if (up || down)
            x = y;
        else
            y = x;
    }
    CAnimationSetObj* set = context.m_animationSet;
    UT_UndoRedoManager* undo = context.m_undoManager;
    // Repeated steps can overflow a factor, and such a value must not become a key. All early
    // returns lie before the undo mark is opened, so the mark is always closed again.
    if (!set || !undo || !set->GetCurrentDopeSheet() || !std::isfinite(x) || !std::isfinite(y))
        return true;
    using C = DC_UpdatePegCommand;
    const AS_DopeSheetId scene = set->GetCurrentDopeSheet()->GetId();
    const UT_String label = DC_SceneCommandUtils::Label("IDS_SC_SCALE_PEG");
    undo->OpenUndoMark();
    // Can change the peg's start or duration; when it hands back a reverse command, that joins the
    // same undo step ahead of the two scale changes.
    if (std::unique_ptr<UT_Command> reverse = C::fixPegStartNDuration(peg, frame - peg->GetStartFrame(), set))
        undo->AddUndo(std::move(reverse), label);
    // Computed only now, since the call above may have moved the start. With a start of 10, frame
    // 14 is relative frame 4, and it is the last frame if the duration is 5.
    const int r = frame - peg->GetStartFrame();
    const bool lastFrame = frame == peg->GetStartFrame() + peg->GetPegDuration() - 1;
    C::stPegData_t ns;
    ns.m_function = KeyedCopy(*peg->GetPegScaleNS(), r, y);
    ns.m_noSnapping = lastFrame;
    C northSouth(set, peg->GetLevelId(), C::kScaleNS, std::move(ns), scene);
    undo->ExecuteCommand(&northSouth, northSouth.GetLabel());
    C::stPegData_t ew;
    ew.m_function = KeyedCopy(*peg->GetPegScaleEW(), r, x);
    ew.m_noSnapping = lastFrame;
    C eastWest(set, peg->GetLevelId(), C::kScaleEW, std::move(ew), scene);
    undo->ExecuteCommand(&eastWest, eastWest.GetLabel());
    undo->CloseUndoMark(northSouth.GetLabel());
    return true;
}

// ---- drawing

void SP_CanvasScaleTool::Draw(CGraphicOps& ops)
{
    if (ops.CurrentViewType() != VL_ViewType::kCameraView)
        return;
    AS_CellIterator& iterator = Iterator();
    AS_DopeSheetLevelObj* level = iterator.GetCurrentLevelPtr();
    AS_PegLevelBase* peg = level ? level->AsPegLevel() : nullptr;
    bool first = false;
    VS_Canvas* builder = ops.GetVisualBuilder();
    if (!peg || !iterator.IsOneLevelSelection() || SP_Utils::HasPivotLinkedParent(level, first) || !builder)
        return;
    const int frame = Frame();
    // During a drag the command's own parent matrix is used, the same one the pointer is read back
    // through, so the handles and the pointer agree.
    if (m_command)
        m_referenceMatrix = m_command->GetParentMatrix();
    else
        SP_Utils::GetParentMatrix(m_referenceMatrix, frame, level);
    VS_Matrix m;
    peg->GetMatrix(m, frame);
    m = m * m_referenceMatrix;
    VS_Matrix inverse;
    // The inverse is needed to size the handle boxes, so a level with a singular matrix shows no
    // handles.
    if (!inverse.MatrixInverse(m))
        return;
    const VS_Vector p = ScalingPivot(*peg, frame);
    const CDRect rect = SetExtendedBBox(*peg, frame);
    const HandlePlaces places = SetHdlElementCoordinate(rect, p);
    const bool hasPivot = level->AsLevelElement() || peg->GetPivotAppliesToScaling();
    const bool picking = ops.GetRenderPurpose() == CGraphicOps::kScenePlanningPicking;
    const auto at = [&](double x, double y) { return m.TransformVector(VS_Vector(float(x), float(y), 0.0f)); };

    // Restored at the end; no return lies between, so the caller's matrix comes back on each path.
    const VS_Matrix saved = ops.GetModelMatrix();
    ops.SetModelMatrix(m);
    // The outline belongs to no handle, so it is left out of the picking pass.
    if (!picking) {
        const VS_RGBA black = ops.ApplyColor(0x000000ul);
        VU_Utils::DrawRectangle(ops, builder, rect, false, black, true, black, 1);
    }
    const auto handle = [&](int id, const VS_Vector& point, double angle) {
        // Ties what is drawn in this scope to the handle id and its axis angle during picking.
        SP_HandlePickScope scope(ops, picking, id, angle);
        CDRect box;
        VU_Utils::SetBBoxFromPoint(m, inverse, ops, point, box, kHandleSize);
        VU_Utils::DrawRectangle(
            ops, builder, box, true, ops.ApplyColor(0xfffffful), true, ops.ApplyColor(0x000000ul), 1);
    };
    handle(
        kCornerHandle, places.m_corner, OnScreenAngle(ops, m.TransformVector(p), m.TransformVector(places.m_corner)));
    // With proportional scaling any scale handle would act as the corner, so the edge handles are
    // not offered.
    if (!peg->GetProportionalScaling()) {
        handle(kVerticalHandle, places.m_vertical,
            OnScreenAngle(ops, at(rect.m_left, rect.m_top), at(rect.m_left, rect.m_bottom)));
        handle(kHorizontalHandle, places.m_horizontal,
            OnScreenAngle(ops, at(rect.m_right, rect.m_top), at(rect.m_left, rect.m_top)));
    }
    // The pivot is passed already transformed to world space, so the model matrix must be the
    // identity or it would be applied twice.
    ops.SetModelMatrix(VS_Matrix::CreateIdentity());
    {
        // A pivot that does not apply to scaling is drawn grey and given no pick id, in keeping
        // with the refusal in OnLButtonDown.
        SP_HandlePickScope scope(ops, picking && hasPivot, kPivotHandle);
        const VS_RGBA colour = ops.ApplyColor(hasPivot ? 0x009600ul : 0xc0c0c0ul);
        SP_Utils::DrawPivotPoint(ops, m.TransformVector(p), colour, 5.0, true);
    }
    ops.SetModelMatrix(saved);
}
