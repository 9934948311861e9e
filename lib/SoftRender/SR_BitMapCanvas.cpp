/*
 * Keeps a software canvas's size and background, and writes finished rows into an image in memory.
 * SetRenderTarget picks the channel order from the bitmap's type and takes the size from it;
 * BeginDraw can then fill it with the background, and Compose writes one row at a time. The QImage
 * variant owns both the image and a pixel map over its bits, and makes that map the target.
 * Without a target, filling and composing do nothing.
 */
#include "SR_BitMapCanvas.h"

#include "SR_Sampling.h"

#include <QImage>
#include <QtGlobal>

#include <algorithm>
#include <climits>
#include <cstring>
#include <typeinfo>

SR_BitMapCanvas::SR_BitMapCanvas() = default;

SR_BitMapCanvas::~SR_BitMapCanvas() = default;

void SR_BitMapCanvas::SetWindowPos(int x, int y, unsigned width, unsigned height)
{
    m_x = x;
    m_y = y;
    m_width = width;
    m_height = height;
}

void SR_BitMapCanvas::GetWindowPos(int& x, int& y, unsigned& width, unsigned& height) const
{
    x = m_x;
    y = m_y;
    width = m_width;
    height = m_height;
}

bool SR_BitMapCanvas::Create(unsigned width, unsigned height, unsigned depth)
{
    // The size is stored before the depth is judged, so it changes even when the result is false.
    m_width = width;
    m_height = height;
    if (depth == 32 || depth == 64) {
        m_bytesPerPixel = 4;
        return true;
    }
    m_bytesPerPixel = 3;
    return depth == 24;
}

void SR_BitMapCanvasBitmap::CreateFromTarget(unsigned bits, bool alpha)
{
    m_bits = bits;
    // Calls the base version by name because this class's own Create just returns false. 8 bits
    // with alpha gives a depth of 32, 16 bits with alpha 64.
    SR_BitMapCanvas::Create(m_target->GetWidth(), m_target->GetHeight(), bits * (alpha ? 4 : 3));
}

void SR_BitMapCanvasBitmap::SetRenderTarget(BM_UncompressedBitmap& target)
{
    struct Layout
    {
        const std::type_info& type;
        uint8_t red, green, blue, alpha;
        unsigned bits;
    };
    // Offsets count channels within a pixel, not bytes: in the 16-bit map, green at 1 is the
    // second 16-bit value.
    static const Layout kLayouts[] = {
        {typeid(BM_PixelMap<BM_PixelRgb24>), 0, 1, 2, kNoAlpha, 8},
        {typeid(BM_PixelMap<BM_PixelBgr24>), 2, 1, 0, kNoAlpha, 8},
        {typeid(BM_PixelMap<BM_PixelRgba32>), 0, 1, 2, 3, 8},
        {typeid(BM_PixelMap<BM_PixelBgra32>), 2, 1, 0, 3, 8},
        {typeid(BM_PixelMap<BM_PixelRgba64>), 0, 1, 2, 3, 16},
        {typeid(BM_PixelMap<BM_PixelArgb32>), 1, 2, 3, 0, 8},
        {typeid(BM_PixelMap<BM_PixelGbar32>), 3, 0, 1, 2, 8},
    };
    // Cleared first, so an unmatched bitmap leaves no target, though size and offsets stay from
    // the earlier one.
    m_target = nullptr;
    for (const Layout& layout : kLayouts) {
        if (typeid(target) != layout.type)
            continue;
        m_target = &target;
        m_red = layout.red;
        m_green = layout.green;
        m_blue = layout.blue;
        m_alpha = layout.alpha;
        CreateFromTarget(layout.bits, layout.alpha != kNoAlpha);
        return;
    }
}

bool SR_BitMapCanvasBitmap::BeginDraw(bool, bool clear, bool)
{
    if (m_target && clear)
        FillBitmap();
    return true;
}

