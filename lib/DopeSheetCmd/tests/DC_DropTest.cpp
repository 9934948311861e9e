/*
 * Copies ranges of cells into an in-memory snapshot, reads them back as a drag object and drops
 * that object onto a scene, then checks the columns that result and the command that reverses the
 * drop. StoreSelection writes the snapshot, Read turns it into a drag object, and
 * DropObjectToDopeSheet changes the scene and hands back the undo command. The scene is described
 * by its live level ids, the drawing names a column shows and a byte record, which are taken
 * before the drop and compared again after undo. Where the drag data is damaged so that the drop
 * stops, no undo command comes back and the scene must still equal its earlier state.
 */
#include "DC_CellTestWorld.h"

#include "AS_CellIteratorObservable.h"
#include "AS_ClonableLevel.h"
#include "DB_Exception.h"
#include "DB_MemFile.h"
#include "DD_CellItrDragAdapter.h"
#include "DD_DragDataStore.h"
#include "DD_DragLevel.h"
#include "DD_DragLevelDescriptorList.h"
#include "DD_DragLevelList.h"
#include "DD_DragMode.h"
#include "DD_DragUtil.h"

#include <memory>

namespace {

using Names = std::vector<std::string>;

class DCDrop : public DC_CellTestWorld
{
protected:
    // Entries flagged m_removed can still sit in the level list, so they are skipped here. The ids
    // keep the order of the list, which lets a test find freshly dropped levels at its end.
    std::vector<DopeSheetLevelId> LiveIds()
    {
        std::vector<DopeSheetLevelId> ids;
        for (const auto& elem : Scene()->GetLevelList())
            if (!elem.m_removed)
                ids.push_back(elem.m_level->GetLevelId());
        return ids;
    }
    // Reads a snapshot back into a drag object.
    std::unique_ptr<DD_DragObject> Read(DB_MemFile& memory, DD_DropMode& mode, bool keepCallerMode = false)
    {
        // The looping tests read one snapshot twice, so each read begins by resetting the memory
        // file.
        memory.Reset();
        CPersistentStore store(&memory, true);
        // The raw pointer that comes back belongs to the caller, and wrapping it here frees it on
        // each way out of a test, including a failed ASSERT.
        return std::unique_ptr<DD_DragObject>(DD_DragUtil::GetDragObjectFromStore(store, mode, keepCallerMode));
    }
};

TEST_F(DCDrop, ACloneDroppedWithItsLevelBecomesAClone)
{
    const DopeSheetLevelId clone = Scene()->CloneLevel(kInk, -1, false);
    // The clone now shows drawing 3 on its first two frames while Ink shows 1, 1, 2, so the two
    // dropped columns can be told apart by their names.
    Level(clone).SetCellDrawingId(Level(kInk).FindDrawing(UT_String("3")), 0, 2);
    const std::unique_ptr<DB_MemFile> memory(
        DD_DragUtil::StoreSelection(Cells(0, 5, kInk, clone), DD_DragMode(false), DD_DropMode::GetClipBoardDefault()));
    const std::vector<DopeSheetLevelId> before = LiveIds();
    DD_DropMode mode = DD_DropMode::GetClipBoardDefault();
    mode.m_copy = true;
    const std::unique_ptr<DD_DragObject> drag = Read(*memory, mode);
    ASSERT_TRUE(drag);
    unsigned width = 0, height = 0;
    bool canDrop = false, noCommand = false;
    // The drops that make new levels pass true after the frame, as here; the drops onto an
    // existing column further down pass false.
    std::unique_ptr<UT_Command> undo(DD_DragUtil::DropObjectToDopeSheet(*drag, nullptr, nullptr, mode, &m_set, *Scene(),
        *Order(), AS_COVisIdx(3, 0), 0, true, false, false, true, width, height, canDrop, noCommand));
    ASSERT_TRUE(undo);
    EXPECT_TRUE(canDrop);
    const std::vector<DopeSheetLevelId> after = LiveIds();
    // Two columns were dragged, so two live levels are added. They must be the last two ids,
    // because the lines below pick them from the end.
    ASSERT_EQ(after.size(), before.size() + 2);
    auto* first = dynamic_cast<AS_ClonableLevel*>(Scene()->GetLevelPtr(after[after.size() - 2]));
    auto* second = dynamic_cast<AS_ClonableLevel*>(Scene()->GetLevelPtr(after.back()));
    ASSERT_TRUE(first && second);
    // One shared drawing part for the two, apart from the dragged ones.
    EXPECT_EQ(first->GetCommon(), second->GetCommon());
    EXPECT_NE(first->GetCommon(), dynamic_cast<AS_ClonableLevel&>(Level(kInk)).GetCommon());
    // Sorting makes the check independent of which of the two new levels comes first.
    std::vector<Names> shown {Shown(after[after.size() - 2], 3), Shown(after.back(), 3)};
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (std::vector<Names> {{"1", "1", "2"}, {"3", "3", ""}}));
    // Execute returns the reverse of the command as an owned pointer. It isn't needed here, so it
    // is deleted at once.
    delete undo->Execute();
    EXPECT_EQ(LiveIds(), before);
}

