#pragma once

#include "CM_Rgba.h"

#include <cstdint>

// A colour as printing files give it: cyan, magenta, yellow and black
// amounts, 0 to 255 each.
class IM_CMYK
{
public:
    IM_CMYK() = default;
    IM_CMYK(uint8_t cyan, uint8_t magenta, uint8_t yellow, uint8_t black)
        : m_cyan(cyan)
        , m_magenta(magenta)
        , m_yellow(yellow)
        , m_black(black)
    { }
    virtual ~IM_CMYK() = default;
    IM_CMYK(const IM_CMYK&) = default;
    IM_CMYK& operator=(const IM_CMYK&) = default;

    bool operator==(const IM_CMYK& other) const
    {
        return m_cyan == other.m_cyan && m_magenta == other.m_magenta && m_yellow == other.m_yellow
            && m_black == other.m_black;
    }
    bool operator!=(const IM_CMYK& other) const { return !(*this == other); }

    // The opaque screen colour: the black amount darkens every channel
    // alike and each ink takes its complement away from what is left.
    CM_Rgba CmykToRgba() const;

    uint8_t m_cyan = 0;
    uint8_t m_magenta = 0;
    uint8_t m_yellow = 0;
    uint8_t m_black = 0;
};
