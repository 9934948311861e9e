/*
 * Checks the scaling functions of BM_Util: the filtered resample, the box reduction of FastResize,
 * the variant that takes a ratio and the reduction for textures. Sources are built from a function
 * of the coordinates or from seeded random numbers, and results are read back as red, green, blue
 * and alpha whatever the byte order of the format. Expected values are worked out by hand, taken
 * from a simple reference loop, or come from another path that must give the same pixels. The
 * comparison with libswscale is built only when its macro is defined.
 */
#include "BM_PixelMap.h"
#include "BM_Util.h"

#include <QThreadPool>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <vector>

#if defined(PELLAR_TEST_WITH_SWSCALE)
extern "C" {
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}
#endif

namespace {

using Channels = std::array<int, 4>; // red, green, blue, alpha

// Brings a pixel of any colour format into one channel order so that maps of different formats can
// be compared. The test for a member a is made at compile time; formats without one count as
// opaque, 255.
template <class P> Channels Of(const P& p)
{
    if constexpr (requires { p.a; })
        return {p.r, p.g, p.b, p.a};
    else
        return {p.r, p.g, p.b, 255};
}

// The reverse of Of. Each channel is cut to 8 bits, so callers keep their values within 0 to 255,
// and the alpha given for a format that has none is dropped.
template <class P> P Make(const Channels& c)
{
    P p {};
    p.r = uint8_t(c[0]);
    p.g = uint8_t(c[1]);
    p.b = uint8_t(c[2]);
    if constexpr (requires { p.a; })
        p.a = uint8_t(c[3]);
    return p;
}

// A map whose pixel (x, y) is colour(x, y).
template <class P>
BM_PixelMap<P> MapOf(unsigned width, unsigned height, const std::function<Channels(unsigned, unsigned)>& colour)
{
    // The function is called once per pixel, row by row from the left. Tests that draw random
    // numbers in it depend on this order for the same image on each run.
    BM_PixelMap<P> map(width, height);
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x)
            map.SetPixelAt(x, y, Make<P>(colour(x, y)));
    return map;
}

template <class P> Channels At(const BM_PixelMap<P>& map, unsigned x, unsigned y)
{
    return Of(*map.GetPixelAt(x, y));
}

// The list carries no width or height: a 2 x 3 and a 3 x 2 map give lists of equal length. Where
// the shape matters, tests check the size separately.
template <class P> std::vector<Channels> AllPixels(const BM_PixelMap<P>& map)
{
    std::vector<Channels> out;
    for (unsigned y = 0; y < map.GetHeight(); ++y)
        for (unsigned x = 0; x < map.GetWidth(); ++x)
            out.push_back(At(map, x, y));
    return out;
}

// Alpha gets the value too, so the fourth channel is resampled with changing data instead of a
// constant 255.
Channels Grey(int v)
{
    return {v, v, v, v};
}

// Filtered resample of one line of pixels (every channel of a pixel the same
// value), run both as a row and as a column so that each pass is checked.
struct LineCase
{
    const char* name;
    std::vector<int> source;
    unsigned size;
    std::vector<Channels> expected;
};

