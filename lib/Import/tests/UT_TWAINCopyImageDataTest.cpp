/*
 * Checks how UT_TWAIN::CopyImageData moves a strip of scanned rows into a bitmap. The helpers
 * build the device's bytes, its image description and a target bitmap, and Row reads the result
 * back. One test runs a single row through each pairing of device format and bitmap kind; the
 * other gives strips larger than the bitmap or than their own buffer and checks which rows were
 * written. Both rely on a new bitmap being all zero, since that is how an untouched pixel is
 * recognised.
 */
#include "UT_TWAIN.h"

#include "BM_PixelMap.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Builds the sample as a number, so the expected high byte is the same on any machine: 0x12 and
// 0x34 give 0x1234, which a little-endian host stores as 34 12.
uint16_t HostSample(uint8_t high, uint8_t low)
{
    return uint16_t(high << 8 | low);
}

// A device row: the given bytes, or 16-bit samples in host order.
std::vector<unsigned char> Bytes(std::initializer_list<int> values)
{
    std::vector<unsigned char> out;
    for (int v : values)
        out.push_back(static_cast<unsigned char>(v));
    return out;
}

std::vector<unsigned char> Samples(std::initializer_list<uint16_t> values)
{
    std::vector<unsigned char> out(values.size() * 2);
    size_t i = 0;
    for (uint16_t v : values) {
        // Copies the bytes as they lie in memory, which keeps the host's order.
        std::memcpy(out.data() + i, &v, 2);
        i += 2;
    }
    return out;
}

enum class Kind
{
    kGrey,
    kMono,
    kRgb
};

std::unique_ptr<BM_UncompressedBitmap> Bitmap(Kind kind, unsigned w, unsigned h)
{
    switch (kind) {
    case Kind::kGrey:
        return std::make_unique<BM_PixelMap<BM_PixelGray8>>(w, h);
    case Kind::kMono:
        return std::make_unique<BM_PixelMap<BM_Pixel1>>(w, h);
    case Kind::kRgb:
        return std::make_unique<BM_PixelMap<BM_PixelRgb24>>(w, h);
    }
    return nullptr;
}

// Returns a copy of the first n bytes of row y. Rows are stepped by GetBytesPerRow and not by the
// pixel width, because a row may be padded; n must not exceed that length.
std::vector<unsigned char> Row(const BM_UncompressedBitmap& bitmap, unsigned y, size_t n)
{
    BM_Bitmap::BufferRef ref;
    bitmap.GetRef(ref, true);
    const unsigned char* start = bitmap.GetBufferStart();
    return std::vector<unsigned char>(
        start + size_t(y) * bitmap.GetBytesPerRow(), start + size_t(y) * bitmap.GetBytesPerRow() + n);
}

// Describes a one-row image. The width is the device's and may differ from the bitmap's, which the
// clipping test makes use of.
TW_IMAGEINFO Info(int width, int spp, int bpp, int bps)
{
    TW_IMAGEINFO info;
    info.ImageWidth = width;
    info.ImageLength = 1;
    info.SamplesPerPixel = int16_t(spp);
    info.BitsPerPixel = int16_t(bpp);
    for (int i = 0; i < spp; ++i)
        info.BitsPerSample[i] = int16_t(bps);
    return info;
}

