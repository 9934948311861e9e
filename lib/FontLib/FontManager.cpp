/*
 * Forwards each font request to the current source and fixes the size at 72 points for everything
 * but kerning, so callers scale those results themselves. Advance, box and outline all come from
 * the same glyph look-up and differ only in what they read from the glyph. Errors pass through
 * unchanged, and the glyph getters leave their outputs alone when one occurs.
 */
#include "FontManager.h"

#include "FM_FontSource.h"
#include "FM_VectorGlyphSized.h"
#include "FontManagerWrap.h"

namespace {

// The facade measures everything but kerning at this size.
constexpr float kMeasureSize = 72.0f;

// Borrowed, never deleted here: an installed source must outlive its use or be replaced first.
FM_FontSource* s_source = nullptr;

} // namespace

void FontManager::SetSource(FM_FontSource* source)
{
    s_source = source;
}

FM_FontSource& FontManager::Source()
{
    // Looked up at each call, so a newly installed source takes effect at once; the platform's
    // fonts are not loaded while another source is installed.
    return s_source ? *s_source : FontManagerWrap::Instance();
}

const char* FontManager::StyleName(FontStyle_ style)
{
    switch (style) {
    case PLAIN:
        return "PLAIN";
    case BOLD:
        return "BOLD";
    case ITALIC:
        return "ITALIC";
    case BOLD_ITALIC:
        return "BOLD_ITALIC";
    }
    // Bold italic has its own value 8, so BOLD | ITALIC = 3 ends here.
    return "";
}

int FontManager::getAvailableFonts(const FontList*& fonts)
{
    fonts = &Source().availableFonts();
    return eOK;
}

int FontManager::getFontName(unsigned id, UT_String& name)
{
    const FontList& fonts = Source().availableFonts();
    if (id >= fonts.size())
        return eBadFontId;
    name = fonts[id].first;
    return eOK;
}

bool FontManager::addFont(const UT_String& name, unsigned mask)
{
    return Source().addFont(name, mask);
}

int FontManager::fixFontStyle(unsigned id, FontStyle_& style)
{
    return Source().fixFontStyle(id, style);
}

int FontManager::getFontInfo(unsigned id, FontStyle_ style, const SizeMetrics*& size, const GenMetrix*& gen)
{
    return Source().getFontInfo(id, style, kMeasureSize, size, gen);
}

int FontManager::getGlyph(unsigned id, FontStyle_ style, unsigned short ch, const FM_VectorGlyphSized*& glyph)
{
    return Source().getGlyph(id, style, ch, kMeasureSize, glyph);
}

int FontManager::getGlyphInfo(unsigned id, FontStyle_ style, unsigned short ch, GlyphInfo& info)
{
    const FM_VectorGlyphSized* glyph = nullptr;
    if (int error = getGlyph(id, style, ch, glyph))
        return error;
    // Error 0 promises a glyph, the fallback at worst, so the pointer needs no check.
    glyph->getGlyphInfo(info);
    return eOK;
}

int FontManager::getCharBox(unsigned id, FontStyle_ style, unsigned short ch, FM_Box& box)
{
    const FM_VectorGlyphSized* glyph = nullptr;
    if (int error = getGlyph(id, style, ch, glyph))
        return error;
    box = glyph->box();
    return eOK;
}

int FontManager::getChar(unsigned id, FontStyle_ style, unsigned short ch, FM_const_StrokeIterator& begin,
    FM_const_StrokeIterator& end)
{
    const FM_VectorGlyphSized* glyph = nullptr;
    if (int error = getGlyph(id, style, ch, glyph))
        return error;
    begin = glyph->strokeBegin();
    end = glyph->strokeEnd();
    return eOK;
}

int FontManager::getKerning(
    unsigned id, FontStyle_ style, unsigned short first, unsigned short second, float size, int& dx, int& dy)
{
    return Source().getKerning(id, style, first, second, size, dx, dy);
}
