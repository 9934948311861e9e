/*
 * Turns the record stream of a text layer into layout runs and hands them to GR_TextLayout::Frame,
 * which measures, places and draws them. Most queries go through frameMaker, which collects the
 * runs and packs the settings and output pointers; the wrappers differ in the operation they name
 * and the output they pass. Selection adds the step between a signed anchor and count and a range
 * of characters, and GR_TextLayer fills in its own settings and transform. No layout result is
 * stored in these classes, so nothing here needs refreshing after an edit.
 */
#include "GR_TextLayer.h"

#include "GR_TextLayout.h"

#include <QString>

#include <algorithm>
#include <cstdio>
#include <string>

using Cursor = GR_TextLayer::TextCursor;
using Selection = GR_TextLayer::TextSelection;

namespace {

// The text records of the stream as layout runs, each with the face that
// shows it; false when the stream is damaged before its first character.
bool CollectRuns(const Cursor& cursor, std::vector<GR_TextRun>& runs)
{
    runs.clear();
    return cursor.walkRecords([&runs](const Cursor::TextCursorState& state, const uint8_t* chars, uint32_t count) {
        GR_TextRun run;
        run.font = state.m_fontId;
        run.size = state.m_size;
        // The result is ignored on purpose of the run: if the font manager cannot settle a style,
        // fixFontStyle has put the requested one back and the run is laid out with that.
        Cursor::fixFontStyle(state.m_fontId, state.m_bold, state.m_italic, run.style);
        run.kerningOn = state.m_kerningOn;
        run.kerning = state.m_kerning;
        run.fillColor = state.m_fillColor;
        // Just the pointer is kept, so the characters must stay where they are until the layout
        // has read them.
        run.chars = chars;
        run.count = count;
        runs.push_back(run);
    });
}

GR_TextLayoutSettings Settings(
    int width, GR_TextLayer::BlockFormatStyle_ align, int leftMargin, int rightMargin, int indent, int lineSpacing)
{
    GR_TextLayoutSettings s;
    s.width = width;
    // The layout works with the plain number: 1 centres, 2 aligns right, 3 justifies, and other
    // values start each line at the left.
    s.alignment = align;
    s.leftMargin = leftMargin;
    s.rightMargin = rightMargin;
    s.indent = indent;
    s.lineSpacing = lineSpacing;
    return s;
}

} // namespace

// Builds the wanted style from the two flags, then lets the font manager change it to one it has.
// A changed style still counts as success and is reported on stderr; on failure the caller gets
// the wanted style back with false.
bool Cursor::fixFontStyle(unsigned font, bool bold, bool italic, FontManager::FontStyle_& style)
{
    style = bold ? (italic ? FontManager::BOLD_ITALIC : FontManager::BOLD)
                 : (italic ? FontManager::ITALIC : FontManager::PLAIN);
    const FontManager::FontStyle_ requested = style;
    if (FontManager::fixFontStyle(font, style) != 0) {
        style = requested;
        return false;
    }
    if (style != requested) {
        UT_String name;
        FontManager::getFontName(font, name);
        std::fprintf(stderr, "Font %s, style %s not available\n", name.ToQString().toUtf8().constData(),
            FontManager::StyleName(requested));
    }
    return true;
}

// Callers pass null for the outputs they do not want. Frame checks that the one needed by op is
// there and returns false otherwise. The range from selStart to selEnd leaves out selEnd, so 0, 0
// selects nothing.
bool Cursor::frameMaker(_FrameOps op, const GR_Matrix2x3* m, unsigned selStart, unsigned selEnd, int width,
    BlockFormatStyle_ align, int leftMargin, int rightMargin, int indent, int lineSpacing, GR_Layer* layer,
    GR_Box2d* box, std::vector<GR_Box2d>* boxes, std::vector<TextMetrix_>* lines, std::vector<GR_Point2d>* points,
    GR_Point2d caret[2]) const
{
    std::vector<GR_TextRun> runs;
    if (!CollectRuns(*this, runs))
        return false;
    GR_TextFrameOutputs out;
    out.layer = layer;
    out.box = box;
    out.boxes = boxes;
    out.lines = lines;
    out.points = points;
    out.caret = caret;
    // A negative index would become a huge unsigned number and put the caret at the end of the
    // text; it is taken as 0 instead.
    const unsigned cursorIndex = unsigned(std::max(m_index, 0));
    return GR_TextLayout::Frame(op, runs, m, selStart, selEnd, cursorIndex,
        Settings(width, align, leftMargin, rightMargin, indent, lineSpacing), out);
}

