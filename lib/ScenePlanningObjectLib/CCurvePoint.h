/*
 * Packs a sample into a C2DPoint, the frame as its EW and the value as its NS coordinate, with two
 * markers beside it.
 */
#pragma once

#include "C2DPoint.h"

#include <cstdint>

// One sample of a sampled one-dimensional curve.
struct CCurvePoint
{
    CCurvePoint() = default;
    CCurvePoint(double frame, double value, bool flag, bool constant)
        : point(frame, value)
        , flag(flag ? 1 : 0)
        , constant(constant)
    { }

    double GetFrame() const { return point.GetEW(); }
    double GetValue() const { return point.GetNS(); }

    C2DPoint point;
    uint8_t flag = 0;
    bool constant = false;
};
