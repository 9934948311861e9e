// Pixel-format conversion at 4096 x 4096 beside the toolkit's QImage and
// libswscale's sws_scale, compared two ways with the same allocations on
// both sides:
// - into a destination made once: ours into a map of the right size (as
//   reloads and imports do), Qt converting in place with convertTo where its
//   formats allow it (a round trip, so two conversions an iteration), and
//   sws_scale into a buffer made once;
// - into a fresh destination each time: ours into a new map, Qt's
//   convertToFormat returning a new image.
// Before timing, our output is compared byte for byte with Qt's; the
// "differing" counter is the count of bytes that differ (the toolkit's grey
// is a weighted luminance, ours the largest channel, so only that one may
// differ). Bytes per second count the source. Real time: Qt converts large
// images on its thread pool.
#include "BenchSmoke.h"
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
#include <string>
#include <vector>

namespace {

const unsigned kSide = BenchSize(4096u, 512u);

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

template <class S> QImage SourceImage(QImage::Format format);

// Bytes of our conversion that differ from the toolkit's.
template <class D, class S> int64_t Differing(QImage::Format from, QImage::Format to)
{
    BM_PixelMap<D> ours(kSide, kSide, {true, true});
    BM_Util::Convert(static_cast<BM_Bitmap&>(ours), Source<S>());
    const QImage theirs = SourceImage<S>(from).convertToFormat(to);
    int64_t differing = 0;
    for (unsigned y = 0; y < kSide; ++y) {
        const auto* a = reinterpret_cast<const unsigned char*>(ours.GetPixelAt(0, y));
        const unsigned char* b = theirs.constScanLine(int(y));
        for (std::size_t i = 0; i < kSide * sizeof(D); ++i)
            differing += a[i] != b[i];
    }
    return differing;
}

template <class D, class S> void Ours(benchmark::State& state, QImage::Format from, QImage::Format to)
{
    const BM_PixelMap<S>& source = Source<S>();
    BM_PixelMap<D> destination(kSide, kSide, {true, true});
    for (auto _ : state) {
        BM_Util::Convert(static_cast<BM_Bitmap&>(destination), source);
        benchmark::DoNotOptimize(destination.GetBufferStart());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * source.GetDataSize());
    state.counters["differing"] = double(Differing<D, S>(from, to));
}

template <class D, class S> void OursFresh(benchmark::State& state)
{
    const BM_PixelMap<S>& source = Source<S>();
    for (auto _ : state) {
        BM_PixelMap<D> destination(kSide, kSide, {true, true}, typename BM_PixelMap<D>::NoFill {});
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
    benchmark::RegisterBenchmark(name, function)->Unit(benchmark::kMillisecond)->UseRealTime();
}

template <class D, class S> void RegisterOurs(const char* pair, QImage::Format from, QImage::Format to)
{
    Register((std::string(pair) + "/ours").c_str(), [from, to](benchmark::State& s) { Ours<D, S>(s, from, to); });
    Register((std::string(pair) + "/ours_fresh").c_str(), OursFresh<D, S>);
}

const bool s_registered = [] {
    RegisterOurs<BM_PixelBgra32, BM_PixelRgba32>("Rgba32ToBgra32", QImage::Format_RGBA8888, QImage::Format_ARGB32);
    Register("Rgba32ToBgra32/qt_fresh",
        [](benchmark::State& s) { QtConverted<BM_PixelRgba32>(s, QImage::Format_RGBA8888, QImage::Format_ARGB32); });
    Register("Rgba32ToBgra32/qt_in_place",
        [](benchmark::State& s) { QtInPlace<BM_PixelRgba32>(s, QImage::Format_RGBA8888, QImage::Format_ARGB32); });
    Register("Rgba32ToBgra32/swscale",
        [](benchmark::State& s) { Swscale<BM_PixelRgba32>(s, AV_PIX_FMT_RGBA, AV_PIX_FMT_BGRA, 4); });

    RegisterOurs<BM_PixelRgba32, BM_PixelBgra32>("Bgra32ToRgba32", QImage::Format_ARGB32, QImage::Format_RGBA8888);
    Register("Bgra32ToRgba32/qt_fresh",
        [](benchmark::State& s) { QtConverted<BM_PixelBgra32>(s, QImage::Format_ARGB32, QImage::Format_RGBA8888); });
    Register("Bgra32ToRgba32/qt_in_place",
        [](benchmark::State& s) { QtInPlace<BM_PixelBgra32>(s, QImage::Format_ARGB32, QImage::Format_RGBA8888); });
    Register("Bgra32ToRgba32/swscale",
        [](benchmark::State& s) { Swscale<BM_PixelBgra32>(s, AV_PIX_FMT_BGRA, AV_PIX_FMT_RGBA, 4); });

    // A wider destination: the toolkit has no in-place form.
    RegisterOurs<BM_PixelRgba32, BM_PixelRgb24>("Rgb24ToRgba32", QImage::Format_RGB888, QImage::Format_RGBA8888);
    Register("Rgb24ToRgba32/qt_fresh",
        [](benchmark::State& s) { QtConverted<BM_PixelRgb24>(s, QImage::Format_RGB888, QImage::Format_RGBA8888); });
    Register("Rgb24ToRgba32/swscale",
        [](benchmark::State& s) { Swscale<BM_PixelRgb24>(s, AV_PIX_FMT_RGB24, AV_PIX_FMT_RGBA, 4); });

    // The toolkit's grey is a weighted luminance, ours the largest channel:
    // compared for speed only; the round trip back to colour cannot be in
    // place.
    RegisterOurs<BM_PixelGray8, BM_PixelRgba32>("Rgba32ToGray8", QImage::Format_RGBA8888, QImage::Format_Grayscale8);
    Register("Rgba32ToGray8/qt_fresh", [](benchmark::State& s) {
        QtConverted<BM_PixelRgba32>(s, QImage::Format_RGBA8888, QImage::Format_Grayscale8);
    });
    Register("Rgba32ToGray8/swscale",
        [](benchmark::State& s) { Swscale<BM_PixelRgba32>(s, AV_PIX_FMT_RGBA, AV_PIX_FMT_GRAY8, 1); });
    return true;
}();

} // namespace
BENCHMARK_MAIN();
