#pragma once

#include "DB_MemFile.h"
#include "DC_Command.h"
#include "DopeSheetLevelId.h"

#include <memory>
#include <vector>

// Puts removed levels back from a snapshot taken when it was constructed
// (while the levels were still in the scene): each level whole, or, for a
// clone whose brother stays in the scene, its own data and that brother's
// id; then the level tree as it was.
class DC_AddLevelCommand : public DC_Command
{
public:
    DC_AddLevelCommand(
        CAnimationSetObj* set, bool notify, const AS_DopeSheetId& scene, const std::vector<DopeSheetLevelId>& ids);

    UT_Command* Execute() override;
    uint32_t GetSize() override;

    enum Tag : uint16_t
    {
        kMissing = 0,
        kWhole = 1,
        kWithoutCommon = 2,
    };

private:
    AS_DopeSheetId m_scene;
    std::vector<DopeSheetLevelId> m_ids;
    std::unique_ptr<DB_MemFile> m_snapshot;
};
