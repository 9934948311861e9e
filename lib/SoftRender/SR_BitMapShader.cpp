#include "SR_BitMapShader.h"

#include "SR_Lanes.h"
#include "SR_TextureManager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

SR_BitMapShader::SR_BitMapShader(const GR_Matrix2x3& texture, const SR_Matrix& screen, const SR_TextureKey& key,
    const BM_Bitmap* bitmap, bool tile, bool filtered, SR_TextureManager* manager)
    : SR_TextureSpaceDependentShader(texture, screen)
    , m_filtered(filtered)
    , m_tile(tile)
{
    const GR_Point2d t0 = ScreenSpaceToTextureSpace({0.0, 0.0});
    const GR_Point2d tx = ScreenSpaceToTextureSpace({1.0, 0.0});
    const GR_Point2d ty = ScreenSpaceToTextureSpace({0.0, 1.0});
    m_du = float(std::max(std::fabs(tx.m_x - t0.m_x), std::fabs(ty.m_x - t0.m_x)));
    m_dv = float(std::max(std::fabs(ty.m_y - t0.m_y), std::fabs(tx.m_y - t0.m_y)));
    if (!manager)
        return;
    m_texture = filtered ? SR_Texture::CreateFiltered(key, bitmap, m_du, m_dv, tile, manager)
                         : SR_Texture::CreateUnfiltered(key, bitmap, tile, manager);
    if (m_texture->MayContainsAlpha())
        m_mayBeTransparent = true;
    const GR_Matrix2x3& m = m_pixelToTexture;
    m_keepRows = m_affine && m.m_xAxis.m_y == 0.0 && m.m_yAxis.m_x == 0.0;
}

SR_BitMapShader::~SR_BitMapShader()
{
    if (m_texture)
        m_texture->ReleaseUse();
}

void SR_BitMapShader::Lock()
{
    if (m_texture)
        m_texture->Lock();
}

void SR_BitMapShader::Unlock()
{
    if (m_texture)
        m_texture->Unlock();
}

namespace {

// std::floor of a finite value, without a call into the maths library for
// every pixel: from 2^52 on every double is a whole number.
inline double Floor(double x)
{
    if (!(std::fabs(x) < 4503599627370496.0))
        return x;
    const double whole = double(int64_t(x));
    return whole > x ? whole - 1.0 : whole;
}

#if defined(__x86_64__)
// The texture u of pixels i to n - 1 of the chunk from `start` of a row
// from `firstX`, four at a time, each computed as the pixel-by-pixel way
// does: (x * a + yu) + e, wrapped into [0, 1) when tiled (below 2^31
// truncating to 32 bits is Floor's truncation), outside [0, 1] otherwise.
// Stops at the first four with a point not finite or not below 2^31 in
// size; answers where it stopped.
[[gnu::target("avx2")]] int TexturePointsAvx2(double firstX, int start, int i, int n, double a, double yu, double e,
    bool tile, float* us, bool* inside, bool& any)
{
    using Doubles = double __attribute__((vector_size(32)));
    using Longs = int64_t __attribute__((vector_size(32)));
    using Floats = float __attribute__((vector_size(16)));
    using Ints = int32_t __attribute__((vector_size(16)));
    // Bytes 0 and 1 of inside[] for every four bits of a mask.
    static constexpr uint32_t kBytes[16]
        = {0x00000000, 0x00000001, 0x00000100, 0x00000101, 0x00010000, 0x00010001, 0x00010100, 0x00010101, 0x01000000,
            0x01000001, 0x01000100, 0x01000101, 0x01010000, 0x01010001, 0x01010100, 0x01010101};
    Doubles index = Doubles {0.0, 1.0, 2.0, 3.0} + double(start + i);
    for (; i + 4 <= n; i += 4, index += 4.0) {
        Doubles u = (firstX + index) * a + yu + e;
        const Longs small = (u < 0.0 ? -u : u) < 2147483648.0;
        if (_mm256_movemask_pd(__m256d(small)) != 15)
            return i;
        Longs in = small;
        if (tile) {
            const Doubles whole = __builtin_convertvector(__builtin_convertvector(u, Ints), Doubles);
            const Doubles floor = whole > u ? whole - 1.0 : whole;
            u = (u < 0.0) | (u >= 1.0) ? u - floor : u;
        } else {
            in = (u >= 0.0) & (u <= 1.0);
        }
        const int bits = _mm256_movemask_pd(__m256d(in));
        const Floats f = __builtin_convertvector(u, Floats);
        const Floats kept = bits == 15 ? f : (__builtin_convertvector(in, Ints) ? f : Floats {});
        std::memcpy(us + i, &kept, sizeof kept);
        std::memcpy(inside + i, &kBytes[bits], 4);
        any = any || bits != 0;
    }
    return i;
}
#endif

// Whether x is below 2^31 in size and a whole number of 2^-20: x times
// 2^20 is then exact, and a whole number below 2^51.
inline bool WholeStep(double x)
{
    const double steps = x * 0x1p20;
    return std::fabs(x) < 2147483648.0 && steps == double(int64_t(steps));
}

// Whether any of n flags is set: a bool true is the byte 1, so the bytes
// are searched (many at a step) rather than the flags one by one.
inline bool AnyInside(const bool* inside, int n)
{
    static_assert(sizeof(bool) == 1);
    return n > 0 && std::memchr(inside, 1, std::size_t(n)) != nullptr;
}

// Whether all of n flags are set.
inline bool AllInside(const bool* inside, int n)
{
    return std::memchr(inside, 0, std::size_t(n)) == nullptr;
}

} // namespace