bool Cursor::compLines(std::vector<TextMetrix_>* lines, const GR_Matrix2x3* m, int width, BlockFormatStyle_ align,
    int leftMargin, int rightMargin, int indent, int lineSpacing) const
{
    return frameMaker(eFrameLines, m, 0, 0, width, align, leftMargin, rightMargin, indent, lineSpacing, nullptr,
        nullptr, nullptr, lines, nullptr, nullptr);
}

bool Cursor::compCursor(GR_Point2d caret[2], const GR_Matrix2x3* m, int width, BlockFormatStyle_ align,
    int leftMargin, int rightMargin, int indent, int lineSpacing) const
{
    return frameMaker(eFrameCursor, m, 0, 0, width, align, leftMargin, rightMargin, indent, lineSpacing, nullptr,
        nullptr, nullptr, nullptr, nullptr, caret);
}

// Gives one pen position per character, line ends included, so a position's place in the list is
// the character's index. The positions are added behind whatever points already holds.
bool Cursor::compCharPos(std::vector<GR_Point2d>* points, const GR_Matrix2x3* m, int width, BlockFormatStyle_ align,
    int leftMargin, int rightMargin, int indent, int lineSpacing) const
{
    return frameMaker(eFrameCharPositions, m, 0, 0, width, align, leftMargin, rightMargin, indent, lineSpacing,
        nullptr, nullptr, nullptr, nullptr, points, nullptr);
}

bool Cursor::buildLayer(GR_Layer* layer, const GR_Matrix2x3* m, int width, BlockFormatStyle_ align, int leftMargin,
    int rightMargin, int indent, int lineSpacing) const
{
    return frameMaker(eFrameBuildLayer, m, 0, 0, width, align, leftMargin, rightMargin, indent, lineSpacing, layer,
        nullptr, nullptr, nullptr, nullptr, nullptr);
}

// Calls the layout directly because frameMaker has no parameter for placed glyphs. Without a
// matrix the pens stay in the layout's own coordinates.
bool Cursor::compGlyphs(std::vector<GR_TextGlyph>* glyphs, int width, BlockFormatStyle_ align, int leftMargin,
    int rightMargin, int indent, int lineSpacing) const
{
    std::vector<GR_TextRun> runs;
    if (!CollectRuns(*this, runs))
        return false;
    GR_TextFrameOutputs out;
    out.glyphs = glyphs;
    return GR_TextLayout::Frame(eFrameGlyphs, runs, nullptr, 0, 0, 0,
        Settings(width, align, leftMargin, rightMargin, indent, lineSpacing), out);
}

// Lays out the lines and takes the largest width. When that fails, width is left as the caller set
// it.
bool Cursor::getMaxLineWidth(float& width, const GR_Matrix2x3* m, int wrapWidth, BlockFormatStyle_ align,
    int leftMargin, int rightMargin, int indent, int lineSpacing) const
{
    std::vector<TextMetrix_> lines;
    if (!compLines(&lines, m, wrapWidth, align, leftMargin, rightMargin, indent, lineSpacing) || lines.empty())
        return false;
    width = lines[0].width;
    for (const TextMetrix_& line : lines)
        width = std::max(width, line.width);
    return true;
}

GR_Box2d Cursor::getPlainBox(
    int width, BlockFormatStyle_ align, int leftMargin, int rightMargin, int indent, int lineSpacing) const
{
    GR_Box2d box;
    if (!frameMaker(eFramePlainBox, nullptr, 0, 0, width, align, leftMargin, rightMargin, indent, lineSpacing,
            nullptr, &box, nullptr, nullptr, nullptr, nullptr))
        return GR_Box2d();
    // With a wrap width the box is at least that wide, measured from its left edge: a width of 500
    // and glyphs from 0 to 320 give a right edge of 500. A box that is already wider is kept.
    if (!box.IsEmpty() && width > box.GetWidth())
        box.m_max.m_x = box.m_min.m_x + width;
    return box;
}

