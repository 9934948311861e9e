/*
 * Does the arithmetic on a single curve: cutting, evaluating, changing degree, classifying cubics,
 * and finding directions and nearest points. The drawing-precision queries halve the curve,
 * rounding each cut point to the grid, until its control box is small, then treat the piece as its
 * chord. Cuts carry the parameter interval along, so a small piece still answers in terms of the
 * uncut curve. The control box is cached in m_box and built on demand, so code that moves points
 * has to mark it stale.
 */
#include "GR_Bezier2d.h"

#include <stdexcept>

namespace {

// GR_Bezier2dIntersections.cpp repeats this formula to get bit-identical results, so the form and
// order of the operations must change in both places or in neither.
GR_Point2d Lerp(const GR_Point2d& a, const GR_Point2d& b, double u)
{
    return a + u * (b - a);
}

} // namespace

GR_Bezier2d::GR_Bezier2d(unsigned degree, GR_Constants::Boundary from, GR_Constants::Boundary to)
    : m_degree(degree)
    , m_fromBoundary(from)
    , m_toBoundary(to)
{
    // m_points has four entries and is indexed by m_degree, so a larger degree would run past the
    // array.
    if (degree > MaxDegree)
        throw std::invalid_argument("GR_Bezier2d: degree above 3");
}

GR_Bezier2d::GR_Bezier2d(const GR_Bezier2d& other)
    : m_fromParameter(other.m_fromParameter)
    , m_toParameter(other.m_toParameter)
    , m_degree(other.m_degree)
    , m_fromBoundary(other.m_fromBoundary)
    , m_toBoundary(other.m_toBoundary)
    , m_box(other.m_box)
{
    for (unsigned i = 0; i <= m_degree; ++i)
        m_points[i] = other.m_points[i];
}

GR_Bezier2d& GR_Bezier2d::operator=(const GR_Bezier2d& other)
{
    m_fromParameter = other.m_fromParameter;
    m_toParameter = other.m_toParameter;
    m_degree = other.m_degree;
    m_fromBoundary = other.m_fromBoundary;
    m_toBoundary = other.m_toBoundary;
    m_box = other.m_box;
    for (unsigned i = 0; i <= m_degree; ++i)
        m_points[i] = other.m_points[i];
    return *this;
}

void GR_Bezier2d::SetFromPoint(const GR_Point2d& p)
{
    m_points[0] = p;
    MarkBoxStale();
}

void GR_Bezier2d::SetToPoint(const GR_Point2d& p)
{
    m_points[m_degree] = p;
    MarkBoxStale();
}

void GR_Bezier2d::SetPoint(unsigned i, const GR_Point2d& p)
{
    m_points[i] = p;
    MarkBoxStale();
}

// Bounds the control points, which enclose the curve. Only the two ends carry their own boundary
// kind; inner points count as closed. The reference is to the cache itself, so a later rebuild
// changes what it shows.
const GR_Box2d& GR_Bezier2d::GetBoxRef() const
{
    if (m_box.m_empty) {
        GR_Box2d box;
        box.Add(m_points[0], m_fromBoundary);
        for (unsigned i = 1; i < m_degree; ++i)
            box.AddClosed(m_points[i]);
        box.Add(m_points[m_degree], m_toBoundary);
        m_box = box;
    }
    return m_box;
}

bool GR_Bezier2d::NeedsSubdivision() const
{
    return m_degree > 1 && GetBoxRef().GetPerimeter() >= GR_Constants::SubdivisionPerimeter;
}

// u runs from 0 to 1 over this piece, whatever its stored interval. Quadratic x values 0, 1, 4 at
// u = 0.5 become 0.5, 2.5 and then 1.5.
GR_Point2d GR_Bezier2d::Evaluate(double u) const
{
    if (m_degree == 0)
        return m_points[0];
    if (m_degree == 1)
        return Lerp(m_points[0], m_points[1], u);
    GR_Point2d q[MaxDegree + 1];
    for (unsigned i = 0; i <= m_degree; ++i)
        q[i] = m_points[i];
    for (unsigned j = 1; j <= m_degree; ++j)
        for (unsigned i = 0; i + j <= m_degree; ++i)
            q[i] = Lerp(q[i], q[i + 1], u);
    return q[0];
}

void GR_Bezier2d::GetDerivative(GR_Bezier2d& out) const
{
    out.MarkBoxStale();
    if (m_degree == 0) {
        out.m_points[0] = GR_Point2d();
        return;
    }
    const double n = m_degree;
    // Ascending order reads P(i+1) before it is written, so out may be this
    // curve.
    const unsigned degree = m_degree;
    for (unsigned i = 0; i < degree; ++i)
        out.m_points[i] = (n * (m_points[i + 1] - m_points[i])).GetPoint();
    out.m_degree = degree - 1;
}

