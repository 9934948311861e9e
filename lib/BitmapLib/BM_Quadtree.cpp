/*
 * Decodes a tile list lazily: TileInfo keeps its own copy of the raw bytes, and TileIterator steps
 * through them by offset, building a Tile only on dereference. Iterators point at their TileInfo,
 * which must outlive them.
 */
#include "BM_Quadtree.h"

#include <algorithm>

namespace BM_Quadtree {

void TileInfo::InitWithBuffer(const unsigned char* bytes, int length)
{
    if (!bytes || length <= 0) {
        m_bytes.clear();
        return;
    }
    m_bytes.assign(bytes, bytes + length);
}

TileIterator TileInfo::TileBegin() const
{
    // Skips the base level byte; with no bytes this is 0, equal to TileEnd.
    return TileIterator(this, std::min<std::size_t>(1, m_bytes.size()));
}

TileIterator& TileIterator::operator++()
{
    const std::vector<uint8_t>& bytes = m_info->Bytes();
    const std::size_t end = bytes.size();
    if (m_position != end)
        m_position += 5;
    // An end mark or a step past the data lands exactly on the size, because operator!= compares
    // positions only.
    if (m_position >= end || bytes[m_position] == 255)
        m_position = end;
    return *this;
}

Tile TileIterator::operator*() const
{
    const std::vector<uint8_t>& bytes = m_info->Bytes();
    const std::size_t end = bytes.size();
    if (m_position >= end || bytes[m_position] == 255 || end - m_position < 5 || bytes.empty())
        return {};
    const unsigned base = bytes[0];
    const unsigned level = bytes[m_position];
    const unsigned x = bytes[m_position + 1] | (bytes[m_position + 2] << 8);
    const unsigned y = bytes[m_position + 3] | (bytes[m_position + 4] << 8);
    // Levels below the base, or sizes beyond 32 bits, describe no tile.
    if (level < base || base > 30 || level - base > 30)
        return {};
    // Base 8, level 10, x 3 give baseEdge 254, edge 1016, left 762; 64 bits hold even the largest
    // products until the range check.
    const int64_t baseEdge = (int64_t(1) << base) - 2;
    const int64_t edge = baseEdge << (level - base);
    const int64_t left = int64_t(x) * baseEdge;
    const int64_t top = int64_t(y) * baseEdge;
    if (edge > INT32_MAX || left > INT32_MAX || top > INT32_MAX)
        return {};
    return {UT_Point(int(left), int(top)), int32_t(edge)};
}

} // namespace BM_Quadtree
