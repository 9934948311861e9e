#pragma once

#include "CCanvasListener.h"
// The toolkit's meta-object compiler cannot read the standard headers these
// pull in; it needs nothing of them.
#ifndef Q_MOC_RUN
#include "DD_DragMessage.h"
#include "DD_DropReceiver.h"
#endif

#include <QWidget>

class AS_CellIterator;
class GUT_CmdUI;
class KVOCanvasImplementation;
class KVOEditorEnvironment;
class QWheelEvent;
class VS_Canvas;
struct VS_Vector;

// The widget that shows one editor on screen: it holds the canvas widget
// with the visual and picking canvases (taken from the current drawing
// framework and given back when it goes), connects the canvas view of its
// editor to that widget, zooms on Ctrl+wheel and forwards the view resets.
// It is the canvas's drop target: library templates, desktop files and
// exposure-sheet cells dropped on it go into the current scene at the
// current cell, dropped drawings placed where they were dropped, as one undo
// step.
class CScrollDrawView : public QWidget, public CCanvasListener, public DD_DropReceiver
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

    // The drop target. Entering and moving store the drag and show where it
    // would land; a drag carrying cells takes the width of the current cell
    // selection as the columns a placement covers.
    DD_DropMode DragEnter(const DD_DragMessage& message, const DD_DragObjectDescriptor& descriptor) override;
    DD_DropMode DragOver(const DD_DragMessage& message, const DD_DragObjectDescriptor& descriptor) override;
    void DragLeave() override;
    // Whether something was dropped; a drop that makes nothing leaves no
    // undo entry.
    bool DropObject(const DD_DropMode& mode, DD_DragObject& drag) override;
    virtual void DrawPreview(bool show);

    static constexpr const char* kDropUndoLabel = "Internal drop to canvas command";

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
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A turn with exactly Ctrl held zooms the view one step in or out; true
    // for such a turn.
    bool ZoomOnWheel(const QWheelEvent& event);
    // Runs the view's slot of that name when it has one.
    void ForwardToView(const char* slot);
    void DetachView();
    // The drag point at the depth of the world origin, in world coordinates;
    // false without a view or for a point that does not map.
    bool DragPointInWorld(VS_Vector& world) const;
    // Gives the drawing levels of the target columns the drop offset, the
    // selection and the drawing the merge uses.
    void PlaceDrop(const AS_CellIterator& target) const;

    KVOEditorEnvironment* m_environment = nullptr;
    KVOCanvasImplementation* m_canvasWidget = nullptr;
    VS_Canvas* m_visual = nullptr;
    VS_Canvas* m_picking = nullptr;
    DD_DragMessage m_dragMessage;
    // Columns of the cell selection at the last drag carrying cells; one
    // before any.
    int m_selectionSpan = 1;
};
