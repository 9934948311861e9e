#pragma once

#include "CFunctionPoint.h"

// A key of a velocity-based curve: no handles.
class CVelocityBasedPoint : public CFunctionPoint
{
public:
    CVelocityBasedPoint() = default;
    CVelocityBasedPoint(const CVelocityBasedPoint&) = default;
    CFunctionPoint* Clone() const override { return new CVelocityBasedPoint(*this); }
};
