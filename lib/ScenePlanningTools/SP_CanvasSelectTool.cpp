/*
 * Turns mouse and arrow-key input into moves of the selected scene object. A press runs picking,
 * whose callbacks write the selection to the global cell iterator, then builds the command that
 * suits that selection. Each move computes a position from the button-down point and the command's
 * start position, mapped through the parent matrix, and release finalizes the command. The
 * iterator holds the selection, so each handler reads it afresh, and selecting code puts the
 * current frame back afterwards. An arrow key runs the same command sequence in one call, with a
 * local command.
 */
#include "SP_CanvasSelectTool.h"

#include "AS_BaseLevelElement.h"
#include "AS_CameraLevelObj.h"
#include "AS_CellIteratorObservable.h"
#include "AS_PegLevelBase.h"
#include "AS_PegLevelObj.h"
#include "AS_SPCompositionOrder.h"
#include "C3DFunction.h"
#include "C3DFunctionPoint.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "CGraphicOps.h"
#include "CSceneViewInterface.h"
#include "DC_InteractiveSelectCommand.h"
#include "SPO_SettingsMgr.h"
#include "SP_CameraDrawingObj.h"
#include "SP_PickableObject.h"
#include "SP_ScenePlanningToolManager.h"
#include "SP_ToolContext.h"
#include "SP_Utils.h"
#include "VL_View.h"

#include <cmath>

namespace {

constexpr int kDragCursor = 3;
constexpr int kHorizontalSizeCursor = 7;
constexpr int kVerticalSizeCursor = 9;
// Units a pixel of vertical pointer motion moves in depth.
constexpr double kDepthPerPixel = 30.0;
// Taken off the world depth of the scene's current camera before the drag plane is projected: a
// reference point at z 4000 is projected as z 0.
constexpr double kCameraPivotDepth = 4000.0;
// Value of the context's mode in which elements and cameras get the by-child spline point command,
// the field-of-view handle does nothing, and release leaves a frame point selection as it is.
constexpr int kForwarding = 4;

AS_CellIterator& Iterator()
{
    return AS_GlobalCellIteratorObservable();
}

int Frame()
{
    return Iterator().GetCurrentFrame();
}

// A null level counts as not linked. The second result of HasPivotLinkedParent is needed for the
// call but dropped.
bool PivotLinked(AS_DopeSheetLevelObj* level)
{
    bool first = false;
    return level && SP_Utils::HasPivotLinkedParent(level, first);
}

// Gives the identity for a null level, so callers can multiply or invert the result without a
// check of their own.
VS_Matrix ParentMatrix(AS_DopeSheetLevelObj* level, int kind)
{
    VS_Matrix matrix = VS_Matrix::CreateIdentity();
    if (level)
        SP_Utils::GetParentMatrix(Iterator().GetCompositionOrder(), Frame(), level->GetLevelId(), kind, matrix, -1);
    return matrix;
}

// Last check before a position reaches the command; a projection or inverse can yield NaN or
// infinity.
bool Finite(const VS_Vector& v)
{
    return std::isfinite(v.m_x) && std::isfinite(v.m_y) && std::isfinite(v.m_z);
}

} // namespace

SP_CanvasSelectTool::SP_CanvasSelectTool() = default;

// Defined here, where the command type is complete: the header only forward-declares it, and
// unique_ptr needs the full type to delete it.
SP_CanvasSelectTool::~SP_CanvasSelectTool() = default;

// Repeats the cursor last stored by GetCursor or reset on release; nothing is picked again.
int SP_CanvasSelectTool::GetInteractiveCursor(SP_ToolContext&, const UT_Point&)
{
    return m_cursor;
}

// The picked object chooses by calling back one of the hover methods below. Those take no context,
// so the view type has to be stored before the call.
int SP_CanvasSelectTool::GetCursor(SP_ToolContext& context, SP_PickableObject* picked)
{
    if (!picked) {
        m_cursor = kArrowCursor;
        return m_cursor;
    }
    m_viewType = context.m_viewType;
    m_cursor = picked->GetHoverCursor(this);
    return m_cursor;
}

