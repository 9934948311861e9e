#include "CM_PaletteFileReader.h"

#include "CM_Palette.h"
#include "CPersistentStore.h"
#include "CUI_Version.h"
#include "DB_Exception.h"
#include "DB_File.h"
#include "DB_FileIO.h"
#include "DB_UtilitiesStream.h"
#include "UT_FormatMessage.h"

#include <cstring>
#include <filesystem>

namespace {

// The signature and its NUL, with one byte of room.
constexpr uint32_t kSignatureLimit = 38;
// The least a palette record can take: its class id.
constexpr uint64_t kLeastPaletteBytes = 2;

[[noreturn]] void ThrowWithName(const char* textId, const PL_FileSpec& file, int error = 0)
{
    UT_String text = UT_FormatMessage(DB_LoadText(textId).c_str(), file.GetName(true));
    if (error > 0)
        text += u" (" + UT_String(std::strerror(error)) + u")";
    throw DB_Exception(text);
}

// A palette record without palette types is damaged beyond repair: its
// colours' values belong to no type. Looks ahead at the record's start
// (class id, name, id, current type, type count) and goes back.
void RequirePaletteTypes(CPersistentStore& store, DB_File& file)
{
    const int64_t start = file.GetPos();
    uint16_t classId = 0;
    UT_String name;
    CM_ColorId_t id(0);
    uint32_t current = 0;
    uint32_t typeCount = 0;
    store >> classId >> name >> id >> current >> typeCount;
    if (typeCount == 0)
        store.ThrowUnexpectedData();
    file.Seek(start - file.GetPos());
}

} // namespace

UT_String CM_PaletteFileReader::kFileExtension()
{
    return UT_String(u"kvcp");
}

const char* CM_PaletteFileReader::kSignature()
{
    return CUI_Version::kSignature();
}

int32_t CM_PaletteFileReader::kVersionCurrent()
{
    return CPersistentStore::kCurrentVersion;
}

UT_String CM_PaletteFileReader::kFileFilter()
{
    return UT_String(u"Zarvex Color Palette (*.") + kFileExtension() + u")";
}

bool CM_PaletteFileReader::IsVersionSupported(int32_t version)
{
    return DB_FileIO::IsSupportedVersion(version);
}

CM_PaletteFileReader::CM_PaletteFileReader(const PL_FileSpec& file)
    : m_file(file)
{ }

CM_PaletteFileReader::~CM_PaletteFileReader() = default;

void CM_PaletteFileReader::GetPaletteList(std::vector<std::unique_ptr<CM_Palette>>& palettes)
{
    m_headerAccepted = false;
    m_signature.clear();
    m_version = 0;
    m_copyright.clear();
    m_name.clear();

    DB_File file;
    if (!file.OpenForInput(m_file))
        ThrowWithName("IDS_DB_IS_READ_ONLY", m_file, file.Error());
    CPersistentStore store(file, true);

    char signature[kSignatureLimit];
    bool terminated = false;
    try {
        terminated = store.ReadStringNull(signature, kSignatureLimit);
    } catch (const DB_Exception&) {
        // Too short even for the signature: no file of this kind.
    }
    if (!terminated || std::strcmp(signature, kSignature()) != 0)
        ThrowWithName("IDS_DB_IS_NOT_KVO_FILE", m_file);
    m_signature = signature;
    store >> m_version;
    if (!IsVersionSupported(m_version)) {
        try {
            store >> m_copyright >> m_name;
        } catch (const DB_Exception&) {
            // The version is the error worth telling.
        }
        ThrowWithName("IDS_DB_NOT_SUPPORTED_VERSION", m_file);
    }
    store.SetFileVersion(m_version);
    store >> m_copyright >> m_name;
    m_headerAccepted = true;

    int32_t count = 0;
    store >> count;
    if (count < 0)
        store.ThrowUnexpectedData();
    store.RequireRemaining(uint64_t(count) * kLeastPaletteBytes);
    std::vector<std::unique_ptr<CM_Palette>> read;
    for (int32_t i = 0; i < count; ++i) {
        RequirePaletteTypes(store, file);
        CM_Palette loaded;
        store.LoadObject(&loaded);
        // A new palette, so new palette and colour ids: the file's ids may
        // be those of the project it is imported into.
        auto palette = std::make_unique<CM_Palette>(loaded.GetName(), UT_String());
        palette->Copy(&loaded);
        read.push_back(std::move(palette));
    }
    palettes = std::move(read);
}
