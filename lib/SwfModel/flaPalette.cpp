/*
 * Links the fill and line styles of characters to named palette colours, and stores those links in
 * a private block of the movie. During export, AddColourIndex gathers colours under keys from
 * CreateFlashKey, and flaZXData::Dump wraps the block that flaPalette::Dump writes. On reading,
 * flaZXData::Read checks the identification and signature, then has a new flaPalette fill itself
 * from the block. Colours and palettes are owned by their lists; the key table and each colour's
 * palette link are plain pointers into them.
 */
#include "flaPalette.h"

#include "flaDump.h"
#include "flaRead.h"

#include "PL_PathEncoding.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// All twelve bytes, the final zero included, are written and later compared, so changing one makes
// existing blocks unreadable here.
const char flaPaletteIdentification[12] = {'Z', 'A', 'R', 'V', 'E', 'X', 'W', 'O', 'R', 'K', 'S', 0};

// Stops at a zero unit inside the text, because the reader ends a string there and would take the
// rest for the next field.
void flaPaletteDumpUnicode(flaDump& dump, const UT_String& text)
{
    for (char16_t unit : text) {
        if (unit == 0)
            break;
        dump.DataU16(uint16_t(unit));
    }
    dump.DataU16(0);
}

UT_String flaPaletteReadUnicode(flaRead& reader, uint32_t end)
{
    UT_String text;
    while (reader.GetPosition() + 2 <= end) {
        const uint16_t unit = reader.GetWord();
        if (unit == 0)
            break;
        text.push_back(char16_t(unit));
    }
    // With fewer than two bytes left no further unit fits, so a single leftover byte is skipped.
    // The max keeps the position from moving backwards.
    if (reader.GetPosition() + 2 > end)
        reader.SetPosition(std::max(reader.GetPosition(), end));
    return text;
}

std::string flaPaletteReadBytes(flaRead& reader, uint32_t end)
{
    std::string text;
    while (reader.GetPosition() < end) {
        const uint8_t byte = reader.GetByte();
        if (byte == 0)
            break;
        text.push_back(char(byte));
    }
    return text;
}

} // namespace

// Bits 0 to 15 hold the character id, bit 16 marks a line style and the style index starts at bit
// 17. Character 5, line style 2 gives 0x40000 + 0x10000 + 5 = 0x50005.
uint32_t flaPalette::CreateFlashKey(int characterId, int styleIndex, bool isLineStyle)
{
    return uint32_t(styleIndex) << 17 | (isLineStyle ? 1u << 16 : 0u) | (uint32_t(characterId) & 0xFFFFu);
}

flaPalette::flaPalette(bool oldFormat)
    : m_oldFormat(oldFormat)
{ }

flaPalette::~flaPalette() = default;

// Finds a palette by exact name or appends a new one. The list keeps ownership.
flaPalette::Palette* flaPalette::GetPalette(const UT_String& name)
{
    for (const auto& palette : m_palettes)
        if (palette->name == name)
            return palette.get();
    m_palettes.push_back(std::make_unique<Palette>());
    m_palettes.back()->name = name;
    return m_palettes.back().get();
}

// The first call for a key wins. A colour id already known is shared: the new key points to the
// existing colour, which keeps its first name and palette.
void flaPalette::AddColourIndex(
    unsigned long key, long long colourId, const UT_String& colourName, const UT_String& paletteName)
{
    const auto k = uint32_t(key);
    if (m_keys.count(k))
        return;
    Palette* palette = GetPalette(paletteName);
    for (const auto& colour : m_colours) {
        if (colour && colour->colourId == colourId) {
            m_keys[k] = colour.get();
            return;
        }
    }
    auto colour = std::make_unique<Colour>();
    colour->colourName = colourName;
    colour->palette = palette;
    colour->colourId = colourId;
    // The index equals the position in m_colours; Dump writes it as the key's reference to the
    // colour.
    colour->index = int32_t(m_colours.size());
    m_keys[k] = colour.get();
    m_colours.push_back(std::move(colour));
}

bool flaPalette::IsColourPresent(unsigned long key) const
{
    return m_keys.count(uint32_t(key)) != 0;
}

