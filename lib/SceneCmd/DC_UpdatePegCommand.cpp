/*
 * Runs one edit on a peg level and returns a command that undoes it. Execute finds the peg, lets
 * DataFits refuse bad data before anything changes, and has Apply make the edit while filling in
 * the kind and data of the reverse. Edits that replace a curve move it from m_data into the peg
 * and move the displaced one into the reverse; edits that alter curves in place duplicate all
 * seven first. A command that carried curves has given them away after one run, so undo and redo
 * go on through the returned commands. The velocity curve is saved along with edits that adjust
 * it.
 */
#include "DC_UpdatePegCommand.h"

#include "AS_CommonPegLevel.h"
#include "AS_DopeSheetLevelObj.h"
#include "AS_PegLevelBase.h"
#include "CAnimationSetObj.h"
#include "CCatmullCurve.h"
#include "CDopeSheetObj.h"
#include "DC_SceneCommandUtils.h"

#include <algorithm>
#include <cmath>
#include <string_view>

using namespace DC_SceneCommandUtils;

namespace {

// A deep copy for the copy constructors below; an empty pointer stays empty.
template <class T> std::unique_ptr<T> Copy(const std::unique_ptr<T>& curve)
{
    return curve ? std::unique_ptr<T>(curve->Duplicate(true)) : nullptr;
}

// The same for a curve the peg owns: the peg keeps its curve and the caller owns the duplicate.
// Null means that the peg has no such curve.
template <class T> std::unique_ptr<T> CopyOf(const T* curve)
{
    return curve ? std::unique_ptr<T>(curve->Duplicate(true)) : nullptr;
}

template <class T> int32_t SizeOf(const std::unique_ptr<T>& curve)
{
    return curve ? curve->GetSize() : 0;
}

// Indexed by the kind in GetLabel, so the order has to match the values of enPegDataType. An entry
// added in the middle shifts the labels of the kinds after it.
constexpr std::string_view kLabels[DC_UpdatePegCommand::kKindCount] = {
    "IDS_SC_MOVE_PEG",
    "IDS_SC_LOOP_PEG",
    "IDS_SC_CHANGE_LOOP_TYPE",
    "IDS_SC_CHANGE_LOOP",
    "IDS_SC_EXTEND_PEG",
    "IDS_SC_EXTEND_PEG",
    "IDS_SC_ROTATE_PEG",
    "IDS_SC_SHEAR_PEG",
    "IDS_SC_SCALE_PEG",
    "IDS_SC_SCALE_PEG",
    "IDS_SC_CHANGE_VELOCITY",
    "IDS_SC_MOVE_PIVOT_POINT",
    "IDS_SC_ROTATE_PEG",
    "IDS_SC_SHEAR_PEG",
    "IDS_SC_SCALE_PEG",
    "IDS_SC_SCALE_PEG",
    "IDS_SC_MOVE_PIVOT_POINT",
    "IDS_SC_CHANGE_MOTION",
    "IDS_SC_CHANGE_MOTION",
    "IDS_SC_TRANSFORM",
    "IDS_SC_TRANSFORM",
    "IDS_SC_SCALE_PEG",
    "IDS_SC_SCALE_PEG",
    "IDS_SC_ROTATE_PEG",
    "IDS_SC_SHEAR_PEG",
    "IDS_SC_KEEP_PROPORTIONS",
    "",
    "",
    "",
    "",
    "IDS_SC_CHANGE_PIVOT_TYPE",
    "",
    "",
    "",
    "",
    "IDS_SC_GROUP_ON_EXPORT",
    "IDS_SC_ADD_COMPOSITE_FOR_GROUP",
    "IDS_SC_ADD_REMOVE_EXPOSURE",
    "IDS_SC_ADD_REMOVE_EXPOSURE",
    "IDS_SC_CONSTANT_Z",
};

// A double truncated to an integer; the callers bounded it first.
int32_t Truncated(double value)
{
    // Cuts towards zero: 2.7 gives 2 and -2.7 gives -2. The conversion is undefined for values
    // that do not fit an int32_t, which is why DataFits tests them first.
    return static_cast<int32_t>(std::trunc(value));
}

// For loop values and key shifts, which travel as doubles. Negative values pass, since a shift can
// go either way; NaN and infinity do not.
bool IsFrameValue(double value)
{
    return std::isfinite(value) && std::fabs(value) <= kMaxFrame;
}

} // namespace

DC_UpdatePegCommand::FunctionSet::FunctionSet(const FunctionSet& other)
    : m_motionPath(Copy(other.m_motionPath))
    , m_pivot(Copy(other.m_pivot))
    , m_rotation(Copy(other.m_rotation))
    , m_skew(Copy(other.m_skew))
    , m_scaleEW(Copy(other.m_scaleEW))
    , m_scaleNS(Copy(other.m_scaleNS))
    , m_velocity(Copy(other.m_velocity))
{ }

DC_UpdatePegCommand::FunctionSet& DC_UpdatePegCommand::FunctionSet::operator=(const FunctionSet& other)
{
    // The temporary makes this a move assignment, so the curves are duplicated once and then
    // handed over. Without a move assignment operator the line would call itself without end. The
    // old curves stay in place until the whole copy exists.
    if (this != &other)
        *this = FunctionSet(other);
    return *this;
}

// RestoreAllFunctions installs all seven curves without testing them, so DataFits asks this for
// the kinds that call it.
bool DC_UpdatePegCommand::FunctionSet::IsComplete() const
{
    return m_motionPath && m_pivot && m_rotation && m_skew && m_scaleEW && m_scaleNS && m_velocity;
}

int32_t DC_UpdatePegCommand::FunctionSet::GetSize() const
{
    return SizeOf(m_motionPath) + SizeOf(m_pivot) + SizeOf(m_rotation) + SizeOf(m_skew) + SizeOf(m_scaleEW)
        + SizeOf(m_scaleNS) + SizeOf(m_velocity);
}

