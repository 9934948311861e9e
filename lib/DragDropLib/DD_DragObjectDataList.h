#pragma once

#include "CPersistentObjBase.h"

#include <cstdint>
#include <vector>

// The data of a drag of several parts, parallel to its
// DD_DragObjectDescriptorList. Entries may be null; each keeps an
// ownership flag.
class DD_DragObjectDataList : public CPersistentObjBase
{
public:
    DD_DragObjectDataList() = default;
    DD_DragObjectDataList(const DD_DragObjectDataList&) = delete;
    DD_DragObjectDataList& operator=(const DD_DragObjectDataList&) = delete;
    ~DD_DragObjectDataList() override;

    // The count and each entry behind an absent flag; what is read is owned.
    // An entry must be payload data (a level list, a file or a data list); a
    // count beyond the bytes left is the storage error.
    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;

    // A null entry is never owned.
    virtual void AddData(CPersistentObjBase* data, bool owned);
    virtual uint32_t CountData() const;
    // Null beyond the entries.
    virtual CPersistentObjBase* GetData(uint32_t index) const;
    virtual CPersistentObjBase* ChangeOwnership(uint32_t index, bool owned);

private:
    void Clear();

    std::vector<CPersistentObjBase*> m_data;
    std::vector<bool> m_owned;
};

// Reads the data object of a payload: a DD_DragLevelList, a DD_DragFile or a
// DD_DragObjectDataList; any other class is the storage error.
CPersistentObjBase* DD_LoadDragData(CPersistentStore& store);
