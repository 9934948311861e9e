/*
 * Passes pointer, key, cursor, draw and change events to the current drawing tool, and turns menu
 * commands into tool switches. Work that can reach a tool mostly runs inside Guarded, so a throw
 * ends in RecoverFromToolFailure. For pointer and key input OverrideTool runs first, so that any
 * tool switch it makes is in place before m_currentTool is read. The handlers share
 * m_currentDrawing, m_inUse, which holds off cell changes during a gesture, and m_playing, which
 * blocks pointer input. LoadDrawingObj supplies a drawing when the current cell has none and
 * records that for undo.
 */
#include "DT_DrawingToolManager.h"
#include "DT_DrawingToolManagerGuarded.h"
#include "DT_SelectTool.h"

#include "AS_CellIterator.h"
#include "AS_DopeSheetDrawingObj.h"
#include "AS_DopeSheetLevelObj.h"
#include "AS_DopeSheetNotifProxy.h"
#include "AS_NamedCellLevelInterface.h"
#include "CAnimationSetObj.h"
#include "CCanvas.h"
#include "CCanvasViewInterface.h"
#include "CDopeSheetObj.h"
#include "CDrawTool.h"
#include "CGraphicOps.h"
#include "DC_RemoveDrawingCommand.h"
#include "DC_RestoreTimingCommand.h"
#include "DT_OverlayWindow.h"
#include "DT_ShowStroke.h"
#include "DT_TextTool.h"
#include "DT_ToolContext.h"
#include "DT_ToolsSettings.h"
#include "GR_DrawingObj.h"
#include "GR_GraphicOpsCanvas.h"
#include "GR_Layer.h"
#include "GR_LayerNode.h"
#include "GR_PenStyleObservable.h"
#include "GUT_CmdUI.h"
#include "KVOAppCommandInterface.h"
#include "PL_Window.h"
#include "RM_CursorManagerInterface.h"
#include "UT_LoadString.h"
#include "UT_MessageHandler.h"
#include "UT_UndoRedoManager.h"
#include "VS_CanvasObjManager.h"
#include "VU_Utils.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

namespace {

// May return null, so callers test the result before using it.
KVOAppCommandInterface* Application()
{
    return KVOAppCommandInterface::_instance;
}

bool HasFocusOnSheetOrDrawing()
{
    KVOAppCommandInterface* application = Application();
    return application && (application->XSheetInFocus() || application->DrawingViewInFocus());
}

// The pointer positions of a message with every one that lies beyond the
// tools' reach in the drawing (a position no pointer can have, or a view
// zoomed far out) moved back to the edge of that reach; empty when none
// had to move.
std::vector<UT_Point> WithinReach(CGraphicOps& ops, const UT_Point* points, int count)
{
    // Stays empty until the first point has to move. From then on it is a full copy, so indexes
    // still match the pressures array and the points that were in reach keep their exact device
    // values instead of going through a round trip.
    std::vector<UT_Point> bounded;
    for (int i = 0; i < count; ++i) {
        GR_Point2d model;
        ops.DeviceToModel(points[i], model);
        const GR_Point2d within(std::clamp(model.m_x, -DT_kDrawingReach, DT_kDrawingReach),
            std::clamp(model.m_y, -DT_kDrawingReach, DT_kDrawingReach));
        // A NaN coordinate passes through clamp unchanged and never compares equal to itself, so
        // without the isnan tests it would go on to lround, whose result for NaN is unspecified.
        // Such a point is left as it came.
        if (within == model || std::isnan(model.m_x) || std::isnan(model.m_y))
            continue;
        if (bounded.empty())
            bounded.assign(points, points + count);
        GR_Point2d device;
        ops.ModelToDevice(within, device);
        // Zooming far in can put the edge of the reach at a device position that no int can hold.
        // Clamping to 1073741824 either way keeps the lround result within a 32-bit int.
        constexpr double kIntReach = double(1 << 30);
        bounded[size_t(i)] = UT_Point(int(std::lround(std::clamp(device.m_x, -kIntReach, kIntReach))),
            int(std::lround(std::clamp(device.m_y, -kIntReach, kIntReach))));
    }
    return bounded;
}

} // namespace

