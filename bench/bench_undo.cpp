// Cost of filing undo entries while the history is held at its bounds. No
// peer: the figure to watch is the time per entry, which should stay flat as
// the number of entries filed grows (trimming drops a fifth of the bound at
// once, so its cost spreads over the entries that follow).
#include "UT_Command.h"
#include "UT_String.h"
#include "UT_UndoRedoManager.h"

#include <benchmark/benchmark.h>

namespace {

class WeightedCommand : public UT_Command
{
public:
    explicit WeightedCommand(uint32_t weight)
        : m_weight(weight)
    { }
    UT_Command* Execute() override { return new WeightedCommand(m_weight); }
    uint32_t GetSize() override { return m_weight; }

private:
    uint32_t m_weight;
};

// Files range(0) entries of weight range(1) into a fresh history.
void BM_AddUndo(benchmark::State& state)
{
    const auto count = static_cast<int>(state.range(0));
    const auto weight = static_cast<uint32_t>(state.range(1));
    const UT_String label(u"Brush");
    for (auto _ : state) {
        UT_UndoRedoManager manager;
        for (int i = 0; i < count; ++i)
            manager.AddUndo(new WeightedCommand(weight), label);
        benchmark::DoNotOptimize(manager.IsUndoListEmpty());
        state.PauseTiming();
        manager.ClearAll();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

} // namespace

// Weight 500: the entry bound trims (every 200 entries past 1001).
// Weight 100,000: the weight bound trims (every ~41 entries past 200).
BENCHMARK(BM_AddUndo)
    ->ArgsProduct({{1000, 10000, 100000}, {500, 100000}})
    ->ArgNames({"entries", "weight"})
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
