// Crossings, gaps and ray counts of beziers: both curves are halved until
// they are nearly straight, boxes reject the pairs that cannot meet, and
// the segment operations do the arithmetic on the chords.
//
// The walks below run millions of halvings per second, so they work on a
// plain piece record whose box is built once when the piece is made, with
// the same arithmetic as GR_Bezier2d::SplitAndRound and GR_Box2d: every
// result is bit for bit what the curve and box operations would give.

#include <cmath>
#include <vector>

#include "GR_Bezier2d.h"
#include "GR_Bezier2dIntersectionInfo.h"
#include "GR_CubicRayCount.h"
#include "GR_Segment2d.h"

using Intersection = GR_Segment2d::Intersection;
using Boundary = GR_Constants::Boundary;

namespace {

constexpr Boundary Closed = GR_Constants::Closed;
constexpr Boundary Open = GR_Constants::Open;

// Halving shrinks a curve's box about twofold, so curves of the drawing
// world are straight enough after about a dozen halvings, and even two
// coincident cubics twice the world's size are walked in under 30,000 steps.
// Past these bounds (curves far larger than the world) pieces are taken as
// straight, so that every walk ends quickly; pieces with non-finite
// coordinates take no part at all.
constexpr int MaxSplitDepth = 24;
constexpr int MaxWalkSteps = 1 << 16;

// GR_Box2d::AddClosed and AddOpen, inline.
inline void AddToBox(GR_Box2d& box, const GR_Point2d& p, Boundary kind)
{
    if (box.m_empty) {
        box.m_empty = false;
        box.m_min = box.m_max = p;
        box.m_minXBoundary = box.m_minYBoundary = box.m_maxXBoundary = box.m_maxYBoundary = kind;
        return;
    }
    if (kind == Closed) {
        if (p.m_x <= box.m_min.m_x) {
            box.m_min.m_x = p.m_x;
            box.m_minXBoundary = Closed;
        }
        if (p.m_y <= box.m_min.m_y) {
            box.m_min.m_y = p.m_y;
            box.m_minYBoundary = Closed;
        }
        if (p.m_x >= box.m_max.m_x) {
            box.m_max.m_x = p.m_x;
            box.m_maxXBoundary = Closed;
        }
        if (p.m_y >= box.m_max.m_y) {
            box.m_max.m_y = p.m_y;
            box.m_maxYBoundary = Closed;
        }
        return;
    }
    if (p.m_x < box.m_min.m_x) {
        box.m_min.m_x = p.m_x;
        box.m_minXBoundary = Open;
    } else if (p.m_x > box.m_max.m_x) {
        box.m_max.m_x = p.m_x;
        box.m_maxXBoundary = Open;
    }
    if (p.m_y < box.m_min.m_y) {
        box.m_min.m_y = p.m_y;
        box.m_minYBoundary = Open;
    } else if (p.m_y > box.m_max.m_y) {
        box.m_max.m_y = p.m_y;
        box.m_maxYBoundary = Open;
    }
}

// GR_Box2d::IsIntersecting, inline.
inline bool Apart(double low, Boundary lowKind, double high, Boundary highKind)
{
    return (lowKind == Closed && highKind == Closed) ? low > high : low >= high;
}

inline bool BoxesIntersect(const GR_Box2d& a, const GR_Box2d& b)
{
    if (a.m_empty || b.m_empty)
        return false;
    return !Apart(a.m_min.m_x, a.m_minXBoundary, b.m_max.m_x, b.m_maxXBoundary)
        && !Apart(a.m_min.m_y, a.m_minYBoundary, b.m_max.m_y, b.m_maxYBoundary)
        && !Apart(b.m_min.m_x, b.m_minXBoundary, a.m_max.m_x, a.m_maxXBoundary)
        && !Apart(b.m_min.m_y, b.m_minYBoundary, a.m_max.m_y, a.m_maxYBoundary);
}

inline bool IsFinite(const GR_Box2d& box)
{
    return std::isfinite(box.m_min.m_x) && std::isfinite(box.m_min.m_y) && std::isfinite(box.m_max.m_x)
        && std::isfinite(box.m_max.m_y);
}

// One piece of a curve being halved: its control points, its range on the
// uncut curve, its end kinds and its control box.
struct Piece
{
    GR_Point2d p[GR_Bezier2d::MaxDegree + 1];
    double t0 = 0.0;
    double t1 = 1.0;
    unsigned degree = 0;
    Boundary from = Closed;
    Boundary to = Closed;
    GR_Box2d box;
    // The box is not empty and finite.
    bool usable = false;

