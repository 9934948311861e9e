/*
 * Checks how a group command runs, reverses, weighs and deletes its children, and what a bare
 * command starts with. The children write their events into one CommandLog, so a test compares a
 * whole sequence and also sees which commands are still alive. The log is declared before the
 * group because children write to it even while being deleted.
 */
#include "UT_ComplexCommand.h"
#include "UT_RecordingCommand.h"

#include <gtest/gtest.h>

#include <memory>

using pellar::test::CommandLog;
using pellar::test::RecordingCommand;
using Events = std::vector<std::string>;

namespace {

// The group takes ownership of the raw pointers. Each child weighs 500, and reversesLeft set to 0
// makes children that return no reverse.
std::unique_ptr<UT_ComplexCommand> GroupOf(CommandLog& log, std::initializer_list<int> ids, int reversesLeft)
{
    auto group = std::make_unique<UT_ComplexCommand>();
    for (int id : ids)
        group->AddCommand(new RecordingCommand(log, id, 500, reversesLeft));
    return group;
}

} // namespace

TEST(UTComplexCommand, ExecutesChildrenLastToFirstAndReturnsReversesThatReplayForward)
{
    CommandLog log;
    auto group = GroupOf(log, {1, 2, 3}, RecordingCommand::kUnlimited);

    std::unique_ptr<UT_Command> reverse(group->Execute());
    EXPECT_EQ(log.events, (Events {"restore 3", "exec 3", "restore 2", "exec 2", "restore 1", "exec 1"}));

    log.Clear();
    std::unique_ptr<UT_Command> again(reverse->Execute());
    // A reverse carries the negated id. The first run collects -3, -2, -1, and running that group
    // last to first gives -1, -2, -3.
    EXPECT_EQ(log.events, (Events {"restore -1", "exec -1", "restore -2", "exec -2", "restore -3", "exec -3"}));
}

TEST(UTComplexCommand, ChildrenWithoutReversesStillGiveAnEmptyGroup)
{
    CommandLog log;
    auto group = GroupOf(log, {1, 2}, 0);

    std::unique_ptr<UT_Command> reverse(group->Execute());
    ASSERT_NE(reverse, nullptr);
    EXPECT_TRUE(static_cast<UT_ComplexCommand*>(reverse.get())->IsEmpty());
    EXPECT_EQ(reverse->GetSize(), 0u);
}

TEST(UTComplexCommand, IgnoresNullSumsWeightsAndSaturates)
{
    CommandLog log;
    UT_ComplexCommand group;
    group.AddCommand(nullptr);
    EXPECT_TRUE(group.IsEmpty());

    group.AddCommand(new RecordingCommand(log, 1, 700));
    group.AddCommand(new RecordingCommand(log, 2, 300));
    EXPECT_FALSE(group.IsEmpty());
    EXPECT_EQ(group.GetSize(), 1000u);

    group.AddCommand(new RecordingCommand(log, 3, UINT32_MAX));
    // A plain 32-bit sum of 1000 and UINT32_MAX would wrap to 999.
    EXPECT_EQ(group.GetSize(), UINT32_MAX);
}

TEST(UTComplexCommand, DeletesChildrenFirstToLast)
{
    CommandLog log;
    GroupOf(log, {1, 2, 3}, 0).reset();
    EXPECT_EQ(log.events, (Events {"delete 1", "delete 2", "delete 3"}));
    EXPECT_TRUE(log.live.empty());
}

TEST(UTComplexCommand, ChildThatThrowsLeaksNoReverse)
{
    CommandLog log;
    auto group = std::make_unique<UT_ComplexCommand>();
    auto* failing = new RecordingCommand(log, 1);
    failing->SetThrows();
    group->AddCommand(failing);
    // Child 2 runs first and has already produced reverse -2 when child 1 throws, so that reverse
    // must be deleted during unwinding.
    group->AddCommand(new RecordingCommand(log, 2));

    EXPECT_THROW(group->Execute(), std::runtime_error);
    EXPECT_FALSE(log.IsLive(-2));
    group.reset();
    EXPECT_TRUE(log.live.empty());
}

TEST(UTCommand, DefaultsWeighFiveHundredAndHoldDialogAndProgressUnowned)
{
    struct Plain : UT_Command
    {
        UT_Command* Execute() override { return nullptr; }
    } command;
    EXPECT_EQ(command.GetSize(), 500u);
    EXPECT_EQ(command.getDialog(), nullptr);
    EXPECT_EQ(command.getProgressWnd(), nullptr);

    // These addresses are only stored and compared, never dereferenced.
    auto* dialog = reinterpret_cast<UT_Dialog*>(0x10);
    auto* progress = reinterpret_cast<UT_Progress*>(0x20);
    command.setDialog(dialog);
    command.setProgressWnd(progress);
    Plain copy = command;
    EXPECT_EQ(copy.getDialog(), dialog);
    EXPECT_EQ(copy.getProgressWnd(), progress);
}
