#pragma once

#include "AS_CellIteratorObservable.h"
#include "AS_DopeSheetUpdateData.h"
#include "CCanvasViewInterface.h"
#include "CM_GlobalColorEditorObservable.h"
#include "GUT_PasteStrategyInterface.h"
#include "PL_Window.h"
#include "UT_Point.h"

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <memory>
#include <vector>

class CAnimationSetObj;
class CAutoLightTableControl;
class CCanvas;
class CCanvasListener;
class CGraphicOps;
class CGridControl;
class COnionSkinControl;
class DT_DrawingToolManager;
class DT_ToolManager;
class GUT_CmdUI;
class KVOCanvasImplementation;
class KVOEditorEnvironment;
class QContextMenuEvent;
class QEnterEvent;
class QFocusEvent;
class QKeyEvent;
class QMenu;
class QMouseEvent;
class UI_Accelerators;
class QResizeEvent;
class QTabletEvent;
class QWidget;

// The pen last seen in proximity, shared by every view.
extern int64_t tabletUniqueId;
// 0 unknown, 1 pen, 2 cursor (puck), 3 eraser.
extern int currPointerType;
// The toolkit's kind of tablet device.
extern int currTabletDevice;
// The pointer in proximity is a tablet mouse.
extern bool s_usingTabletMouse;
// The space bar is held; kept by the views' event filter.
extern bool isSpacePressed;

