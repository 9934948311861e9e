// Resizing: the filtered area-averaging resample of RGBA32 maps, the box
// reduction of 24- and 32-bit colour maps, and the texture reduction built on
// them.
#include "BM_Util.h"
#include "PR_Preferences.h"

#include <QRunnable>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define PELLAR_RESIZE_AVX2 1
#endif

namespace {

using Rgba = BM_PixelRgba32;
using RgbaMap = BM_PixelMap<BM_PixelRgba32>;

// ---------------------------------------------------------------------------
// Filtered resample.
//
// Each destination column (or row) is a list of source indices with weights,
// computed once per pass and applied to every row (or column). The arithmetic
// is done in doubles in a fixed order: sum of c x weight over the taps, left
// to right, divided by the footprint length, plus a per-channel offset, then
// truncated. Thumbnails already stored depend on these exact bytes, so the
// vector and scalar forms below perform the very same operations.

struct Footprint
{
    uint32_t first = 0; // first source index
    uint32_t count = 0; // taps with a weight; 0: copy source pixel `first`
    uint32_t weights = 0; // offset of the first weight in Filter::weights
};

struct Filter
{
    double length = 1.0; // source size / destination size
    std::vector<Footprint> footprints;
    std::vector<double> weights;
    uint32_t maxCount = 1;
};

Filter MakeFilter(unsigned sourceSize, unsigned destinationSize)
{
    Filter filter;
    const double scale = double(destinationSize) / double(sourceSize);
    const double length = double(sourceSize) / double(destinationSize);
    const double halfDestination = double(destinationSize) / 2.0;
    const double halfSource = double(sourceSize) / 2.0;
    const double end = double(sourceSize);
    filter.length = length;
    filter.footprints.resize(destinationSize);
    const unsigned taps = scale >= 1.0 ? 2u : unsigned(std::ceil(1.0 + length));

    for (unsigned x = 0; x < destinationSize; ++x) {
        double left = (double(x) - halfDestination) / scale + halfSource;
        double right = (double(x) + 1.0 - halfDestination) / scale + halfSource;
        if (left < 0.0)
            left = 0.0;
        if (right > end)
            right = end;
        const double floorLeft = std::floor(left);
        Footprint& fp = filter.footprints[x];
        fp.first = std::min(unsigned(floorLeft), sourceSize - 1);
        fp.weights = uint32_t(filter.weights.size());

        if (scale >= 1.0) {
            // Enlarging: the footprint is at most one source pixel long, so it
            // lies in one pixel or straddles one boundary.
            const double floorRight = std::floor(right);
            if (floorLeft == floorRight || floorRight >= end || right - floorRight == 0.0)
                continue; // a copy
            filter.weights.push_back(floorLeft + 1.0 - left);
            filter.weights.push_back(right - floorRight);
            fp.count = 2;
        } else {
            // Reducing: clipped footprints at the edges are scaled back to
            // full weight.
            const double weightScale = length / (right - left);
            std::vector<double> w(taps, 0.0);
            w[0] = right > floorLeft + 1.0 ? (floorLeft + 1.0 - left) * weightScale : length;
            for (unsigned t = 1; t < taps; ++t) {
                const double boundary = floorLeft + double(t);
                if (boundary + 1.0 <= right)
                    w[t] = weightScale;
                else if (right > boundary)
                    w[t] = (right - boundary) * weightScale;
                else
                    break;
            }
            // Trailing zero taps add nothing; a tap past the source's end
            // (only reachable through rounding) is never read.
            unsigned count = taps;
            while (count > 1 && (w[count - 1] == 0.0 || fp.first + count - 1 >= sourceSize))
                --count;
            filter.weights.insert(filter.weights.end(), w.begin(), w.begin() + count);
            fp.count = count;
        }
        filter.maxCount = std::max(filter.maxCount, fp.count);
    }
    return filter;
}

constexpr double kOffsetRed = 0.49;
constexpr double kOffsetGreen = 0.52;
constexpr double kOffsetBlue = 0.49;
constexpr double kOffsetAlpha = 0.5;

#if defined(__SSE2__)

// Red and green in one register, blue and alpha in the other.
struct Acc
{
    __m128d rg = _mm_setzero_pd();
    __m128d ba = _mm_setzero_pd();

