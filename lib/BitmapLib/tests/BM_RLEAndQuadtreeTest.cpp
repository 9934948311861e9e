/*
 * Feeds small hand-made byte lists to the RLE row decoder, the RLE to grey conversion and the
 * quadtree tile iterator, and compares the results with values worked out by hand. Decode and
 * Tiles wrap the library calls so that a test can state input and output as plain lists. The RLE
 * tests go from single rows to whole bitmaps with row offsets and annotations, and cut or
 * oversized input is covered along the way.
 */
#include "BM_Quadtree.h"
#include "BM_RLECompressedGray8Bitmap.h"
#include "BM_Util.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// The row starts filled with 0xEE, so a byte the decoder never wrote can be told from a zero it
// did write. The pointer returned by Sg_RleDecode marks where reading stopped, and used gets that
// as a count of input bytes.
std::vector<unsigned char> Decode(
    unsigned rowLength, const std::vector<unsigned char>& input, std::size_t* used = nullptr)
{
    std::vector<unsigned char> out(rowLength, 0xEE);
    const unsigned char* end = Sg_RleDecode(rowLength, out.data(), input.data(), input.data() + input.size());
    if (used)
        *used = std::size_t(end - input.data());
    return out;
}

TEST(BMRle, RowsAlternateZeroAndLiteralRuns)
{
    std::size_t used = 0;
    // Three zeros, two literals 7 and 9, no zeros, one literal 5: the row of six is full after
    // seven bytes, so the trailing 99 must stay unread.
    EXPECT_EQ(Decode(6, {3, 2, 7, 9, 0, 1, 5, 99}, &used), (std::vector<unsigned char> {0, 0, 0, 7, 9, 5}));
    EXPECT_EQ(used, 7u);
    EXPECT_EQ(Decode(3, {0, 3, 4, 5, 6}), (std::vector<unsigned char> {4, 5, 6}));
}

TEST(BMRle, RunLengthsUseExtensionBytes)
{
    struct Case
    {
        unsigned length;
        std::vector<unsigned char> bytes;
    };
    // A byte above 240 adds 240 for each step over 240 and the length goes on in the next byte. So
    // {242, 120} is 2 * 240 + 120 = 600, and {255, 241, 160} is 3600 + 240 + 160 = 4000.
    const Case cases[]
        = {{5, {5}}, {239, {239}}, {240, {241, 0}}, {600, {242, 120}}, {3839, {255, 239}}, {4000, {255, 241, 160}}};
    for (const Case& c : cases) {
        std::vector<unsigned char> input = c.bytes;
        input.push_back(1);
        input.push_back(42);
        const std::vector<unsigned char> out = Decode(c.length + 1, input);
        EXPECT_EQ(out[c.length - 1], 0) << c.length;
        EXPECT_EQ(out[c.length], 42) << c.length;
    }
}

TEST(BMRle, RunsBeyondTheRowOrTheInputAreCut)
{
    // A zero run and a literal run longer than the row.
    EXPECT_EQ(Decode(2, {200}), (std::vector<unsigned char> {0, 0}));
    // One zero leaves room for two of the 100 announced literals, so 3 and 4 are not copied.
    EXPECT_EQ(Decode(3, {1, 100, 1, 2, 3, 4}), (std::vector<unsigned char> {0, 1, 2}));
    // Input that ends inside a literal run or a length.
    EXPECT_EQ(Decode(4, {0, 4, 8, 9}), (std::vector<unsigned char> {8, 9, 0xEE, 0xEE}));
    // Both bytes ask for a further one, so no length is complete and the row stays untouched.
    EXPECT_EQ(Decode(2, {255, 255}), (std::vector<unsigned char> {0xEE, 0xEE}));
}

