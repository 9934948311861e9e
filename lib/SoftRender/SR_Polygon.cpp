#include "SR_Polygon.h"

#include "SR_BitMapCanvas.h"
#include "SR_MaskLine.h"
#include "SR_Options.h"
#include "SR_Sampling.h"
#include "SR_Shader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <type_traits>
#include <typeinfo>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace {

// Slopes steeper than this are this steep: an edge a few float steps wide
// would otherwise give an infinite slope.
constexpr float kSlopeLimit = 1.0e12f;

// Runs of at least this many sub-columns are counted first on the
// assumption that they stay within the row.
constexpr int kUncheckedColumns = 2;

float ClampCoordinate(float v)
{
    return std::clamp(v, -kSR_CoordinateLimit, kSR_CoordinateLimit);
}

// v within [low, high] (low <= high); NaN gives low. Written as two
// selections so that they become a maximum and a minimum, not branches
// (with SSE2 the instructions themselves: the crossings they clamp go
// either way at random, and the compiler may otherwise branch).
float ClampTo(double v, float low, float high)
{
#if defined(__SSE2__)
    // maxsd answers its first operand where it is the greater, else its
    // second (NaN included); minsd the first where it is the smaller.
    const __m128d above = _mm_max_sd(_mm_set_sd(v), _mm_set_sd(double(low)));
    return float(_mm_cvtsd_f64(_mm_min_sd(_mm_set_sd(double(high)), above)));
#else
    const double above = v > double(low) ? v : double(low);
    return float(double(high) < above ? double(high) : above);
#endif
}

// Room for `count` objects of T from `size` on, aligned for T: where they
// start; `size` becomes where they end.
template <class T> std::size_t Room(std::size_t& size, std::size_t count)
{
    const std::size_t at = (size + alignof(T) - 1) / alignof(T) * alignof(T);
    size = at + count * sizeof(T);
    return at;
}

// The scan-line blocks kept for reuse: sizes of 256 bytes doubling up to
// 16 KB, at most 16 of a size and 64 KB of a size in all (about 250 KB
// a thread).
constexpr int kSmallestBlockShift = 8;
constexpr int kBlockSizes = 7;
constexpr std::size_t kKeptBytesPerSize = std::size_t(64) << 10;

// The size (0 for the smallest) that holds `size` bytes, -1 beyond the
// largest.
int BlockSizeOf(std::size_t size)
{
    for (int c = 0; c < kBlockSizes; ++c)
        if (size <= std::size_t(1) << (kSmallestBlockShift + c))
            return c;
    return -1;
}

std::size_t KeptLimit(int c)
{
    return std::min(SR_ScanLineBlock::kKeptPerSize, kKeptBytesPerSize >> (kSmallestBlockShift + c));
}

// The store itself holds nothing to destroy, so that it lives as long as
// the thread and one look-up of it serves a whole call; its blocks go back to
// the system when the thread's StoreReaper goes, from which on `m_gone` sends
// blocks given back straight to the system.
struct BlockStore
{
    std::byte* m_blocks[kBlockSizes][SR_ScanLineBlock::kKeptPerSize];
    std::size_t m_counts[kBlockSizes];
    bool m_gone;
    bool m_reaperMade;
};

static_assert(std::is_trivially_destructible_v<BlockStore>);

thread_local BlockStore t_blockStore {};

struct StoreReaper
{
    StoreReaper() = default;
    StoreReaper(const StoreReaper&) = delete;
    StoreReaper& operator=(const StoreReaper&) = delete;
    ~StoreReaper()
    {
        BlockStore& store = t_blockStore;
        for (int c = 0; c < kBlockSizes; ++c) {
            for (std::size_t i = 0; i < store.m_counts[c]; ++i)
                delete[] store.m_blocks[c][i];
            store.m_counts[c] = 0;
        }
        store.m_gone = true;
    }
};

// The first block kept by a thread makes its reaper.
[[gnu::noinline]] void MakeReaper(BlockStore& store)
{
    thread_local StoreReaper reaper;
    (void)&reaper;
    store.m_reaperMade = true;
}

// A pair of top crossings a < b clipped to a line of `width` pixels: the
// pixels i to k it spans and where it starts and ends in them; false when
// it misses the line.
[[gnu::always_inline]] inline bool ClipCrossingPair(
    float a, float b, int width, int& i, int& k, float& start, float& end)
{
    if (b <= 0.0f || a >= float(width))
        return false;
    i = a <= 0.0f ? 0 : int(a);
    start = a <= 0.0f ? 0.0f : a;
    if (b >= float(width)) {
        k = width - 1;
        end = float(width);
    } else {
        k = int(b);
        end = b;
    }
    return k >= i;
}

#if defined(__SSE2__)
// The greater and the smaller of each lane of a and b (SSE2 has neither).
inline __m128i MaxOf(__m128i a, __m128i b)
{
    const __m128i greater = _mm_cmpgt_epi32(a, b);
    return _mm_or_si128(_mm_and_si128(greater, a), _mm_andnot_si128(greater, b));
}

inline __m128i MinOf(__m128i a, __m128i b)
{
    const __m128i greater = _mm_cmpgt_epi32(a, b);
    return _mm_or_si128(_mm_and_si128(greater, b), _mm_andnot_si128(greater, a));
}
#endif

} // namespace

SR_ScanLineBlock::SR_ScanLineBlock(std::size_t size)
{
    const int c = BlockSizeOf(size);
    if (c < 0) {
        m_data = new std::byte[size];
        m_size = size;
        return;
    }
    m_size = std::size_t(1) << (kSmallestBlockShift + c);
    BlockStore& store = t_blockStore;
    if (store.m_counts[c] != 0) {
        m_data = store.m_blocks[c][--store.m_counts[c]];
        return;
    }
    m_data = new std::byte[m_size];
}

void SR_ScanLineBlock::Release()
{
    if (!m_data)
        return;
    std::byte* const data = std::exchange(m_data, nullptr);
    const int c = m_size <= (std::size_t(1) << (kSmallestBlockShift + kBlockSizes - 1)) ? BlockSizeOf(m_size) : -1;
    m_size = 0;
    if (c >= 0) {
        BlockStore& store = t_blockStore;
        if (store.m_counts[c] < KeptLimit(c) && !store.m_gone) {
            if (!store.m_reaperMade)
                MakeReaper(store);
            store.m_blocks[c][store.m_counts[c]++] = data;
            return;
        }
    }
    delete[] data;
}

std::size_t SR_ScanLineBlock::KeptCount(std::size_t size)
{
    const int c = BlockSizeOf(size);
    return c < 0 ? 0 : t_blockStore.m_counts[c];
}

SR_DrawingObject::~SR_DrawingObject() = default;

bool SR_DrawingObject::Prepare(int, int, const SR_Options&)
{
    return true;
}

void SR_DrawingObject::SetVerticalLimits(float y)
{
    // floor(y) without a library call where y is well inside int.
    const double d = y;
    int row;
    if (d > -1.0e9 && d < 1.0e9) {
        row = int(d);
        row -= double(row) > d;
    } else {
        row = SR_Truncate(std::floor(d));
    }
    m_lowest = std::min(m_lowest, row);
    m_highest = std::max(m_highest, row);
}

SR_ShadedObject::SR_ShadedObject(SR_Shader* shader)
    : m_shader(shader)
{ }

SR_ShadedObject::~SR_ShadedObject() = default;

SR_Polygon::SR_Polygon(bool mirrored, SR_Shader* shader)
    : SR_ShadedObject(shader)
    , m_mirrored(mirrored)
{ }

SR_Polygon::~SR_Polygon() = default;

void SR_Polygon::OpenOutline()
{
    // The points not looked at stay within the last outline.
    Widen();
    m_starts.push_back(m_points.size());
    UpdateRoom();
}

void SR_Polygon::AddPoint(float x, float y)
{
    if (!std::isfinite(x) || !std::isfinite(y))
        return;
    if (m_starts.empty())
        OpenOutline();
    m_points.push_back({ClampCoordinate(x), ClampCoordinate(y)});
    TakeRow(m_points.back().m_y);
    UpdateRoom();
}

void SR_Polygon::WidenFrom(std::size_t from) const
{
    if (!TakeExtremes(from)) {
        // What AddPoint does a point at a time: those not finite are
        // dropped, the others brought within the limit.
        std::size_t kept = from;
        for (std::size_t k = from; k < m_points.size(); ++k) {
            const SR_Point p = m_points[k];
            if (std::isfinite(p.m_x) && std::isfinite(p.m_y))
                m_points[kept++] = {ClampCoordinate(p.m_x), ClampCoordinate(p.m_y)};
        }
        m_points.Shrink(kept);
        TakeExtremes(from);
    }
    m_widened = m_points.size();
}

