/*
 * Sends the mouse and keyboard input of the scene views to one current tool, and carries out the
 * edit commands those views share: path point copy and paste, keyframes, flips, camera choice and
 * display toggles. HandleToolMessage, OnKeyDown and OnKeyUp first let OverrideTool swap in a
 * temporary tool for the held keys, then call the tool with the shared SP_ToolContext.
 * SetCurrentView fills that context, so it has to run before input from another view arrives.
 * m_currentToolId keeps the chosen tool, while m_currentTool may be a temporary one and
 * m_previousTool the one it replaced. Model and selection changes come back as observer calls that
 * refresh the tools.
 */
#include "SP_ScenePlanningToolManager.h"

#include "AS_BaseLevelElement.h"
#include "AS_CameraLevelObj.h"
#include "AS_CellIterator.h"
#include "AS_DopeSheetNotifProxy.h"
#include "AS_PegLevelBase.h"
#include "AS_PegLevelObj.h"
#include "AS_SPCompositionOrder.h"
#include "C3DFunction.h"
#include "C3DFunctionPoint.h"
#include "CAnimationSetObj.h"
#include "CCanvas.h"
#include "CCatmullPoint.h"
#include "CDopeSheetObj.h"
#include "CFunctionBase.h"
#include "CGraphicOps.h"
#include "CPasteSpecialDlgIntr.h"
#include "CSceneViewInterface.h"
#include "CameraListWidgetIntr.h"
#include "DB_MemFile.h"
#include "DC_SetCurrentCameraCommand.h"
#include "DC_UpdateElementCommand.h"
#include "DC_UpdatePegCommand.h"
#include "DC_UpdateSplineCommand.h"
#include "DC_UpdateSplinePointCommand.h"
#include "GR_GraphicOpsCanvas.h"
#include "GUT_ActionTargetList.h"
#include "GUT_CmdUI.h"
#include "GUT_WaitCursorInterface.h"
#include "PL_Clipboard.h"
#include "PL_Keyboard.h"
#include "PR_Preferences.h"
#include "RM_CursorManagerInterface.h"
#include "SP_CanvasControlPointTool.h"
#include "SP_CanvasGrabberTool.h"
#include "SP_CanvasRotateTool.h"
#include "SP_CanvasScaleTool.h"
#include "SP_CanvasSelectTool.h"
#include "SP_CanvasShadowTool.h"
#include "SP_CanvasSkewTool.h"
#include "SP_CanvasTransformTool.h"
#include "SP_CanvasZoomTool.h"
#include "SP_CopyPaste.h"
#include "SP_Keyframe.h"
#include "SP_PickableObject.h"
#include "SP_SplinePointClipboardInfo.h"
#include "SP_ToolContext.h"
#include "TL_PasteSpecialDlgIntr.h"
#include "TL_TimelineCommHandlerQTIntr.h"
#include "UT_Command.h"
#include "UT_ComplexCommand.h"
#include "UT_FormatMessage.h"
#include "UT_LoadString.h"
#include "UT_MessageHandler.h"
#include "UT_UndoRedoManager.h"
#include "VL_View.h"

#include <QDebug>

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <optional>

namespace {

using Tool = SP_ScenePlanningToolManager::ToolEnum;

// The order in which the tools are made and destroyed.
constexpr Tool kCreationOrder[]
    = {Tool::kSelectTool, Tool::kTransformTool, Tool::kStaticTransformTool, Tool::kShadowTool, Tool::kRotateTool,
        Tool::kScaleTool, Tool::kSkewTool, Tool::kMotionTool, Tool::kZoomTool, Tool::kGrabberTool};

// The function-local static is built on first use, so a factory can be installed before a manager
// exists. It is shared by every manager, and while it is empty MakeTool goes straight to the
// built-in tools.
SP_ScenePlanningToolManager::ToolFactory& InstalledFactory()
{
    static SP_ScenePlanningToolManager::ToolFactory s_factory;
    return s_factory;
}

// Asks the installed factory first and falls back to the built-in class when the factory returns
// null, so a factory may replace a single tool and leave the others alone. kNoTool without a
// factory tool gives null, which InitPredefinedTools skips.
std::unique_ptr<SP_CanvasTool> MakeTool(Tool id)
{
    if (const SP_ScenePlanningToolManager::ToolFactory& factory = InstalledFactory())
        if (std::unique_ptr<SP_CanvasTool> tool = factory(id))
            return tool;
    switch (id) {
    case Tool::kSelectTool:
        return std::make_unique<SP_CanvasSelectTool>();
    // One class serves both transform ids. They differ only in the constructor flag, so a
    // dynamic_cast to SP_CanvasTransformTool, as in Flip, matches either.
    case Tool::kTransformTool:
        return std::make_unique<SP_CanvasTransformTool>(false);
    case Tool::kStaticTransformTool:
        return std::make_unique<SP_CanvasTransformTool>(true);
    case Tool::kRotateTool:
        return std::make_unique<SP_CanvasRotateTool>();
    case Tool::kScaleTool:
        return std::make_unique<SP_CanvasScaleTool>();
    case Tool::kSkewTool:
        return std::make_unique<SP_CanvasSkewTool>();
    case Tool::kMotionTool:
        return std::make_unique<SP_CanvasControlPointTool>();
    case Tool::kGrabberTool:
        return std::make_unique<SP_CanvasGrabberTool>();
    case Tool::kZoomTool:
        return std::make_unique<SP_CanvasZoomTool>();
    case Tool::kShadowTool:
        return std::make_unique<SP_CanvasShadowTool>();
    case Tool::kNoTool:
        break;
    }
    return nullptr;
}

} // namespace

// Compared with a squared distance in HandleToolMessage, so 9 stands for 3 units. A change here
// must be given as the square of the wanted distance.
float SP_ScenePlanningToolManager::_m_movementThreshold = 9.0f;

// Returns -1 for a tool outside the group, which CycleThroughToolGroupAndSelect takes as "start
// from the first member".
int SP_ScenePlanningToolManager::SP_ToolGroup::GetToolIndex(ToolEnum id) const
{
    for (size_t i = 0; i < m_members.size(); ++i)
        if (m_members[i] == id)
            return int(i);
    return -1;
}

// The index wraps round, so callers may count past the end: in a group of two, position 2 gives
// member 0 again. The empty test also keeps the modulo from dividing by zero.
SP_ScenePlanningToolManager::ToolEnum SP_ScenePlanningToolManager::SP_ToolGroup::GetToolAt(unsigned i) const
{
    return m_members.empty() ? kNoTool : m_members[i % m_members.size()];
}

// Tools are made once, in the manager's constructor, so a new factory affects managers built
// afterwards and leaves existing ones with the tools they have.
void SP_ScenePlanningToolManager::SetToolFactory(ToolFactory factory)
{
    InstalledFactory() = std::move(factory);
}

// Either pointer may be null, and each use of them is tested. The destructor goes back to both to
// unregister, so the animation set and the settings must outlive the manager. The members are set
// before InitPredefinedTools runs because it copies them into the tool context and SelectTool
// hands the settings to the first tool.
SP_ScenePlanningToolManager::SP_ScenePlanningToolManager(CAnimationSetObj* set, SPO_SettingsMgr* settings)
    : DT_ToolManager("ScenePlanningToolManager")
    , m_animationSet(set)
    , m_settings(settings)
    , m_copyPaste(std::make_unique<SP_CopyPaste>(set))
{
    SetupToolGroups();
    if (m_animationSet)
        m_animationSet->GetDopeSheetNotifProxy().AddObserver(this);
    AS_GlobalCellIteratorObservable().AddObserver(this);
    if (m_settings)
        m_settings->AddObserver(this);
    InitPredefinedTools();
    GUT_ActionTargetList::RegisterTarget(this);
    // The space bar is tracked only from the first time it is asked for:
    // asked now, a space pressed before the first event over a scene view
    // still gives the grabber.
    PL_Keyboard::IsSpacePressed();
}

// Unregisters first, so that no command or notification reaches a manager that is losing its
// tools. The two tool pointers do not own anything and are cleared before the map entries they
// point to go. Erasing by kCreationOrder fixes the order of destruction, and the context the tools
// work with is released after them.
SP_ScenePlanningToolManager::~SP_ScenePlanningToolManager()
{
    GUT_ActionTargetList::UnregisterTarget(this);
    if (m_animationSet)
        m_animationSet->GetDopeSheetNotifProxy().RemoveObserver(this);
    if (m_settings)
        m_settings->RemoveObserver(this);
    AS_GlobalCellIteratorObservable().RemoveObserver(this);
    m_currentTool = nullptr;
    m_previousTool = nullptr;
    for (Tool id : kCreationOrder)
        m_toolTypeData.m_tools.erase(id);
    m_toolTypeData.m_context.reset();
}

// OnCycleRotate addresses this group as index 0, and the order of the Append calls is the order of
// cycling.
void SP_ScenePlanningToolManager::SetupToolGroups()
{
    m_toolGroups.clear();
    m_toolGroups.emplace_back();
    m_toolGroups[0].Append(kRotateTool);
    m_toolGroups[0].Append(kSkewTool);
}

// Other methods dereference m_context without a test, so it must exist from here until the
// destructor ends. An id for which MakeTool gives null gets no map entry, and GetTool then reports
// it as missing.
void SP_ScenePlanningToolManager::InitPredefinedTools()
{
    for (Tool id : kCreationOrder)
        if (std::unique_ptr<SP_CanvasTool> tool = MakeTool(id))
            m_toolTypeData.m_tools[id] = std::move(tool);
    m_toolTypeData.m_context = std::make_unique<SP_ToolContext>();
    SP_ToolContext& context = *m_toolTypeData.m_context;
    context.m_animationSet = m_animationSet;
    context.m_undoManager = m_animationSet ? m_animationSet->GetUndoRedoManager() : nullptr;
    context.m_settings = m_settings;
    context.m_manager = this;
    // Comes last because SelectTool looks the tool up in the map filled above.
    SelectTool(kStaticTransformTool);
}

