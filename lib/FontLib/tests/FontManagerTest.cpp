/*
 * These tests check the font facade against the fonts installed on the machine, and the final test
 * runs against a stub source. Most look up a font's id by display name, pass it to the facade, and
 * compare outlines, boxes and metrics in 1/64 point at 72 points. The manager behind the facade is
 * one object for the whole process, so fonts added and glyphs built by one test are still there
 * for the next.
 */
#include "FM_StubFontSource.h"
#include "FM_VectorGlyphSized.h"
#include "FM_const_StrokeIterator.h"
#include "FontManager.h"
#include "FontManagerWrap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The font id of a display name in the installed list, or -1.
int FontId(const char16_t* name)
{
    const FontManager::FontList* fonts = nullptr;
    FontManager::getAvailableFonts(fonts);
    for (size_t i = 0; i < fonts->size(); ++i)
        if ((*fonts)[i].first == UT_String(name))
            return int(i);
    // Cast to unsigned, -1 becomes the largest unsigned value, which is past the end of the list.
    return -1;
}

// The style bits of a listed name, or 0 when the name is not listed, so a check that a bit is
// absent also passes for an unknown name.
unsigned Mask(const char16_t* name)
{
    const FontManager::FontList* fonts = nullptr;
    FontManager::getAvailableFonts(fonts);
    const int id = FontId(name);
    return id < 0 ? 0u : (*fonts)[size_t(id)].second;
}

// Record kinds in drawing order: 0 is a move, 1 a line, 2 a quadratic and 3 a cubic curve.
std::vector<int> Kinds(const FM_VectorGlyphSized& glyph)
{
    std::vector<int> kinds;
    for (auto it = glyph.strokeBegin(); it != glyph.strokeEnd(); ++it)
        kinds.push_back(it.kind());
    return kinds;
}

// The glyph stays owned by the font source, so callers must not delete it.
const FM_VectorGlyphSized* Glyph(const char16_t* font, FontManager::FontStyle_ style, char16_t ch)
{
    const FM_VectorGlyphSized* glyph = nullptr;
    EXPECT_EQ(FontManager::getGlyph(unsigned(FontId(font)), style, ch, glyph), 0);
    return glyph;
}

} // namespace

// The fixture fonts come from fonts-dejavu-core, fonts-dejavu-extra and
// fonts-cantarell (scripts/debian-packages.txt).
TEST(FontManager, StyleWordsFoldIntoStylesAndTheRestStayWithTheFamily)
{
    struct Row
    {
        const char16_t* name;
        // Bits that must be set; a family may have others as well.
        unsigned mustHave;
    } rows[] = {
        { u"DejaVu Sans oblique", FontManager::BOLD | FontManager::PLAIN }, // Bold Oblique, Oblique
        { u"DejaVu Sans", FontManager::BOLD },
        { u"DejaVu Sans book", FontManager::PLAIN },
        { u"DejaVu Serif", FontManager::BOLD | FontManager::ITALIC | FontManager::BOLD_ITALIC },
        { u"Cantarell", FontManager::PLAIN | FontManager::BOLD },
    };
    // The name's length marks the failing row: 19, 11, 16, 12 and 9 are all different.
    for (const Row& row : rows)
        EXPECT_EQ(Mask(row.name) & row.mustHave, row.mustHave) << std::u16string(row.name).size();
    // The plain face is listed under "DejaVu Sans book", so the bare family name has no plain
    // style.
    EXPECT_EQ(Mask(u"DejaVu Sans") & FontManager::PLAIN, 0u);

    const FontManager::FontList* fonts = nullptr;
    FontManager::getAvailableFonts(fonts);
    for (size_t i = 0; i < fonts->size(); ++i) {
        EXPECT_NE((*fonts)[i].first.substr(0, 1), UT_String(u"."));
        // Added fonts go to the end of the list whatever their name, so pairs touching a mask of
        // 15, as the added test font has, are not compared. The strict order also rules out equal
        // neighbours.
        if (i > 0 && (*fonts)[i].second != 15u && (*fonts)[i - 1].second != 15u) {
            EXPECT_LT((*fonts)[i - 1].first, (*fonts)[i].first);
        }
    }
}