// Each output pixel is the mean of the source stretch it covers, plus a small offset per channel,
// truncated. For 100 and 101 the mean is 100.5: with 0.49 it stays at 100.99 and gives 100, with
// 0.52 or 0.5 it reaches 101. Means that are whole numbers come out equal in all four channels.
TEST(BMUtilResize, FilteredLinesFollowTheAreaMeansWithChannelOffsets)
{
    const LineCase cases[] = {
        // 227.5 plus 0.49, 0.52, 0.49 and 0.5, truncated.
        {"reduce 4 to 2", {0, 100, 200, 255}, 2, {Grey(50), {227, 228, 227, 228}}},
        {"reduce 2 to 1", {100, 101}, 1, {{100, 101, 100, 101}}},
        // Every footprint lies inside one source pixel: plain copies.
        {"enlarge 2 to 4", {10, 250}, 4, {Grey(10), Grey(10), Grey(250), Grey(250)}},
        // Footprints [0, 2/3], [2/3, 4/3], [4/3, 2]: the middle one blends
        // 10 and 250 by 1/3 each over a length of 2/3.
        {"enlarge 2 to 3", {10, 250}, 3, {Grey(10), {130, 130, 130, 130}, Grey(250)}},
        // Footprints of 1.5 pixels: (3 + 0.5 x 9) / 1.5 = 5 and (0.5 x 9 + 30) / 1.5 = 23.
        {"reduce 3 to 2", {3, 9, 30}, 2, {Grey(5), {23, 23, 23, 23}}},
    };
    for (const LineCase& c : cases) {
        const unsigned n = unsigned(c.source.size());
        const auto value = [&](unsigned i) { return Grey(c.source[i]); };
        // The same line is laid out once as n x 1 and once as 1 x n. The other dimension stays at
        // 1 in both calls, so each call exercises the pass in one direction and both must match
        // the same expected list.
        const auto row = MapOf<BM_PixelRgba32>(n, 1, [&](unsigned x, unsigned) { return value(x); });
        const auto column = MapOf<BM_PixelRgba32>(1, n, [&](unsigned, unsigned y) { return value(y); });
        BM_PixelMap<BM_PixelRgba32> wide;
        BM_PixelMap<BM_PixelRgba32> tall;
        EXPECT_TRUE(BM_Util::Resize(&row, c.size, 1, &wide)) << c.name;
        EXPECT_TRUE(BM_Util::Resize(&column, 1, c.size, &tall)) << c.name;
        EXPECT_EQ(AllPixels(wide), c.expected) << c.name << " (row)";
        EXPECT_EQ(AllPixels(tall), c.expected) << c.name << " (column)";
    }
}

// A large resample is shared out in bands of rows among the thread pool's
// threads: every band count gives the bytes of the resample on one thread,
// for both passes, each pass alone, and an odd split of the rows.
TEST(BMUtilResize, FilteredBandsOnThreadsGiveTheBytesOfOneThread)
{
    BM_PixelMap<BM_PixelRgba32> source(2600, 1700);
    std::mt19937 random(7);
    for (unsigned y = 0; y < source.GetHeight(); ++y) {
        // Fills the row as raw bytes, 4 per pixel, which covers alpha as well and is much quicker
        // for 4.4 million pixels than setting them one at a time.
        auto* row = reinterpret_cast<unsigned char*>(source.GetPixelAt(0, y));
        for (unsigned i = 0; i < source.GetWidth() * 4; ++i)
            row[i] = uint8_t(random());
    }
    const auto sameBytes = [](const BM_PixelMap<BM_PixelRgba32>& a, const BM_PixelMap<BM_PixelRgba32>& b) {
        // Compares pixel bytes row by row and leaves out any padding. It takes the size from the
        // first map, so the size has to be checked before it is called.
        for (unsigned y = 0; y < a.GetHeight(); ++y)
            if (std::memcmp(a.GetPixelAt(0, y), b.GetPixelAt(0, y), std::size_t(a.GetWidth()) * 4) != 0)
                return false;
        return true;
    };
    const struct
    {
        // The first size reduces both ways, the second keeps the width and the third keeps the
        // height, so that one pass works alone; the last one enlarges both ways. The heights 331,
        // 407 and 1999 can't be divided evenly among 2 or 3 threads.
        unsigned width, height;
    } sizes[] = {{523, 331}, {2600, 407}, {811, 1700}, {2900, 1999}};
    QThreadPool* pool = QThreadPool::globalInstance();
    // The global pool belongs to the whole process, so its limit is remembered and put back after
    // the last size.
    const int threads = pool->maxThreadCount();
    for (const auto& size : sizes) {
        BM_PixelMap<BM_PixelRgba32> alone(1, 1);
        // The reference is computed with the pool limited to one thread; the counts 2 and 3 below
        // are measured against it.
        pool->setMaxThreadCount(1);
        ASSERT_TRUE(BM_Util::Resize(&source, size.width, size.height, &alone));
        for (int count : {2, 3}) {
            pool->setMaxThreadCount(count);
            BM_PixelMap<BM_PixelRgba32> shared(1, 1);
            ASSERT_TRUE(BM_Util::Resize(&source, size.width, size.height, &shared));
            ASSERT_EQ(shared.GetWidth(), size.width);
            ASSERT_EQ(shared.GetHeight(), size.height);
            EXPECT_TRUE(sameBytes(shared, alone)) << size.width << "x" << size.height << ", " << count;
        }
    }
    pool->setMaxThreadCount(threads);
}

