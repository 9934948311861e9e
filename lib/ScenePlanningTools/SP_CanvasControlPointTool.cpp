/*
 * Lets the user select, add, drag and delete the keys of a peg's motion path on the canvas. A
 * button press runs picking, which reports its hit through the SetSelected methods; they leave the
 * peg, handle, picked child and empty flag that the press handler then reads. A press on a child
 * starts an interactive command owned here, one on a key or frame point goes to an embedded select
 * tool, and one on the bare path may add a key. Moves and the release follow the same split. The
 * selection itself lives in the global cell iterator, shared with the rest of the program.
 */
#include "SP_CanvasControlPointTool.h"

#include "AS_BaseLevelElement.h"
#include "AS_CameraLevelObj.h"
#include "AS_CellIteratorObservable.h"
#include "AS_DopeSheetNotifProxy.h"
#include "AS_DopeSheetUpdateData.h"
#include "AS_PegLevelBase.h"
#include "AS_PegLevelObj.h"
#include "AS_SPCompositionOrder.h"
#include "C3DFunction.h"
#include "C3DFunctionPoint.h"
#include "CAnimationSetObj.h"
#include "CCanvas.h"
#include "CDopeSheetObj.h"
#include "CGraphicOps.h"
#include "DC_AddSplinePointCommand.h"
#include "DC_DeleteSplinePointCommand.h"
#include "DC_InteractiveSelectCommand.h"
#include "PR_Preferences.h"
#include "SPO_SettingsMgr.h"
#include "SP_CanvasSelectTool.h"
#include "SP_PickableLevelObj.h"
#include "SP_ScenePlanningToolManager.h"
#include "SP_SplinePointClipboardInfo.h"
#include "SP_ToolContext.h"
#include "SP_Utils.h"
#include "UT_Command.h"
#include "UT_ComplexCommand.h"
#include "UT_LoadString.h"
#include "UT_Rect.h"
#include "UT_UndoRedoManager.h"
#include "VL_View.h"

#include <QApplication>

#include <cmath>

namespace {

constexpr int kForwarding = 4;
constexpr int kDragCursor = 3;
constexpr int kVerticalSizeCursor = 9;
constexpr int kAddLockedCursor = 49;
constexpr int kAddFreeCursor = 50;
constexpr double kDepthPerPixel = 30.0;
constexpr float kFarAway = 9999999.0f;

AS_CellIterator& Iterator()
{
    return AS_GlobalCellIteratorObservable();
}

// Only levels of the peg class itself count here; any other level that offers peg data through
// AsPegLevel gives null. A null level gives null as well.
AS_PegLevelBase* PegOf(AS_DopeSheetLevelObj* level)
{
    return dynamic_cast<AS_PegLevelObj*>(level) ? level->AsPegLevel() : nullptr;
}

// Taken at the iterator's current frame, so a result is stale once the frame changes. A null level
// gives identity.
VS_Matrix ParentMatrix(AS_DopeSheetLevelObj* level, int kind)
{
    VS_Matrix matrix = VS_Matrix::CreateIdentity();
    if (level)
        SP_Utils::GetParentMatrix(
            Iterator().GetCompositionOrder(), Iterator().GetCurrentFrame(), level->GetLevelId(), kind, matrix, -1);
    return matrix;
}

// Runs the body with the context's forwarding marker set.
template <class Body> void Forwarding(SP_ToolContext& context, Body body)
{
    const int32_t saved = context.m_mode;
    context.m_mode = kForwarding;
    // The marker goes back on both ways out, and the exception is passed on. Restoring the saved
    // value rather than a fixed one lets forwarded calls nest.
    try {
        body();
    } catch (...) {
        context.m_mode = saved;
        throw;
    }
    context.m_mode = saved;
}

// `frame` counts from the peg's start and must be whole. Keys may sit between frames and are cut
// to whole ones for the test: a key at 12.7 answers to 12, not 13. The first match in list order
// wins, and -1 means none.
int KeyAtFrame(AS_PegLevelBase* peg, double frame)
{
    C3DFunction* path = peg ? peg->GetPegMotionPath() : nullptr;
    if (!path)
        return -1;
    const auto& points = std::as_const(*path).GetPointList();
    for (size_t i = 0; i < points.size(); ++i)
        if (points[i] && std::trunc(points[i]->m_frame) == frame)
            return int(i);
    return -1;
}

int KeyCount(AS_PegLevelBase* peg)
{
    C3DFunction* path = peg ? peg->GetPegMotionPath() : nullptr;
    return path ? int(std::as_const(*path).GetPointList().size()) : 0;
}

VS_Vector ToVector(const C3DPoint& p)
{
    return VS_Vector(p.GetX(), p.GetY(), p.GetZ());
}

void (*s_beep)() = nullptr;

} // namespace

void SP_CanvasControlPointTool::SetBeepFunction(void (*beep)())
{
    s_beep = beep;
}

SP_CanvasControlPointTool::SP_CanvasControlPointTool()
    : m_selectTool(std::make_unique<SP_CanvasSelectTool>())
{ }

SP_CanvasControlPointTool::~SP_CanvasControlPointTool()
{
    m_childCommand.reset();
    m_selectTool.reset();
}

