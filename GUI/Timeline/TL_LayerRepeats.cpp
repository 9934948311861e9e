/*
 * Paints over the later runs of a bar in one solid block, then divides the block with vertical
 * lines one period apart.
 */
#include "TL_LayerRepeats.h"

#include "TL_GraphicToolbox.h"

namespace TL_LayerRepeats {

void Draw(TL_GraphicToolbox* toolbox, int x, int y, int cellWidth, int c0, int c1, int period, uint32_t barColor,
    bool selectedWithCells)
{
    const int cells = c1 - c0 + 1;
    const int firstRepeat = period < 1 ? 1 : period;
    // A bar no longer than one run has nothing to cover. With c0 2, c1 11 and period 4 there are
    // 10 cells: the fill takes cells 6 to 11 and lines stand at 6 and 10.
    if (cells - firstRepeat <= 0)
        return;
    const uint32_t fill = selectedWithCells ? 0x00C0C0C0 : TL_GraphicToolbox::CreateLighterColor(barColor);
    const uint32_t line = selectedWithCells ? 0x00FFFFFF : 0x00000000;
    toolbox->DrawSolidRectangle(
        x + (c0 + firstRepeat) * cellWidth, y + 2, (cells - firstRepeat) * cellWidth - 1, 14, fill);
    const int step = period < 1 ? 1 : period;
    for (int k = firstRepeat; k < cells; k += step) {
        const int lineX = x + (c0 + k) * cellWidth;
        toolbox->DrawLine(lineX, y + 2, lineX, y + 15, line, 1);
    }
}

} // namespace TL_LayerRepeats
