/*
 * Checks colour blending and the conversions between packed RGB, HSV and HLS, partly against
 * tables and partly against a plain calculation repeated here. Packed colours hold red in the
 * lowest byte, then green, then blue, with the top byte ignored on input. Blending is tested one
 * colour at a time and in bulk, and both must agree exactly; the HSV and HLS values are compared
 * as floats with a small tolerance.
 */
#include "UT_ColorConversion.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Red goes lowest, so Rgb(10, 20, 30) is 0x1E140A and a literal 0xFF0000 is blue.
constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b)
{
    return r | g << 8 | b << 16;
}

TEST(UTColorConversion, BlendColorTruncatesEachProductOnItsOwn)
{
    struct Case
    {
        uint32_t base;
        CM_Rgba colour;
        uint32_t expected;
    };
    // At alpha 128 the base keeps 127/255 of its value, so white under black gives 127, or 0x7F,
    // and white over black gives 128, or 0x80.
    const Case cases[] = {
        {0xFFFFFF, CM_Rgba(0, 0, 0, 128), 0x7F7F7F},
        {0x000000, CM_Rgba(255, 255, 255, 128), 0x808080},
        {Rgb(10, 20, 30), CM_Rgba(200, 100, 50, 255), Rgb(200, 100, 50)},
        {Rgb(10, 20, 30), CM_Rgba(200, 100, 50, 0), Rgb(10, 20, 30)},
        // The base's top byte plays no part and the result's stays 0.
        {0xAB000000u | Rgb(10, 20, 30), CM_Rgba(200, 100, 50, 0), Rgb(10, 20, 30)},
    };
    for (const Case& c : cases) {
        // Starting from a filled word shows that the function overwrites all of it, top byte
        // included.
        uint32_t result = 0xDEADBEEF;
        BlendColor(c.base, c.colour, result);
        EXPECT_EQ(result, c.expected) << std::hex << c.base;
    }
}

// Every alpha and channel value against the weights worked out at run
// time, (255 - a) / 255 and a / 255 in single precision; many colours at once
// give what one at a time gives.
TEST(UTColorConversion, BlendColorMatchesItsWeightsForEveryAlphaAndChannel)
{
    for (uint32_t base : {0xFFFFFFu, 0xD2D2D2u, Rgb(0, 77, 254)}) {
        std::vector<CM_Rgba> colours;
        for (int alpha = 0; alpha < 256; ++alpha)
            for (int c = 0; c < 256; ++c)
                colours.emplace_back(uint8_t(c), uint8_t(255 - c), uint8_t(c / 2), uint8_t(alpha));
        std::vector<uint32_t> many(colours.size());
        // Each base is blended with 65536 colours: every alpha with every red value, while green
        // runs backwards and blue at half speed.
        BlendColors(base, colours.data(), colours.size(), many.data());
        int wrong = 0;
        for (size_t i = 0; i < colours.size(); ++i) {
            const CM_Rgba& colour = colours[i];
            // Reading through volatile keeps the compiler from working out the weights in advance.
            volatile float alpha = float(colour.m_alpha);
            const float ia = (255.0f - alpha) / 255.0f;
            const float fa = alpha / 255.0f;
            // Each product is cut to an integer before the sum. For 10 under 200 at alpha 128 that
            // is 4 + 100 = 104, where cutting the sum 105.37 would give 105.
            const auto mix = [&](uint32_t under, uint8_t over) {
                return uint32_t(int32_t(float(under) * ia) + int32_t(float(over) * fa)) & 0xFFu;
            };
            const uint32_t expected = mix(base & 0xFF, colour.m_red) | mix((base >> 8) & 0xFF, colour.m_green) << 8
                | mix((base >> 16) & 0xFF, colour.m_blue) << 16;
            uint32_t one = 0;
            BlendColor(base, colour, one);
            if (one != expected || many[i] != expected)
                ++wrong;
            // The check passes by itself once more than three colours are wrong, which limits the
            // output to three messages a base; the count after the loop still fails the test.
            EXPECT_TRUE(wrong > 3 || (one == expected && many[i] == expected))
                << std::hex << "base " << base << " colour " << colour.Packed() << ": " << one << " / " << many[i]
                << " instead of " << expected;
        }
        EXPECT_EQ(wrong, 0) << std::hex << base;
    }
}

