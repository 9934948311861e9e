// The gap-closing half of the paint bucket: where a gap may be bridged
// while a boundary is walked, the temporary strokes that bridge it, and the
// check of the area behind each bridge once the boundary is closed.

#include "GR_BezierPathDiscretizer.h"
#include "GR_DrawingAccess.h"
#include "GR_Layer.h"
#include "GR_LineStyle.h"
#include "GR_Paint.h"
#include "GR_PaintBoxIndex.h"
#include "GR_StrokeData.h"

#include <algorithm>
#include <cmath>

namespace {

using Intersection = GR_Segment2d::Intersection;

constexpr double kGrid = 1.0 / 1024.0;
constexpr double kDiscretization = 0.2;
// Walks that look for a narrower closure may cross this many foreign gap
// strokes; other walks without gap search the limit set afterwards.
constexpr int32_t kNarrowingGapStrokeLimit = 20;
constexpr int32_t kGapStrokeLimitAfterNarrowing = 0;

// The test is exact: (1, 0) and (-2, 0) give cross 0 and dot -2 and pass, while the slightest tilt
// fails, and so does a zero vector, whose dot is 0.
bool ExactlyOpposite(const GR_Vector2d& a, const GR_Vector2d& b)
{
    return a.Cross(b) == 0.0 && a.Dot(b) < 0.0;
}

// As a bridge this path runs from parameter 0 at a to 1 at b, which lets IsValid order crossings
// by how far along the bridge they lie.
GR_BezierPath2d TwoPointPath(const GR_Point2d& a, const GR_Point2d& b)
{
    GR_BezierPath2d path;
    path.Append(a, true);
    path.Append(b, true);
    return path;
}

// The limit applies to the squared distance, so points up to one millionth of a unit apart count
// as the same.
bool SamePlace(const GR_Point2d& a, const GR_Point2d& b)
{
    // Outline points and stroke ends are both single-precision points on
    // the grid; a hair of slack covers the float round trip.
    return a.GetDistanceSq(b) <= 1e-12;
}

} // namespace

// --- PaintGapTest --------------------------------------------------------

GR_Paint::PaintGapTest::PaintGapTest(const GR_Paint& paint, const GR_BezierPath2d* approachPath,
    const GR_BezierPath2d* fromPath, const GR_BezierPath2d* toPath)
    : m_paint(paint)
    , m_walkedRanges(paint.m_walkedRanges)
    , m_approachPath(approachPath)
    , m_fromPath(fromPath)
    , m_toPath(toPath)
{ }

// Leaves the meetings in m_sortedIntersections, ordered by position on the other path, with the
// first side on `path`. Meetings at the same parameter of the other path count once. The next call
// overwrites the list, so a caller that still needs it must copy it first.
int GR_Paint::PaintGapTest::GetIntersections(const GR_BezierPath2d& path, const GR_BezierPath2d& other) const
{
    m_intersections.clear();
    m_sortedIntersections.clear();
    path.GetIntersections(other, true, m_intersections);
    std::sort(m_intersections.begin(), m_intersections.end(),
        [](const Intersection& a, const Intersection& b) { return a.m_second.m_parameter < b.m_second.m_parameter; });
    for (const Intersection& x : m_intersections) {
        if (!m_sortedIntersections.empty()
            && m_sortedIntersections.back().m_second.m_parameter == x.m_second.m_parameter)
            continue;
        m_sortedIntersections.push_back(x);
        Intersection& kept = m_sortedIntersections.back();
        // Taken before the second side is evaluated anew below. An exactly opposite meeting keeps
        // the point the intersection search gave it, at a vertex as well as inside a segment.
        const bool opposite = ExactlyOpposite(kept.m_first.m_forward, kept.m_second.m_forward);
        // At a vertex of the other path the meeting was found on one of the
        // two segments there; which one is kept must not decide the side
        // the bridge passes on, so take its directions from both.
        const double t = kept.m_second.m_parameter;
        if (t == std::floor(t)) {
            const GR_Point2d point = kept.m_second.m_point;
            other.EvaluateAndRound(t, kept.m_second);
            if (opposite)
                kept.m_second.m_point = point;
        } else if (!opposite) {
            kept.m_second.m_point = other.EvaluateAndRound(t);
        }
    }
    return static_cast<int>(m_sortedIntersections.size());
}

bool GR_Paint::PaintGapTest::RangeTest(const GR_BezierPath2d* path, const Intersection& x) const
{
    return InRange(path, x, Intersection::SecondForward);
}

