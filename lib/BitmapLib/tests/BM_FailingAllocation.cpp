#include "BM_FailingAllocation.h"

#include <cstdlib>
#include <new>

// Array allocations of the whole test program go through here, so that a
// test can make the pixel allocations of one operation fail. Every array
// form is replaced, so that none is paired with another allocator's release
// (sanitizers check the pairs).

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

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return operator new[](size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
