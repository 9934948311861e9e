// The application's view commands: stepping the current frame, drawing and
// level, the next user level, the tool managers' zoom and grabber tools,
// the canvas zoom handed to the drawing view, a few view preferences, and
// what the application does as interactive playback starts and stops.
#include "KVOApplication.h"

#include "AS_CellIteratorObservable.h"
#include "AS_SPCompositionOrder.h"
#include "AS_SceneExportIterator.h"
#include "CAnimationSetObj.h"
#include "CCanvasView.h"
#include "CDopeSheetObj.h"
#include "CInteractivePlaybackControl.h"
#include "CScrollDrawView.h"
#include "DT_DrawingToolManager.h"
#include "GUT_CmdUI.h"
#include "GUT_NullTarget.h"
#include "KVODocument.h"
#include "KVOEditorEnvironment.h"
#include "PR_Preferences.h"
#include "SP_ScenePlanningToolManager.h"
#include "TL_DockWindow.h"
#include "TL_DockWindowQT.h"
#include "TL_QTDockWnd.h"
#include "TL_WebQuibTimeline.h"
#include "UT_Config.h"
#include "UT_ConfigKeys.h"

namespace {

// The global cell cursor. The stepping commands below move it and then tell its observers through
// Publish, since several of the cursor calls used here are followed by an explicit notice.
AS_CellIteratorObservable& Cursor()
{
    return AS_GlobalCellIteratorObservable();
}

void Publish(AS_CellIteratorObserverInterface* sender, int32_t kind)
{
    AS_CellIteratorObserverData data;
    data.m_kind = kind;
    data.m_value = -1;
    Cursor().UpdateAllObserver(sender, data);
}

// After a step: the selection collapses to the current cell unless whole
// levels are selected; the notice says which.
void PublishStep(bool wholeLevels)
{
    if (!wholeLevels)
        Cursor().SetSelectionToCurrentPos();
    Publish(nullptr,
        wholeLevels ? AS_CellIteratorObserverData::kCurrentCellMoved : AS_CellIteratorObserverData::kSelectionChanged);
}

// The last frame of the current scene's frame range; -1 without a scene.
int32_t SceneLastFrame()
{
    CDopeSheetObj* scene = Cursor().GetDopeSheet();
    AS_SPCompositionOrder* order = scene ? scene->GetSPCompositionOrder() : nullptr;
    // The -1 lies below frame 0, so the "frame <= SceneLastFrame()" tests in
    // OnUpdateGlobalNextFrame fail and the command is disabled when there is no scene or no
    // composition order.
    if (!order)
        return -1;
    int first = 0;
    int last = -1;
    order->GetFrameRange(first, last);
    return last;
}

} // namespace

namespace {

DT_DrawingToolManager* DrawingTools(const KVOApplication& app)
{
    const KVOEditorEnvironment* drawing = app.GetEnvironment(KVOApplication::kDrawingEditor);
    return drawing ? drawing->GetDrawingTools().Get() : nullptr;
}

// The scene-planning tools belong to the camera editor's environment, the drawing tools to the
// drawing editor's. Either may be missing on its own, so callers test each pointer separately.
SP_ScenePlanningToolManager* SceneTools(const KVOApplication& app)
{
    const KVOEditorEnvironment* camera = app.GetEnvironment(KVOApplication::kCameraEditor);
    return camera ? camera->GetScenePlanningToolManager() : nullptr;
}

// A drag of the current drawing tool is in progress.
bool DrawingToolBusy(const KVOApplication& app)
{
    const DT_DrawingToolManager* tools = DrawingTools(app);
    return tools && tools->ToolInUse();
}

// Makes current again the manager that was: the drawing tools when they
// were, else the scene-planning tools.
void RestoreCurrentManager(DT_DrawingToolManager* drawing, SP_ScenePlanningToolManager* scene, bool drawingWasCurrent)
{
    // When the drawing tools were not current and there is no scene manager, nothing is changed.
    if (drawing && drawingWasCurrent)
        drawing->SetCurrentToolManager(true);
    else if (scene)
        scene->SetCurrentToolManager(true);
}

} // namespace

void KVOApplication::OnGlobalNextFrame()
{
    if (InPlayback() || !m_document || DrawingToolBusy(*this))
        return;
    // Taken before the step, so that PublishStep decides by the selection the user had and not by
    // one the move may leave behind.
    const bool wholeLevels = Cursor().IsWholeLevelsSelection();
    Cursor().NextFrameUnbounded();
    PublishStep(wholeLevels);
}

