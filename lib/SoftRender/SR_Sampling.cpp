#include "SR_Sampling.h"

#include "SR_Lanes.h"
#include "SR_Shader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace {

#if defined(__x86_64__) || defined(__i386__)
// Asked once, before any rendering.
const bool s_hasPopcount = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("popcnt") != 0;
}();
#endif

// a + f x b, channel by channel and alpha.
SR_Colour MulAdd(const SR_Colour& a, float f, const SR_Colour& b)
{
    SR_Colour out;
    SR_StoreLanes(SR_LanesOf(a) + SR_LanesOf(b) * f, out);
    return out;
}

bool AllBits(const SR_SamplingMask& mask)
{
    if (mask.IsFull())
        return true;
    return mask.IsPartial() && mask.AllBitsSet();
}

} // namespace

void SR_SubPixel::Add(const SR_SamplingMask& mask, const SR_Colour& colour)
{
    if (m_mask.IsEmpty() && mask.IsFull()) {
        m_colour = colour;
        m_mask.SetFull();
        return;
    }
    const float f = mask.Coverage();
    if (!(f > 0.0f))
        return;
    m_colour = MulAdd(m_colour, f, colour);
    m_mask.Add(mask);
}

SR_TSP_MemoryPool::SR_TSP_MemoryPool(int blockSize)
    : m_blockSize(blockSize > 0 ? uint32_t(blockSize) : 1u)
{
    m_first = m_current = NewBlock();
}

SR_TSP_MemoryPool::~SR_TSP_MemoryPool()
{
    while (m_first) {
        Block* next = m_first->m_next;
        delete m_first;
        m_first = next;
    }
}

SR_TSP_MemoryPool::Block* SR_TSP_MemoryPool::NewBlock()
{
    auto* block = new Block;
    block->m_slots.reset(new SR_TransparencySubPixel[m_blockSize]);
    return block;
}

SR_TransparencySubPixel* SR_TSP_MemoryPool::Allocate(const SR_SamplingMask& mask, const SR_Colour& colour)
{
    if (m_current->m_used == m_blockSize) {
        if (!m_current->m_next)
            m_current->m_next = NewBlock();
        m_current = m_current->m_next;
    }
    SR_TransparencySubPixel* slot = &m_current->m_slots[m_current->m_used++];
    slot->m_mask.m_state = mask.m_state;
    if (mask.IsPartial())
        std::memcpy(slot->m_mask.m_words, mask.m_words, sizeof mask.m_words);
    slot->m_next = nullptr;
    slot->m_colour = colour;
    return slot;
}

void SR_TSP_MemoryPool::Reset()
{
    for (Block* block = m_first; block; block = block->m_next)
        block->m_used = 0;
    m_current = m_first;
}

std::size_t SR_TSP_MemoryPool::BlockCount() const
{
    std::size_t count = 0;
    for (Block* block = m_first; block; block = block->m_next)
        ++count;
    return count;
}

SR_Sampling::SR_Sampling(int width, int row, bool exact, bool antialias, SR_TSP_MemoryPool* pool)
    : m_width(width > 0 ? width : 0)
    , m_row(row)
    , m_exact(exact && pool)
    , m_antialias(antialias)
    , m_pixels(new SR_SubPixel[std::size_t(m_width)])
    , m_coveredBits(new uint64_t[(std::size_t(m_width) + 63) / 64]())
    , m_polygonLine(m_width, row)
    , m_polyLineLine(m_width, row)
    , m_wideLine(m_width, row)
    , m_pool(pool)
    , m_flattenMasks(new SR_SamplingMask[std::size_t(m_width)])
{
    ClearCoveredBits();
#if defined(__x86_64__) || defined(__i386__)
    m_shortRowsWide = s_hasPopcount && SR_UseAvx2();
#endif
    m_shortRowsReady = m_shortRowsWide;
}

SR_Sampling::~SR_Sampling() = default;

void SR_Sampling::ClearCoveredBits()
{
    const std::size_t words = (std::size_t(m_width) + 63) / 64;
    std::fill_n(m_coveredBits.get(), words, uint64_t(0));
    // The bits past the width count as covered, so that a search for an
    // uncovered pixel never runs past the row.
    if (m_width & 63)
        m_coveredBits[words - 1] = ~uint64_t(0) << (m_width & 63);
}

void SR_Sampling::Reset(int row)
{
    // SR_SubPixel::Reset of each pixel, the colour copied as one block.
    const SR_Colour none;
#pragma GCC unroll 4
    for (SR_SubPixel *pixel = m_pixels.get(), *end = pixel + m_width; pixel != end; ++pixel) {
        std::memcpy(static_cast<void*>(&pixel->m_colour), &none, sizeof none);
        pixel->m_mask.SetEmpty();
    }
    ClearCoveredBits();
    m_listsInUse = false;
    m_ownCoverage = false;
    if (m_pool)
        m_pool->Reset();
    m_row = row;
#if defined(__x86_64__) || defined(__i386__)
    m_shortRowsWide = s_hasPopcount && SR_UseAvx2();
#endif
    m_shortRowsReady = m_shortRowsWide && !m_flattenActive;
    m_shortRows = 0;
    m_clipMasks.clear();
    m_rowFull = false;
    m_fullPrefix = 0;
    m_nothingAdded = true;
}

void SR_Sampling::AddNoAlphaPartly(int i, SR_SamplingMask& mask, const SR_Colour& colour)
{
    SR_SubPixel& pixel = m_pixels[std::size_t(i)];
    if (m_listsInUse)
        NotWhole(i);
    mask.ClipWith(pixel.m_mask);
    if (m_flattenActive) {
        mask.ClipWith(m_flattenMasks[std::size_t(i)]);
        m_flattenMasks[std::size_t(i)].Add(mask);
    }
    AddOpaque(i, mask, colour);
    Added(i);
}

// AddNoAlphaPartly where no group is open and no pixel has transparent
// regions: the mask clipped, added, the pixel marked once covered.
inline void SR_Sampling::AddOpaqueAlone(int i, SR_SamplingMask& mask, const SR_Colour& colour)
{
    SR_SubPixel& pixel = m_pixels[std::size_t(i)];
    mask.ClipWith(pixel.m_mask);
    if (!mask.NormalizeEmpty())
        pixel.Add(mask, colour);
    if (pixel.m_mask.NormalizeFull())
        MarkCovered(i);
    m_nothingAdded = false;
}

// AddOpaqueAlone of a mask that is not empty over a pixel that is not full,
// its sub-samples counted here (for callers compiled with a population
// count): the mask clipped to what the pixel leaves, counted once, its share
// of the colour added and its bits united into the pixel's. The same masks
// and the same sums; `mask` is left as it was.
template <bool kCounting>
[[gnu::always_inline]] inline void SR_Sampling::AddOpaqueOver(int i, SR_SamplingMask& mask, const SR_Colour& colour)
{
    if constexpr (!kCounting) {
        AddOpaqueAlone(i, mask, colour);
    } else {
        SR_SubPixel& pixel = m_pixels[std::size_t(i)];
        m_nothingAdded = false;
        const auto count = [](const uint32_t* words) {
            uint64_t v[4];
            std::memcpy(v, words, sizeof v);
            return __builtin_popcountll(v[0]) + __builtin_popcountll(v[1]) + __builtin_popcountll(v[2])
                + __builtin_popcountll(v[3]);
        };
        if (pixel.m_mask.IsEmpty()) {
            if (mask.IsFull()) {
                pixel.m_colour = colour;
                pixel.m_mask.SetFull();
                MarkCovered(i);
                return;
            }
            const int area = count(mask.m_words);
            if (area == 0)
                return;
            pixel.m_colour = MulAdd(pixel.m_colour, float(area) / 256.0f, colour);
            pixel.m_mask = mask;
            if (area == 256) {
                pixel.m_mask.SetFull();
                MarkCovered(i);
            }
            return;
        }
        uint32_t clipped[8];
        const uint32_t all = mask.IsFull() ? 0xFFFFFFFFu : 0u;
        for (int w = 0; w < 8; ++w)
            clipped[w] = (mask.m_words[w] | all) & ~pixel.m_mask.m_words[w];
        const int area = count(clipped);
        if (area != 0) {
            pixel.m_colour = MulAdd(pixel.m_colour, float(area) / 256.0f, colour);
            for (int w = 0; w < 8; ++w)
                pixel.m_mask.m_words[w] |= clipped[w];
        }
        if (pixel.m_mask.NormalizeFull())
            MarkCovered(i);
    }
}