// A running command decides by its own depth mode, so pressing or releasing Alt in mid-drag
// doesn't change the cursor. With no command, Alt counts only in view type 1, the same view type
// in which OnMouseMove allows a depth drag.
int SP_CanvasSelectTool::GetStandardHoverCursor()
{
    if (m_command)
        return m_command->IsDepthMode() ? kVerticalSizeCursor : kDragCursor;
    return PL_Keyboard::Flags(true).IsAlternatePressed() && m_viewType == 1 ? kVerticalSizeCursor : kDragCursor;
}

// Handle 0 is the one OnMouseMove treats as the camera's field-of-view handle.
int SP_CanvasSelectTool::GetHandleHoverCursor(int handle)
{
    return handle == 0 ? kHorizontalSizeCursor : kDragCursor;
}

int SP_CanvasSelectTool::GetCameraHoverCursor()
{
    return GetStandardHoverCursor();
}

int SP_CanvasSelectTool::GetPegHoverCursor(bool)
{
    return GetStandardHoverCursor();
}

// The arrow shows that the element can't be dragged: OnLButtonDown returns before creating a
// command for a pivot-linked level.
int SP_CanvasSelectTool::GetDrawingHoverCursor(AS_BaseLevelElement* element)
{
    if (PivotLinked(element))
        return kArrowCursor;
    return GetStandardHoverCursor();
}

int SP_CanvasSelectTool::GetLinkHoverCursor()
{
    return GetStandardHoverCursor();
}

int SP_CanvasSelectTool::GetFramePointHoverCursor(int)
{
    return GetStandardHoverCursor();
}

int SP_CanvasSelectTool::GetSplinePointHoverCursor(int)
{
    return GetStandardHoverCursor();
}

// Called during picking; OnLButtonDown later passes the stored handle to the new command.
void SP_CanvasSelectTool::SetSelectedHandle(int handle)
{
    m_handle = handle;
    NotifyForNewSelection();
}

void SP_CanvasSelectTool::SetSelectedCamera(AS_CameraLevelObj* camera)
{
    SetSelectedPeg(camera);
}

// Common end of the camera, peg and element selections. A null level still clears the handle but
// leaves the iterator's selection alone.
void SP_CanvasSelectTool::SetSelectedPeg(AS_DopeSheetLevelObj* level)
{
    m_handle = -1;
    if (!level)
        return;
    AS_CellIterator& iterator = Iterator();
    // Saved and written back so that selecting a level can't leave the scene on another frame.
    const int frame = iterator.GetCurrentFrame();
    iterator.SetSelection(level);
    iterator.SetCurrentFrame(frame);
}

void SP_CanvasSelectTool::SetSelectedBaseLevelElement(AS_BaseLevelElement* element)
{
    if (!element)
        return;
    SPO_SettingsMgr* settings = GetSettingsMgr();
    // In peg-only mode a click on an element stands for its nearest peg parent in the composition
    // order. With no such peg, or no order, the selection is emptied rather than falling back to
    // the element.
    if (settings && settings->IsPegOnlyMode()) {
        AS_SPCompositionOrder* order = Iterator().GetCompositionOrder();
        AS_DopeSheetLevelObj* peg = order ? order->GetNextPegParent(element->GetLevelId()) : nullptr;
        if (peg)
            SetSelectedPeg(peg);
        else
            Iterator().SetEmptySelection();
        return;
    }
    SetSelectedPeg(static_cast<AS_DopeSheetLevelObj*>(element));
}

