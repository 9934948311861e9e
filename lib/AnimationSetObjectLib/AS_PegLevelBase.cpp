/*
 * Evaluates a peg's animated transform at a frame and keeps the results for reuse. The curves and
 * the duration live in shared data reached through GetCommonPegLevel, while the start frame,
 * offsets and loop settings live in this level's m_properties. A frame is made relative to the
 * start, folded into one cycle when looping, read from the curves and composed into a matrix.
 * Frame matrices, constant curves and path stamps are kept under the SP_AnimationRevision they
 * were read at, so edits have to raise it. The rest covers bounding boxes, snapping, cell deletion
 * and the stored record.
 */
#include "AS_PegLevelBase.h"

#include "AS_CommonPegLevel.h"
#include "AS_RecordValues.h"
#include "AS_SameBlocks.h"
#include "C3DFunction.h"
#include "C3DFunctionPoint.h"
#include "CFunctionBase.h"
#include "CPersistentStore.h"
#include "DD_DropMode.h"
#include "SPO_ScenePreferences.h"
#include "SP_AnimationRevision.h"
#include "SP_Cube.h"
#include "SP_Utils.h"
#include "VS_Matrix.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// Whether the six floats at `kept` hold the bits of the scaling and then
// the rotation pivot. Each is read at its own width: the pivots were just
// written field by field, and a wider read spanning several fresh stores
// waits for them to land.
bool SameBits(const float* kept, const VS_Vector& scaling, const VS_Vector& rotation)
{
    const float given[6] = {scaling.m_x, scaling.m_y, scaling.m_z, rotation.m_x, rotation.m_y, rotation.m_z};
    // Bits are compared, not values, so 0.0 and -0.0 count as different and a NaN matches the same
    // NaN. A needless mismatch costs one more composition, whereas a wrong match would return a
    // matrix for other pivots. The differences are gathered with OR and tested once, without a
    // branch per float.
    uint32_t differ = 0;
#pragma GCC unroll 6
    for (int i = 0; i < 6; ++i)
        differ |= std::bit_cast<uint32_t>(kept[i]) ^ std::bit_cast<uint32_t>(given[i]);
    return differ == 0;
}

// Versions of the record.
constexpr int32_t kLastDoubleLoopValueVersion = 31;
// Records of versions 30 and 31 carry the loop value as a double; before and after them it is a
// 32-bit integer. PegPropertyStore and PegPropertyLoad have to agree on this range, or the fields
// after the loop value would be read from the wrong place.
constexpr int32_t kFirstDoubleLoopValueVersion = 30;
constexpr int32_t kFirstExportFlagsVersion = 10001;
constexpr int32_t kFirstDrawingPivotVersion = 10005;

constexpr double kSnapTolerance = 1e-4;

int ClampToInt(int64_t value)
{
    // Callers add in 64 bits and narrow here, so a sum past the int range stops at its end instead
    // of overflowing: 2147483647 + 10 - 1 gives 2147483647.
    return static_cast<int>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// A frame as an integer, held inside the integer range.
int ToFrame(double frame)
{
    // Truncation goes toward zero, so 7.9 gives 7 and -0.5 gives 0. The clamp comes before the
    // cast because converting a double outside the int range is undefined.
    return static_cast<int>(std::clamp(
        std::trunc(frame), double(std::numeric_limits<int32_t>::min()), double(std::numeric_limits<int32_t>::max())));
}

C3DPoint Scaled(const C3DPoint& p, double k)
{
    return C3DPoint(
        static_cast<float>(p.GetX() * k), static_cast<float>(p.GetY() * k), static_cast<float>(p.GetZ() * k));
}

VS_Vector ToVector(const C3DPoint& p)
{
    return VS_Vector(p.GetX(), p.GetY(), p.GetZ());
}

// A start frame or loop value as the peg record may carry it.
int32_t StorableFrame(int64_t frame)
{
    // Values out of range are pulled to the nearest limit here, while ReadFrame rejects them, so
    // whatever is written through this function can be loaded again.
    return static_cast<int32_t>(std::clamp<int64_t>(frame, -AS_PegLevelBase::kMaxFrame, AS_PegLevelBase::kMaxFrame));
}

int32_t ReadFrame(CPersistentStore& store, int32_t value)
{
    if (value < -AS_PegLevelBase::kMaxFrame || value > AS_PegLevelBase::kMaxFrame)
        store.ThrowUnexpectedData();
    return value;
}

} // namespace

AS_PegLevelBase::AS_PegLevelBase() = default;

AS_PegLevelBase::~AS_PegLevelBase() = default;

int AS_PegLevelBase::Duration()
{
    // 0 stands for a level without shared data, so range and loop code can call this without a
    // test of its own.
    AS_CommonPegLevel* common = GetCommonPegLevel();
    return common ? common->GetPegDuration() : 0;
}

// Forwarders to the shared data.

void AS_PegLevelBase::RecalcBoundingCube(const VS_Matrix& matrix)
{
    if (AS_CommonPegLevel* common = GetCommonPegLevel())
        common->RecalcBoundingCube(matrix);
}

void AS_PegLevelBase::SetConstantPivot(const C3DPoint& point)
{
    if (AS_CommonPegLevel* common = GetCommonPegLevel())
        common->SetConstantPivot(point);
}

bool AS_PegLevelBase::IsVelocityScalingLinked()
{
    AS_CommonPegLevel* common = GetCommonPegLevel();
    return common && common->IsVelocityScalingLinked();
}

void AS_PegLevelBase::SetVelocityScalingLink(bool on)
{
    if (AS_CommonPegLevel* common = GetCommonPegLevel())
        common->SetVelocityScalingLink(on);
}

CFunctionBox* AS_PegLevelBase::GetPegVelocityBox()
{
    // From here to SetPivotAppliesToScaling the forwarders, apart from GetPegDuration, use the
    // shared data without testing for it, so they need a level whose GetCommonPegLevel returns
    // non-null. ShouldSnapLastFrame and SnapLastFrame check for it before they ask for a curve.
    return GetCommonPegLevel()->GetPegVelocityBox();
}
CFunctionBox* AS_PegLevelBase::GetPegRotationAngleBox()
{
    return GetCommonPegLevel()->GetPegRotationAngleBox();
}
CFunctionBox* AS_PegLevelBase::GetPegScaleNSBox()
{
    return GetCommonPegLevel()->GetPegScaleNSBox();
}
CFunctionBox* AS_PegLevelBase::GetPegScaleEWBox()
{
    return GetCommonPegLevel()->GetPegScaleEWBox();
}
CFunctionBox* AS_PegLevelBase::GetPegSkewingAngleBox()
{
    return GetCommonPegLevel()->GetPegSkewingAngleBox();
}
C3DFunctionBox* AS_PegLevelBase::GetPegPivotPointBox()
{
    return GetCommonPegLevel()->GetPegPivotPointBox();
}
C3DFunctionBox* AS_PegLevelBase::GetPegMotionPathBox()
{
    return GetCommonPegLevel()->GetPegMotionPathBox();
}

CFunctionBase* AS_PegLevelBase::GetPegVelocity()
{
    return GetCommonPegLevel()->GetPegVelocity();
}
CFunctionBase* AS_PegLevelBase::GetPegRotationAngle()
{
    return GetCommonPegLevel()->GetPegRotationAngle();
}
CFunctionBase* AS_PegLevelBase::GetPegScaleNS()
{
    return GetCommonPegLevel()->GetPegScaleNS();
}
CFunctionBase* AS_PegLevelBase::GetPegScaleEW()
{
    return GetCommonPegLevel()->GetPegScaleEW();
}
CFunctionBase* AS_PegLevelBase::GetPegSkewingAngle()
{
    return GetCommonPegLevel()->GetPegSkewingAngle();
}
std::unique_ptr<CFunctionBase> AS_PegLevelBase::SetPegVelocity(CFunctionBase* f)
{
    // The curve goes in as a raw pointer and a unique_ptr comes back, so the caller owns whatever
    // is returned, and ignoring the result destroys it.
    return GetCommonPegLevel()->SetPegVelocity(f);
}
std::unique_ptr<CFunctionBase> AS_PegLevelBase::SetPegRotationAngle(CFunctionBase* f)
{
    return GetCommonPegLevel()->SetPegRotationAngle(f);
}
std::unique_ptr<CFunctionBase> AS_PegLevelBase::SetPegScaleNS(CFunctionBase* f)
{
    return GetCommonPegLevel()->SetPegScaleNS(f);
}
std::unique_ptr<CFunctionBase> AS_PegLevelBase::SetPegScaleEW(CFunctionBase* f)
{
    return GetCommonPegLevel()->SetPegScaleEW(f);
}
std::unique_ptr<CFunctionBase> AS_PegLevelBase::SetPegSkewingAngle(CFunctionBase* f)
{
    return GetCommonPegLevel()->SetPegSkewingAngle(f);
}
C3DFunction* AS_PegLevelBase::GetPegPivotPoint()
{
    return GetCommonPegLevel()->GetPegPivotPoint();
}
C3DFunction* AS_PegLevelBase::GetPegMotionPath()
{
    return GetCommonPegLevel()->GetPegMotionPath();
}
std::unique_ptr<C3DFunction> AS_PegLevelBase::SetPegPivotPoint(C3DFunction* f)
{
    return GetCommonPegLevel()->SetPegPivotPoint(f);
}
std::unique_ptr<C3DFunction> AS_PegLevelBase::SetPegMotionPath(C3DFunction* f)
{
    return GetCommonPegLevel()->SetPegMotionPath(f);
}

