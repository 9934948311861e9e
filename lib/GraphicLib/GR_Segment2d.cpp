/*
 * Computes where two straight segments cross, overlap or come near each other, and orders such
 * meetings by the directions around them. The pair operations first form cross products: a
 * non-zero D leads to the crossing case, a zero D to the parallel one, which works with
 * projections or end distances. Results go into Intersection records, whose parameters have to be
 * exactly 0 or 1 at segment ends because later steps compare them for equality. The ordering
 * queries then rebuild a record's sorted directions and look for the next one counter-clockwise.
 */
#include "GR_Segment2d.h"

#include <cmath>
#include <utility>

namespace {

constexpr GR_Constants::Boundary Closed = GR_Constants::Closed;
constexpr GR_Constants::Boundary Open = GR_Constants::Open;

// The cross products of two segments A (receiver) and B, with the signs
// normalised so that D >= 0: the lines cross at ratio sD / D on A and
// uD / D on B.
struct CrossTerms
{
    GR_Vector2d dA;
    GR_Vector2d dB;
    double D;
    double sD;
    double uD;
    bool negated;

    // Solves a.from + s * dA = b.from + u * dB by crossing both sides with dB and with dA. For A
    // (0,0)-(4,0) and B (1,-1)-(1,3), w is (-1,1), D is 16, sD and uD are both 4, so the lines
    // cross at a quarter of each, at (1,0).
    CrossTerms(const GR_Segment2d& a, const GR_Segment2d& b)
    {
        dA = a.m_to - a.m_from;
        dB = b.m_to - b.m_from;
        const GR_Vector2d w = a.m_from - b.m_from;
        D = dA.Cross(dB);
        sD = dB.Cross(w);
        uD = dA.Cross(w);
        negated = D < 0.0;
        // Flipping all three keeps the ratios, and with D positive the end tests can compare sD
        // and uD with 0 and D without dividing.
        if (negated) {
            D = -D;
            sD = -sD;
            uD = -uD;
        }
    }

    // A value exactly on an end is accepted only when that end is closed.
    static bool RejectsStart(double v, GR_Constants::Boundary kind) { return kind == Closed ? v < 0.0 : v <= 0.0; }
    bool RejectsEnd(double v, GR_Constants::Boundary kind) const { return kind == Closed ? v > D : v >= D; }

    bool AnyEndRejects(const GR_Segment2d& a, const GR_Segment2d& b) const
    {
        return RejectsStart(sD, a.m_fromBoundary) || RejectsEnd(sD, a.m_toBoundary)
            || RejectsStart(uD, b.m_fromBoundary) || RejectsEnd(uD, b.m_toBoundary);
    }
    // Callers make sure that D is not zero before asking for a ratio.
    double RatioOnA() const { return sD == D ? 1.0 : sD / D; }
    double RatioOnB() const { return uD == D ? 1.0 : uD / D; }
};

// The colinear case: B's ends projected onto A (scaled by |dA|^2), and
// whether B lies wholly before A's start or beyond its end.
struct ColinearTerms
{
    double L;
    double p0;
    double p1;

    ColinearTerms(const GR_Segment2d& a, const GR_Segment2d& b, const GR_Vector2d& dA)
    {
        L = dA.Dot(dA);
        p0 = (b.m_from - a.m_from).Dot(dA);
        p1 = (b.m_to - a.m_from).Dot(dA);
    }

