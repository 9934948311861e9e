/*
 * Exercises the function adapters by editing through them and then reading the underlying curve or
 * path. The scalar cases cover value limits, the velocity curve's rules and the replacement of a
 * scale curve. The last two view a 3D path as a curve of its y coordinate, once for edits and once
 * for sampling. Most curves live on the stack and are lent to a borrowed box, so the curve is
 * declared before its box and the box before its adapter.
 */
#include "C3DFunctionAdapter.h"
#include "C3DFunctionBox.h"
#include "C3DInterpolation.h"
#include "CCatmullCurve.h"
#include "CDiscretized3DCurveAdapter.h"
#include "CFunctionAdapter.h"
#include "CFunctionBox.h"
#include "CurveTestSupport.h"
#include "CScaleFunctionAdapter.h"
#include "CSpline.h"
#include "CVelocityBased.h"
#include "CVelocityFunctionAdapter.h"

#include <gtest/gtest.h>

namespace {

// The cast is unchecked, so this may be used only on curves whose keys are CSplinePoint objects,
// such as the CSpline ones here.
CSplinePoint* Key(CFunctionBase& c, int n)
{
    return static_cast<CSplinePoint*>(c.GetKeyPoint(static_cast<int16_t>(n)));
}

} // namespace

TEST(FunctionAdapters, ClipTables)
{
    const struct
    {
        double moveTo;
        double expected;
    } fov[] = {{5, 10}, {200, 150}, {90, 90}};
    // 5 is raised to 10, 200 is lowered to 150 and 90 passes unchanged. The curve is rebuilt for
    // each row, so one move cannot affect the next.
    for (const auto& c : fov) {
        CSpline curve(0.0f, 0, 40.0, 10, 60.0, false);
        spo_test::BorrowedBox box(&curve);
        CFOVFunctionAdapter adapter(&box);
        double value = c.moveTo;
        double frame = 0;
        adapter.MovePoint(1, value, frame);
        EXPECT_EQ(curve.GetKeyPoint(1)->GetValue(), c.expected) << c.moveTo;
        // The frame went in as 0 and must come back as 10, where key 1 already stood.
        EXPECT_EQ(frame, 10.0);
    }
    CSpline fovCurve(0.0f, 0, 40.0, 10, 60.0, false);
    spo_test::BorrowedBox fovBox(&fovCurve);
    CFOVFunctionAdapter fovAdapter(&fovBox);
    // Handle ids run two to a key, left before right: 2 is the left handle of key 1 and 3 its
    // right one. The limit of 150 holds for handles as well as keys.
    fovAdapter.MoveControlPoint(2, CFunctionBase::G0, 8.0, 200.0);
    EXPECT_EQ(Key(fovCurve, 1)->Left().GetNS(), 150.0);

    CSpline rotation(0.0f, 0, 0.0, 10, 9000.0, false);
    spo_test::BorrowedBox rotationBox(&rotation);
    CRotationFunctionAdapter rotationAdapter(&rotationBox);
    double value = 20000.0;
    double frame = 0;
    rotationAdapter.MovePoint(1, value, frame);
    // Both the key and its left handle must end at the limit of 10000, though 20000 was asked for.
    EXPECT_EQ(rotation.GetKeyPoint(1)->GetValue(), 10000.0);
    EXPECT_EQ(Key(rotation, 1)->Left().GetNS(), 10000.0);
}

TEST(FunctionAdapters, VelocityRules)
{
    const struct
    {
        int16_t key;
        double moveTo;
        double expected;
    } cases[] = {{1, 120, 99.99}, {1, -5, 0.01}, {1, 70, 70}, {0, 30, 0}, {2, 30, 100}};
    // The keys hold 0, 40 and 100. The middle one stays strictly between its neighbours, so 120
    // becomes 99.99 and -5 becomes 0.01, while the first and last keep 0 and 100 whatever is
    // asked.
    for (const auto& c : cases) {
        CSpline curve(0.0f, 0, 0.0, 20, 100.0, true);
        curve.AddPoint(true, false, 10.0, 40.0, false);
        spo_test::BorrowedBox box(&curve);
        CVelocityFunctionAdapter adapter(&box);
        double value = c.moveTo;
        double frame = 0;
        adapter.MovePoint(c.key, value, frame);
        EXPECT_DOUBLE_EQ(curve.GetKeyPoint(c.key)->GetValue(), c.expected) << c.key << " " << c.moveTo;
    }

    CSpline curve(0.0f, 0, 0.0, 20, 100.0, false);
    curve.AddPoint(false, false, 10.0, 40.0, true);
    spo_test::BorrowedBox box(&curve);
    CVelocityFunctionAdapter adapter(&box);
    // The right handle is asked for 180 and stops at 100, the value of the next key; below, the
    // left one is asked for -50 and stops at 0, the value of the previous key.
    adapter.MoveControlPoint(3, CFunctionBase::G0, 12.0, 180.0);
    EXPECT_EQ(Key(curve, 1)->Right().GetNS(), 100.0);
    adapter.MoveControlPoint(2, CFunctionBase::G0, 8.0, -50.0);
    EXPECT_EQ(Key(curve, 1)->Left().GetNS(), 0.0);

    // A constant key is asked for and an ordinary one must result. Its handles must lie on either
    // side of 70, left at or below and right at or above, so the curve does not fall around the
    // new key.
    adapter.AddPoint(false, true, 15.0, 70.0, false);
    ASSERT_EQ(curve.GetPointList().size(), 4u);
    EXPECT_FALSE(curve.GetKeyPoint(2)->IsConstantKeyFrame());
    EXPECT_LE(Key(curve, 2)->Left().GetNS(), 70.0);
    EXPECT_GE(Key(curve, 2)->Right().GetNS(), 70.0);
    // This adapter ignores the call, so the last key, now number 3, stays at 100 instead of going
    // to 50.
    adapter.ReshapeConstant(50.0);
    EXPECT_EQ(curve.GetKeyPoint(3)->GetValue(), 100.0);
}

