#pragma once

#include "CPersistentObjBase.h"
#include "CPersistentStore.h"
#include "UT_SharedPtr.h"

#include <memory>

class UT_Id;
class UT_NodePosition;

// 8 bytes, low half first.
CPersistentStore& operator<<(CPersistentStore& store, const UT_Id& id);
CPersistentStore& operator>>(CPersistentStore& store, UT_Id& id);

// Its count and its indexes, each a 32-bit integer. Reading replaces the
// position; an index count beyond the bytes left is unexpected data.
CPersistentStore& operator<<(CPersistentStore& store, const UT_NodePosition& position);
CPersistentStore& operator>>(CPersistentStore& store, UT_NodePosition& position);

// A shared object written once per store and then referred to by index.
template <class T> CPersistentStore& operator<<(CPersistentStore& store, const UT_SharedPtr<T>& object)
{
    store.StoreRegisteredObj(object.Get());
    return store;
}

// The object read is kept only when it is a T; otherwise the pointer becomes
// null. A new object of another class is deleted and its index then refers
// to null, so no later reference can reach it. The store holds a reference
// to each object read until it is done, so a later reference never reaches
// a released one. A reference to an entry that is no persistent object is
// unexpected data; so is an index never registered, unless `unknownIsNull`.
template <class T> void DB_LoadSharedObj(CPersistentStore& store, UT_SharedPtr<T>& object, bool unknownIsNull)
{
    DB_RegisterObjList& list = store.GetRegisterObjList();
    int16_t marker = 0;
    store >> marker;
    if (marker == 0) {
        uint32_t index = 0;
        store >> index;
        object = dynamic_cast<T*>(list.GetLoadedObj(index, store, unknownIsNull));
        return;
    }
    std::unique_ptr<CPersistentObjBase> read(store.LoadDynamic());
    T* typed = dynamic_cast<T*>(read.get());
    list.RegisterLoad(typed ? read.release() : nullptr);
    object = typed;
    // Later references in this store must still find it when every reader
    // of this one has let go.
    if (typed)
        list.KeepAlive(std::make_shared<UT_SharedPtr<T>>(object));
}

// As DB_LoadSharedObj; an index never registered gives null.
template <class T> CPersistentStore& operator>>(CPersistentStore& store, UT_SharedPtr<T>& object)
{
    DB_LoadSharedObj(store, object, true);
    return store;
}
