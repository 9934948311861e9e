#pragma once

#include "CCanvas.h"
#include "CCanvasViewInterface.h"
#include "CGraphicOps.h"
#include "DT_OverlayWindow.h"
#include "PL_Window.h"
#include "VL_DrawingView.h"
#include "VS_RecordingCanvas.h"

#include <QWidget>

#include <functional>
#include <memory>

class DT_ToolManager;

// A drawing view for tests: a widget over a recording canvas that turns the
// mouse, tablet and key events it receives into the tool manager's calls as
// the application's canvas views do (button down, drag batches of one
// point, button up, double click; the pen's pressure, 1 for the mouse; the
// eraser end reported as entering proximity when it presses; key presses
// and releases, then the cursor; input-method commits as keys of their
// text). Use it offscreen with QTest events or
// QCoreApplication::sendEvent of built QMouseEvent and QTabletEvent.
class DT_TestCanvasView : public QWidget, public CCanvasViewInterface
{
public:
    explicit DT_TestCanvasView(DT_ToolManager* manager, int width = 200, int height = 200);
    ~DT_TestCanvasView() override;

    void SetToolManager(DT_ToolManager* manager) { m_manager = manager; }
    // Makes the standard Cut, Copy and Paste keys call the manager's edit
    // slots and Undo and Redo run these, as the application's menu does;
    // otherwise every key goes to the manager.
    void SetEditShortcuts(std::function<void()> undo, std::function<void()> redo)
    {
        m_editShortcuts = true;
        m_undo = std::move(undo);
        m_redo = std::move(redo);
    }

    VL_View* GetViewParameters() override { return &m_view; }
    void InvalidateCanvas() override;
    CCanvas* GetCanvas() override { return &m_canvas; }
    CGraphicOps* GetGrOps() override { return &m_ops; }
    VS_Canvas* GetVisualPickingCanvas() override { return &m_picking; }
    PL_Window& GetWindow() override { return m_window; }
    DT_OverlayWindow* CreateOverlayWindow() override;
    DT_OverlayWindow* GetOverlayWindow() override { return m_overlay.get(); }
    DT_OverlayWindow* CreateTemporaryOverlayWindow() override;
    void ReleaseOverlayWindow() override;
    void HandlePaintEvent() override;
    bool handleNativeMouseEvent(QEvent* event) override;
    bool handleNativeTabletProximityEvent(QEvent* event) override;

    VS_RecordingCanvas& GetSurface() { return m_surface; }
    int GetInvalidateCount() const { return m_invalidations; }
    // What the manager answered to the last tool message.
    bool LastMessageHandled() const { return m_lastHandled; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void tabletEvent(QTabletEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    // Committed input-method text goes to the tools as a key with no code.
    void inputMethodEvent(QInputMethodEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool Send(int message, int state, const QPointF& position, float pressure);

    DT_ToolManager* m_manager;
    VL_DrawingView m_view;
    VS_RecordingCanvas m_surface;
    VS_RecordingCanvas m_picking;
    CCanvas m_canvas;
    CGraphicOps m_ops;
    PL_Window m_window;
    std::unique_ptr<DT_OverlayWindow> m_overlay;
    bool m_overlayTemporary = false;
    int m_invalidations = 0;
    bool m_lastHandled = false;
    bool m_editShortcuts = false;
    std::function<void()> m_undo;
    std::function<void()> m_redo;
};
