#pragma once

#include "VS_Vector.h"

class VS_Matrix;

// The axis-aligned box around pegs, elements and cameras in scene space.
// While empty, the corners mean nothing.
class SP_Cube
{
public:
    SP_Cube() = default;
    SP_Cube(const SP_Cube&) = default;
    // Field by field: a copy as one block is made of overlapping wide
    // stores, from which the fields read right after (a cube handed back
    // and then read) cannot be forwarded.
    SP_Cube& operator=(const SP_Cube& other)
    {
        m_min = other.m_min;
        m_max = other.m_max;
        m_empty = other.m_empty;
        return *this;
    }

    void Reset();
    bool IsEmpty() const { return m_empty; }
    void GetMinCorner(VS_Vector& corner) const { corner = m_min; }
    void GetMaxCorner(VS_Vector& corner) const { corner = m_max; }
    // An empty cube becomes the point itself. Inline: a composed frame
    // grows its cube by every element and peg.
    void ExtendToInclude(const VS_Vector& v)
    {
        if (m_empty) {
            m_min = v;
            m_max = v;
            m_empty = false;
            return;
        }
        m_min = {Min(m_min.m_x, v.m_x), Min(m_min.m_y, v.m_y), Min(m_min.m_z, v.m_z)};
        m_max = {Max(m_max.m_x, v.m_x), Max(m_max.m_y, v.m_y), Max(m_max.m_z, v.m_z)};
    }
    // Extends by both corners; a cube that already holds something keeps it.
    void SetFromCorners(const VS_Vector& a, const VS_Vector& b)
    {
        ExtendToInclude(a);
        ExtendToInclude(b);
    }
    SP_Cube Union(const SP_Cube& other) const;
    // The box around the eight transformed corners. The empty flag is left
    // as it is.
    void TransformCube(const VS_Matrix& matrix);

private:
    // std::min and std::max, the same comparisons (a NaN keeps what the
    // comparison keeps).
    static float Min(float a, float b) { return b < a ? b : a; }
    static float Max(float a, float b) { return a < b ? b : a; }

    VS_Vector m_min;
    VS_Vector m_max;
    bool m_empty = true;
};
