#pragma once

#include "AS_CellIteratorObservable.h"
#include "AS_DopeSheetUpdateData.h"
#include "DT_ToolManager.h"
#include "DopeSheetLevelId.h"
#include "SPO_SettingsMgr.h"
#include "UT_Point.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

class AS_CameraLevelObj;
class AS_PegLevelBase;
class C3DFunctionPoint;
class C3DPoint;
class CAnimationSetObj;
class CameraListWidgetIntr;
class CPasteSpecialDlgIntr;
class CSceneViewInterface;
class SP_CopyPaste;
class TL_TimelineCommHandlerQTIntr;
class UT_ComplexCommand;
struct SP_SplinePointClipboardInfo;
struct SP_SplinePointPasteSpec;
class SP_CanvasTool;
class SP_ToolContext;

// The tool manager of the camera, top and side views, twin of the drawing
// tool manager. It owns the ten scene tools and their shared context,
// routes the events of the scene view under the pointer to the current
// tool, puts a temporary tool in place while the space bar or the command
// key is held, picks for the tools, chooses the cursor and refreshes the
// tools when the selection, the timing or the scene-planning data change.
class SP_ScenePlanningToolManager : public DT_ToolManager,
                                    public AS_CellIteratorObserverInterface,
                                    public AS_DopeSheetObserverInterface,
                                    public SPO_SettingsObserverInterface
{
    Q_OBJECT

public:
    enum ToolEnum : int
    {
        kNoTool = 0,
        kSelectTool = 1,
        kTransformTool = 2,
        kStaticTransformTool = 3,
        kRotateTool = 4,
        kScaleTool = 5,
        kSkewTool = 6,
        kMotionTool = 7,
        kGrabberTool = 8,
        kZoomTool = 9,
        kShadowTool = 10,
    };

    // An ordered set of tools that one command cycles through.
    class SP_ToolGroup
    {
    public:
        explicit SP_ToolGroup(std::vector<ToolEnum> members = {})
            : m_members(std::move(members))
        { }
        // The position of the id, or -1.
        int GetToolIndex(ToolEnum id) const;
        // The member at i modulo the group's size; no tool in an empty group.
        ToolEnum GetToolAt(unsigned i) const;
        unsigned GetSize() const { return unsigned(m_members.size()); }
        void Append(ToolEnum id) { m_members.push_back(id); }

    private:
        std::vector<ToolEnum> m_members;
    };

    struct SP_ToolTypeData
    {
        std::unique_ptr<SP_ToolContext> m_context;
        std::map<ToolEnum, std::unique_ptr<SP_CanvasTool>> m_tools;
    };

    // Makes the tool of an id; the manager's own tools without one.
    using ToolFactory = std::function<std::unique_ptr<SP_CanvasTool>(ToolEnum)>;
    static void SetToolFactory(ToolFactory factory);

    // The squared distance in device pixels a drag must exceed before move
    // messages reach the tool.
    static float _m_movementThreshold;

    SP_ScenePlanningToolManager(CAnimationSetObj* set, SPO_SettingsMgr* settings);
    ~SP_ScenePlanningToolManager() override;

    void SetCameraView(CSceneViewInterface* view) { m_cameraView = view; }
    CSceneViewInterface* GetCameraView() const { return m_cameraView; }
    void SetTopView(CSceneViewInterface* view) { m_topView = view; }
    void SetSideView(CSceneViewInterface* view) { m_sideView = view; }
    void SetCurrentView(CSceneViewInterface* view);

    CSceneViewInterface* GetCurrentView() const { return m_currentView; }
    SP_CanvasTool* GetCurrentTool() const { return m_currentTool; }
    ToolEnum GetCurrentToolID() const { return m_currentToolId; }
    CAnimationSetObj* GetAnimationSet() const { return m_animationSet; }
    SP_ToolContext& GetToolContext() const { return *m_toolTypeData.m_context; }
    SP_CanvasTool* GetTool(ToolEnum id) const;
    // The focused canvas view when it is a scene view.
    CSceneViewInterface* GetViewWithFocus() const;
    // False while a drawing view has the focus.
    bool SceneToolShouldBeEnabled() const;
    bool ToolShouldBeActive(ToolEnum id) const;
    // Which functions of a peg a keyframe edit should touch.
    void HintApplyOnFunction(bool& motion, bool& scale, bool& rotation, bool& skew) const;
    bool IsInOverrideMode() const { return m_inOverrideMode; }
    bool IsPlaying() const { return m_playing; }

    bool SelectTool(ToolEnum id);
    // Puts in place or ends a temporary tool by the live keyboard; true when
    // the current tool changed.
    bool OverrideTool();
    void CycleThroughToolGroupAndSelect(const SP_ToolGroup& group);
    void InvalidateAllViews();
    // Tells every other observer of the global cell iterator that the
    // selection changed.
    void NotifyForNewSelection();
    // Lets what the current view shows at the point select itself in the
    // tool (an empty selection when nothing is there).
    void PerformPicking(SP_ToolContext& context, SP_CanvasTool* tool, const UT_Point& point, bool aroundPoint);

    // The edit commands' partners: the timeline's command handler and the
    // tool bar's camera list (filled at once; its choice makes a camera
    // current). Neither is owned.
    void SetTimelineCommandHandler(TL_TimelineCommHandlerQTIntr* handler) { m_timelineHandler = handler; }
    void SetCameraList(CameraListWidgetIntr* list);
    // The camera the views look through; null does nothing.
    void SetCurrentCamera(AS_CameraLevelObj* camera);
    SP_CopyPaste& GetCopyPaste() { return *m_copyPaste; }

    // With a motion-path key selected the control-point tool deletes it,
    // otherwise the timeline deletes a selected range of cells.
    void PerformDelete(bool fromCut);
    // A key other than the path's first or last is selected.
    bool IsDeletePossible() const;
    // Selects the key `delta` away from the selected one (from the peg:
    // the first key forwards, the last backwards); held within the path.
    void NavigateSplinePoints(int delta);
    // Pastes the clipboard's copied key onto the selected one, with the
    // dialog's choice of parts (the chosen tool's defaults without one).
    void PerformPastePoint(CPasteSpecialDlgIntr* dialog);
    // The builders of a key paste: each adds its command to `group`, or
    // without one executes it at once as one undo step.
    void PastePointMotion(UT_ComplexCommand* group, C3DPoint position, SP_SplinePointPasteSpec& spec,
        AS_PegLevelBase* peg, C3DFunctionPoint* point);
    void PastePointMotionProperties(UT_ComplexCommand* group, SP_SplinePointClipboardInfo info,
        SP_SplinePointPasteSpec& spec, AS_PegLevelBase* peg, C3DFunctionPoint* point);
    void PastePointPivot(UT_ComplexCommand* group, C3DPoint pivot, SP_SplinePointPasteSpec& spec, AS_PegLevelBase* peg,
        C3DFunctionPoint* point);
    void PastePointRotation(UT_ComplexCommand* group, float rotation, SP_SplinePointPasteSpec& spec,
        AS_PegLevelBase* peg, C3DFunctionPoint* point);
    void PastePointScale(UT_ComplexCommand* group, float scaleEW, float scaleNS, SP_SplinePointPasteSpec& spec,
        AS_PegLevelBase* peg, C3DFunctionPoint* point);

    bool OnKeyUp(PL_Keyboard::Key key) override;
    bool OnKeyDown(PL_Keyboard::Key key, bool autoRepeat, const UT_String& text) override;
    bool HandleToolMessage(DrawingViewToolMessage message, PL_Keyboard::Flags flags, const UT_Point* points,
        float* pressures, int count, const PL_Window& window) override;
    void ResetCurrentTool() override;
    void SetCurrentCursor(const UT_Point& point) override;
    void OnInteractivePlaybackStart() override;
    void OnInteractivePlaybackStop() override;

    void OnUpdateSPSettings(const SPO_SettingsUpdateData& data) override;
    void OnUpdateDopeSheetObj(const AS_DopeSheetUpdateData& data) override;
    void OnUpdateCellIterator(const AS_CellIteratorObserverData& data) override;

public Q_SLOTS:
    void cut() override;
    void updateCut(GUT_CmdUI* i_cmdUI) override;
    void copy() override;
    void updateCopy(GUT_CmdUI* i_cmdUI) override;
    void paste() override;
    void updatePaste(GUT_CmdUI* i_cmdUI) override;
    void OnEditPasteSpecial(UT_Dialog* pasteDlg) override;
    void OnUpdateEditPasteSpecial(GUT_CmdUI* i_cmdUI) override;
    void OnEditPasteSpecialAgain();
    void OnUpdateEditPasteSpecialAgain(GUT_CmdUI* i_cmdUI);
    void OnClear() override;
    void OnUpdateClear(GUT_CmdUI* i_cmdUI) override;
    void selectAll() override;
    void updateSelectAll(GUT_CmdUI* i_cmdUI) override;
    void deselect() override;
    void updateDeselect(GUT_CmdUI* i_cmdUI) override;
    void OnShowAllPegs();
    void OnUpdateShowAllPegs(GUT_CmdUI* i_cmdUI);
    void OnShowPivotPath();
    void OnUpdateShowPivotPath(GUT_CmdUI* i_cmdUI);
    void OnShowPegGhosts();
    void OnUpdateShowPegGhosts(GUT_CmdUI* i_cmdUI);
    void OnShowElementsArms();
    void OnUpdateShowElementsArms(GUT_CmdUI* i_cmdUI);
    void OnShowPivotPathMenu();
    void OnUpdateShowPivotPathMenu(GUT_CmdUI* i_cmdUI);
    void OnShowPegGhostsMenu();
    void OnUpdateShowPegGhostsMenu(GUT_CmdUI* i_cmdUI);
    void OnShowElementsArmsMenu();
    void OnUpdateShowElementsArmsMenu(GUT_CmdUI* i_cmdUI);
    void OnShowFrames();
    void OnUpdateShowFrames(GUT_CmdUI* i_cmdUI);
    void OnDisableAllEffects();
    void OnUpdateDisableAllEffects(GUT_CmdUI* i_cmdUI);
    void OnSelectCurrentCamera();
    void OnUpdateSelectCurrentCamera(GUT_CmdUI* pCmdUI);
    void OnSceneSelectTool();
    void OnUpdateSceneSelectTool(GUT_CmdUI* cmdUI);
    void OnTransformTool();
    void OnUpdateTransformTool(GUT_CmdUI* cmdUI);
    void OnStaticTransformTool();
    void OnUpdateStaticTransformTool(GUT_CmdUI* cmdUI);
    void OnRotateTool();
    void OnUpdateRotateTool(GUT_CmdUI* cmdUI);
    void OnScaleTool();
    void OnUpdateScaleTool(GUT_CmdUI* cmdUI);
    void OnSkewTool();
    void OnUpdateSkewTool(GUT_CmdUI* cmdUI);
    void OnMotionTool();
    void OnUpdateMotionTool(GUT_CmdUI* cmdUI);
    void OnSceneGrabberTool();
    void OnUpdateSceneGrabberTool(GUT_CmdUI* cmdUI);
    void OnSceneZoomTool();
    void OnUpdateSceneZoomTool(GUT_CmdUI* cmdUI);
    void OnPegOnlyMode();
    void OnUpdatePegOnlyMode(GUT_CmdUI* pCmdUI);
    void OnElementFlipVertical();
    void OnUpdateElementFlipVertical(GUT_CmdUI* pCmdUI);
    void OnElementFlipHorizontal();
    void OnUpdateElementFlipHorizontal(GUT_CmdUI* pCmdUI);
    void OnUpdatePreviousSplinePoint(GUT_CmdUI* pCmdUI);
    void OnPreviousSplinePoint();
    void OnUpdateNextSplinePoint(GUT_CmdUI* pCmdUI);
    void OnNextSplinePoint();
    void OnDeleteSplinePoint();
    void OnAddLeftKeyframe();
    void OnUpdateAddLeftKeyframe(GUT_CmdUI* pCmdUI);
    void OnAddRightKeyframe();
    void OnUpdateAddRightKeyframe(GUT_CmdUI* pCmdUI);
    void OnAddBothKeyframe();
    void OnUpdateAddBothKeyframe(GUT_CmdUI* pCmdUI);
    void OnDropdownCameraList();
    void OnSelectionChangedCameraList();
    void OnCycleRotate();

private:
    bool PointSelected() const;
    void AddKeyframe(bool left, bool right);
    void Flip(bool horizontal);
    void UpdateFlip(GUT_CmdUI* cmdUI) const;
    void ToggleSetting(bool (SPO_SettingsMgr::*get)() const, void (SPO_SettingsMgr::*set)(bool), bool invalidate);
    void UpdateToggle(GUT_CmdUI* cmdUI, bool on, const char* onText, const char* offText, const char* table,
        const char* item, const char* itemTable, bool checkMenu) const;

    // Runs one event of a tool; a tool that throws (a broken invariant, a
    // storage error through a command) is reset and the failure reported:
    // nothing crosses into the event loop.
    template <class Body, class Result> Result Guarded(Body body, Result failed);
    void RecoverFromToolFailure(const char* what);
    void SetupToolGroups();
    void InitPredefinedTools();
    void RefreshTools();
    void ToolCommand(ToolEnum id, bool needsSceneTools);
    void UpdateToolCommand(GUT_CmdUI* cmdUI, ToolEnum id) const;
    void UpdateViewToolCommand(GUT_CmdUI* cmdUI) const;
    bool EffectSelected() const;

    SP_ToolTypeData m_toolTypeData;
    SP_CanvasTool* m_currentTool = nullptr;
    SP_CanvasTool* m_previousTool = nullptr;
    bool m_inOverrideMode = false;
    ToolEnum m_currentToolId = kNoTool;
    CAnimationSetObj* m_animationSet = nullptr;
    CSceneViewInterface* m_currentView = nullptr;
    CSceneViewInterface* m_topView = nullptr;
    CSceneViewInterface* m_sideView = nullptr;
    CSceneViewInterface* m_cameraView = nullptr;
    int m_currentViewType = 1;
    SPO_SettingsMgr* m_settings = nullptr;
    UT_Point m_buttonDownPoint;
    bool m_moved = false;
    bool m_playing = false;
    std::vector<SP_ToolGroup> m_toolGroups;
    TL_TimelineCommHandlerQTIntr* m_timelineHandler = nullptr;
    CameraListWidgetIntr* m_cameraList = nullptr;
    // The camera of each row of the list, by id: the list outlives its scene.
    std::vector<DopeSheetLevelId> m_cameraRows;
    std::unique_ptr<SP_CopyPaste> m_copyPaste;
};
