#include "BM_QYRBitmap.h"

#include "BM_PixelMap.h"
#include "BM_System.h"
#include "CDatabaseManager.h"
#include "CPersistentStore.h"
#include "CPersistentType.h"
#include "DB_ClassIds.h"
#include "DB_Exception.h"
#include "PL_FilePath.h"
#include "PL_ResolvedPath.h"
#include "PR_Preferences.h"
#include "UT_Cache.h"
#include "UT_FormatMessage.h"
#include "UT_String.h"

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include <unistd.h>

template <> const uint16_t CPersistentType<BM_QYRBitmap>::s_id = DB_ClassId::BM_QYRBitmap;
static CPersistentType<BM_QYRBitmap> s_qyrBitmapType(DB_ClassName::BM_QYRBitmap);

namespace {

namespace fs = std::filesystem;

// The resolved path of a regular file we may read, or empty, so that the
// confinement checks below compare real places.
fs::path ReadableFile(const UT_String& path)
{
    const fs::path resolved = PL_ResolvedPath(PL_FileSpec(path));
    std::error_code error;
    if (resolved.empty() || !fs::is_regular_file(resolved, error) || access(resolved.c_str(), R_OK) != 0)
        return {};
    return resolved;
}

// The text after the last separator; empty for a name that could climb out
// of the folder it is appended to.
UT_String FileNameOf(const UT_String& path)
{
    const std::size_t slash = path.rfind(u'/');
    UT_String name = slash == UT_String::npos ? path : path.substr(slash + 1);
    if (name == UT_String(u".") || name == UT_String(u".."))
        return {};
    return name;
}

bool SameFile(const UT_String& path, const PL_FileSpec& file)
{
    if (path == file.GetFilePath())
        return true;
    std::error_code error;
    return fs::equivalent(PL_FileSpec(path).GetUTF8Path(), file.GetUTF8Path(), error) && !error;
}

// A map of the pixel type that inline data of this depth and file version
// holds, taking over `pixels`.
BM_Bitmap* MakeInlineMap(
    std::unique_ptr<unsigned char[]>& pixels, unsigned width, unsigned height, bool wide, bool rgbOrder)
{
    BM_Bitmap* map = nullptr;
    if (rgbOrder)
        map = wide ? static_cast<BM_Bitmap*>(new BM_PixelMap<BM_PixelRgba32>(pixels.get(), width, height, true))
                   : new BM_PixelMap<BM_PixelRgb24>(pixels.get(), width, height, true);
    else
        map = wide ? static_cast<BM_Bitmap*>(new BM_PixelMap<BM_PixelArgb32>(pixels.get(), width, height, true))
                   : new BM_PixelMap<BM_PixelBgr24>(pixels.get(), width, height, true);
    pixels.release();
    return map;
}

} // namespace

BM_QYRBitmapHook::~BM_QYRBitmapHook() = default;

BM_QYRBitmap::BM_QYRBitmap() = default;

BM_QYRBitmap::BM_QYRBitmap(BM_Bitmap* bitmap)
    : m_bitmap(bitmap)
{ }

BM_QYRBitmap::~BM_QYRBitmap()
{
    delete m_bitmap;
    delete m_hook;
}

void BM_QYRBitmap::NotifyChange()
{
    if (m_hook)
        m_hook->NotifyChange();
}

void BM_QYRBitmap::SetHook(BM_QYRBitmapHook* hook)
{
    if (hook == m_hook)
        return;
    delete m_hook;
    m_hook = hook;
}

uint32_t BM_QYRBitmap::GetSize() const
{
    return m_bitmap ? m_bitmap->GetDataSize() : 0;
}

uint32_t BM_QYRBitmap::GetWidth() const
{
    return m_bitmap ? m_bitmap->GetWidth() : 0;
}

uint32_t BM_QYRBitmap::GetHeight() const
{
    return m_bitmap ? m_bitmap->GetHeight() : 0;
}

void BM_QYRBitmap::Store(CPersistentStore& store) const
{
    if (!m_bitmap) {
        // The path form has no empty case; the inline form of size 0 reads
        // back as a record without bitmap in every version.
        store << true << uint32_t(0);
        return;
    }
    BM_Bitmap::BufferPtr& pointer = m_bitmap->GetCacheablePtr();
    if (!pointer.IsCachedInFile())
        UT_Cache::Instance()->WriteFileInCacheWithoutFreeing(&pointer);
    const UT_String temporary = pointer.GetTemporaryFilePath();
    // A record naming a file that was never written would come back empty.
    if (!pointer.IsCachedInFile())
        throw DB_Exception(UT_FormatMessage(DB_LoadText("IDS_DB_CANT_SAVE_IMAGE").c_str(), FileNameOf(temporary)));
    const UT_String project = pointer.GetProjectFilePath();
    store << false << temporary << project;
    store.AddBitmapPathToList(temporary, project);
}

void BM_QYRBitmap::Load(CPersistentStore& store)
{
    bool isInline = true;
    if (store.GetFileVersion() >= 58)
        store >> isInline;
    if (isInline)
        LoadInline(store);
    else
        LoadByPath(store);
}

