/*
 * Tests how drawings travel between levels: a source level is turned into a sequence of frames,
 * the sequence may pass through a byte stream, and a target level takes it in with DropSequence.
 * Content is told apart by its layer count, and the results are read back as lists of cell names,
 * drawing names and counts. A drop also fills a bank per level with what it replaced and a list of
 * objects already read, so drops that belong together must share these. Further tests cover
 * template updates, merging vector art with undo, level properties and a large drop by name.
 */
#include "AS_BitmapLevelObj.h"
#include "AS_SPCompositionOrder.h"
#include "AS_VectorGraphicLevelObj.h"
#include "CPersistentStore.h"
#include "DB_MemFile.h"
#include "DB_RegisterObjList.h"
#include "DD_CellItrDragUtil.h"
#include "DD_DragDataStore.h"
#include "DD_DragFrame.h"
#include "DD_DragMode.h"
#include "DD_DragOffset.h"
#include "DD_DragSequence.h"
#include "DD_DrawingUpdateInfoCol.h"
#include "DD_DropMode.h"
#include "DD_SharedCellsBank.h"
#include "DD_SharedCellsBankList.h"
#include "DT_ToolDoubles.h"
#include "GR_DrawingAccess.h"
#include "GR_LayerNode.h"
#include "GR_VectorDrawingObj.h"
#include "GR_VectorStroke.h"
#include "GR_VectorTestSupport.h"
#include "UT_ComplexCommand.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Level = AS_VectorGraphicLevelObj;

// Content told apart by its number of layers, each with one line.
GR_VectorDrawingObj* Tagged(int tag)
{
    // The caller owns the result: Fill passes it on to a drawing, and a test that keeps it wraps
    // it in a unique_ptr.
    auto* content = new GR_VectorDrawingObj;
    GR_DrawingAccess access(nullptr);
    access.SetCurrentDrawing(content);
    access.BeginOperations(GR_DrawingAccess::kTopological);
    for (int i = 0; i < tag; ++i) {
        // Each layer's line ends one unit higher than the last: Tagged(3) draws from (0, 0) to
        // (10, 1), (10, 2) and (10, 3).
        GR_Layer* layer = access.CreateLayerAbove(GR_Layer::kPen, nullptr);
        access.Insert(grtest::LineData(grtest::Polyline({{0, 0}, {10, 1.0 + i}})), layer);
    }
    access.EndOperations(true);
    return content;
}

// Gives -1 for a null drawing, for one without content and for content that is no vector drawing,
// so these differ from a vector drawing with 0 layers.
int TagOf(AS_DopeSheetDrawingObj* drawing)
{
    auto* content = drawing ? dynamic_cast<GR_VectorDrawingObj*>(drawing->GetDrawingObj()) : nullptr;
    return content ? int(content->GetLayerCount()) : -1;
}

std::unique_ptr<Level> NewLevel(const char* name, DopeSheetLevelId id)
{
    return std::unique_ptr<Level>(Level::BuildLevel(UT_String(name), id));
}

// Drawings named by the keys with tagged content; cells show the names.
void Fill(Level& level, const std::vector<std::pair<std::string, int>>& drawings, const std::vector<std::string>& cells)
{
    // The drawings must exist before the cells are set, because the cells look them up by name. A
    // drawing that no cell names is still created.
    for (const auto& [name, tag] : drawings)
        level.CreateDopeSheetDrawingObj(UT_String(name.c_str()))->SetDrawingObj(Tagged(tag));
    for (std::size_t i = 0; i < cells.size(); ++i) {
        // An empty name skips the frame but still counts: {"", "1"} leaves frame 0 alone and shows
        // drawing 1 at frame 1.
        if (!cells[i].empty())
            level.SetCellDrawingId(level.FindDrawing(UT_String(cells[i].c_str())), unsigned(i));
    }
}

// The names the cells show, "" for empty cells, up to the last drawing.
std::vector<std::string> CellNames(Level& level)
{
    std::vector<std::string> names;
    for (const CDopeSheetCellObj& cell : level.GetCells()) {
        AS_DopeSheetDrawingObj* drawing = level.GetDrawing(cell.m_drawingId);
        names.push_back(drawing ? drawing->GetNameSuffix().utf8() : std::string());
    }
    // Trailing empty cells are cut so that a comparison does not depend on how many cells the
    // level keeps after its last drawing; gaps in between stay as "".
    while (!names.empty() && names.back().empty())
        names.pop_back();
    return names;
}

// Lists the names in the level's own iteration order, including drawings that no cell shows, which
// CellNames cannot reveal.
std::vector<std::string> DrawingNames(Level& level)
{
    std::vector<std::string> names;
    for (auto it = level.BeginDrawing(); it != level.EndDrawing(); ++it)
        names.push_back(it->second.GetNameSuffix().utf8());
    return names;
}