// Tools report broken invariants by throwing C strings; nothing may cross
// into the event loop.
void DT_DrawingToolManager::RecoverFromToolFailure(const char* what)
{
    // Called from the catch blocks of Guarded, which replace a null message, so what is never null
    // there. The in-use flag is cleared first, because OnUpdateCellIterator would otherwise go on
    // ignoring cell changes after a gesture that died halfway.
    qDebug() << "drawing tool failed:" << what;
    m_inUse = false;
    m_cursorManager.FlushNextErase();
    // This runs while another exception is being handled, so a second throw from ResetTool must
    // stop here or it would escape Guarded.
    try {
        if (m_currentTool)
            m_currentTool->ResetTool();
    } catch (...) {
        // A tool that cannot even reset is left as it is.
    }
    UT_String text = UT_LoadString(UT_String(u"IDS_DT_TOOL_FAILED"), "DT_Strings");
    text += UT_String(u" (");
    text += UT_String(what);
    text += UT_String(u")");
    UT_ErrorMessage(text);
}

// Runs one pointer message in two guarded steps: the tool's own handling, then the clean-up that
// ends a gesture. Returns true only if a tool received the message, so playback, malformed input,
// a locked drawing and a throwing tool all give false.
bool DT_DrawingToolManager::HandleToolMessage(DrawingViewToolMessage message, PL_Keyboard::Flags flags,
    const UT_Point* points, float* pressures, int count, const PL_Window& window)
{
    if (m_playing)
        return false;
    const bool endsGesture = message == kLButtonUp || message == kLButtonDblClk;
    // Every kind reads the first point, a move also the last one.
    const bool wellFormed = count >= 1 && points && pressures;
    bool handled = false;
    // Declared outside the lambda because points is redirected into its storage further down.
    std::vector<UT_Point> bounded;
    if (wellFormed) {
        handled = Guarded(
            [&]() -> bool {
                // Puts the graphics object back on the normal pass before any tool code runs,
                // whatever pass was used last.
                if (DT_ToolContext* context = GetCurrentToolContext(); context && context->GetGrOps())
                    context->GetGrOps()->SetPassKind(CGraphicOps::kNormalPass);
                OverrideTool();
                // From here on OnUpdateCellIterator returns at once, so the current drawing is not
                // swapped by a cell change in mid-gesture. The flag is set before the lock check
                // below, so a refused press sets it too; the clean-up step for a button release
                // takes it back.
                if (message == kLButtonDown || message == kMouseMove)
                    m_inUse = true;
                // Read only after OverrideTool, and kept in a local so that the whole message goes
                // to one tool even though ResetOverridedToolIfNeeded runs before the dispatch.
                CDrawTool* tool = m_currentTool;
                // A locked drawing stops the message without a warning, unless the tool says it
                // can cope with locked drawings.
                if (!tool || !m_drawingView || (!tool->LockedDrawingAware() && CheckForLockedDrawing(false)))
                    return false;
                // Created only when there are both graphics and a canvas. Being declared at this
                // level, it lives until the lambda returns and so covers the coordinate
                // conversion, the tool call and the cursor drawing.
                std::optional<GR_GraphicOpsCanvas> binding;
                CCanvas* canvas = m_drawingView->GetCanvas();
                if (CGraphicOps* ops = tool->GetCurrentGrOps(); ops && canvas)
                    binding.emplace(*ops, canvas->GetSurface());
                if (CGraphicOps* ops = tool->GetCurrentGrOps())
                    bounded = WithinReach(*ops, points, count);
                // The replacement has the same count as the original, so pressures can still be
                // indexed alongside it.
                if (!bounded.empty())
                    points = bounded.data();
                RestoreSelection();
                DT_OverlayWindow* overlay = m_drawingView->GetOverlayWindow();
                // The tool may draw while it handles the message, so the cursor is taken off the
                // overlay first and drawn again at the end. If the tool throws in between, the
                // redraw is skipped and RecoverFromToolFailure flushes the pending erase.
                if (overlay)
                    m_cursorManager.EraseCursor(*overlay);
                // Holds for every message but a move, which puts the last point here after the
                // tool has run. With five points in a move, the tool gets all five, the cursor
                // shape is chosen for points[0] and the cursor is drawn at points[4].
                m_cursorPoint = points[0];
                ResetOverridedToolIfNeeded();
                switch (message) {
                case kLButtonDown:
                    // Runs before the tool sees the press, and again once the gesture has ended.
                    // An empty function means there is nothing to call.
                    if (const std::function<void()>& validate = CommandValidator())
                        validate();
                    tool->OnLButtonDown(flags, points[0], pressures[0]);
                    m_cursorManager.SetCursor(tool->GetToolCursor(points[0]));
                    break;
                case kLButtonUp:
                    tool->OnLButtonUp(flags, points[0]);
                    m_cursorManager.SetCursor(tool->GetToolCursor(points[0]));
                    break;
                case kMouseMove:
                    tool->OnMouseMove(flags, points, pressures, unsigned(count));
                    m_cursorManager.SetCursor(tool->GetToolCursor(points[0]));
                    m_cursorPoint = points[count - 1];
                    break;
                case kLButtonDblClk:
                    tool->OnLButtonDblClk(flags, points[0]);
                    break;
                case kRButtonUp:
                    tool->OnRButtonUp(flags, points[0]);
                    break;
                }
                if (overlay)
                    m_cursorManager.DrawCursor(*overlay, m_cursorPoint);
                return true;
            },
            false);
    }
    // Kept apart from the first step so that it runs even if the tool threw, the drawing was
    // locked or the points were malformed. A release must always free m_inUse and use up the
    // one-shot dropper, and OverrideTool follows because the dropper flag has just changed.
    if (endsGesture) {
        Guarded(
            [&]() -> bool {
                m_inUse = false;
                m_oneShotDropper = false;
                OverrideTool();
                if (const std::function<void()>& validate = CommandValidator())
                    validate();
                return true;
            },
            false);
    }
    return handled;
}

