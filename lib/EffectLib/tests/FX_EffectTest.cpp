/*
 * Checks the effects' fixed properties, the colour factors and matrix they compute, their key
 * editing and their records. Effects are made directly or through the factory, and records pass
 * through memory files that are written and then read back. Several cases build the bytes or the
 * functions by hand to reach what a plain round trip would not show, such as an older record or a
 * function of the wrong class. Expected numbers are either worked out by hand or taken from the
 * function under the effect.
 */
#include "CInterpolation.h"
#include "CPersistentStore.h"
#include "CSpline.h"
#include "DB_ClassIds.h"
#include "DB_MemFile.h"
#include "FX_ClipEffect.h"
#include "FX_ColorTransform.h"
#include "FX_DropShadow.h"
#include "FX_Factory.h"

#include <cstring>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace {

// Wraps the factory's raw pointer so that each built effect is freed; an unknown kind gives an
// empty pointer.
std::unique_ptr<FX_Base> Build(int kind)
{
    return std::unique_ptr<FX_Base>(FX_Factory::GetInstance().BuildEffect(kind));
}

// Stores the effect as a framed object and has the store create a new one from the record. Gives
// null when the object read back is not a T, so callers assert on the result before using it.
template <class T> std::unique_ptr<T> RoundTrip(const T& effect, int32_t version)
{
    DB_MemFile file;
    CPersistentStore out(file, true);
    out.SetFileVersion(version);
    out.StoreObject(&effect);
    CPersistentStore in(file, true);
    // Reader and writer need the same version, since the effects decide by it which fields are in
    // the record.
    in.SetFileVersion(version);
    std::unique_ptr<CPersistentObjBase> object(in.LoadDynamic());
    EXPECT_EQ(file.Remaining(), 0u) << "the record is read to its end";
    auto* typed = dynamic_cast<T*>(object.get());
    // Ownership passes on only after the cast succeeds; otherwise the object is destroyed here.
    if (typed)
        object.release();
    return std::unique_ptr<T>(typed);
}

} // namespace

TEST(Effects, FactoryKindsAndEffectTypesAreTwoNumberings)
{
    struct Row
    {
        int kind;
        int32_t type;
        uint16_t classId;
        bool composite, dynamic, clonable;
        size_t params;
    };
    // The kinds and types are written as plain numbers, so renumbering either enum makes a row
    // fail.
    const Row rows[] = {
        {6, 0, DB_ClassId::FX_ColorTransform, false, true, true, 0},
        {7, 2, DB_ClassId::FX_ClipEffect, true, false, false, 1},
        {8, 5, DB_ClassId::FX_DropShadow, false, false, true, 0},
    };
    for (const Row& row : rows) {
        auto effect = Build(row.kind);
        if (!effect) {
            // A failure is recorded without leaving the test, so the remaining kinds are still
            // checked.
            ADD_FAILURE() << "kind " << row.kind << " made nothing";
            continue;
        }
        EXPECT_EQ(effect->GetEffectType(), row.type) << "kind " << row.kind;
        EXPECT_EQ(effect->IsComposite(), row.composite) << "kind " << row.kind;
        EXPECT_EQ(effect->IsEffectDynamic(), row.dynamic) << "kind " << row.kind;
        EXPECT_EQ(effect->IsClonable(), row.clonable) << "kind " << row.kind;
        EXPECT_EQ(effect->GetParamList().size(), row.params) << "kind " << row.kind;
        EXPECT_FALSE(effect->GetEffectName().empty()) << "kind " << row.kind;
    }
    for (int kind : {0, 2, 5, 9, -1})
        EXPECT_FALSE(Build(kind)) << "effect types are no factory kinds: " << kind;
    EXPECT_EQ(FX_ClipEffect::GetStaticEffectName(), UT_String("Clip Mask"));
}

