/*
 * Draws a camera into the current scene view and turns its field of view into screen geometry and
 * back. DrawCamera sets the color and hands over by view type: the camera view gets a frame or a
 * frustum in scene units, the top and side views share one V worked out in device pixels. Angles
 * read from the camera go through FOVAt and its proportions through Aspect, which replace unusable
 * values. Handle placement and handle dragging are inverse mappings over the same track and must
 * change together.
 */
#include "SP_CameraDrawingObj.h"

#include "AS_CameraLevelObj.h"
#include "AS_CellIteratorObservable.h"
#include "CGraphicOps.h"
#include "GR_Box2d.h"
#include "SP_Cube.h"
#include "SP_PickableHandle.h"
#include "SP_Utils.h"
#include "UT_Point.h"
#include "VS_Canvas.h"
#include "VS_Matrix.h"
#include "VU_Utils.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kFrameDistance = 4000.0;
constexpr double kFrustumHalfWidth = 400.0;
constexpr double kMinFOV = 10.0;
constexpr double kMaxFOV = 150.0;
// Share of the frame's half width that the handle may travel to either side. Both handle
// conversions must use the same value.
constexpr double kHandleTrack = 0.9;

double HalfRadians(double fov)
{
    return fov * 0.5 * std::numbers::pi / 180.0;
}

VS_Vector V(double x, double y, double z)
{
    return VS_Vector(float(x), float(y), float(z));
}

void Polyline(VS_CanvasObjBuilder* builder, std::initializer_list<VS_Vector> points)
{
    builder->BeginPolyline();
    for (const VS_Vector& p : points)
        builder->AddVertice(p);
    builder->EndObject();
}

void Strip(VS_CanvasObjBuilder* builder, std::initializer_list<VS_Vector> points)
{
    builder->BeginTriangleStrip();
    for (const VS_Vector& p : points)
        builder->AddVertice(p);
    builder->EndObject();
}

// Matches the provider signature by wrapping the camera in a short-lived drawing object. The view
// camera can be null because the cube never reads it.
void CameraCube(AS_CameraLevelObj& camera, SP_Cube& cube, int frame, int viewType)
{
    SP_CameraDrawingObj(&camera, nullptr).GetBoundingCube(cube, frame, VL_ViewType::ViewType(viewType));
}

} // namespace

SP_CameraDrawingObj::SP_CameraDrawingObj(AS_CameraLevelObj* camera, AS_CameraLevelObj* viewCamera)
    : m_camera(camera)
    , m_viewCamera(viewCamera)
{ }

SP_CameraDrawingObj::~SP_CameraDrawingObj() = default;

void SP_CameraDrawingObj::InstallBoundingCubeProvider()
{
    AS_CameraLevelObj::SetBoundingCubeProvider(&CameraCube);
}

// An infinite, NaN, zero or negative quotient becomes 1, so callers can divide by the result
// without a check.
double SP_CameraDrawingObj::Aspect() const
{
    const double aspect = m_camera->GetWidth() / m_camera->GetHeight();
    return std::isfinite(aspect) && aspect > 0.0 ? aspect : 1.0;
}

// A non-finite angle falls to the 10 degree minimum. The tangent of half the result then stays
// between about 0.087 and 3.73, so depth and frame size are finite and nonzero.
double SP_CameraDrawingObj::FOVAt(double frame) const
{
    const double fov = m_camera->GetFOVValueAt(frame);
    return std::isfinite(fov) ? AS_CameraLevelObj::ClipFOV(fov) : kMinFOV;
}

