#pragma once

#include "SR_Colour.h"
#include "SR_Lanes.h"
#include "SR_MaskLine.h"
#include "SR_Options.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

// `colour` seen through the transparent `front`.
inline SR_Colour SR_Behind(const SR_Colour& front, const SR_Colour& colour)
{
    // The alpha lane is front.m_alpha + keep x colour.m_alpha like the
    // others (a product is the same either way round).
    const float keep = 1.0f - front.m_alpha;
    const SR_Lanes lanes = SR_LanesOf(front) + SR_LanesOf(colour) * keep;
    SR_Colour out;
    SR_StoreLanes(lanes, out);
    return out;
}

// One pixel of the row: the sub-samples covered by opaque colour so far and
// the premultiplied colour gathered (coverage x colour, summed).
struct SR_SubPixel
{
    SR_SamplingMask m_mask;
    SR_Colour m_colour;

    void Reset()
    {
        m_colour = SR_Colour();
        m_mask.SetEmpty();
    }
    void Add(const SR_SamplingMask& mask, const SR_Colour& colour);
};

// A region of a pixel covered by transparent colour only.
struct SR_TransparencySubPixel
{
    SR_SamplingMask m_mask;
    SR_TransparencySubPixel* m_next = nullptr;
    SR_Colour m_colour;
};

// Blocks of transparent sub-pixels for one image, emptied per row in one step.
class SR_TSP_MemoryPool
{
public:
    explicit SR_TSP_MemoryPool(int blockSize);
    ~SR_TSP_MemoryPool();
    SR_TSP_MemoryPool(const SR_TSP_MemoryPool&) = delete;
    SR_TSP_MemoryPool& operator=(const SR_TSP_MemoryPool&) = delete;

    SR_TransparencySubPixel* Allocate(const SR_SamplingMask& mask, const SR_Colour& colour);
    // Gives back the slot allocated last.
    void GiveBack() { --m_current->m_used; }
    // The free slots of the current block (of the next one when it is
    // full), at least one; `count` is set to their number. Nothing is
    // allocated until Took(n) marks the first n of them used, which must
    // come before any other allocation.
    SR_TransparencySubPixel* FreeSlots(uint32_t& count)
    {
        if (m_current->m_used == m_blockSize) {
            if (!m_current->m_next)
                m_current->m_next = NewBlock();
            m_current = m_current->m_next;
        }
        count = m_blockSize - m_current->m_used;
        return &m_current->m_slots[m_current->m_used];
    }
    void Took(uint32_t n) { m_current->m_used += n; }
    // Every block empty, the first one current.
    void Reset();
    std::size_t BlockCount() const;

private:
    struct Block
    {
        Block* m_next = nullptr;
        // As wide as the block size may be: a 16-bit count would wrap for a
        // canvas 65,536 pixels wide.
        uint32_t m_used = 0;
        std::unique_ptr<SR_TransparencySubPixel[]> m_slots;
    };
    Block* NewBlock();

    uint32_t m_blockSize;
    Block* m_first = nullptr;
    Block* m_current = nullptr;
};

// The state of the row being rendered.
class SR_Sampling
{
public:
    SR_Sampling(int width, int row, bool exact, bool antialias, SR_TSP_MemoryPool* pool);
    ~SR_Sampling();
    SR_Sampling(const SR_Sampling&) = delete;
    SR_Sampling& operator=(const SR_Sampling&) = delete;

    void Reset(int row);
    int Width() const { return m_width; }
    int Row() const { return m_row; }
    bool IsAntiAliased() const { return m_antialias; }

