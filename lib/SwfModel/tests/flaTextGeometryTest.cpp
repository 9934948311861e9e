/*
 * Checks how fonts and texts are written to SWF bytes and read back into drawable glyphs. The
 * tests build a movie, request fonts from it, fill them with small hand-made glyphs, write
 * everything to memory and compare the bytes with values worked out by hand. Most then read those
 * bytes, or a hand-assembled movie, into a second movie, where fonts must be built before the
 * texts that draw their glyphs. The helpers at the top make glyphs, split a written movie into
 * tags, pack bit strings and run shell commands for a comparison with an external parser.
 */
#include "flaTextGeometry.h"
#include "flaDump.h"
#include "flaFont.h"
#include "flaFrame.h"
#include "flaMovie.h"
#include "flaRead.h"

#include "PL_FilePath.h"
#include "TestTempDir.h"

#include "SwfTestBytes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// A square glyph from (0, 0), or a zigzag of the given number of points.
flaGlyphGeometry* flaTextTestGlyph(int zigzag = 0)
{
    // One sub-geometry holds a single stroke, which the tests rely on when they look at the first
    // stroke of the first sub-geometry after reading.
    auto* glyph = new flaGlyphGeometry;
    flaSubGeometry* sub = glyph->AddChildGeometry();
    auto* stroke = new flaStroke;
    // Four points are added here, the last repeating the first, so the outline is closed.
    if (zigzag == 0) {
        for (const flaPoint& p : {flaPoint {0, 0}, flaPoint {0.01f, 0}, flaPoint {0.01f, 0.01f}, flaPoint {0, 0}})
            stroke->AddPoint(p.x, p.y);
    } else {
        // Each point moves 0.001 to the right while y alternates between -0.002 and 0.002, so no
        // two neighbouring edges share a direction. With 120 points this gives 119 separate edges,
        // which makes the glyph's record long.
        for (int i = 0; i < zigzag; ++i)
            stroke->AddPoint(0.001f * float(i), (i % 2) ? 0.002f : -0.002f);
    }
    auto* style = new flaStyle;
    style->fill0 = sub->CreateSolidColour(flaRGBA {0, 0, 0, 255}, 0);
    sub->AddStroke(stroke, style);
    return glyph;
}

// Writes the whole movie to memory. The dump's 550 has to agree with the frame width of the movie
// passed in, so callers set a 550 x 400 frame first.
std::vector<uint8_t> flaTextTestWritten(flaMovie& movie)
{
    flaDump dump(550, nullptr);
    // EXPECT is used because gtest's ASSERT macros return without a value and so do not compile in
    // a function that returns a vector.
    EXPECT_TRUE(movie.DumpMovieToBuffer(dump));
    return {dump.GetData().begin(), dump.GetData().end()};
}

// One tag of a written movie. The body starts after the tag header, whether that was short or
// long, so index 0 is the first byte of the tag's own data.
struct flaTextTestTag
{
    int code;
    std::vector<uint8_t> body;
};

std::vector<flaTextTestTag> flaTextTestTags(const std::vector<uint8_t>& bytes)
{
    flaRead reader(int(bytes.size()), bytes.data());
    // Tags begin after 8 bytes of signature, version and length, the frame rectangle, and 4 bytes
    // of rate and frame count. A 550 x 400 frame is 11000 x 8000 twips, so each side takes 15 bits
    // with its sign: 5 + 4 x 15 = 65 bits, or 9 bytes, and 8 + 9 + 4 = 21. Another frame size can
    // change this number.
    reader.SetPosition(21);
    std::vector<flaTextTestTag> tags;
    while (reader.GetPosition() < reader.GetDataLength()) {
        flaTextTestTag tag;
        tag.code = reader.GetTag();
        tag.body.assign(reader.GetData() + reader.GetPosition(), reader.GetData() + reader.GetTagEnd());
        // Jumping to the tag's end skips the body, which was copied and not parsed. Without it the
        // next GetTag would take body bytes for a header.
        reader.SetPosition(reader.GetTagEnd());
        tags.push_back(std::move(tag));
    }
    return tags;
}