// Written out by hand because the curve owners cannot be copied by default. A field added to the
// struct must be added here as well, or copies silently lose it.
DC_UpdatePegCommand::stPegData_t::stPegData_t(const stPegData_t& other)
    : m_value1(other.m_value1)
    , m_value2(other.m_value2)
    , m_loopType(other.m_loopType)
    , m_frame(other.m_frame)
    , m_duration(other.m_duration)
    , m_startFrame(other.m_startFrame)
    , m_function(Copy(other.m_function))
    , m_3DFunction(Copy(other.m_3DFunction))
    , m_flag1(other.m_flag1)
    , m_flag2(other.m_flag2)
    , m_flag3(other.m_flag3)
    , m_staticScaleEW(other.m_staticScaleEW)
    , m_staticScaleNS(other.m_staticScaleNS)
    , m_offsetEW(other.m_offsetEW)
    , m_offsetNS(other.m_offsetNS)
    , m_offsetFB(other.m_offsetFB)
    , m_noSnapping(other.m_noSnapping)
    , m_functions(other.m_functions)
{ }

DC_UpdatePegCommand::stPegData_t& DC_UpdatePegCommand::stPegData_t::operator=(const stPegData_t& other)
{
    // Copies into a temporary and moves it in, like the assignment of FunctionSet, and depends on
    // a move assignment in the same way.
    if (this != &other)
        *this = stPegData_t(other);
    return *this;
}

// The data comes by value and is moved in, so a caller that moves its argument passes the curves
// on without duplicating them.
DC_UpdatePegCommand::DC_UpdatePegCommand(
    CAnimationSetObj* set, DopeSheetLevelId levelId, enPegDataType kind, stPegData_t data, const AS_DopeSheetId& scene)
    : m_animationSet(set)
    , m_levelId(levelId)
    , m_kind(kind)
    , m_data(std::move(data))
    , m_sceneId(scene)
{ }

DC_UpdatePegCommand::~DC_UpdatePegCommand() = default;

void DC_UpdatePegCommand::RestoreContext()
{
    RestoreScene(m_animationSet, m_sceneId);
}

UT_String DC_UpdatePegCommand::GetLabel() const
{
    return m_kind >= 0 && m_kind < kKindCount ? Label(kLabels[m_kind]) : UT_String();
}

uint32_t DC_UpdatePegCommand::GetSize()
{
    // A fixed part plus the curves still held. The result drops once Execute has moved curves into
    // the peg, because empty owners count as 0.
    return 356u
        + static_cast<uint32_t>(SizeOf(m_data.m_function) + SizeOf(m_data.m_3DFunction) + m_data.m_functions.GetSize());
}

void DC_UpdatePegCommand::BackupAllFunctions(stPegData_t& data, AS_PegLevelBase* peg)
{
    // Takes duplicates and leaves the peg's own curves installed, so the edit that follows can
    // change them in place. Call it before the first change to a curve.
    FunctionSet& set = data.m_functions;
    set.m_motionPath = CopyOf<C3DFunction>(peg->GetPegMotionPath());
    set.m_pivot = CopyOf<C3DFunction>(peg->GetPegPivotPoint());
    // Only the stored copies lose their discretization; the paths in the peg keep theirs.
    for (C3DFunction* path : {set.m_motionPath.get(), set.m_pivot.get()})
        if (path)
            path->ClearDiscretization();
    set.m_rotation = CopyOf<CFunctionBase>(peg->GetPegRotationAngle());
    set.m_skew = CopyOf<CFunctionBase>(peg->GetPegSkewingAngle());
    set.m_scaleEW = CopyOf<CFunctionBase>(peg->GetPegScaleEW());
    set.m_scaleNS = CopyOf<CFunctionBase>(peg->GetPegScaleNS());
    BackupVeloFunction(data, peg);
}

void DC_UpdatePegCommand::BackupVeloFunction(stPegData_t& data, AS_PegLevelBase* peg)
{
    // Separate from the full backup for edits that swap scale or motion curves and then call
    // adjustVelocity: their reverse needs the earlier velocity too.
    data.m_functions.m_velocity = CopyOf<CFunctionBase>(peg->GetPegVelocity());
}

void DC_UpdatePegCommand::RestoreAllFunctions(stPegData_t& data, AS_PegLevelBase* peg)
{
    FunctionSet& set = data.m_functions;
    // The velocity first: the motion path installed next times its samples
    // by it.
    RestoreVeloFunction(data, peg);
    // Ownership passes to the peg and the set is left empty. The setters return the displaced
    // curves as owners, and ignoring the result destroys them, so a reverse must have its
    // duplicates before this runs. Pointers taken earlier from the peg's getters dangle
    // afterwards.
    peg->SetPegMotionPath(set.m_motionPath.release());
    peg->SetPegPivotPoint(set.m_pivot.release());
    peg->SetPegRotationAngle(set.m_rotation.release());
    peg->SetPegSkewingAngle(set.m_skew.release());
    peg->SetPegScaleEW(set.m_scaleEW.release());
    peg->SetPegScaleNS(set.m_scaleNS.release());
}

void DC_UpdatePegCommand::RestoreVeloFunction(stPegData_t& data, AS_PegLevelBase* peg)
{
    peg->SetPegVelocity(data.m_functions.m_velocity.release());
}

void DC_UpdatePegCommand::makePegDirty(AS_PegLevelBase* peg)
{
    // The cast gives null both for a peg without a path and for a path of another curve type;
    // neither has anything to mark.
    if (auto* path = dynamic_cast<CCatmullCurve*>(peg->GetPegMotionPath()))
        path->MakeDirty();
}

