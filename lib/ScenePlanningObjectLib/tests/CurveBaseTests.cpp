/*
 * Checks the curves that share CFunctionBase: values at and between keys, lookups by frame, the
 * search for the frame of a given value, and the stored record. Evaluation tests build a curve on
 * the stack and compare ValueAt with numbers worked out by hand. Record tests put bytes or a whole
 * curve into a DB_MemFile through a CPersistentStore, then load from a store on the same file. The
 * file has to be Reset between writing and reading, and a file version has to be set on the
 * reading store before Load, since it decides which fields are expected.
 */
#include "CDiscretizedCurve.h"
#include "CFunctionBox.h"
#include "CInterpolation.h"
#include "CPersistentType.h"
#include "CSpline.h"
#include "CTypeInfoRepository.h"
#include "CVelocityBased.h"
#include "CurveTestSupport.h"
#include "DB_ClassIds.h"
#include "DB_Exception.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Adds the keys in the order listed. The second flag of AddPoint is the constant flag, so keys
// added here interpolate until a test marks one constant.
void AddKeys(CFunctionBase& curve, std::initializer_list<std::pair<double, double>> keys)
{
    for (const auto& [frame, value] : keys)
        curve.AddPoint(false, false, frame, value, false);
}

// Little-endian record builder for hand-made key lists.
struct Bytes
{
    // Has to stay above the store: members are constructed in order of declaration, and the store
    // is built on this file.
    DB_MemFile file;
    CPersistentStore store {file, true};
    // The type of the argument decides how many bytes are written, so callers spell out int16_t(0)
    // or 4.0f. A plain 4.0 would go out as a double and shift every field after it.
    template <class T> Bytes& operator<<(T v)
    {
        store << v;
        return *this;
    }
};

} // namespace

TEST(CFunctionBase, EmptyCurveAnswersDefaultAndOneKeyAnswersItsValue)
{
    CInterpolation curve;
    curve.setDefaultValue(7.0f);
    EXPECT_EQ(curve.ValueAt(-3.0), 7.0);
    EXPECT_EQ(curve.GetDuration(), 0);
    // From the first key on, the default of 7 no longer counts: a single key answers for frames
    // before, on and after it.
    curve.AddPoint(false, false, 4.0, 2.0, false);
    for (double f : {-5.0, 0.0, 4.0, 4.5, 100.0})
        EXPECT_EQ(curve.ValueAt(f), 2.0) << f;
}

TEST(CFunctionBase, ConstantKeyHoldsUpToButNotIncludingNextKey)
{
    CInterpolation curve;
    AddKeys(curve, {{0, 0}, {10, 100}, {20, 0}});
    // Without this flag frame 9.99 would give 99.9. Key 1 stays interpolating, so frame 15 lies
    // halfway from 100 down to 0 and gives 50.
    curve.SetConstantKeyFrame(0, true);
    EXPECT_EQ(curve.ValueAt(9.99), 0.0);
    EXPECT_EQ(curve.ValueAt(10.0), 100.0);
    EXPECT_EQ(curve.ValueAt(15.0), 50.0);
}

TEST(CFunctionBase, DurationAndLookups)
{
    CInterpolation curve;
    AddKeys(curve, {{2, 1}, {7, 2}, {11, 3}});
    // The duration counts frames from 0 through the last key, so a last key on 11 gives 12 even
    // though the first key is on 2.
    EXPECT_EQ(curve.GetDuration(), 12);
    EXPECT_EQ(curve.GetKeyPointNumber(7.0), 1);
    // Only an exact frame matches a key; there is no search for the nearest one.
    EXPECT_EQ(curve.GetKeyPointNumber(7.5), -1);
    EXPECT_EQ(curve.GetSegmentKeyPoint(-0.5), nullptr);
    // Frame 1 lies before the first key on 2, so no key starts a segment there. The last key still
    // answers for its own frame 11, but for nothing after it.
    EXPECT_EQ(curve.GetSegmentKeyPoint(1.0), nullptr);
    EXPECT_EQ(curve.GetSegmentKeyPoint(8.0)->GetFrame(), 7.0);
    EXPECT_EQ(curve.GetSegmentKeyPoint(11.0)->GetFrame(), 11.0);
    EXPECT_EQ(curve.GetSegmentKeyPoint(12.0), nullptr);
    EXPECT_TRUE(curve.ClearKeyPoint(7.0));
    // The key is already gone, so the second call reports false. The key on 11 has moved down to
    // index 1.
    EXPECT_FALSE(curve.ClearKeyPoint(7.0));
    EXPECT_EQ(curve.GetKeyPoint(1)->GetFrame(), 11.0);
}

