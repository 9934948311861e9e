// Whole frames through the software renderer beside Qt's raster QPainter
// (premultiplied ARGB32, anti-aliased) and cairo (anti-aliased, winding
// rule), on the same geometry: 1920 x 1080 frames of 2,000 flat polygons,
// 500 round-joined strokes, 300 linear gradients, 1,000 half-transparent
// overlapping polygons (exact and dithered), and 100 thumbnails of 160 x 120
// of a drawing of 50 layers. Each side builds its paths for every frame and
// draws into an image made once. Every benchmark compares its image with the
// peer's: `mean_diff` (mean absolute channel difference, levels) and
// `differing` (the share of pixels more than 8 levels apart) are reported,
// and a mean above 2 levels (6 dithered) fails the run.
#include "SR_BitMapCanvas.h"
#include "SR_GradientShader.h"
#include "SR_Layer.h"
#include "SR_Options.h"
#include "SR_Sampling.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <benchmark/benchmark.h>

#ifdef PELLAR_HAVE_CAIRO
#include <cairo.h>
#endif

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// Times the same seeded random shapes drawn by three renderers, then measures how far the pictures
// lie apart. A workload index picks kind, count, opacity and seed, so the same index gives the
// same shapes to whichever renderer is run. The shapes are made before the timing loop; each
// iteration builds the paths or layer tree afresh and redraws one reused image from a white
// background. Where a picture is compared, that happens after the loop, against a Qt picture drawn
// untimed. The thumbnail runs send one large drawing through the same render functions at a
// smaller scale.
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// AddShape, RenderQt and RenderCairo each branch on this; a value they do not name falls through
// to the flat fill.
enum class Kind
{
    kFill,
    kStroke,
    kGradient,
};

// Coordinates and widths are in unscaled scene units; the render functions apply the scale. The
// points need at least one entry, since the gradient and cairo code reads points[0] unchecked.
struct Shape
{
    Kind kind = Kind::kFill;
    // An open line for strokes. For the other kinds it is an outline whose last point does not
    // repeat the first; each renderer closes it.
    std::vector<QPointF> points;
    QColor colour;
    // The colour at the right end of a gradient; the other kinds carry one but do not draw with
    // it.
    QColor colour2;
    // Stays 0 except for strokes. Our polyline takes the half width as it is, while Qt and cairo
    // are given twice this value.
    double halfWidth = 0.0;
};

// Star-shaped outlines around random centres, clockwise on the image (the
// renderer's orientation for filled regions; both peers fill by winding).
std::vector<QPointF> Outline(std::mt19937& random, double cx, double cy, double radius, int vertices)
{
    // The lower bound keeps vertices off the centre. As the angle only grows, by 36 degrees a step
    // for 10 vertices, the outline goes round once without crossing itself; with y pointing down
    // that is clockwise.
    std::uniform_real_distribution<double> r(0.45, 1.0);
    std::vector<QPointF> points;
    for (int i = 0; i < vertices; ++i) {
        const double angle = 2.0 * M_PI * i / vertices;
        const double d = radius * r(random);
        points.emplace_back(cx + d * std::cos(angle), cy + d * std::sin(angle));
    }
    return points;
}

