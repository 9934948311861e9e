#pragma once

#include "BM_Bitmap.h"
#include "UT_SimpleCacheMgr.h"

#include <cstdint>
#include <random>

// Swaps a bitmap's buffer out now, as the memory cache does when it drops
// its reference and nobody else pins the buffer.
inline void SwapOut(const BM_Bitmap& bitmap)
{
    UT_SimpleCacheMgr::Instance()->Removed(bitmap.GetCacheablePtr().Id());
}

// Fills every byte of the bitmap's buffer, row padding included, from a
// generator with the given seed.
inline void FillRandom(BM_Bitmap& bitmap, unsigned seed)
{
    std::mt19937 random(seed);
    BM_Bitmap::BufferRef ref;
    bitmap.GetRef(ref, true);
    unsigned char* bytes = bitmap.GetBufferStart();
    for (uint32_t i = 0; bytes && i < bitmap.GetDataSize(); ++i)
        bytes[i] = uint8_t(random());
}