// Null can also mean a key that was read with no usable colour, for which IsColourPresent still
// returns true.
const flaPalette::ColourInfo* flaPalette::GetColourInformation(unsigned long key) const
{
    const auto it = m_keys.find(uint32_t(key));
    return it == m_keys.end() ? nullptr : it->second;
}

void flaPalette::Dump(flaDump& dump) const
{
    const int lengthAt = dump.GetCurrentPosition();
    dump.DataU32(0);
    uint32_t entries = 0;
    // Keys without a colour are left out of both the count and the entries, which must agree.
    for (const auto& entry : m_keys)
        if (entry.second)
            ++entries;
    dump.DataU32(entries);
    dump.DataU32(uint32_t(m_colours.size()));
    for (const auto& entry : m_keys) {
        if (!entry.second)
            continue;
        dump.DataU32(entry.first);
        dump.DataU32(uint32_t(entry.second->index));
    }
    // Reserves one offset per colour, patched below once each record's start, counted from
    // coloursAt, is known.
    const int offsetsAt = dump.GetCurrentPosition();
    for (std::size_t i = 0; i < m_colours.size(); ++i)
        dump.DataU32(0);
    const int coloursAt = dump.GetCurrentPosition();
    for (std::size_t i = 0; i < m_colours.size(); ++i) {
        dump.FixU32(offsetsAt + int(4 * i), uint32_t(dump.GetCurrentPosition() - coloursAt));
        // An empty slot is still written, with id 0 and empty names, so that the indices of later
        // colours stay right.
        const Colour* colour = m_colours[i].get();
        const auto id = uint64_t(colour ? colour->colourId : 0);
        for (int b = 0; b < 8; ++b)
            dump.DataU8(uint8_t(id >> (8 * b)));
        flaPaletteDumpUnicode(dump, colour ? colour->colourName : UT_String());
        flaPaletteDumpUnicode(dump, colour ? colour->GetPaletteName() : UT_String());
    }
    // The length leaves out its own four bytes: an empty palette has just the two counts after it
    // and stores 8.
    dump.FixU32(lengthAt, uint32_t(dump.GetCurrentPosition() - lengthAt - 4));
}

