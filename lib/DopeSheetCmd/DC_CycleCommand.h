#pragma once

#include "AS_CellIterator.h"
#include "DC_Command.h"

// Repeats the selected block of cells after itself until the block shows
// `total` times; always notifies.
class DC_CycleCommand : public DC_Command
{
public:
    DC_CycleCommand(CAnimationSetObj* set, const AS_CellIterator& iterator, const AS_DopeSheetId& scene, int total);

    // The removal of the copies; null, changing nothing, for a total below 2.
    UT_Command* Execute() override;

private:
    int m_extraCopies;
    AS_CellIterator m_source;
};
