/*
 * Holds four edges as plain doubles and derives size and centre from them on each call.
 */
#pragma once

#include <utility>

// A rectangle of doubles: left, top, right, bottom.
class CDRect
{
public:
    CDRect() = default;
    CDRect(double left, double top, double right, double bottom)
        : m_left(left)
        , m_top(top)
        , m_right(right)
        , m_bottom(bottom)
    { }

    void SetRect(double left, double top, double right, double bottom)
    {
        m_left = left;
        m_top = top;
        m_right = right;
        m_bottom = bottom;
    }
    void SetRectEmpty() { SetRect(0.0, 0.0, 0.0, 0.0); }
    // The edges are not put in order, so a right edge smaller than the left gives a negative
    // width.
    double Width() const { return m_right - m_left; }
    double Height() const { return m_bottom - m_top; }
    std::pair<double, double> Size() const { return {Width(), Height()}; }
    // Edges 0, 0, 10, 4 give the centre (5, 2).
    std::pair<double, double> CenterPoint() const { return {(m_left + m_right) * 0.5, (m_top + m_bottom) * 0.5}; }

    double m_left = 0.0;
    double m_top = 0.0;
    double m_right = 0.0;
    double m_bottom = 0.0;
};
