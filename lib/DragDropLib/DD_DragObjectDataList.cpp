/*
 * Keeps the data of several dragged parts in order, each entry with its own ownership flag, and
 * checks the class of what it reads. Store writes an absent flag before each entry, and Load
 * passes the entries that are present to DD_LoadDragData. Load collects them in locals and clears
 * the old entries only when all have been read, so a failure partway changes nothing in the list.
 */
#include "DD_DragObjectDataList.h"

#include "CPersistentStore.h"
#include "DD_DataVersion.h"
#include "DD_DragFile.h"
#include "DD_DragLevelList.h"

#include <memory>

DD_DragObjectDataList::~DD_DragObjectDataList()
{
    Clear();
}

void DD_DragObjectDataList::Clear()
{
    for (size_t i = 0; i < m_data.size(); ++i) {
        if (m_owned[i])
            delete m_data[i];
    }
    m_data.clear();
    m_owned.clear();
}

void DD_DragObjectDataList::AddData(CPersistentObjBase* data, bool owned)
{
    m_data.push_back(data);
    m_owned.push_back(data && owned);
}

uint32_t DD_DragObjectDataList::CountData() const
{
    return static_cast<uint32_t>(m_data.size());
}

CPersistentObjBase* DD_DragObjectDataList::GetData(uint32_t index) const
{
    return index < m_data.size() ? m_data[index] : nullptr;
}

CPersistentObjBase* DD_DragObjectDataList::ChangeOwnership(uint32_t index, bool owned)
{
    if (index >= m_data.size())
        return nullptr;
    // Keeps the rule set by AddData that a null entry is not marked as owned.
    if (m_data[index])
        m_owned[index] = owned;
    return m_data[index];
}

void DD_DragObjectDataList::Store(CPersistentStore& store) const
{
    store << CountData();
    for (const CPersistentObjBase* data : m_data) {
        store << (data == nullptr);
        if (data)
            store.StoreObject(data);
    }
}

void DD_DragObjectDataList::Load(CPersistentStore& store)
{
    DD_RequireKnownDataVersion(store);
    uint32_t count = 0;
    store >> count;
    // Each entry holds at least its absent flag.
    store.RequireRemaining(count);
    std::vector<std::unique_ptr<CPersistentObjBase>> entries;
    for (uint32_t i = 0; i < count; ++i) {
        bool absent = true;
        store >> absent;
        // An absent entry is kept as null, so later entries hold the index they had when stored.
        entries.emplace_back(absent ? nullptr : DD_LoadDragData(store));
    }
    Clear();
    for (auto& entry : entries) {
        // Tested before release(), which nulls the entry.
        const bool owned = entry != nullptr;
        m_data.push_back(entry.release());
        m_owned.push_back(owned);
    }
}

CPersistentObjBase* DD_LoadDragData(CPersistentStore& store)
{
    std::unique_ptr<CPersistentObjBase> object(store.LoadDynamic());
    CPersistentObjBase* data = object.get();
    // A DD_DragObjectDataList is accepted as well, so one list may be an entry of another. A null
    // object fails all three casts and is refused.
    if (!dynamic_cast<DD_DragLevelList*>(data) && !dynamic_cast<DD_DragFile*>(data)
        && !dynamic_cast<DD_DragObjectDataList*>(data))
        store.ThrowUnexpectedData();
    // Given up only after the check, so an object that is refused is still freed.
    return object.release();
}
