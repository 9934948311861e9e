#pragma once

#include "GR_Point2d.h"

// A rectangle given by two corners exactly as passed, not normalised.
struct GR_Rect2d
{
    double m_x1 = 0.0;
    double m_y1 = 0.0;
    double m_x2 = 0.0;
    double m_y2 = 0.0;

    GR_Rect2d() = default;
    GR_Rect2d(float x1, float y1, float x2, float y2)
        : m_x1(x1)
        , m_y1(y1)
        , m_x2(x2)
        , m_y2(y2)
    { }
    GR_Rect2d(const GR_Point2d& first, const GR_Point2d& second)
        : m_x1(first.m_x)
        , m_y1(first.m_y)
        , m_x2(second.m_x)
        , m_y2(second.m_y)
    { }
    bool operator==(const GR_Rect2d&) const = default;
};
