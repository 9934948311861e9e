/*
 * Inserts and removes keys of a peg's motion path as undoable commands. Execute finds the peg in
 * the current scene, checks its input, builds the reverse command while the curves are still
 * unchanged, then edits and sends a notice. The lookup sees only the current scene, so
 * RestoreContext has to run first if another scene has become current. A restore command hands its
 * saved curves over to the peg and can therefore run only once.
 */
#include "DC_AddSplinePointCommand.h"
#include "DC_DeleteSplinePointCommand.h"

#include "AS_CommonPegLevel.h"
#include "AS_PegLevelBase.h"
#include "DC_SceneCommandUtils.h"

#include <cmath>

using namespace DC_SceneCommandUtils;

namespace {

// Keeps a missing curve as null, which Execute later takes as a reason to refuse the restore.
template <class T> std::unique_ptr<T> CopyOf(const T* curve)
{
    return curve ? std::unique_ptr<T>(curve->Duplicate(true)) : nullptr;
}

} // namespace

DC_AddSplinePointCommand::DC_AddSplinePointCommand(CAnimationSetObj* set, DopeSheetLevelId levelId, C3DPoint& position,
    double frame, bool lockInTime, const AS_DopeSheetId& scene, bool constantKey, bool linear, bool restore)
    : m_animationSet(set)
    , m_levelId(levelId)
    , m_position(position)
    , m_frame(frame)
    , m_lockInTime(lockInTime)
    , m_constantKey(constantKey)
    , m_linear(linear)
    , m_restore(restore)
    , m_sceneId(scene)
{
    if (!restore)
        return;
    if (AS_PegLevelBase* peg = FindPeg(set, levelId)) {
        m_motionPathBackup = CopyOf<C3DFunction>(peg->GetPegMotionPath());
        m_velocityBackup = CopyOf<CFunctionBase>(peg->GetPegVelocity());
    }
}

DC_AddSplinePointCommand::~DC_AddSplinePointCommand() = default;

void DC_AddSplinePointCommand::RestoreContext()
{
    RestoreScene(m_animationSet, m_sceneId);
}

UT_String DC_AddSplinePointCommand::GetLabel() const
{
    return Label("IDS_SC_ADD_POINT");
}

UT_Command* DC_AddSplinePointCommand::Execute()
{
    AS_PegLevelBase* peg = FindPeg(m_animationSet, m_levelId);
    if (!peg || !peg->GetPegMotionPath())
        return NothingChanged();
    // The finite check is needed beside the limit: a NaN frame would pass the limit alone, as NaN
    // > 1048576 is false.
    if (m_restore ? !m_motionPathBackup || !m_velocityBackup
                  : !AllFinite({m_frame, m_position.GetX(), m_position.GetY(), m_position.GetZ()})
                || std::fabs(m_frame) > kMaxFrame)
        return NothingChanged();
    // This must come before any edit, because a restore command copies the curves in its
    // constructor.
    auto* reverse = new DC_AddSplinePointCommand(
        m_animationSet, m_levelId, m_position, m_frame, m_lockInTime, m_sceneId, m_constantKey, m_linear, !m_restore);
    if (m_restore) {
        // release() leaves both copies null, so a second Execute of this command stops at the
        // check above.
        peg->SetPegVelocity(m_velocityBackup.release());
        peg->SetPegMotionPath(m_motionPathBackup.release());
    } else {
        // Asked before the insertion, since the new key could change the answer.
        const bool snap = peg->ShouldSnapLastFrame(eSPFunctionMotionPath);
        // Path keys count from the peg's start: with a start of 10, scene frame 25 becomes key
        // frame 15.
        peg->GetPegMotionPath()->AddPoint(
            m_constantKey, m_position, m_frame - peg->GetStartFrame(), m_keyIndex, m_lockInTime, false, 0.0);
        peg->GetCommonPegLevel()->adjustVelocity(true);
        if (snap)
            peg->SnapLastFrame(eSPFunctionMotionPath);
    }
    SendNotice(m_animationSet, FindLevel(m_animationSet, m_levelId), AS_DopeSheetUpdateData::kMotionPathPointsChanged);
    return reverse;
}

DC_DeleteSplinePointCommand::DC_DeleteSplinePointCommand(
    CAnimationSetObj* set, DopeSheetLevelId levelId, short key, const AS_DopeSheetId& scene, bool restore)
    : m_animationSet(set)
    , m_levelId(levelId)
    , m_key(key)
    , m_restore(restore)
    , m_sceneId(scene)
{
    if (!restore)
        return;
    if (AS_PegLevelBase* peg = FindPeg(set, levelId))
        m_motionPathBackup = CopyOf<C3DFunction>(peg->GetPegMotionPath());
}

DC_DeleteSplinePointCommand::~DC_DeleteSplinePointCommand() = default;

void DC_DeleteSplinePointCommand::RestoreContext()
{
    RestoreScene(m_animationSet, m_sceneId);
}

UT_String DC_DeleteSplinePointCommand::GetLabel() const
{
    return Label("IDS_SC_REMOVE_POINT");
}

UT_Command* DC_DeleteSplinePointCommand::Execute()
{
    AS_PegLevelBase* peg = FindPeg(m_animationSet, m_levelId);
    C3DFunction* path = peg ? peg->GetPegMotionPath() : nullptr;
    if (!path)
        return NothingChanged();
    // The sign is tested before the cast, which would turn a negative key into a huge index. A
    // path of 3 points accepts keys 0 to 2.
    if (m_restore ? !m_motionPathBackup : m_key < 0 || static_cast<size_t>(m_key) >= path->GetPointList().size())
        return NothingChanged();
    auto* reverse = new DC_DeleteSplinePointCommand(m_animationSet, m_levelId, m_key, m_sceneId, !m_restore);
    if (m_restore)
        peg->SetPegMotionPath(m_motionPathBackup.release());
    else
        path->RemovePoint(m_key);
    // The path is fetched again because a restore has just replaced the one that `path` points to.
    peg->GetPegMotionPath()->DiscretizeCurve(false);
    SendNotice(m_animationSet, FindLevel(m_animationSet, m_levelId), AS_DopeSheetUpdateData::kMotionPathPointDeleted);
    return reverse;
}
