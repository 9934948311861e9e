/*
 * Checks how runs of formatted text are laid out: where the pen stands, how lines break and align,
 * which gap a click hits, and which strokes the glyphs give. One function, GR_TextLayout::Frame,
 * does this work; an operation code selects the result, and the caller sets the matching pointer
 * in the outputs before the call. Most tests use a stub font with known measures, so expected
 * values can be written as multiples of its advance, ascent and descent. Later tests reach the
 * layout through a text layer, and the last two use the font manager's own list.
 */
#include "GR_TextLayout.h"
#include "FM_StubFontSource.h"
#include "FM_const_StrokeIterator.h"
#include "GR_BezierPath2d.h"
#include "GR_Box2d.h"
#include "GR_Layer.h"
#include "GR_Matrix2x3.h"
#include "GR_VectorDrawingObj.h"
#include "GR_VectorStroke.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Advance, ascent and descent of the stub font at 36 points in drawing units.
constexpr double kScale36 = 36 * GR_TextLayout::kFontScaleFactor;
constexpr double kAdv = FM_StubFontSource::kAdvance * kScale36;
constexpr double kAsc = FM_StubFontSource::kAscent * kScale36;
// The sign is turned so that this is a distance below the baseline: the bottom of a line lies at
// -kDesc and its top at kAsc. One line is kDesc + kAsc high, and y falls from line to line.
constexpr double kDesc = -FM_StubFontSource::kDescent * kScale36;

// Runs over text kept alive by the fixture.
struct Text
{
    // The runs hold bare pointers into these buffers. Growing the outer vector moves the inner
    // ones without moving their contents, so earlier pointers stay valid. A copied Text would
    // still point into its source, which is why the helpers take it by reference.
    std::vector<std::vector<uint8_t>> bytes;
    std::vector<GR_TextRun> runs;

    // The format comes by value, and its text pointer and count are overwritten here, so one
    // format can serve several calls. Returning the object allows a temporary to be built and
    // passed on in one expression, through whose end it lives.
    Text& add(const std::u16string& s, GR_TextRun format = {})
    {
        std::vector<uint8_t> b;
        for (char16_t c : s) {
            b.push_back(uint8_t(c & 0xFF));
            b.push_back(uint8_t(c >> 8));
        }
        bytes.push_back(std::move(b));
        // The address is taken from the stored vector, after the move, because b no longer owns
        // the bytes by then.
        format.chars = bytes.back().data();
        format.count = uint32_t(s.size());
        runs.push_back(format);
        return *this;
    }
};

// The operation is a parameter because character positions and hit points come back through the
// same output pointer.
std::vector<GR_Point2d> Positions(const Text& t, const GR_TextLayoutSettings& s = {}, GR_TextFrameOp op = eFrameCharPositions)
{
    std::vector<GR_Point2d> points;
    GR_TextFrameOutputs out;
    out.points = &points;
    EXPECT_TRUE(GR_TextLayout::Frame(op, t.runs, nullptr, 0, 0, 0, s, out));
    return points;
}

std::vector<GR_TextMetrix> Lines(const Text& t, const GR_TextLayoutSettings& s = {})
{
    std::vector<GR_TextMetrix> lines;
    GR_TextFrameOutputs out;
    out.lines = &lines;
    EXPECT_TRUE(GR_TextLayout::Frame(eFrameLines, t.runs, nullptr, 0, 0, 0, s, out));
    return lines;
}

// The tests below use alignment 0 for left, 1 for centred, 2 for right and 3 for justified, and a
// width of -1 for text that is not wrapped.
GR_TextLayoutSettings Wrapped(int width, int32_t alignment = 0)
{
    GR_TextLayoutSettings s;
    s.width = width;
    s.alignment = alignment;
    return s;
}

class TextLayout : public ::testing::Test
{
protected:
    // gtest builds a new fixture object for each test, so the font scope is set up before the test
    // body runs and ends after it.
    FM_StubFontScope m_fonts;
};

} // namespace