// AddNoAlphaLine without groups or transparent regions: a full mask over a
// free pixel takes the colour (as AddNoAlpha); the bits of those pixels are
// set once a word.
template <bool kCounting>
[[gnu::always_inline]] inline void SR_Sampling::AddNoAlphaFree(
    SR_MaskLine& line, int first, int last, const SR_Colour& colour)
{
    uint64_t* const interior = line.InteriorBits();
    for (std::size_t word = std::size_t(first) >> 6; word <= std::size_t(last) >> 6; ++word) {
        const int base = int(word << 6);
        uint64_t free = UncoveredBits(word, first, last);
        uint64_t taken = 0;
        // Interior pixels: full masks that were never written.
        for (uint64_t inside = interior[word] & free; inside; inside &= inside - 1) {
            const int bit = __builtin_ctzll(inside);
            const int p = base + bit;
            SR_SubPixel& pixel = m_pixels[std::size_t(p)];
            if (pixel.m_mask.IsEmpty()) {
                pixel.m_colour = colour;
                pixel.m_mask.SetFull();
                taken |= uint64_t(1) << bit;
            } else if (!pixel.m_mask.IsFull()) {
                SR_SamplingMask& mask = line[p];
                mask.SetFull();
                AddOpaqueOver<kCounting>(p, mask, colour);
                mask.SetEmpty();
            }
        }
        const uint64_t inRange = interior[word] & free;
        free &= ~interior[word];
        interior[word] ^= inRange;
        while (free) {
            const int bit = __builtin_ctzll(free);
            free &= free - 1;
            const int p = base + bit;
            SR_SamplingMask& mask = line[p];
            SR_SubPixel& pixel = m_pixels[std::size_t(p)];
            if (mask.IsFull() && pixel.m_mask.IsEmpty()) {
                pixel.m_colour = colour;
                pixel.m_mask.SetFull();
                taken |= uint64_t(1) << bit;
            } else if (!mask.IsEmpty() && !pixel.m_mask.IsFull()) {
                AddOpaqueOver<kCounting>(p, mask, colour);
            }
            mask.SetEmpty();
        }
        if (taken) {
            m_coveredBits[word] |= taken;
            m_nothingAdded = false;
        }
    }
}

#if defined(__x86_64__) || defined(__i386__)
template <typename Add> void SR_Sampling::AddEachPixel(SR_MaskLine& line, int first, int last, Add&& add)
{
    for (int p = first; p <= last; ++p)
        line.TakeInterior(p);
    for (int p = NextUncovered(first); p <= last; p = NextUncovered(p + 1))
        if (!line[p].IsEmpty())
            add(p, line[p]);
}

void SR_Sampling::AddNoAlphaFreeCounting(SR_MaskLine& line, int first, int last, const SR_Colour& colour)
{
    AddNoAlphaFree<true>(line, first, last, colour);
}

namespace {
// The words a mask of each state stands for, as (words & keep) | fill: its
// own when partial, every bit when full, none when empty.
struct alignas(32) StateWords
{
    uint32_t keep[8];
    uint32_t fill[8];
};
static_assert(SR_SamplingMask::kFull == 0 && SR_SamplingMask::kEmpty == 1 && SR_SamplingMask::kPartial == 2);
constexpr StateWords kStateWords[3] = {
    {{0, 0, 0, 0, 0, 0, 0, 0}, {~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u}},
    {{0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}},
    {{~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u}, {0, 0, 0, 0, 0, 0, 0, 0}},
};
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i WordsInAnyState(int32_t state, const uint32_t* words)
{
    const StateWords& rule = kStateWords[uint32_t(state)];
    const __m256i own = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(words));
    return _mm256_or_si256(_mm256_and_si256(own, _mm256_load_si256(reinterpret_cast<const __m256i*>(rule.keep))),
        _mm256_load_si256(reinterpret_cast<const __m256i*>(rule.fill)));
}

// The state a pixel's words make, by whether they hold every bit (2) and
// whether they hold none (1): full, empty or partial.
constexpr int32_t kStateOfWords[4]
    = {SR_SamplingMask::kPartial, SR_SamplingMask::kEmpty, SR_SamplingMask::kFull, SR_SamplingMask::kFull};

} // namespace

void SR_Sampling::AddNoAlphaFreeWide(SR_MaskLine& line, int first, int last, const SR_Colour& colour)
{
    // The row's bits in its first word and, where it runs into the next,
    // in that one (none otherwise: shifted twice, a row starting a word
    // leaves none), without a branch on where the row lies.
    const unsigned shift = unsigned(first) & 63;
    const uint64_t inRow = ~uint64_t(0) >> (63 - unsigned(last - first));
    uint64_t bits = inRow << shift;
    uint64_t nextBits = (inRow >> 1) >> (63 - shift);
    std::size_t word = std::size_t(first) >> 6;
    uint64_t* const interior = line.InteriorBits();
    uint64_t* const covered = m_coveredBits.get();
    // In locals: the stores below may alias anything, the members would be
    // read again for every pixel.
    SR_SamplingMask* const masks = &line[0];
    SR_SubPixel* const pixels = m_pixels.get();
    // A sub-sample's share of the colour: 1/256 is a power of two, so this
    // gives what (count / 256) x colour gives, a multiplication a pixel fewer.
    const SR_Lanes share = SR_LanesOf(colour) * (1.0f / 256.0f);
    const __m256i nibbleBits = _mm256_setr_epi8(
        0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4, 0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4);
    unsigned visited = 0;
    do {
        uint64_t free = ~covered[word] & bits;
        const uint64_t inside = interior[word];
        interior[word] = inside & ~free;
        uint64_t taken = 0;
        // Every pixel takes AddOpaqueOver's arithmetic whatever its state and
        // its mask's (an interior bit is a full mask): where that leaves a pixel
        // alone (an empty mask, a full pixel) no sub-sample is added and its
        // words and state stay. An empty pixel's colour is 0, so a full mask
        // over it gives the colour itself.
        for (; free; free &= free - 1) {
            const unsigned bit = unsigned(__builtin_ctzll(free));
            const std::size_t p = (word << 6) + bit;
            SR_SamplingMask& mask = masks[p];
            SR_SubPixel& pixel = pixels[p];
            // kFull is 0: an interior bit clears the state to it.
            const int32_t maskState = mask.m_state & (int32_t((inside >> bit) & 1) - 1);
            const int32_t pixelState = pixel.m_mask.m_state;
            const __m256i m = WordsInAnyState(maskState, mask.m_words);
            const __m256i c = WordsInAnyState(pixelState, pixel.m_mask.m_words);
            const __m256i clipped = _mm256_andnot_si256(c, m);
            const __m256i united = _mm256_or_si256(c, m);
            // The sub-samples gained, counted in the register (a nibble's bits
            // from a table, summed) and spread to the four lanes.
            const __m256i nibbles = _mm256_set1_epi8(0x0F);
            const __m256i counts = _mm256_add_epi8(_mm256_shuffle_epi8(nibbleBits, _mm256_and_si256(clipped, nibbles)),
                _mm256_shuffle_epi8(nibbleBits, _mm256_and_si256(_mm256_srli_epi16(clipped, 4), nibbles)));
            const __m256i quarters = _mm256_sad_epu8(counts, _mm256_setzero_si256());
            const __m256i halves = _mm256_add_epi64(quarters, _mm256_shuffle_epi32(quarters, 0x4E));
            const __m256i total = _mm256_add_epi64(halves, _mm256_permute2x128_si256(halves, halves, 1));
            const __m128 area = _mm_cvtepi32_ps(_mm_shuffle_epi32(_mm256_castsi256_si128(total), 0));
            // The state the pixel's words make: full with every bit, empty with
            // none, partial otherwise. A visited pixel gets what AddOpaqueOver
            // leaves; one left alone keeps its state, as its words are those of
            // its state (a partial pixel is never all or no bits: each way that
            // adds to one says so).
            const unsigned full = unsigned(_mm256_testc_si256(united, _mm256_set1_epi32(-1)));
            const unsigned none = unsigned(_mm256_testz_si256(united, united));
            pixel.m_mask.m_state = kStateOfWords[2u * full + none];
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(pixel.m_mask.m_words), united);
            SR_StoreLanes(SR_LanesOf(pixel.m_colour) + share * SR_Lanes(area), pixel.m_colour);
            taken |= uint64_t(full) << bit;
            // Not 0 where the mask is not empty (a pixel not known to be covered
            // is not full: each way that fills one says so).
            visited |= unsigned(maskState ^ SR_SamplingMask::kEmpty);
            mask.SetEmpty();
        }
        covered[word] |= taken;
        ++word;
        bits = nextBits;
        nextBits = 0;
    } while (bits);
    if (visited)
        m_nothingAdded = false;
}
#endif

