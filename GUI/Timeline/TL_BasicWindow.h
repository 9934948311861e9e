#pragma once

#include "PL_Keyboard.h"
#include "TL_BasicWindowImplementation.h"
#include "TL_Window.h"
#include "UT_Rect.h"

#include <cstdint>

class TL_GraphicToolbox;
class TL_Menu;

// A window the timeline draws into itself (a pane). The back end turns the
// platform's paint, mouse and drag events into the handlers below, in window
// coordinates; the views that derive from it own their controls, paint them
// and pass the events on to them.
class TL_BasicWindow : public TL_Window
{
public:
    TL_BasicWindow() = default;
    ~TL_BasicWindow() override;

    // A non-null implementation must be a basic window's; it learns which
    // window it serves.
    void SetImplementation(TL_WindowImplementation* implementation) override;
    virtual void OnSizeChanged();
    virtual void OnPaint(TL_GraphicToolbox* toolbox, const UT_Rect& rectangle);
    // Returns the control that keeps the rest of the gesture, or null.
    virtual TL_VisualControl* OnLeftButtonDown(int x, int y, PL_Keyboard::Flags flags);
    virtual void OnRightButtonDown(int x, int y, PL_Keyboard::Flags flags);
    virtual void OnLeftButtonUp(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture);
    virtual void OnLeftDoubleClick(int x, int y, PL_Keyboard::Flags flags);
    virtual void OnMouseMove(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture);
    virtual void OnMouseTimer(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture);
    virtual void OnContinueMouseOperation(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture);
    virtual void OnPauseMouseOperation(TL_VisualControl* capture);
    virtual int GetWidth() const;
    virtual int GetHeight() const;
    // A drag started here was dropped elsewhere. Bits: 1 moved, 2 copied,
    // 4 linked.
    virtual void OnExternalDrop(uint32_t mask) = 0;
    virtual void FillMenu(TL_Menu& menu, int x, int y);
    virtual void ExecuteMenuCommand(int command);
    virtual void CloseMenu();

    void SetRectangleMask(const UT_Rect& mask);
    UT_Rect GetRectangleMask() const;
    void StartTimer();
    void StopTimer();
    void Invalidate(const UT_Rect& rectangle);
    // The whole window.
    void Invalidate();
    void Update();
    void ChangeCursor(TL_BasicWindowImplementation::Cursor cursor);
    void StartDrag(TL_DragObject* object);
    TL_VisualControl* GetCaptureControl();
    void SetDragSupport(uint32_t mask);
    void SetDragObjectTypes(TL_DragObjectTypes& types);
    TL_DragObject* GetDragObject();
    DD_DropMode* GetDropMode();
    void AddDragExcludeWindow(TL_BasicWindow* window);
    bool ShowIntegerInputDialog(const UT_String& title, const UT_String& prompt, int minimum, int maximum, int& value);
    void StartMouseCapture();
    void ShowToolTip(const UT_String* text);

private:
    TL_BasicWindowImplementation* Implementation() const;
};
