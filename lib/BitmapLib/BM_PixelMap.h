#pragma once

#include "BM_PixelConvert.h"
#include "BM_UncompressedBitmap.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>

// A bitmap of one pixel type P.
template <class P> class BM_PixelMap : public BM_UncompressedBitmap
{
public:
    using Pixel = P;
    static constexpr unsigned kBits = BM_BitsPerPixel<P>;

    // The owner and persistent flags of a new map, in this order.
    struct OwnerPersData
    {
        bool owner = true;
        bool persistent = false;
    };

    explicit BM_PixelMap(OwnerPersData flags = {})
        : BM_UncompressedBitmap(flags.owner, flags.persistent)
    { }

    BM_PixelMap(unsigned width, unsigned height, OwnerPersData flags = {})
        : BM_UncompressedBitmap(CheckedImageSize(width, height, kBits), width, height, flags.owner, flags.persistent)
    {
        SetBytesPerRow(unsigned(BytesPerRow(width, kBits)));
    }

    // A map of that size whose pixel bytes are not cleared, for callers that
    // write every pixel straight away (decoders); row padding is cleared.
    struct NoFill
    {
    };
    BM_PixelMap(unsigned width, unsigned height, OwnerPersData flags, NoFill)
        : BM_UncompressedBitmap(flags.owner, flags.persistent)
    {
        const unsigned size = CheckedImageSize(width, height, kBits);
        const unsigned rowBytes = unsigned(BytesPerRow(width, kBits));
        auto* data = size ? new unsigned char[size] : nullptr;
        const unsigned used = unsigned((uint64_t(width) * kBits + 7) / 8);
        if (used != rowBytes)
            for (unsigned y = 0; y < height; ++y)
                std::memset(data + std::size_t(y) * rowBytes + used, 0, rowBytes - used);
        SetBytesPerRow(rowBytes);
        Set(data, size, width, height, flags.owner, flags.persistent);
    }

    // Around a caller's buffer whose rows have the standard padding.
    BM_PixelMap(unsigned char* data, unsigned width, unsigned height, bool owner) requires(kBits == 24 || kBits == 32)
        : BM_UncompressedBitmap(data, CheckedImageSize(width, height, kBits), width, height, owner)
    {
        SetBytesPerRow(unsigned(BytesPerRow(width, kBits)));
        SetSize(GetDataSize());
    }

    // Around a caller's buffer with its own row length (toolkit images).
    BM_PixelMap(unsigned char* data, unsigned width, unsigned height, unsigned bytesPerRow, bool owner) requires(
        std::is_same_v<P, BM_PixelBgra32>)
        : BM_UncompressedBitmap(data, CheckedSize(uint64_t(bytesPerRow) * height), width, height, owner)
    {
        SetBytesPerRow(bytesPerRow);
    }

    BM_PixelMap(const BM_PixelMap& other)
        : BM_UncompressedBitmap(true, false)
    {
        *this = other;
    }

    BM_PixelMap& operator=(const BM_PixelMap& other)
    {
        BM_UncompressedBitmap::operator=(other);
        return *this;
    }

    uint32_t GetPixelFormat() const override { return P::kFormat; }
    BM_Bitmap* Duplicate() const override { return new BM_PixelMap(*this); }

    // Rebuilds the map at a new size, zero-filled, without annotations.
    void Reconstruct(unsigned width, unsigned height)
    {
        const unsigned size = CheckedImageSize(width, height, kBits);
        std::unique_ptr<unsigned char[]> data(size ? new unsigned char[size]() : nullptr);
        // The new row length only once nothing can fail any more.
        EnsureBuffer(size, IsOwner(), IsPersistent());
        SetBytesPerRow(unsigned(BytesPerRow(width, kBits)));
        Set(data.release(), size, width, height, IsOwner(), IsPersistent());
        SetAnnotationOffset(GetDataSize());
    }

    void Reconstruct(unsigned char* data, unsigned width, unsigned height, unsigned bytesPerRow, bool owner,
        bool persistent) requires(std::is_same_v<P, BM_Pixel8>)
    {
        std::unique_ptr<unsigned char[]> guard(owner ? data : nullptr);
        const unsigned size = CheckedSize(uint64_t(bytesPerRow) * height);
        // The new row length only once nothing can fail any more.
        EnsureBuffer(size, owner, persistent);
        guard.release();
        SetBytesPerRow(bytesPerRow);
        Set(data, size, width, height, owner, persistent);
        SetAnnotationOffset(GetDataSize());
    }

    const P* GetPixelAt(unsigned x, unsigned y) const { return reinterpret_cast<const P*>(GetPixelAddressAt(x, y)); }
    P* GetPixelAt(unsigned x, unsigned y) { return reinterpret_cast<P*>(GetPixelAddressAt(x, y)); }

    // Row y's first byte; the buffer must be pinned by the caller.
    P* Row(unsigned char* start, unsigned y) const
    {
        return reinterpret_cast<P*>(start + std::size_t(y) * GetBytesPerRow());
    }

    void SetPixelAt(unsigned x, unsigned y, const P& pixel)
    {
        if (IsPinned()) {
            Store(x, y, pixel);
        } else {
            BufferRef ref;
            GetRef(ref, true);
            Store(x, y, pixel);
        }
    }

    void SetPixelAt(int x, int y, const BM_PixelBgra32& colour) override;

private:
    static unsigned CheckedSize(uint64_t size)
    {
        if (size > 0xFFFFFFFFu)
            throw std::bad_alloc();
        return unsigned(size);
    }

    void Store(unsigned x, unsigned y, const P& pixel)
    {
        unsigned char* address = GetPixelAddressAt(x, y);
        if constexpr (kBits < 8) {
            // Sub-byte pixels: the pixel's value sits in the low bits of P.
            constexpr unsigned perByte = 8 / kBits;
            constexpr unsigned mask = (1u << kBits) - 1;
            const unsigned shift = (perByte - 1 - x % perByte) * kBits;
            *address = uint8_t((*address & ~(mask << shift)) | ((pixel.bits & mask) << shift));
        } else {
            std::memcpy(address, &pixel, sizeof(P));
        }
    }
};

