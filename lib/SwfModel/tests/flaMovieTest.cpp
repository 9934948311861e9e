/*
 * Checks a whole movie as it is built, written, read back and handed to an outside parser. Most
 * tests put a movie together tag by tag with SwfTestBytes, then either compare it with what
 * flaMovie writes or feed it to the reader and look at the frames, characters, sounds and
 * unsupported categories that result. The helpers below cover reading from a buffer, writing to
 * one and building a small movie of three coloured frames. The tests with an outside parser run
 * Python through the shell and are skipped when its module is not installed.
 */
#include "flaMovie.h"
#include "flaDump.h"
#include "flaFrame.h"
#include "flaRead.h"
#include "flaSprite.h"

#include "SwfTestBytes.h"

#include "PL_FilePath.h"
#include "TestTempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// Copies the categories in the order they were noted, so a comparison checks order and repeats as
// well as content.
std::vector<int> flaMovieTestCategories(flaMovie& movie)
{
    const flaUnsupported& list = movie.GetUnsupported();
    return {list.GetUnsupportedElementBegin(), list.GetUnsupportedElementEnd()};
}

bool flaMovieTestRead(flaMovie& movie, const std::vector<uint8_t>& bytes, flaMovie::Progress* progress = nullptr)
{
    return movie.ReadMovieFromBuffer(bytes.data(), int(bytes.size()), progress);
}

std::vector<uint8_t> flaMovieTestWritten(flaMovie& movie)
{
    // The dump gets the stage width in pixels, so callers set the movie to 550 wide first.
    flaDump dump(550, nullptr);
    // EXPECT rather than ASSERT, because ASSERT_TRUE returns without a value and cannot be used in
    // a function that returns one.
    EXPECT_TRUE(movie.DumpMovieToBuffer(dump));
    return {dump.GetData().begin(), dump.GetData().end()};
}

PL_FileSpec flaMovieTestSpec(const std::filesystem::path& path)
{
    return PL_FileSpec(UT_String(path.string().c_str()));
}

// Lets the first allowed calls of Step pass and answers false from then on. The refused call is
// recorded too: with allowed at 0, fractions holds one entry after the reader stops.
struct flaMovieTestStopAfter : flaMovie::Progress
{
    explicit flaMovieTestStopAfter(int steps)
        : allowed(steps)
    { }
    bool Step(float fraction) override
    {
        fractions.push_back(fraction);
        return int(fractions.size()) <= allowed;
    }
    int allowed;
    std::vector<float> fractions;
};

// A movie of three frames: red, red, blue.
flaMovie* flaMovieTestThreeFrames()
{
    // The caller owns the movie; the tests put it in a unique_ptr. Frames are created before they
    // are coloured, since GetFrame gives null for an index that has no frame yet.
    auto* movie = new flaMovie;
    movie->SetFrameSize(550, 400);
    movie->SetFrameRate(12);
    movie->CreateFrames(3);
    movie->GetFrame(0)->SetBackGroundColor(255, 0, 0, 255);
    movie->GetFrame(1)->SetBackGroundColor(255, 0, 0, 255);
    movie->GetFrame(2)->SetBackGroundColor(0, 0, 255, 255);
    return movie;
}

} // namespace

TEST(flaMovie, HeaderValuesKeepTheirRanges)
{
    flaMovie movie;
    int width = 0, height = 0;
    movie.GetFrameSize(width, height);
    EXPECT_EQ(movie.GetFrameRate(), 24);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    EXPECT_DOUBLE_EQ(movie.GetAspectRatio(), 640.0 / 480.0);
    EXPECT_EQ(movie.GetFrameCount(), 0);
    EXPECT_EQ(movie.GetUnsupported().GetUnsupportedElementCount(), 0);

    // Rates from 1 to 100 are taken and others are ignored. A fresh movie for each rate makes an
    // ignored one show up as the default 24.
    const std::pair<int, int> rates[] = {{0, 24}, {101, 24}, {-5, 24}, {1, 1}, {100, 100}};
    for (const auto& r : rates) {
        flaMovie m;
        m.SetFrameRate(r.first);
        EXPECT_EQ(m.GetFrameRate(), r.second) << r.first;
    }
    // One bad side rejects the whole size: after (300, -1) the width is still 640, not 300.
    movie.SetFrameSize(0, 300);
    movie.SetFrameSize(300, -1);
    movie.GetFrameSize(width, height);
    EXPECT_EQ(width, 640);
    movie.SetFrameSize(550, 400);
    movie.GetFrameSize(width, height);
    EXPECT_EQ(width, 550);
    EXPECT_EQ(height, 400);
    EXPECT_DOUBLE_EQ(movie.GetAspectRatio(), 1.375);

    EXPECT_EQ(movie.GetFrame(-1), nullptr);
    // CreateFrameUpTo sets a least count, so the second call, with 1, must not drop a frame. Index
    // 2 is then one past the last.
    movie.CreateFrameUpTo(2);
    movie.CreateFrameUpTo(1);
    EXPECT_EQ(movie.GetFrameCount(), 2);
    EXPECT_EQ(movie.GetFrame(2), nullptr);
}

