#include "DB_SaveLog.h"

#include "DB_Exception.h"
#include "DB_SaveJournalFile.h"
#include "DB_StorageDoubles.h"
#include "TestTempDir.h"
#include "UT_CacheablePtrInterface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace dbtest;
namespace fs = std::filesystem;

namespace {

class DBSaveLog : public ::testing::Test
{
protected:
    fs::path Path(const char* name) const { return m_dir.path() / name; }
    PL_FileSpec At(const char* name) const { return Spec(Path(name)); }
    // Records a new file and writes `text` to its temporary file.
    void AddNew(DB_SaveLog& log, const char* name, const std::string& text)
    {
        WriteFile(log.AddNewFileEntry(At(name)).GetUTF8Path(), text);
    }

    pellar::test::TestTempDir m_dir;
};

TEST_F(DBSaveLog, SaveOverAnExistingProjectMovesItAsideThenReplacesIt)
{
    WriteFile(Path("F"), "old");
    DB_SaveLog log;
    PL_FileSpec& temporary = log.AddNewFileEntry(At("F"));
    EXPECT_EQ(temporary.GetName(true), UT_String(u"F.new"));
    ASSERT_EQ(log.GetEntries().size(), 2u);
    EXPECT_EQ(log.GetEntries()[0].m_operation, DB_SaveLog::kDeleteFile);
    EXPECT_EQ(log.GetEntries()[1].m_operation, DB_SaveLog::kNewFile);
    WriteFile(temporary.GetUTF8Path(), "new");
    EXPECT_TRUE(log.Execute());
    EXPECT_TRUE(log.GetErrorText().empty());
    EXPECT_EQ(Snapshot(m_dir.path()), (std::map<std::string, std::string> {{"F", "new"}}));
    EXPECT_TRUE(log.GetEntries().empty());
}

TEST_F(DBSaveLog, TemporaryNamesSkipTakenOnesAndFailWhenNoneIsFree)
{
    WriteFile(Path("F.new"), "a");
    WriteFile(Path("F.1.new"), "b");
    DB_SaveLog log;
    EXPECT_EQ(log.AddNewFileEntry(At("F")).GetName(true), UT_String(u"F.2.new"));
    // Created at once, empty, so nobody else can take the name.
    EXPECT_EQ(ReadFile(Path("F.2.new")), "");
    log.SetAborted(true);
    log.Execute();

    // A taken name is never handed out: with all of them taken the entry fails.
    for (int i = 1; i <= 10000; ++i)
        WriteFile(m_dir.path() / ("G." + std::to_string(i) + ".new"), "");
    WriteFile(Path("G.new"), "");
    DB_SaveLog full;
    EXPECT_THROW(full.AddNewFileEntry(At("G")), DB_Exception);
    EXPECT_TRUE(full.GetEntries().empty());
    EXPECT_TRUE(DB_SaveLog::Entries::Entry::GetUniqueFilename(At("G"), UT_String(u"new")).GetFilePath().empty());
}

TEST_F(DBSaveLog, RecordingADeletionTwiceRecordsItOnce)
{
    WriteFile(Path("x"), "x");
    DB_SaveLog log;
    log.AddDeleteFileEntry(At("x"));
    log.AddDeleteFileEntry(At("x"));
    log.AddDeleteDirectoryEntry(At("x"));
    EXPECT_EQ(log.GetEntries().size(), 2u);
}

TEST_F(DBSaveLog, AbortedJournalDeletesOnlyItsTemporaryFiles)
{
    WriteFile(Path("F"), "old");
    WriteFile(Path("x"), "x");
    DB_SaveLog log;
    AddNew(log, "F", "new");
    AddNew(log, "G", "g");
    log.AddDeleteFileEntry(At("x"));
    log.SetAborted(true);
    EXPECT_FALSE(log.Execute());
    EXPECT_EQ(Snapshot(m_dir.path()), (std::map<std::string, std::string> {{"F", "old"}, {"x", "x"}}));
}

TEST_F(DBSaveLog, EmptyJournalDoesNothing)
{
    WriteFile(Path("F"), "old");
    {
        DB_SaveLog log;
    }
    DB_SaveLog log;
    EXPECT_TRUE(log.Execute());
    EXPECT_EQ(Snapshot(m_dir.path()).size(), 1u);
}

TEST_F(DBSaveLog, RenameOntoAnExistingFileDeletesItOnlyWhenEverythingSucceeds)
{
    WriteFile(Path("a"), "a");
    WriteFile(Path("b"), "b");
    DB_SaveLog log;
    log.AddRenameFileEntry(At("a"), At("b"));
    EXPECT_TRUE(log.Execute());
    EXPECT_EQ(Snapshot(m_dir.path()), (std::map<std::string, std::string> {{"b", "a"}}));
}

// Records what the journal tells a payload about its file.
class PathRecorder : public UT_CacheablePtrInterface
{
public:
    UT_CacheablePtrRefBase* CreateRef() const override { return nullptr; }
    UT_Id Id() const override { return UT_Id(1); }
    int64_t timestamp() const override { return 0; }
    int Type() const override { return 0; }
    void Reset() override { }
    uint32_t Size() const override { return 0; }
    int32_t StoreToCache(UT_String&) override { return 0; }
    int32_t DeferredStoreToCache() override { return 0; }
    void LoadFromCache(const UT_String&, uint32_t) override { }
    int32_t WriteFileWithoutFreeing(UT_String&) override { return 0; }
    void RemovedFromCache(const UT_String&) override { }
    void SetCacheFilePath(const UT_String& path, bool temporary) override
    {
        m_path = path;
        m_temporary = temporary;
        ++m_calls;
    }
    bool MoveCachedFile(const UT_String&) override { return false; }
    bool IsCachedInFile() const override { return false; }
    UT_String GetCachedFilePath() const override { return {}; }
    UT_String GetProjectFilePath() const override { return {}; }
    UT_String GetTemporaryFilePath() const override { return {}; }
    void SetPersistent(bool) override { }
    void FreeUpRAM() const override { }
    UT_String GetFilePath(const UT_String& name) const override { return name; }
    bool IsModifiedSinceWrite() const override { return false; }

