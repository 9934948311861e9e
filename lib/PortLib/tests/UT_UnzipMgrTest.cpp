/*
 * Tests the unpack cache that hands out a folder for each project archive. GetUnzipDir unpacks on
 * the first call and returns the same folder afterwards while the archive's modification time
 * matches the recorded one or the archive is gone; a different time means a fresh folder. Each
 * test has its own temporary project, but the manager and its cache folder are shared through
 * GetInstance, so TearDown closes the manager to keep state from passing between tests.
 */
#include "UT_UnzipMgr.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include <QCoreApplication>
#include <QUuid>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "TestTempDir.h"
#include "UT_MultipleInstancesUtil.h"
#include "UT_ZipUnzipUtils.h"

namespace fs = std::filesystem;

namespace {

UT_String U(const fs::path& path)
{
    return UT_String(path.c_str());
}

fs::path P(const UT_String& text)
{
    return fs::path(text.utf8());
}

void Write(const fs::path& path, const std::string& content)
{
    fs::create_directories(path.parent_path());
    // The temporary stream is destroyed at the end of the statement, so the file is closed before
    // its time is set or it is read.
    std::ofstream(path, std::ios::binary) << content;
}

void SetTime(const fs::path& path, int secondsFromNow)
{
    fs::last_write_time(path, fs::file_time_type::clock::now() + std::chrono::seconds(secondsFromNow));
}

class UnzipMgrTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "PortLib_tests";
        static char* argv[] = {name, nullptr};
        // The object is not deleted and lives until the process ends; argc and argv are static
        // because it keeps referring to them.
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv);
        // As the program names itself; the name outlives the object and
        // picks the application-data folder.
        QCoreApplication::setApplicationName(QStringLiteral("Pellar"));
    }

    void SetUp() override
    {
        fs::create_directories(dir.path() / "work");
        Write(dir.path() / "work" / "scene.kvo", "version one");
        project = dir.path() / "project.plp";
        ASSERT_TRUE(UT_ZipUnzipUtils::Zip(U(dir.path() / "work"), U(project)));
        // Dating the archive 100 seconds back makes sure that a later SetTime(project, 0) gives a
        // different time, even where timestamps are coarse.
        SetTime(project, -100);
        manager = UT_UnzipMgr::GetInstance();
    }

    void TearDown() override
    {
        // A test may already have closed the manager, so the instance is fetched again and checked
        // here instead of using the member.
        if (UT_UnzipMgr* m = UT_UnzipMgr::GetInstance())
            m->OnAppClosing();
    }

    pellar::test::TestTempDir dir;
    fs::path project;
    UT_UnzipMgr* manager = nullptr;
};

} // namespace

TEST_F(UnzipMgrTest, UnchangedProjectIsUnpackedOnceAndReused)
{
    const UT_String folder = manager->GetUnzipDir(U(project));
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), u'/');
    EXPECT_NE(folder.find(u"/ProjectCache/{"), UT_String::npos);
    // 38 is the length of a braced UUID: 32 hex digits, 4 hyphens and 2 braces. The 2 taken off
    // are the slash before the opening brace and the one at the end.
    EXPECT_EQ(folder.size() - folder.rfind(u"/{") - 2, 38u) << "braced UUID then a slash";
    ASSERT_TRUE(fs::exists(P(folder) / "scene.kvo"));

    // The missing file serves as a marker: it would come back if the second call unpacked again.
    fs::remove(P(folder) / "scene.kvo");
    EXPECT_EQ(manager->GetUnzipDir(U(project)), folder);
    EXPECT_FALSE(fs::exists(P(folder) / "scene.kvo")) << "the second call unpacks nothing";
}

TEST_F(UnzipMgrTest, TouchedProjectIsUnpackedAfreshAndTheOldFolderGoes)
{
    const UT_String first = manager->GetUnzipDir(U(project));
    // Only the time changes, not the content, and that alone must lead to a new folder.
    SetTime(project, 0);
    const UT_String second = manager->GetUnzipDir(U(project));
    ASSERT_FALSE(second.empty());
    EXPECT_NE(second, first);
    EXPECT_FALSE(fs::exists(P(first)));
    EXPECT_TRUE(fs::exists(P(second) / "scene.kvo"));
}

TEST_F(UnzipMgrTest, OlderCopyPutBackIsUnpackedAfresh)
{
    const UT_String first = manager->GetUnzipDir(U(project));
    const auto recorded = fs::last_write_time(project);
    // The time moves back by a day, so a check for newer archives alone would miss it; the times
    // have to be compared for difference.
    fs::last_write_time(project, recorded - std::chrono::hours(24));
    const UT_String second = manager->GetUnzipDir(U(project));
    EXPECT_NE(second, first);
    EXPECT_TRUE(fs::exists(P(second) / "scene.kvo"));
}

