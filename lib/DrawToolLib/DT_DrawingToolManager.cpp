/*
 * Builds one set of drawing tools per level type and decides which tool is current.
 * InitPredefinedTools fills m_toolTypes through MakeTool, and later lookups go by the type that
 * GetToolType reads from the current level. Two pieces of state drive the rest: m_currentToolId,
 * the tool the user chose, and m_currentTool, the one active now, which differ while a held key or
 * the pen's eraser end puts a temporary tool in front. SelectTool sets both, OverrideTool changes
 * only the active one and brings the chosen one back, and ChangeToolContext runs the two after a
 * change of level. The factory must be installed before the manager is constructed.
 */
#include "DT_DrawingToolManager.h"
#include "DT_VectorDrawingCommand.h"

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
#include "DT_BrushSelectionTool.h"
#include "DT_BrushTool.h"
#include "DT_CanvasTools.h"
#include "DT_CloseGapTool.h"
#include "DT_ContourEditingTool.h"
#include "DT_CutterTool.h"
#include "DT_EditTransformTool.h"
#include "DT_LatticeTool.h"
#include "DT_OverlayWindow.h"
#include "DT_PaintTool.h"
#include "DT_PaintUnpaintedTool.h"
#include "DT_PenTool.h"
#include "DT_PickTool.h"
#include "DT_PolylineTool.h"
#include "DT_RepositionAllDrawingTool.h"
#include "DT_SelectTool.h"
#include "DT_ShapeTools.h"
#include "DT_ShowStroke.h"
#include "DT_StrokeTool.h"
#include "DT_TextTool.h"
#include "DT_ToolContext.h"
#include "DT_ToolsSettings.h"
#include "GR_DrawingObj.h"
#include "GR_GraphicOpsCanvas.h"
#include "GR_Layer.h"
#include "GR_LayerNode.h"
#include "GR_PenStyleObservable.h"
#include "GUT_ActionTargetList.h"
#include "GUT_CmdUI.h"
#include "KVOAppCommandInterface.h"
#include "RM_CursorManagerInterface.h"
#include "UT_Config.h"
#include "UT_ConfigKeys.h"
#include "UT_LoadString.h"
#include "UT_MessageHandler.h"
#include "UT_UndoRedoManager.h"
#include "VL_View.h"
#include "VS_CanvasObjManager.h"

#include <QDebug>
#include <QTimer>

#include <algorithm>
#include <exception>
#include <initializer_list>
#include <optional>

