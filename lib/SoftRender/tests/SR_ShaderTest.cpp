/*
 * Checks the colours that gradient, constant and bitmap shaders give at single points, against
 * values worked out by hand or by a plain linear search. Points go in through ShadeAt, and most
 * results are compared by ExpectColour with colours already multiplied by their alpha, channels
 * running to 255 and alpha to 1. Where the input has no meaningful colour, such as a singular
 * matrix or an infinite coordinate, the tests mostly ask only for finite results in range. Bitmap
 * shaders are handed a pointer to a texture manager, so those tests declare the manager first and
 * it is destroyed last.
 */
#include "SR_BitMapShader.h"
#include "SR_GradientShader.h"
#include "SR_TextureManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

using Stops = std::vector<SR_GradientShader::ColourPos>;

// Opaque, so multiplying by alpha leaves their channels unchanged and expected values can be read
// straight off the mix of two stops.
const SR_ColourNonPreMul kRed(255.0f, 0.0f, 0.0f, 1.0f);
const SR_ColourNonPreMul kGreen(0.0f, 255.0f, 0.0f, 1.0f);
const SR_ColourNonPreMul kBlue(0.0f, 0.0f, 255.0f, 1.0f);

// With default matrices a linear gradient takes x as its parameter, which is why y may be left
// out. It shades without Lock and Unlock; a caller that wants the texture held across several
// points must lock the shader itself.
SR_Colour ShadeAt(const SR_Shader& shader, double x, double y = 0.0)
{
    SR_Colour c;
    shader.Shade({x, y}, c);
    return c;
}

// The colour is premultiplied, so a half transparent red is expected as 127.5, not 255. The
// tolerance is wider for the channels than for alpha because their scale is 255 times larger.
void ExpectColour(const SR_Colour& c, float red, float green, float blue, float alpha)
{
    EXPECT_NEAR(c.m_red, red, 1e-3f);
    EXPECT_NEAR(c.m_green, green, 1e-3f);
    EXPECT_NEAR(c.m_blue, blue, 1e-3f);
    EXPECT_NEAR(c.m_alpha, alpha, 1e-4f);
}

TEST(SRGradientShader, DescendingStopsShadeAsAscending)
{
    const SR_GradientShaderDual up({}, {}, {{kRed, 2.0f}, {kBlue, 6.0f}}, false);
    const SR_GradientShaderDual down({}, {}, {{kBlue, 6.0f}, {kRed, 2.0f}}, false);
    // Points before, on, between and beyond the stops, so the clamped ends are compared as well as
    // the mix.
    for (double t : {0.0, 2.0, 3.0, 5.5, 6.0, 9.0}) {
        const SR_Colour a = ShadeAt(up, t);
        const SR_Colour b = ShadeAt(down, t);
        EXPECT_FLOAT_EQ(a.m_red, b.m_red) << t;
        EXPECT_FLOAT_EQ(a.m_blue, b.m_blue) << t;
    }
    // Guards against both orders being wrong alike: (3 - 2) / (6 - 2) is 0.25, so red is 0.75 *
    // 255 = 191.25 and blue 0.25 * 255 = 63.75.
    ExpectColour(ShadeAt(up, 3.0), 191.25f, 0.0f, 63.75f, 1.0f);
}

TEST(SRGradientShader, RadialUsesDistanceFromOrigin)
{
    const SR_ColourNonPreMul black(0.0f, 0.0f, 0.0f, 1.0f);
    const SR_ColourNonPreMul white(250.0f, 250.0f, 250.0f, 1.0f);
    const SR_GradientShaderDual dual({}, {}, {{black, 0.0f}, {white, 10.0f}}, true);
    // The point (3, 4) is 5 from the origin, halfway to the stop at 10, hence half of 250.
    ExpectColour(ShadeAt(dual, 3.0, 4.0), 125.0f, 125.0f, 125.0f, 1.0f);
    const SR_GradientShaderMultiple multiple({}, {}, {{black, 0.0f}, {white, 10.0f}, {black, 20.0f}}, true);
    // Negative x gives the same distance of 5, which falls in the first of the two pairs of stops.
    ExpectColour(ShadeAt(multiple, -3.0, 4.0), 125.0f, 125.0f, 125.0f, 1.0f);
}