// A frame point is selected as such only when it is the CURRENT_FRAME marker; a real frame number
// selects the whole level instead.
void SP_CanvasSelectTool::SetSelectedFramePoint(AS_DopeSheetLevelObj* level, int frame)
{
    if (frame != AS_CellIterator::CURRENT_FRAME) {
        SetSelectedPeg(level);
        return;
    }
    m_handle = -1;
    AS_CellIterator& iterator = Iterator();
    const int current = iterator.GetCurrentFrame();
    iterator.SelectFramePoint(level, frame);
    iterator.SetCurrentFrame(current);
}

// The point index ends up in m_handle as well. Index 0 isn't mistaken for the field-of-view
// handle, because OnMouseMove also requires a camera selection there.
void SP_CanvasSelectTool::SetSelectedSplinePoint(AS_DopeSheetLevelObj* level, int point)
{
    m_handle = -1;
    Iterator().SelectSplinePoint(level, point);
    SetSelectedHandle(point);
}

// Leaves the iterator untouched and only remembers the element, which CreateSelectCommand hands to
// a peg command and OnMouseMove uses to choose the peg's matrix.
void SP_CanvasSelectTool::SetSelectedGhostSpline(AS_DopeSheetLevelObj*, AS_BaseLevelElement* element)
{
    m_handle = -1;
    m_ghostElement = element;
}

bool SP_CanvasSelectTool::InInteractiveMode()
{
    return m_command && m_command->IsInteractive();
}

void SP_CanvasSelectTool::SetEmptySelection()
{
    m_handle = -1;
    Iterator().SetEmptySelection();
}

// Ends a running drag as a release at the last known pointer position would, so the change is
// finalized, not dropped.
void SP_CanvasSelectTool::ResetTool(SP_ToolContext& context)
{
    OnLButtonUp(context, m_lastFlags, m_lastPoint);
}

void SP_CanvasSelectTool::Redraw(SP_ToolContext& context)
{
    if (CSceneViewInterface* view = context.m_manager ? context.m_manager->GetCurrentView() : nullptr)
        view->Repaint();
}

// Chooses the command from the level's type and, for pegs, from the kind of selection. Returns
// null with no current level or with a level of no handled type, and callers must check for that.
// The alt flag matters only to the plain peg command.
std::unique_ptr<DC_InteractiveSelectCommand> SP_CanvasSelectTool::CreateSelectCommand(SP_ToolContext& context, bool alt)
{
    AS_CellIterator& iterator = Iterator();
    AS_DopeSheetLevelObj* level = iterator.GetCurrentLevelPtr();
    SPO_SettingsMgr* settings = GetSettingsMgr();
    if (!level)
        return nullptr;
    if (dynamic_cast<AS_PegLevelObj*>(level)) {
        // A frame point at the current frame has no spline point yet to pass on, so the command
        // gets null. A spline point selection passes its point, and if that is null the whole peg
        // is moved instead.
        if (iterator.GetSelectionType() == AS_CellIterator::kFramePointSelection
            && iterator.GetSelectedFramePoint() == AS_CellIterator::CURRENT_FRAME)
            return std::make_unique<DC_InteractiveSelectSplinePointCommand>(settings, nullptr);
        if (iterator.GetSelectionType() == AS_CellIterator::kSplinePointSelection && iterator.GetSelectedSplinePoint())
            return std::make_unique<DC_InteractiveSelectSplinePointCommand>(
                settings, iterator.GetSelectedSplinePoint());
        return std::make_unique<DC_InteractiveSelectPegCommand>(settings, alt, m_ghostElement);
    }
    if (level->AsLevelElement()) {
        // In this mode the drag of an element or camera goes to a spline point command rather than
        // to the object's own position.
        if (context.m_mode == kForwarding)
            return std::make_unique<DC_InteractiveSelectSplinePointByChildCommand>(settings);
        return std::make_unique<DC_InteractiveSelectElementCommand>(settings);
    }
    if (dynamic_cast<AS_CameraLevelObj*>(level)) {
        if (context.m_mode == kForwarding)
            return std::make_unique<DC_InteractiveSelectSplinePointByChildCommand>(settings);
        return std::make_unique<DC_InteractiveSelectCameraCommand>(settings);
    }
    return nullptr;
}