    void AddNoAlpha(int i, SR_SamplingMask& mask, const SR_Colour& colour)
    {
        m_ownCoverage = true;
        SR_SubPixel& pixel = m_pixels[std::size_t(i)];
        if (mask.IsEmpty() || pixel.m_mask.IsFull())
            return;
        // A full mask over a free pixel, without groups or transparent
        // regions: it takes the colour, as the general path gives.
        if (mask.IsFull() && pixel.m_mask.IsEmpty() && !m_flattenActive && !(m_listsInUse && m_heads[std::size_t(i)])) {
            pixel.m_colour = colour;
            pixel.m_mask.SetFull();
            MarkCovered(i);
            m_nothingAdded = false;
            return;
        }
        AddNoAlphaPartly(i, mask, colour);
    }
    void AddWithAlpha(int i, SR_SamplingMask& mask, const SR_Colour& colour)
    {
        NoteOwnCoverage(colour);
        // A full mask of a transparent colour over a pixel whose one region
        // covers it whole, as inside overlapping regions: the region takes
        // the colour behind it (as the general path gives).
        if (m_listsInUse && mask.IsFull() && colour.m_alpha > 0.0f && colour.m_alpha < 1.0f && !m_flattenActive) {
            SR_TransparencySubPixel* head = m_heads[std::size_t(i)];
            if (head && head->m_mask.IsFull() && m_pixels[std::size_t(i)].m_mask.IsEmpty()) {
                head->m_colour = SR_Behind(head->m_colour, colour);
                mask.SetEmpty();
                m_nothingAdded = false;
                return;
            }
        }
        AddWithAlphaPartly(i, mask, colour);
    }
    // AddNoAlpha(p, line[p], colour) for every pixel p from `first` to
    // `last` not known to be covered whose mask in `line` is not empty (or
    // whose interior bit is set: a full mask), a word of covered bits at a
    // time. Without groups or transparent regions it also empties the mask
    // of every such pixel and answers true. The interior bits are cleared.
    // Inline: a small polygon's short row goes straight to its way, without
    // a call of its own (thumbnails add hundreds of thousands of such rows).
    bool AddNoAlphaLine(SR_MaskLine& line, int first, int last, const SR_Colour& colour)
    {
        m_ownCoverage = true;
        first = std::max(first, 0);
        last = std::min(last, m_width - 1);
        if (first > last)
            return true;
#if defined(__x86_64__) || defined(__i386__)
        // A small polygon's row (as in thumbnails, many layers deep) comes
        // over pixels in every state at random, where a branch a pixel
        // mispredicts; strokes and longer rows mostly come over free pixels,
        // where those branches hold and cost less than the arithmetic.
        constexpr int kShortRow = 16;
        if (m_shortRowsReady && &line == &m_polygonLine && last - first < kShortRow) {
            ++m_shortRows;
            AddNoAlphaFreeWide(line, first, last, colour);
            return true;
        }
#endif
        return AddNoAlphaLineAny(line, first, last, colour);
    }
    // AddWithAlpha(p, line[p], colour) for every pixel p from `first` to
    // `last` not known to be covered whose mask in `line` is not empty (or
    // whose interior bit is set: a full mask), in order. Outside groups and
    // for a transparent colour it also empties the mask of every such pixel
    // and answers true. The interior bits are cleared.
    bool AddWithAlphaLine(SR_MaskLine& line, int first, int last, const SR_Colour& colour);
    // Whether every pixel of the row is covered.
    bool Full()
    {
        if (m_nothingAdded)
            return false;
        if (m_rowFull)
            return true;
        // An empty pixel ends the covered prefix at once.
        if (m_fullPrefix < m_width && m_pixels[std::size_t(m_fullPrefix)].m_mask.IsEmpty())
            return false;
        return FullFromPrefix();
    }
    bool IsCovered(int i) const { return m_pixels[std::size_t(i)].m_mask.IsFull(); }
    // The first pixel from i on (up to the width) not known to be covered:
    // the pixels before it are covered, it may be too.
    int NextUncovered(int i) const
    {
        if (i >= m_width)
            return m_width;
        std::size_t word = std::size_t(i) >> 6;
        // The bits past the width are set: a free bit is a pixel of the row.
        uint64_t free = ~m_coveredBits[word] >> (i & 63);
        if (free)
            return i + __builtin_ctzll(free);
        const std::size_t words = (std::size_t(m_width) + 63) >> 6;
        while (++word < words)
            if ((free = ~m_coveredBits[word]) != 0)
                return int(word << 6) + __builtin_ctzll(free);
        return m_width;
    }

    // NextUncovered(first) > last for `first` <= `last` within the row:
    // within one word of covered bits a single test, the walks' common case.
    bool CoveredThrough(int first, int last) const
    {
        const std::size_t word = std::size_t(first) >> 6;
        if (word != (std::size_t(last) >> 6))
            return NextUncovered(first) > last;
        const uint64_t through = ~uint64_t(0) >> (63 - (last & 63));
        return ((~m_coveredBits[word] >> (first & 63)) & (through >> (first & 63))) == 0;
    }

