/*
 * Runs the catalogue manager against real files in a temporary folder: listing, opening with
 * locks, reloading, loading at start, saving through the journal, recovery and the built-in
 * library. The fixture points the library's base preference at that folder, so catalogues stored
 * below Library count as the user's own and those beside it do not. Manager, preferences,
 * configuration and current project are shared by the whole process, so the fixture sets them up
 * before a test and resets them after it. Tests write catalogues first, then open them and check
 * nodes in memory as well as files on disk.
 */
#include "TB_TestCatalog.h"

#include "CDatabaseManager.h"
#include "DD_DragBmpList.h"
#include "DD_DragLevelDescriptorList.h"
#include "DD_DragLevelList.h"
#include "PL_LockFile.h"
#include "PR_Preferences.h"
#include "TB_TemplateMgr.h"
#include "TB_ZarvexTemplate.h"
#include "UT_Config.h"
#include "UT_ConfigKeys.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace tbtest;
namespace fs = std::filesystem;

namespace {

class LibraryConfig : public UT_Config
{
public:
    UT_String BuildProductName() const override { return u"Pellar"; }
    UT_String BuildProductNameText() const override { return u"Pellar"; }
    UT_String GetVersionText() const override { return u"1.0"; }
    UT_String BuildRegistryHeader() const override { return u"Pellar"; }
    UT_String Build_DD_MineType() const override { return u"application/pellar.dd"; }

protected:
    void OverwriteConfigs() override
    {
        // The folder is a relative name that is resolved against m_globalTemplatePath. It must
        // stay equal to the last part of Library(), or the catalogues the tests write would not be
        // found as the user's.
        SetConfig(UT_ConfigKey::kGlobalLibraryFolder, UT_String(u"Library"));
        CheckConfigs();
    }
};

// A user library folder "<temp>/Library" for one test, with the project's
// media manager, and no catalogue left open afterwards.
class TemplateManager : public ::testing::Test
{
protected:
    // The old base path is saved in the initialiser list, before the body overwrites the
    // preference, so the destructor has the true value to put back.
    TemplateManager()
        : m_previousBase(PR_Preferences::GetInstance().m_globalTemplatePath)
    {
        UT_Config::Register(new LibraryConfig);
        PR_Preferences::GetInstance().m_globalTemplatePath = Spec(m_dir.path());
        fs::create_directories(Library());
    }
    ~TemplateManager() override
    {
        // Runs first, while the project and the temporary folder still exist: members are
        // destroyed after this body, and closing catalogues unregisters their nodes and deletes
        // lock files inside that folder.
        TB_TemplateMgr::Clear();
        PR_Preferences::GetInstance().m_globalTemplatePath = m_previousBase;
        UT_Config::Register(nullptr);
    }

    fs::path Library() const { return m_dir.path() / "Library"; }

    // A catalogue file `folder`/`name`.kvc holding one image.
    static fs::path WriteCatalogue(const fs::path& folder, const char* name)
    {
        fs::create_directories(folder);
        TB_CatalogRootNode root {UT_String(name)};
        root.SetTemplateFolder(Spec(folder));
        AddImage(root, "Tree.png");
        const fs::path file = folder / (std::string(name) + ".kvc");
        CDatabaseManager::StoreTemplateRoot(Spec(file), &root);
        // The root is a local that is destroyed on return, so it is taken out of the manager's map
        // before that. The tests then open the file as a catalogue the manager has not met.
        TB_TemplateMgr::GetInstance()->RemoveNodeFromMap(&root);
        return file;
    }

    TB_TemplateMgr& Manager() { return *TB_TemplateMgr::GetInstance(); }

    // Declared first and so destroyed last: the project goes away before the folder does.
    pellar::test::TestTempDir m_dir;
    CurrentProject m_project;
    PL_FileSpec m_previousBase;
};

} // namespace

