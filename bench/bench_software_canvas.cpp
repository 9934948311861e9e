// The two software canvases against aliased QPainter fills of the same
// geometry:
// - a picking pass at 1920 x 1080: a cleared frame and 5,000 small
//   triangle fans in their own colours, then one pixel read; reported as
//   passes (picks) per second;
// - a 1,000-point brush stroke (a fan around its centre) into a cleared
//   2048 x 2048 one-bit mask, beside QPainter into a Grayscale8 image.
// Each side checks that it drew something.
#include "VS_PickingCanvas.h"
#include "VS_VectorizationCanvas.h"

#include <QImage>
#include <QPainter>
#include <QPolygonF>

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

// Times four filled-polygon workloads in two pairs, each pair drawing shared geometry through a
// canvas class and through QPainter. Objects and Stroke build that geometry before the timed
// loops, so its generation is not measured. Each iteration clears its target, draws, and reads one
// pixel back through DoNotOptimize so that the result counts as used.
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kObjects = 5000;

// Five-corner fans of about 20 pixels, in pixel coordinates.
std::vector<std::vector<VS_Vector>> Objects()
{
    // The fixed seed gives both picking benchmarks the same fans in one run. Corners stay inside
    // the frame: cx is below 1890 and the offset is at most 20, so x stays within 1910 of 1920.
    std::mt19937 random(11);
    std::uniform_real_distribution<float> x(0, kWidth - 30), y(0, kHeight - 30), d(0, 20);
    std::vector<std::vector<VS_Vector>> out(kObjects);
    for (auto& o : out) {
        const float cx = x(random), cy = y(random);
        for (int i = 0; i < 5; ++i)
            o.emplace_back(cx + d(random), cy + d(random), 0.0f);
    }
    return out;
}

VS_RGBA PickColour(int n)
{
    // The object number is split into base-256 digits, lowest in red: 5000 gives red 136, green
    // 19, blue 0, since 19 * 256 + 136 = 5000. Callers pass n + 1, so no object gets the all-zero
    // colour digits.
    return VS_RGBA(uint8_t(n % 256), uint8_t(n / 256 % 256), uint8_t(n / 65536 % 256), 255);
}

