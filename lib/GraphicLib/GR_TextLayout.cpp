/*
 * Lays out text runs in lines and answers one question about them per call: lines, boxes, caret,
 * positions, glyphs or drawing. Frame checks the outputs and makes sure the line metrics exist,
 * then a Framer walks the characters with a pen. The lines pass must come first, since the other
 * operations learn from its counts where lines break and from its widths how to align. Those lines
 * are kept per thread in a memo and reused while text, settings and font source are the same. The
 * y axis points up, so each further line lies lower.
 */
#include "GR_TextLayout.h"

#include "FM_VectorGlyphSized.h"
#include "FM_const_StrokeIterator.h"
#include "GR_BezierPath2d.h"
#include "GR_Color.h"
#include "GR_Layer.h"
#include "GR_Matrix2x3.h"
#include "GR_StrokeData.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// A line end counts as a character of the line it closes, though it has no glyph and no width.
constexpr unsigned short kLineEnd = 13;
constexpr unsigned short kSpace = 32;

GR_TextMetrix Cleared()
{
    return GR_TextMetrix {};
}

// A null matrix leaves the point in layout coordinates.
GR_Point2d Map(const GR_Matrix2x3* m, const GR_Point2d& p)
{
    return m ? m->Transform(p) : p;
}

// Ascent and descent of a run's font, scaled to the run's size; zero when
// the font manager has no metrics.
void RunCenders(const GR_TextRun& run, double scale, float& ascent, float& descent)
{
    ascent = descent = 0.0f;
    const FontManager::SizeMetrics* metrics = nullptr;
    const FontManager::GenMetrix* gen = nullptr;
    if (FontManager::getFontInfo(run.font, run.style, metrics, gen) != 0 || !metrics)
        return;
    // The descent of the metrics is negative below the baseline and is handed out as a positive
    // length: -200 at a scale of 0.5 gives 100. Values with the other sign count as zero.
    const double up = metrics->ascent * scale;
    const double down = metrics->descent * scale;
    ascent = up > 0 ? float(up) : 0.0f;
    descent = down < 0 ? float(-down) : 0.0f;
}

// What the font manager answers for a character: its glyph and the kerning
// after the character before. The lines pass asks and keeps the answers;
// the pass of the operation reads them again.
struct Shaped
{
    const FM_VectorGlyphSized* glyph = nullptr;
    int dx = 0, dy = 0;
};

// The last lines pass and what it was made of: the runs' formats and
// characters, the settings and the font source, as bytes.
struct LinesMemo
{
    std::vector<uint8_t> key;
    std::vector<GR_TextMetrix> lines;
    std::vector<Shaped> shaped;
    bool valid = false;
    // The key of the request at hand is built here, so that it can be compared with the kept one
    // before anything is replaced.
    std::vector<uint8_t> scratchKey;
    // Used when a caller asks for the lines themselves: that pass writes to the caller's list and
    // must not disturb the kept answers.
    std::vector<Shaped> scratchShaped;
};

// Copies the raw bytes of a value. It suits plain numbers and pointers; padding in a structure
// could make equal values look different.
template <class T> void PutBytes(std::vector<uint8_t>& key, const T& value)
{
    const auto* p = reinterpret_cast<const uint8_t*>(&value);
    key.insert(key.end(), p, p + sizeof(T));
}

// Collects what line breaking depends on. Matrix, selection and cursor index are left out because
// they do not change the lines, so moving the caret does not cost a new lines pass.
void MemoKey(const std::vector<GR_TextRun>& runs, const GR_TextLayoutSettings& s, std::vector<uint8_t>& key)
{
    key.clear();
    PutBytes(key, static_cast<const void*>(&FontManager::Source()));
    for (const int32_t v : {s.width, s.alignment, s.leftMargin, s.rightMargin, s.indent, s.lineSpacing})
        PutBytes(key, v);
    for (const GR_TextRun& run : runs) {
        PutBytes(key, run.font);
        PutBytes(key, run.size);
        PutBytes(key, int32_t(run.style));
        PutBytes(key, uint8_t(run.kerningOn));
        PutBytes(key, run.kerning);
        PutBytes(key, run.fillColor);
        // The count goes before the characters, so that a key shows where one run stops and the
        // next begins.
        PutBytes(key, run.count);
        if (run.count != 0 && run.chars)
            key.insert(key.end(), run.chars, run.chars + 2 * size_t(run.count));
    }
}

