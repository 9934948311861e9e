#pragma once

#include "AS_COVisIdx.h"
#include "AS_CellIterator.h"
#include "DC_Command.h"

// Lengthens the exposure at the current frame of each listed level by one
// frame and gives that new frame a copy of the drawing of its own.
class DC_FrameDeepCopyCmd : public DC_Command
{
public:
    DC_FrameDeepCopyCmd(CAnimationSetObj* set, bool notify, const AS_CellIterator& iterator,
        const AS_DopeSheetId& scene, const AS_COVisIdxCol& levels);

    // Null, changing nothing, without listed levels.
    UT_Command* Execute() override;
    void RestoreContext() override;

private:
    AS_COVisIdxCol m_levels;
    AS_CellIterator m_target;
    AS_CellIterator m_work;
};
