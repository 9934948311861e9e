#pragma once

#include "DD_DragObjectDescriptor.h"

#include <cstdint>
#include <vector>

// A drag made of several parts, each with its own descriptor; the list
// deletes the parts it owns.
class DD_DragObjectDescriptorList : public DD_DragObjectDescriptor
{
    DD_DECLARE_DESCRIPTOR_TYPE(DD_DragObjectDescriptor)

    DD_DragObjectDescriptorList() = default;
    DD_DragObjectDescriptorList(const DD_DragObjectDescriptorList&) = delete;
    DD_DragObjectDescriptorList& operator=(const DD_DragObjectDescriptorList&) = delete;
    ~DD_DragObjectDescriptorList() override;

    // The count, then each part framed by its class id; every part read is
    // owned. A count beyond the bytes left or a part that is no descriptor
    // is the storage error.
    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;

    virtual void AddObjectDescriptor(DD_DragObjectDescriptor* descriptor, bool owned);
    virtual uint32_t CountObjectDescriptor() const;
    // Null beyond the parts.
    virtual DD_DragObjectDescriptor* GetObjectDescriptor(uint32_t index) const;
    virtual DD_DragObjectDescriptor* ChangeOwnership(uint32_t index, bool owned);

private:
    void Clear();

    std::vector<DD_DragObjectDescriptor*> m_descriptors;
    std::vector<bool> m_owned;
};
