/*
 * Carries out the select tool's drags of an element, a peg or its ghost, a camera, and a
 * motion-path key, moved directly or through a child level. Initialize stores the start state,
 * ChangePosition (or ChangeFOV) changes the scene live, and Finalize puts the start state back and
 * runs an update command with the result, so that undo has a true starting point. m_interactive is
 * set between Initialize and Finalize; a destructor that finds it set restores the start state,
 * after checking by level id that the object is still in the set. m_moved tells a drag from a
 * plain click.
 */
#include "DC_InteractiveSelectCommand.h"

#include "AS_BaseLevelElement.h"
#include "AS_CameraLevelObj.h"
#include "AS_CellIteratorObservable.h"
#include "AS_PegLevelBase.h"
#include "C3DFunctionPoint.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "DC_AddSplinePointCommand.h"
#include "DC_SceneCommandUtils.h"
#include "DC_UpdateCameraCommand.h"
#include "DC_UpdateElementCommand.h"
#include "DC_UpdatePegCommand.h"
#include "DC_UpdateSplinePointCommand.h"
#include "GR_Box2d.h"
#include "SPO_ScenePreferences.h"
#include "SP_ToolContext.h"
#include "SP_Utils.h"
#include "UT_ComplexCommand.h"
#include "UT_UndoRedoManager.h"

#include <cmath>
#include <utility>

namespace {

using DC_SceneCommandUtils::Label;

AS_DopeSheetId CurrentScene(CAnimationSetObj* set)
{
    return set->GetCurrentDopeSheet()->GetId();
}

// Guards the ChangePosition methods: one NaN or infinite coordinate makes them ignore the whole
// step.
bool IsFinite(const C3DPoint& p)
{
    return std::isfinite(p.GetX()) && std::isfinite(p.GetY()) && std::isfinite(p.GetZ());
}

// Narrows the offsets to float, which is enough for drag arithmetic but not for restoring;
// TakeOffsets and PutOffsets do that in double.
C3DPoint Offsets(AS_PegLevelBase& peg)
{
    return C3DPoint(float(peg.GetOffsetEW()), float(peg.GetOffsetNS()), float(peg.GetOffsetFB()));
}

void SetOffsets(AS_PegLevelBase& peg, const C3DPoint& p)
{
    peg.SetOffsetEW(p.GetX());
    peg.SetOffsetNS(p.GetY());
    peg.SetOffsetFB(p.GetZ());
}

// Keeps the offsets in full precision. An offset of 0.1 sent through a float would come back as
// about 0.1000000015, and an abandoned drag would leave the level slightly changed.
void TakeOffsets(AS_PegLevelBase& peg, double* out)
{
    out[0] = peg.GetOffsetEW();
    out[1] = peg.GetOffsetNS();
    out[2] = peg.GetOffsetFB();
}

// Reads the array in the order TakeOffsets fills it: EW, NS, FB.
void PutOffsets(AS_PegLevelBase& peg, const double* in)
{
    peg.SetOffsetEW(in[0]);
    peg.SetOffsetNS(in[1]);
    peg.SetOffsetFB(in[2]);
}

// Packs a point the way the move and peg ghost updates here take it, x, y and z in the first three
// values.
DC_UpdateElementCommand::stElementData_t PointData(const C3DPoint& p)
{
    DC_UpdateElementCommand::stElementData_t d;
    d.m_value1 = p.GetX();
    d.m_value2 = p.GetY();
    d.m_value3 = p.GetZ();
    return d;
}

// The element updates of offsets (kind 0) and peg ghost (kind 10), run as
// one step.
void RecordElement(UT_UndoRedoManager& undo, CAnimationSetObj* set, DopeSheetLevelId id, const C3DPoint& offsets,
    const C3DPoint& ghost)
{
    const AS_DopeSheetId scene = CurrentScene(set);
    // Both updates are allocated with new and handed to the group. The move's label is read first
    // and names the whole step.
    auto* move = new DC_UpdateElementCommand(set, id, DC_UpdateElementCommand::kMove, PointData(offsets), scene);
    const UT_String label = move->GetLabel();
    UT_ComplexCommand group;
    group.AddCommand(move);
    group.AddCommand(new DC_UpdateElementCommand(set, id, DC_UpdateElementCommand::kPegGhost, PointData(ghost), scene));
    undo.ExecuteCommand(&group, label);
}

// Index of the last key: 2 for a path of three keys, -1 for an empty one. The -1 equals the index
// used here for no key, which the snapping tests below have to allow for.
int16_t LastPoint(const C3DFunction& path)
{
    return int16_t(path.GetPointList().size()) - 1;
}

} // namespace

