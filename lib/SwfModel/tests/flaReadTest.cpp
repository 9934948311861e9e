/*
 * Feeds hand-made bytes to the reader and checks both the decoded values and where the position
 * ends up. Tag headers set the bounds that later reads of the tag body rely on, bit fields are
 * read from the high bit down, and byte reads start at a whole byte. Reads past the data give
 * zeros instead of failing, while a compressed file that cannot be inflated as declared makes the
 * constructor throw.
 */
#include "flaRead.h"
#include "flaBuffer.h"
#include "flaDump.h"

#include "SwfTestBytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

namespace {

flaRead flaReadTestReader(const std::vector<uint8_t>& bytes)
{
    return flaRead(int(bytes.size()), bytes.data());
}

} // namespace

TEST(flaRead, TagHeadersShortAndLong)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        int code;
        uint32_t length;
        // The header takes 2 bytes, or 6 when the low six bits are 63 and a 32-bit length follows.
        // For example 0x023F is 8 << 6 | 63, so code 8 in the long form, while 62 is the greatest
        // length the short form can hold.
        uint32_t bodyStart;
    };
    const std::vector<uint8_t> tenBytes(10, 0xEE);
    const Case cases[] = {
        {"long JPEGTables", SwfTestBytes().u16(0x023F).u32(10).append(tenBytes).raw(), 8, 10, 6},
        {"ShowFrame", {0x40, 0x00}, 1, 0, 2},
        {"short 62", SwfTestBytes().u16(0x0680 | 62).append(std::vector<uint8_t>(62)).raw(), 26, 62, 2},
        {"tag 731 long", SwfTestBytes().u16(46847).u32(1).u8(9).raw(), 731, 1, 6},
        {"clipped to the data", SwfTestBytes().u16(0x023F).u32(0xFFFFFFF0).u8(1).u8(2).raw(), 8, 2, 6},
        {"header cut short", {0x3F}, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        flaRead reader = flaReadTestReader(c.bytes);
        EXPECT_EQ(reader.GetTag(), c.code);
        EXPECT_EQ(reader.GetTagLength(), c.length);
        EXPECT_EQ(reader.GetPosition(), c.bodyStart);
        EXPECT_EQ(reader.GetTagEnd(), c.bodyStart + c.length);
        // The end of a tag must stay inside the data, whatever length the header declares:
        // 0xFFFFFFF0 with two bytes left becomes a length of 2. Code that jumps to GetTagEnd
        // depends on this.
        EXPECT_LE(reader.GetTagEnd(), reader.GetDataLength());
    }
}

TEST(flaRead, ByteReadsDropPendingBitsAndStayInsideTheData)
{
    const std::vector<uint8_t> bytes {0xF0, 0x34, 0x12, 'h', 'i', 0, 'x', 'y'};
    flaRead reader = flaReadTestReader(bytes);
    // A read of zero bits consumes nothing, so the position stays at the first byte.
    EXPECT_EQ(reader.GetBits(0), 0u);
    EXPECT_EQ(reader.GetPosition(), 0u);
    // The top three bits of 0xF0 are 111, which is -1 as a signed 3-bit number.
    EXPECT_EQ(reader.GetSBits(3), -1);
    EXPECT_EQ(reader.GetWord(), 0x1234); // the five bits left of 0xF0 are dropped
    EXPECT_STREQ(reader.GetString(), "hi");
    EXPECT_STREQ(reader.GetString(), "xy"); // no NUL: ends at the data
    EXPECT_EQ(reader.GetPosition(), 8u);
    // From here on the position is at the end of the data. Numbers read as zero, strings are
    // empty, and the position does not move any further.
    EXPECT_EQ(reader.GetDWord(), 0u);
    EXPECT_EQ(reader.GetBits(32), 0u);
    EXPECT_STREQ(reader.GetString(), "");
    // Nonzero start values show that GetNBytes really clears the buffer when no data is left,
    // instead of leaving it as it was.
    unsigned char out[4] = {1, 2, 3, 4};
    reader.GetNBytes(4, out);
    EXPECT_EQ(std::memcmp(out, "\0\0\0\0", 4), 0);
    EXPECT_EQ(reader.GetPosition(), 8u);
}

