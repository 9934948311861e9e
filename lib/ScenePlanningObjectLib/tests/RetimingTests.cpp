/*
 * Checks how curves react when their length in frames changes: stretching, extending, shifting
 * keys, inserting a range and repairing the ends of a velocity curve. Tests build a CInterpolation
 * or CSpline, change it in place and read the keys back through Frames, so stored order is checked
 * along with the frames. Durations count from frame 0, so a curve of duration 21 ends at frame 20.
 * The last test chains random operations on one curve and applies IsMonotone after each repair.
 */
#include "CDiscretizedCurve.h"
#include "CInterpolation.h"
#include "CSpline.h"
#include "PR_Preferences.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>

namespace {

std::vector<double> Frames(const CFunctionBase& curve)
{
    std::vector<double> frames;
    for (const auto& key : curve.GetPointList())
        frames.push_back(key->GetFrame());
    return frames;
}

void AddKeys(CFunctionBase& curve, std::initializer_list<std::pair<double, double>> keys)
{
    for (const auto& [frame, value] : keys)
        curve.AddPoint(false, false, frame, value, false);
}

CSplinePoint* Key(CSpline& c, int n)
{
    return static_cast<CSplinePoint*>(c.GetKeyPoint(static_cast<int16_t>(n)));
}

// Frames must rise strictly, while equal values pass, so a flat stretch counts as monotone. A
// curve with no key or one key passes too.
bool IsMonotone(const CFunctionBase& curve)
{
    const auto& keys = curve.GetPointList();
    for (size_t i = 1; i < keys.size(); ++i) {
        const CFunctionPoint& p = *keys[i - 1];
        const CFunctionPoint& k = *keys[i];
        if (k.GetFrame() <= p.GetFrame() || k.GetValue() < p.GetValue())
            return false;
        // Handle values between the two key values are enough for a cubic Bezier to be monotone in
        // its parameter: even with p's handle at the upper value and k's at the lower, the slope
        // is proportional to (1 - 2t)^2. A missing handle is skipped.
        for (const CUIControlPoint* h : {p.GetRightControlPoint(), k.GetLeftControlPoint()})
            if (h && (h->GetNS() < p.GetValue() || h->GetNS() > k.GetValue()))
                return false;
    }
    return true;
}

} // namespace

TEST(Retiming, StretchTable)
{
    // The last key lands on duration - 1 and the others scale with it: (21 - 1) / 10 = 2 moves 5
    // to 10. Shrinking five keys to duration 2 squeezes the inner ones between frames 0 and 1, and
    // just the two ends remain.
    const struct
    {
        std::vector<double> keys;
        int16_t duration;
        std::vector<double> expected;
    } cases[] = {
        {{0, 5, 10}, 21, {0, 10, 20}},
        {{0, 1, 2, 3, 4}, 2, {0, 1}},
        {{0, 1, 2, 3, 4}, 1, {0}},
        {{0, 1, 2, 3, 4}, 0, {}},
    };
    for (const auto& c : cases) {
        CInterpolation curve;
        for (double f : c.keys)
            curve.AddPoint(false, false, f, f, false);
        curve.ChangeDuration(c.duration, false, true, false);
        EXPECT_EQ(Frames(curve), c.expected) << c.duration;
    }
    CSpline spline(0.0f, 0, 0.0, 10, 100.0, false);
    spline.AddPoint(false, false, 5.0, 50.0, true);
    // Handle distances have to grow by the same factor 2 as the keys, or the stretched curve would
    // change shape.
    const double leftGap = 5.0 - Key(spline, 1)->Left().GetEW();
    const double firstRight = Key(spline, 0)->Right().GetEW();
    spline.StretchDuration(21);
    EXPECT_EQ(Frames(spline), (std::vector<double> {0, 10, 20}));
    EXPECT_DOUBLE_EQ(10.0 - Key(spline, 1)->Left().GetEW(), 2.0 * leftGap);
    EXPECT_DOUBLE_EQ(Key(spline, 0)->Right().GetEW(), 2.0 * firstRight);
}

TEST(Retiming, ExtendDuration)
{
    CSpline curve(0.0f, 0, 0.0, 9, 90.0, false);
    EXPECT_FALSE(curve.ExtendDuration(10, false));
    EXPECT_TRUE(curve.ExtendDuration(15, false));
    EXPECT_EQ(Frames(curve), (std::vector<double> {0, 9, 14}));
    // The added stretch holds the old end value; a handle bulging away from 90 would show at 11.5,
    // between the keys.
    for (double f : {9.0, 11.5, 14.0})
        EXPECT_NEAR(curve.ValueAt(f), 90.0, 1e-9) << f;
    EXPECT_TRUE(curve.ExtendDuration(8, false));
    EXPECT_EQ(Frames(curve), (std::vector<double> {0, 7}));
}

