/*
 * Moves, rotates, scales, skews and flips the selected levels about a pivot, and changes a
 * camera's field of view. A press runs picking, whose callbacks set the selection, the handle and
 * the hit flag; these choose between a pivot move, a camera command and a transform command. Moves
 * turn press point, pointer and pivot into m_matrix, which feeds the command and also displaces
 * the drawn box, and the release finalizes it. Arrow keys drive the same transform command. While
 * the tool itself causes changes, m_applying keeps Refresh from recomputing pivot and box.
 */
#include "SP_CanvasTransformTool.h"

#include "AS_BaseLevelElement.h"
#include "AS_CameraLevelObj.h"
#include "AS_CellIteratorObservable.h"
#include "AS_EffectLevel.h"
#include "AS_PegLevelBase.h"
#include "AS_PegLevelObj.h"
#include "AS_SPCompositionOrder.h"
#include "CAnimationSetObj.h"
#include "CDRect.h"
#include "CDopeSheetObj.h"
#include "CGraphicOps.h"
#include "CSceneViewInterface.h"
#include "DC_InteractiveDynamicTransformCommand.h"
#include "DC_InteractiveSelectCommand.h"
#include "DC_InteractiveStaticTransformCommand.h"
#include "GR_PickingColorTransform.h"
#include "SP_CameraDrawingObj.h"
#include "SP_PickableHandle.h"
#include "SP_PickableLevelObj.h"
#include "SP_PickableSplinePointObj.h"
#include "SP_ScenePlanningToolManager.h"
#include "SP_ToolContext.h"
#include "SP_Utils.h"
#include "VL_View.h"
#include "VS_RGBA.h"
#include "VU_Utils.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double kTiny = 1e-15;
constexpr double kMinScale = 0.0001;
// A camera's pivot lies this far ahead of it, on its frame.
constexpr double kCameraPivotDepth = 4000.0;

enum Cursor : int
{
    kArrow = 1,
    kSelect = 2,
    kDrag = 3,
    kRotate = 5,
    kSizeHorizontal = 7,
    kResize0 = 51,
    kResize45 = 54,
    kResize90 = 57,
    kResizeMinus45 = 60,
};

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

VS_Vector Minus(const VS_Vector& a, const VS_Vector& b)
{
    return VS_Vector(a.m_x - b.m_x, a.m_y - b.m_y, a.m_z - b.m_z);
}

VS_Vector ToVector(const C3DPoint& p)
{
    return VS_Vector(p.GetX(), p.GetY(), p.GetZ());
}

bool IsFinite(const VS_Matrix& matrix)
{
    for (const auto& row : matrix.m)
        for (float value : row)
            if (!std::isfinite(value))
                return false;
    return true;
}

// A factor from an offset and the offset it started from; 1 when the start
// says nothing (level with the pivot), never closer to 0 than 0.0001.
double ScaleFactor(double now, double start)
{
    if (start == 0.0)
        return 1.0;
    const double factor = now / start;
    if (!std::isfinite(factor))
        return 1.0;
    // Offsets of 30 now and 60 at the start give 0.5, and -120 gives -2, a mirrored double size.
    // Near zero the sign is lost: -0.00005 becomes +0.0001, so the matrix never flattens the level
    // completely.
    return std::fabs(factor) < kMinScale ? kMinScale : factor;
}

bool IsElementKind(AS_DopeSheetLevelType type)
{
    return type == kVectorDrawingLevel || type == kBitmapDrawingLevel || type == kMediaLinkLevel;
}

AS_SPCompositionOrder* Order()
{
    return Iterator().GetCompositionOrder();
}

int LevelIndex(AS_DopeSheetLevelObj* level)
{
    AS_SPCompositionOrder* order = Order();
    return level && order ? order->GetIdxFromLevelId(level->GetLevelId()) : -1;
}

// Whether the level or one of its ancestors is selected.
bool SelfOrAncestorSelected(AS_DopeSheetLevelObj* level)
{
    AS_SPCompositionOrder* order = Order();
    if (!order || !level)
        return false;
    for (AS_DopeSheetLevelObj* l = level; l; l = order->GetParent(l))
        if (Iterator().IsLevelSelected(l->GetLevelId()))
            return true;
    return false;
}

CSceneViewInterface* CurrentView(SP_ToolContext& context)
{
    return context.m_manager ? context.m_manager->GetCurrentView() : nullptr;
}

AS_CameraLevelObj* SceneCamera(SP_ToolContext& context)
{
    CDopeSheetObj* scene = context.m_animationSet ? context.m_animationSet->GetCurrentDopeSheet() : nullptr;
    return scene ? scene->GetCurrentCamera() : nullptr;
}

} // namespace

SP_CanvasTransformTool::SP_CanvasTransformTool(bool staticTransform)
    : m_static(staticTransform)
{
    // Both commands are driven through the same calls, so the drag code need not know which one it
    // holds. m_static matters again for cameras, effect levels and the handle colours.
    if (m_static)
        m_command = std::make_unique<DC_InteractiveStaticTransformCommand>();
    else
        m_command = std::make_unique<DC_InteractiveDynamicTransformCommand>();
}

SP_CanvasTransformTool::~SP_CanvasTransformTool() = default;

