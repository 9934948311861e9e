#pragma once

#include "AS_CellIterator.h"
#include "DC_Command.h"
#include "DD_DropMode.h"

// Puts the selected cells on the clipboard. Not undoable: run it directly,
// never through the undo manager.
class DC_CopyCommand : public DC_Command
{
public:
    DC_CopyCommand(CAnimationSetObj* set, bool notify, const AS_CellIterator& iterator, const DD_DropMode& mode,
        const AS_DopeSheetId& scene);

    // Always null.
    UT_Command* Execute() override;
    void RestoreContext() override;

protected:
    void CopyToClipboard();

    AS_CellIterator m_target;
    DD_DropMode m_mode;
};

// A copy, then the removal of the cells; the reverse puts them back.
class DC_CutCommand : public DC_CopyCommand
{
public:
    DC_CutCommand(CAnimationSetObj* set, bool notify, const AS_CellIterator& iterator, const DD_DropMode& mode,
        const AS_DopeSheetId& scene);

    UT_Command* Execute() override;
    uint32_t GetSize() override { return 140; }
};
