#include "GR_Bitmap2Vector.h"

#include "CColorList.h"
#include "GR_Color.h"
#include "GR_StrokeData.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstring>
#include <stdexcept>
#include <type_traits>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace {

// Direction d: 0 left, 1 down, 2 right, 3 up; d + 1 is d turned a quarter.
constexpr int dirx[4] = {-1, 0, 1, 0};
constexpr int diry[4] = {0, 1, 0, -1};
bool HasAvx2()
{
#if defined(__x86_64__) || defined(__i386__)
    static const bool s_avx2 = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return s_avx2;
#else
    return false;
#endif
}

bool& UseAvx2Flag()
{
    static bool s_use = HasAvx2();
    return s_use;
}

#if defined(__x86_64__) || defined(__i386__)
// Bit i for byte i of the 32 at `row` that differs from the byte below it
// at a pixel whose edge below is not in `marks`, and that is not clear or
// has its bit in `looked`.
[[gnu::target("avx2")]] inline uint32_t ChangedOpenBytes(
    const unsigned char* row, const unsigned char* below, const unsigned char* marks, uint32_t looked)
{
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(below));
    const __m256i m = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(marks));
    const __m256i open = _mm256_andnot_si256(m, _mm256_xor_si256(a, b));
    const __m256i zero = _mm256_setzero_si256();
    const uint32_t clear = uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(a, zero)));
    const uint32_t done = uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(open, zero)));
    return ~(done | (clear & ~looked));
}

// The plain edge search's bytes in its order: the first byte of each row
// and those holding a set pixel, each handed to `visit` with its changed
// bits inside the rectangle whose edges below are not marked, 32 bytes at
// a time so that only bytes with such a bit are visited. Rows are at least
// 32 bytes long: the last bytes of a row that do not make up 32 are read
// as the row's last 32, the bytes already seen dropped. `marks` holds a bit
// a pixel as the rows do, row r.top first, `marksStride` bytes a row,
// from the row's byte `marksFirstByte`; it covers every byte read.
template <class Visit>
[[gnu::target("avx2")]] void SearchRowsAvx2(const unsigned char* bits, std::size_t stride, const UT_Rect& r,
    const unsigned char* marks, std::size_t marksStride, unsigned marksFirstByte, const Visit& visit)
{
    if (r.left >= r.right)
        return;
    const unsigned firstByte = unsigned(r.left) >> 3;
    const unsigned lastByte = unsigned(r.right - 1) >> 3;
    const unsigned headBits = 0xFFu >> (unsigned(r.left) & 7);
    const unsigned tailBits = (0xFFu << (7 - (unsigned(r.right - 1) & 7))) & 0xFFu;
    // Whole blocks of 32 bytes from the first byte, then what is left.
    const unsigned blocksEnd = firstByte + (lastByte + 1 - firstByte) / 32 * 32;
    const bool hasRest = blocksEnd <= lastByte;
    const unsigned restStart = std::min(blocksEnd, unsigned(stride) - 32);
    const uint32_t restKeep
        = hasRest ? (~uint32_t(0) << (blocksEnd - restStart)) & (~uint32_t(0) >> (31 - (lastByte - restStart))) : 0;
    // The first byte is looked at when clear too: the first block's first
    // byte, or the rest's byte when there is no whole block.
    const uint32_t firstLooked = uint32_t(1) << (blocksEnd > firstByte ? 0 : firstByte - restStart);
    // A walk marks edges as it goes: a byte's marks are read when it is
    // visited, after the walks from the bytes before it.
    const auto visitBytes = [&](uint32_t bytes, unsigned start, const unsigned char* row, const unsigned char* below,
                                const unsigned char* rowMarks, int y) {
        while (bytes) {
            const unsigned byte = start + unsigned(std::countr_zero(bytes));
            bytes &= bytes - 1;
            unsigned changed = unsigned(row[byte] ^ below[byte]) & ~unsigned(rowMarks[byte - marksFirstByte]);
            if (byte == firstByte)
                changed &= headBits;
            if (byte == lastByte)
                changed &= tailBits;
            if (changed)
                visit(byte, y, changed);
        }
    };
    const unsigned char* row = bits + std::size_t(r.top) * stride;
    const unsigned char* rowMarks = marks;
    for (int y = r.top; y < r.bottom; ++y, row += stride, rowMarks += marksStride) {
        const unsigned char* below = row + stride;
        uint32_t looked = firstLooked;
        for (unsigned block = firstByte; block < blocksEnd; block += 32) {
            if (const uint32_t bytes
                = ChangedOpenBytes(row + block, below + block, rowMarks + (block - marksFirstByte), looked))
                visitBytes(bytes, block, row, below, rowMarks, y);
            looked = 0;
        }
        if (hasRest)
            if (const uint32_t bytes = ChangedOpenBytes(row + restStart, below + restStart,
                                           rowMarks + (restStart - marksFirstByte), looked)
                    & restKeep)
                visitBytes(bytes, restStart, row, below, rowMarks, y);
    }
}
#endif

} // namespace

