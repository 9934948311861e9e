/*
 * Drags the selected pegs by rewriting their curves and turns the result into one undo step.
 * Initialize takes a snapshot per target, with duplicates of the five curves. While the drag runs,
 * ApplyTransform computes each key from those snapshots rather than from the previous move.
 * Finalize hands the duplicates back as the old state of the recorded updates, whereas Cancel,
 * which the destructor also runs, puts them back on the pegs. Snapshots are matched to targets by
 * position, so ForEachTarget has to visit the same targets in the same order throughout a drag.
 */
#include "DC_InteractiveDynamicTransformCommand.h"

#include "AS_BaseLevelElement.h"
#include "AS_PegLevelObj.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "DC_InteractiveCommand.h"
#include "DC_SceneCommandUtils.h"
#include "DC_UpdatePegCommand.h"
#include "SP_ToolContext.h"
#include "SP_Utils.h"
#include "UT_ComplexCommand.h"
#include "UT_UndoRedoManager.h"

namespace {

constexpr enSPFunctionType kSnapTypes[5]
    = {eSPFunctionMotionPath, eSPFunctionRotation, eSPFunctionSkew, eSPFunctionScaleNS, eSPFunctionScaleEW};

// Gives the caller its own duplicate of a curve. A null curve yields a null pointer, which
// ApplyTransform and Cancel test for before they touch a peg.
template <class F> std::unique_ptr<F> Copy(const F* f)
{
    return std::unique_ptr<F>(f ? f->Duplicate(true) : nullptr);
}

VS_Vector ToVector(const C3DPoint& p)
{
    return VS_Vector(p.GetX(), p.GetY(), p.GetZ());
}

} // namespace

void DC_InteractiveTransformCommand::TakePivots(
    AS_PegLevelBase& peg, int frame, C3DPoint& rotationPivot, C3DPoint& scalingPivot)
{
    rotationPivot = C3DPoint();
    scalingPivot = C3DPoint();
    // An element has two separate pivots, while a peg has one that serves either scaling or
    // rotation. A peg pivot of (2, 1, 0) that applies to scaling gives that scaling pivot and a
    // rotation pivot of (0, 0, 0). Any other kind of level keeps both at the origin.
    if (auto* element = dynamic_cast<AS_BaseLevelElement*>(&peg)) {
        rotationPivot = element->GetPivotPoint();
        scalingPivot = element->GetScalePivotPoint();
    } else if (dynamic_cast<AS_PegLevelObj*>(&peg)) {
        const C3DPoint pivot = peg.GetPegPivotPointValueAt(frame, false);
        (peg.GetPivotAppliesToScaling() ? scalingPivot : rotationPivot) = pivot;
    }
}

// The unique_ptr members rule out an implicit copy, so the copy is written by hand and duplicates
// the curves. Declaring it also means there is no implicit move: putting a snapshot into the
// vector duplicates them as well.
DC_InteractiveDynamicTransformCommand::pegProperties::pegProperties(const pegProperties& other)
{
    *this = other;
}

DC_InteractiveDynamicTransformCommand::pegProperties& DC_InteractiveDynamicTransformCommand::pegProperties::operator=(
    const pegProperties& other)
{
    if (this == &other)
        return *this;
    m_levelId = other.m_levelId;
    m_proportionalScaling = other.m_proportionalScaling;
    std::copy(std::begin(other.m_snap), std::end(other.m_snap), m_snap);
    m_world = other.m_world;
    m_own = other.m_own;
    m_motionPath = Copy(other.m_motionPath.get());
    m_rotation = Copy(other.m_rotation.get());
    m_skew = Copy(other.m_skew.get());
    m_scaleEW = Copy(other.m_scaleEW.get());
    m_scaleNS = Copy(other.m_scaleNS.get());
    m_position = other.m_position;
    m_rotationPivot = other.m_rotationPivot;
    m_scalingPivot = other.m_scalingPivot;
    m_rotationAngle = other.m_rotationAngle;
    m_skewAngle = other.m_skewAngle;
    m_scale = other.m_scale;
    return *this;
}

