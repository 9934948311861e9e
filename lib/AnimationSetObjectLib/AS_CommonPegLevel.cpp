/*
 * Holds a peg's animation as seven functions (rotation, two scales, skew, velocity, pivot and
 * motion path) beside static values, and edits, stores and merges them. The boxes in Attributes
 * own the functions, while the motion path and velocity-based scales also point at the velocity
 * box, so InitFunctionConnections has to follow the replacement of such a function. A drop takes
 * two steps: PropertyLoad fills a second set, m_droppedAttributes, then CopyDroppedPeg moves it
 * over whole or DropSequence merges a range of its frames.
 */
#include "AS_CommonPegLevel.h"

#include "AS_RecordValues.h"
#include "C3DFunction.h"
#include "C3DFunctionPoint.h"
#include "C3DInterpolation.h"
#include "CCatmullCurve.h"
#include "CDiscretized3DCurve.h"
#include "CFunctionBase.h"
#include "CPersistentStore.h"
#include "CPersistentType.h"
#include "CScaleFunctionAdapter.h"
#include "CSpline.h"
#include "CUIControlPoint.h"
#include "CVelocityBased.h"
#include "DB_ClassIds.h"
#include "DD_DataVersion.h"
#include "DD_DragDataStore.h"
#include "DD_DropMode.h"
#include "SPO_ScenePreferences.h"
#include "SP_AnimationRevision.h"
#include "SP_FunctionAccessor.h"
#include "VS_Matrix.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

template <> const uint16_t CPersistentType<AS_CommonPegLevel>::s_id = DB_ClassId::AS_CommonPegLevel;
static CPersistentType<AS_CommonPegLevel> s_commonPegLevelType(DB_ClassName::AS_CommonPegLevel);

namespace {

// Record versions.
constexpr int32_t kLastLevelIdVersion = 31;
// From this version on a record holds a skew curve and a static skew; PropertyStore and
// PropertyLoad must test the same bound, or all later fields would be read out of place.
constexpr int32_t kFirstSkewVersion = 52;
constexpr int32_t kLastSkewUpgradeVersion = 53;
// From this version on the record ends with one more flag, written as false and skipped when read.
constexpr int32_t kFirstReservedFlagVersion = 57;

// Curves are keyed in 16-bit frames.
int16_t LastKeyFrame(int duration)
{
    // The last frame is one less than the duration: 24 frames end on frame 23. Durations above
    // 32768 are held at frame 32767, so the cast cannot wrap.
    return static_cast<int16_t>(std::clamp(duration - 1, 0, int(std::numeric_limits<int16_t>::max())));
}

// A flat curve of `value` over `duration` frames with the keys the
// preferences ask for.
CFunctionBase* MakeCurve(float value, double first, double last, int duration, bool constantKeys)
{
    // No frames means no explicit key, one frame a single key at frame 0, and more a key at each
    // end. `first` and `last` are the values of those keys; velocity passes 0 and 100 to get a
    // ramp where the other curves stay level.
    CSpline* curve = nullptr;
    if (duration <= 0)
        curve = new CSpline(value);
    else if (duration == 1)
        curve = new CSpline(value, 0, first);
    else
        curve = new CSpline(value, 0, first, LastKeyFrame(duration), last, SPO_ScenePreferences::UseLinearSpline());
    if (constantKeys) {
        for (const auto& key : curve->GetPointList())
            curve->SetConstantKeyFrame(key->GetPointNumber(), true);
    }
    return curve;
}

void MarkConstant(C3DFunction* path, bool constantKeys)
{
    if (!constantKeys)
        return;
    for (const auto& key : path->GetPointList())
        key->m_constant = true;
}

// Reads one framed function; one of another kind is dropped and the box
// keeps what it had.
void LoadCurve(CPersistentStore& store, CFunctionBox& box)
{
    // The loaded object is owned here until its class is known. It is released only after the cast
    // succeeds, because the box then owns the function; otherwise it is deleted on return.
    std::unique_ptr<CPersistentObjBase> object(store.LoadDynamic());
    if (auto* curve = dynamic_cast<CFunctionBase*>(object.get())) {
        object.release();
        box.SetFunction(curve);
    }
}

void LoadPath(CPersistentStore& store, C3DFunctionBox& box)
{
    std::unique_ptr<CPersistentObjBase> object(store.LoadDynamic());
    if (auto* path = dynamic_cast<C3DFunction*>(object.get())) {
        object.release();
        box.SetFunction(path);
    }
}

// Key frames of every function, truncated to integers.
template <class Visit> void ForEachKeyFrame(const AS_CommonPegLevel::Attributes& a, bool withVelocity, Visit visit)
{
    // A null entry is skipped below, which is how velocity is left out on request. Frames arrive
    // function by function, not in overall order, so visitors must work out a minimum or maximum
    // themselves. A key at 7.8 is visited as 7.
    const CFunctionBase* curves[] = {a.m_rotation.GetFunction(), a.m_scaleEW.GetFunction(), a.m_scaleNS.GetFunction(),
        a.m_skew.GetFunction(), withVelocity ? a.m_velocity.GetFunction() : nullptr};
    for (const CFunctionBase* curve : curves) {
        if (!curve)
            continue;
        for (const auto& key : curve->GetPointList())
            visit(static_cast<int>(key->GetFrame()));
    }
    const C3DFunction* paths[] = {a.m_pivot.GetFunction(), a.m_motionPath.GetFunction()};
    for (const C3DFunction* path : paths) {
        if (!path)
            continue;
        for (const auto& key : path->GetPointList())
            visit(static_cast<int>(key->m_frame));
    }
}

} // namespace

// Moves rather than copies, hence the non-const source: its boxes end up empty and the functions
// belong to this object, while durations, flags and static values are copied.
AS_CommonPegLevel::Attributes& AS_CommonPegLevel::Attributes::operator=(Attributes& source)
{
    SP_AnimationRevision::Raise();
    if (this == &source)
        return *this;
    m_duration = source.m_duration;
    m_empty = source.m_empty;
    m_rotation.SetFunction(source.m_rotation.ReleaseFunction());
    m_scaleNS.SetFunction(source.m_scaleNS.ReleaseFunction());
    m_scaleEW.SetFunction(source.m_scaleEW.ReleaseFunction());
    m_skew.SetFunction(source.m_skew.ReleaseFunction());
    m_velocity.SetFunction(source.m_velocity.ReleaseFunction());
    m_motionPath.SetFunction(source.m_motionPath.ReleaseFunction());
    m_pivot.SetFunction(source.m_pivot.ReleaseFunction());
    m_velocityScalingLink = source.m_velocityScalingLink;
    m_staticScale = source.m_staticScale;
    m_staticSkew = source.m_staticSkew;
    m_staticRotation = source.m_staticRotation;
    m_proportionalScaling = source.m_proportionalScaling;
    m_pivotAppliesToScaling = source.m_pivotAppliesToScaling;
    m_valid = source.m_valid;
    // Gaps are filled first so that the linking step finds a function in each box. The linking is
    // needed because the functions moved here may still point at the source's velocity box.
    FillMissingFunctions();
    InitFunctionConnections();
    return *this;
}

