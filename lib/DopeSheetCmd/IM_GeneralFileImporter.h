#pragma once

#include "UT_String.h"

#include <vector>

class AS_CellIterator;
class PL_FileSpec;
class UT_ComplexCommand;
class UT_Progress;

// The one file importer: puts image, sound and SWF files into levels of the
// current scene as undoable edits and collects a line per file that failed,
// shown together once the import is over.
// TODO(ImportLib): the least the exposure-sheet commands ask of it until it
// moves into lib/Import, which now holds the vector-file reader and the
// plug-in framework (IM_DrawingFactoryImpl::ImportDrawingsFromList): no
// plug-in or vector-file category yet, SWF files go through the SWF import
// once that exists.
class IM_GeneralFileImporter
{
public:
    // Format categories, combined as bits.
    enum Category : int
    {
        kSwf = 1,
        kImages = 16,
        kSounds = 256,
        kPlugIns = 4096
    };

    static IM_GeneralFileImporter* GetInstance();

    // Whether the extension belongs to one of the categories.
    bool IsFormatSupported(const UT_String& extension, int categories) const;
    // The open dialog's filter for the categories: one entry of every
    // supported extension ("*.png *.jpg ..."), empty when there is none.
    UT_String GetFileFilter(int categories) const;
    // Creates `count` levels of a kind (0 to 5) at the global current cell
    // (the first column when nothing is selected) and puts their removal into
    // `group`, or files it with the project's undo manager without a group.
    // Whether they were made.
    bool AddElement(unsigned count, const UT_String& name, int kind, int range, bool notify, UT_ComplexCommand* group);
    // Imports the files at the iterator's current cell, one frame each, the
    // inverses into `group`. A file that fails is recorded for ShowError;
    // false when none was imported.
    bool ImportImageFile(const std::vector<PL_FileSpec>& files, const AS_CellIterator& at, UT_ComplexCommand* group,
        bool notify, UT_Progress* progress);
    bool ImportSoundFile(const std::vector<PL_FileSpec>& files, const AS_CellIterator& at, UT_ComplexCommand* group,
        bool notify, UT_Progress* progress);
    bool ImportFlashFile(const std::vector<PL_FileSpec>& files, const AS_CellIterator& at, UT_ComplexCommand* group,
        bool notify, UT_Progress* progress);

    // Records one line of the report.
    void AddError(const UT_String& error) { m_errors.push_back(error); }
    const std::vector<UT_String>& GetErrors() const { return m_errors; }
    void ClearErrors() { m_errors.clear(); }
    // When lines were recorded: one warning of the header and each line as
    // "\n<n>- <line>" numbered from 1; the lines are then forgotten.
    void ShowError(const UT_String& header);

private:
    IM_GeneralFileImporter() = default;
    std::vector<UT_String> m_errors;
};

// "IDS_DC_ERROR_IMPORT_IMAGE" with the file's name, extension included.
UT_String DC_ImportErrorText(const PL_FileSpec& file);