TEST(CFunctionBase, MakeKeyPointSkipsWhenCurveAlreadyHasTheValue)
{
    CInterpolation curve;
    AddKeys(curve, {{0, 0}, {10, 100}});
    // The line through the keys gives 50 at frame 5. The offered 50.004 is only 0.004 away, inside
    // the tolerance of 0.01, so no key is made and the answer is -1.
    EXPECT_EQ(curve.MakeKeyPoint(5, 50.004, true, 0.01, false), -1);
    EXPECT_EQ(curve.GetPointList().size(), 2u);
    // With the check switched off the key is made, and its index between the two old keys is
    // returned.
    const int16_t n = curve.MakeKeyPoint(5, 80.0, false, 0.01, false);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(curve.ValueAt(5.0), 80.0);
}

TEST(CFunctionBase, FrameFromValueOnRisingCurve)
{
    CSpline curve(0.0f, 0, 0.0, 10, 100.0, true);
    CDiscretizedCurve samples;
    const double f = curve.FrameFromValue(samples, 50.0, 0.0);
    EXPECT_GT(f, 0.0);
    EXPECT_LT(f, 10.0);
    EXPECT_NEAR(curve.ValueAt(f), 50.0, 0.5);
    // The curve tops out at 100, so no frame has the value 150 and the search answers -1.
    EXPECT_EQ(curve.FrameFromValue(samples, 150.0, 0.0), -1.0);
}

// Sampling adds a leading sample when the first key lies after frame 0, and
// the linear curve has one sample per key: the segment must come from the
// sample's frame, not from the sample index.
TEST(CFunctionBase, FrameFromValueFindsSegmentByFrame)
{
    CSpline late(0.0f, 5, 0.0, 40, 100.0, true);
    late.AddPoint(true, false, 75.0, 200.0, false);
    CDiscretizedCurve samples;
    // The first three targets lie between the keys on 5 and 40, the last between those on 40 and
    // 75, so both segments are searched.
    for (double target : {10.0, 60.0, 99.0, 150.0}) {
        const double f = late.FrameFromValue(samples, target, 0.0);
        EXPECT_NEAR(late.ValueAt(f), target, 0.2) << target;
    }
    CInterpolation linear;
    AddKeys(linear, {{0, 0}, {10, 10}, {20, 30}, {30, 60}});
    CDiscretizedCurve linearSamples;
    // The value 45 is halfway from 30 on frame 20 to 60 on frame 30, which gives frame 25.
    EXPECT_NEAR(linear.FrameFromValue(linearSamples, 45.0, 0.0), 25.0, 1e-9);
}