    void Add(const Rgba& p, double weight)
    {
        uint32_t bits;
        std::memcpy(&bits, &p, 4);
        const __m128i zero = _mm_setzero_si128();
        __m128i v = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(bits)), zero);
        v = _mm_unpacklo_epi16(v, zero);
        const __m128d w = _mm_set1_pd(weight);
        rg = _mm_add_pd(rg, _mm_mul_pd(_mm_cvtepi32_pd(v), w));
        ba = _mm_add_pd(ba, _mm_mul_pd(_mm_cvtepi32_pd(_mm_shuffle_epi32(v, 0x0E)), w));
    }

    Rgba Finish(double length) const
    {
        const __m128d f = _mm_set1_pd(length);
        const __m128d rgv = _mm_add_pd(_mm_div_pd(rg, f), _mm_set_pd(kOffsetGreen, kOffsetRed));
        const __m128d bav = _mm_add_pd(_mm_div_pd(ba, f), _mm_set_pd(kOffsetAlpha, kOffsetBlue));
        const __m128i ints = _mm_unpacklo_epi64(_mm_cvttpd_epi32(rgv), _mm_cvttpd_epi32(bav));
        const __m128i words = _mm_packs_epi32(ints, ints);
        const __m128i bytes = _mm_packus_epi16(words, words); // also clamps to 0..255
        Rgba out;
        const int packed = _mm_cvtsi128_si32(bytes);
        std::memcpy(&out, &packed, 4);
        return out;
    }
};

#else

struct Acc
{
    double c[4] = {0.0, 0.0, 0.0, 0.0};

    void Add(const Rgba& p, double weight)
    {
        c[0] = c[0] + double(p.r) * weight;
        c[1] = c[1] + double(p.g) * weight;
        c[2] = c[2] + double(p.b) * weight;
        c[3] = c[3] + double(p.a) * weight;
    }

    static uint8_t Byte(double v) { return uint8_t(std::clamp(int(v), 0, 255)); }

    Rgba Finish(double length) const
    {
        return Rgba {Byte(c[0] / length + kOffsetRed), Byte(c[1] / length + kOffsetGreen),
            Byte(c[2] / length + kOffsetBlue), Byte(c[3] / length + kOffsetAlpha)};
    }
};

#endif

// One row through the horizontal filter.
template <class Acc>
[[gnu::always_inline]] inline void FilterRowWith(
    const Rgba* __restrict source, Rgba* __restrict destination, const Filter& filter)
{
    const Footprint* fp = filter.footprints.data();
    const double* weights = filter.weights.data();
    const std::size_t width = filter.footprints.size();
    for (std::size_t x = 0; x < width; ++x) {
        const Footprint& f = fp[x];
        if (f.count == 0) {
            destination[x] = source[f.first];
            continue;
        }
        const Rgba* s = source + f.first;
        const double* w = weights + f.weights;
        Acc acc;
        for (uint32_t k = 0; k < f.count; ++k)
            acc.Add(s[k], w[k]);
        destination[x] = acc.Finish(filter.length);
    }
}

// One destination row from `count` source rows and their weights, column by
// column (the same sums as walking down each column).
template <class Acc>
[[gnu::always_inline]] inline void FilterColumnsWith(const Rgba* const* rows, uint32_t count, const double* weights,
    double length, Rgba* __restrict destination, unsigned width)
{
    if (count == 2) {
        const Rgba* r0 = rows[0];
        const Rgba* r1 = rows[1];
        const double w0 = weights[0];
        const double w1 = weights[1];
        for (unsigned x = 0; x < width; ++x) {
            Acc acc;
            acc.Add(r0[x], w0);
            acc.Add(r1[x], w1);
            destination[x] = acc.Finish(length);
        }
        return;
    }
    for (unsigned x = 0; x < width; ++x) {
        Acc acc;
        for (uint32_t k = 0; k < count; ++k)
            acc.Add(rows[k][x], weights[k]);
        destination[x] = acc.Finish(length);
    }
}

#if defined(PELLAR_RESIZE_AVX2)

// The same sums four channels at a time. Only the width of the registers
// differs: every lane still multiplies, adds and divides in double precision
// in the same order, so the bytes are those of the forms above.
struct AccAvx2
{
    __m256d v;

    [[gnu::target("avx2")]] AccAvx2()
        : v(_mm256_setzero_pd())
    { }

    [[gnu::target("avx2")]] void Add(const Rgba& p, double weight)
    {
        uint32_t bits;
        std::memcpy(&bits, &p, 4);
        const __m128i ints = _mm_cvtepu8_epi32(_mm_cvtsi32_si128(int(bits)));
        v = _mm256_add_pd(v, _mm256_mul_pd(_mm256_cvtepi32_pd(ints), _mm256_set1_pd(weight)));
    }

    [[gnu::target("avx2")]] Rgba Finish(double length) const
    {
        const __m256d offsets = _mm256_set_pd(kOffsetAlpha, kOffsetBlue, kOffsetGreen, kOffsetRed);
        const __m128i ints = _mm256_cvttpd_epi32(_mm256_add_pd(_mm256_div_pd(v, _mm256_set1_pd(length)), offsets));
        const __m128i words = _mm_packs_epi32(ints, ints);
        const int packed = _mm_cvtsi128_si32(_mm_packus_epi16(words, words));
        Rgba out;
        std::memcpy(&out, &packed, 4);
        return out;
    }
};