template <class P> bool GR_Bitmap2Vector<P>::UsesAvx2()
{
    return UseAvx2Flag();
}

template <class P> void GR_Bitmap2Vector<P>::SetUseAvx2(bool use)
{
    UseAvx2Flag() = use && HasAvx2();
}

template <class P>
GR_Bitmap2Vector<P>::GR_Bitmap2Vector(BM_PixelMap<P>& bitmap, BM_PixelMap<BM_Pixel2>& workMap, const UT_Rect& rect)
    : m_ownsWorkMap(false)
    , m_bitmap(&bitmap)
    , m_workMap(&workMap)
    , m_useRect(true)
    , m_rect(rect)
{ }

template <class P>
GR_Bitmap2Vector<P>::GR_Bitmap2Vector(BM_PixelMap<P>& bitmap)
    : m_ownsWorkMap(true)
    , m_bitmap(&bitmap)
    , m_workMap(new BM_PixelMap<BM_Pixel2>(bitmap.GetWidth(), bitmap.GetHeight(), {true, true}))
    , m_useRect(false)
{ }

template <class P> GR_Bitmap2Vector<P>::~GR_Bitmap2Vector()
{
    if (m_ownsWorkMap)
        delete m_workMap;
}

template <class P> void GR_Bitmap2Vector<P>::GetIterationRect(UT_Rect& rect)
{
    const int width = int(m_bitmap->GetWidth());
    const int height = int(m_bitmap->GetHeight());
    if (!m_useRect) {
        rect = UT_Rect(0, 0, width - 1, height - 1);
        return;
    }
    m_rect.left = std::max(m_rect.left, 0);
    m_rect.top = std::max(m_rect.top, 0);
    m_rect.right = std::max(m_rect.right, 0);
    m_rect.bottom = std::max(m_rect.bottom, 0);
    // Widened in 64 bits: a rectangle near the int range must not wrap.
    rect = UT_Rect(int(std::max<int64_t>(0, int64_t(m_rect.left) - 2)),
        int(std::max<int64_t>(0, int64_t(m_rect.top) - 2)),
        int(std::min<int64_t>(width - 1, int64_t(m_rect.right) + 2)),
        int(std::min<int64_t>(height - 1, int64_t(m_rect.bottom) + 2)));
}

template <class P> void GR_Bitmap2Vector<P>::Vectorize(std::vector<GR_StrokeData*>& outlines, const CColorList& colours)
{
    std::vector<Outline> found;
    VectorizeOutlines(found);
    outlines.reserve(outlines.size() + found.size());
    for (Outline& outline : found) {
        auto* stroke = new GR_StrokeData();
        stroke->m_path = std::move(outline.m_path);
        // The colour of the set side; 1-bit data has one set side.
        if (outline.m_value0)
            stroke->m_color0 = colours.GetColorObj(outline.m_value0);
        if (outline.m_value1)
            stroke->m_color1 = colours.GetColorObj(outline.m_value1);
        outlines.push_back(stroke);
    }
}