// Packs a string of '0' and '1' with the first character in the highest bit, as SWF bit fields are
// stored, and fills the last byte with zeros. "01000000000" has 11 bits and becomes the two bytes
// 0x40 0x00.
std::vector<uint8_t> flaTextTestPack(const std::string& bits)
{
    std::vector<uint8_t> packed((bits.size() + 7) / 8, 0);
    for (std::size_t i = 0; i < bits.size(); ++i)
        if (bits[i] == '1')
            packed[i / 8] |= uint8_t(0x80 >> (i % 8));
    return packed;
}

// Returns what the command prints to standard output, or an empty string if it can't be started.
// The exit status is dropped, so a caller who needs it or the error output has to redirect them
// into the output within the command.
std::string flaTextTestRun(const std::string& command)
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

TEST(flaFont, FontsAreSharedByStyleAndWrittenInNameOrder)
{
    flaMovie movie;
    movie.SetFrameSize(550, 400);
    // The bold font is requested before the plain one, so creation order and the expected written
    // order differ.
    flaFont* bold = movie.getFont(fontInfo(u"Helvetica", true, false));
    EXPECT_EQ(movie.getFont(fontInfo(u"Helvetica", true, false)), bold); // the second bold text
    flaFont* plain = movie.getFont(fontInfo(u"Helvetica", false, false));
    EXPECT_NE(plain, bold);
    EXPECT_EQ(plain->getId(), bold->getId() + 1);
    flaFont* arial = movie.getFont(fontInfo(u"Arial", true, true));
    flaFont* italic = movie.getFont(fontInfo(u"Helvetica", false, true));
    EXPECT_EQ(movie.getFont(plain->getId()), plain);
    EXPECT_EQ(movie.getFont(99), nullptr);

    std::vector<int> ids;
    // A font's tag has code 48, and its body starts with the font id, low byte first.
    for (const flaTextTestTag& tag : flaTextTestTags(flaTextTestWritten(movie)))
        if (tag.code == 48)
            ids.push_back(tag.body[0] | tag.body[1] << 8);
    // The name decides first, so Arial leads although it is bold and italic. Within Helvetica the
    // order is plain, italic, bold: a set bold flag weighs more than a set italic one.
    EXPECT_EQ(ids, (std::vector<int> {arial->getId(), plain->getId(), italic->getId(), bold->getId()}));
}

TEST(flaFont, DefineFont2BytesAndReadBack)
{
    flaMovie movie;
    movie.SetFrameSize(550, 400);
    flaFont* font = movie.getFont(fontInfo(u"Ab", true, false));
    // The glyph is empty, which keeps its record down to two bytes. Advances are stored for size 1
    // and scaled on request: 0.5 x 10 = 5 and 0.5 x 4 = 2.
    font->addCode('x', new flaGlyphGeometry, 0.5f);
    EXPECT_EQ(font->getIndex('x'), 0);
    EXPECT_EQ(font->getIndex('y'), -1);
    float advance = 0;
    EXPECT_TRUE(font->getAdvance('x', advance, 10.0f));
    EXPECT_EQ(advance, 5.0f);
    EXPECT_FALSE(font->getAdvance('y', advance, 10.0f));
    EXPECT_EQ(font->getLargestAdvance(4.0f), 2.0f);

    const std::vector<uint8_t> bytes = flaTextTestWritten(movie);
    // The 23 bytes are a 6-byte tag header and a 17-byte body. The check must stop the test here,
    // because the range taken from the bytes below would otherwise run past their end.
    ASSERT_GT(bytes.size(), 21u + 23u);
    // Header in long form, id, flags (wide codes, bold), language, name,
    // one glyph, offsets of the glyph and the code table, the glyph, the code.
    const std::vector<uint8_t> expected
        = {0x3F, 0x0C, 17, 0, 0, 0, 1, 0, 0x05, 0, 2, 'A', 'b', 1, 0, 4, 0, 6, 0, 0x11, 0x00, 'x', 0};
    // The two offsets count from the start of the offset table. The table itself is 2 x 2 = 4
    // bytes, so the glyph is at 4, and after its two bytes the code table is at 6. The advance of
    // 0.5 is not among these bytes.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 21, bytes.begin() + 21 + long(expected.size())), expected);

    flaMovie again;
    ASSERT_TRUE(again.ReadMovieFromBuffer(bytes.data(), int(bytes.size()), nullptr));
    EXPECT_EQ(again.getBloatedFont(1), nullptr); // built on request only
    again.buildBloatedFonts();
    const flaFont* read = again.getBloatedFont(1);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->getInfo().name, UT_String(u"Ab"));
    EXPECT_TRUE(read->getInfo().bold);
    EXPECT_FALSE(read->getInfo().italic);
    EXPECT_EQ(read->getCodes(), (std::vector<unsigned short> {'x'}));
    EXPECT_EQ(read->getGlyphCount(), 1);
}