// The generator is threaded through every draw, so adding, removing or reordering one draw changes
// all later shapes, and with them the hash labels.
std::vector<Shape> Scene(Kind kind, int count, int alpha, unsigned seed, double width = kWidth, double height = kHeight)
{
    std::mt19937 random(seed);
    // Only centres and starting points are kept inside the area. Outlines reach up to 90 beyond it
    // and strokes can wander further, so clipping at the image edges is part of the work.
    std::uniform_real_distribution<double> x(0.0, width), y(0.0, height), radius(10.0, 90.0);
    std::uniform_int_distribution<int> channel(0, 255), vertices(10, 50), strokePoints(5, 20);
    std::uniform_real_distribution<double> halfWidth(1.0, 6.0), step(-80.0, 80.0);
    std::vector<Shape> shapes;
    for (int i = 0; i < count; ++i) {
        Shape s;
        s.kind = kind;
        s.colour = QColor(channel(random), channel(random), channel(random), alpha);
        // Drawn for every kind, though only gradients use it; skipping it elsewhere would shift
        // the random sequence and change those scenes.
        s.colour2 = QColor(channel(random), channel(random), channel(random), alpha);
        if (kind == Kind::kStroke) {
            s.halfWidth = halfWidth(random);
            QPointF p(x(random), y(random));
            const int n = strokePoints(random);
            for (int k = 0; k < n; ++k) {
                // A random walk: n points give n - 1 segments, each moving at most 80 along either
                // axis.
                s.points.push_back(p);
                p += QPointF(step(random), step(random));
            }
        } else {
            s.points = Outline(random, x(random), y(random), radius(random), vertices(random));
        }
        shapes.push_back(std::move(s));
    }
    return shapes;
}

SR_Colour Premultiplied(const QColor& c)
{
    // Red, green and blue go in on a scale of 0 to 255 but alpha as a fraction, so an alpha of 128
    // arrives as about 0.502.
    return SR_Colour(SR_ColourNonPreMul(float(c.red()), float(c.green()), float(c.blue()), float(c.alphaF())));
}

// A gradient across the shape's bounding box, from its left to its right.
GR_Matrix2x3 GradientTexture(const Shape& s)
{
    double left = s.points[0].x(), right = left;
    for (const QPointF& p : s.points) {
        left = std::min(left, p.x());
        right = std::max(right, p.x());
    }
    // At least 1, so that a very narrow shape does not divide by zero. RenderQt and RenderCairo
    // widen their gradients by the same rule, which keeps the ramps alike.
    const double span = std::max(right - left, 1.0);
    // Gives u = (x - left) / span. From 100 to 300 the factor is 0.005 and the offset -0.5, so x =
    // 200 lands on 0.5, halfway between the stops.
    return GR_Matrix2x3({1.0 / span, 0.0}, {0.0, 1.0 / span}, {-left / span, 0.0});
}

// Points and widths are scaled here, because the layer works in image pixels. The shape goes
// behind whatever the layer already holds, so the caller decides the order.
void AddShape(const Shape& s, SR_DrawingLayer& layer, double scale)
{
    if (s.kind == Kind::kStroke) {
        auto* line = new SR_PolyLine(float(s.halfWidth * scale), nullptr);
        for (const QPointF& p : s.points)
            line->Add({float(p.x() * scale), float(p.y() * scale)});
        // The colour is given to the group of lines, packed and premultiplied, and not to the line
        // itself.
        layer.PolyLines(uint32_t(s.colour.rgba()), Premultiplied(s.colour)).Add(line);
        return;
    }
    SR_Shader* shader;
    if (s.kind == Kind::kGradient) {
        const std::vector<SR_GradientShader::ColourPos> stops {
            {SR_ColourNonPreMul(s.colour.red(), s.colour.green(), s.colour.blue(), s.colour.alphaF()), 0.0f},
            {SR_ColourNonPreMul(s.colour2.red(), s.colour2.green(), s.colour2.blue(), s.colour2.alphaF()), 1.0f}};
        // GradientTexture is built from unscaled points, so this matrix has to undo the scale. The
        // half-pixel shift is in scene units too: at a scale of 0.5 the factor is 2 and the shift
        // is 1.0.
        SR_Matrix screen(SR_Matrix::SCALE, 1.0 / scale, 1.0 / scale, 1.0);
        screen.Translate({0.5 / scale, 0.5 / scale, 0.0});
        // The last argument asks for a linear gradient rather than a radial one.
        shader = new SR_GradientShaderDual(GradientTexture(s), screen, stops, false);
    } else {
        shader = new SR_ConstantShader(Premultiplied(s.colour));
    }
    auto* polygon = new SR_Polygon(false, shader);
    for (const QPointF& p : s.points)
        polygon->Add(float(p.x() * scale), float(p.y() * scale));
    polygon->CloseOutline();
    layer.Polygons().Add(polygon);
}