TEST(FontManager, FixFontStyleTakesTheNextStyleTheFontHas)
{
    // This family has no plain face, so the first three rows must move to bold, and bold itself
    // must stay as asked.
    const unsigned sans = unsigned(FontId(u"DejaVu Sans"));
    struct Row
    {
        FontManager::FontStyle_ asked, got;
    } rows[] = { { FontManager::PLAIN, FontManager::BOLD }, { FontManager::ITALIC, FontManager::BOLD },
        { FontManager::BOLD_ITALIC, FontManager::BOLD }, { FontManager::BOLD, FontManager::BOLD } };
    for (const Row& row : rows) {
        FontManager::FontStyle_ style = row.asked;
        EXPECT_EQ(FontManager::fixFontStyle(sans, style), 0) << row.asked;
        EXPECT_EQ(style, row.got) << row.asked;
    }
    FontManager::FontStyle_ style = FontManager::ITALIC;
    const FontManager::FontList* fonts = nullptr;
    FontManager::getAvailableFonts(fonts);
    // Ids are positions in the list, so its size is the first id that is out of range.
    EXPECT_EQ(FontManager::fixFontStyle(unsigned(fonts->size()), style), FontManager::eBadFontId);
    UT_String name;
    EXPECT_EQ(FontManager::getFontName(unsigned(fonts->size()), name), FontManager::eBadFontId);
    EXPECT_EQ(FontManager::getFontName(sans, name), 0);
    EXPECT_EQ(name, UT_String(u"DejaVu Sans"));
}

TEST(FontManager, AddFontKeepsAnIdForAMissingFontThatDrawsTheDullSquare)
{
    const UT_String missing(u"Zz Not Installed Font");
    EXPECT_TRUE(FontManager::addFont(missing, 15));
    // The same name with the same mask is refused, while the same name with another mask becomes a
    // second entry.
    EXPECT_FALSE(FontManager::addFont(missing, 15));
    EXPECT_TRUE(FontManager::addFont(missing, 4));
    const FontManager::FontList* fonts = nullptr;
    FontManager::getAvailableFonts(fonts);
    // Two entries were just appended, so the one with mask 15 is second from the end.
    const unsigned id = unsigned(fonts->size() - 2);
    EXPECT_EQ((*fonts)[id].first, missing);

    FontManager::FontStyle_ style = FontManager::ITALIC;
    EXPECT_EQ(FontManager::fixFontStyle(id, style), FontManager::eNoStyle);
    // A failed call must leave the asked style as it was.
    EXPECT_EQ(style, FontManager::ITALIC);

    FontManager::GlyphInfo info;
    EXPECT_EQ(FontManager::getGlyphInfo(id, FontManager::PLAIN, u' ', info), 0);
    // Even a space takes the fallback glyph's advance: 2112 / 64 = 33 points.
    EXPECT_EQ(info.advance, 2112);
    FM_const_StrokeIterator begin, end;
    EXPECT_EQ(FontManager::getChar(id, FontManager::PLAIN, u'a', begin, end), 0);
    EXPECT_EQ(begin, FM_VectorGlyphSized::getDullSquare()->strokeBegin());
    FM_Box box;
    EXPECT_EQ(FontManager::getCharBox(id, FontManager::PLAIN, u'a', box), 0);
    // In points the fallback box runs from 1 to 28.875 across, and its top is at 63.
    EXPECT_EQ(box.m_xMin, 64);
    EXPECT_EQ(box.m_xMax, 1848);
    EXPECT_EQ(box.m_yMax, 4032);

    const FontManager::SizeMetrics* metrics = nullptr;
    const FontManager::GenMetrix* gen = nullptr;
    // Glyphs have a fallback but metrics and kerning do not, so these calls report the missing
    // font.
    EXPECT_EQ(FontManager::getFontInfo(id, FontManager::PLAIN, metrics, gen), FontManager::eNoSuchFont);
    // The odd starting values show that a failed kerning call writes neither output.
    int dx = 7, dy = 9;
    EXPECT_EQ(FontManager::getKerning(id, FontManager::PLAIN, u'A', u'V', 36.0f, dx, dy), FontManager::eNoSuchFont);
    EXPECT_EQ(dx, 7);
    EXPECT_EQ(dy, 9);
}