// One layout run over the text; the state of steps that the operations
// share.
class Framer
{
public:
    // Settings, outputs, lines and shaped answers are held by reference and must outlive the
    // object. With replay set, shaped is read and not added to.
    Framer(GR_TextFrameOp op, const GR_Matrix2x3* m, unsigned selStart, unsigned selEnd, unsigned cursorIndex,
        const GR_TextLayoutSettings& settings, const GR_TextFrameOutputs& out, const std::vector<GR_TextMetrix>& lines,
        std::vector<Shaped>& shaped, bool replay)
        : m_op(op)
        , m_m(m)
        , m_selStart(selStart)
        , m_selEnd(selEnd)
        , m_cursorIndex(cursorIndex)
        , m_s(settings)
        , m_out(out)
        , m_lines(lines)
        , m_shaped(shaped)
        , m_replay(replay)
    {
        m_lineSpacing = std::trunc(settings.lineSpacing * GR_TextLayout::kWorldUnitsPerFontPoint);
        m_indent = std::trunc(settings.indent * GR_TextLayout::kWorldUnitsPerFontPoint);
        m_width = std::max(settings.width, 0);
    }

    bool Run(const std::vector<GR_TextRun>& runs);

private:
    // Gives an all-zero line beyond the end, so the code can look at the line after the last one.
    const GR_TextMetrix& LineAt(size_t i) const
    {
        static const GR_TextMetrix zero;
        return i < m_lines.size() ? m_lines[i] : zero;
    }
    // Moves the pen to the start of the next line. A descent of 20, a next ascent of 80 and a
    // spacing of 10 lower it by 110. The indent is not applied here, as it belongs to the first
    // line of the text.
    void WrapLine(const GR_TextMetrix& finished, const GR_TextMetrix& next)
    {
        switch (m_s.alignment) {
        case 1:
            m_pen.m_x = (m_width - next.width) * 0.5;
            break;
        case 2:
            m_pen.m_x = m_width - next.width;
            break;
        default:
            m_pen.m_x = 0.0;
        }
        m_pen.m_y = m_pen.m_y - finished.descent - next.ascent - m_lineSpacing;
    }
    // Closes the selection box of one line. It is called at each line change and at the end of the
    // text, which gives one box per line with visible selected glyphs.
    void PushSelectionBox()
    {
        if (m_out.boxes && !m_selBox.IsEmpty())
            m_out.boxes->push_back(m_selBox);
        m_selBox = GR_Box2d();
    }
    void ManageLineMetrix(unsigned short c);
    bool Character(const GR_TextRun& run, unsigned short c, double scale, float runAscent, float runDescent);
    bool End();
    const FM_VectorGlyphSized* Glyph(const GR_TextRun& run, unsigned short c);

    GR_TextFrameOp m_op;
    const GR_Matrix2x3* m_m;
    unsigned m_selStart, m_selEnd, m_cursorIndex;
    const GR_TextLayoutSettings& m_s;
    const GR_TextFrameOutputs& m_out;
    const std::vector<GR_TextMetrix>& m_lines;
    // Holds one entry per character, line ends included, so that m_index finds the entry of the
    // current character.
    std::vector<Shaped>& m_shaped;
    const bool m_replay;
    double m_lineSpacing = 0, m_indent = 0;
    int m_width = 0;

