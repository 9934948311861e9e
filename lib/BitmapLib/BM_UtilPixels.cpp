// Pixel utilities of BM_Util: thresholding into 1-bit masks, the grey
// transfer table, inversion, the vertical mirror, rectangle copies and the
// 1-bit setter. Every operation pins the buffers it touches for its whole
// duration; writable access marks a buffer changed, so a bitmap that was
// swapped out before is written to the disk cache again at its next swap-out.
#include "BM_Util.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Whether `rows` rows of `rowBytes` bytes lie inside the pixel area, so that
// a map adopted with an odd row length cannot send a loop past its buffer.
bool RowsFit(const BM_UncompressedBitmap& map, std::size_t rowBytes, std::size_t rows)
{
    return rowBytes * rows <= map.GetPixelDataSize();
}

void ComplementBytes(unsigned char* bytes, std::size_t count)
{
    // Eight bytes at a time: the plain byte loop is not vectorised at -O2.
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        uint64_t word;
        std::memcpy(&word, bytes + i, 8);
        word = ~word;
        std::memcpy(bytes + i, &word, 8);
    }
    for (; i < count; ++i)
        bytes[i] = static_cast<unsigned char>(~bytes[i]);
}

// Selection rows are kept as 64-bit words with pixel x at bit x % 64 of word
// x / 64 (least significant first, so that shifts move along the row); the
// mask wants the first pixel of a byte in its most significant bit.
constexpr std::array<uint8_t, 256> kReversedBits = [] {
    std::array<uint8_t, 256> table {};
    for (unsigned i = 0; i < 256; ++i) {
        unsigned r = 0;
        for (unsigned b = 0; b < 8; ++b)
            r |= ((i >> b) & 1u) << (7 - b);
        table[i] = uint8_t(r);
    }
    return table;
}();

// Counts the distinct values met, up to three; afterwards nothing is looked
// at any more.
class DistinctValues
{
public:
    // Whether a row of `width` values starting with `row[0]` is still to be
    // looked at: then when it holds a value other than A() and B(),
    // CollectOthers goes through it.
    bool Begin(const unsigned char* row, unsigned width)
    {
        if (m_count > 2 || width == 0)
            return false;
        if (m_count == 0) {
            m_values[0] = m_values[1] = row[0];
            m_count = 1;
        }
        return true;
    }
    unsigned char A() const { return m_values[0]; }
    unsigned char B() const { return m_values[1]; }
    void CollectOthers(const unsigned char* row, unsigned width)
    {
        for (unsigned x = 0; x < width && m_count <= 2; ++x) {
            if (row[x] == m_values[0] || row[x] == m_values[1])
                continue;
            if (m_count == 1)
                m_values[1] = row[x];
            ++m_count;
        }
    }
    unsigned Count() const { return m_count; }

private:
    unsigned m_count = 0;
    std::array<unsigned char, 2> m_values {};
};

#if defined(__x86_64__)
// The body of ScanRow 32 pixels at a time; returns where it stopped.
[[gnu::target("avx2")]] unsigned ScanRowAvx2(unsigned char* row, unsigned width, unsigned char level, uint64_t* bits,
    unsigned char* mask, bool collect, unsigned char a, unsigned char b, bool& other)
{
    const __m256i ones = _mm256_set1_epi8(-1);
    const __m256i floor = _mm256_set1_epi8(static_cast<char>(level));
    const __m256i va = _mm256_set1_epi8(static_cast<char>(a));
    const __m256i vb = _mm256_set1_epi8(static_cast<char>(b));
    // Reverses each group of 8 bytes, so that the sign mask has the first
    // pixel of each byte in its most significant bit.
    const __m256i reverse = _mm256_setr_epi8(
        7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8);
    __m256i others = _mm256_setzero_si256();
    unsigned x = 0;
    for (; x + 32 <= width; x += 32) {
        __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + x));
        v = _mm256_xor_si256(v, ones);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + x), v);
        if (collect)
            others = _mm256_or_si256(
                others, _mm256_andnot_si256(_mm256_or_si256(_mm256_cmpeq_epi8(v, va), _mm256_cmpeq_epi8(v, vb)), ones));
        const __m256i atLeast = _mm256_cmpeq_epi8(_mm256_max_epu8(v, floor), v);
        if (bits) {
            const auto chunk = uint64_t(uint32_t(_mm256_movemask_epi8(atLeast)));
            bits[x / 64] |= chunk << (x % 64);
        } else {
            const auto chunk = uint32_t(_mm256_movemask_epi8(_mm256_shuffle_epi8(atLeast, reverse)));
            uint32_t word;
            std::memcpy(&word, mask + x / 8, 4);
            word = ~(word | chunk);
            std::memcpy(mask + x / 8, &word, 4);
        }
    }
    other = other || _mm256_movemask_epi8(others) != 0;
    return x;
}

