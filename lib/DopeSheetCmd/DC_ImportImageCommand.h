#pragma once

#include "AS_CellIterator.h"
#include "DC_Command.h"
#include "DD_DropMode.h"
#include "PL_FilePath.h"

class BM_QYRBitmap;

// Puts one image, read from a file or handed over as a bitmap, into a new
// drawing in a new cell at the current cell of a bitmap level. Its reverse
// removes the cell and the drawing.
class DC_ImportImageCommand : public DC_Command
{
public:
    DC_ImportImageCommand(CAnimationSetObj* set, bool notify, const AS_CellIterator& iterator, const PL_FileSpec& file,
        DD_DropMode mode, const AS_DopeSheetId& scene);
    // The drawing takes the bitmap over; the command frees it when it is not
    // used.
    DC_ImportImageCommand(CAnimationSetObj* set, bool notify, const AS_CellIterator& iterator, BM_QYRBitmap* bitmap,
        DD_DropMode mode, const AS_DopeSheetId& scene);
    DC_ImportImageCommand(const DC_ImportImageCommand&) = delete;
    DC_ImportImageCommand& operator=(const DC_ImportImageCommand&) = delete;
    ~DC_ImportImageCommand() override;

    // Null, changing nothing, when the file cannot be read or the current
    // level is no bitmap level.
    UT_Command* Execute() override;
    void RestoreContext() override;
    void Dump() override { }

private:
    PL_FileSpec m_file;
    BM_QYRBitmap* m_bitmap;
    AS_CellIterator m_iterator;
    DD_DropMode m_mode;
};
