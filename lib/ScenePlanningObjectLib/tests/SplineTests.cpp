/*
 * Checks the geometry of CSpline: where keys and handles are placed, how segments are sampled, and
 * how editing keeps numbering and handle offsets consistent. Each segment is a cubic Bezier from
 * one key through its right handle and the next key's left handle to that key, with frames on the
 * EW axis and values on NS. The final test compares the segment search with an independent halving
 * search, down to the last bit.
 */
#include "CDiscretizedCurve.h"
#include "CInterpolation.h"
#include "CSpline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

TEST(CSpline, TwoKeyConstructorPutsHandlesWholeThirdFrames)
{
    CSpline curve(0.0f, 0, 0.0, 10, 100.0, false);
    const auto* a = static_cast<const CSplinePoint*>(curve.GetKeyPoint(0));
    const auto* b = static_cast<const CSplinePoint*>(curve.GetKeyPoint(1));
    // A third of the 10-frame span is cut to the whole number 3, giving handles at 0 + 3 and 10 -
    // 3, level with their own keys.
    EXPECT_EQ(a->Right().GetPoint(), C2DPoint(3.0, 0.0));
    EXPECT_EQ(b->Left().GetPoint(), C2DPoint(7.0, 100.0));
    // Control points are numbered two per key: key n has 2n on its left and 2n + 1 on its right.
    EXPECT_EQ(a->GetLeftControlPointID(), 0);
    EXPECT_EQ(b->GetRightControlPointID(), 3);
}

namespace {

const CSplinePoint* Key(const CSpline& c, int n)
{
    return static_cast<const CSplinePoint*>(c.GetKeyPoint(static_cast<int16_t>(n)));
}

} // namespace

TEST(CSpline, LinearTwoKeyCurveIsTheStraightLine)
{
    CSpline curve(0.0f, 0, 0.0, 10, 100.0, true);
    EXPECT_EQ(Key(curve, 0)->Right().GetPoint(), C2DPoint(0.0, 0.0));
    // With handles on their keys, frame and value follow the same blend of the parameter, so the
    // points lie on value = 10 * frame even though the parameter doesn't advance evenly.
    for (double f = 0.5; f < 10.0; f += 0.75)
        EXPECT_NEAR(curve.ValueAt(f), f * 10.0, 1.0) << f;
}

TEST(CSpline, KeyAddedWithKeepShapeLeavesCurveUnchanged)
{
    CSpline curve(0.0f, 0, 0.0, 30, 100.0, false);
    curve.AddPoint(false, false, 12.0, 60.0, false);
    std::vector<double> before;
    for (double f = 0.0; f <= 30.0; f += 0.5)
        before.push_back(curve.ValueAt(f));
    // The new key takes its value from the curve itself; any other value would force a change of
    // shape.
    curve.AddPoint(false, false, 21.0, curve.ValueAt(21.0), true);
    ASSERT_EQ(curve.GetPointList().size(), 4u);
    size_t i = 0;
    for (double f = 0.0; f <= 30.0; f += 0.5, ++i)
        EXPECT_NEAR(curve.ValueAt(f), before[i], 0.15) << f;
}

TEST(CSpline, KeyPlacementRules)
{
    CSpline curve(0.0f, 0, 0.0, 10, 100.0, false);
    curve.AddPoint(true, false, 5.0, 20.0, false);
    EXPECT_EQ(Key(curve, 1)->Left().GetPoint(), C2DPoint(5.0, 20.0));
    EXPECT_EQ(Key(curve, 1)->Right().GetPoint(), C2DPoint(5.0, 20.0));
    EXPECT_EQ(Key(curve, 2)->GetLeftControlPointID(), 4);

    curve.AddPoint(false, false, 19.0, 130.0, false);
    // Appending 9 frames after (10, 100) puts handles at thirds of the straight line: 3 frames and
    // 30 / 3 = 10 in value apart.
    EXPECT_EQ(Key(curve, 3)->Left().GetPoint(), C2DPoint(16.0, 120.0));
    EXPECT_EQ(Key(curve, 2)->Right().GetPoint(), C2DPoint(13.0, 110.0));
    // Keys run from 0 to 3 here, so end key 4 doesn't exist and the result is 0.
    EXPECT_EQ(curve.CurveValue(2, 4, 12.0), 0.0);

    const size_t count = curve.GetPointList().size();
    curve.AddPoint(false, false, 5.0, 99.0, false);
    EXPECT_EQ(curve.GetPointList().size(), count);
}

