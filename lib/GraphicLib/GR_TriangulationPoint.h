#pragma once

#include <cstdint>

#include "GR_Point2d.h"

// One point of the triangulator's input: its place on a contour ring and in
// the sweep order (from the highest point down; on equal y the smaller x
// first).
struct GR_TriangulationPoint
{
    GR_Point2d m_position;
    int32_t m_previous = -1;
    int32_t m_next = -1;
    int32_t m_above = -1;
    int32_t m_below = -1;
    bool m_coincident = false;

    GR_TriangulationPoint() = default;
    explicit GR_TriangulationPoint(const GR_Point2d& position)
        : m_position(position)
    { }
    GR_TriangulationPoint(double x, double y)
        : m_position(x, y)
    { }

    // Positions only: links and flags play no part.
    bool operator==(const GR_TriangulationPoint& o) const { return m_position == o.m_position; }
    // True when this point comes after o in the sweep.
    bool operator<(const GR_TriangulationPoint& o) const
    {
        return m_position.m_y < o.m_position.m_y
            || (m_position.m_y == o.m_position.m_y && m_position.m_x > o.m_position.m_x);
    }
    bool operator>(const GR_TriangulationPoint& o) const { return !(*this < o) && !(*this == o); }
    bool operator<=(const GR_TriangulationPoint& o) const { return *this < o || *this == o; }
};
