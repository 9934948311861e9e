/*
 * Rotates the current peg or element, or moves its pivot, as a handle or the level itself is
 * dragged. Draw stores the pivot and arm ends in world coordinates and numbers the handles;
 * MoveHandle measures the pointer against those stored points, so a redraw has to come between
 * moves. Initialize copies the rotation and pivot before any change, and moves write straight to
 * the peg or element. Finalize restores the old value and applies the new one through an update
 * command to obtain its undo, while PutBack abandons the drag.
 */
#include "DC_InteractiveRotatePegCommand.h"

#include "AS_BaseLevelElement.h"
#include "AS_CameraLevelObj.h"
#include "AS_CellIteratorObservable.h"
#include "AS_PegLevelObj.h"
#include "AS_SPCompositionOrder.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "CGraphicOps.h"
#include "DC_SceneCommandUtils.h"
#include "DC_UpdateElementCommand.h"
#include "DC_UpdatePegCommand.h"
#include "GR_PickingColorTransform.h"
#include "PL_Keyboard.h"
#include "SPO_ScenePreferences.h"
#include "SPO_SettingsMgr.h"
#include "SP_PickableHandle.h"
#include "SP_ToolContext.h"
#include "SP_Utils.h"
#include "UT_ComplexCommand.h"
#include "UT_UndoRedoManager.h"
#include "VL_View.h"
#include "VL_ViewType.h"
#include "VS_Canvas.h"
#include "VU_Circle.h"

#include <cmath>
#include <utility>

namespace {

constexpr double kDegree = M_PI / 180.0;
constexpr unsigned long kBlack = 0x000000ul;
constexpr unsigned long kGrey = 0xc0c0c0ul;
constexpr unsigned long kPivotGreen = 0x009600ul;
constexpr unsigned long kAxisTeal = 0x969600ul;
constexpr double kHandleSize = 10.0;

VS_Vector ToVector(const C3DPoint& p)
{
    return VS_Vector(p.GetX(), p.GetY(), p.GetZ());
}

C3DPoint ToPoint(const VS_Vector& v)
{
    return C3DPoint(v.m_x, v.m_y, v.m_z);
}

// Unprojecting or inverting can give infinities or NaN, which must not reach a curve or a pivot.
bool IsFinite(const VS_Vector& v)
{
    return std::isfinite(v.m_x) && std::isfinite(v.m_y) && std::isfinite(v.m_z);
}

C3DPoint Minus(C3DPoint a, const C3DPoint& b)
{
    a.Subtract(b);
    return a;
}

// A pickable handle open in a picking pass; nothing otherwise.
class PickScope
{
public:
    PickScope(CGraphicOps& ops, bool picking, int handle)
        : m_transform(picking ? ops.GetPickingTransform() : nullptr)
    {
        // The handle number is what a pick reports back, and the returned context is needed to
        // close the same object again. Outside a picking pass the transform is null and both ends
        // do nothing.
        if (m_transform)
            m_context = m_transform->BeginPickableObj(new SP_PickableHandle(handle, 0.0));
    }
    ~PickScope()
    {
        if (m_transform)
            m_transform->EndPickableObj(m_context);
    }
    // A copy would close the same pickable object a second time.
    PickScope(const PickScope&) = delete;
    PickScope& operator=(const PickScope&) = delete;

private:
    GR_PickingColorTransform* m_transform;
    GR_PickingColorTransform::Context m_context;
};

AS_SPCompositionOrder* Order()
{
    return AS_GlobalCellIteratorObservable().GetCompositionOrder();
}

// Whether `ancestor` is above `level` in the level tree.
bool IsAncestor(AS_SPCompositionOrder* order, const AS_DopeSheetLevelObj* ancestor, const AS_DopeSheetLevelObj* level)
{
    // The search starts at the parent, so a level does not count as its own ancestor.
    if (!order || !ancestor || !level)
        return false;
    for (const AS_DopeSheetLevelObj* p = order->GetParent(level); p; p = order->GetParent(p))
        if (p == ancestor)
            return true;
    return false;
}

} // namespace

DC_InteractiveRotatePegCommand::DC_InteractiveRotatePegCommand(SPO_SettingsMgr* settings)
    : DC_InteractiveRotateCommand(settings)
{ }