// Reads the next piece of text that shares one record and one line, and leaves the cursor behind
// it, so repeated calls go through the text until false is returned. A limit of zero or less means
// no limit on the characters in a piece.
bool Cursor::getData(
    const std::vector<TextMetrix_>& lines, int limit, UT_String& text, TextCursorState& state, unsigned& index)
{
    text.clear();
    if (!atTextRecord())
        return false;
    // Line ends are not exported: pass them, and the records that hold
    // nothing else.
    uint16_t ch = 0;
    for (;;) {
        const uint32_t count = getCharCntInCurrentRecord();
        // A count of UINT32_MAX is handled like a record without text: the record is skipped.
        if (count != UINT32_MAX && atTextRecord()) {
            while (uint32_t(m_indexInRecord) < count) {
                // Five bytes come before the characters of a text record, and each character takes
                // two: character 3 is read at m_pos + 11.
                readUShort(m_pos + 5 + 2 * size_t(m_indexInRecord), ch);
                if (ch != usEol)
                    break;
                // Both indices move together: one counts within the record, the other over the
                // whole text, and the latter is compared with the line counts below.
                ++m_indexInRecord;
                ++m_index;
            }
            if (uint32_t(m_indexInRecord) < count)
                break;
        }
        if (!skipRecord() || m_pos >= bytes().size())
            return false;
    }
    // Taken after the line ends are passed, so format and index belong to the first character
    // exported.
    state = m_state;
    index = unsigned(m_index);
    int64_t lineEnd = 0;
    // Adds up the line counts until they go beyond index. With lines of 10 and 8 characters and
    // index 12, the sums are 10 and 18, so the piece must stop before character 18.
    for (const TextMetrix_& line : lines) {
        lineEnd += line.count;
        if (lineEnd > int64_t(index))
            break;
    }
    const uint32_t count = getCharCntInCurrentRecord();
    while (uint32_t(m_indexInRecord) < count && int64_t(m_index) < lineEnd) {
        if (limit > 0 && int(text.size()) >= limit)
            break;
        readUShort(m_pos + 5 + 2 * size_t(m_indexInRecord), ch);
        if (ch == usEol)
            break;
        text.push_back(char16_t(ch));
        ++m_indexInRecord;
        ++m_index;
    }
    return true;
}

// The drawing moves begin up to end, so drawing the same glyph again takes a fresh iterator.
void Cursor::drawGlyph(const GR_Matrix2x3& scale, const GR_Matrix2x3& pen, const GR_Matrix2x3* m,
    const long long& colour, FM_const_StrokeIterator& begin, const FM_const_StrokeIterator& end, GR_Layer& layer) const
{
    GR_TextLayout::DrawGlyph(scale, pen, m, colour, begin, end, layer);
}

// An empty selection succeeds at once and leaves layer and boxes as they were passed.
bool Selection::buildSelectionLayer(GR_Layer* layer, const GR_Matrix2x3* m, std::vector<GR_Box2d>* boxes, int width,
    BlockFormatStyle_ align, int leftMargin, int rightMargin, int indent, int lineSpacing) const
{
    if (m_count == 0)
        return true;
    // m_count is negative when the selection runs backwards: anchor 10 and count -4 give the range
    // 6 to 10. The sums use 64 bits so that they cannot overflow before they are clamped to the
    // unsigned range.
    const int64_t start = int64_t(m_anchor) + std::min(m_count, 0);
    const int64_t end = int64_t(m_anchor) + std::max(m_count, 0);
    const unsigned selStart = unsigned(std::clamp<int64_t>(start, 0, UINT32_MAX));
    const unsigned selEnd = unsigned(std::clamp<int64_t>(end, 0, UINT32_MAX));
    return frameMaker(eFrameBuildSelection, m, selStart, selEnd, width, align, leftMargin, rightMargin, indent,
        lineSpacing, layer, nullptr, boxes, nullptr, nullptr, nullptr);
}

