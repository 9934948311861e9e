#pragma once

#include "CFunctionBase.h"

// Kinds of curve the scale adapter can switch between.
enum enSPCurveType : int32_t
{
    eSPCurveNone = 0,
    eSPCurveSpline = 1,
    eSPCurveVelocityBased = 2
};

// What the curve editor edits: every animated value as a curve of value over
// frame, standing in front of the real function objects, which it does not
// own.
class CFunctionAdapterBase : public CFunctionBase
{
public:
    CFunctionAdapterBase()
        : CFunctionBase(0.0f)
    { }

    virtual bool AllowReshapeConstant() const = 0;
    virtual bool AllowConstantKeyFrame() const = 0;
    virtual void ChangeCurveType(enSPCurveType type) = 0;
    virtual enSPCurveType GetCurveType() const { return eSPCurveSpline; }
    // An adapter reads its values elsewhere; its own keys tell nothing.
    bool IsConstantInTime(double&) const override { return false; }
};
