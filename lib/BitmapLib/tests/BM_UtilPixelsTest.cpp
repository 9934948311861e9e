/*
 * Checks the pixel operations of BM_Util on small maps with known or seeded random content,
 * comparing single pixels, mask bits or whole buffers afterwards. Most tests take their reference
 * before the call, because inverting, thresholding and copying change a map in place. In the masks
 * made by thresholding a clear bit marks a selected (dark) pixel, which the helpers for reading
 * and counting bits build on. The last test adds the disk cache: it writes a file, changes the
 * map, swaps it out and compares what comes back with a map changed the same way in memory.
 */
#include "BM_PixelMap.h"
#include "BM_TestSupport.h"
#include "BM_Util.h"
#include "UT_Cache.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using GrayMap = BM_PixelMap<BM_PixelGray8>;
using MaskMap = BM_PixelMap<BM_Pixel1>;

// The pixel bytes row by row, without the row padding (a reload from the
// disk cache brings back pixels, not padding).
std::vector<unsigned char> Pixels(const BM_UncompressedBitmap& bitmap)
{
    BM_Bitmap::BufferRef ref;
    bitmap.GetRef(ref, true);
    // Bits are rounded up to whole bytes: 6 grey pixels of 8 bits give 6 bytes, 9 mask pixels of 1
    // bit give (9 + 7) / 8 = 2. In the second case the 7 spare bits of the last byte are still
    // part of the result.
    const std::size_t used = (std::size_t(bitmap.GetWidth()) * bitmap.GetDepth() + 7) / 8;
    std::vector<unsigned char> pixels;
    for (unsigned y = 0; y < bitmap.GetHeight(); ++y) {
        const unsigned char* row = bitmap.GetPixelAddressAt(0, y);
        pixels.insert(pixels.end(), row, row + used);
    }
    return pixels;
}

// The whole data area in one piece, row padding included, so tests can pin what an operation does
// to the padding. A bitmap without a buffer gives an empty vector instead of a read through a null
// pointer.
std::vector<unsigned char> Bytes(const BM_Bitmap& bitmap)
{
    BM_Bitmap::BufferRef ref;
    bitmap.GetRef(ref, true);
    const unsigned char* bytes = bitmap.GetBufferStart();
    return bytes ? std::vector<unsigned char>(bytes, bytes + bitmap.GetDataSize()) : std::vector<unsigned char>();
}

// Overwrites the whole data area, padding included. The vector must have exactly the data size, as
// the copy runs for its full length. A failed assertion here leaves only this helper; the calling
// test carries on with the map unfilled.
void Fill(BM_Bitmap& bitmap, const std::vector<unsigned char>& bytes)
{
    BM_Bitmap::BufferRef ref;
    bitmap.GetRef(ref, true);
    ASSERT_EQ(bytes.size(), bitmap.GetDataSize());
    std::memcpy(bitmap.GetBufferStart(), bytes.data(), bytes.size());
}

// Pixels are packed with the leftmost one in the highest bit: for x = 9 the shift is 7 - 1 = 6,
// which reads mask 0x40 of the row's second byte.
bool Bit(const MaskMap& mask, unsigned x, unsigned y)
{
    return (*mask.GetPixelAddressAt(x, y) >> (7 - x % 8)) & 1u;
}

// Counts the marked pixels of a thresholded mask. The loop stops at the width, so padding bits,
// which may be clear or set, do not enter the count.
unsigned CountClearBits(const MaskMap& mask)
{
    unsigned count = 0;
    for (unsigned y = 0; y < mask.GetHeight(); ++y)
        for (unsigned x = 0; x < mask.GetWidth(); ++x)
            count += !Bit(mask, x, y);
    return count;
}

GrayMap Uniform(unsigned width, unsigned height, unsigned char value)
{
    GrayMap map(width, height);
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x)
            map.SetPixelAt(x, y, BM_PixelGray8 {value});
    return map;
}