TEST_F(TextLayout, KerningAmountAndPairKerningMoveThePen)
{
    GR_TextRun amount;
    amount.kerning = 2;
    // Pair kerning is switched off so that the fixed amount acts alone. It is added ahead of each
    // character, the first included, so the second stands at two amounts plus one advance.
    amount.kerningOn = false;
    const auto spaced = Positions(Text().add(u"ab", amount));
    ASSERT_EQ(spaced.size(), 2u);
    EXPECT_NEAR(spaced[0].m_x, 11.574074, 1e-6);
    EXPECT_NEAR(spaced[1].m_x, 2 * 11.574074 + kAdv, 1e-6);

    // The pair is ordered: it pulls V closer to the A before it, and the last A moves along by the
    // same distance, but V followed by A gets no kerning of its own.
    m_fonts.stub().setKerning(u'A', u'V', -128);
    const auto kerned = Positions(Text().add(u"AVA"));
    EXPECT_NEAR(kerned[1].m_x, kAdv - 128 * kScale36, 1e-9);
    EXPECT_NEAR(kerned[2].m_x, 2 * kAdv - 128 * kScale36, 1e-9);
}

TEST_F(TextLayout, AMissingFontAdvancesByTheFallbackGlyph)
{
    GR_TextRun missing;
    missing.font = 1;
    const auto points = Positions(Text().add(u"a b", missing));
    EXPECT_NEAR(points[1].m_x, 95.486111, 1e-6);
    EXPECT_NEAR(points[2].m_x, 2 * 95.486111, 1e-6);

    // A font id beyond the list has no glyph and no advance.
    GR_TextRun bad;
    // Unlike font 1, whose characters, the space included, advance by a fallback width, this id
    // leaves the pen where it is, so the second character also stands at 0.
    bad.font = 9;
    const auto none = Positions(Text().add(u"ab", bad));
    EXPECT_EQ(none[1].m_x, 0.0);
}