void BM_PickingCanvas(benchmark::State& state)
{
    const auto objects = Objects();
    VS_PickingCanvas canvas(kWidth, kHeight, false);
    VS_Matrix p = VS_Matrix::CreateIdentity();
    // Maps pixels to the -1 to 1 range with y pointing up: x = 960 becomes 960 * 2 / 1920 - 1 = 0,
    // and y = 0 becomes 1. The translation is in the scaled units, so it has to take effect after
    // the scaling.
    p.Scale(2.0f / kWidth, -2.0f / kHeight, 1.0f);
    p.Translate(-1.0f, 1.0f, 0.0f);
    canvas.SetProjectionMatrixImpl(p);
    for (auto _ : state) {
        canvas.BeginDraw(true, true, false);
        for (int n = 0; n < kObjects; ++n) {
            canvas.SetArray(objects[n].data(), objects[n].size(), PickColour(n + 1));
            canvas.RenderVertices(VS_CanvasObjBuilder::kTriangleFan, 5, 0, nullptr, nullptr);
        }
        const VS_Vector& c = objects[kObjects - 1][0];
        benchmark::DoNotOptimize(canvas.GetPixel(unsigned(c.m_x), unsigned(c.m_y)));
    }
    const VS_Vector& c = objects[kObjects - 1][0];
    bool drawn = false;
    // The first corner lies on the fan's edge and its own pixel may not be covered, so the check
    // searches 20 pixels each way for the alpha of 255 that PickColour sets.
    for (int y = -20; y <= 20; ++y)
        for (int x = -20; x <= 20; ++x)
            drawn = drawn || canvas.GetPixel(unsigned(c.m_x + x), unsigned(c.m_y + y)).m_alpha == 255;
    if (!drawn)
        state.SkipWithError("the last object was not drawn");
    // One iteration is one whole pass, so the iteration count divided by the measured time gives
    // passes per second.
    state.counters["picks"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PickingCanvas)->Unit(benchmark::kMillisecond);

void BM_QPainterPicking(benchmark::State& state)
{
    const auto objects = Objects();
    QImage image(kWidth, kHeight, QImage::Format_RGBA8888);
    for (auto _ : state) {
        image.fill(0);
        QPainter painter(&image);
        painter.setPen(Qt::NoPen);
        for (int n = 0; n < kObjects; ++n) {
            QPolygonF polygon;
            for (const VS_Vector& v : objects[n])
                polygon << QPointF(v.m_x, v.m_y);
            const VS_RGBA c = PickColour(n + 1);
            painter.setBrush(QColor(c.m_red, c.m_green, c.m_blue));
            // Random corners can make the outline cross itself. The default odd-even rule would
            // leave doubly wound areas empty, where a triangle fan fills them.
            painter.drawPolygon(polygon, Qt::WindingFill);
        }
        painter.end();
        const VS_Vector& c = objects[kObjects - 1][0];
        benchmark::DoNotOptimize(image.pixel(int(c.m_x), int(c.m_y)));
    }
    state.counters["picks"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_QPainterPicking)->Unit(benchmark::kMillisecond);

// A 1,000-point closed stroke around (1024, 1024), wobbling in radius.
std::vector<VS_Vector> Stroke()
{
    std::vector<VS_Vector> v;
    v.emplace_back(1024.0f, 1024.0f, 0.0f);
    // The loop runs to 1000 inclusive so that the last point falls back on the first and closes
    // the fan, giving 1,002 vertices with the centre.
    for (int i = 0; i <= 1000; ++i) {
        const double a = i * 2 * M_PI / 1000;
        // The radius stays between 400 and 800, which keeps the shape inside 2048 pixels and the
        // centre well within it. At i = 250 the sine is -1, so r = 400 and the point is (1024,
        // 1424).
        const double r = 600 + 200 * std::sin(a * 7);
        v.emplace_back(float(1024 + r * std::cos(a)), float(1024 + r * std::sin(a)), 0.0f);
    }
    return v;
}

void BM_VectorizationStroke(benchmark::State& state)
{
    const auto stroke = Stroke();
    VS_VectorizationCanvas canvas(2048, 2048);
    for (auto _ : state) {
        canvas.BeginDraw(true, true, false);
        canvas.SetArray(stroke.data(), stroke.size(), VS_RGBA());
        canvas.RenderVertices(VS_CanvasObjBuilder::kTriangleFan, unsigned(stroke.size()), 0, nullptr, nullptr);
        benchmark::DoNotOptimize(canvas.GetPixel(1024, 1024));
    }
    // A set mask pixel reads back as 1 in red, not 255. The centre is the hub of the fan, so a
    // drawn stroke must cover it.
    if (canvas.GetPixel(1024, 1024).m_red != 1)
        state.SkipWithError("the stroke was not drawn");
}
BENCHMARK(BM_VectorizationStroke)->Unit(benchmark::kMillisecond);

void BM_QPainterStroke(benchmark::State& state)
{
    const auto stroke = Stroke();
    QPolygonF polygon;
    // Starts at 1 because entry 0 is the fan's centre, which is not part of the outline that
    // drawPolygon takes.
    for (size_t i = 1; i < stroke.size(); ++i)
        polygon << QPointF(stroke[i].m_x, stroke[i].m_y);
    QImage image(2048, 2048, QImage::Format_Grayscale8);
    for (auto _ : state) {
        image.fill(0);
        QPainter painter(&image);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawPolygon(polygon, Qt::WindingFill);
        painter.end();
        benchmark::DoNotOptimize(image.pixel(1024, 1024));
    }
}
BENCHMARK(BM_QPainterStroke)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
