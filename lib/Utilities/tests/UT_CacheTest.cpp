/*
 * Runs the disk cache and the memory cache together on real files, covering folder rights,
 * swapping payloads out and back, moving cached files and cleaning up on closing. A payload goes
 * to disk when its last reference is dropped, and a reference held by the memory cache delays that
 * until eviction. Both caches are shared by the whole process, so the fixture resets them around
 * each test. The last test forks a child to act as a second running instance.
 */
#include "UT_CacheTestSupport.h"

#include "UT_Cache.h"
#include "UT_MultipleInstancesUtil.h"
#include "UT_SimpleCacheMgr.h"

#include "TestTempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include <csignal>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using pellar::test::FakePayload;
using pellar::test::FakePtr;
namespace fs = std::filesystem;

namespace {

class UTCache : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FakePtr::s_type = 1;
        UT_SimpleCacheMgr::Instance()->Clear();
        // The budget for type 1 is so small that a second entry pushes out the first, which the
        // eviction part of a test below depends on.
        UT_SimpleCacheMgr::Instance()->SetMaximumMemoryUsage(1, 1);
    }
    void TearDown() override
    {
        // The memory cache is cleared first, because dropping its references can still swap
        // payloads out to the disk cache.
        UT_SimpleCacheMgr::Instance()->Clear();
        // Existing() is asked rather than Instance(), so a test that never used the disk cache
        // does not create one here.
        if (UT_Cache* cache = UT_Cache::Existing())
            cache->OnAppClosing();
    }
    static UT_Cache* Cache() { return UT_Cache::Instance(); }

    static std::unique_ptr<FakePtr> NewPtr(uint8_t fill)
    {
        return std::make_unique<FakePtr>(new FakePayload(std::vector<uint8_t>(32, fill), 32), 32, true, false);
    }
    // Takes and drops a reference: the payload is swapped out.
    static void SwapOut(const FakePtr& ptr)
    {
        UT_CacheablePtrRef<FakePayload> ref;
        ptr.GetRef(ref, false);
    }
    static void WriteText(const UT_String& path, const char* text) { std::ofstream(path.utf8()) << text; }
};

TEST_F(UTCache, FoldersArePrivateAndFilesNamedByUuid)
{
    const UT_String name = Cache()->GetNextCacheFileName();
    const UT_String folder = Cache()->GetPrivateCacheFolder();
    ASSERT_EQ(name.compare(0, folder.size(), folder), 0);
    // The 38 characters fit a UUID's 36 with a pair of braces, and the 3 are the ".cc" ending. No
    // room is left for a separator, so the folder string must already end with one.
    EXPECT_EQ(name.size(), folder.size() + 38 + 3);
    EXPECT_EQ(name.substr(name.size() - 3), UT_String(u".cc"));
    for (const UT_String& f : {UT_Cache::GetGeneralCacheFolder(), folder}) {
        struct stat st;
        ASSERT_EQ(stat(f.utf8().c_str(), &st), 0);
        // The mask keeps the permission bits; 0700 gives access to the owner alone.
        EXPECT_EQ(st.st_mode & 0777, 0700u);
    }
}

TEST_F(UTCache, SecondSwapOutWithoutChangeFreesWithoutWriting)
{
    auto ptr = NewPtr(9);
    SwapOut(*ptr);
    ASSERT_TRUE(ptr->IsCachedInFile());
    const UT_String path = ptr->GetCachedFilePath();
    // The payload's GetFilePath turned the ".cc" ending of the cache's name into ".bin".
    EXPECT_EQ(path.substr(path.size() - 4), UT_String(u".bin"));
    // Read access only: the file stays current.
    const FakePtr& constPtr = *ptr;
    EXPECT_EQ(constPtr.p()->m_bytes, std::vector<uint8_t>(32, 9));
    // The bytes were reloaded but not changed, so the file is still good. The cache calls
    // FreeMemory instead of writing, which leaves one write and adds one free.
    Cache()->StoreInCache(ptr.get());
    const FakePayload* payload = constPtr.p();
    EXPECT_EQ(payload->m_writes, 1);
    EXPECT_EQ(payload->m_frees, 1);
}

// A payload changed after a swap-out used to be freed at the next swap-out
// without being written, so the following access reloaded the old bytes.
TEST_F(UTCache, ChangeAfterSwapOutIsWrittenAgainAndReloaded)
{
    auto ptr = NewPtr(1);
    SwapOut(*ptr);
    {
        UT_CacheablePtrRef<FakePayload> ref;
        ptr->GetRef(ref, false);
        ref->m_bytes.assign(32, 2);
    }
    EXPECT_EQ(ptr->p()->m_bytes, std::vector<uint8_t>(32, 2));
    // The first load served the reference that changed the bytes; the second came with the access
    // after that reference was dropped and the payload swapped out again.
    EXPECT_EQ(ptr->p()->m_loads, 2);

    // The same through the payload accessor, and with the memory cache
    // doing the eviction.
    ptr->p()->m_bytes.assign(32, 3);
    // Declared before the reference, so the reference goes first: a
    // reference must never outlive the pointer it pins.
    std::unique_ptr<FakePtr> other;
    UT_CacheablePtrRef<FakePayload> ref;
    ptr->GetRef(ref, true);
    // The memory cache still holds a reference of its own, so nothing is swapped out at this
    // point.
    ref = UT_CacheablePtrRef<FakePayload>();
    other = NewPtr(4);
    SwapOut(*other);
    other->GetRef(ref, true); // evicts ptr's entry: the last reference
    ASSERT_TRUE(ptr->p()->m_bytes.empty() == false);
    EXPECT_EQ(ptr->p()->m_bytes, std::vector<uint8_t>(32, 3));
}

