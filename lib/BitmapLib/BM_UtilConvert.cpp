// Pixel-format conversion: a destination dispatch, a source dispatch per
// destination format, and one row loop per (destination, source) pair with
// the pixel step inline.
#include "BM_RLECompressedGray8Bitmap.h"
#include "BM_Util.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <typeinfo>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace {

// Three colour bytes to the same three followed by an opaque alpha
// (RGB24 to RGBA32, BGR24 to BGRA32), four pixels from three 32-bit words:
// the byte-wise loop does not vectorise and runs at a third of the speed.
#if defined(__x86_64__) || defined(__i386__)
// Sixteen pixels a step with byte shuffles, on processors that have them
// (checked once at run time; the build targets plain x86-64).
__attribute__((target("ssse3"))) unsigned ExpandRow3To4Ssse3(
    unsigned char* __restrict d, const unsigned char* __restrict s, unsigned width)
{
    // An index of -1 makes the shuffle write zero, so each group of three colour bytes leaves a
    // zero fourth byte for the OR with the alpha constant to fill.
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m128i opaque = _mm_set1_epi32(int32_t(0xFF000000u));
    unsigned x = 0;
    // A step loads exactly 48 source bytes and stores 64, so the vector loop stays inside the
    // row's pixels; up to 15 pixels remain for the caller.
    for (; x + 16 <= width; x += 16, s += 48, d += 64) {
        const __m128i s0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
        const __m128i s1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16));
        const __m128i s2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 32));
        const __m128i p0 = _mm_shuffle_epi8(s0, spread);
        // Pixel 4 starts at byte 12, across the boundary of s0 and s1. Joining the registers gives
        // stream bytes 12 to 27; the next two lines likewise start at bytes 24 and 36, so the
        // shuffle always finds its four pixels in the low 12 bytes.
        const __m128i p1 = _mm_shuffle_epi8(_mm_alignr_epi8(s1, s0, 12), spread);
        const __m128i p2 = _mm_shuffle_epi8(_mm_alignr_epi8(s2, s1, 8), spread);
        const __m128i p3 = _mm_shuffle_epi8(_mm_srli_si128(s2, 4), spread);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_or_si128(p0, opaque));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 16), _mm_or_si128(p1, opaque));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 32), _mm_or_si128(p2, opaque));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 48), _mm_or_si128(p3, opaque));
    }
    // The count is a multiple of 16, and the caller must advance its own pointers by it, since d
    // and s were moved here only as copies.
    return x;
}

// Set during static initialisation. A conversion run before that reads false and takes the slower
// loops, with the same result.
const bool s_hasSsse3 = __builtin_cpu_supports("ssse3");
#endif

void ExpandRow3To4(unsigned char* __restrict d, const unsigned char* __restrict s, unsigned width)
{
    constexpr uint32_t opaque = 0xFF000000u;
    unsigned x = 0;
#if defined(__x86_64__) || defined(__i386__)
    if (s_hasSsse3) {
        x = ExpandRow3To4Ssse3(d, s, width);
        s += 3 * std::size_t(x);
        d += 4 * std::size_t(x);
    }
#endif
    // The masks and shifts below assume that the first byte in memory is the lowest of its word.
    // On other byte orders the byte loop further down does the whole row.
    if constexpr (std::endian::native == std::endian::little) {
        for (; x + 4 <= width; x += 4, s += 12, d += 16) {
            uint32_t w[3];
            std::memcpy(w, s, 12);
            // With source bytes 1 to 12 the words are 0x04030201, 0x08070605 and 0x0C0B0A09. The
            // second pixel takes 04 from the first word and 0605 from the second, giving
            // 0xFF060504, stored as 4, 5, 6, 255.
            const uint32_t out[4] = {(w[0] & 0x00FFFFFFu) | opaque, (w[0] >> 24) | ((w[1] & 0xFFFFu) << 8) | opaque,
                (w[1] >> 16) | ((w[2] & 0xFFu) << 16) | opaque, (w[2] >> 8) | opaque};
            std::memcpy(d, out, 16);
        }
    }
    for (; x < width; ++x, s += 3, d += 4) {
        d[0] = s[0];
        d[1] = s[1];
        d[2] = s[2];
        d[3] = 255;
    }
}