DC_InteractiveSelectCommand::DC_InteractiveSelectCommand(SPO_SettingsMgr* settings)
    : DC_InteractiveCommand(settings)
{ }

// By itself the base moves nothing; the commands for elements, pegs, cameras and path keys
// override this.
void DC_InteractiveSelectCommand::ChangePosition(const C3DPoint&) { }

bool DC_InteractiveSelectCommand::CanMoveFB()
{
    return true;
}

// Element.

DC_InteractiveSelectElementCommand::DC_InteractiveSelectElementCommand(SPO_SettingsMgr* settings)
    : DC_InteractiveSelectCommand(settings)
{ }

// Matters only for a drag that never reached Finalize, which clears m_interactive. The lookup by
// id must give this very element before its offsets are written.
DC_InteractiveSelectElementCommand::~DC_InteractiveSelectElementCommand()
{
    if (m_interactive && m_element
        && DC_SceneCommandUtils::FindElement(m_animationSet, m_element->GetLevelId()) == m_element) {
        PutOffsets(*m_element, m_exactStart);
        Notify(m_element, AS_DopeSheetUpdateData::kElementTransformationChanged);
    }
}

// A level that is no element returns before m_interactive is set, so later calls for it change
// nothing.
void DC_InteractiveSelectElementCommand::Initialize(CAnimationSetObj* set, AS_DopeSheetLevelObj* level)
{
    m_element = level ? level->AsLevelElement() : nullptr;
    if (!m_element)
        return;
    m_animationSet = set;
    m_startPosition = Offsets(*m_element);
    // The same offsets again, now in double: m_startPosition is the drag's reference, m_exactStart
    // is what gets restored.
    TakeOffsets(*m_element, m_exactStart);
    m_secondStart = m_element->GetThirdPoint();
    m_moved = false;
    m_interactive = true;
}

void DC_InteractiveSelectElementCommand::ChangePosition(const C3DPoint& p)
{
    if (!m_interactive || !IsFinite(p))
        return;
    // p is the new absolute offset, not a step, so repeated calls do not add up and no reset is
    // needed first.
    m_element->SetElementOffsetEW(p.GetX());
    m_element->SetElementOffsetNS(p.GetY());
    m_element->SetElementOffsetFB(p.GetZ());
    Notify(m_element, AS_DopeSheetUpdateData::kElementTransformationChanged);
    m_moved = true;
}

void DC_InteractiveSelectElementCommand::Finalize(SP_ToolContext& context)
{
    if (m_interactive && m_moved && context.m_undoManager) {
        // The offsets and the third point are both read before either is put back. RecordElement
        // then applies them again through commands that start from the old state.
        const C3DPoint offsets = Offsets(*m_element);
        const C3DPoint ghost = m_element->GetThirdPoint();
        PutOffsets(*m_element, m_exactStart);
        m_element->SetThirdPoint(m_secondStart);
        RecordElement(*context.m_undoManager, m_animationSet, m_element->GetLevelId(), offsets, ghost);
    }
    m_moved = false;
    m_interactive = false;
}

// Peg.

DC_InteractiveSelectPegCommand::DC_InteractiveSelectPegCommand(
    SPO_SettingsMgr* settings, bool moveElement, AS_BaseLevelElement* ghostElement)
    : DC_InteractiveSelectCommand(settings)
    , m_ghostElement(ghostElement)
    , m_moveElement(moveElement)
{ }

DC_InteractiveSelectPegCommand::~DC_InteractiveSelectPegCommand()
{
    if (m_interactive)
        PutBack();
}

