/*
 * Stores one outline as a flat run of integers, a kind followed by its points for each record, and
 * widens the bounds with every point added. The add calls append records in drawing order and the
 * stroke iterators walk that same storage, so adding a record can leave earlier iterators
 * dangling. One shared fallback outline is built on demand and kept until it is destroyed.
 */
#include "FM_VectorGlyphSized.h"

FM_VectorGlyphSized* FM_VectorGlyphSized::_pDullSquare = nullptr;

FM_VectorGlyphSized::FM_VectorGlyphSized(const FM_VectorGlyph* parent, float size, int32_t advance)
    : FM_VectorGlyph(parent ? parent->font() : nullptr, parent ? parent->character() : 0)
    , m_size(size)
    , m_parent(parent)
    , m_advance(advance)
{ }

FM_const_StrokeIterator FM_VectorGlyphSized::strokeBegin() const
{
    const int32_t* end = m_records.data() + m_records.size();
    return FM_const_StrokeIterator(m_records.data(), end);
}

FM_const_StrokeIterator FM_VectorGlyphSized::strokeEnd() const
{
    // With no records both iterators stand at the same place, so a walk does nothing.
    const int32_t* end = m_records.data() + m_records.size();
    return FM_const_StrokeIterator(end, end);
}

void FM_VectorGlyphSized::addPoint(int32_t x, int32_t y)
{
    m_records.push_back(x);
    m_records.push_back(y);
    m_box.Add(x, y);
}

void FM_VectorGlyphSized::addMoveRec(int32_t x, int32_t y)
{
    m_records.push_back(FM_const_StrokeIterator::eMove);
    addPoint(x, y);
}

void FM_VectorGlyphSized::addLineRec(int32_t x, int32_t y)
{
    m_records.push_back(FM_const_StrokeIterator::eLine);
    addPoint(x, y);
}

void FM_VectorGlyphSized::addConicRec(int32_t cx, int32_t cy, int32_t x, int32_t y)
{
    m_records.push_back(FM_const_StrokeIterator::eConic);
    addPoint(cx, cy);
    addPoint(x, y);
}

void FM_VectorGlyphSized::addCubicRec(int32_t c1x, int32_t c1y, int32_t c2x, int32_t c2y, int32_t x, int32_t y)
{
    m_records.push_back(FM_const_StrokeIterator::eCubic);
    addPoint(c1x, c1y);
    addPoint(c2x, c2y);
    addPoint(x, y);
}

const FM_VectorGlyphSized* FM_VectorGlyphSized::getDullSquare()
{
    if (!_pDullSquare)
        buildDullSquare();
    return _pDullSquare;
}

void FM_VectorGlyphSized::buildDullSquare()
{
    if (_pDullSquare)
        return;
    auto* square = new FM_VectorGlyphSized(nullptr, 72.0f, 2112);
    const int32_t outer[][2] = { { 64, 0 }, { 1848, 0 }, { 1848, 4032 }, { 64, 4032 }, { 64, 0 } };
    // Each contour returns to its first point, and the inner one runs the opposite way, so a
    // non-zero winding fill leaves a hole. The frame is 443 - 64 = 379 units thick at the sides.
    const int32_t inner[][2] = { { 443, 387 }, { 443, 3645 }, { 1469, 3645 }, { 1469, 387 }, { 443, 387 } };
    for (const auto* contour : { outer, inner }) {
        square->addMoveRec(contour[0][0], contour[0][1]);
        for (int i = 1; i < 5; ++i)
            square->addLineRec(contour[i][0], contour[i][1]);
    }
    _pDullSquare = square;
}

void FM_VectorGlyphSized::destroyDullSquare()
{
    delete _pDullSquare;
    _pDullSquare = nullptr;
}
