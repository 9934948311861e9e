/*
 * Implements an axis-aligned box whose four sides are each open or closed, together with an empty
 * state. Points and boxes are added to grow it, and each side that moves takes over the kind of
 * what moved it. The intersection and containment tests respect these kinds, whereas distances and
 * clipping use the coordinates alone. While the box is empty its corners carry no meaning, so the
 * growing functions and these queries look at m_empty first.
 */
#include "GR_Box2d.h"

#include <algorithm>
#include <cmath>

#include "GR_Rect2d.h"
#include "UT_Point.h"
#include "UT_Rect.h"

namespace {
constexpr GR_Constants::Boundary Closed = GR_Constants::Closed;
constexpr GR_Constants::Boundary Open = GR_Constants::Open;
} // namespace

GR_Point2d GR_Box2d::GetCenter() const
{
    return {(m_min.m_x + m_max.m_x) / 2.0, (m_min.m_y + m_max.m_y) / 2.0};
}

GR_Rect2d GR_Box2d::GetRect() const
{
    return GR_Rect2d(static_cast<float>(m_min.m_x), static_cast<float>(m_min.m_y), static_cast<float>(m_max.m_x),
        static_cast<float>(m_max.m_y));
}

UT_Rect GR_Box2d::GetIntegerRect() const
{
    // Rounding goes outwards so that the integer rectangle covers the whole box: -1.2 to 3.1
    // becomes -2 to 4. The rounded values must fit an int.
    return UT_Rect(UT_Point(static_cast<int>(std::floor(m_min.m_x)), static_cast<int>(std::floor(m_min.m_y))),
        UT_Point(static_cast<int>(std::ceil(m_max.m_x)), static_cast<int>(std::ceil(m_max.m_y))));
}

GR_Box2d& GR_Box2d::AddClosed(const GR_Point2d& p)
{
    if (m_empty) {
        m_empty = false;
        m_min = m_max = p;
        m_minXBoundary = m_minYBoundary = m_maxXBoundary = m_maxYBoundary = Closed;
        return *this;
    }
    // Each side on its own: a point on an open side closes it.
    if (p.m_x <= m_min.m_x) {
        m_min.m_x = p.m_x;
        m_minXBoundary = Closed;
    }
    if (p.m_y <= m_min.m_y) {
        m_min.m_y = p.m_y;
        m_minYBoundary = Closed;
    }
    // This is not an else branch of the low side, because one point can lie on both: in a box
    // opened at the single x 5, adding a closed 5 has to close the left and the right side.
    if (p.m_x >= m_max.m_x) {
        m_max.m_x = p.m_x;
        m_maxXBoundary = Closed;
    }
    if (p.m_y >= m_max.m_y) {
        m_max.m_y = p.m_y;
        m_maxYBoundary = Closed;
    }
    return *this;
}

GR_Box2d& GR_Box2d::AddOpen(const GR_Point2d& p)
{
    if (m_empty) {
        m_empty = false;
        m_min = m_max = p;
        // A box made from one open point is no longer empty, yet it contains nothing, not even
        // that point; it only fixes where later points extend from.
        m_minXBoundary = m_minYBoundary = m_maxXBoundary = m_maxYBoundary = Open;
        return *this;
    }
    // The comparisons are strict, so a point on an existing side changes nothing and a closed side
    // stays closed.
    if (p.m_x < m_min.m_x) {
        m_min.m_x = p.m_x;
        m_minXBoundary = Open;
    } else if (p.m_x > m_max.m_x) {
        m_max.m_x = p.m_x;
        m_maxXBoundary = Open;
    }
    if (p.m_y < m_min.m_y) {
        m_min.m_y = p.m_y;
        m_minYBoundary = Open;
    } else if (p.m_y > m_max.m_y) {
        m_max.m_y = p.m_y;
        m_maxYBoundary = Open;
    }
    return *this;
}

namespace {

// Whether a side of another box replaces ours: at equal coordinates a
// closed side wins over an open one.
bool TakesLowSide(double ours, double theirs, GR_Constants::Boundary theirKind)
{
    // With both at 2, a closed side replaces an open one, but an open side never replaces a closed
    // one.
    return theirKind == Closed ? theirs <= ours : theirs < ours;
}

bool TakesHighSide(double ours, double theirs, GR_Constants::Boundary theirKind)
{
    return theirKind == Closed ? theirs >= ours : theirs > ours;
}

} // namespace

GR_Box2d& GR_Box2d::Add(const GR_Box2d& b)
{
    if (b.m_empty)
        return *this;
    // The copy brings the side kinds along with the corners; comparing against the corners of an
    // empty box would be meaningless.
    if (m_empty) {
        *this = b;
        return *this;
    }
    if (TakesLowSide(m_min.m_x, b.m_min.m_x, b.m_minXBoundary)) {
        m_min.m_x = b.m_min.m_x;
        m_minXBoundary = b.m_minXBoundary;
    }
    if (TakesLowSide(m_min.m_y, b.m_min.m_y, b.m_minYBoundary)) {
        m_min.m_y = b.m_min.m_y;
        m_minYBoundary = b.m_minYBoundary;
    }
    if (TakesHighSide(m_max.m_x, b.m_max.m_x, b.m_maxXBoundary)) {
        m_max.m_x = b.m_max.m_x;
        m_maxXBoundary = b.m_maxXBoundary;
    }
    if (TakesHighSide(m_max.m_y, b.m_max.m_y, b.m_maxYBoundary)) {
        m_max.m_y = b.m_max.m_y;
        m_maxYBoundary = b.m_maxYBoundary;
    }
    return *this;
}