// Glyph data beyond what 16-bit offsets reach is written with 32-bit ones.
TEST(flaFont, LargeFontsUseWideOffsets)
{
    flaMovie movie;
    movie.SetFrameSize(550, 400);
    flaFont* font = movie.getFont(fontInfo(u"Big", false, false));
    const int glyphs = 240;
    // The 240 glyphs together must pass 0x10000 bytes, which takes about 273 bytes for each. Fewer
    // glyphs or points could bring the font back within 16-bit offsets.
    for (int i = 0; i < glyphs; ++i)
        font->addCode(uint16_t(0x4E00 + i), flaTextTestGlyph(120), 0.1f);
    const std::vector<uint8_t> bytes = flaTextTestWritten(movie);
    const auto tags = flaTextTestTags(bytes);
    ASSERT_EQ(tags.front().code, 48);
    const std::vector<uint8_t>& body = tags.front().body;
    EXPECT_GT(body.size(), 0x10000u);
    EXPECT_EQ(body[2], 0x0C); // wide offsets and wide codes
    // The offset table follows the id (2), flags (1), language (1), name length (1), the name
    // "Big" (3) and the glyph count (2), so it starts at 10.
    const std::size_t table = 2 + 1 + 1 + 1 + 3 + 2;
    // Reads a 32-bit value, low byte first. Each byte is widened before its shift, so a high top
    // byte can't overflow a signed int.
    const auto u32 = [&body](std::size_t at) {
        return uint32_t(body[at]) | uint32_t(body[at + 1]) << 8 | uint32_t(body[at + 2]) << 16
            | uint32_t(body[at + 3]) << 24;
    };
    // The first glyph follows 240 glyph offsets and the code table's offset: 4 x 241 = 964.
    EXPECT_EQ(u32(table), uint32_t(4 * (glyphs + 1)));
    const uint32_t codes = u32(table + 4 * glyphs);
    // Two bytes for each code bring the reader exactly to the end of the body, so nothing follows
    // the code table. This also guards the index used below.
    ASSERT_EQ(table + codes + 2 * glyphs, body.size());
    EXPECT_EQ(body[table + codes] | body[table + codes + 1] << 8, 0x4E00);

    flaMovie again;
    ASSERT_TRUE(again.ReadMovieFromBuffer(bytes.data(), int(bytes.size()), nullptr));
    again.buildBloatedFonts();
    const flaFont* read = again.getBloatedFont(font->getId());
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->getGlyphCount(), glyphs);
    EXPECT_EQ(read->getCodes().back(), 0x4E00 + glyphs - 1);
    // The last glyph has the largest glyph offset, so finding all 120 of its points shows that the
    // wide offsets were followed correctly.
    const auto& strokes = read->getGlyphAt(glyphs - 1)->GetSubGeometries()[0]->GetStrokes();
    ASSERT_EQ(strokes.size(), 1u);
    EXPECT_EQ(strokes[0].stroke->size(), 120u);
}