TEST(SRGradientShader, MultipleStopsFindTheirPair)
{
    const SR_GradientShaderMultiple three({}, {}, {{kRed, 0.0f}, {kGreen, 1.0f}, {kBlue, 2.0f}}, false);
    // Outside the stops the end colours hold. At 1.25 the pair is green and blue with a fraction
    // of 0.25, giving 191.25 green and 63.75 blue; at 1.0 exactly the middle stop shows alone.
    const struct
    {
        double t;
        float red, green, blue;
    } cases[] = {{-5.0, 255, 0, 0}, {0.0, 255, 0, 0}, {0.5, 127.5f, 127.5f, 0}, {1.0, 0, 255, 0},
        {1.25, 0, 191.25f, 63.75f}, {2.0, 0, 0, 255}, {7.0, 0, 0, 255}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        ExpectColour(ShadeAt(three, c.t), c.red, c.green, c.blue, 1.0f);
    }
}

TEST(SRGradientShader, TreeAgreesWithLinearSearch)
{
    // Counts from one stop to nine cover full and lopsided search trees. Positions are the squares
    // 0, 1, 4, 9 and so on, so the gaps differ and a stop's index cannot pass for its position.
    for (int count = 1; count <= 9; ++count) {
        Stops stops;
        for (int i = 0; i < count; ++i)
            stops.push_back(
                {SR_ColourNonPreMul(float(i * 20), float(255 - i * 25), float(i % 3 * 100), 1.0f), float(i * i)});
        const SR_GradientShaderMultiple shader({}, {}, stops, false);
        for (double t = -2.0; t < count * count + 2.0; t += 0.37) {
            // Left of the first stop no interval below matches, so this first colour stands.
            SR_ColourNonPreMul expected = stops.front().m_colour;
            if (t >= stops.back().m_position)
                expected = stops.back().m_colour;
            else
                for (int i = 1; i < count; ++i)
                    if (t >= stops[i - 1].m_position && t < stops[i].m_position) {
                        // The interval is closed below and open above, so it is never empty and
                        // the division is never by zero. The parameter is narrowed to float before
                        // subtracting, as the positions are floats.
                        const float f
                            = (float(t) - stops[i - 1].m_position) / (stops[i].m_position - stops[i - 1].m_position);
                        Mix(stops[i - 1].m_colour, stops[i].m_colour, f, expected);
                    }
            SCOPED_TRACE(testing::Message() << count << " stops at " << t);
            ExpectColour(ShadeAt(shader, t), expected.m_red, expected.m_green, expected.m_blue, 1.0f);
        }
    }
}

TEST(SRGradientShader, StopsAtOnePositionMakeAHardEdge)
{
    const SR_GradientShaderMultiple multiple({}, {}, {{kRed, 0.0f}, {kGreen, 1.0f}, {kBlue, 1.0f}}, false);
    // On the shared position the later of the two stops wins, so green is never seen there.
    ExpectColour(ShadeAt(multiple, 1.0), 0.0f, 0.0f, 255.0f, 1.0f);
    // Just below the edge the mix is still between red and green: 0.001 * 255 = 0.255 red is left
    // and no blue leaks in.
    ExpectColour(ShadeAt(multiple, 0.999), 0.255f, 254.745f, 0.0f, 1.0f);
    const SR_GradientShaderDual dual({}, {}, {{kRed, 1.0f}, {kBlue, 1.0f}}, false);
    ExpectColour(ShadeAt(dual, 1.0), 0.0f, 0.0f, 255.0f, 1.0f);
    ExpectColour(ShadeAt(dual, 1.5), 255.0f, 0.0f, 0.0f, 1.0f);
}

TEST(SRGradientShader, UnsortedStopsAreOrdered)
{
    const SR_GradientShaderMultiple shader({}, {}, {{kBlue, 2.0f}, {kRed, 0.0f}, {kGreen, 1.0f}}, false);
    ExpectColour(ShadeAt(shader, 1.0), 0.0f, 255.0f, 0.0f, 1.0f);
    // Left of all the stops the colour is that of the lowest position, red, although blue is
    // listed first.
    ExpectColour(ShadeAt(shader, -1.0), 255.0f, 0.0f, 0.0f, 1.0f);
}

