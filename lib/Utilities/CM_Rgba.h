#pragma once

#include <cstdint>

// One colour of the colour model: four 8-bit channels, red, green, blue and
// alpha in that order (alpha 255 is opaque). It sits this low because the
// colour-space helpers blend with it; its stream operators live with the
// colour model.
struct CM_Rgba
{
    constexpr CM_Rgba() = default;
    constexpr CM_Rgba(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha)
        : m_red(red)
        , m_green(green)
        , m_blue(blue)
        , m_alpha(alpha)
    { }

    // Red in bits 0-7, green 8-15, blue 16-23, alpha 24-31.
    constexpr uint32_t Packed() const
    {
        return uint32_t(m_red) | uint32_t(m_green) << 8 | uint32_t(m_blue) << 16 | uint32_t(m_alpha) << 24;
    }

    friend constexpr bool operator==(const CM_Rgba& a, const CM_Rgba& b) = default;

    uint8_t m_red = 0;
    uint8_t m_green = 0;
    uint8_t m_blue = 0;
    uint8_t m_alpha = 255;
};