TEST_F(DCDrop, MergeIntoNewLevelsStillGivesTheirRemoval)
{
    const std::unique_ptr<DB_MemFile> memory(
        DD_DragUtil::StoreSelection(Cells(0, 5), DD_DragMode(false), DD_DropMode()));
    const std::vector<unsigned char> start = Record();
    DD_DropMode mode;
    mode.m_copy = true;
    mode.m_writeKind = DD_DropMode::kMergeDrawings;
    const std::unique_ptr<DD_DragObject> drag = Read(*memory, mode);
    ASSERT_TRUE(drag);
    unsigned width = 0, height = 0;
    bool canDrop = false, noCommand = false;
    std::unique_ptr<UT_Command> undo(DD_DragUtil::DropObjectToDopeSheet(*drag, nullptr, nullptr, mode, &m_set, *Scene(),
        *Order(), AS_COVisIdx(3, 0), 0, true, false, false, true, width, height, canDrop, noCommand));
    ASSERT_TRUE(undo);
    // Even in merge mode this drop has to make levels, so it must report a command, and running
    // that command must take the levels away again.
    EXPECT_FALSE(noCommand);
    delete undo->Execute();
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing both byte vectors.
    EXPECT_TRUE(Record() == start);
}

TEST_F(DCDrop, ALevelThatCannotBeReadTakesBackTheLevelsMadeBeforeIt)
{
    Scene()->AddLevel(AS_VectorGraphicLevelObj::BuildLevel(UT_String("Other"), 3002));
    AddDrawing(3002, "A", 0, 2);
    const std::unique_ptr<DB_MemFile> memory(
        DD_DragUtil::StoreSelection(Cells(0, 1, kInk, 3002), DD_DragMode(false), DD_DropMode()));
    DD_DropMode mode;
    mode.m_copy = true;
    const std::unique_ptr<DD_DragObject> drag = Read(*memory, mode);
    ASSERT_TRUE(drag);
    // The second level's properties lose their fields.
    auto* levels = dynamic_cast<DD_DragLevelList*>(drag->GetDragDataObject());
    ASSERT_TRUE(levels && levels->CountLevel() == 2);
    // Index 0 stays readable, so a level may already have been made for it when index 1 fails.
    // That level has to be gone again at the end.
    levels->GetLevel(1)->SetProperties(new DD_DragDataStore, true);
    const std::vector<unsigned char> start = Record();
    const std::vector<DopeSheetLevelId> before = LiveIds();
    unsigned width = 0, height = 0;
    bool canDrop = false, noCommand = false;
    // Declared outside the try block so that it can be checked afterwards. If the drop throws,
    // reset is not reached and the pointer stays null.
    std::unique_ptr<UT_Command> undo;
    try {
        undo.reset(DD_DragUtil::DropObjectToDopeSheet(*drag, nullptr, nullptr, mode, &m_set, *Scene(), *Order(),
            AS_COVisIdx(3, 0), 0, true, false, false, true, width, height, canDrop, noCommand));
    } catch (const DB_Exception&) { }
    EXPECT_FALSE(undo);
    // The ids are compared besides the record, so a level left behind as a live entry shows up
    // directly.
    EXPECT_EQ(LiveIds(), before);
    EXPECT_TRUE(Record() == start);
}

