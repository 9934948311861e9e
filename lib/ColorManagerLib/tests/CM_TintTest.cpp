/*
 * Checks the tint arithmetic on single colours, then its use on whole palettes. The first tests
 * call the blend and offset functions directly with tables of inputs and exact results, which pin
 * down rounding, clamping and hue wrapping. The palette tests run CM_Palette::Tint, which reads
 * colours from a source palette, usually an untouched copy, and writes the results to the palette
 * it is called on. They cover which entries, styles and markers are changed and what happens when
 * the two palettes no longer match.
 */
#include "CM_Tint.h"
#include "CM_Color.h"
#include "CM_Palette.h"
#include "CM_TestSupport.h"
#include "CM_Texture.h"
#include "DB_CopyObject.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

CM_Color* Solid(const CM_StyleId& style, const CM_Rgba& c)
{
    auto* colour = new CM_Color(style, UT_String(u"c"), CM_Color::kSolid, -1, false);
    colour->AddColorMarker(style, CM_GradientData(0.0, c));
    return colour;
}

// The cast is to a reference, so an entry that is not a CM_Color, such as a texture, throws
// std::bad_cast and does not yield null.
const CM_Color& ColourAt(const CM_Palette& palette, size_t i)
{
    return dynamic_cast<const CM_Color&>(*palette.GetColorAt(i));
}

// The untouched copy the tint dialogs keep: same ids, same styles.
std::unique_ptr<CM_Palette> CopyOf(const CM_Palette& palette)
{
    CM_Palette* copy = nullptr;
    // Keeping the ids matters: Tint pairs the entries of the two palettes by them.
    DB_CopyObject(&palette, copy, nullptr, AS_DopeSheetId());
    return std::unique_ptr<CM_Palette>(copy);
}

CM_Rgba Offset(const CM_TintOffsetParam& param, CM_Rgba colour)
{
    CM_TintOffsetFunc(param, false).GetRgbaColor(colour);
    return colour;
}

CM_TintOffsetParam Rgb(int32_t red, int32_t green, int32_t blue, int32_t alpha, float amount = 1.0f)
{
    CM_TintOffsetParam p;
    p.m_mode = CM_TintOffsetParam::kRgb;
    p.m_amount = amount;
    p.m_alphaOffset = alpha;
    p.m_rgb = {red, green, blue};
    return p;
}

CM_TintOffsetParam Hsv(float hue, float saturation, float value, float amount = 1.0f)
{
    CM_TintOffsetParam p;
    p.m_mode = CM_TintOffsetParam::kHsv;
    p.m_amount = amount;
    p.m_hsv = {hue, saturation, value};
    return p;
}

TEST(CMTint, BlendRoundsEachPartDownAndCapsAt255)
{
    struct Case
    {
        uint8_t tint, channel;
        int32_t percentage;
        uint8_t expected;
    };
    // Each part is cut to a whole number before adding: 255 * 33 / 100 = 84.15 and 255 * 67 / 100
    // = 170.85 give 84 + 170 = 254, not 255. For -50 the channel's share is 150 percent, so 100
    // becomes 150 and 255 is capped. In the last row 255 * 2000000000 exceeds 32 bits, and the
    // result must still be 255.
    const Case cases[] = {
        {255, 255, 33, 254}, // 84 + 170
        {10, 200, 0, 200},
        {10, 200, 100, 10},
        {100, 51, 50, 75}, // 50 + 25.5
        {255, 0, 200, 255}, // beyond 100: capped, never wrapped
        {0, 255, -50, 255},
        {200, 100, -50, 150}, // the negative tint part counts as 0
        {255, 255, 2000000000, 255},
    };
    // The casts in the message matter because a uint8_t would be printed as a character.
    for (const Case& c : cases)
        EXPECT_EQ(Blend(c.tint, c.channel, c.percentage), c.expected)
            << int(c.tint) << " " << int(c.channel) << " " << c.percentage;
}

TEST(CMTint, RgbOffsetsScaleByAmountAndClamp)
{
    struct Case
    {
        CM_TintOffsetParam param;
        CM_Rgba in, expected;
    };
    // The amount scales alpha as well, and the fraction is dropped only after adding: 255 - 55 *
    // 0.5 = 227.5 gives 227. Cutting the offset to -27 first would give 228.
    const Case cases[] = {
        {Rgb(-300, 300, 0, 0), CM_Rgba(100, 100, 100, 255), CM_Rgba(0, 255, 100, 255)},
        {Rgb(100, -100, 10, -55, 0.5f), CM_Rgba(0, 200, 7, 255), CM_Rgba(50, 150, 12, 227)},
        {Rgb(1, 0, 0, 300), CM_Rgba(254, 0, 0, 0), CM_Rgba(255, 0, 0, 255)},
        {Rgb(3, 0, 0, 0, 0.5f), CM_Rgba(10, 0, 0, 255), CM_Rgba(11, 0, 0, 255)}, // 11.5 truncated
    };
    for (const Case& c : cases)
        EXPECT_EQ(Offset(c.param, c.in), c.expected) << c.param.m_rgb.m_red << " " << c.param.m_amount;
}

