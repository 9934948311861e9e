#pragma once

#include "AS_CellIterator.h"
#include "DC_Command.h"
#include "DD_DropMode.h"

class DC_AddCellsCommand;

// Removes (or empties, per the erase kind) the selected cells of every
// selected cell level; clones of one peg are edited once.
class DC_RemoveCellsCommand : public DC_Command
{
public:
    DC_RemoveCellsCommand(CAnimationSetObj* set, bool notify, const AS_CellIterator& iterator, const DD_DropMode& mode,
        const AS_DopeSheetId& scene, int frameLimit);

    // The add-cells command that puts back what a run removes; it takes its
    // snapshot now.
    DC_AddCellsCommand* GetReverseCommand();
    UT_Command* Execute() override;
    uint32_t GetSize() override { return 144; }
    void RestoreContext() override;

private:
    AS_CellIterator m_target;
    DD_DropMode m_mode;
    int m_frameLimit;
};
