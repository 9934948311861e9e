/*
 * Lets the user select strokes, drag the corners of a lattice around them and write the deformed
 * strokes into the drawing. A press picks a handle, an object or the start of a rubber band; moves
 * reshape the lattice and preview the result; the release either adds the enclosed strokes or
 * applies the deformation. m_stored keeps copies of the strokes from before the first application
 * and m_previous the command that takes the last application back, so each new drag maps the
 * originals again instead of deforming the result. m_dragState tells the handlers which phase they
 * are in, and a change of selection by hand has to discard all three.
 */
#include "DT_LatticeTool.h"

#include "CCanvas.h"
#include "CCanvasObjAdapter.h"
#include "CCanvasViewInterface.h"
#include "CGraphicOps.h"
#include "CPersistentStore.h"
#include "DB_MemFile.h"
#include "DB_UtilitiesStream.h"
#include "DT_BezierPathRecorder.h"
#include "DT_ChangeScopes.h"
#include "DT_DrawingToolManager.h"
#include "DT_OverlayWindow.h"
#include "DT_ToolContext.h"
#include "DT_UndoRedo.h"
#include "DT_Util.h"
#include "DT_VectorDrawingCommand.h"
#include "GR_DrawingAccess.h"
#include "GR_Layer.h"
#include "GR_LayerNode.h"
#include "GR_ManipulableObj.h"
#include "GR_StrokeData.h"
#include "GR_VectorDrawingObj.h"
#include "GR_VectorStroke.h"
#include "UT_Command.h"
#include "UT_LoadString.h"
#include "UT_UndoRedoManager.h"

#include <set>
#include <vector>

namespace {

using StrokeDataMap = DT_SelectionManipulator::StrokeDataMap;

UT_String Label()
{
    return UT_LoadString(UT_String(u"IDS_DT_LATICE_TOOL"), "DT_Strings");
}

// Owns the raw stroke pointers in the map and clears them on every way out, exceptions included.
// Copying is off because two owners would clear the same strokes.
struct OwnedStrokes
{
    StrokeDataMap m_map;
    OwnedStrokes() = default;
    OwnedStrokes(const OwnedStrokes&) = delete;
    OwnedStrokes& operator=(const OwnedStrokes&) = delete;
    ~OwnedStrokes() { DT_SelectionManipulator::ClearContainer(m_map); }
};

// Lattice tool's own flag, set for one scope.
class FlagScope
{
public:
    explicit FlagScope(bool& flag)
        : m_flag(flag)
    {
        m_flag = true;
    }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;
    // Goes back to false and not to the earlier value, so scopes on the same flag must not be
    // nested.
    ~FlagScope() { m_flag = false; }

private:
    bool& m_flag;
};

} // namespace

DT_LatticeTool::DT_LatticeTool(DT_ToolContext& context)
    : CDrawTool(context)
{ }

DT_LatticeTool::~DT_LatticeTool()
{
    // The map holds plain pointers, so its own destructor would not release the strokes.
    DT_SelectionManipulator::ClearContainer(m_stored);
}

bool DT_LatticeTool::IsSupportingFeature(Feature feature) const
{
    return MaskSupports(FeatureSelection, feature);
}

bool DT_LatticeTool::SelectionExist() const
{
    return !m_selection.IsEmpty();
}

void DT_LatticeTool::SetEmptySelection()
{
    ResetTool();
}

// Keeps the selection and the lattice, unlike ResetTool. With m_stored empty the next application
// takes fresh copies, and with m_previous gone it takes nothing back.
void DT_LatticeTool::ForgetDeformation()
{
    m_dragState = kNoDeformation;
    DT_SelectionManipulator::ClearContainer(m_stored);
    m_previous.reset();
    Invalidate();
}

void DT_LatticeTool::ResetTool()
{
    // While an application is running, a reset would destroy the copies, the previous command and
    // the lattice it is working with, so the call is ignored.
    if (m_applying)
        return;
    m_manipulator.Reset();
    m_selection.Clear();
    DT_SelectionManipulator::ClearContainer(m_stored);
    m_previous.reset();
    m_recorder.reset();
    m_dragState = kNoDeformation;
}

void DT_LatticeTool::Invalidate() const
{
    if (CCanvasViewInterface* view = m_context.GetToolManager().GetDrawingView())
        view->InvalidateCanvas();
    else if (m_context.m_canvas)
        m_context.m_canvas->Invalidate();
}

