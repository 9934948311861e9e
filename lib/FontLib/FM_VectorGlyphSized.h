#pragma once

#include "FM_Box.h"
#include "FM_VectorGlyph.h"
#include "FM_const_StrokeIterator.h"
#include "FontManager.h"

#include <cstdint>
#include <vector>

// A character's outline at one size: its advance, the bounds of all its
// points (control points included) and its records in 1/64 point, y up.
class FM_VectorGlyphSized : public FM_VectorGlyph
{
public:
    FM_VectorGlyphSized(const FM_VectorGlyph* parent, float size, int32_t advance);

    float size() const { return m_size; }
    const FM_VectorGlyph* parent() const { return m_parent; }
    int32_t advance() const { return m_advance; }
    const FM_Box& box() const { return m_box; }
    bool isEmpty() const { return m_records.empty(); }

    FM_const_StrokeIterator strokeBegin() const;
    FM_const_StrokeIterator strokeEnd() const;
    void getGlyphInfo(FontManager::GlyphInfo& info) const { info.advance = m_advance; }

    void addMoveRec(int32_t x, int32_t y);
    void addLineRec(int32_t x, int32_t y);
    void addConicRec(int32_t cx, int32_t cy, int32_t x, int32_t y);
    void addCubicRec(int32_t c1x, int32_t c1y, int32_t c2x, int32_t c2y, int32_t x, int32_t y);
    // The box always comes from the points.
    void setBox(const FM_Box&) { }

    // The outlined box that stands for a glyph that cannot be built.
    static const FM_VectorGlyphSized* getDullSquare();
    static void buildDullSquare();
    static void destroyDullSquare();

private:
    void addPoint(int32_t x, int32_t y);

    float m_size;
    const FM_VectorGlyph* m_parent;
    int32_t m_advance;
    FM_Box m_box;
    std::vector<int32_t> m_records;

    static FM_VectorGlyphSized* _pDullSquare;
};
