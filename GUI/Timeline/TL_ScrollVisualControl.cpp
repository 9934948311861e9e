/*
 * Shows part of a larger control and keeps that portion and two scroll bars at the same offset.
 * The base class has the portion as its reference, while the portion has the scrolled content as
 * its own. A move reported by a bar goes to the portion, a move reported by the portion goes to
 * the bars, and both are then passed on to this control's listeners. Mouse calls are shifted into
 * the portion's coordinates and forwarded.
 */
#include "TL_ScrollVisualControl.h"

#include "TL_BasicWindow.h"

TL_ScrollVisualControl::TL_ScrollVisualControl(TL_VisualControl* parent)
    : TL_ReferenceVisualControl(parent)
    , m_horizontal(TL_ScrollBar::kHorizontal, this)
    , m_vertical(TL_ScrollBar::kVertical, this)
{
    // The call is qualified because this class's own SetReference hands its argument to the
    // portion as content; unqualified, it would make the portion its own reference.
    TL_ReferenceVisualControl::SetReference(&m_portion);
    m_horizontal.AddListener(*this);
    m_vertical.AddListener(*this);
}

TL_ScrollVisualControl::~TL_ScrollVisualControl() = default;

void TL_ScrollVisualControl::SetBasicWindow(TL_BasicWindow* window)
{
    TL_GenericVisualControl::SetBasicWindow(window);
    m_portion.SetBasicWindow(window);
    // With a null window, or an implementation of another type, the cast gives null and the bars
    // keep the implementations they had.
    TL_BasicWindowImplementation* implementation
        = window ? dynamic_cast<TL_BasicWindowImplementation*>(window->GetImplementation()) : nullptr;
    if (!implementation)
        return;
    m_horizontal.SetImplementation(implementation->CreateScrollBarImplementation());
    m_vertical.SetImplementation(implementation->CreateScrollBarImplementation());
}

void TL_ScrollVisualControl::SetSize(int width, int height)
{
    const int horizontalThickness = m_horizontal.GetOrientedWidth();
    const int verticalThickness = m_vertical.GetOrientedWidth();
    TL_GenericVisualControl::SetSize(width, height);
    // Each bar's thickness comes off the other direction. At 400 by 300 with bars 16 thick, the
    // portion is 384 by 284, the horizontal bar starts 284 below the top and the vertical one 384
    // from the left, leaving a 16 by 16 corner free. With 0 thick bars the portion fills the
    // control.
    m_portion.SetSize(width - verticalThickness, height - horizontalThickness);
    m_horizontal.SetSize(width - verticalThickness, horizontalThickness);
    // The bars are placed from this control's current position, and SetPosition does not move
    // them, so set the position before the size.
    m_horizontal.SetPosition(GetPositionX(), GetPositionY() + height - horizontalThickness);
    m_horizontal.SetBarSize(width - verticalThickness);
    m_vertical.SetSize(verticalThickness, height - horizontalThickness);
    m_vertical.SetPosition(GetPositionX() + width - verticalThickness, GetPositionY());
    m_vertical.SetBarSize(height - horizontalThickness);
}

void TL_ScrollVisualControl::SetPosition(int x, int y)
{
    TL_GenericVisualControl::SetPosition(x, y);
}

void TL_ScrollVisualControl::SetReference(TL_VisualControl* content)
{
    m_portion.SetReference(content);
}

void TL_ScrollVisualControl::UpdateFromContentSize()
{
    // SetReference does not call this, so the ranges have to be updated after the content is
    // replaced or resized. Without content both ranges are 0.
    const TL_VisualControl* content = m_portion.GetReference();
    m_horizontal.SetRange(content ? content->GetWidth() : 0);
    m_vertical.SetRange(content ? content->GetHeight() : 0);
}

void TL_ScrollVisualControl::SetXScrollPosition(int position)
{
    m_horizontal.SetScrollPosition(position);
    // Reads the position back from the bar instead of using the argument, so a value the bar
    // limited reaches the portion in its limited form.
    m_portion.SetXPortionPosition(m_horizontal.GetScrollPosition());
}

