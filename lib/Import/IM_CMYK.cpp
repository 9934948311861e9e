/*
 * Turns ink amounts into an opaque colour by subtracting them from 255, with black taken off
 * first.
 */
#include "IM_CMYK.h"

namespace {

uint8_t imcmykChannel(uint8_t ink, int left)
{
    // With black 55, 200 is left: ink 50 gives 150, ink 220 gives 0.
    return ink > left ? 0 : uint8_t(left - ink);
}

} // namespace

CM_Rgba IM_CMYK::CmykToRgba() const
{
    if (m_black == 0)
        return CM_Rgba(uint8_t(255 - m_cyan), uint8_t(255 - m_magenta), uint8_t(255 - m_yellow), 255);
    if (m_black == 255)
        return CM_Rgba(0, 0, 0, 255);
    const int left = 255 - m_black;
    return CM_Rgba(imcmykChannel(m_cyan, left), imcmykChannel(m_magenta, left), imcmykChannel(m_yellow, left), 255);
}
