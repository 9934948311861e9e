/*
 * Drives the per-type cache manager through references taken on cacheable pointers, then checks
 * which entries stay, what they cost and when payloads are swapped out. Budgets and costs are
 * counted in units of kUnitBytes, and a type needs a budget before its uses are kept. The manager
 * is one shared instance and the current type a static member, so the fixture resets both around
 * tests. The last test replays a random run against QCache as a reference model.
 */
#include "UT_CacheTestSupport.h"

#include "UT_Cache.h"
#include "UT_SimpleCacheMgr.h"

#include <QCache>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

using pellar::test::FakePayload;
using pellar::test::FakePtr;

namespace {

constexpr int64_t kUnit = UT_SimpleCacheMgr::kUnitBytes;

class UTSimpleCacheMgr : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both the type and the manager's contents survive from one test to the next, so each test
        // starts from type 1 and an empty manager without budgets.
        FakePtr::s_type = 1;
        Mgr()->Clear();
    }
    void TearDown() override
    {
        Mgr()->Clear();
        // Existing may return null, in which case there is no cache to close.
        if (UT_Cache* cache = UT_Cache::Existing())
            cache->OnAppClosing();
    }
    static UT_SimpleCacheMgr* Mgr() { return UT_SimpleCacheMgr::Instance(); }

    static std::unique_ptr<FakePtr> NewPtr(uint32_t size)
    {
        return std::make_unique<FakePtr>(new FakePayload(std::vector<uint8_t>(8, 1), size), size, true, false);
    }
    static void Use(const FakePtr& ptr)
    {
        // The reference ends with this function, so afterwards only the manager can keep the
        // payload in use. If it refuses the entry, the last reference goes right here.
        UT_CacheablePtrRef<FakePayload> ref;
        ptr.GetRef(ref, true);
    }
};

TEST_F(UTSimpleCacheMgr, BudgetsCountWholeUnitsAndNeverLessThanOne)
{
    // Division rounds down and the result is then raised to at least 1: one byte short of two
    // units gives 1, and 3.5 units give 3.
    const struct
    {
        int64_t bytes;
        int64_t units;
    } cases[] = {{0, 1}, {kUnit, 1}, {2 * kUnit - 1, 1}, {2 * kUnit, 2}, {35 * kUnit / 10, 3}};
    for (const auto& c : cases) {
        Mgr()->SetMaximumMemoryUsage(1, c.bytes);
        EXPECT_EQ(Mgr()->GetMaximumCost(1), c.units) << c.bytes;
    }
}

TEST_F(UTSimpleCacheMgr, ATotalTooSmallToShareLeavesEveryTypeAtZeroAndRefusesEveryUse)
{
    for (int type : {1, 2, 3})
        Mgr()->SetMaximumMemoryUsage(type, 1000);
    auto ptr = NewPtr(10);
    Use(*ptr);
    EXPECT_TRUE(Mgr()->Contains(1, ptr->Id()));

    // A total of 2.5 units can't give three types a whole unit each, so every maximum falls to 0.
    // The minimum of one unit that applies to a type's own budget doesn't apply here.
    Mgr()->SetMaximumTotalMemoryUsage(25 * kUnit / 10);
    for (int type : {1, 2, 3}) {
        EXPECT_EQ(Mgr()->GetMaximumCost(type), 0);
        EXPECT_EQ(Mgr()->GetTotalCost(type), 0);
    }
    // Trimmed away, so it was swapped out; a new use is refused.
    EXPECT_EQ(ptr->p()->m_writes, 1);
    // An entry costs at least 1, which is more than the maximum of 0.
    Use(*ptr);
    EXPECT_FALSE(Mgr()->Contains(1, ptr->Id()));
}

std::vector<std::string>& Warnings()
{
    // A Qt message handler is a plain function pointer, so the lambda can't capture a local list
    // and needs one with static lifetime.
    static std::vector<std::string> warnings;
    return warnings;
}

TEST_F(UTSimpleCacheMgr, ATypeWithoutABudgetKeepsNothingAndIsReportedOncePerType)
{
    Warnings().clear();
    const QtMessageHandler previous
        = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
              if (type == QtWarningMsg)
                  Warnings().push_back(text.toStdString());
          });
    // Going back to 0 after 7 shows that reported types are remembered individually, not just the
    // latest one. Ten uses must give two warnings, with type 0 first.
    for (const int type : {0, 0, 7, 0, 7}) {
        FakePtr::s_type = type;
        const auto ptr = NewPtr(10);
        Use(*ptr);
        Use(*ptr);
        EXPECT_FALSE(Mgr()->Contains(type, ptr->Id()));
    }
    // Restored before the assertions, because a failing ASSERT returns at once and would leave the
    // handler installed for later tests.
    qInstallMessageHandler(previous);
    ASSERT_EQ(Warnings().size(), 2u);
    EXPECT_NE(Warnings()[0].find("cache type 0 has no budget"), std::string::npos) << Warnings()[0];
    EXPECT_NE(Warnings()[1].find("cache type 7 has no budget"), std::string::npos) << Warnings()[1];
}

