/*
 * Exercises saving and loading through CDatabaseManager on real files in a temporary folder. A
 * save holds the shared journal and error log, stores the objects, then releases both; the files
 * under their final names change only at the release of the journal. The tests compare folder
 * snapshots from before and after to show that a failed save leaves the old contents. Failures are
 * injected either in the stored object or in the file operations, and the messages shown to the
 * user are caught by a recording handler.
 */
#include "CDatabaseManager.h"

#include "DB_Exception.h"
#include "DB_FileIO.h"
#include "DB_StorageDoubles.h"
#include "TestTempDir.h"
#include "UT_MessageHandler.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace dbtest;
namespace fs = std::filesystem;

namespace {

// Collects the text of each message instead of showing it, so a test can count messages and search
// them; the title and the other strings are dropped.
class RecordingHandler : public UT_MessageHandler
{
public:
    int HandleMessage(MessageType type, const UT_String& title, const UT_String& text, const UT_String&,
        const UT_String&, const UT_String&) override
    {
        m_texts.push_back(text);
        return 0;
    }
    std::vector<UT_String> m_texts;
};

// The member order matters: the setter is declared after the handler it points to, so it is
// destroyed first and the handler outlives its registration.
class CDatabaseManagerTest : public ::testing::Test
{
protected:
    fs::path Path(const char* name) const { return m_dir.path() / name; }
    PL_FileSpec At(const char* name) const { return Spec(Path(name)); }

    // A save as the document runs it; the outcome as the document sees it.
    bool Save(TestAnimationSet& set, const char* folder, UT_String* why = nullptr)
    {
        // Holding the journal across the store moves the commit out of StoreAnimationSet and into
        // ReleaseSaveLog below.
        SmPtr<DB_SaveLog> journal = CDatabaseManager::GetSaveLog();
        SmPtr<DB_ErrorLog> errors = CDatabaseManager::GetErrorLog();
        bool ok = CDatabaseManager::StoreAnimationSet(At(folder), &set);
        // The last holder letting go is what shows the collected errors, so messages from the
        // store reach the handler before the commit is tried.
        errors.Dec();
        UT_String text;
        // The release stands left of && so that it also runs after a failed store; the other way
        // round, short-circuiting would skip it and its message.
        ok = CDatabaseManager::ReleaseSaveLog(journal, &text) && ok;
        if (why)
            *why = text;
        return ok;
    }

