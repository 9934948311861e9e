#include "SR_Texture.h"

#include "BM_RLECompressedGray8Bitmap.h"
#include "BM_Util.h"
#include "SR_Lanes.h"
#include "SR_Shader.h"
#include "SR_TextureManager.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <type_traits>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

const SR_ColourNonPreMul kOpaqueBlack(0.0f, 0.0f, 0.0f, 1.0f);
const SR_ColourNonPreMul kOpaqueRed(255.0f, 0.0f, 0.0f, 1.0f);

// Texture coordinates into [0, 1], NaN to 0, before any integer
// conversion sees them.
float ClampUnit(float t)
{
    return t >= 0.0f ? std::min(t, 1.0f) : 0.0f;
}

// Reads the pixel of type P at `p`.
template <class P> void ReadPixel(const unsigned char* p, SR_ColourNonPreMul& colour);

template <class P> void SampleAlpha(const BM_UncompressedBitmap* bitmap, int x, int y, SR_ColourNonPreMul& colour)
{
    ReadPixel<P>(bitmap->GetPixelAddressAt(unsigned(x), unsigned(y)), colour);
}

template <class P> void SampleNoAlpha(const BM_UncompressedBitmap* bitmap, int x, int y, SR_ColourNonPreMul& colour)
{
    ReadPixel<P>(bitmap->GetPixelAddressAt(unsigned(x), unsigned(y)), colour);
}

void Set(SR_ColourNonPreMul& colour, unsigned red, unsigned green, unsigned blue, float alpha)
{
    colour = SR_ColourNonPreMul(float(red), float(green), float(blue), alpha);
}

template <> void ReadPixel<BM_PixelBgra32>(const unsigned char* p, SR_ColourNonPreMul& c)
{
    Set(c, p[2], p[1], p[0], p[3] / 255.0f);
}

template <> void ReadPixel<BM_PixelRgba32>(const unsigned char* p, SR_ColourNonPreMul& c)
{
    Set(c, p[0], p[1], p[2], p[3] / 255.0f);
}

template <> void ReadPixel<BM_PixelArgb32>(const unsigned char* p, SR_ColourNonPreMul& c)
{
    Set(c, p[1], p[2], p[3], p[0] / 255.0f);
}

template <> void ReadPixel<BM_PixelGbar32>(const unsigned char* p, SR_ColourNonPreMul& c)
{
    Set(c, p[3], p[0], p[1], p[2] / 255.0f);
}

// Each 5-bit field times 8: the inverse of the format's own writing.
template <> void ReadPixel<BM_PixelBgra16>(const unsigned char* p, SR_ColourNonPreMul& c)
{
    const unsigned word = unsigned(p[0]) | unsigned(p[1]) << 8;
    Set(c, (word & 31) * 8, (word >> 5 & 31) * 8, (word >> 10 & 31) * 8, float(word >> 15 & 1));
}

template <> void ReadPixel<BM_PixelArgb16>(const unsigned char* p, SR_ColourNonPreMul& c)
{
    const unsigned word = unsigned(p[0]) | unsigned(p[1]) << 8;
    Set(c, (word >> 1 & 31) * 8, (word >> 6 & 31) * 8, (word >> 11 & 31) * 8, float(word & 1));
}

template <> void ReadPixel<BM_PixelBgr24>(const unsigned char* p, SR_ColourNonPreMul& c)
{
    Set(c, p[2], p[1], p[0], 1.0f);
}

template <> void ReadPixel<BM_PixelRgb24>(const unsigned char* p, SR_ColourNonPreMul& c)
{
    Set(c, p[0], p[1], p[2], 1.0f);
}

template <> void ReadPixel<BM_PixelGray8>(const unsigned char* p, SR_ColourNonPreMul& c)
{
    Set(c, p[0], p[0], p[0], 1.0f);
}

// The level annotations of a bitmap: (minimum, maximum), default (0, 255).
std::pair<uint8_t, uint8_t> LevelRange(const BM_Bitmap& bitmap)
{
    uint8_t minimum = 0;
    uint8_t maximum = 255;
    BM_Bitmap::BufferRef ref;
    AnnotationData_t* end = bitmap.AnnotationEnd(ref);
    for (AnnotationData_t* record = bitmap.AnnotationBegin(ref); record && record != end;
         record = bitmap.AnnotationNext(record, ref)) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(record);
        if (AnnotationSizeAt(record) < sizeof(BM_PixelValueAnnotation)
            || uint64_t(reinterpret_cast<const unsigned char*>(end) - bytes) < sizeof(BM_PixelValueAnnotation))
            continue;
        int32_t type = 0;
        std::memcpy(&type, bytes, sizeof type);
        const uint8_t value = bytes[sizeof(AnnotationDataHeader_t)];
        if (type == kMinimumPixelValueAnnotation)
            minimum = value;
        else if (type == kMaximumPixelValueAnnotation)
            maximum = value;
    }
    return {minimum, maximum};
}

// Whether every row of the bitmap lies inside its buffer: a bitmap whose
// size claims more than its bytes hold is not sampled at all.
bool RowsInsideBuffer(const BM_UncompressedBitmap& bitmap)
{
    const uint64_t width = bitmap.GetWidth();
    const uint64_t height = bitmap.GetHeight();
    // Pixel indices are ints.
    if (width == 0 || height == 0 || width > uint64_t(INT32_MAX) || height > uint64_t(INT32_MAX))
        return false;
    const uint64_t rowBytes = (width * bitmap.GetDepth() + 7) / 8;
    return rowBytes <= bitmap.GetBytesPerRow()
        && (height - 1) * bitmap.GetBytesPerRow() + rowBytes <= bitmap.GetPixelDataSize();
}

template <class T> T* FindInList(SR_TextureManager* manager, const SR_TextureKey& key, auto matches)
{
    SR_TextureList& list = manager->GetList();
    for (SR_TextureNode* node = list.begin(); node != list.end(); node = node->m_next)
        if (auto* texture = dynamic_cast<T*>(static_cast<SR_Texture*>(node));
            texture && texture->GetKey() == key && matches(texture))
            return texture;
    return nullptr;
}

template <class T> T* Reuse(T* texture, const BM_Bitmap* bitmap)
{
    texture->AddUse();
    texture->SetBitmap(bitmap);
    return texture;
}

template <class T> T* AddNew(SR_TextureManager* manager, T* texture)
{
    manager->Add(texture);
    texture->AddUse();
    return texture;
}

// 1 / footprint texels, at most `size`: NaN and infinite quotients take the
// full size rather than reaching the integer conversion. The footprint is a
// float, off by up to 2^-24 of itself, so 1 / float(1 / n) may fall a hair
// short of n: a quotient that short of a whole number is that number (else a
// bitmap drawn 1:1 would be sampled from a copy one texel smaller).
unsigned TargetSize(unsigned size, float footprint)
{
    const double texels = 1.0 / double(footprint);
    if (!(texels < double(size)) || std::isinf(texels))
        return size;
    const double nearest = std::nearbyint(texels);
    const double slack = 4.0 * 0x1p-24 * nearest;
    const double whole = texels >= nearest - slack ? nearest : std::floor(texels);
    return whole >= 1.0 ? unsigned(whole) : 1u;
}

} // namespace

namespace {

struct Format
{
    uint32_t code;
    SR_PixelSampler sampler;
    SR_PixelReader reader;
};

template <class P, bool alpha> constexpr Format FormatOf()
{
    return {P::kFormat, alpha ? SampleAlpha<P> : SampleNoAlpha<P>, ReadPixel<P>};
}

constexpr Format kFormats[]
    = {FormatOf<BM_PixelBgra32, true>(), FormatOf<BM_PixelRgba32, true>(), FormatOf<BM_PixelArgb32, true>(),
        FormatOf<BM_PixelGbar32, true>(), FormatOf<BM_PixelBgr24, false>(), FormatOf<BM_PixelRgb24, false>(),
        FormatOf<BM_PixelBgra16, true>(), FormatOf<BM_PixelArgb16, true>(), FormatOf<BM_PixelGray8, false>()};

const Format* FindFormat(uint32_t code)
{
    for (const Format& f : kFormats)
        if (f.code == code)
            return &f;
    return nullptr;
}

} // namespace

SR_PixelSampler SR_SamplerFor(uint32_t pixelFormat)
{
    const Format* f = FindFormat(pixelFormat);
    return f ? f->sampler : nullptr;
}

SR_PixelReader SR_ReaderFor(uint32_t pixelFormat)
{
    const Format* f = FindFormat(pixelFormat);
    return f ? f->reader : nullptr;
}

namespace {

[[gnu::always_inline]] inline SR_BilinearPoints BilinearPoints(
    float u, float v, unsigned width, unsigned height, bool tile)
{
    const float fx = ClampUnit(u) * float(width) - 0.5f;
    const float fy = ClampUnit(v) * float(height) - 0.5f;
    SR_BilinearPoints p;
    // fx and fy are at least -0.5: truncating them plus one is their floor,
    // without a call into the maths library for every sample.
    p.m_x0 = int(fx + 1.0f) - 1;
    p.m_y0 = int(fy + 1.0f) - 1;
    p.m_x1 = p.m_x0 + 1;
    p.m_y1 = p.m_y0 + 1;
    p.m_wx = 1.0f - (fx - float(p.m_x0));
    p.m_wy = 1.0f - (fy - float(p.m_y0));
    const int w = int(width);
    const int h = int(height);
    // Rounding may put a point one step further out than the formula
    // allows; every index is brought inside the bitmap.
    if (tile) {
        p.m_x0 = p.m_x0 < 0 ? w - 1 : std::min(p.m_x0, w - 1);
        p.m_y0 = p.m_y0 < 0 ? h - 1 : std::min(p.m_y0, h - 1);
        p.m_x1 = p.m_x1 >= w ? 0 : std::max(p.m_x1, 0);
        p.m_y1 = p.m_y1 >= h ? 0 : std::max(p.m_y1, 0);
    } else {
        p.m_x0 = std::clamp(p.m_x0, 0, w - 1);
        p.m_y0 = std::clamp(p.m_y0, 0, h - 1);
        p.m_x1 = std::clamp(p.m_x1, 0, w - 1);
        p.m_y1 = std::clamp(p.m_y1, 0, h - 1);
    }
    return p;
}

// BilinearPoints of four samples at once: (u[i], v[i]) gives
// f(i, x0, y0, x1, y1, wx, wy) for i below `count`, each point computed as
// BilinearPoints computes it alone.
template <class F>
[[gnu::always_inline]] inline void ForEachBilinear(
    const float* u, const float* v, int count, unsigned width, unsigned height, bool tile, F&& f)
{
    using Floats = float __attribute__((vector_size(16)));
    using Ints = int32_t __attribute__((vector_size(16)));
    const Floats zero {}, one = zero + 1.0f;
    auto clampUnit = [&](Floats t) {
        const Floats below = 1.0f < t ? one : t;
        return t >= 0.0f ? below : zero;
    };
    const Ints w = Ints {} + int(width), h = Ints {} + int(height), none {};
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        Floats us, vs;
        std::memcpy(&us, u + i, sizeof us);
        std::memcpy(&vs, v + i, sizeof vs);
        const Floats fx = clampUnit(us) * float(width) - 0.5f;
        const Floats fy = clampUnit(vs) * float(height) - 0.5f;
        Ints x0 = __builtin_convertvector(fx + 1.0f, Ints) - 1;
        Ints y0 = __builtin_convertvector(fy + 1.0f, Ints) - 1;
        Ints x1 = x0 + 1;
        Ints y1 = y0 + 1;
        const Floats wx = 1.0f - (fx - __builtin_convertvector(x0, Floats));
        const Floats wy = 1.0f - (fy - __builtin_convertvector(y0, Floats));
        if (tile) {
            x0 = x0 < 0 ? w - 1 : (w - 1 < x0 ? w - 1 : x0);
            y0 = y0 < 0 ? h - 1 : (h - 1 < y0 ? h - 1 : y0);
            x1 = x1 >= w ? none : (x1 < 0 ? none : x1);
            y1 = y1 >= h ? none : (y1 < 0 ? none : y1);
        } else {
            x0 = x0 < 0 ? none : (w - 1 < x0 ? w - 1 : x0);
            y0 = y0 < 0 ? none : (h - 1 < y0 ? h - 1 : y0);
            x1 = x1 < 0 ? none : (w - 1 < x1 ? w - 1 : x1);
            y1 = y1 < 0 ? none : (h - 1 < y1 ? h - 1 : y1);
        }
        for (int k = 0; k < 4; ++k)
            f(i + k, x0[k], y0[k], x1[k], y1[k], wx[k], wy[k]);
    }
    for (; i < count; ++i) {
        const SR_BilinearPoints p = BilinearPoints(u[i], v[i], width, height, tile);
        f(i, p.m_x0, p.m_y0, p.m_x1, p.m_y1, p.m_wx, p.m_wy);
    }
}