    UT_String m_path;
    bool m_temporary = false;
    int m_calls = 0;
};

TEST_F(DBSaveLog, CachedFileDeletionsRunFirstAndPayloadsLearnTheirNewPlace)
{
    fs::create_directory(Path("cache"));
    WriteFile(Path("cache/img"), "pixels");
    WriteFile(Path("old.tga"), "old pixels");
    PathRecorder moved;
    DB_SaveLog log;
    // Recorded after the copy, run before it.
    log.AddMoveCachedFileEntry(At("cache/img"), At("img.tga"), &moved);
    log.AddDeleteCachedFileEntry(At("old.tga"), At("cache/old"));
    // The copy would fail if the deletion had not run first: the target is
    // the deleted file's own name.
    log.AddMoveCachedFileEntry(At("cache/old"), At("old2.tga"), nullptr);
    EXPECT_TRUE(log.Execute());
    EXPECT_EQ(ReadFile(Path("img.tga")), "pixels");
    EXPECT_EQ(ReadFile(Path("old2.tga")), "old pixels");
    EXPECT_FALSE(fs::exists(Path("old.tga")));
    EXPECT_EQ(moved.m_path, UT_String(Path("img.tga").c_str()));
    EXPECT_FALSE(moved.m_temporary);
}

// The journal of a whole save, with every kind of entry.
struct SaveScenario
{
    static void Prepare(const fs::path& project, const fs::path& cache)
    {
        fs::create_directories(project / "sub");
        fs::create_directories(cache);
        WriteFile(project / "project.kvp", "old project");
        WriteFile(project / "d1.kvd", "old d1");
        WriteFile(project / "x.kvd", "x");
        WriteFile(project / "a.kvd", "a");
        WriteFile(project / "c.kvd", "c");
        WriteFile(project / "e.kvd", "e");
        WriteFile(project / "sub" / "s.kvd", "s");
        WriteFile(project / "old.tga", "old image");
        WriteFile(cache / "img", "image");
    }
    static void Record(DB_SaveLog& log, const fs::path& project, const fs::path& cache)
    {
        WriteFile(log.AddNewFileEntry(Spec(project / "project.kvp")).GetUTF8Path(), "new project");
        WriteFile(log.AddNewFileEntry(Spec(project / "d2.kvd")).GetUTF8Path(), "d2");
        WriteFile(log.AddNewFileEntry(Spec(project / "d1.kvd")).GetUTF8Path(), "new d1");
        log.AddDeleteFileEntry(Spec(project / "x.kvd"));
        log.AddRenameFileEntry(Spec(project / "a.kvd"), Spec(project / "b.kvd"));
        log.AddRenameFileEntry(Spec(project / "c.kvd"), Spec(project / "e.kvd"));
        log.AddDeleteDirectoryEntry(Spec(project / "sub"));
        log.AddMoveCachedFileEntry(Spec(cache / "img"), Spec(project / "img.tga"), nullptr);
        log.AddDeleteCachedFileEntry(Spec(project / "old.tga"), Spec(cache / "old"));
    }
};

TEST_F(DBSaveLog, CompleteSaveReachesTheNewState)
{
    const fs::path project = Path("p"), cache = Path("cache");
    SaveScenario::Prepare(project, cache);
    DB_SaveLog log;
    SaveScenario::Record(log, project, cache);
    ASSERT_TRUE(log.Execute()) << log.GetErrorText().utf8();
    const std::map<std::string, std::string> expected {{"project.kvp", "new project"}, {"d1.kvd", "new d1"},
        {"d2.kvd", "d2"}, {"b.kvd", "a"}, {"e.kvd", "c"}, {"img.tga", "image"}};
    EXPECT_EQ(Snapshot(project), expected);
}

// Whichever step fails, the project folder ends byte for byte as it was,
// and the journal says why.
TEST_F(DBSaveLog, FailureAtAnyStepLeavesTheProjectFolderAsItWas)
{
    int steps = 0;
    {
        const fs::path project = Path("count"), cache = Path("count-cache");
        SaveScenario::Prepare(project, cache);
        FailingFileOps counting;
        FileOpsScope scope(&counting);
        DB_SaveLog log;
        SaveScenario::Record(log, project, cache);
        ASSERT_TRUE(log.Execute());
        steps = counting.m_steps;
    }
    ASSERT_GE(steps, 9);
    int folderSteps = 0;
    for (int k = 1; k <= steps; ++k) {
        const fs::path project = Path(("p" + std::to_string(k)).c_str());
        const fs::path cache = Path(("cache" + std::to_string(k)).c_str());
        SaveScenario::Prepare(project, cache);
        const auto before = Snapshot(project);
        FailingFileOps failing;
        failing.m_failAt = k;
        FileOpsScope scope(&failing);
        DB_SaveLog log;
        SaveScenario::Record(log, project, cache);
        if (log.Execute()) {
            // Only a folder that cannot be moved aside lets the save go on:
            // the folder simply stays.
            EXPECT_EQ(ReadFile(project / "sub" / "s.kvd"), "s") << "step " << k;
            EXPECT_EQ(ReadFile(project / "project.kvp"), "new project") << "step " << k;
            ++folderSteps;
            continue;
        }
        EXPECT_FALSE(log.GetErrorText().empty()) << "step " << k;
        EXPECT_EQ(Snapshot(project), before) << "step " << k;
    }
    EXPECT_EQ(folderSteps, 1);
}

// A power cut at any moment must leave the old or the new project: the new
// bytes are on the disk before anything is renamed (the old file is never
// away for the time of a sync), and the renames before the end.
TEST_F(DBSaveLog, NewFilesReachTheDiskBeforeTheirNamesAndTheFolderAfter)
{
    fs::create_directory(Path("p"));
    WriteFile(Path("p/F"), "old");
    FailingFileOps ops;
    FileOpsScope scope(&ops);
    {
        DB_SaveLog log;
        AddNew(log, "p/F", "new");
    }
    EXPECT_EQ(ReadFile(Path("p/F")), "new");
    // The last sync takes the deletion of F.deleted to the disk.
    const std::vector<std::string> expected {"sync F.new", "rename F F.deleted", "rename F.new F", "sync p", "sync p"};
    EXPECT_EQ(ops.m_log, expected);
}

// The new file cannot take its name, and then the old one cannot go back:
// what was moved aside must not linger to be packed into the next archive.
TEST_F(DBSaveLog, FailedRollBackLeavesNoMovedAsideFileBehind)
{
    fs::create_directory(Path("p"));
    WriteFile(Path("p/F"), "old");
    WriteFile(Path("p/G"), "other");
    FailingFileOps ops;
    ops.m_failAt = 2;
    ops.m_alsoFailAt = 3;
    FileOpsScope scope(&ops);
    DB_SaveLog log;
    AddNew(log, "p/F", "new");
    EXPECT_FALSE(log.Execute());
    const std::vector<std::string> expected {
        "sync F.new", "rename F F.deleted", "rename F.new F", "rename F.deleted F", "sync p", "sync p"};
    EXPECT_EQ(ops.m_log, expected);
    EXPECT_EQ(Snapshot(Path("p")), (std::map<std::string, std::string> {{"G", "other"}}));
}

// Failing file operations that also log every deletion.
class DeletionLoggingFileOps : public FailingFileOps
{
public:
    int Delete(const PL_FileSpec& item) override
    {
        m_log.push_back("delete " + item.GetName(true).utf8());
        return DB_SaveLogFileOps::Delete(item);
    }
};

// Whether the save commits, is discarded or rolls back, every file it
// deletes at the end is gone on the disk (its folder synced) before the
// journal file that names it goes: a power cut after that would otherwise
// bring the file back with nothing left to remove it.
TEST_F(DBSaveLog, DeletionsReachTheDiskBeforeTheJournalFileGoes)
{
    struct Case
    {
        const char* what;
        bool aborted;
        int failAt; // the change that fails, 0 for none
        bool committed;
    };
    const Case cases[] = {
        {"commit", false, 0, true},
        {"discard", true, 0, false},
        {"roll-back", false, 3, false},
    };
    const std::map<std::string, std::string> folderOf {
        {"a.kvd.deleted", "Drawing"}, {"a.kvd.new", "Drawing"}, {"s.wav.deleted", "Sound"}};
    const std::string journalFile = UT_String(DB_SaveJournalFile::kFileName).utf8();
    for (const Case& c : cases) {
        const fs::path project = Path(c.what);
        fs::create_directories(project / "Scene-001" / "Drawing");
        fs::create_directories(project / "Sound");
        WriteFile(project / "Scene-001" / "Drawing" / "a.kvd", "old a");
        WriteFile(project / "Sound" / "s.wav", "sound");
        DeletionLoggingFileOps ops;
        ops.m_failAt = c.failAt;
        FileOpsScope scope(&ops);
        DB_SaveLog log;
        log.SetJournalFolder(Spec(project));
        WriteFile(log.AddNewFileEntry(Spec(project / "Scene-001" / "Drawing" / "a.kvd")).GetUTF8Path(), "new a");
        log.AddDeleteFileEntry(Spec(project / "Sound" / "s.wav"));
        log.SetAborted(c.aborted);
        EXPECT_EQ(log.Execute(), c.committed) << c.what;

        const auto journalGone = std::find(ops.m_log.begin(), ops.m_log.end(), "delete " + journalFile);
        ASSERT_NE(journalGone, ops.m_log.end()) << c.what;
        int deletions = 0;
        for (auto it = ops.m_log.begin(); it != journalGone; ++it) {
            if (it->rfind("delete ", 0) != 0)
                continue;
            ++deletions;
            const auto folder = folderOf.find(it->substr(7));
            ASSERT_NE(folder, folderOf.end()) << c.what << ": " << *it;
            EXPECT_NE(std::find(it, journalGone, "sync " + folder->second), journalGone) << c.what << ": " << *it;
        }
        EXPECT_GT(deletions, 0) << c.what;
        EXPECT_FALSE(fs::exists(project / "Scene-001" / "Drawing" / "a.kvd.deleted")) << c.what;
        EXPECT_FALSE(fs::exists(project / "Scene-001" / "Drawing" / "a.kvd.new")) << c.what;
        EXPECT_EQ(ReadFile(project / "Scene-001" / "Drawing" / "a.kvd"), c.committed ? "new a" : "old a") << c.what;
    }
}

TEST_F(DBSaveLog, AFileThatMayNotBeChangedStopsTheCommitBeforeAnythingMoves)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root may change anything";
    fs::create_directory(Path("locked"));
    WriteFile(Path("locked/F"), "old");
    DB_SaveLog log;
    WriteFile(log.AddNewFileEntry(At("locked/F")).GetUTF8Path(), "new");
    chmod(Path("locked").c_str(), 0555);
    EXPECT_FALSE(log.Execute());
    chmod(Path("locked").c_str(), 0755);
    EXPECT_NE(log.GetErrorText().find(u"F"), UT_String::npos);
    EXPECT_EQ(ReadFile(Path("locked/F")), "old");
}

} // namespace