int AS_PegLevelBase::GetPegDuration()
{
    return Duration();
}
bool AS_PegLevelBase::GetProportionalScaling()
{
    return GetCommonPegLevel()->GetProportionalScaling();
}
double AS_PegLevelBase::GetPegStaticRotation()
{
    return GetCommonPegLevel()->GetPegStaticRotation();
}
double AS_PegLevelBase::GetPegStaticScaleNS()
{
    return GetCommonPegLevel()->GetPegStaticScaleNS();
}
double AS_PegLevelBase::GetPegStaticScaleEW()
{
    return GetCommonPegLevel()->GetPegStaticScaleEW();
}
double AS_PegLevelBase::GetPegStaticSkewing()
{
    return GetCommonPegLevel()->GetPegStaticSkewing();
}

void AS_PegLevelBase::SetPegDuration(int duration)
{
    GetCommonPegLevel()->SetPegDuration(duration);
    // A peg emptied to zero frames loses its start frame as well; a duration set later then counts
    // from frame 0 until a new start is given.
    if (duration == 0)
        m_properties.m_startFrame = 0;
}

void AS_PegLevelBase::SetProportionalScaling(bool on)
{
    GetCommonPegLevel()->SetProportionalScaling(on);
}
void AS_PegLevelBase::SetPegStaticRotation(double v)
{
    GetCommonPegLevel()->SetPegStaticRotation(v);
}
void AS_PegLevelBase::SetPegStaticScaleNS(double v)
{
    GetCommonPegLevel()->SetPegStaticScaleNS(v);
}
void AS_PegLevelBase::SetPegStaticScaleEW(double v)
{
    GetCommonPegLevel()->SetPegStaticScaleEW(v);
}
void AS_PegLevelBase::SetPegStaticSkewing(double v)
{
    GetCommonPegLevel()->SetPegStaticSkewing(v);
}
bool AS_PegLevelBase::GetPivotAppliesToScaling()
{
    return GetCommonPegLevel()->GetPivotAppliesToScaling();
}
void AS_PegLevelBase::SetPivotAppliesToScaling(bool on)
{
    GetCommonPegLevel()->SetPivotAppliesToScaling(on);
}

// The own record.

double AS_PegLevelBase::GetSplineOffsetNS()
{
    return m_properties.m_splineOffsetNS;
}
double AS_PegLevelBase::GetSplineOffsetEW()
{
    return m_properties.m_splineOffsetEW;
}
double AS_PegLevelBase::GetSplineOffsetFB()
{
    return m_properties.m_splineOffsetFB;
}
double AS_PegLevelBase::GetOffsetNS()
{
    return m_properties.m_offsetNS;
}
double AS_PegLevelBase::GetOffsetEW()
{
    return m_properties.m_offsetEW;
}
double AS_PegLevelBase::GetOffsetFB()
{
    return m_properties.m_offsetFB;
}
int AS_PegLevelBase::GetStartFrame()
{
    return m_properties.m_startFrame;
}
AS_PegLevelBase::enPegLoopTypes_t AS_PegLevelBase::GetLoopType()
{
    return static_cast<enPegLoopTypes_t>(m_properties.m_loopType);
}
void AS_PegLevelBase::SetSplineOffsetNS(double v)
{
    // Kept matrices, constant curves and path stamps are matched by revision, so this setter and
    // the others down to SetUseDrawingPivot raise it along with the write. A setter added without
    // the raise would let FindFrameMatrix answer with a matrix composed from the old value.
    SP_AnimationRevision::Raise();
    m_properties.m_splineOffsetNS = v;
}
void AS_PegLevelBase::SetSplineOffsetEW(double v)
{
    SP_AnimationRevision::Raise();
    m_properties.m_splineOffsetEW = v;
}
void AS_PegLevelBase::SetSplineOffsetFB(double v)
{
    SP_AnimationRevision::Raise();
    m_properties.m_splineOffsetFB = v;
}
void AS_PegLevelBase::SetOffsetNS(double v)
{
    SP_AnimationRevision::Raise();
    m_properties.m_offsetNS = v;
}
void AS_PegLevelBase::SetOffsetEW(double v)
{
    SP_AnimationRevision::Raise();
    m_properties.m_offsetEW = v;
}
void AS_PegLevelBase::SetOffsetFB(double v)
{
    SP_AnimationRevision::Raise();
    m_properties.m_offsetFB = v;
}
void AS_PegLevelBase::SetStartFrame(int frame)
{
    SP_AnimationRevision::Raise();
    m_properties.m_startFrame = StorableFrame(frame);
}
void AS_PegLevelBase::SetLoopFlag(bool on)
{
    SP_AnimationRevision::Raise();
    m_properties.m_loop = on;
}
void AS_PegLevelBase::SetLoopType(enPegLoopTypes_t type)
{
    SP_AnimationRevision::Raise();
    m_properties.m_loopType = type;
}
bool AS_PegLevelBase::GetGroupOnExport()
{
    return m_properties.m_groupOnExport;
}
void AS_PegLevelBase::SetGroupOnExport(bool on)
{
    SP_AnimationRevision::Raise();
    m_properties.m_groupOnExport = on;
}
bool AS_PegLevelBase::GetAddCompositeForGroup()
{
    return m_properties.m_addCompositeForGroup;
}
void AS_PegLevelBase::SetAddCompositeForGroup(bool on)
{
    SP_AnimationRevision::Raise();
    m_properties.m_addCompositeForGroup = on;
}
bool AS_PegLevelBase::GetUseDrawingPivot()
{
    return m_properties.m_useDrawingPivot;
}
void AS_PegLevelBase::SetUseDrawingPivot(bool on)
{
    SP_AnimationRevision::Raise();
    m_properties.m_useDrawingPivot = on;
}

bool AS_PegLevelBase::GetLoopFlag()
{
    if (!m_properties.m_loop)
        return false;
    // A loop needs at least two frames: evaluation divides by duration - 1, which is zero for a
    // single frame. The flag is cleared in the record, not merely reported as false, so the loop
    // does not return when the duration grows later. Evaluation calls this first and may then rely
    // on duration - 1 being at least 1.
    if (Duration() <= 1) {
        m_properties.m_loop = false;
        return false;
    }
    return true;
}

int AS_PegLevelBase::GetLoopValue()
{
    // For kLoopLastFrame the value is an absolute frame, held at or after the last frame of the
    // first pass. With start 5 and duration 10 that frame is 14, so a stored 12 reads as 14 and a
    // stored 30 stays 30. The floor is worked out at each call because start and duration can
    // change after the value was stored.
    if (m_properties.m_loopType == kLoopLastFrame)
        return std::max(m_properties.m_loopValue, ClampToInt(int64_t(m_properties.m_startFrame) + Duration() - 1));
    return m_properties.m_loopValue;
}

void AS_PegLevelBase::SetLoopValue(int value)
{
    SP_AnimationRevision::Raise();
    // The floor acts here only when the type is already kLoopLastFrame; if the type is set
    // afterwards, GetLoopValue still applies it on reading. StorableFrame then limits the result
    // to what a record may hold.
    if (m_properties.m_loopType == kLoopLastFrame)
        value = std::max(value, ClampToInt(int64_t(m_properties.m_startFrame) + Duration() - 1));
    m_properties.m_loopValue = StorableFrame(value);
}