// BiLinear on every channel at once.
inline SR_Lanes BiLinearLanes(
    const SR_Lanes& p00, const SR_Lanes& p10, const SR_Lanes& p01, const SR_Lanes& p11, float wx, float wy)
{
    return wy * (wx * p00 + (1.0f - wx) * p10) + (1.0f - wy) * (wx * p01 + (1.0f - wx) * p11);
}

// The pixel nearest to (u, v).
[[gnu::always_inline]] inline void NearestPoint(float u, float v, unsigned width, unsigned height, int& x, int& y)
{
    u = ClampUnit(u);
    v = ClampUnit(v);
    x = u >= 1.0f ? int(width) - 1 : std::min(int(float(width) * u), int(width) - 1);
    y = v >= 1.0f ? int(height) - 1 : std::min(int(float(height) * v), int(height) - 1);
}

// byte / 255.0f for every byte: a look-up gives the same float as the
// divide.
struct ByteToUnit
{
    float m_value[256];
    constexpr ByteToUnit()
        : m_value()
    {
        for (int i = 0; i < 256; ++i)
            m_value[i] = float(i) / 255.0f;
    }
};
constexpr ByteToUnit kByteToUnit;

// ReadPixel as lanes.
template <class P> [[gnu::always_inline]] inline SR_Lanes ReadLanes(const unsigned char* p)
{
    SR_ColourNonPreMul c;
    ReadPixel<P>(p, c);
    return SR_LanesOf(c);
}

// Bytes 0 to 3 are blue, green, red and alpha, the lanes' own order.
template <> [[gnu::always_inline]] inline SR_Lanes ReadLanes<BM_PixelBgra32>(const unsigned char* p)
{
    SR_Lanes lanes = SR_LanesOfBytes(p);
    lanes[3] = kByteToUnit.m_value[p[3]];
    return lanes;
}

using SR_ColumnFloats4 = float __attribute__((vector_size(16)));
using SR_ColumnInts4 = int32_t __attribute__((vector_size(16)));
using SR_ColumnFloats8 = float __attribute__((vector_size(32)));
using SR_ColumnInts8 = int32_t __attribute__((vector_size(32)));

// The texel columns and weights of the points u[i] of one row, a vector of
// points a step while whole steps remain; the number of points done.
template <class Floats, class Ints>
[[gnu::always_inline]] inline int BilinearColumnSteps(
    const float* u, int count, unsigned width, bool tile, int* x0s, int* x1s, float* wxs)
{
    constexpr int Lanes = int(sizeof(Floats) / sizeof(float));
    const Floats zero {}, one = zero + 1.0f;
    const Ints w = Ints {} + int(width), none {};
    int i = 0;
    for (; i + Lanes <= count; i += Lanes) {
        Floats us;
        std::memcpy(&us, u + i, sizeof us);
        const Floats below = 1.0f < us ? one : us;
        const Floats fx = (us >= 0.0f ? below : zero) * float(width) - 0.5f;
        Ints x0 = __builtin_convertvector(fx + 1.0f, Ints) - 1;
        Ints x1 = x0 + 1;
        const Floats wx = 1.0f - (fx - __builtin_convertvector(x0, Floats));
        if (tile) {
            x0 = x0 < 0 ? w - 1 : (w - 1 < x0 ? w - 1 : x0);
            x1 = x1 >= w ? none : (x1 < 0 ? none : x1);
        } else {
            x0 = x0 < 0 ? none : (w - 1 < x0 ? w - 1 : x0);
            x1 = x1 < 0 ? none : (w - 1 < x1 ? w - 1 : x1);
        }
        std::memcpy(x0s + i, &x0, sizeof x0);
        std::memcpy(x1s + i, &x1, sizeof x1);
        std::memcpy(wxs + i, &wx, sizeof wx);
    }
    return i;
}

// The texel columns and weights of the points u[i] of one row, i below
// `count`: the column part of what BilinearPoints gives for each.
[[gnu::always_inline]] inline void BilinearColumns(
    const float* u, int count, unsigned width, bool tile, int* x0s, int* x1s, float* wxs)
{
    for (int i = BilinearColumnSteps<SR_ColumnFloats4, SR_ColumnInts4>(u, count, width, tile, x0s, x1s, wxs); i < count;
         ++i) {
        const SR_BilinearPoints p = BilinearPoints(u[i], 0.0f, width, 1u, tile);
        x0s[i] = p.m_x0;
        x1s[i] = p.m_x1;
        wxs[i] = p.m_wx;
    }
}

#if defined(__x86_64__)
// BilinearColumns eight points a step.
[[gnu::target("avx2")]] void BilinearColumnsAvx2(
    const float* u, int count, unsigned width, bool tile, int* x0s, int* x1s, float* wxs)
{
    const int i = BilinearColumnSteps<SR_ColumnFloats8, SR_ColumnInts8>(u, count, width, tile, x0s, x1s, wxs);
    if (i < count)
        BilinearColumns(u + i, count - i, width, tile, x0s + i, x1s + i, wxs + i);
}

// Texels a and b of a row as the eight lanes of two colours, each lane a
// byte; with kUnitAlpha the alpha divided by 255.
template <bool kUnitAlpha>
[[gnu::target("avx2"), gnu::always_inline]] inline __m256 TexelPairAvx2(const unsigned char* row, int a, int b)
{
    int32_t first, second;
    std::memcpy(&first, row + std::size_t(a) * 4, 4);
    std::memcpy(&second, row + std::size_t(b) * 4, 4);
    const __m256 t = _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_insert_epi32(_mm_cvtsi32_si128(first), second, 1)));
    if (!kUnitAlpha)
        return t;
    return _mm256_div_ps(t, _mm256_setr_ps(1.0f, 1.0f, 1.0f, 255.0f, 1.0f, 1.0f, 1.0f, 255.0f));
}

// The pixels of a row mixed a block at a time, at most this many.
constexpr int kRowBlock = 64;

// Texel pair `row` (0 the upper), `column` (0 the left) of pixels k and
// k + 1, as the eight lanes of two colours: read from the byte rows, or from
// rows of lanes at byte offsets of each pixel's columns.
template <bool kUnitAlpha> struct BytePairsAvx2
{
    const unsigned char* m_r0;
    const unsigned char* m_r1;
    const int* m_x0s;
    const int* m_x1s;
    // Kept centre flags of the pixels' points (see SR_TextureColumns), or
    // none.
    const uint8_t* m_centres = nullptr;
    [[gnu::target("avx2"), gnu::always_inline]] __m256 At(int row, int column, int k) const
    {
        const int* xs = column ? m_x1s : m_x0s;
        return TexelPairAvx2<kUnitAlpha>(row ? m_r1 : m_r0, xs[k], xs[k + 1]);
    }
};

struct LanePairsAvx2
{
    const char* m_r0;
    const char* m_r1;
    const int32_t* m_o0s;
    const int32_t* m_o1s;
    [[gnu::target("avx2"), gnu::always_inline]] __m256 At(int row, int column, int k) const
    {
        const char* r = row ? m_r1 : m_r0;
        const int32_t* os = column ? m_o1s : m_o0s;
        return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(reinterpret_cast<const float*>(r + os[k]))),
            _mm_loadu_ps(reinterpret_cast<const float*>(r + os[k + 1])), 1);
    }
};

// The pixels k below n of a block whose columns are x0s, x1s and weights
// wxs, two at a time in the eight lanes of AVX: the same operations on every
// channel as BiLinearLanes and SR_Premultiplied, in the same order. Texels
// come from `pairs` as TexelPairAvx2 reads them; with kUnitAlpha their alpha
// is divided by 255 first (the full-size texture), otherwise the mixed
// alpha is (the reduced copy). `single` colours one pixel the ordinary way.
// Whether pixels k and k + 1 both sample inside the texture: the two bools
// (a byte each, 1 for true) read as one word.
[[gnu::always_inline]] inline bool BothInside(const bool* inside, int k)
{
    static_assert(sizeof(bool) == 1);
    uint16_t both;
    std::memcpy(&both, inside + k, sizeof both);
    return both == 0x0101;
}

// Whether pixels k to k + 7 all sample inside, each with weight 1 on its
// left column, on eight neighbouring columns left to right (a row of
// pixels on the texel centres of a bitmap drawn 1:1); read from the kept
// flags where there are some.
[[gnu::target("avx2"), gnu::always_inline]] inline bool EightCentres(
    const int* x0s, const float* wxs, const uint8_t* centres, const bool* inside, int k, int n)
{
    uint64_t in8;
    if (!(k + 8 <= n && (std::memcpy(&in8, inside + k, 8), in8 == 0x0101010101010101u)))
        return false;
    if (centres)
        return centres[k] != 0;
    return _mm256_movemask_ps(_mm256_cmp_ps(_mm256_loadu_ps(wxs + k), _mm256_set1_ps(1.0f), _CMP_EQ_OQ)) == 0xFF
        && _mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(x0s + k)),
               _mm256_add_epi32(_mm256_set1_epi32(x0s[k]), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7))))
        == -1;
}

