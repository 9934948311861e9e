#pragma once

#include "UT_String.h"

class AS_CellIterator;
class AS_NamedCellLevelInterface;
class DC_DrawingSelection;

// Shows the drawing of that name in one cell; when the level has none and
// can make one, a new drawing of that name is made and noted in `created`.
// A name found nowhere leaves the cell empty.
void DC_ExposeNamedDrawing(AS_NamedCellLevelInterface& level, const AS_CellIterator& at, int frame,
    const UT_String& name, DC_DrawingSelection& created);
