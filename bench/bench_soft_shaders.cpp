// Shading a 1920 x 1080 region pixel by pixel into a premultiplied row
// buffer, as the software renderer colours a filled polygon: linear and
// radial gradients with two and eight stops, and a 4000 x 3000 bitmap shown
// at 1:1, 1:4 (four texels a pixel, through the reduced copy) and 4:1.
// Peers: QPainter filling the same region of an ARGB32 premultiplied image
// (QLinearGradient, QRadialGradient, drawImage with a smooth transform) and,
// where built with it, cairo patterns with the bilinear filter.
// QPainter hands large fills to its thread pool, so its calling thread's CPU
// is not the work done: every side also runs with the real time and the CPU
// of all the process's threads (the rows ending "process_time/real_time"),
// and counts the threads that ran while it was timed ("threads") and the
// share of the process's CPU spent off the calling thread ("off_thread");
// QtGradientOneThread holds QPainter's pool to one thread.
#include "BenchSmoke.h"
#include "SR_BitMapShader.h"
#include "SR_GradientShader.h"
#include "SR_TextureManager.h"
#include "UT_CacheablePtr.h"
#include "UT_SimpleCacheMgr.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#ifdef PELLAR_HAVE_CAIRO
#include <cairo.h>
#endif

#include <cstdio>
#include <dirent.h>
#include <map>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace {

// The tests' brief run shades a quarter of each side: every shader, peer and
// hash still runs, on a sixteenth of the pixels.
const int kWidth = BenchSize(1920, 480);
const int kHeight = BenchSize(1080, 270);
const int kTextureWidth = BenchSize(4000, 1000);
const int kTextureHeight = BenchSize(3000, 750);

std::vector<SR_GradientShader::ColourPos> Stops(int count)
{
    std::vector<SR_GradientShader::ColourPos> stops;
    for (int i = 0; i < count; ++i)
        stops.push_back({SR_ColourNonPreMul(float(i * 255 / count), float(255 - i * 30), float(i % 2 * 255), 1.0f),
            float(i) / float(count - 1)});
    return stops;
}

// FNV-1a over the bytes of `count` colours, into `hash`.
void HashColours(const SR_Colour* colours, int count, uint32_t& hash)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(colours);
    for (std::size_t i = 0; i < std::size_t(count) * sizeof(SR_Colour); ++i)
        hash = (hash ^ bytes[i]) * 16777619u;
}

// Nanoseconds each thread of the process has run, by thread id, from the
// scheduler's figures.
std::map<long, uint64_t> ThreadRunTimes()
{
    std::map<long, uint64_t> times;
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks)
        return times;
    while (const dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] == '.')
            continue;
        const std::string path = std::string("/proc/self/task/") + entry->d_name + "/schedstat";
        if (FILE* file = std::fopen(path.c_str(), "r")) {
            unsigned long long ns = 0;
            if (std::fscanf(file, "%llu", &ns) == 1)
                times[std::strtol(entry->d_name, nullptr, 10)] = ns;
            std::fclose(file);
        }
    }
    closedir(tasks);
    return times;
}

// Which threads ran between its making and Report, and how much of their
// time was not the calling thread's, as counters of the run: `threads` and
// `off_thread` (0 to 1).
class ThreadActivity
{
public:
    ThreadActivity()
        : m_before(ThreadRunTimes())
    { }
    void Report(benchmark::State& state) const
    {
        const long self = long(syscall(SYS_gettid));
        uint64_t all = 0, off = 0;
        int threads = 0;
        for (const auto& [id, ns] : ThreadRunTimes()) {
            const auto was = m_before.find(id);
            const uint64_t ran = ns - (was == m_before.end() ? 0 : was->second);
            // Less than a tenth of a millisecond a thread is waking, not work.
            if (ran < 100000)
                continue;
            ++threads;
            all += ran;
            if (id != self)
                off += ran;
        }
        state.counters["threads"] = threads;
        state.counters["off_thread"] = all ? double(off) / double(all) : 0.0;
    }

private:
    std::map<long, uint64_t> m_before;
};

// How a row is shaded: pixel by pixel through Shade, the whole row in one
// ShadeSpan, or runs of at most 64 pixels, as the scan conversion hands a
// polygon's covered runs to the shader.
enum class Way
{
    Pixels,
    Row,
    Runs
};