[[gnu::target("avx2")]] void FilterRowAvx2(const Rgba* source, Rgba* destination, const Filter& filter)
{
    FilterRowWith<AccAvx2>(source, destination, filter);
}

[[gnu::target("avx2")]] void FilterColumnsAvx2(
    const Rgba* const* rows, uint32_t count, const double* weights, double length, Rgba* destination, unsigned width)
{
    FilterColumnsWith<AccAvx2>(rows, count, weights, length, destination, width);
}

const bool s_haveAvx2 = [] {
    __builtin_cpu_init(); // this may run before the compiler's own start-up code
    return __builtin_cpu_supports("avx2") != 0;
}();

#endif

void FilterRow(const Rgba* source, Rgba* destination, const Filter& filter)
{
#if defined(PELLAR_RESIZE_AVX2)
    if (s_haveAvx2)
        return FilterRowAvx2(source, destination, filter);
#endif
    FilterRowWith<Acc>(source, destination, filter);
}

void FilterColumns(
    const Rgba* const* rows, uint32_t count, const double* weights, double length, Rgba* destination, unsigned width)
{
#if defined(PELLAR_RESIZE_AVX2)
    if (s_haveAvx2)
        return FilterColumnsAvx2(rows, count, weights, length, destination, width);
#endif
    FilterColumnsWith<Acc>(rows, count, weights, length, destination, width);
}

// The two passes over destination rows [first, last), with the horizontal
// results kept in a small ring of rows so that each is computed once and
// stays in cache while the vertical pass reads it. Every destination row
// depends only on its own source rows, so any split into bands gives the
// same bytes.
void ResampleRows(const unsigned char* in, std::size_t inRowBytes, unsigned sourceWidth, unsigned sourceHeight,
    unsigned char* out, std::size_t outRowBytes, unsigned width, unsigned height, const Filter& columns,
    const Filter& rows, unsigned first, unsigned last)
{
    const bool horizontal = width != sourceWidth;
    const bool vertical = height != sourceHeight;
    auto sourceRow = [&](unsigned y) { return reinterpret_cast<const Rgba*>(in + y * inRowBytes); };
    auto destinationRow = [&](unsigned y) { return reinterpret_cast<Rgba*>(out + y * outRowBytes); };

    if (!vertical) {
        for (unsigned y = first; y < last; ++y) {
            if (horizontal)
                FilterRow(sourceRow(y), destinationRow(y), columns);
            else
                std::memcpy(destinationRow(y), sourceRow(y), std::size_t(width) * 4);
        }
        return;
    }

    const unsigned ringSize = horizontal ? rows.maxCount : 0;
    std::vector<Rgba> ring(std::size_t(ringSize) * width);
    std::vector<int64_t> ringRow(ringSize, -1);
    auto intermediateRow = [&](uint32_t y) -> const Rgba* {
        if (!horizontal)
            return sourceRow(y);
        const unsigned slot = y % ringSize;
        Rgba* line = ring.data() + std::size_t(slot) * width;
        if (ringRow[slot] != int64_t(y)) {
            FilterRow(sourceRow(y), line, columns);
            ringRow[slot] = y;
        }
        return line;
    };

    std::vector<const Rgba*> taps(rows.maxCount);
    for (unsigned y = first; y < last; ++y) {
        const Footprint& fp = rows.footprints[y];
        if (fp.count == 0) {
            std::memcpy(destinationRow(y), intermediateRow(fp.first), std::size_t(width) * 4);
            continue;
        }
        for (uint32_t k = 0; k < fp.count; ++k)
            taps[k] = intermediateRow(fp.first + k);
        FilterColumns(taps.data(), fp.count, rows.weights.data() + fp.weights, rows.length, destinationRow(y), width);
    }
}

// Source pixels a band of destination rows covers at least: below this,
// handing a band to a thread costs more than it saves.
constexpr std::size_t kPixelsPerBand = std::size_t(1) << 20;