// Every pixel an opaque constant polygon covers in part, past the short
// rows, comes through here: what it calls is inlined into it.
[[gnu::flatten]] bool SR_Sampling::AddNoAlphaLineAny(SR_MaskLine& line, int first, int last, const SR_Colour& colour)
{
    if (m_flattenActive || m_listsInUse) {
        AddEachPixel(line, first, last, [&](int p, SR_SamplingMask& mask) { AddNoAlpha(p, mask, colour); });
        return false;
    }
#if defined(__x86_64__) || defined(__i386__)
    if (s_hasPopcount) {
        AddNoAlphaFreeCounting(line, first, last, colour);
        return true;
    }
#endif
    AddNoAlphaFree<false>(line, first, last, colour);
    return true;
}

// An exact pixel's share of a transparent line (its mask emptied): a
// pixel's first region, a whole mask over a whole region, an edge over a
// whole region and a whole mask over several regions are made here, the
// rest goes the general way.
inline void SR_Sampling::AddExactEdge(int p, SR_SamplingMask& mask, const SR_Colour& colour)
{
    if (m_listsInUse && (!m_ownCoverage || m_pixels[std::size_t(p)].m_mask.IsEmpty())) {
        SR_TransparencySubPixel*& head = m_heads[std::size_t(p)];
        // A pixel's first region, as AddTransparent makes it.
        if (!head && !mask.NormalizeEmpty()) {
            head = m_pool->Allocate(mask, colour);
            MarkListed(p);
            if (mask.IsFull())
                MarkWhole(p);
            mask.SetEmpty();
            m_nothingAdded = false;
            return;
        }
        if (head && head->m_mask.IsFull() && mask.IsFull()) {
            head->m_colour = SR_Behind(head->m_colour, colour);
            mask.SetEmpty();
            m_nothingAdded = false;
            return;
        }
        // An edge over a whole region, as ClipAndAdd splits it: the
        // overlap lies behind the region's colour, the rest keeps it.
        if (head && head->m_mask.IsFull() && !mask.IsFull() && !mask.NormalizeEmpty()) {
            const SR_Colour behind = SR_Behind(head->m_colour, colour);
            NotWhole(p);
            if (mask.AllBitsSet()) {
                head->m_mask = mask;
                head->m_colour = behind;
            } else {
                head->m_mask.SetBits(0xFFFFFFFFu);
                head->m_mask.ClipWith(mask);
                SR_TransparencySubPixel* overlap = m_pool->Allocate(mask, behind);
                overlap->m_next = head->m_next;
                head->m_next = overlap;
            }
            mask.SetEmpty();
            m_nothingAdded = false;
            return;
        }
        if (head && mask.IsFull()) {
            AddWholeOverRegions(head, mask, colour);
            mask.SetEmpty();
            m_nothingAdded = false;
            return;
        }
    }
    AddWithAlphaPartly(p, mask, colour);
    mask.SetEmpty();
}

[[gnu::flatten]] bool SR_Sampling::AddWithAlphaLine(SR_MaskLine& line, int first, int last, const SR_Colour& colour)
{
    NoteOwnCoverage(colour);
    first = std::max(first, 0);
    last = std::min(last, m_width - 1);
    if (first > last)
        return true;
    uint64_t* const interior = line.InteriorBits();
    if (m_flattenActive || !(colour.m_alpha > 0.0f && colour.m_alpha < 1.0f)) {
        AddEachPixel(line, first, last, [&](int p, SR_SamplingMask& mask) { AddWithAlpha(p, mask, colour); });
        return false;
    }
    // Outside groups a transparent colour's pixels take one of a few ways,
    // chosen here once a pixel: the region wholly under the new coverage
    // changes in place (as AddWithAlpha), a dithered one goes straight onto
    // the pixel's coverage (as AddTransparent), the others the general way.
#if defined(__x86_64__) || defined(__i386__)
    if (!m_exact && SR_SamplingMask::DithersInRegisters()) {
        if (SR_UseAvx2())
            AddDitheredLineWide(line, first, last, colour);
        else
            AddDitheredLineInRegisters(line, first, last, colour);
        return true;
    }
#endif
    if (m_exact) {
#if defined(__x86_64__) || defined(__i386__)
        if (SR_UseAvx2()) {
            AddExactLineWide(line, first, last, colour);
            return true;
        }
#endif
        AddExactLine(line, first, last, colour);
        return true;
    }
    const SR_SamplingMask::DitherOntoFunction ditherOnto = SR_SamplingMask::DitherOntoWay();
    for (std::size_t word = std::size_t(first) >> 6; word <= std::size_t(last) >> 6; ++word) {
        const int base = int(word << 6);
        const uint64_t inside = interior[word];
        interior[word] = 0;
        for (uint64_t free = UncoveredBits(word, first, last); free; free &= free - 1) {
            const int bit = __builtin_ctzll(free);
            const int p = base + bit;
            SR_SamplingMask& mask = line[p];
            if (inside >> bit & 1u)
                mask.SetFull();
            else if (mask.IsEmpty())
                continue;
            SR_SubPixel& pixel = m_pixels[std::size_t(p)];
            if (!m_exact) {
                if (pixel.m_mask.IsFull()) {
                    mask.SetEmpty();
                    continue;
                }
                const int kept = ditherOnto(pixel.m_mask, mask, colour.m_alpha);
                mask.SetEmpty();
                if (kept < 0)
                    continue;
                if (kept > 0)
                    pixel.m_colour = MulAdd(pixel.m_colour, (float(kept) / 256.0f) / colour.m_alpha, colour);
                Added(p);
                continue;
            }
            AddExactEdge(p, mask, colour);
        }
    }
    return true;
}

[[gnu::flatten]] void SR_Sampling::AddExactLine(SR_MaskLine& line, int first, int last, const SR_Colour& colour)
{
    AddExactLineBody(line, first, last, colour);
}

#if defined(__x86_64__) || defined(__i386__)
[[gnu::flatten]] void SR_Sampling::AddExactLineWide(SR_MaskLine& line, int first, int last, const SR_Colour& colour)
{
    AddExactLineBody(line, first, last, colour);
}
#endif