TEST(BMUtilResize, FilteredPassesRunOneAfterTheOtherOnTruncatedBytes)
{
    // Red and green 0, 1 / 1, 2. The rows give red 0 and 1 (0.5 + 0.49 and
    // 1.5 + 0.49 truncated), green 1 and 2 (plus 0.52); down the column red
    // gives 0 and green 2, where one mean of all four would give 1 and 1.
    const std::vector<int> value = {0, 1, 1, 2};
    const auto source = MapOf<BM_PixelRgba32>(2, 2, [&](unsigned x, unsigned y) {
        // Red and green get the same input and differ only by their offsets. Blue and alpha are
        // constant: 0 and 255 must come back as they were, as 255 + 0.5 still truncates to 255.
        const int v = value[y * 2 + x];
        return Channels {v, v, 0, 255};
    });
    BM_PixelMap<BM_PixelRgba32> destination;
    ASSERT_TRUE(BM_Util::Resize(&source, 1, 1, &destination));
    EXPECT_EQ(At(destination, 0, 0), (Channels {0, 2, 0, 255}));
}

// The source has no alpha, so the 0 passed for it is lost and the result must read 255. Both
// functions write to the same destination, so the pixel checks look at what the second call left
// while the first is checked by its return value.
TEST(BMUtilResize, SameSizeOnlyConverts)
{
    const auto source = MapOf<BM_PixelRgb24>(3, 2, [](unsigned x, unsigned y) {
        return Channels {int(x), int(y), 7, 0};
    });
    BM_PixelMap<BM_PixelBgra32> destination;
    ASSERT_TRUE(BM_Util::Resize(source, 3, 2, destination));
    ASSERT_TRUE(BM_Util::FastResize(source, 3, 2, destination));
    EXPECT_EQ(At(destination, 2, 1), (Channels {2, 1, 7, 255}));
    EXPECT_EQ(destination.GetWidth(), 3u);
}

// The reference does the steps by hand: convert to RGBA32, then resample. The direct call from
// RGB24 to BGR24 must give the same colours, so no rounding may be added on the way back. Alpha
// matches as well because the converted source is opaque and the BGR24 result is read as 255.
TEST(BMUtilResize, OtherFormatsGoThroughRgba32AndBack)
{
    std::mt19937 random(7);
    const auto rgb = MapOf<BM_PixelRgb24>(13, 9, [&](unsigned, unsigned) {
        return Channels {int(random() % 256), int(random() % 256), int(random() % 256), 0};
    });
    BM_PixelMap<BM_PixelRgba32> rgba;
    ASSERT_TRUE(BM_Util::Convert(rgba, rgb));
    BM_PixelMap<BM_PixelRgba32> expected;
    ASSERT_TRUE(BM_Util::Resize(&rgba, 5, 4, &expected));

    BM_PixelMap<BM_PixelBgr24> bgr;
    ASSERT_TRUE(BM_Util::Resize(rgb, 5, 4, bgr));
    ASSERT_EQ(bgr.GetWidth(), 5u);
    ASSERT_EQ(bgr.GetHeight(), 4u);
    EXPECT_EQ(AllPixels(bgr), AllPixels(expected));
}

