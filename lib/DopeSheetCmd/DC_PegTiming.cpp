#include "DC_PegTiming.h"

UT_Command* DC_RunPegTimingUpdate(
    CAnimationSetObj*, const AS_DopeSheetId&, DopeSheetLevelId, DC_PegTimingKind, int, int)
{
    return nullptr;
}