bool SR_Polygon::TakeExtremes(std::size_t from) const
{
    const std::size_t end = m_points.size();
    const SR_Point* const points = m_points.data();
#if defined(__SSE2__)
    if (end - from >= 4) {
        // Two points a vector, x and y side by side, four points a step; the
        // last step takes the last four, some of them twice (which leaves
        // the extremes as they are) rather than branching on what is left.
        // A coordinate not a number shows in an unordered comparison, one
        // infinite or huge in the extremes.
        static_assert(sizeof(SR_Point) == 2 * sizeof(float));
        const float* const xy = reinterpret_cast<const float*>(points);
        const __m128 lows = _mm_setr_ps(m_left, m_top, m_left, m_top);
        const __m128 highs = _mm_setr_ps(m_right, m_bottom, m_right, m_bottom);
        __m128 low0 = lows, low1 = lows, high0 = highs, high1 = highs, unordered = _mm_setzero_ps();
        std::size_t k = from;
        for (; k + 4 < end; k += 4) {
            const __m128 a = _mm_loadu_ps(xy + 2 * k), b = _mm_loadu_ps(xy + 2 * k + 4);
            low0 = _mm_min_ps(low0, a);
            high0 = _mm_max_ps(high0, a);
            low1 = _mm_min_ps(low1, b);
            high1 = _mm_max_ps(high1, b);
            unordered = _mm_or_ps(unordered, _mm_cmpunord_ps(a, b));
        }
        const __m128 a = _mm_loadu_ps(xy + 2 * (end - 4)), b = _mm_loadu_ps(xy + 2 * (end - 2));
        unordered = _mm_or_ps(unordered, _mm_cmpunord_ps(a, b));
        __m128 low = _mm_min_ps(_mm_min_ps(low0, a), _mm_min_ps(low1, b));
        __m128 high = _mm_max_ps(_mm_max_ps(high0, a), _mm_max_ps(high1, b));
        low = _mm_min_ps(low, _mm_movehl_ps(low, low));
        high = _mm_max_ps(high, _mm_movehl_ps(high, high));
        const __m128 beyond = _mm_or_ps(
            _mm_cmplt_ps(low, _mm_set1_ps(-kSR_CoordinateLimit)), _mm_cmpgt_ps(high, _mm_set1_ps(kSR_CoordinateLimit)));
        if (_mm_movemask_ps(unordered) != 0 || (_mm_movemask_ps(beyond) & 3) != 0)
            return false;
        m_left = _mm_cvtss_f32(low);
        m_top = _mm_cvtss_f32(_mm_shuffle_ps(low, low, _MM_SHUFFLE(1, 1, 1, 1)));
        m_right = _mm_cvtss_f32(high);
        m_bottom = _mm_cvtss_f32(_mm_shuffle_ps(high, high, _MM_SHUFFLE(1, 1, 1, 1)));
        return true;
    }
#endif
    float left = m_left, right = m_right, top = m_top, bottom = m_bottom;
    for (std::size_t k = from; k < end; ++k) {
        const float x = points[k].m_x, y = points[k].m_y;
        if (!(std::fabs(x) <= kSR_CoordinateLimit && std::fabs(y) <= kSR_CoordinateLimit))
            return false;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    m_left = left;
    m_right = right;
    m_top = top;
    m_bottom = bottom;
    return true;
}

void SR_Polygon::CloseOutline()
{
    if (m_starts.empty())
        return;
    // Points the outline drops count all the same.
    Widen();
    const std::size_t start = m_starts.back();
    const std::size_t size = m_points.size() - start;
    const auto drop = [this, start] {
        m_points.Shrink(start);
        m_starts.pop_back();
        m_widened = std::min(m_widened, start);
        UpdateRoom();
    };
    if (size <= 2) {
        drop();
        return;
    }
    const SR_Point& first = m_points[start];
    const SR_Point& last = m_points.back();
    if (first.m_x != last.m_x || first.m_y != last.m_y)
        return;
    if (size == 3) {
        drop();
    } else {
        m_points.pop_back();
        m_widened = m_points.size();
    }
}

std::vector<std::span<const SR_Point>> SR_Polygon::Outlines() const
{
    Widen();
    std::vector<std::span<const SR_Point>> outlines;
    for (std::size_t k = 0; k < m_starts.size(); ++k)
        outlines.push_back(OutlineAt(k));
    return outlines;
}

bool SR_Polygon::Prepare(int height, int width, const SR_Options& options)
{
    UnPrepare();
    Widen();
    if (m_lowest >= height || m_highest + 1 < 0)
        return false;
    const int first = std::max(m_lowest, 0);
    const int end = std::min(height, m_highest + 1);
    if (first >= end)
        return false;
    // Every crossing and segment lies within the columns of the points.
    m_firstColumn = m_left < 0.0f ? 0 : int(m_left);
    m_lastColumn = m_right < float(width) ? int(m_right) : width - 1;
    // The scan lines are built when a row first needs them: a polygon
    // hidden wherever it lies never builds any, and rows above the first
    // one shaded are left out.
    m_width = width;
    m_end = end;
    m_edgeAntiAliasing = options.m_edgeAntiAliasing;
    m_pending = true;
    // Only the class itself: a shader derived from it may colour otherwise.
    if (const SR_Shader* const shader = m_shader.get())
        m_constant = typeid(*shader) == typeid(SR_ConstantShader);
    else
        m_constant = false;
    return true;
}

namespace {

#if defined(__SSE2__)
// The doubles of four edges set up together, one a lane, and what is done
// with them: as two SSE2 halves, or (Avx2Doubles) one AVX register. Every
// operation gives each lane the bits the scalar one gives.
struct Sse2Doubles
{
    struct V
    {
        __m128d lo, hi;
    };
    static V Of(__m128 v) { return {_mm_cvtps_pd(v), _mm_cvtps_pd(_mm_movehl_ps(v, v))}; }
    static V Of(__m128i v)
    {
        return {_mm_cvtepi32_pd(v), _mm_cvtepi32_pd(_mm_shuffle_epi32(v, _MM_SHUFFLE(3, 2, 3, 2)))};
    }
    static V Splat(double v) { return {_mm_set1_pd(v), _mm_set1_pd(v)}; }
    // The smaller and the greater of each lane of two int vectors.
    static __m128i MinI(__m128i a, __m128i b) { return MinOf(a, b); }
    static __m128i MaxI(__m128i a, __m128i b) { return MaxOf(a, b); }
    static __m128 Floats(V v) { return _mm_movelh_ps(_mm_cvtpd_ps(v.lo), _mm_cvtpd_ps(v.hi)); }
    static V Add(V a, V b) { return {_mm_add_pd(a.lo, b.lo), _mm_add_pd(a.hi, b.hi)}; }
    static V Sub(V a, V b) { return {_mm_sub_pd(a.lo, b.lo), _mm_sub_pd(a.hi, b.hi)}; }
    static V Div(V a, V b) { return {_mm_div_pd(a.lo, b.lo), _mm_div_pd(a.hi, b.hi)}; }
    // minpd and maxpd, operands in the instructions' order.
    static V Min(V a, V b) { return {_mm_min_pd(a.lo, b.lo), _mm_min_pd(a.hi, b.hi)}; }
    static V Max(V a, V b) { return {_mm_max_pd(a.lo, b.lo), _mm_max_pd(a.hi, b.hi)}; }
    // Where an edge's segment in a row is kept though the edge reaches
    // beyond the image's columns: not width < low and not high <= 0, as a
    // lane mask.
    static __m128 ReachesImage(V v, V w, double width)
    {
        const __m128d widthV = _mm_set1_pd(width), zero = _mm_setzero_pd();
        const auto half = [&](__m128d v, __m128d w) {
            const __m128d low = _mm_min_pd(w, v), high = _mm_max_pd(v, w);
            return _mm_castpd_ps(_mm_and_pd(_mm_cmpngt_pd(low, widthV), _mm_cmpnle_pd(high, zero)));
        };
        return _mm_shuffle_ps(half(v.lo, w.lo), half(v.hi, w.hi), _MM_SHUFFLE(2, 0, 2, 0));
    }
};

#if defined(__x86_64__)
struct Avx2Doubles
{
    // In a struct, as the SSE2 halves are: the templates that take it are
    // compiled without AVX until they are inlined into their AVX2 caller,
    // and a bare 256-bit vector would change how it is passed there.
    struct V
    {
        __m256d v;
    };
    [[gnu::target("avx2")]] static V Of(__m128 x) { return {_mm256_cvtps_pd(x)}; }
    [[gnu::target("avx2")]] static V Of(__m128i x) { return {_mm256_cvtepi32_pd(x)}; }
    [[gnu::target("avx2")]] static V Splat(double x) { return {_mm256_set1_pd(x)}; }
    [[gnu::target("avx2")]] static __m128i MinI(__m128i a, __m128i b) { return _mm_min_epi32(a, b); }
    [[gnu::target("avx2")]] static __m128i MaxI(__m128i a, __m128i b) { return _mm_max_epi32(a, b); }
    [[gnu::target("avx2")]] static __m128 Floats(V x) { return _mm256_cvtpd_ps(x.v); }
    [[gnu::target("avx2")]] static V Add(V a, V b) { return {_mm256_add_pd(a.v, b.v)}; }
    [[gnu::target("avx2")]] static V Sub(V a, V b) { return {_mm256_sub_pd(a.v, b.v)}; }
    [[gnu::target("avx2")]] static V Div(V a, V b) { return {_mm256_div_pd(a.v, b.v)}; }
    [[gnu::target("avx2")]] static V Min(V a, V b) { return {_mm256_min_pd(a.v, b.v)}; }
    [[gnu::target("avx2")]] static V Max(V a, V b) { return {_mm256_max_pd(a.v, b.v)}; }
    [[gnu::target("avx2")]] static __m128 ReachesImage(V v, V w, double width)
    {
        const __m256d low = _mm256_min_pd(w.v, v.v), high = _mm256_max_pd(v.v, w.v);
        const __m256d reaches = _mm256_and_pd(_mm256_cmp_pd(low, _mm256_set1_pd(width), _CMP_NGT_UQ),
            _mm256_cmp_pd(high, _mm256_setzero_pd(), _CMP_NLE_UQ));
        return _mm_shuffle_ps(_mm_castpd_ps(_mm256_castpd256_pd128(reaches)),
            _mm_castpd_ps(_mm256_extractf128_pd(reaches, 1)), _MM_SHUFFLE(2, 0, 2, 0));
    }
};
#endif

// Four edges of an outline set up together with what their first two rows
// take (all the rows of nearly every edge of a small drawing); level and
// vertical edges are left to be filled one at a time. Lane bits: bit l for
// lane l; counts are 1 or 0 a lane.
struct FourEdges
{
    // Each edge's line as SR_PartialSegmentInfo holds it, and one spare
    // float: one store writes it.
    alignas(16) float m_infos[4][4];
    // The top crossing and the segment's ends in the edge's first row and
    // the one below.
    alignas(16) float m_tops[2][4];
    alignas(16) float m_ends[2][8];
    alignas(16) int32_t m_firstLine[4];
    alignas(16) int32_t m_lastLine[4];
    // The edge reaches the row below, a row keeps its segment.
    alignas(16) uint32_t m_second[4];
    alignas(16) uint32_t m_keep[2][4];
    // The ends of the edges.
    alignas(16) float m_px[4], m_py[4], m_qx[4], m_qy[4];
    uint32_t m_fast;
    uint32_t m_slow;
    // Edges spanning more than two lines, and those within the image's
    // columns.
    uint32_t m_long;
    uint32_t m_within;
    // Edges whose first row takes a crossing: only those that start above
    // the first line built (an edge crosses the tops of the rows below its
    // top end), so few that a branch on them is nearly always right.
    uint32_t m_firstCrossings;
};

// Sets up four edges from p to q as SR_Polygon::FillScanLines does one at a
// time with edge anti-aliasing (the same operations in the same order, lane
// by lane), for lines `first` to `end` - 1; `lanes` leaves out the lanes
// that hold no edge. Answers the lanes whose edges span any of the lines
// (level and vertical ones included), as a lane mask.
template <class D>
[[gnu::always_inline]] inline __m128i SetUpFour(FourEdges& r, __m128 px, __m128 py, __m128 qx, __m128 qy, __m128i lanes,
    int first, int end, int width, bool allWithin)
{
    const __m128 zero = _mm_setzero_ps();
    const __m128 ymin = _mm_min_ps(qy, py), ymax = _mm_max_ps(qy, py);
    const __m128 xmin = _mm_min_ps(qx, px), xmax = _mm_max_ps(qx, px);
    const __m128i firstV = _mm_set1_epi32(first), one = _mm_set1_epi32(1);
    const __m128i i0 = _mm_cvttps_epi32(_mm_max_ps(ymin, zero));
    const __m128i i1 = D::MinI(_mm_cvttps_epi32(ymax), _mm_set1_epi32(end - 1));
    const __m128i spans = _mm_and_si128(
        _mm_and_si128(
            lanes, _mm_castps_si128(_mm_and_ps(_mm_cmplt_ps(ymin, _mm_set1_ps(float(end))), _mm_cmpge_ps(ymax, zero)))),
        _mm_cmpgt_epi32(i1, _mm_sub_epi32(firstV, one)));
    const __m128i segmentsFrom = D::MaxI(i0, firstV);
    const __m128i crossingsFrom
        = D::MaxI(_mm_add_epi32(_mm_add_epi32(i0, one), _mm_castps_si128(_mm_cmplt_ps(ymin, zero))), firstV);
    const __m128i rows = _mm_sub_epi32(i1, segmentsFrom);
    // Level and vertical edges go one at a time.
    const __m128 special = _mm_or_ps(_mm_cmpeq_ps(py, qy), _mm_cmpeq_ps(px, qx));
    const uint32_t spanning = uint32_t(_mm_movemask_ps(_mm_castsi128_ps(spans)));
    r.m_fast = spanning & ~uint32_t(_mm_movemask_ps(special));
    r.m_slow = spanning & ~r.m_fast;
    r.m_long = uint32_t(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpgt_epi32(rows, one))));
    _mm_store_ps(r.m_px, px);
    _mm_store_ps(r.m_py, py);
    _mm_store_ps(r.m_qx, qx);
    _mm_store_ps(r.m_qy, qy);
    _mm_store_si128(reinterpret_cast<__m128i*>(r.m_firstLine), _mm_sub_epi32(segmentsFrom, firstV));
    _mm_store_si128(reinterpret_cast<__m128i*>(r.m_lastLine), _mm_sub_epi32(i1, firstV));
    r.m_firstCrossings
        = uint32_t(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpgt_epi32(crossingsFrom, segmentsFrom)))) ^ 15u;
    const __m128i second = _mm_cmpgt_epi32(rows, _mm_setzero_si128());
    _mm_store_si128(reinterpret_cast<__m128i*>(r.m_second), _mm_and_si128(second, one));

    // The edge's line: 1 or -1 as it runs, the slope (within its limit) and
    // y - m x at the end with the larger y.
    const __m128 direction = _mm_andnot_ps(_mm_and_ps(_mm_cmplt_ps(px, qx), _mm_set1_ps(-0.0f)), _mm_set1_ps(-1.0f));
    __m128 m = _mm_div_ps(_mm_sub_ps(qy, py), _mm_sub_ps(qx, px));
    const __m128 sign = _mm_set1_ps(-0.0f), limit = _mm_set1_ps(kSlopeLimit);
    const __m128 steep = _mm_cmpnle_ps(_mm_andnot_ps(sign, m), limit);
    m = _mm_or_ps(_mm_andnot_ps(steep, m), _mm_and_ps(steep, _mm_or_ps(_mm_and_ps(sign, m), limit)));
    const __m128 lower = _mm_cmpgt_ps(py, qy);
    const __m128 b = _mm_sub_ps(ymax, _mm_mul_ps(m, _mm_or_ps(_mm_and_ps(lower, px), _mm_andnot_ps(lower, qx))));
    const __m128 dm = _mm_unpacklo_ps(direction, m), dmHigh = _mm_unpackhi_ps(direction, m);
    const __m128 b0 = _mm_unpacklo_ps(b, zero), bHigh = _mm_unpackhi_ps(b, zero);
    _mm_store_ps(r.m_infos[0], _mm_movelh_ps(dm, b0));
    _mm_store_ps(r.m_infos[1], _mm_movehl_ps(b0, dm));
    _mm_store_ps(r.m_infos[2], _mm_movelh_ps(dmHigh, bHigh));
    _mm_store_ps(r.m_infos[3], _mm_movehl_ps(bHigh, dmHigh));

    // The edge's first two rows, as the rows of one edge are filled.
    using V = typename D::V;
    const V mm = D::Of(m), bb = D::Of(b), step = D::Div(D::Splat(1.0), mm);
    const V low = D::Of(xmin), high = D::Of(xmax);
    const __m128 within = _mm_or_ps(_mm_castsi128_ps(_mm_set1_epi32(-int(allWithin))),
        _mm_and_ps(_mm_cmpge_ps(xmin, zero), _mm_cmple_ps(xmax, _mm_set1_ps(float(width)))));
    r.m_within = uint32_t(_mm_movemask_ps(within));
    V row = D::Of(segmentsFrom);
    __m128 keeps[2];
#pragma GCC unroll 2
    for (int k = 0; k < 2; ++k) {
        const V v = D::Div(D::Sub(row, bb), mm);
        const V w = D::Add(v, step);
        const __m128 top = D::Floats(D::Min(high, D::Max(v, low)));
        const __m128 bottom = D::Floats(D::Min(high, D::Max(w, low)));
        const __m128 x0 = _mm_min_ps(bottom, top), x1 = _mm_max_ps(top, bottom);
        keeps[k] = _mm_cmpgt_ps(_mm_sub_ps(x1, x0), _mm_set1_ps(0.01f));
        if (r.m_within != 15u)
            keeps[k] = _mm_and_ps(keeps[k], _mm_or_ps(within, D::ReachesImage(v, w, double(width))));
        _mm_store_ps(r.m_tops[k], top);
        _mm_store_ps(r.m_ends[k], _mm_unpacklo_ps(x0, x1));
        _mm_store_ps(r.m_ends[k] + 4, _mm_unpackhi_ps(x0, x1));
        row = D::Add(row, D::Splat(1.0));
    }
    const __m128i keep0 = _mm_castps_si128(keeps[0]), keep1 = _mm_and_si128(_mm_castps_si128(keeps[1]), second);
    _mm_store_si128(reinterpret_cast<__m128i*>(r.m_keep[0]), _mm_srli_epi32(keep0, 31));
    _mm_store_si128(reinterpret_cast<__m128i*>(r.m_keep[1]), _mm_srli_epi32(keep1, 31));
    return spans;
}