TEST(BMUtilResize, FastResizeAveragesBlocksOfEveryDirectSource)
{
    // 4 x 4 to 2 x 2: each channel the truncated mean of its 2 x 2 block.
    const auto colour = [](unsigned x, unsigned y) {
        return Channels {int(x * 10 + y), int(50 + x + y * 7), int(200 - x * 3), int(100 + y * 30 + x)};
    };
    // Works out the expected block mean with integer division. For red in block (0, 0) the values
    // are 0, 10, 1 and 11, their sum 22, and 22 / 4 gives 5. Sources without alpha must give 255
    // instead of a mean.
    const auto mean = [&](unsigned bx, unsigned by, bool opaque) {
        Channels sum {0, 0, 0, 0};
        for (unsigned y = by * 2; y < by * 2 + 2; ++y)
            for (unsigned x = bx * 2; x < bx * 2 + 2; ++x)
                for (int c = 0; c < 4; ++c)
                    sum[c] += colour(x, y)[c];
        return Channels {sum[0] / 4, sum[1] / 4, sum[2] / 4, opaque ? 255 : sum[3] / 4};
    };
    // Runs one source format against three destination formats. An ASSERT that fails in here ends
    // this lambda only, so the remaining source formats are still checked; the name in the message
    // tells which one failed.
    const auto check = [&](const BM_Bitmap& source, bool opaque, const char* name) {
        BM_PixelMap<BM_PixelRgba32> rgba;
        BM_PixelMap<BM_PixelBgra32> bgra;
        BM_PixelMap<BM_PixelArgb32> argb; // through a BGRA32 map and Convert
        ASSERT_TRUE(BM_Util::FastResize(source, 2, 2, rgba)) << name;
        ASSERT_TRUE(BM_Util::FastResize(source, 2, 2, bgra)) << name;
        ASSERT_TRUE(BM_Util::FastResize(source, 2, 2, argb)) << name;
        for (unsigned y = 0; y < 2; ++y)
            for (unsigned x = 0; x < 2; ++x) {
                EXPECT_EQ(At(rgba, x, y), mean(x, y, opaque)) << name;
                EXPECT_EQ(At(bgra, x, y), mean(x, y, opaque)) << name;
                EXPECT_EQ(At(argb, x, y), mean(x, y, opaque)) << name;
            }
    };
    check(MapOf<BM_PixelRgb24>(4, 4, colour), true, "RGB24");
    check(MapOf<BM_PixelBgr24>(4, 4, colour), true, "BGR24");
    check(MapOf<BM_PixelRgba32>(4, 4, colour), false, "RGBA32");
    check(MapOf<BM_PixelBgra32>(4, 4, colour), false, "BGRA32");
}

TEST(BMUtilResize, FastResizeOneOffSizeFillsTheEmptyColumnAndRowFromTheirNeighbours)
{
    // The single-precision ratio 1000 / 300 makes the destination 301 wide,
    // while the fixed-point block boundaries fill only 300 columns.
    const auto source = MapOf<BM_PixelRgb24>(1000, 1000, [](unsigned x, unsigned y) {
        return Channels {int(x & 0xFF), int(y & 0xFF), 9, 0};
    });
    BM_PixelMap<BM_PixelRgba32> destination(301, 301);
    {
        // The reference to the buffer ends with this block, before the resize gets the map.
        BM_Bitmap::BufferRef ref;
        destination.GetRef(ref, true);
        // The map already has the final size of 301 x 301, so a column or row that nobody writes
        // would keep 0xAB and show up in the checks below.
        std::memset(destination.GetBufferStart(), 0xAB, destination.GetDataSize()); // stale content
    }
    ASSERT_TRUE(BM_Util::FastResize(source, 300, 300, destination));
    ASSERT_EQ(destination.GetWidth(), 301u);
    ASSERT_EQ(destination.GetHeight(), 301u);
    // Blocks: column 0 takes sources 0-2, column 1 takes 3-5, column 299
    // takes 996-999; rows alike.
    EXPECT_EQ(At(destination, 0, 0), (Channels {1, 1, 9, 255}));
    EXPECT_EQ(At(destination, 1, 1), (Channels {4, 4, 9, 255}));
    EXPECT_EQ(At(destination, 299, 299), (Channels {229, 229, 9, 255}));
    // Runs to 300 inclusive, so the corner where the extra column and the extra row meet is
    // compared in both directions.
    for (unsigned i = 0; i < 301; ++i) {
        EXPECT_EQ(At(destination, 300, i), At(destination, 299, i)) << "row " << i;
        EXPECT_EQ(At(destination, i, 300), At(destination, i, 299)) << "column " << i;
    }
}