namespace {

using ToolEnum = DT_DrawingToolManager::ToolEnum;

// A function-local static is built on its first use, so the factory can be stored before the
// manager exists and whatever the order of static initialisation in other source files.
DT_DrawingToolManager::ToolFactory& InstalledFactory()
{
    static DT_DrawingToolManager::ToolFactory s_factory;
    return s_factory;
}

// Held the same way as the factory. It stays empty until SetCommandValidator is called, and
// calling an empty std::function throws, so test it first.
std::function<void()>& InstalledValidator()
{
    static std::function<void()> s_validator;
    return s_validator;
}

bool ConfigBool(UT_Config::BoolConfig_t key)
{
    // Without a product (headless programs) every switch is off, as the
    // keyboard's override tests take it.
    const UT_Config* config = UT_Config::Instance();
    return config && config->GetConfig(key);
}

// May be null, as when no application object has been set up, so callers test the result before
// using it.
KVOAppCommandInterface* Application()
{
    return KVOAppCommandInterface::_instance;
}

// Callers pass bare ToolEnum numbers: {6, 7, 9} means eraser, brush and paint. Renumbering the
// enum would silently change every such list.
bool IsOneOf(ToolEnum id, std::initializer_list<int> ids)
{
    return std::find(ids.begin(), ids.end(), int(id)) != ids.end();
}

// The features and lock awareness each tool has.
int32_t FeatureMask(ToolEnum id)
{
    // Each value is a set of bits tested by CDrawTool::MaskSupports: 0x0B has bits 0, 1 and 3 set,
    // 0x0D has bits 0, 2 and 3. An id without a case supports no feature.
    switch (id) {
    case DT_DrawingToolManager::kSelectTool:
        return 0x1F;
    case DT_DrawingToolManager::kContourEditorTool:
        return 0x0B;
    case DT_DrawingToolManager::kScissorTool:
        return 0x0D;
    case DT_DrawingToolManager::kEditTextureTool:
        return 0x0C;
    case DT_DrawingToolManager::kPerspectiveTool:
    case DT_DrawingToolManager::kTextTool:
        return 0x08;
    case DT_DrawingToolManager::kGrabberTool:
    case DT_DrawingToolManager::kZoomTool:
    case DT_DrawingToolManager::kRotateViewTool:
        return 0x20;
    default:
        return 0;
    }
}

bool IsLockedDrawingAware(ToolEnum id)
{
    // In order: grabber, dropper, select, zoom and rotate view.
    return IsOneOf(id, {1, 13, 18, 23, 24});
}

// A tool the current kind of level does not have (a drawing tool on a sound
// level, say): it has the tool's features and lock awareness and does
// nothing.
template <class Base> class DT_StandInTool final : public Base
{
public:
    // The id is kept because both the feature mask and the lock awareness are looked up from it on
    // each call.
    DT_StandInTool(DT_ToolContext& context, ToolEnum id)
        : Base(context)
        , m_id(id)
    { }
    void ResetTool() override { }
    void Draw(CGraphicOps&) override { }
    bool IsSupportingFeature(CDrawTool::Feature feature) const override
    {
        return CDrawTool::MaskSupports(FeatureMask(m_id), feature);
    }
    bool LockedDrawingAware() const override { return IsLockedDrawingAware(m_id); }

private:
    ToolEnum m_id;
};

std::unique_ptr<CDrawTool> MakeTool(ToolEnum id, int toolType, DT_ToolContext& context)
{
    if (const DT_DrawingToolManager::ToolFactory& factory = InstalledFactory()) {
        if (std::unique_ptr<CDrawTool> tool = factory(id, toolType, context))
            return tool;
    }
    if (id == DT_DrawingToolManager::kTextTool)
        return std::make_unique<DT_TextTool>(context);
    if (id == DT_DrawingToolManager::kGrabberTool)
        return std::make_unique<DT_CanvasMoveTool>(context);
    if (id == DT_DrawingToolManager::kZoomTool)
        return std::make_unique<DT_CanvasZoomTool>(context);
    if (id == DT_DrawingToolManager::kRotateViewTool)
        return std::make_unique<DT_CanvasRotateTool>(context);
    if (toolType == 1) {
        switch (id) {
        case DT_DrawingToolManager::kBrushTool:
            return std::make_unique<CFreehandTool>(context);
        case DT_DrawingToolManager::kPencilTool:
            return std::make_unique<DT_PenTool>(context);
        case DT_DrawingToolManager::kContourEditorTool:
            return std::make_unique<DT_ContourEditingTool>(context);
        case DT_DrawingToolManager::kEraserTool:
            return std::make_unique<DT_BrushSelectionTool>(DT_BrushSelectionTool::kEraser, context);
        case DT_DrawingToolManager::kBrushSelectionTool:
            return std::make_unique<DT_BrushSelectionTool>(DT_BrushSelectionTool::kSelection, context);
        case DT_DrawingToolManager::kStrokeTool:
            return std::make_unique<DT_StrokeTool>(DT_StrokeTool::kStroke, context);
        case DT_DrawingToolManager::kCutterTool:
            return std::make_unique<DT_StrokeTool>(DT_StrokeTool::kCutter, context);
        case DT_DrawingToolManager::kLineTool:
            return std::make_unique<CLineTool>(context);
        case DT_DrawingToolManager::kRectangleTool:
            return std::make_unique<DT_RectTool>(context);
        case DT_DrawingToolManager::kEllipseTool:
            return std::make_unique<CEllipseTool>(context);
        case DT_DrawingToolManager::kPolylineTool:
            return std::make_unique<DT_PolylineTool>(context);
        case DT_DrawingToolManager::kPaintTool:
            return std::make_unique<DT_PaintTool>(context);
        case DT_DrawingToolManager::kUnpaintTool:
            return std::make_unique<DT_UnpaintTool>(context);
        case DT_DrawingToolManager::kDropperTool:
            return std::make_unique<DT_PickTool>(context);
        case DT_DrawingToolManager::kCloseGapTool:
            return std::make_unique<DT_CloseGapTool>(context);
        case DT_DrawingToolManager::kPaintUnpaintedTool:
            return std::make_unique<DT_PaintUnpaintedTool>(context);
        case DT_DrawingToolManager::kScissorTool:
            return std::make_unique<DT_CutterTool>(context);
        case DT_DrawingToolManager::kPerspectiveTool:
            return std::make_unique<DT_LatticeTool>(context);
        case DT_DrawingToolManager::kEditTextureTool:
            return std::make_unique<DT_EditTransformTool>(context);
        case DT_DrawingToolManager::kSelectTool:
            if (auto* vector = dynamic_cast<DT_VectorToolContext*>(&context))
                return std::make_unique<DT_SelectTool>(vector->GetSelection().GetPaintedZoneSelection(), context);
            break;
        case DT_DrawingToolManager::kRepositionAllTool:
            return std::make_unique<DT_RepositionAllDrawingTool>(context);
        default:
            break;
        }
    }
    // Reached by an id that has no case above, and by any drawing tool asked for on a type other
    // than 1.
    return std::make_unique<DT_StandInTool<CDrawTool>>(context, id);
}

// Vector levels have every tool; the other kinds the view tools only.
constexpr int kVectorTools[]
    = {3, 7, 15, 5, 23, 1, 18, 21, 22, 9, 20, 10, 16, 17, 13, 14, 8, 19, 12, 6, 11, 2, 4, 24, 25};
// Zoom, grabber and rotate view. Any other id has no entry for types 2 to 4, so GetTool returns
// null there, and that is what disables the drawing tools on those levels.
constexpr int kViewTools[] = {23, 1, 24};

} // namespace

