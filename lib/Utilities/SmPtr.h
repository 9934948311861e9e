#pragma once

#include <cstddef>
#include <cstdint>

// g++ 12 cannot follow the counts and reports uses after free on paths
// where a count would have to be 0 and above 0 at once.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuse-after-free"
#endif

// A counted handle whose counts live in a control block beside the object.
// A handle is owning or weak: the object goes with its last owning handle,
// the block with its last handle of either kind, so a weak handle can tell
// that the object is gone (Get() returns null) without keeping it alive.
// Counts are plain integers: handles are used on the GUI thread only.
template <class T> class SmPtr
{
public:
    SmPtr() noexcept = default;
    SmPtr(std::nullptr_t) noexcept { }

    // Takes ownership of a new object; null gives an empty handle.
    explicit SmPtr(T* object)
    {
        if (object) {
            m_block = new Block {1, 1, object};
            m_owning = true;
        }
    }

    SmPtr(const SmPtr& other) noexcept { Attach(other.m_block, other.m_owning); }

    SmPtr(SmPtr&& other) noexcept
        : m_block(other.m_block)
        , m_owning(other.m_owning)
    {
        other.m_block = nullptr;
        other.m_owning = false;
    }

    ~SmPtr() { Dec(); }

    // Handles already on the same block (two empty handles included) stay
    // as they are, whatever their kinds.
    SmPtr& operator=(const SmPtr& other)
    {
        Assign(other, other.m_owning);
        return *this;
    }

    SmPtr& operator=(SmPtr&& other) noexcept
    {
        if (this != &other) {
            Assign(other, other.m_owning);
            other.Dec();
        }
        return *this;
    }

    // As operator=, with the kind given by the flag: this is how a weak
    // handle is made from an owning one and back.
    void Assign(const SmPtr& other, bool owning)
    {
        if (m_block == other.m_block)
            return;
        // Attach before releasing: releasing may delete an object that holds
        // `other`.
        Block* oldBlock = m_block;
        const bool oldOwning = m_owning;
        Attach(other.m_block, owning);
        Release(oldBlock, oldOwning);
    }

    // Releases this handle's attachment and leaves the handle empty, so a
    // later Dec() or the destructor never releases it twice. Returns the
    // number of handles still attached to the block (0 when it was freed).
    int32_t Dec() noexcept
    {
        Block* block = m_block;
        const bool owning = m_owning;
        m_block = nullptr;
        m_owning = false;
        return Release(block, owning);
    }

    T* Get() const noexcept { return m_block ? m_block->object : nullptr; }
    T* operator->() const noexcept { return Get(); }
    T& operator*() const noexcept { return *Get(); }
    explicit operator bool() const noexcept { return Get() != nullptr; }

    bool IsEmpty() const noexcept { return m_block == nullptr; }
    bool IsOwning() const noexcept { return m_owning; }
    int32_t GetTotalCount() const noexcept { return m_block ? m_block->total : 0; }
    int32_t GetOwningCount() const noexcept { return m_block ? m_block->owning : 0; }

private:
    struct Block
    {
        int32_t total;
        int32_t owning;
        T* object; // null once the owning count has reached 0
    };

    void Attach(Block* block, bool owning) noexcept
    {
        m_block = block;
        m_owning = block && owning;
        if (block) {
            ++block->total;
            if (m_owning)
                ++block->owning;
        }
    }

    static int32_t Release(Block* block, bool owning) noexcept
    {
        if (!block)
            return 0;
        if (owning && --block->owning == 0) {
            // Clear first: weak handles reached from the destructor see the
            // object as gone.
            T* object = block->object;
            block->object = nullptr;
            delete object;
        }
        const int32_t left = --block->total;
        if (left == 0)
            delete block;
        return left;
    }

    Block* m_block = nullptr;
    bool m_owning = false;
};

#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic pop
#endif