// Points the shared context at the view that input will come from. Setting the same view again
// changes nothing. With a null view the pointers are cleared but m_viewType keeps its last value,
// so code that needs a live view must test the pointers and not the type.
void SP_ScenePlanningToolManager::SetCurrentView(CSceneViewInterface* view)
{
    if (view == m_currentView)
        return;
    m_currentView = view;
    SP_ToolContext& context = *m_toolTypeData.m_context;
    if (!view) {
        context.m_viewParameters = nullptr;
        context.m_graphicOps = nullptr;
        context.m_canvas = nullptr;
        return;
    }
    context.m_viewParameters = view->GetViewParameters();
    // A view without parameters leaves the previous view type in place, here and in
    // m_currentViewType.
    if (context.m_viewParameters) {
        context.m_viewType = int(context.m_viewParameters->GetViewType());
        m_currentViewType = context.m_viewType;
    }
    context.m_graphicOps = view->GetGrOps();
    context.m_canvas = view->GetCanvas();
}

// The map keeps ownership; the caller gets a plain pointer, or null for an id that has no tool.
SP_CanvasTool* SP_ScenePlanningToolManager::GetTool(ToolEnum id) const
{
    const auto found = m_toolTypeData.m_tools.find(id);
    return found == m_toolTypeData.m_tools.end() ? nullptr : found->second.get();
}

// The cast gives null both when no canvas view has the focus and when the focused one is not a
// scene view.
CSceneViewInterface* SP_ScenePlanningToolManager::GetViewWithFocus() const
{
    return dynamic_cast<CSceneViewInterface*>(GetCanvasViewWithFocus());
}

// Refuses only when a drawing view has the focus. With no focused view, or one without parameters,
// the scene tools stay enabled.
bool SP_ScenePlanningToolManager::SceneToolShouldBeEnabled() const
{
    CCanvasViewInterface* focus = GetCanvasViewWithFocus();
    VL_View* view = focus ? focus->GetViewParameters() : nullptr;
    return !(view && view->GetViewType() == VL_ViewType::kDrawingView);
}

// The select tool is refused while one of the transform tools is the chosen one, so holding the
// command key does not swap it in there. The test reads m_currentToolId, which a temporary tool
// does not change.
bool SP_ScenePlanningToolManager::ToolShouldBeActive(ToolEnum id) const
{
    if (!GetTool(id))
        return false;
    if (id == kSelectTool)
        return m_currentToolId != kTransformTool && m_currentToolId != kStaticTransformTool;
    return true;
}

// Depends on the order of ToolEnum: an id outside kRotateTool to kMotionTool asks for all four
// functions, an id inside asks for its own. With the scale tool, for example, scale is true and
// the other three are false. A new enumerator placed inside the range would get no function at all
// unless it is added here.
void SP_ScenePlanningToolManager::HintApplyOnFunction(bool& motion, bool& scale, bool& rotation, bool& skew) const
{
    const bool all = m_currentToolId < kRotateTool || m_currentToolId > kMotionTool;
    motion = all || m_currentToolId == kMotionTool;
    scale = all || m_currentToolId == kScaleTool;
    rotation = all || m_currentToolId == kRotateTool;
    skew = all || m_currentToolId == kSkewTool;
}

// Makes the tool the chosen one and ends an override. The enter and exit calls are made only when
// the tool object really changes, so choosing the same tool again does not disturb it. A refused
// or missing tool still stores its id and leaves m_currentTool null, which is why users of that
// pointer test it.
bool SP_ScenePlanningToolManager::SelectTool(ToolEnum id)
{
    SP_CanvasTool* tool = ToolShouldBeActive(id) ? GetTool(id) : nullptr;
    const bool changed = tool != m_currentTool;
    if (changed && m_currentTool) {
        // Must run while m_currentTool is still the old tool, since ResetCurrentTool acts on that
        // member.
        ResetCurrentTool();
        m_currentTool->OnExitTool();
    }
    m_currentTool = tool;
    m_previousTool = tool;
    m_inOverrideMode = false;
    m_currentToolId = id;
    if (changed) {
        if (tool) {
            tool->SetSettingsMgr(m_settings);
            tool->OnEnterTool();
        }
        InvalidateAllViews();
    }
    return true;
}

// Matches the current tool to the modifier keys held now and returns true when it swapped or
// restored one. It is called at the start of each input handler, so it has to be cheap and
// harmless when the keys have not changed.
bool SP_ScenePlanningToolManager::OverrideTool()
{
    // A gesture in progress keeps its tool whatever keys change meanwhile. HandleToolMessage calls
    // this method again after the button goes up to catch up.
    if (m_currentTool && m_currentTool->InInteractiveMode())
        return false;
    const PL_Keyboard::Flags keys(true);
    const bool space = PL_Keyboard::IsSpacePressed();
    const bool control = keys.IsControlPressed();
    const bool command = keys.IsCommandPressed();
    const bool shift = keys.IsShiftPressed();
    const bool alternate = keys.IsAlternatePressed();
    // Control with space asks for zoom, space alone for the grabber, and command without control
    // or space for select. Alternate matters only for the grabber, and shift does not matter for
    // select. The first match wins.
    ToolEnum requested = kNoTool;
    if (control && space && !shift && !command)
        requested = kZoomTool;
    else if (space && !control && !alternate && !shift && !command)
        requested = kGrabberTool;
    else if (command && !control && !space)
        requested = kSelectTool;

    if (requested != kNoTool && ToolShouldBeActive(requested)) {
        SP_CanvasTool* tool = GetTool(requested);
        if (tool == m_currentTool)
            return false;
        m_inOverrideMode = true;
        // The replaced tool is told of an override and not of an exit, so it can tell being set
        // aside from being left. m_currentToolId stays as it is, which is what allows the way back
        // below.
        m_previousTool = m_currentTool;
        if (m_previousTool)
            m_previousTool->OnEnterOverride();
        m_currentTool = tool;
        tool->SetSettingsMgr(m_settings);
        InvalidateAllViews();
        return true;
    }
    // Reached when the keys ask for no tool, or for one that is refused. SelectTool goes back to
    // the chosen id, and on the way resets and exits the temporary tool and enters the chosen one.
    if (m_inOverrideMode) {
        if (m_previousTool)
            m_previousTool->OnExitOverride();
        SelectTool(m_currentToolId);
        InvalidateAllViews();
        m_inOverrideMode = false;
        return true;
    }
    return false;
}

// Selects the next usable member. In the group of rotate and skew, with rotate chosen and this
// manager current, the search starts at 1 and tries one candidate, skew. From skew it starts at 2,
// which wraps to rotate. When another tool manager is current the search starts at the chosen
// member itself, so the first call brings back the last used tool.
void SP_ScenePlanningToolManager::CycleThroughToolGroupAndSelect(const SP_ToolGroup& group)
{
    const unsigned size = group.GetSize();
    if (size == 0)
        return;
    const int index = group.GetToolIndex(m_currentToolId);
    unsigned start = 0;
    unsigned candidates = size;
    if (index >= 0) {
        start = unsigned(index);
        if (IsCurrentToolManager()) {
            start += 1;
            // One candidate fewer, so that the search does not come round to the tool it started
            // from.
            candidates = size - 1;
        }
    }
    for (unsigned i = 0; i < candidates; ++i) {
        const ToolEnum id = group.GetToolAt(start + i);
        if (ToolShouldBeActive(id)) {
            SelectTool(id);
            return;
        }
    }
}

// A view that has not been set is null and is passed over, so this may be called at any stage of
// setting up, as the constructor does through SelectTool.
void SP_ScenePlanningToolManager::InvalidateAllViews()
{
    for (CSceneViewInterface* view : {m_topView, m_sideView, m_cameraView})
        if (view)
            view->InvalidateCanvas();
}

void SP_ScenePlanningToolManager::NotifyForNewSelection()
{
    AS_CellIteratorObserverData data;
    data.m_kind = AS_CellIteratorObserverData::kSelectionChanged;
    data.m_value = -1;
    AS_GlobalCellIteratorObservable().UpdateAllObserver(this, data);
}

// Lets the object under the point choose how the tool selects it. A miss, or having no current
// view, empties the selection. Observers are told in either case, after the selection has been
// made.
void SP_ScenePlanningToolManager::PerformPicking(
    SP_ToolContext&, SP_CanvasTool* tool, const UT_Point& point, bool aroundPoint)
{
    if (!tool)
        return;
    SP_PickableObject* picked = m_currentView ? m_currentView->PerformPicking(point, aroundPoint) : nullptr;
    if (picked)
        picked->PerformSelection(tool);
    else
        tool->SetEmptySelection();
    tool->NotifyForNewSelection();
}

// Runs the body and returns its result, or the given fallback when it throws, so an exception from
// a tool does not travel into the event code that called the manager. Thrown string literals need
// a handler of their own because they are not std::exception objects.
template <class Body, class Result> Result SP_ScenePlanningToolManager::Guarded(Body body, Result failed)
{
    try {
        return body();
    } catch (const char* what) {
        RecoverFromToolFailure(what ? what : "unknown error");
    } catch (const std::exception& error) {
        RecoverFromToolFailure(error.what());
    } catch (...) {
        RecoverFromToolFailure("unknown error");
    }
    return failed;
}

// Runs inside a catch handler of Guarded, where another exception would escape, so the reset and
// the redraw are each caught separately and a failure in one does not prevent the other. The tool
// is reset before the message is shown, so the broken gesture is over by then. The message is the
// translated text followed by the reason in brackets, such as "(unknown error)".
void SP_ScenePlanningToolManager::RecoverFromToolFailure(const char* what)
{
    qDebug() << "scene tool failed:" << what;
    try {
        ResetCurrentTool();
    } catch (...) {
        // A tool that cannot even reset is left as it is.
    }
    try {
        InvalidateAllViews();
    } catch (...) { }
    UT_String text = UT_LoadString(UT_String(u"IDS_SPT_TOOL_FAILED"), "SPT_Strings");
    text += UT_String(u" (");
    text += UT_String(what);
    text += UT_String(u")");
    UT_ErrorMessage(text);
}