TEST(CSpline, SamplingCountsAndLeadingSample)
{
    CSpline atZero(0.0f, 0, 0.0, 10, 50.0, false);
    atZero.AddPoint(false, false, 20.0, 100.0, false);
    CSpline late(0.0f, 5, 0.0, 10, 50.0, false);
    late.AddPoint(false, false, 20.0, 100.0, false);
    CDiscretizedCurve samples;
    atZero.DiscretizeCurve(samples, 35);
    // Two segments of 35 steps share their middle sample: 2 * 35 + 1 = 71. A curve that starts
    // after frame 0 gets one more sample at frame 0. Reusing the buffer also shows that the second
    // call replaces the earlier samples.
    EXPECT_EQ(samples.GetCurveLength(), 71);
    late.DiscretizeCurve(samples, 35);
    ASSERT_EQ(samples.GetCurveLength(), 72);
    CCurvePoint first;
    samples.GetCurvePoint(0, first);
    EXPECT_EQ(first.point, C2DPoint(0.0, 0.0));
}

TEST(CSpline, ConstantKeySamplesAsFlatRunEndingWithNextKey)
{
    CSpline curve(0.0f, 0, 10.0, 10, 50.0, false);
    curve.SetConstantKeyFrame(0, true);
    CDiscretizedCurve samples;
    curve.DiscretizeCurve(samples, 5);
    ASSERT_EQ(samples.GetCurveLength(), 6);
    CCurvePoint s;
    for (int i = 1; i < 5; ++i) {
        samples.GetCurvePoint(i, s);
        EXPECT_EQ(s.GetValue(), 10.0);
        EXPECT_TRUE(s.constant);
    }
    samples.GetCurvePoint(5, s);
    EXPECT_EQ(s.point, C2DPoint(10.0, 50.0));
}

TEST(CSpline, HandlePastNextKeyIsHeldInsideForSamplingOnly)
{
    CSpline curve(0.0f, 0, 0.0, 10, 100.0, true);
    auto* first = static_cast<CSplinePoint*>(curve.GetKeyPoint(0));
    // Left as it is, this handle makes the segment fold back: at t = 0.5 the frame would be 12.5,
    // past the end key at 10. Samples must stay in order and within the segment.
    first->Right().SetPoint(20.0, 0.0);
    CDiscretizedCurve samples;
    curve.DiscretizeCurve(samples, 10);
    CCurvePoint s;
    double last = -1.0;
    for (int i = 0; i < samples.GetCurveLength(); ++i) {
        samples.GetCurvePoint(i, s);
        EXPECT_GE(s.GetFrame(), last);
        EXPECT_LE(s.GetFrame(), 10.0);
        last = s.GetFrame();
    }
    C2DPoint low;
    C2DPoint high;
    curve.GetSegmentAt(0, 1, 9.0, low, high);
    EXPECT_GT(high.GetEW(), 9.0);
}

TEST(CSplinePoint, SetKeyPointValueTangentTable)
{
    // A tangent is scaled until its frame part is 1, keeping the slope: (-0.5, -0.25) becomes (1,
    // 0.5). The short 0.02 is used unscaled, and a zero tangent leaves both handles on the key.
    // The left handle mirrors the right one through the key, hence 20 - x and 10 - y.
    const struct
    {
        C2DPoint tangent;
        C2DPoint right;
    } cases[] = {
        {{0.02, 0.5}, {10.02, 5.5}},
        {{0.5, 0.5}, {11.0, 6.0}},
        {{-0.5, -0.25}, {11.0, 5.5}},
        {{0.0, 0.0}, {10.0, 5.0}},
    };
    for (const auto& c : cases) {
        CSplinePoint key;
        key.SetKeyPointValue(10.0, 5.0, c.tangent);
        EXPECT_EQ(key.GetPoint(), C2DPoint(10.0, 5.0));
        EXPECT_NEAR(key.Right().GetEW(), c.right.GetEW(), 1e-12);
        EXPECT_NEAR(key.Right().GetNS(), c.right.GetNS(), 1e-12);
        EXPECT_NEAR(key.Left().GetEW(), 20.0 - c.right.GetEW(), 1e-12);
        EXPECT_NEAR(key.Left().GetNS(), 10.0 - c.right.GetNS(), 1e-12);
    }
}