TEST(flaMovie, OneIdCounterServesEveryKind)
{
    flaMovie movie;
    // Asking for an id uses it up: this call takes 1, AddSound draws 2, the sprite gets 3 and the
    // last call below gets 4. An added sound belongs to the movie, which keeps it in a smart
    // pointer, so the test does not delete it.
    EXPECT_EQ(movie.GetNewCharacterId(), 1);
    auto* sound = new flaSound;
    EXPECT_EQ(movie.AddSound(sound), 2);
    EXPECT_EQ(movie.AddSound(sound), 2); // the same sound is not added twice
    EXPECT_EQ(movie.GetSounds().size(), 1u);
    EXPECT_TRUE(movie.SoundAlreadyInsert(sound));
    // The sprite draws its id before it is added, and AddNewCharacter must hand that same id back
    // instead of drawing another.
    auto* sprite = new flaSprite(movie.GetNewCharacterId(), &movie);
    EXPECT_EQ(movie.AddNewCharacter(sprite), 3);
    EXPECT_EQ(movie.GetCharacter(3), sprite);
    EXPECT_EQ(movie.GetCharacter(-1), nullptr);
    EXPECT_EQ(movie.GetSound(2), sound);
    EXPECT_EQ(sprite->GetSound(2), sound); // through its parent
    EXPECT_EQ(movie.GetNewCharacterId(), 4);
}

TEST(flaMovie, EmptyMovieBytesAndLength)
{
    flaMovie movie;
    movie.SetFrameSize(550, 400);
    const std::vector<uint8_t> expected = SwfTestBytes().header(24, 0).tag(0).movie();
    EXPECT_EQ(flaMovieTestWritten(movie), expected);
    // Signature, version and length take 8 bytes. The stage rectangle takes 9: 550 pixels are
    // 11000 twips, 15 bits with the sign, and 5 + 4 * 15 = 65 bits round up to 9 bytes. Rate and
    // frame count add 4, the End tag 2.
    EXPECT_EQ(expected.size(), 8u + 9u + 4u + 2u);
}

TEST(flaMovie, FramesCarryTheirBackgroundWhenItChanges)
{
    std::unique_ptr<flaMovie> movie(flaMovieTestThreeFrames());
    // Tag 9 sets the background and comes ahead of the ShowFrame (tag 1) it applies to. The second
    // frame is red like the first, so it carries no tag 9 of its own.
    const std::vector<uint8_t> expected
        = SwfTestBytes().header(12, 3).tag(9, {255, 0, 0}).tag(1).tag(1).tag(9, {0, 0, 255}).tag(1).tag(0).movie();
    EXPECT_EQ(flaMovieTestWritten(*movie), expected);
}

