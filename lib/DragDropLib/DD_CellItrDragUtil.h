#pragma once

#include "UT_String.h"

#include <cstdint>

class CPersistentObjBase;

// Steps of dropping dragged cells into a scene.
class DD_CellItrDragUtil
{
public:
    // Rewinds a dragged level's properties (a DD_DragDataStore) and reads
    // the fields every level writes first: the level id (not used), the
    // level name and the shared data id (for data versions up to 40 a
    // second name stands there and the level id doubles as shared data id).
    // The level's own DropProperties reads on from there. False when the
    // properties are no data store; a short or malformed store is the
    // storage error.
    static bool ExtractProperty(CPersistentObjBase* properties, UT_String& name, int32_t& sourceCommon);
};
