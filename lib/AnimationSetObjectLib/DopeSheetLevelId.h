#pragma once

#include <cstdint>

class CPersistentStore;

// The id of a level within a scene: one signed 32-bit integer, -1 for none.
class DopeSheetLevelId
{
public:
    constexpr DopeSheetLevelId() = default;
    constexpr DopeSheetLevelId(int32_t id)
        : m_id(id)
    { }
    constexpr operator int32_t() const { return m_id; }

private:
    int32_t m_id = -1;
};

// One signed 32-bit integer.
CPersistentStore& operator<<(CPersistentStore& store, const DopeSheetLevelId& id);
CPersistentStore& operator>>(CPersistentStore& store, DopeSheetLevelId& id);