    GR_Point2d m_pen;
    // A character passes through these three: it is m_char while it is handled, joins m_word when
    // the next one comes, and in the lines pass m_word joins m_line at a break.
    GR_TextMetrix m_line, m_word, m_char;
    // Width of the last space taken into the line, to be cut off again if the line wraps there.
    float m_lastSpaceWidth = 0.0f;
    size_t m_lineIndex = 0;
    unsigned m_index = 0;
    // Zero means that no character came before, so there is no pair to kern. It carries over from
    // one run to the next.
    unsigned short m_prev = 0;
    bool m_done = false;
    GR_Box2d m_selBox;
    // The format of the last run, for the caret at the end of the text.
    GR_TextRun m_endRun;
    // The font manager's glyphs met in this layout, by the character's low
    // bits: letters come back many times in a paragraph.
    struct KnownGlyph
    {
        const FM_VectorGlyphSized* glyph = nullptr;
        uint32_t font = 0;
        FontManager::FontStyle_ style = FontManager::PLAIN;
        unsigned short code = 0;
        bool known = false;
    };
    std::array<KnownGlyph, 64> m_known {};
};

const FM_VectorGlyphSized* Framer::Glyph(const GR_TextRun& run, unsigned short c)
{
    // The low six bits choose the slot, so codes 65 and 129 share slot 1 and the later one
    // replaces the earlier. Code, font and style are therefore compared in full.
    KnownGlyph& k = m_known[c & 63u];
    if (k.known && k.code == c && k.font == run.font && k.style == run.style)
        return k.glyph;
    const FM_VectorGlyphSized* glyph = nullptr;
    if (FontManager::getGlyph(run.font, run.style, c, glyph) != 0)
        glyph = nullptr;
    // A failed lookup is kept too, as a null glyph, and is not asked for again while it holds its
    // slot.
    k = KnownGlyph {glyph, run.font, run.style, c, true};
    return glyph;
}

// Decides after each character of the lines pass whether a line is finished. m_word holds the
// characters since the last break, without the current one, which is in m_char with its width
// already set.
void Framer::ManageLineMetrix(unsigned short c)
{
    const bool wraps = m_s.width > 0;
    if (c == kSpace) {
        // A space that finds the line already full makes no break: it stays in m_char and joins
        // the pending word.
        if (wraps && m_line.width + m_word.width >= float(m_s.width))
            return;
        m_line.update(m_word);
        m_line.update(m_char);
        m_lastSpaceWidth = m_char.width;
        m_word = m_char = Cleared();
    } else if (c == kLineEnd) {
        m_line.update(m_word);
        // The line end is counted in the line it closes but adds no width.
        m_char.width = 0.0f;
        m_line.update(m_char);
        m_line.hardBreak = true;
        m_out.lines->push_back(m_line);
        // Word and character are cleared too, so the next line starts from nothing.
        m_line = m_word = m_char = Cleared();
    } else if (wraps && m_line.width + m_word.width + m_char.width > float(m_s.width)) {
        // The pending word moves to the next line as a whole. With a width of 100, a line of 60
        // that ends in a space of 10, a word of 30 and a character of 15 make 105: the line is
        // stored with width 50 and the word goes on.
        if (m_line.count > 0) {
            m_line.width -= m_lastSpaceWidth;
            m_out.lines->push_back(m_line);
            m_line = Cleared();
        } else {
            // One word alone is wider than the line, so it is cut before the current character,
            // which opens the next line. No space was taken in, and the flag tells the
            // justification so.
            m_line.update(m_word);
            m_line.noTrailingSpace = true;
            m_out.lines->push_back(m_line);
            m_line = Cleared();
            m_word = Cleared();
        }
    }
}