TEST(TwainCopyImageData, EachDeviceFormatByItsRule)
{
    struct Case
    {
        const char* name;
        Kind bitmap;
        int width, spp, bpp, bps;
        std::vector<unsigned char> row;
        std::vector<unsigned char> expected;
    };
    // In the first case 0xA0 is 1010 0000, so the four pixels read 1, 0, 1, 0 and become 255, 0,
    // 255, 0. Colour turns grey by its largest sample: 10, 200, 30 gives 200. With 16-bit samples
    // the low byte is ignored, so 0x7FFF loses to 0x8000. Two samples a pixel match no rule and
    // leave the zeros in place.
    const Case cases[] = {
        {"1-bit into grey: set bits white", Kind::kGrey, 4, 1, 1, 1, Bytes({0xA0}), Bytes({255, 0, 255, 0})},
        {"8-bit grey copied", Kind::kGrey, 3, 1, 8, 8, Bytes({7, 128, 250}), Bytes({7, 128, 250})},
        {"16-bit grey: high byte", Kind::kGrey, 2, 1, 16, 16, Samples({HostSample(0x12, 0x34), HostSample(0xFE, 0x01)}),
            Bytes({0x12, 0xFE})},
        {"colour into grey: largest sample", Kind::kGrey, 2, 3, 24, 8, Bytes({10, 200, 30, 90, 5, 91}),
            Bytes({200, 91})},
        {"48-bit colour into grey: largest high byte", Kind::kGrey, 1, 3, 48, 16,
            Samples({HostSample(0x10, 0xFF), HostSample(0x80, 0x00), HostSample(0x7F, 0xFF)}), Bytes({0x80})},
        {"1-bit copied into 1-bit", Kind::kMono, 8, 1, 1, 1, Bytes({0x5A}), Bytes({0x5A})},
        {"24-bit colour copied", Kind::kRgb, 2, 3, 24, 8, Bytes({1, 2, 3, 4, 5, 6}), Bytes({1, 2, 3, 4, 5, 6})},
        {"48-bit colour: high bytes", Kind::kRgb, 1, 3, 48, 16,
            Samples({HostSample(0xAA, 1), HostSample(0xBB, 2), HostSample(0xCC, 3)}), Bytes({0xAA, 0xBB, 0xCC})},
        {"two samples a pixel: nothing", Kind::kGrey, 2, 2, 16, 8, Bytes({9, 9, 9, 9}), Bytes({0, 0})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto bitmap = Bitmap(c.bitmap, unsigned(c.width), 1);
        // A copy, because the case is const and the call is given a writable buffer.
        std::vector<unsigned char> buffer = c.row;
        TW_IMAGEMEMXFER strip;
        strip.BytesPerRow = uint32_t(buffer.size());
        strip.Rows = 1;
        strip.YOffset = 0;
        strip.Memory.Length = uint32_t(buffer.size());
        UT_TWAIN::CopyImageData(Info(c.width, c.spp, c.bpp, c.bps), strip, bitmap.get(), buffer.data());
        EXPECT_EQ(Row(*bitmap, 0, c.expected.size()), c.expected);
    }
}

TEST(TwainCopyImageData, StripsAreClippedToTheBitmapAndTheirBuffer)
{
    struct Case
    {
        const char* name;
        Kind bitmap;
        int spp, bpp;
        uint32_t bytesPerRow, rows, yOffset, bufferRows;
        // Rows of the 4 x 3 bitmap that get the strip's value.
        std::vector<int> written;
        // What the first byte of such a row holds: a 1-bit row keeps its
        // bits past the fourth pixel clear.
        int firstByte = 0x77;
    };
    // The bitmap has rows 0 to 2. Five rows from offset 1 would reach row 5, so only 1 and 2 are
    // written; offset 3 is already outside. A buffer of 4 bytes holds one row of the three
    // announced, so just row 0 is filled. In the 1-bit case 0x77 is 0111 0111, and keeping the
    // first four pixels leaves 0x70.
    const Case cases[] = {
        {"device rows longer than the bitmap's", Kind::kGrey, 1, 8, 4096, 3, 0, 3, {0, 1, 2}},
        {"rows past the last", Kind::kGrey, 1, 8, 4, 5, 1, 5, {1, 2}},
        {"offset past the last row", Kind::kGrey, 1, 8, 4, 2, 3, 2, {}},
        {"a buffer shorter than its rows", Kind::kGrey, 1, 8, 4, 3, 0, 1, {0}},
        {"long colour rows", Kind::kRgb, 3, 24, 9000, 2, 1, 2, {1, 2}},
        {"long 1-bit rows", Kind::kMono, 1, 1, 700, 3, 0, 3, {0, 1, 2}, 0x70},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto bitmap = Bitmap(c.bitmap, 4, 3);
        // Sized by the rows really present, which can be fewer than strip.Rows announces;
        // Memory.Length passes on that true size.
        std::vector<unsigned char> buffer(size_t(c.bytesPerRow) * c.bufferRows, 0x77);
        TW_IMAGEMEMXFER strip;
        strip.BytesPerRow = c.bytesPerRow;
        strip.Rows = c.rows;
        strip.YOffset = c.yOffset;
        strip.Memory.Length = uint32_t(buffer.size());
        // A device width of 4000 against a bitmap 4 pixels wide: copying by the device's width
        // would run far past the end of a row.
        const TW_IMAGEINFO info = Info(4000, c.spp, c.bpp, c.bpp == 1 ? 1 : 8);
        UT_TWAIN::CopyImageData(info, strip, bitmap.get(), buffer.data());
        for (int y = 0; y < 3; ++y) {
            const bool expected = std::find(c.written.begin(), c.written.end(), y) != c.written.end();
            // Each row is checked, the unwritten ones too, so a strip landing in the wrong row
            // fails as surely as a missing one.
            EXPECT_EQ(Row(*bitmap, unsigned(y), 1)[0], expected ? c.firstByte : 0x00) << "row " << y;
        }
    }
}

} // namespace