    // f(p) for every pixel p from `first` to `last` (within the row) not
    // known to be covered, in order, a word of covered bits at a time; f must
    // not change which pixels are covered.
    template <class F> void ForEachUncovered(int first, int last, F&& f) const
    {
        ForEachUncoveredWord(first, last, [&f](std::size_t word, uint64_t free) {
            const int base = int(word << 6);
            for (; free; free &= free - 1)
                f(base + __builtin_ctzll(free));
        });
    }
    // f(word, bits) for every word of covered bits with pixels from `first`
    // to `last` (within the row) not known to be covered: their bits.
    template <class F> void ForEachUncoveredWord(int first, int last, F&& f) const
    {
        first = std::max(first, 0);
        last = std::min(last, m_width - 1);
        if (first > last)
            return;
        for (std::size_t word = std::size_t(first) >> 6; word <= std::size_t(last) >> 6; ++word)
            if (const uint64_t free = UncoveredBits(word, first, last))
                f(word, free);
    }
    // A polygon's opaque constant row may be laid down with interior bits
    // (SR_MaskLine::InteriorBits): no group, transparent region or stencil
    // to go through, coverage kept as it is.
    bool TakesInteriorBits() const { return !m_flattenActive && !m_listsInUse && m_antialias && m_clipMasks.empty(); }
    // So may a transparent constant row, for AddWithAlphaLine.
    bool TakesTransparentInteriorBits() const { return !m_flattenActive && m_antialias && m_clipMasks.empty(); }

    // The bits of word `word` (pixels 64 x word onwards) of the pixels from
    // `first` to `last` that are not known to be covered.
    uint64_t UncoveredBits(std::size_t word, int first, int last) const
    {
        const int base = int(word << 6);
        uint64_t free = ~m_coveredBits[word];
        if (base < first)
            free &= ~uint64_t(0) << (first - base);
        if (last - base < 63)
            free &= ~(~uint64_t(0) << (last - base + 1));
        return free;
    }

    void PushMask(const SR_MaskLine& line) { m_clipMasks.push_back(&line); }
    void PopMask() { m_clipMasks.pop_back(); }
    bool HasClipMasks() const { return !m_clipMasks.empty(); }
    void ClipWithClippingPlane(int i, SR_SamplingMask& mask) const;
    void SetFlattenActive(bool on);

    SR_MaskLine& PolygonLine() { return m_polygonLine; }
    SR_MaskLine& PolyLineLine() { return m_polyLineLine; }
    SR_WideMaskLine& WideLine() { return m_wideLine; }

    const SR_SubPixel& Pixel(int i) const { return m_pixels[std::size_t(i)]; }
    // The colour of pixel i with its transparent regions.
    SR_Colour ColourOf(int i) const;
    bool NothingAdded() const { return m_nothingAdded; }
    bool ListsInUse() const { return m_listsInUse; }

    static SR_TSP_MemoryPool* CreatePool(int blockSize) { return new SR_TSP_MemoryPool(blockSize); }
    static void DeletePool(SR_TSP_MemoryPool* pool) { delete pool; }