TEST(CMTint, HsvHueWrapsByTheRemainderOf361)
{
    // Red has alpha 200 so that a conversion which resets alpha to 255 would be caught.
    const CM_Rgba red(255, 0, 0, 200), green(0, 255, 0, 255), blue(0, 0, 255, 255);
    struct Case
    {
        const char* what;
        CM_TintOffsetParam param;
        CM_Rgba in, expected;
    };
    // A hue of 9 gives green 255 * 9 / 60 = 38.25, cut to 38; a hue of 10 gives 42.5, cut to 42.
    // Negative hues go up by 360, not 361: -10 becomes 350 with blue 42, where 351 would give 38.
    const Case cases[] = {
        // 240 + 130 = 370 gives hue 9 (modulo 360 would give 10: 255, 42, 0).
        {"370 -> 9", Hsv(130, 0, 0), blue, CM_Rgba(255, 38, 0, 255)},
        {"-10 -> 350", Hsv(-10, 0, 0), red, CM_Rgba(255, 0, 42, 200)},
        {"360 stays, the colour of 0", Hsv(360, 0, 0), red, red},
        {"361 -> 0", Hsv(241, 0, 0), green, CM_Rgba(255, 0, 0, 255)},
        {"amount halves the hue offset", Hsv(20, 0, 0, 0.5f), red, CM_Rgba(255, 42, 0, 200)},
        {"saturation clamps at 0", Hsv(0, -5, 0), red, CM_Rgba(255, 255, 255, 200)},
        {"value clamps at 1", Hsv(0, 0, 3), CM_Rgba(0, 0, 0, 255), CM_Rgba(255, 255, 255, 255)},
        {"value clamps at 0", Hsv(0, 0, -3), blue, CM_Rgba(0, 0, 0, 255)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Offset(c.param, c.in), c.expected) << c.what;
}

TEST(CMTint, HsvModeTakesAlphaOffsetAndAnyNonZeroMode)
{
    CM_TintOffsetParam p = Hsv(120, 0, 0);
    // Red at hue 0 moves by 120 to green, so 7 is handled like kHsv. Alpha is 255 - 300 = -45,
    // clamped to 0.
    p.m_mode = 7;
    p.m_alphaOffset = -300;
    EXPECT_EQ(Offset(p, CM_Rgba(255, 0, 0, 255)), CM_Rgba(0, 255, 0, 0));
}

class CMTintPalette : public ::testing::Test
{
protected:
    // Set up with the fixture, so the configuration and framework are in place before a test body
    // builds its palette.
    cmtest::ColorEnvironment m_env;
};

TEST_F(CMTintPalette, RecoloursEveryMarkerOfTheCurrentStyleOnly)
{
    CM_Palette palette(UT_String(u"P"), UT_String(u"T0"));
    const CM_StyleId first = palette.GetCurrentStyleId();
    // Entry 0 is a texture without markers. Tint has to pass over it, and the checks below start
    // at entry 1.
    palette.AddColor(new CM_Texture(first, UT_String(u"tex"), nullptr, false));
    palette.AddColor(Solid(first, CM_Rgba(10, 20, 30, 40)));
    auto* gradient = new CM_Color(first, UT_String(u"g"), CM_Color::kLinearGradient, -1, false);
    for (double at : {0.0, 0.4, 1.0})
        gradient->AddColorMarker(first, CM_GradientData(at, CM_Rgba(uint8_t(at * 100), 0, 0, 255)));
    palette.AddColor(gradient);
    // Clone makes the new style the current one, so the ids read before and after it differ and
    // Tint works on the second.
    palette.Clone(UT_String(u"T1"));
    const CM_StyleId second = palette.GetCurrentStyleId();
    // Copied by value, since a reference would show the tinted markers later.
    const CM_GradientValue before = ColourAt(palette, 2).GetVersion(second);
    const CM_GradientValue otherStyle = ColourAt(palette, 2).GetVersion(first);

    // A palette may be its own source: each marker is read before written.
    const CM_Rgba tint(200, 100, 0, 255);
    // At 100 percent the result is the tint itself, alpha included: the 40 of entry 1 becomes 255.
    CM_TintBlendFunc full(tint, 100, true);
    palette.Tint(&palette, &full);

    for (size_t i : {1, 2}) {
        const CM_GradientValue& markers = ColourAt(palette, i).GetVersion(second);
        for (const CM_GradientData& m : markers)
            EXPECT_EQ(m.m_color, tint) << "entry " << i;
    }
    const CM_GradientValue after = ColourAt(palette, 2).GetVersion(second);
    ASSERT_EQ(after.size(), 3u);
    // Tinting replaces colours only; positions and marker ids must survive, as ids are what other
    // calls use to name a marker.
    for (size_t m = 0; m < after.size(); ++m) {
        EXPECT_EQ(after[m].m_position, before[m].m_position);
        EXPECT_EQ(after[m].m_markerId, before[m].m_markerId);
    }
    EXPECT_EQ(ColourAt(palette, 2).GetVersion(first).front().m_color, otherStyle.front().m_color);
    EXPECT_EQ(ColourAt(palette, 1).GetColor(first), CM_Rgba(10, 20, 30, 40));
}

TEST_F(CMTintPalette, PreviewsNeverAccumulateAndZeroRestores)
{
    CM_Palette palette(UT_String(u"P"), UT_String(u"T"));
    const CM_StyleId style = palette.GetCurrentStyleId();
    palette.AddColor(Solid(style, CM_Rgba(90, 180, 45, 128)));
    const auto copy = CopyOf(palette);
    // Each pass starts from the copy, not from the previous result, so 0 percent writes back the
    // original colour even after 30 and 60.
    for (int32_t percentage : {30, 60, 0}) {
        CM_TintBlendFunc blend(CM_Rgba(255, 255, 255, 255), percentage, false);
        palette.Tint(copy.get(), &blend);
    }
    EXPECT_EQ(ColourAt(palette, 0).GetColor(style), CM_Rgba(90, 180, 45, 128));

    CM_TintOffsetFunc offset(Rgb(10, 0, 0, 0), false);
    palette.Tint(copy.get(), &offset);
    // The same +10 a second time still gives 90 + 10 = 100; working on the palette's own colours
    // would give 110.
    palette.Tint(copy.get(), &offset);
    EXPECT_EQ(ColourAt(palette, 0).GetColor(style), CM_Rgba(100, 180, 45, 128));
}

// A copy that went apart from the palette must not be walked by index: the
// entries are paired by colour id and those only one side holds stay.
TEST_F(CMTintPalette, CopyOfAnotherSizeIsMatchedByColourId)
{
    struct Case
    {
        bool copyIsSmaller;
        std::vector<uint8_t> expectedReds;
    };
    // Red 10 is removed on one side. With the smaller copy it stays 10, while 20 and 30 become 21
    // and 31; pairing by index would have put 21 in its place. With the smaller palette, the
    // copy's extra entry is not added.
    const Case cases[] = {{true, {10, 21, 31}}, {false, {21, 31}}};
    for (const Case& c : cases) {
        CM_Palette palette(UT_String(u"P"), UT_String(u"T"));
        const CM_StyleId style = palette.GetCurrentStyleId();
        for (uint8_t red : {10, 20, 30})
            palette.AddColor(Solid(style, CM_Rgba(red, 0, 0, 255)));
        auto copy = CopyOf(palette);
        if (c.copyIsSmaller)
            copy->RemoveColor(size_t(0));
        else
            palette.RemoveColor(size_t(0));
        CM_TintOffsetFunc offset(Rgb(1, 0, 0, 0), true);
        palette.Tint(copy.get(), &offset);

        std::vector<uint8_t> reds;
        for (size_t i = 0; i < palette.GetColorCount(); ++i)
            reds.push_back(ColourAt(palette, i).GetColor(style).m_red);
        EXPECT_EQ(reds, c.expectedReds) << "smaller copy " << c.copyIsSmaller;
    }
}

TEST_F(CMTintPalette, FewerDestinationMarkersAreNeverPassed)
{
    CM_Palette palette(UT_String(u"P"), UT_String(u"T"));
    const CM_StyleId style = palette.GetCurrentStyleId();
    auto* gradient = new CM_Color(style, UT_String(u"g"), CM_Color::kLinearGradient, -1, false);
    for (double at : {0.0, 0.5, 1.0})
        gradient->AddColorMarker(style, CM_GradientData(at, CM_Rgba(1, 2, 3, 255)));
    palette.AddColor(gradient);
    // Copied before the marker is removed, so the source has three markers and the destination
    // two.
    const auto copy = CopyOf(palette);
    auto* target = dynamic_cast<CM_Color*>(palette.GetColorAt(0));
    target->RemoveColorMarker(style, target->GetVersion(style).back().m_markerId);

    CM_TintBlendFunc blend(CM_Rgba(9, 9, 9, 9), 100, true);
    palette.Tint(copy.get(), &blend);
    // The size must still be 2: the source's third marker is neither written past the end nor
    // added.
    ASSERT_EQ(target->Size(style), 2u);
    for (const CM_GradientData& m : target->GetVersion(style))
        EXPECT_EQ(m.m_color, CM_Rgba(9, 9, 9, 9));
}

} // namespace
