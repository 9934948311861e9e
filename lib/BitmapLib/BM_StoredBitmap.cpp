/*
 * Owns one heap array and its byte count, which is 0 whenever there is no array; Allocate then
 * CopyBuffer fills it, or SetBuffer hands one over.
 */
#include "BM_StoredBitmap.h"

#include <algorithm>
#include <cstring>
#include <new>

BM_StoredBitmap::BM_StoredBitmap(const char* extension, uint32_t fileType)
    : m_extension(extension ? extension : "")
    , m_fileType(fileType)
{ }

BM_StoredBitmap::~BM_StoredBitmap()
{
    delete[] m_buffer;
}

void BM_StoredBitmap::Allocate(unsigned int size)
{
    delete[] m_buffer;
    m_buffer = nullptr;
    m_size = 0;
    if (size == 0)
        return;
    // Callers detect failure by comparing GetBufferSize with what they asked for.
    m_buffer = new (std::nothrow) char[size];
    if (m_buffer)
        m_size = size;
}

void BM_StoredBitmap::CopyBuffer(const char* source, unsigned int count)
{
    if (m_buffer && source)
        std::memcpy(m_buffer, source, std::min(count, m_size));
}

void BM_StoredBitmap::SetBuffer(char* buffer, unsigned int size)
{
    // Freed here too, so that a reused object does not leak its old buffer.
    if (buffer != m_buffer)
        delete[] m_buffer;
    // Passing the current buffer again keeps it and changes only the size.
    m_buffer = buffer;
    m_size = buffer ? size : 0;
}
