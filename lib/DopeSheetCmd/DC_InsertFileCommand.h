#pragma once

#include "AS_CellIterator.h"
#include "DC_Command.h"
#include "DopeSheetLevelId.h"
#include "PL_FilePath.h"

#include <vector>

class UT_Progress;

// Inserts files, each into a new level of its own named after the file
// (images and sounds), or as the levels an SWF movie brings, through the
// file importer at the iterator's frame. Files that fail or that no importer
// reads are listed in one report at the end.
class DC_InsertFileCommand : public DC_Command
{
public:
    // `progress` (not owned) may be null.
    DC_InsertFileCommand(CAnimationSetObj* set, bool notify, const AS_CellIterator& iterator,
        const AS_DopeSheetId& scene, std::vector<PL_FileSpec>& files, UT_Progress* progress);

    // A group of the inverses, or null when no file went in.
    UT_Command* Execute() override;
    void RestoreContext() override;
    void Dump() override { }
    // The removal of one inserted level.
    virtual UT_Command* GetReverseAddElementCommand(const DopeSheetLevelId& level);

private:
    std::vector<PL_FileSpec> m_files;
    AS_CellIterator m_iterator;
    UT_Progress* m_progress;
};

// The name of the level made for a file: its display name cut to its first
// 16 UTF-16 units.
UT_String DC_LevelNameForFile(const PL_FileSpec& file);
