// Filtered resizes (4000 x 3000 to 800 x 600, 640 x 480 to 1280 x 960) and
// the box reduction (1920 x 1080 to 480 x 270) beside the toolkit's smooth
// QImage::scaled and libswscale's area filter. Ours write into a destination
// of the right size, sws_scale into a buffer made once; scaled makes a new
// image each time. libswscale is run twice: on packed pixels as a program
// would call it (it passes colour through its internal YUV), and on four
// grey planes (three for an RGB24 source), which is the same arithmetic task
// as ours. Qt is fed twice: RGBA8888 (our layout, which it first converts
// whole) and ARGB32_Premultiplied, its own working format. Sources are opaque
// noise so that both layouts hold the same picture; "mean_diff" is the mean
// absolute difference per channel between our output and Qt's (their filters
// differ). Real time: Qt and libswscale may work on thread pools. Our
// filtered resample shares large images out in bands of rows on the same pool
// as Qt's scaling (QThreadPool::globalInstance()); the "/one_thread" runs
// limit that pool to one thread for both, so that each side works on one core
// at a time (Qt's calling thread waits while its one pool thread scales).
// "threads" is the pool's thread count during the run; "process_cpu_ms" the
// processor time of every thread of the process per resize (the work a side
// costs whatever the number of cores it spreads over).
#include "BM_PixelMap.h"
#include "BM_Util.h"

#include <QImage>
#include <QThreadPool>

#include <sys/resource.h>

#include <benchmark/benchmark.h>

extern "C" {
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

void FillNoise(unsigned char* bytes, std::size_t size)
{
    uint64_t state = 0x9E3779B97F4A7C15ull;
    for (std::size_t i = 0; i < size; ++i) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        bytes[i] = uint8_t(state >> 56);
    }
}

template <class P> BM_PixelMap<P> NoiseMap(unsigned width, unsigned height)
{
    BM_PixelMap<P> map(width, height, {true, true});
    FillNoise(map.GetBufferStart(), map.GetDataSize());
    if constexpr (sizeof(P) == 4)
        for (unsigned y = 0; y < height; ++y)
            for (unsigned x = 0; x < width; ++x)
                map.GetPixelAt(x, y)->a = 255;
    return map;
}

// The map's pixels in an image of the same layout, then in `format`.
template <class P> QImage ImageOf(const BM_PixelMap<P>& map, QImage::Format format)
{
    QImage image {
        int(map.GetWidth()), int(map.GetHeight()), sizeof(P) == 4 ? QImage::Format_RGBA8888 : QImage::Format_RGB888};
    const std::size_t used = std::size_t(map.GetWidth()) * sizeof(P);
    for (unsigned y = 0; y < map.GetHeight(); ++y)
        std::memcpy(image.scanLine(int(y)), map.GetPixelAt(0, y), used);
    return image.format() == format ? image : image.convertToFormat(format);
}

