/*
 * Collects the device points of a selecting gesture, draws the gesture step by step and converts
 * it to a path in drawing coordinates. The rectangle recorder replaces its points on each move,
 * the lasso recorder appends to them. Points stay in device units until GetPath, so the result
 * depends on the view mapping at that moment. Each Draw also notes what the next one needs: the
 * band to erase, or that no new points are left.
 */
#include "DT_BezierPathRecorder.h"

#include "CGraphicOps.h"
#include "DT_FreehandRecorder.h"
#include "DT_OverlayWindow.h"
#include "GR_BezierPath2d.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// A gesture keeps no more points than a path can hold.
constexpr size_t kMaxPoints = GR_BezierPath2d::MaxPoints;

} // namespace

DT_BezierPathRecorder::~DT_BezierPathRecorder() = default;

void DT_BezierPathRecorder::OnLButtonDown(const UT_Point&) { }

void DT_BezierPathRecorder::OnMouseMove(const UT_Point*, unsigned) { }

void DT_BezierPathRecorder::OnLButtonUp(const UT_Point&) { }

void DT_BezierPathRecorder::AddPoint(const UT_Point& point)
{
    // Only a direct repeat is dropped: A, A, B, A is kept as A, B, A, so a loop can return to its
    // start.
    if (!m_points.empty() && m_points.back() == point)
        return;
    if (m_points.size() >= kMaxPoints)
        return;
    m_points.push_back(point);
}

void DT_BezierPathRecorder::AddPoints(const UT_Point* points, unsigned count)
{
    if (!points)
        return;
    for (unsigned i = 0; i < count; ++i)
        AddPoint(points[i]);
}

void DT_BezierPathRecorder::SetRectPath(const UT_Point& a, const UT_Point& b)
{
    // Points 0 and 2 are opposite corners, which DT_RectRecorder::Draw relies on. For a = (10, 20)
    // and b = (40, 60) the list is (10, 20), (10, 60), (40, 60), (40, 20), (10, 20); a band
    // without extent still has five points.
    m_points = {a, UT_Point(a.x, b.y), b, UT_Point(b.x, a.y), a};
}

void DT_BezierPathRecorder::GetPath(CGraphicOps& ops, GR_BezierPath2d& path) const
{
    path.Clear();
    for (const UT_Point& point : m_points) {
        GR_Point2d model;
        ops.DeviceToModel(point, model);
        path.Append(model, true);
    }
}

void DT_BezierPathRecorder::GetFittedPath(CGraphicOps& ops, double tolerance, GR_BezierPath2d& path) const
{
    GetPath(ops, path);
    const double scale = ops.GetDiscretizationScale();
    // The path then stays unfitted. The negated test also catches a scale that is NaN.
    if (path.GetNumPointsOnCurve() < 2 || !(scale > 0.0))
        return;
    // Dividing by the scale turns pixels into drawing units: 4 pixels at a scale of 2 become 2
    // units.
    DT_FreehandRecorder::FitWithFreehandSettings(path, path, tolerance / scale);
}

void DT_RectRecorder::OnLButtonDown(const UT_Point& point)
{
    m_startPoint = point;
    m_points.clear();
    SetRectPath(m_startPoint, point);
}

void DT_RectRecorder::OnMouseMove(const UT_Point* points, unsigned count)
{
    if (points && count > 0)
        SetRectPath(m_startPoint, points[count - 1]);
}

void DT_RectRecorder::Draw(CGraphicOps& ops, DT_OverlayWindow& overlay)
{
    if (!m_previousRect.empty())
        overlay.EraseSelectRect(
            ops, m_previousRect[0].x, m_previousRect[0].y, m_previousRect[2].x, m_previousRect[2].y, false);
    if (!m_points.empty())
        overlay.DrawSelectRect(ops, m_startPoint.x, m_startPoint.y, m_points[2].x, m_points[2].y, true);
    // Several moves may pass between two draws, so the band to erase is the one drawn last, not
    // the one of the last move.
    m_previousRect = m_points;
}

void DT_LassoRecorder::OnLButtonDown(const UT_Point& point)
{
    m_startPoint = point;
    m_points.clear();
    AddPoint(point);
    m_newPoints = 0;
}

void DT_LassoRecorder::OnMouseMove(const UT_Point* points, unsigned count)
{
    if (!points)
        return;
    AddPoints(points, count);
    // The sum is formed in 64 bits and capped, so a large count cannot overflow the int.
    m_newPoints = int(std::min<long long>(INT_MAX, (long long)m_newPoints + count));
}

void DT_LassoRecorder::OnLButtonUp(const UT_Point&)
{
    // The release point itself is not recorded; the loop runs from the last drag point straight to
    // the start.
    AddPoint(m_startPoint);
}

void DT_LassoRecorder::Draw(CGraphicOps& ops, DT_OverlayWindow& overlay)
{
    overlay.DrawLassoPath(ops, m_points, m_newPoints, true);
    m_newPoints = 0;
}
