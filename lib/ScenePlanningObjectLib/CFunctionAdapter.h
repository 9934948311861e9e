/*
 * Puts a curve-editing interface in front of a curve reached through a box, so an editor can
 * handle every wrapped curve alike. The adapter keeps only the box pointer and a clip range as
 * state. Its read and edit calls override those of the plain curve class, because the key list it
 * inherits is not where its values are kept. Subclasses choose the range through SetClippingValues
 * and may correct a proposed key value in ValidateKeyPointMove.
 */
#pragma once

#include "CFunctionAdapterBase.h"

class CFunctionBox;

// Wraps a parameter curve held in a box and clips keys and handles to a
// value range. One subclass per kind of value sets the range and how a key
// move is validated.
class CFunctionAdapter : public CFunctionAdapterBase
{
public:
    explicit CFunctionAdapter(CFunctionBox* box);

    int32_t GetDuration() const override;
    bool AllowReshape() const override;
    void Reshape(int16_t kind) override;
    void ReshapeOneSegment(int16_t number, int16_t kind) override;
    void ReshapeConstant(double value) override;
    void ReshapeConstantOneSegment(int16_t number, double value) override;
    CUIControlPoint* GetControlPoint(int16_t id) override;
    CFunctionPoint* GetKeyPoint(int16_t number) const override;
    C2DPoint MoveControlPoint(int16_t id, enPointMode mode, double frame, double value) override;
    int16_t GetControlPointID(double frame, double value) override;
    void AddPoint(bool linear, bool constant, double frame, double value, bool keepShape) override;
    void RemovePoint(int16_t number) override;
    CFunctionPoint* GetFunctionPoint(int16_t number) override;
    CFunctionBase* Duplicate(bool copyKeys) const override;
    void MakeCopy(const CFunctionBase* source, bool copyKeys) override;
    double ValueAt(double frame) const override;
    void DiscretizeCurve(CDiscretizedCurve& samples, double samplesPerSegment) const override;
    void AddNewCurvePoint(CDiscretizedCurve& samples, double frame, double value, bool constant) const override;
    double CurveValue(int i, int j, double frame) const override;
    void MovePoint(int16_t number, double& value, double& frame) override;
    void SetConstantKeyFrame(int16_t number, bool on) override;
    CFunctionPoint* GetSegmentKeyPoint(double frame) const override;
    int16_t GetKeyPointNumber(double frame) const override;
    const PointList& GetPointList() const override;
    PointList& GetPointList() override;
    // An adapter has no kind of key of its own. LoadPointList answers this null with a data error
    // once a record holds a key, and ConvertKeysFrom needs a real object, so it is only for curves
    // that make their own keys.
    CFunctionPoint* MakeNewPointObject() const override { return nullptr; }
    int16_t DuplicatePoint(int fromFrame, int toFrame, bool keyFromFrame) override;
    // The wrapped curve's, whichever the box holds.
    void Fingerprint(CCurveFingerprint& print) const override;

    bool AllowConstantKeyFrame() const override { return true; }

    using CFunctionBase::ChangeDuration;
    // Declaring this overload would hide the inherited four-argument one, which is why that name
    // is brought in just above.
    virtual bool ChangeDuration(int16_t duration);
    // The value comes by reference so that an override can correct it in place before the key
    // takes it.
    virtual void ValidateKeyPointMove(int16_t number, double& value) = 0;
    // Resets the clip range to the class's own.
    virtual void SetClippingValues();

    // Clamps key n's value and its handles' values into the clip range.
    void ClipKeyPoint(int16_t number);
    double GetClipMin() const { return m_clipMin; }
    double GetClipMax() const { return m_clipMax; }
    CFunctionBox* GetFunctionBox() const { return m_box; }

protected:
    CFunctionBase* Curve() const;
    // Stores the bounds as given and touches no key, so values already on the curve stay put until
    // they are clipped. min must not exceed max.
    void SetClipRange(double min, double max)
    {
        m_clipMin = min;
        m_clipMax = max;
    }

private:
    // Not deleted here, so the box has to outlive the adapter.
    CFunctionBox* m_box = nullptr;
    // The range in force until SetClipRange is called; being private, both bounds can only be
    // changed together through it.
    double m_clipMin = -10000.0;
    double m_clipMax = 10000.0;
};

// A camera's field of view, 10 to 150 degrees.
class CFOVFunctionAdapter : public CFunctionAdapter
{
public:
    explicit CFOVFunctionAdapter(CFunctionBox* box);
    void SetClippingValues() override;
    void ValidateKeyPointMove(int16_t number, double& value) override;
    C2DPoint MoveControlPoint(int16_t id, enPointMode mode, double frame, double value) override;
    bool AllowReshapeConstant() const override { return true; }
    // The request is ignored and GetCurveType goes on answering eSPCurveSpline.
    void ChangeCurveType(enSPCurveType) override { }
};

// A peg's rotation angle.
class CRotationFunctionAdapter : public CFunctionAdapter
{
public:
    explicit CRotationFunctionAdapter(CFunctionBox* box)
        : CFunctionAdapter(box)
    { }
    // Leaves the value as proposed: an angle has no correction of its own at this step.
    void ValidateKeyPointMove(int16_t, double&) override { }
    bool AllowReshapeConstant() const override { return true; }
    void ChangeCurveType(enSPCurveType) override { }
};

// A peg's skew.
class CShearingFunctionAdapter : public CFunctionAdapter
{
public:
    explicit CShearingFunctionAdapter(CFunctionBox* box)
        : CFunctionAdapter(box)
    { }
    void ValidateKeyPointMove(int16_t, double&) override { }
    bool AllowReshapeConstant() const override { return true; }
    void ChangeCurveType(enSPCurveType) override { }
};
