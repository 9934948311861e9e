/*
 * Exercises an image that is built from a bitmap on construction, can be dropped to free memory
 * and is built again by Load. The size and NeedsRestore follow that cycle: size 0 and a pending
 * restore while no image is held. Load takes a path and a size but works from the bitmap, so the
 * source has to be alive when it is called. Sources that cannot be converted give a null image,
 * not an error.
 */
#include <gtest/gtest.h>

#include "BM_PixelMap.h"
#include "BM_RLECompressedGray8Bitmap.h"
#include "GR_CacheableCGImageRef.h"

#include <QColor>

namespace {

// A 3 x 2 map with distinct colours and partial alpha.
BM_PixelMapRgba32 Source()
{
    // Blue is 200 while alpha is 40, 80 or 120. Premultiplied colours cannot exceed alpha, so
    // these pixels reveal a wrong alpha form.
    BM_PixelMapRgba32 map(3, 2, {true, true});
    for (unsigned y = 0; y < 2; ++y)
        for (unsigned x = 0; x < 3; ++x)
            map.SetPixelAt(x, y, BM_PixelRgba32 {uint8_t(10 + x), uint8_t(20 + y), 200, uint8_t(40 * (x + 1))});
    return map;
}

void ExpectSourcePixels(const QImage& image)
{
    // The ASSERTs return from this helper alone; the calling test goes on.
    ASSERT_EQ(image.format(), QImage::Format_ARGB32);
    ASSERT_EQ(image.size(), QSize(3, 2));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(image.pixel(x, y), qRgba(10 + x, 20 + y, 200, 40 * (x + 1))) << x << "," << y;
}

TEST(CacheableCGImageRef, ImageHoldsTheBitmapAsStraightAlphaArgb)
{
    const BM_PixelMapRgba32 source = Source();
    GR_CacheableCGImageRef ref(&source, 1.0f);
    EXPECT_FALSE(ref.NeedsRestore());
    EXPECT_EQ(ref.Size(), 3u * 2u * 4u);
    ExpectSourcePixels(ref.GetImage());
}

TEST(CacheableCGImageRef, FreedImageIsRestoredByLoadWhatEverThePath)
{
    const BM_PixelMapRgba32 source = Source();
    GR_CacheableCGImageRef ref(&source, 1.0f);
    const uint32_t size = ref.Size();
    UT_String path(u"ignored");
    EXPECT_EQ(ref.FreeMemoryToFile(path), 0);
    EXPECT_TRUE(ref.NeedsRestore());
    EXPECT_EQ(ref.Size(), 0u);
    EXPECT_TRUE(ref.GetImage().isNull());

    // Neither the path nor the size fits anything real, which shows that both are ignored.
    ref.Load(UT_String(u"/nowhere"), 12345);
    EXPECT_FALSE(ref.NeedsRestore());
    EXPECT_EQ(ref.Size(), size);
    ExpectSourcePixels(ref.GetImage());
}

TEST(CacheableCGImageRef, ImageKeptByACallerOutlivesFreeingAndTheObject)
{
    const BM_PixelMapRgba32 source = Source();
    QImage kept;
    {
        // The object dies at the end of this scope, after freeing its image twice, while the
        // caller's QImage still shares the pixels.
        GR_CacheableCGImageRef ref(&source, 1.0f);
        kept = ref.GetImage();
        EXPECT_FALSE(ref.FreeMemory());
        ref.Load(UT_String(), 0);
        ref.FreeMemory();
    }
    // Read through the shared bytes, not a detached copy.
    const QImage& shared = kept;
    ExpectSourcePixels(shared);
    EXPECT_EQ(shared.constBits(), kept.constBits());
}

TEST(CacheableCGImageRef, UnconvertibleOrMissingBitmapGivesNoImage)
{
    unsigned char* rle = new unsigned char[4] {};
    const BM_RLECompressedGray8Bitmap compressed(rle, 4, 2, 2, 2, {0, 2}, true);
    GR_CacheableCGImageRef unconvertible(&compressed, 1.0f);
    EXPECT_TRUE(unconvertible.NeedsRestore());
    EXPECT_EQ(unconvertible.Size(), 0u);
    EXPECT_TRUE(unconvertible.GetImage().isNull());

    GR_CacheableCGImageRef none(nullptr, 1.0f);
    EXPECT_TRUE(none.NeedsRestore());
    // With no bitmap to build from, Load must simply leave the image null.
    none.Load(UT_String(), 0);
    EXPECT_TRUE(none.GetImage().isNull());

    const BM_PixelMapRgba32 empty;
    GR_CacheableCGImageRef noPixels(&empty, 1.0f);
    EXPECT_TRUE(noPixels.GetImage().isNull());
    EXPECT_EQ(noPixels.Size(), 0u);
}

} // namespace
