#pragma once

#include <QPainterPath>

#include <cstdint>
#include <cstring>
#include <vector>

// What the canvases painting through QPainter share about the pixels and
// paths they keep between paints.
namespace VS_PaintedPixels {

// The painter's blend of a premultiplied pixel c over d: c + d * (255 -
// alpha of c), each channel's product divided by 255 as it rounds it.
inline uint32_t Over(uint32_t c, uint32_t d)
{
    const uint32_t a = 255u - (c >> 24);
    uint64_t t = (uint64_t(d) | (uint64_t(d) << 24)) & 0x00ff00ff00ff00ffull;
    t *= a;
    t = (t + ((t >> 8) & 0x00ff00ff00ff00ffull) + 0x0080008000800080ull) >> 8;
    t &= 0x00ff00ff00ff00ffull;
    return c + (uint32_t(t) | uint32_t(t >> 24));
}

// Whether the path holds the kept elements, kind for kind and bit for bit.
inline bool SameElements(const std::vector<QPainterPath::Element>& kept, const QPainterPath& path)
{
    const int n = path.elementCount();
    if (kept.size() != std::size_t(n))
        return false;
    const auto same = [](qreal a, qreal b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    for (int i = 0; i < n; ++i) {
        const QPainterPath::Element& a = kept[std::size_t(i)];
        const QPainterPath::Element b = path.elementAt(i);
        if (a.type != b.type || !same(a.x, b.x) || !same(a.y, b.y))
            return false;
    }
    return true;
}

// Keeps the path's elements, for SameElements to compare later paths with.
inline void KeepElements(std::vector<QPainterPath::Element>& kept, const QPainterPath& path)
{
    const int n = path.elementCount();
    kept.resize(std::size_t(n));
    for (int i = 0; i < n; ++i)
        kept[std::size_t(i)] = path.elementAt(i);
}

} // namespace VS_PaintedPixels