// The row step of a 16-pixel mask is 4 bytes, so (7, 1) lands in byte 4 and (15, 1) in byte 5.
// Coordinates one past either edge must change nothing: x = 16 would otherwise hit the padding of
// row 0, a byte that exists and would take the write silently.
TEST(BMUtilPixels, SetBitInBitmapSetsTheAddressedBitOnly)
{
    struct Case
    {
        int x, y;
        int byteIndex; // -1: nothing may change
        unsigned char value;
    };
    const Case cases[] = {{0, 0, 0, 0x80}, {9, 0, 1, 0x40}, {7, 1, 4, 0x01}, {15, 1, 5, 0x01}, {-1, 0, -1, 0},
        {0, -1, -1, 0}, {16, 0, -1, 0}, {0, 2, -1, 0}};
    for (const Case& c : cases) {
        MaskMap mask(16, 2);
        BM_Util::SetBitInBitmap(c.x, c.y, &mask);
        // The comparison covers the entire buffer, so a stray bit elsewhere fails the case as
        // well. It relies on a new mask starting out as zeros.
        std::vector<unsigned char> expected(mask.GetDataSize(), 0);
        if (c.byteIndex >= 0)
            expected[std::size_t(c.byteIndex)] = c.value;
        EXPECT_EQ(Bytes(mask), expected) << c.x << "," << c.y;
    }
    // Passes if it returns at all: a null mask has to be ignored.
    BM_Util::SetBitInBitmap(0, 0, nullptr);
}

// The samples pin the order of the tests: below inLow gives 0 first, then inHigh and above gives
// 255, and only what is left goes through the ramp. The top end is therefore 255 even where
// outHigh is 100. With both limits at 255 the input 255 still gives 0, unlike the pair 100, 100,
// where 100 gives 255.
TEST(BMUtilPixels, AdjustMinMaxScaleTable)
{
    struct Case
    {
        unsigned char inLow, inHigh, outLow, outHigh;
        std::vector<std::pair<int, int>> samples; // input value, result
    };
    const Case cases[] = {
        // The renderers' binarisation.
        {100, 100, 0, 255, {{0, 0}, {99, 0}, {100, 255}, {200, 255}, {255, 255}}},
        {255, 255, 0, 255, {{0, 0}, {254, 0}, {255, 0}}},
        {0, 255, 0, 255, {{0, 0}, {1, 1}, {127, 127}, {254, 254}, {255, 255}}},
        // A stretch rounds half up; outside the input range 0 below, 255 above.
        {50, 150, 0, 100, {{49, 0}, {50, 0}, {100, 50}, {149, 99}, {150, 255}}},
        // A falling output divides toward zero: -150 / 100 is -1, not -2.
        {100, 200, 200, 100, {{100, 200}, {101, 199}, {199, 101}, {200, 255}}},
        // An inverted input range has no ramp at all.
        {200, 100, 0, 255, {{199, 0}, {200, 255}, {150, 0}}},
    };
    for (const Case& c : cases) {
        // One pixel per sample in a single row, so one call covers all samples of a case and the
        // index i serves for both the pixel and its expected value.
        GrayMap map(unsigned(c.samples.size()), 1);
        for (unsigned i = 0; i < c.samples.size(); ++i)
            map.SetPixelAt(i, 0u, BM_PixelGray8 {uint8_t(c.samples[i].first)});
        BM_Util::AdjustMinMaxScale(&map, c.inLow, c.inHigh, c.outLow, c.outHigh);
        for (unsigned i = 0; i < c.samples.size(); ++i)
            EXPECT_EQ(map.GetPixelAt(i, 0)->value, c.samples[i].second)
                << int(c.inLow) << "-" << int(c.inHigh) << " -> " << int(c.outLow) << "-" << int(c.outHigh) << " at "
                << c.samples[i].first;
    }
}

