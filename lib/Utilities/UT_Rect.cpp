/*
 * Forms integer rectangle geometry in 64 bits and clamps each computed sum to the 32-bit range, so
 * an edge pushed too far sticks at the limit instead of wrapping round. Corners are stored as
 * given; putting an inverted rectangle in order is left to NormalizeRect. Several mutators return
 * the object so that calls can be chained.
 */
#include "UT_Rect.h"

#include <algorithm>
#include <limits>

namespace {

int32_t Saturate(int64_t v)
{
    return static_cast<int32_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// The 64-bit `b` widens the sum before it is clamped: Add(2147483000, 1000) reaches 2147484000 and
// returns 2147483647.
int32_t Add(int32_t a, int64_t b)
{
    return Saturate(a + b);
}

} // namespace

void UT_Rect::SetRect(int left_, int top_, int right_, int bottom_) noexcept
{
    left = left_;
    top = top_;
    right = right_;
    bottom = bottom_;
}

UT_Rect& UT_Rect::SetRectEmpty() noexcept
{
    right = left;
    bottom = top;
    return *this;
}

void UT_Rect::SetPosition(int x, int y) noexcept
{
    // Both extents are read before the corner moves, and in 64 bits because right - left can
    // exceed an int32_t.
    const int64_t width = int64_t {right} - left;
    const int64_t height = int64_t {bottom} - top;
    left = x;
    top = y;
    right = Add(left, width);
    bottom = Add(top, height);
}

UT_Rect& UT_Rect::OffsetRect(int dx, int dy) noexcept
{
    // Edges clamp separately, so a rectangle pushed against the limit gets narrower or flatter.
    left = Add(left, dx);
    right = Add(right, dx);
    top = Add(top, dy);
    bottom = Add(bottom, dy);
    return *this;
}

UT_Rect& UT_Rect::InflateRect(int dx, int dy) noexcept
{
    // Widened before negating, since -INT_MIN does not fit an int.
    left = Add(left, -int64_t {dx});
    top = Add(top, -int64_t {dy});
    right = Add(right, dx);
    bottom = Add(bottom, dy);
    return *this;
}

UT_Rect& UT_Rect::DeflateRect(int dx, int dy) noexcept
{
    left = Add(left, dx);
    top = Add(top, dy);
    right = Add(right, -int64_t {dx});
    bottom = Add(bottom, -int64_t {dy});
    return *this;
}

UT_Rect& UT_Rect::NormalizeRect() noexcept
{
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
    return *this;
}

UT_Point UT_Rect::CenterPoint() const noexcept
{
    // In 64 bits the sum cannot overflow; the half always fits again.
    return UT_Point(
        static_cast<int32_t>((int64_t {left} + right) / 2), static_cast<int32_t>((int64_t {top} + bottom) / 2));
}

UT_Rect UT_Rect::Union(const UT_Rect& other) const noexcept
{
    if (IsEmpty())
        return other;
    return UT_Rect(std::min(left, other.left), std::min(top, other.top), std::max(right, other.right),
        std::max(bottom, other.bottom));
}

UT_Rect UT_Rect::Intersect(const UT_Rect& other) const noexcept
{
    UT_Rect result;
    // Disjoint inputs leave inverted corners in `result`: (0, 0, 10, 10) and (20, 0, 30, 10) give
    // left 20 and right 10.
    if (!result.IntersectRect(*this, other))
        return UT_Rect();
    return result;
}

bool UT_Rect::IntersectRect(const UT_Rect& a, const UT_Rect& b) noexcept
{
    // The arguments are computed before SetRect stores them, so `a` or `b` may be this rectangle.
    SetRect(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom));
    return right > left && bottom > top;
}

UT_Rect UT_RectWithSize(int x, int y, int width, int height) noexcept
{
    return UT_Rect(x, y, Add(x, width), Add(y, height));
}