// Builds the operation as if the pivot were the origin and wraps it in the pivot's translation at
// the end. `current` is changed for the skew handles, so a caller sees the constrained pointer. An
// unknown handle returns the result as constructed.
SP_CanvasTransformTool::DragResult SP_CanvasTransformTool::CalculateTransform(
    int handle, bool shift, const VS_Vector& start, VS_Vector& current, const VS_Vector& pivot)
{
    DragResult result;
    VS_Matrix operation = VS_Matrix::CreateIdentity();
    const VS_Vector& c = pivot;
    switch (handle) {
    // A plain move does not depend on the pivot, so it returns before the pivot is wrapped round
    // it. This is the one case that sets m_translating.
    case kNoHandle:
        operation.Translate(Minus(current, start));
        result.m_matrix = operation;
        result.m_translating = true;
        return result;
    case kRotateHandle: {
        const VS_Vector u = Minus(current, c);
        const VS_Vector v = Minus(start, c);
        double angle = 0.0;
        const double lu = Length(u);
        const double lv = Length(v);
        if (lu > kTiny && lv > kTiny) {
            const double ux = u.m_x / lu, uy = u.m_y / lu;
            const double vx = v.m_x / lv, vy = v.m_y / lv;
            // The angle runs from the pointer's direction to that of the press. A press at (1, 0)
            // dragged to (0, 1) about the origin gives atan2(-1, 0), which is -90 degrees.
            angle = std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
        }
        double degrees = angle * 180.0 / std::numbers::pi;
        if (shift) {
            // Steps of 15 degrees, taken downwards and not to the nearest: 44 becomes 30 and -10
            // becomes -15. The radians are then derived again so that matrix and displayed angle
            // agree.
            degrees = std::floor(degrees / 15.0) * 15.0;
            angle = degrees * std::numbers::pi / 180.0;
        }
        operation.RotateZ(float(angle));
        result.m_angleDegrees = degrees;
        break;
    }
    case kScaleYHandle:
    case kScaleXHandle:
    case kCornerHandleA:
    case kCornerHandleB: {
        const VS_Vector u = Minus(current, c);
        const VS_Vector v = Minus(start, c);
        double sx = 1.0;
        double sy = 1.0;
        // A pointer on the pivot itself gives no direction, so both factors stay at 1 instead of
        // collapsing the level.
        if (Length(u) > kTiny) {
            sx = ScaleFactor(u.m_x, v.m_x);
            sy = ScaleFactor(u.m_y, v.m_y);
        }
        if (handle == kScaleYHandle)
            sx = 1.0;
        else if (handle == kScaleXHandle)
            sy = 1.0;
        else if (shift) {
            // Shift keeps the proportions at a corner: the larger magnitude goes to both axes
            // while each keeps its sign. Factors of 2 and -1.5 become 2 and -2, so a mirrored axis
            // stays mirrored.
            if (std::fabs(sx) > std::fabs(sy))
                sy = std::copysign(std::fabs(sx), sy);
            else
                sx = std::copysign(std::fabs(sy), sx);
        }
        operation.Scale(float(sx), float(sy), 1.0f);
        break;
    }
    case kSkewXHandle:
    case kSkewYHandle: {
        const bool alongX = handle == kSkewXHandle;
        VS_Vector anchor = alongX ? VS_Vector(start.m_x, c.m_y, c.m_z) : VS_Vector(c.m_x, start.m_y, c.m_z);
        // Locks the pointer to the line along which the edge may slide. For a press at (0, 100), a
        // pointer at (100, 250) counts as (100, 100); about a pivot at (0, 0) that is 45 degrees
        // with a stretch of 1.414.
        if (alongX)
            current.m_y = start.m_y;
        else
            current.m_x = start.m_x;
        VS_Vector d = Minus(current, anchor);
        // An edge below or left of the pivot has its line reversed, so that both edges are
        // measured from the same axis. The same drag to the right thus gives +45 degrees on the
        // upper edge and -45 on the lower.
        if ((alongX && c.m_y > start.m_y) || (!alongX && c.m_x > start.m_x))
            d = VS_Vector(-d.m_x, -d.m_y, -d.m_z);
        const double ld = Length(d);
        double angle = 0.0;
        if (ld > kTiny) {
            const double nx = d.m_x / ld;
            const double ny = d.m_y / ld;
            // acos covers 0 to 180 degrees without a side, so the sign comes from the other
            // component. The clamp keeps rounding from passing acos a value outside its range,
            // which would give NaN.
            if (alongX)
                angle = std::acos(std::clamp(ny, -1.0, 1.0)) * (nx < 0.0 ? -1.0 : 1.0);
            else
                angle = std::acos(std::clamp(nx, -1.0, 1.0)) * (ny < 0.0 ? -1.0 : 1.0);
        }
        const double base = Length(Minus(start, anchor));
        // The stretch compares the line now with the line at the press. A press level with the
        // pivot has no length to compare with, and the stretch stays at 1.
        const double factor = base > kTiny && std::isfinite(ld / base) ? ld / base : 1.0;
        if (alongX) {
            operation.Scale(1.0f, float(factor), 1.0f);
            operation.SkewX(float(angle));
        } else {
            operation.Scale(float(factor), 1.0f, 1.0f);
            operation.SkewY(float(angle));
        }
        break;
    }
    default:
        return result;
    }
    // Reads left to right: pivot to the origin, the operation, then back. The pivot is therefore
    // the point that a rotation, scale or skew leaves in place.
    VS_Matrix matrix;
    matrix.TranslateMatrix(-c.m_x, -c.m_y, -c.m_z);
    matrix = matrix * operation;
    matrix.Translate(c);
    result.m_matrix = matrix;
    return result;
}

// ---- selection

bool SP_CanvasTransformTool::IsValidForSelection(AS_DopeSheetLevelObj* level) const
{
    if (!level)
        return false;
    const bool effectSelection = Iterator().GetSelectionType() == AS_CellIterator::kEffectSelection;
    // Outside an effect selection, a peg that is selected or sits under a selected level is
    // refused, as the selection already covers it.
    if (dynamic_cast<AS_PegLevelObj*>(level))
        return effectSelection || !SelfOrAncestorSelected(level);
    if (dynamic_cast<AS_CameraLevelObj*>(level))
        return m_static;
    if (AS_BaseLevelElement* element = level->AsLevelElement()) {
        if (!effectSelection && SelfOrAncestorSelected(level))
            return false;
        SPO_SettingsMgr* settings = GetSettingsMgr();
        // In peg-only mode an element qualifies only through a peg above it, and not while it is
        // locked.
        if (settings && settings->IsPegOnlyMode()) {
            AS_SPCompositionOrder* order = Order();
            if (!order || !order->GetNextPegParent(element->GetLevelId()) || level->IsScenePlanningLocked())
                return false;
        }
        return true;
    }
    return false;
}

