#pragma once

#include "AS_COVisIdx.h"
#include "DD_DragObject.h"
#include "DD_DropMode.h"

#include <cstdint>
#include <string>
#include <vector>

class AS_CellIterator;
class AS_DopeSheetDrawingObj;
class AS_DopeSheetLevelObj;
class AS_DrawingLevelObj;
class CAnimationSetObj;
class UT_Command;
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
    // The listed visible levels over the frames first to last.
    DD_CellItrDragAdapter(const CDopeSheetObj& scene, const AS_SPCompositionOrder& order, const AS_COVisIdxCol& levels,
        int32_t first, int32_t last, const DD_DragMode& mode);

    // A new descriptor of the level's kind; null for a kind that has none.
    static DD_DragLevelDescriptor* GetLevelDescriptor(const AS_DopeSheetLevelObj* level, int32_t depth);
    // The level's three-letter kind code; "UNK" for none.
    static std::string GetInfoForLevel(const AS_DopeSheetLevelObj* level);
    // The kind codes of the listed visible levels, in list order.
    static std::string CreateCompareInfo(const AS_SPCompositionOrder& order, const AS_COVisIdxCol& levels);
    // The kind codes of every visible level of the iterator's scene, from
    // its first level on.
    static std::string CreateCellItrCompareInfo(const AS_CellIterator& cursor);

    // Whether dragged levels (their kind codes) may land on the target
    // columns from `at` on: the given mode when they may, a mode without
    // action flags (IsDrop false) when not. A link never lands; a single
    // bitmap level may land on a vector column.
    static DD_DropMode CanDrop(
        const DD_DropMode& mode, const std::string& dragged, const std::string& target, const AS_COVisIdx& at);
    static DD_DropMode CanDrop(const DD_DropMode& mode, const std::string& dragged, const std::string& target);
    // The same onto the listed target columns, side by side in list order.
    static DD_DropMode CanDrop(
        const DD_DropMode& mode, const std::string& dragged, const std::string& target, const AS_COVisIdxCol& columns);

    // Drops the dragged levels into the scene, either as new levels placed
    // at `position` of the level tree (`createLevels`; as children of the
    // level there with `asChildren`) or onto the existing columns from
    // `position` on at `frame`. `sequenceFlag` goes to every level's drop;
    // `record` asks for the reverse and the notices. Returns the command
    // that undoes the drop (owned by the caller), or null when nothing was
    // dropped; a drop that fails half-way is taken back before it returns
    // null or passes the storage error on.
    UT_Command* DropToDopsheetObject(CDopeSheetObj& scene, AS_SPCompositionOrder& order, const DD_DropMode& mode,
        bool createLevels, AS_COVisIdx position, int frame, bool asChildren, CAnimationSetObj* set, bool sequenceFlag,
        bool record) const;
    UT_Command* DropToDopsheetObject(CAnimationSetObj& set, CDopeSheetObj& scene, AS_SPCompositionOrder& order,
        const DD_DropMode& mode, bool createLevels, AS_COVisIdx position, int frame, bool asChildren) const;
    // Onto the listed existing columns at `frame`.
    UT_Command* DropToDopsheetObject(CAnimationSetObj* set, CDopeSheetObj& scene, AS_SPCompositionOrder& order,
        const DD_DropMode& mode, const AS_COVisIdxCol& columns, int frame, bool sequenceFlag, bool record) const;
    // Onto every level of the iterator's selection at its top frame.
    UT_Command* DropToDopsheetObject(CAnimationSetObj* set, const AS_CellIterator& cells, const DD_DropMode& mode,
        bool sequenceFlag, bool record) const;

protected:
    void BuildDragObject(const CDopeSheetObj& scene, const AS_SPCompositionOrder& order,
        const std::vector<AS_DopeSheetLevelObj*>& levels, int32_t first, int32_t last, const DD_DragMode& mode);
};

// The drag object of one drawing of a drawing level (from the art library).
class DD_DrawingDragAdapter : public DD_CellItrDragAdapter
{
public:
    DD_DrawingDragAdapter(CDopeSheetObj* scene, AS_DrawingLevelObj* level, AS_DopeSheetDrawingObj* drawing);
};
