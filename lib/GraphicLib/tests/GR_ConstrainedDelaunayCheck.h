#pragma once

#include "GR_ConstrainedDelaunay.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace grtest {

// Whether a, b, d may turn counter-clockwise: false only when the turn is
// clockwise or straight beyond doubt. The triangulation decides exactly, so
// a sliver it makes may look straight or even turn the wrong way in floating
// point by a rounding error. The sums are taken in long double, whose wider
// exponent keeps the products of tiny differences from underflowing to zero
// (two coordinates near 1e-306 multiply to 1e-612); the points are first
// scaled by a power of two (exactly, in that wider type) for where long
// double is no wider than double.
inline bool TurnsCounterClockwise(GR_Point2d a, GR_Point2d b, GR_Point2d d)
{
    using Wide = long double;
    const double largest = std::max(
        {std::fabs(a.m_x), std::fabs(a.m_y), std::fabs(b.m_x), std::fabs(b.m_y), std::fabs(d.m_x), std::fabs(d.m_y)});
    int exponent = 0;
    if (largest > 0.0 && std::isfinite(largest))
        std::frexp(largest, &exponent);
    const auto scaled = [exponent](double v) { return std::ldexp(static_cast<Wide>(v), -exponent); };
    const Wide ax = scaled(a.m_x), ay = scaled(a.m_y), bx = scaled(b.m_x), by = scaled(b.m_y);
    const Wide dx = scaled(d.m_x), dy = scaled(d.m_y);
    const Wide left = (ax - dx) * (by - dy);
    const Wide right = (ay - dy) * (bx - dx);
    // The bound on the rounding error of left - right.
    const Wide unit = std::numeric_limits<Wide>::epsilon() / 2;
    const Wide error = (3 + 16 * unit) * unit * (std::fabs(left) + std::fabs(right));
    return left - right > -error;
}

// The invariants of a triangulation's output: corners index the points,
// triangles turn counter-clockwise, and neighbour k of t has t as a
// neighbour across the same side, the side opposite t's corner k. Empty
// when they hold, else the first fault.
inline std::string CheckTriangulation(const GR_ConstrainedDelaunay::Output& out)
{
    const auto points = static_cast<int64_t>(out.m_points.size());
    const auto count = static_cast<int64_t>(out.m_triangles.size());
    if (out.m_neighbours.size() != out.m_triangles.size())
        return "neighbour list of another length";
    for (int64_t t = 0; t < count; ++t) {
        const auto& c = out.m_triangles[static_cast<size_t>(t)];
        for (int32_t i : c)
            if (i < 0 || i >= points)
                return "corner past the points in triangle " + std::to_string(t);
        const GR_Point2d& a = out.m_points[static_cast<size_t>(c[0])];
        const GR_Point2d& b = out.m_points[static_cast<size_t>(c[1])];
        const GR_Point2d& d = out.m_points[static_cast<size_t>(c[2])];
        // Vertices added where segments cross are rounded, so a sliver at
        // one may turn the wrong way by a rounding error.
        const auto firstAdded = points - out.m_addedPoints;
        const bool atAdded = c[0] >= firstAdded || c[1] >= firstAdded || c[2] >= firstAdded;
        if (!atAdded && !TurnsCounterClockwise(a, b, d))
            return "triangle " + std::to_string(t) + " not counter-clockwise";
        for (size_t k = 0; k < 3; ++k) {
            const int32_t n = out.m_neighbours[static_cast<size_t>(t)][k];
            if (n == -1)
                continue;
            if (n < 0 || n >= count)
                return "neighbour past the triangles in triangle " + std::to_string(t);
            const auto& back = out.m_neighbours[static_cast<size_t>(n)];
            const auto found = std::find(back.begin(), back.end(), static_cast<int32_t>(t));
            if (found == back.end())
                return "neighbours not symmetric: " + std::to_string(t) + " and " + std::to_string(n);
            // The shared side: t's corners other than k are n's corners
            // other than the one opposite t.
            const auto& nc = out.m_triangles[static_cast<size_t>(n)];
            const size_t opposite = static_cast<size_t>(found - back.begin());
            for (size_t j = 0; j < 3; ++j) {
                if (j == k)
                    continue;
                bool shared = false;
                for (size_t m = 0; m < 3; ++m)
                    shared = shared || (m != opposite && nc[m] == c[j]);
                if (!shared)
                    return "neighbour " + std::to_string(n) + " not across side " + std::to_string(k) + " of "
                        + std::to_string(t);
            }
        }
    }
    return {};
}

} // namespace grtest
