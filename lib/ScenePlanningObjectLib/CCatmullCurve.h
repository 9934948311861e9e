#pragma once

#include "C3DFunction.h"
#include "CCatmullPoint.h"
#include "CCurveFingerprint.h"
#include "SP_AnimationRevision.h"

class CFunctionBase;
class CFunctionBox;

// The motion path of pegs and cameras: a Kochanek-Bartels spline through
// its keys, timed separately. Keys locked in time fix when the path passes
// them; between them the path advances along its arc length as the linked
// velocity curve (0 to 100 percent) dictates.
class CCatmullCurve : public C3DFunction
{
public:
    CCatmullCurve();
    CCatmullCurve(const C3DPoint& defaultValue, CFunctionBox* velocity);
    CCatmullCurve(const C3DPoint& defaultValue, int16_t frame, const C3DPoint& position, CFunctionBox* velocity);
    CCatmullCurve(const C3DPoint& defaultValue, int16_t frame0, const C3DPoint& position0, int16_t frame1,
        const C3DPoint& position1, CFunctionBox* velocity, bool depthLocked);

    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;

    C3DFunction* Duplicate(bool withKeys) const override;
    void MakeCopy(const C3DFunction* other) override;
    C3DPoint ValueAt(double frame, bool unused = false, C3DPoint* before = nullptr, C3DPoint* after = nullptr) override;
    void DiscretizeCurve(bool force) override;
    // No key, one key, or keys, samples and frame points all at one finite
    // point with no -0 in it, and the samples' frames such that the steps
    // between them stay finite.
    bool IsConstantInTime(C3DPoint& value) override;
    bool AddPoint(bool constant, const C3DPoint& position, double frame, int16_t& number, bool lockedInTime,
        bool checkDistance, double tolerance) override;
    void MovePoint(int16_t number, const C3DPoint& position, double& frame) override;
    void MakeCopyFromPoints(const std::vector<C3DPoint>& points, int start, int count, CFunctionBox* velocity) override;
    C3DFunctionPoint* MakeNewPointObject() const override { return new CCatmullPoint; }

    // The holder of the velocity curve; not owned and not stored.
    void SetVelocity(CFunctionBox* velocity)
    {
        SP_AnimationRevision::Raise();
        m_velocity = velocity;
    }
    CFunctionBase* GetVelocity() const;
    CFunctionBox* GetVelocityBox() const { return m_velocity; }
    void SetConstantZ(bool on);
    bool IsConstantZ() const { return m_constantZ; }
    void SetConstantInterval(int16_t number, double unused, bool constant);
    // False when a key sits exactly at `frame`; else `at` is the index of
    // the first key after it (or the key count).
    bool IsOKToAddPoint(const C3DPoint& position, double frame, int& at) const;
    void AddNewCurvePoint(double x, double y, double z, bool constant);
    // Re-times the samples and builds one frame point per frame.
    void ApplyVelocity(const std::vector<uint32_t>& ends);
    // True when the velocity curve is no longer the one the samples were
    // timed by: it was edited (in place too), replaced or swapped in its box.
    bool IsTimingStale();

private:
    // Appends the samples of the segment from key e to key g.
    void SampleSegment(int e, int g);

    // Describes the velocity curve, as the samples are timed by it.
    void DescribeTiming(CCurveFingerprint& print) const;
    // Whether every sample and frame point stands at `p` and the samples'
    // frames keep a read's fraction between two of them finite.
    bool SamplesStandAt(const C3DPoint& p) const;

    CFunctionBox* m_velocity = nullptr;
    // The velocity curve as it stood when the samples were timed.
    CCurveFingerprint m_timedBy;
    // The animation revision at which the samples' timing was last found to
    // match the velocity curve (0: never).
    uint64_t m_timingCheckedAt = 0;
    // SamplesStandAt's last answer, for the samples' stamp and the point.
    uint64_t m_stillStamp = 0;
    C3DPoint m_stillPoint;
    bool m_still = false;
    bool m_constantZ = false;
};