void SP_CanvasSelectTool::OnLButtonDown(SP_ToolContext& context, PL_Keyboard::Flags flags, const UT_Point& point, float)
{
    // Cleared before picking, so that a handle seen afterwards comes from this press.
    m_handle = -1;
    if (context.m_manager)
        context.m_manager->PerformPicking(context, this, point, true);
    AS_CellIterator& iterator = Iterator();
    if (iterator.IsEmptySelection())
        return;
    // Points on other frames can be selected but not dragged.
    if (iterator.GetSelectionType() == AS_CellIterator::kFramePointSelection
        && iterator.GetSelectedFramePoint() != AS_CellIterator::CURRENT_FRAME)
        return;
    if (PivotLinked(iterator.GetCurrentLevelPtr()))
        return;
    // Must come before CreateSelectCommand, which gives the tool's settings manager to each
    // command it makes.
    if (context.m_settings)
        SetSettingsMgr(context.m_settings);
    // Destroys a leftover command before the next is built; assignment alone would keep both alive
    // during construction.
    m_command.reset();
    m_command = CreateSelectCommand(context, flags.IsAlternatePressed());
    if (m_command) {
        m_command->SetSelectedHandle(m_handle);
        m_command->Initialize(context.m_animationSet, iterator.GetCurrentLevelPtr());
        // Fixed for the whole drag. Moves are measured from here and added to the command's start
        // position, so rounding doesn't build up from event to event.
        m_buttonDownPoint = point;
        // Alt is sampled here once; OnMouseMove asks the command, not the keyboard.
        m_command->SetDepthMode(flags.IsAlternatePressed());
    }
    m_lastPoint = point;
    m_lastFlags = flags;
}

