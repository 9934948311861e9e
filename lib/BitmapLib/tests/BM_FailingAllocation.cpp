#include "BM_FailingAllocation.h"

#include <cstdlib>
#include <new>

// Array allocations of the whole test program go through here, so that a
// test can make the pixel allocations of one operation fail.

namespace {

std::size_t g_failFrom = 0;
int g_refused = 0;

} // namespace

FailLargeArrays::FailLargeArrays(std::size_t bytes)
{
    g_failFrom = bytes;
    g_refused = 0;
}

int FailLargeArrays::Refused() const
{
    return g_refused;
}

FailLargeArrays::~FailLargeArrays()
{
    g_failFrom = 0;
}

void* operator new[](std::size_t size)
{
    if (g_failFrom != 0 && size >= g_failFrom) {
        ++g_refused;
        throw std::bad_alloc();
    }
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void operator delete[](void* p) noexcept
{
    std::free(p);
}

void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
