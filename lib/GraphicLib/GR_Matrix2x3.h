#pragma once

#include "GR_Point2d.h"
#include "GR_Vector2d.h"

// An affine map of the plane with points as row vectors: the images of the
// two unit axes and the translation. A product applies its left factor
// first.
class GR_Matrix2x3
{
public:
    GR_Vector2d m_xAxis {1.0, 0.0};
    GR_Vector2d m_yAxis {0.0, 1.0};
    GR_Point2d m_origin;

    GR_Matrix2x3() = default;
    GR_Matrix2x3(const GR_Vector2d& xAxis, const GR_Vector2d& yAxis, const GR_Point2d& origin)
        : m_xAxis(xAxis)
        , m_yAxis(yAxis)
        , m_origin(origin)
    { }

    // Bit for bit: 0.0 and -0.0 differ.
    bool operator==(const GR_Matrix2x3& m) const;
    bool IsIdentity() const;
    double Determinant() const { return m_xAxis.m_x * m_yAxis.m_y - m_xAxis.m_y * m_yAxis.m_x; }
    GR_Matrix2x3& Identity();

    // this = first followed by second. Either factor may be this object.
    void Multiply(const GR_Matrix2x3& first, const GR_Matrix2x3& second);
    GR_Matrix2x3 operator*(const GR_Matrix2x3& m) const;
    GR_Matrix2x3& operator*=(const GR_Matrix2x3& m);
    // False, and this unchanged, when m's determinant is exactly 0. m may be
    // this object.
    bool MatrixInverse(const GR_Matrix2x3& m);

    GR_Point2d Transform(const GR_Point2d& p) const
    {
        return {p.m_x * m_xAxis.m_x + p.m_y * m_yAxis.m_x + m_origin.m_x,
            p.m_x * m_xAxis.m_y + p.m_y * m_yAxis.m_y + m_origin.m_y};
    }
    GR_Vector2d Transform(const GR_Vector2d& v) const
    {
        return {v.m_x * m_xAxis.m_x + v.m_y * m_yAxis.m_x, v.m_x * m_xAxis.m_y + v.m_y * m_yAxis.m_y};
    }

    static GR_Matrix2x3 CreateTranslate(const GR_Vector2d& v);
    static GR_Matrix2x3 CreateScale(const GR_Vector2d& s);
    static GR_Matrix2x3 CreateRotate(double angle);
    // Each applies the new step after the existing transform.
    GR_Matrix2x3& Translate(const GR_Vector2d& v);
    GR_Matrix2x3& Scale(const GR_Vector2d& s);
    GR_Matrix2x3& Rotate(double angle);
};