// Gives one mouse message to the current tool. False means that the message was not delivered: no
// tool, playback running, incomplete data or an exception. A move below the threshold is held back
// from the tool but still returns true.
bool SP_ScenePlanningToolManager::HandleToolMessage(DrawingViewToolMessage message, PL_Keyboard::Flags flags,
    const UT_Point* points, float* pressures, int count, const PL_Window&)
{
    return Guarded(
        [&]() -> bool {
            // Samples the keys at the time of the message, so a tool swap does not depend on a key
            // event having reached this manager. It comes before the playback test and therefore
            // happens during playback too.
            OverrideTool();
            if (!m_currentTool || m_playing)
                return false;
            // Every kind reads the first point, a move also the last one.
            if (count < 1 || !points || !pressures) {
                // A release that never arrives whole still ends the gesture.
                if ((message == kLButtonUp || message == kLButtonDblClk) && m_currentTool->InInteractiveMode()) {
                    // The call at the top refused to swap tools because the gesture was still
                    // open. Once the tool has been reset, OverrideTool is asked again so that keys
                    // pressed or released meanwhile take effect.
                    ResetCurrentTool();
                    OverrideTool();
                }
                return false;
            }
            SP_ToolContext& context = *m_toolTypeData.m_context;
            // Declared outside the test so that the binding to the canvas surface lasts until the
            // body returns and covers the tool call below. Without a view, graphic operations or a
            // canvas the tool is still called, but with no binding.
            std::optional<GR_GraphicOpsCanvas> binding;
            if (m_currentView) {
                CGraphicOps* ops = m_currentView->GetGrOps();
                CCanvas* canvas = m_currentView->GetCanvas();
                if (ops && canvas)
                    binding.emplace(*ops, canvas->GetSurface());
            }
            // Holds back moves until the pointer has left the point of the last press, so a shaky
            // click does not become a drag. After a press at (100, 100), a move to (103, 100)
            // gives 9, which is not above the threshold; (103, 101) gives 10 and counts. Once set,
            // m_moved stays set until the next press, even if the pointer returns.
            if (message == kMouseMove && !m_moved) {
                const UT_Point& last = points[count - 1];
                const float dx = float(last.x) - float(m_buttonDownPoint.x);
                const float dy = float(last.y) - float(m_buttonDownPoint.y);
                if (dx * dx + dy * dy > _m_movementThreshold)
                    m_moved = true;
            }
            SP_CanvasTool* tool = m_currentTool;
            switch (message) {
            case kLButtonDown:
                // Set before the tool is called, so the distance test of the following moves
                // starts from this press and not from the one before.
                m_moved = false;
                m_buttonDownPoint = points[0];
                tool->OnLButtonDown(context, flags, points[0], pressures[0]);
                break;
            case kLButtonUp:
                tool->OnLButtonUp(context, flags, points[0]);
                // The gesture may have ended with this release, so keys that changed during the
                // drag are applied now.
                OverrideTool();
                break;
            case kMouseMove:
                if (m_moved)
                    tool->OnMouseMove(context, flags, points, pressures, unsigned(count));
                break;
            case kLButtonDblClk:
                tool->OnLButtonDblClk(context, flags, points[0]);
                break;
            case kRButtonUp:
                tool->OnRButtonUp(context, flags, points[0]);
                break;
            default:
                break;
            }
            // Moves made while the grabber or zoom tool is chosen do not invalidate the views from
            // here. The test reads the chosen id, so a grabber borrowed with the space bar from
            // another tool still does.
            if (!(message == kMouseMove && (m_currentToolId == kGrabberTool || m_currentToolId == kZoomTool)))
                InvalidateAllViews();
            return true;
        },
        false);
}

// Acts on whichever tool is current, a temporary one included. It needs the context but no current
// view.
void SP_ScenePlanningToolManager::ResetCurrentTool()
{
    if (m_currentTool)
        m_currentTool->ResetTool(*m_toolTypeData.m_context);
}

// During a gesture the tool picks its cursor from the point alone. Otherwise the view is searched
// around the point, and the tool decides by what was found, which may be nothing. Without a tool,
// or during playback, the arrow is shown.
void SP_ScenePlanningToolManager::SetCurrentCursor(const UT_Point& point)
{
    Guarded(
        [&]() -> bool {
            if (!m_currentView)
                return false;
            int cursor = SP_CanvasTool::kArrowCursor;
            SP_ToolContext& context = *m_toolTypeData.m_context;
            if (m_currentTool && !m_playing) {
                if (m_currentTool->InInteractiveMode())
                    cursor = m_currentTool->GetInteractiveCursor(context, point);
                else
                    cursor = m_currentTool->GetCursor(context, m_currentView->PerformPicking(point, true));
            }
            if (RM_CursorManagerInterface* cursors = RM_CursorManagerInterface::m_instance)
                cursors->ChangeCursor(RM_CursorManagerInterface::Cursor(cursor), m_currentView->GetWindow());
            return true;
        },
        false);
}

// The override comes first, so a key that swaps tools is then offered to the swapped-in tool. The
// views are invalidated only when the tool reports that it used the key.
bool SP_ScenePlanningToolManager::OnKeyDown(PL_Keyboard::Key key, bool autoRepeat, const UT_String&)
{
    return Guarded(
        [&]() -> bool {
            OverrideTool();
            if (m_currentTool && m_currentTool->OnKeyDown(*m_toolTypeData.m_context, key, autoRepeat)) {
                InvalidateAllViews();
                return true;
            }
            return false;
        },
        false);
}

// Key releases go to a tool only while a transform tool is the chosen one. The views are
// invalidated whether or not the release was used, since letting go of a key may have restored a
// tool.
bool SP_ScenePlanningToolManager::OnKeyUp(PL_Keyboard::Key key)
{
    return Guarded(
        [&]() -> bool {
            OverrideTool();
            bool handled = false;
            if ((m_currentToolId == kTransformTool || m_currentToolId == kStaticTransformTool) && m_currentTool)
                handled = m_currentTool->OnKeyUp(*m_toolTypeData.m_context, key);
            InvalidateAllViews();
            return handled;
        },
        false);
}

// While the flag is set HandleToolMessage drops mouse input and SetCurrentCursor shows the arrow.
// Key handling does not look at it.
void SP_ScenePlanningToolManager::OnInteractivePlaybackStart()
{
    m_playing = true;
}

void SP_ScenePlanningToolManager::OnInteractivePlaybackStop()
{
    m_playing = false;
}

// During an override the replaced tool is refreshed as well, with true as the second argument, so
// it is up to date with the scene when it comes back.
void SP_ScenePlanningToolManager::RefreshTools()
{
    SP_ToolContext& context = *m_toolTypeData.m_context;
    if (m_currentTool)
        m_currentTool->Refresh(context, false);
    if (m_inOverrideMode && m_previousTool)
        m_previousTool->Refresh(context, true);
}

bool SP_ScenePlanningToolManager::EffectSelected() const
{
    return AS_GlobalCellIteratorObservable().GetSelectionType() == AS_CellIterator::kEffectSelection;
}

// Settings changes ask nothing of the tools here; ToggleSetting invalidates the views itself when
// its caller wants that.
void SP_ScenePlanningToolManager::OnUpdateSPSettings(const SPO_SettingsUpdateData&) { }

// Scene-planning changes refresh the tools whatever their kind, timing changes only when cells
// were changed or removed. The notice sent before a scene change is dropped first, so that its
// category cannot let it through.
void SP_ScenePlanningToolManager::OnUpdateDopeSheetObj(const AS_DopeSheetUpdateData& data)
{
    if (data.m_kind == AS_DopeSheetUpdateData::kBeforeCurrentSceneChanged)
        return;
    const bool timing = data.m_category == AS_DopeSheetUpdateData::kTimingCategory
        && (data.m_kind == AS_DopeSheetUpdateData::kCellsChanged
            || data.m_kind == AS_DopeSheetUpdateData::kCellsRemoved);
    if (timing || data.m_category == AS_DopeSheetUpdateData::kScenePlanningCategory)
        RefreshTools();
}

// A changed selection can change the tool itself, while a move in time or a new document only
// refreshes the tools.
void SP_ScenePlanningToolManager::OnUpdateCellIterator(const AS_CellIteratorObserverData& data)
{
    switch (data.m_kind) {
    case AS_CellIteratorObserverData::kSelectionChanged: {
        SP_CanvasTool* before = m_currentTool;
        // With an effect selected the static transform tool gives way to the shadow tool, and back
        // again without one, so the two act as one choice for the user. This is skipped during an
        // override because SelectTool would end it.
        if (!m_inOverrideMode) {
            ToolEnum id = m_currentToolId;
            if (EffectSelected() && id == kStaticTransformTool)
                id = kShadowTool;
            else if (!EffectSelected() && id == kShadowTool)
                id = kStaticTransformTool;
            SelectTool(id);
        }
        OverrideTool();
        RefreshTools();
        // Compares the tool before and after both possible swaps, the one by selection and the one
        // by keys.
        if (m_currentTool != before)
            InvalidateAllViews();
        break;
    }
    case AS_CellIteratorObserverData::kCurrentCellMoved:
    case AS_CellIteratorObserverData::kNewDocument:
    case AS_CellIteratorObserverData::kPlaybackAdvanced:
    case AS_CellIteratorObserverData::kPlaybackJumped:
    case AS_CellIteratorObserverData::kPlaybackStopped:
        RefreshTools();
        break;
    default:
        break;
    }
}

// The common path of the tool commands. Rotate and skew pass true for needsSceneTools and do
// nothing while a drawing view has the focus. OverrideTool follows the choice because modifier
// keys may still be held when the command arrives, and they then apply on top of the new tool.
void SP_ScenePlanningToolManager::ToolCommand(ToolEnum id, bool needsSceneTools)
{
    if (needsSceneTools && !SceneToolShouldBeEnabled())
        return;
    SetCurrentToolManager(true);
    SelectTool(id);
    OverrideTool();
    InvalidateAllViews();
}

