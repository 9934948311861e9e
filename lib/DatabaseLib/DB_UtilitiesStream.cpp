/*
 * Turns ids and node positions into the store's integer format and back, filling a local value
 * first so that a read that throws leaves the caller's object unchanged.
 */
#include "DB_UtilitiesStream.h"

#include "UT_Id.h"
#include "UT_Node.h"

CPersistentStore& operator<<(CPersistentStore& store, const UT_Id& id)
{
    return store << static_cast<long long>(id.GetValue());
}

CPersistentStore& operator>>(CPersistentStore& store, UT_Id& id)
{
    long long value = 0;
    store >> value;
    id = UT_Id::FromValue(value);
    return store;
}

CPersistentStore& operator<<(CPersistentStore& store, const UT_NodePosition& position)
{
    store << static_cast<uint32_t>(position.size());
    for (const uint32_t index : position.GetIndexes())
        store << index;
    return store;
}

CPersistentStore& operator>>(CPersistentStore& store, UT_NodePosition& position)
{
    uint32_t count = 0;
    store >> count;
    // The count is widened before the product: 0x40000000 times 4 would wrap to 0 in 32 bits and
    // pass.
    store.RequireRemaining(uint64_t(count) * 4);
    UT_NodePosition read;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t index = 0;
        store >> index;
        read.Append(index);
    }
    position = std::move(read);
    return store;
}
