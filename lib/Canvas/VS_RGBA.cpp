/*
 * Converts colours between Qt's types and the canvas's packed and four-byte forms, channel by
 * channel.
 */
#include "VS_RGBA.h"

#include <QColor>

uint32_t VS_RGBA::QRgbToCOLORREF(const uint32_t& rgb)
{
    // For example, 0xff102030 becomes 0x00302010: red moves to the lowest byte and the top byte
    // stays zero.
    return uint32_t(qRed(rgb)) | uint32_t(qGreen(rgb)) << 8 | uint32_t(qBlue(rgb)) << 16;
}

uint32_t VS_RGBA::QColorToCOLORREF(const QColor& colour)
{
    return uint32_t(colour.red()) | uint32_t(colour.green()) << 8 | uint32_t(colour.blue()) << 16;
}

QColor VS_RGBA::COLORREFToQColor(uint32_t colorref)
{
    QColor colour;
    colour.setRgb(int(colorref & 0xff), int(colorref >> 8 & 0xff), int(colorref >> 16 & 0xff), 255);
    return colour;
}

VS_RGBA VS_RGBA::QColorToVS_RGBA(const QColor& colour)
{
    return VS_RGBA(uint8_t(colour.red()), uint8_t(colour.green()), uint8_t(colour.blue()), 255);
}