bool SP_CanvasTransformTool::ValidateExistingSelection() const
{
    // The walk uses a copy so that the shared iterator keeps its position.
    AS_CellIterator walk(Iterator());
    bool elements = false;
    bool others = false;
    for (bool more = walk.FirstLevel(); more; more = walk.NextLevel()) {
        AS_DopeSheetLevelObj* level = walk.GetCurrentLevelPtr();
        if (!level || level->GetLevelType() == kEffectLevel)
            return false;
        // The selection itself is not a reason to refuse its members.
        const bool valid = dynamic_cast<AS_CameraLevelObj*>(level) ? m_static : level->AsPegLevel() != nullptr;
        if (!valid)
            return false;
        (IsElementKind(level->GetLevelType()) ? elements : others) = true;
    }
    // Drawings cannot be mixed with pegs or cameras: two drawings pass, a drawing and a peg do
    // not. An empty selection passes too, so callers that need a level also ask IsEmptySelection.
    return !(elements && others);
}

// Reached from picking. It may change the selection, and it sets m_clickHit when the press may
// start a drag, which OnLButtonDown reads afterwards.
void SP_CanvasTransformTool::SetSelectedLevel(AS_DopeSheetLevelObj* level)
{
    if (!level)
        return;
    AS_CellIterator& iterator = Iterator();
    if (iterator.IsLevelSelected(level->GetLevelId())) {
        m_clickHit = true;
    } else if (IsValidForSelection(level)) {
        m_selectionChanged = true;
        iterator.SetSelection(level);
        iterator.SetCurrentFrame(iterator.GetCurrentFrame());
        // The offset placed by the user belonged to the old selection, so it is cleared.
        InitPivotPoint(true);
    }
    AS_SPCompositionOrder* order = Order();
    const int index = LevelIndex(level);
    if (order && index >= 0 && iterator.HasSelectedParent(order->GetVisIdxFromIdx(AS_COVisIdx::kAllGroup, index)))
        m_clickHit = true;
    // This also holds for a level selected a few lines above, so a single press both selects and
    // drags. A level under a selected peg is not selected itself, yet pressing it drags the peg.
    if (SelfOrAncestorSelected(level))
        m_clickHit = true;
    if (m_static && dynamic_cast<AS_CameraLevelObj*>(level))
        m_clickHit = true;
    if (m_selectionChanged) {
        CalcBoundingBox();
        NotifyForNewSelection();
    }
}

void SP_CanvasTransformTool::SetSelectedHandle(int handle)
{
    // A handle belongs to the present selection, so hitting one allows a drag without any level
    // being hit.
    m_handle = handle;
    if (handle != kNoHandle)
        m_clickHit = true;
}

void SP_CanvasTransformTool::SetSelectedCamera(AS_CameraLevelObj* camera)
{
    if (!m_static)
        return;
    // Cleared so that the press moves the camera as a whole and is not taken for a handle drag.
    m_handle = kNoHandle;
    SetSelectedLevel(camera);
}

void SP_CanvasTransformTool::SetSelectedPeg(AS_DopeSheetLevelObj* peg)
{
    SetSelectedLevel(peg);
}

void SP_CanvasTransformTool::SetSelectedFramePoint(AS_DopeSheetLevelObj* level, int)
{
    SetSelectedLevel(level);
}

void SP_CanvasTransformTool::SetSelectedBaseLevelElement(AS_BaseLevelElement* element)
{
    if (!element)
        return;
    SPO_SettingsMgr* settings = GetSettingsMgr();
    // In peg-only mode a drawing stands for the nearest peg above it; with no such peg the press
    // empties the selection.
    if (settings && settings->IsPegOnlyMode()) {
        AS_SPCompositionOrder* order = Order();
        AS_DopeSheetLevelObj* peg = order ? order->GetNextPegParent(element->GetLevelId()) : nullptr;
        if (peg)
            SetSelectedPeg(peg);
        else
            SetEmptySelection();
        return;
    }
    SetSelectedLevel(static_cast<AS_DopeSheetLevelObj*>(element));
}

void SP_CanvasTransformTool::SetSelectedEffectLevel(AS_EffectLevel* effect)
{
    if (!m_static || !effect)
        return;
    // m_clickHit is left alone here: an effect level can be selected with this tool, but
    // ValidateExistingSelection refuses to drag it.
    m_handle = kNoHandle;
    Iterator().SetSelection(static_cast<AS_DopeSheetLevelObj*>(effect));
    NotifyForNewSelection();
}

// Does nothing on an empty selection, so listeners are not notified without a change.
void SP_CanvasTransformTool::SetEmptySelection()
{
    AS_CellIterator& iterator = Iterator();
    if (iterator.IsEmptySelection())
        return;
    iterator.SetEmptySelection();
    InitPivotPoint(true);
    m_box = GR_Box2d();
    m_selectionChanged = true;
    NotifyForNewSelection();
}

// ---- pivot and box

AS_DopeSheetLevelObj* SP_CanvasTransformTool::GetReferenceLevel() const
{
    // The pivot is expressed in the space of this level: the current level if it has peg
    // behaviour, else the peg directly above the current element. Without an element the current
    // level is returned as it is, which lets a camera through, and the result can be null.
    AS_CellIterator& iterator = Iterator();
    AS_DopeSheetLevelObj* current = iterator.GetCurrentLevelPtr();
    if (current && current->AsPegLevel())
        return current;
    if (AS_BaseLevelElement* element = iterator.GetCurrentBaseLevelElementPtr()) {
        AS_SPCompositionOrder* order = Order();
        AS_DopeSheetLevelObj* parent = order ? order->GetParent(element) : nullptr;
        return parent && parent->AsPegLevel() ? parent : nullptr;
    }
    return current;
}

