#pragma once

#include <cstdint>

class CPersistentObjBase;
class CPersistentStore;
class DD_DragObject;
class DD_DragObjectDescriptor;
class DD_DropMode;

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
