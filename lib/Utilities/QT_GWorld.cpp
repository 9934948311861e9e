/*
 * Keeps off-screen pixel buffers and one shared pointer to the current world. Construction sizes
 * the buffer in Create and then paints it, finding channels through the format's byte offsets and
 * rows through the row stride. BeginDrawing and QT_PortSaver remember the previous current world
 * and put it back later, so such pairs must nest. A world has a single slot for this, so
 * EndDrawing must come before the next BeginDrawing on the same world.
 */
#include "QT_GWorld.h"

#include "QT_Exception.h"

#include <new>

namespace {

constexpr uint32_t FourCC(char a, char b, char c, char d)
{
    return (uint32_t(uint8_t(a)) << 24) | (uint32_t(uint8_t(b)) << 16) | (uint32_t(uint8_t(c)) << 8) | uint8_t(d);
}

constexpr int32_t kParameterError = -50;
constexpr int32_t kMemoryFull = -108;

QT_GWorld* s_current = nullptr;

unsigned BytesPerPixel(uint32_t format)
{
    return format == 24 || format == FourCC('2', '4', 'B', 'G') ? 3 : 4;
}

} // namespace

const QT_Rect gOneOneRect {0, 0, 1, 1};

QT_PortSaver::QT_PortSaver(QT_GWorld* world)
    : m_saved(s_current)
{
    // With a null world the current one stays, and the saver only restores it at the end.
    if (world)
        s_current = world;
}

QT_PortSaver::~QT_PortSaver()
{
    s_current = m_saved;
}

QT_GWorld* QT_PortSaver::Current()
{
    return s_current;
}

QT_GWorld::QT_GWorld(const QT_Rect& bounds, GWorldPixelFormat format, uint32_t /*flags*/, const QT_RGBColor* background)
{
    QT_PortSaver saver;
    Create(bounds, format);
    // The 16-bit components keep their upper byte: 0x80FF becomes 0x80.
    if (background)
        Fill(uint8_t(background->red >> 8), uint8_t(background->green >> 8), uint8_t(background->blue >> 8));
    else
        Fill(0, 0, 0);
}

QT_GWorld::~QT_GWorld()
{
    // A world that is current when it goes must not stay reachable.
    if (s_current == this)
        s_current = m_savedPort;
}

void QT_GWorld::Create(const QT_Rect& bounds, GWorldPixelFormat format)
{
    const int32_t width = int32_t(bounds.right) - bounds.left;
    const int32_t height = int32_t(bounds.bottom) - bounds.top;
    // Equal edges are allowed and give an empty buffer; only reversed ones are refused.
    if (width < 0 || height < 0)
        throw QT_Exception(kParameterError);
    const GWorldPixelFormat effective = format == 0 ? 32 : format;
    // Rounds up to a multiple of 4: 5 pixels of 3 bytes take 15, and (15 + 3) / 4 * 4 is 16.
    const uint64_t rowBytes = (uint64_t(width) * BytesPerPixel(effective) + 3) / 4 * 4;
    try {
        m_pixels.assign(rowBytes * uint64_t(height), 0);
    } catch (const std::bad_alloc&) {
        throw QT_Exception(kMemoryFull);
    }
    // Set only once the buffer exists, so a throw above leaves the old stride, format and bounds.
    m_rowBytes = uint32_t(rowBytes);
    m_format = effective;
    m_bounds = bounds;
}

int32_t QT_GWorld::Update(const QT_Rect& bounds, GWorldPixelFormat format, uint32_t /*flags*/)
{
    Create(bounds, format);
    return 0;
}

void QT_GWorld::Fill(unsigned char red, unsigned char green, unsigned char blue)
{
    unsigned char size = 0, r = 0, g = 1, b = 2, a = 3;
    GetPixelFormat(size, r, g, b, a);
    const int32_t width = int32_t(m_bounds.right) - m_bounds.left;
    const int32_t height = int32_t(m_bounds.bottom) - m_bounds.top;
    for (int32_t y = 0; y < height; ++y) {
        unsigned char* pixel = GetPixelLine(unsigned(y));
        for (int32_t x = 0; x < width; ++x, pixel += size) {
            pixel[r] = red;
            pixel[g] = green;
            pixel[b] = blue;
            // Three-byte pixels have no alpha; offset 3 would already be the next pixel.
            if (size == 4)
                pixel[a] = 0xFF;
        }
    }
}

void QT_GWorld::ClearImage(unsigned char red, unsigned char green, unsigned char blue)
{
    Fill(red, green, blue);
}

unsigned char* QT_GWorld::GetPixelLine(unsigned int row)
{
    // Rows count from 0 at the buffer's first line, whatever bounds.top is, and must stay below
    // the height.
    return m_pixels.data() + std::size_t(row) * m_rowBytes;
}

void QT_GWorld::GetPixelFormat(unsigned char& bytesPerPixel, unsigned char& red, unsigned char& green,
    unsigned char& blue, unsigned char& alpha) const
{
    struct Layout
    {
        uint32_t format;
        unsigned char size, r, g, b, a;
    };
    static constexpr Layout kLayouts[] = {
        {24, 3, 0, 1, 2, 3},
        {FourCC('R', 'G', 'B', 'A'), 4, 0, 1, 2, 3},
        {FourCC('2', '4', 'B', 'G'), 3, 2, 1, 0, 3},
        {FourCC('B', 'G', 'R', 'A'), 4, 2, 1, 0, 3},
        {32, 4, 1, 2, 3, 0},
        {FourCC('A', 'B', 'G', 'R'), 4, 3, 2, 1, 0},
    };
    for (const Layout& layout : kLayouts) {
        if (layout.format == m_format) {
            bytesPerPixel = layout.size;
            red = layout.r;
            green = layout.g;
            blue = layout.b;
            alpha = layout.a;
            return;
        }
    }
    // For a format outside the table only the size is set, so callers must give the channel
    // offsets starting values, as Fill does.
    bytesPerPixel = 4;
}

bool QT_GWorld::BeginDrawing()
{
    m_savedPort = s_current;
    s_current = this;
    return true;
}

void QT_GWorld::EndDrawing()
{
    s_current = m_savedPort;
}

unsigned QT_GWorld::GetPixDepth() const
{
    return BytesPerPixel(m_format) * 8;
}

QT_DummyGWorld::QT_DummyGWorld()
    : QT_GWorld(gOneOneRect, 0, 0, nullptr)
{
    // No EndDrawing follows: the base destructor restores the saved world if this one is still
    // current.
    BeginDrawing();
}

QT_DummyGWorld::~QT_DummyGWorld() = default;
