#include "UT_MultipleInstancesUtil.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class UTMultipleInstancesUtil : public ::testing::Test
{
protected:
    void TearDown() override
    {
        if (m_registry)
            m_registry->OnAppClosing();
    }
    UT_MultipleInstancesUtil* Registry()
    {
        m_registry = UT_MultipleInstancesUtil::Instance();
        return m_registry;
    }
    static fs::path Folder() { return UT_MultipleInstancesUtil::GetRegistryFolder().utf8(); }

    UT_MultipleInstancesUtil* m_registry = nullptr;
};

TEST_F(UTMultipleInstancesUtil, ALoneInstanceSeesNoOtherAndKeepsItsFile)
{
    const UT_String id = Registry()->GetInstanceId();
    EXPECT_EQ(id.size(), 38u);
    EXPECT_EQ(id.front(), u'{');
    const fs::path file = Registry()->GetInstanceFilePath().utf8();
    EXPECT_EQ(file.filename().string(), id.utf8() + ".ins");
    EXPECT_FALSE(Registry()->IsThereOtherInstance());
    Registry()->LogMyInstance();
    EXPECT_TRUE(fs::exists(file));

    Registry()->OnAppClosing();
    m_registry = nullptr;
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(UTMultipleInstancesUtil, DestroyingTheApplicationRemovesTheFile)
{
    fs::path file;
    {
        int argc = 1;
        char name[] = "test";
        char* argv[] = {name, nullptr};
        QCoreApplication app(argc, argv);
        file = UT_MultipleInstancesUtil::Instance()->GetInstanceFilePath().utf8();
        EXPECT_TRUE(fs::exists(file));
    }
    EXPECT_FALSE(fs::exists(file));
    // A later use registers anew, under a new id.
    EXPECT_NE(Registry()->GetInstanceFilePath().utf8(), file.string());
}

// Files of ended instances (whatever their content or age) and junk are
// removed; they never make the answer true.
TEST_F(UTMultipleInstancesUtil, FilesNobodyHoldsAreRemovedAsStale)
{
    Registry();
    const fs::path empty = Folder() / "{00000000-0000-0000-0000-000000000001}.ins";
    const fs::path recent = Folder() / "{00000000-0000-0000-0000-000000000002}.ins";
    std::ofstream {empty};
    std::ofstream(recent) << "not a time";
    const fs::path other = Folder() / "unrelated.txt";
    std::ofstream(other) << "x";
    EXPECT_FALSE(Registry()->IsThereOtherInstance());
    EXPECT_FALSE(fs::exists(empty));
    EXPECT_FALSE(fs::exists(recent));
    EXPECT_TRUE(fs::exists(other));
}

// A heartbeat file removed behind the instance's back comes back at the
// next heartbeat.
TEST_F(UTMultipleInstancesUtil, HeartbeatRecreatesARemovedFile)
{
    const fs::path file = Registry()->GetInstanceFilePath().utf8();
    fs::remove(file);
    Registry()->LogMyInstance();
    EXPECT_TRUE(fs::exists(Registry()->GetInstanceFilePath().utf8()));
}

// Two real processes: each sees the other while both live; once one is
// killed (no chance to clean up), the survivor sees nobody and removes the
// dead one's file.
TEST_F(UTMultipleInstancesUtil, TwoProcessesSeeEachOtherUntilOneIsKilled)
{
    // The child must register as an instance of its own, not inherit ours.
    UT_MultipleInstancesUtil::Instance()->OnAppClosing();
    int toParent[2], toChild[2];
    ASSERT_EQ(pipe(toParent), 0);
    ASSERT_EQ(pipe(toChild), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Registered before the parent's instance exists.
        UT_MultipleInstancesUtil* mine = UT_MultipleInstancesUtil::Instance();
        char c = 'r';
        (void)!write(toParent[1], &c, 1);
        (void)!read(toChild[0], &c, 1);
        c = mine->IsThereOtherInstance() ? 'y' : 'n';
        (void)!write(toParent[1], &c, 1);
        pause();
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(toParent[0], &c, 1), 1);
    EXPECT_TRUE(Registry()->IsThereOtherInstance());
    c = 'g';
    ASSERT_EQ(write(toChild[1], &c, 1), 1);
    ASSERT_EQ(read(toParent[0], &c, 1), 1);
    EXPECT_EQ(c, 'y');
    // Still alive after several checks of the other side.
    EXPECT_TRUE(Registry()->IsThereOtherInstance());

    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_FALSE(Registry()->IsThereOtherInstance());
    std::size_t files = 0;
    for (const auto& entry : fs::directory_iterator(Folder()))
        files += entry.path().extension() == ".ins";
    EXPECT_EQ(files, 1u);
    for (int fd : {toParent[0], toParent[1], toChild[0], toChild[1]})
        close(fd);
}

} // namespace
