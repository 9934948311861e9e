/*
 * Lets the user move, stretch and skew a drop shadow by the handles of a square drawn in the
 * camera view. The shadow is held as two axes and an origin. A press picks a handle and notes the
 * pointer and axes in model space; each move converts the pointer to model space, solves for a new
 * frame and passes it to the command, which release finalizes. Pointer conversion depends on
 * m_matrix, so RefreshMatrix has to run first. The same drawing code serves display and picking.
 */
#include "SP_CanvasShadowTool.h"

#include "AS_CellIteratorObservable.h"
#include "AS_EffectLevel.h"
#include "CDRect.h"
#include "CGraphicOps.h"
#include "CSceneViewInterface.h"
#include "DC_InteractiveShadowCommand.h"
#include "FX_DropShadow.h"
#include "SP_CanvasScaleTool.h"
#include "SP_HandlePickScope.h"
#include "SP_PickableHandle.h"
#include "SP_PickableLevelObj.h"
#include "SP_ScenePlanningToolManager.h"
#include "SP_ToolContext.h"
#include "SP_Utils.h"
#include "VL_ViewType.h"
#include "VS_RGBA.h"
#include "VU_Utils.h"

#include <cmath>
#include <numbers>

namespace {

constexpr int kDragCursor = 3;
// Side of the square in the shadow's own units. An axis is stored per unit, so an edge is the axis
// times 500 and the middle of an edge lies at 250.
constexpr double kSide = 500.0;
constexpr double kHalf = 250.0;
// Stands in for an axis component that is exactly zero.
constexpr double kOffZero = 0.01;
// Smallest angle allowed between the axes, in radians, and also the smallest distance from a
// straight line.
constexpr double kMinAngle = 0.01;

AS_CellIterator& Iterator()
{
    return AS_GlobalCellIteratorObservable();
}

// Null for a null level, for a level that isn't an effect and for an effect of another kind.
FX_DropShadow* ShadowOf(AS_DopeSheetLevelObj* level)
{
    auto* effect = dynamic_cast<AS_EffectLevel*>(level);
    return effect ? dynamic_cast<FX_DropShadow*>(effect->GetEffect()) : nullptr;
}

bool IsFinite(const VS_Vector& v)
{
    return std::isfinite(v.m_x) && std::isfinite(v.m_y) && std::isfinite(v.m_z);
}

bool IsFinite(const SP_CanvasShadowTool::Frame& f)
{
    for (double v : {f.m_a.m_x, f.m_a.m_y, f.m_b.m_x, f.m_b.m_y, f.m_o.m_x, f.m_o.m_y})
        if (!std::isfinite(v))
            return false;
    return true;
}

VS_Vector ToVector(const GR_Vector2d& v)
{
    return VS_Vector(float(v.m_x), float(v.m_y), 0.0f);
}

// The square's corners: left, top, right, bottom with y up.
constexpr double kLeft = 0.0, kTop = kSide, kRight = kSide, kBottom = 0.0;

} // namespace

SP_CanvasShadowTool::SP_CanvasShadowTool() = default;

SP_CanvasShadowTool::~SP_CanvasShadowTool() = default;

// ---- the frame

void SP_CanvasShadowTool::KeepApart(Frame& f)
{
    // Gives a collapsed axis a direction again: if both axes are (0, 0), the second becomes (0,
    // 0.01) and the first (0.01, 0), which are at right angles.
    if (f.m_b.m_y == 0.0)
        f.m_b.m_y = kOffZero;
    if (f.m_a.m_x == 0.0)
        f.m_a.m_x = kOffZero;
    const double beta = f.m_b.GetRadian();
    // Brings the difference into the range from -pi to pi. Angles of 3.1 and -3.1 differ by 6.2 as
    // they stand, but by about -0.083 here, which is their true distance.
    const double diff = std::remainder(f.m_a.GetRadian() - beta, 2.0 * std::numbers::pi);
    // Remembers on which side of the second axis the first one lies, so pushing them apart doesn't
    // mirror the shadow. A difference of -0.004 becomes -0.01, not 0.01.
    const double side = diff < 0.0 ? -1.0 : 1.0;
    // Parallel or opposite axes both collapse the frame.
    if (std::fabs(diff) < kMinAngle)
        f.m_a.SetRadian(beta + side * kMinAngle);
    else if (std::numbers::pi - std::fabs(diff) < kMinAngle)
        f.m_a.SetRadian(beta + side * (std::numbers::pi - kMinAngle));
}