TEST(SRGradientShader, NoStopsOrSingularMatrixStayFinite)
{
    const SR_GradientShaderMultiple none({}, {}, {}, false);
    // Without stops the result is opaque black, not transparent; the radial shader below must give
    // the same.
    ExpectColour(ShadeAt(none, 3.0), 0.0f, 0.0f, 0.0f, 1.0f);
    const SR_GradientShaderDual dualNone({}, {}, {}, true);
    ExpectColour(ShadeAt(dualNone, 3.0), 0.0f, 0.0f, 0.0f, 1.0f);

    SR_Matrix collapse(SR_Matrix::SCALE, 0.0, 0.0, 0.0);
    collapse.m[3][3] = 0.0; // every pixel maps to 0 / 0
    for (bool radial : {false, true}) {
        const SR_GradientShaderDual dual({}, collapse, {{kRed, 0.0f}, {kBlue, 1.0f}}, radial);
        const SR_GradientShaderMultiple multiple({}, collapse, {{kRed, 0.0f}, {kBlue, 1.0f}, {kGreen, 2.0f}}, radial);
        // The casts give both shaders one pointer type, which the braced list needs to be deduced.
        for (const SR_Shader* s : {static_cast<const SR_Shader*>(&dual), static_cast<const SR_Shader*>(&multiple)}) {
            const SR_Colour c = ShadeAt(*s, 5.0, 5.0);
            EXPECT_TRUE(std::isfinite(c.m_red) && std::isfinite(c.m_blue) && std::isfinite(c.m_alpha));
        }
    }
}

TEST(SRShader, HalfAlphaLeavesConstantOpaqueAndHalvesGradient)
{
    // A constant shader ignores the multiplicative alpha: it stays opaque in both what it reports
    // and what it shades.
    SR_ConstantShader constant(SR_Colour(200.0f, 100.0f, 0.0f, 1.0f));
    constant.SetMultiplicativeColourTransform(1.0f, 1.0f, 1.0f, 0.5f);
    EXPECT_TRUE(constant.IsConstant());
    EXPECT_FALSE(constant.MayBeTransparent());
    ExpectColour(ShadeAt(constant, 9.0), 200.0f, 100.0f, 0.0f, 1.0f);

    SR_GradientShaderDual gradient({}, {}, {{kRed, 0.0f}, {kBlue, 1.0f}}, false);
    EXPECT_FALSE(gradient.MayBeTransparent());
    gradient.SetMultiplicativeColourTransform(1.0f, 1.0f, 1.0f, 0.5f);
    EXPECT_TRUE(gradient.MayBeTransparent());
    // The halved alpha also scales the channels: 255 * 0.5 = 127.5 at the red end, and 127.5 * 0.5
    // = 63.75 each of red and blue midway.
    ExpectColour(ShadeAt(gradient, -1.0), 127.5f, 0.0f, 0.0f, 0.5f);
    ExpectColour(ShadeAt(gradient, 0.5), 63.75f, 0.0f, 63.75f, 0.5f);
}

TEST(SRShader, ColourTransformAlphaRules)
{
    // Both stops are the same colour, so the position does not matter and only the transform
    // changes the result.
    SR_GradientShaderDual gradient({}, {},
        {{SR_ColourNonPreMul(100.0f, 50.0f, 10.0f, 0.5f), 0.0f},
            {SR_ColourNonPreMul(100.0f, 50.0f, 10.0f, 0.5f), 1.0f}},
        false);
    EXPECT_TRUE(gradient.MayBeTransparent());
    ExpectColour(ShadeAt(gradient, 0.5), 50.0f, 25.0f, 5.0f, 0.5f);
    const struct
    {
        float mulAlpha, addAlpha;
        SR_Colour expected;
    } cases[] = {
        {1.0f, -0.5f, SR_Colour(0.0f, 0.0f, 0.0f, 0.0f)}, // a <= 0: nothing
        {1.0f, 0.75f, SR_Colour(220.0f, 60.0f, 30.0f, 1.0f)}, // a >= 1: not multiplied
        {1.0f, 0.0f, SR_Colour(110.0f, 30.0f, 15.0f, 0.5f)},
    };
    for (const auto& c : cases) {
        // Both transforms are set again in each round, so nothing carries over from the case
        // before. They act on the colour before it is multiplied by alpha: red is 100 * 2 + 20 =
        // 220, and with alpha 0.5 it ends as 110. With 0.75 added, alpha reaches 1.25, is held at
        // 1, and red stays 220.
        gradient.SetMultiplicativeColourTransform(2.0f, 1.0f, 1.0f, c.mulAlpha);
        gradient.SetAdditiveColourTransform(20.0f, 10.0f, 20.0f, c.addAlpha);
        SCOPED_TRACE(c.addAlpha);
        ExpectColour(
            ShadeAt(gradient, 0.5), c.expected.m_red, c.expected.m_green, c.expected.m_blue, c.expected.m_alpha);
    }
}