// An outline's edges four at a time, in their order: `each` takes the
// starts and ends of four edges and the lanes that hold one. A mirrored
// outline runs its edges backwards, from the last point (edge k from point
// count - 1 - k to the one before): as the points in reverse order run
// forwards. (count + 3) / 4 calls for count >= 1 points.
template <class Each>
[[gnu::always_inline]] inline void ForEachFour(std::span<const SR_Point> outline, bool mirrored, const Each& each)
{
    const std::size_t count = outline.size();
    static_assert(sizeof(SR_Point) == 2 * sizeof(float));
    const float* const xys = reinterpret_cast<const float*>(outline.data());
    std::size_t k = 0;
    for (; k + 5 <= count; k += 4) {
        // Points k to k + 3 and k + 1 to k + 4 (or, mirrored, the four
        // before the last k and the four before those, reversed).
        const float* const xy = xys + 2 * (mirrored ? count - 5 - k : k);
        const __m128 a0 = _mm_loadu_ps(xy), a1 = _mm_loadu_ps(xy + 4);
        const __m128 b0 = _mm_loadu_ps(xy + 2), b1 = _mm_loadu_ps(xy + 6);
        const __m128 ax = _mm_shuffle_ps(a0, a1, _MM_SHUFFLE(2, 0, 2, 0));
        const __m128 ay = _mm_shuffle_ps(a0, a1, _MM_SHUFFLE(3, 1, 3, 1));
        const __m128 bx = _mm_shuffle_ps(b0, b1, _MM_SHUFFLE(2, 0, 2, 0));
        const __m128 by = _mm_shuffle_ps(b0, b1, _MM_SHUFFLE(3, 1, 3, 1));
        if (mirrored) {
            const auto reversed = [](__m128 v) { return _mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 1, 2, 3)); };
            each(reversed(bx), reversed(by), reversed(ax), reversed(ay), _mm_set1_epi32(-1));
        } else {
            each(ax, ay, bx, by, _mm_set1_epi32(-1));
        }
    }
    // The last one to four edges, the last ending at the first point,
    // lanes beyond them left out.
    alignas(16) float xs[8] = {}, ys[8] = {};
    for (std::size_t j = 0; j < 5; ++j) {
        const std::size_t i = k + j < count ? k + j : 0;
        const SR_Point& point = outline[mirrored ? count - 1 - i : i];
        xs[j] = point.m_x;
        ys[j] = point.m_y;
    }
    each(_mm_load_ps(xs), _mm_load_ps(ys), _mm_loadu_ps(xs + 1), _mm_loadu_ps(ys + 1),
        _mm_cmpgt_epi32(_mm_set1_epi32(int(count - k)), _mm_setr_epi32(0, 1, 2, 3)));
}

// The lines of four edges set up together (SetUpFour), in their order:
// `fillEdge` fills one edge as FillScanLines does (its line at
// `infoCount`), `fillRows` an edge's rows from one on. Each edge's line
// goes to a slot of its own, `at` + its lane, kept or not: where the next
// edges' lines go does not wait on whether this one's was kept.
template <class FillEdge, class FillRows>
[[gnu::always_inline]] inline void FillFour(const FourEdges& r, SR_ScanLine* lines, int first,
    SR_PartialSegmentInfo* infos, std::size_t at, std::size_t& infoCount, const FillEdge& fillEdge,
    const FillRows& fillRows)
{
#pragma GCC unroll 4
    for (int l = 0; l < 4; ++l) {
        if (!(r.m_fast >> l & 1u)) {
            if (r.m_slow >> l & 1u) {
                infoCount = at + std::size_t(l);
                fillEdge({r.m_px[l], r.m_py[l]}, {r.m_qx[l], r.m_qy[l]});
            }
            continue;
        }
        // As fillRows does: the second row is written whether or
        // not the edge reaches it, and counted only where it does.
        SR_PartialSegmentInfo* const info = &infos[at + std::size_t(l)];
        _mm_storeu_ps(reinterpret_cast<float*>(info), _mm_load_ps(r.m_infos[l]));
        SR_ScanLine* const line = lines + r.m_firstLine[l];
        if (r.m_firstCrossings >> l & 1u)
            line->m_topCrossings[line->m_crossingCount++] = r.m_tops[0][l];
        SR_PartialSegment* segment = &line->m_segments[line->m_segmentCount];
        std::memcpy(&segment->m_xFrom, &r.m_ends[0][2 * l], 2 * sizeof(float));
        segment->m_info = info;
        line->m_segmentCount += r.m_keep[0][l];
        SR_ScanLine* const next = line + 1;
        next->m_topCrossings[next->m_crossingCount] = r.m_tops[1][l];
        next->m_crossingCount += r.m_second[l];
        segment = &next->m_segments[next->m_segmentCount];
        std::memcpy(&segment->m_xFrom, &r.m_ends[1][2 * l], 2 * sizeof(float));
        segment->m_info = info;
        next->m_segmentCount += r.m_keep[1][l];
        if (r.m_long >> l & 1u) {
            // The rows below the first two, as fillEdge fills them.
            const double mm = r.m_infos[l][1], bb = r.m_infos[l][2], step = 1.0 / mm;
            const float xmin = std::min(r.m_px[l], r.m_qx[l]), xmax = std::max(r.m_px[l], r.m_qx[l]);
            SR_ScanLine* const lastLine = lines + r.m_lastLine[l];
            const int from = first + r.m_firstLine[l] + 2;
            if (r.m_within >> l & 1u)
                fillRows(std::false_type(), bb, mm, step, xmin, xmax, from, 1u, line + 2, lastLine, info);
            else
                fillRows(std::true_type(), bb, mm, step, xmin, xmax, from, 1u, line + 2, lastLine, info);
        }
    }
}

// FillScanLines' edges with edge anti-aliasing four at a time, set up
// together (with D's doubles) and filled in their order (FillFour), their
// lines in a slot each from `infoCount` on.
template <class D, class FillEdge, class FillRows>
[[gnu::always_inline]] inline void FillFours(std::span<const SR_Point> outline, bool mirrored, SR_ScanLine* lines,
    int first, int end, int width, bool allWithin, SR_PartialSegmentInfo* infos, std::size_t& infoCount,
    const FillEdge& fillEdge, const FillRows& fillRows)
{
    const std::size_t start = infoCount;
    std::size_t at = start;
    ForEachFour(outline, mirrored, [&](__m128 px, __m128 py, __m128 qx, __m128 qy, __m128i lanes) {
        FourEdges r;
        SetUpFour<D>(r, px, py, qx, qy, lanes, first, end, width, allWithin);
        FillFour(r, lines, first, infos, at, infoCount, fillEdge, fillRows);
        at += 4;
    });
    infoCount = start + outline.size();
}

// The edges of an outline set up four at a time into `fours` ((count + 3) /
// 4 of them) before the lines are laid out, the edges spanning each line
// counted into `steps` as BuildScanLines counts them: the set-up answers
// the rows the edges span, so the outline is walked once. Answers the sum
// of the rows each edge spans.
template <class D>
[[gnu::always_inline]] inline std::size_t SetUpFours(std::span<const SR_Point> outline, bool mirrored, FourEdges* fours,
    int32_t* steps, int first, int end, int width, bool allWithin)
{
    __m128i rowsSpanned = _mm_setzero_si128();
    const __m128i one = _mm_set1_epi32(1);
    ForEachFour(outline, mirrored, [&](__m128 px, __m128 py, __m128 qx, __m128 qy, __m128i lanes) {
        FourEdges& r = *fours++;
        const __m128i spans = SetUpFour<D>(r, px, py, qx, qy, lanes, first, end, width, allWithin);
        // An edge outside the lines counts one up and one down in the
        // first line, which leaves it as it was.
        alignas(16) int32_t from[4], to[4];
        const __m128i fromV = _mm_and_si128(spans, _mm_load_si128(reinterpret_cast<const __m128i*>(r.m_firstLine)));
        const __m128i toV
            = _mm_and_si128(spans, _mm_add_epi32(_mm_load_si128(reinterpret_cast<const __m128i*>(r.m_lastLine)), one));
        _mm_store_si128(reinterpret_cast<__m128i*>(from), fromV);
        _mm_store_si128(reinterpret_cast<__m128i*>(to), toV);
#pragma GCC unroll 4
        for (int j = 0; j < 4; ++j) {
            ++steps[from[j]];
            --steps[to[j]];
        }
        const __m128i rows = _mm_sub_epi32(toV, fromV);
        rowsSpanned = _mm_add_epi64(rowsSpanned,
            _mm_add_epi64(
                _mm_unpacklo_epi32(rows, _mm_setzero_si128()), _mm_unpackhi_epi32(rows, _mm_setzero_si128())));
    });
    alignas(16) uint64_t spanned[2];
    _mm_store_si128(reinterpret_cast<__m128i*>(spanned), rowsSpanned);
    return std::size_t(spanned[0] + spanned[1]);
}

#if defined(__x86_64__)
template <class FillEdge, class FillRows>
[[gnu::target("avx2"), gnu::flatten]] void FillFoursAvx2(std::span<const SR_Point> outline, bool mirrored,
    SR_ScanLine* lines, int first, int end, int width, bool allWithin, SR_PartialSegmentInfo* infos,
    std::size_t& infoCount, const FillEdge& fillEdge, const FillRows& fillRows)
{
    FillFours<Avx2Doubles>(
        outline, mirrored, lines, first, end, width, allWithin, infos, infoCount, fillEdge, fillRows);
}

[[gnu::target("avx2"), gnu::flatten]] std::size_t SetUpFoursAvx2(std::span<const SR_Point> outline, bool mirrored,
    FourEdges* fours, int32_t* steps, int first, int end, int width, bool allWithin)
{
    return SetUpFours<Avx2Doubles>(outline, mirrored, fours, steps, first, end, width, allWithin);
}
#endif
#endif

} // namespace

#if defined(__SSE2__)
struct SR_Polygon::SetUpEdges
{
    const FourEdges* m_fours;
    std::size_t m_count;
};
#endif