// The resample, in bands of destination rows shared among the application's
// thread pool (as many workers as it has threads, the calling thread one of
// them) when the source is large. A caller already on the pool works alone.
void Resample(const unsigned char* in, std::size_t inRowBytes, unsigned sourceWidth, unsigned sourceHeight,
    unsigned char* out, std::size_t outRowBytes, unsigned width, unsigned height)
{
    Filter columns;
    if (width != sourceWidth)
        columns = MakeFilter(sourceWidth, width);
    Filter rows;
    if (height != sourceHeight)
        rows = MakeFilter(sourceHeight, height);

    const std::size_t bands = std::min<std::size_t>(height, std::size_t(sourceWidth) * sourceHeight / kPixelsPerBand);
    QThreadPool* pool = QThreadPool::globalInstance();
    std::size_t workers = 1;
    if (bands > 1 && pool && !pool->contains(QThread::currentThread()))
        workers = std::min<std::size_t>(bands, std::size_t(std::max(1, pool->maxThreadCount())));
    if (workers == 1) {
        ResampleRows(
            in, inRowBytes, sourceWidth, sourceHeight, out, outRowBytes, width, height, columns, rows, 0, height);
        return;
    }

    // More bands than workers, each worker taking the next band left, so
    // that a worker held up by the rest of the machine delays the others
    // little.
    std::atomic<std::size_t> next {0};
    auto work = [&] {
        for (std::size_t i = next++; i < bands; i = next++) {
            const unsigned first = unsigned(std::size_t(height) * i / bands);
            const unsigned last = unsigned(std::size_t(height) * (i + 1) / bands);
            ResampleRows(
                in, inRowBytes, sourceWidth, sourceHeight, out, outRowBytes, width, height, columns, rows, first, last);
        }
    };
    // A helper still queued when the caller has run out of bands is taken
    // back instead of waited for: a pool busy with other work never holds
    // the caller up.
    QSemaphore done;
    std::vector<std::unique_ptr<QRunnable>> helpers;
    for (std::size_t i = 1; i < workers; ++i) {
        helpers.emplace_back(QRunnable::create([&work, &done] {
            work();
            done.release();
        }));
        helpers.back()->setAutoDelete(false);
        pool->start(helpers.back().get());
    }
    work();
    int running = int(helpers.size());
    for (const auto& helper : helpers)
        if (pool->tryTake(helper.get()))
            --running;
    done.acquire(running);
}

// ---------------------------------------------------------------------------
// Box reduction.
//
// Block boundaries come from a 9-bit fixed-point step while the destination
// size comes from ceil(size / ratio), so the last destination column or row
// can receive no source pixel at all; it then repeats its neighbour.

struct BlockLayout
{
    unsigned size = 0; // destination size
    // Source index where each destination block begins, plus the end.
    std::vector<uint32_t> starts;
};

BlockLayout MakeBlocks(unsigned sourceSize, double ratio)
{
    BlockLayout layout;
    layout.size = unsigned(std::ceil(double(sourceSize) / ratio));
    const double scaled = ratio * 512.0;
    const uint64_t step = uint64_t(scaled) + uint64_t(scaled - std::floor(scaled) + 0.5);
    // Every start defaults to the end, so blocks the walk never reaches are
    // empty.
    layout.starts.assign(std::size_t(layout.size) + 1, sourceSize);
    layout.starts[0] = 0;
    // Block 1 begins at the integer part of the ratio, block b after it at
    // (b x step) >> 9; indices from block `size` on are dropped.
    uint64_t boundary = uint64_t(ratio);
    uint64_t multiplier = 2;
    unsigned block = 0;
    for (unsigned k = 0; k < sourceSize; ++k) {
        if (k >= boundary) {
            layout.starts[++block] = k;
            if (block == layout.size)
                break;
            boundary = (multiplier * step) >> 9;
            ++multiplier;
        }
    }
    return layout;
}

// The quotient of integer sums by a pixel count, truncated. A double
// division gives the exact floor here: the quotient is at most 255 and a
// non-integer one lies at least 1 / count below the next integer, far more
// than the rounding error of the division.
// The same holds in single precision for counts up to 65536 (sums then
// stay below 2^24, and 1 / count exceeds the rounding error at 255).
constexpr uint64_t kSingleDivisionLimit = 65536;

inline uint8_t Mean(uint32_t sum, double count)
{
    return uint8_t(double(sum) / count);
}

inline uint8_t Mean(uint64_t sum, double count)
{
    return uint8_t(sum / uint64_t(count));
}

