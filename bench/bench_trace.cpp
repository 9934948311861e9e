// Tracing 1-bit images into outlines, against potrace on the same pixels:
// time and the number of outlines. Potrace also fits curves to its outlines,
// so our tracer is timed alone and followed by the smoothing and fitting the
// callers run on each outline.
//
// Images (arguments: kind, side in pixels), each with a clear margin of two
// pixels so that our border clearing changes nothing:
// 0 text: lines of random 5 x 7 glyphs at three pixels a cell;
// 1 noise: each pixel set with probability 0.3;
// 2 blobs: overlapping discs of random radius.
//
// Both sides see set pixels touching at a corner as connected (potrace's
// "black" turn policy) and keep every outline (no speckle filter), so the
// outline counts agree.

#include <benchmark/benchmark.h>

#include <potracelib.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "BenchSmoke.h"
#include "GR_BezierPath2dFitter.h"
#include "GR_Bitmap2Vector.h"

namespace {

using Tracer = GR_Bitmap2Vector<BM_Pixel1>;

// The image as rows of 0/1 bytes.
struct Image
{
    int side = 0;
    std::vector<uint8_t> pixels;
    void Set(int x, int y)
    {
        if (x >= 2 && y >= 2 && x < side - 2 && y < side - 2)
            pixels[std::size_t(y) * side + x] = 1;
    }
};

Image Make(int kind, int side)
{
    Image image;
    image.side = side;
    image.pixels.assign(std::size_t(side) * side, 0);
    std::mt19937 rng(uint32_t(kind * 7919 + side));
    if (kind == 0) {
        const int cell = 3;
        for (int line = 4; line + 8 * cell < side; line += 10 * cell)
            for (int column = 4; column + 5 * cell < side; column += 6 * cell) {
                const uint32_t glyph = rng();
                const uint32_t more = rng();
                for (int gy = 0; gy < 7; ++gy)
                    for (int gx = 0; gx < 5; ++gx) {
                        const int bit = gy * 5 + gx;
                        if (!((bit < 32 ? glyph >> bit : more >> (bit - 32)) & 1))
                            continue;
                        for (int dy = 0; dy < cell; ++dy)
                            for (int dx = 0; dx < cell; ++dx)
                                image.Set(column + gx * cell + dx, line + gy * cell + dy);
                    }
            }
    } else if (kind == 1) {
        std::bernoulli_distribution set(0.3);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                if (set(rng))
                    image.Set(x, y);
    } else {
        const int discs = side / 4;
        for (int i = 0; i < discs; ++i) {
            const int cx = int(rng() % uint32_t(side));
            const int cy = int(rng() % uint32_t(side));
            const int r = 3 + int(rng() % uint32_t(side / 24 + 1));
            for (int y = cy - r; y <= cy + r; ++y)
                for (int x = cx - r; x <= cx + r; ++x)
                    if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r)
                        image.Set(x, y);
        }
    }
    return image;
}

BM_PixelMap1 ToPixelMap(const Image& image)
{
    BM_PixelMap1 map(unsigned(image.side), unsigned(image.side), {true, true});
    BM_Bitmap::BufferRef ref;
    map.GetRef(ref, true);
    for (int y = 0; y < image.side; ++y)
        for (int x = 0; x < image.side; ++x)
            if (image.pixels[std::size_t(y) * image.side + x])
                *map.GetPixelAddressAt(unsigned(x), unsigned(y)) |= uint8_t(0x80u >> (x % 8));
    return map;
}

struct PotraceBitmap
{
    explicit PotraceBitmap(const Image& image)
    {
        constexpr int bits = int(sizeof(potrace_word) * 8);
        bitmap.w = image.side;
        bitmap.h = image.side;
        bitmap.dy = (image.side + bits - 1) / bits;
        words.assign(std::size_t(bitmap.dy) * image.side, 0);
        for (int y = 0; y < image.side; ++y)
            for (int x = 0; x < image.side; ++x)
                if (image.pixels[std::size_t(y) * image.side + x])
                    words[std::size_t(y) * bitmap.dy + x / bits] |= potrace_word(1) << (bits - 1 - x % bits);
        bitmap.map = words.data();
    }
    std::vector<potrace_word> words;
    potrace_bitmap_t bitmap {};
};

// Our tracer, followed by the smoothing and fitting of every outline when
// `fit` is set.
void Trace(benchmark::State& state, bool fit)
{
    const Image image = Make(int(state.range(0)), int(state.range(1)));
    BM_PixelMap1 map = ToPixelMap(image);
    std::size_t outlines = 0;
    for (auto _ : state) {
        std::vector<Tracer::Outline> result;
        Tracer(map).VectorizeOutlines(result);
        if (fit)
            for (Tracer::Outline& outline : result)
                GR_BezierPath2dOperator::SmoothAndFit(outline.m_path, outline.m_path, 1, 1.0);
        outlines = result.size();
        benchmark::DoNotOptimize(result.data());
    }
    state.counters["outlines"] = double(outlines);
}

void Ours(benchmark::State& state)
{
    Trace(state, false);
}

void OursAndFit(benchmark::State& state)
{
    Trace(state, true);
}

void Potrace(benchmark::State& state)
{
    const Image image = Make(int(state.range(0)), int(state.range(1)));
    PotraceBitmap input(image);
    potrace_param_t* param = potrace_param_default();
    param->turdsize = 0;
    param->turnpolicy = POTRACE_TURNPOLICY_BLACK;
    std::size_t outlines = 0;
    for (auto _ : state) {
        potrace_state_t* traced = potrace_trace(param, &input.bitmap);
        if (!traced || traced->status != POTRACE_STATUS_OK) {
            state.SkipWithError("potrace failed");
            break;
        }
        outlines = 0;
        for (const potrace_path_t* p = traced->plist; p; p = p->next)
            ++outlines;
        potrace_state_free(traced);
    }
    potrace_param_free(param);
    state.counters["outlines"] = double(outlines);
}

void Cases(benchmark::internal::Benchmark* b)
{
    // The brief run that keeps the program from rotting traces every kind of
    // image at two small sides: the sanitized fitting of a 1024-pixel noise
    // image alone took seconds.
    const std::vector<int> sides = BenchSize(std::vector<int> {512, 1024, 2048, 4096}, std::vector<int> {128, 256});
    for (int kind = 0; kind < 3; ++kind)
        for (int side : sides)
            b->Args({kind, side});
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(Ours)->Apply(Cases);
BENCHMARK(OursAndFit)->Apply(Cases);
BENCHMARK(Potrace)->Apply(Cases);

} // namespace

BENCHMARK_MAIN();