TEST_F(TextLayout, ALongWordBreaksBeforeTheCharacterThatOverflows)
{
    Text t;
    t.add(u"abcdefgh");
    const auto lines = Lines(t, Wrapped(200));
    // Three advances fit into 200 and four do not, so eight characters without a space give lines
    // of 3, 3 and 2.
    ASSERT_EQ(lines.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(lines[i].count, i < 2 ? 3 : 2) << "line " << i;
    EXPECT_TRUE(lines[0].noTrailingSpace);
    EXPECT_NEAR(lines[0].width, 3 * kAdv, 1e-3);

    const auto left = Positions(t, Wrapped(200));
    EXPECT_NEAR(left[3].m_x, 0.0, 1e-9);
    EXPECT_NEAR(left[3].m_y, -(kDesc + kAsc), 1e-3);

    // Justified, the broken lines spread their slack over the gaps between
    // their characters; the last line is not stretched.
    const auto justified = Positions(t, Wrapped(200, 3));
    // The slack of a full line is shared by the two gaps between its three characters, so the
    // third one ends at 200. The cast to float repeats the precision in which line widths are
    // kept.
    const double gap = (200 - float(3 * kAdv)) / 2;
    EXPECT_NEAR(justified[1].m_x, kAdv + gap, 1e-3);
    EXPECT_NEAR(justified[2].m_x + kAdv, 200.0, 1e-3);
    EXPECT_NEAR(justified[7].m_x, kAdv, 1e-9);
}

TEST_F(TextLayout, SpacesBreakLinesAndLineEndsAreNotStretched)
{
    Text t;
    t.add(u"ab cd\rab cd ab");
    const auto lines = Lines(t, Wrapped(300));
    ASSERT_EQ(lines.size(), 3u);
    // The count of 6 includes the line end, which belongs to the line it closes.
    EXPECT_EQ(lines[0].count, 6);
    EXPECT_TRUE(lines[0].hardBreak);
    // The line ended by wrapping counts its last space but leaves its width out.
    EXPECT_EQ(lines[1].count, 6);
    EXPECT_NEAR(lines[1].width, 5 * kAdv, 1e-3);

    const auto justified = Positions(t, Wrapped(300, 3));
    EXPECT_NEAR(justified[3].m_x, 3 * kAdv, 1e-3); // the hard-broken line keeps its spacing
    // Index 10 is the "d" of the second line: the first line takes 0 to 5, its line end included.
    // Five visible characters leave four gaps, and the space left out of the width gets no share.
    const double gap = (300 - float(5 * kAdv)) / 4;
    EXPECT_NEAR(justified[10].m_x, 4 * kAdv + 4 * gap, 1e-3);
}

TEST_F(TextLayout, AlignmentWithoutWidthCentresOnZero)
{
    Text t;
    t.add(u"ab");
    // Line widths are floats.
    EXPECT_NEAR(Positions(t, Wrapped(-1, 1))[0].m_x, -kAdv, 1e-5);
    EXPECT_NEAR(Positions(t, Wrapped(-1, 2))[0].m_x, -2 * kAdv, 1e-5);
    GR_TextLayoutSettings margins = Wrapped(-1, 2);
    margins.leftMargin = 40;
    margins.rightMargin = 70;
    // Without a width there is nothing for the margins to narrow, so 40 and 70 must not move the
    // text.
    EXPECT_EQ(Positions(t, margins)[0].m_x, Positions(t, Wrapped(-1, 2))[0].m_x);
}

TEST_F(TextLayout, EmptyTextHasOneLineABoxAndACaret)
{
    Text empty;
    EXPECT_EQ(Lines(empty).size(), 1u);
    GR_TextLayoutSettings s;
    s.indent = 3;
    GR_Box2d box;
    GR_TextFrameOutputs out;
    out.box = &box;
    ASSERT_TRUE(GR_TextLayout::Frame(eFramePlainBox, empty.runs, nullptr, 0, 0, 0, s, out));
    EXPECT_NEAR(box.m_min.m_y, -kDesc, 1e-4);
    EXPECT_EQ(box.m_max.m_y, 100.0);
    EXPECT_EQ(box.m_max.m_x, std::trunc(3 * GR_TextLayout::kWorldUnitsPerFontPoint));

    GR_Point2d caret[2];
    GR_TextFrameOutputs c;
    c.caret = caret;
    // The caret comes back as two points, the lower end first. With no text it still spans descent
    // to ascent at the default size.
    ASSERT_TRUE(GR_TextLayout::Frame(eFrameCursor, empty.runs, nullptr, 0, 0, 0, {}, c));
    EXPECT_NEAR(caret[0].m_y, -kDesc, 1e-4);
    EXPECT_NEAR(caret[1].m_y, kAsc, 1e-4);

    // A missing output fails the run.
    EXPECT_FALSE(GR_TextLayout::Frame(eFrameCursor, empty.runs, nullptr, 0, 0, 0, {}, GR_TextFrameOutputs()));
}

TEST_F(TextLayout, AFinalLineEndPutsTheCaretOnANewLine)
{
    Text t;
    t.add(u"ab\r");
    const auto lines = Lines(t);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].count, 0);
    GR_Point2d caret[2];
    GR_TextFrameOutputs c;
    c.caret = caret;
    ASSERT_TRUE(GR_TextLayout::Frame(eFrameCursor, t.runs, nullptr, 0, 0, 3, {}, c));
    EXPECT_EQ(caret[0].m_x, 0.0);
    // Index 3 lies behind the line end, so the caret stands at x 0 one line height down, and its
    // lower end another descent below that baseline.
    EXPECT_NEAR(caret[0].m_y, -(kDesc + kAsc) - kDesc, 1e-3);
}

TEST_F(TextLayout, ClicksFindTheCharacterGap)
{
    Text t;
    t.add(u"abcdefgh");
    // The hit points are computed once and then searched per click. The result is the number of
    // characters before the gap, and -1 means that the click lies below the last baseline.
    const auto centres = Positions(t, Wrapped(200), eFrameHitPoints);
    const double line2 = -(kDesc + kAsc);
    struct Row
    {
        const char* what;
        GR_Point2d p;
        int index;
    } rows[] = {
        { "left of the first character", GR_Point2d(-10, 10), 0 },
        { "between b and c", GR_Point2d(2 * kAdv - 1, 10), 2 },
        { "right of a wrapped line's end", GR_Point2d(400, 10), 3 },
        { "on the second line", GR_Point2d(kAdv * 0.6, line2 + 5), 4 },
        { "right of the last character", GR_Point2d(400, 2 * line2 + 5), 8 },
        { "below the last baseline", GR_Point2d(10, 2 * line2 - 1), -1 },
    };
    for (const Row& row : rows)
        EXPECT_EQ(GR_TextLayout::HitIndex(centres, row.p), row.index) << row.what;

    Text hard;
    hard.add(u"ab\rcd");
    const auto hc = Positions(hard, {}, eFrameHitPoints);
    // A click 50 to the right of "ab" stays before the line end, at gap 2; 150 to the right it
    // counts as behind it, at gap 3, which is the start of the next line.
    EXPECT_EQ(GR_TextLayout::HitIndex(hc, GR_Point2d(2 * kAdv + 50, 10)), 2);
    EXPECT_EQ(GR_TextLayout::HitIndex(hc, GR_Point2d(2 * kAdv + 150, 10)), 3);
}

