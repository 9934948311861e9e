#pragma once

#include "CCanvasListener.h"

#include <QWidget>

class GUT_CmdUI;
class KVOCanvasImplementation;
class KVOEditorEnvironment;
class QWheelEvent;
class VS_Canvas;

// The widget that shows one editor on screen: it holds the canvas widget
// with the visual and picking canvases (taken from the current drawing
// framework and given back when it goes), connects the canvas view of its
// editor to that widget, zooms on Ctrl+wheel and forwards the view resets.
class CScrollDrawView : public QWidget, public CCanvasListener
{
    Q_OBJECT

public:
    CScrollDrawView(QWidget* parent, const char* name);
    ~CScrollDrawView() override;

    // Shows the editor; none lets the current one go. The same editor again
    // changes nothing.
    void SetEditorEnvironment(KVOEditorEnvironment* environment);
    KVOEditorEnvironment* GetEditorEnvironment() const { return m_environment; }
    KVOCanvasImplementation* GetWidget() const { return m_canvasWidget; }
    VS_Canvas* GetVisualCanvas() const { return m_visual; }
    VS_Canvas* GetVisualPickingCanvas() const { return m_picking; }
    void Update();

    // The frame has no scroll bars: asking for the view's extent keeps its
    // zoom within the model's limits.
    void OnZoomChanged() override;

    // True when the canvases are OpenGL widgets sharing one context; false
    // for the QPainter back end.
    static bool s_useOpenGL;

public Q_SLOTS:
    // Frames have no tool bar in this program.
    void OnShowHideToolbar() { }
    void OnUpdateShowHideToolbar(GUT_CmdUI*) { }
    void OnCustomizeToolbar() { }
    void OnUpdateCustomizeToolbar(GUT_CmdUI*) { }

protected Q_SLOTS:
    void OnHScroll(int x);
    void OnVScroll(int y);
    void OnResetCanvasTransform();
    void OnResetCanvasCenter();
    void OnResetCanvasRotation();
    void OnResetCanvasZoom();
    void OnSceneSwitchviews();
    void switchToDrawing() { }
    void switchToCamera() { }
    void switchToSide() { }
    void switchToTop() { }

protected:
    void focusInEvent(QFocusEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    // Runs the view's slot of that name when it has one.
    void ForwardToView(const char* slot);
    void DetachView();

    KVOEditorEnvironment* m_environment = nullptr;
    KVOCanvasImplementation* m_canvasWidget = nullptr;
    VS_Canvas* m_visual = nullptr;
    VS_Canvas* m_picking = nullptr;
};
