#include "SR_BitMapShader.h"
#include "SR_GradientShader.h"
#include "SR_TextureManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace {

using Stops = std::vector<SR_GradientShader::ColourPos>;

// Whether the first `count` colours of the span are the pixels' bit for
// bit; a failure names the first pixel that differs.
testing::AssertionResult SameColours(
    const std::vector<SR_Colour>& span, const std::vector<SR_Colour>& pixels, int count)
{
    for (int i = 0; i < count; ++i)
        if (std::memcmp(&span[std::size_t(i)], &pixels[std::size_t(i)], sizeof(SR_Colour)) != 0)
            return testing::AssertionFailure() << "pixel " << i;
    return testing::AssertionSuccess();
}

// A few rows of a shader through ShadeSpan and pixel by pixel through
// Shade, each row inside Lock and Unlock: the colours must agree bit for
// bit. Rows are longer than two of the blocks a shader works in (the
// bitmap shader's chunks, a multi-stop gradient's parameters) and start at
// whole and half pixels, left of the origin too, and between them (where
// x + i is not exact).
void ExpectSpansAsPixels(SR_Shader& shader)
{
    constexpr int kCount = 1100;
    for (const GR_Point2d first :
        {GR_Point2d {0.0, 0.0}, GR_Point2d {-37.5, 11.5}, GR_Point2d {5.0, -200.0}, GR_Point2d {0.1, 3.0}}) {
        std::vector<SR_Colour> span(kCount), pixels(kCount);
        shader.Lock();
        shader.ShadeSpan(first, kCount, span.data());
        shader.Unlock();
        shader.Lock();
        for (int i = 0; i < kCount; ++i)
            shader.Shade({first.m_x + i, first.m_y}, pixels[std::size_t(i)]);
        shader.Unlock();
        ASSERT_TRUE(SameColours(span, pixels, kCount)) << " of the row at " << first.m_x << ", " << first.m_y;
    }
}

SR_Matrix Projective()
{
    SR_Matrix m;
    m.m[0][3] = 0.002;
    m.m[1][3] = -0.001;
    return m;
}

// Screen and texture matrices that put many tiles and stops in a row.
struct Placement
{
    const char* name;
    GR_Matrix2x3 texture;
    SR_Matrix screen;
};

std::vector<Placement> Placements()
{
    return {{"small steps", GR_Matrix2x3({0.013, 0.004}, {-0.003, 0.011}, {0.2, -0.1}), {}},
        {"large steps", GR_Matrix2x3({0.21, -0.05}, {0.07, 0.19}, {-3.0, 2.0}), {}},
        {"projective", GR_Matrix2x3({0.02, 0.0}, {0.0, 0.02}, {}), Projective()},
        {"singular", GR_Matrix2x3({0.0, 0.0}, {0.0, 0.0}, {}), SR_Matrix(SR_Matrix::SCALE, 0.0, 0.0, 0.0)}};
}

// Those, with one whose parameter falls along a row, and finite numbers
// whose products and sums overflow (to infinity minus infinity on some
// rows), and infinite ones.
std::vector<Placement> GradientPlacements()
{
    std::vector<Placement> placements = Placements();
    placements.push_back({"falling", GR_Matrix2x3({-0.017, 0.006}, {0.004, 0.012}, {5.0, 1.0}), {}});
    placements.push_back({"overflowing", GR_Matrix2x3({1e308, 1e308}, {1e308, -1e308}, {-1e308, 0.0}), {}});
    placements.push_back(
        {"infinite", GR_Matrix2x3({std::numeric_limits<double>::infinity(), 0.01}, {0.02, 0.0}, {}), {}});
    return placements;
}

void WithTransforms(SR_Shader& shader, int which)
{
    if (which & 1)
        shader.SetAdditiveColourTransform(20.0f, -10.0f, 5.0f, -0.2f);
    if (which & 2)
        shader.SetMultiplicativeColourTransform(0.5f, 1.5f, 1.0f, 0.7f);
}