void SP_CanvasSelectTool::OnMouseMove(
    SP_ToolContext& context, PL_Keyboard::Flags flags, const UT_Point* points, const float*, unsigned count)
{
    if (!points || count == 0)
        return;
    // Earlier points of the batch can be skipped, since the offset is taken from the button-down
    // point and not from the previous event.
    const UT_Point& point = points[count - 1];
    CGraphicOps* ops = context.m_graphicOps;
    AS_CellIterator& iterator = Iterator();
    AS_DopeSheetLevelObj* level = iterator.GetCurrentLevelPtr();
    const uint32_t kind = iterator.GetSelectionType();
    if (m_command && ops) {
        auto* camera = dynamic_cast<AS_CameraLevelObj*>(level);
        auto* cameraCommand = dynamic_cast<DC_InteractiveSelectCameraCommand*>(m_command.get());
        // Dragging the field-of-view handle changes the angle, not the position. It needs a camera
        // command outside forwarding mode; otherwise the move only causes a redraw.
        if (kind == AS_CellIterator::kCameraSelection && m_handle == 0) {
            if (context.m_mode != kForwarding && camera && cameraCommand) {
                // The handle is measured in the camera's parent space, so the model matrix is
                // swapped for the call and restored straight after it.
                const VS_Matrix saved = ops->GetModelMatrix();
                ops->SetModelMatrix(ParentMatrix(camera, SP_Utils::kTranslationRotation));
                SP_CameraDrawingObj drawing(camera, nullptr);
                // A copy, because the call takes a pointer to a non-const point.
                UT_Point at = point;
                const double fov = drawing.FOVFromHandleScreenPos(ops, camera->GetFOVValueAt(Frame()), &at);
                ops->SetModelMatrix(saved);
                cameraCommand->ChangeFOV(fov);
            }
        } else {
            m_translating = true;
            const C3DPoint& s0 = m_command->GetStartPosition();
            VS_Vector next(s0.GetX(), s0.GetY(), s0.GetZ());
            if (m_command->IsDepthMode() && m_command->CanMoveFB() && context.m_viewType == 1) {
                // Vertical pixels become depth. With an identity parent, a pointer 10 pixels below
                // the press gives dy 10 and moves z by 10 * 30 = 300 units.
                const double dy = double(point.y) - double(m_buttonDownPoint.y);
                const VS_Matrix g = level ? ParentMatrix(level, SP_Utils::kFullMatrix) : VS_Matrix::CreateIdentity();
                VS_Matrix inverse;
                if (inverse.MatrixInverse(g)) {
                    const VS_Vector a = inverse.TransformVector(VS_Vector(0.0f, 0.0f, float(dy)));
                    // Subtracting the transformed origin removes the inverse's translation and
                    // leaves a pure direction in the parent's space.
                    const VS_Vector b = inverse.TransformVector(VS_Vector(0.0f, 0.0f, 0.0f));
                    next.m_x = float(s0.GetX() + (double(a.m_x) - b.m_x) * kDepthPerPixel);
                    next.m_y = float(s0.GetY() + (double(a.m_y) - b.m_y) * kDepthPerPixel);
                    next.m_z = float(s0.GetZ() + (double(a.m_z) - b.m_z) * kDepthPerPixel);
                }
            } else {
                // Point whose world depth decides how far from the viewer the drag plane lies. The
                // matrix g chosen below takes it from the space of the stored position to world
                // space.
                VS_Vector reference(s0.GetX(), s0.GetY(), s0.GetZ());
                VS_Matrix g = VS_Matrix::CreateIdentity();
                AS_PegLevelBase* peg = level ? level->AsPegLevel() : nullptr;
                switch (kind) {
                case AS_CellIterator::kDrawingSelection:
                case AS_CellIterator::kMediaLinkSelection:
                    if (peg) {
                        // The stored position of such a level excludes its motion path, so the
                        // path's value at this frame is added to find where the object really
                        // stands.
                        const C3DPoint path = peg->GetPegMotionPathValueAt(Frame());
                        reference = VS_Vector(
                            reference.m_x + path.GetX(), reference.m_y + path.GetY(), reference.m_z + path.GetZ());
                    }
                    g = ParentMatrix(level, SP_Utils::kFullMatrix);
                    break;
                case AS_CellIterator::kPegSelection:
                    g = ParentMatrix(level, SP_Utils::kFullMatrix);
                    // With a ghost spline the dragged position lies inside the peg's own space, so
                    // the peg's matrix is put in front of its parents'.
                    if (m_ghostElement && peg) {
                        VS_Matrix own;
                        peg->GetMatrix(own, Frame());
                        g = own * g;
                    }
                    break;
                case AS_CellIterator::kCameraSelection:
                    g = ParentMatrix(level, SP_Utils::kTranslationRotation);
                    break;
                case AS_CellIterator::kSplinePointSelection:
                case AS_CellIterator::kFramePointSelection:
                    if (peg) {
                        // Path points are placed after the peg's static translation, which
                        // therefore belongs in the mapping along with the parents.
                        VS_Matrix translation;
                        peg->GetStaticTranslationMatrix(translation, Frame());
                        g = translation * ParentMatrix(level, SP_Utils::kFullMatrix);
                    }
                    break;
                case 0:
                    break;
                default:
                    g = ParentMatrix(level, SP_Utils::kFullMatrix);
                    break;
                }
                VS_Matrix inverse;
                // Tested only further down: the two world points are still computed for the Shift
                // line when g has no inverse, while the object stays at its start position.
                const bool invertible = inverse.MatrixInverse(g);
                double z = g.TransformVector(reference).m_z;
                CDopeSheetObj* scene = context.m_animationSet ? context.m_animationSet->GetCurrentDopeSheet() : nullptr;
                if (camera && scene && scene->GetCurrentCamera() == camera)
                    z -= kCameraPivotDepth;
                VS_Vector depth;
                // Finds the device depth of that world z. Both pointer positions are unprojected
                // at this one depth, so the object keeps pace with the pointer even where distance
                // changes the scale.
                ops->WorldToDevice(VS_Vector(0.0f, 0.0f, float(z)), depth);
                const VS_Vector down(float(m_buttonDownPoint.x), float(m_buttonDownPoint.y), depth.m_z);
                VS_Vector now(float(point.x), float(point.y), depth.m_z);
                // Constrained in device space before unprojecting, so the object and the line that
                // Draw shows follow the same direction.
                if (flags.IsShiftPressed())
                    now = ConstraintLineAt15degrees(down, now);
                ops->DeviceToWorld(down, m_startWorld);
                ops->DeviceToWorld(now, m_currentWorld);
                if (invertible) {
                    const VS_Vector l0 = inverse.TransformVector(m_startWorld);
                    const VS_Vector l1 = inverse.TransformVector(m_currentWorld);
                    const double dx = double(l1.m_x) - l0.m_x;
                    const double dyy = double(l1.m_y) - l0.m_y;
                    const double dz = double(l1.m_z) - l0.m_z;
                    // Each numbered view changes two axes and keeps the third at its start value.
                    // In view type 2, for example, differences of (5, 20, 30) move y by 20 and z
                    // by 30, and the 5 along x is ignored.
                    switch (context.m_viewType) {
                    case 1:
                        next.m_x = float(s0.GetX() + dx);
                        next.m_y = float(s0.GetY() + dyy);
                        break;
                    case 2:
                        next.m_z = float(s0.GetZ() + dz);
                        next.m_y = float(s0.GetY() + dyy);
                        break;
                    case 3:
                        next.m_z = float(s0.GetZ() + dz);
                        next.m_x = float(s0.GetX() + dx);
                        break;
                    default:
                        next = VS_Vector(float(s0.GetX() + dx), float(s0.GetY() + dyy), float(s0.GetZ() + dz));
                        break;
                    }
                }
            }
            // A position that isn't finite is dropped, and the object stays where the last good
            // move put it.
            if (Finite(next))
                m_command->ChangePosition(C3DPoint(next.m_x, next.m_y, next.m_z));
        }
        Redraw(context);
    }
    m_lastPoint = point;
    m_lastFlags = flags;
}