// Expects a newly made palette, since it replaces the colours that existing keys would point to. A
// length or count that doesn't fit the block ends reading before any colour is stored.
void flaPalette::Read(flaRead& reader, uint32_t end)
{
    if (end < reader.GetPosition() + 4)
        return;
    const uint32_t length = reader.GetDWord();
    if (length > end - reader.GetPosition())
        return;
    end = reader.GetPosition() + length;
    if (end - reader.GetPosition() < 8)
        return;
    const uint32_t entryCount = reader.GetDWord();
    const uint32_t colourCount = reader.GetDWord();
    // Counts are checked against the block before anything is reserved:
    // an entry takes 8 bytes, a colour at least its 4-byte offset.
    const uint64_t left = end - reader.GetPosition();
    // The sum needs 64 bits: 0x20000000 entries times 8 would wrap to 0 in 32 bits and pass.
    if (uint64_t(entryCount) * 8 + uint64_t(colourCount) * 4 > left)
        return;
    std::vector<std::pair<uint32_t, uint32_t>> entries(entryCount);
    for (auto& entry : entries) {
        uint32_t key = reader.GetDWord();
        // Old keys hold the style index plus one in the upper half and have no line flag:
        // 0x00030005 becomes 0x00040005, style 2 of character 5.
        if (m_oldFormat)
            key = (((key >> 16) - 1) << 17) | (key & 0xFFFFu);
        entry = {key, reader.GetDWord()};
    }
    std::vector<uint32_t> offsets(colourCount);
    for (auto& offset : offsets)
        offset = reader.GetDWord();
    const uint32_t coloursAt = reader.GetPosition();
    m_colours.clear();
    m_colours.resize(colourCount);
    for (uint32_t i = 0; i < colourCount && reader.GetPosition() < end; ++i) {
        const uint32_t noted = reader.GetPosition() - coloursAt;
        auto colour = std::make_unique<Colour>();
        UT_String paletteName;
        if (m_oldFormat) {
            paletteName = PL_PathEncoding::FromUtf8Lossy(flaPaletteReadBytes(reader, end));
            colour->colourName = PL_PathEncoding::FromUtf8Lossy(flaPaletteReadBytes(reader, end));
            const std::string idText = flaPaletteReadBytes(reader, end);
            uint8_t folded[8] = {};
            // Folds a text id of any length into eight bytes by XOR; the ninth character lands on
            // the first byte again. The text "AB" gives 0x4241.
            for (std::size_t k = 0; k < idText.size(); ++k)
                folded[k % 8] ^= uint8_t(idText[k]);
            uint64_t id = 0;
            for (int b = 7; b >= 0; --b)
                id = id << 8 | folded[b];
            colour->colourId = int64_t(id);
        } else {
            uint64_t id = 0;
            for (int b = 0; b < 8; ++b)
                id |= uint64_t(reader.GetPosition() < end ? reader.GetByte() : 0) << (8 * b);
            colour->colourId = int64_t(id);
            colour->colourName = flaPaletteReadUnicode(reader, end);
            paletteName = flaPaletteReadUnicode(reader, end);
        }
        // A record belongs to the slot whose offset matches its start, whatever the order. With
        // offsets 20 and 0, the first record fills slot 1. A record that matches no free slot is
        // dropped.
        std::size_t slot = colourCount;
        if (offsets[i] == noted && !m_colours[i]) {
            slot = i;
        } else {
            for (std::size_t s = 0; s < colourCount; ++s)
                if (offsets[s] == noted && !m_colours[s]) {
                    slot = s;
                    break;
                }
        }
        if (slot == colourCount)
            continue;
        colour->palette = GetPalette(paletteName);
        colour->index = int32_t(slot);
        m_colours[slot] = std::move(colour);
    }
    for (const auto& entry : entries) {
        if (m_keys.count(entry.first))
            continue;
        // An index out of range or an unfilled slot leaves the key present with a null colour.
        m_keys[entry.first] = entry.second < colourCount ? m_colours[entry.second].get() : nullptr;
    }
    // Leaves the reader at the block's end even if the records stopped short of it.
    reader.SetPosition(end);
}

flaZXData::flaZXData() = default;

flaZXData::~flaZXData() = default;

// Creates the palette on first use; from then on Dump writes a block, even for an empty palette.
flaPalette* flaZXData::GetPaletteInformation()
{
    if (!m_palette)
        m_palette = std::make_unique<flaPalette>();
    return m_palette.get();
}

void flaZXData::Dump(flaDump& dump) const
{
    if (!m_palette)
        return;
    const int start = dump.GetCurrentPosition();
    dump.DataU16(46847);
    dump.DataU32(0);
    dump.ChunkDump(flaPaletteIdentification, sizeof flaPaletteIdentification);
    dump.ChunkDump("PAL1", 4);
    m_palette->Dump(dump);
    // Patches the length behind the two-byte code; it counts what follows those six bytes.
    dump.FixU32(start + 2, uint32_t(dump.GetCurrentPosition() - start - 6));
}

// True means that a known signature was found and its palette created, not that the contents were
// complete. A second palette is refused.
bool flaZXData::Read(flaRead& reader)
{
    const uint32_t end = reader.GetTagEnd();
    if (reader.GetRestOfTagLength() <= 11)
        return false;
    char identification[12];
    reader.GetNBytes(12, identification);
    if (std::memcmp(identification, flaPaletteIdentification, 12) != 0)
        return false;
    while (reader.GetPosition() < end && end - reader.GetPosition() > 4) {
        unsigned char signature[4];
        reader.GetNBytes(4, signature);
        const bool current = std::memcmp(signature, "PAL1", 4) == 0;
        const bool old = std::memcmp(signature, "PALT", 4) == 0;
        if ((!current && !old) || m_palette)
            return false;
        m_palette = std::make_unique<flaPalette>(old);
        m_palette->Read(reader, end);
        return true;
    }
    return false;
}