void SP_CameraDrawingObj::DrawCamera(
    CGraphicOps& ops, short frame, bool selected, bool isViewCamera, bool isDefaultCamera, bool fillFrame)
{
    VS_CanvasObjBuilder* builder = ops.GetVisualBuilder();
    if (!m_camera || !builder)
        return;
    SetDefaultColor(builder, ops);
    if (isDefaultCamera)
        ApplyColor(builder, ops, 192, 192, 192);
    else if (selected)
        ApplyColor(builder, ops, 255, 0, 0);
    else
        ApplyColor(builder, ops, 64, 0, 0);
    switch (ops.CurrentViewType()) {
    case VL_ViewType::kCameraView:
        DrawInCameraView(ops, frame, selected, isViewCamera, fillFrame);
        break;
    case VL_ViewType::kSideView:
        DrawInSideView(ops, frame);
        break;
    case VL_ViewType::kTopView:
        DrawInTopView(ops, frame);
        break;
    default:
        break;
    }
}

void SP_CameraDrawingObj::DrawInCameraView(
    CGraphicOps& ops, short frame, bool selected, bool isViewCamera, bool fillFrame)
{
    VS_CanvasObjBuilder* builder = ops.GetVisualBuilder();
    const double x = m_camera->GetX();
    const double y = m_camera->GetY();
    const double z = m_camera->GetZ();
    const double a = Aspect();
    const double fov = FOVAt(frame);
    // The view's own camera always shows its frame. Another camera gets one unless it lies more
    // than one unit ahead along negative z: with the view camera at z 12, a camera at 11 shows its
    // frame and one at 10 its eye point and frustum.
    const bool byFrame = isViewCamera || (m_viewCamera && z + 1.0 >= m_viewCamera->GetZ());
    if (byFrame) {
        const double d = kFrameDistance * std::tan(HalfRadians(fov));
        const double h = d / a;
        const double zF = z - kFrameDistance + 1.0;
        builder->SetLineWidth(4.0f);
        Polyline(builder,
            {V(x + d, y + h, zF), V(x + d, y - h, zF), V(x - d, y - h, zF), V(x - d, y + h, zF), V(x + d, y + h, zF)});
        builder->SetLineWidth(1.0f);
        if (!selected)
            return;
        if (fillFrame) {
            if (!m_picking)
                builder->AddColor(VS_RGBA(255, 0, 0, 32));
            Strip(builder, {V(x + d, y + h, zF), V(x - d, y + h, zF), V(x + d, y - h, zF), V(x - d, y - h, zF)});
        }
        if (!isViewCamera)
            return;
        // The handle exists only for an angle that varies over time, and only on frames the camera
        // covers: start 5 with a range of 10 allows 5 to 14.
        if (!m_camera->IsConstantFOV()) {
            const int first = m_camera->GetStartFrame();
            if (frame < first || frame > first + m_camera->GetCameraRange() - 1)
                return;
        }
        if (m_picking)
            MakeBuilder(ops, new SP_PickableHandle(0, 0.0));
        SP_Utils::DrawFixedSizeFilledSquare(
            ops, V(x + HandleWorldPosFromFOV(fov), y - h - 8.0, zF), 0.0, ops.ApplyColor(0ul), 8.0);
        if (m_picking)
            EndBuilder(ops, builder);
        return;
    }
    // The far rectangle always reaches 400 units to each side, so the angle shows in the length:
    // 90 degrees gives a depth of 400, 10 degrees about 4572.
    const double depth = CalculateFrustumDepth(frame);
    const double hb = kFrustumHalfWidth / a;
    const double zb = z - depth;
    const double w = kFrustumHalfWidth;
    builder->SetPointSize(10.0f);
    builder->BeginPointList();
    builder->AddVertice(V(x, y, z));
    builder->EndObject();
    builder->SetPointSize(1.0f);
    if (!selected)
        return;
    builder->SetLineWidth(3.0f);
    Polyline(builder,
        {V(x + w, y + hb, zb), V(x - w, y + hb, zb), V(x - w, y - hb, zb), V(x + w, y - hb, zb), V(x + w, y + hb, zb)});
    builder->SetLineWidth(1.0f);
    Polyline(builder, {V(x + w, y + hb, zb), V(x, y, z), V(x + w, y - hb, zb)});
    Polyline(builder, {V(x - w, y + hb, zb), V(x, y, z), V(x - w, y - hb, zb)});
    if (fillFrame) {
        builder->AddColor(VS_RGBA(255, 0, 0, 32));
        Strip(builder, {V(x + w, y + hb, zb), V(x - w, y + hb, zb), V(x + w, y - hb, zb), V(x - w, y - hb, zb)});
    }
}

