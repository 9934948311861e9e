/*
 * Drops library images, sounds, movies and templates onto a scene and checks the resulting levels
 * and cells, the messages and the inverse commands. Items are registered in a catalogue first,
 * then dragged by id and name together with a descriptor for their kind. A successful drop returns
 * a command that takes it back, and a refused one returns null. The test of CanDrop needs no
 * scene, since it works on strings of kind codes.
 */
#include "DC_ImportTestWorld.h"

#include "AS_SoundLevel.h"
#include "DD_CellItrDragAdapter.h"
#include "DD_DragFile.h"
#include "DD_DragFileDescriptor.h"
#include "DD_DragMode.h"
#include "DD_DragUtil.h"
#include "DD_FileDragAdapter.h"
#include "TB_CatalogNode.h"
#include "TB_ZarvexTemplate.h"

#include <memory>
#include <string>

namespace {

// A library image, sound or movie with the given bytes.
class TestItem : public TB_TemplateNode
{
public:
    // The bytes given become the item's file content, so no file on disk is needed.
    TestItem(TB_CatalogNode* catalogue, const char* name, NodeType type, std::vector<char> bytes)
        : TB_TemplateNode(catalogue, UT_String(name), type, false)
    {
        SetFileBuffer(std::move(bytes));
    }
    // Returns a new descriptor that the caller has to take over. Any type other than image or
    // sound counts as a movie.
    DD_DragFileDescriptor* CreateDragFileDescriptor() const override
    {
        switch (GetFileType()) {
        case kImageFile:
            return new DD_DragImageFileDescriptor;
        case kSoundFile:
            return new DD_DragSoundFileDescriptor;
        default:
            return new DD_DragMovieFileDescriptor;
        }
    }
};

class DD_FileDragAdapterTest : public DC_ImportTestWorld
{
protected:
    DD_FileDragAdapterTest()
        : m_catalogue(nullptr, UT_String("Library"), false)
    { }

    // Links both ways, parent and child, and returns the pointer with its own type so that
    // creation and registration fit in one expression.
    template <class Item> Item* Add(Item* item)
    {
        item->SetParentNode(&m_catalogue);
        m_catalogue.AddChild(item);
        return item;
    }
    TB_TemplateNode* ImageItem(const char* name = "Sky.png")
    {
        const std::vector<unsigned char> png = PngBytes();
        return Add(new TestItem(&m_catalogue, name, TB_Node::kImageFile, std::vector<char>(png.begin(), png.end())));
    }
    TB_TemplateNode* BrokenItem(TB_Node::NodeType type, const char* name)
    {
        // One hundred letters x are no valid image, sound or movie, so the import fails on the
        // content and not on a missing file.
        return Add(new TestItem(&m_catalogue, name, type, std::vector<char>(100, 'x')));
    }
    // A template of the ink column's first five frames.
    TB_ZarvexTemplate* TemplateItem()
    {
        const DD_CellItrDragAdapter cells(Cells(0, 4), DD_DragMode());
        return Add(new TB_ZarvexTemplate(&m_catalogue, UT_String("Walk.qyr"), cells));
    }
    static DD_DropMode Copy()
    {
        DD_DropMode mode;
        mode.m_copy = true;
        return mode;
    }
    // Sends an item through the adapter as a drag would. The drag file carries only the item's id
    // and name, so the item has to come from one of the helpers that add it to the catalogue.
    std::unique_ptr<UT_Command> Drop(
        TB_TemplateNode* item, bool newLevel, int32_t column, int frame, DD_DropMode mode = Copy())
    {
        const DD_FileDragAdapter adapter(
            new DD_DragFile(item->GetGuid(), item->GetName()), item->CreateDragFileDescriptor(), nullptr, nullptr);
        return adapter.DropToDopsheetObject(
            *Scene(), *Order(), mode, newLevel, Column(column), frame, false, &m_set, true);
    }

