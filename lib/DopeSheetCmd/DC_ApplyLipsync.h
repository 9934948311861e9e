#pragma once

#include "AS_CellIterator.h"
#include "DC_Command.h"
#include "UT_String.h"

#include <utility>
#include <vector>

// Writes a lip-sync result into the current column from frame 0: pair i
// says whether frame i is written and with which drawing name (empty: the
// cell is emptied).
class DC_ApplyLipsync : public DC_Command
{
public:
    DC_ApplyLipsync(CAnimationSetObj* set, bool notify, const AS_CellIterator& iterator,
        std::vector<std::pair<bool, UT_String>>& frames, const AS_DopeSheetId& scene);

    // Null, changing nothing, without a named cell level.
    UT_Command* Execute() override;
    // Grows with the frames and names the table carries.
    uint32_t GetSize() override;
    void RestoreContext() override;

private:
    AS_CellIterator m_target;
    std::vector<std::pair<bool, UT_String>> m_frames;
};