bool DT_DrawingToolManager::OnKeyDown(PL_Keyboard::Key key, bool autoRepeat, const UT_String& text)
{
    return Guarded(
        [&]() -> bool {
            // A key that makes OverrideTool return true counts as used and does not reach the
            // tool.
            if (OverrideTool())
                return true;
            if (!m_currentTool)
                return false;
            // The text tool is served before the lock test and is the one tool that also receives
            // the typed text, so its keys arrive even on a locked drawing.
            if (m_currentToolId == kTextTool) {
                if (auto* textTool = dynamic_cast<DT_TextTool*>(m_currentTool)) {
                    RestoreSelection();
                    return textTool->OnKeyDown(key, autoRepeat, text);
                }
            }
            // Zooming leaves the drawing alone, so its keys still work when the drawing is locked.
            if (IsLocked() && m_currentToolId != kZoomTool)
                return false;
            RestoreSelection();
            return m_currentTool->OnKeyDown(key, autoRepeat);
        },
        false);
}

bool DT_DrawingToolManager::OnKeyUp(PL_Keyboard::Key key)
{
    return Guarded(
        [&]() -> bool {
            // Unlike in OnKeyDown, an override here reports the key as not used.
            if (OverrideTool() || !m_currentTool)
                return false;
            bool used = false;
            if (!IsLocked() || m_currentToolId == kZoomTool) {
                RestoreSelection();
                used = m_currentTool->OnKeyUp(key);
            }
            // The text tool sees the release of Escape as its press.
            if (m_currentToolId == kTextTool && key.escapeKey()) {
                if (auto* textTool = dynamic_cast<DT_TextTool*>(m_currentTool)) {
                    RestoreSelection();
                    return textTool->OnKeyDown(key, false, UT_String());
                }
            }
            return used;
        },
        false);
}

void DT_DrawingToolManager::SetCurrentCursor(const UT_Point& point)
{
    Guarded(
        [&]() -> bool {
            OverrideTool();
            // The arrow stays when playback is running, when there is no tool, or when the drawing
            // is locked and the tool cannot handle that. These are the cases in which
            // HandleToolMessage would refuse a press, so the cursor agrees with what a click would
            // do.
            RM_CursorManagerInterface::Cursor id = RM_CursorManagerInterface::kArrow;
            if (!m_playing && m_currentTool && (m_currentTool->LockedDrawingAware() || !CheckForLockedDrawing(false))) {
                m_cursorManager.SetCursor(m_currentTool->GetToolCursor(point));
                id = m_cursorManager.GetWindowsCursor();
            }
            if (RM_CursorManagerInterface::m_instance && m_drawingView)
                RM_CursorManagerInterface::m_instance->ChangeCursor(id, m_drawingView->GetWindow());
            return true;
        },
        false);
}

