#pragma once

#include "AS_CellIterator.h"
#include "DB_MemFile.h"
#include "DC_Command.h"
#include "DD_DropMode.h"

#include <memory>

class DD_DragMode;

// Puts back cells saved when it was constructed (the reverse of a removal):
// the snapshot is the stored drag object of the cells, dropped back at the
// iterator.
class DC_AddCellsCommand : public DC_Command
{
public:
    DC_AddCellsCommand(CAnimationSetObj* set, bool notify, const AS_CellIterator& iterator, const DD_DropMode& mode,
        const DD_DragMode& dragMode, const AS_DopeSheetId& scene);

    UT_Command* Execute() override;
    uint32_t GetSize() override;
    void RestoreContext() override;

private:
    std::unique_ptr<DB_MemFile> m_snapshot;
    AS_CellIterator m_target;
    DD_DropMode m_mode;
};
