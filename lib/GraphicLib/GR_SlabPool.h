#pragma once

#include <cstddef>
#include <memory>
#include <new>

// Under the address checker (gcc names it one way, clang another) every
// object comes from the heap, so that the checker sees each one.
#if defined(__SANITIZE_ADDRESS__)
#define GR_SLAB_POOL_USES_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GR_SLAB_POOL_USES_HEAP 1
#endif
#endif
#ifndef GR_SLAB_POOL_USES_HEAP
#define GR_SLAB_POOL_USES_HEAP 0
#endif

// Memory of `bytes` (a multiple of 2 MiB) aligned to 2 MiB, which the
// system is asked to back with large pages; never returned. Throws
// std::bad_alloc when there is none.
void* GR_AllocateLargePages(size_t bytes);

// Storage for many objects of one size that are made and destroyed all the
// time (strokes, path entries): slots are cut one after the other from
// blocks, so that objects made together lie together, and a freed slot is
// handed out again before the next is cut. Each thread keeps its own free
// slots; blocks are kept for later objects, never returned. Builds with the
// address checker take every object from the heap, so that it still sees
// each one. `Align` may exceed the object's own alignment: objects of two or
// three cache lines start each on a line of their own, so that reading one
// touches no more lines than it spans.
template <size_t Size, size_t Align> class GR_SlabPool
{
public:
    static void* Allocate()
    {
#if GR_SLAB_POOL_USES_HEAP
        return ::operator new(Size);
#else
        State& state = t_state;
        if (Free* slot = state.free) {
            state.free = slot->next;
            return slot;
        }
        if (state.left == 0) {
            // Small blocks first; a pool that has grown past them takes
            // blocks of whole large pages, so that walks over many of its
            // objects miss the address translation cache far less often.
            if (state.blocks < kSmallBlocks) {
                state.block
                    = static_cast<unsigned char*>(::operator new(kSlot* kSlotsPerBlock, std::align_val_t(kAlign)));
                state.left = kSlotsPerBlock;
            } else {
                state.block = static_cast<unsigned char*>(GR_AllocateLargePages(kLargeBlock));
                state.left = kLargeBlock / kSlot;
            }
            ++state.blocks;
        }
        void* made = state.block;
        state.block += kSlot;
        --state.left;
        return made;
#endif
    }

    static void Release(void* memory) noexcept
    {
#if GR_SLAB_POOL_USES_HEAP
        ::operator delete(memory);
#else
        if (!memory)
            return;
        State& state = t_state;
        auto* slot = static_cast<Free*>(memory);
        slot->next = state.free;
        state.free = slot;
#endif
    }

private:
    struct Free
    {
        Free* next;
    };
    static constexpr size_t kAlign = Align < alignof(Free) ? alignof(Free) : Align;
    static constexpr size_t kBytes = Size < sizeof(Free) ? sizeof(Free) : Size;
    static constexpr size_t kSlot = (kBytes + kAlign - 1) / kAlign * kAlign;
    static constexpr size_t kSlotsPerBlock = 512;
    static constexpr size_t kSmallBlocks = 16;
    static constexpr size_t kLargeBlock = size_t(2) << 20;

    struct State
    {
        Free* free = nullptr;
        unsigned char* block = nullptr;
        size_t left = 0;
        size_t blocks = 0;
    };
    // The library is loaded with the program, never opened later: its
    // thread state can sit at a fixed offset, read without a call.
    static inline thread_local State t_state __attribute__((tls_model("initial-exec")));
};

// An allocator for node containers (maps, sets, lists) whose nodes come and
// go by the thousand: single nodes come from the pool of their size.
template <class T> class GR_PoolAllocator
{
public:
    using value_type = T;

    GR_PoolAllocator() = default;
    template <class U> GR_PoolAllocator(const GR_PoolAllocator<U>&) noexcept { }

    T* allocate(size_t n)
    {
        if (n == 1)
            return static_cast<T*>(Pool::Allocate());
        return std::allocator<T>().allocate(n);
    }
    void deallocate(T* p, size_t n) noexcept
    {
        if (n == 1)
            Pool::Release(p);
        else
            std::allocator<T>().deallocate(p, n);
    }
    friend bool operator==(const GR_PoolAllocator&, const GR_PoolAllocator&) { return true; }

private:
    using Pool = GR_SlabPool<sizeof(T), alignof(T)>;
};