TEST_F(TextLayout, GlyphContoursBecomeStrokesInTheFillColour)
{
    GR_VectorDrawingObj drawing;
    GR_Layer layer(&drawing, GR_Layer::kDefault);
    Text t;
    GR_TextRun red;
    red.fillColor = 77;
    t.add(u"a b\r", red);
    GR_TextFrameOutputs out;
    out.layer = &layer;
    ASSERT_TRUE(GR_TextLayout::Frame(eFrameBuildLayer, t.runs, nullptr, 0, 0, 0, {}, out));
    // The space and the line end draw nothing, so four characters give two strokes. The stub glyph
    // keeps 64 font units free at either side, hence the box limits.
    ASSERT_EQ(layer.GetNumStrokes(), 2u);
    // Stroke points are snapped to 1/1024.
    const GR_Box2d box = layer.GetBox();
    EXPECT_NEAR(box.m_min.m_x, 64 * kScale36, 1e-3);
    EXPECT_NEAR(box.m_max.m_x, 2 * kAdv + (FM_StubFontSource::kAdvance - 64) * kScale36, 1e-3);

    GR_Layer selected(&drawing, GR_Layer::kDefault);
    std::vector<GR_Box2d> boxes;
    out.layer = &selected;
    out.boxes = &boxes;
    ASSERT_TRUE(GR_TextLayout::Frame(eFrameBuildSelection, t.runs, nullptr, 2, 3, 0, {}, out));
    // Of the text just "b", at index 2, is drawn, and its box has the full height of the line
    // rather than that of the glyph.
    EXPECT_EQ(selected.GetNumStrokes(), 1u);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NEAR(boxes[0].m_min.m_y, -kDesc, 1e-4);
    EXPECT_NEAR(boxes[0].m_max.m_y, kAsc, 1e-4);
}