TEST(SRShaderSpan, GradientsAndConstantAsPixelByPixel)
{
    const SR_ColourNonPreMul red(255.0f, 0.0f, 0.0f, 1.0f);
    const SR_ColourNonPreMul clear(0.0f, 128.0f, 255.0f, 0.25f);
    std::mt19937 random(11);
    std::uniform_real_distribution<float> position(-2.0f, 4.0f);
    Stops many;
    for (int i = 0; i < 8; ++i)
        many.push_back({SR_ColourNonPreMul(float(i * 30), float(255 - i * 20), float(i % 3 * 90), i == 5 ? 0.5f : 1.0f),
            position(random)});
    // Two stops at one place, unsorted.
    many.push_back({red, many[2].m_position});
    // The same with every stop opaque: colours mixed but not premultiplied.
    Stops opaque = many;
    for (auto& stop : opaque)
        stop.m_colour.m_alpha = 1.0f;
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<Stops> stopSets = {{{red, 0.0f}, {clear, 1.0f}}, {{clear, 2.0f}, {red, -1.0f}},
        {{red, 0.5f}, {clear, 0.5f}}, {{red, -inf}, {clear, 1.0f}, {red, inf}}, many, opaque, {},
        // A range between the stops that overflows.
        {{red, -3e38f}, {{0.0f, 255.0f, 0.0f, 1.0f}, 3e38f}}};
    // Both ways where the processor has AVX2; the SSE2 way alone elsewhere.
    const bool avx2 = SR_UseAvx2();
    for (bool wide : {false, true})
        for (const Placement& placement : GradientPlacements())
            for (const Stops& stops : stopSets)
                for (bool radial : {false, true})
                    for (int transforms = 0; transforms < 4; ++transforms) {
                        SCOPED_TRACE(testing::Message()
                            << placement.name << ", " << stops.size() << " stops, radial " << radial << ", transforms "
                            << transforms << ", AVX2 " << wide);
                        SR_SetUseAvx2(wide && avx2);
                        if (stops.size() >= 2) {
                            SR_GradientShaderDual dual(placement.texture, placement.screen, stops, radial);
                            WithTransforms(dual, transforms);
                            ExpectSpansAsPixels(dual);
                        }
                        SR_GradientShaderMultiple multiple(placement.texture, placement.screen, stops, radial);
                        WithTransforms(multiple, transforms);
                        ExpectSpansAsPixels(multiple);
                    }
    SR_SetUseAvx2(avx2);
    SR_ConstantShader constant(SR_Colour(SR_ColourNonPreMul(10.0f, 20.0f, 30.0f, 0.5f)));
    ExpectSpansAsPixels(constant);
}

template <class P> std::unique_ptr<BM_Bitmap> Noise(std::mt19937& random, unsigned width, unsigned height)
{
    auto map = std::make_unique<BM_PixelMap<P>>(width, height);
    BM_Bitmap::BufferRef ref;
    map->GetRef(ref, true);
    unsigned char* bytes = map->GetBufferStart();
    for (unsigned i = 0; i < map->GetPixelDataSize(); ++i)
        bytes[i] = uint8_t(random());
    return map;
}

TEST(SRShaderSpan, BitmapsAsPixelByPixel)
{
    std::mt19937 random(5);
    std::vector<std::unique_ptr<BM_Bitmap>> bitmaps;
    bitmaps.push_back(Noise<BM_PixelBgra32>(random, 37, 23));
    bitmaps.push_back(Noise<BM_PixelRgba32>(random, 5, 9));
    bitmaps.push_back(Noise<BM_PixelArgb16>(random, 16, 16));
    bitmaps.push_back(Noise<BM_PixelRgb24>(random, 50, 3));
    bitmaps.push_back(Noise<BM_PixelGray8>(random, 64, 64));
    // Turned gray by its levels, and a format no sampler reads.
    bitmaps.push_back(Noise<BM_PixelBgra32>(random, 20, 20));
    const BM_PixelValueAnnotation minimum(kMinimumPixelValueAnnotation, 40);
    bitmaps.back()->AppendAnnotation(&minimum);
    bitmaps.push_back(Noise<BM_Pixel8>(random, 8, 8));
    SR_TextureManager manager;
    manager.AdjustMemory(1 << 20);
    uint64_t key = 1;
    for (const auto& bitmap : bitmaps)
        for (const Placement& placement : Placements())
            for (bool tile : {false, true})
                // Nearest, then filtered: a reduced copy for large steps, full
                // size bilinear for small ones.
                for (bool filtered : {false, true})
                    for (int transforms = 0; transforms < 4; transforms += 3) {
                        SCOPED_TRACE(testing::Message()
                            << "format " << bitmap->GetPixelFormat() << ", " << placement.name << ", tile " << tile
                            << ", filtered " << filtered << ", transforms " << transforms);
                        SR_BitMapShader shader(placement.texture, placement.screen, {key++, UT_Id(0)}, bitmap.get(),
                            tile, filtered, &manager);
                        WithTransforms(shader, transforms);
                        ExpectSpansAsPixels(shader);
                    }
}

