// Thresholding a 2048 x 2048 grey trace into a 1-bit mask, with radius 0 and
// with a disc of radius 3, beside a plain loop that stamps the disc around
// every dark pixel and, where installed, OpenCV's threshold followed by a
// dilation with the same disc (its output is a byte per pixel, ours a bit),
// with its thread pool and on one thread.
// Every run starts from the same grey bytes and a cleared mask; restoring
// them is not timed. Each side's output is checked against the plain
// stamping's (a 0 bit of ours, a set byte of the others, marks the same
// pixel); "differing" counts pixels that disagree and fails the run.
#include "BM_PixelMap.h"
#include "BM_Util.h"

#include <benchmark/benchmark.h>

#if defined(PELLAR_HAVE_OPENCV)
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr unsigned kTraceSide = 2048;
constexpr unsigned char kThreshold = 128;

// Light paper with dark strokes: diagonal bands and scattered dots, about a
// tenth of the pixels dark, a few grey levels on each side.
const std::vector<unsigned char>& Trace()
{
    static const std::vector<unsigned char> bytes = [] {
        std::vector<unsigned char> b(std::size_t(kTraceSide) * kTraceSide);
        uint64_t state = 0x9E3779B97F4A7C15ull;
        for (unsigned y = 0; y < kTraceSide; ++y)
            for (unsigned x = 0; x < kTraceSide; ++x) {
                state = state * 6364136223846793005ull + 1442695040888963407ull;
                const unsigned noise = unsigned(state >> 58);
                const bool stroke = (x + 2 * y) % 97 < 6 || noise == 0;
                b[std::size_t(y) * kTraceSide + x] = uint8_t(stroke ? 20 + noise : 230 - noise);
            }
        return b;
    }();
    return bytes;
}

// The stamped disc around every dark pixel, a byte per pixel (255: marked).
void Stamp(std::vector<unsigned char>& out, int radius)
{
    std::memset(out.data(), 0, out.size());
    const unsigned char* in = Trace().data();
    const int side = int(kTraceSide);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            if (in[std::size_t(y) * kTraceSide + std::size_t(x)] > kThreshold)
                continue;
            for (int dy = -radius; dy <= radius; ++dy)
                for (int dx = -radius; dx <= radius; ++dx)
                    if (dx * dx + dy * dy <= radius * radius && x + dx >= 0 && x + dx < side && y + dy >= 0
                        && y + dy < side)
                        out[std::size_t(y + dy) * kTraceSide + std::size_t(x + dx)] = 255;
        }
}

const std::vector<unsigned char>& Reference(int radius)
{
    static std::vector<unsigned char> stamped[16];
    std::vector<unsigned char>& out = stamped[radius];
    if (out.empty()) {
        out.resize(Trace().size());
        Stamp(out, radius);
    }
    return out;
}

// Pixels whose mark differs from the plain stamping's; `marked(x, y)`.
template <class F> void Check(benchmark::State& state, int radius, F marked)
{
    const std::vector<unsigned char>& reference = Reference(radius);
    int64_t differing = 0;
    for (unsigned y = 0; y < kTraceSide; ++y)
        for (unsigned x = 0; x < kTraceSide; ++x)
            differing += marked(x, y) != (reference[std::size_t(y) * kTraceSide + x] == 255);
    state.counters["differing"] = double(differing);
    if (differing)
        state.SkipWithError("the output differs from the plain stamping's");
}

void Ours(benchmark::State& state)
{
    const unsigned radius = unsigned(state.range(0));
    BM_PixelMap<BM_PixelGray8> gray(kTraceSide, kTraceSide, {true, true});
    BM_PixelMap<BM_Pixel1> mask(kTraceSide, kTraceSide, {true, true});
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(gray.GetBufferStart(), Trace().data(), Trace().size());
        std::memset(mask.GetBufferStart(), 0, mask.GetDataSize());
        state.ResumeTiming();
        benchmark::DoNotOptimize(BM_Util::ThresholdImage(&gray, &mask, kThreshold, radius, radius));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Trace().size()));
    Check(state, int(radius), [&mask](unsigned x, unsigned y) {
        const uint8_t byte = reinterpret_cast<const uint8_t*>(mask.GetPixelAt(0, y))[x / 8];
        return (byte & (0x80 >> (x % 8))) == 0;
    });
}

// The direct form: every dark pixel sets each point of the disc.
void PlainStamping(benchmark::State& state)
{
    const int radius = int(state.range(0));
    std::vector<unsigned char> out(Trace().size());
    for (auto _ : state) {
        Stamp(out, radius);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Trace().size()));
}

#if defined(PELLAR_HAVE_OPENCV)
void OpenCv(benchmark::State& state)
{
    const int radius = int(state.range(0));
    // 0: OpenCV's own thread pool; 1: one thread, as ours runs.
    cv::setNumThreads(state.range(1) == 1 ? 1 : -1);
    const cv::Mat in {int(kTraceSide), int(kTraceSide), CV_8U, const_cast<unsigned char*>(Trace().data())};
    cv::Mat binary;
    cv::Mat grown;
    // The same disc as ours (OpenCV's own ellipse of that size is narrower
    // at its edges).
    cv::Mat disc = cv::Mat::zeros(2 * radius + 1, 2 * radius + 1, CV_8U);
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx)
            disc.at<unsigned char>(dy + radius, dx + radius) = dx * dx + dy * dy <= radius * radius;
    for (auto _ : state) {
        cv::threshold(in, binary, kThreshold, 255, cv::THRESH_BINARY_INV);
        if (radius > 0)
            cv::dilate(binary, grown, disc);
        benchmark::DoNotOptimize(radius > 0 ? grown.data : binary.data);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Trace().size()));
    const cv::Mat& out = radius > 0 ? grown : binary;
    Check(state, radius, [&out](unsigned x, unsigned y) { return out.at<unsigned char>(int(y), int(x)) != 0; });
}
BENCHMARK(OpenCv)->ArgsProduct({{0, 3}, {0, 1}})->ArgNames({"radius", "oneThread"})->Unit(benchmark::kMillisecond);
#endif

BENCHMARK(Ours)->Arg(0)->Arg(3)->ArgName("radius")->Unit(benchmark::kMillisecond);
BENCHMARK(PlainStamping)->Arg(0)->Arg(3)->ArgName("radius")->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