// Handles one character in fixed order: kerning moves the pen, a line change may reset it, the
// output is written at the pen, and then the pen advances. The lines pass must make the same moves
// in widths, or its breaks would not fit the later passes.
bool Framer::Character(const GR_TextRun& run, unsigned short c, double scale, float runAscent, float runDescent)
{
    // The glyph: a line end never has one.
    Shaped shaped;
    if (m_replay && m_index < m_shaped.size()) {
        // The kerning is kept from the lines pass; the glyph is asked again
        // (the font source may have changed since).
        shaped = m_shaped[m_index];
        shaped.glyph = c != kLineEnd ? Glyph(run, c) : nullptr;
    } else {
        if (c != kLineEnd)
            shaped.glyph = Glyph(run, c);
        // The pair may span two runs; the font, style and size of the second one decide.
        if (run.kerningOn && m_prev != 0)
            FontManager::getKerning(run.font, run.style, m_prev, c, float(run.size), shaped.dx, shaped.dy);
        if (!m_replay)
            m_shaped.push_back(shaped);
    }
    const FM_VectorGlyphSized* glyph = shaped.glyph;
    const bool hasGlyph = glyph != nullptr;

    // The character before is folded into the word first, so that the kerning below adds to the
    // space between the two.
    m_word.update(m_char);
    m_char = Cleared();
    m_char.count = 1;
    m_char.hardBreak = c == kLineEnd;
    // These two operations need the heights per character; the others take them from the stored
    // lines or from the end of the text.
    if (m_op == eFrameLines || m_op == eFrameCursor) {
        m_char.ascent = runAscent;
        m_char.descent = runDescent;
    }

    if (run.kerningOn && m_prev != 0) {
        const int dx = shaped.dx, dy = shaped.dy;
        m_pen.m_x += dx * scale;
        m_pen.m_y += dy * scale;
        m_word.width += float(dx * scale);
    }
    // The run's own spacing is added before each of its characters, the first one included.
    if (run.kerning != 0) {
        const double extra = run.kerning * GR_TextLayout::kWorldUnitsPerFontPoint;
        m_pen.m_x += extra;
        m_word.width += float(extra);
    }

    if (m_op != eFrameLines) {
        // Outside the lines pass m_line.count stays zero, and m_word.count gathers the characters
        // met since the line began. The sum is the place of the current character in its line,
        // counted from 1.
        const int32_t inLine = m_line.count + m_word.count + m_char.count;
        const GR_TextMetrix& line = LineAt(m_lineIndex);
        // Justification skips the first character of a line, lines closed by a line end and the
        // last line of the text.
        if (m_s.alignment == 3 && m_s.width > 0 && inLine >= 2 && !line.hardBreak && m_lineIndex + 1 < m_lines.size()) {
            // The free space is shared among all characters, not just between words. A line of 12
            // characters with a trailing space has 10 gaps; with a width of 500 and a line of 450,
            // each gap grows by 5.
            const int32_t gaps = line.count - (line.noTrailingSpace ? 0 : 1) - 1;
            if (gaps > 0) {
                const float extra = (float(m_s.width) - line.width) / float(gaps);
                if (extra > 0.000030517578125f)
                    m_pen.m_x += extra;
            }
        }
        // The character no longer fits the stored count and opens the next line: after a line of
        // 12, the thirteenth gives 13 > 12. This comes before any output, so that nothing is
        // placed on the old line.
        if (inLine > line.count) {
            PushSelectionBox();
            ++m_lineIndex;
            WrapLine(line, LineAt(m_lineIndex));
            // m_char.count stays 1, which makes the current character the first of the new line.
            m_line.count = 0;
            m_word.count = 0;
        }
    }

    // The caret stands before the character with the cursor's index, bottom point first. A cursor
    // index at or beyond the end of the text is never met here and is left to End.
    if (m_op == eFrameCursor && m_index == m_cursorIndex) {
        m_out.caret[0] = Map(m_m, GR_Point2d(m_pen.m_x, m_pen.m_y - m_char.descent));
        m_out.caret[1] = Map(m_m, GR_Point2d(m_pen.m_x, m_pen.m_y + m_char.ascent));
        m_done = true;
        return true;
    }

    const bool selected = m_selStart <= m_index && m_index < m_selEnd;
    const FM_Box* box = hasGlyph ? &glyph->box() : nullptr;
    const bool visibleBox = box && c != kLineEnd && c != kSpace && box->Perimeter() != 0.0;
    if (m_out.boxes && visibleBox && selected) {
        float up = 0, down = 0;
        RunCenders(run, scale, up, down);
        // The box covers at least the full height of the font: a glyph from 0 to 70 in a font with
        // 80 up and 20 down gives -20 to 80. Neighbouring letters of different height thus get an
        // even band.
        const double lowY = std::min(box->m_yMin * scale, double(-down));
        const double highY = std::max(box->m_yMax * scale, double(up));
        m_selBox.AddClosed(GR_Point2d(box->m_xMin * scale + m_pen.m_x, lowY + m_pen.m_y));
        m_selBox.AddClosed(GR_Point2d(box->m_xMax * scale + m_pen.m_x, highY + m_pen.m_y));
    }
    switch (m_op) {
    case eFramePlainBox:
        if (visibleBox) {
            m_out.box->AddClosed(GR_Point2d(box->m_xMin * scale + m_pen.m_x, box->m_yMin * scale + m_pen.m_y));
            m_out.box->AddClosed(GR_Point2d(box->m_xMax * scale + m_pen.m_x, box->m_yMax * scale + m_pen.m_y));
        }
        break;
    case eFrameBuildLayer:
    case eFrameBuildSelection:
        if (hasGlyph && c != kLineEnd && (m_op == eFrameBuildLayer || selected)) {
            const GR_Matrix2x3 scaleM = GR_Matrix2x3::CreateScale(GR_Vector2d(scale, scale));
            const GR_Matrix2x3 penM = GR_Matrix2x3::CreateTranslate(GR_Vector2d(m_pen.m_x, m_pen.m_y));
            // DrawGlyph moves this iterator, so it needs a variable of its own.
            FM_const_StrokeIterator begin = glyph->strokeBegin();
            const long long colour = run.fillColor;
            GR_TextLayout::DrawGlyph(scaleM, penM, m_m, colour, begin, glyph->strokeEnd(), *m_out.layer);
        }
        break;
    case eFrameCharPositions:
        m_out.points->push_back(Map(m_m, m_pen));
        break;
    case eFrameGlyphs:
        // Glyphs without strokes, such as a blank, are left out; the list can therefore be shorter
        // than the text.
        if (hasGlyph && c != kLineEnd && glyph->strokeBegin() != glyph->strokeEnd()) {
            GR_TextGlyph placed;
            placed.line = uint32_t(m_lineIndex);
            placed.code = c;
            placed.font = run.font;
            placed.style = run.style;
            placed.size = run.size;
            placed.fillColor = run.fillColor;
            placed.pen = Map(m_m, m_pen);
            m_out.glyphs->push_back(placed);
        }
        break;
    default:
        break;
    }

    if (c == kLineEnd) {
        // Each character gives one hit point, so that the indices fit HitIndex. A line end has no
        // middle and gets a point 100 units to the right of the pen.
        if (m_op == eFrameHitPoints)
            m_out.points->push_back(Map(m_m, GR_Point2d(m_pen.m_x + 100.0, m_pen.m_y)));
    } else {
        double advance = 0.0;
        if (hasGlyph)
            advance = glyph->advance();
        else if (box && box->Perimeter() > 0.0)
            advance = std::max(0.0, std::trunc(box->m_xMax));
        const double v = advance * scale;
        // The middle of the advance divides the character: a click left of it means before the
        // character, a click right of it after.
        if (m_op == eFrameHitPoints)
            m_out.points->push_back(Map(m_m, GR_Point2d(m_pen.m_x + v / 2.0, m_pen.m_y)));
        m_pen.m_x += v;
        m_char.width = float(v);
    }

    // Called last because it needs the width of the current character.
    if (m_op == eFrameLines)
        ManageLineMetrix(c);
    m_prev = c;
    ++m_index;
    return true;
}

