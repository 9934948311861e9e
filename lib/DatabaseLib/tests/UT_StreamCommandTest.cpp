/*
 * Exercises the object snapshot of UT_StreamCommand through a subclass with an idle Execute.
 * StreamIn fills the snapshot, StreamOut without a target creates a new object and throws on
 * failure, and StreamOut with a target loads into it and returns false on a storage error. The
 * cases check that reads can be repeated, that a new snapshot displaces the old one and that
 * failures leave the snapshot usable.
 */
#include "UT_StreamCommand.h"
#include "DB_Exception.h"
#include "DB_TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <new>

using namespace dbtest;

namespace {

class SnapshotCommand : public UT_StreamCommand
{
public:
    using UT_StreamCommand::UT_StreamCommand;
    // The tests use only streaming and size, so running the command does nothing and gives no
    // reverse.
    UT_Command* Execute() override { return nullptr; }
};

// Bytes of a TestValue record: class id, number, string count, units.
uint32_t RecordBytes(const UT_String& text)
{
    // For "snap" this is 2 + 4 + 4 + 8 = 18 bytes, so the first test expects a size of 18 + 24 =
    // 42.
    return 2 + 4 + 4 + 2 * static_cast<uint32_t>(text.size());
}

} // namespace

TEST(UTStreamCommand, EverySnapshotReadGivesAFreshEqualObject)
{
    SnapshotCommand command(AS_DopeSheetId(), nullptr);
    EXPECT_EQ(command.GetSize(), 24u);

    const TestValue original(42, UT_String("snap"));
    command.StreamIn(&original);
    EXPECT_EQ(command.GetSize(), RecordBytes(original.m_text) + 24);

    // The second round would fail if the first had left the read position at the end of the
    // snapshot.
    for (int read = 0; read < 2; ++read) {
        std::unique_ptr<CPersistentObjBase> loaded(command.StreamOut());
        auto* value = dynamic_cast<TestValue*>(loaded.get());
        ASSERT_NE(value, nullptr);
        EXPECT_NE(value, &original);
        EXPECT_EQ(value->m_number, 42);
        EXPECT_EQ(value->m_text, original.m_text);
    }
}

TEST(UTStreamCommand, LaterStreamInReplacesTheSnapshot)
{
    SnapshotCommand command(AS_DopeSheetId(), nullptr);
    // The first text is deliberately the longer one: its record takes 36 bytes and the second's
    // 12, so bytes left over from the first would show in the size.
    const TestValue first(1, UT_String("a longer text"));
    const TestValue second(2, UT_String("b"));
    command.StreamIn(&first);
    command.StreamIn(&second);

    EXPECT_EQ(command.GetSize(), RecordBytes(second.m_text) + 24);
    TestValue target;
    ASSERT_TRUE(command.StreamOut(&target));
    EXPECT_EQ(target.m_number, 2);
    EXPECT_EQ(target.m_text, second.m_text);
}

TEST(UTStreamCommand, LoadersSeeTheCommandsColourContextInASelfContainedStore)
{
    auto* palettes = reinterpret_cast<CM_PaletteList*>(0x40); // never dereferenced
    SnapshotCommand command(AS_DopeSheetId(7), palettes);
    // The context fields start as -2, null and false and are not stored, so the values expected
    // below can come only from the store during loading.
    const TestContext original(3, UT_String("c"));
    command.StreamIn(&original);

    std::unique_ptr<CPersistentObjBase> loaded(command.StreamOut());
    auto* probe = dynamic_cast<TestContext*>(loaded.get());
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->m_scene, 7);
    EXPECT_EQ(probe->m_palettes, palettes);
    EXPECT_TRUE(probe->m_selfContained);
}

TEST(UTStreamCommand, FailedReadIntoAnObjectIsFalseAndLeavesTheSnapshotReadable)
{
    SnapshotCommand command(AS_DopeSheetId(), nullptr);
    TestValue target;
    EXPECT_FALSE(command.StreamOut(&target)) << "empty snapshot";

    const TestValue original(5, UT_String("e"));
    command.StreamIn(&original);
    // The snapshot holds TestValue's class id, 9001, while the target's is 9002. The good read
    // that follows shows that the refused one did not use up the snapshot.
    TestTree wrongClass;
    EXPECT_FALSE(command.StreamOut(&wrongClass));

    ASSERT_TRUE(command.StreamOut(&target));
    EXPECT_EQ(target.m_number, 5);
}

// Only storage errors mean "could not read"; running out of memory, or a
// fault of the code, is not to be mistaken for it.
TEST(UTStreamCommand, ReadIntoAnObjectLetsOtherThanStorageErrorsThrough)
{
    SnapshotCommand command(AS_DopeSheetId(), nullptr);
    const TestFailing original;
    command.StreamIn(&original);
    TestFailing target;
    EXPECT_FALSE(command.StreamOut(&target));
    // The flag is static and outlives the test, so it must be cleared again. EXPECT_THROW lets the
    // test go on after a mismatch, so the reset is reached either way.
    TestFailing::s_outOfMemory = true;
    EXPECT_THROW(command.StreamOut(&target), std::bad_alloc);
    TestFailing::s_outOfMemory = false;
    EXPECT_FALSE(command.StreamOut(&target)) << "the snapshot was rewound";
}

TEST(UTStreamCommand, FailuresOfNewObjectsAndOfWritingPassOnWithoutHarm)
{
    SnapshotCommand command(AS_DopeSheetId(), nullptr);
    EXPECT_THROW(command.StreamOut(), DB_Exception) << "empty snapshot";

    const TestFailing failing;
    command.StreamIn(&failing);
    // Taken while `failing` is alive, so it counts that object. An equal count after the throw
    // shows that the half-loaded object was destroyed.
    const int alive = TestFailing::s_alive;
    EXPECT_THROW(command.StreamOut(), DB_Exception);
    EXPECT_EQ(TestFailing::s_alive, alive);

    const TestValue kept(6, UT_String("k"));
    command.StreamIn(&kept);
    // Neither a class without its own registration nor null can be written. Both attempts must
    // leave the earlier snapshot in place, which the last read proves by getting 6 back.
    const TestUnregistered unregistered;
    EXPECT_THROW(command.StreamIn(&unregistered), DB_Exception);
    EXPECT_THROW(command.StreamIn(nullptr), DB_Exception);
    TestValue target;
    ASSERT_TRUE(command.StreamOut(&target));
    EXPECT_EQ(target.m_number, 6);
}