[[gnu::always_inline]] inline void SR_Sampling::AddExactLineBody(
    SR_MaskLine& line, int first, int last, const SR_Colour& colourIn)
{
    // Copied: no pixel written can change it.
    const SR_Colour colour = colourIn;
    uint64_t* const interior = line.InteriorBits();
    // Held in a local: the stores below may alias anything.
    SR_SamplingMask* const masks = &line[0];
    // A whole region takes the colour behind it, worked out afresh for
    // every pixel: keeping the last front colour and its result saved the
    // arithmetic but mispredicted wherever the colours changed.
    const auto putBehind = [&](SR_TransparencySubPixel* head) { head->m_colour = SR_Behind(head->m_colour, colour); };
    const SR_SubPixel* const pixels = m_pixels.get();
    // Without coverage of their own anywhere in the row the pixels' masks
    // need not be read (a transparent colour adds none).
    const bool ownCoverage = m_ownCoverage;
    // The lists as the interior loop last saw them: the general way may
    // start them.
    SR_TransparencySubPixel** heads = m_listsInUse ? m_heads.get() : nullptr;
    // A pixel's first region comes from the free slots of the pool's
    // current block: those from `slotsBegin` up to `slot` are written, the
    // rest up to `slotsEnd` free. They are settled before anything else
    // allocates.
    SR_TransparencySubPixel *slotsBegin = nullptr, *slot = nullptr, *slotsEnd = nullptr;
    const auto settle = [&] {
        if (slot != slotsBegin)
            m_pool->Took(uint32_t(slot - slotsBegin));
        slotsBegin = slot = slotsEnd = nullptr;
    };
    // A pixel's first region, whole and of the colour, from those slots (as
    // Allocate of a full mask).
    const auto wholeRegion = [&] {
        if (slot == slotsEnd) {
            settle();
            uint32_t count;
            slotsBegin = slot = m_pool->FreeSlots(count);
            slotsEnd = slot + count;
        }
        slot->m_mask.m_state = SR_SamplingMask::kFull;
        slot->m_next = nullptr;
        slot->m_colour = colour;
        return slot++;
    };
    bool added = false;
    for (std::size_t word = std::size_t(first) >> 6; word <= std::size_t(last) >> 6; ++word) {
        const int base = int(word << 6);
        const uint64_t free = UncoveredBits(word, first, last);
        const uint64_t inside = interior[word];
        interior[word] = 0;
        // Each of these pixels takes the transparent colour.
        if (free & inside)
            added = true;
        // Interior pixels first: full masks never written. Pixels keep to
        // themselves, so the order between them and the edges is free. Those
        // known to hold one whole region and nothing else come first: the
        // region takes the colour behind it.
        uint64_t interiorBits = free & inside;
        if (heads) {
            uint64_t* const wholeWord = &m_wholeBits[word];
            for (uint64_t whole = interiorBits & *wholeWord; whole; whole &= whole - 1) {
                putBehind(heads[std::size_t(base + __builtin_ctzll(whole))]);
            }
            interiorBits &= ~*wholeWord;
        }
        // The pixels given their first region, a whole one, below.
        uint64_t madeWhole = 0;
        // Those known to have no region, where no pixel has coverage of its
        // own, first: they need neither their list nor their mask read.
        if (heads && !ownCoverage) {
            madeWhole = interiorBits & ~m_listedBits[word];
            interiorBits &= ~madeWhole;
            for (uint64_t bits = madeWhole; bits; bits &= bits - 1) {
                heads[std::size_t(base + __builtin_ctzll(bits))] = wholeRegion();
            }
        }
        // The general way may start the row's lists, which then stay where
        // they are for the rest of the row.
        const auto general = [&](int p) {
            settle();
            SR_SamplingMask& mask = masks[p];
            mask.SetFull();
            AddWithAlphaPartly(p, mask, colour);
            mask.SetEmpty();
            heads = m_listsInUse ? m_heads.get() : nullptr;
        };
        for (uint64_t bits = interiorBits; bits; bits &= bits - 1) {
            const int p = base + __builtin_ctzll(bits);
            if (!heads || (ownCoverage && !pixels[std::size_t(p)].m_mask.IsEmpty())) {
                general(p);
                continue;
            }
            SR_TransparencySubPixel*& head = heads[std::size_t(p)];
            if (!head) {
                head = wholeRegion();
                madeWhole |= uint64_t(1) << (p - base);
            } else if (head->m_mask.IsFull()) {
                putBehind(head);
            } else {
                settle();
                // A full mask's words are never read.
                SR_SamplingMask mask;
                mask.SetFull();
                AddWholeOverRegions(head, mask, colour);
            }
        }
        settle();
        if (madeWhole) {
            m_wholeBits[word] |= madeWhole;
            m_listedBits[word] |= madeWhole;
        }
        for (uint64_t bits = free & ~inside; bits; bits &= bits - 1) {
            const int p = base + __builtin_ctzll(bits);
            SR_SamplingMask& mask = masks[p];
            if (mask.IsEmpty())
                continue;
            AddExactEdge(p, mask, colour);
        }
        heads = m_listsInUse ? m_heads.get() : nullptr;
    }
    if (added)
        m_nothingAdded = false;
}

#if defined(__x86_64__) || defined(__i386__)
const float* SR_Sampling::DitherSharesOf(float alpha)
{
    uint32_t alphaBits;
    std::memcpy(&alphaBits, &alpha, sizeof alphaBits);
    // Alpha's bits are never 0 here (0 < alpha < 1).
    if (alphaBits != m_ditherSharesAlpha) {
        for (int kept = 0; kept <= 256; ++kept)
            m_ditherShares[kept] = (float(kept) / 256.0f) / alpha;
        m_ditherSharesAlpha = alphaBits;
    }
    return m_ditherShares;
}

void SR_Sampling::AddDitheredLineWide(SR_MaskLine& line, int first, int last, const SR_Colour& colourIn)
{
    // AddDitheredLineInRegisters with a mask's 256 bits in one register.
    const SR_Colour colour = colourIn;
    uint64_t* const interior = line.InteriorBits();
    int order = LastNewOrder();
    const int level = SR_SamplingMask::DitherLevel(colour.m_alpha);
    const uint32_t* const orders = DitherOrdersOf(level);
    const float* const shares = DitherSharesOf(colour.m_alpha);
    SR_SamplingMask* const masks = &line[0];
    SR_SubPixel* const pixels = m_pixels.get();
    const __m256i ones = _mm256_set1_epi32(-1);
    bool added = false;
    for (std::size_t word = std::size_t(first) >> 6; word <= std::size_t(last) >> 6; ++word) {
        const int base = int(word << 6);
        const uint64_t inside = interior[word];
        interior[word] = 0;
        // A run of free pixels at a time: from `start` up to the next clear
        // bit.
        for (uint64_t free = UncoveredBits(word, first, last); free;) {
            const int start = __builtin_ctzll(free);
            const uint64_t rest = ~(free >> start);
            const int end = rest ? start + __builtin_ctzll(rest) : 64;
            free = end < 64 ? free & (~uint64_t(0) << end) : 0;
            for (int bit = start; bit < end; ++bit) {
                const int p = base + bit;
                SR_SamplingMask& mask = masks[p];
                // An interior pixel's mask is already empty: it is neither
                // read nor written.
                bool full = true;
                if (!(inside >> bit & 1u)) {
                    if (mask.IsEmpty())
                        continue;
                    full = mask.IsFull();
                    mask.SetEmpty();
                }
                SR_SubPixel& pixel = pixels[p];
                SR_SamplingMask& covered = pixel.m_mask;
                if (covered.IsFull())
                    continue;
                __m256i m = ones;
                if (!full)
                    m = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(mask.m_words));
                const bool coveredEmpty = covered.IsEmpty();
                __m256i c = _mm256_setzero_si256();
                if (!coveredEmpty) {
                    c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(covered.m_words));
                    m = _mm256_andnot_si256(c, m);
                }
                const bool whole = coveredEmpty && full;
                if (!whole && _mm256_testz_si256(m, m))
                    continue;
                order = (order + 1) & 0xFF;
                m = _mm256_and_si256(
                    m, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(orders + std::size_t(order) * 8u)));
                int kept = level;
                if (!whole) {
                    uint64_t v[4];
                    _mm256_storeu_si256(reinterpret_cast<__m256i*>(v), m);
                    kept = __builtin_popcountll(v[0]) + __builtin_popcountll(v[1]) + __builtin_popcountll(v[2])
                        + __builtin_popcountll(v[3]);
                }
                added = true;
                if (kept > 0) {
                    c = _mm256_or_si256(c, m);
                    _mm256_storeu_si256(reinterpret_cast<__m256i*>(covered.m_words), c);
                    pixel.m_colour = MulAdd(pixel.m_colour, shares[kept], colour);
                    if (_mm256_testc_si256(c, ones)) {
                        covered.m_state = SR_SamplingMask::kFull;
                        MarkCovered(p);
                    } else {
                        covered.m_state = SR_SamplingMask::kPartial;
                    }
                } else if (covered.NormalizeFull()) {
                    MarkCovered(p);
                }
            }
        }
    }
    if (added)
        m_nothingAdded = false;
    SetLastNewOrder(order);
}

const uint32_t* SR_Sampling::DitherOrdersOf(int level)
{
    if (!m_ditherOrders)
        m_ditherOrders.reset(new uint32_t[256 * 8]);
    if (m_ditherOrdersLevel != level) {
        const SR_Detail::DitherPattern dither {level, _mm_loadu_si128(reinterpret_cast<const __m128i*>(_kMasks[level])),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(_kMasks[level] + 4))};
        for (int order = 0; order < 256; ++order) {
            __m128i first, second;
            SR_Detail::DitherPatternAt(dither, order, first, second);
            auto* out = reinterpret_cast<__m128i*>(m_ditherOrders.get() + std::size_t(order) * 8u);
            _mm_storeu_si128(out, first);
            _mm_storeu_si128(out + 1, second);
        }
        m_ditherOrdersLevel = level;
    }
    return m_ditherOrders.get();
}

