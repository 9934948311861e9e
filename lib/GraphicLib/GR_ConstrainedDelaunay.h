#pragma once

#include "GR_Point2d.h"

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

// A constrained Delaunay triangulation of a planar straight-line graph: the
// triangles inside the rings of segments, minus the regions seeded by hole
// points. This header stays free of the triangulation library, which is
// compiled into one source file only.
class GR_ConstrainedDelaunay
{
public:
    // Inputs beyond these are refused: indices are 32-bit, and snapped
    // coordinates keep sub-unit precision only below this magnitude.
    static constexpr int32_t kMaxPoints = 1 << 24;
    static constexpr double kMaxCoordinate = 16777216.0;

    // Finite and within the coordinate range.
    static bool IsAcceptable(const GR_Point2d& p);

    struct Input
    {
        std::vector<GR_Point2d> m_points;
        // Pairs of indices into the points.
        std::vector<std::pair<int32_t, int32_t>> m_segments;
        std::vector<GR_Point2d> m_holes;
    };

    struct Output
    {
        // The input points, then the vertices where crossing segments meet,
        // which take the indices after the input's.
        std::vector<GR_Point2d> m_points;
        int32_t m_addedPoints = 0;
        // Counter-clockwise corners, indices into the points.
        std::vector<std::array<int32_t, 3>> m_triangles;
        // Neighbour k lies across the side opposite corner k; -1 where that
        // side bounds the kept region.
        std::vector<std::array<int32_t, 3>> m_neighbours;

        void Clear()
        {
            m_points.clear();
            m_addedPoints = 0;
            m_triangles.clear();
            m_neighbours.clear();
        }
    };

    // Keeps the faces that can be reached neither from outside every ring
    // nor from a hole point without crossing a segment. False, with an empty
    // output, for input it refuses: a coordinate that is not finite or too
    // large, a segment index out of range, too many points.
    static bool Triangulate(const Input& input, Output& output);
};