    Piece() = default;
    explicit Piece(const GR_Bezier2d& curve)
        : t0(curve.m_fromParameter)
        , t1(curve.m_toParameter)
        , degree(curve.m_degree)
        , from(curve.m_fromBoundary)
        , to(curve.m_toBoundary)
    {
        for (unsigned i = 0; i <= degree; ++i)
            p[i] = curve.m_points[i];
        // The curve's own box, cached or not, as its operations would see
        // it; a stale cache is filled as GetBoxRef would fill it.
        if (curve.m_box.m_empty) {
            ComputeBox();
            curve.m_box = box;
        } else {
            SetBox(curve.m_box);
        }
    }

    void SetBox(const GR_Box2d& b)
    {
        box = b;
        usable = !box.m_empty && IsFinite(box);
    }

    void ComputeBox()
    {
        if (from == Closed && to == Closed) {
            // AddClosed on every point: the same comparisons, without the
            // side kinds, which all stay closed.
            box.m_empty = false;
            box.m_min = box.m_max = p[0];
            box.m_minXBoundary = box.m_minYBoundary = box.m_maxXBoundary = box.m_maxYBoundary = Closed;
            for (unsigned i = 1; i <= degree; ++i) {
                const GR_Point2d& q = p[i];
                box.m_min.m_x = q.m_x <= box.m_min.m_x ? q.m_x : box.m_min.m_x;
                box.m_min.m_y = q.m_y <= box.m_min.m_y ? q.m_y : box.m_min.m_y;
                box.m_max.m_x = q.m_x >= box.m_max.m_x ? q.m_x : box.m_max.m_x;
                box.m_max.m_y = q.m_y >= box.m_max.m_y ? q.m_y : box.m_max.m_y;
            }
            usable = IsFinite(box);
            return;
        }
        GR_Box2d b;
        AddToBox(b, p[0], from);
        for (unsigned i = 1; i < degree; ++i)
            AddToBox(b, p[i], Closed);
        AddToBox(b, p[degree], to);
        SetBox(b);
    }

    bool NeedsSubdivision() const
    {
        return degree > 1
            && 2.0 * ((box.m_max.m_x - box.m_min.m_x) + (box.m_max.m_y - box.m_min.m_y))
            >= GR_Constants::SubdivisionPerimeter;
    }

    GR_Segment2d Chord() const { return GR_Segment2d(p[0], from, p[degree], to); }

    // A chord ratio as a parameter of the curve the piece was cut from.
    double Map(double ratio) const { return (1.0 - ratio) * t0 + ratio * t1; }