// Our side: the shapes into a layer tree (the first shape at the back, a
// drawing layer for every `perLayer` shapes), rendered as the renderer
// adaptor does at the end of an image.
void RenderOurs(
    const std::vector<Shape>& shapes, SR_BitMapCanvasQImage& canvas, bool exact, double scale = 1.0, int perLayer = 40)
{
    canvas.BeginDraw(false, true, false);
    SR_LayerContainer root;
    // The last layer takes what is left: 500 shapes at 40 a layer give 12 full layers and one of
    // 20.
    for (std::size_t first = 0; first < shapes.size(); first += std::size_t(perLayer)) {
        auto* layer = new SR_DrawingLayer;
        root.Add(layer);
        // Within a layer the first region lies in front: the chunk goes in
        // backwards to keep the painter's order.
        const std::size_t end = std::min(shapes.size(), first + std::size_t(perLayer));
        // The test comes before the decrement, so the unsigned index runs from end - 1 down to
        // first and also stops correctly when first is 0. For 40 to 80 it visits 79 down to 40.
        for (std::size_t i = end; i-- > first;)
            AddShape(shapes[i], *layer, scale);
    }
    SR_Options options;
    root.Prepare(&canvas, options);
    const int width = int(canvas.Width());
    // Only exact sampling gets a pool; dithered sampling runs with a null one.
    SR_TSP_MemoryPool* pool = exact ? SR_Sampling::CreatePool(width) : nullptr;
    {
        // The sampling is built on the pool, so the inner scope ends its life before DeletePool
        // runs.
        SR_Sampling sampling(width, 0, exact, true, pool);
        for (int row = 0; row < int(canvas.Height()); ++row) {
            // One sampling object serves all the rows. It must be reset to the row before the tree
            // shades into it, and shaded before the canvas composes that row from it.
            sampling.Reset(row);
            root.Shade(sampling);
            canvas.Compose(options, row, sampling);
        }
    }
    SR_Sampling::DeletePool(pool);
}

