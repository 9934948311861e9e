/*
 * Checks the commands that act on whole drawings (remove, clear, lock, rename) and those that
 * write notes. The fixture has a level and its clone over the same drawings, so a command started
 * from one cell can be seen to reach the cells of both. Tests run a command, look at the levels
 * and at the kinds of notice gathered in m_recorder, then step through undo and often redo.
 * Drawing content is compared as stored bytes, since the object may be gone in between.
 */
#include "DC_ClearDrawingCommand.h"
#include "DC_LockDrawingCommand.h"
#include "DC_RemoveDrawingCommand.h"
#include "DC_TestWorld.h"

#include "AS_CellIteratorObservable.h"
#include "AS_DopeSheetDrawingObj.h"
#include "AS_SPCompositionOrder.h"
#include "AS_SoundLevel.h"
#include "AS_VectorGraphicLevelObj.h"
#include "CPersistentStore.h"
#include "DB_MemFile.h"
#include "GR_VectorDrawingObj.h"

#include <algorithm>

namespace {

constexpr int32_t kInk = 3001;

// A drawing level whose drawing 1 shows in cells 1 to 4, a clone of it
// showing the same drawing in cells 1 to 4, and a second drawing in cell 5.
class DCDrawingCommands : public DC_TestWorld
{
protected:
    DCDrawingCommands()
    {
        Scene()->AddLevel(AS_VectorGraphicLevelObj::BuildLevel(UT_String("Ink"), kInk));
        m_clone = Scene()->CloneLevel(kInk, -1, false);
        // Both levels use the drawings made here through Ink, but each has cells of its own, so
        // the clone's cells are filled separately below.
        m_first = Ink().CreateDrawing();
        m_second = Ink().CreateDrawing();
        Ink().SetCellDrawingId(m_first, 1, 4);
        Ink().SetCellDrawingId(m_second, 5, 1);
        Level(m_clone).SetCellDrawingId(m_first, 1, 4);
        for (DopeSheetDrawingId id : {m_first, m_second}) {
            auto* content = new GR_VectorDrawingObj;
            // The id in the pivot makes the two contents differ in their bytes, so swapped content
            // would be noticed.
            content->SetPivot(double(id), 2.0);
            Ink().GetDrawing(id)->SetDrawingObj(content);
        }
    }
    AS_VectorGraphicLevelObj& Level(int32_t id)
    {
        return dynamic_cast<AS_VectorGraphicLevelObj&>(*Scene()->GetLevelPtr(id));
    }
    AS_VectorGraphicLevelObj& Ink() { return Level(kInk); }
    // Frames top to bottom of one column (the ink column by default).
    AS_CellIterator Cells(int top, int bottom, int32_t level = kInk)
    {
        AS_SPCompositionOrder* order = Scene()->GetSPCompositionOrder();
        const AS_COVisIdx column = order->GetVisIdxFromLevelId(3, level);
        AS_CellIterator it(Scene(), order);
        it.SetSelection(top, column, bottom, column);
        it.SetCurrentPos(top, column);
        return it;
    }
    std::vector<int32_t> Column(int32_t level)
    {
        std::vector<int32_t> ids;
        for (unsigned frame = 0; frame < 7; ++frame)
            ids.push_back(Level(level).GetCellDrawingId(frame));
        return ids;
    }
    std::vector<unsigned char> Content(DopeSheetDrawingId id)
    {
        DB_MemFile file;
        AS_DopeSheetDrawingObj* drawing = Ink().GetDrawing(id);
        if (drawing && drawing->GetDrawingObj()) {
            // The store ends with this block, before the buffer is read. A drawing that is missing
            // or has no content gives an empty result.
            CPersistentStore store(&file, true);
            store.StoreObject(drawing->GetDrawingObj());
        }
        return std::vector<unsigned char>(file.GetBuffer(), file.GetBuffer() + file.GetLength());
    }