inline bool SR_BitMapShader::TexturePoint(const GR_Point2d& pixel, float& tu, float& tv) const
{
    const GR_Point2d p = ScreenSpaceToTextureSpace(pixel);
    double u = p.m_x;
    double v = p.m_y;
    // A point that is not a number (a singular matrix) lies nowhere.
    if (!std::isfinite(u) || !std::isfinite(v))
        return false;
    if (m_tile) {
        if (u < 0.0 || u >= 1.0)
            u -= Floor(u);
        if (v < 0.0 || v >= 1.0)
            v -= Floor(v);
    } else if (u > 1.0 || v > 1.0 || u < 0.0 || v < 0.0) {
        return false;
    }
    // Texture v runs upwards, bitmap rows downwards.
    tu = float(u);
    tv = float(1.0 - v);
    return true;
}

void SR_BitMapShader::Shade(const GR_Point2d& pixel, SR_Colour& colour) const
{
    SR_ColourNonPreMul sample(0.0f, 0.0f, 0.0f, 1.0f);
    float u, v;
    if (!TexturePoint(pixel, u, v))
        sample = SR_ColourNonPreMul();
    else if (m_texture)
        m_texture->Sample(u, v, sample);
    Transform(sample, colour);
}

void SR_BitMapShader::ShadeChunk(const GR_Point2d& first, int start, int n, SR_Colour* colours) const
{
    float us[kChunk], vs[kChunk];
    bool inside[kChunk];
    SR_ColourNonPreMul samples[kChunk];
    bool any = false;
    for (int i = 0; i < n; ++i) {
        inside[i] = TexturePoint({first.m_x + (start + i), first.m_y}, us[i], vs[i]);
        if (!inside[i])
            us[i] = vs[i] = 0.0f;
        any = any || inside[i];
    }
    // Points outside sample nothing, as pixel by pixel: a texture with no
    // point inside prepares nothing.
    if (any && m_texture)
        m_texture->SampleSpan(us, vs, n, samples);
    else
        std::fill_n(samples, n, SR_ColourNonPreMul(0.0f, 0.0f, 0.0f, 1.0f));
    if (m_colourTransform) {
        for (int i = 0; i < n; ++i)
            Transform(inside[i] ? samples[i] : SR_ColourNonPreMul(), colours[start + i]);
        return;
    }
    // Premultiplied with every channel at once; nothing outside.
    for (int i = 0; i < n; ++i)
        SR_StoreLanes(inside[i] ? SR_Premultiplied(SR_LanesOf(samples[i])) : SR_Lanes {}, colours[start + i]);
}