// Three grey pixels are padded to a row of 4 bytes. With both input limits at 0 every pixel value
// reaches the upper limit and becomes 255, so the fourth byte of each row, still 0, shows that the
// loop stopped at the width.
TEST(BMUtilPixels, AdjustMinMaxScaleLeavesRowPaddingAlone)
{
    GrayMap map(3, 2);
    BM_Util::AdjustMinMaxScale(&map, 0, 0, 0, 255);
    EXPECT_EQ(Bytes(map), (std::vector<unsigned char> {255, 255, 255, 0, 255, 255, 255, 0}));
    BM_Util::AdjustMinMaxScale(nullptr, 0, 0, 0, 255);
}

// Unlike the scaling above, inversion runs over the padding too: 10 becomes 245, the two untouched
// pixels and the padding byte go from 0 to 255. The annotation has to come through with its type
// and its value 42 unchanged.
TEST(BMUtilPixels, InvertComplementsPixelsAndPaddingButKeepsAnnotations)
{
    GrayMap map(3, 1);
    map.SetPixelAt(0u, 0u, BM_PixelGray8 {10});
    const BM_PixelValueAnnotation record(kMinimumPixelValueAnnotation, 42);
    map.AppendAnnotation(&record);

    BM_Util::Invert(map);
    const std::vector<unsigned char> bytes = Bytes(map);
    // Only the first 4 bytes, the one padded row, are compared; whatever the data area holds after
    // them is left to the annotation checks below.
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin(), bytes.begin() + 4),
        (std::vector<unsigned char> {245, 255, 255, 255}));
    BM_Bitmap::BufferRef ref;
    AnnotationData_t* first = map.AnnotationBegin(ref);
    // Has to stop the test on failure, since the next lines dereference the first annotation.
    ASSERT_NE(first, map.AnnotationEnd(ref));
    EXPECT_EQ(first->type, kMinimumPixelValueAnnotation);
    EXPECT_EQ(static_cast<BM_PixelValueAnnotation*>(first)->value, 42);
}

// Red holds the row number while green and blue hold column values, so a swap of rows and a swap
// of columns show up in different channels. Odd heights have a middle row that stays where it is:
// with height 5, row 2 must still read 5 - 1 - 2 = 2.
TEST(BMUtilPixels, VerticalMirrorSwapsRowsAndKeepsColumns)
{
    for (unsigned height : {1u, 2u, 3u, 4u, 5u}) {
        BM_PixelMap<BM_PixelRgb24> map(2, height);
        for (unsigned y = 0; y < height; ++y) {
            map.SetPixelAt(0u, y, BM_PixelRgb24 {uint8_t(y), 1, 2});
            map.SetPixelAt(1u, y, BM_PixelRgb24 {uint8_t(y), 3, 4});
        }
        // Despite its name the call turns the map upside down: row y goes to height - 1 - y and
        // columns stay in place.
        BM_Util::HorizontalFlipBitmap(map);
        for (unsigned y = 0; y < height; ++y) {
            EXPECT_EQ(map.GetPixelAt(0, y)->r, height - 1 - y) << height;
            EXPECT_EQ(map.GetPixelAt(0, y)->g, 1);
            EXPECT_EQ(map.GetPixelAt(1, y)->g, 3);
            EXPECT_EQ(map.GetPixelAt(1, y)->b, 4);
        }
    }
    // A map without rows must be accepted; height - 1 would wrap around on an unsigned zero.
    BM_PixelMap<BM_PixelRgb24> empty;
    BM_Util::HorizontalFlipBitmap(empty);
}

