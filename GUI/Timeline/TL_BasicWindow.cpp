/*
 * Gives a timeline pane its link to the platform back end and its default reaction to events. The
 * paint, size, mouse and menu handlers do nothing here, so a derived view overrides those it
 * needs. Requests for size, repaint, timer, cursor, drag or tooltip go straight to the
 * implementation. SetImplementation ties the two together, and the destructor unties them. The
 * forwarding methods use the implementation directly, so one must be set before they are called.
 */
#include "TL_BasicWindow.h"

// A window that never received an implementation gets null from Implementation() and has nothing
// to detach.
TL_BasicWindow::~TL_BasicWindow()
{
    // The implementation outlives this part of the object while the base
    // destructor runs; it must not call back into a half-destroyed window.
    if (TL_BasicWindowImplementation* implementation = Implementation())
        implementation->SetBasicWindow(nullptr);
}

TL_BasicWindowImplementation* TL_BasicWindow::Implementation() const
{
    // The cast is unchecked; it relies on SetImplementation having been given a basic window's
    // implementation or null.
    return static_cast<TL_BasicWindowImplementation*>(GetImplementation());
}

void TL_BasicWindow::SetImplementation(TL_WindowImplementation* implementation)
{
    // The base stores the pointer first, so Implementation() already answers when the back end
    // learns its window.
    TL_Window::SetImplementation(implementation);
    // Null also fails this cast, so passing null reaches the base class and sets no back pointer.
    if (auto* basic = dynamic_cast<TL_BasicWindowImplementation*>(implementation))
        basic->SetBasicWindow(this);
}

void TL_BasicWindow::OnSizeChanged() { }

void TL_BasicWindow::OnPaint(TL_GraphicToolbox*, const UT_Rect&) { }

TL_VisualControl* TL_BasicWindow::OnLeftButtonDown(int, int, PL_Keyboard::Flags)
{
    // The base pane has no controls, so no control takes the gesture.
    return nullptr;
}

void TL_BasicWindow::OnRightButtonDown(int, int, PL_Keyboard::Flags) { }

void TL_BasicWindow::OnLeftButtonUp(int, int, PL_Keyboard::Flags, TL_VisualControl*) { }

void TL_BasicWindow::OnLeftDoubleClick(int, int, PL_Keyboard::Flags) { }

void TL_BasicWindow::OnMouseMove(int, int, PL_Keyboard::Flags, TL_VisualControl*) { }

void TL_BasicWindow::OnMouseTimer(int, int, PL_Keyboard::Flags, TL_VisualControl*) { }

void TL_BasicWindow::OnContinueMouseOperation(int, int, PL_Keyboard::Flags, TL_VisualControl*) { }

void TL_BasicWindow::OnPauseMouseOperation(TL_VisualControl*) { }

int TL_BasicWindow::GetWidth() const
{
    return Implementation()->GetWidth();
}

int TL_BasicWindow::GetHeight() const
{
    return Implementation()->GetHeight();
}

void TL_BasicWindow::FillMenu(TL_Menu&, int, int) { }

void TL_BasicWindow::ExecuteMenuCommand(int) { }

// The Qt back end calls this once the popup has ended, whether or not an entry was chosen.
void TL_BasicWindow::CloseMenu() { }

void TL_BasicWindow::SetRectangleMask(const UT_Rect& mask)
{
    Implementation()->SetRectangleMask(mask);
}

UT_Rect TL_BasicWindow::GetRectangleMask() const
{
    return Implementation()->GetRectangleMask();
}

void TL_BasicWindow::StartTimer()
{
    Implementation()->StartTimer();
}

void TL_BasicWindow::StopTimer()
{
    Implementation()->StopTimer();
}

void TL_BasicWindow::Invalidate(const UT_Rect& rectangle)
{
    Implementation()->Invalidate(rectangle);
}

void TL_BasicWindow::Invalidate()
{
    // GetWidth and GetHeight are virtual, so a view that overrides them repaints the size it
    // reports. A size of 300 by 200 gives UT_Rect(0, 0, 300, 200).
    Invalidate(UT_Rect(0, 0, GetWidth(), GetHeight()));
}

void TL_BasicWindow::Update()
{
    Implementation()->Update();
}

void TL_BasicWindow::ChangeCursor(TL_BasicWindowImplementation::Cursor cursor)
{
    Implementation()->ChangeCursor(cursor);
}

// Ownership of the object passes to the implementation; the caller must not delete it afterwards.
void TL_BasicWindow::StartDrag(TL_DragObject* object)
{
    Implementation()->StartDrag(object);
}

TL_VisualControl* TL_BasicWindow::GetCaptureControl()
{
    return Implementation()->GetCaptureControl();
}

void TL_BasicWindow::SetDragSupport(uint32_t mask)
{
    Implementation()->SetDragSupport(mask);
}

void TL_BasicWindow::SetDragObjectTypes(TL_DragObjectTypes& types)
{
    Implementation()->SetDragObjectTypes(types);
}

TL_DragObject* TL_BasicWindow::GetDragObject()
{
    return Implementation()->GetDragObject();
}

DD_DropMode* TL_BasicWindow::GetDropMode()
{
    return Implementation()->GetDropMode();
}

// The Qt back end keeps the plain pointer until its widget is made, so the excluded window must
// live at least that long.
void TL_BasicWindow::AddDragExcludeWindow(TL_BasicWindow* window)
{
    Implementation()->AddDragExcludeWindow(window);
}

bool TL_BasicWindow::ShowIntegerInputDialog(
    const UT_String& title, const UT_String& prompt, int minimum, int maximum, int& value)
{
    return Implementation()->ShowIntegerInputDialog(title, prompt, minimum, maximum, value);
}

void TL_BasicWindow::StartMouseCapture()
{
    Implementation()->StartMouseCapture();
}

void TL_BasicWindow::ShowToolTip(const UT_String* text)
{
    Implementation()->ShowToolTip(text);
}
