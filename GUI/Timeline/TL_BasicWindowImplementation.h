#pragma once

#include "TL_BitmapImplementation.h"
#include "TL_WindowImplementation.h"
#include "UT_Rect.h"

#include <cstdint>

class DD_DropMode;
class TL_BasicWindow;
class TL_DragObject;
class TL_DragObjectTypes;
class TL_VisualControl;
class TL_VisualControlImplementation;
class UT_String;

// What a back end does for a basic window: its size and drawing area,
// repaints, the mouse timer and capture, cursors, tooltips, drags, the
// number prompt, contextual menus and the native parts of its controls.
class TL_BasicWindowImplementation : public TL_WindowImplementation
{
public:
    enum Cursor : int
    {
        kLeftRightCursor = 0,
    };

    TL_BasicWindowImplementation() = default;
    ~TL_BasicWindowImplementation() override;

    void SetBasicWindow(TL_BasicWindow* window) { m_basicWindow = window; }
    TL_BasicWindow* GetBasicWindow() const { return m_basicWindow; }

    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
    virtual void SetRectangleMask(const UT_Rect& mask) = 0;
    virtual UT_Rect GetRectangleMask() const = 0;
    virtual void StartTimer() = 0;
    virtual void StopTimer() = 0;
    virtual TL_BitmapImplementation* CreateBitmapImplementation(TL_BitmapImplementation::Predefined id) = 0;
    virtual TL_VisualControlImplementation* CreateScrollBarImplementation() = 0;
    virtual TL_VisualControlImplementation* CreateButtonImplementation() = 0;
    virtual void Invalidate(const UT_Rect& rectangle) = 0;
    virtual void Update() = 0;
    virtual void ChangeCursor(Cursor cursor) = 0;
    virtual TL_VisualControl* GetCaptureControl() = 0;
    virtual void StartMouseCapture() = 0;
    // Takes ownership of `object`.
    virtual void StartDrag(TL_DragObject* object) = 0;
    virtual void SetDragObjectTypes(TL_DragObjectTypes& types) = 0;
    // Bits: 1 move, 2 copy, 4 link.
    virtual void SetDragSupport(uint32_t mask) = 0;
    virtual TL_DragObject* GetDragObject() = 0;
    virtual DD_DropMode* GetDropMode() = 0;
    virtual void AddDragExcludeWindow(TL_BasicWindow* window) = 0;
    virtual bool ShowIntegerInputDialog(
        const UT_String& title, const UT_String& prompt, int minimum, int maximum, int& value)
        = 0;
    // Null removes the tooltip.
    virtual void ShowToolTip(const UT_String* text) = 0;
    virtual void ShowContextualMenu(int x, int y) = 0;

private:
    TL_BasicWindow* m_basicWindow = nullptr;
};
