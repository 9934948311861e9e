/*
 * Records a pen gesture as a path in drawing coordinates, with its pressures keyed by the distance
 * travelled, and draws it as a chain of capsules whose radii follow the pressure. Adding a point
 * extends the path and m_length, and the pressure is then filed under that length. Drawing goes
 * the other way: it measures length along the points again, looks the pressure up there and turns
 * it into a half-width. The path starts as a polyline and can later be replaced by fitted curves,
 * which are split into points again before they are drawn.
 */
#include "DT_FreehandRecorder.h"

#include "CGraphicOps.h"
#include "GR_BezierPath2dFitter.h"
#include "GR_BezierPathDiscretizer.h"
#include "GR_Box2d.h"
#include "GR_Vector2d.h"
#include "UT_Point.h"
#include "VS_Canvas.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

constexpr int kDirections = 28;

// The directions of the capsules' discs, computed once for the whole run.
const std::array<GR_Vector2d, kDirections>& Directions()
{
    // Index 0 is (1, 0) and the angle grows by 360/28 degrees, so index 7 is a quarter turn, (0,
    // 1). DrawOneSegment relies on this steady order.
    static const std::array<GR_Vector2d, kDirections> s_table = [] {
        std::array<GR_Vector2d, kDirections> table;
        for (int i = 0; i < kDirections; ++i) {
            const double a = double(i) / kDirections * 2.0 * 3.14159265358979323846;
            table[size_t(i)] = GR_Vector2d(std::cos(a), std::sin(a));
        }
        return table;
    }();
    return s_table;
}

void Vertex(VS_CanvasObjBuilder* builder, const GR_Point2d& p)
{
    builder->AddVertice(VS_Vector(float(p.m_x), float(p.m_y), 0.0f));
}

// The NaN test has to come first: both comparisons inside std::clamp are false for NaN, so it
// would pass through into the map.
float CleanPressure(float pressure)
{
    if (std::isnan(pressure))
        return 1.0f;
    return std::clamp(pressure, 0.0f, 1.0f);
}

} // namespace

void DT_FreehandRecorder::SetLineWidth(int minimum, int maximum)
{
    // Half-widths are computed from the pressures at drawing time, so a new range also applies to
    // points already recorded.
    m_minimum = minimum;
    m_maximum = maximum;
}

void DT_FreehandRecorder::AddPoint(CGraphicOps& ops, const UT_Point& point, float pressure)
{
    // Without this check a full path would refuse the point while the pressure map kept growing.
    if (m_path.GetNumPoints() >= GR_BezierPath2d::MaxPoints)
        return;
    // The point goes first because it advances m_length, the key of the pressure. For (0, 0)
    // followed by (3, 4) the second pressure is filed at 5, not at 0.
    AddPoint(ops, point);
    Append(CleanPressure(pressure), float(m_length));
}

void DT_FreehandRecorder::AddPoint(CGraphicOps& ops, const UT_Point& point)
{
    GR_Point2d model;
    ops.DeviceToModel(point, model);
    const unsigned n = m_path.GetNumPoints();
    // The new point is compared at float precision. The test for n > 0 also keeps n - 1 from
    // wrapping round on an empty path.
    if (n > 0 && m_path.GetPoint(n - 1) == GR_Point2d(float(model.m_x), float(model.m_y)))
        return;
    // One coordinate that is not finite would spoil m_length and with it the key of every later
    // pressure.
    if (n >= GR_BezierPath2d::MaxPoints || !std::isfinite(model.m_x) || !std::isfinite(model.m_y))
        return;
    m_path.Append(model, true);
    // n is the count before the append, so GetPoint(n) is the point just added. The first point
    // starts the length at zero.
    if (n + 1 < 2)
        m_length = 0.0;
    else
        m_length += m_path.GetPoint(n).GetDistance(m_path.GetPoint(n - 1));
}

void DT_FreehandRecorder::FitWithFreehandSettings(
    const GR_BezierPath2d& input, GR_BezierPath2d& output, double tolerance)
{
    GR_BezierPath2dFitter fitter(tolerance, GR_BezierPath2dFitter::StandardUnused,
        GR_BezierPath2dFitter::RecursiveSubdivision, GR_BezierPath2dFitter::ChordLength,
        GR_BezierPath2dFitter::WithCorners, GR_BezierPath2dFitter::WithResampling,
        GR_BezierPath2dFitter::NoTangentOptimization, GR_BezierPath2dFitter::StandardIterations,
        GR_BezierPath2dFitter::StandardCornerAngle);
    fitter.Fit(input, output, false);
}

