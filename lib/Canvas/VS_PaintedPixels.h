#pragma once

#include <QPainterPath>

#include <algorithm>
#include <cmath>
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

// Twice the signed area of the triangle: positive where it turns from the
// first edge to the second the way the device's x axis turns into its y.
inline double SignedArea(const QPointF& a, const QPointF& b, const QPointF& c)
{
    return (b.x() - a.x()) * (c.y() - a.y()) - (c.x() - a.x()) * (b.y() - a.y());
}

// Adds the triangle of the three corners as a closed sub-path turning one
// way (the last two corners swapped where its signed area is negative):
// triangles filled together with the winding rule then cancel along the
// edges they share and cover their union once. False, adding nothing, for
// a triangle of no area or with a corner that is not finite.
inline bool AddTriangle(QPainterPath& path, const QPointF* c)
{
    const double area = SignedArea(c[0], c[1], c[2]);
    if (!std::isfinite(area) || area == 0.0)
        return false;
    path.moveTo(c[0]);
    path.lineTo(c[area > 0.0 ? 1 : 2]);
    path.lineTo(c[area > 0.0 ? 2 : 1]);
    path.closeSubpath();
    return true;
}

// The outline of the union of a strip's or fan's triangles (count points,
// as listed), turning as AddTriangle turns them, where the triangles'
// shared edges all cancel: a strip's triangles turning in turn one way and
// the other, a fan's all the same way, none of them of no area. Filled
// with the winding rule it covers what the triangles added one by one
// cover, with the same edges left over, so the painter's coverage is the
// same. False, where the triangles are to be added one by one.
inline bool UnionOutline(const QPointF* points, std::size_t count, bool fan, std::vector<QPointF>& outline)
{
    if (count < 3)
        return false;
    double first = 0.0;
    double last = 0.0;
    for (std::size_t t = 0; t + 2 < count; ++t) {
        const double area = SignedArea(points[fan ? 0 : t], points[t + 1], points[t + 2]);
        if (!std::isfinite(area) || area == 0.0)
            return false;
        if (t == 0)
            first = area;
        else if (fan ? (area > 0.0) != (first > 0.0) : (area > 0.0) == (last > 0.0))
            return false;
        last = area;
    }
    outline.clear();
    if (fan) {
        outline.assign(points, points + count);
    } else {
        // Down the odd side and up the even side, the last point of an odd
        // count at the end.
        const std::size_t even = count & ~std::size_t(1);
        for (std::size_t i = even - 1; i < even; i -= 2)
            outline.push_back(points[i]);
        for (std::size_t i = 0; i < even; i += 2)
            outline.push_back(points[i]);
        if (even != count)
            outline.push_back(points[count - 1]);
    }
    // A fan's outline turns as its first triangle is listed, a strip's the
    // other way.
    if ((first > 0.0) != fan)
        std::reverse(outline.begin(), outline.end());
    return true;
}

} // namespace VS_PaintedPixels
