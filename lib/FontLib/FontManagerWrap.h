#pragma once

#include "FM_FontSource.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

class FM_Font;

// The process-wide font manager over the platform's fonts (fontconfig lists
// the installed faces, FreeType reads their names, metrics and outlines,
// HarfBuzz their pair kerning). It keeps the font tables and owns every font,
// glyph and metric it builds until exit. Fonts are addressed by name here;
// the id forms of the facade resolve an id to its name first.
class FontManagerWrap : public FM_FontSource
{
public:
    using FontStyle_ = FontManager::FontStyle_;

    // Created on first use and kept until exit; enumerates the installed
    // fonts until that succeeds once.
    static FontManagerWrap& Instance();

    FontManagerWrap(const FontManagerWrap&) = delete;
    FontManagerWrap& operator=(const FontManagerWrap&) = delete;
    ~FontManagerWrap() override;

    bool loadSystemFonts();

    int getStyledFont(const UT_String& name, FontStyle_ style, unsigned long& platformId, FM_Font*& font);
    int getVectorGlyphSized(const UT_String& name, FontStyle_ style, unsigned short ch, float size,
        const FM_VectorGlyphSized*& glyph);
    // These three never fail: a glyph that cannot be built is the fallback
    // glyph.
    int getGlyphInfo(const UT_String& name, FontStyle_ style, unsigned short ch, float size,
        FontManager::GlyphInfo& info);
    int getCharBox(const UT_String& name, FontStyle_ style, unsigned short ch, float size, FM_Box& box);
    int getChar(const UT_String& name, FontStyle_ style, unsigned short ch, float size,
        FM_const_StrokeIterator& begin, FM_const_StrokeIterator& end);
    int getFontInfo(const UT_String& name, FontStyle_ style, float size, const FontManager::SizeMetrics*& metrics,
        const FontManager::GenMetrix*& gen);
    int getKerning(const UT_String& name, FontStyle_ style, unsigned short first, unsigned short second, float size,
        int& dx, int& dy);
    int fixFontStyle(const UT_String& name, FontStyle_& style);
    int getFontName(unsigned id, UT_String& name);

    // How many glyph outlines were asked of the platform so far.
    uint64_t platformGlyphBuilds() const { return m_glyphBuilds; }

    // FM_FontSource, by font id.
    const FontManager::FontList& availableFonts() override;
    bool addFont(const UT_String& name, unsigned mask) override;
    int fixFontStyle(unsigned id, FontStyle_& style) override;
    int getFontInfo(unsigned id, FontStyle_ style, float size, const FontManager::SizeMetrics*& metrics,
        const FontManager::GenMetrix*& gen) override;
    int getGlyph(unsigned id, FontStyle_ style, unsigned short ch, float size,
        const FM_VectorGlyphSized*& glyph) override;
    int getKerning(unsigned id, FontStyle_ style, unsigned short first, unsigned short second, float size, int& dx,
        int& dy) override;

    static bool _bLibraryInitialized;

private:
    FontManagerWrap();

    struct Platform;
    struct KerningKey
    {
        unsigned long platformId;
        uint32_t pair;
        float size;
        bool operator==(const KerningKey& o) const
        {
            return platformId == o.platformId && pair == o.pair && size == o.size;
        }
    };
    struct KerningKeyHash
    {
        size_t operator()(const KerningKey& k) const;
    };
    // A font resolved once per id and style; the list only grows, so an id
    // keeps its name.
    struct Resolved
    {
        bool known = false;
        int error = 0;
        unsigned long platformId = 0;
        FM_Font* font = nullptr;
    };

    int buildGlyph(FM_Font& font, unsigned long platformId, unsigned short ch, float size,
        const FM_VectorGlyphSized*& glyph);
    int fontInfo(FM_Font& font, unsigned long platformId, float size, const FontManager::SizeMetrics*& metrics,
        const FontManager::GenMetrix*& gen);
    int kerning(unsigned long platformId, unsigned short first, unsigned short second, float size, int& dx, int& dy);
    Resolved* resolve(unsigned id, FontStyle_ style);

    std::unique_ptr<Platform> m_platform;
    std::map<std::pair<UT_String, int32_t>, unsigned long> m_fontTable;
    std::map<unsigned long, std::unique_ptr<FM_Font>> m_fontCache;
    bool m_loaded = false;
    FontManager::FontList m_availableFonts;
    std::set<UT_String> m_availableNames;
    std::vector<std::array<Resolved, 4>> m_resolved;
    std::unordered_map<KerningKey, std::pair<int, int>, KerningKeyHash> m_kerning;
    uint64_t m_glyphBuilds = 0;
};
