/*
 * Resolves a name to a drawing id, creating the drawing if needed, and exposes that id in one
 * cell.
 */
#include "DC_NameLookup.h"

#include "AS_CellIterator.h"
#include "AS_NamedCellLevelInterface.h"
#include "DC_DrawingSelection.h"

void DC_ExposeNamedDrawing(AS_NamedCellLevelInterface& level, const AS_CellIterator& at, int frame,
    const UT_String& name, DC_DrawingSelection& created)
{
    DopeSheetDrawingId id = level.FindDrawing(name);
    if (int32_t(id) == -1 && level.CanCreateDrawing()) {
        id = level.CreateDrawing(name);
        if (int32_t(id) != -1)
            created.AddDrawing(at, int32_t(id));
    }
    // An id still at -1 is written as well.
    level.SetCellDrawingId(id, unsigned(frame), 1);
}