// Eight texels from `texels`, as lanes with their alpha divided by 255: the
// alphas of all eight divided in one step; texels 2j and 2j + 1 by Pair(j).
struct EightTexelsAvx2
{
    __m128i m_low, m_high;
    __m256 m_alphas;
    [[gnu::target("avx2"), gnu::always_inline]] explicit EightTexelsAvx2(const unsigned char* texels)
    {
        const __m256i t = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(texels));
        m_alphas = _mm256_div_ps(_mm256_cvtepi32_ps(_mm256_srli_epi32(t, 24)), _mm256_set1_ps(255.0f));
        m_low = _mm256_castsi256_si128(t);
        m_high = _mm256_extracti128_si256(t, 1);
    }
    [[gnu::target("avx2"), gnu::always_inline]] __m256 Pair(int j) const
    {
        const __m128i half = j < 2 ? m_low : m_high;
        const __m128i bytes = j % 2 ? _mm_unpackhi_epi64(half, half) : half;
        const __m256i which = _mm256_add_epi32(_mm256_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1), _mm256_set1_epi32(2 * j));
        return _mm256_blend_ps(
            _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(bytes)), _mm256_permutevar8x32_ps(m_alphas, which), 0x88);
    }
};

// Texels 2j and 2j + 1 of eight opaque ones as EightTexelsAvx2::Pair gives
// them: their alpha, 255 / 255, is 1.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256 OpaquePairAvx2(__m256i texels, int j)
{
    const __m128i half = j < 2 ? _mm256_castsi256_si128(texels) : _mm256_extracti128_si256(texels, 1);
    const __m128i bytes = j % 2 ? _mm_unpackhi_epi64(half, half) : half;
    return _mm256_blend_ps(_mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(bytes)), _mm256_set1_ps(1.0f), 0x88);
}

// Whether the bools inside[0] to inside[7] are all true (a byte each, 1
// for true, read as one word).
[[gnu::always_inline]] inline bool EightInside(const bool* inside)
{
    static_assert(sizeof(bool) == 1);
    uint64_t in8;
    std::memcpy(&in8, inside, 8);
    return in8 == 0x0101010101010101u;
}

// EightInside of inside[0] to inside[15].
[[gnu::always_inline]] inline bool SixteenInside(const bool* inside)
{
    uint64_t a, b;
    std::memcpy(&a, inside, 8);
    std::memcpy(&b, inside + 8, 8);
    return (a & b) == 0x0101010101010101u;
}

// Two texels at `texels` as the eight lanes of two colours, each lane a
// byte, read straight from the row.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256 TexelBytesAvx2(const unsigned char* texels)
{
    return _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(texels))));
}

// Two opaque texels at `texels` as two colours: their channels as floats,
// alpha 255 / 255, which is 1 (OpaquePairAvx2 of them), read straight
// from the row.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256 OpaqueTexelsAvx2(const unsigned char* texels)
{
    return _mm256_blend_ps(TexelBytesAvx2(texels), _mm256_set1_ps(1.0f), 0x88);
}

// Pixels from k below count that lie inside on kept centres (see
// SR_TextureColumns), each its texel premultiplied as the pair loops do
// it: an opaque texel is itself (alpha 255 / 255 is 1 and a channel times
// 1 the channel), another's channels times its alpha divided by 255.
// Stretches of neighbouring centres are read straight along the row,
// sixteen opaque pixels a step; answers where it stopped.
[[gnu::target("avx2"), gnu::always_inline]] inline int CentresAvx2(const unsigned char* row, const int* x0s,
    const uint8_t* centres, const bool* inside, int k, int count, SR_Colour* colours)
{
    const __m256i opaque = _mm256_set1_epi32(int32_t(0xFF000000u));
    while (k + 8 <= count && centres[k]) {
        // Points k to end - 1 lie on columns x0s[k] onwards, one apart.
        const int end = k + std::min(int(centres[k]), count - k);
        const unsigned char* texels = row + std::size_t(x0s[k]) * 4;
        while (k + 8 <= end) {
            for (; k + 16 <= end; k += 16, texels += 64) {
                if (!SixteenInside(inside + k))
                    break;
                const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(texels));
                const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(texels + 32));
                if (!_mm256_testc_si256(_mm256_and_si256(a, b), opaque))
                    break;
#pragma GCC unroll 8
                for (int j = 0; j < 8; ++j)
                    _mm256_storeu_ps(&colours[k + 2 * j].m_blue, OpaqueTexelsAvx2(texels + 8 * j));
            }
            if (k + 8 > end)
                break;
            // Eight, opaque or not.
            if (!EightInside(inside + k))
                return k;
            const __m256i eight = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(texels));
            if (_mm256_testc_si256(eight, opaque)) {
#pragma GCC unroll 8
                for (int j = 0; j < 4; ++j)
                    _mm256_storeu_ps(&colours[k + 2 * j].m_blue, OpaqueTexelsAvx2(texels + 8 * j));
            } else {
                // The alphas of all eight divided in one step.
                const __m256 alphas
                    = _mm256_div_ps(_mm256_cvtepi32_ps(_mm256_srli_epi32(eight, 24)), _mm256_set1_ps(255.0f));
#pragma GCC unroll 8
                for (int j = 0; j < 4; ++j) {
                    const __m256 alpha = _mm256_permutevar8x32_ps(
                        alphas, _mm256_add_epi32(_mm256_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1), _mm256_set1_epi32(2 * j)));
                    _mm256_storeu_ps(&colours[k + 2 * j].m_blue,
                        _mm256_blend_ps(_mm256_mul_ps(TexelBytesAvx2(texels + 8 * j), alpha), alpha, 0x88));
                }
            }
            k += 8;
            texels += 32;
        }
    }
    return k;
}

// Pixels from k below count that lie inside on kept centres between two
// texel rows of opaque texels, the upper of weight wy, where
// wy * 1 + (1 - wy) * 1 is 1: the rows' texels mixed, wy * p + (1 - wy) * q
// on every channel, the alpha 1 (what the pair loops give them: a
// premultiplied channel times that 1 is itself). Answers where it stopped.
[[gnu::target("avx2"), gnu::always_inline]] inline int OpaqueCentresMixedAvx2(const unsigned char* r0,
    const unsigned char* r1, __m256 wyv, __m256 vyv, const int* x0s, const uint8_t* centres, const bool* inside, int k,
    int count, SR_Colour* colours)
{
    const __m256i opaque = _mm256_set1_epi32(int32_t(0xFF000000u));
    const __m256 one = _mm256_set1_ps(1.0f);
    while (k + 8 <= count && centres[k]) {
        const int end = k + std::min(int(centres[k]), count - k);
        const std::size_t x = std::size_t(x0s[k]) * 4;
        const unsigned char* upper = r0 + x;
        const unsigned char* lower = r1 + x;
        for (; k + 8 <= end; k += 8, upper += 32, lower += 32) {
            if (!EightInside(inside + k)
                || !_mm256_testc_si256(_mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(upper)),
                                           _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lower))),
                    opaque))
                return k;
#pragma GCC unroll 8
            for (int j = 0; j < 4; ++j)
                _mm256_storeu_ps(&colours[k + 2 * j].m_blue,
                    _mm256_blend_ps(_mm256_add_ps(_mm256_mul_ps(wyv, TexelBytesAvx2(upper + 8 * j)),
                                        _mm256_mul_ps(vyv, TexelBytesAvx2(lower + 8 * j))),
                        one, 0x88));
        }
    }
    return k;
}

template <bool kUnitAlpha, class Pairs, class Single>
[[gnu::target("avx2"), gnu::always_inline]] inline void BilinearPairsAvx2(
    const Pairs& pairs, float wy, const float* wxs, const bool* inside, int n, SR_Colour* colours, Single& single)
{
    const __m256 wyv = _mm256_set1_ps(wy);
    const __m256 vyv = _mm256_set1_ps(1.0f - wy);
    const __m256 one = _mm256_set1_ps(1.0f);
    const __m256 toAlpha = _mm256_setr_ps(1.0f, 1.0f, 1.0f, 255.0f, 1.0f, 1.0f, 1.0f, 255.0f);
    const __m256i pair = _mm256_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1);
    // Two opaque texels mixed with these row weights have alpha
    // wy * 1 + (1 - wy) * 1: where that is 1 (as it rounds to for every wy
    // in [0, 1]), premultiplying leaves every channel as it is.
    const bool unitAlphaSum = wy + (1.0f - wy) == 1.0f;
    bool stretches = unitAlphaSum;
    int k = 0;
    for (; k + 2 <= n; k += 2) {
        if constexpr (kUnitAlpha && std::is_same_v<Pairs, BytePairsAvx2<true>>) {
            // Eight pixels on texel centres across: a pixel's mix of its
            // columns, 1 * p + 0 * q, is its left texel p (the texels are
            // finite and not negative), so only the two rows are mixed,
            // the texels of each turned into lanes eight at a time.
            // Stretches of them over opaque texels, read along the rows.
            // Where one stops short (texels not opaque), the rest of the
            // block takes the eights below.
            if (stretches && pairs.m_centres && k + 8 <= n && pairs.m_centres[k]) {
                const int next = OpaqueCentresMixedAvx2(
                    pairs.m_r0, pairs.m_r1, wyv, vyv, pairs.m_x0s, pairs.m_centres, inside, k, n, colours);
                stretches = next > k;
                if (next > k) {
                    k = next - 2;
                    continue;
                }
            }
            if (EightCentres(pairs.m_x0s, wxs, pairs.m_centres, inside, k, n)) {
                const std::size_t x = std::size_t(pairs.m_x0s[k]) * 4;
                if (unitAlphaSum) {
                    const __m256i t0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pairs.m_r0 + x));
                    const __m256i t1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pairs.m_r1 + x));
                    if (_mm256_testc_si256(_mm256_and_si256(t0, t1), _mm256_set1_epi32(int32_t(0xFF000000u)))) {
                        for (int j = 0; j < 4; ++j)
                            _mm256_storeu_ps(&colours[k + 2 * j].m_blue,
                                _mm256_add_ps(_mm256_mul_ps(wyv, OpaquePairAvx2(t0, j)),
                                    _mm256_mul_ps(vyv, OpaquePairAvx2(t1, j))));
                        k += 6;
                        continue;
                    }
                }
                const EightTexelsAvx2 upper(pairs.m_r0 + x), lower(pairs.m_r1 + x);
                for (int j = 0; j < 4; ++j) {
                    const __m256 plain
                        = _mm256_add_ps(_mm256_mul_ps(wyv, upper.Pair(j)), _mm256_mul_ps(vyv, lower.Pair(j)));
                    const __m256 alpha = _mm256_blend_ps(_mm256_permute_ps(plain, 0xFF), one, 0x88);
                    _mm256_storeu_ps(&colours[k + 2 * j].m_blue, _mm256_mul_ps(plain, alpha));
                }
                k += 6;
                continue;
            }
        }
        if (!BothInside(inside, k)) {
            single(k);
            single(k + 1);
            continue;
        }
        const __m256 p00 = pairs.At(0, 0, k);
        const __m256 p10 = pairs.At(0, 1, k);
        const __m256 p01 = pairs.At(1, 0, k);
        const __m256 p11 = pairs.At(1, 1, k);
        double weights;
        std::memcpy(&weights, wxs + k, sizeof weights);
        const __m256 wx = _mm256_permutevar8x32_ps(_mm256_castps128_ps256(_mm_castpd_ps(_mm_set_sd(weights))), pair);
        const __m256 vx = _mm256_sub_ps(one, wx);
        const __m256 top = _mm256_add_ps(_mm256_mul_ps(wx, p00), _mm256_mul_ps(vx, p10));
        const __m256 bottom = _mm256_add_ps(_mm256_mul_ps(wx, p01), _mm256_mul_ps(vx, p11));
        __m256 plain = _mm256_add_ps(_mm256_mul_ps(wyv, top), _mm256_mul_ps(vyv, bottom));
        if (!kUnitAlpha)
            plain = _mm256_div_ps(plain, toAlpha);
        const __m256 alpha = _mm256_blend_ps(_mm256_permute_ps(plain, 0xFF), one, 0x88);
        _mm256_storeu_ps(&colours[k].m_blue, _mm256_mul_ps(plain, alpha));
    }
    for (; k < n; ++k)
        single(k);
}

