/*
 * Feeds tables of curves and paths to IsConstantInTime, checks the answer, and reads the constant
 * ones at a shared list of frames. Each row holds a function that builds its curve, so awkward
 * states such as a displaced handle or a NaN frame can be set up before the checks. One further
 * test alternates reads and edits, to show that a value kept from an earlier read does not outlive
 * a change. Comparisons go through bit patterns wherever the sign of a zero matters.
 */
#include "C3DInterpolation.h"
#include "CCatmullCurve.h"
#include "CInterpolation.h"
#include "CSpline.h"
#include "CurveTestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>

// A curve that says it gives one value at every frame must give exactly
// that value, bit for bit, wherever it is read; a curve whose reads differ
// anywhere (if only by the sign of a zero) must not say so.

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// Key frames, between them, before, after and far beyond.
const double kFrames[] = {-kInf, -5.0, 0.0, 0.25, 1.0, 2.5, 3.0, 3.999, 4.0, 6.5, 7.0, 8.0, 9.0, 1e6, kInf};

// Compares bit patterns because == takes 0 and -0 as equal and a NaN as different from itself.
bool SameBits(const C3DPoint& a, const C3DPoint& b)
{
    return std::bit_cast<uint32_t>(a.GetX()) == std::bit_cast<uint32_t>(b.GetX())
        && std::bit_cast<uint32_t>(a.GetY()) == std::bit_cast<uint32_t>(b.GetY())
        && std::bit_cast<uint32_t>(a.GetZ()) == std::bit_cast<uint32_t>(b.GetZ());
}

} // namespace