TEST_F(DCDrop, AutoExtensionLengthensAColumnUpToTheDropAndIsUndone)
{
    Scene()->AddLevel(AS_VectorGraphicLevelObj::BuildLevel(UT_String("Other"), 3002));
    AddDrawing(3002, "A", 0, 2);
    const std::unique_ptr<DB_MemFile> memory(
        DD_DragUtil::StoreSelection(Cells(0, 1, 3002), DD_DragMode(false), DD_DropMode()));
    const std::vector<unsigned char> start = Record();
    DD_DropMode mode = DD_DropMode::GetClipBoardDefault();
    mode.m_copy = true;
    mode.m_drawingTiming = true;
    mode.m_autoExtendExposure = true;
    mode.m_writeKind = DD_DropMode::kOverwriteCells;
    // Passing true asks for the caller's mode to be kept, because the test depends on the
    // overwrite kind and the exposure flags set above.
    const std::unique_ptr<DD_DragObject> drag = Read(*memory, mode, true);
    ASSERT_TRUE(drag);
    unsigned width = 0, height = 0;
    bool canDrop = false, noCommand = false;
    std::unique_ptr<UT_Command> undo(DD_DragUtil::DropObjectToDopeSheet(*drag, nullptr, nullptr, mode, &m_set, *Scene(),
        *Order(), Column(kInk), 9, false, false, false, true, width, height, canDrop, noCommand));
    ASSERT_TRUE(undo);
    // The snapshot holds one column and frames 0 and 1, so a drop at frame 9 covers one column by
    // two frames, 9 and 10.
    EXPECT_EQ(width, 1u);
    EXPECT_EQ(height, 2u);
    // The ink column's last drawing now reaches frame 8, the drop follows.
    EXPECT_EQ(Shown(kInk, 12), (Names {"1", "1", "2", "2", "2", "3", "3", "3", "3", "A", "A", ""}));
    // The dropped rectangle becomes the selection.
    const AS_CellIterator& global = AS_GlobalCellIteratorObservable();
    EXPECT_EQ(global.GetTopFrame(), 9);
    EXPECT_EQ(global.GetBottomFrame(), 10);
    delete undo->Execute();
    // Ink ended at frame 5 before the drop. Undo must therefore empty frames 6 to 8, which the
    // extension filled with drawing 3, as well as the dropped frames 9 and 10.
    EXPECT_EQ(Shown(kInk, 12), (Names {"1", "1", "2", "2", "2", "3", "", "", "", "", "", ""}));
}

TEST_F(DCDrop, KeyframeModeOverwriteIsUndoneFromTheFrameBeforeTheDrop)
{
    Scene()->AddLevel(AS_VectorGraphicLevelObj::BuildLevel(UT_String("Other"), 3002));
    AddDrawing(3002, "A", 0, 2);
    const std::unique_ptr<DB_MemFile> memory(
        DD_DragUtil::StoreSelection(Cells(0, 1, 3002), DD_DragMode(false), DD_DropMode()));
    // Eight frames reach past both ends of the drop at frame 3, so a wrong repair of the frames
    // before or after it is noticed too.
    const Names before = Shown(kInk, 8);
    DD_DropMode mode = DD_DropMode::GetClipBoardDefault();
    mode.m_copy = true;
    mode.m_drawingTiming = true;
    mode.m_autoExtendExposure = true;
    mode.m_keyFrameMode = true;
    mode.m_writeKind = DD_DropMode::kOverwriteCells;
    const std::unique_ptr<DD_DragObject> drag = Read(*memory, mode, true);
    ASSERT_TRUE(drag);
    unsigned width = 0, height = 0;
    bool canDrop = false, noCommand = false;
    std::unique_ptr<UT_Command> undo(DD_DragUtil::DropObjectToDopeSheet(*drag, nullptr, nullptr, mode, &m_set, *Scene(),
        *Order(), Column(kInk), 3, false, false, false, true, width, height, canDrop, noCommand));
    ASSERT_TRUE(undo);
    // Frame 3 lies inside the run of drawing 2 on frames 2 to 4, so the drop cuts an existing
    // exposure in two rather than filling empty cells.
    EXPECT_EQ(Shown(kInk, 5)[3], "A");
    delete undo->Execute();
    EXPECT_EQ(Shown(kInk, 8), before);
}

