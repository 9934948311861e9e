/*
 * Checks the matrix, vector and colour types with small hand-computed cases, each test building
 * its own values and sharing no state. The matrix tests treat points as row vectors, so
 * translation sits in row 3 and column 3 feeds the divisor w. Matrices are compared through a
 * helper with a small tolerance, because inversion rounds. The colour tests keep channels on a 0
 * to 255 scale and alpha on 0 to 1.
 */
#include "SR_Matrix.h"
#include "SR_Colour.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The tolerance is absolute, so it suits entries of modest size; a failure prints the row and
// column.
void ExpectNear(const SR_Matrix& a, const SR_Matrix& b)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(a.m[i][j], b.m[i][j], 1e-12) << i << ", " << j;
}

TEST(SRMatrix, InverseOfScaleIsReciprocalScale)
{
    SR_Matrix inverse;
    ASSERT_TRUE(inverse.MatrixInverse(SR_Matrix(SR_Matrix::SCALE, 2.0, 4.0, 1.0)));
    ExpectNear(inverse, SR_Matrix(SR_Matrix::SCALE, 0.5, 0.25, 1.0));
}

TEST(SRMatrix, InverseTimesMatrixIsIdentityWithPivoting)
{
    // A zero on the diagonal needs a row swap; a projective column too.
    SR_Matrix m;
    // The 0 at [0][0] cannot serve as a pivot, and the 0.01 in column 3 keeps the matrix from
    // being affine.
    const double values[4][4] = {{0, 2, 0, 0.01}, {3, 1, 0, 0}, {0, 0, 5, 0}, {7, -4, 2, 1}};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m.m[i][j] = values[i][j];
    SR_Matrix inverse;
    ASSERT_TRUE(inverse.MatrixInverse(m));
    SR_Matrix product;
    product.MatrixMult(m, inverse);
    ExpectNear(product, SR_Matrix());
}

TEST(SRMatrix, SingularOrNotANumberLeavesTarget)
{
    const SR_Matrix before(SR_Matrix::TRANSLATION, 1.0, 2.0, 3.0);
    SR_Matrix zeroRow;
    zeroRow.m[2][2] = 0.0;
    // Rows 0 and 1 both become (1, 0, 0, 0), so the matrix is singular although no row is zero.
    SR_Matrix dependent;
    dependent.m[1][0] = 1.0;
    dependent.m[1][1] = 0.0;
    dependent.m[0][0] = 1.0;
    dependent.m[0][1] = 0.0;
    SR_Matrix notANumber;
    notANumber.m[0][1] = std::numeric_limits<double>::quiet_NaN();
    SR_Matrix infinite;
    infinite.m[3][0] = std::numeric_limits<double>::infinity();
    for (const SR_Matrix& m : {zeroRow, dependent, notANumber, infinite}) {
        // A fresh copy for each input means a partial write by one failed inversion cannot hide
        // behind another.
        SR_Matrix target = before;
        EXPECT_FALSE(target.MatrixInverse(m));
        EXPECT_TRUE(target == before);
    }
}

TEST(SRMatrix, ProductAppliesLeftFactorFirstAndWidensSinglePrecision)
{
    VS_Matrix scale;
    scale.ScaleMatrix(2.0f, 3.0f, 1.0f);
    SR_Matrix m;
    // (1, 1) scales to (2, 3), then moves to (12, 23); the opposite order would give (22, 63).
    m.MatrixMult(scale, SR_Matrix(SR_Matrix::TRANSLATION, 10.0, 20.0, 0.0));
    const GR_Point2d p = m.Transform2D(1.0, 1.0);
    EXPECT_DOUBLE_EQ(p.m_x, 12.0);
    EXPECT_DOUBLE_EQ(p.m_y, 23.0);
    // The move is added after the scale: the origin goes from (10, 20) to (11, 21), not to (12,
    // 23).
    m.Translate({1.0, 1.0, 0.0});
    EXPECT_DOUBLE_EQ(m.TransformOrigin().m_x, 11.0);
    EXPECT_DOUBLE_EQ(m.TransformOrigin().m_y, 21.0);
}

