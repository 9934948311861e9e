#pragma once

#include <cstdint>

// The pixel types of the bitmap library. Each is a plain struct of bytes in
// memory order with its format code (low byte: bits per pixel; next byte
// tells formats of one depth apart). 16-bit words are stored little-endian;
// sub-byte types pack several pixels into one byte, the first pixel in the
// most significant bits, and a struct of such a type stands for that byte.

struct BM_PixelBgra32
{
    static constexpr uint32_t kFormat = 0x2120;
    uint8_t b, g, r, a;
};

struct BM_PixelRgba32
{
    static constexpr uint32_t kFormat = 0x2320;
    uint8_t r, g, b, a;
};

struct BM_PixelArgb32
{
    static constexpr uint32_t kFormat = 0x2020;
    uint8_t a, r, g, b;
};

struct BM_PixelGbar32
{
    static constexpr uint32_t kFormat = 0x2220;
    uint8_t g, b, a, r;
};

struct BM_PixelHsva32
{
    static constexpr uint32_t kFormat = 0x2420;
    uint8_t h, s, v, a;
};

// Declared for type tests only: four 16-bit channels red, green, blue, alpha.
struct BM_PixelRgba64
{
    static constexpr uint32_t kFormat = 0x0140;
    uint16_t r, g, b, a;
};

struct BM_PixelBgr24
{
    static constexpr uint32_t kFormat = 0x1918;
    uint8_t b, g, r;
};

struct BM_PixelRgb24
{
    static constexpr uint32_t kFormat = 0x1818;
    uint8_t r, g, b;
};

struct BM_PixelHsv24
{
    static constexpr uint32_t kFormat = 0x1A18;
    uint8_t h, s, v;
};

// Word: bits 0-4 red, 5-9 green, 10-14 blue, bit 15 alpha.
struct BM_PixelBgra16
{
    static constexpr uint32_t kFormat = 0x1410;
    uint8_t lo, hi;
    uint16_t word() const { return uint16_t(lo | (hi << 8)); }
    void setWord(uint16_t w)
    {
        lo = uint8_t(w);
        hi = uint8_t(w >> 8);
    }
};

// Word: bit 0 alpha, bits 1-5 red, 6-10 green, 11-15 blue.
struct BM_PixelArgb16
{
    static constexpr uint32_t kFormat = 0x1310;
    uint8_t lo, hi;
    uint16_t word() const { return uint16_t(lo | (hi << 8)); }
    void setWord(uint16_t w)
    {
        lo = uint8_t(w);
        hi = uint8_t(w >> 8);
    }
};

struct BM_Pixel8
{
    static constexpr uint32_t kFormat = 0x0808;
    uint8_t value;
};

struct BM_PixelGray8
{
    static constexpr uint32_t kFormat = 0x0008;
    uint8_t value;
};

struct BM_Pixel4
{
    static constexpr uint32_t kFormat = 0x0404;
    uint8_t bits;
};

struct BM_Pixel2
{
    static constexpr uint32_t kFormat = 0x0202;
    uint8_t bits;
};

struct BM_Pixel1
{
    static constexpr uint32_t kFormat = 0x0101;
    uint8_t bits;
};

template <class P> constexpr unsigned BM_BitsPerPixel = P::kFormat & 0xFF;

static_assert(sizeof(BM_PixelBgra32) == 4 && sizeof(BM_PixelRgb24) == 3 && sizeof(BM_PixelArgb16) == 2);
static_assert(sizeof(BM_PixelRgba64) == 8 && BM_BitsPerPixel<BM_PixelRgba64> == 64);
