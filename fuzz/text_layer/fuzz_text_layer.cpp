// Loads arbitrary bytes as a text-layer record and edits the text it holds.
// The first two bytes (little-endian) give the record's length; the record
// follows, and every byte after it is one edit (with its argument bytes).
// The record is read, the cursor goes to the last character and the stream
// is compacted; from then on the stream must stay well formed and the cursor
// must agree with it after every edit, and a store, load and store must give
// the same bytes. The text is then laid out through a stub font source with
// fixed advances (font 1 is missing and draws the fallback glyph, fonts 2
// and 3 are beyond the list): lines, caret, box, positions (one per
// character), a click, and the glyph strokes, wrapped and justified too.
// Every failure to read must be a DB_Exception; anything else, or a crash,
// is a finding.
#include "CPersistentStore.h"
#include "DB_BufferFile.h"
#include "DB_Exception.h"
#include "DB_MemFile.h"
#include "FM_StubFontSource.h"
#include "GR_Layer.h"
#include "GR_VectorDrawingObj.h"
#include "GR_TextLayer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

bool WellFormed(const std::vector<uint8_t>& s)
{
    size_t p = 0;
    while (p < s.size()) {
        const uint8_t tag = s[p];
        if (tag > GR_TextLayer::eFont)
            return false;
        uint64_t size = GR_TextLayer::uiParamSize[tag];
        if (tag == GR_TextLayer::eTextData) {
            if (s.size() - p < 5)
                return false;
            uint32_t n = 0;
            std::memcpy(&n, &s[p + 1], 4);
            size += 2 * uint64_t(n);
        }
        if (size > s.size() - p)
            return false;
        p += size_t(size);
    }
    return true;
}

void Check(const GR_TextLayer& layer)
{
    const GR_TextLayer::TextSelection& cursor = layer.getSelection();
    if (!WellFormed(layer.getStreamBytes()))
        std::abort();
    if (cursor.isPositioned() && !cursor.consistentWithStream())
        std::abort();
}

bool Written(const GR_TextLayer& layer, DB_MemFile& file)
{
    try {
        CPersistentStore store(file, true);
        layer.Store(store);
        return true;
    } catch (const DB_Exception&) {
        return false;
    }
}

void Edit(GR_TextLayer& layer, const uint8_t*& data, const uint8_t* end)
{
    const uint8_t op = *data++;
    const auto arg = [&]() -> unsigned { return data < end ? *data++ : 0u; };
    switch (op % 16) {
    case 0:
    case 1: {
        const unsigned lo = arg();
        layer.insertCharacter(static_cast<unsigned short>(lo | arg() << 8));
        break;
    }
    case 2:
        layer.insertCharacter(static_cast<unsigned short>("ab \t\n"[arg() % 5]));
        break;
    case 3:
        layer.deleteChar();
        break;
    case 4:
        layer.backSpace();
        break;
    case 5:
        layer.goToNextChar();
        break;
    case 6:
        layer.goToPrevChar();
        break;
    case 7:
        layer.incrementSelection();
        break;
    case 8:
        layer.decrementSelection();
        break;
    case 9:
        layer.setBold(arg() & 1);
        break;
    case 10: {
        const unsigned which = arg();
        if (which & 1)
            layer.setSubscript(which & 2);
        else
            layer.setSuperscript(which & 2);
        break;
    }
    case 11:
        layer.setSize(arg());
        break;
    case 12:
        layer.setFont(arg() % 4);
        break;
    case 13:
        layer.cleanUp();
        break;
    case 14:
        if (arg() & 1)
            layer.goToFirstChar();
        else
            layer.selectAll();
        break;
    default:
        layer.swapFonts({{0, 1}, {1, 0}}, nullptr);
        break;
    }
}

void LayOut(GR_TextLayer& layer)
{
    std::vector<GR_Point2d> positions;
    if (layer.compCharPos(&positions) && positions.size() != size_t(layer.getSelection().getCharCnt()))
        std::abort();
    GR_Point2d caret[2];
    layer.compCursor(caret);
    (void)layer.getPlainBox();
    layer.setCursorUnderMouse(GR_Point2d(40, -10), true);
    std::unique_ptr<GR_VectorDrawingObj> glyphs = layer.createDrawing(nullptr);
    if (!glyphs || !glyphs->GetTopLayer())
        std::abort();
    std::vector<GR_Box2d> boxes;
    layer.selectAll();
    (void)layer.createSelectionDrawing(&boxes, nullptr);
    GR_TextLayer::TextCursor runs = layer.getTraversalCursor();
    UT_String text;
    GR_TextLayer::TextCursor::TextCursorState state;
    unsigned index = 0;
    for (int32_t k = 0; k <= layer.getSelection().getCharCnt() && layer.getData(runs, text, state, index); ++k) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    FM_StubFontScope fonts;
    const size_t length = std::min<size_t>(data[0] | size_t(data[1]) << 8, size - 2);
    DB_BufferFile file;
    file.SetBuffer(const_cast<unsigned char*>(data + 2), static_cast<uint32_t>(length), false);
    GR_TextLayer layer;
    try {
        CPersistentStore store(file, true);
        layer.Load(store);
    } catch (const DB_Exception&) {
        return 0;
    }
    layer.goToLastChar();
    layer.cleanUp();
    Check(layer);
    const uint8_t* edits = data + 2 + length;
    const uint8_t* end = data + size;
    while (edits < end) {
        Edit(layer, edits, end);
        Check(layer);
    }

    DB_MemFile first;
    layer.cleanUp();
    if (!Written(layer, first))
        std::abort();
    first.Reset();
    GR_TextLayer again;
    try {
        CPersistentStore in(first, true);
        again.Load(in);
    } catch (const DB_Exception&) {
        std::abort();
    }
    again.cleanUp();
    LayOut(layer);
    layer.setTextWidth(150.0);
    layer.setFixedWidth(true);
    layer.setAlignment(GR_TextLayer::eJustify);
    layer.setIndent(3);
    LayOut(layer);
    DB_MemFile second;
    if (!Written(again, second) || first.GetLength() != second.GetLength()
        || std::memcmp(first.GetBuffer(), second.GetBuffer(), first.GetLength()) != 0)
        std::abort();
    return 0;
}