void SP_CanvasSelectTool::OnLButtonUp(SP_ToolContext& context, PL_Keyboard::Flags, const UT_Point&)
{
    m_translating = false;
    if (m_command) {
        // Moved out of the member first, so that while Finalize runs InInteractiveMode reports
        // false and a nested release can't finalize the same command again.
        std::unique_ptr<DC_InteractiveSelectCommand> command = std::move(m_command);
        command->Finalize(context);
        command.reset();
        m_cursor = kArrowCursor;
        // A ghost spline choice lasts for one drag.
        m_ghostElement = nullptr;
    }
    AS_CellIterator& iterator = Iterator();
    // What follows turns a frame point selection into the spline point at that frame, if there is
    // one by now.
    if (context.m_mode == kForwarding || iterator.GetSelectionType() != AS_CellIterator::kFramePointSelection)
        return;
    AS_DopeSheetLevelObj* level = iterator.GetCurrentLevelPtr();
    AS_PegLevelBase* peg = dynamic_cast<AS_PegLevelObj*>(level) ? level->AsPegLevel() : nullptr;
    if (!peg)
        return;
    const int frame = iterator.GetCurrentFrame();
    // Motion path points are numbered from the peg's first frame: at frame 12, with a start frame
    // of 3, the search is for point number 9.
    const int offset = frame - peg->GetStartFrame();
    int found = -1;
    if (C3DFunction* path = peg->GetPegMotionPath()) {
        const auto& points = std::as_const(*path).GetPointList();
        // Null entries are skipped and the first match wins. The result is the index in the list,
        // not the point number, as SelectSplinePoint takes an index.
        for (size_t i = 0; i < points.size(); ++i)
            if (points[i] && points[i]->GetPointNumber() == offset) {
                found = int(i);
                break;
            }
    }
    if (found >= 0)
        iterator.SelectSplinePoint(level, found);
    else
        iterator.SetSelection(level);
    // Restored before the notification, so listeners see the new selection together with the right
    // frame.
    iterator.SetCurrentFrame(frame);
    NotifyForNewSelection();
}

