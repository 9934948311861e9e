#pragma once

#include "CFunctionBase.h"
#include "CVelocityBasedPoint.h"
#include "SP_AnimationRevision.h"

class CFunctionBox;

// A curve whose keys are joined by the pace of a reference curve: between
// two keys it runs from the first key's value to the second's in the
// proportion the reference runs between the two frames. A scale curve
// shaped by the peg's velocity makes an element grow as the peg travels.
class CVelocityBased : public CFunctionBase
{
public:
    CVelocityBased();

    // The box holding the reference curve; not owned and not stored: the
    // owner sets it again after loading.
    void SetReferenceFunction(CFunctionBox* reference)
    {
        SP_AnimationRevision::Raise();
        m_reference = reference;
    }
    CFunctionBox* GetReferenceFunction() const { return m_reference; }

    bool AllowReshape() const override { return false; }
    void Reshape(int16_t) override { }
    void ReshapeOneSegment(int16_t, int16_t) override { }
    void ReshapeConstant(double value) override;
    void ReshapeConstantOneSegment(int16_t number, double value) override;
    CUIControlPoint* GetControlPoint(int16_t) override { return nullptr; }
    C2DPoint MoveControlPoint(int16_t, enPointMode, double, double) override { return {}; }
    int16_t GetControlPointID(double, double) override { return 0; }
    void AddPoint(bool linear, bool constant, double frame, double value, bool keepShape) override;
    void RemovePoint(int16_t number) override;
    CFunctionPoint* GetFunctionPoint(int16_t number) override;
    CFunctionBase* Duplicate(bool copyKeys) const override;
    void MakeCopy(const CFunctionBase* source, bool copyKeys) override;
    void DiscretizeCurve(CDiscretizedCurve& samples, double samplesPerSegment) const override;
    void AddNewCurvePoint(CDiscretizedCurve& samples, double frame, double value, bool constant) const override;
    double CurveValue(int i, int j, double frame) const override;
    void MovePoint(int16_t number, double& value, double& frame) override;
    void SetConstantKeyFrame(int16_t number, bool on) override;
    CFunctionPoint* MakeNewPointObject() const override { return new CVelocityBasedPoint; }
    // The keys, then the reference curve.
    void Fingerprint(CCurveFingerprint& print) const override;

    // The reference curve first, then this one, both at the end.
    virtual bool ChangeDuration(int16_t duration);
    using CFunctionBase::ChangeDuration;
    virtual void Convert(const CFunctionBase& source);

private:
    // The reference curve's value at a frame. Without a reference the curve
    // runs straight from key to key, as over a flat reference.
    double Reference(double frame) const;
    bool HasReference() const;

    CFunctionBox* m_reference = nullptr;
};
