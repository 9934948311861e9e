#pragma once

#include <cstdint>

// An image buffer that a session hands to a driver to fill. Counted: the
// last decRef deletes it. A driver writing from another thread holds lock()
// while it fills rows.
class IMA_PixelData
{
public:
    enum Format : unsigned long long
    {
        FormatNone = 0,
        // Accepted, but the buffer makes no image of its own for it.
        FormatForeign = 3,
        FormatARGB32 = 0x200102,
        FormatRGB32 = 0x200103,
    };

    virtual ~IMA_PixelData() = default;

    virtual void incRef() = 0;
    virtual void decRef() = 0;
    virtual IMA_PixelData* createCompatible() const = 0;
    virtual IMA_PixelData* clone() const = 0;
    virtual void lock() = 0;
    virtual void unlock() = 0;
    virtual unsigned long long pixelFormat() const = 0;
    virtual void* pixels(unsigned row) = 0;
    virtual unsigned width() const = 0;
    virtual unsigned height() const = 0;
    virtual unsigned bytesPerPixel() const = 0;
    virtual unsigned bytesPerLine() const = 0;
    virtual void setSize(unsigned long long width, unsigned long long height) = 0;
    virtual void* getObject() const = 0;
    virtual void setObject(void* object) = 0;
};