// Only tools made afterwards are affected: the manager's constructor makes all of its tools at
// once and does not ask the factory again. An empty function makes MakeTool go straight to the
// built-in classes.
void DT_DrawingToolManager::SetToolFactory(ToolFactory factory)
{
    InstalledFactory() = std::move(factory);
}

void DT_DrawingToolManager::SetCommandValidator(std::function<void()> validator)
{
    InstalledValidator() = std::move(validator);
}

const std::function<void()>& DT_DrawingToolManager::CommandValidator()
{
    return InstalledValidator();
}

DT_DrawingToolManager::DT_ToolTypeData::~DT_ToolTypeData()
{
    // The tools go before the context they work on.
    m_tools.clear();
    // Members are destroyed in reverse order of declaration, which would give the same order
    // today. Spelling it out keeps the tools' context reference valid even if the members are
    // rearranged.
    m_context.reset();
}

int DT_DrawingToolManager::DT_ToolGroup::GetToolIndex(ToolEnum id) const
{
    const auto found = std::find(m_tools.begin(), m_tools.end(), id);
    return found == m_tools.end() ? -1 : int(found - m_tools.begin());
}

DT_DrawingToolManager::ToolEnum DT_DrawingToolManager::DT_ToolGroup::GetToolAt(unsigned i) const
{
    // The empty test also prevents a modulo by zero. In a group of six, i = 7 gives index 1, so a
    // caller can count past the end and wrap round to the start.
    return m_tools.empty() ? kNoTool : m_tools[i % m_tools.size()];
}