// Textures whose v does not change along a row, at the scales a picture is
// shown at: one texel a pixel, several, a fraction, mirrored, moved by whole
// and half pixels and far off the texture. Rows sampled a texture row at a
// time must agree with the point-by-point colours bit for bit.
TEST(SRShaderSpan, AxisAlignedBitmapsAsPixelByPixel)
{
    std::mt19937 random(11);
    std::vector<std::unique_ptr<BM_Bitmap>> bitmaps;
    bitmaps.push_back(Noise<BM_PixelBgra32>(random, 37, 23));
    bitmaps.push_back(Noise<BM_PixelBgra32>(random, 1, 1));
    bitmaps.push_back(Noise<BM_PixelRgb24>(random, 64, 48));
    const double w = 37.0;
    const double h = 23.0;
    const std::vector<Placement> placements {{"1:1", GR_Matrix2x3({1.0 / w, 0.0}, {0.0, -1.0 / h}, {0.0, 1.0}), {}},
        {"1:1 moved", GR_Matrix2x3({1.0 / w, 0.0}, {0.0, 1.0 / h}, {-3.0 / w, 5.0 / h}), {}},
        {"half a pixel", GR_Matrix2x3({1.0 / w, 0.0}, {0.0, 1.0 / h}, {0.5 / w, -0.5 / h}), {}},
        {"1:4", GR_Matrix2x3({4.0 / w, 0.0}, {0.0, 4.0 / h}, {}), {}},
        {"4:1", GR_Matrix2x3({0.25 / w, 0.0}, {0.0, -0.25 / h}, {0.1, 0.9}), {}},
        {"3:1 mirrored", GR_Matrix2x3({-1.0 / (3.0 * w), 0.0}, {0.0, 1.0 / (3.0 * h)}, {0.7, 0.0}), {}},
        {"far off", GR_Matrix2x3({1.0 / w, 0.0}, {0.0, 1.0 / h}, {-1e6, 1e6}), {}},
        {"screen scaled", GR_Matrix2x3({1.0 / w, 0.0}, {0.0, 1.0 / h}, {}),
            SR_Matrix(SR_Matrix::SCALE, 0.7, 1.3, 1.0)}};
    SR_TextureManager manager;
    manager.AdjustMemory(1 << 20);
    uint64_t key = 1000;
    // Both ways where the processor has AVX2; the SSE2 way alone elsewhere.
    const bool avx2 = SR_UseAvx2();
    for (bool wide : {false, true})
        for (const auto& bitmap : bitmaps)
            for (const Placement& placement : placements)
                for (bool tile : {false, true})
                    for (bool filtered : {false, true})
                        for (int transforms = 0; transforms < 4; transforms += 3) {
                            SCOPED_TRACE(testing::Message()
                                << "format " << bitmap->GetPixelFormat() << ", " << placement.name << ", tile " << tile
                                << ", filtered " << filtered << ", transforms " << transforms << ", AVX2 " << wide);
                            SR_SetUseAvx2(wide && avx2);
                            SR_BitMapShader shader(placement.texture, placement.screen, {key++, UT_Id(0)}, bitmap.get(),
                                tile, filtered, &manager);
                            WithTransforms(shader, transforms);
                            ExpectSpansAsPixels(shader);
                        }
    SR_SetUseAvx2(avx2);
}

// Rows one below another from the same x, as a rectangle is coloured, then
// shorter and longer ones and rows from other x, some at negative y: each
// must agree with the point-by-point colours, whatever the rows before it.
TEST(SRShaderSpan, RowsBelowEachOtherAsPixelByPixel)
{
    std::mt19937 random(23);
    const auto bitmap = Noise<BM_PixelBgra32>(random, 29, 17);
    const double w = 29.0;
    const double h = 17.0;
    const std::vector<Placement> placements {{"1:1", GR_Matrix2x3({1.0 / w, 0.0}, {0.0, -1.0 / h}, {0.0, 1.0}), {}},
        {"mirrored from 0", GR_Matrix2x3({-1.0 / w, 0.0}, {0.0, 1.0 / h}, {}), {}},
        {"3:1", GR_Matrix2x3({1.0 / (3.0 * w), 0.0}, {0.0, 1.0 / (3.0 * h)}, {0.25, 0.5}), {}},
        {"1:2", GR_Matrix2x3({2.0 / w, 0.0}, {0.0, 2.0 / h}, {-0.25, 0.0}), {}},
        {"1:1 across, 3:1 down", GR_Matrix2x3({1.0 / w, 0.0}, {0.0, 1.0 / (3.0 * h)}, {0.1, 0.2}), {}}};
    struct Row
    {
        GR_Point2d first;
        int count;
    };
    const Row rows[] = {{{0.0, 0.0}, 300}, {{0.0, -3.0}, 300}, {{0.0, 5.5}, 150}, {{0.0, 7.0}, 400},
        {{-20.5, 1.0}, 200}, {{-20.5, -1.0}, 260}, {{0.0, 2.0}, 300}, {{3.0, 2.0}, 297}, {{0.0, 9.0}, 1}};
    SR_TextureManager manager;
    manager.AdjustMemory(1 << 20);
    uint64_t key = 2000;
    for (const Placement& placement : placements)
        for (bool tile : {false, true})
            for (bool filtered : {false, true}) {
                SCOPED_TRACE(testing::Message() << placement.name << ", tile " << tile << ", filtered " << filtered);
                SR_BitMapShader shader(
                    placement.texture, placement.screen, {key++, UT_Id(0)}, bitmap.get(), tile, filtered, &manager);
                for (const Row& row : rows) {
                    std::vector<SR_Colour> span(std::size_t(row.count)), pixels(std::size_t(row.count));
                    shader.Lock();
                    shader.ShadeSpan(row.first, row.count, span.data());
                    for (int i = 0; i < row.count; ++i)
                        shader.Shade({row.first.m_x + i, row.first.m_y}, pixels[std::size_t(i)]);
                    shader.Unlock();
                    ASSERT_TRUE(SameColours(span, pixels, row.count))
                        << " of the row at " << row.first.m_x << ", " << row.first.m_y;
                }
            }
}

