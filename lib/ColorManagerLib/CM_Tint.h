#pragma once

#include "CM_Rgba.h"
#include "CM_StylizedColor.h"

#include <cstdint>

// Tints recolour a whole palette: CM_Palette::Tint walks an untouched copy
// of the palette (the source) together with the palette being changed and
// calls one of the functions below for each pair of entries. Each function
// reads the source entry's markers of the style and writes the new colours
// into the destination entry's markers of the same place (positions, marker
// ids, names and the other styles stay). Textures are never tinted.

// RGB offsets of a tint, added to red, green and blue. Plain words, so that
// the two kinds of offsets can share their place in CM_TintOffsetParam:
// initialise with {}.
struct CM_TintRgbParam
{
    int32_t m_red;
    int32_t m_green;
    int32_t m_blue;
};

// HSV offsets of a tint: hue in degrees, saturation and value as fractions.
struct CM_TintHsvParam
{
    float m_hue;
    float m_saturation;
    float m_value;
};

// What the tint dialog sets: six 32-bit words, the last three read as RGB
// or as HSV offsets by the mode.
struct CM_TintOffsetParam
{
    enum Mode : int32_t
    {
        kRgb = 0,
        // Any non-zero mode is read as HSV.
        kHsv = 1,
    };

    int32_t m_alphaOffset = 0;
    // Every offset is multiplied by it (the dialog's slider divided by 100).
    float m_amount = 1.0f;
    int32_t m_mode = kRgb;
    // The member the mode names is the one read.
    union {
        CM_TintRgbParam m_rgb {};
        CM_TintHsvParam m_hsv;
    };
};
static_assert(sizeof(CM_TintOffsetParam) == 24);

// One channel blended toward `tintChannel` by `percentage` (normally 0 to
// 100): each part is rounded down on its own, so 255 toward 255 at 33 %
// gives 84 + 170 = 254. Sums from 256 give 255.
uint8_t Blend(uint8_t tintChannel, uint8_t channel, int32_t percentage);

// Blends every marker's red, green, blue and alpha toward one colour.
class CM_TintBlendFunc
{
public:
    // `flag` is handed on to CM_Color::ModifyColorMarker: true for the
    // accepted, final application, false for previews.
    CM_TintBlendFunc(const CM_Rgba& colour, int32_t percentage, bool flag);

    void operator()(const CM_StylizedColor& source, const CM_StylizedColor& destination) const;

    CM_Rgba GetRgbaColor(const CM_Rgba& colour) const;

    CM_Rgba m_color;
    int32_t m_percentage;
    bool m_flag;
};

// Shifts every marker by the offsets of the parameter, in RGB or in HSV;
// alpha always takes the alpha offset.
class CM_TintOffsetFunc : public CM_TintOffsetParam
{
public:
    CM_TintOffsetFunc() = default;
    CM_TintOffsetFunc(const CM_TintOffsetParam& param, bool flag);

    void operator()(const CM_StylizedColor& source, const CM_StylizedColor& destination) const;

    // Applies the offsets to one colour in place.
    void GetRgbaColor(CM_Rgba& colour) const;

    bool m_flag = false;
};
