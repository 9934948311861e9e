#pragma once

#include "VS_RGBA.h"

struct SR_Colour;

// A plain colour: channels 0 to 255, alpha 0 to 1, in the renderer's order.
struct SR_ColourNonPreMul
{
    float m_blue = 0.0f;
    float m_green = 0.0f;
    float m_red = 0.0f;
    float m_alpha = 0.0f;

    constexpr SR_ColourNonPreMul() = default;
    constexpr SR_ColourNonPreMul(float red, float green, float blue, float alpha)
        : m_blue(blue)
        , m_green(green)
        , m_red(red)
        , m_alpha(alpha)
    { }
    explicit SR_ColourNonPreMul(const VS_RGBA& c)
        : SR_ColourNonPreMul(c.m_red, c.m_green, c.m_blue, c.m_alpha / 255.0f)
    { }
};

// A premultiplied colour: channels 0 to 255 already multiplied by alpha,
// alpha 0 to 1.
struct SR_Colour
{
    float m_blue = 0.0f;
    float m_green = 0.0f;
    float m_red = 0.0f;
    float m_alpha = 0.0f;

    constexpr SR_Colour() = default;
    constexpr SR_Colour(float red, float green, float blue, float alpha)
        : m_blue(blue)
        , m_green(green)
        , m_red(red)
        , m_alpha(alpha)
    { }
    explicit SR_Colour(const VS_RGBA& c)
        : SR_Colour(SR_ColourNonPreMul(c))
    { }
    explicit SR_Colour(const SR_ColourNonPreMul& c)
        : SR_Colour(c.m_red * c.m_alpha, c.m_green * c.m_alpha, c.m_blue * c.m_alpha, c.m_alpha)
    { }
};

// out := a + (b - a) x f for every channel and the alpha.
inline void Mix(const SR_ColourNonPreMul& a, const SR_ColourNonPreMul& b, float f, SR_ColourNonPreMul& out)
{
    out.m_blue = a.m_blue + (b.m_blue - a.m_blue) * f;
    out.m_green = a.m_green + (b.m_green - a.m_green) * f;
    out.m_red = a.m_red + (b.m_red - a.m_red) * f;
    out.m_alpha = a.m_alpha + (b.m_alpha - a.m_alpha) * f;
}
