/*
 * Exercises an intrusive reference-counting pointer with objects that bump an external int when
 * destroyed. Tests compare that int with UseCount to see when the object goes. The count lives in
 * the object, so several pointers built from one raw address share it. Each int must outlive the
 * objects that point to it.
 */
#include "UT_SharedPtr.h"

#include <gtest/gtest.h>

namespace {

struct Shared : UT_ShareBase
{
    explicit Shared(int* deletions_)
        : deletions(deletions_)
    { }
    ~Shared() override { ++*deletions; }
    int* deletions;
};

struct Derived : Shared
{
    using Shared::Shared;
};

// A class that carries a count of its own instead of deriving UT_ShareBase.
struct OwnCount
{
    explicit OwnCount(int* deletions_)
        : deletions(deletions_)
    { }
    virtual ~OwnCount() { ++*deletions; }
    int* deletions;

private:
    // The pointer works on m_refCount directly, so a class without the base must befriend it.
    template <class> friend class ::UT_SharedPtr;
    int32_t m_refCount = 0;
};

} // namespace

TEST(UTSharedPtr, AssigningTheObjectAlreadyHeldKeepsItAlive)
{
    int deletions = 0;
    UT_SharedPtr<Shared> p(new Shared(&deletions));
    Shared* raw = p.Get();

    // The count is 1 here, so releasing the old object before counting the new one would delete
    // it.
    p = raw;
    EXPECT_EQ(deletions, 0);
    EXPECT_EQ(p.UseCount(), 1);

    auto& alias = p;
    p = alias;
    EXPECT_EQ(deletions, 0);
    EXPECT_EQ(p.UseCount(), 1);
    EXPECT_EQ(raw->GetRefCount(), 1);
}

TEST(UTSharedPtr, CountFollowsHoldersAndLastOneDeletes)
{
    int deletions = 0;
    UT_SharedPtr<Shared> a(new Shared(&deletions));
    {
        UT_SharedPtr<Shared> b(a);
        UT_SharedPtr<Shared> c;
        c = b;
        EXPECT_EQ(a.UseCount(), 3);
        // Moving hands over c's reference, so the count stays 3 instead of reaching 4.
        UT_SharedPtr<Shared> d(std::move(c));
        EXPECT_EQ(c.Get(), nullptr);
        EXPECT_EQ(a.UseCount(), 3);
    }
    EXPECT_EQ(a.UseCount(), 1);
    EXPECT_EQ(deletions, 0);

    int otherDeletions = 0;
    a = new Shared(&otherDeletions);
    EXPECT_EQ(deletions, 1) << "the old object went with its last holder";
    a = nullptr;
    EXPECT_EQ(otherDeletions, 1);
    EXPECT_EQ(a.UseCount(), 0);
}

TEST(UTSharedPtr, CopyOfSharedObjectStartsUncounted)
{
    int deletions = 0;
    UT_SharedPtr<Shared> p(new Shared(&deletions));
    Shared copy(*p);
    EXPECT_EQ(copy.GetRefCount(), 0);
    *p = copy;
    EXPECT_EQ(p.UseCount(), 1) << "assignment keeps the target's own count";
}

TEST(UTSharedPtr, WorksWithOwnCountAndDerivedTypes)
{
    int deletions = 0;
    {
        UT_SharedPtr<OwnCount> a(new OwnCount(&deletions));
        UT_SharedPtr<OwnCount> b = a;
        EXPECT_EQ(b.UseCount(), 2);
    }
    EXPECT_EQ(deletions, 1);

    UT_SharedPtr<Derived> derived(new Derived(&deletions));
    UT_SharedPtr<Shared> base(derived);
    EXPECT_EQ(base.UseCount(), 2);
    // The temporary counts the same object through its raw address and drops out again afterwards.
    EXPECT_TRUE(base == UT_SharedPtr<Shared>(derived.Get()));
    derived = nullptr;
    base = nullptr;
    // One deletion came from the OwnCount block, the second from the Derived object released
    // through its base.
    EXPECT_EQ(deletions, 2);
}
