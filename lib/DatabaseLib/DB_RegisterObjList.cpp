/*
 * Gives shared objects numbers so that a stream holds each one in full once and refers to it by
 * index afterwards. Writing looks indices up by address in a map, while reading looks addresses up
 * by index in a vector. The two sides agree only if objects are registered in the same order on
 * both.
 */
#include "DB_RegisterObjList.h"

#include "CPersistentObjBase.h"
#include "CPersistentStore.h"

DB_RegisterObjList::DB_RegisterObjList()
{
    Clear();
}

void DB_RegisterObjList::Clear()
{
    // Both tables start with null at index 0, which makes 1 the first index given out.
    m_loaded.assign(1, Loaded {});
    m_keepAlive.clear();
    m_stored.clear();
    m_stored.emplace(nullptr, 0);
}

uint32_t DB_RegisterObjList::RegisterStore(const void* object)
{
    // The map's size is the next free index. The object should not be in the map yet, because
    // emplace leaves an existing entry with its old index.
    const auto index = static_cast<uint32_t>(m_stored.size());
    m_stored.emplace(object, index);
    return index;
}

uint32_t DB_RegisterObjList::RegisterLoad(CPersistentObjBase* object)
{
    // Tagged with the base class, not the object's actual class, so that GetLoadedObj() accepts
    // every persistent object.
    return RegisterLoadValue(object, typeid(CPersistentObjBase));
}

uint32_t DB_RegisterObjList::RegisterLoad(void* object)
{
    return RegisterLoadValue(object, typeid(void));
}

uint32_t DB_RegisterObjList::RegisterLoadValue(void* value, const std::type_info& kind)
{
    m_loaded.push_back({value, &kind});
    return static_cast<uint32_t>(m_loaded.size() - 1);
}

bool DB_RegisterObjList::IsRegistered(const void* object) const
{
    return m_stored.count(object) != 0;
}

bool DB_RegisterObjList::GetRegisteredIdStore(const void* object, uint32_t& id) const
{
    const auto it = m_stored.find(object);
    if (it == m_stored.end())
        return false;
    id = it->second;
    return true;
}

bool DB_RegisterObjList::GetRegisteredIdLoad(const void* object, uint32_t& id) const
{
    // Searches from the front, so an address registered twice yields its lowest index, and null
    // yields 0.
    for (size_t i = 0; i < m_loaded.size(); ++i) {
        if (m_loaded[i].m_object == object) {
            id = static_cast<uint32_t>(i);
            return true;
        }
    }
    return false;
}

void* DB_RegisterObjList::GetRegisteredObj(uint32_t index) const
{
    return index < m_loaded.size() ? m_loaded[index].m_object : nullptr;
}

bool DB_RegisterObjList::ReplaceRegisteredObject(uint32_t index, void* object)
{
    if (index >= m_loaded.size())
        return false;
    // The new pointer is later cast according to the entry's old kind, so it must point to that
    // same type.
    m_loaded[index].m_object = object;
    return true;
}

void* DB_RegisterObjList::GetLoadedValue(
    uint32_t index, const std::type_info& kind, const CPersistentStore& store) const
{
    if (index >= m_loaded.size())
        store.ThrowUnexpectedData();
    const Loaded& entry = m_loaded[index];
    // Index 0 has no kind and passes for every reader, giving null.
    if (entry.m_kind && *entry.m_kind != kind)
        store.ThrowUnexpectedData();
    return entry.m_object;
}

CPersistentObjBase* DB_RegisterObjList::GetLoadedObj(
    uint32_t index, const CPersistentStore& store, bool unknownIsNull) const
{
    // Only an unregistered index is excused here; an entry of another kind still throws.
    if (unknownIsNull && index >= m_loaded.size())
        return nullptr;
    return static_cast<CPersistentObjBase*>(GetLoadedValue(index, typeid(CPersistentObjBase), store));
}

void DB_RegisterObjList::StoreRegisteredObj(const CPersistentObjBase* object, CPersistentStore& store)
{
    uint32_t index = 0;
    // Null is found under index 0, so it takes this path as well.
    if (GetRegisteredIdStore(object, index)) {
        store << int16_t(0) << index;
        return;
    }
    store << int16_t(1);
    store.StoreObject(object);
    // Registered after storing, so objects registered while this one is written get lower indices:
    // if A stores B through this list, B gets 1 and A gets 2.
    RegisterStore(object);
}

CPersistentObjBase* DB_RegisterObjList::LoadRegisteredObj(CPersistentStore& store)
{
    int16_t marker = 0;
    store >> marker;
    if (marker == 0)
        return LoadRegisteredObjReference(store);
    CPersistentObjBase* object = store.LoadDynamic();
    // Registering after the load mirrors the writing order; doing it earlier would shift the
    // indices of nested objects.
    RegisterLoad(object);
    return object;
}

CPersistentObjBase* DB_RegisterObjList::LoadRegisteredObjReference(CPersistentStore& store)
{
    uint32_t index = 0;
    store >> index;
    return GetLoadedObj(index, store, true);
}