TEST(FontManager, TrueTypeKeepsQuadraticsAndCffKeepsCubics)
{
    // An 'o' is made of curves, so the curve kind its font format uses must show up.
    const FM_VectorGlyphSized* o = Glyph(u"DejaVu Sans book", FontManager::PLAIN, u'o');
    const std::vector<int> ttKinds = Kinds(*o);
    EXPECT_NE(std::find(ttKinds.begin(), ttKinds.end(), 2), ttKinds.end());
    EXPECT_EQ(std::find(ttKinds.begin(), ttKinds.end(), 3), ttKinds.end());
    EXPECT_EQ(ttKinds.front(), 0);

    FontManager::FontStyle_ style = FontManager::PLAIN;
    // The style may be changed here, and the glyph below must be asked for with the corrected one.
    ASSERT_EQ(FontManager::fixFontStyle(unsigned(FontId(u"Cantarell")), style), 0);
    const FM_VectorGlyphSized* cff = Glyph(u"Cantarell", style, u'o');
    const std::vector<int> cffKinds = Kinds(*cff);
    EXPECT_NE(std::find(cffKinds.begin(), cffKinds.end(), 3), cffKinds.end());
    EXPECT_EQ(std::find(cffKinds.begin(), cffKinds.end(), 2), cffKinds.end());

    // The box holds every point, control points included.
    for (const FM_VectorGlyphSized* glyph : { o, cff }) {
        // Control points can lie off the curve, so this box may be larger than the visible shape.
        FM_Box points;
        for (auto it = glyph->strokeBegin(); it != glyph->strokeEnd(); ++it)
            for (int k = 0; k < it.pointCount(); ++k)
                points.Add(it.coords()[2 * k], it.coords()[2 * k + 1]);
        EXPECT_EQ(points.m_xMin, glyph->box().m_xMin);
        EXPECT_EQ(points.m_yMin, glyph->box().m_yMin);
        EXPECT_EQ(points.m_xMax, glyph->box().m_xMax);
        EXPECT_EQ(points.m_yMax, glyph->box().m_yMax);
    }
}

TEST(FontManager, MeasuresAt72PointsIn64thsOfAPoint)
{
    const unsigned book = unsigned(FontId(u"DejaVu Sans book"));
    FontManager::GlyphInfo info;
    ASSERT_EQ(FontManager::getGlyphInfo(book, FontManager::PLAIN, u'A', info), 0);
    // 'A' advances 1401 of 2048 units: 1401 x 72 x 64 / 2048 = 3152.25.
    EXPECT_EQ(info.advance, 3152);

    const FontManager::SizeMetrics* metrics = nullptr;
    const FontManager::GenMetrix* gen = nullptr;
    ASSERT_EQ(FontManager::getFontInfo(book, FontManager::PLAIN, metrics, gen), 0);
    EXPECT_EQ(gen->unitsPerEm, 2048);
    // The scale is 16.16 fixed point from font units to 1/64 point: 72 x 64 x 65536 / 2048 =
    // 147456.
    EXPECT_EQ(metrics->xScale, 147456);
    EXPECT_EQ(metrics->yScale, 147456);
    // Ascent 1901 and descent -483 of 2048 units.
    EXPECT_EQ(metrics->ascent, 4277);
    // One unit is 2.25 steps of 1/64 point, so -483 gives -1086.75; the fraction is dropped toward
    // zero, not rounded to the nearest.
    EXPECT_EQ(metrics->descent, -1086);

    // Baseline-up: the top of 'A' is above 0.
    FM_Box box;
    ASSERT_EQ(FontManager::getCharBox(book, FontManager::PLAIN, u'A', box), 0);
    EXPECT_EQ(box.m_yMin, 0);
    EXPECT_GT(box.m_yMax, 3000);
}

TEST(FontManager, KerningIsAskedAtTheRealSize)
{
    const unsigned book = unsigned(FontId(u"DejaVu Sans book"));
    // dy starts at 5 so that the check for 0 proves it was written.
    int dx36 = 0, dy = 5, dx72 = 0;
    ASSERT_EQ(FontManager::getKerning(book, FontManager::PLAIN, u'A', u'V', 36.0f, dx36, dy), 0);
    ASSERT_EQ(FontManager::getKerning(book, FontManager::PLAIN, u'A', u'V', 72.0f, dx72, dy), 0);
    EXPECT_LT(dx36, 0);
    // Both values are whole numbers, and doubling dx36 doubles its rounding error, hence the
    // tolerance of 2.
    EXPECT_NEAR(dx72, 2 * dx36, 2);
    EXPECT_EQ(dy, 0);
    int none = 5;
    ASSERT_EQ(FontManager::getKerning(book, FontManager::PLAIN, u'o', u'o', 36.0f, none, dy), 0);
    // A pair without kerning succeeds with 0, unlike a font that is not installed.
    EXPECT_EQ(none, 0);
}

