// The brush: live ink per batch of pointer samples, and the commit of a
// gesture into filled outlines, each beside what Qt offers for the same job.
//
// Feedback: our capsules (the newest step of the gesture) drawn by the
// QPainter canvas, against QPainterPathStroker's round-capped, round-joined
// stroke of the same step filled into a QImage; both antialiased, both
// images checked to hold the same amount of ink.
//
// Commit: the whole gesture drawn into the one-bit vectorisation canvas,
// traced, smoothed, fitted and mapped back (what the brush does at button
// up), against QPainterPathStroker::createStroke of the polyline followed by
// QPainterPath::simplified(); the areas both cover are compared (counter
// area_ratio), and our outlines must be the ones stored before, bit for bit
// (counter outline_digest).

#include <benchmark/benchmark.h>

#include "BM_PixelMap.h"
#include "CColorList.h"
#include "CGraphicOps.h"
#include "DT_BrushTool.h"
#include "DT_FreehandRecorder.h"
#include "GR_BezierPathDiscretizer.h"
#include "GR_Bitmap2Vector.h"
#include "GR_RendererAdaptor.h"
#include "GR_StrokeData.h"
#include "UT_Point.h"
#include "UT_SimpleCacheMgr.h"
#include "VS_CanvasCG.h"
#include "VS_VectorizationCanvas.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kRadius = 6;

// A pen wandering over the view, one sample every few pixels. The path
// comes back on itself every 20 pi (about 6,283 samples); the gesture-th
// one starts an irrational part of that period further on, so that no
// gesture replays the samples of another.
std::vector<UT_Point> Samples(int count, double scale = 1.0, int gesture = 0)
{
    const double start = gesture * std::numbers::sqrt2 * 10.0 * std::numbers::pi;
    std::vector<UT_Point> points;
    for (int i = 0; i < count; ++i) {
        const double t = start + i * 0.01;
        points.emplace_back(int(kWidth / 2 + scale * 400 * std::sin(t * 1.3) * std::cos(t * 0.7)),
            int(kHeight / 2 + scale * 300 * std::sin(t * 2.1)));
    }
    return points;
}

// One drawing unit per pixel, y downward like the widget.
void PixelOps(CGraphicOps& ops)
{
    ops.SetWindowCoord(0, 0, kWidth, kHeight);
    VS_Matrix projection = VS_Matrix::CreateIdentity();
    projection.Scale(2.0f / kWidth, -2.0f / kHeight, 1.0f);
    projection.Translate(-1.0f, 1.0f, 0.0f);
    ops.SetProjectionMatrix(projection);
}

int64_t InkPixels(const QImage& image)
{
    int64_t ink = 0;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            ink += qAlpha(row[x]) >= 128 && qRed(row[x]) >= 128;
    }
    return ink;
}

constexpr int kGesture = 2000;

