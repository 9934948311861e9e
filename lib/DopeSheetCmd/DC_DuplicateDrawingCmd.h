#pragma once

#include "AS_COVisIdx.h"
#include "AS_CellIterator.h"
#include "DC_Command.h"

// Replaces, in each listed drawing column, the drawing at the current frame
// by a copy of it shown from that frame to the end of the old exposure.
class DC_DuplicateDrawingCmd : public DC_Command
{
public:
    DC_DuplicateDrawingCmd(CAnimationSetObj* set, bool notify, const AS_CellIterator& iterator,
        const AS_DopeSheetId& scene, const AS_COVisIdxCol& levels);

    // Null, changing nothing, without listed levels.
    UT_Command* Execute() override;
    void RestoreContext() override;

private:
    AS_COVisIdxCol m_levels;
    AS_CellIterator m_target;
    AS_CellIterator m_work;
};
