// Colour swatches as the exposure sheet, the timeline and the colour panels
// draw them: a 200 x 40 gradient (linear and radial) and a solid colour into
// an image, composed a scan line at a time, beside the same pixels drawn one
// drawPoint at a time and beside Qt's own gradient fill (speed only: its
// pixels differ, it has no checkerboard).
#include "CM_Color.h"
#include "CM_StylizedColor.h"
#include "CUI_DrawHelperQt.h"
#include "CUI_SwatchReference.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <benchmark/benchmark.h>

namespace {

// Times several ways of filling the same 200 x 40 rectangle of a premultiplied ARGB image, so that
// their rates compare directly. The gradient runs each build a Fixture with the same three-marker
// colour before timing starts; the solid runs need only an image and one translucent colour. The
// painter is made and destroyed inside the loop, so its set-up counts in every result. The image
// is not cleared between iterations.
const QRect kSwatch(0, 0, 200, 40);

// Members are initialised in the order they are declared, so style must stand before colour, whose
// constructor takes it.
struct Fixture
{
    explicit Fixture(CM_Color::enColorType type)
        : colour(style, UT_String(u"swatch"), type, -1, false)
        , image(kSwatch.size(), QImage::Format_ARGB32_Premultiplied)
    {
        colour.AddColorMarker(style, CM_GradientData(0.0, CM_Rgba(255, 0, 0, 255)));
        colour.AddColorMarker(style, CM_GradientData(0.4, CM_Rgba(0, 255, 0, 128)));
        colour.AddColorMarker(style, CM_GradientData(1.0, CM_Rgba(0, 0, 255, 40)));
        // A QImage made from a size holds uninitialised pixels, so it is filled before anything
        // blends onto it.
        image.fill(Qt::black);
    }

    CM_StyleId style;
    CM_Color colour;
    QImage image;
};

void ScanLines(benchmark::State& state, CM_Color::enColorType type)
{
    Fixture f(type);
    const CM_StylizedColor lookup {&f.colour, f.style};
    for (auto _ : state) {
        QPainter painter(&f.image);
        CUI_DrawHelperQt::DrawColorRect(kSwatch, painter, lookup, false);
    }
    benchmark::DoNotOptimize(f.image.constBits());
    // Items are pixels: 200 x 40 gives 8000 an iteration.
    state.SetItemsProcessed(state.iterations() * kSwatch.width() * kSwatch.height());
}

void PerPixel(benchmark::State& state, CM_Color::enColorType type)
{
    Fixture f(type);
    for (auto _ : state) {
        QPainter painter(&f.image);
        cmtest::ReferenceGradient(kSwatch, painter, f.colour, f.style, type == CM_Color::kRadialGradient);
    }
    benchmark::DoNotOptimize(f.image.constBits());
    state.SetItemsProcessed(state.iterations() * kSwatch.width() * kSwatch.height());
}

void QtGradientFill(benchmark::State& state, CM_Color::enColorType type)
{
    Fixture f(type);
    QGradientStops stops;
    // The stops come from the colour's own markers, so positions and channel values match the
    // other runs; they are built once, outside the timed loop.
    for (auto it = f.colour.Begin(f.style); it != f.colour.End(f.style); ++it)
        stops.append(
            {it->m_position, QColor(it->m_color.m_red, it->m_color.m_green, it->m_color.m_blue, it->m_color.m_alpha)});
    QLinearGradient linear(0, 0, kSwatch.width() - 1, 0);
    // The centre is (99, 19) in whole pixels and the farthest corner pixel (199, 39) lies sqrt(100
    // * 100 + 20 * 20), about 101.98, away, so a radius of 102 just reaches it.
    QRadialGradient radial(kSwatch.center(), 102.0);
    linear.setStops(stops);
    radial.setStops(stops);
    for (auto _ : state) {
        QPainter painter(&f.image);
        if (type == CM_Color::kRadialGradient)
            painter.fillRect(kSwatch, radial);
        else
            painter.fillRect(kSwatch, linear);
    }
    benchmark::DoNotOptimize(f.image.constBits());
    state.SetItemsProcessed(state.iterations() * kSwatch.width() * kSwatch.height());
}

void SolidScanLines(benchmark::State& state)
{
    QImage image(kSwatch.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&image);
        CUI_DrawHelperQt::DrawSolidColorRect(kSwatch, painter, CM_Rgba(30, 60, 90, 100));
    }
    benchmark::DoNotOptimize(image.constBits());
    state.SetItemsProcessed(state.iterations() * kSwatch.width() * kSwatch.height());
}

void SolidPerPixel(benchmark::State& state)
{
    QImage image(kSwatch.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&image);
        cmtest::ReferenceSolid(kSwatch, painter, CM_Rgba(30, 60, 90, 100));
    }
    benchmark::DoNotOptimize(image.constBits());
    state.SetItemsProcessed(state.iterations() * kSwatch.width() * kSwatch.height());
}

} // namespace

// The second argument becomes the suffix of the benchmark's name, as in ScanLines/linear, and the
// third is passed on as type.
BENCHMARK_CAPTURE(ScanLines, linear, CM_Color::kLinearGradient);
BENCHMARK_CAPTURE(PerPixel, linear, CM_Color::kLinearGradient);
BENCHMARK_CAPTURE(QtGradientFill, linear, CM_Color::kLinearGradient);
BENCHMARK_CAPTURE(ScanLines, radial, CM_Color::kRadialGradient);
BENCHMARK_CAPTURE(PerPixel, radial, CM_Color::kRadialGradient);
BENCHMARK_CAPTURE(QtGradientFill, radial, CM_Color::kRadialGradient);
BENCHMARK(SolidScanLines);
BENCHMARK(SolidPerPixel);

BENCHMARK_MAIN();