void SR_BitMapCanvasBitmap::FillBitmap()
{
    BM_Bitmap::BufferRef pin;
    m_target->GetRef(pin, true);
    unsigned char* start = m_target->GetBufferStart();
    if (!start)
        return;
    const unsigned width = m_target->GetWidth(), height = m_target->GetHeight();
    const unsigned rowBytes = m_target->GetBytesPerRow();
    const uint8_t bytes[4] = {m_background.m_red, m_background.m_green, m_background.m_blue, m_background.m_alpha};
    uint8_t offsets[4] = {m_red, m_green, m_blue, m_alpha};
    // With three channels the loops stop before the fourth offset, which is then kNoAlpha and no
    // real position.
    const int channels = m_alpha == kNoAlpha ? 3 : 4;
    // The first row pixel by pixel, the others copies of it.
    const std::size_t pixelBytes = m_bits == 16 ? 8 : std::size_t(channels);
    for (unsigned y = 0; y < std::min(height, 1u); ++y) {
        unsigned char* row = start + std::size_t(y) * rowBytes;
        // Scales 0..255 to 0..32767, rounding down: 128 becomes 128 * 32767 / 255 = 16447.
        if (m_bits == 16) {
            auto* pixel = reinterpret_cast<uint16_t*>(row);
            for (unsigned x = 0; x < width; ++x, pixel += 4)
                for (int c = 0; c < 4; ++c)
                    pixel[offsets[c]] = uint16_t(bytes[c] * 32767 / 255);
        } else {
            unsigned char* pixel = row;
            for (unsigned x = 0; x < width; ++x, pixel += channels)
                for (int c = 0; c < channels; ++c)
                    pixel[offsets[c]] = bytes[c];
        }
    }
    // Copies the pixels and not the full stride, so padding bytes at the end of a row keep their
    // content.
    for (unsigned y = 1; y < height; ++y)
        std::memcpy(start + std::size_t(y) * rowBytes, start, std::size_t(width) * pixelBytes);
}

void SR_BitMapCanvasBitmap::Compose(const SR_Options& options, int row, const SR_Sampling& sampling)
{
    if (!m_target || row < 0 || unsigned(row) >= m_target->GetHeight()
        || unsigned(sampling.Width()) > m_target->GetWidth())
        return;
    BM_Bitmap::BufferRef pin;
    m_target->GetRef(pin, true);
    unsigned char* start = m_target->GetBufferStart();
    if (!start)
        return;
    unsigned char* first = start + std::size_t(row) * m_target->GetBytesPerRow();
    if (m_bits == 16) {
        sampling.Compose<short>(options, reinterpret_cast<short*>(first), 4, m_red, m_green, m_blue, m_alpha);
        return;
    }
    // Without alpha the pixel step is 3, and 0 is passed because 255 would point outside the
    // pixel.
    sampling.Compose<unsigned char>(
        options, first, m_alpha == kNoAlpha ? 3 : 4, m_red, m_green, m_blue, m_alpha == kNoAlpha ? 0 : m_alpha);
}

SR_BitMapCanvasQImage::SR_BitMapCanvasQImage() = default;

SR_BitMapCanvasQImage::~SR_BitMapCanvasQImage()
{
    m_map.reset();
    m_image.reset();
}

bool SR_BitMapCanvasQImage::Create(unsigned width, unsigned height, unsigned depth)
{
    // The target points at the map and the map at the image's bits, so they are dropped in that
    // order. A failure below leaves the canvas with neither image nor target.
    ClearRenderTarget();
    m_map.reset();
    m_image.reset();
    if (depth == 24) {
        qWarning("Error: cannot create QImage with 24 bit depth.  Will use 32 bit depth instead");
        depth = 32;
    }
    // The image's pixels are laid out as the BGRA map over them reads them.
    if (depth != 32 || width > unsigned(INT_MAX) || height > unsigned(INT_MAX))
        return false;
    auto image = std::make_unique<QImage>(int(width), int(height), QImage::Format_ARGB32);
    if (image->isNull())
        return false;
    m_image = std::move(image);
    m_map = std::make_unique<BM_PixelMap<BM_PixelBgra32>>(
        m_image->bits(), width, height, unsigned(m_image->bytesPerLine()), false);
    SetRenderTarget(*m_map);
    return true;
}