// Solves for the frame that puts the given handle under the pointer. It works on a copy, so the
// caller's frame changes only when the result is true; an unknown handle or a result that isn't
// finite gives false.
bool SP_CanvasShadowTool::SetTransformFactor(int handle, Frame& frame, const VS_Vector& v, const VS_Vector& grabOffset)
{
    Frame f = frame;
    const GR_Vector2d d(v.m_x - f.m_o.m_x, v.m_y - f.m_o.m_y);
    switch (handle) {
    case kSecondAxisHandle:
        // This handle sits at origin + 250 * a + 500 * b, solved here for b. With a = (1, 0) and d
        // = (250, 750), b becomes (0, 1.5).
        f.m_b = (d - kHalf * f.m_a) / kSide;
        break;
    case kFirstAxisHandle:
        // The mirrored case: the handle is at origin + 500 * a + 250 * b, and b stays as it is.
        f.m_a = (d - kHalf * f.m_b) / kSide;
        break;
    case kMoveHandle:
        // Keeps the grabbed spot under the pointer. Pressed at (120, 40) with the origin at (100,
        // 30), the offset is (20, 10), so a pointer at (150, 60) puts the origin at (130, 50).
        f.m_o = GR_Point2d(double(v.m_x) - grabOffset.m_x, double(v.m_y) - grabOffset.m_y);
        break;
    case kCornerHandle: {
        // The corner divides by the sine between the axes: keep them apart
        // first.
        KeepApart(f);
        const double alpha = f.m_a.GetRadian();
        const double beta = f.m_b.GetRadian();
        const double sa = std::sin(alpha), ca = std::cos(alpha);
        const double sb = std::sin(beta), cb = std::cos(beta);
        // Splits d into a length c along the first axis and w along the second; directions stay,
        // lengths change. For axes at 0 and 90 degrees and d = (1000, 250), c is 1000 and w is
        // 250, giving axes (2, 0) and (0, 0.5).
        const double c = (sb * d.m_x - cb * d.m_y) / (sb * ca - sa * cb);
        const double w = (sa * d.m_x - ca * d.m_y) / (sa * cb - sb * ca);
        f.m_a = GR_Vector2d(ca, sa) * (c / kSide);
        f.m_b = GR_Vector2d(cb, sb) * (w / kSide);
        break;
    }
    default:
        return false;
    }
    // Needed after solving too: a pointer in line with one axis can leave the other with no length
    // or make both parallel, and the next corner drag would divide by zero.
    KeepApart(f);
    if (!IsFinite(f))
        return false;
    frame = f;
    return true;
}

// ---- cursors and selection

int SP_CanvasShadowTool::GetInteractiveCursor(SP_ToolContext&, const UT_Point&)
{
    return m_cursor;
}

int SP_CanvasShadowTool::GetCursor(SP_ToolContext&, SP_PickableObject* picked)
{
    if (!picked)
        return kArrowCursor;
    if (auto* handle = dynamic_cast<SP_PickableHandle*>(picked)) {
        switch (handle->GetHandle()) {
        case kMoveHandle:
            return kDragCursor;
        case kSecondAxisHandle:
        case kFirstAxisHandle:
        case kCornerHandle:
            // The angle was attached to the handle when DrawShadowFurnitures drew it for picking.
            return SP_CanvasScaleTool::GetCursorFromAngle(handle->GetValue());
        default:
            return kArrowCursor;
        }
    }
    auto* level = dynamic_cast<SP_PickableLevelObj*>(picked);
    // Only the current level's shadow can be dragged at once; another level has to be selected by
    // a click first.
    return level && level->GetLevelObj() == Iterator().GetCurrentLevelPtr() ? kDragCursor : kArrowCursor;
}

// Reached from picking and from OnLButtonDown. The running command is told as well, so both agree
// on the handle.
void SP_CanvasShadowTool::SetSelectedHandle(int handle)
{
    m_handle = handle;
    if (m_command)
        m_command->SetSelectedHandle(handle);
    m_picked = true;
}