void KVOApplication::OnUpdateGlobalNextFrame(GUT_CmdUI* state)
{
    // During playback the command's state is left as it stands, neither enabled nor disabled.
    if (InPlayback())
        return;
    const int32_t frame = Cursor().GetCurrentFrame();
    const UT_Config* config = UT_Config::Instance();
    const int32_t frames = config ? config->GetConfig(UT_ConfigKey::kFramesPerScene) : 0;
    // Frames count from 0. With 60 frames per scene, frame 58 still allows a step and frame 59
    // does not. Without a configuration the count is 0, which disables the command.
    bool enabled = frame + 1 < frames;
    // Phases 1 and 2 may step one frame beyond the scene's range and no further: with last frame
    // 4, the step from 4 to 5 is enabled and the one from 5 is not. Phase 1 also stops at frame 2,
    // the third panel.
    if (enabled && m_phase == 1)
        enabled = frame <= SceneLastFrame() && frame != 2;
    else if (enabled && m_phase == 2)
        enabled = frame <= SceneLastFrame();
    state->SetEnabled(enabled);
}

void KVOApplication::OnGlobalPrevFrame()
{
    if (!m_document || DrawingToolBusy(*this))
        return;
    // Phase 1 refuses to go back from the first frame here; the other phases rely on
    // PreviousFrameUnbounded to report whether it moved.
    if (m_phase == 1 && Cursor().GetCurrentFrame() == 0)
        return;
    const bool wholeLevels = Cursor().IsWholeLevelsSelection();
    // A step that did not happen must not collapse the selection or notify observers.
    if (!Cursor().PreviousFrameUnbounded())
        return;
    PublishStep(wholeLevels);
}

void KVOApplication::OnUpdateGlobalPrevFrame(GUT_CmdUI* state)
{
    if (InPlayback())
        return;
    state->SetEnabled(m_phase != 1 || Cursor().GetCurrentFrame() > 0);
}

namespace {
// The timeline dock keeps its one title whatever it shows; it is set again
// where the shown drawing or the playback changes.
void kvcRefreshTimelineTitle(TL_DockWindow* dock)
{
    if (!dock)
        return;
    UT_String caption(u"timeline");
    // The cast is unchecked: the dock's implementation has to be a TL_DockWindowQT.
    static_cast<TL_DockWindowQT*>(dock->GetImplementation())->setCaption(caption);
}
} // namespace

void KVOApplication::OnGlobalNextDrawing()
{
    if (m_phase == 1 || !m_document || DrawingToolBusy(*this))
        return;
    AS_CellIteratorObservable& cursor = Cursor();
    // Only a one-cell selection lying on the cursor follows it to the next drawing. A larger
    // selection, or one elsewhere, stays where it is and just the cell's move is announced. This
    // must be read before NextDrawingUnbounded moves the cursor away from the selection.
    const bool oneCell = cursor.IsOneCellSelection() && cursor.GetCurrentPos() == cursor.GetTopLeft();
    if (!cursor.NextDrawingUnbounded())
        return;
    if (oneCell)
        cursor.SetSelectionToCurrentPos();
    kvcRefreshTimelineTitle(m_timelineDockWindow);
    // Passes the application as sender, where the frame steps pass none.
    Publish(this,
        oneCell ? AS_CellIteratorObserverData::kSelectionChanged : AS_CellIteratorObserverData::kCurrentCellMoved);
}

void KVOApplication::OnGlobalPrevDrawing() { }

// Levels are stepped by the timeline's layer list, not by the cursor directly, so without a
// timeline the command does nothing. PreviousLevel works the same way.
void KVOApplication::OnGlobalNextLevel()
{
    if (m_document && m_timeline && !DrawingToolBusy(*this))
        m_timeline->GetLayerList()->NextLevel();
}

void KVOApplication::OnGlobalPrevLevel()
{
    if (m_document && m_timeline && !DrawingToolBusy(*this))
        m_timeline->GetLayerList()->PreviousLevel();
}

void KVOApplication::OnGlobalNextDopeSheetLevel() { }

void KVOApplication::OnGlobalPrevDopeSheetLevel() { }