// Copies between two Gray8 maps: the block that lands in the destination is
// the clipped rectangle, every other destination byte is kept.
TEST(BMUtilPixels, BitBltClipsAtTheRightAndBottomAndRefusesOutsideOrigins)
{
    struct Case
    {
        unsigned srcW, srcH, sx, sy, dstW, dstH, dx, dy, width, height;
        unsigned copiedW, copiedH;
    };
    // The copied size is the smallest of what was asked, what the source has left and what the
    // destination has left. In the first case 10 are asked from source column 5 of 8, so 3 remain;
    // in the second, destination column 6 of 8 leaves 2. Origins on or past an edge and a width of
    // 0 copy nothing.
    const Case cases[] = {
        {8, 8, 5, 5, 8, 8, 0, 0, 10, 10, 3, 3},
        {8, 8, 0, 0, 8, 8, 6, 1, 10, 2, 2, 2},
        {8, 8, 1, 2, 20, 20, 3, 4, 4, 5, 4, 5},
        {5, 3, 0, 0, 7, 9, 0, 0, 100, 100, 5, 3},
        {8, 8, 8, 0, 8, 8, 0, 0, 4, 4, 0, 0},
        {8, 8, 0, 9, 8, 8, 0, 0, 4, 4, 0, 0},
        {8, 8, 0, 0, 8, 8, 4000000000u, 0, 4, 4, 0, 0},
        {8, 8, 0, 0, 8, 8, 0, 8, 4, 4, 0, 0},
        {8, 8, 2, 2, 8, 8, 2, 2, 0, 4, 0, 0},
    };
    for (const Case& c : cases) {
        GrayMap src(c.srcW, c.srcH);
        GrayMap dst(c.dstW, c.dstH);
        // The two seeds differ so that source and destination hold different content and a pixel
        // that was wrongly copied or wrongly kept can be told apart.
        FillRandom(src, 1);
        FillRandom(dst, 2);
        const std::vector<unsigned char> before = Bytes(dst);
        BM_Util::BitBlt(dst, c.dx, c.dy, c.width, c.height, src, c.sx, c.sy);
        const std::vector<unsigned char> after = Bytes(dst);
        for (unsigned y = 0; y < c.dstH; ++y) {
            for (unsigned x = 0; x < c.dstW; ++x) {
                const std::size_t at = std::size_t(y) * dst.GetBytesPerRow() + x;
                // The comparison with dx comes first because x - c.dx is unsigned: left of the
                // block it would wrap to a huge number. The short circuit also matters below,
                // where the source pixel is read only for cells inside the copied block.
                const bool copied = x >= c.dx && x - c.dx < c.copiedW && y >= c.dy && y - c.dy < c.copiedH;
                const unsigned char expected
                    = copied ? src.GetPixelAt(c.sx + x - c.dx, c.sy + y - c.dy)->value : before[at];
                EXPECT_EQ(after[at], expected) << "case " << &c - cases << " at " << x << "," << y;
            }
        }
    }
}

// A 5 x 5 request that starts at the last pixel of both maps shrinks to one pixel, whose four
// channels must arrive together. The 24-bit part checks the same for 3-byte pixels, where a wrong
// byte offset would mix channels of neighbours.
TEST(BMUtilPixels, BitBltCopiesWholePixelsAlphaIncluded)
{
    BM_PixelMap<BM_PixelRgba32> src(2, 2);
    BM_PixelMap<BM_PixelRgba32> dst(3, 3);
    src.SetPixelAt(1u, 1u, BM_PixelRgba32 {1, 2, 3, 4});
    BM_Util::BitBlt(dst, 2, 2, 5, 5, src, 1, 1);
    const BM_PixelRgba32 p = *dst.GetPixelAt(2, 2);
    EXPECT_EQ((std::vector<int> {p.r, p.g, p.b, p.a}), (std::vector<int> {1, 2, 3, 4}));

    BM_PixelMap<BM_PixelBgr24> src24(4, 1);
    BM_PixelMap<BM_PixelBgr24> dst24(4, 1);
    for (unsigned x = 0; x < 4; ++x)
        src24.SetPixelAt(x, 0u, BM_PixelBgr24 {uint8_t(x), uint8_t(10 + x), uint8_t(20 + x)});
    // Source columns 2 and 3 go to destination columns 1 and 2, hence green 10 + 2 = 12 and red 20
    // + 3 = 23. Columns 0 and 3 lie outside the block and stay 0.
    BM_Util::BitBlt(dst24, 1, 0, 2, 1, src24, 2, 0);
    EXPECT_EQ(dst24.GetPixelAt(0, 0)->g, 0);
    EXPECT_EQ(dst24.GetPixelAt(1, 0)->g, 12);
    EXPECT_EQ(dst24.GetPixelAt(2, 0)->r, 23);
    EXPECT_EQ(dst24.GetPixelAt(3, 0)->b, 0);
}

