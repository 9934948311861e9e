#pragma once

#include "CPersistentObjBase.h"
#include "DB_Stream.h"
#include "UT_SharedPtr.h"

// A growable memory stream, itself a persistent and shared object: it
// carries undo snapshots, clipboard and drag data, copies of objects and
// template payloads. Writes always append after the last byte written;
// reads advance a separate read position.
class DB_MemFile : public DB_Stream, public CPersistentObjBase, public UT_ShareBase
{
public:
    DB_MemFile();
    ~DB_MemFile() override;
    DB_MemFile(const DB_MemFile&) = delete;
    DB_MemFile& operator=(const DB_MemFile&) = delete;

    void Read(void* buffer, uint32_t length) override;
    void Write(const void* data, uint32_t length) override;
    UT_String GetStreamName() const override;
    // Read position 0; the data stays.
    void Reset() override;
    uint64_t Remaining() const override;

    // The length as an unsigned 32-bit count, then the bytes.
    void Store(CPersistentStore& store) const override;
    // Replaces the data with the bytes read; the read position becomes 0.
    void Load(CPersistentStore& store) override;

    const unsigned char* GetBuffer() const { return m_buffer; }
    uint32_t GetLength() const { return m_length; }
    uint32_t GetCapacity() const { return m_capacity; }
    uint32_t GetPos() const { return m_pos; }
    // Gives back the room beyond the data (a stream kept long after it was
    // written, of which there may be many).
    void ShrinkToFit();

protected:
    [[noreturn]] void ThrowPastEnd() const override;

private:
    unsigned char* m_buffer = nullptr;
    uint32_t m_length = 0;
    uint32_t m_capacity = 0;
    uint32_t m_pos = 0;
};
