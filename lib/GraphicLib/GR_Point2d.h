#pragma once

#include "GR_Vector2d.h"

// A point of the drawing plane, in drawing units.
struct GR_Point2d
{
    double m_x = 0.0;
    double m_y = 0.0;

    constexpr GR_Point2d() = default;
    constexpr GR_Point2d(double x, double y)
        : m_x(x)
        , m_y(y)
    { }

    constexpr GR_Point2d operator+(const GR_Vector2d& v) const { return {m_x + v.m_x, m_y + v.m_y}; }
    constexpr GR_Point2d operator-(const GR_Vector2d& v) const { return {m_x - v.m_x, m_y - v.m_y}; }
    constexpr GR_Vector2d operator-(const GR_Point2d& p) const { return {m_x - p.m_x, m_y - p.m_y}; }
    constexpr GR_Point2d& operator+=(const GR_Vector2d& v)
    {
        m_x += v.m_x;
        m_y += v.m_y;
        return *this;
    }
    constexpr GR_Point2d& operator-=(const GR_Vector2d& v)
    {
        m_x -= v.m_x;
        m_y -= v.m_y;
        return *this;
    }
    // Exact comparison of both coordinates.
    constexpr bool operator==(const GR_Point2d&) const = default;

    double GetDistance(const GR_Point2d& p) const;
    double GetDistance() const;
    constexpr double GetDistanceSq(const GR_Point2d& p) const { return (*this - p).Dot(*this - p); }
    constexpr GR_Vector2d GetVector() const { return {m_x, m_y}; }

    // Each coordinate to the nearest multiple of step (halves upwards).
    GR_Point2d& Round(double step);
    // Each coordinate onto the grid on the side the direction points to:
    // upwards where its component is positive, downwards otherwise.
    GR_Point2d& Round(const GR_Vector2d& direction, double step);

    // wa a + wb b + (1 - wa - wb) c, per coordinate.
    static GR_Point2d Interpolate(const GR_Point2d& a, double wa, const GR_Point2d& b, double wb, const GR_Point2d& c);

    struct PointLessXY
    {
        bool operator()(const GR_Point2d& a, const GR_Point2d& b) const
        {
            return a.m_x < b.m_x || (a.m_x == b.m_x && a.m_y < b.m_y);
        }
    };
    struct PointLessYX
    {
        bool operator()(const GR_Point2d& a, const GR_Point2d& b) const
        {
            return a.m_y < b.m_y || (a.m_y == b.m_y && a.m_x < b.m_x);
        }
    };
};
