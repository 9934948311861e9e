/*
 * Builds small catalogue trees in temporary folders, saves them through the database manager, and
 * checks both the objects and the files left on disk. MakeCatalogue gives a root its folder and
 * file name, and Save runs one store under a journal, telling the root about success only after a
 * commit. The tests then follow the data through naming, storing, reloading, locking, upgrading
 * and registration by id. Records that a normal save would not produce are written by hand into a
 * memory file, which has to be reset before a reader is opened on it.
 */
#include "TB_TestCatalog.h"

#include "CDatabaseManager.h"
#include "CPersistentStore.h"
#include "DB_Exception.h"
#include "DB_MemFile.h"
#include "DB_UtilitiesStream.h"
#include "TB_TemplateMgr.h"
#include "TB_ZarvexTemplate.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <sys/wait.h>
#include <unistd.h>

using namespace tbtest;
namespace fs = std::filesystem;

namespace {

// Binary mode keeps the bytes exact for comparison. A file that cannot be opened reads as an empty
// string, not as an error.
std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A catalogue in its own folder of `dir`, as the template manager sets one up.
std::unique_ptr<TB_CatalogRootNode> MakeCatalogue(const fs::path& dir, const char* name = "Animals")
{
    fs::create_directories(dir);
    auto root = std::make_unique<TB_CatalogRootNode>(UT_String(name));
    // Save joins this folder and the save path to find the catalogue file, so both must be set
    // before the first save. For the default name the file is Animals.kvc inside `dir`.
    root->SetTemplateFolder(Spec(dir));
    root->SetSavePath(UT_String(name) + UT_String(u".kvc"));
    return root;
}

// Saves the catalogue as the template manager does: one journal held over
// the whole save, committed unless `rollBack`. Whether the commit succeeded.
bool Save(TB_CatalogRootNode& root, bool rollBack = false)
{
    // A storage error only marks the journal as aborted, so control still reaches the release
    // below and the journal is given back on the failing path too.
    SmPtr<DB_SaveLog> journal = CDatabaseManager::GetSaveLog();
    PL_FileSpec file;
    root.GetTemplateFolder(file);
    file.Add(root.GetSavePath());
    try {
        CDatabaseManager::StoreTemplateRoot(file, &root);
    } catch (const DB_Exception&) {
        journal->SetAborted(true);
    }
    if (rollBack)
        journal->SetAborted(true);
    // The release stands first in the condition because it has to run on a rollback as well. With
    // the operands swapped, `rollBack` would short-circuit it and the journal would stay held.
    const bool committed = CDatabaseManager::ReleaseSaveLog(journal) && !rollBack;
    if (committed)
        root.SaveWasSuccessfull();
    return committed;
}

// Gives a process id that no longer names a running process. The child has to be waited for, since
// an exited but unreaped child still occupies its id.
pid_t DeadPid()
{
    const pid_t child = fork();
    // _exit ends the child without running exit handlers or flushing stdio buffers copied from the
    // test process.
    if (child == 0)
        _exit(0);
    int status = 0;
    waitpid(child, &status, 0);
    return child;
}

std::string HostName()
{
    // The zeroed buffer and the size reduced by one keep the name terminated even when it fills
    // the space.
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    return host;
}

} // namespace

