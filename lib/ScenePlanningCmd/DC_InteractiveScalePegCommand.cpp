/*
 * Runs a drag that scales a peg or element or moves its scaling pivot, showing each step live and
 * recording the outcome as an undoable change. Initialize fixes the peg's range and copies the
 * scale and pivot curves; Scale and MovePivot start their curve edits from those copies, so steps
 * do not add up. Finalize lifts out the dragged result, puts the start state back and lets update
 * commands make the change from there. A command destroyed before Finalize goes through PutBack
 * instead. Scale, MovePivot and Finalize return early unless m_interactive is set.
 */
#include "DC_InteractiveScalePegCommand.h"

#include "AS_BaseLevelElement.h"
#include "AS_PegLevelBase.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "DC_SceneCommandUtils.h"
#include "DC_UpdateElementCommand.h"
#include "DC_UpdatePegCommand.h"
#include "PL_Keyboard.h"
#include "SPO_ScenePreferences.h"
#include "SP_ToolContext.h"
#include "UT_ComplexCommand.h"
#include "UT_UndoRedoManager.h"
#include "VS_Matrix.h"

#include <cmath>
#include <utility>

DC_InteractiveScalePegCommand::DC_InteractiveScalePegCommand(SPO_SettingsMgr* settings, AS_DopeSheetLevelObj* level)
    : DC_InteractiveScaleCommand(settings)
    , m_level(level)
{ }

DC_InteractiveScalePegCommand::~DC_InteractiveScalePegCommand()
{
    if (m_interactive)
        PutBack();
}

bool DC_InteractiveScalePegCommand::IsShiftHeld() const
{
    return PL_Keyboard::Flags(true).IsShiftPressed();
}

void DC_InteractiveScalePegCommand::Initialize(CAnimationSetObj* set, AS_DopeSheetLevelObj* level)
{
    AS_PegLevelBase* peg = level ? level->AsPegLevel() : nullptr;
    // Needs both scale curves and a pivot path. Returning here leaves the members untouched, so no
    // drag begins.
    if (!peg || !peg->GetPegScaleEW() || !peg->GetPegScaleNS() || !peg->GetPegPivotPoint())
        return;
    // The range fix comes before the copies, so putting the copies back keeps the fixed range;
    // only running m_group takes the range back.
    m_group = std::make_unique<UT_ComplexCommand>();
    m_group->AddCommand(
        DC_UpdatePegCommand::fixPegStartNDuration(peg, CurrentFrame() - peg->GetStartFrame(), set).release());
    m_animationSet = set;
    m_level = level;
    m_peg = peg;
    m_scaleEWCopy.reset(peg->GetPegScaleEW()->Duplicate(true));
    m_scaleNSCopy.reset(peg->GetPegScaleNS()->Duplicate(true));
    m_pivotCopy.reset(peg->GetPegPivotPoint()->Duplicate(true));
    m_interactive = true;
    m_atLastFrame = false;
    if (AS_BaseLevelElement* element = level->AsLevelElement())
        m_elementPivot = element->GetScalePivotPoint();
}

void DC_InteractiveScalePegCommand::Scale(double northSouth, double eastWest, int frame)
{
    if (!m_interactive || !std::isfinite(northSouth) || !std::isfinite(eastWest))
        return;
    const int r = frame - m_peg->GetStartFrame();
    // A peg that starts at frame 10 with a duration of 5 has its last frame at 14, where r = 4.
    // Once set, the flag holds for the rest of the drag and later tells the update commands not to
    // snap.
    if (r == m_peg->GetPegDuration() - 1)
        m_atLastFrame = true;
    auto key = [&](CFunctionBase* function, const CFunctionBase* copy, enSPFunctionType type, double value) {
        function->MakeCopy(copy, true);
        // Asked before the key goes in, so the answer is about the curve as it was at button down.
        const bool snap = m_peg->ShouldSnapLastFrame(type);
        function->MakeKeyPoint(r, value, false, 0.0, true);
        if (snap && !m_atLastFrame)
            m_peg->SnapLastFrame(type);
    };
    key(m_peg->GetPegScaleEW(), m_scaleEWCopy.get(), eSPFunctionScaleEW, eastWest);
    key(m_peg->GetPegScaleNS(), m_scaleNSCopy.get(), eSPFunctionScaleNS, northSouth);
    Notify(m_level, AS_DopeSheetUpdateData::kPegChanged);
}

void DC_InteractiveScalePegCommand::MovePivot(VS_Vector& point, int frame)
{
    if (!m_interactive || !std::isfinite(point.m_x) || !std::isfinite(point.m_y))
        return;
    // An element has its own pivot: x and y follow the point, z stays, and the peg's pivot path is
    // not touched.
    if (AS_BaseLevelElement* element = m_level->AsLevelElement()) {
        element->SetScalePivotPoint(C3DPoint(point.m_x, point.m_y, element->GetScalePivotPoint().GetZ()));
        Notify(m_level, AS_DopeSheetUpdateData::kElementTransformationChanged);
        return;
    }
    const int r = frame - m_peg->GetStartFrame();
    const C3DPoint q(point.m_x, point.m_y, 0.0f);
    C3DFunction* pivot = m_peg->GetPegPivotPoint();
    pivot->MakeCopy(m_pivotCopy.get());
    // An empty path has nothing to shift, so it gets a key even without shift held.
    if (std::as_const(*pivot).GetPointList().empty() || IsShiftHeld()) {
        if (pivot->IsKeyPoint(r)) {
            double at = r;
            pivot->MovePoint(pivot->GetKeyPointNumber(r), q, at);
        } else {
            int16_t number = -1;
            pivot->AddPoint(SPO_ScenePreferences::CreateConstantKeyFrame(), q, r, number, false, false, 0.0);
        }
    } else {
        // The whole path moves, by the pivot turned back into the peg's
        // unrotated space.
        const double rho = m_peg->GetPegRotationAngleValueAt(frame) + m_peg->GetPegStaticRotation();
        VS_Matrix turn = VS_Matrix::CreateIdentity();
        // fmod keeps the angle under one full turn before the cast to float: rho = 450 gives -90
        // degrees, then -pi/2 radians.
        turn.RotateZ(float(std::fmod(-rho, 360.0) * M_PI / 180.0));
        const VS_Vector t = turn.TransformVector(VS_Vector(q.GetX(), q.GetY(), 0.0f));
        C3DPoint delta(t.m_x, t.m_y, 0.0f);
        // With t at x = 5 and the path at x = 2 in this frame, the whole path shifts by 3 in x.
        delta.Subtract(m_peg->GetPegPivotPointValueAt(frame, false));
        pivot->OffsetFunction(delta);
    }
    Notify(m_level, AS_DopeSheetUpdateData::kPegChanged);
}