// The embedded select tool is given the same settings, so that forwarded events run under the same
// ones as this tool.
void SP_CanvasControlPointTool::SetSettingsMgr(SPO_SettingsMgr* settings)
{
    SP_CanvasTool::SetSettingsMgr(settings);
    m_selectTool->SetSettingsMgr(settings);
}

// Widens a key selection to its whole level on leaving. The current frame is read first and set
// again so that it survives the selection call.
void SP_CanvasControlPointTool::OnExitTool()
{
    AS_CellIterator& iterator = Iterator();
    if (iterator.GetSelectionType() == AS_CellIterator::kSplinePointSelection) {
        if (AS_DopeSheetLevelObj* level = iterator.GetCurrentLevelPtr()) {
            const int frame = iterator.GetCurrentFrame();
            iterator.SetSelection(level);
            iterator.SetCurrentFrame(frame);
        }
        NotifyForNewSelection();
    }
}

// Keeps the peg by id rather than by pointer, since the level may have left the tree when the
// override ends. A key index of -1 stands for the peg selected as a whole.
void SP_CanvasControlPointTool::OnEnterOverride()
{
    AS_CellIterator& iterator = Iterator();
    AS_PegLevelBase* peg = iterator.GetCurrentPegLevelBasePtr();
    m_remembered = peg != nullptr;
    if (!peg)
        return;
    m_rememberedPeg = iterator.GetCurrentLevelId();
    m_rememberedKey = iterator.GetSelectionType() == AS_CellIterator::kSplinePointSelection
        ? iterator.GetSelectedSplinePointIndex()
        : -1;
}

void SP_CanvasControlPointTool::OnExitOverride()
{
    AS_CellIterator& iterator = Iterator();
    // An emptied selection keeps its current position: no peg is current then.
    if (!m_remembered || (!iterator.IsEmptySelection() && iterator.GetCurrentPegLevelBasePtr()))
        return;
    // The temporary tool may have deleted or replaced the level: a deleted
    // level stays known to the scene (for undo) but has left the tree.
    AS_SPCompositionOrder* order = iterator.GetCompositionOrder();
    const int position = order ? order->GetIdxFromLevelId(m_rememberedPeg) : -1;
    AS_DopeSheetLevelObj* level = position >= 0 ? order->GetLevelPtr(position) : nullptr;
    AS_PegLevelBase* peg = level ? level->AsPegLevel() : nullptr;
    const int frame = iterator.GetCurrentFrame();
    // The key is taken up again only if its index still exists; with key 3 remembered and three
    // keys left, the peg as a whole is selected, and without the peg the selection is emptied.
    if (peg && m_rememberedKey >= 0 && m_rememberedKey < KeyCount(peg))
        iterator.SelectSplinePoint(level, m_rememberedKey);
    else if (peg)
        iterator.SetSelection(level);
    else
        iterator.SetEmptySelection();
    iterator.SetCurrentFrame(frame);
    m_remembered = false;
    NotifyForNewSelection();
}

int SP_CanvasControlPointTool::GetInteractiveCursor(SP_ToolContext&, const UT_Point&)
{
    return m_lastCursor;
}

int SP_CanvasControlPointTool::GetCursor(SP_ToolContext& context, SP_PickableObject* picked)
{
    int cursor = kArrowCursor;
    if (picked) {
        // The hover methods below receive no context, so the view type has to be stored before the
        // pickable is asked.
        m_viewType = context.m_viewType;
        auto* levelPickable = dynamic_cast<SP_PickableLevelObj*>(picked);
        AS_DopeSheetLevelObj* level = levelPickable ? levelPickable->GetLevelObj() : nullptr;
        if (!level || dynamic_cast<AS_PegLevelObj*>(level)) {
            cursor = picked->GetHoverCursor(this);
        } else if (context.m_viewType == 1 && context.m_viewParameters
            && static_cast<AS_DopeSheetLevelObj*>(context.m_viewParameters->GetCamera()) == level) {
            // The camera the view looks through cannot be dragged as a child in its own view, so
            // it keeps the arrow.
            cursor = kArrowCursor;
        } else {
            SPO_SettingsMgr* settings = GetSettingsMgr();
            AS_SPCompositionOrder* order = Iterator().GetCompositionOrder();
            // Any other level needs a peg to edit: its own unless the settings say pegs only,
            // otherwise a parent peg. Without either the arrow stays.
            if (!(settings && settings->IsPegOnlyMode()) && level->AsPegLevel())
                cursor = picked->GetHoverCursor(this);
            else if (order && order->GetNextPegParent(level->GetLevelId()))
                cursor = picked->GetHoverCursor(this);
        }
    }
    m_lastCursor = cursor;
    return cursor;
}

// During a drag the mode fixed at the press decides, so pressing or releasing Alt later does not
// change the cursor. Before a drag, Alt means depth only in view type 1, the one where a depth
// drag works.
int SP_CanvasControlPointTool::HoverCursor() const
{
    if (m_childCommand)
        return m_childCommand->IsDepthMode() ? kVerticalSizeCursor : kDragCursor;
    return PL_Keyboard::Flags(true).IsAlternatePressed() && m_viewType == 1 ? kVerticalSizeCursor : kDragCursor;
}

int SP_CanvasControlPointTool::GetHandleHoverCursor(int)
{
    return kArrowCursor;
}