void SP_CameraDrawingObj::DrawInTopView(CGraphicOps& ops, short frame)
{
    DrawV(ops, frame, false);
}

void SP_CameraDrawingObj::DrawInSideView(CGraphicOps& ops, short frame)
{
    DrawV(ops, frame, true);
}

// Works in device pixels so that the arms reach the viewport's edges at any zoom. The apex is
// projected, each arm's end is set from the cotangent of the apparent half angle, and the three
// points go back to world space for drawing.
void SP_CameraDrawingObj::DrawV(CGraphicOps& ops, short frame, bool vertical)
{
    VS_CanvasObjBuilder* builder = ops.GetVisualBuilder();
    VS_Matrix m = VS_Matrix::CreateIdentity();
    builder->GetModelMatrix(m);
    const double effective = GetEffectiveFOV(HalfRadians(FOVAt(frame)), vertical, m);
    VS_Vector apex;
    ops.WorldToDevice(m.TransformVector(V(m_camera->GetX(), m_camera->GetY(), m_camera->GetZ())), apex);
    const double c = std::cos(effective) / std::sin(effective);
    // A half angle of zero has no finite cotangent, and a degenerate projection no finite apex;
    // nothing is drawn then.
    if (!std::isfinite(c) || !std::isfinite(apex.m_x) || !std::isfinite(apex.m_y))
        return;
    const UT_Rect& viewport = ops.GetWindowCoord();
    const double ax = apex.m_x;
    const double ay = apex.m_y;
    VS_Vector ends[3];
    if (!vertical) {
        const double width = viewport.right - viewport.left;
        // The arm rises by the cotangent times its horizontal run, plus 10 pixels. With a
        // cotangent of 1, an apex at (300, 500) and a width of 800, the ends are (0, 190) and
        // (800, -10).
        ends[0] = V(0.0, ay - (ax * c + 10.0), 0.5);
        ends[2] = V(width, ay - ((width - ax) * c + 10.0), 0.5);
    } else {
        const double height = viewport.bottom - viewport.top;
        ends[0] = V(ax + ay * c + 10.0, 0.0, 0.5);
        ends[2] = V(ax + (height - ay) * c + 10.0, height, 0.5);
    }
    ends[1] = V(ax, ay, 0.5);
    VS_Vector world[3];
    for (int i = 0; i < 3; ++i)
        ops.DeviceToWorld(ends[i], world[i]);
    // The points are in world space already, so the model matrix must be identity while they are
    // drawn; the saved one goes back at the end.
    builder->SetModelMatrix(VS_Matrix::CreateIdentity());
    if (m_picking)
        builder->SetLineWidth(4.0f);
    Polyline(builder, {world[0], world[1], world[2]});
    if (m_picking)
        builder->SetLineWidth(1.0f);
    builder->SetModelMatrix(m);
}