    TB_CatalogNode m_catalogue;
};

// Codes are three letters per column and are compared in order from the target column on. VECSND
// fits BMPVECSNDVEC at column 1, where VEC and SND follow, but not at column 2, where SND comes
// first. BMPSND on VECBMP at column 1 runs out of columns after its first code.
TEST(DD_FileDragAdapterCanDrop, AcceptsByTheKindCodesFromTheTargetColumnOn)
{
    struct Case
    {
        const char* what;
        const char* dragged;
        const char* target;
        int column;
        bool link;
        bool accepted;
        bool linkResult;
    };
    const Case cases[] = {
        {"one item on a media link becomes a link", "SND", "BMPMMLVEC", 1, false, true, true},
        {"two items on a media link", "SNDSND", "MMLSNDSND", 0, false, false, false},
        {"vector then sound from column 1", "VECSND", "BMPVECSNDVEC", 1, false, true, false},
        {"vector then sound from column 2", "VECSND", "BMPVECSNDVEC", 2, false, false, false},
        {"outside files on a bitmap column", "EFL", "BMPVECSND", 0, false, true, false},
        {"outside files on a vector column", "EFL", "VECBMP", 0, false, false, false},
        {"a link on a bitmap column", "BMP", "BMPVEC", 0, true, false, false},
        {"an image past the last column", "BMP", "BMP", 1, false, false, false},
        {"no columns", "BMP", "", 0, false, false, false},
        {"a negative column", "BMP", "BMP", -1, false, false, false},
        {"past the end of the codes", "BMPSND", "VECBMP", 1, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DD_DropMode mode;
        mode.m_copy = !c.link;
        mode.m_link = c.link;
        const DD_DropMode result = DD_FileDragAdapter::CanDrop(mode, c.dragged, c.target, AS_COVisIdx(3, c.column));
        EXPECT_EQ(result.IsDrop(), c.accepted);
        // Link and copy are compared only for accepted drops, where exactly one of them must be
        // set.
        if (c.accepted) {
            EXPECT_EQ(result.m_link, c.linkResult);
            EXPECT_EQ(result.m_copy, !c.linkResult);
        }
    }
}

TEST_F(DD_FileDragAdapterTest, AnImageItemBecomesANewLevelWhoseRemovalIsTheInverse)
{
    const std::vector<unsigned char> before = Record();
    TB_TemplateNode* item = ImageItem();
    std::unique_ptr<UT_Command> inverse = Drop(item, true, kInk, 2);
    ASSERT_TRUE(inverse);
    auto* level = dynamic_cast<AS_BitmapLevelObj*>(LevelNamed("Sky.png"));
    ASSERT_TRUE(level);
    // The unsigned argument looks a drawing up by frame, here the frame of the drop.
    EXPECT_TRUE(level->GetDrawing(2u));
    // Placed right after the target column.
    EXPECT_EQ(Column(level->GetLevelId()).GetIndex(), Column(kInk).GetIndex() + 1);
    // The inverse returns a command of its own when executed, and the caller has to delete it.
    delete inverse->Execute();
    EXPECT_EQ(Record(), before);
}

TEST_F(DD_FileDragAdapterTest, AnItemThatCannotGoInIsAnnouncedAndLeavesNoLevel)
{
    // Occupies frame 0 of the bitmap column, so the image case aimed at that cell has to be
    // refused.
    AddDrawing(kPhoto, "P", 0, 1);
    struct Case
    {
        const char* what;
        TB_TemplateNode* item;
        bool newLevel;
        int32_t column;
        int32_t writeKind = DD_DropMode::kInsertCells;
    };
    const Case cases[] = {
        {"unreadable image as a new level", BrokenItem(TB_Node::kImageFile, "Bad.png"), true, kInk},
        {"unreadable sound as a new level", BrokenItem(TB_Node::kSoundFile, "Bad.wav"), true, kInk},
        // The sound is refused without an error: the level would stay empty.
        {"unreadable sound written over a new level", BrokenItem(TB_Node::kSoundFile, "Bad2.wav"), true, kInk,
            DD_DropMode::kOverwriteCells},
        {"movie without the SWF import", BrokenItem(TB_Node::kMovieFile, "Bad.swf"), true, kInk},
        {"image on an occupied bitmap cell", ImageItem(), false, kPhoto},
        {"image on a vector column", ImageItem("Other.png"), false, kInk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The recorder keeps its messages between cases, so it is emptied to count exactly one for
        // each refusal.
        m_recorder.m_infos.clear();
        // Taken after the items were made, so the comparison covers the drop alone. A level
        // created for an import that then fails has to be gone again.
        const std::vector<unsigned char> before = Record();
        DD_DropMode mode = Copy();
        mode.m_writeKind = c.writeKind;
        EXPECT_FALSE(Drop(c.item, c.newLevel, c.column, 0, mode));
        EXPECT_EQ(Record(), before);
        EXPECT_EQ(m_recorder.m_infos.size(), 1u);
    }
}

// The column holds one drawing on frame 0, so frame 1 is free. The inverse has to remove the added
// drawing, not just empty its cell, for the count to fall from 2 back to 1.
TEST_F(DD_FileDragAdapterTest, AnImageItemOnAnEmptyBitmapCellIsUndoneByRemovingTheCell)
{
    AddDrawing(kPhoto, "P", 0, 1);
    std::unique_ptr<UT_Command> inverse = Drop(ImageItem(), false, kPhoto, 1);
    ASSERT_TRUE(inverse);
    EXPECT_EQ(DrawingCount(kPhoto), 2u);
    EXPECT_TRUE(Level(kPhoto).GetDrawing(1u));
    delete inverse->Execute();
    EXPECT_EQ(DrawingCount(kPhoto), 1u);
    EXPECT_FALSE(Level(kPhoto).GetDrawing(1u));
}

TEST_F(DD_FileDragAdapterTest, ATemplateItemDropsItsLevelsAsNewLevels)
{
    TB_ZarvexTemplate* item = TemplateItem();
    const std::vector<unsigned char> before = Record();
    const size_t levels = LiveLevels().size();
    std::unique_ptr<UT_Command> inverse = Drop(item, true, kPhoto, 0);
    ASSERT_TRUE(inverse);
    ASSERT_EQ(LiveLevels().size(), levels + 1);
    auto& walk = dynamic_cast<AS_DrawingLevelObj&>(*Scene()->GetLevelPtr(LiveLevels().back()));
    // Frames 0 and 4 are the ends of the template's range and show drawings 1 and 2, so both names
    // and timing came along.
    EXPECT_EQ(walk.GetDrawing(0u)->GetNameSuffix().utf8(), "1");
    EXPECT_EQ(walk.GetDrawing(4u)->GetNameSuffix().utf8(), "2");
    delete inverse->Execute();
    EXPECT_EQ(Record(), before);
}

// The general dispatch reports through canDrop and noCommand as well as through the returned
// inverse, and all three must agree: the image is refused on the ink column and accepted on the
// bitmap column.
TEST_F(DD_FileDragAdapterTest, TheDropDispatchDropsALibraryItemOntoItsColumn)
{
    TB_TemplateNode* item = ImageItem();
    const DD_DragObject drag(
        new DD_DragFile(item->GetGuid(), item->GetName()), item->CreateDragFileDescriptor(), nullptr);
    unsigned width = 0, height = 0;
    bool canDrop = false, noCommand = true;
    struct Case
    {
        int32_t column;
        bool accepted;
    };
    for (const Case& c : {Case {kInk, false}, Case {kPhoto, true}}) {
        // The inverse is destroyed at the end of each pass without being executed, so the accepted
        // image is still there when the drawings are counted.
        std::unique_ptr<UT_Command> inverse(DD_DragUtil::DropObjectToDopeSheet(drag, nullptr, nullptr, Copy(), &m_set,
            *Scene(), *Order(), Column(c.column), 0, false, false, false, true, width, height, canDrop, noCommand));
        EXPECT_EQ(canDrop, c.accepted);
        EXPECT_EQ(bool(inverse), c.accepted);
        EXPECT_EQ(noCommand, !c.accepted);
    }
    EXPECT_EQ(DrawingCount(kPhoto), 1u);
}

TEST_F(DD_FileDragAdapterTest, ALibraryTemplateLoadsIntoASceneThroughTheSceneModel)
{
    TB_ZarvexTemplate* item = TemplateItem();
    const size_t levels = LiveLevels().size();
    // The temporary unique_ptr frees the descriptor only when the whole call has finished. Column
    // -1 names no existing column, yet the template must still load as one new level.
    EXPECT_TRUE(DD_DropTemplateNodeUtil::DropTemplateToDopeSheet(item, *Scene(), *Order(), &m_set,
        std::unique_ptr<DD_DragFileDescriptor>(item->CreateDragFileDescriptor()).get(), Copy(), AS_COVisIdx(3, -1), 0,
        false));
    EXPECT_EQ(LiveLevels().size(), levels + 1);
}

} // namespace

namespace {

TEST_F(DD_FileDragAdapterTest, ANewLevelPlacedAsAChildGoesUnderTheLevelAfterTheTarget)
{
    for (int32_t id : {3003, 3004})
        Scene()->AddLevel(AS_BitmapLevelObj::BuildLevel(UT_String(std::to_string(id).c_str()), id));
    ASSERT_EQ(Order()->GetVisibleSize(3), 4);
    // The fourth column's id is read before the new level is added, because adding one can shift
    // the visible positions.
    const DopeSheetLevelId fourth = Order()->GetVisibleLevelId(3, 3);
    AS_DopeSheetLevelObj* level = AS_BitmapLevelObj::BuildLevel(UT_String("New"), 3010);
    Scene()->AddLevel(level);
    // Target 2 is the third column, so the new level becomes a child of the fourth and stands
    // right after it.
    DD_DropTemplateNodeUtil::DropTemplateReorderLevel(level, *Order(), AS_COVisIdx(3, 2), true);
    EXPECT_EQ(Order()->GetParentIdx(DopeSheetLevelId(3010)), Order()->GetIdxFromLevelId(fourth));
    EXPECT_EQ(Column(3010).GetIndex(), Column(fourth).GetIndex() + 1);
}

} // namespace