template <class D, class S> void ConvertRow(D* __restrict d, const S* __restrict s, unsigned width)
{
    // Both pairs keep the order of their colour bytes, so one byte routine serves them. A pair
    // that reorders channels must not be added here.
    if constexpr ((std::is_same_v<D, BM_PixelRgba32> && std::is_same_v<S, BM_PixelRgb24>)
        || (std::is_same_v<D, BM_PixelBgra32> && std::is_same_v<S, BM_PixelBgr24>)) {
        ExpandRow3To4(reinterpret_cast<unsigned char*>(d), reinterpret_cast<const unsigned char*>(s), width);
    } else {
        for (unsigned x = 0; x < width; ++x)
            Sg_ConvertPixel(d[x], s[x]);
    }
}

// Rows of sub-byte grey levels: pixel x in byte x / (8 / bits), the first
// pixel of a byte in its most significant bits.
template <class D, class S> void ConvertSubbyteRow(D* d, const unsigned char* s, unsigned width)
{
    constexpr unsigned bits = BM_BitsPerPixel<S>;
    constexpr unsigned perByte = 8 / bits;
    constexpr unsigned mask = (1u << bits) - 1;
    // Multiplying spreads the levels over a byte: 1 bit gives 0 or 255, 2 bits give 0, 64, 128 or
    // 192, and 4 bits give multiples of 16 up to 240.
    constexpr unsigned scale = bits == 1 ? 255 : bits == 2 ? 64 : 16;
    for (unsigned x = 0; x < width; ++x) {
        // For 2 bits and x = 5, perByte is 4 and the shift is (3 - 1) * 2 = 4, so the pixel is
        // bits 5 and 4 of byte 1.
        const unsigned shift = (perByte - 1 - x % perByte) * bits;
        const unsigned value = (s[x / perByte] >> shift) & mask;
        bm_detail::StoreLevel(d[x], value * scale);
    }
}

// The pair conversion: rebuild the destination at the source's size when it
// differs, pin both buffers, convert row by row. Padding bytes after each
// row's last pixel are neither read nor written.
template <class D, class S> void Sg_Convert(BM_PixelMap<D>& dst, const BM_PixelMap<S>& src)
{
    const unsigned width = src.GetWidth();
    const unsigned height = src.GetHeight();
    if (dst.GetWidth() != width || dst.GetHeight() != height)
        dst.Reconstruct(width, height);
    // Tested after the resize, so an empty source still leaves the destination with the source's
    // dimensions.
    if (width == 0 || height == 0)
        return;
    BM_Bitmap::BufferRef dstRef;
    BM_Bitmap::BufferRef srcRef;
    // Pinning has to follow Reconstruct and precede GetBufferStart: the addresses below are used
    // for as long as these two references live, which is to the end of the function.
    dst.GetRef(dstRef, true);
    src.GetRef(srcRef, true);
    unsigned char* out = dst.GetBufferStart();
    const unsigned char* in = src.GetBufferStart();
    if (!out || !in)
        return;
    // The two row lengths are kept apart because pixel size and padding can differ between the
    // maps.
    const std::size_t outRow = dst.GetBytesPerRow();
    const std::size_t inRow = src.GetBytesPerRow();
    for (unsigned y = 0; y < height; ++y) {
        D* d = reinterpret_cast<D*>(out + y * outRow);
        const unsigned char* s = in + y * inRow;
        // Level sources pack several pixels into a byte, so the row is passed on as bytes rather
        // than as an array of S.
        if constexpr (BM_KindOf<S> == BM_PixelKind::Level)
            ConvertSubbyteRow<D, S>(d, s, width);
        else
            ConvertRow(d, reinterpret_cast<const S*>(s), width);
    }
}

