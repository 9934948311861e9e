#pragma once

#include "CFunctionPoint.h"

// A key of a linear curve: no handles.
class CInterpolationPoint : public CFunctionPoint
{
public:
    CInterpolationPoint() = default;
    CInterpolationPoint(const CInterpolationPoint&) = default;
    CFunctionPoint* Clone() const override { return new CInterpolationPoint(*this); }
};
