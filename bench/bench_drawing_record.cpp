// A vector drawing of 10,000 strokes (ten layers of 1,000 short cubic and
// straight strokes, every tenth one sharing the geometry of another) stored
// into a memory stream and loaded back, beside QDataStream over a QBuffer
// writing and reading the same fields in the same order: line style, the
// two colour references as null references, the stops, the shared flag and
// index or the path (count, packed on-curve flags, float pairs). Both sides
// build the same model when reading: every stroke read is inserted into a
// layer of a fresh drawing. Each side checks what it read: the stroke count
// and the sum of every point's coordinates against the drawing written; a
// mismatch fails the run.
#include "CPersistentStore.h"
#include "DB_MemFile.h"
#include "GR_Layer.h"
#include "GR_LayerNode.h"
#include "GR_StrokeData.h"
#include "GR_VectorDrawingObj.h"
#include "GR_VectorStroke.h"
#include "QDataStreamDrawings.h"
#include "UT_Node.h"

#include <QBuffer>
#include <QByteArray>
#include <QDataStream>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace {

constexpr int kLayers = 10;
constexpr int kStrokesPerLayer = 1000;

GR_BezierPath2d StrokePath(int layer, int i)
{
    // Every tenth stroke repeats the geometry of the stroke before it in
    // another layer, so some paths are shared.
    const int key = i % 10 == 9 ? i - 1 : i;
    const double x = (key % 40) * 20.0 + layer * 0.25;
    const double y = (key / 40) * 20.0 + (i % 10 == 9 ? (layer + 1) % kLayers : layer) * 0.25;
    GR_BezierPath2d path;
    path.Append(GR_Point2d(x, y), true);
    if (key % 2 == 0) {
        path.Append(GR_Point2d(x + 3.0, y + 6.0), false);
        path.Append(GR_Point2d(x + 9.0, y + 6.0), false);
    }
    path.Append(GR_Point2d(x + 12.0, y + 1.0), true);
    return path;
}

GR_VectorDrawingObj& Drawing()
{
    static GR_VectorDrawingObj* drawing = [] {
        auto* d = new GR_VectorDrawingObj;
        for (int l = 0; l < kLayers; ++l) {
            auto* layer = new GR_Layer(d, GR_Layer::kBrush);
            d->InsertNodeAt(UT_NodePosition {0, static_cast<uint32_t>(l)}, *new GR_LayerNode(layer));
            for (int i = 0; i < kStrokesPerLayer; ++i) {
                GR_StrokeData data;
                data.m_path = StrokePath(l, i);
                layer->Insert(data);
            }
        }
        return d;
    }();
    return *drawing;
}

struct Summary
{
    size_t strokes = 0;
    double sum = 0.0;
    bool operator==(const Summary&) const = default;
};

Summary Summarise(const GR_VectorDrawingObj& drawing)
{
    Summary s;
    for (GR_LayerNode* node = drawing.GetBottomLayerNode(); node; node = node->GetNextLayerNode()) {
        for (const GR_VectorStroke* stroke : *node->m_layer) {
            ++s.strokes;
            const GR_BezierPath2d& path = stroke->GetPath();
            for (unsigned k = 0; k < path.GetNumPoints(); ++k)
                s.sum += path.GetPoint(k).m_x + path.GetPoint(k).m_y;
        }
    }
    return s;
}

void Check(benchmark::State& state, const GR_VectorDrawingObj& read)
{
    if (!(Summarise(read) == Summarise(Drawing())))
        state.SkipWithError("the drawing read back differs from the one written");
}

void BM_DrawingRecord(benchmark::State& state)
{
    const GR_VectorDrawingObj& drawing = Drawing();
    for (auto _ : state) {
        DB_MemFile file;
        {
            CPersistentStore out(file, true);
            drawing.Store(out);
        }
        file.Reset();
        GR_VectorDrawingObj read;
        CPersistentStore in(file, true);
        read.Load(in);
        benchmark::DoNotOptimize(read.GetRootnode());
        state.PauseTiming();
        Check(state, read);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kLayers * kStrokesPerLayer);
}
BENCHMARK(BM_DrawingRecord)->Unit(benchmark::kMillisecond);

void BM_QDataStreamPeer(benchmark::State& state)
{
    const GR_VectorDrawingObj& drawing = Drawing();
    for (auto _ : state) {
        QByteArray bytes;
        {
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            QDataStream out(&buffer);
            out.setByteOrder(QDataStream::LittleEndian);
            out.setFloatingPointPrecision(QDataStream::SinglePrecision);
            WriteDrawing(out, drawing);
        }
        GR_VectorDrawingObj read;
        {
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::ReadOnly);
            QDataStream in(&buffer);
            in.setByteOrder(QDataStream::LittleEndian);
            in.setFloatingPointPrecision(QDataStream::SinglePrecision);
            ReadDrawing(in, read);
        }
        benchmark::DoNotOptimize(read.GetRootnode());
        state.PauseTiming();
        Check(state, read);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kLayers * kStrokesPerLayer);
}
BENCHMARK(BM_QDataStreamPeer)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