// Source and destination blocks of 4 x 4 share cells, moved by one diagonally or by two rows, in
// both directions. Copying rows in one fixed order would overwrite source rows before they are
// read in either the upward or the downward cases.
TEST(BMUtilPixels, BitBltWithinOneMapHandlesOverlap)
{
    struct Case
    {
        unsigned sx, sy, dx, dy;
    };
    for (const Case& c : {Case {0, 0, 1, 1}, Case {1, 1, 0, 0}, Case {0, 2, 0, 0}, Case {0, 0, 0, 2}}) {
        GrayMap map(6, 6);
        FillRandom(map, 3);
        const GrayMap original(map);
        BM_Util::BitBlt(map, c.dx, c.dy, 4, 4, map, c.sx, c.sy);
        for (unsigned y = 0; y < 4; ++y)
            for (unsigned x = 0; x < 4; ++x)
                ASSERT_EQ(map.GetPixelAt(c.dx + x, c.dy + y)->value, original.GetPixelAt(c.sx + x, c.sy + y)->value);
    }
}

// The threshold value itself counts as dark: 128 clears its bit and 129 sets it. The call returns
// false because 0, 128 and 129 are three different grey values, not because it failed.
TEST(BMUtilPixels, ThresholdMarksPixelsUpToTheThresholdAsBlack)
{
    GrayMap gray(3, 1);
    gray.SetPixelAt(0u, 0u, BM_PixelGray8 {0});
    gray.SetPixelAt(1u, 0u, BM_PixelGray8 {128});
    gray.SetPixelAt(2u, 0u, BM_PixelGray8 {129});
    MaskMap mask(3, 1);
    EXPECT_FALSE(BM_Util::ThresholdImage(&gray, &mask, 128, 0, 0));
    EXPECT_FALSE(Bit(mask, 0, 0));
    EXPECT_FALSE(Bit(mask, 1, 0));
    EXPECT_TRUE(Bit(mask, 2, 0));
    // The grey map is handed back inverted.
    EXPECT_EQ(gray.GetPixelAt(0, 0)->value, 255);
    EXPECT_EQ(gray.GetPixelAt(1, 0)->value, 127);
    EXPECT_EQ(gray.GetPixelAt(2, 0)->value, 126);
}

// The result depends on the number of distinct grey values, not on the side of the threshold they
// fall on: 9, 8 and 7 are all dark at 128 and still give false. A single value also counts as
// two-valued.
TEST(BMUtilPixels, ThresholdReportsWhetherTheImageHadAtMostTwoValues)
{
    struct Case
    {
        std::vector<unsigned char> pixels;
        bool twoValued;
    };
    const Case cases[]
        = {{{7, 7, 7, 7}, true}, {{0, 255, 255, 0}, true}, {{0, 255, 0, 1}, false}, {{9, 8, 7, 9}, false}};
    for (const Case& c : cases) {
        GrayMap gray(2, 2);
        for (unsigned i = 0; i < 4; ++i)
            gray.SetPixelAt(i % 2, i / 2, BM_PixelGray8 {c.pixels[i]});
        MaskMap mask(2, 2);
        EXPECT_EQ(BM_Util::ThresholdImage(&gray, &mask, 128, 3, 3), c.twoValued);
    }
}

