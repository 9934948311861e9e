#pragma once

#include "VS_Vector.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>

// The integer rules the picking and vectorisation canvases draw by: vertices
// truncated to pixels, triangles as half-open rows of spans with both ends
// included, and one-pixel Bresenham lines with both end points.
namespace VS_ScanConvert {

// Pixel coordinates are kept within this many pixels of the origin: far
// enough out that nothing on a canvas changes, near enough that every
// difference, error term and walk stays a small 32-bit integer.
constexpr float kCoordinateLimit = 1048576.0f;

struct Point
{
    int32_t x = 0;
    int32_t y = 0;
};

// The pixel of a transformed vertex: x and y clamped and truncated toward
// zero. False for a coordinate that is not a number.
inline bool ToPixel(const VS_Vector& v, Point& p)
{
    if (std::isnan(v.m_x) || std::isnan(v.m_y))
        return false;
    const auto clampTrunc = [](float c) {
        if (c > kCoordinateLimit)
            c = kCoordinateLimit;
        else if (c < -kCoordinateLimit)
            c = -kCoordinateLimit;
        return int32_t(c);
    };
    p.x = clampTrunc(v.m_x);
    p.y = clampTrunc(v.m_y);
    return true;
}

// One slot of the edge table: dy < 0 marks a free slot. x moves by |dx| / dy
// pixels a row; the error term carries the remainder. The quotient and the
// remainder are kept so that a step needs no division.
struct Edge
{
    int32_t endRow = 0;
    int32_t x = 0;
    int32_t startRow = 0;
    int32_t dx = 0;
    int32_t dy = -1;
    int32_t error = 0;
    int32_t remainder = 0; // |dx| % dy
    int32_t quotientTimesDy = 0; // |dx| - remainder
    int32_t signedQuotient = 0; // |dx| / dy with the sign of dx
    int32_t sign = 0; // -1 or 1

    // The edge from top to bottom (top.y < bottom.y), at its first row.
    void Start(Point top, Point bottom)
    {
        endRow = bottom.y;
        x = top.x;
        startRow = top.y;
        dx = bottom.x - top.x;
        dy = bottom.y - top.y;
        error = dy;
        remainder = std::abs(dx) % dy;
        quotientTimesDy = std::abs(dx) - remainder;
        sign = dx < 0 ? -1 : 1;
        signedQuotient = sign * (std::abs(dx) / dy);
    }

    // Adds |dx| to the error (kept within 0..dy) and moves x by whole
    // pixels once the error exceeds dy: the error becomes error % dy and x
    // moves by error / dy. Written with the quotient and remainder above,
    // which gives the same moves and errors.
    void Step()
    {
        // Branch-free: whether a row moves depends on the slope and is hard
        // to predict.
        const int32_t t = error + remainder;
        const int32_t whole = t + quotientTimesDy;
        const int32_t moved = -int32_t(whole > dy);
        const int32_t carry = -int32_t(t >= dy);
        x += moved & (signedQuotient + (carry & sign));
        error = (moved & (t - (carry & dy))) | (~moved & whole);
    }

    // Takes a freshly started edge `rows` rows down at once: the x and error
    // that as many calls to Step() leave. After k steps the error plus dy
    // times the distance moved is dy + k |dx|, and the error stays within
    // 0..dy: it reaches dy (no move on that row) only when k |dx| is a
    // multiple of dy and the step could not move, which is every such row
    // of an edge steeper than 45 degrees and every second row of one at 45.
    void Advance(int32_t rows)
    {
        if (rows <= 0)
            return;
        const int64_t adx = std::abs(int64_t(dx));
        const int64_t run = int64_t(rows) * adx;
        // Nearly always within 32 bits, where dividing is much quicker.
        const auto quotient = [this](int64_t value) {
            return value <= int64_t(UINT32_MAX) ? int64_t(uint32_t(value) / uint32_t(dy)) : value / dy;
        };
        int64_t moved;
        if (adx < dy)
            moved = quotient(run + dy - 1);
        else if (adx > dy)
            moved = 1 + quotient(run);
        else
            moved = rows + (rows & 1);
        x += int32_t(sign * moved);
        error = int32_t(dy + run - moved * dy);
    }
};

// The edge table of one triangle: three slots and the rows they span.
struct EdgeTable
{
    Edge edges[3];
    int32_t lowestStart = INT32_MAX;
    int32_t highestEnd = INT32_MIN;

    void Reset()
    {
        for (Edge& e : edges)
            e.dy = -1;
        lowestStart = INT32_MAX;
        highestEnd = INT32_MIN;
    }