int SP_CanvasControlPointTool::GetCameraHoverCursor()
{
    return PL_Keyboard::Flags(true).IsAlternatePressed() && m_viewType == 1 ? kVerticalSizeCursor : kDragCursor;
}

int SP_CanvasControlPointTool::GetSplinePointHoverCursor(int)
{
    return GetCameraHoverCursor();
}

int SP_CanvasControlPointTool::GetDrawingHoverCursor(AS_BaseLevelElement*)
{
    return HoverCursor();
}

// Alt is tested before Shift, in the same order as the press handler, so with both held the cursor
// announces the locked key that a press adds.
int SP_CanvasControlPointTool::GetPegHoverCursor(bool)
{
    const PL_Keyboard::Flags keys(true);
    if (keys.IsAlternatePressed())
        return kAddLockedCursor;
    if (keys.IsShiftPressed())
        return kAddFreeCursor;
    return kArrowCursor;
}

int SP_CanvasControlPointTool::GetFramePointHoverCursor(int frame)
{
    return frame == AS_CellIterator::CURRENT_FRAME ? GetSplinePointHoverCursor(-1) : GetPegHoverCursor(false);
}

bool SP_CanvasControlPointTool::GetDrawMotionPoints()
{
    return true;
}

bool SP_CanvasControlPointTool::InInteractiveMode()
{
    return m_childCommand != nullptr || m_selectTool->InInteractiveMode();
}

// Ends any drag as if the button had been released at the last known point, so a running child
// command is finalized rather than dropped.
void SP_CanvasControlPointTool::ResetTool(SP_ToolContext& context)
{
    OnLButtonUp(context, m_lastFlags, m_lastPoint);
}

void SP_CanvasControlPointTool::SetSelectedPeg(AS_DopeSheetLevelObj* peg)
{
    m_selectedPeg = peg;
    if (!peg)
        return;
    const int frame = Iterator().GetCurrentFrame();
    Iterator().SetSelection(peg);
    Iterator().SetCurrentFrame(frame);
}

void SP_CanvasControlPointTool::SetSelectedSplinePoint(AS_DopeSheetLevelObj* level, int point)
{
    const int frame = Iterator().GetCurrentFrame();
    Iterator().SelectSplinePoint(level, point);
    Iterator().SetCurrentFrame(frame);
    // Must follow the selection call: SetSelectedHandle takes the peg from the iterator's current
    // level.
    SetSelectedHandle(point);
}

void SP_CanvasControlPointTool::SetSelectedHandle(int handle)
{
    m_selectedPeg = Iterator().GetCurrentLevelPtr();
    m_selectedHandle = handle;
}

void SP_CanvasControlPointTool::SetEmptySelection()
{
    // Tells the press handler that picking ended without a usable target, so that it starts no
    // action.
    m_emptySelection = true;
    Iterator().SetEmptySelection();
    NotifyForNewSelection();
}

// Selects the next peg above the camera, not the camera itself, and keeps the camera as the child
// through which that peg is dragged. A null camera or one without a peg empties the selection.
void SP_CanvasControlPointTool::SetSelectedCamera(AS_CameraLevelObj* camera)
{
    AS_SPCompositionOrder* order = Iterator().GetCompositionOrder();
    AS_DopeSheetLevelObj* peg = order && camera ? order->GetNextPegParent(camera->GetLevelId()) : nullptr;
    if (!peg) {
        SetEmptySelection();
        return;
    }
    SetSelectedPeg(peg);
    m_pickedChild = camera;
}

void SP_CanvasControlPointTool::SetSelectedBaseLevelElement(AS_BaseLevelElement* element)
{
    if (!element)
        return;
    AS_CellIterator& iterator = Iterator();
    AS_DopeSheetLevelObj* current = iterator.IsEmptySelection() ? nullptr : iterator.GetCurrentLevelPtr();
    AS_SPCompositionOrder* order = iterator.GetCompositionOrder();
    // IsAncestorOf is given positions in the composition order, not level ids. Pressing a child of
    // the current peg keeps the selection, so a selected key of that peg stays selected for the
    // drag.
    if (PegOf(current) && order
        && order->IsAncestorOf(
            order->GetIdxFromLevelId(current->GetLevelId()), order->GetIdxFromLevelId(element->GetLevelId()))) {
        m_pickedChild = static_cast<AS_DopeSheetLevelObj*>(element);
        return;
    }
    SP_CanvasTool::SetSelectedBaseLevelElement(element);
    if (iterator.IsEmptySelection())
        return;
    m_pickedChild = static_cast<AS_DopeSheetLevelObj*>(element);
}

void SP_CanvasControlPointTool::SetSelectedFramePoint(AS_DopeSheetLevelObj* level, int frame)
{
    AS_PegLevelBase* peg = PegOf(level);
    if (!peg)
        return;
    if (frame != AS_CellIterator::CURRENT_FRAME) {
        SetSelectedPeg(level);
        return;
    }
    AS_CellIterator& iterator = Iterator();
    const int current = iterator.GetCurrentFrame();
    // Keys count frames from the peg's start: at scene frame 17 with a start of 5 the key at 12 is
    // looked for. An existing key is preferred to a frame point.
    const int key = KeyAtFrame(peg, double(current - peg->GetStartFrame()));
    if (key >= 0) {
        SetSelectedSplinePoint(level, key);
        return;
    }
    iterator.SelectFramePoint(level, AS_CellIterator::CURRENT_FRAME);
    iterator.SetCurrentFrame(current);
    m_selectedPeg = level;
    m_selectedHandle = -1;
}