void DT_FreehandRecorder::SmoothPressureMap(int passes, int radius)
{
    Smooth(passes, radius);
}

// Dividing by the scale turns pixels into drawing units: 2 pixels at a scale of 4 give 0.5. The
// negated comparisons also turn away NaN. Only the path changes; the pressure map and m_length
// stay as recorded.
void DT_FreehandRecorder::FitBezierPath(CGraphicOps& ops, double tolerance)
{
    const double scale = ops.GetDiscretizationScale();
    if (m_path.GetNumPointsOnCurve() < 2 || !(scale > 0.0) || !(tolerance >= 0.0))
        return;
    FitWithFreehandSettings(m_path, m_path, tolerance / scale);
}

UT_Rect DT_FreehandRecorder::GetDeviceBBox(CGraphicOps& ops) const
{
    GR_Box2d box;
    // A cubic stays within the hull of its control points, so boxing them covers the curve without
    // splitting it up.
    for (unsigned i = 0; i < m_path.GetNumPoints(); ++i) {
        GR_Point2d device;
        ops.ModelToDevice(m_path.GetPoint(i), device);
        box.AddClosed(device);
    }
    if (box.IsEmpty())
        return UT_Rect(0, 0, 0, 0);
    box.Enlarge(ops.ModelToDevice(double(m_maximum)) + 2.0);
    // Far-off points keep the box within what an int rectangle holds.
    constexpr double kLimit = 1 << 29;
    box.SetPoints(GR_Point2d(std::clamp(box.m_min.m_x, -kLimit, kLimit), std::clamp(box.m_min.m_y, -kLimit, kLimit)),
        GR_Point2d(std::clamp(box.m_max.m_x, -kLimit, kLimit), std::clamp(box.m_max.m_y, -kLimit, kLimit)));
    return box.GetIntegerRect();
}

float DT_FreehandRecorder::PressureNearEnd(float position) const
{
    // Positions only grow along the map, so the segment holding a position
    // is the last one that starts at or before it.
    const std::vector<CPressureMapElement>& elements = GetElements();
    if (elements.empty() || !(position >= 0.0f))
        return GetPressureAt(position);
    // Walks back from the newest element. With positions 0, 5 and 12, a request for 7 stops at
    // index 1 and hands that segment on as the hint; a request for 12 stays on the last element
    // and takes its pressure as it is.
    size_t i = elements.size() - 1;
    while (i > 0 && elements[i].m_position > position)
        --i;
    if (i + 1 == elements.size())
        return elements.back().m_pressure;
    int hint = int(i);
    return GetPressureAt(position, hint);
}

void DT_FreehandRecorder::DrawPoints(VS_CanvasObjBuilder* builder, const GR_Point2d* points, size_t count) const
{
    if (count == 0)
        return;
    // The lengths asked for never decrease, so one hint serves the whole run of lookups.
    int hint = -1;
    double previousWidth = HalfWidth(GetPressureAt(0.0f, hint));
    if (count == 1) {
        DrawOneSegment(builder, points[0], points[0], previousWidth, previousWidth);
        return;
    }
    double length = 0.0;
    for (size_t i = 1; i < count; ++i) {
        length += points[i].GetDistance(points[i - 1]);
        const double width = HalfWidth(GetPressureAt(float(length), hint));
        // Each capsule starts with the radius the one before ended with, so the outline has no
        // step at a joint.
        DrawOneSegment(builder, points[i - 1], points[i], previousWidth, width);
        previousWidth = width;
    }
}

void DT_FreehandRecorder::Draw(CGraphicOps& ops) const
{
    VS_CanvasObjBuilder* builder = ops.GetVisualBuilder();
    const unsigned n = m_path.GetNumPoints();
    if (!builder || n == 0)
        return;
    std::vector<GR_Point2d> points;
    if (m_path.IsPolyline() || n < 2) {
        points.reserve(n);
        for (unsigned i = 0; i < n; ++i)
            points.push_back(m_path.GetPoint(i));
    } else {
        GR_BezierPathDiscretizer(ops.ModelToDevice(1.0), nullptr).Discretize(m_path, points);
    }
    DrawPoints(builder, points.data(), points.size());
}