bool DT_LatticeTool::SelectAll()
{
    // The reset comes before the checks, so the old selection is gone even when there is nothing
    // to select.
    ResetTool();
    auto* drawing = dynamic_cast<GR_VectorDrawingObj*>(m_context.GetDrawingObj());
    const UT_Node* root = drawing ? drawing->GetRootnode() : nullptr;
    if (!root || !root->GetFirstChild())
        return false;
    // Only the root's direct children are added, each as a whole node.
    for (const UT_Node* node = root->GetFirstChild(); node; node = node->GetNextSibling())
        m_selection.AddToSelection(*node);
    if (const CGraphicOps* ops = GetCurrentGrOps())
        m_manipulator.Initialize(*ops, m_selection);
    Invalidate();
    return !m_selection.IsEmpty();
}

// ---------------------------------------------------------------------------
// Gestures

void DT_LatticeTool::OnLButtonDown(PL_Keyboard::Flags flags, const UT_Point& point, float)
{
    m_recorder.reset();
    SetAnchorPoint(point);
    m_manipulator.FlushSelection();
    CGraphicOps* ops = GetCurrentGrOps();
    if (!ops)
        return;
    // Handles are tested before the drawing, so a stroke lying under a handle cannot be picked
    // there.
    const DT_SelectableLatticeManipulator::Manipulator handle = m_manipulator.IsOverAManipulator(*ops, point);
    m_manipulator.Select(handle);
    if (handle == 0 && m_context.GetDrawingObj()) {
        CCanvasObjAdapter<DT_SelectableLatticeManipulator> display(&m_manipulator);
        GR_ManipulableObj* object = m_manipulator.GetFrontMostObject(point, m_context, display);
        const bool selectable = object && DT_DrawingSelection::IsSelectable(object);
        const bool lassoKey = flags.IsLassoKeyPressed();
        GR_DrawingAccess& access = SafeCurrentDrawingAccess(m_context);
        // A plain press on an object already selected changes nothing, so the deformation can go
        // on; Shift takes the object out. This case comes before the lasso key is looked at.
        if (selectable && m_selection.IsInSelection(object)) {
            if (flags.IsShiftPressed()) {
                m_selection.RemoveFromSelection(access, object);
                if (m_selection.IsEmpty())
                    m_manipulator.Reset();
                else
                    m_manipulator.Initialize(*ops, m_selection);
                ForgetDeformation();
            }
        } else if (selectable && !lassoKey) {
            // Shift adds to the selection and a plain press replaces it. Either way the copies no
            // longer match the selection, hence the call to ForgetDeformation.
            if (!flags.IsShiftPressed())
                m_selection.Clear();
            m_selection.AddToSelection(access, object);
            m_manipulator.Initialize(*ops, m_selection);
            // A rubber band starts on empty ground, or on a selectable object when the lasso key
            // is held. An object that cannot be selected starts nothing.
            ForgetDeformation();
        } else if (!object || selectable) {
            if (!flags.IsShiftPressed()) {
                m_selection.Clear();
                m_manipulator.Reset();
                ForgetDeformation();
            }
            m_lasso = lassoKey;
            if (m_lasso)
                m_recorder = std::make_unique<DT_LassoRecorder>();
            else
                m_recorder = std::make_unique<DT_RectRecorder>();
            m_recorder->OnLButtonDown(point);
        }
    }
    m_manipulator.FlushPicking();
    if (m_context.m_canvas)
        m_context.m_canvas->BeginOverlay();
}

