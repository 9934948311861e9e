// Crossings, gaps and containment of paths: runs of whole segments are
// halved and rejected by their boxes before any curve is looked at; pairs
// of single segments go to the bezier operations.

#include <cmath>
#include <limits>
#include <vector>

#include "GR_Bezier2d.h"
#include "GR_BezierPath2d.h"
#include "GR_BezierPath2dIntersectionInfo.h"
#include "GR_Segment2d.h"

using Intersection = GR_Segment2d::Intersection;
using Interval = GR_BezierPath2d::Interval;

namespace {

int NumSegments(const Interval& interval)
{
    return int(interval.m_last) - int(interval.m_first);
}

// The two halves of a run of several segments, cut at its middle on-curve
// point, which belongs to the first half; the second half's start is of the
// given kind.
void Halve(const Interval& interval, GR_Constants::Boundary secondStart, Interval& first, Interval& second)
{
    const uint16_t middle = static_cast<uint16_t>((int(interval.m_first) + int(interval.m_last)) / 2);
    first = {interval.m_first, middle, interval.m_fromBoundary, GR_Constants::Closed};
    second = {middle, interval.m_last, secondStart, interval.m_toBoundary};
}

Interval WholePath(const GR_BezierPath2d& path)
{
    return {0, static_cast<uint16_t>(path.GetNumPointsOnCurve() - 1), GR_Constants::Closed, GR_Constants::Closed};
}

GR_Bezier2d NewCurve()
{
    return GR_Bezier2d(3, GR_Constants::Closed, GR_Constants::Closed);
}

bool IsVertex(double parameter)
{
    return parameter == std::floor(parameter);
}

// A run of segments with the box of its points, which the walk computes once
// per run.
struct Run
{
    Interval interval;
    GR_Box2d box;

    Run(const GR_BezierPath2d& path, const Interval& i)
        : interval(i)
    {
        box = path.GetBox(interval);
    }
};

bool RunsMeet(const Run& first, const Run& second, double margin)
{
    if (margin > 0.0) {
        GR_Box2d grown = first.box;
        grown.Enlarge(margin);
        return grown.IsIntersecting(second.box);
    }
    return first.box.IsIntersecting(second.box);
}

// Walks the pairs of single segments of two runs whose boxes meet, in the
// order of the subdivision scheme; the first run's box is grown by margin.
template <class Prune, class Leaf>
int WalkIntervals(const GR_BezierPath2d& firstPath, Run& first, const GR_BezierPath2d& secondPath, Run& second,
    double margin, Prune& prune, Leaf& leaf)
{
    if (prune(first.interval) || !RunsMeet(first, second, margin))
        return 0;
    const bool splitFirst = NumSegments(first.interval) > 1;
    const bool splitSecond = NumSegments(second.interval) > 1;
    if (!splitFirst && !splitSecond)
        return leaf(first.interval, second.interval);
    Interval f1, f2, s1, s2;
    if (splitFirst)
        Halve(first.interval, GR_Constants::Closed, f1, f2);
    if (splitSecond)
        Halve(second.interval, GR_Constants::Closed, s1, s2);
    if (splitFirst && splitSecond) {
        Run a1(firstPath, f1), a2(firstPath, f2), b1(secondPath, s1), b2(secondPath, s2);
        int sum = WalkIntervals(firstPath, a1, secondPath, b1, margin, prune, leaf);
        sum += WalkIntervals(firstPath, a1, secondPath, b2, margin, prune, leaf);
        sum += WalkIntervals(firstPath, a2, secondPath, b1, margin, prune, leaf);
        sum += WalkIntervals(firstPath, a2, secondPath, b2, margin, prune, leaf);
        return sum;
    }
    if (splitFirst) {
        Run a1(firstPath, f1), a2(firstPath, f2);
        return WalkIntervals(firstPath, a1, secondPath, second, margin, prune, leaf)
            + WalkIntervals(firstPath, a2, secondPath, second, margin, prune, leaf);
    }
    Run b1(secondPath, s1), b2(secondPath, s2);
    return WalkIntervals(firstPath, first, secondPath, b1, margin, prune, leaf)
        + WalkIntervals(firstPath, first, secondPath, b2, margin, prune, leaf);
}

struct NoPrune
{
    bool operator()(const Interval&) const { return false; }
};

struct CollectCrossings
{
    const GR_BezierPath2d& firstPath;
    const GR_BezierPath2d& secondPath;
    std::vector<Intersection>& list;