void GR_Bezier2d::IncrementDegree(unsigned count)
{
    MarkBoxStale();
    for (; count > 0 && m_degree < MaxDegree; --count) {
        const unsigned n = m_degree;
        m_points[n + 1] = m_points[n];
        // Runs downwards because each new point needs the old one below it. A line with x from 0
        // to 3 becomes 0, 1.5, 3.
        for (unsigned i = n; i >= 1; --i)
            m_points[i] = m_points[i] + (double(i) / double(n + 1)) * (m_points[i - 1] - m_points[i]);
        m_degree = n + 1;
    }
}

// Both ends stay fixed down to degree 1. A cubic's new middle point is estimated from the start
// and from the end, and the two are averaged: x values 0, 1, 2, 3 give 1.5 both ways, hence 0,
// 1.5, 3. A quadratic just loses its middle point.
void GR_Bezier2d::DecrementDegree(int count)
{
    MarkBoxStale();
    for (; count > 0 && m_degree > 0; --count) {
        // Signed, since n - 2 is negative for degree 1 and the loops must then not run.
        const int n = static_cast<int>(m_degree);
        GR_Point2d c[MaxDegree + 1];
        for (int i = 0; i <= n; ++i)
            c[i] = m_points[i];
        const double dn = n;
        for (int i = 1; i <= n - 2; ++i)
            m_points[i] = m_points[i - 1] + (dn / double(n - i)) * (m_points[i] - m_points[i - 1]);
        for (int k = n - 1; k >= 2; --k)
            c[k] = c[k + 1] + (dn / double(k)) * (c[k] - c[k + 1]);
        for (int i = 1; i <= n - 2; ++i)
            m_points[i] = GR_Point2d((m_points[i].m_x + c[i + 1].m_x) / 2.0, (m_points[i].m_y + c[i + 1].m_y) / 2.0);
        m_points[n - 1] = m_points[n];
        m_degree = static_cast<uint32_t>(n - 1);
    }
}

// Keeps the part from the start to u. The inner loop descends so that m_points[i - 1] still holds
// the previous round's value. The cut end becomes closed and its parameter is interpolated: at u =
// 0.5 the interval 0.5 to 1 becomes 0.5 to 0.75.
GR_Bezier2d& GR_Bezier2d::TruncateFrom(double u)
{
    const unsigned n = m_degree;
    for (unsigned j = 0; j < n; ++j)
        for (unsigned i = n; i >= j + 1; --i)
            m_points[i] = Lerp(m_points[i - 1], m_points[i], u);
    MarkBoxStale();
    m_toBoundary = GR_Constants::Closed;
    m_toParameter = (1.0 - u) * m_fromParameter + u * m_toParameter;
    return *this;
}

GR_Bezier2d& GR_Bezier2d::TruncateTo(double u)
{
    const unsigned n = m_degree;
    for (unsigned i = 0; i < n; ++i)
        for (unsigned j = 0; j + i < n; ++j)
            m_points[j] = Lerp(m_points[j], m_points[j + 1], u);
    MarkBoxStale();
    m_fromBoundary = GR_Constants::Closed;
    m_fromParameter = (1.0 - u) * m_fromParameter + u * m_toParameter;
    return *this;
}

GR_Bezier2d& GR_Bezier2d::Truncate(double a, double b)
{
    const double lo = a < b ? a : b;
    const double hi = a < b ? b : a;
    TruncateTo(lo);
    // The first cut left only lo to 1, so hi is rescaled to that: 0.25 and 0.75 give 0.5 / 0.75 =
    // 2/3. With lo at 1 the divisor would be zero.
    if (lo != 1.0)
        TruncateFrom((hi - lo) / (1.0 - lo));
    return *this;
}

void GR_Bezier2d::Split(double u, GR_Bezier2d& first, GR_Bezier2d& second) const
{
    // The two truncations run the same de Casteljau steps in the same
    // order, so the halves share their cut point bit for bit.
    first = *this;
    first.TruncateFrom(u);
    second = *this;
    second.TruncateTo(u);
}

GR_Bezier2d& GR_Bezier2d::TruncateFromAndRound(double u)
{
    TruncateFrom(u);
    m_points[m_degree].Round(GR_Constants::GridStep);
    return *this;
}

GR_Bezier2d& GR_Bezier2d::TruncateToAndRound(double u)
{
    TruncateTo(u);
    m_points[0].Round(GR_Constants::GridStep);
    return *this;
}

