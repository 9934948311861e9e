#pragma once

#include "CSceneViewInterface.h"
#include "QYR_BaseDrawingView.h"
#include "SPO_SettingsMgr.h"

#include <cstdint>
#include <memory>

class GR_PickingCanvas;
class GUT_CmdUI;
class QMenu;
class SP_PickableObject;
class SP_SceneCanvasAdapter;
class SP_ScenePlanningToolManager;

// A scene view (camera, top or side): the composed scene drawn by the scene
// canvas adapter, with the drawing furniture over it so that the current
// drawing can be edited in the camera view. Input goes to the drawing tools
// only while a drawing tool is chosen in the camera view; otherwise to the
// scene-planning tools, which pick scene objects through the view's picking
// canvas.
class CSceneView : public QYR_BaseDrawingView, public CSceneViewInterface, public SPO_SettingsObserverInterface
{
    Q_OBJECT

public:
    // The scroll scale: the world at the widest zoom.
    static double WorldScale();

    CSceneView(CAnimationSetObj* set, SPO_SettingsMgr* settings, bool sceneBackgroundAllowed, const char* name);
    ~CSceneView() override;

    void OnInitialUpdate() override;
    void OnDisconnect() override;
    void OnUpdateDopeSheetObj(const AS_DopeSheetUpdateData& data) override;
    void OnUpdateCellIterator(const AS_CellIteratorObserverData& data) override;
    void OnUpdateSPSettings(const SPO_SettingsUpdateData& data) override;
    void GetWorldHorizontalMinMaxRange(int& min, int& max) override;
    void GetWorldVerticalMinMaxRange(int& min, int& max) override;
    void GetCanvasDimension(int& width, int& height) override;
    void GetCanvasPosition(int& x, int& y) override;
    void SetCanvasPosition(int x, int y) override;
    void SetVerticalCanvasPosition(int y) override;
    void SetHorizontalCanvasPosition(int x) override;
    int GetHorizontalUnitIncrement() override;
    int GetVerticalUnitIncrement() override;
    double GetTargetAspectRatio() override;
    DT_ToolManager* GetToolManager() override;

    // The canvas-view operations, for both interfaces the view answers to.
    VL_View* GetViewParameters() override { return CCanvasView::GetViewParameters(); }
    void InvalidateCanvas() override { CCanvasView::InvalidateCanvas(); }
    CCanvas* GetCanvas() override { return CCanvasView::GetCanvas(); }
    CGraphicOps* GetGrOps() override { return CCanvasView::GetGrOps(); }
    VS_Canvas* GetVisualPickingCanvas() override { return CCanvasView::GetVisualPickingCanvas(); }
    PL_Window& GetWindow() override { return CCanvasView::GetWindow(); }
    DT_OverlayWindow* CreateOverlayWindow() override { return CCanvasView::CreateOverlayWindow(); }
    DT_OverlayWindow* GetOverlayWindow() override { return CCanvasView::GetOverlayWindow(); }
    DT_OverlayWindow* CreateTemporaryOverlayWindow() override { return CCanvasView::CreateTemporaryOverlayWindow(); }
    void ReleaseOverlayWindow() override { CCanvasView::ReleaseOverlayWindow(); }
    void HandlePaintEvent() override { CCanvasView::HandlePaintEvent(); }
    bool handleNativeMouseEvent(QEvent* event) override { return CCanvasView::handleNativeMouseEvent(event); }
    bool handleNativeTabletProximityEvent(QEvent* event) override
    {
        return CCanvasView::handleNativeTabletProximityEvent(event);
    }

    // CSceneViewInterface.
    void BuildPickingCanvas() override;
    SP_PickableObject* PerformPicking(const UT_Point& point, bool aroundPoint) override;
    void SetDrawSelectionAndDecorationNow(bool now) override { m_drawSelectionAndDecorationNow = now; }
    void ValidatePosition() override;
    void Repaint() override { CCanvasView::Repaint(); }

    // Whether the current drawing is drawn and edited here: a vector level
    // in the camera view with a drawing tool chosen.
    bool IsValidDrawingContext();
    // Picking passes drawn so far (one per drawing of the scene at most).
    int PickingPasses() const { return m_pickingPasses; }
    SP_SceneCanvasAdapter* GetSceneCanvasAdapter() const { return m_sceneAdapter; }

    // The display-list members.
    void DrawGridUnderlay(CGraphicOps& ops);
    void DrawOnionSkin(CGraphicOps& ops);
    void DrawCurrentDrawing(CGraphicOps& ops);
    void DrawToolManagerOverlay(CGraphicOps& ops);
    void DrawGridOverlay(CGraphicOps& ops);
    void DrawToolManager(CGraphicOps& ops);

public Q_SLOTS:
    void OnCenterOnMouse() override;

protected:
    void Draw(CGraphicOps& ops) override;
    SP_ScenePlanningToolManager* SceneTools() const;

    SPO_SettingsMgr* m_settings = nullptr;

private:
    // False when the drawing context is not valid; otherwise the context's
    // model matrix is the current drawing's.
    bool BeginDrawingFurniture(CGraphicOps& ops);
    bool BuildPickingCanvasNow();
    void AttachCanvasObj();
    void AttachCurrentCamera();

    SP_SceneCanvasAdapter* m_sceneAdapter = nullptr;
    std::unique_ptr<GR_PickingCanvas> m_picking;
    bool m_drawSelectionAndDecorationNow = true;
    bool m_attached = false;
    // The scene's drawings so far, and the one the picking canvas shows.
    int64_t m_drawSerial = 0;
    int64_t m_pickingSerial = -1;
    int m_pickingPasses = 0;
};

// The camera view: the scene view with the grid, the onion skin and the
// "camera" and "drawing" popup menus.
class CMainSceneView : public CSceneView
{
    Q_OBJECT

public:
    CMainSceneView(CAnimationSetObj* set, SPO_SettingsMgr* settings, bool sceneBackgroundAllowed, const char* name);
    ~CMainSceneView() override;

    QMenu* GetCameraMenu() const { return m_cameraMenu.get(); }
    QMenu* GetDrawingMenu() const { return m_drawingMenu.get(); }

public Q_SLOTS:
    // Shows or hides the scene's background colour in the camera view.
    void OnShowSceneBGColor();
    void OnUpdateShowSceneBGColor(GUT_CmdUI* state);
    void OnShowCurrentDrawingOnTop();
    void OnUpdateShowCurrentDrawingOnTop(GUT_CmdUI* state);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    std::unique_ptr<QMenu> m_cameraMenu;
    std::unique_ptr<QMenu> m_drawingMenu;
};
