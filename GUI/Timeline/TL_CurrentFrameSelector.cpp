/*
 * Draws the current-frame marker and refines the drag of its base class. Press and release differ
 * from the base in what they send and when, and timer ticks select a cell just as moves do, while
 * this control holds the capture.
 */
#include "TL_CurrentFrameSelector.h"

#include "TL_GraphicToolbox.h"

void TL_CurrentFrameSelector::Draw(TL_GraphicToolbox* toolbox, int originX, int originY, int, int, int, int)
{
    if (!toolbox)
        return;
    const int w = GetCellWidth();
    const int c = originX + GetPositionX() + w * GetCursorPosition();
    const int top = originY + GetPositionY();
    // From 8 pixels up the marker keeps its width and is centred: a 16 pixel cell at 0 gives l =
    // 4, r = 10 and m = 7.
    const int l = w >= 8 ? c + (w - 8) / 2 : c;
    const int r = w >= 8 ? l + 6 : l + w - 2;
    const int b = top + GetHeight() - 1;
    const int m = c + (w - 2) / 2;
    const uint32_t colour = toolbox->GetFrameMarkerColor();
    const int points[] = {l, top, r, top, r, b, m, b, l, b};
    toolbox->DrawSolidPolygon(points, 5, colour);
    toolbox->DrawLine(l, top, r, top, colour, 1);
    toolbox->DrawLine(l, b, l, top, colour, 1);
    toolbox->DrawLine(r, top + 1, r, b, colour, 1);
    toolbox->DrawLine(r, b, m, b, colour, 1);
    toolbox->DrawLine(m + 1, b, l + 1, b, colour, 1);
}

TL_VisualControl* TL_CurrentFrameSelector::OnLeftButtonDown(int x, int y, PL_Keyboard::Flags)
{
    if (!BeginDrag(x, y))
        return nullptr;
    // Sent even when the press left the cell unchanged.
    NotifyListeners(kCellChanged);
    return this;
}

void TL_CurrentFrameSelector::OnLeftButtonUp(int x, int, PL_Keyboard::Flags, TL_VisualControl* capture)
{
    if (capture != this)
        return;
    // The final cell is settled before listeners hear of the end.
    SelectCellAt(x);
    NotifyListeners(kDragEnded);
}

void TL_CurrentFrameSelector::OnMouseTimer(int x, int, PL_Keyboard::Flags, TL_VisualControl* capture)
{
    if (capture == this)
        SelectCellAt(x);
}