void SR_Sampling::AddDitheredLineInRegisters(SR_MaskLine& line, int first, int last, const SR_Colour& colourIn)
{
    // Copied: no pixel written can change it.
    const SR_Colour colour = colourIn;
    uint64_t* const interior = line.InteriorBits();
    int order = LastNewOrder();
    // SR_Detail::DitherOntoInRegisters with the level's pattern of each
    // order gathered beforehand; a pixel whose coverage fills is marked
    // from the registers (as Added).
    const int level = SR_SamplingMask::DitherLevel(colour.m_alpha);
    const uint32_t* const orders = DitherOrdersOf(level);
    const float* const shares = DitherSharesOf(colour.m_alpha);
    // Held in locals: the stores of the words below may alias anything.
    SR_SamplingMask* const masks = &line[0];
    SR_SubPixel* const pixels = m_pixels.get();
    const __m128i zero = _mm_setzero_si128();
    const __m128i ones = _mm_set1_epi32(-1);
    bool added = false;
    for (std::size_t word = std::size_t(first) >> 6; word <= std::size_t(last) >> 6; ++word) {
        const int base = int(word << 6);
        const uint64_t inside = interior[word];
        interior[word] = 0;
        for (uint64_t free = UncoveredBits(word, first, last); free; free &= free - 1) {
            const int bit = __builtin_ctzll(free);
            const int p = base + bit;
            SR_SamplingMask& mask = masks[p];
            // An interior pixel's mask is already empty: it is neither read
            // nor written.
            bool full = true;
            if (!(inside >> bit & 1u)) {
                if (mask.IsEmpty())
                    continue;
                full = mask.IsFull();
                mask.SetEmpty();
            }
            SR_SubPixel& pixel = pixels[p];
            SR_SamplingMask& covered = pixel.m_mask;
            if (covered.IsFull())
                continue;
            __m128i m0 = ones, m1 = ones;
            if (!full) {
                m0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mask.m_words));
                m1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mask.m_words + 4));
            }
            const bool coveredEmpty = covered.IsEmpty();
            __m128i c0 = zero, c1 = zero;
            if (!coveredEmpty) {
                c0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(covered.m_words));
                c1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(covered.m_words + 4));
                m0 = _mm_andnot_si128(c0, m0);
                m1 = _mm_andnot_si128(c1, m1);
            }
            const bool whole = coveredEmpty && full;
            if (!whole && _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_or_si128(m0, m1), zero)) == 0xFFFF)
                continue;
            order = (order + 1) & 0xFF;
            const auto* pattern = reinterpret_cast<const __m128i*>(orders + std::size_t(order) * 8u);
            m0 = _mm_and_si128(m0, _mm_loadu_si128(pattern));
            m1 = _mm_and_si128(m1, _mm_loadu_si128(pattern + 1));
            int kept = level;
            if (!whole) {
                uint64_t v[4];
                _mm_storeu_si128(reinterpret_cast<__m128i*>(v), m0);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(v + 2), m1);
                kept = __builtin_popcountll(v[0]) + __builtin_popcountll(v[1]) + __builtin_popcountll(v[2])
                    + __builtin_popcountll(v[3]);
            }
            added = true;
            if (kept > 0) {
                c0 = _mm_or_si128(c0, m0);
                c1 = _mm_or_si128(c1, m1);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(covered.m_words), c0);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(covered.m_words + 4), c1);
                pixel.m_colour = MulAdd(pixel.m_colour, shares[kept], colour);
                if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(c0, c1), ones)) == 0xFFFF) {
                    covered.m_state = SR_SamplingMask::kFull;
                    MarkCovered(p);
                } else {
                    covered.m_state = SR_SamplingMask::kPartial;
                }
            } else if (covered.NormalizeFull()) {
                MarkCovered(p);
            }
        }
    }
    if (added)
        m_nothingAdded = false;
    SetLastNewOrder(order);
}
#endif

// Every pixel of a transparent polygon comes through here: what it calls is
// inlined into it, so the common paths make no further call.
[[gnu::flatten]] void SR_Sampling::AddWithAlphaPartly(int i, SR_SamplingMask& mask, const SR_Colour& colour)
{
    if (!(colour.m_alpha > 0.0f))
        return;
    SR_SubPixel& pixel = m_pixels[std::size_t(i)];
    if (mask.IsEmpty() || pixel.m_mask.IsFull())
        return;
    if (m_listsInUse)
        NotWhole(i);
    mask.ClipWith(pixel.m_mask);
    if (m_flattenActive)
        mask.ClipWith(m_flattenMasks[std::size_t(i)]);
    if (mask.NormalizeEmpty())
        return;
    // The whole mask claimed goes into the flatten mask (before any
    // dithering), so that a transparent group lays down one flat layer.
    if (m_flattenActive)
        m_flattenMasks[std::size_t(i)].Add(mask);
    if (colour.m_alpha < 1.0f)
        AddTransparent(i, mask, colour);
    else
        AddOpaque(i, mask, colour);
    Added(i);
}

void SR_Sampling::AddOpaque(int i, SR_SamplingMask& mask, const SR_Colour& colour)
{
    SR_SubPixel& pixel = m_pixels[std::size_t(i)];
    if (m_listsInUse && m_heads[std::size_t(i)]) {
        for (SR_TransparencySubPixel* t = m_heads[std::size_t(i)]; t; t = t->m_next) {
            SR_SamplingMask overlap = t->m_mask;
            overlap.Intersect(mask);
            SR_Colour front = MulAdd(t->m_colour, 1.0f - t->m_colour.m_alpha, colour);
            front.m_alpha = 1.0f;
            pixel.Add(overlap, front);
            mask.ClipWith(pixel.m_mask);
            t->m_mask.ClipWith(pixel.m_mask);
        }
    }
    if (mask.NormalizeEmpty())
        return;
    pixel.Add(mask, colour);
}

void SR_Sampling::AddTransparent(int i, SR_SamplingMask& mask, const SR_Colour& colour)
{
    if (m_exact) {
        if (!m_listsInUse) {
            if (!m_heads) {
                m_heads.reset(new SR_TransparencySubPixel*[std::size_t(m_width)]);
                m_wholeBits.reset(new uint64_t[(std::size_t(m_width) + 63) / 64]);
                m_listedBits.reset(new uint64_t[(std::size_t(m_width) + 63) / 64]);
            }
            std::fill_n(m_heads.get(), m_width, nullptr);
            std::fill_n(m_wholeBits.get(), (std::size_t(m_width) + 63) / 64, uint64_t(0));
            std::fill_n(m_listedBits.get(), (std::size_t(m_width) + 63) / 64, uint64_t(0));
            m_listsInUse = true;
            m_shortRowsReady = false;
        }
        if (!m_heads[std::size_t(i)]) {
            m_heads[std::size_t(i)] = m_pool->Allocate(mask, colour);
            MarkListed(i);
        } else {
            ClipAndAdd(i, mask, colour);
        }
        return;
    }
    const bool whole = mask.IsFull();
    mask.SetTransparancy(colour.m_alpha);
    if (mask.IsEmpty())
        return;
    const float f = whole ? float(SR_SamplingMask::DitherLevel(colour.m_alpha)) / 256.0f : mask.Coverage();
    if (!(f > 0.0f))
        return;
    SR_SubPixel& pixel = m_pixels[std::size_t(i)];
    pixel.m_colour = MulAdd(pixel.m_colour, f / colour.m_alpha, colour);
    pixel.m_mask.Add(mask);
}

