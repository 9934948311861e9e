/*
 * Places the handles of a matrix, draws them, finds the one under the pointer and computes the
 * matrix that a drag produces. Drawing and hit-testing both ask HandlePoint for positions, so what
 * is seen and what is hit agree. MoveManipulator does not change the held matrix: it works from
 * m_matrix and the press point and returns a new matrix. The caller must therefore keep m_matrix
 * as it was at the press while `from` stays the same, or each step would add the movement again.
 */
#include "DT_TransformManipulator.h"

#include "CGraphicOps.h"
#include "DT_SelectionManipulator.h"
#include "GR_AnchorData.h"
#include "GR_Bezier2d.h"
#include "GR_BezierPath2d.h"
#include "GR_LayerRenderer.h"
#include "GR_PickingColorTransform.h"
#include "PL_Keyboard.h"
#include "UT_Point.h"
#include "VS_RGBA.h"
#include "VS_Vector.h"
#include "VU_Utils.h"

#include <cmath>
#include <numbers>

namespace {

using Id = DT_TransformManipulator::Id;

const VS_RGBA kOutline(64, 128, 255, 255);
const VS_RGBA kFill(255, 255, 255, 255);
constexpr double kHandleSize = 6.0;
constexpr double kPickingSize = 7.0;
constexpr double kHitPixels = 3.0;
constexpr double kRotateReach = 15.0;
constexpr double kCircleConstant = 0.5522847498;

void DrawLine(CGraphicOps& ops, const GR_Point2d& a, const GR_Point2d& b)
{
    GR_BezierPath2d path;
    path.Append(a, true);
    path.Append(b, true);
    GR_LayerRenderer renderer;
    renderer.DrawBezierPath(ops, path, kOutline, true, 0.0f, 1.0f);
}

bool IsPickingPass(const CGraphicOps& ops)
{
    return ops.GetRenderPurpose() == CGraphicOps::kDrawingPicking;
}

// Rounds to the nearest multiple of pi/12. An angle of 0.4 radians is about 1.53 steps, so it
// becomes 2 steps, or 30 degrees.
double SnapTo15Degrees(double angle)
{
    const double step = std::numbers::pi / 12.0;
    return std::round(angle / step) * step;
}

} // namespace

// ---------------------------------------------------------------------------
// Base

DT_TransformManipulator::DT_TransformManipulator(const GR_Matrix2x3& matrix)
    : m_matrix(matrix)
{ }

DT_TransformManipulator::~DT_TransformManipulator() = default;

void DT_TransformManipulator::DrawControlPoint(CGraphicOps& ops, bool square, const GR_Point2d& point, Id id)
{
    const VS_Vector at(float(point.m_x), float(point.m_y), 0.0f);
    const auto draw = [&](const VS_RGBA& outline, const VS_RGBA& fill, double size) {
        if (square)
            VU_Utils::DrawFixedSizeFilledSquare(ops, at, 0.0, outline, fill, size);
        else
            VU_Utils::DrawFixedSizeFilledCircle(ops, at, outline, fill, size);
    };
    // In a normal pass the handle has an outline and a white fill. In a picking pass both take one
    // colour, so that every pixel of the handle stands for the same object.
    if (!IsPickingPass(ops)) {
        draw(kOutline, kFill, kHandleSize);
        return;
    }
    GR_PickingColorTransform* picking = ops.GetPickingTransform();
    if (!picking) {
        const VS_RGBA colour = ops.ApplyColor(CM_ColorId_t(0));
        draw(colour, colour, kPickingSize);
        return;
    }
    // The id is registered before the colour is read, since the colour must belong to this handle.
    // EndPickableObj then takes back the context that the begin call returned.
    GR_PickingColorTransform::Context context = picking->BeginPickableObj(new GR_AnchorData<Pickable>(Pickable(id)));
    const VS_RGBA colour = picking->GetCurrentColor();
    draw(colour, colour, kPickingSize);
    picking->EndPickableObj(context);
}

