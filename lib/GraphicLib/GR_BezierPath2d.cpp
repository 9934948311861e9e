/*
 * Builds, edits, cuts and measures piecewise bezier paths held as one array of float points. Which
 * points lie on the curve is held in one of two forms: a constant step when they are evenly
 * spaced, or else an ascending list of indices. Edits that may break the even spacing expand the
 * step into the list first, and OptimizeMemory goes back to the step where it can. Work on a
 * single segment copies it into a GR_Bezier2d with GetBezier, and changed curves return through
 * SetBezier or Append. Cuts and splits take a path parameter, checked by SegmentIndex, and handle
 * whole values apart because those need no curve work.
 */
#include "GR_BezierPath2d.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "GR_Matrix2x3.h"

namespace {

constexpr GR_Constants::Boundary Closed = GR_Constants::Closed;

// Scratch curve for GetBezier and Split to fill. GetBezier sets the degree and the points itself,
// so the 3 given here is only a starting value.
GR_Bezier2d NewCurve()
{
    return GR_Bezier2d(3, Closed, Closed);
}

// Exact test with no tolerance: 1.9999999 is inside segment 1, not on-curve point 2. NaN is not
// whole, so it goes on to the range check in SegmentIndex.
bool IsWhole(double t)
{
    return std::floor(t) == t;
}

} // namespace

void GR_BezierPath2d::Point::Round(double step)
{
    // Halves go towards positive infinity, not away from zero: with step 0.5, 1.25 becomes 1.5 and
    // -1.25 becomes -1.0. The step divides, so it must not be zero.
    m_x = static_cast<float>(std::floor(double(m_x) / step + 0.5) * step);
    m_y = static_cast<float>(std::floor(double(m_y) / step + 0.5) * step);
}

// Construction, access and representation

void GR_BezierPath2d::ThrowTooManyPoints()
{
    throw std::length_error("GR_BezierPath2d: a path holds at most 65,535 points");
}

void GR_BezierPath2d::CheckRoomFor(size_t morePoints) const
{
    // Compares with the room left rather than adding to the size, so a huge morePoints cannot wrap
    // round. This relies on the path never holding more than MaxPoints.
    if (morePoints > MaxPoints - m_points.size())
        ThrowTooManyPoints();
}

void GR_BezierPath2d::AppendOnCurveIndex(size_t pointIndex)
{
    // The cast loses nothing once CheckRoomFor has passed, as the highest index is then 65,534.
    // Callers must append in ascending order, because IsOnCurve searches the list by bisection.
    m_onCurveIndices.push_back(static_cast<uint16_t>(pointIndex));
}

void GR_BezierPath2d::Clear()
{
    m_points.clear();
    m_onCurveIndices.clear();
    m_onCurveStep = 0;
}

bool GR_BezierPath2d::IsOnCurve(int i) const
{
    // The step form tests divisibility alone, so i must be an index of an existing point.
    if (m_onCurveStep)
        return i % static_cast<int>(m_onCurveStep) == 0;
    return std::binary_search(
        m_onCurveIndices.begin(), m_onCurveIndices.end(), i, [](auto a, auto b) { return int(a) < int(b); });
}

bool GR_BezierPath2d::IsFirstPointOnCurve() const
{
    if (m_onCurveStep)
        return true;
    return !m_onCurveIndices.empty() && m_onCurveIndices.front() == 0;
}

bool GR_BezierPath2d::IsLastPointOnCurve() const
{
    // A path takes the step form only when its first and last points are both on the curve, so no
    // lookup is needed.
    if (m_onCurveStep)
        return true;
    return !m_onCurveIndices.empty() && !m_points.empty() && m_onCurveIndices.back() == m_points.size() - 1;
}

// In list form this is the last on-curve point, which lies before the last stored point when
// control points trail. The path must have at least one on-curve point.
int GR_BezierPath2d::GetBackIndex() const
{
    if (m_onCurveStep)
        return static_cast<int>(m_points.size()) - 1;
    return m_onCurveIndices.back();
}

GR_Point2d GR_BezierPath2d::GetFromPoint() const
{
    return GetPoint(GetOnCurveIndex(0));
}

GR_Point2d GR_BezierPath2d::GetToPoint() const
{
    return GetPoint(static_cast<unsigned>(GetBackIndex()));
}

GR_Point2d GR_BezierPath2d::GetFromPoint(int k) const
{
    return GetPoint(GetOnCurveIndex(static_cast<unsigned>(k)));
}