// One larger dimension is enough to leave the box reduction: 8 x 6 to 11 x 3 is wider but lower, 4
// x 9 narrower but taller. The grey source is smaller both ways and takes the filtered path
// because of its format.
TEST(BMUtilResize, FastResizeEnlargementsAndOtherSourcesUseTheFilteredResample)
{
    std::mt19937 random(3);
    const auto colour = [&](unsigned, unsigned) {
        // The elements of a braced list are evaluated from left to right, so the four random
        // numbers go to the channels in a fixed order.
        return Channels {int(random() % 256), int(random() % 256), int(random() % 256), int(random() % 256)};
    };
    const auto rgb = MapOf<BM_PixelRgb24>(8, 6, colour);
    BM_PixelMap<BM_PixelGray8> grey(8, 6);
    for (unsigned y = 0; y < 6; ++y)
        for (unsigned x = 0; x < 8; ++x)
            grey.SetPixelAt(x, y, BM_PixelGray8 {uint8_t(random() % 256)});

    struct Case
    {
        const char* name;
        const BM_Bitmap* source;
        unsigned width, height;
    };
    const Case cases[] = {
        {"wider", &rgb, 11, 3},
        {"taller", &rgb, 4, 9},
        {"8-bit source", &grey, 3, 2},
    };
    for (const Case& c : cases) {
        BM_PixelMap<BM_PixelRgba32> fast;
        BM_PixelMap<BM_PixelRgba32> filtered;
        EXPECT_TRUE(BM_Util::FastResize(*c.source, c.width, c.height, fast)) << c.name;
        EXPECT_TRUE(BM_Util::Resize(*c.source, c.width, c.height, filtered)) << c.name;
        EXPECT_EQ(fast.GetWidth(), c.width) << c.name;
        EXPECT_EQ(AllPixels(fast), AllPixels(filtered)) << c.name;
    }
}

TEST(BMUtilResize, FastResizeWithRatioRoutesBySizeAndFormat)
{
    std::mt19937 random(5);
    const auto colour = [&](unsigned, unsigned) {
        return Channels {int(random() % 256), int(random() % 256), int(random() % 256), int(random() % 256)};
    };
    const auto rgba = MapOf<BM_PixelRgba32>(10, 7, colour);
    const auto argb = MapOf<BM_PixelArgb32>(10, 7, colour);

    // A ratio of at most 1 is the filtered resample to size x ratio.
    BM_PixelMap<BM_PixelRgba32> viaRatio;
    BM_PixelMap<BM_PixelRgba32> filtered;
    // 10 x 0.75 = 7.5 and 7 x 0.75 = 5.25 are cut to 7 and 5, the size the direct call below is
    // given.
    ASSERT_TRUE(BM_Util::FastResizeWithRatio(rgba, 0.75, viaRatio));
    ASSERT_TRUE(BM_Util::Resize(rgba, 7, 5, filtered));
    EXPECT_EQ(AllPixels(viaRatio), AllPixels(filtered));

    // Above 1 the box reduction to ceil(size / ratio): 10 / 4 and 7 / 4.
    BM_PixelMap<BM_PixelRgba32> boxed;
    ASSERT_TRUE(BM_Util::FastResizeWithRatio(rgba, 4.0, boxed));
    EXPECT_EQ(boxed.GetWidth(), 3u);
    EXPECT_EQ(boxed.GetHeight(), 2u);
    // Block (0, 0) holds sources 0-3 x 0-3.
    Channels sum {0, 0, 0, 0};
    for (unsigned y = 0; y < 4; ++y)
        for (unsigned x = 0; x < 4; ++x)
            for (int c = 0; c < 4; ++c)
                sum[c] += At(rgba, x, y)[c];
    // The block has 16 pixels and the mean is truncated, with none of the channel offsets of the
    // filtered resample.
    EXPECT_EQ(At(boxed, 0, 0), (Channels {sum[0] / 16, sum[1] / 16, sum[2] / 16, sum[3] / 16}));

    // ARGB32 is box-reduced only on the way into a converted destination,
    // keeping its alpha; into RGBA32 it takes the filtered resample.
    BM_PixelMap<BM_PixelRgba32> argbAsRgba;
    ASSERT_TRUE(BM_Util::Convert(argbAsRgba, argb));
    BM_PixelMap<BM_PixelRgba32> boxedReference;
    // The reference boxes an RGBA32 copy of the same pixels, so the ARGB32 result can only match
    // if it was reduced by the same blocks and its channels, alpha included, were put back in the
    // right order.
    ASSERT_TRUE(BM_Util::FastResizeWithRatio(argbAsRgba, 4.0, boxedReference));
    BM_PixelMap<BM_PixelArgb32> argbBoxed;
    ASSERT_TRUE(BM_Util::FastResizeWithRatio(argb, 4.0, argbBoxed));
    EXPECT_EQ(AllPixels(argbBoxed), AllPixels(boxedReference));

    BM_PixelMap<BM_PixelRgba32> argbFiltered;
    BM_PixelMap<BM_PixelRgba32> filteredReference;
    ASSERT_TRUE(BM_Util::FastResizeWithRatio(argb, 4.0, argbFiltered));
    // The filtered path is asked for the rounded-up size as well: 10 / 4 and 7 / 4 give 3 x 2,
    // whichever method is chosen.
    ASSERT_TRUE(BM_Util::Resize(argbAsRgba, 3, 2, filteredReference));
    EXPECT_EQ(AllPixels(argbFiltered), AllPixels(filteredReference));
}

