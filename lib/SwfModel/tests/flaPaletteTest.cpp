/*
 * Builds palettes by hand or inside a movie, writes them as tag 731 and reads them back, which
 * pins down both the key rules and the byte layout. The helpers stack up the bytes: one puts the
 * 12-byte identification before a block, one wraps a tag body in a small movie, and one reads such
 * bytes into a movie. The tests then look up colours by key in the palette the movie holds. A
 * palette can exist while a key has no colour, so the two are checked apart.
 */
#include "flaPalette.h"
#include "flaDump.h"
#include "flaMovie.h"

#include "SwfTestBytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<uint8_t> flaPaletteTestWritten(flaMovie& movie)
{
    flaDump dump(550, nullptr);
    movie.DumpMovieToBuffer(dump);
    return {dump.GetData().begin(), dump.GetData().end()};
}

// The caller owns the returned movie. A failed read is recorded with EXPECT, since ASSERT cannot
// be used in a function that returns a value, so the movie comes back even then.
flaMovie* flaPaletteTestRead(const std::vector<uint8_t>& bytes)
{
    auto* movie = new flaMovie;
    EXPECT_TRUE(movie->ReadMovieFromBuffer(bytes.data(), int(bytes.size()), nullptr));
    return movie;
}

// Names in the new format are 16-bit units, low byte first, closed by a zero unit: u"C" becomes 43
// 00 00 00.
std::vector<uint8_t> flaPaletteTestUnicode(const std::u16string& text)
{
    SwfTestBytes b;
    for (char16_t c : text)
        b.u16(uint16_t(c));
    return b.u16(0).raw();
}

// A movie whose only tag besides ShowFrame is tag 731 with the given body.
std::vector<uint8_t> flaPaletteTestMovie(const std::vector<uint8_t>& body)
{
    return SwfTestBytes().header(12, 1).tag(731, body, true).tag(1).tag(0).movie();
}

std::vector<uint8_t> flaPaletteTestIdentified(const std::vector<uint8_t>& rest)
{
    return SwfTestBytes().bytes({'Z', 'A', 'R', 'V', 'E', 'X', 'W', 'O', 'R', 'K', 'S', 0}).append(rest).raw();
}

} // namespace

TEST(flaPalette, KeysShareColoursByIdAndPalettesByName)
{
    flaPalette palette;
    // A key packs the low 16 bits of the first argument, the flag in bit 16 and the second
    // argument from bit 17 up. 0x12345 is cut to 0x2345, so ids that differ only above bit 15
    // share a key.
    EXPECT_EQ(flaPalette::CreateFlashKey(5, 2, false), (2u << 17) | 5u);
    EXPECT_EQ(flaPalette::CreateFlashKey(0x12345, 1, true), (1u << 17) | (1u << 16) | 0x2345u);
    palette.AddColourIndex(flaPalette::CreateFlashKey(1, 0, false), 77, u"Red", u"Main");
    // Id 77 is already known, so this new key points at the first colour and the names given here
    // are dropped.
    palette.AddColourIndex(flaPalette::CreateFlashKey(2, 0, false), 77, u"Other name", u"Other");
    palette.AddColourIndex(flaPalette::CreateFlashKey(2, 1, false), 78, u"Blue", u"Other");
    // The key is already taken, so the first entry stands and id 99 is not added: ids 77 and 78
    // remain, under three keys.
    palette.AddColourIndex(flaPalette::CreateFlashKey(1, 0, false), 99, u"Ignored", u"Main");
    EXPECT_EQ(palette.GetColourCount(), 2);
    EXPECT_EQ(palette.GetKeyCount(), 3);
    const auto* shared = palette.GetColourInformation(flaPalette::CreateFlashKey(2, 0, false));
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->colourName, UT_String(u"Red"));
    EXPECT_EQ(shared->GetPaletteName(), UT_String(u"Main"));
    EXPECT_EQ(
        palette.GetColourInformation(flaPalette::CreateFlashKey(2, 1, false))->GetPaletteName(), UT_String(u"Other"));
    EXPECT_FALSE(palette.IsColourPresent(flaPalette::CreateFlashKey(3, 0, false)));
}