// The glyphs a layer draws line by line: those that draw something, each
// with its line and its pen where the positions put it; drawn from an
// outline scaled once, the strokes are DrawGlyph's point for point.
TEST_F(TextLayout, GlyphsOfTheLayoutCarryTheirLineAndDrawAsDrawGlyphDoes)
{
    Text t;
    GR_TextRun red;
    red.fillColor = 77;
    t.add(u"ab cd\ref", red);
    const GR_TextLayoutSettings s = Wrapped(int(3 * kAdv));
    const std::vector<GR_Point2d> pens = Positions(t, s);
    std::vector<GR_TextGlyph> glyphs;
    GR_TextFrameOutputs out;
    out.glyphs = &glyphs;
    ASSERT_TRUE(GR_TextLayout::Frame(eFrameGlyphs, t.runs, nullptr, 0, 0, 0, s, out));
    // The pairs are character index and line. The space at 2 and the line end at 5 draw nothing
    // and are left out, yet they count in the index, so the pens are looked up by the first number
    // and not by i.
    const std::vector<std::pair<size_t, uint32_t>> expected {{0, 0}, {1, 0}, {3, 1}, {4, 1}, {6, 2}, {7, 2}};
    ASSERT_EQ(glyphs.size(), expected.size());
    for (size_t i = 0; i < glyphs.size(); ++i) {
        EXPECT_EQ(glyphs[i].code, uint16_t(u"ab cd\ref"[expected[i].first])) << i;
        EXPECT_EQ(glyphs[i].line, expected[i].second) << i;
        EXPECT_EQ(glyphs[i].pen, pens[expected[i].first]) << i;
        EXPECT_EQ(glyphs[i].fillColor, 77) << i;
    }
    out.glyphs = nullptr;
    EXPECT_FALSE(GR_TextLayout::Frame(eFrameGlyphs, t.runs, nullptr, 0, 0, 0, s, out));

    // Two contours, one of curves, after a lone move, which makes no stroke.
    FM_VectorGlyphSized glyph(nullptr, 36.0f, 1000);
    glyph.addMoveRec(0, 0);
    glyph.addMoveRec(10, 3);
    glyph.addLineRec(700, 3);
    glyph.addConicRec(900, 400, 700, 900);
    glyph.addLineRec(10, 3);
    glyph.addMoveRec(200, 200);
    glyph.addCubicRec(250, 300, 350, 300, 400, 200);
    glyph.addLineRec(200, 200);
    GR_TextLayout::ScaledOutline scaled;
    FM_const_StrokeIterator begin = glyph.strokeBegin();
    GR_TextLayout::ScaleGlyph(kScale36, begin, glyph.strokeEnd(), scaled);
    // The pens include fractions that have no exact binary form. The points are compared with
    // EXPECT_EQ, so scaling once and adding the pen later has to give exactly what the two
    // matrices give.
    for (const GR_Point2d pen : {GR_Point2d(0, 0), GR_Point2d(123.456, -789.01), GR_Point2d(-0.3, 1e4 / 3)}) {
        GR_VectorDrawingObj drawing;
        GR_Layer direct(&drawing, GR_Layer::kDefault), cached(&drawing, GR_Layer::kDefault);
        // The iterator was already handed to an earlier call, so each round starts from a new one.
        begin = glyph.strokeBegin();
        GR_TextLayout::DrawGlyph(GR_Matrix2x3::CreateScale(GR_Vector2d(kScale36, kScale36)),
            GR_Matrix2x3::CreateTranslate(GR_Vector2d(pen.m_x, pen.m_y)), nullptr, 5, begin, glyph.strokeEnd(), direct);
        GR_TextLayout::DrawScaledGlyph(scaled, pen, 5, cached);
        ASSERT_EQ(direct.GetNumStrokes(), 2u);
        ASSERT_EQ(cached.GetNumStrokes(), direct.GetNumStrokes());
        auto d = direct.begin();
        for (auto c = cached.begin(); c != cached.end(); ++c, ++d) {
            const GR_BezierPath2d& a = (*d)->GetPath();
            const GR_BezierPath2d& b = (*c)->GetPath();
            ASSERT_EQ(a.GetNumPoints(), b.GetNumPoints());
            for (unsigned k = 0; k < a.GetNumPoints(); ++k) {
                EXPECT_EQ(a.GetPoint(k), b.GetPoint(k)) << k;
                EXPECT_EQ(a.IsOnCurve(int(k)), b.IsOnCurve(int(k))) << k;
            }
        }
    }
}

#include "FontManager.h"
#include "GR_TextLayer.h"

TEST_F(TextLayout, TheLayerCaretAndClicksGoThroughItsTransform)
{
    GR_TextLayer text;
    ASSERT_TRUE(text.insertString(UT_String(u"abc")));
    text.setTransform(GR_Matrix2x3(GR_Vector2d(1, 0), GR_Vector2d(0, 1), GR_Point2d(100, 50)));
    GR_Point2d caret[2];
    ASSERT_TRUE(text.compCursor(caret));
    EXPECT_NEAR(caret[0].m_x, 100 + 3 * kAdv, 1e-9);
    EXPECT_NEAR(caret[0].m_y, 50 - kDesc, 1e-4);

    // At 1.2 advances the nearest gap is behind "a". The flag true sets the anchor there and
    // clears the selection; the next click passes false, keeps anchor 1 and extends the range to
    // the end, which gives a count of 2.
    ASSERT_TRUE(text.setCursorUnderMouse(GR_Point2d(100 + 1.2 * kAdv, 60), true));
    EXPECT_EQ(text.getSelection().getIndex(), 1);
    EXPECT_EQ(text.getSelectionCnt(), 0);
    ASSERT_TRUE(text.setCursorUnderMouse(GR_Point2d(900, 60), false));
    EXPECT_EQ(text.getSelectionAnchor(), 1);
    EXPECT_EQ(text.getSelectionCnt(), 2);
    // Below the baseline nothing is hit and nothing changes.
    EXPECT_FALSE(text.setCursorUnderMouse(GR_Point2d(110, 40), true));
    EXPECT_EQ(text.getSelectionCnt(), 2);

    // Without wrapping the box reaches the pen after the last character.
    const GR_Box2d box = text.getPlainBox();
    // The plain box is in the layer's own coordinates: the shift by 100 and 50, which the caret
    // and the clicks went through, does not appear in it.
    EXPECT_NEAR(box.m_max.m_x, 3 * kAdv, 1e-9);
    EXPECT_NEAR(box.m_max.m_y, 3200 * kScale36, 1e-9);
    EXPECT_NEAR(box.m_min.m_y, -kDesc, 1e-4);
}