    // Two ends that coincide count as touching only if both are closed.
    static bool Before(double p, GR_Constants::Boundary k1, GR_Constants::Boundary k2)
    {
        return (k1 == Closed && k2 == Closed) ? p < 0.0 : p <= 0.0;
    }
    bool Beyond(double p, GR_Constants::Boundary k1, GR_Constants::Boundary k2) const
    {
        return (k1 == Closed && k2 == Closed) ? p > L : p >= L;
    }
    // Both ends of B have to lie on the same side of A. With A (0,0)-(4,0) and B (4,0)-(6,0), L is
    // 16, p0 16 and p1 24: closed ends touch, but one open end at (4,0) makes them disjoint.
    bool Disjoint(const GR_Segment2d& a, const GR_Segment2d& b) const
    {
        if (Before(p0, a.m_fromBoundary, b.m_fromBoundary) && Before(p1, a.m_fromBoundary, b.m_toBoundary))
            return true;
        return Beyond(p0, a.m_toBoundary, b.m_fromBoundary) && Beyond(p1, a.m_toBoundary, b.m_toBoundary);
    }
};

// Gives exactly 0 or 1 at and past the ends, which FillPointInfo relies on.
double Clamp01(double v, double length)
{
    if (v <= 0.0)
        return 0.0;
    if (v >= length)
        return 1.0;
    return v / length;
}

// The exact comparisons make the vector leading off the segment zero, and AddDirection leaves zero
// vectors out.
void FillPointInfo(GR_Segment2d::PointInfo& info, const GR_Segment2d& s, const GR_Vector2d& d, double parameter)
{
    info.m_parameter = parameter;
    info.m_point = s.Interpolate(parameter);
    info.m_backward = parameter == 0.0 ? GR_Vector2d() : -d;
    info.m_forward = parameter == 1.0 ? GR_Vector2d() : d;
}

void FillMeeting(GR_Segment2d::Intersection& m, const GR_Segment2d& a, const GR_Vector2d& dA, double pa,
    const GR_Segment2d& b, const GR_Vector2d& dB, double pb)
{
    FillPointInfo(m.m_first, a, dA, pa);
    FillPointInfo(m.m_second, b, dB, pb);
    m.m_gapSq = 0.0;
    m.m_gap = GR_Vector2d();
}

// Moves a gap end off its segment onto the grid, away from the point it
// faces, so that the rounded gap never closes.
void RoundAway(GR_Point2d& p, const GR_Segment2d& s, const GR_Vector2d& d, const GR_Point2d& facing)
{
    // The normal points to the side that does not hold the facing point: left of d when that point
    // is to the right, otherwise right.
    const GR_Vector2d n = s.GetSide(facing) == -1 ? GR_Vector2d(-d.m_y, d.m_x) : GR_Vector2d(d.m_y, -d.m_x);
    p.Round(n, GR_Constants::GridStep);
}

void FillGap(GR_Segment2d::Intersection& m, const GR_Segment2d& a, const GR_Vector2d& dA, double pa,
    const GR_Segment2d& b, const GR_Vector2d& dB, double pb, double gapSq)
{
    // Has to come first, since it resets the gap fields to zero.
    FillMeeting(m, a, dA, pa, b, dB, pb);
    m.m_gapSq = gapSq;
    if (gapSq > 0.0) {
        // Only points inside a segment are moved; its ends stay as they are. The gap vector is
        // taken after the rounding, while m_gapSq keeps the distance measured before it.
        if (pa != 0.0 && pa != 1.0)
            RoundAway(m.m_first.m_point, a, dA, m.m_second.m_point);
        if (pb != 0.0 && pb != 1.0)
            RoundAway(m.m_second.m_point, b, dB, m.m_first.m_point);
        m.m_gap = m.m_second.m_point - m.m_first.m_point;
    }
}

// The squared distance from the end of A at pa (0 or 1) to B. When B's
// nearest point is one of its ends, the distance is measured again from
// that end to A, which also moves pa to the nearest point of A.
double EndGap(const GR_Segment2d& a, const GR_Segment2d& b, double& pa, double& pb)
{
    // For A (0,0)-(10,0), B (3,1)-(5,1) and pa 0, the nearest point of B is its start, at squared
    // distance 10. Measuring back from (3,1) gives 1 and moves pa to 0.3.
    double gapSq = b.GetDistanceSq(pa == 0.0 ? a.m_from : a.m_to, pb);
    if (pb == 0.0)
        gapSq = a.GetDistanceSq(b.m_from, pa);
    else if (pb == 1.0)
        gapSq = a.GetDistanceSq(b.m_to, pa);
    return gapSq;
}

} // namespace

GR_Box2d GR_Segment2d::GetBox() const
{
    GR_Box2d box;
    box.Add(m_from, m_fromBoundary);
    box.Add(m_to, m_toBoundary);
    return box;
}

double GR_Segment2d::GetProjectedRatio(const GR_Point2d& p) const
{
    return (p - m_from).GetProjectedRatio(m_to - m_from);
}

double GR_Segment2d::GetDistanceSq(const GR_Point2d& p, double& ratio) const
{
    const GR_Vector2d d = m_to - m_from;
    const GR_Vector2d w = p - m_from;
    const double g = w.Dot(d);
    // A zero-length segment also ends here, as g is 0, so the division by l below never sees zero.
    if (g <= 0.0) {
        ratio = 0.0;
        return w.Dot(w);
    }
    const double l = d.Dot(d);
    if (g >= l) {
        ratio = 1.0;
        return p.GetDistanceSq(m_to);
    }
    ratio = g / l;
    // The cross product is the perpendicular distance times the length of d. For (0,0)-(4,0) and p
    // (1,2), c is -8 and l 16, giving 64 / 16 = 4 at ratio 0.25.
    const double c = w.Cross(d);
    return c * c / l;
}