const bool s_hasAvx2 = __builtin_cpu_supports("avx2") != 0;
#endif

// One row of the grey map read once: its bytes complemented (padding
// included, all `rowBytes`), the pixels of at least `level` (after the
// complement) selected, and the distinct values collected. The selection
// goes either into `bits` (64-bit words, pixel x at bit x % 64 of word
// x / 64) or, when `bits` is null, straight into the mask row as the final
// step leaves it: each mask byte becomes the complement of itself with the
// selected pixels' bits set (first pixel of a byte in its most significant
// bit), every mask byte of the row complemented.
void ScanRow(unsigned char* row, std::size_t rowBytes, unsigned width, unsigned char level, uint64_t* bits,
    unsigned char* mask, std::size_t maskBytes, DistinctValues& values)
{
    // The distinct values are looked at after the complement; a row's first
    // value is known before.
    const unsigned char first = static_cast<unsigned char>(~row[0]);
    const bool collect = values.Begin(&first, width);
    const unsigned char a = values.A();
    const unsigned char b = values.B();
    bool other = false;
    unsigned x = 0;
#if defined(__x86_64__)
    if (s_hasAvx2)
        x = ScanRowAvx2(row, width, level, bits, mask, collect, a, b, other);
#endif
#if defined(__SSE2__)
    const __m128i ones = _mm_set1_epi8(-1);
    const __m128i floor = _mm_set1_epi8(static_cast<char>(level));
    const __m128i va = _mm_set1_epi8(static_cast<char>(a));
    const __m128i vb = _mm_set1_epi8(static_cast<char>(b));
    __m128i others = _mm_setzero_si128();
    for (; x + 16 <= width; x += 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
        v = _mm_xor_si128(v, ones);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), v);
        others
            = _mm_or_si128(others, _mm_andnot_si128(_mm_or_si128(_mm_cmpeq_epi8(v, va), _mm_cmpeq_epi8(v, vb)), ones));
        __m128i atLeast = _mm_cmpeq_epi8(_mm_max_epu8(v, floor), v);
        if (bits) {
            const auto chunk = uint64_t(uint32_t(_mm_movemask_epi8(atLeast)));
            bits[x / 64] |= chunk << (x % 64);
        } else {
            // Reverse the bytes of each half so that the sign mask has the
            // first pixel of each byte in its most significant bit.
            atLeast = _mm_shufflelo_epi16(atLeast, _MM_SHUFFLE(0, 1, 2, 3));
            atLeast = _mm_shufflehi_epi16(atLeast, _MM_SHUFFLE(0, 1, 2, 3));
            atLeast = _mm_or_si128(_mm_slli_epi16(atLeast, 8), _mm_srli_epi16(atLeast, 8));
            const auto chunk = unsigned(_mm_movemask_epi8(atLeast));
            unsigned char* m = mask + x / 8;
            m[0] = static_cast<unsigned char>(~(m[0] | chunk));
            m[1] = static_cast<unsigned char>(~(m[1] | (chunk >> 8)));
        }
    }
    other = other || _mm_movemask_epi8(others) != 0;