// Writes one destination row from the block sums (red, green, blue, alpha per
// column): the truncated mean of each channel, alpha 255 for an opaque
// source. A column whose block is empty takes its left neighbour's value (or
// its right one's at the start).
template <class D, class Sum>
void Sg_FeedLine(
    D* __restrict row, unsigned width, const Sum* sums, const uint32_t* columnCounts, uint32_t rowCount, bool opaque)
{
    unsigned firstFilled = width;
    for (unsigned c = 0; c < width; ++c) {
        if (columnCounts[c] == 0 || rowCount == 0)
            continue;
        const uint64_t pixels = uint64_t(columnCounts[c]) * rowCount;
        const Sum* s = sums + std::size_t(c) * 4;
        D& d = row[c];
        firstFilled = std::min(firstFilled, c);
#if defined(__SSE2__)
        if constexpr (std::is_same_v<Sum, uint32_t>) {
            if (pixels <= kSingleDivisionLimit) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
                const __m128i q
                    = _mm_cvttps_epi32(_mm_div_ps(_mm_cvtepi32_ps(v), _mm_set1_ps(float(uint32_t(pixels)))));
                const __m128i words = _mm_packs_epi32(q, q);
                const int packed = _mm_cvtsi128_si32(_mm_packus_epi16(words, words));
                uint8_t means[4];
                std::memcpy(means, &packed, 4);
                d.r = means[0];
                d.g = means[1];
                d.b = means[2];
                d.a = opaque ? uint8_t(255) : means[3];
                continue;
            }
        }
#endif
        const double count = double(pixels);
        d.r = Mean(s[0], count);
        d.g = Mean(s[1], count);
        d.b = Mean(s[2], count);
        d.a = opaque ? uint8_t(255) : Mean(s[3], count);
    }
    if (firstFilled == width)
        return;
    for (unsigned c = 0; c < firstFilled; ++c)
        row[c] = row[firstFilled];
    for (unsigned c = firstFilled + 1; c < width; ++c)
        if (columnCounts[c] == 0)
            row[c] = row[c - 1];
}

// Adds the bytes of one source row to per-byte column sums. Summing the rows
// of a block first and the columns once per block gives the same integer
// sums as adding pixel by pixel, with far fewer additions.
#if defined(PELLAR_RESIZE_AVX2)
[[gnu::target("avx2")]] void AddRowBytesAvx2(
    uint16_t* __restrict acc, const unsigned char* __restrict line, std::size_t count)
{
    std::size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m256i v = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(line + i)));
        __m256i* a = reinterpret_cast<__m256i*>(acc + i);
        _mm256_storeu_si256(a, _mm256_add_epi16(_mm256_loadu_si256(a), v));
    }
    for (; i < count; ++i)
        acc[i] = uint16_t(acc[i] + line[i]);
}
#endif

inline void AddRowBytes(uint16_t* __restrict acc, const unsigned char* __restrict line, std::size_t count)
{
#if defined(PELLAR_RESIZE_AVX2)
    if (s_haveAvx2)
        return AddRowBytesAvx2(acc, line, count);
#endif
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= count; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + i));
        __m128i* a = reinterpret_cast<__m128i*>(acc + i);
        _mm_storeu_si128(a, _mm_add_epi16(_mm_loadu_si128(a), _mm_unpacklo_epi8(v, zero)));
        _mm_storeu_si128(a + 1, _mm_add_epi16(_mm_loadu_si128(a + 1), _mm_unpackhi_epi8(v, zero)));
    }
#endif
    for (; i < count; ++i)
        acc[i] = uint16_t(acc[i] + line[i]);
}

template <class Column>
inline void AddRowBytes(Column* __restrict acc, const unsigned char* __restrict line, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        acc[i] += line[i];
}

template <class S> constexpr bool kHasAlpha = requires(const S& p)
{
    p.a;
};

// Channel byte offsets inside a source pixel.
template <class S> struct ChannelOffsets
{
    static constexpr unsigned r = offsetof(S, r);
    static constexpr unsigned g = offsetof(S, g);
    static constexpr unsigned b = offsetof(S, b);
    static constexpr unsigned a = [] {
        if constexpr (kHasAlpha<S>)
            return unsigned(offsetof(S, a));
        else
            return 0u;
    }();
};