// Writes the sequence framed into a payload stream and reads it back, as
// a paste from the clipboard or an undo snapshot would.
std::unique_ptr<CPersistentObjBase> ThroughStream(const CPersistentObjBase& sequence, int32_t version)
{
    DB_MemFile memory;
    {
        // The inner block ends the writing store's life before the same memory is read.
        CPersistentStore out(&memory, true);
        out.SetFileVersion(version);
        out.StoreObject(&sequence);
    }
    memory.Reset();
    CPersistentStore in(&memory, true);
    // The reader must use the version the writer used, or it would expect another layout than the
    // one in the stream.
    in.SetFileVersion(version);
    return std::unique_ptr<CPersistentObjBase>(in.LoadDynamic());
}

// What DropSequence needs beyond the sequence itself. Several calls of Into on one Drop act as
// parts of the same drop: they share the banks and the list of objects read. A new Drop starts
// with nothing remembered.
struct Drop
{
    DD_SharedCellsBankList banks;
    DB_RegisterObjList list;
    AS_SPCompositionOrder order;

    bool Into(AS_DrawingLevelObj& level, int32_t first, int32_t count, CPersistentObjBase& sequence,
        const DD_DropMode& mode, UT_ComplexCommand* undo = nullptr)
    {
        return level.DropSequence(
            first, count, sequence, mode, banks, list, false, AS_DopeSheetId(1), order, nullptr, undo);
    }
};

// The numbers pick the outcome seen in DropTable: 1 with 2 adds a drawing whose name is taken
// under the next free name, 2 with 1 replaces its content, and write kind 3 brings drawings
// without filling cells. Write kind 4 merges vector art, as the MergeDrop tests show.
DD_DropMode WithKinds(int32_t writeKind, int32_t drawingMode)
{
    DD_DropMode mode;
    mode.m_writeKind = writeKind;
    mode.m_drawingMode = drawingMode;
    return mode;
}

} // namespace

