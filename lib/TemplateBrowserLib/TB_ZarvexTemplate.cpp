#include "TB_ZarvexTemplate.h"

#include "AS_MediaManager.h"
#include "AS_MediaObj.h"
#include "CDatabaseManager.h"
#include "CPersistentStore.h"
#include "DB_BufferFile.h"
#include "DB_Exception.h"
#include "DB_File.h"
#include "DB_MemFile.h"
#include "DB_UtilitiesStream.h"
#include "DD_DragBmpList.h"
#include "DD_DragFileDescriptor.h"
#include "DD_DragLevelDescriptorList.h"
#include "DD_DragLevelList.h"
#include "DD_DragObject.h"
#include "DD_DropMode.h"
#include "PL_ResolvedPath.h"
#include "PR_Preferences.h"
#include "TB_DragParts.h"
#include "TB_Version.h"
#include "TB_ZarvexTemplateReader.h"
#include "TB_ZarvexTemplateWriter.h"
#include "UT_Cache.h"
#include "UT_FormatMessage.h"
#include "UT_LoadString.h"
#include "UT_MessageHandler.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <memory>

namespace {

namespace fs = std::filesystem;

// The resolved path of a regular file we may read, or empty: the
// confinement checks compare real places, never the text as given.
fs::path tbZtplReadableFile(const UT_String& path)
{
    if (path.empty())
        return {};
    const fs::path resolved = PL_ResolvedPath(PL_FileSpec(path));
    std::error_code error;
    if (resolved.empty() || !fs::is_regular_file(resolved, error) || ::access(resolved.c_str(), R_OK) != 0)
        return {};
    return resolved;
}

// The text after the last separator; empty for a name that could leave the
// folder it is appended to.
UT_String tbZtplFileNameOf(const UT_String& path)
{
    const std::size_t slash = path.rfind(u'/');
    UT_String name = slash == UT_String::npos ? path : path.substr(slash + 1);
    return TB_Node::IsSafeFileName(name) ? name : UT_String();
}

UT_String tbZtplCacheFolder()
{
    UT_String folder = UT_Cache::Instance()->GetPrivateCacheFolder();
    if (!folder.empty() && folder.back() != u'/')
        folder += UT_String(u"/");
    return folder;
}

// A bitmap list names files of whoever made the template: only our own
// cache copies and files of the open project are read, so that a template
// from elsewhere cannot copy any other file into the library.
fs::path tbZtplFindBitmap(const UT_String& name, const UT_String& project)
{
    const UT_String cache = tbZtplCacheFolder();
    const PL_FileSpec cacheFolder(cache);
    if (const fs::path first = tbZtplReadableFile(name); !first.empty() && PL_LiesBelow(first, cacheFolder))
        return first;
    const UT_String fileName = tbZtplFileNameOf(name);
    if (const fs::path cached = tbZtplReadableFile(fileName.empty() ? UT_String() : cache + fileName);
        !cached.empty() && PL_LiesBelow(cached, cacheFolder))
        return cached;
    const PL_FileSpec root = CDatabaseManager::GetProjectRoot();
    if (const fs::path second = tbZtplReadableFile(project);
        !second.empty() && root.IsValid() && PL_LiesBelow(second, root))
        return second;
    return {};
}

// The bitmap section: the count, then per bitmap its name, length and
// bytes; a bitmap not found is an empty name and length 0.
void tbZtplWriteBitmapSection(DB_File& out, const std::map<UT_String, UT_String>& paths)
{
    CPersistentStore store(out, true);
    store << uint32_t(paths.size());
    std::vector<unsigned char> buffer;
    for (const auto& entry : paths) {
        const fs::path found = tbZtplFindBitmap(entry.first, entry.second);
        UT_String name = tbZtplFileNameOf(entry.first);
        if (name.empty())
            name = UT_String(found.filename().string().c_str());
        std::error_code error;
        const uintmax_t size = found.empty() ? 0 : fs::file_size(found, error);
        DB_File in;
        if (found.empty() || error || size > std::numeric_limits<uint32_t>::max() || !in.OpenForInput(found)) {
            store << UT_String() << uint32_t(0);
            continue;
        }
        buffer.resize(size);
        if (size)
            in.Read(buffer.data(), uint32_t(size));
        store << name << uint32_t(size);
        if (size)
            store.StoreBuffer(buffer.data(), uint32_t(size));
    }
}

void tbZtplWarnFile(const PL_FileSpec& file)
{
    // The text is a heading: the file follows on its own line.
    UT_WarningMessage(
        UT_LoadString(UT_String(u"IDS_TB_UNABLE_TO_SAVE_FILE"), "TB_Strings") + UT_String(u"\n") + file.GetFilePath());
}

std::vector<char> tbZtplWrite(const UT_String& copyright, const UT_String& artist, const TB_DragParts& parts)
{
    DB_MemFile memory;
    {
        CPersistentStore store(&memory, true);
        TB_ZarvexTemplateWriter(store, TB_Version::kSignature(), copyright, artist, TB_Version::kVersionCurrent(),
            parts.levelDescriptors, parts.levels, parts.bitmaps);
    }
    const char* bytes = reinterpret_cast<const char*>(memory.GetBuffer());
    return std::vector<char>(bytes, bytes + memory.GetLength());
}

} // namespace