void DT_LatticeTool::OnMouseMove(PL_Keyboard::Flags flags, const UT_Point* points, const float*, unsigned count)
{
    if (!points || count == 0)
        return;
    CGraphicOps* ops = GetCurrentGrOps();
    if (m_recorder) {
        // The recorder gets every point of the batch because the lasso's shape depends on them;
        // the lattice below needs only the last.
        m_recorder->OnMouseMove(points, count);
        CCanvasViewInterface* view = m_context.GetToolManager().GetDrawingView();
        DT_OverlayWindow* overlay = view ? view->CreateTemporaryOverlayWindow() : nullptr;
        if (overlay && ops)
            m_recorder->Draw(*ops, *overlay);
        return;
    }
    const UT_Point& last = points[count - 1];
    if (!TestDelta(last))
        return;
    const GR_Vector2d drag = GetWorldDelta(last);
    // The backup is taken before the first movement of a drag, so it holds the lattice as it was
    // before that drag. ModifySelectionPermenantly swaps it in later.
    const bool first = m_dragState == kNoDeformation || m_dragState == kApplied;
    if (first)
        m_manipulator.BackupCurrentLattice();
    // The mode is fixed by the first movement: letting go of Command does not end mirroring, and
    // pressing it later does not turn a corner drag into one.
    const bool mirror = m_dragState == kMirroring || (flags.IsCommandPressed() && m_dragState != kMovingCorners);
    if (!m_manipulator.MoveSelection(drag, mirror))
        return;
    // Set only after the lattice has really moved, so a press and release on a handle applies
    // nothing.
    if (first)
        m_dragState = flags.IsCommandPressed() ? kMirroring : kMovingCorners;
    if (ops && m_context.m_canvas) {
        // The tool is its own overlay object: its Draw maps the copies through the current
        // lattice, which gives the live preview.
        CCanvasObjAdapter<DT_LatticeTool> feedback(this);
        m_context.m_canvas->DrawOverlay(*ops, *ops, feedback, false);
    }
}

void DT_LatticeTool::OnLButtonUp(PL_Keyboard::Flags, const UT_Point& point)
{
    if (m_context.m_canvas)
        m_context.m_canvas->EndOverlay();
    if (m_recorder) {
        FinishRubberBand(point);
    } else if (m_dragState == kMovingCorners || m_dragState == kMirroring) {
        DT_DrawingToolManager& manager = m_context.GetToolManager();
        if (!manager.IsSelectionEmpty())
            manager.FlushSelection();
        // Set before applying, so the drag counts as finished even when there is nothing to apply,
        // and the next movement takes a new backup.
        m_dragState = kApplied;
        ModifySelectionPermenantly();
    }
    m_manipulator.FlushSelection();
    Invalidate();
}

void DT_LatticeTool::FinishRubberBand(const UT_Point& point)
{
    // Moving the recorder into a local ends the gesture on every return below.
    std::unique_ptr<DT_BezierPathRecorder> recorder = std::move(m_recorder);
    CGraphicOps* ops = GetCurrentGrOps();
    if (!ops || !m_context.GetDrawingObj())
        return;
    recorder->OnLButtonUp(point);
    GR_BezierPath2d path;
    recorder->GetPath(*ops, path);
    if (path.GetNumPoints() < 2)
        return;
    GR_DrawingAccess& access = SafeCurrentDrawingAccess(m_context);
    GR_DrawingAccess::StrokeSet strokes;
    access.GetIntersectingVectorStroke(path, strokes, false);
    if (strokes.empty())
        return;
    // A press without Shift has already emptied the selection, so adding here serves both
    // replacing and extending.
    m_selection.AddStrokesToSelection(access, std::set<GR_VectorStroke*>(strokes.begin(), strokes.end()));
    // The copies and the previous application belong to the selection as
    // it was: a later drag must not take back an application whose layers
    // the grown selection now holds.
    ForgetDeformation();
    m_manipulator.Initialize(*ops, m_selection);
}

// ---------------------------------------------------------------------------
// Applying