void DC_InteractiveScalePegCommand::Finalize(SP_ToolContext& context)
{
    if (!m_interactive)
        return;
    using C = DC_UpdatePegCommand;
    CAnimationSetObj* set = m_animationSet;
    const AS_DopeSheetId scene = set->GetCurrentDopeSheet()->GetId();
    const DopeSheetLevelId id = m_level->GetLevelId();
    // The results are copied out before the start state returns, because the update commands have
    // to run from that state for their undo to lead back to it.
    std::unique_ptr<CFunctionBase> ew(m_peg->GetPegScaleEW()->Duplicate(true));
    std::unique_ptr<CFunctionBase> ns(m_peg->GetPegScaleNS()->Duplicate(true));
    std::unique_ptr<C3DFunction> pivot(m_peg->GetPegPivotPoint()->Duplicate(true));
    m_peg->GetPegScaleEW()->MakeCopy(m_scaleEWCopy.get(), true);
    m_peg->GetPegScaleNS()->MakeCopy(m_scaleNSCopy.get(), true);
    m_peg->GetPegPivotPoint()->MakeCopy(m_pivotCopy.get());
    AS_BaseLevelElement* element = m_level->AsLevelElement();
    const C3DPoint movedPivot = element ? element->GetScalePivotPoint() : C3DPoint();
    if (element)
        element->SetScalePivotPoint(m_elementPivot);
    UT_UndoRedoManager* undo = context.m_undoManager;
    // Both scale curves are recorded between one pair of undo marks, closed under the north-south
    // label. The range fix shares a group with the undo of the north-south change, so the two are
    // recorded together.
    if (m_selectedHandle >= 0 && m_selectedHandle <= 2 && undo) {
        undo->OpenUndoMark();
        C::stPegData_t d;
        d.m_function = std::move(ns);
        d.m_noSnapping = m_atLastFrame;
        C northSouth(set, id, C::kScaleNS, std::move(d), scene);
        m_group->AddCommand(northSouth.Execute());
        undo->AddUndo(std::move(m_group), northSouth.GetLabel());
        C::stPegData_t e;
        e.m_function = std::move(ew);
        e.m_noSnapping = m_atLastFrame;
        C eastWest(set, id, C::kScaleEW, std::move(e), scene);
        undo->ExecuteCommand(&eastWest, eastWest.GetLabel());
        undo->CloseUndoMark(northSouth.GetLabel());
    } else if (m_selectedHandle == 3 && undo) {
        UT_String label;
        if (element) {
            DC_UpdateElementCommand::stElementData_t d;
            d.m_value1 = movedPivot.GetX();
            d.m_value2 = movedPivot.GetY();
            d.m_value3 = movedPivot.GetZ();
            DC_UpdateElementCommand update(set, id, DC_UpdateElementCommand::kScalingPivot, d, scene);
            m_group->AddCommand(update.Execute());
            label = update.GetLabel();
        } else {
            C::stPegData_t d;
            d.m_3DFunction = std::move(pivot);
            d.m_noSnapping = m_atLastFrame;
            C update(set, id, C::kPivot, std::move(d), scene);
            m_group->AddCommand(update.Execute());
            label = update.GetLabel();
        }
        undo->AddUndo(std::move(m_group), label);
    } else if (m_group) {
        // Nothing to record: the range fix goes back too.
        std::unique_ptr<UT_Command>(m_group->Execute());
    }
    m_group.reset();
    m_scaleEWCopy.reset();
    m_scaleNSCopy.reset();
    m_pivotCopy.reset();
    m_interactive = false;
}

void DC_InteractiveScalePegCommand::PutBack()
{
    // The curves are written only if the level's id still finds this same peg in the set. They go
    // back before the range fix is undone, since they were copied after it.
    if (DC_SceneCommandUtils::FindPeg(m_animationSet, m_level->GetLevelId()) == m_peg) {
        m_peg->GetPegScaleEW()->MakeCopy(m_scaleEWCopy.get(), true);
        m_peg->GetPegScaleNS()->MakeCopy(m_scaleNSCopy.get(), true);
        m_peg->GetPegPivotPoint()->MakeCopy(m_pivotCopy.get());
        if (AS_BaseLevelElement* element = m_level->AsLevelElement())
            element->SetScalePivotPoint(m_elementPivot);
        Notify(m_level, AS_DopeSheetUpdateData::kPegChanged);
    }
    // The command Execute returns would only redo the fix, so the unique_ptr takes it and deletes
    // it.
    if (m_group)
        std::unique_ptr<UT_Command>(m_group->Execute());
    m_group.reset();
    m_interactive = false;
}