TEST(flaMovie, WrittenMovieReadsBackFromFileAndBuffer)
{
    pellar::test::TestTempDir dir;
    for (bool compress : {false, true}) {
        SCOPED_TRACE(compress);
        std::unique_ptr<flaMovie> movie(flaMovieTestThreeFrames());
        movie->CreateFrames(200); // something for zlib to shrink
        flaDump dump(550, nullptr);
        // The accent in the name makes the path pass through the conversion in flaMovieTestSpec
        // with a character outside ASCII, both for writing and for reading.
        const auto path = dir.path() / std::filesystem::path(u8"strip-é.swf");
        // DumpMovieToFile takes this flag as a variable of its own, and the check after the call
        // makes sure that it still says what was asked for.
        bool compressed = compress;
        ASSERT_TRUE(movie->DumpMovieToFile(flaMovieTestSpec(path), dump, compressed));
        EXPECT_EQ(compressed, compress);

        flaMovie fromFile;
        ASSERT_TRUE(fromFile.ReadMovieFromFile(flaMovieTestSpec(path), nullptr));
        std::ifstream in(path, std::ios::binary);
        const std::vector<uint8_t> bytes {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // The first letter tells the form of the body: 'C' for zlib data after the first 8 bytes,
        // 'F' for plain bytes.
        EXPECT_EQ(bytes[0], compress ? 'C' : 'F');
        flaMovie fromBuffer;
        ASSERT_TRUE(flaMovieTestRead(fromBuffer, bytes));
        for (flaMovie* read : {&fromFile, &fromBuffer}) {
            int width = 0, height = 0;
            read->GetFrameSize(width, height);
            EXPECT_EQ(width, 550);
            EXPECT_EQ(height, 400);
            EXPECT_DOUBLE_EQ(read->GetAspectRatio(), 1.375);
            EXPECT_EQ(read->GetFrameRate(), 12);
            // An ASSERT, because the GetFrame calls below would give null in a shorter movie. The
            // count is the 3 coloured frames plus the 200 added.
            ASSERT_EQ(read->GetFrameCount(), 203);
            // Only the frames whose colour changed carry it.
            EXPECT_EQ(read->GetFrame(0)->GetBackGroundColor(), 0xFF0000FFu);
            // Colours are packed with red in the lowest byte and alpha in the highest, so opaque
            // blue reads 0xFFFF0000.
            EXPECT_EQ(read->GetFrame(2)->GetBackGroundColor(), 0xFFFF0000u);
        }
    }
}

TEST(flaMovie, HeaderChecks)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        bool ok;
        int rate;
        int width;
        int height;
        double aspect;
    };
    // Builds a one-frame movie around a hand-packed stage rectangle. The rate is 8.8 fixed point,
    // hence the shift by 8. Without the eight zeros after the End tag, the one-byte rectangle
    // would give a file of 17 bytes, below the length of 20 that is refused in another case.
    auto withRect = [](std::initializer_list<uint8_t> rect, int rate) {
        return SwfTestBytes()
            .bytes({'F', 'W', 'S', 4})
            .u32(0)
            .bytes(rect)
            .u16(uint16_t(rate << 8))
            .u16(1)
            .tag(1)
            .tag(0)
            .bytes({0, 0, 0, 0, 0, 0, 0, 0})
            .movie();
    };
    std::vector<uint8_t> shortLength = SwfTestBytes().header(12, 1).tag(1).tag(0).movie();
    // Byte 4 is the lowest byte of the little-endian file length.
    shortLength[4] = 20;
    std::vector<uint8_t> notSwf = SwfTestBytes().header(12, 1).tag(1).tag(0).movie();
    notSwf[1] = 'X';
    const double defaultAspect = 640.0 / 480.0;
    // A refused file leaves the defaults in place: 24, 640 by 480. Size and ratio are judged
    // apart: 10 twips is 0 whole pixels, so the size stays at its default while the ratio becomes
    // 10 / 10 = 1. The widest rectangle spans 2^31 - 1 twips, and 2147483647 / 20 gives 107374182
    // pixels, a span that just fits a signed 32-bit int.
    const Case cases[] = {
        {"550 x 400 at 12", SwfTestBytes().header(12, 1).tag(1).tag(0).movie(), true, 12, 550, 400, 1.375},
        {"rate 0 keeps 24", SwfTestBytes().header(0, 1).tag(1).tag(0).movie(), true, 24, 550, 400, 1.375},
        {"rate 101 keeps 24", SwfTestBytes().header(101, 1).tag(1).tag(0).movie(), true, 24, 550, 400, 1.375},
        {"rate 100", SwfTestBytes().header(100, 1).tag(1).tag(0).movie(), true, 100, 550, 400, 1.375},
        // 5-bit count 0: every field 0, a rectangle without size or ratio.
        {"empty rectangle", withRect({0x00}, 12), true, 12, 640, 480, defaultAspect},
        // count 8: 0, 100, 0, 0: zero height.
        {"zero height", withRect({0x40, 0x03, 0x20, 0x00, 0x00}, 12), true, 12, 640, 480, defaultAspect},
        // count 8: 0, 10, 0, 10 twips: half a pixel, yet a ratio.
        {"below a pixel", withRect({0x40, 0x00, 0x50, 0x00, 0x50}, 12), true, 12, 640, 480, 1.0},
        // count 31: -2^30 to 2^30 - 1 both ways, the widest a rectangle gets.
        {"widest rectangle",
            withRect(
                {0xFC, 0x00, 0x00, 0x00, 0x07, 0xFF, 0xFF, 0xFF, 0xF0, 0x00, 0x00, 0x00, 0x1F, 0xFF, 0xFF, 0xFF, 0x80},
                12),
            true, 12, 107374182, 107374182, 1.0},
        {"not an SWF file", notSwf, false, 24, 640, 480, defaultAspect},
        {"length 20", shortLength, false, 24, 640, 480, defaultAspect},
        {"empty", {}, false, 24, 640, 480, defaultAspect},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        flaMovie movie;
        // Keeps what the reader prints out of the test log; the text itself is not checked.
        testing::internal::CaptureStdout();
        EXPECT_EQ(flaMovieTestRead(movie, c.bytes), c.ok);
        testing::internal::GetCapturedStdout();
        int width = 0, height = 0;
        movie.GetFrameSize(width, height);
        EXPECT_EQ(movie.GetFrameRate(), c.rate);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        // A zero height must not end in a division that gives infinity or NaN.
        EXPECT_TRUE(std::isfinite(movie.GetAspectRatio()));
        EXPECT_DOUBLE_EQ(movie.GetAspectRatio(), c.aspect);
    }
}