// The constructor's arguments choose one of three drags: with no ghost element the peg's own
// offsets move; with one and m_moveElement set, the element's offsets move; otherwise only the
// element's third point, its peg ghost, moves. The start values are taken to match.
void DC_InteractiveSelectPegCommand::Initialize(CAnimationSetObj* set, AS_DopeSheetLevelObj* level)
{
    m_peg = level ? level->AsPegLevel() : nullptr;
    if (!m_peg)
        return;
    m_level = level;
    m_animationSet = set;
    m_moved = false;
    if (!m_ghostElement) {
        m_startPosition = Offsets(*m_peg);
        TakeOffsets(*m_peg, m_exactStart);
    } else {
        m_startGhost = m_ghostElement->GetThirdPoint();
        VS_Matrix m;
        // The ghost is stored in the element's own space. It is sent through the element's matrix
        // so that m_startPosition lies in the space that ChangePosition receives.
        m_ghostElement->GetMatrix(m, CurrentFrame());
        const VS_Vector g = m.TransformVector(VS_Vector(m_startGhost.GetX(), m_startGhost.GetY(), m_startGhost.GetZ()));
        m_startPosition = C3DPoint(g.m_x, g.m_y, g.m_z);
        TakeOffsets(*m_ghostElement, m_elementStart);
        // Distance from ghost to element offsets. With offsets at x = 2 and the ghost at x = 5 it
        // is -3, so dragging the ghost to x = 6 puts the element at x = 3: both move by 1.
        m_offsetDifference = Offsets(*m_ghostElement);
        m_offsetDifference.Subtract(m_startPosition);
    }
    m_interactive = true;
}

void DC_InteractiveSelectPegCommand::ChangePosition(const C3DPoint& p)
{
    if (!m_interactive || !IsFinite(p))
        return;
    AS_BaseLevelElement* e = m_ghostElement;
    if (!e) {
        SetOffsets(*m_peg, p);
    } else if (m_moveElement) {
        // Only EW and NS follow the ghost; the element's FB offset stays as it is.
        e->SetElementOffsetEW(p.GetX() + m_offsetDifference.GetX());
        e->SetElementOffsetNS(p.GetY() + m_offsetDifference.GetY());
    } else {
        const int f = CurrentFrame();
        VS_Matrix m;
        // The matrix is fetched on each step, and the box is asked for with it, so box and pointer
        // can be compared in one space before the inverse takes the result back to the element's
        // own space.
        e->GetMatrix(m, f);
        VS_Matrix inverse;
        const GR_Box2d box = e->GetTransformedBBox(f, m);
        // An empty box or a matrix without an inverse gives no place for the ghost. The step is
        // dropped, with no notification and m_moved left alone.
        if (box.m_empty || !inverse.MatrixInverse(m))
            return;
        // The ghost cannot leave the element's box.
        const GR_Point2d c = box.GetClip(GR_Point2d(p.GetX(), p.GetY()));
        // The element's FB offset stands in for depth, since the clipped point has only x and y.
        const VS_Vector g = inverse.TransformVector(VS_Vector(float(c.m_x), float(c.m_y), float(e->GetOffsetFB())));
        e->SetThirdPoint(C3DPoint(g.m_x, g.m_y, g.m_z));
    }
    // The notice names the level given to Initialize, even when what changed is the ghost element.
    Notify(m_level, AS_DopeSheetUpdateData::kPegChanged);
    m_moved = true;
}

void DC_InteractiveSelectPegCommand::Finalize(SP_ToolContext& context)
{
    if (m_interactive && m_moved && context.m_undoManager) {
        UT_UndoRedoManager& undo = *context.m_undoManager;
        const AS_DopeSheetId scene = CurrentScene(m_animationSet);
        if (!m_ghostElement) {
            // The peg's offsets are read straight in double, without a trip through C3DPoint,
            // before the exact start values overwrite them.
            DC_UpdatePegCommand::stPegData_t d;
            d.m_offsetEW = m_peg->GetOffsetEW();
            d.m_offsetNS = m_peg->GetOffsetNS();
            d.m_offsetFB = m_peg->GetOffsetFB();
            PutOffsets(*m_peg, m_exactStart);
            DC_UpdatePegCommand update(
                m_animationSet, m_level->GetLevelId(), DC_UpdatePegCommand::kMove, std::move(d), scene);
            undo.ExecuteCommand(&update, update.GetLabel());
        } else if (m_moveElement) {
            // The element followed its ghost: its offsets are the change.
            const C3DPoint offsets = Offsets(*m_ghostElement);
            const C3DPoint ghost = m_ghostElement->GetThirdPoint();
            PutOffsets(*m_ghostElement, m_elementStart);
            m_ghostElement->SetThirdPoint(m_startGhost);
            RecordElement(undo, m_animationSet, m_ghostElement->GetLevelId(), offsets, ghost);
        } else {
            // In this mode only the third point was changed, so it alone is restored and recorded.
            const C3DPoint ghost = m_ghostElement->GetThirdPoint();
            m_ghostElement->SetThirdPoint(m_startGhost);
            DC_UpdateElementCommand update(m_animationSet, m_ghostElement->GetLevelId(),
                DC_UpdateElementCommand::kPegGhost, PointData(ghost), scene);
            undo.ExecuteCommand(&update, update.GetLabel());
        }
    }
    m_moved = false;
    m_interactive = false;
}