// Depends on m_selectedPeg and must run before the path is searched, since FindPoints and
// ChoosePoint use these matrices. Without a peg the former matrices remain.
void SP_CanvasControlPointTool::SetMatrices(SP_ToolContext& context)
{
    AS_PegLevelBase* peg = PegOf(m_selectedPeg);
    if (!peg)
        return;
    const VS_Matrix offsets = VS_Matrix::CreateTranslate(
        VS_Vector(float(peg->GetOffsetEW()), float(peg->GetOffsetNS()), float(peg->GetOffsetFB())));
    // The left factor acts first: path position, then the peg's offset, then its parents, and for
    // the device matrix the view.
    m_pegToWorld = offsets * ParentMatrix(m_selectedPeg, SP_Utils::kFullMatrix);
    m_pegToDevice = context.m_graphicOps ? m_pegToWorld * context.m_graphicOps->GetMatrix() : m_pegToWorld;
}

// Gives the eye and viewing direction used to rank hits. View types 3 and 2 look along y and x
// from a far point, so distance orders hits mainly by that axis; otherwise the eye is the camera
// under its parents' movement, or the origin without a camera, looking along negative z.
void SP_CanvasControlPointTool::CameraParameters(VS_Vector& eye, VS_Vector& direction)
{
    switch (m_viewType) {
    case 3:
        eye = VS_Vector(0.0f, kFarAway, 0.0f);
        direction = VS_Vector(0.0f, -1.0f, 0.0f);
        return;
    case 2:
        eye = VS_Vector(kFarAway, 0.0f, 0.0f);
        direction = VS_Vector(-1.0f, 0.0f, 0.0f);
        return;
    default:
        break;
    }
    eye = VS_Vector(0.0f, 0.0f, 0.0f);
    if (AS_CameraLevelObj* camera = m_view ? m_view->GetCamera() : nullptr)
        eye = ParentMatrix(camera, SP_Utils::kTranslationRotation)
                  .TransformVector(VS_Vector(float(camera->GetX()), float(camera->GetY()), float(camera->GetZ())));
    direction = VS_Vector(0.0f, 0.0f, -1.0f);
}

// Tests each segment of the sampled path against the click and collects the matching place on it,
// in path coordinates with its frame. A path that crosses itself on screen can give several
// candidates, which ChoosePoint sorts out.
void SP_CanvasControlPointTool::FindPoints(const UT_Point& point, std::vector<stSelection_t>& candidates)
{
    AS_PegLevelBase* peg = PegOf(m_selectedPeg);
    C3DFunction* path = peg ? peg->GetPegMotionPath() : nullptr;
    if (!path)
        return;
    if (path->IsDirty() || path->GetDiscretizedCurve().GetSampleCount() == 0)
        path->DiscretizeCurve(false);
    const CDiscretized3DCurve& curve = path->GetDiscretizedCurve();
    UT_Rect around(point, point);
    around.InflateRect(4, 4);
    const bool clip = m_viewType == 1;
    double zc = 0.0;
    if (clip) {
        VS_Vector eye, direction;
        CameraParameters(eye, direction);
        // The camera looks along negative z, so path points above this depth count as behind it.
        zc = double(eye.m_z) - peg->GetOffsetFB();
    }
    for (int i = 1; i < curve.GetSampleCount(); ++i) {
        C3DPoint p0 = curve.PointAt(i - 1).position;
        C3DPoint p1 = curve.PointAt(i).position;
        double f0 = curve.PointAt(i - 1).parameter;
        double f1 = curve.PointAt(i).parameter;
        if (clip) {
            const bool out0 = p0.GetZ() > zc, out1 = p1.GetZ() > zc;
            if (out0 && out1)
                continue;
            if (out0 || out1) {
                // The segment crosses the eye's depth: the hidden end moves to the crossing and
                // its frame with it. From z 10 to -10 with the limit at 5, s is 0.25, so frames 4
                // to 8 now start at 5.
                const double s = (zc - p0.GetZ()) / (double(p1.GetZ()) - p0.GetZ());
                const C3DPoint cut(float(p0.GetX() + (p1.GetX() - p0.GetX()) * s),
                    float(p0.GetY() + (p1.GetY() - p0.GetY()) * s), float(zc));
                const double fc = f0 + (f1 - f0) * s;
                (out0 ? p0 : p1) = cut;
                (out0 ? f0 : f1) = fc;
            }
        }
        const VS_Vector d0 = m_pegToDevice.TransformVector(ToVector(p0));
        const VS_Vector d1 = m_pegToDevice.TransformVector(ToVector(p1));
        if (!std::isfinite(d0.m_x) || !std::isfinite(d0.m_y) || !std::isfinite(d1.m_x) || !std::isfinite(d1.m_y))
            continue;
        const double ex = double(d1.m_x) - d0.m_x, ey = double(d1.m_y) - d0.m_y;
        const double length = std::hypot(ex, ey);
        // A segment that covers no pixel on screen has no direction.
        if (!(length > 0.0))
            continue;
        UT_Rect bounds;
        bounds.SetRect(int(std::floor(std::min(d0.m_x, d1.m_x))), int(std::floor(std::min(d0.m_y, d1.m_y))),
            int(std::ceil(std::max(d0.m_x, d1.m_x))), int(std::ceil(std::max(d0.m_y, d1.m_y))));
        // The extra pixel keeps a horizontal or vertical segment from having empty bounds that
        // nothing would overlap.
        bounds.InflateRect(1, 1);
        UT_Rect overlap;
        if (!overlap.IntersectRect(around, bounds))
            continue;
        const double ux = ex / length, uy = ey / length;
        // Projects the click onto the segment. From (100, 50) to (110, 50) a click at (104, 52)
        // gives 4, so s is 0.4 and frames 10 to 12 give 10.8.
        const double projection = (double(point.x) - d0.m_x) * ux + (double(point.y) - d0.m_y) * uy;
        const double s = std::fabs(projection) / length;
        if (!(projection > 0.0) || s > 1.0)
            continue;
        stSelection_t candidate;
        candidate.x = float(p0.GetX() + (p1.GetX() - p0.GetX()) * s);
        candidate.y = float(p0.GetY() + (p1.GetY() - p0.GetY()) * s);
        candidate.z = float(p0.GetZ() + (p1.GetZ() - p0.GetZ()) * s);
        candidate.frame = f0 + (f1 - f0) * s;
        candidates.push_back(candidate);
    }
}

