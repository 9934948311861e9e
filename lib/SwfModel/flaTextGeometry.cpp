/*
 * Writes a static text as a DefineText tag, and turns an imported one into glyph outlines. For
 * export the setters fill in text, font, colour, kerning and bounds; DumpCharacterInFile then
 * writes the bounds and field widths, and DumpTextRecordInFile the glyphs, both using the font and
 * frame width of m_movie. For import the constructor keeps the tag's bytes, and BuildBloated
 * decodes them later against the fonts of the movie it is given, leaving the result in m_drawing.
 * Box and offsets are fractions of the stage width, scaled to twips, 20 to a pixel, on writing.
 */
#include "flaTextGeometry.h"

#include "flaDump.h"
#include "flaMovie.h"
#include "flaRead.h"

#include <algorithm>
#include <cmath>

flaTextGeometry::flaTextGeometry(int id)
    : flaCharacterBase(id)
{ }

flaTextGeometry::flaTextGeometry(int id, flaRead& reader)
    : flaCharacterBase(id)
    , m_reader(flaFontCopyRestOfTag(reader))
{ }

flaTextGeometry::~flaTextGeometry() = default;

void flaTextGeometry::setFontSize(unsigned size)
{
    // A size of zero is ignored and the former one stays, at first 32.
    if (size != 0)
        m_fontSize = size;
}

void flaTextGeometry::setColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    m_colour = flaRGBA {r, g, b, a};
}

void flaTextGeometry::setRecordOffset(const flaPoint& offset, const flaPoint& second)
{
    m_offset = offset;
    m_secondOffset = second;
}

void flaTextGeometry::setKerning(unsigned index, int value)
{
    // A kerning table is one entry per character of a text.
    if (index >= 0x10000)
        return;
    // Entries may come in any order; a gap is filled with zeros.
    if (m_kerning.size() <= index)
        m_kerning.resize(std::size_t(index) + 1, 0);
    m_kerning[index] = value;
}

int flaTextGeometry::getLargestKerning() const
{
    if (m_kerning.empty())
        return 0;
    // Gives the largest distance from zero on either side: for -30 and 10 the result is 30.
    const auto [low, high] = std::minmax_element(m_kerning.begin(), m_kerning.end());
    return std::max(*high, -*low);
}

void flaTextGeometry::UpdateBBox(float x, float y)
{
    m_box.xmin = std::min(m_box.xmin, double(x));
    m_box.xmax = std::max(m_box.xmax, double(x));
    m_box.ymin = std::min(m_box.ymin, double(y));
    m_box.ymax = std::max(m_box.ymax, double(y));
}

void flaTextGeometry::SetTransformation(const flaMatrix& matrix)
{
    // Only stored here: BuildBloated applies it, so a drawing already built does not change until
    // it is built again. The export methods do not use it.
    m_transformation = matrix;
    m_hasTransformation = true;
}

int flaTextGeometry::FrameWidth() const
{
    // This size stands when no movie has been set.
    int width = 640;
    int height = 480;
    if (m_movie)
        m_movie->GetFrameSize(width, height);
    return width;
}

const flaFont* flaTextGeometry::Font() const
{
    return m_movie ? m_movie->getFont(m_fontId) : nullptr;
}

namespace {

int flaTextTrunc(double v)
{
    // Converting a double outside the range of int is undefined, hence the clamp. The limit, 2^30
    // - 1, needs 30 bits; with a sign bit that makes 31, the most the five-bit width field of the
    // bounds can state.
    return int(std::clamp(v, -1073741823.0, 1073741823.0));
}

} // namespace

