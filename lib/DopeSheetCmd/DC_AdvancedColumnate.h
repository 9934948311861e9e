#pragma once

#include "AS_MediaName.h"

#include <vector>

class AS_CellIterator;
class CAnimationSetObj;
class GUT_CommandContext;
class UT_Command;

// Fills `frames` frames of the current column from the current frame with
// the drawing names from (fromMedia, fromName) to (toMedia, toName), each
// shown `exposeEach` frames (the last one `exposeLast`), starting over at
// the end or, with `pingPong`, running back; `insert` inserts the frames
// instead of overwriting. Applied at once: returns the command that undoes
// it, or null without a named cell level. A count of 0 is taken as 1.
UT_Command* DC_AdvancedColumnate(CAnimationSetObj* set, const AS_CellIterator& iterator,
    const std::vector<AS_MediaName>& names, unsigned fromMedia, unsigned fromName, unsigned toMedia, unsigned toName,
    unsigned exposeEach, unsigned exposeLast, unsigned frames, unsigned pingPong, bool insert,
    const GUT_CommandContext& context);
