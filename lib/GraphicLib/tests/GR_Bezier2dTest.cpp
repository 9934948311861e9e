/*
 * Checks a Bezier curve of degree 0 to 3: evaluation, cutting, degree changes, shape tests,
 * tangents and nearest-point search. A cut curve remembers which parameter interval of the uncut
 * curve it covers and whether each end is open or closed, and several tests follow that state
 * through successive cuts. Operations that round must put the cut point on the coordinate grid,
 * which OnGrid tests. Comparisons are exact where the arithmetic allows it and use a small
 * tolerance elsewhere.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

#include "GR_Bezier2d.h"

namespace {

using B = GR_Constants::Boundary;
constexpr B kOpen = GR_Constants::Open;
constexpr B kClosed = GR_Constants::Closed;

GR_Bezier2d Cubic(GR_Point2d p0, GR_Point2d p1, GR_Point2d p2, GR_Point2d p3, B from = kClosed, B to = kClosed)
{
    GR_Bezier2d c(3, from, to);
    c.SetPoint(0, p0);
    c.SetPoint(1, p1);
    c.SetPoint(2, p2);
    c.SetPoint(3, p3);
    return c;
}

// A NaN coordinate is never on the grid, since it compares unequal to itself.
bool OnGrid(const GR_Point2d& p)
{
    const double x = p.m_x / GR_Constants::GridStep;
    const double y = p.m_y / GR_Constants::GridStep;
    return x == std::floor(x) && y == std::floor(y);
}

// A symmetric arch whose top, at parameter 0.5, is (50, 75); several expected values below come
// from that point.
const GR_Bezier2d kArc = Cubic({0, 0}, {0, 100}, {100, 100}, {100, 0});

TEST(GR_Bezier2d, EvaluateFollowsTheBernsteinForm)
{
    for (double u : {0.0, 0.1, 0.5, 0.8, 1.0}) {
        const double a = 1 - u;
        const GR_Point2d p = kArc.Evaluate(u);
        // P0 and P1 have x = 0, so only the last two Bernstein terms remain; in y only the middle
        // two do.
        EXPECT_NEAR(p.m_x, 3 * a * u * u * 100 + u * u * u * 100, 1e-12) << u;
        EXPECT_NEAR(p.m_y, 3 * a * a * u * 100 + 3 * a * u * u * 100, 1e-12) << u;
    }
    // A curve of degree 0 is its single point at any parameter.
    GR_Bezier2d point(0, kClosed, kClosed);
    point.SetPoint(0, {3, 4});
    EXPECT_EQ(point.Evaluate(0.7), GR_Point2d(3, 4));
}

TEST(GR_Bezier2d, SplitHalvesCoverTheirIntervalsAndShareTheCutPoint)
{
    GR_Bezier2d first(3, kClosed, kClosed), second(3, kClosed, kClosed);
    const GR_Bezier2d c = Cubic({0.1, 0.2}, {3.3, 7.7}, {9.1, -4.2}, {12.34, 5.67}, kOpen, kOpen);
    c.Split(0.5, first, second);
    EXPECT_EQ(first.m_fromParameter, 0.0);
    EXPECT_EQ(first.m_toParameter, 0.5);
    EXPECT_EQ(second.m_fromParameter, 0.5);
    EXPECT_EQ(second.m_toParameter, 1.0);
    // The outer ends keep the curve's open boundaries, while the cut itself is closed on both
    // sides.
    EXPECT_EQ(first.m_fromBoundary, kOpen);
    EXPECT_EQ(first.m_toBoundary, kClosed);
    EXPECT_EQ(second.m_fromBoundary, kClosed);
    EXPECT_EQ(second.m_toBoundary, kOpen);
    EXPECT_EQ(first.GetToPoint(), second.GetFromPoint());
    EXPECT_EQ(first.GetFromPoint(), c.GetFromPoint());
    EXPECT_EQ(second.GetToPoint(), c.GetToPoint());
    // The halves trace the same curve.
    EXPECT_NEAR(first.Evaluate(0.5).m_x, c.Evaluate(0.25).m_x, 1e-12);
    // The second half covers 0.5 to 1, so its own 0.5 is 0.75 of the whole curve.
    EXPECT_NEAR(second.Evaluate(0.5).m_y, c.Evaluate(0.75).m_y, 1e-12);

    for (double u : {0.5, 0.3, 0.123456}) {
        c.SplitAndRound(u, first, second);
        // Both halves must receive the same rounded point, or a gap would open between them.
        EXPECT_EQ(first.GetToPoint(), second.GetFromPoint()) << u;
        EXPECT_TRUE(OnGrid(second.GetFromPoint())) << u;
    }
}

TEST(GR_Bezier2d, TruncationsTrackTheParameterInterval)
{
    GR_Bezier2d c = Cubic({0, 0}, {1, 2}, {3, 2}, {4, 0}, kOpen, kOpen);
    // TruncateFrom keeps the part before the cut and TruncateTo the part after it, each measured
    // on the current piece: 0 to 0.5 first, then its second half, 0.25 to 0.5.
    c.TruncateFrom(0.5).TruncateTo(0.5);
    EXPECT_EQ(c.m_fromParameter, 0.25);
    EXPECT_EQ(c.m_toParameter, 0.5);
    EXPECT_EQ(c.m_fromBoundary, kClosed);
    EXPECT_EQ(c.m_toBoundary, kClosed);

    // The two parameters may come in either order; the smaller one becomes the start.
    GR_Bezier2d a = kArc, b = kArc;
    a.Truncate(0.75, 0.25);
    b.Truncate(0.25, 0.75);
    EXPECT_EQ(a.m_fromParameter, b.m_fromParameter);
    EXPECT_EQ(a.m_toParameter, b.m_toParameter);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(a.m_points[i], b.m_points[i]);
    EXPECT_NEAR(a.GetFromPoint().m_x, kArc.Evaluate(0.25).m_x, 1e-12);
    EXPECT_NEAR(a.GetToPoint().m_x, kArc.Evaluate(0.75).m_x, 1e-12);

    // Only the end made by the cut is checked for rounding: the far end after TruncateFrom, the
    // near end after TruncateTo.
    GR_Bezier2d r = kArc;
    r.TruncateFromAndRound(0.3);
    EXPECT_TRUE(OnGrid(r.GetToPoint()));
    r = kArc;
    r.TruncateToAndRound(0.3);
    EXPECT_TRUE(OnGrid(r.GetFromPoint()));
}

TEST(GR_Bezier2d, DegreeElevationIsExactAndReductionUndoesIt)
{
    GR_Bezier2d q(2, kClosed, kClosed);
    q.SetPoint(0, {0, 0});
    q.SetPoint(1, {3, 9});
    q.SetPoint(2, {6, 0});
    GR_Bezier2d c = q;
    // The cubic's control points are (0,0), (2,6), (4,6), (6,0). Reducing it gives the middle
    // point ((3*2 + 3*4 - 0 - 6) / 4, (3*6 + 3*6) / 4) = (3, 9), the one it started from.
    c.IncrementDegree(1);
    ASSERT_EQ(c.m_degree, 3u);
    for (double u : {0.2, 0.5, 0.9}) {
        EXPECT_NEAR(c.Evaluate(u).m_x, q.Evaluate(u).m_x, 1e-12);
        EXPECT_NEAR(c.Evaluate(u).m_y, q.Evaluate(u).m_y, 1e-12);
    }
    c.DecrementDegree(1);
    ASSERT_EQ(c.m_degree, 2u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(c.m_points[i].m_x, q.m_points[i].m_x, 1e-12);
        EXPECT_NEAR(c.m_points[i].m_y, q.m_points[i].m_y, 1e-12);
    }
    // A cubic to (3 P1 + 3 P2 - P0 - P3) / 4; a quadratic to its chord; a
    // line to its end point; never past degree 3 or below 0.
    GR_Bezier2d k = Cubic({0, 0}, {4, 4}, {8, 4}, {12, 0});
    k.DecrementDegree(1);
    // x is (3*4 + 3*8 - 0 - 12) / 4 = 6 and y is (3*4 + 3*4) / 4 = 6.
    EXPECT_EQ(k.m_points[1], GR_Point2d(6, 6));
    k.DecrementDegree(1);
    EXPECT_EQ(k.m_degree, 1u);
    EXPECT_EQ(k.m_points[1], GR_Point2d(12, 0));
    // Asks for five steps from degree 1, but the reduction stops at 0.
    k.DecrementDegree(5);
    EXPECT_EQ(k.m_degree, 0u);
    EXPECT_EQ(k.m_points[0], GR_Point2d(12, 0));
    k.IncrementDegree(10);
    EXPECT_EQ(k.m_degree, 3u);
    EXPECT_THROW(GR_Bezier2d(4, kClosed, kClosed), std::invalid_argument);
}

TEST(GR_Bezier2d, DerivativeIsTheHodograph)
{
    GR_Bezier2d d(3, kClosed, kClosed);
    kArc.GetDerivative(d);
    ASSERT_EQ(d.m_degree, 2u);
    // The derivative's points are three times the differences of neighbouring control points, here
    // 3 * (0, 100). Whole numbers make exact comparison possible.
    EXPECT_EQ(d.m_points[0], GR_Point2d(0, 300));
    EXPECT_EQ(d.m_points[1], GR_Point2d(300, 0));
    EXPECT_EQ(d.m_points[2], GR_Point2d(0, -300));
}

TEST(GR_Bezier2d, CurveCharacteristicClassifiesCubics)
{
    struct Case
    {
        GR_Point2d p[4];
        int expected;
    };
    // The result is the number of inflections, 0 to 2, or 4 for a loop. Collinear points count as
    // no inflection.
    const Case cases[] = {
        {{{0, 0}, {0, 1}, {1, 1}, {1, 0}}, 0}, // arc
        {{{0, 0}, {0, 1}, {1, 1}, {3, 2}}, 1}, // one inflection
        {{{0, 0}, {0, 1}, {1, 1}, {-1, 0.5}}, 2}, // two inflections
        {{{0, 0}, {1, 1}, {0, 1}, {1, 0}}, 4}, // loop
        {{{0, 0}, {200, 100}, {-100, 100}, {100, 0}}, 4},
        {{{0, 0}, {1, 2}, {5, 7}, {4, 5}}, 0}, // P1 - P0 parallel to P2 - P3
        {{{0, 0}, {1, 1}, {2, 2}, {3, 3}}, 0}, // degenerate
    };
    for (const Case& c : cases) {
        const GR_Bezier2d b = Cubic(c.p[0], c.p[1], c.p[2], c.p[3]);
        EXPECT_EQ(b.GetCurveCharacteristic(), c.expected) << c.p[3].m_x << "," << c.p[3].m_y;
    }
    GR_Bezier2d q(2, kClosed, kClosed);
    EXPECT_EQ(q.GetCurveCharacteristic(), 0);
}

TEST(GR_Bezier2d, SegmentTestAndStraighten)
{
    struct Case
    {
        GR_Point2d p[4];
        bool segment;
    };
    // Inner points have to lie exactly on the chord and between its ends: an offset of 0.0000001
    // already fails. A curve that ends where it starts has no chord to lie on.
    const Case cases[] = {
        {{{0, 0}, {1, 1}, {2, 2}, {4, 4}}, true},
        {{{0, 0}, {3, 3}, {1, 1}, {4, 4}}, true}, // inner points on the chord in any order
        {{{0, 0}, {-1, -1}, {2, 2}, {4, 4}}, false}, // beyond the start
        {{{0, 0}, {1, 1}, {5, 5}, {4, 4}}, false}, // beyond the end
        {{{0, 0}, {1, 1.0000001}, {2, 2}, {4, 4}}, false},
        {{{1, 1}, {2, 2}, {3, 3}, {1, 1}}, false}, // returns to its start
    };
    for (const Case& c : cases) {
        GR_Bezier2d b = Cubic(c.p[0], c.p[1], c.p[2], c.p[3]);
        EXPECT_EQ(b.IsSegment(), c.segment) << c.p[1].m_x << " " << c.p[2].m_x;
        // Straighten reports whether it changed the curve. On success the degree drops to 1 and
        // the end point stays; otherwise the cubic is left as it was.
        EXPECT_EQ(b.Straighten(), c.segment);
        EXPECT_EQ(b.m_degree, c.segment ? 1u : 3u);
        EXPECT_EQ(b.GetToPoint(), c.p[3]);
    }
    GR_Bezier2d line(1, kClosed, kClosed);
    EXPECT_TRUE(line.IsSegment());
    // A line is a segment already, so there is nothing to change and the answer is false.
    EXPECT_FALSE(line.Straighten());
}

TEST(GR_Bezier2d, TangentsOfADegenerateStartAreStillNonZero)
{
    // The first two points coincide, so the derivative at the start is zero and gives no
    // direction.
    const GR_Bezier2d c = Cubic({0, 0}, {0, 0}, {64, 0}, {64, 64});
    const GR_Vector2d from = c.GetFromTangent();
    EXPECT_FALSE(from.IsZero());
    // The chord of a short start piece: mostly along +x.
    EXPECT_GT(from.m_x, 0.0);
    // On this curve y / x is u / (3 - 2u), which stays below 1/8 for a chord ending before u =
    // 0.3.
    EXPECT_LT(std::fabs(from.m_y), from.m_x / 8);
    const GR_Vector2d to = c.GetToTangent();
    EXPECT_GT(to.m_y, 0.0);
    EXPECT_LT(std::fabs(to.m_x), to.m_y / 8);

    // With all points equal no chord has a length, and the zero vector is the only answer left.
    GR_Bezier2d allSame = Cubic({5, 5}, {5, 5}, {5, 5}, {5, 5});
    EXPECT_TRUE(allSame.GetFromTangent().IsZero());
}

TEST(GR_Bezier2d, ClosestPointPrunesAndReportsTheParameter)
{
    // The distance is squared and works both ways: on entry it is the bound to beat, on success
    // the new best. The nearest point is 125 away, so a bound of 0.5 rejects the curve and leaves
    // both variables alone.
    double best = 0.5;
    double parameter = -7;
    EXPECT_FALSE(kArc.GetClosestPoint({50, 200}, best, parameter));
    EXPECT_EQ(best, 0.5);
    EXPECT_EQ(parameter, -7);

    best = 1e9;
    ASSERT_TRUE(kArc.GetClosestPoint({50, 200}, best, parameter));
    EXPECT_NEAR(parameter, 0.5, 0.01);
    EXPECT_NEAR(std::sqrt(best), 125.0, 0.5);

    GR_Bezier2d piece = kArc;
    piece.Truncate(0.5, 1.0);
    best = 1e9;
    // The nearest point is the curve's end, (100, 0).
    ASSERT_TRUE(piece.GetClosestPoint({200, -10}, best, parameter));
    EXPECT_EQ(parameter, 1.0); // in the uncut curve's parameters
}

TEST(GR_Bezier2d, EvaluateAndRoundGivesAGridPointWithDirections)
{
    GR_Segment2d::PointInfo info;
    kArc.EvaluateAndRound(0.5, info);
    EXPECT_EQ(info.m_parameter, 0.5);
    EXPECT_TRUE(OnGrid(info.m_point));
    EXPECT_NEAR(info.m_point.m_x, 50.0, 0.01);
    EXPECT_NEAR(info.m_point.m_y, 75.0, 0.01);
    // The backward direction points towards the curve's start and the forward one towards its end,
    // so their x signs differ at the top of the arch.
    EXPECT_LT(info.m_backward.m_x, 0.0);
    EXPECT_GT(info.m_forward.m_x, 0.0);

    kArc.EvaluateAndRound(0.0, info);
    EXPECT_EQ(info.m_point, GR_Point2d(0, 0));
    // Nothing precedes the start, so the backward direction is zero there.
    EXPECT_TRUE(info.m_backward.IsZero());
    EXPECT_GT(info.m_forward.m_y, 0.0);

    kArc.EvaluateAndRound(0.3, info);
    EXPECT_TRUE(OnGrid(info.m_point));
    EXPECT_NEAR(info.m_point.m_x, kArc.Evaluate(0.3).m_x, 0.1);
}

TEST(GR_Bezier2d, HugeAndNonFiniteCurvesStillTerminate)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Overflowing, infinite and NaN coordinates defeat comparisons of size. At 1e17 neighbouring
    // doubles are 16 apart, so halving a span of 64 soon stops producing new points.
    const GR_Bezier2d curves[] = {
        Cubic({0, 0}, {1e300, 1e300}, {-1e300, 1e300}, {1e300, 0}),
        Cubic({0, 0}, {inf, 0}, {0, inf}, {1, 1}),
        Cubic({0, 0}, {nan, 0}, {0, 1}, {1, 1}),
        Cubic({1e17, 1e17}, {1e17 + 64, 1e17}, {1e17, 1e17 + 64}, {1e17 + 64, 1e17 + 64}),
    };
    // The results are not checked; the test passes when the calls return.
    for (const GR_Bezier2d& c : curves) {
        c.GetFromTangent();
        c.GetToTangent();
        double best = inf;
        double parameter = 0;
        c.GetClosestPoint({0.5, 0.5}, best, parameter);
        GR_Segment2d::PointInfo info;
        c.EvaluateAndRound(0.3, info);
        c.EvaluateAndRound(0.5, info);
    }
    SUCCEED();
}

} // namespace