TEST(Effects, NewColorTransformIsIdentityAndClampsTheFrame)
{
    FX_ColorTransform effect;
    float mul[4], add[4];
    // Both ends are overrun on purpose: -3 lies before the first frame and 500 far past the last
    // key at 19.
    for (int frame : {-3, 0, 7, 19, 500}) {
        effect.GetColorTransform(mul, add, frame);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(mul[i], 1.0f) << "frame " << frame;
            EXPECT_EQ(add[i], 0.0f) << "frame " << frame;
        }
    }
    // A ramp on the red addend shows which frame was read.
    auto* ramp = new CInterpolation(0.0f, 0, 0.0, 9, 90.0);
    // The effect owns the ramp from here on; the raw pointer stays usable only while the effect
    // keeps that function.
    effect.UpdateRedAdditive(ramp);
    ASSERT_EQ(effect.GetFunction(FX_ColorTransform::kRedAdd), ramp);
    const int32_t duration = ramp->GetDuration();
    effect.GetColorTransform(mul, add, -3);
    EXPECT_FLOAT_EQ(add[0], float(ramp->ValueAt(0))) << "negative frames read frame 0";
    // The red addend is the function whose duration bounds the frame, so the ramp sets the limit
    // as well as showing what was read.
    effect.GetColorTransform(mul, add, duration + 5);
    EXPECT_FLOAT_EQ(add[0], float(ramp->ValueAt(duration - 1))) << "past the end reads the last frame";
}

