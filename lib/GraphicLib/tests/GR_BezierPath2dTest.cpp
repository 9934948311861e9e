/*
 * Checks the editing, joining, cutting, measuring and ordering of a path made of on-curve points
 * with control points between them. Path builds one from a literal list and Polyline from a count;
 * the results are compared through point counts, segment degrees and on-curve indices. The path
 * can hold those indices as a list or as one constant step, and both forms have to look the same
 * from outside. Parameters run from 0 to the number of segments, so 1.5 is halfway through the
 * second one. The shared kTwoSegments is constant, so a test that edits it works on a copy.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

#include "GR_BezierPath2d.h"
#include "GR_Matrix2x3.h"

namespace {

struct P
{
    double x, y;
    bool on;
};

GR_BezierPath2d Path(std::initializer_list<P> points)
{
    GR_BezierPath2d path;
    for (const P& p : points)
        path.Append(GR_Point2d(p.x, p.y), p.on);
    return path;
}

// Asks for the indices one at a time, so the answer does not depend on whether they are listed or
// stepped; kTwoSegments gives 0, 2, 5.
std::vector<unsigned> OnCurveIndices(const GR_BezierPath2d& path)
{
    std::vector<unsigned> out;
    for (unsigned k = 0; k < path.GetNumPointsOnCurve(); ++k)
        out.push_back(path.GetOnCurveIndex(k));
    return out;
}

GR_BezierPath2d Polyline(unsigned n)
{
    GR_BezierPath2d path;
    for (unsigned i = 0; i < n; ++i)
        path.Append(GR_Point2d(i, i % 2), true);
    return path;
}

// Two segments: a quadratic, then a cubic.
const GR_BezierPath2d kTwoSegments
    = Path({{0, 0, true}, {1, 2, false}, {2, 0, true}, {3, -2, false}, {5, -2, false}, {6, 0, true}});

bool OnGrid(const GR_Point2d& p)
{
    // No tolerance: a point passes only if each coordinate divided by GridStep is exactly a whole
    // number.
    const double x = p.m_x / GR_Constants::GridStep;
    const double y = p.m_y / GR_Constants::GridStep;
    return x == std::floor(x) && y == std::floor(y);
}

TEST(GR_BezierPath2d, AppendedPointsFormSegmentsBetweenOnCurvePoints)
{
    const GR_BezierPath2d path = Path({{0, 0, true}, {1, 1, false}, {2, 0, true}});
    EXPECT_EQ(path.GetNumPointsOnCurve(), 2u);
    EXPECT_EQ(path.GetNumSegments(), 1u);
    EXPECT_EQ(path.GetDegree(0), 2u);
    EXPECT_FALSE(path.IsPolyline());
    EXPECT_TRUE(path.IsOnCurve(2));
    EXPECT_FALSE(path.IsOnCurve(1));
    EXPECT_EQ(path.GetToPoint(), GR_Point2d(2, 0));
    // The degree is the gap between neighbouring on-curve indices, here 5 - 2 = 3.
    EXPECT_EQ(kTwoSegments.GetDegree(1), 3u);
    EXPECT_EQ(kTwoSegments.GetFromPoint(1), GR_Point2d(2, 0));
    EXPECT_EQ(kTwoSegments.GetToPoint(1), GR_Point2d(6, 0));
    // Coordinates are kept as floats.
    const GR_BezierPath2d f = Path({{0.1, 0.2, true}});
    // As doubles, 0.1 and 0.1f differ, so this fails if the path keeps the full precision.
    EXPECT_EQ(f.GetPoint(0).m_x, double(0.1f));
}

TEST(GR_BezierPath2d, OptimizeMemoryUsesAStepWhenSegmentsAreUniform)
{
    struct Case
    {
        GR_BezierPath2d path;
        unsigned step;
    };
    std::vector<Case> cases;
    cases.push_back({Polyline(5), 1});
    // On-curve indices 0, 3, 6 have the same gap, so two cubics share the step 3.
    cases.push_back(
        {Path({{0, 0, true}, {1, 1, false}, {2, 1, false}, {3, 0, true}, {4, 1, false}, {5, 1, false}, {6, 0, true}}),
            3});
    // Step 0 means the index form. It stays for uneven gaps (0, 2, 5), for a trailing control
    // point and for a single point, which has no gap at all.
    cases.push_back({kTwoSegments, 0});
    cases.push_back({Path({{0, 0, true}, {1, 1, true}, {2, 1, false}}), 0});
    cases.push_back({Path({{0, 0, true}}), 0});
    for (Case& c : cases) {
        const GR_BezierPath2d before = c.path;
        EXPECT_EQ(c.path.OptimizeMemory(), c.step);
        EXPECT_EQ(c.path.GetOnCurveStep(), c.step);
        EXPECT_TRUE(c.path == before); // both forms of the same path are equal
        EXPECT_EQ(OnCurveIndices(c.path), OnCurveIndices(before));
    }

    GR_BezierPath2d stepped = Polyline(5);
    stepped.OptimizeMemory();
    EXPECT_EQ(stepped.OptimizeMemory(), 1u);
    EXPECT_TRUE(stepped.IsOnCurve(3));
    EXPECT_EQ(stepped.GetBackIndex(), 4);
    stepped.Append(GR_Point2d(9, 9), false); // back to the index form
    EXPECT_EQ(stepped.GetOnCurveStep(), 0u);
    EXPECT_EQ(OnCurveIndices(stepped), (std::vector<unsigned> {0, 1, 2, 3, 4}));
    EXPECT_FALSE(stepped.IsLastPointOnCurve());
}

TEST(GR_BezierPath2d, AssignedPolylineEqualsItsPointsAppendedOnTheCurve)
{
    // Assigned over a path with control points, whose form must not linger.
    for (const unsigned n : {0u, 1u, 2u, 7u, GR_BezierPath2d::MaxPoints}) {
        std::vector<GR_BezierPath2d::Point> points;
        GR_BezierPath2d appended;
        for (unsigned i = 0; i < n; ++i) {
            // Halves are exact in a float, and i * 7919 stays below 2^32 for the largest i, so y
            // runs from -6.5 to 5.5 without rounding or wrapping.
            const GR_Point2d p(0.5 * i, (i * 7919 % 13) - 6.5);
            points.emplace_back(p);
            appended.Append(p, true);
        }
        GR_BezierPath2d path = kTwoSegments;
        path.AssignPolyline(points.begin(), points.end());
        EXPECT_TRUE(path == appended) << n;
        EXPECT_EQ(OnCurveIndices(path), OnCurveIndices(appended)) << n;
        // n is unsigned, so n - 1 would wrap round for the empty path.
        EXPECT_EQ(path.GetNumSegments(), n ? n - 1 : 0) << n;
        EXPECT_TRUE(path.IsPolyline()) << n;
        if (n) {
            EXPECT_EQ(path.GetToPoint(), appended.GetToPoint()) << n;
        }
    }
    std::vector<GR_BezierPath2d::Point> tooMany(GR_BezierPath2d::MaxPoints + 1);
    GR_BezierPath2d kept = kTwoSegments;
    EXPECT_THROW(kept.AssignPolyline(tooMany.begin(), tooMany.end()), std::length_error);
    EXPECT_TRUE(kept == kTwoSegments);
}

TEST(GR_BezierPath2d, JoiningPathsMergesSharedEndPoints)
{
    const GR_BezierPath2d a = Path({{0, 0, true}, {1, 1, false}, {2, 0, true}});
    const GR_BezierPath2d b = Path({{2, 0, true}, {3, 0, true}});

    GR_BezierPath2d joined = a;
    // The first point of b is left out: 3 + 1 = 4 points.
    joined.Append(b);
    EXPECT_EQ(joined.GetNumPoints(), 4u);
    EXPECT_EQ(OnCurveIndices(joined), (std::vector<unsigned> {0, 2, 3}));

    GR_BezierPath2d reversed = a;
    // Read from its end, the argument starts at (2,0), which is left out, and finishes at (9,9).
    reversed.AppendReverse(Path({{9, 9, true}, {2, 0, true}}));
    EXPECT_EQ(reversed.GetNumPoints(), 4u);
    EXPECT_EQ(reversed.GetToPoint(), GR_Point2d(9, 9));
    EXPECT_EQ(OnCurveIndices(reversed), (std::vector<unsigned> {0, 2, 3}));

    GR_BezierPath2d from = Path({{-1, 0, true}});
    // On-curve point 1 is index 2, so only indices 3, 4 and 5 are added, although (-1,0) differs
    // from the point it replaces.
    from.AppendFrom(kTwoSegments, 1);
    EXPECT_EQ(from.GetNumPoints(), 4u); // (-1,0) stands for on-curve point 1
    EXPECT_EQ(OnCurveIndices(from), (std::vector<unsigned> {0, 3}));
    EXPECT_EQ(from.GetDegree(0), 3u);

    GR_BezierPath2d to;
    to.AppendTo(kTwoSegments, 1);
    EXPECT_EQ(to.GetNumPoints(), 3u);
    EXPECT_EQ(OnCurveIndices(to), (std::vector<unsigned> {0, 2}));

    GR_Bezier2d curve(1, GR_Constants::Closed, GR_Constants::Closed);
    curve.SetPoint(0, {100, 100});
    curve.SetPoint(1, {7, 7});
    GR_BezierPath2d withCurve = a;
    withCurve.Append(curve); // its first point is taken to be the path's end
    EXPECT_EQ(withCurve.GetNumPoints(), 4u);
    EXPECT_EQ(withCurve.GetToPoint(), GR_Point2d(7, 7));

    GR_BezierPath2d self = a;
    // The source is the very path being extended. Its start (0,0) differs from the end (2,0) and
    // is left out all the same: 3 + 2 = 5 points and no joining line.
    self.Append(self);
    EXPECT_EQ(self.GetNumPoints(), 5u);
    EXPECT_EQ(self.GetNumSegments(), 2u);
}

TEST(GR_BezierPath2d, ReverseEraseAndSetBezier)
{
    GR_BezierPath2d r = kTwoSegments;
    // Index i moves to 5 - i, so on-curve 0, 2, 5 becomes 0, 3, 5.
    r.Reverse();
    EXPECT_EQ(r.GetFromPoint(), GR_Point2d(6, 0));
    EXPECT_EQ(OnCurveIndices(r), (std::vector<unsigned> {0, 3, 5}));
    EXPECT_EQ(r.GetDegree(0), 3u);
    GR_BezierPath2d back;
    r.GetReverse(back);
    EXPECT_TRUE(back == kTwoSegments);

    GR_BezierPath2d e = kTwoSegments;
    // The range is half-open: indices 3 and 4 go, and old index 5 becomes 3.
    e.Erase(3, 5); // the cubic's control points
    EXPECT_EQ(OnCurveIndices(e), (std::vector<unsigned> {0, 2, 3}));
    EXPECT_EQ(e.GetDegree(1), 1u);

    GR_BezierPath2d s = kTwoSegments;
    GR_Bezier2d line(1, GR_Constants::Closed, GR_Constants::Closed);
    line.SetPoint(0, {0, 0});
    line.SetPoint(1, {2, 0});
    // Three points shrink to two, so the later on-curve indices 2 and 5 move down to 1 and 4.
    s.SetBezier(0, line);
    EXPECT_EQ(s.GetNumPoints(), 5u);
    EXPECT_EQ(OnCurveIndices(s), (std::vector<unsigned> {0, 1, 4}));
    GR_Bezier2d cubic(3, GR_Constants::Closed, GR_Constants::Closed);
    s.GetBezier(1, cubic);
    EXPECT_EQ(cubic.m_degree, 3u);
    EXPECT_EQ(cubic.GetToPoint(), GR_Point2d(6, 0));

    GR_BezierPath2d straight
        = Path({{0, 0, true}, {1, 0, false}, {2, 0, false}, {3, 0, true}, {4, 4, false}, {5, 0, true}});
    // The first segment's control points lie on its chord and go, while (4,4) lies off its chord
    // and stays.
    straight.Straighten();
    EXPECT_EQ(OnCurveIndices(straight), (std::vector<unsigned> {0, 1, 3}));
}

TEST(GR_BezierPath2d, ClosePathAddsAClosingPoint)
{
    GR_BezierPath2d closed = Path({{0, 0, true}, {1, 0, true}, {0, 1, true}, {0, 0, true}});
    ASSERT_TRUE(closed.IsClosed());
    closed.ClosePath();
    EXPECT_EQ(closed.GetNumPoints(), 4u);

    GR_BezierPath2d open = Polyline(3);
    open.ClosePath();
    EXPECT_EQ(open.GetNumPoints(), 4u);
    EXPECT_TRUE(open.IsClosed());
    EXPECT_EQ(open.GetDegree(2), 1u);

    GR_BezierPath2d pending = Path({{0, 0, true}, {2, 0, true}, {2, 2, false}});
    // The pending control point (2,2) bends the closing segment, which becomes a quadratic from
    // (2,0) to (0,0).
    pending.ClosePath();
    EXPECT_EQ(pending.GetNumSegments(), 2u);
    EXPECT_EQ(pending.GetDegree(1), 2u);
    EXPECT_EQ(pending.GetToPoint(), GR_Point2d(0, 0));

    GR_BezierPath2d empty;
    EXPECT_FALSE(empty.IsClosed());
    empty.ClosePath();
    EXPECT_TRUE(empty.IsEmpty());
}

TEST(GR_BezierPath2d, SplitKeepsTheOnCurvePointInBothParts)
{
    GR_BezierPath2d first, second;
    // At a whole parameter no segment is cut; six points become 3 + 4 because the joint is stored
    // twice.
    kTwoSegments.Split(1.0, first, second);
    EXPECT_EQ(first.GetNumPoints(), 3u);
    EXPECT_EQ(second.GetNumPoints(), 4u);
    EXPECT_EQ(first.GetToPoint(), GR_Point2d(2, 0));
    EXPECT_EQ(second.GetFromPoint(), GR_Point2d(2, 0));

    const GR_BezierPath2d one = Path({{0.1, 0.3, true}, {3.3, 7.7, false}, {9.1, -4.2, false}, {12.3, 5.6, true}});
    one.Split(0.5, first, second);
    EXPECT_EQ(first.GetNumSegments(), 1u);
    EXPECT_EQ(second.GetNumSegments(), 1u);
    EXPECT_EQ(first.GetToPoint(), second.GetFromPoint());

    one.SplitAndRound(0.37, first, second);
    EXPECT_EQ(first.GetToPoint(), second.GetFromPoint());
    EXPECT_TRUE(OnGrid(second.GetFromPoint()));

    // The first part is the quadratic plus half the cubic, the second the other half. The outputs
    // held earlier results, which have to be replaced.
    kTwoSegments.Split(1.5, first, second);
    EXPECT_EQ(first.GetNumSegments(), 2u);
    EXPECT_EQ(second.GetNumSegments(), 1u);
    EXPECT_EQ(second.GetDegree(0), 3u);
}

TEST(GR_BezierPath2d, TruncateKeepsTheWantedSegments)
{
    struct Case
    {
        double a, b;
        std::vector<unsigned> degrees;
    };
    // Covers cuts inside one segment, across two and at whole parameters, which must leave no
    // segment of zero length; 1.75 before 1.25 has to give the same as 1.25 before 1.75.
    const Case cases[] = {
        {1.25, 1.75, {3}}, {0.5, 1.5, {2, 3}}, {1.75, 1.25, {3}}, {1.0, 2.0, {3}}, {0.0, 1.0, {2}}, {0.25, 1.0, {2}}};
    for (const Case& c : cases) {
        GR_BezierPath2d p = kTwoSegments;
        p.Truncate(c.a, c.b);
        std::vector<unsigned> degrees;
        for (unsigned k = 0; k < p.GetNumSegments(); ++k)
            degrees.push_back(p.GetDegree(k));
        EXPECT_EQ(degrees, c.degrees) << c.a << " " << c.b;
        EXPECT_NEAR(p.GetFromPoint().m_x, kTwoSegments.Evaluate(std::min(c.a, c.b)).m_x, 1e-5);
        EXPECT_NEAR(p.GetToPoint().m_y, kTwoSegments.Evaluate(std::max(c.a, c.b)).m_y, 1e-5);
    }
    GR_BezierPath2d r = kTwoSegments;
    r.TruncateAndRound(0.3, 1.6);
    EXPECT_TRUE(OnGrid(r.GetFromPoint()));
    EXPECT_TRUE(OnGrid(r.GetToPoint()));
}

TEST(GR_BezierPath2d, InsertPointsRenumbersTheRemainingParameters)
{
    GR_BezierPath2d p = Path({{0, 0, true}, {0, 10, false}, {10, 10, false}, {10, 0, true}});
    std::vector<double> parameters = {0.25, 0.5};
    ASSERT_TRUE(p.InsertPoints(parameters));
    EXPECT_EQ(p.GetNumSegments(), 3u);
    // The vector is rewritten in place: the points cut at 0.25 and 0.5 are now on-curve points 1
    // and 2, so those are their parameters.
    EXPECT_EQ(parameters, (std::vector<double> {1.0, 2.0}));
    for (unsigned k = 0; k < 3; ++k)
        EXPECT_EQ(p.GetDegree(k), 3u);
    EXPECT_TRUE(OnGrid(p.GetFromPoint(1)));

    std::vector<double> whole = {1.0};
    // A whole parameter names a point that already exists, so nothing is inserted.
    EXPECT_FALSE(p.InsertPoints(whole));
    EXPECT_FALSE(p.InsertPoint(2.0));
}

TEST(GR_BezierPath2d, EvaluationAndTangentsAtPathParameters)
{
    EXPECT_EQ(kTwoSegments.Evaluate(1.0), GR_Point2d(2, 0));
    EXPECT_NEAR(kTwoSegments.Evaluate(0.5).m_y, 1.0, 1e-12);
    GR_Segment2d::PointInfo info;
    kTwoSegments.EvaluateAndRound(1.0, info);
    EXPECT_EQ(info.m_parameter, 1.0);
    EXPECT_EQ(info.m_point, GR_Point2d(2, 0));
    // Segments below the subdivision perimeter count as straight: their
    // tangents are their chords.
    EXPECT_EQ(info.m_backward, GR_Vector2d(-2, 0));
    EXPECT_EQ(info.m_forward, GR_Vector2d(4, 0));
    kTwoSegments.EvaluateAndRound(2.0, info);
    EXPECT_TRUE(info.m_forward.IsZero());
    kTwoSegments.EvaluateAndRound(1.5, info);
    EXPECT_EQ(info.m_parameter, 1.5);
    EXPECT_TRUE(OnGrid(info.m_point));
    EXPECT_THROW(kTwoSegments.Evaluate(2.5), std::out_of_range);

    const GR_BezierPath2d degenerateStart
        = Path({{1, 1, true}, {1, 1, false}, {1, 1, true}, {1, 1, false}, {3, 1, true}});
    // The first segment has no extent and the next control point repeats its start, so the tangent
    // comes from (3,1) - (1,1).
    EXPECT_EQ(degenerateStart.GetFromTangent(), GR_Vector2d(2, 0));
    EXPECT_EQ(kTwoSegments.GetToTangent(), GR_Vector2d(4, 0));
}

TEST(GR_BezierPath2d, ClosestPointGivesAPathParameter)
{
    // best is a limit on entry: 1e9 admits the path, while 0.01 further down is too small for a
    // point several units away.
    double best = 1e9;
    double parameter = -1;
    ASSERT_TRUE(kTwoSegments.GetClosestPoint({2, 5}, best, parameter));
    // The expected 1.0 fits segments this small being measured as chords; on the curve itself
    // (1,1), at parameter 0.5, lies nearer to (2,5) than (2,0) does.
    EXPECT_NEAR(parameter, 1.0, 0.05);
    best = 0.01;
    EXPECT_FALSE(kTwoSegments.GetClosestPoint({2, 5}, best, parameter));
    best = 1e9;
    EXPECT_FALSE(Polyline(1).GetClosestPoint({0, 0}, best, parameter));
}

TEST(GR_BezierPath2d, MeasuresAndTransform)
{
    const GR_BezierPath2d square = Path({{0, 0, true}, {2, 0, true}, {2, 2, true}, {0, 2, true}, {0, 0, true}});
    EXPECT_EQ(square.GetPolygonArea(), 4.0);
    EXPECT_EQ(square.GetPolygonLength(), 8.0);
    GR_BezierPath2d reversed = square;
    EXPECT_EQ(reversed.Reverse().GetPolygonArea(), -4.0);
    // Control points count here, so y reaches 2 although the curve peaks at 1; the inner box takes
    // on-curve points alone.
    const GR_Box2d box = kTwoSegments.GetBox();
    EXPECT_EQ(box.m_min, GR_Point2d(0, -2));
    EXPECT_EQ(box.m_max, GR_Point2d(6, 2));
    const GR_Box2d inner = kTwoSegments.GetInnerBox();
    EXPECT_EQ(inner.m_min, GR_Point2d(0, 0));
    EXPECT_EQ(inner.m_max, GR_Point2d(6, 0));
    GR_Box2d segmentBox;
    kTwoSegments.GetBox(1, segmentBox);
    EXPECT_EQ(segmentBox.m_min, GR_Point2d(2, -2));

    GR_BezierPath2d moved = square;
    moved *= GR_Matrix2x3::CreateTranslate({1, 0.5});
    EXPECT_EQ(moved.GetPoint(2), GR_Point2d(3, 2.5));
    EXPECT_TRUE(GR_BezierPath2d().GetBox().m_empty);
    EXPECT_EQ(GR_BezierPath2d().GetPolygonArea(), 0.0);
}

TEST(GR_BezierPath2d, LessXYOrdersByCountsThenCoordinatesThenDegrees)
{
    const BezierPath2dLessXY less;
    // Large coordinates in the shorter path show that the point count decides before them.
    const GR_BezierPath2d three = Path({{9, 9, true}, {9, 9, true}, {9, 9, true}});
    const GR_BezierPath2d four = Polyline(4);
    EXPECT_TRUE(less(three, four));
    EXPECT_FALSE(less(four, three));
    const GR_BezierPath2d threeOneSegment = Path({{0, 0, true}, {0, 0, false}, {0, 0, true}});
    EXPECT_TRUE(less(threeOneSegment, three)); // fewer segments first
    EXPECT_TRUE(less(Polyline(3), three)); // smaller x first
    // A strict order: equal paths are not less than each other, as sorted containers require.
    EXPECT_FALSE(less(three, three));
    EXPECT_FALSE(less(three, GR_BezierPath2d(three)));
}

TEST(GR_BezierPath2d, NoPathHoldsMoreThan65535Points)
{
    GR_BezierPath2d path;
    for (unsigned i = 0; i < GR_BezierPath2d::MaxPoints; ++i)
        path.Append(GR_Point2d(i, 0), true);
    EXPECT_THROW(path.Append(GR_Point2d(0, 0), true), std::length_error);
    EXPECT_EQ(path.GetNumPoints(), GR_BezierPath2d::MaxPoints);
    EXPECT_THROW(path.Append(Polyline(2)), std::length_error);
    EXPECT_THROW(path.InsertPoint(0.5), std::length_error);
    // The refused calls must leave the path as it was, down to its last point at x = 65534.
    EXPECT_EQ(path.GetNumPoints(), GR_BezierPath2d::MaxPoints);
    EXPECT_EQ(path.GetToPoint(), GR_Point2d(65534, 0));
}

} // namespace