// A picture shown one texel a pixel from pixel centres, as a bitmap is
// drawn 1:1: rows whose points all lie on texel centres, and rows a half
// texel off them, whole and wrapping round the tiles, mirrored, some
// pixels outside an untiled one, with and without AVX2: the same colours
// as pixel by pixel, bit for bit.
TEST(SRShaderSpan, OneTexelAPixelAsPixelByPixel)
{
    std::mt19937 random(31);
    // Random alpha: every texel premultiplied differently; and opaque but
    // for every eleventh texel, so runs of opaque texels meet others.
    const auto translucent = Noise<BM_PixelBgra32>(random, 64, 32);
    const auto opaque = Noise<BM_PixelBgra32>(random, 64, 32);
    {
        BM_Bitmap::BufferRef ref;
        opaque->GetRef(ref, true);
        unsigned char* bytes = opaque->GetBufferStart();
        for (unsigned i = 0; i < opaque->GetPixelDataSize() / 4; ++i)
            bytes[4 * i + 3] = i % 11 == 5 ? bytes[4 * i + 3] : 255;
    }
    const double w = 64.0;
    const double h = 32.0;
    const std::vector<Placement> placements {{"1:1", GR_Matrix2x3({1.0 / w, 0.0}, {0.0, -1.0 / h}, {0.0, 1.0}), {}},
        {"moved whole texels", GR_Matrix2x3({1.0 / w, 0.0}, {0.0, 1.0 / h}, {-3.0 / w, 5.0 / h}), {}},
        {"half a texel across", GR_Matrix2x3({1.0 / w, 0.0}, {0.0, -1.0 / h}, {0.5 / w, 1.0}), {}},
        {"half a texel down", GR_Matrix2x3({1.0 / w, 0.0}, {0.0, -1.0 / h}, {0.0, 1.0 + 0.5 / h}), {}},
        {"mirrored", GR_Matrix2x3({-1.0 / w, 0.0}, {0.0, 1.0 / h}, {}), {}}};
    const GR_Point2d firsts[] = {{0.5, 0.5}, {0.5, 1.5}, {0.5, 33.5}, {0.5, -7.5}, {-70.5, 2.5}, {-70.5, 3.5}};
    constexpr int kCount = 300;
    SR_TextureManager manager;
    manager.AdjustMemory(1 << 20);
    uint64_t key = 3000;
    const bool avx2 = SR_UseAvx2();
    for (bool wide : {false, true})
        for (const BM_Bitmap* bitmap : {translucent.get(), opaque.get()})
            for (const Placement& placement : placements)
                for (bool tile : {false, true})
                    for (int transforms = 0; transforms < 4; transforms += 3) {
                        SCOPED_TRACE(testing::Message()
                            << placement.name << ", tile " << tile << ", transforms " << transforms << ", AVX2 " << wide
                            << ", opaque " << (bitmap == opaque.get()));
                        SR_SetUseAvx2(wide && avx2);
                        SR_BitMapShader shader(
                            placement.texture, placement.screen, {key++, UT_Id(0)}, bitmap, tile, true, &manager);
                        ASSERT_NE(dynamic_cast<SR_TextureInterpolated*>(shader.GetTexture()), nullptr);
                        WithTransforms(shader, transforms);
                        for (const GR_Point2d& first : firsts) {
                            std::vector<SR_Colour> span(kCount), pixels(kCount);
                            shader.Lock();
                            shader.ShadeSpan(first, kCount, span.data());
                            for (int i = 0; i < kCount; ++i)
                                shader.Shade({first.m_x + i, first.m_y}, pixels[std::size_t(i)]);
                            shader.Unlock();
                            ASSERT_TRUE(SameColours(span, pixels, kCount))
                                << " of the row at " << first.m_x << ", " << first.m_y;
                        }
                    }
    SR_SetUseAvx2(avx2);
}

