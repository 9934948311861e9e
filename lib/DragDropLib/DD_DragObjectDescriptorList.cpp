/*
 * Keeps the parts of a multi-part drag as raw pointers with a parallel vector of ownership flags,
 * and saves and restores them through a store. Each method that adds or removes parts changes both
 * vectors together, since an index must mean the same part in both. Loading replaces the old parts
 * only once the new ones have all been read.
 */
#include "DD_DragObjectDescriptorList.h"

#include "CPersistentStore.h"
#include "DD_DataVersion.h"

#include <memory>

DD_DEFINE_DESCRIPTOR_TYPE(DD_DragObjectDescriptorList);

DD_DragObjectDescriptorList::~DD_DragObjectDescriptorList()
{
    Clear();
}

void DD_DragObjectDescriptorList::Clear()
{
    for (size_t i = 0; i < m_descriptors.size(); ++i) {
        if (m_owned[i])
            delete m_descriptors[i];
    }
    m_descriptors.clear();
    m_owned.clear();
}

void DD_DragObjectDescriptorList::AddObjectDescriptor(DD_DragObjectDescriptor* descriptor, bool owned)
{
    m_descriptors.push_back(descriptor);
    m_owned.push_back(owned);
}

uint32_t DD_DragObjectDescriptorList::CountObjectDescriptor() const
{
    return static_cast<uint32_t>(m_descriptors.size());
}

DD_DragObjectDescriptor* DD_DragObjectDescriptorList::GetObjectDescriptor(uint32_t index) const
{
    return index < m_descriptors.size() ? m_descriptors[index] : nullptr;
}

// The list keeps its pointer either way: after clearing the flag the caller must delete the
// returned part, and after setting it must not.
DD_DragObjectDescriptor* DD_DragObjectDescriptorList::ChangeOwnership(uint32_t index, bool owned)
{
    if (index >= m_descriptors.size())
        return nullptr;
    m_owned[index] = owned;
    return m_descriptors[index];
}

void DD_DragObjectDescriptorList::Store(CPersistentStore& store) const
{
    store << CountObjectDescriptor();
    for (const DD_DragObjectDescriptor* descriptor : m_descriptors)
        store.StoreObject(descriptor);
}

void DD_DragObjectDescriptorList::Load(CPersistentStore& store)
{
    DD_RequireKnownDataVersion(store);
    // The count is widened before doubling: in 32 bits, 2147483648 * 2 would wrap to 0 and pass
    // the check.
    uint32_t count = 0;
    store >> count;
    // Each part holds at least its class id.
    store.RequireRemaining(uint64_t(count) * 2);
    // If a part fails to load, the parts read so far are freed here and the current list stays
    // untouched.
    std::vector<std::unique_ptr<DD_DragObjectDescriptor>> parts;
    for (uint32_t i = 0; i < count; ++i)
        parts.push_back(DD_LoadTyped<DD_DragObjectDescriptor>(store));
    Clear();
    for (auto& part : parts) {
        m_descriptors.push_back(part.release());
        m_owned.push_back(true);
    }
}