void flaTextGeometry::DumpCharacterInFile(flaDump& dump) const
{
    const double s = double(dump.GetStageWidth()) * 20.0;
    const int start = dump.GetCurrentPosition();
    // 767 is 11 << 6 | 0x3F: tag code 11 with the mark for a 32-bit length, which is filled in at
    // the end.
    dump.DataU16(767);
    dump.DataU32(0);
    dump.DataU16(uint16_t(GetId()));

    // The order is xmin, xmax, ymin, ymax. The vertical range is moved to start at 0, so ymin
    // stays 0 and ymax is the box height; the records shift their baseline by the box's ymax to
    // match.
    int32_t bounds[4] = {0, 0, 0, 0};
    if (!m_box.IsEmpty()) {
        bounds[0] = flaTextTrunc(m_box.xmin * s);
        bounds[1] = flaTextTrunc(m_box.xmax * s);
        bounds[3] = flaTextTrunc((m_box.ymax - m_box.ymin) * s);
    }
    int n = 0;
    for (int32_t v : bounds)
        n = std::max(n, flaDump::GetBitNumber(std::abs(v)));
    // One more bit for the sign, as the four values are stored as signed fields of a common width.
    ++n;
    dump.Bits(uint32_t(n), 5);
    for (int32_t v : bounds)
        dump.Bits(uint32_t(v), n);
    dump.PadLastByte();
    flaMatrix().DumpInFile(dump);

    const flaFont* font = Font();
    const int glyphBits = flaDump::GetBitNumber(font ? font->getGlyphCount() : 0);
    const float largest = font ? font->getLargestAdvance(float(m_fontSize)) : 0.0f;
    // The field width must be known before the glyphs are written, so it comes from the font's
    // largest advance plus the largest kerning, scaled as the records scale theirs. With 20 and 5
    // at a frame width of 1000 that is 25 * 1000 / 500 = 50, six bits and one for the sign.
    const int widest = flaTextTrunc(std::max(0.0, double(largest) + getLargestKerning()));
    const int advanceBits = flaDump::GetBitNumber(flaTextTrunc(double(widest) * FrameWidth() / 500.0)) + 1;
    dump.DataU8(uint8_t(glyphBits));
    dump.DataU8(uint8_t(advanceBits));
    DumpTextRecordInFile(dump, glyphBits, advanceBits, false);
    dump.DataU8(0);
    dump.FixU32(start + 2, uint32_t(dump.GetCurrentPosition() - start - 6));
}

void flaTextGeometry::DumpTextRecordInFile(flaDump& dump, int glyphBits, int advanceBits, bool withAlpha) const
{
    const double s = double(dump.GetStageWidth()) * 20.0;
    const flaFont* font = Font();
    const int w = FrameWidth();
    const double maxY = m_box.IsEmpty() ? 0.0 : m_box.ymax;

    // Only characters the font has are written, and a record counts its
    // glyphs in one byte: a long text takes several records, each after the
    // first starting where the one before ended.
    std::vector<TextRecord_::Entry> entries;
    for (std::size_t i = 0; i < m_text.size(); ++i) {
        // The kerning of the next character is added to the advance of this one, as it changes the
        // gap between the two. Entry 0 therefore has no effect here.
        const int kerning = i + 1 < m_kerning.size() ? m_kerning[i + 1] : 0;
        const unsigned short code = m_text[i];
        float advance = 0.0f;
        if (!font || font->getIndex(code) < 0 || !font->getAdvance(code, advance, float(m_fontSize)))
            continue;
        const double fontAdvance = double(advance);
        // A kerning more negative than the advance gives 0, so the pen does not move backwards.
        const int written = flaTextTrunc(std::max(0.0, (kerning + fontAdvance) * w / 500.0));
        entries.push_back({font->getIndex(code), written});
    }

    int x = flaTextTrunc(double(m_offset.x) * s);
    const int y = flaTextTrunc((double(m_offset.y) + maxY) * s);
    // A font size of 32 gives 32 * 0.5785 * 20 = 370.24, written as 370.
    const uint16_t height = uint16_t(flaTextTrunc(double(m_fontSize) * 0.5785 * 20.0));
    std::size_t at = 0;
    // The body runs at least once, so a text without usable glyphs still gets one record with a
    // count of 0. 600 glyphs make records of 255, 255 and 90.
    do {
        const std::size_t n = std::min<std::size_t>(entries.size() - at, kMaxRecordGlyphs);
        // These eight bits form the record's style byte: record mark, three zero bits, then font,
        // colour, y and x. The last two must agree with the tests below that write the offsets, or
        // a reader would lose its place.
        dump.Bit(true);
        dump.Bits(0, 3);
        dump.Bit(true);
        dump.Bit(true);
        dump.Bit(y != 0);
        dump.Bit(x != 0);
        dump.DataU16(uint16_t(m_fontId));
        dump.DataU8(m_colour.red);
        dump.DataU8(m_colour.green);
        dump.DataU8(m_colour.blue);
        if (withAlpha)
            dump.DataU8(m_colour.alpha);
        if (x != 0)
            dump.DataU16(uint16_t(x));
        if (y != 0)
            dump.DataU16(uint16_t(y));
        dump.DataU16(height);
        dump.DataU8(uint8_t(n));
        for (std::size_t i = at; i < at + n; ++i) {
            dump.Bits(uint32_t(entries[i].index), glyphBits);
            dump.Bits(uint32_t(entries[i].advance), advanceBits);
            x = flaTextTrunc(double(x) + entries[i].advance);
        }
        // Each record starts on a byte, as readers of the format expect.
        dump.PadLastByte();
        at += n;
    } while (at < entries.size());
}