TEST(flaRead, ColoursPackRedLowAndAlphaHigh)
{
    const std::vector<uint8_t> bytes {0x11, 0x22, 0x33, 0x11, 0x22, 0x33, 0x44};
    flaRead reader = flaReadTestReader(bytes);
    // Without alpha three bytes are consumed and the top byte is set to 0xFF, so the second call
    // starts at the fourth byte.
    EXPECT_EQ(reader.GetColor(false), 0xFF332211u);
    EXPECT_EQ(reader.GetColor(true), 0x44332211u);
}

TEST(flaRead, RecordsFromHandPackedBits)
{
    flaDump dump(1, nullptr);
    dump.Bit(true); // a pending bit the record must not see
    dump.PadLastByte();
    // SRECT: 15-bit fields 0, 11000, -20, 8000.
    dump.Bits(15, 5);
    // The order is xmin, xmax, ymin, ymax. Signed 15-bit fields reach from -16384 to 16383, and
    // one bit less would not hold 11000.
    for (int v : {0, 11000, -20, 8000})
        dump.Bits(uint32_t(v), 15);
    dump.PadLastByte();
    // MATRIX: scale 0.5 and -1, no rotation, translate (-3, 6400).
    dump.Bit(true);
    dump.Bits(19, 5);
    // Scales are 16.16 fixed point, so 0.5 is 32768 and -1 is -65536. Both are written at the one
    // width of 19 bits given before them, X first.
    dump.Bits(32768, 19);
    dump.Bits(uint32_t(-65536), 19);
    dump.Bit(false);
    dump.Bits(15, 5);
    dump.Bits(uint32_t(-3), 15);
    dump.Bits(6400, 15);
    dump.PadLastByte();
    // CXFORM with alpha: add only, 9-bit terms 10, -20, 30, 255.
    dump.Bit(true);
    dump.Bit(false);
    dump.Bits(9, 4);
    for (int v : {10, -20, 30, 255})
        dump.Bits(uint32_t(v), 9);
    dump.PadLastByte();
    // MATRIX with nothing but a 0-bit translation.
    dump.Bits(0, 7);
    dump.PadLastByte();

    flaRead reader(int(dump.GetData().size()), dump.GetData().data());
    // One bit is taken from the first byte and seven stay pending. Moving to byte 1 must discard
    // them, or the rectangle would start with the wrong width.
    EXPECT_EQ(reader.GetBits(1), 1u);
    reader.SetPosition(1);
    SRECT rect;
    reader.GetRect(&rect);
    EXPECT_EQ(std::vector<int>({rect.xmin, rect.xmax, rect.ymin, rect.ymax}), std::vector<int>({0, 11000, -20, 8000}));
    MATRIX m;
    reader.GetMatrix(&m);
    EXPECT_EQ(std::vector<int>({m.scaleX, m.rotateSkew0, m.rotateSkew1, m.scaleY, m.translateX, m.translateY}),
        std::vector<int>({32768, 0, 0, -65536, -3, 6400}));
    CXFORM cx;
    // Both flags start with the opposite of the expected result, so the test fails if GetCxform
    // leaves either of them unset.
    bool hasMult = true, hasAdd = false;
    reader.GetCxform(&cx, true, hasMult, hasAdd);
    EXPECT_FALSE(hasMult);
    EXPECT_TRUE(hasAdd);
    // Multiply terms that are not in the record become 256, the factor 1 in 8.8 fixed point, so
    // applying them changes nothing.
    EXPECT_EQ(std::vector<int>({cx.ra, cx.ga, cx.ba, cx.aa, cx.rb, cx.gb, cx.bb, cx.ab}),
        std::vector<int>({256, 256, 256, 256, 10, -20, 30, 255}));
    // The matrix still holds the values of the first record. Getting 65536 for both scales and
    // zeros elsewhere shows that each absent part is reset and not carried over.
    reader.GetMatrix(&m);
    EXPECT_EQ(std::vector<int>({m.scaleX, m.rotateSkew0, m.rotateSkew1, m.scaleY, m.translateX, m.translateY}),
        std::vector<int>({65536, 0, 0, 65536, 0, 0}));
    EXPECT_EQ(reader.GetPosition(), reader.GetDataLength());
}