// Sets m_picked but no handle, which OnLButtonDown reads as a grab of the shadow's body.
void SP_CanvasShadowTool::SetSelectedEffectLevel(AS_EffectLevel* effect)
{
    Iterator().SetSelection(static_cast<AS_DopeSheetLevelObj*>(effect));
    NotifyForNewSelection();
    m_picked = true;
}

bool SP_CanvasShadowTool::InInteractiveMode()
{
    return m_command && m_command->IsInteractive();
}

void SP_CanvasShadowTool::ResetTool(SP_ToolContext& context)
{
    OnLButtonUp(context, m_lastFlags, m_lastPoint);
}

void SP_CanvasShadowTool::Redraw(SP_ToolContext& context)
{
    if (CSceneViewInterface* view = context.m_manager ? context.m_manager->GetCurrentView() : nullptr)
        view->Repaint();
}

FX_DropShadow* SP_CanvasShadowTool::CurrentShadow() const
{
    return ShadowOf(Iterator().GetCurrentLevelPtr());
}

// ---- coordinates

void SP_CanvasShadowTool::RefreshMatrix()
{
    // During a drag the matrix comes from the command; otherwise it is worked out for the current
    // level and frame.
    if (m_command)
        m_matrix = m_command->GetParentMatrix();
    else
        SP_Utils::GetParentMatrix(m_matrix, Iterator().GetCurrentFrame(), Iterator().GetCurrentLevelPtr());
}

// Returns false if m_matrix has no inverse or the result isn't finite; the output must not be used
// then.
bool SP_CanvasShadowTool::DeviceToModelCoordinate(CGraphicOps& ops, const UT_Point& point, VS_Vector& out) const
{
    VS_Matrix inverse;
    if (!inverse.MatrixInverse(m_matrix))
        return false;
    VS_Vector device;
    // The pointer has no depth of its own, so it borrows that of the model origin.
    ops.WorldToDevice(m_matrix.TransformVector(VS_Vector()), device);
    VS_Vector world;
    ops.DeviceToWorld(VS_Vector(float(point.x), float(point.y), device.m_z), world);
    out = inverse.TransformVector(world);
    return IsFinite(out);
}

VS_Vector SP_CanvasShadowTool::ModelToWorldCoordinate(const VS_Vector& model) const
{
    return m_matrix.TransformVector(model);
}

VS_Vector SP_CanvasShadowTool::ConstraintPosition(const VS_Vector& v) const
{
    // Directions come from the axes saved at the press, since the live ones change during the drag
    // and would turn the guide line. The corner follows the diagonal: axes (1, 0) and (0, 2) give
    // the direction (1, 2), which keeps the proportions.
    switch (m_handle) {
    case kMoveHandle:
        return ConstraintLineAt15degrees(m_downModel, v);
    case kCornerHandle:
        return ConstraintLineOnAxis(ToVector(m_a0 + m_b0), m_downModel, v);
    default:
        return ConstraintLineOnAxes(ToVector(m_a0), ToVector(m_b0), m_downModel, v);
    }
}

double SP_CanvasShadowTool::HandleAngle(CGraphicOps& ops, const VS_Matrix& m, int handle) const
{
    const auto at = [&](double x, double y) { return m.TransformVector(VS_Vector(float(x), float(y), 0.0f)); };
    // Measures the left edge, the top edge or the diagonal as seen on screen, so the cursor turns
    // with the shadow.
    switch (handle) {
    case kSecondAxisHandle:
        return SP_CanvasScaleTool::OnScreenAngle(ops, at(kLeft, kTop), at(kLeft, kBottom));
    case kFirstAxisHandle:
        return SP_CanvasScaleTool::OnScreenAngle(ops, at(kRight, kTop), at(kLeft, kTop));
    default:
        return SP_CanvasScaleTool::OnScreenAngle(ops, at(kRight, kTop), at(kLeft, kBottom));
    }
}