    GR_Bezier2d ToCurve() const
    {
        GR_Bezier2d c(degree, from, to);
        for (unsigned i = 0; i <= degree; ++i)
            c.m_points[i] = p[i];
        c.m_fromParameter = t0;
        c.m_toParameter = t1;
        return c;
    }
};

inline GR_Point2d Lerp(const GR_Point2d& a, const GR_Point2d& b, double u)
{
    return a + u * (b - a);
}

inline void RoundToGrid(GR_Point2d& p)
{
    constexpr double step = GR_Constants::GridStep;
    p.m_x = std::floor(p.m_x / step + 0.5) * step;
    p.m_y = std::floor(p.m_y / step + 0.5) * step;
}

// GR_Bezier2d::SplitAndRound at 0.5: the de Casteljau steps of TruncateFrom
// and TruncateTo, the cut point rounded onto the grid and shared.
void Halve(const Piece& c, Piece& first, Piece& second)
{
    constexpr double u = 0.5;
    const unsigned n = c.degree;
    first.degree = second.degree = n;
    if (n == 3) {
        // Both truncations compute these six points, each the same way.
        const GR_Point2d m01 = Lerp(c.p[0], c.p[1], u);
        const GR_Point2d m12 = Lerp(c.p[1], c.p[2], u);
        const GR_Point2d m23 = Lerp(c.p[2], c.p[3], u);
        const GR_Point2d m012 = Lerp(m01, m12, u);
        const GR_Point2d m123 = Lerp(m12, m23, u);
        const GR_Point2d m0123 = Lerp(m012, m123, u);
        first.p[0] = c.p[0];
        first.p[1] = m01;
        first.p[2] = m012;
        first.p[3] = m0123;
        second.p[0] = m0123;
        second.p[1] = m123;
        second.p[2] = m23;
        second.p[3] = c.p[3];
    } else {
        for (unsigned i = 0; i <= n; ++i)
            first.p[i] = second.p[i] = c.p[i];
        for (unsigned j = 0; j < n; ++j)
            for (unsigned i = n; i >= j + 1; --i)
                first.p[i] = Lerp(first.p[i - 1], first.p[i], u);
        for (unsigned i = 0; i < n; ++i)
            for (unsigned j = 0; j + i < n; ++j)
                second.p[j] = Lerp(second.p[j], second.p[j + 1], u);
    }
    const double middle = (1.0 - u) * c.t0 + u * c.t1;
    first.t0 = c.t0;
    first.t1 = middle;
    second.t0 = middle;
    second.t1 = c.t1;
    first.from = c.from;
    first.to = Closed;
    second.from = Closed;
    second.to = c.to;
    RoundToGrid(second.p[0]);
    first.p[n] = second.p[0];
    first.ComputeBox();
    second.ComputeBox();
}

// The steps one operation may still take; shared by all its recursion.
struct WalkBudget
{
    int steps = MaxWalkSteps;

    // Counts one step; whether the piece is to be halved.
    bool NeedsSplit(const Piece& piece, int depth)
    {
        return --steps > 0 && depth < MaxSplitDepth && piece.NeedsSubdivision();
    }
};

// Whether the boxes of two pieces meet, the first grown by margin (gap
// searches). Pieces with non-finite coordinates take no part.
inline bool BoxesMeet(const Piece& a, const Piece& b, double margin)
{
    if (!a.usable || !b.usable)
        return false;
    if (margin > 0.0) {
        GR_Box2d grown = a.box;
        grown.m_min -= GR_Vector2d(margin, margin);
        grown.m_max += GR_Vector2d(margin, margin);
        return BoxesIntersect(grown, b.box);
    }
    return BoxesIntersect(a.box, b.box);
}

// Walks the pairs of nearly straight pieces of two curves whose boxes meet,
// in the order of the subdivision scheme (first halves first, the first
// curve staying first), and sums what the leaf returns. Prune may drop a
// piece of the first curve before its box is looked at.
template <class Prune, class Leaf>
int WalkPairs(WalkBudget& budget, const Piece& a, int depthA, const Piece& b, int depthB, double margin,
    const Prune& prune, const Leaf& leaf)
{
    if (prune(a) || !BoxesMeet(a, b, margin))
        return 0;
    const bool splitA = budget.NeedsSplit(a, depthA);
    const bool splitB = budget.NeedsSplit(b, depthB);
    if (splitA && splitB) {
        Piece a1, a2, b1, b2;
        Halve(a, a1, a2);
        Halve(b, b1, b2);
        int sum = WalkPairs(budget, a1, depthA + 1, b1, depthB + 1, margin, prune, leaf);
        sum += WalkPairs(budget, a1, depthA + 1, b2, depthB + 1, margin, prune, leaf);
        sum += WalkPairs(budget, a2, depthA + 1, b1, depthB + 1, margin, prune, leaf);
        sum += WalkPairs(budget, a2, depthA + 1, b2, depthB + 1, margin, prune, leaf);
        return sum;
    }
    if (splitA) {
        Piece a1, a2;
        Halve(a, a1, a2);
        return WalkPairs(budget, a1, depthA + 1, b, depthB, margin, prune, leaf)
            + WalkPairs(budget, a2, depthA + 1, b, depthB, margin, prune, leaf);
    }
    if (splitB) {
        Piece b1, b2;
        Halve(b, b1, b2);
        return WalkPairs(budget, a, depthA, b1, depthB + 1, margin, prune, leaf)
            + WalkPairs(budget, a, depthA, b2, depthB + 1, margin, prune, leaf);
    }
    return leaf(a, b);
}

struct NoPrune
{
    bool operator()(const Piece&) const { return false; }
};

// Appends every crossing of the chords of two pieces.
struct CollectCrossings
{
    std::vector<Intersection>& list;