namespace {

constexpr int kKilledStatus = 77;

// File operations that end the process before their k-th change, as a kill
// would; an append cut there writes only the first `m_tornBytes` of its
// record. 0 never kills; m_steps counts the changes asked for.
class KillingFileOps : public DB_SaveLogFileOps
{
public:
    int Rename(const PL_FileSpec& from, const PL_FileSpec& to) override
    {
        Step();
        return DB_SaveLogFileOps::Rename(from, to);
    }
    int Move(const PL_FileSpec& from, const PL_FileSpec& to) override
    {
        Step();
        return DB_SaveLogFileOps::Move(from, to);
    }
    int Copy(const PL_FileSpec& from, const PL_FileSpec& to) override
    {
        Step();
        return DB_SaveLogFileOps::Copy(from, to);
    }
    int Delete(const PL_FileSpec& item) override
    {
        Step();
        return DB_SaveLogFileOps::Delete(item);
    }
    int CreateExclusive(const PL_FileSpec& file) override
    {
        Step();
        return DB_SaveLogFileOps::CreateExclusive(file);
    }
    int Sync(const PL_FileSpec& item) override
    {
        Step();
        return DB_SaveLogFileOps::Sync(item);
    }
    int Append(const PL_FileSpec& file, const std::string& bytes) override
    {
        if (++m_steps == m_killAt) {
            DB_SaveLogFileOps::Append(file, bytes.substr(0, std::min(bytes.size(), m_tornBytes)));
            _exit(kKilledStatus);
        }
        return DB_SaveLogFileOps::Append(file, bytes);
    }