bool SR_BitMapShader::ShadeRow(const GR_Point2d& first, int count, SR_Colour* colours) const
{
    const GR_Matrix2x3& m = m_pixelToTexture;
    if (!std::isfinite(first.m_x) || !std::isfinite(first.m_y))
        return false;
    // x times a zero is a zero: v is the same for every pixel of the row
    // (up to the sign of a zero, which nothing below tells apart), found
    // once for the runs along it.
    if (first.m_y != m_rowY) {
        double v = ScreenSpaceToTextureSpace(first).m_y;
        m_rowInside = std::isfinite(v);
        if (m_rowInside) {
            if (m_tile) {
                if (v < 0.0 || v >= 1.0)
                    v -= Floor(v);
            } else if (v > 1.0 || v < 0.0) {
                m_rowInside = false;
            }
        }
        m_rowTv = m_rowInside ? float(1.0 - v) : 0.0f;
        m_rowY = first.m_y;
    }
    if (!m_rowInside) {
        std::fill_n(colours, count, SR_Colour());
        return true;
    }
    const float tv = m_rowTv;
    const double yu = first.m_y * m.m_yAxis.m_x;
    // With no y term every row from the same x has the same points (yu is a
    // zero, whose sign changes only the sign of a u of zero, which samples
    // as +0 does): they are found once and kept for the next rows.
    bool keep = m.m_yAxis.m_x == 0.0 && count <= kKeptPoints;
    // The run's first point among the kept ones. A run whole pixels right
    // of the kept ones' first finds its points among them, where the x of
    // both is below 2^31 and a whole number of 2^-20 (so every x + i of
    // either is exact, and each point is the one the run itself would
    // find); a run past the kept ones extends them: a row coloured a run at
    // a time keeps the points of the whole row.
    int offset = 0;
    if (keep && !(m_keptFirstX == first.m_x && count <= m_keptCount)) {
        // Whether the kept points' first x was such a number was found when
        // they were kept; d is a whole number at most the kept count.
        const double d = first.m_x - m_keptFirstX;
        const bool along = m_keptCount > 0 && m_keptFirstWhole && d >= 0.0 && d <= double(m_keptCount)
            && d == double(int(d)) && WholeStep(first.m_x);
        if (along && d + count <= m_keptCount)
            offset = int(d);
        else if (along && d + count <= kKeptPoints && ExtendKept(int(d) + count, yu))
            offset = int(d);
        else
            keep = KeepRow(first.m_x, count, yu);
    }
    // A run of kept points, some of them on the texture, is sampled in one
    // call (no texture prepares anything for a row that shows none of it).
    if (keep && m_keptHasColumns && m_keptAny) {
        const bool* in = m_keptInside.get() + offset;
        if ((m_keptAllInside || AnyInside(in, count))
            && m_texture->SampleKeptRow(m_keptColumns, m_textureRow, offset, tv, in, count, colours))
            return true;
    }
    float us[kChunk];
    bool inside[kChunk];
    for (int start = 0; start < count; start += kChunk) {
        const int n = std::min(kChunk, count - start);
        const float* u = us;
        const bool* in = inside;
        bool any;
        if (keep) {
            u = m_keptU.data() + offset + start;
            in = m_keptInside.get() + offset + start;
            any = AnyInside(in, n);
        } else {
            any = RowPoints(first.m_x, start, n, yu, us, inside);
        }
        if (!any)
            std::fill_n(colours + start, n, SR_Colour());
        else if (!(keep && m_keptHasColumns
                     && m_texture->SampleColumns(m_keptColumns, offset + start, tv, in, n, colours + start))
            && !m_texture->SampleRow(u, tv, in, n, colours + start))
            ShadeChunk(first, start, n, colours);
    }
    return true;
}