// Only forwards to the manager. The listener is registered on the drawing access of the vector
// context, so the other level types never reach it.
void DT_DrawingToolManager::DT_DrawingChangeListener::Notify(
    const GR_VectorDrawingObj& drawing, const UT_Node& node, const GR_DrawingAccess::GR_Listener::Event& event)
{
    m_manager->DrawingIsAboutToBeChanged(drawing, node, event);
}

// The order of the steps matters. The change listener must exist before InitPredefinedTools
// registers it, and the groups must exist because InitPredefinedTools ends by selecting a tool,
// which records it in its group.
DT_DrawingToolManager::DT_DrawingToolManager(CAnimationSetObj* set)
    : DT_ToolManager("DrawingToolManager")
    , m_settings(std::make_unique<DT_ToolsSettings>())
    , m_animationSet(set)
{
    m_changeListener = std::make_unique<DT_DrawingChangeListener>(this);
    m_undoRedo = std::make_unique<UndoRedo>(*this);
    SetupToolGroups();
    AS_GlobalCellIteratorObservable().AddObserver(this);
    GR_GlobalPenStyleObservable.AddObserver(this);
    // A manager without an animation set is allowed: it does not watch a dope sheet, and its
    // contexts get a null undo manager. The destructor makes the same test.
    if (m_animationSet)
        m_animationSet->GetDopeSheetNotifProxy().AddObserver(this);
    FUI_GlobalFontPropObservable().AddObserver(this);
    InitPredefinedTools();
    m_inOverrideMode = false;
    m_oneShotDropper = false;
    GUT_ActionTargetList::RegisterTarget(this);
    DT_VectorDrawingCommand::WatchSelection(this, true);
}

DT_DrawingToolManager::~DT_DrawingToolManager()
{
    // Must come before the tool types are freed, since the drawing access is reached through the
    // vector context. The listener itself is released further down, when nothing can notify it any
    // more.
    if (m_toolTypes[1])
        static_cast<DT_VectorToolContext&>(*m_toolTypes[1]->m_context)
            .GetDrawingAccess()
            .RemoveListener(m_changeListener.get());
    // A plain pointer into the tool maps, cleared first so that nothing called while the tools are
    // destroyed finds a dead tool through it.
    m_currentTool = nullptr;
    for (std::unique_ptr<DT_ToolTypeData>& entry : m_toolTypes)
        entry.reset();
    // The contexts were built on a reference to these settings, so the settings go after them.
    m_settings.reset();
    DT_VectorDrawingCommand::WatchSelection(this, false);
    AS_GlobalCellIteratorObservable().RemoveObserver(this);
    GR_GlobalPenStyleObservable.RemoveObserver(this);
    if (m_animationSet)
        m_animationSet->GetDopeSheetNotifProxy().RemoveObserver(this);
    FUI_GlobalFontPropObservable().RemoveObserver(this);
    m_showStroke.reset();
    m_changeListener.reset();
    m_undoRedo->SetDrawingAccess(nullptr);
    m_undoRedo.reset();
}

void DT_DrawingToolManager::SetupToolGroups()
{
    m_toolGroups.clear();
    // The order inside a group is the order in which cycling visits its tools. Brush selection,
    // rotate view and text belong to no group, so they can only be chosen directly.
    const std::vector<std::vector<ToolEnum>> groups = {
        {kSelectTool, kContourEditorTool, kPerspectiveTool, kRepositionAllTool},
        {kBrushTool, kPencilTool, kRectangleTool, kEllipseTool, kPolylineTool, kLineTool},
        {kPaintTool, kUnpaintTool, kPaintUnpaintedTool, kDropperTool, kCloseGapTool, kStrokeTool, kEditTextureTool},
        {kEraserTool, kCutterTool, kScissorTool},
        {kZoomTool, kGrabberTool},
    };
    for (const std::vector<ToolEnum>& members : groups)
        m_toolGroups.push_back(DT_ToolGroup {members, kNoTool});
}