// The pivot is kept in two parts: m_basePivot comes from the level, m_pivotOffset from the user.
// Passing false re-reads the base, for instance on a new frame, and keeps the user's offset.
void SP_CanvasTransformTool::InitPivotPoint(bool reset)
{
    if (reset)
        m_pivotOffset = VS_Vector(0.0f, 0.0f, 0.0f);
    AS_DopeSheetLevelObj* reference = GetReferenceLevel();
    if (AS_PegLevelBase* peg = reference ? reference->AsPegLevel() : nullptr) {
        if (AS_BaseLevelElement* element = reference->AsLevelElement())
            m_basePivot = ToVector(element->GetPivotPoint());
        else
            m_basePivot = ToVector(peg->GetPegPivotPointValueAt(Frame(), false));
    }
    m_cachedWorldPivot = ComputeWorldPivot();
}

// For a peg or element only the translation matrix is used, so the level's own rotation and scale
// do not enter. SetWorldPivot inverts the same product, so the two must change together.
VS_Vector SP_CanvasTransformTool::ComputeWorldPivot() const
{
    const VS_Vector local(
        m_basePivot.m_x + m_pivotOffset.m_x, m_basePivot.m_y + m_pivotOffset.m_y, m_basePivot.m_z + m_pivotOffset.m_z);
    AS_DopeSheetLevelObj* reference = GetReferenceLevel();
    if (!reference)
        return local;
    VS_Matrix parent;
    SP_Utils::GetParentMatrix(parent, Frame(), reference);
    if (AS_PegLevelBase* peg = reference->AsPegLevel()) {
        VS_Matrix translation;
        peg->GetTranslationMatrix(translation, Frame());
        return (translation * parent).TransformVector(local);
    }
    if (dynamic_cast<AS_CameraLevelObj*>(reference)) {
        C3DPoint position;
        SP_Utils::GetObjectOffset(reference, position);
        VS_Vector world = parent.TransformVector(
            VS_Vector(local.m_x + position.GetX(), local.m_y + position.GetY(), local.m_z + position.GetZ()));
        // The pivot is placed on the camera's frame, not at the camera: a world z of 12 becomes
        // -3988.
        world.m_z = float(double(world.m_z) - kCameraPivotDepth);
        return world;
    }
    return local;
}

// While a handle is dragged the pivot stays where it was at the press, otherwise each step would
// be measured from a point that the previous step had moved. A plain move uses the live pivot.
VS_Vector SP_CanvasTransformTool::GetWorldPivot() const
{
    if (m_dragWithHandle)
        return m_cachedWorldPivot;
    return ComputeWorldPivot();
}

void SP_CanvasTransformTool::SetWorldPivot(const VS_Vector& world)
{
    AS_DopeSheetLevelObj* reference = GetReferenceLevel();
    AS_PegLevelBase* peg = reference ? reference->AsPegLevel() : nullptr;
    if (!peg)
        return;
    VS_Matrix parent;
    SP_Utils::GetParentMatrix(parent, Frame(), reference);
    VS_Matrix translation;
    peg->GetTranslationMatrix(translation, Frame());
    VS_Matrix inverse;
    // A level scaled to nothing, for example by a parent, has no inverse; the pivot then stays
    // where it is.
    if (!inverse.MatrixInverse(translation * parent) || !IsFinite(inverse))
        return;
    const VS_Vector local = inverse.TransformVector(world);
    if (!std::isfinite(local.m_x) || !std::isfinite(local.m_y) || !std::isfinite(local.m_z))
        return;
    // Only the difference from the level's pivot is stored. With a base of (10, 0, 0) and a local
    // point of (25, 5, 0) the offset is (15, 5, 0).
    m_pivotOffset = Minus(local, m_basePivot);
    m_cachedWorldPivot = ComputeWorldPivot();
}

// Pointers are given this depth before they are turned into world points, so that press, pointer
// and pivot lie in one device plane.
float SP_CanvasTransformTool::DevicePivotDepth(CGraphicOps& ops) const
{
    VS_Vector device;
    ops.WorldToDevice(GetWorldPivot(), device);
    return device.m_z;
}

VS_Vector SP_CanvasTransformTool::ToWorld(CGraphicOps& ops, const UT_Point& point) const
{
    VS_Vector world;
    ops.DeviceToWorld(VS_Vector(float(point.x), float(point.y), DevicePivotDepth(ops)), world);
    return world;
}

void SP_CanvasTransformTool::AddToBoundingBox(AS_DopeSheetLevelObj* level, bool& first)
{
    AS_BaseLevelElement* element = level ? level->AsLevelElement() : nullptr;
    if (!element)
        return;
    const int frame = Frame();
    const GR_Box2d box = element->GetBBox(frame);
    VS_Matrix own;
    element->GetMatrix(own, frame);
    VS_Matrix parent;
    SP_Utils::GetParentMatrix(parent, frame, level);
    VS_Matrix whole = own * parent;
    double depth = 0.0;
    if (!box.IsEmpty()) {
        const GR_Box2d world = VU_Utils::TransformBox(box, whole, depth, 0.0);
        m_box.Add(world);
    } else {
        // An empty drawing adds nothing to the box, but its origin still supplies a depth.
        depth = whole.TransformVector(VS_Vector(0.0f, 0.0f, 0.0f)).m_z;
    }
    // The depth of the first element stands for the whole box, which is drawn flat at it; later
    // elements widen the box only. `first` is shared across the calls of one walk.
    if (first)
        m_boxDepth = depth;
    first = false;
}