// A source level shows drawings 1, 2, 1 (tags 1, 2); its three frames are
// dropped at frame 0 of a target level that may hold drawings already.
TEST(DrawingLevelDragDrop, DropTable)
{
    struct Case
    {
        // Shown through SCOPED_TRACE, so a failure tells which row it came from.
        const char* name;
        std::vector<std::pair<std::string, int>> targetDrawings;
        DD_DropMode mode;
        std::vector<std::string> cells;
        std::vector<std::string> drawings;
        // The content tag each drawing ends with.
        std::vector<int> tags;
        // The level bank keeps drawing 1's old content for undo.
        bool keepsOldContent;
    };
    // In the second row the target already has drawing 1 with tag 3. The incoming 1 becomes 2 and
    // the incoming 2 becomes 3, so the cells 1, 2, 1 turn into 2, 3, 2 and the tags read 3, 1, 2.
    // In the third row the names stay and drawing 1's tag goes from 3 to 1.
    const Case cases[] = {
        {"empty level", {}, DD_DropMode(), {"1", "2", "1"}, {"1", "2"}, {1, 2}, false},
        {"same name added under the next free one", {{"1", 3}}, WithKinds(1, 2), {"2", "3", "2"}, {"1", "2", "3"},
            {3, 1, 2}, false},
        {"same name replaced", {{"1", 3}}, WithKinds(2, 1), {"1", "2", "1"}, {"1", "2"}, {1, 2}, true},
        {"drawings only", {}, WithKinds(3, 2), {}, {"1", "2"}, {1, 2}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto source = NewLevel("Ink", 1);
        Fill(*source, {{"1", 1}, {"2", 2}}, {"1", "2", "1"});
        DB_RegisterObjList written;
        auto sequence = source->CreateSequence(0, 3, written, DD_DragMode(), AS_DopeSheetId(1), nullptr);
        // Drawing 1 travels once: the third frame refers to the first.
        auto* frames = dynamic_cast<DD_DragSequence*>(sequence.get());
        ASSERT_NE(frames, nullptr);
        // A reference takes fewer bytes than the content itself, so comparing the sizes of the two
        // stores shows that frame 0 carries drawing 1 and frame 2 merely points to it.
        EXPECT_GT(static_cast<DD_DragDataStore*>(static_cast<DD_DragFrame*>(frames->GetFrame(0))->GetDataFrame())
                      ->GetStoreSize(),
            static_cast<DD_DragDataStore*>(static_cast<DD_DragFrame*>(frames->GetFrame(2))->GetDataFrame())
                ->GetStoreSize());
        auto pasted = ThroughStream(*sequence, 58);

        auto target = NewLevel("Paint", 2);
        // The target gets drawings but no cells, so whatever CellNames finds afterwards was put
        // there by the drop.
        Fill(*target, c.targetDrawings, {});
        Drop drop;
        EXPECT_TRUE(drop.Into(*target, 0, 3, *pasted, c.mode));
        EXPECT_EQ(CellNames(*target), c.cells);
        EXPECT_EQ(DrawingNames(*target), c.drawings);
        std::vector<int> tags;
        for (auto it = target->BeginDrawing(); it != target->EndDrawing(); ++it)
            tags.push_back(TagOf(&it->second));
        EXPECT_EQ(tags, c.tags);
        // Banks are found by the name of the level that received the drop, not by that of the
        // source.
        DD_SharedCellsBank* bank = drop.banks.FindBank(UT_String("Paint"));
        ASSERT_NE(bank, nullptr);
        const auto cell = bank->GetCells().find(UT_String("1"));
        ASSERT_NE(cell, bank->GetCells().end());
        // An entry for drawing 1 is expected in each row; its data is null unless the drop
        // replaced content that the drawing had before.
        EXPECT_EQ(cell->second.m_data != nullptr, c.keepsOldContent);
        if (c.keepsOldContent) {
            // Undo of the replacement puts the old content back.
            const DopeSheetDrawingId id = target->FindDrawing(UT_String("1"));
            // The bank's store can be read straight back into the drawing, which returns from tag
            // 1 to the 3 it had in the target.
            target->SetDrawingFromDataStore(id, cell->second.m_data.get(), AS_DopeSheetId(1));
            EXPECT_EQ(TagOf(target->GetDrawing(id)), 3);
        }
    }
}

TEST(DrawingLevelDragDrop, LevelsThatShareNothingGetCopiesOfTheSameContent)
{
    auto source = NewLevel("Ink", 1);
    Fill(*source, {{"1", 2}}, {"1"});
    DB_RegisterObjList written;
    auto sequence = source->CreateSequence(0, 1, written, DD_DragMode(), AS_DopeSheetId(1), nullptr);
    auto first = NewLevel("A", 2);
    auto second = NewLevel("B", 3);
    // Both levels are served by one Drop, so the second meets content that has already been read
    // and given to the first. It must get a copy: sharing one object would let an edit in one
    // level change the other.
    Drop drop;
    EXPECT_TRUE(drop.Into(*first, 0, 1, *sequence, DD_DropMode()));
    EXPECT_TRUE(drop.Into(*second, 0, 1, *sequence, DD_DropMode()));
    AS_DopeSheetDrawingObj* a = first->GetDrawing(0u);
    AS_DopeSheetDrawingObj* b = second->GetDrawing(0u);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(TagOf(a), 2);
    EXPECT_EQ(TagOf(b), 2);
    EXPECT_NE(a->GetDrawingObj(), b->GetDrawingObj());
    // The sequence was not sent through a stream here, so this also checks that the target did not
    // simply take the source's own object.
    EXPECT_NE(a->GetDrawingObj(), source->GetDrawing(0u)->GetDrawingObj());
}

// Content read from a drop goes to the drawing that takes it first; when the
// same drop gives that drawing other content, later frames that refer to
// the first content still find it, as it was read.
TEST(DrawingLevelDragDrop, ContentGivenToADrawingAndReplacedStaysForLaterFrames)
{
    // Both stay owned by the test; the frames carry what was stored from them.
    const std::unique_ptr<GR_VectorDrawingObj> x(Tagged(3));
    const std::unique_ptr<GR_VectorDrawingObj> y(Tagged(4));
    // One list serves the four frames, so x is written in full once and its later frames refer to
    // that first writing.
    DB_RegisterObjList written;
    auto frame = [&](GR_VectorDrawingObj* content) {
        return new DD_DragFrame(
            AS_DrawingLevelObj::StoreDrawingToDataStore(written, content, nullptr, AS_DopeSheetId(1), nullptr)
                .release(),
            true, UT_String("1"), UT_Id(), UT_Id(0), UT_Id(0), UT_String());
    };
    // Frames 0-2 of a level: "1" with x, "1" with y, "1" with x again;
    // then one frame of x for a level that shares nothing.
    DD_DragSequence sequence;
    // The frames share the label "1", so the three of them compete for the same drawing of the
    // target.
    for (GR_VectorDrawingObj* content : {x.get(), y.get(), x.get()})
        sequence.AddFrame(frame(content), true);
    DD_DragSequence other;
    other.AddFrame(frame(x.get()), true);

    auto target = NewLevel("Ink", 1);
    Fill(*target, {{"1", 1}}, {"1"});
    auto unrelated = NewLevel("B", 2);
    Drop drop;
    const DD_DropMode mode = WithKinds(DD_DropMode::kOverwriteCells, DD_DropMode::kReplaceDrawings);
    EXPECT_TRUE(drop.Into(*target, 0, 3, sequence, mode));
    // This sequence holds no more than a reference to x, so it has to be dropped with the same
    // Drop that read x in the first sequence.
    EXPECT_TRUE(drop.Into(*unrelated, 0, 1, other, mode));
    EXPECT_EQ(CellNames(*target), (std::vector<std::string> {"1", "1", "1"}));
    // Drawing 1 starts with 1 layer and ends with the 4 of y, although the last frame refers to x
    // again. The unrelated level gets x with its 3 layers, so replacing x in the target did not
    // spoil it.
    EXPECT_EQ(TagOf(target->GetDrawing(0u)), 4);
    EXPECT_EQ(TagOf(unrelated->GetDrawing(0u)), 3);
}

TEST(DrawingLevelDragDrop, UndoSnapshotsCarryNamesOnlyAndRestoreExactly)
{
    auto level = NewLevel("Ink", 1);
    Fill(*level, {{"1", 1}}, {"", "1"});
    level->SetStartFrame(7);
    // Taken while the start frame is 7; the level is moved to 2 later, so finding 7 at the end
    // proves that it was restored.
    std::unique_ptr<DD_DragDataStore> properties = level->CreateLevelProperties();
    DB_RegisterObjList written;
    auto snapshot = level->CreateSequence(0, 2, written, DD_DragMode(true), AS_DopeSheetId(1), nullptr);
    auto* sequence = dynamic_cast<DD_DragSequence*>(snapshot.get());
    ASSERT_NE(sequence, nullptr);
    ASSERT_EQ(sequence->CountFrames(), 2u);
    // An empty cell still takes a place in the sequence, as a null frame, so that later frames
    // keep their positions.
    EXPECT_EQ(sequence->GetFrame(0), nullptr);
    auto* frame = dynamic_cast<DD_DragFrame*>(sequence->GetFrame(1));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetLabel(), UT_String("1"));
    // Without data the frame can only be resolved by its label, so the level must still hold a
    // drawing of that name when the snapshot is dropped.
    EXPECT_EQ(frame->GetDataFrame(), nullptr);
    auto* offset = dynamic_cast<DD_DragOffset*>(sequence->GetOffset());
    ASSERT_NE(offset, nullptr);
    EXPECT_EQ(offset->GetStartOffset(), AS_PegLevelBase::UNDO_COMMAND_OFFSET);

    // Whatever store the snapshot travels through, its mark puts the
    // transformation back as it was.
    level->SetStartFrame(2);
    auto read = ThroughStream(*snapshot, 58);
    UT_String name;
    int32_t common = -1;
    // The name and the common level id stand at the front of the store. They must be read off
    // first, because DropProperties goes on from where this call stops.
    ASSERT_TRUE(DD_CellItrDragUtil::ExtractProperty(properties.get(), name, common));
    // With false the start frame is kept aside, and it takes effect in the drop below, whose
    // offset carries the undo mark.
    level->DropProperties(properties.get(), false);
    Drop drop;
    EXPECT_TRUE(drop.Into(*level, 0, 2, *read, WithKinds(DD_DropMode::kOverwriteCells, DD_DropMode::kReplaceDrawings)));
    EXPECT_EQ(level->GetStartFrame(), 7);
    EXPECT_EQ(CellNames(*level), (std::vector<std::string> {"", "1"}));
    // The label found the existing drawing, so no second one was made.
    EXPECT_EQ(DrawingNames(*level), (std::vector<std::string> {"1"}));
}