TEST(flaPalette, TagRoundTripsThroughAMovie)
{
    flaMovie movie;
    movie.SetFrameSize(550, 400);
    movie.CreateFrames(1);
    EXPECT_EQ(movie.GetPaletteInformation(), nullptr); // the switch is off
    movie.SetExportPaletteInformation(true);
    // No style recorded a colour: no tag.
    std::vector<uint8_t> bytes = flaPaletteTestWritten(movie);
    // Signature, version and length take 8 bytes, the frame rectangle 9 (5 + 4 * 15 bits, padded),
    // rate and frame count 4, the background colour tag 5, ShowFrame 2 and End 2. A palette tag,
    // even an empty one, would make the sum larger.
    EXPECT_EQ(bytes.size(), 8u + 9 + 4 + 5 + 2 + 2);

    flaMovie withColours;
    withColours.SetFrameSize(550, 400);
    withColours.CreateFrames(1);
    withColours.SetExportPaletteInformation(true);
    // A value in the highest byte shows that all 64 bits of the id are kept; a cut to 32 bits
    // would leave just 1.
    const int64_t topByte = int64_t(0x5A00000000000001LL);
    // The explicit length of 8 keeps the zero unit and "blue" in the string; without it the
    // literal would end at "Sky" and the cut on writing would go untested.
    const std::u16string withNul(u"Sky\0blue", 8);
    withColours.GetPaletteInformation()->AddColourIndex(
        flaPalette::CreateFlashKey(3, 1, true), topByte, UT_String(withNul), u"Pal\u00e9tte");
    withColours.GetPaletteInformation()->AddColourIndex(flaPalette::CreateFlashKey(3, 0, false), -2, u"", u"P2");
    bytes = flaPaletteTestWritten(withColours);
    // Tag 731 right before End, in long form, identification, then "PAL1".
    const std::size_t at = 8 + 9 + 4 + 5 + 2;
    ASSERT_GT(bytes.size(), at + 22);
    EXPECT_EQ(bytes[at], 0xFF);
    // 731 << 6 | 63 is 0xB6FF, stored low byte first; the length bits of 63 announce a 32-bit
    // length. That makes the tag header 6 bytes, so the body is compared from at + 6.
    EXPECT_EQ(bytes[at + 1], 0xB6);
    EXPECT_EQ(std::string(bytes.begin() + at + 6, bytes.begin() + at + 22), std::string("ZARVEXWORKS\0PAL1", 16));
    // The first colour's id ends with its most significant byte 0x5A, then
    // its name stops at the 0 unit.
    const std::vector<uint8_t> firstColour = SwfTestBytes()
                                                 .bytes({1, 0, 0, 0, 0, 0, 0, 0x5A})
                                                 .append(flaPaletteTestUnicode(u"Sky"))
                                                 .append(flaPaletteTestUnicode(u"Pal\u00e9tte"))
                                                 .raw();
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), firstColour.begin(), firstColour.end()), bytes.end());

    std::unique_ptr<flaMovie> read(flaPaletteTestRead(bytes));
    const flaPalette* palette = read->GetExistingPaletteInformation();
    ASSERT_NE(palette, nullptr);
    EXPECT_FALSE(palette->IsOldFormat());
    const auto* colour = palette->GetColourInformation(flaPalette::CreateFlashKey(3, 1, true));
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(colour->colourId, topByte);
    EXPECT_EQ(colour->colourName, UT_String(u"Sky"));
    EXPECT_EQ(colour->GetPaletteName(), UT_String(u"Pal\u00e9tte"));
    ASSERT_NE(palette->GetColourInformation(flaPalette::CreateFlashKey(3, 0, false)), nullptr);
    // The negative id comes back with its sign, and its empty name did not shift the records
    // around it.
    EXPECT_EQ(palette->GetColourInformation(flaPalette::CreateFlashKey(3, 0, false))->colourId, -2);
}