// The item is checked only if this manager is the current one, the tool is usable and the scene
// tools are enabled. The static transform item also stands for the shadow tool, in line with
// OnStaticTransformTool, which picks one of the two by selection.
void SP_ScenePlanningToolManager::UpdateToolCommand(GUT_CmdUI* cmdUI, ToolEnum id) const
{
    if (!cmdUI)
        return;
    const bool enabled = SceneToolShouldBeEnabled();
    cmdUI->SetEnabled(enabled);
    bool chosen = m_currentToolId == id;
    if (id == kStaticTransformTool)
        chosen = m_currentToolId == kStaticTransformTool || m_currentToolId == kShadowTool;
    cmdUI->SetCheck(IsCurrentToolManager() && ToolShouldBeActive(m_currentToolId) && enabled && chosen, true);
}

void SP_ScenePlanningToolManager::UpdateViewToolCommand(GUT_CmdUI* cmdUI) const
{
    if (cmdUI)
        cmdUI->SetCheck(
            IsCurrentToolManager() && (m_currentToolId == kGrabberTool || m_currentToolId == kZoomTool), true);
}

void SP_ScenePlanningToolManager::OnSceneSelectTool()
{
    ToolCommand(kSelectTool, false);
}

void SP_ScenePlanningToolManager::OnUpdateSceneSelectTool(GUT_CmdUI* cmdUI)
{
    UpdateToolCommand(cmdUI, kSelectTool);
}

void SP_ScenePlanningToolManager::OnTransformTool()
{
    ToolCommand(kTransformTool, false);
}

void SP_ScenePlanningToolManager::OnUpdateTransformTool(GUT_CmdUI* cmdUI)
{
    UpdateToolCommand(cmdUI, kTransformTool);
}

// Makes the same choice as OnUpdateCellIterator, so choosing the command with an effect already
// selected goes directly to the shadow tool.
void SP_ScenePlanningToolManager::OnStaticTransformTool()
{
    ToolCommand(EffectSelected() ? kShadowTool : kStaticTransformTool, false);
}

void SP_ScenePlanningToolManager::OnUpdateStaticTransformTool(GUT_CmdUI* cmdUI)
{
    UpdateToolCommand(cmdUI, kStaticTransformTool);
}

void SP_ScenePlanningToolManager::OnRotateTool()
{
    ToolCommand(kRotateTool, true);
}

void SP_ScenePlanningToolManager::OnUpdateRotateTool(GUT_CmdUI* cmdUI)
{
    UpdateToolCommand(cmdUI, kRotateTool);
}

void SP_ScenePlanningToolManager::OnScaleTool()
{
    ToolCommand(kScaleTool, false);
}

void SP_ScenePlanningToolManager::OnUpdateScaleTool(GUT_CmdUI* cmdUI)
{
    UpdateToolCommand(cmdUI, kScaleTool);
}

void SP_ScenePlanningToolManager::OnSkewTool()
{
    ToolCommand(kSkewTool, true);
}

void SP_ScenePlanningToolManager::OnUpdateSkewTool(GUT_CmdUI* cmdUI)
{
    UpdateToolCommand(cmdUI, kSkewTool);
}

void SP_ScenePlanningToolManager::OnMotionTool()
{
    ToolCommand(kMotionTool, false);
}

void SP_ScenePlanningToolManager::OnUpdateMotionTool(GUT_CmdUI* cmdUI)
{
    UpdateToolCommand(cmdUI, kMotionTool);
}

void SP_ScenePlanningToolManager::OnSceneGrabberTool()
{
    ToolCommand(kGrabberTool, false);
}

void SP_ScenePlanningToolManager::OnUpdateSceneGrabberTool(GUT_CmdUI* cmdUI)
{
    UpdateViewToolCommand(cmdUI);
}

void SP_ScenePlanningToolManager::OnSceneZoomTool()
{
    ToolCommand(kZoomTool, false);
}

void SP_ScenePlanningToolManager::OnUpdateSceneZoomTool(GUT_CmdUI* cmdUI)
{
    UpdateViewToolCommand(cmdUI);
}

// The order matters: cycling asks IsCurrentToolManager to decide between bringing back the last
// used tool and moving on. Made current first, the manager would skip past the tool the user had
// last.
void SP_ScenePlanningToolManager::OnCycleRotate()
{
    CycleThroughToolGroupAndSelect(m_toolGroups[0]);
    SetCurrentToolManager(true);
}

// The edit commands of the scene views.

namespace {

AS_CellIterator& GlobalIterator()
{
    return AS_GlobalCellIteratorObservable();
}

UT_String Text(const char* id, const char* table)
{
    return UT_LoadString(UT_String(id), table);
}

void SetText(GUT_CmdUI* cmdUI, const char* id)
{
    cmdUI->SetText(Text(id, "SPT_Strings"));
}

// Gives 0 for a null peg or one without a motion path, so callers need no test of their own.
// as_const picks the read-only overload of GetPointList.
int PointCount(AS_PegLevelBase* peg)
{
    C3DFunction* path = peg ? peg->GetPegMotionPath() : nullptr;
    return path ? int(std::as_const(*path).GetPointList().size()) : 0;
}

// The callers keep the result in a local for the length of their work. It is null without a cursor
// manager, which is harmless since they only hold it.
std::unique_ptr<GUT_WaitCursorInterface> WaitCursor()
{
    RM_CursorManagerInterface* cursors = RM_CursorManagerInterface::m_instance;
    return cursors ? cursors->SetWaitCursor() : nullptr;
}

} // namespace

// Tests both the selection type and the pointer, so that after a true result
// GetSelectedSplinePoint may be dereferenced at once, as AddKeyframe does.
bool SP_ScenePlanningToolManager::PointSelected() const
{
    const AS_CellIterator& iterator = GlobalIterator();
    return iterator.GetSelectionType() == AS_CellIterator::kSplinePointSelection
        && iterator.GetSelectedSplinePoint() != nullptr;
}

// The old list is disconnected first so that its signal no longer reaches this manager. A null
// list just detaches; a new one is filled at once.
void SP_ScenePlanningToolManager::SetCameraList(CameraListWidgetIntr* list)
{
    if (m_cameraList)
        disconnect(m_cameraList, nullptr, this, nullptr);
    m_cameraList = list;
    if (!list)
        return;
    connect(list, SIGNAL(selectionChanged()), this, SLOT(OnSelectionChangedCameraList()));
    OnDropdownCameraList();
}

// Points the three views at the camera without changing which camera the scene has as current;
// that is done by the command in OnSelectionChangedCameraList. A null camera is ignored.
void SP_ScenePlanningToolManager::SetCurrentCamera(AS_CameraLevelObj* camera)
{
    if (!camera)
        return;
    for (CSceneViewInterface* view : {m_cameraView, m_topView, m_sideView})
        if (VL_View* parameters = view ? view->GetViewParameters() : nullptr)
            parameters->SetCamera(camera);
    OnDropdownCameraList();
    InvalidateAllViews();
}

// With a path point selected, writes the peg's values at that point as a record in a clipboard
// format of its own; otherwise the copy goes to SP_CopyPaste. The separate format is how paste
// tells a point from cells.
void SP_ScenePlanningToolManager::copy()
{
    AS_CellIterator& iterator = GlobalIterator();
    AS_PegLevelBase* peg = iterator.GetCurrentPegLevelBasePtr();
    C3DFunctionPoint* point = PointSelected() ? iterator.GetSelectedSplinePoint() : nullptr;
    if (!peg || !point) {
        m_copyPaste->Copy();
        return;
    }
    const std::unique_ptr<GUT_WaitCursorInterface> wait = WaitCursor();
    // A key free in time lies between frames, where the path's last sampling
    // put it: its values are read there.
    if (C3DFunction* path = peg->GetPegMotionPath(); path && path->IsDirty())
        path->DiscretizeCurve(false);
    // A point's frame counts from the start of its peg, while the value getters take scene frames:
    // point frame 4 on a peg starting at 10 is read at 14. It stays a double because a point may
    // lie between frames.
    const double f = point->m_frame + peg->GetStartFrame();
    SP_SplinePointClipboardInfo info;
    const C3DPoint position = peg->GetPegMotionPathValueAt(f);
    // The peg's offsets are added here, and PastePointMotion subtracts those of the target peg. An
    // x of 2 with offset 3 is stored as 5, and on a peg with offset 1 becomes 4, so both points
    // end up at the same place once offsets are counted.
    info.m_x = float(position.GetX() + peg->GetOffsetEW());
    info.m_y = float(position.GetY() + peg->GetOffsetNS());
    info.m_z = float(position.GetZ() + peg->GetOffsetFB());
    const C3DPoint pivot = peg->GetPegPivotPointValueAt(f, false);
    info.m_pivotX = pivot.GetX();
    info.m_pivotY = pivot.GetY();
    info.m_pivotZ = pivot.GetZ();
    info.m_rotation = float(peg->GetPegRotationAngleValueAt(f));
    info.m_scaleEW = float(peg->GetPegScaleEWValueAt(f));
    info.m_scaleNS = float(peg->GetPegScaleNSValueAt(f));
    if (C3DFunction* path = peg->GetPegMotionPath()) {
        // The path itself is searched in peg time, so the start frame is taken off again. When
        // there is no key there, or the point is not a CCatmullPoint, the three curve values keep
        // the defaults of the record.
        const int16_t number = path->GetKeyPointNumber(f - peg->GetStartFrame());
        if (number >= 0)
            if (auto* catmull = dynamic_cast<CCatmullPoint*>(path->GetFunctionPoint(number))) {
                info.m_tension = catmull->GetTension();
                info.m_continuity = catmull->GetContinuity();
                info.m_bias = catmull->GetBias();
            }
    }
    const auto bytes = info.ToBytes();
    DB_MemFile file;
    file.Write(bytes.data(), uint32_t(bytes.size()));
    file.Reset();
    PL_Clipboard::SetData(file, PL_Clipboard::GetSplinePointClipboardFormat());
}