TEST(DrawingLevelDragDrop, RangeOfADropFollowsTheExposure)
{
    auto level = NewLevel("Ink", 1);
    // The last frame showing a drawing is 9.
    Fill(*level, {{"1", 1}, {"2", 2}}, {"1", "1", "1", "1", "2", "2", "2", "", "", "1"});
    struct Case
    {
        int32_t writeKind;
        bool autoExtend;
        bool keyFrame;
        int32_t first;
        int32_t count;
        int32_t expected;
    };
    // Write kind 1 at frame 2 needs room for the 3 new frames and the 8 existing ones from 2 to 9,
    // so 11; with either flag off it stays at 3. Write kind 2 covers frames 2 to 4, and as frame 4
    // shows drawing 2 up to frame 6, the range grows to 5. Frame 7 is empty, so nothing is
    // extended there. Write kind 3 keeps the plain count.
    for (const Case& c :
        {Case {1, true, true, 2, 3, 11}, Case {1, true, false, 2, 3, 3}, Case {1, false, true, 2, 3, 3},
            Case {2, true, true, 2, 3, 5}, Case {2, true, true, 7, 1, 1}, Case {3, true, true, 2, 3, 3}}) {
        DD_DropMode mode = WithKinds(c.writeKind, 2);
        mode.m_autoExtendExposure = c.autoExtend;
        mode.m_keyFrameMode = c.keyFrame;
        EXPECT_EQ(level->ComputeDropSequenceRange(c.first, c.count, mode), c.expected)
            << c.writeKind << c.autoExtend << c.keyFrame << " at " << c.first;
    }
}