void DT_DrawingToolManager::InitPredefinedTools()
{
    // Null without an animation set. The same undo manager is handed to all four contexts.
    UT_UndoRedoManager* undo = m_animationSet ? m_animationSet->GetUndoRedoManager() : nullptr;
    // The type number is used directly as the index. Slot 0 of the five stays empty, matching the
    // 0 that GetToolType returns for no usable level.
    for (int type = 1; type <= 4; ++type) {
        auto entry = std::make_unique<DT_ToolTypeData>();
        switch (type) {
        case 1:
            entry->m_context = std::make_unique<DT_VectorToolContext>(*this, *m_settings, m_selection);
            break;
        case 2:
            entry->m_context = std::make_unique<DT_BitmapToolContext>(*this, *m_settings);
            break;
        case 3:
            entry->m_context = std::make_unique<DT_SoundToolContext>(*this, *m_settings);
            break;
        default:
            entry->m_context = std::make_unique<DT_MediaToolContext>(*this, *m_settings);
            break;
        }
        entry->m_context->m_undoRedo = undo;
        // Captures entry by reference, so it may only run before entry is moved into m_toolTypes
        // below.
        auto create = [&](int id) { entry->m_tools[ToolEnum(id)] = MakeTool(ToolEnum(id), type, *entry->m_context); };
        if (type == 1)
            std::for_each(std::begin(kVectorTools), std::end(kVectorTools), create);
        else
            std::for_each(std::begin(kViewTools), std::end(kViewTools), create);
        m_toolTypes[type] = std::move(entry);
        // The cast relies on case 1 above having built a DT_VectorToolContext in this slot.
        if (type == 1)
            static_cast<DT_VectorToolContext&>(*m_toolTypes[1]->m_context)
                .GetDrawingAccess()
                .AddListener(m_changeListener.get());
    }
    // The id is set first because ChangeToolContext selects whatever m_currentToolId holds. If
    // there is no current level yet, no tool becomes active but the id is remembered for the next
    // call.
    m_currentToolId = ToolEnum(m_settings->m_initialTool);
    ChangeToolContext();
}

// Worked out again on every call rather than stored, so the answer follows the current cell. A new
// level does not by itself replace m_currentTool; ChangeToolContext has to run for that.
int DT_DrawingToolManager::GetToolType() const
{
    const AS_DopeSheetLevelObj* level = AS_GlobalCellIteratorObservable().GetCurrentLevelPtr();
    if (!level)
        return 0;
    switch (level->GetLevelType()) {
    case kVectorDrawingLevel:
        return 1;
    case kBitmapDrawingLevel:
        return 2;
    case kSoundLevel:
        return 3;
    case kMediaLinkLevel:
        return 4;
    default:
        return 0;
    }
}

DT_ToolContext* DT_DrawingToolManager::GetCurrentToolContext() const
{
    const int type = GetToolType();
    return type > 0 && m_toolTypes[type] ? m_toolTypes[type]->m_context.get() : nullptr;
}

CDrawTool* DT_DrawingToolManager::GetTool(int toolType, ToolEnum id) const
{
    // The range test lets callers pass the result of GetToolType unchecked, including 0.
    if (toolType < 1 || toolType > 4 || !m_toolTypes[toolType])
        return nullptr;
    const auto& tools = m_toolTypes[toolType]->m_tools;
    const auto found = tools.find(id);
    return found == tools.end() ? nullptr : found->second.get();
}

VL_View* DT_DrawingToolManager::GetViewParameters() const
{
    return m_drawingView ? m_drawingView->GetViewParameters() : nullptr;
}

void DT_DrawingToolManager::SetDrawingView(CCanvasViewInterface* view)
{
    // The view is not owned and is used later by InvalidateView and GetViewParameters, so it must
    // outlive its use here or be replaced by null first.
    m_drawingView = view;
    AttachContextsToView();
}