void SR_Sampling::ClipAndAdd(int i, SR_SamplingMask& mask, const SR_Colour& colour)
{
    // Each region the new colour overlaps splits into the overlap, which lies
    // behind the region's colour, and the rest; a region wholly overlapped
    // changes in place. Regions emptied earlier are unlinked on the way: they
    // add nothing anywhere.
    SR_TransparencySubPixel** link = &m_heads[std::size_t(i)];
    while (SR_TransparencySubPixel* t = *link) {
        if (t->m_mask.IsEmpty()) {
            *link = t->m_next;
            continue;
        }
        SR_SamplingMask overlap = mask;
        overlap.Intersect(t->m_mask);
        if (!overlap.NormalizeEmpty()) {
            const SR_Colour behind = SR_Behind(t->m_colour, colour);
            SR_SamplingMask rest = t->m_mask;
            rest.ClipWith(overlap);
            if (rest.IsEmpty() || rest.NoBitSet()) {
                t->m_mask = overlap;
                t->m_colour = behind;
            } else {
                t->m_mask = rest;
                SR_TransparencySubPixel* n = m_pool->Allocate(overlap, behind);
                n->m_next = t->m_next;
                t->m_next = n;
                t = n;
            }
            mask.ClipWith(overlap);
            if (mask.NormalizeEmpty())
                return;
        }
        link = &t->m_next;
    }
    *link = m_pool->Allocate(mask, colour);
}

void SR_Sampling::AddWholeOverRegions(SR_TransparencySubPixel*& head, SR_SamplingMask& mask, const SR_Colour& colour)
{
    // As ClipAndAdd: emptied regions are unlinked, a region without bits is
    // left as it is, the rest lie behind the region's colour. The regions
    // of a pixel are disjoint, so each one's overlap with what is left of
    // the mask is the whole region.
    SR_TransparencySubPixel** link = &head;
    bool clipped = false;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    __m128i u0 = zero, u1 = zero;
#else
    uint32_t u[8] = {};
#endif
    while (SR_TransparencySubPixel* t = *link) {
        if (t->m_mask.IsEmpty()) {
            *link = t->m_next;
            continue;
        }
        // A pixel's regions never overlap: a full one is the only one
        // with bits.
        if (t->m_mask.IsFull()) {
            t->m_colour = SR_Behind(t->m_colour, colour);
            return;
        }
#if defined(__SSE2__)
        const __m128i w0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t->m_mask.m_words));
        const __m128i w1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t->m_mask.m_words + 4));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_or_si128(w0, w1), zero)) != 0xFFFF) {
            t->m_colour = SR_Behind(t->m_colour, colour);
            u0 = _mm_or_si128(u0, w0);
            u1 = _mm_or_si128(u1, w1);
            clipped = true;
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(u0, u1), _mm_set1_epi32(-1))) == 0xFFFF)
                return;
        }
#else
        if (!t->m_mask.NoBitSet()) {
            t->m_colour = SR_Behind(t->m_colour, colour);
            uint32_t all = 0xFFFFFFFFu;
            for (int w = 0; w < 8; ++w)
                all &= u[w] |= t->m_mask.m_words[w];
            clipped = true;
            if (all == 0xFFFFFFFFu)
                return;
        }
#endif
        link = &t->m_next;
    }
    if (clipped) {
        mask.m_state = SR_SamplingMask::kPartial;
#if defined(__SSE2__)
        const __m128i ones = _mm_set1_epi32(-1);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(mask.m_words), _mm_xor_si128(u0, ones));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(mask.m_words + 4), _mm_xor_si128(u1, ones));
#else
        for (int w = 0; w < 8; ++w)
            mask.m_words[w] = ~u[w];
#endif
    }
    *link = m_pool->Allocate(mask, colour);
}

bool SR_Sampling::FullFromPrefix()
{
    while (m_fullPrefix < m_width) {
        if (!m_pixels[std::size_t(m_fullPrefix)].m_mask.NormalizeFull())
            return false;
        ++m_fullPrefix;
    }
    m_rowFull = true;
    return true;
}

void SR_Sampling::ClipWithClippingPlane(int i, SR_SamplingMask& mask) const
{
    for (const SR_MaskLine* line : m_clipMasks) {
        if (i < line->First() || i > line->Last()) {
            mask.SetEmpty();
            return;
        }
        mask.ClipWith((*line)[i]);
    }
}

void SR_Sampling::SetFlattenActive(bool on)
{
    if (on)
        for (int i = 0; i < m_width; ++i)
            m_flattenMasks[std::size_t(i)].SetEmpty();
    m_flattenActive = on;
    m_shortRowsReady = m_shortRowsWide && !m_flattenActive && !m_listsInUse;
}

SR_Colour SR_Sampling::ColourOf(int i) const
{
    const SR_SubPixel& pixel = m_pixels[std::size_t(i)];
    SR_Colour colour = pixel.m_colour;
    if (!m_listsInUse || !m_heads[std::size_t(i)] || AllBits(pixel.m_mask))
        return colour;
    for (const SR_TransparencySubPixel* t = m_heads[std::size_t(i)]; t; t = t->m_next) {
        const float f = t->m_mask.Coverage();
        if (f > 0.0f)
            colour = MulAdd(colour, f, t->m_colour);
    }
    return colour;
}

#if defined(__SSE2__)
namespace {

// SR_ClampValue<unsigned char> of each lane, as 32-bit lanes.
inline __m128i ClampToBytes(__m128 x)
{
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128i scaled = _mm_cvttps_epi32(_mm_mul_ps(x, _mm_set1_ps(255.0f)));
    const __m128i above = _mm_castps_si128(_mm_cmpge_ps(x, one));
    const __m128i inside = _mm_castps_si128(_mm_cmpgt_ps(x, _mm_setzero_ps()));
    const __m128i value = _mm_and_si128(scaled, inside);
    return _mm_or_si128(_mm_andnot_si128(above, value), _mm_and_si128(above, _mm_set1_epi32(255)));
}

// The blue, green and red lanes written at their offsets.
inline void StoreChannels(__m128i lanes, unsigned char* pixel, uint8_t red, uint8_t green, uint8_t blue)
{
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(lanes, lanes), lanes);
    const uint32_t word = uint32_t(_mm_cvtsi128_si32(bytes));
    pixel[blue] = uint8_t(word);
    pixel[green] = uint8_t(word >> 8);
    pixel[red] = uint8_t(word >> 16);
}

// Source over: the colour (alpha between 0 and 1) over the pixel's channels.
void ComposePixel(const SR_Colour& c, unsigned char* pixel, uint8_t red, uint8_t green, uint8_t blue)
{
    const unsigned char old[4] = {pixel[blue], pixel[green], pixel[red], 0};
    const __m128 keep = _mm_set1_ps(1.0f - c.m_alpha);
    const __m128 mixed = _mm_add_ps(_mm_mul_ps(__m128(SR_LanesOfBytes(old)), keep), _mm_loadu_ps(&c.m_blue));
    StoreChannels(ClampToBytes(_mm_div_ps(mixed, _mm_set1_ps(255.0f))), pixel, red, green, blue);
}

// ComposePixel of a pixel whose blue, green and red are the word's first
// three bytes (the fourth kept).
inline uint32_t ComposeWord(const SR_Colour& c, uint32_t word)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i old = _mm_cvtsi32_si128(int32_t(word & 0x00FFFFFFu));
    const __m128 lanes = _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(old, zero), zero));
    const __m128 mixed = _mm_add_ps(_mm_mul_ps(lanes, _mm_set1_ps(1.0f - c.m_alpha)), _mm_loadu_ps(&c.m_blue));
    const __m128i channels = ClampToBytes(_mm_div_ps(mixed, _mm_set1_ps(255.0f)));
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(channels, channels), channels);
    return (word & 0xFF000000u) | (uint32_t(_mm_cvtsi128_si32(bytes)) & 0x00FFFFFFu);
}

} // namespace

// A row of transparent regions asks every pixel its colour: inlined, with
// the regions' areas counted in line where the processor has a population
// count.
[[gnu::flatten]] void SR_Sampling::ComposeBytes(
    unsigned char* row, int pixelSize, uint8_t red, uint8_t green, uint8_t blue) const
{
#if defined(__x86_64__) || defined(__i386__)
    if (m_listsInUse && s_hasPopcount) {
        if (SR_UseAvx2())
            ComposeBytesCountingWide(row, pixelSize, red, green, blue);
        else
            ComposeBytesCounting(row, pixelSize, red, green, blue);
        return;
    }
#endif
    ComposeBytesWith<false>(row, pixelSize, red, green, blue);
}

#if defined(__x86_64__) || defined(__i386__)
void SR_Sampling::ComposeBytesCounting(
    unsigned char* row, int pixelSize, uint8_t red, uint8_t green, uint8_t blue) const
{
    ComposeBytesWith<true>(row, pixelSize, red, green, blue);
}

