/*
 * Checks how textures over bitmaps are created, sampled, shared and evicted. A test builds a small
 * bitmap, asks SR_Texture or a shader for a texture under a key, samples it and compares colours,
 * sizes, use counts or bytes held. Creating a texture gives the caller a use, handed back with
 * ReleaseUse; the manager can still hold the texture afterwards and return it for the same key.
 * Lock keeps a texture's pixel memory from being evicted until Unlock. The managers are local to
 * the tests, so counts and budgets start afresh and keys can repeat between tests.
 */
#include "BM_RLECompressedGray8Bitmap.h"
#include "SR_BitMapShader.h"
#include "SR_TextureManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace {

// Walks the manager's linked list through m_next, so it counts textures without a user as well as
// those in use.
std::size_t CountTextures(SR_TextureManager& manager)
{
    std::size_t n = 0;
    for (SR_TextureNode* node = manager.GetList().begin(); node != manager.GetList().end(); node = node->m_next)
        ++n;
    return n;
}

// Colours run from 0 to 255 but alpha from 0 to 1, hence the tighter tolerance for alpha.
void ExpectColour(const SR_ColourNonPreMul& c, float red, float green, float blue, float alpha)
{
    EXPECT_NEAR(c.m_red, red, 1e-3f);
    EXPECT_NEAR(c.m_green, green, 1e-3f);
    EXPECT_NEAR(c.m_blue, blue, 1e-3f);
    EXPECT_NEAR(c.m_alpha, alpha, 1e-4f);
}

// Takes the bytes in memory order rather than as named components, so a test pins down the layout
// a sampler reads. The caller must pass no more bytes than one pixel of P holds.
template <class P> std::unique_ptr<BM_PixelMap<P>> OnePixel(std::vector<uint8_t> bytes)
{
    auto map = std::make_unique<BM_PixelMap<P>>(1, 1);
    // The reference is held across the copy, because the buffer is cacheable and its start address
    // is needed while the bytes are written.
    BM_Bitmap::BufferRef ref;
    map->GetRef(ref, true);
    std::memcpy(map->GetBufferStart(), bytes.data(), bytes.size());
    return map;
}

// Samples the middle of the bitmap, which for a single pixel is that pixel. The colour is copied
// out before the use is released and the local manager goes, so nothing returned refers to the
// texture.
SR_ColourNonPreMul SampleOf(const BM_Bitmap& bitmap)
{
    SR_TextureManager manager;
    SR_Texture* texture = SR_Texture::CreateUnfiltered({}, &bitmap, false, &manager);
    SR_ColourNonPreMul c;
    texture->Lock();
    texture->Sample(0.5f, 0.5f, c);
    texture->Unlock();
    texture->ReleaseUse();
    return c;
}

TEST(SRTexture, EachSamplerReadsItsFormat)
{
    // Alpha is expected as a fraction: 51 / 255 = 0.2. Five-bit components are expected at eight
    // times their value, so 31 gives 248 and not 255. The bytes 0x84, 0x18 form 0x1884, with alpha
    // 0 in bit 0 and 2, 2 and 3 in the fields above it, giving 16, 16 and 24.
    const struct
    {
        std::unique_ptr<BM_Bitmap> bitmap;
        SR_ColourNonPreMul expected;
    } cases[] = {
        {OnePixel<BM_PixelBgra32>({1, 2, 3, 51}), {3, 2, 1, 0.2f}},
        {OnePixel<BM_PixelRgba32>({1, 2, 3, 51}), {1, 2, 3, 0.2f}},
        {OnePixel<BM_PixelArgb32>({51, 1, 2, 3}), {1, 2, 3, 0.2f}},
        {OnePixel<BM_PixelGbar32>({2, 3, 51, 1}), {1, 2, 3, 0.2f}},
        {OnePixel<BM_PixelBgr24>({1, 2, 3}), {3, 2, 1, 1}},
        {OnePixel<BM_PixelRgb24>({1, 2, 3}), {1, 2, 3, 1}},
        // Bits 0-4 red 1, 5-9 green 2, 10-14 blue 3, alpha bit 15.
        {OnePixel<BM_PixelBgra16>({0x41, 0x8C}), {8, 16, 24, 1}},
        {OnePixel<BM_PixelArgb16>({0xFF, 0xFF}), {248, 248, 248, 1}},
        {OnePixel<BM_PixelArgb16>({0x84, 0x18}), {16, 16, 24, 0}},
        {OnePixel<BM_PixelGray8>({77}), {77, 77, 77, 1}},
        // Formats without a sampler are opaque black.
        {OnePixel<BM_Pixel8>({77}), {0, 0, 0, 1}},
        {OnePixel<BM_PixelHsva32>({1, 2, 3, 4}), {0, 0, 0, 1}},
    };
    for (const auto& c : cases) {
        // Names the pixel format in hexadecimal when a case fails, since the colour checks alone
        // would not tell which row of the table was at fault.
        SCOPED_TRACE(testing::Message() << std::hex << c.bitmap->GetPixelFormat());
        ExpectColour(SampleOf(*c.bitmap), c.expected.m_red, c.expected.m_green, c.expected.m_blue, c.expected.m_alpha);
    }
}