TEST(flaPalette, ReadingToleratesStrangeTags)
{
    // A new-format block: one entry, one colour, built by hand.
    auto block = [](uint32_t entries, uint32_t colours, uint32_t index, uint32_t offset) {
        SwfTestBytes body;
        body.u32(entries).u32(colours);
        for (uint32_t e = 0; e < entries && e < 4; ++e)
            body.u32(flaPalette::CreateFlashKey(5, int(e), false)).u32(index);
        for (uint32_t c = 0; c < colours && c < 4; ++c)
            body.u32(offset);
        body.bytes({9, 0, 0, 0, 0, 0, 0, 0}).append(flaPaletteTestUnicode(u"C")).append(flaPaletteTestUnicode(u"P"));
        return SwfTestBytes().bytes({'P', 'A', 'L', '1'}).u32(uint32_t(body.raw().size())).append(body.raw()).raw();
    };
    // An old block: key (3 << 16) | 5, palette and colour names as bytes,
    // the id as text folded into 8 bytes.
    const auto oldBlock = [] {
        // Here the palette name comes before the colour name and the id comes last as text, while
        // the new form starts with an 8-byte id.
        SwfTestBytes body;
        body.u32(1).u32(1).u32((3u << 16) | 5u).u32(0).u32(0);
        body.bytes({'P', 0, 'C', 0, '1', '2', '3', '4', '5', '6', '7', '8', '9', 0});
        return SwfTestBytes().bytes({'P', 'A', 'L', 'T'}).u32(uint32_t(body.raw().size())).append(body.raw()).raw();
    }();
    std::vector<uint8_t> wrongTwelfth = flaPaletteTestIdentified(block(1, 1, 0, 0));
    // Index 11 is the zero that ends the identification, so this proves that all 12 bytes are
    // compared and not just the letters.
    wrongTwelfth[11] = '!';
    struct Case
    {
        const char* name;
        std::vector<uint8_t> body;
        // False means the body was not recognised and no palette was made at all. True with
        // keyHasColour false means a block was recognised but its entry led to no colour, as with
        // index 7 in a list of one or offset 3 where the single colour starts at 0.
        bool hasPalette;
        uint32_t key;
        bool keyHasColour;
    };
    const Case cases[] = {
        {"a plain block", flaPaletteTestIdentified(block(1, 1, 0, 0)), true, (0u << 17) | 5u, true},
        {"a differing twelfth byte", wrongTwelfth, false, 0, false},
        {"identification alone", flaPaletteTestIdentified({}), false, 0, false},
        {"eleven bytes", {'Z', 'A', 'R', 'V', 'E', 'X', 'W', 'O', 'R', 'K', 'S'}, false, 0, false},
        {"another signature", flaPaletteTestIdentified({'P', 'A', 'L', '2', 0, 0, 0, 0}), false, 0, false},
        {"counts beyond the tag", flaPaletteTestIdentified(block(0x10000000, 0x40000000, 0, 0)), true, 5u, false},
        {"colour index outside the list", flaPaletteTestIdentified(block(1, 1, 7, 0)), true, 5u, false},
        {"offset matching no colour", flaPaletteTestIdentified(block(1, 1, 0, 3)), true, 5u, false},
        {"the old form", flaPaletteTestIdentified(oldBlock), true, (2u << 17) | 5u, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<flaMovie> movie(flaPaletteTestRead(flaPaletteTestMovie(c.body)));
        const flaPalette* palette = movie->GetExistingPaletteInformation();
        EXPECT_EQ(palette != nullptr, c.hasPalette);
        if (palette) {
            EXPECT_EQ(palette->GetColourInformation(c.key) != nullptr, c.keyHasColour);
        }
    }
    std::unique_ptr<flaMovie> old(flaPaletteTestRead(flaPaletteTestMovie(flaPaletteTestIdentified(oldBlock))));
    // The old key 0x30005 is found under 0x40005, so keys are converted to the new layout on
    // reading and lookups need not know the format.
    const auto* colour = old->GetExistingPaletteInformation()->GetColourInformation((2u << 17) | 5u);
    ASSERT_NE(colour, nullptr);
    EXPECT_TRUE(old->GetExistingPaletteInformation()->IsOldFormat());
    EXPECT_EQ(colour->colourName, UT_String(u"C"));
    EXPECT_EQ(colour->GetPaletteName(), UT_String(u"P"));
    // "123456789": byte 8, '9', folds into byte 0 with '1'.
    EXPECT_EQ(uint64_t(colour->colourId), 0x3837363534333231ULL ^ uint64_t('9'));
}