void AS_CommonPegLevel::Attributes::InitFunctionConnections()
{
    SP_AnimationRevision::Raise();
    // The links hold the address of the box, not of the function inside it, so they belong to this
    // one Attributes object and must be made again when a function moves to another. Functions
    // that velocity does not time fail the casts and are passed over. Repeating the call does no
    // harm.
    if (auto* path = dynamic_cast<CCatmullCurve*>(m_motionPath.GetFunction()))
        path->SetVelocity(&m_velocity);
    for (CFunctionBox* box : {&m_scaleNS, &m_scaleEW}) {
        if (auto* scale = dynamic_cast<CVelocityBased*>(box->GetFunction()))
            scale->SetReferenceFunction(&m_velocity);
    }
}

void AS_CommonPegLevel::Attributes::FillMissingFunctions()
{
    SP_AnimationRevision::Raise();
    // The defaults are neutral: scale 1, everything else 0 or the origin. The copying constructor
    // duplicates the source's functions without a null test, so both loading and moving attributes
    // end by filling the gaps here.
    if (!m_rotation.GetFunction())
        m_rotation.SetFunction(new CSpline(0.0f));
    if (!m_scaleNS.GetFunction())
        m_scaleNS.SetFunction(new CSpline(1.0f));
    if (!m_scaleEW.GetFunction())
        m_scaleEW.SetFunction(new CSpline(1.0f));
    if (!m_skew.GetFunction())
        m_skew.SetFunction(new CSpline(0.0f));
    if (!m_velocity.GetFunction())
        m_velocity.SetFunction(new CSpline(0.0f));
    if (!m_motionPath.GetFunction())
        m_motionPath.SetFunction(new CCatmullCurve(C3DPoint(), &m_velocity));
    if (!m_pivot.GetFunction())
        m_pivot.SetFunction(new C3DInterpolation(C3DPoint()));
}

AS_CommonPegLevel::AS_CommonPegLevel()
{
    InitializePegCommon(0, true);
}

AS_CommonPegLevel::AS_CommonPegLevel(const UT_String& name, AS_CommonLevelId id, int duration)
    : AS_CommonLevel(name, id)
{
    InitializePegCommon(duration, true);
}

AS_CommonPegLevel::AS_CommonPegLevel(const UT_String& name, AS_CommonLevelId id, const AS_CommonPegLevel* source)
    : AS_CommonLevel(name, id)
{
    if (!source) {
        InitializePegCommon(0, true);
        return;
    }
    // With `create` false no functions are made, as duplicates follow at once. This call resets
    // the static values and flags, so it has to come before they are copied from the source.
    InitializePegCommon(source->GetPegDuration(), false);
    const Attributes& s = source->m_attributes;
    Attributes& a = m_attributes;
    a.m_rotation.SetFunction(s.m_rotation.GetFunction()->Duplicate(true));
    a.m_scaleNS.SetFunction(s.m_scaleNS.GetFunction()->Duplicate(true));
    a.m_scaleEW.SetFunction(s.m_scaleEW.GetFunction()->Duplicate(true));
    a.m_skew.SetFunction(s.m_skew.GetFunction()->Duplicate(true));
    a.m_velocity.SetFunction(s.m_velocity.GetFunction()->Duplicate(true));
    a.m_motionPath.SetFunction(s.m_motionPath.GetFunction()->Duplicate(true));
    a.m_pivot.SetFunction(s.m_pivot.GetFunction()->Duplicate(true));
    a.m_velocityScalingLink = s.m_velocityScalingLink;
    a.m_staticRotation = s.m_staticRotation;
    a.m_staticScale = s.m_staticScale;
    a.m_staticSkew = s.m_staticSkew;
    a.m_proportionalScaling = s.m_proportionalScaling;
    a.m_pivotAppliesToScaling = s.m_pivotAppliesToScaling;
    // The duplicates must follow this peg's velocity box, not the one of the source.
    a.InitFunctionConnections();
}

AS_CommonPegLevel::~AS_CommonPegLevel() = default;

void AS_CommonPegLevel::InitializePegCommon(int duration, bool create)
{
    SP_AnimationRevision::Raise();
    Attributes& a = m_attributes;
    // A duration below 1 is marked empty and stored as 0: -3 gives an empty peg of length 0.
    // DropSequence relies on the mark to tell a peg it can take over from one it has to merge
    // into.
    a.m_empty = duration < 1 ? 1 : 0;
    a.m_duration = std::max(duration, 0);
    if (create) {
        const bool constant = SPO_ScenePreferences::CreateConstantKeyFrame();
        const int d = a.m_duration;
        a.m_rotation.SetFunction(MakeCurve(0.0f, 0.0, 0.0, d, constant));
        a.m_scaleNS.SetFunction(MakeCurve(1.0f, 1.0, 1.0, d, constant));
        a.m_scaleEW.SetFunction(MakeCurve(1.0f, 1.0, 1.0, d, constant));
        a.m_skew.SetFunction(MakeCurve(0.0f, 0.0, 0.0, d, constant));
        // Unlike the other curves, velocity climbs from 0 to 100 over the frames, and it ignores
        // the constant-key preference.
        a.m_velocity.SetFunction(MakeCurve(0.0f, 0.0, 100.0, d, false));
        const C3DPoint origin;
        C3DFunction* path = nullptr;
        C3DFunction* pivot = nullptr;
        // Path and pivot follow the three cases of MakeCurve: no explicit key, one key at frame 0,
        // or a key at each end, with each position at the origin.
        if (d <= 0) {
            path = new CCatmullCurve(origin, &a.m_velocity);
            pivot = new C3DInterpolation(origin);
        } else if (d == 1) {
            path = new CCatmullCurve(origin, 0, origin, &a.m_velocity);
            pivot = new C3DInterpolation(origin, 0, origin);
        } else {
            path = new CCatmullCurve(origin, 0, origin, LastKeyFrame(d), origin, &a.m_velocity, false);
            pivot = new C3DInterpolation(origin, 0, origin, LastKeyFrame(d), origin, false);
        }
        MarkConstant(path, constant);
        MarkConstant(pivot, constant);
        a.m_motionPath.SetFunction(path);
        a.m_pivot.SetFunction(pivot);
        a.InitFunctionConnections();
    }
    a.m_velocityScalingLink = false;
    a.m_staticRotation = 0.0;
    a.m_staticScale = C2DPoint(1.0, 1.0);
    a.m_staticSkew = 0.0;
    a.m_proportionalScaling = false;
    a.m_pivotAppliesToScaling = false;
    m_boundingCubeValid = false;
}

void AS_CommonPegLevel::SetPegDuration(int duration)
{
    SP_AnimationRevision::Raise();
    // Only the length and the empty mark change here; keys stay where they are.
    // ResequenceFunctions is the call that also fits the functions to a new length.
    m_attributes.m_duration = std::min(duration, kMaxDuration);
    m_attributes.m_empty = duration <= 0 ? 1 : 0;
}

std::unique_ptr<CFunctionBase> AS_CommonPegLevel::SetPegRotationAngle(CFunctionBase* function)
{
    SP_AnimationRevision::Raise();
    // The replaced function goes back to the caller, who then owns it and can put it back later;
    // ignoring the result deletes it. The other setters work the same way.
    std::unique_ptr<CFunctionBase> old = m_attributes.m_rotation.ExchangeFunction(function);
    m_attributes.InitFunctionConnections();
    return old;
}

