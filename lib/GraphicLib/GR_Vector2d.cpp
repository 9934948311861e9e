/*
 * Does the plane vector work that needs roots, trigonometry or rounding, and the ordering by
 * angle. Normalize, Rotate and Project assign the result of their const counterparts. Divisors are
 * tested for zero first, so a zero vector gives zeros instead of NaN.
 */
#include "GR_Vector2d.h"

#include <cmath>

#include "GR_Point2d.h"
#include "UT_Point.h"

double GR_Vector2d::GetLength() const
{
    return std::sqrt(Dot(*this));
}

GR_Vector2d& GR_Vector2d::SetLength(double length)
{
    const double current = GetLength();
    if (current != 0.0) {
        const double f = length / current;
        m_x *= f;
        m_y *= f;
    }
    return *this;
}

GR_Vector2d GR_Vector2d::GetNormalizedVector() const
{
    const double length = GetLength();
    if (length == 0.0)
        return {};
    return {m_x / length, m_y / length};
}

GR_Vector2d& GR_Vector2d::Normalize()
{
    *this = GetNormalizedVector();
    return *this;
}

double GR_Vector2d::GetRadian() const
{
    if (IsZero())
        return 0.0;
    return std::atan2(m_y, m_x);
}

GR_Vector2d& GR_Vector2d::SetRadian(double angle)
{
    // Read before the components are overwritten; a zero vector therefore stays zero at any angle.
    const double length = GetLength();
    m_x = length * std::cos(angle);
    m_y = length * std::sin(angle);
    return *this;
}

GR_Vector2d GR_Vector2d::GetRotatedVector(double angle) const
{
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    return {m_x * c - m_y * s, m_x * s + m_y * c};
}

GR_Vector2d& GR_Vector2d::Rotate(double angle)
{
    *this = GetRotatedVector(angle);
    return *this;
}

double GR_Vector2d::GetSin(const GR_Vector2d& other) const
{
    // The product of both squared lengths needs a single root. For (3, 4) and (1, 0) it is 25,
    // giving -4 / 5 = -0.8, negative because other lies clockwise.
    const double product = Dot(*this) * other.Dot(other);
    if (product == 0.0)
        return 0.0;
    return Cross(other) / std::sqrt(product);
}

double GR_Vector2d::GetCos(const GR_Vector2d& other) const
{
    const double product = Dot(*this) * other.Dot(other);
    if (product == 0.0)
        return 0.0;
    return Dot(other) / std::sqrt(product);
}

double GR_Vector2d::GetProjectedRatio(const GR_Vector2d& onto) const
{
    // The squared length makes the ratio a multiple of onto: (3, 4) onto (2, 0) gives 6 / 4 = 1.5.
    const double l = onto.Dot(onto);
    if (l == 0.0)
        return 0.0;
    return Dot(onto) / l;
}

GR_Vector2d GR_Vector2d::GetProjectedVector(const GR_Vector2d& onto) const
{
    return onto * GetProjectedRatio(onto);
}

GR_Vector2d& GR_Vector2d::Project(const GR_Vector2d& onto)
{
    *this = GetProjectedVector(onto);
    return *this;
}

GR_Point2d GR_Vector2d::GetPoint() const
{
    return {m_x, m_y};
}

void GR_Vector2d::RoundToUTPoint(UT_Point& out) const
{
    // Halves round up, so -2.5 becomes -2; the rounded values must fit an int.
    out = UT_Point(static_cast<int>(std::floor(m_x + 0.5)), static_cast<int>(std::floor(m_y + 0.5)));
}

bool GR_Vector2d::VectorLessSignedAngle::operator()(const GR_Vector2d& a, const GR_Vector2d& b) const
{
    // Angles below the x axis are negative and come first. Within one half plane they differ by
    // less than pi, so the sign of the cross product orders them.
    if (a.m_y < 0.0)
        return b.m_y < 0.0 ? a.Cross(b) > 0.0 : true;
    if (a.m_y > 0.0)
        return b.m_y < 0.0 ? false : a.Cross(b) > 0.0;
    // a on the x axis: angle 0 or pi.
    if (b.m_y < 0.0)
        return false;
    // Angle 0 comes before the upper half plane, pi after it.
    if (b.m_y > 0.0)
        return a.m_x > 0.0;
    return a.m_x > 0.0 && b.m_x < 0.0;
}