TEST(DrawingLevelDragDrop, MalformedPayloadsLeaveTheLevelUsable)
{
    auto level = NewLevel("Ink", 1);
    Fill(*level, {{"1", 1}}, {"1"});
    DD_DragSequence sequence;
    // A data store whose bytes are no drawing, and one of another kind.
    auto* garbage = new DD_DragDataStore;
    garbage->GetStore() << int16_t(1) << int16_t(9999);
    sequence.AddFrame(new DD_DragFrame(garbage, true, UT_String("1"), UT_Id(), UT_Id(0), UT_Id(0), UT_String()), true);
    sequence.AddFrame(
        new DD_DragFrame(new DD_DragOffset(3), true, UT_String(""), UT_Id(), UT_Id(0), UT_Id(0), UT_String("note")),
        true);
    // An offset far below any frame number must not make the drop fail.
    sequence.SetOffset(new DD_DragOffset(-2000000000));
    Drop drop;
    // The drop begins at frame 1, so cell 0 keeps what Fill put there.
    EXPECT_TRUE(drop.Into(*level, 1, 2, sequence, WithKinds(2, 1)));
    // The unreadable content left drawing 1 as it was; the nameless frame
    // became a new drawing.
    EXPECT_EQ(CellNames(*level), (std::vector<std::string> {"1", "1", "2"}));
    EXPECT_EQ(TagOf(level->GetDrawing(level->FindDrawing(UT_String("1")))), 1);
    // The annotation arrives although the frame's data is of a kind that holds no drawing.
    EXPECT_EQ(level->GetCellAnnotation(2), UT_String("note"));
    // Frames beyond the last one a level may hold are not written.
    EXPECT_FALSE(drop.Into(*level, AS_DrawingLevelObj::kMaxFrames + 1, 2, sequence, DD_DropMode()));
}

TEST(DrawingLevelDragDrop, TemplateUpdateMatchesByIdOrNameWithPerDrawingAuthorisation)
{
    const UT_Id templateId(77);
    const UT_Id versionId(78);
    // The template's level "Ink" has drawings 1 and 2 (tags 3, 4).
    auto templ = NewLevel("Ink", 1);
    Fill(*templ, {{"1", 3}, {"2", 4}}, {"1", "2"});
    DB_RegisterObjList written;
    auto sequence = templ->CreateSequence(0, 2, written, DD_DragMode(), AS_DopeSheetId(1), nullptr);

    // The target took drawing 1 from the template earlier and changed
    // nothing since.
    auto target = NewLevel("Ink", 2);
    Fill(*target, {{"1", 1}}, {"1"});
    auto* frame0 = static_cast<DD_DragFrame*>(static_cast<DD_DragSequence*>(sequence.get())->GetFrame(0));
    // The link names the template's own drawing, so matching by id can find it. The version noted
    // here is 1, which lets the check after the update show the change to 78.
    target->GetDrawing(0u)->SetTemplateId(frame0->GetDrawingId(), templateId, UT_Id(1));

    DD_DropMode mode;
    mode.SetTemplateSource(templateId, versionId);
    // The first round matches by id and the second by name; both must lead to the same two
    // entries.
    for (const bool byName : {false, true}) {
        SCOPED_TRACE(byName);
        DD_DrawingUpdateInfoCol info;
        info.SetMatching(!byName, byName);
        info.SetTemplateLevelName(UT_String("Ink"));
        target->QueryUpdateDrawings(*sequence, mode, info);
        ASSERT_EQ(info.Count(), 2u);
        // New drawings (id -1) order first.
        const DD_DrawingUpdateInfo& added = *info.Begin();
        const DD_DrawingUpdateInfo& existing = *std::next(info.Begin());
        EXPECT_EQ(added.GetDrawingId(), -1);
        EXPECT_TRUE(added.IsNew());
        // Entries carry the level name joined to the drawing name, unlike the bare "2" that
        // GetNameSuffix gives.
        EXPECT_EQ(added.GetDrawingName(), UT_String("Ink-2"));
        EXPECT_EQ(existing.GetDrawingId(), target->FindDrawing(UT_String("1")));
        EXPECT_FALSE(existing.IsModified());
    }

    // The user refuses the new drawing and allows the update.
    DD_DrawingUpdateInfoCol info;
    info.SetTemplateLevelName(UT_String("Ink"));
    target->QueryUpdateDrawings(*sequence, mode, info);
    // The entry is copied, changed and added again. The added copy takes the place of the old
    // entry, which is why drawing 2 is absent after the update.
    DD_DrawingUpdateInfo refused = *info.Begin();
    refused.SetAuthorised(false);
    info.AddInfo(refused);
    Drop drop;
    std::set<CPersistentObjBase*> loaded;
    std::set<CPersistentObjBase*> used;
    // Two conditions meet here: the refused drawing must not be created, and the permitted one
    // must take the template's content, going from tag 1 to 3.
    EXPECT_TRUE(target->UpdateDrawings(*sequence, drop.banks, drop.list, mode, info, loaded, used, AS_DopeSheetId(1)));
    EXPECT_EQ(DrawingNames(*target), (std::vector<std::string> {"1"}));
    EXPECT_EQ(TagOf(target->GetDrawing(0u)), 3);
    EXPECT_EQ(target->GetDrawing(0u)->GetTemplateVersionId(), versionId);
    // Whatever was read from the sequence was also taken by a drawing, so no object is left
    // without an owner.
    EXPECT_EQ(loaded, used);
    // The old content is kept for undo.
    DD_SharedCellsBank* bank = drop.banks.FindBank(UT_String("Ink"));
    ASSERT_NE(bank, nullptr);
    ASSERT_NE(bank->GetCells().at(UT_String("1")).m_data, nullptr);
}