void AS_PegLevelBase::ChangeLoopTypeToFixedLength()
{
    SP_AnimationRevision::Raise();
    if (m_properties.m_loopType == kLoopFrames)
        return;
    // Held to the frames a record may carry, so that what is loaded can be
    // stored and read again.
    m_properties.m_loopValue = std::clamp(PegRange(), -kMaxFrame, kMaxFrame);
    // The type changes after PegRange has been read, because PegRange interprets the loop value by
    // the current type. Ten frames in 3 cycles give 3 * 9 + 1 = 28, and as kLoopFrames with value
    // 28 the range is still 28.
    m_properties.m_loopType = kLoopFrames;
}

// Ranges.

int AS_PegLevelBase::FirstPegFrame()
{
    return GetStartFrame();
}

int AS_PegLevelBase::LastPegFrame()
{
    // Inclusive: start 5 and duration 10 give 14. A duration of 0 gives start - 1, one before the
    // first frame, which makes the range empty.
    return ClampToInt(int64_t(GetStartFrame()) + Duration() - 1);
}

int AS_PegLevelBase::PegRange()
{
    const int64_t duration = Duration();
    if (!m_properties.m_loop)
        return ClampToInt(duration);
    // Neighbouring cycles share a frame, so each cycle adds duration - 1 frames and the very first
    // frame adds one: 3 cycles of 10 frames cover 28. For kLoopLastFrame the range runs from the
    // start to the loop value, so 30 with start 5 covers 26. For kLoopFrames the value is the
    // range itself.
    switch (m_properties.m_loopType) {
    case kLoopCycles:
        return ClampToInt(int64_t(GetLoopValue()) * (duration - 1) + 1);
    case kLoopLastFrame:
        return ClampToInt(int64_t(GetLoopValue()) - GetStartFrame() + 1);
    case kLoopFrames:
        return GetLoopValue();
    default:
        return ClampToInt(duration);
    }
}

int AS_PegLevelBase::LastPegFrameWithLoops()
{
    // With start 5 and a looped range of 28 this gives 32, where LastPegFrame gives 14 for the
    // same ten-frame peg.
    return ClampToInt(int64_t(GetStartFrame()) + PegRange() - 1);
}

int AS_PegLevelBase::Extension()
{
    return PegRange();
}

// Evaluation.

inline double AS_PegLevelBase::ClippedFrame(double frame)
{
    // Frames before the start read as the start, so the peg holds its first pose there: with start
    // 5, frame 3 gives 0 and frame 7.5 gives 2.5. NaN fails the comparison and passes through,
    // which is why the matrix code tests for it before using constant curves.
    double r = frame - GetStartFrame();
    if (r < 0.0)
        r = 0.0;
    return r;
}

double AS_PegLevelBase::GetClippedFrameNumber(double frame, bool loop, enPegLoopTypes_t type)
{
    const double r = ClippedFrame(frame);
    if (!loop)
        return r;
    double limit = 0.0;
    // The limit is the last relative frame of the looped range, so the peg holds its final pose
    // beyond it. With start 5 and duration 10, 3 cycles end at 27, a last frame of 30 at 25, and a
    // fixed length of 28 at 27. Without a loop no upper limit is applied, and the curve itself
    // decides what it gives past its end.
    switch (type) {
    case kLoopCycles:
        limit = double(GetLoopValue()) * (Duration() - 1);
        break;
    case kLoopLastFrame:
        limit = double(GetLoopValue()) - GetStartFrame();
        break;
    case kLoopFrames:
        limit = double(GetLoopValue()) - 1.0;
        break;
    default:
        return r;
    }
    return std::min(r, limit);
}

double AS_PegLevelBase::GetPegFunctionValue(CFunctionBase* function, double frame)
{
    if (!function)
        return 0.0;
    const bool loop = GetLoopFlag();
    const double r = GetClippedFrameNumber(frame, loop, GetLoopType());
    if (!loop)
        return function->ValueAt(r);
    const int duration = Duration();
    const int n = duration - 1;
    // k counts completed cycles, and each adds the curve's change from 0 to the duration, so
    // values accumulate from cycle to cycle. With duration 10 and r = 20, n is 9, k is 2 and the
    // result is f(2) + 2 * (f(10) - f(0)). GetLoopFlag has made sure that n is at least 1.
    const double k = std::trunc(r / n);
    return function->ValueAt(std::fmod(r, n)) + k * function->ValueAt(duration) - k * function->ValueAt(0);
}

C3DPoint AS_PegLevelBase::GetPegFunctionPoint(
    C3DFunction* function, double frame, bool withNeighbours, C3DPoint* before, C3DPoint* after)
{
    if (!function)
        return C3DPoint();
    const bool loop = GetLoopFlag();
    const double r = GetClippedFrameNumber(frame, loop, GetLoopType());
    if (!loop)
        return function->ValueAt(r, withNeighbours, before, after);
    // The remainder selects the point within one cycle, while AdjustPointForLoops gets the
    // unreduced r, from which it counts the cycles. Passing it the remainder would make the count
    // 0 and drop the shift.
    C3DPoint point = function->ValueAt(std::fmod(r, Duration() - 1), withNeighbours, before, after);
    AdjustPointForLoops(function, point, r, withNeighbours, before, after);
    return point;
}

void AS_PegLevelBase::AdjustPointForLoops(
    C3DFunction* function, C3DPoint& point, double frame, bool withNeighbours, C3DPoint* before, C3DPoint* after)
{
    if (!function || !GetLoopFlag())
        return;
    const int duration = Duration();
    // `frame` is relative to the start and not reduced to one cycle. With duration 10 and frame
    // 20, two cycles are complete, so the point moves by twice the path's displacement from 0 to
    // 10. The neighbours get the same shift so that they stay in place around the point.
    const double k = std::trunc(frame / (duration - 1));
    C3DPoint delta = function->ValueAt(duration);
    delta.Subtract(function->ValueAt(0));
    const C3DPoint shift = Scaled(delta, k);
    point.Offset(shift);
    if (withNeighbours) {
        if (before)
            before->Offset(shift);
        if (after)
            after->Offset(shift);
    }
}

C3DPoint AS_PegLevelBase::GetPegMotionPathValueAt(double frame)
{
    return GetPegFunctionPoint(GetPegMotionPath(), frame, false, nullptr, nullptr);
}

void AS_PegLevelBase::GetPegMotionPathBracketedFramePoint(int frame, C3DPoint& point, C3DPoint& before, C3DPoint& after)
{
    C3DFunction* path = GetPegMotionPath();
    if (!path)
        return;
    const bool loop = GetLoopFlag();
    // The frame is cut to a whole number, as the path brackets integer frames, and is folded with
    // an integer remainder when looping. Without a path the three outputs keep the values the
    // caller gave them.
    const int d = ToFrame(GetClippedFrameNumber(frame, loop, GetLoopType()));
    if (!loop) {
        path->GetBracketedFramePoint(d, point, before, after);
        return;
    }
    path->GetBracketedFramePoint(d % (Duration() - 1), point, before, after);
    AdjustPointForLoops(path, point, d, true, &before, &after);
}

double AS_PegLevelBase::GetPegScaleNSValueAt(double frame)
{
    return GetPegFunctionValue(GetPegScaleNS(), frame);
}

double AS_PegLevelBase::GetPegScaleEWValueAt(double frame)
{
    return GetPegFunctionValue(GetPegScaleEW(), frame);
}

double AS_PegLevelBase::GetPegVelocityValueAt(double frame)
{
    return GetPegFunctionValue(GetPegVelocity(), frame);
}

double AS_PegLevelBase::GetPegRotationAngleValueAt(double frame)
{
    return GetPegFunctionValue(GetPegRotationAngle(), frame);
}

double AS_PegLevelBase::GetPegSkewingAngleValueAt(double frame)
{
    return GetPegFunctionValue(GetPegSkewingAngle(), frame);
}

C3DPoint AS_PegLevelBase::GetPegPivotPointValueAt(double frame, bool raw)
{
    C3DPoint p = GetPegFunctionPoint(GetPegPivotPoint(), frame, false, nullptr, nullptr);
    // `raw` asks for the peg's own pivot curve alone; otherwise the child drawing's pivot is added
    // when the level's switch for it is on.
    if (!raw)
        AddDrawingPivot(p, frame);
    return p;
}

void AS_PegLevelBase::AddDrawingPivot(C3DPoint& pivot, double frame)
{
    if (!m_properties.m_useDrawingPivot)
        return;
    C3DPoint child;
    // The frame goes in as the caller gave it, not relative to the peg's start. When no child
    // pivot is found, the pivot stays as it is.
    if (SP_Utils::GetChildPivot(m_compositionOrder, GetLevelId(), ToFrame(frame), child))
        pivot.Offset(child);
}

// Matrices.