// A pixel belongs to the disc when dx * dx + dy * dy is at most 9. The full rows are 1, 5, 5, 7,
// 5, 5 and 1 pixels wide, 29 in all; at a border the part outside is cut off, without wrapping
// into the next row.
TEST(BMUtilPixels, RadiusThreeMarksADiscOfTwentyNinePixelsClippedAtTheBorder)
{
    struct Case
    {
        unsigned x, y, marked;
    };
    // Centre; corner (rows of 4 + 3 + 3 + 1); top edge (rows of 7 + 5 + 5 + 1).
    for (const Case& c : {Case {5, 5, 29}, Case {0, 0, 11}, Case {5, 0, 18}}) {
        GrayMap gray = Uniform(11, 11, 255);
        gray.SetPixelAt(c.x, c.y, BM_PixelGray8 {0});
        MaskMap mask(11, 11);
        EXPECT_TRUE(BM_Util::ThresholdImage(&gray, &mask, 128, 3, 3));
        EXPECT_EQ(CountClearBits(mask), c.marked);
        for (unsigned y = 0; y < 11; ++y)
            for (unsigned x = 0; x < 11; ++x) {
                const int dx = int(x) - int(c.x);
                const int dy = int(y) - int(c.y);
                EXPECT_EQ(Bit(mask, x, y), dx * dx + dy * dy > 9) << x << "," << y;
            }
    }
}

// The same marks as stamping the disc around each selected pixel, for sizes
// around the 64-pixel words the rows are processed in.
TEST(BMUtilPixels, ThresholdDiscsMatchDirectStamping)
{
    std::mt19937 random(7);
    for (unsigned width : {1u, 7u, 63u, 64u, 65u, 130u}) {
        for (unsigned radius : {0u, 1u, 2u, 5u, 15u}) {
            const unsigned height = 9;
            GrayMap gray(width, height);
            for (unsigned y = 0; y < height; ++y)
                for (unsigned x = 0; x < width; ++x)
                    gray.SetPixelAt(x, y, BM_PixelGray8 {uint8_t(random() % 64 == 0 ? 10 : 200)});
            // The reference needs the values from before the call, which inverts the grey map.
            const GrayMap original(gray);
            MaskMap mask(width, height);
            BM_Util::ThresholdImage(&gray, &mask, 100, radius, radius);

            std::vector<bool> expected(std::size_t(width) * height, false);
            const int r = int(radius);
            for (unsigned y = 0; y < height; ++y)
                for (unsigned x = 0; x < width; ++x) {
                    if (original.GetPixelAt(x, y)->value > 100)
                        continue;
                    for (int dy = -r; dy <= r; ++dy)
                        for (int dx = -r; dx <= r; ++dx) {
                            const int px = int(x) + dx;
                            const int py = int(y) + dy;
                            // Tests the coordinates as signed numbers before they are used as an
                            // index, so positions left of or above the map are dropped. With
                            // radius 0 the loops visit just the pixel itself.
                            if (dx * dx + dy * dy <= r * r && px >= 0 && py >= 0 && px < int(width) && py < int(height))
                                expected[std::size_t(py) * width + std::size_t(px)] = true;
                        }
                }
            for (unsigned y = 0; y < height; ++y)
                for (unsigned x = 0; x < width; ++x)
                    ASSERT_EQ(!Bit(mask, x, y), expected[std::size_t(y) * width + x])
                        << "width " << width << " radius " << radius << " at " << x << "," << y;
        }
    }
}