TEST(CSpline, RootSolvers)
{
    double r1 = 0;
    double r2 = 0;
    double r3 = 0;
    int count = 0;
    // (t - 1)(t - 2)(t - 3)
    CSpline::FindCubicRealRoots(1, -6, 11, -6, r1, r2, r3, count);
    ASSERT_EQ(count, 3);
    std::vector<double> roots {r1, r2, r3};
    // The solver's root order isn't part of what is tested, so the roots are sorted first.
    std::sort(roots.begin(), roots.end());
    EXPECT_NEAR(roots[0], 1.0, 1e-9);
    EXPECT_NEAR(roots[2], 3.0, 1e-9);
    // t^3 + t - 2 has the single real root 1.
    CSpline::FindCubicRealRoots(1, 0, 1, -2, r1, r2, r3, count);
    ASSERT_EQ(count, 1);
    EXPECT_NEAR(r1, 1.0, 1e-9);
    CSpline::FindQuadRealRoots(1, -3, 2, r1, r2, count);
    EXPECT_EQ(count, 2);
    EXPECT_NEAR(std::min(r1, r2), 1.0, 1e-12);
    EXPECT_NEAR(std::max(r1, r2), 2.0, 1e-12);
}

TEST(CSpline, RemoveAndMoveKeepNumbersAndHandles)
{
    CSpline curve(0.0f, 0, 0.0, 10, 100.0, false);
    curve.AddPoint(false, false, 5.0, 40.0, true);
    double frame = 0.0;
    double value = 60.0;
    const double leftBefore = Key(curve, 1)->Left().GetNS();
    // Both arguments are passed by reference: frame goes in as 0 and comes back as 5, the frame
    // the key keeps. The handle rises with the key by 60 - 40 = 20.
    curve.MovePoint(1, value, frame);
    EXPECT_EQ(frame, 5.0);
    EXPECT_DOUBLE_EQ(Key(curve, 1)->Left().GetNS(), leftBefore + 20.0);
    curve.RemovePoint(1);
    ASSERT_EQ(curve.GetPointList().size(), 2u);
    EXPECT_EQ(Key(curve, 1)->GetFrame(), 10.0);
    // The old key 2 is now key 1, so its left handle number drops from 4 to 2.
    EXPECT_EQ(Key(curve, 1)->GetLeftControlPointID(), 2);
    curve.RemovePoint(7);
    EXPECT_EQ(curve.GetPointList().size(), 2u);
}

TEST(CSpline, ConvertFromLinearCurveFollowsItsSlopes)
{
    CInterpolation source(0.0f, 0, 0.0, 9, 90.0);
    CSpline spline;
    spline.Convert(source);
    ASSERT_EQ(spline.GetPointList().size(), 2u);
    // Handles sit a third of the way along the line, 9 / 3 = 3 frames at slope 10, rather than
    // level with the keys as in the two-key constructor.
    EXPECT_EQ(Key(spline, 0)->Right().GetPoint(), C2DPoint(3.0, 30.0));
    EXPECT_EQ(Key(spline, 1)->Left().GetPoint(), C2DPoint(6.0, 60.0));
    for (double f : {1.0, 4.5, 8.0})
        EXPECT_NEAR(spline.ValueAt(f), f * 10.0, 0.5);
}

TEST(CSpline, DuplicatePointCopiesValueAndHandleOffsets)
{
    CSpline curve(0.0f, 0, 0.0, 10, 100.0, false);
    const int16_t n = curve.DuplicatePoint(0, 20, false);
    ASSERT_EQ(n, 2);
    const auto* source = Key(curve, 0);
    const auto* copy = Key(curve, 2);
    EXPECT_EQ(copy->GetValue(), 0.0);
    EXPECT_EQ(copy->Right().GetEW() - copy->GetFrame(), source->Right().GetEW() - source->GetFrame());
    EXPECT_EQ(copy->Right().GetNS() - copy->GetValue(), source->Right().GetNS() - source->GetValue());
    EXPECT_EQ(copy->GetRightControlPointID(), 5);
}