GR_Point2d GR_BezierPath2d::GetToPoint(int k) const
{
    return GetPoint(GetOnCurveIndex(static_cast<unsigned>(k) + 1));
}

void GR_BezierPath2d::SetFromPoint(const GR_Point2d& p)
{
    SetPoint(GetOnCurveIndex(0), p);
}

void GR_BezierPath2d::SetToPoint(const GR_Point2d& p)
{
    SetPoint(static_cast<unsigned>(GetBackIndex()), p);
}

unsigned GR_BezierPath2d::GetDegree(unsigned k) const
{
    return GetOnCurveIndex(k + 1) - GetOnCurveIndex(k);
}

bool GR_BezierPath2d::IsPolyline() const
{
    return GetNumPoints() == GetNumPointsOnCurve();
}

// Compares the stored floats exactly. A path with a single on-curve point counts as closed, since
// its first and last on-curve points are the same one.
bool GR_BezierPath2d::IsClosed() const
{
    if (GetNumPointsOnCurve() == 0)
        return false;
    return m_points[GetOnCurveIndex(0)] == m_points[static_cast<unsigned>(GetBackIndex())];
}

void GR_BezierPath2d::ClosePath()
{
    if (GetNumPointsOnCurve() == 0 || IsClosed())
        return;
    // If control points trail after the last on-curve point, they become part of the closing
    // segment; otherwise that segment is a straight line.
    Append(GetFromPoint(), true);
}

// Turns the step form into the list form without changing the path. Seven points with step 3 give
// (7 - 1) / 3 + 1 = 3 entries: 0, 3 and 6.
void GR_BezierPath2d::RecomputeIndices()
{
    if (!m_onCurveStep)
        return;
    const unsigned count = GetNumPointsOnCurve();
    m_onCurveIndices.resize(count);
    for (unsigned k = 0; k < count; ++k)
        m_onCurveIndices[k] = static_cast<uint16_t>(k * m_onCurveStep);
    // Cleared last, because the count and the entries above are both worked out from the step.
    m_onCurveStep = 0;
}

// Returns the step, or 0 when the path has to stay in list form. Indices 0, 3, 6 become step 3;
// indices 0, 1, 4 have gaps of 1 and 3 and are kept.
unsigned GR_BezierPath2d::OptimizeMemory()
{
    if (m_onCurveStep)
        return m_onCurveStep;
    const size_t c = m_onCurveIndices.size();
    // A single on-curve point gives no gap to measure, and control points before the first or
    // after the last on-curve point cannot be expressed by a step.
    if (c <= 1 || !IsFirstPointOnCurve() || !IsLastPointOnCurve())
        return 0;
    const unsigned step = m_onCurveIndices[1] - m_onCurveIndices[0];
    for (size_t k = 2; k < c; ++k)
        if (unsigned(m_onCurveIndices[k] - m_onCurveIndices[k - 1]) != step)
            return 0;
    m_onCurveStep = step;
    m_onCurveIndices.clear();
    // Clearing alone would keep the capacity, and with it the memory this method is meant to give
    // back.
    m_onCurveIndices.shrink_to_fit();
    return step;
}

// Here `from` counts on-curve points, not points. Only the list is changed, so a path in step form
// must go through RecomputeIndices first, and the points must be moved to match with ShiftPoints.
void GR_BezierPath2d::ShiftIndices(int from, int delta)
{
    if (delta == 0)
        return;
    for (size_t k = static_cast<size_t>(std::max(from, 0)); k < m_onCurveIndices.size(); ++k)
        m_onCurveIndices[k] = static_cast<uint16_t>(m_onCurveIndices[k] + delta);
}

// A negative delta removes the points just before index; a positive one inserts points at the
// origin there, for the caller to fill. The on-curve indices are left alone.
void GR_BezierPath2d::ShiftPoints(int index, int delta)
{
    if (delta < 0) {
        const int first = std::max(index + delta, 0);
        m_points.erase(m_points.begin() + first, m_points.begin() + index);
    } else if (delta > 0) {
        CheckRoomFor(static_cast<size_t>(delta));
        m_points.insert(m_points.begin() + index, static_cast<size_t>(delta), Point());
    }
}

// Segments and construction

