#pragma once

#include <vector>

#include "GR_BezierPath2d.h"
#include "GR_Segment2d.h"

// The state of one search for the first or last crossing or gap between two
// paths, with path parameters throughout.
struct GR_BezierPath2d::IntersectionInfo
{
    const GR_BezierPath2d* m_firstPath = nullptr;
    const GR_BezierPath2d* m_secondPath = nullptr;
    GR_Segment2d::Intersection m_bound;
    GR_Segment2d::Intersection m_best;
    const GR_Bezier2d::GapTest* m_gapTest = nullptr;
    double m_gapDistance = 0.0;
    double m_twiceGapDistance = 0.0;
    // The two paths are equal: nearby parts of one stroke are not gaps of
    // each other.
    bool m_samePath = false;
    // Control-polygon length of the first path from its start to each of its
    // on-curve points; filled on first use.
    std::vector<double> m_lengths;

    IntersectionInfo(const GR_BezierPath2d* first, const GR_BezierPath2d* second, const GR_Bezier2d::GapTest* gapTest)
        : m_firstPath(first)
        , m_secondPath(second)
        , m_gapTest(gapTest)
    { }
};
