/*
 * Draws the rotate tool's furniture and supplies neutral answers for levels that cannot be
 * rotated. DrawRotationArmsAndCircle lays out the arm in device space, converts it back to world
 * space, and then calls the cue and circle routines with the result. The points passed in and out
 * are world coordinates, and the routines store none of them: a derived command has to keep the
 * pivot and the returned arm end itself. Positive angles turn clockwise with y pointing up, and
 * the helpers share that convention.
 */
#include "DC_InteractiveRotateCommand.h"

#include "AS_DopeSheetLevelObj.h"
#include "CGraphicOps.h"
#include "SP_Utils.h"
#include "VS_CanvasObjBuilder.h"
#include "VU_Circle.h"

#include <cmath>

namespace {

constexpr double kDegree = M_PI / 180.0;

// (x, y) turned by the angle in degrees the way the level matrices turn.
VS_Vector Turned(const VS_Vector& v, double degrees)
{
    // Whole turns are dropped first. With 90 degrees, (1, 0) becomes (0, -1); z passes through
    // unchanged.
    const double a = std::fmod(degrees, 360.0) * kDegree;
    const double c = std::cos(a);
    const double s = std::sin(a);
    return VS_Vector(float(v.m_x * c + v.m_y * s), float(-v.m_x * s + v.m_y * c), v.m_z);
}

void Line(VS_CanvasObjBuilder* b, const VS_Vector& from, const VS_Vector& to)
{
    b->BeginLineList();
    b->AddVertice(from);
    b->AddVertice(to);
    b->EndObject();
}

const VS_Vector kFacing(0.0f, 0.0f, 1.0f);

} // namespace

DC_InteractiveRotateCommand::DC_InteractiveRotateCommand(SPO_SettingsMgr* settings)
    : DC_InteractiveCommand(settings)
{ }

void DC_InteractiveRotateCommand::Draw(CGraphicOps&, bool) { }

void DC_InteractiveRotateCommand::DrawOnlyPivot(CGraphicOps&) { }

bool DC_InteractiveRotateCommand::SetLevelObj(AS_DopeSheetLevelObj*)
{
    return false;
}

VS_Vector DC_InteractiveRotateCommand::GetPivotWorldCoordinates(CGraphicOps&)
{
    return VS_Vector();
}

VS_Vector DC_InteractiveRotateCommand::MoveHandle(CGraphicOps&, VS_Vector& point, bool)
{
    return point;
}

bool DC_InteractiveRotateCommand::SetDraggedElement(AS_PegLevelBase*)
{
    return false;
}

bool DC_InteractiveRotateCommand::IsDraggingLevel()
{
    return false;
}

bool DC_InteractiveRotateCommand::IsVisibleAt(AS_DopeSheetLevelObj* level, int frame)
{
    // Both ends count: a level on frames 5 to 10 is visible at 5 and at 10, but not at 11. A null
    // level is never visible.
    return level && level->FirstFrame() <= frame && frame <= level->LastFrame();
}

void DC_InteractiveRotateCommand::AdjustForScaling(int frame, AS_DopeSheetLevelObj* level, double& angle)
{
    VS_Matrix parent;
    SP_Utils::GetParentMatrix(parent, frame, level);
    // The sign of the upper 2x2 determinant tells whether the parent mirrors. Scaling by (-1, 1)
    // gives -1, so 30 degrees becomes -30; mirroring on both axes gives 1 and leaves the angle
    // alone.
    const double determinant = double(parent.m[0][0]) * parent.m[1][1] - double(parent.m[0][1]) * parent.m[1][0];
    if (determinant < 0.0)
        angle = -angle;
}