// Updates all the contexts, not just the current one, so a later change of level finds its canvas
// ready. With no view the pointers become null, and no context keeps a canvas of the previous
// view.
void DT_DrawingToolManager::AttachContextsToView()
{
    for (int type = 1; type <= 4; ++type) {
        if (!m_toolTypes[type])
            continue;
        DT_ToolContext& context = *m_toolTypes[type]->m_context;
        context.m_canvas = m_drawingView ? m_drawingView->GetCanvas() : nullptr;
        context.SetGrOps(m_drawingView ? m_drawingView->GetGrOps() : nullptr);
        context.m_pickingCanvas = m_drawingView ? m_drawingView->GetVisualPickingCanvas() : nullptr;
    }
}

// There is one shared object, and each call points it at the given access. A pointer kept from an
// earlier call therefore works on the access passed most recently.
DT_DrawingToolManager::UndoRedo* DT_DrawingToolManager::GetUndoRedo(GR_DrawingAccess& access)
{
    m_undoRedo->SetDrawingAccess(&access);
    return m_undoRedo.get();
}

bool DT_DrawingToolManager::TextToolIsTyping() const
{
    // Types without a text tool give null here, and a dynamic_cast of null is null, so the answer
    // is then false.
    const auto* text = dynamic_cast<const DT_TextTool*>(GetTool(GetToolType(), kTextTool));
    return text && text->IsTyping();
}

void DT_DrawingToolManager::CopyGlobalPenStyle(DT_ToolContext& context) const
{
    // Without a current pen the context keeps the pen style it already has.
    if (const CPenStyle* pen = GR_GlobalPenStyleObservable.GetCurrentPen())
        context.m_penStyle = *pen;
}

void DT_DrawingToolManager::InvalidateView() const
{
    if (m_drawingView)
        m_drawingView->InvalidateCanvas();
}

bool DT_DrawingToolManager::ToolShouldBeEnabled(ToolEnum id) const
{
    // In order: close gap, edit texture, paint unpainted, pencil, polyline, brush selection,
    // stroke and unpaint. The switch wins over every later test.
    if (ConfigBool(UT_ConfigKey::kReducedDrawingTools) && IsOneOf(id, {2, 4, 10, 11, 14, 16, 19, 20}))
        return false;
    const CDrawTool* tool = GetTool(GetToolType(), id);
    KVOAppCommandInterface* application = Application();
    const bool focus = application && (application->XSheetInFocus() || application->DrawingViewInFocus());
    // Either a focused view or a current level is enough; the tool is refused only when both are
    // missing.
    if (!focus && !AS_GlobalCellIteratorObservable().GetCurrentLevelPtr())
        return false;
    // True even when the current level type has no such tool, so a caller must still check that
    // GetTool returns something, as SelectTool and OverrideTool do.
    if (id == kZoomTool || id == kGrabberTool)
        return true;
    // While the library is visible, eraser, brush and paint depend on a configuration switch, and
    // still need to exist for the level.
    if (IsOneOf(id, {6, 7, 9}) && application && application->LibraryIsVisible())
        return ConfigBool(UT_ConfigKey::kToolsEnabledWithLibrary) && tool;
    return tool != nullptr;
}

void DT_DrawingToolManager::SelectTool(ToolEnum id)
{
    if (KVOAppCommandInterface* application = Application())
        application->TextToolBrushSizeToolSwapper(id == kTextTool);
    // The current tool cannot be replaced in the middle of its work.
    if (m_inUse)
        return;
    // Has to run before the flag is cleared, since ResetOverridedToolIfNeeded returns at once when
    // the flag is off.
    if (m_inOverrideMode)
        ResetOverridedToolIfNeeded();
    m_inOverrideMode = false;
    m_oneShotDropper = false;
    InitSelection();
    // Called while m_currentTool is still the outgoing tool, so that one is reset and not its
    // replacement.
    ResetCurrentTool();
    const int type = GetToolType();
    CDrawTool* tool = type >= 1 && type <= 4 && ToolShouldBeEnabled(id) ? GetTool(type, id) : nullptr;
    m_currentTool = tool;
    // Stored even when no tool was found. If brush is chosen and the user moves to a sound level,
    // there is no active tool, but ChangeToolContext finds brush again once a vector level is
    // current.
    m_currentToolId = id;
    if (!tool) {
        SetCurrentToolManager(false);
        return;
    }
    if (type == 1)
        tool->GetDrawingAccess();
    // Done before activation, so the tool starts with the current global pen.
    CopyGlobalPenStyle(tool->GetCurrentToolContext());
    tool->ActivateTool();
    tool->SetToolContext();
    // Reached only when a tool was activated. Temporary tools are set by OverrideTool and do not
    // pass here, so they never become a group's last tool.
    for (DT_ToolGroup& group : m_toolGroups) {
        if (group.GetToolIndex(id) >= 0)
            group.m_lastTool = id;
    }
}