DC_InteractiveRotatePegCommand::~DC_InteractiveRotatePegCommand()
{
    if (m_interactive)
        PutBack();
}

bool DC_InteractiveRotatePegCommand::IsShiftHeld() const
{
    // Pivot moves read the keyboard here, while rotation uses the shift argument given to
    // MoveHandle.
    return PL_Keyboard::Flags(true).IsShiftPressed();
}

bool DC_InteractiveRotatePegCommand::SetLevelObj(AS_DopeSheetLevelObj* level)
{
    m_level = level;
    m_peg = level ? level->AsPegLevel() : nullptr;
    // The level and the peg are either both set or both null, so testing the peg is enough to know
    // that the level is there.
    if (!m_peg)
        m_level = nullptr;
    return m_peg != nullptr;
}

VS_Vector DC_InteractiveRotatePegCommand::GetPivotWorldCoordinates(CGraphicOps&)
{
    VS_Vector pivot = m_pivot;
    // Undoes the handle numbering of Draw: 3 and 4 belong to the first child, 5 and 6 to the
    // second. For handle 6, 5 / 2 is 2, less one is index 1. A child's handles work at that
    // child's depth, so only z is replaced.
    const int k = (m_selectedHandle - 1) / 2 - 1;
    if (m_selectedHandle > 2 && k >= 0 && size_t(k) < m_childArmEnds.size())
        pivot.m_z = m_childArmEnds[size_t(k)].m_z;
    return pivot;
}

bool DC_InteractiveRotatePegCommand::SetDraggedElement(AS_PegLevelBase* element)
{
    // Null ends dragging by the level. A peg that is neither this one nor a child found by the
    // scanner is refused, and the flag keeps its value.
    if (!element) {
        m_draggingLevel = false;
        return true;
    }
    if (element == m_peg) {
        m_draggingLevel = true;
        return true;
    }
    AS_SPCompositionOrder* order = Order();
    if (!order || !m_level)
        return false;
    // The child need only match by its peg; dragging it moves this level's pivot, not the child's.
    NoPegRecursionChildScanner scanner(order, order->GetIdxFromLevelId(m_level->GetLevelId()));
    for (int i = order->GetNextChild(scanner); i != -1; i = order->GetNextChild(scanner)) {
        AS_DopeSheetLevelObj* child = order->GetLevelPtr(i);
        if (child && child->AsPegLevel() == element) {
            m_draggingLevel = true;
            return true;
        }
    }
    return false;
}

void DC_InteractiveRotatePegCommand::Initialize(CAnimationSetObj* set, AS_DopeSheetLevelObj* level)
{
    AS_PegLevelBase* peg = level ? level->AsPegLevel() : nullptr;
    // Without both curves no drag begins, and MoveHandle and Finalize then return at once.
    if (!peg || !peg->GetPegRotationAngle() || !peg->GetPegPivotPoint())
        return;
    const int f = CurrentFrame();
    m_group = std::make_unique<UT_ComplexCommand>();
    // The range fix comes before the copies are taken, so the copies belong to the corrected peg.
    // Its undo is the first entry in the group.
    m_group->AddCommand(DC_UpdatePegCommand::fixPegStartNDuration(peg, f - peg->GetStartFrame(), set).release());
    m_animationSet = set;
    m_level = level;
    m_peg = peg;
    m_childArmEnds.clear();
    m_rotationCopy.reset(peg->GetPegRotationAngle()->Duplicate(true));
    m_pivotCopy.reset(peg->GetPegPivotPoint()->Duplicate(true));
    m_angle = 0.0;
    m_interactive = true;
    m_atLastFrame = false;
    // The drag-by-level flag is not reset here, so SetDraggedElement may be called before or after
    // this.
    m_pivotMoved = false;
    if (auto* element = level->AsLevelElement())
        m_elementPivot = element->GetPivotPoint();
}

