#pragma once

#include "GR_BezierPath2d.h"
#include "GR_Point2d.h"

#include <set>
#include <tuple>
#include <utility>
#include <vector>

class CGraphicOps;

// Three values ordered by the first, then the second, then the third.
template <class A, class B, class C> struct Triplet
{
    A first;
    B second;
    C third;

    bool operator<(const Triplet& other) const
    {
        if (first.m_x != other.first.m_x)
            return first.m_x < other.first.m_x;
        if (first.m_y != other.first.m_y)
            return first.m_y < other.first.m_y;
        return std::tie(second, third) < std::tie(other.second, other.third);
    }
};

// The wash-mode display of the current drawing's strokes: every stroke as
// a thin blue line, loose ends marked red and joints of three or more
// strokes green.
class DT_ShowStroke
{
public:
    // A joint: where, whether every stroke there has colour on both sides,
    // whether three or more strokes meet there (else a loose end).
    using PointOfInterest = Triplet<GR_Point2d, bool, bool>;

    DT_ShowStroke() = default;
    virtual ~DT_ShowStroke() = default;

    // Rebuilds the display from the drawing of the current cell.
    void Build(CGraphicOps& ops);
    // Draws the lines, those coloured on both sides only with the first
    // flag, and the marks, those where every stroke is coloured only with
    // the second.
    virtual void Draw(CGraphicOps& ops, bool showColouredStrokes, bool showColouredPoints);

    bool IsBuilt() const { return m_built; }
    const std::vector<std::pair<GR_BezierPath2d, bool>>& GetPaths() const { return m_paths; }
    const std::set<PointOfInterest>& GetPointsOfInterest() const { return m_points; }

private:
    std::vector<std::pair<GR_BezierPath2d, bool>> m_paths;
    std::set<PointOfInterest> m_points;
    bool m_built = false;
};