// Takes the hit nearest to the eye and ignores those behind it; of equal distances the first
// stays. `chosen` is not written when the result is false.
bool SP_CanvasControlPointTool::ChoosePoint(std::vector<stSelection_t>& candidates, stSelection_t& chosen)
{
    VS_Vector eye, direction;
    CameraParameters(eye, direction);
    bool found = false;
    double nearest = 0.0;
    for (const stSelection_t& candidate : candidates) {
        const VS_Vector w = m_pegToWorld.TransformVector(VS_Vector(candidate.x, candidate.y, candidate.z));
        const double vx = double(w.m_x) - eye.m_x, vy = double(w.m_y) - eye.m_y, vz = double(w.m_z) - eye.m_z;
        if (vx * direction.m_x + vy * direction.m_y + vz * direction.m_z < 0.0)
            continue;
        const double distance = std::sqrt(vx * vx + vy * vy + vz * vz);
        if (!found || distance < nearest) {
            found = true;
            nearest = distance;
            chosen = candidate;
        }
    }
    return found;
}

// Position and frame come back in the path's own terms: the position before the peg's offset and
// parents, the frame counted from the peg's start and possibly fractional. SetMatrices must have
// run for the current peg and view.
bool SP_CanvasControlPointTool::FindInDiscretizedCurve(const UT_Point& point, C3DPoint& position, double& frame)
{
    std::vector<stSelection_t> candidates;
    FindPoints(point, candidates);
    stSelection_t chosen;
    if (!ChoosePoint(candidates, chosen))
        return false;
    position = C3DPoint(chosen.x, chosen.y, chosen.z);
    frame = chosen.frame;
    return true;
}

// Takes a scene frame, so callers add the peg's start. The new key's index is read from the
// command after it has run; a negative one means no key, and the selection is then left alone.
int SP_CanvasControlPointTool::AddControlPoint(
    SP_ToolContext& context, C3DPoint& point, double frame, bool lockedInTime)
{
    CDopeSheetObj* scene = context.m_animationSet ? context.m_animationSet->GetCurrentDopeSheet() : nullptr;
    if (!scene || !m_selectedPeg || !context.m_undoManager)
        return -1;
    PR_Preferences& preferences = PR_Preferences::GetInstance();
    DC_AddSplinePointCommand command(context.m_animationSet, m_selectedPeg->GetLevelId(), point, frame, lockedInTime,
        scene->GetId(), preferences.m_createConstantKeyFrame, preferences.m_useLinearSpline, false);
    context.m_undoManager->ExecuteCommand(&command, command.GetLabel());
    const int index = command.GetKeyIndex();
    if (index >= 0) {
        const int current = Iterator().GetCurrentFrame();
        Iterator().SelectSplinePoint(m_selectedPeg, index);
        Iterator().SetCurrentFrame(current);
    }
    return index;
}

void SP_CanvasControlPointTool::ForwardDown(
    SP_ToolContext& context, PL_Keyboard::Flags flags, const UT_Point& point, float pressure)
{
    Forwarding(context, [&] { m_selectTool->OnLButtonDown(context, flags, point, pressure); });
}

