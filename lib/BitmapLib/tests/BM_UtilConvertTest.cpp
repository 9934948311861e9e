/*
 * Checks how BM_Util converts pixel maps between formats and moves alpha to and from a separate
 * plane. The value tests push single pixels through ConvertOne and compare them with worked
 * results, while the tests of padding, size, refusal and clipping build larger maps and look at
 * their buffers or pixels directly. Random maps from fixed seeds cover the format pairs that must
 * come back unchanged and the widening of three-byte rows. The tests share no state, so their
 * order does not matter.
 */
#include "BM_PixelMap.h"
#include "BM_RLECompressedGray8Bitmap.h"
#include "BM_TestSupport.h"
#include "BM_Util.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <vector>

namespace {

// One-pixel maps make value checks read as tables.
template <class D, class S> D ConvertOne(const S& pixel)
{
    BM_PixelMap<S> source(1, 1);
    source.SetPixelAt(0u, 0u, pixel);
    BM_PixelMap<D> destination;
    // A fatal ASSERT_TRUE returns without a value and so cannot be used in a function that returns
    // a pixel.
    EXPECT_TRUE(BM_Util::Convert(destination, source));
    return *destination.GetPixelAt(0, 0);
}

// Widens the channels to int, so that a failed comparison prints numbers instead of characters.
std::array<int, 4> Rgba(const BM_PixelRgba32& p)
{
    return {p.r, p.g, p.b, p.a};
}

BM_PixelArgb16 Argb16(uint16_t word)
{
    BM_PixelArgb16 p {};
    p.setWord(word);
    return p;
}

TEST(BMUtilConvert, SixteenBitFieldsExpandWithoutReplicatingHighBits)
{
    // A full 5-bit field becomes 31 * 8 = 248, not 255. The alpha bit is the lowest bit of the
    // ARGB word and the highest of the BGRA word, so 0x0001 and 0x8000 both mean opaque black.
    EXPECT_EQ(Rgba(ConvertOne<BM_PixelRgba32>(Argb16(0xFFFF))), (std::array<int, 4> {248, 248, 248, 255}));
    EXPECT_EQ(Rgba(ConvertOne<BM_PixelRgba32>(Argb16(0x0001))), (std::array<int, 4> {0, 0, 0, 255}));
    BM_PixelBgra16 bgra16 {};
    bgra16.setWord(0x8000);
    EXPECT_EQ(Rgba(ConvertOne<BM_PixelRgba32>(bgra16)), (std::array<int, 4> {0, 0, 0, 255}));
}

TEST(BMUtilConvert, AlphaBitThresholdIsSixteen)
{
    // Alpha 15 clears the single alpha bit and 16 sets it. With white as the colour, just that bit
    // differs: 0xFFFE against 0xFFFF, and 0x7FFF against 0xFFFF.
    EXPECT_EQ(ConvertOne<BM_PixelArgb16>(BM_PixelRgba32 {255, 255, 255, 15}).word(), 0xFFFE);
    EXPECT_EQ(ConvertOne<BM_PixelBgra16>(BM_PixelRgba32 {255, 255, 255, 15}).word(), 0x7FFF);
    EXPECT_EQ(ConvertOne<BM_PixelArgb16>(BM_PixelRgba32 {255, 255, 255, 16}).word(), 0xFFFF);
    EXPECT_EQ(ConvertOne<BM_PixelBgra16>(BM_PixelRgba32 {255, 255, 255, 16}).word(), 0xFFFF);
}

TEST(BMUtilConvert, ThreeThreeTwoBytesPackAndUnpack)
{
    // Red sits in the low two bits, green in the next three and blue in the top three. Full fields
    // give 3 * 64 = 192 for red and 7 * 32 = 224 for the others, again without filling the low
    // bits.
    EXPECT_EQ(Rgba(ConvertOne<BM_PixelRgba32>(BM_Pixel8 {0xFF})), (std::array<int, 4> {192, 224, 224, 255}));
    EXPECT_EQ(ConvertOne<BM_Pixel8>(BM_PixelRgba32 {255, 255, 255, 7}).value, 0xFF);
    EXPECT_EQ(ConvertOne<BM_Pixel8>(Argb16(0xFFFF)).value, 0xFF);
    EXPECT_EQ(ConvertOne<BM_Pixel8>(Argb16(0x003E)).value, 0x03);
    // Grey passes into a BM_Pixel8 as the plain byte. Packing it as a colour would give 0x92: red
    // 2, green 4 and blue 4 in their fields.
    EXPECT_EQ(ConvertOne<BM_Pixel8>(BM_PixelGray8 {128}).value, 0x80);
    EXPECT_EQ(Rgba(ConvertOne<BM_PixelRgba32>(BM_Pixel8 {0x80})), (std::array<int, 4> {0, 0, 128, 255}));
    EXPECT_EQ(ConvertOne<BM_PixelGray8>(BM_Pixel8 {0x80}).value, 128);
    // The 3-3-2 channels 192, 224, 224 shrink to five bits as 24, 28, 28, with red just above the
    // alpha bit.
    EXPECT_EQ(ConvertOne<BM_PixelArgb16>(BM_Pixel8 {0xFF}).word(), uint16_t(1 | (24 << 1) | (28 << 6) | (28u << 11)));
}

TEST(BMUtilConvert, GreyIsTheLargestChannel)
{
    EXPECT_EQ(ConvertOne<BM_PixelGray8>(BM_PixelRgb24 {10, 200, 30}).value, 200);
    // 0x003E fills the red field alone, so the largest channel is 31 * 8 = 248.
    EXPECT_EQ(ConvertOne<BM_PixelGray8>(Argb16(0x003E)).value, 248);
    EXPECT_EQ(Rgba(ConvertOne<BM_PixelRgba32>(BM_PixelGray8 {77})), (std::array<int, 4> {77, 77, 77, 255}));
}

TEST(BMUtilConvert, FastRgbToHsvMatchesTheIntegerRules)
{
    struct Case
    {
        std::array<int, 3> rgb, hsv;
    };
    // Hue runs over a byte, so 60 degrees is 42 and 120 is 85, fractions dropped. Magenta lies 42
    // below red and wraps to 256 - 42 = 214. For 128, 64, 32 the spread is 96: hue 42 * 32 / 96 =
    // 14, saturation 96 * 255 / 128 = 191, value 128. Black and grey have no spread and get hue
    // and saturation 0.
    const Case cases[] = {{{0, 0, 0}, {0, 0, 0}}, {{9, 9, 9}, {0, 0, 9}}, {{255, 0, 0}, {0, 255, 255}},
        {{255, 255, 0}, {42, 255, 255}}, {{0, 255, 0}, {85, 255, 255}}, {{0, 255, 255}, {127, 255, 255}},
        {{0, 0, 255}, {170, 255, 255}}, {{255, 0, 255}, {214, 255, 255}}, {{128, 64, 32}, {14, 191, 128}}};
    for (const Case& c : cases) {
        const BM_PixelHsv24 hsv
            = ConvertOne<BM_PixelHsv24>(BM_PixelRgb24 {uint8_t(c.rgb[0]), uint8_t(c.rgb[1]), uint8_t(c.rgb[2])});
        EXPECT_EQ((std::array<int, 3> {hsv.h, hsv.s, hsv.v}), c.hsv) << c.rgb[0] << "," << c.rgb[1] << "," << c.rgb[2];
    }
}

TEST(BMUtilConvert, FastHsvToRgbMatchesTheIntegerRules)
{
    struct Case
    {
        std::array<int, 3> hsv, rgb;
    };
    // Here the input triple comes first as HSV. The results follow hue * 6 split into sectors of
    // 256: hue 85 gives 510 = 256 + 254, so red has fallen to 255 - 254 = 1. Hue 42 gives green
    // 252, which is why yellow does not survive a trip through HSV exactly. With saturation 0 the
    // hue is ignored.
    const Case cases[] = {{{33, 0, 77}, {77, 77, 77}}, {{0, 255, 255}, {255, 0, 0}}, {{42, 255, 255}, {255, 252, 0}},
        {{85, 255, 255}, {1, 255, 0}}, {{170, 255, 255}, {0, 3, 255}}, {{255, 255, 255}, {255, 0, 5}},
        {{128, 128, 200}, {99, 200, 200}}};
    for (const Case& c : cases) {
        const BM_PixelRgb24 rgb
            = ConvertOne<BM_PixelRgb24>(BM_PixelHsv24 {uint8_t(c.hsv[0]), uint8_t(c.hsv[1]), uint8_t(c.hsv[2])});
        EXPECT_EQ((std::array<int, 3> {rgb.r, rgb.g, rgb.b}), c.rgb) << c.hsv[0] << "," << c.hsv[1] << "," << c.hsv[2];
    }
}

TEST(BMUtilConvert, SubbyteRowsGiveGreyLevels)
{
    BM_PixelMap<BM_Pixel1> one(3, 1);
    // The leftmost pixel is in the highest bit: 0xA0 is 1010 0000, so the three pixels read 1, 0,
    // 1.
    one.GetBufferStart()[0] = 0xA0;
    BM_PixelMap<BM_PixelGray8> gray;
    ASSERT_TRUE(BM_Util::Convert(gray, one));
    EXPECT_EQ(
        (std::array<int, 3> {gray.GetPixelAt(0, 0)->value, gray.GetPixelAt(1, 0)->value, gray.GetPixelAt(2, 0)->value}),
        (std::array<int, 3> {255, 0, 255}));

    BM_PixelMap<BM_Pixel2> two(4, 1);
    // 0xE4 holds the two-bit values 3, 2, 1, 0 from the left. Each is multiplied by 64, so the
    // brightest level is 192, unlike the one-bit case, which reaches 255.
    two.GetBufferStart()[0] = 0xE4;
    ASSERT_TRUE(BM_Util::Convert(gray, two));
    for (unsigned x = 0; x < 4; ++x)
        EXPECT_EQ(gray.GetPixelAt(x, 0)->value, 192 - 64 * int(x));

    BM_PixelMap<BM_Pixel4> four(2, 1);
    // Four-bit values are multiplied by 16: 15 gives 240 and 1 gives 16.
    four.GetBufferStart()[0] = 0xF1;
    ASSERT_TRUE(BM_Util::Convert(gray, four));
    EXPECT_EQ(gray.GetPixelAt(0, 0)->value, 240);
    EXPECT_EQ(gray.GetPixelAt(1, 0)->value, 16);

    BM_PixelMap<BM_PixelArgb16> argb16;
    BM_PixelMap<BM_PixelBgra16> bgra16;
    // Pixel 0 stays set and pixel 1 is clear. A clear pixel must come out as opaque black, so its
    // word still has the alpha bit.
    one.GetBufferStart()[0] = 0x80;
    ASSERT_TRUE(BM_Util::Convert(argb16, one));
    ASSERT_TRUE(BM_Util::Convert(bgra16, one));
    EXPECT_EQ(argb16.GetPixelAt(0, 0)->word(), 0xFFFF);
    EXPECT_EQ(argb16.GetPixelAt(1, 0)->word(), 0x0001);
    EXPECT_EQ(bgra16.GetPixelAt(0, 0)->word(), 0xFFFF);
    EXPECT_EQ(bgra16.GetPixelAt(1, 0)->word(), 0x8000);
}

TEST(BMUtilConvert, SameTypeCopiesTheWholeBufferAndStaysIndependent)
{
    BM_PixelMap<BM_PixelRgb24> source(3, 2);
    source.GetBufferStart()[9] = 0x5A; // row padding
    source.SetPixelAt(2u, 1u, BM_PixelRgb24 {1, 2, 3});
    // Starts at another size to show that Convert resizes the destination to match the source.
    BM_PixelMap<BM_PixelRgb24> destination(7, 7);
    ASSERT_TRUE(BM_Util::Convert(destination, source));
    EXPECT_EQ(destination.GetWidth(), 3u);
    EXPECT_EQ(destination.GetHeight(), 2u);
    ASSERT_EQ(destination.GetDataSize(), source.GetDataSize());
    // Compares the padding too: between equal formats the buffer is taken over whole, not pixel by
    // pixel.
    EXPECT_EQ(std::memcmp(destination.GetBufferStart(), source.GetBufferStart(), source.GetDataSize()), 0);
    source.SetPixelAt(2u, 1u, BM_PixelRgb24 {9, 9, 9});
    EXPECT_EQ(destination.GetPixelAt(2, 1)->r, 1);
    // Converting a map onto itself must succeed and keep its pixels.
    ASSERT_TRUE(BM_Util::Convert(source, source));
    EXPECT_EQ(source.GetPixelAt(2, 1)->r, 9);
}

TEST(BMUtilConvert, PairConversionKeepsTheDestinationsRowPadding)
{
    BM_PixelMap<BM_PixelRgb24> source(1, 2);
    BM_PixelMap<BM_PixelGray8> destination(1, 2);
    // A row of one grey pixel takes four bytes, so bytes 1 and 7 are padding in rows 0 and 1.
    // Conversion between different formats must write pixels alone and leave these two marks,
    // where a same-format copy would carry over the source's padding.
    destination.GetBufferStart()[1] = 0x11;
    destination.GetBufferStart()[7] = 0x22;
    ASSERT_TRUE(BM_Util::Convert(destination, source));
    EXPECT_EQ(destination.GetBufferStart()[1], 0x11);
    EXPECT_EQ(destination.GetBufferStart()[7], 0x22);
}

TEST(BMUtilConvert, EmptySourceLeavesAnEmptyDestinationOfItsSize)
{
    // Zero width with a height of 5 is still a valid source: both dimensions are passed on, though
    // there is no data to convert.
    BM_PixelMap<BM_PixelRgba32> source(0, 5);
    BM_PixelMap<BM_PixelGray8> destination(3, 3);
    ASSERT_TRUE(BM_Util::Convert(destination, source));
    EXPECT_EQ(destination.GetWidth(), 0u);
    EXPECT_EQ(destination.GetHeight(), 5u);
    EXPECT_EQ(destination.GetDataSize(), 0u);
}

TEST(BMUtilConvert, FormatsOutsideTheMatrixAreRefusedAndLeaveTheDestination)
{
    BM_PixelMap<BM_PixelRgba32> colour(2, 2);
    BM_PixelMap<BM_Pixel1> one(5, 5);
    BM_PixelMap<BM_Pixel2> two(5, 5);
    BM_PixelMap<BM_Pixel4> four(5, 5);
    BM_PixelMap<BM_PixelRgba64> wide(5, 5);
    // The 1, 2 and 4-bit formats are accepted as sources but not as destinations, and the 64-bit
    // format is neither.
    EXPECT_FALSE(BM_Util::Convert(one, colour));
    EXPECT_FALSE(BM_Util::Convert(two, colour));
    EXPECT_FALSE(BM_Util::Convert(four, colour));
    EXPECT_FALSE(BM_Util::Convert(wide, colour));
    EXPECT_FALSE(BM_Util::Convert(colour, wide));
    unsigned char encoded[] = {2, 0};
    BM_RLECompressedGray8Bitmap rle(encoded, 2, 2, 1, 2, {0}, false);
    EXPECT_FALSE(BM_Util::Convert(colour, rle));
    // The sizes differ from those of the refused sources, 5 against 2, so a destination resized
    // before the refusal would show up here.
    EXPECT_EQ(one.GetWidth(), 5u);
    EXPECT_EQ(colour.GetWidth(), 2u);
}

// Colour pairs with 8-bit channels on both sides convert losslessly there
// and back, on random pixels, whatever the layouts.
template <class A, class B> void ExpectRoundTrip(std::mt19937& random)
{
    BM_PixelMap<A> source(37, 5);
    unsigned char* bytes = source.GetBufferStart();
    for (unsigned i = 0; i < source.GetDataSize(); ++i)
        bytes[i] = uint8_t(random());
    BM_PixelMap<B> middle;
    BM_PixelMap<A> back(37, 5);
    std::memcpy(back.GetBufferStart(), bytes, source.GetDataSize()); // same padding
    // Through the general dispatch, whatever overload the types would pick.
    BM_Bitmap& middleBitmap = middle;
    BM_Bitmap& backBitmap = back;
    ASSERT_TRUE(BM_Util::Convert(middleBitmap, source));
    ASSERT_TRUE(BM_Util::Convert(backBitmap, middle));
    for (unsigned y = 0; y < 5; ++y) {
        for (unsigned x = 0; x < 37; ++x) {
            // Compares raw pixel bytes, so alpha counts as well wherever the format has it.
            const A& p = *source.GetPixelAt(x, y);
            const A& q = *back.GetPixelAt(x, y);
            EXPECT_EQ(std::memcmp(&p, &q, sizeof(A)), 0) << typeid(A).name() << " via " << typeid(B).name();
        }
    }
}

TEST(BMUtilConvert, EightBitChannelPairsRoundTripExactly)
{
    // One generator runs through the whole list, so the pairs get different pixels, yet each run
    // of the test repeats them.
    std::mt19937 random(1234);
    ExpectRoundTrip<BM_PixelRgba32, BM_PixelBgra32>(random);
    ExpectRoundTrip<BM_PixelRgba32, BM_PixelArgb32>(random);
    ExpectRoundTrip<BM_PixelRgba32, BM_PixelGbar32>(random);
    ExpectRoundTrip<BM_PixelBgra32, BM_PixelArgb32>(random);
    ExpectRoundTrip<BM_PixelArgb32, BM_PixelGbar32>(random);
    ExpectRoundTrip<BM_PixelRgb24, BM_PixelBgr24>(random);
    // With a three-byte and a four-byte format, the three-byte one has to be the start: alpha is
    // added on the way out and dropped on the way back. Starting from four bytes would lose the
    // random alpha.
    ExpectRoundTrip<BM_PixelRgb24, BM_PixelRgba32>(random);
    ExpectRoundTrip<BM_PixelBgr24, BM_PixelArgb32>(random);
    ExpectRoundTrip<BM_PixelRgb24, BM_PixelGbar32>(random);
    // These last two pairs lack 8-bit colour channels on both sides but still lose nothing: the
    // 16-bit words hold the same fields in other positions, and grey is copied as a byte.
    ExpectRoundTrip<BM_PixelArgb16, BM_PixelBgra16>(random);
    ExpectRoundTrip<BM_PixelGray8, BM_Pixel8>(random);
}

TEST(BMUtilConvert, AlphaMovesBetweenAColourMapAndAPlaneWithClipping)
{
    BM_PixelMap<BM_PixelRgba32> colour(4, 3);
    for (unsigned y = 0; y < 3; ++y)
        for (unsigned x = 0; x < 4; ++x)
            colour.SetPixelAt(x, y, BM_PixelRgba32 {1, 2, 3, uint8_t(10 * y + x)});
    BM_PixelMap<BM_Pixel8> plane(3, 3);
    // Copies to plane position 1,1 from colour position 2,0. The requested 10 by 10 is cut to the
    // 2 by 2 pixels that fit in both maps. Alpha was set to 10 * y + x, so plane pixel 2,2 comes
    // from colour pixel 3,1 and holds 13, while 0,0 lies outside the rectangle and is untouched.
    BM_Util::GetAlpha(plane, 1, 1, 10, 10, colour, 2, 0);
    EXPECT_EQ(plane.GetPixelAt(0, 0)->value, 0);
    EXPECT_EQ(plane.GetPixelAt(1, 1)->value, 2);
    EXPECT_EQ(plane.GetPixelAt(2, 1)->value, 3);
    EXPECT_EQ(plane.GetPixelAt(2, 2)->value, 13);

    plane.SetPixelAt(0u, 0u, BM_Pixel8 {200});
    // Just the corner pixel 3,2 of the 4 by 3 map is left after clipping; its alpha becomes 200
    // and its colour stays.
    BM_Util::SetAlpha(colour, 3, 2, 5, 5, plane, 0, 0);
    const BM_PixelRgba32 p = *colour.GetPixelAt(3, 2);
    EXPECT_EQ(Rgba(p), (std::array<int, 4> {1, 2, 3, 200}));
    BM_Util::SetAlpha(colour, 4, 0, 5, 5, plane, 0, 0); // origin on the far edge
    // A source origin outside the map copies nothing, so the 200 set above must still be there.
    BM_Util::GetAlpha(plane, 0, 0, 2, 2, colour, 9, 9);
    EXPECT_EQ(plane.GetPixelAt(0, 0)->value, 200);

    BM_PixelMap<BM_PixelBgra32> bgra(1, 1);
    bgra.SetPixelAt(0u, 0u, BM_PixelBgra32 {1, 2, 3, 77});
    BM_Util::GetAlpha(plane, 0, 0, 1, 1, bgra, 0, 0);
    EXPECT_EQ(plane.GetPixelAt(0, 0)->value, 77);
}

} // namespace

