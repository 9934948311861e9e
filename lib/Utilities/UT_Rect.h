#pragma once

#include "UT_Point.h"

#include <cstdint>

// An integer rectangle: the top-left corner (left, top) and the bottom-right
// corner (right, bottom). The right and bottom edges belong to the rectangle
// for the point test but not for emptiness and intersection. A rectangle
// whose right is less than its left (or bottom less than top) stays inverted
// until normalised. Arithmetic saturates at the 32-bit range instead of
// wrapping.
class UT_Rect
{
public:
    UT_Rect() = default;
    UT_Rect(int left_, int top_, int right_, int bottom_) noexcept
        : left(left_)
        , top(top_)
        , right(right_)
        , bottom(bottom_)
    { }
    // The corners as given, not normalised.
    UT_Rect(const UT_Point& topLeft, const UT_Point& bottomRight) noexcept
        : left(topLeft.x)
        , top(topLeft.y)
        , right(bottomRight.x)
        , bottom(bottomRight.y)
    { }

    void SetRect(int left_, int top_, int right_, int bottom_) noexcept;
    // Right becomes left and bottom becomes top.
    UT_Rect& SetRectEmpty() noexcept;
    // Moves the top-left corner to (x, y), keeping width and height.
    void SetPosition(int x, int y) noexcept;
    UT_Rect& OffsetRect(int dx, int dy) noexcept;
    UT_Rect& InflateRect(int dx, int dy) noexcept;
    UT_Rect& DeflateRect(int dx, int dy) noexcept;
    UT_Rect& NormalizeRect() noexcept;

    // True when right equals left or bottom equals top (an inverted
    // rectangle is not empty).
    bool IsEmpty() const noexcept { return right == left || bottom == top; }
    // All four sides inclusive.
    bool PtInRect(const UT_Point& p) const noexcept
    {
        return left <= p.x && p.x <= right && top <= p.y && p.y <= bottom;
    }
    // Each coordinate halved toward zero.
    UT_Point CenterPoint() const noexcept;

    // A copy of `other` when this rectangle is empty; otherwise the smallest
    // left and top and the largest right and bottom of both (`other` taken as
    // it is, empty or not).
    UT_Rect Union(const UT_Rect& other) const noexcept;
    // The overlap, or (0, 0, 0, 0) when it has no area.
    UT_Rect Intersect(const UT_Rect& other) const noexcept;
    // Sets this rectangle to the overlap of `a` and `b`, even when that has
    // no area, and returns whether it has area.
    bool IntersectRect(const UT_Rect& a, const UT_Rect& b) noexcept;

    friend bool operator==(const UT_Rect& a, const UT_Rect& b) noexcept = default;

    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// The rectangle (x, y, x + width, y + height).
UT_Rect UT_RectWithSize(int x, int y, int width, int height) noexcept;