void SR_Polygon::BuildScanLines(int first) const
{
    const int end = m_end;
    const int width = m_width;
    const bool edgeAntiAliasing = m_edgeAntiAliasing;
    const std::size_t lineCount = std::size_t(end - first);
    // An edge holds at most one crossing and, with edge anti-aliasing, one
    // segment in each row it spans. The edges spanning each line are counted
    // first, as differences (one more from an edge's first row, one less
    // after its last), so that the lines, their segments and crossings and
    // the edges' lines share one block; their sum over the lines, the rows
    // the edges span, is counted with them. Edges give no crossing in their
    // first row and level ones none at all: the count is an upper bound.
    constexpr std::size_t kShortLines = 128;
    int32_t shortCounts[kShortLines + 1];
    std::unique_ptr<int32_t[]> longCounts;
    int32_t* steps = shortCounts;
    if (lineCount > kShortLines) {
        longCounts.reset(new int32_t[lineCount + 1]);
        steps = longCounts.get();
    }
    std::size_t edges = 0;
    for (std::size_t k = 0; k < m_starts.size(); ++k)
        edges += OutlineAt(k).size();
    std::size_t total = 0;
#if defined(__SSE2__)
    // A polygon of one outline of up to this many edges (most small ones)
    // has its edges set up before the lines are laid out, counted on the
    // way, rather than walked once to count and again to set up.
    constexpr std::size_t kSetUpEdges = 64;
    FourEdges fours[kSetUpEdges / 4];
    const SetUpEdges setUp {fours, (edges + 3) / 4};
    const bool setUpFirst = edgeAntiAliasing && m_starts.size() == 1 && edges >= 2 && edges <= kSetUpEdges;
#else
    constexpr bool setUpFirst = false;
#endif
    if (setUpFirst) {
#if defined(__SSE2__)
        std::fill_n(steps, lineCount + 1, 0);
        const bool allWithin = m_left >= 0.0f && m_right <= float(width);
#if defined(__x86_64__)
        if (SR_UseAvx2())
            total = SetUpFoursAvx2(OutlineAt(0), m_mirrored, fours, steps, first, end, width, allWithin);
        else
#endif
            total = SetUpFours<Sse2Doubles>(OutlineAt(0), m_mirrored, fours, steps, first, end, width, allWithin);
#endif
    } else if (lineCount <= 2) {
        // One or two lines: room for every edge in each costs less than
        // counting them.
        steps[0] = int32_t(edges);
        steps[1] = 0;
        total = lineCount * edges;
    } else {
        std::fill_n(steps, lineCount + 1, 0);
#if defined(__SSE2__)
        __m128i rowsSpanned = _mm_setzero_si128();
#endif
        for (std::size_t k = 0; k < m_starts.size(); ++k) {
            const std::span<const SR_Point> outline = OutlineAt(k);
            const std::size_t count = outline.size();
            if (count == 0)
                continue;
#if defined(__SSE2__)
            // Four edges at a time, with the comparisons and truncations of
            // the loop one edge at a time (without SSE2, below); an edge
            // outside the lines (or a lane past the outline's last edge)
            // counts one up and one down in the first line, which leaves it
            // as it was.
            const __m128 endV = _mm_set1_ps(float(end)), zero = _mm_setzero_ps();
            const __m128i firstV = _mm_set1_epi32(first), lastV = _mm_set1_epi32(end - 1), one = _mm_set1_epi32(1);
            const auto countFour = [&](__m128 py, __m128 qy, __m128i lanes) {
                const __m128 ymin = _mm_min_ps(py, qy), ymax = _mm_max_ps(py, qy);
                const __m128i i0 = _mm_cvttps_epi32(_mm_max_ps(ymin, zero));
                const __m128i i1 = MinOf(_mm_cvttps_epi32(ymax), lastV);
                const __m128i counted = _mm_and_si128(
                    _mm_and_si128(
                        lanes, _mm_castps_si128(_mm_and_ps(_mm_cmplt_ps(ymin, endV), _mm_cmpge_ps(ymax, zero)))),
                    _mm_cmpgt_epi32(i1, _mm_sub_epi32(firstV, one)));
                alignas(16) int32_t from[4], to[4];
                _mm_store_si128(
                    reinterpret_cast<__m128i*>(from), _mm_and_si128(counted, _mm_sub_epi32(MaxOf(i0, firstV), firstV)));
                _mm_store_si128(reinterpret_cast<__m128i*>(to),
                    _mm_and_si128(counted, _mm_sub_epi32(_mm_add_epi32(i1, one), firstV)));
                for (int j = 0; j < 4; ++j) {
                    ++steps[from[j]];
                    --steps[to[j]];
                }
                // In 64-bit lanes: many long edges overflow 32 bits.
                const __m128i spans = _mm_sub_epi32(_mm_load_si128(reinterpret_cast<const __m128i*>(to)),
                    _mm_load_si128(reinterpret_cast<const __m128i*>(from)));
                rowsSpanned = _mm_add_epi64(rowsSpanned,
                    _mm_add_epi64(_mm_unpacklo_epi32(spans, _mm_setzero_si128()),
                        _mm_unpackhi_epi32(spans, _mm_setzero_si128())));
            };
            static_assert(sizeof(SR_Point) == 2 * sizeof(float));
            const float* const xys = reinterpret_cast<const float*>(outline.data());
            std::size_t a = 0;
            for (; a + 5 <= count; a += 4) {
                // The y of points a to a + 3 and a + 1 to a + 4.
                const float* const xy = xys + 2 * a;
                countFour(_mm_shuffle_ps(_mm_loadu_ps(xy), _mm_loadu_ps(xy + 4), _MM_SHUFFLE(3, 1, 3, 1)),
                    _mm_shuffle_ps(_mm_loadu_ps(xy + 2), _mm_loadu_ps(xy + 6), _MM_SHUFFLE(3, 1, 3, 1)),
                    _mm_set1_epi32(-1));
            }
            // The last one to four edges, the last ending at the first
            // point: a fixed number of steps however many they are.
            alignas(16) float ys[8];
            for (std::size_t j = 0; j < 5; ++j)
                ys[j] = outline[a + j < count ? a + j : 0].m_y;
            countFour(_mm_load_ps(ys), _mm_loadu_ps(ys + 1),
                _mm_cmpgt_epi32(_mm_set1_epi32(int(count - a)), _mm_setr_epi32(0, 1, 2, 3)));
#else
            for (std::size_t a = 0; a < count; ++a) {
                const SR_Point& p = outline[a];
                const SR_Point& q = outline[a + 1 == count ? 0 : a + 1];
                const float ymin = std::min(p.m_y, q.m_y), ymax = std::max(p.m_y, q.m_y);
                if (!(ymin < float(end) && ymax >= 0.0f))
                    continue;
                const int i0 = ymin < 0.0f ? 0 : int(ymin);
                const int i1 = std::min(int(ymax), end - 1);
                if (i1 < first)
                    continue;
                ++steps[std::max(i0, first) - first];
                --steps[i1 + 1 - first];
                total += std::size_t(i1 + 1 - std::max(i0, first));
            }
#endif
        }
#if defined(__SSE2__)
        alignas(16) uint64_t spanned[2];
        _mm_store_si128(reinterpret_cast<__m128i*>(spanned), rowsSpanned);
        total = std::size_t(spanned[0] + spanned[1]);
#endif
    }
    // Every line has room for one more crossing and segment than it can
    // hold, and one more line follows the last: an edge writes two rows at
    // a time and its second row's may lie beyond the edge (written, never
    // counted).
    const std::size_t crossingTotal = total + lineCount + 1,
                      segmentTotal = edgeAntiAliasing ? total + lineCount + 1 : 0;
    std::size_t size = 0;
    const std::size_t linesAt = Room<SR_ScanLine>(size, lineCount + 1);
    const std::size_t segmentsAt = Room<SR_PartialSegment>(size, segmentTotal);
    // One more edge line than there are edges: the last one is written
    // with the spare float of a 16-byte store.
    const std::size_t infosAt = Room<SR_PartialSegmentInfo>(size, edges + 1);
    const std::size_t crossingsAt = Room<float>(size, crossingTotal);
    m_scanLines.m_block = SR_ScanLineBlock(size);
    std::byte* const block = m_scanLines.m_block.get();
    m_scanLines.m_first = first;
    m_scanLines.m_count = int(lineCount);
    SR_ScanLine* const lines = reinterpret_cast<SR_ScanLine*>(block + linesAt);
    m_scanLines.m_lines = lines;
    m_infos = reinterpret_cast<SR_PartialSegmentInfo*>(block + infosAt);
    m_infoCount = 0;
    SR_PartialSegment* segments = reinterpret_cast<SR_PartialSegment*>(block + segmentsAt);
    float* crossings = reinterpret_cast<float*>(block + crossingsAt);
    // Each line made in place with its arrays as the differences add up,
    // in one pass (the end of a loop over the lines is a mispredicted
    // branch a polygon).
    const std::size_t segmentStep = edgeAntiAliasing ? 1 : 0;
    int32_t spanning = 0;
    for (std::size_t i = 0; i < lineCount; ++i) {
        spanning += steps[i];
        ::new (static_cast<void*>(lines + i)) SR_ScanLine {crossings, 0, segments, 0};
        crossings += std::size_t(spanning) + 1;
        segments += (std::size_t(spanning) + 1) * segmentStep;
    }
    ::new (static_cast<void*>(lines + lineCount)) SR_ScanLine {crossings, 0, segments, 0};
#if defined(__SSE2__)
    if (setUpFirst)
        FillScanLines(OutlineAt(0), width, edgeAntiAliasing, &setUp);
    else
#endif
        for (std::size_t k = 0; k < m_starts.size(); ++k)
            FillScanLines(OutlineAt(k), width, edgeAntiAliasing);
    for (std::size_t i = 0; i < lineCount; ++i) {
        SR_ScanLine& line = m_scanLines.m_lines[i];
        float* const crossings = line.m_topCrossings;
        // Most lines hold two crossings: put in order as the sort would,
        // without a branch (they come in either order at random).
        if (line.m_crossingCount == 2) {
#if defined(__SSE2__)
            // minss answers its second operand unless the first is the
            // smaller, maxss unless the first is the greater.
            const __m128 a = _mm_load_ss(crossings), b = _mm_load_ss(crossings + 1);
            _mm_store_ss(crossings, _mm_min_ss(b, a));
            _mm_store_ss(crossings + 1, _mm_max_ss(a, b));
#else
            if (crossings[1] < crossings[0])
                std::swap(crossings[0], crossings[1]);
#endif
#if defined(__SSE2__)
        } else if (line.m_crossingCount - 3 < 2) {
            // Three or four: neighbours exchanged where out of order, four
            // rounds, without a branch. Equal ones keep their order, as in
            // the sort's insertion (the order of crossings as they came,
            // where -0 and 0 differ). A third one's line has room for a
            // fourth, which waits as infinity and goes back as it was.
            const __m128 held = _mm_loadu_ps(crossings);
            const __m128 fourth = _mm_castsi128_ps(_mm_setr_epi32(0, 0, 0, -int32_t(line.m_crossingCount == 3)));
            __m128 v = _mm_or_ps(_mm_andnot_ps(fourth, held), _mm_and_ps(fourth, _mm_set1_ps(INFINITY)));
            for (int round = 0; round < 2; ++round) {
                // 0 with 1 and 2 with 3: minps answers its second operand
                // unless the first is the smaller, maxps unless the first
                // is the greater.
                __m128 p = _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 3, 0, 1));
                __m128 low = _mm_min_ps(p, v), high = _mm_max_ps(p, v);
                const __m128 mixed = _mm_shuffle_ps(low, high, _MM_SHUFFLE(3, 1, 2, 0));
                v = _mm_shuffle_ps(mixed, mixed, _MM_SHUFFLE(3, 1, 2, 0));
                // 1 with 2.
                p = _mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 1, 2, 0));
                low = _mm_min_ps(p, v);
                high = _mm_max_ps(p, v);
                v = _mm_shuffle_ps(low, high, _MM_SHUFFLE(3, 2, 1, 0));
            }
            _mm_storeu_ps(crossings, _mm_or_ps(_mm_andnot_ps(fourth, v), _mm_and_ps(fourth, held)));
#endif
        } else {
            std::sort(crossings, crossings + line.m_crossingCount);
        }
    }
    m_pending = false;
}

void SR_Polygon::UnPrepare()
{
    m_pending = false;
    // Most polygons hold no lines here (never built, or given back after
    // their last row): nothing to clear.
    if (m_scanLines.m_lines || m_scanLines.m_block.get())
        m_scanLines = SR_ScanLineContainer();
    m_infos = nullptr;
    m_infoCount = 0;
}