VS_Vector DC_InteractiveRotateCommand::DrawRotationArmsAndCircle(
    CGraphicOps& ops, VS_CanvasObjBuilder* builder, VS_Vector& pivot, VS_Vector& origin, double angle)
{
    VS_Vector p;
    VS_Vector o;
    ops.WorldToDevice(pivot, p);
    ops.WorldToDevice(origin, o);
    const VS_Vector d(o.m_x - p.m_x, o.m_y - p.m_y, 0.0f);
    const float length = d.Magnitude();
    VS_Vector end = origin;
    // True when the real arm is under 50 pixels and the drawn one is therefore stretched. The
    // negated test also catches a length that is not a number.
    const bool shortened = !(length >= 50.0f);
    if (shortened) {
        // Below one pixel the direction of the arm is meaningless, so it is taken from the angle
        // instead. Dividing by 0.02 multiplies by 50: an origin 20 pixels to the right of the
        // pivot gets an arm end 50 pixels to the right.
        const VS_Vector u = length >= 1.0f ? d / length : Turned(VS_Vector(1.0f, 0.0f, 0.0f), -angle);
        ops.DeviceToWorld(VS_Vector(p.m_x + u.m_x / 0.02f, p.m_y + u.m_y / 0.02f, p.m_z), end);
        // The point was unprojected at the pivot's depth, so the origin's own depth is put back.
        end.m_z = origin.m_z;
    }
    builder->AddColor(ops.ApplyColor(0ul));
    Line(builder, pivot, end);
    // Turning the arm back by the angle shows where it would lie with no rotation.
    const VS_Vector v = Turned(end - pivot, -angle);
    VS_Vector reference = pivot + v;
    builder->AddColor(ops.ApplyColor(0xc0c0c0ul));
    Line(builder, pivot, reference);
    DrawRotationCue(ops, builder, pivot, reference, end, angle);
    // The anchor uses the true origin, not the stretched arm end.
    SP_Utils::DrawAnchor(ops, pivot + Turned(origin - pivot, -angle));
    DrawRotationCircle(ops, builder, pivot, (end - pivot).Magnitude(), shortened);
    return end;
}

void DC_InteractiveRotateCommand::DrawRotationCue(CGraphicOps& ops, VS_CanvasObjBuilder* builder, VS_Vector& pivot,
    VS_Vector& referenceEnd, VS_Vector& armEnd, double angle, bool)
{
    const double radius = (referenceEnd - pivot).Magnitude() / 2.0;
    builder->AddColor(ops.ApplyColor(0ul));
    // The arc below is built from the remainder of a full turn, so 400 degrees would look like 40;
    // a whole circle is drawn instead.
    if (std::fabs(angle) >= 360.0) {
        VU_Circle::Build(builder, pivot, kFacing, radius, 5);
        return;
    }
    if (std::fabs(angle) < 3.0)
        return;
    const double turn = std::fmod(angle, 360.0);
    const double from = std::atan2(double(referenceEnd.m_y - pivot.m_y), double(referenceEnd.m_x - pivot.m_x));
    const double to = from - turn * kDegree;
    // One segment covers about two degrees: 90 degrees gives 45 segments and 46 vertices.
    const int n = std::abs(int(turn * 0.5));
    builder->BeginPolyline();
    for (int i = 0; i <= n; ++i) {
        const double t = n == 0 ? from : from + (to - from) * i / n;
        builder->AddVertice(
            VS_Vector(float(pivot.m_x + radius * std::cos(t)), float(pivot.m_y + radius * std::sin(t)), pivot.m_z));
    }
    builder->EndObject();
    if (std::fabs(angle) < 13.0)
        return;
    // The arrow head sits where the arc ends, half way along the arm, and
    // points the way the arc turns.
    const VS_Vector tip(float(pivot.m_x + radius * std::cos(to)), float(pivot.m_y + radius * std::sin(to)), pivot.m_z);
    VS_Vector span;
    SP_Utils::ScreenSizeToWorld(ops, armEnd, 7, 0, span);
    const float size = span.Magnitude();
    // A positive turn runs towards smaller mathematical angles. If the arc ends at 0, the head
    // points along (0, -1).
    const double sign = turn > 0.0 ? -1.0 : 1.0;
    const VS_Vector along(float(-std::sin(to) * sign), float(std::cos(to) * sign), 0.0f);
    const VS_Vector across(float(std::cos(to)), float(std::sin(to)), 0.0f);
    builder->BeginTriangleList();
    builder->AddVertice(tip + along * size);
    builder->AddVertice(tip + across * (size / 2.0f));
    builder->AddVertice(tip - across * (size / 2.0f));
    builder->EndObject();
}

void DC_InteractiveRotateCommand::DrawRotationCircle(
    CGraphicOps& ops, VS_CanvasObjBuilder* builder, VS_Vector& centre, double radius, bool shortened)
{
    builder->AddColor(ops.ApplyColor(shortened ? 0x004000ul : 0x008000ul));
    VU_Circle::Build(builder, centre, kFacing, radius, 5);
}