// Two texels, the low eight bytes of `texels`, premultiplied into two
// colours: each channel times the texel's alpha, picked from `alphas` by
// `pair`; that alpha itself in the alpha lane.
[[gnu::target("avx2"), gnu::always_inline]] inline void StoreCopiedPairAvx2(
    __m128i texels, __m256 alphas, __m256i pair, SR_Colour* colours)
{
    const __m256 bytes = _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(texels));
    const __m256 alpha = _mm256_permutevar8x32_ps(alphas, pair);
    _mm256_storeu_ps(&colours->m_blue, _mm256_blend_ps(_mm256_mul_ps(bytes, alpha), alpha, 0x88));
}

// StoreCopiedPairAvx2 of two opaque texels.
[[gnu::target("avx2"), gnu::always_inline]] inline void StoreOpaquePairAvx2(__m128i texels, SR_Colour* colours)
{
    _mm256_storeu_ps(&colours->m_blue,
        _mm256_blend_ps(_mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(texels)), _mm256_set1_ps(1.0f), 0x88));
}

// OneTexelRow two pixels a step, as BilinearPairsAvx2 mixes and
// premultiplies; answers where it stopped.
template <class Single>
[[gnu::target("avx2")]] int OneTexelRowAvx2(const unsigned char* row, const int* x0s, const int* x1s, const float* wxs,
    const uint8_t* centres, const bool* inside, int count, SR_Colour* colours, Single& single)
{
    const __m256 one = _mm256_set1_ps(1.0f);
    const __m256i pair = _mm256_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1);
    // The bits of two weights of 1.
    constexpr uint64_t kOnes = 0x3F8000003F800000u;
    const __m256i steps = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    // Which of eight alphas are those of texels 2j and 2j + 1, lanes 0 to 3
    // and 4 to 7.
    const __m256i pair0 = pair, pair1 = _mm256_setr_epi32(2, 2, 2, 2, 3, 3, 3, 3),
                  pair2 = _mm256_setr_epi32(4, 4, 4, 4, 5, 5, 5, 5), pair3 = _mm256_setr_epi32(6, 6, 6, 6, 7, 7, 7, 7);
    const __m256i opaque = _mm256_set1_epi32(int32_t(0xFF000000u));
    int k = 0;
    for (; k + 2 <= count; k += 2) {
        // Stretches of texels on kept centres (most of a bitmap drawn 1:1),
        // read along the row: each texel premultiplied as below.
        uint64_t in8;
        if (centres) {
            k = CentresAvx2(row, x0s, centres, inside, k, count, colours);
            if (k + 2 > count)
                break;
        }
        // Eight pixels inside on the centres of eight neighbouring texels,
        // left to right, as a bitmap drawn 1:1 has them: the texels
        // themselves premultiplied, their alpha divided in one step.
        if (k + 8 <= count && (std::memcpy(&in8, inside + k, 8), in8 == 0x0101010101010101u)
            && (centres ? centres[k] != 0
                        : _mm256_movemask_ps(_mm256_cmp_ps(_mm256_loadu_ps(wxs + k), one, _CMP_EQ_OQ)) == 0xFF
                        && _mm256_movemask_epi8(
                               _mm256_cmpeq_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(x0s + k)),
                                   _mm256_add_epi32(_mm256_set1_epi32(x0s[k]), steps)))
                            == -1)) {
            const __m256i texels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + std::size_t(x0s[k]) * 4));
            if (_mm256_testc_si256(texels, opaque)) {
                // Eight opaque texels: alpha 255 / 255 is 1, and a channel
                // times 1 the channel itself.
                const __m128i low = _mm256_castsi256_si128(texels);
                const __m128i high = _mm256_extracti128_si256(texels, 1);
                StoreOpaquePairAvx2(low, colours + k);
                StoreOpaquePairAvx2(_mm_unpackhi_epi64(low, low), colours + k + 2);
                StoreOpaquePairAvx2(high, colours + k + 4);
                StoreOpaquePairAvx2(_mm_unpackhi_epi64(high, high), colours + k + 6);
                k += 6;
                continue;
            }
            const __m256 alphas
                = _mm256_div_ps(_mm256_cvtepi32_ps(_mm256_srli_epi32(texels, 24)), _mm256_set1_ps(255.0f));
            const __m128i low = _mm256_castsi256_si128(texels);
            const __m128i high = _mm256_extracti128_si256(texels, 1);
            StoreCopiedPairAvx2(low, alphas, pair0, colours + k);
            StoreCopiedPairAvx2(_mm_unpackhi_epi64(low, low), alphas, pair1, colours + k + 2);
            StoreCopiedPairAvx2(high, alphas, pair2, colours + k + 4);
            StoreCopiedPairAvx2(_mm_unpackhi_epi64(high, high), alphas, pair3, colours + k + 6);
            k += 6;
            continue;
        }
        if (!BothInside(inside, k)) {
            single(k);
            single(k + 1);
            continue;
        }
        __m256 plain = TexelPairAvx2<true>(row, x0s[k], x0s[k + 1]);
        uint64_t bits;
        std::memcpy(&bits, wxs + k, sizeof bits);
        if (bits != kOnes) {
            double weights;
            std::memcpy(&weights, wxs + k, sizeof weights);
            const __m256 wx
                = _mm256_permutevar8x32_ps(_mm256_castps128_ps256(_mm_castpd_ps(_mm_set_sd(weights))), pair);
            const __m256 p10 = TexelPairAvx2<true>(row, x1s[k], x1s[k + 1]);
            plain = _mm256_add_ps(_mm256_mul_ps(wx, plain), _mm256_mul_ps(_mm256_sub_ps(one, wx), p10));
        }
        const __m256 alpha = _mm256_blend_ps(_mm256_permute_ps(plain, 0xFF), one, 0x88);
        _mm256_storeu_ps(&colours[k].m_blue, _mm256_mul_ps(plain, alpha));
    }
    return k;
}

// CentresAvx2 of a run from its first pixel, for a run whose pixels mostly
// lie so: answers where it stopped.
[[gnu::target("avx2")]] int CentresRunAvx2(
    const unsigned char* row, const int* x0s, const uint8_t* centres, const bool* inside, int count, SR_Colour* colours)
{
    return CentresAvx2(row, x0s, centres, inside, 0, count, colours);
}

// Texels first to first + count - 1 of a row as lanes, as TexelPairAvx2
// gives each: two texels a step, so a texel shared by several pixels is
// turned into floats (and its alpha divided) once.
template <bool kUnitAlpha>
[[gnu::target("avx2"), gnu::always_inline]] inline void RowLanesAvx2(
    const unsigned char* row, int first, int count, float* lanes)
{
    int c = 0;
    // Stored a texel at a time: the pixels load them a texel at a time, and
    // a load of half a wider store is not forwarded from it.
    for (; c + 2 <= count; c += 2) {
        const __m256 t = TexelPairAvx2<kUnitAlpha>(row, first + c, first + c + 1);
        _mm_storeu_ps(lanes + std::size_t(c) * 4, _mm256_castps256_ps128(t));
        _mm_storeu_ps(lanes + std::size_t(c) * 4 + 4, _mm256_extractf128_ps(t, 1));
    }
    if (c < count)
        _mm_storeu_ps(
            lanes + std::size_t(c) * 4, _mm256_castps256_ps128(TexelPairAvx2<kUnitAlpha>(row, first + c, first + c)));
}

// The least and the greatest of the columns x0s and x1s of n points.
[[gnu::target("avx2"), gnu::always_inline]] inline void ColumnRangeAvx2(
    const int* x0s, const int* x1s, int n, int& lo, int& hi)
{
    __m256i low = _mm256_set1_epi32(INT32_MAX), high = _mm256_set1_epi32(INT32_MIN);
    int k = 0;
    for (; k + 8 <= n; k += 8) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(x0s + k));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(x1s + k));
        low = _mm256_min_epi32(low, _mm256_min_epi32(a, b));
        high = _mm256_max_epi32(high, _mm256_max_epi32(a, b));
    }
    alignas(32) int32_t lows[8], highs[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lows), low);
    _mm256_store_si256(reinterpret_cast<__m256i*>(highs), high);
    lo = *std::min_element(lows, lows + 8);
    hi = *std::max_element(highs, highs + 8);
    for (; k < n; ++k) {
        lo = std::min(lo, std::min(x0s[k], x1s[k]));
        hi = std::max(hi, std::max(x0s[k], x1s[k]));
    }
}

// The pixels below n of one block (see BilinearPairsAvx2). Where the
// block's columns lie close together, as they do wherever a pixel steps at
// most about a texel, the two rows' texels of those columns are turned into
// lanes once; elsewhere (a block across the seam of a tiled texture) each
// pixel reads its own. `centres` are the kept centre flags of the block's
// points, or none.
template <bool kUnitAlpha, class Single>
[[gnu::target("avx2")]] void BilinearBlockAvx2(const unsigned char* r0, const unsigned char* r1, float wy,
    const int* x0s, const int* x1s, const float* wxs, const uint8_t* centres, const bool* inside, int n,
    SR_Colour* colours, Single&& single)
{
    constexpr int kColumns = 160;
    // A block whose ends lie as many columns apart as half its pixels is
    // not enlarged: it reads its own texels without looking further.
    if (n < 8 || n > kRowBlock || 2 * std::abs(int64_t(x0s[n - 1]) - x0s[0]) > n) {
        BilinearPairsAvx2<kUnitAlpha>(
            BytePairsAvx2<kUnitAlpha> {r0, r1, x0s, x1s, centres}, wy, wxs, inside, n, colours, single);
        return;
    }
    int lo, hi;
    ColumnRangeAvx2(x0s, x1s, n, lo, hi);
    int k = 0;
    const int64_t columns = int64_t(hi) - lo + 1;
    // Turning a texel into lanes ahead costs about what a pixel's own read
    // of it does: it pays where several pixels share each column, as they do
    // where a picture is enlarged.
    if (n < 8 || n > kRowBlock || columns > kColumns || 2 * columns > n) {
        BilinearPairsAvx2<kUnitAlpha>(
            BytePairsAvx2<kUnitAlpha> {r0, r1, x0s, x1s, centres}, wy, wxs, inside, n, colours, single);
        return;
    }
    alignas(32) float top[kColumns * 4], bottom[kColumns * 4];
    RowLanesAvx2<kUnitAlpha>(r0, lo, int(columns), top);
    RowLanesAvx2<kUnitAlpha>(r1, lo, int(columns), bottom);
    // Each pixel's columns as byte offsets into those rows, eight a step.
    alignas(32) int32_t o0s[kRowBlock], o1s[kRowBlock];
    const __m256i first = _mm256_set1_epi32(lo);
    for (k = 0; k + 8 <= n; k += 8) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(x0s + k));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(x1s + k));
        _mm256_store_si256(reinterpret_cast<__m256i*>(o0s + k), _mm256_slli_epi32(_mm256_sub_epi32(a, first), 4));
        _mm256_store_si256(reinterpret_cast<__m256i*>(o1s + k), _mm256_slli_epi32(_mm256_sub_epi32(b, first), 4));
    }
    for (; k < n; ++k) {
        o0s[k] = (x0s[k] - lo) * 16;
        o1s[k] = (x1s[k] - lo) * 16;
    }
    BilinearPairsAvx2<kUnitAlpha>(
        LanePairsAvx2 {reinterpret_cast<const char*>(top), reinterpret_cast<const char*>(bottom), o0s, o1s}, wy, wxs,
        inside, n, colours, single);
}
#endif

