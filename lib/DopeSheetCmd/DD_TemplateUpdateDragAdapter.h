#pragma once

#include "DD_CellItrDragAdapter.h"

#include <memory>

class AS_CellIterator;
class AS_DopeSheetLevelObj;
class CAnimationSetObj;
class CDopeSheetObj;
class DD_DrawingUpdateInfoCol;
class DD_DropMode;
class UT_Command;

// The content of one library template, brought into the drawings of a level
// that came from it.
class DD_TemplateUpdateDragAdapter : public DD_CellItrDragAdapter
{
public:
    // Takes the three over.
    DD_TemplateUpdateDragAdapter(
        DD_DragLevelList* levels, DD_DragLevelDescriptorList* descriptors, DD_DragBmpList* bitmaps);

    // Lists what an update of the level would change; false when a storage
    // error stopped it.
    bool QueryUpdateDrawings(const DD_DropMode& mode, AS_DopeSheetLevelObj* level, DD_DrawingUpdateInfoCol& list);
    // Applies the authorised changes of the list (every change without one);
    // the removal of the drawings it added, or none. A storage error takes
    // back what the update did (see HadStorageError).
    std::unique_ptr<UT_Command> DropToLevel(CAnimationSetObj* set, CDopeSheetObj& scene,
        const AS_CellIterator& iterator, const DD_DropMode& mode, AS_DopeSheetLevelObj* level,
        DD_DrawingUpdateInfoCol* list);
    // Whether the last DropToLevel met a storage error.
    bool HadStorageError() const { return m_storageError; }

private:
    std::unique_ptr<UT_Command> DropToLevelInt(CAnimationSetObj* set, CDopeSheetObj& scene,
        const AS_CellIterator& iterator, const DD_DropMode& mode, AS_DopeSheetLevelObj* level,
        DD_DrawingUpdateInfoCol* list);

    bool m_storageError = false;
};
