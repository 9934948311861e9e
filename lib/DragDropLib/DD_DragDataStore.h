#pragma once

#include "CPersistentObjBase.h"
#include "DB_MemFile.h"

#include <cstdint>
#include <memory>

class CPersistentStore;

// A self-contained block of bytes with a persistence stream of its own:
// levels write their drag properties and drawing content into it and read
// them back in the same order, wherever the block travelled meanwhile.
class DD_DragDataStore : public CPersistentObjBase
{
public:
    DD_DragDataStore();
    // A block holding a copy of `length` bytes.
    DD_DragDataStore(const unsigned char* buffer, uint32_t length);
    ~DD_DragDataStore() override;
    DD_DragDataStore(const DD_DragDataStore&) = delete;
    DD_DragDataStore& operator=(const DD_DragDataStore&) = delete;

    // The length and the bytes, then (from file version 54) the offset
    // object. Reading refuses data versions no payload carries; the inner
    // store then reads with the version of the stream that carried it.
    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;

    // The inner self-contained store, for producers and consumers.
    CPersistentStore& GetStore();
    uint32_t GetStoreSize() const { return m_file.GetLength(); }
    const unsigned char* GetBuffer() const { return m_file.GetBuffer(); }
    std::unique_ptr<unsigned char[]> CloneStoreBuffer() const;
    // Once written: the block keeps no room beyond its bytes.
    void ShrinkToFit() { m_file.ShrinkToFit(); }

    // Takes `offset` (normally a DD_DragOffset).
    void SetOffset(CPersistentObjBase* offset);
    CPersistentObjBase* GetOffset() const { return m_offset.get(); }

private:
    mutable DB_MemFile m_file;
    void SetInnerVersion(int32_t version) const;
    // The length and that many bytes, appended to the block.
    void AppendBlock(CPersistentStore& store);

    // Made on first use: most blocks of a payload travel without being
    // opened.
    mutable std::unique_ptr<CPersistentStore> m_store;
    mutable int32_t m_innerVersion;
    std::unique_ptr<CPersistentObjBase> m_offset;
};
