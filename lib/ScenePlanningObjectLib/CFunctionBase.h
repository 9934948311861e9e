#pragma once

#include "C2DPoint.h"
#include "CFunctionPoint.h"
#include "CPersistentObjBase.h"
#include "SP_AnimationRevision.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

class CCurveFingerprint;
class CDiscretizedCurve;
class CPersistentStore;
class CUIControlPoint;

// A one-dimensional parameter curve: a number for every frame (a rotation,
// a scale, an effect channel, a peg's velocity). Keys are kept sorted by
// frame with no two keys on one frame; after Resequence key i has point
// number i and handle ids 2i and 2i + 1.
class CFunctionBase : public CPersistentObjBase
{
    // Curves with more keys are read from their keys: telling whether they
    // hold one value would cost more than it saves.
    static constexpr int kMaxKeysTestedConstant = 16;

public:
    // How the opposite handle of a key follows a dragged one.
    enum enPointMode : int16_t
    {
        G0 = 0,
        G1 = 1,
        C1 = 2
    };

    using PointList = std::vector<std::unique_ptr<CFunctionPoint>>;

    // The widest frame a stored key may carry: beyond it per-frame work
    // (sampling, re-timing) would be unbounded. Every edit keeps its keys
    // within it, so that what is stored can be read again.
    static constexpr double kMaxFrame = 1048576.0;
    // Point numbers are 16-bit.
    static constexpr int32_t kMaxKeys = 32767;

    // Whether a key may lie on `frame` (false for a NaN).
    static bool IsStorableFrame(double frame) { return std::fabs(frame) <= kMaxFrame; }
    // Samples per key segment of the inverse lookup.
    static constexpr int kFrameFromValueSamples = 35;

    explicit CFunctionBase(float defaultValue);
    ~CFunctionBase() override;
    CFunctionBase(const CFunctionBase&) = delete;
    CFunctionBase& operator=(const CFunctionBase&) = delete;

    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;

    virtual int32_t GetSize() const;
    virtual int32_t GetDuration() const;
    virtual bool ChangeDuration(int16_t duration, bool scale, bool stretch, bool atStart);
    virtual bool AllowReshape() const = 0;
    virtual void Reshape(int16_t kind) = 0;
    virtual void ReshapeOneSegment(int16_t number, int16_t kind) = 0;
    virtual void ReshapeConstant(double value) = 0;
    virtual void ReshapeConstantOneSegment(int16_t number, double value) = 0;
    virtual CUIControlPoint* GetControlPoint(int16_t id) = 0;
    // The accessors that hand out a key, a handle or the key list writable
    // (const ones too) count the animation as changed when they do: a key
    // so handed out is written before the scene is read again.
    virtual CFunctionPoint* GetKeyPoint(int16_t number) const;
    virtual C2DPoint MoveControlPoint(int16_t id, enPointMode mode, double frame, double value) = 0;
    virtual int16_t GetControlPointID(double frame, double value) = 0;
    virtual void AddPoint(bool linear, bool constant, double frame, double value, bool keepShape) = 0;
    virtual void RemovePoint(int16_t number) = 0;
    virtual CFunctionPoint* GetFunctionPoint(int16_t number);
    // A new curve of the same kind; the caller owns it.
    virtual CFunctionBase* Duplicate(bool copyKeys) const = 0;
    virtual void MakeCopy(const CFunctionBase* source, bool copyKeys) = 0;
    // The value at a frame. Between its end keys, a curve that holds one
    // value over the frames gives the value it was found to hold while the
    // animation revision stands (see IsConstantInTime).
    virtual double ValueAt(double frame) const;
    // The value at a frame read from the keys every time.
    double ValueFromKeys(double frame) const;
    // Whether ValueAt gives one value, the same bits, at every frame that is
    // not a NaN (into `value`): no key, one key, or what the curve's kind
    // proves flat. False when that cannot be told from the keys alone.
    virtual bool IsConstantInTime(double& value) const;
    // The same, told only for curves of a few keys: a curve with more is
    // taken as moving, as telling would cost more than it saves.
    bool IsConstantInTimeCheaply(double& value) const
    {
        return KeyCount() <= kMaxKeysTestedConstant && IsConstantInTime(value);
    }
    virtual double FrameFromValue(CDiscretizedCurve& samples, double value, double fromFrame) const;
    virtual void DiscretizeCurve(CDiscretizedCurve& samples, double samplesPerSegment) const = 0;
    virtual void AddNewCurvePoint(CDiscretizedCurve& samples, double frame, double value, bool constant) const = 0;
    virtual double CurveValue(int i, int j, double frame) const = 0;
    virtual void MovePoint(int16_t number, double& value, double& frame) = 0;
    virtual void SetConstantKeyFrame(int16_t number, bool on) = 0;
    virtual CFunctionPoint* GetSegmentKeyPoint(double frame) const;
    virtual int16_t GetKeyPointNumber(double frame) const;
    virtual bool IsKeyPoint(double frame) const;
    virtual const PointList& GetPointList() const { return m_points; }
    virtual PointList& GetPointList()
    {
        SP_AnimationRevision::Raise();
        return m_points;
    }
    virtual void LoadPointList(CPersistentStore& store);
    virtual CFunctionPoint* MakeNewPointObject() const = 0;
    virtual void OffsetFunction(double delta);
    virtual int16_t DuplicatePoint(int fromFrame, int toFrame, bool keyFromFrame);
    virtual int16_t MakeKeyPoint(int frame, double value, bool skipIfClose, double tolerance, bool keepShape);
    virtual void MakeCopyFromValues(std::vector<double>& values, int firstFrame, int count, bool linear);
    virtual C2DPoint GetTangentAtFrame(int i, int j, double frame) const;
    // Describes into `print` all the curve's values are worked out from: its
    // kind, default value, keys and their handles. A curve whose values also
    // come from elsewhere (another curve, a path) adds that.
    virtual void Fingerprint(CCurveFingerprint& print) const;

