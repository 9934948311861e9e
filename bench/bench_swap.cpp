// Swapping a 2048 x 2048 RGBA bitmap out to the disk cache and back (TGA
// write and free, then read and restore) beside raw fwrite/fread of the same
// bytes in the same folder: the floor that any cache file format pays.
#include "BM_CacheableBitmapBuffer.h"
#include "BM_PixelMap.h"
#include "UT_Cache.h"
#include "UT_CacheablePtr.h"
#include "UT_SimpleCacheMgr.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr unsigned kSide = 2048;

void FillRandom(unsigned char* bytes, std::size_t size)
{
    std::mt19937 random(3);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = uint8_t(random());
}

void PrepareCache()
{
    static const bool ready = [] {
        UT_CacheablePtr<BM_CacheableBitmapBuffer>::s_type = 1;
        UT_SimpleCacheMgr::Instance()->SetMaximumMemoryUsage(1, int64_t(1) << 32);
        return true;
    }();
    (void)ready;
}

// Every iteration changes one pixel, so each swap-out writes its file anew.
void SwapCycle(benchmark::State& state)
{
    PrepareCache();
    BM_PixelMap<BM_PixelRgba32> map(kSide, kSide);
    FillRandom(map.GetBufferStart(), map.GetDataSize());
    uint8_t value = 0;
    for (auto _ : state) {
        map.SetPixelAt(0u, 0u, BM_PixelRgba32 {value++, 0, 0, 255});
        UT_SimpleCacheMgr::Instance()->Removed(map.GetCacheablePtr().Id());
        BM_Bitmap::BufferRef ref;
        map.GetRef(ref, true);
        benchmark::DoNotOptimize(map.GetBufferStart());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * map.GetDataSize());
}

void RawFileIo(benchmark::State& state)
{
    PrepareCache();
    const std::string path = UT_Cache::Instance()->GetNextCacheFileName().utf8() + ".raw";
    std::vector<unsigned char> bytes(std::size_t(kSide) * kSide * 4);
    FillRandom(bytes.data(), bytes.size());
    for (auto _ : state) {
        FILE* out = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
        FILE* in = std::fopen(path.c_str(), "rb");
        std::fread(bytes.data(), 1, bytes.size(), in);
        std::fclose(in);
        benchmark::DoNotOptimize(bytes.data());
    }
    std::remove(path.c_str());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

BENCHMARK(SwapCycle)->Unit(benchmark::kMillisecond);
BENCHMARK(RawFileIo)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
