#pragma once

#include "CCanvas.h"
#include "CGraphicOps.h"
#include "CSceneViewInterface.h"
#include "PL_Window.h"
#include "SP_PickableObject.h"
#include "VL_CameraView.h"
#include "VL_DrawingView.h"
#include "VL_SideView.h"
#include "VL_TopView.h"
#include "VS_RecordingCanvas.h"

#include <QWidget>

#include <map>
#include <memory>
#include <utility>

class SP_PickableObject;
class SP_ScenePlanningToolManager;

// A camera, top or side view for tests: a widget over a recording canvas
// that turns the mouse and key events it receives into the scene-planning
// manager's calls as the application's scene views do (the view makes
// itself current first; button down, drag batches of one point, button up,
// double click, right button up; key presses and releases, then the
// cursor). Picking reads a map of pixels to pickables and searches the 24
// pixels within 2 of the point in the views' order, a higher priority
// replacing what was found.
class SP_TestSceneView : public QWidget, public CSceneViewInterface
{
public:
    SP_TestSceneView(
        SP_ScenePlanningToolManager* manager, VL_ViewType::ViewType type, int width = 200, int height = 200);
    ~SP_TestSceneView() override;

    VL_View* GetViewParameters() override { return m_view.get(); }
    void InvalidateCanvas() override { ++m_invalidations; }
    CCanvas* GetCanvas() override { return &m_canvas; }
    CGraphicOps* GetGrOps() override { return &m_ops; }
    VS_Canvas* GetVisualPickingCanvas() override { return &m_picking; }
    PL_Window& GetWindow() override { return m_window; }
    DT_OverlayWindow* CreateOverlayWindow() override { return nullptr; }
    DT_OverlayWindow* GetOverlayWindow() override { return nullptr; }
    DT_OverlayWindow* CreateTemporaryOverlayWindow() override { return nullptr; }
    void ReleaseOverlayWindow() override { }
    void HandlePaintEvent() override { }
    bool handleNativeMouseEvent(QEvent*) override { return false; }
    bool handleNativeTabletProximityEvent(QEvent*) override { return false; }
    void BuildPickingCanvas() override { }
    SP_PickableObject* PerformPicking(const UT_Point& point, bool aroundPoint) override;
    void SetDrawSelectionAndDecorationNow(bool) override { }
    void ValidatePosition() override { ++m_validations; }
    void Repaint() override { ++m_repaints; }

    // The pickable drawn at a pixel; the view owns it.
    void Draw(int x, int y, std::unique_ptr<SP_PickableObject> pickable);
    void ClearPickables() { m_pickables.clear(); }

    int m_invalidations = 0;
    int m_validations = 0;
    int m_repaints = 0;
    // What the manager answered to the last tool message.
    bool m_lastHandled = false;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void Send(int message, int state, const QPointF& position);
    SP_PickableObject* At(int x, int y) const;

    SP_ScenePlanningToolManager* m_manager;
    std::unique_ptr<VL_View> m_view;
    VS_RecordingCanvas m_surface;
    VS_RecordingCanvas m_picking;
    CCanvas m_canvas;
    CGraphicOps m_ops;
    PL_Window m_window;
    std::map<std::pair<int, int>, std::unique_ptr<SP_PickableObject>> m_pickables;
};