// Texel columns and weights of some pixels of a row.
struct ColumnsView
{
    const int* m_x0s;
    const int* m_x1s;
    const float* m_wxs;
    // Their kept centre flags, or none.
    const uint8_t* m_centres = nullptr;
};

// The bilinear samples of the pixels of one row between the texel rows r0
// (weight wy) and r1 of a pinned buffer of 4-byte texels, premultiplied,
// every channel 0 where !inside[i]: columns(start, n, x0s, x1s, wxs, avx2)
// gives the columns of pixels start to start + n - 1, found into the
// arrays given or kept elsewhere; `lanes` reads a texel, `plain` turns the
// mix into the plain colour (kUnitAlpha: `lanes` divides the alpha byte by
// 255, `plain` changes nothing; otherwise `lanes` reads the bytes and
// `plain` divides the alpha by 255).
template <bool kUnitAlpha, class Columns, class Lanes, class Plain>
[[gnu::always_inline]] inline void BilinearRow(const unsigned char* r0, const unsigned char* r1, float wy,
    Columns&& columns, const bool* inside, int count, Lanes lanes, Plain plain, SR_Colour* colours)
{
    constexpr int kBlock = kRowBlock;
    int x0s[kBlock], x1s[kBlock];
    float wxs[kBlock];
#if defined(__x86_64__)
    if (SR_UseAvx2()) {
        for (int start = 0; start < count; start += kBlock) {
            const int n = std::min(kBlock, count - start);
            const ColumnsView c = columns(start, n, x0s, x1s, wxs, true);
            SR_Colour* block = colours + start;
            const bool* in = inside + start;
            BilinearBlockAvx2<kUnitAlpha>(r0, r1, wy, c.m_x0s, c.m_x1s, c.m_wxs, c.m_centres, in, n, block, [&](int k) {
                if (!in[k]) {
                    SR_StoreLanes(SR_Lanes {}, block[k]);
                    return;
                }
                const std::size_t x0 = std::size_t(c.m_x0s[k]) * 4;
                const std::size_t x1 = std::size_t(c.m_x1s[k]) * 4;
                SR_StoreLanes(SR_Premultiplied(plain(BiLinearLanes(
                                  lanes(r0 + x0), lanes(r0 + x1), lanes(r1 + x0), lanes(r1 + x1), c.m_wxs[k], wy))),
                    block[k]);
            });
        }
        return;
    }
#endif
    // Neighbouring pixels mostly share their columns: the texels of the
    // last pixel's two columns are read again only where they moved.
    int c0 = -1, c1 = -1;
    SR_Lanes p00 {}, p01 {}, p10 {}, p11 {};
    for (int start = 0; start < count; start += kBlock) {
        const int n = std::min(kBlock, count - start);
        const ColumnsView c = columns(start, n, x0s, x1s, wxs, false);
        for (int k = 0; k < n; ++k) {
            SR_Colour& colour = colours[start + k];
            if (!inside[start + k]) {
                SR_StoreLanes(SR_Lanes {}, colour);
                continue;
            }
            const int x0 = c.m_x0s[k];
            const int x1 = c.m_x1s[k];
            if (x0 != c0) {
                if (x0 == c1) {
                    p00 = p10;
                    p01 = p11;
                } else {
                    p00 = lanes(r0 + std::size_t(x0) * 4);
                    p01 = lanes(r1 + std::size_t(x0) * 4);
                }
                c0 = x0;
            }
            if (x1 != c1) {
                if (x1 == x0) {
                    p10 = p00;
                    p11 = p01;
                } else {
                    p10 = lanes(r0 + std::size_t(x1) * 4);
                    p11 = lanes(r1 + std::size_t(x1) * 4);
                }
                c1 = x1;
            }
            SR_StoreLanes(SR_Premultiplied(plain(BiLinearLanes(p00, p10, p01, p11, c.m_wxs[k], wy))), colour);
        }
    }
}

// The columns of the points u[i], found into the arrays given.
inline auto ColumnsOfPoints(const float* u, unsigned width, bool tile)
{
    return [=](int start, int n, int* x0s, int* x1s, float* wxs, bool avx2) {
#if defined(__x86_64__)
        if (avx2)
            BilinearColumnsAvx2(u + start, n, width, tile, x0s, x1s, wxs);
        else
#endif
            BilinearColumns(u + start, n, width, tile, x0s, x1s, wxs);
        return ColumnsView {x0s, x1s, wxs};
    };
}

// Columns found before, for the whole row.
inline auto KeptColumns(const SR_TextureColumns& kept)
{
    return [&kept](int start, int, int*, int*, float*, bool) {
        return ColumnsView {kept.m_x0s + start, kept.m_x1s + start, kept.m_wxs + start,
            kept.m_centres ? kept.m_centres + start : nullptr};
    };
}

// What BilinearRow gives where the upper texel row has weight 1: the mix
// of the two rows, 1 * p + 0 * q, is p for finite texels, so only that
// row is read and mixed between columns; a point with weight 1 on its left
// column (on that column's centre, as a bitmap drawn 1:1 has them) is that
// texel itself. The same reading, operations and premultiplying as
// BilinearRow. The points from `start` of the columns.
[[gnu::always_inline]] inline void OneTexelRow(const unsigned char* row, const SR_TextureColumns& columns, int start,
    const bool* inside, int count, SR_Colour* colours)
{
    const int* x0s = columns.m_x0s + start;
    const int* x1s = columns.m_x1s + start;
    const float* wxs = columns.m_wxs + start;
    const uint8_t* centres = columns.m_centres ? columns.m_centres + start : nullptr;
    auto single = [&](int k) {
        if (!inside[k]) {
            SR_StoreLanes(SR_Lanes {}, colours[k]);
            return;
        }
        const SR_Lanes p0 = ReadLanes<BM_PixelBgra32>(row + std::size_t(x0s[k]) * 4);
        const float wx = wxs[k];
        SR_StoreLanes(
            SR_Premultiplied(
                wx == 1.0f ? p0 : wx * p0 + (1.0f - wx) * ReadLanes<BM_PixelBgra32>(row + std::size_t(x1s[k]) * 4)),
            colours[k]);
    };
    int k = 0;
#if defined(__x86_64__)
    if (SR_UseAvx2())
        k = OneTexelRowAvx2(row, x0s, x1s, wxs, centres, inside, count, colours, single);
#endif
    for (; k < count; ++k)
        single(k);
}

// A number for contents never numbered before.
uint64_t NewContents()
{
    static std::atomic<uint64_t> last {0};
    return ++last;
}

#if defined(__x86_64__)
// MixAcross two points a step in the eight lanes of AVX, a block of points
// at a time: where a block's columns lie close together, as where a
// picture is enlarged, the texels of those columns are turned into lanes
// once (RowLanesAvx2), elsewhere each point reads its own. An odd point
// left at the end of a block is mixed the ordinary way, `single`.
template <class Single>
[[gnu::target("avx2")]] bool MixAcrossAvx2(
    const unsigned char* row, const SR_TextureColumns& columns, int start, int count, float* lanes, Single&& single)
{
    constexpr int kColumns = 160;
    const __m256 one = _mm256_set1_ps(1.0f);
    const __m256i pair = _mm256_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1);
    alignas(32) float texels[kColumns * 4];
    // The lanes of every mix equal to 1, and `single`'s answers.
    __m256 ones = _mm256_castsi256_ps(_mm256_set1_epi32(-1));
    bool opaque = true;
    for (int b = start; b < start + count; b += kRowBlock) {
        const int n = std::min(kRowBlock, start + count - b);
        const int* x0s = columns.m_x0s + b;
        const int* x1s = columns.m_x1s + b;
        const float* wxs = columns.m_wxs + b;
        int lo, hi;
        ColumnRangeAvx2(x0s, x1s, n, lo, hi);
        const int64_t spread = int64_t(hi) - lo + 1;
        const bool compact = spread <= kColumns && 2 * spread <= n;
        if (compact)
            RowLanesAvx2<true>(row, lo, int(spread), texels);
        int k = 0;
        for (; k + 2 <= n; k += 2) {
            __m256 p0, p1;
            if (compact) {
                // The lanes hold columns lo to hi: a column's texel is at
                // its distance from lo (never a pointer before the lanes).
                const auto at = [&](int x) { return texels + std::size_t(x - lo) * 4; };
                p0 = _mm256_insertf128_ps(
                    _mm256_castps128_ps256(_mm_load_ps(at(x0s[k]))), _mm_load_ps(at(x0s[k + 1])), 1);
                p1 = _mm256_insertf128_ps(
                    _mm256_castps128_ps256(_mm_load_ps(at(x1s[k]))), _mm_load_ps(at(x1s[k + 1])), 1);
            } else {
                p0 = TexelPairAvx2<true>(row, x0s[k], x0s[k + 1]);
                p1 = TexelPairAvx2<true>(row, x1s[k], x1s[k + 1]);
            }
            double weights;
            std::memcpy(&weights, wxs + k, sizeof weights);
            const __m256 wx
                = _mm256_permutevar8x32_ps(_mm256_castps128_ps256(_mm_castpd_ps(_mm_set_sd(weights))), pair);
            const __m256 mixed = _mm256_add_ps(_mm256_mul_ps(wx, p0), _mm256_mul_ps(_mm256_sub_ps(one, wx), p1));
            _mm256_storeu_ps(lanes + std::size_t(b + k) * 4, mixed);
            ones = _mm256_and_ps(ones, _mm256_cmp_ps(mixed, one, _CMP_EQ_OQ));
        }
        if (k < n)
            opaque = single(b + k) && opaque;
    }
    // Lanes 3 and 7 are the two points' alphas.
    return opaque && (_mm256_movemask_ps(ones) & 0x88) == 0x88;
}
#endif

