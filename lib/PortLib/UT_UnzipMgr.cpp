#include "UT_UnzipMgr.h"

#include <ctime>
#include <vector>

#include <QCoreApplication>
#include <QUuid>
#include <QtGlobal>

#include "PL_FilePath.h"
#include "UT_MultipleInstancesUtil.h"
#include "UT_ZipUnzipUtils.h"

namespace {

const char16_t kCacheFolderName[] = u"ProjectCache/";

uint32_t Now()
{
    return static_cast<uint32_t>(std::time(nullptr));
}

UT_String CacheRoot()
{
    return UT_ProductTempFolder() + kCacheFolderName;
}

// Creates a cache folder that only this user can enter.
bool MakeFolder(const UT_String& folder)
{
    const PL_FileSpec spec(folder);
    return spec.IsValid() && (spec.IsFolder() || spec.CreatePrivateFolder() == 0);
}

// Deletes as much of the folder as it can: an item that cannot go (a tree
// too deep, a file another user owns) must not keep every folder listed
// after it. What stays is reported.
void DeleteFolder(const PL_FileSpec& folder)
{
    if (folder.Delete() == 0)
        return;
    if (folder.IsFolder()) {
        // Listed first: deleting while listing could skip entries.
        std::vector<PL_FileSpec> entries(folder.begin(), folder.end());
        for (const PL_FileSpec& entry : entries)
            DeleteFolder(entry);
        if (folder.Delete() == 0)
            return;
    }
    qWarning("ERROR: Cannot delete the cache folder %s", folder.GetUTF8Path().c_str());
}

void DeleteFolder(const UT_String& folder)
{
    DeleteFolder(PL_FileSpec(folder));
}

} // namespace

UT_UnzipMgr* UT_UnzipMgr::ms_instance = nullptr;

UT_UnzipMgr* UT_UnzipMgr::GetInstance()
{
    if (!ms_instance)
        ms_instance = new UT_UnzipMgr;
    return ms_instance;
}

UT_UnzipMgr::UT_UnzipMgr()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QObject::destroyed, this, [this] { OnAppClosing(); });
    // Folders that earlier runs left behind go at the first use in a run.
    ClearCache();
}

UT_UnzipMgr::~UT_UnzipMgr() = default;

UT_String UT_UnzipMgr::GetUnzipDir(const UT_String& projectFile, UT_String* error)
{
    if (auto it = m_entries.find(projectFile); it != m_entries.end()) {
        // A vanished file leaves its folder as the only copy: keep serving it.
        const uint32_t time = GetLastModificationUTCTime(projectFile);
        if (time == 0 || (time == it->second.modificationTime && GetFileSize(projectFile) == it->second.size)) {
            it->second.lastUse = Now();
            return it->second.folder;
        }
        ClearCacheEntry(projectFile);
    }

    const UT_String folder = GetNextCacheFolder();
    if (!MakeFolder(folder)) {
        qWarning("ERROR: Cannot create the folder %s", folder.utf8().c_str());
        if (error)
            *error = u"Cannot create the folder " + folder;
        return {};
    }
    const PL_FileSpec file(projectFile);
    if (file.IsValid() && file.IsFile()) {
        UT_String why;
        if (!UT_ZipUnzipUtils::UnZip(projectFile, folder, &why)) {
            qWarning(
                "ERROR: Cannot unzip the file %s to the path %s", projectFile.utf8().c_str(), folder.utf8().c_str());
            // Nothing of a refused or broken archive is kept.
            DeleteFolder(folder);
            if (error)
                *error = why;
            return {};
        }
    }
    m_entries[projectFile]
        = CacheEntry {GetLastModificationUTCTime(projectFile), Now(), folder, GetFileSize(projectFile)};
    return folder;
}

UT_String UT_UnzipMgr::ReserveCacheEntry(const UT_String& projectFile)
{
    ClearCacheEntry(projectFile);
    const UT_String folder = GetNextCacheFolder();
    if (!MakeFolder(folder)) {
        qWarning("ERROR: Cannot create the folder %s", folder.utf8().c_str());
        return {};
    }
    m_entries[projectFile]
        = CacheEntry {GetLastModificationUTCTime(projectFile), Now(), folder, GetFileSize(projectFile)};
    return folder;
}

void UT_UnzipMgr::SetUpToDate(const UT_String& projectFile)
{
    if (auto it = m_entries.find(projectFile); it != m_entries.end()) {
        const uint32_t time = GetLastModificationUTCTime(projectFile);
        it->second.modificationTime = time;
        it->second.size = GetFileSize(projectFile);
        it->second.lastUse = time;
    }
}

void UT_UnzipMgr::ClearCacheEntry(const UT_String& projectFile)
{
    if (auto it = m_entries.find(projectFile); it != m_entries.end()) {
        DeleteFolder(it->second.folder);
        m_entries.erase(it);
    }
}

void UT_UnzipMgr::ClearCache()
{
    if (UT_MultipleInstancesUtil::Instance()->IsThereOtherInstance()) {
        for (const auto& [path, entry] : m_entries)
            DeleteFolder(entry.folder);
    } else {
        DeleteFolder(CacheRoot());
    }
    m_entries.clear();
}

UT_String UT_UnzipMgr::GetNextCacheFolder()
{
    return CacheRoot() + UT_String(QUuid::createUuid().toString()) + u"/";
}

uint32_t UT_UnzipMgr::GetLastModificationUTCTime(const UT_String& path)
{
    const PL_FileSpec file(path);
    int64_t changed = 0;
    int64_t modified = 0;
    if (!file.IsValid() || !file.IsFile() || file.TestAccess(false) != 0 || file.GetFileTime(changed, modified) != 0)
        return 0;
    if (modified <= 0)
        return 0;
    return modified > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(modified);
}

int64_t UT_UnzipMgr::GetFileSize(const UT_String& path)
{
    const PL_FileSpec file(path);
    if (!file.IsValid() || !file.IsFile() || file.TestAccess(false) != 0)
        return -1;
    return static_cast<int64_t>(file.GetFileLength());
}

void UT_UnzipMgr::OnAppClosing()
{
    ClearCache();
    if (ms_instance == this)
        ms_instance = nullptr;
    // Runs while the application object goes, when no event loop is left
    // to honour deleteLater(); nothing touches the manager afterwards.
    delete this;
}
