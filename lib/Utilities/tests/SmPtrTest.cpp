/*
 * Pins down how SmPtr handles share one block with a total count and an owning count. The object
 * is deleted when the last owning handle lets go, while the block stays until the last handle of
 * either kind has left. The tests attach, assign, move and drop handles, then compare both counts
 * with the deletions that Tracked reports into a local of the test. That local must outlive every
 * handle to the object.
 */
#include "SmPtr.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Counts its own deletions so tests can see exactly when an object goes.
struct Tracked
{
    explicit Tracked(int* deletions_)
        : deletions(deletions_)
    { }
    virtual ~Tracked() { ++*deletions; }
    int* deletions;
};

// A weak handle counts in total alone and an owning one in both, so owning never exceeds total.
struct Counts
{
    int32_t total;
    int32_t owning;
};

// The result sits outside the object because the object is already gone when the test reads it.
bool g_selfSeenGone = false;

struct SelfAware : Tracked
{
    using Tracked::Tracked;
    // The destructor body runs before the member self is destroyed, so self is still attached. The
    // total of 2 is self plus the owner whose release started the deletion, while Get() must
    // already give null.
    ~SelfAware() override { g_selfSeenGone = self.Get() == nullptr && self.GetTotalCount() == 2; }
    SmPtr<Tracked> self;
};

Counts CountsOf(const SmPtr<Tracked>& h)
{
    return {h.GetTotalCount(), h.GetOwningCount()};
}

} // namespace

TEST(SmPtr, ObjectGoesWithLastOwningHandleAndBlockWithLastHandle)
{
    int deletions = 0;
    // Holding the handles in unique_ptrs lets the test end each one at a chosen moment.
    auto owner1 = std::make_unique<SmPtr<Tracked>>(new Tracked(&deletions));
    auto owner2 = std::make_unique<SmPtr<Tracked>>(*owner1);
    SmPtr<Tracked> weak;
    // Passing false attaches without owning: the total rises to 3 while the owning count stays at
    // 2.
    weak.Assign(*owner1, false);
    EXPECT_EQ(CountsOf(weak).total, 3);
    EXPECT_EQ(CountsOf(weak).owning, 2);
    EXPECT_FALSE(weak.IsOwning());

    owner1.reset();
    EXPECT_EQ(deletions, 0);
    EXPECT_NE(weak.Get(), nullptr);

    owner2.reset();
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(weak.Get(), nullptr);
    EXPECT_FALSE(weak);
    // The block lives on for the weak handle.
    EXPECT_FALSE(weak.IsEmpty());
    EXPECT_EQ(CountsOf(weak).total, 1);
    EXPECT_EQ(CountsOf(weak).owning, 0);
    // Dec detaches the last handle by hand; the destructor later finds an empty handle and has
    // nothing to release.
    EXPECT_EQ(weak.Dec(), 0);
    EXPECT_TRUE(weak.IsEmpty());
}