GR_Point2d DT_TransformManipulator::Sg_CalculateAddedDeltaPoint(
    const GR_Point2d& a, const GR_Point2d& b, const CGraphicOps& ops)
{
    CGraphicOps copy(ops);
    GR_Point2d deviceA;
    GR_Point2d deviceB;
    copy.ModelToDevice(a, deviceA);
    copy.ModelToDevice(b, deviceB);
    GR_Vector2d delta = deviceB - deviceA;
    const double length = delta.GetLength();
    // Lengthens the device vector by a fixed number of pixels, so the reach looks the same at
    // every zoom. A vector of (20, 0) is scaled by 35/20 to (35, 0). When both points coincide on
    // the device, or the length is not finite, there is no direction to follow and the result lies
    // 15 pixels along device x from `a`.
    if (length > 0.0 && std::isfinite(length))
        delta *= (length + kRotateReach) / length;
    else
        delta = GR_Vector2d(kRotateReach, 0.0);
    GR_Point2d model;
    copy.DeviceToModel(deviceA + delta, model);
    return model;
}

double DT_TransformManipulator::GetAngleInDegreeForManipulator(Id id, const CGraphicOps& ops) const
{
    // Ids without an axis leave the target on the origin, so the device vector is zero. The sign
    // is turned at the end: a device vector of (0, -10) has the angle -90 and gives 90.
    const GR_Point2d origin = At(0, 0);
    GR_Point2d target = origin;
    if (id == 3)
        target = At(1, 0);
    else if (id == 4)
        target = At(0, 1);
    else if (id == 5)
        target = At(1, 1);
    CGraphicOps copy(ops);
    GR_Vector2d device;
    copy.ModelToDevice(target - origin, device);
    return -device.GetRadian() * 180.0 / std::numbers::pi;
}

DT_TransformManipulator::Id DT_TransformManipulator::HitTest(
    const UT_Point& device, const CGraphicOps& ops, const Id* order, int count) const
{
    CGraphicOps copy(ops);
    // Earlier entries win where handles overlap, so `order` should run from the topmost handle
    // down. The test area is a square: a pointer 3 pixels off in both x and y still hits.
    for (int i = 0; i < count; ++i) {
        GR_Point2d handle;
        copy.ModelToDevice(HandlePoint(order[i], ops), handle);
        if (std::abs(handle.m_x - device.x) <= kHitPixels && std::abs(handle.m_y - device.y) <= kHitPixels)
            return order[i];
    }
    return 0;
}

// Guards the end of a drag. An axis projected to zero length, for example, would leave a matrix
// that no later drag could invert, so the current one is returned instead.
GR_Matrix2x3 DT_TransformManipulator::Checked(const GR_Matrix2x3& result) const
{
    return DT_IsUsableTransformation(result) ? result : m_matrix;
}

GR_Matrix2x3 DT_TransformManipulator::Rotated(
    const GR_Point2d& centre, const GR_Point2d& from, const GR_Point2d& to) const
{
    // The difference is not brought into a single turn, which does no harm: going from 170 to -170
    // degrees gives -340, the same rotation as 20. Shift rounds the swept angle and not the final
    // direction, so an axis that starts at 7 degrees can stop at 22.
    double angle = (to - centre).GetRadian() - (from - centre).GetRadian();
    if (PL_Keyboard::Flags(true).IsShiftPressed())
        angle = SnapTo15Degrees(angle);
    const GR_Vector2d offset = centre.GetVector();
    // Factors apply from left to right: first the existing matrix, then the move of `centre` to
    // the origin, the turn and the move back. Changing the order would turn about another point.
    return m_matrix * GR_Matrix2x3::CreateTranslate(-offset) * GR_Matrix2x3::CreateRotate(angle)
        * GR_Matrix2x3::CreateTranslate(offset);
}

// ---------------------------------------------------------------------------
// Texture

DT_TextureManipulator::DT_TextureManipulator(const GR_Matrix2x3& matrix)
    : DT_TransformManipulator(matrix)
{ }

GR_Point2d DT_TextureManipulator::HandlePoint(Id id, const CGraphicOps& ops) const
{
    switch (id) {
    case 1:
        return At(0, 0);
    case 2:
        return Sg_CalculateAddedDeltaPoint(At(0, 0), At(1, 0), ops);
    case 3:
        return At(1, 0);
    case 4:
        return At(0, 1);
    case 5:
        return At(1, 1);
    case 6:
        return At(0.5, 1);
    case 7:
        return At(1, 0.5);
    default:
        return At(0, 0);
    }
}