C3DPoint AS_PegLevelBase::GetPegPositionAt(double frame)
{
    C3DPoint position = GetPegMotionPathValueAt(frame);
    // EW goes to x, NS to y and FB to z. ComposePegMatrixWith repeats this sum in its loop-free
    // branch, so a change here has to be made there too.
    position.Offset(C3DPoint(static_cast<float>(m_properties.m_offsetEW), static_cast<float>(m_properties.m_offsetNS),
        static_cast<float>(m_properties.m_offsetFB)));
    return position;
}

// On true the matrix has been filled from a kept entry. On false the caller composes it, and
// `keep` says whether the result may be handed to KeepFrameMatrix. Each exit reports Found or
// Missed to m_frameLookups, which is also what decides whether a search is made.
inline bool AS_PegLevelBase::FindFrameMatrix(const FrameMatrixKey& key, VS_Matrix& matrix, bool& keep)
{
    // A matrix is kept only after a search: while the searches are passed
    // over, a moving frame's matrices would only replace kept ones never
    // read again.
    keep = m_frameLookups.ShouldSearch();
    if (!keep) {
        m_frameLookups.Missed();
        return false;
    }
    // The key, just built field by field on the caller's stack, is read at
    // the widths its fields are written at: a wider read spanning several
    // fresh stores waits for them to land. Its frame, revision and shared
    // data are eight-byte words, the pivots and flags four-byte ones.
    static_assert(offsetof(FrameMatrixKey, m_frame) == 0 && offsetof(FrameMatrixKey, m_pivots) == 3 * sizeof(uint64_t)
            && sizeof(FrameMatrixKey) == 3 * sizeof(uint64_t) + 8 * sizeof(uint32_t),
        "the key is compared as three words and eight quarters");
    const char* bytes = reinterpret_cast<const char*>(&key);
    uint64_t words[3];
    uint32_t quarters[8];
#pragma GCC unroll 3
    for (int w = 0; w < 3; ++w)
        std::memcpy(&words[w], bytes + w * sizeof(uint64_t), sizeof(uint64_t));
#pragma GCC unroll 8
    for (int q = 0; q < 8; ++q)
        std::memcpy(&quarters[q], bytes + 3 * sizeof(uint64_t) + q * sizeof(uint32_t), sizeof(uint32_t));
    // From the one found or kept last: a still frame finds it first, a
    // moving one next.
    int slot = m_lastFrameMatrix;
    // The mask wraps the slot index and needs kKeptFrames to be a power of two. Starting at the
    // last slot used, the loop visits each slot at most once.
    for (int k = 0; k < kKeptFrames; ++k, slot = (slot + 1) & (kKeptFrames - 1)) {
        // The frame alone first, from the kept frames side by side: a moving
        // frame tells most kept ones apart by it, and the rest of the key is
        // read only when it matches.
        if (m_keptFrameWords[slot] != words[0])
            continue;
        const FrameMatrix& kept = m_frameMatrices[slot];
        const char* keptBytes = reinterpret_cast<const char*>(&kept.m_key);
        // The remaining words and the eight quarters are merged into one difference, so an entry
        // matches only when all 56 bytes of the key agree. The static_assert above excludes
        // padding, whose arbitrary contents could otherwise make equal keys look different.
        uint64_t differ = 0;
#pragma GCC unroll 2
        for (int w = 1; w < 3; ++w) {
            uint64_t other = 0;
            std::memcpy(&other, keptBytes + w * sizeof(uint64_t), sizeof other);
            differ |= other ^ words[w];
        }
#pragma GCC unroll 8
        for (int q = 0; q < 8; ++q) {
            uint32_t other = 0;
            std::memcpy(&other, keptBytes + 3 * sizeof(uint64_t) + q * sizeof(uint32_t), sizeof other);
            differ |= other ^ quarters[q];
        }
        if (differ == 0) {
            std::memcpy(matrix.m, kept.m_matrix, sizeof kept.m_matrix);
            m_lastFrameMatrix = slot;
            m_frameLookups.Found();
            return true;
        }
    }
    m_frameLookups.Missed();
    return false;
}

void AS_PegLevelBase::KeepFrameMatrix(const FrameMatrixKey& key, const VS_Matrix& matrix)
{
    // Entries are overwritten in turn. The frame's bits are stored twice, in the key and in
    // m_keptFrameWords, and FindFrameMatrix compares the second copy only. Both have to be written
    // together, or an entry would be missed or returned for the wrong frame.
    const int slot = m_nextFrameMatrix;
    m_nextFrameMatrix = (slot + 1) & (kKeptFrames - 1);
    m_lastFrameMatrix = slot;
    FrameMatrix& kept = m_frameMatrices[slot];
    kept.m_key = key;
    std::memcpy(&m_keptFrameWords[slot], &key.m_frame, sizeof key.m_frame);
    std::memcpy(kept.m_matrix, matrix.m, sizeof kept.m_matrix);
}

void AS_PegLevelBase::FindConstantCurves(AS_CommonPegLevel* common)
{
    // Read before the curves, so that a raise while they are being read shows up as a difference
    // in the test further down.
    const uint64_t revision = SP_AnimationRevision::Current();
    ConstantCurves found;
    found.m_common = common;
    if (common) {
        // A missing curve reads as 0 at every frame.
        const auto scalar = [&found](CFunctionBase* function, uint32_t bit, double& value) {
            value = 0.0;
            // A curve that varies leaves its bit clear, and the matrix code then evaluates it
            // instead of using the stored value. IsConstantInTime delivers the value along with
            // the answer.
            if (!function || function->IsConstantInTime(value))
                found.m_constant |= bit;
        };
        const auto point = [&found](C3DFunction* function, uint32_t bit, C3DPoint& value) {
            value = C3DPoint();
            if (!function || function->IsConstantInTime(value))
                found.m_constant |= bit;
        };
        point(common->GetPegMotionPath(), kConstantPath, found.m_path);
        point(common->GetPegPivotPoint(), kConstantPivot, found.m_pivot);
        scalar(common->GetPegRotationAngle(), kConstantRotation, found.m_rotation);
        scalar(common->GetPegSkewingAngle(), kConstantSkew, found.m_skew);
        scalar(common->GetPegScaleEW(), kConstantScaleEW, found.m_scaleEW);
        scalar(common->GetPegScaleNS(), kConstantScaleNS, found.m_scaleNS);
    }
    // Told only for the animation they were read from: a change while
    // reading leaves them unnamed, and the curves are read as before.
    if (SP_AnimationRevision::Current() == revision)
        found.m_revision = revision;
    else
        found.m_constant = 0;
    // Without loops every curve is read at the clipped frame, and a constant
    // curve gives its value at any of them. The loop setting is the level's
    // and the revision covers it.
    found.m_frameFree = GetLoopFlag() ? 0 : found.m_constant;
    // The whole record is replaced, so a still matrix kept with the earlier answers goes with
    // them.
    m_constantCurves = found;
}

inline void AS_PegLevelBase::ComposeAndKeep(AS_CommonPegLevel* common, VS_Matrix& matrix, double frame,
    const FrameMatrixKey& key, const VS_Vector& scalingPivot, const VS_Vector& rotationPivot, bool keep)
{
    ComposePegMatrixWith(common, matrix, frame, PegMatrixKind::kFull, scalingPivot, rotationPivot);
    // Reading the curves refills what they keep (samples, timings), which
    // is no change of the animation; a raise while reading would leave the
    // matrix unnamed, so it is kept only under the revision it was read at.
    if (keep && SP_AnimationRevision::Current() == key.m_revision)
        KeepFrameMatrix(key, matrix);
}