TEST(Retiming, ExtendDurationAndScalePullsInnerValuesTowardOneEnd)
{
    CInterpolation curve;
    AddKeys(curve, {{0, 0}, {5, 50}, {9, 100}});
    EXPECT_TRUE(curve.ExtendDurationAndScale(20, false));
    EXPECT_EQ(Frames(curve), (std::vector<double> {0, 5, 19}));
    // Lengthened at the end (ratio 10 / 20): inner values halve toward the
    // first value.
    EXPECT_DOUBLE_EQ(curve.GetKeyPoint(1)->GetValue(), 25.0);
    // 100 - (100 - 25) / 2 = 62.5, so going to 20 and back to 10 doesn't restore the original 50.
    EXPECT_TRUE(curve.ExtendDurationAndScale(10, false));
    // Shortened (ratio 2): toward the last value, by 1 / 2.
    EXPECT_DOUBLE_EQ(curve.GetKeyPoint(1)->GetValue(), 62.5);
}

TEST(Retiming, OffsetClearAndShift)
{
    CInterpolation curve;
    AddKeys(curve, {{0, 0}, {5, 1}, {6, 2}, {7, 3}, {8, 4}, {12, 5}});
    // Keys after frame 5 move back by 3, so 12 becomes 9. Those at 6, 7 and 8 would land on 3, 4
    // and 5, and a single key at 5 is left.
    curve.OffsetPoints(5, -3);
    EXPECT_EQ(Frames(curve), (std::vector<double> {0, 5, 9}));

    CInterpolation other;
    AddKeys(other, {{0, 0}, {3, 1}, {4, 2}, {5, 3}});
    EXPECT_EQ(other.ClearPoints(3, 2), 6);
    EXPECT_EQ(Frames(other), (std::vector<double> {0, 5}));
    other.shiftAllKeyFrames(2);
    EXPECT_EQ(Frames(other), (std::vector<double> {2, 7}));
    other.OffsetFunction(10.0);
    EXPECT_EQ(other.GetPointList()[1]->GetValue(), 13.0);
}

TEST(Retiming, FixFunctionEnds)
{
    CSpline empty;
    empty.FixFunctionEnds(25, true);
    ASSERT_EQ(empty.GetPointList().size(), 2u);
    EXPECT_EQ(empty.GetPointList()[0]->GetPoint(), C2DPoint(0, 0));
    EXPECT_EQ(empty.GetPointList()[1]->GetPoint(), C2DPoint(24, 100));

    CSpline shifted(0.0f, 3, 20.0, 8, 70.0, false);
    shifted.FixFunctionEnds(12, true);
    EXPECT_EQ(Frames(shifted), (std::vector<double> {0, 3, 8, 11}));
    EXPECT_EQ(shifted.GetPointList().front()->GetValue(), 0.0);
    EXPECT_EQ(shifted.GetPointList().back()->GetValue(), 100.0);
}

// A velocity curve longer than the new duration: the end key goes in frame
// order, so lookups by frame keep working.
TEST(Retiming, FixFunctionEndsKeepsKeysOrderedWhenCurveRunsPastTheEnd)
{
    CSpline curve(0.0f, 0, 0.0, 30, 100.0, false);
    curve.AddPoint(false, false, 20.0, 60.0, true);
    curve.FixFunctionEnds(11, true);
    const std::vector<double> frames = Frames(curve);
    EXPECT_TRUE(std::is_sorted(frames.begin(), frames.end()));
    EXPECT_EQ(frames, (std::vector<double> {0, 10, 20, 30}));
    EXPECT_EQ(curve.GetKeyPointNumber(10.0), 1);
}

TEST(Retiming, FixVelocityScale)
{
    CSpline rising(0.0f, 0, 0.0, 10, 100.0, false);
    rising.AddPoint(false, false, 5.0, 30.0, true);
    const double before = rising.ValueAt(5.0);
    rising.FixVelocityScale();
    EXPECT_EQ(rising.ValueAt(5.0), before);

    CSpline dipping(0.0f, 0, 0.0, 10, 100.0, true);
    dipping.AddPoint(true, false, 4.0, 60.0, false);
    dipping.AddPoint(true, false, 7.0, 20.0, false);
    // The values 0, 60, 20, 100 drop at the third key. Both inner keys then go onto the straight
    // line between the ends: 4 / 10 of 100 is 40, 7 / 10 is 70.
    dipping.FixVelocityScale();
    EXPECT_TRUE(IsMonotone(dipping));
    EXPECT_DOUBLE_EQ(dipping.GetKeyPoint(1)->GetValue(), 40.0);
    EXPECT_DOUBLE_EQ(dipping.GetKeyPoint(2)->GetValue(), 70.0);
}

