/*
 * Swaps large payloads between memory and files, keeping one record per pointer id that says which
 * file holds the bytes now. A swap-out goes through Write, which either reuses a current file or
 * lets the payload write one, and LoadFromCache hands the recorded path and size back to the
 * payload. Payload code is called from inside these methods and may change the path it is given,
 * so records are worked on as copies. The single instance clears leftover folders when it is
 * created and deletes itself when the application quits.
 */
#include "UT_Cache.h"

#include "PL_FileTree.h"
#include "UT_CacheablePtrInterface.h"
#include "UT_MultipleInstancesUtil.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QObject>
#include <QUuid>

#include <cerrno>
#include <chrono>
#include <string>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

Q_LOGGING_CATEGORY(lcCache, "pellar.cache", QtWarningMsg)

UT_Cache* g_cache = nullptr;
// A payload that cannot be written (a format its file cannot carry, a full
// disk) stays in memory; the user's log hears of it once a run, not at
// every swap.
bool g_writeFailureSaid = false;

std::string Bytes(const UT_String& path)
{
    return path.utf8();
}

// Asks for read permission, not mere presence, so an unreadable file counts as missing; an empty
// path is never looked up.
bool FileExists(const UT_String& path)
{
    return !path.empty() && access(Bytes(path).c_str(), R_OK) == 0;
}

// A folder of this process: created 0700, a real folder owned by us.
bool MakePrivateFolder(const UT_String& folder)
{
    std::string path = Bytes(folder);
    // With a trailing slash lstat would follow a symbolic link to its folder, and the check below
    // could no longer tell a link from a real folder.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    // An existing folder is acceptable here because its type, owner and mode are checked next.
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid())
        return false;
    // Brings a folder that already existed with another mode, say 0755, down to 0700; failing to
    // do so fails the call.
    return (st.st_mode & 07777) == 0700 || chmod(path.c_str(), 0700) == 0;
}

// Removes a file, or a folder tree without following links; 0 or errno.
int RemoveTree(const UT_String& item)
{
    std::string path = Bytes(item);
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    std::string folder, name;
    if (!PL_FileTree::SplitPath(path, folder, name))
        return EINVAL;
    // The entry is removed by name relative to its opened parent folder. A parent that does not
    // exist means there is nothing to remove, which counts as success.
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? 0 : errno;
    const int result = PL_FileTree::RemoveAt(fd, name);
    close(fd);
    return result;
}

// A checked copy; a partial destination is removed again. 0 or errno.
int CopyFile(const UT_String& from, const UT_String& to)
{
    const int in = open(Bytes(from).c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return errno;
    const std::string target = Bytes(to);
    // O_EXCL makes the copy fail with EEXIST instead of overwriting a file already at the
    // destination.
    const int out = open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
        const int err = errno;
        close(in);
        return err;
    }
    int result = PL_FileTree::CopyData(in, out);
    // A delayed write error may only show up at close, so its result counts too, unless the copy
    // has already failed with an earlier error.
    if (close(out) != 0 && result == 0)
        result = errno;
    close(in);
    if (result != 0)
        unlink(target.c_str());
    return result;
}

// Never replaces an existing file; across file systems, copy and remove.
int MoveFile(const UT_String& from, const UT_String& to)
{
    const std::string source = Bytes(from), target = Bytes(to);
    if (renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    // Only EXDEV, a target on another file system, leads to the copy; other errors, such as EEXIST
    // for an occupied target, go back to the caller.
    if (errno != EXDEV)
        return errno;
    if (const int result = CopyFile(from, to))
        return result;
    // Reached only after a complete copy, so a failed move leaves the source in place.
    unlink(source.c_str());
    return 0;
}

UT_String NewUuidText()
{
    return UT_String(QUuid::createUuid().toString(QUuid::WithBraces));
}

} // namespace

void UT_CacheDiagnostic(const char* text, const void* pointer)
{
    if (pointer)
        qCDebug(lcCache, "%s %p", text, pointer);
    else
        qCDebug(lcCache, "%s", text);
}

int64_t UT_CacheNow()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

UT_Cache* UT_Cache::Instance()
{
    if (!g_cache) {
        g_cache = new UT_Cache;
        g_cache->ClearCache();
    }
    return g_cache;
}

UT_Cache* UT_Cache::Existing()
{
    return g_cache;
}

UT_Cache::UT_Cache()
    : m_processKey(NewUuidText())
{
    if (QCoreApplication* app = QCoreApplication::instance()) {
        // The receiver is the connection's context object: it is destroyed with the cache, which
        // also ends the connection. Without an application object no connection is made, and
        // OnAppClosing has to be called by other means.
        m_receiver = std::make_unique<QObject>();
        QObject::connect(app, &QCoreApplication::aboutToQuit, m_receiver.get(), [] {
            if (UT_Cache* cache = UT_Cache::Existing())
                cache->OnAppClosing();
        });
    }
}