TEST(SRMatrix, ProjectiveTransformDividesByFourthComponent)
{
    SR_Matrix m;
    m.m[0][3] = 1.0; // w = x + 1
    // Here w is 1 + 1 = 2, which halves every component; below, x = 3 gives w = 4.
    const SR_Vector3D p = m.Transform({1.0, 4.0, 6.0});
    EXPECT_DOUBLE_EQ(p.m_x, 0.5);
    EXPECT_DOUBLE_EQ(p.m_y, 2.0);
    EXPECT_DOUBLE_EQ(p.m_z, 3.0);
    const GR_Point2d q = m.Transform2D(GR_Vector2d(3.0, 8.0));
    EXPECT_DOUBLE_EQ(q.m_x, 0.75);
    EXPECT_DOUBLE_EQ(q.m_y, 2.0);
}

TEST(SRMatrix, FloatingVectorIgnoresTranslation)
{
    // A direction keeps its length and way under a pure move.
    SR_Matrix move(SR_Matrix::TRANSLATION, 5.0, -7.0, 2.0);
    const SR_Vector3D v = move.TransformFloatingVector({1.0, 2.0, 3.0});
    EXPECT_DOUBLE_EQ(v.m_x, 1.0);
    EXPECT_DOUBLE_EQ(v.m_y, 2.0);
    EXPECT_DOUBLE_EQ(v.m_z, 3.0);
    const SR_Vector3D cross = SR_Vector3D::CrossProduct({1.0, 0.0, 0.0}, {0.0, 1.0, 0.0});
    EXPECT_DOUBLE_EQ(cross.m_z, 1.0);
}

TEST(SRVector, LengthAndNormalize)
{
    SR_Vector v {3.0f, 4.0f};
    EXPECT_FLOAT_EQ(v.Length(), 5.0f);
    v.Normalize();
    EXPECT_FLOAT_EQ(v.m_x, 0.6f);
    // A zero vector has no direction, and normalizing must leave 0 rather than the NaN of 0/0.
    SR_Vector zero;
    zero.Normalize();
    EXPECT_EQ(zero.m_x, 0.0f);
}

TEST(SRColour, PremultipliedAndPlainFromBytes)
{
    // Red is stored multiplied by alpha: 255 * 128/255 = 128.
    const SR_Colour c(VS_RGBA(255, 0, 0, 128));
    EXPECT_NEAR(c.m_red, 128.0f, 1e-3f);
    EXPECT_EQ(c.m_green, 0.0f);
    EXPECT_EQ(c.m_blue, 0.0f);
    EXPECT_NEAR(c.m_alpha, 0.502f, 1e-3f);
    const SR_ColourNonPreMul plain(VS_RGBA(10, 20, 30, 51));
    EXPECT_EQ(plain.m_red, 10.0f);
    EXPECT_EQ(plain.m_blue, 30.0f);
    EXPECT_FLOAT_EQ(plain.m_alpha, 0.2f);
    // Converting from the plain form multiplies by alpha, so green becomes 20 * 51/255 = 4.
    const SR_Colour fromPlain(plain);
    EXPECT_FLOAT_EQ(fromPlain.m_green, 4.0f);
}

TEST(SRColour, MixEndsAndMiddle)
{
    const SR_ColourNonPreMul a(0.0f, 100.0f, 200.0f, 0.0f);
    const SR_ColourNonPreMul b(255.0f, 0.0f, 100.0f, 1.0f);
    SR_ColourNonPreMul out;
    Mix(a, b, 0.0f, out);
    EXPECT_EQ(out.m_blue, 200.0f);
    Mix(a, b, 1.0f, out);
    EXPECT_EQ(out.m_red, 255.0f);
    EXPECT_EQ(out.m_alpha, 1.0f);
    // Halfway, green is 100 + (0 - 100) * 0.5 = 50, and alpha is blended the same way.
    Mix(a, b, 0.5f, out);
    EXPECT_FLOAT_EQ(out.m_green, 50.0f);
    EXPECT_FLOAT_EQ(out.m_alpha, 0.5f);
}

} // namespace