bool DC_UpdatePegCommand::DataFits(AS_PegLevelBase& peg) const
{
    // Runs before Apply, so a refusal leaves the peg as it was. Some kinds borrow fields for other
    // values, and the tests below follow the use in Apply rather than the field names.
    const stPegData_t& d = m_data;
    // All seven doubles must be finite whatever the kind, even those that Apply will not read for
    // it.
    if (!AllFinite(
            {d.m_value1, d.m_value2, d.m_staticScaleEW, d.m_staticScaleNS, d.m_offsetEW, d.m_offsetNS, d.m_offsetFB}))
        return false;
    switch (m_kind) {
    case kLoopType:
        return d.m_loopType >= AS_PegLevelBase::kLoopCycles && d.m_loopType <= AS_PegLevelBase::kLoopFrames;
    case kLoopValue:
        return IsFrameValue(d.m_value1);
    case kExtend:
        return IsDuration(d.m_duration);
    case kRestoreExtend:
        // The loop settings count only with m_flag3 set, the same condition under which Apply
        // restores them.
        return IsDuration(d.m_duration) && IsFrame(d.m_startFrame) && d.m_functions.IsComplete()
            && (!d.m_flag3 || (d.m_loopType >= 0 && d.m_loopType <= 2 && IsFrameValue(d.m_value1)));
    case kRotation:
    case kSkew:
    case kScaleNS:
    case kScaleEW:
    case kVelocity:
    case kRestoreRotation:
    case kRestoreSkew:
        return d.m_function != nullptr;
    case kRestoreScaleNS:
    case kRestoreScaleEW:
        // Undoing a scale also reinstalls the velocity saved before adjustVelocity, so both curves
        // must be present.
        return d.m_function && d.m_functions.m_velocity;
    case kPivot:
    case kRestorePivot:
    case kMotion:
        return d.m_3DFunction != nullptr;
    case kRestoreMotion:
        return d.m_3DFunction && d.m_functions.m_velocity;
    // A new transform needs no velocity, because Apply adjusts the one in the peg. Its restore
    // below brings the saved velocity and requires it.
    case kTransform:
        return d.m_functions.m_motionPath && d.m_functions.m_rotation && d.m_functions.m_skew && d.m_functions.m_scaleEW
            && d.m_functions.m_scaleNS;
    case kRestoreTransform:
        return d.m_functions.m_motionPath && d.m_functions.m_rotation && d.m_functions.m_skew && d.m_functions.m_scaleEW
            && d.m_functions.m_scaleNS && d.m_functions.m_velocity;
    case kRetime:
    case kRestoreRetime:
        // Both directions share the frame and loop tests. The curves are required just for the
        // restore, since a retime reworks those already in the peg.
        return IsFrame(d.m_startFrame) && IsDuration(d.m_duration) && d.m_loopType >= 0 && d.m_loopType <= 2
            && IsFrameValue(d.m_value1) && IsFrameValue(d.m_value2)
            && (m_kind == kRetime || d.m_functions.IsComplete());
    case kStartAndDuration:
        return IsFrame(d.m_startFrame) && IsDuration(d.m_duration);
    case kRestoreReset:
        // Here m_startFrame carries the old duration and m_frame the old start frame, as kReset
        // stores them.
        return IsDuration(d.m_startFrame) && IsFrame(d.m_frame) && d.m_functions.IsComplete();
    case kClearKeys:
        return IsFrame(d.m_frame);
    case kRestoreClearKeys:
        return IsFrame(d.m_frame) && d.m_functions.IsComplete();
    // The duration is a signed number of frames to add or, when negative, to remove. The sum with
    // the peg's present duration is bounded too, so a permitted count cannot push a long peg over
    // the limit.
    case kAddRemoveExposure:
        return IsFrame(d.m_frame) && d.m_duration >= -kMaxDuration && d.m_duration <= kMaxDuration
            && peg.GetPegDuration() + d.m_duration <= kMaxDuration;
    case kRestoreExposure:
        // The two fields are exchanged: m_duration holds the start frame and m_startFrame the
        // duration.
        return IsFrame(d.m_duration) && IsDuration(d.m_startFrame) && d.m_functions.IsComplete() && d.m_loopType >= 0
            && d.m_loopType <= 2 && IsFrameValue(d.m_value1);
    default:
        return m_kind >= 0 && m_kind < kKindCount;
    }
}

UT_Command* DC_UpdatePegCommand::Execute()
{
    AS_PegLevelBase* peg = FindPeg(m_animationSet, m_levelId);
    if (!peg || !DataFits(*peg))
        return NothingChanged();
    stPegData_t reverseData;
    // Starts as the command's own kind; Apply overwrites it where the undo needs different steps
    // from the edit.
    enPegDataType reverseKind = m_kind;
    Apply(*peg, reverseKind, reverseData);
    // Copied so that a later redo makes the same choice about snapping.
    reverseData.m_noSnapping = m_data.m_noSnapping;

    // The restoring kinds have numbers of their own, so undoing a pivot or motion edit sends the
    // general kPegChanged.
    AS_DopeSheetUpdateData::enNotifKind notice = AS_DopeSheetUpdateData::kPegChanged;
    if (m_kind == kPivot || m_kind == kPivotAppliesToScaling)
        notice = AS_DopeSheetUpdateData::kPegPropertiesUpdated;
    else if (m_kind == kMotion)
        notice = AS_DopeSheetUpdateData::kMotionPathPointsChanged;
    SendNotice(m_animationSet, FindLevel(m_animationSet, m_levelId), notice);
    return new DC_UpdatePegCommand(m_animationSet, m_levelId, reverseKind, std::move(reverseData), m_sceneId);
}

template <class Install>
void DC_UpdatePegCommand::WithSnapping(AS_PegLevelBase& peg, enSPFunctionType type, Install install)
{
    // Asked while the old curve is still installed, since the answer is about the curve that
    // install replaces. The snap itself then works on the new one.
    const bool snap = peg.ShouldSnapLastFrame(type);
    install();
    if (snap && !m_data.m_noSnapping)
        peg.SnapLastFrame(type);
}

