#pragma once

#include "VS_Vector.h"

class VS_Matrix;

// The axis-aligned box around pegs, elements and cameras in scene space.
// While empty, the corners mean nothing.
class SP_Cube
{
public:
    SP_Cube() = default;

    void Reset();
    bool IsEmpty() const { return m_empty; }
    void GetMinCorner(VS_Vector& corner) const { corner = m_min; }
    void GetMaxCorner(VS_Vector& corner) const { corner = m_max; }
    // An empty cube becomes the point itself.
    void ExtendToInclude(const VS_Vector& v);
    // Extends by both corners; a cube that already holds something keeps it.
    void SetFromCorners(const VS_Vector& a, const VS_Vector& b);
    SP_Cube Union(const SP_Cube& other) const;
    // The box around the eight transformed corners. The empty flag is left
    // as it is.
    void TransformCube(const VS_Matrix& matrix);

private:
    VS_Vector m_min;
    VS_Vector m_max;
    bool m_empty = true;
};