// Undoes an unfinished drag in whichever mode it ran. The peg is looked up first, then the ghost
// element on its own, since one may have left the set while the other stayed.
void DC_InteractiveSelectPegCommand::PutBack()
{
    if (DC_SceneCommandUtils::FindPeg(m_animationSet, m_level->GetLevelId()) != m_peg)
        return;
    if (!m_ghostElement) {
        PutOffsets(*m_peg, m_exactStart);
    } else if (DC_SceneCommandUtils::FindElement(m_animationSet, m_ghostElement->GetLevelId()) == m_ghostElement) {
        PutOffsets(*m_ghostElement, m_elementStart);
        m_ghostElement->SetThirdPoint(m_startGhost);
    }
    Notify(m_level, AS_DopeSheetUpdateData::kPegChanged);
}

// Camera.

DC_InteractiveSelectCameraCommand::DC_InteractiveSelectCameraCommand(SPO_SettingsMgr* settings)
    : DC_InteractiveSelectCommand(settings)
{
    m_inverseParentMatrix.IdentityMatrix();
}

DC_InteractiveSelectCameraCommand::~DC_InteractiveSelectCameraCommand()
{
    if (m_interactive)
        PutBack();
}

void DC_InteractiveSelectCameraCommand::Initialize(CAnimationSetObj* set, AS_DopeSheetLevelObj* level)
{
    // dynamic_cast turns a null level into null as well, so this one test covers both no level and
    // a level that is no camera.
    m_camera = dynamic_cast<AS_CameraLevelObj*>(level);
    if (!m_camera)
        return;
    m_animationSet = set;
    m_startPosition = C3DPoint(float(m_camera->GetX()), float(m_camera->GetY()), float(m_camera->GetZ()));
    m_startFB = m_camera->GetZ();
    m_exactStart[0] = m_camera->GetX();
    m_exactStart[1] = m_camera->GetY();
    m_exactStart[2] = m_camera->GetZ();
    const CFunctionBase* fov = m_camera->GetFOVFunction();
    // Position and field of view are both stored, because it is not known yet whether
    // ChangePosition or ChangeFOV will follow. The copy stays null for a camera without a curve.
    m_fovCopy.reset(fov ? fov->Duplicate(true) : nullptr);
    m_startFOV = m_camera->GetConstantFOV();
    m_moved = false;
    m_interactive = true;
}

void DC_InteractiveSelectCameraCommand::ChangePosition(const C3DPoint& p)
{
    if (!m_interactive || !IsFinite(p))
        return;
    m_camera->SetPosition(p.GetX(), p.GetY(), p.GetZ());
    Notify(m_camera, AS_DopeSheetUpdateData::kCameraMoved);
    m_moved = true;
}

void DC_InteractiveSelectCameraCommand::ChangeFOV(double angle)
{
    if (!m_interactive || !std::isfinite(angle))
        return;
    // Makes Finalize record the field of view instead of the position.
    m_fovMode = true;
    if (m_camera->IsConstantFOV()) {
        m_camera->SetConstantFOVValue(AS_CameraLevelObj::ClipFOV(angle));
    } else if (CFunctionBase* fov = m_camera->GetFOVFunction()) {
        // Curve frames count from the camera's start: at frame 12 with a start of 5, r is 7. The
        // first step may add a key there; later steps find it and move it, so one drag leaves one
        // key.
        const int r = CurrentFrame() - m_camera->GetStartFrame();
        if (fov->IsKeyPoint(r)) {
            double value = angle;
            double frame = r;
            fov->MovePoint(fov->GetKeyPointNumber(r), value, frame);
        } else {
            fov->AddPoint(SPO_ScenePreferences::UseLinearSpline(), SPO_ScenePreferences::CreateConstantKeyFrame(), r,
                angle, true);
        }
    }
    Notify(m_camera, AS_DopeSheetUpdateData::kCameraFieldOfViewChanged);
    m_moved = true;
}

