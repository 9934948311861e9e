#pragma once

#include "AS_CellIterator.h"
#include "DD_DropMode.h"

#include <functional>
#include <memory>

class AS_CellLevelInterface;

// The cell level at the iterator's current level, pegs included (their
// frames as cells; `holder` keeps the view); null for other levels.
AS_CellLevelInterface* DC_CellLevelAt(const AS_CellIterator& at, std::unique_ptr<AS_CellLevelInterface>& holder);

// Visits the cell levels among the iterator's top selected levels, from its
// top-left cell on; the walking copy stands at each level.
void DC_ForEachSelectedCellLevel(
    const AS_CellIterator& iterator, const std::function<void(AS_CellIterator&, AS_CellLevelInterface&)>& visit);

// The iterator's selection moved to frames first to last over its columns,
// the current cell at (first, left column).
AS_CellIterator DC_SelectFrames(const AS_CellIterator& iterator, int32_t first, int32_t last);

// The iterator at the single cell (frame, column) made current.
AS_CellIterator DC_SelectCell(const AS_CellIterator& iterator, int32_t frame, const AS_COVisIdx& column);

// The mode that undoes a drop made with `mode`.
DD_DropMode DC_Reversed(const DD_DropMode& mode);

// A default mode with the given write and erase kinds.
DD_DropMode DC_Mode(int32_t writeKind, int32_t eraseKind);
