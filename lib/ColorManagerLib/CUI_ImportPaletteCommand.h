#pragma once

#include "CUI_BaseCommand.h"
#include "PL_FilePath.h"
#include "UT_Command.h"

// Adds the palettes of a palette export file at the end of the list, each
// under a name no palette has. The palette editor executes it and files
// what it returns.
class CUI_ImportPaletteCommand : public UT_Command, public CUI_BaseCommand
{
public:
    CUI_ImportPaletteCommand(
        CM_PaletteList* list, const CM_ColorId_t& paletteId, const AS_DopeSheetId& scene, const PL_FileSpec& file);
    ~CUI_ImportPaletteCommand() override;

    // Returns a group that removes the palettes added, or null when the file
    // held none. A file that cannot be read throws its DB_Exception before
    // the list changes.
    UT_Command* Execute() override;
    void RestoreContext() override;

private:
    PL_FileSpec m_file;
};