// A 4 x 2 map: column x has red 10 + 60x, the top row green 0, the bottom
// row green 200.
BM_PixelMap<BM_PixelBgra32> Columns()
{
    BM_PixelMap<BM_PixelBgra32> map(4, 2);
    // The initialiser runs blue, green, red, alpha. Red peaks at 10 + 60 * 3 = 190, so it fits its
    // byte.
    for (unsigned y = 0; y < 2; ++y)
        for (unsigned x = 0; x < 4; ++x)
            map.SetPixelAt(x, y, BM_PixelBgra32 {0, uint8_t(y * 200), uint8_t(10 + 60 * x), 255});
    return map;
}

TEST(SRBitMapShader, TilingWrapsAndUntiledOutsideIsTransparent)
{
    SR_TextureManager manager;
    const BM_PixelMap<BM_PixelBgra32> map = Columns();
    const SR_BitMapShader tiled({}, {}, {}, &map, true, false, &manager);
    const SR_BitMapShader once({}, {}, {}, &map, false, false, &manager);
    // u = -0.25 is u = 0.75: column 3.
    ExpectColour(ShadeAt(tiled, -0.25, 0.9), 190.0f, 0.0f, 0.0f, 1.0f);
    // 2.25 wraps to 0.25, and 0.25 * 4 columns is column 1, red 70.
    ExpectColour(ShadeAt(tiled, 2.25, 0.9), 70.0f, 0.0f, 0.0f, 1.0f);
    // Outside an untiled map all four components are zero, so nothing of the edge texel is smeared
    // outwards; the next check does the same for v.
    ExpectColour(ShadeAt(once, -0.25, 0.9), 0.0f, 0.0f, 0.0f, 0.0f);
    ExpectColour(ShadeAt(once, 0.5, 1.5), 0.0f, 0.0f, 0.0f, 0.0f);
    // v runs upwards: a low v reads the bottom row.
    ExpectColour(ShadeAt(once, 0.3, 0.1), 70.0f, 200.0f, 0.0f, 1.0f);
    ExpectColour(ShadeAt(once, 0.3, 0.9), 70.0f, 0.0f, 0.0f, 1.0f);
}

// The manager keeps textures after their shaders and bitmaps are gone: a
// texture sampled outside Lock and Unlock must still let go of the bitmap
// when its last shader goes, before the bitmap is freed and the manager
// frees the texture.
TEST(SRBitMapShader, ShaderGoneLeavesItsBitmapUnpinned)
{
    SR_TextureManager manager;
    // Nearest, and bilinear at full size (a footprint under one texel).
    const GR_Matrix2x3 fine({1e-3, 0.0}, {0.0, 1e-3}, {});
    for (bool filtered : {false, true}) {
        SCOPED_TRACE(filtered);
        auto map = std::make_unique<BM_PixelMap<BM_PixelBgra32>>(Columns());
        // The memory cache may hold references of its own.
        const int32_t idle = map->GetCacheablePtr().GetRefCount();
        {
            const SR_BitMapShader shader(fine, {}, {}, map.get(), true, filtered, &manager);
            ShadeAt(shader, 100.0, 100.0);
            // Sampling outside a lock takes exactly one reference, and it outlasts the call, so
            // the shader's end has to give it back.
            EXPECT_EQ(map->GetCacheablePtr().GetRefCount(), idle + 1);
        }
        EXPECT_EQ(map->GetCacheablePtr().GetRefCount(), idle);
        map.reset();
        manager.AdjustMemory(0);
    }
    manager.Purge();
    // With no shader left, purging must leave no texture behind.
    EXPECT_TRUE(manager.GetList().empty());
}

