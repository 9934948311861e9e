/*
 * Checks 2D point and vector arithmetic: rounding, interpolation, projection, alignment and two
 * angular orderings. The tests share nothing but the grid step, and each builds its own values.
 * Scalars are mostly compared exactly, on inputs chosen so that the results come out exact; sines
 * and cosines of non-zero vectors are allowed a few units in the last place.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "GR_Constants.h"
#include "GR_Point2d.h"
#include "GR_Vector2d.h"
#include "UT_Point.h"

namespace {

// Cases are written as multiples of the step, so they read as grid positions: 1.5 * kStep lies
// midway between grid values 1 and 2.
constexpr double kStep = GR_Constants::GridStep;

TEST(GR_Point2d, RoundGoesToNearestGridValueWithHalvesUp)
{
    struct Case
    {
        double in;
        double out;
    };
    // Halves go towards plus infinity, not away from zero: -1.5 steps gives -1 and -0.5 gives 0,
    // where std::round would give -2 and -1.
    const Case cases[] = {
        {-1.5 * kStep, -1.0 * kStep},
        {1.5 * kStep, 2.0 * kStep},
        {0.49 * kStep, 0.0},
        {-0.5 * kStep, 0.0},
        {3.0 * kStep, 3.0 * kStep},
        {-2.6 * kStep, -3.0 * kStep},
    };
    for (const Case& c : cases) {
        GR_Point2d p(c.in, c.in);
        p.Round(kStep);
        EXPECT_EQ(p.m_x, c.out) << c.in / kStep;
        EXPECT_EQ(p.m_y, c.out) << c.in / kStep;
    }
}

TEST(GR_Point2d, DirectedRoundMovesToTheSideTheDirectionPointsTo)
{
    // Nearest rounding would send both 0.3 and -0.3 steps to 0; the positive direction lifts x to
    // one step and y to 0.
    GR_Point2d p(0.3 * kStep, -0.3 * kStep);
    p.Round(GR_Vector2d(1.0, 1.0), kStep);
    EXPECT_EQ(p, GR_Point2d(kStep, 0.0));

    GR_Point2d q(0.3 * kStep, -0.3 * kStep);
    q.Round(GR_Vector2d(-1.0, 0.0), kStep); // zero component rounds down
    EXPECT_EQ(q, GR_Point2d(0.0, -kStep));
}

TEST(GR_Point2d, InterpolateWeighsThreePoints)
{
    // The third weight is what remains, 1 - 0.25 - 0.5 = 0.25, so x = 0.5 * 1 + 0.25 * 2 = 1 and y
    // = 0.5.
    const GR_Point2d r = GR_Point2d::Interpolate({0, 0}, 0.25, {1, 1}, 0.5, {2, 0});
    EXPECT_EQ(r, GR_Point2d(1.0, 0.5));
}

TEST(GR_Vector2d, RoundToUTPointRoundsHalvesUp)
{
    UT_Point p;
    GR_Vector2d(2.5, -0.5).RoundToUTPoint(p);
    EXPECT_EQ(p, UT_Point(3, 0));
    GR_Vector2d(-2.5, 1.49).RoundToUTPoint(p);
    EXPECT_EQ(p, UT_Point(-2, 1));
}

TEST(GR_Vector2d, ZeroVectorGivesZeroResults)
{
    const GR_Vector2d zero;
    GR_Vector2d v(3, 4);
    EXPECT_EQ(zero.GetNormalizedVector(), GR_Vector2d());
    EXPECT_EQ(zero.GetRadian(), 0.0);
    EXPECT_EQ(v.GetSin(zero), 0.0);
    EXPECT_EQ(v.GetCos(zero), 0.0);
    EXPECT_EQ(v.GetProjectedRatio(zero), 0.0);
    EXPECT_EQ(v.GetProjectedVector(zero), GR_Vector2d());
    GR_Vector2d z;
    // A zero vector has no direction to stretch along, so it stays zero.
    z.SetLength(5.0);
    EXPECT_EQ(z, GR_Vector2d());
    EXPECT_TRUE(zero.IsAligned(v));
    EXPECT_TRUE(zero.IsAntiAligned(v));
}

TEST(GR_Vector2d, MeasuresAndAlignment)
{
    GR_Vector2d v(3, 4);
    EXPECT_EQ(v.GetLength(), 5.0);
    EXPECT_EQ(GR_Vector2d(v).SetLength(10.0), GR_Vector2d(6, 8));
    EXPECT_DOUBLE_EQ(v.GetSin(GR_Vector2d(-4, 3)), 1.0);
    EXPECT_DOUBLE_EQ(v.GetCos(GR_Vector2d(-3, -4)), -1.0);
    // The ratio is in units of the argument's length: dot product 8 over squared length 16.
    EXPECT_EQ(GR_Vector2d(2, 2).GetProjectedRatio(GR_Vector2d(4, 0)), 0.5);
    EXPECT_TRUE(v.IsAligned(GR_Vector2d(6, 8)));
    EXPECT_FALSE(v.IsAligned(GR_Vector2d(-6, -8)));
    EXPECT_TRUE(v.IsAntiAligned(GR_Vector2d(-6, -8)));
    // The cross product is only about 0.000003 here, yet that already counts as not aligned.
    EXPECT_FALSE(v.IsAligned(GR_Vector2d(6, 8.000001)));
}

TEST(GR_Vector2d, SignedAngleOrderSortsByAngleFromMinusPiToPi)
{
    const std::vector<GR_Vector2d> ordered = {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}};
    const GR_Vector2d::VectorLessSignedAngle less;
    // Comparing every ordered pair, equal indices included, also proves that no direction sorts
    // before itself.
    for (size_t i = 0; i < ordered.size(); ++i) {
        for (size_t j = 0; j < ordered.size(); ++j)
            EXPECT_EQ(less(ordered[i], ordered[j]), i < j) << i << " " << j;
    }
    // Angle pi comes last, after every other direction.
    for (const GR_Vector2d& v : ordered)
        EXPECT_FALSE(less(GR_Vector2d(-1, 0), v));
}

TEST(GR_Vector2d, InBetweenAngleFollowsTheCounterClockwiseSweep)
{
    const GR_Vector2d::VectorInBetweenAngle between;
    struct Case
    {
        GR_Vector2d a, b, c;
        bool expected;
    };
    // True means that a counter-clockwise sweep from a meets b strictly before c. In the second
    // case b lies at 3/2 pi and c at pi, so it is false.
    const Case cases[] = {
        {{1, 0}, {0, 1}, {-1, 0}, true}, {{1, 0}, {0, -1}, {-1, 0}, false},
        {{1, 0}, {0, -1}, {1, -1}, true}, // sweep of 7/4 pi
        {{1, 0}, {-1, 0}, {0, -1}, true}, // b = pi, c = 3/2 pi
        {{1, 0}, {2, 0}, {0, 1}, true}, // b aligned with a: angle 0
        {{1, 0}, {0, 1}, {3, 0}, false}, // c aligned with a: nothing is before it
        {{1, 0}, {-1, 0}, {-2, 0}, false}, // b and c the same direction
        {{1, 0}, {0, 0}, {0, 1}, false}, // b zero
        {{0, 0}, {0, 1}, {1, 0}, true}, // a zero
    };
    for (const Case& c : cases)
        EXPECT_EQ(between(c.a, c.b, c.c), c.expected)
            << c.a.m_x << "," << c.a.m_y << " " << c.b.m_x << "," << c.b.m_y << " " << c.c.m_x << "," << c.c.m_y;
}

} // namespace
