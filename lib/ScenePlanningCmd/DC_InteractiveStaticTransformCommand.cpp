/*
 * Moves, turns, skews and scales the target pegs, and moves the target cameras, live during a
 * drag, then records the outcome as one group of commands. Initialize takes a snapshot of each
 * target, ApplyTransform works out each step from those snapshots, and Finalize turns the values
 * reached into commands. Snapshots are paired with targets by their place in the ForEachTarget
 * walk, so the targets and their order must stay the same from Initialize to Finalize or the
 * destructor. A drag that never reaches Finalize is put back by the destructor.
 */
#include "DC_InteractiveStaticTransformCommand.h"

#include "AS_CameraLevelObj.h"
#include "AS_PegLevelBase.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "DC_InteractiveCommand.h"
#include "DC_SceneCommandUtils.h"
#include "DC_UpdateCameraCommand.h"
#include "DC_UpdatePegCommand.h"
#include "SP_ToolContext.h"
#include "SP_Utils.h"
#include "UT_ComplexCommand.h"
#include "UT_UndoRedoManager.h"
#include "VL_ViewType.h"

#include <cmath>

namespace {

VS_Vector ToVector(const C3DPoint& p)
{
    return VS_Vector(p.GetX(), p.GetY(), p.GetZ());
}

// The float copies feed the matrix work. The same offsets are also kept as doubles in m_exact, so
// putting a peg back loses no digits.
C3DPoint Offsets(AS_PegLevelBase& peg)
{
    return C3DPoint(float(peg.GetOffsetEW()), float(peg.GetOffsetNS()), float(peg.GetOffsetFB()));
}

C3DPoint Position(const AS_CameraLevelObj& camera)
{
    return C3DPoint(float(camera.GetX()), float(camera.GetY()), float(camera.GetZ()));
}

AS_DopeSheetId CurrentScene()
{
    return CAnimationSetObj::s_pAS->GetCurrentDopeSheet()->GetId();
}

} // namespace

DC_InteractiveStaticTransformCommand::~DC_InteractiveStaticTransformCommand()
{
    if (!m_interactive)
        return;
    // Finalize clears m_interactive, so this runs only for a drag that was abandoned. The index
    // must advance once per target to stay in step with the walk in Initialize.
    size_t index = 0;
    ForEachTarget(false, true, [&](const Target& t) {
        if (index < m_snapshots.size())
            Restore(t, m_snapshots[index++]);
    });
}

UT_Command* DC_InteractiveStaticTransformCommand::Execute()
{
    // The drag itself has nothing to execute: Finalize hands the undo manager a separate group.
    return NothingChanged();
}

void DC_InteractiveStaticTransformCommand::Initialize()
{
    m_snapshots.clear();
    m_interactive = true;
    const int f = DC_InteractiveCommand::CurrentFrame();
    ForEachTarget(false, true, [&](const Target& t) {
        staticProperties s;
        s.m_levelId = t.m_level->GetLevelId();
        VS_Matrix parent;
        SP_Utils::GetParentMatrix(parent, f, t.m_level);
        if (AS_PegLevelBase* peg = t.m_peg) {
            s.m_proportionalScaling = peg->GetProportionalScaling();
            peg->GetMatrix(s.m_own, f);
            s.m_offsets = Offsets(*peg);
            s.m_exact[0] = peg->GetOffsetEW();
            s.m_exact[1] = peg->GetOffsetNS();
            s.m_exact[2] = peg->GetOffsetFB();
            s.m_staticRotation = peg->GetPegStaticRotation();
            s.m_staticSkew = peg->GetPegStaticSkewing();
            s.m_staticScaleEW = peg->GetPegStaticScaleEW();
            s.m_staticScaleNS = peg->GetPegStaticScaleNS();
            TakePivots(*peg, f, s.m_rotationPivot, s.m_scalingPivot);
        } else {
            // With an identity matrix here, m_world comes out as the parent's matrix alone and the
            // camera's position is not in it. MoveCamera allows for that when it adds the starting
            // position.
            s.m_own.IdentityMatrix();
            s.m_offsets = Position(*t.m_camera);
            s.m_exact[0] = t.m_camera->GetX();
            s.m_exact[1] = t.m_camera->GetY();
            s.m_exact[2] = t.m_camera->GetZ();
        }
        s.m_world = s.m_own * parent;
        m_snapshots.push_back(s);
    });
}