std::unique_ptr<CFunctionBase> AS_CommonPegLevel::SetPegScaleNS(CFunctionBase* function)
{
    SP_AnimationRevision::Raise();
    std::unique_ptr<CFunctionBase> old = m_attributes.m_scaleNS.ExchangeFunction(function);
    // The new scale may be velocity-based, and then it needs the link to this peg's velocity box.
    m_attributes.InitFunctionConnections();
    return old;
}

std::unique_ptr<CFunctionBase> AS_CommonPegLevel::SetPegScaleEW(CFunctionBase* function)
{
    SP_AnimationRevision::Raise();
    std::unique_ptr<CFunctionBase> old = m_attributes.m_scaleEW.ExchangeFunction(function);
    m_attributes.InitFunctionConnections();
    return old;
}

std::unique_ptr<CFunctionBase> AS_CommonPegLevel::SetPegSkewingAngle(CFunctionBase* function)
{
    SP_AnimationRevision::Raise();
    std::unique_ptr<CFunctionBase> old = m_attributes.m_skew.ExchangeFunction(function);
    m_attributes.InitFunctionConnections();
    return old;
}

std::unique_ptr<CFunctionBase> AS_CommonPegLevel::SetPegVelocity(CFunctionBase* function)
{
    SP_AnimationRevision::Raise();
    std::unique_ptr<CFunctionBase> old = m_attributes.m_velocity.ExchangeFunction(function);
    m_attributes.InitFunctionConnections();
    // The motion path's samples were timed by the curve replaced.
    if (C3DFunction* path = m_attributes.m_motionPath.GetFunction())
        path->MakeDirty();
    return old;
}

std::unique_ptr<C3DFunction> AS_CommonPegLevel::SetPegPivotPoint(C3DFunction* function)
{
    SP_AnimationRevision::Raise();
    std::unique_ptr<C3DFunction> old = m_attributes.m_pivot.ExchangeFunction(function);
    m_attributes.InitFunctionConnections();
    return old;
}

std::unique_ptr<C3DFunction> AS_CommonPegLevel::SetPegMotionPath(C3DFunction* function)
{
    SP_AnimationRevision::Raise();
    std::unique_ptr<C3DFunction> old = m_attributes.m_motionPath.ExchangeFunction(function);
    // A new Catmull path arrives with whatever velocity it was built on, so it is tied to this
    // peg's box here.
    m_attributes.InitFunctionConnections();
    return old;
}

void AS_CommonPegLevel::SetPivotAppliesToScaling(bool on)
{
    SP_AnimationRevision::Raise();
    m_attributes.m_pivotAppliesToScaling = on;
}

void AS_CommonPegLevel::SetConstantPivot(const C3DPoint& point)
{
    SP_AnimationRevision::Raise();
    C3DFunction* pivot = GetPegPivotPoint();
    if (!pivot)
        return;
    // Each key gets the same position but keeps its frame, so the pivot stays in one place without
    // losing keys. The curve is then marked dirty before it is sampled again, or samples of the
    // old positions could be kept.
    for (const auto& key : pivot->GetPointList())
        key->m_position = point;
    pivot->MakeDirty();
    pivot->DiscretizeCurve(false);
}

bool AS_CommonPegLevel::KeysStayStorable(double from, int delta) const
{
    const Attributes& a = m_attributes;
    // Keys are in frame order, so testing the first one at or after `from` and the last one covers
    // those between. With keys at 5, 20 and 90, `from` 10 and `delta` 100, frames 120 and 190 are
    // tested and the key at 5 is ignored. A function with no key from there on passes.
    const auto fit = [delta](double first, double last) {
        return CFunctionBase::IsStorableFrame(first + delta) && CFunctionBase::IsStorableFrame(last + delta);
    };
    for (const CFunctionBox* box : {&a.m_rotation, &a.m_scaleNS, &a.m_scaleEW, &a.m_skew, &a.m_velocity}) {
        const CFunctionBase* function = box->GetFunction();
        const int at = function ? function->LowerBound(from) : 0;
        if (function && at < int(function->GetPointList().size())
            && !fit(function->GetPointList()[size_t(at)]->GetFrame(), function->GetPointList().back()->GetFrame()))
            return false;
    }
    for (const C3DFunctionBox* box : {&a.m_pivot, &a.m_motionPath}) {
        const C3DFunction* function = box->GetFunction();
        const int at = function ? function->LowerBound(from) : 0;
        if (function && at < int(function->GetPointList().size())
            && !fit(function->GetPointList()[size_t(at)]->m_frame, function->GetPointList().back()->m_frame))
            return false;
    }
    return true;
}

void AS_CommonPegLevel::CreateFrames(int at, int count)
{
    // A positive count opens frames at `at`, a negative one closes them. The storable test spans
    // all seven functions before the first is touched, so they shift together or not at all and
    // stay aligned. The duration is not changed here; DropSequence, for one, works it out and sets
    // it itself.
    SP_AnimationRevision::Raise();
    // Frames removed only pull keys towards `at`.
    if (count == 0 || (count > 0 && !KeysStayStorable(at, count)))
        return;
    Attributes& a = m_attributes;
    for (CFunctionBox* box : {&a.m_rotation, &a.m_scaleNS, &a.m_scaleEW, &a.m_skew, &a.m_velocity})
        SP_FunctionAccessor(box->GetFunction()).OffsetPoints(at, count);
    SP_3DFunctionAccessor(a.m_pivot.GetFunction()).OffsetPoints(at, count);
    SP_3DFunctionAccessor(a.m_motionPath.GetFunction()).OffsetPoints(at, count);
}

void AS_CommonPegLevel::shiftAllKeyFrames(int count)
{
    SP_AnimationRevision::Raise();
    // The lowest frame as the start brings each key into the test. Unlike CreateFrames, negative
    // shifts are tested too, since they can push keys below the storable range instead of pulling
    // them towards a fixed frame.
    if (count == 0 || !KeysStayStorable(-CFunctionBase::kMaxFrame, count))
        return;
    Attributes& a = m_attributes;
    for (CFunctionBox* box : {&a.m_rotation, &a.m_scaleNS, &a.m_scaleEW, &a.m_skew, &a.m_velocity}) {
        if (box->GetFunction())
            box->GetFunction()->shiftAllKeyFrames(count);
    }
    for (C3DFunctionBox* box : {&a.m_pivot, &a.m_motionPath}) {
        if (box->GetFunction())
            box->GetFunction()->shiftAllKeyFrames(count);
    }
}