    DopeSheetLevelId m_clone;
    DopeSheetDrawingId m_first = -1;
    DopeSheetDrawingId m_second = -1;
};

TEST_F(DCDrawingCommands, SelectionHoldsEachDrawingOnceWithEveryCellOfEveryClone)
{
    DC_DrawingSelection selection;
    selection.BuildSelectionFromIterator(Cells(1, 3), true);
    ASSERT_EQ(selection.Size(), 1u);
    const std::vector<DC_DrawingSelection::CellInfo> cells(selection.BeginCell(), selection.EndCell());
    // Cells 1 to 3 show only the first drawing. It is listed once, with its four cells in Ink and
    // four in the clone, also those outside the selection.
    EXPECT_EQ(cells.size(), 8u);
    // The key names the data shared by the clones and not the level that was selected.
    EXPECT_EQ(selection.BeginDrawing()->m_key.m_levelId, Ink().GetCommonLevelId());

    DB_MemFile file;
    {
        CPersistentStore store(&file, true);
        store << selection;
    }
    // The file is written in a block of its own and reset before it is read back into a fresh
    // selection.
    file.Reset();
    DC_DrawingSelection read;
    CPersistentStore store(&file, true);
    store >> read;
    ASSERT_EQ(read.Size(), 1u);
    EXPECT_EQ(read.BeginDrawing()->m_key, selection.BeginDrawing()->m_key);
    EXPECT_EQ(std::vector<DC_DrawingSelection::CellInfo>(read.BeginCell(), read.EndCell()), cells);
}

TEST_F(DCDrawingCommands, RemovalEmptiesAllEightCellsAndUndoRedoAlternate)
{
    const auto ink = Column(kInk), clone = Column(m_clone);
    const auto content = Content(m_first);
    // One selected cell is enough: the drawing itself goes, and with it all cells that show it.
    // Frame 5 of Ink keeps the second drawing.
    DC_RemoveDrawingCommand remove(&m_set, true, Cells(2, 2), kScene);
    ASSERT_TRUE(Run(remove));
    EXPECT_EQ(Ink().GetDrawing(m_first), nullptr);
    EXPECT_EQ(Column(kInk), (std::vector<int32_t> {-1, -1, -1, -1, -1, m_second, -1}));
    EXPECT_EQ(Column(m_clone), std::vector<int32_t>(7, -1));
    // The order matters to observers: the two notices sent ahead come while the removal is still
    // to happen, and the cells are reported last.
    const std::vector<int> kinds {AS_DopeSheetUpdateData::kDrawingAboutToBeRemoved,
        AS_DopeSheetUpdateData::kDrawingAboutToBeDeleted, AS_DopeSheetUpdateData::kDrawingsDeleted,
        AS_DopeSheetUpdateData::kCellsChanged};
    EXPECT_EQ(m_recorder.m_kinds, kinds);
    // The second round undoes what the first one redid, which shows that redo leaves a working way
    // back.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(Undo().Undo());
        EXPECT_EQ(Column(kInk), ink);
        EXPECT_EQ(Column(m_clone), clone);
        EXPECT_EQ(Content(m_first), content);
        ASSERT_TRUE(Undo().Redo());
        EXPECT_EQ(Column(m_clone), std::vector<int32_t>(7, -1));
        EXPECT_EQ(Ink().GetDrawing(m_first), nullptr);
    }
}

TEST_F(DCDrawingCommands, ClearKeepsTheDrawingAndUndoGivesItsContentBackExactly)
{
    const auto first = Content(m_first), second = Content(m_second);
    // Frames 3 to 5 cover both drawings. Their cells go on showing them, and only the content
    // becomes null.
    DC_ClearDrawingCommand clear(&m_set, true, Cells(3, 5), kScene);
    ASSERT_TRUE(Run(clear));
    ASSERT_NE(Ink().GetDrawing(m_first), nullptr);
    EXPECT_EQ(Ink().GetDrawing(m_first)->GetDrawingObj(), nullptr);
    EXPECT_EQ(Ink().GetDrawing(m_second)->GetDrawingObj(), nullptr);
    EXPECT_EQ(Ink().GetCellDrawingId(2), m_first);
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(Undo().Undo());
        EXPECT_EQ(Content(m_first), first);
        EXPECT_EQ(Content(m_second), second);
        ASSERT_TRUE(Undo().Redo());
        EXPECT_EQ(Ink().GetDrawing(m_second)->GetDrawingObj(), nullptr);
    }
}

TEST_F(DCDrawingCommands, NothingToClearOrRemoveKeepsTheHistory)
{
    // A real clear comes first so that the history holds an entry; the last check then shows that
    // the two commands without effect did not drop it.
    DC_ClearDrawingCommand clear(&m_set, true, Cells(1, 1), kScene);
    ASSERT_TRUE(Run(clear));
    m_recorder.Clear();
    // Frame 6 shows nothing; a removal whose drawing vanished meanwhile.
    DC_ClearDrawingCommand empty(&m_set, true, Cells(6, 6), kScene);
    DC_RemoveDrawingCommand vanished(&m_set, true, Cells(5, 5), kScene);
    // Deleted after the command was built, so the command finds its drawing gone only when it
    // runs.
    Ink().DeleteDrawing(m_second);
    for (UT_Command* command : std::initializer_list<UT_Command*> {&empty, &vanished}) {
        EXPECT_FALSE(Run(*command));
        EXPECT_TRUE(command->ChangedNothing());
    }
    EXPECT_TRUE(m_recorder.m_kinds.empty());
    EXPECT_FALSE(Undo().IsUndoListEmpty());
}