TB_ZarvexTemplate::TB_ZarvexTemplate()
    : TB_TemplateNode(nullptr, UT_String(), kTemplate, false)
{ }

TB_ZarvexTemplate::TB_ZarvexTemplate(TB_CatalogNode* catalogue, const UT_String& name, bool modified)
    : TB_TemplateNode(catalogue, name, kTemplate, modified)
{ }

TB_ZarvexTemplate::TB_ZarvexTemplate(TB_CatalogNode* catalogue, const UT_String& name, const PL_FileSpec& file)
    : TB_TemplateNode(catalogue, name, kTemplate, file, false)
{
    if (!ExtractInfo() || m_storeVersion < CPersistentStore::kCurrentVersion)
        return;
    // The file's own bitmaps go where the item's next save looks for them;
    // its bytes keep only header and body.
    ExtractBitmapsFromTemplate(file);
    const std::vector<char>& bytes = GetBytes();
    const uint64_t length = TemplateLength(bytes.data(), bytes.size());
    if (length < bytes.size())
        ReplaceBytes(std::vector<char>(bytes.begin(), bytes.begin() + std::ptrdiff_t(length)));
}

TB_ZarvexTemplate::TB_ZarvexTemplate(TB_CatalogNode* catalogue, const UT_String& name, const DD_DragFile* file)
    : TB_TemplateNode(catalogue, name, kTemplate, file, true)
{
    ExtractInfo();
}

TB_ZarvexTemplate::TB_ZarvexTemplate(TB_CatalogNode* catalogue, const UT_String& name, const DD_DragObject& drag)
    : TB_TemplateNode(catalogue, name, kTemplate, true)
{
    const PR_Preferences& preferences = PR_Preferences::GetInstance();
    m_artistName = preferences.m_templateName;
    m_copyright = preferences.m_copyright;
    const TB_DragParts parts(drag);
    SetFileBuffer(tbZtplWrite(m_copyright, m_artistName, parts));
    m_version = TB_Version::kVersionCurrent();
    m_storeVersion = CPersistentStore::kCurrentVersion;
    m_headerRead = true;
    if (parts.bitmaps)
        m_bitmapPaths = parts.bitmaps->GetBitmapPathList();
}

DD_DragFileDescriptor* TB_ZarvexTemplate::CreateDragFileDescriptor() const
{
    return new DD_DragTemplateFileDescriptor;
}

TB_Node* TB_ZarvexTemplate::DuplicateNode() const
{
    TB_Node* copy = DuplicateAs<TB_ZarvexTemplate>();
    if (auto* copied = static_cast<TB_ZarvexTemplate*>(copy)) {
        copied->m_artistName = m_artistName;
        copied->m_copyright = m_copyright;
        copied->m_version = m_version;
        copied->m_storeVersion = m_storeVersion;
        // The copy's file needs the same bitmaps as this one's.
        copied->m_bitmapPaths = m_bitmapPaths;
        copied->m_headerRead = m_headerRead;
    }
    return copy;
}

void TB_ZarvexTemplate::TakeHeader(const TB_ZarvexTemplateReader& reader) const
{
    m_headerRead = true;
    m_storeVersion = reader.IsValid() ? reader.GetStoreVersion() : 0;
    if (!reader.IsValid())
        return;
    m_version = reader.GetFileVersion();
    m_artistName = reader.GetArtistName();
    m_copyright = reader.GetCopyright();
    m_bitmapPaths.clear();
    if (DD_DragBmpList* bitmaps = const_cast<TB_ZarvexTemplateReader&>(reader).GetBmpList(false))
        m_bitmapPaths = bitmaps->GetBitmapPathList();
}

bool TB_ZarvexTemplate::ExtractInfo() const
{
    m_storeVersion = 0;
    const std::vector<char>& bytes = GetBytes();
    if (!HasData() || bytes.empty())
        return false;
    DB_BufferFile file;
    file.SetBuffer(reinterpret_cast<unsigned char*>(const_cast<char*>(bytes.data())), uint32_t(bytes.size()), false);
    CPersistentStore store(file, false);
    TB_ZarvexTemplateReader reader(store, TB_ZarvexTemplateReader::kHeader);
    TakeHeader(reader);
    return reader.IsValid();
}

