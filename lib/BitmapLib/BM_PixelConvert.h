/*
 * Converts single pixels between formats, with the rule chosen at compile time from the BM_KindOf
 * of source and destination. Sg_ConvertPixel branches on the source: most colour values pass as
 * 8-bit channels through StoreColour, and grey goes through StoreLevel. Some pairs take a direct
 * route that avoids the detour over 8-bit RGB. A pair without a rule, such as one with a Level
 * source, writes nothing and leaves the destination as it was.
 */
#pragma once

#include "BM_PixelTypes.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>

// One-pixel conversions between the pixel types, by kind of format: colour
// (8-bit channels), 16-bit words (5-bit fields and a 1-bit alpha), the 3-3-2
// byte BM_Pixel8, grey, HSV, and grey levels of the sub-byte types. All
// integer; nothing premultiplies or weighs channels.

enum class BM_PixelKind
{
    Colour,
    Word16,
    Byte332,
    Gray,
    Hsv,
    Level,
    None,
};

// A new pixel type needs its own specialisation below. Without one it counts as None, and
// conversions from or to it compile but store nothing.
template <class P> constexpr BM_PixelKind BM_KindOf = BM_PixelKind::None;
template <> inline constexpr BM_PixelKind BM_KindOf<BM_PixelBgra32> = BM_PixelKind::Colour;
template <> inline constexpr BM_PixelKind BM_KindOf<BM_PixelRgba32> = BM_PixelKind::Colour;
template <> inline constexpr BM_PixelKind BM_KindOf<BM_PixelArgb32> = BM_PixelKind::Colour;
template <> inline constexpr BM_PixelKind BM_KindOf<BM_PixelGbar32> = BM_PixelKind::Colour;
template <> inline constexpr BM_PixelKind BM_KindOf<BM_PixelRgb24> = BM_PixelKind::Colour;
template <> inline constexpr BM_PixelKind BM_KindOf<BM_PixelBgr24> = BM_PixelKind::Colour;
template <> inline constexpr BM_PixelKind BM_KindOf<BM_PixelArgb16> = BM_PixelKind::Word16;
template <> inline constexpr BM_PixelKind BM_KindOf<BM_PixelBgra16> = BM_PixelKind::Word16;
template <> inline constexpr BM_PixelKind BM_KindOf<BM_Pixel8> = BM_PixelKind::Byte332;
template <> inline constexpr BM_PixelKind BM_KindOf<BM_PixelGray8> = BM_PixelKind::Gray;
template <> inline constexpr BM_PixelKind BM_KindOf<BM_PixelHsv24> = BM_PixelKind::Hsv;
template <> inline constexpr BM_PixelKind BM_KindOf<BM_PixelHsva32> = BM_PixelKind::Hsv;
template <> inline constexpr BM_PixelKind BM_KindOf<BM_Pixel4> = BM_PixelKind::Level;
template <> inline constexpr BM_PixelKind BM_KindOf<BM_Pixel2> = BM_PixelKind::Level;
template <> inline constexpr BM_PixelKind BM_KindOf<BM_Pixel1> = BM_PixelKind::Level;

// True when the type has a member named a, so that code touching alpha is compiled only where the
// channel exists.
template <class P> constexpr bool BM_HasAlpha = requires(P p)
{
    p.a;
};

// 5-bit fields and the alpha bit of a 16-bit word.
struct BM_Fields16
{
    // Colours run from 0 to 31 and a is 0 or 1. Callers fill this by position, so the order of the
    // members matters.
    unsigned r, g, b, a;
};

inline BM_Fields16 BM_Unpack16(const BM_PixelArgb16& p)
{
    // Alpha is bit 0, then red, green and blue upwards: 0x003F gives r = 31 and a = 1.
    const unsigned w = p.word();
    return {(w >> 1) & 31, (w >> 6) & 31, (w >> 11) & 31, w & 1};
}

inline BM_Fields16 BM_Unpack16(const BM_PixelBgra16& p)
{
    // Red is at the bottom here and alpha is bit 15: 0x8001 gives r = 1 and a = 1.
    const unsigned w = p.word();
    return {w & 31, (w >> 5) & 31, (w >> 10) & 31, (w >> 15) & 1};
}

inline void BM_Pack16(BM_PixelArgb16& p, const BM_Fields16& f)
{
    // Fields are not masked, so they must be in range: a red of 32 would set the lowest bit of
    // green.
    p.setWord(uint16_t(f.a | (f.r << 1) | (f.g << 6) | (f.b << 11)));
}

inline void BM_Pack16(BM_PixelBgra16& p, const BM_Fields16& f)
{
    p.setWord(uint16_t(f.r | (f.g << 5) | (f.b << 10) | (f.a << 15)));
}