UT_Cache::~UT_Cache() = default;

UT_String UT_Cache::GetGeneralCacheFolder()
{
    return UT_ProductTempFolder() + UT_String(u"CurrentProjectCache/");
}

UT_String UT_Cache::GetPrivateCacheFolder() const
{
    return GetGeneralCacheFolder() + m_processKey + UT_String(u"/");
}

UT_String UT_Cache::GetNextCacheFileName()
{
    const UT_String folder = GetPrivateCacheFolder();
    // The general folder comes first because mkdir creates one level only. Both are checked for
    // each new name, so a folder deleted in the meantime is made again.
    if (!MakePrivateFolder(GetGeneralCacheFolder()) || !MakePrivateFolder(folder))
        return {};
    return folder + NewUuidText() + UT_String(u".cc");
}

UT_String UT_Cache::NewTemporaryPath(const UT_CacheablePtrInterface* p)
{
    // The payload type has a say in the name, so the result need not end in ".cc".
    return p->GetFilePath(GetNextCacheFileName());
}

bool UT_Cache::IsInPrivateFolder(const UT_String& path) const
{
    // A prefix test on the text of the path. With the folder "/t/K/", "/t/K/a.cc" passes, while
    // "/t/K/" itself and "/t/K/../x" do not; the last would climb out of the folder.
    const UT_String folder = GetPrivateCacheFolder();
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0
        && path.find(u"/..") == UT_String::npos;
}

// The pointer leads into the map and holds until this id's record is erased or the cache is
// deleted.
const UT_Cache::UT_CachedObjInfo* UT_Cache::FindRecord(const UT_Id& id) const
{
    const auto it = m_records.find(id);
    return it == m_records.end() ? nullptr : &it->second;
}

void UT_Cache::StoreInCache(UT_CacheablePtrInterface* p)
{
    Write(p, true);
}

void UT_Cache::WriteFileInCacheWithoutFreeing(UT_CacheablePtrInterface* p)
{
    Write(p, false);
}

// Picks the file, lets the payload write it, then records the result. A new payload gets a fresh
// temporary path, a changed one is written again to its temporary file, and an unchanged one with
// a readable file usually needs no write.
void UT_Cache::Write(UT_CacheablePtrInterface* p, bool freeing)
{
    const auto it = m_records.find(p->Id());
    const bool isNew = it == m_records.end();
    UT_CachedObjInfo record = isNew ? UT_CachedObjInfo() : it->second;
    UT_String path;
    if (isNew) {
        path = NewTemporaryPath(p);
    } else {
        const bool modified = p->IsModifiedSinceWrite();
        // Freeing without a write also needs a recorded write no older than the payload. A record
        // made by SetPathForCacheObject has write time 0, so a payload stamped 1000 fails 0 >=
        // 1000 and goes through StoreToCache with its existing path.
        if (!modified && FileExists(record.m_cachedFilePath) && (!freeing || record.m_writeTime >= p->timestamp())) {
            // The file is current: nothing to write.
            if (freeing)
                p->FreeUpRAM();
            return;
        }
        path = record.m_cachedFilePath;
        if (modified || path.empty()) {
            // The file holds bytes from before the change, and payload types
            // do not rewrite a file that exists: write to the temporary file
            // afresh, never into the project.
            path = IsInPrivateFolder(record.m_temporaryFilePath) ? record.m_temporaryFilePath : NewTemporaryPath(p);
            if (!path.empty())
                RemoveTree(path);
            record.m_temporaryFilePath = path;
        }
    }
    // The path is passed by reference and may come back changed; from here on it names the file
    // actually written.
    const int32_t size = freeing ? p->StoreToCache(path) : p->WriteFileWithoutFreeing(path);
    if (size < 0) {
        if (!std::exchange(g_writeFailureSaid, true))
            qCWarning(lcCache,
                "The cache file %s could not be written; payloads that cannot be written stay in memory "
                "(said once)",
                Bytes(path).c_str());
        else
            UT_CacheDiagnostic("A cache file could not be written", p);
        // Leaves the map untouched: changes made above went into the local copy, so an earlier
        // record stays as it was and a new payload gets none.
        return;
    }
    // The payload may have extended the path it was given.
    if (isNew)
        record.m_temporaryFilePath = path;
    record.m_storedSize = size;
    record.m_cachedFilePath = path;
    record.m_writeTime = UT_CacheNow();
    // Stored by id, as `it` is the end iterator for a new payload.
    m_records[p->Id()] = record;
}

void UT_Cache::LoadFromCache(UT_CacheablePtrInterface* p)
{
    const auto it = m_records.find(p->Id());
    if (it == m_records.end()) {
        UT_CacheDiagnostic("Id not found");
        return;
    }
    // Copies: loading may reach back into the cache.
    const UT_String path = it->second.m_cachedFilePath;
    const int32_t size = it->second.m_storedSize;
    p->LoadFromCache(path, static_cast<uint32_t>(size));
}