#endif
    const std::size_t doneBytes = x / 8;
    for (unsigned i = x; i < width; ++i) {
        row[i] = static_cast<unsigned char>(~row[i]);
        other = other || (row[i] != a && row[i] != b);
        if (row[i] < level)
            continue;
        if (bits)
            bits[i / 64] |= uint64_t(1) << (i % 64);
        else
            mask[i / 8] |= static_cast<unsigned char>(0x80u >> (i % 8));
    }
    ComplementBytes(row + width, rowBytes - width);
    if (!bits)
        ComplementBytes(mask + doneBytes, maskBytes - doneBytes);
    if (collect && other)
        values.CollectOthers(row, width);
}

// ORs into `out` the row `in` spread by `radius` pixels to both sides.
void SpreadRow(const uint64_t* in, std::size_t words, unsigned radius, uint64_t* out)
{
    for (std::size_t i = 0; i < words; ++i) {
        const uint64_t here = in[i];
        const uint64_t before = i > 0 ? in[i - 1] : 0;
        const uint64_t after = i + 1 < words ? in[i + 1] : 0;
        uint64_t spread = here;
        for (unsigned k = 1; k <= radius; ++k)
            spread |= (here >> k) | (after << (64 - k)) | (here << k) | (before >> (64 - k));
        out[i] |= spread;
    }
}

bool MaskBit(const unsigned char* row, unsigned x)
{
    return (row[x / 8] >> (7 - x % 8)) & 1u;
}

// Peels `steps` layers off the set bits of the mask, each pass turning the
// set pixels next to the previous layer (or to the cleared first row and
// column) into the next layer.
void ThinMask(unsigned char* mask, std::size_t rowBytes, unsigned width, unsigned height, unsigned steps)
{
    const auto top = static_cast<uint8_t>(steps + 1);
    std::vector<uint8_t> work(std::size_t(width) * height, 0);
    auto at = [&](unsigned x, unsigned y) -> uint8_t& { return work[std::size_t(y) * width + x]; };
    for (unsigned y = 1; y < height; ++y)
        for (unsigned x = 1; x < width; ++x)
            at(x, y) = MaskBit(mask + y * rowBytes, x) ? top : 0;
    for (unsigned level = 0; level < steps; ++level) {
        const auto next = static_cast<uint8_t>(level + 1);
        for (unsigned y = 1; y < height; ++y) {
            for (unsigned x = 1; x < width; ++x) {
                uint8_t& here = at(x, y);
                uint8_t& left = at(x - 1, y);
                uint8_t& up = at(x, y - 1);
                if (here == top && (left == level || up == level)) {
                    here = next;
                } else if (here == level) {
                    if (left == top)
                        left = next;
                    if (up == top)
                        up = next;
                }
            }
        }
    }
    for (unsigned y = 0; y < height; ++y) {
        unsigned char* row = mask + y * rowBytes;
        for (unsigned x = 0; x < width; ++x) {
            const auto bit = static_cast<unsigned char>(0x80u >> (x % 8));
            if (at(x, y) == top)
                row[x / 8] |= bit;
            else
                row[x / 8] &= static_cast<unsigned char>(~bit);
        }
    }
}

} // namespace