void DT_FreehandRecorder::DrawLastSegment(CGraphicOps& ops)
{
    VS_CanvasObjBuilder* builder = ops.GetVisualBuilder();
    const unsigned n = m_path.GetNumPoints();
    if (!builder || n == 0)
        return;
    // A single point is paired with itself, which gives a step of 0 and a plain disc. Otherwise,
    // with m_length 12 and a last step of 5, the radii are looked up at 12 and 7.
    const GR_Point2d last = m_path.GetPoint(n - 1);
    const GR_Point2d previous = n > 1 ? m_path.GetPoint(n - 2) : last;
    const double step = last.GetDistance(previous);
    const double lastWidth = HalfWidth(PressureNearEnd(float(m_length)));
    const double previousWidth = HalfWidth(PressureNearEnd(float(m_length - step)));
    DrawOneSegment(builder, previous, last, previousWidth, lastWidth);
}

void DT_FreehandRecorder::DrawOneSegment(
    VS_CanvasObjBuilder* builder, const GR_Point2d& a, const GR_Point2d& b, double ra, double rb)
{
    const auto& dir = Directions();
    builder->BeginTriangleFan();
    const double d = b.GetDistance(a);
    // Here one disc lies inside the other and the hull is just the larger one: radii 5 and 1 with
    // centres 3 apart give 3 <= 4. It also keeps the divisions below away from d = 0.
    if (d == 0.0 || d <= std::abs(ra - rb)) {
        const GR_Point2d& centre = ra > rb ? a : b;
        const double r = ra > rb ? ra : rb;
        for (const GR_Vector2d& v : dir)
            Vertex(builder, centre + v * r);
        builder->EndObject();
    } else {
        const GR_Vector2d u = (b - a) * (1.0 / d);
        const GR_Vector2d n(-u.m_y, u.m_x);
        // t1 and t2 are the directions from either centre to its tangent points. With a = (0, 0),
        // b = (10, 0), ra = 2 and rb = 8, s is 0.6 and c is 0.8, so t1 = (-0.6, 0.8) and t2 =
        // (-0.6, -0.8).
        const double s = (rb - ra) / d;
        const double c = std::sqrt(std::max(0.0, 1.0 - s * s));
        const GR_Vector2d t1 = n * c - u * s;
        const GR_Vector2d t2 = n * -c - u * s;
        const GR_Vector2d::VectorInBetweenAngle between;
        const auto inB = [&](int i) { return between(t2, dir[size_t(i)], t1); };
        const auto inA = [&](int i) { return between(t1, dir[size_t(i)], t2); };
        const auto capA = [&](int i) { Vertex(builder, a + dir[size_t(i)] * ra); };
        const auto capB = [&](int i) { Vertex(builder, b + dir[size_t(i)] * rb); };
        // The fan needs its outline in one continuous turn, so the cap that holds direction 0 is
        // split between the start and the end. In the example above b gets directions 0 to 9, a
        // gets 10 to 18 and b the rest, with the tangent points put in at both changes.
        int i = 0;
        if (inB(0)) {
            for (; i < kDirections && inB(i); ++i)
                capB(i);
            Vertex(builder, b + t1 * rb);
            Vertex(builder, a + t1 * ra);
            for (; i < kDirections && !inB(i); ++i)
                if (inA(i))
                    capA(i);
            Vertex(builder, a + t2 * ra);
            Vertex(builder, b + t2 * rb);
            for (; i < kDirections; ++i)
                if (inB(i))
                    capB(i);
        } else {
            for (; i < kDirections && !inB(i); ++i)
                if (inA(i))
                    capA(i);
            Vertex(builder, a + t2 * ra);
            Vertex(builder, b + t2 * rb);
            for (; i < kDirections && inB(i); ++i)
                capB(i);
            Vertex(builder, b + t1 * rb);
            Vertex(builder, a + t1 * ra);
            for (; i < kDirections; ++i)
                if (inA(i))
                    capA(i);
        }
        builder->EndObject();
    }
    // The line along the axis still leaves a mark when both radii are zero and the fan has no
    // area.
    builder->SetLineWidth(1.0f);
    builder->BeginLineList();
    Vertex(builder, a);
    Vertex(builder, b);
    builder->EndObject();
}
