/*
 * Turns the memory size reported by the system into budgets in bytes, each formed as a
 * floating-point share and passed through one clamp.
 */
#include "PR_MemoryBudget.h"

#include <cmath>
#include <limits>

#include <unistd.h>

namespace {

constexpr uint64_t kUnknownMemory = uint64_t(1) << 30;

// The negated test sends NaN to 0 along with zero and negative values.
template <class F> int32_t ClampToInt32(F value)
{
    if (!(value > 0))
        return 0;
    // 2^31 is exact in both float and double, whereas INT32_MAX is not in float.
    if (value >= F(2147483648.0))
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value);
}

} // namespace

uint64_t PR_PhysicalMemorySize()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return kUnknownMemory;
    return uint64_t(pages) * uint64_t(pageSize);
}

int32_t PR_BitmapMemoryBudget(int32_t percent, uint64_t ram)
{
    // 10 percent of 8 GiB gives 858993472 rather than 858993459, because the share is a float.
    const float share = static_cast<float>(static_cast<double>(percent) / 100.0);
    return ClampToInt32(share * static_cast<float>(ram));
}

int32_t PR_TextureMemoryBudget(uint64_t ram)
{
    return ClampToInt32(static_cast<double>(ram) * 0.4);
}
