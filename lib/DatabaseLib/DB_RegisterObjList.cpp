#include "DB_RegisterObjList.h"

#include "CPersistentStore.h"

DB_RegisterObjList::DB_RegisterObjList()
{
    Clear();
}

void DB_RegisterObjList::Clear()
{
    m_loaded.assign(1, nullptr);
    m_keepAlive.clear();
    m_stored.clear();
    m_stored.emplace(nullptr, 0);
}

uint32_t DB_RegisterObjList::RegisterStore(const void* object)
{
    const auto index = static_cast<uint32_t>(m_stored.size());
    m_stored.emplace(object, index);
    return index;
}

uint32_t DB_RegisterObjList::RegisterLoad(void* object)
{
    m_loaded.push_back(object);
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
    for (size_t i = 0; i < m_loaded.size(); ++i) {
        if (m_loaded[i] == object) {
            id = static_cast<uint32_t>(i);
            return true;
        }
    }
    return false;
}

void* DB_RegisterObjList::GetRegisteredObj(uint32_t index) const
{
    return index < m_loaded.size() ? m_loaded[index] : nullptr;
}

bool DB_RegisterObjList::ReplaceRegisteredObject(uint32_t index, void* object)
{
    if (index >= m_loaded.size())
        return false;
    m_loaded[index] = object;
    return true;
}

void DB_RegisterObjList::StoreRegisteredObj(const CPersistentObjBase* object, CPersistentStore& store)
{
    uint32_t index = 0;
    if (GetRegisteredIdStore(object, index)) {
        store << int16_t(0) << index;
        return;
    }
    store << int16_t(1);
    store.StoreObject(object);
    RegisterStore(object);
}

CPersistentObjBase* DB_RegisterObjList::LoadRegisteredObj(CPersistentStore& store)
{
    int16_t marker = 0;
    store >> marker;
    if (marker == 0)
        return static_cast<CPersistentObjBase*>(LoadRegisteredObjReference(store));
    CPersistentObjBase* object = store.LoadDynamic();
    RegisterLoad(object);
    return object;
}

void* DB_RegisterObjList::LoadRegisteredObjReference(CPersistentStore& store)
{
    uint32_t index = 0;
    store >> index;
    return GetRegisteredObj(index);
}