template <class P> void BM_PixelMap<P>::SetPixelAt(int x, int y, const BM_PixelBgra32& colour)
{
    P pixel {};
    if constexpr (std::is_same_v<P, BM_PixelArgb16>) {
        // Any alpha above 0 counts as opaque here, unlike the conversions.
        pixel.setWord(uint16_t((colour.a != 0) + (colour.r >> 3) * 2 + (colour.g >> 3) * 64 + (colour.b >> 3) * 2048));
    } else if constexpr (std::is_same_v<P, BM_Pixel1>) {
        pixel.bits = (colour.b | colour.g | colour.r) != 0 ? 1 : 0;
    } else if constexpr (BM_KindOf<P> == BM_PixelKind::Level) {
        pixel.bits = uint8_t(std::max({colour.r, colour.g, colour.b}) >> (8 - kBits));
    } else if constexpr (BM_KindOf<P> != BM_PixelKind::None) {
        Sg_ConvertPixel(pixel, colour);
    }
    SetPixelAt(unsigned(x), unsigned(y), pixel);
}

using BM_PixelMapBgra32 = BM_PixelMap<BM_PixelBgra32>;
using BM_PixelMapRgba32 = BM_PixelMap<BM_PixelRgba32>;
using BM_PixelMapArgb32 = BM_PixelMap<BM_PixelArgb32>;
using BM_PixelMapRgb24 = BM_PixelMap<BM_PixelRgb24>;
using BM_PixelMapBgr24 = BM_PixelMap<BM_PixelBgr24>;
using BM_PixelMapArgb16 = BM_PixelMap<BM_PixelArgb16>;
using BM_PixelMapGray8 = BM_PixelMap<BM_PixelGray8>;
using BM_PixelMap8 = BM_PixelMap<BM_Pixel8>;
using BM_PixelMap1 = BM_PixelMap<BM_Pixel1>;
using BM_PixelMap2 = BM_PixelMap<BM_Pixel2>;