void SR_Polygon::FillScanLines(
    std::span<const SR_Point> outline, int width, bool edgeAntiAliasing, const SetUpEdges* setUp) const
{
    const int first = m_scanLines.m_first;
    const int e = first + m_scanLines.m_count;
    SR_ScanLine* const base = m_scanLines.m_lines;
    // Rows are numbered in the image; the container starts at `first`.
    const auto lineOf = [base, first](int row) -> SR_ScanLine& { return base[row - first]; };
    const std::size_t count = outline.size();
    // In locals: the stores into the lines cannot change them.
    const bool mirrored = m_mirrored;
    SR_PartialSegmentInfo* const infos = m_infos;
    std::size_t infoCount = m_infoCount;
    // Every edge of a polygon within the image's columns lies within them.
    const bool allWithin = m_left >= 0.0f && m_right <= float(width);
    // An edge's rows from `from` to `lastLine`'s, the first taking a
    // crossing where `crossing` is 1; answers whether any kept a segment.
    // Where the edge's line crosses y = i and y = i + 1: in a row that
    // holds an end of the edge one of them lies beyond it. A crossing
    // lies on the edge: clamping it to its extent only mends what
    // rounding (or a slope of 0) threw off. The part of the edge inside
    // the row is clamped before its ends become floats (clamping keeps
    // their order, so the ends are the smaller and the larger; equal
    // ends give no segment, whichever zero they are). Which crossing
    // lies to the left goes with the edge's direction: taken without a
    // branch. An edge reaching beyond the image's columns (`clipped`)
    // gives no segment in a row where it lies wholly beyond them.
#if defined(__SSE2__)
    // Two rows at a time, one a lane: each lane's division, clamping
    // and rounding give the bits they give one row at a time.
    const auto fillRows
        = [width](auto clipped, double bb, double mm, double step, float xmin, float xmax, int from, uint32_t crossing,
              SR_ScanLine* line, SR_ScanLine* lastLine, const SR_PartialSegmentInfo* info) -> uint32_t {
        const __m128d bbV = _mm_set1_pd(bb), mmV = _mm_set1_pd(mm), stepV = _mm_set1_pd(step);
        const __m128d lowV = _mm_set1_pd(double(xmin)), highV = _mm_set1_pd(double(xmax));
        __m128d rowsV = _mm_set_pd(double(from) + 1.0, double(from));
        uint32_t used = 0;
        for (;;) {
            const __m128d v = _mm_div_pd(_mm_sub_pd(rowsV, bbV), mmV);
            const __m128d w = _mm_add_pd(v, stepV);
            // maxpd answers its second operand where the first is NaN,
            // minpd the second unless the first is the smaller: as
            // ClampTo.
            const __m128 top = _mm_cvtpd_ps(_mm_min_pd(highV, _mm_max_pd(v, lowV)));
            const __m128 bottom = _mm_cvtpd_ps(_mm_min_pd(highV, _mm_max_pd(w, lowV)));
            const __m128 x0 = _mm_min_ps(bottom, top), x1 = _mm_max_ps(top, bottom);
            uint32_t keep = uint32_t(_mm_movemask_ps(_mm_cmpgt_ps(_mm_sub_ps(x1, x0), _mm_set1_ps(0.01f))));
            if constexpr (clipped) {
                // Not width < low and not high <= 0 (NaN included),
                // lane by lane: few edges take this path.
                const __m128d low = _mm_min_pd(w, v), high = _mm_max_pd(v, w);
                const double low0 = _mm_cvtsd_f64(low), low1 = _mm_cvtsd_f64(_mm_unpackhi_pd(low, low));
                const double high0 = _mm_cvtsd_f64(high), high1 = _mm_cvtsd_f64(_mm_unpackhi_pd(high, high));
                keep &= (uint32_t(!(double(width) < low0)) & uint32_t(!(high0 <= 0.0)))
                    | (uint32_t(!(double(width) < low1)) & uint32_t(!(high1 <= 0.0))) << 1;
            }
            // Each row's ends side by side: the first row's in the low
            // half, the second's in the high one. The second row is
            // written whether or not the edge reaches it (its line has
            // room) and counted only where it does: whether an edge
            // lies in one row went either way at random.
            const __m128 ends = _mm_unpacklo_ps(x0, x1);
            const uint32_t second = uint32_t(line != lastLine);
            line->m_topCrossings[line->m_crossingCount] = _mm_cvtss_f32(top);
            line->m_crossingCount += crossing;
            SR_PartialSegment* segment = &line->m_segments[line->m_segmentCount];
            _mm_storel_pi(reinterpret_cast<__m64*>(&segment->m_xFrom), ends);
            segment->m_info = info;
            line->m_segmentCount += keep & 1u;
            SR_ScanLine* const next = line + 1;
            next->m_topCrossings[next->m_crossingCount]
                = _mm_cvtss_f32(_mm_shuffle_ps(top, top, _MM_SHUFFLE(1, 1, 1, 1)));
            next->m_crossingCount += second;
            segment = &next->m_segments[next->m_segmentCount];
            _mm_storeh_pi(reinterpret_cast<__m64*>(&segment->m_xFrom), ends);
            segment->m_info = info;
            keep &= 1u | second << 1;
            next->m_segmentCount += keep >> 1;
            used |= (keep | keep >> 1) & 1u;
            if (next >= lastLine)
                return used;
            line += 2;
            crossing = 1;
            rowsV = _mm_add_pd(rowsV, _mm_set1_pd(2.0));
        }
    };
#else
    const auto fillRows
        = [width](auto clipped, double bb, double mm, double step, float xmin, float xmax, int from, uint32_t crossing,
              SR_ScanLine* line, SR_ScanLine* lastLine, const SR_PartialSegmentInfo* info) -> uint32_t {
        uint32_t used = 0;
        for (int i = from;; ++i, ++line) {
            const double v = (double(i) - bb) / mm;
            const double w = v + step;
            const float top = ClampTo(v, xmin, xmax);
            const float bottom = ClampTo(w, xmin, xmax);
            line->m_topCrossings[line->m_crossingCount] = top;
            line->m_crossingCount += crossing;
            crossing = 1;
            const float x0 = w < v ? bottom : top, x1 = w < v ? top : bottom;
            uint32_t keep = uint32_t(x1 - x0 > 0.01f);
            if constexpr (clipped) {
                const double low = w < v ? w : v, high = w < v ? v : w;
                keep &= uint32_t(!(double(width) < low)) & uint32_t(!(high <= 0.0));
            }
            line->m_segments[line->m_segmentCount] = {x0, x1, info};
            line->m_segmentCount += keep;
            used |= keep;
            if (line == lastLine)
                return used;
        }
    };
#endif
    const auto fillEdge = [&](const SR_Point& p, const SR_Point& q) {
        const float ymin = std::min(p.m_y, q.m_y), ymax = std::max(p.m_y, q.m_y);
        const float xmin = std::min(p.m_x, q.m_x), xmax = std::max(p.m_x, q.m_x);
        if (!(ymin < float(e) && ymax >= 0.0f))
            return;
        const int i0 = ymin < 0.0f ? 0 : int(ymin);
        const int i1 = std::min(int(ymax), e - 1);
        if (i1 < first)
            return;
#if defined(__SSE2__)
        // 1 where the edge runs towards larger x, else -1: -1 with its sign
        // cleared by the comparison's mask, without a branch (edges run
        // either way at random; the compiler branches on the plain select).
        const __m128 towardsLarger = _mm_cmplt_ss(_mm_set_ss(p.m_x), _mm_set_ss(q.m_x));
        const float direction
            = _mm_cvtss_f32(_mm_andnot_ps(_mm_and_ps(towardsLarger, _mm_set_ss(-0.0f)), _mm_set_ss(-1.0f)));
#else
        const float direction = p.m_x < q.m_x ? 1.0f : -1.0f;
#endif
        if (p.m_y == q.m_y) {
            if (p.m_x == q.m_x || !edgeAntiAliasing)
                return;
            if (float(width) >= xmin && xmax >= 0.0f && xmax - xmin > 0.01f && i0 >= first && i0 < e) {
                SR_ScanLine& line = lineOf(i0);
                SR_PartialSegmentInfo& info = infos[infoCount++];
                info = {direction, 0.0f, p.m_y};
                line.m_segments[line.m_segmentCount++] = {xmin, xmax, &info};
            }
            return;
        }
        if (p.m_x == q.m_x) {
            for (int i = std::max(ymin >= 0.0f ? int(ymin) + 1 : 0, first); i <= i1; ++i) {
                SR_ScanLine& line = lineOf(i);
                line.m_topCrossings[line.m_crossingCount++] = p.m_x;
            }
            return;
        }
        const SR_Segment segment {p, q};
        float m = segment.M();
        if (!(std::fabs(m) <= kSlopeLimit))
            m = std::copysign(kSlopeLimit, m);
        // SR_Segment::B(m): the y of the lower end (the larger y) is ymax.
        const float b0 = ymax - m * (p.m_y > q.m_y ? p.m_x : q.m_x);
        SR_PartialSegmentInfo* const info = &infos[infoCount++];
        *info = {direction, m, b0};
        const double mm = m, bb = b0, step = 1.0 / mm;
        // The rows whose top lies below the edge's top hold a crossing.
        const int crossingsFrom = std::max(ymin < 0.0f ? i0 : i0 + 1, first);
        if (!edgeAntiAliasing) {
            for (int i = crossingsFrom; i <= i1; ++i) {
                SR_ScanLine& line = lineOf(i);
                line.m_topCrossings[line.m_crossingCount++] = ClampTo((double(i) - bb) / mm, xmin, xmax);
            }
            // No segment refers to the edge's line.
            --infoCount;
            return;
        }
        const int segmentsFrom = std::max(i0, first);
        // Each line has room for a crossing and a segment of every edge that
        // spans it: both are written unconditionally and counted only where
        // they hold, so that which rows take them costs no branch. The first
        // row takes a crossing only where the edge starts above it.
        const uint32_t firstCrossing = segmentsFrom >= crossingsFrom;
        SR_ScanLine* const firstLine = &lineOf(segmentsFrom);
        SR_ScanLine* const lastLine = &lineOf(i1);
        // Within the image's columns a row's crossings beyond it clamp to
        // one end of the edge and give no segment by themselves.
        const uint32_t used = allWithin || (xmin >= 0.0f && xmax <= float(width))
            ? fillRows(
                std::false_type(), bb, mm, step, xmin, xmax, segmentsFrom, firstCrossing, firstLine, lastLine, info)
            : fillRows(
                std::true_type(), bb, mm, step, xmin, xmax, segmentsFrom, firstCrossing, firstLine, lastLine, info);
        infoCount -= used ^ 1u;
    };
#if defined(__SSE2__)
    if (setUp) {
        const std::size_t start = infoCount;
        for (std::size_t g = 0; g < setUp->m_count; ++g)
            FillFour(setUp->m_fours[g], base, first, infos, start + 4 * g, infoCount, fillEdge, fillRows);
        m_infoCount = start + count;
        return;
    }
    if (edgeAntiAliasing && count >= 2) {
        // Four edges at a time, set up together and filled in their order.
        // A mirrored outline runs its edges backwards, from the last point
        // (edge k from point count - 1 - k to the one before): as the
        // points in reverse order run forwards.
#if defined(__x86_64__)
        if (SR_UseAvx2())
            FillFoursAvx2(outline, mirrored, base, first, e, width, allWithin, infos, infoCount, fillEdge, fillRows);
        else
#endif
            FillFours<Sse2Doubles>(
                outline, mirrored, base, first, e, width, allWithin, infos, infoCount, fillEdge, fillRows);
        m_infoCount = infoCount;
        return;
    }
#endif
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t a = mirrored ? count - 1 - k : k;
        const std::size_t b = mirrored ? (a == 0 ? count - 1 : a - 1) : (a + 1 == count ? 0 : a + 1);
        fillEdge(outline[a], outline[b]);
    }
    m_infoCount = infoCount;
}

const SR_ScanLine* SR_Polygon::LineAt(int row) const
{
    // Rows come top to bottom; one above those built (or the first one)
    // builds the lines from there on.
    if ((m_pending || (m_scanLines.m_lines && row < m_scanLines.m_first)) && row >= m_lowest && row >= 0
        && row < m_end) {
        // The lines take the points' columns for granted: points added since
        // Prepare count too.
        Widen();
        BuildScanLines(row);
    }
    if (!m_scanLines.m_lines || row < m_scanLines.m_first || row >= m_scanLines.m_first + m_scanLines.m_count)
        return nullptr;
    return &m_scanLines.m_lines[std::size_t(row - m_scanLines.m_first)];
}

namespace {

// Whether a pixel of the row from column int(left) to int(right), clipped to
// the row, is not yet covered.
[[gnu::always_inline]] inline bool AnyUncovered(const SR_Sampling& sampling, float left, float right)
{
    const int width = sampling.Width();
    if (right < 0.0f || left >= float(width))
        return false;
    const int first = left <= 0.0f ? 0 : int(left);
    const int last = right >= float(width) ? width - 1 : int(right);
    return sampling.NextUncovered(first) <= last;
}

} // namespace

inline bool SR_ScanLine::ReachesUncovered(const SR_Sampling& sampling) const
{
    // The top line's crossings are in order: where its span is not all
    // covered (most rows) the row is seen, and its segments need no look.
    float left = kSR_CoordinateLimit, right = -kSR_CoordinateLimit;
    if (m_crossingCount != 0) {
        left = m_topCrossings[0];
        right = m_topCrossings[m_crossingCount - 1];
        if (AnyUncovered(sampling, left, right))
            return true;
    }
    // A segment runs from its smaller end.
    for (uint32_t j = 0; j < m_segmentCount; ++j) {
        left = std::min(left, m_segments[j].m_xFrom);
        right = std::max(right, m_segments[j].m_xTo);
    }
    return AnyUncovered(sampling, left, right);
}

inline void SR_Polygon::ShadeRow(SR_Sampling& sampling, const SR_Colour& constant) const
{
    const int row = sampling.Row();
    // Past its first row the polygon's lines are built and hold the row
    // (rows come top to bottom): LineAt only for the others.
    const SR_ScanLine* line;
    if (m_scanLines.m_lines && unsigned(row - m_scanLines.m_first) < unsigned(m_scanLines.m_count))
        line = &m_scanLines.m_lines[std::size_t(row - m_scanLines.m_first)];
    else
        line = LineAt(row);
    if (line && line->ReachesUncovered(sampling)) {
        if (m_constant)
            line->ShadeConstant(sampling, constant);
        else
            line->Shade(sampling, *m_shader);
    }
    // Rows come top to bottom: after the last one the block goes back for
    // the next polygon's lines while it is still in the cache (a row asked
    // again builds them again).
    if (row + 1 == m_end && m_scanLines.m_lines)
        ReleaseScanLines();
}

void SR_Polygon::ShadeRow(SR_Sampling& sampling) const
{
    static constexpr SR_Colour kNone;
    ShadeRow(sampling, m_constant ? static_cast<const SR_ConstantShader&>(*m_shader).Colour() : kNone);
}

void SR_Polygon::ReleaseScanLines() const
{
    m_scanLines = SR_ScanLineContainer();
    m_infos = nullptr;
    m_infoCount = 0;
    m_pending = true;
}

void SR_Polygon::Shade(SR_Sampling& sampling) const
{
    // Covered pixels take nothing more: a row whose columns are all covered
    // has nothing to add.
    if (!m_shader || sampling.NextUncovered(m_firstColumn) > m_lastColumn)
        return;
    ShadeRow(sampling);
}

void SR_Polygon::Shade(SR_MaskLine& line, SR_Sampling* sampling) const
{
    if (!sampling)
        return;
    if (const SR_ScanLine* scanLine = LineAt(line.Row()))
        scanLine->Shade(line, sampling);
}

[[gnu::always_inline]] inline bool SR_ScanLine::DrawTopLine(
    SR_MaskLine& line, SR_Sampling& sampling, bool interior) const
{
    bool inside = false;
    if (m_crossingCount % 2 != 0)
        return inside;
    const int width = line.Width();
    for (uint32_t j = 0; j + 1 < m_crossingCount; j += 2) {
        int i, k;
        float d, b;
        if (!ClipCrossingPair(m_topCrossings[j], m_topCrossings[j + 1], width, i, k, d, b))
            continue;
        line.Touch(i, k);
        if (i == k) {
            if (!sampling.IsCovered(i)) {
                line[i].AddLastColumnRight(int((d - float(i)) * 16.0f));
                line[i].ClearLastColumnRight(int((b - float(i)) * 16.0f));
            }
            continue;
        }
        if (!sampling.IsCovered(i))
            line[i].AddLastColumnRight(int((d - float(i)) * 16.0f));
        if (interior) {
            uint64_t* const bits = line.InteriorBits();
            sampling.ForEachUncoveredWord(i + 1, k - 1, [bits, &inside](std::size_t word, uint64_t free) {
                bits[word] |= free;
                inside = true;
            });
        } else {
            sampling.ForEachUncovered(i + 1, k - 1, [&](int p) { line[p].SetFull(); });
        }
        if (!sampling.IsCovered(k))
            line[k].SetLastColumn(int((b - float(k)) * 16.0f));
    }
    return inside;
}

namespace {

// CountSubRows column by column, each column checked.
[[gnu::always_inline]] inline bool CountSubRowsChecked(double& o, double m, int from, int to, uint8_t rows[16])
{
    std::memset(rows, 0, 16);
    bool counted = false;
    for (int c = from; c < to; ++c, o += m) {
        if (!(o < 17.0) || o <= -1.0)
            continue;
        if (o >= 16.0) {
            rows[c] = 1;
            o = 15.0;
        } else {
            rows[c] = uint8_t(int(16.0 - o));
        }
        counted = true;
    }
    return counted;
}

[[gnu::always_inline]] inline bool CountSubRows(double& o, double m, int from, int to, uint8_t rows[16])
{
#if defined(__SSE2__)
    // The crossings one after the other, as a walk along the edge adds them:
    // the same doubles in the same order. Adding a constant never turns
    // back, so when the first and the last lie within the row all do, no
    // column is skipped or restarted, and each column's count is the
    // truncated 16 - o. The counts are written on that assumption (the
    // conversion defined for any double) and kept when it holds; a single
    // column is cheaper with the checks.
    if (to - from >= kUncheckedColumns) {
        std::memset(rows, 0, 16);
        double v = o, last = o;
#pragma GCC unroll 4
        for (int c = from; c < to; ++c) {
            last = v;
            rows[c] = uint8_t(_mm_cvttsd_si32(_mm_set_sd(16.0 - v)));
            v += m;
        }
        if (std::min(o, last) > -1.0 && std::max(o, last) < 16.0) {
            o = v;
            return true;
        }
    }
#endif
    return CountSubRowsChecked(o, m, from, to, rows);
}

} // namespace

bool SR_CountSubRows(double& o, double m, int from, int to, uint8_t rows[16])
{
    return CountSubRows(o, m, from, to, rows);
}

