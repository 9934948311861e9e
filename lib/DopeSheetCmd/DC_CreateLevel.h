#pragma once

#include "AS_DopeSheetLevelType.h"
#include "DopeSheetLevelId.h"
#include "UT_String.h"

#include <vector>

class AS_DopeSheetLevelObj;
class CDopeSheetObj;

// Level creation outside the undo history, for code assembling a scene.

// Creates `count` levels of a kind (vector, bitmap, sound, peg, camera or
// media link) under names made unique from `name` and adds them to the
// scene; pegs are not shown in the scene view. Appends each new level's id
// and shared-data id to the two lists. Returns the first level created, or
// null: a failing round (no usable name, a kind that cannot be created, a
// refused addition) takes the levels of the earlier rounds away again and
// leaves the two lists as they were.
AS_DopeSheetLevelObj* DC_CreateLevel(CDopeSheetObj* scene, unsigned count, const UT_String& name,
    const AS_DopeSheetLevelType& kind, int range, std::vector<DopeSheetLevelId>& levelIds,
    std::vector<AS_CommonLevelId>& commonIds);

// A new level id from the scene's counter, skipping ids that name a level
// already (a removed one included): adding a level under such an id would
// replace that level.
DopeSheetLevelId DC_NewLevelId(CDopeSheetObj& scene);

// Adds a clone of a level sharing its data; `cloneId` receives its id (-1
// when none was made).
bool DC_CloneLevel(CDopeSheetObj* scene, const DopeSheetLevelId& source, DopeSheetLevelId& cloneId, bool withContent);

// Appends the shared-data id of each listed level of the scene, each once.
void DC_BuildCommonLevelIds(
    CDopeSheetObj& scene, std::vector<DopeSheetLevelId> levelIds, std::vector<AS_CommonLevelId>& commonIds);