TEST(BMRle, ConversionToGreyKeepsAnnotationsAndPadsRows)
{
    std::vector<unsigned char> data = {3, 2, 7, 9, 0, 1, 5, 0, 3, 1, 2, 3, 3};
    // Row 1 starts at byte 7, right after the seven bytes of row 0.
    const uint32_t rows[] = {0, 7};
    const unsigned encoded = unsigned(data.size());
    BM_RLECompressedGray8Bitmap rle(data.data(), encoded, 6, 2, 6, {rows[0], rows[1]}, false);
    // The null annotation must add no entry: the list read back at the end has just two.
    rle.AppendAnnotation(nullptr);
    const BM_PixelValueAnnotation minimum(kMinimumPixelValueAnnotation, 5);
    const BM_PixelValueAnnotation maximum(kMaximumPixelValueAnnotation, 9);
    rle.AppendAnnotation(&minimum);
    rle.AppendAnnotation(&maximum);

    BM_PixelMap<BM_PixelGray8> gray;
    BM_Util::Convert(gray, rle);
    ASSERT_EQ(gray.GetWidth(), 6u);
    ASSERT_EQ(gray.GetBytesPerRow(), 8u);
    const unsigned char* bytes = gray.GetBufferStart();
    EXPECT_EQ(std::vector<unsigned char>(bytes, bytes + 6), (std::vector<unsigned char> {0, 0, 0, 7, 9, 5}));
    EXPECT_EQ(std::vector<unsigned char>(bytes + 8, bytes + 14), (std::vector<unsigned char> {1, 2, 3, 0, 0, 0}));
    BM_Bitmap::BufferRef ref;
    std::vector<int> types;
    for (AnnotationData_t* r = gray.AnnotationBegin(ref); r != gray.AnnotationEnd(ref); r = gray.AnnotationNext(r, ref))
        types.push_back(r->type);
    EXPECT_EQ(types, (std::vector<int> {1, 2}));
}

TEST(BMRle, RowOffsetsPastTheDataLeaveTheRowEmpty)
{
    std::vector<unsigned char> data = {0, 2, 1, 2};
    // Three rows but two offsets: row 1 points past the four bytes and row 2 has no offset, and
    // both must come out as zeros.
    BM_RLECompressedGray8Bitmap rle(data.data(), 4, 2, 3, 2, {0, 99}, false);
    BM_PixelMap<BM_PixelGray8> gray;
    BM_Util::Convert(gray, rle);
    EXPECT_EQ(gray.GetPixelAt(1, 0)->value, 2);
    EXPECT_EQ(gray.GetPixelAt(1, 1)->value, 0);
    EXPECT_EQ(gray.GetPixelAt(1, 2)->value, 0);
}

std::vector<BM_Quadtree::Tile> Tiles(const std::vector<unsigned char>& bytes)
{
    BM_Quadtree::TileInfo info;
    info.InitWithBuffer(bytes.data(), int(bytes.size()));
    std::vector<BM_Quadtree::Tile> tiles;
    for (auto it = info.TileBegin(); it != info.TileEnd(); ++it)
        tiles.push_back(*it);
    return tiles;
}

TEST(BMQuadtree, TileListsGiveCornersAndEdges)
{
    struct Case
    {
        std::vector<unsigned char> bytes;
        std::vector<std::array<int, 3>> tiles;
    };
    // The cases fit entries of six bytes: two bytes that set the edge, then x and y, low byte
    // first. With 8, 8 the edge is 254, so x 1 and y 2 give the corner 254, 508. A last entry cut
    // to two bytes still gives a tile, while a single leftover byte gives none.
    const std::vector<Case> cases = {
        {{8, 8, 1, 0, 2, 0, 255}, {{254, 508, 254}}},
        {{8, 9, 0, 0, 0, 0}, {{0, 0, 508}}},
        {{8, 255}, {{0, 0, 0}}},
        {{8, 8, 1, 0, 0, 0, 8, 1}, {{254, 0, 254}, {0, 0, 0}}},
        {{8}, {}},
        {{}, {}},
        {{40, 41, 1, 0, 1, 0}, {{0, 0, 0}}},
    };
    for (const Case& c : cases) {
        std::vector<std::array<int, 3>> got;
        for (const BM_Quadtree::Tile& t : Tiles(c.bytes))
            got.push_back({t.topLeft.x, t.topLeft.y, t.edge});
        EXPECT_EQ(got, c.tiles) << c.bytes.size();
    }
}

} // namespace