// Tries the cheapest source first: the one matrix of a level that does not move, then a matrix
// kept for this frame, then a new composition. A level whose pivot follows a drawing, and the
// kinds other than kFull, skip those searches and go through ComposePegMatrixAbout with the
// pivot's value.
void AS_PegLevelBase::ComposePegMatrix(VS_Matrix& matrix, double frame, PegMatrixKind kind)
{
    // The shared data is looked up once for the whole matrix.
    AS_CommonPegLevel* common = GetCommonPegLevel();
    // A pivot read from the animation alone is named by the revision; one
    // that follows a child's drawing depends on more, and the matrix is
    // then kept under the pivot's value (ComposePegMatrixAbout).
    const bool ownPivot = kind == PegMatrixKind::kFull && !m_properties.m_useDrawingPivot;
    FrameMatrixKey key;
    bool still = false;
    bool keep = false;
    if (ownPivot) {
        key.m_revision = SP_AnimationRevision::Current();
        // A level the same at every frame keeps one matrix for all.
        still = IsStill(common, frame, kConstantAll, key.m_revision);
        if (still) {
            // m_still tells how the kept matrix was named. The record has room for one matrix, so
            // one kept about given pivots (kStillAboutPivots) is not taken here, and the two uses
            // replace each other.
            if (m_constantCurves.m_still == kStillOwnPivot) {
                std::memcpy(matrix.m, m_constantCurves.m_matrix, sizeof m_constantCurves.m_matrix);
                return;
            }
        } else {
            key.m_frame = frame;
            key.m_common = common;
            // Marks a key whose pivots are left unset because the revision stands for them;
            // ComposePegMatrixAbout fills in the pivots instead and does not set this mark.
            key.m_ownPivot = 1;
            if (FindFrameMatrix(key, matrix, keep))
                return;
        }
    }
    C3DPoint pivot;
    bool pivotAppliesToScaling = false;
    if (common && !GetLoopFlag()) {
        // GetPegPivotPointValueAt without loops.
        const double r = ClippedFrame(frame);
        const ConstantCurves& constant = GetConstantCurves(common, SP_AnimationRevision::Current());
        // A pivot curve constant in time is not evaluated again. NaN is kept away from the
        // constant value, so that the curve itself answers for it.
        if (!std::isnan(r) && (constant.m_constant & kConstantPivot))
            pivot = constant.m_pivot;
        else if (C3DFunction* function = common->GetPegPivotPoint())
            pivot = function->ValueAt(r, false, nullptr, nullptr);
        AddDrawingPivot(pivot, frame);
        pivotAppliesToScaling = common->GetPivotAppliesToScaling();
    } else {
        pivot = GetPegPivotPointValueAt(frame, false);
        pivotAppliesToScaling = GetPivotAppliesToScaling();
    }
    // The pivot serves either scaling or skew and rotation, never both.
    VS_Vector scalingPivot;
    VS_Vector rotationPivot;
    if (pivotAppliesToScaling)
        scalingPivot = ToVector(pivot);
    else
        rotationPivot = ToVector(pivot);
    if (still)
        ComposeStill(common, matrix, frame, key.m_revision, kStillOwnPivot, nullptr, scalingPivot, rotationPivot);
    else if (ownPivot)
        ComposeAndKeep(common, matrix, frame, key, scalingPivot, rotationPivot, keep);
    else
        ComposePegMatrixAbout(matrix, frame, kind, scalingPivot, rotationPivot);
}

void AS_PegLevelBase::ComposeStill(AS_CommonPegLevel* common, VS_Matrix& matrix, double frame, uint64_t revision,
    int32_t still, const float* pivots, const VS_Vector& scalingPivot, const VS_Vector& rotationPivot)
{
    // The matrix goes to the caller in any case; the tests that follow decide only whether it is
    // kept as well. A revision raised while composing, or constant curves that by then belong to
    // other data, leave it unkept.
    ComposePegMatrixWith(common, matrix, frame, PegMatrixKind::kFull, scalingPivot, rotationPivot);
    // Kept only with answers for the animation it was read from.
    if (SP_AnimationRevision::Current() != revision || m_constantCurves.m_revision != revision
        || m_constantCurves.m_common != common)
        return;
    m_constantCurves.m_still = still;
    // Null pivots come from ComposePegMatrix, where the revision names the pivot; the stored
    // pivots then mean nothing and are not touched.
    if (pivots)
        std::memcpy(m_constantCurves.m_pivots, pivots, sizeof m_constantCurves.m_pivots);
    std::memcpy(m_constantCurves.m_matrix, matrix.m, sizeof m_constantCurves.m_matrix);
}

void AS_PegLevelBase::ComposePegMatrixAbout(
    VS_Matrix& matrix, double frame, PegMatrixKind kind, const VS_Vector& scalingPivot, const VS_Vector& rotationPivot)
{
    AS_CommonPegLevel* common = GetCommonPegLevel();
    // The partial kinds are composed anew at each call. The keys below carry no kind, so a partial
    // matrix kept under one would later be returned as a full matrix.
    if (kind != PegMatrixKind::kFull) {
        ComposePegMatrixWith(common, matrix, frame, kind, scalingPivot, rotationPivot);
        return;
    }
    // Everything else the matrix is worked out from is the animation's.
    const uint64_t revision = SP_AnimationRevision::Current();
    // A level the same at every frame keeps one matrix for all, named by
    // the pivots too; it is found before a frame's key is built.
    const bool still = IsStill(common, frame, kConstantAboutPivots, revision);
    // The pivots are compared last, after the cheaper tests. A still level asked about new pivots
    // falls through to ComposeStill, which replaces the kept matrix.
    if (still && m_constantCurves.m_still == kStillAboutPivots
        && SameBits(m_constantCurves.m_pivots, scalingPivot, rotationPivot)) {
        std::memcpy(matrix.m, m_constantCurves.m_matrix, sizeof m_constantCurves.m_matrix);
        return;
    }
    // In the order SameBits reads them: scaling pivot, then rotation pivot. They have to be part
    // of the name because the same frame and revision can come with different pivots.
    const float pivots[6] = {
        scalingPivot.m_x, scalingPivot.m_y, scalingPivot.m_z, rotationPivot.m_x, rotationPivot.m_y, rotationPivot.m_z};
    if (still) {
        ComposeStill(common, matrix, frame, revision, kStillAboutPivots, pivots, scalingPivot, rotationPivot);
        return;
    }
    FrameMatrixKey key;
    key.m_revision = revision;
    key.m_frame = frame;
    key.m_common = common;
    std::memcpy(key.m_pivots, pivots, sizeof pivots);
    bool keep = false;
    if (FindFrameMatrix(key, matrix, keep))
        return;
    ComposeAndKeep(common, matrix, frame, key, scalingPivot, rotationPivot, keep);
}