    int operator()(const Piece& a, const Piece& b) const
    {
        Intersection meetings[2];
        const int n = a.Chord().GetIntersection(b.Chord(), meetings[0], meetings[1]);
        for (int i = 0; i < n; ++i) {
            Intersection& m = meetings[i];
            m.m_first.m_parameter = a.Map(m.m_first.m_parameter);
            m.m_second.m_parameter = b.Map(m.m_second.m_parameter);
            list.push_back(m);
        }
        return n;
    }
};

int CrossingsOfPieces(
    WalkBudget& budget, const Piece& a, int depthA, const Piece& b, int depthB, std::vector<Intersection>& list)
{
    return WalkPairs(budget, a, depthA, b, depthB, 0.0, NoPrune(), CollectCrossings {list});
}

int SelfCrossings(WalkBudget& budget, const Piece& curve, int depth, std::vector<Intersection>& list)
{
    // Only a loop crosses itself; the loop test and the walk's bounds end
    // the recursion.
    if (curve.degree <= 1 || !curve.usable || curve.ToCurve().GetCurveCharacteristic() != 4
        || !budget.NeedsSplit(curve, depth))
        return 0;
    Piece first, second;
    Halve(curve, first, second);
    // The shared point belongs to the first half only, so that it is not
    // taken for a crossing of the halves.
    second.from = Open;
    second.ComputeBox();
    if (int n = SelfCrossings(budget, first, depth + 1, list))
        return n;
    if (int n = SelfCrossings(budget, second, depth + 1, list))
        return n;
    return CrossingsOfPieces(budget, first, depth + 1, second, depth + 1, list);
}

int CrossingsWithSegment(WalkBudget& budget, const Piece& curve, int depth, const GR_Segment2d& segment,
    const GR_Box2d& segmentBox, std::vector<Intersection>& list)
{
    if (!curve.usable || !BoxesIntersect(segmentBox, curve.box))
        return 0;
    if (budget.NeedsSplit(curve, depth)) {
        Piece first, second;
        Halve(curve, first, second);
        return CrossingsWithSegment(budget, first, depth + 1, segment, segmentBox, list)
            + CrossingsWithSegment(budget, second, depth + 1, segment, segmentBox, list);
    }
    Intersection meetings[2];
    const int n = curve.Chord().GetIntersection(segment, meetings[0], meetings[1]);
    for (int i = 0; i < n; ++i) {
        // The segment's own ratio stays as it is.
        meetings[i].m_first.m_parameter = curve.Map(meetings[i].m_first.m_parameter);
        list.push_back(meetings[i]);
    }
    return n;
}

int CountRayCrossings(WalkBudget& budget, const Piece& curve, int depth, const GR_Segment2d& ray,
    const GR_Box2d& rayBox, bool& atEnd, double& nearest)
{
    if (!curve.usable || !BoxesIntersect(rayBox, curve.box))
        return 0;
    if (budget.NeedsSplit(curve, depth)) {
        Piece first, second;
        Halve(curve, first, second);
        return CountRayCrossings(budget, first, depth + 1, ray, rayBox, atEnd, nearest)
            + CountRayCrossings(budget, second, depth + 1, ray, rayBox, atEnd, nearest);
    }
    GR_Segment2d::IntersectionType crossing;
    if (!ray.GetNonColinearIntersection(curve.Chord(), crossing))
        return 0;
    if (crossing.m_atEnd)
        atEnd = true;
    if (crossing.m_ratio < nearest)
        nearest = crossing.m_ratio;
    return crossing.m_type;
}

// The ray count of a cubic with both ends closed, the case of every path
// containment test: the same walk as CountRayCrossings on a leaner piece
// that carries only what the count reads (points and a closed box).
struct RayCubic
{
    GR_Point2d p[4];
    double minX, minY, maxX, maxY;

