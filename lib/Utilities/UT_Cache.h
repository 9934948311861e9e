#pragma once

#include "UT_Id.h"
#include "UT_String.h"

#include <cstdint>
#include <map>
#include <memory>

class QObject;
class UT_CacheablePtrInterface;

// The disk cache of large payloads. A payload that nobody references any
// more is written to a file in this process's own cache folder and freed;
// the next access reads it back. For each payload (by its pointer's id) the
// cache remembers the file that holds its bytes, its file in the project and
// its temporary file in the cache folder.
//
// Folders: the general cache folder is the product's temporary folder
// followed by "CurrentProjectCache/"; each process has a private folder in
// it named by its process key. Both are made 0700. Main thread only.
class UT_Cache
{
public:
    struct UT_CachedObjInfo
    {
        // What the last write returned; handed back to the load.
        int32_t m_storedSize = 0;
        // The file that holds the payload's bytes now.
        UT_String m_cachedFilePath;
        UT_String m_projectFilePath;
        UT_String m_temporaryFilePath;
        // Seconds since 1970 of the last write; 0 when never written.
        int64_t m_writeTime = 0;
    };

    // The one disk cache, created on first use. Creating it clears the cache
    // folders of earlier runs (ClearCache).
    static UT_Cache* Instance();
    // The disk cache when it exists, else null; never creates it.
    static UT_Cache* Existing();

    static UT_String GetGeneralCacheFolder();
    UT_String GetPrivateCacheFolder() const;
    const UT_String& GetProcessKey() const { return m_processKey; }

    // A new file path in the private folder ("{uuid}.cc"); empty when a
    // folder cannot be made.
    UT_String GetNextCacheFileName();

    void StoreInCache(UT_CacheablePtrInterface* p);
    void WriteFileInCacheWithoutFreeing(UT_CacheablePtrInterface* p);
    void LoadFromCache(UT_CacheablePtrInterface* p);
    void Removed(UT_CacheablePtrInterface* p);
    void SetPathForCacheObject(UT_CacheablePtrInterface* p, const UT_String& path, bool temporary);
    // True when the cached file now lies at `path`.
    bool MoveCacheObjectFile(UT_CacheablePtrInterface* p, const UT_String& path);
    bool CachedFileExists(const UT_CacheablePtrInterface* p) const;
    UT_String GetCachedFilePath(const UT_CacheablePtrInterface* p) const;
    UT_String GetProjectFilePath(const UT_CacheablePtrInterface* p) const;
    // Makes the record (and its temporary path) when there is none.
    UT_String GetTemporaryFilePath(const UT_CacheablePtrInterface* p);

    // The temporary path remembered for the cached file `path` of a removed
    // record, or `path` itself.
    UT_String GetDeletedEntryTempPath(const UT_String& path) const;
    bool ClearDeletedEntryTempPath(const UT_String& path);

    // Deletes this process's folder when another instance runs, else the
    // whole general cache folder.
    void ClearCache();
    // Clears the cache and deletes the instance; a later Instance() makes a
    // new one with a new key.
    void OnAppClosing();

    // The record of a payload, or null.
    const UT_CachedObjInfo* FindRecord(const UT_Id& id) const;

private:
    UT_Cache();
    ~UT_Cache();
    UT_Cache(const UT_Cache&) = delete;
    UT_Cache& operator=(const UT_Cache&) = delete;

    // StoreInCache (freeing) and WriteFileInCacheWithoutFreeing. A failed
    // write records nothing.
    void Write(UT_CacheablePtrInterface* p, bool freeing);
    UT_String NewTemporaryPath(const UT_CacheablePtrInterface* p);
    bool IsInPrivateFolder(const UT_String& path) const;

    UT_String m_processKey;
    std::map<UT_Id, UT_CachedObjInfo> m_records;
    std::map<UT_String, UT_String> m_deletedEntryTempPaths;
    // Receives the application's about-to-quit signal.
    std::unique_ptr<QObject> m_receiver;
};

// Diagnostics of the swapping, off unless the logging category
// "pellar.cache" is enabled.
void UT_CacheDiagnostic(const char* text, const void* pointer = nullptr);