void SP_CanvasTransformTool::CalcBoundingBox()
{
    m_box = GR_Box2d();
    AS_SPCompositionOrder* order = Order();
    bool first = true;
    AS_CellIterator walk(Iterator());
    for (bool more = walk.FirstLevel(); more; more = walk.NextLevel()) {
        AS_DopeSheetLevelObj* level = walk.GetCurrentLevelPtr();
        if (!level)
            continue;
        if (level->AsLevelElement()) {
            AddToBoundingBox(level, first);
        } else if (dynamic_cast<AS_PegLevelObj*>(level) && order) {
            // A peg has no extent of its own, so its child elements supply it. A negative index
            // ends the list. Cameras add nothing, which leaves the box empty and its handles
            // undrawn.
            const int index = order->GetIdxFromLevelId(level->GetLevelId());
            for (int n = 0;; ++n) {
                const int child = order->GetChildIndex(index, n, true);
                if (child < 0)
                    break;
                AS_DopeSheetLevelObj* childLevel = order->GetLevelPtr(child);
                if (childLevel && childLevel->AsLevelElement())
                    AddToBoundingBox(childLevel, first);
            }
        }
    }
}

// ---- tool life

void SP_CanvasTransformTool::OnEnterTool()
{
    const int index = LevelIndex(Iterator().GetCurrentLevelPtr());
    // After a temporary override the pivot is kept as the user left it, unless the current level
    // has changed meanwhile. The box is computed again in either case.
    if (m_returnedFromOverride) {
        if (index != m_overrideLevelIndex) {
            m_overrideLevelIndex = index;
            InitPivotPoint(true);
        }
        CalcBoundingBox();
        return;
    }
    // Refresh compares against these two values to tell a changed level or frame from a changed
    // position.
    m_pivotLevelIndex = index;
    m_pivotFrame = Frame();
    if (ValidateExistingSelection()) {
        InitPivotPoint(true);
        CalcBoundingBox();
    }
}

void SP_CanvasTransformTool::OnExitTool()
{
    m_returnedFromOverride = false;
}

void SP_CanvasTransformTool::OnEnterOverride()
{
    m_returnedFromOverride = true;
}

void SP_CanvasTransformTool::OnExitOverride()
{
    // Set once more on the way back, because an OnExitTool between the two override calls would
    // have cleared it.
    m_returnedFromOverride = true;
}

void SP_CanvasTransformTool::Refresh(SP_ToolContext&, bool)
{
    // Changes made by the tool's own commands are ignored, or the pivot and box would be
    // recomputed in the middle of a drag.
    if (m_applying || !ValidateExistingSelection())
        return;
    const int index = LevelIndex(Iterator().GetCurrentLevelPtr());
    const int frame = Frame();
    // With the same level and frame the pivot keeps its place in the world and its offset is
    // derived again. Otherwise the base is read anew, and the user's offset goes only if the level
    // changed.
    if (index == m_pivotLevelIndex && frame == m_pivotFrame) {
        SetWorldPivot(m_cachedWorldPivot);
    } else {
        InitPivotPoint(index != m_pivotLevelIndex);
        m_pivotLevelIndex = index;
        m_pivotFrame = frame;
    }
    CalcBoundingBox();
}

bool SP_CanvasTransformTool::InInteractiveMode()
{
    // A pivot move prepares no command, so the handle alone has to mark it as active.
    return m_handle == kPivotHandle || m_cameraCommand || m_command->IsInInteractiveMode();
}

void SP_CanvasTransformTool::ResetTool(SP_ToolContext& context)
{
    // Finishes a running drag at the last known point; the change is finalized and not undone.
    OnLButtonUp(context, m_lastFlags, m_lastPoint);
}

void SP_CanvasTransformTool::Redraw(SP_ToolContext& context)
{
    if (CSceneViewInterface* view = CurrentView(context))
        view->Repaint();
}

// True when the dragged camera is the one the scene is seen through. Moving it changes the mapping
// from device to world, so OnMouseMove then works in small steps.
bool SP_CanvasTransformTool::DragsCurrentCamera(SP_ToolContext& context) const
{
    if (!m_static || context.m_viewType != 1)
        return false;
    AS_CameraLevelObj* camera = Iterator().GetCurrentCameraLevelPtr();
    return camera && camera == SceneCamera(context);
}

// ---- the drag

bool SP_CanvasTransformTool::ComputeCurrentTransform(VS_Vector& current)
{
    const DragResult result
        = CalculateTransform(m_handle, m_lastFlags.IsShiftPressed(), m_startWorld, current, GetWorldPivot());
    if (!IsFinite(result.m_matrix))
        return false;
    m_matrix = result.m_matrix;
    m_displayAngle = result.m_angleDegrees;
    m_translating = result.m_translating;
    return true;
}

void SP_CanvasTransformTool::OnLButtonDown(
    SP_ToolContext& context, PL_Keyboard::Flags flags, const UT_Point& point, float)
{
    m_buttonDownPoint = point;
    m_previousDevicePoint = point;
    m_lastFlags = flags;
    CGraphicOps* ops = context.m_graphicOps;
    if (ops) {
        m_startDevice = VS_Vector(float(point.x), float(point.y), DevicePivotDepth(*ops));
        ops->DeviceToWorld(m_startDevice, m_startWorld);
    }
    m_currentWorld = m_startWorld;
    // These are cleared before picking, because its callbacks set them again and the decision
    // below rests on them.
    m_handle = kNoHandle;
    m_selectionChanged = false;
    m_clickHit = false;
    m_applying = true;
    if (context.m_manager)
        context.m_manager->PerformPicking(context, this, point, true);
    m_applying = false;
    if (m_clickHit && ValidateExistingSelection() && !Iterator().IsEmptySelection()) {
        // Alt is remembered from the press, so the skew handles stay up if the key is let go
        // during the drag.
        m_skewHandles = flags.IsAlternatePressed();
        if (m_handle == kPivotHandle) {
            // Moving the pivot needs nothing prepared.
        } else if (m_handle != kNoHandle && m_static
            && Iterator().GetSelectionType() == AS_CellIterator::kCameraSelection) {
            // Any handle hit on a camera selection means the field of view. From here on the
            // existence of m_cameraCommand marks the drag as active.
            m_cameraCommand = std::make_unique<DC_InteractiveSelectCameraCommand>(GetSettingsMgr());
            m_cameraCommand->SetSelectedHandle(kFOVHandle);
            m_cameraCommand->Initialize(context.m_animationSet, Iterator().GetCurrentLevelPtr());
        } else {
            // The live pivot is taken before m_dragWithHandle is set, since GetWorldPivot returns
            // this stored value from then on.
            m_cachedWorldPivot = ComputeWorldPivot();
            m_dragWithHandle = m_handle != kNoHandle;
            m_command->Initialize();
        }
        Redraw(context);
    }
    m_lastPoint = point;
    m_lastFlags = flags;
}