void GR_BezierPath2d::GetBezier(int k, GR_Bezier2d& out) const
{
    // Both checks come before the first write to out, so a call that throws leaves the curve as it
    // was.
    if (k < 0 || static_cast<unsigned>(k) + 1 >= GetNumPointsOnCurve())
        throw std::out_of_range("GR_BezierPath2d::GetBezier: no such segment");
    const unsigned from = GetOnCurveIndex(static_cast<unsigned>(k));
    const unsigned degree = GetOnCurveIndex(static_cast<unsigned>(k) + 1) - from;
    if (degree > GR_Bezier2d::MaxDegree)
        throw std::out_of_range("GR_BezierPath2d::GetBezier: segment of degree above 3");
    out.m_degree = degree;
    for (unsigned i = 0; i <= degree; ++i)
        out.m_points[i] = m_points[from + i].ToPoint2d();
    // The points were written straight into the curve, so a box worked out for its former points
    // no longer holds.
    out.MarkBoxStale();
}

// Replaces segment k, including both end points, which the neighbouring segments share. With
// indices 0, 3, 6, putting a line into segment 0 gives delta -2: the indices become 0, 1, 4,
// points 1 and 2 are erased, and points 0 and 1 are then written.
void GR_BezierPath2d::SetBezier(unsigned k, const GR_Bezier2d& curve)
{
    const unsigned from = GetOnCurveIndex(k);
    const unsigned to = GetOnCurveIndex(k + 1);
    const int delta = static_cast<int>(curve.m_degree) - static_cast<int>(to - from);
    if (delta != 0) {
        // Checked before the indices move. ShiftPoints checks again, but a throw from there would
        // leave shifted indices over unshifted points.
        if (delta > 0)
            CheckRoomFor(static_cast<size_t>(delta));
        RecomputeIndices();
        ShiftIndices(static_cast<int>(k) + 1, delta);
        ShiftPoints(static_cast<int>(to), delta);
    }
    for (unsigned i = 0; i <= curve.m_degree; ++i)
        m_points[from + i].SetPoint(curve.m_points[i]);
}

void GR_BezierPath2d::Append(const GR_Point2d& p, bool onCurve)
{
    CheckRoomFor(1);
    RecomputeIndices();
    m_points.emplace_back(p);
    if (onCurve)
        AppendOnCurveIndex(m_points.size() - 1);
}

// When the path ends on the curve, its last point serves as the start of the new segment and the
// curve's own first point is dropped without comparison. The caller must see that the two agree. A
// cubic added to an empty path gives four points with indices 0 and 3.
void GR_BezierPath2d::Append(const GR_Bezier2d& curve)
{
    const bool merged = IsLastPointOnCurve();
    CheckRoomFor(curve.m_degree + (merged ? 0 : 1));
    RecomputeIndices();
    if (!merged) {
        m_points.emplace_back(curve.m_points[0]);
        AppendOnCurveIndex(m_points.size() - 1);
    }
    // A curve of degree 0 adds no segment.
    if (curve.m_degree == 0)
        return;
    for (unsigned i = 1; i <= curve.m_degree; ++i)
        m_points.emplace_back(curve.m_points[i]);
    // Only the end joins the index list, as the points between are control points.
    AppendOnCurveIndex(m_points.size() - 1);
}

void GR_BezierPath2d::Append(const GR_BezierPath2d& other)
{
    // Inserting a vector's own range into itself is undefined, so a path is appended to itself by
    // way of a copy.
    if (&other == this) {
        const GR_BezierPath2d copy(other);
        Append(copy);
        return;
    }
    // The joint is shared only if both meeting points are on the curve; other's first point is
    // then dropped. Otherwise all its points are added, and the join becomes part of a segment.
    const bool merged = IsLastPointOnCurve() && other.IsFirstPointOnCurve();
    const unsigned skip = merged ? 1 : 0;
    CheckRoomFor(other.GetNumPoints() - std::min(skip, other.GetNumPoints()));
    RecomputeIndices();
    // Point i of other lands at offset + i. With 4 points here and a shared joint, offset is 3, so
    // other's index 3 becomes 6 in a path of 7 points.
    const size_t offset = m_points.size() - skip;
    m_points.insert(
        m_points.end(), other.m_points.begin() + std::min<size_t>(skip, other.m_points.size()), other.m_points.end());
    const unsigned c = other.GetNumPointsOnCurve();
    for (unsigned k = skip; k < c; ++k)
        AppendOnCurveIndex(offset + other.GetOnCurveIndex(k));
}