void SP_CanvasControlPointTool::OnLButtonDown(
    SP_ToolContext& context, PL_Keyboard::Flags flags, const UT_Point& point, float pressure)
{
    // Clears the results of the last press before picking fills them in, and takes the iterator's
    // current level as the peg in case picking names no other.
    SetSelectedHandle(-1);
    m_emptySelection = false;
    m_pickedChild = nullptr;
    if (context.m_manager)
        context.m_manager->PerformPicking(context, this, point, true);
    // In its own view the view's camera is not draggable as a child; the press is then handled as
    // one on the selected peg.
    if (m_pickedChild && context.m_viewType == 1 && context.m_viewParameters
        && static_cast<AS_DopeSheetLevelObj*>(context.m_viewParameters->GetCamera()) == m_pickedChild)
        m_pickedChild = nullptr;
    AS_CellIterator& iterator = Iterator();
    if (!m_emptySelection && m_pickedChild) {
        m_childCommand.reset();
        m_childCommand = std::make_unique<DC_InteractiveSelectSplinePointByChildCommand>(GetSettingsMgr());
        Forwarding(context, [&] {
            m_childCommand->SetSelectedHandle(m_selectedHandle);
            m_childCommand->Initialize(context.m_animationSet, m_pickedChild);
        });
        // Depth mode is fixed here for the whole drag, and the press point is the base that moves
        // are measured from.
        m_childCommand->SetDepthMode(flags.IsAlternatePressed());
        m_buttonDownPoint = point;
    } else if (!m_emptySelection) {
        AS_PegLevelBase* peg = PegOf(m_selectedPeg);
        if (!peg) {
            ForwardDown(context, flags, point, pressure);
        } else {
            m_view = context.m_viewParameters;
            m_viewType = context.m_viewType;
            SetMatrices(context);
            C3DFunctionPoint* key = iterator.GetSelectionType() == AS_CellIterator::kSplinePointSelection
                ? iterator.GetSelectedSplinePoint()
                : nullptr;
            const bool framePoint = iterator.GetSelectionType() == AS_CellIterator::kFramePointSelection
                && iterator.GetSelectedFramePoint() == AS_CellIterator::CURRENT_FRAME;
            if (framePoint || key) {
                // Shift on a time-locked key moves the scene to it: start 5 and a key at 12 give
                // frame 17. This comes before forwarding, so the select tool already works on that
                // frame.
                if (key && flags.IsShiftPressed() && key->GetLockedInTime()) {
                    iterator.SetCurrentFrame(peg->GetStartFrame() + int(std::trunc(key->m_frame)));
                    AS_CellIteratorObserverData data;
                    data.m_kind = AS_CellIteratorObserverData::kCurrentCellMoved;
                    data.m_value = -1;
                    AS_GlobalCellIteratorObservable().UpdateAllObserver(nullptr, data);
                }
                ForwardDown(context, flags, point, pressure);
            } else {
                C3DPoint position;
                double t = 0.0;
                if (FindInDiscretizedCurve(point, position, t)) {
                    int added = -1;
                    bool tried = false;
                    if (flags.IsAlternatePressed()) {
                        tried = true;
                        // A locked key needs a whole frame without a key. 12.3 rounds to 12; if
                        // that is taken, the side the click lies on is tried, here 13, while for
                        // 11.8 it is 11. If that is taken too or negative, no key is added and it
                        // beeps.
                        const double f = std::floor(t + 0.5);
                        double free = f;
                        if (KeyAtFrame(peg, f) >= 0) {
                            free = t >= f ? f + 1.0 : f - 1.0;
                            if (KeyAtFrame(peg, free) >= 0 || free < 0.0)
                                free = -1.0;
                        }
                        if (free >= 0.0) {
                            added = AddControlPoint(context, position, peg->GetStartFrame() + free, true);
                        } else {
                            s_beep ? s_beep() : QApplication::beep();
                        }
                    } else if (flags.IsShiftPressed()) {
                        // A free key keeps the exact, possibly fractional frame, so no neighboring
                        // frame is searched for.
                        tried = true;
                        added = AddControlPoint(context, position, peg->GetStartFrame() + t, false);
                    }
                    if (tried && added >= 0)
                        NotifyForNewSelection();
                }
            }
        }
    }
    m_lastPoint = point;
    m_lastFlags = flags;
}

