#pragma once

#include "AS_DopeSheetId.h"
#include "DopeSheetLevelId.h"

class CAnimationSetObj;
class UT_Command;

// The peg updates the timing commands run on a level's peg part.
enum DC_PegTimingKind : int
{
    // A new duration (`duration`) from the peg's start.
    kDC_ExtendPeg = 4,
    // `duration` frames added (negative: removed) at `frame`.
    kDC_AddRemovePegExposure = 37,
};

// Runs the peg update of that kind on the level of the current scene and
// returns its reverse; null when it changed nothing.
UT_Command* DC_RunPegTimingUpdate(CAnimationSetObj* set, const AS_DopeSheetId& scene, DopeSheetLevelId level,
    DC_PegTimingKind kind, int frame, int duration);
