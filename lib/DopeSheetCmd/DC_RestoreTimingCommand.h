#pragma once

#include "AS_CellIterator.h"
#include "DC_Command.h"

#include <vector>

// Rewrites the exposure lengths of a named cell level from the top frame of
// the iterator: `count` drawings each `length` frames long, or, with a
// negative length, the lengths of the timing list one after the other. Its
// reverse replays the lengths the range had before.
class DC_RestoreTimingCommand : public DC_Command
{
public:
    DC_RestoreTimingCommand(CAnimationSetObj* set, bool notify, bool oneFrame, int length, std::vector<int>& timing,
        int count, const AS_CellIterator& iterator, const AS_DopeSheetId& scene);

    // Null, changing nothing, without a named cell level.
    UT_Command* Execute() override;
    void RestoreContext() override;

private:
    bool m_oneFrame;
    int m_length;
    std::vector<int> m_timing;
    int m_count;
    AS_CellIterator m_target;
};
