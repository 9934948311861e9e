// GetRef(ref, true) over 10,000 payloads held by the memory cache, beside
// the toolkit cache's own look-up (QCache::object) over as many entries:
// what a use costs on top of the least-recently-used bookkeeping itself.
// A use of a payload already in the cache is one look-up that makes its
// entry the most recent; the rest is touching the pointer and its count.
// The toolkit's cache is measured twice: the bare look-up, and the look-up
// followed by a read of the payload it found, as its users call it (a use
// that never touches the payload does not happen). Both sides check that
// every use found its payload.
#include "BenchSmoke.h"
#include "UT_CacheablePtr.h"
#include "UT_SimpleCacheMgr.h"

#include <QCache>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

constexpr int kType = 1;

// A payload that is always in memory.
class Payload : public UT_CacheableObj
{
public:
    int32_t FreeMemoryToFile(UT_String&) override { return 0; }
    int32_t WriteFile(UT_String&) override { return 0; }
    bool FreeMemory() override { return false; }
    void Load(const UT_String&, uint32_t) override { }
    uint32_t Size() const override { return 4096; }
    bool NeedsRestore() const override { return false; }
    void RemovedFromCache(const UT_String&) const override { }
};

using Ptr = UT_CacheablePtr<Payload>;

void BM_GetRef(benchmark::State& state)
{
    const int kPayloads = static_cast<int>(state.range(0));
    Ptr::s_type = kType;
    UT_SimpleCacheMgr* mgr = UT_SimpleCacheMgr::Instance();
    mgr->Clear();
    mgr->SetMaximumMemoryUsage(kType, int64_t(kPayloads) * 2 * UT_SimpleCacheMgr::kUnitBytes);
    std::vector<std::unique_ptr<Ptr>> ptrs;
    for (int i = 0; i < kPayloads; ++i)
        ptrs.push_back(std::make_unique<Ptr>(new Payload, 4096, true, false));
    UT_CacheablePtrRef<Payload> ref;
    for (const auto& p : ptrs)
        p->GetRef(ref, true);
    const bool markUsed = state.range(1) != 0;
    std::size_t i = 0;
    int64_t missing = 0;
    for (auto _ : state) {
        ptrs[i]->GetRef(ref, markUsed);
        missing += ref.IsEmpty();
        i = i + 1 == ptrs.size() ? 0 : i + 1;
    }
    if (missing)
        state.SkipWithError("a use found no payload");
    ref = UT_CacheablePtrRef<Payload>();
    mgr->Clear();
    state.SetItemsProcessed(state.iterations());
}
// 10,000 as asked, and 100, where everything stays in the first cache levels;
// without marking the use, the part of the pointer and its reference alone.
// The tests' brief run fills the cache with 1,000: the sanitized set-up of
// 10,000 payloads, redone at every growing round of iterations, took seconds.
BENCHMARK(BM_GetRef)->ArgsProduct({{BenchSize(10000, 1000), 100}, {1, 0}})->ArgNames({"payloads", "markUsed"});

void BM_QCacheObject(benchmark::State& state)
{
    const int kPayloads = static_cast<int>(state.range(0));
    const bool read = state.range(1) != 0;
    QCache<qint64, int> cache(kPayloads * 2);
    std::vector<qint64> keys;
    for (int i = 0; i < kPayloads; ++i) {
        keys.push_back(UT_Id().GetValue());
        cache.insert(keys.back(), new int(i), 1);
    }
    std::size_t i = 0;
    int64_t missing = 0;
    int64_t sum = 0;
    for (auto _ : state) {
        const int* payload = cache.object(keys[i]);
        missing += payload == nullptr;
        if (read && payload)
            sum += *payload;
        i = i + 1 == keys.size() ? 0 : i + 1;
    }
    benchmark::DoNotOptimize(sum);
    if (missing)
        state.SkipWithError("a use found no payload");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_QCacheObject)->ArgsProduct({{BenchSize(10000, 1000), 100}, {0, 1}})->ArgNames({"payloads", "read"});

} // namespace

BENCHMARK_MAIN();
