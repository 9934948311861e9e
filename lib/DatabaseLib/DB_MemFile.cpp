/*
 * Keeps a byte stream in one heap buffer that grows as data is appended. Writing extends the
 * length and reading moves a separate position, so data can be read back without disturbing later
 * appends. The buffer belongs to the object and is released with it. Storing and loading the
 * stream itself uses a count followed by that many bytes.
 */
#include "DB_MemFile.h"

#include "CPersistentStore.h"
#include "CPersistentType.h"
#include "DB_ClassIds.h"
#include "DB_Exception.h"
#include "UT_String.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

template <> const uint16_t CPersistentType<DB_MemFile>::s_id = DB_ClassId::DB_MemFile;
static CPersistentType<DB_MemFile> s_memFileType(DB_ClassName::DB_MemFile);

DB_MemFile::DB_MemFile() = default;

DB_MemFile::~DB_MemFile()
{
    std::free(m_buffer);
}

void DB_MemFile::Read(void* buffer, uint32_t length)
{
    // The whole length is checked before copying, so a read that fails copies nothing and leaves
    // the position alone.
    if (length > Remaining())
        ThrowPastEnd();
    if (length == 0)
        return;
    std::memcpy(buffer, m_buffer + m_pos, length);
    m_pos += length;
}

void DB_MemFile::Write(const void* data, uint32_t length)
{
    if (length == 0)
        return;
    // Added in 64 bits, since two 32-bit lengths can exceed 32 bits together.
    const uint64_t needed = uint64_t(m_length) + length;
    if (needed > m_capacity) {
        // Double (4096 at first), unless the write alone needs more.
        const uint64_t increment = std::max<uint64_t>(m_capacity ? m_capacity : 4096, needed - m_capacity);
        // An empty stream given 10 bytes gets 4096, and a full 4096 grows to 8192. With 4000 of
        // 4096 used, writing 6000 needs 10000, so the increment is 5904 and the capacity exactly
        // 10000.
        const uint64_t capacity = m_capacity + increment;
        if (capacity > UINT32_MAX)
            throw DB_Exception("Unable to write to mem file");
        // Data taken from this stream's own buffer moves with it.
        const auto at = reinterpret_cast<uintptr_t>(data);
        const auto start = reinterpret_cast<uintptr_t>(m_buffer);
        const bool inside = m_buffer && at >= start && at < start + m_capacity;
        // The offset has to be taken before the reallocation, after which the old address is no
        // longer valid.
        const size_t offset = inside ? static_cast<size_t>(at - start) : 0;
        auto* grown = static_cast<unsigned char*>(std::realloc(m_buffer, static_cast<size_t>(capacity)));
        // A failed reallocation keeps the old block, so the existing data survives this exception.
        if (!grown)
            throw DB_Exception("Unable to write to mem file");
        m_buffer = grown;
        if (inside)
            data = grown + offset;
        m_capacity = static_cast<uint32_t>(capacity);
    }
    std::memcpy(m_buffer + m_length, data, length);
    m_length += length;
}

void DB_MemFile::ShrinkToFit()
{
    if (m_length == m_capacity)
        return;
    if (m_length == 0) {
        // Freed by hand because reallocating to size 0 has no dependable result.
        std::free(m_buffer);
        m_buffer = nullptr;
        m_capacity = 0;
        return;
    }
    // A failed shrink leaves the buffer as it was.
    if (auto* shrunk = static_cast<unsigned char*>(std::realloc(m_buffer, m_length))) {
        m_buffer = shrunk;
        m_capacity = m_length;
    }
}

UT_String DB_MemFile::GetStreamName() const
{
    return UT_String(u"<memory file>");
}

void DB_MemFile::Reset()
{
    m_pos = 0;
}

uint64_t DB_MemFile::Remaining() const
{
    return m_pos >= m_length ? 0 : m_length - m_pos;
}

void DB_MemFile::ThrowPastEnd() const
{
    throw DB_Exception("End of file on mem file");
}

void DB_MemFile::Store(CPersistentStore& store) const
{
    store << m_length;
    store.StoreBuffer(m_buffer, m_length);
}

void DB_MemFile::Load(CPersistentStore& store)
{
    uint32_t count = 0;
    store >> count;
    // The count comes from outside: no allocation beyond what the stream holds.
    store.RequireRemaining(count);
    // The bytes go into a new block first, so a failed load leaves the present data and position
    // untouched.
    unsigned char* data = nullptr;
    if (count) {
        data = static_cast<unsigned char*>(std::malloc(count));
        if (!data)
            throw DB_Exception("Unable to write to mem file");
    }
    try {
        store.LoadBuffer(data, count);
    } catch (...) {
        // Until it is handed to the member below, the block has no other owner and must be
        // released here.
        std::free(data);
        throw;
    }
    std::free(m_buffer);
    m_buffer = data;
    m_length = count;
    m_capacity = count;
    m_pos = 0;
}