TEST(flaRead, CxformWithoutAlphaKeepsAlphaNeutral)
{
    flaDump dump(1, nullptr);
    dump.Bit(false);
    dump.Bit(true);
    // 512 needs 11 signed bits, as 10 end at 511.
    dump.Bits(11, 4);
    for (int v : {128, -256, 512})
        dump.Bits(uint32_t(v), 11);
    dump.PadLastByte();
    flaRead reader(int(dump.GetData().size()), dump.GetData().data());
    CXFORM cx;
    bool hasMult = false, hasAdd = true;
    reader.GetCxform(&cx, false, hasMult, hasAdd);
    EXPECT_TRUE(hasMult);
    EXPECT_FALSE(hasAdd);
    // Alpha is not in the record, so its factor becomes 256 and its add term 0.
    EXPECT_EQ(std::vector<int>({cx.ra, cx.ga, cx.ba, cx.aa, cx.ab}), std::vector<int>({128, -256, 512, 256, 0}));
}

TEST(flaRead, RestOfTagAndBuffers)
{
    const auto bytes = SwfTestBytes().tag(14, {1, 2, 3, 4, 5}).tag(1).raw();
    flaRead reader = flaReadTestReader(bytes);
    ASSERT_EQ(reader.GetTag(), 14);
    // One body byte is taken first, so the rest is counted from the current position and not from
    // the start of the tag.
    reader.GetByte();
    unsigned char rest[4] = {};
    EXPECT_EQ(reader.GetRestOfTagLength(), 4u);
    reader.ReadRestOfTagData(rest);
    EXPECT_EQ(std::vector<uint8_t>(rest, rest + 4), (std::vector<uint8_t> {2, 3, 4, 5}));
    EXPECT_EQ(reader.GetPosition(), reader.GetTagEnd());

    struct Case
    {
        unsigned length;
        std::vector<uint8_t> expected;
    };
    // Longer than the tag: zeros behind it; shorter: only what fits.
    const Case cases[] = {{5, {1, 2, 3, 4, 5}}, {7, {1, 2, 3, 4, 5, 0, 0}}, {2, {1, 2}}, {0, {}}};
    for (const Case& c : cases) {
        flaRead again = flaReadTestReader(bytes);
        again.GetTag();
        flaBuffer buffer;
        buffer.Read(again, c.length);
        EXPECT_EQ(buffer.GetSize(), c.length);
        EXPECT_EQ(std::vector<uint8_t>(buffer.GetData(), buffer.GetData() + buffer.GetSize()), c.expected);
        // Whatever length was asked for, even 0, the reader ends at the tag end. The next GetTag
        // therefore finds ShowFrame and not leftover body bytes.
        EXPECT_EQ(again.GetPosition(), again.GetTagEnd());
        EXPECT_EQ(again.GetTag(), 1);
    }
}

