#pragma once

#include "GR_Bezier2d.h"
#include "GR_Segment2d.h"

// The state of one search for the first or last crossing or gap between two
// beziers. The search narrows the best candidate as it goes; pieces that
// cannot beat it are pruned by their parameter range.
struct GR_Bezier2d::IntersectionInfo
{
    // The complete curves, not owned: points found at a piece's end are
    // re-evaluated on them to get the true directions there.
    const GR_Bezier2d* m_first = nullptr;
    const GR_Bezier2d* m_second = nullptr;
    const GapTest* m_gapTest = nullptr;
    double m_gapDistance = 0.0;
    double m_gapDistanceSq = 0.0;
    // Only candidates strictly beyond the first parameter of m_bound count.
    GR_Segment2d::Intersection m_bound;
    // Set by the caller to a limit; replaced by every better candidate.
    GR_Segment2d::Intersection m_best;

    IntersectionInfo(const GR_Bezier2d* first, const GR_Bezier2d* second, const GapTest* gapTest)
        : m_first(first)
        , m_second(second)
        , m_gapTest(gapTest)
    { }
};
