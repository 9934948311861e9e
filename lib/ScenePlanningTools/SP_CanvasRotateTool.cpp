/*
 * Rotates the selected level through an interactive command that follows the selection. A press
 * builds a fresh command and runs picking, whose callbacks record either a handle or, with Alt
 * held, a descendant of the selected level to drag. If one was recorded the command is
 * initialized, moves feed it world points, and release finalizes it. Drawing also brings the
 * command in step with the selection first, so the handles belong to the current level.
 */
#include "SP_CanvasRotateTool.h"

#include "AS_BaseLevelElement.h"
#include "AS_CellIteratorObservable.h"
#include "AS_PegLevelBase.h"
#include "AS_PegLevelObj.h"
#include "AS_SPCompositionOrder.h"
#include "CGraphicOps.h"
#include "CSceneViewInterface.h"
#include "DC_InteractiveRotatePegCommand.h"
#include "SPO_SettingsMgr.h"
#include "SP_PickableHandle.h"
#include "SP_PickableLevelObj.h"
#include "SP_PickableSplinePointObj.h"
#include "SP_ScenePlanningToolManager.h"
#include "SP_ToolContext.h"
#include "SP_Utils.h"

#include <cmath>

namespace {

constexpr int kSelectCursor = 2;
constexpr int kDragCursor = 3;
constexpr int kRotateCursor = 5;

AS_CellIterator& Iterator()
{
    return AS_GlobalCellIteratorObservable();
}

bool AltHeld()
{
    // Neither the selection callbacks nor GetCursor receive key flags, so Alt is asked for here.
    return PL_Keyboard::Flags(true).IsAlternatePressed();
}

// Whether `ancestor` lies strictly above `level` in the composition order.
bool IsStrictAncestor(AS_DopeSheetLevelObj* ancestor, AS_DopeSheetLevelObj* level)
{
    AS_SPCompositionOrder* order = Iterator().GetCompositionOrder();
    // Equal levels are turned away first, so a level never counts as its own ancestor.
    if (!order || !ancestor || !level || ancestor == level)
        return false;
    return order->IsAncestorOf(
        order->GetIdxFromLevelId(ancestor->GetLevelId()), order->GetIdxFromLevelId(level->GetLevelId()));
}

} // namespace

SP_CanvasRotateTool::SP_CanvasRotateTool() = default;

SP_CanvasRotateTool::~SP_CanvasRotateTool() = default;

bool SP_CanvasRotateTool::CheckForDraggingAngle(AS_PegLevelBase* peg)
{
    if (!peg)
        return false;
    // The animated and the static rotation count together. Whole turns drop out and the sign is
    // ignored: 725 leaves 5 and fails, -30 becomes 30 and passes, 355 fails for being within 10
    // degrees of a full turn.
    const double total = peg->GetPegRotationAngleValueAt(Iterator().GetCurrentFrame()) + peg->GetPegStaticRotation();
    const double a = std::fabs(std::fmod(total, 360.0));
    return a >= 10.0 && a <= 350.0;
}

void SP_CanvasRotateTool::KeepInStep(std::unique_ptr<DC_InteractiveRotateCommand>& command, SPO_SettingsMgr* settings)
{
    AS_CellIterator& iterator = Iterator();
    // A command exists only while exactly one level is selected; any other selection drops it.
    if (!iterator.IsOneLevelSelection()) {
        command.reset();
        return;
    }
    AS_DopeSheetLevelObj* level = iterator.GetCurrentLevelPtr();
    // A command that accepts the level is kept along with its state; one that refuses is replaced
    // below.
    if (command && command->SetLevelObj(level))
        return;
    command.reset();
    if (level && level->AsPegLevel()) {
        command = std::make_unique<DC_InteractiveRotatePegCommand>(settings);
        // A peg command that refuses its level is dropped, which leaves the tool without a
        // command. The plain command below is made without being given the level; OnLButtonDown
        // does that before use.
        if (!command->SetLevelObj(level))
            command.reset();
    } else {
        command = std::make_unique<DC_InteractiveRotateCommand>(settings);
    }
}

void SP_CanvasRotateTool::RotateCommand()
{
    KeepInStep(m_command, GetSettingsMgr());
}