// Combines the static values with the curves and composes the result. For kinds other than kFull,
// skew stays 0 and scale stays 1, so only rotation and translation remain. A full matrix passes
// through two stores: one matched by all inputs, which returns a finished matrix, and one holding
// the scale and skew part, to which rotation and position are then applied.
void AS_PegLevelBase::ComposePegMatrixWith(AS_CommonPegLevel* common, VS_Matrix& matrix, double frame,
    PegMatrixKind kind, const VS_Vector& scalingPivot, const VS_Vector& rotationPivot)
{
    C3DPoint position;
    double rotation = 0.0;
    double skew = 0.0;
    VS_Vector scale(1.0f, 1.0f, 0.0f);
    if (common && !GetLoopFlag()) {
        // Without loops every curve is read at one clipped frame, worked out
        // once: the values GetPegFunctionValue and GetPegFunctionPoint give.
        // A curve constant in time gives the value kept for it.
        const double r = ClippedFrame(frame);
        const ConstantCurves& constant = GetConstantCurves(common, SP_AnimationRevision::Current());
        // NaN clears all bits, so each curve is evaluated with it. Otherwise a set bit means that
        // the stored value stands for any frame.
        const uint32_t known = std::isnan(r) ? 0 : constant.m_constant;
        const auto valueOf = [r, known](CFunctionBase* function, uint32_t bit, double value) {
            if (known & bit)
                return value;
            return function ? function->ValueAt(r) : 0.0;
        };
        if (known & kConstantPath) {
            position = constant.m_path;
        } else {
            C3DFunction* path = common->GetPegMotionPath();
            position = path ? path->ValueAt(r, false, nullptr, nullptr) : C3DPoint();
        }
        position.Offset(C3DPoint(static_cast<float>(m_properties.m_offsetEW),
            static_cast<float>(m_properties.m_offsetNS), static_cast<float>(m_properties.m_offsetFB)));
        // The static rotation is added to the curve: 10 and 20 give 30. Scale is multiplied
        // instead, so a static 2 with a curve value of 0.5 gives 1, and a missing scale curve,
        // read as 0, gives scale 0.
        rotation = common->GetPegStaticRotation()
            + valueOf(common->GetPegRotationAngle(), kConstantRotation, constant.m_rotation);
        if (kind == PegMatrixKind::kFull) {
            skew
                = common->GetPegStaticSkewing() + valueOf(common->GetPegSkewingAngle(), kConstantSkew, constant.m_skew);
            scale = VS_Vector(static_cast<float>(common->GetPegStaticScaleEW()
                                  * valueOf(common->GetPegScaleEW(), kConstantScaleEW, constant.m_scaleEW)),
                static_cast<float>(common->GetPegStaticScaleNS()
                    * valueOf(common->GetPegScaleNS(), kConstantScaleNS, constant.m_scaleNS)),
                0.0f);
        }
    } else {
        // Looping pegs come this way, where each reader folds the frame into its cycle and adds
        // the completed cycles by itself. The formulas have to match those of the branch above.
        position = GetPegPositionAt(frame);
        rotation = GetPegStaticRotation() + GetPegRotationAngleValueAt(frame);
        if (kind == PegMatrixKind::kFull) {
            skew = GetPegStaticSkewing() + GetPegSkewingAngleValueAt(frame);
            scale = VS_Vector(static_cast<float>(GetPegStaticScaleEW() * GetPegScaleEWValueAt(frame)),
                static_cast<float>(GetPegStaticScaleNS() * GetPegScaleNSValueAt(frame)), 0.0f);
        }
    }
    if (kind == PegMatrixKind::kFull) {
        StandardMatrixInputs inputs;
        inputs.m_rotation = rotation;
        inputs.m_skew = skew;
        const VS_Vector at = ToVector(position);
        // Position, scale, scaling pivot and rotation pivot are copied into the inputs as one
        // block of 12 floats, so the order here has to be the order of the members.
        const float fields[12] = {at.m_x, at.m_y, at.m_z, scale.m_x, scale.m_y, scale.m_z, scalingPivot.m_x,
            scalingPivot.m_y, scalingPivot.m_z, rotationPivot.m_x, rotationPivot.m_y, rotationPivot.m_z};
        static_assert(
            offsetof(StandardMatrixInputs, m_position) + sizeof fields == offsetof(StandardMatrixInputs, m_valid),
            "the vectors lie one after the other");
        std::memcpy(inputs.m_position, fields, sizeof fields);
        // Set on each set of inputs looked up, so an entry whose m_valid is not 1 cannot match.
        inputs.m_valid = 1;
        // All 72 bytes are data: 16 for rotation and skew, 48 for the vectors and 8 for the two
        // integers. Padding would hold arbitrary bytes and could make memcmp fail on equal inputs.
        static_assert(sizeof(StandardMatrixInputs) == 2 * sizeof(double) + 12 * sizeof(float) + 2 * sizeof(int32_t),
            "the inputs are compared as bytes");
        // Kept entries with the same inputs hold the same matrix, so the
        // order they are tried in does not matter: the rotation, first,
        // tells most apart.
        // Kept only after a search, as the frame matrices are.
        const bool keep = m_matrixLookups.ShouldSearch();
        uint64_t rotationWord = 0;
        std::memcpy(&rotationWord, &inputs.m_rotation, sizeof rotationWord);
        if (keep) {
            for (int slot = 0; slot < kKeptMatrices; ++slot) {
                const KeptMatrix& kept = m_keptMatrices[slot];
                if (m_keptRotationWords[slot] == rotationWord
                    && std::memcmp(&inputs, &kept.m_inputs, sizeof inputs) == 0) {
                    std::memcpy(matrix.m, kept.m_matrix, sizeof kept.m_matrix);
                    m_matrixLookups.Found();
                    return;
                }
            }
        }
        m_matrixLookups.Missed();
        // This part of the matrix is named by neither the angle nor the position, so a peg that
        // merely turns or moves about the same pivots reuses it. The key holds x and y of the
        // scale and pivots but no z; a change that made the part depend on z would need z in the
        // key.
        ScaleSkewKey part;
        part.m_skew = skew;
        const float values[6]
            = {scale.m_x, scale.m_y, scalingPivot.m_x, scalingPivot.m_y, rotationPivot.m_x, rotationPivot.m_y};
        std::memcpy(part.m_values, values, sizeof values);
        part.m_valid = 1;
        static_assert(sizeof(ScaleSkewKey) == sizeof(double) + 6 * sizeof(float) + 2 * sizeof(int32_t),
            "the key is compared as bytes");
        if (std::memcmp(&part, &m_scaleSkewKey, sizeof part) == 0) {
            std::memcpy(matrix.m, m_scaleSkew, sizeof m_scaleSkew);
        } else {
            SP_Utils::ComposeStandardMatrixScaleSkew(matrix, skew, scale, scalingPivot, rotationPivot);
            // Saved before ComposeStandardMatrixRotateMove works on the same matrix in place.
            // Saved afterwards it would contain the rotation and position, and be wrong for the
            // next angle.
            m_scaleSkewKey = part;
            std::memcpy(m_scaleSkew, matrix.m, sizeof m_scaleSkew);
        }
        SP_Utils::ComposeStandardMatrixRotateMove(matrix, at, rotation, rotationPivot);
        if (!keep)
            return;
        // Slots are reused in turn, and the mask needs kKeptMatrices to be a power of two. The
        // rotation word has to go into the same slot as its inputs, as the search rejects an entry
        // by that word before it looks at the rest.
        KeptMatrix& kept = m_keptMatrices[m_nextKeptMatrix];
        m_keptRotationWords[m_nextKeptMatrix] = rotationWord;
        m_nextKeptMatrix = (m_nextKeptMatrix + 1) & (kKeptMatrices - 1);
        kept.m_inputs = inputs;
        std::memcpy(kept.m_matrix, matrix.m, sizeof kept.m_matrix);
        return;
    }
    // The partial kinds end here and enter neither store, since the stored inputs do not say which
    // kind a matrix is.
    if (kind == PegMatrixKind::kInverseTranslationRotation)
        SP_Utils::ComposeStandardMatrixInverse(
            matrix, ToVector(position), rotation, skew, scale, scalingPivot, rotationPivot);
    else
        SP_Utils::ComposeStandardMatrix(matrix, ToVector(position), rotation, skew, scale, scalingPivot, rotationPivot);
}

void AS_PegLevelBase::GetTranslationMatrix(VS_Matrix& matrix, double frame)
{
    // Includes the motion path and therefore changes with the frame, unlike
    // GetStaticTranslationMatrix, which uses the fixed offsets alone and ignores its frame.
    const C3DPoint position = GetPegPositionAt(frame);
    SP_Utils::ComposeStandardMatrix(
        matrix, ToVector(position), 0.0, 0.0, VS_Vector(1.0f, 1.0f, 0.0f), VS_Vector(), VS_Vector());
}

void AS_PegLevelBase::GetStaticTranslationMatrix(VS_Matrix& matrix, double)
{
    // The standard matrix without rotation, skew or scale: a translation.
    matrix.PlanarMatrix(1.0f, 0.0f, 0.0f, 1.0f, static_cast<float>(m_properties.m_offsetEW),
        static_cast<float>(m_properties.m_offsetNS), static_cast<float>(m_properties.m_offsetFB));
}

// Cube and snapping.

uint64_t AS_PegLevelBase::ReadPathStamp(AS_CommonPegLevel& common, uint64_t revision)
{
    uint64_t stamp = 0;
    PathShape shape = PathShape::kNone;
    VS_Vector point;
    if (C3DFunction* path = common.GetPegMotionPath()) {
        // The curve is sampled first, so that the stamp, the count and the points read after it
        // belong to the same samples.
        path->DiscretizeCurve(false);
        const CDiscretized3DCurve& samples = path->GetDiscretizedCurve();
        stamp = samples.GetStamp();
        const int count = samples.GetSampleCount();
        if (count > 0) {
            // Each sample as the box takes it (single precision).
            const auto at = [&samples](int i) {
                const C3DPoint& p = samples.PointAt(i).position;
                return VS_Vector(p.GetX(), p.GetY(), p.GetZ());
            };
            point = at(0);
            shape = PathShape::kOnePoint;
            // The scan stops at the first sample that differs. If all are equal bit for bit, the
            // path is one point; 0.0 against -0.0 counts as different, which merely sends the path
            // through the search of kept boxes.
            for (int i = 1; i < count && shape == PathShape::kOnePoint; ++i) {
                const VS_Vector other = at(i);
                if (std::memcmp(&other, &point, sizeof point) != 0)
                    shape = PathShape::kPoints;
            }
        }
    }
    // Sampling is no change of the animation; a raise meanwhile leaves the
    // stamp unnamed.
    if (SP_AnimationRevision::Current() == revision) {
        m_pathStamp = stamp;
        m_pathStampRevision = revision;
        m_pathStampCommon = &common;
        m_pathShape = shape;
        m_pathPoint = point;
    }
    // Returned even when it was not recorded, since the caller still looks up a box with it.
    return stamp;
}