TEST(UTColorConversion, HsvToRgbFollowsTheSectorTable)
{
    struct Case
    {
        HSV hsv;
        uint32_t expected;
    };
    // Channels are cut, not rounded: value 0.5 gives 127.5 and so 0x7F. Hue 30 at saturation 0.5
    // lies halfway through its sector, so green is 0.75 * 255 = 191.25, cut to 191. Hue 360 is red
    // again, but 420 is not wrapped and gives 0.
    const Case cases[] = {
        {{0, 1, 1}, 0x0000FF},
        {{120, 1, 1}, 0x00FF00},
        {{240, 1, 1}, 0xFF0000},
        {{360, 1, 1}, 0x0000FF},
        {{0, 0, 0.5f}, 0x7F7F7F},
        {{0, 0, 1}, 0xFFFFFF},
        {{30, 0.5f, 1}, Rgb(255, 191, 127)},
        {{420, 1, 1}, 0},
    };
    for (const Case& c : cases) {
        uint32_t result = 0xDEADBEEF;
        HSVtoRGB(c.hsv, result);
        EXPECT_EQ(result, c.expected) << c.hsv.hue << " " << c.hsv.saturation << " " << c.hsv.value;
    }
}

TEST(UTColorConversion, RgbToHsvOfPrimariesAndGreys)
{
    struct Case
    {
        uint32_t colour;
        HSV expected;
    };
    // Greys have hue and saturation 0, and 0x80 gives the value 128 / 255. Magenta lies 60 degrees
    // before red, which is expected as 300 and not as -60.
    const Case cases[] = {
        {Rgb(255, 0, 255), {300, 1, 1}},
        {0x000000, {0, 0, 0}},
        {0xFFFFFF, {0, 0, 1}},
        {0x808080, {0, 0, 0.50196081f}},
        {Rgb(0, 255, 0), {120, 1, 1}},
        {Rgb(0, 0, 255), {240, 1, 1}},
        // Red wins a tie with green.
        {Rgb(255, 255, 0), {60, 1, 1}},
        // The top byte is ignored.
        {0xFF000000u | Rgb(255, 0, 0), {0, 1, 1}},
    };
    for (const Case& c : cases) {
        HSV result;
        RGBtoHSV(c.colour, result);
        EXPECT_FLOAT_EQ(result.hue, c.expected.hue) << std::hex << c.colour;
        EXPECT_FLOAT_EQ(result.saturation, c.expected.saturation) << std::hex << c.colour;
        EXPECT_FLOAT_EQ(result.value, c.expected.value) << std::hex << c.colour;
    }
}

TEST(UTColorConversion, RgbToHlsOfRedsAndGreys)
{
    struct Case
    {
        uint32_t colour;
        HLS expected;
    };
    // The expected values stand in the order hue, saturation, lightness, unlike the letters of the
    // type's name. Lightness is the mean of the largest and smallest channel: (255 + 127) / 510
    // gives 0.749 in the second case.
    const Case cases[] = {
        {Rgb(255, 0, 0), {0, 1, 0.5f}},
        {Rgb(255, 127, 127), {0, 1, 0.74901962f}},
        {Rgb(90, 90, 90), {0, 0, 90.0f / 255.0f}},
        {Rgb(0, 0, 255), {240, 1, 0.5f}},
    };
    for (const Case& c : cases) {
        HLS result;
        RGBtoHLS(c.colour, result);
        EXPECT_FLOAT_EQ(result.hue, c.expected.hue) << std::hex << c.colour;
        EXPECT_FLOAT_EQ(result.saturation, c.expected.saturation) << std::hex << c.colour;
        EXPECT_FLOAT_EQ(result.lightness, c.expected.lightness) << std::hex << c.colour;
    }
}

} // namespace
