/*
 * Streams colours, markers and whole marker lists. Each reader takes the fields in the order its
 * writer puts them, so the two must change together.
 */
#include "CM_GradientData.h"

#include "CPersistentStore.h"

CPersistentStore& operator<<(CPersistentStore& store, const CM_Rgba& colour)
{
    return store << colour.m_red << colour.m_green << colour.m_blue << colour.m_alpha;
}

CPersistentStore& operator>>(CPersistentStore& store, CM_Rgba& colour)
{
    return store >> colour.m_red >> colour.m_green >> colour.m_blue >> colour.m_alpha;
}

CPersistentStore& operator<<(CPersistentStore& store, const CM_GradientData& marker)
{
    return store << marker.m_position << marker.m_color << marker.m_markerId;
}

CPersistentStore& operator>>(CPersistentStore& store, CM_GradientData& marker)
{
    return store >> marker.m_position >> marker.m_color >> marker.m_markerId;
}

void CM_StoreValue(CPersistentStore& store, const CM_GradientValue& value)
{
    store << static_cast<uint32_t>(value.size());
    for (const CM_GradientData& marker : value)
        store << marker;
}

void CM_LoadValue(CPersistentStore& store, CM_GradientValue& value)
{
    uint32_t count = 0;
    store >> count;
    // The count comes from the stream and sizes the vector below, so it is checked first, at 8 + 4
    // + 4 = 16 bytes a marker.
    store.RequireRemaining(uint64_t(count) * 16);
    CM_GradientValue read(count);
    for (CM_GradientData& marker : read)
        store >> marker;
    // The caller's value is replaced only once every marker has been read.
    value = std::move(read);
}