bool BM_Util::ThresholdImage(BM_PixelMap<BM_PixelGray8>* gray, BM_PixelMap<BM_Pixel1>* mask, unsigned char threshold,
    unsigned int grow, unsigned int keep)
{
    if (!gray || !mask || gray->GetWidth() != mask->GetWidth() || gray->GetHeight() != mask->GetHeight())
        return false;
    const unsigned width = gray->GetWidth();
    const unsigned height = gray->GetHeight();
    if (width == 0 || height == 0)
        return true;
    BM_Bitmap::BufferRef grayRef;
    BM_Bitmap::BufferRef maskRef;
    gray->GetRef(grayRef, true);
    mask->GetRef(maskRef, true);
    const std::size_t grayRow = gray->GetBytesPerRow();
    const std::size_t maskRow = mask->GetBytesPerRow();
    if (!gray->GetBufferStart() || !mask->GetBufferStart() || grayRow < width || maskRow * 8 < width
        || !RowsFit(*gray, grayRow, height) || !RowsFit(*mask, maskRow, height))
        return false;
    unsigned char* grayBytes = gray->GetBufferStart();
    unsigned char* maskBytes = mask->GetBufferStart();

    // Working on the inverted grey turns "at most the threshold" into "at
    // least 255 - threshold"; the map stays inverted for the caller. Rows
    // are inverted as they are read (while they are in the cache), whatever
    // lies behind the last row at the end.
    const auto level = static_cast<unsigned char>(255 - threshold);

    const unsigned keepRadius = std::min(keep, 15u);
    const unsigned radius = std::max(std::min(grow, 15u), keepRadius);
    // Half-width of the disc in each row dy: the largest dx with
    // dx * dx + dy * dy <= radius * radius.
    std::array<unsigned, 31> halfWidth {};
    for (unsigned dy = 0; dy <= radius; ++dy) {
        unsigned dx = 0;
        while ((dx + 1) * (dx + 1) + dy * dy <= radius * radius)
            ++dx;
        halfWidth[radius - dy] = halfWidth[radius + dy] = dx;
    }

    DistinctValues values;
    if (radius == 0) {
        // Each pixel marks itself: the mask is written as the rows are read.
        for (unsigned y = 0; y < height; ++y)
            ScanRow(grayBytes + y * grayRow, grayRow, width, level, nullptr, maskBytes + y * maskRow, maskRow, values);
        ComplementBytes(grayBytes + grayRow * height, gray->GetPixelDataSize() - grayRow * height);
        ComplementBytes(maskBytes + maskRow * height, mask->GetPixelDataSize() - maskRow * height);
        return values.Count() <= 2;
    }

    const std::size_t words = (std::size_t(width) + 63) / 64;
    std::vector<uint64_t> selected(words * height, 0);
    std::vector<uint8_t> rowSelected(height, 0);
    for (unsigned y = 0; y < height; ++y) {
        uint64_t* bits = selected.data() + y * words;
        ScanRow(grayBytes + y * grayRow, grayRow, width, level, bits, nullptr, 0, values);
        rowSelected[y] = std::any_of(bits, bits + words, [](uint64_t w) { return w != 0; });
    }
    ComplementBytes(grayBytes + grayRow * height, gray->GetPixelDataSize() - grayRow * height);

    // Bits at or beyond the width are no pixels of the mask.
    const uint64_t lastWordMask = width % 64 == 0 ? ~uint64_t(0) : (uint64_t(1) << (width % 64)) - 1;
    const bool clearUnmarked = radius > 1 && keepRadius + 2 <= radius;
    const std::size_t usedBytes = (std::size_t(width) + 7) / 8;
    // Rows of the disc with the same half-width are merged first, so each
    // half-width costs one horizontal spread per mask row.
    std::vector<unsigned> widths(halfWidth.begin(), halfWidth.begin() + 2 * radius + 1);
    std::sort(widths.begin(), widths.end());
    widths.erase(std::unique(widths.begin(), widths.end()), widths.end());
    std::vector<uint64_t> marked(words);
    std::vector<uint64_t> merged(words);
    for (unsigned y = 0; y < height; ++y) {
        std::fill(marked.begin(), marked.end(), 0);
        const unsigned first = y >= radius ? y - radius : 0;
        const unsigned last = std::min(y + radius, height - 1);
        bool any = false;
        for (const unsigned spread : widths) {
            bool mergedAny = false;
            for (unsigned source = first; source <= last; ++source) {
                if (!rowSelected[source] || halfWidth[source + radius - y] != spread)
                    continue;
                const uint64_t* in = selected.data() + std::size_t(source) * words;
                if (mergedAny)
                    for (std::size_t i = 0; i < words; ++i)
                        merged[i] |= in[i];
                else
                    std::copy(in, in + words, merged.begin());
                mergedAny = true;
            }
            if (mergedAny)
                SpreadRow(merged.data(), words, spread, marked.data());
            any = any || mergedAny;
        }
        unsigned char* maskBytesRow = maskBytes + y * maskRow;
        if (any) {
            marked[words - 1] &= lastWordMask;
            for (std::size_t j = 0; j < usedBytes; ++j)
                maskBytesRow[j] |= kReversedBits[uint8_t(marked[j / 8] >> (8 * (j % 8)))];
        }
        if (clearUnmarked) {
            unsigned char* row = grayBytes + y * grayRow;
            for (unsigned x = 0; x < width; ++x)
                if (!MaskBit(maskBytesRow, x))
                    row[x] = 0;
        }
    }

    if (radius > keepRadius)
        ThinMask(maskBytes, maskRow, width, height, radius - keepRadius);

    // Selected (dark) pixels end as 0, black; the rest as 1, white.
    ComplementBytes(maskBytes, mask->GetPixelDataSize());
    return values.Count() <= 2;
}