void BM_QYRBitmap::LoadInline(CPersistentStore& store)
{
    uint32_t size = 0;
    store >> size;
    if (size == 0)
        return;
    int32_t width = 0, height = 0, depth = 0;
    store >> width >> height >> depth;
    const bool wide = depth != 24;
    // The size must be exactly the rows of the chosen type, and the bitmap
    // below the largest one loaded anywhere: nothing is allocated from a
    // count the record alone vouches for.
    const int64_t limit = PR_Preferences::GetMaximumSingleBitmapSize();
    if (width <= 0 || height <= 0 || width >= limit || height >= limit)
        store.ThrowUnexpectedData();
    const uint64_t needed = BM_UncompressedBitmap::BytesPerRow(uint64_t(width), wide ? 32 : 24) * uint64_t(height);
    if (needed != size || needed >= uint64_t(limit))
        store.ThrowUnexpectedData();
    store.RequireRemaining(uint64_t(size) + 1);

    std::unique_ptr<unsigned char[]> pixels(new unsigned char[size]);
    store.LoadBuffer(pixels.get(), size);
    bool unused = false;
    store >> unused;
    BM_Bitmap* map = MakeInlineMap(pixels, unsigned(width), unsigned(height), wide, store.GetFileVersion() >= 32);
    delete m_bitmap;
    m_bitmap = map;
    NotifyChange();
}

void BM_QYRBitmap::LoadByPath(CPersistentStore& store)
{
    UT_String temporary, project;
    store >> temporary >> project;

    // The paths come from files, the clipboard and drag data, and the file
    // loaded becomes the bitmap's cached file, which the cache later moves
    // or deletes. Only our own cache copies and files of the open project
    // are taken; anything else falls back to the look-up by name.
    UT_Cache* cache = UT_Cache::Instance();
    const UT_String privateFolder = cache->GetPrivateCacheFolder();
    const UT_String name = FileNameOf(temporary);
    const UT_String byName = name.empty() ? UT_String() : privateFolder + name;
    if (!temporary.empty() && PL_LiesBelow(ReadableFile(temporary), PL_FileSpec(privateFolder))) {
        Load(PL_FileSpec(temporary), true, true, UT_String());
    } else if (!byName.empty() && PL_LiesBelow(ReadableFile(byName), PL_FileSpec(privateFolder))) {
        Load(PL_FileSpec(byName), true, true, UT_String());
    } else if (!project.empty() && PL_LiesBelow(ReadableFile(project), CDatabaseManager::GetProjectRoot())) {
        // The fresh cache copy keeps the stored copy's name, in this
        // process's folder (which may not exist yet in a new run).
        if (!byName.empty())
            cache->GetNextCacheFileName();
        Load(PL_FileSpec(project), false, false, byName);
    }
    NotifyChange();
}

bool BM_QYRBitmap::Load(const PL_FileSpec& file, bool setPath, bool temporary, const UT_String& cachePath)
{
    std::unique_ptr<BM_Bitmap> loaded(BM_System::Load(file, 0, false));
    if (!loaded)
        return false;
    BM_Bitmap::BufferPtr& pointer = loaded->GetCacheablePtr();
    if (!cachePath.empty())
        pointer.SetCacheFilePath(cachePath, true);
    if (setPath)
        pointer.SetCacheFilePath(file.GetFilePath(), temporary);
    else
        UT_Cache::Instance()->WriteFileInCacheWithoutFreeing(&pointer);
    delete m_bitmap;
    m_bitmap = loaded.release();
    NotifyChange();
    return true;
}

bool BM_QYRBitmap::Save(const PL_FileSpec& projectFile) const
{
    if (!m_bitmap)
        return false;
    BM_Bitmap::BufferPtr& pointer = m_bitmap->GetCacheablePtr();
    if (!pointer.IsCachedInFile()) {
        UT_String path = pointer.GetTemporaryFilePath();
        if (path.empty() || pointer.WriteFileWithoutFreeing(path) < 0)
            return false;
        pointer.SetCacheFilePath(path, true);
    }
    // Nothing to move when the pixels were never written (a bitmap whose
    // bytes the caches may not write); the save must not report success.
    const UT_String cached = pointer.GetCachedFilePath();
    if (cached.empty())
        return false;
    if (!SameFile(cached, projectFile))
        CDatabaseManager::AddMoveCachedFileEntry(PL_FileSpec(cached), projectFile, &pointer);
    return true;
}

bool BM_QYRBitmap::UpdatePath(const PL_FileSpec& file, bool temporary) const
{
    if (!m_bitmap)
        return false;
    m_bitmap->GetCacheablePtr().SetCacheFilePath(file.GetFilePath(), temporary);
    return true;
}

void BM_QYRBitmap::Assign(BM_Bitmap* bitmap)
{
    if (bitmap != m_bitmap) {
        delete m_bitmap;
        m_bitmap = bitmap;
    }
    NotifyChange();
}