bool Framer::Run(const std::vector<GR_TextRun>& runs)
{
    m_pen = GR_Point2d(m_indent, 0.0);
    // The indent is part of the first line's width, so it takes room away from the wrapping.
    m_line.width = float(m_indent);
    // The stored width already contains the indent. With a width of 500, an indent of 20 and a
    // first line of 220, centring starts at 20 + 140 = 160. In the lines pass m_lines is still
    // empty and nothing is shifted.
    if (!m_lines.empty() && (m_s.alignment == 1 || m_s.alignment == 2))
        m_pen.m_x += (m_width - m_lines[0].width) * (m_s.alignment == 1 ? 0.5 : 1.0);

    for (const GR_TextRun& run : runs) {
        // Also kept for a run without characters, so that the caret at the end takes the format
        // that was set last.
        m_endRun = run;
        const double scale = run.size * GR_TextLayout::kFontScaleFactor;
        float runAscent = 0, runDescent = 0;
        if (m_op == eFrameLines || m_op == eFrameCursor)
            RunCenders(run, scale, runAscent, runDescent);
        for (uint32_t k = 0; k < run.count; ++k) {
            // Characters are stored with the low byte first: 0x41, 0x00 is 65. Reading them by
            // bytes needs no alignment.
            const unsigned short c = uint16_t(run.chars[2 * k] | (run.chars[2 * k + 1] << 8));
            Character(run, c, scale, runAscent, runDescent);
            // The caret is placed already, and End would overwrite it.
            if (m_done)
                return true;
        }
    }
    return End();
}

