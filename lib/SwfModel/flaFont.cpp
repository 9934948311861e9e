/*
 * Parses SWF font tags into glyph outlines and writes a font back as a single tag. An import
 * object copies the rest of its tag when it is constructed, so buildBloated can run after the
 * movie's reader has moved on. A flaFont keeps glyphs, codes and advances in separate lists
 * matched by index. ImportDefineFont reads glyphs without codes; ImportDefineFontInfo later reads
 * one code for each glyph the font already has, so it must run second.
 */
#include "flaFont.h"

#include "flaDump.h"
#include "flaRead.h"

#include <algorithm>
#include <cstring>

std::unique_ptr<flaRead> flaFontCopyRestOfTag(flaRead& reader)
{
    const uint32_t n = reader.GetRestOfTagLength();
    auto copy = std::make_unique<flaRead>(int(n), nullptr);
    if (n)
        std::memcpy(copy->GetData(), reader.GetData() + reader.GetPosition(), n);
    copy->SetTagEnd(n);
    // Outlines are parsed with the reader's coordinate scale, so the copy has to carry it as well.
    copy->SetCoordinateScale(reader.GetCoordinateScale());
    return copy;
}

// ---------------------------------------------------------------------------

flaGlyphGeometry::flaGlyphGeometry()
    : flaGeometry(-1)
{ }

flaGlyphGeometry::~flaGlyphGeometry() = default;

void flaGlyphGeometry::DumpCharacterInFile(flaDump& dump) const
{
    int fillBits = 1;
    int lineBits = 1;
    if (!m_subs.empty()) {
        // The first sub-geometry writes the field widths and returns them through fillBits and
        // lineBits; the stroke lists of all sub-geometries are then written with those widths.
        m_subs.front()->DumpStyleBits(dump, fillBits, lineBits);
        for (const auto& sub : m_subs)
            sub->DumpStrokeList(dump, fillBits, lineBits);
    } else {
        // A glyph without outlines, such as a space, still needs a shape header, here with one-bit
        // fields.
        dump.Bits(1, 4);
        dump.Bits(1, 4);
    }
    // Six zero bits are the SWF end-of-shape record; the padding makes the glyph a whole number of
    // bytes, as the font's byte offsets require.
    dump.Bits(0, 6);
    dump.PadLastByte();
}

void flaGlyphGeometry::buildBloated(flaRead& reader)
{
    DestroyBloated();
    m_built = true;
    flaSubGeometry* sub = AddChildGeometry();
    const uint8_t bits = reader.GetByte();
    const int fillBits = bits >> 4;
    // Tested before the loop below, which creates 2 to the power of fillBits styles. A glyph
    // refused here keeps one sub-geometry without styles or strokes.
    if (fillBits > kMaxFillBits)
        return;
    // Glyph shapes carry no style table, so one opaque black fill is made for each index the field
    // can hold: 1 bit gives indexes 0 and 1.
    for (int i = 0; i < (1 << fillBits); ++i)
        sub->AddFillStyle(new flaColor(-1, i, 0, flaColor::solidFill, flaRGBA {0, 0, 0, 255}));
    flaGeometryCurrentParserVariable state(*this, sub, reader.GetCoordinateScale());
    state.fillBits = fillBits;
    state.lineBits = bits & 0x0F;
    int x = 0;
    int y = 0;
    // Ends when ParseShapeRecord returns true or, if that does not happen, when the data runs out.
    while (reader.GetPosition() < reader.GetDataLength()) {
        if (ParseShapeRecord(x, y, false, reader, state))
            break;
    }
    state.AddStrokeToGeometry();
}

void flaGlyphGeometry::copyStrokeData(const flaGeometry& shape, const flaMatrix* matrix, const flaRGBA* colour)
{
    // Sub-geometries are added behind those already here, one for each in shape. Without a matrix
    // the bounding box is widened from each copied stroke.
    for (const auto& source : shape.GetSubGeometries()) {
        flaSubGeometry* sub = AddChildGeometry();
        sub->copyStrokeData(*source);
        sub->resetColor(colour);
        if (matrix) {
            sub->Transform(*matrix);
        } else {
            for (const auto& entry : sub->GetStrokes())
                UpdateBBox(entry.stroke);
        }
    }
}

// ---------------------------------------------------------------------------

flaFont::flaFont(int id, const fontInfo& info)
    : m_id(id)
    , m_info(info)
{ }

