#pragma once

#include <cstdint>

// An integer point of the user-interface and bitmap code (pixels).
struct UT_Point
{
    UT_Point() = default;
    UT_Point(int x_, int y_) noexcept
        : x(x_)
        , y(y_)
    { }

    friend bool operator==(const UT_Point& a, const UT_Point& b) noexcept = default;

    int32_t x = 0;
    int32_t y = 0;
};