// Finishes what is still open after the last character: the last line, the last selection box, or
// the caret and lower edge of the box.
bool Framer::End()
{
    const bool lastIsSpace = m_prev == kSpace;
    // The heights come from the last run, so an empty last line is as high as the text that would
    // be typed there.
    if (m_op == eFramePlainBox || m_op == eFrameLines || m_op == eFrameCursor)
        RunCenders(m_endRun, m_endRun.size * GR_TextLayout::kFontScaleFactor, m_char.ascent, m_char.descent);
    if (m_op != eFramePlainBox && m_op != eFrameCursor) {
        if (m_op == eFrameLines) {
            // A line is stored here in any case. Empty text gives one line with no characters, and
            // two letters with a line end give lines of 3 and 0 characters.
            m_line.update(m_word);
            m_line.update(m_char);
            // The width of a trailing space does not count for alignment; its place in the count
            // remains.
            if (lastIsSpace)
                m_line.width -= m_char.width;
            m_line.noTrailingSpace = !lastIsSpace;
            m_out.lines->push_back(m_line);
        }
        PushSelectionBox();
        return true;
    }
    const int32_t inLine = m_line.count + m_word.count + m_char.count;
    // The text ends with a line end, so the end position is the start of the line below it.
    if (inLine == LineAt(m_lineIndex).count && m_char.hardBreak) {
        WrapLine(LineAt(m_lineIndex), LineAt(m_lineIndex + 1));
        ++m_lineIndex;
    }
    const GR_Point2d low(m_pen.m_x, m_pen.m_y - m_char.descent);
    const GR_Point2d high(m_pen.m_x, m_pen.m_y + m_char.ascent);
    if (m_op == eFramePlainBox) {
        GR_Box2d& box = *m_out.box;
        // Glyph boxes may stop above the descent; the bottom is lowered to that of the last line.
        if (low.m_y < box.m_min.m_y)
            box.m_min.m_y = low.m_y;
        // Without a wrap width the right edge follows the pen, which takes in trailing spaces that
        // have no visible box.
        if (m_s.width <= 0 && m_pen.m_x > box.m_max.m_x)
            box.m_max.m_x = m_pen.m_x;
        return true;
    }
    m_out.caret[0] = Map(m_m, low);
    m_out.caret[1] = Map(m_m, high);
    return true;
}

} // namespace

