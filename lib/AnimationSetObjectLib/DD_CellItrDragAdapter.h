#pragma once

#include "DD_DragObject.h"

#include <cstdint>
#include <string>
#include <vector>

class AS_CellIterator;
class AS_DopeSheetLevelObj;
class AS_SPCompositionOrder;
class CDopeSheetObj;
class DD_DragBmpList;
class DD_DragLevelDescriptor;
class DD_DragLevelDescriptorList;
class DD_DragLevelList;
class DD_DragMode;

// The drag object of a cell selection: a level descriptor list (one
// descriptor per dragged level, of the level's kind, with its depth among
// the dragged levels and its run of frames), a level list (each level's
// drag properties and the sequence of its cells) and the bitmap files the
// sequences refer to.
class DD_CellItrDragAdapter : public DD_DragObject
{
public:
    DD_CellItrDragAdapter() = default;
    // Takes the parts over.
    DD_CellItrDragAdapter(DD_DragLevelList* levels, DD_DragLevelDescriptorList* descriptors, DD_DragBmpList* bitmaps);
    // The iterator's top levels, from its first level on, over its frames
    // from top to bottom.
    DD_CellItrDragAdapter(const AS_CellIterator& cursor, const DD_DragMode& mode);

    // A new descriptor of the level's kind; null for a kind that has none.
    static DD_DragLevelDescriptor* GetLevelDescriptor(const AS_DopeSheetLevelObj* level, int32_t depth);
    // The level's three-letter kind code; "UNK" for none.
    static std::string GetInfoForLevel(const AS_DopeSheetLevelObj* level);

private:
    void BuildDragObject(const CDopeSheetObj& scene, const AS_SPCompositionOrder& order,
        const std::vector<AS_DopeSheetLevelObj*>& levels, int32_t first, int32_t last, const DD_DragMode& mode);
};