TEST(TemplateCatalogues, SavePathsOfSameNamedItemsGetOnes)
{
    pellar::test::TestTempDir dir;
    auto root = MakeCatalogue(dir.path() / "Animals");
    TB_CatalogNode* birds = AddFolder(*root, "Birds");
    TB_CatalogNode* cats = AddFolder(*root, "Cats");
    TB_ImageFileNode* first = AddImage(*birds, "Walk.kvt", "bird walk");
    TB_ImageFileNode* second = AddImage(*cats, "Walk.kvt", "cat walk");
    // Names are compared without case and a 1 is added before the extension until the name is
    // free. Walk.kvt and Walk1.kvt are taken here, so walk.KVT becomes walk1.KVT, which still
    // clashes, and then walk11.KVT.
    TB_ImageFileNode* third = AddImage(*root, "walk.KVT", "root walk");
    // The catalogue's own file name counts as taken too, so this item must move to Animals1.kvc or
    // the two would overwrite each other.
    AddImage(*root, "Animals.kvc", "not the catalogue");
    ASSERT_TRUE(Save(*root));
    EXPECT_EQ(first->GetSavePath().utf8(), "Walk.kvt");
    EXPECT_EQ(second->GetSavePath().utf8(), "Walk1.kvt");
    EXPECT_EQ(third->GetSavePath().utf8(), "walk11.KVT");
    EXPECT_EQ(ReadText(dir.path() / "Animals" / "Walk1.kvt"), "cat walk");
    EXPECT_EQ(ReadText(dir.path() / "Animals" / "Animals1.kvc"), "not the catalogue");
    // Walk, Walk1 and Walk11 are all in use by now, which leaves Walk111.kvt. The free name Notes
    // comes back unchanged.
    EXPECT_EQ(root->GetSavePath(UT_String(u"Walk.kvt")).GetName(true).utf8(), "Walk111.kvt");
    EXPECT_EQ(root->GetSavePath(UT_String(u"Notes")).GetName(true).utf8(), "Notes");

    // Parent steps, separators of either kind and control characters give an invalid file spec
    // instead of a repaired name.
    for (const char16_t* hostile : {u"..", u"../Walk.kvt", u"/etc/passwd", u"a\\b", u"new\nline"})
        EXPECT_FALSE(root->GetSavePath(UT_String(hostile)).IsValid());
}

// Both kinds of store: memory copies carry the bytes and the previous name,
// catalogue files keep the bytes in the items' own files.
TEST(TemplateCatalogues, RecordsRoundTripInBothStoreKinds)
{
    pellar::test::TestTempDir dir;
    auto root = MakeCatalogue(dir.path() / "Animals");
    TB_CatalogNode* birds = AddFolder(*root, "Birds");
    TB_ImageFileNode* owl = AddImage(*birds, "Owl.png", "owl bytes");
    AddImage(*root, "Sky.png", "sky bytes");
    ASSERT_TRUE(Save(*root));
    // Renaming after the save leaves the item with a new name while its bytes are still in
    // Owl.png, which is the state both stores have to carry over.
    owl->Rename(UT_String(u"Barn owl"));

    // The self-contained pass must come first. Storing to a catalogue file moves the owl to its
    // new file, after which the expected old path Owl.png could not be seen in a memory copy.
    for (const bool selfContained : {true, false}) {
        SCOPED_TRACE(selfContained);
        DB_MemFile memory;
        {
            CPersistentStore out(&memory, selfContained);
            out.StoreObject(root.get());
        }
        memory.Reset();
        CPersistentStore in(&memory, selfContained);
        // LoadDynamic picks the class from the record, so the cast below checks that the root came
        // back as a root and not as a plain folder. The caller owns the object.
        std::unique_ptr<CPersistentObjBase> object(in.LoadDynamic());
        auto* copy = dynamic_cast<TB_CatalogRootNode*>(object.get());
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(in.Remaining(), 0u);
        EXPECT_EQ(copy->GetGuid(), root->GetGuid());
        EXPECT_EQ(copy->GetLoadedVersion(), 58);
        // The qualified call asks TB_Node's version directly, whatever a derived class may answer
        // for the tree below it.
        EXPECT_FALSE(copy->TB_Node::IsSomethingModified()) << "a loaded root is clean";
        // The file-store copy holds no bytes, so it needs the folder before CloneFileBuffer can
        // fetch them from the item's file.
        copy->SetTemplateFolder(Spec(dir.path() / "Animals"));
        auto* owlCopy = dynamic_cast<TB_ImageFileNode*>(copy->Find(UT_String(u"Animals/Birds/Barn owl.png")));
        ASSERT_NE(owlCopy, nullptr);
        EXPECT_EQ(owlCopy->GetGuid(), owl->GetGuid());
        EXPECT_EQ(owlCopy->GetParentNode()->GetParentNode(), copy);
        EXPECT_EQ(owlCopy->IsRename(), selfContained);
        EXPECT_EQ(owlCopy->HasData(), selfContained) << "bytes travel only in memory copies";
        // Renamed, so the catalogue file version moved it to a new file.
        EXPECT_EQ(owlCopy->GetSavePath().utf8(), selfContained ? "Owl.png" : "Barn owl.png");
        std::unique_ptr<char[]> bytes(owlCopy->CloneFileBuffer());
        ASSERT_NE(bytes, nullptr);
        // The length comes from GetSize because the buffer is raw content and need not end in a
        // zero.
        EXPECT_EQ(std::string(bytes.get(), owlCopy->GetSize()), "owl bytes");
    }
}

