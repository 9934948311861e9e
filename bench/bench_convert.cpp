// Pixel-format conversion at 4096 x 4096 beside the toolkit's
// QImage::convertToFormat and libswscale's sws_scale. Our conversions write
// into a destination of the right size, as reloads and imports do; Qt's
// convertToFormat makes a new image each time, sws_scale writes into a
// buffer made once. Bytes per second count the source.
#include "BM_PixelMap.h"
#include "BM_Util.h"

#include <QImage>

#include <benchmark/benchmark.h>

extern "C" {
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr unsigned kSide = 4096;

template <class P> BM_PixelMap<P>& Source()
{
    static BM_PixelMap<P> map = [] {
        BM_PixelMap<P> m(kSide, kSide, {true, true});
        // A cheap generator: the values only need to vary.
        uint64_t state = 0x9E3779B97F4A7C15ull;
        unsigned char* bytes = m.GetBufferStart();
        for (unsigned i = 0; i < m.GetDataSize(); ++i) {
            state = state * 6364136223846793005ull + 1442695040888963407ull;
            bytes[i] = uint8_t(state >> 56);
        }
        return m;
    }();
    return map;
}

template <class D, class S> void Ours(benchmark::State& state)
{
    const BM_PixelMap<S>& source = Source<S>();
    BM_PixelMap<D> destination(kSide, kSide, {true, true});
    for (auto _ : state) {
        BM_Util::Convert(static_cast<BM_Bitmap&>(destination), source);
        benchmark::DoNotOptimize(destination.GetBufferStart());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * source.GetDataSize());
}

template <class S> QImage SourceImage(QImage::Format format)
{
    const BM_PixelMap<S>& source = Source<S>();
    QImage image {int(kSide), int(kSide), format};
    for (unsigned y = 0; y < kSide; ++y)
        std::memcpy(image.scanLine(int(y)), source.GetPixelAt(0, y), std::size_t(image.bytesPerLine()));
    return image;
}

template <class S> void QtConverted(benchmark::State& state, QImage::Format from, QImage::Format to)
{
    const QImage image = SourceImage<S>(from);
    for (auto _ : state) {
        QImage converted = image.convertToFormat(to);
        benchmark::DoNotOptimize(converted.constBits());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * image.sizeInBytes());
}

// The toolkit converting in place, where the depth allows: no allocation,
// so it compares with ours most closely. Two conversions per iteration.
template <class S> void QtInPlace(benchmark::State& state, QImage::Format from, QImage::Format to)
{
    QImage image = SourceImage<S>(from);
    for (auto _ : state) {
        image.convertTo(to);
        image.convertTo(from);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 2 * image.sizeInBytes());
}

template <class S> void Swscale(benchmark::State& state, AVPixelFormat from, AVPixelFormat to, int outBytes)
{
    const BM_PixelMap<S>& source = Source<S>();
    SwsContext* context = sws_getContext(
        int(kSide), int(kSide), from, int(kSide), int(kSide), to, SWS_POINT, nullptr, nullptr, nullptr);
    std::vector<uint8_t> out(std::size_t(kSide) * kSide * outBytes);
    const uint8_t* in[4] = {source.GetBufferStart(), nullptr, nullptr, nullptr};
    const int inStride[4] = {int(source.GetBytesPerRow()), 0, 0, 0};
    uint8_t* outPlanes[4] = {out.data(), nullptr, nullptr, nullptr};
    const int outStride[4] = {int(kSide) * outBytes, 0, 0, 0};
    for (auto _ : state) {
        sws_scale(context, in, inStride, 0, int(kSide), outPlanes, outStride);
        benchmark::DoNotOptimize(out.data());
    }
    sws_freeContext(context);
    state.SetBytesProcessed(int64_t(state.iterations()) * source.GetDataSize());
}

template <class F> void Register(const char* name, F function)
{
    benchmark::RegisterBenchmark(name, function)->Unit(benchmark::kMillisecond);
}

const bool s_registered = [] {
    Register("Rgba32ToBgra32/ours", Ours<BM_PixelBgra32, BM_PixelRgba32>);
    Register("Rgba32ToBgra32/qt",
        [](benchmark::State& s) { QtConverted<BM_PixelRgba32>(s, QImage::Format_RGBA8888, QImage::Format_ARGB32); });
    Register("Rgba32ToBgra32/qt_in_place",
        [](benchmark::State& s) { QtInPlace<BM_PixelRgba32>(s, QImage::Format_RGBA8888, QImage::Format_ARGB32); });
    Register("Rgba32ToBgra32/swscale",
        [](benchmark::State& s) { Swscale<BM_PixelRgba32>(s, AV_PIX_FMT_RGBA, AV_PIX_FMT_BGRA, 4); });

    Register("Bgra32ToRgba32/ours", Ours<BM_PixelRgba32, BM_PixelBgra32>);
    Register("Bgra32ToRgba32/qt",
        [](benchmark::State& s) { QtConverted<BM_PixelBgra32>(s, QImage::Format_ARGB32, QImage::Format_RGBA8888); });
    Register("Bgra32ToRgba32/swscale",
        [](benchmark::State& s) { Swscale<BM_PixelBgra32>(s, AV_PIX_FMT_BGRA, AV_PIX_FMT_RGBA, 4); });

    Register("Rgb24ToRgba32/ours", Ours<BM_PixelRgba32, BM_PixelRgb24>);
    Register("Rgb24ToRgba32/qt",
        [](benchmark::State& s) { QtConverted<BM_PixelRgb24>(s, QImage::Format_RGB888, QImage::Format_RGBA8888); });
    Register("Rgb24ToRgba32/swscale",
        [](benchmark::State& s) { Swscale<BM_PixelRgb24>(s, AV_PIX_FMT_RGB24, AV_PIX_FMT_RGBA, 4); });

    // The toolkit's grey is a weighted luminance, ours the largest channel:
    // compared for speed only.
    Register("Rgba32ToGray8/ours", Ours<BM_PixelGray8, BM_PixelRgba32>);
    Register("Rgba32ToGray8/qt", [](benchmark::State& s) {
        QtConverted<BM_PixelRgba32>(s, QImage::Format_RGBA8888, QImage::Format_Grayscale8);
    });
    Register("Rgba32ToGray8/swscale",
        [](benchmark::State& s) { Swscale<BM_PixelRgba32>(s, AV_PIX_FMT_RGBA, AV_PIX_FMT_GRAY8, 1); });
    return true;
}();

} // namespace
BENCHMARK_MAIN();
