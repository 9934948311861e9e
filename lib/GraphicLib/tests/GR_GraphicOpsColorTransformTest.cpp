/*
 * Colours are run through the linear transform and its wash, highlight and colour wash variants,
 * one at a time, in ranges and from packed values or palette entries. Linear results are compared
 * exactly, since they are plain multiply, add, clamp and truncate. Washed and highlighted ones are
 * mostly converted back to hue, saturation and value and compared within a channel step or two.
 * The last test covers the scope guard that swaps the transform installed in a CGraphicOps; the
 * context holds it by pointer, so a transform must outlive its installation.
 */
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "CGraphicOps.h"
#include "CM_Color.h"
#include "GR_ColorTransformAutoSetter.h"
#include "GR_GraphicOpsColorTransform.h"
#include "UT_ColorConversion.h"

namespace {

// Red goes into the lowest byte, then green, then blue; alpha takes no part in the conversion.
HSV ToHsv(VS_RGBA c)
{
    HSV hsv;
    RGBtoHSV(uint32_t(c.m_red) | uint32_t(c.m_green) << 8 | uint32_t(c.m_blue) << 16, hsv);
    return hsv;
}

// One step of an 8-bit channel on the 0 to 1 scale, about 0.004, used as the tolerance for
// rounding.
constexpr float kChannel = 1.0f / 255.0f;

TEST(GraphicOpsColorTransform, LinearTransformClampsEachChannel)
{
    struct Case
    {
        const char* name;
        float mult;
        float add;
        uint8_t in;
        uint8_t out;
    };
    // Worked through: 200 x 1.5 = 300 is cut to 255, 200 - 250 = -50 to 0, 101 x 0.5 = 50.5 loses
    // its fraction, and so does 100 + 10.5 = 110.5. NaN fails every ordered comparison, so the
    // clamp must send it to 0 before the conversion to an integer.
    const std::vector<Case> cases {
        {"200 x 1.5 saturates", 1.5f, 0.0f, 200, 255},
        {"offset below zero", 1.0f, -250.0f, 200, 0},
        {"truncated toward zero", 0.5f, 0.0f, 101, 50},
        {"offset added", 1.0f, 10.5f, 100, 110},
        {"NaN factor reads as below the range", std::numeric_limits<float>::quiet_NaN(), 0.0f, 100, 0},
    };
    for (const Case& c : cases) {
        GR_GraphicOpsColorTransform t;
        t.m_redMult = t.m_greenMult = t.m_blueMult = t.m_alphaMult = c.mult;
        t.m_redAdd = t.m_greenAdd = t.m_blueAdd = t.m_alphaAdd = c.add;
        EXPECT_EQ(t.ApplyColorTransform(VS_RGBA(c.in, c.in, c.in, c.in)), VS_RGBA(c.out, c.out, c.out, c.out))
            << c.name;
    }
}

TEST(GraphicOpsColorTransform, CachedResultFollowsChangedFactors)
{
    GR_GraphicOpsColorTransform t;
    const VS_RGBA grey(100, 100, 100, 255);
    EXPECT_EQ(t.ApplyColorTransform(grey), grey);
    // The factors are plain fields, so the transform gets no call when one changes. A result
    // remembered by input colour alone would still give red 100 here.
    t.m_redMult = 2.0f;
    EXPECT_EQ(t.ApplyColorTransform(grey), VS_RGBA(200, 100, 100, 255));
}

TEST(GraphicOpsColorTransform, OnlyTheNormalTransformCanBeTheIdentity)
{
    GR_GraphicOpsColorTransform base;
    // Default factors leave a colour as it is, yet the base class still does not report itself as
    // the identity.
    EXPECT_FALSE(base.IsIdentityColorTransform());
    EXPECT_TRUE(base.ShadeTextures());
    GR_GraphicNormalColorTransform normal;
    EXPECT_TRUE(normal.IsIdentityColorTransform());
    EXPECT_FALSE(normal.ShadeTextures());
    // Negative zero compares equal to zero, so the identity test must compare numbers and not
    // bits.
    normal.m_alphaAdd = -0.0f;
    EXPECT_TRUE(normal.IsIdentityColorTransform());
    normal.m_blueMult = 0.999f;
    EXPECT_FALSE(normal.IsIdentityColorTransform());
    EXPECT_FALSE(normal.NeedColorId());
    EXPECT_EQ(normal.GetColorObj(CM_ColorId_t(5)), nullptr);

    // Ranges: copied by the identity, transformed otherwise.
    const std::vector<VS_RGBA> in {VS_RGBA(10, 20, 30, 40), VS_RGBA(200, 100, 0, 255)};
    // Sized beforehand, because the range call writes through a bare output pointer.
    std::vector<VS_RGBA> out(2);
    GR_GraphicNormalColorTransform identity;
    identity.ApplyColorTransform(in.data(), in.data() + in.size(), out.data());
    EXPECT_EQ(out, in);
    GR_GraphicOpsWashColorTransform wash(0.5f);
    wash.ApplyColorTransform(in.data(), in.data() + in.size(), out.data());
    EXPECT_EQ(out[1], wash.ApplyColorTransform(in[1]));
}

TEST(GraphicOpsColorTransform, WashPalesRedToHalfSaturationAndValueNineTenths)
{
    GR_GraphicOpsWashColorTransform wash(0.5f);
    wash.m_redMult = 0.0f; // the linear transform is not applied
    const VS_RGBA result = wash.ApplyColorTransform(VS_RGBA(255, 0, 0, 77));
    const HSV hsv = ToHsv(result);
    // Saturation is a ratio of two rounded channels, hence twice the tolerance of value.
    EXPECT_NEAR(hsv.saturation, 0.5f, 2 * kChannel);
    EXPECT_NEAR(hsv.value, 0.9f, kChannel);
    EXPECT_NEAR(hsv.hue, 0.0f, 1.0f);
    EXPECT_EQ(result.m_alpha, 77);
}

TEST(GraphicOpsColorTransform, HighlightBrightensDarkColoursAndDarkensBrightOnes)
{
    GR_GraphicOpsHiliteColorTransform hilite(0.5f);
    const VS_RGBA bright(230, 115, 115, 0); // value 0.9, saturation 0.5
    const VS_RGBA result = hilite.ApplyColorTransform(bright);
    const HSV before = ToHsv(bright);
    const HSV after = ToHsv(result);
    EXPECT_NEAR(after.value, before.value - 0.15f, kChannel);
    EXPECT_NEAR(after.saturation, before.saturation + (1 - before.saturation) * 0.5f, 2 * kChannel);
    // Alpha moves halfway to 255 as well: 0 + 255 x 0.5 = 127.5, truncated to 127.
    EXPECT_EQ(result.m_alpha, 127);

    const VS_RGBA dark(40, 40, 40, 255); // grey: saturation below 0.1 stays
    const HSV darkAfter = ToHsv(hilite.ApplyColorTransform(dark));
    // 40 / 255 is about 0.157, and half of the remaining 0.843 is added, giving about 0.578.
    EXPECT_NEAR(darkAfter.value, ToHsv(dark).value + (1 - ToHsv(dark).value) * 0.5f, kChannel);
    EXPECT_NEAR(darkAfter.saturation, 0.0f, kChannel);

    // Wild amounts stay within the colour range.
    for (float amount : {-1e30f, 1e30f, std::numeric_limits<float>::quiet_NaN()}) {
        GR_GraphicOpsWashColorTransform wild(amount);
        const VS_RGBA washed = wild.ApplyColorTransform(VS_RGBA(10, 200, 30, 255));
        // Red is the smallest input channel and green the largest, so they can only meet when no
        // saturation is left.
        EXPECT_EQ(washed.m_red, washed.m_green) << amount;
    }

    EXPECT_EQ(GR_GraphicOpsHiliteColorTransform(-1.0f).m_amount, 0.0f);
    EXPECT_EQ(GR_GraphicOpsHiliteColorTransform(2.0f).m_amount, 1.0f);
}

TEST(GraphicOpsColorTransform, ColourWashReplacesTheColourKeepingItsAlpha)
{
    GR_GraphicOpsColorWashColorTransform colorWash(0.5f, 0x0000FFu); // red
    const VS_RGBA result = colorWash.ApplyColorTransform(VS_RGBA(0, 200, 0, 33));
    EXPECT_EQ(result, GR_GraphicOpsWashColorTransform(0.5f).ApplyColorTransform(VS_RGBA(255, 0, 0, 33)));
    colorWash.m_alphaMult = 2.0f;
    // Unlike the colour, alpha does go through its linear factor: 33 x 2 = 66.
    EXPECT_EQ(colorWash.ApplyColorTransform(VS_RGBA(0, 200, 0, 33)).m_alpha, 66);
}

TEST(GraphicOpsColorTransform, ColoursFromValuesAndPaletteEntries)
{
    GR_GraphicOpsColorTransform t;
    t.m_greenAdd = 10.0f;
    // The packed value holds red 1, green 2 and blue 3; green becomes 2 + 10 = 12 and alpha is
    // filled in as 255.
    EXPECT_EQ(t.GetColor(0x030201), VS_RGBA(1, 12, 3, 255));
    EXPECT_EQ(t.GetColor(CM_StylizedColor {}), VS_RGBA(uint32_t(0))) << "no entry: black, untransformed";
    // A solid colour without markers reads as opaque red in its style.
    const CM_Color solid(UT_Id(1), UT_String(u"solid"), CM_Color::kSolid, 500, true);
    EXPECT_EQ(t.GetColor(CM_StylizedColor {&solid, UT_Id(1)}), VS_RGBA(255, 10, 0, 255));
}

TEST(ColorTransformAutoSetter, RestoresTheTransformCurrentBeforeTheLastSet)
{
    CGraphicOps ops;
    GR_GraphicNormalColorTransform original;
    GR_GraphicOpsWashColorTransform first(0.2f);
    GR_GraphicOpsWashColorTransform second(0.4f);
    ops.SetColorTransform(&original);
    {
        GR_ColorTransformAutoSetter setter(ops);
        EXPECT_EQ(setter.Set(&first), &original);
        EXPECT_EQ(setter.Set(&second), &first);
        EXPECT_EQ(ops.GetColorTransform(), &second);
    }
    // Each Set replaces what the guard will restore, so after two calls it puts back first and not
    // original.
    EXPECT_EQ(ops.GetColorTransform(), &first);

    {
        // A guard on which Set was never called must leave the installed transform alone.
        GR_ColorTransformAutoSetter unused(ops);
    }
    EXPECT_EQ(ops.GetColorTransform(), &first);

    // A context gets its default transform back: the scope's transform must
    // not stay installed after it is gone.
    CGraphicOps bare;
    {
        // Declared before the guard and so destroyed after it: the context has let go of the
        // transform by the time it dies.
        GR_GraphicOpsWashColorTransform scoped(0.5f);
        GR_ColorTransformAutoSetter setter(bare);
        setter.Set(&scoped);
    }
    EXPECT_EQ(bare.GetColorTransform(), CGraphicOps::DefaultColorTransform());
}

} // namespace
