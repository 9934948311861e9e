#pragma once

#include "AS_CellIterator.h"
#include "DC_Command.h"
#include "DopeSheetLevelId.h"

#include <vector>

// Shows or hides exposure-sheet columns of the current scene, then puts the
// current cell on a column next to the change (always, whatever the notify
// flag). The reverse switches back the columns it switched; when none
// changes, nothing is done and "nothing changed" is reported.
class DC_ShowLevelCommand : public DC_Command
{
public:
    DC_ShowLevelCommand(CAnimationSetObj* set, bool notify, const std::vector<DopeSheetLevelId>& levels, bool show,
        AS_CellIterator& iterator, const AS_DopeSheetId& scene);

    UT_Command* Execute() override;

private:
    AS_CellIterator m_iterator;
    std::vector<DopeSheetLevelId> m_levels;
    bool m_show;
};
