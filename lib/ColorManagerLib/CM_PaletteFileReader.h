#pragma once

#include "PL_FilePath.h"
#include "UT_String.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CM_Palette;

// Reads a palette export file: a signature, a version, the exporter's
// template copyright and name, then palette records. The palettes handed
// out carry the names, types and values of the file under new palette and
// colour ids, so they never collide with a project's ids.
class CM_PaletteFileReader
{
public:
    static UT_String kFileExtension();
    static const char* kSignature();
    static int32_t kVersionCurrent();
    // The file-dialog filter.
    static UT_String kFileFilter();
    // 30, 31 and 51 to 58: the versions project files are read in, too.
    static bool IsVersionSupported(int32_t version);

    explicit CM_PaletteFileReader(const PL_FileSpec& file);
    ~CM_PaletteFileReader();
    CM_PaletteFileReader(const CM_PaletteFileReader&) = delete;
    CM_PaletteFileReader& operator=(const CM_PaletteFileReader&) = delete;

    // Reads the file. On success `palettes` is replaced by the palettes
    // read, in file order. Every failure (a file that cannot be opened,
    // another signature, a version not read, truncated or malformed records)
    // is a DB_Exception and leaves `palettes` as it was.
    void GetPaletteList(std::vector<std::unique_ptr<CM_Palette>>& palettes);

    // What the last read found in the header.
    bool IsHeaderAccepted() const { return m_headerAccepted; }
    int32_t GetVersion() const { return m_version; }
    const UT_String& GetCopyright() const { return m_copyright; }
    const UT_String& GetName() const { return m_name; }

private:
    PL_FileSpec m_file;
    std::string m_signature;
    int32_t m_version = 0;
    UT_String m_copyright;
    UT_String m_name;
    bool m_headerAccepted = false;
};