VS_Vector DC_InteractiveRotatePegCommand::MoveHandle(CGraphicOps& ops, VS_Vector& point, bool shift)
{
    if (!m_interactive || !m_peg || !IsFinite(point))
        return point;
    // Dragging the level itself takes precedence over any selected handle. A pivot that serves
    // scaling has no effect on rotation, so the drag then changes nothing.
    if (m_draggingLevel)
        return m_peg->GetPivotAppliesToScaling() ? point : MovePivotThroughElement(ops, point);
    const int h = m_selectedHandle;
    if (h < 0)
        return point;
    // Odd handles are pivots and even ones are arm ends. Finalize reads this flag to decide what
    // to record.
    m_pivotMoved = h % 2 == 1;
    const bool element = m_level->AsLevelElement() != nullptr;
    if (m_pivotMoved && m_peg->GetPivotAppliesToScaling() && !element)
        return point;
    if (m_pivotMoved)
        MovePivot(ops, point);
    else
        MoveRotation(point, shift, h);
    return point;
}

void DC_InteractiveRotatePegCommand::MoveRotation(VS_Vector& point, bool shift, int h)
{
    VS_Vector c = m_pivot;
    VS_Vector a = m_armEnd;
    if (h > 2) {
        const int k = (h - 1) / 2 - 1;
        if (k < 0 || size_t(k) >= m_childArmEnds.size())
            return;
        a = m_childArmEnds[size_t(k)];
        // The pivot is brought to the child's depth so that both vectors lie in one plane.
        c.m_z = a.m_z;
    }
    const VS_Vector v = point - c;
    const VS_Vector arm = a - c;
    // A pointer on the pivot, or an arm of no length, defines no angle. The negated comparisons
    // also reject NaN.
    if (!(v.Magnitude() >= 1e-15f) || !(arm.Magnitude() >= 1e-15f))
        return;
    const VS_Vector u = v.Normalize();
    const VS_Vector w = arm.Normalize();
    // Measures from the pointer to the drawn arm, which makes a clockwise move positive with y up.
    // With the arm at (1, 0) and the pointer at (0, -1), the cross product is 1 and the dot
    // product 0, giving 90 degrees.
    double angle = std::atan2(double(CrossProduct(u, w).m_z), double(DotProduct(u, w))) * 180.0 / M_PI;
    // Snaps the step, not the total: 20 has remainder 5 and becomes 15, while 23 has remainder 8
    // and becomes 30. A curve that starts at 10 therefore goes to 25. A step snapped to zero is
    // not lost, because the drawn arm stays put and the next move measures from it again.
    if (shift) {
        // The remainder keeps the angle's sign: a negative one is removed.
        const double m = std::fmod(angle, 15.0);
        if (m > 7.5)
            angle += 15.0 - m;
        else
            angle -= m;
    }
    const int f = CurrentFrame();
    // The step was measured in world space, so under a mirroring parent it has to change sign
    // before it goes into the level's curve.
    AdjustForScaling(f, m_level, angle);
    // Each step is relative to the last drawn arm, so the steps are summed: 10 and then 15 make
    // 25.
    m_angle += angle;
    const int r = f - m_peg->GetStartFrame();
    CFunctionBase* rotation = m_peg->GetPegRotationAngle();
    // The curve starts again from the copy on each move, and the whole turn is added to its
    // original value. Otherwise the sum would be applied on top of earlier moves, and keys from
    // other frames visited would remain.
    rotation->MakeCopy(m_rotationCopy.get(), true);
    const double value = rotation->ValueAt(r) + m_angle;
    const bool snap = m_peg->ShouldSnapLastFrame(eSPFunctionRotation);
    // With a duration of 24 this holds at relative frame 23. The flag stays set until the next
    // Initialize, and Finalize passes it on to suppress snapping.
    if (m_peg->GetPegDuration() == r + 1)
        m_atLastFrame = true;
    rotation->MakeKeyPoint(r, value, false, 0.0, true);
    if (snap && !m_atLastFrame)
        m_peg->SnapLastFrame(eSPFunctionRotation);
    Notify(m_level, AS_DopeSheetUpdateData::kPegChanged);
}