TEST(CInterpolation, Table)
{
    CInterpolation curve(0.0f, 0, 0.0, 10, 100.0);
    EXPECT_EQ(curve.ValueAt(2.5), 25.0);
    EXPECT_EQ(curve.ValueAt(-1.0), 0.0);
    EXPECT_EQ(curve.ValueAt(11.0), 100.0);
    // CurveValue answers 0 for a frame outside the two keys named, where ValueAt holds the end
    // value 100. It also answers 0 when one of the keys, here number 2, does not exist.
    EXPECT_EQ(curve.CurveValue(0, 1, 11.0), 0.0);
    EXPECT_EQ(curve.CurveValue(0, 2, 5.0), 0.0);

    CInterpolation three;
    AddKeys(three, {{0, 0}, {5, 1}, {9, 2}});
    // In this class the constant flag of an added key spreads to the whole curve: one constant key
    // makes all of them constant, and the next key without the flag clears them again.
    three.AddPoint(false, true, 3.0, 0.5, false);
    for (const auto& key : three.GetPointList())
        EXPECT_TRUE(key->IsConstantKeyFrame());
    three.AddPoint(false, false, 7.0, 0.5, false);
    for (const auto& key : three.GetPointList())
        EXPECT_FALSE(key->IsConstantKeyFrame());

    std::vector<double> values {1, 2, 3, 4, 5};
    CInterpolation fromValues;
    // Five values starting at frame 3 become one key per frame, on 3 to 7.
    fromValues.MakeCopyFromValues(values, 3, 5, false);
    ASSERT_EQ(fromValues.GetPointList().size(), 5u);
    EXPECT_EQ(fromValues.GetKeyPoint(0)->GetFrame(), 3.0);
    EXPECT_EQ(fromValues.GetKeyPoint(4)->GetFrame(), 7.0);

    CInterpolation sampled;
    AddKeys(sampled, {{2, 4}, {8, 6}});
    CDiscretizedCurve samples;
    sampled.DiscretizeCurve(samples, 35);
    // Two keys give two samples, and a third leads in from frame 0 because the first key is on 2.
    // The 35 passed in does not add samples to a linear curve.
    ASSERT_EQ(samples.GetCurveLength(), 3);
    CCurvePoint first;
    samples.GetCurvePoint(0, first);
    EXPECT_EQ(first.point, C2DPoint(0.0, 4.0));
    // The leading sample is constant, so the value 4 is held up to the first key.
    EXPECT_TRUE(first.constant);

    // These handle edits leave a linear curve alone: at frame 5 it still gives 4 + 2 * 3 / 6 = 5.
    sampled.Reshape(1);
    sampled.ReshapeConstant(9.0);
    EXPECT_EQ(sampled.MoveControlPoint(0, CFunctionBase::G0, 1.0, 1.0), C2DPoint());
    EXPECT_EQ(sampled.ValueAt(5.0), 5.0);
}

TEST(CVelocityBased, FollowsTheReferencePace)
{
    CInterpolation linearRef(0.0f, 0, 0.0, 10, 100.0);
    CInterpolation fastRef;
    fastRef.AddPoint(false, false, 0, 0, false);
    fastRef.AddPoint(false, false, 5, 90, false);
    fastRef.AddPoint(false, false, 10, 100, false);
    // A reference that starts and ends on the same value has no range to divide by, so the curve
    // falls back to an even pace and gives 150.
    CInterpolation flatRef(0.0f, 0, 50.0, 10, 50.0);
    struct Case
    {
        CFunctionBase* reference;
        // The share of the reference's range covered at frame 5 is applied to the curve's own
        // range of 100 to 200: 50 of 100 gives 150, and 90 of 100 gives 190.
        double expected;
    } cases[] = {{&linearRef, 150.0}, {&fastRef, 190.0}, {&flatRef, 150.0}};
    for (const Case& c : cases) {
        spo_test::BorrowedBox box(c.reference);
        CVelocityBased curve;
        curve.SetReferenceFunction(&box);
        curve.AddPoint(false, false, 0, 100, false);
        curve.AddPoint(false, false, 10, 200, false);
        EXPECT_DOUBLE_EQ(curve.ValueAt(5.0), c.expected);
    }
}

