#pragma once

#include "AS_CompositionOrder.h"
#include "CPersistentStore.h"
#include "DB_MemFile.h"

#include <cstdint>
#include <utility>
#include <vector>

// Replaces the nodes of a level tree by the given ones, each a level id and
// a depth, all shown, through the tree's own record.
inline void AS_SetTestTree(AS_CompositionOrder& order, const std::vector<std::pair<int32_t, int32_t>>& nodes)
{
    DB_MemFile memory;
    {
        CPersistentStore out(&memory, true);
        out.SetFileVersion(58);
        out << int32_t(nodes.size());
        for (auto [id, depth] : nodes)
            out << id << true << depth << false << true << true;
    }
    memory.Reset();
    CPersistentStore in(&memory, true);
    in.SetFileVersion(58);
    order.Update(in);
}
