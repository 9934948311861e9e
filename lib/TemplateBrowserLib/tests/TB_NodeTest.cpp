/*
 * Tests single library nodes: renaming, lookup from the scene model, stored records and
 * modification times. Templates added to a tree become known to the media manager of the current
 * animation set, so the lookup test installs its own set and takes the nodes out again before the
 * tree is destroyed. The record test writes and reads through a memory file, and the time test
 * works on a real file with a changed date.
 */
#include "AS_MediaManager.h"
#include "AS_MediaObj.h"
#include "CAnimationSetObj.h"
#include "CPersistentStore.h"
#include "DB_MemFile.h"
#include "DB_UtilitiesStream.h"
#include "DD_DragFileDescriptor.h"
#include "TB_CatalogNode.h"
#include "TB_ImageFileNode.h"
#include "TB_TemplateMgr.h"
#include "TB_TestCatalog.h"
#include "TB_ZarvexTemplate.h"
#include "UT_MessageHandler.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {

// Counts messages and answers 0 to each, so a test can tell how often the user would have been
// told something.
class SilentMessages : public UT_MessageHandler
{
public:
    int HandleMessage(
        MessageType, const UT_String&, const UT_String&, const UT_String&, const UT_String&, const UT_String&) override
    {
        ++messages;
        return 0;
    }
    int messages = 0;
};

// A template named `name` under `parent`, added to it.
TB_ZarvexTemplate* AddTemplate(TB_CatalogNode& parent, const char16_t* name)
{
    auto* item = new TB_ZarvexTemplate;
    // Parent and name are set before AddChild, because adding registers the template. The tree
    // then owns the item and the returned pointer is only borrowed.
    item->SetParentNode(&parent);
    item->Rename(UT_String(name));
    parent.AddChild(item);
    return item;
}

// An item made from a file name, as the library's item classes are.
class ImageItem : public TB_TemplateNode
{
public:
    ImageItem(TB_CatalogNode* parent, const char16_t* name)
        : TB_TemplateNode(parent, UT_String(name), kImageFile, false)
    { }
    // Returns a new descriptor that the caller has to delete.
    DD_DragFileDescriptor* CreateDragFileDescriptor() const override { return new DD_DragImageFileDescriptor; }
};

} // namespace

TEST(TemplateLibrary, RenamesKeepTheItemsExtensionAndIgnoreCase)
{
    TB_CatalogNode birds(nullptr, UT_String(u"Birds"), false);
    EXPECT_TRUE(birds.Rename(UT_String(u"Fish")));
    EXPECT_EQ(birds.GetName(), UT_String(u"Fish")) << "a folder gets no extension";

    TB_CatalogNode root(nullptr, UT_String(u"Library"), false);
    auto* walk = new ImageItem(&root, u"Walk.kvt");
    root.AddChild(walk);
    EXPECT_FALSE(walk->IsRename()) << "never saved under another name";
    // The new name has no extension, so the item's own is kept and "Run" becomes "Run.kvt".
    EXPECT_TRUE(walk->Rename(UT_String(u"Run")));
    EXPECT_EQ(walk->GetName(), UT_String(u"Run.kvt"));
    // This differs from the current name in case alone, so it is no rename: the call returns false
    // and the old spelling stays.
    EXPECT_FALSE(walk->Rename(UT_String(u"run.KVT")));
    EXPECT_EQ(walk->GetName(), UT_String(u"Run.kvt"));
    EXPECT_TRUE(walk->IsRename());
    EXPECT_TRUE(walk->IsSomethingModified());
}

// The scene model finds templates through the installed access: by id in
// the media manager, by the path older projects kept, and opens them.
TEST(TemplateLibrary, TheSceneModelFindsTemplatesByIdAndByPath)
{
    SilentMessages messages;
    UT_MsgHandlerSetter handler(&messages);
    CAnimationSetObj set;
    CAnimationSetObj* const previous = CAnimationSetObj::s_pAS;
    // The set is a local object installed as the current one, so the previous pointer has to be
    // put back before this function ends.
    CAnimationSetObj::s_pAS = &set;
    {
        // The inner scope destroys the tree while the set is still alive and current.
        TB_CatalogNode root(nullptr, UT_String(u"Global"), false);
        auto* props = new TB_CatalogNode(&root, UT_String(u"Props"), false);
        root.AddChild(props);
        TB_ZarvexTemplate* tree = AddTemplate(*props, u"Tree");
        EXPECT_EQ(tree->GetFullDisplayName(), UT_String(u"Global/Props/Tree"));
        EXPECT_TRUE(root.IsSomethingModified());

        AS_MediaManager* manager = set.GetMediaManager();
        ASSERT_NE(manager, nullptr);
        EXPECT_EQ(manager->FindTemplateNode(tree->GetGuid()), tree) << "registered when added";
        EXPECT_EQ(manager->FindTemplateNode(props->GetGuid()), nullptr) << "a folder is no template";

        // The media object takes over the template's id, which ties the two together when the
        // scene is used later.
        AS_MediaObj* media = manager->FindOrAddTemplate(*tree);
        EXPECT_EQ(media->GetGuid(), tree->GetGuid());
        EXPECT_EQ(media->GetName(), UT_String(u"Tree"));
        UT_String path;
        media->GetFullPath(path);
        EXPECT_EQ(path, UT_String(u"Global/Props/Tree"));
        // Templates cannot be dropped into scenes yet: the media object
        // counts as empty, the item is told, the user warned once.
        EXPECT_FALSE(media->Load());
        EXPECT_TRUE(tree->IsFailedToLoad());
        EXPECT_EQ(messages.messages, 1);

        std::unique_ptr<DD_DragFileDescriptor> descriptor(tree->CreateDragFileDescriptor());
        EXPECT_EQ(descriptor->GetDragCompareInfo(), "QYR");
        // Nothing in this tree matches the path, so the search by path ends in null.
        EXPECT_EQ(TB_TemplateMgr::GetInstance()->TryRecover(UT_String(u"Local/Props/Rock"), true), nullptr);

        // The root's nodes leave the manager before they are destroyed.
        manager->RemoveTemplateNode(tree->GetGuid());
        manager->RemoveTemplateNode(props->GetGuid());
        manager->RemoveTemplateNode(root.GetGuid());
    }
    CAnimationSetObj::s_pAS = previous;
}