void SP_CanvasShadowTool::SetTransformMode(CGraphicOps* ops, bool shift)
{
    if (m_handle == kMoveHandle) {
        m_cursor = kDragCursor;
        return;
    }
    FX_DropShadow* shadow = CurrentShadow();
    // Used with Shift held, or when there are no graphics or no shadow to measure.
    double angle = 90.0;
    if (!shift && ops && shadow)
        angle = HandleAngle(*ops, shadow->GetMatrix() * m_matrix, m_handle);
    if (m_command)
        m_command->SetSelectedHandle(m_handle);
    m_cursor = SP_CanvasScaleTool::GetCursorFromAngle(angle);
}

// ---- the drag

void SP_CanvasShadowTool::OnLButtonDown(SP_ToolContext& context, PL_Keyboard::Flags flags, const UT_Point& point, float)
{
    // Noted before picking, which may select another level; the comparison below depends on it.
    m_level = Iterator().GetCurrentLevelPtr();
    // Created before picking so that SetSelectedHandle can pass the picked handle on to it.
    m_command = std::make_unique<DC_InteractiveShadowCommand>(GetSettingsMgr(), dynamic_cast<AS_EffectLevel*>(m_level));
    m_command->SetSelectedHandle(kNoHandle);
    m_handle = kNoHandle;
    m_picked = false;
    if (context.m_viewType == 1 && context.m_manager)
        context.m_manager->PerformPicking(context, this, point, true);
    // The press chose another level: it only selects, and a further press is needed to drag.
    if (m_level != Iterator().GetCurrentLevelPtr()) {
        m_command.reset();
        Redraw(context);
    } else if (m_picked && context.m_graphicOps) {
        // The shadow was hit away from its handles, so the whole of it moves.
        if (m_handle == kNoHandle)
            SetSelectedHandle(kMoveHandle);
        // Comes before RefreshMatrix, which reads the parent matrix from the command, and that in
        // turn before the pointer is converted.
        m_command->Initialize(context.m_animationSet, m_level);
        FX_DropShadow* shadow = CurrentShadow();
        RefreshMatrix();
        if (!shadow || !DeviceToModelCoordinate(*context.m_graphicOps, point, m_downModel)) {
            // Nothing to drag from: the command goes without a change.
            m_command.reset();
        } else {
            SetTransformMode(context.m_graphicOps, flags.IsShiftPressed());
            m_lineStart = m_lineEnd = ModelToWorldCoordinate(m_downModel);
            m_a0 = GR_Vector2d(shadow->m_axis1X, shadow->m_axis1Y);
            m_b0 = GR_Vector2d(shadow->m_axis2X, shadow->m_axis2Y);
            if (m_handle == kMoveHandle)
                m_grabOffset = VS_Vector(
                    float(m_downModel.m_x - shadow->m_originX), float(m_downModel.m_y - shadow->m_originY), 0.0f);
        }
        Redraw(context);
    }
    m_lastPoint = point;
    m_lastFlags = flags;
}

void SP_CanvasShadowTool::OnMouseMove(
    SP_ToolContext& context, PL_Keyboard::Flags flags, const UT_Point* points, const float*, unsigned count)
{
    if (!points || count == 0)
        return;
    const UT_Point& point = points[count - 1];
    FX_DropShadow* shadow = CurrentShadow();
    CGraphicOps* ops = context.m_graphicOps;
    VS_Vector v;
    if (InInteractiveMode() && shadow && ops && DeviceToModelCoordinate(*ops, point, v)) {
        if (flags.IsShiftPressed())
            v = ConstraintPosition(v);
        m_lineEnd = ModelToWorldCoordinate(v);
        // Starts from the shadow's present values, so the parts that the handle doesn't affect are
        // carried over.
        Frame frame {GR_Vector2d(shadow->m_axis1X, shadow->m_axis1Y), GR_Vector2d(shadow->m_axis2X, shadow->m_axis2Y),
            GR_Point2d(shadow->m_originX, shadow->m_originY)};
        // On failure the command isn't called and the shadow keeps its last good shape.
        if (SetTransformFactor(m_handle, frame, v, m_grabOffset))
            m_command->Transform(frame.m_a, frame.m_b, frame.m_o);
        Redraw(context);
        // Runs after the transform because the cursor angle is measured from the new axes.
        SetTransformMode(ops, flags.IsShiftPressed());
    }
    m_lastPoint = point;
    m_lastFlags = flags;
}

