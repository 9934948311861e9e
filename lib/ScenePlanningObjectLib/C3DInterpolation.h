#pragma once

#include "C3DFunction.h"

// A key of the linear motion path; created locked in time.
class C3DInterpolationPoint : public C3DFunctionPoint
{
public:
    C3DInterpolationPoint()
        : C3DFunctionPoint(false, true)
    { }
    C3DInterpolationPoint(const C3DInterpolationPoint&) = default;
    C3DInterpolationPoint& operator=(const C3DInterpolationPoint&) = default;
    C3DFunctionPoint* Clone() const override { return new C3DInterpolationPoint(*this); }
};

// The pivot path of a peg: straight lines from key to key at constant
// speed, holding still after a constant key. Its sampled curve is the
// polyline of its keys, one frame point per sample.
class C3DInterpolation : public C3DFunction
{
public:
    C3DInterpolation();
    explicit C3DInterpolation(const C3DPoint& defaultValue);
    C3DInterpolation(const C3DPoint& defaultValue, int16_t frame, const C3DPoint& position);
    C3DInterpolation(const C3DPoint& defaultValue, int16_t frame0, const C3DPoint& position0, int16_t frame1,
        const C3DPoint& position1, bool depthLocked);

    C3DFunction* Duplicate(bool withKeys) const override;
    void MakeCopy(const C3DFunction* other) override;
    C3DPoint ValueAt(double frame, bool unused = false, C3DPoint* before = nullptr, C3DPoint* after = nullptr) override;
    // No key, one key, or keys at one finite point with finite frames in
    // order (a point weighed with itself rounds back to it).
    bool IsConstantInTime(C3DPoint& value) override;
    void DiscretizeCurve(bool force) override;
    bool AddPoint(bool constant, const C3DPoint& position, double frame, int16_t& number, bool lockedInTime,
        bool checkDistance, double tolerance) override;
    void MovePoint(int16_t number, const C3DPoint& position, double& frame) override;
    C3DFunctionPoint* MakeNewPointObject() const override { return new C3DInterpolationPoint; }
    using C3DFunction::ChangeDuration;
    // Rescales the keys so the last lands on frame n - 1.
    virtual void ChangeDuration(int n);

    bool IsOKToAddPoint(const C3DPoint& position, double frame, int& at) const;
    void AddNewCurvePoint(double x, double y, double z, double parameter, bool constant);
};