// Returns true when the pick is used up by an Alt-click below the selected level, which keeps the
// selection as it is. That holds even if nothing gets armed, for instance when the selected peg is
// turned by only 5 degrees.
bool SP_CanvasRotateTool::TryArm(AS_DopeSheetLevelObj* picked, bool element)
{
    AS_CellIterator& iterator = Iterator();
    AS_DopeSheetLevelObj* current = iterator.GetCurrentLevelPtr();
    if (!AltHeld() || iterator.IsEmptySelection() || !IsStrictAncestor(current, picked))
        return false;
    // IsStrictAncestor has already ruled out null for both levels. A picked element needs a peg as
    // the selected level.
    if (element && !current->AsPegLevel())
        return false;
    if (m_command && CheckForDraggingAngle(current->AsPegLevel())) {
        AS_PegLevelBase* candidate = picked->AsPegLevel();
        // m_draggedElement is set only if the command takes the candidate, since OnLButtonDown
        // reads it as the sign to start a drag.
        if (candidate && m_command->SetDraggedElement(candidate))
            m_draggedElement = candidate;
    }
    return true;
}

void SP_CanvasRotateTool::SetSelectedPeg(AS_DopeSheetLevelObj* peg)
{
    // The base class handles the pick only when TryArm declines it.
    if (!TryArm(peg, false))
        SP_CanvasTool::SetSelectedPeg(peg);
}

void SP_CanvasRotateTool::SetSelectedBaseLevelElement(AS_BaseLevelElement* element)
{
    if (!TryArm(element, true))
        SP_CanvasTool::SetSelectedBaseLevelElement(element);
}

void SP_CanvasRotateTool::SetSelectedFramePoint(AS_DopeSheetLevelObj* level, int)
{
    // The frame is ignored: picking a frame point counts as picking its peg.
    SetSelectedPeg(level);
}

void SP_CanvasRotateTool::SetSelectedHandle(int handle)
{
    if (m_command)
        m_command->SetSelectedHandle(handle);
}

int SP_CanvasRotateTool::GetDrawingHoverCursor(AS_BaseLevelElement*)
{
    return kDragCursor;
}

int SP_CanvasRotateTool::GetLinkHoverCursor()
{
    return kDragCursor;
}

bool SP_CanvasRotateTool::InInteractiveMode()
{
    return m_command && m_command->IsInteractive();
}

void SP_CanvasRotateTool::ResetTool(SP_ToolContext& context)
{
    // Goes through the release path, so a rotation under way is finalized and not discarded.
    OnLButtonUp(context, m_lastFlags, m_lastPoint);
}

void SP_CanvasRotateTool::Redraw(SP_ToolContext& context)
{
    if (CSceneViewInterface* view = context.m_manager ? context.m_manager->GetCurrentView() : nullptr)
        view->Repaint();
}

int SP_CanvasRotateTool::GetInteractiveCursor(SP_ToolContext&, const UT_Point&)
{
    if (!m_command)
        return kArrowCursor;
    const int handle = m_command->GetSelectedHandle();
    // Odd handles drag and even ones rotate: 3 shows the drag cursor, 0 and 4 the rotate cursor. A
    // negative value means no handle is held.
    if (handle >= 0)
        return handle % 2 == 1 ? kDragCursor : kRotateCursor;
    return m_command->IsDraggingLevel() ? kDragCursor : kArrowCursor;
}

int SP_CanvasRotateTool::GetCursor(SP_ToolContext& context, SP_PickableObject* picked)
{
    if (context.m_viewType != 1 || !picked)
        return kArrowCursor;
    if (auto* handle = dynamic_cast<SP_PickableHandle*>(picked))
        return handle->GetHandle() % 2 == 1 ? kDragCursor : kRotateCursor;
    AS_DopeSheetLevelObj* level = SP_PickableLevelObj::LevelOf(picked);
    if (!level || !level->AsPegLevel())
        return kArrowCursor;
    AS_CellIterator& iterator = Iterator();
    AS_DopeSheetLevelObj* current = iterator.IsEmptySelection() ? nullptr : iterator.GetCurrentLevelPtr();
    if (current == level) {
        // Over the selected level itself, an AS_PegLevelObj shows the select cursor whatever the
        // keys; for other pegs Alt and the angle decide.
        if (dynamic_cast<AS_PegLevelObj*>(level))
            return kSelectCursor;
        if (AltHeld())
            return CheckForDraggingAngle(level->AsPegLevel()) ? kDragCursor : kSelectCursor;
        return kArrowCursor;
    }
    // Mirrors TryArm: with Alt held over a descendant, the angle of the selected level decides,
    // not that of the level under the pointer.
    if (AltHeld() && current && IsStrictAncestor(current, level))
        return CheckForDraggingAngle(current->AsPegLevel()) ? kDragCursor : kArrowCursor;
    SPO_SettingsMgr* settings = GetSettingsMgr();
    AS_SPCompositionOrder* order = iterator.GetCompositionOrder();
    // In peg-only mode an element with no peg above it gets the arrow.
    if (level->AsLevelElement() && settings && settings->IsPegOnlyMode()
        && !(order && order->GetNextPegParent(level->GetLevelId())))
        return kArrowCursor;
    return kSelectCursor;
}