// The fake returns -1 and keeps its bytes. With no record left behind, the next swap-out tries
// again and can succeed.
TEST_F(UTCache, FailedWriteKeepsTheBytesAndRecordsNothing)
{
    auto ptr = NewPtr(5);
    ptr->p()->m_failWrites = true;
    SwapOut(*ptr);
    EXPECT_FALSE(ptr->p()->m_freed);
    EXPECT_EQ(Cache()->FindRecord(ptr->Id()), nullptr);
    ptr->p()->m_failWrites = false;
    SwapOut(*ptr);
    EXPECT_TRUE(ptr->IsCachedInFile());
}

TEST_F(UTCache, ChangedPayloadIsNeverWrittenIntoItsProjectFile)
{
    pellar::test::TestTempDir dir;
    const UT_String project((dir.path() / "image.bin").c_str());
    WriteText(project, "saved");
    auto ptr = NewPtr(6);
    // The project file now counts as the payload's copy on disk, until the change on the next line
    // makes it out of date.
    ptr->SetCacheFilePath(project, false);
    ptr->p()->m_bytes.assign(32, 7);
    SwapOut(*ptr);
    std::ifstream in(project.utf8());
    std::string text;
    in >> text;
    EXPECT_EQ(text, "saved");
    // The fake reports success for an existing file without writing it, so reusing the project
    // path would lose the new bytes. They have to go to a different file while the project path
    // stays remembered.
    EXPECT_NE(ptr->GetCachedFilePath(), project);
    EXPECT_EQ(ptr->GetProjectFilePath(), project);
    EXPECT_EQ(ptr->p()->m_bytes, std::vector<uint8_t>(32, 7));
}

TEST_F(UTCache, MoveToTheTemporaryPathWhenAFileLiesThereDeletesTheCachedFile)
{
    auto ptr = NewPtr(8);
    const UT_String temporary = ptr->GetTemporaryFilePath();
    EXPECT_TRUE(ptr->GetProjectFilePath().empty());
    const UT_String cached = Cache()->GetNextCacheFileName();
    WriteText(cached, "cached");
    ptr->SetCacheFilePath(cached, false);
    WriteText(temporary, "there");
    // A file already lies at the target, so the move only deletes the cached file and takes over
    // the path.
    EXPECT_TRUE(ptr->MoveCachedFile(temporary));
    EXPECT_FALSE(fs::exists(cached.utf8()));
    EXPECT_EQ(ptr->GetCachedFilePath(), temporary);

    // Elsewhere: copied, and an existing file there is left as it is.
    pellar::test::TestTempDir dir;
    const UT_String copy((dir.path() / "copy.bin").c_str());
    EXPECT_TRUE(ptr->MoveCachedFile(copy));
    EXPECT_TRUE(fs::exists(temporary.utf8()));
    // The 5 bytes are those of "there"; "cached" would have given 6. The copy therefore came from
    // the file at the temporary path.
    EXPECT_EQ(fs::file_size(copy.utf8()), 5u);
    EXPECT_EQ(ptr->GetCachedFilePath(), copy);
}

TEST_F(UTCache, RemovedRecordRemembersItsTemporaryPath)
{
    auto ptr = NewPtr(3);
    SwapOut(*ptr);
    const UT_String cached = ptr->GetCachedFilePath();
    const UT_String temporary = ptr->GetTemporaryFilePath();
    // Dropping the record leaves a note that leads from the old cache file name to the temporary
    // path.
    ptr->Reset();
    EXPECT_EQ(Cache()->GetDeletedEntryTempPath(cached), temporary);
    EXPECT_TRUE(Cache()->ClearDeletedEntryTempPath(cached));
    // The note can be cleared once; after that the lookup hands back the name it was given.
    EXPECT_FALSE(Cache()->ClearDeletedEntryTempPath(cached));
    EXPECT_EQ(Cache()->GetDeletedEntryTempPath(cached), cached);
}

TEST_F(UTCache, ClosingWithNoOtherInstanceDeletesTheWholeCacheFolder)
{
    auto ptr = NewPtr(2);
    SwapOut(*ptr);
    const std::string general = UT_Cache::GetGeneralCacheFolder().utf8();
    ASSERT_TRUE(fs::exists(general));
    ptr.reset();
    Cache()->OnAppClosing();
    EXPECT_FALSE(fs::exists(general));
}

// While another instance runs, closing removes only this process's folder.
TEST_F(UTCache, ClosingWhileAnotherInstanceRunsKeepsItsFolders)
{
    // The child must register as an instance of its own, not inherit ours.
    UT_MultipleInstancesUtil::Instance()->OnAppClosing();
    // The pipe lets the child report that it has registered.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        UT_MultipleInstancesUtil::Instance();
        char c = 'r';
        (void)!write(ready[1], &c, 1);
        // The child has to stay alive, since a finished process would no longer count as a running
        // instance.
        pause();
        // _exit skips the exit handlers and buffers inherited from the test process.
        _exit(0);
    }
    char c = 0;
    // This blocks until the child has registered. Without the wait, closing could run first, find
    // no other instance and delete the whole folder.
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    auto ptr = NewPtr(2);
    SwapOut(*ptr);
    const std::string mine = Cache()->GetPrivateCacheFolder().utf8();
    // A folder made by hand plays the part of the other instance's private one.
    const fs::path others = fs::path(UT_Cache::GetGeneralCacheFolder().utf8()) / "{other}";
    fs::create_directories(others);
    ptr.reset();
    Cache()->OnAppClosing();
    EXPECT_FALSE(fs::exists(mine));
    EXPECT_TRUE(fs::exists(others));
    kill(child, SIGKILL);
    // Reaping the child makes sure that it is really gone before later tests run.
    waitpid(child, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
}

} // namespace