void GR_Bezier2d::SplitAndRound(double u, GR_Bezier2d& first, GR_Bezier2d& second) const
{
    Split(u, first, second);
    second.m_points[0].Round(GR_Constants::GridStep);
    // Both halves get the same rounded point, so no gap opens between them. Their boxes are still
    // stale from the cuts.
    first.m_points[first.m_degree] = second.m_points[0];
}

// Takes the chord of a piece halved towards the start, which gives a direction even where the
// first two control points coincide and the derivative vanishes. The length depends on where the
// halving stopped.
GR_Vector2d GR_Bezier2d::GetFromTangent() const
{
    if (m_degree <= 1)
        return m_points[m_degree] - m_points[0];
    GR_Bezier2d w(*this);
    for (int depth = 0; depth < GR_Constants::MaxSubdivisionDepth
         && w.GetBoxRef().GetPerimeter() >= GR_Constants::SubdivisionPerimeter;
         ++depth)
        w.TruncateFromAndRound(0.5);
    return w.m_points[w.m_degree] - w.m_points[0];
}

GR_Vector2d GR_Bezier2d::GetToTangent() const
{
    if (m_degree <= 1)
        return m_points[m_degree] - m_points[0];
    GR_Bezier2d w(*this);
    for (int depth = 0; depth < GR_Constants::MaxSubdivisionDepth
         && w.GetBoxRef().GetPerimeter() >= GR_Constants::SubdivisionPerimeter;
         ++depth)
        w.TruncateToAndRound(0.5);
    return w.m_points[w.m_degree] - w.m_points[0];
}

namespace {

// Halvings one search may make. Curves of the drawing world need a few
// hundred at most; the budget only stops curves of absurd size, whose
// remaining pieces are then taken as straight.
constexpr int kClosestPointSplitBudget = 1 << 16;

bool ClosestPoint(
    const GR_Bezier2d& c, const GR_Point2d& p, double& bestDistanceSq, double& parameter, int depth, int& budget)
{
    if (c.GetBoxRef().GetDistanceSq(p) >= bestDistanceSq)
        return false;
    if (depth < GR_Constants::MaxSubdivisionDepth && budget > 0 && c.NeedsSubdivision()) {
        --budget;
        GR_Bezier2d first(c.m_degree, c.m_fromBoundary, c.m_toBoundary);
        GR_Bezier2d second(c.m_degree, c.m_fromBoundary, c.m_toBoundary);
        c.SplitAndRound(0.5, first, second);
        // Both halves must be searched even if the first improves the result, hence two variables
        // rather than one || over the calls. The second search already prunes against the first
        // one's distance.
        const bool a = ClosestPoint(first, p, bestDistanceSq, parameter, depth + 1, budget);
        const bool b = ClosestPoint(second, p, bestDistanceSq, parameter, depth + 1, budget);
        return a || b;
    }
    const GR_Segment2d chord(c.GetFromPoint(), c.m_fromBoundary, c.GetToPoint(), c.m_toBoundary);
    double ratio;
    const double d = chord.GetDistanceSq(p, ratio);
    if (!(d < bestDistanceSq))
        return false;
    // Ratios at or beyond the ends take the stored end parameter unchanged; between them, 0.5 on a
    // piece covering 0.5 to 0.75 gives 0.625.
    const double r = chord.GetProjectedRatio(p);
    if (r <= 0.0)
        parameter = c.m_fromParameter;
    else if (r >= 1.0)
        parameter = c.m_toParameter;
    else
        parameter = (1.0 - r) * c.m_fromParameter + r * c.m_toParameter;
    bestDistanceSq = d;
    return true;
}

} // namespace

// bestDistanceSq must hold a limit on entry. Only a strictly smaller distance counts; without one
// the result is false and both outputs stay untouched, so the same variables can be carried
// through many curves.
bool GR_Bezier2d::GetClosestPoint(const GR_Point2d& p, double& bestDistanceSq, double& parameter) const
{
    int budget = kClosestPointSplitBudget;
    return ClosestPoint(*this, p, bestDistanceSq, parameter, 0, budget);
}