template <class P> void GR_Bitmap2Vector<P>::VectorizeOutlines(std::vector<Outline>& outlines)
{
    if (m_bitmap->GetWidth() > kMaxSide || m_bitmap->GetHeight() > kMaxSide)
        throw std::length_error("GR_Bitmap2Vector: the bitmap is too large to trace");
    UT_Rect r;
    GetIterationRect(r);
    // A rectangle beyond the bitmap, or a bitmap without pixels, holds no
    // boundary, and its border lies outside the pixels.
    if (r.left > r.right || r.top > r.bottom)
        return;

    BM_Bitmap::BufferRef bitmapRef;
    m_bitmap->GetRef(bitmapRef, true);
    if (m_workMap->GetWidth() != m_bitmap->GetWidth() || m_workMap->GetHeight() != m_bitmap->GetHeight())
        m_workMap->Reconstruct(m_bitmap->GetWidth(), m_bitmap->GetHeight());
    m_bits = m_bitmap->GetBufferStart();
    if (!m_bits)
        return;
    m_bitsStride = m_bitmap->GetBytesPerRow();

    ResetBelowMarks(r);
    ClearBorder(r);
    // Room for a boundary around the rectangle, so that a stroke's walks
    // rarely grow the store of midpoints (bounded for large pictures).
    const std::size_t room = std::min<std::size_t>(
        2 * (std::size_t(r.right - r.left) + std::size_t(r.bottom - r.top) + 2), std::size_t(1) << 16);
    if (m_pointRoom < room) {
        m_points.reset(new Midpoint[room]);
        m_pointRoom = room;
    }
    SearchEdge(outlines, r);
    m_bits = nullptr;
}

template <class P> void GR_Bitmap2Vector<P>::ResetBelowMarks(const UT_Rect& r)
{
    // Rows r.top to r.bottom; the bytes of the rectangle's columns and
    // those the search reads with them (up to 32 before and after, within
    // the row).
    const std::size_t firstByte = std::size_t(r.left) / 8;
    const std::size_t lastByte = std::size_t(r.right) / 8;
    m_marksFirstByte = m_bitsStride >= 32 ? std::min(firstByte, m_bitsStride - 32) : firstByte;
    m_marksStride = std::min(m_bitsStride, lastByte + 33) - m_marksFirstByte;
    m_marksTop = r.top;
    const std::size_t size = std::size_t(r.bottom - r.top + 1) * m_marksStride;
    // A stroke's marks are kept from trace to trace on the tracing thread:
    // taking and giving back their memory every time cost more than the
    // search saved. Marks larger than that are the trace's own.
    constexpr std::size_t kKeptMarks = std::size_t(4) << 20;
    static thread_local std::vector<unsigned char> s_kept;
    std::vector<unsigned char>& store = size <= kKeptMarks ? s_kept : m_ownMarks;
    if (store.size() < size)
        store.resize(size);
    std::memset(store.data(), 0, size);
    m_belowMarks = store.data();
}

template <class P> void GR_Bitmap2Vector<P>::ClearBorder(const UT_Rect& r)
{
    // Narrow rectangles put the inner lines of the border outside them.
    // The rows of the border are cleared a byte at a time, the columns a
    // pixel a row.
    const auto clearRow = [&](int y) {
        if (y < r.top || y > r.bottom)
            return;
        unsigned char* row = m_bits + std::size_t(y) * m_bitsStride;
        const unsigned firstByte = unsigned(r.left) >> 3;
        const unsigned lastByte = unsigned(r.right) >> 3;
        const unsigned char head = static_cast<unsigned char>(0xFFu >> (unsigned(r.left) & 7));
        const unsigned char tail = static_cast<unsigned char>(0xFFu << (7 - (unsigned(r.right) & 7)));
        if (firstByte == lastByte) {
            row[firstByte] &= static_cast<unsigned char>(~(head & tail));
            return;
        }
        row[firstByte] &= static_cast<unsigned char>(~head);
        if (lastByte > firstByte + 1)
            std::memset(row + firstByte + 1, 0, lastByte - firstByte - 1);
        row[lastByte] &= static_cast<unsigned char>(~tail);
    };
    for (const int y : {r.top, r.top + 1, r.bottom - 1, r.bottom})
        clearRow(y);
    // The four columns' bits, by byte: each byte once (most often two, the
    // left pair's and the right pair's), padded with bytes kept whole.
    std::size_t columnBytes[4];
    unsigned char columnKeep[4];
    int columns = 0;
    for (const int x : {r.left, r.left + 1, r.right - 1, r.right})
        if (x >= r.left && x <= r.right) {
            const std::size_t byte = unsigned(x) >> 3;
            const auto keep = static_cast<unsigned char>(~(0x80u >> (unsigned(x) & 7)));
            int i = 0;
            while (i < columns && columnBytes[i] != byte)
                ++i;
            if (i == columns) {
                columnBytes[columns] = byte;
                columnKeep[columns++] = 0xFF;
            }
            columnKeep[i] &= keep;
        }
    if (columns == 0)
        return;
    for (int i = columns; i < 4; ++i) {
        columnBytes[i] = columnBytes[0];
        columnKeep[i] = 0xFF;
    }
    const auto clearColumns = [&](auto count) {
        for (int y = r.top; y <= r.bottom; ++y) {
            unsigned char* row = m_bits + std::size_t(y) * m_bitsStride;
            for (int i = 0; i < decltype(count)::value; ++i)
                row[columnBytes[i]] &= columnKeep[i];
        }
    };
    if (columns <= 2)
        clearColumns(std::integral_constant<int, 2>());
    else
        clearColumns(std::integral_constant<int, 4>());
}