void SP_ScenePlanningToolManager::updateCopy(GUT_CmdUI* cmdUI)
{
    if (!cmdUI)
        return;
    if (PointSelected() && GlobalIterator().GetCurrentPegLevelBasePtr()) {
        cmdUI->SetEnabled(true);
        SetText(cmdUI, "IDS_SPT_COPY_POINT");
        return;
    }
    const bool can = m_copyPaste->CanCopy();
    cmdUI->SetEnabled(can);
    if (can)
        cmdUI->SetText(Text("IDS_DS_COPY_CELLS", "DS_Strings"));
    else
        SetText(cmdUI, "IDS_SPT_COPY_NOTHING");
}

// The copy must come before the delete, since it reads the values of the point. True tells
// PerformDelete that the point is removed as part of a cut.
void SP_ScenePlanningToolManager::cut()
{
    if (PointSelected() && GlobalIterator().GetCurrentPegLevelBasePtr()) {
        const std::unique_ptr<GUT_WaitCursorInterface> wait = WaitCursor();
        copy();
        PerformDelete(true);
        return;
    }
    m_copyPaste->Cut();
}

void SP_ScenePlanningToolManager::updateCut(GUT_CmdUI* cmdUI)
{
    if (!cmdUI)
        return;
    AS_CellIterator& iterator = GlobalIterator();
    AS_PegLevelBase* peg = iterator.GetCurrentPegLevelBasePtr();
    if (PointSelected() && peg) {
        const int index = iterator.GetSelectedSplinePointIndex();
        // The first and last points of a path cannot be cut. With four points, indexes 1 and 2
        // pass; with two points none does. IsDeletePossible keeps the same rule.
        const bool inside = index > 0 && index < PointCount(peg) - 1;
        cmdUI->SetEnabled(inside);
        SetText(cmdUI, inside ? "IDS_SPT_CUT_POINT" : "IDS_SPT_CUT_NOTHING");
        return;
    }
    const bool can = m_copyPaste->CanCut();
    cmdUI->SetEnabled(can);
    if (can)
        cmdUI->SetText(Text("IDS_DS_CUT_CELLS", "DS_Strings"));
    else
        SetText(cmdUI, "IDS_SPT_CUT_NOTHING");
}

// A point record takes precedence over cells when the clipboard offers it.
void SP_ScenePlanningToolManager::paste()
{
    if (PL_Clipboard::IsDataAvailable(PL_Clipboard::GetSplinePointClipboardFormat()))
        PerformPastePoint(nullptr);
    else
        m_copyPaste->Paste(false, nullptr, true);
}

void SP_ScenePlanningToolManager::updatePaste(GUT_CmdUI* cmdUI)
{
    if (!cmdUI)
        return;
    if (PL_Clipboard::IsDataAvailable(PL_Clipboard::GetSplinePointClipboardFormat())) {
        // Asks m_previousTool because that is the tool PerformPastePoint will use. Outside an
        // override it is the current tool; during one it is the tool that was set aside.
        const bool can = m_previousTool && m_previousTool->CanPerformPastePoint();
        cmdUI->SetEnabled(can);
        SetText(cmdUI, can ? "IDS_SPT_PASTE_POINT" : "IDS_SPT_PASTE_NOTHING");
        return;
    }
    const bool can = m_copyPaste->CanPaste();
    cmdUI->SetEnabled(can);
    if (can)
        cmdUI->SetText(Text("IDS_DS_PASTE_CELLS", "DS_Strings"));
    else
        SetText(cmdUI, "IDS_SPT_PASTE_NOTHING");
}

// The type of the dialog decides what is pasted: the timeline dialog means cells, anything else a
// point. A dialog of neither known type casts to null and so pastes like a call without a dialog.
void SP_ScenePlanningToolManager::OnEditPasteSpecial(UT_Dialog* dialog)
{
    if (!dialog) {
        PerformPastePoint(nullptr);
        return;
    }
    if (auto* timeline = dynamic_cast<TL_PasteSpecialDlgIntr*>(dialog)) {
        m_copyPaste->Paste(true, timeline, true);
        return;
    }
    PerformPastePoint(dynamic_cast<CPasteSpecialDlgIntr*>(dialog));
}

void SP_ScenePlanningToolManager::OnUpdateEditPasteSpecial(GUT_CmdUI* cmdUI)
{
    if (!cmdUI)
        return;
    // The probe takes the label and state that updatePaste sets, so that only the enabled state is
    // passed on and the item keeps its own text.
    GUT_CmdUI probe;
    updatePaste(&probe);
    cmdUI->SetEnabled(probe.IsEnabled());
}

void SP_ScenePlanningToolManager::OnEditPasteSpecialAgain()
{
    m_copyPaste->Paste(true, nullptr, true);
}

void SP_ScenePlanningToolManager::OnUpdateEditPasteSpecialAgain(GUT_CmdUI* cmdUI)
{
    if (cmdUI)
        cmdUI->SetEnabled(m_copyPaste->CanPaste());
}

// Pastes the clipboard's point record through m_previousTool. The spec says which parts of the
// record are wanted and comes from the dialog if there is one, otherwise from the tool. Anything
// other than 1 from Exec pastes nothing.
void SP_ScenePlanningToolManager::PerformPastePoint(CPasteSpecialDlgIntr* dialog)
{
    AS_CellIterator& iterator = GlobalIterator();
    SP_SplinePointPasteSpec spec;
    if (dialog) {
        C3DFunctionPoint* point = PointSelected() ? iterator.GetSelectedSplinePoint() : nullptr;
        dialog->SetPars(&spec, iterator.GetCurrentPegLevelBasePtr(), point && point->GetLockedInTime());
        if (dialog->Exec() != 1)
            return;
    } else if (m_previousTool) {
        m_previousTool->GetPasteSpecs(spec);
    }
    DB_MemFile file;
    if (!m_previousTool || !PL_Clipboard::GetData(file, PL_Clipboard::GetSplinePointClipboardFormat()))
        return;
    // Any process may have put the record there: anything but 48 bytes of
    // finite numbers pastes nothing.
    if (file.GetLength() != SP_SplinePointClipboardInfo::kSize)
        return;
    std::array<char, SP_SplinePointClipboardInfo::kSize> bytes {};
    file.Reset();
    file.Read(bytes.data(), uint32_t(bytes.size()));
    const std::optional<SP_SplinePointClipboardInfo> info
        = SP_SplinePointClipboardInfo::FromBytes(bytes.data(), bytes.size());
    if (!info)
        return;
    // The tool also learns whether a dialog was used, since the spec alone does not show where it
    // came from.
    m_previousTool->PerformPastePoint(*m_toolTypeData.m_context, *info, dialog != nullptr, spec);
}

namespace {

// Adds the command to the group, or runs it at once as its own step.
void AddOrRun(CAnimationSetObj* set, UT_ComplexCommand* group, std::unique_ptr<UT_Command> command)
{
    if (group) {
        // The group takes over ownership, so the pointer is released to it and the command runs
        // when the group does.
        group->AddCommand(command.release());
        return;
    }
    // ExecuteCommand gets a borrowed pointer and the command is destroyed on return, unlike
    // AddUndo, which is handed ownership elsewhere. Without an undo manager the command is dropped
    // without being run.
    if (UT_UndoRedoManager* undo = set ? set->GetUndoRedoManager() : nullptr)
        undo->ExecuteCommand(command.get(), UT_LoadString(UT_String(u"IDS_SPT_PASTE_POINT"), "SPT_Strings"));
}

// A missing function counts as having no key, with the same -1.
int16_t KeyNumber(CFunctionBase* function, double time)
{
    return function ? function->GetKeyPointNumber(time) : int16_t(-1);
}

} // namespace

// Moves the point on the axes the spec asks for and leaves the others as they are. With only x
// wanted, a position of (5, 6, 7), an offset of 1 on that axis and a point at (0, 2, 3), the
// result is (4, 2, 3). The point keeps its frame.
void SP_ScenePlanningToolManager::PastePointMotion(UT_ComplexCommand* group, C3DPoint position,
    SP_SplinePointPasteSpec& spec, AS_PegLevelBase* peg, C3DFunctionPoint* point)
{
    CDopeSheetObj* scene = m_animationSet ? m_animationSet->GetCurrentDopeSheet() : nullptr;
    auto* level = dynamic_cast<AS_DopeSheetLevelObj*>(peg);
    if (!scene || !peg || !point || !level || !(spec.m_motionX || spec.m_motionY || spec.m_motionZ))
        return;
    DC_UpdateSplinePointCommand::splinePointData_t data;
    data.m_point = point->GetPointNumber();
    data.m_frame = point->m_frame;
    const C3DPoint& now = point->m_position;
    data.m_position = C3DPoint(spec.m_motionX ? float(position.GetX() - peg->GetOffsetEW()) : now.GetX(),
        spec.m_motionY ? float(position.GetY() - peg->GetOffsetNS()) : now.GetY(),
        spec.m_motionZ ? float(position.GetZ() - peg->GetOffsetFB()) : now.GetZ());
    AddOrRun(m_animationSet, group,
        std::make_unique<DC_UpdateSplinePointCommand>(
            m_animationSet, level->GetLevelId(), DC_UpdateSplinePointCommand::kPosition, false, data, scene->GetId()));
}

// Needs a group, unlike its neighbours, because it can produce up to three commands, and run one
// by one they would be separate undo steps.
void SP_ScenePlanningToolManager::PastePointMotionProperties(UT_ComplexCommand* group, SP_SplinePointClipboardInfo info,
    SP_SplinePointPasteSpec& spec, AS_PegLevelBase* peg, C3DFunctionPoint* point)
{
    CDopeSheetObj* scene = m_animationSet ? m_animationSet->GetCurrentDopeSheet() : nullptr;
    auto* level = dynamic_cast<AS_DopeSheetLevelObj*>(peg);
    if (!group || !scene || !peg || !point || !level)
        return;
    const struct
    {
        bool set;
        DC_UpdateSplinePointCommand::enSplinePointDataType kind;
        float value;
    } parts[] = {{spec.m_tension, DC_UpdateSplinePointCommand::kTension, info.m_tension},
        {spec.m_continuity, DC_UpdateSplinePointCommand::kContinuity, info.m_continuity},
        {spec.m_bias, DC_UpdateSplinePointCommand::kBias, info.m_bias}};
    for (const auto& part : parts) {
        if (!part.set)
            continue;
        // Position and frame are filled with the point's present values, so the record is complete
        // although one property is being changed.
        DC_UpdateSplinePointCommand::splinePointData_t data;
        data.m_point = point->GetPointNumber();
        data.m_frame = point->m_frame;
        data.m_position = point->m_position;
        data.m_value = part.value;
        group->AddCommand(new DC_UpdateSplinePointCommand(
            m_animationSet, level->GetLevelId(), part.kind, false, data, scene->GetId()));
    }
}