// True means that the source has pixel type S, which ends the caller's chain; it does not report
// whether pixels were written, as the pair conversion returns nothing.
template <class S, class D> bool TryPair(BM_PixelMap<D>& dst, const BM_Bitmap& src)
{
    if (const auto* typed = dynamic_cast<const BM_PixelMap<S>*>(&src)) {
        // The typed argument selects the pair overload above; passing src itself would select the
        // dispatch below and recurse.
        Sg_Convert(dst, *typed);
        return true;
    }
    return false;
}

// The source dispatch of destination format D.
template <class D> bool Sg_Convert(BM_PixelMap<D>& dst, const BM_Bitmap& src)
{
    // Equal dynamic types need no pixel step and go through the map's own assignment.
    if (typeid(src) == typeid(dst)) {
        dst = static_cast<const BM_PixelMap<D>&>(src);
        return true;
    }
    // The chain stops at the first type that matches. If none does, the result is false and the
    // destination has not been touched.
    return TryPair<BM_PixelBgra32>(dst, src) || TryPair<BM_PixelRgba32>(dst, src) || TryPair<BM_PixelArgb32>(dst, src)
        || TryPair<BM_PixelGbar32>(dst, src) || TryPair<BM_PixelHsva32>(dst, src) || TryPair<BM_PixelBgr24>(dst, src)
        || TryPair<BM_PixelRgb24>(dst, src) || TryPair<BM_PixelHsv24>(dst, src) || TryPair<BM_PixelBgra16>(dst, src)
        || TryPair<BM_PixelArgb16>(dst, src) || TryPair<BM_Pixel8>(dst, src) || TryPair<BM_PixelGray8>(dst, src)
        || TryPair<BM_Pixel4>(dst, src) || TryPair<BM_Pixel2>(dst, src) || TryPair<BM_Pixel1>(dst, src);
}

// Two answers are kept apart: the return value says that the destination has format D, `result`
// whether the source could be converted to it.
template <class D> bool TryDestination(BM_Bitmap& dst, const BM_Bitmap& src, bool& result)
{
    if (auto* typed = dynamic_cast<BM_PixelMap<D>*>(&dst)) {
        result = Sg_Convert(*typed, src);
        return true;
    }
    return false;
}

// Clips a rectangle to both bitmaps; false when nothing is left (origins on
// or beyond an edge copy nothing).
bool ClipRectangle(unsigned& width, unsigned& height, const BM_Bitmap& dst, unsigned dx, unsigned dy,
    const BM_Bitmap& src, unsigned sx, unsigned sy)
{
    // This test must come first, because the unsigned subtractions below would wrap for an origin
    // beyond an edge.
    if (sx >= src.GetWidth() || sy >= src.GetHeight() || dx >= dst.GetWidth() || dy >= dst.GetHeight())
        return false;
    // For example, width 30 with sx = 90 of 100 and dx = 45 of 50 becomes min(30, 10, 5) = 5.
    width = std::min({width, src.GetWidth() - sx, dst.GetWidth() - dx});
    height = std::min({height, src.GetHeight() - sy, dst.GetHeight() - dy});
    return width != 0 && height != 0;
}

// Moves one byte per pixel over the clipped rectangle, source buffer pinned
// first; `step` gets the destination and the source pixel.
template <class D, class S, class Step>
void TransferBytes(BM_PixelMap<D>& dst, unsigned dx, unsigned dy, unsigned width, unsigned height,
    const BM_PixelMap<S>& src, unsigned sx, unsigned sy, Step step)
{
    // Width and height are by-value parameters that the call shrinks in place, so the loops below
    // run over the clipped size.
    if (!ClipRectangle(width, height, dst, dx, dy, src, sx, sy))
        return;
    BM_Bitmap::BufferRef srcRef;
    BM_Bitmap::BufferRef dstRef;
    src.GetRef(srcRef, true);
    dst.GetRef(dstRef, true);
    if (!src.GetBufferStart() || !dst.GetBufferStart())
        return;
    for (unsigned i = 0; i < height; ++i) {
        for (unsigned j = 0; j < width; ++j)
            step(*dst.GetPixelAt(dx + j, dy + i), *src.GetPixelAt(sx + j, sy + i));
    }
}

