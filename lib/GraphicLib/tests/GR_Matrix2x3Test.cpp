/*
 * Affine 2x3 matrices are checked with small transforms that can be followed by hand. The tests
 * fix the order in which steps and factors apply, how inversion treats a singular input or its own
 * receiver, and how equality differs from the identity test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "GR_Matrix2x3.h"

namespace {

TEST(GR_Matrix2x3, StepsApplyInTheOrderTheyAreAdded)
{
    GR_Matrix2x3 m = GR_Matrix2x3::CreateTranslate({1, 0});
    m.Rotate(std::numbers::pi / 2);
    const GR_Point2d p = m.Transform(GR_Point2d(0, 0));
    // (0, 0) moves to (1, 0) and then turns to (0, 1). The cosine of the rounded pi / 2 is not
    // quite 0, hence a tolerance for x.
    EXPECT_NEAR(p.m_x, 0.0, 1e-15);
    EXPECT_EQ(p.m_y, 1.0);

    GR_Matrix2x3 n = GR_Matrix2x3::CreateRotate(std::numbers::pi / 2);
    n.Translate({1, 0});
    EXPECT_EQ(n.Transform(GR_Point2d(0, 0)), GR_Point2d(1, 0));
    // Vectors ignore the translation.
    EXPECT_EQ(GR_Matrix2x3::CreateTranslate({5, 5}).Transform(GR_Vector2d(1, 2)), GR_Vector2d(1, 2));
}

TEST(GR_Matrix2x3, ProductAppliesTheLeftFactorFirst)
{
    const GR_Matrix2x3 s = GR_Matrix2x3::CreateScale({2, 3});
    const GR_Matrix2x3 t = GR_Matrix2x3::CreateTranslate({1, 1});
    // Scaling first gives (2, 3), then (3, 4); translating first gives (2, 2), then (4, 6).
    EXPECT_EQ((s * t).Transform(GR_Point2d(1, 1)), GR_Point2d(3, 4));
    EXPECT_EQ((t * s).Transform(GR_Point2d(1, 1)), GR_Point2d(4, 6));
    GR_Matrix2x3 m = s;
    m.Multiply(m, t); // the receiver may be a factor
    EXPECT_EQ(m, s * t);
}

TEST(GR_Matrix2x3, InverseOfSingularMatrixFailsAndKeepsTheReceiver)
{
    GR_Matrix2x3 m = GR_Matrix2x3::CreateTranslate({7, 7});
    const GR_Matrix2x3 before = m;
    EXPECT_FALSE(m.MatrixInverse(GR_Matrix2x3::CreateScale({2, 0})));
    EXPECT_EQ(m, before);

    ASSERT_TRUE(m.MatrixInverse(GR_Matrix2x3::CreateScale({2, 4})));
    EXPECT_EQ(m.m_xAxis, GR_Vector2d(0.5, 0));
    EXPECT_EQ(m.m_yAxis, GR_Vector2d(0, 0.25));

    // The determinant is 2 x 1 - 1 x 1 = 1, so the inverse has whole entries.
    GR_Matrix2x3 a({2, 1}, {1, 1}, {3, -2});
    GR_Matrix2x3 inv;
    ASSERT_TRUE(inv.MatrixInverse(a));
    EXPECT_TRUE((a * inv).IsIdentity());
    ASSERT_TRUE(a.MatrixInverse(a)); // in place
    EXPECT_EQ(a, inv);
}

TEST(GR_Matrix2x3, EqualityIsBitwiseWhileIdentityTestIsNumeric)
{
    GR_Matrix2x3 m;
    m.m_origin.m_x = -0.0;
    EXPECT_TRUE(m.IsIdentity());
    EXPECT_FALSE(m == GR_Matrix2x3());
    EXPECT_TRUE(GR_Matrix2x3() == GR_Matrix2x3().Identity());
    EXPECT_EQ(GR_Matrix2x3({2, 1}, {1, 3}, {0, 0}).Determinant(), 5.0);
}

} // namespace
