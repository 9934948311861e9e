#pragma once

// moc cannot parse the standard headers the drop mode pulls in.
#ifndef Q_MOC_RUN
#include "DD_DropMode.h"
#include "DD_DropReceiver.h"
#endif
#include "PL_Keyboard.h"
#include "UT_Rect.h"

#include <QTimer>
#include <QWidget>

#include <memory>
#include <vector>

class TL_BasicWindow;
class TL_BasicWindowQT;
class TL_DragObject;
class TL_VisualControl;

// The widget of a timeline pane. It turns Qt's paint, resize, mouse, wheel
// and timer events and the program's drag messages into the basic window's
// handlers, and keeps the state of the mouse gesture: the control that
// holds it, the last position and the automatic-scrolling timer. No
// exception of a handler leaves an event handler: it is reported through
// the message handler.
class TL_QTWindowWidget : public QWidget, public DD_DropReceiver
{
    Q_OBJECT

public:
    TL_QTWindowWidget(QWidget* parent, const char* name);
    ~TL_QTWindowWidget() override;

    void SetImplementation(TL_BasicWindowQT* implementation) { m_implementation = implementation; }
    TL_BasicWindowQT* GetImplementation() const { return m_implementation; }

    // Adds the rectangle to the pending one and asks Qt to repaint it.
    void Invalidate(const UT_Rect& rectangle);
    UT_Rect GetPendingInvalidRectangle() const { return m_pendingInvalid; }

    TL_VisualControl* GetCapture() const { return m_capture; }
    TL_DragObject* GetDragObject() const { return m_dragObject.get(); }
    DD_DropMode* GetDropMode() { return &m_dropMode; }
    void SetDragSupport(uint32_t mask) { m_dragSupport = mask; }
    void SetExcludeWindows(std::vector<TL_BasicWindow*> windows) { m_excludeWindows = std::move(windows); }
    // Takes ownership of `object`.
    void StartDrag(TL_DragObject* object);

    // The mouse timer: first tick after 400 ms, then faster down to 10 ms.
    void StartTimer();
    void StopTimer();
    void ContinueTimer();
    bool IsTimerRunning() const { return m_timerRunning; }
    int GetTimerInterval() const { return m_timerInterval; }
    // The interval that follows `last` while a gesture goes on.
    static int NextTimerInterval(int last);

    DD_DropMode DragEnter(const DD_DragMessage& message, const DD_DragObjectDescriptor& descriptor) override;
    DD_DropMode DragOver(const DD_DragMessage& message, const DD_DragObjectDescriptor& descriptor) override;
    void DragLeave() override;
    bool DropObject(const DD_DropMode& mode, DD_DragObject& drag) override;

public Q_SLOTS:
    void menuCommand(int id);
    // One tick of the mouse timer.
    void OnTimerTick();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    TL_BasicWindow* Window() const;
    bool IsExcluded() const;
    DD_DropMode OfferedMode() const;
    void StoreEvent(const QMouseEvent* event, int buttonsBefore);

    TL_BasicWindowQT* m_implementation = nullptr;
    TL_VisualControl* m_capture = nullptr;
    int m_lastX = 0;
    int m_lastY = 0;
    std::unique_ptr<TL_DragObject> m_dragObject;
    uint32_t m_dragSupport = 0;
    PL_Keyboard::Flags m_flags {false};
    DD_DropMode m_dropMode;
    std::vector<TL_BasicWindow*> m_excludeWindows;
    UT_Rect m_pendingInvalid;
    QTimer m_timer;
    bool m_timerRunning = false;
    int m_timerInterval = 0;
    bool m_inTick = false;
    bool m_stoppedDuringTick = false;
    bool m_droppedHere = false;
};
