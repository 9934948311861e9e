/*
 * Turns a drag in the camera view into a skew matrix about a pivot, and hands pivot moves to a
 * separate rotate command. A press clears the handle, lets picking set it through
 * SetSelectedHandle, then prepares one of the two commands. During a skew the matrix is computed
 * afresh from the press point at each move, so nothing accumulates; the release computes it once
 * more, finalizes the command and clears the handle. Draw serves both display and picking, and the
 * handles it draws in the picking pass are what a press can hit.
 */
#include "SP_CanvasSkewTool.h"

#include "AS_BaseLevelElement.h"
#include "AS_CellIteratorObservable.h"
#include "AS_PegLevelBase.h"
#include "AS_SPCompositionOrder.h"
#include "CDRect.h"
#include "CGraphicOps.h"
#include "CSceneViewInterface.h"
#include "DC_InteractiveDynamicTransformCommand.h"
#include "DC_InteractiveRotateCommand.h"
#include "SPO_SettingsMgr.h"
#include "SP_CanvasRotateTool.h"
#include "SP_HandlePickScope.h"
#include "SP_PickableHandle.h"
#include "SP_PickableLevelObj.h"
#include "SP_ScenePlanningToolManager.h"
#include "SP_ToolContext.h"
#include "SP_Utils.h"
#include "VL_ViewType.h"
#include "VS_Canvas.h"
#include "VS_RGBA.h"
#include "VU_Utils.h"

#include <algorithm>
#include <cmath>

namespace {

// Lengths at or below this count as zero, so that no direction is taken from a vanishing line.
constexpr double kTiny = 1e-15;
// Half the side of the handle frame in the level's own units: around a pivot at (0, 0) the handles
// sit at (0, 250) and (0, -250).
constexpr float kHalfFrame = 250.0f;
constexpr int kSelectCursor = 2;
constexpr int kDragCursor = 3;
constexpr int kResize0 = 51;
constexpr int kResize90 = 57;
constexpr int kVerticalSkewHandle = 8;

AS_CellIterator& Iterator()
{
    return AS_GlobalCellIteratorObservable();
}

int Frame()
{
    return Iterator().GetCurrentFrame();
}

double Length(const VS_Vector& v)
{
    return std::sqrt(double(v.m_x) * v.m_x + double(v.m_y) * v.m_y + double(v.m_z) * v.m_z);
}

bool IsFinite(const VS_Matrix& matrix)
{
    for (const auto& row : matrix.m)
        for (float value : row)
            if (!std::isfinite(value))
                return false;
    return true;
}

bool IsFinite(const VS_Vector& v)
{
    return std::isfinite(v.m_x) && std::isfinite(v.m_y) && std::isfinite(v.m_z);
}

// The current level when it is a peg or an element.
AS_DopeSheetLevelObj* ReferenceLevel()
{
    AS_DopeSheetLevelObj* level = Iterator().GetCurrentLevelPtr();
    return level && level->AsPegLevel() ? level : nullptr;
}

int HandleCursor(int handle)
{
    if (handle == SP_CanvasSkewTool::kSkewingHandle)
        return kResize0;
    return handle == kVerticalSkewHandle ? kResize90 : kDragCursor;
}

} // namespace

SP_CanvasSkewTool::SP_CanvasSkewTool()
    : m_transform(std::make_unique<DC_InteractiveDynamicTransformCommand>())
{ }

SP_CanvasSkewTool::~SP_CanvasSkewTool() = default;

// With a centre at (0, 0, 0), a press at (0, 100, 0) and a pointer at (100, 100, 0), the anchor is
// (0, 0, 0) and the line to the pointer is 141.4 long, so the angle is +45 degrees and the stretch
// 1.414. A handle other than kSkewingHandle and kNoHandle gives the identity and true.
bool SP_CanvasSkewTool::CalculateCurrentTransform(
    int handle, const VS_Vector& p, const VS_Vector& s, const VS_Vector& c, VS_Matrix& matrix)
{
    if (handle == kNoHandle || !IsFinite(p) || !IsFinite(s) || !IsFinite(c))
        return false;
    VS_Matrix result = VS_Matrix::CreateIdentity();
    if (handle == kSkewingHandle) {
        const VS_Vector anchor(s.m_x, c.m_y, c.m_z);
        VS_Vector d = p - anchor;
        // Below the centre the line is turned round so that it is measured against the same
        // upright. A press at (0, -100) dragged to (100, -100) about (0, 0) gives (-100, 100),
        // hence -45 degrees, where the same drag above the centre gives +45.
        if (c.m_y > s.m_y)
            d = -d;
        const double length = Length(d);
        double angle = 0.0;
        if (length > kTiny) {
            // Rounding can push the ratio just past 1, where acos returns NaN, hence the clamp.
            // acos yields 0 to 180 degrees only, so the sign of x has to supply the side.
            angle = std::acos(std::clamp(d.m_y / length, -1.0, 1.0));
            if (d.m_x < 0.0f)
                angle = -angle;
        }
        // A press level with the centre has no height to stretch from.
        const double base = Length(s - anchor);
        const double factor = base > kTiny && std::isfinite(length / base) ? length / base : 1.0;
        // The order matters: the centre is brought to the origin, the stretch and skew act there,
        // and the last step moves it back, so the centre itself stays in place.
        result.TranslateMatrix(-c.m_x, -c.m_y, -c.m_z);
        result.Scale(1.0f, float(factor), 1.0f);
        result.SkewX(float(angle));
        result.Translate(c);
    }
    // The factor is finite as a double but may overflow as a float, so the finished matrix is
    // checked before the caller's one is overwritten.
    if (!IsFinite(result))
        return false;
    matrix = result;
    return true;
}

