#pragma once

#include <algorithm>

// The bounds of a glyph's outline points in 1/64 point. The font library lies
// below the geometry kernel, so it keeps a box of its own; an empty box has
// no points.
struct FM_Box
{
    double m_xMin = 0.0;
    double m_yMin = 0.0;
    double m_xMax = 0.0;
    double m_yMax = 0.0;
    bool m_empty = true;

    void Add(double x, double y)
    {
        if (m_empty) {
            m_xMin = m_xMax = x;
            m_yMin = m_yMax = y;
            m_empty = false;
            return;
        }
        m_xMin = std::min(m_xMin, x);
        m_xMax = std::max(m_xMax, x);
        m_yMin = std::min(m_yMin, y);
        m_yMax = std::max(m_yMax, y);
    }
    double Width() const { return m_empty ? 0.0 : m_xMax - m_xMin; }
    double Height() const { return m_empty ? 0.0 : m_yMax - m_yMin; }
    double Perimeter() const { return 2.0 * (Width() + Height()); }
};