TEST(CSpline, SegmentSearchMatchesHalvingTheParameterBitForBit)
{
    // The bracket a plain halving of the Bezier parameter finds, evaluated
    // along the way as the search's own cubic does.
    const auto cubic = [](const double p[4], double t) {
        // The order of these operations matters, since floating-point rounding depends on it and
        // results are compared exactly.
        const double c = 3.0 * (p[1] - p[0]);
        const double b = 3.0 * (p[2] - p[1]) - c;
        const double a = p[3] - p[0] - c - b;
        return a * t * t * t + b * t * t + c * t + p[0];
    };
    const auto halve = [&](const double xs[4], double frame, double& tLow, double& tHigh, double& xLow, double& xHigh) {
        tHigh = 1.0;
        tLow = 0.0;
        // The end frames are copied, not evaluated: adding +0 terms to a start of -0 would lose
        // its sign.
        xLow = xs[0];
        xHigh = xs[3];
        // Seven halvings narrow the parameter to a bracket 1 / 128 wide.
        for (int step = 0; step < 7; ++step) {
            const double t = tLow + (tHigh - tLow) * 0.5;
            const double xt = cubic(xs, t);
            // Equality moves the lower end up. A NaN frame compares false each time, so it ends in
            // the last bracket, from 127 / 128 to 1.
            if (xt > frame) {
                tHigh = t;
                xHigh = xt;
            } else {
                tLow = t;
                xLow = xt;
            }
        }
    };
    // Ordinary, folded-back and crossing handles, and a segment over -0.
    const double handles[][2] = {{3.0, 7.0}, {0.0, 10.0}, {20.0, -10.0}, {9.5, 0.5}, {-4.0, 14.0}};
    const double starts[] = {0.0, -0.0, 2.5};
    for (const auto& h : handles) {
        for (const double start : starts) {
            const auto make = [&] {
                auto curve = std::make_unique<CSpline>(0.0f, 0, 0.0, 10, 100.0, true);
                auto* a = static_cast<CSplinePoint*>(curve->GetKeyPoint(0));
                auto* b = static_cast<CSplinePoint*>(curve->GetKeyPoint(1));
                a->SetPoint(start, 1.0);
                // The first handle is an offset from the start, the second an absolute frame,
                // matching xs below.
                a->Right().SetPoint(start + h[0], 30.0);
                b->Left().SetPoint(h[1], 70.0);
                return curve;
            };
            const std::unique_ptr<CSpline> curve = make();
            const double xs[4] = {start, start + h[0], h[1], 10.0};
            const double ys[4] = {1.0, 30.0, 70.0, 100.0};
            // Every frame on a curve read once (the cubic evaluated), then on
            // one curve read at every frame (its search points tabled after
            // the first), then again (kept searches among them).
            // Past either end, and a NaN, too.
            std::vector<double> frames = {std::numeric_limits<double>::quiet_NaN(),
                -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
            // A step of 1 / 16 is exact in binary, so the loop hits whole frames and 11.0 without
            // drift.
            for (double frame = -1.0; frame <= 11.0; frame += 0.0625)
                frames.push_back(frame);
            for (int pass = 0; pass < 3; ++pass) {
                for (const double frame : frames) {
                    C2DPoint low;
                    C2DPoint high;
                    (pass == 0 ? *make() : *curve).GetSegmentAt(0, 1, frame, low, high);
                    double tLow = 0.0;
                    double tHigh = 0.0;
                    double xLow = 0.0;
                    double xHigh = 0.0;
                    halve(xs, frame, tLow, tHigh, xLow, xHigh);
                    SCOPED_TRACE(testing::Message() << "handles " << h[0] << ", " << h[1] << " start " << start
                                                    << " frame " << frame << " pass " << pass);
                    // EXPECT_EQ treats -0 and 0 as equal, so the sign is compared separately.
                    EXPECT_EQ(std::signbit(low.GetEW()), std::signbit(xLow));
                    EXPECT_EQ(low.GetEW(), xLow);
                    EXPECT_EQ(high.GetEW(), xHigh);
                    // Values play no part in the search; they are evaluated at the parameters
                    // found from the frames.
                    EXPECT_EQ(low.GetNS(), cubic(ys, tLow));
                    EXPECT_EQ(high.GetNS(), cubic(ys, tHigh));
                }
            }
        }
    }
}
