/*
 * Turns pointer and key input into a live preview and a final change of a selection that a
 * subclass defines. The manipulator's mode is the shared state: while it is idle, arrow keys nudge
 * and the cursor follows the handle under the pointer; otherwise a mouse move recomputes the
 * change and draws it as an overlay. A nudge reaches the drawing through
 * ModifySelectionPermenantly, which the subclass supplies. A modifier key during a drag is
 * replayed as a mouse move at the anchor point, so OnMouseMove stores the anchor before it looks
 * at the mode.
 */
#include "DT_BaseSelectionTool.h"

#include "CCanvas.h"
#include "CCanvasObjAdapter.h"
#include "CCanvasViewInterface.h"
#include "CGraphicOps.h"
#include "DT_DrawingToolManager.h"
#include "DT_ToolContext.h"
#include "UT_Config.h"
#include "UT_ConfigKeys.h"

namespace {

// Asked at every drag move, so a changed setting takes hold in the middle of a drag. Without a
// configuration object the answer is false.
bool KeepMovesInView()
{
    const UT_Config* config = UT_Config::Instance();
    return config && config->GetConfig(UT_ConfigKey::kKeepMovesInView);
}

} // namespace

// The box is copied but the manipulator only referenced: it must outlive this object, and a later
// change of the selection's box does not show here.
DT_BaseSelectionTool::DrawManipulator::DrawManipulator(
    const DT_SelectableObjectManipulator& manipulator, const GR_Box2d& box)
    : m_manipulator(manipulator)
    , m_box(box)
{ }

void DT_BaseSelectionTool::DrawManipulator::Draw(CGraphicOps& ops)
{
    m_manipulator.Draw(ops, m_box);
}

DT_BaseSelectionTool::DT_BaseSelectionTool(DT_ToolContext& context)
    : CDrawTool(context)
{ }

DT_BaseSelectionTool::~DT_BaseSelectionTool() = default;

void DT_BaseSelectionTool::ResetTool()
{
    m_manipulator.ResetManipulator();
    m_manipulator.m_mode = DT_SelectableObjectManipulator::kIdle;
    // GetCursor reuses this value during a drag, so a value left from an earlier hover would show
    // the wrong handle's cursor.
    m_lastCursor = 0;
}

bool DT_BaseSelectionTool::IsDragging() const
{
    // kSelecting is not idle but does not count as a drag either, so OnKeyUp leaves modifier keys
    // alone while it runs.
    return m_manipulator.m_mode != DT_SelectableObjectManipulator::kIdle
        && m_manipulator.m_mode != DT_SelectableObjectManipulator::kSelecting;
}

bool DT_BaseSelectionTool::IsDragCopy(PL_Keyboard::Flags flags) const
{
    return m_context.IsInOverrideMode() ? flags.IsDragCopyDuringSelectOverrideKeyPressed()
                                        : flags.IsDragCopyKeyPressed();
}

void DT_BaseSelectionTool::InvalidateCanvas() const
{
    if (CCanvasViewInterface* view = m_context.GetToolManager().GetDrawingView())
        view->InvalidateCanvas();
    else if (m_context.m_canvas)
        m_context.m_canvas->Invalidate();
}

bool DT_BaseSelectionTool::OnKeyUp(PL_Keyboard::Key key)
{
    // Serves presses as well as releases, since OnKeyDown forwards modifier keys here.
    if (!key.modifierKey() || !IsDragging())
        return false;
    // Shift snapping and the copy state follow the keys at once.
    const UT_Point point = GetAnchorPoint();
    const float pressure = 1.0f;
    // The call is virtual, so a subclass that overrides OnMouseMove gets the replay too.
    OnMouseMove(PL_Keyboard::Flags(true), &point, &pressure, 1);
    return true;
}

bool DT_BaseSelectionTool::OnKeyDown(PL_Keyboard::Key key, bool)
{
    if (key.modifierKey())
        return OnKeyUp(key);
    double dx = 0.0;
    double dy = 0.0;
    // Device y grows downward, so the up arrow is -1.
    if (key.leftArrowKey())
        dx = -1.0;
    else if (key.rightArrowKey())
        dx = 1.0;
    else if (key.upArrowKey())
        dy = -1.0;
    else if (key.downArrowKey())
        dy = 1.0;
    else
        return false;
    // A nudge during a gesture would overwrite its mode and leave it idle, so the key is reported
    // as unhandled instead.
    if (IsSelectionEmpty() || m_manipulator.m_mode != DT_SelectableObjectManipulator::kIdle)
        return false;
    NudgeSelection(dx, dy, PL_Keyboard::Flags(true).IsShiftPressed());
    return true;
}

void DT_BaseSelectionTool::NudgeSelection(double dx, double dy, bool shift)
{
    CGraphicOps* ops = GetCurrentGrOps();
    if (!ops)
        return;
    // The step is in device units: Shift with the left arrow gives (-5, 0), a plain press (-0.5,
    // 0). DeviceToModel then turns it into drawing units, so the step looks the same at any zoom.
    const double factor = shift ? 5.0 : 0.5;
    GR_Vector2d model;
    ops->DeviceToModel(GR_Vector2d(dx * factor, dy * factor), model);
    // The mode is kMove only around the call. Left that way, the next mouse move would be taken
    // for a drag.
    m_manipulator.m_mode = DT_SelectableObjectManipulator::kMove;
    ModifySelectionPermenantly(GR_Matrix2x3::CreateTranslate(model), true);
    m_manipulator.m_mode = DT_SelectableObjectManipulator::kIdle;
    InvalidateCanvas();
}