TEST(CVelocityBased, NumberingCopiesAndDuration)
{
    CInterpolation reference(0.0f, 0, 0.0, 9, 100.0);
    spo_test::BorrowedBox box(&reference);
    CVelocityBased curve;
    curve.SetReferenceFunction(&box);
    curve.AddPoint(false, false, 0, 0, false);
    curve.AddPoint(false, false, 9, 1, false);
    // Goes in between the two keys, so the key on 9 has to be renumbered from 1 to 2.
    curve.AddPoint(false, false, 4, 2, false);
    EXPECT_EQ(curve.GetPointList()[1]->GetPointNumber(), 1);
    EXPECT_EQ(curve.GetPointList()[2]->GetPointNumber(), 2);

    std::unique_ptr<CFunctionBase> copy(curve.Duplicate(true));
    // A duplicate points to the same reference box, while Convert takes over the keys alone and
    // leaves the reference null.
    EXPECT_EQ(static_cast<CVelocityBased*>(copy.get())->GetReferenceFunction(), &box);
    CVelocityBased converted;
    converted.Convert(curve);
    EXPECT_EQ(converted.GetReferenceFunction(), nullptr);
    EXPECT_EQ(converted.GetPointList().size(), 3u);

    // A duration of 20 puts the last key on frame 19. The reference curve is stretched along with
    // it, so the two keep covering the same frames.
    EXPECT_TRUE(curve.ChangeDuration(int16_t(20)));
    EXPECT_EQ(curve.GetPointList().back()->GetFrame(), 19.0);
    EXPECT_EQ(reference.GetPointList().back()->GetFrame(), 19.0);

    CVelocityBased single;
    single.AddPoint(false, false, 3, 5, false);
    single.RemovePoint(0);
    EXPECT_TRUE(single.GetPointList().empty());
    EXPECT_EQ(single.ValueAt(3.0), 0.0);
}

TEST(CurveRecords, RegisteredUnderTheirIdsAndNames)
{
    const struct
    {
        const char* name;
        uint16_t id;
    } classes[] = {{"SplineFunction", 300}, {"VelocityBasedFunction", 303}, {"InterpolationFunction", 304},
        {"CatmullCurve", 301}, {"3DInterpolation", 302}};
    for (const auto& c : classes) {
        // Starts at a value that is no id in the table, so a lookup that never writes it fails the
        // comparison too.
        uint16_t id = 0;
        EXPECT_TRUE(CTypeInfoRepository::FindClassIdByName(c.name, id)) << c.name;
        EXPECT_EQ(id, c.id);
        EXPECT_NE(CTypeInfoRepository::FindFactory(c.id), nullptr);
    }
}

TEST(CurveRecords, SplineKeyAndCurveSizesAndVersionGates)
{
    CSpline curve(3.5f, 0, 1.25, 10, 2.5, false);
    DB_MemFile file;
    CPersistentStore out(file, true);
    // The 13 bytes of a key are two floats, two 16-bit integers and the constant byte, which makes
    // 74 bytes in all.
    curve.Store(out);
    // Count, two keys of 13 + 2 x 10 bytes, the default value.
    EXPECT_EQ(file.GetLength(), 4u + 2u * 33u + 4u);

    const struct
    {
        // Version 53 brings the constant byte of each key, and version 54 the default value after
        // the keys.
        int32_t version;
        bool hasConstant;
        bool hasDefault;
    } gates[] = {{52, false, false}, {53, true, false}, {54, true, true}, {58, true, true}};
    for (const auto& gate : gates) {
        Bytes b;
        b << int32_t(1) << 4.0f << 9.0f << int16_t(0) << int16_t(0);
        if (gate.hasConstant)
            b << uint8_t(1);
        if (gate.hasDefault)
            b << 6.0f;
        b.file.Reset();
        CPersistentStore in(b.file, true);
        in.SetFileVersion(gate.version);
        CInterpolation loaded;
        // A value the record never holds, so a default left untouched can be told from one that
        // was read.
        loaded.setDefaultValue(-1.0f);
        loaded.Load(in);
        SCOPED_TRACE(testing::Message() << "version " << gate.version);
        EXPECT_EQ(loaded.getDefaultValue(), gate.hasDefault ? 6.0f : -1.0f);
        // Nothing may be left over: a field read under the wrong version would leave bytes behind
        // or run past the end.
        EXPECT_EQ(in.Remaining(), 0u);
        EXPECT_EQ(loaded.GetPointList().size(), 1u);
        // EXPECT_EQ does not stop the test, so the size is checked again before the key is used.
        if (loaded.GetPointList().size() == 1u) {
            EXPECT_EQ(loaded.GetKeyPoint(0)->IsConstantKeyFrame(), gate.hasConstant);
        }
    }
}