void DT_TextureManipulator::Draw(CGraphicOps& ops)
{
    // The frame is left out of picking passes, so only handles can be picked. The line to the
    // rotate handle runs through At(1, 0) and so also serves as the fourth edge.
    if (!IsPickingPass(ops)) {
        DrawLine(ops, At(0, 1), At(0, 0));
        DrawLine(ops, At(0, 1), At(1, 1));
        DrawLine(ops, At(0, 0), HandlePoint(2, ops));
        DrawLine(ops, At(1, 1), At(1, 0));
    }
    // Move and rotate are circles, the axis handles squares. Later handles cover earlier ones, so
    // this order must stay the reverse of kOrder in IsOverManipulator.
    for (Id id : {4u, 1u, 6u, 5u, 7u, 3u, 2u})
        DrawControlPoint(ops, id > 2, HandlePoint(id, ops), id);
}

DT_TransformManipulator::Id DT_TextureManipulator::IsOverManipulator(
    const UT_Point& device, const CGraphicOps& ops) const
{
    static const Id kOrder[] = {2, 3, 7, 5, 6, 1, 4};
    return HitTest(device, ops, kOrder, 7);
}

GR_Matrix2x3 DT_TextureManipulator::MoveManipulator(
    const Pickable& handle, const GR_Point2d& from, const GR_Point2d& to)
{
    GR_Matrix2x3 result = m_matrix;
    const GR_Point2d origin = At(0, 0);
    // Expresses the pointer in the matrix's own space, where the undragged corner handle is (1,
    // 1). It fails when the matrix has no inverse, and the drag then changes nothing.
    const auto local = [&](GR_Point2d& q) {
        GR_Matrix2x3 inverse;
        if (!inverse.MatrixInverse(m_matrix))
            return false;
        q = inverse.Transform(to);
        return true;
    };
    GR_Point2d q;
    switch (handle.GetId()) {
    case 1:
        result.m_origin += to - from;
        break;
    case 2:
        result = Rotated(origin, from, to);
        break;
    // Only the part of the pointer's movement along the axis counts, so the direction is kept.
    // With the origin at (0, 0) and an x axis of (10, 0), a pointer at (15, 4) has the ratio 1.5
    // and gives (15, 0). A negative ratio flips the axis.
    case 3: {
        const GR_Vector2d x = At(1, 0) - origin;
        result.m_xAxis = x * (to - origin).GetProjectedRatio(x);
        break;
    }
    case 4: {
        const GR_Vector2d y = At(0, 1) - origin;
        result.m_yAxis = y * (to - origin).GetProjectedRatio(y);
        break;
    }
    case 5:
        if (!local(q))
            return m_matrix;
        // Shift scales both axes by the larger factor: a pointer at local (1.2, 0.8) gives 1.2 for
        // both.
        if (PL_Keyboard::Flags(true).IsShiftPressed())
            q.m_x = q.m_y = std::max(q.m_x, q.m_y);
        // The scale stands on the left so that it acts in local space before the matrix. The
        // origin stays put and the corner lands on the pointer.
        result = GR_Matrix2x3::CreateScale(GR_Vector2d(q.m_x, q.m_y)) * m_matrix;
        break;
    case 6:
        if (!local(q))
            return m_matrix;
        // The handle sits half an x axis away from the tip of the y axis, so that half is taken
        // off again. A local pointer of (0.7, 1.2) gives a y axis of 0.2 x plus 1.2 y, which puts
        // the handle exactly under the pointer and skews the frame.
        result.m_yAxis = At(q.m_x - 0.5, q.m_y) - origin;
        break;
    case 7:
        if (!local(q))
            return m_matrix;
        // The same with the axes exchanged: half a y axis is taken off, and the y axis itself
        // stays unchanged.
        result.m_xAxis = At(q.m_x, q.m_y - 0.5) - origin;
        break;
    default:
        break;
    }
    return Checked(result);
}

// ---------------------------------------------------------------------------
// Radial gradient

DT_RadialGradientManipulator::DT_RadialGradientManipulator(const GR_Matrix2x3& matrix)
    : DT_TextureManipulator(matrix)
{ }

