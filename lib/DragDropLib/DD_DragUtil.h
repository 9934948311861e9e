#pragma once

#include <cstdint>

class AS_CellIterator;
class AS_COVisIdx;
class AS_COVisIdxCol;
class AS_SPCompositionOrder;
class CAnimationSetObj;
class CDopeSheetObj;
class CPersistentObjBase;
class CPersistentStore;
class DB_MemFile;
class DD_DragBmpList;
class DD_DragExternalFileDescriptor;
class DD_DragFile;
class DD_DragFileDescriptor;
class DD_DragLevelDescriptorList;
class DD_DragLevelList;
class DD_DragMode;
class DD_DragObject;
class DD_DragObjectDataList;
class DD_DragObjectDescriptor;
class DD_DragObjectDescriptorList;
class DD_DropMode;
class UT_Command;
class UT_ImportOptionDlg;
class UT_Progress;

// Stores drag objects, with the drop mode that applies them, into the
// clipboard, drag and undo payloads, and reads them back.
class DD_DragUtil
{
public:
    // The drop mode, the data version, then at that version (from 58 on)
    // the bitmap flag and list, the descriptor and the data. Data from a
    // platform drag is decoded first. Returns true.
    static bool StoreDragObjectToStore(CPersistentStore& store, const DD_DragObject& drag, const DD_DropMode& mode);

    // Reads a stored drag object; the caller owns it. The stored mode's
    // paste switches and drawing mode replace the caller's, or with
    // `keepCallerMode` only a drawing mode of 2 takes the stored one; the
    // caller's action flags, kinds and template source stay. A stored data
    // version of 0 stands for the stream's own. Anything a store does not
    // write (an unknown data version, a part of the wrong class, levels that
    // do not match their descriptors) is the stream's storage error; the
    // stream's version is restored in every case.
    static DD_DragObject* GetDragObjectFromStore(CPersistentStore& store, DD_DropMode& mode, bool keepCallerMode);

    // Whether descriptor and data have the same shape: a level descriptor
    // list goes with a level list of as many levels, each with as many
    // sequences as its descriptor has runs. Parts of other kinds match.
    static bool IsShapeConsistent(const DD_DragObjectDescriptor* descriptor, const CPersistentObjBase* data);

    // The typed parts of a drag object, each null when absent; they stay
    // the drag object's. A multi-part drag gives its first level pair and
    // its first file pair. Reading the data decodes a platform payload.
    static void GetDragInfo(const DD_DragObject& drag, DD_DragLevelDescriptorList*& levelDescriptors,
        DD_DragLevelList*& levels, DD_DragExternalFileDescriptor*& externalFiles,
        DD_DragFileDescriptor*& fileDescriptor, DD_DragFile*& file, DD_DragObjectDescriptorList*& descriptors,
        DD_DragObjectDataList*& dataList, DD_DragBmpList*& bitmaps);
    static void GetDragDescriptorInfo(const DD_DragObjectDescriptor& descriptor,
        const DD_DragLevelDescriptorList*& levelDescriptors, const DD_DragExternalFileDescriptor*& externalFiles,
        const DD_DragFileDescriptor*& fileDescriptor, const DD_DragObjectDescriptorList*& descriptors);

    // The operations below work on scenes and return commands: they are
    // defined with the exposure-sheet commands (DopeSheetCmd), which a
    // caller of them links.

    // A new memory file (the caller's) holding the stored drag object of
    // the cells, its drop mode written with drawing mode 2.
    static DB_MemFile* StoreSelection(const CDopeSheetObj& scene, const AS_SPCompositionOrder& order,
        const AS_COVisIdxCol& columns, int firstFrame, int lastFrame, const DD_DragMode& dragMode,
        const DD_DropMode& dropMode);
    static DB_MemFile* StoreSelection(
        const AS_CellIterator& cells, const DD_DragMode& dragMode, const DD_DropMode& dropMode);
    // Reads a stored drag object and drops it at the cells (at the
    // iterator's selection with `atIterator`, else at its left column and
    // top frame); a mode without action flags drops as a copy. The undo
    // command of the drop (the caller's), or null when nothing was dropped;
    // the stream's storage error passes on.
    static UT_Command* LoadSelection(bool atIterator, CAnimationSetObj* set, AS_CellIterator& cells,
        CPersistentStore& store, const DD_DropMode& mode, bool sequenceFlag, bool record, bool keepCallerMode,
        unsigned& width, unsigned& height);

    // The general drop of cells or files at one column and frame.
    static UT_Command* DropObjectToDopeSheet(const DD_DragObject& drag, UT_Progress* progress,
        UT_ImportOptionDlg* importOptions, const DD_DropMode& mode, CAnimationSetObj* set, CDopeSheetObj& scene,
        AS_SPCompositionOrder& order, const AS_COVisIdx& column, int frame, bool createLevels, bool asChildren,
        bool sequenceFlag, bool record, unsigned& width, unsigned& height, bool& canDrop, bool& noCommand);
    // Cells onto a set of columns.
    static UT_Command* DropObjectToDopeSheet(const DD_DragObject& drag, const DD_DropMode& mode, CAnimationSetObj* set,
        CDopeSheetObj& scene, AS_SPCompositionOrder& order, const AS_COVisIdxCol& columns, int frame, bool createLevels,
        bool asChildren, bool sequenceFlag, bool record, unsigned& width, unsigned& height, bool& canDrop,
        bool& noCommand);
    // Cells at an iterator's selection.
    static UT_Command* DropObjectToDopeSheet(const DD_DragObject& drag, const DD_DropMode& mode, CAnimationSetObj* set,
        const AS_CellIterator& cells, bool sequenceFlag, bool record, unsigned& width, unsigned& height, bool& canDrop,
        bool& hasCommand);
};

// Switches a store to another file version and back when it goes.
class DD_FileVersionScope
{
public:
    explicit DD_FileVersionScope(CPersistentStore& store);
    DD_FileVersionScope(const DD_FileVersionScope&) = delete;
    DD_FileVersionScope& operator=(const DD_FileVersionScope&) = delete;
    ~DD_FileVersionScope();

    void Switch(int32_t version);

private:
    CPersistentStore& m_store;
    int32_t m_saved;
};