void DC_InteractiveRotatePegCommand::MovePivot(CGraphicOps& ops, VS_Vector& point)
{
    const int f = CurrentFrame();
    VS_Matrix parent;
    SP_Utils::GetParentMatrix(parent, f, m_level);
    if (AS_BaseLevelElement* element = m_level->AsLevelElement()) {
        VS_Matrix m;
        element->GetTranslationMatrix(m, f);
        VS_Matrix inverse;
        // A matrix that cannot be inverted, such as one under a parent scaled to zero, leaves the
        // pivot where it was.
        if (!inverse.MatrixInverse(m * parent))
            return;
        const VS_Vector local = inverse.TransformVector(point);
        if (!IsFinite(local))
            return;
        // The drag works in the plane, so the element's own pivot depth is kept.
        element->SetPivotPoint(C3DPoint(local.m_x, local.m_y, element->GetPivotPoint().GetZ()));
        Notify(m_level, AS_DopeSheetUpdateData::kElementTransformationChanged);
        return;
    }
    // A pivot under the view's own camera would move the view with it.
    const VL_View* view = ops.GetView();
    if (view && IsAncestor(Order(), m_level, view->GetCamera()))
        return;
    C3DPoint offset;
    SP_Utils::GetObjectOffset(m_level, offset);
    VS_Matrix m = VS_Matrix::CreateTranslate(ToVector(m_peg->GetPegMotionPathValueAt(f)));
    m.Translate(ToVector(offset));
    VS_Matrix inverse;
    if (!inverse.MatrixInverse(m * parent))
        return;
    VS_Vector q = inverse.TransformVector(point);
    if (!IsFinite(q))
        return;
    q.m_z = 0.0f;
    C3DFunction* pivot = m_peg->GetPegPivotPoint();
    // Starting from the copy makes each move replace the previous one, including a key that an
    // earlier move added.
    pivot->MakeCopy(m_pivotCopy.get());
    SetPegPivot(
        ToPoint(q), f - m_peg->GetStartFrame(), int(std::as_const(*pivot).GetPointList().size()) == 0 || IsShiftHeld());
    Notify(m_level, AS_DopeSheetUpdateData::kPegChanged);
}

void DC_InteractiveRotatePegCommand::SetPegPivot(const C3DPoint& q, int r, bool keyed)
{
    C3DFunction* pivot = m_peg->GetPegPivotPoint();
    if (!keyed) {
        // Without a key the curve is shifted as a whole, by just enough to put the current frame's
        // value at the target. A value of (1, 0) and a target of (3, 0) shift it by (2, 0).
        pivot->OffsetFunction(Minus(q, m_peg->GetPegPivotPointValueAt(CurrentFrame(), false)));
        return;
    }
    const bool snap = m_peg->ShouldSnapLastFrame(eSPFunctionPivot);
    const int16_t i = pivot->GetKeyPointNumber(r);
    // The last position is judged by keys here, not by the peg's duration: with three keys, index
    // 2 is the last one.
    if (int(std::as_const(*pivot).GetPointList().size()) == i + 1)
        m_atLastFrame = true;
    // A key already at this frame is moved in place with its frame unchanged; otherwise a new one
    // is added, constant or not according to the preference.
    if (pivot->IsKeyPoint(r)) {
        double frame = r;
        pivot->MovePoint(i, q, frame);
    } else {
        int16_t number = -1;
        pivot->AddPoint(SPO_ScenePreferences::CreateConstantKeyFrame(), q, r, number, false, false, 0.0);
    }
    if (snap && !m_atLastFrame)
        m_peg->SnapLastFrame(eSPFunctionPivot);
}