void DT_DrawingToolManager::OnCursorMove(const UT_Point& point, DT_OverlayWindow& overlay)
{
    Guarded(
        [&]() -> bool {
            m_cursorManager.UpdateCursor(overlay, point);
            return true;
        },
        false);
}

void DT_DrawingToolManager::OnCursorLeave(DT_OverlayWindow& overlay)
{
    Guarded(
        [&]() -> bool {
            m_cursorManager.EraseCursor(overlay);
            return true;
        },
        false);
}

void DT_DrawingToolManager::ResetCurrentTool()
{
    // The selection is cleared even when there is no tool. Nothing here catches a throwing tool,
    // so callers in this class run it inside Guarded.
    ClearSelection(false);
    if (!m_currentTool)
        return;
    m_currentTool->ResetTool();
    m_cursorManager.FlushNextErase();
    InvalidateView();
}

void DT_DrawingToolManager::OnInteractivePlaybackStart()
{
    // The flag changes before the current tool is selected again, so SelectTool already runs in
    // the playback state. While it is set, HandleToolMessage refuses all pointer messages.
    m_playing = true;
    Guarded(
        [&]() -> bool {
            SelectTool(m_currentToolId);
            return true;
        },
        false);
}

void DT_DrawingToolManager::OnInteractivePlaybackStop()
{
    // A stop without a matching start is ignored, which spares a needless reselection of the tool.
    if (!m_playing)
        return;
    m_playing = false;
    Guarded(
        [&]() -> bool {
            SelectTool(m_currentToolId);
            return true;
        },
        false);
}

void DT_DrawingToolManager::Draw(CGraphicOps& ops)
{
    // This asks the application about its playback and is separate from m_playing, which only the
    // interactive playback handlers set.
    if (KVOAppCommandInterface* application = Application(); application && application->InPlayback())
        return;
    Guarded(
        [&]() -> bool {
            if (m_currentTool) {
                RestoreSelection();
                // Tools that support FeatureSelection draw their own selection, as
                // DT_EditTransformTool does in its Draw. Drawing m_selection for them as well
                // would show two.
                if (!m_currentTool->IsSupportingFeature(CDrawTool::FeatureSelection))
                    m_selection.Draw(ops);
                m_currentTool->Draw(ops);
            }
            if (m_dropPreview)
                DrawDropPreview(ops);
            return true;
        },
        false);
    // Placed after the guarded part so that it also runs when the tool failed to draw, though not
    // when playback made the method return early.
    m_cursorManager.FlushNextErase();
}

void DT_DrawingToolManager::DrawDropPreview(CGraphicOps& ops) const
{
    const VS_RGBA mark(255, 128, 0, 255);
    VU_Utils::DrawFixedSizeFilledSquare(ops, m_dropPreviewPoint, 0.0, VS_RGBA(255, 255, 255, 255), mark, 8.0);
}

void DT_DrawingToolManager::OnColorChange(const CM_ColorId_t&)
{
    // The colour id is not used: every canvas object is marked, whether or not it shows the
    // changed colour.
    VS_CanvasObjManager::Instance().MarkAllCanvasObjColorsDirty();
}

void DT_DrawingToolManager::OnPaletteStyleChange()
{
    VS_CanvasObjManager::Instance().MarkAllCanvasObjColorsDirty();
}

void DT_DrawingToolManager::DrawDrawingOverlay(CGraphicOps& ops)
{
    if (!CurrentDrawingDrawnInWashMode())
        return;
    Guarded(
        [&]() -> bool {
            // Built on first use and kept between redraws. Whatever changes the drawing or the
            // cell has to reset m_showStroke, as the three change handlers below do, or old
            // strokes would stay on screen.
            if (!m_showStroke) {
                m_showStroke = std::make_unique<DT_ShowStroke>();
                m_showStroke->Build(ops);
            }
            m_showStroke->Draw(ops, true, false);
            return true;
        },
        false);
}

bool DT_DrawingToolManager::DrawCurrentDrawing(CGraphicOps& ops)
{
    return Guarded([&]() -> bool { return m_currentTool && m_currentTool->DrawCurrentDrawing(ops); }, false);
}

bool DT_DrawingToolManager::CurrentDrawingDrawnInWashMode() const
{
    // Wider than GetShowStroke, which reports the setting alone: an override can ask for wash mode
    // while the setting is off.
    return m_settings->m_showStrokes || OverrideWashOnCurrentDrawing();
}

