#pragma once

#include <cstdint>

class CPersistentStore;

// The id of a scene: one signed 32-bit integer, -1 for no scene. It lives at
// the storage layer because every store carries a scene as part of its
// colour context; the scene model uses it from here.
class AS_DopeSheetId
{
public:
    constexpr AS_DopeSheetId() = default;
    constexpr AS_DopeSheetId(int32_t id)
        : m_id(id)
    { }
    constexpr operator int32_t() const { return m_id; }

private:
    int32_t m_id = -1;
};

// One signed 32-bit integer.
CPersistentStore& operator<<(CPersistentStore& store, const AS_DopeSheetId& id);
CPersistentStore& operator>>(CPersistentStore& store, AS_DopeSheetId& id);