// Finds the character boundary at p and either starts a selection there or stretches the present
// one to it. It returns false, with the selection unchanged, when m has no inverse or p hits no
// line.
bool Selection::setCursorUnderMouse(unsigned& index, const GR_Matrix2x3* m, int width, BlockFormatStyle_ align,
    int leftMargin, int rightMargin, int indent, int lineSpacing, const GR_Point2d& p, bool setAnchor)
{
    GR_Point2d local = p;
    if (m) {
        GR_Matrix2x3 inverse;
        if (!inverse.MatrixInverse(*m))
            return false;
        // The point is brought back into layout coordinates, which is why the hit points below are
        // asked for without a matrix.
        local = inverse.Transform(p);
    }
    std::vector<GR_Point2d> centres;
    if (!frameMaker(eFrameHitPoints, nullptr, 0, 0, width, align, leftMargin, rightMargin, indent, lineSpacing,
            nullptr, nullptr, nullptr, nullptr, &centres, nullptr))
        return false;
    const int hit = GR_TextLayout::HitIndex(centres, local);
    if (hit < 0)
        return false;
    index = unsigned(hit);
    // A new anchor drops the selection and moves the cursor to the hit.
    if (setAnchor) {
        m_anchor = hit;
        m_count = 0;
        return setCursor(hit);
    }
    // The count keeps its sign: from anchor 5, a hit at 9 gives 4 and a hit at 2 gives -3. The
    // cursor itself is moved only when the hit is back on the anchor.
    if (hit != m_anchor) {
        m_count = hit - m_anchor;
        return true;
    }
    m_count = 0;
    return setCursor(hit);
}

// The layer's queries, with its settings.

float GR_TextLayer::widestLineWidth() const
{
    float width = 0.0f;
    if (!getTraversalCursor().getMaxLineWidth(
            width, nullptr, layoutWidth(), m_alignment, m_leftMargin, m_rightMargin, m_indent, m_lineSpacing))
        return 0.0f;
    return width;
}

GR_Box2d GR_TextLayer::getPlainBox() const
{
    GR_Box2d box = m_selection.getPlainBox(
        layoutWidth(), m_alignment, m_leftMargin, m_rightMargin, m_indent, m_lineSpacing);
    if (box.IsEmpty() || (box.GetWidth() == 0.0 && box.GetHeight() == 0.0))
        box.SetPoints(GR_Point2d(0.0, 0.0), GR_Point2d(0.0, 100.0));
    return box;
}

// The corners go round the box from its minimum. Each is transformed by itself, so a rotated or
// sheared layer gives its true outline and not an upright box around it.
void GR_TextLayer::getTransfoBox(GR_Point2d corners[4]) const
{
    const GR_Box2d box = getPlainBox();
    corners[0] = m_transform.Transform(box.m_min);
    corners[1] = m_transform.Transform(GR_Point2d(box.m_max.m_x, box.m_min.m_y));
    corners[2] = m_transform.Transform(box.m_max);
    corners[3] = m_transform.Transform(GR_Point2d(box.m_min.m_x, box.m_max.m_y));
}

// The caret comes out with the layer's transform applied, unlike the positions of compCharPos.
bool GR_TextLayer::compCursor(GR_Point2d caret[2]) const
{
    return m_selection.compCursor(
        caret, &m_transform, layoutWidth(), m_alignment, m_leftMargin, m_rightMargin, m_indent, m_lineSpacing);
}

bool GR_TextLayer::compCharPos(std::vector<GR_Point2d>* points) const
{
    return m_selection.compCharPos(
        points, nullptr, layoutWidth(), m_alignment, m_leftMargin, m_rightMargin, m_indent, m_lineSpacing);
}

// The index found is dropped here; the result of the hit lives on in the anchor, count and cursor
// of m_selection.
bool GR_TextLayer::setCursorUnderMouse(const GR_Point2d& p, bool setAnchor)
{
    unsigned index = 0;
    return m_selection.setCursorUnderMouse(index, &m_transform, layoutWidth(), m_alignment, m_leftMargin,
        m_rightMargin, m_indent, m_lineSpacing, p, setAnchor);
}

// The lines are measured on the text of m_selection, so cursor must walk that same text for its
// index to fit the line counts.
bool GR_TextLayer::getData(TextCursor& cursor, UT_String& text, TextCursor::TextCursorState& state, unsigned& index) const
{
    std::vector<TextCursor::TextMetrix_> lines;
    if (!m_selection.compLines(
            &lines, nullptr, layoutWidth(), m_alignment, m_leftMargin, m_rightMargin, m_indent, m_lineSpacing)) {
        std::fputs("Could not compute line lenghts\n", stderr);
        return false;
    }
    // Justified text is handed out one character at a time, because the layout widens the gaps
    // between characters there.
    return cursor.getData(lines, m_alignment == eJustify ? 1 : -1, text, state, index);
}