void UT_Cache::Removed(UT_CacheablePtrInterface* p)
{
    const auto it = m_records.find(p->Id());
    if (it == m_records.end())
        return;
    // Copied and erased before the payload is told, so a lookup made from its callback no longer
    // finds the record. The temporary path stays available under the cached path until
    // ClearDeletedEntryTempPath drops it.
    const UT_CachedObjInfo record = it->second;
    m_records.erase(it);
    m_deletedEntryTempPaths[record.m_cachedFilePath] = record.m_temporaryFilePath;
    p->RemovedFromCache(record.m_cachedFilePath);
}

void UT_Cache::SetPathForCacheObject(UT_CacheablePtrInterface* p, const UT_String& path, bool temporary)
{
    auto it = m_records.find(p->Id());
    if (it == m_records.end()) {
        UT_CachedObjInfo record;
        // A record that starts from a project file still gets a temporary path, which gives a
        // later move out of the project a destination.
        if (!temporary)
            record.m_temporaryFilePath = NewTemporaryPath(p);
        it = m_records.emplace(p->Id(), record).first;
    }
    it->second.m_cachedFilePath = path;
    if (temporary)
        it->second.m_temporaryFilePath = path;
    else
        it->second.m_projectFilePath = path;
}

// Makes `path` the file that holds the bytes. Going to the temporary path moves the file, or
// adopts the one already there; going anywhere else copies it and leaves the source. A failure
// leaves the record unchanged.
bool UT_Cache::MoveCacheObjectFile(UT_CacheablePtrInterface* p, const UT_String& path)
{
    const auto it = m_records.find(p->Id());
    if (it == m_records.end() || !FileExists(it->second.m_cachedFilePath))
        return false;
    UT_CachedObjInfo& record = it->second;
    if (path == record.m_cachedFilePath)
        return true;
    if (path == record.m_temporaryFilePath) {
        if (FileExists(path)) {
            // Only our own cache files are ever deleted here.
            if (IsInPrivateFolder(record.m_cachedFilePath))
                RemoveTree(record.m_cachedFilePath);
        } else if (MoveFile(record.m_cachedFilePath, path) != 0) {
            return false;
        }
    } else if (!FileExists(path) && CopyFile(record.m_cachedFilePath, path) != 0) {
        return false;
    }
    record.m_cachedFilePath = path;
    return true;
}

bool UT_Cache::CachedFileExists(const UT_CacheablePtrInterface* p) const
{
    const UT_CachedObjInfo* record = FindRecord(p->Id());
    return record && FileExists(record->m_cachedFilePath);
}

UT_String UT_Cache::GetCachedFilePath(const UT_CacheablePtrInterface* p) const
{
    const UT_CachedObjInfo* record = FindRecord(p->Id());
    return record && FileExists(record->m_cachedFilePath) ? record->m_cachedFilePath : UT_String();
}

UT_String UT_Cache::GetProjectFilePath(const UT_CacheablePtrInterface* p) const
{
    const UT_CachedObjInfo* record = FindRecord(p->Id());
    return record ? record->m_projectFilePath : UT_String();
}

UT_String UT_Cache::GetTemporaryFilePath(const UT_CacheablePtrInterface* p)
{
    if (const UT_CachedObjInfo* record = FindRecord(p->Id()))
        return record->m_temporaryFilePath;
    UT_CachedObjInfo record;
    record.m_temporaryFilePath = NewTemporaryPath(p);
    m_records[p->Id()] = record;
    return record.m_temporaryFilePath;
}

UT_String UT_Cache::GetDeletedEntryTempPath(const UT_String& path) const
{
    const auto it = m_deletedEntryTempPaths.find(path);
    return it == m_deletedEntryTempPaths.end() ? path : it->second;
}

bool UT_Cache::ClearDeletedEntryTempPath(const UT_String& path)
{
    return m_deletedEntryTempPaths.erase(path) > 0;
}

void UT_Cache::ClearCache()
{
    // Other running instances keep their private folders beside this one, so the general folder
    // may only go when this process is alone.
    if (UT_MultipleInstancesUtil::Instance()->IsThereOtherInstance())
        RemoveTree(GetPrivateCacheFolder());
    else
        RemoveTree(GetGeneralCacheFolder());
}

void UT_Cache::OnAppClosing()
{
    g_writeFailureSaid = false;
    // Must precede the deletion, since the private folder's name comes from m_processKey.
    ClearCache();
    // Cleared before the deletion so that Existing() answers null from then on; pointers reset
    // later then skip the disk cache. Nothing may touch a member after `delete this`.
    if (g_cache == this)
        g_cache = nullptr;
    delete this;
}