void AS_CommonPegLevel::ResequenceFunctions(int duration, bool flag)
{
    SP_AnimationRevision::Raise();
    Attributes& a = m_attributes;
    // The cap comes first, so the stored length and the ends given to the functions agree even for
    // an overlong request.
    duration = std::min(duration, kMaxDuration);
    a.m_empty = duration <= 0 ? 1 : 0;
    a.m_duration = std::max(duration, 0);
    for (CFunctionBox* box : {&a.m_rotation, &a.m_scaleNS, &a.m_scaleEW, &a.m_skew}) {
        if (box->GetFunction())
            box->GetFunction()->FixFunctionEnds(duration, false);
    }
    // `flag` reaches velocity alone; the other curves get a fixed false. DropSequence passes true
    // here.
    if (a.m_velocity.GetFunction())
        a.m_velocity.GetFunction()->FixFunctionEnds(duration, flag);
    for (C3DFunctionBox* box : {&a.m_pivot, &a.m_motionPath}) {
        if (box->GetFunction())
            box->GetFunction()->FixFunctionEnds(duration);
    }
    // Points are renumbered last, after the ends of all functions have been fitted, so the numbers
    // match the final lists.
    for (CFunctionBox* box : {&a.m_rotation, &a.m_scaleNS, &a.m_scaleEW, &a.m_skew, &a.m_velocity})
        SP_FunctionAccessor(box->GetFunction()).Resequence();
    SP_3DFunctionAccessor(a.m_pivot.GetFunction()).Resequence();
    SP_3DFunctionAccessor(a.m_motionPath.GetFunction()).Resequence();
}

bool AS_CommonPegLevel::fixMotionPathLooseKeys(int& last, int n)
{
    SP_AnimationRevision::Raise();
    C3DFunction* path = GetPegMotionPath();
    return path && path->fixMotionPathLooseKeys(last, n);
}

int AS_CommonPegLevel::DeleteFrames(int from, int count, const DD_DropMode& mode)
{
    // Returns the length the peg needs after the deletion and leaves m_duration as it is; applying
    // the result is up to the caller.
    SP_AnimationRevision::Raise();
    Attributes& a = m_attributes;
    const int duration = a.m_duration;
    // Nothing lies at or beyond the end, so the length stays.
    if (from >= duration)
        return duration;
    int last = 0;
    // Here the frames themselves go and later keys move up. Out of 30 frames, deleting 5 from
    // frame 10 returns 25; deleting 40 from frame 10 would give -10 and returns 10, since the
    // frames before `from` remain.
    if (mode.m_eraseKind == 0 || (from == 0 && mode.IsAllPegFunctions())) {
        CreateFrames(from, -count);
        fixMotionPathLooseKeys(last, -1);
        return std::max(duration - count, from);
    }
    // From here on keys are cleared in place and nothing moves up. The result grows to the largest
    // extent the cleared functions report, and a function the mode leaves out sets it to the full
    // duration, because its keys stay: clearing only rotation in a 30-frame peg returns 30.
    int result = 0;
    auto clearCurve = [&](CFunctionBox& box) {
        if (box.GetFunction())
            result = std::max(result, int(box.GetFunction()->ClearPoints(from, count)));
    };
    // Motion, rotation and scaling together count as the whole transform, so velocity and pivot
    // are cleared with them even when the mode does not name them.
    const bool all = mode.m_motion && mode.m_rotation && mode.m_scaling;
    if (mode.m_rotation)
        clearCurve(a.m_rotation);
    else
        result = duration;
    if (mode.m_scaling) {
        clearCurve(a.m_scaleNS);
        clearCurve(a.m_scaleEW);
    } else {
        result = duration;
    }
    if (mode.m_skew)
        clearCurve(a.m_skew);
    else
        result = duration;
    if (mode.m_motion) {
        if (C3DFunction* path = a.m_motionPath.GetFunction()) {
            result = std::max(result, int(path->ClearPoints(from, count)));
            // `last` is a frame and the result a length, hence the one added: a last frame of 11
            // needs 12 frames.
            if (path->fixMotionPathLooseKeys(last, -1))
                result = std::max(result, last + 1);
        }
    } else {
        result = duration;
    }
    if (mode.m_velocity || all)
        clearCurve(a.m_velocity);
    else
        result = duration;
    if (mode.m_pivotPath || all) {
        if (C3DFunction* pivot = a.m_pivot.GetFunction())
            result = std::max(result, int(pivot->ClearPoints(from, count)));
    } else {
        result = duration;
    }
    return result;
}

int AS_CommonPegLevel::getNextKey(int frame, bool withVelocity) const
{
    // -1 stands for "none yet" during the search and for "no such key" in the result. The search
    // includes `frame` itself: with keys at 3, 8 and 12, asking from 8 gives 8 and from 13 gives
    // -1.
    int next = -1;
    ForEachKeyFrame(m_attributes, withVelocity, [&](int key) {
        if (key >= frame && (next < 0 || key < next))
            next = key;
    });
    return next;
}

int AS_CommonPegLevel::getRelativeLastFrameWithKeyFrame(bool withVelocity) const
{
    // Stays -1 when no function has a key, so a caller adding one to get a length ends up with 0.
    int last = -1;
    ForEachKeyFrame(m_attributes, withVelocity, [&](int key) { last = std::max(last, key); });
    return last;
}

int AS_CommonPegLevel::getRelativeFirstFrameWithKeyFrame(bool withVelocity) const
{
    int first = -1;
    ForEachKeyFrame(m_attributes, withVelocity, [&](int key) {
        if (first < 0 || key < first)
            first = key;
    });
    return first;
}

void AS_CommonPegLevel::RecalcBoundingCube(const VS_Matrix& matrix)
{
    // The cube is built from samples of the path, not its keys, because a curve can bulge past
    // them. Each point is transformed before it is included: turning a finished cube would need a
    // larger box around it. Without a path the cube stays reset but counts as valid.
    m_boundingCube.Reset();
    if (C3DFunction* path = GetPegMotionPath()) {
        path->DiscretizeCurve(false);
        const CDiscretized3DCurve& samples = path->GetDiscretizedCurve();
        for (int i = 0; i < samples.GetSampleCount(); ++i) {
            const C3DPoint& p = samples.PointAt(i).position;
            m_boundingCube.ExtendToInclude(matrix.TransformVector(VS_Vector(p.GetX(), p.GetY(), p.GetZ())));
        }
    }
    m_boundingCubeValid = true;
}

void AS_CommonPegLevel::GetBoundingCube(SP_Cube& cube, const VS_Matrix& matrix)
{
    // Computed afresh on each call, because the result depends on the matrix and the valid flag
    // does not record which one was used.
    RecalcBoundingCube(matrix);
    cube = m_boundingCube;
}

void AS_CommonPegLevel::Store(CPersistentStore& store) const
{
    AS_CommonLevel::Store(store);
    PropertyStore(store);
}

void AS_CommonPegLevel::Load(CPersistentStore& store)
{
    SP_AnimationRevision::Raise();
    AS_CommonLevel::Load(store);
    PropertyLoad(store, false);
}

void AS_CommonPegLevel::CreateLevelProperties(CPersistentStore& store) const
{
    StoreLevelProperties(store);
    PropertyStore(store);
}

void AS_CommonPegLevel::CreateLevelProperties(DD_DragDataStore* data) const
{
    if (data)
        CreateLevelProperties(data->GetStore());
}

void AS_CommonPegLevel::DropLevelProperties(DD_DragDataStore* data, bool apply)
{
    SP_AnimationRevision::Raise();
    if (data)
        DropLevelProperties(data->GetStore(), apply);
}