// Returns false for an unknown operation or a missing output, before any layout is done. The lists
// for boxes, lines and glyphs are emptied first, while points are added to what the list holds.
bool GR_TextLayout::Frame(GR_TextFrameOp op, const std::vector<GR_TextRun>& runs, const GR_Matrix2x3* m,
    unsigned selStart, unsigned selEnd, unsigned cursorIndex, const GR_TextLayoutSettings& settings,
    const GR_TextFrameOutputs& out)
{
    switch (op) {
    case eFramePlainBox:
        if (!out.box)
            return false;
        out.box->SetPoints(GR_Point2d(0, 0), GR_Point2d(0, 100));
        break;
    case eFrameBuildLayer:
    case eFrameBuildSelection:
        if (!out.layer)
            return false;
        break;
    case eFrameSelectionBoxes:
        if (!out.boxes)
            return false;
        break;
    case eFrameLines:
        if (!out.lines)
            return false;
        break;
    case eFrameCharPositions:
    case eFrameHitPoints:
        if (!out.points)
            return false;
        break;
    case eFrameCursor:
        if (!out.caret)
            return false;
        break;
    case eFrameGlyphs:
        if (!out.glyphs)
            return false;
        out.glyphs->clear();
        break;
    default:
        return false;
    }
    if (out.boxes)
        out.boxes->clear();
    // Kept from one layout to the next with its room; a layout never
    // starts another.
    static thread_local LinesMemo memo;
    if (op == eFrameLines) {
        // Must be empty before the pass: Run would take old lines for finished ones and shift the
        // first line by them.
        out.lines->clear();
        std::vector<Shaped>& shaped = memo.scratchShaped;
        shaped.clear();
        return Framer(op, m, selStart, selEnd, cursorIndex, settings, out, *out.lines, shaped, false).Run(runs);
    }
    // A text is asked several times over between two edits (its drawing,
    // box and caret): its lines are laid out once.
    MemoKey(runs, settings, memo.scratchKey);
    if (!memo.valid || memo.scratchKey != memo.key) {
        // Marked invalid while it is refilled, so that a pass cut short by an exception cannot
        // leave half a list under the old key.
        memo.valid = false;
        memo.lines.clear();
        memo.shaped.clear();
        GR_TextFrameOutputs lineOut;
        lineOut.lines = &memo.lines;
        // Runs without a matrix, since widths and heights of lines are measured in layout
        // coordinates.
        Framer(eFrameLines, nullptr, selStart, selEnd, cursorIndex, settings, lineOut, memo.lines, memo.shaped, false)
            .Run(runs);
        // The swap keeps the memory of both buffers for the next comparison.
        memo.key.swap(memo.scratchKey);
        memo.valid = true;
    }
    return Framer(op, m, selStart, selEnd, cursorIndex, settings, out, memo.lines, memo.shaped, true).Run(runs);
}

// Adds one stroke per contour to the layer, all in one colour. begin has reached end afterwards,
// and a glyph without strokes adds nothing.
void GR_TextLayout::DrawGlyph(const GR_Matrix2x3& scale, const GR_Matrix2x3& pen, const GR_Matrix2x3* m,
    const long long& colour, FM_const_StrokeIterator& begin, const FM_const_StrokeIterator& end, GR_Layer& layer)
{
    if (begin == end)
        return;
    // The scale acts first, then the pen, then the caller's matrix, so the pen is in layout units
    // and not in font units.
    GR_Matrix2x3 map = scale * pen;
    if (m)
        map = map * *m;
    GR_StrokeData data;
    data.m_color1 = UT_SharedPtr<GR_Color>(new GR_Color(CM_ColorId_t::FromValue(colour)));
    GR_BezierPath2d& path = data.m_path;
    auto emit = [&] {
        if (!path.IsEmpty()) {
            // A copy goes to the layer, so the path can be emptied for the next contour while the
            // colour stays set.
            GR_StrokeData stroke(data);
            layer.Insert(stroke);
            path.Clear();
        }
    };
    for (; begin != end; ++begin) {
        const int32_t* c = begin.coords();
        const int n = begin.pointCount();
        if (begin.kind() == FM_const_StrokeIterator::eMove) {
            // A move starts a new contour, so the one before it is handed over first.
            emit();
            path.Append(map.Transform(GR_Point2d(c[0], c[1])), true);
            continue;
        }
        for (int k = 0; k < n; ++k)
            path.Append(map.Transform(GR_Point2d(c[2 * k], c[2 * k + 1])), k == n - 1);
    }
    // No move follows the last contour, so it is handed over here.
    emit();
}

