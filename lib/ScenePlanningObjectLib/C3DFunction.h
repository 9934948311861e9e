#pragma once

#include "C3DFunctionPoint.h"
#include "C3DPoint.h"
#include "CDiscretized3DCurve.h"
#include "CPersistentObjBase.h"
#include "SP_AnimationRevision.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

class CFunctionBox;

// A motion path: where a peg, a camera or a pivot is at every frame, given
// by keys sorted by frame. The sampled curve is a cache rebuilt when the
// path is dirty; it is never stored.
class C3DFunction : public CPersistentObjBase
{
public:
    using PointList = std::vector<std::unique_ptr<C3DFunctionPoint>>;

    // Stored key frames beyond this distance from frame 0 are damage: the
    // per-frame sampling would be unbounded. Every edit keeps its keys
    // within it, so that what is stored can be read again.
    static constexpr double kMaxFrame = 1048576.0;
    static constexpr uint32_t kMaxKeys = 32767;

    // Whether a key may lie on `frame` (false for a NaN).
    static bool IsStorableFrame(double frame) { return std::fabs(frame) <= kMaxFrame; }

    C3DFunction(bool depthLocked, const C3DPoint& defaultValue);
    ~C3DFunction() override;
    C3DFunction(const C3DFunction&) = delete;
    C3DFunction& operator=(const C3DFunction&) = delete;

    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;

    virtual int32_t GetSize() const;
    virtual bool IsKeyPoint(double frame) const;
    virtual void ReInterpolateFrames(std::vector<C3DFunctionPoint*>& keys);
    virtual void SetLockedInTime(int16_t number, double frame, bool lock);
    virtual void SetLockedInSpace(int16_t number, double frame, bool lock);
    // A new path of the same kind; the caller owns it.
    virtual C3DFunction* Duplicate(bool withKeys) const = 0;
    virtual void MakeCopy(const C3DFunction* other) = 0;
    virtual C3DPoint ValueAt(double frame, bool unused = false, C3DPoint* before = nullptr, C3DPoint* after = nullptr)
        = 0;
    virtual void DiscretizeCurve(bool force) = 0;
    // Whether ValueAt gives one point, the same bits, at every frame that is
    // not a NaN (into `value`). False when that cannot be told cheaply. May
    // take the samples again, as a read does.
    virtual bool IsConstantInTime(C3DPoint&) { return false; }
    virtual void SetFunctionResolution(int16_t resolution)
    {
        SP_AnimationRevision::Raise();
        m_resolution = resolution;
    }
    virtual int16_t GetFunctionResolution() const { return m_resolution; }
    virtual bool AddPoint(bool constant, const C3DPoint& position, double frame, int16_t& number, bool lockedInTime,
        bool checkDistance, double tolerance)
        = 0;
    virtual int16_t GetKeyPointNumber(double frame) const;
    virtual void MovePoint(int16_t number, const C3DPoint& position, double& frame) = 0;
    virtual void ChangeDuration(int16_t duration, bool stretch, bool atStart);
    virtual int16_t MakeKeyPoint(const C3DPoint& position, double frame, int16_t& number, bool lockedInTime,
        bool checkDistance, double tolerance);
    virtual void MakeCopyFromPoints(const std::vector<C3DPoint>& points, int start, int count, CFunctionBox* velocity);
    virtual void LoadPointList(CPersistentStore& store);
    virtual C3DFunctionPoint* MakeNewPointObject() const = 0;

    // The accessors that hand out a key or the key list writable (const ones
    // too) count the animation as changed when they do: a key so handed out
    // is written before the scene is read again.
    const PointList& GetPointList() const { return m_points; }
    PointList& GetPointList()
    {
        SP_AnimationRevision::Raise();
        return m_points;
    }
    C3DFunctionPoint* GetFunctionPoint(int16_t n) const;
    int32_t GetDuration() const;
    C3DFunctionPoint* GetSegmentKeyPoint(int frame) const;
    int16_t GetPreviousPoint(double frame) const;
    int16_t GetNextPoint(double frame) const;
    const C3DPoint& getDefaultValue() const { return m_defaultValue; }
    void setDefaultValue(const C3DPoint& value)
    {
        SP_AnimationRevision::Raise();
        m_defaultValue = value;
    }
    bool IsDepthLocked() const { return m_depthLocked; }
    bool IsDirty() const { return m_dirty; }
    const CDiscretized3DCurve& GetDiscretizedCurve() const { return m_discretized; }
    void GetBracketedFramePoint(int frame, C3DPoint& at, C3DPoint& before, C3DPoint& after);

    void MakeDirty()
    {
        SP_AnimationRevision::Raise();
        m_dirty = true;
    }
    void ClearDiscretization();
    void OffsetFunction(const C3DPoint& delta);
    void shiftAllKeyFrames(int delta);
    void Resequence();
    void RemovePoint(int16_t number);
    bool ClearKeyPoint(double frame);
    void clearAllPoints();
    void DuplicatePoint(int from, int to, bool lockSource);

    // Time-axis editing.
    int32_t ClearPoints(int start, int count);
    void OffsetPoints(int from, int delta);
    void StretchDuration(int16_t duration);
    void ExtendDuration(int16_t duration, bool atStart);
    void FixFunctionEnds(int duration);
    bool fixMotionPathLooseKeys(int& lastFrame, int unused);
    void InsertFunctionRange(C3DFunction* source, int sourceStart, int count, int destStart, bool addEndKeys,
        bool shiftFollowing, float, float, float);

    // Index of the first key whose frame is not less than `frame`.
    int LowerBound(double frame) const;

protected:
    int KeyCount() const { return static_cast<int>(m_points.size()); }
    C3DFunctionPoint* KeyAt(int index) const { return m_points[static_cast<size_t>(index)].get(); }
    // Whether the keys from index `from` on stay on storable frames when
    // moved by `delta` frames (keys are sorted: the ends tell).
    bool KeysStayStorable(int from, double delta) const;
    // Index of the key with that point number (binary search, then a walk
    // for lists whose numbers are not yet in step), or -1.
    int IndexOfNumber(int16_t number) const;
    // Whether the keys' frames are finite, strictly increasing and within
    // `frameBound`, and all keys stand at one point (into `value`).
    bool KeysAtOnePoint(C3DPoint& value, double frameBound) const;
    // Removes the key at `index` and lowers the later keys' numbers.
    void RemoveAt(int index);

    PointList m_points;
    CDiscretized3DCurve m_discretized;
    int16_t m_resolution = 40;
    bool m_dirty = true;
    bool m_depthLocked = false;
    C3DPoint m_defaultValue;

private:
    void RepairLoadedKeys(CPersistentStore& store);
};