TEST_F(TextLayout, ExportRunsFollowFormatLineAndRecord)
{
    GR_TextLayer text;
    ASSERT_TRUE(text.insertString(UT_String(u"ab\ncd")));
    struct Case
    {
        GR_TextLayer::BlockFormatStyle_ alignment;
        std::vector<std::u16string> runs;
    } cases[] = {
        { GR_TextLayer::eLeft, { u"ab", u"cd" } },
        { GR_TextLayer::eJustify, { u"a", u"b", u"c", u"d" } },
    };
    for (const Case& c : cases) {
        text.setAlignment(c.alignment);
        GR_TextLayer::TextCursor cursor = text.getTraversalCursor();
        std::vector<std::u16string> runs;
        UT_String run;
        GR_TextLayer::TextCursor::TextCursorState state;
        unsigned index = 0;
        // The cursor and the index carry the progress from call to call, and an empty run marks
        // the end. Left-aligned text gives one run per line without the line end; justified text
        // gives one run per character.
        while (text.getData(cursor, run, state, index) && !run.empty())
            runs.push_back(run);
        EXPECT_EQ(runs, c.runs) << c.alignment;
    }
}

TEST(TextLayoutFonts, StylesTheFontLacksFoldIntoOneItHas)
{
    const FontManager::FontList* fonts = nullptr;
    FontManager::getAvailableFonts(fonts);
    unsigned sans = 0, oblique = 0;
    // A font id is the position in this list. If a name is not found, the id stays 0.
    for (size_t i = 0; i < fonts->size(); ++i) {
        if ((*fonts)[i].first == UT_String(u"DejaVu Sans"))
            sans = unsigned(i);
        if ((*fonts)[i].first == UT_String(u"DejaVu Sans oblique"))
            oblique = unsigned(i);
    }
    FontManager::FontStyle_ style = FontManager::PLAIN;
    // DejaVu Sans Bold is the family's only face without a further style word.
    EXPECT_TRUE(GR_TextLayer::TextCursor::fixFontStyle(sans, false, false, style));
    EXPECT_EQ(style, FontManager::BOLD);
    // Bold Oblique: the family name and "oblique", in bold.
    EXPECT_TRUE(GR_TextLayer::TextCursor::fixFontStyle(oblique, true, false, style));
    EXPECT_EQ(style, FontManager::BOLD);
    // An id past the end of the list fails, but the style is still set, to the bold italic that
    // was asked for.
    EXPECT_FALSE(GR_TextLayer::TextCursor::fixFontStyle(unsigned(fonts->size()), true, true, style));
    EXPECT_EQ(style, FontManager::BOLD_ITALIC);
}

// The geometry kernel's box takes a glyph's box as the font manager's own
// box has it.
TEST(TextLayoutFonts, AGlyphBoxFillsTheKernelsBox)
{
    const FontManager::FontList* fonts = nullptr;
    FontManager::getAvailableFonts(fonts);
    unsigned sans = 0;
    for (size_t i = 0; i < fonts->size(); ++i)
        if ((*fonts)[i].first == UT_String(u"DejaVu Sans"))
            sans = unsigned(i);
    FM_Box own;
    GR_Box2d kernel;
    // getCharBox returns 0 on success and accepts either type of box. The font manager's own box
    // is filled first, to serve as the measure for the kernel's.
    ASSERT_EQ(FontManager::getCharBox(sans, FontManager::BOLD, u'A', own), 0);
    ASSERT_EQ(FontManager::getCharBox(sans, FontManager::BOLD, u'A', kernel), 0);
    ASSERT_FALSE(kernel.IsEmpty());
    EXPECT_EQ(kernel.m_min, GR_Point2d(own.m_xMin, own.m_yMin));
    EXPECT_EQ(kernel.m_max, GR_Point2d(own.m_xMax, own.m_yMax));
    EXPECT_NE(FontManager::getCharBox(unsigned(fonts->size()), FontManager::BOLD, u'A', kernel), 0);
    EXPECT_EQ(kernel.m_max, GR_Point2d(own.m_xMax, own.m_yMax)) << "an error leaves the box";
}