template <class P> void GR_Bitmap2Vector<P>::SearchEdge(std::vector<Outline>& outlines, const UT_Rect& r)
{
    // A boundary is entered at a pixel whose row differs from the row below.
    // Only the first byte of each row and the bytes of this row holding a
    // set pixel are looked at: each boundary also has an edge with a set
    // pixel above it. Eight bytes are compared at a time where the row has
    // them, in the byte-by-byte order, so the walks start where they did.
    if (UsesAvx2() && m_bitsStride >= 32) {
        SearchEdgeAvx2(outlines, r);
        return;
    }
    const std::size_t stride = m_bitsStride;
    // Runs of clear words are passed over up to the first word that starts
    // at or past the rectangle's right column or does not fit in the row.
    const std::ptrdiff_t skipEnd
        = std::min<std::ptrdiff_t>((std::ptrdiff_t(r.right) + 7) / 8, std::ptrdiff_t(stride) - 7);
    for (int y = r.top; y < r.bottom; ++y) {
        const unsigned char* row = m_bits + std::size_t(y) * stride;
        const unsigned char* below = row + stride;
        const unsigned firstByte = unsigned(r.left) >> 3;
        int x = r.left;
        while (x < r.right) {
            const unsigned byte = unsigned(x) >> 3;
            // Pixels x to end - 1: to the end of the word or the rectangle.
            const int wordEnd = int(byte * 8) + 64;
            uint64_t diff;
            int end;
            if (std::size_t(byte) + 8 <= stride) {
                end = std::min(wordEnd, r.right);
                uint64_t a, b;
                std::memcpy(&a, row + byte, sizeof a);
                // Most of a stroke's box is empty: eight clear bytes past
                // the first are passed over without a look below.
                if (a == 0 && byte != firstByte) {
                    // And so are the clear words after it, up to the next
                    // word holding a set pixel, which the loop then looks
                    // at as it would have.
                    unsigned next = byte + 8;
                    while (std::ptrdiff_t(next) < skipEnd) {
                        uint64_t word;
                        std::memcpy(&word, row + next, sizeof word);
                        if (word != 0)
                            break;
                        next += 8;
                    }
                    x = std::min(int(next * 8), r.right);
                    continue;
                }
                std::memcpy(&b, below + byte, sizeof b);
                if constexpr (std::endian::native == std::endian::little) {
                    a = __builtin_bswap64(a);
                    b = __builtin_bswap64(b);
                }
                // 0xFF in every byte of the row holding a set pixel.
                constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
                const uint64_t nonZero = (((a & kLow7) + kLow7) | a) & ~kLow7;
                uint64_t looked = (nonZero >> 7) * 0xFFu;
                if (byte == firstByte)
                    looked |= uint64_t(0xFF) << 56;
                diff = (a ^ b) & looked;
            } else {
                end = std::min(int(byte * 8) + 8, r.right);
                diff = uint64_t(row[byte] ^ below[byte]) << 56;
                if (row[byte] == 0 && byte != firstByte)
                    diff = 0;
            }
            // Bit 63 is the pixel at byte * 8; keep x to end - 1.
            diff &= ~uint64_t(0) >> (x & 7);
            const int lastBit = end - 1 - int(byte * 8);
            diff &= ~uint64_t(0) << (63 - lastBit);
            while (diff) {
                const int bit = std::countl_zero(diff);
                const int px = int(byte * 8) + bit;
                diff &= ~(uint64_t(1) << (63 - bit));
                if (!IsBelowMarked(px, y))
                    Walk(outlines, px, y, 1);
            }
            x = end;
        }
    }
}