VS_Vector DC_InteractiveRotatePegCommand::MovePivotThroughElement(CGraphicOps& ops, VS_Vector& point)
{
    const int f = CurrentFrame();
    const int r = f - m_peg->GetStartFrame();
    AS_BaseLevelElement* element = m_level->AsLevelElement();
    const double rho = m_peg->GetPegRotationAngleValueAt(f) + m_peg->GetPegStaticRotation();
    const double skew = m_peg->GetPegSkewingAngleValueAt(f) + m_peg->GetPegStaticSkewing();
    // Near no rotation the solve below has no stable answer.
    if (!(std::fabs(std::fmod(rho, 360.0)) >= 10.0))
        return point;
    VS_Matrix parent;
    SP_Utils::GetParentMatrix(parent, f, m_level);
    VS_Matrix a;
    if (!a.MatrixInverse(parent))
        return point;
    const VS_Vector shift = element
        ? VS_Vector(float(m_peg->GetOffsetEW()), float(m_peg->GetOffsetNS()), float(m_peg->GetOffsetFB()))
        : ToVector(m_peg->GetPegMotionPathValueAt(f));
    a.Translate(-shift);

    VS_Matrix own;
    m_peg->GetMatrix(own, f);
    VS_Vector origin;
    // The depth of the level's origin on the device is used to unproject the point where the
    // button went down, and the current point is given the same world depth. Both ends of the drag
    // then lie in one plane.
    ops.WorldToDevice((own * parent).TransformVector(VS_Vector()), origin);
    VS_Vector down;
    ops.DeviceToWorld(VS_Vector(m_buttonDown.m_x, m_buttonDown.m_y, origin.m_z), down);
    const VS_Vector start = a.TransformVector(down);
    const VS_Vector current = a.TransformVector(VS_Vector(point.m_x, point.m_y, down.m_z));

    // The solve starts from the pivot as it was when the drag began, not from the one the previous
    // move set.
    C3DPoint c0 = element ? m_elementPivot : m_pivotCopy->ValueAt(r);
    c0.SetZ(0.0f);
    // The level's matrix moves its rotation pivot through what acts after
    // the pivot is taken off: the skew and the rotation, not the scale (which
    // acts about the scaling pivot before). A pivot change d moves the level
    // by d - rs d.
    VS_Matrix rs = VS_Matrix::CreateIdentity();
    rs.SkewX(float(std::fmod(skew, 360.0) * kDegree));
    rs.RotateZ(float(std::fmod(rho, 360.0) * kDegree));
    VS_Matrix k = rs;
    // Only x and y are reduced, leaving rs minus identity in the plane. The depth entry stays as
    // it was, since subtracting there too would leave a zero and no inverse.
    k.m[0][0] -= 1.0f;
    k.m[1][1] -= 1.0f;
    VS_Matrix kInverse;
    if (!kInverse.MatrixInverse(k))
        return point;
    const VS_Vector c = ToVector(c0);
    // Solves (rs - 1) p = start - current - c + rs c for the new pivot p. At 180 degrees without
    // skew and with c at zero, a drag of (4, 0) gives (-4, 0) on the right and a factor of -2, so
    // p is (2, 0).
    VS_Vector pivot = kInverse.TransformVector(start - current - c + rs.TransformVector(c));
    pivot.m_z = 0.0f;
    if (!IsFinite(pivot))
        return point;
    if (element) {
        element->SetPivotPoint(C3DPoint(pivot.m_x, pivot.m_y, element->GetPivotPoint().GetZ()));
        Notify(m_level, AS_DopeSheetUpdateData::kElementTransformationChanged);
        return point;
    }
    // The pivot found is absolute, and the unkeyed path shifts the curve by the difference from
    // its present value, so repeated moves do not add up even though the curve is not reset from
    // the copy. A key is made only when the curve has none.
    SetPegPivot(ToPoint(pivot), r, std::as_const(*m_peg->GetPegPivotPoint()).GetPointList().empty());
    Notify(m_level, AS_DopeSheetUpdateData::kPegChanged);
    return point;
}