// With levels 50 and 150, gray 100 stretches to (100 - 50) / 100 * 255 = 127.5, so the tolerance
// of 1 admits rounding either way. Gray 150 sits on the maximum and must give exactly 255.
TEST(SRTexture, LevelAnnotationsTurnGrayAndStretch)
{
    BM_PixelMap<BM_PixelGray8> gray(2, 1);
    gray.SetPixelAt(0u, 0u, BM_PixelGray8 {100});
    gray.SetPixelAt(1u, 0u, BM_PixelGray8 {150});
    const BM_PixelValueAnnotation minimum(kMinimumPixelValueAnnotation, 50);
    const BM_PixelValueAnnotation maximum(kMaximumPixelValueAnnotation, 150);
    gray.AppendAnnotation(&minimum);
    gray.AppendAnnotation(&maximum);
    SR_TextureManager manager;
    SR_Texture* texture = SR_Texture::CreateUnfiltered({}, &gray, false, &manager);
    SR_ColourNonPreMul c;
    texture->Sample(0.25f, 0.5f, c);
    EXPECT_NEAR(c.m_red, 128.0f, 1.0f);
    texture->Sample(0.75f, 0.5f, c);
    EXPECT_EQ(c.m_red, 255.0f);
    // The stretched pixels are a copy beside the bitmap, and the manager must count it.
    EXPECT_GT(manager.GetUsedMemory(), 0u);
    texture->ReleaseUse();

    // A colour bitmap with level annotations is sampled from its one-byte
    // gray conversion, not read four bytes a pixel.
    BM_PixelMap<BM_PixelBgra32> colour(3, 1);
    colour.SetPixelAt(0u, 0u, BM_PixelBgra32 {100, 100, 100, 255});
    colour.AppendAnnotation(&minimum);
    colour.AppendAnnotation(&maximum);
    // A key of its own keeps this request apart from the gray texture, which was made under the
    // empty key in the same manager.
    SR_Texture* converted = SR_Texture::CreateUnfiltered({1, UT_Id(3)}, &colour, false, &manager);
    converted->Sample(0.1f, 0.5f, c);
    EXPECT_NEAR(c.m_red, 128.0f, 1.0f);
    EXPECT_EQ(c.m_red, c.m_blue);
    EXPECT_EQ(c.m_alpha, 1.0f);
    converted->ReleaseUse();
}

// The bitmap is three pixels wide and is sampled at the pixel centres 1/6, 1/2 and 5/6, so the run
// of zeros and both literals are each read once. The memory check shows that the decoded copy is
// charged to the texture.
TEST(SRTexture, CompressedGrayIsSampledFromItsConversion)
{
    // One zero, then the literal bytes 90 and 200.
    unsigned char row[] = {1, 2, 90, 200};
    const BM_RLECompressedGray8Bitmap compressed(row, sizeof row, 3, 1, 3, {0}, false);
    SR_TextureManager manager;
    SR_Texture* texture = SR_Texture::CreateUnfiltered({}, &compressed, false, &manager);
    const float expected[] = {0.0f, 90.0f, 200.0f};
    for (int x = 0; x < 3; ++x) {
        SR_ColourNonPreMul c;
        texture->Sample((x + 0.5f) / 3.0f, 0.5f, c);
        ExpectColour(c, expected[x], expected[x], expected[x], 1.0f);
    }
    EXPECT_GT(texture->UsedMemory(), 0u);
    texture->ReleaseUse();
}