void DT_LatticeTool::ModifySelectionPermenantly()
{
    // Filled on the first application only. If one drag moves a corner by 10 and the next by 5,
    // the second maps the same originals through a lattice moved by 15, not the strokes already
    // moved by 10.
    if (m_stored.empty())
        m_manipulator.GetOriginalStrokes(m_selection, m_stored);
    auto* drawing = dynamic_cast<GR_VectorDrawingObj*>(m_context.GetDrawingObj());
    if (!drawing || m_stored.empty())
        return;
    OwnedStrokes mapped;
    // This must run before the lattices are swapped below, because it needs the dragged lattice.
    m_manipulator.GetTransformedStrokes(m_stored, mapped.m_map);
    if (mapped.m_map.empty())
        return;

    FlagScope applying(m_applying);
    GR_DrawingAccess& access = SafeCurrentDrawingAccess(m_context);
    DT_DrawingSelection::ChangeListener changes;
    DT_ListenerScope changeScope(access, changes);
    // Until the end of the step the lattice from before the drag is the current one, so the state
    // kept for undo matches the drawing undo returns to. Both ways out swap it back.
    m_manipulator.SwapBackupWithCurrentLattice();
    const UT_String label = Label();
    UT_UndoRedoManager* history = m_context.m_undoRedo;
    DT_UndoRedo* bracket = SafeUndoRedo(m_context);
    // The mark encloses the bracket and both are closed in reverse order, so taking back the old
    // application and making the new one are undone together.
    if (history)
        history->OpenUndoMark();
    if (bracket)
        bracket->BeginUndo(label);

    DB_MemFile file;
    std::unique_ptr<UT_Command> collected;
    std::vector<GR_Layer*> created;
    try {
        {
            // Records which strokes are the sources while the drawing is still unchanged. The
            // inner block ends the store before the file is read again.
            CPersistentStore store(file, true);
            DT_DrawingSelection::StoreStrokes(m_context, store, m_stored);
        }
        // The previous application is taken back with the tool as it
        // stands: its reverse keeps that state and gives it back, after
        // the drawing, when this step is undone.
        if (m_previous) {
            // Without a history nobody needs the reverse command that Execute returns, so it is
            // deleted at once.
            if (history)
                history->ExecuteCommand(m_previous.get(), label);
            else
                delete m_previous->Execute();
            m_previous.reset();
        }
        m_selection.Clear();
        // Starts to listen only after the previous application was taken back, so the collected
        // command reverses just the insertion and deletion below.
        DT_Util::UndoListener undo(nullptr, m_context.GetCurrentDrawingId().m_sceneId, true);
        {
            DT_ListenerScope undoScope(access, undo);
            access.BeginOperations(GR_DrawingAccess::kTopological);
            // Goes from the last position to the first, so that a new layer does not shift the
            // positions still to be looked up.
            for (auto it = mapped.m_map.rbegin(); it != mapped.m_map.rend(); ++it) {
                GR_Layer* source = drawing->GetLayerAt(it->first);
                if (!source)
                    continue;
                if (GR_Layer* layer = access.CreateLayerAbove(source->GetLayerType(), source->GetLayerNode()))
                    access.Insert(it->second.m_strokes, layer);
            }
            access.EndOperations(true);
            file.Reset();
            // Layers have come in since the strokes were written, so the restore is given the
            // listener that has followed the changes from the start. The sources are deleted last
            // because the new layers are placed relative to them.
            CPersistentStore store(file, true);
            DT_DrawingSelection sources;
            sources.RestoreStrokes(m_context, store, &changes);
            access.BeginOperations(GR_DrawingAccess::kTopological);
            DT_SelectionManipulator::DeleteSelection(access, sources);
            access.EndOperations(true);
        }
        collected.reset(undo.Retrieve());
    } catch (...) {
        // Closes what was opened and restores the dragged lattice before passing the error on;
        // otherwise the undo mark would stay open.
        if (bracket)
            bracket->EndUndo();
        if (history)
            history->CloseUndoMark(label);
        m_manipulator.SwapBackupWithCurrentLattice();
        throw;
    }
    if (bracket)
        bracket->EndUndo();
    if (history)
        history->CloseUndoMark(label);
    // Kept for the next drag, which runs this command first to get the original strokes back.
    m_previous = std::move(collected);
    changes.GetAllNewLayers(*drawing, created);
    // The selection now names the deformed layers, while m_stored still holds the originals.
    m_selection.Clear();
    for (const GR_Layer* layer : created)
        if (layer)
            m_selection.AddToSelection(*layer);
    m_manipulator.SwapBackupWithCurrentLattice();
}

// ---------------------------------------------------------------------------
// Keys, drawing, cursor

bool DT_LatticeTool::OnKeyDown(PL_Keyboard::Key key, bool)
{
    if (!key.escapeKey())
        return false;
    // Escape ends the work on the lattice but does not undo it: strokes already applied stay in
    // the drawing.
    ResetTool();
    Invalidate();
    return true;
}

void DT_LatticeTool::Draw(CGraphicOps& ops)
{
    if (ops.GetRenderPurpose() == CGraphicOps::kDisplay) {
        OwnedStrokes copies;
        // The copies take precedence because after an application the selection holds strokes that
        // are already deformed, and mapping those would deform them twice. Render purposes other
        // than display get the manipulator alone.
        if (!m_stored.empty())
            m_manipulator.GetTransformedStrokes(m_stored, copies.m_map);
        else if (!m_selection.IsEmpty())
            m_manipulator.GetTransformedStrokes(m_selection, copies.m_map);
        DT_SelectableLatticeManipulator::DrawStrokes(ops, copies.m_map);
    }
    m_manipulator.Draw(ops);
}