void DC_InteractiveSelectCameraCommand::Finalize(SP_ToolContext& context)
{
    if (m_interactive && m_moved && context.m_undoManager) {
        DC_UpdateCameraCommand::stCAMERA_DATA_t d;
        DC_UpdateCameraCommand::enCameraDataType kind = DC_UpdateCameraCommand::kMove;
        if (m_fovMode) {
            kind = DC_UpdateCameraCommand::kFieldOfView;
            // The flag, the constant angle and the curve are gathered before the start angle is
            // written back, as the command must carry the dragged values.
            d.m_flag1 = m_camera->IsConstantFOV();
            d.m_value4 = m_camera->GetConstantFOV();
            // One call swaps the start curve in and takes the dragged curve out. release() gives
            // the copy up, leaving m_fovCopy null, and the dragged curve passes to the command's
            // data.
            d.m_function = m_camera->GetFOVFunctionBox()->ExchangeFunction(m_fovCopy.release());
            m_camera->SetConstantFOVValue(AS_CameraLevelObj::ClipFOV(m_startFOV));
        } else {
            d.m_value1 = m_camera->GetX();
            d.m_value2 = m_camera->GetY();
            d.m_value3 = m_camera->GetZ();
            m_camera->SetPosition(m_exactStart[0], m_exactStart[1], m_exactStart[2]);
        }
        DC_UpdateCameraCommand update(
            m_animationSet, m_camera->GetLevelId(), kind, std::move(d), CurrentScene(m_animationSet));
        context.m_undoManager->ExecuteCommand(&update, update.GetLabel());
    }
    m_moved = false;
    m_interactive = false;
}

// Restores position and field of view alike, without asking which of them the drag changed.
void DC_InteractiveSelectCameraCommand::PutBack()
{
    if (DC_SceneCommandUtils::FindCamera(m_animationSet, m_camera->GetLevelId()) != m_camera)
        return;
    m_camera->SetPosition(m_exactStart[0], m_exactStart[1], m_exactStart[2]);
    m_camera->SetConstantFOVValue(m_startFOV);
    // A null copy means there was no curve at button down, so there is none to put back.
    // SetFunction receives the copy itself, not a duplicate.
    if (m_fovCopy)
        m_camera->GetFOVFunctionBox()->SetFunction(m_fovCopy.release());
    Notify(m_camera, AS_DopeSheetUpdateData::kCameraMoved);
}

// Motion-path key.

DC_InteractiveSelectSplinePointCommand::DC_InteractiveSelectSplinePointCommand(
    SPO_SettingsMgr* settings, C3DFunctionPoint* point)
    : DC_InteractiveSelectCommand(settings)
    , m_keyIndex(point ? point->GetPointNumber() : int16_t(-1))
{ }

// The path is restored only if the same peg is still found, but the range fix is undone in either
// case. Its redo command is discarded.
DC_InteractiveSelectSplinePointCommand::~DC_InteractiveSelectSplinePointCommand()
{
    if (!m_interactive)
        return;
    if (DC_SceneCommandUtils::FindPeg(m_animationSet, m_level->GetLevelId()) == m_peg) {
        ResetPath();
        Notify(m_level, AS_DopeSheetUpdateData::kPegChanged);
    }
    if (m_group)
        std::unique_ptr<UT_Command>(m_group->Execute());
}