DC_InteractiveDynamicTransformCommand::DC_InteractiveDynamicTransformCommand() = default;

DC_InteractiveDynamicTransformCommand::~DC_InteractiveDynamicTransformCommand()
{
    if (m_interactive)
        Cancel();
}

UT_Command* DC_InteractiveDynamicTransformCommand::Execute()
{
    // The undo step goes to the undo manager in Finalize, so there is nothing to hand back here.
    return NothingChanged();
}

void DC_InteractiveDynamicTransformCommand::Initialize()
{
    m_group = std::make_unique<UT_ComplexCommand>();
    m_snapshots.clear();
    m_interactive = true;
    CAnimationSetObj* set = CAnimationSetObj::s_pAS;
    const int f = DC_InteractiveCommand::CurrentFrame();
    ForEachTarget(true, false, [&](const Target& t) {
        AS_PegLevelBase& peg = *t.m_peg;
        // The range is fixed before anything is read from the peg, and the relative frame is
        // worked out again afterwards because the fix may change the start frame. The command
        // returned is kept first in the group so that the fix can be undone.
        m_group->AddCommand(DC_UpdatePegCommand::fixPegStartNDuration(&peg, f - peg.GetStartFrame(), set).release());
        const int r = f - peg.GetStartFrame();
        pegProperties s;
        s.m_levelId = peg.GetLevelId();
        s.m_proportionalScaling = peg.GetProportionalScaling();
        // On the last frame the flags stay false, because the drag then edits the very key that
        // snapping would set. With a duration of 10 that is relative frame 9.
        if (r != peg.GetPegDuration() - 1)
            for (int i = 0; i < 5; ++i)
                s.m_snap[i] = peg.ShouldSnapLastFrame(kSnapTypes[i]);
        // The peg's own parent matrix: for a peg found above the selected
        // level, the selected level's parent matrix already holds the peg's
        // own matrix, which the world matrix would then apply twice.
        VS_Matrix parent;
        SP_Utils::GetParentMatrix(parent, f, t.m_level);
        peg.GetMatrix(s.m_own, f);
        // Vectors are multiplied from the left, so the peg's own matrix acts first and its
        // parent's second.
        s.m_world = s.m_own * parent;
        s.m_motionPath = Copy(peg.GetPegMotionPath());
        s.m_rotation = Copy(peg.GetPegRotationAngle());
        s.m_skew = Copy(peg.GetPegSkewingAngle());
        s.m_scaleEW = Copy(peg.GetPegScaleEW());
        s.m_scaleNS = Copy(peg.GetPegScaleNS());
        C3DPoint position = peg.GetPegMotionPathValueAt(f);
        position.Offset(C3DPoint(float(peg.GetOffsetEW()), float(peg.GetOffsetNS()), float(peg.GetOffsetFB())));
        s.m_position = position;
        TakePivots(peg, f, s.m_rotationPivot, s.m_scalingPivot);
        s.m_rotationAngle = peg.GetPegRotationAngleValueAt(f) + peg.GetPegStaticRotation();
        s.m_skewAngle = peg.GetPegSkewingAngleValueAt(f) + peg.GetPegStaticSkewing();
        s.m_scale = C3DPoint(float(peg.GetPegScaleEWValueAt(f) * peg.GetPegStaticScaleEW()),
            float(peg.GetPegScaleNSValueAt(f) * peg.GetPegStaticScaleNS()), 1.0f);
        m_snapshots.push_back(std::move(s));
    });
}

void DC_InteractiveDynamicTransformCommand::ApplyTransform(
    SP_ToolContext& context, VS_Matrix& matrix, bool mirrorX, bool mirrorY, bool allowDepth, bool skewOnly)
{
    ApplyTransform(context, matrix, mirrorX, mirrorY, allowDepth, nullptr, skewOnly);
}