void AS_CommonPegLevel::DropLevelProperties(CPersistentStore& store, bool)
{
    SP_AnimationRevision::Raise();
    // The file version decides which fields PropertyLoad expects, so it is checked before anything
    // is read.
    DD_RequireKnownDataVersion(store);
    // This moves the store past the name, counter and id without using them; the peg's own fields
    // start right after.
    AS_CommonLevel::LoadLevelProperties(store);
    PropertyLoad(store, true);
}

void AS_CommonPegLevel::CopyDroppedPeg()
{
    SP_AnimationRevision::Raise();
    // Never-read attributes would leave the level without its animation.
    if (!m_droppedAttributes.m_valid)
        return;
    m_attributes = m_droppedAttributes;
    // Their functions have moved over.
    m_droppedAttributes.m_valid = false;
    m_boundingCubeValid = false;
}

void AS_CommonPegLevel::PropertyStore(CPersistentStore& store) const
{
    // Each field is written only in the versions that read it, so a record
    // written for an older version reads back whole.
    const Attributes& a = m_attributes;
    // At version 40 a record has neither skew field, level id nor closing flag; at 31 it has the
    // level id, and at 57 both skew fields and the flag. The order here must stay that of
    // PropertyLoad.
    const int32_t version = store.GetFileVersion();
    store << a.m_duration;
    store.StoreObject(a.m_rotation.GetFunction());
    store.StoreObject(a.m_scaleNS.GetFunction());
    store.StoreObject(a.m_scaleEW.GetFunction());
    if (version >= kFirstSkewVersion)
        store.StoreObject(a.m_skew.GetFunction());
    store.StoreObject(a.m_velocity.GetFunction());
    store.StoreObject(a.m_motionPath.GetFunction());
    store.StoreObject(a.m_pivot.GetFunction());
    store << a.m_velocityScalingLink;
    a.m_staticScale.Store(store);
    store << a.m_staticRotation;
    if (version >= kFirstSkewVersion)
        store << a.m_staticSkew;
    store << a.m_proportionalScaling;
    if (version <= kLastLevelIdVersion)
        store << int32_t(GetId());
    store << a.m_pivotAppliesToScaling;
    if (version >= kFirstReservedFlagVersion)
        store << false;
}

void AS_CommonPegLevel::PropertyLoad(CPersistentStore& store, bool intoDropped)
{
    SP_AnimationRevision::Raise();
    Attributes& a = intoDropped ? m_droppedAttributes : m_attributes;
    const int32_t version = store.GetFileVersion();
    // A record that fails part way is not merged by a later drop.
    a.m_valid = false;
    int32_t duration = 0;
    store >> duration;
    // An overlong duration fails the read, whereas a negative one is accepted as an empty peg of
    // length 0.
    if (duration > kMaxDuration)
        store.ThrowUnexpectedData();
    a.m_duration = std::max(duration, 0);
    a.m_empty = duration <= 0 ? 1 : 0;
    LoadCurve(store, a.m_rotation);
    LoadCurve(store, a.m_scaleNS);
    LoadCurve(store, a.m_scaleEW);
    bool skewRead = false;
    if (version >= kFirstSkewVersion) {
        LoadCurve(store, a.m_skew);
        skewRead = true;
    }
    LoadCurve(store, a.m_velocity);
    LoadPath(store, a.m_motionPath);
    LoadPath(store, a.m_pivot);
    store >> a.m_velocityScalingLink;
    a.m_staticScale.Load(store);
    a.m_staticRotation = AS_ReadFiniteDouble(store);
    // Older records hold no static skew, so it is set to 0 rather than left at the value of an
    // earlier load.
    a.m_staticSkew = version >= kFirstSkewVersion ? AS_ReadFiniteDouble(store) : 0.0;
    store >> a.m_proportionalScaling;
    if (version <= kLastLevelIdVersion) {
        // The old level id is read only to reach the next field; the peg keeps the id it has.
        int32_t levelId = 0;
        store >> levelId;
    }
    store >> a.m_pivotAppliesToScaling;
    if (version >= kFirstReservedFlagVersion) {
        bool reserved = false;
        store >> reserved;
    }
    // Skew curves of these versions were written before skew was kept in
    // step with the duration: one of another length is replaced by a flat
    // one.
    if (version <= kLastSkewUpgradeVersion) {
        // A version 53 record of 24 frames with a 20-frame skew curve gets a flat 24-frame one.
        // For versions before 52 no curve was read, so whatever the box still held is replaced
        // even if its length happens to fit.
        const bool keep = skewRead && a.m_skew.GetFunction() && a.m_skew.GetFunction()->GetDuration() == a.m_duration;
        if (!keep)
            a.m_skew.SetFunction(
                MakeCurve(0.0f, 0.0, 0.0, a.m_duration, SPO_ScenePreferences::CreateConstantKeyFrame()));
    }
    a.FillMissingFunctions();
    a.InitFunctionConnections();
    a.m_valid = true;
    // The cached cube describes the peg's own path, which a load into the dropped set does not
    // touch.
    if (!intoDropped)
        m_boundingCubeValid = false;
}

// Dropping.