// The expected list is Alpha, zulu, Beta, while the files are written as Beta, zulu, Alpha, so
// creation order cannot produce it. The folder decides first (A before b), then the file name
// within it.
TEST_F(TemplateManager, CatalogueListTakesLibraryFoldersByNameIgnoringCase)
{
    // The list starts with the built-in catalogues, whose number depends on the installation, so
    // later positions are counted from here.
    const std::size_t builtIn = Manager().BuildCatalogList().size();
    const fs::path b = WriteCatalogue(Library() / "b", "Beta");
    const fs::path zulu = WriteCatalogue(Library() / "A", "zulu");
    const fs::path alpha = WriteCatalogue(Library() / "A", "Alpha");
    // Lies directly in the library folder, not in a subfolder, and is left out, as is the text
    // file below: four catalogues are written but the list grows by three.
    WriteCatalogue(Library(), "TopLevel");
    std::ofstream(Library() / "A" / "notes.txt") << "not a catalogue";

    const std::vector<UT_String> list = Manager().BuildCatalogList();
    ASSERT_EQ(list.size(), builtIn + 3);
    EXPECT_EQ(list[builtIn].utf8(), alpha.string());
    EXPECT_EQ(list[builtIn + 1].utf8(), zulu.string());
    EXPECT_EQ(list[builtIn + 2].utf8(), b.string());
}

// Catalogues of the user's library open editable with their lock file;
// others, and those another live instance holds, open read-only.
TEST_F(TemplateManager, OpeningTakesTheLockOrStaysReadOnly)
{
    const fs::path mine = WriteCatalogue(Library() / "Mine", "Mine");
    const fs::path held = WriteCatalogue(Library() / "Held", "Held");
    // A sibling of the library folder, so it opens read-only although nobody holds a lock on it.
    const fs::path elsewhere = WriteCatalogue(m_dir.path() / "Elsewhere", "Elsewhere");
    PL_LockFile otherInstance;
    // The lock file carries the catalogue's name and sits beside it. The object has to live until
    // the end of the test, because the last check expects Held.lock to be there still.
    ASSERT_TRUE(otherInstance.Lock(Spec(Library() / "Held" / "Held.lock")));

    // Being locked and owning the lock file are opposites in these cases: the catalogue that got
    // its lock file is the editable one.
    const struct
    {
        fs::path file;
        bool locked;
        bool lockFileOurs;
    } cases[] = {
        {mine, false, true},
        {held, true, false},
        {elsewhere, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.string());
        TB_CatalogRootNode* root = Manager().OpenGlobalRootNode(Spec(c.file), true);
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->IsLocked(), c.locked);
        EXPECT_EQ(root->HoldsLockFile(), c.lockFileOurs);
        // The save path is the bare file name, for example Mine.kvc, without the folder.
        EXPECT_EQ(root->GetSavePath().utf8(), c.file.filename().string());
        // Paths given to Find start with the root's own name, as in Mine/Tree.png.
        TB_Node* tree = root->Find(root->GetName() + UT_String(u"/Tree.png"));
        ASSERT_NE(tree, nullptr);
        EXPECT_EQ(m_project.Manager().FindTemplateNode(tree->GetGuid()), tree) << "registered while open";
    }
    EXPECT_TRUE(fs::exists(Library() / "Mine" / "Mine.lock"));
    // Other.kvc was never written, yet the answer is true: the question is settled by the folder,
    // which belongs to an open catalogue, and not by the file name. The next check asks with the
    // full path of the catalogue itself.
    EXPECT_TRUE(Manager().IsTemplateLoaded(Spec(Library() / "Mine" / "Other.kvc")));
    EXPECT_TRUE(Manager().IsRootNodeLoaded(UT_String(mine.string().c_str())));

    TB_CatalogRootNode* root = Manager().GetRootNodes().front().get();
    // The id is copied out now because root and its children must not be touched once
    // DeleteRootNode has run. The front root is Mine, the first one opened.
    const UT_Id treeId = (*root->Begin())->GetGuid();
    EXPECT_TRUE(Manager().DeleteRootNode(root));
    EXPECT_FALSE(fs::exists(Library() / "Mine" / "Mine.lock")) << "closing releases the lock";
    EXPECT_EQ(m_project.Manager().FindTemplateNode(treeId), nullptr);
    EXPECT_TRUE(fs::exists(Library() / "Held" / "Held.lock")) << "the other instance's lock stays";
}

