/*
 * Changes one property of a motion-path key, or the bias, tension or continuity of the whole path,
 * and returns a command of the same class holding the values for the way back. Execute finds the
 * peg and its path, has DataFits check the data against the path's present keys, fills a copy of
 * the data for the reverse, applies the change and sends a notice. Because the reverse runs
 * through the same Execute, undo and redo pass the same checks. The static list helpers and the
 * single-key case share ValueOf and SetValue, so both agree on which keys have these values.
 */
#include "DC_UpdateSplinePointCommand.h"

#include "AS_PegLevelBase.h"
#include "CCatmullCurve.h"
#include "CCatmullPoint.h"
#include "DC_SceneCommandUtils.h"

#include <cmath>

using namespace DC_SceneCommandUtils;

namespace {

// A null point reads 0 as well, because dynamic_cast of a null pointer gives null.
float ValueOf(const C3DFunctionPoint* point, int kind)
{
    const auto* key = dynamic_cast<const CCatmullPoint*>(point);
    if (!key)
        return 0.0f;
    switch (kind) {
    case DC_UpdateSplinePointCommand::kTension:
        return key->GetTension();
    case DC_UpdateSplinePointCommand::kContinuity:
        return key->GetContinuity();
    default:
        return key->GetBias();
    }
}

void SetValue(C3DFunctionPoint* point, int kind, float value)
{
    auto* key = dynamic_cast<CCatmullPoint*>(point);
    if (!key)
        return;
    switch (kind) {
    case DC_UpdateSplinePointCommand::kTension:
        key->SetTension(value);
        break;
    case DC_UpdateSplinePointCommand::kContinuity:
        key->SetContinuity(value);
        break;
    default:
        key->SetBias(value);
        break;
    }
}

} // namespace

DC_UpdateSplinePointCommand::DC_UpdateSplinePointCommand(CAnimationSetObj* set, DopeSheetLevelId levelId,
    enSplinePointDataType kind, bool allPoints, const splinePointData_t& data, const AS_DopeSheetId& scene)
    : m_animationSet(set)
    , m_levelId(levelId)
    , m_kind(kind)
    , m_allPointsFlag(allPoints)
    , m_data(data)
    , m_sceneId(scene)
{ }

DC_UpdateSplinePointCommand::~DC_UpdateSplinePointCommand() = default;

void DC_UpdateSplinePointCommand::RestoreContext()
{
    RestoreScene(m_animationSet, m_sceneId);
}

UT_String DC_UpdateSplinePointCommand::GetLabel() const
{
    // Indexed by the kind's number, so the order must follow enSplinePointDataType: kind 4, for
    // example, picks the label for locking in time.
    static constexpr std::string_view kLabels[] = {"IDS_SC_MOVE_POINT", "IDS_SC_CHANGE_BIAS", "IDS_SC_CHANGE_TENSION",
        "IDS_SC_CHANGE_CONTINUITY", "IDS_SC_LOCK_IN_TIME", "IDS_SC_LOCK_IN_SPACE", "IDS_SC_CONSTANT_INTERVAL"};
    // The range check keeps a kind outside the enum from reading past the array; such a command
    // gets an empty label.
    return m_kind >= kPosition && m_kind <= kConstantInterval ? Label(kLabels[m_kind]) : UT_String();
}

// The point number is stored with each value, but the entry's position in the list is what
// ApplyAllPointParams goes by.
void DC_UpdateSplinePointCommand::CopyAllPointParams(const C3DFunction::PointList& points, AllPoints& list, int kind)
{
    list.clear();
    for (const auto& point : points)
        list.push_back({point->GetPointNumber(), ValueOf(point.get(), kind)});
}

void DC_UpdateSplinePointCommand::ApplyAllPointParams(
    const C3DFunction::PointList& points, const AllPoints& list, int kind)
{
    // Stops at the shorter of the two: with three keys and two entries, keys 0 and 1 are written;
    // surplus entries are ignored.
    for (size_t i = 0; i < points.size() && i < list.size(); ++i)
        SetValue(points[i].get(), kind, list[i].m_value);
}

void DC_UpdateSplinePointCommand::RestoreAndSetAllPointParams(
    const C3DFunction::PointList& points, AllPoints& list, int kind, float value)
{
    // Must come before the clear, which discards the values being put back. With a list of 0.1 and
    // 0.2 and a value of 0.5, the two keys get 0.1 and 0.2 and the list then holds 0.5 twice; the
    // keys do not get 0.5 here.
    ApplyAllPointParams(points, list, kind);
    list.clear();
    for (const auto& point : points)
        list.push_back({point->GetPointNumber(), value});
}