    void ComputeBox()
    {
        ComputeY();
        ComputeX();
    }
    void ComputeX()
    {
        minX = maxX = p[0].m_x;
        for (unsigned i = 1; i < 4; ++i) {
            minX = p[i].m_x <= minX ? p[i].m_x : minX;
            maxX = p[i].m_x >= maxX ? p[i].m_x : maxX;
        }
    }
    void ComputeY()
    {
        minY = maxY = p[0].m_y;
        for (unsigned i = 1; i < 4; ++i) {
            minY = p[i].m_y <= minY ? p[i].m_y : minY;
            maxY = p[i].m_y >= maxY ? p[i].m_y : maxY;
        }
    }
    // The y half of Meets: most halves of a curve crossing a horizontal ray
    // lie above or below it, and their x range is then never needed.
    bool MeetsY(const GR_Box2d& b) const
    {
        return !Apart(minY, Closed, b.m_max.m_y, b.m_maxYBoundary)
            && !Apart(b.m_min.m_y, b.m_minYBoundary, maxY, Closed);
    }
    bool Usable() const
    {
        return std::isfinite(minX) && std::isfinite(minY) && std::isfinite(maxX) && std::isfinite(maxY);
    }
    bool Meets(const GR_Box2d& b) const
    {
        return !Apart(minX, Closed, b.m_max.m_x, b.m_maxXBoundary)
            && !Apart(minY, Closed, b.m_max.m_y, b.m_maxYBoundary)
            && !Apart(b.m_min.m_x, b.m_minXBoundary, maxX, Closed)
            && !Apart(b.m_min.m_y, b.m_minYBoundary, maxY, Closed);
    }
    bool NeedsSubdivision() const
    {
        return 2.0 * ((maxX - minX) + (maxY - minY)) >= GR_Constants::SubdivisionPerimeter;
    }
    void Halve(RayCubic& first, RayCubic& second) const
    {
        constexpr double u = 0.5;
        const GR_Point2d m01 = Lerp(p[0], p[1], u);
        const GR_Point2d m12 = Lerp(p[1], p[2], u);
        const GR_Point2d m23 = Lerp(p[2], p[3], u);
        const GR_Point2d m012 = Lerp(m01, m12, u);
        const GR_Point2d m123 = Lerp(m12, m23, u);
        GR_Point2d m0123 = Lerp(m012, m123, u);
        RoundToGrid(m0123);
        first.p[0] = p[0];
        first.p[1] = m01;
        first.p[2] = m012;
        first.p[3] = m0123;
        second.p[0] = m0123;
        second.p[1] = m123;
        second.p[2] = m23;
        second.p[3] = p[3];
    }
};

// Computes the box of a half, y first, and tells whether it meets the ray's
// box and is finite, as the walk's box test does.
inline bool TakesPart(RayCubic& piece, const GR_Box2d& rayBox)
{
    piece.ComputeY();
    if (!piece.MeetsY(rayBox))
        return false;
    piece.ComputeX();
    return piece.Meets(rayBox) && piece.Usable();
}

// The walk of CountRayCrossings from a piece that passed the box test. A
// piece with one half taking part goes on with that half in a loop; the
// halves are visited, and the budget spent, in the same order as by the
// recursion.
int WalkRayCrossings(WalkBudget& budget, RayCubic piece, int depth, const GR_Segment2d& ray, const GR_Box2d& rayBox,
    bool& atEnd, double& nearest)
{
    int sum = 0;
    for (;;) {
        if (!(--budget.steps > 0 && depth < MaxSplitDepth && piece.NeedsSubdivision())) {
            GR_Segment2d::IntersectionType crossing;
            if (!ray.GetNonColinearIntersection(GR_Segment2d(piece.p[0], piece.p[3]), crossing))
                return sum;
            if (crossing.m_atEnd)
                atEnd = true;
            if (crossing.m_ratio < nearest)
                nearest = crossing.m_ratio;
            return sum + crossing.m_type;
        }
        RayCubic first, second;
        piece.Halve(first, second);
        const bool firstTakesPart = TakesPart(first, rayBox);
        const bool secondTakesPart = TakesPart(second, rayBox);
        ++depth;
        if (firstTakesPart && secondTakesPart) {
            sum += WalkRayCrossings(budget, first, depth, ray, rayBox, atEnd, nearest);
            piece = second;
        } else if (firstTakesPart) {
            piece = first;
        } else if (secondTakesPart) {
            piece = second;
        } else {
            return sum;
        }
    }
}

int CountRayCrossings(WalkBudget& budget, const RayCubic& curve, const GR_Segment2d& ray, const GR_Box2d& rayBox,
    bool& atEnd, double& nearest)
{
    if (!curve.Meets(rayBox) || !curve.Usable())
        return 0;
    return WalkRayCrossings(budget, curve, 0, ray, rayBox, atEnd, nearest);
}

// The first (or last) crossing or gap beyond a bound: the search of the
// four static steps, differing only in direction and in what the chords
// are asked.
struct Search
{
    GR_Bezier2d::IntersectionInfo& info;
    bool last;
    bool gaps;