void DC_UpdatePegCommand::Apply(AS_PegLevelBase& peg, enPegDataType& rk, stPegData_t& r)
{
    // Each case first saves in r what the edit will overwrite, then calls the setters. The
    // properties are held by reference, so a value read from them after a setter may already be
    // the new one.
    AS_CommonPegLevel* common = peg.GetCommonPegLevel();
    const AS_PegLevelBase::PegProperties& props = peg.GetPegProperties();
    stPegData_t& d = m_data;
    switch (m_kind) {
    case kMove:
        r.m_offsetEW = peg.GetOffsetEW();
        r.m_offsetNS = peg.GetOffsetNS();
        r.m_offsetFB = peg.GetOffsetFB();
        peg.SetOffsetEW(d.m_offsetEW);
        peg.SetOffsetNS(d.m_offsetNS);
        peg.SetOffsetFB(d.m_offsetFB);
        break;
    case kLoop:
        r.m_flag1 = props.m_loop;
        peg.SetLoopFlag(d.m_flag1);
        break;
    case kLoopType:
        r.m_loopType = props.m_loopType;
        peg.SetLoopType(static_cast<AS_PegLevelBase::enPegLoopTypes_t>(d.m_loopType));
        break;
    case kLoopValue:
        r.m_value1 = props.m_loopValue;
        // The loop value is stored as a whole number: 12.9 sets 12.
        peg.SetLoopValue(Truncated(d.m_value1));
        break;
    case kExtend:
        // The reverse also puts back the start frame (a duration of 0 moves
        // it) and the loop settings (a looping peg changes only those).
        rk = kRestoreExtend;
        r.m_duration = peg.GetPegDuration();
        r.m_startFrame = props.m_startFrame;
        r.m_loopType = props.m_loopType;
        r.m_value1 = props.m_loopValue;
        r.m_flag3 = true;
        BackupAllFunctions(r, &peg);
        // A looping peg keeps its duration and curves. The requested length goes into the loop
        // value, read as a fixed number of frames.
        if (peg.GetLoopFlag()) {
            peg.ChangeLoopTypeToFixedLength();
            peg.SetLoopValue(d.m_duration);
        } else {
            // The curves take a 16-bit duration, narrowed here from a value that IsDuration has
            // bounded.
            const auto duration = static_cast<int16_t>(d.m_duration);
            peg.SetPegDuration(d.m_duration);
            for (CFunctionBase* f :
                {peg.GetPegRotationAngle(), peg.GetPegSkewingAngle(), peg.GetPegScaleEW(), peg.GetPegScaleNS()})
                if (f)
                    f->ExtendDuration(duration, false);
            // The velocity is stretched by a call that also scales it, unlike the other curves,
            // which are merely extended.
            if (CFunctionBase* velocity = peg.GetPegVelocity())
                velocity->ExtendDurationAndScale(duration, false);
            for (C3DFunction* path : {peg.GetPegMotionPath(), peg.GetPegPivotPoint()})
                if (path)
                    path->ExtendDuration(duration, false);
        }
        break;
    case kRestoreExtend:
        rk = kExtend;
        // A looping peg was extended through its loop length.
        r.m_duration = peg.GetLoopFlag() ? peg.GetLoopValue() : peg.GetPegDuration();
        peg.SetPegDuration(d.m_duration);
        RestoreAllFunctions(d, &peg);
        // Marks data that carries a start frame and loop settings. Without it those fields hold
        // defaults and must not reach the peg.
        if (d.m_flag3) {
            peg.SetStartFrame(d.m_startFrame);
            peg.SetLoopType(static_cast<AS_PegLevelBase::enPegLoopTypes_t>(d.m_loopType));
            peg.SetLoopValue(Truncated(d.m_value1));
        }
        break;
    case kRotation:
    case kRestoreRotation:
        // Both directions return the restoring kind, which swaps curves without snapping. An undo
        // thus puts the old curve back untouched, and a redo reinstalls the curve that was already
        // snapped instead of snapping it a second time.
        rk = kRestoreRotation;
        if (m_kind == kRotation)
            WithSnapping(
                peg, eSPFunctionRotation, [&] { r.m_function = peg.SetPegRotationAngle(d.m_function.release()); });
        else
            r.m_function = peg.SetPegRotationAngle(d.m_function.release());
        break;
    case kSkew:
    case kRestoreSkew:
        rk = kRestoreSkew;
        if (m_kind == kSkew)
            WithSnapping(peg, eSPFunctionSkew, [&] { r.m_function = peg.SetPegSkewingAngle(d.m_function.release()); });
        else
            r.m_function = peg.SetPegSkewingAngle(d.m_function.release());
        break;
    case kScaleNS:
    case kRestoreScaleNS:
        rk = kRestoreScaleNS;
        // Saved before adjustVelocity below can change the curve.
        BackupVeloFunction(r, &peg);
        if (m_kind == kScaleNS) {
            WithSnapping(peg, eSPFunctionScaleNS, [&] {
                r.m_function = peg.SetPegScaleNS(d.m_function.release());
                common->adjustVelocity(true);
            });
        } else {
            // The restore installs the saved velocity in place of adjusting the present one, so
            // the result is the earlier curve itself and not a recomputed one.
            RestoreVeloFunction(d, &peg);
            r.m_function = peg.SetPegScaleNS(d.m_function.release());
        }
        break;
    case kScaleEW:
    case kRestoreScaleEW:
        rk = kRestoreScaleEW;
        BackupVeloFunction(r, &peg);
        r.m_flag1 = peg.GetProportionalScaling();
        if (m_kind == kScaleEW) {
            // Snapping is finished before the code further down duplicates the east-west curve for
            // north-south, so the duplicate includes the snapped last frame.
            WithSnapping(peg, eSPFunctionScaleEW, [&] {
                r.m_function = peg.SetPegScaleEW(d.m_function.release());
                common->adjustVelocity(true);
            });
        } else {
            RestoreVeloFunction(d, &peg);
            r.m_function = peg.SetPegScaleEW(d.m_function.release());
        }
        // The north-south curve replaced travels with the reverse, which
        // puts it back as it was.
        if (d.m_functions.m_scaleNS)
            r.m_functions.m_scaleNS = peg.SetPegScaleNS(d.m_functions.m_scaleNS.release());
        else if (d.m_flag1 && peg.GetPegScaleEW())
            r.m_functions.m_scaleNS = peg.SetPegScaleNS(peg.GetPegScaleEW()->Duplicate(true));
        break;
    case kVelocity:
        // The displaced curve goes straight into the reverse, which has the same kind and so runs
        // the adjustment again.
        r.m_function = peg.SetPegVelocity(d.m_function.release());
        common->adjustVelocity(true);
        // The motion path stays the same object, but its samples are timed by the velocity, so
        // they have to be marked as out of date.
        makePegDirty(&peg);
        break;
    case kPivot:
    case kRestorePivot:
        rk = kRestorePivot;
        if (m_kind == kPivot)
            WithSnapping(
                peg, eSPFunctionPivot, [&] { r.m_3DFunction = peg.SetPegPivotPoint(d.m_3DFunction.release()); });
        else
            r.m_3DFunction = peg.SetPegPivotPoint(d.m_3DFunction.release());
        // The displaced pivot curve is stored without its discretization. The test is needed
        // because the peg may have had no pivot curve.
        if (r.m_3DFunction)
            r.m_3DFunction->ClearDiscretization();
        break;
    case kMotion:
    case kRestoreMotion:
        rk = kRestoreMotion;
        // The same pattern as for the scales: the edit adjusts the velocity after the swap, while
        // the restore reinstalls the saved one ahead of the path that is timed by it.
        BackupVeloFunction(r, &peg);
        if (m_kind == kMotion) {
            WithSnapping(peg, eSPFunctionMotionPath, [&] {
                r.m_3DFunction = peg.SetPegMotionPath(d.m_3DFunction.release());
                common->adjustVelocity(true);
            });
        } else {
            RestoreVeloFunction(d, &peg);
            r.m_3DFunction = peg.SetPegMotionPath(d.m_3DFunction.release());
        }
        if (r.m_3DFunction)
            r.m_3DFunction->ClearDiscretization();
        break;
    case kTransform:
    case kRestoreTransform: {
        rk = kRestoreTransform;
        r.m_flag1 = peg.GetProportionalScaling();
        BackupVeloFunction(r, &peg);
        FunctionSet& set = d.m_functions;
        FunctionSet& old = r.m_functions;
        peg.SetProportionalScaling(d.m_flag1);
        if (m_kind == kRestoreTransform)
            RestoreVeloFunction(d, &peg);
        // WithSnapping handles one curve, while here five change together. All five answers are
        // therefore collected before the first swap, and the index links each answer to its type.
        static constexpr enSPFunctionType kTypes[]
            = {eSPFunctionMotionPath, eSPFunctionRotation, eSPFunctionSkew, eSPFunctionScaleNS, eSPFunctionScaleEW};
        // Stays false throughout for a restore, which must not snap.
        bool snap[5] = {};
        if (m_kind == kTransform)
            for (int i = 0; i < 5; ++i)
                snap[i] = peg.ShouldSnapLastFrame(kTypes[i]);
        old.m_motionPath = peg.SetPegMotionPath(set.m_motionPath.release());
        if (old.m_motionPath)
            old.m_motionPath->ClearDiscretization();
        old.m_rotation = peg.SetPegRotationAngle(set.m_rotation.release());
        old.m_skew = peg.SetPegSkewingAngle(set.m_skew.release());
        old.m_scaleEW = peg.SetPegScaleEW(set.m_scaleEW.release());
        old.m_scaleNS = peg.SetPegScaleNS(set.m_scaleNS.release());
        // A single adjustment follows once the five curves are in place and snapped. For the
        // single-curve kinds the adjustment comes before the snap.
        if (m_kind == kTransform) {
            if (!d.m_noSnapping)
                for (int i = 0; i < 5; ++i)
                    if (snap[i])
                        peg.SnapLastFrame(kTypes[i]);
            common->adjustVelocity(true);
        }
        break;
    }
    case kStaticScaleEW:
        r.m_value1 = peg.GetPegStaticScaleEW();
        peg.SetPegStaticScaleEW(d.m_value1);
        // With proportional scaling on, both axes get the same signed number: 2.0 sets both to 2.0
        // and -1.0 mirrors both.
        if (peg.GetProportionalScaling())
            peg.SetPegStaticScaleNS(d.m_value1);
        break;
    case kStaticScaleNS:
        r.m_value1 = peg.GetPegStaticScaleNS();
        peg.SetPegStaticScaleNS(d.m_value1);
        if (peg.GetProportionalScaling())
            peg.SetPegStaticScaleEW(d.m_value1);
        break;
    case kStaticRotation:
        r.m_value1 = peg.GetPegStaticRotation();
        peg.SetPegStaticRotation(d.m_value1);
        break;
    case kStaticSkew:
        r.m_value1 = peg.GetPegStaticSkewing();
        peg.SetPegStaticSkewing(d.m_value1);
        break;
    case kKeepProportions:
        // The reverse restores exactly: the flag, the static east-west
        // scale and the north-south curve object.
        r.m_flag1 = peg.GetProportionalScaling();
        r.m_value1 = peg.GetPegStaticScaleEW();
        // A north-south curve in the data marks a restore: flag, static scale and curve are put
        // back as given, and nothing is derived.
        if (d.m_functions.m_scaleNS) {
            peg.SetProportionalScaling(d.m_flag1);
            peg.SetPegStaticScaleEW(d.m_value1);
            r.m_functions.m_scaleNS = peg.SetPegScaleNS(d.m_functions.m_scaleNS.release());
        } else if (d.m_flag1) {
            // The two kinds of scale follow opposite axes: the static east-west scale takes the
            // north-south value, while the north-south curve becomes a duplicate of the east-west
            // curve.
            peg.SetProportionalScaling(true);
            peg.SetPegStaticScaleEW(peg.GetPegStaticScaleNS());
            if (peg.GetPegScaleEW())
                r.m_functions.m_scaleNS = peg.SetPegScaleNS(peg.GetPegScaleEW()->Duplicate(true));
        } else {
            peg.SetProportionalScaling(false);
            peg.SetPegStaticScaleEW(d.m_value1);
        }
        // When no curve was displaced, the reverse gets a duplicate of the present one, so that it
        // too takes the restoring branch above.
        if (!r.m_functions.m_scaleNS)
            r.m_functions.m_scaleNS = CopyOf<CFunctionBase>(peg.GetPegScaleNS());
        break;
    case kRetime:
        rk = kRestoreRetime;
        r.m_startFrame = props.m_startFrame;
        r.m_duration = peg.GetPegDuration();
        BackupAllFunctions(r, &peg);
        // The undo does not use these three for its own work. It hands them on, so that the redo
        // repeats the retime with the same shift and options.
        r.m_flag1 = d.m_flag1;
        r.m_flag2 = d.m_flag2;
        r.m_value2 = d.m_value2;
        r.m_flag3 = props.m_loop;
        r.m_loopType = props.m_loopType;
        r.m_value1 = props.m_loopValue;
        Retime(peg);
        break;
    case kRestoreRetime:
        rk = kRetime;
        // The redo recomputes the curves, so its data needs just the start, duration and loop
        // settings that the first retime left in the peg, and no curves.
        r.m_startFrame = props.m_startFrame;
        r.m_duration = peg.GetPegDuration();
        r.m_loopType = props.m_loopType;
        r.m_value1 = props.m_loopValue;
        r.m_flag1 = d.m_flag1;
        r.m_flag2 = d.m_flag2;
        r.m_value2 = d.m_value2;
        // Looping is off while the start, duration, curves and loop settings change one after the
        // other, and returns last, when they fit together again.
        peg.SetLoopFlag(false);
        peg.SetStartFrame(d.m_startFrame);
        peg.SetPegDuration(d.m_duration);
        RestoreAllFunctions(d, &peg);
        peg.SetLoopType(static_cast<AS_PegLevelBase::enPegLoopTypes_t>(d.m_loopType));
        peg.SetLoopValue(Truncated(d.m_value1));
        peg.SetLoopFlag(d.m_flag3);
        break;
    case kStartAndDuration:
        // Curves are left alone here, so two frame numbers are enough to undo it.
        r.m_startFrame = props.m_startFrame;
        r.m_duration = peg.GetPegDuration();
        peg.SetStartFrame(d.m_startFrame);
        peg.SetPegDuration(d.m_duration);
        break;
    case kNothing:
        break;
    case kPivotAppliesToScaling:
        r.m_flag1 = peg.GetPivotAppliesToScaling();
        peg.SetPivotAppliesToScaling(d.m_flag1);
        break;
    case kReset:
        rk = kRestoreReset;
        r.m_value1 = peg.GetPegStaticRotation();
        r.m_value2 = peg.GetPegStaticSkewing();
        r.m_staticScaleEW = peg.GetPegStaticScaleEW();
        r.m_staticScaleNS = peg.GetPegStaticScaleNS();
        r.m_offsetEW = peg.GetOffsetEW();
        r.m_offsetNS = peg.GetOffsetNS();
        r.m_offsetFB = peg.GetOffsetFB();
        r.m_flag1 = peg.IsVelocityScalingLinked();
        r.m_flag2 = peg.GetPivotAppliesToScaling();
        // Spare fields carry the remaining state: m_duration the proportional flag as 1 or 0,
        // m_startFrame the duration and m_frame the start frame. kRestoreReset and DataFits have
        // to read them the same way.
        r.m_duration = peg.GetProportionalScaling() ? 1 : 0;
        r.m_startFrame = peg.GetPegDuration();
        r.m_frame = props.m_startFrame;
        // Has to come before InitializePegCommon, which begins the reset.
        BackupAllFunctions(r, &peg);
        common->InitializePegCommon(0, true);
        peg.SetStartFrame(0);
        peg.SetPegStaticRotation(0.0);
        peg.SetPegStaticSkewing(0.0);
        peg.SetPegStaticScaleEW(1.0);
        peg.SetPegStaticScaleNS(1.0);
        peg.SetOffsetEW(0.0);
        peg.SetOffsetNS(0.0);
        peg.SetOffsetFB(0.0);
        peg.SetVelocityScalingLink(false);
        peg.SetPivotAppliesToScaling(false);
        peg.SetProportionalScaling(false);
        break;
    case kRestoreReset:
        rk = kReset;
        // Receives the old duration, not a start frame. The saved curves and static values are set
        // after it, so they are what the peg ends up with.
        common->InitializePegCommon(d.m_startFrame, false);
        peg.SetStartFrame(d.m_frame);
        RestoreAllFunctions(d, &peg);
        peg.SetPegStaticRotation(d.m_value1);
        peg.SetPegStaticSkewing(d.m_value2);
        peg.SetPegStaticScaleEW(d.m_staticScaleEW);
        peg.SetPegStaticScaleNS(d.m_staticScaleNS);
        peg.SetOffsetEW(d.m_offsetEW);
        peg.SetOffsetNS(d.m_offsetNS);
        peg.SetOffsetFB(d.m_offsetFB);
        peg.SetVelocityScalingLink(d.m_flag1);
        peg.SetPivotAppliesToScaling(d.m_flag2);
        peg.SetProportionalScaling(d.m_duration != 0);
        break;
    case kClearKeys: {
        rk = kRestoreClearKeys;
        BackupAllFunctions(r, &peg);
        r.m_frame = d.m_frame;
        r.m_flag1 = d.m_flag1;
        r.m_flag2 = d.m_flag2;
        r.m_flag3 = d.m_flag3;
        // Keys are counted from the start of the peg, while the command holds a scene frame. With
        // a start of 10, scene frame 14 is key position 4.
        const double frame = static_cast<double>(d.m_frame) - props.m_startFrame;
        // Three flags choose the curves: the first the motion path, the second rotation and skew,
        // the third both scales. Pivot and velocity keep their keys.
        if (d.m_flag1 && peg.GetPegMotionPath())
            peg.GetPegMotionPath()->ClearKeyPoint(frame);
        if (d.m_flag2)
            for (CFunctionBase* f : {peg.GetPegRotationAngle(), peg.GetPegSkewingAngle()})
                if (f)
                    f->ClearKeyPoint(frame);
        if (d.m_flag3)
            for (CFunctionBase* f : {peg.GetPegScaleEW(), peg.GetPegScaleNS()})
                if (f)
                    f->ClearKeyPoint(frame);
        break;
    }
    case kRestoreClearKeys:
        rk = kClearKeys;
        // Frame and flags travel back with the redo, which clears the same keys again.
        r.m_frame = d.m_frame;
        r.m_flag1 = d.m_flag1;
        r.m_flag2 = d.m_flag2;
        r.m_flag3 = d.m_flag3;
        RestoreAllFunctions(d, &peg);
        break;
    case kGroupOnExport:
        r.m_flag1 = peg.GetGroupOnExport();
        peg.SetGroupOnExport(d.m_flag1);
        break;
    case kAddCompositeForGroup:
        r.m_flag1 = peg.GetAddCompositeForGroup();
        peg.SetAddCompositeForGroup(d.m_flag1);
        break;
    case kAddRemoveExposure:
    case kRestoreExposure:
        // The reverse also puts back the loop settings that a change in the
        // looped part rewrites.
        rk = kRestoreExposure;
        // Undo and redo both go from one full snapshot to another. The exposure arithmetic runs
        // for the first edit and is not repeated or inverted.
        BackupAllFunctions(r, &peg);
        r.m_duration = props.m_startFrame;
        r.m_startFrame = peg.GetPegDuration();
        r.m_loopType = props.m_loopType;
        r.m_value1 = props.m_loopValue;
        if (m_kind == kAddRemoveExposure) {
            AddRemoveExposure(peg);
        } else {
            RestoreAllFunctions(d, &peg);
            peg.SetStartFrame(d.m_duration);
            peg.SetPegDuration(d.m_startFrame);
            peg.SetLoopType(static_cast<AS_PegLevelBase::enPegLoopTypes_t>(d.m_loopType));
            peg.SetLoopValue(Truncated(d.m_value1));
        }
        break;
    case kConstantZ: {
        // For a missing path or another curve type the old flag is saved as false and nothing is
        // set.
        auto* path = dynamic_cast<CCatmullCurve*>(peg.GetPegMotionPath());
        r.m_flag1 = path && path->IsConstantZ();
        if (path)
            path->SetConstantZ(d.m_flag1);
        break;
    }
    case kKindCount:
        break;
    }
}

