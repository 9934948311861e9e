#pragma once

#include "UT_Cache.h"
#include "UT_CacheableObj.h"
#include "UT_CacheablePtrInterface.h"
#include "UT_SimpleCacheMgr.h"

#include <cstdint>
#include <utility>

// The counted part of a cacheable pointer: the number of live
// UT_CacheablePtrRef references that pin the payload. Main thread only: the
// count is a plain integer.
template <class T> class UT_ReferencedPtrBase
{
public:
    virtual ~UT_ReferencedPtrBase() = default;
    virtual const T* p() const = 0;
    virtual T* p() = 0;
    virtual void BeingModified() const = 0;
    virtual void BeingUsed() const = 0;
    // Called when the count falls from 1 to 0.
    virtual void NoMoreRef() const = 0;

    int32_t GetRefCount() const { return m_refCount; }
    void Pin() const { ++m_refCount; }
    void Unpin() const
    {
        if (--m_refCount == 0)
            NoMoreRef();
    }

private:
    mutable int32_t m_refCount = 0;
};

// Base of references, so the memory cache can own references of any type.
class UT_CacheablePtrRefBase
{
public:
    virtual ~UT_CacheablePtrRefBase() = default;
};

// A reference that keeps a payload in memory while it lives (and brings it
// back when made through GetRef). It does not own the pointer.
template <class T> class UT_CacheablePtrRef : public UT_CacheablePtrRefBase
{
public:
    UT_CacheablePtrRef() = default;
    explicit UT_CacheablePtrRef(UT_ReferencedPtrBase<T>* target)
        : m_target(target)
    {
        if (m_target)
            m_target->Pin();
    }
    UT_CacheablePtrRef(const UT_CacheablePtrRef& other)
        : UT_CacheablePtrRef(other.m_target)
    { }
    UT_CacheablePtrRef& operator=(const UT_CacheablePtrRef& other)
    {
        Reset(other.m_target);
        return *this;
    }
    ~UT_CacheablePtrRef() override { Reset(nullptr); }

    // Pins `target` and releases what was pinned before. The new target is
    // pinned first, so re-pinning the same pointer never lets its count fall
    // to 0 in between.
    void Reset(UT_ReferencedPtrBase<T>* target)
    {
        if (target == m_target)
            return;
        if (target)
            target->Pin();
        UT_ReferencedPtrBase<T>* old = std::exchange(m_target, target);
        if (old)
            old->Unpin();
    }

    // The payload, or null for an empty reference. Every access through a
    // reference may write, so it counts as a change of the payload.
    T* get() const
    {
        if (!m_target)
            return nullptr;
        m_target->BeingUsed();
        m_target->BeingModified();
        return m_target->p();
    }
    T* operator->() const { return get(); }
    bool IsEmpty() const { return m_target == nullptr; }

private:
    UT_ReferencedPtrBase<T>* m_target = nullptr;
};