void SP_CanvasTransformTool::OnMouseMove(
    SP_ToolContext& context, PL_Keyboard::Flags flags, const UT_Point* points, const float*, unsigned count)
{
    if (!points || count == 0)
        return;
    const UT_Point& point = points[count - 1];
    m_lastFlags = flags;
    CGraphicOps* ops = context.m_graphicOps;
    if (InInteractiveMode() && ops) {
        VS_Vector device(float(point.x), float(point.y), DevicePivotDepth(*ops));
        // The constraint is applied in device space, so the 15 degree steps hold on the screen and
        // not in the scene. m_translating comes from the transform computed last.
        if (m_translating && flags.IsShiftPressed())
            device = ConstraintLineAt15degrees(m_startDevice, device);
        ops->DeviceToWorld(device, m_currentWorld);
        if (m_cameraCommand) {
            if (context.m_mode != 4) {
                AS_CameraLevelObj* camera = Iterator().GetCurrentCameraLevelPtr();
                if (camera) {
                    VS_Matrix parent;
                    AS_SPCompositionOrder* order = Order();
                    SP_Utils::GetParentMatrix(
                        order, Frame(), camera->GetLevelId(), SP_Utils::kTranslationRotation, parent, -1);
                    // The camera's handle is measured in the space of the camera's parent, so that
                    // matrix is set for the one call and the old one put back at once.
                    const VS_Matrix saved = ops->GetModelMatrix();
                    ops->SetModelMatrix(parent);
                    SP_CameraDrawingObj drawing(camera, nullptr);
                    UT_Point at = point;
                    const double fov = drawing.FOVFromHandleScreenPos(ops, camera->GetFOVValueAt(Frame()), &at);
                    ops->SetModelMatrix(saved);
                    m_cameraCommand->ChangeFOV(fov);
                }
            }
        } else if (m_handle == kPivotHandle) {
            SetWorldPivot(m_currentWorld);
        } else {
            // When the view moves with the camera, the press point no longer maps to the same
            // world point. Each move then starts from the previous device point, so the matrix
            // covers the last step only; other drags span the whole way from the press.
            const bool incremental = DragsCurrentCamera(context);
            if (incremental)
                ops->DeviceToWorld(
                    VS_Vector(float(m_previousDevicePoint.x), float(m_previousDevicePoint.y), DevicePivotDepth(*ops)),
                    m_startWorld);
            if (ComputeCurrentTransform(m_currentWorld)) {
                m_applying = true;
                m_command->ApplyTransform(context, m_matrix, false, false, context.m_viewType != 1, false);
                m_applying = false;
            }
            if (incremental)
                m_previousDevicePoint = point;
        }
        Redraw(context);
    }
    m_lastPoint = point;
}

void SP_CanvasTransformTool::OnLButtonUp(SP_ToolContext& context, PL_Keyboard::Flags flags, const UT_Point& point)
{
    m_lastFlags = flags;
    if (!InInteractiveMode()) {
        m_clickHit = false;
        return;
    }
    if (m_handle == kPivotHandle && !m_cameraCommand) {
        m_command->FinalizePivotMove(context);
        m_handle = kNoHandle;
        CalcBoundingBox();
        Redraw(context);
    } else if (m_cameraCommand) {
        // Taken out of the member before it is finalized, so the tool no longer counts as
        // interactive if Finalize leads back into it. The command is destroyed at the end of this
        // block.
        std::unique_ptr<DC_InteractiveSelectCameraCommand> command = std::move(m_cameraCommand);
        m_handle = kNoHandle;
        command->Finalize(context);
    } else {
        // The release point may lie beyond the last move, so the transform is computed again. The
        // current camera is left out and keeps the matrix of its last step.
        if (context.m_graphicOps && !DragsCurrentCamera(context)) {
            VS_Vector current = ToWorld(*context.m_graphicOps, point);
            if (m_translating && flags.IsShiftPressed()) {
                VS_Vector device(float(point.x), float(point.y), DevicePivotDepth(*context.m_graphicOps));
                device = ConstraintLineAt15degrees(m_startDevice, device);
                context.m_graphicOps->DeviceToWorld(device, current);
            }
            ComputeCurrentTransform(current);
        }
        m_applying = true;
        m_command->Finalize(context, m_matrix, false, false, false);
        m_applying = false;
        const bool handleDrag = m_handle != kNoHandle;
        m_dragWithHandle = false;
        // The level's translation may have changed during the drag. Once the command is finalized,
        // the offset is derived again so that the pivot stays at its place in the world.
        if (handleDrag)
            SetWorldPivot(m_cachedWorldPivot);
        m_handle = kNoHandle;
        // DrawWidgets applies m_matrix to the box. The new box already includes the finished
        // transform, so a matrix left here would displace it twice.
        m_matrix = VS_Matrix::CreateIdentity();
        CalcBoundingBox();
        m_displayAngle = 0.0;
        m_translating = false;
        Redraw(context);
    }
    m_clickHit = false;
}

void SP_CanvasTransformTool::OnLButtonDblClk(SP_ToolContext&, PL_Keyboard::Flags, const UT_Point&) { }

void SP_CanvasTransformTool::OnRButtonUp(SP_ToolContext&, PL_Keyboard::Flags, const UT_Point&) { }

// ---- keys