void SP_ScenePlanningToolManager::PastePointPivot(UT_ComplexCommand* group, C3DPoint pivot,
    SP_SplinePointPasteSpec& spec, AS_PegLevelBase* peg, C3DFunctionPoint* point)
{
    CDopeSheetObj* scene = m_animationSet ? m_animationSet->GetCurrentDopeSheet() : nullptr;
    auto* level = dynamic_cast<AS_DopeSheetLevelObj*>(peg);
    if (!scene || !peg || !point || !level || !spec.m_pivot)
        return;
    DC_UpdateSplineCommand::unSplineData_t data;
    // The command takes a scene frame, but keys are looked up in peg time: a point at 4 on a peg
    // starting at 10 gives frame 14, with the key searched at 4. The rotation and scale pastes
    // below do the same.
    data.m_frame = int(point->m_frame) + peg->GetStartFrame();
    data.m_point = pivot;
    C3DFunction* function = peg->GetPegPivotPoint();
    data.m_key = function ? function->GetKeyPointNumber(point->m_frame) : int16_t(-1);
    AddOrRun(m_animationSet, group,
        std::make_unique<DC_UpdateSplineCommand>(
            m_animationSet, level->GetLevelId(), DC_UpdateSplineCommand::kPivot, data, scene->GetId()));
}

void SP_ScenePlanningToolManager::PastePointRotation(UT_ComplexCommand* group, float rotation,
    SP_SplinePointPasteSpec& spec, AS_PegLevelBase* peg, C3DFunctionPoint* point)
{
    CDopeSheetObj* scene = m_animationSet ? m_animationSet->GetCurrentDopeSheet() : nullptr;
    auto* level = dynamic_cast<AS_DopeSheetLevelObj*>(peg);
    if (!scene || !peg || !point || !level || !spec.m_rotation)
        return;
    DC_UpdateSplineCommand::unSplineData_t data;
    data.m_frame = int(point->m_frame) + peg->GetStartFrame();
    data.m_value = rotation;
    data.m_key = KeyNumber(peg->GetPegRotationAngle(), point->m_frame);
    AddOrRun(m_animationSet, group,
        std::make_unique<DC_UpdateSplineCommand>(
            m_animationSet, level->GetLevelId(), DC_UpdateSplineCommand::kRotation, data, scene->GetId()));
}

void SP_ScenePlanningToolManager::PastePointScale(UT_ComplexCommand* group, float scaleEW, float scaleNS,
    SP_SplinePointPasteSpec& spec, AS_PegLevelBase* peg, C3DFunctionPoint* point)
{
    CDopeSheetObj* scene = m_animationSet ? m_animationSet->GetCurrentDopeSheet() : nullptr;
    auto* level = dynamic_cast<AS_DopeSheetLevelObj*>(peg);
    if (!scene || !peg || !point || !level || !(spec.m_scaleEW || spec.m_scaleNS))
        return;
    DC_UpdateSplineCommand::unSplineData_t data;
    data.m_frame = int(point->m_frame) + peg->GetStartFrame();
    // The two scale functions can have their keys at different times, so each is searched
    // separately. Both values are filled in, and the kind chosen below tells the command which of
    // them is meant.
    data.m_keyEW = KeyNumber(peg->GetPegScaleEW(), point->m_frame);
    data.m_keyNS = KeyNumber(peg->GetPegScaleNS(), point->m_frame);
    data.m_valueEW = scaleEW;
    data.m_valueNS = scaleNS;
    const DC_UpdateSplineCommand::enSplineDataType kind = spec.m_scaleEW && spec.m_scaleNS
        ? DC_UpdateSplineCommand::kScale
        : spec.m_scaleEW ? DC_UpdateSplineCommand::kScaleEW
                         : DC_UpdateSplineCommand::kScaleNS;
    AddOrRun(m_animationSet, group,
        std::make_unique<DC_UpdateSplineCommand>(m_animationSet, level->GetLevelId(), kind, data, scene->GetId()));
}

// A selected point is deleted by the motion tool whichever tool is current, because it owns that
// operation. Other selections go to the timeline, except whole levels and an empty selection,
// which are left alone.
void SP_ScenePlanningToolManager::PerformDelete(bool fromCut)
{
    AS_CellIterator& iterator = GlobalIterator();
    if (PointSelected()) {
        if (auto* tool = dynamic_cast<SP_CanvasControlPointTool*>(GetTool(kMotionTool)))
            tool->DeleteControlPoint(*m_toolTypeData.m_context, fromCut);
        return;
    }
    if (!iterator.IsWholeLevelsSelection() && !iterator.IsEmptySelection() && m_timelineHandler)
        m_timelineHandler->OnDelete();
}

// Answers for path points only; OnUpdateClear asks the timeline about cells separately.
bool SP_ScenePlanningToolManager::IsDeletePossible() const
{
    if (!PointSelected())
        return false;
    const int index = GlobalIterator().GetSelectedSplinePointIndex();
    return index > 0 && index < PointCount(GlobalIterator().GetCurrentPegLevelBasePtr()) - 1;
}

void SP_ScenePlanningToolManager::OnClear()
{
    PerformDelete(false);
}

// Unlike OnClear, leaves a cell selection untouched when no point is selected.
void SP_ScenePlanningToolManager::OnDeleteSplinePoint()
{
    if (PointSelected())
        PerformDelete(false);
}

void SP_ScenePlanningToolManager::OnUpdateClear(GUT_CmdUI* cmdUI)
{
    if (!cmdUI)
        return;
    const AS_CellIterator& iterator = GlobalIterator();
    const bool cells = !iterator.IsWholeLevelsSelection() && !iterator.IsEmptySelection() && m_timelineHandler
        && m_timelineHandler->IsDeletePossible();
    const bool enabled = (PointSelected() && IsDeletePossible()) || cells;
    cmdUI->SetEnabled(enabled);
    SetText(cmdUI, enabled ? "IDS_SPT_DELETE_POINT" : "IDS_SPT_DELETE_NOTHING");
}

void SP_ScenePlanningToolManager::selectAll()
{
    if (m_timelineHandler)
        m_timelineHandler->OnSelectAll();
}

void SP_ScenePlanningToolManager::updateSelectAll(GUT_CmdUI* cmdUI)
{
    if (cmdUI)
        cmdUI->SetEnabled(true);
}

void SP_ScenePlanningToolManager::deselect()
{
    if (m_timelineHandler)
        m_timelineHandler->OnDeselectAll();
}

void SP_ScenePlanningToolManager::updateDeselect(GUT_CmdUI* cmdUI)
{
    if (!cmdUI)
        return;
    if (m_timelineHandler)
        m_timelineHandler->OnUpdateDeselectAll(cmdUI);
    else
        cmdUI->SetEnabled(false);
}

// Steps from the selected point, or enters the path from one end if none is selected. On a path of
// five points, next gives 1 - 1 = 0, the first, and previous gives -1 + 5 = 4, the last.
void SP_ScenePlanningToolManager::NavigateSplinePoints(int delta)
{
    AS_CellIterator& iterator = GlobalIterator();
    AS_PegLevelBase* peg = iterator.GetCurrentPegLevelBasePtr();
    AS_DopeSheetLevelObj* level = iterator.GetCurrentLevelPtr();
    const int count = PointCount(peg);
    if (delta == 0 || !peg || !level || count == 0)
        return;
    int index = 0;
    if (PointSelected())
        index = iterator.GetSelectedSplinePointIndex() + delta;
    else
        index = delta > 0 ? delta - 1 : delta + count;
    // A step past either end stays on the end.
    index = std::clamp(index, 0, count - 1);
    // The frame is saved and set again after the selection, so stepping along the path leaves the
    // current time where it was. Observers are told only after both, and so see the final state.
    const int frame = iterator.GetCurrentFrame();
    iterator.SelectSplinePoint(level, index);
    iterator.SetCurrentFrame(frame);
    AS_CellIteratorObserverData data;
    data.m_kind = AS_CellIteratorObserverData::kSelectionChanged;
    data.m_value = -1;
    AS_GlobalCellIteratorObservable().UpdateAllObserver(nullptr, data);
}

void SP_ScenePlanningToolManager::OnNextSplinePoint()
{
    NavigateSplinePoints(1);
}

void SP_ScenePlanningToolManager::OnPreviousSplinePoint()
{
    NavigateSplinePoints(-1);
}

// A selected peg is enough here, because NavigateSplinePoints then enters the path from its end.
// With a point selected there must be one before it.
void SP_ScenePlanningToolManager::OnUpdatePreviousSplinePoint(GUT_CmdUI* cmdUI)
{
    if (!cmdUI)
        return;
    const AS_CellIterator& iterator = GlobalIterator();
    cmdUI->SetEnabled(iterator.GetSelectionType() == AS_CellIterator::kPegSelection
        || (PointSelected() && iterator.GetSelectedSplinePointIndex() > 0));
}

void SP_ScenePlanningToolManager::OnUpdateNextSplinePoint(GUT_CmdUI* cmdUI)
{
    if (!cmdUI)
        return;
    const AS_CellIterator& iterator = GlobalIterator();
    AS_PegLevelBase* peg = iterator.GetCurrentPegLevelBasePtr();
    cmdUI->SetEnabled(iterator.GetSelectionType() == AS_CellIterator::kPegSelection
        || (PointSelected() && peg && iterator.GetSelectedSplinePointIndex() < PointCount(peg) - 1));
}