    int operator()(Interval& first, Interval& second) const
    {
        GR_Bezier2d a = NewCurve(), b = NewCurve();
        firstPath.GetBezier(first, a);
        secondPath.GetBezier(second, b);
        return a.GetIntersections(b, list);
    }
};

// The first (or last) crossing or gap beyond a bound, over whole segments.
struct PathSearch
{
    GR_BezierPath2d::IntersectionInfo& info;
    bool last;
    bool gaps;

    bool operator()(const Interval& interval) const
    {
        const double bound = info.m_bound.m_first.m_parameter;
        const double best = info.m_best.m_first.m_parameter;
        return last ? (bound <= interval.m_first || best > interval.m_last)
                    : (bound >= interval.m_last || interval.m_first > best);
    }

    int operator()(Interval& first, Interval& second) const
    {
        if (gaps && info.m_samePath
            && GR_BezierPath2d::GetIntervalDistance(first, second, info) <= info.m_twiceGapDistance)
            return 0;
        GR_Bezier2d a = NewCurve(), b = NewCurve();
        info.m_firstPath->GetBezier(first, a);
        info.m_secondPath->GetBezier(second, b);
        Intersection candidate = info.m_best;
        bool found;
        if (gaps)
            found = last ? a.GetMaxGap(b, info.m_bound, info.m_gapDistance, *info.m_gapTest, candidate)
                         : a.GetMinGap(b, info.m_bound, info.m_gapDistance, *info.m_gapTest, candidate);
        else
            found = last ? a.GetMaxIntersection(b, info.m_bound, candidate)
                         : a.GetMinIntersection(b, info.m_bound, candidate);
        if (!found)
            return 0;
        // At a vertex the directions come from both segments that meet there.
        if (IsVertex(candidate.m_first.m_parameter))
            info.m_firstPath->EvaluateAndRound(candidate.m_first.m_parameter, candidate.m_first);
        if (IsVertex(candidate.m_second.m_parameter) && !(gaps && candidate.m_gapSq > 0.0))
            info.m_secondPath->EvaluateAndRound(candidate.m_second.m_parameter, candidate.m_second);
        if (!(last ? candidate.IsGreater(info.m_best) : candidate.IsLess(info.m_best)))
            return 0;
        info.m_best = candidate;
        return 1;
    }
};

bool RunSearch(Interval& first, Interval& second, GR_BezierPath2d::IntersectionInfo& info, bool last, bool gaps)
{
    PathSearch search {info, last, gaps};
    Run firstRun(*info.m_firstPath, first), secondRun(*info.m_secondPath, second);
    const double margin = gaps ? info.m_gapDistance : 0.0;
    return WalkIntervals(*info.m_firstPath, firstRun, *info.m_secondPath, secondRun, margin, search, search) > 0;
}

bool EnterSearch(const GR_BezierPath2d& path, const GR_BezierPath2d& other, const Intersection& bound, double gap,
    const GR_Bezier2d::GapTest& test, Intersection& best, bool last, bool gaps)
{
    if (path.GetNumPointsOnCurve() < 2 || other.GetNumPointsOnCurve() < 2)
        return false;
    Interval first = WholePath(path);
    Interval second = WholePath(other);
    GR_BezierPath2d::IntersectionInfo info(&path, &other, &test);
    info.m_bound = bound;
    info.m_best = best;
    if (gaps) {
        info.m_gapDistance = gap;
        info.m_twiceGapDistance = 2.0 * gap;
        info.m_samePath = path == other;
    }
    if (!RunSearch(first, second, info, last, gaps))
        return false;
    best = info.m_best;
    return true;
}

bool HasOnCurvePoint(const GR_BezierPath2d& path)
{
    return path.GetNumPointsOnCurve() > 0;
}

} // namespace

GR_Box2d GR_BezierPath2d::GetBox(Interval& interval) const
{
    GR_Box2d box;
    if (interval.m_first >= interval.m_last || interval.m_last >= GetNumPointsOnCurve())
        return box;
    const unsigned from = GetOnCurveIndex(interval.m_first);
    const unsigned to = GetOnCurveIndex(interval.m_last);
    box.Add(GetPoint(from), interval.m_fromBoundary);
    for (unsigned i = from + 1; i < to; ++i)
        box.AddClosed(GetPoint(i));
    box.Add(GetPoint(to), interval.m_toBoundary);
    return box;
}