// Texel row `row` mixed across the columns of points start to
// start + count - 1, into its lanes: for each point
// wx * p0 + (1 - wx) * p1 of its two texels, as BiLinearLanes mixes them.
// Answers whether every mixed alpha is exactly 1 (false where not known).
bool MixAcross(const unsigned char* row, const SR_TextureColumns& columns, int start, int count, float* lanes)
{
#if defined(__x86_64__)
    if (SR_UseAvx2()) {
        return MixAcrossAvx2(row, columns, start, count, lanes, [&](int k) {
            const float wx = columns.m_wxs[k];
            const SR_Lanes mixed = wx * ReadLanes<BM_PixelBgra32>(row + std::size_t(columns.m_x0s[k]) * 4)
                + (1.0f - wx) * ReadLanes<BM_PixelBgra32>(row + std::size_t(columns.m_x1s[k]) * 4);
            std::memcpy(lanes + std::size_t(k) * 4, &mixed, sizeof mixed);
            return mixed[3] == 1.0f;
        });
    }
#endif
    int c0 = -1, c1 = -1;
    SR_Lanes p0 {}, p1 {};
    for (int k = start; k < start + count; ++k) {
        const int x0 = columns.m_x0s[k];
        const int x1 = columns.m_x1s[k];
        // Neighbouring points mostly share their columns.
        if (x0 != c0) {
            p0 = x0 == c1 ? p1 : ReadLanes<BM_PixelBgra32>(row + std::size_t(x0) * 4);
            c0 = x0;
        }
        if (x1 != c1) {
            p1 = x1 == x0 ? p0 : ReadLanes<BM_PixelBgra32>(row + std::size_t(x1) * 4);
            c1 = x1;
        }
        const float wx = columns.m_wxs[k];
        const SR_Lanes mixed = wx * p0 + (1.0f - wx) * p1;
        std::memcpy(lanes + std::size_t(k) * 4, &mixed, sizeof mixed);
    }
    return false;
}

// The mix of texel row `row` for points start to start + count - 1 kept in
// mix `slot` of the columns, made where it is missing.
const SR_TextureRowMix& RowMixFor(
    const SR_TextureColumns& columns, int slot, const unsigned char* row, uint64_t contents, int start, int count)
{
    SR_TextureRowMix& mix = columns.m_mixes[slot];
    if (mix.m_row != row || mix.m_contents != contents) {
        mix.m_row = row;
        mix.m_contents = contents;
        mix.m_from = mix.m_to = start;
    }
    if (start < mix.m_from || start + count > mix.m_to) {
        const bool opaque = MixAcross(row, columns, start, count, mix.m_lanes);
        // Parts come in order along a row: a part right after the made
        // ones extends them.
        if (start != mix.m_to || mix.m_from == mix.m_to) {
            mix.m_from = start;
            mix.m_opaque = opaque;
        } else {
            mix.m_opaque = mix.m_opaque && opaque;
        }
        mix.m_to = start + count;
    }
    return mix;
}

// The slot of `row` among the columns' two mixes, or -1.
int FindRowMix(const SR_TextureColumns& columns, const unsigned char* row, uint64_t contents)
{
    for (int i = 0; i < 2; ++i)
        if (columns.m_mixes[i].m_row == row && columns.m_mixes[i].m_contents == contents)
            return i;
    return -1;
}

#if defined(__x86_64__)
// Pixels k and k + 1 of MixRows; with kOpaque, where the mixed alpha is
// known to be 1, premultiplying (every channel times 1) is left out.
template <bool kOpaque = false>
[[gnu::target("avx2"), gnu::always_inline]] inline void MixRowPairAvx2(
    const float* top, const float* bottom, __m256 wy, __m256 vy, int k, SR_Colour* colours)
{
    const __m256 plain = _mm256_add_ps(_mm256_mul_ps(wy, _mm256_loadu_ps(top + std::size_t(k) * 4)),
        _mm256_mul_ps(vy, _mm256_loadu_ps(bottom + std::size_t(k) * 4)));
    if (kOpaque) {
        _mm256_storeu_ps(&colours[k].m_blue, plain);
        return;
    }
    const __m256 alpha = _mm256_blend_ps(_mm256_permute_ps(plain, 0xFF), _mm256_set1_ps(1.0f), 0x88);
    _mm256_storeu_ps(&colours[k].m_blue, _mm256_mul_ps(plain, alpha));
}

// MixRows two pixels a step; answers where it stopped.
template <class Single>
[[gnu::target("avx2")]] int MixRowsAvx2(const float* top, const float* bottom, float wy, bool opaque,
    const bool* inside, int count, SR_Colour* colours, Single& single)
{
    const __m256 wyv = _mm256_set1_ps(wy);
    const __m256 vyv = _mm256_set1_ps(1.0f - wy);
    int k = 0;
    // Rows whose alphas are all 1 mix to wy * 1 + (1 - wy) * 1, which is 1
    // where it rounds to 1: their eights inside are stored unpremultiplied,
    // in a loop of their own.
    if (opaque && wy + (1.0f - wy) == 1.0f) {
        uint64_t in8;
        for (; k + 8 <= count && (std::memcpy(&in8, inside + k, 8), in8 == 0x0101010101010101u); k += 8) {
            MixRowPairAvx2<true>(top, bottom, wyv, vyv, k, colours);
            MixRowPairAvx2<true>(top, bottom, wyv, vyv, k + 2, colours);
            MixRowPairAvx2<true>(top, bottom, wyv, vyv, k + 4, colours);
            MixRowPairAvx2<true>(top, bottom, wyv, vyv, k + 6, colours);
        }
    }
    for (; k + 2 <= count; k += 2) {
        // Eight pixels inside (as all are on a row across the texture)
        // tested at once.
        uint64_t in8;
        if (k + 8 <= count && (std::memcpy(&in8, inside + k, 8), in8 == 0x0101010101010101u)) {
            MixRowPairAvx2(top, bottom, wyv, vyv, k, colours);
            MixRowPairAvx2(top, bottom, wyv, vyv, k + 2, colours);
            MixRowPairAvx2(top, bottom, wyv, vyv, k + 4, colours);
            MixRowPairAvx2(top, bottom, wyv, vyv, k + 6, colours);
            k += 6;
            continue;
        }
        if (!BothInside(inside, k)) {
            single(k);
            single(k + 1);
            continue;
        }
        MixRowPairAvx2(top, bottom, wyv, vyv, k, colours);
    }
    return k;
}
#endif

// The pixels of a row between the texel rows `top` and `bottom`, each
// already mixed across its columns (point 0 the first pixel), mixed with
// weight wy on the upper: what BilinearRow gives from the same texels.
// `opaque`: every mixed alpha of both rows is 1.
void MixRows(
    const float* top, const float* bottom, float wy, bool opaque, const bool* inside, int count, SR_Colour* colours)
{
    auto single = [&](int k) {
        if (!inside[k]) {
            SR_StoreLanes(SR_Lanes {}, colours[k]);
            return;
        }
        SR_Lanes t, b;
        std::memcpy(&t, top + std::size_t(k) * 4, sizeof t);
        std::memcpy(&b, bottom + std::size_t(k) * 4, sizeof b);
        SR_StoreLanes(SR_Premultiplied(wy * t + (1.0f - wy) * b), colours[k]);
    };
    int k = 0;
#if defined(__x86_64__)
    if (SR_UseAvx2())
        k = MixRowsAvx2(top, bottom, wy, opaque, inside, count, colours, single);
#endif
    for (; k < count; ++k)
        single(k);
}

template <class... P> struct PixelTypes
{
};
using SampledTypes = PixelTypes<BM_PixelBgra32, BM_PixelRgba32, BM_PixelArgb32, BM_PixelGbar32, BM_PixelBgr24,
    BM_PixelRgb24, BM_PixelBgra16, BM_PixelArgb16, BM_PixelGray8>;

// Calls f(std::type_identity<P>) for the pixel type P of `format`, so a
// loop over many pixels reads them without a call each; false for a format
// that cannot be sampled.
template <class F, class... P> bool WithPixelType(uint32_t format, F&& f, PixelTypes<P...>)
{
    return ((format == P::kFormat && (f(std::type_identity<P> {}), true)) || ...);
}

} // namespace

SR_BilinearPoints GetBilinearPoints(float u, float v, unsigned width, unsigned height, bool tile)
{
    return BilinearPoints(u, v, width, height, tile);
}

SR_Texture::~SR_Texture() = default;

void SR_Texture::SampleSpan(const float* u, const float* v, int count, SR_ColourNonPreMul* colours)
{
    for (int i = 0; i < count; ++i)
        Sample(u[i], v[i], colours[i]);
}

void SR_Texture::ReleaseUse()
{
    if (--m_useCount <= 0)
        ReleasePins();
}

void SR_Texture::Lock()
{
    if (m_manager)
        m_manager->Use(this);
    ++m_lockCount;
}

SR_Texture* SR_Texture::CreateUnfiltered(
    const SR_TextureKey& key, const BM_Bitmap* bitmap, bool tile, SR_TextureManager* manager)
{
    if (auto* found = FindInList<SR_TextureUnfiltered>(manager, key, [](auto*) { return true; }))
        return Reuse(found, bitmap);
    return AddNew(manager, new SR_TextureUnfiltered(key, bitmap, tile, manager));
}

SR_Texture* SR_Texture::CreateFiltered(
    const SR_TextureKey& key, const BM_Bitmap* bitmap, float du, float dv, bool tile, SR_TextureManager* manager)
{
    const unsigned width = bitmap ? bitmap->GetWidth() : 0;
    const unsigned height = bitmap ? bitmap->GetHeight() : 0;
    const unsigned tw = TargetSize(width, du);
    const unsigned th = TargetSize(height, dv);
    if (tw == width && th == height) {
        if (auto* found = FindInList<SR_TextureInterpolated>(manager, key, [](auto*) { return true; }))
            return Reuse(found, bitmap);
        return AddNew(manager, new SR_TextureInterpolated(key, bitmap, tile, manager));
    }
    auto sameSize = [&](SR_TextureFiltered* t) { return t->GetTargetWidth() == tw && t->GetTargetHeight() == th; };
    if (auto* found = FindInList<SR_TextureFiltered>(manager, key, sameSize))
        return Reuse(found, bitmap);
    // The filtered texture holds one use of its source: a new source's
    // first use is that one.
    auto* source = FindInList<SR_TextureUnfiltered>(manager, key, [](auto*) { return true; });
    if (source)
        Reuse(source, bitmap);
    else
        source = AddNew(manager, new SR_TextureUnfiltered(key, bitmap, tile, manager));
    return AddNew(manager, new SR_TextureFiltered(key, bitmap, tw, th, tile, manager, source));
}

SR_TextureUnfiltered::SR_TextureUnfiltered(
    const SR_TextureKey& key, const BM_Bitmap* bitmap, bool tile, SR_TextureManager* manager)
    : SR_TextureBitMap(key, bitmap, tile, manager)
{
    GetUncompressedBitmap();
}