template <class P>
void Sg_GetAlpha(BM_PixelMap<BM_Pixel8>& dst, unsigned dx, unsigned dy, unsigned width, unsigned height,
    const BM_PixelMap<P>& src, unsigned sx, unsigned sy)
{
    TransferBytes(dst, dx, dy, width, height, src, sx, sy, [](BM_Pixel8& d, const P& s) { d.value = s.a; });
}

} // namespace

bool BM_Util::Convert(BM_Bitmap& dst, const BM_Bitmap& src)
{
    bool result = false;
    // A matching destination ends the chain even when its source was refused. The 4-, 2- and 1-bit
    // formats are accepted as sources only, so as destinations they reach the final false.
    if (TryDestination<BM_PixelBgra32>(dst, src, result) || TryDestination<BM_PixelRgba32>(dst, src, result)
        || TryDestination<BM_PixelArgb32>(dst, src, result) || TryDestination<BM_PixelGbar32>(dst, src, result)
        || TryDestination<BM_PixelHsva32>(dst, src, result) || TryDestination<BM_PixelBgr24>(dst, src, result)
        || TryDestination<BM_PixelRgb24>(dst, src, result) || TryDestination<BM_PixelHsv24>(dst, src, result)
        || TryDestination<BM_PixelBgra16>(dst, src, result) || TryDestination<BM_PixelArgb16>(dst, src, result)
        || TryDestination<BM_Pixel8>(dst, src, result) || TryDestination<BM_PixelGray8>(dst, src, result))
        return result;
    return false;
}

bool BM_Util::Convert(BM_PixelMap<BM_PixelArgb32>& dst, const BM_Bitmap& src)
{
    return Sg_Convert(dst, src);
}

// Both formats are known at compile time, so this goes straight to the pair conversion and has no
// unsupported case to report.
void BM_Util::Convert(BM_PixelMap<BM_PixelRgb24>& dst, const BM_PixelMap<BM_PixelBgr24>& src)
{
    Sg_Convert(dst, src);
}

void BM_Util::Convert(BM_PixelMap<BM_PixelRgb24>& dst, const BM_PixelMap<BM_PixelBgra32>& src)
{
    Sg_Convert(dst, src);
}

void BM_Util::Convert(BM_PixelMap<BM_PixelGray8>& dst, const BM_RLECompressedGray8Bitmap& src)
{
    BM_RLECompressedGray8Bitmap::Convert(dst, src);
}

void BM_Util::GetAlpha(BM_PixelMap<BM_Pixel8>& dst, unsigned dx, unsigned dy, unsigned width, unsigned height,
    const BM_PixelMap<BM_PixelBgra32>& src, unsigned sx, unsigned sy)
{
    Sg_GetAlpha(dst, dx, dy, width, height, src, sx, sy);
}

void BM_Util::GetAlpha(BM_PixelMap<BM_Pixel8>& dst, unsigned dx, unsigned dy, unsigned width, unsigned height,
    const BM_PixelMap<BM_PixelRgba32>& src, unsigned sx, unsigned sy)
{
    Sg_GetAlpha(dst, dx, dy, width, height, src, sx, sy);
}

void BM_Util::SetAlpha(BM_PixelMap<BM_PixelRgba32>& dst, unsigned dx, unsigned dy, unsigned width, unsigned height,
    const BM_PixelMap<BM_Pixel8>& src, unsigned sx, unsigned sy)
{
    // Only the alpha member is assigned; the colours of the destination pixels stay as they were.
    TransferBytes(
        dst, dx, dy, width, height, src, sx, sy, [](BM_PixelRgba32& d, const BM_Pixel8& s) { d.a = s.value; });
}
