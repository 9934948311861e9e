/*
 * Describes a dragged level by its depth and a flat list of gaps and lengths, and turns these into
 * source frames on request. AddSequence appends two values at a time, and GetSequence adds up the
 * earlier values to find where a run starts. Load goes through DD_LoadValueList, which bounds each
 * value before it can reach those sums.
 */
#include "DD_DragLevelDescriptor.h"

#include "CPersistentStore.h"
#include "DD_DataVersion.h"

#include <cstdlib>

DD_DEFINE_DESCRIPTOR_TYPE(DD_DragLevelDescriptor);
DD_DEFINE_DESCRIPTOR_TYPE(DD_DragVectorLevelDescriptor);
DD_DEFINE_DESCRIPTOR_TYPE(DD_DragBitmapLevelDescriptor);
DD_DEFINE_DESCRIPTOR_TYPE(DD_DragSoundLevelDescriptor);
DD_DEFINE_DESCRIPTOR_TYPE(DD_DragPegLevelDescriptor);
DD_DEFINE_DESCRIPTOR_TYPE(DD_DragCameraLevelDescriptor);
DD_DEFINE_DESCRIPTOR_TYPE(DD_DragMediaLinkLevelDescriptor);
DD_DEFINE_DESCRIPTOR_TYPE(DD_DragEffectLevelDescriptor);
DD_DEFINE_DESCRIPTOR_TYPE(DD_DragParamGroupLevelDescriptor);

void DD_StoreValueList(CPersistentStore& store, const std::vector<int32_t>& values)
{
    store << static_cast<uint32_t>(values.size());
    for (int32_t value : values)
        store << value;
}

std::vector<int32_t> DD_LoadValueList(CPersistentStore& store)
{
    uint32_t count = 0;
    store >> count;
    // Widened to 64 bits so the product cannot wrap: a count of 0x40000000 would give 0 in 32 bits
    // and pass. The check must come before the vector is sized by the count.
    store.RequireRemaining(uint64_t(count) * 4);
    std::vector<int32_t> values(count);
    for (int32_t& value : values) {
        store >> value;
        // Widened first because the magnitude of the smallest int32_t does not fit in 32 bits.
        if (std::abs(int64_t(value)) > DD_DragLevelDescriptor::kMaxFrameValue)
            store.ThrowUnexpectedData();
    }
    return values;
}

void DD_DragLevelDescriptor::Store(CPersistentStore& store) const
{
    store << m_depth;
    DD_StoreValueList(store, m_sequences);
    if (store.GetFileVersion() > 56)
        store << true;
}

void DD_DragLevelDescriptor::Load(CPersistentStore& store)
{
    DD_RequireKnownDataVersion(store);
    int32_t depth = 0;
    store >> depth;
    std::vector<int32_t> sequences = DD_LoadValueList(store);
    if (store.GetFileVersion() > 56) {
        bool ignored = true;
        store >> ignored;
    }
    // Members change only after the last read, so a stream that fails partway leaves the
    // descriptor as it was.
    m_depth = depth;
    m_sequences = std::move(sequences);
}

void DD_DragLevelDescriptor::AddSequence(long gap, long length)
{
    m_sequences.push_back(static_cast<int32_t>(gap));
    m_sequences.push_back(static_cast<int32_t>(length));
}

uint32_t DD_DragLevelDescriptor::CountSequences() const
{
    // An unpaired value at the end is not counted: five values make two runs.
    return m_sequences.size() < 2 ? 0 : static_cast<uint32_t>(m_sequences.size() / 2);
}

void DD_DragLevelDescriptor::GetSequence(uint32_t index, long& start, long& length) const
{
    start = 0;
    length = 0;
    if (index >= CountSequences())
        return;
    // With the pairs (2,3) and (4,5), run 1 sums 2 + 3, adds its own gap of 4 and so starts at
    // frame 9 with length 5.
    int64_t sum = 0;
    for (uint32_t i = 0; i < 2 * index; ++i)
        sum += m_sequences[i];
    start = static_cast<long>(sum + m_sequences[2 * index]);
    length = m_sequences[2 * index + 1];
}
