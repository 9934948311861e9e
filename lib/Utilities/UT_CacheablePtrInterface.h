#pragma once

#include "UT_Id.h"
#include "UT_String.h"

#include <cstdint>

class UT_CacheablePtrRefBase;

// What the memory cache (UT_SimpleCacheMgr) and the disk cache (UT_Cache)
// call on a cacheable pointer, whatever its payload type.
class UT_CacheablePtrInterface
{
public:
    // A new reference pinning the payload, owned by the caller; brings a
    // swapped-out payload back first.
    virtual UT_CacheablePtrRefBase* CreateRef() const = 0;
    // New for every pointer: the payload's key in both caches.
    virtual UT_Id Id() const = 0;
    // Seconds since 1970 when the payload was installed or the pointer reset.
    virtual int64_t timestamp() const = 0;
    virtual int Type() const = 0;
    virtual void Reset() = 0;
    virtual uint32_t Size() const = 0;
    // Writes the payload to `path` (possibly extended) and frees it; the size
    // to record, negative when the write failed and nothing was freed.
    virtual int32_t StoreToCache(UT_String& path) = 0;
    virtual int32_t DeferredStoreToCache() = 0;
    virtual void LoadFromCache(const UT_String& path, uint32_t size) = 0;
    // Writes the payload to `path` and keeps it; as StoreToCache otherwise.
    virtual int32_t WriteFileWithoutFreeing(UT_String& path) = 0;
    virtual void RemovedFromCache(const UT_String& path) = 0;
    virtual void SetCacheFilePath(const UT_String& path, bool temporary) = 0;
    virtual bool MoveCachedFile(const UT_String& path) = 0;
    virtual bool IsCachedInFile() const = 0;
    virtual UT_String GetCachedFilePath() const = 0;
    virtual UT_String GetProjectFilePath() const = 0;
    virtual UT_String GetTemporaryFilePath() const = 0;
    // A persistent payload never goes to the disk cache.
    virtual void SetPersistent(bool persistent) = 0;
    virtual void FreeUpRAM() const = 0;
    virtual UT_String GetFilePath(const UT_String& name) const = 0;
    // True when the payload may have been written to since its bytes were
    // last written to a file, so that file no longer holds them.
    virtual bool IsModifiedSinceWrite() const = 0;

protected:
    // Pointers are never deleted through this interface.
    ~UT_CacheablePtrInterface() = default;
};