bool SP_CanvasTransformTool::OnKeyDown(SP_ToolContext& context, PL_Keyboard::Key key, bool)
{
    // Alt switches between scale and skew handles and Shift shows the translation line, so a
    // modifier alone needs a repaint.
    if (key.modifierKey()) {
        Redraw(context);
        return true;
    }
    const bool up = key.upArrowKey();
    const bool down = key.downArrowKey();
    const bool left = key.leftArrowKey();
    const bool right = key.rightArrowKey();
    if (!(up || down || left || right))
        return true;
    CSceneViewInterface* view = context.m_manager ? context.m_manager->GetViewWithFocus() : nullptr;
    VL_View* parameters = view ? view->GetViewParameters() : nullptr;
    if (!parameters)
        return true;
    // The first arrow press opens the command; repeats reuse it until OnKeyUp. Holding a key for
    // ten repeats therefore applies ten times but finalizes once.
    if (!m_nudging) {
        if (!ValidateExistingSelection() || Iterator().IsEmptySelection())
            return true;
        m_nudging = true;
        m_command->Initialize();
        m_matrix = VS_Matrix::CreateIdentity();
    }
    double dx = 0.0, dy = 0.0, dz = 0.0;
    ArrowKeyOffset(*parameters, up, down, right, dx, dy, dz);
    // The offset is added to what earlier presses left, so the command receives the total since
    // the nudge began. Left has no flag of its own in the call above; it is the case where the
    // other three are false.
    m_matrix.Translate(float(dx), float(dy), float(dz));
    m_applying = true;
    m_command->ApplyTransform(context, m_matrix, false, false, true, false);
    m_applying = false;
    Redraw(context);
    return true;
}

bool SP_CanvasTransformTool::OnKeyUp(SP_ToolContext& context, PL_Keyboard::Key key)
{
    if (key.modifierKey())
        Redraw(context);
    // The release of any key ends the nudge, even if another arrow is still held; the next arrow
    // press then opens a new one.
    if (m_nudging) {
        m_applying = true;
        m_command->Finalize(context, m_matrix, false, false, true);
        m_applying = false;
        m_handle = kNoHandle;
        m_matrix = VS_Matrix::CreateIdentity();
        CalcBoundingBox();
        m_displayAngle = 0.0;
        Redraw(context);
        m_nudging = false;
    }
    return true;
}

// Runs a whole drag in one call. About a pivot at x = 50 a horizontal flip takes x = 80 to -30 +
// 50 = 20, while the pivot stays in place.
void SP_CanvasTransformTool::FlipSelection(SP_ToolContext& context, bool horizontally, bool vertically)
{
    if (!ValidateExistingSelection() || Iterator().IsEmptySelection())
        return;
    const VS_Vector c = GetWorldPivot();
    VS_Matrix matrix;
    matrix.TranslateMatrix(-c.m_x, -c.m_y, -c.m_z);
    matrix.Scale(horizontally ? -1.0f : 1.0f, vertically ? -1.0f : 1.0f, 1.0f);
    matrix.Translate(c);
    if (!IsFinite(matrix))
        return;
    m_matrix = matrix;
    // Held over all three calls, so that Refresh does not move the pivot between applying and
    // finalizing.
    m_applying = true;
    m_command->Initialize();
    m_command->ApplyTransform(context, m_matrix, horizontally, vertically, true, false);
    m_command->Finalize(context, m_matrix, horizontally, vertically, false);
    m_applying = false;
    m_handle = kNoHandle;
    m_matrix = VS_Matrix::CreateIdentity();
    CalcBoundingBox();
    m_displayAngle = 0.0;
    Redraw(context);
}

// ---- cursors

int SP_CanvasTransformTool::HandleCursor(int handle) const
{
    switch (handle) {
    case kFOVHandle:
        return m_static ? kSizeHorizontal : kArrow;
    case kPivotHandle:
        return kDrag;
    case kRotateHandle:
        return kRotate;
    case kScaleYHandle:
    case kSkewYHandle:
        return kResize90;
    case kScaleXHandle:
    case kSkewXHandle:
        return kResize0;
    // Handle A is drawn at the lower left and upper right corners, B at the other two, hence the
    // mirrored cursors.
    case kCornerHandleA:
        return kResize45;
    case kCornerHandleB:
        return kResizeMinus45;
    default:
        // Without a handle a drag moves the selection itself, whereas arrow keys leave the pointer
        // alone.
        return m_nudging ? kArrow : kDrag;
    }
}

int SP_CanvasTransformTool::GetInteractiveCursor(SP_ToolContext&, const UT_Point&)
{
    if (!InInteractiveMode() && !m_nudging)
        return kArrow;
    return HandleCursor(m_handle);
}

int SP_CanvasTransformTool::GetCursor(SP_ToolContext& context, SP_PickableObject* picked)
{
    // Draw receives no tool context, so the view type is noted here. DrawWidgets and the pivot
    // drawing depend on it.
    m_viewType = context.m_viewType;
    if (!picked)
        return kArrow;
    if (auto* handle = dynamic_cast<SP_PickableHandle*>(picked))
        return HandleCursor(handle->GetHandle());
    AS_DopeSheetLevelObj* level = SP_PickableLevelObj::LevelOf(picked);
    if (!level)
        return kArrow;
    // On a selected level the static tool always offers the hover cursor; the dynamic one does so
    // only if the level passes the selection test.
    if (Iterator().IsLevelSelected(level->GetLevelId()))
        return IsValidForSelection(level) || m_static ? picked->GetHoverCursor(this) : kArrow;
    if (SelfOrAncestorSelected(level))
        return picked->GetHoverCursor(this);
    return IsValidForSelection(level) ? kSelect : kArrow;
}

int SP_CanvasTransformTool::GetCameraHoverCursor()
{
    return kDrag;
}

int SP_CanvasTransformTool::GetPegHoverCursor(bool)
{
    return kDrag;
}

int SP_CanvasTransformTool::GetDrawingHoverCursor(AS_BaseLevelElement*)
{
    return kDrag;
}

