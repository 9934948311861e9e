#pragma once

#include <map>

class FM_Font;
class FM_VectorGlyphSized;

// One character of one font: its outlines by size, built on first use.
class FM_VectorGlyph
{
public:
    FM_VectorGlyph(const FM_Font* font, unsigned short ch);
    FM_VectorGlyph(const FM_VectorGlyph&) = delete;
    FM_VectorGlyph& operator=(const FM_VectorGlyph&) = delete;
    ~FM_VectorGlyph();

    const FM_Font* font() const { return m_font; }
    unsigned short character() const { return m_char; }

    // Null when that size was not built.
    FM_VectorGlyphSized* operator[](float size) const;
    // Takes ownership; false (and nothing taken) when the size exists or the
    // glyph is null.
    bool addSizedGlyph(FM_VectorGlyphSized* glyph);

private:
    const FM_Font* m_font;
    unsigned short m_char;
    std::map<float, FM_VectorGlyphSized*> m_sized;
};
