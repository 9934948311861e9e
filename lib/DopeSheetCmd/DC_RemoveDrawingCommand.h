#pragma once

#include "AS_CellIterator.h"
#include "DB_MemFile.h"
#include "DC_Command.h"
#include "DC_DrawingSelection.h"

#include <memory>

// Deletes drawings from their levels and empties every cell, in every clone,
// that showed them; an entry carrying data gets that data as its content
// instead. The reverse brings the drawings and their cells back.
class DC_RemoveDrawingCommand : public DC_Command
{
public:
    // The drawings shown in the iterator's selected cells.
    DC_RemoveDrawingCommand(
        CAnimationSetObj* set, bool notify, const AS_CellIterator& iterator, const AS_DopeSheetId& scene);
    DC_RemoveDrawingCommand(CAnimationSetObj* set, const DC_DrawingSelection& selection, bool notify,
        const AS_CellIterator& iterator, const AS_DopeSheetId& scene);

    // Null, reporting that nothing changed, when none of the drawings exists.
    UT_Command* Execute() override;
    uint32_t GetSize() override;
    void RestoreContext() override;

private:
    void Snapshot(const DC_DrawingSelection& selection);

    AS_CellIterator m_target;
    std::unique_ptr<DB_MemFile> m_snapshot;
};

// Re-creates removed drawings and their cells from records taken when it
// was constructed; drawings that were already gone then are removed again.
class DC_UnRemoveDrawingCommand : public DC_Command
{
public:
    DC_UnRemoveDrawingCommand(CAnimationSetObj* set, const DC_DrawingSelection& selection, bool notify,
        const AS_CellIterator& iterator, const AS_DopeSheetId& scene);

    UT_Command* Execute() override;
    uint32_t GetSize() override;
    void RestoreContext() override;

    enum Tag : uint16_t
    {
        kNoLevel = 0,
        kDrawing = 1,
        kNoDrawing = 2,
    };

private:
    std::unique_ptr<DB_MemFile> m_snapshot;
    AS_CellIterator m_target;
};

// Empties one cell of a drawing level, leaving its peg functions alone.
void DC_EmptyDrawingCell(CDopeSheetObj& scene, DopeSheetLevelId level, int32_t frame);
