/*
 * Lets a test drive one visual control with Qt mouse events. PaneHost shows a ControlPane in a
 * frame and sends events to its widget; the pane moves the coordinates into the control's own
 * system and passes them on. CodeRecorder collects the codes that notifiers send to it.
 */
#pragma once

#include "GUT_TestApp.h"
#include "TL_BasicWindow.h"
#include "TL_BasicWindowQT.h"
#include "TL_Listener.h"
#include "TL_QTWindowWidget.h"
#include "TL_VisualControl.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <memory>
#include <vector>

namespace tltest {

// A pane that holds one control at its position and hands it every event in
// the control's coordinates, with the control that keeps the gesture.
class ControlPane : public TL_BasicWindow
{
public:
    // Must be called before any event arrives, since the handlers use m_control unchecked. The
    // control is not owned and has to outlive the pane's use of it.
    void Hold(TL_VisualControl& control)
    {
        m_control = &control;
        control.SetBasicWindow(this);
    }
    void OnExternalDrop(uint32_t mask) override { m_control->OnExternalDrop(mask); }
    void OnPaint(TL_GraphicToolbox* toolbox, const UT_Rect& r) override
    {
        // The dirty rectangle becomes an offset in the control plus a size. With the control at
        // (10, 5), a rectangle from (30, 25) to (50, 40) is drawn from (20, 20), 20 wide and 15
        // high.
        m_control->Draw(toolbox, 0, 0, r.left - X(), r.top - Y(), r.right - r.left, r.bottom - r.top);
    }
    TL_VisualControl* OnLeftButtonDown(int x, int y, PL_Keyboard::Flags flags) override
    {
        return m_control->OnLeftButtonDown(x - X(), y - Y(), flags);
    }
    void OnRightButtonDown(int x, int y, PL_Keyboard::Flags flags) override
    {
        m_control->OnRightButtonDown(x - X(), y - Y(), flags);
    }
    void OnLeftButtonUp(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture) override
    {
        m_control->OnLeftButtonUp(x - X(), y - Y(), flags, capture);
    }
    void OnMouseMove(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture) override
    {
        m_control->OnMouseMove(x - X(), y - Y(), flags, capture);
    }
    void OnMouseTimer(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture) override
    {
        m_control->OnMouseTimer(x - X(), y - Y(), flags, capture);
    }

private:
    // Read anew for each event, so a control that is moved during a test still gets correct
    // coordinates.
    int X() const { return m_control->GetPositionX(); }
    int Y() const { return m_control->GetPositionY(); }

    TL_VisualControl* m_control = nullptr;
};

// The pane shown in a top-level frame, driven with real mouse events.
class PaneHost
{
public:
    PaneHost(TL_VisualControl& control, int width, int height)
    {
        m_frame = std::make_unique<QWidget>();
        m_frame->resize(width, height);
        // The pane takes the implementation before the window is created from it. The raw member
        // only serves to reach the widget, which exists once CreateQTWindow has run.
        m_implementation = new TL_BasicWindowQT;
        m_pane.SetImplementation(m_implementation);
        m_pane.Hold(control);
        m_implementation->CreateQTWindow(m_frame.get(), 0);
        Widget()->setGeometry(0, 0, width, height);
        m_frame->show();
        QTest::qWaitForWindowExposed(m_frame.get());
        // Handles the events still queued from showing the frame, so that they do not mix with the
        // test's own input.
        QApplication::processEvents();
    }
    TL_QTWindowWidget* Widget() { return m_implementation->GetWidget(); }
    ControlPane& Pane() { return m_pane; }
    void Press(int x, int y, Qt::KeyboardModifiers keys = Qt::NoModifier)
    {
        QTest::mousePress(Widget(), Qt::LeftButton, keys, QPoint(x, y));
    }
    void Move(int x, int y) { QTest::mouseMove(Widget(), QPoint(x, y)); }
    void Release(int x, int y, Qt::KeyboardModifiers keys = Qt::NoModifier)
    {
        QTest::mouseRelease(Widget(), Qt::LeftButton, keys, QPoint(x, y));
    }
    void Click(int x, int y, Qt::KeyboardModifiers keys = Qt::NoModifier)
    {
        Press(x, y, keys);
        Release(x, y, keys);
    }

private:
    // Members are destroyed in reverse order, so the pane goes before the frame that its widget
    // was created in.
    std::unique_ptr<QWidget> m_frame;
    ControlPane m_pane;
    TL_BasicWindowQT* m_implementation = nullptr;
};

// Records the codes a notifier sends.
class CodeRecorder : public TL_Listener
{
public:
    using TL_Listener::OnNotified;
    void OnNotified(TL_Notifier*, int code) override { m_codes.push_back(code); }
    std::vector<int> m_codes;
};

} // namespace tltest