flaFont::~flaFont() = default;

void flaFont::setReader(std::unique_ptr<flaRead> reader)
{
    m_reader = std::move(reader);
}

// The font takes ownership of glyph. All three lists grow together, so the new entry has the same
// index in each when they were equally long before.
bool flaFont::addCode(unsigned short code, flaGlyphGeometry* glyph, float advance)
{
    m_codes.push_back(code);
    m_glyphs.emplace_back(glyph);
    m_advances.push_back(advance);
    return true;
}

// Gives the first match when a code occurs twice, and -1 when it is absent, which getGlyphAt turns
// into null.
int flaFont::getIndex(unsigned short code) const
{
    const auto it = std::find(m_codes.begin(), m_codes.end(), code);
    return it == m_codes.end() ? -1 : int(it - m_codes.begin());
}

bool flaFont::getAdvance(unsigned short code, float& advance, float size) const
{
    const int index = getIndex(code);
    // The index comes from the code list, which may be longer than the list of advances, so it is
    // checked against both ends.
    if (index < 0 || std::size_t(index) >= m_advances.size())
        return false;
    advance = m_advances[std::size_t(index)] * size;
    return true;
}

flaGlyphGeometry* flaFont::getGlyph(unsigned short code) const
{
    return getGlyphAt(getIndex(code));
}

flaGlyphGeometry* flaFont::getGlyphAt(int index) const
{
    return index >= 0 && std::size_t(index) < m_glyphs.size() ? m_glyphs[std::size_t(index)].get() : nullptr;
}

float flaFont::getLargestAdvance(float size) const
{
    // max_element on an empty list returns its end, which must not be dereferenced.
    if (m_advances.empty())
        return 0.0f;
    return size * *std::max_element(m_advances.begin(), m_advances.end());
}

void flaFont::DumpCharacterInFile(flaDump& dump) const
{
    // The glyphs are written aside first: their sizes decide whether the
    // offsets need the wide form.
    const std::size_t count = std::min<std::size_t>(m_glyphs.size(), 0xFFFF);
    std::vector<std::vector<char>> shapes;
    shapes.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Has no size callback: the glyph bytes are reported once, when ChunkDump copies them into
        // the real file.
        flaDump aside(dump.GetStageWidth(), nullptr);
        if (m_glyphs[i])
            m_glyphs[i]->DumpCharacterInFile(aside);
        shapes.push_back(aside.GetData());
    }
    // Computes where the last outline would end with 2-byte offsets: 3 glyphs of 20 bytes give 2 *
    // 4 + 60 = 68. Beyond 65535 the offsets need 4 bytes.
    uint64_t narrowEnd = 2 * (uint64_t(count) + 1);
    for (const auto& shape : shapes)
        narrowEnd += shape.size();
    const bool wide = narrowEnd > 0xFFFF;
    const uint32_t entry = wide ? 4 : 2;

    const int start = dump.GetCurrentPosition();
    // Tag 48 (DefineFont2) in the long form: 48 * 64 + 63 = 3135, where 63 in the low six bits
    // announces the 32-bit length that follows.
    dump.DataU16(3135);
    dump.DataU32(0);
    dump.DataU16(uint16_t(m_id));
    dump.Bit(false); // layout
    dump.Bit(false); // Shift-JIS
    dump.Bit(false); // small text
    dump.Bit(false); // ANSI
    dump.Bit(wide);
    dump.Bit(true); // wide codes
    dump.Bit(m_info.italic);
    dump.Bit(m_info.bold);
    dump.DataU8(0);
    const std::size_t nameLength = std::min<std::size_t>(m_info.name.size(), 255);
    dump.DataU8(uint8_t(nameLength));
    for (std::size_t i = 0; i < nameLength; ++i)
        dump.DataU8(uint8_t(m_info.name[i]));
    dump.DataU16(uint16_t(count));
    // Offsets count from the start of the table itself, which has one entry more than there are
    // glyphs. For 3 glyphs of 20 bytes in narrow form it holds 8, 28, 48 and 68, the last being
    // where the codes start.
    uint32_t offset = entry * (uint32_t(count) + 1);
    for (std::size_t i = 0; i <= count; ++i) {
        if (wide)
            dump.DataU32(offset);
        else
            dump.DataU16(uint16_t(offset));
        if (i < count)
            offset += uint32_t(shapes[i].size());
    }
    for (const auto& shape : shapes)
        dump.ChunkDump(shape.data(), unsigned(shape.size()));
    // A glyph without a code gets 0, so the table always has one entry per glyph.
    for (std::size_t i = 0; i < count; ++i)
        dump.DataU16(i < m_codes.size() ? m_codes[i] : 0);
    // Replaces the 0 written as length above; the 6 bytes of tag code and length are not counted.
    dump.FixU32(start + 2, uint32_t(dump.GetCurrentPosition() - start - 6));
}