namespace {

// Fixture for drops of write kind 4, where the art comes from SetDroppedVectorDrObj and not from
// the frames of the sequence.
class MergeDrop : public ::testing::Test
{
protected:
    // A dropped drawing of two layers, each with one line from (0, 0).
    void SetUp() override
    {
        GR_DrawingAccess access(nullptr);
        access.SetCurrentDrawing(&m_dropped);
        access.BeginOperations(GR_DrawingAccess::kTopological);
        for (int i = 0; i < 2; ++i) {
            GR_Layer* layer = access.CreateLayerAbove(GR_Layer::kPen, nullptr);
            access.Insert(grtest::LineData(grtest::Polyline({{0, 0}, {10, 1.0 + i}})), layer);
        }
        access.EndOperations(true);
        // A fatal failure in SetUp keeps the test body from running, so the tests may rely on the
        // two layers.
        ASSERT_EQ(m_dropped.GetLayerCount(), 2u);
    }

    // Declared first, so it is constructed before the drawing and the sequence and destroyed after
    // them.
    DT_InstallTestTools m_tools;
    // The levels get its address while the fixture keeps it, and it outlives the levels made in
    // the test bodies.
    GR_VectorDrawingObj m_dropped;
    // Left empty on purpose of the merge: the frame range passed to Into decides where the art
    // goes.
    DD_DragSequence m_sequence;
};

} // namespace

TEST_F(MergeDrop, DroppedArtBecomesOneGroupedLayerAtTheOffsetAndUndoRestores)
{
    auto level = NewLevel("Ink", 1);
    Fill(*level, {{"1", 1}}, {"1"});
    // Taken before the drop and read after it, so the checks below also require that the merge
    // changes this object in place instead of giving the drawing a new one.
    auto* target = static_cast<GR_VectorDrawingObj*>(level->GetDrawing(0u)->GetDrawingObj());
    level->SetDroppedVectorDrObj(&m_dropped);
    level->SetDropOffset(GR_Vector2d(100, 50));
    Drop drop;
    UT_ComplexCommand undo;
    EXPECT_TRUE(drop.Into(*level, 0, 1, m_sequence, WithKinds(4, 2), &undo));

    const UT_Node* root = target->GetRootnode();
    ASSERT_NE(root, nullptr);
    // The drawing's own layer, then the group of the two dropped ones.
    ASSERT_EQ(root->CountImmediateChildren(), 2u);
    const UT_Node* group = root->GetChildAt(1);
    // A child that is no layer node but has children of its own is the group.
    EXPECT_EQ(dynamic_cast<const GR_LayerNode*>(group), nullptr);
    ASSERT_EQ(group->CountImmediateChildren(), 2u);
    EXPECT_EQ(target->GetLayerCount(), 3u);
    // The position leads from the root to its second child, the group, and there to the first
    // dropped layer.
    const GR_Layer* first = target->GetLayerAt(UT_NodePosition {0, 1, 0});
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->GetNumStrokes(), 1u);
    const GR_Point2d start = first->GetStrokes().front()->GetPath().GetPoint(0);
    // The dropped line began at (0, 0), so its start now equals the drop offset.
    EXPECT_DOUBLE_EQ(start.m_x, 100);
    EXPECT_DOUBLE_EQ(start.m_y, 50);
    // The dropped drawing is left as it was.
    EXPECT_EQ(m_dropped.GetLayerCount(), 2u);

    ASSERT_FALSE(undo.IsEmpty());
    // Execute hands back an object that the caller has to delete.
    delete undo.Execute();
    EXPECT_EQ(TagOf(level->GetDrawing(0u)), 1);
}