// The factor is the smaller of the ratio and the source's bytes divided by 204800, rounded to a
// whole number; a ratio of 0 leaves just the second. Sides are then divided and rounded up: 400 /
// 3 gives 134. Factors that round to 1 leave the size as it is.
TEST(BMUtilResize, TextureReductionRoundsTheFactorAndKeepsTheMemoryFloor)
{
    struct Case
    {
        const char* name;
        unsigned side; // square RGBA32 source of side x side x 4 bytes
        float ratio;
        unsigned expectedSide;
    };
    const Case cases[] = {
        {"ratio 1 only converts", 512, 1.0f, 512},
        {"3.5 rounds up to 4", 1024, 3.5f, 256}, // 4 MiB / 3.5 stays above the floor
        {"2.49 rounds down to 2", 1024, 2.49f, 512},
        // 640000 / 3.5 < 204800: the factor is 640000 / 204800 = 3.125 -> 3.
        {"floor wins", 400, 3.5f, 134},
        {"ratio 0 asks for the floor", 400, 0.0f, 134},
        // 160000 / 204800 rounds to 1: nothing to shrink.
        {"too small to shrink", 200, 0.0f, 200},
    };
    for (const Case& c : cases) {
        const auto source = MapOf<BM_PixelRgba32>(c.side, c.side, [](unsigned, unsigned) { return Grey(77); });
        BM_PixelMap<BM_PixelBgra32> destination;
        // Notes the failure and goes on with the next case, where an ASSERT would end the test and
        // hide the results of the others.
        if (!BM_Util::ResizeBitmapForTexture(source, c.ratio, destination)) {
            ADD_FAILURE() << c.name << ": refused";
            continue;
        }
        EXPECT_EQ(destination.GetWidth(), c.expectedSide) << c.name;
        EXPECT_EQ(destination.GetHeight(), c.expectedSide) << c.name;
        // The pixel is read only when the size is right; otherwise the coordinates could lie
        // outside the map. The last corner is chosen because a block that runs past the source
        // would be noticed there first.
        if (destination.GetWidth() == c.expectedSide && destination.GetHeight() == c.expectedSide) {
            EXPECT_EQ(At(destination, c.expectedSide - 1, c.expectedSide - 1), Grey(77)) << c.name;
        }
    }
}

