/*
 * Adds, moves or removes one key at a frame in a peg's rotation, scale or pivot curve, and makes
 * that undoable. Execute finds the peg, checks the data against its curves, copies the affected
 * curves into a reverse command and only then edits the live ones. Executing the reverse puts the
 * copies back whole instead of undoing the key edit, and returns a forward command with the same
 * data. Undo and redo thus alternate between editing keys and swapping curves.
 */
#include "DC_UpdateSplineCommand.h"

#include "AS_PegLevelBase.h"
#include "C3DFunction.h"
#include "CFunctionBase.h"
#include "DC_SceneCommandUtils.h"
#include "SPO_ScenePreferences.h"

using namespace DC_SceneCommandUtils;

namespace {

// One one-dimensional curve a command addresses, with its part of the data.
struct CurveRef
{
    CFunctionBase* curve;
    // Called with the scene frame, whereas the curve's own keys are addressed relative to the
    // peg's start.
    double (AS_PegLevelBase::*valueAt)(double);
    // Points into the data handed to CurvesOf, so that data must outlive the CurveRef, and a key
    // number written here lands in it.
    int16_t* key;
    bool* remove;
    double* value;
};

// The one-dimensional curves of a kind, north-south before east-west.
int CurvesOf(int kind, AS_PegLevelBase& peg, DC_UpdateSplineCommand::unSplineData_t& d, CurveRef (&out)[2])
{
    const CurveRef ns {
        peg.GetPegScaleNS(), &AS_PegLevelBase::GetPegScaleNSValueAt, &d.m_keyNS, &d.m_removeNS, &d.m_valueNS};
    const CurveRef ew {
        peg.GetPegScaleEW(), &AS_PegLevelBase::GetPegScaleEWValueAt, &d.m_keyEW, &d.m_removeEW, &d.m_valueEW};
    switch (kind) {
    case DC_UpdateSplineCommand::kRotation:
        out[0] = {
            peg.GetPegRotationAngle(), &AS_PegLevelBase::GetPegRotationAngleValueAt, &d.m_key, &d.m_remove, &d.m_value};
        return 1;
    case DC_UpdateSplineCommand::kScale:
        out[0] = ns;
        out[1] = ew;
        return 2;
    case DC_UpdateSplineCommand::kScaleEW:
        out[0] = ew;
        return 1;
    case DC_UpdateSplineCommand::kScaleNS:
        out[0] = ns;
        return 1;
    // The pivot ends up here: it is a three-dimensional curve, which Execute and DataFits handle
    // apart.
    default:
        return 0;
    }
}

// -1 means the key is looked up by frame; other values must index an existing point. With three
// points, -1 to 2 pass and 3 fails.
bool IsKeyOf(int16_t key, size_t count)
{
    return key == -1 || (key >= 0 && static_cast<size_t>(key) < count);
}

} // namespace

DC_UpdateSplineCommand::DC_UpdateSplineCommand(CAnimationSetObj* set, DopeSheetLevelId levelId, enSplineDataType kind,
    const unSplineData_t& data, const AS_DopeSheetId& scene)
    : m_animationSet(set)
    , m_levelId(levelId)
    , m_kind(kind)
    , m_data(data)
    , m_sceneId(scene)
{ }

DC_UpdateSplineCommand::~DC_UpdateSplineCommand() = default;

void DC_UpdateSplineCommand::RestoreContext()
{
    RestoreScene(m_animationSet, m_sceneId);
}

UT_String DC_UpdateSplineCommand::GetLabel() const
{
    switch (m_kind) {
    case kRotation:
        return Label("IDS_SC_ROTATE_PEG");
    case kPivot:
        return Label("IDS_SC_MOVE_PIVOT_POINT");
    case kScale:
    case kScaleEW:
    case kScaleNS:
        return Label("IDS_SC_SCALE_PEG");
    }
    return UT_String();
}

// Execute and MakeRestore use the curves without null checks of their own, so this must pass
// before either touches them.
bool DC_UpdateSplineCommand::DataFits(AS_PegLevelBase& peg) const
{
    const unSplineData_t& d = m_data;
    if (!IsFrame(d.m_frame)
        || !AllFinite({d.m_value, d.m_valueNS, d.m_valueEW, d.m_point.GetX(), d.m_point.GetY(), d.m_point.GetZ()}))
        return false;
    if (m_kind == kPivot) {
        const C3DFunction* pivot = peg.GetPegPivotPoint();
        return pivot && IsKeyOf(d.m_key, pivot->GetPointList().size());
    }
    CurveRef curves[2];
    // CurvesOf needs writable data to point into, and this method is const.
    unSplineData_t copy = d;
    const int count = CurvesOf(m_kind, peg, copy, curves);
    for (int i = 0; i < count; ++i)
        if (!curves[i].curve || !IsKeyOf(*curves[i].key, curves[i].curve->GetPointList().size()))
            return false;
    return true;
}