// The controller of an editor canvas. It is the event filter and delegate of
// its canvas widget: it turns mouse, pen and key input into messages for the
// current tool manager (0 button down, 2 drag, 1 button up, 3 double click),
// paints through its subclass's Draw, keeps the tools' overlay window and
// answers the view commands. Pen samples come as tablet events that the view
// leaves unaccepted, so the toolkit follows each with a mouse event; tablet
// moves only collect samples, and one drag message carries every sample
// collected until the event loop comes round again. Input does nothing until
// the canvas has been painted once.
class CCanvasView : public QObject,
                    public virtual CCanvasViewInterface,
                    public AS_CellIteratorObserverInterface,
                    public CM_ColorEditorObserverInterface,
                    public AS_DopeSheetObserverInterface,
                    public GUT_PasteStrategyInterface
{
    Q_OBJECT

public:
    CCanvasView(CAnimationSetObj* set, bool sceneBackgroundAllowed, const char* name);
    ~CCanvasView() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

    void SetEnvironment(KVOEditorEnvironment* environment);
    KVOEditorEnvironment* GetEnvironment() const { return m_environment; }
    // Makes this view the event filter and delegate of the environment's
    // canvas widget and gives the display list its window and canvas; the
    // scrolled frame (CScrollDrawView) calls it when it shows the view.
    void AttachToFrame();

    QWidget* GetWidget() const;
    VS_Canvas* GetVisualCanvas() const;
    bool IsPainted() const { return m_painted; }
    void Repaint();

    void AddListener(CCanvasListener* listener);
    void RemoveListener(CCanvasListener* listener);
    void NotifyListenersOfZoomChanged();

    // The source of the views' popup menus ("canvas_popup_menus.xml"): the
    // application's action table and the menus' parent, given once at
    // start-up. Without a table the menus are built with no actions.
    static void SetPopupMenuSource(const UI_Accelerators* table, QWidget* parent);
    // The named menus of the popup-menu file, in the order asked; a menu the
    // file lacks (or an unreadable file) gives none in its place.
    static std::vector<std::unique_ptr<QMenu>> LoadPopupMenus(const std::vector<const char*>& names);

    const UT_Point& GetCursorPosition() const { return m_cursorPosition; }

    void InitGridControl();
    void InitOnionSkinControl();
    void InitAutoLightTableControl();
    CGridControl* GetGridControl() const { return m_grid.get(); }
    COnionSkinControl* GetOnionSkinControl() const { return m_onionSkin.get(); }
    CAutoLightTableControl* GetAutoLightTableControl() const { return m_autoLightTable.get(); }
    void SetupVisualCanvas();
    // The visual canvas's background: the scene's colour or the view
    // model's own, by view kind and preferences.
    void UpdateCanvasBackgroundColor();

    // CCanvasViewInterface.
    VL_View* GetViewParameters() override;
    void InvalidateCanvas() override;
    CCanvas* GetCanvas() override { return m_canvas.get(); }
    CGraphicOps* GetGrOps() override;
    VS_Canvas* GetVisualPickingCanvas() override;
    PL_Window& GetWindow() override { return m_window; }
    DT_OverlayWindow* CreateOverlayWindow() override;
    DT_OverlayWindow* GetOverlayWindow() override { return m_overlay.get(); }
    DT_OverlayWindow* CreateTemporaryOverlayWindow() override;
    void ReleaseOverlayWindow() override;
    // Rescales to the widget, draws and marks the canvas painted, inside the
    // drawing-context guard; a canvas of no size draws nothing.
    Q_INVOKABLE void HandlePaintEvent() override;
    // The toolkit delivers every pen sample as a tablet event: there is no
    // tracking loop to run, and the driver needs no request.
    bool handleNativeMouseEvent(QEvent* event) override;
    bool handleNativeTabletProximityEvent(QEvent* event) override;

    // Observers.
    void OnUpdateColorEditor(const CM_ColorUpdateData& data) override;
    void OnUpdateDopeSheetObj(const AS_DopeSheetUpdateData& data) override = 0;
    void OnUpdateCellIterator(const AS_CellIteratorObserverData& data) override = 0;

    // Paste strategy.
    bool updatePasteStrategy(GUT_CmdUI* state) override;
    void pasteStrategy() override;

    virtual void OnInitialUpdate();
    virtual void OnDisconnect();
    virtual void GetWorldHorizontalMinMaxRange(int& min, int& max) = 0;
    virtual void GetWorldVerticalMinMaxRange(int& min, int& max) = 0;
    virtual void GetCanvasDimension(int& width, int& height) = 0;
    virtual void GetCanvasPosition(int& x, int& y) = 0;
    virtual void SetCanvasPosition(int x, int y) = 0;
    virtual void SetVerticalCanvasPosition(int y) = 0;
    virtual void SetHorizontalCanvasPosition(int x) = 0;
    virtual int GetHorizontalUnitIncrement() = 0;
    virtual int GetVerticalUnitIncrement() = 0;
    virtual double GetTargetAspectRatio() { return 1.0; }
    virtual DT_ToolManager* GetToolManager() = 0;

public Q_SLOTS:
    // Edit commands.
    void paste();
    void updatePaste(GUT_CmdUI* state);
    void cut();
    void updateCut(GUT_CmdUI* state);
    void copy();
    void updateCopy(GUT_CmdUI* state);
    void OnEditPasteSpecial();
    void OnUpdateEditPasteSpecial(GUT_CmdUI* state);
    void OnClear();
    void OnUpdateClear(GUT_CmdUI* state);
    void selectAll();
    void updateSelectAll(GUT_CmdUI* state);
    void deselect();
    void updateDeselect(GUT_CmdUI* state);

    // View commands; each ends with a repaint and the listeners told.
    virtual void OnResetCanvasZoom();
    virtual void OnCanvasZoomIn();
    virtual void OnCanvasZoomOut();
    virtual void OnCanvasRotateClockwise();
    virtual void OnCanvasRotateCounterClockwise();
    virtual void OnResetCanvasRotation();
    virtual void OnResetCanvasCenter();
    virtual void OnResetCanvasTransform();
    virtual void OnCenterOnMouse();
    virtual void OnSceneSwitchviews();

protected Q_SLOTS:
    // Grid commands, forwarded to the grid; disabled without one.
    void OnShowHideGrid();
    void OnUpdateShowHideGrid(GUT_CmdUI* state);
    void OnShowHideGridMenu();
    void OnUpdateShowHideGridMenu(GUT_CmdUI* state);
    void OnNormalGrid();
    void OnUpdateNormalGrid(GUT_CmdUI* state);
    void On12FieldGrid();
    void OnUpdate12FieldGrid(GUT_CmdUI* state);
    void On16FieldGrid();
    void OnUpdate16FieldGrid(GUT_CmdUI* state);
    void OnOverlayGrid();
    void OnUpdateOverlayGrid(GUT_CmdUI* state);
    void OnOverlayGridMenu();
    void OnUpdateOverlayGridMenu(GUT_CmdUI* state);
    void OnTVSafety();
    void OnUpdateTVSafety(GUT_CmdUI* state);
    void OnRatioField();
    void OnUpdateRatioField(GUT_CmdUI* state);

protected:
    virtual void mousePressEvent(QMouseEvent* event);
    virtual void mouseReleaseEvent(QMouseEvent* event);
    virtual void mouseDoubleClickEvent(QMouseEvent* event);
    virtual void mouseMoveEvent(QMouseEvent* event);
    virtual void contextMenuEvent(QContextMenuEvent*) { }
    virtual void tabletEvent(QTabletEvent* event);
    virtual void keyPressEvent(QKeyEvent* event);
    virtual void keyReleaseEvent(QKeyEvent* event);
    virtual void focusInEvent(QFocusEvent* event);
    virtual void enterEvent(QEnterEvent*) { }
    virtual void leaveEvent(QEvent* event);
    virtual void resizeEvent(QResizeEvent* event);
    virtual void OnDraw();
    virtual void Draw(CGraphicOps& ops) = 0;

    // Rescales to the widget; false, changing nothing, when it has no size.
    bool SetWindowScale();
    // Whether the view and the environment's display name say it may turn.
    bool CanRotate() const;

    CAnimationSetObj* m_animationSet = nullptr;

private:
    bool FilterEvent(QEvent* event);
    // Whether input may reach the tools: the canvas was painted and has a
    // widget.
    bool InputReady() const;
    void ClearStroke();
    // Sends the collected samples in one drag message; the tool's answer.
    bool SendCollected(DT_ToolManager& tools, int flags);
    void EndOverlayGesture();
    // Zoom, rotation and centre-on-mouse do nothing while the product
    // disables them.
    static bool ViewCommandsDisabled();
    void ViewChanged();

    std::unique_ptr<CCanvas> m_canvas;
    std::unique_ptr<CGraphicOps> m_grOps;
    bool m_buttonDown = false;
    bool m_tabletStroke = false;
    bool m_movePosted = false;
    std::vector<UT_Point> m_strokePoints;
    std::vector<float> m_strokePressures;
    UT_Point m_cursorPosition;
    UT_Point m_lastPress;
    bool m_sceneBackgroundAllowed = false;
    bool m_painted = false;
    std::unique_ptr<CGridControl> m_grid;
    std::unique_ptr<COnionSkinControl> m_onionSkin;
    std::unique_ptr<CAutoLightTableControl> m_autoLightTable;
    // The drawing tool manager of this view's editor, when it is the real one.
    DT_DrawingToolManager* EnvironmentDrawingTools() const;

    KVOEditorEnvironment* m_environment = nullptr;
    std::unique_ptr<DT_OverlayWindow> m_overlay;
    bool m_temporaryOverlay = false;
    bool m_persistentOverlay = false;
    std::vector<CCanvasListener*> m_listeners;
    PL_Window m_window;
    // The widget whose events this view filters; the frame may delete it
    // first.
    QPointer<QWidget> m_filtered;
};