bool DC_UpdateSplinePointCommand::DataFits(const C3DFunction& path) const
{
    const splinePointData_t& d = m_data;
    const size_t count = path.GetPointList().size();
    const bool keyExists = d.m_point >= 0 && static_cast<size_t>(d.m_point) < count;
    // Checked for every kind, so a NaN in a field the kind does not use also refuses the command.
    // The finite test is needed beside the range test, since a NaN frame compares false against
    // kMaxFrame.
    if (!AllFinite({d.m_position.GetX(), d.m_position.GetY(), d.m_position.GetZ(), d.m_value, d.m_frame})
        || std::fabs(d.m_frame) > kMaxFrame)
        return false;
    switch (m_kind) {
    case kBias:
    case kTension:
    case kContinuity:
        if (!m_allPointsFlag)
            return true;
        for (const singleSplinePointData_t& entry : d.m_allPoints)
            if (!std::isfinite(entry.m_value))
                return false;
        // Every key takes the entry of its index.
        return d.m_allPoints.size() >= count;
    case kPosition:
    case kLockInTime:
    case kLockInSpace:
    case kConstantInterval:
        return keyExists;
    }
    // Reached with a kind outside the enum, which is refused.
    return false;
}

// All checks come before the first change, so a refusal leaves the path as it was. The caller owns
// the returned command.
UT_Command* DC_UpdateSplinePointCommand::Execute()
{
    AS_PegLevelBase* peg = FindPeg(m_animationSet, m_levelId);
    C3DFunction* path = peg ? peg->GetPegMotionPath() : nullptr;
    if (!path || !DataFits(*path))
        return NothingChanged();
    const int16_t k = m_data.m_point;
    // The curve calls for locks and constant intervals take frames counted from the peg's start:
    // scene frame 7 on a peg starting at 2 gives 5.
    const double r = m_data.m_frame - peg->GetStartFrame();
    C3DFunctionPoint* key = path->GetFunctionPoint(k);

    // Starts as a full copy so that the key index and frame carry over; the switch below then
    // replaces the property being changed. Old values have to be read here, before the second
    // switch overwrites them.
    splinePointData_t reverse = m_data;
    switch (m_kind) {
    case kPosition:
        reverse.m_position = key->m_position;
        break;
    case kBias:
    case kTension:
    case kContinuity:
        if (m_allPointsFlag)
            CopyAllPointParams(path->GetPointList(), reverse.m_allPoints, m_kind);
        else
            reverse.m_value = ValueOf(key, m_kind);
        break;
    case kLockInTime:
    case kLockInSpace:
        reverse.m_lock = !m_data.m_lock;
        break;
    case kConstantInterval:
        reverse.m_constant = !m_data.m_constant;
        break;
    }

    switch (m_kind) {
    case kPosition: {
        // Whether the path ends on a hold is asked before the move, because moving an earlier key
        // can part it from the last one. With three keys, key 2 is the last and is moved without
        // snapping; after key 1 the last key is snapped again.
        const bool last = path->GetPointList().size() == static_cast<size_t>(k) + 1;
        const bool snap = !last && peg->ShouldSnapLastFrame(eSPFunctionMotionPath);
        double out = 0.0;
        path->MovePoint(k, m_data.m_position, out);
        if (snap)
            peg->SnapLastFrame(eSPFunctionMotionPath);
        break;
    }
    case kBias:
    case kTension:
    case kContinuity:
        if (m_allPointsFlag) {
            ApplyAllPointParams(path->GetPointList(), m_data.m_allPoints, m_kind);
            // The values were written straight into the keys, so the path has to be told that it
            // changed.
            path->MakeDirty();
        } else if (dynamic_cast<CCatmullPoint*>(key)) {
            SetValue(key, m_kind, m_data.m_value);
            path->MakeDirty();
        }
        break;
    case kLockInTime:
    case kLockInSpace:
        if (m_kind == kLockInTime)
            path->SetLockedInTime(k, r, m_data.m_lock);
        else
            path->SetLockedInSpace(k, r, m_data.m_lock);
        path->DiscretizeCurve(true);
        break;
    case kConstantInterval:
        // Another curve type is left as it is, yet the notice is still sent and a reverse
        // returned.
        if (auto* catmull = dynamic_cast<CCatmullCurve*>(path)) {
            catmull->SetConstantInterval(k, r, m_data.m_constant);
            catmull->DiscretizeCurve(true);
        }
        break;
    }
    SendNotice(m_animationSet, FindLevel(m_animationSet, m_levelId), AS_DopeSheetUpdateData::kMotionPathPointsChanged);
    return new DC_UpdateSplinePointCommand(m_animationSet, m_levelId, m_kind, m_allPointsFlag, reverse, m_sceneId);
}