void BM_Util::AdjustMinMaxScale(BM_PixelMap<BM_PixelGray8>* map, unsigned char inLow, unsigned char inHigh,
    unsigned char outLow, unsigned char outHigh)
{
    std::array<unsigned char, 256> table {};
    if (inLow != 255) {
        const int span = int(outHigh) - int(outLow);
        const int range = int(inHigh) - int(inLow);
        int i = inLow;
        for (; i < int(inHigh); ++i) {
            // Truncating division, as the table has always been computed;
            // results outside a byte saturate to white.
            const int value = int(outLow) + ((i - int(inLow)) * span + span / 2) / range;
            table[std::size_t(i)] = value < 0 || value > 255 ? 255 : static_cast<unsigned char>(value);
        }
        for (; i < 256; ++i)
            table[std::size_t(i)] = 255;
    }
    if (!map || map->GetWidth() == 0 || map->GetHeight() == 0)
        return;
    BM_Bitmap::BufferRef ref;
    map->GetRef(ref, true);
    unsigned char* bytes = map->GetBufferStart();
    const std::size_t rowBytes = map->GetBytesPerRow();
    const unsigned width = map->GetWidth();
    if (!bytes || rowBytes < width || !RowsFit(*map, rowBytes, map->GetHeight()))
        return;
    for (unsigned y = 0; y < map->GetHeight(); ++y) {
        unsigned char* row = bytes + y * rowBytes;
        for (unsigned x = 0; x < width; ++x)
            row[x] = table[row[x]];
    }
}

void BM_Util::Invert(BM_Bitmap& bitmap)
{
    if (bitmap.GetPixelDataSize() == 0)
        return;
    BM_Bitmap::BufferRef ref;
    bitmap.GetRef(ref, true);
    if (unsigned char* bytes = bitmap.GetBufferStart())
        ComplementBytes(bytes, bitmap.GetPixelDataSize());
}

void BM_Util::HorizontalFlipBitmap(BM_UncompressedBitmap& bitmap)
{
    const unsigned height = bitmap.GetHeight();
    const std::size_t rowBytes = bitmap.GetBytesPerRow();
    if (height < 2 || rowBytes == 0 || !RowsFit(bitmap, rowBytes, height))
        return;
    BM_Bitmap::BufferRef ref;
    bitmap.GetRef(ref, true);
    unsigned char* bytes = bitmap.GetBufferStart();
    if (!bytes)
        return;
    std::vector<unsigned char> scratch(rowBytes);
    for (unsigned top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        unsigned char* upper = bytes + top * rowBytes;
        unsigned char* lower = bytes + bottom * rowBytes;
        std::memcpy(scratch.data(), upper, rowBytes);
        std::memcpy(upper, lower, rowBytes);
        std::memcpy(lower, scratch.data(), rowBytes);
    }
}