void GR_BezierPath2d::AppendReverse(const GR_BezierPath2d& other)
{
    if (&other == this) {
        const GR_BezierPath2d copy(other);
        AppendReverse(copy);
        return;
    }
    // Other is walked backwards, so it is its last point that meets the end of this path.
    const bool merged = IsLastPointOnCurve() && other.IsLastPointOnCurve();
    const unsigned skip = merged ? 1 : 0;
    const size_t m = other.m_points.size();
    CheckRoomFor(m - std::min<size_t>(skip, m));
    RecomputeIndices();
    const size_t offset = m_points.size() - skip;
    m_points.insert(m_points.end(), other.m_points.rbegin() + std::min<size_t>(skip, m), other.m_points.rend());
    const unsigned c = other.GetNumPointsOnCurve();
    // Point i of other lands at m - 1 - i after the offset. Going through k downwards makes the
    // new indices rise, as the list requires.
    for (unsigned k = c - skip; k-- > 0;)
        AppendOnCurveIndex(offset + (m - 1 - other.GetOnCurveIndex(k)));
}

// Appends other from its on-curve point k to its end, with any trailing control points. That start
// is on the curve by definition, so only the end of this path decides whether the joint is shared.
void GR_BezierPath2d::AppendFrom(const GR_BezierPath2d& other, int k)
{
    if (&other == this) {
        const GR_BezierPath2d copy(other);
        AppendFrom(copy, k);
        return;
    }
    const bool merged = IsLastPointOnCurve();
    const unsigned skip = merged ? 1 : 0;
    const unsigned start = other.GetOnCurveIndex(static_cast<unsigned>(k));
    const size_t first = std::min<size_t>(start + skip, other.m_points.size());
    CheckRoomFor(other.m_points.size() - first);
    RecomputeIndices();
    const size_t base = m_points.size() - skip;
    m_points.insert(m_points.end(), other.m_points.begin() + first, other.m_points.end());
    const unsigned c = other.GetNumPointsOnCurve();
    // Taking off start makes the index relative to on-curve point k, and base then places it in
    // this path. When the joint is shared, j begins one later, as point k is already in the list.
    for (unsigned j = static_cast<unsigned>(k) + skip; j < c; ++j)
        AppendOnCurveIndex(other.GetOnCurveIndex(j) - start + base);
}

// Appends other from its first point up to and including on-curve point k, so k = 0 can add a
// single point.
void GR_BezierPath2d::AppendTo(const GR_BezierPath2d& other, int k)
{
    if (&other == this) {
        const GR_BezierPath2d copy(other);
        AppendTo(copy, k);
        return;
    }
    const bool merged = IsLastPointOnCurve() && other.IsFirstPointOnCurve();
    const unsigned skip = merged ? 1 : 0;
    const size_t end = static_cast<size_t>(other.GetOnCurveIndex(static_cast<unsigned>(k))) + 1;
    const size_t first = std::min<size_t>(skip, end);
    CheckRoomFor(end - first);
    RecomputeIndices();
    const size_t offset = m_points.size() - skip;
    m_points.insert(m_points.end(), other.m_points.begin() + first, other.m_points.begin() + end);
    for (unsigned j = skip; j <= static_cast<unsigned>(k); ++j)
        AppendOnCurveIndex(offset + other.GetOnCurveIndex(j));
}

// Removes the points in the half-open range from..to. Losing an on-curve point fuses its
// neighbours: with indices 0, 3, 6, erasing point 3 leaves 0, 5, a run of degree 5 that GetBezier
// refuses.
void GR_BezierPath2d::Erase(unsigned from, unsigned to)
{
    to = std::min<unsigned>(to, GetNumPoints());
    if (from >= to)
        return;
    RecomputeIndices();
    m_points.erase(m_points.begin() + from, m_points.begin() + to);
    const unsigned removed = to - from;
    std::vector<uint16_t> kept;
    kept.reserve(m_onCurveIndices.size());
    for (uint16_t i : m_onCurveIndices) {
        if (i < from)
            kept.push_back(i);
        else if (i >= to)
            kept.push_back(static_cast<uint16_t>(i - removed));
    }
    m_onCurveIndices = std::move(kept);
}

GR_BezierPath2d& GR_BezierPath2d::Reverse()
{
    std::reverse(m_points.begin(), m_points.end());
    // Even spacing reads the same from both ends, so the step stays as it is. In list form index i
    // becomes last - i, and reversing the list keeps it ascending: 0, 1, 4 over five points
    // becomes 0, 3, 4.
    if (!m_onCurveStep) {
        const unsigned last = GetNumPoints() - 1;
        std::reverse(m_onCurveIndices.begin(), m_onCurveIndices.end());
        for (uint16_t& i : m_onCurveIndices)
            i = static_cast<uint16_t>(last - i);
    }
    return *this;
}