TEST(SRBitMapShader, NonFiniteAndHugeCoordinatesReadNothingOutside)
{
    SR_TextureManager manager;
    const BM_PixelMap<BM_PixelBgra32> map = Columns();
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (bool tile : {false, true})
        for (bool filtered : {false, true}) {
            const SR_BitMapShader shader({}, {}, {}, &map, tile, filtered, &manager);
            // Besides the non-finite values, 3e9 is beyond a 32-bit int and 1e300 beyond a 64-bit
            // one, where a bare conversion from double is undefined.
            for (double x : {inf, -inf, nan, 1e300, -1e300, 3e9, -3e9}) {
                const SR_Colour c = ShadeAt(shader, x, 0.5);
                EXPECT_TRUE(std::isfinite(c.m_red) && c.m_alpha >= 0.0f && c.m_alpha <= 1.0f) << x;
            }
        }
    SR_Matrix singular(SR_Matrix::SCALE, 0.0, 0.0, 0.0);
    singular.m[3][3] = 0.0;
    const SR_BitMapShader collapsed({}, singular, {}, &map, true, true, &manager);
    // A point that maps to 0 / 0 has no texel, so it is transparent even with tiling on.
    EXPECT_EQ(ShadeAt(collapsed, 1.0, 1.0).m_alpha, 0.0f);
}

TEST(SRBitMapShader, FootprintComesFromTheScreenAndTextureMatrices)
{
    SR_TextureManager manager;
    BM_PixelMap<BM_PixelBgra32> map(100, 50);
    // Each pixel step moves half the texture.
    const GR_Matrix2x3 half({0.5, 0.0}, {0.0, 0.5}, {});
    const SR_BitMapShader shader(half, {}, {}, &map, false, true, &manager);
    // The footprint is the share of the texture that one pixel step covers, independent of the
    // map's 100 x 50 texels.
    EXPECT_FLOAT_EQ(shader.GetFootprintU(), 0.5f);
    EXPECT_FLOAT_EQ(shader.GetFootprintV(), 0.5f);
    auto* filtered = dynamic_cast<SR_TextureFiltered*>(shader.GetTexture());
    ASSERT_NE(filtered, nullptr);
    // A step of half the texture means the whole of it spans 1 / 0.5 = 2 pixels each way, which is
    // the size of the reduced copy.
    EXPECT_EQ(filtered->GetTargetWidth(), 2u);
    EXPECT_EQ(filtered->GetTargetHeight(), 2u);
    EXPECT_TRUE(shader.MayBeTransparent());
}

TEST(SRBitMapShader, RandomMatricesAndPointsStayInRange)
{
    // The fixed seed makes a failing round repeatable.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> any(-1e3, 1e3);
    SR_TextureManager manager;
    manager.AdjustMemory(64);
    const BM_PixelMap<BM_PixelBgra32> map = Columns();
    for (int round = 0; round < 200; ++round) {
        SR_Matrix screen;
        // About a quarter of the entries are zero, so singular and projective matrices turn up
        // among the ordinary ones; the others lie within 10 of zero.
        for (auto& row : screen.m)
            for (double& e : row)
                e = random() % 4 == 0 ? 0.0 : any(random) / 100.0;
        const GR_Matrix2x3 texture({any(random), any(random)}, {any(random), any(random)}, {});
        // The remainders by 2 and by 3 go through all four pairings of tiling and filtering every
        // six rounds.
        SR_BitMapShader shader(texture, screen, {}, &map, round % 2 == 0, round % 3 == 0, &manager);
        shader.Lock();
        for (int i = 0; i < 20; ++i) {
            const SR_Colour c = ShadeAt(shader, any(random), any(random));
            ASSERT_TRUE(std::isfinite(c.m_red) && std::isfinite(c.m_green) && std::isfinite(c.m_blue));
            ASSERT_TRUE(c.m_alpha >= 0.0f && c.m_alpha <= 1.0f);
        }
        shader.Unlock();
    }
}

} // namespace
