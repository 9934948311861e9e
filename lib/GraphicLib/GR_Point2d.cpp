/*
 * Distance, grid rounding and weighted blending for points.
 */
#include "GR_Point2d.h"

#include <cmath>

double GR_Point2d::GetDistance(const GR_Point2d& p) const
{
    return (*this - p).GetLength();
}

double GR_Point2d::GetDistance() const
{
    return GetVector().GetLength();
}

GR_Point2d& GR_Point2d::Round(double step)
{
    // With step 0.5, 1.25 becomes 1.5 and -1.25 becomes -1. The step must not be 0.
    m_x = std::floor(m_x / step + 0.5) * step;
    m_y = std::floor(m_y / step + 0.5) * step;
    return *this;
}

GR_Point2d& GR_Point2d::Round(const GR_Vector2d& direction, double step)
{
    // With step 10, 12 goes to 20 for a positive component, otherwise to 10; 20 itself stays.
    m_x = (direction.m_x > 0.0 ? std::ceil(m_x / step) : std::floor(m_x / step)) * step;
    m_y = (direction.m_y > 0.0 ? std::ceil(m_y / step) : std::floor(m_y / step)) * step;
    return *this;
}

GR_Point2d GR_Point2d::Interpolate(const GR_Point2d& a, double wa, const GR_Point2d& b, double wb, const GR_Point2d& c)
{
    const double wc = 1.0 - wa - wb;
    return {wa * a.m_x + wb * b.m_x + wc * c.m_x, wa * a.m_y + wb * b.m_y + wc * c.m_y};
}