TEST_F(MergeDrop, AnEmptyFrameGetsANewDrawingWhoseUndoRemovesIt)
{
    auto level = NewLevel("Ink", 1);
    level->SetDroppedVectorDrObj(&m_dropped);
    Drop drop;
    UT_ComplexCommand undo;
    // The level has neither cells nor drawings, so the drop has to create a drawing for frame 2
    // before it can merge into it.
    EXPECT_TRUE(drop.Into(*level, 2, 1, m_sequence, WithKinds(4, 2), &undo));
    AS_DopeSheetDrawingObj* drawing = level->GetDrawing(2u);
    ASSERT_NE(drawing, nullptr);
    EXPECT_EQ(static_cast<GR_VectorDrawingObj*>(drawing->GetDrawingObj())->GetLayerCount(), 2u);
    delete undo.Execute();
    EXPECT_EQ(level->GetDrawing(2u), nullptr);
    // Undo has to remove the drawing as well as clear the cell; checking the cell alone would miss
    // a drawing left behind unused.
    EXPECT_TRUE(DrawingNames(*level).empty());
}

// Merged art has no meaning on a drawing that is no vector drawing.
TEST_F(MergeDrop, IsRefusedByLevelsOfOtherDrawingsChangingNothing)
{
    std::unique_ptr<AS_BitmapLevelObj> level(AS_BitmapLevelObj::BuildLevel(UT_String("Photo"), 1));
    level->SetDroppedVectorDrObj(&m_dropped);
    Drop drop;
    UT_ComplexCommand undo;
    // The refusal must come before any change: no cell, no drawing and no undo step may remain.
    EXPECT_FALSE(drop.Into(*level, 0, 1, m_sequence, WithKinds(4, 2), &undo));
    EXPECT_TRUE(level->GetCells().empty());
    EXPECT_EQ(level->BeginDrawing(), level->EndDrawing());
    EXPECT_TRUE(undo.IsEmpty());
}

TEST(DrawingLevelDragDrop, SequencesOfOneOrEveryDrawing)
{
    auto level = NewLevel("Ink", 1);
    Fill(*level, {{"1", 1}, {"2", 2}, {"3", 3}}, {"2"});
    // Writes "-" for a null frame and for one without data, so a name in the result also proves
    // that content came along. An object of another type makes the reference cast throw, which
    // fails the test.
    const auto labels = [](CPersistentObjBase& object) {
        std::vector<std::string> names;
        auto& sequence = dynamic_cast<DD_DragSequence&>(object);
        for (uint32_t i = 0; i < sequence.CountFrames(); ++i) {
            auto* frame = dynamic_cast<DD_DragFrame*>(sequence.GetFrame(i));
            names.push_back(frame && frame->GetDataFrame() ? frame->GetLabel().utf8() : std::string("-"));
        }
        return names;
    };
    DB_RegisterObjList list;
    uint32_t count = 0;
    // No cell shows drawing 3, so this works from the drawing and not from the exposure.
    auto one = level->CreateDrawingSequence(level->GetDrawing(UT_String("3")), list, count, AS_DopeSheetId(1), nullptr);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(labels(*one), (std::vector<std::string> {"3"}));
    // A null drawing asks for the whole level, and count is overwritten with 3.
    auto every = level->CreateDrawingSequence(nullptr, list, count, AS_DopeSheetId(1), nullptr);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(labels(*every), (std::vector<std::string> {"1", "2", "3"}));
    EXPECT_EQ(every->GetOffset(), nullptr);

    // A cell drag asking for every drawing appends them after the cells.
    DD_DragMode all;
    all.SetAllDrawings(true);
    auto cells = level->CreateSequence(0, 2, list, all, AS_DopeSheetId(1), nullptr);
    // Frame 0 shows 2 and frame 1 is empty, which gives "2", "-"; then the three drawings follow,
    // so 2 appears twice.
    EXPECT_EQ(labels(*cells), (std::vector<std::string> {"2", "-", "1", "2", "3"}));
}