namespace {

bool HasKeys(const CFunctionBase* curve)
{
    return curve && !curve->GetPointList().empty();
}

bool HasKeys(const C3DFunction* path)
{
    return path && !path->GetPointList().empty();
}

// Widens [first, last] by the key frames (integer parts) within [from, to].
void KeysWithin(const CFunctionBase* curve, int from, int to, int& first, int& last, bool& found)
{
    if (!curve)
        return;
    // Results build up over several calls with the same variables: `found` tells whether `first`
    // and `last` hold a frame yet, so the first match sets both and later ones, also from other
    // functions, widen them. Keys at 4.7 and 9.2 within 0 to 8 give 4 and 4.
    for (const auto& key : curve->GetPointList()) {
        const int frame = static_cast<int>(key->GetFrame());
        if (frame < from || frame > to)
            continue;
        first = found ? std::min(first, frame) : frame;
        last = found ? std::max(last, frame) : frame;
        found = true;
    }
}

void KeysWithin(const C3DFunction* path, int from, int to, int& first, int& last, bool& found)
{
    if (!path)
        return;
    for (const auto& key : path->GetPointList()) {
        const int frame = static_cast<int>(key->m_frame);
        if (frame < from || frame > to)
            continue;
        first = found ? std::min(first, frame) : frame;
        last = found ? std::max(last, frame) : frame;
        found = true;
    }
}

// The receiving scale curve takes the form (spline or velocity-based) of
// the dropped one, so the dropped keys keep their meaning.
void MatchScaleCurveType(
    CFunctionBox& own, CFunctionBox& ownVelocity, CFunctionBox& dropped, CFunctionBox& droppedVelocity)
{
    // The adapters need the velocity boxes as well, since a velocity-based scale has its meaning
    // only together with them. A dropped curve without a type leaves the receiver as it is, and
    // equal types need no conversion.
    const enSPCurveType type = CScaleFunctionAdapter(&dropped, &droppedVelocity).GetCurveType();
    CScaleFunctionAdapter receiver(&own, &ownVelocity);
    if (type != eSPCurveNone && receiver.GetCurveType() != type)
        receiver.ChangeCurveType(type);
}

// The keyed span (integer frames) over the functions that the velocity
// times; false when none of them has keys.
bool VelocityDrivenSpan(const AS_CommonPegLevel::Attributes& a, int& lo, int& hi)
{
    bool found = false;
    const auto take = [&](double first, double last) {
        const int f = static_cast<int>(first);
        const int l = static_cast<int>(last);
        lo = found ? std::min(lo, f) : f;
        hi = found ? std::max(hi, l) : l;
        found = true;
    };
    // Only velocity-based scales and a Catmull path count, as other functions are not timed by
    // velocity. Lists are in frame order, so their ends give the span: a scale keyed from 5 to 30
    // and a path from 0 to 20 give 0 to 30.
    for (const CFunctionBox* box : {&a.m_scaleNS, &a.m_scaleEW}) {
        const CFunctionBase* curve = box->GetFunction();
        if (dynamic_cast<const CVelocityBased*>(curve) && HasKeys(curve))
            take(curve->GetPointList().front()->GetFrame(), curve->GetPointList().back()->GetFrame());
    }
    const C3DFunction* path = a.m_motionPath.GetFunction();
    if (dynamic_cast<const CCatmullCurve*>(path) && HasKeys(path))
        take(path->GetPointList().front()->m_frame, path->GetPointList().back()->m_frame);
    return found;
}

// Whether the keys of [from, from + count) and their handles stay within
// single precision once InsertFunctionRange converts them.
bool ConvertedValuesFit(const CFunctionBase* curve, int64_t from, int64_t count, double offset, double factor)
{
    if (!curve)
        return true;
    // Offset and factor are narrowed to float just as they are when passed to the insertion, so
    // the test works with the same numbers.
    const float o = static_cast<float>(offset);
    const float f = static_cast<float>(factor);
    const auto fits = [&](double value) {
        // Callers pass either a factor of 1 or an offset of 0, so one of the two values is the
        // unconverted one. A value of 2e38 with a factor of 2 makes 4e38, above the float limit of
        // about 3.4e38, and fails.
        for (const double v : {value + o, value * f}) {
            if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max())
                return false;
        }
        return true;
    };
    for (const auto& key : curve->GetPointList()) {
        // The range is half open: a key exactly on from + count lies outside it.
        if (key->GetFrame() < from || key->GetFrame() >= from + count)
            continue;
        if (!fits(key->GetValue()))
            return false;
        const CFunctionPoint& k = *key;
        // Handles are tested beside the key, since one can lie far enough from it to overflow
        // while the key still fits.
        for (const CUIControlPoint* handle : {k.GetLeftControlPoint(), k.GetRightControlPoint()}) {
            if (handle && !fits(handle->GetNS()))
                return false;
        }
    }
    return true;
}

} // namespace

bool AS_CommonPegLevel::isDropSequenceEmpty(
    const DD_DropMode& mode, int from, int count, int& first, int& last, bool withVelocity) const
{
    // `to` is the last frame inside the range, computed in 64 bits so that a large start and count
    // cannot overflow. From -3 with a count of 10 the frames 0 to 6 are searched; from 5 with a
    // count of 0 the end is 4 and the range is empty.
    const int64_t to = std::max<int64_t>(int64_t(from) + count - 1, 0);
    const int64_t clampedFrom = std::max(from, 0);
    if (clampedFrom > to)
        return true;
    const int lo = static_cast<int>(clampedFrom);
    const int hi = static_cast<int>(std::min<int64_t>(to, std::numeric_limits<int>::max()));
    // When keys are to be created at the ends, the range counts as filled whatever it holds, and
    // it is returned whole.
    if (mode.m_createKeyFrame) {
        first = lo;
        last = hi;
        return false;
    }
    const Attributes& d = m_droppedAttributes;
    // The functions taken by the mode share one `first` and `last`, which come out as the
    // outermost key frames among them. When nothing is found both keep the caller's values.
    bool found = false;
    if (mode.m_rotation)
        KeysWithin(d.m_rotation.GetFunction(), lo, hi, first, last, found);
    if (mode.m_scaling) {
        KeysWithin(d.m_scaleEW.GetFunction(), lo, hi, first, last, found);
        KeysWithin(d.m_scaleNS.GetFunction(), lo, hi, first, last, found);
    }
    if (mode.m_skew)
        KeysWithin(d.m_skew.GetFunction(), lo, hi, first, last, found);
    if (mode.m_velocity && withVelocity)
        KeysWithin(d.m_velocity.GetFunction(), lo, hi, first, last, found);
    if (mode.m_pivotPath)
        KeysWithin(d.m_pivot.GetFunction(), lo, hi, first, last, found);
    if (mode.m_motion)
        KeysWithin(d.m_motionPath.GetFunction(), lo, hi, first, last, found);
    return !found;
}

