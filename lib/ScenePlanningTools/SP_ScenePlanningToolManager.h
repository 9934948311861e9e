#pragma once

#include "AS_CellIteratorObservable.h"
#include "AS_DopeSheetUpdateData.h"
#include "DT_ToolManager.h"
#include "SPO_SettingsMgr.h"
#include "UT_Point.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

class CAnimationSetObj;
class CSceneViewInterface;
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
    void OnCycleRotate();

private:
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
};