TEST(flaMovie, UnsupportedTagsAreListedOnceInTheOrderMet)
{
    SwfTestBytes actionsThenButton;
    actionsThenButton.header(12, 1);
    for (int i = 0; i < 10; ++i)
        actionsThenButton.tag(12, {0});
    // An action tag (12) after the button (7) must not add a second entry, so the list stays {2,
    // 3}.
    actionsThenButton.tag(7, {1, 0, 0}).tag(12, {0}).tag(1).tag(0);

    SwfTestBytes everyTag;
    everyTag.header(12, 1);
    // These 30 codes lead to 26 categories, so some of them add no entry of their own. The
    // expected list depends on the order here, as categories are noted when first met.
    const int codes[] = {33, 37, 46, 12, 7, 17, 23, 34, 40, 43, 3, 56, 57, 58, 59, 60, 61, 64, 65, 66, 69, 70, 71, 73,
        74, 75, 77, 78, 83, 84};
    for (int code : codes)
        everyTag.tag(code, {1, 2, 3});
    everyTag.tag(1).tag(0);

    // The flags of PlaceObject2: clip depth and clip actions; a move
    // without either notes nothing.
    const auto placements = SwfTestBytes()
                                .header(12, 1)
                                .tag(26, {0x01, 1, 0})
                                .tag(26, {0x80, 1, 0})
                                .tag(26, {0x42, 1, 0, 1, 0, 0, 2, 0})
                                .tag(1)
                                .tag(0)
                                .movie();
    // Shapes, bitmaps, sounds and texts of the handled kinds note nothing.
    const auto handled = SwfTestBytes()
                             .header(12, 1)
                             .tag(32, {1, 0})
                             .tag(21, {2, 0})
                             .tag(14, {3, 0})
                             .tag(11, {4, 0})
                             .tag(1)
                             .tag(0)
                             .movie();
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        std::vector<int> categories;
    };
    // The placements show that the list is not sorted: the tag with flag 0x80 comes first and
    // gives 28, then the one with 0x40 gives 4.
    const Case cases[] = {
        {"ten actions then a button", actionsThenButton.movie(), {2, 3}},
        {"every tag", everyTag.movie(),
            {0, 1, 2, 3, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27}},
        {"placements", placements, {28, 4}},
        {"handled kinds", handled, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        flaMovie movie;
        ASSERT_TRUE(flaMovieTestRead(movie, c.bytes));
        EXPECT_EQ(flaMovieTestCategories(movie), c.categories);
    }
}

TEST(flaMovie, SpritesReportIntoTheMainMovie)
{
    const auto spriteBody = SwfTestBytes()
                                .u16(5) // id
                                .u16(2) // frames
                                .tag(43, {'a', 0}) // a label: skipped silently in a sprite
                                .tag(26, {0x42, 1, 0, 1, 0, 0, 2, 0})
                                .tag(1)
                                .tag(12, {0})
                                .tag(1)
                                .tag(0)
                                .raw();
    const auto bytes = SwfTestBytes().header(12, 1).tag(39, spriteBody).tag(43, {'b', 0}).tag(1).tag(0).movie();
    flaMovie movie;
    ASSERT_TRUE(flaMovieTestRead(movie, bytes));
    // The clip depth (4) and the action (2) come from inside the sprite, the label (7) from the
    // main movie. Had the sprite's own label been noted, 7 would stand first.
    EXPECT_EQ(flaMovieTestCategories(movie), (std::vector<int> {4, 2, 7}));
    auto* sprite = dynamic_cast<flaSprite*>(movie.GetCharacter(5));
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(sprite->IsSprite());
    EXPECT_EQ(sprite->GetFrameCountRead(), 2);
    EXPECT_EQ(sprite->GetFrameCount(), 2);
    // The same object, not an equal copy: a sprite keeps no list of its own.
    EXPECT_EQ(&sprite->GetUnsupported(), &movie.GetUnsupported());
    EXPECT_EQ(movie.GetFrameCount(), 1);
}

