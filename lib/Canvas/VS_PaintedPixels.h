#pragma once

#include <QImage>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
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

// How far beyond its segment a line of at most one pixel's width reaches,
// smoothed or not, its caps included, in pixels along either axis.
constexpr double kThinLineReach = 2.0;
// Segments longer than this along either axis are not looked under.
constexpr double kThinLineLookLength = 64.0;

// Whether every pixel a line of at most one pixel's width from a to b could
// touch (the pixels within kThinLineReach of the segment along both axes,
// row by row) holds `pixel` already, all inside the image (premultiplied
// 32-bit pixels). An opaque colour blended over itself at any coverage
// gives itself back, bit for bit (each channel c as c times the coverage,
// plus c times the rest, each product rounded, sums to c), so painting
// such a line in that colour there changes nothing.
inline bool ThinLineOver(const QImage& image, const QPointF& a, const QPointF& b, uint32_t pixel)
{
    constexpr double r = kThinLineReach;
    // From the upper end down.
    const QPointF& p = a.y() <= b.y() ? a : b;
    const QPointF& q = a.y() <= b.y() ? b : a;
    const double dx = q.x() - p.x();
    const double dy = q.y() - p.y();
    if (!(std::abs(dx) <= kThinLineLookLength && dy <= kThinLineLookLength))
        return false;
    const double top = std::floor(p.y() - r);
    const double bottom = std::floor(q.y() + r);
    const double left = std::floor(std::min(p.x(), q.x()) - r);
    const double right = std::floor(std::max(p.x(), q.x()) + r);
    if (!(top >= 0.0 && left >= 0.0 && bottom < double(image.height()) && right < double(image.width())))
        return false;
    // Each row's pixels within reach of the part of the segment between
    // r above the row and r below it, all compared before the one test.
    const double slope = dy > 0.0 ? dx / dy : 0.0;
    const uchar* bits = image.constBits();
    const qsizetype stride = image.bytesPerLine();
    for (int y = int(top); y <= int(bottom); ++y) {
        double x0 = std::min(p.x(), q.x());
        double x1 = std::max(p.x(), q.x());
        if (dy > 0.0) {
            const double u0 = p.x() + (std::max(double(y) - r, p.y()) - p.y()) * slope;
            const double u1 = p.x() + (std::min(double(y) + 1.0 + r, q.y()) - p.y()) * slope;
            x0 = std::min(u0, u1);
            x1 = std::max(u0, u1);
        }
        // Cut toward zero, as floor where positive; below zero either
        // gives way to `left`.
        const int first = std::max(int(x0 - r), int(left));
        const int last = std::min(int(x1 + r), int(right));
        const auto* row = reinterpret_cast<const uint32_t*>(bits + qsizetype(y) * stride);
        uint32_t differ = 0;
        for (int x = first; x <= last; ++x)
            differ |= row[x] ^ pixel;
        if (differ != 0)
            return false;
    }
    return true;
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
// the other, a fan's all the same way, all with finite corners. One of no
// area (a corner repeated, or three in a line, as a capsule's tangent
// point meeting a corner of its cap) covers nothing and turns no way: its
// edges in the outline go out and back along one line, so it is passed
// over. Filled with the winding rule the outline covers what the triangles
// added one by one cover, with the same edges left over, so the painter's
// coverage is the same. False, where the triangles are to be added one by
// one (none of them with any area among them).
inline bool UnionOutline(const QPointF* points, std::size_t count, bool fan, std::vector<QPointF>& outline)
{
    if (count < 3)
        return false;
    // Each triangle's signed area is to be finite and, but where it is
    // zero, to have the sign the first one with area sets, flipped from one
    // triangle to the next in a strip. `first` is the sign the first
    // triangle has or, of no area, would have.
    double first = 0.0;
    double sign = 0.0;
    if (fan) {
        // The same areas, each corner's offset from the first worked out
        // once for the two triangles it is in.
        const QPointF& o = points[0];
        double bx = points[1].x() - o.x();
        double by = points[1].y() - o.y();
        for (std::size_t t = 2; t < count; ++t) {
            const double cx = points[t].x() - o.x();
            const double cy = points[t].y() - o.y();
            const double area = bx * cy - cx * by;
            if (!std::isfinite(area))
                return false;
            if (area != 0.0) {
                if (sign == 0.0)
                    sign = area > 0.0 ? 1.0 : -1.0;
                else if (!(sign * area > 0.0))
                    return false;
            }
            bx = cx;
            by = cy;
        }
        first = sign;
    } else {
        for (std::size_t t = 0; t + 2 < count; ++t) {
            const double area = SignedArea(points[t], points[t + 1], points[t + 2]);
            if (!std::isfinite(area))
                return false;
            if (area != 0.0) {
                if (sign == 0.0) {
                    sign = area > 0.0 ? 1.0 : -1.0;
                    first = t % 2 == 0 ? sign : -sign;
                } else if (!(sign * area > 0.0)) {
                    return false;
                }
            }
            sign = -sign;
        }
    }
    if (first == 0.0)
        return false;
    // A fan's outline turns as its first triangle is listed, a strip's the
    // other way: each listed in the order that turns it as AddTriangle does.
    outline.resize(count);
    QPointF* out = outline.data();
    const bool forward = (first > 0.0) == fan;
    if (fan) {
        if (forward)
            std::copy(points, points + count, out);
        else
            std::reverse_copy(points, points + count, out);
    } else {
        // Down the odd side and up the even side, the last point of an odd
        // count at the end; backwards, that point first, down the even side
        // and up the odd side.
        const std::size_t even = count & ~std::size_t(1);
        if (forward) {
            for (std::size_t i = even - 1; i < even; i -= 2)
                *out++ = points[i];
            for (std::size_t i = 0; i < even; i += 2)
                *out++ = points[i];
            if (even != count)
                *out++ = points[count - 1];
        } else {
            if (even != count)
                *out++ = points[count - 1];
            for (std::size_t i = even - 2; i < even; i -= 2)
                *out++ = points[i];
            for (std::size_t i = 1; i < even; i += 2)
                *out++ = points[i];
        }
    }
    return true;
}

// A list's triangles, each turning one way, gathered into groups whose
// smoothed pixels cannot meet: each triangle's device bounds rounded out to
// whole pixels, and a pixel more, meet no other group's. A group filled on
// its own (a lone triangle as a polygon) then paints the pixels filling all
// the triangles as one shape paints, without the painter sweeping the empty
// space between scattered groups. Triangles whose bounds meet share a group;
// past kMaxGroups groups all are filled as one shape.
class TriangleGroups
{
public:
    static constexpr int kMaxGroups = 16;

    void Clear()
    {
        m_corners.clear();
        m_group.clear();
        m_boxes.clear();
        m_parent.clear();
        m_one = false;
    }

    // Adds the triangle as AddTriangle does. False, adding nothing, for a
    // triangle of no area or with a corner that is not finite.
    bool Add(const QPointF* c)
    {
        const double area = SignedArea(c[0], c[1], c[2]);
        if (!std::isfinite(area) || area == 0.0)
            return false;
        m_corners.push_back(c[0]);
        m_corners.push_back(c[area > 0.0 ? 1 : 2]);
        m_corners.push_back(c[area > 0.0 ? 2 : 1]);
        if (m_one) {
            m_group.push_back(0);
            return true;
        }
        const Box box {std::floor(std::min({c[0].x(), c[1].x(), c[2].x()})) - 1.0,
            std::floor(std::min({c[0].y(), c[1].y(), c[2].y()})) - 1.0,
            std::ceil(std::max({c[0].x(), c[1].x(), c[2].x()})) + 1.0,
            std::ceil(std::max({c[0].y(), c[1].y(), c[2].y()})) + 1.0};
        // The groups met, the first taking the others in.
        int joined = -1;
        for (int g = 0; g < int(m_boxes.size()); ++g) {
            Box& b = m_boxes[std::size_t(g)];
            if (m_parent[std::size_t(g)] != g || b.x0 > box.x1 || box.x0 > b.x1 || b.y0 > box.y1 || box.y0 > b.y1)
                continue;
            if (joined < 0) {
                joined = g;
                continue;
            }
            m_parent[std::size_t(g)] = joined;
            Grow(m_boxes[std::size_t(joined)], b);
        }
        if (joined < 0) {
            if (int(m_boxes.size()) == kMaxGroups) {
                m_one = true;
                m_group.push_back(0);
                return true;
            }
            joined = int(m_boxes.size());
            m_boxes.push_back(box);
            m_parent.push_back(joined);
        } else {
            Grow(m_boxes[std::size_t(joined)], box);
        }
        m_group.push_back(joined);
        return true;
    }

    // Fills the triangles added, group by group: fillPath(path) for a group
    // of several, built in `path`, fillTriangle(corners) for a lone one.
    // Clears the groups.
    template<class FillPath, class FillTriangle>
    void Fill(QPainterPath& path, FillPath&& fillPath, FillTriangle&& fillTriangle)
    {
        const std::size_t count = m_group.size();
        if (count == 0)
            return;
        // The group a triangle's group was taken into.
        const auto root = [&](int g) {
            while (m_parent[std::size_t(g)] != g)
                g = m_parent[std::size_t(g)];
            return g;
        };
        int roots = 0;
        if (!m_one)
            for (std::size_t g = 0; g < m_parent.size(); ++g)
                roots += m_parent[g] == int(g);
        if (m_one || roots == 1) {
            FillGroup(path, fillPath, fillTriangle, -1);
        } else {
            for (std::size_t t = 0; t < count; ++t)
                m_group[t] = root(m_group[t]);
            for (std::size_t g = 0; g < m_parent.size(); ++g)
                if (m_parent[g] == int(g))
                    FillGroup(path, fillPath, fillTriangle, int(g));
        }
        Clear();
    }

private:
    struct Box
    {
        double x0, y0, x1, y1;
    };

    static void Grow(Box& into, const Box& b)
    {
        into.x0 = std::min(into.x0, b.x0);
        into.y0 = std::min(into.y0, b.y0);
        into.x1 = std::max(into.x1, b.x1);
        into.y1 = std::max(into.y1, b.y1);
    }

    // Fills the triangles of the group (all of them for -1).
    template<class FillPath, class FillTriangle>
    void FillGroup(QPainterPath& path, FillPath& fillPath, FillTriangle& fillTriangle, int group)
    {
        std::size_t first = m_group.size();
        std::size_t members = 0;
        for (std::size_t t = 0; t < m_group.size(); ++t)
            if (group < 0 || m_group[t] == group) {
                first = std::min(first, t);
                ++members;
            }
        if (members == 1) {
            fillTriangle(&m_corners[3 * first]);
            return;
        }
        path.clear();
        path.setFillRule(Qt::WindingFill);
        for (std::size_t t = first; t < m_group.size(); ++t)
            if (group < 0 || m_group[t] == group) {
                path.moveTo(m_corners[3 * t]);
                path.lineTo(m_corners[3 * t + 1]);
                path.lineTo(m_corners[3 * t + 2]);
                path.closeSubpath();
            }
        fillPath(path);
    }

    std::vector<QPointF> m_corners;
    std::vector<int> m_group;
    std::vector<Box> m_boxes;
    std::vector<int> m_parent;
    bool m_one = false;
};

} // namespace VS_PaintedPixels