// A wide opaque picture shown 1:1 and half a texel down, a few texels not
// opaque: long stretches of pixels on neighbouring texel centres (longer
// than the 255 a stretch is told in), cut by those texels in either half
// of sixteen, by the run's end and by the tile's seam; whole rows and
// runs of 64 from several places, with and without AVX2: the same colours
// as pixel by pixel, bit for bit.
TEST(SRShaderSpan, LongStretchesOnTexelCentresAsPixelByPixel)
{
    std::mt19937 random(41);
    constexpr int kWidth = 700;
    const auto bitmap = Noise<BM_PixelBgra32>(random, kWidth, 6);
    {
        BM_Bitmap::BufferRef ref;
        bitmap->GetRef(ref, true);
        unsigned char* bytes = bitmap->GetBufferStart();
        for (unsigned i = 0; i < bitmap->GetPixelDataSize() / 4; ++i) {
            const unsigned column = i % kWidth;
            const bool translucent = column == 37 || column == 300 || column == 309 || column == 610;
            bytes[4 * i + 3] = translucent ? uint8_t(bytes[4 * i + 3] % 200) : 255;
        }
    }
    const double w = kWidth;
    const double h = 6.0;
    const std::vector<Placement> placements {{"1:1", GR_Matrix2x3({1.0 / w, 0.0}, {0.0, -1.0 / h}, {0.0, 1.0}), {}},
        {"half a texel down", GR_Matrix2x3({1.0 / w, 0.0}, {0.0, -1.0 / h}, {0.0, 1.0 + 0.5 / h}), {}},
        {"moved whole texels", GR_Matrix2x3({1.0 / w, 0.0}, {0.0, 1.0 / h}, {-5.0 / w, 2.0 / h}), {}}};
    // A row's first pixel and how many pixels each call shades (the whole
    // row in one call, or runs of 64 as the scan conversion hands them).
    struct Row
    {
        GR_Point2d first;
        int count;
        int run;
    };
    const Row rows[] = {{{0.5, 1.5}, 900, 900}, {{0.5, 2.5}, 900, 64}, {{3.5, 3.5}, 611, 64}, {{250.5, 0.5}, 517, 517},
        {{-20.5, 4.5}, 760, 64}};
    SR_TextureManager manager;
    manager.AdjustMemory(16 << 20);
    uint64_t key = 3300;
    const bool avx2 = SR_UseAvx2();
    for (bool wide : {false, true})
        for (const Placement& placement : placements)
            for (bool tile : {false, true}) {
                SCOPED_TRACE(testing::Message() << placement.name << ", tile " << tile << ", AVX2 " << wide);
                SR_SetUseAvx2(wide && avx2);
                SR_BitMapShader shader(
                    placement.texture, placement.screen, {key++, UT_Id(0)}, bitmap.get(), tile, true, &manager);
                ASSERT_NE(dynamic_cast<SR_TextureInterpolated*>(shader.GetTexture()), nullptr);
                for (const Row& row : rows) {
                    // Pixels not shaded yet hold a colour no sample gives: a run
                    // must leave the pixels after it as they are.
                    SR_Colour unset;
                    unset.m_blue = unset.m_green = unset.m_red = unset.m_alpha = -1.0f;
                    std::vector<SR_Colour> span(std::size_t(row.count), unset), pixels(std::size_t(row.count));
                    shader.Lock();
                    for (int x = 0; x < row.count; x += row.run) {
                        const int n = std::min(row.run, row.count - x);
                        shader.ShadeSpan({row.first.m_x + x, row.first.m_y}, n, span.data() + x);
                        for (int i = x + n; i < row.count; ++i)
                            ASSERT_EQ(std::memcmp(&span[std::size_t(i)], &unset, sizeof(SR_Colour)), 0)
                                << "pixel " << i << " after the run at " << x;
                    }
                    for (int i = 0; i < row.count; ++i)
                        shader.Shade({row.first.m_x + i, row.first.m_y}, pixels[std::size_t(i)]);
                    shader.Unlock();
                    ASSERT_TRUE(SameColours(span, pixels, row.count))
                        << " of the row at " << row.first.m_x << ", " << row.first.m_y;
                }
            }
    SR_SetUseAvx2(avx2);
}

