#pragma once

#include "AS_CellIterator.h"
#include "AS_MediaName.h"
#include "DC_Command.h"

// Gives the selected cells (or, by exposure, the cells from the current one
// to the end of its exposure) of a named cell level another drawing by name,
// creating the drawing when the level can and none has the name; an empty
// name empties the cells.
class DC_ReLabelCellCommand : public DC_Command
{
public:
    DC_ReLabelCellCommand(CAnimationSetObj* set, bool notify, const AS_CellIterator& iterator, const AS_MediaName& name,
        const AS_DopeSheetId& scene);
    DC_ReLabelCellCommand(CAnimationSetObj* set, bool notify, const AS_CellIterator& iterator, const UT_String& name,
        const AS_DopeSheetId& scene, bool byExposure);

    // Null, changing nothing, without a named cell level.
    UT_Command* Execute() override;
    // Grows with the names the record carries.
    uint32_t GetSize() override;
    void RestoreContext() override;

private:
    bool m_byExposure;
    AS_CellIterator m_target;
    AS_MediaName m_name;
};
