/*
 * Builds, combines, inverts and compares affine maps that act on row vectors. Multiply is the
 * core: both product operators use it, and Translate, Scale and Rotate create a simple map and
 * multiply it on the right, so a chain of calls takes effect in the order written.
 */
#include "GR_Matrix2x3.h"

#include <bit>
#include <cmath>
#include <cstdint>

bool GR_Matrix2x3::operator==(const GR_Matrix2x3& m) const
{
    // Comparing bits makes a NaN equal to an identical NaN, which == on doubles would not.
    const auto same = [](double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); };
    return same(m_xAxis.m_x, m.m_xAxis.m_x) && same(m_xAxis.m_y, m.m_xAxis.m_y) && same(m_yAxis.m_x, m.m_yAxis.m_x)
        && same(m_yAxis.m_y, m.m_yAxis.m_y) && same(m_origin.m_x, m.m_origin.m_x) && same(m_origin.m_y, m.m_origin.m_y);
}

bool GR_Matrix2x3::IsIdentity() const
{
    // Plain comparison accepts -0.0, so a matrix can pass this test and still differ from a
    // default one under operator==.
    return m_xAxis.m_x == 1.0 && m_xAxis.m_y == 0.0 && m_yAxis.m_x == 0.0 && m_yAxis.m_y == 1.0 && m_origin.m_x == 0.0
        && m_origin.m_y == 0.0;
}

GR_Matrix2x3& GR_Matrix2x3::Identity()
{
    *this = GR_Matrix2x3();
    return *this;
}

void GR_Matrix2x3::Multiply(const GR_Matrix2x3& first, const GR_Matrix2x3& second)
{
    // Computed into a local so that either factor may be this object.
    const double a1 = first.m_xAxis.m_x, b1 = first.m_xAxis.m_y;
    const double c1 = first.m_yAxis.m_x, d1 = first.m_yAxis.m_y;
    const double e1 = first.m_origin.m_x, f1 = first.m_origin.m_y;
    const double a2 = second.m_xAxis.m_x, b2 = second.m_xAxis.m_y;
    const double c2 = second.m_yAxis.m_x, d2 = second.m_yAxis.m_y;
    const double e2 = second.m_origin.m_x, f2 = second.m_origin.m_y;
    // The first factor's axes and origin are carried through the second; only the origin also
    // gains the second's translation. Scaling by 2 and then translating by (3, 0) gives origin x 3
    // and sends x = 1 to 5; in the opposite order the origin becomes 6 and 1 goes to 8.
    m_xAxis = {a1 * a2 + b1 * c2, a1 * b2 + b1 * d2};
    m_yAxis = {c1 * a2 + d1 * c2, c1 * b2 + d1 * d2};
    m_origin = {e1 * a2 + f1 * c2 + e2, e1 * b2 + f1 * d2 + f2};
}

GR_Matrix2x3 GR_Matrix2x3::operator*(const GR_Matrix2x3& m) const
{
    GR_Matrix2x3 result;
    result.Multiply(*this, m);
    return result;
}

GR_Matrix2x3& GR_Matrix2x3::operator*=(const GR_Matrix2x3& m)
{
    Multiply(*this, m);
    return *this;
}

bool GR_Matrix2x3::MatrixInverse(const GR_Matrix2x3& m)
{
    const double det = m.Determinant();
    // Only an exact zero is refused; a tiny determinant passes and yields very large entries.
    if (det == 0.0)
        return false;
    const double a = m.m_xAxis.m_x, b = m.m_xAxis.m_y;
    const double c = m.m_yAxis.m_x, d = m.m_yAxis.m_y;
    const double e = m.m_origin.m_x, f = m.m_origin.m_y;
    m_xAxis = {d / det, -b / det};
    m_yAxis = {-c / det, a / det};
    // This is the negated origin taken through the inverted axes. For scale 2 and origin (6, 0),
    // det is 4 and x becomes (0 - 2 * 6) / 4 = -3, so 8 maps back to 8 * 0.5 - 3 = 1.
    m_origin = {(c * f - d * e) / det, (b * e - a * f) / det};
    return true;
}

GR_Matrix2x3 GR_Matrix2x3::CreateTranslate(const GR_Vector2d& v)
{
    return GR_Matrix2x3({1.0, 0.0}, {0.0, 1.0}, v.GetPoint());
}

GR_Matrix2x3 GR_Matrix2x3::CreateScale(const GR_Vector2d& s)
{
    return GR_Matrix2x3({s.m_x, 0.0}, {0.0, s.m_y}, {});
}

GR_Matrix2x3 GR_Matrix2x3::CreateRotate(double angle)
{
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    // A positive angle turns the x axis towards the y axis: a quarter turn sends (1, 0) to about
    // (0, 1).
    return GR_Matrix2x3({c, s}, {-s, c}, {});
}

GR_Matrix2x3& GR_Matrix2x3::Translate(const GR_Vector2d& v)
{
    return *this *= CreateTranslate(v);
}

GR_Matrix2x3& GR_Matrix2x3::Scale(const GR_Vector2d& s)
{
    // The existing origin is scaled too, since the new step acts on the whole earlier map.
    return *this *= CreateScale(s);
}

GR_Matrix2x3& GR_Matrix2x3::Rotate(double angle)
{
    return *this *= CreateRotate(angle);
}