// The handle of a large payload that may be swapped out to the disk cache.
// It owns the payload object (when `owner`), counts the references that pin
// it, reports uses to the memory cache, hands the payload to the disk cache
// when the last reference goes and reloads it on the next access. T derives
// from UT_CacheableObj.
//
// A write access (non-const p(), or get() through a reference) marks the
// payload modified; its next swap-out then writes it again instead of
// trusting the file of an earlier swap-out.
template <class T> class UT_CacheablePtr : public UT_ReferencedPtrBase<T>, public UT_CacheablePtrInterface
{
public:
    // The cache type of this payload type (1 bitmap buffers, 2 shaders, 3
    // images), set by the application at start-up; 0 until then.
    static int s_type;

    // A pointer that does not own its payload is always persistent.
    UT_CacheablePtr(T* payload, uint32_t size, bool owner, bool persistent)
        : m_persistent(owner ? persistent : true)
        , m_owner(owner)
        , m_payload(payload)
        , m_size(size)
        , m_timestamp(Now())
    { }
    UT_CacheablePtr(const UT_CacheablePtr&) = delete;
    UT_CacheablePtr& operator=(const UT_CacheablePtr&) = delete;
    ~UT_CacheablePtr() override { Reset(); }

    void Assign(T* payload, uint32_t size, bool owner, bool persistent)
    {
        Reset();
        m_payload = payload;
        m_size = size;
        m_owner = owner;
        m_persistent = owner ? persistent : true;
        m_modified = false;
        m_timestamp = Now();
    }

    // Makes `ref` pin this pointer, bringing a swapped-out payload back
    // first; with `markUsed` a non-persistent payload becomes its type's most
    // recent entry in the memory cache.
    void GetRef(UT_CacheablePtrRef<T>& ref, bool markUsed) const
    {
        RestoreIfNeeded();
        ref.Reset(const_cast<UT_CacheablePtr*>(this));
        if (!m_persistent && markUsed)
            UT_SimpleCacheMgr::Instance()->ReferenceIsUsed(s_type, m_id, this);
    }

    const T* p() const override
    {
        RestoreIfNeeded();
        BeingUsed();
        return m_payload;
    }
    T* p() override
    {
        RestoreIfNeeded();
        BeingUsed();
        BeingModified();
        return m_payload;
    }

    void BeingUsed() const override { }
    void BeingModified() const override { m_modified = true; }
    void NoMoreRef() const override
    {
        if (!m_persistent && m_payload)
            ReleaseMemory();
    }

    UT_CacheablePtrRefBase* CreateRef() const override
    {
        RestoreIfNeeded();
        return new UT_CacheablePtrRef<T>(const_cast<UT_CacheablePtr*>(this));
    }
    UT_Id Id() const override { return m_id; }
    int64_t timestamp() const override { return m_timestamp; }
    int Type() const override { return s_type; }
    uint32_t Size() const override { return m_size; }
    bool IsPersistent() const { return m_persistent; }
    bool IsOwner() const { return m_owner; }

    void Reset() override
    {
        // The memory cache's reference may be the last one: dropping it must
        // not swap out a payload that is going anyway.
        const bool persistent = std::exchange(m_persistent, true);
        UT_SimpleCacheMgr::Instance()->Removed(m_id);
        if (UT_Cache* cache = UT_Cache::Existing())
            cache->Removed(this);
        m_persistent = persistent;
        if (m_owner)
            delete m_payload;
        m_payload = nullptr;
        m_size = 0;
        m_modified = false;
        m_timestamp = Now();
    }

    int32_t StoreToCache(UT_String& path) override
    {
        m_storePending = true;
        m_storePath = path;
        const int32_t result = DeferredStoreToCache();
        path = m_storePath;
        return result;
    }

    int32_t DeferredStoreToCache() override
    {
        if (!std::exchange(m_storePending, false)) {
            UT_CacheDiagnostic("No need to delete, object was reloaded");
            return 0;
        }
        // Nothing started from inside may store this payload again.
        const bool persistent = std::exchange(m_persistent, true);
        UT_CacheDiagnostic("DeferredStoreToCache: Starting free", this);
        int32_t result = 0;
        if (m_payload && !m_storePath.empty()) {
            result = m_payload->FreeMemoryToFile(m_storePath);
            if (result >= 0)
                m_modified = false;
        }
        UT_CacheDiagnostic("DeferredStoreToCache: Done free", this);
        m_persistent = persistent;
        return result;
    }

    void LoadFromCache(const UT_String& path, uint32_t size) override
    {
        const bool pending = std::exchange(m_storePending, false);
        m_storePath.clear();
        if (pending) {
            UT_CacheDiagnostic("LoadFromCache: Cancel deletion");
            return;
        }
        const bool persistent = std::exchange(m_persistent, true);
        UT_CacheDiagnostic("LoadFromCache: Loading from disk");
        if (m_payload)
            m_payload->Load(path, size);
        UT_CacheDiagnostic("LoadFromCache: Done load");
        m_persistent = persistent;
    }

    int32_t WriteFileWithoutFreeing(UT_String& path) override
    {
        if (!m_payload || path.empty())
            return 0;
        const int32_t result = m_payload->WriteFile(path);
        if (result >= 0)
            m_modified = false;
        return result;
    }

    void RemovedFromCache(const UT_String& path) override
    {
        if (m_payload)
            m_payload->RemovedFromCache(path);
    }

    void SetCacheFilePath(const UT_String& path, bool temporary) override
    {
        if (!m_persistent)
            UT_Cache::Instance()->SetPathForCacheObject(this, path, temporary);
    }
    bool MoveCachedFile(const UT_String& path) override
    {
        return !m_persistent && UT_Cache::Instance()->MoveCacheObjectFile(this, path);
    }
    bool IsCachedInFile() const override
    {
        const UT_Cache* cache = UT_Cache::Existing();
        return cache && cache->CachedFileExists(this);
    }
    UT_String GetCachedFilePath() const override
    {
        const UT_Cache* cache = UT_Cache::Existing();
        return cache ? cache->GetCachedFilePath(this) : UT_String();
    }
    UT_String GetProjectFilePath() const override
    {
        const UT_Cache* cache = UT_Cache::Existing();
        return cache ? cache->GetProjectFilePath(this) : UT_String();
    }
    UT_String GetTemporaryFilePath() const override { return UT_Cache::Instance()->GetTemporaryFilePath(this); }

    void SetPersistent(bool persistent) override { m_persistent = persistent; }
    void FreeUpRAM() const override
    {
        if (!m_persistent && m_payload)
            m_payload->FreeMemory();
    }
    UT_String GetFilePath(const UT_String& name) const override
    {
        return m_payload ? m_payload->GetFilePath(name) : UT_String();
    }
    bool IsModifiedSinceWrite() const override { return m_modified; }

    void ReleaseMemory() const
    {
        if (!m_persistent)
            UT_Cache::Instance()->StoreInCache(const_cast<UT_CacheablePtr*>(this));
    }
    void Restore() const
    {
        if (!m_persistent && m_payload && m_payload->NeedsRestore())
            UT_Cache::Instance()->LoadFromCache(const_cast<UT_CacheablePtr*>(this));
    }

private:
    static int64_t Now();
    void RestoreIfNeeded() const
    {
        if (m_payload && m_payload->NeedsRestore())
            Restore();
    }

    bool m_persistent;
    bool m_owner;
    T* m_payload;
    uint32_t m_size;
    int64_t m_timestamp;
    UT_Id m_id;
    bool m_storePending = false;
    UT_String m_storePath;
    mutable bool m_modified = false;
};

template <class T> int UT_CacheablePtr<T>::s_type = 0;

int64_t UT_CacheNow();
template <class T> int64_t UT_CacheablePtr<T>::Now()
{
    return UT_CacheNow();
}