TEST(flaMovie, ProgressStopsReadingAndTheMovieStaysUsable)
{
    // Six tags, End included, make six calls of Step. Each call comes before its tag is handled,
    // which is what the counts below rest on.
    const auto bytes
        = SwfTestBytes().header(12, 2).tag(9, {1, 2, 3}).tag(1).tag(12, {0}).tag(9, {4, 5, 6}).tag(1).tag(0).movie();
    {
        flaMovieTestStopAfter stopAtOnce(0);
        flaMovie movie;
        // Stopping is not a failure: the read still returns true, and both frames from the header
        // exist with the colour of a new flaFrame.
        EXPECT_TRUE(flaMovieTestRead(movie, bytes, &stopAtOnce));
        EXPECT_EQ(stopAtOnce.fractions.size(), 1u);
        EXPECT_EQ(movie.GetFrameCount(), 2);
        EXPECT_EQ(movie.GetFrame(0)->GetBackGroundColor(), flaFrame(1, 1).GetBackGroundColor());
        EXPECT_EQ(movie.GetUnsupported().GetUnsupportedElementCount(), 0);
    }
    {
        // Two steps cover the colour and the first ShowFrame. The third call refuses the action
        // tag, so nothing unsupported is noted.
        flaMovieTestStopAfter stopAfterTwo(2);
        flaMovie movie;
        EXPECT_TRUE(flaMovieTestRead(movie, bytes, &stopAfterTwo));
        EXPECT_EQ(movie.GetFrame(0)->GetBackGroundColor(), 0xFF030201u);
        EXPECT_EQ(movie.GetUnsupported().GetUnsupportedElementCount(), 0);
    }
    {
        flaMovieTestStopAfter never(1000);
        flaMovie movie;
        EXPECT_TRUE(flaMovieTestRead(movie, bytes, &never));
        EXPECT_EQ(movie.GetFrame(1)->GetBackGroundColor(), 0xFF060504u);
        ASSERT_EQ(never.fractions.size(), 6u);
        EXPECT_TRUE(std::is_sorted(never.fractions.begin(), never.fractions.end()));
        // The header already counts as progress, so the first fraction is above 0; the End tag is
        // still ahead at the last call, so that one stays below 1.
        EXPECT_GT(never.fractions.front(), 0.0f);
        EXPECT_LT(never.fractions.back(), 1.0f);
    }
}

TEST(flaMovie, HostileInputEndsInTheErrorPathOrAShortMovie)
{
    const std::vector<uint8_t> good = SwfTestBytes().header(12, 1).tag(1).tag(0).movie();
    std::vector<uint8_t> liar = SwfTestCompress(good);
    // The first 8 bytes of a compressed movie are not compressed themselves, so the declared
    // length can be changed without packing the body again. Byte 7 is its highest byte.
    liar[7] = 0xFF; // 4 GiB declared
    std::vector<uint8_t> shortCws = SwfTestCompress(good);
    shortCws[4] = uint8_t(shortCws[4] + 1);
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        bool ok;
        int frames;
    };
    // A compressed body must unpack to the declared length, and one byte too few already fails.
    // Plain movies with broken tags still read: frames are limited by the bytes left at 2 per tag,
    // so two ShowFrames and an End give 6 / 2 = 3. The code 0x023F is tag 8 with 0x3F in its low
    // six bits, which means a 32-bit length follows.
    const Case cases[] = {
        {"CWS declaring 4 GiB", liar, false, 0},
        {"CWS shorter than declared", shortCws, false, 0},
        {"CWS", SwfTestCompress(good), true, 1},
        // 65535 frames declared, room for 3 ShowFrames at most.
        {"frame count beyond the data", SwfTestBytes().header(12, 65535).tag(1).tag(1).tag(0).movie(), true, 3},
        {"no End tag", SwfTestBytes().header(12, 2).tag(1).tag(1).movie(), true, 2},
        {"tag past the end", SwfTestBytes().header(12, 1).tag(1).u16(0x023F).u32(0x7FFFFFFF).u8(1).movie(), true, 1},
        {"sprite past the end",
            SwfTestBytes().header(12, 1).u16(39 << 6 | 0x3F).u32(1000).u16(1).u16(65535).tag(1).movie(), true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        flaMovie movie;
        // Failures are reported on stderr, so it is captured around the read and searched for the
        // message only in the cases that must fail.
        testing::internal::CaptureStderr();
        EXPECT_EQ(flaMovieTestRead(movie, c.bytes), c.ok);
        const std::string errors = testing::internal::GetCapturedStderr();
        if (!c.ok) {
            EXPECT_NE(errors.find("Compressed SWF could not be decompressed"), std::string::npos);
        }
        EXPECT_EQ(movie.GetFrameCount(), c.frames);
    }
    // A sprite keeps two counts: the 65535 it declares stays readable, while the frames it creates
    // are limited by its body, here a single two-byte tag.
    flaMovie movie;
    ASSERT_TRUE(flaMovieTestRead(movie,
        SwfTestBytes().header(12, 1).tag(39, SwfTestBytes().u16(9).u16(65535).tag(1).raw()).tag(1).tag(0).movie()));
    auto* sprite = dynamic_cast<flaSprite*>(movie.GetCharacter(9));
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->GetFrameCountRead(), 65535);
    EXPECT_LE(sprite->GetFrameCount(), 1);
}