    double Bound() const { return info.m_bound.m_first.m_parameter; }
    double Best() const { return info.m_best.m_first.m_parameter; }

    bool operator()(const Piece& piece) const
    {
        return last ? (piece.t0 >= Bound() || Best() > piece.t1) : (Bound() >= piece.t1 || piece.t0 > Best());
    }

    bool InWindow(double parameter) const
    {
        return last ? (Best() <= parameter && parameter < Bound()) : (Bound() < parameter && parameter <= Best());
    }

    int operator()(const Piece& a, const Piece& b) const
    {
        const GR_Segment2d chordA = a.Chord();
        const GR_Segment2d chordB = b.Chord();
        Intersection candidates[2];
        const int n = gaps ? chordA.GetGap(chordB, info.m_gapDistanceSq, candidates[0], candidates[1])
                           : chordA.GetIntersection(chordB, candidates[0], candidates[1]);
        int improved = 0;
        for (int i = 0; i < n; ++i) {
            Intersection& c = candidates[i];
            const double ratioA = c.m_first.m_parameter;
            const double ratioB = c.m_second.m_parameter;
            const double parameterA = a.Map(ratioA);
            const double parameterB = b.Map(ratioB);
            if (!InWindow(parameterA))
                continue;
            // At a chord's end the chord's direction is not the curve's: take
            // the point and its directions from the complete curve.
            if (ratioA == 0.0 || ratioA == 1.0)
                info.m_first->EvaluateAndRound(parameterA, c.m_first);
            else
                c.m_first.m_parameter = parameterA;
            if (ratioB == 0.0 || ratioB == 1.0)
                info.m_second->EvaluateAndRound(parameterB, c.m_second);
            else
                c.m_second.m_parameter = parameterB;
            const bool better = last ? c.IsGreater(info.m_best) : c.IsLess(info.m_best);
            if (better && (!gaps || info.m_gapTest->IsValid(c))) {
                info.m_best = c;
                improved = 1;
            }
        }
        return improved;
    }
};

bool RunSearch(const Piece& first, const Piece& second, GR_Bezier2d::IntersectionInfo& info, bool last, bool gaps)
{
    const Search search {info, last, gaps};
    const double margin = gaps ? info.m_gapDistance : 0.0;
    WalkBudget budget;
    return WalkPairs(budget, first, 0, second, 0, margin, search, search) > 0;
}

// The entry points: a quick refusal, then a search on an info record of
// their own whose bound is clamped to the curve's range, so that a meeting
// exactly at the curve's start (end, for the last one) never counts.
bool EnterSearch(const GR_Bezier2d& curve, const GR_Bezier2d& other, const Intersection& bound, double gap,
    const GR_Bezier2d::GapTest& test, Intersection& best, bool last, bool gaps)
{
    const double b = bound.m_first.m_parameter;
    const double limit = best.m_first.m_parameter;
    if (last ? (curve.m_fromParameter >= b || limit > curve.m_toParameter)
             : (b >= curve.m_toParameter || curve.m_fromParameter > limit))
        return false;
    const Piece first(curve);
    const Piece second(other);
    if (!BoxesMeet(first, second, gaps ? gap : 0.0))
        return false;
    GR_Bezier2d::IntersectionInfo info(&curve, &other, &test);
    if (gaps) {
        info.m_gapDistance = gap;
        info.m_gapDistanceSq = gap * gap;
    }
    info.m_bound = bound;
    info.m_best = best;
    double& clamped = info.m_bound.m_first.m_parameter;
    if (last ? clamped > curve.m_toParameter : clamped < curve.m_fromParameter)
        clamped = last ? curve.m_toParameter : curve.m_fromParameter;
    if (!RunSearch(first, second, info, last, gaps))
        return false;
    best = info.m_best;
    return true;
}

} // namespace

