#pragma once

#include "AS_CellIteratorObservable.h"
#include "AS_DopeSheetUpdateData.h"
#include "AS_DrawingKey.h"
#include "CDrawTool.h"
#include "DT_CursorManager.h"
#include "DT_Selection.h"
#include "DT_ToolManager.h"
#include "DT_UndoRedo.h"
#include "FUI_FontPropObservable.h"
#include "GR_DrawingAccess.h"
#include "GR_PenStyleObserverInterface.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class AS_DopeSheetDrawingObj;
class CAnimationSetObj;
class CCanvasViewInterface;
class CDrawTool;
class CGraphicOps;
class CPersistentStore;
class DT_OverlayWindow;
class DT_ShowStroke;
class DT_ToolContext;
class DT_ToolsSettings;
class DT_VectorToolContext;
class GR_DrawingObj;
class GR_Matrix2x3;
class QTimer;
class VL_View;

// The tool manager of the drawing view: it owns one set of tools per level
// kind, chooses the tool that receives each event (the chosen tool or a
// temporary one from modifier keys, the pen's eraser end or the one-shot
// dropper), keeps tools away from locked drawings, follows the drawing of
// the current cell and serves the tool commands.
//
// No exception a tool throws leaves the manager's event handlers or slots:
// the tool is reset and the failure is reported through the message
// handler.
class DT_DrawingToolManager : public DT_ToolManager,
                              public AS_CellIteratorObserverInterface,
                              public GR_PenStyleObserverInterface,
                              public AS_DopeSheetObserverInterface,
                              public FUI_FontPropObserverInterface
{
    Q_OBJECT

public:
    enum ToolEnum : int32_t
    {
        kNoTool = 0,
        kGrabberTool = 1,
        kCloseGapTool = 2,
        kContourEditorTool = 3,
        kEditTextureTool = 4,
        kEllipseTool = 5,
        kEraserTool = 6,
        kBrushTool = 7,
        kLineTool = 8,
        kPaintTool = 9,
        kPaintUnpaintedTool = 10,
        kPencilTool = 11,
        kPerspectiveTool = 12,
        kDropperTool = 13,
        kPolylineTool = 14,
        kRectangleTool = 15,
        kBrushSelectionTool = 16,
        kRepositionAllTool = 17,
        kSelectTool = 18,
        kStrokeTool = 19,
        kUnpaintTool = 20,
        kCutterTool = 21,
        kScissorTool = 22,
        kZoomTool = 23,
        kRotateViewTool = 24,
        kTextTool = 25,
    };

    using UndoRedo = DT_UndoRedo;

    struct DT_ToolTypeData
    {
        std::unique_ptr<DT_ToolContext> m_context;
        std::map<ToolEnum, std::unique_ptr<CDrawTool>> m_tools;
        ~DT_ToolTypeData();
    };

    struct DT_ToolGroup
    {
        // -1 when the id is not in the group.
        int GetToolIndex(ToolEnum id) const;
        // The member at i modulo the group's size.
        ToolEnum GetToolAt(unsigned i) const;

        std::vector<ToolEnum> m_tools;
        ToolEnum m_lastTool = kNoTool;
    };

    // Hears every change the vector tools make through the drawing access.
    class DT_DrawingChangeListener : public GR_DrawingAccess::GR_Listener
    {
    public:
        explicit DT_DrawingChangeListener(DT_DrawingToolManager* manager)
            : m_manager(manager)
        { }
        void Notify(const GR_VectorDrawingObj& drawing, const UT_Node& node,
            const GR_DrawingAccess::GR_Listener::Event& event) override;

    private:
        DT_DrawingToolManager* m_manager;
    };

    // Makes the tool of an id for a tool type (1 vector, 2 bitmap, 3 sound,
    // 4 media link) on that type's context.
    using ToolFactory = std::function<std::unique_ptr<CDrawTool>(ToolEnum, int toolType, DT_ToolContext&)>;
    // Installed once at start-up before the manager is built; without one
    // every tool is a stand-in that has its tool's features and lock
    // awareness and does nothing.
    static void SetToolFactory(ToolFactory factory);
    // What refreshes the command states before a button press reaches a
    // tool: the application installs, once at start-up, a call to the GUI
    // framework's key-press validator, a widget-bound class above this one.
    static void SetCommandValidator(std::function<void()> validator);

    explicit DT_DrawingToolManager(CAnimationSetObj* set);
    ~DT_DrawingToolManager() override;

    // 1 vector, 2 bitmap, 3 sound, 4 media-link level, 0 anything else.
    int GetToolType() const;
    DT_ToolContext* GetCurrentToolContext() const;
    ToolEnum GetDrawingToolID() const { return m_currentToolId; }
    CDrawTool* GetDrawingTool() const { return m_currentTool; }
    // The tool of an id in a tool type, or null.
    CDrawTool* GetTool(int toolType, ToolEnum id) const;
    bool IsInOverrideMode() const { return m_inOverrideMode; }
    DT_ToolsSettings* GrabToolSettings() const { return m_settings.get(); }
    CCanvasViewInterface* GetDrawingView() const { return m_drawingView; }
    VL_View* GetViewParameters() const;
    void SetDrawingView(CCanvasViewInterface* view);
    const std::vector<DT_ToolGroup>& GetToolGroups() const { return m_toolGroups; }
    DT_Selection& GetSelection() { return m_selection; }
    DT_CursorManager& GetCursorManager() { return m_cursorManager; }
    UndoRedo* GetUndoRedo(GR_DrawingAccess& access);
    DT_ShowStroke* GetStrokeDisplay() const { return m_showStroke.get(); }
    bool IsEraserNear() const { return m_eraserNear; }
    bool IsOneShotDropperArmed() const { return m_oneShotDropper; }

    void SelectTool(ToolEnum id);
    bool ToolShouldBeEnabled(ToolEnum id) const;
    void CycleThroughToolGroupAndSelect(DT_ToolGroup& group);
    bool OverrideTool();
    void ResetOverridedToolIfNeeded();
    void ChangeToolContext();
    bool DrawToolCanBeChecked() const;

    // Events from the view.
    bool OnKeyUp(PL_Keyboard::Key key) override;
    bool OnKeyDown(PL_Keyboard::Key key, bool autoRepeat, const UT_String& text) override;
    bool HandleToolMessage(DrawingViewToolMessage message, PL_Keyboard::Flags flags, const UT_Point* points,
        float* pressures, int count, const PL_Window& window) override;
    void HandlerProximity(ProximityMessage message, PointerTypeMessage pointer) override;
    using DT_ToolManager::OnCursorLeave;
    using DT_ToolManager::OnCursorMove;
    void ResetCurrentTool() override;
    void SetCurrentCursor(const UT_Point& point) override;
    void OnInteractivePlaybackStart() override;
    void OnInteractivePlaybackStop() override;

    virtual void OnCursorMove(const UT_Point& point, DT_OverlayWindow& overlay);
    virtual void OnCursorLeave(DT_OverlayWindow& overlay);
    void OnUpdatePenstyleEditor(const OB_PenStyleUpdateData& data) override;
    void OnUpdateCellIterator(const AS_CellIteratorObserverData& data) override;
    void OnUpdateDopeSheetObj(const AS_DopeSheetUpdateData& data) override;
    void OnUpdateFontProperties(const OB_FontPropUpdateData& data) override;
    virtual bool StoreSelection(CPersistentStore& store);
    virtual bool RestoreSelection(CPersistentStore& store);

    // Drawing, for the views' display lists.
    void Draw(CGraphicOps& ops);
    void DrawDrawingOverlay(CGraphicOps& ops);
    bool DrawCurrentDrawing(CGraphicOps& ops);
    bool CurrentDrawingDrawnInWashMode() const;
    bool OverrideWashOnCurrentDrawing() const { return false; }
    bool GetShowStroke() const;
    bool ToolInUse() const { return m_inUse; }

    void grabKeyboard() { m_keyboardGrabbed = true; }
    void releaseKeyboard() { m_keyboardGrabbed = false; }
    bool isGrabbingKeyBoard() const;

    // The drawing of the current cell.
    AS_DopeSheetDrawingObj* GetCurrentDrawing() const { return m_currentDrawing; }
    GR_DrawingObj* GetDrawingObj() const;
    bool IsLocked() const;
    bool CheckForLockedDrawing(bool warn) const;
    AS_DrawingKey GetCurrentDrawingId() const;
    void LoadDrawingObj(bool* existed);
    void UnloadDrawingObj(bool record) const;

    // Before every node event of the vector drawing access.
    void DrawingIsAboutToBeChanged(
        const GR_VectorDrawingObj& drawing, const UT_Node& node, GR_DrawingAccess::GR_Listener::Event event);
    void UpdatePenEditorIfNeeded();

    // The painted-zone selection and the tools that serve the edit commands.
    // The current tool when it has the feature, else the select tool of the
    // current tool type when it has it, else null.
    CDrawTool* GetToolForFeature(CDrawTool::Feature feature) const;
    CDrawTool* GetCurrentSelectionTool() const { return GetToolForFeature(CDrawTool::FeatureSelection); }
    void InitSelection();
    // Puts the backed-up selection back when the selection is empty.
    void RestoreSelection();
    // Empties the selection, backing it up first when asked.
    void ClearSelection(bool backup);
    // Empties the selection and drops its backup.
    void FlushSelection();
    bool IsSelectionEmpty();
    bool IsClipboardDataAvailable() const;
    void DeleteSelection(const UT_String& label);
    // The vector level kind's context.
    DT_VectorToolContext* GetVectorContext() const;

public Q_SLOTS:
    void OnSelectTool();
    void OnUpdateSelectTool(GUT_CmdUI* i_cmdUI);
    void OnContourEditorTool();
    void OnUpdateContourEditorTool(GUT_CmdUI* i_cmdUI);
    void OnPerspectiveTool();
    void OnUpdatePerspectiveTool(GUT_CmdUI* i_cmdUI);
    void OnRepositionAllTool();
    void OnUpdateRepositionAllTool(GUT_CmdUI* i_cmdUI);
    void OnBrushTool();
    void OnUpdateBrushTool(GUT_CmdUI* i_cmdUI);
    void OnPencilTool();
    void OnUpdatePencilTool(GUT_CmdUI* i_cmdUI);
    void OnRectangleTool();
    void OnUpdateRectangleTool(GUT_CmdUI* i_cmdUI);
    void OnEllipseTool();
    void OnUpdateEllipseTool(GUT_CmdUI* i_cmdUI);
    void OnPolylineTool();
    void OnUpdatePolylineTool(GUT_CmdUI* i_cmdUI);
    void OnLineTool();
    void OnUpdateLineTool(GUT_CmdUI* i_cmdUI);
    void OnPaintTool();
    void OnUpdatePaintTool(GUT_CmdUI* i_cmdUI);
    void OnUnpaintTool();
    void OnUpdateUnpaintTool(GUT_CmdUI* i_cmdUI);
    void OnPaintUnpaintedTool();
    void OnUpdatePaintUnpaintedTool(GUT_CmdUI* i_cmdUI);
    void OnDropperTool();
    void OnUpdateDropperTool(GUT_CmdUI* i_cmdUI);
    void OnCloseGapTool();
    void OnUpdateCloseGapTool(GUT_CmdUI* i_cmdUI);
    void OnStrokeTool();
    void OnUpdateStrokeTool(GUT_CmdUI* i_cmdUI);
    void OnEditTextureTool();
    void OnUpdateEditTextureTool(GUT_CmdUI* i_cmdUI);
    void OnEraserTool();
    void OnUpdateEraserTool(GUT_CmdUI* i_cmdUI);
    void OnCutterTool();
    void OnUpdateCutterTool(GUT_CmdUI* i_cmdUI);
    void OnScissorTool();
    void OnUpdateScissorTool(GUT_CmdUI* i_cmdUI);
    void OnZoomTool();
    void OnUpdateZoomTool(GUT_CmdUI* i_cmdUI);
    void OnGrabberTool();
    void OnUpdateGrabberTool(GUT_CmdUI* i_cmdUI);
    void OnTextTool();
    void OnUpdateTextTool(GUT_CmdUI* i_cmdUI);
    void OnCycleSelect();
    void OnCycleBrush();
    void OnCyclePaint();
    void OnCycleEraser();
    void OnCycleZoom();
    void OnOneShotDropperTool();
    void OnUpdateOneShotDropperTool(GUT_CmdUI* i_cmdUI);
    void OnEndOverrideEraser();

    // Edit commands.
    void cut() override;
    void updateCut(GUT_CmdUI* i_cmdUI) override;
    void copy() override;
    void updateCopy(GUT_CmdUI* i_cmdUI) override;
    void paste() override;
    void updatePaste(GUT_CmdUI* i_cmdUI) override;
    void OnClear() override;
    void OnUpdateClear(GUT_CmdUI* i_cmdUI) override;
    void selectAll() override;
    void updateSelectAll(GUT_CmdUI* i_cmdUI) override;
    void deselect() override;
    void updateDeselect(GUT_CmdUI* i_cmdUI) override;

    // Selection commands.
    void OnSendToFront();
    void OnSendToBack();
    void OnSendUpOneLayer();
    void OnSendDownOneLayer();
    void OnGroupSelection();
    void OnUnGroupSelection();
    void OnMergeXLayersTo1();
    void OnMergeXLayersToN();
    void OnRotate90Clockwise();
    void OnRotate180();
    void OnRotate90CounterClockwise();
    void OnFlipVertical();
    void OnFlipHorizontal();
    void OnCommandPencilToBrush();
    void OnCommandExtractCenterline();
    void OnBreakTextApart();
    void OnCommandSmoothSelection();
    void OnUpdateTransformSelectionCmd(GUT_CmdUI* i_cmdUI);
    void OnUpdateFlipHorizontal(GUT_CmdUI* i_cmdUI);
    void OnUpdateFlipVertical(GUT_CmdUI* i_cmdUI);
    void OnUpdateRotate90CounterClockwise(GUT_CmdUI* i_cmdUI);
    void OnUpdateRotate180(GUT_CmdUI* i_cmdUI);
    void OnUpdateRotate90Clockwise(GUT_CmdUI* i_cmdUI);
    void OnUpdateSendUpOneLayer(GUT_CmdUI* i_cmdUI);
    void OnUpdateSendDownOneLayer(GUT_CmdUI* i_cmdUI);
    void OnUpdateMergeXLayersTo1(GUT_CmdUI* i_cmdUI);
    void OnUpdateMergeXLayersToN(GUT_CmdUI* i_cmdUI);
    void OnUpdateSendToFront(GUT_CmdUI* i_cmdUI);
    void OnUpdateSendToBack(GUT_CmdUI* i_cmdUI);
    void OnUpdateGroupSelection(GUT_CmdUI* i_cmdUI);
    void OnUpdateUnGroupSelection(GUT_CmdUI* i_cmdUI);
    void OnUpdateCommandPencilToBrush(GUT_CmdUI* i_cmdUI);
    void OnUpdateCommandExtractCenterline(GUT_CmdUI* i_cmdUI);
    void OnUpdateBreakTextApart(GUT_CmdUI* i_cmdUI);
    void OnUpdateCommandSmoothSelection(GUT_CmdUI* i_cmdUI);

    // Options.
    void OnCommandSnapContour();
    void OnUpdateCommandSnapContour(GUT_CmdUI* i_cmdUI);
    void OnMergeToTopLayer();
    void OnUpdateMergeToTopLayer(GUT_CmdUI* i_cmdUI);
    void OnDrawBehindLayer();
    void OnUpdateDrawBehindLayer(GUT_CmdUI* i_cmdUI);
    void OnCommandShowHideStroke();
    void OnUpdateCommandShowHideStroke(GUT_CmdUI* i_cmdUI);
    void OnAutoGapDisabled();
    void OnAutoGapSmall();
    void OnAutoGapMedium();
    void OnAutoGapLarge();
    void OnUpdateAutoGapDisabled(GUT_CmdUI* i_cmdUI);
    void OnUpdateAutoGapSmall(GUT_CmdUI* i_cmdUI);
    void OnUpdateAutoGapMedium(GUT_CmdUI* i_cmdUI);
    void OnUpdateAutoGapLarge(GUT_CmdUI* i_cmdUI);
    void OnApplyTabletPressure();
    void OnUpdateApplyTabletPressure(GUT_CmdUI* i_cmdUI);

private:
    void SetupToolGroups();
    void InitPredefinedTools();
    void AttachContextsToView();
    // Adopts the drawing of the global cell iterator's current cell.
    void RefreshCurrentDrawing();
    void AdoptDrawing(AS_DopeSheetDrawingObj* drawing);
    void CopyGlobalPenStyle(DT_ToolContext& context) const;
    bool TextToolIsTyping() const;
    void SelectToolCommand(ToolEnum id);
    void UpdateToolCommand(ToolEnum id, GUT_CmdUI* ui) const;
    void CycleGroup(unsigned index);
    // Runs `body`; a failure the tool throws resets the tool and is
    // reported. Returns `failed` when the body threw.
    template <class Body, class Result> Result Guarded(Body body, Result failed);
    void RecoverFromToolFailure(const char* what);
    void InvalidateView() const;
    // The clipboard record of the selection tool, read and added; true when
    // the tool added something.
    bool PasteFormat(CDrawTool& tool, const UT_String& format, bool legacy);
    void DisableSelectionCommand(GUT_CmdUI* i_cmdUI) const;
    // A selection operation on the vector context's painted-zone selection,
    // restored first; nothing for the other contexts.
    void RunSelectionOperation(const std::function<void(DT_VectorToolContext&, DT_Selection&)>& operation);
    // The selection moved by `matrix` about its centre, one undo step.
    void TransformSelection(const GR_Matrix2x3& matrix, const char16_t* label);
    // A selection to transform, not locked, and a tool that transforms it.
    bool CanTransformSelection();
    void SetGapCheck(GUT_CmdUI* i_cmdUI, int value) const;
    static const std::function<void()>& CommandValidator();

    std::unique_ptr<DT_ToolTypeData> m_toolTypes[5];
    std::unique_ptr<DT_ToolsSettings> m_settings;
    CAnimationSetObj* m_animationSet = nullptr;
    ToolEnum m_currentToolId = kNoTool;
    CDrawTool* m_currentTool = nullptr;
    AS_DopeSheetDrawingObj* m_currentDrawing = nullptr;
    CCanvasViewInterface* m_drawingView = nullptr;
    bool m_inUse = false;
    bool m_playing = false;
    std::vector<DT_ToolGroup> m_toolGroups;
    DT_CursorManager m_cursorManager;
    std::unique_ptr<DT_ShowStroke> m_showStroke;
    DT_Selection m_selection;
    std::unique_ptr<DT_DrawingChangeListener> m_changeListener;
    std::unique_ptr<UndoRedo> m_undoRedo;
    bool m_inOverrideMode = false;
    bool m_eraserNear = false;
    bool m_keyboardGrabbed = false;
    bool m_oneShotDropper = false;
    QTimer* m_eraserTimer = nullptr;
    UT_Point m_cursorPoint;
};