void GR_BezierPath2d::GetReverse(GR_BezierPath2d& out) const
{
    out = *this;
    out.Reverse();
}

GR_BezierPath2d& GR_BezierPath2d::operator*=(const GR_Matrix2x3& m)
{
    // Moving the control points along with the ends is enough, since an affine map of a bezier
    // curve is the curve of the mapped points.
    for (Point& p : m_points)
        p.SetPoint(m.Transform(p.ToPoint2d()));
    return *this;
}

GR_BezierPath2d& GR_BezierPath2d::Round(double step)
{
    for (Point& p : m_points)
        p.Round(step);
    return *this;
}

void GR_BezierPath2d::Straighten()
{
    if (IsPolyline())
        return;
    GR_Bezier2d curve = NewCurve();
    // The count stays valid through the loop: SetBezier may change a segment's degree and the
    // indices after it, but not how many segments there are.
    const unsigned segments = GetNumSegments();
    for (unsigned k = 0; k < segments; ++k) {
        // Straight already.
        if (GetDegree(k) < 2)
            continue;
        GetBezier(static_cast<int>(k), curve);
        // Writing back only on success leaves a path in step form as it is when no segment
        // changes.
        if (curve.Straighten())
            SetBezier(k, curve);
    }
}

// Parameters, evaluation and measures

namespace {

// The segment holding path parameter t, or the on-curve point at a whole t.
unsigned SegmentIndex(const GR_BezierPath2d& path, double t)
{
    const unsigned c = path.GetNumPointsOnCurve();
    // Written as a negated range so that NaN throws too. With 3 on-curve points t may run from 0
    // to 2; with none the upper bound is -1 and each t is refused.
    if (!(t >= 0.0 && t <= double(c) - 1.0))
        throw std::out_of_range("GR_BezierPath2d: path parameter out of range");
    return static_cast<unsigned>(std::floor(t));
}

} // namespace

GR_Point2d GR_BezierPath2d::Evaluate(double t) const
{
    const unsigned k = SegmentIndex(*this, t);
    // A whole t gives the stored point exactly. It must be handled first, because at the last
    // on-curve point k names no segment and GetBezier would throw.
    if (IsWhole(t))
        return GetPoint(GetOnCurveIndex(k));
    GR_Bezier2d curve = NewCurve();
    GetBezier(static_cast<int>(k), curve);
    return curve.Evaluate(t - k);
}

GR_Point2d GR_BezierPath2d::EvaluateAndRound(double t) const
{
    return Evaluate(t).Round(GR_Constants::GridStep);
}

void GR_BezierPath2d::EvaluateAndRound(double t, GR_Segment2d::PointInfo& info) const
{
    const unsigned k = SegmentIndex(*this, t);
    GR_Bezier2d curve = NewCurve();
    if (!IsWhole(t)) {
        GetBezier(static_cast<int>(k), curve);
        curve.EvaluateAndRound(t - k, info);
        // The curve was given the local parameter t - k, so the path parameter is put in its
        // place.
        info.m_parameter = t;
        return;
    }
    info.m_point = GetPoint(GetOnCurveIndex(k)).Round(GR_Constants::GridStep);
    info.m_backward = GR_Vector2d();
    info.m_forward = GR_Vector2d();
    // At an on-curve point the two directions come from different segments and may form a corner.
    // The end tangent of the segment before is negated to point back along the path. At either end
    // of the path the missing side keeps its default vector.
    if (k >= 1) {
        GetBezier(static_cast<int>(k) - 1, curve);
        info.m_backward = -curve.GetToTangent();
    }
    if (k + 1 < GetNumPointsOnCurve()) {
        GetBezier(static_cast<int>(k), curve);
        info.m_forward = curve.GetFromTangent();
    }
    info.m_parameter = t;
}

// Gives the first tangent that is not zero, passing over segments that have no direction. Points
// (1,1), (1,1), (4,1) give (3,0).
GR_Vector2d GR_BezierPath2d::GetFromTangent() const
{
    // Straight segments only: each tangent is the difference of its ends.
    if (m_onCurveStep == 1) {
        for (size_t i = 1; i < m_points.size(); ++i) {
            const GR_Vector2d v = m_points[i].ToPoint2d() - m_points[i - 1].ToPoint2d();
            if (!v.IsZero())
                return v;
        }
        return {};
    }
    GR_Bezier2d curve = NewCurve();
    const unsigned segments = GetNumSegments();
    for (unsigned k = 0; k < segments; ++k) {
        GetBezier(static_cast<int>(k), curve);
        const GR_Vector2d v = curve.GetFromTangent();
        if (!v.IsZero())
            return v;
    }
    return {};
}