// Shades every row the given way; with `hash`, every row's colours are
// folded into it.
void Fill(SR_Shader& shader, std::vector<SR_Colour>& row, Way way, uint32_t* hash = nullptr)
{
    for (int y = 0; y < kHeight; ++y) {
        shader.Lock();
        if (way == Way::Row)
            shader.ShadeSpan({0.5, y + 0.5}, kWidth, row.data());
        else if (way == Way::Runs)
            for (int x = 0; x < kWidth; x += 64)
                shader.ShadeSpan({x + 0.5, y + 0.5}, std::min(64, kWidth - x), row.data() + x);
        else
            for (int x = 0; x < kWidth; ++x)
                shader.Shade({x + 0.5, y + 0.5}, row[std::size_t(x)]);
        shader.Unlock();
        benchmark::DoNotOptimize(row.data());
        if (hash)
            HashColours(row.data(), kWidth, *hash);
    }
}

// The label of a run: the hash of one whole region, so that a change of the
// shaders can be checked to give the same colours bit for bit.
void LabelWithHash(benchmark::State& state, SR_Shader& shader, std::vector<SR_Colour>& row, Way way)
{
    uint32_t hash = 2166136261u;
    Fill(shader, row, way, &hash);
    char label[32];
    std::snprintf(label, sizeof label, "hash %08x", hash);
    state.SetLabel(label);
}

// Gradients run across the region: u from 0 at the left to 1 at the right;
// radial from the centre to the nearer edge.
GR_Matrix2x3 GradientMatrix(bool radial)
{
    if (radial) {
        const double s = 2.0 / kHeight;
        return GR_Matrix2x3({s, 0.0}, {0.0, s}, {-kWidth / 2.0 * s, -kHeight / 2.0 * s});
    }
    return GR_Matrix2x3({1.0 / kWidth, 0.0}, {0.0, 1.0 / kWidth}, {});
}