    int m_killAt = 0;
    std::size_t m_tornBytes = 0;
    int m_steps = 0;

private:
    void Step()
    {
        if (++m_steps == m_killAt)
            _exit(kKilledStatus);
    }
};

// File operations whose k-th change or sync fails with EIO.
class FaultyFileOps : public DB_SaveLogFileOps
{
public:
    int Rename(const PL_FileSpec& from, const PL_FileSpec& to) override
    {
        return Fault() ? EIO : DB_SaveLogFileOps::Rename(from, to);
    }
    int Delete(const PL_FileSpec& item) override { return Fault() ? EIO : DB_SaveLogFileOps::Delete(item); }
    int Sync(const PL_FileSpec& item) override { return Fault() ? EIO : DB_SaveLogFileOps::Sync(item); }
    int Append(const PL_FileSpec& file, const std::string& bytes) override
    {
        return Fault() ? EIO : DB_SaveLogFileOps::Append(file, bytes);
    }

    int m_failAt = 0;
    int m_steps = 0;

private:
    bool Fault() { return ++m_steps == m_failAt; }
};

// Runs `work` in a child process under `ops`; true when the child was
// killed, false when it ran to the end.
template <class Work> bool RunInChild(KillingFileOps& ops, Work&& work)
{
    const pid_t pid = fork();
    if (pid == 0) {
        DB_SaveLogFileOps::Install(&ops);
        work();
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == kKilledStatus;
}

void SaveWithJournal(const fs::path& project, const fs::path& cache)
{
    DB_SaveLog log;
    log.SetJournalFolder(Spec(project));
    SaveScenario::Record(log, project, cache);
    log.Execute();
}

fs::path JournalOf(const fs::path& project)
{
    return project / fs::path(UT_String(DB_SaveJournalFile::kFileName).utf8());
}

std::string ReadJournalBytes(const fs::path& project)
{
    return fs::exists(JournalOf(project)) ? ReadFile(JournalOf(project)) : std::string();
}

class DBSaveJournal : public DBSaveLog
{
protected:
    // The project before and after a complete save.
    void SetUp() override
    {
        const fs::path project = Path("new"), cache = Path("new-cache");
        SaveScenario::Prepare(project, cache);
        m_old = Snapshot(project);
        KillingFileOps counting;
        FileOpsScope scope(&counting);
        SaveWithJournal(project, cache);
        m_new = Snapshot(project);
        m_steps = counting.m_steps;
    }
    // A project folder in which a save was killed at its k-th change, the
    // record being written then cut after `torn` bytes.
    fs::path Killed(int k, std::size_t torn = 5)
    {
        const fs::path project = Path(("p" + std::to_string(k) + "-" + std::to_string(torn)).c_str());
        const fs::path cache = Path(("c" + std::to_string(k) + "-" + std::to_string(torn)).c_str());
        SaveScenario::Prepare(project, cache);
        KillingFileOps ops;
        ops.m_killAt = k;
        ops.m_tornBytes = torn;
        EXPECT_TRUE(RunInChild(ops, [&] { SaveWithJournal(project, cache); })) << "step " << k;
        return project;
    }
    bool OldOrNew(const fs::path& project) const
    {
        const auto now = Snapshot(project);
        return now == m_old || now == m_new;
    }

    std::map<std::string, std::string> m_old, m_new;
    int m_steps = 0;
};

} // namespace

// A kill at any step of a save, and a kill at any step of the recovery after
// it, leave the old or the new project once the folder is recovered, with
// nothing of the save left behind. A journal without its commit record
// (also one whose last write was cut short) is undone; one with it is
// finished.
TEST_F(DBSaveJournal, AKillAnywhereInASaveOrItsRecoveryLeavesTheOldOrTheNewProject)
{
    ASSERT_GT(m_steps, 30);
    ASSERT_NE(m_old, m_new);
    int before = 0, torn = 0, committed = 0;
    for (int k = 1; k <= m_steps; ++k) {
        const fs::path project = Killed(k, k % 3 == 0 ? 1 : 6);
        const DB_SaveJournalFile::Contents contents = DB_SaveJournalFile::Parse(ReadJournalBytes(project));
        const bool hasJournal = fs::exists(JournalOf(project));
        // The recovery is itself killed at its first, second ... step until
        // it runs to the end.
        for (int j = 1; j < 100; ++j) {
            KillingFileOps ops;
            ops.m_killAt = j;
            if (!RunInChild(ops, [&] { DB_SaveJournalFile::Recover(Spec(project)); }))
                break;
        }
        UT_String why;
        EXPECT_TRUE(DB_SaveJournalFile::Recover(Spec(project), &why)) << why.utf8();
        const auto now = Snapshot(project);
        if (hasJournal && !contents.rolledBack) {
            EXPECT_EQ(now, contents.committed ? m_new : m_old) << "step " << k;
            before += !contents.committed && contents.ending == DB_SaveJournalFile::Ending::kComplete;
            torn += contents.ending == DB_SaveJournalFile::Ending::kTorn;
            committed += contents.committed;
        } else {
            EXPECT_TRUE(now == m_old || now == m_new) << "step " << k;
        }
    }
    EXPECT_GT(before, 5);
    EXPECT_GT(torn, 5);
    EXPECT_GT(committed, 2);
}

// Every step of a recovery may fail: the recovery says so and keeps the
// journal, and the next one brings the project back whole.
TEST_F(DBSaveJournal, AFailureAtAnyStepOfARecoveryIsMadeGoodByTheNext)
{
    int failures = 0;
    for (int k = 1; k <= m_steps; k += 4) {
        const fs::path killed = Killed(k);
        for (int j = 1; j < 100; ++j) {
            const fs::path project = Path(("r" + std::to_string(k) + "-" + std::to_string(j)).c_str());
            fs::copy(killed, project, fs::copy_options::recursive);
            FaultyFileOps ops;
            ops.m_failAt = j;
            bool recovered = false;
            {
                FileOpsScope scope(&ops);
                recovered = DB_SaveJournalFile::Recover(Spec(project));
            }
            if (!recovered) {
                ++failures;
                // Only the sync after the journal's removal fails with the
                // project already whole.
                EXPECT_TRUE(fs::exists(JournalOf(project)) || OldOrNew(project)) << k << "/" << j;
            }
            EXPECT_TRUE(DB_SaveJournalFile::Recover(Spec(project))) << k << "/" << j;
            EXPECT_TRUE(OldOrNew(project)) << k << "/" << j;
            if (ops.m_steps < j)
                break;
        }
    }
    EXPECT_GT(failures, 20);
}

// A journal is believed only as far as it reads right, is never followed out
// of its folder, and nothing is deleted on the word of a damaged one.
TEST_F(DBSaveJournal, ADamagedOrHostileJournalNeverTakesAnythingOutsideOrUnread)
{
    // Sealed, before the first rename: the temporary files exist.
    int sealedAt = 0;
    for (int k = 1; k <= m_steps && !sealedAt; ++k) {
        const fs::path project = Killed(k, 0);
        const auto contents = DB_SaveJournalFile::Parse(ReadJournalBytes(project));
        if (contents.steps.size() >= 10 && Snapshot(project).count("project.kvp.deleted") == 0
            && ReadFile(project / "project.kvp") == "old project")
            sealedAt = k;
    }
    ASSERT_GT(sealedAt, 0);
    const fs::path sealed = Killed(sealedAt, 0);
    const std::string bytes = ReadJournalBytes(sealed);
    // A byte changed anywhere after the header: the old project stays.
    for (std::size_t at = 8; at < bytes.size(); at += 7) {
        const fs::path project = Path(("g" + std::to_string(at)).c_str());
        fs::copy(sealed, project, fs::copy_options::recursive);
        std::string damaged = bytes;
        damaged[at] = static_cast<char>(damaged[at] ^ 0x5A);
        WriteFile(JournalOf(project), damaged);
        EXPECT_TRUE(DB_SaveJournalFile::Recover(Spec(project))) << at;
        EXPECT_FALSE(fs::exists(JournalOf(project))) << at;
        for (const auto& [name, content] : m_old) {
            if (content != "<dir>")
                EXPECT_EQ(ReadFile(project / name), content) << at << " " << name;
        }
    }

    // Names that would lead out of the folder, straight or through a link.
    const fs::path project = Path("hostile");
    fs::create_directories(project);
    fs::create_directories(Path("outside"));
    WriteFile(Path("outside/victim"), "keep");
    WriteFile(Path("victim"), "keep");
    fs::create_directory_symlink(Path("outside"), project / "link");
    auto name = [](const std::string& text) {
        std::string field;
        for (int i = 0; i < 4; ++i)
            field.push_back(static_cast<char>((text.size() >> (8 * i)) & 0xFF));
        return field + text;
    };
    auto record = [](const std::string& payload) {
        uint32_t crc = 0xFFFFFFFFu;
        for (const char ch : payload) {
            crc ^= static_cast<uint8_t>(ch);
            for (int k = 0; k < 8; ++k)
                crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
        }
        crc ^= 0xFFFFFFFFu;
        std::string out;
        for (const uint32_t v : {uint32_t(payload.size())})
            for (int i = 0; i < 4; ++i)
                out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
        out += payload;
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<char>((crc >> (8 * i)) & 0xFF));
        return out;
    };
    const std::string header("PLRSJNL\x01", 8);
    for (const char* victim : {"../victim", "link/victim", "/etc/hostname", "a/./b", ""}) {
        std::string journal = header + record(std::string(1, '\x01') + name(victim))
            + record(std::string("\x02\x02", 2) + name("x") + name(victim)) + record(std::string(1, '\x03'));
        WriteFile(JournalOf(project), journal);
        EXPECT_TRUE(DB_SaveJournalFile::Recover(Spec(project))) << victim;
        EXPECT_EQ(ReadFile(Path("victim")), "keep") << victim;
        EXPECT_EQ(ReadFile(Path("outside/victim")), "keep") << victim;
        EXPECT_FALSE(fs::exists(JournalOf(project))) << victim;
    }
}