template <class P>
void BM_Util::BitBlt(BM_PixelMap<P>& dst, unsigned dx, unsigned dy, unsigned width, unsigned height,
    const BM_PixelMap<P>& src, unsigned sx, unsigned sy)
{
    // An origin outside a map would make the clipping arithmetic wrap and
    // the copy run past the buffer; it copies nothing instead.
    if (sx >= src.GetWidth() || sy >= src.GetHeight() || dx >= dst.GetWidth() || dy >= dst.GetHeight())
        return;
    width = std::min({width, src.GetWidth() - sx, dst.GetWidth() - dx});
    height = std::min({height, src.GetHeight() - sy, dst.GetHeight() - dy});
    if (width == 0 || height == 0)
        return;
    constexpr std::size_t pixelBytes = sizeof(P);
    const std::size_t dstRow = dst.GetBytesPerRow();
    const std::size_t srcRow = src.GetBytesPerRow();
    const std::size_t block = width * pixelBytes;
    auto reaches = [&](const BM_UncompressedBitmap& map, std::size_t row, unsigned x, unsigned y) {
        return (y + height - 1) * row + x * pixelBytes + block <= map.GetPixelDataSize();
    };
    if (!reaches(dst, dstRow, dx, dy) || !reaches(src, srcRow, sx, sy))
        return;
    BM_Bitmap::BufferRef srcRef;
    BM_Bitmap::BufferRef dstRef;
    src.GetRef(srcRef, true);
    dst.GetRef(dstRef, true);
    const unsigned char* from = src.GetBufferStart();
    unsigned char* to = dst.GetBufferStart();
    if (!from || !to)
        return;
    from += sy * srcRow + sx * pixelBytes;
    to += dy * dstRow + dx * pixelBytes;
    if (&dst == &src && to > from) {
        // Within one map, walk upward when the target lies further down, so
        // no row is overwritten before it is read.
        for (unsigned i = height; i-- > 0;)
            std::memmove(to + i * dstRow, from + i * srcRow, block);
    } else {
        for (unsigned i = 0; i < height; ++i)
            std::memmove(to + i * dstRow, from + i * srcRow, block);
    }
}

template void BM_Util::BitBlt<BM_PixelRgba32>(BM_PixelMap<BM_PixelRgba32>&, unsigned, unsigned, unsigned, unsigned,
    const BM_PixelMap<BM_PixelRgba32>&, unsigned, unsigned);
template void BM_Util::BitBlt<BM_PixelBgra32>(BM_PixelMap<BM_PixelBgra32>&, unsigned, unsigned, unsigned, unsigned,
    const BM_PixelMap<BM_PixelBgra32>&, unsigned, unsigned);
template void BM_Util::BitBlt<BM_PixelRgb24>(BM_PixelMap<BM_PixelRgb24>&, unsigned, unsigned, unsigned, unsigned,
    const BM_PixelMap<BM_PixelRgb24>&, unsigned, unsigned);
template void BM_Util::BitBlt<BM_PixelBgr24>(BM_PixelMap<BM_PixelBgr24>&, unsigned, unsigned, unsigned, unsigned,
    const BM_PixelMap<BM_PixelBgr24>&, unsigned, unsigned);
template void BM_Util::BitBlt<BM_PixelGray8>(BM_PixelMap<BM_PixelGray8>&, unsigned, unsigned, unsigned, unsigned,
    const BM_PixelMap<BM_PixelGray8>&, unsigned, unsigned);

void BM_Util::SetBitInBitmap(int x, int y, BM_PixelMap<BM_Pixel1>* mask)
{
    if (!mask || x < 0 || y < 0 || unsigned(x) >= mask->GetWidth() || unsigned(y) >= mask->GetHeight())
        return;
    // Tracing loops hold their own reference; pin only when nobody does.
    BM_Bitmap::BufferRef ref;
    if (mask->GetCacheablePtr().GetRefCount() == 0)
        mask->GetRef(ref, true);
    if (!mask->GetBufferStart()
        || std::size_t(y) * mask->GetBytesPerRow() + unsigned(x) / 8 >= mask->GetPixelDataSize())
        return;
    *mask->GetPixelAddressAt(unsigned(x), unsigned(y)) |= static_cast<unsigned char>(0x80u >> (unsigned(x) % 8));
}
