#pragma once

#include "PL_Keyboard.h"
#include "TL_Notifier.h"
#include "UT_Rect.h"

#include <cstdint>

class TL_BasicWindow;
class TL_GraphicToolbox;
class TL_Menu;

// A light object drawn and driven inside a basic window: a row, a track, a
// ruler, a button. Its position is in its parent's coordinates (in the
// window's for a control without a parent); every mouse handler receives
// the point in the control's own coordinates. A control never owns its
// parent or its window.
class TL_VisualControl : public TL_Notifier
{
public:
    explicit TL_VisualControl(TL_VisualControl* parent = nullptr);
    TL_VisualControl(const TL_VisualControl& other) = default;
    TL_VisualControl& operator=(const TL_VisualControl& other) = default;
    ~TL_VisualControl() override;

    virtual void SetBasicWindow(TL_BasicWindow* window);
    virtual void SetSize(int width, int height) = 0;
    virtual void SetPosition(int x, int y) = 0;
    virtual int GetWidth() const;
    virtual int GetHeight() const;
    virtual int GetPositionX() const;
    virtual int GetPositionY() const;
    // The part of `rectangle` (in content coordinates) that the control
    // shows, in its own frame.
    virtual UT_Rect GetVisibleRectangle(const UT_Rect& rectangle) const;
    // Draws at (originX + x, originY + y) in window coordinates; the clip
    // rectangle is in the control's own coordinates.
    virtual void Draw(
        TL_GraphicToolbox* toolbox, int originX, int originY, int clipX, int clipY, int clipWidth, int clipHeight)
        = 0;
    // Returns the control that keeps the rest of the gesture, or null.
    virtual TL_VisualControl* OnLeftButtonDown(int x, int y, PL_Keyboard::Flags flags);
    virtual void OnRightButtonDown(int x, int y, PL_Keyboard::Flags flags);
    virtual void OnLeftButtonUp(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture);
    virtual void OnLeftDoubleClick(int x, int y, PL_Keyboard::Flags flags);
    virtual void OnMouseMove(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture);
    virtual void OnMouseTimer(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture);
    virtual void OnContinueMouseOperation(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture);
    virtual void OnPauseMouseOperation(TL_VisualControl* capture);
    virtual void FillMenu(TL_Menu& menu, int x, int y);
    virtual void ExecuteMenuCommand(int command);
    virtual void OnExternalDrop(uint32_t mask);

    void SetParent(TL_VisualControl* parent) { m_parent = parent; }
    TL_VisualControl* GetParent() const { return m_parent; }
    TL_BasicWindow* GetBasicWindow() const { return m_basicWindow; }
    // `rectangle`, in this control's coordinates, in the window's.
    UT_Rect GetBaseVisibleRectangle(const UT_Rect& rectangle) const;
    // A parent, grandparent or further ancestor of `other`; never itself.
    bool IsAncestorOf(const TL_VisualControl& other) const;
    // Asks the window to repaint the control; nothing before it has one.
    void Refresh();

private:
    TL_VisualControl* m_parent;
    TL_BasicWindow* m_basicWindow = nullptr;
};
