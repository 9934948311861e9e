/*
 * Recolours and shades images in place, working directly on the bytes of each row. Both public
 * functions first check the formats and get the channel positions from ChannelOffsets, then walk
 * the pixels four bytes at a time and write only the three colour bytes. Fading looks its new
 * levels up in a table built once per call; blending computes each pixel from the mask byte at the
 * same position.
 */
#include "GUT_ImageFilters.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <QImage>

namespace {

// Byte offsets of red, green and blue in a pixel of a 32-bit format with
// 8-bit channels; false for the other 32-bit formats (10-bit channels).
bool ChannelOffsets(QImage::Format format, int& red, int& green, int& blue)
{
    switch (format) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        // A native 0xAARRGGBB word.
        if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN)
            red = 2, green = 1, blue = 0;
        else
            red = 1, green = 2, blue = 3;
        return true;
    case QImage::Format_RGBX8888:
    case QImage::Format_RGBA8888:
    case QImage::Format_RGBA8888_Premultiplied:
        red = 0, green = 1, blue = 2;
        return true;
    default:
        return false;
    }
}

uint8_t ToByte(double value)
{
    // The cast cuts off any fraction, so callers that need rounding add 0.5 and take the floor
    // first.
    return static_cast<uint8_t>(std::clamp(value, 0.0, 255.0));
}

// The new grey level for grey level e on the curve through black, c1 at 64,
// c2 at 191 and white.
int FadeLevel(int e, int c1, int c2)
{
    // Three straight lines that meet at the given colours: e = 64 gives c1 in the first and would
    // in the last, e = 191 gives c2, and 0 and 255 stay fixed. With c1 = 100, level 32 becomes 50.
    double m;
    if (e <= 64)
        m = std::floor(c1 * e / 64.0 + 0.5);
    else if (e >= 191)
        m = std::floor((255 - c2) / 64.0 * e + (c2 - 191) * 255 / 64.0 + 0.5);
    else
        m = std::floor((c2 - c1) / 127.0 * e + (191 * c1 - 64 * c2) / 127.0 + 0.5);
    return ToByte(m);
}

uint8_t FadeChannel(int channel, int e, int m)
{
    const int excess = channel - e;
    // An excess of at least 1 means e is below 255, so the divisor is never zero. With e = 100, m
    // = 160 and channel 150, the excess 50 shrinks to 31 and the result is 191; channel 255 stays
    // 255.
    if (excess >= 1)
        return ToByte(m + std::floor(excess * (255.0 - m) / (255.0 - e) + 0.5));
    return ToByte(m + excess);
}

uint8_t Overlay(int c, int m)
{
    // With c = 100, a mask of 64 gives 50 and one of 192 gives 178. Mask 0 gives black and 255
    // gives white.
    if (m < 128)
        return ToByte(std::floor(c * m / 127.5 + 0.5));
    return ToByte(std::floor(255 - (255 - c) * (255 - m) / 127.5 + 0.5));
}

} // namespace

void GUT_FadeImage(QImage& image, unsigned const& first, unsigned const& second)
{
    int r, g, b;
    // ChannelOffsets must stay in this condition: r, g and b have values only after it returned
    // true.
    if (image.isNull() || image.depth() != 32 || !ChannelOffsets(image.format(), r, g, b))
        return;
    const int c1[3] = {int((first >> 16) & 0xFF), int((first >> 8) & 0xFF), int(first & 0xFF)};
    const int c2[3] = {int((second >> 16) & 0xFF), int((second >> 8) & 0xFF), int(second & 0xFF)};
    // Every pixel with the same grey level gets the same new levels.
    uint8_t levels[256][3];
    for (int e = 0; e < 256; ++e)
        for (int k = 0; k < 3; ++k)
            levels[e][k] = static_cast<uint8_t>(FadeLevel(e, c1[k], c2[k]));

    const int offsets[3] = {r, g, b};
    for (int y = 0; y < image.height(); ++y) {
        uchar* pixel = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x, pixel += 4) {
            // Copied before any write, because the smallest channel and every excess refer to the
            // old colour.
            const int channels[3] = {pixel[r], pixel[g], pixel[b]};
            const int e = std::min({channels[0], channels[1], channels[2]});
            for (int k = 0; k < 3; ++k)
                pixel[offsets[k]] = FadeChannel(channels[k], e, levels[e][k]);
        }
    }
}

void GUT_BlendImage(QImage& image, QImage const& mask)
{
    int r, g, b;
    if (image.isNull() || image.depth() != 32 || !ChannelOffsets(image.format(), r, g, b) || mask.isNull()
        || mask.depth() != 8 || mask.size() != image.size())
        return;
    for (int y = 0; y < image.height(); ++y) {
        uchar* pixel = image.scanLine(y);
        const uchar* shade = mask.constScanLine(y);
        for (int x = 0; x < image.width(); ++x, pixel += 4) {
            // The raw mask byte is the shade; a colour table in the mask image is not consulted.
            const int m = shade[x];
            // Equal channels give equal results, so a grey pixel needs one calculation instead of
            // three.
            if (pixel[r] == pixel[g] && pixel[g] == pixel[b]) {
                const uint8_t grey = Overlay(pixel[r], m);
                pixel[r] = pixel[g] = pixel[b] = grey;
                continue;
            }
            pixel[r] = Overlay(pixel[r], m);
            pixel[g] = Overlay(pixel[g], m);
            pixel[b] = Overlay(pixel[b], m);
        }
    }
}
