#include "SR_SamplingMask.h"

#include "SR_DitherTables.h"

#include <array>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr std::array<uint32_t, 17> MakeLastColumnMasks()
{
    std::array<uint32_t, 17> table {};
    for (int n = 0; n < 16; ++n)
        table[std::size_t(n)] = ((1u << n) - 1u) * 0x10001u;
    table[16] = 0xFFFFFFFFu;
    return table;
}

constexpr std::array<uint32_t, 17> kLastColumnMasks = MakeLastColumnMasks();

int g_orderNo = 0;

int ClampColumn(int n)
{
    return n < 0 ? 0 : (n > 16 ? 16 : n);
}

} // namespace

int GetNewOrder()
{
    g_orderNo = (g_orderNo + 1) & 0xFF;
    return g_orderNo;
}

void ResetNewOrder()
{
    g_orderNo = 0;
}

uint32_t SR_SamplingMask::LastColumnMask(int n)
{
    return kLastColumnMasks[std::size_t(ClampColumn(n))];
}

bool SR_SamplingMask::NormalizeFull()
{
    if (m_state == kPartial) {
        uint32_t all = 0xFFFFFFFFu;
        for (uint32_t w : m_words)
            all &= w;
        if (all == 0xFFFFFFFFu)
            m_state = kFull;
    }
    return m_state == kFull;
}

bool SR_SamplingMask::NormalizeEmpty()
{
    if (m_state == kPartial) {
        uint32_t any = 0;
        for (uint32_t w : m_words)
            any |= w;
        if (any == 0)
            m_state = kEmpty;
    }
    return m_state == kEmpty;
}

int SR_SamplingMask::Area() const
{
    int area = 0;
    for (uint32_t w : m_words)
        area += _kgArea[w & 0xFF] + _kgArea[(w >> 8) & 0xFF] + _kgArea[(w >> 16) & 0xFF] + _kgArea[w >> 24];
    return area;
}

float SR_SamplingMask::Coverage() const
{
    if (m_state == kFull)
        return 1.0f;
    if (m_state == kEmpty)
        return 0.0f;
    return float(Area()) / 256.0f;
}

void SR_SamplingMask::Add(const SR_SamplingMask& other)
{
    if (m_state == kFull || other.m_state == kEmpty)
        return;
    if (m_state == kEmpty || other.m_state == kFull) {
        *this = other;
        return;
    }
    for (int i = 0; i < 8; ++i)
        m_words[i] |= other.m_words[i];
}

void SR_SamplingMask::Intersect(const SR_SamplingMask& other)
{
    if (m_state == kEmpty || other.m_state == kFull)
        return;
    if (m_state == kFull || other.m_state == kEmpty) {
        *this = other;
        return;
    }
    for (int i = 0; i < 8; ++i)
        m_words[i] &= other.m_words[i];
}

void SR_SamplingMask::ClipWith(const SR_SamplingMask& other)
{
    if (m_state == kEmpty || other.m_state == kEmpty)
        return;
    if (other.m_state == kFull) {
        m_state = kEmpty;
        return;
    }
    if (m_state == kFull)
        SetBits(0xFFFFFFFFu);
    for (int i = 0; i < 8; ++i)
        m_words[i] &= ~other.m_words[i];
}

void SR_SamplingMask::Threshold(float t)
{
    m_state = t > Coverage() ? kEmpty : kFull;
}

void SR_SamplingMask::Invert()
{
    if (m_state == kFull)
        m_state = kEmpty;
    else if (m_state == kEmpty)
        m_state = kFull;
    else
        for (uint32_t& w : m_words)
            w = ~w;
}

void SR_SamplingMask::SetLastColumn(int n)
{
    n = ClampColumn(n);
    if (n == 0)
        m_state = kEmpty;
    else if (n == 16)
        m_state = kFull;
    else
        SetBits(LastColumnMask(n));
}

void SR_SamplingMask::SetLastColumnRight(int n)
{
    n = ClampColumn(n);
    if (n == 0)
        m_state = kFull;
    else if (n == 16)
        m_state = kEmpty;
    else
        SetBits(~LastColumnMask(n));
}

