// Gives the bitmap buffers their cache type and a budget, as the application
// does at start-up, so that bitmaps stay in memory unless a test swaps them.
#include "BM_CacheableBitmapBuffer.h"
#include "UT_CacheablePtr.h"
#include "UT_SimpleCacheMgr.h"

#include <gtest/gtest.h>

namespace {

class BitmapCacheEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        UT_CacheablePtr<BM_CacheableBitmapBuffer>::s_type = 1;
        UT_SimpleCacheMgr::Instance()->SetMaximumMemoryUsage(1, int64_t(1) << 32);
    }
};

const auto* const s_environment = ::testing::AddGlobalTestEnvironment(new BitmapCacheEnvironment);

} // namespace
