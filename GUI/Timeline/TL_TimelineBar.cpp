/*
 * Hosts one slider as a child control and converts between its 0 to 100 value and a cell width in
 * pixels. The bar places and draws the slider and shifts mouse coordinates into the slider's own
 * before passing them on. A change comes back through OnNotified and goes out to the bar's
 * listeners, who then read GetCellWidth. The width is not stored: the slider's value is the only
 * state behind it.
 */
#include "TL_TimelineBar.h"

#include "TL_BasicWindow.h"
#include "TL_Bitmap.h"
#include "TL_GraphicToolbox.h"

TL_TimelineBar::TL_TimelineBar(TL_VisualControl* parent)
    : TL_GenericVisualControl(parent)
    , m_slider(this)
{
    m_slider.SetNumberOfSteps(2);
    m_slider.SetStepValue(0, 0);
    m_slider.SetStepValue(1, 100);
    m_slider.SetContinuousMode(true);
    m_slider.AddListener(*this);
    m_slider.SetPosition(kSliderX, 0);
    // Must follow the slider's setup, since the bar's size is taken from the slider's and SetSize
    // then places the slider.
    SetSize(m_slider.GetWidth() + kSliderX, m_slider.GetHeight());
}

TL_TimelineBar::~TL_TimelineBar() = default;

void TL_TimelineBar::SetBasicWindow(TL_BasicWindow* window)
{
    TL_GenericVisualControl::SetBasicWindow(window);
    m_slider.SetBasicWindow(window);
    // The bitmap was created by the previous window's implementation, so it is dropped here and
    // Draw makes a new one.
    m_magnifier.reset();
}

int TL_TimelineBar::GetCellWidth() const
{
    const int value = m_slider.GetSteppedCurrentValue();
    // Four slider units make one pixel: 0 gives 5, 28 gives 12, 100 gives 30. A negative value is
    // taken as the smallest width.
    return value < 0 ? 5 : value / 4 + 5;
}

void TL_TimelineBar::SetCellWidth(int width)
{
    // Inverse of GetCellWidth: 12 gives 28, and 28 / 4 + 5 is 12 again.
    m_slider.SetCurrentValue(4 * width - 20);
}

void TL_TimelineBar::SetSize(int width, int height)
{
    TL_GenericVisualControl::SetSize(width, height);
    // Centres the slider below the one-pixel line that Draw puts along the top: a slider 16 high
    // in a bar of 23 lands at y = 4.
    m_slider.SetPosition(kSliderX, (height - m_slider.GetHeight() - 1) / 2 + 1);
}

void TL_TimelineBar::Draw(
    TL_GraphicToolbox* toolbox, int originX, int originY, int clipX, int clipY, int clipWidth, int clipHeight)
{
    if (!toolbox)
        return;
    const int x = originX + GetPositionX();
    const int y = originY + GetPositionY();
    toolbox->DrawLine(x, y, x + GetWidth(), y, toolbox->GetLineColor(), 1);
    toolbox->DrawSolidRectangle(x, y + 1, GetWidth(), GetHeight() - 1, toolbox->GetBackgroundColor());
    TL_BasicWindow* window = GetBasicWindow();
    auto* implementation = window ? dynamic_cast<TL_BasicWindowImplementation*>(window->GetImplementation()) : nullptr;
    // Created on first drawing, because the bitmap needs a window that already has its
    // implementation. Until then the bar is drawn without it.
    if (!m_magnifier && implementation)
        m_magnifier = std::make_unique<TL_Bitmap>(
            implementation->CreateBitmapImplementation(TL_BitmapImplementation::kMagnifier));
    if (m_magnifier && m_magnifier->GetImplementation())
        toolbox->DrawBitmap(x + 5, y + (GetHeight() - m_magnifier->GetHeight()) / 2, *m_magnifier);
    m_slider.Draw(
        toolbox, x, y, clipX - m_slider.GetPositionX(), clipY - m_slider.GetPositionY(), clipWidth, clipHeight);
}

TL_VisualControl* TL_TimelineBar::OnLeftButtonDown(int x, int y, PL_Keyboard::Flags flags)
{
    const int sx = x - m_slider.GetPositionX();
    const int sy = y - m_slider.GetPositionY();
    // Null tells the caller that nothing here took the press. OnLeftButtonUp and OnMouseMove make
    // no such test, so a drag may leave the slider's rectangle.
    if (sx < 0 || sx >= m_slider.GetWidth() || sy < 0 || sy >= m_slider.GetHeight())
        return nullptr;
    return m_slider.OnLeftButtonDown(sx, sy, flags);
}

void TL_TimelineBar::OnLeftButtonUp(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture)
{
    m_slider.OnLeftButtonUp(x - m_slider.GetPositionX(), y - m_slider.GetPositionY(), flags, capture);
}

void TL_TimelineBar::OnMouseMove(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture)
{
    m_slider.OnMouseMove(x - m_slider.GetPositionX(), y - m_slider.GetPositionY(), flags, capture);
}

void TL_TimelineBar::OnNotified(TL_Notifier*, int)
{
    NotifyListeners(0);
}