void KVOApplication::OnGoToNextLevel()
{
    // Asked before the phase changes: if the user cancels or the save fails, both the phase and
    // the open project stay as they are.
    if (!m_document || !m_document->CanCloseDocument(false))
        return;
    // The menus of the new level are built when the project opens again.
    if (m_phase == 1)
        SetPhase(2);
    else if (m_phase == 2)
        SetPhase(3);
    else
        return;
    // Has to follow SetPhase, so that the project reopens under the new phase. Phase 3 has no
    // successor and returns above without a reload.
    ReloadCurrentDocument();
}

void KVOApplication::OnUpdateGoToNextLevel(GUT_CmdUI* state)
{
    state->SetEnabled(m_phase != 3);
}

void KVOApplication::OnFlipLoopPlayStop()
{
    if (m_playback)
        m_playback->OnPlayStop();
}

void KVOApplication::OnUpdateFlipLoopPlayStop(GUT_CmdUI* state)
{
    if (m_playback)
        m_playback->OnUpdatePlayStop(state);
    else
        state->SetEnabled(false);
}

namespace {

// The play commands set up the scene's export iteration.
void PrepareExport(CAnimationSetObj* set, bool wholeProject, bool scenePlanning, int32_t start)
{
    if (!set)
        return;
    AS_SceneExportIterator iterator;
    if (wholeProject)
        iterator.InitIterator(set);
    else
        iterator.InitIterator(set, scenePlanning, start, 0);
}

// The product keeps the transport's own Play switched off; its play
// commands show the strip in the views instead: the playback steps the
// panels in turn, and the same command stops it.
void PlayOrStopInViews(CInteractivePlaybackControl* playback)
{
    if (playback)
        playback->OnPlayStop();
}

void UpdatePlayInViews(GUT_CmdUI* state, bool documentOpen, const CInteractivePlaybackControl* playback)
{
    // The play commands that use this helper share one playback object, so while it runs they all
    // show as checked, whichever of them started it.
    state->SetEnabled(documentOpen && playback);
    state->SetCheck(playback && playback->IsPlaying(), false);
}

} // namespace

void KVOApplication::OnPlayMovie()
{
    PrepareExport(m_document ? m_document->GetAnimationSet() : nullptr, true, true, -1);
    PlayOrStopInViews(m_playback);
}

void KVOApplication::OnUpdatePlayMovie(GUT_CmdUI* state)
{
    UpdatePlayInViews(state, m_document != nullptr, m_playback);
}

void KVOApplication::OnSPPlayScene()
{
    PrepareExport(m_document ? m_document->GetAnimationSet() : nullptr, false, true, -1);
    PlayOrStopInViews(m_playback);
}

void KVOApplication::OnUpdateSPPlayScene(GUT_CmdUI* state)
{
    UpdatePlayInViews(state, m_document != nullptr, m_playback);
}

void KVOApplication::OnDMPlaySceneAll()
{
    PrepareExport(m_document ? m_document->GetAnimationSet() : nullptr, false, false, -1);
    PlayOrStopInViews(m_playback);
}

void KVOApplication::OnUpdateDMPlaySceneAll(GUT_CmdUI* state)
{
    UpdatePlayInViews(state, m_document != nullptr, m_playback);
}

void KVOApplication::OnDMPlaySceneSelection()
{
    PrepareExport(m_document ? m_document->GetAnimationSet() : nullptr, false, false, 0);
}

void KVOApplication::OnUpdateDMPlaySceneSelection(GUT_CmdUI* state)
{
    // Needs a current scene as well as a document, and at least something selected in it.
    state->SetEnabled(m_document && Cursor().GetDopeSheet() && !Cursor().IsEmptySelection());
}

void KVOApplication::OnZoomTool()
{
    DT_DrawingToolManager* drawing = DrawingTools(*this);
    SP_ScenePlanningToolManager* scene = SceneTools(*this);
    // Recorded before either manager is given its tool, because RestoreCurrentManager needs the
    // state from before those calls. Both managers get the tool so that the drawing and camera
    // editors stay on the same one.
    const bool drawingWasCurrent = drawing && drawing->IsCurrentToolManager();
    if (drawing)
        drawing->OnZoomTool();
    if (scene)
        scene->OnSceneZoomTool();
    RestoreCurrentManager(drawing, scene, drawingWasCurrent);
}

