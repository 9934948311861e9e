#pragma once

#include "C3DPoint.h"
#include "CFunctionAdapterBase.h"

class C3DFunction;
class C3DFunctionBox;
class C3DFunctionPoint;

// One axis of a motion path presented as a parameter curve. Its own key
// list holds one CAdapted3DPoint per key of the path, rebuilt on demand.
class C3DFunctionAdapter : public CFunctionAdapterBase
{
public:
    enum eAxis : int32_t
    {
        eX = 0,
        eY = 1,
        eZ = 2
    };

    // `flag` and `value` are kept for the editor and read by nothing here.
    C3DFunctionAdapter(C3DFunctionBox* box, bool flag, eAxis axis, double value = 40.0);

    // The axis value of a point (0 for an axis outside x, y, z).
    static double AxisValue(const C3DPoint& point, eAxis axis);
    static C3DPoint WithAxisValue(C3DPoint point, eAxis axis, double value);

    bool AllowReshape() const override { return false; }
    void Reshape(int16_t) override { }
    void ReshapeOneSegment(int16_t, int16_t) override { }
    void ReshapeConstant(double) override { }
    void ReshapeConstantOneSegment(int16_t, double) override { }
    CUIControlPoint* GetControlPoint(int16_t) override { return nullptr; }
    C2DPoint MoveControlPoint(int16_t, enPointMode, double, double) override { return {}; }
    int16_t GetControlPointID(double, double) override { return 0; }
    void AddPoint(bool linear, bool constant, double frame, double value, bool keepShape) override;
    void RemovePoint(int16_t number) override;
    CFunctionBase* Duplicate(bool) const override { return nullptr; }
    void MakeCopy(const CFunctionBase*, bool) override { }
    double ValueAt(double frame) const override;
    // `samples` is normally a CDiscretized3DCurveAdapter, which then reads
    // the path itself; any other sampled curve gets the same entries copied.
    void DiscretizeCurve(CDiscretizedCurve& samples, double samplesPerSegment) const override;
    void AddNewCurvePoint(CDiscretizedCurve&, double, double, bool) const override { }
    double CurveValue(int i, int j, double frame) const override;
    void MovePoint(int16_t number, double& value, double& frame) override;
    void SetConstantKeyFrame(int16_t number, bool on) override;
    int16_t GetKeyPointNumber(double frame) const override;
    bool IsKeyPoint(double frame) const override;
    const PointList& GetPointList() const override;
    PointList& GetPointList() override;
    CFunctionPoint* MakeNewPointObject() const override { return nullptr; }
    void OffsetFunction(double delta) override;
    // Its values are read from a motion path: never the same as recorded.
    void Fingerprint(CCurveFingerprint& print) const override;

    bool AllowReshapeConstant() const override { return false; }
    bool AllowConstantKeyFrame() const override { return true; }
    void ChangeCurveType(enSPCurveType) override { }

    using CFunctionBase::ChangeDuration;
    using CFunctionBase::DuplicatePoint;
    virtual bool ChangeDuration(int16_t) { return false; }
    virtual void DuplicatePoint(int from, int to, bool lockSource, int& number);
    virtual void SetLockedInTime(int16_t number, double frame, bool lock);
    virtual bool GetLockedInTime(int16_t number) const;
    virtual void SetLockedInSpace(int16_t number, double frame, bool lock);
    virtual double GetMax() const { return 0.0; }
    virtual double GetMin() const { return 0.0; }

    bool GetPoint(int16_t number, C3DFunctionPoint*& point) const;
    void DelegateAddPoint(bool constant, double frame, double value, int16_t& number, bool check);
    eAxis GetSelectedAxis() const { return m_axis; }
    bool GetEditorFlag() const { return m_flag; }
    double GetEditorValue() const { return m_value; }

private:
    C3DFunction* Path() const;
    void Rebuild();

    eAxis m_axis;
    C3DFunctionBox* m_box = nullptr;
    bool m_flag = false;
    double m_value = 40.0;
};
