/*
 * Checks the flattening of Bezier curves and paths into points. A discretizer can append a whole
 * curve or path to a vector with Discretize, or hand out points one at a time through Init and
 * GetNextPoint. For a single curve both ways give the same points, while for a path they differ at
 * the joints. Accuracy is measured by sampling the curve densely and taking its distance to the
 * polyline, with the resolution acting as the inverse of the allowed deviation.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "GR_Bezier2d.h"
#include "GR_BezierDiscretizer.h"
#include "GR_BezierPath2d.h"
#include "GR_BezierPathDiscretizer.h"

namespace {

using B = GR_Constants::Boundary;
constexpr B kOpen = GR_Constants::Open;
constexpr B kClosed = GR_Constants::Closed;

// The number of points sets the degree, so a list holds one to four points.
GR_Bezier2d Curve(std::initializer_list<GR_Point2d> points, B from = kClosed, B to = kClosed)
{
    GR_Bezier2d c(static_cast<unsigned>(points.size() - 1), from, to);
    unsigned i = 0;
    for (const GR_Point2d& p : points)
        c.SetPoint(i++, p);
    return c;
}

std::vector<GR_Point2d> Flatten(const GR_Bezier2d& c, double resolution, const double* tuning = nullptr)
{
    std::vector<GR_Point2d> points;
    // Discretize appends and returns how many points it added, which equals the size only because
    // the vector starts empty.
    const int n = GR_BezierDiscretizer(resolution, tuning).Discretize(c, points);
    EXPECT_EQ(n, static_cast<int>(points.size()));
    return points;
}

// Largest distance from the curve to the polyline, sampled densely.
double Deviation(const GR_Bezier2d& c, const std::vector<GR_Point2d>& polyline)
{
    double worst = 0.0;
    for (int i = 0; i <= 2000; ++i) {
        const GR_Point2d p = c.Evaluate(i / 2000.0);
        // Starts at infinity, so a polyline of fewer than two points, having no segment to
        // measure, counts as infinitely far away.
        double best = std::numeric_limits<double>::infinity();
        for (size_t j = 1; j < polyline.size(); ++j)
            best = std::min(best, GR_Segment2d(polyline[j - 1], polyline[j]).GetDistance(p));
        worst = std::max(worst, best);
    }
    return worst;
}

const GR_Bezier2d kArc = Curve({{0, 0}, {0, 100}, {100, 100}, {100, 0}});

TEST(GR_BezierDiscretizer, ShortAndStraightCurvesGiveTheirEndsOnly)
{
    struct Case
    {
        const char* what;
        GR_Bezier2d curve;
        double resolution;
        std::vector<GR_Point2d> expected;
    };
    // An open end leaves out that end's point. An empty expected list marks the case that has to
    // give more than its two ends.
    const Case cases[] = {
        {"line", Curve({{0, 0}, {10, 5}}), 1.0, {{0, 0}, {10, 5}}},
        {"line, open end", Curve({{0, 0}, {10, 5}}, kClosed, kOpen), 1.0, {{0, 0}}},
        {"line, open start", Curve({{0, 0}, {10, 5}}, kOpen, kClosed), 1.0, {{10, 5}}},
        {"tiny cubic", Curve({{0, 0}, {0.2, 0.3}, {0.5, 0.3}, {0.6, 0}}), 1.0, {{0, 0}, {0.6, 0}}},
        {"tiny at a fine resolution is not tiny", Curve({{0, 0}, {0.2, 0.3}, {0.5, 0.3}, {0.6, 0}}), 1.0, {}},
        {"straight cubic", Curve({{0, 0}, {10, 0}, {60, 0}, {100, 0}}), 1.0, {{0, 0}, {100, 0}}},
        {"straight cubic, open end", Curve({{0, 0}, {10, 0}, {60, 0}, {100, 0}}, kClosed, kOpen), 1.0, {{0, 0}}},
    };
    for (const Case& c : cases) {
        if (c.expected.empty()) {
            // This case replaces its own resolution with 100: the same 0.6 wide curve that
            // collapses to its ends at 1 is then large enough to be divided.
            EXPECT_GT(Flatten(c.curve, 100.0).size(), 2u) << c.what;
            continue;
        }
        EXPECT_EQ(Flatten(c.curve, c.resolution), c.expected) << c.what;
    }
}

TEST(GR_BezierDiscretizer, StepsStartAtThePowerOfTwoThatMakesThemShort)
{
    // Control polygon of length 100 at resolution 1: 64 steps. With a tuning
    // that never coarsens, always keeps the middle point and never refines,
    // every step point comes out.
    const GR_Bezier2d c = Curve({{0, 0}, {0, 25}, {50, 25}, {50, 0}});
    // The control polygon measures 25 + 50 + 25 = 100. The 64 steps are about 1.6 long each and
    // give 65 points with both ends.
    const double everyStep[3] = {0.0, 0.0, 1e9};
    const std::vector<GR_Point2d> points = Flatten(c, 1.0, everyStep);
    ASSERT_EQ(points.size(), 65u);
    for (size_t i = 0; i < points.size(); ++i) {
        // The steps are even in the parameter, so point i belongs to i / 64.
        EXPECT_NEAR(points[i].m_x, c.Evaluate(i / 64.0).m_x, 1e-9) << i;
        EXPECT_NEAR(points[i].m_y, c.Evaluate(i / 64.0).m_y, 1e-9) << i;
    }
    EXPECT_EQ(points.back(), GR_Point2d(50, 0));
    // Twice the resolution, twice the steps.
    EXPECT_EQ(Flatten(c, 2.0, everyStep).size(), 129u);
}

TEST(GR_BezierDiscretizer, FlattenedCurveStaysNearTheCurve)
{
    for (double resolution : {0.25, 1.0, 4.0, 16.0}) {
        const std::vector<GR_Point2d> points = Flatten(kArc, resolution);
        EXPECT_EQ(points.front(), kArc.GetFromPoint());
        EXPECT_EQ(points.back(), kArc.GetToPoint());
        // At resolution 4 the polyline has to stay within 0.25 of the curve.
        EXPECT_LT(Deviation(kArc, points), 1.0 / resolution) << resolution;
        // Keeps the accuracy from being bought with needless points: at resolution 1 fewer than
        // 210 are allowed.
        EXPECT_LT(points.size(), 200u * resolution + 10) << resolution;
    }
    // Repeats the check for a quadratic, whose degree differs from the arc's.
    const GR_Bezier2d quad = Curve({{0, 0}, {50, 100}, {100, 0}});
    const std::vector<GR_Point2d> q = Flatten(quad, 1.0);
    EXPECT_EQ(q.back(), GR_Point2d(100, 0));
    EXPECT_LT(Deviation(quad, q), 1.0);
}

TEST(GR_BezierDiscretizer, StreamingHandsOutTheSamePoints)
{
    GR_BezierDiscretizer d(4.0, nullptr);
    d.Init(kArc);
    std::vector<GR_Point2d> streamed;
    GR_Point2d p;
    while (d.GetNextPoint(p))
        streamed.push_back(p);
    EXPECT_EQ(streamed, Flatten(kArc, 4.0));
    // Once the curve is used up, further calls keep returning false.
    EXPECT_FALSE(d.GetNextPoint(p));
}

TEST(GR_BezierDiscretizer, HugeAndNonFiniteCurvesGiveBoundedOutput)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Twice the number of steps at the deepest level, plus a few points for the ends. Coordinates
    // that overflow must not push the output past it.
    const size_t bound = (size_t(2) << GR_BezierDiscretizer::MaxStepLevel) + 4;
    EXPECT_LE(Flatten(Curve({{0, 0}, {1e30, 1e30}, {-1e30, 1e30}, {1e30, 0}}), 1.0).size(), bound);
    EXPECT_LE(Flatten(Curve({{0, 0}, {1e300, 1e300}, {-1e300, -1e300}, {1e300, 0}}), 1e10).size(), bound);
    // With an infinite or NaN control point the curve is not divided at all and only two points
    // come out.
    EXPECT_EQ(Flatten(Curve({{0, 0}, {inf, 0}, {0, 1}, {1, 1}}), 1.0).size(), 2u);
    EXPECT_EQ(Flatten(Curve({{0, 0}, {nan, 0}, {0, 1}, {1, 1}}), 1.0).size(), 2u);
}

GR_BezierPath2d ThreeCubics()
{
    GR_BezierPath2d path;
    const GR_Point2d points[]
        = {{0, 0}, {0, 50}, {50, 50}, {50, 0}, {50, -50}, {100, -50}, {100, 0}, {100, 50}, {150, 50}, {150, 0}};
    // Every third point lies on the curve, so ten points make three cubics that meet at (50, 0)
    // and (100, 0).
    for (int i = 0; i < 10; ++i)
        path.Append(points[i], i % 3 == 0);
    return path;
}

TEST(GR_BezierPathDiscretizer, BatchGivesEachJointOnceStreamingTwice)
{
    const GR_BezierPath2d path = ThreeCubics();
    ASSERT_EQ(path.GetNumSegments(), 3u);
    std::vector<GR_Point2d> batch;
    GR_BezierPathDiscretizer d(1.0, nullptr);
    const int n = d.Discretize(path, batch);
    EXPECT_EQ(n, static_cast<int>(batch.size()));
    EXPECT_EQ(batch.back(), GR_Point2d(150, 0));
    // Exact comparison finds the joints, because the curves' end points come out unrounded.
    const auto count = [](const std::vector<GR_Point2d>& v, GR_Point2d p) { return std::count(v.begin(), v.end(), p); };
    EXPECT_EQ(count(batch, GR_Point2d(50, 0)), 1);
    EXPECT_EQ(count(batch, GR_Point2d(100, 0)), 1);

    // Reuses the discretizer that has just done the batch.
    d.Init(path);
    std::vector<GR_Point2d> streamed;
    GR_Point2d p;
    while (d.GetNextPoint(p))
        streamed.push_back(p);
    EXPECT_EQ(count(streamed, GR_Point2d(50, 0)), 2);
    EXPECT_EQ(count(streamed, GR_Point2d(100, 0)), 2);
    // Streaming gives each curve with both its ends, so the two inner joints appear a second time.
    EXPECT_EQ(streamed.size(), batch.size() + 2);
    EXPECT_FALSE(d.GetNextPoint(p));

    // A second Init starts over, with another path.
    d.Init(path);
    // The previous run had been read to its end, and Init has to bring the first point back.
    ASSERT_TRUE(d.GetNextPoint(p));
    EXPECT_EQ(p, GR_Point2d(0, 0));
}

// A path of a line, a quadratic and a cubic flattens into the points each
// of its curves gives on its own, every joint once.
TEST(GR_BezierPathDiscretizer, BatchGivesThePointsOfEachCurve)
{
    GR_BezierPath2d path;
    // The number of off-curve points between two on-curve ones sets the degree: none gives the
    // line, one the quadratic, two the cubic.
    for (const auto& [point, onCurve] :
        std::initializer_list<std::pair<GR_Point2d, bool>> {{{0, 0}, true}, {{40, 10}, true}, {{80, 90}, false},
            {{120, 10}, true}, {{130, 60}, false}, {{200, -40}, false}, {{230, 30}, true}})
        path.Append(point, onCurve);
    ASSERT_EQ(path.GetNumSegments(), 3u);
    for (const double resolution : {0.25, 1.0, 3.0}) {
        std::vector<GR_Point2d> expected;
        for (int k = 0; k < 3; ++k) {
            GR_Bezier2d curve(3, kClosed, kClosed);
            // The curve passed in is a cubic, but it takes on the segment's degree, k + 1 here.
            path.GetBezier(k, curve);
            EXPECT_EQ(curve.GetDegree(), unsigned(k + 1));
            // Drops the curve's end point, because the next curve begins with the same one. A
            // curve that added nothing must not cost its predecessor a point.
            if (GR_BezierDiscretizer(resolution, nullptr).Discretize(curve, expected) > 0)
                expected.pop_back();
        }
        // Restores the last curve's end, which the loop dropped although no curve follows it.
        expected.push_back(path.GetToPoint());
        std::vector<GR_Point2d> batch;
        GR_BezierPathDiscretizer(resolution, nullptr).Discretize(path, batch);
        EXPECT_EQ(batch, expected) << "resolution " << resolution;
    }
}

TEST(GR_BezierPathDiscretizer, PathWithoutSegmentsGivesNothing)
{
    {
        // Asking for a point before any Init has to be harmless and return false.
        GR_BezierPathDiscretizer notStarted(1.0, nullptr);
        GR_Point2d p;
        EXPECT_FALSE(notStarted.GetNextPoint(p));
    }
    // A single point makes no segment, so not even that point is given.
    GR_BezierPath2d single;
    single.Append(GR_Point2d(3, 3), true);
    // The same two inputs go through the batch and the streaming form, since each has its own way
    // to start.
    for (const GR_BezierPath2d& path : {GR_BezierPath2d(), single}) {
        GR_BezierPathDiscretizer d(1.0, nullptr);
        std::vector<GR_Point2d> points;
        EXPECT_EQ(d.Discretize(path, points), 0);
        EXPECT_TRUE(points.empty());
        d.Init(path);
        GR_Point2d p;
        EXPECT_FALSE(d.GetNextPoint(p));
    }
}

} // namespace
