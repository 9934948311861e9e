#pragma once

#include "FontManager.h"

#include <map>
#include <unordered_map>

class FM_VectorGlyph;

// One face of one family: its glyphs by UTF-16 code unit and its size
// metrics by size, kept until exit.
class FM_Font
{
public:
    FM_Font(FontManager::FontStyle_ style, const FontManager::GenMetrix& metrics);
    FM_Font(const FM_Font&) = delete;
    FM_Font& operator=(const FM_Font&) = delete;
    ~FM_Font();

    FontManager::FontStyle_ style() const { return m_style; }
    const FontManager::GenMetrix& getMetrics() const { return m_metrics; }
    // Null when that size has no metrics yet.
    const FontManager::SizeMetrics* getSizeMetrics(float size) const;
    // False when that size exists.
    bool addMetrics(float size, int32_t xScale, int32_t yScale, int32_t ascent, int32_t descent);
    // The glyph slot, created empty.
    FM_VectorGlyph*& operator[](unsigned short ch);

private:
    FontManager::FontStyle_ m_style;
    FontManager::GenMetrix m_metrics;
    std::unordered_map<unsigned short, FM_VectorGlyph*> m_glyphs;
    std::map<float, FontManager::SizeMetrics> m_sizeMetrics;
};
