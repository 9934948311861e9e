#pragma once

#include "CM_Rgba.h"

#include <cstddef>
#include <cstdint>

// Conversions between packed RGB colours (red in bits 0-7, green 8-15, blue
// 16-23) and hue-based models, in single precision. Inputs ignore bits
// 24-31; outputs leave them 0. Pure functions, callable from any thread.

// Hue in degrees (0 up to 360), saturation and value 0 to 1.
struct HSV
{
    float hue = 0.0f;
    float saturation = 0.0f;
    float value = 0.0f;
};

// Hue in degrees (0 up to 360), saturation and lightness 0 to 1.
struct HLS
{
    float hue = 0.0f;
    float saturation = 0.0f;
    float lightness = 0.0f;
};

// `colour` composed over the opaque `base` by the colour's alpha; each
// product is truncated on its own before the two are added.
void BlendColor(const uint32_t& base, const CM_Rgba& colour, uint32_t& result);
// BlendColor of each of `count` colours over the one base, into `results`.
void BlendColors(uint32_t base, const CM_Rgba* colours, size_t count, uint32_t* results);
// Hues of 420 degrees or more give black.
void HSVtoRGB(const HSV& hsv, uint32_t& result);
void RGBtoHSV(uint32_t colour, HSV& result);
void RGBtoHLS(uint32_t colour, HLS& result);