void DC_InteractiveRotatePegCommand::Finalize(SP_ToolContext& context)
{
    if (!m_interactive)
        return;
    CAnimationSetObj* set = m_animationSet;
    const AS_DopeSheetId scene = set->GetCurrentDopeSheet()->GetId();
    AS_BaseLevelElement* element = m_level->AsLevelElement();
    UT_String label;
    // Turning an element by its arm takes the other branch, because the angle lives on the peg
    // curve.
    if (element && (m_pivotMoved || m_draggingLevel)) {
        const C3DPoint moved = element->GetPivotPoint();
        // The old pivot goes back first, so that the update sees the state before the drag and its
        // undo returns there.
        element->SetPivotPoint(m_elementPivot);
        DC_UpdateElementCommand::stElementData_t d;
        d.m_value1 = moved.GetX();
        d.m_value2 = moved.GetY();
        d.m_value3 = moved.GetZ();
        DC_UpdateElementCommand update(set, m_level->GetLevelId(), DC_UpdateElementCommand::kRotationPivot, d, scene);
        m_group->AddCommand(update.Execute());
        label = update.GetLabel();
    } else {
        DC_UpdatePegCommand::stPegData_t d;
        DC_UpdatePegCommand::enPegDataType kind;
        if (!m_pivotMoved && !m_draggingLevel) {
            // The dragged curve is duplicated before the peg's own is reset from the copy; in the
            // other order the result of the drag would be lost.
            d.m_function.reset(m_peg->GetPegRotationAngle()->Duplicate(true));
            m_peg->GetPegRotationAngle()->MakeCopy(m_rotationCopy.get(), true);
            kind = DC_UpdatePegCommand::kRotation;
        } else {
            d.m_3DFunction.reset(m_peg->GetPegPivotPoint()->Duplicate(true));
            m_peg->GetPegPivotPoint()->MakeCopy(m_pivotCopy.get());
            kind = DC_UpdatePegCommand::kPivot;
        }
        d.m_noSnapping = m_atLastFrame;
        DC_UpdatePegCommand update(set, m_level->GetLevelId(), kind, std::move(d), scene);
        m_group->AddCommand(update.Execute());
        label = update.GetLabel();
    }
    if (context.m_undoManager)
        context.m_undoManager->AddUndo(std::move(m_group), label);
    // Clearing the state last keeps the destructor from putting back a rotation that has just been
    // recorded.
    m_group.reset();
    m_rotationCopy.reset();
    m_pivotCopy.reset();
    m_interactive = false;
    m_draggingLevel = false;
}

void DC_InteractiveRotatePegCommand::PutBack()
{
    // The level's id is looked up again, and the curves are restored only if it still leads to the
    // same peg.
    AS_PegLevelBase* peg = m_level ? DC_SceneCommandUtils::FindPeg(m_animationSet, m_level->GetLevelId()) : nullptr;
    if (peg == m_peg && peg) {
        peg->GetPegRotationAngle()->MakeCopy(m_rotationCopy.get(), true);
        peg->GetPegPivotPoint()->MakeCopy(m_pivotCopy.get());
        if (AS_BaseLevelElement* element = m_level->AsLevelElement())
            element->SetPivotPoint(m_elementPivot);
        // The range fix is undone after this, once the curves are back in the state they had right
        // after it.
        Notify(m_level, AS_DopeSheetUpdateData::kPegChanged);
    }
    if (m_group)
        std::unique_ptr<UT_Command>(m_group->Execute());
    m_group.reset();
    m_interactive = false;
}

C3DPoint DC_InteractiveRotatePegCommand::LocalPivot(int f) const
{
    // A camera, or a peg whose pivot applies to scaling, turns about its origin and so keeps the
    // zero point. Depth is dropped because callers add the depth they draw at.
    C3DPoint c;
    if (const AS_BaseLevelElement* element = m_level->AsLevelElement())
        c = element->GetPivotPoint();
    else if (dynamic_cast<AS_PegLevelObj*>(m_level) && !m_peg->GetPivotAppliesToScaling())
        c = m_peg->GetPegPivotPointValueAt(f, false);
    c.SetZ(0.0f);
    return c;
}

// Prepares the drawing and returns null if there is nothing to draw. The model matrix is changed
// only after the last early return, so a caller restores m_savedModel exactly when it gets a
// builder.
VS_Canvas* DC_InteractiveRotatePegCommand::BeginFurniture(CGraphicOps& ops, VS_Matrix& w, bool limited)
{
    VS_Canvas* builder = ops.GetVisualBuilder();
    if (ops.CurrentViewType() != VL_ViewType::kCameraView || !builder)
        return nullptr;
    // Each drawing binds the command to the current level again, which also sets the peg the moves
    // work on.
    if (!SetLevelObj(AS_GlobalCellIteratorObservable().GetCurrentLevelPtr()))
        return nullptr;
    const int f = CurrentFrame();
    m_savedModel = ops.GetModelMatrix();
    // The peg's own scale and skew are not asked for here; the parent's full matrix is applied
    // afterwards.
    m_peg->GetTranslationRotationMatrix(w, f);
    VS_Matrix parent;
    SP_Utils::GetParentMatrix(parent, f, m_level);
    w = w * parent;
    if (limited && w.m[3][2] > m_depthLimit)
        return nullptr;
    ops.SetModelMatrix(VS_Matrix::CreateIdentity());
    SetDefaultColor(builder, ops);
    return builder;
}

