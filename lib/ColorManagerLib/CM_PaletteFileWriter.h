#pragma once

#include "CM_Types.h"
#include "PL_FilePath.h"
#include "UT_String.h"

#include <vector>

class CM_PaletteList;

// Writes palettes of a palette list to a palette export file (see
// CM_PaletteFileReader), with the user's template copyright and name.
//
// The file is written under a temporary name beside the target and moved
// into place only once complete, so a failed export leaves whatever file
// had the name before.
class CM_PaletteFileWriter
{
public:
    // Takes the template copyright and name from the preferences now.
    CM_PaletteFileWriter(CM_PaletteList* list, const std::vector<CM_ColorId_t>& paletteIds, const PL_FileSpec& file);
    ~CM_PaletteFileWriter();
    CM_PaletteFileWriter(const CM_PaletteFileWriter&) = delete;
    CM_PaletteFileWriter& operator=(const CM_PaletteFileWriter&) = delete;

    // False on failure, with the reason in GetErrorText(). An empty id list
    // gives an empty file.
    bool ExportInFile();

    // The storage error of the last failed export; empty after a success.
    const UT_String& GetErrorText() const { return m_errorText; }

private:
    void Write(const PL_FileSpec& temporary);

    CM_PaletteList* m_paletteList;
    std::vector<CM_ColorId_t> m_paletteIds;
    PL_FileSpec m_file;
    UT_String m_copyright;
    UT_String m_name;
    UT_String m_errorText;
};