TEST(TemplateCatalogues, LinkSourceIdsAreReadFromLaterVersionsOnly)
{
    for (const int32_t version : {58, 10002}) {
        SCOPED_TRACE(version);
        TB_CatalogNode folder(nullptr, UT_String(u"Birds"), false);
        DB_MemFile memory;
        {
            CPersistentStore out(&memory, false);
            // The record is put together by hand: a child count of zero, the node part, then the
            // link id for 10002 alone.
            out << uint32_t(0);
            folder.TB_Node::Store(out);
            if (version >= 10002)
                out << UT_Id(42);
        }
        memory.Reset();
        CPersistentStore in(&memory, false);
        // The version must be set before Load, which decides by it whether a link id follows. An
        // empty remainder afterwards shows that the id was consumed at 10002 and not looked for at
        // 58.
        in.SetFileVersion(version);
        TB_CatalogNode read;
        read.Load(in);
        EXPECT_EQ(in.Remaining(), 0u);
        EXPECT_EQ(read.GetLinkSrcId(), UT_Id(version >= 10002 ? 42 : 0));
    }
}

// Hostile catalogue records end in the storage error: nothing is kept and
// no path outside the folder is ever formed.
TEST(TemplateCatalogues, HostileRecordsAreRefused)
{
    const auto record = [](const UT_String& name, const UT_String& savePath, uint32_t childCount) {
        // The memory file lives on the heap, so the writer's pointer to it stays valid while the
        // unique_ptr is handed to the caller.
        auto memory = std::make_unique<DB_MemFile>();
        CPersistentStore out(memory.get(), false);
        out << uint16_t(101) << childCount;
        out << name << UT_Id(5) << UT_String() << savePath << uint32_t(TB_Node::kCatalog);
        return memory;
    };
    // Each row spoils one field: a save path that climbs or is absolute, a name with a separator,
    // a parent step or a control character, and a count of 2147483647 children with none
    // following.
    const struct
    {
        const char16_t* name;
        const char16_t* savePath;
        uint32_t children;
    } cases[] = {
        {u"Birds", u"../../evil.kvt", 0},
        {u"Birds", u"/etc/passwd", 0},
        {u"a/b", u"", 0},
        {u"..", u"", 0},
        {u"Bell\a", u"", 0},
        {u"Birds", u"", 0x7FFFFFFF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(UT_String(c.name).utf8() + " " + UT_String(c.savePath).utf8());
        auto memory = record(UT_String(c.name), UT_String(c.savePath), c.children);
        memory->Reset();
        CPersistentStore in(memory.get(), false);
        // Deleting the result keeps a record that is accepted after all from leaking when the
        // expectation fails.
        EXPECT_THROW(delete in.LoadDynamic(), DB_Exception);
    }

    // A catalogue nested in a catalogue is dropped; the rest reads.
    TB_CatalogRootNode outer(UT_String(u"Outer"));
    outer.AddChild(new TB_CatalogRootNode(UT_String(u"Inner")));
    AddImage(outer, "Kept.png");
    DB_MemFile memory;
    {
        CPersistentStore out(&memory, true);
        // The qualified call writes the outer root as a plain folder, matching the TB_CatalogNode
        // that reads it back. Two children go in and one comes out.
        outer.TB_CatalogNode::Store(out);
    }
    memory.Reset();
    CPersistentStore in(&memory, true);
    TB_CatalogNode read;
    read.Load(in);
    ASSERT_EQ(read.GetChildCount(), 1u);
    EXPECT_EQ((*read.Begin())->GetName().utf8(), "Kept.png");
}

TEST(TemplateCatalogues, LockFileKeepsOneEditorPerCatalogue)
{
    pellar::test::TestTempDir dir;
    const fs::path lockPath = dir.path() / "Animals" / "Animals.lock";
    auto first = MakeCatalogue(dir.path() / "Animals");
    // Both catalogues live in one process, so a lock file naming this very process must still
    // count as taken for the second one.
    auto second = MakeCatalogue(dir.path() / "Animals");

    // Opening editable takes the lock; a second instance opens read-only.
    EXPECT_TRUE(first->Lock(false));
    EXPECT_TRUE(fs::exists(lockPath));
    EXPECT_FALSE(second->Lock(false));
    EXPECT_TRUE(second->IsLocked());
    EXPECT_FALSE(first->IsLocked());

    // Locking the read-only one again touches nothing.
    EXPECT_TRUE(second->Lock(true));
    EXPECT_TRUE(fs::exists(lockPath));
    // The holder's own switch to read-only deletes the file, which is what lets the second
    // catalogue take the lock next.
    EXPECT_TRUE(first->Lock(true));
    EXPECT_FALSE(fs::exists(lockPath));
    EXPECT_TRUE(second->Lock(false));
    EXPECT_TRUE(second->HoldsLockFile());
    second.reset();
    EXPECT_FALSE(fs::exists(lockPath)) << "released with the catalogue";

    // A lock whose owner died is taken over.
    std::ofstream(lockPath) << DeadPid() << "\n" << HostName() << "\n";
    // The file names the owner's process id and then its host. The host has to be this machine for
    // the dead id to mean anything, as process ids are local to a host.
    EXPECT_TRUE(first->Lock(false));
    EXPECT_FALSE(first->IsLocked());
    const std::string owner = ReadText(lockPath);
    // The first line now holds the id of this process, so the stale file was rewritten and not
    // merely ignored.
    EXPECT_EQ(owner.substr(0, owner.find('\n')), std::to_string(getpid()));
}

TEST(TemplateCatalogues, ObsoleteFilesGoOnCommitAndStayOnRollBack)
{
    for (const bool rollBack : {false, true}) {
        SCOPED_TRACE(rollBack);
        pellar::test::TestTempDir dir;
        const fs::path folder = dir.path() / "Animals";
        auto root = MakeCatalogue(folder);
        TB_ImageFileNode* tree = AddImage(*root, "Tree.png", "tree");
        TB_ImageFileNode* rock = AddImage(*root, "Rock.png", "rock");
        // This first save puts both files on disk. The deletion and the rename below then make
        // each of them obsolete in its own way.
        ASSERT_TRUE(Save(*root));
        ASSERT_TRUE(fs::exists(folder / "Tree.png"));

        root->DeleteChild(tree);
        rock->Rename(UT_String(u"Stone"));
        EXPECT_EQ(Save(*root, rollBack), !rollBack);
        EXPECT_EQ(fs::exists(folder / "Tree.png"), rollBack);
        EXPECT_EQ(fs::exists(folder / "Rock.png"), rollBack);
        EXPECT_EQ(fs::exists(folder / "Stone.png"), !rollBack);
        // A rollback keeps the list of files to delete, because those files are still there. A
        // commit empties it.
        EXPECT_EQ(root->GetDelList().empty(), !rollBack);
    }
}

TEST(TemplateCatalogues, OlderCataloguesAskBeforeTheyAreUpgraded)
{
    // Version 58 needs no upgrade, so the refusing answer 0 is never asked for. An older version
    // with asking turned off counts as not wanted despite the answer 1; with asking on, the answer
    // decides.
    const struct
    {
        int32_t version;
        bool ask;
        int answer;
        bool wanted;
        std::size_t questions;
    } cases[] = {
        {58, true, 0, true, 0},
        {57, false, 1, false, 0},
        {57, true, 1, true, 1},
        {57, true, 0, false, 1},
        {51, true, 1, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        RecordingMessages messages;
        messages.answer = c.answer;
        UT_MsgHandlerSetter handler(&messages);
        TB_CatalogRootNode root(UT_String(u"Old"));
        DB_MemFile memory;
        {
            CPersistentStore out(&memory, false);
            root.Store(out);
        }
        memory.Reset();
        CPersistentStore in(&memory, false);
        // The record is written without setting a version and just the reader is told the older
        // one, which is enough because the upgrade check works from the loaded version.
        in.SetFileVersion(c.version);
        TB_CatalogRootNode loaded;
        loaded.Load(in);
        EXPECT_EQ(loaded.UpgradeWantedOrNotNeeded(c.ask), c.wanted);
        // This must stop the test on a wrong count, since the text at index 0 is read next.
        ASSERT_EQ(messages.texts.size(), c.questions);
        if (c.questions)
            EXPECT_NE(messages.texts[0].find("\"Old\""), std::string::npos) << messages.texts[0];
    }
}

TEST(TemplateCatalogues, SideFileNamesTheThumbnailSource)
{
    pellar::test::TestTempDir dir;
    const fs::path folder = dir.path() / "Animals";
    auto root = MakeCatalogue(folder);
    AddImage(*root, "Tree.png");
    TB_ImageFileNode* cover = AddImage(*root, "Cover.png");
    root->SetThumbnailSource(cover);
    ASSERT_TRUE(Save(*root));
    const std::string text = ReadText(folder / "addinf.cti");
    EXPECT_NE(text.find("<!DOCTYPE catalogExtraInfo>"), std::string::npos) << text;
    EXPECT_NE(
        text.find("\n    <thumbnail templateid=\"" + cover->GetGuid().AsString().utf8() + "\"/>"), std::string::npos)
        << text;

    // No catalogue file is loaded here; giving the root its folder is enough for the side file to
    // be found.
    TB_CatalogRootNode reopened(UT_String(u"Animals"));
    reopened.SetTemplateFolder(Spec(folder));
    EXPECT_EQ(reopened.GetSuppInfo().GetTemplateId(), cover->GetGuid().AsString());
    EXPECT_EQ(root->GetThumbnailSource(), cover);

    // Of two valid ids the last wins. A malformed id or text that breaks off leaves the previous
    // value alone, while a thumbnail without the attribute clears it.
    const struct
    {
        const char* content;
        const char* id;
    } files[] = {
        {"<infos><thumbnail templateid=\"000000000000000a\"/><thumbnail templateid=\"00000000000000bb\"/></infos>",
            "00000000000000bb"},
        {"<infos><thumbnail templateid=\"../../x\"/></infos>", "keep"},
        {"<infos><thumbnail/></infos>", ""},
        {"<infos><thumbnail templateid=", "keep"},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.content);
        std::ofstream(folder / "addinf.cti", std::ios::trunc) << f.content;
        TB_CatalogRootNode::TB_CatalogSuppInfo info;
        // The preset value tells a file that was ignored from one that set an empty id.
        info.SetTemplateId(UT_String(u"keep"));
        info.load(Spec(folder / "addinf.cti").GetFilePath());
        EXPECT_EQ(info.GetTemplateId().utf8(), f.id);
    }

    // Without a source there is nothing to record, so the next save removes the side file instead
    // of writing an empty one.
    root->SetThumbnailSource(nullptr);
    ASSERT_TRUE(Save(*root));
    EXPECT_FALSE(fs::exists(folder / "addinf.cti"));
}

TEST(TemplateCatalogues, AnOpenCataloguesNodesAreFoundById)
{
    pellar::test::TestTempDir dir;
    auto root = MakeCatalogue(dir.path() / "Animals");
    TB_ImageFileNode* owl = AddImage(*AddFolder(*root, "Birds"), "Owl.png");
    ASSERT_TRUE(Save(*root));
    PL_FileSpec file;
    root->GetTemplateFolder(file);
    file.Add(UT_String(u"Animals.kvc"));

    // The project is created after the first tree, whose nodes carry the same ids and could
    // otherwise be found in its place.
    CurrentProject project;
    std::unique_ptr<TB_CatalogRootNode> opened(CDatabaseManager::LoadTemplateRoot(file));
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(project.Manager().FindTemplateNode(owl->GetGuid()), nullptr) << "reading registers nothing";
    // Registering the root must reach the whole tree, as the owl sits two levels down. Removing
    // the root below has to undo the same range.
    TB_TemplateMgr::GetInstance()->InsertNodeToMap(opened.get());
    TB_TemplateNode* found = project.Manager().FindTemplateNode(owl->GetGuid());
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->GetFullDisplayName().utf8(), "Animals/Birds/Owl.png");
    TB_TemplateMgr::GetInstance()->RemoveNodeFromMap(opened.get());
    EXPECT_EQ(project.Manager().FindTemplateNode(owl->GetGuid()), nullptr);
}
