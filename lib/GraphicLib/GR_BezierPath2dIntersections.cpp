// Crossings, gaps and containment of paths: runs of whole segments are
// halved and rejected by their boxes before any curve is looked at; pairs
// of single segments go to the bezier operations.

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "GR_Bezier2d.h"
#include "GR_BezierPath2d.h"
#include "GR_BezierPath2dIntersectionInfo.h"
#include "GR_CubicRayCount.h"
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

// GR_Box2d::IsIntersecting of a box with closed sides min..max.
inline bool MeetsClosedBox(const GR_Box2d& box, const GR_Point2d& min, const GR_Point2d& max)
{
    using GR_Constants::Closed;
    const auto apart = [](double low, GR_Constants::Boundary lowKind, double high, GR_Constants::Boundary highKind) {
        return (lowKind == Closed && highKind == Closed) ? low > high : low >= high;
    };
    return !box.m_empty && !apart(box.m_min.m_x, box.m_minXBoundary, max.m_x, Closed)
        && !apart(box.m_min.m_y, box.m_minYBoundary, max.m_y, Closed)
        && !apart(min.m_x, Closed, box.m_max.m_x, box.m_maxXBoundary)
        && !apart(min.m_y, Closed, box.m_max.m_y, box.m_maxYBoundary);
}

