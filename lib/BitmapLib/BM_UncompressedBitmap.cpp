#include "BM_UncompressedBitmap.h"

#include <memory>
#include <new>
#include <utility>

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
        std::unique_ptr<unsigned char[]> copy = other.CopyData();
        EnsureBuffer(other.GetDataSize(), true, IsPersistent());
        // After everything that can fail, so a failure leaves the old pixels
        // with their own rows; before the bytes go in, since installing them
        // may swap them out, which reads the rows.
        m_bytesPerRow = other.m_bytesPerRow;
        AdoptCopy(std::move(copy), other);
    }
    return *this;
}