bool GR_Paint::PaintGapTest::InverseRangeTest(const GR_BezierPath2d* path, const Intersection& x) const
{
    return InRange(path, x, Intersection::SecondBackward);
}

// Whether x lies on a walked range of the path and the path leaves it
// (turning from the bridge) in the given direction along the walk.
bool GR_Paint::PaintGapTest::InRange(
    const GR_BezierPath2d* path, const Intersection& x, Intersection::Direction along) const
{
    // A path the walk has not yet run along has no ranges, so it passes neither test and does not
    // change the count in IsValid.
    const auto it = m_walkedRanges.find(path);
    if (it == m_walkedRanges.end())
        return false;
    const Intersection::Direction against
        = along == Intersection::SecondForward ? Intersection::SecondBackward : Intersection::SecondForward;
    const double t = x.m_second.m_parameter;
    const Intersection::Direction d = x.GetNextNonAlignedDirection(Intersection::FirstBackward);
    // A range keeps its walking order, so (3, 1) was walked with falling parameter and the
    // direction wanted is reversed. It holds t = 2 through the second test only. A range of zero
    // length at t satisfies both tests and accepts either direction.
    for (const auto& [a, b] : it->second) {
        if (a <= t && t <= b && d == along)
            return true;
        if (b <= t && t <= a && d == against)
            return true;
    }
    return false;
}

// Follows the bridge from where it leaves the walked path, f, to where it lands, s. Steps 2 and 3
// may move s nearer, and m_nearest holds the paths met at s, which step 4 then checks. The gap is
// changed only in step 5, so a refused gap comes back as it was given.
bool GR_Paint::PaintGapTest::IsValid(Intersection& gap) const
{
    // Strokes that really meet need no bridge, and the two-point path below would have no length.
    if (gap.m_gapSq == 0.0)
        return true;
    const GR_BezierPath2d g = TwoPointPath(gap.m_first.m_point, gap.m_second.m_point);
    const bool samePath = m_fromPath == m_toPath;

    // 1. The bridge leaves the walked path once and lands on the other once.
    if (GetIntersections(g, *m_fromPath) != (samePath ? 2 : 1))
        return false;
    // Copied because the next GetIntersections call reuses the list, and sorted again because here
    // the order along the bridge matters, not the order along the stroke.
    std::vector<Intersection> fromCrossings = m_sortedIntersections;
    std::sort(fromCrossings.begin(), fromCrossings.end(),
        [](const Intersection& a, const Intersection& b) { return a.m_first.m_parameter < b.m_first.m_parameter; });
    const Intersection f = fromCrossings.front();
    Intersection s;
    // With both ends on one path the two crossings are the departure and the landing, so the later
    // one along the bridge is the landing.
    if (samePath) {
        s = fromCrossings.back();
    } else {
        if (GetIntersections(g, *m_toPath) != 1)
            return false;
        s = m_sortedIntersections.front();
    }

    // 2. A walked piece of boundary nearer along the bridge takes its place.
    m_nearest.clear();
    m_nearest[m_toPath] = s;
    const GR_Box2d bridgeBox = g.GetBox();
    for (const auto& [path, ranges] : m_walkedRanges) {
        // These three have their own checks: the first two in step 1, the approach path in step 3.
        if (path == m_fromPath || path == m_toPath || path == m_approachPath || ranges.empty())
            continue;
        if (!path->GetBox().IsIntersecting(bridgeBox))
            continue;
        if (GetIntersections(g, *path) == 0)
            continue;
        // The first crossing beyond the departure. With s at 1, a piece crossed at 0.7 becomes the
        // landing, and one at 0.4 then replaces it; a second piece at exactly 0.4 joins it in
        // m_nearest. The outcome does not depend on the order of the map.
        const Intersection* x = nullptr;
        for (const Intersection& c : m_sortedIntersections)
            if (c.m_first.m_parameter > f.m_first.m_parameter && c.m_first.m_parameter <= 1.0
                && (!x || c.m_first.m_parameter < x->m_first.m_parameter))
                x = &c;
        if (!x || x->m_first.m_parameter > s.m_first.m_parameter)
            continue;
        if (x->m_first.m_parameter < s.m_first.m_parameter) {
            m_nearest.clear();
            s = *x;
        }
        m_nearest[path] = *x;
    }

    // 3. The searching path that led here may be crossed only so that the
    // clicked point stays on the inside.
    int count = 0;
    // The count rises for a crossing in the walking sense and falls for one against it, looking
    // only at crossings before the landing. One of each cancels to 0. A lone opposite crossing
    // gives -1, which leaves room for one forward crossing in step 4.
    if (m_approachPath && !m_approachPath->IsEmpty()) {
        const int n = GetIntersections(g, *m_approachPath);
        if (n >= 3)
            return false;
        const std::vector<Intersection> approachCrossings = m_sortedIntersections;
        for (const Intersection& i : approachCrossings) {
            if (i.m_first.m_parameter != s.m_first.m_parameter && i.m_first.m_parameter < s.m_first.m_parameter) {
                if (RangeTest(m_approachPath, i))
                    ++count;
                if (InverseRangeTest(m_approachPath, i))
                    --count;
            } else if (i.m_first.m_parameter == s.m_first.m_parameter && i.IsLess(s)) {
                // A crossing with the approach path at the very spot of the landing, but ordered
                // before it, becomes the landing, so step 4 tests the approach path instead.
                m_nearest.clear();
                s = i;
                m_nearest[m_approachPath] = i;
            }
        }
        if (count != 0 && count != -1)
            return false;
    }

    // 4. Nor may the bridge cut a walked piece the wrong way.
    for (const auto& [path, x] : m_nearest) {
        if (RangeTest(path, x))
            ++count;
        if (count > 0)
            return false;
    }

    // 5. The bridge ends where it first lands.
    gap.m_second = s.m_second;
    if (ExactlyOpposite(gap.m_first.m_forward, gap.m_second.m_forward)) {
        const GR_Vector2d t = gap.m_second.m_forward;
        // The normal is turned to point from the departure towards the landing. For t = (1, 0) it
        // starts as (0, 1) and becomes (0, -1) when the bridge runs towards negative y.
        GR_Vector2d normal(-t.m_y, t.m_x);
        if (normal.Dot(gap.m_second.m_point - gap.m_first.m_point) < 0.0)
            normal = -normal;
        gap.m_second.m_point.Round(normal, kGrid);
    }
    // The landing may have moved, so the vector and its square must be taken again: from (0, 0), a
    // landing moved from (0, 3) to (0, 2) changes the square from 9 to 4.
    gap.m_gap = gap.m_second.m_point - gap.m_first.m_point;
    gap.m_gapSq = gap.m_gap.Dot(gap.m_gap);
    (void)m_paint;
    return true;
}