void AS_PegLevelBase::KeepPathCube(AS_CommonPegLevel& common, SP_Cube& cube, const VS_Matrix& matrix, uint64_t stamp)
{
    // The box is worked out by the shared data and then stored under the sample stamp and the
    // matrix, the pair PathCube searches by. Its slot becomes the last one used, so the same
    // request made again finds it first.
    common.GetBoundingCube(cube, matrix);
    const int slot = m_nextKeptCube;
    m_nextKeptCube = (slot + 1) & (kKeptCubes - 1);
    m_keptCubeCount = std::min(m_keptCubeCount + 1, int32_t(kKeptCubes));
    m_lastKeptCube = slot;
    KeptCube& kept = m_keptCubes[slot];
    kept.m_stamp = stamp;
    std::memcpy(kept.m_matrix, matrix.m, sizeof kept.m_matrix);
    kept.m_cube = cube;
}

inline void AS_PegLevelBase::PathCube(AS_CommonPegLevel& common, SP_Cube& cube, const VS_Matrix& matrix)
{
    // The samples as they stand, taken again first when the path changed.
    // Nothing that changes them leaves the animation revision where it was,
    // so while it stands (and the shared data is the same) their stamp is
    // the one read last and the path is not asked again.
    const uint64_t revision = SP_AnimationRevision::Current();
    const uint64_t stamp = revision == m_pathStampRevision && &common == m_pathStampCommon
        ? m_pathStamp
        : ReadPathStamp(common, revision);
    // No point or one point (read at this revision): the box the samples
    // give, without the search of the kept boxes, as a moving frame brings
    // matrices never seen before.
    if (m_pathShape != PathShape::kPoints && revision == m_pathStampRevision && &common == m_pathStampCommon) {
        // Reached only with a shape recorded for this revision and this shared data. ReadPathStamp
        // records nothing when the revision rises meanwhile, and m_pathShape would then describe
        // an earlier path.
        cube.Reset();
        if (m_pathShape == PathShape::kOnePoint)
            cube.ExtendToInclude(matrix.TransformVector(m_pathPoint));
        return;
    }
    static_assert(sizeof matrix.m == 64);
    for (int k = 0; k < m_keptCubeCount; ++k) {
        const int slot = (m_lastKeptCube + k) & (kKeptCubes - 1);
        const KeptCube& kept = m_keptCubes[slot];
        // A box fits only if samples and matrix are both the same: the stamp stands for the
        // samples, and the matrix is compared over its 64 bytes.
        if (kept.m_stamp == stamp && AS_SameBlocks<sizeof matrix.m>(kept.m_matrix, matrix.m)) {
            cube = kept.m_cube;
            m_lastKeptCube = slot;
            return;
        }
    }
    KeepPathCube(common, cube, matrix, stamp);
}

void AS_PegLevelBase::GetBoundingCube(SP_Cube& cube, const VS_Matrix& matrix)
{
    AS_CommonPegLevel* common = GetCommonPegLevel();
    if (!common)
        return;
    PathCube(*common, cube, matrix);
    if (!GetLoopFlag() || cube.IsEmpty())
        return;
    const int64_t duration = Duration();
    int64_t cycles = 0;
    // Whole cycles are counted with integer division: with start 5 and duration 10, a last frame
    // of 30 gives 25 / 10 = 2, and a fixed length of 28 gives 2 as well. GetLoopFlag has already
    // ruled out durations below 2, so the divisor is not zero.
    switch (m_properties.m_loopType) {
    case kLoopLastFrame:
        cycles = (int64_t(GetLoopValue()) - GetStartFrame()) / duration;
        break;
    case kLoopFrames:
        cycles = GetLoopValue() / duration;
        break;
    default:
        cycles = GetLoopValue();
        break;
    }
    const C3DFunction* path = GetPegMotionPath();
    if (cycles <= 0 || !path || path->GetPointList().empty())
        return;
    C3DPoint delta = path->GetPointList().back()->m_position;
    delta.Subtract(path->GetPointList().front()->m_position);
    // Each cycle shifts both corners by one more delta; the shifts grow
    // linearly, so the last cycle's corners bound every earlier one.
    VS_Vector low;
    VS_Vector high;
    cube.GetMinCorner(low);
    cube.GetMaxCorner(high);
    // If the last key lies (4, 0, 0) from the first and there are 2 cycles, the shift is (8, 0,
    // 0), and a box from 0 to 4 in x grows to 0 to 12.
    const VS_Vector shift = ToVector(Scaled(delta, double(cycles)));
    cube.ExtendToInclude(low + shift);
    cube.ExtendToInclude(high + shift);
}

namespace {

CFunctionBase* CurveOfType(AS_PegLevelBase& peg, enSPFunctionType type)
{
    // Null means either a type that is not a scalar curve or a curve the peg lacks. Callers then
    // try PathOfType, which covers the motion path and the pivot.
    switch (type) {
    case eSPFunctionScaleNS:
        return peg.GetPegScaleNS();
    case eSPFunctionScaleEW:
        return peg.GetPegScaleEW();
    case eSPFunctionRotation:
        return peg.GetPegRotationAngle();
    case eSPFunctionSkew:
        return peg.GetPegSkewingAngle();
    case eSPFunctionVelocity:
        return peg.GetPegVelocity();
    default:
        return nullptr;
    }
}

C3DFunction* PathOfType(AS_PegLevelBase& peg, enSPFunctionType type)
{
    if (type == eSPFunctionMotionPath)
        return peg.GetPegMotionPath();
    if (type == eSPFunctionPivot)
        return peg.GetPegPivotPoint();
    return nullptr;
}

} // namespace

bool AS_PegLevelBase::ShouldSnapLastFrame(enSPFunctionType type)
{
    if (!SPO_ScenePreferences::ShouldSnapLastFrame() || !GetCommonPegLevel())
        return false;
    // The shared data has been tested by now, which the curve getters behind CurveOfType and
    // PathOfType require.
    if (const CFunctionBase* curve = CurveOfType(*this, type)) {
        const auto& keys = curve->GetPointList();
        const std::size_t n = keys.size();
        // Compares the last two keys: 5.0 and 5.00005 differ by 0.00005, within the tolerance of
        // 1e-4, and should snap; 5.0 and 5.0002 should not. With fewer than two keys there is
        // nothing to snap to.
        return n >= 2 && std::fabs(keys[n - 1]->GetValue() - keys[n - 2]->GetValue()) <= kSnapTolerance;
    }
    if (const C3DFunction* path = PathOfType(*this, type)) {
        const auto& keys = path->GetPointList();
        const std::size_t n = keys.size();
        if (n < 2)
            return false;
        const C3DPoint& a = keys[n - 1]->m_position;
        const C3DPoint& b = keys[n - 2]->m_position;
        // Each axis is tested by itself, so the two points may differ by up to 1e-4 on x, y and z
        // at once.
        return std::fabs(a.GetX() - b.GetX()) <= kSnapTolerance && std::fabs(a.GetY() - b.GetY()) <= kSnapTolerance
            && std::fabs(a.GetZ() - b.GetZ()) <= kSnapTolerance;
    }
    return false;
}

void AS_PegLevelBase::SnapLastFrame(enSPFunctionType type)
{
    SP_AnimationRevision::Raise();
    if (!GetCommonPegLevel())
        return;
    if (CFunctionBase* curve = CurveOfType(*this, type)) {
        const auto& keys = curve->GetPointList();
        const std::size_t n = keys.size();
        if (n < 2)
            return;
        // The last key takes the value of the one before it and keeps its own frame. No tolerance
        // or preference is checked here; ShouldSnapLastFrame answers that question. Value and
        // frame are copied out first, since MovePoint edits the curve the key list belongs to.
        double value = keys[n - 2]->GetValue();
        double frame = keys[n - 1]->GetFrame();
        curve->MovePoint(keys[n - 1]->GetPointNumber(), value, frame);
        return;
    }
    if (C3DFunction* path = PathOfType(*this, type)) {
        const auto& keys = path->GetPointList();
        const std::size_t n = keys.size();
        if (n < 2)
            return;
        const C3DPoint position = keys[n - 2]->m_position;
        double frame = keys[n - 1]->m_frame;
        path->MovePoint(keys[n - 1]->GetPointNumber(), position, frame);
    }
}

// Editing.

void AS_PegLevelBase::InitializePeg()
{
    SP_AnimationRevision::Raise();
    // Own and dropped properties both go back to their defaults; the curves and the duration, held
    // in the shared data, stay.
    m_properties = PegProperties();
    m_droppedProperties = PegProperties();
}

