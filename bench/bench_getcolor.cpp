// Colour look-up by id, as every stroke and zone drawn does it: 5 palettes of
// 120 colours each, 3 scenes, one million look-ups of ids spread over the
// palettes (and a few unknown ids), beside a bare hash-map look-up of the
// same ids.
#include "CM_Color.h"
#include "CM_Palette.h"
#include "CM_PaletteList.h"

#include <benchmark/benchmark.h>

#include <random>
#include <unordered_map>
#include <vector>

namespace {

constexpr int kPalettes = 5;
constexpr int kColoursPerPalette = 120;
constexpr int kScenes = 3;
constexpr int kLookups = 1000000;

struct Fixture
{
    Fixture()
        : list(true)
    {
        for (int s = 0; s < kScenes; ++s)
            list.AddNewScene(s);
        for (int p = 0; p < kPalettes; ++p) {
            CM_Palette* palette = list.CreateNewPalette(UT_String(u"P"), UT_String(u"T"));
            palette->Clone(UT_String(u"U"));
            for (int c = 0; c < kColoursPerPalette; ++c) {
                auto* colour = new CM_Color(palette->GetCurrentStyleId(), UT_String(u"c"), CM_Color::kSolid, -1, false);
                colour->AddColorMarker(
                    palette->GetCurrentStyleId(), CM_GradientData(0.0, CM_Rgba(uint8_t(c), 0, 0, 255)));
                palette->AddColor(colour);
                ids.push_back(colour->GetColorId());
                floor.emplace(colour->GetColorId(), colour);
            }
        }
        // One in a hundred ids is held by no palette and falls to a built-in.
        for (int i = 0; i < kPalettes * kColoursPerPalette / 100; ++i)
            ids.push_back(CM_ColorId_t());
        std::mt19937 random(42);
        std::uniform_int_distribution<size_t> pick(0, ids.size() - 1);
        std::uniform_int_distribution<int> scene(0, kScenes - 1);
        for (int i = 0; i < kLookups; ++i)
            queries.push_back({scene(random), ids[pick(random)]});
    }

    struct Query
    {
        int32_t scene;
        CM_ColorId_t id;
    };

    CM_PaletteList list;
    std::vector<CM_ColorId_t> ids;
    std::vector<Query> queries;
    std::unordered_map<CM_ColorId_t, CM_BaseColorObj*> floor;
};

Fixture& Shared()
{
    static Fixture fixture;
    return fixture;
}

void BM_PaletteListGetColor(benchmark::State& state)
{
    Fixture& f = Shared();
    for (auto _ : state) {
        for (const Fixture::Query& q : f.queries) {
            CM_StylizedColor found = f.list.GetColor(q.scene, q.id);
            benchmark::DoNotOptimize(found);
        }
    }
    state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(BM_PaletteListGetColor)->Unit(benchmark::kMillisecond);

void BM_UnorderedMapFloor(benchmark::State& state)
{
    Fixture& f = Shared();
    for (auto _ : state) {
        for (const Fixture::Query& q : f.queries) {
            auto it = f.floor.find(q.id);
            CM_BaseColorObj* found = it == f.floor.end() ? nullptr : it->second;
            benchmark::DoNotOptimize(found);
        }
    }
    state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(BM_UnorderedMapFloor)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