TEST(FunctionAdapters, ScaleCurveTypeSwitchReplacesTheCurve)
{
    CSpline velocity(0.0f, 0, 0.0, 10, 100.0, true);
    spo_test::BorrowedBox velocityBox(&velocity);
    CFunctionBox empty;
    CScaleFunctionAdapter none(&empty, &velocityBox);
    EXPECT_EQ(none.GetCurveType(), eSPCurveNone);

    // This box owns its curve, hence the heap allocation: switching the type replaces the curve
    // object.
    CFunctionBox box(new CSpline(0.0f, 0, 1.0, 10, 2.0, false));
    CScaleFunctionAdapter adapter(&box, &velocityBox);
    EXPECT_EQ(adapter.GetCurveType(), eSPCurveSpline);
    adapter.ChangeCurveType(eSPCurveVelocityBased);
    ASSERT_EQ(adapter.GetCurveType(), eSPCurveVelocityBased);
    // The curve is fetched from the box again, since a pointer taken before the switch would refer
    // to the replaced object.
    auto* shaped = static_cast<CVelocityBased*>(box.GetFunction());
    EXPECT_EQ(shaped->GetReferenceFunction(), &velocityBox);
    // The velocity runs straight from 0 to 100 over ten frames, so frame 5 is 50 percent of the
    // way from 1 to 2, which is 1.5.
    EXPECT_DOUBLE_EQ(shaped->ValueAt(5.0), 1.5);
    adapter.ChangeCurveType(eSPCurveSpline);
    EXPECT_EQ(adapter.GetCurveType(), eSPCurveSpline);
    EXPECT_EQ(box.GetFunction()->GetPointList().size(), 2u);
}

TEST(FunctionAdapters, AxisViewOfAMotionPath)
{
    C3DInterpolation path({0, 0, 0}, 0, {1, 2, 3}, 10, {4, 5, 6}, false);
    spo_test::Borrowed3DBox box(&path);
    C3DFunctionAdapter adapter(&box, false, C3DFunctionAdapter::eY);
    const auto& keys = adapter.GetPointList();
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0]->GetValue(), 2.0);
    EXPECT_EQ(keys[1]->GetValue(), 5.0);
    double value = 7.0;
    double frame = 0.0;
    adapter.MovePoint(1, value, frame);
    // Moving a key in the y view changes y alone; x and z keep their 4 and 6.
    EXPECT_EQ(path.GetPointList()[1]->m_position, C3DPoint(4, 7, 6));
    EXPECT_EQ(frame, 10.0);
    // Halfway between the keys' y values of 2 and 7.
    EXPECT_EQ(adapter.ValueAt(5.0), 4.5);

    adapter.AddPoint(false, false, 4.0, 9.0, false);
    ASSERT_EQ(path.GetPointList().size(), 3u);
    EXPECT_EQ(path.GetPointList()[1]->m_position.GetY(), 9.0f);
    // The view supplies only y, so x comes from the path itself: at frame 4 of 10 between 1 and 4
    // it is 1 + 0.4 * 3 = 2.2.
    EXPECT_FLOAT_EQ(path.GetPointList()[1]->m_position.GetX(), 2.2f);
    int number = -1;
    // The copy's index comes back in number, and it must carry key 0's y of 2 to frame 7.
    adapter.DuplicatePoint(0, 7, false, number);
    EXPECT_EQ(path.GetPointList()[number]->m_frame, 7.0);
    EXPECT_EQ(path.GetPointList()[number]->m_position.GetY(), 2.0f);
    adapter.OffsetFunction(1.0);
    // The offset of 1 reaches y only, turning (1, 2, 3) into (1, 3, 3).
    EXPECT_EQ(path.GetPointList()[0]->m_position, C3DPoint(1, 3, 3));
}

TEST(FunctionAdapters, SampledAxisViewShowsConstantStretchAsStep)
{
    C3DInterpolation path({0, 0, 0}, 0, {0, 10, 0}, 10, {0, 20, 0}, false);
    path.GetPointList()[0]->m_constant = true;
    // The constant flag was written straight into the key, so the path has to be told of the
    // change by hand.
    path.MakeDirty();
    spo_test::Borrowed3DBox box(&path);
    C3DFunctionAdapter adapter(&box, false, C3DFunctionAdapter::eY);
    CDiscretized3DCurveAdapter sampled;
    adapter.DiscretizeCurve(sampled, 35);
    ASSERT_EQ(sampled.GetCurveLength(), 3);
    CCurvePoint held;
    CCurvePoint next;
    sampled.GetCurvePoint(1, held);
    sampled.GetCurvePoint(2, next);
    // Two samples share frame 10, one at the held value 10 and one at the next key's 20. Without
    // the first, a line drawn through the samples would slope across the held stretch.
    EXPECT_EQ(held.point, C2DPoint(10, 10));
    EXPECT_EQ(next.point, C2DPoint(10, 20));
    EXPECT_EQ(sampled.GetMin(), 10.0);
    EXPECT_EQ(sampled.GetMax(), 20.0);
}