TEST(flaTextGeometry, SettersKeepTheirRules)
{
    flaTextGeometry text(1);
    text.setFontSize(0);
    text.setFontSize(0);
    flaMovie movie;
    movie.SetFrameSize(500, 400);
    flaFont* font = movie.getFont(fontInfo(u"F", false, false));
    font->addCode('a', flaTextTestGlyph(), 0.5f);
    text.setFontId(font->getId());
    text.setText(u"a");
    text.setColor(1, 2, 3, 4);
    EXPECT_EQ(text.getLargestKerning(), 0);
    text.setKerning(3, 5);
    text.setKerning(1, -7);
    // The largest kerning goes by magnitude: -7 outweighs 5 and is reported as 7.
    EXPECT_EQ(text.getLargestKerning(), 7);
    auto* owned = new flaTextGeometry(movie.GetNewCharacterId());
    movie.AddNewCharacter(owned);
    owned->setFontId(font->getId());
    owned->setText(u"a");
    owned->setFontSize(0); // keeps 32
    // The fourth colour value is not written: the expected record holds just 1, 2, 3.
    owned->setColor(1, 2, 3, 4);
    // The dump's width equals the movie's frame width, so the advance of 32 x 0.5 = 16 is written
    // unscaled.
    flaDump dump(500, nullptr);
    owned->DumpCharacterInFile(dump);
    const auto& bytes = dump.GetData();
    // Id; bounds of an empty box (a 5-bit width of 2 and four zeros); the
    // identity matrix; glyph bits 1 and advance bits 6 (16 x 500 / 500 needs
    // 5, plus 1). The record has font and colour and no offsets (0x8C), the
    // font id, RGB, height 32 x 0.5785 x 20 = 370 and one glyph: index 0 in
    // 1 bit, advance 16 in 6 bits. Then the end byte.
    const std::vector<uint8_t> expected = {uint8_t(owned->GetId()), 0, 0x10, 0x00, 0x04, 0x00, 0x01, 0x06, 0x8C,
        uint8_t(font->getId()), 0, 1, 2, 3, 0x72, 0x01, 1, 0x20, 0x00};
    // The 6 extra bytes are a long tag header: 0x02FF, which is code 11 shifted left by 6 with the
    // length bits all set, then a 4-byte length.
    ASSERT_EQ(bytes.size(), 6 + expected.size());
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 6, bytes.end()), expected);
    EXPECT_EQ(uint8_t(bytes[0]), 0xFF);
    EXPECT_EQ(uint8_t(bytes[1]), 0x02);
    EXPECT_EQ(uint8_t(bytes[2]), expected.size());
}

