#pragma once

#include "DB_Stream.h"

// A read-only view of a caller's buffer (template payloads read back from
// memory). Writing does nothing.
class DB_BufferFile : public DB_Stream
{
public:
    DB_BufferFile();
    ~DB_BufferFile() override;
    DB_BufferFile(const DB_BufferFile&) = delete;
    DB_BufferFile& operator=(const DB_BufferFile&) = delete;

    // Frees the current buffer when owned (array delete) and views `data`.
    // The read position is kept.
    void SetBuffer(unsigned char* data, uint32_t length, bool owned);

    void Read(void* buffer, uint32_t length) override;
    void Write(const void* data, uint32_t length) override;
    UT_String GetStreamName() const override;
    void Reset() override;
    uint64_t Remaining() const override;

    uint32_t GetPos() const { return m_pos; }

protected:
    [[noreturn]] void ThrowPastEnd() const override;

private:
    unsigned char* m_buffer = nullptr;
    bool m_owned = false;
    uint32_t m_length = 0;
    uint32_t m_pos = 0;
};
