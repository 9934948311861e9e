#pragma once

#include "AS_CellIterator.h"
#include "DB_MemFile.h"
#include "DC_Command.h"
#include "DC_DrawingSelection.h"

#include <memory>

// Empties the content of drawings and keeps the drawings. The reverse gives
// them their content back; the two can alternate any number of times.
class DC_ClearDrawingCommand : public DC_Command
{
public:
    // The drawings shown in the iterator's selected cells.
    DC_ClearDrawingCommand(CAnimationSetObj* set, bool notify, const AS_CellIterator& iterator, AS_DopeSheetId scene);
    DC_ClearDrawingCommand(CAnimationSetObj* set, const DC_DrawingSelection& selection, bool notify,
        const AS_CellIterator& iterator, AS_DopeSheetId scene);

    // Null, reporting that nothing changed, when none of the drawings exists.
    UT_Command* Execute() override;
    uint32_t GetSize() override;
    void RestoreContext() override;

private:
    AS_CellIterator m_target;
    std::unique_ptr<DB_MemFile> m_snapshot;
};

// Gives cleared drawings the content they had when it was constructed.
class DC_UnClearDrawingCommand : public DC_Command
{
public:
    DC_UnClearDrawingCommand(CAnimationSetObj* set, const DC_DrawingSelection& selection, bool notify,
        const AS_CellIterator& iterator, const AS_DopeSheetId& scene);

    UT_Command* Execute() override;
    uint32_t GetSize() override;
    void RestoreContext() override;

private:
    std::unique_ptr<DB_MemFile> m_snapshot;
    AS_CellIterator m_target;
};
