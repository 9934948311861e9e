/*
 * Joins and transforms axis-aligned boxes whose corners count only while the empty flag is off.
 */
#include "SP_Cube.h"

#include "VS_Matrix.h"

#include <algorithm>

void SP_Cube::Reset()
{
    m_min = VS_Vector();
    m_max = VS_Vector();
    m_empty = true;
}

SP_Cube SP_Cube::Union(const SP_Cube& other) const
{
    // An empty side is skipped, or its meaningless corners would be drawn into the result.
    if (m_empty)
        return other;
    if (other.m_empty)
        return *this;
    SP_Cube result;
    result.m_min = {std::min(m_min.m_x, other.m_min.m_x), std::min(m_min.m_y, other.m_min.m_y),
        std::min(m_min.m_z, other.m_min.m_z)};
    result.m_max = {std::max(m_max.m_x, other.m_max.m_x), std::max(m_max.m_y, other.m_max.m_y),
        std::max(m_max.m_z, other.m_max.m_z)};
    result.m_empty = false;
    return result;
}

void SP_Cube::TransformCube(const VS_Matrix& matrix)
{
    VS_Vector low;
    VS_Vector high;
    // Bits 0, 1 and 2 of i choose the high x, y and z: i = 5 gives max x, min y, max z. A rotation
    // can make any of the eight corners an extreme.
    for (int i = 0; i < 8; ++i) {
        const VS_Vector corner(
            (i & 1) ? m_max.m_x : m_min.m_x, (i & 2) ? m_max.m_y : m_min.m_y, (i & 4) ? m_max.m_z : m_min.m_z);
        const VS_Vector t = matrix.TransformVector(corner);
        if (i == 0) {
            low = t;
            high = t;
            continue;
        }
        low = {std::min(low.m_x, t.m_x), std::min(low.m_y, t.m_y), std::min(low.m_z, t.m_z)};
        high = {std::max(high.m_x, t.m_x), std::max(high.m_y, t.m_y), std::max(high.m_z, t.m_z)};
    }
    // Stored after the loop, because every pass still reads the old corners.
    m_min = low;
    m_max = high;
}