namespace {

// The walk of one segment of a row across its pixels, clamped to the row's
// `width` pixels at `row`: the sub-columns of a covered pixel only carry the
// crossing's sub-row on; the others of each pixel go to `count(pixel, o, m,
// from, to, up)`, which counts sub-columns `from` to `to` and moves the
// crossing `o` on. `walk.Begin(o, m)` first sees the segment's first
// crossing and slope.
template <typename Walk, typename Count>
[[gnu::always_inline]] inline void WalkSegment(
    const SR_PartialSegment& segment, const SR_Sampling& sampling, float width, double row, Walk& walk, Count&& count)
{
#if defined(__SSE2__)
    // One maximum instruction (the scan lines hold no NaN ends; a zero's
    // sign changes no crossing).
    const float x0 = _mm_cvtss_f32(_mm_max_ss(_mm_set_ss(segment.m_xFrom), _mm_setzero_ps()));
#else
    const float x0 = segment.m_xFrom < 0.0f ? 0.0f : segment.m_xFrom;
#endif
    float x1 = segment.m_xTo;
    if (x0 >= width || x1 < 0.0f)
        return;
    if (x1 > width)
        x1 = width;
    const SR_PartialSegmentInfo& info = *segment.m_info;
    const bool up = info.m_direction >= 0.0f;
    // x1 at most `width` (or not a number, which walks nothing either way):
    // l1 within the row's sub-columns.
    const int l0 = int(x0 * 16.0f), l1 = int(x1 * 16.0f);
    double o = (double(info.m_m) * x0 + info.m_b - row) * 16.0;
    const double m = info.m_m;
    walk.Begin(o, m);
    // SR_Sampling::IsCovered through a local: the counts' byte stores could
    // otherwise change where the pixels lie.
    const SR_SubPixel* const pixels = &sampling.Pixel(0);
    for (int l = l0; l < l1;) {
        const int pixel = l >> 4;
        const int end = std::min(l1, (pixel + 1) << 4);
        if (pixels[pixel].m_mask.IsFull()) {
            // Nothing more to count when the rest of the segment is covered:
            // past its last pixel too, one test where the last pixel and the
            // others went either way at random.
            const int last = (l1 - 1) >> 4;
            if (sampling.NextUncovered(pixel + 1) > last)
                return;
            for (; l < end; ++l, o += m)
                if (o >= 16.0 && o < 17.0)
                    o = 15.0;
            continue;
        }
        const int from = l & 15, to = end - (pixel << 4);
        l = end;
        // A first crossing within the sub-row below the row counts one
        // sub-row, 16 - 15, and the walk goes on from 15, as from a first
        // crossing of 15 (an edge entering the row through its bottom): so
        // the run is most often counted the unchecked way.
        if (o >= 16.0 && o < 17.0)
            o = 15.0;
        count(pixel, o, m, from, to, up);
    }
}

} // namespace

template <typename Words>
[[gnu::always_inline]] inline void SR_ScanLine::DrawSegment(
    SR_WideMaskLine& wide, const SR_PartialSegment& segment, const SR_Sampling& sampling, const SegmentRow& row)
{
    typename Words::Walk walk;
    WalkSegment(
        segment, sampling, row.m_width, row.m_row,
        walk, [&](int pixel, double& o, double m, int from, int to, bool up) __attribute__((always_inline)) {
            typename Words::Counts counts;
            if (walk.Count(o, m, from, to, counts)) {
                // Counts in a register go to the line as they are.
                if constexpr (requires { counts.bytes; }) {
                    wide.AddEdge(pixel, counts.bytes, up);
                } else {
                    alignas(16) uint8_t bytes[16];
                    wide.AddEdge(pixel, Words::Bytes(counts, bytes), up);
                }
            }
        });
}

[[gnu::always_inline]] inline void SR_ScanLine::ShadeConstant(SR_Sampling& sampling, const SR_Colour& colour) const
{
    SR_MaskLine& line = sampling.PolygonLine();
    const bool opaque = colour.m_alpha >= 1.0f;
    Cover(sampling, opaque ? sampling.TakesInteriorBits() : sampling.TakesTransparentInteriorBits());
    // Covered pixels have empty masks here: neither the top line nor
    // the edges write them.
    if (line.HasRange() && opaque) {
        // What the line's masks still hold is read once: emptied on the
        // way, the next row's reset has nothing left to clear.
        if (sampling.AddNoAlphaLine(line, line.First(), line.Last(), colour))
            line.ForgetRange();
    } else if (line.HasRange()) {
        if (sampling.AddWithAlphaLine(line, line.First(), line.Last(), colour))
            line.ForgetRange();
    }
}

[[gnu::always_inline]] inline void SR_ScanLine::Shade(SR_Sampling& sampling, SR_Shader& shader) const
{
    if (shader.IsConstant()) {
        shader.Lock();
        SR_Colour colour;
        shader.Shade({0.0, double(sampling.Row())}, colour);
        ShadeConstant(sampling, colour);
        shader.Unlock();
        return;
    }
    SR_MaskLine& line = sampling.PolygonLine();
    Cover(sampling, false);
    if (!line.HasRange())
        return;
    shader.Lock();
    const bool transparent = shader.MayBeTransparent();
    SR_Colour colours[64];
    int p = line.First();
    while (p <= line.Last()) {
        if (line[p].IsEmpty()) {
            ++p;
            continue;
        }
        int run = 1;
        while (run < 64 && p + run <= line.Last() && !line[p + run].IsEmpty())
            ++run;
        shader.ShadeSpan({double(p), double(sampling.Row())}, run, colours);
        for (int j = 0; j < run; ++j) {
            if (transparent)
                sampling.AddWithAlpha(p + j, line[p + j], colours[j]);
            else
                sampling.AddNoAlpha(p + j, line[p + j], colours[j]);
        }
        p += run;
    }
    shader.Unlock();
}

void SR_ScanLine::Shade(SR_MaskLine& line, SR_Sampling* sampling) const
{
    Cover(*sampling, false);
    line.AddAndEmpty(sampling->PolygonLine());
}

namespace {

// The general way, kept out of the united one's body so that the edge
// counting inlines there.
[[gnu::noinline]] void ShadeApart(const SR_ScanLine& scanLine, SR_MaskLine& line, SR_Sampling& sampling)
{
    scanLine.Shade(line, &sampling);
}

} // namespace

void SR_Polygon::ShadeUnited(SR_MaskLine& line, SR_Sampling& sampling, uint64_t* written) const
{
    const int row = line.Row();
    if (const SR_ScanLine* scanLine = LineAt(row))
        scanLine->ShadeUnited(line, sampling, written);
    // As in ShadeRow: after the last row the block goes back for the next
    // segment's lines while it is still in the cache.
    if (row + 1 == m_end && m_scanLines.m_lines)
        ReleaseScanLines();
}

[[gnu::always_inline]] inline void SR_ScanLine::DrawTopLineUnited(SR_MaskLine& line, SR_MaskLine& united,
    const SR_WideMaskLine& wide, bool counted, const SR_Sampling& sampling, uint64_t* written) const
{
    uint64_t* const bits = united.InteriorBits();
    if (m_crossingCount % 2 != 0)
        return;
    const int width = line.Width();
    for (uint32_t j = 0; j + 1 < m_crossingCount; j += 2) {
        int i, k;
        float d, b;
        if (!ClipCrossingPair(m_topCrossings[j], m_topCrossings[j + 1], width, i, k, d, b))
            continue;
        // The range stays the one the row's own line would give the united
        // line; pixels set there directly are left empty here.
        line.Touch(i, k);
        if (i == k) {
            if (!sampling.IsCovered(i)) {
                line[i].AddLastColumnRight(int((d - float(i)) * 16.0f));
                line[i].ClearLastColumnRight(int((b - float(i)) * 16.0f));
            }
            continue;
        }
        if (!sampling.IsCovered(i))
            line[i].AddLastColumnRight(int((d - float(i)) * 16.0f));
        // A full mask is full in any union: only pixels an edge crosses
        // need theirs combined first. Pairs of crossings are in order, so
        // no other pair writes these pixels.
        bool full = false;
        sampling.ForEachUncovered(i + 1, k - 1, [&](int p) {
            if (counted && wide.IsCounted(p)) {
                line[p].SetFull();
            } else {
                if (written)
                    bits[std::size_t(p) >> 6] |= uint64_t(1) << (p & 63);
                else
                    united[p].SetFull();
                full = true;
            }
        });
        if (full) {
            united.Touch(i + 1, k - 1);
            united.NoteAddedCoverage();
        }
        if (!sampling.IsCovered(k))
            line[k].SetLastColumn(int((b - float(k)) * 16.0f));
    }
}

namespace {

// SR_SamplingMask::Add of a partial mask of `words` ^ `flip` with a bit set.
[[gnu::always_inline]] inline void AddWords(SR_SamplingMask& mask, const uint32_t words[8], uint32_t flip)
{
    if (mask.m_state == SR_SamplingMask::kFull)
        return;
    if (mask.m_state == SR_SamplingMask::kEmpty) {
        mask.m_state = SR_SamplingMask::kPartial;
        for (int w = 0; w < 8; ++w)
            mask.m_words[w] = words[w] ^ flip;
        return;
    }
    for (int w = 0; w < 8; ++w)
        mask.m_words[w] |= words[w] ^ flip;
}

// SR_SamplingMask::Add of a partial mask whose every word is `word`, with
// a bit set.
[[gnu::always_inline]] inline void AddWord(SR_SamplingMask& mask, uint32_t word)
{
    if (mask.m_state == SR_SamplingMask::kFull)
        return;
    if (mask.m_state == SR_SamplingMask::kEmpty) {
        mask.SetBits(word);
        return;
    }
    for (int w = 0; w < 8; ++w)
        mask.m_words[w] |= word;
}

// An edge's sub-row counts in a pixel (CountSubRows) and their mask words
// (SR_WideMaskLine::EdgeRows), the wide line's own way.
struct LineWords
{
    struct Counts
    {
        alignas(16) uint8_t rows[16];
    };
    [[gnu::always_inline]] static bool Count(double& o, double m, int from, int to, Counts& counts)
    {
        return CountSubRows(o, m, from, to, counts.rows);
    }
    // A segment's pixels one after the other, Count each.
    struct Walk
    {
        void Begin(double, double) { }
        [[gnu::always_inline]] bool Count(double& o, double m, int from, int to, Counts& counts) const
        {
            return LineWords::Count(o, m, from, to, counts);
        }
    };
    [[gnu::always_inline]] static void Of(const SR_WideMaskLine& wide, const Counts& counts, uint32_t words[8])
    {
        wide.EdgeRows(counts.rows, words);
    }
    [[gnu::always_inline]] static const uint8_t* Bytes(const Counts& counts, uint8_t[16]) { return counts.rows; }
    // One edge alone in a pixel: its rows take its direction over the top
    // line's mask `top` (an edge up, `upWord` all ones, sets them, one down
    // clears them), united into `mask` where a bit is left; whether one is.
    [[gnu::always_inline]] static bool Unite(
        const SR_WideMaskLine& wide, const Counts& counts, uint32_t top, uint32_t upWord, SR_SamplingMask& mask)
    {
        uint32_t words[8];
        Of(wide, counts, words);
        uint32_t any = 0;
        for (int w = 0; w < 8; ++w) {
            words[w] = (top & ~words[w]) | (words[w] & upWord);
            any |= words[w];
        }
        if (any == 0)
            return false;
        AddWords(mask, words, 0u);
        return true;
    }
};

#if defined(__x86_64__)
template <class Words> struct ExactWalk;

// LineWords with AVX2, inline, the counts kept in a register. A run of
// columns that stays within the row is counted without a branch on its
// length (the column loop's exits were the row's most mispredicted
// branches): the crossings of sixteen columns from `from` on, one after the
// other as the walk adds them (the same doubles in the same order), each
// truncated as CountSubRows truncates it, moved to their columns and those
// from `to` on dropped; another run goes the checked walk's way. Mask words
// two rows a compare, the counts in both halves and the low half a row
// behind.
struct Avx2Words
{
    struct Counts
    {
        __m128i bytes;
    };
    // The walk of a segment's pixels, Count each.
    using Walk = ExactWalk<Avx2Words>;
    [[gnu::target("avx2")]] static bool Count(double& o, double m, int from, int to, Counts& counts)
    {
        return CountFrom<kUncheckedColumns>(o, m, from, to, counts);
    }
    // Count with runs of at least `kFewest` columns taken first as staying
    // within the row.
    template <int kFewest>
    [[gnu::target("avx2"), gnu::always_inline]] static bool CountFrom(
        double& o, double m, int from, int to, Counts& counts)
    {
        const int n = to - from;
        if (kFewest <= 1 || n >= kFewest) {
            // crossings[k]: the k-th column's crossing, k = 0 to 16.
            alignas(16) double crossings[18];
            __m128i truncated[8];
            double v = o;
            const __m128d sixteen = _mm_set1_pd(16.0);
#pragma GCC unroll 8
            for (int k = 0; k < 16; k += 2) {
                const double next = v + m;
                const __m128d pair = _mm_set_pd(next, v);
                _mm_store_pd(crossings + k, pair);
                truncated[k / 2] = _mm_cvttpd_epi32(_mm_sub_pd(sixteen, pair));
                v = next + m;
            }
            crossings[16] = v;
            const double last = crossings[n - 1];
            if (std::min(o, last) > -1.0 && std::max(o, last) < 16.0) {
                o = crossings[n];
                // Each count is 0 to 16 here: the packs keep them.
                const __m128i k0 = _mm_unpacklo_epi64(truncated[0], truncated[1]);
                const __m128i k1 = _mm_unpacklo_epi64(truncated[2], truncated[3]);
                const __m128i k2 = _mm_unpacklo_epi64(truncated[4], truncated[5]);
                const __m128i k3 = _mm_unpacklo_epi64(truncated[6], truncated[7]);
                counts.bytes = Place(_mm_packus_epi16(_mm_packs_epi32(k0, k1), _mm_packs_epi32(k2, k3)), from, to);
                return true;
            }
        }
        return CountChecked(o, m, from, to, counts);
    }
    // A run that leaves the row (which CountSubRows' own unchecked try
    // would find again) or, below `kFewest` columns, one column: the
    // checked way.
    [[gnu::target("avx2"), gnu::always_inline]] static bool CountChecked(
        double& o, double m, int from, int to, Counts& counts)
    {
        alignas(16) uint8_t rows[16];
        const bool counted = CountSubRowsChecked(o, m, from, to, rows);
        counts.bytes = _mm_load_si128(reinterpret_cast<const __m128i*>(rows));
        return counted;
    }
    // The counts of a run's columns, the k-th in byte k, moved to columns
    // `from` on and those from `to` on dropped.
    [[gnu::target("avx2"), gnu::always_inline]] static __m128i Place(__m128i bytes, int from, int to)
    {
        const __m128i columns = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
        // Column c takes count c - from; below `from` the index has its top
        // bit set, which gives 0.
        const __m128i moved = _mm_shuffle_epi8(bytes, _mm_sub_epi8(columns, _mm_set1_epi8(char(from))));
        return _mm_and_si128(moved, _mm_cmpgt_epi8(_mm_set1_epi8(char(to)), columns));
    }
    [[gnu::target("avx2")]] static const uint8_t* Bytes(const Counts& counts, uint8_t bytes[16])
    {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes), counts.bytes);
        return bytes;
    }
    // LineWords::Unite with the words in a register: written to memory one
    // by one and read back whole, they would wait for the stores.
    [[gnu::target("avx2")]] static bool Unite(
        const SR_WideMaskLine&, const Counts& counts, uint32_t top, uint32_t upWord, SR_SamplingMask& mask)
    {
        const __m256i rows = Rows(counts);
        const __m256i words = _mm256_or_si256(_mm256_andnot_si256(rows, _mm256_set1_epi32(int(top))),
            _mm256_and_si256(rows, _mm256_set1_epi32(int(upWord))));
        if (_mm256_testz_si256(words, words))
            return false;
        if (mask.m_state == SR_SamplingMask::kFull)
            return true;
        __m256i* const to = reinterpret_cast<__m256i*>(mask.m_words);
        if (mask.m_state == SR_SamplingMask::kEmpty) {
            mask.m_state = SR_SamplingMask::kPartial;
            _mm256_storeu_si256(to, words);
            return true;
        }
        _mm256_storeu_si256(to, _mm256_or_si256(_mm256_loadu_si256(to), words));
        return true;
    }

