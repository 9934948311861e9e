#pragma once

#include "AS_DopeSheetId.h"
#include "DopeSheetLevelId.h"

class CAnimationSetObj;
class UT_Command;

// The peg update kinds the timing commands run on a level's peg part.
enum DC_PegTimingKind : int
{
    kDC_ExtendPeg = 4,
    kDC_AddRemovePegExposure = 37,
};

// Runs the peg update of that kind on the level (its start frame `frame`,
// duration `duration`) and returns its reverse; null when it changed
// nothing.
// TODO(SceneCmd): the peg update command is not wired yet; this changes
// nothing and returns null.
UT_Command* DC_RunPegTimingUpdate(CAnimationSetObj* set, const AS_DopeSheetId& scene, DopeSheetLevelId level,
    DC_PegTimingKind kind, int frame, int duration);
