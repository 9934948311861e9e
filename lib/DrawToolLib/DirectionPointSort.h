#pragma once

#include "GR_Point2d.h"
#include "GR_Segment2d.h"

#include <algorithm>
#include <vector>

// Orders points along one axis: by x then y, or (vertical) by y then x.
template <bool vertical> struct DirectionPointSort
{
    bool operator()(const GR_Point2d& a, const GR_Point2d& b) const
    {
        if (vertical)
            return a.m_y != b.m_y ? a.m_y < b.m_y : a.m_x < b.m_x;
        return a.m_x != b.m_x ? a.m_x < b.m_x : a.m_y < b.m_y;
    }

    // The middle of the first two distinct crossings along the axis: a
    // point inside the contour the crossings lie on. At least two crossings
    // are expected; with fewer distinct points the one found is given.
    static GR_Point2d GetFirstInsidePoint(const std::vector<GR_Segment2d::Intersection>& crossings)
    {
        std::vector<GR_Point2d> points;
        points.reserve(crossings.size());
        for (const GR_Segment2d::Intersection& crossing : crossings)
            points.push_back(crossing.m_first.m_point);
        const DirectionPointSort less;
        std::sort(points.begin(), points.end(), less);
        points.erase(std::unique(points.begin(), points.end(),
                         [&](const GR_Point2d& a, const GR_Point2d& b) { return !less(a, b) && !less(b, a); }),
            points.end());
        if (points.empty())
            return GR_Point2d();
        if (points.size() == 1)
            return points.front();
        return GR_Point2d((points[0].m_x + points[1].m_x) / 2.0, (points[0].m_y + points[1].m_y) / 2.0);
    }
};
