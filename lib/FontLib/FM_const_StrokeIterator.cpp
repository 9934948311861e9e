/*
 * Decodes one outline record at a time: load copies the record at the current position, and the
 * increment steps over it and loads the next.
 */
#include "FM_const_StrokeIterator.h"

#include <cstdio>

namespace {

// Coordinates after the kind, by kind; 0 for an unknown kind.
int CoordCount(int32_t kind)
{
    switch (kind) {
    case FM_const_StrokeIterator::eMove:
    case FM_const_StrokeIterator::eLine:
        return 2;
    case FM_const_StrokeIterator::eConic:
        return 4;
    case FM_const_StrokeIterator::eCubic:
        return 6;
    default:
        return 0;
    }
}

} // namespace

FM_const_StrokeIterator::FM_const_StrokeIterator(const int32_t* pos, const int32_t* end)
    : m_pos(pos)
    , m_end(end)
{
    load();
}

int FM_const_StrokeIterator::pointCount() const
{
    return m_kind < 0 ? 0 : CoordCount(m_kind) / 2;
}

void FM_const_StrokeIterator::load()
{
    m_kind = -1;
    if (!m_pos || m_pos >= m_end)
        return;
    const int n = CoordCount(*m_pos);
    if (n == 0 || m_end - m_pos < n + 1) {
        // A negative kind becomes 99 so that a bad record is not taken for the end, which is -1.
        m_kind = *m_pos < 0 ? 99 : *m_pos;
        return;
    }
    m_kind = *m_pos;
    for (int i = 0; i < n; ++i)
        m_coords[i] = m_pos[1 + i];
}

FM_const_StrokeIterator& FM_const_StrokeIterator::operator++()
{
    if (!m_pos || m_pos >= m_end)
        return *this;
    const int n = m_kind < 0 ? 0 : CoordCount(m_kind);
    if (n == 0 || m_end - m_pos < n + 1) {
        std::fputs("FM_const_StrokeIterator::operator ++: BAD StrokeType\n", stderr);
        // Iterators compare by position alone, so jumping to the end stops the caller's loop.
        m_pos = m_end;
        m_kind = -1;
        return *this;
    }
    // A quadratic has 4 coordinates, so the next record starts 5 integers on.
    m_pos += n + 1;
    load();
    return *this;
}