void SR_SamplingMask::AddLastColumnRight(int n)
{
    n = ClampColumn(n);
    if (m_state == kEmpty) {
        SetLastColumnRight(n);
        return;
    }
    if (n == 16 || m_state == kFull)
        return;
    if (n == 0) {
        m_state = kFull;
        return;
    }
    const uint32_t right = ~LastColumnMask(n);
    for (uint32_t& w : m_words)
        w |= right;
}

void SR_SamplingMask::ClearLastColumnRight(int n)
{
    n = ClampColumn(n);
    if (n == 16 || m_state == kEmpty)
        return;
    if (n == 0) {
        m_state = kEmpty;
        return;
    }
    if (m_state == kFull)
        SetBits(0xFFFFFFFFu);
    const uint32_t left = LastColumnMask(n);
    for (uint32_t& w : m_words)
        w &= left;
}

void SR_SamplingMask::SetTransparancy(float alpha)
{
    if (!(alpha > 0.0f)) {
        m_state = kEmpty;
        return;
    }
    if (alpha >= 1.0f) {
        m_state = kFull;
        return;
    }
    if (m_state == kFull)
        SetBits(0xFFFFFFFFu);
    else if (m_state == kEmpty)
        SetBits(0);
    const uint8_t* order = _kOrder[GetNewOrder()];
    const uint32_t* pattern = _kMasks[int(alpha * 256.0f)];
    for (int r = 0; r < 16; ++r) {
        const int source = order[r];
        const uint32_t row = (pattern[source >> 1] >> ((source & 1) * 16)) & 0xFFFFu;
        m_words[r >> 1] &= (r & 1) ? (row << 16) | 0xFFFFu : row | 0xFFFF0000u;
    }
}

namespace {

// One stage of a 16 x 16 bit transposition: swaps the J x J blocks off the
// diagonal of every 2J x 2J block.
template <int J> inline void TransposeStage(uint16_t a[16], uint16_t m)
{
    for (int k = 0; k < 16; ++k) {
        if (k & J)
            continue;
        const uint16_t t = uint16_t(((a[k] >> J) ^ a[k | J]) & m);
        a[k | J] = uint16_t(a[k | J] ^ t);
        a[k] = uint16_t(a[k] ^ (t << J));
    }
}

// Transposes a 16 x 16 bit matrix: bit c of row r becomes bit r of row c.
inline void Transpose16(uint16_t a[16])
{
    TransposeStage<8>(a, 0x00FF);
    TransposeStage<4>(a, 0x0F0F);
    TransposeStage<2>(a, 0x3333);
    TransposeStage<1>(a, 0x5555);
}

} // namespace

void SR_WideSamplingMask::CombineWithMask(SR_SamplingMask& mask) const
{
    if (mask.m_state == SR_SamplingMask::kEmpty)
        mask.SetBits(0);
    else if (mask.m_state == SR_SamplingMask::kFull)
        mask.SetBits(0xFFFFFFFFu);
    // Per column, which rows' counters are above and below 0; then turned
    // into rows of columns.
    uint16_t set[16], clear[16];
    for (int c = 0; c < 16; ++c) {
        const int8_t* column = m_counters + 16 * c;
#if defined(__SSE2__)
        const __m128i counters = _mm_loadu_si128(reinterpret_cast<const __m128i*>(column));
        const __m128i zero = _mm_setzero_si128();
        set[c] = uint16_t(_mm_movemask_epi8(_mm_cmpgt_epi8(counters, zero)));
        clear[c] = uint16_t(_mm_movemask_epi8(_mm_cmplt_epi8(counters, zero)));
#else
        uint16_t up = 0, down = 0;
        for (int r = 0; r < 16; ++r) {
            up = uint16_t(up | (column[r] > 0) << r);
            down = uint16_t(down | (column[r] < 0) << r);
        }
        set[c] = up;
        clear[c] = down;
#endif
    }
    Transpose16(set);
    Transpose16(clear);
    for (int w = 0; w < 8; ++w) {
        const uint32_t up = uint32_t(set[2 * w]) | uint32_t(set[2 * w + 1]) << 16;
        const uint32_t down = uint32_t(clear[2 * w]) | uint32_t(clear[2 * w + 1]) << 16;
        mask.m_words[w] = (mask.m_words[w] & ~down) | up;
    }
}