void DC_InteractiveRotatePegCommand::Draw(CGraphicOps& ops, bool)
{
    VS_Matrix w;
    VS_Canvas* builder = BeginFurniture(ops, w, true);
    if (!builder)
        return;
    const int f = CurrentFrame();

    const C3DPoint c = LocalPivot(f);
    VS_Vector pivot = w.TransformVector(ToVector(c));
    VS_Vector origin = w.TransformVector(VS_Vector());
    double angle = m_peg->GetPegRotationAngleValueAt(f);
    AdjustForScaling(f, m_level, angle);
    const VS_Vector end = DrawRotationArmsAndCircle(ops, builder, pivot, origin, angle);

    struct ChildArm
    {
        VS_Vector m_pivot;
        VS_Vector m_end;
        int m_node;
    };
    std::vector<ChildArm> arms;
    // Rebuilt together with the arms list, so that an index means the same child in both and in
    // the handle numbers.
    m_childArmEnds.clear();
    AS_SPCompositionOrder* order = Order();
    if (m_settings && m_settings->ShowElementArms() && order) {
        float nearest = 0.0f;
        float farthest = 0.0f;
        NoPegRecursionChildScanner scanner(order, order->GetIdxFromLevelId(m_level->GetLevelId()));
        for (int i = order->GetNextChild(scanner); i != -1; i = order->GetNextChild(scanner)) {
            AS_DopeSheetLevelObj* child = order->GetLevelPtr(i);
            C3DPoint o;
            if (!SP_Utils::GetObjectOffset(child, o) || !order->IsSceneVisible(i) || !IsVisibleAt(child, f))
                continue;
            const VS_Vector childEnd = w.TransformVector(ToVector(o));
            // Shares x and y with the peg's pivot but takes the child's depth, so each arm lies
            // flat in its child's plane.
            const VS_Vector childPivot = w.TransformVector(VS_Vector(c.GetX(), c.GetY(), o.GetZ()));
            builder->AddColor(ops.ApplyColor(kGrey));
            builder->BeginLineList();
            builder->AddVertice(childPivot);
            builder->AddVertice(childEnd);
            builder->EndObject();
            // Both limits start at zero, so the peg's own plane is included: children at 2 and 5
            // give a range of 0 to 5. If they all lie at zero, no axis is drawn.
            nearest = std::min(nearest, o.GetZ());
            farthest = std::max(farthest, o.GetZ());
            arms.push_back({childPivot, childEnd, i});
            m_childArmEnds.push_back(childEnd);
        }
        if (nearest != farthest) {
            // The depth axis of the pivot, with a ring every four pixels.
            const VS_Vector back = w.TransformVector(VS_Vector(c.GetX(), c.GetY(), farthest));
            const VS_Vector front = w.TransformVector(VS_Vector(c.GetX(), c.GetY(), nearest));
            VS_Vector b;
            VS_Vector a;
            ops.WorldToDevice(back, b);
            ops.WorldToDevice(front, a);
            // An axis 40 pixels long on screen gets 10 rings, the last one step short of the far
            // end. Under 4 pixels the count is zero and a plain line is drawn.
            const int n = int(VS_Vector(b.m_x - a.m_x, b.m_y - a.m_y, 0.0f).Magnitude() * 0.25f);
            if (n > 0) {
                const float step = (farthest - nearest) / float(n);
                for (int j = 0; j < n; ++j) {
                    const VS_Vector at = w.TransformVector(VS_Vector(c.GetX(), c.GetY(), nearest + step * float(j)));
                    VS_Vector span;
                    SP_Utils::ScreenSizeToWorld(ops, at, 8, 0, span);
                    VU_Circle::BuildFilledOutline(builder, at, VS_Vector(0.0f, 0.0f, 1.0f), span.Magnitude(), 3,
                        ops.ApplyColor(0xfffffful), ops.ApplyColor(kAxisTeal));
                }
            } else {
                builder->AddColor(ops.ApplyColor(kAxisTeal));
                builder->BeginLineList();
                builder->AddVertice(back);
                builder->AddVertice(front);
                builder->EndObject();
            }
        }
    }

    const bool pivotPickable = !m_peg->GetPivotAppliesToScaling();
    const VS_RGBA pivotColour = ops.ApplyColor(pivotPickable ? kPivotGreen : kGrey);
    for (size_t i = 0; i < arms.size(); ++i) {
        AS_DopeSheetLevelObj* child = order->GetLevelPtr(arms[i].m_node);
        if (!order->IsSceneVisible(arms[i].m_node) || !IsVisibleAt(child, f))
            continue;
        // The first child gets 3 for its pivot and 4 for its arm end, the next one 5 and 6.
        // MoveRotation and GetPivotWorldCoordinates rely on this numbering.
        const int k = 4 + 2 * int(i);
        {
            PickScope pick(ops, m_pickingPass && pivotPickable, k - 1);
            if (m_pickingPass && pivotPickable)
                SetDefaultColor(builder, ops);
            SP_Utils::DrawPivotPoint(
                ops, arms[i].m_pivot, ops.ApplyColor(pivotPickable ? kPivotGreen : kGrey), kHandleSize, false);
        }
        PickScope pick(ops, m_pickingPass, k);
        const VS_Vector d = arms[i].m_end - arms[i].m_pivot;
        // The square is aligned with its arm: an arm along y gives 0 degrees, one along x gives
        // -90.
        SP_Utils::DrawFixedSizeFilledSquare(ops, arms[i].m_end, -std::atan2(double(d.m_x), double(d.m_y)) / kDegree,
            ops.ApplyColor(kBlack), kHandleSize);
    }
    {
        // A pivot that applies to scaling is drawn grey and opens no pickable object, so it cannot
        // be grabbed. The braces close each object before the next one opens.
        PickScope pick(ops, m_pickingPass && pivotPickable, 1);
        SP_Utils::DrawPivotPoint(ops, pivot, ops.ApplyColor(pivotPickable ? kPivotGreen : kGrey), kHandleSize, false);
    }
    {
        PickScope pick(ops, m_pickingPass, 2);
        SP_Utils::DrawFixedSizeFilledSquare(ops, end, -angle, ops.ApplyColor(kBlack), kHandleSize);
    }
    (void)pivotColour;
    // Stored for the next MoveHandle, which measures the turn from this arm end about this pivot.
    m_armEnd = end;
    m_pivot = pivot;
    ops.SetModelMatrix(m_savedModel);
}

