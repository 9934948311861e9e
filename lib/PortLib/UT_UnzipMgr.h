#pragma once

#include <cstdint>
#include <map>

#include <QObject>

#include "UT_String.h"

// Unpacks each project file once into a cache folder of its own and hands
// that folder out again while the file is unchanged; reserves empty folders
// for projects not yet on disk. The folders live under the product's
// temporary folder in "ProjectCache/" and are removed when the application
// object goes (all of "ProjectCache/" unless another instance still runs).
//
// Failures give the empty text, with the reason in `error` when asked and a
// diagnostic line; nothing throws. Main thread only.
class UT_UnzipMgr : public QObject
{
public:
    struct CacheEntry
    {
        uint32_t modificationTime = 0; // of the project file, 0 when unknown
        uint32_t lastUse = 0;
        UT_String folder; // ends with "/"
        int64_t size = -1; // of the project file, -1 when unknown
    };

    static UT_UnzipMgr* GetInstance();

    // The folder holding the unpacked project, unpacking it when the file is
    // new to the manager or changed on disk (its size or modification time
    // differs from the recorded ones; an older copy put back counts too). A path naming no file gets a new
    // empty folder. A refused or failed unpack leaves no folder behind.
    UT_String GetUnzipDir(const UT_String& projectFile, UT_String* error = nullptr);
    // A new empty folder recorded for the project file (replacing any
    // earlier one, whose folder is deleted); empty when it cannot be made.
    UT_String ReserveCacheEntry(const UT_String& projectFile);
    // After a save: the folder matches the file as it is now.
    void SetUpToDate(const UT_String& projectFile);
    void ClearCacheEntry(const UT_String& projectFile);
    void ClearCache();

    // A fresh folder path (nothing is created).
    static UT_String GetNextCacheFolder();
    // Seconds since 1970 UTC of a readable regular file; 0 otherwise.
    static uint32_t GetLastModificationUTCTime(const UT_String& path);
    // Bytes of a readable regular file; -1 otherwise.
    static int64_t GetFileSize(const UT_String& path);

    // Clears the cache, deletes the manager and forgets it.
    void OnAppClosing();

    const std::map<UT_String, CacheEntry>& GetEntries() const { return m_entries; }

private:
    UT_UnzipMgr();
    ~UT_UnzipMgr() override;

    static UT_UnzipMgr* ms_instance;
    std::map<UT_String, CacheEntry> m_entries;
};
