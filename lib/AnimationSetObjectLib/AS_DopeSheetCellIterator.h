#pragma once

#include "AS_CellIterator.h"

// The exposure sheet's cell iterator: it counts levels as the sheet's
// columns (the shown drawing, sound and media-link levels), so pegs and
// other levels without cells are not part of its selection.
class AS_DopeSheetCellIterator : public AS_CellIterator
{
public:
    AS_DopeSheetCellIterator() = default;
    AS_DopeSheetCellIterator(const AS_DopeSheetCellIterator&) = default;
    AS_DopeSheetCellIterator& operator=(const AS_DopeSheetCellIterator&) = default;
    // Levels the columns do not show are dropped from the selection.
    explicit AS_DopeSheetCellIterator(const AS_CellIterator& other);
    AS_DopeSheetCellIterator& operator=(const AS_CellIterator& other);

    // The full name of the drawing in the current cell, or the no-level
    // text when the current level is no drawing level.
    UT_String GetCellName() const;
    // Whether any selected level shows something between the first and
    // the last selected frame.
    bool SelectionWithCells() const;
};