void SR_Sampling::ComposeBytesCountingWide(
    unsigned char* row, int pixelSize, uint8_t red, uint8_t green, uint8_t blue) const
{
    ComposeBytesWith<true>(row, pixelSize, red, green, blue);
}
#endif

template <bool kCounting> [[gnu::always_inline]] inline SR_Colour SR_Sampling::ColourWith(int i) const
{
    if constexpr (!kCounting) {
        return ColourOf(i);
    } else {
        // ColourOf, a partial region's Coverage() counted here.
        const SR_SubPixel& pixel = m_pixels[std::size_t(i)];
        SR_Colour colour = pixel.m_colour;
        if (!m_listsInUse || !m_heads[std::size_t(i)] || AllBits(pixel.m_mask))
            return colour;
        for (const SR_TransparencySubPixel* t = m_heads[std::size_t(i)]; t; t = t->m_next) {
            float f;
            if (t->m_mask.IsFull()) {
                f = 1.0f;
            } else if (t->m_mask.IsEmpty()) {
                continue;
            } else {
                // Each word counted straight from the mask.
                const auto count = [words = t->m_mask.m_words](int at) {
                    uint64_t v;
                    std::memcpy(&v, words + at, sizeof v);
                    return __builtin_popcountll(v);
                };
                f = float(count(0) + count(2) + count(4) + count(6)) / 256.0f;
            }
            if (f > 0.0f)
                colour = MulAdd(colour, f, t->m_colour);
        }
        return colour;
    }
}

[[gnu::target("avx2")]] void SR_Sampling::ComposeWordsWide(unsigned char* row) const
{
    // As ComposeBytesWith without lists; a blended pixel waits for the next
    // one and the two are worked out together, lane for lane as ComposeWord.
    const __m128 scale = _mm_set1_ps(255.0f);
    __m128i lastColour = _mm_set1_epi32(-1);
    uint32_t lastWord = 0;
    const int width = m_width;
    const SR_SubPixel* const subs = m_pixels.get();
    const SR_Colour* waiting = nullptr;
    unsigned char* waitingPixel = nullptr;
    uint32_t waitingWord = 0;
    for (int i = 0; i < width; ++i) {
        unsigned char* pixel = row + std::size_t(i) * 4u;
        const SR_SubPixel& sub = subs[std::size_t(i)];
        const SR_Colour* c = &sub.m_colour;
        const bool copy = sub.m_mask.IsFull() || c->m_alpha >= 1.0f;
        if (!copy && !(c->m_alpha > 0.0f))
            continue;
        uint32_t word;
        std::memcpy(&word, pixel, sizeof word);
        if (copy) {
            const __m128i bits = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&c->m_blue));
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(bits, lastColour)) != 0xFFFF) {
                lastColour = bits;
                const __m128i bytes = ClampToBytes(_mm_div_ps(_mm_castsi128_ps(bits), scale));
                const __m128i packed = _mm_packus_epi16(_mm_packs_epi32(bytes, bytes), bytes);
                lastWord = uint32_t(_mm_cvtsi128_si32(packed)) & 0x00FFFFFFu;
            }
            word = (word & 0xFF000000u) | lastWord;
            std::memcpy(pixel, &word, sizeof word);
            continue;
        }
        if (!waiting) {
            waiting = c;
            waitingPixel = pixel;
            waitingWord = word;
            continue;
        }
        const __m128i olds
            = _mm_cvtsi64_si128(int64_t(uint64_t(waitingWord & 0x00FFFFFFu) | uint64_t(word & 0x00FFFFFFu) << 32));
        const __m256 lanes = _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(olds));
        const __m256 keep = _mm256_set_m128(_mm_set1_ps(1.0f - c->m_alpha), _mm_set1_ps(1.0f - waiting->m_alpha));
        const __m256 colours = _mm256_set_m128(_mm_loadu_ps(&c->m_blue), _mm_loadu_ps(&waiting->m_blue));
        const __m256 mixed = _mm256_add_ps(_mm256_mul_ps(lanes, keep), colours);
        // ClampToBytes of both.
        const __m256 x = _mm256_div_ps(mixed, _mm256_set1_ps(255.0f));
        const __m256i scaled = _mm256_cvttps_epi32(_mm256_mul_ps(x, _mm256_set1_ps(255.0f)));
        const __m256i above = _mm256_castps_si256(_mm256_cmp_ps(x, _mm256_set1_ps(1.0f), _CMP_GE_OQ));
        const __m256i inside = _mm256_castps_si256(_mm256_cmp_ps(x, _mm256_setzero_ps(), _CMP_GT_OQ));
        const __m256i value = _mm256_and_si256(scaled, inside);
        const __m256i channels
            = _mm256_or_si256(_mm256_andnot_si256(above, value), _mm256_and_si256(above, _mm256_set1_epi32(255)));
        const __m256i bytes = _mm256_packus_epi16(_mm256_packs_epi32(channels, channels), channels);
        const uint32_t first = (waitingWord & 0xFF000000u) | (uint32_t(_mm256_cvtsi256_si32(bytes)) & 0x00FFFFFFu);
        const uint32_t second
            = (word & 0xFF000000u) | (uint32_t(_mm_cvtsi128_si32(_mm256_extracti128_si256(bytes, 1))) & 0x00FFFFFFu);
        std::memcpy(waitingPixel, &first, sizeof first);
        std::memcpy(pixel, &second, sizeof second);
        waiting = nullptr;
    }
    if (waiting) {
        const uint32_t word = ComposeWord(*waiting, waitingWord);
        std::memcpy(waitingPixel, &word, sizeof word);
    }
}

[[gnu::target("avx2")]] void SR_Sampling::ComposeWordsEvenly(unsigned char* row) const
{
    // A copied pixel is a blended one that keeps nothing of the word below
    // (a byte times 0 is 0, and 0 + c is c) and one left alone keeps its
    // word: every pixel takes ComposeWord's arithmetic, lane for lane, and
    // the word is chosen after.
    const int width = m_width;
    const SR_SubPixel* const subs = m_pixels.get();
    const __m256 one = _mm256_set1_ps(1.0f), zero = _mm256_setzero_ps(), scale = _mm256_set1_ps(255.0f);
    // Each word's fourth byte stays.
    const __m256i fourth = _mm256_setr_epi32(0, 0, 0, -1, 0, 0, 0, -1);
    const __m256i firstDwords = _mm256_setr_epi32(0, 4, 0, 4, 0, 4, 0, 4);
    // Pixels i and i + 1 (i itself again for a last pixel alone).
    const auto two = [&](int i, int next) __attribute__((target("avx2"), always_inline))
    {
        const SR_SubPixel& a = subs[std::size_t(i)];
        const SR_SubPixel& b = subs[std::size_t(next)];
        const __m256 colours = _mm256_set_m128(_mm_loadu_ps(&b.m_colour.m_blue), _mm_loadu_ps(&a.m_colour.m_blue));
        const __m256i states = _mm256_set_m128i(_mm_set1_epi32(b.m_mask.m_state), _mm_set1_epi32(a.m_mask.m_state));
        // A full pixel is copied whatever its alpha: as alpha 1.
        const __m256 alpha = _mm256_blendv_ps(_mm256_permute_ps(colours, 0xFF), one,
            _mm256_castsi256_ps(_mm256_cmpeq_epi32(states, _mm256_set1_epi32(SR_SamplingMask::kFull))));
        const __m256 copy = _mm256_cmp_ps(alpha, one, _CMP_GE_OQ);
        const __m256 alone = _mm256_cmp_ps(alpha, zero, _CMP_NGT_UQ);
        const __m256 keep = _mm256_andnot_ps(copy, _mm256_sub_ps(one, alpha));
        // A last pixel alone reads its own word only: the row ends there.
        uint64_t words;
        if (next != i) {
            std::memcpy(&words, row + std::size_t(i) * 4u, sizeof words);
        } else {
            uint32_t word;
            std::memcpy(&word, row + std::size_t(i) * 4u, sizeof word);
            words = uint64_t(word) * 0x100000001u;
        }
        const __m256i below = _mm256_cvtepu8_epi32(_mm_cvtsi64_si128(int64_t(words)));
        const __m256 mixed = _mm256_add_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(below), keep), colours);
        // ClampToBytes of both.
        const __m256 x = _mm256_div_ps(mixed, scale);
        const __m256i scaled = _mm256_cvttps_epi32(_mm256_mul_ps(x, scale));
        const __m256i above = _mm256_castps_si256(_mm256_cmp_ps(x, one, _CMP_GE_OQ));
        const __m256i inside = _mm256_castps_si256(_mm256_cmp_ps(x, zero, _CMP_GT_OQ));
        const __m256i value = _mm256_and_si256(scaled, inside);
        const __m256i channels
            = _mm256_or_si256(_mm256_andnot_si256(above, value), _mm256_and_si256(above, _mm256_set1_epi32(255)));
        const __m256i kept = _mm256_blendv_epi8(channels, below, _mm256_or_si256(_mm256_castps_si256(alone), fourth));
        const __m256i bytes = _mm256_packus_epi16(_mm256_packs_epi32(kept, kept), kept);
        return _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(bytes, firstDwords));
    };
    int i = 0;
    for (; i + 1 < width; i += 2)
        _mm_storel_epi64(reinterpret_cast<__m128i*>(row + std::size_t(i) * 4u), two(i, i + 1));
    if (i < width) {
        const uint32_t word = uint32_t(_mm_cvtsi128_si32(two(i, i)));
        std::memcpy(row + std::size_t(i) * 4u, &word, sizeof word);
    }
}