void GR_BezierPath2d::GetBezier(Interval& interval, GR_Bezier2d& out) const
{
    GetBezier(int(interval.m_first), out);
    out.m_fromBoundary = interval.m_fromBoundary;
    out.m_toBoundary = interval.m_toBoundary;
    out.m_fromParameter = interval.m_first;
    out.m_toParameter = interval.m_first + 1.0;
    out.MarkBoxStale();
}

int GR_BezierPath2d::GetIntersections(const GR_Segment2d& segment, std::vector<Intersection>& list) const
{
    const unsigned numOnCurve = GetNumPointsOnCurve();
    int count = 0;
    GR_Bezier2d curve = NewCurve();
    for (unsigned k = 0; k + 1 < numOnCurve; ++k) {
        GetBezier(int(k), curve);
        curve.m_fromParameter = k;
        curve.m_toParameter = k + 1.0;
        curve.MarkBoxStale();
        count += curve.GetIntersections(segment, list);
    }
    return count;
}

int GR_BezierPath2d::GetIntersections(
    const GR_BezierPath2d& other, bool closedEnds, std::vector<Intersection>& list) const
{
    if (GetNumPointsOnCurve() < 2 || other.GetNumPointsOnCurve() < 2)
        return 0;
    Interval interval = WholePath(*this);
    Interval otherInterval = WholePath(other);
    if (!closedEnds) {
        // Strokes that meet end to end are not crossings of each other there.
        const GR_Point2d otherFrom = other.GetFromPoint();
        const GR_Point2d otherTo = other.GetToPoint();
        const GR_Point2d from = GetFromPoint();
        const GR_Point2d to = GetToPoint();
        if (from == otherFrom || from == otherTo)
            interval.m_fromBoundary = GR_Constants::Open;
        if (to == otherFrom || to == otherTo)
            interval.m_toBoundary = GR_Constants::Open;
    }
    return GetIntersections(other, interval, otherInterval, list);
}

int GR_BezierPath2d::GetIntersections(bool closedEnds, std::vector<Intersection>& list) const
{
    if (GetNumPointsOnCurve() < 2)
        return 0;
    Interval interval = WholePath(*this);
    if (!closedEnds && IsClosed())
        interval.m_toBoundary = GR_Constants::Open;
    return GetIntersections(interval, list);
}

int GR_BezierPath2d::GetIntersections(
    const GR_BezierPath2d& other, Interval& interval, Interval& otherInterval, std::vector<Intersection>& list) const
{
    NoPrune prune;
    CollectCrossings leaf {*this, other, list};
    Run run(*this, interval), otherRun(other, otherInterval);
    return WalkIntervals(*this, run, other, otherRun, 0.0, prune, leaf);
}

int GR_BezierPath2d::GetIntersections(Interval& interval, std::vector<Intersection>& list) const
{
    const int numSegments = NumSegments(interval);
    if (numSegments <= 0)
        return 0;
    if (numSegments == 1) {
        GR_Bezier2d curve = NewCurve();
        GetBezier(interval, curve);
        return curve.GetIntersections(list);
    }
    // The shared middle point belongs to the first half only.
    Interval first, second;
    Halve(interval, GR_Constants::Open, first, second);
    int count = GetIntersections(first, list);
    count += GetIntersections(second, list);
    count += GetIntersections(*this, first, second, list);
    return count;
}

bool GR_BezierPath2d::IsIntersecting(const GR_BezierPath2d& other, bool closedEnds) const
{
    std::vector<Intersection> list;
    return GetIntersections(other, closedEnds, list) > 0;
}

bool GR_BezierPath2d::GetMinIntersection(
    const GR_BezierPath2d& other, const Intersection& bound, Intersection& best) const
{
    const GR_Bezier2d::GapTest anyGap;
    return EnterSearch(*this, other, bound, 0.0, anyGap, best, false, false);
}

bool GR_BezierPath2d::GetMaxIntersection(
    const GR_BezierPath2d& other, const Intersection& bound, Intersection& best) const
{
    const GR_Bezier2d::GapTest anyGap;
    return EnterSearch(*this, other, bound, 0.0, anyGap, best, true, false);
}