TEST_F(UnzipMgrTest, DeletedProjectIsStillServedFromItsFolder)
{
    const UT_String folder = manager->GetUnzipDir(U(project));
    fs::remove(project);
    // A missing file reports time 0. That must not count as a change, because the unpacked folder
    // is all that is left of the project.
    EXPECT_EQ(UT_UnzipMgr::GetLastModificationUTCTime(U(project)), 0u);
    EXPECT_EQ(manager->GetUnzipDir(U(project)), folder);
}

TEST_F(UnzipMgrTest, SavedProjectKeepsItsFolder)
{
    const UT_String folder = manager->GetUnzipDir(U(project));
    Write(P(folder) / "scene.kvo", "version two");
    ASSERT_TRUE(UT_ZipUnzipUtils::Zip(folder, U(project)));
    // Zipping gave the archive a new modification time. SetUpToDate records it; otherwise the next
    // GetUnzipDir would see a changed archive and unpack into another folder.
    manager->SetUpToDate(U(project));
    EXPECT_EQ(manager->GetUnzipDir(U(project)), folder);
    EXPECT_EQ(
        manager->GetEntries().at(U(project)).modificationTime, UT_UnzipMgr::GetLastModificationUTCTime(U(project)));
}

TEST_F(UnzipMgrTest, NewProjectsGetEmptyFolders)
{
    // No archive exists at this path, so there is nothing to unpack and the folder starts out
    // empty.
    const fs::path fresh = dir.path() / "new.plp";
    const UT_String folder = manager->GetUnzipDir(U(fresh));
    ASSERT_FALSE(folder.empty());
    EXPECT_TRUE(fs::is_empty(P(folder)));
    EXPECT_EQ(manager->GetUnzipDir(U(fresh)), folder);

    const UT_String reserved = manager->ReserveCacheEntry(U(fresh));
    ASSERT_FALSE(reserved.empty());
    EXPECT_NE(reserved, folder);
    EXPECT_FALSE(fs::exists(P(folder))) << "a reservation replaces the earlier folder";
    EXPECT_EQ(manager->GetUnzipDir(U(fresh)), reserved);
}

TEST_F(UnzipMgrTest, RefusedArchiveGivesEmptyTextAndLeavesNoFolder)
{
    const fs::path bad = dir.path() / "bad.plp";
    // The text begins with the signature of a zip local header but has no central directory behind
    // it, so looking at the first bytes is not enough to refuse it.
    Write(bad, "PK\x03\x04 not really an archive");
    UT_String error;
    EXPECT_TRUE(manager->GetUnzipDir(U(bad), &error).empty());
    EXPECT_FALSE(error.empty());
    // A failed unpack must not be recorded, or a later call could hand out a folder that was never
    // filled.
    EXPECT_EQ(manager->GetEntries().count(U(bad)), 0u);
    const fs::path cache = P(UT_ProductTempFolder()) / "ProjectCache";
    EXPECT_TRUE(!fs::exists(cache) || fs::is_empty(cache));
}

TEST_F(UnzipMgrTest, ClosingWithAnotherInstanceRunningKeepsItsFolders)
{
    const UT_String ours = manager->GetUnzipDir(U(project));
    const fs::path cache = P(UT_ProductTempFolder()) / "ProjectCache";
    const fs::path theirs = cache / QUuid::createUuid().toString().toStdString();
    fs::create_directories(theirs);

    // Another live instance: its registry file, locked as a running instance
    // holds it.
    const fs::path registry = P(UT_MultipleInstancesUtil::GetRegistryFolder());
    const fs::path other = registry / (QUuid::createUuid().toString().toStdString() + ".ins");
    fs::create_directories(registry);
    const int fd = open(other.c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    // flock belongs to the open file description, so this lock conflicts with one tried through a
    // separate open even within the same process. That lets a single test process play both
    // instances.
    ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
    ASSERT_TRUE(UT_MultipleInstancesUtil::Instance()->IsThereOtherInstance());

    manager->OnAppClosing();
    EXPECT_FALSE(fs::exists(P(ours)));
    EXPECT_TRUE(fs::exists(theirs));
    // Closing the descriptor releases the lock, and with it the sign that another instance is
    // alive.
    close(fd);
    fs::remove(other);

    UT_UnzipMgr::GetInstance()->ClearCache();
    EXPECT_FALSE(fs::exists(cache)) << "alone, the whole cache goes";
}

// A folder that cannot be deleted (here a tree deeper than deletion goes,
// left by some earlier program) must not keep the others.
TEST_F(UnzipMgrTest, ClearingGoesOnPastAFolderThatResistsDeletion)
{
    const fs::path cache = P(UT_ProductTempFolder()) / "ProjectCache";
    fs::path deep = cache / "{deep}";
    for (int i = 0; i < 300; ++i)
        deep /= "d";
    fs::create_directories(deep);
    // Directory order is not fixed, so several folders with names on both sides of {deep} make it
    // likely that some are visited after it.
    for (const char* name : {"{a}", "{e}", "{m}", "{t}", "{z}"})
        Write(cache / name / "scene.kvo", "left over");
    manager->ClearCache();
    EXPECT_FALSE(fs::exists(cache));
}
