#pragma once

#include "AS_DopeSheetId.h"
#include "DopeSheetLevelId.h"

#include <cstdint>
#include <tuple>

// The address of one drawing: scene, level and drawing ids, -1 when unset.
// Ordered field by field so that keys can index ordered maps.
struct AS_DrawingKey
{
    AS_DopeSheetId m_sceneId;
    DopeSheetLevelId m_levelId;
    int32_t m_drawingId = -1;

    friend bool operator==(const AS_DrawingKey& a, const AS_DrawingKey& b)
    {
        return a.Tie() == b.Tie();
    }
    friend bool operator<(const AS_DrawingKey& a, const AS_DrawingKey& b) { return a.Tie() < b.Tie(); }

private:
    std::tuple<int32_t, int32_t, int32_t> Tie() const { return {m_sceneId, m_levelId, m_drawingId}; }
};