GR_Box2d& GR_Box2d::Enlarge(double margin)
{
    // A zero or negative margin is ignored, so this never shrinks the box. The sides keep their
    // kinds: 0 to 10 with margin 2 becomes -2 to 12.
    if (!m_empty && margin > 0.0) {
        m_min -= GR_Vector2d(margin, margin);
        m_max += GR_Vector2d(margin, margin);
    }
    return *this;
}

namespace {

// Whether low lies beyond high so that sides touching at equal values meet
// only when both are closed.
bool Apart(double low, GR_Constants::Boundary lowKind, double high, GR_Constants::Boundary highKind)
{
    // A side ending at 5 and one starting at 5 meet if both are closed, since 5 > 5 is false; if
    // either is open, 5 >= 5 keeps them apart.
    return (lowKind == Closed && highKind == Closed) ? low > high : low >= high;
}

} // namespace

bool GR_Box2d::IsIntersecting(const GR_Box2d& b) const
{
    if (m_empty || b.m_empty)
        return false;
    // The boxes are disjoint as soon as one starts beyond the end of the other on either axis, so
    // both directions are tested per axis.
    if (Apart(m_min.m_x, m_minXBoundary, b.m_max.m_x, b.m_maxXBoundary))
        return false;
    if (Apart(m_min.m_y, m_minYBoundary, b.m_max.m_y, b.m_maxYBoundary))
        return false;
    if (Apart(b.m_min.m_x, b.m_minXBoundary, m_max.m_x, m_maxXBoundary))
        return false;
    if (Apart(b.m_min.m_y, b.m_minYBoundary, m_max.m_y, m_maxYBoundary))
        return false;
    return true;
}

bool GR_Box2d::IsContaining(const GR_Point2d& p) const
{
    if (m_empty)
        return false;
    if (m_minXBoundary == Closed ? p.m_x < m_min.m_x : p.m_x <= m_min.m_x)
        return false;
    if (m_maxXBoundary == Closed ? p.m_x > m_max.m_x : p.m_x >= m_max.m_x)
        return false;
    if (m_minYBoundary == Closed ? p.m_y < m_min.m_y : p.m_y <= m_min.m_y)
        return false;
    if (m_maxYBoundary == Closed ? p.m_y > m_max.m_y : p.m_y >= m_max.m_y)
        return false;
    return true;
}

namespace {

// Whether a side of the inner box lies within the matching side of the
// outer one (lower <= upper along the axis): a closed inner side must lie
// strictly inside an open outer side, otherwise it may lie on it.
bool SideWithin(double lower, double upper, GR_Constants::Boundary outerKind, GR_Constants::Boundary innerKind)
{
    // An inner side closed at 5 does not fit an outer side open at 5, because the inner box would
    // include a point the outer one excludes.
    return (innerKind == Closed && outerKind == Open) ? lower < upper : lower <= upper;
}

} // namespace

bool GR_Box2d::IsContaining(const GR_Box2d& b) const
{
    if (m_empty || b.m_empty)
        return false;
    // For the high sides the two coordinates swap places, as there the inner value is the lower
    // one; the kinds stay in outer, inner order.
    return SideWithin(m_min.m_x, b.m_min.m_x, m_minXBoundary, b.m_minXBoundary)
        && SideWithin(m_min.m_y, b.m_min.m_y, m_minYBoundary, b.m_minYBoundary)
        && SideWithin(b.m_max.m_x, m_max.m_x, m_maxXBoundary, b.m_maxXBoundary)
        && SideWithin(b.m_max.m_y, m_max.m_y, m_maxYBoundary, b.m_maxYBoundary);
}

double GR_Box2d::GetDistanceSq(const GR_Point2d& p) const
{
    // Zero is also the result for a point inside, so callers that must tell the two apart have to
    // check for emptiness themselves.
    if (m_empty)
        return 0.0;
    // Each difference stays zero while the point is within the box's span on that axis. A point on
    // an open side therefore has distance 0 although IsContaining rejects it.
    double dx = 0.0;
    double dy = 0.0;
    if (p.m_x < m_min.m_x)
        dx = m_min.m_x - p.m_x;
    else if (p.m_x > m_max.m_x)
        dx = p.m_x - m_max.m_x;
    if (p.m_y < m_min.m_y)
        dy = m_min.m_y - p.m_y;
    else if (p.m_y > m_max.m_y)
        dy = p.m_y - m_max.m_y;
    return dx * dx + dy * dy;
}

double GR_Box2d::GetDistance(const GR_Point2d& p) const
{
    if (m_empty)
        return 0.0;
    const bool outX = p.m_x < m_min.m_x || p.m_x > m_max.m_x;
    const bool outY = p.m_y < m_min.m_y || p.m_y > m_max.m_y;
    // In a side region the coordinate difference is exact; only a corner
    // needs a root.
    if (outX && !outY)
        return p.m_x < m_min.m_x ? m_min.m_x - p.m_x : p.m_x - m_max.m_x;
    if (outY && !outX)
        return p.m_y < m_min.m_y ? m_min.m_y - p.m_y : p.m_y - m_max.m_y;
    // Reached from a corner region, where offsets of 3 and 4 give 5, and from inside, where the
    // root of 0 is 0.
    return std::sqrt(GetDistanceSq(p));
}

GR_Point2d GR_Box2d::GetClip(const GR_Point2d& p) const
{
    if (m_empty)
        return p;
    // std::clamp requires the low corner not to exceed the high one. The result can lie on an open
    // side, which the box does not contain.
    return {std::clamp(p.m_x, m_min.m_x, m_max.m_x), std::clamp(p.m_y, m_min.m_y, m_max.m_y)};
}

void GR_Box2d::SetPoints(const GR_Point2d& min, const GR_Point2d& max)
{
    // The corners are taken as given, without sorting, so min must not exceed max on either axis.
    // The side kinds remain as they were.
    m_empty = false;
    m_min = min;
    m_max = max;
}