TEST_F(UTSimpleCacheMgr, CostIsWholeUnitsOfThePayloadSizeAndAtLeastOne)
{
    Mgr()->SetMaximumMemoryUsage(1, 10 * kUnit);
    auto small = NewPtr(kUnit - 1);
    Use(*small);
    EXPECT_EQ(Mgr()->GetTotalCost(1), 1);
    // 3.5 units cost 3, which with the 1 of the small payload makes 4.
    auto large = NewPtr(35 * kUnit / 10);
    Use(*large);
    EXPECT_EQ(Mgr()->GetTotalCost(1), 4);
    // At 11 units against a budget of 10 this can never fit, so it is refused without evicting the
    // others and the total stays 4.
    auto huge = NewPtr(11 * kUnit);
    Use(*huge);
    EXPECT_FALSE(Mgr()->Contains(1, huge->Id()));
    EXPECT_EQ(Mgr()->GetTotalCost(1), 4);
}

TEST_F(UTSimpleCacheMgr, LeastRecentlyUsedGoesFirst)
{
    Mgr()->SetMaximumMemoryUsage(1, 2 * kUnit);
    auto a = NewPtr(10), b = NewPtr(10), c = NewPtr(10);
    // The payload objects stay alive after eviction, so their flags can still be read through
    // these pointers.
    FakePayload* pa = a->p();
    FakePayload* pb = b->p();
    Use(*a);
    Use(*b);
    // Each payload costs 1 and the budget is 2, so the third use pushes out a, the one used
    // longest ago.
    Use(*c);
    EXPECT_FALSE(Mgr()->Contains(1, a->Id()));
    EXPECT_TRUE(pa->m_freed);
    EXPECT_EQ(pa->m_writes, 1);
    // Using A again brings it back and drops B.
    Use(*a);
    EXPECT_TRUE(Mgr()->Contains(1, a->Id()));
    EXPECT_FALSE(Mgr()->Contains(1, b->Id()));
    EXPECT_TRUE(pb->m_freed);
    EXPECT_EQ(pa->m_loads, 1);
}

TEST_F(UTSimpleCacheMgr, RemovedDropsTheEntryOfTheFirstTypeHoldingIt)
{
    Mgr()->SetMaximumMemoryUsage(1, 5 * kUnit);
    auto a = NewPtr(10);
    Use(*a);
    // Only the id is passed, so the manager itself has to find the type that holds the entry.
    Mgr()->Removed(a->Id());
    EXPECT_FALSE(Mgr()->Contains(1, a->Id()));
    EXPECT_EQ(Mgr()->GetTotalCost(1), 0);
}

TEST_F(UTSimpleCacheMgr, UsesGoToTheirOwnTypesCacheAcrossTypesAndAClear)
{
    Mgr()->SetMaximumMemoryUsage(1, 5 * kUnit);
    Mgr()->SetMaximumMemoryUsage(2, 5 * kUnit);
    auto a = NewPtr(10), b = NewPtr(10);
    // Runs of one type and switches between types, in both directions.
    Use(*a);
    Use(*a);
    // Both pointers were made under type 1, yet b lands in type 2: the type set at the time of use
    // decides.
    FakePtr::s_type = 2;
    Use(*b);
    FakePtr::s_type = 1;
    Use(*a);
    EXPECT_TRUE(Mgr()->Contains(1, a->Id()));
    EXPECT_FALSE(Mgr()->Contains(2, a->Id()));
    EXPECT_TRUE(Mgr()->Contains(2, b->Id()));
    EXPECT_FALSE(Mgr()->Contains(1, b->Id()));
    EXPECT_EQ(Mgr()->GetTotalCost(1), 1);
    EXPECT_EQ(Mgr()->GetTotalCost(2), 1);

    // After a clear the caches are new: a use lands in the new cache of its
    // type, and a type left without a budget records nothing.
    Mgr()->Clear();
    Mgr()->SetMaximumMemoryUsage(1, 5 * kUnit);
    Use(*a);
    EXPECT_TRUE(Mgr()->Contains(1, a->Id()));
    EXPECT_EQ(Mgr()->GetTotalCost(1), 1);
    FakePtr::s_type = 2;
    Use(*b);
    EXPECT_FALSE(Mgr()->Contains(2, b->Id()));
    // A maximum of -1 marks a type without a budget, as distinct from a budget of 0.
    EXPECT_EQ(Mgr()->GetMaximumCost(2), -1);
    FakePtr::s_type = 1;
    Use(*a);
    EXPECT_EQ(Mgr()->GetTotalCost(1), 1);
}