void SP_CanvasShadowTool::OnLButtonUp(SP_ToolContext& context, PL_Keyboard::Flags, const UT_Point&)
{
    if (InInteractiveMode()) {
        m_command->Finalize(context);
        m_command.reset();
        m_handle = kNoHandle;
        m_cursor = kArrowCursor;
    }
    // Cleared even when no command was active, so nothing from this press reaches the next one.
    m_a0 = m_b0 = GR_Vector2d();
    m_grabOffset = m_lineStart = m_lineEnd = VS_Vector();
    m_picked = false;
}

void SP_CanvasShadowTool::OnLButtonDblClk(SP_ToolContext&, PL_Keyboard::Flags, const UT_Point&) { }

void SP_CanvasShadowTool::OnRButtonUp(SP_ToolContext&, PL_Keyboard::Flags, const UT_Point&) { }

// Reports every key as handled, though nothing is done with it.
bool SP_CanvasShadowTool::OnKeyDown(SP_ToolContext&, PL_Keyboard::Key, bool)
{
    return true;
}

// ---- drawing

void SP_CanvasShadowTool::Draw(CGraphicOps& ops)
{
    FX_DropShadow* shadow = CurrentShadow();
    if (ops.CurrentViewType() != VL_ViewType::kCameraView || !shadow || !ops.GetVisualBuilder())
        return;
    // The level, frame or parents may have changed since the last draw, and the handles are placed
    // with this matrix.
    RefreshMatrix();
    DrawShadowFurnitures(ops, *shadow);
}

void SP_CanvasShadowTool::DrawShadowFurnitures(CGraphicOps& ops, FX_DropShadow& shadow)
{
    VS_Canvas* builder = ops.GetVisualBuilder();
    // Takes the square to world space: first the shadow's own matrix, then its parents'.
    const VS_Matrix m = shadow.GetMatrix() * m_matrix;
    VS_Matrix inverse;
    // A matrix without an inverse draws nothing, and so offers nothing to pick; the handle boxes
    // need the inverse.
    if (!inverse.MatrixInverse(m))
        return;
    const bool picking = ops.GetRenderPurpose() == CGraphicOps::kScenePlanningPicking;
    const VS_Matrix saved = ops.GetModelMatrix();
    ops.SetModelMatrix(m);
    {
        // Each pick scope has its own block, so it ends before the next handle's scope starts. The
        // outline and the circle at the origin both count as the move handle.
        SP_HandlePickScope scope(ops, picking, kMoveHandle);
        const VS_RGBA black = ops.ApplyColor(0x000000ul);
        VU_Utils::DrawRectangle(ops, builder, CDRect(kLeft, kTop, kRight, kBottom), false, black, true, black, 1);
    }
    {
        SP_HandlePickScope scope(ops, picking, kMoveHandle);
        VU_Utils::DrawFixedSizeFilledCircle(
            ops, VS_Vector(), ops.ApplyColor(0x000000ul), ops.ApplyColor(0xfffffful), 10.0);
    }
    // These positions must match the equations in SetTransformFactor, or a grabbed handle would
    // jump away from the pointer.
    const struct
    {
        int id;
        double x, y;
    } handles[] = {{kSecondAxisHandle, kHalf, kSide}, {kFirstAxisHandle, kSide, kHalf}, {kCornerHandle, kSide, kSide}};
    for (const auto& h : handles) {
        SP_HandlePickScope scope(ops, picking, h.id, HandleAngle(ops, m, h.id));
        CDRect box;
        VU_Utils::SetBBoxFromPoint(m, inverse, ops, VS_Vector(float(h.x), float(h.y), 0.0f), box, 5.0);
        VU_Utils::DrawRectangle(
            ops, builder, box, true, ops.ApplyColor(0x000000ul), true, ops.ApplyColor(0xfffffful), 1);
    }
    // The Shift line is drawn only for moves. Its ends are in world space, hence the identity
    // matrix.
    if (m_handle == kMoveHandle && InInteractiveMode() && m_lastFlags.IsShiftPressed()) {
        ops.SetModelMatrix(VS_Matrix::CreateIdentity());
        DrawTranslationLine(ops, m_lineStart, m_lineEnd);
    }
    ops.SetModelMatrix(saved);
}