TEST(CurveRecords, RoundTripNarrowsToFloat)
{
    CSpline curve(0.0f, 0, 0.1, 10, 100.0, false);
    CSpline loaded;
    spo_test::RoundTrip([&](CPersistentStore& s) { curve.Store(s); }, [&](CPersistentStore& s) { loaded.Load(s); });
    ASSERT_EQ(loaded.GetPointList().size(), 2u);
    // Values are stored as floats, so 0.1 comes back as 0.1f widened to double, which is not equal
    // to 0.1.
    EXPECT_EQ(loaded.GetKeyPoint(0)->GetValue(), static_cast<double>(0.1f));
    const auto* right = static_cast<CSplinePoint*>(loaded.GetKeyPoint(0));
    EXPECT_EQ(right->Right().GetPoint(), C2DPoint(3.0, static_cast<double>(0.1f)));
}

TEST(CurveRecords, DamagedRecordsRaiseStorageError)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The cases are, in order: a negative count, two counts with no keys behind them, a NaN frame,
    // a NaN value, a frame out of range, and a count of 2 followed by one key.
    const std::function<void(Bytes&)> cases[] = {
        [](Bytes& b) { b << int32_t(-1); },
        [](Bytes& b) { b << int32_t(0x7fffffff); },
        [](Bytes& b) { b << int32_t(1000); },
        [nan](Bytes& b) { b << int32_t(1) << nan << 1.0f << int16_t(0) << int16_t(0) << uint8_t(0) << 0.0f; },
        [nan](Bytes& b) { b << int32_t(1) << 1.0f << nan << int16_t(0) << int16_t(0) << uint8_t(0) << 0.0f; },
        [](Bytes& b) { b << int32_t(1) << 1e9f << 1.0f << int16_t(0) << int16_t(0) << uint8_t(0) << 0.0f; },
        [](Bytes& b) { b << int32_t(2) << 1.0f << 1.0f << int16_t(0) << int16_t(0) << uint8_t(0); },
    };
    for (const auto& build : cases) {
        Bytes b;
        build(b);
        b.file.Reset();
        CPersistentStore in(b.file, true);
        CInterpolation loaded;
        EXPECT_THROW(loaded.Load(in), DB_Exception);
    }
}

TEST(CurveRecords, UnsortedAndDuplicateKeysAreRepaired)
{
    Bytes b;
    b << int32_t(4);
    for (auto [frame, value] : {std::pair {9.0f, 3.0f}, {2.0f, 1.0f}, {9.0f, 7.0f}, {5.0f, 2.0f}})
        b << frame << value << int16_t(0) << int16_t(0) << uint8_t(0);
    b << 0.0f;
    b.file.Reset();
    CPersistentStore in(b.file, true);
    CInterpolation loaded;
    loaded.Load(in);
    const auto& keys = loaded.GetPointList();
    // Load sorts the keys by frame, keeps the first of the two on frame 9, with value 3 and not 7,
    // and numbers the rest anew from 0.
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0]->GetFrame(), 2.0);
    EXPECT_EQ(keys[1]->GetFrame(), 5.0);
    EXPECT_EQ(keys[2]->GetFrame(), 9.0);
    EXPECT_EQ(keys[2]->GetValue(), 3.0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(keys[static_cast<size_t>(i)]->GetPointNumber(), i);
}