bool DT_DrawingToolManager::GetShowStroke() const
{
    return m_settings->m_showStrokes;
}

bool DT_DrawingToolManager::isGrabbingKeyBoard() const
{
    if (m_currentToolId == kTextTool && TextToolIsTyping())
        return true;
    return m_keyboardGrabbed;
}

GR_DrawingObj* DT_DrawingToolManager::GetDrawingObj() const
{
    return m_currentDrawing ? m_currentDrawing->GetDrawingObj() : nullptr;
}

bool DT_DrawingToolManager::IsLocked() const
{
    // With no current drawing the answer is false, so an empty cell does not block the tools.
    return m_currentDrawing && m_currentDrawing->IsDrawingLocked();
}

bool DT_DrawingToolManager::CheckForLockedDrawing(bool warn) const
{
    const bool locked = IsLocked();
    if (locked && warn)
        UT_WarningMessage(UT_LoadString(UT_String(u"IDS_DT_DRAWING_IS_LOCKED"), "DT_Strings"));
    return locked;
}

AS_DrawingKey DT_DrawingToolManager::GetCurrentDrawingId() const
{
    // The key is filled completely or not at all: without a drawing, a dope sheet or a level it is
    // returned as constructed. The drawing id comes from m_currentDrawing, the other two from the
    // global cell iterator.
    AS_DrawingKey key;
    const AS_CellIterator& global = AS_GlobalCellIteratorObservable();
    const AS_DopeSheetLevelObj* level = global.GetCurrentLevelPtr();
    if (!m_currentDrawing || !global.GetDopeSheet() || !level)
        return key;
    key.m_sceneId = global.GetDopeSheet()->GetId();
    key.m_levelId = level->GetLevelId();
    key.m_drawingId = m_currentDrawing->GetDrawingId();
    return key;
}

void DT_DrawingToolManager::AdoptDrawing(AS_DopeSheetDrawingObj* drawing)
{
    // Adopting the same drawing again keeps the selection. Only a real switch, to null included,
    // clears it, since the selection belongs to the previous drawing.
    if (drawing == m_currentDrawing)
        return;
    m_currentDrawing = drawing;
    ClearSelection(false);
}

void DT_DrawingToolManager::RefreshCurrentDrawing()
{
    AdoptDrawing(AS_GlobalCellIteratorObservable().GetDrawing());
}