template <class P> void GR_Bitmap2Vector<P>::SearchEdgeAvx2(std::vector<Outline>& outlines, const UT_Rect& r)
{
#if defined(__x86_64__) || defined(__i386__)
    SearchRowsAvx2(m_bits, m_bitsStride, r, m_belowMarks, m_marksStride, unsigned(m_marksFirstByte),
        [&](unsigned byte, int y, unsigned changed) { WalkFromChangedBits(outlines, byte, y, changed); });
#else
    (void)outlines;
    (void)r;
#endif
}

template <class P>
void GR_Bitmap2Vector<P>::WalkFromChangedBits(std::vector<Outline>& outlines, unsigned byte, int y, unsigned changed)
{
    // The marks are read again after each walk: it may have followed edges
    // of this byte too.
    const unsigned char& marks = m_belowMarks[std::size_t(y - m_marksTop) * m_marksStride + byte - m_marksFirstByte];
    while (changed) {
        const unsigned open = changed & ~unsigned(marks);
        if (!open)
            return;
        const int k = std::bit_width(open) - 1;
        changed &= (1u << k) - 1;
        Walk(outlines, int(byte * 8) + 7 - k, y, 1);
    }
}

template <class P> void GR_Bitmap2Vector<P>::Walk(std::vector<Outline>& outlines, int x, int y, int d)
{
    const int x2 = x + dirx[d];
    const int y2 = y + diry[d];
    // The search starts each walk on the edge below a pixel: the walk then
    // sets out east from the pixel under it.
    assert(d == 1);
    MarkBelow(x, y);
    WalkOneDirection(x2, y2, (d + 2) & 3);
    EmitOutline(outlines, GetData(x, y), GetData(x2, y2));
}