uint64_t TB_ZarvexTemplate::TemplateLength(const char* bytes, uint64_t length)
{
    if (!bytes || length == 0 || length > std::numeric_limits<uint32_t>::max())
        return length;
    try {
        DB_BufferFile file;
        file.SetBuffer(reinterpret_cast<unsigned char*>(const_cast<char*>(bytes)), uint32_t(length), false);
        CPersistentStore store(file, false);
        TB_ZarvexTemplateReader reader(store, TB_ZarvexTemplateReader::kHeader);
        if (!reader.IsValid() || reader.GetStoreVersion() < 58)
            return length;
        // The reader has made sure that the body lies within the bytes.
        return length - store.Remaining() + reader.GetBodySize();
    } catch (const DB_Exception&) {
        return length;
    }
}

bool TB_ZarvexTemplate::LoadTemplateFromDisk(const PL_FileSpec& file) const
{
    if (!TB_TemplateNode::LoadTemplateFromDisk(file))
        return false;
    try {
        const std::vector<char>& bytes = GetBytes();
        const uint64_t length = TemplateLength(bytes.data(), bytes.size());
        if (length < bytes.size())
            ReplaceBytes(std::vector<char>(bytes.begin(), bytes.begin() + std::ptrdiff_t(length)));
        if (ExtractInfo())
            return true;
    } catch (const DB_Exception&) {
        tbZtplWarnFile(file);
    }
    ReplaceBytes({});
    DropBytes();
    return false;
}

void TB_ZarvexTemplate::SaveTemplateToDisk(const PL_FileSpec& file) const
{
    // A renamed or re-encoded template keeps the bitmaps of its present
    // file: they reach the cache, where the new section finds them.
    const PL_FileSpec present = GetFileName();
    if (!GetSavePath().empty() && present.IsFile() && !(present == file))
        ExtractBitmapsFromTemplate(present);
    const std::vector<char>& bytes = GetBytes();
    // Bytes that came with a section of their own (an older copy) lose it:
    // the file gets exactly one.
    const uint64_t length = TemplateLength(bytes.data(), bytes.size());
    DB_File out;
    if (!out.CreateForOutput(file))
        throw DB_Exception(UT_FormatMessage(DB_LoadText("IDS_DB_CANT_ACCESS_FILE").c_str(), file.GetName(true)));
    if (length)
        out.Write(bytes.data(), uint32_t(length));
    // Only current files have a place for the section: older readers stop
    // at the body.
    if (m_storeVersion >= CPersistentStore::kCurrentVersion)
        tbZtplWriteBitmapSection(out, m_bitmapPaths);
    out.Flush();
    out.Close();
}

void TB_ZarvexTemplate::AppendBitmapsToTemplate(const PL_FileSpec& file, const std::map<UT_String, UT_String>& paths)
{
    if (!file.IsFile() || file.TestAccess(false) != 0)
        return;
    try {
        DB_File out;
        if (!out.OpenForAppend(file))
            throw DB_Exception(UT_FormatMessage(DB_LoadText("IDS_DB_CANT_ACCESS_FILE").c_str(), file.GetName(true)));
        tbZtplWriteBitmapSection(out, paths);
        out.Flush();
        out.Close();
    } catch (const DB_Exception&) {
        tbZtplWarnFile(file);
    }
}

void TB_ZarvexTemplate::ExtractBitmapsFromTemplate(const PL_FileSpec& file)
{
    if (!file.IsFile() || file.TestAccess(false) != 0)
        return;
    const UT_String cache = tbZtplCacheFolder();
    // Asking for a cache file name makes the cache folders, private to us.
    UT_Cache::Instance()->GetNextCacheFileName();
    try {
        DB_File in;
        if (!in.OpenForInput(file))
            return;
        CPersistentStore store(in, false);
        const TB_ZarvexTemplateReader reader(store, TB_ZarvexTemplateReader::kHeader);
        if (!reader.IsValid() || store.GetFileVersion() <= 57)
            return;
        in.Seek(int64_t(reader.GetBodySize()));
        uint32_t count = 0;
        store >> count;
        // Each entry holds at least a name length and a byte length.
        store.RequireRemaining(uint64_t(count) * 8);
        std::vector<unsigned char> buffer;
        for (uint32_t i = 0; i < count; ++i) {
            UT_String name;
            uint32_t length = 0;
            store >> name >> length;
            store.RequireRemaining(length);
            const fs::path target = fs::path((cache + name).utf8());
            std::error_code error;
            // Names come from the file: one that could leave the cache is
            // skipped, and a bitmap already there is never overwritten.
            if (length == 0 || !TB_Node::IsSafeFileName(name)
                || fs::symlink_status(target, error).type() != fs::file_type::not_found) {
                in.Seek(int64_t(length));
                continue;
            }
            buffer.resize(length);
            in.Read(buffer.data(), length);
            DB_File out;
            if (!out.CreateForOutput(target))
                continue;
            try {
                out.Write(buffer.data(), length);
                out.Flush();
                out.Close();
            } catch (const DB_Exception&) {
                out.Close();
                fs::remove(target, error);
                throw;
            }
        }
    } catch (const DB_Exception&) {
        tbZtplWarnFile(file);
    }
}