void SP_CanvasControlPointTool::OnMouseMove(
    SP_ToolContext& context, PL_Keyboard::Flags flags, const UT_Point* points, const float* pressures, unsigned count)
{
    if (!points || count == 0)
        return;
    const UT_Point& point = points[count - 1];
    if (!m_pickedChild || !m_childCommand) {
        Forwarding(context, [&] { m_selectTool->OnMouseMove(context, flags, points, pressures, count); });
        m_lastPoint = point;
        m_lastFlags = flags;
        return;
    }
    // Each move starts from the position at the press, not from the last move, so rounding does
    // not build up and going back to the press point restores the start.
    const C3DPoint s0 = m_childCommand->GetStartPosition();
    VS_Vector next(s0.GetX(), s0.GetY(), s0.GetZ());
    const VS_Matrix g = ParentMatrix(m_pickedChild, SP_Utils::kFullMatrix);
    VS_Matrix inverse;
    const bool invertible = inverse.MatrixInverse(g);
    CGraphicOps* ops = context.m_graphicOps;
    if (m_childCommand->IsDepthMode() && m_childCommand->CanMoveFB() && context.m_viewType == 1) {
        const double dy = double(point.y) - double(m_buttonDownPoint.y);
        if (invertible) {
            // Subtracting the transformed origin removes the parents' translation and leaves a
            // pure distance. With identity parents, 10 pixels of pointer travel in y give 300
            // units.
            const VS_Vector a = inverse.TransformVector(VS_Vector(0.0f, 0.0f, float(dy)));
            const VS_Vector b = inverse.TransformVector(VS_Vector(0.0f, 0.0f, 0.0f));
            next.m_z = float(s0.GetZ() + (double(a.m_z) - b.m_z) * kDepthPerPixel);
        }
    } else if (ops) {
        m_lineShown = true;
        VS_Vector c = next;
        if (AS_BaseLevelElement* element = Iterator().GetCurrentBaseLevelElementPtr())
            if (AS_PegLevelBase* own = static_cast<AS_DopeSheetLevelObj*>(element)->AsPegLevel()) {
                const C3DPoint path = own->GetPegMotionPathValueAt(Iterator().GetCurrentFrame());
                c = VS_Vector(c.m_x + path.GetX(), c.m_y + path.GetY(), c.m_z + path.GetZ());
            }
        VS_Vector d;
        ops->WorldToDevice(g.TransformVector(c), d);
        // Both pointer positions get the same device depth, that of the projected start. In a
        // perspective view the same pixels span a different distance at each depth, so without it
        // the child would not keep up with the pointer.
        const VS_Vector down(float(m_buttonDownPoint.x), float(m_buttonDownPoint.y), d.m_z);
        VS_Vector now(float(point.x), float(point.y), d.m_z);
        // Constrained in device space, so the 15 degree steps are angles on the screen.
        if (flags.IsShiftPressed())
            now = ConstraintLineAt15degrees(down, now);
        ops->DeviceToWorld(down, m_lineStart);
        ops->DeviceToWorld(now, m_lineEnd);
        if (invertible) {
            const VS_Vector l0 = inverse.TransformVector(m_lineStart);
            const VS_Vector l1 = inverse.TransformVector(m_lineEnd);
            // Each view type leaves out the axis it looks along: 2 keeps x, 3 keeps y and 1 keeps
            // z at the start value.
            if (context.m_viewType != 2)
                next.m_x = float(s0.GetX() + (double(l1.m_x) - l0.m_x));
            if (context.m_viewType != 3)
                next.m_y = float(s0.GetY() + (double(l1.m_y) - l0.m_y));
            if (context.m_viewType != 1)
                next.m_z = float(s0.GetZ() + (double(l1.m_z) - l0.m_z));
        }
    }
    // An unusable projection is not passed on; the position stays where the last good move put it.
    if (std::isfinite(next.m_x) && std::isfinite(next.m_y) && std::isfinite(next.m_z))
        m_childCommand->ChangePosition(C3DPoint(next.m_x, next.m_y, next.m_z));
    if (ops && context.m_canvas) {
        VS_Canvas* saved = ops->SetVisualCanvas(context.m_canvas->GetSurface());
        context.m_canvas->Draw(*ops);
        ops->SetVisualCanvas(saved);
    }
    m_lastPoint = point;
    m_lastFlags = flags;
}

void SP_CanvasControlPointTool::OnLButtonUp(SP_ToolContext& context, PL_Keyboard::Flags flags, const UT_Point& point)
{
    m_lineShown = false;
    if (m_childCommand) {
        // Taken out of the member first, so InInteractiveMode no longer counts the command while
        // it finishes; it is destroyed on return.
        std::unique_ptr<DC_InteractiveSelectSplinePointByChildCommand> command = std::move(m_childCommand);
        command->Finalize(context);
        return;
    }
    Forwarding(context, [&] { m_selectTool->OnLButtonUp(context, flags, point); });
    AS_CellIterator& iterator = Iterator();
    AS_DopeSheetLevelObj* level = iterator.GetCurrentLevelPtr();
    AS_PegLevelBase* peg = PegOf(level);
    // A frame point selection does not outlast the release: it becomes the key at that frame if
    // there is one, otherwise the whole peg.
    if (iterator.GetSelectionType() != AS_CellIterator::kFramePointSelection || !peg)
        return;
    const int frame = iterator.GetCurrentFrame();
    const int key = KeyAtFrame(peg, double(frame - peg->GetStartFrame()));
    if (key >= 0)
        iterator.SelectSplinePoint(level, key);
    else
        iterator.SetSelection(level);
    iterator.SetCurrentFrame(frame);
    NotifyForNewSelection();
}

void SP_CanvasControlPointTool::OnLButtonDblClk(SP_ToolContext&, PL_Keyboard::Flags, const UT_Point&) { }

void SP_CanvasControlPointTool::OnRButtonUp(SP_ToolContext&, PL_Keyboard::Flags, const UT_Point&) { }

// Acts only while a path key is selected. Delete is reported as handled even where the key may not
// be deleted, such as the first; other keys go to the select tool, whose answer is returned.
bool SP_CanvasControlPointTool::OnKeyDown(SP_ToolContext& context, PL_Keyboard::Key key, bool autoRepeat)
{
    if (Iterator().GetSelectionType() != AS_CellIterator::kSplinePointSelection || !Iterator().GetSelectedSplinePoint())
        return false;
    if (key.deleteKey()) {
        DeleteControlPoint(context, false);
        return true;
    }
    bool handled = false;
    Forwarding(context, [&] { handled = m_selectTool->OnKeyDown(context, key, autoRepeat); });
    return handled;
}