// The chosen tool decides which functions get a key: select and transform take all four, rotate,
// scale, skew and motion their own. With the remaining tools, the static transform among them,
// nothing happens.
void SP_ScenePlanningToolManager::AddKeyframe(bool left, bool right)
{
    bool motion = false, rotation = false, scale = false, skew = false;
    switch (m_currentToolId) {
    case kSelectTool:
    case kTransformTool:
        motion = rotation = scale = skew = true;
        break;
    case kRotateTool:
        rotation = true;
        break;
    case kScaleTool:
        scale = true;
        break;
    case kSkewTool:
        skew = true;
        break;
    case kMotionTool:
        motion = true;
        break;
    default:
        break;
    }
    if (!(motion || rotation || scale || skew))
        return;
    AS_CellIterator& iterator = GlobalIterator();
    int frame = iterator.GetCurrentFrame();
    // With a point selected the key goes to the point's frame and not to the current one: point
    // frame 4 on a peg starting at 10 gives 14. A point that is not locked in time is refused.
    if (motion && PointSelected()) {
        C3DFunctionPoint* point = iterator.GetSelectedSplinePoint();
        AS_PegLevelBase* peg = iterator.GetCurrentPegLevelBasePtr();
        if (!point->GetLockedInTime() || !peg)
            return;
        frame = int(point->m_frame) + peg->GetStartFrame();
    }
    const int position = iterator.GetCurrentLevelIdx(AS_COVisIdx::kAllGroup).GetIndex();
    std::unique_ptr<UT_ComplexCommand> command = SP_Keyframe::AddKeyFrame(m_animationSet, frame, position, false, left,
        right, motion, rotation, scale, skew, false, false, PR_Preferences::GetInstance().m_createConstantKeyFrame);
    UT_UndoRedoManager* undo = m_animationSet ? m_animationSet->GetUndoRedoManager() : nullptr;
    // An empty command would leave an undo step that does nothing, so it is dropped. Otherwise the
    // undo manager takes ownership.
    if (command && !command->IsEmpty() && undo)
        undo->AddUndo(command.release(), UT_String("Add Keyframe"));
}

void SP_ScenePlanningToolManager::OnAddLeftKeyframe()
{
    AddKeyframe(true, false);
}

void SP_ScenePlanningToolManager::OnAddRightKeyframe()
{
    AddKeyframe(false, true);
}

void SP_ScenePlanningToolManager::OnAddBothKeyframe()
{
    AddKeyframe(true, true);
}

void SP_ScenePlanningToolManager::OnUpdateAddLeftKeyframe(GUT_CmdUI* cmdUI)
{
    if (cmdUI)
        cmdUI->SetEnabled(true);
}

void SP_ScenePlanningToolManager::OnUpdateAddRightKeyframe(GUT_CmdUI* cmdUI)
{
    if (cmdUI)
        cmdUI->SetEnabled(true);
}

void SP_ScenePlanningToolManager::OnUpdateAddBothKeyframe(GUT_CmdUI* cmdUI)
{
    if (cmdUI)
        cmdUI->SetEnabled(true);
}

// Takes one of three routes: a current drawing level is flipped by its own command, a transform
// tool flips its selection, and otherwise the sign of the peg's scale is changed by a key at the
// current frame.
void SP_ScenePlanningToolManager::Flip(bool horizontal)
{
    AS_CellIterator& iterator = GlobalIterator();
    CDopeSheetObj* scene = m_animationSet ? m_animationSet->GetCurrentDopeSheet() : nullptr;
    UT_UndoRedoManager* undo = m_animationSet ? m_animationSet->GetUndoRedoManager() : nullptr;
    if (!scene || !undo)
        return;
    SP_ToolContext& context = *m_toolTypeData.m_context;
    if (AS_BaseLevelElement* element = iterator.GetCurrentBaseLevelElementPtr()) {
        // The command lives on the stack, which is enough because ExecuteCommand only borrows it.
        DC_UpdateElementCommand command(m_animationSet, static_cast<AS_DopeSheetLevelObj*>(element)->GetLevelId(),
            horizontal ? DC_UpdateElementCommand::kFlipHorizontal : DC_UpdateElementCommand::kFlipVertical, {},
            scene->GetId());
        undo->ExecuteCommand(&command, command.GetLabel());
        return;
    }
    if (m_currentToolId == kTransformTool || m_currentToolId == kStaticTransformTool) {
        // A horizontal flip goes to the transform tool without a test. A vertical one goes there
        // only if each selected level is a peg or has a peg as parent; one other level sends the
        // flip on to the scale key below.
        bool pegsOnly = true;
        if (!horizontal) {
            AS_SPCompositionOrder* order = iterator.GetCompositionOrder();
            for (int32_t index : iterator.GetAbsoluteSelection().GetLevels()) {
                AS_DopeSheetLevelObj* object
                    = order ? order->GetLevelVisiblePtr(iterator.GetSelectionGroup(), index) : nullptr;
                if (!object
                    || (!dynamic_cast<AS_PegLevelObj*>(object)
                        && !dynamic_cast<AS_PegLevelObj*>(order->GetParent(object))))
                    pegsOnly = false;
            }
        }
        if (horizontal || pegsOnly) {
            // The current tool may be a temporary one despite the chosen id. The cast then fails
            // and nothing is flipped.
            if (auto* transform = dynamic_cast<SP_CanvasTransformTool*>(m_currentTool))
                transform->FlipSelection(context, horizontal, !horizontal);
            return;
        }
    }
    AS_PegLevelObj* pegLevel = iterator.GetCurrentPegLevelPtr();
    AS_PegLevelBase* peg = pegLevel ? pegLevel->AsPegLevel() : nullptr;
    if (!peg)
        return;
    const int f = iterator.GetCurrentFrame();
    // The negated value at the current frame becomes the key: a scale of 1.5 is keyed as -1.5, and
    // a second flip at the same frame brings back 1.5.
    const double value = -(horizontal ? peg->GetPegScaleEWValueAt(f) : peg->GetPegScaleNSValueAt(f));
    const int t = f - peg->GetStartFrame();
    CFunctionBase* current = horizontal ? peg->GetPegScaleEW() : peg->GetPegScaleNS();
    if (!current)
        return;
    // The edit is made on a duplicate, so the peg's own function stays unchanged until the command
    // replaces it and undo has something to return to.
    std::unique_ptr<CFunctionBase> function(current->Duplicate(true));
    // A key already at this time is changed in place; otherwise one is added, with its kind taken
    // from the preferences.
    const int16_t key = function->GetKeyPointNumber(t);
    if (key >= 0) {
        double v = value;
        double at = t;
        function->MovePoint(key, v, at);
    } else {
        const PR_Preferences& preferences = PR_Preferences::GetInstance();
        function->AddPoint(preferences.m_useLinearSpline, preferences.m_createConstantKeyFrame, t, value, true);
    }
    // A flip on the cycle's last frame keeps the key it set there: snapping
    // that key back onto the one before would undo the flip.
    const bool lastFrame = peg->GetPegDuration() == t + 1;
    // The scale change and the adjustment of the peg's start and duration share a group, so one
    // undo takes back both. The adjustment may be null when there is nothing to fix.
    auto group = std::make_unique<UT_ComplexCommand>();
    Execute(m_animationSet, peg, std::move(function),
        horizontal ? DC_UpdatePegCommand::kScaleEW : DC_UpdatePegCommand::kScaleNS, lastFrame, group.get());
    if (std::unique_ptr<UT_Command> fix = DC_UpdatePegCommand::fixPegStartNDuration(peg, t, m_animationSet))
        group->AddCommand(fix.release());
    if (!group->IsEmpty())
        undo->AddUndo(
            group.release(), Text(horizontal ? "IDS_SC_FLIP_HORIZONTAL" : "IDS_SC_FLIP_VERTICAL", "SceneCmd_Strings"));
}

void SP_ScenePlanningToolManager::OnElementFlipHorizontal()
{
    Flip(true);
}

void SP_ScenePlanningToolManager::OnElementFlipVertical()
{
    Flip(false);
}

void SP_ScenePlanningToolManager::UpdateFlip(GUT_CmdUI* cmdUI) const
{
    if (!cmdUI)
        return;
    const AS_CellIterator& iterator = GlobalIterator();
    const bool element = iterator.GetCurrentBaseLevelElementPtr() != nullptr;
    // The canvas in the context is null when no scene view is current. A peg can then be flipped
    // only with tools other than the two transform tools, whose flip works on the view's
    // selection.
    const bool sceneView = m_toolTypeData.m_context->m_canvas != nullptr;
    const bool peg = iterator.GetCurrentPegLevelPtr() != nullptr
        && ((m_currentToolId != kTransformTool && m_currentToolId != kStaticTransformTool) || sceneView);
    cmdUI->SetEnabled(element || peg);
}

void SP_ScenePlanningToolManager::OnUpdateElementFlipHorizontal(GUT_CmdUI* cmdUI)
{
    UpdateFlip(cmdUI);
}

void SP_ScenePlanningToolManager::OnUpdateElementFlipVertical(GUT_CmdUI* cmdUI)
{
    UpdateFlip(cmdUI);
}