// Averaging equal values must return that value, so weights that don't add up to one, or a block
// divided by the wrong count, show as a shift in colour. The channels differ from each other so
// that swapped channels show too.
TEST(BMUtilResize, UniformImagesKeepTheirColourThroughEveryPath)
{
    const Channels colour {200, 13, 77, 140};
    const auto rgba = MapOf<BM_PixelRgba32>(37, 23, [&](unsigned, unsigned) { return colour; });
    const auto bgra = MapOf<BM_PixelBgra32>(37, 23, [&](unsigned, unsigned) { return colour; });
    const auto rgb = MapOf<BM_PixelRgb24>(37, 23, [&](unsigned, unsigned) { return colour; });
    const Channels opaque {colour[0], colour[1], colour[2], 255};

    struct Case
    {
        const char* name;
        std::function<bool(BM_PixelMap<BM_PixelRgba32>&)> run;
        Channels expected;
    };
    // RGBA32 and BGRA32 sources must keep alpha 140, the RGB24 source must give 255. A ratio of
    // 1000 is larger than both sides, and rounding up leaves one pixel instead of none. The
    // texture source has 37 x 23 x 4 = 3404 bytes, far below the memory floor.
    const Case cases[] = {
        {"filtered reduce", [&](auto& d) { return BM_Util::Resize(rgba, 10, 7, d); }, colour},
        {"filtered reduce by odd ratios", [&](auto& d) { return BM_Util::Resize(rgba, 29, 3, d); }, colour},
        {"filtered enlarge", [&](auto& d) { return BM_Util::Resize(rgba, 101, 50, d); }, colour},
        {"filtered mixed", [&](auto& d) { return BM_Util::Resize(bgra, 80, 5, d); }, colour},
        {"filtered one pixel", [&](auto& d) { return BM_Util::Resize(rgba, 1, 1, d); }, colour},
        {"fast", [&](auto& d) { return BM_Util::FastResize(bgra, 11, 6, d); }, colour},
        {"fast opaque", [&](auto& d) { return BM_Util::FastResize(rgb, 5, 22, d); }, opaque},
        {"ratio below 1", [&](auto& d) { return BM_Util::FastResizeWithRatio(rgba, 0.4, d); }, colour},
        {"ratio 2.7", [&](auto& d) { return BM_Util::FastResizeWithRatio(rgb, 2.7, d); }, opaque},
        {"ratio above the size", [&](auto& d) { return BM_Util::FastResizeWithRatio(rgba, 1000.0, d); }, colour},
        {"texture", [&](auto& d) { return BM_Util::ResizeBitmapForTexture(bgra, 3.0f, d); }, colour},
    };
    for (const Case& c : cases) {
        BM_PixelMap<BM_PixelRgba32> destination;
        EXPECT_TRUE(c.run(destination)) << c.name;
        // Needed for the comparison below to mean something: an empty destination would give an
        // empty list, which equals the expected list built with the same length.
        EXPECT_GT(destination.GetWidth(), 0u) << c.name;
        const auto pixels = AllPixels(destination);
        EXPECT_EQ(pixels, decltype(pixels)(pixels.size(), c.expected)) << c.name;
    }
}

TEST(BMUtilResize, ZeroSizesEmptySourcesAndNullMapsAreRefused)
{
    const auto source = MapOf<BM_PixelRgba32>(4, 4, [](unsigned, unsigned) { return Grey(9); });
    const BM_PixelMap<BM_PixelRgba32> empty;
    // The size 2 x 3 is not asked for by any of the calls, so a destination that was resized
    // before the refusal shows in the last two checks.
    BM_PixelMap<BM_PixelRgba32> destination(2, 3);

    EXPECT_FALSE(BM_Util::Resize(&source, 0, 3, &destination));
    EXPECT_FALSE(BM_Util::Resize(&source, 3, 0, &destination));
    EXPECT_FALSE(BM_Util::Resize(nullptr, 3, 3, &destination));
    EXPECT_FALSE(BM_Util::Resize(&source, 3, 3, nullptr));
    EXPECT_FALSE(BM_Util::Resize(&empty, 3, 3, &destination));
    EXPECT_FALSE(BM_Util::Resize(source, 0, 0, destination));
    EXPECT_FALSE(BM_Util::Resize(empty, 2, 2, destination));
    EXPECT_FALSE(BM_Util::FastResize(source, 0, 2, destination));
    EXPECT_FALSE(BM_Util::FastResize(empty, 2, 2, destination));
    EXPECT_FALSE(BM_Util::FastResizeWithRatio(source, 0.1, destination)); // 0.4 x 0.4 pixels
    // A negative ratio, NaN and infinity are refused too. NaN needs care when the check is
    // changed: every ordered comparison with it is false, so a test such as ratio <= 0 lets it
    // through.
    EXPECT_FALSE(BM_Util::FastResizeWithRatio(source, -2.0, destination));
    EXPECT_FALSE(BM_Util::FastResizeWithRatio(source, std::numeric_limits<double>::quiet_NaN(), destination));
    EXPECT_FALSE(BM_Util::FastResizeWithRatio(source, std::numeric_limits<double>::infinity(), destination));
    EXPECT_EQ(destination.GetWidth(), 2u);
    EXPECT_EQ(destination.GetHeight(), 3u);
}

