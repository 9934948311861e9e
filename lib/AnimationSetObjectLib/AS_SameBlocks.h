#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Whether the `bytes` bytes at a and b are equal, read sixteen at a time and
// told apart once at the end: no call and no branch per block, for the keys
// and matrices that kept results are named by (compared bit for bit).
template <std::size_t bytes> inline bool AS_SameBlocks(const void* a, const void* b)
{
    static_assert(bytes % 16 == 0, "whole blocks");
    using Block = uint64_t __attribute__((vector_size(16)));
    Block differ = {0, 0};
#pragma GCC unroll 8
    for (std::size_t i = 0; i < bytes; i += 16) {
        Block x;
        Block y;
        std::memcpy(&x, static_cast<const char*>(a) + i, sizeof x);
        std::memcpy(&y, static_cast<const char*>(b) + i, sizeof y);
        differ |= x ^ y;
    }
    return (differ[0] | differ[1]) == 0;
}
