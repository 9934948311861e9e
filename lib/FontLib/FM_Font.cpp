/*
 * Stores the glyphs and size metrics of one face. The glyph map holds raw pointers that the
 * destructor deletes, so a glyph put into a slot belongs to the font from then on.
 */
#include "FM_Font.h"

#include "FM_VectorGlyph.h"

FM_Font::FM_Font(FontManager::FontStyle_ style, const FontManager::GenMetrix& metrics)
    : m_style(style)
    , m_metrics(metrics)
{ }

FM_Font::~FM_Font()
{
    for (auto& [ch, glyph] : m_glyphs)
        delete glyph;
}

const FontManager::SizeMetrics* FM_Font::getSizeMetrics(float size) const
{
    auto it = m_sizeMetrics.find(size);
    return it == m_sizeMetrics.end() ? nullptr : &it->second;
}

bool FM_Font::addMetrics(float size, int32_t xScale, int32_t yScale, int32_t ascent, int32_t descent)
{
    // emplace leaves an existing entry untouched, so the first metrics given for a size stay.
    return m_sizeMetrics.emplace(size, FontManager::SizeMetrics { xScale, yScale, ascent, descent }).second;
}

FM_VectorGlyph*& FM_Font::operator[](unsigned short ch)
{
    return m_glyphs[ch];
}