template <class S, class D, class Sum, class Column, bool Opaque>
void BoxRows(const BM_PixelMap<S>& src, const unsigned char* in, BM_PixelMap<D>& dst, unsigned char* out,
    const BlockLayout& cols, const BlockLayout& rows)
{
    using O = ChannelOffsets<S>;
    constexpr std::size_t bpp = sizeof(S);
    const unsigned width = cols.size;
    const unsigned height = rows.size;
    const std::size_t inRow = src.GetBytesPerRow();
    // Only the source columns that some block takes are summed.
    const std::size_t usedBytes = std::size_t(cols.starts[width]) * bpp;
    std::vector<Column> columnSums(usedBytes + 4); // room for a 64-bit read past the last pixel
    std::vector<Sum> sums(std::size_t(width) * 4, 0);
    std::vector<uint32_t> columnCounts(width);
    for (unsigned c = 0; c < width; ++c)
        columnCounts[c] = cols.starts[c + 1] - cols.starts[c];

    int lastEmitted = -1;
    for (unsigned i = 0; i < height; ++i) {
        const uint32_t rowBegin = rows.starts[i];
        const uint32_t rowEnd = rows.starts[i + 1];
        if (rowBegin == rowEnd)
            continue;
        std::fill(columnSums.begin(), columnSums.begin() + std::ptrdiff_t(usedBytes), Column(0));
        for (uint32_t j = rowBegin; j < rowEnd; ++j)
            AddRowBytes(columnSums.data(), in + j * inRow, usedBytes);
        Sum* s = sums.data();
#if defined(__SSE2__)
        if constexpr (std::is_same_v<Column, uint16_t> && std::is_same_v<Sum, uint32_t>) {
            // A pixel's column sums as one 64-bit load (for 24-bit pixels the
            // fourth lane is the next pixel's and is not used).
            const __m128i zero = _mm_setzero_si128();
            for (unsigned c = 0; c < width; ++c, s += 4) {
                __m128i acc = zero;
                const Column* p = columnSums.data() + std::size_t(cols.starts[c]) * bpp;
                for (uint32_t k = cols.starts[c]; k < cols.starts[c + 1]; ++k, p += bpp)
                    acc = _mm_add_epi32(
                        acc, _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), zero));
                uint32_t lanes[4];
                _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes), acc);
                s[0] = lanes[O::r];
                s[1] = lanes[O::g];
                s[2] = lanes[O::b];
                s[3] = Opaque ? 0 : lanes[O::a];
            }
        } else
#endif
            for (unsigned c = 0; c < width; ++c, s += 4) {
                Sum r = 0, g = 0, b = 0, a = 0;
                const Column* p = columnSums.data() + std::size_t(cols.starts[c]) * bpp;
                for (uint32_t k = cols.starts[c]; k < cols.starts[c + 1]; ++k, p += bpp) {
                    r += p[O::r];
                    g += p[O::g];
                    b += p[O::b];
                    if constexpr (!Opaque)
                        a += p[O::a];
                }
                s[0] = r;
                s[1] = g;
                s[2] = b;
                s[3] = a;
            }
        D* target = dst.Row(out, i);
        Sg_FeedLine(target, width, sums.data(), columnCounts.data(), rowEnd - rowBegin, Opaque);
        // Rows before the first one that received pixels repeat it.
        if (lastEmitted < 0)
            for (unsigned e = 0; e < i; ++e)
                std::memcpy(dst.Row(out, e), target, std::size_t(width) * sizeof(D));
        lastEmitted = int(i);
    }
    if (lastEmitted >= 0)
        for (unsigned e = unsigned(lastEmitted) + 1; e < height; ++e)
            std::memcpy(dst.Row(out, e), dst.Row(out, unsigned(lastEmitted)), std::size_t(width) * sizeof(D));
}

template <class S, class D, bool Opaque>
void BoxRowsFor(const BM_PixelMap<S>& src, const unsigned char* in, BM_PixelMap<D>& dst, unsigned char* out,
    const BlockLayout& cols, const BlockLayout& rows, uint64_t widest, uint64_t tallest)
{
    // 16-bit column sums while a block's rows cannot overflow them, 32-bit
    // block sums while a whole block cannot.
    const bool shortColumns = tallest * 255 <= 0xFFFF;
    const bool narrow = widest * tallest * 255 <= 0xFFFFFFFFull;
    if (shortColumns && narrow)
        BoxRows<S, D, uint32_t, uint16_t, Opaque>(src, in, dst, out, cols, rows);
    else if (narrow)
        BoxRows<S, D, uint32_t, uint32_t, Opaque>(src, in, dst, out, cols, rows);
    else
        BoxRows<S, D, uint64_t, uint64_t, Opaque>(src, in, dst, out, cols, rows);
}

// The box reduction by ratios of at least 1 (a ratio above the source size
// reduces to one pixel, as the source size itself does).
template <class S, class D>
void Sg_FastResizeWithRatioImpl(const BM_PixelMap<S>& src, double rx, double ry, BM_PixelMap<D>& dst, bool opaque)
{
    const unsigned sourceWidth = src.GetWidth();
    const unsigned sourceHeight = src.GetHeight();
    rx = std::min(rx, double(sourceWidth));
    ry = std::min(ry, double(sourceHeight));
    const BlockLayout cols = MakeBlocks(sourceWidth, rx);
    const BlockLayout rows = MakeBlocks(sourceHeight, ry);
    if (dst.GetWidth() != cols.size || dst.GetHeight() != rows.size)
        dst.Reconstruct(cols.size, rows.size);

    BM_Bitmap::BufferRef srcRef;
    BM_Bitmap::BufferRef dstRef;
    src.GetRef(srcRef, true);
    dst.GetRef(dstRef, true);
    const unsigned char* in = src.GetBufferStart();
    unsigned char* out = dst.GetBufferStart();
    if (!in || !out)
        return;

    uint64_t widest = 0;
    uint64_t tallest = 0;
    for (unsigned c = 0; c < cols.size; ++c)
        widest = std::max<uint64_t>(widest, cols.starts[c + 1] - cols.starts[c]);
    for (unsigned r = 0; r < rows.size; ++r)
        tallest = std::max<uint64_t>(tallest, rows.starts[r + 1] - rows.starts[r]);
    if constexpr (kHasAlpha<S>) {
        if (!opaque) {
            BoxRowsFor<S, D, false>(src, in, dst, out, cols, rows, widest, tallest);
            return;
        }
    }
    BoxRowsFor<S, D, true>(src, in, dst, out, cols, rows, widest, tallest);
}