void DT_DrawingToolManager::LoadDrawingObj(bool* existed)
{
    // Makes sure the current cell has a drawing with a drawing object. The optional existed flag
    // receives true if a drawing was already current, and false if one was created or could not
    // be.
    bool had = m_currentDrawing != nullptr;
    AS_DopeSheetDrawingObj* drawing = m_currentDrawing;
    if (!drawing) {
        AS_CellIteratorObservable& global = AS_GlobalCellIteratorObservable();
        // A copy of the global iterator, so the steps below work on this cell while the shared
        // position is set explicitly once the drawing exists.
        AS_CellIterator cell = global;
        const int32_t frame = cell.GetCurrentFrame();
        const AS_COVisIdx column = cell.GetCurrentVisIdx();
        // Null whenever m_animationSet is null, so the test on scene below also covers the uses of
        // m_animationSet inside that branch.
        CDopeSheetObj* scene = m_animationSet ? m_animationSet->GetCurrentDopeSheet() : nullptr;
        AS_NamedCellLevelInterface* named = cell.GetNamedCellLevel();
        AS_DopeSheetLevelObj* level = cell.GetCurrentLevelPtr();
        // Drawing past the end of a level from outside the exposure sheet
        // and the drawing view first stretches its last exposure over the
        // gap.
        if (!HasFocusOnSheetOrDrawing() && named && level && scene && level->LastFrame() >= 0
            && level->LastFrame() <= frame - 2) {
            // With a last frame of 5 and drawing at frame 8, the test 5 <= 6 passes and the
            // selection spans frames 5 to 7. A timing of 1 gives 8 - 5 + 1 - 1 = 3, which is the
            // length of that span. At frame 6 there is no gap, 5 <= 4 fails and nothing is
            // stretched.
            const int32_t last = level->LastFrame();
            AS_CellIterator gap = cell;
            gap.SetSelection(last, column, frame - 1, column);
            gap.SetCurrentPos(last, column);
            std::vector<int> timings;
            named->GetRangeTiming(last, last, timings);
            if (!timings.empty()) {
                DC_RestoreTimingCommand command(
                    m_animationSet, true, true, frame - last + timings.front() - 1, timings, 1, gap, scene->GetId());
                // The manager stops listening while the command runs, so that its own timing
                // change does not come back to OnUpdateDopeSheetObj and reset the tool in
                // mid-gesture. The destructor of Rejoin adds it again on every way out, a throw
                // included.
                m_animationSet->GetDopeSheetNotifProxy().RemoveObserver(this);
                struct Rejoin
                {
                    DT_DrawingToolManager* manager;
                    ~Rejoin() { manager->m_animationSet->GetDopeSheetNotifProxy().AddObserver(manager); }
                } rejoin {this};
                m_animationSet->GetUndoRedoManager()->ExecuteCommand(
                    &command, UT_LoadString(UT_String(u"IDS_CHANGE_EXPOSURE"), "DS_Strings"));
            }
        }
        drawing = cell.CreateDrawing(nullptr);
        // On failure nothing has been adopted and m_currentDrawing is still null, so callers have
        // to check before drawing.
        if (!drawing) {
            if (existed)
                *existed = false;
            return;
        }
        // Moves the shared iterator onto the new cell. UnloadDrawingObj builds its command from
        // that iterator, so this has to come before the call below.
        global.SetSelection(frame, column, frame, column);
        global.SetCurrentPos(frame, column);
        if (m_animationSet)
            m_animationSet->GetDopeSheetNotifProxy().NotifyTiming(
                this, AS_DopeSheetUpdateData::enNotifKind(24), global);
        had = false;
    }
    AdoptDrawing(drawing);
    if (!drawing->GetDrawingObj())
        drawing->CreateDrawing();
    // With true this removes nothing: it only records the removal as the undo step for the new
    // drawing. It must follow AdoptDrawing and CreateDrawing, because UnloadDrawingObj returns
    // early without a current drawing that has its drawing object.
    if (!had)
        UnloadDrawingObj(true);
    if (existed)
        *existed = had;
}

void DT_DrawingToolManager::UnloadDrawingObj(bool record) const
{
    if (!m_currentDrawing || !m_currentDrawing->GetDrawingObj() || !m_animationSet)
        return;
    CDopeSheetObj* scene = m_animationSet->GetCurrentDopeSheet();
    if (!scene)
        return;
    auto command = std::make_unique<DC_RemoveDrawingCommand>(
        m_animationSet, true, AS_CellIterator(AS_GlobalCellIteratorObservable()), scene->GetId());
    // When recording, ownership of the command passes to the undo manager and the drawing stays.
    // Otherwise the command runs at once and the reverse command it returns is destroyed, so no
    // undo step is left.
    if (record) {
        m_animationSet->GetUndoRedoManager()->AddUndo(
            command.release(), UT_LoadString(UT_String(u"IDS_DT_CREATE_DRAWING"), "DT_Strings"));
        return;
    }
    std::unique_ptr<UT_Command> reverse(command->Execute());
}

void DT_DrawingToolManager::DrawingIsAboutToBeChanged(
    const GR_VectorDrawingObj&, const UT_Node& node, GR_DrawingAccess::GR_Listener::Event)
{
    ResetOverridedToolIfNeeded();
    DT_ToolContext* context = GetCurrentToolContext();
    // Only a change to a layer node removes a cached canvas object, and only that layer's. The
    // selection and the stroke display are dropped for any node, because both may refer to what is
    // about to change.
    if (const auto* layerNode = dynamic_cast<const GR_LayerNode*>(&node);
        layerNode && layerNode->m_layer && context && context->m_canvas)
        VS_CanvasObjManager::Instance().RemoveCanvasObj(layerNode->m_layer->GetCanvasObjId());
    ClearSelection(true);
    m_showStroke.reset();
    if (KVOAppCommandInterface* application = Application())
        application->RefreshAllEditors(m_drawingView);
}

void DT_DrawingToolManager::OnUpdateCellIterator(const AS_CellIteratorObserverData&)
{
    // A gesture is under way and works on the current drawing, so the switch is left out.
    if (m_inUse)
        return;
    Guarded(
        [&]() -> bool {
            m_showStroke.reset();
            RefreshCurrentDrawing();
            ChangeToolContext();
            return true;
        },
        false);
}