inline uint8_t BM_Pack332(unsigned r, unsigned g, unsigned b)
{
    // Red keeps two bits at the bottom, green and blue three each above it. For 255, 128, 64 that
    // is 3 + 16 + 64 = 83.
    return uint8_t((r >> 6) | ((g >> 5) << 2) | ((b >> 5) << 5));
}

struct BM_Rgb8
{
    uint8_t r, g, b;
};

inline BM_Rgb8 BM_Unpack332(unsigned p)
{
    // The dropped low bits come back as 0, so 83 gives 192, 128, 64, and full white gives 192,
    // 224, 224 rather than 255.
    return {uint8_t((p & 3) << 6), uint8_t(((p >> 2) & 7) << 5), uint8_t(p & 0xE0)};
}

// An 8-bit alpha as one bit: set from 16 up (any of the top four bits).
inline unsigned BM_AlphaBit(unsigned alpha)
{
    return alpha >= 16 ? 1 : 0;
}

// Hue runs over 256 steps, with red at 0, green at 85 and blue at 170. For 255, 128, 0 the result
// is v = 255, s = 255 and h = 128 * 128 / 765 = 21. Alpha is left to the caller.
template <class H, class C> inline void Sg_FastRgbToHsv(H& dst, const C& src)
{
    const int r = src.r, g = src.g, b = src.b;
    const int v = std::max({r, g, b});
    const int m = std::min({r, g, b});
    const int d = v - m;
    dst.v = uint8_t(v);
    // Black would divide by v = 0 below; greys, with d = 0, leave before the hue division for the
    // same reason.
    if (v == 0) {
        dst.h = 0;
        dst.s = 0;
        return;
    }
    dst.s = uint8_t((255 * d) / v);
    if (d == 0) {
        dst.h = 0;
        return;
    }
    int h;
    if (r == v)
        h = (128 * (g - b)) / (3 * d);
    else if (g == v)
        h = 85 + (128 * (b - r)) / (3 * d);
    else
        h = 170 + (128 * (r - g)) / (3 * d);
    // Hues just below red are negative and wrap round: 255, 0, 128 gives -21, stored as 235.
    dst.h = uint8_t(h & 0xFF);
}

template <class H, class C> inline void Sg_FastHsvToRgb(C& dst, const H& src)
{
    const unsigned s = src.s, v = src.v;
    if (s == 0) {
        dst.r = dst.g = dst.b = uint8_t(v);
        return;
    }
    // Three times the hue is at most 765, so the shift by 7 gives sectors 0 to 5, and f is the
    // place within the sector, 0 to 254. Hue 21 gives k = 63, sector 0 and f = 126.
    const unsigned k = 3u * src.h;
    const unsigned sector = k >> 7;
    const unsigned f = (k & 127) * 2;
    // p is the lowest channel, q falls and t rises across a sector. Hue 21 at full s and v gives
    // 255, 126, 0, so a round trip from 255, 128, 0 is close but not exact.
    const auto p = uint8_t(((255 - s) * v) / 255);
    const auto q = uint8_t((v * (255 - (f * s) / 255)) / 255);
    const auto t = uint8_t((v * (255 - (s * (255 - f)) / 255)) / 255);
    const auto vv = uint8_t(v);
    switch (sector) {
    case 0:
        dst.r = vv, dst.g = t, dst.b = p;
        break;
    case 1:
        dst.r = q, dst.g = vv, dst.b = p;
        break;
    case 2:
        dst.r = p, dst.g = vv, dst.b = t;
        break;
    case 3:
        dst.r = p, dst.g = q, dst.b = vv;
        break;
    case 4:
        dst.r = t, dst.g = p, dst.b = vv;
        break;
    default:
        dst.r = vv, dst.g = p, dst.b = q;
        break;
    }
}