    pellar::test::TestTempDir m_dir;
    RecordingHandler m_handler;
    UT_MsgHandlerSetter m_setter {&m_handler};
};

TEST_F(CDatabaseManagerTest, SaveCommitsWhenTheLastHolderReleasesTheJournal)
{
    fs::create_directory(Path("p"));
    WriteFile(Path("p/project"), "old");
    TestAnimationSet set;
    set.m_text = u"first";
    SmPtr<DB_SaveLog> journal = CDatabaseManager::GetSaveLog();
    ASSERT_TRUE(CDatabaseManager::StoreAnimationSet(At("p"), &set));
    EXPECT_EQ(set.m_root, At("p"));
    // Nothing is committed while the save holds the journal.
    EXPECT_EQ(ReadFile(Path("p/project")), "old");
    EXPECT_TRUE(CDatabaseManager::ReleaseSaveLog(journal));
    // One file remains, so neither the journal nor the replaced copy of the project stays in the
    // folder.
    EXPECT_EQ(Snapshot(Path("p")).size(), 1u);

    TestAnimationSet loaded;
    EXPECT_TRUE(CDatabaseManager::LoadAnimationSet(At("p/project"), &loaded));
    EXPECT_EQ(loaded.m_text, UT_String(u"first"));
    EXPECT_TRUE(m_handler.m_texts.empty());
    // Records learn the project's folder while it is written or read, and
    // only then.
    EXPECT_EQ(set.m_rootSeen, At("p"));
    EXPECT_EQ(loaded.m_rootSeen, At("p"));
    EXPECT_FALSE(CDatabaseManager::GetProjectRootBeingStoredOrLoaded().IsValid());
}

// A power cut soon after a save can bring back the files its commit deleted
// once the journal file that named them is gone: the next open removes
// them, and nothing else.
TEST_F(CDatabaseManagerTest, DeletedFilesThatAPowerCutBroughtBackGoAtTheNextOpen)
{
    TestAnimationSet set;
    set.m_text = u"first";
    // The folder does not exist yet; this first save also creates it.
    ASSERT_TRUE(Save(set, "p"));
    fs::create_directories(Path("p/Scene-001/Drawing"));
    fs::create_directories(Path("p/Sound"));
    WriteFile(Path("p/Scene-001/Drawing/a.kvd"), "old a");
    WriteFile(Path("p/Sound/s.wav"), "sound");
    // The name contains ".deleted" but does not end in it, so the clean-up has to leave this file
    // alone.
    WriteFile(Path("p/Sound/notes.deleted.txt"), "not moved aside by a save");
    {
        SmPtr<DB_SaveLog> journal = CDatabaseManager::GetSaveLog();
        set.m_text = u"second";
        ASSERT_TRUE(CDatabaseManager::StoreAnimationSet(At("p"), &set));
        // The entry answers with the path to write the new contents to; they take the name a.kvd
        // only when the journal commits.
        WriteFile(journal->AddNewFileEntry(At("p/Scene-001/Drawing/a.kvd")).GetUTF8Path(), "new a");
        journal->AddDeleteFileEntry(At("p/Sound/s.wav"));
        ASSERT_TRUE(CDatabaseManager::ReleaseSaveLog(journal));
    }
    // Taken after the commit, this is the exact state the next open has to restore.
    const auto saved = Snapshot(Path("p"));
    ASSERT_EQ(saved.count("Sound/s.wav"), 0u);

    // What the commit deleted, back after the power cut.
    WriteFile(Path("p/Scene-001/Drawing/a.kvd.deleted"), "old a");
    // A numbered name counts as a file moved aside too, so both copies of a.kvd have to go.
    WriteFile(Path("p/Scene-001/Drawing/a.kvd.2.deleted"), "older a");
    WriteFile(Path("p/Sound/s.wav.deleted"), "sound");
    WriteFile(Path("p/project.deleted"), "first");
    // Here the folder itself carries the suffix: it goes with everything in it, though b.kvd
    // inside has an ordinary name.
    fs::create_directories(Path("p/Scene-002.deleted/Drawing"));
    WriteFile(Path("p/Scene-002.deleted/Drawing/b.kvd"), "a removed scene");

    TestAnimationSet loaded;
    ASSERT_TRUE(CDatabaseManager::LoadAnimationSet(At("p/project"), &loaded));
    EXPECT_EQ(loaded.m_text, UT_String(u"second"));
    // Comparing whole snapshots checks both halves at once: the five files put back are gone, and
    // nothing else was removed or changed.
    EXPECT_EQ(Snapshot(Path("p")), saved);
    EXPECT_TRUE(m_handler.m_texts.empty());
}

// A commit that failed used to be reported as a successful save.
TEST_F(CDatabaseManagerTest, FailedCommitReachesTheSaverWithItsMessage)
{
    fs::create_directory(Path("p"));
    WriteFile(Path("p/project"), "old");
    const auto before = Snapshot(Path("p"));
    FailingFileOps failing;
    failing.m_failAt = 2; // the new file taking its final name
    // The failing operations stay in force until the end of the test, so they apply to both saves
    // below.
    FileOpsScope scope(&failing);
    TestAnimationSet set;
    UT_String why;
    EXPECT_FALSE(Save(set, "p", &why));
    EXPECT_NE(why.find(u"project"), UT_String::npos);
    EXPECT_EQ(Snapshot(Path("p")), before);

    // Without an outer holder the store itself commits, and says so.
    failing.m_steps = 0;
    EXPECT_FALSE(CDatabaseManager::StoreAnimationSet(At("p"), &set));
    EXPECT_EQ(Snapshot(Path("p")), before);
    // The first failure came back through `why`, so the only message shown belongs to the store
    // that committed by itself.
    ASSERT_EQ(m_handler.m_texts.size(), 1u);
    EXPECT_NE(m_handler.m_texts[0].find(UT_String("The project could not be saved:")), UT_String::npos);
}

// The failure comes from the object being stored, not from the file system. It has to reach the
// user through the error log as one message, while the project file on disk keeps its old
// contents.
TEST_F(CDatabaseManagerTest, FailedWriteDiscardsTheWholeSave)
{
    fs::create_directory(Path("p"));
    WriteFile(Path("p/project"), "old");
    const auto before = Snapshot(Path("p"));
    TestAnimationSet set;
    set.m_fail = true;
    EXPECT_FALSE(Save(set, "p"));
    EXPECT_EQ(Snapshot(Path("p")), before);
    ASSERT_EQ(m_handler.m_texts.size(), 1u);
    EXPECT_NE(m_handler.m_texts[0].find(u"set store failed"), UT_String::npos);
}

TEST_F(CDatabaseManagerTest, FolderThatCannotBeCreatedWritesNothing)
{
    // "file" is an ordinary file, so no folder "p" can be created beneath it.
    WriteFile(Path("file"), "x");
    SmPtr<DB_SaveLog> journal = CDatabaseManager::GetSaveLog();
    TestAnimationSet set;
    EXPECT_FALSE(CDatabaseManager::StoreAnimationSet(At("file/p"), &set));
    EXPECT_TRUE(journal->GetEntries().empty());
    EXPECT_TRUE(set.m_root.GetFilePath().empty());
    // The journal is empty and was not aborted, so its release succeeds although the store failed.
    // This is why a saver has to combine both results, as Save() does.
    EXPECT_TRUE(CDatabaseManager::ReleaseSaveLog(journal));
}

// The result of a store depends on the shared error log as well as on its own writing: one message
// left there by an earlier step makes it false, while the project file is still committed.
TEST_F(CDatabaseManagerTest, EarlierErrorMakesTheSaveFailThoughTheFileWasWritten)
{
    SmPtr<DB_ErrorLog> errors = CDatabaseManager::GetErrorLog();
    errors->AddErrorMessage(UT_String(u"a drawing failed"));
    TestAnimationSet set;
    EXPECT_FALSE(CDatabaseManager::StoreAnimationSet(At("p"), &set));
    EXPECT_TRUE(fs::exists(Path("p/project")));
}

TEST_F(CDatabaseManagerTest, EntryRecordedOutsideASaveCommitsAtOnceAndLogsAFailure)
{
    WriteFile(Path("a"), "a");
    SmPtr<DB_ErrorLog> errors = CDatabaseManager::GetErrorLog();
    // No journal is held here, so the rename is carried out before the call returns.
    CDatabaseManager::AddRenameEntry(At("a"), At("b"));
    EXPECT_EQ(ReadFile(Path("b")), "a");
    EXPECT_TRUE(errors->IsEmpty());
    // A missing source adds a message to the log instead of throwing, and leaves no target behind.
    CDatabaseManager::AddRenameEntry(At("missing"), At("c"));
    EXPECT_EQ(errors->GetMessages().size(), 1u);
    EXPECT_FALSE(fs::exists(Path("c")));
}

TEST_F(CDatabaseManagerTest, ErrorLogListsElevenMessagesAtMost)
{
    const UT_String more("More errors occurred.");
    // Ten messages are listed alone. From eleven on, eleven are listed and the note follows them,
    // so 11 and 12 messages both give eleven lines plus the note.
    for (const int count : {10, 11, 12}) {
        DB_ErrorLog log;
        for (int i = 0; i < count; ++i)
            log.AddErrorMessage(UT_String(std::to_string(i).c_str()));
        UT_String expected = UT_String(u"Header\n\n");
        for (int i = 0; i < std::min(count, 11); ++i)
            expected += UT_String(std::to_string(i).c_str()) + u'\n';
        if (count >= 11)
            expected += more + u'\n';
        EXPECT_EQ(log.BuildDisplayText(UT_String(u"Header")), expected) << count;
    }
}

// While someone holds the log, each caller gets the same one; after the last release the next
// caller gets an empty one. Without a header the collected messages are dropped unseen.
TEST_F(CDatabaseManagerTest, ErrorLogIsSharedWhileHeldAndShownOnlyWithAHeader)
{
    {
        SmPtr<DB_ErrorLog> a = CDatabaseManager::GetErrorLog();
        SmPtr<DB_ErrorLog> b = CDatabaseManager::GetErrorLog();
        EXPECT_EQ(a.Get(), b.Get());
        a->AddErrorMessage(UT_String(u"untitled"));
    }
    EXPECT_TRUE(m_handler.m_texts.empty());
    SmPtr<DB_ErrorLog> fresh = CDatabaseManager::GetErrorLog();
    EXPECT_TRUE(fresh->IsEmpty());
    fresh->SetHeaderIfNone(UT_String(u"First"));
    fresh->SetHeaderIfNone(UT_String(u"Second"));
    fresh->AddErrorMessage(UT_String(u"m"));
    // The sole holder lets go, which shows the log: the first header set, a blank line, then one
    // message per line.
    fresh.Dec();
    ASSERT_EQ(m_handler.m_texts.size(), 1u);
    EXPECT_EQ(m_handler.m_texts[0], UT_String(u"First\n\nm\n"));
}

TEST_F(CDatabaseManagerTest, VectorDrawingsGoThroughTheJournal)
{
    GR_VectorDrawingObj drawing;
    drawing.m_values = {1, 2, 3};
    WriteFile(Path("d.kvd"), "old");
    {
        SmPtr<DB_SaveLog> journal = CDatabaseManager::GetSaveLog();
        CDatabaseManager::StoreVectorObj(At("d.kvd"), &drawing, nullptr, AS_DopeSheetId());
        // The drawing is stored, but its final name still has the old contents until the journal
        // is released.
        EXPECT_EQ(ReadFile(Path("d.kvd")), "old");
        EXPECT_TRUE(CDatabaseManager::ReleaseSaveLog(journal));
    }
    GR_VectorDrawingObj loaded;
    CDatabaseManager::LoadVectorObj(At("d.kvd"), &loaded, nullptr);
    EXPECT_EQ(loaded.m_values, drawing.m_values);

    // With no save holding a journal the drawing commits on its own, whole.
    drawing.m_values = {4};
    CDatabaseManager::StoreVectorObj(At("d.kvd"), &drawing, nullptr, AS_DopeSheetId());
    CDatabaseManager::LoadVectorObj(At("d.kvd"), &loaded, nullptr);
    EXPECT_EQ(loaded.m_values, std::vector<int32_t> {4});
    EXPECT_EQ(Snapshot(m_dir.path()).size(), 1u);
}

// Two drawings share one journal. The second fails, and the first, which was stored without error,
// must be discarded with it, or the save would mix old and new drawings.
TEST_F(CDatabaseManagerTest, FailedDrawingIsLoggedThrownAndDiscardsTheSave)
{
    GR_VectorDrawingObj good, bad;
    good.m_values = {1};
    bad.m_values = {1, 2, 3};
    bad.m_failAfter = 1;
    WriteFile(Path("good.kvd"), "old good");
    WriteFile(Path("bad.kvd"), "old bad");
    const auto before = Snapshot(m_dir.path());
    SmPtr<DB_SaveLog> journal = CDatabaseManager::GetSaveLog();
    SmPtr<DB_ErrorLog> errors = CDatabaseManager::GetErrorLog();
    CDatabaseManager::StoreVectorObj(At("good.kvd"), &good, nullptr, AS_DopeSheetId());
    EXPECT_THROW(CDatabaseManager::StoreVectorObj(At("bad.kvd"), &bad, nullptr, AS_DopeSheetId()), DB_Exception);
    // The failure is logged once besides being thrown, so a caller that swallows the exception
    // still has the message to show.
    EXPECT_EQ(errors->GetMessages().size(), 1u);
    EXPECT_TRUE(journal->IsAborted());
    EXPECT_FALSE(CDatabaseManager::ReleaseSaveLog(journal));
    EXPECT_EQ(Snapshot(m_dir.path()), before);
}

// A catalogue has no outer journal here, so each store stands or falls alone. The first failure
// comes from the object, the second from the first file operation; both must throw and leave the
// earlier catalogue readable.
TEST_F(CDatabaseManagerTest, TemplateRootIsReplacedWholeOrNotAtAll)
{
    TB_CatalogRootNode root;
    root.m_name = u"first";
    CDatabaseManager::StoreTemplateRoot(At("catalog"), &root);
    root.m_name = u"second";
    root.m_fail = true;
    EXPECT_THROW(CDatabaseManager::StoreTemplateRoot(At("catalog"), &root), DB_Exception);
    {
        FailingFileOps failing;
        failing.m_failAt = 1;
        // The scope ends with this block, so the load below uses the normal file operations again.
        FileOpsScope scope(&failing);
        root.m_fail = false;
        EXPECT_THROW(CDatabaseManager::StoreTemplateRoot(At("catalog"), &root), DB_Exception);
    }
    EXPECT_EQ(Snapshot(m_dir.path()).size(), 1u);
    std::unique_ptr<TB_CatalogRootNode> loaded(CDatabaseManager::LoadTemplateRoot(At("catalog")));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->m_name, UT_String(u"first"));

    // A catalogue file holding another class gives nothing.
    GR_VectorDrawingObj drawing;
    // Written with the catalogue's own file kind, so only the class of the object inside differs
    // from what the loader wants.
    DB_FileIO().StoreDynamicFile(Path("other"), &drawing, DB_FileIO::kCatalogRoot);
    // A readable file of the wrong class gives null, while a file that is missing throws; callers
    // have to handle both.
    EXPECT_EQ(CDatabaseManager::LoadTemplateRoot(At("other")), nullptr);
    EXPECT_THROW(CDatabaseManager::LoadTemplateRoot(At("missing")), DB_Exception);
}

} // namespace