// Runs the box reduction when the source is one of the formats read directly
// (with ARGB32 only when `acceptArgb`); false otherwise.
template <class D>
bool BoxFromAnySource(const BM_Bitmap& source, double rx, double ry, BM_PixelMap<D>& dst, bool acceptArgb)
{
    if (auto* s = dynamic_cast<const BM_PixelMap<BM_PixelRgba32>*>(&source))
        Sg_FastResizeWithRatioImpl(*s, rx, ry, dst, false);
    else if (auto* s = dynamic_cast<const BM_PixelMap<BM_PixelBgra32>*>(&source))
        Sg_FastResizeWithRatioImpl(*s, rx, ry, dst, false);
    else if (auto* s = dynamic_cast<const BM_PixelMap<BM_PixelRgb24>*>(&source))
        Sg_FastResizeWithRatioImpl(*s, rx, ry, dst, true);
    else if (auto* s = dynamic_cast<const BM_PixelMap<BM_PixelBgr24>*>(&source))
        Sg_FastResizeWithRatioImpl(*s, rx, ry, dst, true);
    else if (auto* s = dynamic_cast<const BM_PixelMap<BM_PixelArgb32>*>(&source); s && acceptArgb)
        Sg_FastResizeWithRatioImpl(*s, rx, ry, dst, false);
    else
        return false;
    return true;
}

bool IsBoxSource(const BM_Bitmap& source, bool acceptArgb)
{
    return dynamic_cast<const BM_PixelMap<BM_PixelRgba32>*>(&source)
        || dynamic_cast<const BM_PixelMap<BM_PixelBgra32>*>(&source)
        || dynamic_cast<const BM_PixelMap<BM_PixelRgb24>*>(&source)
        || dynamic_cast<const BM_PixelMap<BM_PixelBgr24>*>(&source)
        || (acceptArgb && dynamic_cast<const BM_PixelMap<BM_PixelArgb32>*>(&source));
}

// The box reduction into any destination: RGBA32 and BGRA32 directly,
// others through a BGRA32 map and Convert.
bool BoxInto(const BM_Bitmap& source, double rx, double ry, BM_Bitmap& destination, bool argbViaTemporary)
{
    if (auto* d = dynamic_cast<BM_PixelMap<BM_PixelRgba32>*>(&destination))
        return BoxFromAnySource(source, rx, ry, *d, false);
    if (auto* d = dynamic_cast<BM_PixelMap<BM_PixelBgra32>*>(&destination))
        return BoxFromAnySource(source, rx, ry, *d, false);
    BM_PixelMap<BM_PixelBgra32> temporary(BM_PixelMap<BM_PixelBgra32>::OwnerPersData {true, false});
    if (!BoxFromAnySource(source, rx, ry, temporary, argbViaTemporary))
        return false;
    return BM_Util::Convert(destination, temporary);
}

bool IsDirectBoxDestination(const BM_Bitmap& destination)
{
    return dynamic_cast<const BM_PixelMap<BM_PixelRgba32>*>(&destination)
        || dynamic_cast<const BM_PixelMap<BM_PixelBgra32>*>(&destination);
}

bool HasPixels(const BM_Bitmap& bitmap)
{
    return bitmap.GetWidth() != 0 && bitmap.GetHeight() != 0;
}

} // namespace

bool BM_Util::Resize(const BM_PixelMap<BM_PixelRgba32>* source, unsigned width, unsigned height,
    BM_PixelMap<BM_PixelRgba32>* destination)
{
    if (!source || !destination || width == 0 || height == 0 || !HasPixels(*source))
        return false;
    if (source == destination) {
        const RgbaMap copy(*source);
        return Resize(&copy, width, height, destination);
    }

    const unsigned sourceWidth = source->GetWidth();
    const unsigned sourceHeight = source->GetHeight();
    BM_Bitmap::BufferRef srcRef;
    source->GetRef(srcRef, true);
    const unsigned char* in = source->GetBufferStart();
    if (!in)
        return false;

    if (destination->GetWidth() != width || destination->GetHeight() != height)
        destination->Reconstruct(width, height);
    BM_Bitmap::BufferRef dstRef;
    destination->GetRef(dstRef, true);
    unsigned char* out = destination->GetBufferStart();
    if (!out)
        return false;

    Resample(
        in, source->GetBytesPerRow(), sourceWidth, sourceHeight, out, destination->GetBytesPerRow(), width, height);
    return true;
}