    bool ClearKeyPoint(double frame);
    void Resequence();
    void clearAllPoints();

    float getDefaultValue() const { return m_defaultValue; }
    void setDefaultValue(float value)
    {
        SP_AnimationRevision::Raise();
        m_defaultValue = value;
    }
    void SetNeverCreateConstantKeyFrame(bool never)
    {
        SP_AnimationRevision::Raise();
        m_neverCreateConstant = never;
    }
    bool CanCreateConstantKeyFrame() const { return !m_neverCreateConstant; }

    // Re-timing of whole key ranges and velocity normalisation.
    bool StretchDuration(int16_t duration);
    bool ExtendDuration(int16_t duration, bool atStart);
    bool ExtendDurationAndScale(int16_t duration, bool atStart);
    void OffsetPoints(int fromFrame, int delta);
    int32_t ClearPoints(int fromFrame, int count);
    void shiftAllKeyFrames(int delta);
    void InsertFunctionRange(const CFunctionBase* source, int sourceStart, int count, int destinationStart,
        bool addEndKeys, bool insert, float valueDelta, float valueScale);
    C2DPoint GetTangentAtFrame(double frame) const;
    void FixFunctionEnds(int duration, bool apply);
    void FixVelocityScale();
    void mapImage(double low, double high);

    static void FixAdjacentControlPoint(CFunctionPoint* before, CFunctionPoint* after);
    static void ScalePoint(CFunctionPoint& key, double anchor, double factor);
    static void ScalePoint(CUIControlPoint& handle, double anchor, double factor);
    static void clacNewVelocityHandle(CUIControlPoint& handle, const C2DPoint& oldStart, const C2DPoint& oldEnd,
        const C2DPoint& newStart, const C2DPoint& newEnd);

    // Index of the first key whose frame is not less than `frame`.
    int LowerBound(double frame) const;

protected:
    int KeyCount() const { return static_cast<int>(m_points.size()); }
    // Whether AddPoint may add a key on `frame`: a storable frame and room
    // in the list.
    bool CanTakeKey(double frame) const { return KeyCount() < kMaxKeys && IsStorableFrame(frame); }
    // Whether the keys from index `from` on stay on storable frames when
    // moved by `delta` frames (keys are sorted: the ends tell).
    bool KeysStayStorable(int from, double delta) const;
    CFunctionPoint* KeyAt(int index) const { return m_points[static_cast<size_t>(index)].get(); }
    // Whether there are at least two keys, their frames finite, strictly
    // increasing and within `frameBound`, and their values one finite value
    // that is not -0 (into `value`): a flat stretch adds a zero to it.
    bool KeysFlat(double& value, double frameBound) const;
    // Index of the key with that point number (walk), or -1.
    int IndexOfNumber(int16_t number) const;
    // As IndexOfNumber, but -1 at once for a number outside the first and
    // last keys' numbers.
    int IndexOfNumberInRange(int16_t number) const;
    // The key with that point number (walk), or null.
    CFunctionPoint* KeyWithNumber(int16_t number) const;

    // Copies frame, value, mode, number, reserved and constant flag of each
    // source key into new keys of this curve's kind.
    void ConvertKeysFrom(const CFunctionBase& source);
    // Removes the key at `index`, renumbering the later keys down by one.
    void RemoveKeyAndRenumber(int index);
    // RemovePoint of curves whose keys carry no handle ids.
    void RemoveKeyWithNumber(int16_t number);
    // MovePoint of curves whose keys carry no handles: the key found by
    // GetFunctionPoint takes `value` and gives back its frame.
    void MoveKeyValue(int16_t number, double& value, double& frame);
    // MakeCopy through ConvertKeysFrom: clears the keys and, when asked and
    // given a source, takes its keys, constant-key rule and default value.
    // False when nothing was copied.
    bool CopyConvertedFrom(const CFunctionBase* source, bool copyKeys);

    PointList m_points;
    bool m_neverCreateConstant = false;
    float m_defaultValue = 0.0f;

private:
    // Keeps the loaded key list usable whatever the file held.
    void RepairLoadedKeys(CPersistentStore& store);
    // The value strictly between the first and last keys' frames (or at a
    // NaN): ValueAt's own part, out of line so that a read at an end key
    // stays short, and the part read from the keys.
    [[gnu::noinline]] double ValueInside(double frame) const;
    double ValueBetweenKeys(double frame) const;
    // The value where no search is needed: no key, or at or past an end key.
    // False for a frame between the end keys (or a NaN frame).
    bool ValueOutside(double frame, double& value) const;

    // Whether the curve holds one value over the frames, and the value, at
    // the animation revision named (0 for none). Reading a curve writes
    // here: one curve is read by one thread at a time.
    mutable uint64_t m_constantRevision = 0;
    mutable double m_constantValue = 0.0;
    mutable bool m_constant = false;
};
