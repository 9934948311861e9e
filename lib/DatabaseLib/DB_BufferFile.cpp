/*
 * Serves stream reads from a memory block, checking each request against the bytes left and
 * advancing a position that outlives buffer changes.
 */
#include "DB_BufferFile.h"

#include "DB_Exception.h"
#include "UT_String.h"

#include <cstring>

DB_BufferFile::DB_BufferFile() = default;

DB_BufferFile::~DB_BufferFile()
{
    if (m_owned)
        delete[] m_buffer;
}

void DB_BufferFile::SetBuffer(unsigned char* data, uint32_t length, bool owned)
{
    // Passing the current pointer again frees nothing and just updates length and ownership.
    if (m_owned && m_buffer && m_buffer != data)
        delete[] m_buffer;
    m_buffer = data;
    m_length = length;
    m_owned = owned;
}

void DB_BufferFile::Read(void* buffer, uint32_t length)
{
    if (length > Remaining())
        ThrowPastEnd();
    // The buffer may still be null here, and memcpy needs valid pointers even for zero bytes.
    if (length == 0)
        return;
    std::memcpy(buffer, m_buffer + m_pos, length);
    m_pos += length;
}

void DB_BufferFile::Write(const void*, uint32_t) { }

UT_String DB_BufferFile::GetStreamName() const
{
    return UT_String(u"<buffer file>");
}

void DB_BufferFile::Reset()
{
    m_pos = 0;
}

uint64_t DB_BufferFile::Remaining() const
{
    // The position may lie past a smaller buffer set later.
    return m_pos >= m_length ? 0 : m_length - m_pos;
}

void DB_BufferFile::ThrowPastEnd() const
{
    throw DB_Exception("Read paste end of file");
}