// The crossings of a path's straight side k, from a to b, with a segment of
// finite box, as GR_Bezier2d::GetIntersections gives them for that side as a
// curve of parameters k..k+1 with closed ends: its box taken from the points
// with GR_Box2d::AddClosed's comparisons (a side whose box is not finite has
// none), then the chord's crossings, their ratios mapped onto k..k+1.
int StraightSideCrossings(const GR_Point2d& a, const GR_Point2d& b, unsigned k, const GR_Segment2d& segment,
    const GR_Box2d& segmentBox, std::vector<Intersection>& list)
{
    GR_Point2d min = a;
    GR_Point2d max = a;
    min.m_x = b.m_x <= min.m_x ? b.m_x : min.m_x;
    min.m_y = b.m_y <= min.m_y ? b.m_y : min.m_y;
    max.m_x = b.m_x >= max.m_x ? b.m_x : max.m_x;
    max.m_y = b.m_y >= max.m_y ? b.m_y : max.m_y;
    if (!std::isfinite(min.m_x) || !std::isfinite(min.m_y) || !std::isfinite(max.m_x) || !std::isfinite(max.m_y))
        return 0;
    if (!MeetsClosedBox(segmentBox, min, max))
        return 0;
    Intersection meetings[2];
    const int n = GR_Segment2d(a, GR_Constants::Closed, b, GR_Constants::Closed)
                      .GetIntersection(segment, meetings[0], meetings[1]);
    const double t0 = k;
    const double t1 = k + 1.0;
    for (int i = 0; i < n; ++i) {
        const double ratio = meetings[i].m_first.m_parameter;
        meetings[i].m_first.m_parameter = (1.0 - ratio) * t0 + ratio * t1;
        list.push_back(meetings[i]);
    }
    return n;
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

// Boxes of the runs the interval walk visits. A run's box here is the plain
// closed box of its points, which contains the box with end kinds that the
// scheme tests; the exact box is tested where a pair of single segments is
// reached (and again by the curve operations), so a run rejected here could
// not have yielded anything, and a run kept here only costs a visit.
struct RunBox
{
    double minX, minY, maxX, maxY;
};

// A NaN coordinate makes the sides it takes part in NaN, and a NaN side
// rejects nothing.
inline double Lower(double a, double b)
{
    return (a < b || a != a) ? a : b;
}

inline double Higher(double a, double b)
{
    return (a > b || a != a) ? a : b;
}

// A run of the tree below: its interval and its node.
struct Run
{
    Interval interval;
    int node;
};

// The boxes of every run that halving an interval can give, in pre-order:
// the first half of node k is node k + 1, its second half node k + 2 (m -
// first) where m is the middle point. Built once per operation; the node
// storage is reused between operations on one thread.
class RunTree
{
public:
    RunTree()
    {
        std::vector<std::vector<RunBox>>& pool = Pool();
        if (pool.capacity() < PoolSize)
            pool.reserve(PoolSize);
        if (!pool.empty()) {
            m_nodes = std::move(pool.back());
            pool.pop_back();
        }
    }
    ~RunTree()
    {
        // The storage of very long paths is given back rather than kept.
        std::vector<std::vector<RunBox>>& pool = Pool();
        if (pool.size() < PoolSize && m_nodes.capacity() <= MaxPooledNodes) {
            m_nodes.clear();
            pool.push_back(std::move(m_nodes));
        }
    }
    RunTree(const RunTree&) = delete;
    RunTree& operator=(const RunTree&) = delete;

    void Build(const GR_BezierPath2d& path, const Interval& interval)
    {
        m_nodes.clear();
        m_nodes.resize(size_t(2 * NumSegments(interval) - 1));
        Fill(path, interval.m_first, interval.m_last, 0);
    }
    const RunBox& Box(int node) const { return m_nodes[size_t(node)]; }

private:
    static constexpr size_t PoolSize = 8;
    static constexpr size_t MaxPooledNodes = 4096;
    static std::vector<std::vector<RunBox>>& Pool()
    {
        thread_local std::vector<std::vector<RunBox>> pool;
        return pool;
    }

    void Fill(const GR_BezierPath2d& path, int first, int last, int node)
    {
        RunBox& box = m_nodes[size_t(node)];
        if (last - first == 1) {
            box = PointsBox(path, path.GetOnCurveIndex(unsigned(first)), path.GetOnCurveIndex(unsigned(last)));
            return;
        }
        const int middle = (first + last) / 2;
        Fill(path, first, middle, node + 1);
        Fill(path, middle, last, node + 2 * (middle - first));
        const RunBox& a = m_nodes[size_t(node + 1)];
        const RunBox& b = m_nodes[size_t(node + 2 * (middle - first))];
        box.minX = Lower(a.minX, b.minX);
        box.minY = Lower(a.minY, b.minY);
        box.maxX = Higher(a.maxX, b.maxX);
        box.maxY = Higher(a.maxY, b.maxY);
    }

public:
    // The closed box of points from..to.
    static RunBox PointsBox(const GR_BezierPath2d& path, unsigned from, unsigned to)
    {
        // The comparisons of GR_Box2d::AddClosed: a NaN coordinate is
        // passed over, unless it is the first, whose NaN sides then reject
        // nothing.
        const GR_Point2d p = path.GetPoint(from);
        RunBox box {p.m_x, p.m_y, p.m_x, p.m_y};
        if (to - from < 16) {
            for (unsigned i = from + 1; i <= to; ++i)
                Take(box, path.GetPoint(i));
            return box;
        }
        // Long runs: two boxes over alternate points, so that the
        // comparisons of one point need not wait for the previous one's.
        // Joined, they give the same sides unless a NaN takes part, which
        // the plain walk then handles.
        RunBox other {p.m_x, p.m_y, p.m_x, p.m_y};
        bool nan = false;
        unsigned i = from + 1;
        for (; i + 1 <= to; i += 2) {
            const GR_Point2d a = path.GetPoint(i);
            const GR_Point2d b = path.GetPoint(i + 1);
            nan |= (a.m_x != a.m_x) | (a.m_y != a.m_y) | (b.m_x != b.m_x) | (b.m_y != b.m_y);
            Take(box, a);
            Take(other, b);
        }
        if (i <= to) {
            const GR_Point2d a = path.GetPoint(i);
            nan |= (a.m_x != a.m_x) | (a.m_y != a.m_y);
            Take(box, a);
        }
        if (nan) {
            box = {p.m_x, p.m_y, p.m_x, p.m_y};
            for (unsigned k = from + 1; k <= to; ++k)
                Take(box, path.GetPoint(k));
            return box;
        }
        Take(box, GR_Point2d(other.minX, other.minY));
        Take(box, GR_Point2d(other.maxX, other.maxY));
        return box;
    }

    static void Take(RunBox& box, const GR_Point2d& q)
    {
        box.minX = q.m_x <= box.minX ? q.m_x : box.minX;
        box.minY = q.m_y <= box.minY ? q.m_y : box.minY;
        box.maxX = q.m_x >= box.maxX ? q.m_x : box.maxX;
        box.maxY = q.m_y >= box.maxY ? q.m_y : box.maxY;
    }

private:
    std::vector<RunBox> m_nodes;
};

// Whether two closed boxes, the first grown by margin, may meet.
inline bool MayMeet(const RunBox& a, const RunBox& b, double margin)
{
    if (!(margin > 0.0))
        margin = 0.0;
    return !(
        a.minX - margin > b.maxX || a.minY - margin > b.maxY || b.minX > a.maxX + margin || b.minY > a.maxY + margin);
}

bool IsValid(const GR_BezierPath2d& path, const Interval& interval)
{
    return interval.m_first < interval.m_last && interval.m_last < path.GetNumPointsOnCurve();
}

bool IsCurve(const GR_BezierPath2d& path, const Interval& interval)
{
    return path.GetOnCurveIndex(interval.m_last) - path.GetOnCurveIndex(interval.m_first) <= GR_Bezier2d::MaxDegree;
}

// The scheme's own test of two single-segment runs.
bool SegmentsMeet(const GR_BezierPath2d& firstPath, Interval& first, const GR_BezierPath2d& secondPath,
    Interval& second, double margin)
{
    GR_Box2d a = firstPath.GetBox(first);
    if (margin > 0.0)
        a.Enlarge(margin);
    return a.IsIntersecting(secondPath.GetBox(second));
}

// Walks the pairs of single segments of two runs whose boxes meet, in the
// order of the subdivision scheme; the first run's box is grown by margin.
template <class Prune, class Leaf>
int WalkIntervals(const GR_BezierPath2d& firstPath, const RunTree& firstTree, Run first,
    const GR_BezierPath2d& secondPath, const RunTree& secondTree, Run second, double margin, const Prune& prune,
    const Leaf& leaf)
{
    if (prune(first.interval) || !MayMeet(firstTree.Box(first.node), secondTree.Box(second.node), margin))
        return 0;
    const bool splitFirst = NumSegments(first.interval) > 1;
    const bool splitSecond = NumSegments(second.interval) > 1;
    if (!splitFirst && !splitSecond) {
        // The curve operations start with the same box test; only segments
        // that the leaf cannot take as a curve are tested here, so that they
        // fail exactly where the scheme would reach them.
        if ((!IsCurve(firstPath, first.interval) || !IsCurve(secondPath, second.interval))
            && !SegmentsMeet(firstPath, first.interval, secondPath, second.interval, margin))
            return 0;
        return leaf(first.interval, second.interval);
    }
    Run f1 = first, f2 = first, s1 = second, s2 = second;
    if (splitFirst) {
        Halve(first.interval, GR_Constants::Closed, f1.interval, f2.interval);
        f1.node = first.node + 1;
        f2.node = first.node + 2 * NumSegments(f1.interval);
    }
    if (splitSecond) {
        Halve(second.interval, GR_Constants::Closed, s1.interval, s2.interval);
        s1.node = second.node + 1;
        s2.node = second.node + 2 * NumSegments(s1.interval);
    }
    if (splitFirst && splitSecond) {
        int sum = WalkIntervals(firstPath, firstTree, f1, secondPath, secondTree, s1, margin, prune, leaf);
        sum += WalkIntervals(firstPath, firstTree, f1, secondPath, secondTree, s2, margin, prune, leaf);
        sum += WalkIntervals(firstPath, firstTree, f2, secondPath, secondTree, s1, margin, prune, leaf);
        sum += WalkIntervals(firstPath, firstTree, f2, secondPath, secondTree, s2, margin, prune, leaf);
        return sum;
    }
    if (splitFirst)
        return WalkIntervals(firstPath, firstTree, f1, secondPath, secondTree, second, margin, prune, leaf)
            + WalkIntervals(firstPath, firstTree, f2, secondPath, secondTree, second, margin, prune, leaf);
    return WalkIntervals(firstPath, firstTree, first, secondPath, secondTree, s1, margin, prune, leaf)
        + WalkIntervals(firstPath, firstTree, first, secondPath, secondTree, s2, margin, prune, leaf);
}

// The walk over two whole intervals: a refusal on the boxes of all their
// points before any tree is built.
// With `firstTree`, a tree of the first path's whole run, made before and
// kept between walks from that run (its boxes do not depend on the run's
// end kinds).
template <class Prune, class Leaf>
int WalkPaths(const GR_BezierPath2d& firstPath, const Interval& first, const GR_BezierPath2d& secondPath,
    const Interval& second, double margin, const Prune& prune, const Leaf& leaf,
    std::unique_ptr<RunTree>* firstTree = nullptr)
{
    if (!IsValid(firstPath, first) || !IsValid(secondPath, second) || prune(first))
        return 0;
    const RunBox a = RunTree::PointsBox(
        firstPath, firstPath.GetOnCurveIndex(first.m_first), firstPath.GetOnCurveIndex(first.m_last));
    const RunBox b = RunTree::PointsBox(
        secondPath, secondPath.GetOnCurveIndex(second.m_first), secondPath.GetOnCurveIndex(second.m_last));
    if (!MayMeet(a, b, margin))
        return 0;
    if (NumSegments(first) == 1 && NumSegments(second) == 1) {
        // One segment each (cut pieces of lines, mostly): the trees would
        // hold just the boxes tested above, and the walk would go straight
        // to the leaf.
        Interval f = first;
        Interval s = second;
        if ((!IsCurve(firstPath, f) || !IsCurve(secondPath, s)) && !SegmentsMeet(firstPath, f, secondPath, s, margin))
            return 0;
        return leaf(f, s);
    }
    if (firstTree) {
        if (!*firstTree) {
            *firstTree = std::make_unique<RunTree>();
            (*firstTree)->Build(firstPath, first);
        }
        RunTree secondTree;
        secondTree.Build(secondPath, second);
        return WalkIntervals(
            firstPath, **firstTree, Run {first, 0}, secondPath, secondTree, Run {second, 0}, margin, prune, leaf);
    }
    RunTree ownTree, secondTree;
    ownTree.Build(firstPath, first);
    secondTree.Build(secondPath, second);
    return WalkIntervals(
        firstPath, ownTree, Run {first, 0}, secondPath, secondTree, Run {second, 0}, margin, prune, leaf);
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
    const PathSearch search {info, last, gaps};
    const double margin = gaps ? info.m_gapDistance : 0.0;
    return WalkPaths(*info.m_firstPath, first, *info.m_secondPath, second, margin, search, search) > 0;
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

// Self-crossings of a run of the tree: those of each half, the second half
// open at the shared middle point, then those between the halves.
int SelfCrossingsOfRun(const GR_BezierPath2d& path, const RunTree& tree, Run run, std::vector<Intersection>& list)
{
    if (NumSegments(run.interval) == 1) {
        GR_Bezier2d curve = NewCurve();
        path.GetBezier(run.interval, curve);
        return curve.GetIntersections(list);
    }
    Run first, second;
    Halve(run.interval, GR_Constants::Open, first.interval, second.interval);
    first.node = run.node + 1;
    second.node = run.node + 2 * NumSegments(first.interval);
    int count = SelfCrossingsOfRun(path, tree, first, list);
    count += SelfCrossingsOfRun(path, tree, second, list);
    count += WalkIntervals(path, tree, first, path, tree, second, 0.0, NoPrune(), CollectCrossings {path, path, list});
    return count;
}

// GR_Box2d::IsIntersecting of a closed box and another box; false where
// either has a NaN side, as the curve operations refuse such boxes.
inline bool ClosedBoxMeets(const RunBox& a, const GR_Box2d& b)
{
    if (b.m_empty || a.minX != a.minX || a.minY != a.minY || a.maxX != a.maxX || a.maxY != a.maxY)
        return false;
    const auto apart = [](double low, GR_Constants::Boundary lowKind, double high, GR_Constants::Boundary highKind) {
        return (lowKind == GR_Constants::Closed && highKind == GR_Constants::Closed) ? low > high : low >= high;
    };
    return !apart(a.minX, GR_Constants::Closed, b.m_max.m_x, b.m_maxXBoundary)
        && !apart(a.minY, GR_Constants::Closed, b.m_max.m_y, b.m_maxYBoundary)
        && !apart(b.m_min.m_x, b.m_minXBoundary, a.maxX, GR_Constants::Closed)
        && !apart(b.m_min.m_y, b.m_minYBoundary, a.maxY, GR_Constants::Closed);
}

// IsContaining's count for the common path: its points are read once, the
// box of them all (GetBox) decides whether the point can be inside and
// gives the ray, and only the segments that reach the ray's height on its
// side are asked. Sets sum (0 for a point outside the box) and returns
// true; returns false, leaving the work to the general code, for paths it
// does not take: long ones, ones with points outside their segments or
// segments of too high a degree, and ones with non-finite coordinates.
bool CountRayCrossingsOfSmallPath(const GR_BezierPath2d& path, const GR_Point2d& p, int& sum)
{
    constexpr unsigned MaxSegments = 64;
    constexpr unsigned MaxPathPoints = 3 * MaxSegments + 1;
    const unsigned numOnCurve = path.GetNumPointsOnCurve();
    const unsigned numPoints = path.GetNumPoints();
    if (numOnCurve < 2 || numOnCurve - 1 > MaxSegments || numPoints > MaxPathPoints || path.GetOnCurveIndex(0) != 0
        || path.GetOnCurveIndex(numOnCurve - 1) != numPoints - 1)
        return false;
    unsigned starts[MaxSegments + 1];
    for (unsigned k = 0; k < numOnCurve; ++k) {
        starts[k] = path.GetOnCurveIndex(k);
        if (k > 0 && starts[k] - starts[k - 1] > GR_Bezier2d::MaxDegree)
            return false;
    }
    // Left uninitialised: only the path's points are written and read.
    double xs[MaxPathPoints];
    double ys[MaxPathPoints];
    const GR_Point2d start = path.GetPoint(0);
    xs[0] = start.m_x;
    ys[0] = start.m_y;
    bool finite = std::isfinite(start.m_x) & std::isfinite(start.m_y);
    for (unsigned i = 1; i < numPoints; ++i) {
        const GR_Point2d q = path.GetPoint(i);
        xs[i] = q.m_x;
        ys[i] = q.m_y;
        finite &= std::isfinite(q.m_x) & std::isfinite(q.m_y);
    }
    if (!finite)
        return false;
    // The box of GetBox: for finite points plain minima and maxima give the
    // sides of AddClosed (at most a zero of the other sign, which compares
    // and subtracts alike).
    RunBox all {xs[0], ys[0], xs[0], ys[0]};
    for (unsigned i = 1; i < numPoints; ++i) {
        all.minX = xs[i] < all.minX ? xs[i] : all.minX;
        all.minY = ys[i] < all.minY ? ys[i] : all.minY;
        all.maxX = xs[i] > all.maxX ? xs[i] : all.maxX;
        all.maxY = ys[i] > all.maxY ? ys[i] : all.maxY;
    }
    sum = 0;
    if (p.m_x < all.minX || p.m_x > all.maxX || p.m_y < all.minY || p.m_y > all.maxY)
        return true;
    const GR_Segment2d ray(p, GR_Vector2d((all.maxX - all.minX) + 1.0, 0.0));
    const GR_Box2d rayBox = ray.GetBox();
    if (!std::isfinite(rayBox.m_max.m_x))
        return false;
    // The ray's box is closed, and flat at the point's height.
    const double y = p.m_y;
    const double left = rayBox.m_min.m_x;
    const double right = rayBox.m_max.m_x;
    bool atEnd = false;
    double nearest = std::numeric_limits<double>::max();
    GR_Bezier2d curve = NewCurve();
    for (unsigned k = 0; k + 1 < numOnCurve; ++k) {
        const unsigned from = starts[k];
        const unsigned to = starts[k + 1];
        // A segment whose points all lie above, below, left or right of the
        // ray's box has a box that misses it.
        double minY = ys[from], maxY = ys[from], minX = xs[from], maxX = xs[from];
        for (unsigned i = from + 1; i <= to; ++i) {
            minY = ys[i] < minY ? ys[i] : minY;
            maxY = ys[i] > maxY ? ys[i] : maxY;
            minX = xs[i] < minX ? xs[i] : minX;
            maxX = xs[i] > maxX ? xs[i] : maxX;
        }
        if (minY > y || maxY < y || maxX < left || minX > right)
            continue;
        if (to - from == 3) {
            const GR_Point2d cubic[4] = {{xs[from], ys[from]}, {xs[from + 1], ys[from + 1]},
                {xs[from + 2], ys[from + 2]}, {xs[from + 3], ys[from + 3]}};
            // The segment's box is the curve's own (both ends closed).
            GR_Box2d box;
            box.SetPoints(GR_Point2d(minX, minY), GR_Point2d(maxX, maxY));
            sum += GR_CountCubicRayCrossings(cubic, box, ray, rayBox, atEnd, nearest);
            continue;
        }
        path.GetBezier(int(k), curve);
        curve.MarkBoxStale();
        sum += curve.RecursiveCountDirectedIntersections(ray, atEnd, nearest);
    }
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
    const GR_Box2d segmentBox = segment.GetBox();
    // Each curve's walk finds nothing across a segment whose box is not
    // finite.
    if (!std::isfinite(segmentBox.m_min.m_x) || !std::isfinite(segmentBox.m_min.m_y)
        || !std::isfinite(segmentBox.m_max.m_x) || !std::isfinite(segmentBox.m_max.m_y))
        return 0;
    int count = 0;
    GR_Bezier2d curve = NewCurve();
    for (unsigned k = 0; k + 1 < numOnCurve; ++k) {
        // The curve's walk refuses first on its closed box, that of its
        // points: one wholly beside the segment's box is passed over before
        // the curve is built (most sides of a path a line goes across).
        const unsigned from = GetOnCurveIndex(k);
        const unsigned to = GetOnCurveIndex(k + 1);
        if (to - from <= GR_Bezier2d::MaxDegree) {
            const RunBox box = RunTree::PointsBox(*this, from, to);
            if (box.maxX < segmentBox.m_min.m_x || box.minX > segmentBox.m_max.m_x || box.maxY < segmentBox.m_min.m_y
                || box.minY > segmentBox.m_max.m_y)
                continue;
        }
        if (to - from == 1) {
            // A straight side: the walk never halves a line, so it would
            // test the closed box of the two points against the segment's
            // and cross the chord at once; done here, without the curve.
            count += StraightSideCrossings(GetPoint(from), GetPoint(to), k, segment, segmentBox, list);
            continue;
        }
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

struct GR_BezierPath2d::CrossingSearch::Tree
{
    std::unique_ptr<RunTree> m_runs;
};

GR_BezierPath2d::CrossingSearch::CrossingSearch(const GR_BezierPath2d& path)
    : m_path(path)
{ }

GR_BezierPath2d::CrossingSearch::~CrossingSearch() = default;

int GR_BezierPath2d::CrossingSearch::GetIntersections(
    const GR_BezierPath2d& other, bool closedEnds, std::vector<Intersection>& list)
{
    const GR_BezierPath2d& path = m_path;
    if (path.GetNumPointsOnCurve() < 2 || other.GetNumPointsOnCurve() < 2)
        return 0;
    Interval interval = WholePath(path);
    Interval otherInterval = WholePath(other);
    if (!closedEnds) {
        const GR_Point2d otherFrom = other.GetFromPoint();
        const GR_Point2d otherTo = other.GetToPoint();
        const GR_Point2d from = path.GetFromPoint();
        const GR_Point2d to = path.GetToPoint();
        if (from == otherFrom || from == otherTo)
            interval.m_fromBoundary = GR_Constants::Open;
        if (to == otherFrom || to == otherTo)
            interval.m_toBoundary = GR_Constants::Open;
    }
    if (!m_tree)
        m_tree = std::make_unique<Tree>();
    return WalkPaths(path, interval, other, otherInterval, 0.0, NoPrune(), CollectCrossings {path, other, list},
        &m_tree->m_runs);
}

int GR_BezierPath2d::GetIntersections(bool closedEnds, std::vector<Intersection>& list) const
{
    if (GetNumPointsOnCurve() < 2)
        return 0;
    // One straight segment between two distinct points never meets itself
    // (cut pieces of lines, by the ten thousand).
    if (GetNumPoints() == 2 && !(m_points[0] == m_points[1]))
        return 0;
    Interval interval = WholePath(*this);
    if (!closedEnds && IsClosed())
        interval.m_toBoundary = GR_Constants::Open;
    return GetIntersections(interval, list);
}

int GR_BezierPath2d::GetIntersections(
    const GR_BezierPath2d& other, Interval& interval, Interval& otherInterval, std::vector<Intersection>& list) const
{
    return WalkPaths(*this, interval, other, otherInterval, 0.0, NoPrune(), CollectCrossings {*this, other, list});
}

int GR_BezierPath2d::GetIntersections(Interval& interval, std::vector<Intersection>& list) const
{
    const int numSegments = NumSegments(interval);
    if (numSegments <= 0)
        return 0;
    if (IsValid(*this, interval)) {
        RunTree tree;
        tree.Build(*this, interval);
        return SelfCrossingsOfRun(*this, tree, Run {interval, 0}, list);
    }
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
    const GR_Box2d rayBox = ray.GetBox();
    int sum = 0;
    GR_Bezier2d curve = NewCurve();
    for (unsigned k = 0; k + 1 < numOnCurve; ++k) {
        // Most segments lie wholly above, below or left of the ray: their
        // closed box, the curve's own, rejects them before any curve is
        // built.
        const unsigned from = GetOnCurveIndex(k);
        const unsigned to = GetOnCurveIndex(k + 1);
        if (to - from <= GR_Bezier2d::MaxDegree && !ClosedBoxMeets(RunTree::PointsBox(*this, from, to), rayBox))
            continue;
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
    int sum = 0;
    if (!CountRayCrossingsOfSmallPath(*this, p, sum)) {
        const GR_Box2d box = GetBox();
        if (!box.IsContaining(p))
            return false;
        // Each crossing of the ray weighs 4, split over the pieces that share
        // a crossed vertex; the sign tells the direction.
        const GR_Segment2d ray(p, GR_Vector2d(box.GetWidth() + 1.0, 0.0));
        bool atEnd = false;
        double nearest = std::numeric_limits<double>::max();
        sum = CountDirectedIntersections(ray, atEnd, nearest);
    }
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
