#pragma once

#include <cstdint>

// The id of a level's shared data within its scene: one signed 32-bit
// integer, -1 for none.
class AS_CommonLevelId
{
public:
    constexpr AS_CommonLevelId() = default;
    constexpr AS_CommonLevelId(int32_t id)
        : m_id(id)
    { }
    constexpr operator int32_t() const { return m_id; }

private:
    int32_t m_id = -1;
};
