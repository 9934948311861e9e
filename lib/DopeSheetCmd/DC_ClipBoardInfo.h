#pragma once

#include "AS_COVisIdx.h"
#include "UT_String.h"

class AS_CellIterator;
class AS_SPCompositionOrder;
class CAnimationSetObj;
class CDopeSheetObj;
class DB_MemFile;
class DD_DropMode;

// The exposure-sheet clipboard: copied cells as a stored drag object under
// the private format "Zarvex Technologies Dope Object (Animation)".
class DC_ClipBoardInfo
{
public:
    static UT_String GetFormat();
    static bool IsClipboardDataAvailable();
    static bool SetClipboardData(DB_MemFile& memory);
    // False when the clipboard holds no (or an empty) body of the format.
    static bool GetClipboardData(DB_MemFile& memory);

    // Drops the clipboard's cells at the iterator's cells and files the
    // undo under the paste label; countA and countB get the pasted block's
    // height and width. False (with a warning when the body is there but
    // cannot go there) leaves the scene and the undo history as they were.
    static bool PasteFromClipboard(CAnimationSetObj* set, AS_CellIterator& cells, const DD_DropMode& mode, bool flag,
        unsigned& countA, unsigned& countB);
    // The paste of a clipboard body already read (the memory file's whole
    // content), as PasteFromClipboard does it after reading.
    static bool PasteBody(CAnimationSetObj* set, AS_CellIterator& cells, const DD_DropMode& mode, bool flag,
        DB_MemFile& body, unsigned& countA, unsigned& countB);
    // The same at listed levels and a frame (the timeline).
    static bool PasteFromClipboard(CAnimationSetObj* set, CDopeSheetObj* scene, AS_SPCompositionOrder* order,
        const AS_COVisIdxCol& levels, int frame, const DD_DropMode& mode, bool keepModeFlags);
};