void DC_UpdatePegCommand::Retime(AS_PegLevelBase& peg)
{
    const stPegData_t& d = m_data;
    // Looping is switched off during the change and decided afresh at the end from the new loop
    // type and value.
    peg.SetLoopFlag(false);
    peg.SetStartFrame(d.m_startFrame);
    peg.SetPegDuration(d.m_duration);
    // A shift moves the keys and skips the stretching below, so the two ways of retiming exclude
    // each other. A value such as 0.4 cuts to 0 and counts as no shift.
    if (const int32_t shift = Truncated(d.m_value2); shift != 0) {
        peg.GetCommonPegLevel()->shiftAllKeyFrames(shift);
    } else {
        const auto duration = static_cast<int16_t>(d.m_duration);
        for (CFunctionBase* f :
            {peg.GetPegRotationAngle(), peg.GetPegSkewingAngle(), peg.GetPegScaleEW(), peg.GetPegScaleNS()})
            if (f)
                f->ChangeDuration(duration, false, d.m_flag1, d.m_flag2);
        if (CFunctionBase* velocity = peg.GetPegVelocity())
            velocity->ChangeDuration(duration, true, d.m_flag1, d.m_flag2);
        for (C3DFunction* path : {peg.GetPegMotionPath(), peg.GetPegPivotPoint()})
            if (path)
                path->ChangeDuration(duration, d.m_flag1, d.m_flag2);
    }
    peg.SetLoopType(static_cast<AS_PegLevelBase::enPegLoopTypes_t>(d.m_loopType));
    peg.SetLoopValue(Truncated(d.m_value1));
    // Adding one half before the cut rounds a value that is not negative to the nearest whole
    // number: 23.6 gives 24.
    const int32_t v = Truncated(d.m_value1 + 0.5);
    bool loop = false;
    switch (d.m_loopType) {
    case AS_PegLevelBase::kLoopLastFrame:
        // Looping is needed only if the value differs from the peg's own last frame. Start 5 and
        // duration 10 end at frame 14, so 14 leaves the loop off and 20 turns it on.
        loop = v != d.m_startFrame + d.m_duration - 1;
        break;
    case AS_PegLevelBase::kLoopFrames:
        // Here the value is a length: a duration of 10 with a value of 10 needs no loop.
        loop = v != d.m_duration;
        break;
    default:
        // The value counts cycles, and a single one is the plain peg.
        loop = v > 1;
        break;
    }
    peg.SetLoopFlag(loop);
    makePegDirty(&peg);
}