void DT_DrawingToolManager::OnUpdateDopeSheetObj(const AS_DopeSheetUpdateData& data)
{
    const int kind = int(data.m_kind);
    if (kind == 6)
        return;
    Guarded(
        [&]() -> bool {
            // The drawing comes first, since the selection and the tool context are then set up
            // for whatever drawing is current.
            auto refresh = [this] {
                RefreshCurrentDrawing();
                InitSelection();
                ChangeToolContext();
            };
            refresh();
            // This clears the selection and resets the tool, which is why many of the kinds below
            // set up the selection and context a second time. Kinds without a case get only the
            // shared part.
            ResetCurrentTool();
            switch (kind) {
            case 20:
                refresh();
                UpdatePenEditorIfNeeded();
                break;
            case 22:
            case 14:
            case 15:
                InitSelection();
                ChangeToolContext();
                break;
            case 9:
            case 2:
            case 27:
            case 24:
            case 5:
                refresh();
                break;
            case 16:
            case 1:
                // These kinds leave no current drawing, even though refresh has just taken one
                // from the cell iterator. Clearing the pointer here skips AdoptDrawing, so the
                // selection is cleared by hand.
                if (m_currentDrawing) {
                    m_currentDrawing = nullptr;
                    ClearSelection(false);
                }
                InitSelection();
                ChangeToolContext();
                break;
            default:
                break;
            }
            m_showStroke.reset();
            InvalidateView();
            return true;
        },
        false);
}

void DT_DrawingToolManager::OnUpdatePenstyleEditor(const OB_PenStyleUpdateData& data)
{
    if (!m_currentTool)
        return;
    Guarded(
        [&]() -> bool {
            DT_ToolContext& context = m_currentTool->GetCurrentToolContext();
            CopyGlobalPenStyle(context);
            m_currentTool->SetToolContext();
            // There may be no current pen, in which case a default one is used. Taking a copy also
            // means the calls below all work with the same values.
            const CPenStyle* pen = GR_GlobalPenStyleObservable.GetCurrentPen();
            const CPenStyle penStyle = pen ? *pen : CPenStyle();
            if (m_currentTool->SelectionExist()
                && (data.m_applyToSelection || (data.m_applyToText && m_currentToolId == kTextTool))) {
                m_currentTool->SetPenStyle(penStyle, data);
                if (GR_DrawingObj* drawing = context.GetDrawingObj())
                    drawing->UpdateModificationFlags();
                if (context.m_canvas)
                    context.m_canvas->Invalidate();
            }
            // The text tool takes the style even with nothing selected.
            if (m_currentToolId == kTextTool && data.m_applyToText)
                m_currentTool->SetPenStyle(penStyle, data);
            return true;
        },
        false);
}

void DT_DrawingToolManager::OnUpdateFontProperties(const OB_FontPropUpdateData& data)
{
    Guarded(
        [&]() -> bool {
            if (m_currentTool)
                m_currentTool->SetFontProperties(data);
            return true;
        },
        false);
}

void DT_DrawingToolManager::UpdatePenEditorIfNeeded()
{
    if (m_currentToolId != kSelectTool || !m_currentTool)
        return;
    RestoreSelection();
    if (auto* select = dynamic_cast<DT_SelectTool*>(m_currentTool))
        select->UpdatePenEditor();
}

void DT_DrawingToolManager::SelectToolCommand(ToolEnum id)
{
    Guarded(
        [&]() -> bool {
            // This manager becomes the current one before the tool is selected.
            SetCurrentToolManager(true);
            SelectTool(id);
            return true;
        },
        false);
}

void DT_DrawingToolManager::UpdateToolCommand(ToolEnum id, GUT_CmdUI* ui) const
{
    if (!ui)
        return;
    ui->SetEnabled(ToolShouldBeEnabled(id));
    // The tick needs both a matching tool id and a manager that is current or may show ticks
    // anyway, so another manager's menu state does not tick tools here.
    ui->SetCheck((IsCurrentToolManager() || DrawToolCanBeChecked()) && m_currentToolId == id, true);
}

void DT_DrawingToolManager::CycleGroup(unsigned index)
{
    Guarded(
        [&]() -> bool {
            // An index past the last group selects nothing, but the manager still becomes the
            // current one.
            if (index < m_toolGroups.size())
                CycleThroughToolGroupAndSelect(m_toolGroups[index]);
            SetCurrentToolManager(true);
            return true;
        },
        false);
}

