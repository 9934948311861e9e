// A change of the one layer of a 1,000-stroke drawing recorded as a drawing
// command, undone and redone (the recording stores the layer; the undo
// stores it again for the redo and rebuilds it from the recording; the
// redo does the same), beside QDataStream over a QBuffer doing the same
// stores and rebuilds of the same strokes: three writes of the layer and
// two reads of it into a fresh drawing, the fields of the drawing record
// (line style, colour references, stops, the path). Each side checks after
// every step that the drawing holds the same strokes (count and sum of
// every coordinate); a mismatch fails the run.
#include "AS_CellIteratorObservable.h"
#include "AS_DopeSheetDrawingObj.h"
#include "AS_SPCompositionOrder.h"
#include "AS_VectorGraphicLevelObj.h"
#include "BenchSmoke.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "DT_VectorDrawingCommand.h"
#include "GR_Layer.h"
#include "GR_LayerNode.h"
#include "GR_StrokeData.h"
#include "GR_VectorDrawingObj.h"
#include "GR_VectorStroke.h"
#include "QDataStreamDrawings.h"

#include <QBuffer>
#include <QByteArray>
#include <QDataStream>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int32_t kLevel = 3001;

int Strokes()
{
    return BenchSize(1000, 50);
}

GR_BezierPath2d StrokePath(int i)
{
    const double x = (i % 40) * 20.0;
    const double y = (i / 40) * 20.0;
    GR_BezierPath2d path;
    path.Append(GR_Point2d(x, y), true);
    if (i % 2 == 0) {
        path.Append(GR_Point2d(x + 3.0, y + 6.0), false);
        path.Append(GR_Point2d(x + 9.0, y + 6.0), false);
    }
    path.Append(GR_Point2d(x + 12.0, y + 1.0), true);
    return path;
}

void Fill(GR_VectorDrawingObj& drawing)
{
    auto* layer = new GR_Layer(&drawing, GR_Layer::kBrush);
    drawing.InsertNodeAt(UT_NodePosition {0, 0}, *new GR_LayerNode(layer));
    for (int i = 0; i < Strokes(); ++i) {
        GR_StrokeData data;
        data.m_path = StrokePath(i);
        data.m_lineStyle = GR_LineStyle(GR_LineStyle::kType2, CM_ColorId_t(0), 1.0f);
        layer->Insert(data);
    }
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

// A project whose scene shows the drawing in its one vector column.
class World
{
public:
    World()
    {
        auto* scene = new CDopeSheetObj;
        scene->Initialize(1, UT_String("Scene"), m_set.GetMainPaletteList());
        m_set.AddDopeSheet(scene, -1);
        m_set.SetCurrentDopeSheet(scene, CAnimationSetObj::kScene);
        CAnimationSetObj::s_pAS = &m_set;
        scene->AddLevel(AS_VectorGraphicLevelObj::BuildLevel(UT_String("Ink"), kLevel));
        auto& level = dynamic_cast<AS_DrawingLevelObj&>(*scene->GetLevelPtr(kLevel));
        const DopeSheetDrawingId id = level.CreateDrawing(UT_String("1"));
        m_drawing = new GR_VectorDrawingObj;
        Fill(*m_drawing);
        level.GetDrawing(id)->SetDrawingObj(m_drawing);
        level.SetCellDrawingId(id, 0, 1);
        const AS_COVisIdx column = scene->GetSPCompositionOrder()->GetVisIdxFromLevelId(3, kLevel);
        AS_GlobalCellIteratorObservable().SetSelection(0, column, 0, column);
        AS_GlobalCellIteratorObservable().SetCurrentPos(0, column);
        m_expected = Summarise(*m_drawing);
    }
    ~World() { CAnimationSetObj::s_pAS = nullptr; }

    CAnimationSetObj m_set;
    GR_VectorDrawingObj* m_drawing = nullptr;
    Summary m_expected;
};

void Check(benchmark::State& state, const GR_VectorDrawingObj& drawing, const Summary& expected)
{
    if (!(Summarise(drawing) == expected))
        state.SkipWithError("the drawing differs from the one recorded");
}

void BM_RecordUndoRedo(benchmark::State& state)
{
    World world;
    using Event = DT_VectorDrawingCommand::Event;
    for (auto _ : state) {
        GR_VectorDrawingObj& drawing = *world.m_drawing;
        DT_VectorDrawingCommand command;
        command.AddEvent(drawing, *drawing.GetBottomLayerNode(), Event(Event::kChanged, UT_NodePosition {0, 0}));
        std::unique_ptr<UT_Command> redo(command.Execute());
        state.PauseTiming();
        Check(state, drawing, world.m_expected);
        state.ResumeTiming();
        std::unique_ptr<UT_Command> undo(redo ? redo->Execute() : nullptr);
        benchmark::DoNotOptimize(undo.get());
        state.PauseTiming();
        if (!undo)
            state.SkipWithError("no command came back");
        Check(state, drawing, world.m_expected);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * Strokes());
}
BENCHMARK(BM_RecordUndoRedo)->Unit(benchmark::kMillisecond);

QByteArray Write(const GR_VectorDrawingObj& drawing)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QDataStream out(&buffer);
    out.setByteOrder(QDataStream::LittleEndian);
    out.setFloatingPointPrecision(QDataStream::SinglePrecision);
    WriteDrawing(out, drawing);
    return bytes;
}

std::unique_ptr<GR_VectorDrawingObj> Read(QByteArray& bytes)
{
    auto read = std::make_unique<GR_VectorDrawingObj>();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QDataStream in(&buffer);
    in.setByteOrder(QDataStream::LittleEndian);
    in.setFloatingPointPrecision(QDataStream::SinglePrecision);
    ReadDrawing(in, *read);
    return read;
}

void BM_QDataStreamPeer(benchmark::State& state)
{
    auto drawing = std::make_unique<GR_VectorDrawingObj>();
    Fill(*drawing);
    const Summary expected = Summarise(*drawing);
    for (auto _ : state) {
        // Recording, then undo and redo: each keeps the layer as it is and
        // rebuilds it from the previous record.
        QByteArray recorded = Write(*drawing);
        QByteArray forRedo = Write(*drawing);
        drawing = Read(recorded);
        state.PauseTiming();
        Check(state, *drawing, expected);
        state.ResumeTiming();
        QByteArray forUndo = Write(*drawing);
        drawing = Read(forRedo);
        benchmark::DoNotOptimize(forUndo.data());
        state.PauseTiming();
        Check(state, *drawing, expected);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * Strokes());
}
BENCHMARK(BM_QDataStreamPeer)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