void AS_PegLevelBase::DuplicateFrameProperties(int from, int to, bool flag, bool withMotion)
{
    SP_AnimationRevision::Raise();
    AS_CommonPegLevel* common = GetCommonPegLevel();
    if (!common)
        return;
    // Curves count from the peg's start: with start 5, frame 7 is curve frame 2. A source before
    // the start, or a target at or past the duration, leaves the curves alone.
    from -= GetStartFrame();
    to -= GetStartFrame();
    if (from < 0 || to >= Duration())
        return;
    for (CFunctionBase* curve : {common->GetPegRotationAngle(), common->GetPegScaleNS(), common->GetPegScaleEW(),
             common->GetPegSkewingAngle(), common->GetPegVelocity()}) {
        if (curve)
            curve->DuplicatePoint(from, to, flag);
    }
    if (C3DFunction* pivot = common->GetPegPivotPoint())
        pivot->DuplicatePoint(from, to, flag);
    // The motion path is duplicated on request only, so a pose can be copied without moving the
    // peg back to where it was at `from`.
    if (withMotion) {
        if (C3DFunction* path = common->GetPegMotionPath())
            path->DuplicatePoint(from, to, flag);
    }
}

void AS_PegLevelBase::DeletePegCells(int from, int count, const DD_DropMode& mode, int)
{
    SP_AnimationRevision::Raise();
    if (mode.m_eraseKind == 2)
        return;
    AS_CommonPegLevel* common = GetCommonPegLevel();
    const int start = GetStartFrame();
    if (start < from) {
        from -= start;
    } else {
        // Splits the erased cells at the peg's start: k of them lie before it and the rest inside
        // it. With start 10, from 6 and count 8, k is 4 and 4 cells remain inside.
        const int k = std::min(count, start - from);
        count -= k;
        // Kind 0 moves the start back by the cells removed in front of it, 10 to 6 in that
        // example. Otherwise, when the erase covers all peg functions, the start moves past the
        // erased cells, 10 to 14. `count` has to be reduced by k beforehand, because the second
        // case uses what is left.
        if (mode.m_eraseKind == 0)
            m_properties.m_startFrame = StorableFrame(int64_t(start) - k);
        else if (mode.IsAllPegFunctions())
            m_properties.m_startFrame = StorableFrame(int64_t(start) + count);
        from = 0;
        // The erase ended before the peg began, as with start 10, from 6 and count 3: the start
        // may have moved, but no curve frames go.
        if (count < 1)
            return;
    }
    if (common && from < common->GetPegDuration()) {
        // `from` is relative to the peg's start by now. The duration that DeleteFrames returns is
        // what ResequenceFunctions is given, so the deletion has to come first.
        const int duration = common->DeleteFrames(from, count, mode);
        common->ResequenceFunctions(duration, true);
    }
}

void AS_PegLevelBase::ClonePegCore(AS_PegLevelBase* source)
{
    SP_AnimationRevision::Raise();
    if (!source || source == this)
        return;
    PegProperties& p = m_properties;
    // Copies the settings but not the curves, and leaves this level's reserved field and dropped
    // start frame as they are. The loop flag is read through GetLoopFlag, so a loop on a peg of
    // one frame or less arrives switched off, while the loop value is taken as stored, without the
    // floor GetLoopValue would apply.
    p.m_loopType = source->GetLoopType();
    p.m_loopValue = source->m_properties.m_loopValue;
    p.m_loop = source->GetLoopFlag();
    p.m_startFrame = source->GetStartFrame();
    p.m_offsetNS = source->m_properties.m_offsetNS;
    p.m_offsetEW = source->m_properties.m_offsetEW;
    p.m_offsetFB = source->m_properties.m_offsetFB;
    p.m_splineOffsetNS = source->m_properties.m_splineOffsetNS;
    p.m_splineOffsetEW = source->m_properties.m_splineOffsetEW;
    p.m_splineOffsetFB = source->m_properties.m_splineOffsetFB;
    p.m_groupOnExport = source->m_properties.m_groupOnExport;
    p.m_addCompositeForGroup = source->m_properties.m_addCompositeForGroup;
    p.m_useDrawingPivot = source->m_properties.m_useDrawingPivot;
}

void AS_PegLevelBase::RestoreDroppedPegProperties()
{
    SP_AnimationRevision::Raise();
    // PegPropertyLoad puts the start of a dropped record into m_droppedStartFrame, apart from
    // m_startFrame. Here it becomes the real start before the whole record replaces the level's
    // own.
    m_droppedProperties.m_startFrame = m_droppedProperties.m_droppedStartFrame;
    m_properties = m_droppedProperties;
}

// The record.

void AS_PegLevelBase::PegPropertyStore(CPersistentStore& store) const
{
    // PegPropertyLoad reads the fields in this same order, so a field added or moved here has to
    // change there as well.
    const PegProperties& p = m_properties;
    store << p.m_startFrame << p.m_offsetNS << p.m_offsetEW << p.m_offsetFB;
    store << p.m_splineOffsetNS << p.m_splineOffsetEW << p.m_splineOffsetFB;
    store << p.m_loop << p.m_loopType;
    if (store.GetFileVersion() >= kFirstDoubleLoopValueVersion && store.GetFileVersion() <= kLastDoubleLoopValueVersion)
        store << double(p.m_loopValue);
    else
        store << p.m_loopValue;
    store << p.m_reserved;
    // The export flags and the drawing-pivot switch belong to payload
    // versions above 10000, which this writer never produces.
    if (store.GetFileVersion() >= kFirstExportFlagsVersion)
        store << p.m_groupOnExport << p.m_addCompositeForGroup;
    if (store.GetFileVersion() >= kFirstDrawingPivotVersion)
        store << p.m_useDrawingPivot;
}

void AS_PegLevelBase::PegPropertyLoad(CPersistentStore& store, bool dropped, bool apply)
{
    SP_AnimationRevision::Raise();
    // `apply` sends the record to the level's own properties, dropped or not. A dropped record
    // that is not applied waits in m_droppedProperties for RestoreDroppedPegProperties. One that
    // is neither goes to `scratch` and is read only to move the store past it.
    PegProperties scratch;
    PegProperties& destination
        = dropped ? (apply ? m_properties : m_droppedProperties) : (apply ? m_properties : scratch);
    // Read whole before anything changes: a record that fails part way
    // leaves the level as it was.
    PegProperties target = destination;
    // The start of a dropped record goes into m_droppedStartFrame, so applying one leaves the
    // level's own start frame where it is.
    int32_t& startTarget = dropped ? target.m_droppedStartFrame : target.m_startFrame;
    const int32_t version = store.GetFileVersion();

    int32_t start = 0;
    store >> start;
    startTarget = ReadFrame(store, start);
    target.m_offsetNS = AS_ReadFiniteDouble(store);
    target.m_offsetEW = AS_ReadFiniteDouble(store);
    target.m_offsetFB = AS_ReadFiniteDouble(store);
    target.m_splineOffsetNS = AS_ReadFiniteDouble(store);
    target.m_splineOffsetEW = AS_ReadFiniteDouble(store);
    target.m_splineOffsetFB = AS_ReadFiniteDouble(store);
    store >> target.m_loop;
    store >> target.m_loopType;
    if (version >= kFirstDoubleLoopValueVersion && version <= kLastDoubleLoopValueVersion) {
        // The value is checked to be finite and within kMaxFrame while it is still a double, so
        // the cast to a 32-bit integer cannot overflow. The fraction is dropped, 12.9 becoming 12.
        const double value = AS_ReadFiniteDouble(store);
        if (std::fabs(value) > kMaxFrame)
            store.ThrowUnexpectedData();
        target.m_loopValue = static_cast<int32_t>(std::trunc(value));
    } else {
        int32_t value = 0;
        store >> value;
        target.m_loopValue = ReadFrame(store, value);
    }
    store >> target.m_reserved;
    if (version >= kFirstExportFlagsVersion) {
        store >> target.m_groupOnExport >> target.m_addCompositeForGroup;
    } else if (apply) {
        // A record below version 10001 carries no export flags and gives applied properties these
        // defaults; without `apply` the destination's present flags are kept.
        target.m_groupOnExport = false;
        target.m_addCompositeForGroup = true;
    }
    if (version >= kFirstDrawingPivotVersion)
        store >> target.m_useDrawingPivot;
    else
        target.m_useDrawingPivot = false;
    // Assigned before the loop is settled, because ChangeLoopTypeToFixedLength reads m_properties.
    // That step also needs the shared data, whose duration the range is worked out from.
    destination = target;
    // Only a record read into the level's own properties settles its loop;
    // dropped properties that are not applied leave the level as it was.
    if (&destination == &m_properties && GetCommonPegLevel())
        ChangeLoopTypeToFixedLength();
}