double GR_Segment2d::GetDistance(const GR_Point2d& p) const
{
    double ratio;
    return std::sqrt(GetDistanceSq(p, ratio));
}

int GR_Segment2d::GetSide(const GR_Point2d& p) const
{
    // The exact sign of the cross product, with no tolerance: only a result of exactly 0 counts as
    // on the line.
    const double s = (p.m_y - m_from.m_y) * (m_to.m_x - m_from.m_x) - (p.m_x - m_from.m_x) * (m_to.m_y - m_from.m_y);
    if (s > 0.0)
        return 1;
    if (s == 0.0)
        return 0;
    return -1;
}

bool GR_Segment2d::IsIntersecting(const GR_Segment2d& other) const
{
    const CrossTerms t(*this, other);
    if (t.D != 0.0)
        return !t.AnyEndRejects(*this, other);
    // D is zero for parallel lines and for zero-length segments. The latter never intersect
    // anything here, and a non-zero sD or uD means two separate parallel lines.
    if (t.dA.IsZero() || t.dB.IsZero() || t.sD != 0.0 || t.uD != 0.0)
        return false;
    return !ColinearTerms(*this, other, t.dA).Disjoint(*this, other);
}

// Read the result only when this returns true: a rejected pair may already have set m_atEnd or
// m_atOtherEnd, while the other fields keep their old values.
bool GR_Segment2d::GetNonColinearIntersection(const GR_Segment2d& other, IntersectionType& out) const
{
    out.m_atEnd = false;
    out.m_atOtherEnd = false;
    const CrossTerms t(*this, other);
    if (t.D == 0.0)
        return false;
    // Counts the strict tests. With D 16, sD 16 and uD 4, A's closed end lies inside B: c is 3,
    // the type 2 and m_atEnd true.
    int c = 0;
    if (t.sD > 0.0)
        ++c;
    else if (m_fromBoundary == Open || t.sD < 0.0)
        return false;
    else
        out.m_atEnd = true;
    if (t.sD < t.D)
        ++c;
    else if (m_toBoundary == Open || t.sD > t.D)
        return false;
    else
        out.m_atEnd = true;
    if (t.uD > 0.0)
        ++c;
    else if (other.m_fromBoundary == Open || t.uD < 0.0)
        return false;
    else
        out.m_atOtherEnd = true;
    if (t.uD < t.D)
        ++c;
    else if (other.m_toBoundary == Open || t.uD > t.D)
        return false;
    else
        out.m_atOtherEnd = true;
    // c is 2, 3 or 4 here: two of the four tests hold strictly whenever
    // D > 0.
    out.m_type = c == 2 ? 1 : (c == 3 ? 2 : 4);
    if (t.negated)
        out.m_type = -out.m_type;
    out.m_ratio = t.RatioOnA();
    out.m_otherRatio = t.RatioOnB();
    out.m_point = Interpolate(out.m_ratio);
    return true;
}

int GR_Segment2d::GetIntersection(const GR_Segment2d& other, Intersection& first, Intersection& second) const
{
    const CrossTerms t(*this, other);
    if (t.D != 0.0) {
        if (t.AnyEndRejects(*this, other))
            return 0;
        FillMeeting(first, *this, t.dA, t.RatioOnA(), other, t.dB, t.RatioOnB());
        return 1;
    }
    if (t.dA.IsZero() || t.dB.IsZero() || t.sD != 0.0 || t.uD != 0.0)
        return 0;
    const ColinearTerms c(*this, other, t.dA);
    if (c.Disjoint(*this, other))
        return 0;
    // B may run against A, so its projections are sorted to order the overlap along A. Closed ends
    // that merely touch also give two meetings, both at the shared point.
    const double lo = std::min(c.p0, c.p1);
    const double hi = std::max(c.p0, c.p1);
    const double M = t.dB.Dot(t.dB);
    // Projections of A's ends give B's parameters of the overlap's ends
    // whichever way B runs.
    const double b0 = Clamp01((m_from - other.m_from).Dot(t.dB), M);
    const double b1 = Clamp01((m_to - other.m_from).Dot(t.dB), M);
    FillMeeting(second, *this, t.dA, Clamp01(hi, c.L), other, t.dB, b1);
    FillMeeting(first, *this, t.dA, Clamp01(lo, c.L), other, t.dB, b0);
    return 2;
}