// --- The search along a walked stroke ------------------------------------

bool GR_Paint::GetMinIntersection(const PaintOutline& outline, const StrokeIntersection& current,
    GR_VectorStroke* candidate, double tolerance, StrokeIntersection& best) const
{
    const GR_BezierPath2d& path = current.second.GetStroke()->GetPath();
    const GR_BezierPath2d& other = candidate->GetPath();
    if (other.GetNumPointsOnCurve() < 2)
        return false;
    // Heading for the tail means walking with rising parameter, so the next meeting is the
    // smallest one beyond the current; towards the head it is the largest one before it.
    const bool forward = current.second.GetExtremity() == GR_StrokeAccess::Tail;
    // Worked on as a copy and written back only on success, so a candidate without a meeting
    // leaves the best result untouched.
    Intersection x = best.first;
    bool found;
    // A tolerance of exactly zero asks for real crossings only, and PaintGapTest is then not
    // consulted.
    if (tolerance != 0.0) {
        const PaintGapTest test(*this, &outline.m_approachPath, &path, &other);
        found = forward ? path.GetMinGap(other, current.first, tolerance, test, x)
                        : path.GetMaxGap(other, current.first, tolerance, test, x);
    } else {
        found = forward ? path.GetMinIntersection(other, current.first, x)
                        : path.GetMaxIntersection(other, current.first, x);
    }
    if (!found)
        return false;
    // The side from which the candidate is entered decides which of its ends the walk heads for
    // next. The test is mirrored when the current stroke is walked towards its head.
    const bool towardsHead = forward ? x.IsLessFrom() : x.IsGreaterFrom();
    best.first = x;
    best.second = GR_StrokeAccess(candidate, towardsHead ? GR_StrokeAccess::Head : GR_StrokeAccess::Tail);
    return true;
}

// --- Gap strokes ---------------------------------------------------------