void DC_InteractiveDynamicTransformCommand::ApplyTransform(SP_ToolContext& context, VS_Matrix& matrix, bool mirrorX,
    bool mirrorY, bool allowDepth, UT_ComplexCommand* group, bool skewOnly)
{
    if (!m_interactive)
        return;
    size_t index = 0;
    ForEachTarget(true, false, [&](const Target& t) {
        // A target beyond the snapshots taken at the start is left alone.
        if (index >= m_snapshots.size())
            return;
        // The index advances before the test for missing curves, so a skipped peg still uses up
        // its snapshot and the later pairs stay aligned.
        pegProperties& s = m_snapshots[index++];
        if (!s.m_motionPath || !s.m_rotation || !s.m_skew || !s.m_scaleEW || !s.m_scaleNS)
            return;
        // With a group the matrix and mirror flags are not used: what gets recorded is whatever
        // the last live change left on the peg.
        if (group)
            Record(*t.m_peg, s, *group, skewOnly);
        else if (context.m_graphicOps)
            LiveChange(*context.m_graphicOps, *t.m_peg, s, matrix, mirrorX, mirrorY, allowDepth, skewOnly);
    });
}

void DC_InteractiveDynamicTransformCommand::LiveChange(CGraphicOps& ops, AS_PegLevelBase& peg, const pegProperties& s,
    const VS_Matrix& matrix, bool mirrorX, bool mirrorY, bool allowDepth, bool skewOnly)
{
    const int r = DC_InteractiveCommand::CurrentFrame() - peg.GetStartFrame();
    // True asks for a negative scale as the result.
    const bool horizontal = mirrorX ? s.m_scale.GetX() > 0.0f : s.m_scale.GetX() < 0.0f;
    const bool vertical = mirrorY ? s.m_scale.GetY() > 0.0f : s.m_scale.GetY() < 0.0f;
    VS_Vector moved;
    double rotation = s.m_rotationAngle;
    double skew = s.m_skewAngle;
    VS_Vector scale = ToVector(s.m_scale);
    // The angles and scale go in as the values at the start of the drag and come back as changes:
    // the lines below add the angles to the curve and multiply the scale into it. If no solution
    // is found, the peg keeps its last keys.
    if (!SP_Utils::GetEquivalentTransform(ops, s.m_world, s.m_own, ToVector(s.m_position), ToVector(s.m_scalingPivot),
            ToVector(s.m_rotationPivot), horizontal, vertical, matrix, moved, rotation, skew, scale))
        return;
    // Values are read from the snapshot, so the matrix must cover the whole drag so far. If the
    // snapshot has 30 degrees, a solved turn of 15 gives 45, and a later one of 20 gives 50, not
    // 65.
    C3DPoint key = s.m_motionPath->ValueAt(r);
    key.SetX(key.GetX() + moved.m_x);
    key.SetY(key.GetY() + moved.m_y);
    if (allowDepth)
        key.SetZ(key.GetZ() + moved.m_z);
    // The two scale curves get separate keys below, so proportional scaling is off during the
    // drag. Finalize and Cancel restore the flag from the snapshot.
    peg.SetProportionalScaling(false);
    peg.GetPegSkewingAngle()->MakeKeyPoint(r, s.m_skew->ValueAt(r) + skew, false, 0.0, true);
    if (!skewOnly) {
        peg.GetPegScaleEW()->MakeKeyPoint(r, scale.m_x * s.m_scaleEW->ValueAt(r), false, 0.0, true);
        peg.GetPegScaleNS()->MakeKeyPoint(r, scale.m_y * s.m_scaleNS->ValueAt(r), false, 0.0, true);
        peg.GetPegRotationAngle()->MakeKeyPoint(r, s.m_rotation->ValueAt(r) + rotation, false, 0.0, true);
        int16_t index = -1;
        peg.GetPegMotionPath()->MakeKeyPoint(key, r, index, true, false, 0.0);
    }
    // Snapping comes after the keys, since it has to act on the curves as they now stand.
    for (int i = 0; i < 5; ++i)
        if (s.m_snap[i])
            peg.SnapLastFrame(kSnapTypes[i]);
}