// ---- selection

bool SP_CanvasSkewTool::IsValid(AS_DopeSheetLevelObj* level)
{
    if (!level)
        return false;
    // An element passes without a look at its ancestors; the tests below concern pegs only.
    if (level->AsLevelElement())
        return true;
    AS_SPCompositionOrder* order = Iterator().GetCompositionOrder();
    if (!level->AsPegLevel() || !order)
        return false;
    const int index = order->GetIdxFromLevelId(level->GetLevelId());
    if (index < 0)
        return false;
    const AS_COVisIdx at = order->GetVisIdxFromIdx(AS_COVisIdx::kAllGroup, index);
    bool childSelected = false;
    return !Iterator().HasSelectedParent(at) && Iterator().HasChildren(at, childSelected, false);
}

bool SP_CanvasSkewTool::ValidateExistingSelection()
{
    // Steps a copy, so the position of the shared iterator is left alone.
    AS_CellIterator walk(Iterator());
    for (bool more = walk.FirstLevel(); more; more = walk.NextLevel())
        if (!IsValid(walk.GetCurrentLevelPtr()))
            return false;
    return true;
}

// The one place that can give m_rotate a command. It may still be null afterwards, so callers test
// it.
void SP_CanvasSkewTool::RotateCommand()
{
    SP_CanvasRotateTool::KeepInStep(m_rotate, GetSettingsMgr());
}

// Picking reports its hit through here. The rotate command is told of the pivot handle only and
// gets kNoHandle for the others, so a skew drag does not grab the pivot as well.
void SP_CanvasSkewTool::SetSelectedHandle(int handle)
{
    m_handle = handle;
    if (m_rotate)
        m_rotate->SetSelectedHandle(handle == kPivotHandle ? kPivotHandle : kNoHandle);
}

// ---- pivots

VS_Vector SP_CanvasSkewTool::WorldBasePivot() const
{
    AS_DopeSheetLevelObj* level = ReferenceLevel();
    if (!level)
        return VS_Vector();
    VS_Matrix own;
    level->AsPegLevel()->GetMatrix(own, Frame());
    VS_Matrix parent;
    SP_Utils::GetParentMatrix(parent, Frame(), level);
    return (own * parent).TransformVector(VS_Vector());
}

// During a skew drag the pivot is the one stored at the press. Taking it from the level's matrix
// instead would let it shift while the drag changes that matrix.
VS_Vector SP_CanvasSkewTool::GetWorldPivot() const
{
    if (m_transform->IsInInteractiveMode() && m_handle != kNoHandle && m_handle != kPivotHandle)
        return m_cachedWorldPivot;
    return WorldBasePivot();
}

// A pointer has no depth of its own, so it borrows the pivot's device depth; the result lies in
// the plane where the pivot is seen.
VS_Vector SP_CanvasSkewTool::ToWorld(CGraphicOps& ops, const UT_Point& point) const
{
    VS_Vector device;
    ops.WorldToDevice(GetWorldPivot(), device);
    VS_Vector world;
    ops.DeviceToWorld(VS_Vector(float(point.x), float(point.y), device.m_z), world);
    return world;
}

// ---- cursors

int SP_CanvasSkewTool::GetInteractiveCursor(SP_ToolContext&, const UT_Point&)
{
    return InInteractiveMode() ? HandleCursor(m_handle) : kArrowCursor;
}