// Rebuilds the list and m_cameraRows together, so that entry i of one belongs to row i of the
// other; an insertion into one without the other would make a choice pick the wrong camera. The
// scene's default camera takes the first row.
void SP_ScenePlanningToolManager::OnDropdownCameraList()
{
    m_cameraRows.clear();
    if (!m_cameraList)
        return;
    m_cameraList->clear();
    CDopeSheetObj* scene = m_animationSet ? m_animationSet->GetCurrentDopeSheet() : nullptr;
    if (!scene)
        return;
    if (AS_CameraLevelObj* camera = scene->GetDefaultCamera()) {
        m_cameraList->insertItem(camera->GetDecoratedLevelName());
        m_cameraRows.push_back(camera->GetLevelId());
    }
    // Walks the levels with a copy of the shared iterator, so listing the cameras does not move
    // the user's selection.
    AS_CellIterator iterator(GlobalIterator());
    if (iterator.BeginVisibleFullIteration(true)) {
        do {
            if (AS_CameraLevelObj* camera = iterator.GetCurrentCameraLevelPtr()) {
                m_cameraList->insertItem(camera->GetDecoratedLevelName());
                m_cameraRows.push_back(camera->GetLevelId());
            }
        } while (iterator.NextLevel());
    }
    // Row 0 stays chosen when the scene has no current camera or it is not in the list.
    int row = 0;
    const AS_CameraLevelObj* current = scene->GetCurrentCamera();
    for (size_t i = 0; i < m_cameraRows.size(); ++i)
        if (current && m_cameraRows[i] == current->GetLevelId())
            row = int(i);
    if (!m_cameraRows.empty())
        m_cameraList->setCurrentItem((unsigned long)row);
}

// The row is checked against m_cameraRows because the widget may report no row or one from an
// older filling. Choosing the camera that is already current ends here too, so filling the list
// does not create an undo step.
void SP_ScenePlanningToolManager::OnSelectionChangedCameraList()
{
    CDopeSheetObj* scene = m_animationSet ? m_animationSet->GetCurrentDopeSheet() : nullptr;
    UT_UndoRedoManager* undo = m_animationSet ? m_animationSet->GetUndoRedoManager() : nullptr;
    const int row = m_cameraList ? m_cameraList->currentItem() : -1;
    if (!scene || !undo || row < 0 || row >= int(m_cameraRows.size()))
        return;
    // Rows hold level ids and not pointers, so a camera removed since the list was filled is
    // looked up as null and ignored.
    AS_CameraLevelObj* chosen = scene->FindCamera(m_cameraRows[size_t(row)]);
    AS_CameraLevelObj* current = scene->GetCurrentCamera();
    if (!chosen || chosen == current)
        return;
    // The id of the camera before the change is passed for undo; a default id stands for "none".
    DC_SetCurrentCameraCommand command(
        m_animationSet, scene->GetId(), current ? current->GetLevelId() : DopeSheetLevelId(), chosen->GetLevelId());
    undo->ExecuteCommand(&command, command.GetLabel());
}

// The default camera is left out, and OnUpdateSelectCurrentCamera disables the command for it. The
// frame is put back after selecting, so the current time does not move.
void SP_ScenePlanningToolManager::OnSelectCurrentCamera()
{
    CDopeSheetObj* scene = m_animationSet ? m_animationSet->GetCurrentDopeSheet() : nullptr;
    AS_CameraLevelObj* camera = scene ? scene->GetCurrentCamera() : nullptr;
    if (!camera || camera == scene->GetDefaultCamera())
        return;
    AS_CellIterator& iterator = GlobalIterator();
    const int frame = iterator.GetCurrentFrame();
    iterator.SetSelection(camera);
    iterator.SetCurrentFrame(frame);
    NotifyForNewSelection();
}

void SP_ScenePlanningToolManager::OnUpdateSelectCurrentCamera(GUT_CmdUI* cmdUI)
{
    CDopeSheetObj* scene = m_animationSet ? m_animationSet->GetCurrentDopeSheet() : nullptr;
    AS_CameraLevelObj* camera = scene ? scene->GetCurrentCamera() : nullptr;
    if (cmdUI)
        cmdUI->SetEnabled(camera && camera != scene->GetDefaultCamera());
}

// Reads the setting and writes back its opposite through the two member pointers, so both must
// belong to the same setting. The views are invalidated only on request.
void SP_ScenePlanningToolManager::ToggleSetting(
    bool (SPO_SettingsMgr::*get)() const, void (SPO_SettingsMgr::*set)(bool), bool invalidate)
{
    if (!m_settings)
        return;
    (m_settings->*set)(!(m_settings->*get)());
    if (invalidate)
        InvalidateAllViews();
}

// The label is put together from an action and an item, and the action names what the next click
// would do: onText is used while the setting is on. With checkMenu false the item is left
// unchecked and the text alone shows the state.
void SP_ScenePlanningToolManager::UpdateToggle(GUT_CmdUI* cmdUI, bool on, const char* onText, const char* offText,
    const char* table, const char* item, const char* itemTable, bool checkMenu) const
{
    if (!cmdUI)
        return;
    cmdUI->SetEnabled(true);
    cmdUI->SetText(UT_FormatMessage(Text(on ? onText : offText, table), Text(item, itemTable)));
    cmdUI->SetCheck(checkMenu && on, false);
}

namespace {
// The order counts: entry 0 is passed as the text for "on", so a setting that is on offers to
// hide.
constexpr const char* kShowHide[] = {"IDS_COMMON_SHOWHIDE_HIDE", "IDS_COMMON_SHOWHIDE_SHOW"};
constexpr const char* kLocalizable = "Localizable";
} // namespace

void SP_ScenePlanningToolManager::OnShowAllPegs()
{
    ToggleSetting(&SPO_SettingsMgr::DisplayAllPegs, &SPO_SettingsMgr::SetDisplayAllPegs, true);
}

void SP_ScenePlanningToolManager::OnUpdateShowAllPegs(GUT_CmdUI* cmdUI)
{
    if (cmdUI) {
        cmdUI->SetEnabled(true);
        cmdUI->SetCheck(m_settings && m_settings->DisplayAllPegs(), true);
    }
}

// Writes the command and its update method for a display setting from one line. The handler names
// are pasted together from Command, so they must match the declarations in the class. Both use the
// same getter, which keeps the label in step with the toggle.
#define SP_TOGGLE(Command, Getter, Setter, Item)                                                                       \
    void SP_ScenePlanningToolManager::On##Command()                                                                    \
    {                                                                                                                  \
        ToggleSetting(&SPO_SettingsMgr::Getter, &SPO_SettingsMgr::Setter, true);                                       \
    }                                                                                                                  \
    void SP_ScenePlanningToolManager::OnUpdate##Command(GUT_CmdUI* cmdUI)                                              \
    {                                                                                                                  \
        UpdateToggle(cmdUI, m_settings && m_settings->Getter(), kShowHide[0], kShowHide[1], kLocalizable, Item,        \
            "SceneUI_Strings", true);                                                                                  \
    }

SP_TOGGLE(ShowPegGhosts, DisplayPegGhosts, SetDisplayPegGhosts, "IDS_VIEWPEGS_GHOSTS")
SP_TOGGLE(ShowPivotPath, DisplayPivotPath, SetDisplayPivotPath, "IDS_VIEWPEGS_PIVOTPATH")
SP_TOGGLE(ShowElementsArms, ShowElementArms, SetShowElementArms, "IDS_VIEWPEGS_ARMS")
SP_TOGGLE(ShowFrames, DisplayPegTicks, SetDisplayPegTicks, "IDS_VIEWPEGS_FRAMES")
#undef SP_TOGGLE

void SP_ScenePlanningToolManager::OnShowPegGhostsMenu()
{
    OnShowPegGhosts();
}

// The Menu variants run the same command as their counterparts above and differ in passing false
// for checkMenu.
void SP_ScenePlanningToolManager::OnUpdateShowPegGhostsMenu(GUT_CmdUI* cmdUI)
{
    UpdateToggle(cmdUI, m_settings && m_settings->DisplayPegGhosts(), kShowHide[0], kShowHide[1], kLocalizable,
        "IDS_VIEWPEGS_GHOSTS", "SceneUI_Strings", false);
}

void SP_ScenePlanningToolManager::OnShowPivotPathMenu()
{
    OnShowPivotPath();
}

void SP_ScenePlanningToolManager::OnUpdateShowPivotPathMenu(GUT_CmdUI* cmdUI)
{
    UpdateToggle(cmdUI, m_settings && m_settings->DisplayPivotPath(), kShowHide[0], kShowHide[1], kLocalizable,
        "IDS_VIEWPEGS_PIVOTPATH", "SceneUI_Strings", false);
}

void SP_ScenePlanningToolManager::OnShowElementsArmsMenu()
{
    OnShowElementsArms();
}

void SP_ScenePlanningToolManager::OnUpdateShowElementsArmsMenu(GUT_CmdUI* cmdUI)
{
    UpdateToggle(cmdUI, m_settings && m_settings->ShowElementArms(), kShowHide[0], kShowHide[1], kLocalizable,
        "IDS_VIEWPEGS_ARMS", "SceneUI_Strings", false);
}

void SP_ScenePlanningToolManager::OnDisableAllEffects()
{
    ToggleSetting(&SPO_SettingsMgr::DisableAllEffects, &SPO_SettingsMgr::SetDisableAllEffects, true);
}

// The setting says that effects are disabled, so the texts run the other way round: while it is
// on, the action offered is to enable.
void SP_ScenePlanningToolManager::OnUpdateDisableAllEffects(GUT_CmdUI* cmdUI)
{
    UpdateToggle(cmdUI, m_settings && m_settings->DisableAllEffects(), "IDS_COMMON_ENABLEDISABLE_ENABLE",
        "IDS_COMMON_ENABLEDISABLE_DISABLE", kLocalizable, "IDS_VIEWEFFECTS_EFFECTSENABLEDISABLE", "FXUI_Strings", true);
}

// Passes false, so unlike the other toggles this one does not invalidate the views.
void SP_ScenePlanningToolManager::OnPegOnlyMode()
{
    ToggleSetting(&SPO_SettingsMgr::IsPegOnlyMode, &SPO_SettingsMgr::SetPegOnlyMode, false);
}

// While the mode is on the label offers to turn it off, and the check mark shows that it is on.
void SP_ScenePlanningToolManager::OnUpdatePegOnlyMode(GUT_CmdUI* cmdUI)
{
    UpdateToggle(cmdUI, m_settings && m_settings->IsPegOnlyMode(), "IDS_COMMON_TURNONOFF_OFF",
        "IDS_COMMON_TURNONOFF_ON", kLocalizable, "IDS_TOOLSPEG_PEGONLYMODE", "SPT_Strings", true);
}