void DC_InteractiveStaticTransformCommand::ApplyTransform(
    SP_ToolContext& context, VS_Matrix& matrix, bool mirrorX, bool mirrorY, bool allowDepth, bool skewOnly)
{
    ApplyTransform(context, matrix, mirrorX, mirrorY, allowDepth, nullptr, skewOnly);
}

void DC_InteractiveStaticTransformCommand::ApplyTransform(SP_ToolContext& context, VS_Matrix& matrix, bool mirrorX,
    bool mirrorY, bool allowDepth, UT_ComplexCommand* group, bool skewOnly)
{
    if (!m_interactive)
        return;
    size_t index = 0;
    ForEachTarget(false, true, [&](const Target& t) {
        if (index >= m_snapshots.size())
            return;
        const staticProperties& s = m_snapshots[index++];
        // With a group, the targets are recorded as they now stand and the matrix and mirror flags
        // go unused. This branch comes before the graphics check, so recording works without
        // m_graphicOps. A return in here skips one target, not the walk.
        if (group)
            Record(t, s, *group);
        else if (!context.m_graphicOps)
            return;
        else if (t.m_peg)
            MovePeg(*context.m_graphicOps, *t.m_peg, s, matrix, mirrorX, mirrorY, allowDepth, skewOnly);
        else
            MoveCamera(context, *t.m_camera, s, matrix, mirrorX, mirrorY, allowDepth);
    });
}

void DC_InteractiveStaticTransformCommand::MovePeg(CGraphicOps& ops, AS_PegLevelBase& peg, const staticProperties& s,
    const VS_Matrix& matrix, bool mirrorX, bool mirrorY, bool allowDepth, bool skewOnly)
{
    // The peg's curves are read at a frame counted from the peg's start: at frame 12, a peg
    // starting at 10 is read at 2.
    const int r = DC_InteractiveCommand::CurrentFrame() - peg.GetStartFrame();
    const double ew = peg.GetPegScaleEW()->ValueAt(r);
    const double ns = peg.GetPegScaleNS()->ValueAt(r);
    // The flag combines the mirror asked for with the flip the peg already has. A total scale of
    // -1 gives true without mirrorX and false with it, as the two flips cancel out. A total of 0
    // gives false either way.
    const bool horizontal = mirrorX ? ew * s.m_staticScaleEW > 0.0 : ew * s.m_staticScaleEW < 0.0;
    const bool vertical = mirrorY ? ns * s.m_staticScaleNS > 0.0 : ns * s.m_staticScaleNS < 0.0;
    VS_Vector moved;
    double rotation = s.m_staticRotation;
    double skew = s.m_staticSkew;
    VS_Vector scale(float(s.m_staticScaleEW), float(s.m_staticScaleNS), 1.0f);
    // The inputs come from the snapshot and not from the peg as last moved, so the matrix must
    // hold the whole drag since button down. On failure the peg keeps what the previous step gave
    // it.
    if (!SP_Utils::GetEquivalentTransform(ops, s.m_world, s.m_own, ToVector(s.m_offsets), ToVector(s.m_scalingPivot),
            ToVector(s.m_rotationPivot), horizontal, vertical, matrix, moved, rotation, skew, scale))
        return;
    // The drag may find two different scales, so the proportional flag is off while it runs.
    // Finalize and Restore bring the starting flag back.
    peg.SetProportionalScaling(false);
    peg.SetPegStaticSkewing(s.m_staticSkew + skew - peg.GetPegSkewingAngle()->ValueAt(r));
    if (skewOnly)
        return;
    // A curve at 0 there cannot be divided out: the scales stay.
    if (ew != 0.0 && ns != 0.0) {
        // The curve's value is divided out so that curve times static scale gives the wanted
        // total. With a found scale of 3, a starting static scale of 2 and a curve at 1.5, the
        // static scale becomes 4, and 4 times 1.5 is 3 times 2.
        peg.SetPegStaticScaleEW(scale.m_x * s.m_staticScaleEW / ew);
        peg.SetPegStaticScaleNS(scale.m_y * s.m_staticScaleNS / ns);
    }
    peg.SetPegStaticRotation(s.m_staticRotation + rotation - peg.GetPegRotationAngle()->ValueAt(r));
    const C3DPoint m = peg.GetPegMotionPath()->ValueAt(r);
    // The motion path's value at this frame is taken off: a start of 2, a move of 5 and a path at
    // 1 give an offset of 6. Without depth the front-to-back offset returns to its exact start,
    // and the path is not taken off.
    peg.SetOffsetEW(s.m_exact[0] + moved.m_x - m.GetX());
    peg.SetOffsetNS(s.m_exact[1] + moved.m_y - m.GetY());
    peg.SetOffsetFB(allowDepth ? s.m_exact[2] + moved.m_z - m.GetZ() : s.m_exact[2]);
}

