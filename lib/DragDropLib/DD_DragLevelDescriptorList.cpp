#include "DD_DragLevelDescriptorList.h"

#include "CPersistentStore.h"
#include "DD_DragLevelDescriptor.h"

namespace {

void StoreValues(CPersistentStore& store, const std::vector<int32_t>& values)
{
    store << static_cast<uint32_t>(values.size());
    for (int32_t value : values)
        store << value;
}

std::vector<int32_t> LoadValues(CPersistentStore& store)
{
    uint32_t count = 0;
    store >> count;
    store.RequireRemaining(uint64_t(count) * 4);
    std::vector<int32_t> values(count);
    for (int32_t& value : values)
        store >> value;
    return values;
}

} // namespace

void DD_DragLevelDescriptorList::Store(CPersistentStore& store) const
{
    DD_DragObjectDescriptorList::Store(store);
    StoreValues(store, m_sequences);
}

void DD_DragLevelDescriptorList::Load(CPersistentStore& store)
{
    DD_DragObjectDescriptorList::Load(store);
    m_sequences = LoadValues(store);
}

std::string DD_DragLevelDescriptorList::GetDragCompareInfo() const
{
    std::string codes;
    for (uint32_t i = 0; i < CountObjectDescriptor(); ++i) {
        const auto* level = dynamic_cast<const DD_DragLevelDescriptor*>(GetObjectDescriptor(i));
        codes += level ? level->GetDragCompareInfo() : std::string("UNK");
    }
    return codes;
}

void DD_DragLevelDescriptorList::AddSequence(long gap, long length)
{
    m_sequences.push_back(static_cast<int32_t>(gap));
    m_sequences.push_back(static_cast<int32_t>(length));
}