TEST(TemplateLibrary, NodeRecordsCarryThePreviousNameOnlyInSelfContainedStores)
{
    const struct
    {
        bool selfContained;
        int32_t version;
        bool linkSource;
    } cases[] = {{false, 58, false}, {true, 58, false}, {true, 10002, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        TB_CatalogNode node(nullptr, UT_String(u"Walk.kvt"), false);
        // The node is a folder, so the new name stays "Run" without the .kvt, and "Walk.kvt"
        // becomes the previous name that the stores treat differently.
        node.Rename(UT_String(u"Run"));
        DB_MemFile memory;
        {
            CPersistentStore out(&memory, c.selfContained);
            // Setting the version on the writer does not make TB_Node::Store add the link id, so
            // the test appends it by hand for 10002.
            out.SetFileVersion(c.version);
            out << uint32_t(0);
            node.TB_Node::Store(out);
            if (c.linkSource)
                out << UT_Id(42);
        }
        memory.Reset();
        CPersistentStore in(&memory, c.selfContained);
        in.SetFileVersion(c.version);
        TB_CatalogNode read(nullptr, UT_String(), false);
        read.Load(in);
        EXPECT_EQ(in.Remaining(), 0u);
        EXPECT_EQ(read.GetName(), UT_String(u"Run"));
        EXPECT_EQ(read.GetGuid(), node.GetGuid());
        EXPECT_EQ(read.IsRename(), c.selfContained) << "the previous name travels only in memory stores";
        // A node read back with a previous name still has a rename to carry out and so counts as
        // modified; without one it is unmodified.
        EXPECT_EQ(read.IsSomethingModified(), c.selfContained);
        EXPECT_EQ(read.GetLinkSrcId(), UT_Id(c.linkSource ? 42 : 0));
    }
}

TEST(TemplateLibrary, AnItemsModificationTimeIsItsFilesOnceRead)
{
    // The process id in the folder name keeps test runs at the same time from sharing files.
    const std::filesystem::path folder
        = std::filesystem::temp_directory_path() / ("tb_modif_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path picture = folder / "book.png";
    std::ofstream(picture, std::ios::binary) << "png";
    // The file is dated 400 days back, and the checks accept 399 to 401 days. The day on either
    // side absorbs rounding and differences between the file clock and the system clock.
    const auto stamp = std::filesystem::last_write_time(picture) - std::chrono::hours(24 * 400);
    std::filesystem::last_write_time(picture, stamp);
    // Taken before the nodes are made, so a time set from the current clock can only be equal or
    // later.
    const int64_t before = int64_t(std::time(nullptr));

    const TB_ImageFileNode read(nullptr, UT_String(u"book.png"), tbtest::Spec(picture), false);
    EXPECT_LT(read.GetModifTime(), before - 24 * 3600 * 399) << "the file's time, not the reading's";
    EXPECT_GT(read.GetModifTime(), before - 24 * 3600 * 401);
    // A file that does not exist gives -1, not the current time.
    const TB_ImageFileNode missing(nullptr, UT_String(u"gone.png"), tbtest::Spec(folder / "gone.png"), false);
    EXPECT_EQ(missing.GetModifTime(), -1);
    TB_ImageFileNode made(nullptr, UT_String(u"new.png"), true);
    EXPECT_GE(made.GetModifTime(), before);
    TB_ImageFileNode edited(nullptr, UT_String(u"book.png"), tbtest::Spec(picture), false);
    // The file on disk keeps its old date; replacing the content in memory is what makes the item
    // new.
    edited.SetFileBuffer(std::vector<char> {'p'});
    EXPECT_GE(edited.GetModifTime(), before) << "new content is new";
    std::filesystem::remove_all(folder);
}