// Against QCache driven the same way (look up, insert on a miss) on a
// seeded random run of uses, removals and budget changes: the same entries
// are kept at the same total cost after every step, and the references go
// in the same order.
class LoggedPayload : public UT_CacheableObj
{
public:
    int32_t FreeMemoryToFile(UT_String&) override { return 0; }
    int32_t WriteFile(UT_String&) override { return 0; }
    bool FreeMemory() override { return false; }
    void Load(const UT_String&, uint32_t) override { }
    // Costs must come from the size given to the pointer's constructor, since this would make
    // every entry cost 1.
    uint32_t Size() const override { return 0; }
    bool NeedsRestore() const override { return false; }
    void RemovedFromCache(const UT_String&) const override { }
};

// Ids in the order their last references went, to be compared with the order in which QCache
// deletes its objects.
std::vector<int64_t> g_released;

// Logs the last reference's going instead of swapping the payload out.
class LoggedPtr : public UT_CacheablePtr<LoggedPayload>
{
public:
    LoggedPtr(uint32_t size)
        : UT_CacheablePtr<LoggedPayload>(new LoggedPayload, size, true, false)
    { }
    void NoMoreRef() const override { g_released.push_back(Id().GetValue()); }
};

// QCache owns its objects and deletes them on eviction, removal or clearing, so the destructor
// records each departure. The log must outlive the cache.
struct Released
{
    qint64 key;
    std::vector<int64_t>* log;
    ~Released() { log->push_back(key); }
};

TEST_F(UTSimpleCacheMgr, KeepsAndDropsEntriesAsQCacheDoesOnARandomRun)
{
    for (const unsigned seed : {1u, 2u, 3u}) {
        std::mt19937 random(seed);
        UT_CacheablePtr<LoggedPayload>::s_type = 1;
        Mgr()->SetMaximumMemoryUsage(1, 12 * kUnit);
        std::vector<int64_t> expected;
        // Declared after expected, so it is destroyed first and its remaining objects still have a
        // log to write to.
        QCache<qint64, Released> peer(12);
        std::vector<std::unique_ptr<LoggedPtr>> ptrs;
        std::vector<qsizetype> costs;
        for (int i = 0; i < 300; ++i) {
            // Sizes under a unit cost 1, some cost more than the budget.
            const uint32_t size = static_cast<uint32_t>(std::uniform_int_distribution<int>(0, 14)(random) * kUnit
                + std::uniform_int_distribution<int>(0, 99999)(random));
            ptrs.push_back(std::make_unique<LoggedPtr>(size));
            costs.push_back(std::max<qsizetype>(1, size / kUnit));
        }
        g_released.clear();
        for (int step = 0; step < 5000; ++step) {
            // Of 100 values, 85 are uses, 12 are removals and 3 change the budget.
            const int what = std::uniform_int_distribution<int>(0, 99)(random);
            // Most uses go to a few payloads, as a user's do.
            const size_t n = std::uniform_int_distribution<int>(0, 3)(random) == 0
                ? std::uniform_int_distribution<size_t>(0, ptrs.size() - 1)(random)
                : std::uniform_int_distribution<size_t>(0, 19)(random);
            const qint64 key = ptrs[n]->Id().GetValue();
            if (what < 85) {
                UT_CacheablePtrRef<LoggedPayload> ref;
                ptrs[n]->GetRef(ref, true);
                // On a hit, object() also marks the entry as most recently used, matching what
                // GetRef does in the manager. Only a miss needs an insert.
                if (!peer.object(key)) {
                    if (costs[n] <= peer.maxCost())
                        peer.insert(key, new Released {key, &expected}, costs[n]);
                    else // Not kept: the use's own reference was the last.
                        expected.push_back(key);
                }
            } else if (what < 97) {
                Mgr()->Removed(ptrs[n]->Id());
                peer.remove(key);
            } else {
                const int units = std::uniform_int_distribution<int>(0, 20)(random);
                Mgr()->SetMaximumMemoryUsage(1, units * kUnit);
                // Mirrors the manager's minimum of one unit for a budget of 0. Lowering the limit
                // evicts at once, so both logs may grow in this step.
                peer.setMaxCost(units < 2 ? 1 : units);
            }
            ASSERT_EQ(Mgr()->GetTotalCost(1), peer.totalCost()) << seed << " " << step;
            ASSERT_EQ(g_released, expected) << seed << " " << step;
            // Looking must not count as a use, or this sweep over all 300 pointers would reorder
            // the entries before the next step.
            for (const auto& p : ptrs)
                ASSERT_EQ(Mgr()->Contains(1, p->Id()), peer.contains(p->Id().GetValue())) << seed << " " << step;
        }
        // Guards against a run that agrees only because hardly anything was ever released.
        EXPECT_GT(expected.size(), 500u);
        // The manager lets go of its entries while the pointer objects they belong to still exist.
        Mgr()->Clear();
        ptrs.clear();
        peer.clear();
    }
}

} // namespace
