#pragma once

#include "AS_CellIterator.h"
#include "DC_Command.h"
#include "DD_DropMode.h"

class DC_DrawingSelection;

// Inserts empty cells at the current frame in every selected cell level,
// each with a new drawing of its own when asked and the level can make one.
class DC_CreateCellsCommand : public DC_Command
{
public:
    DC_CreateCellsCommand(CAnimationSetObj* set, bool notify, unsigned count, bool createDrawings,
        const AS_CellIterator& iterator, const DD_DropMode& mode, const AS_DopeSheetId& scene);

    // The removal of the inserted cells, then of the new drawings.
    UT_Command* Execute() override;
    void RestoreContext() override;

private:
    AS_CellIterator m_target;
    AS_CellIterator m_source;
    unsigned m_count;
    bool m_createDrawings;
    DD_DropMode m_mode;
};

// Not run: the command that removes the iterator's cells (peg functions left
// alone, a keyframe kept) and, when there are any, the drawings of the
// selection after them.
UT_Command* DC_CreateRemoveCellsAndDrawingsCommand(CAnimationSetObj* set, bool notify, const AS_CellIterator& iterator,
    const DD_DropMode& mode, const DC_DrawingSelection& drawings, const AS_DopeSheetId& scene);
