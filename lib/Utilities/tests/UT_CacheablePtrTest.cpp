/*
 * Checks the rules by which a cacheable pointer counts references, swaps its payload out and
 * treats payloads it does not own. References are taken with or without the memory cache, and the
 * fake payload's counters show whether the last release wrote, freed or did nothing. Each test
 * needs the caches reset by the fixture, because the type number, the budget and both caches are
 * shared state.
 */
#include "UT_CacheTestSupport.h"

#include "UT_Cache.h"
#include "UT_CacheablePtr.h"
#include "UT_SimpleCacheMgr.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using pellar::test::FakePayload;
using pellar::test::FakePtr;

namespace {

constexpr int kType = 1;

// Each test starts with empty caches and a budget for the fake's type.
class UTCacheablePtr : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FakePtr::s_type = kType;
        UT_SimpleCacheMgr::Instance()->Clear();
        UT_SimpleCacheMgr::Instance()->SetMaximumMemoryUsage(kType, 2 * UT_SimpleCacheMgr::kUnitBytes);
    }
    void TearDown() override
    {
        UT_SimpleCacheMgr::Instance()->Clear();
        if (UT_Cache* cache = UT_Cache::Existing())
            cache->OnAppClosing();
    }

    // The size is what the pointer declares for accounting and need not match the 16 bytes really
    // held.
    static FakePayload* NewPayload(uint8_t fill, uint32_t size = 1000)
    {
        return new FakePayload(std::vector<uint8_t>(16, fill), size);
    }
};

TEST_F(UTCacheablePtr, PointerThatDoesNotOwnIsPersistentAndNeverReachesTheMemoryCache)
{
    // The payload lives on the stack, so the pointer must never delete it.
    FakePayload payload({1, 2, 3}, 10);
    FakePtr ptr(&payload, 10, false, false);
    EXPECT_TRUE(ptr.IsPersistent());
    UT_CacheablePtrRef<FakePayload> ref;
    ptr.GetRef(ref, true);
    EXPECT_FALSE(UT_SimpleCacheMgr::Instance()->Contains(kType, ptr.Id()));
    ref = UT_CacheablePtrRef<FakePayload>();
    EXPECT_EQ(payload.m_writes, 0);
    EXPECT_FALSE(payload.m_freed);
}

TEST_F(UTCacheablePtr, OnlyTheLastOfThreeReleasesSwapsOut)
{
    FakePtr ptr(NewPayload(7), 1000, true, false);
    // The tests look at the payload through this raw pointer, because going through p() would
    // reload a freed payload and hide m_freed.
    FakePayload* payload = ptr.p();
    {
        UT_CacheablePtrRef<FakePayload> a, b, c;
        ptr.GetRef(a, false);
        ptr.GetRef(b, false);
        ptr.GetRef(c, false);
        EXPECT_EQ(ptr.GetRefCount(), 3);
        a = UT_CacheablePtrRef<FakePayload>();
        b = UT_CacheablePtrRef<FakePayload>();
        EXPECT_EQ(payload->m_writes, 0);
        EXPECT_FALSE(payload->m_freed);
    }
    // Leaving the block drops c, the last of the three, and that single release writes and frees.
    EXPECT_EQ(payload->m_writes, 1);
    EXPECT_TRUE(payload->m_freed);
    // Any access brings it back.
    EXPECT_EQ(ptr.p()->m_bytes, std::vector<uint8_t>(16, 7));
    EXPECT_EQ(payload->m_loads, 1);
}

TEST_F(UTCacheablePtr, ReferenceBasics)
{
    FakePtr ptr(NewPayload(1), 1000, true, false);
    UT_CacheablePtrRef<FakePayload> ref;
    EXPECT_EQ(ref.get(), nullptr);
    ptr.GetRef(ref, false);
    // Going through an alias keeps compilers from warning about the self-assignment, which must
    // leave the count at 1.
    auto& same = ref;
    ref = same;
    EXPECT_EQ(ptr.GetRefCount(), 1);
    // Re-pinning the same pointer never lets the count pass through 0.
    ptr.GetRef(ref, false);
    EXPECT_EQ(ptr.GetRefCount(), 1);
    EXPECT_FALSE(ptr.p()->m_freed);
    EXPECT_EQ(ref->m_bytes.size(), 16u);
}

TEST_F(UTCacheablePtr, ResetKeepsAPayloadItDoesNotOwnAndDeletesOneItOwns)
{
    bool destroyed = false;
    FakePayload outside({1}, 1);
    outside.m_destroyed = &destroyed;
    FakePtr borrowed(&outside, 1, false, false);
    // Reset forgets the payload without deleting it, so p() gives null while the object outside
    // lives on.
    borrowed.Reset();
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(borrowed.p(), nullptr);

    bool ownedGone = false;
    FakePayload* owned = NewPayload(2);
    owned->m_destroyed = &ownedGone;
    FakePtr owner(owned, 1000, true, false);
    owner.Reset();
    EXPECT_TRUE(ownedGone);
    outside.m_destroyed = nullptr;
}

TEST_F(UTCacheablePtr, StoreToCacheReturnsThePayloadsResultAndClearsThePendingStore)
{
    FakePtr ptr(NewPayload(3), 1000, true, false);
    UT_String path = UT_Cache::Instance()->GetNextCacheFileName();
    ASSERT_FALSE(path.empty());
    // The result is the payload's own count of bytes written, 16, and not the declared size of
    // 1000.
    EXPECT_EQ(ptr.StoreToCache(path), 16);
    // Nothing pending any more.
    EXPECT_EQ(ptr.DeferredStoreToCache(), 0);
    // An empty path writes and frees nothing.
    FakePtr other(NewPayload(4), 1000, true, false);
    UT_String empty;
    EXPECT_EQ(other.StoreToCache(empty), 0);
    EXPECT_FALSE(other.p()->m_freed);
}

TEST_F(UTCacheablePtr, DestroyingAPointerHeldByTheMemoryCacheWritesNothing)
{
    // The test relies on there being no disk cache yet: if one exists at the end, something was
    // swapped out in between.
    ASSERT_EQ(UT_Cache::Existing(), nullptr);
    {
        FakePtr ptr(NewPayload(5), 1000, true, false);
        UT_CacheablePtrRef<FakePayload> ref;
        ptr.GetRef(ref, true);
        // The memory cache now holds the last reference, so this release writes nothing.
        ref = UT_CacheablePtrRef<FakePayload>();
        EXPECT_EQ(ptr.p()->m_writes, 0);
    }
    // The memory cache's reference was the last; the going pointer was not
    // swapped out on its way (which would have needed the disk cache).
    EXPECT_EQ(UT_Cache::Existing(), nullptr);
    // The entry must have left the memory cache together with its pointer, or its cost would still
    // be counted.
    EXPECT_EQ(UT_SimpleCacheMgr::Instance()->GetTotalCost(kType), 0);
}

} // namespace
