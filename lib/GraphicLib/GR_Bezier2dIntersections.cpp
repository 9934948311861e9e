// Crossings, gaps and ray counts of beziers: both curves are halved until
// they are nearly straight, boxes reject the pairs that cannot meet, and
// the segment operations do the arithmetic on the chords.

#include <cmath>
#include <vector>

#include "GR_Bezier2d.h"
#include "GR_Bezier2dIntersectionInfo.h"
#include "GR_Segment2d.h"

using Intersection = GR_Segment2d::Intersection;

namespace {

// Halving shrinks a curve's box about twofold, so curves of the drawing
// world are straight enough after about a dozen halvings, and even two
// coincident cubics twice the world's size are walked in under 30,000 steps.
// Past these bounds (curves far larger than the world) pieces are taken as
// straight, so that every walk ends quickly; pieces with non-finite
// coordinates take no part at all.
constexpr int MaxSplitDepth = 24;
constexpr int MaxWalkSteps = 1 << 16;

// The steps one operation may still take; shared by all its recursion.
struct WalkBudget
{
    int steps = MaxWalkSteps;

    // Counts one step; whether the piece is to be halved.
    bool NeedsSplit(const GR_Bezier2d& curve, int depth)
    {
        return --steps > 0 && depth < MaxSplitDepth && curve.NeedsSubdivision();
    }
};

GR_Segment2d Chord(const GR_Bezier2d& curve)
{
    return GR_Segment2d(curve.GetFromPoint(), curve.m_fromBoundary, curve.GetToPoint(), curve.m_toBoundary);
}

// A chord ratio as a parameter of the curve the piece was cut from.
double MapParameter(const GR_Bezier2d& curve, double ratio)
{
    return (1.0 - ratio) * curve.m_fromParameter + ratio * curve.m_toParameter;
}

bool IsFinite(const GR_Box2d& box)
{
    return std::isfinite(box.m_min.m_x) && std::isfinite(box.m_min.m_y) && std::isfinite(box.m_max.m_x)
        && std::isfinite(box.m_max.m_y);
}

bool CanTakePart(const GR_Bezier2d& curve)
{
    const GR_Box2d& box = curve.GetBoxRef();
    return !box.m_empty && IsFinite(box);
}

GR_Bezier2d Piece(const GR_Bezier2d& curve)
{
    return GR_Bezier2d(curve.m_degree, curve.m_fromBoundary, curve.m_toBoundary);
}

// Whether the boxes of two curves meet, the first grown by margin (gap
// searches). Curves with non-finite coordinates take no part.
bool BoxesMeet(const GR_Bezier2d& a, const GR_Bezier2d& b, double margin)
{
    if (!CanTakePart(a) || !CanTakePart(b))
        return false;
    if (margin > 0.0) {
        GR_Box2d grown = a.GetBoxRef();
        grown.Enlarge(margin);
        return grown.IsIntersecting(b.GetBoxRef());
    }
    return a.GetBoxRef().IsIntersecting(b.GetBoxRef());
}

// Walks the pairs of nearly straight pieces of two curves whose boxes meet,
// in the order of the subdivision scheme (first halves first, the first
// curve staying first), and sums what the leaf returns. Prune may drop a
// piece of the first curve before its box is looked at.
template <class Prune, class Leaf>
int WalkPairs(WalkBudget& budget, const GR_Bezier2d& a, int depthA, const GR_Bezier2d& b, int depthB, double margin,
    Prune& prune, Leaf& leaf)
{
    if (prune(a) || !BoxesMeet(a, b, margin))
        return 0;
    const bool splitA = budget.NeedsSplit(a, depthA);
    const bool splitB = budget.NeedsSplit(b, depthB);
    if (splitA && splitB) {
        GR_Bezier2d a1 = Piece(a), a2 = Piece(a), b1 = Piece(b), b2 = Piece(b);
        a.SplitAndRound(0.5, a1, a2);
        b.SplitAndRound(0.5, b1, b2);
        int sum = WalkPairs(budget, a1, depthA + 1, b1, depthB + 1, margin, prune, leaf);
        sum += WalkPairs(budget, a1, depthA + 1, b2, depthB + 1, margin, prune, leaf);
        sum += WalkPairs(budget, a2, depthA + 1, b1, depthB + 1, margin, prune, leaf);
        sum += WalkPairs(budget, a2, depthA + 1, b2, depthB + 1, margin, prune, leaf);
        return sum;
    }
    if (splitA) {
        GR_Bezier2d a1 = Piece(a), a2 = Piece(a);
        a.SplitAndRound(0.5, a1, a2);
        return WalkPairs(budget, a1, depthA + 1, b, depthB, margin, prune, leaf)
            + WalkPairs(budget, a2, depthA + 1, b, depthB, margin, prune, leaf);
    }
    if (splitB) {
        GR_Bezier2d b1 = Piece(b), b2 = Piece(b);
        b.SplitAndRound(0.5, b1, b2);
        return WalkPairs(budget, a, depthA, b1, depthB + 1, margin, prune, leaf)
            + WalkPairs(budget, a, depthA, b2, depthB + 1, margin, prune, leaf);
    }
    return leaf(a, b);
}

struct NoPrune
{
    bool operator()(const GR_Bezier2d&) const { return false; }
};

// Appends every crossing of the chords of two pieces.
struct CollectCrossings
{
    std::vector<Intersection>& list;

