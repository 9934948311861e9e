#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "GR_TriangulationPoint.h"

// The triangulator's input: contour rings whose points are snapped to the
// geometry grid and kept in sweep order as they arrive, so that the sweep
// never sorts. Indices never change once given.
class GR_TriangulationPointCollection
{
public:
    // More points than this are refused: it keeps indices and memory bounded
    // whatever a drawing holds.
    static constexpr int32_t MaxPoints = int32_t(1) << 22;

    GR_TriangulationPointCollection();

    // Empties the collection; the capacity stays.
    void Clear();
    // Starts a new ring; returns its first index.
    int32_t BeginPath();
    // Snaps and stores the point, returning its index. A point equal to the
    // previous one of its path (except the path's second point), a point with
    // a coordinate that is not finite and a point past MaxPoints are not
    // stored, and 0 is returned: a point was stored when the point count is
    // the returned value plus one.
    int32_t AddPoint(GR_TriangulationPoint& point);
    // Closes the ring of the current path.
    void EndPath();
    // Room for 4096 points at first, doubled whenever full.
    void Reserve();

    int32_t GetNumPoints() const { return static_cast<int32_t>(m_points.size()); }
    const GR_TriangulationPoint& GetPoint(int32_t i) const { return m_points[i]; }
    GR_TriangulationPoint& GetPoint(int32_t i) { return m_points[i]; }
    const GR_Point2d& GetPosition(int32_t i) const { return m_points[i].m_position; }
    const std::vector<GR_TriangulationPoint>& GetPoints() const { return m_points; }
    size_t GetCapacity() const { return m_points.capacity(); }
    int32_t GetLast() const { return m_last; }
    int32_t GetLowest() const { return m_lowest; }
    int32_t GetHighest() const { return m_highest; }

private:
    int32_t FindSearchStart(const GR_TriangulationPoint& p) const;
    void LinkBelow(int32_t index, int32_t above);
    void LinkAbove(int32_t index, int32_t below);

    std::vector<GR_TriangulationPoint> m_points;
    int32_t m_last = -1;
    int32_t m_lowest = -1;
    int32_t m_highest = -1;
    int32_t m_pathStart = 0;
};