int GR_Bezier2d::GetIntersections(const GR_Segment2d& segment, std::vector<Intersection>& list) const
{
    const GR_Box2d segmentBox = segment.GetBox();
    if (!IsFinite(segmentBox))
        return 0;
    WalkBudget budget;
    return CrossingsWithSegment(budget, Piece(*this), 0, segment, segmentBox, list);
}

int GR_Bezier2d::GetIntersections(const GR_Bezier2d& other, std::vector<Intersection>& list) const
{
    WalkBudget budget;
    return CrossingsOfPieces(budget, Piece(*this), 0, Piece(other), 0, list);
}

int GR_Bezier2d::GetIntersections(std::vector<Intersection>& list) const
{
    WalkBudget budget;
    return SelfCrossings(budget, Piece(*this), 0, list);
}

bool GR_Bezier2d::GetMinIntersection(const GR_Bezier2d& other, const Intersection& bound, Intersection& best) const
{
    const GapTest anyGap;
    return EnterSearch(*this, other, bound, 0.0, anyGap, best, false, false);
}

bool GR_Bezier2d::GetMaxIntersection(const GR_Bezier2d& other, const Intersection& bound, Intersection& best) const
{
    const GapTest anyGap;
    return EnterSearch(*this, other, bound, 0.0, anyGap, best, true, false);
}

bool GR_Bezier2d::GetMinGap(const GR_Bezier2d& other, const Intersection& bound, const double& gap, const GapTest& test,
    Intersection& best) const
{
    return EnterSearch(*this, other, bound, gap, test, best, false, true);
}

bool GR_Bezier2d::GetMaxGap(const GR_Bezier2d& other, const Intersection& bound, const double& gap, const GapTest& test,
    Intersection& best) const
{
    return EnterSearch(*this, other, bound, gap, test, best, true, true);
}

bool GR_Bezier2d::GetMinIntersection(const GR_Bezier2d& first, const GR_Bezier2d& second, IntersectionInfo& info)
{
    return RunSearch(Piece(first), Piece(second), info, false, false);
}

bool GR_Bezier2d::GetMaxIntersection(const GR_Bezier2d& first, const GR_Bezier2d& second, IntersectionInfo& info)
{
    return RunSearch(Piece(first), Piece(second), info, true, false);
}

bool GR_Bezier2d::GetMinGap(const GR_Bezier2d& first, const GR_Bezier2d& second, IntersectionInfo& info)
{
    return RunSearch(Piece(first), Piece(second), info, false, true);
}

bool GR_Bezier2d::GetMaxGap(const GR_Bezier2d& first, const GR_Bezier2d& second, IntersectionInfo& info)
{
    return RunSearch(Piece(first), Piece(second), info, true, true);
}

int GR_Bezier2d::RecursiveCountDirectedIntersections(const GR_Segment2d& ray, bool& atEnd, double& nearest) const
{
    const GR_Box2d rayBox = ray.GetBox();
    if (!IsFinite(rayBox))
        return 0;
    WalkBudget budget;
    if (m_degree == 3 && m_fromBoundary == Closed && m_toBoundary == Closed && m_box.m_empty) {
        RayCubic cubic;
        for (unsigned i = 0; i < 4; ++i)
            cubic.p[i] = m_points[i];
        cubic.ComputeBox();
        return CountRayCrossings(budget, cubic, ray, rayBox, atEnd, nearest);
    }
    return CountRayCrossings(budget, Piece(*this), 0, ray, rayBox, atEnd, nearest);
}

int GR_CountCubicRayCrossings(const GR_Point2d (&points)[4], const GR_Box2d& controlBox, const GR_Segment2d& ray,
    const GR_Box2d& rayBox, bool& atEnd, double& nearest)
{
    RayCubic cubic;
    for (unsigned i = 0; i < 4; ++i)
        cubic.p[i] = points[i];
    cubic.minX = controlBox.m_min.m_x;
    cubic.minY = controlBox.m_min.m_y;
    cubic.maxX = controlBox.m_max.m_x;
    cubic.maxY = controlBox.m_max.m_y;
    WalkBudget budget;
    return CountRayCrossings(budget, cubic, ray, rayBox, atEnd, nearest);
}
