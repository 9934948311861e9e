#pragma once

#include "UT_CacheablePtr.h"

#include <cstdint>
#include <vector>

namespace pellar::test {

// A payload that keeps its bytes in a vector and, like the bitmap buffer,
// never rewrites a cache file that already exists. It counts what the caches
// ask of it.
class FakePayload : public UT_CacheableObj
{
public:
    FakePayload(std::vector<uint8_t> bytes, uint32_t size);
    ~FakePayload() override;

    int32_t FreeMemoryToFile(UT_String& path) override;
    int32_t WriteFile(UT_String& path) override;
    bool FreeMemory() override;
    void Load(const UT_String& path, uint32_t size) override;
    uint32_t Size() const override { return m_size; }
    bool NeedsRestore() const override { return m_freed; }
    void RemovedFromCache(const UT_String& path) const override { ++m_removals; }
    UT_String GetFilePath(const UT_String& name) const override;

    std::vector<uint8_t> m_bytes;
    uint32_t m_size;
    bool m_freed = false;
    bool m_failWrites = false;
    int m_writes = 0; // files really written
    int m_loads = 0;
    int m_frees = 0; // frees without writing
    mutable int m_removals = 0;
    bool* m_destroyed = nullptr;
};

using FakePtr = UT_CacheablePtr<FakePayload>;

} // namespace pellar::test