int AS_CommonPegLevel::InsertFunctionRange(
    int sourceStart, int count, int destination, const DD_DropMode& mode, const Delta& delta)
{
    SP_AnimationRevision::Raise();
    Attributes& a = m_attributes;
    Attributes& d = m_droppedAttributes;
    // Inserted cells bring the values as they were, and so would a drop
    // taking its template from the dropped frames themselves (template
    // source 2); drop modes name a template through their own two ids or not
    // at all, so that branch stays unreachable.
    constexpr int32_t kTemplateFromFrames = 2;
    const bool unconverted
        = mode.GetWriteKind() == DD_DropMode::kInsertCells || mode.m_templateSource == kTemplateFromFrames;
    const bool keyEnds = mode.m_createKeyFrame;
    // The offset is added and the factor multiplied, so each curve uses one and passes a neutral
    // value for the other: rotation and skew shift, scale multiplies. A missing function on either
    // side skips the insertion.
    const auto insert = [&](CFunctionBox& own, const CFunctionBox& dropped, double offset, double factor, bool ends) {
        if (own.GetFunction() && dropped.GetFunction())
            own.GetFunction()->InsertFunctionRange(dropped.GetFunction(), sourceStart, count, destination, ends,
                unconverted, static_cast<float>(offset), static_cast<float>(factor));
    };
    const auto insertPath = [&](C3DFunctionBox& own, const C3DFunctionBox& dropped, double x, double y, double z) {
        if (own.GetFunction() && dropped.GetFunction())
            own.GetFunction()->InsertFunctionRange(dropped.GetFunction(), sourceStart, count, destination, keyEnds,
                unconverted, static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
    };
    const bool wholeTransform = mode.m_motion && mode.m_rotation && mode.m_scaling;

    if (mode.m_rotation)
        insert(a.m_rotation, d.m_rotation, delta.rotation, 1.0, keyEnds);
    // The form has to be settled before the scale keys go in, so that they land in a curve of
    // their own kind.
    MatchScaleCurveType(a.m_scaleNS, a.m_velocity, d.m_scaleNS, d.m_velocity);
    MatchScaleCurveType(a.m_scaleEW, a.m_velocity, d.m_scaleEW, d.m_velocity);
    if (mode.m_scaling) {
        insert(a.m_scaleNS, d.m_scaleNS, 0.0, delta.scaleNS, keyEnds);
        insert(a.m_scaleEW, d.m_scaleEW, 0.0, delta.scaleEW, keyEnds);
    }
    if (mode.m_skew)
        insert(a.m_skew, d.m_skew, delta.skew, 1.0, keyEnds);
    // A receiver's keyed velocity is kept unless the mode asks for the dropped one. When the whole
    // transform is replaced, its keys in the destination range are cleared, so the old timing does
    // not cut into the new motion. A velocity without keys takes the dropped one in any case.
    if (HasKeys(a.m_velocity.GetFunction()) && !mode.m_velocity) {
        if (wholeTransform)
            a.m_velocity.GetFunction()->ClearPoints(destination, count);
    } else {
        insert(a.m_velocity, d.m_velocity, 0.0, 1.0, false);
    }
    // The dropped pivot goes in when it has keys and the mode asks for it, or when the receiver
    // has no pivot keys to lose. Otherwise a whole transform clears the old pivot keys in the
    // range, as with velocity.
    if ((!HasKeys(a.m_pivot.GetFunction()) || mode.m_pivotPath) && HasKeys(d.m_pivot.GetFunction()))
        insertPath(a.m_pivot, d.m_pivot, 0.0, 0.0, 0.0);
    else if (wholeTransform && a.m_pivot.GetFunction())
        a.m_pivot.GetFunction()->ClearPoints(destination, count);
    if (mode.m_motion)
        insertPath(a.m_motionPath, d.m_motionPath, delta.x, delta.y, delta.z);
    m_boundingCubeValid = false;
    return sourceStart;
}

bool AS_CommonPegLevel::ConvertedKeysFit(
    int64_t sourceStart, int64_t count, const DD_DropMode& mode, const Delta& delta) const
{
    const Attributes& d = m_droppedAttributes;
    // Inserted cells bring their values unconverted, so there is nothing to test.
    if (mode.GetWriteKind() == DD_DropMode::kInsertCells)
        return true;
    return (!mode.m_rotation || ConvertedValuesFit(d.m_rotation.GetFunction(), sourceStart, count, delta.rotation, 1.0))
        && (!mode.m_scaling
            || (ConvertedValuesFit(d.m_scaleNS.GetFunction(), sourceStart, count, 0.0, delta.scaleNS)
                && ConvertedValuesFit(d.m_scaleEW.GetFunction(), sourceStart, count, 0.0, delta.scaleEW)))
        && (!mode.m_skew || ConvertedValuesFit(d.m_skew.GetFunction(), sourceStart, count, delta.skew, 1.0));
}

int AS_CommonPegLevel::DropSequence(long dropStart, long length, int ownStart, int startOffset, const DD_DropMode& mode,
    const Delta& delta, const AS_DopeSheetId&)
{
    // Merges frames in four stages: choose the dropped frames, work out where they go, convert
    // their values, then write. Refusals come before the first write and return `ownStart` with
    // the peg unchanged.
    SP_AnimationRevision::Raise();
    const Attributes& d = m_droppedAttributes;
    Attributes& a = m_attributes;
    if (!d.m_valid)
        return ownStart;
    // Frames beyond what a record may carry cannot be merged: the functions
    // would span more than any level may.
    const int64_t limit = kMaxDuration;
    if (std::abs(int64_t(dropStart)) > limit || length < 0 || length > limit || std::abs(int64_t(startOffset)) > limit
        || std::abs(int64_t(ownStart)) > limit)
        return ownStart;
    const bool keyEnds = mode.m_createKeyFrame;

    // The dropped frames to take.
    int64_t start = dropStart;
    int64_t sourceStart = 0;
    int64_t n = length;
    // An offset below 1 skips frames at the head of the dropped peg, so -4 starts at its frame 4.
    // A positive one shortens the range instead: 20 frames with an offset of 3 leave 17.
    if (startOffset < 1)
        sourceStart = -int64_t(startOffset);
    else
        n = int64_t(length) - startOffset;
    // Without end keys only frames the dropped peg has can be taken: 20 frames read from frame 4
    // leave at most 16.
    if (!keyEnds)
        n = std::min<int64_t>(n, d.m_duration - sourceStart);
    n = std::max<int64_t>(n, 0);

    // Trimmed to the keys they hold.
    const bool receiverEmpty = a.m_empty != 0;
    int first = 0;
    int last = 0;
    // The final false leaves velocity out of the search, so velocity keys alone do not make a drop
    // worth merging.
    const bool empty
        = isDropSequenceEmpty(mode, static_cast<int>(sourceStart), static_cast<int>(n), first, last, false);
    // Frames without keys at either end are cut off, and `start` moves along so the keys keep
    // their place. Taking frames 4 to 19 with keys from 6 to 15 moves `start` and `sourceStart` on
    // by 2, then shortens the range to 10 frames.
    if (!empty && n > 0 && !keyEnds) {
        if (sourceStart < first) {
            start += first - sourceStart;
            n -= first - sourceStart;
            sourceStart = first;
        }
        if (last < sourceStart + n - 1)
            n = last - sourceStart + 1;
    }
    // With nothing to take, a receiver that has frames is left alone. An empty one carries on with
    // no frames, because it still takes over the static values further down.
    if ((empty || n == 0) && !keyEnds) {
        if (!receiverEmpty)
            return ownStart;
        n = 0;
    }
    if (n < 0)
        return ownStart;

    // Where they go.
    int64_t newDuration = a.m_duration;
    int64_t destination = 0;
    int64_t shift = 0;
    int64_t newStart = ownStart;
    // The drop begins at or before the receiver, so the peg's start moves there and its keys shift
    // right to stay in place. With a receiver at 10, a drop at 4 and no offset, `newStart` is 4
    // and `shift` is 6. An empty receiver just takes the drop's start and length.
    if (start <= ownStart || receiverEmpty) {
        newStart = n == 0 ? ownStart : start;
        if (startOffset >= 1)
            newStart += startOffset;
        if (receiverEmpty)
            newDuration = n;
        else
            shift = ownStart - newStart;
    } else if (startOffset == 0 && mode.m_move) {
        // A move to a later frame takes the peg's start along: from 10 to 14 gives a shift of -4,
        // which cuts four frames from the front, and the correction below brings the destination
        // from 4 back to 0.
        destination = start - ownStart;
        shift = ownStart - start;
        newStart = start;
    } else {
        // In all other cases the peg stays where it is and the frames go in further along.
        destination = start - ownStart;
    }
    if (!receiverEmpty) {
        if (shift > 0) {
            newDuration += shift;
        } else if (shift < 0) {
            newDuration = std::max<int64_t>(newDuration + shift, 0);
            destination = std::max<int64_t>(destination + shift, 0);
        }
        // Inserted cells push the rest back, while other drops overwrite and lengthen only past
        // the end. For 10 frames at 15 in a 20-frame peg the first gives 30 frames, the second 25.
        if (mode.GetWriteKind() == DD_DropMode::kInsertCells)
            newDuration = std::max(destination + n, newDuration + n);
        else
            newDuration = std::max(destination + n, newDuration);
    }
    // This bound also makes the later casts from 64 bits lossless.
    if (newDuration > limit || std::abs(newStart) > limit)
        return ownStart;

    // The dropped values in the receiver's terms.
    Delta conversion;
    conversion.x = delta.x;
    conversion.y = delta.y;
    conversion.z = delta.z;
    // Keys are relative to static values, so the difference is folded into them: a dropped
    // rotation of 30 against an own one of 10 adds 20, and a scale of 2 against 0.5 multiplies by
    // 4. An own scale of 0 would divide by zero and uses 1. An empty receiver skips this, as it
    // adopts the static values themselves.
    if (!receiverEmpty) {
        conversion.rotation = d.m_staticRotation - a.m_staticRotation;
        conversion.skew = d.m_staticSkew - a.m_staticSkew;
        const double ownEW = a.m_staticScale.GetEW();
        const double ownNS = a.m_staticScale.GetNS();
        conversion.scaleEW = ownEW != 0.0 ? d.m_staticScale.GetEW() / ownEW : 1.0;
        conversion.scaleNS = ownNS != 0.0 ? d.m_staticScale.GetNS() / ownNS : 1.0;
    }
    // Keys are kept in single precision: a conversion that takes a value
    // beyond it could never be stored, so such a drop changes nothing.
    if (n > 0 && !ConvertedKeysFit(sourceStart, n, mode, conversion))
        return ownStart;

    // Room is made before the insertion, because `destination` already counts from the shifted
    // start.
    if (receiverEmpty)
        DeleteFrames(0, a.m_duration, DD_DropMode());
    else if (shift != 0)
        CreateFrames(0, static_cast<int>(shift));
    if (n > 0)
        InsertFunctionRange(
            static_cast<int>(sourceStart), static_cast<int>(n), static_cast<int>(destination), mode, conversion);

    a.m_duration = static_cast<int32_t>(newDuration);
    a.m_empty = newDuration < 1 ? 1 : 0;
    // Velocity is adjusted after the insertion, since its span comes from the keys now in place.
    // Fitting all functions to the new length follows, so that velocity keys added here are
    // covered and numbered too.
    adjustVelocity(false);
    ResequenceFunctions(a.m_duration, true);
    m_boundingCubeValid = false;

    if (receiverEmpty) {
        a.m_staticSkew = d.m_staticSkew;
        a.m_staticRotation = d.m_staticRotation;
        a.m_velocityScalingLink = d.m_velocityScalingLink;
        a.m_staticScale = d.m_staticScale;
        a.m_proportionalScaling = d.m_proportionalScaling;
        a.m_pivotAppliesToScaling = d.m_pivotAppliesToScaling;
        if (a.m_motionPath.GetFunction() && d.m_motionPath.GetFunction())
            a.m_motionPath.GetFunction()->SetFunctionResolution(d.m_motionPath.GetFunction()->GetFunctionResolution());
        // A dropped peg taken whole keeps its velocity as it is; a part of one goes on to have its
        // velocity scale fixed.
        if (sourceStart == 0 && d.m_duration <= n)
            return static_cast<int>(newStart);
    }
    if (CFunctionBase* velocity = a.m_velocity.GetFunction())
        velocity->FixVelocityScale();
    return static_cast<int>(newStart);
}

bool AS_CommonPegLevel::adjustVelocity(bool stretch)
{
    SP_AnimationRevision::Raise();
    Attributes& a = m_attributes;
    CFunctionBase* velocity = a.m_velocity.GetFunction();
    int lo = 0;
    int hi = 0;
    // Without a velocity curve, or with no keyed function that depends on it, there is nothing to
    // time.
    if (!velocity || !VelocityDrivenSpan(a, lo, hi))
        return false;
    // Key numbers follow the list order from here on.
    velocity->Resequence();
    // A reference to the live list, so removals and additions show up in it at once. The loop runs
    // backwards to keep the indexes still to be visited valid after a removal.
    auto& keys = velocity->GetPointList();
    bool changed = false;
    for (int i = static_cast<int>(keys.size()) - 1; i >= 0; --i) {
        const double frame = keys[static_cast<size_t>(i)]->GetFrame();
        if (frame < lo || frame > hi) {
            velocity->RemovePoint(keys[static_cast<size_t>(i)]->GetPointNumber());
            changed = true;
        }
    }
    // Frames of the keys added or moved, whose segments are reshaped.
    std::vector<double> touched;
    // Frames are noted instead of point numbers, because a key added later at the front changes
    // the numbers behind it.
    const auto add = [&](double frame, double value) {
        velocity->AddPoint(true, false, frame, value, true);
        touched.push_back(frame);
        changed = true;
    };
    const auto move = [&](CFunctionPoint& key, double frame) {
        key.Offset(frame - key.GetFrame(), 0.0, 1.0);
        touched.push_back(frame);
        changed = true;
    };
    // No key was left inside the span, so a full ramp replaces them; a span of one frame gets the
    // single key 0.
    if (keys.empty()) {
        add(lo, 0.0);
        if (hi != lo)
            add(hi, 100.0);
    } else if (stretch && keys.size() >= 2) {
        // Keys outside the span are already gone, so the end keys can only move outwards. They
        // keep their values, and the keys between them stay put.
        if (keys.front()->GetFrame() > lo)
            move(*keys.front(), lo);
        if (keys.back()->GetFrame() < hi)
            move(*keys.back(), hi);
    } else {
        const CFunctionPoint& f0 = *keys.front();
        const CFunctionPoint& fn = *keys.back();
        double firstSlope = 0.0;
        double lastSlope = 0.0;
        if (keys.size() >= 2) {
            const CFunctionPoint& f1 = *keys[1];
            const CFunctionPoint& fm = *keys[keys.size() - 2];
            // The slopes of the outermost segments extend the curve to the span's ends. For a span
            // of 0 to 30 with 20 at frame 10 and 60 at frame 20, the slope is 4, giving -20 at
            // frame 0 and 100 at frame 30. A flat segment or a single key has no slope to follow
            // and uses 0 and 100.
            firstSlope = (f1.GetValue() - f0.GetValue()) / (f1.GetFrame() - f0.GetFrame());
            lastSlope = (fn.GetValue() - fm.GetValue()) / (fn.GetFrame() - fm.GetFrame());
        }
        // Frames and end values are all worked out before the first addition, because `f0` and
        // `fn` refer to entries of the list that it changes.
        const double firstFrame = f0.GetFrame();
        const double lastFrame = fn.GetFrame();
        const double atLo = firstSlope != 0.0 ? f0.GetValue() - firstSlope * (firstFrame - lo) : 0.0;
        const double atHi = lastSlope != 0.0 ? fn.GetValue() + lastSlope * (hi - lastFrame) : 100.0;
        if (firstFrame > lo)
            add(lo, atLo);
        if (lastFrame < hi)
            add(hi, atHi);
    }
    if (!changed)
        return false;
    // Extended values can lie outside 0 to 100, so the curve is mapped to that range once all keys
    // are in, and before segments are shaped from the values.
    velocity->mapImage(0.0, 100.0);
    if (!SPO_ScenePreferences::UseLinearSpline()) {
        // The segment that leads to each touched key is reshaped, so key 3 starts at point 2, and
        // the first key, having none before it, at point 0. Linear splines skip this step.
        for (const double frame : touched) {
            const int number = velocity->GetKeyPointNumber(frame);
            if (number >= 0)
                velocity->ReshapeOneSegment(static_cast<int16_t>(std::max(number - 1, 0)), 1);
        }
    }
    // The path's samples depend on the velocity curve that has just changed.
    if (C3DFunction* path = a.m_motionPath.GetFunction())
        path->MakeDirty();
    return true;
}