void DC_InteractiveSelectSplinePointCommand::Initialize(CAnimationSetObj* set, AS_DopeSheetLevelObj* level)
{
    m_peg = level ? level->AsPegLevel() : nullptr;
    if (!m_peg || !m_peg->GetPegMotionPath())
        return;
    m_level = level;
    m_animationSet = set;
    const int f = CurrentFrame();
    const int r = f - m_peg->GetStartFrame();
    C3DFunction* path = m_peg->GetPegMotionPath();
    // Without a point from the constructor, a key at the current frame is used, provided the frame
    // lies inside the peg: for a duration of 10, r runs from 0 to 9.
    if (m_keyIndex < 0 && r >= 0 && r < m_peg->GetPegDuration() && path->IsKeyPoint(r))
        m_keyIndex = path->GetKeyPointNumber(r);
    const auto& keys = std::as_const(*path).GetPointList();
    // An index beyond the end of the key list is treated like no key. The drag then starts from
    // the path's value at this frame, and ChangePosition adds a key if needed.
    if (m_keyIndex >= 0 && size_t(m_keyIndex) < keys.size()) {
        m_startPosition = keys[size_t(m_keyIndex)]->m_position;
        m_noKeyAtStart = false;
    } else {
        m_keyIndex = -1;
        m_startPosition = m_peg->GetPegMotionPathValueAt(f);
        m_noKeyAtStart = true;
    }
    m_newPosition = m_startPosition;
    m_group = std::make_unique<UT_ComplexCommand>();
    m_group->AddCommand(DC_UpdatePegCommand::fixPegStartNDuration(m_peg, r, set).release());
    // Copied after the range fix, so that each ResetPath returns to the path of the extended peg
    // rather than the one before it.
    m_pathCopy.reset(m_peg->GetPegMotionPath()->Duplicate(true));
    m_moved = false;
    m_keyAdded = false;
    m_interactive = true;
}

// Installs a duplicate so that m_pathCopy survives for the next step. The peg's path is a new
// object afterwards, so callers fetch it again instead of keeping an older pointer.
void DC_InteractiveSelectSplinePointCommand::ResetPath()
{
    m_peg->SetPegMotionPath(m_pathCopy->Duplicate(true));
}

// Gives the index of the key at the current frame, adding one with the path's own value there if
// it is missing. It returns -1 if AddPoint leaves the number unset. m_keyAdded tells Finalize to
// record an added key, not a moved one.
int16_t DC_InteractiveSelectSplinePointCommand::GetKeyFrame()
{
    C3DFunction* path = m_peg->GetPegMotionPath();
    const int r = CurrentFrame() - m_peg->GetStartFrame();
    if (path->IsKeyPoint(r))
        return path->GetKeyPointNumber(r);
    m_keyAdded = true;
    const C3DPoint v = path->ValueAt(r);
    int16_t number = -1;
    path->AddPoint(SPO_ScenePreferences::CreateConstantKeyFrame(), v, r, number, true, false, 0.0);
    return number;
}

void DC_InteractiveSelectSplinePointCommand::ChangePosition(const C3DPoint& p)
{
    if (!m_interactive || !IsFinite(p))
        return;
    ResetPath();
    // The index of an added key is not kept in m_keyIndex: ResetPath has just removed that key, so
    // GetKeyFrame has to add it again on each step.
    const int16_t i = m_keyIndex >= 0 ? m_keyIndex : GetKeyFrame();
    if (i < 0)
        return;
    m_newPosition = p;
    C3DFunction* path = m_peg->GetPegMotionPath();
    // Moving the last key must not trigger snapping of that same key. In a path of four keys, key
    // 3 is exempt while key 1 may snap. The question is put before the move.
    const bool snap = i != LastPoint(*path) && m_peg->ShouldSnapLastFrame(eSPFunctionMotionPath);
    // The key's own frame is passed back in, so the drag changes where the key is and not when.
    double frame = std::as_const(*path).GetPointList()[size_t(i)]->m_frame;
    path->MovePoint(i, p, frame);
    if (snap)
        m_peg->SnapLastFrame(eSPFunctionMotionPath);
    Notify(m_level, AS_DopeSheetUpdateData::kPegChanged);
    m_moved = true;
}