// A texture found again for another shader takes that shader's bitmap; a
// shader that kept the columns of its rows for the old bitmap's size must
// not mix the new one with them.
TEST(SRShaderSpan, RowsAfterTheTextureTookAnotherBitmap)
{
    std::mt19937 random(29);
    const auto small = Noise<BM_PixelBgra32>(random, 29, 17);
    const auto large = Noise<BM_PixelBgra32>(random, 41, 23);
    // Three pixels a texel of either: the full-size texture.
    const GR_Matrix2x3 texture({1.0 / 90.0, 0.0}, {0.0, 1.0 / 60.0}, {0.1, 0.0});
    SR_TextureManager manager;
    manager.AdjustMemory(1 << 20);
    for (bool tile : {false, true}) {
        SCOPED_TRACE(testing::Message() << "tile " << tile);
        const SR_TextureKey key {uint64_t(3000 + tile), UT_Id(0)};
        SR_BitMapShader first(texture, SR_Matrix(), key, small.get(), tile, true, &manager);
        std::vector<SR_Colour> row(200);
        first.Lock();
        first.ShadeSpan({0.5, 3.5}, 200, row.data());
        first.Unlock();
        SR_BitMapShader second(texture, SR_Matrix(), key, large.get(), tile, true, &manager);
        ASSERT_EQ(first.GetTexture(), second.GetTexture());
        std::vector<SR_Colour> span(200), pixels(200);
        first.Lock();
        first.ShadeSpan({0.5, 4.5}, 200, span.data());
        for (int i = 0; i < 200; ++i)
            first.Shade({0.5 + i, 4.5}, pixels[std::size_t(i)]);
        first.Unlock();
        ASSERT_TRUE(SameColours(span, pixels, 200));
    }
}

// An enlarged picture's rows keep texel rows mixed across their columns
// for the rows below. A texture found again takes the newer bitmap, and a
// bitmap freed and another made may get the same buffer: rows shaded after
// that must show the texture's bitmap as it is now, not mixes of the old
// one.
TEST(SRShaderSpan, EnlargedRowsAfterTheBitmapWasReplaced)
{
    std::mt19937 random(37);
    // Four pixels a texel down, three across: pixel rows 0.5 to 3.5 lie
    // between the same two texel rows.
    const GR_Matrix2x3 texture({1.0 / 90.0, 0.0}, {0.0, 1.0 / 68.0}, {0.1, 0.0});
    SR_TextureManager manager;
    manager.AdjustMemory(1 << 20);
    for (bool tile : {false, true}) {
        SCOPED_TRACE(testing::Message() << "tile " << tile);
        const SR_TextureKey key {uint64_t(3100 + tile), UT_Id(0)};
        auto old = Noise<BM_PixelBgra32>(random, 29, 17);
        const auto other = Noise<BM_PixelBgra32>(random, 29, 17);
        SR_BitMapShader first(texture, SR_Matrix(), key, old.get(), tile, true, &manager);
        ASSERT_NE(dynamic_cast<SR_TextureInterpolated*>(first.GetTexture()), nullptr);
        std::vector<SR_Colour> row(200);
        first.Lock();
        first.ShadeSpan({0.5, 2.5}, 200, row.data());
        first.Unlock();
        // Another bitmap of the same size, then the old one freed and a new
        // one made in its place.
        SR_BitMapShader second(texture, SR_Matrix(), key, other.get(), tile, true, &manager);
        old.reset();
        const auto replacement = Noise<BM_PixelBgra32>(random, 29, 17);
        SR_BitMapShader third(texture, SR_Matrix(), key, replacement.get(), tile, true, &manager);
        ASSERT_EQ(first.GetTexture(), third.GetTexture());
        for (const double y : {3.5, 7.5}) {
            std::vector<SR_Colour> span(200), pixels(200);
            first.Lock();
            first.ShadeSpan({0.5, y}, 200, span.data());
            for (int i = 0; i < 200; ++i)
                first.Shade({0.5 + i, y}, pixels[std::size_t(i)]);
            first.Unlock();
            ASSERT_TRUE(SameColours(span, pixels, 200)) << " of the row at " << y;
        }
    }
}

