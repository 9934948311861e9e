#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class CPersistentObjBase;
class CPersistentStore;

// Numbers the objects shared within one store (or, used directly, across
// several stores). Index 0 is always null; the first object gets 1.
class DB_RegisterObjList
{
public:
    DB_RegisterObjList();

    void Clear();

    // Writing side: the next index for a new object.
    uint32_t RegisterStore(const void* object);
    // Reading side: appends and returns the new index.
    uint32_t RegisterLoad(void* object);

    bool IsRegistered(const void* object) const;
    bool GetRegisteredIdStore(const void* object, uint32_t& id) const;
    bool GetRegisteredIdLoad(const void* object, uint32_t& id) const;
    // Null out of range.
    void* GetRegisteredObj(uint32_t index) const;
    bool ReplaceRegisteredObject(uint32_t index, void* object);

    // Marker 1 and the object in full the first time; then marker 0 and the
    // index. Null is written as marker 0 and index 0.
    void StoreRegisteredObj(const CPersistentObjBase* object, CPersistentStore& store);
    CPersistentObjBase* LoadRegisteredObj(CPersistentStore& store);
    // Reads an index and returns the object registered under it.
    void* LoadRegisteredObjReference(CPersistentStore& store);

    // Reading side: holds a counted reference to a shared object read from
    // the store until the list is cleared or destroyed. Its readers may
    // let go of it before a later reference to it is read (a value
    // overwritten by a repeated key), and the list keeps bare pointers.
    void KeepAlive(std::shared_ptr<void> holder) { m_keepAlive.push_back(std::move(holder)); }

private:
    std::vector<void*> m_loaded;
    std::map<const void*, uint32_t> m_stored;
    std::vector<std::shared_ptr<void>> m_keepAlive;
};
