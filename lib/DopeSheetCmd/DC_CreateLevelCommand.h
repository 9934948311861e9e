#pragma once

#include "AS_COVisIdx.h"
#include "AS_CellIterator.h"
#include "AS_DopeSheetLevelType.h"
#include "DC_Command.h"
#include "DopeSheetLevelId.h"
#include "UT_String.h"

#include <vector>

// Creates levels of a kind under names made unique from a base name and
// places them side by side just before the level at a reference column,
// under its parent (sound levels stay where the scene puts them). The
// reverse removes them.
class DC_CreateLevelCommand : public DC_Command
{
public:
    DC_CreateLevelCommand(CAnimationSetObj* set, bool notify, unsigned count, const UT_String& name,
        const AS_DopeSheetLevelType& kind, const AS_COVisIdx& reference, int range, const AS_DopeSheetId& scene);

    UT_Command* Execute() override;
    // The command that takes the new levels away again.
    virtual UT_Command* GetReverseCommand(const std::vector<DopeSheetLevelId>& levels);

protected:
    UT_Command* ExecuteCmd(bool reparent);

    unsigned m_count;
    UT_String m_name;
    AS_DopeSheetLevelType m_kind;
    AS_COVisIdx m_reference;
    int m_range;
};

// Creates one level that becomes the parent of the level at the reference
// column. Undo puts the tree back, then removes the new level.
class DC_CreateLevelReparentCommand : public DC_CreateLevelCommand
{
public:
    DC_CreateLevelReparentCommand(CAnimationSetObj* set, bool notify, const UT_String& name,
        const AS_DopeSheetLevelType& kind, const AS_COVisIdx& reference, int range, const AS_CellIterator& iterator,
        const AS_DopeSheetId& scene);

    UT_Command* Execute() override;
    UT_Command* GetReverseCommand(const std::vector<DopeSheetLevelId>& levels) override;

private:
    AS_CellIterator m_iterator;
};
