/*
 * Checks how bitmap tags pass through flaMovie: what a JPEG decoder is given, how bitmaps are
 * written back, and which ids added JPEGs receive. The first two tests build whole movies byte by
 * byte with SwfTestBytes and read them through ReadMovieFromBuffer, so parsing is tested along
 * with the bitmap classes. The last one adds JPEG objects directly and needs no file.
 */
#include "flaBits.h"
#include "flaDump.h"
#include "flaMovie.h"

#include "SwfTestBytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A null pointer becomes an empty vector, so cases without a stream or alpha compare like the
// rest.
std::vector<uint8_t> flaBitsTestBytes(const unsigned char* p, uint32_t n)
{
    return p ? std::vector<uint8_t>(p, p + n) : std::vector<uint8_t>();
}

} // namespace

TEST(flaBits, JpegStreamsForDecoding)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> file;
        std::vector<uint8_t> stream;
        std::vector<uint8_t> alpha;
    };
    // Puts the header in front of the given tags and closes with a ShowFrame and an End tag.
    auto movie = [](std::initializer_list<std::vector<uint8_t>> tags) {
        SwfTestBytes b;
        b.header(12, 1);
        for (const auto& t : tags)
            b.append(t);
        return b.tag(1).tag(0).movie();
    };
    auto tag = [](int code, std::vector<uint8_t> body) { return SwfTestBytes().tag(code, body).raw(); };
    // Each image body starts with 1, 0, the little-endian id 1 looked up below. In the first case
    // the leading FF D9 FF D8 is dropped. A JPEG3 offset of 2 splits its four data bytes into CC
    // DD and alpha 78 9C, while one beyond the data leaves everything to the stream. DefineBits
    // joins the tables without their final FF D9 to the image without its FF D8, giving FF D8 11
    // 22.
    const Case cases[] = {
        {"JPEG2 with the doubled markers", movie({tag(21, {1, 0, 0xFF, 0xD9, 0xFF, 0xD8, 0xAA, 0xFF, 0xD9})}),
            {0xAA, 0xFF, 0xD9}, {}},
        {"JPEG2 plain", movie({tag(21, {1, 0, 0xFF, 0xD8, 0xAA})}), {0xFF, 0xD8, 0xAA}, {}},
        {"JPEG3 without alpha", movie({tag(35, {1, 0, 3, 0, 0, 0, 0xFF, 0xD8, 0xBB})}), {0xFF, 0xD8, 0xBB}, {}},
        {"JPEG3 with alpha", movie({tag(35, {1, 0, 2, 0, 0, 0, 0xCC, 0xDD, 0x78, 0x9C})}), {0xCC, 0xDD}, {0x78, 0x9C}},
        {"JPEG3 offset beyond its data", movie({tag(35, {1, 0, 0xFF, 0xFF, 0xFF, 0x7F, 0xCC})}), {0xCC}, {}},
        {"JPEG3 shorter than its offset field", movie({tag(35, {1, 0, 2, 0})}), {}, {}},
        {"DefineBits with the tables",
            movie({tag(8, {0xFF, 0xD8, 0x11, 0xFF, 0xD9}), tag(6, {1, 0, 0xFF, 0xD8, 0x22})}), {0xFF, 0xD8, 0x11, 0x22},
            {}},
        {"DefineBits with one-byte tables", movie({tag(8, {0xFF}), tag(6, {1, 0, 0xFF, 0xD8, 0x22})}), {0x22}, {}},
        {"DefineBits without tables or data", movie({tag(6, {1, 0, 0xFF})}), {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        flaMovie m;
        ASSERT_TRUE(m.ReadMovieFromBuffer(c.file.data(), int(c.file.size()), nullptr));
        ASSERT_EQ(m.GetJPEGs().size(), 1u);
        const flaBitsJpegBase* bits = m.GetJPEGs().Find(1);
        ASSERT_NE(bits, nullptr);
        flaBitsJpegBase::JPEGData data;
        bits->InitJpegData(data);
        EXPECT_EQ(flaBitsTestBytes(data.jpeg, data.size), c.stream);
        EXPECT_EQ(flaBitsTestBytes(data.alpha, data.alphaSize), c.alpha);
    }
}

TEST(flaBits, BitmapsAreWrittenBackBeforeTheFrames)
{
    // The byte 255 is the colour table size less one, hence the 256 colours expected below. The
    // format 5 bitmap has no such byte, so its data follows the height directly.
    const auto lossless3 = SwfTestBytes().u16(4).u8(3).u16(16).u16(2).u8(255).bytes({0x78, 0x01}).raw();
    const auto lossless5 = SwfTestBytes().u16(5).u8(5).u16(1).u16(1).bytes({0x78, 0x02}).raw();
    const auto jpeg2 = SwfTestBytes().u16(2).bytes({0xFF, 0xD8, 0xFF, 0xD9}).raw();
    const auto jpeg3 = SwfTestBytes().u16(3).u32(2).bytes({0xFF, 0xD8, 0x78}).raw();
    // The tags stand in the order 36, 20, 35, 21, the reverse of the groups expected in the
    // output, so a writer that merely kept the file's order would fail.
    const auto file = SwfTestBytes()
                          .header(12, 1)
                          .tag(36, lossless5)
                          .tag(20, lossless3)
                          .tag(35, jpeg3)
                          .tag(21, jpeg2)
                          .tag(1)
                          .tag(0)
                          .movie();
    flaMovie movie;
    ASSERT_TRUE(movie.ReadMovieFromBuffer(file.data(), int(file.size()), nullptr));
    ASSERT_EQ(movie.GetLosslessBitmaps().size(), 1u);
    const flaBitsLossless& table = *movie.GetLosslessBitmaps().front();
    EXPECT_EQ(table.GetColorCount(), 256);
    EXPECT_EQ(table.GetWidth(), 16);
    EXPECT_EQ(table.GetHeight(), 2);
    EXPECT_EQ(table.GetDataLength(), 2u);
    EXPECT_EQ(movie.GetLossless2Bitmaps().front()->GetColorCount(), 1);

    // Matches the 550 x 400 rectangle in the expected header, since the comparison below covers
    // the whole file.
    movie.SetFrameSize(550, 400);
    flaDump dump(550, nullptr);
    ASSERT_TRUE(movie.DumpMovieToBuffer(dump));
    // JPEGs in list order, then lossless, then lossless with alpha, each in
    // long form, and only then the frame.
    const auto expected = SwfTestBytes()
                              .header(12, 1)
                              .tag(35, jpeg3, true)
                              .tag(21, jpeg2, true)
                              .tag(20, lossless3, true)
                              .tag(36, lossless5, true)
                              .tag(9, {255, 255, 255})
                              .tag(1)
                              .tag(0)
                              .movie();
    EXPECT_EQ(std::vector<uint8_t>(dump.GetData().begin(), dump.GetData().end()), expected);
}

TEST(flaBits, ExportedJpegsTakeIdsFromTheMovie)
{
    flaMovie movie;
    EXPECT_EQ(movie.GetNewCharacterId(), 1);
    // The 7 is a cost code, not an id. Id 1 was handed out above, so this JPEG is expected under
    // 2.
    movie.AddJPEG(new flaBitsJpeg2(7, new char[3] {'a', 'b', 'c'}, 3));
    auto* keeps = new flaBitsJpeg3(0, nullptr, 0);
    // An id set beforehand is kept, and it does not move the counter: the next new id is 3, not
    // 41.
    keeps->SetId(40);
    movie.AddJPEG(keeps);
    ASSERT_NE(movie.GetJPEGs().Find(2), nullptr);
    EXPECT_EQ(movie.GetJPEGs().Find(2)->GetCostCode(), 7u);
    EXPECT_EQ(movie.GetJPEGs().Find(40), keeps);
    EXPECT_EQ(movie.GetNewCharacterId(), 3);
}
