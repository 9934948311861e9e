#pragma once

#include "AS_DopeSheetId.h"

#include <cstdint>
#include <filesystem>

class CM_PaletteList;
class PL_FileSpec;
class CPersistentObjBase;
class CPersistentStore;

// The header shared by project, vector-drawing and catalogue files, and the
// six ways the storage facade stores an object into such a file and loads
// it back. Every error is a DB_Exception.
class DB_FileIO
{
public:
    enum FileType : int32_t
    {
        kAnimationSet = 0,
        kVectorDrawing = 1,
        kCatalogRoot = 3
    };

    static constexpr const char* kSignature = "ZarvexTechnologiesInc ";

    // Signature, the store's version as decimal text, the type and the flag 1.
    void WriteHeader(CPersistentStore& store, FileType type);
    // Checks the header and leaves the store at the object's data with its
    // file version and system flag set from the file.
    void ParseHeader(CPersistentStore& store, FileType expected);

    // Header, then the object's fields (no class id).
    void StoreFile(const PL_FileSpec& file, CPersistentObjBase* object, FileType type, CM_PaletteList* palettes);
    void LoadFile(const PL_FileSpec& file, CPersistentObjBase* object, FileType type, CM_PaletteList* palettes);
    // Header, then the object framed by its class id; `version` 0 keeps the
    // current version.
    void StoreTaggedFile(const PL_FileSpec& file, CPersistentObjBase* object, FileType type,
        const AS_DopeSheetId& scene, CM_PaletteList* palettes, int32_t version);
    void LoadTaggedFile(const PL_FileSpec& file, CPersistentObjBase* object, FileType type, CM_PaletteList* palettes);
    void StoreDynamicFile(const PL_FileSpec& file, CPersistentObjBase* object, FileType type);
    // A new object of the class the file names; the caller owns it.
    CPersistentObjBase* LoadDynamicFile(const PL_FileSpec& file, FileType type);

    // The same six on a path of the standard library.
    void StoreFile(
        const std::filesystem::path& path, CPersistentObjBase* object, FileType type, CM_PaletteList* palettes);
    void LoadFile(
        const std::filesystem::path& path, CPersistentObjBase* object, FileType type, CM_PaletteList* palettes);
    void StoreTaggedFile(const std::filesystem::path& path, CPersistentObjBase* object, FileType type,
        const AS_DopeSheetId& scene, CM_PaletteList* palettes, int32_t version);
    void LoadTaggedFile(
        const std::filesystem::path& path, CPersistentObjBase* object, FileType type, CM_PaletteList* palettes);
    void StoreDynamicFile(const std::filesystem::path& path, CPersistentObjBase* object, FileType type);
    CPersistentObjBase* LoadDynamicFile(const std::filesystem::path& path, FileType type);

    static bool IsSupportedVersion(int32_t version);
};