void TL_ScrollVisualControl::SetYScrollPosition(int position)
{
    m_vertical.SetScrollPosition(position);
    m_portion.SetYPortionPosition(m_vertical.GetScrollPosition());
}

void TL_ScrollVisualControl::OnNotified(TL_Notifier* sender)
{
    if (sender == &m_horizontal || sender == &m_vertical) {
        const int x = m_horizontal.GetScrollPosition();
        const int y = m_vertical.GetScrollPosition();
        // Equal positions mean the portion already stands where the bars do, so there is nothing
        // to redraw and no scroll to report.
        if (x == m_portion.GetXPortionPosition() && y == m_portion.GetYPortionPosition())
            return;
        m_portion.SetXPortionPosition(x);
        m_portion.SetYPortionPosition(y);
        m_portion.Refresh();
        NotifyListeners(0);
    } else if (sender == &m_portion) {
        // The flag stays set while the listeners are told, so that they can ask
        // IsInAutomaticScroll during the notice; clearing it before NotifyListeners would hide the
        // cause from them.
        m_portion.SetInAutomaticScroll(true);
        m_horizontal.SetScrollPosition(m_portion.GetXPortionPosition());
        m_vertical.SetScrollPosition(m_portion.GetYPortionPosition());
        NotifyListeners(0);
        m_portion.SetInAutomaticScroll(false);
    }
}

bool TL_ScrollVisualControl::IsOverHorizontalBar(int y) const
{
    // Takes y relative to this control's top: at height 300 and thickness 16 it is true from 284
    // on.
    return y >= GetHeight() - m_horizontal.GetOrientedWidth();
}

void TL_ScrollVisualControl::Draw(
    TL_GraphicToolbox* toolbox, int originX, int originY, int clipX, int clipY, int clipWidth, int clipHeight)
{
    if (IsOverHorizontalBar(clipY))
        return;
    // The origin moves by this control's position, while the clip corner is made relative to the
    // portion.
    m_portion.Draw(toolbox, originX + GetPositionX(), originY + GetPositionY(), clipX - m_portion.GetPositionX(),
        clipY - m_portion.GetPositionY(), clipWidth, clipHeight);
}

TL_VisualControl* TL_ScrollVisualControl::OnLeftButtonDown(int x, int y, PL_Keyboard::Flags flags)
{
    // Only a left press and drawing are tested against the bar strip. The move and release
    // handlers forward any y, so a drag that began in the portion goes on when the mouse passes
    // over the strip.
    if (IsOverHorizontalBar(y))
        return nullptr;
    return m_portion.OnLeftButtonDown(x - m_portion.GetPositionX(), y - m_portion.GetPositionY(), flags);
}

void TL_ScrollVisualControl::OnRightButtonDown(int x, int y, PL_Keyboard::Flags flags)
{
    m_portion.OnRightButtonDown(x - m_portion.GetPositionX(), y - m_portion.GetPositionY(), flags);
}

void TL_ScrollVisualControl::OnLeftButtonUp(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture)
{
    m_portion.OnLeftButtonUp(x - m_portion.GetPositionX(), y - m_portion.GetPositionY(), flags, capture);
}

void TL_ScrollVisualControl::OnLeftDoubleClick(int x, int y, PL_Keyboard::Flags flags)
{
    m_portion.OnLeftDoubleClick(x - m_portion.GetPositionX(), y - m_portion.GetPositionY(), flags);
}

void TL_ScrollVisualControl::OnMouseMove(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture)
{
    m_portion.OnMouseMove(x - m_portion.GetPositionX(), y - m_portion.GetPositionY(), flags, capture);
}

void TL_ScrollVisualControl::OnMouseTimer(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture)
{
    m_portion.OnMouseTimer(x - m_portion.GetPositionX(), y - m_portion.GetPositionY(), flags, capture);
}

void TL_ScrollVisualControl::OnContinueMouseOperation(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture)
{
    m_portion.OnContinueMouseOperation(x - m_portion.GetPositionX(), y - m_portion.GetPositionY(), flags, capture);
}

void TL_ScrollVisualControl::OnPauseMouseOperation(TL_VisualControl* capture)
{
    m_portion.OnPauseMouseOperation(capture);
}
