/*
 * Checks a lock that consists of a file on disk and has to hold between objects as well as between
 * processes. Some tests let two PL_LockFile objects compete in one process; another forks a child
 * that takes the lock, reports through a pipe and stays alive until it is killed. The rule behind
 * them is that a lock may be broken only when its owner is known to be dead.
 */
#include "PL_LockFile.h"

#include <filesystem>
#include <fstream>
#include <string>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "TestTempDir.h"

namespace fs = std::filesystem;

namespace {

PL_FileSpec Spec(const fs::path& path)
{
    return PL_FileSpec(UT_String(path.c_str()));
}

// A child process that takes the lock, reports the outcome through a pipe
// and then waits to be killed.
pid_t LockInChild(const fs::path& path, bool& locked)
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        PL_LockFile lock;
        const char result = lock.Lock(Spec(path)) ? '1' : '0';
        // _exit leaves at once, without running the exit handlers copied from the test program.
        if (write(fds[1], &result, 1) != 1)
            _exit(2);
        // Staying here keeps the owner alive, and the lock's destructor does not run.
        for (;;)
            pause();
    }
    // With this end closed, a child that dies before reporting makes read return 0, and locked
    // becomes false instead of the test hanging.
    close(fds[1]);
    char result = '0';
    locked = read(fds[0], &result, 1) == 1 && result == '1';
    close(fds[0]);
    return child;
}

void Kill(pid_t child)
{
    // SIGKILL cannot be caught, so the child has no chance to remove its lock file.
    kill(child, SIGKILL);
    // Until it is waited for, a killed child still occupies its process number and could pass for
    // a living owner.
    waitpid(child, nullptr, 0);
}

} // namespace

TEST(PLLockFile, SecondHolderIsRefusedUntilTheFirstUnlocks)
{
    pellar::test::TestTempDir dir;
    const fs::path path = dir.path() / "catalog.lock";
    PL_LockFile first;
    PL_LockFile second;
    ASSERT_TRUE(first.Lock(Spec(path)));
    EXPECT_TRUE(fs::is_regular_file(path));
    EXPECT_TRUE(first.Lock(Spec(path))) << "locking again while holding answers true";
    EXPECT_FALSE(second.Lock(Spec(path)));

    first.Unlock();
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(second.Lock(Spec(path)));
}

TEST(PLLockFile, MissingFolderIsRefusedAndCreatesNothing)
{
    pellar::test::TestTempDir dir;
    PL_LockFile lock;
    EXPECT_FALSE(lock.Lock(Spec(dir.path() / "missing" / "x.lock")));
    EXPECT_FALSE(fs::exists(dir.path() / "missing"));
    EXPECT_FALSE(lock.Lock(PL_FileSpec()));
}

TEST(PLLockFile, UnlockNeverDeletesAnotherOwnersFile)
{
    pellar::test::TestTempDir dir;
    const fs::path path = dir.path() / "x.lock";
    PL_LockFile first;
    ASSERT_TRUE(first.Lock(Spec(path)));
    // The first object still believes it holds the lock. Its Unlock must notice that the file now
    // at this path is not the one it made.
    fs::remove(path);
    PL_LockFile second;
    ASSERT_TRUE(second.Lock(Spec(path)));
    first.Unlock();
    EXPECT_TRUE(fs::exists(path)) << "the file is the second holder's now";
    second.Unlock();
    EXPECT_FALSE(fs::exists(path));
}

TEST(PLLockFile, TwoProcessesContendAndAKilledOwnersLockIsBroken)
{
    pellar::test::TestTempDir dir;
    const fs::path path = dir.path() / "shared.lock";
    bool childLocked = false;
    const pid_t child = LockInChild(path, childLocked);
    ASSERT_GT(child, 0);
    ASSERT_TRUE(childLocked);

    PL_LockFile mine;
    EXPECT_FALSE(mine.Lock(Spec(path))) << "the owner is alive";
    Kill(child);
    EXPECT_TRUE(mine.Lock(Spec(path))) << "the owner died: its lock is stale";

    // Starts as true, so the check below passes only if LockInChild has really reported a refusal.
    bool secondChildLocked = true;
    const pid_t second = LockInChild(path, secondChildLocked);
    EXPECT_FALSE(secondChildLocked);
    Kill(second);
}

TEST(PLLockFile, LocksOfOtherHostsOrUnreadableOwnersAreHeld)
{
    pellar::test::TestTempDir dir;
    // A process on another host cannot be looked up here, and an empty or garbled file names no
    // one to look up. Neither proves the owner dead, so the lock stands and its file stays.
    for (const char* owner : {"1\nsome-other-host\n", "", "garbage"}) {
        const fs::path path = dir.path() / "foreign.lock";
        std::ofstream(path) << owner;
        PL_LockFile lock;
        EXPECT_FALSE(lock.Lock(Spec(path))) << owner;
        EXPECT_TRUE(fs::exists(path));
        fs::remove(path);
    }
}