TEST(ConstantInTime, ParameterCurvesGiveTheirOneValueAtEveryFrame)
{
    const struct
    {
        const char* name;
        std::function<std::unique_ptr<CFunctionBase>()> make;
        bool constant;
    } rows[] = {
        {"keyless spline", [] { return std::make_unique<CSpline>(1.5f); }, true},
        {"one-key spline", [] { return std::make_unique<CSpline>(0.0f, 4, 7.0); }, true},
        {"flat spline with handles", [] { return std::make_unique<CSpline>(0.0f, 0, 25.0, 8, 25.0, false); }, true},
        {"flat spline with a constant key",
            [] {
                // The middle key starts a constant stretch, but at the same value of 2, so holding
                // and interpolating give the same result.
                auto curve = std::make_unique<CSpline>(0.0f, 0, 2.0, 8, 2.0, true);
                curve->AddPoint(false, true, 4.0, 2.0, false);
                return curve;
            },
            true},
        {"flat straight segments", [] { return std::make_unique<CInterpolation>(0.0f, 0, 5.0, 8, 5.0); }, true},
        {"straight segments at zero", [] { return std::make_unique<CInterpolation>(0.0f, 0, 0.0, 8, 0.0); }, true},
        {"a handle off the keys' value",
            [] {
                auto curve = std::make_unique<CSpline>(0.0f, 0, 25.0, 8, 25.0, false);
                // Both keys stay at 25, yet a handle at 40 bends the curve between them, so equal
                // key values alone do not make a spline constant.
                curve->GetControlPoint(1)->SetPoint(3.0, 40.0);
                return curve;
            },
            false},
        // Between keys at -0 a read gives +0.
        {"flat spline at -0", [] { return std::make_unique<CSpline>(0.0f, 0, -0.0, 8, -0.0, false); }, false},
        {"flat straight segments at -0", [] { return std::make_unique<CInterpolation>(0.0f, 0, -0.0, 8, -0.0); },
            false},
        {"rising spline", [] { return std::make_unique<CSpline>(0.0f, 0, 0.0, 8, 10.0, true); }, false},
        {"keys out of order",
            [] {
                auto curve = std::make_unique<CInterpolation>(0.0f, 0, 5.0, 8, 5.0);
                // Puts the second key before the first, at frame -1 against 0. Both still hold 5,
                // but the answer must be no once the keys are out of order.
                curve->GetKeyPoint(1)->SetFrame(-1.0);
                return curve;
            },
            false},
        {"a key at a NaN frame",
            [] {
                auto curve = std::make_unique<CSpline>(0.0f, 0, 5.0, 8, 5.0, true);
                // A NaN compares false with every frame, so this key has no place in the order,
                // and the curve must not claim to be constant.
                curve->GetKeyPoint(1)->SetFrame(std::numeric_limits<double>::quiet_NaN());
                return curve;
            },
            false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::unique_ptr<CFunctionBase> curve = row.make();
        // None of the constant rows gives -1, so a call that answers true without filling in the
        // value is caught.
        double value = -1.0;
        EXPECT_EQ(curve->IsConstantInTime(value), row.constant);
        for (const double frame : kFrames) {
            // Read as bits, since comparing doubles would let -0 pass for 0. ValueFromKeys is also
            // checked against ValueAt for the rows that are not constant.
            const uint64_t read = std::bit_cast<uint64_t>(curve->ValueFromKeys(frame));
            if (row.constant) {
                EXPECT_EQ(read, std::bit_cast<uint64_t>(value)) << frame;
            }
            // The value a constant curve keeps is the one its keys give.
            EXPECT_EQ(std::bit_cast<uint64_t>(curve->ValueAt(frame)), read) << frame;
        }
    }
    // What keeps -0 out: the reads differ.
    const CSpline negativeZero(0.0f, 0, -0.0, 8, -0.0, false);
    // Frame 0 lies on a key and frame 4 between keys. The two zeros compare equal as numbers, so
    // their signs are compared instead.
    EXPECT_NE(std::signbit(negativeZero.ValueAt(0.0)), std::signbit(negativeZero.ValueAt(4.0)));
}

TEST(ConstantInTime, AKeptValueGivesWayToAnEdit)
{
    CInterpolation curve(0.0f, 0, 5.0, 8, 5.0);
    // This first read gives the curve the chance to keep 5 as its one value before the edits
    // begin.
    EXPECT_EQ(curve.ValueAt(4.0), 5.0);
    // The edit goes through the key and not through the curve, and must still end the kept value:
    // halfway between 5 and 9 is 7.
    curve.GetKeyPoint(1)->SetValue(9.0);
    EXPECT_EQ(curve.ValueAt(4.0), 7.0);
    curve.GetKeyPoint(1)->SetValue(5.0);
    EXPECT_EQ(curve.ValueAt(4.0), 5.0);
    double value = 2.0;
    double frame = 0.0;
    // This edit goes through the curve itself and moves key 0 to 2, so the middle reads (2 + 5) /
    // 2 = 3.5.
    curve.MovePoint(0, value, frame);
    EXPECT_EQ(curve.ValueAt(4.0), 3.5);
}

TEST(ConstantInTime, PathsGiveTheirOnePointAtEveryFrame)
{
    // An uneven progress curve shared by the CCatmullCurve paths with keys. When all keys sit on
    // one point, progress along the path must not alter the result. The paths hold a pointer to
    // its box, so both must outlive them.
    CSpline easing(0.0f, 0, 0.0, 8, 100.0, false);
    spo_test::BorrowedBox velocity(&easing);
    const C3DPoint at(3, 3, 0);
    const struct
    {
        const char* name;
        std::function<std::unique_ptr<C3DFunction>()> make;
        bool constant;
    } rows[] = {
        {"keyless path", [] { return std::make_unique<CCatmullCurve>(C3DPoint(1, 2, 3), nullptr); }, true},
        {"one-key path", [&] { return std::make_unique<CCatmullCurve>(C3DPoint(), 2, at, &velocity); }, true},
        {"path standing still",
            [&] { return std::make_unique<CCatmullCurve>(C3DPoint(), 0, at, 8, at, &velocity, false); }, true},
        {"path standing still through a middle key",
            [&] {
                auto path = std::make_unique<CCatmullCurve>(C3DPoint(), 0, at, 8, at, &velocity, false);
                int16_t number = 0;
                // The added key uses the same point at frame 3, so the path still has nowhere to
                // go between any two keys.
                path->AddPoint(false, at, 3.0, number, true, false, 0.0);
                return path;
            },
            true},
        {"path standing still at a -0",
            [&] {
                // One coordinate at -0 is enough for this kind of path to answer no, even though
                // its two ends are identical.
                const C3DPoint p(3, -0.0f, 0);
                return std::make_unique<CCatmullCurve>(C3DPoint(), 0, p, 8, p, &velocity, false);
            },
            false},
        {"moving path",
            [&] { return std::make_unique<CCatmullCurve>(C3DPoint(), 0, at, 8, C3DPoint(4, 3, 0), &velocity, false); },
            false},
        {"pivot standing still, -0 included",
            [] {
                // Unlike the CCatmullCurve row above, a C3DInterpolation with a -0 must answer
                // yes, and the reads below then hold it to the same bits at every frame. 0.1f has
                // no exact binary form, so a blend of the two equal ends that lost its last bit
                // would show up here.
                const C3DPoint p(-0.0f, 2, 0.1f);
                return std::make_unique<C3DInterpolation>(C3DPoint(), 0, p, 8, p, false);
            },
            true},
        {"moving pivot", [&] { return std::make_unique<C3DInterpolation>(C3DPoint(), 0, at, 8, C3DPoint(), false); },
            false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::unique_ptr<C3DFunction> path = row.make();
        C3DPoint value(-1, -1, -1);
        EXPECT_EQ(path->IsConstantInTime(value), row.constant);
        // Asked again over the same samples: the same answer.
        C3DPoint again(-1, -1, -1);
        EXPECT_EQ(path->IsConstantInTime(again), row.constant);
        // After a no there is no single value to compare, so the output is not looked at.
        if (!row.constant)
            continue;
        // The second call started from its own (-1, -1, -1), so it must fill in the point itself
        // and not just repeat the yes.
        EXPECT_TRUE(SameBits(again, value));
        for (const double frame : kFrames)
            EXPECT_TRUE(SameBits(path->ValueAt(frame), value)) << frame;
    }
}