void flaTextGeometry::BuildBloated(const flaMovie& movie)
{
    // Replaces any earlier drawing. Without kept tag data the new one stays empty, but getDrawing
    // no longer returns null.
    m_drawing = std::make_unique<flaGlyphGeometry>();
    if (!m_reader)
        return;
    flaRead& reader = *m_reader;
    // Starts from the beginning, so that the drawing can be built more than once.
    reader.SetPosition(0);
    const float h = reader.GetCoordinateScale();
    SRECT bounds;
    reader.GetRect(&bounds);
    flaMatrix textMatrix;
    textMatrix.ReadFromFile(reader);
    const int glyphBits = reader.GetByte();
    const int advanceBits = reader.GetByte();

    std::vector<TextRecord_> records;
    // Font, height and colour carry over from one record to the next until a record sets them
    // again.
    TextRecord_ previous;
    while (reader.GetPosition() < reader.GetDataLength()) {
        // Records start on a byte.
        reader.SetPosition(reader.GetPosition());
        // A first bit of 0 marks the end of the records.
        if (!reader.GetBits(1)) {
            reader.GetBits(7);
            break;
        }
        reader.GetBits(3);
        TextRecord_ record;
        const uint32_t style = reader.GetBits(4);
        const bool hasFont = style & 0x08;
        const bool hasColour = style & 0x04;
        const bool hasY = style & 0x02;
        const bool hasX = style & 0x01;
        // The bits are put into the order of TextRecord_::flags: a style of 0x0D, font, colour and
        // x, becomes 1 | 2 | 4 = 7.
        record.flags = uint8_t((hasFont ? 1 : 0) | (hasColour ? 2 : 0) | (hasX ? 4 : 0) | (hasY ? 8 : 0));
        record.fontId = previous.fontId;
        record.height = previous.height;
        record.colour = previous.colour;
        if (hasFont)
            record.fontId = reader.GetWord();
        if (hasColour) {
            const uint32_t c = reader.GetColor(false);
            // Red is in the lowest byte. The colour was read without alpha, so the text is opaque.
            record.colour = flaRGBA {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), 255};
        }
        if (hasX)
            record.x = reader.GetSWord();
        if (hasY)
            record.y = reader.GetSWord();
        // The height depends on the font flag but is stored behind the offsets, so it cannot be
        // read along with the font id.
        if (hasFont)
            record.height = reader.GetWord();
        const int count = reader.GetByte();
        for (int i = 0; i < count; ++i) {
            TextRecord_::Entry entry;
            entry.index = int32_t(reader.GetBits(glyphBits));
            entry.advance = reader.GetSBits(advanceBits);
            record.entries.push_back(entry);
        }
        // Copied before the move below, which would leave the record's entries behind empty.
        previous = record;
        records.push_back(std::move(record));
    }

    // Every glyph drawn is a copy of its outline: a hostile text repeating a
    // large glyph stops at a bound on the points copied.
    std::size_t points = 0;
    for (const TextRecord_& record : records) {
        const flaFont* font = movie.getBloatedFont(record.fontId);
        if (!font)
            continue;
        const float scale = float(record.height) / float(flaFont::uiSwfEmSize);
        flaMatrix glyphMatrix(scale, 0.0f, 0.0f, scale, float(record.x) * h, float(record.y) * h);
        for (const TextRecord_::Entry& entry : record.entries) {
            // An index outside the font draws nothing.
            if (const flaGlyphGeometry* glyph = font->getGlyphAt(entry.index)) {
                for (const auto& sub : glyph->GetSubGeometries())
                    for (const auto& stroke : sub->GetStrokes())
                        points += stroke.stroke->size();
                // Leaves only the loop over this record. The count never shrinks, so each later
                // record stops at the first glyph its font has.
                if (points > kMaxDrawingPoints)
                    break;
                flaMatrix placed;
                placed.Multiply(glyphMatrix, textMatrix);
                m_drawing->copyStrokeData(*glyph, &placed, &record.colour);
            }
            // The pen moves on even when the glyph was not found, which keeps the following ones
            // in place.
            glyphMatrix.tx += float(entry.advance) * h;
        }
    }
    if (m_hasTransformation)
        m_drawing->Transform(m_transformation);
}
