#pragma once

#include <cstdint>

class TL_GraphicToolbox;

// The repeats of a looping bar (pegs and effects): the cells after the
// first run are covered and a line marks the start of every further run.
namespace TL_LayerRepeats {

// Bar cells [c0, c1]; a run is `period` cells (a period below 1 marks every
// cell). Silver with white lines over a row selected by cells, else the
// lighter bar colour with black lines.
void Draw(TL_GraphicToolbox* toolbox, int x, int y, int cellWidth, int c0, int c1, int period, uint32_t barColor,
    bool selectedWithCells);

} // namespace TL_LayerRepeats
