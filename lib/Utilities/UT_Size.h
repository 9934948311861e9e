#pragma once

#include <cstdint>

// An integer width and height (pixels).
struct UT_Size
{
    UT_Size() = default;
    UT_Size(int w, int h) noexcept
        : width(w)
        , height(h)
    { }

    friend bool operator==(const UT_Size& a, const UT_Size& b) noexcept = default;

    int32_t width = 0;
    int32_t height = 0;
};