    int operator()(const GR_Bezier2d& a, const GR_Bezier2d& b) const
    {
        Intersection meetings[2];
        const int n = Chord(a).GetIntersection(Chord(b), meetings[0], meetings[1]);
        for (int i = 0; i < n; ++i) {
            Intersection& m = meetings[i];
            m.m_first.m_parameter = MapParameter(a, m.m_first.m_parameter);
            m.m_second.m_parameter = MapParameter(b, m.m_second.m_parameter);
            list.push_back(m);
        }
        return n;
    }
};

int CrossingsOfPieces(WalkBudget& budget, const GR_Bezier2d& a, int depthA, const GR_Bezier2d& b, int depthB,
    std::vector<Intersection>& list)
{
    NoPrune prune;
    CollectCrossings leaf {list};
    return WalkPairs(budget, a, depthA, b, depthB, 0.0, prune, leaf);
}

int SelfCrossings(WalkBudget& budget, const GR_Bezier2d& curve, int depth, std::vector<Intersection>& list)
{
    // Only a loop crosses itself; the loop test and the walk's bounds end
    // the recursion.
    if (curve.m_degree <= 1 || !CanTakePart(curve) || curve.GetCurveCharacteristic() != 4
        || !budget.NeedsSplit(curve, depth))
        return 0;
    GR_Bezier2d first = Piece(curve), second = Piece(curve);
    curve.SplitAndRound(0.5, first, second);
    // The shared point belongs to the first half only, so that it is not
    // taken for a crossing of the halves.
    second.m_fromBoundary = GR_Constants::Open;
    second.MarkBoxStale();
    if (int n = SelfCrossings(budget, first, depth + 1, list))
        return n;
    if (int n = SelfCrossings(budget, second, depth + 1, list))
        return n;
    return CrossingsOfPieces(budget, first, depth + 1, second, depth + 1, list);
}

int CrossingsWithSegment(WalkBudget& budget, const GR_Bezier2d& curve, int depth, const GR_Segment2d& segment,
    const GR_Box2d& segmentBox, std::vector<Intersection>& list)
{
    if (!CanTakePart(curve) || !segmentBox.IsIntersecting(curve.GetBoxRef()))
        return 0;
    if (budget.NeedsSplit(curve, depth)) {
        GR_Bezier2d first = Piece(curve), second = Piece(curve);
        curve.SplitAndRound(0.5, first, second);
        return CrossingsWithSegment(budget, first, depth + 1, segment, segmentBox, list)
            + CrossingsWithSegment(budget, second, depth + 1, segment, segmentBox, list);
    }
    Intersection meetings[2];
    const int n = Chord(curve).GetIntersection(segment, meetings[0], meetings[1]);
    for (int i = 0; i < n; ++i) {
        // The segment's own ratio stays as it is.
        meetings[i].m_first.m_parameter = MapParameter(curve, meetings[i].m_first.m_parameter);
        list.push_back(meetings[i]);
    }
    return n;
}

int CountRayCrossings(WalkBudget& budget, const GR_Bezier2d& curve, int depth, const GR_Segment2d& ray,
    const GR_Box2d& rayBox, bool& atEnd, double& nearest)
{
    if (!CanTakePart(curve) || !rayBox.IsIntersecting(curve.GetBoxRef()))
        return 0;
    if (budget.NeedsSplit(curve, depth)) {
        GR_Bezier2d first = Piece(curve), second = Piece(curve);
        curve.SplitAndRound(0.5, first, second);
        return CountRayCrossings(budget, first, depth + 1, ray, rayBox, atEnd, nearest)
            + CountRayCrossings(budget, second, depth + 1, ray, rayBox, atEnd, nearest);
    }
    GR_Segment2d::IntersectionType crossing;
    if (!ray.GetNonColinearIntersection(Chord(curve), crossing))
        return 0;
    if (crossing.m_atEnd)
        atEnd = true;
    if (crossing.m_ratio < nearest)
        nearest = crossing.m_ratio;
    return crossing.m_type;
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

    bool operator()(const GR_Bezier2d& piece) const
    {
        return last ? (piece.m_fromParameter >= Bound() || Best() > piece.m_toParameter)
                    : (Bound() >= piece.m_toParameter || piece.m_fromParameter > Best());
    }

    bool InWindow(double parameter) const
    {
        return last ? (Best() <= parameter && parameter < Bound()) : (Bound() < parameter && parameter <= Best());
    }

    int operator()(const GR_Bezier2d& a, const GR_Bezier2d& b) const
    {
        const GR_Segment2d chordA = Chord(a);
        const GR_Segment2d chordB = Chord(b);
        Intersection candidates[2];
        const int n = gaps ? chordA.GetGap(chordB, info.m_gapDistanceSq, candidates[0], candidates[1])
                           : chordA.GetIntersection(chordB, candidates[0], candidates[1]);
        int improved = 0;
        for (int i = 0; i < n; ++i) {
            Intersection& c = candidates[i];
            const double ratioA = c.m_first.m_parameter;
            const double ratioB = c.m_second.m_parameter;
            const double parameterA = MapParameter(a, ratioA);
            const double parameterB = MapParameter(b, ratioB);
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

bool RunSearch(
    const GR_Bezier2d& first, const GR_Bezier2d& second, GR_Bezier2d::IntersectionInfo& info, bool last, bool gaps)
{
    Search search {info, last, gaps};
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
    if (!BoxesMeet(curve, other, gaps ? gap : 0.0))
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
    if (!RunSearch(curve, other, info, last, gaps))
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
    return CrossingsWithSegment(budget, *this, 0, segment, segmentBox, list);
}

int GR_Bezier2d::GetIntersections(const GR_Bezier2d& other, std::vector<Intersection>& list) const
{
    WalkBudget budget;
    return CrossingsOfPieces(budget, *this, 0, other, 0, list);
}

int GR_Bezier2d::GetIntersections(std::vector<Intersection>& list) const
{
    WalkBudget budget;
    return SelfCrossings(budget, *this, 0, list);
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
    return RunSearch(first, second, info, false, false);
}

bool GR_Bezier2d::GetMaxIntersection(const GR_Bezier2d& first, const GR_Bezier2d& second, IntersectionInfo& info)
{
    return RunSearch(first, second, info, true, false);
}

bool GR_Bezier2d::GetMinGap(const GR_Bezier2d& first, const GR_Bezier2d& second, IntersectionInfo& info)
{
    return RunSearch(first, second, info, false, true);
}

bool GR_Bezier2d::GetMaxGap(const GR_Bezier2d& first, const GR_Bezier2d& second, IntersectionInfo& info)
{
    return RunSearch(first, second, info, true, true);
}

int GR_Bezier2d::RecursiveCountDirectedIntersections(const GR_Segment2d& ray, bool& atEnd, double& nearest) const
{
    const GR_Box2d rayBox = ray.GetBox();
    if (!IsFinite(rayBox))
        return 0;
    WalkBudget budget;
    return CountRayCrossings(budget, *this, 0, ray, rayBox, atEnd, nearest);
}
