#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace LipSync {

struct LipSyncState;

// The arena of one lip-sync computation: every allocation of the recogniser
// comes from it, and destroying it frees them all at once and returns the
// recogniser to its initial settings. It also holds the recogniser's working
// state, so that nothing of it is global. Only one arena exists at a time in
// the process: a second computation (for instance one started while the
// progress display of the first handles events) is refused.
class LipsyncMemoryManager
{
public:
    // Throws LipSyncException when another arena exists.
    LipsyncMemoryManager();
    ~LipsyncMemoryManager();
    LipsyncMemoryManager(const LipsyncMemoryManager&) = delete;
    LipsyncMemoryManager& operator=(const LipsyncMemoryManager&) = delete;

    // The current arena, or null.
    static LipsyncMemoryManager* Instance() { return m_instance.load(std::memory_order_acquire); }
    // The current arena; throws LipSyncException when there is none.
    static LipsyncMemoryManager& Current();

    // Allocation failures (and sizes beyond 32 bits) throw std::bad_alloc;
    // no block is handed out or linked unless it exists.
    void* malloc(std::size_t size);
    void* calloc(std::size_t count, std::size_t size);
    void* realloc(void* old, std::size_t size);
    void free(void* p);

    LipSyncState& State() { return *m_state; }
    std::size_t GetBlockCount() const;

private:
    struct alignas(alignof(std::max_align_t)) Header
    {
        Header* next;
        uint32_t size;
    };
    static Header* HeaderOf(void* p) { return static_cast<Header*>(p) - 1; }

    static std::atomic<LipsyncMemoryManager*> m_instance;
    Header* m_head = nullptr;
    std::unique_ptr<LipSyncState> m_state;
};

// Base of the recogniser's objects: they and their storage live in the
// current arena.
class LipsyncMemoryManagerObject
{
public:
    static void* operator new(std::size_t size);
    static void operator delete(void* p) noexcept;
    virtual ~LipsyncMemoryManagerObject() = default;
};

// Allocation shorthands on the current arena.
void* ArenaMalloc(std::size_t size);
void* ArenaCalloc(std::size_t count, std::size_t size);
void* ArenaRealloc(void* old, std::size_t size);
void ArenaFree(void* p);

} // namespace LipSync