GR_Vector2d GR_BezierPath2d::GetToTangent() const
{
    if (m_onCurveStep == 1) {
        // Stops at i = 1, since each step reads point i - 1; paths of no or one point skip the
        // loop. The difference still runs along the path, not back from its end.
        for (size_t i = m_points.size(); i-- > 1;) {
            const GR_Vector2d v = m_points[i].ToPoint2d() - m_points[i - 1].ToPoint2d();
            if (!v.IsZero())
                return v;
        }
        return {};
    }
    GR_Bezier2d curve = NewCurve();
    for (unsigned k = GetNumSegments(); k-- > 0;) {
        GetBezier(static_cast<int>(k), curve);
        const GR_Vector2d v = curve.GetToTangent();
        if (!v.IsZero())
            return v;
    }
    return {};
}

// On entry bestDistanceSq is the bound to beat, so one value can be carried through calls on
// several paths. When nothing nearer is found the result is false and parameter is untouched.
bool GR_BezierPath2d::GetClosestPoint(const GR_Point2d& p, double& bestDistanceSq, double& parameter) const
{
    // The box holds all control points and therefore the curve, so no point of the path is nearer
    // than the box.
    if (GetNumPointsOnCurve() < 2 || GetBox().GetDistanceSq(p) >= bestDistanceSq)
        return false;
    GR_Bezier2d curve = NewCurve();
    bool found = false;
    const unsigned segments = GetNumSegments();
    for (unsigned k = 0; k < segments; ++k) {
        GetBezier(static_cast<int>(k), curve);
        double u;
        if (curve.GetClosestPoint(p, bestDistanceSq, u)) {
            parameter = k + u;
            found = true;
        }
    }
    return found;
}

// Drops the part before t and keeps the rest. With indices 0, 3, 6 and t = 1.5, points 0 to 2 go,
// the indices become 0, 3, and the new segment 0 is overwritten with the second half of its curve.
GR_BezierPath2d& GR_BezierPath2d::TruncateTo(double t)
{
    const unsigned k = SegmentIndex(*this, t);
    RecomputeIndices();
    const bool whole = IsWhole(t);
    GR_Bezier2d curve = NewCurve();
    if (!whole) {
        // The curve must be read and cut before the erasing below, which renumbers the segments.
        GetBezier(static_cast<int>(k), curve);
        curve.TruncateTo(t - k);
    }
    const uint16_t start = m_onCurveIndices[k];
    m_points.erase(m_points.begin(), m_points.begin() + start);
    m_onCurveIndices.erase(m_onCurveIndices.begin(), m_onCurveIndices.begin() + k);
    for (uint16_t& i : m_onCurveIndices)
        i = static_cast<uint16_t>(i - start);
    if (!whole)
        SetBezier(0, curve);
    return *this;
}

// Keeps the part up to t and drops the rest, the counterpart of TruncateTo. All after on-curve
// point k is erased, and the cut curve is then appended, sharing that point as its start.
GR_BezierPath2d& GR_BezierPath2d::TruncateFrom(double t)
{
    const unsigned k = SegmentIndex(*this, t);
    RecomputeIndices();
    const bool whole = IsWhole(t);
    GR_Bezier2d curve = NewCurve();
    if (!whole) {
        GetBezier(static_cast<int>(k), curve);
        curve.TruncateFrom(t - k);
    }
    m_points.erase(m_points.begin() + m_onCurveIndices[k] + 1, m_points.end());
    m_onCurveIndices.erase(m_onCurveIndices.begin() + k + 1, m_onCurveIndices.end());
    if (!whole)
        Append(curve);
    return *this;
}

