/*
 * Draws a key mark as a solid rectangle, white when selected and black otherwise.
 */
#include "TL_KeyFrameSymbol.h"

#include "TL_GraphicToolbox.h"

TL_KeyFrameSymbol::~TL_KeyFrameSymbol() = default;

void TL_KeyFrameSymbol::Draw(TL_GraphicToolbox* toolbox, int x, int y, int, int, int width, int height)
{
    // A cell of 10 by 20 gets a mark of 6 by 7.
    toolbox->DrawSolidRectangle(
        x + GetPositionX() + 2, y + GetPositionY() + 6, width - 4, height - 13, IsSelected() ? 0xFFFFFFu : 0u);
}