void DT_RadialGradientManipulator::Draw(CGraphicOps& ops)
{
    if (!IsPickingPass(ops)) {
        // The unit circle as four cubic quarter arcs, clockwise from (0, 1).
        const GR_Point2d on[] = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}};
        const GR_Vector2d tangent[] = {{1, 0}, {0, -1}, {-1, 0}, {0, 1}};
        GR_BezierPath2d path;
        for (int i = 0; i < 4; ++i) {
            const int j = (i + 1) % 4;
            GR_Bezier2d arc(3, GR_Constants::Closed, GR_Constants::Closed);
            // Control points lie along the direction of travel at each end; for the first arc they
            // are about (0.552, 1) and (1, 0.552). Transforming the control points is enough to
            // turn the circle into the matrix's ellipse, because Bezier curves follow affine maps.
            arc.SetPoint(0, m_matrix.Transform(on[i]));
            arc.SetPoint(1, m_matrix.Transform(on[i] + tangent[i] * kCircleConstant));
            arc.SetPoint(2, m_matrix.Transform(on[j] - tangent[j] * kCircleConstant));
            arc.SetPoint(3, m_matrix.Transform(on[j]));
            path.Append(arc);
        }
        GR_LayerRenderer renderer;
        renderer.DrawBezierPath(ops, path, kOutline, true, 0.0f, 1.0f);
    }
    DT_TextureManipulator::Draw(ops);
}

// ---------------------------------------------------------------------------
// Linear gradient

DT_LinearGradientManipulator::DT_LinearGradientManipulator(const GR_Matrix2x3& matrix)
    : DT_TransformManipulator(matrix)
{ }

GR_Point2d DT_LinearGradientManipulator::HandlePoint(Id id, const CGraphicOps& ops) const
{
    switch (id) {
    case 2:
        // The ray starts at the middle of the gradient, which is also the centre MoveManipulator
        // rotates about. The two must stay the same point for the handle to follow the pointer
        // round.
        return Sg_CalculateAddedDeltaPoint(At(0.5, 0), At(1, 0), ops);
    case 3:
        return At(1, 0);
    default:
        return At(0.5, 0);
    }
}

void DT_LinearGradientManipulator::Draw(CGraphicOps& ops)
{
    if (!IsPickingPass(ops)) {
        DrawLine(ops, At(0, 0.5), At(0, -0.5));
        DrawLine(ops, At(0, 0), HandlePoint(2, ops));
        DrawLine(ops, At(1, 0.5), At(1, -0.5));
    }
    // Drawn in the reverse of the hit-test order, so the rotate handle is on top and is also found
    // first.
    DrawControlPoint(ops, false, HandlePoint(1, ops), 1);
    DrawControlPoint(ops, true, HandlePoint(3, ops), 3);
    DrawControlPoint(ops, false, HandlePoint(2, ops), 2);
}

DT_TransformManipulator::Id DT_LinearGradientManipulator::IsOverManipulator(
    const UT_Point& device, const CGraphicOps& ops) const
{
    static const Id kOrder[] = {2, 3, 1};
    return HitTest(device, ops, kOrder, 3);
}

GR_Matrix2x3 DT_LinearGradientManipulator::MoveManipulator(
    const Pickable& handle, const GR_Point2d& from, const GR_Point2d& to)
{
    GR_Matrix2x3 result = m_matrix;
    switch (handle.GetId()) {
    case 1:
        result.m_origin += to - from;
        break;
    case 2:
        result = Rotated(At(0.5, 0), from, to);
        break;
    case 3: {
        const GR_Point2d origin = At(0, 0);
        const GR_Vector2d x = At(1, 0) - origin;
        result.m_xAxis = x * (to - origin).GetProjectedRatio(x);
        // The y axis is rebuilt as the x axis turned by a quarter and of equal length, so any
        // earlier skew or separate y scale is dropped. An x axis of (15, 0) gives a y axis of (0,
        // 15).
        result.m_yAxis = GR_Vector2d(-result.m_xAxis.m_y, result.m_xAxis.m_x);
        break;
    }
    default:
        break;
    }
    return Checked(result);
}
