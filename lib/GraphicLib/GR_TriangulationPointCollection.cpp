/*
 * Stores the points of contour rings on a grid and threads them through two linked lists at once:
 * the ring, by previous and next, and the sweep order, by above and below. Callers bracket the
 * points of a ring with BeginPath and EndPath. The last stored point is both the tail of the
 * current ring and a likely start for the search of the next point's place in the sweep.
 */
#include "GR_TriangulationPointCollection.h"

#include <cmath>
#include <cstdlib>

#include "GR_Constants.h"

namespace {

constexpr size_t InitialCapacity = 4096;

// GR_Point2d::Round(GR_Constants::GridStep), inline and with a product in
// place of the quotient: the step is a power of two, so that x / step and
// x * (1 / step) are the same number.
static_assert(GR_Constants::GridStep == 1.0 / 1024.0);
// Halves go up, on the negative side too: 2.5 steps become 3 and -2.5 become -2.
inline void SnapToGrid(GR_Point2d& p)
{
    constexpr double inverse = 1024.0;
    p.m_x = std::floor(p.m_x * inverse + 0.5) * GR_Constants::GridStep;
    p.m_y = std::floor(p.m_y * inverse + 0.5) * GR_Constants::GridStep;
}

} // namespace

GR_TriangulationPointCollection::GR_TriangulationPointCollection()
{
    Reserve();
}

void GR_TriangulationPointCollection::Clear()
{
    m_points.clear();
    m_last = -1;
    m_lowest = -1;
    m_highest = -1;
    m_pathStart = 0;
}

int32_t GR_TriangulationPointCollection::BeginPath()
{
    m_pathStart = GetNumPoints();
    return m_pathStart;
}

void GR_TriangulationPointCollection::EndPath()
{
    // A path without stored points has nothing to close; a single point becomes its own neighbour
    // both ways.
    if (m_pathStart < 0 || m_pathStart >= GetNumPoints() || m_last < 0)
        return;
    m_points[m_last].m_next = m_pathStart;
    m_points[m_pathStart].m_previous = m_last;
}

void GR_TriangulationPointCollection::Reserve()
{
    if (m_points.empty() && m_points.capacity() < InitialCapacity)
        m_points.reserve(InitialCapacity);
    else if (m_points.size() == m_points.capacity())
        m_points.reserve(2 * m_points.capacity());
}

inline int32_t GR_TriangulationPointCollection::FindSearchStart(const GR_TriangulationPoint& p) const
{
    // Consecutive contour points are close in y, so the previous point is
    // usually the nearest place to start; the ends of the list catch jumps.
    const double y = p.m_position.m_y;
    // A point nearer to one end of the list than to the last point cannot be nearer to the other
    // end too, so the first hit is enough. With the last point at y 10 and the ends at 20 and 0, a
    // point at 17 starts from the highest (3 against 7).
    const double fromLast = std::abs(m_points[m_last].m_position.m_y - y);
    if (fromLast > std::abs(m_points[m_highest].m_position.m_y - y))
        return m_highest;
    if (fromLast > std::abs(m_points[m_lowest].m_position.m_y - y))
        return m_lowest;
    return m_last;
}

void GR_TriangulationPointCollection::LinkBelow(int32_t index, int32_t above)
{
    GR_TriangulationPoint& p = m_points[index];
    p.m_above = above;
    p.m_below = m_points[above].m_below;
    if (p.m_below >= 0)
        m_points[p.m_below].m_above = index;
    m_points[above].m_below = index;
}

void GR_TriangulationPointCollection::LinkAbove(int32_t index, int32_t below)
{
    GR_TriangulationPoint& p = m_points[index];
    p.m_below = below;
    p.m_above = m_points[below].m_above;
    if (p.m_above >= 0)
        m_points[p.m_above].m_below = index;
    m_points[below].m_above = index;
}

int32_t GR_TriangulationPointCollection::AddPoint(GR_TriangulationPoint& point)
{
    if (!std::isfinite(point.m_position.m_x) || !std::isfinite(point.m_position.m_y) || GetNumPoints() >= MaxPoints)
        return 0;
    GR_Point2d position = point.m_position;
    SnapToGrid(position);
    point.m_position = position;
    point.m_coincident = false;
    // The first point of a path is kept even where the previous ring ended, because m_last is then
    // smaller than m_pathStart.
    if (m_last >= 0 && m_last > m_pathStart && position == m_points[m_last].m_position)
        return 0;
    if (m_points.size() == m_points.capacity() || m_points.capacity() < InitialCapacity)
        Reserve();

    const int32_t index = GetNumPoints();
    point.m_previous = m_last;
    point.m_next = -1;
    point.m_above = -1;
    point.m_below = -1;
    // Stored from its values, not copied back from `point` just written
    // field by field (which stalls the copy's wide loads).
    GR_TriangulationPoint& stored = m_points.emplace_back(position);
    // For the first point of a later ring this is the tail of the ring before, until EndPath
    // overwrites it.
    stored.m_previous = m_last;
    if (index == 0) {
        m_last = m_lowest = m_highest = 0;
        return 0;
    }

    const GR_TriangulationPoint& p = m_points[index];
    int32_t c = FindSearchStart(p);
    // Moved only after the search start is chosen, which needs the previous point here.
    m_last = index;
    if (m_points[c] < p) {
        while (m_points[c] < p && m_points[c].m_above >= 0)
            c = m_points[c].m_above;
    } else {
        while (m_points[c] > p && m_points[c].m_below >= 0)
            c = m_points[c].m_below;
    }
    // The walk stopped beside the new point's place, at an equal point or at an end of the list,
    // so one comparison picks the side.
    if (m_points[c] > p) {
        LinkBelow(index, c);
    } else {
        LinkAbove(index, c);
        if (m_points[c] == p) {
            m_points[c].m_coincident = true;
            m_points[index].m_coincident = true;
        }
    }
    if (index > m_pathStart)
        m_points[index - 1].m_next = index;
    if (m_points[index].m_below < 0)
        m_lowest = index;
    if (m_points[index].m_above < 0)
        m_highest = index;
    return index;
}