void SP_CanvasSelectTool::OnLButtonDblClk(SP_ToolContext&, PL_Keyboard::Flags, const UT_Point&) { }

void SP_CanvasSelectTool::OnRButtonUp(SP_ToolContext&, PL_Keyboard::Flags, const UT_Point&) { }

bool SP_CanvasSelectTool::OnKeyDown(SP_ToolContext& context, PL_Keyboard::Key key, bool)
{
    // Keys are swallowed while the mouse holds a command; a nudge would start a second one on the
    // same object.
    if (m_command)
        return true;
    const bool up = key.upArrowKey(), down = key.downArrowKey();
    const bool left = key.leftArrowKey(), right = key.rightArrowKey();
    if (!(up || down || left || right))
        return false;
    CSceneViewInterface* view = context.m_manager ? context.m_manager->GetViewWithFocus() : nullptr;
    VL_View* parameters = view ? view->GetViewParameters() : nullptr;
    if (!parameters)
        return false;
    double dx = 0.0, dy = 0.0, dz = 0.0;
    // Left isn't passed: one of the four arrows is down at this point, so up, down and right all
    // being false means left.
    if (!ArrowKeyOffset(*parameters, up, down, right, dx, dy, dz))
        return false;
    AS_CellIterator& iterator = Iterator();
    const uint32_t kind = iterator.GetSelectionType();
    // Frame point selections aren't nudged, unlike in a mouse drag, and the key is reported as not
    // handled.
    if (kind != AS_CellIterator::kDrawingSelection && kind != AS_CellIterator::kMediaLinkSelection
        && kind != AS_CellIterator::kPegSelection && kind != AS_CellIterator::kCameraSelection
        && kind != AS_CellIterator::kSplinePointSelection)
        return false;
    // One nudge is a whole drag of the selected object: one step.
    const int savedHandle = m_handle;
    m_handle = kind == AS_CellIterator::kSplinePointSelection ? m_handle : -1;
    std::unique_ptr<DC_InteractiveSelectCommand> command = CreateSelectCommand(context, false);
    m_handle = savedHandle;
    if (!command)
        return false;
    // The start position is read only after Initialize has set the command up for the level.
    command->Initialize(context.m_animationSet, iterator.GetCurrentLevelPtr());
    const C3DPoint& s0 = command->GetStartPosition();
    // The offset is added to the stored position directly, without the parent matrix that a mouse
    // drag goes through.
    command->ChangePosition(C3DPoint(float(s0.GetX() + dx), float(s0.GetY() + dy), float(s0.GetZ() + dz)));
    command->Finalize(context);
    // The key counts as handled only if the command reports a move.
    return command->HasMoved();
}

// Shows the constrained drag line while Shift is held. It is left out in view type 1 when there is
// a current camera level.
void SP_CanvasSelectTool::Draw(CGraphicOps& ops)
{
    if (!m_translating || !PL_Keyboard::Flags(true).IsShiftPressed())
        return;
    if (m_viewType == 1 && Iterator().GetCurrentCameraLevelPtr())
        return;
    const VS_Matrix saved = ops.GetModelMatrix();
    // Both ends are already in world space, so no model transform may be applied to them.
    ops.SetModelMatrix(VS_Matrix::CreateIdentity());
    DrawTranslationLine(ops, m_startWorld, m_currentWorld);
    ops.SetModelMatrix(saved);
}