int SP_CanvasTransformTool::GetLinkHoverCursor()
{
    return kDrag;
}

int SP_CanvasTransformTool::GetFramePointHoverCursor(int)
{
    return kDrag;
}

int SP_CanvasTransformTool::GetSplinePointHoverCursor(int)
{
    return kDrag;
}

int SP_CanvasTransformTool::GetEffectHoverCursor()
{
    return kArrow;
}

// ---- drawing

namespace {

// Registers the handle for the picking pass around what `draw` draws.
template <class Body> void AsHandle(CGraphicOps& ops, int id, Body draw)
{
    GR_PickingColorTransform* picking
        = ops.GetRenderPurpose() == CGraphicOps::kScenePlanningPicking ? ops.GetPickingTransform() : nullptr;
    // Outside the picking pass the body is drawn as it is; otherwise it is bracketed so that a hit
    // on any part of it reports the id. The context from Begin has to go back to End.
    if (!picking) {
        draw();
        return;
    }
    GR_PickingColorTransform::Context context = picking->BeginPickableObj(new SP_PickableHandle(id, 0.0));
    draw();
    picking->EndPickableObj(context);
}

} // namespace

void SP_CanvasTransformTool::DrawWidgets(CGraphicOps& ops)
{
    if (m_viewType != 1 || m_boxDepth > GetCameraDepth())
        return;
    // The box was computed before the drag, so the drag's matrix carries it along. The depth is
    // added last, which puts the flat box at the depth of its first element.
    VS_Matrix model = m_matrix;
    model.Translate(0.0f, 0.0f, float(m_boxDepth));
    const VS_Matrix saved = ops.GetModelMatrix();
    ops.SetModelMatrix(model);
    const VS_RGBA black = ops.ApplyColor(0x000000ul);
    const VS_RGBA white = ops.ApplyColor(0xffffffful);
    const VS_RGBA fill = m_static ? black : white;
    const VS_RGBA outline = m_static ? white : black;
    const float x0 = float(m_box.m_min.m_x), x1 = float(m_box.m_max.m_x);
    const float y0 = float(m_box.m_min.m_y), y1 = float(m_box.m_max.m_y);
    const float xm = (x0 + x1) / 2.0f, ym = (y0 + y1) / 2.0f;
    VU_Utils::DrawRectangle(ops, nullptr, CDRect(x0, y1, x1, y0), false, black, true, black, 1);
    // The measured angle runs from pointer to press, so its negative turns the squares with the
    // pointer: a displayed -90 draws them at +90.
    const double angle = -m_displayAngle;
    auto square = [&](int id, float x, float y) {
        AsHandle(ops, id,
            [&] { VU_Utils::DrawFixedSizeFilledSquare(ops, VS_Vector(x, y, 0.0f), angle, outline, fill, 8.0); });
    };
    // A drag begun with Alt keeps the skew handles whatever the key does now; in all other cases
    // the present state of the key decides.
    const bool skew = m_skewHandles && InInteractiveMode() ? true : PL_Keyboard::Flags(true).IsAlternatePressed();
    if (skew) {
        square(kSkewXHandle, xm, y1);
        square(kSkewXHandle, xm, y0);
        square(kSkewYHandle, x0, ym);
        square(kSkewYHandle, x1, ym);
    } else {
        // The probe of 20 units serves only to find the direction of the box's x axis, as its
        // length is divided out. The stalk comes from 40 screen units, so it looks equally long at
        // any zoom; with a stalk of 10 an untransformed edge at x = 200 puts the circle at x =
        // 210.
        const VS_Vector start(x1, ym, 0.0f);
        VS_Vector direction
            = Minus(model.TransformVector(VS_Vector(x1 + 20.0f, ym, 0.0f)), model.TransformVector(start));
        const double length = Length(direction);
        const double stalk = VU_Utils::ScreenSizeToWorld(ops, 40.0);
        if (length > kTiny && std::isfinite(stalk)) {
            const VS_Vector end(
                float(x1 + direction.m_x / length * stalk), float(ym + direction.m_y / length * stalk), 0.0f);
            AsHandle(ops, kRotateHandle, [&] {
                VU_Utils::DrawLine(ops, nullptr, start, end, 0ul);
                VU_Utils::DrawFixedSizeFilledCircle(ops, end, black, white, 8.0);
            });
        }
        // Opposite squares share an id because the scale is measured from the pivot and not from
        // the far edge. The position of the press tells the sides apart.
        square(kScaleXHandle, x0, ym);
        square(kScaleXHandle, x1, ym);
        square(kScaleYHandle, xm, y1);
        square(kScaleYHandle, xm, y0);
        square(kCornerHandleB, x0, y1);
        square(kCornerHandleB, x1, y0);
        square(kCornerHandleA, x0, y0);
        square(kCornerHandleA, x1, y1);
    }
    ops.SetModelMatrix(saved);
}

void SP_CanvasTransformTool::Draw(CGraphicOps& ops)
{
    // Both tests are needed, since an empty selection counts as valid.
    if (Iterator().IsEmptySelection() || !ValidateExistingSelection())
        return;
    if (!m_box.IsEmpty() && m_widgetsShown)
        DrawWidgets(ops);
    const VS_Matrix saved = ops.GetModelMatrix();
    // The line and the pivot are given in world coordinates, so no model transform may apply to
    // them.
    ops.SetModelMatrix(VS_Matrix::CreateIdentity());
    if (m_translating && PL_Keyboard::Flags(true).IsShiftPressed())
        DrawTranslationLine(ops, m_startWorld, m_currentWorld);
    // The pivot does not depend on the box, so it is also drawn for a selection whose box is
    // empty, such as a camera.
    if (m_viewType == 1) {
        AsHandle(ops, kPivotHandle,
            [&] { SP_Utils::DrawPivotPoint(ops, GetWorldPivot(), VS_RGBA(0, 36, 255, 255), 5.0, true); });
    }
    ops.SetModelMatrix(saved);
}