    // Writes the row: T is unsigned char for 8-bit channels, short for
    // 16-bit ones (0 to 32767).
    template <class T>
    void Compose(const SR_Options& options, T* row, int pixelSize, uint8_t red, uint8_t green, uint8_t blue,
        uint8_t alpha) const;

private:
    // Full() past its quick answers: the covered prefix walked on.
    bool FullFromPrefix();
    void MarkCovered(int i) { m_coveredBits[std::size_t(i) >> 6] |= uint64_t(1) << (i & 63); }
    // Compose into 8-bit channels without alpha output: the same arithmetic,
    // a pixel's channels at a time.
    void ComposeBytes(unsigned char* row, int pixelSize, uint8_t red, uint8_t green, uint8_t blue) const;
    template <bool kCounting>
    void ComposeBytesWith(unsigned char* row, int pixelSize, uint8_t red, uint8_t green, uint8_t blue) const;
#if defined(__x86_64__) || defined(__i386__)
    // ComposeBytes of a row with transparent regions, their areas counted
    // by the population count instruction.
    [[gnu::target("popcnt"), gnu::flatten]] void ComposeBytesCounting(
        unsigned char* row, int pixelSize, uint8_t red, uint8_t green, uint8_t blue) const;
    // The same in the three-operand encoding (AVX2), where the processor
    // has it: the same arithmetic, fewer register copies.
    [[gnu::target("avx2,popcnt"), gnu::flatten]] void ComposeBytesCountingWide(
        unsigned char* row, int pixelSize, uint8_t red, uint8_t green, uint8_t blue) const;
#endif
    // ColourOf, inlined; with kCounting a partial region's area is counted
    // in line (for callers compiled with a population count).
    template <bool kCounting> SR_Colour ColourWith(int i) const;
    void AddNoAlphaPartly(int i, SR_SamplingMask& mask, const SR_Colour& colour);
    void AddOpaqueAlone(int i, SR_SamplingMask& mask, const SR_Colour& colour);
    // AddOpaqueAlone of a mask that is not empty over a pixel that is not
    // full; with kCounting its sub-samples are counted in line (for callers
    // compiled with a population count).
    template <bool kCounting> void AddOpaqueOver(int i, SR_SamplingMask& mask, const SR_Colour& colour);
    // A line's pixels (first to last, within the row) one at a time: its
    // interior bits taken into masks, then `add(p, mask)` for each uncovered
    // pixel with coverage; the way of rows with groups or lists in use.
    template <typename Add> void AddEachPixel(SR_MaskLine& line, int first, int last, Add&& add);
    // AddNoAlphaLine past its short rows, `first` to `last` within the row.
    bool AddNoAlphaLineAny(SR_MaskLine& line, int first, int last, const SR_Colour& colour);
    // AddNoAlphaLine without groups or transparent regions, within the row.
    template <bool kCounting> void AddNoAlphaFree(SR_MaskLine& line, int first, int last, const SR_Colour& colour);
#if defined(__x86_64__) || defined(__i386__)
    // The same with partly covered pixels counted by the population count
    // instruction.
    [[gnu::target("popcnt"), gnu::flatten, gnu::noinline]] void AddNoAlphaFreeCounting(
        SR_MaskLine& line, int first, int last, const SR_Colour& colour);
    // The same with a pixel's words in one register (AVX2), every pixel
    // taken the same way, without a branch on its state or its mask's: for
    // short rows of small polygons, whose pixels come in every state;
    // `last` - `first` below 64.
    [[gnu::target("avx2,popcnt"), gnu::noinline]] void AddNoAlphaFreeWide(
        SR_MaskLine& line, int first, int last, const SR_Colour& colour);
#endif
#if defined(__x86_64__) || defined(__i386__)
    // AddWithAlphaLine's dithered pixels, dithered in registers
    // (SR_SamplingMask::DithersInRegisters). Never inlined: its caller is
    // compiled for any processor, and clang would otherwise pull these
    // instructions into it.
    [[gnu::target("ssse3,popcnt"), gnu::noinline]] void AddDitheredLineInRegisters(
        SR_MaskLine& line, int first, int last, const SR_Colour& colour);
    // The same with a mask's words in one register (AVX2), where the
    // processor has it.
    [[gnu::target("avx2,popcnt"), gnu::noinline]] void AddDitheredLineWide(
        SR_MaskLine& line, int first, int last, const SR_Colour& colour);
    // ComposeBytes of a row without transparent regions whose pixels hold
    // blue, green and red in their first three bytes, two blended pixels
    // in one register (AVX2).
    [[gnu::target("avx2"), gnu::noinline]] void ComposeWordsWide(unsigned char* row) const;
    // The same with every pixel taken one way, two to a register, the word
    // each gives chosen without a branch: for rows whose pixels come copied,
    // blended and left alone at random, as small shapes many layers deep
    // leave them (elsewhere the branches hold, and a run of one colour or
    // of pixels left alone costs less).
    [[gnu::target("avx2"), gnu::noinline]] void ComposeWordsEvenly(unsigned char* row) const;
    // (kept / 256) / alpha for kept from 0 to 256, kept for the alpha last
    // asked for.
    const float* DitherSharesOf(float alpha);
    // The words the dither pattern of `level` keeps for each dither order,
    // eight an order, gathered once for the level last asked for.
    [[gnu::target("ssse3")]] const uint32_t* DitherOrdersOf(int level);
#endif
    void AddWithAlphaPartly(int i, SR_SamplingMask& mask, const SR_Colour& colour);
    // AddWithAlphaLine's pixels with exact transparency, for a transparent
    // colour outside groups.
    void AddExactLine(SR_MaskLine& line, int first, int last, const SR_Colour& colour);
    // The body of AddExactLine and of its twin below.
    void AddExactLineBody(SR_MaskLine& line, int first, int last, const SR_Colour& colour);
#if defined(__x86_64__) || defined(__i386__)
    // The same in the three-operand encoding (AVX2), where the processor
    // has it: the same arithmetic, fewer register copies.
    [[gnu::target("avx2,popcnt"), gnu::noinline]] void AddExactLineWide(
        SR_MaskLine& line, int first, int last, const SR_Colour& colour);
#endif
    // A line pixel's exact transparent coverage, its mask emptied after.
    void AddExactEdge(int p, SR_SamplingMask& mask, const SR_Colour& colour);
    void AddOpaque(int i, SR_SamplingMask& mask, const SR_Colour& colour);
    void AddTransparent(int i, SR_SamplingMask& mask, const SR_Colour& colour);
    void ClipAndAdd(int i, SR_SamplingMask& mask, const SR_Colour& colour);
    // ClipAndAdd of a full `mask` over the regions from `head` on (a pixel
    // without opaque coverage): every region lies wholly under it, so each
    // changes in place; the union of their bits is kept in registers and
    // what it leaves becomes the last region. `mask` is left undefined.
    void AddWholeOverRegions(SR_TransparencySubPixel*& head, SR_SamplingMask& mask, const SR_Colour& colour);
    // Marks the pixel covered once its mask is full.
    void Added(int i)
    {
        if (m_pixels[std::size_t(i)].m_mask.NormalizeFull())
            MarkCovered(i);
        m_nothingAdded = false;
    }