TEST(flaRead, CompressedFilesInflateOnConstruction)
{
    const std::vector<uint8_t> plain = SwfTestBytes().header(12, 1).tag(1).tag(0).movie();
    std::vector<uint8_t> packed = SwfTestCompress(plain);
    packed[1] = 'Z'; // only the first byte says "compressed"
    packed[2] = 'Q';
    flaRead reader = flaReadTestReader(packed);
    ASSERT_EQ(reader.GetDataLength(), plain.size());
    // The reader's data starts with the uncompressed signature even though two of the packed
    // signature bytes were altered. Everything after it, version and length included, must equal
    // the plain file.
    EXPECT_EQ(std::memcmp(reader.GetData(), "FWS", 3), 0);
    EXPECT_EQ(std::memcmp(reader.GetData() + 3, plain.data() + 3, plain.size() - 3), 0);

    // The stream constructor inflates as well and must give the same data.
    std::istringstream stream(std::string(packed.begin(), packed.end()));
    flaRead fromStream(stream);
    ASSERT_EQ(fromStream.GetDataLength(), plain.size());
    EXPECT_EQ(std::memcmp(fromStream.GetData() + 3, plain.data() + 3, plain.size() - 3), 0);
}

TEST(flaRead, BadCompressedFilesAreRefused)
{
    const std::vector<uint8_t> plain = SwfTestBytes().header(12, 1).tag(1).tag(0).movie();
    const std::vector<uint8_t> packed = SwfTestCompress(plain);
    // The cases below keep the 8-byte header and cut 3 bytes off the end, so more than 11 bytes
    // are needed for some of the stream to remain.
    ASSERT_GT(packed.size(), 11u);
    // Signature and version are kept, bytes 4 to 7 get the new length, and the compressed stream
    // is copied unchanged from byte 8.
    auto withLength = [&packed](uint32_t length) {
        std::vector<uint8_t> b(packed.begin(), packed.begin() + 4);
        SwfTestBytes le;
        le.u32(length);
        b.insert(b.end(), le.raw().begin(), le.raw().end());
        b.insert(b.end(), packed.begin() + 8, packed.end());
        return b;
    };
    std::vector<uint8_t> truncated(packed.begin(), packed.end() - 3);
    std::vector<uint8_t> garbage(packed.begin(), packed.begin() + 8);
    garbage.resize(packed.size(), 0xFF);
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"declares more than it holds", withLength(uint32_t(plain.size() + 1))},
        {"declares less than it holds", withLength(uint32_t(plain.size() - 1))},
        {"declares 4 GiB", withLength(0xFFFFFFFF)},
        {"declares below the header", withLength(7)},
        {"stream cut short", truncated},
        {"not a deflate stream", garbage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The length must match exactly: one byte more or one byte less than the stream yields is
        // refused just like a broken stream.
        EXPECT_THROW(flaReadTestReader(c.bytes), flaRead::dekompressError);
    }
}

TEST(flaRead, InflateRefusesRatiosNoDeflateStreamReaches)
{
    // 64 KiB of zeros deflate to about 80 bytes; claiming a hundred times more
    // than that is refused before any room is reserved.
    std::vector<uint8_t> plain(1 << 16, 0);
    const std::vector<uint8_t> header = SwfTestBytes().header(12, 1).movie();
    std::copy(header.begin(), header.end(), plain.begin());
    const std::vector<uint8_t> packed = SwfTestCompress(plain);
    std::vector<uint8_t> lie = packed;
    // The declared length counts the 8 uncompressed header bytes, so 9 puts the inflated part one
    // byte above the compressed size times kMaxInflateRatio.
    const uint32_t claimed = uint32_t(packed.size() - 8) * flaRead::kMaxInflateRatio + 9;
    for (int i = 0; i < 4; ++i)
        lie[4 + i] = uint8_t(claimed >> (8 * i));
    EXPECT_THROW(flaReadTestReader(lie), flaRead::dekompressError);
    // The genuine file of the same ratio class still reads.
    const uint8_t length[4] = {0, 0, 1, 0};
    // Bytes 0, 0, 1, 0 are 65536 low byte first, the real size of the buffer, so length and
    // content now agree.
    std::copy(length, length + 4, plain.begin() + 4);
    EXPECT_EQ(flaReadTestReader(SwfTestCompress(plain)).GetDataLength(), plain.size());
}