// Stores a glyph's outline at one scale, to be drawn at many pens by DrawScaledGlyph. As in
// DrawGlyph, begin is moved to end.
void GR_TextLayout::ScaleGlyph(
    double scale, FM_const_StrokeIterator& begin, const FM_const_StrokeIterator& end, ScaledOutline& outline)
{
    outline.points.clear();
    outline.ends.clear();
    outline.starts.assign(1, 0);
    // The points DrawGlyph maps with the scale alone; the pen is added when
    // drawn, which gives the same sums.
    const GR_Matrix2x3 map = GR_Matrix2x3::CreateScale(GR_Vector2d(scale, scale));
    for (; begin != end; ++begin) {
        const int32_t* c = begin.coords();
        const int n = begin.pointCount();
        if (begin.kind() == FM_const_StrokeIterator::eMove) {
            // starts holds the first point of each contour and begins with 0. The check avoids a
            // second entry for an empty contour: with contours of 5 and 4 points it becomes 0, 5.
            if (outline.points.size() > outline.starts.back())
                outline.starts.push_back(uint32_t(outline.points.size()));
            outline.points.push_back(map.Transform(GR_Point2d(c[0], c[1])));
            outline.ends.push_back(1);
            continue;
        }
        for (int k = 0; k < n; ++k) {
            outline.points.push_back(map.Transform(GR_Point2d(c[2 * k], c[2 * k + 1])));
            outline.ends.push_back(k == n - 1);
        }
    }
}

// Takes no matrix, so the scale of the outline and the pen must already be in the layer's units.
void GR_TextLayout::DrawScaledGlyph(
    const ScaledOutline& outline, const GR_Point2d& pen, const long long& colour, GR_Layer& layer)
{
    if (outline.points.empty())
        return;
    GR_StrokeData data;
    data.m_color1 = UT_SharedPtr<GR_Color>(new GR_Color(CM_ColorId_t::FromValue(colour)));
    GR_BezierPath2d& path = data.m_path;
    const size_t contours = outline.starts.size();
    for (size_t i = 0; i < contours; ++i) {
        const size_t from = outline.starts[i];
        // A contour ends where the next one starts, and the last one at the end of the points.
        const size_t to = i + 1 < contours ? outline.starts[i + 1] : outline.points.size();
        if (from == to)
            continue;
        for (size_t k = from; k < to; ++k) {
            const GR_Point2d& p = outline.points[k];
            path.Append(GR_Point2d(p.m_x + pen.m_x, p.m_y + pen.m_y), outline.ends[k] != 0);
        }
        GR_StrokeData stroke(data);
        layer.Insert(stroke);
        path.Clear();
    }
}

// Finds the index before which the caret goes for point p, or -1 when p lies below every baseline
// or there are no points. centres must hold one point per character in text order, as
// eFrameHitPoints gives them.
int GR_TextLayout::HitIndex(const std::vector<GR_Point2d>& centres, const GR_Point2d& p)
{
    int h = -1;
    double l = 0.0;
    int stoppedAt = -1;
    for (size_t k = 0; k < centres.size(); ++k) {
        const GR_Point2d& q = centres[k];
        // Lines above the point's own line have a higher baseline and are passed over, so the
        // first character left is on the line that was hit. A point above the text falls on the
        // first line.
        if (p.m_y < q.m_y)
            continue;
        if (h < 0) {
            h = int(k);
            l = q.m_x;
            continue;
        }
        // Walks right while the centres rise and are not beyond p. A centre further left means
        // that the next line has begun, which ends the walk below.
        if (q.m_x > l && q.m_x <= p.m_x) {
            h = int(k);
            l = q.m_x;
            continue;
        }
        stoppedAt = int(k);
        // p lies between two centres, and the caret goes between them. With centres 10, 30 and 50
        // and p at 35, the walk stops at 50 and gives index 2.
        if (l <= p.m_x && p.m_x <= q.m_x)
            h = int(k);
        break;
    }
    if (h < 0)
        return -1;
    // When the line or the text ends right behind h and p is beyond its centre, the caret goes
    // after that character. With the same centres and p at 60, the result is 3, the end of the
    // text.
    const bool nextStop = stoppedAt >= 0 ? stoppedAt == h + 1 : size_t(h + 1) == centres.size();
    return nextStop && p.m_x > l ? h + 1 : h;
}
