// The timeline's rows rebuilt from a scene: the layer list's Update over
// 1,000 drawing levels of 2,000 frames, 100 of them with a keyed peg part,
// beside a QStandardItemModel filled with the same rows (name, bar, colour)
// and one child item per exposure run, read from the same scene.
//
// Each level shows a new drawing every 5 to 9 frames; the keyed pegs span
// the scene with rotation and scale keys every 7 to 13 frames. Both sides
// must count the same exposure runs.

#include "AS_SPCompositionOrder.h"
#include "AS_VectorGraphicLevelObj.h"
#include "BenchSmoke.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "CInterpolation.h"
#include "TL_Layer.h"
#include "TL_WebQuibLayerList.h"

#include <QApplication>
#include <QStandardItemModel>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

int Levels()
{
    return BenchSize(1000, 50);
}

int Frames()
{
    return BenchSize(2000, 200);
}

int KeyedPegs()
{
    return BenchSize(100, 5);
}

QApplication& Application()
{
    static int argc = 1;
    static char name[] = "bench_layer_list";
    static char* argv[] = {name, nullptr};
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication application(argc, argv);
    return application;
}

std::unique_ptr<CInterpolation> KeyedCurve(int seed)
{
    auto curve = std::make_unique<CInterpolation>();
    for (int frame = seed % 5; frame < Frames(); frame += 7 + (frame + seed) % 7)
        curve->AddPoint(false, (frame / 7) % 3 == 0, frame, double(frame % 90), false);
    return curve;
}

// One scene, made once: every level is a drawing level in the leading run.
class World
{
public:
    World()
    {
        Application();
        auto* scene = new CDopeSheetObj;
        scene->Initialize(1, UT_String("Scene"), m_set.GetMainPaletteList());
        m_set.AddDopeSheet(scene, -1);
        m_set.SetCurrentDopeSheet(scene, CAnimationSetObj::kScene);
        CAnimationSetObj::s_pAS = &m_set;
        AS_SPCompositionOrder* order = scene->GetSPCompositionOrder();
        while (order->GetSize() > 0)
            scene->DeleteLevel(order->GetLevelId(0), false);
        for (int l = 0; l < Levels(); ++l) {
            auto* level = AS_VectorGraphicLevelObj::BuildLevel(UT_String("Level"), DopeSheetLevelId(5000 + l));
            scene->AddLevel(level);
            for (int frame = 0, run = 0; frame < Frames(); ++run) {
                const int length = std::min(5 + (l + run) % 5, Frames() - frame);
                level->SetCellDrawingId(level->CreateDrawing(), unsigned(frame), unsigned(length));
                frame += length;
            }
            if (l < KeyedPegs()) {
                level->SetPegDuration(Frames());
                level->SetPegRotationAngle(KeyedCurve(l).release());
                level->SetPegScaleEW(KeyedCurve(l + 1).release());
            }
        }
        order->UpdateVisibleLevels();
        m_list.ConnectToDataSet(&m_set, &AS_GlobalCellIteratorObservable(), nullptr);
    }
    ~World()
    {
        m_list.ConnectToDataSet(nullptr, nullptr, nullptr);
        CAnimationSetObj::s_pAS = nullptr;
    }

    CDopeSheetObj* Scene() { return m_set.GetCurrentDopeSheet(); }
    TL_WebQuibLayerList& List() { return m_list; }

private:
    CAnimationSetObj m_set;
    TL_WebQuibLayerList m_list;
};

World& TheWorld()
{
    static World world;
    return world;
}

long RunsOfList(TL_WebQuibLayerList& list)
{
    long runs = 0;
    for (int i = 0; i < list.GetNumberOfInternalLayers(); ++i)
        runs += long(list.GetInternalLayer(i)->GetTrack().GetBackgroundBoxes().size());
    return runs;
}

// The same rows and spans as items: a row per level with its name, bar and
// colour, a child per exposure run.
long FillModel(QStandardItemModel& model, CDopeSheetObj* scene)
{
    model.clear();
    long runs = 0;
    AS_SPCompositionOrder* order = scene->GetSPCompositionOrder();
    for (int j = 0; j < order->GetSize(); ++j) {
        AS_DopeSheetLevelObj* level = order->GetLevelPtr(j);
        auto* drawing = dynamic_cast<AS_DrawingLevelObj*>(level);
        auto* row = new QStandardItem(level->GetDecoratedLevelName().ToQString());
        const int length = level->Range();
        const int start = length ? level->FirstFrame() : 0;
        row->setData(start, Qt::UserRole);
        row->setData(length, Qt::UserRole + 1);
        row->setData(QColor(128, 128, 128), Qt::DecorationRole);
        int runStart = 0;
        int runLength = 0;
        DopeSheetDrawingId runDrawing = -1;
        auto close = [&] {
            if (runLength == 0)
                return;
            auto* span = new QStandardItem;
            span->setData(runStart, Qt::UserRole);
            span->setData(runLength, Qt::UserRole + 1);
            row->appendRow(span);
            ++runs;
            runLength = 0;
        };
        for (int f = start; drawing && f < start + length; ++f) {
            const DopeSheetDrawingId id = drawing->GetCellDrawingId(unsigned(f));
            if (id == -1) {
                close();
            } else if (runLength > 0 && id == runDrawing) {
                ++runLength;
            } else {
                close();
                runStart = f;
                runLength = 1;
                runDrawing = id;
            }
        }
        close();
        model.appendRow(row);
    }
    return runs;
}

void BM_LayerListUpdate(benchmark::State& state)
{
    World& world = TheWorld();
    for (auto _ : state) {
        world.List().MarkForUpdate(true);
        world.List().Update(false);
        benchmark::DoNotOptimize(world.List().GetNumberOfLayers());
    }
    QStandardItemModel model;
    if (world.List().GetNumberOfLayers() != Levels() || RunsOfList(world.List()) != FillModel(model, world.Scene()))
        state.SkipWithError("the rows and the model disagree");
    state.counters["rows"] = world.List().GetNumberOfLayers();
}

void BM_StandardItemModelFill(benchmark::State& state)
{
    World& world = TheWorld();
    QStandardItemModel model;
    long runs = 0;
    for (auto _ : state) {
        runs = FillModel(model, world.Scene());
        benchmark::DoNotOptimize(runs);
    }
    state.counters["rows"] = model.rowCount();
}

BENCHMARK(BM_LayerListUpdate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StandardItemModelFill)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
