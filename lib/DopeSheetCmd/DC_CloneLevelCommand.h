#pragma once

#include "AS_CellIterator.h"
#include "DC_Command.h"
#include "DopeSheetLevelId.h"

// Adds a clone of a level, sharing its drawings; the reverse removes it.
class DC_CloneLevelCommand : public DC_Command
{
public:
    DC_CloneLevelCommand(CAnimationSetObj* set, bool notify, const AS_CellIterator& iterator,
        const AS_DopeSheetId& scene, const DopeSheetLevelId& source);

    // Null, reporting that nothing changed, for a missing or unclonable level.
    UT_Command* Execute() override;
    void RestoreContext() override;

private:
    AS_CellIterator m_iterator;
    DopeSheetLevelId m_source;
};