// Without a radius the mask is written as the rows are read, many pixels at
// a time: each bit ends as the complement of what the mask held there with
// the selected pixels set, row padding included, and the grey map (padding
// included) as its complement, for widths around the blocks of 16 and 32.
TEST(BMUtilPixels, ThresholdWithoutRadiusComplementsTheMaskItWasGiven)
{
    std::mt19937 random(11);
    for (unsigned width : {15u, 16u, 17u, 31u, 32u, 33u, 48u, 95u, 100u}) {
        const unsigned height = 3;
        GrayMap gray(width, height);
        std::vector<unsigned char> grayBytes = Bytes(gray);
        for (unsigned char& b : grayBytes)
            b = uint8_t(random());
        Fill(gray, grayBytes);
        MaskMap mask(width, height);
        std::vector<unsigned char> maskBytes = Bytes(mask);
        for (unsigned char& b : maskBytes)
            b = uint8_t(random());
        Fill(mask, maskBytes);
        const GrayMap original(gray);
        const MaskMap before(mask);

        BM_Util::ThresholdImage(&gray, &mask, 100, 0, 0);
        for (unsigned y = 0; y < height; ++y) {
            for (unsigned x = 0; x < width; ++x) {
                const bool selected = original.GetPixelAt(x, y)->value <= 100;
                EXPECT_EQ(Bit(mask, x, y), !(Bit(before, x, y) || selected))
                    << "width " << width << " at " << x << "," << y;
            }
            const unsigned char* row = mask.GetPixelAddressAt(0, y);
            const unsigned char* was = before.GetPixelAddressAt(0, y);
            // The number of unused low bits in the last mask byte that holds pixels. Width 17
            // leaves 7 of them and gives 0x7F, width 15 leaves one and gives 0x01; width 16 leaves
            // none, the padding mask is 0 and the next check compares 0 with 0.
            const unsigned lastBits = width % 8 ? 8 - width % 8 : 0;
            const auto padding = static_cast<unsigned char>((1u << lastBits) - 1u);
            EXPECT_EQ(row[(width - 1) / 8] & padding, ~was[(width - 1) / 8] & padding) << "width " << width;
            // Covers the whole bytes after the last used one, such as byte 3 for width 17. The
            // cast is needed because ~ works on int and would otherwise give a negative number
            // that no byte equals.
            for (std::size_t j = (width + 7) / 8; j < mask.GetBytesPerRow(); ++j)
                EXPECT_EQ(row[j], static_cast<unsigned char>(~was[j])) << "width " << width << " byte " << j;
            const unsigned char* greyRow = gray.GetPixelAddressAt(0, y);
            const unsigned char* greyWas = original.GetPixelAddressAt(0, y);
            for (std::size_t j = 0; j < gray.GetBytesPerRow(); ++j)
                EXPECT_EQ(greyRow[j], static_cast<unsigned char>(~greyWas[j])) << "width " << width << " byte " << j;
        }
    }
}

// A third grey value is noticed wherever it lies: among the pixels taken many
// at a time or among the last few of a row.
TEST(BMUtilPixels, ThresholdNoticesAThirdValueAnywhereInARow)
{
    struct Case
    {
        unsigned width;
        int third; // -1: none
        bool twoValued;
    };
    for (const Case& c :
        {Case {40, -1, true}, Case {40, 3, false}, Case {40, 35, false}, Case {70, 50, false}, Case {70, 69, false}}) {
        for (unsigned radius : {0u, 1u}) {
            GrayMap gray(c.width, 2);
            for (unsigned y = 0; y < 2; ++y)
                for (unsigned x = 0; x < c.width; ++x)
                    gray.SetPixelAt(x, y, BM_PixelGray8 {uint8_t((x + y) % 3 == 0 ? 10 : 200)});
            if (c.third >= 0)
                gray.SetPixelAt(unsigned(c.third), 1u, BM_PixelGray8 {99});
            MaskMap mask(c.width, 2);
            EXPECT_EQ(BM_Util::ThresholdImage(&gray, &mask, 128, radius, radius), c.twoValued)
                << "width " << c.width << " third at " << c.third << " radius " << radius;
        }
    }
}

