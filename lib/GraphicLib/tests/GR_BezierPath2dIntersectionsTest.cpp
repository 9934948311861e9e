/*
 * Checks the crossing, gap and containment queries of Bezier paths, partly against results worked
 * out by hand and partly against slower independent counts over random or awkward shapes. Small
 * builders make the paths; a query then fills a list or improves a single best Intersection, whose
 * m_first belongs to the object queried and m_second to its argument. Positions are path
 * parameters: whole number k is on-curve point k, and k + 0.5 is halfway through the segment that
 * follows it. Segment queries add to the list they are given, so a test clears or renews a list
 * before it reads list[0] or compares sizes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include "GR_Bezier2d.h"
#include "GR_BezierPath2d.h"
#include "GR_Segment2d.h"

namespace {

using Intersection = GR_Segment2d::Intersection;

// Makes straight segments only, since each point is appended as on-curve: n points give n - 1
// segments. Nothing closes the path, so a closed shape must repeat its first point at the end.
GR_BezierPath2d Polyline(std::initializer_list<GR_Point2d> points)
{
    GR_BezierPath2d path;
    for (const GR_Point2d& p : points)
        path.Append(p, true);
    return path;
}

GR_Bezier2d Cubic(GR_Point2d p0, GR_Point2d p1, GR_Point2d p2, GR_Point2d p3)
{
    // Both ends are closed, so a meeting exactly at an end of the curve counts as a meeting.
    GR_Bezier2d c(3, GR_Constants::Closed, GR_Constants::Closed);
    c.SetPoint(0, p0);
    c.SetPoint(1, p1);
    c.SetPoint(2, p2);
    c.SetPoint(3, p3);
    return c;
}

// A circle of radius r around (cx, cy) made of four cubics, run
// counter-clockwise.
GR_BezierPath2d Circle(double cx, double cy, double r)
{
    // Handle length along the tangent. For r = 100 it is about 55.23, which puts the middle of a
    // quarter at (400 + 3 * 55.23) / 8 = 70.71 on both axes, a distance of 100 from the centre.
    const double k = 0.5522847498 * r;
    GR_BezierPath2d path;
    // The start point goes in first; each cubic then begins where the path ends so far, and the
    // last one returns to this point.
    path.Append(GR_Point2d(cx + r, cy), true);
    path.Append(Cubic({cx + r, cy}, {cx + r, cy + k}, {cx + k, cy + r}, {cx, cy + r}));
    path.Append(Cubic({cx, cy + r}, {cx - k, cy + r}, {cx - r, cy + k}, {cx - r, cy}));
    path.Append(Cubic({cx - r, cy}, {cx - r, cy - k}, {cx - k, cy - r}, {cx, cy - r}));
    path.Append(Cubic({cx, cy - r}, {cx + k, cy - r}, {cx + r, cy - k}, {cx + r, cy}));
    return path;
}

// Sets only the parameter on the first path. The result serves both as the bound of a search and
// as its starting best, where 1e9 lies after every parameter the test paths have and -1e9 before
// them.
Intersection AtParameter(double parameter)
{
    Intersection i;
    i.m_first.m_parameter = parameter;
    return i;
}

TEST(GR_BezierPath2dIntersections, StraightPathsCrossingAtTheirMiddlesMeetAtHalfOnBoth)
{
    const GR_BezierPath2d a = Polyline({{0, 0}, {10, 10}});
    const GR_BezierPath2d b = Polyline({{0, 10}, {10, 0}});
    std::vector<Intersection> list;
    ASSERT_EQ(a.GetIntersections(b, false, list), 1);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].m_first.m_parameter, 0.5);
    EXPECT_EQ(list[0].m_second.m_parameter, 0.5);
    EXPECT_EQ(list[0].m_first.m_point, GR_Point2d(5, 5));
    EXPECT_TRUE(a.IsIntersecting(b, false));
}

// Covers start on start, end on start and start on end. The last case gives the first path a
// second segment, so its touching end is not next to its other end.
TEST(GR_BezierPath2dIntersections, SharedEndPointsCountOnlyWithClosedEnds)
{
    struct Case
    {
        const char* name;
        GR_BezierPath2d a, b;
    };
    const Case cases[] = {
        {"shared start", Polyline({{0, 0}, {10, 0}}), Polyline({{0, 0}, {0, 10}})},
        {"end on start", Polyline({{0, 0}, {10, 0}}), Polyline({{10, 0}, {10, 10}})},
        {"start on end", Polyline({{0, 0}, {10, 0}, {10, 5}}), Polyline({{-5, 5}, {0, 0}})},
    };
    for (const Case& c : cases) {
        std::vector<Intersection> open, closed;
        EXPECT_EQ(c.a.GetIntersections(c.b, false, open), 0) << c.name;
        EXPECT_EQ(c.a.GetIntersections(c.b, true, closed), 1) << c.name;
    }
}

// One search of a path against many others keeps the boxes of the path's
// runs between calls: every call must still give what the path's own
// crossing search gives, whichever ends the other shares (which open the
// path's ends for that call only) and whether ends count.
TEST(GR_BezierPath2dIntersections, PreparedSearchGivesThePathsOwnCrossingsCallAfterCall)
{
    // A closed curve, an open zigzag and a single segment, so that the kept boxes cover runs of
    // different shapes.
    const std::vector<GR_BezierPath2d> searched {Circle(0, 0, 10),
        Polyline({{-12, 0}, {-6, 8}, {0, -8}, {6, 8}, {12, 0}, {12, 12}, {-12, 12}}), Polyline({{0, -20}, {0, 20}})};
    // Several of these share an end with a searched path: (10, 0) is where the circle starts and
    // ends, (-12, 0) starts the zigzag and (0, 20) ends the straight line. The one from (30, 30)
    // meets none of them, and the last is the first searched circle over again.
    const std::vector<GR_BezierPath2d> others {Polyline({{-20, 0}, {20, 0}}), Polyline({{10, 0}, {10, 20}}),
        Polyline({{-12, 0}, {0, 30}, {12, 0}}), Circle(5, 5, 7), Polyline({{30, 30}, {40, 40}}),
        Polyline({{0, 20}, {5, 25}}), Polyline({{-15, -3}, {15, 3}, {-15, 9}, {15, 15}}), Circle(0, 0, 10)};
    // Compares points and parameters exactly and in list order, so the prepared search must also
    // report its crossings in the same order. Directions are not compared.
    const auto same = [](const std::vector<Intersection>& a, const std::vector<Intersection>& b) {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            for (const auto& [x, y] : {std::pair {&a[i].m_first, &b[i].m_first}, std::pair {&a[i].m_second, &b[i].m_second}})
                if (!(x->m_point == y->m_point) || x->m_parameter != y->m_parameter)
                    return false;
        return true;
    };
    int met = 0;
    for (size_t p = 0; p < searched.size(); ++p) {
        GR_BezierPath2d::CrossingSearch search(searched[p]);
        // The second round asks everything again after all the other paths have been through the
        // same search, which would show state left behind by an earlier call.
        for (int round = 0; round < 2; ++round) {
            for (size_t o = 0; o < others.size(); ++o) {
                for (const bool closedEnds : {false, true}) {
                    std::vector<Intersection> expected;
                    std::vector<Intersection> found;
                    const int expectedCount = searched[p].GetIntersections(others[o], closedEnds, expected);
                    EXPECT_EQ(search.GetIntersections(others[o], closedEnds, found), expectedCount)
                        << "path " << p << ", other " << o << ", closed ends " << closedEnds;
                    EXPECT_TRUE(same(found, expected)) << "path " << p << ", other " << o;
                    met += expected.empty() ? 0 : 1;
                }
            }
        }
    }
    // There are 3 * 2 * 8 * 2 = 96 queries; this guards against the comparison passing merely
    // because both lists were empty.
    EXPECT_GT(met, 20) << "most pairs cross";
}

TEST(GR_BezierPath2dIntersections, ClosedPathDoesNotCrossItselfAtItsClosingPoint)
{
    const GR_BezierPath2d square = Polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
    std::vector<Intersection> list;
    EXPECT_EQ(square.GetIntersections(false, list), 0);
    // With closed ends the start and the end of the path meet at (0, 0), and that is the one
    // crossing reported.
    EXPECT_EQ(square.GetIntersections(true, list), 1);

    // A figure eight crosses itself once in its middle, and not at the
    // vertices that consecutive segments share.
    const GR_BezierPath2d eight = Polyline({{0, 0}, {10, 10}, {10, 0}, {0, 10}, {0, 0}});
    list.clear();
    ASSERT_EQ(eight.GetIntersections(false, list), 1);
    EXPECT_EQ(list[0].m_first.m_point, GR_Point2d(5, 5));
    EXPECT_EQ(list[0].m_first.m_parameter, 0.5);
    // Segment 0 runs from (0, 0) to (10, 10) and segment 2 from (10, 0) to (0, 10); both are
    // halfway at (5, 5), hence 0.5 and 2.5.
    EXPECT_EQ(list[0].m_second.m_parameter, 2.5);
}

TEST(GR_BezierPath2dIntersections, OnlyALoopCubicCrossesItself)
{
    // The handles reach past each other, which makes the loop. The curve is symmetric about x = 50
    // and passes (50, 30) twice, at parameters of about 0.113 and 0.887.
    const GR_Bezier2d loop = Cubic({0, 0}, {200, 100}, {-100, 100}, {100, 0});
    std::vector<Intersection> list;
    ASSERT_EQ(loop.GetIntersections(list), 1);
    const Intersection& x = list[0];
    EXPECT_LT(x.m_first.m_parameter, x.m_second.m_parameter);
    // Pieces are taken as straight once their box is small, so the two
    // parameters name nearby, not identical, points of the curve.
    EXPECT_LT(loop.Evaluate(x.m_first.m_parameter).GetDistance(loop.Evaluate(x.m_second.m_parameter)), 2.0);
    EXPECT_LT(loop.Evaluate(x.m_first.m_parameter).GetDistance(x.m_first.m_point), 2.0);

    // Here x = 300t² - 200t³ grows all the way from 0 to 100, so the curve cannot come back to a
    // point it has passed.
    const GR_Bezier2d arc = Cubic({0, 0}, {0, 100}, {100, 100}, {100, 0});
    list.clear();
    EXPECT_EQ(arc.GetIntersections(list), 0);

    GR_BezierPath2d path;
    path.Append(GR_Point2d(0, 0), true);
    path.Append(loop);
    list.clear();
    // The crossing lies within one segment, so a path must look for it inside its curves as well
    // as between them.
    EXPECT_EQ(path.GetIntersections(false, list), 1);
}

TEST(GR_BezierPath2dIntersections, CurvesCrossWhereTheirPointsMeet)
{
    // The height is 300t(1 - t), which peaks at 75, so the line at y = 50 is met on the way up and
    // on the way down, at about t = 0.211 and t = 0.789.
    const GR_Bezier2d arc = Cubic({0, 0}, {0, 100}, {100, 100}, {100, 0});
    const GR_Segment2d across(GR_Point2d(-10, 50), GR_Point2d(110, 50));
    std::vector<Intersection> list;
    ASSERT_EQ(arc.GetIntersections(across, list), 2);
    for (const Intersection& x : list) {
        // The reported point lies on the straight segment almost exactly, while the curve
        // evaluated at the reported parameter may be off by the flattening, hence the wider
        // tolerance on the next check.
        EXPECT_NEAR(x.m_first.m_point.m_y, 50.0, 1e-9);
        EXPECT_NEAR(arc.Evaluate(x.m_first.m_parameter).m_y, 50.0, 1.0);
        // The segment keeps its own ratio.
        EXPECT_NEAR(across.Interpolate(x.m_second.m_parameter).m_x, x.m_first.m_point.m_x, 1e-9);
    }

    // A circle and a line through its centre meet twice; two circles whose
    // centres are one radius apart meet twice.
    const GR_BezierPath2d circle = Circle(0, 0, 100);
    list.clear();
    // At height 1 the line stays clear of the points (100, 0) and (-100, 0), where two of the
    // circle's cubics join.
    EXPECT_EQ(circle.GetIntersections(GR_Segment2d(GR_Point2d(-200, 1), GR_Point2d(200, 1)), list), 2);
    list.clear();
    EXPECT_EQ(circle.GetIntersections(Circle(100, 0, 100), false, list), 2);
    // Both circles pass x = 50, where the height is sqrt(100² - 50²) = 86.6 above or below the
    // axis.
    for (const Intersection& x : list)
        EXPECT_NEAR(std::abs(x.m_first.m_point.m_y), 86.6, 1.0);
}

// A horizontal path crossed by a zigzag at x = 10 (a vertex of the
// horizontal path, parameter 1), 15 (1.5) and 25 (2.5).
class CrossingSearch : public ::testing::Test
{
protected:
    // On the zigzag the same three crossings have the parameters 0.5, 2.5 and 4.5, the middles of
    // its upright segments.
    const GR_BezierPath2d m_line = Polyline({{0, 0}, {10, 0}, {20, 0}, {30, 0}});
    const GR_BezierPath2d m_zigzag = Polyline({{10, -5}, {10, 5}, {15, 5}, {15, -5}, {25, -5}, {25, 5}});
};

// Because the bound itself is excluded, a caller can pass the last crossing found as the next
// bound and step on: 1.0 leads to 1.5, then 2.5, then nothing.
TEST_F(CrossingSearch, FirstCrossingIsStrictlyAfterTheBound)
{
    const struct
    {
        double bound;
        double expected; // NAN: nothing found
    } cases[] = {{-1.0, 1.0}, {0.5, 1.0}, {1.0, 1.5}, {1.25, 1.5}, {1.5, 2.5}, {2.5, NAN}};
    for (const auto& c : cases) {
        // The best must be renewed for each case, since a search only replaces it with something
        // nearer; one left over from the case before would hide later crossings.
        Intersection best = AtParameter(1e9);
        const bool found = m_line.GetMinIntersection(m_zigzag, AtParameter(c.bound), best);
        if (std::isnan(c.expected)) {
            EXPECT_FALSE(found) << c.bound;
            EXPECT_EQ(best.m_first.m_parameter, 1e9) << "best left untouched";
        } else {
            // Without a crossing best still holds 1e9, so the checks below would only add
            // misleading failures.
            if (!found) {
                ADD_FAILURE() << "no crossing found within bound " << c.bound;
                continue;
            }
            EXPECT_EQ(best.m_first.m_parameter, c.expected) << c.bound;
            EXPECT_EQ(best.m_first.m_point.m_y, 0.0);
        }
    }
}

// The mirror image of the search above: best starts below every parameter and is raised, and a
// crossing at the bound is again left out.
TEST_F(CrossingSearch, LastCrossingIsStrictlyBeforeTheBound)
{
    const struct
    {
        double bound;
        double expected;
    } cases[] = {{1e9, 2.5}, {2.5, 1.5}, {1.5, 1.0}, {1.0, NAN}};
    for (const auto& c : cases) {
        Intersection best = AtParameter(-1e9);
        const bool found = m_line.GetMaxIntersection(m_zigzag, AtParameter(c.bound), best);
        if (std::isnan(c.expected)) {
            EXPECT_FALSE(found) << c.bound;
        } else {
            if (!found) {
                ADD_FAILURE() << "no crossing found within bound " << c.bound;
                continue;
            }
            EXPECT_EQ(best.m_first.m_parameter, c.expected) << c.bound;
        }
    }
}

TEST_F(CrossingSearch, CrossingAtAVertexCarriesBothSegmentsDirections)
{
    Intersection best = AtParameter(1e9);
    ASSERT_TRUE(m_line.GetMinIntersection(m_zigzag, AtParameter(-1.0), best));
    EXPECT_EQ(best.m_first.m_parameter, 1.0);
    EXPECT_EQ(best.m_first.m_point, GR_Point2d(10, 0));
    // Parameter 1 is the join of segments 0 and 1. The backward direction leads back along segment
    // 0, towards smaller x, and the forward one along segment 1.
    EXPECT_LT(best.m_first.m_backward.m_x, 0.0);
    EXPECT_GT(best.m_first.m_forward.m_x, 0.0);
    EXPECT_EQ(best.m_second.m_parameter, 0.5);
}

TEST_F(CrossingSearch, IncomingBestLimitsTheSearch)
{
    // The next crossing after 1.0 is at 1.5, which is no better than 1.2, so the search reports
    // nothing and leaves best alone.
    Intersection best = AtParameter(1.2);
    EXPECT_FALSE(m_line.GetMinIntersection(m_zigzag, AtParameter(1.0), best));
    EXPECT_EQ(best.m_first.m_parameter, 1.2);
}

TEST(GR_BezierPath2dGaps, PartsOfOneStrokeCloseAlongItAreNoGap)
{
    const double gap = 1.5;
    const GR_Bezier2d::GapTest anyGap;
    // The upper arm runs to the right; the lower arm lies one unit below it.
    const GR_BezierPath2d hairpin = Polyline({{0, 0}, {50, 0}, {50, -1}, {0, -1}});
    // This stroke drops to 10 units below the upper arm before it returns to 1 unit below it, so
    // the close stretch counts as a real gap.
    const GR_BezierPath2d longWayRound = Polyline({{0, 0}, {50, 0}, {50, -10}, {0, -10}, {0, -1}, {45, -1}});
    const GR_BezierPath2d upper = Polyline({{0, 0}, {50, 0}});
    const GR_BezierPath2d lower = Polyline({{50, -1}, {0, -1}});

    Intersection best = AtParameter(1e9);
    EXPECT_FALSE(hairpin.GetMinGap(hairpin, AtParameter(-1), gap, anyGap, best))
        << "the arms are 1 unit apart along the stroke";

    best = AtParameter(1e9);
    ASSERT_TRUE(longWayRound.GetMinGap(longWayRound, AtParameter(-1), gap, anyGap, best));
    EXPECT_EQ(best.m_gapSq, 1.0);
    // The first point must be on the upper arm, segment 0, whose end is parameter 1; the margin
    // allows for rounding there. The second must be on the last segment, which starts at parameter
    // 4.
    EXPECT_LT(best.m_first.m_parameter, 1.0 + 1e-12);
    EXPECT_GE(best.m_second.m_parameter, 4.0);

    best = AtParameter(1e9);
    ASSERT_TRUE(upper.GetMinGap(lower, AtParameter(-1), gap, anyGap, best)) << "two strokes";
    EXPECT_EQ(best.m_gapSq, 1.0);
    // The gap vector runs from the first path to the second, here straight down from y = 0 to y =
    // -1.
    EXPECT_NEAR(best.m_gap.m_y, -1.0, 1e-9);

    best = AtParameter(1e9);
    EXPECT_FALSE(upper.GetMinGap(lower, AtParameter(-1), 0.5, anyGap, best)) << "farther than the gap distance";
}

TEST(GR_BezierPath2dGaps, GapTestDecidesWhichGapsCount)
{
    struct RejectAll : GR_Bezier2d::GapTest
    {
        // Mutable because IsValid is const and still has to count its calls.
        mutable int asked = 0;
        bool IsValid(GR_Segment2d::Intersection&) const override
        {
            ++asked;
            return false;
        }
    } rejectAll;
    const GR_BezierPath2d upper = Polyline({{0, 0}, {50, 0}});
    const GR_BezierPath2d lower = Polyline({{50, -1}, {0, -1}});
    Intersection best = AtParameter(1e9);
    EXPECT_FALSE(upper.GetMinGap(lower, AtParameter(-1), 1.5, rejectAll, best));
    // Shows that the search did reach a candidate and dropped it on the test's word, rather than
    // finding nothing to ask about.
    EXPECT_GT(rejectAll.asked, 0);
    best = AtParameter(-1e9);
    EXPECT_FALSE(upper.GetMaxGap(lower, AtParameter(1e9), 1.5, rejectAll, best));
}

TEST(GR_BezierPath2dContainment, FillRulesDifferOnlyWhereThePathWindsTwice)
{
    const GR_BezierPath2d square = Polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
    const GR_BezierPath2d clockwise = Polyline({{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}});
    const GR_BezierPath2d diamond = Polyline({{5, 0}, {10, 5}, {5, 10}, {0, 5}, {5, 0}});
    const GR_BezierPath2d triangle = Polyline({{0, 0}, {10, 0}, {5, 5}, {0, 0}});
    // Two counter-clockwise rounds give (5, 5) a winding number of 2: even, so outside by
    // even-odd, but not zero, so inside by non-zero.
    const GR_BezierPath2d twice
        = Polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
    // The last two rows place the point level with a corner. The ray to the right of (2, 5) leaves
    // the diamond through its corner (10, 5), which must count once although two sides meet there.
    // In the triangle it only touches the apex (5, 5), which must not change the result, and the
    // point lies within the triangle's box, so the box cannot settle it.
    const struct
    {
        const char* name;
        const GR_BezierPath2d& path;
        GR_Point2d point;
        bool evenOdd, nonZero;
    } cases[] = {
        {"square", square, {5, 5}, true, true},
        {"clockwise square", clockwise, {5, 5}, true, true},
        {"square, outside", square, {15, 5}, false, false},
        {"square, left of it", square, {-5, 5}, false, false},
        {"winding twice", twice, {5, 5}, false, true},
        {"ray through a vertex", diamond, {2, 5}, true, true},
        {"ray touching an apex", triangle, {2, 5}, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.path.IsContaining(c.point, GR_Constants::EvenOdd), c.evenOdd) << c.name;
        EXPECT_EQ(c.path.IsContaining(c.point, GR_Constants::NonZero), c.nonZero) << c.name;
    }

    // Both outputs start with values the call has to change, so a result that was never written
    // shows up.
    bool atEnd = true;
    double nearest = 100.0;
    // The ray crosses the side x = 10 in both rounds in the same direction, and the sum of 8 makes
    // that 4 for each crossing. The nearest one is 5 units along a ray of 15, hence 1/3.
    EXPECT_EQ(twice.CountDirectedIntersections(GR_Segment2d(GR_Point2d(5, 5), GR_Point2d(20, 5)), atEnd, nearest), 8);
    EXPECT_FALSE(atEnd);
    EXPECT_EQ(nearest, 1.0 / 3.0);
}

TEST(GR_BezierPath2dContainment, PointOutsideThePathsBoxIsNeverContained)
{
    // The ray from (5, 5) would cross the line once, which alone would count
    // as inside.
    const GR_BezierPath2d line = Polyline({{10, 0}, {10, 10}});
    EXPECT_FALSE(line.IsContaining(GR_Point2d(5, 5), GR_Constants::NonZero));
    EXPECT_FALSE(GR_BezierPath2d().IsContaining(GR_Point2d(0, 0), GR_Constants::NonZero));
}

TEST(GR_BezierPath2dContainment, CurvedPathContainsWhatLiesWithinIt)
{
    const GR_BezierPath2d circle = Circle(0, 0, 100);
    // The points are chosen so that neither the box nor the on-curve points alone give the answer.
    // (65, 65) is 91.9 from the centre and inside, though beyond the diamond through the four
    // joins; (75, 75) at 106.1 and (-99, 30) at 103.4 are inside the box but outside the circle.
    const struct
    {
        GR_Point2d point;
        bool inside;
    } cases[] = {{{0, 0}, true}, {{95, 0}, true}, {{0, -95}, true}, {{65, 65}, true}, {{75, 75}, false},
        {{-99, 30}, false}, {{105, 0}, false}};
    for (const auto& c : cases)
        EXPECT_EQ(circle.IsContaining(c.point, GR_Constants::NonZero), c.inside) << c.point.m_x << ", " << c.point.m_y;
}

TEST(GR_BezierPath2dContainment, InsideAndOutsideOfOtherPaths)
{
    const GR_BezierPath2d big = Polyline({{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}});
    const GR_BezierPath2d small = Polyline({{10, 10}, {20, 10}, {20, 20}, {10, 20}, {10, 10}});
    const GR_BezierPath2d apart = Polyline({{200, 0}, {210, 0}, {210, 10}, {200, 10}, {200, 0}});
    // Reaches across the side x = 100 of the big square, so it is neither inside nor outside.
    const GR_BezierPath2d across = Polyline({{90, 10}, {110, 10}, {110, 20}, {90, 20}, {90, 10}});
    const auto nz = GR_Constants::NonZero;

    EXPECT_TRUE(small.IsInside(big, nz));
    EXPECT_FALSE(small.IsOutside(big, nz));
    // The outlines do not cross here either, so the absence of crossings alone cannot mean inside:
    // the answer depends on which path surrounds the other.
    EXPECT_FALSE(big.IsInside(small, nz));

    EXPECT_TRUE(apart.IsOutside(big, nz));
    EXPECT_TRUE(big.IsOutside(apart, nz));
    EXPECT_FALSE(apart.IsInside(big, nz));

    EXPECT_FALSE(across.IsInside(big, nz)) << "crosses the big square";
    EXPECT_FALSE(across.IsOutside(big, nz));

    // An empty path is neither inside nor outside, so the two answers are not each other's
    // opposite.
    EXPECT_FALSE(GR_BezierPath2d().IsInside(big, nz));
    EXPECT_FALSE(GR_BezierPath2d().IsOutside(big, nz));
}

// Random cubic paths wandering over a few hundred units.
std::vector<GR_BezierPath2d> RandomCubicPaths(unsigned seed, int count, int segments)
{
    // A fixed seed repeats the same paths from run to run, but the distributions and the order in
    // which arguments are evaluated are up to the implementation. Tests should therefore compare
    // two calculations on these paths and not rely on fixed coordinates.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> start(0.0, 300.0), step(-60.0, 60.0), handle(-50.0, 50.0);
    std::vector<GR_BezierPath2d> paths(count);
    for (GR_BezierPath2d& path : paths) {
        GR_Point2d at(start(rng), start(rng));
        path.Append(at, true);
        for (int s = 0; s < segments; ++s) {
            const GR_Point2d to(at.m_x + step(rng), at.m_y + step(rng));
            path.Append(Cubic(
                at, {at.m_x + handle(rng), at.m_y + handle(rng)}, {to.m_x + handle(rng), to.m_y + handle(rng)}, to));
            // Takes the end as the path stores it, so the next curve starts on exactly the same
            // coordinates even if storing rounds them.
            at = path.GetToPoint();
        }
    }
    return paths;
}

// Lifts segment k out of a path as a curve with closed ends. Setting its range to k to k + 1 makes
// crossings come out in the path's own parameters, so halfway through segment 3 reads 3.5 and can
// be compared with the path's result directly.
GR_Bezier2d SegmentOf(const GR_BezierPath2d& path, unsigned k)
{
    GR_Bezier2d c(3, GR_Constants::Closed, GR_Constants::Closed);
    path.GetBezier(int(k), c);
    c.m_fromParameter = k;
    c.m_toParameter = k + 1.0;
    return c;
}

TEST(GR_BezierPath2dIntersections, PathCrossingsAreTheCrossingsOfTheirSegments)
{
    const std::vector<GR_BezierPath2d> paths = RandomCubicPaths(5, 12, 8);
    int total = 0;
    for (size_t i = 0; i < paths.size(); ++i)
        for (size_t j = i + 1; j < paths.size(); ++j) {
            std::vector<Intersection> walked, direct;
            paths[i].GetIntersections(paths[j], true, walked);
            // N on-curve points bound N - 1 segments; adding to k instead of subtracting from the
            // unsigned count avoids a wrap to a huge number when the count is 0. Every segment
            // pair adds its crossings to the one list.
            for (unsigned k = 0; k + 1 < paths[i].GetNumPointsOnCurve(); ++k)
                for (unsigned l = 0; l + 1 < paths[j].GetNumPointsOnCurve(); ++l)
                    SegmentOf(paths[i], k).GetIntersections(SegmentOf(paths[j], l), direct);
            ASSERT_EQ(walked.size(), direct.size()) << i << " " << j;
            std::vector<std::pair<double, double>> a, b;
            for (const Intersection& x : walked)
                a.emplace_back(x.m_first.m_parameter, x.m_second.m_parameter);
            for (const Intersection& x : direct)
                b.emplace_back(x.m_first.m_parameter, x.m_second.m_parameter);
            // The path's walk need not visit segment pairs in the order of the nested loops, so
            // both lists are sorted before the exact comparison.
            std::sort(a.begin(), a.end());
            std::sort(b.begin(), b.end());
            EXPECT_EQ(a, b) << i << " " << j;
            total += int(walked.size());
        }
    EXPECT_GT(total, 20) << "the paths should cross often enough to test something";
}

// Bit for bit, NaN equal to NaN.
bool SameBits(double a, double b)
{
    // Comparing bytes also tells 0.0 from -0.0, which == would treat as equal.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool SameBits(const GR_Point2d& a, const GR_Point2d& b)
{
    return SameBits(a.m_x, b.m_x) && SameBits(a.m_y, b.m_y);
}

// Covers point, both directions and parameter on each side, plus the squared gap; the gap vector
// m_gap is not compared.
bool SameMeeting(const Intersection& a, const Intersection& b)
{
    const auto same = [](const GR_Segment2d::PointInfo& x, const GR_Segment2d::PointInfo& y) {
        return SameBits(x.m_point, y.m_point) && SameBits(x.m_backward.m_x, y.m_backward.m_x)
            && SameBits(x.m_backward.m_y, y.m_backward.m_y) && SameBits(x.m_forward.m_x, y.m_forward.m_x)
            && SameBits(x.m_forward.m_y, y.m_forward.m_y) && SameBits(x.m_parameter, y.m_parameter);
    };
    return same(a.m_first, b.m_first) && same(a.m_second, b.m_second) && SameBits(a.m_gapSq, b.m_gapSq);
}

TEST(GR_BezierPath2dIntersections, SegmentCrossingsAreThoseOfEachSideAsACurve)
{
    using GR_Constants::Closed;
    using GR_Constants::Open;
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Straight sides with one cubic among them, so that a single path needs both kinds of segment
    // handled, in order.
    GR_BezierPath2d mixed = Polyline({{0, 0}, {10, 0}});
    mixed.Append(Cubic({10, 0}, {14, 4}, {14, 8}, {10, 10}));
    mixed.Append(GR_Point2d(0, 10), true);
    mixed.Append(GR_Point2d(0, 0), true);
    const std::vector<GR_BezierPath2d> paths = {
        Polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}),
        Polyline({{0.1, 0.3}, {7.7, 3.1}, {2.9, 9.3}, {0.1, 0.3}}),
        mixed,
        Polyline({{0, 0}, {nan, 5}, {10, 10}, {0, 10}}),
        Polyline({{0, 0}, {inf, 5}, {10, -inf}, {0, 10}}),
    };
    const auto seg = [](double ax, double ay, double bx, double by, GR_Constants::Boundary fromKind = Closed,
                         GR_Constants::Boundary toKind = Closed) {
        return GR_Segment2d(GR_Point2d(ax, ay), fromKind, GR_Point2d(bx, by), toKind);
    };
    const std::vector<GR_Segment2d> segments = {
        seg(-1, 5.0009765625, 15, 5.0009765625), // across two sides
        seg(5, -1, 5, 11),
        seg(-1, 0, 11, 0), // along a side
        seg(-1, -1, 11, 11), // through corners
        seg(10, 3, 20, 3), // from a side outwards
        seg(10, 3, 20, 3, Open, Closed),
        seg(-5, 0, 0, 0, Closed, Open), // touching a corner, open there
        seg(-5, 0, 0, 0), // touching a corner, closed
        seg(-1, 2.2, 9, 4.4),
        seg(0, 5, inf, 5),
        seg(nan, 5, 10, 5),
    };
    int total = 0;
    for (size_t i = 0; i < paths.size(); ++i)
        for (size_t j = 0; j < segments.size(); ++j) {
            std::vector<Intersection> path, sides;
            const int n = paths[i].GetIntersections(segments[j], path);
            // Gathers the crossings side by side in path order. They are not sorted afterwards, so
            // the path must report them in this same order.
            for (unsigned k = 0; k + 1 < paths[i].GetNumPointsOnCurve(); ++k)
                SegmentOf(paths[i], k).GetIntersections(segments[j], sides);
            ASSERT_EQ(size_t(n), path.size()) << i << " " << j;
            // Must stop the test on a mismatch, because the loop below indexes both lists with the
            // size of one.
            ASSERT_EQ(path.size(), sides.size()) << i << " " << j;
            for (size_t m = 0; m < path.size(); ++m)
                EXPECT_TRUE(SameMeeting(path[m], sides[m])) << i << " " << j << " " << m;
            total += n;
        }
    EXPECT_GT(total, 30) << "the segments should cross the paths often enough to test something";
}

TEST(GR_BezierPath2dIntersections, LongPathsOfUnevenLengthsCrossWhereTheirSegmentsDo)
{
    // Runs of uneven lengths are halved unevenly; long paths take the same
    // walk as short ones.
    const int lengths[] = {1, 7, 37, 70};
    std::vector<GR_BezierPath2d> paths;
    // Gives two paths for each length, with seeds such as 1107 and 1207 for length 7, so paths of
    // equal length differ too.
    for (int n : lengths)
        for (unsigned seed : {11u, 12u})
            paths.push_back(RandomCubicPaths(seed * 100 + unsigned(n), 1, n).front());
    int total = 0;
    for (size_t i = 0; i < paths.size(); ++i)
        for (size_t j = 0; j < paths.size(); ++j) {
            // Each pair is still taken both ways round, so a long path is searched against a short
            // one and the reverse.
            if (i == j)
                continue;
            std::vector<Intersection> walked, direct;
            paths[i].GetIntersections(paths[j], true, walked);
            for (unsigned k = 0; k + 1 < paths[i].GetNumPointsOnCurve(); ++k)
                for (unsigned l = 0; l + 1 < paths[j].GetNumPointsOnCurve(); ++l)
                    SegmentOf(paths[i], k).GetIntersections(SegmentOf(paths[j], l), direct);
            std::vector<std::pair<double, double>> a, b;
            for (const Intersection& x : walked)
                a.emplace_back(x.m_first.m_parameter, x.m_second.m_parameter);
            for (const Intersection& x : direct)
                b.emplace_back(x.m_first.m_parameter, x.m_second.m_parameter);
            std::sort(a.begin(), a.end());
            std::sort(b.begin(), b.end());
            EXPECT_EQ(a, b) << i << " " << j;
            total += int(walked.size());
        }
    EXPECT_GT(total, 50) << "the paths should cross often enough to test something";
}

TEST(GR_BezierPath2dContainment, ShapeContainsTheSamePointsWhateverItsSegments)
{
    // The square 0..100 as four lines, as four straight cubics, and as 100
    // lines (a long path, with vertices at the heights of some test points).
    const GR_BezierPath2d lines = Polyline({{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}});
    GR_BezierPath2d cubics;
    cubics.Append(GR_Point2d(0, 0), true);
    const GR_Point2d corners[] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}};
    for (int k = 0; k < 4; ++k) {
        const GR_Point2d a = corners[k], b = corners[k + 1];
        // Handles at one and two thirds of the way make the cubic a straight line travelled at
        // even speed, so the shape is the same square.
        cubics.Append(Cubic(a, a + (b - a) * (1.0 / 3.0), a + (b - a) * (2.0 / 3.0), b));
    }
    GR_BezierPath2d many;
    many.Append(GR_Point2d(0, 0), true);
    for (int k = 0; k < 4; ++k)
        for (int s = 1; s <= 25; ++s)
            many.Append(corners[k] + (corners[k + 1] - corners[k]) * (s / 25.0), true);
    // One start point and 25 steps on each of 4 sides make 101. The steps are 4 units long, so the
    // test heights 4, 8 and 92 fall level with vertices on the upright sides.
    ASSERT_EQ(many.GetNumPointsOnCurve(), 101u);

    const GR_BezierPath2d* const shapes[] = {&lines, &cubics, &many};
    for (const GR_BezierPath2d* shape : shapes)
        for (double x : {-10.0, 0.5, 3.0, 50.0, 96.0, 99.5, 110.0})
            for (double y : {-10.0, 4.0, 8.0, 50.0, 92.0, 99.5, 100.5}) {
                // None of the test points lies on an edge, so this says nothing about how the
                // boundary itself is classed. Both fill rules must agree, as the square is wound
                // once.
                const bool inside = x > 0.0 && x < 100.0 && y > 0.0 && y < 100.0;
                EXPECT_EQ(shape->IsContaining(GR_Point2d(x, y), GR_Constants::NonZero), inside) << x << " " << y;
                EXPECT_EQ(shape->IsContaining(GR_Point2d(x, y), GR_Constants::EvenOdd), inside) << x << " " << y;
            }
}

TEST(GR_BezierPath2dContainment, PolygonContainmentAgreesWithACrossingCount)
{
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> coordinate(0.0, 100.0);
    for (int round = 0; round < 20; ++round) {
        // A closed polyline through random points, crossing itself freely.
        std::vector<GR_Point2d> corners;
        GR_BezierPath2d polygon;
        for (int k = 0; k < 9; ++k) {
            corners.emplace_back(coordinate(rng), coordinate(rng));
            polygon.Append(corners.back(), true);
        }
        // Adds the side from the last corner back to the first, which the count below gets from
        // the modulo.
        polygon.ClosePath();
        for (int t = 0; t < 200; ++t) {
            const GR_Point2d p(coordinate(rng), coordinate(rng));
            int winding = 0;
            for (size_t k = 0; k < corners.size(); ++k) {
                const GR_Point2d& a = corners[k];
                const GR_Point2d& b = corners[(k + 1) % corners.size()];
                // Positive when p is to the left of the side from a to b. For a = (10, 0), b =
                // (10, 10) and p = (5, 5) it is 50, so this rising side passes to the right of p
                // and adds one turn.
                const double side = (b - a).Cross(p - a);
                // A side includes its lower end but not its upper one, so where two rising sides
                // join exactly level with p only the upper one counts, and a level side never
                // does.
                if (a.m_y <= p.m_y && b.m_y > p.m_y && side > 0)
                    ++winding;
                else if (b.m_y <= p.m_y && a.m_y > p.m_y && side < 0)
                    --winding;
            }
            EXPECT_EQ(polygon.IsContaining(p, GR_Constants::NonZero), winding != 0) << round << " " << t;
            // The winding can be negative and -3 % 2 is -1, so the test is against 0 and not for
            // 1.
            EXPECT_EQ(polygon.IsContaining(p, GR_Constants::EvenOdd), winding % 2 != 0) << round << " " << t;
        }
    }
}

TEST(GR_BezierPath2dIntersections, HugeAndNonFiniteCurvesEndQuickly)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double huge = 1e30;
    const GR_BezierPath2d hugeCubic = [&] {
        GR_BezierPath2d p;
        p.Append(GR_Point2d(-huge, 0), true);
        p.Append(Cubic({-huge, 0}, {0, huge}, {0, -huge}, {huge, 0}));
        return p;
    }();
    const GR_BezierPath2d withInfinity = Polyline({{0, 0}, {inf, 10}, {10, -inf}});
    const GR_BezierPath2d withNaN = Polyline({{0, 0}, {nan, 10}, {10, 10}, {0, 10}});
    const GR_BezierPath2d square = Polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});

    // Finishing at all is the test: subdivision is bounded in depth and
    // pieces with non-finite coordinates take no part.
    for (const GR_BezierPath2d* p : {&hugeCubic, &withInfinity, &withNaN}) {
        // The list is never read or cleared; only the return of each call matters. The square is
        // searched from both sides because the awkward path may behave differently as the object
        // queried and as the argument.
        std::vector<Intersection> list;
        p->GetIntersections(*p, true, list);
        p->GetIntersections(false, list);
        p->GetIntersections(square, true, list);
        square.GetIntersections(*p, true, list);
        Intersection best = AtParameter(1e9);
        p->GetMinIntersection(*p, AtParameter(-1), best);
        p->GetMinGap(square, AtParameter(-1), 2.0, GR_Bezier2d::GapTest(), best);
        p->IsContaining(GR_Point2d(1, 1), GR_Constants::NonZero);
        square.IsContaining(GR_Point2d(1, 1), GR_Constants::NonZero);
    }
}

} // namespace
