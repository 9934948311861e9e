#pragma once

#include "CFunctionBase.h"
#include "CSplinePoint.h"

// The parameter curve of cubic Bezier segments in the (frame, value) plane:
// key i, its right handle, key i + 1's left handle and key i + 1 shape the
// segment between the two keys. Pegs keep rotation, scale, skew and
// velocity as splines; a camera its field of view.
class CSpline : public CFunctionBase
{
public:
    CSpline();
    explicit CSpline(float defaultValue);
    // One key with both handles on it.
    CSpline(float defaultValue, int16_t frame, double value);
    // Two keys with flat handles a third of the way (in whole frames) towards
    // each other, or on the keys when `linear`.
    CSpline(float defaultValue, int16_t frame0, double value0, int16_t frame1, double value1, bool linear);
    ~CSpline() override;

    bool AllowReshape() const override { return true; }
    void Reshape(int16_t kind) override;
    void ReshapeOneSegment(int16_t number, int16_t kind) override;
    void ReshapeConstant(double value) override;
    void ReshapeConstantOneSegment(int16_t number, double value) override;
    CUIControlPoint* GetControlPoint(int16_t id) override;
    C2DPoint MoveControlPoint(int16_t id, enPointMode mode, double frame, double value) override;
    int16_t GetControlPointID(double frame, double value) override;
    void AddPoint(bool linear, bool constant, double frame, double value, bool keepShape) override;
    void RemovePoint(int16_t number) override;
    CFunctionPoint* GetFunctionPoint(int16_t number) override { return GetKeyPoint(number); }
    CFunctionBase* Duplicate(bool copyKeys) const override;
    void MakeCopy(const CFunctionBase* source, bool copyKeys) override;
    void DiscretizeCurve(CDiscretizedCurve& samples, double samplesPerSegment) const override;
    void AddNewCurvePoint(CDiscretizedCurve& samples, double frame, double value, bool constant) const override;
    double CurveValue(int i, int j, double frame) const override;
    // Also flat: keys and handles at one value, the frames finite and in
    // order (every segment's value cubic is then that value).
    bool IsConstantInTime(double& value) const override;
    void MovePoint(int16_t number, double& value, double& frame) override;
    void SetConstantKeyFrame(int16_t number, bool on) override;
    CFunctionPoint* MakeNewPointObject() const override { return new CSplinePoint; }
    int16_t DuplicatePoint(int fromFrame, int toFrame, bool keyFromFrame) override;
    void MakeCopyFromValues(std::vector<double>& values, int firstFrame, int count, bool linear) override;
    C2DPoint GetTangentAtFrame(int i, int j, double frame) const override;
    using CFunctionBase::GetTangentAtFrame;
    // As the base describes it, reading the handles directly.
    void Fingerprint(CCurveFingerprint& print) const override;

    // A spline through the keys of a curve of any kind, its handles set from
    // the source's slopes next to each key.
    virtual void Convert(const CFunctionBase& source);

    // The two curve points 1/128 apart in the Bezier parameter that bracket
    // `frame` on segment i..j.
    void GetSegmentAt(int i, int j, double frame, C2DPoint& low, C2DPoint& high) const;

    // The Bezier parameter in [0, 1] at which segment a..b reaches `frame`.
    static double FindParameter(const CSplinePoint* a, const CSplinePoint* b, double frame);
    static void FindCubicRealRoots(
        double a, double b, double c, double d, double& r1, double& r2, double& r3, int& count);
    static void FindQuadRealRoots(double a, double b, double c, double& r1, double& r2, int& count);
    // Splits segment previous..next at t for the new key between them.
    static void SetControlPoints(
        double t, CSplinePoint* previous, CSplinePoint* key, CSplinePoint* next, bool keepShape);

    // Handle moves under the three continuity rules; each gives back the
    // frame and value the dragged handle took.
    static bool MoveControlPointValidateG0(
        int16_t id, double& frame, double& value, CFunctionPoint* previous, CFunctionPoint* key, CFunctionPoint* next);
    static bool MoveControlPointValidateG1(
        int16_t id, double& frame, double& value, CFunctionPoint* previous, CFunctionPoint* key, CFunctionPoint* next);
    static bool MoveControlPointValidateC1(
        int16_t id, double& frame, double& value, CFunctionPoint* previous, CFunctionPoint* key, CFunctionPoint* next);
    static C2DPoint GetControlPointForG1(double hx, double hy, double ox, double oy, double kx, double ky);
    static C2DPoint GetControlPointForC1(double hx, double hy, double kx, double ky);
    // A preset shape (0 to 6) for the segment between the keys at indices a
    // and b; other kinds change nothing.
    void ReshapeOneSegment(int16_t kind, int a, int b);

private:
    CSplinePoint* SplineAt(int index) const { return static_cast<CSplinePoint*>(KeyAt(index)); }

    // The outcome of one search of a segment for a frame, with what it was
    // searched from (the frame and the segment's four frame coordinates,
    // compared bit for bit): a curve read at the same few frames over and
    // over (a strip's panels) finds each search here. Made on the first
    // search; no key edit needs to clear it, as it names all it depends on.
    // Reading a curve writes here: one curve is read by one thread at a time.
    struct SegmentSearch
    {
        uint64_t m_key[5];
        double m_tLow;
        double m_tHigh;
        double m_xLow;
        double m_xHigh;
    };
    static constexpr int kKeptSearches = 4;
    static_assert((kKeptSearches & (kKeptSearches - 1)) == 0, "a power of two");
    struct SearchTable;
    struct KeptSearches;
    mutable std::unique_ptr<KeptSearches> m_searches;
};
