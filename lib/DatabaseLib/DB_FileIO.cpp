/*
 * Stores objects in files behind a common header and loads them back after checking it. Each of
 * the six operations opens a file, wraps it in a store, handles the header and then passes the
 * object's data through the store. The header has to come first on loading, because it gives the
 * store the version and system flag before the object is read. The overloads taking a file
 * specification only convert it to a path and forward. Failures leave as exceptions, and the local
 * file object closes the file on the way out.
 */
#include "DB_FileIO.h"

#include "CPersistentObjBase.h"
#include "CPersistentStore.h"
#include "DB_CurrentScene.h"
#include "DB_Exception.h"
#include "DB_File.h"
#include "PL_FilePath.h"
#include "UT_FormatMessage.h"

#include <cstring>
#include <memory>

namespace {

// The signature and its NUL, with a little room; a longer text is no file of
// ours, whatever follows.
constexpr uint32_t kSignatureLimit = 24;
constexpr uint32_t kVersionLimit = 16;

UT_String NameOf(const std::filesystem::path& path)
{
    return UT_String(path.filename().c_str());
}

[[noreturn]] void ThrowCustomException(const UT_String& name)
{
    throw DB_Exception(UT_FormatMessage(DB_LoadText("IDS_DB_IS_NOT_KVO_FILE").c_str(), name));
}

[[noreturn]] void ThrowNotSupported(const CPersistentStore& store)
{
    throw DB_Exception(UT_FormatMessage(DB_LoadText("IDS_DB_NOT_SUPPORTED_VERSION").c_str(), store.GetStreamName()));
}

// A file that cannot be created or opened is reported as such, with the
// system's reason, rather than as a file of the wrong kind.
[[noreturn]] void ThrowCannotAccess(const char* textId, const DB_File& file, const std::filesystem::path& path)
{
    UT_String text = UT_FormatMessage(DB_LoadText(textId).c_str(), NameOf(path));
    // An error number of 0 means there is no reason to add, so the text stays as formatted.
    if (file.Error())
        text += u" (" + UT_String(std::strerror(file.Error())) + u")";
    throw DB_Exception(text);
}

// Creating the file empties an existing one at this point, before the header or any object data is
// written.
void OpenForOutput(DB_File& file, const std::filesystem::path& path)
{
    if (!file.CreateForOutput(path))
        ThrowCannotAccess("IDS_DB_CANT_ACCESS_FILE", file, path);
}

void OpenForInput(DB_File& file, const std::filesystem::path& path)
{
    if (!file.OpenForInput(path))
        ThrowCannotAccess("IDS_DB_IS_READ_ONLY", file, path);
}

// The leading decimal digits; 0 when there are none or too many to be a version.
int32_t ParseVersion(const char* text)
{
    // The value is 64 bits wide so that the limit test sees an excess before it can overflow. "58"
    // goes 5, then 58; "2147483648" exceeds the limit and gives 0; "58x" stops at the x and gives
    // 58.
    int64_t value = 0;
    for (const char* p = text; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        if (value > INT32_MAX)
            return 0;
    }
    return static_cast<int32_t>(value);
}

} // namespace

bool DB_FileIO::IsSupportedVersion(int32_t version)
{
    // Versions 30, 31 and 51 to 58 pass; 32 to 50 are refused, and so is the 0 that ParseVersion()
    // returns for unusable text.
    return version == 30 || version == 31 || (version >= 51 && version <= 58);
}

void DB_FileIO::WriteHeader(CPersistentStore& store, FileType type)
{
    store.WriteStringNull(kSignature);
    // The version is taken from the store, so a caller wanting another one must set it before this
    // call.
    store.WriteStringNull(std::to_string(store.GetFileVersion()).c_str());
    store << static_cast<int32_t>(type) << static_cast<unsigned char>(1);
}

void DB_FileIO::ParseHeader(CPersistentStore& store, FileType expected)
{
    char signature[kSignatureLimit];
    // Without a readable signature nothing after it can be placed, so the file counts as one of
    // the wrong kind.
    if (!store.ReadStringNull(signature, kSignatureLimit))
        ThrowCustomException(store.GetStreamName());
    // The result is only noted here, since the remaining fields are read before the decision on
    // which error to report.
    const bool signatureRight = std::strcmp(signature, kSignature) == 0;
    char versionText[kVersionLimit];
    if (!store.ReadStringNull(versionText, kVersionLimit)) {
        // No version has that many digits, and the type's place is unknown.
        if (!signatureRight)
            ThrowCustomException(store.GetStreamName());
        // The signature was right, so this is reported as a version problem, with 0 standing for a
        // version that could not be read.
        store.SetFileVersion(0);
        ThrowNotSupported(store);
    }
    int32_t type = 0;
    store >> type;
    const int32_t version = ParseVersion(versionText);
    store.SetFileVersion(version);
    // Kind is judged before version: a catalogue given where a drawing is expected is reported as
    // the wrong file even if its version is unsupported too.
    if (!signatureRight || type != expected)
        ThrowCustomException(store.GetStreamName());
    if (!IsSupportedVersion(version))
        ThrowNotSupported(store);
    // These two versions have no flag byte after the type. Reading one would swallow the first
    // byte of the object's data, so the system flag is set outright.
    if (version == 30 || version == 31) {
        store.SetSystem(true);
        return;
    }
    unsigned char flag = 0;
    store >> flag;
    // Only 1 sets the flag; a byte of 0 or 2 clears it.
    store.SetSystem(flag == 1);
}

