#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <typeinfo>
#include <vector>

class CPersistentObjBase;
class CPersistentStore;

// Numbers the objects shared within one store (or, used directly, across
// several stores). Index 0 is always null; the first object gets 1.
//
// On the reading side every entry carries its kind: persistent objects are
// one kind, any other shared value (a path, say) is registered with its own
// type. An index read from a stream reaches only an entry of the kind its
// reader expects, so a crafted index cannot make one kind pass for another.
class DB_RegisterObjList
{
public:
    DB_RegisterObjList();

    void Clear();

    // Writing side: the next index for a new object.
    uint32_t RegisterStore(const void* object);
    // Reading side: appends and returns the new index.
    uint32_t RegisterLoad(CPersistentObjBase* object);
    uint32_t RegisterLoad(std::nullptr_t) { return RegisterLoad(static_cast<CPersistentObjBase*>(nullptr)); }
    // An entry of no kind: GetRegisteredObj reaches it, and every reader
    // that expects a kind refuses it.
    uint32_t RegisterLoad(void* object);
    uint32_t RegisterLoadValue(void* value, const std::type_info& kind);
    template <class T> uint32_t RegisterLoadValue(T* value) { return RegisterLoadValue(value, typeid(T)); }

    bool IsRegistered(const void* object) const;
    bool GetRegisteredIdStore(const void* object, uint32_t& id) const;
    bool GetRegisteredIdLoad(const void* object, uint32_t& id) const;
    // Null out of range.
    void* GetRegisteredObj(uint32_t index) const;
    // Keeps the entry's kind.
    bool ReplaceRegisteredObject(uint32_t index, void* object);
    // Whether `index` was registered on the reading side (0 always was).
    bool IsLoadedIndex(uint32_t index) const { return index < m_loaded.size(); }

    // For indices read from `store`: the entry registered under `index`,
    // null for index 0. An entry of another kind is unexpected data of the
    // store, and so is an index never registered unless `unknownIsNull`.
    CPersistentObjBase* GetLoadedObj(uint32_t index, const CPersistentStore& store, bool unknownIsNull) const;
    template <class T> T* GetLoadedValue(uint32_t index, const CPersistentStore& store) const
    {
        return static_cast<T*>(GetLoadedValue(index, typeid(T), store));
    }

    // Marker 1 and the object in full the first time; then marker 0 and the
    // index. Null is written as marker 0 and index 0.
    void StoreRegisteredObj(const CPersistentObjBase* object, CPersistentStore& store);
    CPersistentObjBase* LoadRegisteredObj(CPersistentStore& store);
    // Reads an index and returns the object registered under it: null for
    // an index never registered, unexpected data for a value of another
    // kind.
    CPersistentObjBase* LoadRegisteredObjReference(CPersistentStore& store);

    // Reading side: holds a counted reference to a shared object read from
    // the store until the list is cleared or destroyed. Its readers may
    // let go of it before a later reference to it is read (a value
    // overwritten by a repeated key), and the list keeps bare pointers.
    void KeepAlive(std::shared_ptr<void> holder) { m_keepAlive.push_back(std::move(holder)); }

private:
    struct Loaded
    {
        void* m_object = nullptr;
        // Null for index 0, which is null of every kind.
        const std::type_info* m_kind = nullptr;
    };

    void* GetLoadedValue(uint32_t index, const std::type_info& kind, const CPersistentStore& store) const;

    std::vector<Loaded> m_loaded;
    std::map<const void*, uint32_t> m_stored;
    std::vector<std::shared_ptr<void>> m_keepAlive;
};
