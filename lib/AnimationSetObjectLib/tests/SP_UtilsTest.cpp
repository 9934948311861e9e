/*
 * Checks that SP_Utils can take matrices apart again: ExtractComponents must recover what
 * ComposeStandardMatrix was given, and GetEquivalentTransform must turn a drag matrix into changes
 * of position, rotation, skew and scale. Three tests walk a table of cases and put the case name
 * in each failure message. The last follows one case, a stored scale of zero.
 */
#include "SP_Utils.h"
#include "CGraphicOps.h"
#include "VS_Matrix.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Default vectors fill the other arguments, so only rotation, skew and scale shape the matrix.
VS_Matrix Standard(double rotation, double skew, float sx, float sy)
{
    VS_Matrix m;
    SP_Utils::ComposeStandardMatrix(m, VS_Vector(), rotation, skew, VS_Vector(sx, sy, 1.0f), VS_Vector(), VS_Vector());
    return m;
}

TEST(SPUtils, ExtractComponentsUndoesTheStandardMatrix)
{
    struct Case
    {
        const char* name;
        VS_Matrix matrix;
        bool flipX;
        double rotation;
        double skew;
        VS_Vector scale;
    };
    // Clearing this one element of the identity leaves the x row without a direction to take an
    // angle from. The case expects the default vector as scale, in y as well, although the y row
    // is untouched.
    VS_Matrix zeroRow = VS_Matrix::CreateIdentity();
    zeroRow.m[0][0] = 0.0f;
    const Case cases[] = {
        {"turned, skewed, scaled", Standard(30, 10, 2.0f, 0.5f), false, 30, 10, VS_Vector(2.0f, 0.5f, 0.0f)},
        {"mirrored east-west", Standard(30, 0, -2.0f, 1.0f), true, 30, 0, VS_Vector(-2.0f, 1.0f, 0.0f)},
        {"a zero x row", zeroRow, false, 0, 0, VS_Vector()},
    };
    for (const Case& c : cases) {
        // No case expects -1 or 9, so an output that is left unwritten fails.
        double rotation = -1;
        double skew = -1;
        VS_Vector scale(9, 9, 9);
        // The mirror flag is an input because the matrix alone cannot tell a mirrored x from a
        // mirrored y turned by 180 degrees.
        SP_Utils::ExtractComponents(c.matrix, c.flipX, false, rotation, skew, scale);
        EXPECT_NEAR(rotation, c.rotation, 1e-3) << c.name;
        EXPECT_NEAR(skew, c.skew, 1e-3) << c.name;
        EXPECT_NEAR(scale.m_x, c.scale.m_x, 1e-5) << c.name;
        EXPECT_NEAR(scale.m_y, c.scale.m_y, 1e-5) << c.name;
        // Exactly 0 even though Standard composes with a z scale of 1.
        EXPECT_EQ(scale.m_z, 0.0f) << c.name;
    }
}

