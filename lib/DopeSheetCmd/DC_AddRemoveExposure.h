#pragma once

#include "AS_DopeSheetId.h"

class AS_CellIterator;
class CAnimationSetObj;
class UT_Command;

// Lengthens (delta > 0) or shortens the exposure at the iterator's current
// cell by |delta| frames, at once; the reverse, or null when nothing was
// done. A named cell's exposure grows in length; other cells are inserted or
// removed; a peg's exposure goes through its peg update.
UT_Command* DC_AddRemoveExposure(
    CAnimationSetObj* set, bool notify, int delta, const AS_CellIterator& iterator, const AS_DopeSheetId& scene);
