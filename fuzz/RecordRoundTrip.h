#pragma once

// Reading a run of framed records through one store and storing them again,
// for the fuzz targets that check a record reads back as it was written.
#include "CPersistentStore.h"
#include "DB_MemFile.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace fuzz_support {

// At most maxObjects records, so a long input stays quick.
inline std::vector<std::unique_ptr<CPersistentObjBase>> ReadAll(
    DB_Stream& stream, bool selfContained, int32_t version, std::size_t maxObjects)
{
    CPersistentStore store(stream, selfContained);
    store.SetFileVersion(version);
    std::vector<std::unique_ptr<CPersistentObjBase>> objects;
    while (store.Remaining() > 0 && objects.size() < maxObjects)
        objects.emplace_back(store.LoadDynamic());
    return objects;
}

inline std::vector<uint8_t> WriteAll(const std::vector<std::unique_ptr<CPersistentObjBase>>& objects, bool selfContained)
{
    DB_MemFile memory;
    CPersistentStore store(&memory, selfContained);
    for (const auto& object : objects)
        store.StoreObject(object.get());
    return std::vector<uint8_t>(memory.GetBuffer(), memory.GetBuffer() + memory.GetLength());
}

} // namespace fuzz_support
