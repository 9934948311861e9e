// Dropping a sequence of N frames, each naming a drawing of its own, into a
// vector drawing level. There is no peer: no library offers drawing levels.
//
// Distinct: the target level is empty, so every frame's name is looked up
// and a drawing made under it. Colliding: the target already holds drawings
// of the same names and the drop adds each dropped one under the next free
// name, so every frame asks for the next free name as well.
//
// The frames carry names only (a command's snapshot), so what is timed is
// the name handling, the cells and the drop bank, not drawing content.
// After each run the drawings and cells are checked.

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <memory>
#include <string>

#include "AS_SPCompositionOrder.h"
#include "AS_SceneModelHooks.h"
#include "AS_VectorGraphicLevelObj.h"
#include "DB_RegisterObjList.h"
#include "DD_DragMode.h"
#include "DD_DropMode.h"
#include "DD_SharedCellsBankList.h"

namespace {

using Level = AS_VectorGraphicLevelObj;

std::unique_ptr<Level> LevelOfNames(const char* levelName, DopeSheetLevelId id, int count, bool cells)
{
    std::unique_ptr<Level> level(Level::BuildLevel(UT_String(levelName), id));
    for (int i = 0; i < count; ++i) {
        const DopeSheetDrawingId drawing = level->CreateDrawing(UT_String(std::to_string(i + 1).c_str()));
        if (cells)
            level->SetCellDrawingId(drawing, unsigned(i));
    }
    return level;
}

void Drop(benchmark::State& state, bool colliding)
{
    const int count = int(state.range(0));
    auto source = LevelOfNames("Ink", 1, count, true);
    DB_RegisterObjList written;
    const auto sequence = source->CreateSequence(0, count, written, DD_DragMode(true), AS_DopeSheetId(1), nullptr);
    DD_DropMode mode;
    mode.m_drawingMode = DD_DropMode::kNewDrawings;
    const std::size_t expected = std::size_t(colliding ? 2 * count : count);
    for (auto _ : state) {
        state.PauseTiming();
        auto target = LevelOfNames("Paint", 2, colliding ? count : 0, false);
        DD_SharedCellsBankList banks;
        DB_RegisterObjList list;
        AS_SPCompositionOrder order;
        state.ResumeTiming();
        target->DropSequence(0, count, *sequence, mode, banks, list, false, AS_DopeSheetId(1), order, nullptr, nullptr);
        state.PauseTiming();
        const UT_String lastName(std::to_string(colliding ? 2 * count : count).c_str());
        if (target->GetCommonDrawingLevel()->GetDrawingCount() != expected
            || target->GetCellDrawingId(unsigned(count - 1)) != target->FindDrawing(lastName))
            state.SkipWithError("the drop made other drawings or cells");
        target.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_DropDistinctNames(benchmark::State& state)
{
    Drop(state, false);
}

void BM_DropCollidingNames(benchmark::State& state)
{
    Drop(state, true);
}

} // namespace

BENCHMARK(BM_DropDistinctNames)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DropCollidingNames)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    AS_InstallSceneModelHooks();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
