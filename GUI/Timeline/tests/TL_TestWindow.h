/*
 * Stands in for the platform side of a window and for a control, so tests can drive window code
 * without a native window and then look at what it asked for. The implementation keeps the
 * invalidated rectangles and the mask, and answers other requests with fixed values or nothing.
 * The control appends a Call per recorded event in order of arrival, so a test can compare the
 * whole sequence.
 */
#pragma once

#include "TL_BasicWindow.h"
#include "TL_BasicWindowImplementation.h"
#include "TL_GenericVisualControl.h"
#include "UT_String.h"

#include <string>
#include <vector>

namespace tltest {

// A basic-window implementation without a platform: it records what the
// window asks of it.
class RecordingImplementation : public TL_BasicWindowImplementation
{
public:
    explicit RecordingImplementation(bool* deleted = nullptr)
        : m_deleted(deleted)
    { }
    ~RecordingImplementation() override
    {
        // The flag outlives the object, which lets a test see that its owner deleted it. It is
        // optional, but a bool that is passed must still exist when the destructor runs.
        if (m_deleted)
            *m_deleted = true;
    }
    int GetWidth() const override { return 200; }
    int GetHeight() const override { return 100; }
    void SetRectangleMask(const UT_Rect& mask) override { m_mask = mask; }
    UT_Rect GetRectangleMask() const override { return m_mask; }
    void StartTimer() override { }
    void StopTimer() override { }
    TL_BitmapImplementation* CreateBitmapImplementation(TL_BitmapImplementation::Predefined) override
    {
        // No bitmap, scroll bar or button is built, so code that runs on this class has to cope
        // with null from these factories.
        return nullptr;
    }
    TL_VisualControlImplementation* CreateScrollBarImplementation() override { return nullptr; }
    TL_VisualControlImplementation* CreateButtonImplementation() override { return nullptr; }
    // Requests are not merged: asking twice for one rectangle leaves two entries.
    void Invalidate(const UT_Rect& rectangle) override { m_invalidated.push_back(rectangle); }
    void Update() override { }
    void ChangeCursor(Cursor) override { }
    TL_VisualControl* GetCaptureControl() override { return nullptr; }
    void StartMouseCapture() override { }
    void StartDrag(TL_DragObject*) override { }
    void SetDragObjectTypes(TL_DragObjectTypes&) override { }
    void SetDragSupport(uint32_t) override { }
    TL_DragObject* GetDragObject() override { return nullptr; }
    DD_DropMode* GetDropMode() override { return nullptr; }
    void AddDragExcludeWindow(TL_BasicWindow*) override { }
    bool ShowIntegerInputDialog(const UT_String&, const UT_String&, int, int, int&) override { return false; }
    void ShowToolTip(const UT_String*) override { }
    void ShowContextualMenu(int, int) override { }

    std::vector<UT_Rect> m_invalidated;
    UT_Rect m_mask;
    bool* m_deleted;
};

// One recorded call of a control or window handler.
struct Call
{
    // Draw and fill calls give only a name and a position, so their capture stays null and their
    // flags 0.
    std::string what;
    int x = 0;
    int y = 0;
    const void* capture = nullptr;
    int32_t flags = 0;
};

// A control that records its mouse events and may keep the gesture.
class RecordingControl : public TL_GenericVisualControl
{
public:
    using TL_GenericVisualControl::TL_GenericVisualControl;
    void Draw(TL_GraphicToolbox*, int originX, int originY, int, int, int, int) override
    {
        m_calls.push_back({"draw", originX, originY});
    }
    TL_VisualControl* OnLeftButtonDown(int x, int y, PL_Keyboard::Flags flags) override
    {
        m_calls.push_back({"down", x, y, nullptr, flags.GetBits()});
        // Returning itself makes the control keep the gesture, and null declines it. A test
        // chooses by setting m_keepsGesture before the press.
        return m_keepsGesture ? this : nullptr;
    }
    void OnLeftButtonUp(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture) override
    {
        m_calls.push_back({"up", x, y, capture, flags.GetBits()});
    }
    void OnMouseMove(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture) override
    {
        m_calls.push_back({"move", x, y, capture, flags.GetBits()});
    }
    void FillMenu(TL_Menu&, int x, int y) override { m_calls.push_back({"fill", x, y}); }

    bool m_keepsGesture = true;
    std::vector<Call> m_calls;
};

} // namespace tltest
