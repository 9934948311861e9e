#pragma once

#include "CPersistentObjBase.h"
#include "CPersistentStore.h"

#include <cstdint>
#include <memory>

// The data versions a drag, clipboard or undo payload may carry: the
// project versions 30, 31 and 51 to 58, and the second family 10001 to
// 10005 that only arrives from outside.
bool DD_IsKnownDataVersion(int32_t version);
// Throws the store's storage error when its version is none of them.
void DD_RequireKnownDataVersion(const CPersistentStore& store);

// The optional offset object of data stores and sequences: from file
// version 54 a has-offset flag, then a DD_DragOffset framed by its class id.
void DD_StoreOptionalOffset(CPersistentStore& store, const CPersistentObjBase* offset);
std::unique_ptr<CPersistentObjBase> DD_LoadOptionalOffset(CPersistentStore& store);

// Drag records keep their text as counts of UTF-16 units at every data
// version: no writer has another form for it, and the 8-bit text of old
// streams belongs to the records they carry (drawings, level properties).
void DD_LoadText(CPersistentStore& store, UT_String& text);

// Reads one framed object that must be of class T (or derived from it): an
// object of any other registered class is the store's storage error, not a
// failed cast later.
template <class T> std::unique_ptr<T> DD_LoadTyped(CPersistentStore& store)
{
    std::unique_ptr<CPersistentObjBase> object(store.LoadDynamic());
    T* typed = dynamic_cast<T*>(object.get());
    if (!typed)
        store.ThrowUnexpectedData();
    object.release();
    return std::unique_ptr<T>(typed);
}
