#pragma once

class DD_DropMode;

// What the exposure sheet, the timeline and the commands ask of a level
// with cells without knowing its kind: drawing, media-link, peg and sound
// levels implement it.
class AS_CellLevelInterface
{
public:
    virtual ~AS_CellLevelInterface() = default;

    virtual void CreateCells(int frame, bool insert, int count) = 0;
    // The frames first to first + count - 1.
    virtual void DeleteCells(int first, int count, const DD_DropMode& mode) = 0;
    // The exposure-aware form; by default the cells stay when the drop mode
    // keeps them, and the plain form runs otherwise.
    virtual void DeleteCells(int first, int count, const DD_DropMode& mode, int limit);
    // How many frames the exposure-aware deletion removes; by default count.
    virtual int ComputeDeleteCellsRange(int first, int count, const DD_DropMode& mode, int limit);
};