void DC_UpdatePegCommand::AddRemoveExposure(AS_PegLevelBase& peg)
{
    int32_t n = m_data.m_duration;
    const int32_t at = m_data.m_frame;
    const int32_t start = peg.GetPegProperties().m_startFrame;
    // From here on r is the position within the peg, 0 being its first frame, while at remains a
    // scene frame.
    int32_t r = at - start;
    const bool atEnd = peg.LastPegFrame() == at;
    // The change lies before the peg, so the start moves, though not to before the edited frame.
    // Adding 3 frames at 4 to a peg starting at 10 moves it to 13 and ends there.
    if (r < 0) {
        peg.SetStartFrame(std::max(start + n, at));
        if (n < 0) {
            // Removal first uses up the gap before the peg. With start 10, frame 4 and n of -8, r
            // is -6 and the start becomes 4; n becomes -2 and r becomes 0, so two frames are still
            // taken from the front of the peg. With n of -3 the gap absorbs it all and n becomes
            // 0.
            const int32_t c = n;
            n = std::min(c - r, 0);
            r = std::min(r - c, 0);
        }
    }
    if (r < 0 || n == 0)
        return;
    const int32_t duration = peg.GetPegDuration();
    if (r < duration) {
        // Picks the first position to move. Added frames go in after r. Removal starts at r
        // itself, unless a key stands there without a key right after it and the peg does not end
        // there: then it starts at r + 1.
        const auto offsetFor = [&](auto* curve) {
            if (!atEnd && curve->IsKeyPoint(r) && !curve->IsKeyPoint(r + 1))
                return 1;
            return n > 0 ? 1 : 0;
        };
        for (C3DFunction* path : {peg.GetPegMotionPath(), peg.GetPegPivotPoint()})
            if (path)
                path->OffsetPoints(r + offsetFor(path), n);
        for (CFunctionBase* f : {peg.GetPegScaleEW(), peg.GetPegScaleNS(), peg.GetPegSkewingAngle(),
                 peg.GetPegRotationAngle(), peg.GetPegVelocity()})
            if (f)
                f->OffsetPoints(r + offsetFor(f), n);
        if (atEnd && n > 0) {
            // The held value goes on over the frames added at the end.
            for (C3DFunction* path : {peg.GetPegMotionPath(), peg.GetPegPivotPoint()})
                if (path) {
                    // The range is read from a duplicate because the path itself is being written.
                    std::unique_ptr<C3DFunction> source(path->Duplicate(true));
                    path->InsertFunctionRange(source.get(), r, 1, r + 1, false, true, 0.0f, 0.0f, 0.0f);
                }
            // Velocity is left out here; it took part just in the offset above.
            for (CFunctionBase* f :
                {peg.GetPegScaleEW(), peg.GetPegScaleNS(), peg.GetPegSkewingAngle(), peg.GetPegRotationAngle()})
                if (f) {
                    std::unique_ptr<CFunctionBase> source(f->Duplicate(true));
                    f->InsertFunctionRange(source.get(), r, 1, r + 1, false, true, 0.0f, 1.0f);
                }
        }
        // A removal cannot reach back past the edited position: duration 10, r of 7 and n of -5
        // give 7, not 5.
        const int32_t newDuration = std::max(duration + n, r);
        if (peg.GetLoopFlag()) {
            peg.ChangeLoopTypeToFixedLength();
            // The loop length changes by as much as the peg does: with a loop of 30, going from 10
            // to 12 frames gives 32.
            peg.SetLoopValue(peg.GetLoopValue() + newDuration - duration);
        }
        peg.SetPegDuration(newDuration);
        peg.GetCommonPegLevel()->ResequenceFunctions(newDuration, true);
    } else if (r < peg.PegRange() && peg.GetLoopFlag()) {
        // The frame lies in the looped part, behind the curves' own frames, so just the loop
        // length changes. It cannot fall below the peg's duration: a loop of 30 with n of -25 over
        // 10 frames gives 10.
        peg.ChangeLoopTypeToFixedLength();
        peg.SetLoopValue(std::max(peg.GetLoopValue() + n, duration));
    }
}