// Qt's side, in painter's order (the first shape at the back).
void RenderQt(const std::vector<Shape>& shapes, QImage& image, double scale = 1.0)
{
    // The image is reused between frames; without this, half-transparent shapes would build up on
    // the previous frame. White matches the background set on our canvas.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // This scales pen widths along with the points, so the widths below stay in scene units.
    painter.scale(scale, scale);
    for (const Shape& s : shapes) {
        if (s.kind == Kind::kStroke) {
            QPen pen(s.colour, 2.0 * s.halfWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            painter.drawPolyline(s.points.data(), int(s.points.size()));
            continue;
        }
        // Fills have no outline, whereas a pen would widen the shape beyond what the other
        // renderers draw.
        painter.setPen(Qt::NoPen);
        if (s.kind == Kind::kGradient) {
            double left = s.points[0].x(), right = left;
            for (const QPointF& p : s.points) {
                left = std::min(left, p.x());
                right = std::max(right, p.x());
            }
            QLinearGradient gradient(left, 0.0, std::max(right, left + 1.0), 0.0);
            gradient.setColorAt(0.0, s.colour);
            gradient.setColorAt(1.0, s.colour2);
            painter.setBrush(gradient);
        } else {
            painter.setBrush(s.colour);
        }
        // Qt joins the last point to the first by itself.
        painter.drawPolygon(s.points.data(), int(s.points.size()), Qt::WindingFill);
    }
}

#ifdef PELLAR_HAVE_CAIRO
// Stroking and filling both clear the current path, so each shape starts from an empty one.
// Colours are passed unpremultiplied, as fractions.
void RenderCairo(const std::vector<Shape>& shapes, cairo_surface_t* surface, double scale = 1.0)
{
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1.0, 1.0, 1.0);
    cairo_paint(cr);
    cairo_scale(cr, scale, scale);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    for (const Shape& s : shapes) {
        cairo_move_to(cr, s.points[0].x(), s.points[0].y());
        for (std::size_t i = 1; i < s.points.size(); ++i)
            cairo_line_to(cr, s.points[i].x(), s.points[i].y());
        const QColor& c = s.colour;
        if (s.kind == Kind::kStroke) {
            cairo_set_source_rgba(cr, c.redF(), c.greenF(), c.blueF(), c.alphaF());
            cairo_set_line_width(cr, 2.0 * s.halfWidth);
            cairo_stroke(cr);
            continue;
        }
        // Only fills are closed; strokes have left the loop by now, open and with round caps at
        // both ends.
        cairo_close_path(cr);
        if (s.kind == Kind::kGradient) {
            double left = s.points[0].x(), right = left;
            for (const QPointF& p : s.points) {
                left = std::min(left, p.x());
                right = std::max(right, p.x());
            }
            cairo_pattern_t* pattern = cairo_pattern_create_linear(left, 0.0, std::max(right, left + 1.0), 0.0);
            const QColor& d = s.colour2;
            cairo_pattern_add_color_stop_rgba(pattern, 0.0, c.redF(), c.greenF(), c.blueF(), c.alphaF());
            cairo_pattern_add_color_stop_rgba(pattern, 1.0, d.redF(), d.greenF(), d.blueF(), d.alphaF());
            cairo_set_source(cr, pattern);
            cairo_fill(cr);
            // The context holds its own reference to its source, so ours can be dropped here.
            cairo_pattern_destroy(pattern);
        } else {
            cairo_set_source_rgba(cr, c.redF(), c.greenF(), c.blueF(), c.alphaF());
            cairo_fill(cr);
        }
    }
    cairo_destroy(cr);
    // The pixels are read straight from the surface's memory afterwards, which needs pending
    // drawing finished first.
    cairo_surface_flush(surface);
}
#endif

// FNV-1a of an image's pixels, as a label: a change of the renderer can be
// checked to draw the same image bit for bit.
std::string HashLabel(const QImage& image)
{
    uint32_t hash = 2166136261u;
    // Counts pixel bytes only, so padding at the end of a scan line cannot alter the hash. Alpha
    // is included, unlike in Compare.
    const int bytes = image.width() * 4;
    for (int y = 0; y < image.height(); ++y) {
        const uchar* row = image.constScanLine(y);
        for (int i = 0; i < bytes; ++i)
            hash = (hash ^ row[i]) * 16777619u;
    }
    char label[32];
    std::snprintf(label, sizeof label, "hash %08x", hash);
    return label;
}

// Mean absolute channel difference and the share of pixels more than 8
// levels apart, over two images of one size with BGRA bytes.
void Compare(benchmark::State& state, const uchar* a, int aStride, const uchar* b, int bStride, int width, int height,
    double limit = 2.0)
{
    double sum = 0.0;
    int64_t differing = 0;
    for (int y = 0; y < height; ++y) {
        // Each image steps by its own stride, as the two may pad their rows differently.
        const uchar* pa = a + std::size_t(y) * std::size_t(aStride);
        const uchar* pb = b + std::size_t(y) * std::size_t(bStride);
        for (int x = 0; x < width; ++x) {
            int worst = 0;
            // The fourth byte, alpha, is left out. Channel differences of 3, 0 and 9 add 12 to the
            // sum and count the pixel once, by its worst channel; a worst of exactly 8 does not
            // count.
            for (int c = 0; c < 3; ++c) {
                const int d = std::abs(int(pa[4 * x + c]) - int(pb[4 * x + c]));
                sum += d;
                worst = std::max(worst, d);
            }
            differing += worst > 8;
        }
    }
    const double mean = sum / (3.0 * width * height);
    state.counters["mean_diff"] = mean;
    state.counters["differing"] = double(differing) / (double(width) * height);
    // The timing loop is over by now, so this marks the run as failed rather than cutting it
    // short.
    if (mean > limit)
        state.SkipWithError("the images differ by more than the limit on average");
}