namespace {

// Enabled when either manager's own update enables the command, checked
// when either checks it; a missing manager counts as disabled and unchecked.
template <class DrawingUpdate, class SceneUpdate>
void UpdateBothManagers(
    const KVOApplication& app, GUT_CmdUI* state, DrawingUpdate drawingUpdate, SceneUpdate sceneUpdate)
{
    // Each manager reports into a state of its own, so the second cannot overwrite what the first
    // said. If the drawing tools report enabled and unchecked, and the scene tools disabled and
    // checked, the command ends up enabled and checked.
    GUT_CmdUI drawingState;
    GUT_CmdUI sceneState;
    DT_DrawingToolManager* drawing = DrawingTools(app);
    SP_ScenePlanningToolManager* scene = SceneTools(app);
    if (drawing) {
        // Preset to enabled, so that an update which leaves the flag alone counts as allowing the
        // command.
        drawingState.SetEnabled(true);
        (drawing->*drawingUpdate)(&drawingState);
    }
    if (scene) {
        sceneState.SetEnabled(true);
        (scene->*sceneUpdate)(&sceneState);
    }
    state->SetEnabled(drawingState.IsEnabled() || sceneState.IsEnabled());
    state->SetCheck(drawingState.IsChecked() || sceneState.IsChecked(), true);
}

bool GrabberAllowed(KVOApplication::Phase phase)
{
    const UT_Config* config = UT_Config::Instance();
    // Without a configuration the grabber is limited to phase 3.
    return phase == 3 || (config && config->GetConfig(UT_ConfigKey::kGrabberOutsideLevel3));
}

} // namespace

void KVOApplication::OnUpdateZoomTool(GUT_CmdUI* state)
{
    UpdateBothManagers(
        *this, state, &DT_DrawingToolManager::OnUpdateZoomTool, &SP_ScenePlanningToolManager::OnUpdateSceneZoomTool);
}

void KVOApplication::OnGrabberTool()
{
    // Tested here as well as in the update handler, so the rule holds however the command is
    // triggered.
    if (!GrabberAllowed(m_phase))
        return;
    DT_DrawingToolManager* drawing = DrawingTools(*this);
    SP_ScenePlanningToolManager* scene = SceneTools(*this);
    const bool drawingWasCurrent = drawing && drawing->IsCurrentToolManager();
    if (drawing)
        drawing->OnGrabberTool();
    if (scene)
        scene->OnSceneGrabberTool();
    RestoreCurrentManager(drawing, scene, drawingWasCurrent);
}

void KVOApplication::OnUpdateGrabberTool(GUT_CmdUI* state)
{
    if (!GrabberAllowed(m_phase)) {
        state->SetEnabled(false);
        return;
    }
    UpdateBothManagers(*this, state, &DT_DrawingToolManager::OnUpdateGrabberTool,
        &SP_ScenePlanningToolManager::OnUpdateSceneGrabberTool);
}

void KVOApplication::OnCycleZoom()
{
    DT_DrawingToolManager* drawing = DrawingTools(*this);
    if (!drawing)
        return;
    SP_ScenePlanningToolManager* scene = SceneTools(*this);
    // Must be read before the block below, which can make the drawing tools current.
    const bool drawingWasCurrent = drawing->IsCurrentToolManager();
    // When the scene tools are already on zoom or grabber, the drawing tools are made current
    // first, as the cycling itself is done by the drawing manager.
    if (scene
        && (scene->GetCurrentToolID() == SP_ScenePlanningToolManager::kZoomTool
            || scene->GetCurrentToolID() == SP_ScenePlanningToolManager::kGrabberTool))
        drawing->SetCurrentToolManager(true);
    drawing->OnCycleZoom();
    // Nothing needs restoring in this case: the switch above happens only when a scene manager
    // exists.
    if (!scene)
        return;
    // The scene tools copy whichever tool the cycle arrived at; if it is neither zoom nor grabber,
    // they keep their own.
    if (drawing->GetDrawingToolID() == DT_DrawingToolManager::kZoomTool)
        scene->OnSceneZoomTool();
    else if (drawing->GetDrawingToolID() == DT_DrawingToolManager::kGrabberTool)
        scene->OnSceneGrabberTool();
    RestoreCurrentManager(drawing, scene, drawingWasCurrent);
}

