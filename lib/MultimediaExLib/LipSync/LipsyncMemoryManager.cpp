/*
 * Keeps the blocks of one computation in a singly linked list, with a header in front of each, so
 * that they can be freed singly or all together. The constructor claims the process-wide instance
 * pointer and the destructor gives it back. Class-level new and the Arena functions reach the list
 * through that pointer: allocating without an arena throws, while freeing without one does
 * nothing.
 */
#include "LipsyncMemoryManager.h"

#include "LipSyncException.h"
#include "LipSyncState.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace LipSync {

std::atomic<LipsyncMemoryManager*> LipsyncMemoryManager::m_instance {nullptr};

LipsyncMemoryManager::LipsyncMemoryManager()
{
    LipsyncMemoryManager* expected = nullptr;
    // The exchange succeeds only from null, so of two threads constructing at once just one gets
    // the slot.
    if (!m_instance.compare_exchange_strong(expected, this, std::memory_order_acq_rel))
        throw LipSyncException(1000, "A lip-sync computation is already running");
    try {
        m_state = std::make_unique<LipSyncState>();
    } catch (...) {
        // The destructor does not run after a constructor throws, so the slot must be given back
        // here or no later arena could start.
        m_instance.store(nullptr, std::memory_order_release);
        throw;
    }
}

LipsyncMemoryManager::~LipsyncMemoryManager()
{
    // The state only points into the blocks: drop it before they go, so
    // nothing refers to freed memory.
    m_state.reset();
    while (m_head) {
        Header* next = m_head->next;
        std::free(m_head);
        m_head = next;
    }
    // Released last, so a new arena cannot start while these blocks are still being freed.
    m_instance.store(nullptr, std::memory_order_release);
}

LipsyncMemoryManager& LipsyncMemoryManager::Current()
{
    LipsyncMemoryManager* arena = Instance();
    if (!arena)
        throw LipSyncException(1000, "The lip-sync recogniser is used without its memory arena");
    return *arena;
}

void* LipsyncMemoryManager::malloc(std::size_t size)
{
    // The header stores the size in 32 bits, and realloc relies on it to know how much to copy.
    if (size > std::numeric_limits<uint32_t>::max())
        throw std::bad_alloc();
    auto* block = static_cast<Header*>(std::malloc(sizeof(Header) + size));
    if (!block)
        throw std::bad_alloc();
    block->next = m_head;
    block->size = static_cast<uint32_t>(size);
    m_head = block;
    // The header is aligned and padded for the strictest standard type, so the address just after
    // it suits such types too.
    return block + 1;
}

void* LipsyncMemoryManager::calloc(std::size_t count, std::size_t size)
{
    // Checks by division because the product itself could wrap round to a small size.
    if (size != 0 && count > std::numeric_limits<std::size_t>::max() / size)
        throw std::bad_alloc();
    void* p = malloc(count * size);
    std::memset(p, 0, count * size);
    return p;
}

void* LipsyncMemoryManager::realloc(void* old, std::size_t size)
{
    // Always takes a new block, even to shrink. If this throws, the old block is untouched and
    // still linked; otherwise the smaller of the two sizes is copied, so 100 bytes cut to 40 keep
    // their first 40.
    void* p = malloc(size);
    if (old) {
        const std::size_t oldSize = HeaderOf(old)->size;
        std::memcpy(p, old, oldSize < size ? oldSize : size);
        free(old);
    }
    return p;
}

void LipsyncMemoryManager::free(void* p)
{
    if (!p)
        return;
    Header* block = HeaderOf(p);
    // The newest block is at the head and unlinks at once; an older one needs a walk to find its
    // predecessor.
    if (m_head == block) {
        m_head = block->next;
    } else {
        for (Header* prev = m_head; prev; prev = prev->next) {
            if (prev->next == block) {
                prev->next = block->next;
                break;
            }
        }
    }
    std::free(block);
}

std::size_t LipsyncMemoryManager::GetBlockCount() const
{
    std::size_t n = 0;
    for (const Header* h = m_head; h; h = h->next)
        ++n;
    return n;
}

void* LipsyncMemoryManagerObject::operator new(std::size_t size)
{
    return LipsyncMemoryManager::Current().malloc(size);
}

void LipsyncMemoryManagerObject::operator delete(void* p) noexcept
{
    // Objects outliving their arena were freed with it.
    if (LipsyncMemoryManager* arena = LipsyncMemoryManager::Instance())
        arena->free(p);
}

void* ArenaMalloc(std::size_t size)
{
    return LipsyncMemoryManager::Current().malloc(size);
}

void* ArenaCalloc(std::size_t count, std::size_t size)
{
    return LipsyncMemoryManager::Current().calloc(count, size);
}

void* ArenaRealloc(void* old, std::size_t size)
{
    return LipsyncMemoryManager::Current().realloc(old, size);
}

void ArenaFree(void* p)
{
    if (LipsyncMemoryManager* arena = LipsyncMemoryManager::Instance())
        arena->free(p);
}

} // namespace LipSync