TEST_F(DCDrawingCommands, LockingSendsOneNoticeAndUndoUnlocksEveryDrawing)
{
    DC_LockDrawingCommand lock(&m_set, true, true, Cells(1, 5), kScene);
    ASSERT_TRUE(Run(lock));
    EXPECT_TRUE(Ink().GetDrawing(m_first)->IsDrawingLocked());
    EXPECT_TRUE(Ink().GetDrawing(m_second)->IsDrawingLocked());
    // Five cells and two drawings, but a single notice.
    EXPECT_EQ(m_recorder.m_kinds, std::vector<int> {AS_DopeSheetUpdateData::kDrawingLockChanged});
    ASSERT_TRUE(Undo().Undo());
    EXPECT_FALSE(Ink().GetDrawing(m_first)->IsDrawingLocked());
    EXPECT_FALSE(Ink().GetDrawing(m_second)->IsDrawingLocked());
}

TEST_F(DCDrawingCommands, DrawingRenameUndoesAndNamesTheSharedData)
{
    class KeyRecorder : public AS_DopeSheetObserverInterface
    {
    public:
        // Keeps the level id of the latest notice only.
        void OnUpdateDopeSheetObj(const AS_DopeSheetUpdateData& data) override { m_level = data.m_key.m_levelId; }
        int32_t m_level = -1;
    } keys;
    m_set.GetDopeSheetNotifProxy().AddObserver(&keys);
    const UT_String before = Ink().GetDrawing(m_first)->GetNameSuffix();
    // The rename is given the clone's id, yet the new name is read through Ink and the notice
    // carries the id of the shared data.
    DC_RenameDrawingCommand rename(&m_set, true, kScene, m_clone, m_first, UT_String("Smile"), Cells(1, 1), kScene);
    ASSERT_TRUE(Run(rename));
    EXPECT_EQ(Ink().GetDrawing(m_first)->GetNameSuffix(), UT_String("Smile"));
    EXPECT_EQ(keys.m_level, Ink().GetCommonLevelId());
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(Ink().GetDrawing(m_first)->GetNameSuffix(), before);
    // The observer is a local object, so it is taken off the list before it goes out of scope.
    m_set.GetDopeSheetNotifProxy().RemoveObserver(&keys);

    // No drawing has the id 4242, so the command reports that it changed nothing.
    DC_RenameDrawingCommand gone(&m_set, true, kScene, kInk, 4242, UT_String("X"), Cells(1, 1), kScene);
    EXPECT_FALSE(Run(gone));
    EXPECT_TRUE(gone.ChangedNothing());
}

TEST_F(DCDrawingCommands, NotesOfCellsAndLevelsUndo)
{
    DC_ModifyCellNoteCommand note(&m_set, UT_String("look left"), Cells(2, 2), kScene);
    ASSERT_TRUE(Run(note));
    EXPECT_EQ(Ink().GetCellAnnotation(2), UT_String("look left"));
    DC_ModifyElementNoteCommand level(&m_set, UT_String("hero"), kInk, kScene);
    ASSERT_TRUE(Run(level));
    EXPECT_EQ(Ink().GetAnnotation(), UT_String("hero"));
    const std::vector<int> kinds {
        AS_DopeSheetUpdateData::kCellNoteChanged, AS_DopeSheetUpdateData::kElementNoteChanged};
    EXPECT_EQ(m_recorder.m_kinds, kinds);
    // Each note was a step of its own, so two undos are needed, and the level's note goes first.
    ASSERT_TRUE(Undo().Undo());
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(Ink().GetCellAnnotation(2), UT_String());
    EXPECT_EQ(Ink().GetAnnotation(), UT_String());

    // A note on a sound column changes nothing and gives an empty note back.
    const int32_t voice = 3100;
    Scene()->AddLevel(AS_SoundLevel::BuildLevel(UT_String("Voice"), voice));
    AS_CellIterator sound = Cells(0, 0, voice);
    ASSERT_EQ(sound.GetCurrentSoundLevelPtr(), Scene()->GetLevelPtr(voice));
    m_recorder.Clear();
    DC_ModifyCellNoteCommand onSound(&m_set, UT_String("x"), sound, kScene);
    // Execute is called directly because the reverse command itself is wanted: it must exist even
    // though no notice was sent.
    std::unique_ptr<UT_Command> reverse(onSound.Execute());
    ASSERT_NE(reverse, nullptr);
    EXPECT_TRUE(m_recorder.m_kinds.empty());
}

} // namespace