void TB_ZarvexTemplate::GetDragLevelList(
    DD_DragLevelList*& levels, DD_DragLevelDescriptorList*& descriptors, DD_DragBmpList*& bitmaps, int) const
{
    levels = nullptr;
    descriptors = nullptr;
    bitmaps = nullptr;
    const std::unique_ptr<char[]> bytes(CloneFileBuffer());
    if (!bytes)
        return;
    DB_BufferFile file;
    file.SetBuffer(reinterpret_cast<unsigned char*>(bytes.get()), GetSize(), false);
    // The body is read as it was written: self-contained, so the levels'
    // drawings come back with everything they carried.
    CPersistentStore store(file, true);
    TB_ZarvexTemplateReader reader(store, TB_ZarvexTemplateReader::kHeaderAndBody);
    if (!reader.IsValid() || !reader.GetLevelList(false) || !reader.GetLevelDescriptorList(false))
        return;
    levels = reader.GetLevelList(true);
    descriptors = reader.GetLevelDescriptorList(true);
    bitmaps = reader.GetBmpList(true);
    // Dropping the levels extracts the bitmaps from the item's file.
    if (bitmaps && !GetSavePath().empty())
        bitmaps->SetBasePath(GetFileName().GetFilePath());
}

AS_MediaObj* TB_ZarvexTemplate::GetMediaObj(bool create, bool load) const
{
    AS_MediaManager* manager = AS_MediaManager::GetInstance();
    if (!manager)
        return nullptr;
    AS_MediaObj* media = manager->Find(GetGuid());
    if (!media && create)
        media = manager->FindOrAddTemplate(*this);
    if (media && load && media->Load())
        ReleaseIfNotModified();
    return media;
}

void TB_ZarvexTemplate::RecreateTemplateStore() const
{
    AS_MediaObj* media = GetMediaObj(false, false);
    if (!media || !media->IsLoaded())
        return;
    const std::unique_ptr<DD_DragObject> drag = media->GetDragObject();
    if (!drag)
        return;
    const TB_DragParts parts(*drag);
    if (!parts.levels || !parts.levelDescriptors)
        return;
    ReplaceBytes(tbZtplWrite(m_copyright, m_artistName, parts));
    m_version = TB_Version::kVersionCurrent();
    m_storeVersion = CPersistentStore::kCurrentVersion;
    m_headerRead = true;
    m_bitmapPaths = parts.bitmaps ? parts.bitmaps->GetBitmapPathList() : std::map<UT_String, UT_String>();
}

void TB_ZarvexTemplate::AutoLoadFromFile() const
{
    // The template's current content wins over its file.
    if (const AS_MediaObj* media = GetMediaObj(false, false); media && media->IsLoaded() && media->IsEdited()) {
        RecreateTemplateStore();
        if (HasData())
            return;
    }
    TB_TemplateNode::AutoLoadFromFile();
}

void TB_ZarvexTemplate::Store(CPersistentStore& store) const
{
    if (!store.IsStream1File()) {
        // The version of a template never loaded in this run is in its
        // file's header.
        if (!m_headerRead && !HasData() && !GetSavePath().empty()) {
            try {
                DB_File in;
                if (in.OpenForInput(GetFileName())) {
                    CPersistentStore header(in, false);
                    TakeHeader(TB_ZarvexTemplateReader(header, TB_ZarvexTemplateReader::kHeader));
                }
            } catch (const DB_Exception&) {
                m_headerRead = true;
            }
        }
        const bool older = m_storeVersion >= 1 && m_storeVersion < CPersistentStore::kCurrentVersion;
        const bool opened = GetMediaObj(false, false) != nullptr;
        AS_MediaObj* media = GetMediaObj(older, older);
        if (media && media->IsLoaded() && (older || media->IsEdited()))
            RecreateTemplateStore();
        // An animation opened only to convert the template is let go again.
        if (media && !opened)
            AS_MediaManager::GetInstance()->ReleaseMediaObj(media);
    }
    TB_TemplateNode::Store(store);
}

void TB_ZarvexTemplate::Load(CPersistentStore& store)
{
    TB_TemplateNode::Load(store);
    m_headerRead = false;
    if (store.IsStream1File())
        ExtractInfo();
}