void DC_InteractiveStaticTransformCommand::MoveCamera(SP_ToolContext& context, AS_CameraLevelObj& camera,
    const staticProperties& s, const VS_Matrix& matrix, bool mirrorX, bool mirrorY, bool allowDepth)
{
    CDopeSheetObj* scene = CAnimationSetObj::s_pAS->GetCurrentDopeSheet();
    if (scene->GetCurrentCamera() == &camera && context.m_viewType == VL_ViewType::kCameraView) {
        // The camera view moves with its camera: the tool hands the move
        // since the last pointer position.
        const VS_Vector t = matrix.GetTranslation();
        if (!std::isfinite(t.m_x) || !std::isfinite(t.m_y) || !std::isfinite(t.m_z))
            return;
        // This adds to the present position, unlike the snapshot-based path below, so each matrix
        // must hold one step only. Steps of 1 and 2 move the camera by 3.
        camera.SetPosition(camera.GetX() + t.m_x, camera.GetY() + t.m_y, camera.GetZ() + (allowDepth ? t.m_z : 0.0f));
        return;
    }
    VS_Vector moved;
    double rotation = 0.0;
    double skew = 0.0;
    VS_Vector scale(1.0f, 1.0f, 1.0f);
    if (!SP_Utils::GetEquivalentTransform(*context.m_graphicOps, s.m_world, s.m_own, ToVector(s.m_offsets), VS_Vector(),
            VS_Vector(), mirrorX, mirrorY, matrix, moved, rotation, skew, scale))
        return;
    // A camera's own matrix leaves its position out, so the change found is
    // the drag's move less the starting position.
    const double* x0 = s.m_exact;
    // For a start of 4 and a drag of 3, the change found is 3 - 4 = -1, and 4 + (4 - 1) gives 7.
    camera.SetPosition(
        x0[0] + (x0[0] + moved.m_x), x0[1] + (x0[1] + moved.m_y), allowDepth ? x0[2] + (x0[2] + moved.m_z) : x0[2]);
}