void SP_CanvasControlPointTool::DeleteControlPoint(SP_ToolContext& context, bool cut)
{
    AS_CellIterator& iterator = Iterator();
    if (iterator.GetSelectionType() != AS_CellIterator::kSplinePointSelection)
        return;
    AS_DopeSheetLevelObj* level = iterator.GetCurrentLevelPtr();
    AS_PegLevelBase* peg = level ? level->AsPegLevel() : nullptr;
    C3DFunctionPoint* key = iterator.GetSelectedSplinePoint();
    const int index = iterator.GetSelectedSplinePointIndex();
    CDopeSheetObj* scene = context.m_animationSet ? context.m_animationSet->GetCurrentDopeSheet() : nullptr;
    // The path's first and last keys stay: with five keys only indices 1 to 3 can be deleted.
    if (!peg || !key || !scene || !context.m_undoManager || index <= 0 || index >= KeyCount(peg) - 1)
        return;
    DC_DeleteSplinePointCommand command(
        context.m_animationSet, level->GetLevelId(), key->GetPointNumber(), scene->GetId(), false);
    const int frame = iterator.GetCurrentFrame();
    // The selection lets go of the key before the command removes it. The command is built earlier
    // because it needs the selected key's number.
    iterator.SetEmptySelection();
    const UT_String label = cut ? UT_LoadString(UT_String(u"IDS_SPT_CUT_POINT"), "SPT_Strings") : command.GetLabel();
    context.m_undoManager->ExecuteCommand(&command, label);
    // The same index now names the key that followed: after key 2 of five is deleted, the former
    // key 3 is selected.
    if (index < KeyCount(peg))
        iterator.SelectSplinePoint(level, index);
    else
        iterator.SetSelection(level);
    iterator.SetCurrentFrame(frame);
    NotifyForNewSelection();
}

void SP_CanvasControlPointTool::Draw(CGraphicOps& ops)
{
    if (!m_lineShown || !PL_Keyboard::Flags(true).IsShiftPressed())
        return;
    const VS_Matrix saved = ops.GetModelMatrix();
    // The line's ends were stored in world space, so any other model matrix would move them a
    // second time.
    ops.SetModelMatrix(VS_Matrix::CreateIdentity());
    DrawTranslationLine(ops, m_lineStart, m_lineEnd);
    ops.SetModelMatrix(saved);
}

void SP_CanvasControlPointTool::GetPasteSpecs(SP_SplinePointPasteSpec& specs)
{
    specs = SP_SplinePointPasteSpec();
    specs.m_motionX = specs.m_motionY = specs.m_motionZ = true;
}

bool SP_CanvasControlPointTool::CanPerformPastePoint()
{
    return Iterator().GetSelectionType() == AS_CellIterator::kSplinePointSelection
        && Iterator().GetCurrentPegLevelBasePtr() != nullptr;
}

// Returns 0 unless a peg's key is selected and there is a manager. 1 means the paste was carried
// through, not that a value changed, since the group may turn out empty.
int SP_CanvasControlPointTool::PerformPastePoint(
    SP_ToolContext& context, SP_SplinePointClipboardInfo info, bool special, SP_SplinePointPasteSpec& specs)
{
    AS_CellIterator& iterator = Iterator();
    AS_PegLevelBase* peg = iterator.GetCurrentPegLevelBasePtr();
    C3DFunctionPoint* key = iterator.GetSelectionType() == AS_CellIterator::kSplinePointSelection
        ? iterator.GetSelectedSplinePoint()
        : nullptr;
    SP_ScenePlanningToolManager* manager = context.m_manager;
    if (!peg || !key || !manager)
        return 0;
    const C3DPoint position(info.m_x, info.m_y, info.m_z);
    if (!special) {
        specs = SP_SplinePointPasteSpec();
        specs.m_motionX = specs.m_motionY = specs.m_motionZ = true;
        manager->PastePointMotion(nullptr, position, specs, peg, key);
    } else {
        // The parts are gathered in one group so that a single undo takes them all back; an empty
        // group is not executed.
        auto group = std::make_unique<UT_ComplexCommand>();
        manager->PastePointMotion(group.get(), position, specs, peg, key);
        manager->PastePointMotionProperties(group.get(), info, specs, peg, key);
        manager->PastePointPivot(group.get(), C3DPoint(info.m_pivotX, info.m_pivotY, info.m_pivotZ), specs, peg, key);
        manager->PastePointRotation(group.get(), info.m_rotation, specs, peg, key);
        manager->PastePointScale(group.get(), info.m_scaleEW, info.m_scaleNS, specs, peg, key);
        if (!group->IsEmpty() && context.m_undoManager)
            context.m_undoManager->ExecuteCommand(
                group.get(), UT_LoadString(UT_String(u"IDS_SPT_PASTE_SPECIAL_COMMAND"), "SPT_Strings"));
    }
    if (context.m_animationSet) {
        AS_DopeSheetUpdateData data;
        data.m_kind = AS_DopeSheetUpdateData::kPegChanged;
        data.m_category = AS_DopeSheetUpdateData::kScenePlanningCategory;
        data.m_level = iterator.GetCurrentLevelPtr();
        context.m_animationSet->GetDopeSheetNotifProxy().UpdateAllObserver(nullptr, data);
    }
    return 1;
}