// Selects the next enabled tool of the group. In the brush group with brush current at index 0,
// start becomes 1 and candidates 5, so pencil to line are tried and brush is not picked again. If
// the other tool manager is current, start stays 0 with 6 candidates and brush itself is selected.
void DT_DrawingToolManager::CycleThroughToolGroupAndSelect(DT_ToolGroup& group)
{
    const unsigned size = unsigned(group.m_tools.size());
    if (size == 0)
        return;
    unsigned start = 0;
    unsigned candidates = size;
    const int current = group.GetToolIndex(m_currentToolId);
    if (current >= 0) {
        start = unsigned(current);
        // While the twin is current the first press only brings the drawing
        // tools back.
        if (IsCurrentToolManager()) {
            ++start;
            --candidates;
        }
    } else if (group.m_lastTool != kNoTool) {
        // Coming from outside the group, the search starts at the tool last used in it: with line
        // at index 5 it tries line, then wraps to brush.
        start = unsigned(std::max(group.GetToolIndex(group.m_lastTool), 0));
    }
    // Disabled tools are skipped. If none is enabled the current tool stays as it is.
    for (unsigned i = 0; i < candidates; ++i) {
        const ToolEnum candidate = group.GetToolAt(start + i);
        if (ToolShouldBeEnabled(candidate)) {
            SelectTool(candidate);
            return;
        }
    }
}

// Matches the active tool to the keys held now and the pen's state. Returns true only when it
// switched to another tool, either a temporary one or back to the chosen one.
bool DT_DrawingToolManager::OverrideTool()
{
    // While text is being typed the keys belong to the text, so they must not switch tools.
    if (m_inUse || m_playing || (m_currentToolId == kTextTool && TextToolIsTyping()))
        return false;
    const PL_Keyboard::Flags keys(true);
    const bool space = PL_Keyboard::IsSpacePressed();
    const bool noModifier = !keys.IsControlPressed() && !keys.IsAlternatePressed() && !space && !keys.IsShiftPressed()
        && !keys.IsCommandPressed();
    const bool paintKey = keys.IsPaintOverrideKeyPressed(space);
    const bool picker = keys.IsPickerOverrideKeyPressed(space) || m_oneShotDropper;
    // The rules below compare against the user's choice, not the temporary tool, so the result
    // stays the same while a key is held.
    const ToolEnum chosen = m_currentToolId;

    // The first rule that matches wins. With paint (9) chosen and the paint key down the result is
    // unpaint, even if the picker key matches too; with unpaint (20) chosen the same key gives
    // paint. The select key is ignored for contour editor, perspective, reposition all, scissor
    // and edit texture. The eraser end comes last and needs all modifiers and space released, so a
    // held key takes precedence over it.
    ToolEnum temporary = kNoTool;
    if (paintKey && IsOneOf(chosen, {9, 10}))
        temporary = kUnpaintTool;
    else if (paintKey && IsOneOf(chosen, {20, 2, 13, 19}))
        temporary = kPaintTool;
    else if (picker && (ConfigBool(UT_ConfigKey::kPickerAlwaysDropper) || IsOneOf(chosen, {7, 11, 9, 2, 20, 19})))
        temporary = kDropperTool;
    else if (keys.IsZoomOverrideKeyPressed(space))
        temporary = kZoomTool;
    else if (keys.IsRotateOverrideKeyPressed(space))
        temporary = kRotateViewTool;
    else if (keys.IsMoveOverrideKeyPressed(space))
        temporary = kGrabberTool;
    else if (keys.IsSelectOverrideKeyPressed(space) && !IsOneOf(chosen, {3, 12, 17, 22, 4}))
        temporary = kSelectTool;
    else if (m_eraserNear && noModifier && IsOneOf(chosen, {7, 5, 8, 9, 11, 15, 19, 23}))
        temporary = kEraserTool;

    // A temporary tool that is disabled or absent on this level counts as no override, so an
    // override already running is ended below.
    CDrawTool* tool
        = temporary != kNoTool && ToolShouldBeEnabled(temporary) ? GetTool(GetToolType(), temporary) : nullptr;
    if (tool) {
        // The wanted tool is already active, so repeated calls do not activate it again.
        if (tool == m_currentTool)
            return false;
        // m_currentToolId is left alone; it is what brings the chosen tool back when the key is
        // released.
        m_currentTool = tool;
        m_inOverrideMode = true;
        tool->ActivateTool();
        tool->SetToolContext();
        InvalidateView();
        return true;
    }
    if (!m_inOverrideMode)
        return false;
    ResetCurrentTool();
    // Cleared before SelectTool, which would otherwise also reset the chosen tool that was waiting
    // behind the temporary one.
    m_inOverrideMode = false;
    SelectTool(m_currentToolId);
    if (!m_currentTool)
        return false;
    InvalidateView();
    return true;
}