// Mean absolute difference per colour channel between our RGBA output and
// the toolkit's smooth scaling of the same source.
template <class P>
double MeanDifference(const BM_PixelMap<P>& source, const BM_PixelMap<BM_PixelRgba32>& ours, QImage::Format format)
{
    const unsigned w = ours.GetWidth();
    const unsigned h = ours.GetHeight();
    const QImage theirs = ImageOf(source, format)
                              .scaled(int(w), int(h), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                              .convertToFormat(QImage::Format_RGBA8888);
    double sum = 0.0;
    for (unsigned y = 0; y < h; ++y) {
        const BM_PixelRgba32* a = ours.GetPixelAt(0, y);
        const uchar* b = theirs.constScanLine(int(y));
        for (unsigned x = 0; x < w; ++x)
            sum += std::abs(a[x].r - b[4 * x]) + std::abs(a[x].g - b[4 * x + 1]) + std::abs(a[x].b - b[4 * x + 2]);
    }
    return sum / (3.0 * w * h);
}

double ProcessCpuMs()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// The processor time of every thread per run of the loop, as a counter.
void CountProcessCpu(benchmark::State& state, double start)
{
    const double used = ProcessCpuMs() - start;
    state.counters["process_cpu_ms"] = state.iterations() ? used / double(state.iterations()) : 0.0;
}

void Filtered(benchmark::State& state, unsigned sw, unsigned sh, unsigned w, unsigned h)
{
    const auto source = NoiseMap<BM_PixelRgba32>(sw, sh);
    BM_PixelMap<BM_PixelRgba32> destination(w, h, {true, true});
    const double start = ProcessCpuMs();
    for (auto _ : state) {
        BM_Util::Resize(&source, w, h, &destination);
        benchmark::DoNotOptimize(destination.GetBufferStart());
    }
    CountProcessCpu(state, start);
    state.counters["mean_diff"] = MeanDifference(source, destination, QImage::Format_RGBA8888);
}

void Fast(benchmark::State& state, unsigned sw, unsigned sh, unsigned w, unsigned h)
{
    const auto source = NoiseMap<BM_PixelRgb24>(sw, sh);
    BM_PixelMap<BM_PixelRgba32> destination(w, h, {true, true});
    for (auto _ : state) {
        BM_Util::FastResize(source, w, h, destination);
        benchmark::DoNotOptimize(destination.GetBufferStart());
    }
    state.counters["mean_diff"] = MeanDifference(source, destination, QImage::Format_RGB888);
}

template <class P>
void QtScaled(benchmark::State& state, QImage::Format format, unsigned sw, unsigned sh, unsigned w, unsigned h)
{
    const QImage image = ImageOf(NoiseMap<P>(sw, sh), format);
    const double start = ProcessCpuMs();
    for (auto _ : state) {
        QImage scaled = image.scaled(int(w), int(h), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        benchmark::DoNotOptimize(scaled.constBits());
    }
    CountProcessCpu(state, start);
}

template <class P>
void SwscalePacked(benchmark::State& state, AVPixelFormat from, unsigned sw, unsigned sh, unsigned w, unsigned h)
{
    const auto source = NoiseMap<P>(sw, sh);
    SwsContext* context
        = sws_getContext(int(sw), int(sh), from, int(w), int(h), AV_PIX_FMT_RGBA, SWS_AREA, nullptr, nullptr, nullptr);
    std::vector<uint8_t> out(std::size_t(w) * h * 4);
    const uint8_t* in[4] = {source.GetBufferStart(), nullptr, nullptr, nullptr};
    const int inStride[4] = {int(source.GetBytesPerRow()), 0, 0, 0};
    uint8_t* outPlanes[4] = {out.data(), nullptr, nullptr, nullptr};
    const int outStride[4] = {int(w) * 4, 0, 0, 0};
    for (auto _ : state) {
        sws_scale(context, in, inStride, 0, int(sh), outPlanes, outStride);
        benchmark::DoNotOptimize(out.data());
    }
    sws_freeContext(context);
}

void SwscalePlanes(benchmark::State& state, unsigned sw, unsigned sh, unsigned w, unsigned h, std::size_t channels)
{
    std::vector<uint8_t> planes(std::size_t(sw) * sh * 4);
    FillNoise(planes.data(), planes.size());
    SwsContext* context = sws_getContext(
        int(sw), int(sh), AV_PIX_FMT_GRAY8, int(w), int(h), AV_PIX_FMT_GRAY8, SWS_AREA, nullptr, nullptr, nullptr);
    std::vector<uint8_t> out(std::size_t(w) * h * 4);
    for (auto _ : state) {
        for (std::size_t c = 0; c < channels; ++c) {
            const uint8_t* in[4] = {planes.data() + c * sw * sh, nullptr, nullptr, nullptr};
            const int inStride[4] = {int(sw), 0, 0, 0};
            uint8_t* outPlanes[4] = {out.data() + c * w * h, nullptr, nullptr, nullptr};
            const int outStride[4] = {int(w), 0, 0, 0};
            sws_scale(context, in, inStride, 0, int(sh), outPlanes, outStride);
        }
        benchmark::DoNotOptimize(out.data());
    }
    sws_freeContext(context);
}

// Runs `run` with the application's thread pool limited to `threads` (0: as
// it is), and restores it.

template <class F> void WithThreads(benchmark::State& state, int threads, F run)
{
    QThreadPool* pool = QThreadPool::globalInstance();
    const int before = pool->maxThreadCount();
    if (threads > 0)
        pool->setMaxThreadCount(threads);
    state.counters["threads"] = pool->maxThreadCount();
    run();
    pool->setMaxThreadCount(before);
}

template <class F> void Register(const char* name, F function)
{
    benchmark::RegisterBenchmark(name, function)->Unit(benchmark::kMillisecond)->UseRealTime();
}

const bool s_registered = [] {
    Register("Reduce4000x3000To800x600/ours",
        [](benchmark::State& s) { WithThreads(s, 0, [&] { Filtered(s, 4000, 3000, 800, 600); }); });
    Register("Reduce4000x3000To800x600/qt",
        [](benchmark::State& s) { QtScaled<BM_PixelRgba32>(s, QImage::Format_RGBA8888, 4000, 3000, 800, 600); });
    Register("Reduce4000x3000To800x600/qt_premultiplied", [](benchmark::State& s) {
        WithThreads(
            s, 0, [&] { QtScaled<BM_PixelRgba32>(s, QImage::Format_ARGB32_Premultiplied, 4000, 3000, 800, 600); });
    });
    Register("Reduce4000x3000To800x600/ours/one_thread",
        [](benchmark::State& s) { WithThreads(s, 1, [&] { Filtered(s, 4000, 3000, 800, 600); }); });
    Register("Reduce4000x3000To800x600/qt_premultiplied/one_thread", [](benchmark::State& s) {
        WithThreads(
            s, 1, [&] { QtScaled<BM_PixelRgba32>(s, QImage::Format_ARGB32_Premultiplied, 4000, 3000, 800, 600); });
    });
    Register("Reduce4000x3000To800x600/swscale_area",
        [](benchmark::State& s) { SwscalePacked<BM_PixelRgba32>(s, AV_PIX_FMT_RGBA, 4000, 3000, 800, 600); });
    Register("Reduce4000x3000To800x600/swscale_area_planes",
        [](benchmark::State& s) { SwscalePlanes(s, 4000, 3000, 800, 600, 4); });

    Register("Enlarge640x480To1280x960/ours", [](benchmark::State& s) { Filtered(s, 640, 480, 1280, 960); });
    Register("Enlarge640x480To1280x960/qt",
        [](benchmark::State& s) { QtScaled<BM_PixelRgba32>(s, QImage::Format_RGBA8888, 640, 480, 1280, 960); });
    Register("Enlarge640x480To1280x960/qt_premultiplied", [](benchmark::State& s) {
        QtScaled<BM_PixelRgba32>(s, QImage::Format_ARGB32_Premultiplied, 640, 480, 1280, 960);
    });
    Register("Enlarge640x480To1280x960/swscale_area",
        [](benchmark::State& s) { SwscalePacked<BM_PixelRgba32>(s, AV_PIX_FMT_RGBA, 640, 480, 1280, 960); });
    Register("Enlarge640x480To1280x960/swscale_area_planes",
        [](benchmark::State& s) { SwscalePlanes(s, 640, 480, 1280, 960, 4); });

    Register("Box1920x1080To480x270/ours", [](benchmark::State& s) { Fast(s, 1920, 1080, 480, 270); });
    Register("Box1920x1080To480x270/qt",
        [](benchmark::State& s) { QtScaled<BM_PixelRgb24>(s, QImage::Format_RGB888, 1920, 1080, 480, 270); });
    Register("Box1920x1080To480x270/qt_rgb32",
        [](benchmark::State& s) { QtScaled<BM_PixelRgb24>(s, QImage::Format_RGB32, 1920, 1080, 480, 270); });
    Register("Box1920x1080To480x270/swscale_area",
        [](benchmark::State& s) { SwscalePacked<BM_PixelRgb24>(s, AV_PIX_FMT_RGB24, 1920, 1080, 480, 270); });
    Register("Box1920x1080To480x270/swscale_area_planes",
        [](benchmark::State& s) { SwscalePlanes(s, 1920, 1080, 480, 270, 3); });
    return true;
}();

} // namespace
BENCHMARK_MAIN();
