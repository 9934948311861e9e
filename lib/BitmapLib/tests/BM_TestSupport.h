#pragma once

#include "BM_Bitmap.h"
#include "UT_SimpleCacheMgr.h"

// Swaps a bitmap's buffer out now, as the memory cache does when it drops
// its reference and nobody else pins the buffer.
inline void SwapOut(const BM_Bitmap& bitmap)
{
    UT_SimpleCacheMgr::Instance()->Removed(bitmap.GetCacheablePtr().Id());
}