// The changes a drag asks of a level at the root, from what it was.
TEST(SPUtils, EquivalentTransformGivesTheChanges)
{
    struct Case
    {
        const char* name;
        // The angle held before the drag; it goes in through the same variable that brings the
        // change out.
        double givenRotation;
        VS_Matrix own;
        VS_Matrix drag;
        // The expected change, not the new angle: 350 to 10 is +20, not -340.
        double rotation;
        VS_Vector scale;
        VS_Vector position;
    };
    // Already sits at x = 4. With an identity drag the position must come back as no change, not
    // as 4.
    VS_Matrix moved = Standard(350, 0, 1, 1);
    moved.m[3][0] = 4.0f;
    const Case cases[] = {
        {"a move", 0, VS_Matrix::CreateIdentity(), VS_Matrix::CreateTranslate(VS_Vector(3, -2, 1)), 0,
            VS_Vector(1, 1, 1), VS_Vector(3, -2, 1)},
        {"350 to 10", 350, Standard(350, 0, 1, 1), Standard(20, 0, 1, 1), 20, VS_Vector(1, 1, 1), VS_Vector()},
        {"10 to 350", 10, Standard(10, 0, 1, 1), Standard(-20, 0, 1, 1), -20, VS_Vector(1, 1, 1), VS_Vector()},
        {"a scale", 0, VS_Matrix::CreateIdentity(), VS_Matrix::CreateScale(VS_Vector(2, 3, 1)), 0, VS_Vector(2, 3, 1),
            VS_Vector()},
        {"kept offsets", 350, moved, VS_Matrix::CreateIdentity(), 0, VS_Vector(1, 1, 1), VS_Vector()},
    };
    CGraphicOps ops;
    for (const Case& c : cases) {
        const VS_Vector offset = c.own.GetTranslation();
        VS_Vector position(7, 7, 7);
        double rotation = c.givenRotation;
        double skew = 0;
        VS_Vector scale(1, 1, 1);
        // A refusal ends the test here, since the outputs checked below would then not describe
        // the drag.
        ASSERT_TRUE(SP_Utils::GetEquivalentTransform(
            ops, c.own, c.own, offset, VS_Vector(), VS_Vector(), false, false, c.drag, position, rotation, skew, scale))
            << c.name;
        EXPECT_NEAR(rotation, c.rotation, 1e-3) << c.name;
        EXPECT_NEAR(skew, 0, 1e-3) << c.name;
        EXPECT_NEAR(scale.m_x, c.scale.m_x, 1e-5) << c.name;
        EXPECT_NEAR(scale.m_y, c.scale.m_y, 1e-5) << c.name;
        EXPECT_NEAR(position.m_x, c.position.m_x, 1e-4) << c.name;
        EXPECT_NEAR(position.m_y, c.position.m_y, 1e-4) << c.name;
        EXPECT_NEAR(position.m_z, c.position.m_z, 1e-4) << c.name;
    }
}

TEST(SPUtils, EquivalentTransformRefusesDegenerateInput)
{
    CGraphicOps ops;
    const VS_Matrix identity = VS_Matrix::CreateIdentity();
    // An x scale of 0 makes the determinant 0, so this matrix has no inverse.
    const VS_Matrix flat = VS_Matrix::CreateScale(VS_Vector(0, 1, 1));
    VS_Matrix lost = identity;
    // Only the translation is spoiled; rotation and scale stay valid, so looking at those alone
    // would miss it.
    lost.m[3][0] = std::nanf("");
    struct Case
    {
        const char* name;
        VS_Matrix world;
        VS_Matrix drag;
        VS_Vector given;
    };
    const Case cases[] = {
        {"a singular level", flat, identity, VS_Vector(1, 1, 1)},
        {"a flattening drag", identity, flat, VS_Vector(1, 1, 1)},
        {"a drag that is no number", identity, lost, VS_Vector(1, 1, 1)},
    };
    for (const Case& c : cases) {
        // Position and rotation start away from neutral, which shows that a refusal resets them
        // instead of leaving the old values.
        VS_Vector position(5, 5, 5);
        double rotation = 12;
        double skew = 3;
        VS_Vector scale = c.given;
        EXPECT_FALSE(SP_Utils::GetEquivalentTransform(ops, c.world, c.world, VS_Vector(), VS_Vector(), VS_Vector(),
            false, false, c.drag, position, rotation, skew, scale))
            << c.name;
        EXPECT_EQ(position, VS_Vector()) << c.name;
        EXPECT_EQ(rotation, 0.0) << c.name;
        EXPECT_EQ(scale, VS_Vector(1, 1, 1)) << c.name;
    }
}

// A stored factor of 0 is drawn at 0.001: the changes are taken from there,
// and nothing that is no number reaches the level.
TEST(SPUtils, EquivalentTransformTakesAZeroScaleAsDrawn)
{
    CGraphicOps ops;
    const VS_Matrix identity = VS_Matrix::CreateIdentity();
    VS_Vector position(5, 5, 5);
    double rotation = 0;
    double skew = 0;
    VS_Vector scale(0, 1, 1);
    ASSERT_TRUE(SP_Utils::GetEquivalentTransform(ops, identity, identity, VS_Vector(), VS_Vector(), VS_Vector(), false,
        false, VS_Matrix::CreateScale(VS_Vector(0.002f, 1, 1)), position, rotation, skew, scale));
    // The drag scales to 0.002 and the level counts as drawn at 0.001, so the change is 0.002 /
    // 0.001 = 2.
    EXPECT_NEAR(scale.m_x, 2.0, 1e-3);
    EXPECT_NEAR(scale.m_y, 1.0, 1e-6);
    EXPECT_TRUE(std::isfinite(position.m_x) && std::isfinite(position.m_y));
}

} // namespace