GR_Layer* GR_Paint::InsertGapStroke(const GR_Point2d& from, const GR_Point2d& to, bool mark)
{
    // A bridge without length makes no layer; FollowContourAfterInsertingStroke treats the null as
    // failure.
    if (from == to)
        return nullptr;
    auto* data = new GR_StrokeData;
    data->m_path = TwoPointPath(from, to);
    data->m_lineStyle = GR_LineStyle(GR_LineStyle::kType2, CM_ColorId_t(0), 1.0f);
    std::vector<GR_StrokeData*> strokes {data};
    GR_Layer* layer = m_access.CreateLayerAbove(strokes, GR_Layer::kGapClosing, nullptr);
    if (!layer)
        return nullptr;
    // The mark separates bridges, which FilterGaps must check, from the narrower closures, which
    // it keeps like drawn strokes. A box index that already exists has to be told of the stroke,
    // or later searches through it would miss it.
    for (GR_VectorStroke* stroke : *layer) {
        stroke->SetPaintGap(mark);
        if (m_boxIndex)
            m_boxIndex->Add(stroke);
    }
    // Both records must keep step with the layer: the list is the fill's own account of its
    // temporary layers, and the count tells whether a walk without gap search can meet more than
    // joints.
    m_gapLayers.push_back(layer);
    ++m_layersWithStrokes;
    return layer;
}

void GR_Paint::CreateGapLayer(const Intersection& gap)
{
    InsertGapStroke(gap.m_first.m_point, gap.m_second.m_point, true);
}

// --- Checking the bridged gaps of a closed boundary ----------------------

void GR_Paint::FilterGaps(PaintOutline& outline)
{
    // Decides for each bridge whether it stays in the boundary. If the area behind it is too small
    // to matter, the strokes around that area replace the bridge, so the region extends into it.
    // If it is large, a narrower closure further in is tried, and the bridge stays when none
    // works. Only m_strokes is rewritten; the walk and the outline path stay as they were.
    if (!m_closeGaps && !(m_gapSize > 0.0))
        return;
    // Without a bridged gap the set would be the walked strokes it holds.
    if (std::none_of(outline.m_walk.begin(), outline.m_walk.end(),
            [](const StrokeIntersection& record) { return record.second.GetStroke()->IsPaintGap(); }))
        return;
    const std::deque<StrokeIntersection> walk = outline.m_walk;
    const size_t n = walk.size();
    std::set<GR_VectorStroke*, GR_VectorStroke::SequenceLess> strokes;
    for (size_t i = 0; i < n; ++i) {
        const StrokeIntersection& record = walk[i];
        GR_VectorStroke* stroke = record.second.GetStroke();
        if (!stroke->IsPaintGap()) {
            strokes.insert(stroke);
            continue;
        }
        // The area on the far side of the bridge: back along the gap
        // stroke from where the walk left it.
        const StrokeIntersection& next = walk[(i + 1) % n];
        PaintOutline far;
        // The next meeting has the gap stroke as its walked side. Swapping makes it the entered
        // side, and heading for its other end walks it in reverse, which traces the boundary
        // behind it. The modulo joins the last record to the first.
        far.m_start.first = next.first;
        far.m_start.first.Swap();
        far.m_start.second = record.second.GetOtherExtremity();
        // A walk fills in the outline it is given, so each attempt starts from a new copy of
        // `far`.
        PaintOutline trial = far;
        if (!FollowContour(trial, false)) {
            trial = far;
            if (!FollowContourAfterInsertingStroke(trial)) {
                strokes.insert(stroke);
                continue;
            }
        }
        // The width actually bridged, from where the walk left the previous stroke to where it
        // left the gap stroke. It raises the area that the far side must reach.
        const double d = record.first.m_first.m_point.GetDistance(next.first.m_first.m_point);
        if (IsOutlineUseful(trial, d)) {
            trial = far;
            if (!FollowContourAfterInsertingStroke(trial)) {
                strokes.insert(stroke);
                continue;
            }
        }
        // A narrower closure was inserted unmarked, so it passes this filter and closes the
        // boundary in place of the bridge.
        for (GR_VectorStroke* member : trial.m_strokes)
            if (!member->IsPaintGap() && member != stroke)
                strokes.insert(member);
    }
    outline.m_strokes = std::move(strokes);
}