// The order of a and b does not matter; the result runs in the path's own direction.
GR_BezierPath2d& GR_BezierPath2d::Truncate(double a, double b)
{
    const double lo = std::min(a, b);
    const double hi = std::max(a, b);
    // With both cuts inside one segment, the first cut would rescale that segment's parameters and
    // the second value would no longer fit. The curve is therefore cut once at both places.
    if (std::floor(lo) == std::floor(hi) && !IsWhole(lo)) {
        const unsigned k = SegmentIndex(*this, lo);
        GR_Bezier2d curve = NewCurve();
        GetBezier(static_cast<int>(k), curve);
        curve.Truncate(lo - k, hi - k);
        Clear();
        // A degree of 0 cannot serve as the step, as a step of 0 means list form. Append records
        // the single point in the list instead.
        if (curve.m_degree == 0) {
            Append(curve);
            return *this;
        }
        // One curve: its two ends are the on-curve points, which the step
        // form states without an index list.
        for (unsigned i = 0; i <= curve.m_degree; ++i)
            m_points.emplace_back(curve.m_points[i]);
        m_onCurveStep = curve.m_degree;
        return *this;
    }
    // The far end goes first: that leaves the parameters up to lo as they were, whereas cutting
    // the start first would renumber the segments and shift hi.
    TruncateFrom(hi);
    TruncateTo(lo);
    return *this;
}

GR_BezierPath2d& GR_BezierPath2d::TruncateToAndRound(double t)
{
    TruncateTo(t);
    // Only the new end is put on the grid; the other points keep their values.
    if (!m_points.empty())
        m_points.front().Round(GR_Constants::GridStep);
    return *this;
}

GR_BezierPath2d& GR_BezierPath2d::TruncateFromAndRound(double t)
{
    TruncateFrom(t);
    if (!m_points.empty())
        m_points.back().Round(GR_Constants::GridStep);
    return *this;
}

GR_BezierPath2d& GR_BezierPath2d::TruncateAndRound(double a, double b)
{
    Truncate(a, b);
    if (!m_points.empty()) {
        m_points.front().Round(GR_Constants::GridStep);
        m_points.back().Round(GR_Constants::GridStep);
    }
    return *this;
}

void GR_BezierPath2d::Split(double t, GR_BezierPath2d& first, GR_BezierPath2d& second) const
{
    // Clearing the results would wipe the source if one of them is this path, so the work is done
    // from a copy.
    if (&first == this || &second == this) {
        const GR_BezierPath2d copy(*this);
        copy.Split(t, first, second);
        return;
    }
    // Both results are emptied before t is checked, so a t out of range throws and leaves them
    // empty.
    first.Clear();
    second.Clear();
    unsigned k = SegmentIndex(*this, t);
    if (!IsWhole(t)) {
        GR_Bezier2d curve = NewCurve();
        GetBezier(static_cast<int>(k), curve);
        GR_Bezier2d left = NewCurve();
        GR_Bezier2d right = NewCurve();
        curve.Split(t - k, left, right);
        // Each half is joined by Append's sharing of end points. For t = 1.5 in a path of three
        // segments, first gets segment 0 and the left part, second the right part and segment 2.
        first.AppendTo(*this, static_cast<int>(k));
        first.Append(left);
        second.Append(right);
        ++k;
    } else {
        first.AppendTo(*this, static_cast<int>(k));
    }
    // For a whole t, k was not advanced, so both halves contain on-curve point k. At the last
    // on-curve point second is then just that point and what trails it.
    second.AppendFrom(*this, static_cast<int>(k));
}

void GR_BezierPath2d::SplitAndRound(double t, GR_BezierPath2d& first, GR_BezierPath2d& second) const
{
    Split(t, first, second);
    // The two ends at the cut are rounded alike, so the halves still meet on the grid; InsertPoint
    // relies on this when it joins them.
    if (!first.m_points.empty())
        first.m_points.back().Round(GR_Constants::GridStep);
    if (!second.m_points.empty())
        second.m_points.front().Round(GR_Constants::GridStep);
}

// Returns false for a whole t, where no segment needs cutting, without checking its range. Other
// values outside the path throw.
bool GR_BezierPath2d::InsertPoint(double t)
{
    if (IsWhole(t))
        return false;
    GR_BezierPath2d a;
    GR_BezierPath2d b;
    SplitAndRound(t, a, b);
    a.Append(b);
    *this = std::move(a);
    return true;
}

// Rewrites the parameters as it goes, so that they fit the path with the new points. {0.25, 0.5}
// becomes {1, 1.333} after the first insertion and {1, 2} after the second: each inserted value
// ends as the number of its on-curve point. A repeated value turns whole with the first and is not
// inserted again.
bool GR_BezierPath2d::InsertPoints(std::vector<double>& parameters)
{
    bool inserted = false;
    for (size_t i = 0; i < parameters.size(); ++i) {
        // Taken by value, because the loop below overwrites this entry too.
        const double a = parameters[i];
        if (!InsertPoint(a))
            continue;
        inserted = true;
        const double b = std::floor(a);
        // Segment b has become b and b + 1, each with its own 0 to 1 range. Parameters before the
        // cut are stretched over the first, those from the cut on over the second, and those in
        // later segments move up by one.
        for (double& p : parameters) {
            const double fp = std::floor(p);
            if (fp == b)
                p = p < a ? b + (p - b) / (a - b) : b + 1.0 + (p - a) / (b + 1.0 - a);
            else if (fp > b)
                p += 1.0;
        }
    }
    return inserted;
}

