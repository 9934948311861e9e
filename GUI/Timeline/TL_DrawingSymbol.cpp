/*
 * Paints the drawing marks of one cell, in the selection colour when selected. A new drawing gets
 * an upright bar with a line running on to the right; a repeated one gets only the line, and kNone
 * paints nothing.
 */
#include "TL_DrawingSymbol.h"

#include "TL_GraphicToolbox.h"

TL_DrawingSymbol::TL_DrawingSymbol(Kind kind)
    : m_kind(kind)
{ }

TL_DrawingSymbol::~TL_DrawingSymbol() = default;

void TL_DrawingSymbol::Draw(TL_GraphicToolbox* toolbox, int x, int y, int, int, int width, int height)
{
    const int left = x + GetPositionX();
    const int top = y + GetPositionY();
    const uint32_t colour = IsSelected() ? toolbox->GetAltSelectedCellColor() : toolbox->GetKeyFrameColor();
    if (m_kind == kNewDrawing) {
        // For left = 0 and width = 16, bar is 7: uprights at 6 and 5, and the line from 7 to 15.
        const int middle = left + width / 2;
        // In a cell too narrow for a gap the bar keeps off the left edge.
        const int bar = middle - 1 == left ? middle : middle - 1;
        toolbox->DrawLine(bar - 1, top + 5, bar - 1, top + height - 6, colour, 1);
        if (width > 7)
            toolbox->DrawLine(bar - 2, top + 5, bar - 2, top + height - 6, colour, 1);
        toolbox->DrawLine(bar, top + height / 2, left + width - 1, top + height / 2, colour, 1);
    } else if (m_kind == kRepeatedDrawing) {
        toolbox->DrawLine(left + 1, top + height / 2, left + width - 2, top + height / 2, colour, 1);
    }
}
