#pragma once

#include "AS_DopeSheetId.h"
#include "CPersistentObjBase.h"
#include "CPersistentStore.h"
#include "DB_MemFile.h"

#include <cstdint>
#include <map>
#include <memory>
#include <type_traits>
#include <vector>

class CM_PaletteList;

// A deep copy of `source` through the persistence stream: stored with its
// class id into a memory stream by a self-contained store with the given
// colour context and loaded back by a second one. `copy` receives the new
// object (owned by the caller) when it is a T, else null. Errors of the
// stream pass on as DB_Exception, with `copy` then null.
template <class T> void DB_CopyObject(const T* source, T*& copy, CM_PaletteList* palettes, const AS_DopeSheetId& scene)
{
    copy = nullptr;
    if (!source)
        return;
    DB_MemFile memory;
    {
        CPersistentStore out(&memory, true);
        out.SetColorContext(palettes, scene);
        static_cast<const CPersistentObjBase*>(source)->StoreObject(out);
    }
    memory.Reset();
    CPersistentStore in(&memory, true);
    in.SetColorContext(palettes, scene);
    std::unique_ptr<CPersistentObjBase> loaded(CPersistentObjBase::LoadDynamic(in));
    if (T* typed = dynamic_cast<T*>(loaded.get())) {
        loaded.release();
        copy = typed;
    }
}

// An old-layout map: a signed 32-bit count, then per entry the key and an
// object framed by its class id. `V` is a pointer type; entries whose object
// is not of its pointee class are dropped (the object deleted), as are
// repeated keys. The map takes ownership of the objects it receives, and
// only when the whole record was read: a failed read leaves it unchanged.
// A negative count reads as no entries.
template <class K, class V> void DB_LoadDynamicMap(CPersistentStore& store, std::map<K, V>& map)
{
    static_assert(std::is_pointer_v<V>);
    using Pointee = std::remove_pointer_t<V>;
    int32_t count = 0;
    store >> count;
    // Each entry holds at least a class id.
    store.RequireRemaining(uint64_t(count > 0 ? count : 0) * 2);
    std::map<K, std::unique_ptr<Pointee>> read;
    for (int32_t i = 0; i < count; ++i) {
        K key {};
        store >> key;
        std::unique_ptr<CPersistentObjBase> object(store.LoadDynamic());
        if (auto* typed = dynamic_cast<Pointee*>(object.get())) {
            object.release();
            read.emplace(key, std::unique_ptr<Pointee>(typed));
        }
    }
    for (auto& [key, object] : read) {
        if (map.emplace(key, object.get()).second)
            object.release();
    }
}

// A counted vector: a signed 32-bit count, then that many objects framed by
// their class ids. `T` is a pointer type; objects not of its pointee class
// are dropped (and deleted). The objects are appended only when the whole
// record was read.
template <class T> void DB_LoadDynamicVector(CPersistentStore& store, std::vector<T>& vector)
{
    static_assert(std::is_pointer_v<T>);
    using Pointee = std::remove_pointer_t<T>;
    int32_t count = 0;
    store >> count;
    store.RequireRemaining(uint64_t(count > 0 ? count : 0) * 2);
    std::vector<std::unique_ptr<Pointee>> read;
    for (int32_t i = 0; i < count; ++i) {
        std::unique_ptr<CPersistentObjBase> object(store.LoadDynamic());
        if (auto* typed = dynamic_cast<Pointee*>(object.get())) {
            object.release();
            read.emplace_back(typed);
        }
    }
    for (auto& object : read)
        vector.push_back(object.release());
}