void DC_InteractiveStaticTransformCommand::Record(
    const Target& target, const staticProperties& s, UT_ComplexCommand& group)
{
    CAnimationSetObj* set = CAnimationSetObj::s_pAS;
    const AS_DopeSheetId scene = CurrentScene();
    if (AS_CameraLevelObj* camera = target.m_camera) {
        DC_UpdateCameraCommand::stCAMERA_DATA_t d;
        d.m_value1 = camera->GetX();
        d.m_value2 = camera->GetY();
        d.m_value3 = camera->GetZ();
        // The dragged position is already copied into d, so the camera can go back to its start
        // before the group runs.
        Restore(target, s);
        group.AddCommand(new DC_UpdateCameraCommand(set, s.m_levelId, DC_UpdateCameraCommand::kMove, d, scene));
        return;
    }
    AS_PegLevelBase& peg = *target.m_peg;
    using C = DC_UpdatePegCommand;
    auto add = [&](C::enPegDataType kind, const C::stPegData_t& d) {
        group.AddCommand(new C(set, s.m_levelId, kind, d, scene));
    };
    C::stPegData_t d;
    d.m_offsetEW = peg.GetOffsetEW();
    d.m_offsetNS = peg.GetOffsetNS();
    d.m_offsetFB = peg.GetOffsetFB();
    add(C::kMove, d);
    // Whole turns are dropped and the sign is kept: 725 is recorded as 5, and -400 as -40.
    d.m_value1 = std::fmod(peg.GetPegStaticRotation(), 360.0);
    add(C::kStaticRotation, d);
    d.m_value1 = peg.GetPegStaticSkewing();
    add(C::kStaticSkew, d);
    // Both scales travel with each: with proportional scaling on, a scale
    // update sets both, and the two found by the drag must both land.
    d.m_flag3 = true;
    d.m_staticScaleEW = peg.GetPegStaticScaleEW();
    d.m_staticScaleNS = peg.GetPegStaticScaleNS();
    d.m_value1 = d.m_staticScaleNS;
    add(C::kStaticScaleNS, d);
    d.m_value1 = d.m_staticScaleEW;
    add(C::kStaticScaleEW, d);
    // This has to come last, as the commands above read the dragged values from the peg.
    // Afterwards the peg stands at its start until the group is executed.
    Restore(target, s);
}

void DC_InteractiveStaticTransformCommand::Restore(const Target& target, const staticProperties& s)
{
    if (AS_CameraLevelObj* camera = target.m_camera) {
        camera->SetPosition(s.m_exact[0], s.m_exact[1], s.m_exact[2]);
        return;
    }
    AS_PegLevelBase& peg = *target.m_peg;
    peg.SetOffsetEW(s.m_exact[0]);
    peg.SetOffsetNS(s.m_exact[1]);
    peg.SetOffsetFB(s.m_exact[2]);
    peg.SetPegStaticRotation(s.m_staticRotation);
    peg.SetPegStaticSkewing(s.m_staticSkew);
    peg.SetPegStaticScaleEW(s.m_staticScaleEW);
    peg.SetPegStaticScaleNS(s.m_staticScaleNS);
    peg.SetProportionalScaling(s.m_proportionalScaling);
}

void DC_InteractiveStaticTransformCommand::Finalize(
    SP_ToolContext& context, VS_Matrix& matrix, bool mirrorX, bool mirrorY, bool allowDepth)
{
    if (!m_interactive)
        return;
    size_t index = 0;
    ForEachTarget(false, true, [&](const Target& t) {
        if (index < m_snapshots.size() && t.m_peg)
            t.m_peg->SetProportionalScaling(m_snapshots[index].m_proportionalScaling);
        // Cameras count too, although they have no flag to restore, so that a peg after a camera
        // still meets its own snapshot.
        ++index;
    });
    UT_ComplexCommand group;
    // Passing the group makes this call record and put back instead of move. The values kept are
    // those of the last live step, and executing the group brings them back.
    ApplyTransform(context, matrix, mirrorX, mirrorY, allowDepth, &group, false);
    if (context.m_undoManager)
        context.m_undoManager->ExecuteCommand(&group, DC_SceneCommandUtils::Label("IDS_SC_TRANSFORM"));
    m_snapshots.clear();
    m_interactive = false;
}