void SP_CanvasRotateTool::OnLButtonDown(SP_ToolContext& context, PL_Keyboard::Flags flags, const UT_Point& point, float)
{
    // Each press starts from a new command, with the handle and dragged element cleared, so what
    // is found after picking comes from this press alone.
    m_command.reset();
    RotateCommand();
    m_buttonDownPoint = point;
    if (m_command) {
        m_command->SetSelectedHandle(-1);
        m_draggedElement = nullptr;
        m_command->SetDraggedElement(nullptr);
    }
    if (context.m_viewType == 1 && context.m_manager)
        context.m_manager->PerformPicking(context, this, point, true);
    if (m_command) {
        AS_DopeSheetLevelObj* current = Iterator().GetCurrentLevelPtr();
        // The level the command was made for.
        if (!m_command->SetLevelObj(current) || !current) {
            m_command.reset();
            Redraw(context);
            return;
        }
        // A handle takes precedence over a dragged element. With neither, the command is left
        // uninitialized and nothing is redrawn.
        if (m_command->GetSelectedHandle() >= 0) {
            m_command->Initialize(context.m_animationSet, current);
            Redraw(context);
        } else if (m_draggedElement) {
            m_command->Initialize(context.m_animationSet, current);
            Redraw(context);
            m_command->SetButtonDownPoint(VS_Vector(float(point.x), float(point.y), 0.0f));
        }
    }
    m_lastPoint = point;
    m_lastFlags = flags;
}

void SP_CanvasRotateTool::OnMouseMove(
    SP_ToolContext& context, PL_Keyboard::Flags flags, const UT_Point* points, const float*, unsigned count)
{
    if (!points || count == 0)
        return;
    const UT_Point& point = points[count - 1];
    if (InInteractiveMode() && context.m_graphicOps) {
        CGraphicOps& ops = *context.m_graphicOps;
        VS_Vector device;
        // The pointer has no depth of its own, so it borrows the pivot's device depth; the world
        // point then lies at the same depth as the pivot.
        ops.WorldToDevice(m_command->GetPivotWorldCoordinates(ops), device);
        VS_Vector world;
        ops.DeviceToWorld(VS_Vector(float(point.x), float(point.y), device.m_z), world);
        // An unprojection that yields infinity or NaN is skipped, which keeps such values out of
        // the rotation.
        if (std::isfinite(world.m_x) && std::isfinite(world.m_y) && std::isfinite(world.m_z))
            m_command->MoveHandle(ops, world, flags.IsShiftPressed());
        Redraw(context);
    }
    m_lastPoint = point;
    m_lastFlags = flags;
}

void SP_CanvasRotateTool::OnLButtonUp(SP_ToolContext& context, PL_Keyboard::Flags, const UT_Point&)
{
    if (!InInteractiveMode())
        return;
    // Ownership moves to a local first, so m_command is already null while Finalize runs and the
    // tool no longer reports itself interactive. The command is destroyed on return.
    std::unique_ptr<DC_InteractiveRotateCommand> command = std::move(m_command);
    m_draggedElement = nullptr;
    command->Finalize(context);
}

void SP_CanvasRotateTool::OnLButtonDblClk(SP_ToolContext&, PL_Keyboard::Flags, const UT_Point&) { }

void SP_CanvasRotateTool::OnRButtonUp(SP_ToolContext&, PL_Keyboard::Flags, const UT_Point&) { }

bool SP_CanvasRotateTool::OnKeyDown(SP_ToolContext&, PL_Keyboard::Key, bool)
{
    return false;
}

void SP_CanvasRotateTool::Draw(CGraphicOps& ops)
{
    const uint32_t kind = Iterator().GetSelectionType();
    // Selected spline or frame points get no rotate handles; the command is left untouched.
    if (kind == AS_CellIterator::kSplinePointSelection || kind == AS_CellIterator::kFramePointSelection)
        return;
    RotateCommand();
    if (!m_command)
        return;
    // Picking and display share this drawing path, so the command is told on each draw which of
    // the two it serves.
    m_command->SetPickingPass(ops.GetRenderPurpose() == CGraphicOps::kScenePlanningPicking);
    m_command->SetDepthLimit(GetCameraDepth());
    bool first = false;
    AS_DopeSheetLevelObj* level = Iterator().GetCurrentLevelPtr();
    // A level with a pivot-linked parent is drawn with the flag off; the value returned through
    // first is not used.
    const bool linked = level && SP_Utils::HasPivotLinkedParent(level, first);
    m_command->Draw(ops, !linked);
}