// Rows coloured a run at a time, as the scan conversion colours the covered
// runs of a polygon: runs from whole pixels along a row, the next row from
// its start again, rows starting further left, runs skipping pixels and a
// run from a half pixel. Each run must agree with the point-by-point colours
// bit for bit, whatever points the runs before it kept.
TEST(SRShaderSpan, RunsAlongRowsAsPixelByPixel)
{
    std::mt19937 random(43);
    const auto bitmap = Noise<BM_PixelBgra32>(random, 37, 23);
    const double w = 37.0;
    const double h = 23.0;
    const std::vector<Placement> placements {{"1:1", GR_Matrix2x3({1.0 / w, 0.0}, {0.0, -1.0 / h}, {0.0, 1.0}), {}},
        {"4:1", GR_Matrix2x3({0.25 / w, 0.0}, {0.0, -0.25 / h}, {0.1, 0.9}), {}},
        {"3:1 mirrored", GR_Matrix2x3({-1.0 / (3.0 * w), 0.0}, {0.0, 1.0 / (3.0 * h)}, {0.7, 0.0}), {}},
        {"1:3", GR_Matrix2x3({3.0 / w, 0.0}, {0.0, 3.0 / h}, {0.2, 0.0}), {}}};
    struct Run
    {
        GR_Point2d first;
        int count;
    };
    const Run runs[] = {{{-40.0, 3.0}, 64}, {{24.0, 3.0}, 64}, {{88.0, 3.0}, 37}, {{130.0, 3.0}, 1}, {{-40.0, 4.0}, 64},
        {{24.0, 4.0}, 200}, {{50.0, 4.0}, 64}, {{-60.0, 5.0}, 30}, {{-30.0, 5.0}, 64}, {{0.5, 6.0}, 64},
        {{10.0, 6.0}, 64}, {{500.0, 7.0}, 64}, {{-40.0, 7.0}, 300}, {{0.5, 8.0}, 64}, {{64.5, 8.0}, 64},
        {{100.5, 8.0}, 64}, {{0.5, 9.0}, 300}};
    SR_TextureManager manager;
    manager.AdjustMemory(1 << 20);
    uint64_t key = 3300;
    const bool avx2 = SR_UseAvx2();
    for (bool wide : {false, true})
        for (const Placement& placement : placements)
            for (bool tile : {false, true}) {
                SCOPED_TRACE(testing::Message() << placement.name << ", tile " << tile << ", AVX2 " << wide);
                SR_SetUseAvx2(wide && avx2);
                SR_BitMapShader shader(
                    placement.texture, placement.screen, {key++, UT_Id(0)}, bitmap.get(), tile, true, &manager);
                for (const Run& run : runs) {
                    std::vector<SR_Colour> span(std::size_t(run.count)), pixels(std::size_t(run.count));
                    shader.Lock();
                    shader.ShadeSpan(run.first, run.count, span.data());
                    for (int i = 0; i < run.count; ++i)
                        shader.Shade({run.first.m_x + i, run.first.m_y}, pixels[std::size_t(i)]);
                    shader.Unlock();
                    ASSERT_TRUE(SameColours(span, pixels, run.count))
                        << " of the run at " << run.first.m_x << ", " << run.first.m_y;
                }
            }
    SR_SetUseAvx2(avx2);
}

// A noise bitmap made opaque but for texel x of every third row y where
// x + y is a multiple of 29: rows of opaque texels, and rows where a
// translucent one meets them.
std::unique_ptr<BM_Bitmap> MostlyOpaque(std::mt19937& random, unsigned width, unsigned height)
{
    auto bitmap = Noise<BM_PixelBgra32>(random, width, height);
    BM_Bitmap::BufferRef ref;
    bitmap->GetRef(ref, true);
    unsigned char* bytes = bitmap->GetBufferStart();
    const std::size_t rowBytes = dynamic_cast<const BM_UncompressedBitmap&>(*bitmap).GetBytesPerRow();
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x)
            if (y % 3 != 0 || (x + y) % 29 != 0)
                bytes[std::size_t(y) * rowBytes + 4 * x + 3] = 255;
    return bitmap;
}