// Resets the chosen tool waiting behind a temporary one. If the temporary tool has
// FeatureCanvasTool the chosen tool is left untouched, so its unfinished work survives.
void DT_DrawingToolManager::ResetOverridedToolIfNeeded()
{
    if (!m_inOverrideMode || (m_currentTool && m_currentTool->IsSupportingFeature(CDrawTool::FeatureCanvasTool)))
        return;
    CDrawTool* chosen = GetTool(GetToolType(), m_currentToolId);
    if (chosen && chosen != m_currentTool)
        chosen->ResetTool();
}

// OverrideTool goes first so that a key still held picks its temporary tool from the new level's
// set. Otherwise the chosen id is selected again, which looks up the tool object belonging to the
// new level type.
void DT_DrawingToolManager::ChangeToolContext()
{
    OverrideTool();
    if (m_inOverrideMode)
        ResetOverridedToolIfNeeded();
    else
        SelectTool(m_currentToolId);
}

// Only records whether the eraser end is near; OverrideTool reads the flag to pick the eraser. Any
// message other than the eraser end entering clears it, including the pen's drawing end coming
// near.
void DT_DrawingToolManager::HandlerProximity(ProximityMessage message, PointerTypeMessage pointer)
{
    m_eraserNear = message == kEnterProximity && pointer == kEraserEnd;
    if (!m_eraserNear)
        return;
    if (!m_eraserTimer) {
        // Created on first use and parented to the manager, so Qt deletes it. The string-based
        // connect needs OnEndOverrideEraser to stay a declared slot under that exact name.
        m_eraserTimer = new QTimer(this);
        m_eraserTimer->setSingleShot(true);
        connect(m_eraserTimer, SIGNAL(timeout()), this, SLOT(OnEndOverrideEraser()));
    }
    // Starting a running timer restarts it, so each new approach of the eraser end gets a full 300
    // ms before OnEndOverrideEraser runs.
    m_eraserTimer->start(300);
}

bool DT_DrawingToolManager::DrawToolCanBeChecked() const
{
    // Asks for the canvas view with the focus, which need not be m_drawingView. A missing view or
    // missing parameters gives false.
    CCanvasViewInterface* view = GetCanvasViewWithFocus();
    const VL_View* parameters = view ? view->GetViewParameters() : nullptr;
    return parameters && parameters->GetViewType() == VL_ViewType::kDrawingView;
}