// Each use defines a command handler and its menu update handler for one tool id, so both must
// also be declared in the class. The text tool is written out by hand because its command does
// more.
#define DT_TOOL_COMMAND(Name, Id)                                                                                      \
    void DT_DrawingToolManager::On##Name()                                                                             \
    {                                                                                                                  \
        SelectToolCommand(Id);                                                                                         \
    }                                                                                                                  \
    void DT_DrawingToolManager::OnUpdate##Name(GUT_CmdUI* i_cmdUI)                                                     \
    {                                                                                                                  \
        UpdateToolCommand(Id, i_cmdUI);                                                                                \
    }

DT_TOOL_COMMAND(SelectTool, kSelectTool)
DT_TOOL_COMMAND(ContourEditorTool, kContourEditorTool)
DT_TOOL_COMMAND(PerspectiveTool, kPerspectiveTool)
DT_TOOL_COMMAND(RepositionAllTool, kRepositionAllTool)
DT_TOOL_COMMAND(BrushTool, kBrushTool)
DT_TOOL_COMMAND(PencilTool, kPencilTool)
DT_TOOL_COMMAND(RectangleTool, kRectangleTool)
DT_TOOL_COMMAND(EllipseTool, kEllipseTool)
DT_TOOL_COMMAND(PolylineTool, kPolylineTool)
DT_TOOL_COMMAND(LineTool, kLineTool)
DT_TOOL_COMMAND(PaintTool, kPaintTool)
DT_TOOL_COMMAND(UnpaintTool, kUnpaintTool)
DT_TOOL_COMMAND(PaintUnpaintedTool, kPaintUnpaintedTool)
DT_TOOL_COMMAND(DropperTool, kDropperTool)
DT_TOOL_COMMAND(CloseGapTool, kCloseGapTool)
DT_TOOL_COMMAND(StrokeTool, kStrokeTool)
DT_TOOL_COMMAND(EditTextureTool, kEditTextureTool)
DT_TOOL_COMMAND(EraserTool, kEraserTool)
DT_TOOL_COMMAND(CutterTool, kCutterTool)
DT_TOOL_COMMAND(ScissorTool, kScissorTool)
DT_TOOL_COMMAND(ZoomTool, kZoomTool)
DT_TOOL_COMMAND(GrabberTool, kGrabberTool)

#undef DT_TOOL_COMMAND

void DT_DrawingToolManager::OnTextTool()
{
    SelectToolCommand(kTextTool);
    // A guard of its own, so the reset still runs if selecting the tool failed.
    Guarded(
        [&]() -> bool {
            ResetCurrentTool();
            return true;
        },
        false);
}

void DT_DrawingToolManager::OnUpdateTextTool(GUT_CmdUI* i_cmdUI)
{
    UpdateToolCommand(kTextTool, i_cmdUI);
}

void DT_DrawingToolManager::OnCycleSelect()
{
    // The numbers 0 to 4 in these five handlers are positions in m_toolGroups, so the groups must
    // be filled in the same order.
    CycleGroup(0);
}

void DT_DrawingToolManager::OnCycleBrush()
{
    CycleGroup(1);
}

void DT_DrawingToolManager::OnCyclePaint()
{
    CycleGroup(2);
}

void DT_DrawingToolManager::OnCycleEraser()
{
    CycleGroup(3);
}

void DT_DrawingToolManager::OnCycleZoom()
{
    CycleGroup(4);
}

void DT_DrawingToolManager::OnOneShotDropperTool()
{
    // A second call before the dropper is used switches it off again. OverrideTool then applies
    // the change at once, without waiting for the next pointer or key event.
    m_oneShotDropper = !m_oneShotDropper;
    Guarded([&]() -> bool { return OverrideTool(); }, false);
}

void DT_DrawingToolManager::OnUpdateOneShotDropperTool(GUT_CmdUI* i_cmdUI)
{
    if (!i_cmdUI)
        return;
    i_cmdUI->SetEnabled(!(m_currentToolId == kTextTool && TextToolIsTyping()));
    i_cmdUI->SetCheck(m_oneShotDropper, true);
}

void DT_DrawingToolManager::OnEndOverrideEraser()
{
    // Only the flag changes; unlike the dropper command, no OverrideTool call follows here.
    m_eraserNear = false;
}