TEST(Retiming, MapImage)
{
    CInterpolation curve;
    AddKeys(curve, {{0, 10}, {5, 20}, {9, 30}});
    curve.mapImage(0.0, 100.0);
    EXPECT_EQ(curve.GetKeyPoint(0)->GetValue(), 0.0);
    EXPECT_EQ(curve.GetKeyPoint(1)->GetValue(), 50.0);
    EXPECT_EQ(curve.GetKeyPoint(2)->GetValue(), 100.0);

    CInterpolation flat;
    AddKeys(flat, {{0, 7}, {5, 7}, {10, 7}});
    // With equal values the source range is zero, so a plain ratio would divide by zero; the
    // middle key still has to reach 50.
    flat.mapImage(0.0, 100.0);
    EXPECT_EQ(flat.GetKeyPoint(1)->GetValue(), 50.0);
}

TEST(Retiming, InsertFunctionRangeWithEndKeysShiftsFollowingKeys)
{
    CSpline source(0.0f, 0, 0.0, 20, 100.0, true);
    CSpline target(0.0f, 0, 0.0, 10, 10.0, true);
    target.AddPoint(true, false, 30.0, 30.0, false);
    // Takes source frames 5 to 9 and opens a five-frame gap at target frame 5, so 10 and 30 move
    // to 15 and 35. The source has no keys inside that range; the new keys at 5 and 9 carry its
    // curve values there.
    target.InsertFunctionRange(&source, 5, 5, 5, true, true, 0.0f, 1.0f);
    target.Resequence();
    EXPECT_EQ(Frames(target), (std::vector<double> {0, 5, 9, 15, 35}));
    EXPECT_NEAR(target.GetKeyPoint(1)->GetValue(), source.ValueAt(5.0), 1e-9);
    EXPECT_NEAR(target.GetKeyPoint(2)->GetValue(), source.ValueAt(9.0), 1e-9);

    CInterpolation replaced;
    AddKeys(replaced, {{0, 0}, {3, 1}, {6, 2}, {12, 3}});
    CInterpolation from;
    AddKeys(from, {{0, 5}, {1, 6}});
    // With both flags off, later keys stay put: source keys 0 and 1 land on 3 and 4, and 6 and 12
    // don't move. The source value 5 arrives as 6, which fits an added offset of 1 and a scale of
    // 1.
    replaced.InsertFunctionRange(&from, 0, 2, 3, false, false, 1.0f, 1.0f);
    EXPECT_EQ(Frames(replaced), (std::vector<double> {0, 3, 4, 6, 12}));
    EXPECT_EQ(replaced.GetPointList()[1]->GetValue(), 6.0);
}

// Property: whatever re-timing a peg's length changes apply, a velocity
// curve normalised with FixFunctionEnds stays monotone.
TEST(Retiming, VelocityCurveStaysMonotoneAfterEveryOperation)
{
    std::mt19937 rng(1234);
    std::uniform_int_distribution<int> duration(2, 60);
    std::uniform_int_distribution<int> op(0, 5);
    for (int round = 0; round < 200; ++round) {
        CSpline curve(0.0f, 0, 0.0, 20, 100.0, false);
        curve.AddPoint(false, false, 7.0, curve.ValueAt(7.0), true);
        curve.AddPoint(false, false, 13.0, curve.ValueAt(13.0), true);
        for (int step = 0; step < 6; ++step) {
            const int16_t d = static_cast<int16_t>(duration(rng));
            switch (op(rng)) {
            case 0:
                curve.StretchDuration(d);
                break;
            case 1:
                curve.ExtendDuration(d, false);
                break;
            case 2:
                curve.ExtendDuration(d, true);
                break;
            case 3:
                curve.ExtendDurationAndScale(d, step % 2 == 0);
                break;
            case 4:
                // The division truncates toward zero: d = 10 shifts by -3, while d = 2 gives no
                // shift.
                curve.OffsetPoints(d / 2, -d / 3);
                break;
            default:
                // The curve is its own source, so the insertion reads from the same key list that
                // it changes.
                curve.InsertFunctionRange(&curve, 0, d / 2, d / 3, true, true, 0.0f, 1.0f);
                break;
            }
            curve.Resequence();
            // A minimum of 2 keeps the end keys on separate frames, 0 and 1. The ends go in before
            // FixVelocityScale because inner values are fitted between them.
            curve.FixFunctionEnds(std::max(curve.GetDuration(), 2), true);
            curve.FixVelocityScale();
            if (!IsMonotone(curve)) {
                for (const auto& k : curve.GetPointList())
                    std::printf("  key %g %g  L %g %g  R %g %g\n", k->GetFrame(), k->GetValue(),
                        k->GetLeftControlPoint()->GetEW(), k->GetLeftControlPoint()->GetNS(),
                        k->GetRightControlPoint()->GetEW(), k->GetRightControlPoint()->GetNS());
            }
            ASSERT_TRUE(IsMonotone(curve)) << "round " << round << " step " << step << " d " << d;
        }
    }
}