// Offers the slot to the canvas views in the order of m_scrollViews and stops at the first that
// has it, so at most one view acts. Returns false when none responds. The entries of m_scrollViews
// are used without a test and must not be null.
bool KVOApplication::SendSlotToEditor(const char* slot)
{
    for (CScrollDrawView* frame : m_scrollViews) {
        KVOEditorEnvironment* environment = frame->GetEditorEnvironment();
        CCanvasView* view = environment ? environment->GetCanvasView() : nullptr;
        if (view && GUT_NullTarget::RespondsToSlot(view, slot)) {
            GUT_NullTarget::PerformSlot(view, slot);
            return true;
        }
    }
    return false;
}

void KVOApplication::OnResetCanvasTransform()
{
    // The leading "1" is the marker that Qt's SLOT macro puts before a signature; the rest has to
    // match the view's slot exactly.
    SendSlotToEditor("1OnResetCanvasTransform()");
}

void KVOApplication::OnResetCanvasZoom()
{
    SendSlotToEditor("1OnResetCanvasZoom()");
}

void KVOApplication::OnCanvasZoomOut()
{
    SendSlotToEditor("1OnCanvasZoomOut()");
}

void KVOApplication::OnCanvasZoomIn()
{
    SendSlotToEditor("1OnCanvasZoomIn()");
}

void KVOApplication::OnShowOutlineOnSelection()
{
    // A reference, so the toggle below changes the preference itself and not a copy.
    bool& outline = PR_Preferences::GetInstance().m_outlineOnSelection;
    outline = !outline;
}

void KVOApplication::OnUpdateShowOutlineOnSelection(GUT_CmdUI* state)
{
    state->SetEnabled(m_document != nullptr);
    // Without a document the command shows unchecked, whatever the preference holds.
    state->SetCheck(m_document && PR_Preferences::GetInstance().m_outlineOnSelection, true);
}

void KVOApplication::OnSnapLastKeyFrame()
{
    bool& snap = PR_Preferences::GetInstance().m_shouldSnapLastFrame;
    snap = !snap;
}

void KVOApplication::OnUpdateSnapLastKeyFrame(GUT_CmdUI* state)
{
    state->SetEnabled(m_document != nullptr);
    state->SetCheck(m_document && PR_Preferences::GetInstance().m_shouldSnapLastFrame, true);
}

void KVOApplication::OnEditVelocity() { }

void KVOApplication::OnUpdateEditVelocity(GUT_CmdUI* state)
{
    // Available only while the cursor stands on a peg level.
    state->SetEnabled(m_document && Cursor().GetCurrentPegLevelBasePtr());
}

void KVOApplication::OnTracing() { }

void KVOApplication::OnUpdateTracing(GUT_CmdUI*) { }

void KVOApplication::OnEditCurrentColor()
{
    // Takes the same path as a double click on the colour button, so a change there affects this
    // command too.
    OnColorButtonDoubleClicked();
}

// Passes the start of playback to the timeline and to both tool managers, each of which may be
// missing. OnInteractivePlaybackStop notifies the same three in the same order.
void KVOApplication::OnInteractivePlaybackStart()
{
    if (!m_document)
        return;
    kvcRefreshTimelineTitle(m_timelineDockWindow);
    if (m_timeline)
        m_timeline->OnPlayForward();
    if (DT_DrawingToolManager* drawing = DrawingTools(*this))
        drawing->OnInteractivePlaybackStart();
    if (SP_ScenePlanningToolManager* scene = SceneTools(*this))
        scene->OnInteractivePlaybackStart();
}

void KVOApplication::OnInteractivePlaybackStop()
{
    if (!m_document)
        return;
    kvcRefreshTimelineTitle(m_timelineDockWindow);
    if (m_timeline)
        m_timeline->OnStopPlayback();
    if (DT_DrawingToolManager* drawing = DrawingTools(*this))
        drawing->OnInteractivePlaybackStop();
    if (SP_ScenePlanningToolManager* scene = SceneTools(*this))
        scene->OnInteractivePlaybackStop();
    // The first level always shows its third panel when playback ends.
    if (m_phase == 1) {
        // Frames count from 0, so 2 is the third panel, the same frame at which
        // OnUpdateGlobalNextFrame stops phase 1. The cursor moves only after the timeline and
        // tools were told that playback ended, and the selection is not collapsed, hence the
        // notice of a moved cell.
        Cursor().SetCurrentFrame(2);
        Publish(this, AS_CellIteratorObserverData::kCurrentCellMoved);
    }
}