// Walks the area behind the bridge, looks for the shortest link between its two sides that stays
// clear of the bridge, inserts that link and walks again. Succeeds only if the area left between
// bridge and link is not useful; the outline then describes that small area. A link once inserted
// stays in the drawing even when the result is false.
bool GR_Paint::FollowContourAfterInsertingStroke(PaintOutline& outline)
{
    // Taken before the first walk fills the outline, because the second walk must begin at the
    // same place.
    const PaintOutline copy = outline;
    const GR_BezierPath2d& gapPath = outline.m_start.second.GetStroke()->GetPath();
    if (gapPath.GetNumPointsOnCurve() < 2)
        return false;
    const GR_Segment2d gap(gapPath.GetFromPoint(), gapPath.GetToPoint());
    m_gapStrokeLimit = kNarrowingGapStrokeLimit;
    const bool closed = FollowContour(outline, false);
    // Lowered before the result is looked at, so a failed walk does not leave the wide limit in
    // force.
    m_gapStrokeLimit = kGapStrokeLimitAfterNarrowing;
    if (!closed)
        return false;

    std::vector<GR_Point2d> points;
    const GR_BezierPathDiscretizer discretizer(kDiscretization, nullptr);
    discretizer.Discretize(outline.m_outlinePath, points);
    const size_t n = points.size();
    if (n < 2)
        return false;
    const auto isEnd = [&](const GR_Point2d& p) { return SamePlace(p, gap.m_from) || SamePlace(p, gap.m_to); };
    // n stands for not found. A piece that spans the bridge in either direction is preferred;
    // failing that, the first point at either of its ends will do.
    size_t k = n;
    for (size_t i = 0; i + 1 < n && k == n; ++i)
        if ((SamePlace(points[i], gap.m_from) && SamePlace(points[i + 1], gap.m_to))
            || (SamePlace(points[i], gap.m_to) && SamePlace(points[i + 1], gap.m_from)))
            k = i;
    for (size_t i = 0; i < n && k == n; ++i)
        if (isEnd(points[i]))
            k = i;
    if (k == n)
        return false;

    // The boundary on both sides of the gap, as far as it runs along it.
    const size_t m = std::min<size_t>(n / 2, 20);
    std::vector<GR_Point2d> sideA, sideB;
    const auto along = [&](const GR_Point2d& p) {
        const double r = gap.GetProjectedRatio(p);
        return r >= -1.5 && r <= 1.5;
    };
    // Goes out from k both ways: with n = 12 and k = 1, side A takes points 2, 3, 4 and side B 0,
    // 11, 10. Adding 2n keeps the unsigned index from dropping below zero. Both sides stop as soon
    // as one leaves the stretch along the bridge, so A may hold one point more than B.
    for (size_t step = 0; step < m; ++step) {
        const GR_Point2d& a = points[(k + 1 + step) % n];
        if (!along(a))
            break;
        sideA.push_back(a);
        const GR_Point2d& b = points[(k + 2 * n - 1 - step) % n];
        if (!along(b))
            break;
        sideB.push_back(b);
    }
    if (sideA.empty() || sideB.empty())
        return false;

    // Starting from the bridge itself means that a link must be strictly shorter than it to be
    // taken, and that `best` still equal to `gap` afterwards means none was found.
    GR_Segment2d best = gap;
    const auto consider = [&](const GR_Segment2d& candidate) {
        const double length = candidate.GetVector().GetLength();
        if (length < best.GetVector().GetLength() && !(candidate == gap) && !candidate.IsIntersecting(gap))
            best = candidate;
    };
    // A side of one point has no segment to measure from, so the points are paired directly.
    if (sideA.size() == 1 || sideB.size() == 1) {
        for (const GR_Point2d& a : sideA)
            for (const GR_Point2d& b : sideB)
                consider(GR_Segment2d(a, b));
    } else {
        // Moves a nearest point at the end of a piece slightly into it, 0 to 0.001 and 1 to 0.999,
        // so the link does not end on a vertex.
        const auto inside = [](double t) { return t == 0.0 ? 0.001 : t == 1.0 ? 0.999 : t; };
        for (size_t i = 0; i + 1 < sideA.size(); ++i)
            for (size_t j = 0; j + 1 < sideB.size(); ++j) {
                const GR_Segment2d pa(sideA[i], sideA[i + 1]);
                const GR_Segment2d pb(sideB[j], sideB[j + 1]);
                // Read again for each pair, so the search narrows as shorter links are found.
                const double length = best.GetVector().GetLength();
                Intersection found[2];
                const int count = pa.GetGap(pb, length * length, found[0], found[1]);
                for (int c = 0; c < count; ++c)
                    consider(GR_Segment2d(pa.Interpolate(inside(found[c].m_first.m_parameter)),
                        pb.Interpolate(inside(found[c].m_second.m_parameter))));
            }
    }
    if (best == gap || best.m_from == best.m_to)
        return false;
    // Lengthened by an eighth at each end so that it reaches past the flattened sides: (0, 0) to
    // (8, 0) becomes (-1, 0) to (9, 0). The longer link may now meet the bridge, hence the second
    // test.
    best = GR_Segment2d(best.Interpolate(-0.125), best.Interpolate(1.125));
    if (best.IsIntersecting(gap) || best.m_from == best.m_to)
        return false;
    if (!InsertGapStroke(best.m_from, best.m_to, false))
        return false;
    outline = copy;
    m_gapStrokeLimit = kNarrowingGapStrokeLimit;
    const bool closedAgain = FollowContour(outline, false);
    m_gapStrokeLimit = kGapStrokeLimitAfterNarrowing;
    if (!closedAgain)
        return false;
    return !IsOutlineUseful(outline, gap.GetVector().GetLength());
}

