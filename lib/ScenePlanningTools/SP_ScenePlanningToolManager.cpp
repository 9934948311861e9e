#include "SP_ScenePlanningToolManager.h"

#include "AS_CellIterator.h"
#include "AS_DopeSheetNotifProxy.h"
#include "CAnimationSetObj.h"
#include "CCanvas.h"
#include "CGraphicOps.h"
#include "CSceneViewInterface.h"
#include "GR_GraphicOpsCanvas.h"
#include "GUT_ActionTargetList.h"
#include "GUT_CmdUI.h"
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
#include "SP_PickableObject.h"
#include "SP_ToolContext.h"
#include "UT_LoadString.h"
#include "UT_MessageHandler.h"
#include "VL_View.h"

#include <QDebug>

#include <exception>
#include <optional>

namespace {

using Tool = SP_ScenePlanningToolManager::ToolEnum;

// The order in which the tools are made and destroyed.
constexpr Tool kCreationOrder[]
    = {Tool::kSelectTool, Tool::kTransformTool, Tool::kStaticTransformTool, Tool::kShadowTool, Tool::kRotateTool,
        Tool::kScaleTool, Tool::kSkewTool, Tool::kMotionTool, Tool::kZoomTool, Tool::kGrabberTool};

SP_ScenePlanningToolManager::ToolFactory& InstalledFactory()
{
    static SP_ScenePlanningToolManager::ToolFactory s_factory;
    return s_factory;
}

std::unique_ptr<SP_CanvasTool> MakeTool(Tool id)
{
    if (const SP_ScenePlanningToolManager::ToolFactory& factory = InstalledFactory())
        if (std::unique_ptr<SP_CanvasTool> tool = factory(id))
            return tool;
    switch (id) {
    case Tool::kSelectTool:
        return std::make_unique<SP_CanvasSelectTool>();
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

float SP_ScenePlanningToolManager::_m_movementThreshold = 9.0f;

int SP_ScenePlanningToolManager::SP_ToolGroup::GetToolIndex(ToolEnum id) const
{
    for (size_t i = 0; i < m_members.size(); ++i)
        if (m_members[i] == id)
            return int(i);
    return -1;
}

SP_ScenePlanningToolManager::ToolEnum SP_ScenePlanningToolManager::SP_ToolGroup::GetToolAt(unsigned i) const
{
    return m_members.empty() ? kNoTool : m_members[i % m_members.size()];
}

void SP_ScenePlanningToolManager::SetToolFactory(ToolFactory factory)
{
    InstalledFactory() = std::move(factory);
}

SP_ScenePlanningToolManager::SP_ScenePlanningToolManager(CAnimationSetObj* set, SPO_SettingsMgr* settings)
    : DT_ToolManager("ScenePlanningToolManager")
    , m_animationSet(set)
    , m_settings(settings)
{
    SetupToolGroups();
    if (m_animationSet)
        m_animationSet->GetDopeSheetNotifProxy().AddObserver(this);
    AS_GlobalCellIteratorObservable().AddObserver(this);
    if (m_settings)
        m_settings->AddObserver(this);
    InitPredefinedTools();
    GUT_ActionTargetList::RegisterTarget(this);
}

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

void SP_ScenePlanningToolManager::SetupToolGroups()
{
    m_toolGroups.clear();
    m_toolGroups.emplace_back();
    m_toolGroups[0].Append(kRotateTool);
    m_toolGroups[0].Append(kSkewTool);
}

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
    SelectTool(kStaticTransformTool);
}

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
    if (context.m_viewParameters) {
        context.m_viewType = int(context.m_viewParameters->GetViewType());
        m_currentViewType = context.m_viewType;
    }
    context.m_graphicOps = view->GetGrOps();
    context.m_canvas = view->GetCanvas();
}

SP_CanvasTool* SP_ScenePlanningToolManager::GetTool(ToolEnum id) const
{
    const auto found = m_toolTypeData.m_tools.find(id);
    return found == m_toolTypeData.m_tools.end() ? nullptr : found->second.get();
}

CSceneViewInterface* SP_ScenePlanningToolManager::GetViewWithFocus() const
{
    return dynamic_cast<CSceneViewInterface*>(GetCanvasViewWithFocus());
}

bool SP_ScenePlanningToolManager::SceneToolShouldBeEnabled() const
{
    CCanvasViewInterface* focus = GetCanvasViewWithFocus();
    VL_View* view = focus ? focus->GetViewParameters() : nullptr;
    return !(view && view->GetViewType() == VL_ViewType::kDrawingView);
}

bool SP_ScenePlanningToolManager::ToolShouldBeActive(ToolEnum id) const
{
    if (!GetTool(id))
        return false;
    if (id == kSelectTool)
        return m_currentToolId != kTransformTool && m_currentToolId != kStaticTransformTool;
    return true;
}

void SP_ScenePlanningToolManager::HintApplyOnFunction(bool& motion, bool& scale, bool& rotation, bool& skew) const
{
    const bool all = m_currentToolId < kRotateTool || m_currentToolId > kMotionTool;
    motion = all || m_currentToolId == kMotionTool;
    scale = all || m_currentToolId == kScaleTool;
    rotation = all || m_currentToolId == kRotateTool;
    skew = all || m_currentToolId == kSkewTool;
}

bool SP_ScenePlanningToolManager::SelectTool(ToolEnum id)
{
    SP_CanvasTool* tool = ToolShouldBeActive(id) ? GetTool(id) : nullptr;
    const bool changed = tool != m_currentTool;
    if (changed && m_currentTool) {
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

bool SP_ScenePlanningToolManager::OverrideTool()
{
    if (m_currentTool && m_currentTool->InInteractiveMode())
        return false;
    const PL_Keyboard::Flags keys(true);
    const bool space = PL_Keyboard::IsSpacePressed();
    const bool control = keys.IsControlPressed();
    const bool command = keys.IsCommandPressed();
    const bool shift = keys.IsShiftPressed();
    const bool alternate = keys.IsAlternatePressed();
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
        m_previousTool = m_currentTool;
        if (m_previousTool)
            m_previousTool->OnEnterOverride();
        m_currentTool = tool;
        tool->SetSettingsMgr(m_settings);
        InvalidateAllViews();
        return true;
    }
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

bool SP_ScenePlanningToolManager::HandleToolMessage(DrawingViewToolMessage message, PL_Keyboard::Flags flags,
    const UT_Point* points, float* pressures, int count, const PL_Window&)
{
    return Guarded(
        [&]() -> bool {
            OverrideTool();
            if (!m_currentTool || m_playing)
                return false;
            // Every kind reads the first point, a move also the last one.
            if (count < 1 || !points || !pressures) {
                // A release that never arrives whole still ends the gesture.
                if ((message == kLButtonUp || message == kLButtonDblClk) && m_currentTool->InInteractiveMode()) {
                    ResetCurrentTool();
                    OverrideTool();
                }
                return false;
            }
            SP_ToolContext& context = *m_toolTypeData.m_context;
            std::optional<GR_GraphicOpsCanvas> binding;
            if (m_currentView) {
                CGraphicOps* ops = m_currentView->GetGrOps();
                CCanvas* canvas = m_currentView->GetCanvas();
                if (ops && canvas)
                    binding.emplace(*ops, canvas->GetSurface());
            }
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
                m_moved = false;
                m_buttonDownPoint = points[0];
                tool->OnLButtonDown(context, flags, points[0], pressures[0]);
                break;
            case kLButtonUp:
                tool->OnLButtonUp(context, flags, points[0]);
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
            if (!(message == kMouseMove && (m_currentToolId == kGrabberTool || m_currentToolId == kZoomTool)))
                InvalidateAllViews();
            return true;
        },
        false);
}

void SP_ScenePlanningToolManager::ResetCurrentTool()
{
    if (m_currentTool)
        m_currentTool->ResetTool(*m_toolTypeData.m_context);
}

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

void SP_ScenePlanningToolManager::OnInteractivePlaybackStart()
{
    m_playing = true;
}

void SP_ScenePlanningToolManager::OnInteractivePlaybackStop()
{
    m_playing = false;
}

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

void SP_ScenePlanningToolManager::OnUpdateSPSettings(const SPO_SettingsUpdateData&) { }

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

void SP_ScenePlanningToolManager::OnUpdateCellIterator(const AS_CellIteratorObserverData& data)
{
    switch (data.m_kind) {
    case AS_CellIteratorObserverData::kSelectionChanged: {
        SP_CanvasTool* before = m_currentTool;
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

void SP_ScenePlanningToolManager::ToolCommand(ToolEnum id, bool needsSceneTools)
{
    if (needsSceneTools && !SceneToolShouldBeEnabled())
        return;
    SetCurrentToolManager(true);
    SelectTool(id);
    OverrideTool();
    InvalidateAllViews();
}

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

void SP_ScenePlanningToolManager::OnCycleRotate()
{
    CycleThroughToolGroupAndSelect(m_toolGroups[0]);
    SetCurrentToolManager(true);
}
