/*
 * Gives a control drawn inside a window its default behaviour and works out where it lies in that
 * window. The geometry getters return 0 and the mouse, menu and drop handlers do nothing, so a
 * derived control overrides what it needs. Refresh builds the control's rectangle, and
 * GetBaseVisibleRectangle carries it up the parent chain for the window to repaint.
 */
#include "TL_VisualControl.h"

#include "TL_BasicWindow.h"

TL_VisualControl::TL_VisualControl(TL_VisualControl* parent)
    : m_parent(parent)
{ }

TL_VisualControl::~TL_VisualControl() = default;

void TL_VisualControl::SetBasicWindow(TL_BasicWindow* window)
{
    m_basicWindow = window;
}

int TL_VisualControl::GetWidth() const
{
    return 0;
}

int TL_VisualControl::GetHeight() const
{
    return 0;
}

int TL_VisualControl::GetPositionX() const
{
    return 0;
}

int TL_VisualControl::GetPositionY() const
{
    return 0;
}

UT_Rect TL_VisualControl::GetVisibleRectangle(const UT_Rect& rectangle) const
{
    return rectangle;
}

TL_VisualControl* TL_VisualControl::OnLeftButtonDown(int, int, PL_Keyboard::Flags)
{
    return nullptr;
}

void TL_VisualControl::OnRightButtonDown(int, int, PL_Keyboard::Flags) { }

void TL_VisualControl::OnLeftButtonUp(int, int, PL_Keyboard::Flags, TL_VisualControl*) { }

void TL_VisualControl::OnLeftDoubleClick(int, int, PL_Keyboard::Flags) { }

void TL_VisualControl::OnMouseMove(int, int, PL_Keyboard::Flags, TL_VisualControl*) { }

void TL_VisualControl::OnMouseTimer(int, int, PL_Keyboard::Flags, TL_VisualControl*) { }

void TL_VisualControl::OnContinueMouseOperation(int, int, PL_Keyboard::Flags, TL_VisualControl*) { }

void TL_VisualControl::OnPauseMouseOperation(TL_VisualControl*) { }

void TL_VisualControl::FillMenu(TL_Menu&, int, int) { }

void TL_VisualControl::ExecuteMenuCommand(int) { }

void TL_VisualControl::OnExternalDrop(uint32_t) { }

UT_Rect TL_VisualControl::GetBaseVisibleRectangle(const UT_Rect& rectangle) const
{
    // The visible part is taken before the offset, since GetVisibleRectangle works in the
    // control's own frame. With its default version, x 5 in a child at 10 whose parent is at 100
    // ends as 115.
    UT_Rect visible = GetVisibleRectangle(rectangle);
    visible.OffsetRect(GetPositionX(), GetPositionY());
    return m_parent ? m_parent->GetBaseVisibleRectangle(visible) : visible;
}

bool TL_VisualControl::IsAncestorOf(const TL_VisualControl& other) const
{
    // Ends at the control without a parent, so the chain must not contain a loop.
    for (const TL_VisualControl* up = other.m_parent; up; up = up->m_parent) {
        if (up == this)
            return true;
    }
    return false;
}

void TL_VisualControl::Refresh()
{
    if (!m_basicWindow)
        return;
    const UT_Rect own = UT_RectWithSize(GetPositionX(), GetPositionY(), GetWidth(), GetHeight());
    // Without a parent the position is already in the window's coordinates.
    m_basicWindow->Invalidate(m_parent ? m_parent->GetBaseVisibleRectangle(own) : own);
}