    int m_width;
    int m_row;
    bool m_exact;
    bool m_antialias;
    // Whether short polygon rows take AddNoAlphaFreeWide: the processor's
    // answer and the renderer's AVX2 switch, asked at every reset.
    bool m_shortRowsWide = false;
    // m_shortRowsWide without a group open or transparent regions listed:
    // one test a row where the short rows go.
    bool m_shortRowsReady = false;
    // The short polygon rows added since the reset: where they come close
    // (small shapes many layers deep) the row's pixels come copied, blended
    // and left alone at random.
    int m_shortRows = 0;
    std::unique_ptr<SR_SubPixel[]> m_pixels;
    // One bit a pixel, set once the pixel is known to be covered; the bits
    // past the width are set.
    std::unique_ptr<uint64_t[]> m_coveredBits;
    // Every pixel not known to be covered, the bits past the width set.
    void ClearCoveredBits();
    SR_MaskLine m_polygonLine;
    SR_MaskLine m_polyLineLine;
    SR_WideMaskLine m_wideLine;
    bool m_listsInUse = false;
    std::unique_ptr<SR_TransparencySubPixel*[]> m_heads;
    // One bit a pixel while the lists are in use, set only where the pixel
    // has no coverage of its own and one region, a whole one: the pixels
    // whose bit is clear may be in that state too. Cleared when the lists
    // start, and for a pixel whenever it leaves the state.
    std::unique_ptr<uint64_t[]> m_wholeBits;
    // Whether a pixel of the row may have coverage of its own; while it is
    // false every pixel's mask is empty. An exact row gives pixels coverage
    // of their own only from opaque colour: its transparent colours go into
    // regions.
    bool m_ownCoverage = false;
    void NoteOwnCoverage(const SR_Colour& colour)
    {
        if (!m_exact || !(colour.m_alpha < 1.0f))
            m_ownCoverage = true;
    }
    // One bit a pixel while the lists are in use, clear only where the
    // pixel has no region: set when its first region is made, cleared when
    // the lists start.
    std::unique_ptr<uint64_t[]> m_listedBits;
    void MarkListed(int i) { m_listedBits[std::size_t(i) >> 6] |= uint64_t(1) << (i & 63); }
    void NotWhole(int i) { m_wholeBits[std::size_t(i) >> 6] &= ~(uint64_t(1) << (i & 63)); }
    void MarkWhole(int i) { m_wholeBits[std::size_t(i) >> 6] |= uint64_t(1) << (i & 63); }
    SR_TSP_MemoryPool* m_pool;
    std::vector<const SR_MaskLine*> m_clipMasks;
    bool m_rowFull = false;
    // Pixels below this index are full: a pixel's mask only grows within a
    // row, so Full() goes on from where it stopped.
    int m_fullPrefix = 0;
    bool m_nothingAdded = true;
    bool m_flattenActive = false;
    std::unique_ptr<SR_SamplingMask[]> m_flattenMasks;
    // DitherOrdersOf's table and its level (-1 before the first).
    std::unique_ptr<uint32_t[]> m_ditherOrders;
    int m_ditherOrdersLevel = -1;
    // (kept / 256) / alpha for every number of sub-samples kept, 0 to 256,
    // the share of a dithered colour; for the alpha of these bits.
    float m_ditherShares[257];
    uint32_t m_ditherSharesAlpha = 0;
};