namespace bm_detail {

// An intermediate with the member names that both HSV routines expect, whichever pixel type is at
// the other end.
struct Rgba8
{
    uint8_t r, g, b, a;
};

template <class D> inline void StoreColour(D& dst, unsigned r, unsigned g, unsigned b, unsigned a)
{
    // Takes channels of 0 to 255. Destinations without alpha, the 3-3-2 byte and grey ignore a.
    constexpr BM_PixelKind k = BM_KindOf<D>;
    if constexpr (k == BM_PixelKind::Colour) {
        dst.r = uint8_t(r);
        dst.g = uint8_t(g);
        dst.b = uint8_t(b);
        if constexpr (BM_HasAlpha<D>)
            dst.a = uint8_t(a);
    } else if constexpr (k == BM_PixelKind::Word16) {
        BM_Pack16(dst, {r >> 3, g >> 3, b >> 3, BM_AlphaBit(a)});
    } else if constexpr (k == BM_PixelKind::Byte332) {
        dst.value = BM_Pack332(r, g, b);
    } else if constexpr (k == BM_PixelKind::Gray) {
        // Grey is the largest channel, the same value HSV stores as v, so pure blue becomes 255.
        dst.value = uint8_t(std::max({r, g, b}));
    } else if constexpr (k == BM_PixelKind::Hsv) {
        const Rgba8 c {uint8_t(r), uint8_t(g), uint8_t(b), uint8_t(a)};
        Sg_FastRgbToHsv(dst, c);
        if constexpr (BM_HasAlpha<D>)
            dst.a = uint8_t(a);
    }
}

// A grey level L as the destination's pixel.
template <class D> inline void StoreLevel(D& dst, unsigned level)
{
    constexpr BM_PixelKind k = BM_KindOf<D>;
    // The level is stored as the raw byte, not packed as 3-3-2: 128 stays 128, where StoreColour
    // would give 146. The opposite direction copies the byte as well, so grey survives the round
    // trip.
    if constexpr (k == BM_PixelKind::Byte332 || k == BM_PixelKind::Gray) {
        dst.value = uint8_t(level);
    } else if constexpr (k == BM_PixelKind::Word16) {
        BM_Pack16(dst, {level >> 3, level >> 3, level >> 3, 1});
    } else if constexpr (k == BM_PixelKind::Hsv) {
        // The same result that Sg_FastRgbToHsv gives for equal channels, without the arithmetic.
        dst.h = 0;
        dst.s = 0;
        dst.v = uint8_t(level);
        if constexpr (BM_HasAlpha<D>)
            dst.a = 255;
    } else {
        StoreColour(dst, level, level, level, 255);
    }
}

} // namespace bm_detail

// One pixel of source type S into destination type D, by the rules of the
// two kinds.
template <class D, class S> inline void Sg_ConvertPixel(D& dst, const S& src)
{
    using namespace bm_detail;
    constexpr BM_PixelKind dk = BM_KindOf<D>;
    constexpr BM_PixelKind sk = BM_KindOf<S>;
    if constexpr (sk == BM_PixelKind::Colour) {
        // Sources without alpha count as opaque.
        unsigned a = 255;
        if constexpr (BM_HasAlpha<S>)
            a = src.a;
        StoreColour(dst, src.r, src.g, src.b, a);
    } else if constexpr (sk == BM_PixelKind::Word16) {
        const BM_Fields16 f = BM_Unpack16(src);
        if constexpr (dk == BM_PixelKind::Word16) {
            // Both words hold the same 5-bit fields, so only their places change and nothing is
            // lost.
            BM_Pack16(dst, f);
        } else if constexpr (dk == BM_PixelKind::Byte332) {
            dst.value = uint8_t((f.r >> 3) | ((f.g >> 2) << 2) | ((f.b >> 2) << 5));
        } else if constexpr (dk == BM_PixelKind::Gray) {
            // The largest field moves up to 8 bits with zeros below, so 31 becomes 248, not 255.
            dst.value = uint8_t(std::max({f.r, f.g, f.b}) << 3);
        } else {
            StoreColour(dst, f.r << 3, f.g << 3, f.b << 3, f.a ? 255 : 0);
        }
    } else if constexpr (sk == BM_PixelKind::Byte332) {
        if constexpr (dk == BM_PixelKind::Gray) {
            dst.value = src.value;
        } else if constexpr (dk == BM_PixelKind::Word16) {
            const unsigned p = src.value;
            // Each field moves to the top of its 5 bits: red 3 becomes 24 and green 7 becomes 28,
            // the same as going through 8-bit channels.
            BM_Pack16(dst, {(p & 3) << 3, ((p >> 2) & 7) << 2, ((p >> 5) & 7) << 2, 1});
        } else {
            const BM_Rgb8 c = BM_Unpack332(src.value);
            StoreColour(dst, c.r, c.g, c.b, 255);
        }
    } else if constexpr (sk == BM_PixelKind::Gray) {
        StoreLevel(dst, src.value);
    } else if constexpr (sk == BM_PixelKind::Hsv) {
        unsigned a = 255;
        if constexpr (BM_HasAlpha<S>)
            a = src.a;
        if constexpr (dk == BM_PixelKind::Gray) {
            // v is already the largest channel, so this matches the grey rule in StoreColour
            // without computing RGB.
            dst.value = src.v;
        } else if constexpr (dk == BM_PixelKind::Hsv) {
            // Copied directly because a trip through RGB would lose the hue of any pixel with s =
            // 0.
            dst.h = src.h;
            dst.s = src.s;
            dst.v = src.v;
            if constexpr (BM_HasAlpha<D>)
                dst.a = 255;
        } else {
            Rgba8 c {};
            Sg_FastHsvToRgb(c, src);
            StoreColour(dst, c.r, c.g, c.b, a);
        }
    }
}