namespace {

// The three-to-four-byte conversions take a faster path in blocks of 4 and
// 16 pixels; every width up to two blocks and a tail must match the pixel
// rule (colour bytes kept, alpha opaque).
template <class D, class S> void ExpectExpandedRows()
{
    std::mt19937 random(9);
    // Width 37 is two blocks of 16, one of 4 and a single pixel, so the widest row passes through
    // each block size and the tail.
    for (unsigned width = 1; width <= 37; ++width) {
        BM_PixelMap<S> source(width, 2);
        FillRandom(source, random());
        BM_PixelMap<D> destination;
        BM_Bitmap& target = destination;
        if (!BM_Util::Convert(target, source)) {
            // Records the failure and goes on, so that one bad width does not hide the results of
            // the others.
            ADD_FAILURE() << "width " << width << " not converted";
            continue;
        }
        // The second row catches a wrong step between rows, since three-byte and four-byte rows
        // differ in length and padding.
        for (unsigned y = 0; y < 2; ++y)
            for (unsigned x = 0; x < width; ++x) {
                const S& s = *source.GetPixelAt(x, y);
                const D& d = *destination.GetPixelAt(x, y);
                EXPECT_EQ((std::vector<int> {d.r, d.g, d.b, d.a}), (std::vector<int> {s.r, s.g, s.b, 255}))
                    << "width " << width << " at " << x << "," << y;
            }
    }
}

TEST(BMUtilConvertRows, ThreeBytePixelsExpandWithOpaqueAlphaAtEveryWidth)
{
    ExpectExpandedRows<BM_PixelRgba32, BM_PixelRgb24>();
    ExpectExpandedRows<BM_PixelBgra32, BM_PixelBgr24>();
}

} // namespace