// At u = 0 on four pixels the sample point is 0 * 4 - 0.5 = -0.5, halfway between pixels -1 and 0.
// Without tiling both clamp to 0; with tiling -1 wraps to 3.
TEST(SRTexture, BilinearAtTheLeftEdge)
{
    const SR_BilinearPoints untiled = GetBilinearPoints(0.0f, 0.5f, 4, 1, false);
    EXPECT_EQ(untiled.m_x0, 0);
    EXPECT_EQ(untiled.m_x1, 0);
    const SR_BilinearPoints tiled = GetBilinearPoints(0.0f, 0.5f, 4, 1, true);
    EXPECT_EQ(tiled.m_x0, 3);
    EXPECT_EQ(tiled.m_x1, 0);
    EXPECT_FLOAT_EQ(tiled.m_wx, 0.5f);

    BM_PixelMap<BM_PixelGray8> map(4, 1);
    // Only the last pixel is set; the others are expected to be zero. The tiled sample is then
    // half of 200 and half of 0, which is 100, while the untiled one sees pixel 0 alone.
    map.SetPixelAt(3u, 0u, BM_PixelGray8 {200});
    for (const bool tile : {false, true}) {
        SR_TextureManager manager;
        // A footprint of 0.001 is far below one pixel of four, so the bitmap is used at full size
        // and interpolated.
        SR_Texture* texture = SR_Texture::CreateFiltered({}, &map, 0.001f, 0.001f, tile, &manager);
        ASSERT_NE(dynamic_cast<SR_TextureInterpolated*>(texture), nullptr);
        SR_ColourNonPreMul c;
        texture->Sample(0.0f, 0.5f, c);
        EXPECT_FLOAT_EQ(c.m_red, tile ? 100.0f : 0.0f);
        texture->ReleaseUse();
    }
}

// The target size is the inverse of the footprint, so 0.5 gives 2 texels. On 100 x 50, 0.009 and
// 0.019 ask for 111 and 52 texels, more than there are, and the full size is used. One axis below
// full size is enough for a reduced texture: 0.02 asks for 50 of 100 columns. NaN counts as full
// size.
TEST(SRTexture, FootprintChoosesTheReducedSize)
{
    BM_PixelMap<BM_PixelBgra32> map(100, 50);
    SR_TextureManager manager;
    SR_Texture* half = SR_Texture::CreateFiltered({}, &map, 0.5f, 0.5f, false, &manager);
    auto* filtered = dynamic_cast<SR_TextureFiltered*>(half);
    ASSERT_NE(filtered, nullptr);
    EXPECT_EQ(filtered->GetTargetWidth(), 2u);
    EXPECT_EQ(filtered->GetTargetHeight(), 2u);
    const struct
    {
        float du, dv;
        bool full;
    } cases[] = {{0.009f, 0.019f, true}, {0.0f, 0.0f, true}, {0.02f, 0.001f, false},
        {std::numeric_limits<float>::quiet_NaN(), 0.0f, true}, {1e9f, 1e9f, false}};
    for (const auto& c : cases) {
        SR_Texture* t = SR_Texture::CreateFiltered({}, &map, c.du, c.dv, false, &manager);
        EXPECT_EQ(dynamic_cast<SR_TextureInterpolated*>(t) != nullptr, c.full) << c.du << " " << c.dv;
        t->ReleaseUse();
    }
    half->ReleaseUse();
}