    // Inserts the edge a-b into the first free slot. With clipTop an edge
    // wholly above row 0 is left out and one crossing it starts at row 0.
    void Insert(Point a, Point b, bool clipTop)
    {
        if (a.y == b.y)
            return;
        if (a.y > b.y)
            std::swap(a, b);
        if (clipTop) {
            if (b.y < 0)
                return;
            if (a.y < 0) {
                const double t = double(a.y) / double(a.y - b.y);
                a.x += int32_t(std::floor(t * double(b.x - a.x) + 0.5));
                a.y = 0;
                if (a.y == b.y)
                    return;
            }
        }
        for (Edge& e : edges) {
            if (e.dy >= 0)
                continue;
            e.Start(a, b);
            lowestStart = std::min(lowestStart, e.startRow);
            highestEnd = std::max(highestEnd, e.endRow);
            return;
        }
    }
};

// Scan-converts the triangle a, b, c into spans(row, x0, x1) over rows
// below `height`; rows are half-open. With clipTop the edges are clipped at
// row 0 and scanning starts there; without it the edges are stepped from
// their own first row and spans above row 0 are still handed out (the
// caller clips them).
template <class SpanFn>
void Triangle(EdgeTable& table, Point a, Point b, Point c, int32_t height, bool clipTop, SpanFn&& span)
{
    table.Reset();
    table.Insert(a, b, clipTop);
    table.Insert(b, c, clipTop);
    table.Insert(c, a, clipTop);
    if (table.highestEnd < 0 || table.lowestStart >= height)
        return;
    // Edges join the two active slots, in slot order, on their first row
    // and leave them on their end row; every other row steps them. Between
    // two such rows nothing changes, so the rows in between are a tight run.
    Edge* active[2] = {nullptr, nullptr};
    int32_t y = clipTop ? std::max(table.lowestStart, 0) : table.lowestStart;
    const int32_t lastRow = std::min(table.highestEnd, height);
    while (y < lastRow) {
        for (Edge& e : table.edges) {
            if (e.dy < 0 || e.startRow != y)
                continue;
            if (!active[0])
                active[0] = &e;
            else if (!active[1])
                active[1] = &e;
        }
        // The run ends where an active edge ends or a waiting one starts.
        int32_t runEnd = lastRow;
        for (const Edge& e : table.edges) {
            if (e.dy < 0)
                continue;
            if (e.startRow > y)
                runEnd = std::min(runEnd, e.startRow);
            else if (&e == active[0] || &e == active[1])
                runEnd = std::min(runEnd, e.endRow);
        }
        if (active[0] && active[1]) {
            // Stepped in copies so that the span function cannot make the
            // compiler reload them every row.
            Edge e0 = *active[0];
            Edge e1 = *active[1];
            for (;;) {
                span(y, e0.x, e1.x);
                if (++y == runEnd)
                    break;
                e0.Step();
                e1.Step();
            }
            *active[0] = e0;
            *active[1] = e1;
        } else if (active[0]) {
            Edge e0 = *active[0];
            for (;;) {
                span(y, e0.x, e0.x);
                if (++y == runEnd)
                    break;
                e0.Step();
            }
            *active[0] = e0;
        } else {
            y = runEnd;
        }
        for (int i = 1; i >= 0; --i) {
            if (active[i] && active[i]->endRow == y) {
                if (i == 0) {
                    active[0] = active[1];
                    active[1] = nullptr;
                } else {
                    active[1] = nullptr;
                }
            }
        }
        if (active[0])
            active[0]->Step();
        if (active[1])
            active[1]->Step();
    }
}

// Pixels this far outside an image are still walked exactly.
constexpr int32_t kExactMargin = 4096;

// Cuts the segment a-b to the box of the image of width x height widened by
// kExactMargin, when an end lies outside it, so that a walk along it stays
// short. False when nothing of it is inside the box.
inline bool ClipToMargin(Point& a, Point& b, int32_t width, int32_t height)
{
    const double x0 = -double(kExactMargin), y0 = -double(kExactMargin);
    const double x1 = double(width) + kExactMargin, y1 = double(height) + kExactMargin;
    const auto inside = [&](const Point& p) { return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1; };
    if (inside(a) && inside(b))
        return true;
    double t0 = 0.0, t1 = 1.0;
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    const auto cut = [&](double p, double q) {
        if (p == 0.0)
            return q >= 0.0;
        const double r = q / p;
        if (p < 0.0) {
            if (r > t1)
                return false;
            t0 = std::max(t0, r);
        } else {
            if (r < t0)
                return false;
            t1 = std::min(t1, r);
        }
        return true;
    };
    if (!cut(-dx, a.x - x0) || !cut(dx, x1 - a.x) || !cut(-dy, a.y - y0) || !cut(dy, y1 - a.y))
        return false;
    const Point from {int32_t(std::lround(a.x + t0 * dx)), int32_t(std::lround(a.y + t0 * dy))};
    const Point to {int32_t(std::lround(a.x + t1 * dx)), int32_t(std::lround(a.y + t1 * dy))};
    a = from;
    b = to;
    return true;
}

// A one-pixel line from a to b, both end points included: pixel(x, y) for
// each pixel on it, from the end with the smaller row.
template <class PixelFn> void Line(Point a, Point b, PixelFn&& pixel)
{
    if (a.y > b.y)
        std::swap(a, b);
    const int32_t dx = b.x - a.x;
    const int32_t dy = b.y - a.y;
    const int32_t sx = dx < 0 ? -1 : 1;
    const int32_t adx = std::abs(dx);
    int32_t x = a.x;
    int32_t y = a.y;
    if (dy < adx) {
        int32_t d = 2 * dy - adx;
        for (;;) {
            pixel(x, y);
            if (x == b.x)
                break;
            if (d > 0) {
                ++y;
                d += 2 * (dy - adx);
            } else {
                d += 2 * dy;
            }
            x += sx;
        }
    } else {
        int32_t d = 2 * adx - dy;
        for (;;) {
            pixel(x, y);
            if (y == b.y)
                break;
            if (d > 0) {
                x += sx;
                d += 2 * (adx - dy);
            } else {
                d += 2 * adx;
            }
            ++y;
        }
    }
}

} // namespace VS_ScanConvert