private:
    // The mask words of the counts, word w in lane w.
    [[gnu::target("avx2"), gnu::always_inline]] static __m256i Rows(const Counts& counts)
    {
        const __m256i both = _mm256_broadcastsi128_si256(counts.bytes);
        const __m256i two = _mm256_set1_epi8(2);
        __m256i row = _mm256_setr_epi64x(0, 0, 0x0101010101010101, 0x0101010101010101);
        int words[8];
#pragma GCC unroll 8
        for (int w = 0; w < 8; ++w) {
            words[w] = _mm256_movemask_epi8(_mm256_cmpgt_epi8(both, row));
            row = _mm256_add_epi8(row, two);
        }
        const __m128i low = _mm_insert_epi32(
            _mm_insert_epi32(_mm_insert_epi32(_mm_cvtsi32_si128(words[0]), words[1], 1), words[2], 2), words[3], 3);
        const __m128i high = _mm_insert_epi32(
            _mm_insert_epi32(_mm_insert_epi32(_mm_cvtsi32_si128(words[4]), words[5], 1), words[6], 2), words[7], 3);
        return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
    }
};

// Avx2Words for the segments of a row, where a pixel's run of one column
// is taken as staying within the row too: a few more instructions than
// the checks, but no branch on the run's length, which went either way at
// random (most segments cross a pixel or two, at any column).
struct Avx2WalkWords : Avx2Words
{
    [[gnu::target("avx2")]] static bool Count(double& o, double m, int from, int to, Counts& counts)
    {
        return CountFrom<1>(o, m, from, to, counts);
    }
    using Walk = ExactWalk<Avx2WalkWords>;
};

// The crossings of a segment whose first crossing and slope are whole
// multiples of 2^-48 (as the scan lines make them of floats, all but a few)
// stay such multiples along the walk: a sum that rounds goes to a
// coarser power of two, and 15 is one. Within the row, below 16 in
// size, they need no rounding: the k-th of a pixel is o + k m, and 16
// less it is (16 - o) - k m, rounded once as the walk's own 16 - v is.
// So a pixel's sixteen counts come four to a register rather than one
// add after the other, and the crossing after the pixel, o + n m, is
// rounded as the walk's last add rounds it (n m is exact for the slope
// of a float, which `m` is). Any other segment takes Words::Count, one
// add after the other, and a run that leaves the row Words' checked way.
template <class Words> struct ExactWalk
{
    using Counts = typename Words::Counts;
    bool exact;
    [[gnu::target("avx2")]] void Begin(double o, double m)
    {
        // Not a whole number (nor a number at all) apart from its
        // rounding: not a multiple.
        const __m128d scaled = _mm_mul_pd(_mm_set_pd(m, o), _mm_set1_pd(0x1p48));
        const __m128d rest = _mm_sub_pd(scaled, _mm_round_pd(scaled, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC));
        exact = _mm_movemask_pd(_mm_cmpeq_pd(rest, _mm_setzero_pd())) == 3;
    }
    [[gnu::target("avx2")]] bool Count(double& o, double m, int from, int to, Counts& counts) const
    {
        if (!exact)
            return Apart(o, m, from, to, counts);
        const int n = to - from;
        const double run = double(n) * m;
        // The last column's crossing: the first and it within the row
        // (exact, as every one between) is what the walk's own
        // crossings would show, and none of them rounds.
        const double last = o + (run - m);
        if (!(std::min(o, last) > -1.0 && std::max(o, last) < 16.0))
            return Words::CountChecked(o, m, from, to, counts);
        // A slope of a float's 24 bits times k below 16: exact. Here
        // rather than for the segment: many a segment counts no pixel.
        const __m256d slope = _mm256_set1_pd(m);
        const __m256d top = _mm256_set1_pd(16.0 - o);
        const __m128i k0 = Truncated(top, slope, _mm256_setr_pd(0.0, 1.0, 2.0, 3.0));
        const __m128i k1 = Truncated(top, slope, _mm256_setr_pd(4.0, 5.0, 6.0, 7.0));
        const __m128i k2 = Truncated(top, slope, _mm256_setr_pd(8.0, 9.0, 10.0, 11.0));
        const __m128i k3 = Truncated(top, slope, _mm256_setr_pd(12.0, 13.0, 14.0, 15.0));
        o += run;
        // Columns from `n` on may hold anything: Place drops them.
        counts.bytes = Words::Place(_mm_packus_epi16(_mm_packs_epi32(k0, k1), _mm_packs_epi32(k2, k3)), from, to);
        return true;
    }
    // Words::Count, out of line: on the way that counts the crossing
    // stays in a register.
    [[gnu::target("avx2")]] static bool Apart(double& o, double m, int from, int to, Counts& counts)
    {
        const Moved moved = CountMoved(o, m, from, to, counts);
        o = moved.o;
        return moved.counted;
    }
    struct Moved
    {
        double o;
        bool counted;
    };
    [[gnu::target("avx2"), gnu::noinline]] static Moved CountMoved(double o, double m, int from, int to, Counts& counts)
    {
        const bool counted = Words::Count(o, m, from, to, counts);
        return {o, counted};
    }
    // The four columns' counts, the truncated top - k m of each k.
    [[gnu::target("avx2"), gnu::always_inline]] static __m128i Truncated(__m256d top, __m256d slope, __m256d k)
    {
        return _mm256_cvttpd_epi32(_mm256_sub_pd(top, _mm256_mul_pd(slope, k)));
    }
};
#endif

#if defined(__x86_64__)
// A pixel's sub-rows counted by one of the AVX2 walks (Avx2Words for a
// stroke's direct rows, Avx2WalkWords for a polygon's segments).
template <class Words>
[[gnu::target("avx2")]] bool CountSubRowsWith(double& o, double m, int from, int to, uint8_t rows[16])
{
    typename Words::Walk walk;
    walk.Begin(o, m);
    typename Words::Counts counts;
    const bool counted = walk.Count(o, m, from, to, counts);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(rows), counts.bytes);
    return counted;
}
#endif

} // namespace

bool SR_CountSubRowsDirect(double& o, double m, int from, int to, uint8_t rows[16])
{
#if defined(__x86_64__)
    if (SR_UseAvx2() && double(float(m)) == m)
        return CountSubRowsWith<Avx2Words>(o, m, from, to, rows);
#endif
    return CountSubRows(o, m, from, to, rows);
}

bool SR_CountSubRowsWalked(double& o, double m, int from, int to, uint8_t rows[16])
{
#if defined(__x86_64__)
    if (SR_UseAvx2() && double(float(m)) == m)
        return CountSubRowsWith<Avx2WalkWords>(o, m, from, to, rows);
#endif
    return CountSubRows(o, m, from, to, rows);
}

template <typename Words>
[[gnu::always_inline]] inline bool SR_ScanLine::ShadeUnitedDirectlyWith(
    SR_MaskLine& united, SR_Sampling& sampling, uint64_t* written) const
{
    if ((m_crossingCount != 0 && m_crossingCount != 2) || m_segmentCount > 2)
        return false;
    const int width = united.Width();
    const SegmentRow row {float(width), 16 * width, double(sampling.Row())};
    // The top line's span, as DrawTopLine takes it.
    bool span = false;
    int i = 0, k = -1;
    float d = 0.0f, b = 0.0f;
    if (m_crossingCount == 2) {
        const float a = m_topCrossings[0];
        b = m_topCrossings[1];
        if (!(b <= 0.0f || a >= float(width))) {
            i = a <= 0.0f ? 0 : int(a);
            d = a <= 0.0f ? 0.0f : a;
            if (b >= float(width)) {
                k = width - 1;
                b = float(width);
            } else {
                k = int(b);
            }
            span = k >= i;
        }
    }
    // The edges' clamped ends and sub-columns, as DrawSegment takes them,
    // and the pixels they walk: these must not meet.
    struct Edge
    {
        float x0;
        int l0, l1;
        int first, last;
    };
    Edge edges[2];
    for (uint32_t s = 0; s < m_segmentCount; ++s) {
        Edge& e = edges[s];
        float x0 = m_segments[s].m_xFrom, x1 = m_segments[s].m_xTo;
        if (x0 < 0.0f)
            x0 = 0.0f;
        e = {x0, 0, 0, 0, -1};
        if (x0 >= row.m_width || x1 < 0.0f)
            continue;
        if (x1 > row.m_width)
            x1 = row.m_width;
        e.l0 = int(x0 * 16.0f);
        e.l1 = std::min(int(x1 * 16.0f), row.m_subColumns);
        if (e.l0 < e.l1) {
            e.first = e.l0 >> 4;
            e.last = (e.l1 - 1) >> 4;
        }
    }
    if (m_segmentCount == 2 && edges[0].first <= edges[0].last && edges[1].first <= edges[1].last
        && edges[0].first <= edges[1].last && edges[1].first <= edges[0].last)
        return false;

    // What the top line gives an uncovered pixel, as the words of its mask
    // (the same in every word): no bit for an empty mask, every bit for a
    // full one; a partial one from the top line always has some bits clear.
    // The span's end columns as the mask operations clamp them.
    const auto columns = [](int n) {
        n = n < 0 ? 0 : (n > 16 ? 16 : n);
        return n == 16 ? 0xFFFFFFFFu : ((1u << n) - 1u) * 0x10001u;
    };
    uint32_t leftWord = 0, rightWord = 0;
    if (span) {
        leftWord = ~columns(int((d - float(i)) * 16.0f));
        rightWord = columns(int((b - float(k)) * 16.0f));
        if (i == k)
            leftWord = rightWord = leftWord & rightWord;
    }
    // Selected without branches: an edge's pixels lie at either end of the
    // span, inside it or beside it from row to row.
    const auto topWord = [&](int p) -> uint32_t {
        const uint32_t within = uint32_t(span) & uint32_t(unsigned(p - i) <= unsigned(k - i));
        const uint32_t word = p == i ? leftWord : (p == k ? rightWord : 0xFFFFFFFFu);
        return word & (0u - within);
    };
    // What uniting the row's own line gives: masks without a sub-sample
    // stay out.
    bool added = false;
    const auto noteWritten = [written](int p) {
        if (written)
            written[std::size_t(p) >> 6] |= uint64_t(1) << (p & 63);
    };
    const auto uniteTop = [&](int p, uint32_t top) {
        if (top == 0u)
            return;
        if (top == 0xFFFFFFFFu)
            united[p].SetFull();
        else
            AddWord(united[p], top);
        noteWritten(p);
        added = true;
    };
    int first = span ? i : INT_MAX, last = span ? k : INT_MIN;
    const SR_WideMaskLine& wide = sampling.WideLine();
    for (uint32_t s = 0; s < m_segmentCount; ++s) {
        const Edge& e = edges[s];
        if (e.first > e.last)
            continue;
        const SR_PartialSegmentInfo& info = *m_segments[s].m_info;
        const bool up = info.m_direction >= 0.0f;
        double o = (double(info.m_m) * e.x0 + info.m_b - row.m_row) * 16.0;
        const double m = info.m_m;
        typename Words::Walk walk;
        walk.Begin(o, m);
        for (int l = e.l0; l < e.l1;) {
            const int pixel = l >> 4;
            const int end = std::min(e.l1, (pixel + 1) << 4);
            if (sampling.IsCovered(pixel)) {
                if (pixel == e.last || sampling.CoveredThrough(pixel + 1, e.last))
                    break;
                for (; l < end; ++l, o += m)
                    if (o >= 16.0 && o < 17.0)
                        o = 15.0;
                continue;
            }
            typename Words::Counts counts;
            const int from = l & 15, to = end - (pixel << 4);
            l = end;
            const bool counted = walk.Count(o, m, from, to, counts);
            const uint32_t top = topWord(pixel);
            if (!counted) {
                uniteTop(pixel, top);
                continue;
            }
            first = std::min(first, pixel);
            last = std::max(last, pixel);
            // One edge alone: its rows take its direction, over the top
            // line's mask.
            if (Words::Unite(wide, counts, top, up ? 0xFFFFFFFFu : 0u, united[pixel])) {
                noteWritten(pixel);
                added = true;
            }
        }
    }
    // The span's pixels that no edge walks.
    const auto walked = [&](int p) {
        for (uint32_t s = 0; s < m_segmentCount; ++s)
            if (p >= edges[s].first && p <= edges[s].last)
                return true;
        return false;
    };
    if (span) {
        if (!walked(i) && !sampling.IsCovered(i))
            uniteTop(i, leftWord);
        if (k != i && !walked(k) && !sampling.IsCovered(k))
            uniteTop(k, rightWord);
        // The interior between and beside the edges' pixels: whole.
        const auto fill = [&](int from, int to) {
            if (written) {
                uint64_t* const bits = united.InteriorBits();
                sampling.ForEachUncoveredWord(from, to, [&](std::size_t word, uint64_t free) {
                    bits[word] |= free;
                    added = true;
                });
                return;
            }
            sampling.ForEachUncovered(from, to, [&](int p) {
                united[p].SetFull();
                added = true;
            });
        };
        const bool swap = m_segmentCount == 2 && edges[1].first < edges[0].first;
        int next = i + 1;
        for (uint32_t s = 0; s < m_segmentCount; ++s) {
            const Edge& e = edges[swap ? 1 - s : s];
            if (e.first > e.last)
                continue;
            if (e.first > next)
                fill(next, std::min(e.first - 1, k - 1));
            next = std::max(next, e.last + 1);
        }
        fill(next, k - 1);
    }
    if (first <= last)
        united.Touch(first, last);
    if (added)
        united.NoteAddedCoverage();
    return true;
}

