#pragma once

#include "GR_Constants.h"
#include "GR_Point2d.h"

struct GR_Rect2d;
class UT_Rect;

// An axis-aligned box whose four sides are each open or closed, so that
// pieces cut from one curve can be tested against each other without
// counting a shared cut point twice. While not empty, m_min <= m_max.
struct GR_Box2d
{
    bool m_empty = true;
    GR_Point2d m_min;
    GR_Point2d m_max;
    GR_Constants::Boundary m_minXBoundary = GR_Constants::Closed;
    GR_Constants::Boundary m_minYBoundary = GR_Constants::Closed;
    GR_Constants::Boundary m_maxXBoundary = GR_Constants::Closed;
    GR_Constants::Boundary m_maxYBoundary = GR_Constants::Closed;

    bool IsEmpty() const { return m_empty; }

    double GetWidth() const { return m_empty ? 0.0 : m_max.m_x - m_min.m_x; }
    double GetHeight() const { return m_empty ? 0.0 : m_max.m_y - m_min.m_y; }
    double GetPerimeter() const { return m_empty ? 0.0 : 2.0 * ((m_max.m_x - m_min.m_x) + (m_max.m_y - m_min.m_y)); }
    double GetArea() const { return m_empty ? 0.0 : (m_max.m_x - m_min.m_x) * (m_max.m_y - m_min.m_y); }
    GR_Point2d GetCenter() const;
    // Each value passes through float precision.
    GR_Rect2d GetRect() const;
    UT_Rect GetIntegerRect() const;

    GR_Box2d& AddClosed(const GR_Point2d& p);
    GR_Box2d& AddOpen(const GR_Point2d& p);
    GR_Box2d& Add(const GR_Point2d& p, GR_Constants::Boundary kind)
    {
        return kind == GR_Constants::Closed ? AddClosed(p) : AddOpen(p);
    }
    // An empty argument is ignored: its corners hold no content.
    GR_Box2d& Add(const GR_Box2d& b);
    GR_Box2d& Enlarge(double margin);

    bool IsIntersecting(const GR_Box2d& b) const;
    bool IsContaining(const GR_Point2d& p) const;
    bool IsContaining(const GR_Box2d& b) const;
    // 0 inside and for an empty box; side kinds play no part.
    double GetDistance(const GR_Point2d& p) const;
    double GetDistanceSq(const GR_Point2d& p) const;
    GR_Point2d GetClip(const GR_Point2d& p) const;
    void SetPoints(const GR_Point2d& min, const GR_Point2d& max);
};