// Runs of a row with other work between them inside one lock, so that the
// texture keeps its pin: runs of other rows, rows revisited, runs of
// another shader of the same texture with another matrix, and the texture
// taking other bitmaps (each former one freed, so a new one may take its
// buffer). What a row's first run found for the runs after it must be
// found again wherever anything it depends on changed: every run agrees
// with the point-by-point colours bit for bit.
TEST(SRShaderSpan, RunsBetweenOtherWorkAsPixelByPixel)
{
    std::mt19937 random(47);
    const double w = 37.0;
    const double h = 23.0;
    const std::vector<Placement> placements {{"1:1", GR_Matrix2x3({1.0 / w, 0.0}, {0.0, -1.0 / h}, {0.0, 1.0}), {}},
        {"1:1, half a texel down", GR_Matrix2x3({1.0 / w, 0.0}, {0.0, -1.0 / h}, {0.0, 1.0 + 0.5 / h}), {}},
        {"4:1", GR_Matrix2x3({0.25 / w, 0.0}, {0.0, -0.25 / h}, {0.1, 0.9}), {}},
        {"3:1 mirrored", GR_Matrix2x3({-1.0 / (3.0 * w), 0.0}, {0.0, 1.0 / (3.0 * h)}, {0.7, 0.0}), {}}};
    enum Who
    {
        kShader,
        kOther,
        kNewBitmap
    };
    // A new bitmap's width and height are x and y.
    struct Step
    {
        Who who;
        double x, y;
        int count;
    };
    const Step steps[] = {{kShader, 0.5, 2.5, 64}, {kShader, 64.5, 2.5, 64}, {kShader, 0.5, 7.5, 64},
        {kShader, 128.5, 2.5, 64}, {kShader, 0.5, 3.5, 64}, {kOther, 64.5, 2.5, 64}, {kShader, 192.5, 2.5, 64},
        {kOther, 0.5, 2.5, 64}, {kShader, 64.5, 3.5, 64}, {kNewBitmap, 37, 23, 0}, {kOther, 0.5, 5.5, 64},
        {kShader, 128.5, 3.5, 64}, {kShader, 0.5, 2.5, 64}, {kNewBitmap, 29, 11, 0}, {kOther, 0.5, 5.5, 64},
        {kShader, 64.5, 2.5, 64}, {kShader, 128.5, 2.5, 64}, {kShader, 192.5, 3.5, 64}};
    SR_TextureManager manager;
    manager.AdjustMemory(1 << 20);
    uint64_t key = 3400;
    const bool avx2 = SR_UseAvx2();
    for (bool wide : {false, true})
        for (std::size_t p = 0; p < placements.size(); ++p)
            for (bool tile : {false, true})
                for (bool opaque : {false, true}) {
                    SCOPED_TRACE(testing::Message()
                        << placements[p].name << ", tile " << tile << ", AVX2 " << wide << ", opaque " << opaque);
                    SR_SetUseAvx2(wide && avx2);
                    const SR_TextureKey textureKey {key++, UT_Id(0)};
                    auto make = [&](unsigned width, unsigned height) {
                        return opaque ? MostlyOpaque(random, width, height)
                                      : Noise<BM_PixelBgra32>(random, width, height);
                    };
                    auto bitmap = make(37, 23);
                    SR_BitMapShader shader(
                        placements[p].texture, placements[p].screen, textureKey, bitmap.get(), tile, true, &manager);
                    const Placement& another = placements[(p + 1) % placements.size()];
                    SR_BitMapShader other(
                        another.texture, another.screen, textureKey, bitmap.get(), tile, true, &manager);
                    ASSERT_EQ(shader.GetTexture(), other.GetTexture());
                    shader.Lock();
                    for (const Step& step : steps) {
                        if (step.who == kNewBitmap) {
                            // The texture lets go of the bitmap, which is freed
                            // before the new one is made.
                            const auto spare = Noise<BM_PixelBgra32>(random, 5, 5);
                            auto take = [&](const BM_Bitmap* taken) {
                                SR_BitMapShader taking(placements[p].texture, placements[p].screen, textureKey, taken,
                                    tile, true, &manager);
                                ASSERT_EQ(taking.GetTexture(), shader.GetTexture());
                            };
                            take(spare.get());
                            bitmap.reset();
                            bitmap = make(unsigned(step.x), unsigned(step.y));
                            take(bitmap.get());
                            continue;
                        }
                        SR_BitMapShader& by = step.who == kShader ? shader : other;
                        std::vector<SR_Colour> span(std::size_t(step.count)), pixels(std::size_t(step.count));
                        by.ShadeSpan({step.x, step.y}, step.count, span.data());
                        for (int i = 0; i < step.count; ++i)
                            by.Shade({step.x + i, step.y}, pixels[std::size_t(i)]);
                        ASSERT_TRUE(SameColours(span, pixels, step.count))
                            << " of the run at " << step.x << ", " << step.y << " by "
                            << (step.who == kShader ? "the shader" : "the other");
                    }
                    shader.Unlock();
                }
    SR_SetUseAvx2(avx2);
}

// A row beside an untiled picture shows none of it: it is transparent and
// makes no reduced copy, however many rows of the same points come.
TEST(SRShaderSpan, RowsBesideAnUntiledPictureMakeNoCopy)
{
    std::mt19937 random(41);
    const auto bitmap = Noise<BM_PixelBgra32>(random, 64, 32);
    // Four texels a pixel: the reduced copy; the rows start right of it.
    const GR_Matrix2x3 texture({4.0 / 64.0, 0.0}, {0.0, 4.0 / 32.0}, {});
    SR_TextureManager manager;
    manager.AdjustMemory(1 << 20);
    SR_BitMapShader shader(texture, SR_Matrix(), {3200, UT_Id(0)}, bitmap.get(), false, true, &manager);
    ASSERT_NE(dynamic_cast<SR_TextureFiltered*>(shader.GetTexture()), nullptr);
    std::vector<SR_Colour> row(300);
    for (const double y : {0.5, 1.5, 2.5}) {
        shader.Lock();
        shader.ShadeSpan({20.5, y}, 300, row.data());
        shader.Unlock();
        for (const SR_Colour& c : row)
            ASSERT_EQ(c.m_alpha, 0.0f);
    }
    EXPECT_EQ(shader.GetTexture()->UsedMemory(), 0u);
}

} // namespace