bool GR_BezierPath2d::GetMinGap(const GR_BezierPath2d& other, const Intersection& bound, const double& gap,
    const GR_Bezier2d::GapTest& test, Intersection& best) const
{
    return EnterSearch(*this, other, bound, gap, test, best, false, true);
}

bool GR_BezierPath2d::GetMaxGap(const GR_BezierPath2d& other, const Intersection& bound, const double& gap,
    const GR_Bezier2d::GapTest& test, Intersection& best) const
{
    return EnterSearch(*this, other, bound, gap, test, best, true, true);
}

bool GR_BezierPath2d::GetMinIntersection(Interval& first, Interval& second, IntersectionInfo& info)
{
    return RunSearch(first, second, info, false, false);
}

bool GR_BezierPath2d::GetMaxIntersection(Interval& first, Interval& second, IntersectionInfo& info)
{
    return RunSearch(first, second, info, true, false);
}

bool GR_BezierPath2d::GetMinGap(Interval& first, Interval& second, IntersectionInfo& info)
{
    return RunSearch(first, second, info, false, true);
}

bool GR_BezierPath2d::GetMaxGap(Interval& first, Interval& second, IntersectionInfo& info)
{
    return RunSearch(first, second, info, true, true);
}

double GR_BezierPath2d::GetIntervalDistance(Interval& first, Interval& second, IntersectionInfo& info)
{
    std::vector<double>& lengths = info.m_lengths;
    if (lengths.empty()) {
        const GR_BezierPath2d& path = *info.m_firstPath;
        const unsigned numPoints = path.GetNumPoints();
        double length = 0.0;
        for (unsigned i = 0; i < numPoints; ++i) {
            if (i > 0)
                length += path.GetPoint(i - 1).GetDistance(path.GetPoint(i));
            if (path.IsOnCurve(int(i)))
                lengths.push_back(length);
        }
    }
    // Runs of another path than the first have no length along it.
    const size_t size = lengths.size();
    if (first.m_last >= size || second.m_last >= size)
        return 0.0;
    if (first.m_last < second.m_first)
        return lengths[second.m_first] - lengths[first.m_last];
    if (second.m_last < first.m_first)
        return lengths[first.m_first] - lengths[second.m_last];
    return 0.0;
}

int GR_BezierPath2d::CountDirectedIntersections(const GR_Segment2d& ray, bool& atEnd, double& nearest) const
{
    atEnd = false;
    const unsigned numOnCurve = GetNumPointsOnCurve();
    int sum = 0;
    GR_Bezier2d curve = NewCurve();
    for (unsigned k = 0; k + 1 < numOnCurve; ++k) {
        GetBezier(int(k), curve);
        curve.MarkBoxStale();
        sum += curve.RecursiveCountDirectedIntersections(ray, atEnd, nearest);
    }
    return sum;
}

bool GR_BezierPath2d::IsContaining(const GR_Point2d& p, GR_Constants::FillType fillType) const
{
    if (IsEmpty())
        return false;
    const GR_Box2d box = GetBox();
    if (!box.IsContaining(p))
        return false;
    // Each crossing of the ray weighs 4, split over the pieces that share a
    // crossed vertex; the sign tells the direction.
    const GR_Segment2d ray(p, GR_Vector2d(box.GetWidth() + 1.0, 0.0));
    bool atEnd = false;
    double nearest = std::numeric_limits<double>::max();
    const int sum = CountDirectedIntersections(ray, atEnd, nearest);
    if (fillType == GR_Constants::EvenOdd)
        return sum % 8 == 4 || sum % 8 == -4;
    return sum != 0 && sum % 4 == 0;
}

bool GR_BezierPath2d::IsOutside(const GR_BezierPath2d& other, GR_Constants::FillType fillType) const
{
    if (!HasOnCurvePoint(*this) || !HasOnCurvePoint(other))
        return false;
    if (!GetBox().IsIntersecting(other.GetBox()))
        return true;
    return !other.IsContaining(GetFromPoint(), fillType) && !IsIntersecting(other, true);
}

bool GR_BezierPath2d::IsInside(const GR_BezierPath2d& other, GR_Constants::FillType fillType) const
{
    if (!HasOnCurvePoint(*this) || !HasOnCurvePoint(other))
        return false;
    if (!other.GetBox().IsContaining(GetInnerBox()))
        return false;
    return other.IsContaining(GetFromPoint(), fillType) && !IsIntersecting(other, true);
}
