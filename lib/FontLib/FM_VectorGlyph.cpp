/*
 * Keeps one character's outlines in a map keyed by the exact float size; the outlines belong to
 * the character, so pointers from the look-up die with it.
 */
#include "FM_VectorGlyph.h"

#include "FM_VectorGlyphSized.h"

FM_VectorGlyph::FM_VectorGlyph(const FM_Font* font, unsigned short ch)
    : m_font(font)
    , m_char(ch)
{ }

FM_VectorGlyph::~FM_VectorGlyph()
{
    for (auto& [size, glyph] : m_sized)
        delete glyph;
}

FM_VectorGlyphSized* FM_VectorGlyph::operator[](float size) const
{
    auto it = m_sized.find(size);
    return it == m_sized.end() ? nullptr : it->second;
}

bool FM_VectorGlyph::addSizedGlyph(FM_VectorGlyphSized* glyph)
{
    if (!glyph)
        return false;
    return m_sized.emplace(glyph->size(), glyph).second;
}