int SP_CanvasSkewTool::GetCursor(SP_ToolContext& context, SP_PickableObject* picked)
{
    if (!picked || context.m_viewType != 1)
        return kArrowCursor;
    if (auto* handle = dynamic_cast<SP_PickableHandle*>(picked))
        return HandleCursor(handle->GetHandle());
    AS_DopeSheetLevelObj* level = SP_PickableLevelObj::LevelOf(picked);
    if (!level || !level->AsPegLevel())
        return kArrowCursor;
    SPO_SettingsMgr* settings = GetSettingsMgr();
    // In peg-only mode a press is meant for the peg above the drawing, so that peg, not the
    // drawing, is compared with the selection.
    if (level->AsLevelElement() && settings && settings->IsPegOnlyMode()) {
        AS_SPCompositionOrder* order = Iterator().GetCompositionOrder();
        level = order ? order->GetNextPegParent(level->GetLevelId()) : nullptr;
        if (!level)
            return kArrowCursor;
    }
    AS_CellIterator& iterator = Iterator();
    return !iterator.IsEmptySelection() && iterator.GetCurrentLevelPtr() == level ? kArrowCursor : kSelectCursor;
}

int SP_CanvasSkewTool::GetPegHoverCursor(bool)
{
    return kDragCursor;
}

int SP_CanvasSkewTool::GetDrawingHoverCursor(AS_BaseLevelElement*)
{
    return kDragCursor;
}

int SP_CanvasSkewTool::GetLinkHoverCursor()
{
    return kDragCursor;
}

int SP_CanvasSkewTool::GetFramePointHoverCursor(int)
{
    return kDragCursor;
}

int SP_CanvasSkewTool::GetSplinePointHoverCursor(int)
{
    return kDragCursor;
}

bool SP_CanvasSkewTool::InInteractiveMode()
{
    return (m_rotate && m_rotate->IsInteractive()) || m_handle == 0 || m_transform->IsInInteractiveMode();
}

// Ends a drag as if the button had come up at the last point seen, which finalizes the change
// instead of dropping it.
void SP_CanvasSkewTool::ResetTool(SP_ToolContext& context)
{
    OnLButtonUp(context, m_lastFlags, m_lastPoint);
}

void SP_CanvasSkewTool::Redraw(SP_ToolContext& context)
{
    if (CSceneViewInterface* view = context.m_manager ? context.m_manager->GetCurrentView() : nullptr)
        view->Repaint();
}

// ---- the drag

void SP_CanvasSkewTool::OnLButtonDown(SP_ToolContext& context, PL_Keyboard::Flags flags, const UT_Point& point, float)
{
    CGraphicOps* ops = context.m_graphicOps;
    if (context.m_viewType != 1 || !ops)
        return;
    m_rotate.reset();
    RotateCommand();
    m_buttonDownPoint = point;
    if (m_rotate) {
        m_rotate->SetSelectedHandle(kNoHandle);
        m_rotate->SetDraggedElement(nullptr);
    }
    m_startWorld = ToWorld(*ops, point);
    // Must come before picking, which sets a handle only on a hit: one left from an earlier press
    // would start a drag on empty space.
    SetSelectedHandle(kNoHandle);
    if (context.m_manager)
        context.m_manager->PerformPicking(context, this, point, true);
    AS_DopeSheetLevelObj* level = Iterator().GetCurrentLevelPtr();
    if (m_rotate && m_handle != kNoHandle && level && ValidateExistingSelection()) {
        if (m_handle == kPivotHandle) {
            m_rotate->Initialize(context.m_animationSet, level);
        } else if (IsFinite(m_startWorld)) {
            // Stored before Initialize, because GetWorldPivot returns this value as soon as the
            // command reports that it is interactive.
            m_cachedWorldPivot = WorldBasePivot();
            m_transform->Initialize();
        }
        Redraw(context);
    }
    m_lastPoint = point;
    m_lastFlags = flags;
}

void SP_CanvasSkewTool::OnMouseMove(
    SP_ToolContext& context, PL_Keyboard::Flags flags, const UT_Point* points, const float*, unsigned count)
{
    CGraphicOps* ops = context.m_graphicOps;
    if (context.m_viewType != 1 || !ops || !points || count == 0)
        return;
    // The newest point of the batch is enough, since the matrix depends on the press and not on
    // the previous move.
    const UT_Point& point = points[count - 1];
    if (m_rotate && InInteractiveMode()) {
        VS_Vector world = ToWorld(*ops, point);
        if (m_handle == kPivotHandle) {
            if (m_rotate->IsInteractive() && IsFinite(world))
                m_rotate->MoveHandle(*ops, world, flags.IsShiftPressed());
        } else {
            // A local copy: m_matrix keeps its identity until the release, and a move without a
            // usable result is skipped.
            VS_Matrix matrix = m_matrix;
            const VS_Vector centre = m_rotate->GetPivotWorldCoordinates(*ops);
            if (CalculateCurrentTransform(m_handle, world, m_startWorld, centre, matrix)) {
                m_transform->ApplyTransform(context, matrix, false, false, false, true);
            }
        }
        Redraw(context);
    }
    m_lastPoint = point;
    m_lastFlags = flags;
}

