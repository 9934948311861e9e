/*
 * Default exposure-aware deletion that ignores the limit: it leaves the cells alone or forwards to
 * the plain overload.
 */
#include "AS_CellLevelInterface.h"

#include "DD_DropMode.h"

void AS_CellLevelInterface::DeleteCells(int first, int count, const DD_DropMode& mode, int)
{
    if (mode.GetEraseKind() == DD_DropMode::kKeepCells)
        return;
    DeleteCells(first, count, mode);
}

int AS_CellLevelInterface::ComputeDeleteCellsRange(int, int count, const DD_DropMode&, int)
{
    return count;
}