TEST_F(TemplateManager, ReloadReplacesTheCatalogueOnlyWhenItsFileReads)
{
    const fs::path file = WriteCatalogue(Library() / "Mine", "Mine");
    TB_CatalogRootNode* root = Manager().OpenGlobalRootNode(Spec(file), true);
    ASSERT_NE(root, nullptr);
    TB_CatalogRootNode* fresh = Manager().ReloadRootNode(root);
    ASSERT_NE(fresh, nullptr);
    // The fresh root takes the place of the old one, so the list does not grow and the old pointer
    // must not be used from here on.
    EXPECT_EQ(Manager().GetRootNodes().size(), 1u);
    EXPECT_FALSE(fresh->IsLocked()) << "the lock passed to the fresh copy";
    EXPECT_TRUE(fresh->HoldsLockFile());

    // The stream is a temporary that closes at the end of the statement, so the damaged bytes are
    // on disk before the reload reads them.
    std::ofstream(file, std::ios::trunc) << "broken";
    RecordingMessages messages;
    UT_MsgHandlerSetter handler(&messages);
    // A failed reload returns null but leaves the open catalogue in the list, still editable and
    // still with its lock file. The caller's pointer therefore stays valid, unlike after a reload
    // that works.
    EXPECT_EQ(Manager().ReloadRootNode(fresh), nullptr);
    ASSERT_EQ(Manager().GetRootNodes().size(), 1u);
    EXPECT_EQ(Manager().GetRootNodes().front().get(), fresh);
    EXPECT_FALSE(fresh->IsLocked());
    EXPECT_TRUE(fs::exists(Library() / "Mine" / "Mine.lock"));
}

TEST_F(TemplateManager, StartUpSkipsUnreadableCataloguesWithOneWarningEach)
{
    const std::size_t builtIn = Manager().BuildCatalogList().size();
    WriteCatalogue(Library() / "Good", "Good");
    fs::create_directories(Library() / "Bad");
    // The file has the right extension and its own subfolder, so it is listed like a catalogue and
    // fails only when it is read.
    std::ofstream(Library() / "Bad" / "Bad.kvc") << "not a catalogue";
    RecordingMessages messages;
    UT_MsgHandlerSetter handler(&messages);
    Manager().LoadGlobals();
    // Loading goes on after the bad file: the built-in catalogues plus Good are open, and Good is
    // last because the user's catalogues follow the built-in ones.
    ASSERT_EQ(Manager().GetRootNodes().size(), builtIn + 1);
    EXPECT_EQ(Manager().GetRootNodes().back()->GetName().utf8(), "Good");
    EXPECT_EQ(
        messages.texts, (std::vector<std::string> {"A catalogue of the library cannot be opened. It is left out."}));
}

TEST_F(TemplateManager, NewCatalogueNamesCountUp)
{
    // The counter belongs to the process and may already have moved, so the test takes whatever
    // number comes first and checks the step. The prefix has 8 characters, so "Catalog 3" gives 3
    // and the next name must be "Catalog 4".
    const std::string first = TB_TemplateMgr::GetNextCatalogName().utf8();
    ASSERT_EQ(first.rfind("Catalog ", 0), 0u);
    const int n = std::stoi(first.substr(8));
    EXPECT_EQ(TB_TemplateMgr::GetNextCatalogName().utf8(), "Catalog " + std::to_string(n + 1));
}