// End kinds play no part here, so segments touching at open ends still give a meeting with gap 0.
int GR_Segment2d::GetGap(
    const GR_Segment2d& other, const double& maxGapSq, Intersection& first, Intersection& second) const
{
    const CrossTerms t(*this, other);
    if (t.D != 0.0) {
        const bool beforeA = t.sD < 0.0;
        const bool missA = beforeA || t.sD > t.D;
        const bool beforeB = t.uD < 0.0;
        const bool missB = beforeB || t.uD > t.D;
        double pa = 0.0;
        double pb = 0.0;
        double gapSq = 0.0;
        // The crossing point lies within both segments, so the gap stays 0.
        if (!missA && !missB) {
            pa = t.RatioOnA();
            pb = t.RatioOnB();
        } else if (missA && !missB) {
            pa = beforeA ? 0.0 : 1.0;
            gapSq = other.GetDistanceSq(beforeA ? m_from : m_to, pb);
        } else if (missB && !missA) {
            pb = beforeB ? 0.0 : 1.0;
            gapSq = GetDistanceSq(beforeB ? other.m_from : other.m_to, pa);
        } else {
            // Both miss: EndGap starts from A's end nearer the crossing and may move pa into A.
            pa = beforeA ? 0.0 : 1.0;
            gapSq = EndGap(*this, other, pa, pb);
        }
        if (gapSq > maxGapSq)
            return 0;
        FillGap(first, *this, t.dA, pa, other, t.dB, pb, gapSq);
        return 1;
    }
    if (t.dA.IsZero() || t.dB.IsZero())
        return 0;
    double pa1 = 0.0;
    double pb1 = 0.0;
    // Parallel segments are measured from each end of A, which gives the two ends of the stretch
    // where they run side by side.
    const double gap1 = EndGap(*this, other, pa1, pb1);
    if (gap1 > maxGapSq)
        return 0;
    double pa2 = 1.0;
    double pb2 = 0.0;
    const double gap2 = EndGap(*this, other, pa2, pb2);
    FillGap(first, *this, t.dA, pa1, other, t.dB, pb1, gap1);
    // Segments that do not overlap in projection lead both measurements to the same end of A,
    // which is one meeting. Different places mean an overlap, where both gaps are the distance
    // between the lines, so gap2 needs no test of its own.
    if (pa2 == pa1)
        return 1;
    FillGap(second, *this, t.dA, pa2, other, t.dB, pb2, gap2);
    return 2;
}

// Intersection

void GR_Segment2d::Intersection::Swap()
{
    std::swap(m_first, m_second);
    // The gap vector runs from the first point to the second, so it turns round with them.
    m_gap = -m_gap;
}

const GR_Vector2d& GR_Segment2d::Intersection::GetVector(Direction dir) const
{
    switch (dir) {
    case FirstForward:
        return m_first.m_forward;
    case SecondBackward:
        return m_second.m_backward;
    case SecondForward:
        return m_second.m_forward;
    case GapDirection:
        return m_gap;
    default:
        return m_first.m_backward;
    }
}

// Inserts one direction into the sorted list. Zero vectors, as at a curve's end, are left out, and
// the list holds four entries at most.
void GR_Segment2d::Intersection::AddDirection(Direction dir) const
{
    const GR_Vector2d& v = GetVector(dir);
    if (v.IsZero() || m_numDirections >= 4)
        return;
    const GR_Vector2d::VectorLessSignedAngle less;
    int i = m_numDirections;
    // Entries of equal angle move up too, so the new one lands in front of them. The entry before
    // it is strictly less, which is why only the new entry's aligned flag has to be set.
    while (i > 0 && !less(GetVector(m_directions[i - 1].m_direction), v)) {
        m_directions[i] = m_directions[i - 1];
        --i;
    }
    m_directions[i].m_direction = dir;
    m_directions[i].m_alignedWithNext
        = i < m_numDirections ? GetVector(m_directions[i + 1].m_direction).IsAligned(v) : false;
    ++m_numDirections;
}

