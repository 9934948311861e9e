/*
 * Holds one picture in memory: Create sizes it, BeginDraw fills it with the background and Compose
 * has the sampler write a finished row into it. An empty pixel vector is the sign that there is no
 * picture, and the drawing calls test for it, so Create has to succeed before a frame can be
 * drawn.
 */
#include "MMX_QuickTimeCanvas.h"

#include "SR_Sampling.h"

#include <cstring>
#include <new>

namespace {

// Byte positions of red, green, blue and alpha in a pixel.
struct QuickTimeCanvasLayout
{
    uint8_t red, green, blue, alpha;
};

constexpr QuickTimeCanvasLayout kQuickTimeArgb {1, 2, 3, 0};
// The last entry is a filler: with three channels neither BeginDraw nor Compose reads an alpha
// position.
constexpr QuickTimeCanvasLayout kQuickTimeRgb {0, 1, 2, 0};

} // namespace

MMX_QuickTimeCanvas::MMX_QuickTimeCanvas() = default;

MMX_QuickTimeCanvas::~MMX_QuickTimeCanvas() = default;

bool MMX_QuickTimeCanvas::Create(unsigned width, unsigned height, unsigned depth)
{
    if (!SR_BitMapCanvas::Create(width, height, depth) || width == 0 || height == 0 || width > kMaxSide
        || height > kMaxSide) {
        // A failed call drops an earlier picture too, so pixels of an old size are not left on
        // offer.
        m_pixels.clear();
        return false;
    }
    const unsigned bytesPerPixel = BytesPerPixel();
    const uint64_t rowBytes = uint64_t(width) * bytesPerPixel;
    // At four bytes a pixel the largest square, 16384 x 16384, is exactly 2^30 bytes and still
    // passes.
    if (rowBytes * height > kMaxBytes) {
        m_pixels.clear();
        return false;
    }
    try {
        m_pixels.assign(std::size_t(rowBytes * height), 0);
    } catch (const std::bad_alloc&) {
        m_pixels.clear();
        // clear keeps the capacity of an earlier picture; this asks for that memory to be given
        // back as well.
        m_pixels.shrink_to_fit();
        return false;
    }
    m_rowBytes = uint32_t(rowBytes);
    m_pixDepth = bytesPerPixel == 3 ? 24 : 32;
    // The order is top, left, bottom, right, so the height comes before the width.
    m_bounds = {0, 0, int32_t(height), int32_t(width)};
    return true;
}

bool MMX_QuickTimeCanvas::BeginDraw(bool, bool clear, bool)
{
    if (m_pixels.empty())
        return false;
    if (!clear)
        return true;
    const VS_RGBA background = GetBackground();
    const QuickTimeCanvasLayout& layout = m_pixDepth == 24 ? kQuickTimeRgb : kQuickTimeArgb;
    const unsigned channels = m_pixDepth == 24 ? 3 : 4;
    uint8_t pixel[4] = {};
    pixel[layout.red] = background.m_red;
    pixel[layout.green] = background.m_green;
    pixel[layout.blue] = background.m_blue;
    if (channels == 4)
        pixel[layout.alpha] = background.m_alpha;
    // The first row pixel by pixel, the others copies of it.
    for (uint32_t x = 0; x < m_rowBytes; x += channels)
        std::memcpy(&m_pixels[x], pixel, channels);
    for (std::size_t offset = m_rowBytes; offset < m_pixels.size(); offset += m_rowBytes)
        std::memcpy(&m_pixels[offset], m_pixels.data(), m_rowBytes);
    return true;
}

void MMX_QuickTimeCanvas::Compose(const SR_Options& options, int row, const SR_Sampling& sampling)
{
    // The sampler gets only a start address, so a row outside the picture or a sampling wider than
    // it has to be turned away here.
    if (m_pixels.empty() || row < 0 || int64_t(row) >= m_bounds.bottom || sampling.Width() > m_bounds.right)
        return;
    uint8_t* first = &m_pixels[std::size_t(row) * m_rowBytes];
    if (m_pixDepth == 24) {
        sampling.Compose<unsigned char>(
            options, first, 3, kQuickTimeRgb.red, kQuickTimeRgb.green, kQuickTimeRgb.blue, 0);
        return;
    }
    sampling.Compose<unsigned char>(
        options, first, 4, kQuickTimeArgb.red, kQuickTimeArgb.green, kQuickTimeArgb.blue, kQuickTimeArgb.alpha);
}

void MMX_QuickTimeCanvas::GetBounds(MMX_Rect& bounds) const
{
    if (!m_pixels.empty())
        bounds = m_bounds;
}
