#include "GR_SlabPool.h"

#include <sys/mman.h>

#include <cstdint>

void* GR_AllocateLargePages(size_t bytes)
{
    constexpr size_t kAlign = size_t(2) << 20;
    // Mapped with room to spare, then trimmed to an aligned run.
    void* mapped = mmap(nullptr, bytes + kAlign, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<uintptr_t>(mapped);
    const uintptr_t aligned = (start + kAlign - 1) & ~uintptr_t(kAlign - 1);
    if (aligned > start)
        munmap(mapped, aligned - start);
    const uintptr_t end = start + bytes + kAlign;
    if (end > aligned + bytes)
        munmap(reinterpret_cast<void*>(aligned + bytes), end - (aligned + bytes));
    // Only advice: without large pages the memory works the same.
    madvise(reinterpret_cast<void*>(aligned), bytes, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(aligned);
}
