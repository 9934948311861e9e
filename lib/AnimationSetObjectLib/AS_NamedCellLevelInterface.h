/*
 * An abstract layer over AS_CellLevelInterface through which callers exchange cell names as
 * AS_MediaName values and drawings as DopeSheetDrawingId values; each method it declares is pure
 * virtual, so a concrete level has to implement them all.
 */
#pragma once

#include "AS_CellLevelInterface.h"
#include "AS_DopeSheetLevelType.h"

#include <vector>

class AS_MediaName;
class UT_String;

// A level whose cells carry names: drawing and media-link levels.
class AS_NamedCellLevelInterface : public AS_CellLevelInterface
{
public:
    using AS_CellLevelInterface::DeleteCells;

    virtual void GetNameCol(std::vector<AS_MediaName>& names) = 0;
    virtual void SetCellName(const AS_MediaName& name, int index, unsigned frame, unsigned count) = 0;
    virtual void GetCellName(unsigned frame, AS_MediaName& name) = 0;
    virtual bool CanCreateDrawing() = 0;
    virtual DopeSheetDrawingId CreateDrawing() = 0;
    virtual DopeSheetDrawingId CreateDrawing(const UT_String& name) = 0;
    virtual DopeSheetDrawingId FindDrawing(const UT_String& name) = 0;
    virtual void SetCellDrawingId(DopeSheetDrawingId id, unsigned frame) = 0;
    virtual void SetCellDrawingId(DopeSheetDrawingId id, unsigned frame, unsigned count) = 0;
    // `first` and `last` are non-const references, so a level can report a frame range back
    // through them, whereas GetRangeTiming takes its pair as const input.
    virtual void SetTiming(unsigned frame, int frames, int hold, int& first, int& last) = 0;
    virtual int GetCurrentExposure(int& frame) = 0;
    virtual int GetRangeTiming(const int& first, const int& last, std::vector<int>& lengths) = 0;
};