// The largest size is that of the bitmap and the smallest is 1: zero of either sign and NaN give
// the full size, while infinity and negative footprints give 1. A footprint of 1 / 3999.5 must
// still truncate to 3999, so any allowance for rounding has to stay well under half a texel.
TEST(SRTexture, AFootprintOfOneOverNTexelsKeepsN)
{
    // A footprint of float(1 / n) is 1 / n give or take float rounding; the
    // texture is n texels across either way, and a real fraction still
    // truncates.
    BM_PixelMap<BM_PixelGray8> map(4000, 3000);
    SR_TextureManager manager;
    const float inf = std::numeric_limits<float>::infinity();
    const struct
    {
        float du, dv;
        unsigned width, height;
    } cases[] = {{float(1.0 / 4000), float(1.0 / 3000), 4000, 3000}, {float(1.0 / 2000), float(1.0 / 1500), 2000, 1500},
        {float(1.0 / 1000), float(1.0 / 750), 1000, 750}, {float(1.0 / 3999.5), float(1.0 / 2999.5), 3999, 2999},
        {0.5f, 0.5f, 2, 2}, {float(1.0 / 3), float(1.0 / 7), 3, 7}, {0.0f, -0.0f, 4000, 3000},
        {std::numeric_limits<float>::quiet_NaN(), float(1.0 / 4000), 4000, 3000}, {inf, -0.5f, 1, 1},
        {-1e-30f, 1e-30f, 1, 3000}};
    for (const auto& c : cases) {
        // The cases share one key and one manager, so a texture left by an earlier case must not
        // be handed out for a different size.
        SR_Texture* t = SR_Texture::CreateFiltered({}, &map, c.du, c.dv, false, &manager);
        if (c.width == 4000 && c.height == 3000) {
            EXPECT_NE(dynamic_cast<SR_TextureInterpolated*>(t), nullptr) << c.du << " " << c.dv;
        } else {
            auto* filtered = dynamic_cast<SR_TextureFiltered*>(t);
            EXPECT_NE(filtered, nullptr) << c.du << " " << c.dv;
            if (filtered) {
                EXPECT_EQ(filtered->GetTargetWidth(), c.width) << c.du << " " << c.dv;
                EXPECT_EQ(filtered->GetTargetHeight(), c.height) << c.du << " " << c.dv;
            }
        }
        t->ReleaseUse();
    }
}

TEST(SRTexture, ShadersOfOneTextureShareFilteredAndSource)
{
    BM_PixelMap<BM_PixelBgra32> map(100, 50);
    SR_TextureManager manager;
    const GR_Matrix2x3 half({0.5, 0.0}, {0.0, 0.5}, {});
    const SR_TextureKey key {0, UT_Id(42)};
    {
        const SR_BitMapShader first(half, {}, key, &map, true, true, &manager);
        const SR_BitMapShader second(half, {}, key, &map, true, true, &manager);
        EXPECT_EQ(first.GetTexture(), second.GetTexture());
        EXPECT_EQ(first.GetTexture()->GetUseCount(), 2);
        // The two are the filtered texture and the full-size source it reads from. The source has
        // one user, the filtered texture, however many shaders share the latter.
        EXPECT_EQ(CountTextures(manager), 2u);
        auto* filtered = static_cast<SR_TextureFiltered*>(first.GetTexture());
        EXPECT_EQ(filtered->GetSource()->GetUseCount(), 1);
        // Another key, or the same in another image, is another texture.
        const SR_BitMapShader other(half, {}, {uint64_t(1) << 32, UT_Id(42)}, &map, true, true, &manager);
        // The two keys differ only above the low 32 bits of their first part, so a comparison cut
        // to 32 bits would wrongly merge them.
        EXPECT_NE(other.GetTexture(), first.GetTexture());
    }
    // Destroying the shaders releases their uses but removes nothing: two filtered textures and
    // two sources remain. None was sampled, so no copy is worth keeping and ClearUnused takes them
    // all, sources included.
    EXPECT_EQ(CountTextures(manager), 4u);
    manager.ClearUnused();
    EXPECT_EQ(CountTextures(manager), 0u);
}

TEST(SRTexture, ATextureFoundAgainShowsTheNewBitmap)
{
    BM_PixelMap<BM_PixelBgra32> red(10, 10);
    BM_PixelMap<BM_PixelBgra32> blue(10, 10);
    for (unsigned y = 0; y < 10; ++y)
        for (unsigned x = 0; x < 10; ++x) {
            // The components are in memory order, blue first, so the third value is the red one.
            red.SetPixelAt(x, y, BM_PixelBgra32 {0, 0, 255, 255});
            blue.SetPixelAt(x, y, BM_PixelBgra32 {255, 0, 0, 255});
        }
    SR_TextureManager manager;
    const SR_TextureKey key {7, UT_Id(0)};
    // The second pass keeps the manager and the key, so the bitmap under this key also changes
    // back from blue to red.
    for (bool filtered : {false, true}) {
        SR_ColourNonPreMul c;
        SR_Texture* first = filtered ? SR_Texture::CreateFiltered(key, &red, 0.5f, 0.5f, false, &manager)
                                     : SR_Texture::CreateUnfiltered(key, &red, false, &manager);
        first->Sample(0.5f, 0.5f, c);
        EXPECT_EQ(c.m_red, 255.0f);
        first->ReleaseUse();
        SR_Texture* again = filtered ? SR_Texture::CreateFiltered(key, &blue, 0.5f, 0.5f, false, &manager)
                                     : SR_Texture::CreateUnfiltered(key, &blue, false, &manager);
        // The same object comes back although its only use was released. What it took from the red
        // bitmap must be dropped, or the next sample would still be red.
        EXPECT_EQ(again, first);
        again->Sample(0.5f, 0.5f, c);
        EXPECT_EQ(c.m_blue, 255.0f);
        EXPECT_EQ(c.m_red, 0.0f);
        again->ReleaseUse();
    }
}