// Writes the mutable cache from a const method, so one record must not be queried by two threads
// at once.
void GR_Segment2d::Intersection::ComputeDirections() const
{
    m_numDirections = 0;
    // Across a gap the second curve does not pass through the first point, so the gap vector
    // stands in for its two directions.
    if (m_gapSq > 0.0) {
        AddDirection(GapDirection);
    } else {
        AddDirection(SecondForward);
        AddDirection(SecondBackward);
    }
    // Added last so that, among aligned directions, those of the first curve sort ahead of the
    // second's.
    AddDirection(FirstForward);
    AddDirection(FirstBackward);
}

// Gives NoDirection when dir was left out as zero, or when all directions are aligned.
GR_Segment2d::Intersection::Direction GR_Segment2d::Intersection::GetNextNonAlignedDirection(Direction dir) const
{
    ComputeDirections();
    const int n = m_numDirections;
    int i = 0;
    while (i < n && m_directions[i].m_direction != dir)
        ++i;
    if (i == n)
        return NoDirection;
    // Skips the run of directions aligned with dir.
    int j = i;
    while (j < n - 1 && m_directions[j].m_alignedWithNext)
        ++j;
    // The run reaches the end of the list, so the answer wraps round to entry 0. That is a
    // different direction only if some entry before dir starts a new angle after it.
    if (j == n - 1) {
        bool clearBefore = false;
        for (int k = 0; k < i; ++k)
            clearBefore = clearBefore || !m_directions[k].m_alignedWithNext;
        if (!clearBefore)
            return NoDirection;
    }
    return m_directions[(j + 1) % n].m_direction;
}

namespace {

bool IsSecondOrGap(GR_Segment2d::Intersection::Direction d)
{
    return d == GR_Segment2d::Intersection::SecondBackward || d == GR_Segment2d::Intersection::SecondForward
        || d == GR_Segment2d::Intersection::GapDirection;
}

} // namespace

// A smaller parameter is not enough: the second curve, or the gap to it, must also come next
// counter-clockwise after the first curve's backward direction. At the first curve's start that
// direction is zero, so the answer is false.
bool GR_Segment2d::Intersection::IsLess(const Intersection& other) const
{
    if (m_first.m_parameter > other.m_first.m_parameter)
        return false;
    const Direction d1 = GetNextNonAlignedDirection(FirstBackward);
    if (!IsSecondOrGap(d1))
        return false;
    if (other.m_first.m_parameter > m_first.m_parameter)
        return true;
    const Direction d2 = other.GetNextNonAlignedDirection(FirstBackward);
    if (!IsSecondOrGap(d2))
        return true;
    // Both meetings sit at the same parameter, so the angles measured from the backward direction
    // decide.
    return GR_Vector2d::VectorInBetweenAngle()(m_first.m_backward, GetVector(d1), other.GetVector(d2));
}

// The mirror of IsLess: larger parameters win and angles start from the forward direction, which
// is zero at the first curve's end.
bool GR_Segment2d::Intersection::IsGreater(const Intersection& other) const
{
    if (other.m_first.m_parameter > m_first.m_parameter)
        return false;
    const Direction d1 = GetNextNonAlignedDirection(FirstForward);
    if (!IsSecondOrGap(d1))
        return false;
    if (m_first.m_parameter > other.m_first.m_parameter)
        return true;
    const Direction d2 = other.GetNextNonAlignedDirection(FirstForward);
    if (!IsSecondOrGap(d2))
        return true;
    return GR_Vector2d::VectorInBetweenAngle()(m_first.m_forward, GetVector(d1), other.GetVector(d2));
}

bool GR_Segment2d::Intersection::IsLessFrom() const
{
    if (m_gapSq > 0.0) {
        // Swapping a copy makes the second curve the first, with the gap pointing back from it, so
        // FirstBackward below names the second curve's own backward direction.
        Intersection swapped(*this);
        swapped.Swap();
        return swapped.GetNextNonAlignedDirection(GapDirection) == FirstBackward;
    }
    // With A running east and B crossing it northwards, the next direction counter-clockwise after
    // west is south, where B comes from, so this is true.
    return GetNextNonAlignedDirection(FirstBackward) == SecondBackward;
}

bool GR_Segment2d::Intersection::IsGreaterFrom() const
{
    if (m_gapSq > 0.0) {
        Intersection swapped(*this);
        swapped.Swap();
        return swapped.GetNextNonAlignedDirection(GapDirection) == FirstBackward;
    }
    // In that same crossing the next direction after east is north, which is SecondForward, so
    // this is false.
    return GetNextNonAlignedDirection(FirstForward) == SecondBackward;
}