bool BM_Util::Resize(const BM_Bitmap& source, unsigned width, unsigned height, BM_Bitmap& destination)
{
    if (width == 0 || height == 0)
        return false;
    if (width == source.GetWidth() && height == source.GetHeight())
        return Convert(destination, source);
    if (!HasPixels(source))
        return false;
    if (&source == &destination) {
        const std::unique_ptr<BM_Bitmap> copy(source.Duplicate());
        return Resize(*copy, width, height, destination);
    }

    const RgbaMap* rgbaSource = dynamic_cast<const RgbaMap*>(&source);
    RgbaMap convertedSource(RgbaMap::OwnerPersData {true, true});
    if (!rgbaSource) {
        if (!Convert(convertedSource, source))
            return false;
        rgbaSource = &convertedSource;
    }
    if (auto* rgbaDestination = dynamic_cast<RgbaMap*>(&destination))
        return Resize(rgbaSource, width, height, rgbaDestination);
    RgbaMap resized(RgbaMap::OwnerPersData {true, true});
    if (!Resize(rgbaSource, width, height, &resized))
        return false;
    return Convert(destination, resized);
}

bool BM_Util::FastResize(const BM_Bitmap& source, unsigned width, unsigned height, BM_Bitmap& destination)
{
    if (width == 0 || height == 0)
        return false;
    if (width == source.GetWidth() && height == source.GetHeight())
        return Convert(destination, source);
    if (!HasPixels(source))
        return false;
    if (width > source.GetWidth() || height > source.GetHeight() || !IsBoxSource(source, false))
        return Resize(source, width, height, destination);
    if (&source == &destination) {
        const std::unique_ptr<BM_Bitmap> copy(source.Duplicate());
        return FastResize(*copy, width, height, destination);
    }
    // Ratios in single precision, as the fast resize has always computed
    // them: this is what makes 1000 to 300 come out 301 wide.
    const float rx = float(source.GetWidth()) / float(width);
    const float ry = float(source.GetHeight()) / float(height);
    return BoxInto(source, double(rx), double(ry), destination, false);
}

bool BM_Util::FastResizeWithRatio(const BM_Bitmap& source, double ratio, BM_Bitmap& destination)
{
    if (!std::isfinite(ratio) || ratio <= 0.0 || !HasPixels(source))
        return false;
    if (ratio <= 1.0) {
        const double width = std::floor(ratio * source.GetWidth());
        const double height = std::floor(ratio * source.GetHeight());
        return Resize(source, unsigned(width), unsigned(height), destination);
    }
    if (&source == &destination) {
        const std::unique_ptr<BM_Bitmap> copy(source.Duplicate());
        return FastResizeWithRatio(*copy, ratio, destination);
    }
    const bool direct = IsDirectBoxDestination(destination) ? IsBoxSource(source, false) : IsBoxSource(source, true);
    if (direct)
        return BoxInto(source, ratio, ratio, destination, true);
    const unsigned width = unsigned(std::ceil(double(source.GetWidth()) / ratio));
    const unsigned height = unsigned(std::ceil(double(source.GetHeight()) / ratio));
    return Resize(source, width, height, destination);
}

bool BM_Util::ResizeBitmapForTexture(const BM_Bitmap& source, float ratio, BM_Bitmap& destination)
{
    if (std::fabs(ratio - 1.0f) <= 0.00001f)
        return Convert(destination, source);
    const float floorBytes = PR_Preferences::MIN_TEXTURE_MEMORY_SIZE;
    const float bytes = float(source.GetPixelDataSize());
    float factor = ratio;
    if (ratio <= 0.00001f || bytes / ratio < floorBytes)
        factor = bytes / floorBytes;
    if (!std::isfinite(factor) || factor < 1.5f)
        return Convert(destination, source); // a factor that rounds to 1 or less shrinks nothing
    factor = std::min(factor, 4294967295.0f);
    const float whole = std::floor(factor);
    const uint64_t g = uint64_t(whole) + (factor - whole >= 0.5f ? 1 : 0);
    if (source.GetWidth() / g < source.GetWidth() && source.GetHeight() / g < source.GetHeight())
        return FastResizeWithRatio(source, double(g), destination);
    return Convert(destination, source);
}