// ---------------------------------------------------------------------------

ImportFont::ImportFont(int id, flaRead& reader)
    : m_id(id)
    , m_reader(flaFontCopyRestOfTag(reader))
{ }

ImportFont::~ImportFont() = default;

flaFont* ImportDefineFont::buildBloated()
{
    auto* font = new flaFont(m_id, fontInfo());
    flaRead& reader = *m_reader;
    reader.SetPosition(0);
    // Each glyph takes at least its offset's two bytes.
    const uint32_t count = std::min<uint32_t>(reader.GetWord() / 2u, reader.GetDataLength() / 2u);
    // The first offset equals the size of the offset table, so half of it is the number of glyphs:
    // 6 means 3. The other offsets are skipped because the outlines are read in sequence.
    for (uint32_t i = 1; i < count; ++i)
        reader.GetWord();
    for (uint32_t i = 0; i < count; ++i) {
        auto glyph = std::make_unique<flaGlyphGeometry>();
        glyph->buildBloated(reader);
        font->addGlyph(std::move(glyph));
    }
    // The reader moves into the font and m_reader becomes null, so buildBloated can be called once
    // per import object. The caller owns the returned font.
    font->setReader(std::move(m_reader));
    return font;
}

flaFont* ImportDefineFont2::buildBloated()
{
    flaRead& reader = *m_reader;
    reader.SetPosition(0);
    reader.GetBits(4);
    const bool wideOffsets = reader.GetBits(1) != 0;
    const bool wideCodes = reader.GetBits(1) != 0;
    const bool italic = reader.GetBits(1) != 0;
    const bool bold = reader.GetBits(1) != 0;
    reader.GetByte();
    UT_String name;
    const int nameLength = reader.GetByte();
    for (int i = 0; i < nameLength; ++i)
        name.push_back(UT_Char(reader.GetByte()));
    auto* font = new flaFont(m_id, fontInfo(name, bold, italic));
    const uint32_t entry = wideOffsets ? 4 : 2;
    const uint32_t count = std::min<uint32_t>(reader.GetWord(), reader.GetRestOfTagLength() / entry);
    // Runs to count inclusive because the last entry locates the code table. The values are
    // dropped: outlines and codes are read one after another.
    for (uint32_t i = 0; i <= count; ++i) {
        if (wideOffsets)
            reader.GetDWord();
        else
            reader.GetWord();
    }
    for (uint32_t i = 0; i < count; ++i) {
        auto glyph = std::make_unique<flaGlyphGeometry>();
        glyph->buildBloated(reader);
        font->addGlyph(std::move(glyph));
    }
    // Codes are 1 or 2 bytes wide according to the flag, in the same order as the glyphs.
    for (uint32_t i = 0; i < count; ++i)
        font->addCodeOnly(wideCodes ? reader.GetWord() : reader.GetByte());
    font->setReader(std::move(m_reader));
    return font;
}

void ImportDefineFontInfo::buildBloated(flaFont& font)
{
    flaRead& reader = *m_reader;
    reader.SetPosition(0);
    const int nameLength = reader.GetByte();
    for (int i = 0; i < nameLength; ++i)
        font.info().name.push_back(UT_Char(reader.GetByte()));
    // Skips five flags; with the three read next they make up one byte.
    reader.GetBits(5);
    font.info().italic = reader.GetBits(1) != 0;
    font.info().bold = reader.GetBits(1) != 0;
    const bool wideCodes = reader.GetBits(1) != 0;
    // Has to run between the flags and the codes: ImportDefineFontInfo2 uses it to step over the
    // language byte stored there, which would otherwise be taken as part of the first code.
    bloatLanguage();
    for (int i = 0; i < font.getGlyphCount(); ++i)
        font.addCodeOnly(wideCodes ? reader.GetWord() : reader.GetByte());
}

void ImportDefineFontInfo2::bloatLanguage()
{
    m_reader->GetByte();
}
