// The key marks of peg rows: every frame of every peg classified (no key,
// interpolated, key) the way the layer list fills the tracks, walking the
// frame-type cursors, beside the same classification read from the curves'
// key lists directly (the floor: an index per curve, nothing else).
//
// 100 pegs over 2,000 frames; each peg has a motion path and four curves
// (rotation, skew and two scales) with a key every 7 to 13 frames, a third
// of them constant, and the path has free points between its keys. Both
// walks must give the same sum of types.

#include "BenchSmoke.h"
#include "C3DFunctionPoint.h"
#include "C3DInterpolation.h"
#include "CInterpolation.h"
#include "TL_FrameTypeCursor.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

constexpr int kPegs = 100;

int Frames()
{
    return BenchSize(2000, 200);
}

struct Peg
{
    std::unique_ptr<C3DInterpolation> path = std::make_unique<C3DInterpolation>();
    std::vector<std::unique_ptr<CInterpolation>> curves;
};

std::vector<Peg> MakePegs()
{
    std::vector<Peg> pegs(kPegs);
    for (int p = 0; p < kPegs; ++p) {
        Peg& peg = pegs[size_t(p)];
        for (int c = 0; c < 4; ++c) {
            auto curve = std::make_unique<CInterpolation>();
            for (int frame = (p + c) % 5; frame < Frames(); frame += 7 + (frame + c) % 7)
                curve->AddPoint(false, false, frame, 1.0, false);
            auto& keys = curve->GetPointList();
            for (size_t k = 0; k < keys.size(); ++k)
                keys[k]->SetConstantKeyFrame(k % 3 == 0);
            peg.curves.push_back(std::move(curve));
        }
        for (int frame = p % 4, k = 0; frame < Frames(); frame += 3, ++k) {
            auto point = std::make_unique<C3DFunctionPoint>(false, k % 3 == 0);
            point->m_frame = frame;
            point->m_constant = k % 9 == 0;
            peg.path->GetPointList().push_back(std::move(point));
        }
    }
    return pegs;
}

int Max(int a, int b)
{
    return a > b ? a : b;
}

// The sum over pegs and frames of the three types a peg symbol holds.
long WalkCursors(const std::vector<Peg>& pegs)
{
    long sum = 0;
    for (const Peg& peg : pegs) {
        TL_FrameTypeCursor3D motion(peg.path.get(), 0);
        TL_FrameTypeCursor2D rotation(peg.curves[0].get(), 0);
        TL_FrameTypeCursor2D skew(peg.curves[1].get(), 0);
        TL_FrameTypeCursor2D scaleEW(peg.curves[2].get(), 0);
        TL_FrameTypeCursor2D scaleNS(peg.curves[3].get(), 0);
        for (int frame = 0; frame < Frames(); ++frame)
            sum += motion.NextSymbol() + Max(rotation.NextSymbol(), skew.NextSymbol())
                + Max(scaleEW.NextSymbol(), scaleNS.NextSymbol());
    }
    return sum;
}

// One curve's types over the frames from 0, by its key list alone.
template <typename Keys, typename Frame, typename Constant, typename IsKey>
void DirectTypes(const Keys& keys, Frame frameOf, Constant constantOf, IsKey isKey, std::vector<int>& types)
{
    size_t next = 0;
    int last = -1;
    long lastKey = -1;
    for (size_t k = 0; k < keys.size(); ++k)
        if (isKey(*keys[k]))
            lastKey = long(k);
    for (int frame = 0; frame < int(types.size()); ++frame) {
        while (next < keys.size() && (!isKey(*keys[next]) || frameOf(*keys[next]) <= frame)) {
            if (isKey(*keys[next]))
                last = int(next);
            ++next;
        }
        int type = 0;
        if (last >= 0) {
            const bool keysRemain = long(next) <= lastKey;
            if (frameOf(*keys[size_t(last)]) == frame)
                type = 2;
            else if (!constantOf(*keys[size_t(last)]) && keysRemain)
                type = 1;
        }
        types[size_t(frame)] = type;
    }
}

long WalkKeyLists(const std::vector<Peg>& pegs)
{
    long sum = 0;
    std::vector<int> motion(static_cast<size_t>(Frames()));
    std::vector<int> curves[4];
    for (std::vector<int>& types : curves)
        types.resize(size_t(Frames()));
    for (const Peg& peg : pegs) {
        DirectTypes(
            std::as_const(*peg.path).GetPointList(), [](const C3DFunctionPoint& p) { return p.m_frame; },
            [](const C3DFunctionPoint& p) { return p.m_constant; },
            [](const C3DFunctionPoint& p) { return p.GetLockedInTime(); }, motion);
        for (int c = 0; c < 4; ++c)
            DirectTypes(
                std::as_const(*peg.curves[size_t(c)]).GetPointList(), [](const CFunctionPoint& p) { return p.GetFrame(); },
                [](const CFunctionPoint& p) { return p.IsConstantKeyFrame(); },
                [](const CFunctionPoint&) { return true; }, curves[c]);
        for (int frame = 0; frame < Frames(); ++frame)
            sum += motion[size_t(frame)] + Max(curves[0][size_t(frame)], curves[1][size_t(frame)])
                + Max(curves[2][size_t(frame)], curves[3][size_t(frame)]);
    }
    return sum;
}

template <long (*Walk)(const std::vector<Peg>&)> void BM_Walk(benchmark::State& state)
{
    const std::vector<Peg> pegs = MakePegs();
    long sum = 0;
    for (auto _ : state) {
        sum = Walk(pegs);
        benchmark::DoNotOptimize(sum);
    }
    if (WalkCursors(pegs) != WalkKeyLists(pegs))
        state.SkipWithError("the cursors and the key lists disagree");
    state.counters["frames"] = double(kPegs) * Frames();
}

BENCHMARK_TEMPLATE(BM_Walk, WalkCursors)->Name("BM_PegFrameTypes_Cursors")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Walk, WalkKeyLists)->Name("BM_PegFrameTypes_KeyLists")->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