namespace {

std::filesystem::path FsPath(const PL_FileSpec& file)
{
    return std::filesystem::path(file.GetUTF8Path());
}

} // namespace

void DB_FileIO::StoreFile(const PL_FileSpec& file, CPersistentObjBase* object, FileType type, CM_PaletteList* palettes)
{
    StoreFile(FsPath(file), object, type, palettes);
}

void DB_FileIO::LoadFile(const PL_FileSpec& file, CPersistentObjBase* object, FileType type, CM_PaletteList* palettes)
{
    LoadFile(FsPath(file), object, type, palettes);
}

void DB_FileIO::StoreTaggedFile(const PL_FileSpec& file, CPersistentObjBase* object, FileType type,
    const AS_DopeSheetId& scene, CM_PaletteList* palettes, int32_t version)
{
    StoreTaggedFile(FsPath(file), object, type, scene, palettes, version);
}

void DB_FileIO::LoadTaggedFile(
    const PL_FileSpec& file, CPersistentObjBase* object, FileType type, CM_PaletteList* palettes)
{
    LoadTaggedFile(FsPath(file), object, type, palettes);
}

void DB_FileIO::StoreDynamicFile(const PL_FileSpec& file, CPersistentObjBase* object, FileType type)
{
    StoreDynamicFile(FsPath(file), object, type);
}

CPersistentObjBase* DB_FileIO::LoadDynamicFile(const PL_FileSpec& file, FileType type)
{
    return LoadDynamicFile(FsPath(file), type);
}

void DB_FileIO::StoreFile(
    const std::filesystem::path& path, CPersistentObjBase* object, FileType type, CM_PaletteList* palettes)
{
    // Declared before the store, so the file is destroyed after it and stays open for as long as
    // the store exists.
    DB_File file;
    OpenForOutput(file, path);
    CPersistentStore store(file, false);
    store.SetColorContext(palettes, DB_GetCurrentSceneId());
    WriteHeader(store, type);
    // Only the object's own fields are written, so the file does not tell its class. The reader
    // must supply an object of the matching class.
    object->Store(store);
    // Forces out buffered bytes while a failure can still be thrown; the closing in the file's
    // destructor would not report it.
    file.Flush();
}

void DB_FileIO::LoadFile(
    const std::filesystem::path& path, CPersistentObjBase* object, FileType type, CM_PaletteList* palettes)
{
    DB_File file;
    OpenForInput(file, path);
    CPersistentStore store(file, false);
    store.SetColorContext(palettes, AS_DopeSheetId());
    ParseHeader(store, type);
    object->Load(store);
}

void DB_FileIO::StoreTaggedFile(const std::filesystem::path& path, CPersistentObjBase* object, FileType type,
    const AS_DopeSheetId& scene, CM_PaletteList* palettes, int32_t version)
{
    DB_File file;
    OpenForOutput(file, path);
    CPersistentStore store(file, false);
    // This must precede WriteHeader(), which writes the store's version into the file. Passing 51
    // puts 51 in the header; 0 leaves the store's own version in place.
    if (version != 0)
        store.SetFileVersion(version);
    store.SetColorContext(palettes, scene);
    WriteHeader(store, type);
    store.StoreObject(object);
    file.Flush();
}

void DB_FileIO::LoadTaggedFile(
    const std::filesystem::path& path, CPersistentObjBase* object, FileType type, CM_PaletteList* palettes)
{
    DB_File file;
    OpenForInput(file, path);
    CPersistentStore store(file, false);
    store.SetColorContext(palettes, DB_GetCurrentSceneId());
    ParseHeader(store, type);
    // Reads into the object the caller supplies, unlike LoadDynamicFile(), which returns a new
    // one.
    store.LoadObject(object);
}

void DB_FileIO::StoreDynamicFile(const std::filesystem::path& path, CPersistentObjBase* object, FileType type)
{
    DB_File file;
    OpenForOutput(file, path);
    CPersistentStore store(file, false);
    WriteHeader(store, type);
    store.StoreObject(object);
    file.Flush();
}

CPersistentObjBase* DB_FileIO::LoadDynamicFile(const std::filesystem::path& path, FileType type)
{
    DB_File file;
    OpenForInput(file, path);
    CPersistentStore store(file, false);
    // A wrong kind or version throws here, before any object is created.
    ParseHeader(store, type);
    return store.LoadDynamic();
}