void DC_InteractiveSelectSplinePointCommand::Finalize(SP_ToolContext& context)
{
    if (!m_interactive)
        return;
    // The commands below make the change anew, so the path first returns to its state after the
    // range fix.
    ResetPath();
    CAnimationSetObj* set = m_animationSet;
    const AS_DopeSheetId scene = CurrentScene(set);
    const DopeSheetLevelId id = m_level->GetLevelId();
    UT_String label = Label("IDS_SC_EXTEND_PEG");
    // Going back to the exact start counts as no move: no key is added or changed, and only the
    // range fix can be recorded.
    if (m_moved && !(m_newPosition == m_startPosition)) {
        if (m_keyAdded) {
            DC_AddSplinePointCommand add(set, id, m_newPosition, CurrentFrame(), true, scene,
                SPO_ScenePreferences::CreateConstantKeyFrame(), SPO_ScenePreferences::UseLinearSpline(), false);
            m_group->AddCommand(add.Execute());
            label = add.GetLabel();
        } else {
            DC_UpdateSplinePointCommand::splinePointData_t d;
            d.m_point = m_keyIndex;
            d.m_position = m_newPosition;
            DC_UpdateSplinePointCommand move(set, id, DC_UpdateSplinePointCommand::kPosition, false, d, scene);
            m_group->AddCommand(move.Execute());
            label = move.GetLabel();
        }
    }
    // A drag that ends where it began still records the range its button
    // down gave the peg.
    if (context.m_undoManager && !m_group->IsEmpty())
        context.m_undoManager->AddUndo(std::move(m_group), label);
    else if (!m_group->IsEmpty())
        std::unique_ptr<UT_Command>(m_group->Execute());
    // Empty already if AddUndo took the group over; otherwise this frees it.
    m_group.reset();
    m_pathCopy.reset();
    m_moved = false;
    m_keyAdded = false;
    m_interactive = false;
}

// Motion-path key through a child.

DC_InteractiveSelectSplinePointByChildCommand::DC_InteractiveSelectSplinePointByChildCommand(SPO_SettingsMgr* settings)
    : DC_InteractiveSelectCommand(settings)
    , m_frame(CurrentFrame())
{ }

DC_InteractiveSelectSplinePointByChildCommand::~DC_InteractiveSelectSplinePointByChildCommand()
{
    if (!m_interactive || !m_peg)
        return;
    if (DC_SceneCommandUtils::FindPeg(m_animationSet, m_peg->GetLevelId()) == m_peg)
        ResetPath();
    if (m_group)
        std::unique_ptr<UT_Command>(m_group->Execute());
}

// Works as in the direct key drag: a fresh duplicate each time, so the copy can serve every step.
void DC_InteractiveSelectSplinePointByChildCommand::ResetPath()
{
    m_peg->SetPegMotionPath(m_pathCopy->Duplicate(true));
}

// Two levels take part: the level passed in is the child being dragged, while the peg whose path
// gets the key is the current level of the cell iterator.
void DC_InteractiveSelectSplinePointByChildCommand::Initialize(CAnimationSetObj* set, AS_DopeSheetLevelObj* level)
{
    m_level = level;
    m_animationSet = set;
    m_keyIndex = -1;
    m_addKey = false;
    AS_DopeSheetLevelObj* current = AS_GlobalCellIteratorObservable().GetCurrentLevelPtr();
    m_peg = current ? current->AsPegLevel() : nullptr;
    if (!m_peg || !m_peg->GetPegMotionPath() || !level)
        return;
    m_group = std::make_unique<UT_ComplexCommand>();
    m_group->AddCommand(
        DC_UpdatePegCommand::fixPegStartNDuration(m_peg, m_frame - m_peg->GetStartFrame(), set).release());
    m_pathCopy.reset(m_peg->GetPegMotionPath()->Duplicate(true));
    // With a first peg frame of 3 and a range of 10, frame 12 gives r = 9 and lies inside, frame
    // 13 gives 10 and does not. Outside, m_keyIndex stays -1 and m_addKey false, which Finalize
    // takes as a reason to record nothing for a move.
    const int r = m_frame - m_peg->FirstPegFrame();
    if (r >= 0 && r < m_peg->PegRange()) {
        m_keyPosition = m_peg->GetPegMotionPathValueAt(m_frame);
        C3DFunction* path = m_peg->GetPegMotionPath();
        if (path->IsKeyPoint(r))
            m_keyIndex = path->GetKeyPointNumber(r);
        else
            m_addKey = true;
    }
    if (auto* camera = dynamic_cast<AS_CameraLevelObj*>(level))
        m_startPosition = C3DPoint(float(camera->GetX()), float(camera->GetY()), float(camera->GetZ()));
    else if (AS_BaseLevelElement* element = level->AsLevelElement(); element && element != m_peg)
        m_startPosition = Offsets(*element);
    m_newKeyPosition = m_startPosition;
    m_moved = false;
    m_interactive = true;
}