// t is in the stored parameter interval, not 0 to 1 as for Evaluate. Follows t down through
// rounded halvings like those of the searches, so the point fits the pieces they see.
void GR_Bezier2d::EvaluateAndRound(double t, GR_Segment2d::PointInfo& info) const
{
    info.m_parameter = t;
    GR_Bezier2d w(*this);
    for (int depth = 0; depth < GR_Constants::MaxSubdivisionDepth && w.NeedsSubdivision(); ++depth) {
        const double mid = (w.m_fromParameter + w.m_toParameter) / 2.0;
        if (mid > t) {
            w.TruncateFromAndRound(0.5);
        } else if (t > mid) {
            w.TruncateToAndRound(0.5);
        } else {
            // t falls exactly on a cut, such as 0.5 on 0 to 1: each half supplies the direction on
            // its side, the backward one negated to point back along the curve.
            GR_Bezier2d left(w.m_degree, w.m_fromBoundary, w.m_toBoundary);
            GR_Bezier2d right(w.m_degree, w.m_fromBoundary, w.m_toBoundary);
            w.SplitAndRound(0.5, left, right);
            info.m_point = right.m_points[0];
            info.m_backward = -left.GetToTangent();
            info.m_forward = right.GetFromTangent();
            return;
        }
    }
    const GR_Point2d& p0 = w.m_points[0];
    const GR_Point2d& pn = w.m_points[w.m_degree];
    const double span = w.m_toParameter - w.m_fromParameter;
    // A curve of an empty interval is a single position: its start.
    const double a = span != 0.0 ? (t - w.m_fromParameter) / span : 0.0;
    info.m_point = p0 + a * (pn - p0);
    info.m_point.Round(GR_Constants::GridStep);
    info.m_backward = t > w.m_fromParameter ? p0 - pn : GR_Vector2d();
    info.m_forward = w.m_toParameter > t ? pn - p0 : GR_Vector2d();
}

// Cross products of the end tangents and the chord give two ratios, whose ranges pick one of nine
// regions, r + s. Control points (0,0), (3,2), (-2,2), (1,0) give o = h = 6, region 8 and v about
// 21.8, a loop. The self-intersection search goes on only for 4.
int GR_Bezier2d::GetCurveCharacteristic() const
{
    if (m_degree < 3)
        return 0;
    const GR_Point2d& p0 = m_points[0];
    const GR_Point2d& p1 = m_points[1];
    const GR_Point2d& p2 = m_points[2];
    const GR_Point2d& p3 = m_points[3];
    const double H = (p1 - p0).Cross(p2 - p3);
    const double M = (p2 - p3).Cross(p0 - p3);
    const double L = (p1 - p0).Cross(p0 - p3);
    if (H == 0.0 || M == 0.0 || L == 0.0)
        return 0;
    const double o = H / M;
    const double h = H / L;
    const int r = o < 0.0 ? 0 : (o <= 1.0 ? 1 : 2);
    const int s = h < 0.0 ? 0 : (h <= 1.0 ? 3 : 6);
    constexpr double fourThirds = 1.3333333333333333;
    constexpr double fourNinths = 0.4444444444444444;
    const double v = (o - fourThirds) * (h - fourThirds);
    switch (r + s) {
    case 0:
    case 4:
        return 0;
    case 1:
    case 3:
    case 5:
    case 7:
        return 1;
    case 2:
    case 6: {
        const double w = r + s == 2 ? 3.0 * o * (o - 1.0) + h : 3.0 * h * (h - 1.0) + o;
        if (w >= 0.0)
            return 0;
        // The sense of v is reversed against region 8: here a large v means two inflections, there
        // a loop.
        if (v > fourNinths)
            return 2;
        if (v < fourNinths)
            return 4;
        return 3;
    }
    default: // 8
        if (v < fourNinths)
            return 2;
        if (v > fourNinths)
            return 4;
        return 3;
    }
}

// Exact, without tolerance: inner points must lie on the chord's line and project between its
// ends. L is the squared length, so for a chord (4,0) it is 16; an offset (3,0) gives 12 and
// passes, (5,0) gives 20 and fails. Coincident ends give no direction, hence false.
bool GR_Bezier2d::IsSegment() const
{
    if (m_degree <= 1)
        return true;
    const GR_Vector2d d = m_points[m_degree] - m_points[0];
    const double L = d.Dot(d);
    if (L == 0.0)
        return false;
    for (unsigned i = 1; i < m_degree; ++i) {
        const GR_Vector2d w = m_points[i] - m_points[0];
        if (d.Cross(w) != 0.0)
            return false;
        const double along = d.Dot(w);
        if (!(along >= 0.0 && along <= L))
            return false;
    }
    return true;
}

// Keeps the shape but not the speed: x values 0, 1, 4 have 1.5 at u = 0.5, the line has 2. False
// means nothing changed, also for degree 0 or 1.
bool GR_Bezier2d::Straighten()
{
    if (m_degree < 2 || !IsSegment())
        return false;
    m_points[1] = m_points[m_degree];
    m_degree = 1;
    MarkBoxStale();
    return true;
}