// Colour writing into the channels of one pixel.
template <class T> T SR_ClampValue(float x);
template <> inline unsigned char SR_ClampValue<unsigned char>(float x)
{
    return x >= 1.0f ? 255 : (x > 0.0f ? (unsigned char)(int(x * 255.0f)) : 0);
}
template <> inline short SR_ClampValue<short>(float x)
{
    return x >= 1.0f ? 32767 : (x > 0.0f ? short(int(x * 32767.0f)) : 0);
}
template <class T> inline float SR_ChannelTo255(T v)
{
    if constexpr (sizeof(T) == 1)
        return float(v);
    else
        return float(v) * 255.0f / 32767.0f;
}
template <class T> inline constexpr T SR_ChannelMax = sizeof(T) == 1 ? T(255) : T(32767);

template <class T>
void SR_Sampling::Compose(
    const SR_Options& options, T* row, int pixelSize, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) const
{
    if (m_nothingAdded)
        return;
    const bool withAlpha = pixelSize != 3 && options.m_alphaOutput;
#if defined(__SSE2__)
    if constexpr (sizeof(T) == 1)
        if (!withAlpha) {
            ComposeBytes(reinterpret_cast<unsigned char*>(row), pixelSize, red, green, blue);
            return;
        }
#endif
    for (int i = 0; i < m_width; ++i) {
        T* pixel = row + std::size_t(i) * std::size_t(pixelSize);
        const SR_Colour c = ColourOf(i);
        if (withAlpha) {
            if (c.m_alpha <= 0.0f) {
                pixel[alpha] = 0;
            } else if (c.m_alpha >= 1.0f) {
                pixel[red] = SR_ClampValue<T>(c.m_red / 255.0f);
                pixel[green] = SR_ClampValue<T>(c.m_green / 255.0f);
                pixel[blue] = SR_ClampValue<T>(c.m_blue / 255.0f);
                pixel[alpha] = SR_ChannelMax<T>;
            } else {
                pixel[alpha] = SR_ClampValue<T>(c.m_alpha);
                pixel[red] = SR_ClampValue<T>(c.m_red / c.m_alpha / 255.0f);
                pixel[green] = SR_ClampValue<T>(c.m_green / c.m_alpha / 255.0f);
                pixel[blue] = SR_ClampValue<T>(c.m_blue / c.m_alpha / 255.0f);
            }
            continue;
        }
        const bool copy = !m_listsInUse && m_pixels[std::size_t(i)].m_mask.IsFull();
        if (copy || c.m_alpha >= 1.0f) {
            pixel[red] = SR_ClampValue<T>(c.m_red / 255.0f);
            pixel[green] = SR_ClampValue<T>(c.m_green / 255.0f);
            pixel[blue] = SR_ClampValue<T>(c.m_blue / 255.0f);
        } else if (c.m_alpha > 0.0f) {
            const float keep = 1.0f - c.m_alpha;
            pixel[red] = SR_ClampValue<T>((SR_ChannelTo255(pixel[red]) * keep + c.m_red) / 255.0f);
            pixel[green] = SR_ClampValue<T>((SR_ChannelTo255(pixel[green]) * keep + c.m_green) / 255.0f);
            pixel[blue] = SR_ClampValue<T>((SR_ChannelTo255(pixel[blue]) * keep + c.m_blue) / 255.0f);
        }
    }
}