// A scale of 0.25 gives a 4 x 4 target with four bytes a pixel, 64 bytes, which stay charged after
// the shader is gone. Purge, unlike ClearUnused, drops textures that hold a copy.
TEST(SRTextureManager, ClearUnusedKeepsCopiesAndPurgeRemovesAll)
{
    BM_PixelMap<BM_PixelBgra32> map(100, 50);
    SR_TextureManager manager;
    {
        const GR_Matrix2x3 quarter({0.25, 0.0}, {0.0, 0.25}, {});
        SR_BitMapShader shader(quarter, {}, {}, &map, false, true, &manager);
        SR_Colour c;
        shader.Lock();
        shader.Shade({0.5, 0.5}, c);
        shader.Unlock();
    }
    EXPECT_EQ(manager.GetUsedMemory(), 4u * 4u * 4u);
    manager.ClearUnused();
    // The filtered texture keeps its copy; its source has a user in it.
    EXPECT_EQ(CountTextures(manager), 2u);
    manager.Purge();
    EXPECT_EQ(CountTextures(manager), 0u);
    EXPECT_EQ(manager.GetUsedMemory(), 0u);
}

// The budget limits pixel memory, not the number of textures: an evicted texture stays valid for
// its users and merely reports no memory.
TEST(SRTextureManager, BudgetEvictsLeastRecentlyUsedUnlocked)
{
    BM_PixelMap<BM_PixelBgra32> map(100, 100);
    SR_TextureManager manager;
    manager.AdjustMemory(600);
    // Three textures of 8 x 8 x 4 = 256 bytes each.
    std::vector<SR_Texture*> textures;
    for (int i = 0; i < 3; ++i) {
        textures.push_back(SR_Texture::CreateFiltered({uint64_t(i), UT_Id(0)}, &map, 0.125f, 0.125f, false, &manager));
        // Locked before sampling, since it is the first sample that reserves the 256 bytes, and
        // left locked so that later reservations cannot evict it.
        textures.back()->Lock();
        SR_ColourNonPreMul c;
        textures.back()->Sample(0.5f, 0.5f, c);
    }
    // The third reservation found the first two locked: over the budget.
    EXPECT_EQ(manager.GetUsedMemory(), 768u);
    for (SR_Texture* t : textures)
        t->Unlock();
    textures[0]->Lock();
    textures[0]->Unlock(); // most recently used now
    // The order of use is now 1, 2, 0. Going from 768 to 512 bytes takes one eviction, which must
    // hit texture 1.
    manager.AdjustMemory(512);
    EXPECT_EQ(manager.GetUsedMemory(), 512u);
    EXPECT_EQ(textures[1]->UsedMemory(), 0u);
    EXPECT_EQ(textures[0]->UsedMemory(), 256u);
    EXPECT_EQ(manager.GetBudget(), 512u);

    textures[0]->Lock();
    // More than the whole budget is requested, yet the call succeeds after evicting what it can.
    // Texture 2 goes, the locked texture 0 stays, and the 10000 bytes are not themselves added to
    // the used memory.
    EXPECT_TRUE(manager.ReserveMemory(10000));
    EXPECT_EQ(manager.GetUsedMemory(), 256u);
    EXPECT_EQ(textures[0]->UsedMemory(), 256u);
    textures[0]->Unlock();
    for (SR_Texture* t : textures)
        t->ReleaseUse();
}

} // namespace