// Factors told the same at every frame are the ones read at each frame, bit
// for bit; a channel that moves, or may, says no.
TEST(Effects, ColorTransformConstantFactorsAreTheFactorsAtEveryFrame)
{
    const struct
    {
        const char* name;
        std::function<void(FX_ColorTransform&)> change;
        bool constant;
    } rows[] = {
        {"a new effect", [](FX_ColorTransform&) {}, true},
        {"two keys holding one value",
            [](FX_ColorTransform& e) {
                e.UpdateRedMultiplicative(new CInterpolation(0.5f, 0, 0.5, 9, 0.5));
                // The keys start at frame 3 and end at 12, so the frames checked below also fall
                // before the first key and after the last.
                e.UpdateBlueAdditive(new CInterpolation(0.0f, 3, 17.25, 12, 17.25));
            },
            true},
        {"one key",
            [](FX_ColorTransform& e) {
                auto* one = new CInterpolation(0.0f, 0, 20.0, 9, 40.0);
                // Drops the second key, the one holding 40, and leaves a single key of 20 at frame
                // 0.
                one->RemovePoint(1);
                e.UpdateGreenAdditive(one);
            },
            true},
        {"a ramp", [](FX_ColorTransform& e) { e.UpdateGreenAdditive(new CInterpolation(20.0f, 0, 20.0, 9, 40.0)); },
            false},
        {"a key off the value in between",
            [](FX_ColorTransform& e) {
                // The keys at frames 0 and 19 still hold 1, so comparing only the first and last
                // key would miss the 0.75 between them.
                e.GetFunction(FX_ColorTransform::kAlphaMul)->AddPoint(true, false, 5, 0.75, true);
            },
            false},
        {"negative zero",
            [](FX_ColorTransform& e) { e.UpdateAlphaAdditive(new CInterpolation(0.0f, 0, -0.0, 9, -0.0)); }, false},
    };
    for (const auto& row : rows) {
        FX_ColorTransform effect;
        row.change(effect);
        // No constant row has a factor of -1, so an output that was never written shows up in the
        // comparison below.
        float mul[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
        float add[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
        const bool constant = effect.IsConstantInTime(mul, add);
        EXPECT_EQ(constant, row.constant) << row.name;
        // Without a constant answer the arrays hold no factors to compare.
        if (!constant)
            continue;
        for (int frame : {-3, 0, 1, 4, 9, 12, 19, 500}) {
            float atMul[4];
            float atAdd[4];
            effect.GetColorTransform(atMul, atAdd, frame);
            // Bytes are compared because == takes 0 and -0 as equal, while the promise is the same
            // bits.
            EXPECT_EQ(std::memcmp(mul, atMul, sizeof mul), 0) << row.name << ", frame " << frame;
            EXPECT_EQ(std::memcmp(add, atAdd, sizeof add), 0) << row.name << ", frame " << frame;
        }
    }
}

TEST(Effects, UpdateTakesOnlyLinearInterpolations)
{
    FX_ColorTransform effect;
    CInterpolation* before = effect.GetFunction(FX_ColorTransform::kRedAdd);
    // The spline lives on the stack, so an effect that took it over would later delete an object
    // it must not. The unchanged pointer shows it was refused.
    CSpline spline;
    effect.UpdateRedAdditive(&spline);
    EXPECT_EQ(effect.GetFunction(FX_ColorTransform::kRedAdd), before);
}

TEST(Effects, AddKeyFrameKeysOnlyTheFunctionsWithoutOne)
{
    FX_ColorTransform effect;
    CInterpolation* green = effect.GetFunction(FX_ColorTransform::kGreenMul);
    // Only green gets a key at frame 5, with a value away from its former 1, so overwriting it
    // would be noticed.
    green->AddPoint(true, false, 5, 0.25, true);
    const size_t greenKeys = green->GetPointList().size();
    const size_t redKeys = effect.GetFunction(FX_ColorTransform::kRedMul)->GetPointList().size();
    // Green has a key here, but the effect asks only the red multiplier.
    EXPECT_FALSE(effect.IsKeyFrame(5));
    effect.AddKeyFrame(5);
    EXPECT_TRUE(effect.IsKeyFrame(5));
    EXPECT_EQ(green->GetPointList().size(), greenKeys) << "an existing key stays as it is";
    EXPECT_DOUBLE_EQ(green->ValueAt(5), 0.25);
    EXPECT_EQ(effect.GetFunction(FX_ColorTransform::kRedMul)->GetPointList().size(), redKeys + 1);
    effect.AddKeyFrame(5);
    EXPECT_EQ(effect.GetFunction(FX_ColorTransform::kRedMul)->GetPointList().size(), redKeys + 1)
        << "keyed everywhere: no change";
    effect.RemoveKeyFrame(5);
    // Green's key, set by hand before, goes as well: removal does not ask who added a key.
    for (int c = 0; c < FX_ColorTransform::kChannelCount; ++c)
        EXPECT_FALSE(effect.GetFunction(FX_ColorTransform::Channel(c))->IsKeyPoint(5)) << "channel " << c;
}

TEST(Effects, SetAllFunctionDurationKeepsTheFormerLastKey)
{
    FX_ColorTransform effect;
    effect.SetAllFunctionDuration(40);
    EXPECT_EQ(effect.Range(), 40);
    for (int c = 0; c < FX_ColorTransform::kChannelCount; ++c)
        EXPECT_EQ(effect.GetFunction(FX_ColorTransform::Channel(c))->GetDuration(), 40) << "channel " << c;
    // 1 << 20 is 1048576, whose low 16 bits are all zero: cut down to 16 bits it would give 0,
    // whereas clamping gives 32767.
    effect.SetAllFunctionDuration(1 << 20);
    EXPECT_GT(effect.Range(), 0) << "a huge duration does not wrap";
}

TEST(Effects, ColorTransformRecordAndTheCompositeVersionGate)
{
    FX_ColorTransform effect;
    // Set away from its default of false, so a flag that was skipped in the record cannot pass as
    // one that was read.
    effect.SetComposite(true);
    effect.GetFunction(FX_ColorTransform::kBlueAdd)->AddPoint(true, false, 4, 12.0, true);
    auto again = RoundTrip(effect, 58);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->IsComposite());
    EXPECT_DOUBLE_EQ(again->GetFunction(FX_ColorTransform::kBlueAdd)->ValueAt(4), 12.0);

    // Version 53: eight functions without their default values (a later
    // field), then no composite flag.
    DB_MemFile old;
    for (int c = 0; c < FX_ColorTransform::kChannelCount; ++c) {
        // Each function gets a file of its own because the four bytes to leave out are at the end
        // of each function's record, not only at the end of the whole.
        DB_MemFile one;
        CPersistentStore out(one, true);
        out.StoreObject(effect.GetFunction(FX_ColorTransform::Channel(c)));
        old.Write(one.GetBuffer(), one.GetLength() - 4);
    }
    CPersistentStore in(old, true);
    in.SetFileVersion(53);
    FX_ColorTransform loaded;
    // Starts as true, so the false expected below can come only from Load clearing it.
    loaded.SetComposite(true);
    // Called directly, since the bytes hold only the effect's contents and no frame around them.
    loaded.Load(in);
    EXPECT_EQ(old.Remaining(), 0u);
    EXPECT_FALSE(loaded.IsComposite()) << "version 53 has no composite flag";
    EXPECT_DOUBLE_EQ(loaded.GetFunction(FX_ColorTransform::kBlueAdd)->ValueAt(4), 12.0);
}

TEST(Effects, ColorTransformKeepsItsFunctionWhenTheRecordHoldsAnotherClass)
{
    DB_MemFile file;
    CPersistentStore out(file, true);
    CSpline spline;
    out.StoreObject(&spline);
    CPersistentStore in(file, true);
    FX_ColorTransform effect;
    CInterpolation* function = effect.GetFunction(FX_ColorTransform::kRedMul);
    // A copy of the pointer, while the effect still owns the function. That holds only as long as
    // the record is refused: a replacement would delete the object under the effect.
    CInterpolation* raw = function;
    FX_ColorTransform::LoadFunction(in, &raw);
    EXPECT_EQ(raw, function);
}

TEST(Effects, DropShadowDefaultsRecordAndShadowColour)
{
    auto built = Build(FX_Factory::kDropShadow);
    // Only borrowed for access to the fields; the built pointer keeps ownership.
    auto* shadow = dynamic_cast<FX_DropShadow*>(built.get());
    ASSERT_TRUE(shadow);
    EXPECT_TRUE(shadow->m_enabled);
    EXPECT_FALSE(shadow->m_shadowOnly);
    EXPECT_EQ(shadow->m_opacity, 0.5f);
    EXPECT_EQ(shadow->m_color, VS_RGBA(0, 0, 0, 0));
    EXPECT_EQ(shadow->m_axis1X, 1.0);
    EXPECT_EQ(shadow->m_axis1Y, 0.0);
    EXPECT_EQ(shadow->m_axis2X, 1.0);
    EXPECT_EQ(shadow->m_axis2Y, 1.0);
    EXPECT_EQ(shadow->m_originX, 0.0);
    EXPECT_EQ(shadow->m_originY, 0.0);

    // An alpha byte of 255 and an opacity of 0.25 disagree, so the last addend tells which one was
    // used: 255 x 0.25 = 63.75.
    shadow->m_color = VS_RGBA(10, 20, 30, 255);
    shadow->m_opacity = 0.25f;
    float mul[4], add[4];
    shadow->GetColorTransform(mul, add, 3);
    EXPECT_EQ(mul[0] + mul[1] + mul[2] + mul[3], 0.0f);
    EXPECT_EQ(add[0], 10.0f);
    EXPECT_EQ(add[1], 20.0f);
    EXPECT_EQ(add[2], 30.0f);
    EXPECT_FLOAT_EQ(add[3], 63.75f) << "opacity, not the alpha byte";

    DB_MemFile file;
    CPersistentStore out(file, true);
    shadow->m_shadowOnly = true;
    shadow->m_originY = -2.5;
    // Stored without the object frame, so offsets count from the first field: two flags, six
    // doubles, the opacity and the colour make 58 bytes.
    shadow->Store(out);
    ASSERT_EQ(file.GetLength(), 2u + 6 * 8 + 4 + 4);
    const unsigned char* bytes = file.GetBuffer();
    // The colour begins at byte 54, after 2 bytes of flags, 48 of placement and 4 of opacity.
    EXPECT_EQ(bytes[2 + 48 + 4], 10) << "red in the lowest byte";
    EXPECT_EQ(bytes[2 + 48 + 4 + 3], 255) << "alpha in the highest";
    auto again = RoundTrip(*shadow, 58);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->m_shadowOnly);
    EXPECT_EQ(again->m_originY, -2.5);
    EXPECT_EQ(again->m_color, shadow->m_color);
    EXPECT_EQ(again->m_opacity, 0.25f);
}