SR_TextureUnfiltered::~SR_TextureUnfiltered() = default;

const BM_UncompressedBitmap* SR_TextureUnfiltered::GetUncompressedBitmap()
{
    if (m_sampled || !m_bitmap)
        return m_sampled;
    const auto [minimum, maximum] = LevelRange(*m_bitmap);
    const bool stretch = minimum != 0 || maximum != 255;
    const auto* uncompressed = dynamic_cast<const BM_UncompressedBitmap*>(m_bitmap);
    if (!uncompressed || stretch) {
        try {
            auto gray = std::make_unique<BM_PixelMap<BM_PixelGray8>>();
            if (const auto* rle = dynamic_cast<const BM_RLECompressedGray8Bitmap*>(m_bitmap))
                BM_Util::Convert(*gray, *rle);
            else if (!BM_Util::Convert(*gray, *m_bitmap))
                return nullptr;
            if (gray->GetWidth() != m_bitmap->GetWidth() || gray->GetHeight() != m_bitmap->GetHeight())
                return nullptr;
            if (stretch)
                BM_Util::AdjustMinMaxScale(gray.get(), minimum, maximum, 0, 255);
            m_conversion = std::move(gray);
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
        m_ownsConversion = true;
        m_sampled = m_conversion.get();
        if (m_manager)
            m_manager->AllocateMemory(UsedMemory());
    } else {
        m_sampled = uncompressed;
    }
    m_contents = NewContents();
    // The sampler of the bitmap actually sampled: a colour bitmap turned
    // gray by its level annotations is read one byte per pixel.
    const bool inside = RowsInsideBuffer(*m_sampled);
    m_sampler = inside ? SR_SamplerFor(m_sampled->GetPixelFormat()) : nullptr;
    m_reader = inside ? SR_ReaderFor(m_sampled->GetPixelFormat()) : nullptr;
    return m_sampled;
}

bool SR_TextureUnfiltered::PinForSampling()
{
    if (!GetUncompressedBitmap() || !m_sampler)
        return false;
    if (!m_pixels) {
        m_sampled->GetRef(m_pin, true);
        m_pixels = m_sampled->GetBufferStart();
        if (!m_pixels) {
            m_pin.Reset(nullptr);
            return false;
        }
        m_rowBytes = m_sampled->GetBytesPerRow();
        m_pixelBytes = m_sampled->GetDepth() / 8;
        m_pinnedFormat = m_sampled->GetPixelFormat();
        m_pinnedWidth = m_sampled->GetWidth();
        m_pinnedHeight = m_sampled->GetHeight();
    }
    return true;
}

void SR_TextureUnfiltered::Unpin()
{
    m_pin.Reset(nullptr);
    m_pixels = nullptr;
}

void SR_TextureUnfiltered::ReleaseConversion()
{
    Unpin();
    if (m_ownsConversion) {
        m_conversion.reset();
        m_ownsConversion = false;
        m_sampled = nullptr;
        m_sampler = nullptr;
        m_reader = nullptr;
    }
}

uint64_t SR_TextureUnfiltered::FreeMemory()
{
    const uint64_t freed = UsedMemory();
    ReleaseConversion();
    return freed;
}

void SR_TextureUnfiltered::Unlock()
{
    SR_TextureBitMap::Unlock();
    Unpin();
}

uint64_t SR_TextureUnfiltered::UsedMemory() const
{
    return m_ownsConversion && m_conversion ? m_conversion->GetDataSize() : 0;
}

void SR_TextureUnfiltered::SetBitmap(const BM_Bitmap* bitmap)
{
    if (bitmap == m_bitmap)
        return;
    // Nothing made from the old bitmap may be sampled for the new one.
    const uint64_t freed = FreeMemory();
    if (m_manager)
        m_manager->ReleaseMemory(freed);
    Unpin();
    m_sampled = nullptr;
    m_sampler = nullptr;
    m_reader = nullptr;
    SR_TextureBitMap::SetBitmap(bitmap);
}

void SR_TextureUnfiltered::Sample(float u, float v, SR_ColourNonPreMul& colour)
{
    if (!PinForSampling()) {
        colour = kOpaqueBlack;
        return;
    }
    int x, y;
    NearestPoint(u, v, m_sampled->GetWidth(), m_sampled->GetHeight(), x, y);
    m_reader(PixelAt(x, y), colour);
}

void SR_TextureUnfiltered::SampleSpan(const float* u, const float* v, int count, SR_ColourNonPreMul* colours)
{
    if (count <= 0)
        return;
    if (!PinForSampling()) {
        std::fill_n(colours, count, kOpaqueBlack);
        return;
    }
    const unsigned width = m_sampled->GetWidth();
    const unsigned height = m_sampled->GetHeight();
    const bool read = WithPixelType(
        m_sampled->GetPixelFormat(),
        [&](auto type) {
            using P = typename decltype(type)::type;
            for (int i = 0; i < count; ++i) {
                int x, y;
                NearestPoint(u[i], v[i], width, height, x, y);
                ReadPixel<P>(PixelAt(x, y), colours[i]);
            }
        },
        SampledTypes {});
    if (!read)
        SR_Texture::SampleSpan(u, v, count, colours);
}

void SR_TextureInterpolated::Sample(float u, float v, SR_ColourNonPreMul& colour)
{
    if (!PinForSampling()) {
        colour = kOpaqueBlack;
        return;
    }
    const SR_BilinearPoints p = BilinearPoints(u, v, m_sampled->GetWidth(), m_sampled->GetHeight(), m_tile);
    SR_ColourNonPreMul c00, c10, c01, c11;
    m_reader(PixelAt(p.m_x0, p.m_y0), c00);
    m_reader(PixelAt(p.m_x1, p.m_y0), c10);
    m_reader(PixelAt(p.m_x0, p.m_y1), c01);
    m_reader(PixelAt(p.m_x1, p.m_y1), c11);
    colour.m_red = BiLinear(c00.m_red, c10.m_red, c01.m_red, c11.m_red, p.m_wx, p.m_wy);
    colour.m_green = BiLinear(c00.m_green, c10.m_green, c01.m_green, c11.m_green, p.m_wx, p.m_wy);
    colour.m_blue = BiLinear(c00.m_blue, c10.m_blue, c01.m_blue, c11.m_blue, p.m_wx, p.m_wy);
    colour.m_alpha = BiLinear(c00.m_alpha, c10.m_alpha, c01.m_alpha, c11.m_alpha, p.m_wx, p.m_wy);
}

void SR_TextureInterpolated::SampleSpan(const float* u, const float* v, int count, SR_ColourNonPreMul* colours)
{
    if (count <= 0)
        return;
    if (!PinForSampling()) {
        std::fill_n(colours, count, kOpaqueBlack);
        return;
    }
    const unsigned width = m_sampled->GetWidth();
    const unsigned height = m_sampled->GetHeight();
    const bool read = WithPixelType(
        m_sampled->GetPixelFormat(),
        [&](auto type) {
            using P = typename decltype(type)::type;
            ForEachBilinear(
                u, v, count, width, height, m_tile, [&](int i, int x0, int y0, int x1, int y1, float wx, float wy) {
                    SR_StoreLanes(BiLinearLanes(ReadLanes<P>(PixelAt(x0, y0)), ReadLanes<P>(PixelAt(x1, y0)),
                                      ReadLanes<P>(PixelAt(x0, y1)), ReadLanes<P>(PixelAt(x1, y1)), wx, wy),
                        colours[i]);
                });
        },
        SampledTypes {});
    if (!read)
        SR_Texture::SampleSpan(u, v, count, colours);
}

bool SR_TextureInterpolated::SampleRow(const float* u, float v, const bool* inside, int count, SR_Colour* colours)
{
    if (count <= 0)
        return true;
    if (!PinnedBgra32())
        return false;
    MixRow(v, ColumnsOfPoints(u, m_sampled->GetWidth(), m_tile), inside, count, colours);
    return true;
}

bool SR_TextureInterpolated::FindColumns(const float* u, int count, SR_TextureColumns& columns)
{
    if (!PinForSampling() || m_sampled->GetPixelFormat() != BM_PixelBgra32::kFormat)
        return false;
    columns.m_width = m_sampled->GetWidth();
    columns.m_height = m_sampled->GetHeight();
    ColumnsOfPoints(u, columns.m_width, m_tile)(0, count, columns.m_x0s, columns.m_x1s, columns.m_wxs, SR_UseAvx2());
    if (columns.m_centres) {
        // From the right: how many points from each lie on the centres of
        // neighbouring columns, left to right (kept where eight or more, up
        // to 255).
        int run = 0;
        for (int k = count - 1; k >= 0; --k) {
            run = columns.m_wxs[k] != 1.0f                                                 ? 0
                : k + 1 < count && run > 0 && columns.m_x0s[k + 1] == columns.m_x0s[k] + 1 ? run + 1
                                                                                           : 1;
            columns.m_centres[k] = run >= 8 ? uint8_t(std::min(run, 255)) : 0;
        }
    }
    return true;
}

[[gnu::always_inline]] inline void SR_TextureInterpolated::MixKeptRows(const SR_TextureColumns& columns,
    const SR_TextureRow& row, int start, const bool* inside, int count, SR_Colour* colours)
{
    // Each texel row is mixed across the columns once, for every pixel row
    // between it and a neighbour.
    const SR_TextureRowMix& top = RowMixFor(columns, row.m_top, row.m_r0, m_contents, start, count);
    const SR_TextureRowMix& bottom
        = row.m_r1 == row.m_r0 ? top : RowMixFor(columns, row.m_bottom, row.m_r1, m_contents, start, count);
    MixRows(top.m_lanes + std::size_t(start) * 4, bottom.m_lanes + std::size_t(start) * 4, row.m_wy,
        top.m_opaque && bottom.m_opaque, inside, count, colours);
}

void SR_TextureInterpolated::SampleFoundRow(const SR_TextureColumns& columns, const SR_TextureRow& row, int start,
    const bool* inside, int count, SR_Colour* colours)
{
    if (row.m_wy == 1.0f) {
        OneTexelRow(row.m_r0, columns, start, inside, count, colours);
        return;
    }
    SR_TextureColumns part {
        columns.m_x0s + start, columns.m_x1s + start, columns.m_wxs + start, columns.m_width, columns.m_height};
    part.m_centres = columns.m_centres ? columns.m_centres + start : nullptr;
    if (columns.m_mixes) {
        MixKeptRows(columns, row, start, inside, count, colours);
        return;
    }
    BilinearRow<true>(
        row.m_r0, row.m_r1, row.m_wy, KeptColumns(part), inside, count,
        [](const unsigned char* q) { return ReadLanes<BM_PixelBgra32>(q); },
        [](const SR_Lanes& mixed) { return mixed; }, colours);
}

bool SR_TextureInterpolated::SampleColumns(
    const SR_TextureColumns& columns, int start, float v, const bool* inside, int count, SR_Colour* colours)
{
    if (count <= 0)
        return true;
    SR_TextureRow row;
    if (!FindRow(columns, v, row))
        return false;
    SampleFoundRow(columns, row, start, inside, count, colours);
    return true;
}

bool SR_TextureInterpolated::SampleKeptRow(const SR_TextureColumns& columns, SR_TextureRow& row, int start, float v,
    const bool* inside, int count, SR_Colour* colours)
{
    if (count <= 0)
        return true;
    // The same pin and contents are the same bitmap, of the size it was
    // found for.
    const bool kept = m_pixels && row.m_pixels == m_pixels && row.m_contents == m_contents && row.m_v == v
        && row.m_width == columns.m_width && row.m_height == columns.m_height && row.m_mixes == columns.m_mixes;
    if (!kept && !FindRow(columns, v, row))
        return false;
    // Most rows of a bitmap drawn 1:1 lie on one texel row, most of a run
    // of them on kept centres, taken first; an enlarged
    // one's mix kept texel rows.
    if (row.m_wy == 1.0f) {
        int k = 0;
#if defined(__x86_64__)
        if (columns.m_centres && columns.m_centres[start] && count >= 8 && SR_UseAvx2()) {
            k = CentresRunAvx2(
                row.m_r0, columns.m_x0s + start, columns.m_centres + start, inside, count, colours);
            if (k == count)
                return true;
        }
#endif
        OneTexelRow(row.m_r0, columns, start + k, inside + k, count - k, colours + k);
    }
    else if (columns.m_mixes)
        MixKeptRows(columns, row, start, inside, count, colours);
    else
        SampleFoundRow(columns, row, start, inside, count, colours);
    return true;
}

bool SR_TextureInterpolated::FindRow(const SR_TextureColumns& columns, float v, SR_TextureRow& row)
{
    if (!PinnedBgra32() || columns.m_width != m_pinnedWidth || columns.m_height != m_pinnedHeight)
        return false;
    const SR_BilinearPoints rows = BilinearPoints(0.0f, v, columns.m_width, columns.m_height, m_tile);
    row.m_r0 = PixelAt(0, rows.m_y0);
    row.m_r1 = PixelAt(0, rows.m_y1);
    row.m_wy = rows.m_wy;
    row.m_v = v;
    if (columns.m_mixes) {
        // The slots of the two texel rows' mixes: where each already is,
        // else one the other does not use.
        int s0 = FindRowMix(columns, row.m_r0, m_contents);
        const int s1 = FindRowMix(columns, row.m_r1, m_contents);
        if (s0 < 0)
            s0 = s1 == 0 ? 1 : 0;
        row.m_top = s0;
        row.m_bottom = s1 >= 0 ? s1 : 1 - s0;
    }
    row.m_pixels = m_pixels;
    row.m_contents = m_contents;
    row.m_width = columns.m_width;
    row.m_height = columns.m_height;
    row.m_mixes = columns.m_mixes;
    return true;
}

template <class Columns>
void SR_TextureInterpolated::MixRow(float v, Columns&& columns, const bool* inside, int count, SR_Colour* colours)
{
    const SR_BilinearPoints rows = BilinearPoints(0.0f, v, m_sampled->GetWidth(), m_sampled->GetHeight(), m_tile);
    BilinearRow<true>(
        PixelAt(0, rows.m_y0), PixelAt(0, rows.m_y1), rows.m_wy, columns, inside, count,
        [](const unsigned char* q) { return ReadLanes<BM_PixelBgra32>(q); },
        [](const SR_Lanes& mixed) { return mixed; }, colours);
}

SR_TextureFiltered::SR_TextureFiltered(const SR_TextureKey& key, const BM_Bitmap* bitmap, unsigned width,
    unsigned height, bool tile, SR_TextureManager* manager, SR_TextureUnfiltered* source)
    : SR_TextureBitMap(key, bitmap, tile, manager)
    , m_source(source)
    , m_width(width)
    , m_height(height)
{ }

SR_TextureFiltered::~SR_TextureFiltered()
{
    ReleaseSources();
}

void SR_TextureFiltered::ReleaseSources()
{
    if (m_source)
        m_source->ReleaseUse();
    m_source = nullptr;
}

uint64_t SR_TextureFiltered::UsedMemory() const
{
    return m_reduced ? m_reduced->GetDataSize() : 0;
}

uint64_t SR_TextureFiltered::FreeMemory()
{
    uint64_t freed = UsedMemory();
    m_pin.Reset(nullptr);
    m_pixels = nullptr;
    m_reduced.reset();
    if (m_source)
        freed += m_source->FreeMemory();
    return freed;
}

void SR_TextureFiltered::Unlock()
{
    SR_TextureBitMap::Unlock();
    ReleasePins();
}

void SR_TextureFiltered::ReleasePins()
{
    m_pin.Reset(nullptr);
    m_pixels = nullptr;
}

void SR_TextureFiltered::SetBitmap(const BM_Bitmap* bitmap)
{
    if (bitmap == m_bitmap)
        return;
    // The reduced copy shows the old bitmap: it is made again.
    const uint64_t own = UsedMemory();
    m_pin.Reset(nullptr);
    m_pixels = nullptr;
    m_reduced.reset();
    if (m_manager)
        m_manager->ReleaseMemory(own);
    if (m_source)
        m_source->SetBitmap(bitmap);
    SR_TextureBitMap::SetBitmap(bitmap);
}

bool SR_TextureFiltered::ReCreateBitmap()
{
    if (!m_source || !m_manager)
        return false;
    m_manager->ReserveMemory(uint64_t(m_width) * m_height * 4);
    const BM_UncompressedBitmap* source = m_source->GetUncompressedBitmap();
    if (!source)
        return false;
    BM_Bitmap::BufferRef sourcePin;
    source->GetRef(sourcePin, true);
    if (!source->GetBufferStart())
        return false;
    try {
        auto copy = std::make_unique<BM_PixelMap<BM_PixelBgra32>>();
        if (!BM_Util::Resize(*source, m_width, m_height, *copy) || copy->GetWidth() != m_width
            || copy->GetHeight() != m_height || copy->GetBytesPerRow() < uint64_t(m_width) * 4)
            return false;
        m_reduced = std::move(copy);
    } catch (const std::bad_alloc&) {
        return false;
    }
    m_manager->AllocateMemory(UsedMemory());
    return true;
}

bool SR_TextureFiltered::PinForSampling()
{
    if (!m_reduced && !ReCreateBitmap())
        return false;
    if (!m_pixels) {
        m_reduced->GetRef(m_pin, true);
        m_pixels = m_reduced->GetBufferStart();
        if (!m_pixels) {
            m_pin.Reset(nullptr);
            return false;
        }
    }
    return true;
}

void SR_TextureFiltered::Sample(float u, float v, SR_ColourNonPreMul& colour)
{
    if (!PinForSampling()) {
        colour = kOpaqueRed;
        return;
    }
    const SR_BilinearPoints p = BilinearPoints(u, v, m_width, m_height, m_tile);
    const std::size_t row = m_reduced->GetBytesPerRow();
    const unsigned char* q00 = m_pixels + std::size_t(p.m_y0) * row + std::size_t(p.m_x0) * 4;
    const unsigned char* q10 = m_pixels + std::size_t(p.m_y0) * row + std::size_t(p.m_x1) * 4;
    const unsigned char* q01 = m_pixels + std::size_t(p.m_y1) * row + std::size_t(p.m_x0) * 4;
    const unsigned char* q11 = m_pixels + std::size_t(p.m_y1) * row + std::size_t(p.m_x1) * 4;
    auto channel = [&](int i) { return BiLinear(q00[i], q10[i], q01[i], q11[i], p.m_wx, p.m_wy); };
    colour.m_red = channel(2);
    colour.m_green = channel(1);
    colour.m_blue = channel(0);
    colour.m_alpha = channel(3) / 255.0f;
}

void SR_TextureFiltered::SampleSpan(const float* u, const float* v, int count, SR_ColourNonPreMul* colours)
{
    if (count <= 0)
        return;
    if (!PinForSampling()) {
        std::fill_n(colours, count, kOpaqueRed);
        return;
    }
    const std::size_t row = m_reduced->GetBytesPerRow();
    // Bytes 0 to 3 of a BGRA pixel are the lanes blue, green, red and alpha.
    auto lanes = [](const unsigned char* q) { return SR_LanesOfBytes(q); };
    const SR_Lanes toAlpha {1.0f, 1.0f, 1.0f, 255.0f};
    const unsigned char* pixels = m_pixels;
    ForEachBilinear(
        u, v, count, m_width, m_height, m_tile, [&](int i, int x0, int y0, int x1, int y1, float wx, float wy) {
            const unsigned char* r0 = pixels + std::size_t(y0) * row;
            const unsigned char* r1 = pixels + std::size_t(y1) * row;
            const SR_Lanes mixed = BiLinearLanes(lanes(r0 + std::size_t(x0) * 4), lanes(r0 + std::size_t(x1) * 4),
                lanes(r1 + std::size_t(x0) * 4), lanes(r1 + std::size_t(x1) * 4), wx, wy);
            SR_StoreLanes(mixed / toAlpha, colours[i]);
        });
}

bool SR_TextureFiltered::SampleRow(const float* u, float v, const bool* inside, int count, SR_Colour* colours)
{
    if (count <= 0)
        return true;
    if (!PinForSampling())
        return false;
    MixRow(v, ColumnsOfPoints(u, m_width, m_tile), inside, count, colours);
    return true;
}

bool SR_TextureFiltered::FindColumns(const float* u, int count, SR_TextureColumns& columns)
{
    columns.m_width = m_width;
    columns.m_height = m_height;
    ColumnsOfPoints(u, m_width, m_tile)(0, count, columns.m_x0s, columns.m_x1s, columns.m_wxs, SR_UseAvx2());
    return true;
}

bool SR_TextureFiltered::SampleColumns(
    const SR_TextureColumns& columns, int start, float v, const bool* inside, int count, SR_Colour* colours)
{
    if (count <= 0)
        return true;
    if (columns.m_width != m_width || columns.m_height != m_height || !PinForSampling())
        return false;
    const SR_TextureColumns part {
        columns.m_x0s + start, columns.m_x1s + start, columns.m_wxs + start, columns.m_width, columns.m_height};
    MixRow(v, KeptColumns(part), inside, count, colours);
    return true;
}

template <class Columns>
void SR_TextureFiltered::MixRow(float v, Columns&& columns, const bool* inside, int count, SR_Colour* colours)
{
    const SR_BilinearPoints rows = BilinearPoints(0.0f, v, m_width, m_height, m_tile);
    const std::size_t row = m_reduced->GetBytesPerRow();
    const SR_Lanes toAlpha {1.0f, 1.0f, 1.0f, 255.0f};
    BilinearRow<false>(
        m_pixels + std::size_t(rows.m_y0) * row, m_pixels + std::size_t(rows.m_y1) * row, rows.m_wy, columns, inside,
        count, [](const unsigned char* q) { return SR_LanesOfBytes(q); },
        [&](const SR_Lanes& mixed) { return mixed / toAlpha; }, colours);
}
