/*
 * Adds a value list to the stored list of parts and answers questions about the dragged columns
 * from their level descriptors. The base class's Store and Load run first, so the parts precede
 * the values in the stream. Load refuses a part that is no level descriptor, while the kind codes
 * and the rectangle each deal with such a part in their own way.
 */
#include "DD_DragLevelDescriptorList.h"

#include "CPersistentStore.h"
#include "DD_DragLevelDescriptor.h"

#include <algorithm>
#include <typeinfo>

DD_DEFINE_DESCRIPTOR_TYPE(DD_DragLevelDescriptorList);

void DD_DragLevelDescriptorList::Store(CPersistentStore& store) const
{
    DD_DragObjectDescriptorList::Store(store);
    DD_StoreValueList(store, m_sequences);
}

void DD_DragLevelDescriptorList::Load(CPersistentStore& store)
{
    DD_DragObjectDescriptorList::Load(store);
    for (uint32_t i = 0; i < CountObjectDescriptor(); ++i) {
        // A null part fails the cast too and is refused.
        if (!dynamic_cast<const DD_DragLevelDescriptor*>(GetObjectDescriptor(i)))
            store.ThrowUnexpectedData();
    }
    m_sequences = DD_LoadValueList(store);
}

std::string DD_DragLevelDescriptorList::GetDragCompareInfo() const
{
    std::string codes;
    for (uint32_t i = 0; i < CountObjectDescriptor(); ++i) {
        const auto* level = dynamic_cast<const DD_DragLevelDescriptor*>(GetObjectDescriptor(i));
        // Each part adds three letters, so the code of part i starts at 3 * i: a vector and a
        // sound column give "VECSND".
        codes += level ? level->GetDragCompareInfo() : std::string("UNK");
    }
    return codes;
}

void DD_DragLevelDescriptorList::AddSequence(long gap, long length)
{
    m_sequences.push_back(static_cast<int32_t>(gap));
    m_sequences.push_back(static_cast<int32_t>(length));
}

void DD_DragLevelDescriptorList::GetDragRectangle(long& left, long& top, long& right, long& bottom) const
{
    left = top = right = bottom = 0;
    const uint32_t parts = CountObjectDescriptor();
    if (parts == 0)
        return;
    right = long(parts) - 1;
    for (uint32_t i = 0; i < parts; ++i) {
        const auto* part = dynamic_cast<const DD_DragLevelDescriptor*>(GetObjectDescriptor(i));
        if (!part)
            throw std::bad_cast();
        const DD_DragLevelDescriptor& level = *part;
        const uint32_t runs = level.CountSequences();
        if (runs == 0) {
            if (i == 0)
                return;
            continue;
        }
        long firstStart = 0;
        long firstLength = 0;
        long lastStart = 0;
        long lastLength = 0;
        // The first and last runs are enough as long as gaps and lengths are not negative, since
        // the runs then follow one another in frame order.
        level.GetSequence(0, firstStart, firstLength);
        level.GetSequence(runs - 1, lastStart, lastLength);
        // The first part sets the range outright, as a minimum against the initial 0 would hold
        // top at 0. bottom is one past the last frame. With (5,4) in part 0 the range is 5 to 9;
        // (2,3) and (6,1) in part 1 reach from 2 to 12 and widen it to 2 to 12.
        top = i == 0 ? firstStart : std::min(top, firstStart);
        bottom = i == 0 ? lastStart + lastLength : std::max(bottom, lastStart + lastLength);
    }
}
