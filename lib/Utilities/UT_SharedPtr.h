#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

template <class T> class UT_SharedPtr;

// Base of objects shared through UT_SharedPtr: the reference count lives in
// the object. A class that keeps a count of its own instead declares an
// `int32_t m_refCount` (0 at construction), a virtual destructor and the
// friendship below (spelt `::UT_SharedPtr` inside a namespace).
class UT_ShareBase
{
public:
    UT_ShareBase() = default;
    // A copy is a new object: nobody refers to it yet.
    UT_ShareBase(const UT_ShareBase&) noexcept { }
    UT_ShareBase& operator=(const UT_ShareBase&) noexcept { return *this; }
    virtual ~UT_ShareBase() = default;

    int32_t GetRefCount() const noexcept { return m_refCount; }

private:
    template <class> friend class UT_SharedPtr;

    int32_t m_refCount = 0;
};

// g++ 12 cannot follow the counts and reports uses after free on paths
// where a count would have to be 0 and above 0 at once.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuse-after-free"
#endif

// The pointer that maintains an intrusive reference count. Assignment counts
// the new object before releasing the old one, so assigning the object
// already held never deletes it. Counts are plain integers: GUI thread only.
template <class T> class UT_SharedPtr
{
public:
    UT_SharedPtr() noexcept = default;
    UT_SharedPtr(std::nullptr_t) noexcept { }
    UT_SharedPtr(T* p) noexcept
        : m_ptr(p)
    {
        AddRef(p);
    }
    UT_SharedPtr(const UT_SharedPtr& other) noexcept
        : m_ptr(other.m_ptr)
    {
        AddRef(m_ptr);
    }
    UT_SharedPtr(UT_SharedPtr&& other) noexcept
        : m_ptr(other.m_ptr)
    {
        other.m_ptr = nullptr;
    }

    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    UT_SharedPtr(const UT_SharedPtr<U>& other) noexcept
        : m_ptr(other.Get())
    {
        AddRef(m_ptr);
    }

    ~UT_SharedPtr() { Release(m_ptr); }

    UT_SharedPtr& operator=(T* p) noexcept
    {
        AddRef(p);
        T* old = m_ptr;
        m_ptr = p;
        Release(old);
        return *this;
    }

    UT_SharedPtr& operator=(const UT_SharedPtr& other) noexcept { return *this = other.m_ptr; }

    UT_SharedPtr& operator=(UT_SharedPtr&& other) noexcept
    {
        if (this != &other) {
            T* old = m_ptr;
            m_ptr = other.m_ptr;
            other.m_ptr = nullptr;
            Release(old);
        }
        return *this;
    }

    T* Get() const noexcept { return m_ptr; }
    T* operator->() const noexcept { return m_ptr; }
    T& operator*() const noexcept { return *m_ptr; }
    explicit operator bool() const noexcept { return m_ptr != nullptr; }

    // The number of holders of the object (1: this pointer is the last);
    // 0 for a null pointer.
    int32_t UseCount() const noexcept { return m_ptr ? m_ptr->m_refCount : 0; }

    friend bool operator==(const UT_SharedPtr& a, const UT_SharedPtr& b) noexcept { return a.m_ptr == b.m_ptr; }

private:
    static void AddRef(T* p) noexcept
    {
        if (p)
            ++p->m_refCount;
    }

    static void Release(T* p) noexcept
    {
        if (p && --p->m_refCount == 0)
            delete p;
    }

    T* m_ptr = nullptr;
};

#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic pop
#endif