TEST(FontManager, EachGlyphIsAskedOfThePlatformOnce)
{
    FontManagerWrap& wrap = FontManagerWrap::Instance();
    const unsigned book = unsigned(FontId(u"DejaVu Sans book"));
    FontManager::GlyphInfo info;
    // The counter covers the whole process, so only the difference counts. No other test here may
    // ask for this font's 'Q', or it would already be built and the difference would be 0.
    const uint64_t before = wrap.platformGlyphBuilds();
    FontManager::getGlyphInfo(book, FontManager::PLAIN, u'Q', info);
    FM_Box box;
    FontManager::getCharBox(book, FontManager::PLAIN, u'Q', box);
    const FM_VectorGlyphSized* byName = nullptr;
    // Asking by name in other letter case, at an explicit 72 points, must reach the glyph already
    // built through the id.
    EXPECT_EQ(wrap.getVectorGlyphSized(UT_String(u"dejavu sans BOOK"), FontManager::PLAIN, u'Q', 72.0f, byName), 0);
    EXPECT_EQ(wrap.platformGlyphBuilds(), before + 1);
    EXPECT_EQ(byName->advance(), info.advance);

    // A lone surrogate is a code unit like any other.
    EXPECT_EQ(FontManager::getGlyphInfo(book, FontManager::PLAIN, 0xD800, info), 0);
}

TEST(FontManager, UnknownStyleAndFontErrors)
{
    FontManagerWrap& wrap = FontManagerWrap::Instance();
    unsigned long platformId = 0;
    FM_Font* font = nullptr;
    // This lookup does not move to another style: the family has only other faces, so plain is
    // reported as missing.
    EXPECT_EQ(wrap.getStyledFont(UT_String(u"DejaVu Sans"), FontManager::PLAIN, platformId, font),
        FontManager::eNoSuchFont);
    FontManager::FontStyle_ style = FontManager::PLAIN;
    EXPECT_EQ(wrap.fixFontStyle(UT_String(u"No Such Family"), style), FontManager::eNoStyle);
    FontManager::GlyphInfo info;
    // With no such family the call still succeeds and returns the fallback glyph's advance.
    EXPECT_EQ(wrap.getGlyphInfo(UT_String(u"No Such Family"), FontManager::PLAIN, u'a', 72.0f, info), 0);
    EXPECT_EQ(info.advance, 2112);
}

TEST(FontManager, StrokeWalkStopsAtAnUnknownRecordKind)
{
    // A move to (1, 2), a line to (3, 4), then kind 7, whose length is unknown.
    const int32_t records[] = { 0, 1, 2, 1, 3, 4, 7, 1, 1, 1, 5, 5 };
    FM_const_StrokeIterator it(records, records + 12), end(records + 12, records + 12);
    std::vector<int> kinds;
    for (; it != end; ++it)
        kinds.push_back(it.kind());
    // The unknown record itself is still visited, but the next step goes straight to the end, so
    // the numbers after it are never taken for records.
    EXPECT_EQ(kinds, (std::vector<int> { 0, 1, 7 }));

    // A record cut by the end of the records is not read past it.
    const int32_t cut[] = { 3, 1, 2 };
    FM_const_StrokeIterator c(cut, cut + 3);
    ++c;
    EXPECT_EQ(c, FM_const_StrokeIterator(cut + 3, cut + 3));
}

TEST(FontManager, AStubSourceReplacesThePlatform)
{
    // The scope's destructor resets the source even when an ASSERT leaves the test early. The list
    // fetched below belongs to the stub and must not be used after that.
    FM_StubFontScope scope;
    const FontManager::FontList* fonts = nullptr;
    FontManager::getAvailableFonts(fonts);
    ASSERT_EQ(fonts->size(), 2u);
    FontManager::GlyphInfo info;
    EXPECT_EQ(FontManager::getGlyphInfo(0, FontManager::PLAIN, u'a', info), 0);
    EXPECT_EQ(info.advance, FM_StubFontSource::kAdvance);
    EXPECT_EQ(FontManager::getGlyphInfo(1, FontManager::PLAIN, u'a', info), 0);
    EXPECT_EQ(info.advance, 2112);
    // The stub lists two fonts, so id 2 is the first bad one.
    EXPECT_EQ(FontManager::getGlyphInfo(2, FontManager::PLAIN, u'a', info), FontManager::eBadFontId);
}
