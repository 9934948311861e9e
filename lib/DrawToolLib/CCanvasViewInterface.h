#pragma once

class CCanvas;
class CGraphicOps;
class DT_OverlayWindow;
class PL_Window;
class QEvent;
class VL_View;
class VS_Canvas;

// An editor canvas as the tools and tool managers see it. The drawing view
// is the one the drawing tool manager is given; the camera, top and side
// views implement it too.
class CCanvasViewInterface
{
public:
    virtual ~CCanvasViewInterface();

    // The view model (its view type: 1 camera, 2 side, 3 top, 4 drawing).
    virtual VL_View* GetViewParameters() = 0;
    // Clears the overlay window, then schedules a repaint of the view.
    virtual void InvalidateCanvas() = 0;
    virtual CCanvas* GetCanvas() = 0;
    virtual CGraphicOps* GetGrOps() = 0;
    virtual VS_Canvas* GetVisualPickingCanvas() = 0;
    virtual PL_Window& GetWindow() = 0;
    // The view's one overlay window, created over its widget on the first
    // request and marked in use.
    virtual DT_OverlayWindow* CreateOverlayWindow() = 0;
    virtual DT_OverlayWindow* GetOverlayWindow() = 0;
    // The same window, marked temporary.
    virtual DT_OverlayWindow* CreateTemporaryOverlayWindow() = 0;
    // Clears the in-use mark and deletes the window unless it is temporary.
    virtual void ReleaseOverlayWindow() = 0;
    virtual void HandlePaintEvent() = 0;
    // A mouse or tablet event of the canvas widget taken before the
    // toolkit's own handling; true when the view handled it.
    virtual bool handleNativeMouseEvent(QEvent* event) = 0;
    // Tablet proximity: tells the current tool manager which end of the pen
    // entered or left (HandlerProximity). True when the event was one.
    virtual bool handleNativeTabletProximityEvent(QEvent* event) = 0;
};