// A handle's kind is settled when it attaches to a block. Assigning from another handle of the
// same block keeps both the kind and the counts.
TEST(SmPtr, AssignmentBetweenHandlesOfOneBlockChangesNothing)
{
    struct Case
    {
        const char* name;
        bool targetOwning;
        bool sourceOwning;
        bool viaAssign; // Assign(source, !targetOwning) instead of operator=
    };
    const Case cases[] = {
        {"owning to weak", false, true, false},
        {"weak to owning", true, false, false},
        {"owning to owning", true, true, false},
        {"Assign cannot turn a handle of the same block", true, true, true},
        {"Assign cannot turn a weak handle of the same block", false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int deletions = 0;
        SmPtr<Tracked> anchor(new Tracked(&deletions));
        SmPtr<Tracked> target;
        target.Assign(anchor, c.targetOwning);
        SmPtr<Tracked> source;
        source.Assign(anchor, c.sourceOwning);
        // In the first case the anchor, the weak target and the owning source give a total of 3
        // and an owning count of 2, and the assignment must leave both as they are.
        const Counts before = CountsOf(anchor);

        // Assign is asked for the opposite of the target's kind, so a switch would show in
        // IsOwning() and in the owning count.
        if (c.viaAssign)
            target.Assign(source, !c.targetOwning);
        else
            target = source;

        EXPECT_EQ(target.IsOwning(), c.targetOwning);
        EXPECT_EQ(CountsOf(anchor).total, before.total);
        EXPECT_EQ(CountsOf(anchor).owning, before.owning);
        EXPECT_EQ(deletions, 0);
    }
}

TEST(SmPtr, NullGivesEmptyHandleAndAssigningItReleases)
{
    SmPtr<Tracked> empty(static_cast<Tracked*>(nullptr));
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_FALSE(empty.IsOwning());
    EXPECT_EQ(empty.Get(), nullptr);
    EXPECT_EQ(empty.Dec(), 0);

    int deletions = 0;
    SmPtr<Tracked> owner(new Tracked(&deletions));
    // The owner held the only owning handle, so taking on emptiness deletes its object.
    owner = empty;
    EXPECT_EQ(deletions, 1);
    EXPECT_TRUE(owner.IsEmpty());

    SmPtr<Tracked> another(new Tracked(&deletions));
    another = nullptr;
    EXPECT_EQ(deletions, 2);
}

TEST(SmPtr, AssigningAnotherBlockReleasesTheOldAttachment)
{
    int deletionsA = 0, deletionsB = 0;
    SmPtr<Tracked> a(new Tracked(&deletionsA));
    SmPtr<Tracked> b(new Tracked(&deletionsB));
    SmPtr<Tracked> weakB;
    weakB.Assign(b, false);

    a = weakB; // takes the weak kind of its source
    EXPECT_EQ(deletionsA, 1);
    EXPECT_FALSE(a.IsOwning());
    // The three are b, weakB and now a; b alone still owns.
    EXPECT_EQ(CountsOf(b).total, 3);
    EXPECT_EQ(CountsOf(b).owning, 1);

    a.Assign(b, true);
    EXPECT_FALSE(a.IsOwning()) << "same block: the kind stays";
    SmPtr<Tracked> c;
    // Since c is empty it attaches afresh and gets the kind asked for, which makes b and c the two
    // owners.
    c.Assign(weakB, true); // a new owning handle from a weak one
    EXPECT_TRUE(c.IsOwning());
    EXPECT_EQ(CountsOf(b).owning, 2);
}

TEST(SmPtr, ExplicitDecThenDestructionReleasesOnlyOnce)
{
    int deletions = 0;
    SmPtr<Tracked> keeper(new Tracked(&deletions));
    {
        SmPtr<Tracked> handle(keeper);
        EXPECT_EQ(handle.Dec(), 1);
        EXPECT_TRUE(handle.IsEmpty());
        // The handle is already detached, so a second Dec returns 0 and leaves the keeper's counts
        // alone.
        EXPECT_EQ(handle.Dec(), 0);
    } // the destructor must not release the keeper's count a second time
    EXPECT_EQ(deletions, 0);
    EXPECT_EQ(CountsOf(keeper).total, 1);
    EXPECT_EQ(CountsOf(keeper).owning, 1);
}

TEST(SmPtr, RegistryWithWeakHandleHandsOutOneObjectWhileHeld)
{
    int deletions = 0;
    SmPtr<Tracked> registry; // weak
    auto request = [&] {
        SmPtr<Tracked> result;
        // Get() is the right test here, not IsEmpty(): once the object has died, the registry is
        // still attached to the old block and so is not empty.
        if (registry.Get()) {
            result.Assign(registry, true);
        } else {
            result = SmPtr<Tracked>(new Tracked(&deletions));
            registry.Assign(result, false);
        }
        return result;
    };

    {
        SmPtr<Tracked> a = request();
        SmPtr<Tracked> b = request();
        EXPECT_EQ(a.Get(), b.Get());
        // These are a and b; the registry's weak handle does not keep the object alive.
        EXPECT_EQ(CountsOf(registry).owning, 2);
    }
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(registry.Get(), nullptr);

    SmPtr<Tracked> c = request();
    EXPECT_TRUE(c.IsOwning());
    EXPECT_EQ(CountsOf(c).total, 2) << "the old block was left when the registry moved";
    EXPECT_EQ(deletions, 1);
}

TEST(SmPtr, ObjectHoldingAWeakHandleToItselfIsDeletedCleanly)
{
    int deletions = 0;
    // The raw pointer is kept because self cannot be reached through a handle to Tracked.
    auto* object = new SelfAware(&deletions);
    SmPtr<Tracked> owner(object);
    // The handle to itself must be weak. An owning one would keep the count above zero and the
    // object would never be deleted.
    object->self.Assign(owner, false);
    EXPECT_EQ(CountsOf(owner).total, 2);

    EXPECT_EQ(owner.Dec(), 0);
    EXPECT_EQ(deletions, 1);
    EXPECT_TRUE(g_selfSeenGone) << "weak handles see the object gone during its deletion";
}

TEST(SmPtr, MoveTransfersTheAttachment)
{
    int deletions = 0;
    SmPtr<Tracked> a(new Tracked(&deletions));
    SmPtr<Tracked> b(std::move(a));
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_EQ(CountsOf(b).total, 1);

    SmPtr<Tracked> c(new Tracked(&deletions));
    // The one deletion is that of c's former object; the object that came from a by way of b
    // survives.
    c = std::move(b);
    EXPECT_EQ(deletions, 1);
    EXPECT_TRUE(b.IsEmpty());
    EXPECT_EQ(CountsOf(c).total, 1);
    EXPECT_EQ(CountsOf(c).owning, 1);

    // The copy brings the total to 2. Moving it back within the same block changes nothing in c
    // but must still empty d, so the total returns to 1.
    SmPtr<Tracked> d(c);
    c = std::move(d); // same block: d is still released
    EXPECT_TRUE(d.IsEmpty());
    EXPECT_EQ(CountsOf(c).total, 1);
    EXPECT_EQ(deletions, 1);
}
