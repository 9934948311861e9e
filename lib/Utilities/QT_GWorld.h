#pragma once

#include <cstdint>
#include <vector>

struct QT_Rect
{
    int16_t top = 0;
    int16_t left = 0;
    int16_t bottom = 0;
    int16_t right = 0;
};

struct QT_RGBColor
{
    uint16_t red = 0;
    uint16_t green = 0;
    uint16_t blue = 0;
};

class QT_GWorld;

// Saves the current off-screen world and restores it on destruction; with a
// world given, makes that world current meanwhile.
class QT_PortSaver
{
public:
    explicit QT_PortSaver(QT_GWorld* world = nullptr);
    ~QT_PortSaver();
    QT_PortSaver(const QT_PortSaver&) = delete;
    QT_PortSaver& operator=(const QT_PortSaver&) = delete;

    static QT_GWorld* Current();

private:
    QT_GWorld* m_saved;
};

// An off-screen pixel buffer with a known channel layout. Pixel formats: 0
// (chosen here: 32), 24 (bytes R, G, B), 32 (bytes A, R, G, B) or the
// four-character codes 'RGBA', '24BG', 'BGRA', 'ABGR'. Rows are padded to 4
// bytes. Creation failure throws QT_Exception.
class QT_GWorld
{
public:
    using GWorldPixelFormat = uint32_t;

    QT_GWorld(const QT_Rect& bounds, GWorldPixelFormat format, uint32_t flags, const QT_RGBColor* background);
    virtual ~QT_GWorld();
    QT_GWorld(const QT_GWorld&) = delete;
    QT_GWorld& operator=(const QT_GWorld&) = delete;

    // Rebuilds the buffer at new bounds or format; returns 0.
    int32_t Update(const QT_Rect& bounds, GWorldPixelFormat format, uint32_t flags);
    void ClearImage(unsigned char red, unsigned char green, unsigned char blue);
    unsigned char* GetPixelLine(unsigned int row);
    void GetPixelFormat(unsigned char& bytesPerPixel, unsigned char& red, unsigned char& green, unsigned char& blue,
        unsigned char& alpha) const;
    bool BeginDrawing();
    void EndDrawing();
    unsigned GetPixDepth() const;

    const QT_Rect& Bounds() const { return m_bounds; }
    uint32_t RowBytes() const { return m_rowBytes; }

private:
    void Create(const QT_Rect& bounds, GWorldPixelFormat format);
    void Fill(unsigned char red, unsigned char green, unsigned char blue);

    GWorldPixelFormat m_format = 32;
    QT_Rect m_bounds;
    QT_GWorld* m_savedPort = nullptr;
    uint32_t m_rowBytes = 0;
    std::vector<unsigned char> m_pixels;
};

// A 1 x 1 world made current for the object's lifetime, so that a current
// world exists while it lives.
class QT_DummyGWorld : public QT_GWorld
{
public:
    QT_DummyGWorld();
    ~QT_DummyGWorld() override;
};

extern const QT_Rect gOneOneRect;
