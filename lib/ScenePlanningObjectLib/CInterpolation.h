/*
 * Gives a keyed curve with no handles the full interface of its base. The calls about handles and
 * preset shapes are answered right here: reshapes do nothing and handle lookups come back empty.
 * Adding, moving, copying, sampling and evaluating keys have overrides of their own, so code
 * holding a base pointer can treat this curve like one with handles.
 */
#pragma once

#include "CFunctionBase.h"
#include "CInterpolationPoint.h"

// The curve of straight segments from key to key: colour-transform channels
// and the per-frame values SWF import reads.
class CInterpolation : public CFunctionBase
{
public:
    CInterpolation();
    CInterpolation(float defaultValue, int16_t frame0, double value0, int16_t frame1, double value1);

    // False tells a caller beforehand that the four reshape calls below will leave the curve as it
    // is.
    bool AllowReshape() const override { return false; }
    void Reshape(int16_t) override { }
    void ReshapeOneSegment(int16_t, int16_t) override { }
    void ReshapeConstant(double) override { }
    void ReshapeConstantOneSegment(int16_t, double) override { }
    // Null for any ID, so a caller must test the result before using it.
    CUIControlPoint* GetControlPoint(int16_t) override { return nullptr; }
    C2DPoint MoveControlPoint(int16_t, enPointMode, double, double) override { return {}; }
    // Answers 0 wherever the position lies, so the result does not show that a handle was hit.
    int16_t GetControlPointID(double, double) override { return 0; }
    // Every key's constant flag becomes `constant`.
    void AddPoint(bool linear, bool constant, double frame, double value, bool keepShape) override;
    void RemovePoint(int16_t number) override;
    CFunctionPoint* GetFunctionPoint(int16_t number) override;
    CFunctionBase* Duplicate(bool copyKeys) const override;
    void MakeCopy(const CFunctionBase* source, bool copyKeys) override;
    void DiscretizeCurve(CDiscretizedCurve& samples, double samplesPerSegment) const override;
    void AddNewCurvePoint(CDiscretizedCurve& samples, double frame, double value, bool constant) const override;
    double CurveValue(int i, int j, double frame) const override;
    // Also flat: keys at one value with finite frames in order.
    bool IsConstantInTime(double& value) const override;
    void MovePoint(int16_t number, double& value, double& frame) override;
    void SetConstantKeyFrame(int16_t number, bool on) override;
    CFunctionPoint* MakeNewPointObject() const override { return new CInterpolationPoint; }
    void MakeCopyFromValues(std::vector<double>& values, int firstFrame, int count, bool linear) override;

    virtual void Convert(const CFunctionBase& source);
};
