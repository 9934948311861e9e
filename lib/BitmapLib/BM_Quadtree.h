#pragma once

#include "UT_Point.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// A list of square tiles at levels of a quadtree, carried by a bitmap as
// annotation type 4: byte 0 the base level L, then records of 5 bytes (level
// or 255 to end the list, x and y in base tiles as little-endian 16-bit). The
// base tile edge is 2^L - 2 pixels; a tile of level l has edge
// (2^L - 2) x 2^(l - L).
namespace BM_Quadtree {

struct Tile
{
    UT_Point topLeft;
    int32_t edge = 0;
};

class TileInfo;

class TileIterator
{
public:
    TileIterator(const TileInfo* info, std::size_t position)
        : m_position(position)
        , m_info(info)
    { }

    bool operator!=(const TileIterator& other) const { return m_position != other.m_position; }
    TileIterator& operator++();
    Tile operator*() const;

private:
    std::size_t m_position;
    const TileInfo* m_info;
};

class TileInfo
{
public:
    TileInfo() = default;

    void InitWithBuffer(const unsigned char* bytes, int length);
    TileIterator TileBegin() const;
    TileIterator TileEnd() const { return TileIterator(this, m_bytes.size()); }

    const std::vector<uint8_t>& Bytes() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};

} // namespace BM_Quadtree
