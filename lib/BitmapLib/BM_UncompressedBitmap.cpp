#include "BM_UncompressedBitmap.h"

#include <new>

const unsigned char* BM_UncompressedBitmap::GetPixelAddressAt(unsigned x, unsigned y) const
{
    return GetBufferStart() + std::size_t(y) * m_bytesPerRow + std::size_t(x) * GetDepth() / 8;
}

unsigned char* BM_UncompressedBitmap::GetPixelAddressAt(unsigned x, unsigned y)
{
    return GetBufferStart() + std::size_t(y) * m_bytesPerRow + std::size_t(x) * GetDepth() / 8;
}

unsigned BM_UncompressedBitmap::CheckedImageSize(uint64_t width, uint64_t height, unsigned bitsPerPixel)
{
    const uint64_t rowBytes = BytesPerRow(width, bitsPerPixel);
    // Both factors are below 2^32 (and rows below 2^35), so the product
    // cannot wrap in 64 bits.
    if (width > 0xFFFFFFFFu || height > 0xFFFFFFFFu || rowBytes * height > 0xFFFFFFFFu)
        throw std::bad_alloc();
    return unsigned(rowBytes * height);
}

BM_UncompressedBitmap& BM_UncompressedBitmap::operator=(const BM_UncompressedBitmap& other)
{
    if (this != &other) {
        // Set first: the assignment may swap the new bytes out, which reads
        // the rows.
        m_bytesPerRow = other.m_bytesPerRow;
        BM_Bitmap::operator=(other);
    }
    return *this;
}