TEST(flaMovie, MissingFileReadsNothing)
{
    pellar::test::TestTempDir dir;
    flaMovie movie;
    EXPECT_FALSE(movie.ReadMovieFromFile(flaMovieTestSpec(dir.path() / "none.swf"), nullptr));
}

TEST(flaMovie, DictionariesFromAFile)
{
    // Two JPEG table tags and two sounds with the same id, to show which of each pair is used.
    const auto bytes = SwfTestBytes()
                           .header(12, 1)
                           .tag(8, {0xFF, 0xD8, 0xAA, 0xFF, 0xD9})
                           .tag(8, {0xFF, 0xD8, 0xBB, 0xCC, 0xFF, 0xD9})
                           .tag(14, {7, 0, 0x10, 1, 0, 0, 0, 0xAB})
                           .tag(14, {7, 0, 0x20, 2, 0, 0, 0})
                           .tag(1)
                           .tag(0)
                           .movie();
    flaMovie movie;
    ASSERT_TRUE(flaMovieTestRead(movie, bytes));
    // The later tables replace the earlier ones, and the closing 0xFF 0xD9 is dropped: 6 bytes in,
    // 4 kept.
    ASSERT_EQ(movie.JPEGCopyTableSize(), 4);
    unsigned char tables[4] = {};
    movie.JPEGCopyTable(tables);
    EXPECT_EQ(std::vector<uint8_t>(tables, tables + 4), (std::vector<uint8_t> {0xFF, 0xD8, 0xBB, 0xCC}));
    EXPECT_EQ(movie.GetSounds().size(), 2u);
    flaSound* sound = movie.GetSound(7);
    ASSERT_NE(sound, nullptr);
    // Both sounds with id 7 stay in the list, and the lookup finds the first of them.
    EXPECT_EQ(sound, movie.GetSounds().front().get());
    // The sound bytes are what follows the format fields and sample count.
    EXPECT_EQ(sound->GetCompressFormat(), flaSound::eADPCM);
    EXPECT_EQ(sound->GetSampleCount(), 1u);
    ASSERT_EQ(sound->GetSize(), 1u);
    EXPECT_EQ(sound->GetSamplePtr()[0], 0xAB);
    // A read sound keeps its id; the counter is untouched.
    EXPECT_EQ(movie.GetNewCharacterId(), 1);

    // The tables are written back, in long form, right after the header.
    movie.SetFrameSize(550, 400);
    const std::vector<uint8_t> written = flaMovieTestWritten(movie);
    // The End marker 0xFF 0xD9 is put back on writing. The comparison starts at byte 8, after the
    // length field, because this start of a movie is shorter than the whole one.
    const std::vector<uint8_t> expectedStart
        = SwfTestBytes().header(12, 1).tag(8, {0xFF, 0xD8, 0xBB, 0xCC, 0xFF, 0xD9}, true).raw();
    ASSERT_GT(written.size(), expectedStart.size());
    EXPECT_TRUE(std::equal(expectedStart.begin() + 8, expectedStart.end(), written.begin() + 8));
}

