#pragma once

#include "AS_CellIterator.h"
#include "DB_MemFile.h"
#include "DC_Command.h"
#include "DopeSheetLevelId.h"

#include <memory>
#include <vector>

class AS_DopeSheetObserverInterface;

// Moves a branch of the level tree from one tree position to another (after
// the target's whole branch when moving down, in front of the target node
// otherwise), once per listed level. Its reverse puts the whole tree back.
class DC_SwitchLevelCommand : public DC_Command
{
public:
    DC_SwitchLevelCommand(CAnimationSetObj* set, bool notify, AS_CellIterator& iterator,
        std::vector<DopeSheetLevelId>& levels, int source, int target, AS_DopeSheetObserverInterface* sender,
        const AS_DopeSheetId& scene);

    UT_Command* Execute() override;
    void RestoreContext() override;

private:
    AS_DopeSheetObserverInterface* m_sender;
    std::vector<DopeSheetLevelId> m_levels;
    int m_source;
    int m_target;
    AS_CellIterator m_iterator;
};

// The level tree of the iterator's scene as it was when the command was
// made; running it puts that tree back and returns the tree it replaced.
class DC_ReSwitchLevelCommand : public DC_Command
{
public:
    DC_ReSwitchLevelCommand(CAnimationSetObj* set, bool notify, AS_CellIterator iterator, const AS_DopeSheetId& scene);

    UT_Command* Execute() override;
    uint32_t GetSize() override;
    void RestoreContext() override;

private:
    AS_CellIterator m_iterator;
    std::unique_ptr<DB_MemFile> m_snapshot;
};