void DT_BaseSelectionTool::Draw(CGraphicOps& ops)
{
    if (IsSelectionEmpty())
        return;
    // The outline comes first so that the frame and its handles lie on top of it.
    DrawSelectionOutline(ops);
    m_manipulator.Draw(ops, GetSelectionBoundingBox());
}

// Called back by DrawOverlay from within OnMouseMove, the only time m_feedbackOps is set. The box
// is that of the selection before the change.
void DT_BaseSelectionTool::DrawFeedback(CGraphicOps& ops)
{
    const GR_Box2d box = GetSelectionBoundingBox();
    if (m_manipulator.m_mode == DT_SelectableObjectManipulator::kRotate)
        m_manipulator.DrawRotatePath(ops, box);
    else if (m_manipulator.m_mode == DT_SelectableObjectManipulator::kMovePivot)
        m_manipulator.DrawPivotPoint(ops, box);
    if (!m_feedbackOps) {
        DrawSelectionOutline(ops);
        return;
    }
    // The overlay loaded the view's matrices into the canvas it draws on:
    // the feedback's transformed model goes there for the outline, and the
    // view's comes back after it.
    CGraphicOps& feedback = *m_feedbackOps;
    VS_Canvas* const previous = feedback.SetVisualCanvas(ops.GetVisualBuilder());
    DrawSelectionOutline(feedback);
    feedback.SetVisualCanvas(previous);
    // Setting the matrix to its own value is done for the load into the canvas, not for the value.
    ops.SetModelMatrix(ops.GetModelMatrix());
}

void DT_BaseSelectionTool::OnMouseMove(PL_Keyboard::Flags flags, const UT_Point* points, const float*, unsigned count)
{
    if (!points || count == 0)
        return;
    // Only the newest point counts, as a frame drag depends on where the pointer is and not on its
    // path.
    const UT_Point& point = points[count - 1];
    SetAnchorPoint(point);
    if (m_manipulator.m_mode == DT_SelectableObjectManipulator::kIdle || m_context.IsLocked())
        return;
    CGraphicOps* view = GetCurrentGrOps();
    if (!view || !m_context.m_canvas)
        return;
    // The drag works on copies, so the view's own context keeps its matrices: feedback takes the
    // manipulator's change, viewOps serves the overlay.
    CGraphicOps viewOps(*view);
    CGraphicOps feedback(*view);
    m_manipulator.m_keepInView = KeepMovesInView();
    // Snapping holds for this one call, so letting go of Shift takes effect with the next move or
    // with the replay from OnKeyUp.
    m_manipulator.m_snapRotation = flags.IsShiftPressed();
    m_manipulator.OnMouseMove(point, *m_context.m_canvas, viewOps, GetSelectionBoundingBox(), feedback);
    m_manipulator.m_snapRotation = false;
    // Points to a local, so it has to be null again before this method returns.
    m_feedbackOps = &feedback;
    CCanvasObjFunctionAdapter<DT_BaseSelectionTool> adapter(this, &DT_BaseSelectionTool::DrawFeedback);
    m_context.m_canvas->DrawOverlay(viewOps, viewOps, adapter, false);
    m_feedbackOps = nullptr;
}

RM_CursorManagerInterface::Cursor DT_BaseSelectionTool::GetCursor(const UT_Point& point)
{
    using M = DT_SelectableObjectManipulator;
    if (m_context.IsLocked())
        return RM_CursorManagerInterface::Cursor(2);
    const int32_t mode = m_manipulator.m_mode;
    // The key decides here, not the mode: kMove with the copy key held shows 4, kCopy without it
    // shows 3.
    if (mode == M::kMove || mode == M::kCopy)
        return RM_CursorManagerInterface::Cursor(IsDragCopy(PL_Keyboard::Flags(true)) ? 4 : 3);
    if (mode != M::kIdle) {
        // The cursor found by the last hover stays for the whole drag, even when the pointer
        // leaves the handle: a drag begun at the top left corner keeps 6.
        if (m_lastCursor == 0 || mode == M::kSelecting)
            return RM_CursorManagerInterface::Cursor(2);
        if (mode == M::kMovePivot)
            return RM_CursorManagerInterface::Cursor(3);
        return RM_CursorManagerInterface::Cursor(m_lastCursor);
    }
    if (IsSelectionEmpty())
        return RM_CursorManagerInterface::Cursor(0);
    CGraphicOps* ops = GetCurrentGrOps();
    if (!ops)
        return RM_CursorManagerInterface::Cursor(0);
    const GR_Box2d box = GetSelectionBoundingBox();
    // The pivot is kept as an offset from the centre, so it travels with the box.
    const GR_Point2d pivot = box.GetCenter() + m_manipulator.m_pivotOffset;
    int32_t cursor = 0;
    // Opposite handles share a cursor because they stretch along the same line.
    switch (M::AnalyzePoint(point, *ops, box, pivot)) {
    case M::kTopLeft:
    case M::kBottomRight:
        cursor = 6;
        break;
    case M::kLeft:
    case M::kRight:
        cursor = 7;
        break;
    case M::kBottomLeft:
    case M::kTopRight:
        cursor = 8;
        break;
    case M::kTop:
    case M::kBottom:
        cursor = 9;
        break;
    case M::kRotateHandle:
        cursor = 5;
        break;
    case M::kPivotHandle:
        cursor = 3;
        break;
    default:
        break;
    }
    // Stored even when it is 0, so a gesture begun away from the handles does not inherit the
    // cursor of one hovered earlier.
    m_lastCursor = cursor;
    return RM_CursorManagerInterface::Cursor(cursor);
}