bool GR_Paint::IsOutlineUseful(const PaintOutline& outline, double gapLength, double* areaOut) const
{
    // With a gap size of 5, a bridge of 4 and a minimum area of 10 this is 50 + 16 + 10 = 76.
    const double threshold = 2.0 * m_gapSize * m_gapSize + gapLength * gapLength + m_minimumArea;
    std::vector<GR_Point2d> points;
    const GR_BezierPathDiscretizer discretizer(kDiscretization, nullptr);
    discretizer.Discretize(outline.m_outlinePath, points);
    double signedArea = 0.0;
    const size_t n = points.size();
    for (size_t i = 0; i < n; ++i) {
        const GR_Point2d& a = points[i];
        const GR_Point2d& b = points[(i + 1) % n];
        signedArea += a.m_x * b.m_y - b.m_x * a.m_y;
    }
    // The sign tells which way round the walk went: (0, 0), (0, 2), (2, 2), (2, 0) sums to -8 and
    // gives an area of 4, and the reverse order gives -4.
    const double area = -0.5 * signedArea;
    if (areaOut)
        *areaOut = area;
    // A boundary walked the other way round counts as useful whatever its size.
    if (area < 0.0)
        return true;
    // The test for no points matters when the threshold is 0, since the means below divide by n.
    if (area < threshold || n == 0)
        return false;

    // Narrower than twice the gap in some direction: a sliver, not a region.
    double mx = 0.0, my = 0.0, mxx = 0.0, myy = 0.0, mxy = 0.0;
    for (const GR_Point2d& p : points) {
        mx += p.m_x;
        my += p.m_y;
        mxx += p.m_x * p.m_x;
        myy += p.m_y * p.m_y;
        mxy += p.m_x * p.m_y;
    }
    const double count = static_cast<double>(n);
    mx /= count;
    my /= count;
    const double sxx = mxx / count - mx * mx;
    const double syy = myy / count - my * my;
    const double sxy = mxy / count - mx * my;
    const double trace = sxx + syy;
    const double root = std::sqrt(std::max(0.0, trace * trace - 4.0 * (sxx * syy - sxy * sxy)));
    // The two values are the variances of the outline points along their main axes, so the width
    // compared is a standard deviation and not the full extent. The corners of a 40 by 10
    // rectangle give 400 and 25, hence 20 and 5; a gap size of 3 refuses it, as 6 exceeds 5. The
    // clamp above keeps rounding from putting a negative number under the root.
    for (const double lambda : {(trace + root) / 2.0, (trace - root) / 2.0})
        if (2.0 * m_gapSize > std::sqrt(std::abs(lambda)))
            return false;

    // What the lines themselves cover of it.
    double covered = 0.0;
    double perimeter = 0.0;
    std::vector<GR_VectorStroke*> group;
    for (size_t i = 0; i < outline.m_pieceLengths.size(); ++i) {
        const double length = outline.m_pieceLengths[i];
        perimeter += length;
        // A piece without a recorded stroke still adds to the perimeter but covers nothing.
        if (i < outline.m_pieceStrokes.size()) {
            GetGroup(outline.m_pieceStrokes[i], group);
            covered += GetGroupThickness(group) * length;
        }
    }
    // The perimeter of a circle of the same area, the shortest outline possible. A longer outline
    // has its covered area scaled down: for an area of 100 the circle measures about 35.4, so a
    // perimeter of 70.9 halves it. The comparison also rules out dividing by a zero perimeter.
    const double circle = 2.0 * std::sqrt(M_PI * area);
    if (perimeter > circle)
        covered *= circle / perimeter;
    // What the lines leave free must reach the threshold too: with 76 needed, an area of 100 of
    // which 30 is covered is not useful.
    return area - covered >= threshold;
}