void BM_BrushFeedback(benchmark::State& state)
{
    const int batch = int(state.range(0));
    // Each gesture takes its own stretch of the path, so that no step
    // repeats one of an earlier gesture: the canvas keeps pictures of shapes
    // it has filled, and a real stroke never replays the last one.
    int gesture = 0;
    std::vector<UT_Point> samples = Samples(kGesture);
    VS_CanvasCG canvas(kWidth, kHeight, true);
    CGraphicOps ops;
    PixelOps(ops);
    ops.SetVisualCanvas(&canvas);
    DT_FreehandRecorder recorder;
    recorder.SetLineWidth(kRadius, kRadius);
    size_t next = 0;
    const auto restart = [&] {
        canvas.SetBackground(VS_RGBA(0, 0, 0, 255));
        canvas.BeginDraw(true, true, false);
        canvas.EndDraw(true);
        recorder = DT_FreehandRecorder();
        recorder.SetLineWidth(kRadius, kRadius);
        next = 0;
    };
    restart();
    for (auto _ : state) {
        if (next + size_t(batch) > samples.size()) {
            state.PauseTiming();
            samples = Samples(kGesture, 1.0, ++gesture);
            restart();
            state.ResumeTiming();
        }
        canvas.BeginDraw(true, false, false);
        for (int i = 0; i < batch; ++i) {
            recorder.AddPoint(ops, samples[next++], 1.0f);
            canvas.AddColor(VS_RGBA(255, 255, 255, 255));
            recorder.DrawLastSegment(ops);
        }
        canvas.EndDraw(true);
    }
    // The same gesture both ways: the same ink within 2 %.
    samples = Samples(kGesture);
    restart();
    canvas.BeginDraw(true, false, false);
    for (const UT_Point& p : samples) {
        recorder.AddPoint(ops, p, 1.0f);
        canvas.AddColor(VS_RGBA(255, 255, 255, 255));
        recorder.DrawLastSegment(ops);
    }
    canvas.EndDraw(true);
    QImage peer(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    peer.fill(Qt::black);
    {
        QPainter painter(&peer);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPathStroker stroker;
        stroker.setWidth(2 * kRadius);
        stroker.setCapStyle(Qt::RoundCap);
        stroker.setJoinStyle(Qt::RoundJoin);
        for (size_t i = 1; i < samples.size(); ++i) {
            QPainterPath step(QPointF(samples[i - 1].x, samples[i - 1].y));
            step.lineTo(samples[i].x, samples[i].y);
            painter.fillPath(stroker.createStroke(step), Qt::white);
        }
    }
    const QImage ink = canvas.GetImage().convertToFormat(QImage::Format_ARGB32);
    // A digest of the drawn pixels, to tell a change of the live ink.
    uint32_t digest = 2166136261u;
    for (int y = 0; y < ink.height(); ++y) {
        const uchar* row = ink.constScanLine(y);
        for (int x = 0; x < ink.width() * 4; ++x)
            digest = (digest ^ row[x]) * 16777619u;
    }
    state.counters["ink_digest"] = double(digest);
    const double ours = double(InkPixels(ink));
    const double theirs = double(InkPixels(peer));
    state.counters["ink_ratio"] = ours / theirs;
    if (std::abs(ours / theirs - 1.0) > 0.02)
        state.SkipWithError("the two inks differ");
    state.SetItemsProcessed(int64_t(state.iterations()) * batch);
}
BENCHMARK(BM_BrushFeedback)->Arg(1)->Arg(8)->Arg(32);

void BM_QPainterStrokerFeedback(benchmark::State& state)
{
    const int batch = int(state.range(0));
    int gesture = 0;
    std::vector<UT_Point> samples = Samples(kGesture);
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainterPathStroker stroker;
    stroker.setWidth(2 * kRadius);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    size_t next = 1;
    for (auto _ : state) {
        if (next + size_t(batch) > samples.size()) {
            state.PauseTiming();
            samples = Samples(kGesture, 1.0, ++gesture);
            image.fill(Qt::black);
            next = 1;
            state.ResumeTiming();
        }
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        for (int i = 0; i < batch; ++i, ++next) {
            QPainterPath step(QPointF(samples[next - 1].x, samples[next - 1].y));
            step.lineTo(samples[next].x, samples[next].y);
            painter.fillPath(stroker.createStroke(step), Qt::white);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * batch);
}
BENCHMARK(BM_QPainterStrokerFeedback)->Arg(1)->Arg(8)->Arg(32);

// The gestures of the commit: short, long, and one that crosses itself.
std::vector<UT_Point> CommitGesture(int kind)
{
    switch (kind) {
    case 0:
        return Samples(60);
    case 1:
        return Samples(600);
    default: {
        std::vector<UT_Point> loops;
        for (int i = 0; i < 400; ++i) {
            const double t = i * 0.05;
            loops.emplace_back(int(300 + 8 * i * 0.5 + 80 * std::cos(t)), int(380 + 120 * std::sin(t)));
        }
        return loops;
    }
    }
}

// The area a path covers, counted in pixels at four samples a pixel.
double CoveredArea(const QPainterPath& path)
{
    QImage image(kWidth * 2, kHeight * 2, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        painter.scale(2.0, 2.0);
        painter.fillPath(path, Qt::white);
    }
    return double(InkPixels(image)) / 4.0;
}

// The outlines as one path: holes are outlines inside others.
QPainterPath OutlinePath(const std::vector<GR_StrokeData*>& outlines)
{
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    for (const GR_StrokeData* outline : outlines) {
        std::vector<GR_Point2d> ring;
        GR_BezierPathDiscretizer(4.0, nullptr).Discretize(outline->m_path, ring);
        if (ring.empty())
            continue;
        path.moveTo(ring[0].m_x, ring[0].m_y);
        for (size_t i = 1; i < ring.size(); ++i)
            path.lineTo(ring[i].m_x, ring[i].m_y);
        path.closeSubpath();
    }
    return path;
}

QPainterPath QtOutline(const std::vector<UT_Point>& points)
{
    QPainterPath line(QPointF(points[0].x, points[0].y));
    for (size_t i = 1; i < points.size(); ++i)
        line.lineTo(points[i].x, points[i].y);
    QPainterPathStroker stroker;
    stroker.setWidth(2 * kRadius);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return stroker.createStroke(line).simplified();
}

// What the brush does at button up, without the drawing. Kept out of line so
// that a profile can collect the commit alone.
[[gnu::noinline]] void Commit(const std::vector<UT_Point>& points, CGraphicOps& ops, VS_VectorizationCanvas& canvas,
    BM_PixelMap<BM_Pixel2>& traceMap, std::vector<GR_StrokeData*>& out)
{
    DT_FreehandRecorder recorder;
    recorder.SetLineWidth(kRadius, kRadius);
    for (const UT_Point& p : points)
        recorder.AddPoint(ops, p, 1.0f);
    recorder.FitBezierPath(ops, 2.0);
    UT_Rect box = recorder.GetDeviceBBox(ops);
    VS_Matrix toCanvas;
    VS_Matrix fromCanvas;
    DT_BrushTool::CalculateTransformationMatrix(box, toCanvas, fromCanvas);
    CColorList colours;
    CGraphicOps scaled = DT_BrushTool::GetAppropriatelyScaledGraphicOps(canvas, ops, toCanvas);
    scaled.SetColorTransform(&colours);
    canvas.AddColor(scaled.ApplyColor(CM_ColorId_t(0)));
    canvas.BeginDraw(false, true, false);
    recorder.Draw(scaled);
    canvas.EndDraw(false);
    std::vector<GR_StrokeData*> traced;
    GR_Bitmap2Vector<BM_Pixel1>(*canvas.GetBitmap(), traceMap, box).Vectorize(traced, colours);
    DT_BrushTool::ProcessVectorizedStrokes(out, traced, fromCanvas, scaled, 2.0);
    scaled.SetColorTransform(CGraphicOps::DefaultColorTransform());
}

void BM_BrushCommit(benchmark::State& state)
{
    const std::vector<UT_Point> points = CommitGesture(int(state.range(0)));
    CGraphicOps ops;
    PixelOps(ops);
    VS_VectorizationCanvas canvas(2048, 2048);
    BM_PixelMap<BM_Pixel2> traceMap(2048, 2048);
    std::vector<GR_StrokeData*> outlines;
    const auto clear = [&] {
        for (GR_StrokeData* s : outlines)
            delete s;
        outlines.clear();
    };
    for (auto _ : state) {
        clear();
        Commit(points, ops, canvas, traceMap, outlines);
    }
    // The recorded polyline, as the peer strokes it.
    std::vector<UT_Point> recorded;
    for (const UT_Point& p : points)
        if (recorded.empty() || !(recorded.back() == p))
            recorded.push_back(p);
    const double ours = CoveredArea(OutlinePath(outlines));
    const double theirs = CoveredArea(QtOutline(recorded));
    state.counters["area_ratio"] = ours / theirs;
    state.counters["outlines"] = double(outlines.size());
    // A digest of every stored point, to tell a change of the stored ink.
    uint32_t digest = 2166136261u;
    for (const GR_StrokeData* outline : outlines)
        for (unsigned k = 0; k < outline->m_path.GetNumPoints(); ++k) {
            const GR_Point2d p = outline->m_path.GetPoint(k);
            for (double c : {p.m_x, p.m_y}) {
                uint64_t bits;
                std::memcpy(&bits, &c, sizeof bits);
                for (int b = 0; b < 64; b += 8)
                    digest = (digest ^ uint32_t((bits >> b) & 0xFF)) * 16777619u;
            }
        }
    state.counters["outline_digest"] = double(digest);
    // The outlines these gestures stored before the commit was made faster,
    // bit for bit: speed work on the commit must not move a stored point.
    constexpr uint32_t kStoredDigests[3] = {1089522313u, 2294633017u, 3554782487u};
    if (digest != kStoredDigests[state.range(0)])
        state.SkipWithError("the committed outlines differ from the stored ones");
    // The vectorisation canvas truncates vertices and sets both end pixels
    // of every span, so the traced ink is one canvas pixel wider along each
    // row (a third to one screen pixel at three to one canvas pixels a
    // screen pixel): the ratio is kept in the report, and a gross
    // difference fails the run.
    if (std::abs(ours / theirs - 1.0) > 0.08)
        state.SkipWithError("the enclosed areas differ by more than 8 %");
    clear();
}
BENCHMARK(BM_BrushCommit)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_QPainterStrokerCommit(benchmark::State& state)
{
    const std::vector<UT_Point> points = CommitGesture(int(state.range(0)));
    for (auto _ : state) {
        QPainterPath outline = QtOutline(points);
        benchmark::DoNotOptimize(outline);
    }
}
BENCHMARK(BM_QPainterStrokerCommit)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The bitmap caches' budgets, as the program sets them at start-up.
    UT_SimpleCacheMgr* caches = UT_SimpleCacheMgr::Instance();
    for (int type = 0; type < 4; ++type)
        caches->SetMaximumMemoryUsage(type, int64_t(1) << 30);
    caches->SetMaximumTotalMemoryUsage(int64_t(1) << 31);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
