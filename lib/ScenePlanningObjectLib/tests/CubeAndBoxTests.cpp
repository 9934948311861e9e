/*
 * Checks three small building blocks: the scene-space box, the owner of a scalar curve, and a key
 * whose single handle cannot leave it. The box test covers empty operands and a rotation. The
 * other two are mostly about which object owns or shares what.
 */
#include "CAdapted3DPoint.h"
#include "CFunctionBox.h"
#include "CSpline.h"
#include "SP_Cube.h"
#include "VS_Matrix.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(SP_Cube, ExtendUnionAndTransform)
{
    SP_Cube cube;
    EXPECT_TRUE(cube.IsEmpty());
    cube.ExtendToInclude(VS_Vector(1, 2, 3));
    VS_Vector low, high;
    cube.GetMinCorner(low);
    cube.GetMaxCorner(high);
    EXPECT_FALSE(cube.IsEmpty());
    EXPECT_EQ(low, VS_Vector(1, 2, 3));
    EXPECT_EQ(high, low);

    SP_Cube empty;
    EXPECT_TRUE(empty.Union(SP_Cube()).IsEmpty());
    // The empty cube is tried on both sides, as Union handles each in its own branch.
    SP_Cube joined = empty.Union(cube);
    joined.GetMaxCorner(high);
    EXPECT_EQ(high, VS_Vector(1, 2, 3));
    joined = cube.Union(empty);
    joined.GetMinCorner(low);
    EXPECT_EQ(low, VS_Vector(1, 2, 3));

    SP_Cube square;
    square.SetFromCorners(VS_Vector(-1, -1, 0), VS_Vector(1, 1, 0));
    VS_Matrix turn;
    turn.IdentityMatrix();
    // An eighth of a turn brings the corner (1, 1) onto an axis at distance sqrt(2), about 1.414.
    // Turning only the stored low and high corners would leave one of the two extents at about 0.
    turn.RotateZ(static_cast<float>(M_PI / 4));
    square.TransformCube(turn);
    square.GetMaxCorner(high);
    EXPECT_NEAR(high.m_x, std::sqrt(2.0f), 1e-5) << "the box around the turned corners";
    EXPECT_NEAR(high.m_y, std::sqrt(2.0f), 1e-5);
}

TEST(CFunctionBox, OwnsItsCurve)
{
    CFunctionBox box(new CSpline(1.0f));
    // Deleting the old curve without comparing pointers would leave the box holding a freed one
    // here.
    box.SetFunction(box.GetFunction());
    EXPECT_EQ(box.GetFunction()->ValueAt(0), 1.0) << "setting the same curve keeps it";
    box.SetFunction(new CSpline(2.0f));
    EXPECT_EQ(box.GetFunction()->ValueAt(0), 2.0);
    CFunctionBase* released = box.ReleaseFunction();
    EXPECT_FALSE(box.GetFunction());
    // Releasing hands ownership to the caller, so the box no longer deletes this curve.
    delete released;
}

TEST(CAdapted3DPoint, OneFixedHandle)
{
    CAdapted3DPoint key;
    key.SetPoint(4.0, 7.5);
    key.SetPointNumber(3);
    EXPECT_EQ(key.GetLeftControlPointID(), -1);
    EXPECT_EQ(key.GetRightControlPoint(), key.GetLeftControlPoint());
    ASSERT_EQ(key.GetUIControlPoints()->size(), 1u);
    // The handle is asked to go to (9, 9) and is sent back to the key's own point.
    EXPECT_EQ(key.ValidateControlPointMove(key.GetRightControlPoint(), 9.0, 9.0), C2DPoint(4.0, 7.5));
    CAdapted3DPoint copy;
    copy = key;
    EXPECT_EQ(copy.GetPoint(), C2DPoint(4.0, 7.5));
    EXPECT_EQ(copy.GetPointNumber(), 3);
    // Assignment copies the point and number but not the handle pointer; a shared handle would tie
    // the copy to the lifetime of the original key.
    EXPECT_NE(copy.GetRightControlPoint(), key.GetRightControlPoint());
}