UT_Command* DC_UpdateSplineCommand::Execute()
{
    AS_PegLevelBase* peg = FindPeg(m_animationSet, m_levelId);
    if (!peg)
        return NothingChanged();
    // A reverse skips DataFits, since it replaces whole curves and uses neither frame nor key
    // numbers.
    if (m_restore)
        return Restore(*peg);
    if (!DataFits(*peg))
        return NothingChanged();
    const double frame = m_data.m_frame;
    // Keys are stored relative to the peg's start: with a start of 5, scene frame 12 is key
    // position 7.
    const double r = frame - peg->GetStartFrame();

    // Must come before the edits, to copy the curves unchanged and the data with its key still at
    // -1. If a key added below gets number 2, this command's data holds 2 but the reverse's keeps
    // -1, so a redo adds the key again instead of addressing a point that undo took away.
    std::unique_ptr<DC_UpdateSplineCommand> reverse(MakeRestore(*peg));
    CurveRef curves[2];
    const int count = CurvesOf(m_kind, *peg, m_data, curves);
    if (m_kind == kPivot) {
        C3DFunction* pivot = peg->GetPegPivotPoint();
        // The remove flag counts only when the key is looked up by frame; with an explicit key
        // number the point is moved. Removing where no key exists leaves the curve as it is, yet
        // still yields a reverse.
        if (m_data.m_key == -1 && m_data.m_remove) {
            if (const int16_t key = pivot->GetKeyPointNumber(r); key != -1)
                pivot->RemovePoint(key);
        } else {
            // A missing key is first added with the value the path has at that frame, then found
            // by number and moved to the requested point.
            if (m_data.m_key == -1 && pivot->GetKeyPointNumber(r) == -1) {
                int16_t index = -1;
                pivot->AddPoint(SPO_ScenePreferences::CreateConstantKeyFrame(),
                    peg->GetPegPivotPointValueAt(frame, false), r, index, true, false, 0.0);
            }
            if (m_data.m_key == -1)
                m_data.m_key = pivot->GetKeyPointNumber(r);
            double out = 0.0;
            if (m_data.m_key != -1)
                pivot->MovePoint(m_data.m_key, m_data.m_point, out);
        }
    }
    // Runs zero times for the pivot and twice for kScale, where each axis has its own key, value
    // and remove flag, so one can lose its key while the other's moves.
    for (int i = 0; i < count; ++i) {
        const CurveRef& c = curves[i];
        if (*c.key == -1 && *c.remove) {
            if (const int16_t key = c.curve->GetKeyPointNumber(r); key != -1)
                c.curve->RemovePoint(key);
            continue;
        }
        if (*c.key == -1 && c.curve->GetKeyPointNumber(r) == -1)
            c.curve->AddPoint(SPO_ScenePreferences::UseLinearSpline(), SPO_ScenePreferences::CreateConstantKeyFrame(),
                r, (peg->*c.valueAt)(frame), true);
        if (*c.key == -1)
            *c.key = c.curve->GetKeyPointNumber(r);
        double value = *c.value;
        double out = 0.0;
        // Still -1 if no key could be found at the frame even after adding one; the move is then
        // skipped.
        if (*c.key != -1)
            c.curve->MovePoint(*c.key, value, out);
    }
    SendNotice(m_animationSet, FindLevel(m_animationSet, m_levelId), AS_DopeSheetUpdateData::kPegChanged);
    return reverse.release();
}

// Copies only the curves the kind edits; those left null tell Restore to leave the peg's own in
// place. The caller owns the result.
DC_UpdateSplineCommand* DC_UpdateSplineCommand::MakeRestore(AS_PegLevelBase& peg) const
{
    auto* reverse = new DC_UpdateSplineCommand(m_animationSet, m_levelId, m_kind, m_data, m_sceneId);
    reverse->m_restore = true;
    reverse->m_curves = std::make_unique<Curves>();
    Curves& c = *reverse->m_curves;
    const auto copy = [](const CFunctionBase* curve) {
        return curve ? std::unique_ptr<CFunctionBase>(curve->Duplicate(true)) : nullptr;
    };
    switch (m_kind) {
    case kRotation:
        c.m_rotation = copy(peg.GetPegRotationAngle());
        break;
    case kPivot:
        c.m_pivot.reset(peg.GetPegPivotPoint()->Duplicate(true));
        c.m_pivot->ClearDiscretization();
        break;
    case kScale:
        c.m_scaleNS = copy(peg.GetPegScaleNS());
        c.m_scaleEW = copy(peg.GetPegScaleEW());
        break;
    case kScaleEW:
        c.m_scaleEW = copy(peg.GetPegScaleEW());
        break;
    case kScaleNS:
        c.m_scaleNS = copy(peg.GetPegScaleNS());
        break;
    }
    return reverse;
}

// Ownership of each saved curve passes to the peg, so a reverse works once: executed again, it
// finds no curves and changes nothing.
UT_Command* DC_UpdateSplineCommand::Restore(AS_PegLevelBase& peg)
{
    if (!m_curves)
        return NothingChanged();
    Curves& c = *m_curves;
    if (c.m_rotation)
        peg.SetPegRotationAngle(c.m_rotation.release());
    if (c.m_scaleNS)
        peg.SetPegScaleNS(c.m_scaleNS.release());
    if (c.m_scaleEW)
        peg.SetPegScaleEW(c.m_scaleEW.release());
    if (c.m_pivot)
        peg.SetPegPivotPoint(c.m_pivot.release());
    m_curves.reset();
    SendNotice(m_animationSet, FindLevel(m_animationSet, m_levelId), AS_DopeSheetUpdateData::kPegChanged);
    // Carries the data as first requested, so executing it repeats the edit and takes a fresh copy
    // of the curves.
    return new DC_UpdateSplineCommand(m_animationSet, m_levelId, m_kind, m_data, m_sceneId);
}