void SP_CanvasSkewTool::OnLButtonUp(SP_ToolContext& context, PL_Keyboard::Flags, const UT_Point& point)
{
    CGraphicOps* ops = context.m_graphicOps;
    if (context.m_viewType != 1 || !ops || !m_rotate || !InInteractiveMode())
        return;
    if (m_handle == kPivotHandle) {
        if (m_rotate->IsInteractive()) {
            m_rotate->Finalize(context);
            // Dropped once finalized; the next Draw or press asks RotateCommand for a new one.
            m_rotate.reset();
        }
    } else {
        // The release point may differ from the last move, so the matrix is computed again. On
        // failure m_matrix stays as it was.
        CalculateCurrentTransform(
            m_handle, ToWorld(*ops, point), m_startWorld, m_rotate->GetPivotWorldCoordinates(*ops), m_matrix);
        m_transform->Finalize(context, m_matrix, false, false, false);
    }
    SetSelectedHandle(kNoHandle);
    m_matrix = VS_Matrix::CreateIdentity();
    Redraw(context);
}

void SP_CanvasSkewTool::OnLButtonDblClk(SP_ToolContext&, PL_Keyboard::Flags, const UT_Point&) { }

void SP_CanvasSkewTool::OnRButtonUp(SP_ToolContext&, PL_Keyboard::Flags, const UT_Point&) { }

bool SP_CanvasSkewTool::OnKeyDown(SP_ToolContext&, PL_Keyboard::Key, bool)
{
    return true;
}

bool SP_CanvasSkewTool::OnKeyUp(SP_ToolContext&, PL_Keyboard::Key)
{
    return true;
}

// ---- drawing

void SP_CanvasSkewTool::Draw(CGraphicOps& ops)
{
    if (ops.CurrentViewType() != VL_ViewType::kCameraView || Iterator().IsEmptySelection()
        || !ValidateExistingSelection())
        return;
    RotateCommand();
    if (!m_rotate)
        return;
    const bool picking = ops.GetRenderPurpose() == CGraphicOps::kScenePlanningPicking;
    m_rotate->SetPickingPass(picking);
    // Drawn ahead of the checks below, so the pivot can appear and be picked even when the frame
    // is left out.
    m_rotate->DrawOnlyPivot(ops);
    AS_DopeSheetLevelObj* level = ReferenceLevel();
    VS_Canvas* builder = ops.GetVisualBuilder();
    if (!level || !builder || m_rotate->GetPivotWorldCoordinates(ops).m_z > GetCameraDepth())
        return;
    const int frame = Frame();
    float px = 0.0f, py = 0.0f;
    // The frame is centred on an element's pivot point, or on the peg's own pivot when that does
    // not apply to scaling. In the remaining case the offset stays at (0, 0).
    if (AS_BaseLevelElement* element = level->AsLevelElement()) {
        px = element->GetPivotPoint().GetX();
        py = element->GetPivotPoint().GetY();
    } else if (!level->AsPegLevel()->GetPivotAppliesToScaling()) {
        const C3DPoint pivot = level->AsPegLevel()->GetPegPivotPointValueAt(frame, false);
        px = pivot.GetX();
        py = pivot.GetY();
    }
    m_transform->SetDefaultColor(builder, ops);
    const VS_Matrix saved = ops.GetModelMatrix();
    VS_Matrix model;
    level->AsPegLevel()->GetMatrix(model, frame);
    ops.SetModelMatrix(model * m_matrix);
    // The outline is left out of the picking pass, so it cannot be hit in place of a handle.
    if (!picking) {
        const VS_RGBA black = ops.ApplyColor(0x000000ul);
        VU_Utils::DrawRectangle(ops, builder,
            CDRect(px - kHalfFrame, py + kHalfFrame, px + kHalfFrame, py - kHalfFrame), false, black, true, black, 1);
    }
    // The upper and lower squares share one id. CalculateCurrentTransform tells them apart by
    // whether the press lies above or below the centre.
    for (float y : {py + kHalfFrame, py - kHalfFrame}) {
        SP_HandlePickScope scope(ops, picking, kSkewingHandle);
        if (picking)
            m_transform->SetDefaultColor(builder, ops);
        VU_Utils::DrawFixedSizeFilledSquare(
            ops, VS_Vector(px, y, 0.0f), 0.0, ops.ApplyColor(0x000000ul), ops.ApplyColor(0xfffffful), 8.0);
    }
    ops.SetModelMatrix(VS_Matrix::CreateIdentity());
    ops.SetModelMatrix(saved);
}
