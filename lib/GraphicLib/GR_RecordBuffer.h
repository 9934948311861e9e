#pragma once

#include "CPersistentStore.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

// The bytes of small records gathered in memory and handed to the store in
// one write, laid out as the store's own operators lay them out (little-
// endian, no padding): a stroke record is some thirty fields, each of which
// would otherwise be a write of its own through the stream. Nothing reaches
// the store before Flush(), so a record refused half way leaves no part of
// itself behind from the last flush on.
class GR_RecordBuffer
{
public:
    explicit GR_RecordBuffer(CPersistentStore& store)
        : m_store(store)
    { }
    GR_RecordBuffer(const GR_RecordBuffer&) = delete;
    GR_RecordBuffer& operator=(const GR_RecordBuffer&) = delete;

    CPersistentStore& Store() { return m_store; }

    void PutU8(uint8_t v) { PutLittle(v); }
    void PutU16(uint16_t v) { PutLittle(v); }
    void PutU32(uint32_t v) { PutLittle(v); }
    void PutU64(uint64_t v) { PutLittle(v); }
    void PutFloat(float v) { PutLittle(std::bit_cast<uint32_t>(v)); }
    void PutBytes(const unsigned char* data, size_t length)
    {
        while (length > 0) {
            Room(1);
            const size_t piece = length < kCapacity - m_size ? length : kCapacity - m_size;
            std::memcpy(m_bytes + m_size, data, piece);
            m_size += piece;
            data += piece;
            length -= piece;
        }
    }

    // Hands what was gathered to the store.
    void Flush()
    {
        if (m_size == 0)
            return;
        const auto size = static_cast<uint32_t>(m_size);
        m_size = 0;
        m_store.StoreBuffer(m_bytes, size);
    }

private:
    static constexpr size_t kCapacity = 512;

    void Room(size_t length)
    {
        if (m_size + length > kCapacity)
            Flush();
    }
    template <class T> void PutLittle(T v)
    {
        Room(sizeof(T));
        for (size_t i = 0; i < sizeof(T); ++i)
            m_bytes[m_size + i] = static_cast<unsigned char>(v >> (8 * i));
        m_size += sizeof(T);
    }

    CPersistentStore& m_store;
    size_t m_size = 0;
    unsigned char m_bytes[kCapacity];
};
