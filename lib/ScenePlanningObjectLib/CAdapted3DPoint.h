#pragma once

#include "CFunctionPoint.h"

// One key of a motion path seen along one axis: its frame and the axis
// value of its position.
class CAdapted3DPoint : public CFunctionPoint
{
public:
    CAdapted3DPoint() = default;
    CAdapted3DPoint(const CAdapted3DPoint&) = default;
    CFunctionPoint* Clone() const override { return new CAdapted3DPoint(*this); }
};