struct Workload
{
    Kind kind;
    int count;
    int alpha;
};

// The index is not checked and must be 0 to 3. A new workload also needs a name at the same
// position in NameOf, and the ranges in FrameArguments and the DenseRange registrations extended.
Workload WorkloadOf(int index)
{
    static const Workload kWorkloads[] = {
        {Kind::kFill, 2000, 255},
        {Kind::kStroke, 500, 255},
        {Kind::kGradient, 300, 255},
        {Kind::kFill, 1000, 128},
    };
    return kWorkloads[index];
}

const char* NameOf(int index)
{
    static const char* kNames[] = {"polygons 2000", "strokes 500", "gradients 300", "half-transparent 1000"};
    return kNames[index];
}

std::vector<Shape> SceneOf(int index)
{
    const Workload w = WorkloadOf(index);
    // The seed depends on the index alone, which is what lets separately run benchmarks be
    // compared on identical shapes.
    return Scene(w.kind, w.count, w.alpha, 1234u + unsigned(index));
}

QImage QtReference(const std::vector<Shape>& shapes)
{
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    RenderQt(shapes, image);
    return image;
}

// The first argument is the workload index; the second is 1 for exact sampling and 0 for dithered.
void BM_SoftFrame(benchmark::State& state)
{
    const int index = int(state.range(0));
    const bool exact = state.range(1) != 0;
    const std::vector<Shape> shapes = SceneOf(index);
    SR_BitMapCanvasQImage canvas;
    canvas.Create(kWidth, kHeight, 32);
    canvas.SetBackground({255, 255, 255, 255});
    for (auto _ : state) {
        ResetNewOrder();
        // Strokes get a layer each, so their order rests on the layers alone; the 2,000 polygons
        // share 50 layers.
        RenderOurs(shapes, canvas, exact, 1.0, WorkloadOf(index).kind == Kind::kStroke ? 1 : 40);
        benchmark::DoNotOptimize(canvas.GetImage()->constBits());
    }
    const QImage reference = QtReference(shapes);
    const QImage& ours = *canvas.GetImage();
    state.SetLabel(std::string(NameOf(index)) + (exact ? ", exact, " : ", dithered, ") + HashLabel(ours));
    // Dithering spreads a transparent colour over a random half of the
    // sub-samples behind another one: a few levels of noise where they meet.
    Compare(state, ours.constBits(), int(ours.bytesPerLine()), reference.constBits(), int(reference.bytesPerLine()),
        kWidth, kHeight, exact ? 2.0 : 6.0);
}

void BM_QtFrame(benchmark::State& state)
{
    const int index = int(state.range(0));
    state.SetLabel(NameOf(index));
    const std::vector<Shape> shapes = SceneOf(index);
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        RenderQt(shapes, image);
        benchmark::DoNotOptimize(image.constBits());
    }
    // Qt is the reference, so its difference is zero by definition and nothing is compared.
    state.counters["mean_diff"] = 0.0;
}