// A text longer than a record holds is split into records, the later ones
// starting where the earlier ended; an outside parser and our reader agree.
TEST(flaTextGeometry, LongTextsTakeSeveralRecords)
{
    flaMovie movie;
    movie.SetFrameSize(550, 400);
    flaFont* font = movie.getFont(fontInfo(u"Wide", false, false));
    UT_String text;
    // Codes are added in rising order, so the character at position i uses glyph i, and the last
    // index, 299, needs 9 bits.
    for (int i = 0; i < 300; ++i) {
        font->addCode(uint16_t(0x4E00 + i), flaTextTestGlyph(), 0.5f);
        text.push_back(UT_Char(0x4E00 + i));
    }
    text.push_back(u'?'); // not in the font: writes nothing
    auto* glyphs = new flaTextGeometry(movie.GetNewCharacterId());
    movie.AddNewCharacter(glyphs);
    glyphs->setFontId(font->getId());
    glyphs->setText(text);
    movie.CreateFrames(1);
    movie.GetFrame(0)->PlaceNewCharacterInFrame(flaCharacterInfo(glyphs, 1, flaMatrix(), -1));
    const std::vector<uint8_t> bytes = flaTextTestWritten(movie);

    // 32 x 0.5 x 550 / 500 = 17.6, written 17.
    flaMovie again;
    ASSERT_TRUE(again.ReadMovieFromBuffer(bytes.data(), int(bytes.size()), nullptr));
    // Fonts are built before the text, because getBloatedFont gives null until then and the text's
    // drawing is made from their glyphs.
    again.buildBloatedFonts();
    auto* read = dynamic_cast<flaTextGeometry*>(again.GetCharacter(glyphs->GetId()));
    ASSERT_NE(read, nullptr);
    read->BuildBloated(again);
    const auto& subs = read->getDrawing()->GetSubGeometries();
    // Each drawn glyph has its own sub-geometry, and the character missing from the font adds
    // none.
    ASSERT_EQ(subs.size(), 300u);
    // The stage is centred on the origin after reading: positions are
    // compared with the first glyph's.
    const float h = 1.0f / 11000.0f;
    const float origin = subs[0]->GetStrokes()[0].stroke->front().x;
    // Glyph 254 ends the first record and 255 starts the second, so this pair shows any jump at
    // the split.
    for (int i : {1, 254, 255, 299}) {
        SCOPED_TRACE(i);
        const flaPoint& p = subs[std::size_t(i)]->GetStrokes()[0].stroke->front();
        // Positions follow the whole-number advance. The frame is 550 x 20 = 11000 twips wide, so
        // glyph 255 is 255 x 17 = 4335 twips from the first, where the unrounded 17.6 would give
        // 4488.
        EXPECT_NEAR(p.x - origin, float(17 * i) * h, 1e-5);
    }

    // A successful import prints nothing, so the output starts with the exit status 0. Any error
    // text comes before the status and leads to the skip, as does empty output. The checks above
    // have run by then.
    if (flaTextTestRun("/usr/bin/python3 -c 'import yaswfp' 2>&1; echo $?").find('0') != 0)
        GTEST_SKIP() << "python3-yaswfp is not installed";
    pellar::test::TestTempDir dir;
    const auto path = dir.path() / "text.swf";
    {
        // The file is closed within this block, so its data is flushed before the parser opens it.
        FILE* out = std::fopen(path.string().c_str(), "wb");
        ASSERT_NE(out, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
    }
    // The script uses single quotes alone, since the shell command wraps it in double quotes. A
    // missing XOffset prints None and so shows up as a plain mismatch.
    const std::string script = "import sys; from yaswfp import swfparser; p = swfparser.parsefile(sys.argv[1]); "
                               "t = [t for t in p.tags if t.name == 'DefineText'][0]; "
                               "print(t.GlyphBits, t.AdvanceBits, [r.GlyphCount for r in t.TextRecords], "
                               "getattr(t.TextRecords[1], 'XOffset', None), "
                               "t.TextRecords[1].GlyphEntries[-1].GlyphIndex, "
                               "t.TextRecords[0].GlyphEntries[0].GlyphAdvance)";
    const std::string out = flaTextTestRun("/usr/bin/python3 -c \"" + script + "\" '" + path.string() + "' 2>&1");
    // An advance of 17 takes 5 bits plus a sign bit, hence 6. The second record holds the
    // remaining 300 - 255 = 45 glyphs.
    EXPECT_EQ(out, "9 6 [255, 45] 4335 299 17\n");
}

// Tags of another writer: a DefineFont whose first offset is 10 holds five
// glyphs; its DefineFontInfo names it; text records inherit font, height and
// colour but not offsets; a glyph index outside the font draws nothing.
TEST(flaTextGeometry, ImportedTextsDrawGlyphsOfTheirFonts)
{
    // One glyph: move to (0, 0), fill 0 = 1, a 64-twip horizontal edge, end.
    std::vector<uint8_t> glyph = {0x10};
    const auto records = flaTextTestPack("000011"
                                         "00001"
                                         "0"
                                         "0"
                                         "1"
                                         "11"
                                         "0110"
                                         "00"
                                         "01000000"
                                         "000000");
    glyph.insert(glyph.end(), records.begin(), records.end());
    std::vector<uint8_t> font = {5, 0, 10, 0};
    // A glyph is 1 + 5 = 6 bytes, as its 36 bits fill 5 bytes, so the offsets are 10, 16, 22, 28
    // and 34. The first offset is also the size of the table, and 10 / 2 gives the five glyphs.
    for (int i = 1; i < 5; ++i)
        font.insert(font.end(), {uint8_t(10 + i * glyph.size()), 0});
    for (int i = 0; i < 5; ++i)
        font.insert(font.end(), glyph.begin(), glyph.end());
    std::vector<uint8_t> text = {6, 0, 0x00, 0x00, 3, 8, 0x8D, 5, 0, 10, 20, 30, 100, 0, 0x00, 0x04, 2};
    // Two glyphs, each with a 3-bit index and an 8-bit advance: index 1 and index 7, both
    // advancing 40. The font has indices 0 to 4, so 7 is the one that draws nothing.
    const auto entries = flaTextTestPack("001"
                                         "00101000"
                                         "111"
                                         "00101000");
    text.insert(text.end(), entries.begin(), entries.end());
    text.insert(text.end(), {0x80, 1});
    // The second record holds glyph 2 with advance 0 and names no font, height, colour or offset.
    const auto second = flaTextTestPack("010"
                                        "00000000");
    text.insert(text.end(), second.begin(), second.end());
    text.push_back(0);

    const std::vector<uint8_t> bytes
        = SwfTestBytes()
              .header(12, 1)
              .tag(10, font)
              .tag(13, {5, 0, 3, 'F', 'o', 'o', 0x03, 'a', 0, 'b', 0, 'c', 0, 'd', 0, 'e', 0})
              .tag(62, {99, 0, 0, 0, 0})
              .tag(11, text)
              .tag(1)
              .tag(0)
              .movie();
    flaMovie movie;
    ASSERT_TRUE(movie.ReadMovieFromBuffer(bytes.data(), int(bytes.size()), nullptr));
    // Capturing starts after the read, so the comparison covers just what building the fonts
    // prints. Font 99 is defined nowhere, and its message must not keep font 5 from being built.
    testing::internal::CaptureStderr();
    movie.buildBloatedFonts();
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(errors, "Cannot match DefineFontInfo2 (font id 99) to any previously defined font\n");

    const flaFont* read = movie.getBloatedFont(5);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->getGlyphCount(), 5);
    EXPECT_EQ(read->getInfo().name, UT_String(u"Foo"));
    EXPECT_TRUE(read->getInfo().bold);
    EXPECT_EQ(read->getCodes(), (std::vector<unsigned short> {'a', 'b', 'c', 'd', 'e'}));
    ASSERT_EQ(read->getGlyphAt(4)->GetSubGeometries()[0]->GetStrokes().size(), 1u);

    auto* textRead = dynamic_cast<flaTextGeometry*>(movie.GetCharacter(6));
    ASSERT_NE(textRead, nullptr);
    textRead->BuildBloated(movie);
    const auto& subs = textRead->getDrawing()->GetSubGeometries();
    // Three glyphs are listed, but index 7 leaves no sub-geometry behind.
    ASSERT_EQ(subs.size(), 2u);
    const float h = 1.0f / 11000.0f;
    const flaStroke& first = *subs[0]->GetStrokes()[0].stroke;
    EXPECT_NEAR(first[0].x, 100 * h, 1e-7);
    EXPECT_NEAR(first[1].x, (100 + 64) * h, 1e-7); // height 1024: the glyph's own size
    const flaStroke& last = *subs[1]->GetStrokes()[0].stroke;
    // Without an offset of its own the second record starts at 0, not at 100 + 2 x 40 = 180, where
    // the first one ended.
    EXPECT_NEAR(last[0].x, 0.0f, 1e-7);
    EXPECT_NEAR(last[1].x, 64 * h, 1e-7);
    ASSERT_EQ(subs[1]->GetFillStyles().size(), 1u);
    // The colour comes from the first record, which gives no alpha, so the fill is opaque.
    EXPECT_EQ(subs[1]->GetFillStyles()[0]->m_colour, (flaRGBA {10, 20, 30, 255}));
}