void ShadeGradient(benchmark::State& state, int stops, bool radial, Way span)
{
    std::vector<SR_Colour> row(kWidth);
    std::unique_ptr<SR_Shader> shader;
    if (stops == 2)
        shader = std::make_unique<SR_GradientShaderDual>(GradientMatrix(radial), SR_Matrix(), Stops(stops), radial);
    else
        shader = std::make_unique<SR_GradientShaderMultiple>(GradientMatrix(radial), SR_Matrix(), Stops(stops), radial);
    const ThreadActivity activity;
    for (auto _ : state)
        Fill(*shader, row, span);
    activity.Report(state);
    LabelWithHash(state, *shader, row, span);
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

QGradientStops QtStops(int count)
{
    QGradientStops stops;
    for (const auto& s : Stops(count))
        stops.append({s.m_position, QColor(int(s.m_colour.m_red), int(s.m_colour.m_green), int(s.m_colour.m_blue))});
    return stops;
}

void QtGradient(benchmark::State& state, int stops, bool radial)
{
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    QGradient gradient = radial ? QGradient(QRadialGradient(kWidth / 2.0, kHeight / 2.0, kHeight / 2.0))
                                : QGradient(QLinearGradient(0.0, 0.0, kWidth, 0.0));
    gradient.setStops(QtStops(stops));
    const ThreadActivity activity;
    for (auto _ : state) {
        QPainter painter(&image);
        painter.fillRect(image.rect(), gradient);
    }
    activity.Report(state);
    benchmark::DoNotOptimize(image.constBits());
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

// The same with QPainter's thread pool (the global one, without a
// QGuiApplication) held to one thread, which does the fill while the calling
// thread waits: its work a pixel on one thread.
void QtGradientOneThread(benchmark::State& state, int stops, bool radial)
{
    QThreadPool* pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    pool->setMaxThreadCount(1);
    QtGradient(state, stops, radial);
    pool->setMaxThreadCount(threads);
}

// A picture of soft diagonal stripes, so the samples are not all alike.
struct Picture
{
    Picture()
        : bitmap(kTextureWidth, kTextureHeight)
        , image(kTextureWidth, kTextureHeight, QImage::Format_ARGB32_Premultiplied)
    {
        BM_Bitmap::BufferRef ref;
        bitmap.GetRef(ref, true);
        for (int y = 0; y < kTextureHeight; ++y) {
            auto* row = bitmap.GetPixelAt(0, unsigned(y));
            for (int x = 0; x < kTextureWidth; ++x)
                row[x] = BM_PixelBgra32 {uint8_t(x + y), uint8_t(x * 3), uint8_t(y * 5), 255};
            std::memcpy(image.scanLine(y), row, std::size_t(kTextureWidth) * 4);
        }
    }
    static const Picture& Get()
    {
        // Bitmap buffers stay in memory, as the application sets them up.
        UT_CacheablePtr<BM_CacheableBitmapBuffer>::s_type = 1;
        UT_SimpleCacheMgr::Instance()->SetMaximumMemoryUsage(1, int64_t(1) << 32);
        static const Picture picture;
        return picture;
    }

    BM_PixelMap<BM_PixelBgra32> bitmap;
    QImage image;
};

// `scale` pixels a texel.
void ShadeTexture(benchmark::State& state, double scale, Way span)
{
    const Picture& picture = Picture::Get();
    SR_TextureManager manager;
    manager.AdjustMemory(uint64_t(256) << 20);
    const GR_Matrix2x3 texture(
        {1.0 / (kTextureWidth * scale), 0.0}, {0.0, -1.0 / (kTextureHeight * scale)}, {0.0, 1.0});
    std::vector<SR_Colour> row(kWidth);
    {
        SR_BitMapShader shader(texture, SR_Matrix(), {1, UT_Id(0)}, &picture.bitmap, true, true, &manager);
        // The reduced copy is made at the first sample and kept.
        Fill(shader, row, span);
        const ThreadActivity activity;
        for (auto _ : state)
            Fill(shader, row, span);
        activity.Report(state);
        LabelWithHash(state, shader, row, span);
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void QtTexture(benchmark::State& state, double scale)
{
    const Picture& picture = Picture::Get();
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    const double w = kTextureWidth * scale;
    const double h = kTextureHeight * scale;
    const ThreadActivity activity;
    for (auto _ : state) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        for (double y = 0; y < kHeight; y += h)
            for (double x = 0; x < kWidth; x += w)
                painter.drawImage(QRectF(x, y, w, h), picture.image);
    }
    activity.Report(state);
    benchmark::DoNotOptimize(image.constBits());
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

#ifdef PELLAR_HAVE_CAIRO
void CairoGradient(benchmark::State& state, int stops, bool radial)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    cairo_pattern_t* pattern = radial
        ? cairo_pattern_create_radial(kWidth / 2.0, kHeight / 2.0, 0.0, kWidth / 2.0, kHeight / 2.0, kHeight / 2.0)
        : cairo_pattern_create_linear(0.0, 0.0, kWidth, 0.0);
    for (const auto& s : Stops(stops))
        cairo_pattern_add_color_stop_rgb(
            pattern, s.m_position, s.m_colour.m_red / 255.0, s.m_colour.m_green / 255.0, s.m_colour.m_blue / 255.0);
    const ThreadActivity activity;
    for (auto _ : state) {
        cairo_set_source(cr, pattern);
        cairo_paint(cr);
        cairo_surface_flush(surface);
    }
    activity.Report(state);
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
    cairo_pattern_destroy(pattern);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

void CairoTexture(benchmark::State& state, double scale)
{
    Picture& picture = const_cast<Picture&>(Picture::Get());
    cairo_surface_t* source = cairo_image_surface_create_for_data(
        picture.image.bits(), CAIRO_FORMAT_ARGB32, kTextureWidth, kTextureHeight, int(picture.image.bytesPerLine()));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(source);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_BILINEAR);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    cairo_matrix_t m;
    cairo_matrix_init_scale(&m, 1.0 / scale, 1.0 / scale);
    cairo_pattern_set_matrix(pattern, &m);
    const ThreadActivity activity;
    for (auto _ : state) {
        cairo_set_source(cr, pattern);
        cairo_paint(cr);
        cairo_surface_flush(surface);
    }
    activity.Report(state);
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
    cairo_pattern_destroy(pattern);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    cairo_surface_destroy(source);
}
#endif

#define GRADIENTS(fn)                                                                                                  \
    BENCHMARK_CAPTURE(fn, linear2, 2, false)->Unit(benchmark::kMillisecond);                                           \
    BENCHMARK_CAPTURE(fn, linear8, 8, false)->Unit(benchmark::kMillisecond);                                           \
    BENCHMARK_CAPTURE(fn, radial2, 2, true)->Unit(benchmark::kMillisecond);                                            \
    BENCHMARK_CAPTURE(fn, radial8, 8, true)->Unit(benchmark::kMillisecond)
#define TEXTURES(fn)                                                                                                   \
    BENCHMARK_CAPTURE(fn, one_to_one, 1.0)->Unit(benchmark::kMillisecond);                                             \
    BENCHMARK_CAPTURE(fn, one_to_four, 0.25)->Unit(benchmark::kMillisecond);                                           \
    BENCHMARK_CAPTURE(fn, four_to_one, 4.0)->Unit(benchmark::kMillisecond)
// The same rows timed in real time, with the CPU of all the process's
// threads beside it: the work a pixel on both sides, however many threads
// do it.
#define ALL_THREADS(...) __VA_ARGS__->MeasureProcessCPUTime()->UseRealTime()
#define GRADIENTS_ALL_THREADS(fn)                                                                                      \
    ALL_THREADS(BENCHMARK_CAPTURE(fn, linear2, 2, false)->Unit(benchmark::kMillisecond));                              \
    ALL_THREADS(BENCHMARK_CAPTURE(fn, linear8, 8, false)->Unit(benchmark::kMillisecond));                              \
    ALL_THREADS(BENCHMARK_CAPTURE(fn, radial2, 2, true)->Unit(benchmark::kMillisecond));                               \
    ALL_THREADS(BENCHMARK_CAPTURE(fn, radial8, 8, true)->Unit(benchmark::kMillisecond))
#define TEXTURES_ALL_THREADS(fn)                                                                                       \
    ALL_THREADS(BENCHMARK_CAPTURE(fn, one_to_one, 1.0)->Unit(benchmark::kMillisecond));                                \
    ALL_THREADS(BENCHMARK_CAPTURE(fn, one_to_four, 0.25)->Unit(benchmark::kMillisecond));                              \
    ALL_THREADS(BENCHMARK_CAPTURE(fn, four_to_one, 4.0)->Unit(benchmark::kMillisecond))

// SoftGradient and SoftTexture shade pixel by pixel; the Span variants shade
// each row in one call; SoftTextureRuns in runs of 64 pixels, as the scan
// conversion hands over a row's covered pixels (the same colours: the same
// hash as the Span rows).
void SoftGradient(benchmark::State& state, int stops, bool radial)
{
    ShadeGradient(state, stops, radial, Way::Pixels);
}
void SoftGradientSpan(benchmark::State& state, int stops, bool radial)
{
    ShadeGradient(state, stops, radial, Way::Row);
}
void SoftTexture(benchmark::State& state, double scale)
{
    ShadeTexture(state, scale, Way::Pixels);
}
void SoftTextureSpan(benchmark::State& state, double scale)
{
    ShadeTexture(state, scale, Way::Row);
}
void SoftTextureRuns(benchmark::State& state, double scale)
{
    ShadeTexture(state, scale, Way::Runs);
}

GRADIENTS(SoftGradient);
GRADIENTS(SoftGradientSpan);
GRADIENTS(QtGradient);
TEXTURES(SoftTexture);
TEXTURES(SoftTextureSpan);
TEXTURES(SoftTextureRuns);
TEXTURES(QtTexture);
#ifdef PELLAR_HAVE_CAIRO
GRADIENTS(CairoGradient);
TEXTURES(CairoTexture);
#endif
GRADIENTS_ALL_THREADS(SoftGradientSpan);
GRADIENTS_ALL_THREADS(QtGradient);
GRADIENTS_ALL_THREADS(QtGradientOneThread);
TEXTURES_ALL_THREADS(SoftTextureSpan);
TEXTURES_ALL_THREADS(SoftTextureRuns);
TEXTURES_ALL_THREADS(QtTexture);
#ifdef PELLAR_HAVE_CAIRO
GRADIENTS_ALL_THREADS(CairoGradient);
TEXTURES_ALL_THREADS(CairoTexture);
#endif

} // namespace

BENCHMARK_MAIN();