template <typename Words>
[[gnu::always_inline]] inline void SR_ScanLine::CountSegmentsWith(
    SR_WideMaskLine& wide, const SR_Sampling& sampling) const
{
    wide.Reset(sampling.Row());
    const int width = wide.Width();
    const SegmentRow row {float(width), 16 * width, double(sampling.Row())};
    // Through locals: the counts' byte stores could otherwise change them.
    const SR_PartialSegment* const end = m_segments + m_segmentCount;
    for (const SR_PartialSegment* segment = m_segments; segment != end; ++segment)
        DrawSegment<Words>(wide, *segment, sampling, row);
}

#if defined(__x86_64__)
[[gnu::target("avx2"), gnu::flatten]] void SR_ScanLine::CountSegmentsAvx2(
    SR_WideMaskLine& wide, const SR_Sampling& sampling) const
{
    CountSegmentsWith<Avx2WalkWords>(wide, sampling);
}
#else
void SR_ScanLine::CountSegmentsAvx2(SR_WideMaskLine& wide, const SR_Sampling& sampling) const
{
    CountSegmentsWith<LineWords>(wide, sampling);
}
#endif

void SR_ScanLine::Cover(SR_Sampling& sampling, bool interior) const
{
    SR_MaskLine& line = sampling.PolygonLine();
    line.Reset(sampling.Row());
    const bool inside = DrawTopLine(line, sampling, interior);
    if (m_segmentCount != 0) {
        SR_WideMaskLine& wide = sampling.WideLine();
        // With AVX2 a pixel's run of sub-columns is counted without a
        // branch on its length: those branches went either way at random.
        if (wide.UsesAvx2())
            CountSegmentsAvx2(wide, sampling);
        else
            CountSegmentsWith<LineWords>(wide, sampling);
        // Only pixels with counters can change; the others of the range keep
        // what the top line gave them.
        wide.CombineCounted(line, inside);
    }
    if (sampling.HasClipMasks())
        for (int p = line.First(); p <= line.Last(); ++p)
            sampling.ClipWithClippingPlane(p, line[p]);
    if (!sampling.IsAntiAliased())
        line.Threshold(0.5f);
}

bool SR_ScanLine::ShadeUnitedDirectly(SR_MaskLine& united, SR_Sampling& sampling, uint64_t* written) const
{
#if defined(__x86_64__)
    if (sampling.WideLine().UsesAvx2())
        return ShadeUnitedDirectlyAvx2(united, sampling, written);
#endif
    return ShadeUnitedDirectlyWith<LineWords>(united, sampling, written);
}

#if defined(__x86_64__)
[[gnu::target("avx2"), gnu::flatten]] bool SR_ScanLine::ShadeUnitedDirectlyAvx2(
    SR_MaskLine& united, SR_Sampling& sampling, uint64_t* written) const
{
    return ShadeUnitedDirectlyWith<Avx2Words>(united, sampling, written);
}
#else
bool SR_ScanLine::ShadeUnitedDirectlyAvx2(SR_MaskLine& united, SR_Sampling& sampling, uint64_t* written) const
{
    return ShadeUnitedDirectlyWith<LineWords>(united, sampling, written);
}
#endif

void SR_ScanLine::ShadeUnited(SR_MaskLine& united, SR_Sampling& sampling, uint64_t* written) const
{
    // Stencils and thresholds change full masks too: the general way.
    if (sampling.HasClipMasks() || !sampling.IsAntiAliased()) {
        ShadeApart(*this, united, sampling);
        return;
    }
    if (ShadeUnitedDirectly(united, sampling, written))
        return;
    SR_MaskLine& line = sampling.PolygonLine();
    line.Reset(sampling.Row());
    SR_WideMaskLine& wide = sampling.WideLine();
    // The edges are counted first (they read nothing of the line), so
    // that the top line knows which of its pixels they cross.
    const bool counted = m_segmentCount != 0;
    if (counted) {
        if (wide.UsesAvx2())
            CountSegmentsAvx2(wide, sampling);
        else
            CountSegmentsWith<LineWords>(wide, sampling);
    }
    DrawTopLineUnited(line, united, wide, counted, sampling, written);
    if (counted)
        for (int p : wide.Counted()) {
            line.Touch(p, p);
            wide.Combine(p, line[p]);
        }
    if (written && line.HasRange())
        SR_MarkPixels(written, line.First(), line.Last());
    united.AddAndEmpty(line);
}

void SR_PolygonContainer::Prepare(int height, int width, const SR_Options& options)
{
    const std::size_t count = m_polygons.size();
    for (const std::unique_ptr<SR_Polygon>& polygon : m_polygons) {
        polygon->Prepare(height, width, options);
        m_lowest = std::min(m_lowest, polygon->Lowest());
        m_highest = std::max(m_highest, polygon->Highest());
    }
    // One block for the columns, the rows and the held words (a multiple of
    // 32 bytes each but the last), with room to start on a cache line.
    const std::size_t padded = (count + 3) & ~std::size_t(3);
    const std::size_t heldRows = HeldRows(height);
    const std::size_t columnBytes = count * sizeof(Columns), rowBytes = 2 * padded * sizeof(int32_t);
    const std::size_t heldBytes = heldRows == 0 ? 0 : (heldRows + 1) * ((count + 63) / 64) * sizeof(uint64_t);
    const std::size_t size = 64 + columnBytes + rowBytes + heldBytes;
    if (size > m_blockSize) {
        m_block.reset(new std::byte[size]);
        m_blockSize = size;
    }
    std::byte* const start = m_block.get() + (-reinterpret_cast<std::uintptr_t>(m_block.get()) & 63);
    m_columns = reinterpret_cast<Columns*>(start);
    m_rows = reinterpret_cast<int32_t*>(start + columnBytes);
    m_held = reinterpret_cast<uint64_t*>(start + columnBytes + rowBytes);
    m_rowCount = 2 * padded;
    for (std::size_t g = 0; g < padded; g += 4) {
        std::fill_n(m_rows + 2 * g, 4, INT_MAX);
        std::fill_n(m_rows + 2 * g + 4, 4, INT_MIN);
    }
    for (std::size_t i = 0; i < count; ++i) {
        const SR_Polygon& polygon = *m_polygons[i];
        m_rows[2 * (i & ~std::size_t(3)) + (i & 3)] = polygon.Lowest();
        m_rows[2 * (i & ~std::size_t(3)) + 4 + (i & 3)] = polygon.Highest();
        // A polygon without a shader is never shaded: no column of it is
        // asked for.
        const SR_Shader* const shader = polygon.GetShader();
        new (m_columns + i)
            Columns {polygon.FirstColumn(), shader ? polygon.LastColumn() : INT_MIN, m_polygons[i].get(),
                polygon.m_constant ? static_cast<const SR_ConstantShader*>(shader)->Colour() : SR_Colour()};
    }
    m_columnCount = count;
    m_prepared = true;
    PrepareHeld(heldRows);
}

std::size_t SR_PolygonContainer::HeldRows(int height) const
{
    const std::size_t count = m_polygons.size();
    const int first = std::max(m_lowest, 0);
    const int end = m_highest < height ? m_highest + 1 : height;
    if (count == 0 || first >= end)
        return 0;
    const std::size_t rows = std::size_t(end - first);
    return rows * ((count + 63) / 64) > kHeldLimit ? 0 : rows;
}

void SR_PolygonContainer::PrepareHeld(std::size_t rows)
{
    // The words lie in the block Prepare made for them.
    m_heldRows = 0;
    if (rows == 0)
        return;
    const std::size_t count = m_polygons.size();
    const int first = std::max(m_lowest, 0);
    const std::size_t words = (count + 63) / 64;
    // Each polygon flips its bit at its first row and after its last; the
    // rows then take the flips above them, word by word.
    uint64_t* const held = m_held;
    std::fill_n(held, (rows + 1) * words, 0);
    for (std::size_t i = 0; i < count; ++i) {
        const SR_Polygon& polygon = *m_polygons[i];
        // What Prepare left: lines due or built, within the image.
        if (!polygon.m_pending || m_columns[i].m_first > m_columns[i].m_last)
            continue;
        const int from = std::max(polygon.Lowest(), 0);
        const uint64_t bit = uint64_t(1) << (i & 63);
        held[std::size_t(from - first) * words + i / 64] ^= bit;
        held[std::size_t(polygon.m_end - first) * words + i / 64] ^= bit;
    }
    if (words == 1) {
        // Most layers: one word a row.
        uint64_t running = 0;
        for (std::size_t r = 0; r < rows; ++r)
            held[r] = running ^= held[r];
    } else {
        for (std::size_t r = 1; r < rows; ++r)
            for (std::size_t w = 0; w < words; ++w)
                held[r * words + w] ^= held[(r - 1) * words + w];
    }
    m_heldFirst = first;
    m_heldRows = int(rows);
    m_heldWords = words;
}

void SR_PolygonContainer::Prepare(SR_BitMapCanvas* canvas, const SR_Options& options)
{
    Prepare(int(canvas->Height()), int(canvas->Width()), options);
}

void SR_PolygonContainer::ReleaseAtLastRow(const SR_Polygon& polygon)
{
    if (polygon.m_scanLines.m_lines)
        polygon.ReleaseScanLines();
}

void SR_PolygonContainer::Shade(SR_Sampling& sampling) const
{
    const int row = sampling.Row();
    if (row < m_lowest || row > m_highest)
        return;
    const std::size_t count = m_polygons.size();
    if (m_columnCount != count) {
        // Polygons added since the last Prepare: each is asked itself.
        for (const std::unique_ptr<SR_Polygon>& polygon : m_polygons)
            if (polygon->Contains(row))
                polygon->Shade(sampling);
        return;
    }
    if (unsigned(row - m_heldFirst) < unsigned(m_heldRows)) {
        const uint64_t* const held = m_held + std::size_t(row - m_heldFirst) * m_heldWords;
        for (std::size_t w = 0; w < m_heldWords; ++w)
            for (uint64_t holding = held[w]; holding != 0; holding &= holding - 1) {
                const std::size_t i = 64 * w + std::size_t(__builtin_ctzll(holding));
                // Covered pixels take nothing more: a row whose columns are
                // all covered has nothing to add.
                const Columns& columns = m_columns[i];
                if (sampling.NextUncovered(columns.m_first) <= columns.m_last)
                    columns.m_polygon->ShadeRow(sampling, columns.m_colour);
                else if (row == m_rows[2 * (i & ~std::size_t(3)) + 4 + (i & 3)])
                    ReleaseAtLastRow(*columns.m_polygon);
            }
        return;
    }
    // The polygons holding the row, 64 at a time as the bits of a word
    // (worked out without a branch a polygon), shaded in order.
    const int32_t* const rowsHeld = m_rows;
    for (std::size_t base = 0; base < count; base += 64) {
        const std::size_t n = std::min<std::size_t>(64, m_rowCount / 2 - base);
        uint64_t holding = 0;
#if defined(__SSE2__)
        const __m128i rows = _mm_set1_epi32(row);
        for (std::size_t j = 0; j < n; j += 4) {
            const int32_t* const group = rowsHeld + 2 * (base + j);
            const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(group));
            const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(group + 4));
            const __m128i outside = _mm_or_si128(_mm_cmpgt_epi32(low, rows), _mm_cmpgt_epi32(rows, high));
            holding |= uint64_t(~_mm_movemask_ps(_mm_castsi128_ps(outside)) & 15) << j;
        }
#else
        for (std::size_t j = 0; j < n; ++j) {
            const int32_t* const group = rowsHeld + 2 * (base + (j & ~std::size_t(3))) + (j & 3);
            holding |= uint64_t((row >= group[0]) & (row <= group[4])) << j;
        }
#endif
        while (holding != 0) {
            const std::size_t i = base + std::size_t(__builtin_ctzll(holding));
            holding &= holding - 1;
            // Covered pixels take nothing more: a row whose columns are all
            // covered has nothing to add.
            const Columns& columns = m_columns[i];
            if (sampling.NextUncovered(columns.m_first) <= columns.m_last)
                columns.m_polygon->ShadeRow(sampling, columns.m_colour);
            else if (row == rowsHeld[2 * (i & ~std::size_t(3)) + 4 + (i & 3)])
                ReleaseAtLastRow(*columns.m_polygon);
        }
    }
}

void SR_PolygonContainer::Shade(SR_MaskLine& line, SR_Sampling* sampling) const
{
    const int row = line.Row();
    if (row < m_lowest || row > m_highest)
        return;
    for (const std::unique_ptr<SR_Polygon>& polygon : m_polygons)
        if (polygon->Contains(row))
            polygon->Shade(line, sampling);
}
