/*
 * Checks how the handles of a CSpline move: dragged by id under the G0, G1 and C1 rules, set by a
 * preset shape, or flattened with the whole curve. Most tests start from the three keys of
 * ThreeKeys, change one handle through the curve, and read the handles back from the keys. A key's
 * right handle has the id twice its index plus one and its left handle twice its index, so 3 is
 * the right handle of the middle key.
 */
#include "CSpline.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The cast is unchecked: it relies on a CSpline holding CSplinePoint keys and on n being an
// existing index.
CSplinePoint* Key(CSpline& c, int n)
{
    return static_cast<CSplinePoint*>(c.GetKeyPoint(static_cast<int16_t>(n)));
}

// Keys at 0, 10 and 20 with handles 3 frames out.
void ThreeKeys(CSpline& curve)
{
    // The key on 10 goes in last but ends up at index 1. The handles are set only after all three
    // keys are in, when the indices are final.
    curve.AddPoint(false, false, 0.0, 0.0, false);
    curve.AddPoint(false, false, 20.0, 100.0, false);
    curve.AddPoint(false, false, 10.0, 50.0, true);
    Key(curve, 0)->Right().SetPoint(3.0, 0.0);
    Key(curve, 1)->Left().SetPoint(7.0, 50.0);
    Key(curve, 1)->Right().SetPoint(13.0, 50.0);
    Key(curve, 2)->Left().SetPoint(17.0, 100.0);
}

double Length(const CUIControlPoint& h, const CFunctionPoint& k)
{
    return std::hypot(h.GetEW() - k.GetFrame(), h.GetNS() - k.GetValue());
}

} // namespace

TEST(SplineHandles, G0ClampsDraggedHandleBetweenKeyAndNeighbourHandle)
{
    CSpline curve;
    ThreeKeys(curve);
    // The handle may move between its key on 10 and the next key's left handle on 17, so 5 becomes
    // 10 and 30 becomes 17. The value is not limited.
    EXPECT_EQ(curve.MoveControlPoint(3, CFunctionBase::G0, 5.0, 70.0), C2DPoint(10.0, 70.0));
    EXPECT_EQ(curve.MoveControlPoint(3, CFunctionBase::G0, 30.0, 70.0), C2DPoint(17.0, 70.0));
    EXPECT_EQ(Key(curve, 1)->Left().GetPoint(), C2DPoint(7.0, 50.0));
    // An id without a handle answers (-1, -1).
    EXPECT_EQ(curve.MoveControlPoint(99, CFunctionBase::G0, 1.0, 1.0), C2DPoint(-1.0, -1.0));
}