TEST(BMUtilPixels, GrowingBeyondKeepThinsBackAndClearsUnmarkedGrey)
{
    // A disc of radius 3 peeled three times keeps only its centre; the grey
    // outside the disc is cleared.
    GrayMap gray = Uniform(11, 11, 200);
    gray.SetPixelAt(5u, 5u, BM_PixelGray8 {0});
    MaskMap mask(11, 11);
    // The two last arguments are how far to grow and how much of that to keep, so 3 and 0 mean
    // three peels. The grey map is cleared by the disc before peeling: (5, 8), at distance 3,
    // keeps 255 - 200 = 55 although its mask bit is set again, while (5, 9), at distance 4,
    // becomes 0.
    EXPECT_TRUE(BM_Util::ThresholdImage(&gray, &mask, 128, 3, 0));
    EXPECT_EQ(CountClearBits(mask), 1u);
    EXPECT_FALSE(Bit(mask, 5, 5));
    EXPECT_EQ(gray.GetPixelAt(5, 5)->value, 255);
    EXPECT_EQ(gray.GetPixelAt(5, 8)->value, 55);
    EXPECT_EQ(gray.GetPixelAt(5, 9)->value, 0);
    EXPECT_EQ(gray.GetPixelAt(0, 0)->value, 0);
}

// Refusal must come before anything is written: the grey map is not inverted and the mask stays
// zero. The false returned here is the same value as for an image with more than two grey values,
// so a caller can't tell them apart by the result.
TEST(BMUtilPixels, ThresholdRefusesMissingOrMismatchedMaps)
{
    GrayMap gray = Uniform(4, 4, 0);
    const std::vector<unsigned char> before = Bytes(gray);
    MaskMap small(3, 4);
    EXPECT_FALSE(BM_Util::ThresholdImage(&gray, &small, 128, 0, 0));
    EXPECT_FALSE(BM_Util::ThresholdImage(&gray, nullptr, 128, 0, 0));
    EXPECT_FALSE(BM_Util::ThresholdImage(nullptr, &small, 128, 0, 0));
    EXPECT_EQ(Bytes(gray), before);
    EXPECT_EQ(Bytes(small), std::vector<unsigned char>(small.GetDataSize(), 0));
}

// A bitmap whose cache file is current and that is then changed by an
// operation must be written again at its next swap-out, or the reload would
// bring back the pixels from before the change.
TEST(BMUtilPixels, ChangesAfterACacheWriteSurviveTheNextSwapOut)
{
    GrayMap other(6, 5);
    FillRandom(other, 4);
    const std::pair<std::string, std::function<void(GrayMap&)>> operations[] = {
        {"Invert", [](GrayMap& m) { BM_Util::Invert(m); }},
        {"Flip", [](GrayMap& m) { BM_Util::HorizontalFlipBitmap(m); }},
        {"Adjust", [](GrayMap& m) { BM_Util::AdjustMinMaxScale(&m, 100, 100, 0, 255); }},
        {"BitBlt", [&](GrayMap& m) { BM_Util::BitBlt(m, 1, 1, 3, 3, other, 0, 0); }},
        {"Threshold",
            [](GrayMap& m) {
                // The mask must have the size of the map, or the call would be refused and the map
                // would stay unchanged.
                MaskMap mask(m.GetWidth(), m.GetHeight());
                BM_Util::ThresholdImage(&m, &mask, 128, 1, 1);
            }},
    };
    for (const auto& [name, operation] : operations) {
        GrayMap swapped(6, 5);
        FillRandom(swapped, 5);
        GrayMap kept(swapped);
        operation(kept);
        // The order matters here: the file is written with the old pixels while the buffer stays
        // in memory, then the operation changes the buffer. If the operation did not mark the map
        // as changed, the swap-out would trust the old file.
        UT_Cache::Instance()->WriteFileInCacheWithoutFreeing(&swapped.GetCacheablePtr());
        operation(swapped);
        SwapOut(swapped);
        // Compares pixels only, since 6 grey pixels leave padding in the row and that is not
        // restored by a reload.
        EXPECT_EQ(Pixels(swapped), Pixels(kept)) << name;
    }

    // The mask is written to the cache while all its bits are 0, so a reload of the old file would
    // show the bit at (8, 1) as clear.
    MaskMap mask(9, 2);
    UT_Cache::Instance()->WriteFileInCacheWithoutFreeing(&mask.GetCacheablePtr());
    BM_Util::SetBitInBitmap(8, 1, &mask);
    SwapOut(mask);
    EXPECT_TRUE(Bit(mask, 8, 1));
}

} // namespace