GR_Box2d GR_BezierPath2d::GetBox() const
{
    // Covers the control points as well, so it encloses the curve but may be larger than it.
    GR_Box2d box;
    for (const Point& p : m_points)
        box.AddClosed(p.ToPoint2d());
    return box;
}

void GR_BezierPath2d::GetBox(int k, GR_Box2d& out) const
{
    // Reset first, so that the caller's earlier box does not grow into the result.
    out = GR_Box2d();
    const unsigned from = GetOnCurveIndex(static_cast<unsigned>(k));
    const unsigned to = GetOnCurveIndex(static_cast<unsigned>(k) + 1);
    for (unsigned i = from; i <= to; ++i)
        out.AddClosed(GetPoint(i));
}

// Takes the on-curve points alone, so a curved segment may reach outside this box.
GR_Box2d GR_BezierPath2d::GetInnerBox() const
{
    GR_Box2d box;
    const unsigned c = GetNumPointsOnCurve();
    for (unsigned k = 0; k < c; ++k)
        box.AddClosed(GetPoint(GetOnCurveIndex(k)));
    return box;
}

// Signed area of the polygon through all points, control points included, as a fan of triangles
// from the first point. Reversing the path flips the sign. The square (0,0), (2,0), (2,2), (0,2)
// sums to 4 + 4 and gives an area of 4 in size. A repeated closing point adds nothing.
double GR_BezierPath2d::GetPolygonArea() const
{
    if (m_points.empty())
        return 0.0;
    const GR_Point2d p0 = GetPoint(0);
    double sum = 0.0;
    for (size_t i = 1; i + 1 < m_points.size(); ++i)
        sum += (m_points[i].ToPoint2d() - p0).Cross(m_points[i + 1].ToPoint2d() - p0);
    return 0.5 * sum;
}

// Length of the lines through all points, control points included, so it is never shorter than the
// curve apart from rounding. No closing edge is added.
double GR_BezierPath2d::GetPolygonLength() const
{
    double length = 0.0;
    for (size_t i = 1; i < m_points.size(); ++i)
        length += m_points[i].ToPoint2d().GetDistance(m_points[i - 1].ToPoint2d());
    return length;
}

bool GR_BezierPath2d::operator==(const GR_BezierPath2d& other) const
{
    if (&other == this)
        return true;
    if (m_points != other.m_points)
        return false;
    // Compares the on-curve points by index, not by form, so a path with step 3 equals one listing
    // 0, 3, 6 over the same points.
    const unsigned c = GetNumPointsOnCurve();
    if (c != other.GetNumPointsOnCurve())
        return false;
    for (unsigned k = 0; k < c; ++k)
        if (GetOnCurveIndex(k) != other.GetOnCurveIndex(k))
            return false;
    return true;
}

bool BezierPath2dLessXY::operator()(const GR_BezierPath2d& a, const GR_BezierPath2d& b) const
{
    if (&a == &b)
        return false;
    // The counts are compared first not only for the order: equal counts are what let the loops
    // below use the same indices on both paths.
    if (a.GetNumPoints() != b.GetNumPoints())
        return a.GetNumPoints() < b.GetNumPoints();
    if (a.GetNumSegments() != b.GetNumSegments())
        return a.GetNumSegments() < b.GetNumSegments();
    for (unsigned i = 0; i < a.GetNumPoints(); ++i) {
        const GR_Point2d pa = a.GetPoint(i);
        const GR_Point2d pb = b.GetPoint(i);
        if (pa.m_x != pb.m_x)
            return pa.m_x < pb.m_x;
        if (pa.m_y != pb.m_y)
            return pa.m_y < pb.m_y;
    }
    // Reached only when all points agree; it separates paths that divide the same points into
    // segments differently.
    for (unsigned k = 0; k < a.GetNumSegments(); ++k)
        if (a.GetDegree(k) != b.GetDegree(k))
            return a.GetDegree(k) < b.GetDegree(k);
    return false;
}