bool SR_BitMapShader::ReserveKept(int count) const
{
    if (m_keptCapacity >= count)
        return true;
    // Made whole before any is kept: a failed allocation leaves the smaller
    // arrays, their points and their capacity as they were.
    try {
        const auto size = std::size_t(count);
        const auto kept = std::size_t(m_keptCount);
        std::vector<float> u(size), wxs(size);
        // The row mixes are written before they are read: their room is
        // not cleared.
        auto mixes = std::make_unique_for_overwrite<float[]>(size * 8);
        std::vector<int> x0s(size), x1s(size);
        std::vector<uint8_t> centres(size);
        auto inside = std::make_unique<bool[]>(size);
        std::copy_n(m_keptU.data(), kept, u.data());
        std::copy_n(m_keptWxs.data(), kept, wxs.data());
        std::copy_n(m_keptX0s.data(), kept, x0s.data());
        std::copy_n(m_keptX1s.data(), kept, x1s.data());
        std::copy_n(m_keptCentres.data(), kept, centres.data());
        std::copy_n(m_keptInside.get(), kept, inside.get());
        m_keptU = std::move(u);
        m_keptMixLanes = std::move(mixes);
        m_keptWxs = std::move(wxs);
        m_keptX0s = std::move(x0s);
        m_keptX1s = std::move(x1s);
        m_keptCentres = std::move(centres);
        m_keptInside = std::move(inside);
    } catch (const std::bad_alloc&) {
        return false;
    }
    m_keptCapacity = count;
    m_keptColumns.m_x0s = m_keptX0s.data();
    m_keptColumns.m_x1s = m_keptX1s.data();
    m_keptColumns.m_wxs = m_keptWxs.data();
    m_keptColumns.m_centres = m_keptCentres.data();
    // The row mixes start again in the new room.
    m_keptMixes[0] = {m_keptMixLanes.get()};
    m_keptMixes[1] = {m_keptMixLanes.get() + std::size_t(m_keptCapacity) * 4};
    return true;
}

bool SR_BitMapShader::KeepRow(double firstX, int count, double yu) const
{
    m_keptCount = 0;
    m_keptAllInside = false;
    m_keptHasColumns = false;
    m_keptColumns.m_mixes = nullptr;
    m_keptAny = false;
    if (!ReserveKept(count)) {
        m_keptFirstX = std::numeric_limits<double>::quiet_NaN();
        return false;
    }
    for (int start = 0; start < count; start += kChunk)
        m_keptAny = RowPoints(firstX, start, std::min(kChunk, count - start), yu, m_keptU.data() + start,
                        m_keptInside.get() + start)
            || m_keptAny;
    m_keptAllInside = AllInside(m_keptInside.get(), count);
    // The texture's columns of those points are kept with them.
    m_keptColumns = {m_keptX0s.data(), m_keptX1s.data(), m_keptWxs.data()};
    m_keptColumns.m_centres = m_keptCentres.data();
    m_keptHasColumns = m_texture->FindColumns(m_keptU.data(), count, m_keptColumns);
    // Where a pair of texel rows lies under several rows of pixels, as
    // where a picture is enlarged, each texel row is mixed across the
    // columns once for all of them; a row of pixels a texel row would
    // only mix rows no other row of pixels reads.
    m_keptMixes[0] = {m_keptMixLanes.get()};
    m_keptMixes[1] = {m_keptMixLanes.get() + std::size_t(m_keptCapacity) * 4};
    if (m_keptHasColumns && double(m_dv) * m_keptColumns.m_height < 0.75)
        m_keptColumns.m_mixes = m_keptMixes;
    m_keptFirstX = firstX;
    m_keptFirstWhole = WholeStep(firstX);
    m_keptCount = count;
    return true;
}