TEST(Effects, DropShadowMatrixMapsTheAxesAndTheOrigin)
{
    FX_DropShadow shadow;
    // All six values are exact as floats, so narrowing them for the matrix loses nothing and the
    // results can be compared as doubles.
    shadow.m_axis1X = 2.0;
    shadow.m_axis1Y = 0.5;
    shadow.m_axis2X = -1.0;
    shadow.m_axis2Y = 3.0;
    shadow.m_originX = 10.0;
    shadow.m_originY = -4.0;
    const VS_Matrix& m = shadow.GetMatrix();
    double x = 0, y = 0;
    m.TransformVector2D(1.0, 0.0, &x, &y);
    // First axis plus origin: 2 + 10 = 12 and 0.5 - 4 = -3.5.
    EXPECT_DOUBLE_EQ(x, 12.0);
    EXPECT_DOUBLE_EQ(y, -3.5);
    m.TransformVector2D(0.0, 1.0, &x, &y);
    // Second axis plus origin: -1 + 10 = 9 and 3 - 4 = -1.
    EXPECT_DOUBLE_EQ(x, 9.0);
    EXPECT_DOUBLE_EQ(y, -1.0);
    m.TransformVector2D(0.0, 0.0, &x, &y);
    EXPECT_DOUBLE_EQ(x, 10.0);
    EXPECT_DOUBLE_EQ(y, -4.0);

    // Rebuilt on every call, so an edited origin is followed.
    shadow.m_originX = 0.0;
    shadow.GetMatrix().TransformVector2D(0.0, 0.0, &x, &y);
    EXPECT_DOUBLE_EQ(x, 0.0);
}
