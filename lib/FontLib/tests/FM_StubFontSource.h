#pragma once

#include "FM_FontSource.h"
#include "FM_VectorGlyphSized.h"

#include <map>
#include <memory>
#include <utility>

// A font source for tests, benchmarks and the fuzzer: font 0 ("Stub") has all
// four styles and gives every character the same advance and a box glyph
// (spaces are empty), fixed metrics and the kerning pairs set by the test;
// font 1 ("Missing") is listed but not installed, so it draws the fallback
// glyph. Measurements in 1/64 point at 72 points, as the platform's.
class FM_StubFontSource : public FM_FontSource
{
public:
    static constexpr int32_t kAdvance = 1152; // 18 points
    static constexpr int32_t kAscent = 3840; // 60 points
    static constexpr int32_t kDescent = -1024; // 16 points

    FM_StubFontSource()
    {
        m_fonts = { { UT_String(u"Stub"), 15u }, { UT_String(u"Missing"), 15u } };
        m_metrics = { 147456, 147456, kAscent, kDescent };
    }

    // The kerning of a pair at any size, in 1/64 point of that size.
    void setKerning(unsigned short first, unsigned short second, int dx) { m_kerning[{ first, second }] = dx; }

    const FontManager::FontList& availableFonts() override { return m_fonts; }
    bool addFont(const UT_String& name, unsigned mask) override
    {
        for (const auto& f : m_fonts)
            if (f.first == name && f.second == mask)
                return false;
        m_fonts.emplace_back(name, mask);
        return true;
    }
    int fixFontStyle(unsigned id, FontManager::FontStyle_&) override
    {
        if (id >= m_fonts.size())
            return FontManager::eBadFontId;
        return id == 0 ? FontManager::eOK : FontManager::eNoStyle;
    }
    int getFontInfo(unsigned id, FontManager::FontStyle_, float, const FontManager::SizeMetrics*& metrics,
        const FontManager::GenMetrix*& gen) override
    {
        if (id >= m_fonts.size())
            return FontManager::eBadFontId;
        if (id != 0)
            return FontManager::eNoSuchFont;
        metrics = &m_metrics;
        gen = &m_gen;
        return FontManager::eOK;
    }
    int getGlyph(unsigned id, FontManager::FontStyle_, unsigned short ch, float size,
        const FM_VectorGlyphSized*& glyph) override
    {
        if (id >= m_fonts.size())
            return FontManager::eBadFontId;
        if (id != 0) {
            glyph = FM_VectorGlyphSized::getDullSquare();
            return FontManager::eOK;
        }
        std::unique_ptr<FM_VectorGlyphSized>& slot = m_glyphs[ch];
        if (!slot) {
            slot = std::make_unique<FM_VectorGlyphSized>(nullptr, size, kAdvance);
            if (ch != u' ') {
                slot->addMoveRec(64, 0);
                slot->addLineRec(kAdvance - 64, 0);
                slot->addLineRec(kAdvance - 64, 3200);
                slot->addLineRec(64, 3200);
                slot->addLineRec(64, 0);
            }
        }
        glyph = slot.get();
        return FontManager::eOK;
    }
    int getKerning(unsigned id, FontManager::FontStyle_, unsigned short first, unsigned short second, float,
        int& dx, int& dy) override
    {
        if (id >= m_fonts.size())
            return FontManager::eBadFontId;
        if (id != 0)
            return FontManager::eNoSuchFont;
        auto it = m_kerning.find({ first, second });
        dx = it == m_kerning.end() ? 0 : it->second;
        dy = 0;
        return FontManager::eOK;
    }

private:
    FontManager::FontList m_fonts;
    FontManager::SizeMetrics m_metrics;
    FontManager::GenMetrix m_gen;
    std::map<unsigned short, std::unique_ptr<FM_VectorGlyphSized>> m_glyphs;
    std::map<std::pair<unsigned short, unsigned short>, int> m_kerning;
};

// Installs a stub for the life of a scope.
class FM_StubFontScope
{
public:
    FM_StubFontScope() { FontManager::SetSource(&m_stub); }
    ~FM_StubFontScope() { FontManager::SetSource(nullptr); }
    FM_StubFontSource& stub() { return m_stub; }

private:
    FM_StubFontSource m_stub;
};
