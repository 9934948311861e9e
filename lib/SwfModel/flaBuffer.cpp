/*
 * Holds the raw bytes of a tag; Read swaps in a fresh block and leaves both sample counts as they
 * were.
 */
#include "flaBuffer.h"

#include "flaRead.h"

#include <algorithm>
#include <cstring>

flaBuffer::~flaBuffer() = default;

void flaBuffer::Read(flaRead& reader, unsigned int length)
{
    m_data.reset();
    m_size = 0;
    const uint32_t rest = reader.GetRestOfTagLength();
    // Zero-filled, so bytes behind the tag's data read as 0; length 0 still allocates one byte.
    std::unique_ptr<unsigned char[]> block(new unsigned char[std::max(length, 1u)]());
    if (rest <= length) {
        reader.ReadRestOfTagData(block.get());
    } else {
        reader.GetNBytes(int(length), block.get());
        reader.SetPosition(reader.GetTagEnd());
    }
    m_data = std::move(block);
    m_size = length;
}

void flaBuffer::SetData(unsigned char* data, unsigned int length)
{
    m_data.reset(data);
    m_size = data ? length : 0;
}