void DC_InteractiveDynamicTransformCommand::Record(
    AS_PegLevelBase& peg, pegProperties& s, UT_ComplexCommand& group, bool skewOnly)
{
    CAnimationSetObj* set = CAnimationSetObj::s_pAS;
    const int r = DC_InteractiveCommand::CurrentFrame() - peg.GetStartFrame();
    DC_UpdatePegCommand::stPegData_t d;
    d.m_noSnapping = r == peg.GetPegDuration() - 1;
    d.m_flag1 = s.m_proportionalScaling;
    DC_UpdatePegCommand::FunctionSet& f = d.m_functions;
    // The peg takes ownership of the untouched duplicate, and what the setter returns goes to the
    // update as the curve to apply. The snapshot pointer is empty from here on, so a peg can be
    // recorded only once per drag.
    f.m_skew = peg.SetPegSkewingAngle(s.m_skew.release());
    if (!skewOnly) {
        f.m_scaleEW = peg.SetPegScaleEW(s.m_scaleEW.release());
        f.m_scaleNS = peg.SetPegScaleNS(s.m_scaleNS.release());
        f.m_motionPath = peg.SetPegMotionPath(s.m_motionPath.release());
        f.m_rotation = peg.SetPegRotationAngle(s.m_rotation.release());
    }
    DC_UpdatePegCommand update(
        set, s.m_levelId, DC_UpdatePegCommand::kTransform, std::move(d), set->GetCurrentDopeSheet()->GetId());
    group.AddCommand(update.Execute());
}

void DC_InteractiveDynamicTransformCommand::Finalize(
    SP_ToolContext& context, VS_Matrix& matrix, bool mirrorX, bool mirrorY, bool allowDepth)
{
    if (!m_interactive)
        return;
    size_t index = 0;
    // The original flag has to be back before the update runs, so that the update starts from the
    // peg's state before the drag.
    ForEachTarget(true, false, [&](const Target& t) {
        if (index < m_snapshots.size())
            t.m_peg->SetProportionalScaling(m_snapshots[index++].m_proportionalScaling);
    });
    ApplyTransform(context, matrix, mirrorX, mirrorY, allowDepth, m_group.get(), false);
    if (context.m_undoManager)
        context.m_undoManager->AddUndo(std::move(m_group), DC_SceneCommandUtils::Label("IDS_SC_TRANSFORM"));
    m_group.reset();
    m_snapshots.clear();
    // Clearing this keeps the destructor from cancelling a drag that has been recorded.
    m_interactive = false;
}

void DC_InteractiveDynamicTransformCommand::Cancel()
{
    CAnimationSetObj* set = CAnimationSetObj::s_pAS;
    for (pegProperties& s : m_snapshots) {
        // Pegs are looked up again by id, because a level may have gone since the drag began; such
        // a snapshot is skipped.
        AS_PegLevelBase* peg = DC_SceneCommandUtils::FindPeg(set, s.m_levelId);
        if (!peg || !s.m_motionPath || !s.m_rotation || !s.m_skew || !s.m_scaleEW || !s.m_scaleNS)
            continue;
        peg->SetProportionalScaling(s.m_proportionalScaling);
        peg->SetPegSkewingAngle(s.m_skew.release());
        peg->SetPegScaleEW(s.m_scaleEW.release());
        peg->SetPegScaleNS(s.m_scaleNS.release());
        peg->SetPegMotionPath(s.m_motionPath.release());
        peg->SetPegRotationAngle(s.m_rotation.release());
        DC_SceneCommandUtils::SendNotice(
            set, DC_SceneCommandUtils::FindLevel(set, s.m_levelId), AS_DopeSheetUpdateData::kPegChanged);
    }
    // The range fixes go back too.
    if (m_group)
        std::unique_ptr<UT_Command>(m_group->Execute());
    m_group.reset();
    m_snapshots.clear();
    m_interactive = false;
}