// With source and destination the same map, giving the destination its new size first would
// destroy the pixels still to be read. Both the box reduction and the filtered resample are
// checked against the result from a separate source with the same content.
TEST(BMUtilResize, ResizingAMapIntoItselfReadsTheOriginalPixels)
{
    const auto colour = [](unsigned x, unsigned y) { return Channels {int(x * 20), int(y * 20), 5, 255}; };
    auto map = MapOf<BM_PixelRgba32>(8, 8, colour);
    const auto copy = MapOf<BM_PixelRgba32>(8, 8, colour);
    BM_PixelMap<BM_PixelRgba32> expected;
    ASSERT_TRUE(BM_Util::FastResize(copy, 4, 4, expected));
    ASSERT_TRUE(BM_Util::FastResize(map, 4, 4, map));
    EXPECT_EQ(AllPixels(map), AllPixels(expected));

    // A fresh 8 x 8 map is needed, as the first one has shrunk to 4 x 4 by now.
    auto other = MapOf<BM_PixelRgba32>(8, 8, colour);
    ASSERT_TRUE(BM_Util::Resize(&copy, 3, 5, &expected));
    ASSERT_TRUE(BM_Util::Resize(&other, 3, 5, &other));
    EXPECT_EQ(AllPixels(other), AllPixels(expected));
}

#if defined(PELLAR_TEST_WITH_SWSCALE)
// libswscale's area filter averages the same footprints with fixed-point
// weights and rounds differently, so it agrees within one level. Each channel
// is scaled as a grey plane so that no colour-space step enters.
TEST(BMUtilResize, FilteredReductionAgreesWithTheAreaFilterOfLibswscale)
{
    std::mt19937 random(11);
    constexpr unsigned kWidth = 400;
    constexpr unsigned kHeight = 300;
    const auto source = MapOf<BM_PixelRgba32>(kWidth, kHeight, [&](unsigned, unsigned) {
        return Channels {int(random() % 256), int(random() % 256), int(random() % 256), int(random() % 256)};
    });
    // Ratios of exactly 4, of 2.5 and of about 3 (400 / 133 and 300 / 97), so footprints both line
    // up with source pixels and cut through them.
    const std::pair<unsigned, unsigned> sizes[] = {{100, 75}, {160, 120}, {133, 97}};
    for (const auto& [width, height] : sizes) {
        BM_PixelMap<BM_PixelRgba32> ours;
        if (!BM_Util::Resize(&source, width, height, &ours)) {
            ADD_FAILURE() << width << "x" << height << " refused";
            continue;
        }
        // One context serves the four channels of a size, since each is scaled as a grey image of
        // the same dimensions. It is created after the check of our own result, so skipping a size
        // there leaves nothing to free.
        SwsContext* context = sws_getContext(int(kWidth), int(kHeight), AV_PIX_FMT_GRAY8, int(width), int(height),
            AV_PIX_FMT_GRAY8, SWS_AREA | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
        if (!context) {
            ADD_FAILURE() << "no scaler for " << width << "x" << height;
            continue;
        }
        int worst = 0;
        for (int channel = 0; channel < 4; ++channel) {
            // Pulls one channel out into a tightly packed plane, which is why the strides passed
            // below are simply the widths in bytes.
            std::vector<uint8_t> plane(std::size_t(kWidth) * kHeight);
            for (unsigned y = 0; y < kHeight; ++y)
                for (unsigned x = 0; x < kWidth; ++x)
                    plane[y * kWidth + x] = uint8_t(At(source, x, y)[channel]);
            std::vector<uint8_t> scaled(std::size_t(width) * height);
            const uint8_t* in[1] = {plane.data()};
            const int inStride[1] = {int(kWidth)};
            uint8_t* out[1] = {scaled.data()};
            const int outStride[1] = {int(width)};
            sws_scale(context, in, inStride, 0, int(kHeight), out, outStride);
            for (unsigned y = 0; y < height; ++y)
                for (unsigned x = 0; x < width; ++x)
                    worst = std::max(worst, std::abs(At(ours, x, y)[channel] - int(scaled[y * width + x])));
        }
        sws_freeContext(context);
        EXPECT_LE(worst, 1) << width << " x " << height;
    }
}
#endif

} // namespace