namespace {

std::string ReadBytes(const fs::path& path)
{
    // Binary mode and stream buffer iterators keep every byte, white space included. A file that
    // cannot be opened gives an empty string, not an error.
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Rewrites the version of a catalogue file's header.
void SetFileVersion(const fs::path& path, const char* version)
{
    std::string bytes = ReadBytes(path);
    // Looks for the four bytes NUL, 5, 8, NUL. The literal is split because "\058" would be read
    // as an octal escape, and the length is given because the string would otherwise end at the
    // first NUL.
    const std::size_t at = bytes.find(std::string("\0"
                                                  "58\0",
        4));
    ASSERT_NE(at, std::string::npos);
    // Skips the leading NUL and replaces exactly two characters. The new version needs two digits
    // as well, or all the bytes behind it would shift.
    bytes.replace(at + 1, 2, version);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

} // namespace

// Only catalogues the journal committed count as saved; one rolled back or
// left alone as too old keeps its edits for the next save.
TEST_F(TemplateManager, SavesMarkOnlyWhatTheJournalCommitted)
{
    const fs::path mine = WriteCatalogue(Library() / "Mine", "Mine");
    const fs::path old = WriteCatalogue(Library() / "Old", "Old");
    const fs::path elsewhere = WriteCatalogue(m_dir.path() / "Elsewhere", "Elsewhere");
    // Has to happen before the catalogue is opened, since the version is taken from the file at
    // loading and decides later whether the catalogue is saved.
    SetFileVersion(old, "57");
    const std::string elsewhereBytes = ReadBytes(elsewhere);
    RecordingMessages messages;
    UT_MsgHandlerSetter handler(&messages);
    TB_CatalogRootNode* mineRoot = Manager().OpenGlobalRootNode(Spec(mine), true);
    TB_CatalogRootNode* oldRoot = Manager().OpenGlobalRootNode(Spec(old), true);
    TB_CatalogRootNode* otherRoot = Manager().OpenGlobalRootNode(Spec(elsewhere), true);
    ASSERT_TRUE(mineRoot && oldRoot && otherRoot);
    ASSERT_EQ(oldRoot->GetLoadedVersion(), 57);

    // A save whose journal fails elsewhere rolls back: nothing is written
    // and the edits stay marked.
    AddImage(*mineRoot, "Sky.png", "sky");
    AddImage(*oldRoot, "Moon.png", "moon");
    {
        // Holding a save log open around the save makes the inner save part of it. Since this log
        // is already marked as aborted, nothing the inner save prepared reaches the disk when it
        // is released.
        SmPtr<DB_SaveLog> outer = CDatabaseManager::GetSaveLog();
        outer->SetAborted(true);
        TB_TemplateMgr::SaveTemplates(false, false);
        // Called although the save was aborted: it must clear the marks of committed catalogues
        // alone, so mineRoot has to stay modified here.
        Manager().SaveWasSuccessfull(false);
        CDatabaseManager::ReleaseSaveLog(outer);
    }
    EXPECT_FALSE(fs::exists(Library() / "Mine" / "Sky.png"));
    EXPECT_TRUE(mineRoot->IsSomethingModified());

    // The same calls without an outer log: now the journal commits, Sky.png appears and the mark
    // goes away. The edit made before the failed save was enough, nothing is added again.
    TB_TemplateMgr::SaveTemplates(false, false);
    Manager().SaveWasSuccessfull(false);
    EXPECT_EQ(ReadBytes(Library() / "Mine" / "Sky.png"), "sky");
    EXPECT_FALSE(mineRoot->IsSomethingModified());
    EXPECT_TRUE(oldRoot->IsSomethingModified()) << "too old and not asked: left as it was";
    EXPECT_FALSE(fs::exists(Library() / "Old" / "Moon.png"));
    EXPECT_EQ(ReadBytes(elsewhere), elsewhereBytes) << "read-only catalogues are not written";
    EXPECT_TRUE(messages.texts.empty());
    EXPECT_EQ(
        PR_Preferences::GetInstance().LoadUserPref(UT_String(u"Template"), UT_String(u"GlobalTemplateCount"), -1), 2)
        << "the catalogues outside the library folder itself that were not skipped";

    // Reads the file into a second, separate tree, so the check covers what was stored and not the
    // nodes still open in the manager.
    std::unique_ptr<TB_CatalogRootNode> reread(CDatabaseManager::LoadTemplateRoot(Spec(mine)));
    ASSERT_NE(reread, nullptr);
    EXPECT_NE(reread->Find(UT_String(u"Mine/Sky.png")), nullptr);
}

// Items an older project names by path are rebuilt in the first editable
// catalogue of the user's library, never in a read-only one, and never
// from outside the folder holding the library.
TEST_F(TemplateManager, RecoveryBuildsTheItemInTheFirstEditableLibraryCatalogue)
{
    // Opened first but outside the library folder, hence read-only. Recovery has to pass over it
    // and go on to the next catalogue.
    const fs::path locked = WriteCatalogue(m_dir.path() / "BuiltIn", "BuiltIn");
    const fs::path mine = WriteCatalogue(Library() / "Mine", "Mine");
    // Props lies beside Library, in the folder that holds it; a path starting with Global/ is
    // looked up from there.
    fs::create_directories(m_dir.path() / "Props");
    std::ofstream(m_dir.path() / "Props" / "Tree.png") << "tree";
    std::ofstream(m_dir.path() / "secret.png") << "secret";

    EXPECT_EQ(Manager().TryRecover(UT_String(u"Global/Props/Tree.png"), false), nullptr) << "no catalogue open";
    TB_CatalogRootNode* lockedRoot = Manager().OpenGlobalRootNode(Spec(locked), true);
    ASSERT_TRUE(lockedRoot && lockedRoot->IsLocked());
    EXPECT_EQ(Manager().TryRecover(UT_String(u"Global/Props/Tree.png"), false), nullptr) << "only read-only ones";
    TB_CatalogRootNode* mineRoot = Manager().OpenGlobalRootNode(Spec(mine), true);
    ASSERT_NE(mineRoot, nullptr);

    for (const char16_t* refused : {u"Local/Props/Tree.png", u"Global/Props/Rock.png", u"Global/../secret.png",
             u"Global/Props/../../secret.png", u"Global/Props/Tree.png\n"}) {
        SCOPED_TRACE(UT_String(refused).utf8());
        // The second argument is true just for the path that starts with Local. The other refused
        // paths fail for a missing file, for climbing out with "..", or for a line break at the
        // end.
        EXPECT_EQ(Manager().TryRecover(UT_String(refused), UT_String(refused).rfind(u"Local", 0) == 0), nullptr);
    }
    // Both counts are still the one image WriteCatalogue stored, so a refused path leaves no empty
    // folder behind either.
    EXPECT_EQ(lockedRoot->GetChildCount(), 1u);
    EXPECT_EQ(mineRoot->GetChildCount(), 1u);

    // The doubled slash is accepted and treated as one. The folder Props from the path is rebuilt
    // inside the catalogue, giving Mine/Props/Tree.png.
    TB_Node* tree = Manager().TryRecover(UT_String(u"Global//Props/Tree.png"), false);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->GetFullDisplayName().utf8(), "Mine/Props/Tree.png");
    // Four bytes is the text "tree" from the Props folder; the image already in the catalogue
    // holds "pixels", which is six.
    EXPECT_EQ(tree->GetSize(), 4u);
    EXPECT_EQ(m_project.Manager().FindTemplateNode(tree->GetGuid()), tree);
    EXPECT_EQ(lockedRoot->GetChildCount(), 1u);
}

// The built-in library opens first and read-only; each of its templates is
// a current template file of levels with its picture beside it.
TEST_F(TemplateManager, BuiltInLibraryOpensReadOnlyWithItsTemplates)
{
    Manager().LoadGlobals();
    ASSERT_FALSE(Manager().GetRootNodes().empty());
    TB_CatalogRootNode* builtIn = Manager().GetRootNodes().front().get();
    EXPECT_EQ(builtIn->GetName().utf8(), "Zarvex Templates");
    EXPECT_TRUE(builtIn->IsLocked());
    PL_FileSpec folder;
    ASSERT_TRUE(builtIn->GetTemplateFolder(folder));
    EXPECT_TRUE(fs::is_regular_file(fs::path(folder.GetFilePath().utf8()) / "book.png"));
    ASSERT_GE(builtIn->GetChildCount(), 3u);
    for (auto it = builtIn->Begin(); it != builtIn->End(); ++it) {
        auto* item = dynamic_cast<TB_ZarvexTemplate*>(*it);
        ASSERT_NE(item, nullptr);
        SCOPED_TRACE(item->GetName().utf8());
        DD_DragLevelList* levels = nullptr;
        DD_DragLevelDescriptorList* descriptors = nullptr;
        DD_DragBmpList* bitmaps = nullptr;
        item->GetDragLevelList(levels, descriptors, bitmaps, 0);
        // The three lists come back through raw pointers and belong to the caller. They are
        // wrapped before the first ASSERT, which could leave the test early and leak them.
        std::unique_ptr<DD_DragLevelList> ownedLevels(levels);
        std::unique_ptr<DD_DragLevelDescriptorList> ownedDescriptors(descriptors);
        std::unique_ptr<DD_DragBmpList> ownedBitmaps(bitmaps);
        ASSERT_NE(levels, nullptr);
        EXPECT_EQ(levels->CountLevel(), 1u);
        EXPECT_EQ(item->GetStoreVersion(), 58);
        EXPECT_FALSE(item->HasData()) << "read for the drop, then let go";
        // A copy of the path, because replace_extension changes the object it is called on.
        fs::path picture = fs::path(item->GetFileName().GetFilePath().utf8());
        EXPECT_TRUE(fs::is_regular_file(picture.replace_extension(".png")));
    }
}