namespace {

// A missing interpreter and a failed import both give a nonzero exit status, so either one leads
// to a skip.
bool flaMovieTestHasTool(const char* command)
{
    std::string line(command);
    line.append(" >/dev/null 2>&1");
    return std::system(line.c_str()) == 0;
}

// Returns what the command prints and drops its exit status. If the pipe cannot be opened the
// result is empty, which then fails the comparison in the test.
std::string flaMovieTestRun(const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

} // namespace

// An independent parser reads what we write. (FFmpeg's demuxer gives up on
// a movie without an audio or video stream, so it joins once sounds do.)
TEST(flaMovie, OutsideParsersReadOurMovie)
{
    if (!flaMovieTestHasTool("/usr/bin/python3 -c 'import yaswfp'"))
        GTEST_SKIP() << "python3-yaswfp is not installed";
    pellar::test::TestTempDir dir;
    for (bool compress : {false, true}) {
        SCOPED_TRACE(compress);
        std::unique_ptr<flaMovie> movie(flaMovieTestThreeFrames());
        movie->CreateFrames(100);
        const auto path = dir.path() / (compress ? "c.swf" : "p.swf");
        flaDump dump(550, nullptr);
        bool compressed = compress;
        ASSERT_TRUE(movie->DumpMovieToFile(flaMovieTestSpec(path), dump, compressed));
        ASSERT_EQ(compressed, compress);

        {
            // The script is put in double quotes for the shell, so the Python text may use single
            // quotes only.
            const std::string script
                = "import sys; from yaswfp import swfparser; p = swfparser.parsefile(sys.argv[1]); "
                  "print(p.header.Signature, p.header.Version, p.header.FileLength, "
                  "p.header.FrameRate, p.header.FrameCount, "
                  "p.header.FrameSize[1], p.header.FrameSize[3], len(p.tags)); "
                  "print(' '.join(t.name for t in p.tags))";
            const std::string out
                = flaMovieTestRun("/usr/bin/python3 -c \"" + script + "\" '" + path.string() + "' 2>&1");
            // The colour changes three times: red, blue, then the colour of the added frames, at 5
            // bytes each. The length is that of the unpacked movie in both forms: 21 + 206 + 15 +
            // 2 = 244. The rate is 12 * 256 = 3072, the stage 11000 by 8000 twips, and 103
            // ShowFrames plus 3 colours make 106 tags, End not counted.
            const std::string expectedHeader = std::string(compress ? "CWS 6" : "FWS 4") + " "
                + std::to_string(8 + 9 + 4 + 103 * 2 + 3 * 5 + 2) + " 3072 103 11000 8000 106";
            EXPECT_EQ(out.substr(0, out.find('\n')), expectedHeader) << out;
            EXPECT_NE(out.find("SetBackgroundColor ShowFrame ShowFrame SetBackgroundColor ShowFrame SetBackgroundColor "
                               "ShowFrame ShowFrame"),
                std::string::npos)
                << out;
        }
    }
}

// Movies FFmpeg wrote: video streams and frame-object removal are listed as
// unsupported, the stage and rate come from the header.
TEST(flaMovie, ReadsMoviesOfAnotherWriter)
{
    // Equal minFrames and maxFrames ask for an exact count; a range is used where the count
    // depends on how much data follows the header.
    struct Case
    {
        const char* file;
        int width;
        int height;
        int rate;
        int minFrames;
        int maxFrames;
        std::vector<int> categories;
    };
    const Case cases[] = {
        {"ffmpeg-flv.swf", 32, 24, 4, 3, 3, {13, 14}},
        {"ffmpeg-mjpeg.swf", 16, 16, 2, 0, 0, {8}},
        // The header promises 6000 frames; the data holds room for fewer.
        {"ffmpeg-mp3.swf", 320, 200, 10, 10, 600, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        flaMovie movie;
        ASSERT_TRUE(
            movie.ReadMovieFromFile(flaMovieTestSpec(std::filesystem::path(SWFMODEL_TEST_DATA) / c.file), nullptr));
        int width = 0, height = 0;
        movie.GetFrameSize(width, height);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        EXPECT_EQ(movie.GetFrameRate(), c.rate);
        EXPECT_GE(movie.GetFrameCount(), c.minFrames);
        EXPECT_LE(movie.GetFrameCount(), c.maxFrames);
        EXPECT_EQ(flaMovieTestCategories(movie), c.categories);
    }
}

// A small compressed file whose sprites each declare the most frames a
// sprite can: the movie and its sprites together stay within their share.
TEST(flaMovie, SpriteFramesShareOneBound)
{
    SwfTestBytes bytes;
    bytes.header(12, 1);
    // Two zero bytes per declared frame give each sprite enough data for all 65535, so the limit
    // by size does not bite. Together the twenty ask for 1310700 frames, yet the zeros pack to
    // almost nothing.
    const std::vector<uint8_t> zeros(2 * 65535, 0);
    for (int id = 1; id <= 20; ++id)
        bytes.tag(39, SwfTestBytes().u16(uint16_t(id)).u16(65535).append(zeros).raw());
    bytes.tag(1).tag(0);
    const std::vector<uint8_t> packed = SwfTestCompress(bytes.movie());
    ASSERT_LT(packed.size(), 20000u);

    flaMovie movie;
    ASSERT_TRUE(flaMovieTestRead(movie, packed));
    int64_t frames = movie.GetFrameCount();
    for (const auto& character : movie.GetCharacters())
        frames += static_cast<flaSprite&>(*character).GetFrameCount();
    EXPECT_EQ(movie.GetCharacters().size(), 20u);
    // An exact match shows that the frames are handed out up to the shared bound, and the main
    // movie still gets its own one.
    EXPECT_EQ(frames, flaMovie::kMaxFramesRead);
    EXPECT_EQ(movie.GetFrameCount(), 1);
}

// The outside parser reads every placement, action, sprite and the private
// tag of a movie with content, each tag consumed exactly by its length.
TEST(flaMovie, OutsideParserReadsPlacementsActionsAndSprites)
{
    if (!flaMovieTestHasTool("/usr/bin/python3 -c 'import yaswfp'"))
        GTEST_SKIP() << "python3-yaswfp is not installed";
    pellar::test::TestTempDir dir;
    flaMovie movie;
    movie.SetFrameSize(550, 400);
    auto* sprite = new flaSprite(movie.GetNewCharacterId(), &movie);
    movie.AddNewCharacter(sprite);
    sprite->CreateFrames(2);
    movie.CreateFrames(3);
    // The sprite goes from frame 0 to 1 by itself, so the middle frame needs no action. The first
    // frame and the return to 0 each need one to send it to the right frame.
    const int spriteFrames[] = {0, 1, 0};
    for (int f = 0; f < 3; ++f) {
        // The matrix halves the sprite and moves it right by a tenth of the stage width per frame,
        // so each frame has a change to write.
        flaCharacterInfo p(sprite, 1, flaMatrix(0.5f, 0, 0, 0.5f, 0.1f * float(f), 0), spriteFrames[f]);
        p.SetColorTransform(flaColorXForm(256, 256, 256, 128, 0, 0, 0, 0));
        movie.GetFrame(f)->PlaceNewCharacterInFrame(p);
        movie.GetFrame(f)->SetBackGroundColor(10, 20, 30, 255);
    }
    movie.SetExportPaletteInformation(true);
    movie.GetPaletteInformation()->AddColourIndex(flaPalette::CreateFlashKey(1, 0, false), 5, u"Ink", u"Main");
    const auto path = dir.path() / "content.swf";
    flaDump dump(550, nullptr);
    bool compress = true;
    ASSERT_TRUE(movie.DumpMovieToFile(flaMovieTestSpec(path), dump, compress));

    // For a sprite the script adds the names of its inner tags in brackets, and for an action tag
    // the names of its actions in parentheses.
    const std::string script = "import sys; from yaswfp import swfparser; p = swfparser.parsefile(sys.argv[1]); "
                               "n = lambda t: t.name + ('[' + ' '.join(c.name for c in t.ControlTags) + ']' "
                               "if t.name == 'DefineSprite' else '') + ('(' + ' '.join(a.name for a in t.Actions) "
                               "+ ')' if t.name == 'DoAction' else ''); "
                               "print(' '.join(n(t) for t in p.tags))";
    const std::string out = flaMovieTestRun("/usr/bin/python3 -c \"" + script + "\" '" + path.string() + "' 2>&1");
    // The background appears once because the three frames share it. The palette information ends
    // up in tag 731, which the parser does not know by name but steps over by its length.
    EXPECT_EQ(out,
        "DefineSprite[ShowFrame ShowFrame] PlaceObject2 SetBackgroundColor "
        "DoAction(ActionSetTarget ActionGotoFrame ActionPlay) ShowFrame PlaceObject2 ShowFrame PlaceObject2 "
        "DoAction(ActionSetTarget ActionGotoFrame ActionPlay) ShowFrame UnspecifiedObject(tag=731)\n");
}