#ifdef PELLAR_HAVE_CAIRO
void BM_CairoFrame(benchmark::State& state)
{
    const int index = int(state.range(0));
    state.SetLabel(NameOf(index));
    const std::vector<Shape> shapes = SceneOf(index);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    for (auto _ : state) {
        RenderCairo(shapes, surface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    }
    const QImage reference = QtReference(shapes);
    // Both images hold premultiplied 32-bit ARGB in the same byte order, so they can be compared
    // byte by byte without conversion. The surface owns the data and is destroyed only afterwards.
    Compare(state, cairo_image_surface_get_data(surface), cairo_image_surface_get_stride(surface),
        reference.constBits(), int(reference.bytesPerLine()), kWidth, kHeight);
    cairo_surface_destroy(surface);
}
#endif

// A drawing of 50 layers of 20 polygons over a 1920 x 1080 page, shown as
// 100 thumbnails of 160 x 120.
constexpr int kThumbWidth = 160;
constexpr int kThumbHeight = 120;
constexpr int kThumbnails = 100;
// One factor, 1/12, serves both axes, so the page covers 90 of the 120 rows; below that only
// shapes overhanging its lower edge appear.
constexpr double kThumbScale = double(kThumbWidth) / kWidth;

std::vector<Shape> Drawing()
{
    // The list itself is flat: the 50 layers come from the 20 shapes a layer that
    // BM_SoftThumbnails asks for, while Qt and cairo draw the shapes one after another.
    return Scene(Kind::kFill, 1000, 255, 99u);
}

// One iteration draws all 100 thumbnails, so the reported time is for the set. The layer tree is
// rebuilt for each of them.
void BM_SoftThumbnails(benchmark::State& state)
{
    const std::vector<Shape> shapes = Drawing();
    SR_BitMapCanvasQImage canvas;
    canvas.Create(kThumbWidth, kThumbHeight, 32);
    canvas.SetBackground({255, 255, 255, 255});
    for (auto _ : state)
        for (int i = 0; i < kThumbnails; ++i) {
            RenderOurs(shapes, canvas, true, kThumbScale, 20);
            benchmark::DoNotOptimize(canvas.GetImage()->constBits());
        }
    QImage reference(kThumbWidth, kThumbHeight, QImage::Format_ARGB32_Premultiplied);
    RenderQt(shapes, reference, kThumbScale);
    const QImage& ours = *canvas.GetImage();
    state.SetLabel(HashLabel(ours));
    Compare(state, ours.constBits(), int(ours.bytesPerLine()), reference.constBits(), int(reference.bytesPerLine()),
        kThumbWidth, kThumbHeight);
}

void BM_QtThumbnails(benchmark::State& state)
{
    const std::vector<Shape> shapes = Drawing();
    QImage image(kThumbWidth, kThumbHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state)
        for (int i = 0; i < kThumbnails; ++i) {
            RenderQt(shapes, image, kThumbScale);
            benchmark::DoNotOptimize(image.constBits());
        }
}

#ifdef PELLAR_HAVE_CAIRO
void BM_CairoThumbnails(benchmark::State& state)
{
    const std::vector<Shape> shapes = Drawing();
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kThumbWidth, kThumbHeight);
    for (auto _ : state)
        for (int i = 0; i < kThumbnails; ++i) {
            RenderCairo(shapes, surface, kThumbScale);
            benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
        }
    cairo_surface_destroy(surface);
}
#endif

// Five runs: every workload with exact sampling, then the half-transparent one again with
// dithering.
void FrameArguments(benchmark::internal::Benchmark* b)
{
    for (int i = 0; i < 4; ++i)
        b->Args({i, 1});
    b->Args({3, 0});
}

} // namespace

BENCHMARK(BM_SoftFrame)->Apply(FrameArguments)->Unit(benchmark::kMillisecond);
// Both ends are included, giving workloads 0 to 3. There is no second argument, since only our
// renderer has the exact and dithered modes.
BENCHMARK(BM_QtFrame)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
#ifdef PELLAR_HAVE_CAIRO
BENCHMARK(BM_CairoFrame)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
#endif
BENCHMARK(BM_SoftThumbnails)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QtThumbnails)->Unit(benchmark::kMillisecond);
#ifdef PELLAR_HAVE_CAIRO
BENCHMARK(BM_CairoThumbnails)->Unit(benchmark::kMillisecond);
#endif

BENCHMARK_MAIN();
