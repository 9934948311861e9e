#pragma once

#include "CM_Rgba.h"

#include <cstdint>

class QColor;

// The canvas colour: red, green, blue, alpha, in that order.
struct VS_RGBA
{
    constexpr VS_RGBA() = default;
    constexpr VS_RGBA(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
        : m_red(r)
        , m_green(g)
        , m_blue(b)
        , m_alpha(a)
    { }
    constexpr VS_RGBA(const CM_Rgba& c)
        : VS_RGBA(c.m_red, c.m_green, c.m_blue, c.m_alpha)
    { }
    // A packed colour as the drawing code passes it (COLORREF): red in the
    // lowest byte, then green and blue; the top byte is not alpha, so the
    // colour is opaque.
    explicit constexpr VS_RGBA(uint32_t value)
        : VS_RGBA(static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16), 255)
    { }

    // Alpha in the top byte, then blue, green and red: the four bytes read
    // as one little-endian value.
    constexpr uint32_t Packed() const
    {
        return uint32_t(m_red) | uint32_t(m_green) << 8 | uint32_t(m_blue) << 16 | uint32_t(m_alpha) << 24;
    }

    // Conversions with the toolkit; the alpha of a QRgb or QColor is dropped.
    static uint32_t QRgbToCOLORREF(const uint32_t& rgb);
    static uint32_t QColorToCOLORREF(const QColor& colour);
    static QColor COLORREFToQColor(uint32_t colorref);
    static VS_RGBA QColorToVS_RGBA(const QColor& colour);

    friend constexpr bool operator==(const VS_RGBA&, const VS_RGBA&) = default;

    uint8_t m_red = 0;
    uint8_t m_green = 0;
    uint8_t m_blue = 0;
    uint8_t m_alpha = 255;
};

// Red and blue exchanged.
constexpr VS_RGBA SwapColor(const VS_RGBA& c)
{
    return VS_RGBA(c.m_blue, c.m_green, c.m_red, c.m_alpha);
}
