#pragma once

#include "AS_DopeSheetLevelType.h"
#include "UT_String.h"

class CPersistentStore;

// One frame of a drawing level: the drawing it exposes (-1: none) and a
// note.
class CDopeSheetCellObj
{
public:
    UT_String m_annotation;
    DopeSheetDrawingId m_drawingId = -1;

    // The drawing id, then the annotation.
    void Load(CPersistentStore& store);
    void Store(CPersistentStore& store) const;
};
