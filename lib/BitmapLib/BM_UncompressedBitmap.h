#pragma once

#include "BM_Bitmap.h"
#include "BM_PixelTypes.h"

#include <cstdint>

// A bitmap with addressable rows, top to bottom, each padded to 4 bytes.
class BM_UncompressedBitmap : public BM_Bitmap
{
public:
    BM_UncompressedBitmap(bool owner, bool persistent)
        : BM_Bitmap(owner, persistent)
    { }
    BM_UncompressedBitmap(unsigned size, unsigned width, unsigned height, bool owner, bool persistent)
        : BM_Bitmap(size, width, height, owner, persistent)
    { }
    BM_UncompressedBitmap(unsigned char* data, unsigned size, unsigned width, unsigned height, bool owner)
        : BM_Bitmap(data, size, width, height, owner)
    { }

    virtual void SetPixelAt(int x, int y, const BM_PixelBgra32& colour) = 0;

    unsigned GetBytesPerRow() const { return m_bytesPerRow; }

    // The byte that holds pixel (x, y). Coordinates inside the bitmap are the
    // caller's obligation.
    const unsigned char* GetPixelAddressAt(unsigned x, unsigned y) const;
    unsigned char* GetPixelAddressAt(unsigned x, unsigned y);

    // The smallest multiple of 4 not below ceil(width x bits / 8), in 64 bits
    // so that callers can refuse sizes that do not fit the 32-bit data size.
    static uint64_t BytesPerRow(uint64_t width, unsigned bitsPerPixel) { return (width * bitsPerPixel + 31) / 32 * 4; }
    // Bytes per row x height when it fits 32 bits; throws std::bad_alloc
    // otherwise (the size cannot be held, so the allocation fails).
    static unsigned CheckedImageSize(uint64_t width, uint64_t height, unsigned bitsPerPixel);

protected:
    BM_UncompressedBitmap& operator=(const BM_UncompressedBitmap& other);
    void SetBytesPerRow(unsigned bytesPerRow) { m_bytesPerRow = bytesPerRow; }

private:
    uint32_t m_bytesPerRow = 0;
};