template <bool kCounting>
[[gnu::always_inline]] inline void SR_Sampling::ComposeBytesWith(
    unsigned char* row, int pixelSize, uint8_t red, uint8_t green, uint8_t blue) const
{
    const __m128 scale = _mm_set1_ps(255.0f);
    // The colour copied last (bit for bit) and its bytes: a run of one
    // colour is converted once.
    __m128i lastColour = _mm_set1_epi32(-1);
    __m128i lastBytes = ClampToBytes(_mm_div_ps(_mm_castsi128_ps(lastColour), scale));
    if (pixelSize == 4 && blue == 0 && green == 1 && red == 2) {
        // Dithered rows blend most of their pixels: two at a time pays there.
        if (!m_exact && !m_listsInUse && SR_UseAvx2()) {
            ComposeWordsWide(row);
            return;
        }
        // A small polygon's row every eight pixels or closer.
        constexpr int kCloseRows = 8;
        if (!m_listsInUse && m_shortRows * kCloseRows >= m_width && SR_UseAvx2()) {
            ComposeWordsEvenly(row);
            return;
        }
        // Blue, green and red in the first three bytes of each pixel: each
        // pixel is read and written as one word that keeps its fourth byte.
        uint32_t lastWord = 0;
        // The colour composed last over which word, and what it gave: inside
        // a shape transparent regions give the same colour over the same
        // background pixel after pixel.
        __m128i lastMixed = _mm_set1_epi32(-1);
        uint32_t lastUnder = 0, lastOver = 0;
        // The colours of the last pixel of one whole region (none yet: no
        // colour's bits are all ones), the word under it and what it gave.
        __m128i aloneRegion = _mm_set1_epi32(-1), alonePixel = aloneRegion;
        uint32_t aloneUnder = 0, aloneOver = 0;
        // A pixel's colour, and whether it is copied; rows without transparent
        // regions have their own loop.
        // The members in locals: a store through `row` may alias anything,
        // so they would be read again after every pixel.
        const int width = m_width;
        const SR_SubPixel* const subs = m_pixels.get();
        SR_TransparencySubPixel* const* const heads = m_heads.get();
        // A listed pixel's colour: set before each use, made once.
        SR_Colour listed;
        // Pixel i; with `known` it has one whole region and no coverage of
        // its own.
        const auto one = [&](int i, auto lists, auto known) {
            unsigned char* pixel = row + std::size_t(i) * 4u;
            const SR_SubPixel& sub = subs[std::size_t(i)];
            const SR_Colour* c = &sub.m_colour;
            bool copy = !lists && sub.m_mask.IsFull();
            // A pixel of one whole region and no coverage of its own:
            // its colour is the pixel's and the region's (as ColourOf).
            // Over the same word it gives what the last such pixel gave
            // when both colours are the same, bit for bit.
            bool alone = false;
            __m128i regionBits, pixelBits;
            if (known || (lists && heads[std::size_t(i)])) {
                const SR_TransparencySubPixel* head = heads[std::size_t(i)];
                if (known || (!head->m_next && head->m_mask.IsFull() && sub.m_mask.IsEmpty())) {
                    uint32_t under;
                    std::memcpy(&under, pixel, sizeof under);
                    regionBits = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&head->m_colour.m_blue));
                    pixelBits = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&sub.m_colour.m_blue));
                    if (under == aloneUnder
                        && _mm_movemask_epi8(_mm_and_si128(
                               _mm_cmpeq_epi32(regionBits, aloneRegion), _mm_cmpeq_epi32(pixelBits, alonePixel)))
                            == 0xFFFF) {
                        std::memcpy(pixel, &aloneOver, sizeof aloneOver);
                        return;
                    }
                    alone = true;
                    aloneUnder = under;
                    listed = MulAdd(sub.m_colour, 1.0f, head->m_colour);
                } else {
                    listed = ColourWith<kCounting>(i);
                }
                c = &listed;
            }
            copy = copy || c->m_alpha >= 1.0f;
            if (!copy && !(c->m_alpha > 0.0f)) {
                if (alone) {
                    aloneRegion = regionBits;
                    alonePixel = pixelBits;
                    aloneOver = aloneUnder;
                }
                return;
            }
            uint32_t word;
            std::memcpy(&word, pixel, sizeof word);
            if (copy) {
                const __m128i bits = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&c->m_blue));
                if (_mm_movemask_epi8(_mm_cmpeq_epi32(bits, lastColour)) != 0xFFFF) {
                    lastColour = bits;
                    lastBytes = ClampToBytes(_mm_div_ps(_mm_castsi128_ps(bits), scale));
                    const __m128i packed = _mm_packus_epi16(_mm_packs_epi32(lastBytes, lastBytes), lastBytes);
                    lastWord = uint32_t(_mm_cvtsi128_si32(packed)) & 0x00FFFFFFu;
                }
                word = (word & 0xFF000000u) | lastWord;
            } else if (lists) {
                const __m128i bits = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&c->m_blue));
                if (word != lastUnder || _mm_movemask_epi8(_mm_cmpeq_epi32(bits, lastMixed)) != 0xFFFF) {
                    lastMixed = bits;
                    lastUnder = word;
                    lastOver = ComposeWord(*c, word);
                }
                word = lastOver;
            } else {
                word = ComposeWord(*c, word);
            }
            std::memcpy(pixel, &word, sizeof word);
            if (alone) {
                aloneRegion = regionBits;
                alonePixel = pixelBits;
                aloneOver = word;
            }
        };
        if (m_listsInUse) {
            // The pixels known to hold one whole region alone first, then
            // the others: each pixel's result is its own.
            const uint64_t* const wholeBits = m_wholeBits.get();
            for (int base = 0; base < width; base += 64) {
                const uint64_t whole = wholeBits[std::size_t(base) >> 6];
                for (uint64_t bits = whole; bits; bits &= bits - 1)
                    one(base + __builtin_ctzll(bits), std::true_type(), std::true_type());
                uint64_t others = ~whole;
                if (width - base < 64)
                    others &= ~(~uint64_t(0) << (width - base));
                for (; others; others &= others - 1)
                    one(base + __builtin_ctzll(others), std::true_type(), std::false_type());
            }
        } else {
            for (int i = 0; i < width; ++i)
                one(i, std::false_type(), std::false_type());
        }
        return;
    }
    for (int i = 0; i < m_width; ++i) {
        unsigned char* pixel = row + std::size_t(i) * std::size_t(pixelSize);
        const SR_SubPixel& sub = m_pixels[std::size_t(i)];
        const SR_Colour c = m_listsInUse ? ColourWith<kCounting>(i) : sub.m_colour;
        const bool copy = !m_listsInUse && sub.m_mask.IsFull();
        if (copy || c.m_alpha >= 1.0f) {
            const __m128i bits = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&c.m_blue));
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(bits, lastColour)) != 0xFFFF) {
                lastColour = bits;
                lastBytes = ClampToBytes(_mm_div_ps(_mm_castsi128_ps(bits), scale));
            }
            StoreChannels(lastBytes, pixel, red, green, blue);
        } else if (c.m_alpha > 0.0f) {
            ComposePixel(c, pixel, red, green, blue);
        }
    }
}
#endif