bool SR_BitMapShader::ExtendKept(int count, double yu) const
{
    // Room grows at least twofold, so a row kept a run at a time copies
    // its points a few times only.
    if (!ReserveKept(std::max(count, std::min(2 * m_keptCapacity, kKeptPoints))) && !ReserveKept(count))
        return false;
    const int old = m_keptCount;
    bool any = false;
    for (int start = old; start < count; start += kChunk)
        any = RowPoints(m_keptFirstX, start, std::min(kChunk, count - start), yu, m_keptU.data() + start,
                  m_keptInside.get() + start)
            || any;
    m_keptAny = m_keptAny || any;
    m_keptAllInside = m_keptAllInside && AllInside(m_keptInside.get() + old, count - old);
    if (m_keptHasColumns) {
        // The new points' columns, found for the same size as the others;
        // a point less than eight from the old end is not marked as
        // starting eight on texel centres, which only takes the longer way.
        SR_TextureColumns part {m_keptX0s.data() + old, m_keptX1s.data() + old, m_keptWxs.data() + old};
        part.m_centres = m_keptCentres.data() + old;
        m_keptHasColumns = m_texture->FindColumns(m_keptU.data() + old, count - old, part)
            && part.m_width == m_keptColumns.m_width && part.m_height == m_keptColumns.m_height;
    }
    m_keptCount = count;
    return true;
}

bool SR_BitMapShader::RowPoints(double firstX, int start, int n, double yu, float* us, bool* inside) const
{
    const GR_Matrix2x3& m = m_pixelToTexture;
    const double a = m.m_xAxis.m_x;
    const double e = m.m_origin.m_x;
    bool any = false;
    auto one = [&](int i) {
        // As the matrix transforms the pixel, term by term.
        double u = (firstX + (start + i)) * a + yu + e;
        bool in = std::isfinite(u);
        if (in) {
            if (m_tile) {
                if (u < 0.0 || u >= 1.0)
                    u -= Floor(u);
            } else if (u > 1.0 || u < 0.0) {
                in = false;
            }
        }
        inside[i] = in;
        us[i] = in ? float(u) : 0.0f;
        any = any || in;
    };
    int i = 0;
#if defined(__x86_64__)
    if (SR_UseAvx2())
        while ((i = TexturePointsAvx2(firstX, start, i, n, a, yu, e, m_tile, us, inside, any)) + 4 <= n)
            for (const int end = i + 4; i < end; ++i)
                one(i);
#endif
    for (; i < n; ++i)
        one(i);
    return any;
}

[[gnu::always_inline]] inline bool SR_BitMapShader::ShadeKeptRun(
    const GR_Point2d& first, int count, SR_Colour* colours) const
{
    // The row's v and inside flag were found by its first run (m_rowY is
    // only ever a finite y), and the kept points hold this run's where x is
    // a whole number d of pixels right of the kept first one, both whole
    // numbers of 2^-20 (their sum is then exact: the run's own points are
    // the kept ones, as ShadeRow finds them).
    if (!(m_keepRows && !m_colourTransform && first.m_y == m_rowY && m_keptHasColumns && m_keptAny))
        return false;
    const double d = first.m_x - m_keptFirstX;
    if (!(d >= 0.0 && d <= double(m_keptCount) && (m_keptFirstWhole || d == 0.0)))
        return false;
    const int offset = int(d);
    if (!(double(offset) == d && offset + count <= m_keptCount && m_keptFirstX + d == first.m_x))
        return false;
    if (!m_rowInside) {
        std::fill_n(colours, count, SR_Colour());
        return true;
    }
    const bool* in = m_keptInside.get() + offset;
    if (!m_keptAllInside && !AnyInside(in, count)) {
        std::fill_n(colours, count, SR_Colour());
        return true;
    }
    return m_texture->SampleKeptRow(m_keptColumns, m_textureRow, offset, m_rowTv, in, count, colours);
}

void SR_BitMapShader::ShadeSpan(const GR_Point2d& first, int count, SR_Colour* colours) const
{
    // A further run along the last row.
    if (count > 0 && ShadeKeptRun(first, count, colours))
        return;
    // An axis-aligned texture without a colour transform is sampled a row
    // of the texture at a time.
    if (count > 0 && m_affine && !m_colourTransform && m_texture && m_pixelToTexture.m_xAxis.m_y == 0.0
        && ShadeRow(first, count, colours))
        return;
    for (int start = 0; start < count; start += kChunk)
        ShadeChunk(first, start, std::min(kChunk, count - start), colours);
}