void DC_InteractiveSelectSplinePointByChildCommand::ChangePosition(const C3DPoint& p)
{
    if (!m_interactive || !IsFinite(p))
        return;
    ResetPath();
    // The child's displacement is carried over to the key. From a start of x = 1 to p at x = 4 it
    // is 3; with an identity matrix a key at x = 10 lands at 13.
    C3DPoint d = p;
    d.Subtract(m_startPosition);
    VS_Matrix m;
    SP_Utils::GetParentMatrix(nullptr, m_frame, m_level->GetLevelId(), SP_Utils::kFullMatrix, m, m_peg->GetLevelId());
    // A displacement has no place of its own, so it goes through TransformFloatingVector, not the
    // point transform used for the ghost.
    const VS_Vector moved = m.TransformFloatingVector(VS_Vector(d.GetX(), d.GetY(), d.GetZ()));
    C3DPoint key = m_keyPosition;
    key.Offset(C3DPoint(moved.m_x, moved.m_y, moved.m_z));
    // Finite input can still overflow in the matrix, so the result is tested too. The path then
    // stays as ResetPath left it.
    if (!IsFinite(key))
        return;
    C3DFunction* path = m_peg->GetPegMotionPath();
    // For a key still to be added m_keyIndex is -1, which matches LastPoint only when the path is
    // empty; then there is no last key to snap.
    const bool snap = m_keyIndex != LastPoint(*path) && m_peg->ShouldSnapLastFrame(eSPFunctionMotionPath);
    // A local copy goes to MakeKeyPoint, so m_keyIndex keeps what Initialize found and Finalize
    // can rely on it.
    int16_t index = m_keyIndex;
    path->MakeKeyPoint(key, m_frame - m_peg->FirstPegFrame(), index, true, false, 0.0);
    if (snap)
        m_peg->SnapLastFrame(eSPFunctionMotionPath);
    m_newKeyPosition = key;
    // The notice has to name the peg, whose path changed, and not the dragged child, unless the
    // two are the same level.
    Notify(m_peg->GetLevelId() == m_level->GetLevelId()
            ? m_level
            : DC_SceneCommandUtils::FindLevel(m_animationSet, m_peg->GetLevelId()),
        AS_DopeSheetUpdateData::kPegChanged);
    m_moved = true;
}

void DC_InteractiveSelectSplinePointByChildCommand::Finalize(SP_ToolContext& context)
{
    if (!m_interactive)
        return;
    ResetPath();
    CAnimationSetObj* set = m_animationSet;
    const AS_DopeSheetId scene = CurrentScene(set);
    const DopeSheetLevelId id = m_peg->GetLevelId();
    UT_String label = Label("IDS_SC_EXTEND_PEG");
    // Without a move, the range fix alone decides whether there is anything to record.
    bool record = !m_group->IsEmpty();
    if (m_moved) {
        if (m_addKey) {
            DC_AddSplinePointCommand add(set, id, m_newKeyPosition, m_frame, true, scene,
                SPO_ScenePreferences::CreateConstantKeyFrame(), SPO_ScenePreferences::UseLinearSpline(), false);
            m_group->AddCommand(add.Execute());
            label = add.GetLabel();
            record = true;
        } else if (m_keyIndex == -1) {
            // The drag took place outside the peg's range, so there is no key to update. Clearing
            // record sends the group to the branch that undoes the range fix.
            record = false;
        } else {
            DC_UpdateSplinePointCommand::splinePointData_t d;
            d.m_point = m_keyIndex;
            d.m_position = m_newKeyPosition;
            DC_UpdateSplinePointCommand move(set, id, DC_UpdateSplinePointCommand::kPosition, false, d, scene);
            m_group->AddCommand(move.Execute());
            label = move.GetLabel();
            record = true;
        }
    }
    // Without a move the range the button down gave the peg is recorded
    // all the same.
    if (record && context.m_undoManager)
        context.m_undoManager->AddUndo(std::move(m_group), label);
    else
        std::unique_ptr<UT_Command>(m_group->Execute());
    m_group.reset();
    m_pathCopy.reset();
    m_moved = false;
    m_interactive = false;
}
