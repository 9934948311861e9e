#pragma once

#include "AS_CellIterator.h"
#include "DC_Command.h"
#include "DD_DropMode.h"

class DC_RemoveCellsCommand;

// Inserts empty frames at one frame across every cell level from the
// iterator's current level on.
class DC_AddFramesCommand : public DC_Command
{
public:
    // The bool plays no part.
    DC_AddFramesCommand(CAnimationSetObj* set, bool notify, unsigned count, unsigned frame,
        const AS_CellIterator& iterator, bool, DD_DropMode mode, const AS_DopeSheetId& scene);

    DC_RemoveCellsCommand* GetReverseCommand();
    UT_Command* Execute() override;
    void RestoreContext() override;

private:
    unsigned m_count;
    unsigned m_frame;
    AS_CellIterator m_target;
    DD_DropMode m_mode;
};
