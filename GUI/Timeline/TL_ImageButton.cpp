/*
 * Draws a framed button with an optional centred picture, and flips its state on a press inside
 * before telling its listeners.
 */
#include "TL_ImageButton.h"

#include "TL_Bitmap.h"
#include "TL_GraphicToolbox.h"

TL_ImageButton::TL_ImageButton(TL_VisualControl* parent)
    : TL_GenericVisualControl(parent)
{ }

TL_ImageButton::~TL_ImageButton() = default;

void TL_ImageButton::Draw(TL_GraphicToolbox* toolbox, int originX, int originY, int, int, int, int)
{
    const int left = originX + GetPositionX();
    const int top = originY + GetPositionY();
    const uint32_t line = toolbox->GetLineColor();
    toolbox->DrawBox(
        left, top, GetWidth(), GetHeight(), line, toolbox->GetBackgroundColor(), line, true, true, true, true, 0);
    // A 16-pixel picture in a 20-pixel button starts 2 pixels in; a larger one overhangs the
    // frame, as nothing clips it here.
    if (m_bitmap)
        toolbox->DrawBitmap(
            left + (GetWidth() - m_bitmap->GetWidth()) / 2, top + (GetHeight() - m_bitmap->GetHeight()) / 2, *m_bitmap);
}

TL_VisualControl* TL_ImageButton::OnLeftButtonDown(int x, int y, PL_Keyboard::Flags)
{
    // Coordinates count from the button's own corner, so the position is not subtracted.
    if (x < 0 || x >= GetWidth() || y < 0 || y >= GetHeight())
        return nullptr;
    // Flipped before NotifyListeners, so that a listener calling GetState reads the new state.
    m_state = !m_state;
    Refresh();
    NotifyListeners(0);
    return nullptr;
}
