#pragma once

#include <cstdint>

// The animated functions of a peg or element, as tools and panels name them.
enum enSPFunctionType : int32_t
{
    eSPFunctionNone = 0,
    eSPFunctionScaleNS = 1,
    eSPFunctionScaleEW = 2,
    eSPFunctionRotation = 3,
    eSPFunctionSkew = 4,
    eSPFunctionVelocity = 5,
    eSPFunctionMotionPath = 7,
    eSPFunctionPivot = 8
};