template <class P> void GR_Bitmap2Vector<P>::WalkOneDirection(int x, int y, int d)
{
    // The walk follows the edge between pixel p, on its right, and pixel q =
    // p + dir[w + 1], on its left; every turn keeps q there. p is carried as
    // its coordinates, its bit in the pixel rows and its bit in the marks
    // (both addressed as row * bits-a-row + x), so that a step moves each by
    // one offset of the direction. Each direction has its own copy of the
    // step, its offsets constants, and a step goes on to the copy of the
    // direction it leaves in.
    const std::ptrdiff_t bitRow = std::ptrdiff_t(m_bitsStride) * 8;
    const auto bitStep = [bitRow](int w) { return w == 0 ? -1 : w == 2 ? 1 : w == 1 ? bitRow : -bitRow; };
    const unsigned char* const bits = m_bits;
    const auto bitAt = [bits](std::ptrdiff_t i) -> uint32_t { return (bits[i >> 3] >> (7 - (i & 7))) & 1u; };

    // Midpoints of pixel centres are half-integers: already on the geometry
    // grid. Doubled, they are below 2^24 (sides up to kMaxSide), so a float
    // holds p's coordinates, the midpoints and their sums exactly.
    static_assert(2 * kMaxSide <= (1u << 24));
    float px = float(x);
    float py = float(y);
    std::ptrdiff_t pb = std::ptrdiff_t(y) * bitRow + x;
    const std::ptrdiff_t startBit = pb;
    // p's bit in the marks of the edges below pixels, kept for the search.
    const std::ptrdiff_t markRow = std::ptrdiff_t(m_marksStride) * 8;
    const auto markStep = [markRow](int w) { return w == 0 ? -1 : w == 2 ? 1 : w == 1 ? markRow : -markRow; };
    unsigned char* const belowMarks = m_belowMarks;
    std::ptrdiff_t pm = std::ptrdiff_t(y - m_marksTop) * markRow + x - std::ptrdiff_t(m_marksFirstByte) * 8;
    // p and q differ (the walk starts on a boundary): q's value is the
    // other one, and each of p's values has its own copy of the walk.
    const uint32_t kP = bitAt(pb);
    // The midpoints go straight into the store, grown when full; the count
    // is kept in a local.
    Midpoint* out = m_points.get();
    Midpoint* outEnd = out + m_pointRoom;

    // Moves p as the pixels ahead in direction W say and returns the
    // direction it leaves in.
    const auto turn
        = [&]<uint32_t kP, int W>(std::integral_constant<uint32_t, kP>, std::integral_constant<int, W>) -> int {
        constexpr uint32_t kQ = 1 - kP;
        constexpr int left = (W + 1) & 3;
        const std::ptrdiff_t pnb = pb + bitStep(W);
        const uint32_t vP = bitAt(pnb);
        const uint32_t vQ = bitAt(pnb + bitStep(left));
        if (vP == kP && vQ == kQ) {
            // p moves on; q moves along beside it.
            px += float(dirx[W]);
            py += float(diry[W]);
            pb = pnb;
            pm += markStep(W);
            return W;
        }
        if (vQ == kP && (vP != kQ || kP == 1)) {
            // The pixel values decide the turn; on a checkerboard square the
            // set pixels that touch at the corner stay on one outline.
            // Left: p moves to q's next pixel; q stays.
            px += float(dirx[W] + dirx[left]);
            py += float(diry[W] + diry[left]);
            pb = pnb + bitStep(left);
            pm += markStep(W) + markStep(left);
            return left;
        }
        // Right: q moves to p's next pixel; p stays.
        return (W + 3) & 3;
    };
    // The edge to follow now lies between p and q = p + dir[w + 1]. When it
    // is where the walk began, the boundary is closed (false). Each corner
    // pairs the edges meeting there the same way whichever edge a walk
    // comes in by, so following them from an edge always comes back to it,
    // heading east from the pixel under the first edge, before any other
    // edge comes twice. Taking the other turn there would run on into the
    // boundary across the corner (a hole's and its surrounding outline's
    // would become one).
    const auto mark = [&]<int W>(std::integral_constant<int, W>) -> bool {
        constexpr int side = (W + 1) & 3;
        if constexpr (W == 2)
            if (pb == startBit)
                return false;
        // The edge below p (walking west) or above it (walking east).
        if constexpr (side == 1 || side == 3) {
            const std::ptrdiff_t m = side == 1 ? pm : pm - markRow;
            belowMarks[m >> 3] |= static_cast<unsigned char>(0x80u >> (m & 7));
        }
        if (out == outEnd) [[unlikely]] {
            out = GrowPoints(std::size_t(out - m_points.get()));
            outEnd = m_points.get() + m_pointRoom;
        }
        out->m_x = px + 0.5f * float(dirx[side]);
        out->m_y = py + 0.5f * float(diry[side]);
        ++out;
        return true;
    };
    using North = std::integral_constant<int, 3>;
    using West = std::integral_constant<int, 0>;
    using South = std::integral_constant<int, 1>;
    using East = std::integral_constant<int, 2>;
    // One step from direction W, then on to the leaving direction's copy.
#define PELLAR_TRACE_STEP(W, Left, Right)                                                                              \
    switch (turn(value, W())) {                                                                                        \
    case W::value:                                                                                                     \
        if (!mark(W()))                                                                                                \
            goto closed;                                                                                               \
        goto walk##W;                                                                                                  \
    case Left::value:                                                                                                  \
        if (!mark(Left()))                                                                                             \
            goto closed;                                                                                               \
        goto walk##Left;                                                                                               \
    default:                                                                                                           \
        if (!mark(Right()))                                                                                            \
            goto closed;                                                                                               \
        goto walk##Right;                                                                                              \
    }
    const auto walk = [&]<uint32_t kP>(std::integral_constant<uint32_t, kP> value) {
        switch ((d + 3) & 3) {
        case 0:
            goto walkWest;
        case 1:
            goto walkSouth;
        case 2:
            goto walkEast;
        default:
            goto walkNorth;
        }
    walkWest:
        PELLAR_TRACE_STEP(West, South, North)
    walkSouth:
        PELLAR_TRACE_STEP(South, East, West)
    walkEast:
        PELLAR_TRACE_STEP(East, North, South)
    walkNorth:
        PELLAR_TRACE_STEP(North, West, East)
    closed:
        m_pointCount = std::size_t(out - m_points.get());
    };
#undef PELLAR_TRACE_STEP
    if (kP)
        walk(std::integral_constant<uint32_t, 1>());
    else
        walk(std::integral_constant<uint32_t, 0>());
}