// The camera view's cube spans the frustum from the eye to the far rectangle, under the parents'
// translation and rotation. A null camera or an unlisted view type leaves the caller's cube as it
// was.
void SP_CameraDrawingObj::GetBoundingCube(SP_Cube& cube, double frame, VL_ViewType::ViewType viewType)
{
    if (!m_camera)
        return;
    switch (viewType) {
    case VL_ViewType::kCameraView: {
        const double x = m_camera->GetX();
        const double y = m_camera->GetY();
        const double z = m_camera->GetZ();
        const double a = Aspect();
        const double depth = CalculateFrustumDepth(frame);
        cube.SetFromCorners(V(x + kFrustumHalfWidth, y + kFrustumHalfWidth / a, z),
            V(x - kFrustumHalfWidth, y - kFrustumHalfWidth / a, z - depth));
        VS_Matrix parents = VS_Matrix::CreateIdentity();
        SP_Utils::GetParentMatrix(nullptr, double(int(frame)), m_camera->GetLevelId(), SP_Utils::kTranslationRotation,
            parents, DopeSheetLevelId());
        cube.TransformCube(parents);
        break;
    }
    case VL_ViewType::kSideView:
    case VL_ViewType::kTopView:
        cube.Reset();
        break;
    default:
        break;
    }
}

double SP_CameraDrawingObj::CalculateFrustumDepth(double frame)
{
    return kFrustumHalfWidth / std::tan(HalfRadians(FOVAt(frame)));
}

// The track is centered on the camera: 80 degrees lands in the middle. At 45 degrees the half
// width is about 1657, and a quarter of the way along the track gives about -746.
double SP_CameraDrawingObj::HandleWorldPosFromFOV(double fov)
{
    const double r = kFrameDistance * std::tan(HalfRadians(fov));
    return (2.0 * r * (fov - kMinFOV) / (kMaxFOV - kMinFOV) - r) * kHandleTrack;
}

// Projects both ends of the track for the given angle and reads the pointer's place between them
// linearly. With ends at 100 and 500, a pointer at 200 gives 0.25 * 140 + 10 = 45 degrees.
double SP_CameraDrawingObj::FOVFromHandleScreenPos(CGraphicOps* ops, double fov, UT_Point* point)
{
    if (!ops || !point || !m_camera)
        return fov;
    const double e = kHandleTrack * kFrameDistance * std::tan(HalfRadians(fov));
    const double x = m_camera->GetX();
    const double y = m_camera->GetY() - 0.5 * e / Aspect();
    const double z = m_camera->GetZ() - kFrameDistance;
    VS_Matrix m = VS_Matrix::CreateIdentity();
    if (VS_CanvasObjBuilder* builder = ops->GetVisualBuilder())
        builder->GetModelMatrix(m);
    VS_Vector left;
    VS_Vector right;
    ops->WorldToDevice(m.TransformVector(V(x - e, y, z)), left);
    ops->WorldToDevice(m.TransformVector(V(x + e, y, z)), right);
    // A track of no width on screen (a degenerate projection) says nothing
    // about the angle: the field of view stays.
    const double track = double(right.m_x) - double(left.m_x);
    const double result = (double(point->x) - double(left.m_x)) / track * (kMaxFOV - kMinFOV) + kMinFOV;
    if (track == 0.0 || !std::isfinite(result))
        return fov;
    return AS_CameraLevelObj::ClipFOV(result);
}

// Sends a box of half width 100000 times the sine through the matrix and takes the angle back from
// the shown extent. A half angle of 30 degrees gives 50000, and an unchanged box returns 30
// degrees.
double SP_CameraDrawingObj::GetEffectiveFOV(double halfAngle, bool vertical, VS_Matrix& matrix)
{
    const double s = 100000.0 * std::sin(halfAngle);
    const double t = 100000.0 * std::sin(halfAngle / Aspect());
    const double x = m_camera->GetX();
    const double y = m_camera->GetY();
    GR_Box2d box;
    box.SetPoints(GR_Point2d(x - s, y - t), GR_Point2d(x + s, y + t));
    const GR_Box2d shown = VU_Utils::TransformBox(box, matrix);
    const double extent = vertical ? shown.GetHeight() : shown.GetWidth();
    // A matrix that enlarges the box can push the ratio past 1, outside the arcsine's domain;
    // clamping makes that 90 degrees.
    return std::asin(std::clamp(0.5 * extent / 100000.0, -1.0, 1.0));
}
