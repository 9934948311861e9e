/*
 * Checks how the library's tree nodes behave when they are renamed, looked up, copied, deleted,
 * dragged or made from files. All but the display-text test build a small tree under a
 * TB_CatalogRootNode, mostly through AddFolder and AddImage. Several call SaveWasSuccessfull after
 * the setup, so that the modified and renamed marks seen later come from the step under test.
 * Where a CurrentProject is used it is declared before the tree and so outlives it; its manager is
 * where nodes are looked up by id.
 */
#include "TB_TestCatalog.h"

#include "DD_DragFile.h"
#include "DD_DragFileDescriptor.h"
#include "DD_DragObject.h"
#include "DD_DropMode.h"
#include "TB_MovieFileNode.h"
#include "TB_SoundFileNode.h"
#include "TB_ZarvexTemplate.h"

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>

using namespace tbtest;

namespace {

// Keeps the children's own order, so comparing the result with a list checks order as well as
// content.
std::vector<std::string> ChildNames(const TB_CatalogNode& folder)
{
    std::vector<std::string> names;
    for (auto it = folder.Begin(); it != folder.End(); ++it)
        names.push_back((*it)->GetName().utf8());
    return names;
}

} // namespace

TEST(TemplateLibraryNodes, RenameTable)
{
    // A file keeps its extension when the new name has none ("Run" gives "Run.kvt"), while a given
    // one replaces it ("Run.png"). A folder's dot starts no extension: "Birds.old" becomes "Fish",
    // not "Fish.old". A change of case alone does not count as a rename, and names with a path
    // separator, a control character or just ".." are refused, leaving the old name.
    const struct
    {
        bool folder;
        const char* from;
        const char* to;
        bool renamed;
        const char* name;
    } cases[] = {
        {false, "Walk.kvt", "Run", true, "Run.kvt"},
        {false, "Walk.kvt", "walk.KVT", false, "Walk.kvt"},
        {false, "Walk.kvt", "WALK", false, "Walk.kvt"},
        {false, "Walk.kvt", "Run.png", true, "Run.png"},
        {false, "Notes", "Memo", true, "Memo"},
        {true, "Birds", "Fish", true, "Fish"},
        {true, "Birds.old", "Fish", true, "Fish"},
        {false, "Walk.kvt", "..", false, "Walk.kvt"},
        {false, "Walk.kvt", "../Run.kvt", false, "Walk.kvt"},
        {true, "Birds", "a/b", false, "Birds"},
        {true, "Birds", "tab\there", false, "Birds"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        // A new root for each row keeps names and marks of earlier rows out of the result.
        TB_CatalogRootNode root(UT_String(u"Library"));
        // The cast gives both branches a common type; the two helpers return different node
        // classes.
        TB_Node* node = c.folder ? static_cast<TB_Node*>(AddFolder(root, c.from)) : AddImage(root, c.from);
        // Without this the new node could count as modified before Rename is called.
        node->SaveWasSuccessfull();
        EXPECT_EQ(node->Rename(UT_String(c.to)), c.renamed);
        EXPECT_EQ(node->GetName().utf8(), c.name);
        EXPECT_EQ(node->IsRename(), c.renamed);
        EXPECT_EQ(node->IsSomethingModified(), c.renamed);
    }
}

TEST(TemplateLibraryNodes, PreviousNameIsTheSavedOneUntilTheNextSave)
{
    TB_CatalogRootNode root(UT_String(u"Library"));
    TB_ImageFileNode* walk = AddImage(root, "Walk.kvt");
    // Makes "Walk.kvt" the saved name against which the renames below are measured.
    walk->SaveWasSuccessfull();
    walk->Rename(UT_String(u"Run"));
    // The second rename must not move the reference to "Run.kvt"; otherwise going back to "Walk"
    // would still look like a rename.
    walk->Rename(UT_String(u"Jog"));
    EXPECT_TRUE(walk->IsRename());
    walk->Rename(UT_String(u"Walk"));
    EXPECT_FALSE(walk->IsRename()) << "back to the saved name";
    walk->Rename(UT_String(u"Jog"));
    // Called on the root, yet it must clear the child's rename too and make "Jog.kvt" the saved
    // name.
    root.SaveWasSuccessfull();
    EXPECT_FALSE(walk->IsRename());
    EXPECT_FALSE(root.IsSomethingModified());
}

TEST(TemplateLibraryNodes, UniqueNamesCountInBrackets)
{
    // The first free number is taken and case is ignored: with "walk.kvt" and "Walk(2).kvt"
    // present, "Walk.kvt" becomes "Walk(3).kvt". Brackets without a number are replaced and
    // counted from 1, so "Walk (copy).kvt" gives "Walk (1).kvt". The last row makes the number
    // grow from nine digits to ten, and a name not yet in use comes back unchanged.
    const struct
    {
        std::vector<const char*> children;
        const char* wanted;
        const char* unique;
    } cases[] = {
        {{"walk.kvt", "Walk(2).kvt"}, "Walk.kvt", "Walk(3).kvt"},
        {{"Birds"}, "Birds", "Birds(2)"},
        {{"Birds", "Birds(2)", "birds(3)"}, "Birds", "Birds(4)"},
        {{"Walk (copy).kvt"}, "Walk (copy).kvt", "Walk (1).kvt"},
        {{"Other.kvt"}, "Free.kvt", "Free.kvt"},
        {{"A(999999999).kvt"}, "A(999999999).kvt", "A(1000000000).kvt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wanted);
        TB_CatalogRootNode root(UT_String(u"Library"));
        for (const char* name : c.children)
            AddImage(root, name);
        EXPECT_EQ(root.GetUniqName(UT_String(c.wanted)).utf8(), c.unique);
    }
}

TEST(TemplateLibraryNodes, FindMatchesWholePathComponents)
{
    TB_CatalogRootNode root(UT_String(u"Cat"));
    // "Bird" is a prefix of "Birds" and is added first, so a search that compared only beginnings
    // would enter the wrong folder for "Cat/Birds/Owl.kvt".
    TB_CatalogNode* bird = AddFolder(root, "Bird");
    TB_CatalogNode* birds = AddFolder(root, "Birds");
    TB_ImageFileNode* owl = AddImage(*birds, "Owl.kvt");
    TB_ImageFileNode* wren = AddImage(*bird, "Wren.kvt");
    // Paths start with the root's own name, so "Cat" finds the root itself and "Dog/..." nothing.
    // A part of a name, such as "Cat/Bir" or "Owl" without its extension, finds nothing either.
    const struct
    {
        const char* path;
        const TB_Node* found;
    } cases[] = {
        {"Cat", &root},
        {"Cat/Bird", bird},
        {"Cat/Birds", birds},
        {"Cat/Birds/Owl.kvt", owl},
        {"Cat/Bird/Wren.kvt", wren},
        {"Cat/Bird/Owl.kvt", nullptr},
        {"Cat/Bir", nullptr},
        {"Cat/Birds/Owl", nullptr},
        {"Dog/Birds/Owl.kvt", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(root.Find(UT_String(c.path)), c.found);
    }
}

TEST(TemplateLibraryNodes, CopiedFolderKeepsOrderAndRemembersItsSources)
{
    TB_CatalogRootNode root(UT_String(u"Library"));
    TB_CatalogNode* source = AddFolder(root, "Source");
    TB_CatalogNode* inner = AddFolder(*source, "A");
    TB_ImageFileNode* deep = AddImage(*inner, "Deep.png", "deep bytes");
    // A recognisable value, to show below that the version id travels with the copy although the
    // guid does not.
    deep->SetVersionId(UT_Id(77));
    AddImage(*source, "B.png");
    AddImage(*source, "C.png");
    TB_CatalogNode* destination = AddFolder(root, "Copy");

    source->CopyChildren(destination);
    EXPECT_EQ(ChildNames(*destination), (std::vector<std::string> {"A", "B.png", "C.png"}));
    // Walks both folders in step, relying on the equal order checked above. Each copy has its own
    // guid and the new parent, and its link id names the node it was made from.
    for (auto it = destination->Begin(), from = source->Begin(); it != destination->End(); ++it, ++from) {
        EXPECT_EQ((*it)->GetLinkSrcId(), (*from)->GetGuid());
        EXPECT_NE((*it)->GetGuid(), (*from)->GetGuid());
        EXPECT_EQ((*it)->GetParentNode(), destination);
    }
    // The folder "A" is the first child; the ASSERT lines stop the test before a null pointer or
    // an empty folder is dereferenced.
    auto* copiedInner = dynamic_cast<TB_CatalogNode*>(*destination->Begin());
    ASSERT_NE(copiedInner, nullptr);
    ASSERT_EQ(copiedInner->GetChildCount(), 1u);
    auto* copiedDeep = dynamic_cast<TB_ImageFileNode*>(*copiedInner->Begin());
    ASSERT_NE(copiedDeep, nullptr);
    // A nested copy links to its own source item, not to the folder that was copied.
    EXPECT_EQ(copiedDeep->GetLinkSrcId(), deep->GetGuid());
    EXPECT_EQ(copiedDeep->GetVersionId(), UT_Id(77));
    // The clone belongs to the caller, and the array form of unique_ptr frees it with delete[].
    std::unique_ptr<char[]> bytes(copiedDeep->CloneFileBuffer());
    ASSERT_NE(bytes, nullptr);
    // The length comes from GetSize(), so the buffer needs no terminating NUL.
    EXPECT_EQ(std::string(bytes.get(), copiedDeep->GetSize()), "deep bytes");
}

TEST(TemplateLibraryNodes, AddingAKnownIdAppendsNothingButMarksTheFolder)
{
    CurrentProject project;
    TB_CatalogRootNode root(UT_String(u"Library"));
    TB_ImageFileNode* item = AddImage(root, "Tree.png");
    // The test registers nothing itself: adding the item to the tree is enough for the manager to
    // find it.
    EXPECT_EQ(project.Manager().FindTemplateNode(item->GetGuid()), item);
    // Clears the mark left by the first add, so the one expected below can only come from the
    // second.
    root.SaveWasSuccessfull();
    root.AddChild(item);
    EXPECT_EQ(root.GetChildCount(), 1u);
    EXPECT_TRUE(root.IsSomethingModified());
}

TEST(TemplateLibraryNodes, DeletingAFolderUnregistersItsTreeAndListsItsFiles)
{
    CurrentProject project;
    TB_CatalogRootNode root(UT_String(u"Library"));
    TB_CatalogNode* folder = AddFolder(root, "Props");
    TB_ImageFileNode* tree = AddImage(*folder, "Tree.png");
    TB_ImageFileNode* rock = AddImage(*folder, "Rock.png");
    AddImage(root, "Sky.png");
    // The save paths are what the delete list must hold: "Rock1.png" differs from the node's name
    // "Rock.png" to tell the two apart.
    tree->SetSavePath(UT_String(u"Tree.png"));
    rock->SetSavePath(UT_String(u"Rock1.png"));
    // Copied while the node exists; after DeleteChild only the id is used.
    const UT_Id treeId = tree->GetGuid();
    root.SaveWasSuccessfull();

    // The result is the position after the removed child, which lets a caller delete while
    // iterating.
    const auto next = root.DeleteChild(folder);
    ASSERT_NE(next, root.End());
    EXPECT_EQ((*next)->GetName().utf8(), "Sky.png");
    EXPECT_EQ(ChildNames(root), (std::vector<std::string> {"Sky.png"}));
    EXPECT_EQ(project.Manager().FindTemplateNode(treeId), nullptr);
    // The root gathers the files of the whole removed subtree. The result is a set, so the
    // children's order does not matter.
    EXPECT_EQ(root.GetDelList(), (std::set<UT_String> {UT_String(u"Rock1.png"), UT_String(u"Tree.png")}));
    EXPECT_TRUE(root.IsSomethingModified());
    TB_ImageFileNode stranger(nullptr, UT_String(u"X.png"), false);
    // A node that is no child of the folder gives End(), the same value as after removing the last
    // child.
    EXPECT_EQ(root.DeleteChild(&stranger), root.End());
}

TEST(TemplateLibraryNodes, DisplayTextsOfNodeTypes)
{
    const struct
    {
        std::unique_ptr<TB_Node> node;
        const char* text;
    } cases[] = {
        {std::make_unique<TB_ImageFileNode>(), "Image"},
        {std::make_unique<TB_SoundFileNode>(), "Sound"},
        {std::make_unique<TB_ZarvexTemplate>(), "Template"},
        {std::make_unique<TB_MovieFileNode>(), "Movie"},
        {std::make_unique<TB_CatalogNode>(), "Catalogue"},
    };
    // Taken by reference because the unique_ptr in each row cannot be copied.
    for (const auto& c : cases)
        EXPECT_EQ(c.node->GetFileTypeAsString().utf8(), c.text);
}

// Drags of library nodes: a copy of the dragged item, a folder filled with
// copies, "can't paste" for a node that is not open.
TEST(TemplateLibraryNodes, NodesFromLibraryDrags)
{
    CurrentProject project;
    TB_CatalogRootNode root(UT_String(u"Library"));
    TB_ImageFileNode* image = AddImage(root, "Tree.png", "tree");
    TB_CatalogNode* folder = AddFolder(root, "Props");
    AddImage(*folder, "Rock.png");

    std::unique_ptr<DD_DragObject> drag(image->ConvertToDragObject());
    UT_String name;
    bool renameAfter = false;
    // The extension is returned without its dot, and the rest of the name comes back through the
    // first argument.
    EXPECT_EQ(TB_CatalogNode::DetermineFileName(name, *drag, DD_DropMode(), nullptr, renameAfter).utf8(), "png");
    EXPECT_EQ(name.utf8(), "Tree");
    EXPECT_TRUE(renameAfter) << "a copy, not a move";
    // Name and extension are joined again first: "Tree.png" is taken, so the count goes in front
    // of the extension.
    const UT_String unique = root.GetUniqName(name + UT_String(u".png"));
    EXPECT_EQ(unique.utf8(), "Tree(2).png");
    // The new node belongs to the caller until it is added to a folder; here the unique_ptr
    // deletes it.
    std::unique_ptr<TB_Node> copy(root.CreateFileNode(unique, *drag, image));
    auto* copiedImage = dynamic_cast<TB_ImageFileNode*>(copy.get());
    ASSERT_NE(copiedImage, nullptr);
    EXPECT_EQ(copiedImage->GetLinkSrcId(), image->GetGuid());
    EXPECT_EQ(copiedImage->GetSize(), 4u);
    EXPECT_TRUE(copiedImage->IsSomethingModified() == false);

    std::unique_ptr<DD_DragObject> folderDrag(folder->ConvertToDragObject());
    std::unique_ptr<TB_Node> folderCopy(root.CreateFileNode(UT_String(u"Props(2)"), *folderDrag, folder));
    auto* copiedFolder = dynamic_cast<TB_CatalogNode*>(folderCopy.get());
    ASSERT_NE(copiedFolder, nullptr);
    // The dragged folder's children are copied along with it.
    EXPECT_EQ(ChildNames(*copiedFolder), (std::vector<std::string> {"Rock.png"}));
    EXPECT_EQ(copiedFolder->GetLinkSrcId(), folder->GetGuid());

    EXPECT_EQ(root.CreateFileNode(UT_String(u"../Tree.png"), *drag, image), nullptr) << "no name outside the folder";
    // A source that is not open throws, unlike the refused name above, which gives a null result;
    // callers have to handle both.
    DD_DragObject stranger(new DD_DragFile(UT_Id(), UT_String(u"Gone.png")), new DD_DragImageFileDescriptor, nullptr);
    EXPECT_THROW(root.CreateFileNode(UT_String(u"Gone.png"), stranger, nullptr), std::runtime_error);
}

TEST(TemplateLibraryNodes, ItemsFromFilesByExtension)
{
    pellar::test::TestTempDir dir;
    RecordingMessages messages;
    UT_MsgHandlerSetter handler(&messages);
    TB_CatalogRootNode root(UT_String(u"Library"));
    // Takes the name "Tree.png", so the item built from the file of that name must come out as
    // "Tree(2).png".
    AddImage(root, "Tree.png");
    const struct
    {
        const char* file;
        TB_Node::NodeType type;
        const char* name;
    } cases[] = {
        {"Tree.png", TB_Node::kImageFile, "Tree(2).png"},
        {"Clip.swf", TB_Node::kMovieFile, "Clip.swf"},
        {"Voice.wav", TB_Node::kSoundFile, "Voice.wav"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // The temporary stream is closed at the end of this statement, so the 7 bytes are in the
        // file before BuildNode reads it. All rows share the same content, so the extension alone
        // decides the type.
        std::ofstream(dir.path() / c.file) << "content";
        std::unique_ptr<TB_Node> node(TB_Node::BuildNode(Spec(dir.path() / c.file), &root));
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->GetFileType(), c.type);
        EXPECT_EQ(node->GetName().utf8(), c.name);
        EXPECT_EQ(node->GetSize(), 7u);
    }
    // A template file whose header cannot be read gives no item.
    std::ofstream(dir.path() / "Walk.kvt") << "content";
    EXPECT_EQ(TB_Node::BuildNode(Spec(dir.path() / "Walk.kvt"), &root), nullptr);
    std::ofstream(dir.path() / "notes.txt") << "text";
    EXPECT_EQ(TB_Node::BuildNode(Spec(dir.path() / "notes.txt"), &root), nullptr);
    EXPECT_EQ(root.CreateNodeFromFile(Spec(dir.path() / "notes.txt"), 9, UT_String()), nullptr);
    // One message for the whole test: the unreadable template gave a null result without one. This
    // must be an ASSERT because the next line reads the first entry.
    ASSERT_EQ(messages.texts.size(), 1u) << "only the unknown kind is told";
    EXPECT_NE(messages.texts[0].find("notes.txt"), std::string::npos);
}
