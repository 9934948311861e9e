#pragma once

#include "FontManager.h"

// What the font facade asks of fonts, by font id. The platform's font manager
// is one; tests and the fuzzer install a stub with fixed advances.
class FM_FontSource
{
public:
    virtual ~FM_FontSource() = default;

    virtual const FontManager::FontList& availableFonts() = 0;
    virtual bool addFont(const UT_String& name, unsigned mask) = 0;
    virtual int fixFontStyle(unsigned id, FontManager::FontStyle_& style) = 0;
    virtual int getFontInfo(unsigned id, FontManager::FontStyle_ style, float size,
        const FontManager::SizeMetrics*& metrics, const FontManager::GenMetrix*& gen) = 0;
    // Never fails for a known id: a glyph that cannot be built is the
    // fallback glyph. 0 or 14.
    virtual int getGlyph(unsigned id, FontManager::FontStyle_ style, unsigned short ch, float size,
        const FM_VectorGlyphSized*& glyph) = 0;
    virtual int getKerning(unsigned id, FontManager::FontStyle_ style, unsigned short first, unsigned short second,
        float size, int& dx, int& dy) = 0;
};