template <class P>
[[gnu::noinline]] typename GR_Bitmap2Vector<P>::Midpoint* GR_Bitmap2Vector<P>::GrowPoints(std::size_t count)
{
    const std::size_t room = std::max<std::size_t>(2 * count, 1024);
    std::unique_ptr<Midpoint[]> grown(new Midpoint[room]);
    std::copy(m_points.get(), m_points.get() + count, grown.get());
    m_points = std::move(grown);
    m_pointRoom = room;
    return m_points.get() + count;
}

template <class P>
void GR_Bitmap2Vector<P>::EmitOutline(std::vector<Outline>& outlines, uint32_t value0, uint32_t value1)
{
    // The outline runs against the walk, closed on the first point walked:
    // p1, pn, ..., p2, p1. With p1 again after pn in the store, that is the
    // store from pn + 1 back to p1, each piece of it handed to its path at
    // once (point by point appends cost several times the walk that found
    // the points).
    const std::size_t n = m_pointCount;
    if (n == 0)
        return;
    if (n == m_pointRoom)
        GrowPoints(n);
    Midpoint* const points = m_points.get();
    points[n] = points[0];
    const std::size_t total = n + 1;
    constexpr std::size_t kPiece = GR_BezierPath2d::MaxPoints;
    for (std::size_t from = 0; from + 1 < total; from += kPiece - 1) {
        const std::size_t to = std::min(total - 1, from + kPiece - 1);
        Outline& outline = outlines.emplace_back();
        outline.m_value0 = value0;
        outline.m_value1 = value1;
        // Outline points from to to are the store's n - from down to n - to.
        outline.m_path.AssignPolyline(std::make_reverse_iterator(points + (n - from) + 1),
            std::make_reverse_iterator(points + (n - to)));
    }
}

template <class P> inline uint32_t GR_Bitmap2Vector<P>::GetData(int x, int y) const
{
    const unsigned char byte = m_bits[std::size_t(y) * m_bitsStride + (unsigned(x) >> 3)];
    return (byte >> (7 - (unsigned(x) & 7))) & 1u;
}

template <class P> inline void GR_Bitmap2Vector<P>::SetData(int x, int y, uint32_t value)
{
    unsigned char& byte = m_bits[std::size_t(y) * m_bitsStride + (unsigned(x) >> 3)];
    const unsigned mask = 0x80u >> (unsigned(x) & 7);
    byte = (value & 1) ? (byte | mask) : (byte & ~mask);
}

template <class P> inline std::ptrdiff_t GR_Bitmap2Vector<P>::BelowMarkBit(int x, int y) const
{
    return std::ptrdiff_t(y - m_marksTop) * std::ptrdiff_t(m_marksStride) * 8 + x
        - std::ptrdiff_t(m_marksFirstByte) * 8;
}

template <class P> inline void GR_Bitmap2Vector<P>::MarkBelow(int x, int y)
{
    const std::ptrdiff_t m = BelowMarkBit(x, y);
    m_belowMarks[m >> 3] |= static_cast<unsigned char>(0x80u >> (m & 7));
}

template <class P> inline bool GR_Bitmap2Vector<P>::IsBelowMarked(int x, int y) const
{
    const std::ptrdiff_t m = BelowMarkBit(x, y);
    return (m_belowMarks[m >> 3] >> (7 - (m & 7))) & 1u;
}

template class GR_Bitmap2Vector<BM_Pixel1>;