TEST(DrawingLevelDragDrop, LevelPropertiesCarryTheAnnotationPointsAndAnimation)
{
    auto source = NewLevel("Ink", 1);
    source->SetAnnotation(UT_String("walk cycle"));
    source->SetPivotPoint(C3DPoint(1, 2, 3));
    source->SetStartFrame(7);
    std::unique_ptr<DD_DragDataStore> data = source->CreateLevelProperties();
    for (const bool apply : {false, true}) {
        SCOPED_TRACE(apply);
        UT_String name;
        int32_t common = -1;
        // The first round reads the store to its end, so the second can succeed only because this
        // call begins at the front again.
        ASSERT_TRUE(DD_CellItrDragUtil::ExtractProperty(data.get(), name, common));
        EXPECT_EQ(name, UT_String("Ink"));
        EXPECT_EQ(common, source->GetCommonLevelId());
        auto target = NewLevel("Paint", 2);
        target->DropProperties(data.get(), apply);
        EXPECT_EQ(data->GetStore().Remaining(), 0u);
        EXPECT_EQ(target->GetAnnotation(), apply ? UT_String("walk cycle") : UT_String());
        // The pivot point is taken over at once in both rounds, while the annotation needs apply
        // to be true.
        EXPECT_EQ(target->GetPivotPoint(), C3DPoint(1, 2, 3));
        // Kept aside for the drop of the cells unless applied at once.
        if (!apply) {
            EXPECT_EQ(target->GetDroppedPegProperties().m_droppedStartFrame, 7);
        }
    }
}

// Properties read into the level settle its loop as a fixed length; kept
// aside, they leave the level's own loop as it was.
TEST(DrawingLevelDragDrop, PropertiesKeptAsideLeaveTheLoopAlone)
{
    auto source = NewLevel("Ink", 1);
    std::unique_ptr<DD_DragDataStore> data = source->CreateLevelProperties();
    for (const bool apply : {false, true}) {
        SCOPED_TRACE(apply);
        UT_String name;
        int32_t common = -1;
        ASSERT_TRUE(DD_CellItrDragUtil::ExtractProperty(data.get(), name, common));
        auto target = NewLevel("Paint", 2);
        ASSERT_TRUE(target->GetCommonPegLevel());
        // The loop is set to count cycles, a state that applied properties change, so an untouched
        // loop can be told from an overwritten one.
        target->SetLoopFlag(true);
        target->SetLoopValue(3);
        ASSERT_EQ(target->GetLoopType(), AS_PegLevelBase::kLoopCycles);
        target->DropProperties(data.get(), apply);
        if (apply) {
            EXPECT_EQ(target->GetLoopType(), AS_PegLevelBase::kLoopFrames);
        } else {
            EXPECT_EQ(target->GetLoopType(), AS_PegLevelBase::kLoopCycles);
            EXPECT_EQ(target->GetLoopValue(), 3);
        }
    }
}

// A drop of many frames, each naming a drawing of its own, finds and makes
// every drawing through the name index: twenty thousand names, then the same
// again added under the next free names.
TEST(DrawingLevelDragDrop, ManyDistinctNamesArriveAsManyDrawings)
{
    constexpr int kFrames = 20000;
    auto source = NewLevel("Ink", 1);
    for (int i = 0; i < kFrames; ++i)
        source->SetCellDrawingId(source->CreateDrawing(UT_String(std::to_string(i + 1).c_str())), unsigned(i));
    DB_RegisterObjList written;
    // With names only, the frames carry no content and the drop has to make each drawing from its
    // label.
    auto sequence = source->CreateSequence(0, kFrames, written, DD_DragMode(true), AS_DopeSheetId(1), nullptr);

    auto target = NewLevel("Paint", 2);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // A new Drop for each round, so the second finds the taken names in the level itself and
        // not in what the first drop remembered.
        Drop drop;
        EXPECT_TRUE(drop.Into(*target, round * kFrames, kFrames, *sequence, WithKinds(1, 2)));
        EXPECT_EQ(target->GetCommonDrawingLevel()->GetDrawingCount(), std::size_t((round + 1) * kFrames));
        // Mismatches are counted and checked once, which avoids up to 20000 separate failure
        // messages per round.
        int wrong = 0;
        for (int i = 0; i < kFrames; ++i) {
            // Frame and name stay one apart in both rounds: in round 1, i = 0 looks at frame 20000
            // and expects "20001", since the names 1 to 20000 are taken.
            AS_DopeSheetDrawingObj* drawing = target->GetDrawing(unsigned(round * kFrames + i));
            wrong += !drawing || drawing->GetNameSuffix() != UT_String(std::to_string(round * kFrames + i + 1).c_str());
        }
        EXPECT_EQ(wrong, 0);
    }
    // After 40000 drawings the next free name is "40001".
    EXPECT_EQ(target->GetNextDrawingName(), UT_String(std::to_string(2 * kFrames + 1).c_str()));
}