RM_CursorManagerInterface::Cursor DT_LatticeTool::GetCursor(const UT_Point& point)
{
    using Cursor = RM_CursorManagerInterface::Cursor;
    // A gesture in progress decides the cursor before anything under the pointer does, so it stays
    // the same for the whole drag.
    if (m_recorder)
        return Cursor(m_lasso ? 48 : 27);
    if (m_dragState == kMirroring)
        return Cursor(28);
    if (m_dragState == kMovingCorners)
        return Cursor(29);
    const bool command = PL_Keyboard::Flags(true).IsCommandPressed();
    const CGraphicOps* ops = GetCurrentGrOps();
    const DT_SelectableLatticeManipulator::Manipulator handle = ops ? m_manipulator.IsOverAManipulator(*ops, point) : 0;
    if (handle != 0) {
        // Command over the middle of a side shows the cursor used while mirroring, announcing what
        // a drag would do.
        if (command && DT_SelectableLatticeManipulator::GetPickedPoint(handle).m_sideMiddle)
            return Cursor(28);
        return Cursor(30);
    }
    return Cursor(command ? 48 : 27);
}

// ---------------------------------------------------------------------------
// Stored tool selection

bool DT_LatticeTool::StoreSelection(CPersistentStore& store)
{
    // RestoreSelection reads the fields in exactly this order, so a change here needs the same
    // change there. The drawing's key goes first so that the record can be tied to its drawing.
    const AS_DrawingKey key = m_context.GetCurrentDrawingId();
    store << int32_t(key.m_sceneId) << int32_t(key.m_levelId) << key.m_drawingId;
    store << m_dragState;
    store << uint32_t(m_stored.size());
    for (const auto& [position, container] : m_stored) {
        store << position;
        store << uint32_t(container.m_strokes.size());
        for (const GR_StrokeData* stroke : container.m_strokes)
            stroke->Store(store, true);
        DT_DrawingSelection::StoreTopography(store, container.m_topography);
    }
    DT_Util::StoreCommand(store, m_previous.get());
    m_manipulator.StoreSelection(store, m_selection, m_context);
    return true;
}

bool DT_LatticeTool::RestoreSelection(CPersistentStore& store)
{
    ResetTool();
    int32_t scene = -1;
    int32_t level = -1;
    AS_DrawingKey key;
    store >> scene >> level >> key.m_drawingId;
    key.m_sceneId = AS_DopeSheetId(scene);
    key.m_levelId = level;
    int32_t dragState = 0;
    store >> dragState;
    // The strokes are collected in a local owner, so a read that throws leaves m_stored empty and
    // the partly read strokes are still cleared.
    OwnedStrokes stored;
    uint32_t entries = 0;
    store >> entries;
    // Checks the count against the bytes left before looping on it. The product is taken in 64
    // bits because 0x40000000 * 4 would wrap to 0 in 32.
    store.RequireRemaining(uint64_t(entries) * 4);
    for (uint32_t i = 0; i < entries; ++i) {
        UT_NodePosition position;
        store >> position;
        DT_DrawingSelection::StrokeDataContainer& container = stored.m_map[position];
        uint32_t count = 0;
        store >> count;
        store.RequireRemaining(uint64_t(count) * 4);
        for (uint32_t k = 0; k < count; ++k) {
            auto data = std::make_unique<GR_StrokeData>();
            data->Load(store, true);
            container.m_strokes.push_back(data.release());
        }
        DT_DrawingSelection::RestoreTopography(store, container.m_topography);
    }
    std::unique_ptr<UT_Command> previous(DT_Util::LoadCommand(store));
    const bool restored = m_manipulator.RestoreSelection(store, m_selection, m_context);
    // Tested only after the whole record has been read, so the store stands behind it in either
    // case. A record from another drawing or with a state out of range leaves the tool reset.
    if (!(key == m_context.GetCurrentDrawingId()) || dragState < kNoDeformation || dragState > kApplied) {
        ResetTool();
        return false;
    }
    m_dragState = dragState;
    // m_stored is empty since the reset, so the swap hands over the strokes and leaves the local
    // owner nothing to clear.
    std::swap(m_stored, stored.m_map);
    m_previous = std::move(previous);
    return restored;
}