std::unique_ptr<UT_Command> DC_UpdatePegCommand::fixPegStartNDuration(
    AS_PegLevelBase* peg, int offset, CAnimationSetObj* set)
{
    // The offset counts from the peg's start. Null comes back for missing input, for an offset out
    // of range and, further down, when the peg already covers that position.
    if (!peg || !set || !set->GetCurrentDopeSheet() || offset < -kMaxFrame || offset > kMaxFrame)
        return nullptr;
    const int32_t s = peg->GetStartFrame();
    const int32_t d = peg->GetPegDuration();
    int32_t start = s;
    int32_t duration = d;
    // A peg with start and duration 0 counts as unplaced: it gets one frame at the offset instead
    // of growing from frame 0.
    if (s == 0 && d == 0) {
        start = offset;
        duration = 1;
    } else if (d < offset + 1) {
        // Position 12 needs 13 frames, so a duration of 10 becomes 13 and the start stays.
        duration = offset + 1;
    } else if (offset >= 0) {
        return nullptr;
    } else {
        // Growing forwards keeps the end in place: start 5, duration 10 and offset -3 give start 2
        // and duration 13, which still ends before frame 15.
        start = s + offset;
        duration = d - offset;
    }
    stPegData_t data;
    enPegDataType kind = kStartAndDuration;
    if (start != s) {
        kind = kRetime;
        data.m_loopType = AS_PegLevelBase::kLoopFrames;
        // As the loop length equals the duration, Retime leaves looping off.
        data.m_value1 = duration;
        // Keys keep their scene frames.
        data.m_value2 = -offset;
        data.m_flag2 = true;
    } else if (d >= duration) {
        return nullptr;
    }
    data.m_startFrame = start;
    data.m_duration = duration;
    // The change is carried out right here by a local command. What the caller receives and owns
    // is the reverse, ready for undo, and not a command still to be run.
    DC_UpdatePegCommand command(set, peg->GetLevelId(), kind, std::move(data), set->GetCurrentDopeSheet()->GetId());
    return std::unique_ptr<UT_Command>(command.Execute());
}