// An insertion onto three columns (new levels come first: Third, Other,
// Ink) whose second column's properties cannot be read: the first column
// already got its rows when the drop stops, the third was never reached.
TEST_F(DCDrop, AnInsertionStoppedHalfWayLeavesTheColumnsItDidNotReach)
{
    Scene()->AddLevel(AS_VectorGraphicLevelObj::BuildLevel(UT_String("Other"), 3002));
    AddDrawing(3002, "A", 0, 2);
    Scene()->AddLevel(AS_VectorGraphicLevelObj::BuildLevel(UT_String("Third"), 3003));
    AddDrawing(3003, "B", 0, 3);
    const std::unique_ptr<DB_MemFile> memory(
        DD_DragUtil::StoreSelection(Cells(0, 1, kInk, 3003), DD_DragMode(false), DD_DropMode()));
    // The whole drop runs first and shows that the data does change the columns. Its undo must be
    // complete, because the stopped drop then starts from the same scene.
    for (const bool broken : {false, true}) {
        SCOPED_TRACE(broken ? "stopped half-way" : "whole");
        DD_DropMode mode;
        mode.m_copy = true;
        const std::unique_ptr<DD_DragObject> drag = Read(*memory, mode);
        ASSERT_TRUE(drag);
        // The rest of the test counts on rows being pushed down, so the mode must still be
        // insertion after Read, which received it by reference.
        ASSERT_EQ(mode.m_writeKind, DD_DropMode::kInsertCells);
        auto* levels = dynamic_cast<DD_DragLevelList*>(drag->GetDragDataObject());
        ASSERT_TRUE(levels && levels->CountLevel() == 3);
        if (broken) {
            // The name and shared part read, the rest is cut short.
            auto* properties = dynamic_cast<DD_DragDataStore*>(levels->GetLevel(1)->GetProperties());
            ASSERT_TRUE(properties);
            const uint32_t kept = properties->GetStoreSize() / 2;
            levels->GetLevel(1)->SetProperties(new DD_DragDataStore(properties->GetBuffer(), kept), true);
        }
        const std::vector<unsigned char> start = Record();
        // All three columns are noted, because one gets rows before the stop, one fails and one is
        // not reached.
        const std::vector<Names> shown {Shown(kInk, 8), Shown(3002, 8), Shown(3003, 8)};
        unsigned width = 0, height = 0;
        bool canDrop = false, noCommand = false;
        std::unique_ptr<UT_Command> undo;
        try {
            // Column 3003 is the leftmost of the three, so the three dragged columns land on
            // Third, Other and Ink in turn.
            undo.reset(DD_DragUtil::DropObjectToDopeSheet(*drag, nullptr, nullptr, mode, &m_set, *Scene(), *Order(),
                Column(3003), 1, false, false, false, true, width, height, canDrop, noCommand));
        } catch (const DB_Exception&) { }
        if (broken) {
            EXPECT_FALSE(undo);
        } else {
            ASSERT_TRUE(undo);
            // Third held B on frames 0 to 2. Two frames of B go in at frame 1, giving 3 + 2 = 5
            // frames of B and an empty frame 5.
            EXPECT_EQ(Shown(3003, 6), (Names {"B", "B", "B", "B", "B", ""}));
            delete undo->Execute();
        }
        // Taking rows out of a column that never received them would pull its drawings up, and
        // this comparison would catch it.
        EXPECT_EQ((std::vector<Names> {Shown(kInk, 8), Shown(3002, 8), Shown(3003, 8)}), shown);
        EXPECT_TRUE(Record() == start);
    }
}

// Properties dropped onto an existing column are kept aside, not applied:
// the column's own loop settings stay as they were, and undo gives back
// the record it had.
TEST_F(DCDrop, ADropOntoAColumnKeepsItsOwnLoopSettings)
{
    Scene()->AddLevel(AS_VectorGraphicLevelObj::BuildLevel(UT_String("Other"), 3002));
    AddDrawing(3002, "A", 0, 2);
    const std::unique_ptr<DB_MemFile> memory(
        DD_DragUtil::StoreSelection(Cells(0, 1, 3002), DD_DragMode(false), DD_DropMode()));
    // Both kinds are cast to int32_t so that the braced list has a single element type, the one
    // assigned to m_writeKind below.
    for (const int32_t kind : {int32_t(DD_DropMode::kInsertCells), int32_t(DD_DropMode::kOverwriteCells)}) {
        SCOPED_TRACE(kind);
        // These preconditions are checked at the start of each round, so the second round also
        // proves that the first left the loop settings alone.
        ASSERT_EQ(Level(kInk).GetLoopType(), AS_PegLevelBase::kLoopCycles);
        ASSERT_EQ(Level(kInk).GetLoopValue(), 1);
        const std::vector<unsigned char> start = Record();
        DD_DropMode mode = DD_DropMode::GetClipBoardDefault();
        mode.m_writeKind = kind;
        const std::unique_ptr<DD_DragObject> drag = Read(*memory, mode, true);
        ASSERT_TRUE(drag);
        unsigned width = 0, height = 0;
        bool canDrop = false, noCommand = false;
        std::unique_ptr<UT_Command> undo(DD_DragUtil::DropObjectToDopeSheet(*drag, nullptr, nullptr, mode, &m_set,
            *Scene(), *Order(), Column(kInk), 1, false, false, false, true, width, height, canDrop, noCommand));
        ASSERT_TRUE(undo);
        // Insertion and overwriting differ in what follows, but both put A on frame 1, where the
        // drop begins. This shows that the drop did take place.
        EXPECT_EQ(Shown(kInk, 3)[1], "A");
        EXPECT_EQ(Level(kInk).GetLoopType(), AS_PegLevelBase::kLoopCycles);
        EXPECT_EQ(Level(kInk).GetLoopValue(), 1);
        delete undo->Execute();
        EXPECT_TRUE(Record() == start);
    }
}

} // namespace
