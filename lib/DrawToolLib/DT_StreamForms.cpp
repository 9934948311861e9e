/*
 * Writes and reads counted lists and colour-recovery maps through CPersistentStore. Both readers
 * check the count against the bytes left and fill a local result, so the caller's container
 * changes only after the whole input was read.
 */
#include "DT_StreamForms.h"

#include "CM_BaseColorObj.h"
#include "CPersistentStore.h"
#include "DB_UtilitiesStream.h"

CPersistentStore& operator<<(CPersistentStore& store, const std::vector<unsigned int>& values)
{
    store << static_cast<uint32_t>(values.size());
    for (const unsigned int value : values)
        store << value;
    return store;
}

CPersistentStore& operator>>(CPersistentStore& store, std::vector<unsigned int>& values)
{
    int32_t count = 0;
    store >> count;
    if (count < 0)
        store.ThrowUnexpectedData();
    // Checked before the vector is sized, so a damaged count allocates nothing. A count of 3 needs
    // 12 bytes; the 64-bit product keeps a large count from wrapping round.
    store.RequireRemaining(uint64_t(count) * 4);
    std::vector<unsigned int> read(static_cast<size_t>(count));
    for (unsigned int& value : read)
        store >> value;
    values = std::move(read);
    return store;
}

void DT_StoreColorRecoveryMap(CPersistentStore& store, const CM_ColorRecoveryMap& map)
{
    store << map;
}

void DT_AddColorRecoveryMap(CPersistentStore& store, CM_ColorRecoveryMap& map)
{
    int32_t count = 0;
    store >> count;
    if (count < 0)
        store.ThrowUnexpectedData();
    // Each entry is at least its id and a few bytes of record.
    store.RequireRemaining(uint64_t(count) * 16);
    CM_ColorRecoveryMap read;
    try {
        for (int32_t i = 0; i < count; ++i) {
            CM_ColorId_t id(0);
            store >> id;
            CM_ColorRecoveryInfo record;
            store >> record;
            CM_ColorRecoveryInfo& slot = read[id];
            // An id repeated in the stream overwrites the earlier record, whose colour nothing
            // else would delete.
            delete slot.m_color;
            slot = record;
        }
    } catch (...) {
        CM_DeleteRecoveryColors(read);
        throw;
    }
    for (auto& [id, record] : read) {
        CM_ColorRecoveryInfo& slot = map[id];
        // The map takes over the record's colour, so a colour both already share must not be
        // deleted here.
        if (slot.m_color != record.m_color)
            delete slot.m_color;
        slot = record;
    }
}