TEST(SplineHandles, G1KeepsOppositeLengthOnTheLineThroughTheKey)
{
    CSpline curve;
    ThreeKeys(curve);
    curve.MoveControlPoint(3, CFunctionBase::G1, 14.0, 54.0);
    const CSplinePoint* key = Key(curve, 1);
    EXPECT_NEAR(Length(key->Left(), *key), 3.0, 1e-9);
    // Opposite direction: (-4, -4) normalised times 3.
    EXPECT_NEAR(key->Left().GetEW(), 10.0 - 3.0 / std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(key->Left().GetNS(), 50.0 - 3.0 / std::sqrt(2.0), 1e-9);

    // A long opposite handle carried past its bound is shortened along the line.
    Key(curve, 1)->Left().SetPoint(1.0, 50.0);
    // The left handle is 9 frames long, so a level line would take it to frame 1. The first key's
    // right handle on 3 is its limit, and it stops there.
    curve.MoveControlPoint(3, CFunctionBase::G1, 11.0, 50.0);
    EXPECT_EQ(Key(curve, 1)->Left().GetEW(), 3.0);
    EXPECT_EQ(Key(curve, 1)->Left().GetNS(), 50.0);
}

TEST(SplineHandles, C1GivesEqualOppositeHandlesOfTheShorterLength)
{
    CSpline curve;
    ThreeKeys(curve);
    // The key at (10, 50) has to be the midpoint of the two handles, so their frames add up to 20
    // and their values to 100. The returned point is where the handle came to rest, not where it
    // was dragged.
    const C2DPoint at = curve.MoveControlPoint(3, CFunctionBase::C1, 12.0, 60.0);
    const CSplinePoint* key = Key(curve, 1);
    EXPECT_NEAR(Length(key->Left(), *key), Length(key->Right(), *key), 1e-4);
    EXPECT_NEAR(key->Left().GetEW() + key->Right().GetEW(), 20.0, 1e-4);
    EXPECT_NEAR(key->Left().GetNS() + key->Right().GetNS(), 100.0, 1e-4);
    EXPECT_NEAR(at.GetEW(), key->Right().GetEW(), 1e-9);
}

TEST(SplineHandles, G1AndC1OnEndKeysBehaveAsG0)
{
    // The first key has no segment on its left, so there is no opposite handle to align and its
    // left handle stays on the key.
    for (auto mode : {CFunctionBase::G1, CFunctionBase::C1}) {
        CSpline curve;
        ThreeKeys(curve);
        curve.MoveControlPoint(1, mode, 5.0, 20.0);
        EXPECT_EQ(Key(curve, 0)->Right().GetPoint(), C2DPoint(5.0, 20.0));
        EXPECT_EQ(Key(curve, 0)->Left().GetPoint(), C2DPoint(0.0, 0.0));
    }
}

TEST(SplineHandles, PresetTable)
{
    // Handle positions for a segment of 9 frames rising by 90. Kind 0 puts them at a third and two
    // thirds, (3, 30) and (6, 60), which is the straight line.
    const struct
    {
        int16_t kind;
        C2DPoint right;
        C2DPoint left;
    } cases[] = {
        {0, {3, 30}, {6, 60}},
        {1, {2.25, 0}, {6.75, 90}},
        {2, {4.5, 0}, {4.5, 90}},
        {3, {0, 90}, {0.9, 90}},
        {4, {8.1, 0}, {9, 0}},
        {5, {0, 22.5}, {9, 67.5}},
        {6, {0, 45}, {9, 45}},
    };
    for (const auto& c : cases) {
        CSpline curve(0.0f, 0, 0.0, 9, 90.0, false);
        curve.ReshapeOneSegment(int16_t(1), c.kind);
        EXPECT_NEAR(Key(curve, 0)->Right().GetEW(), c.right.GetEW(), 1e-12) << c.kind;
        EXPECT_NEAR(Key(curve, 0)->Right().GetNS(), c.right.GetNS(), 1e-12) << c.kind;
        EXPECT_NEAR(Key(curve, 1)->Left().GetEW(), c.left.GetEW(), 1e-12) << c.kind;
        EXPECT_NEAR(Key(curve, 1)->Left().GetNS(), c.left.GetNS(), 1e-12) << c.kind;
    }
    CSpline curve(0.0f, 0, 0.0, 9, 90.0, false);
    const C2DPoint before = Key(curve, 0)->Right().GetPoint();
    // A kind outside the table leaves the handle as it was.
    curve.ReshapeOneSegment(int16_t(0), int16_t(9));
    EXPECT_EQ(Key(curve, 0)->Right().GetPoint(), before);
}

TEST(SplineHandles, ReshapeConstantFlattensTheCurve)
{
    CSpline curve(0.0f, 0, 0.0, 10, 100.0, false);
    curve.ReshapeConstant(5.0);
    // Half frames are tried as well, since between the keys the value depends on the handles and
    // not just on the key values.
    for (double f = 0.0; f <= 10.0; f += 0.5)
        EXPECT_DOUBLE_EQ(curve.ValueAt(f), 5.0) << f;
}

TEST(SplineHandles, FindingHandlesByPositionAndId)
{
    CSpline curve;
    ThreeKeys(curve);
    // The point is 0.05 off the handle at (13, 50) in both directions and still finds it. At 0.2
    // away nothing is found, and the answer is 0.
    EXPECT_EQ(curve.GetControlPointID(13.05, 49.95), 3);
    EXPECT_EQ(curve.GetControlPointID(13.2, 50.0), 0);
    EXPECT_EQ(curve.GetControlPoint(4), &Key(curve, 2)->Left());
    EXPECT_EQ(curve.GetControlPoint(42), nullptr);
}
