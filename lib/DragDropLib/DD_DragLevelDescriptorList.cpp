#include "DD_DragLevelDescriptorList.h"

#include "CPersistentStore.h"
#include "DD_DragLevelDescriptor.h"

void DD_DragLevelDescriptorList::Store(CPersistentStore& store) const
{
    DD_DragObjectDescriptorList::Store(store);
    DD_StoreValueList(store, m_sequences);
}

void DD_DragLevelDescriptorList::Load(CPersistentStore& store)
{
    DD_DragObjectDescriptorList::Load(store);
    m_sequences = DD_LoadValueList(store);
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