void DC_InteractiveRotatePegCommand::DrawOnlyPivot(CGraphicOps& ops)
{
    VS_Matrix w;
    // The depth limit does not apply to the pivots alone.
    if (!BeginFurniture(ops, w, false))
        return;
    const int f = CurrentFrame();
    const C3DPoint c = LocalPivot(f);
    const bool pivotPickable = !m_peg->GetPivotAppliesToScaling();
    const VS_RGBA colour = ops.ApplyColor(pivotPickable ? kPivotGreen : kGrey);
    AS_SPCompositionOrder* order = Order();
    if (m_settings && m_settings->ShowElementArms() && order) {
        int i = 0;
        NoPegRecursionChildScanner scanner(order, order->GetIdxFromLevelId(m_level->GetLevelId()));
        for (int node = order->GetNextChild(scanner); node != -1; node = order->GetNextChild(scanner)) {
            AS_DopeSheetLevelObj* child = order->GetLevelPtr(node);
            C3DPoint o;
            if (!SP_Utils::GetObjectOffset(child, o) || !order->IsSceneVisible(node) || !IsVisibleAt(child, f))
                continue;
            // The counter advances only for children that are drawn, which gives them the same odd
            // numbers as in Draw.
            PickScope pick(ops, m_pickingPass && pivotPickable, 3 + 2 * i++);
            SP_Utils::DrawPivotPoint(
                ops, w.TransformVector(VS_Vector(c.GetX(), c.GetY(), o.GetZ())), colour, kHandleSize, false);
        }
    }
    {
        PickScope pick(ops, m_pickingPass && pivotPickable, 1);
        // Only the pivot is refreshed here; the arm ends remain those of the last full drawing.
        m_pivot = w.TransformVector(ToVector(c));
        SP_Utils::DrawPivotPoint(ops, m_pivot, colour, kHandleSize, false);
    }
    ops.SetModelMatrix(m_savedModel);
}
