/*
 * Checks how edits of a vector drawing turn into undo commands, and how those commands run,
 * measure themselves and are stored. A listener on the drawing access hears the edits and gives
 * out one command with merged records; executing it changes the drawing and returns the command
 * for the opposite direction. The bracket tests go through the undo manager of the animation set
 * instead, and the storage tests write to a memory file, rewind it and load it again. Drawings are
 * compared as text such as "1:1,2:1", a layer and a count that goes up by one with a change.
 */
#include "DT_DrawingFixture.h"

#include "CPersistentStore.h"
#include "DB_Exception.h"
#include "DB_MemFile.h"
#include "DB_UtilitiesStream.h"
#include "DT_DrawingPivotCommand.h"
#include "DT_UndoRedo.h"
#include "DT_Util.h"
#include "DT_VectorDrawingCommand.h"
#include "UT_ComplexCommand.h"

#include <functional>
#include <memory>
#include <string>

namespace {

using dttest::Describe;
using dttest::Edits;

// Writes the records as text, the event type before the @ and its first position after it. An
// added stroke at 0,2 gives "0@0,2"; further records follow after a space, and a command without
// records gives an empty text.
std::string Records(const DT_VectorDrawingCommand& command)
{
    std::string text;
    for (const DT_VectorDrawingCommand::Info& info : command.GetEvents()) {
        if (!text.empty())
            text += ' ';
        text += std::to_string(info.m_event.m_type) + '@';
        for (size_t i = 0; i < info.m_event.m_positions[0].size(); ++i)
            text += (i ? "," : "") + std::to_string(info.m_event.m_positions[0][i]);
    }
    return text;
}

// The Ink drawing at frame 0 holds layers 1 and 2, one stroke each.
class DTUndoRecording : public DT_ManagerTest
{
protected:
    DTUndoRecording()
    {
        dttest::PutLayer(Drawing(), {0, 0}, 1);
        dttest::PutLayer(Drawing(), {0, 1}, 2);
    }

    GR_VectorDrawingObj& Drawing(unsigned frame = 0)
    {
        // The cast to a reference throws if the drawing is of another kind, so a wrong setup stops
        // the test at once.
        return dynamic_cast<GR_VectorDrawingObj&>(*Level(kInk).GetDrawing(frame)->GetDrawingObj());
    }
    DT_VectorToolContext& Context() { return dynamic_cast<DT_VectorToolContext&>(*m_manager->GetCurrentToolContext()); }
    GR_DrawingAccess& Access() { return SafeCurrentDrawingAccess(Context()); }
    UT_UndoRedoManager& Undo() { return *m_set.GetUndoRedoManager(); }

    // The edits heard by a listener of its own; the command it made.
    std::unique_ptr<DT_VectorDrawingCommand> Record(const std::function<void(Edits&)>& edit)
    {
        // The listener is local, so it is taken off the access before it is destroyed. The result
        // is null when nothing was edited, and otherwise belongs to the caller.
        DT_Util::UndoListener listener;
        Access().AddListener(&listener);
        Edits edits {Access()};
        edit(edits);
        Access().RemoveListener(&listener);
        return std::unique_ptr<DT_VectorDrawingCommand>(listener.Retrieve());
    }
};

TEST_F(DTUndoRecording, EditsBecomeOneReversibleCommand)
{
    struct Case
    {
        const char* name;
        std::function<void(Edits&)> edit;
        const char* records;
        const char* after;
    };
    // In the fourth case layer 3 goes in at 0,2 and layer 4 at 0,3. Erasing index 2 removes layer
    // 3 and layer 4 moves down, so the one record left is the insertion at 0,2. Two changes of a
    // node likewise merge into one record, and a change followed by an erase leaves the erase.
    const Case cases[] = {
        {"nothing", [](Edits&) {}, "", "1:1,2:1"},
        {"a stroke", [](Edits& e) { e.Add(3); }, "0@0,2", "1:1,2:1,3:1"},
        {"changed twice", [](Edits& e) { e.Change(0), e.Change(0); }, "2@0,0", "1:3,2:1"},
        {"inserted then erased", [](Edits& e) { e.Add(3), e.Add(4), e.Erase(2); }, "0@0,2", "1:1,2:1,4:1"},
        {"changed then erased", [](Edits& e) { e.Change(0), e.Erase(0); }, "1@0,0", "2:1"},
        {"moved",
            [](Edits& e) {
                e.m_access.MoveNode({0, 0}, {0, 1});
            },
            "3@0,1", "2:1,1:1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rebuilds the two layers, since the case before left its own content behind.
        Drawing().DeleteGraph();
        dttest::PutLayer(Drawing(), {0, 0}, 1);
        dttest::PutLayer(Drawing(), {0, 1}, 2);

        std::unique_ptr<DT_VectorDrawingCommand> command = Record(c.edit);
        EXPECT_EQ(Describe(Drawing()), c.after);
        if (std::string(c.records).empty()) {
            EXPECT_EQ(command, nullptr);
            continue;
        }
        ASSERT_NE(command, nullptr);
        EXPECT_EQ(Records(*command), c.records);

        // Undo brings back the content from before the edits; redo, built
        // from what the undo recorded, the content after them.
        std::unique_ptr<UT_Command> redo(command->Execute());
        ASSERT_NE(redo, nullptr);
        EXPECT_EQ(Describe(Drawing()), "1:1,2:1");
        std::unique_ptr<UT_Command> undo(redo->Execute());
        ASSERT_NE(undo, nullptr);
        EXPECT_EQ(Describe(Drawing()), c.after);
        // Runs the reverse of the redo as well, to show that a command made by executing another
        // one can be executed in turn.
        std::unique_ptr<UT_Command> again(undo->Execute());
        EXPECT_EQ(Describe(Drawing()), "1:1,2:1");
    }
}

TEST_F(DTUndoRecording, BracketFilesOneStepUnderItsLabel)
{
    Edits edits {Access()};
    // An empty bracket must not leave a step that undoes nothing.
    SafeUndoRedo(Context())->BeginUndo(UT_String("Nothing"));
    SafeUndoRedo(Context())->EndUndo();
    EXPECT_TRUE(Undo().IsUndoListEmpty());

    SafeUndoRedo(Context())->BeginUndo(UT_String("Brush"));
    edits.Add(3);
    edits.Change(0);
    SafeUndoRedo(Context())->EndUndo();
    EXPECT_EQ(Undo().GetUndoLabel(), UT_String("Brush"));

    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(Describe(Drawing()), "1:1,2:1");
    // The list is empty after one undo, so the addition and the change were filed as a single
    // step.
    EXPECT_TRUE(Undo().IsUndoListEmpty());
    ASSERT_TRUE(Undo().Redo());
    EXPECT_EQ(Describe(Drawing()), "1:2,2:1,3:1");
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(Describe(Drawing()), "1:1,2:1");
}

TEST_F(DTUndoRecording, ASecondBeginFilesTheOpenBracketFirst)
{
    Edits edits {Access()};
    DT_UndoRedo* bracket = SafeUndoRedo(Context());
    bracket->BeginUndo(UT_String("First"));
    edits.Add(3);
    // There is no end call for the first bracket. Opening the second one files it, so the addition
    // of layer 3 stays under "First" and layer 4 falls under "Second".
    bracket->BeginUndo(UT_String("Second"));
    edits.Add(4);
    bracket->EndUndo();

    EXPECT_EQ(Undo().GetUndoLabel(), UT_String("Second"));
    ASSERT_TRUE(Undo().Undo());
    // The first undo takes back layer 4 alone; layer 3 goes with the second.
    EXPECT_EQ(Describe(Drawing()), "1:1,2:1,3:1");
    EXPECT_EQ(Undo().GetUndoLabel(), UT_String("First"));
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(Describe(Drawing()), "1:1,2:1");
}

TEST_F(DTUndoRecording, UndoAfterASceneSwitchActsOnTheRecordedSceneAndCell)
{
    Edits edits {Access()};
    SafeUndoRedo(Context())->BeginUndo(UT_String("Brush"));
    edits.Add(3);
    SafeUndoRedo(Context())->EndUndo();

    auto* other = new CDopeSheetObj;
    other->Initialize(2, UT_String("Other"), m_set.GetMainPaletteList());
    m_set.AddDopeSheet(other, -1);
    m_set.SetCurrentDopeSheet(other, CAnimationSetObj::kScene);
    // Makes sure the switch took effect, so that the undo really starts from the other scene.
    ASSERT_EQ(AS_GlobalCellIteratorObservable().GetDopeSheet(), other);

    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(m_set.GetCurrentDopeSheet(), Scene());
    EXPECT_EQ(Describe(Drawing()), "1:1,2:1");
    // The undo also brings back the cell where the edit was made, frame 0 in the Ink column, so
    // the user sees what changed.
    EXPECT_EQ(AS_GlobalCellIteratorObservable().GetCurrentPos(), CSelection(0, Column(kInk)));
    EXPECT_EQ(AS_GlobalCellIteratorObservable().GetCurrentLevelId(), kInk);
}

TEST_F(DTUndoRecording, UndoOfAGoneDrawingChangesNothing)
{
    // The older record names a drawing of a level that is then deleted; the
    // newer one the Ink drawing.
    constexpr int32_t kSketch = 3003;
    Scene()->AddLevel(AS_VectorGraphicLevelObj::BuildLevel(UT_String("Sketch"), kSketch));
    AddDrawing(kSketch, "1", 0, 1);
    auto& sketch = dynamic_cast<GR_VectorDrawingObj&>(*Level(kSketch).GetDrawing(0u)->GetDrawingObj());
    // Back to the Ink cell first, because the access is taken from the tool context of the current
    // drawing.
    MoveTo(0, kInk);
    GR_DrawingAccess& access = Access();

    DT_Util::UndoListener listener;
    access.AddListener(&listener);
    // One listener hears both edits as the access is pointed from one drawing to the other. The
    // records stay apart because they belong to different drawings.
    access.SetCurrentDrawing(&sketch);
    Edits {access}.Add(5);
    access.SetCurrentDrawing(&Drawing());
    Edits {access}.Add(3);
    access.RemoveListener(&listener);
    std::unique_ptr<DT_VectorDrawingCommand> command(listener.Retrieve());
    ASSERT_EQ(command->GetEvents().size(), 2u);
    EXPECT_EQ(command->GetEvents().front().m_key.m_levelId, kSketch);

    Scene()->DeleteLevel(kSketch, false);
    // The Ink record could still be undone, but the command runs as a whole or not at all. Layer 3
    // therefore stays, and there is no reverse command.
    std::unique_ptr<UT_Command> reverse(command->Execute());
    EXPECT_EQ(reverse, nullptr);
    EXPECT_TRUE(command->ChangedNothing());
    EXPECT_EQ(Describe(Drawing()), "1:1,2:1,3:1");

    // Names the deleted drawing by key, to show that the pivot command also leaves things alone
    // when its target is gone.
    AS_DrawingKey key {kScene, kSketch, 1};
    DT_DrawingPivotCommand pivot(kScene, key, true, GR_Point2d(1, 2));
    EXPECT_EQ(pivot.Execute(), nullptr);
    EXPECT_TRUE(pivot.ChangedNothing());
}

TEST_F(DTUndoRecording, PivotCommandSetsAndRestoresThePivot)
{
    AS_DrawingKey key = m_manager->GetCurrentDrawingId();
    DT_DrawingPivotCommand command(kScene, key, true, GR_Point2d(4, 5));
    // Executing sets the pivot and returns a command that holds the state from before, here no
    // pivot with coordinates of zero.
    std::unique_ptr<UT_Command> reverse(command.Execute());
    ASSERT_NE(reverse, nullptr);
    EXPECT_TRUE(Drawing().HasPivot());
    EXPECT_EQ(Drawing().GetPivotX(), 4.0);
    std::unique_ptr<UT_Command> again(reverse->Execute());
    EXPECT_FALSE(Drawing().HasPivot());
    EXPECT_EQ(Drawing().GetPivotY(), 0.0);
    EXPECT_EQ(command.GetSize(), 16u);
}

TEST_F(DTUndoRecording, SizeCountsRecordsAndStoredNodes)
{
    // Two stored records, the second keeping a node of 1,000 bytes.
    DB_MemFile file;
    {
        // The inner scope ends the writing store before the file is rewound for reading.
        CPersistentStore store(file, true);
        store << false << false << AS_DopeSheetId(kScene) << uint32_t(2);
        DB_MemFile node;
        const std::vector<unsigned char> bytes(1000, 7);
        node.Write(bytes.data(), uint32_t(bytes.size()));
        for (int i = 0; i < 2; ++i) {
            // The values follow the order in which the command loads a record, so a change to the
            // stored form has to be made here as well.
            store << int32_t(kScene) << int32_t(kInk) << int32_t(1) << uint32_t(i == 0 ? 0 : 1);
            store << UT_NodePosition {0, 0} << UT_NodePosition();
            store.StoreRegisteredObj(i == 0 ? nullptr : &node);
            AS_LevelsSelection().Store(store);
            CSelection().Store(store);
        }
    }
    file.Reset();
    DT_VectorDrawingCommand command;
    CPersistentStore store(file, true);
    ASSERT_TRUE(command.Load(store));
    // The first record has no node and adds its own size alone; the second adds its size plus the
    // 1,000 bytes of the node.
    EXPECT_EQ(command.GetSize(), 2 * sizeof(DT_VectorDrawingCommand::Info) + 1000);
}

TEST_F(DTUndoRecording, StoredCommandsRoundTrip)
{
    std::unique_ptr<DT_VectorDrawingCommand> a = Record([](Edits& e) { e.Add(3); });
    std::unique_ptr<DT_VectorDrawingCommand> b = Record([](Edits& e) { e.Change(0); });
    // The store lives inside the lambda, so it is gone before the caller looks at the length of
    // the file or reads it back.
    auto write = [](const UT_Command* command, DB_MemFile& file) {
        CPersistentStore store(file, true);
        return DT_Util::StoreCommand(store, command);
    };
    auto read = [](DB_MemFile& file) {
        file.Reset();
        CPersistentStore store(file, true);
        return std::unique_ptr<UT_Command>(DT_Util::LoadCommand(store));
    };

    // No command: the single tag 0.
    DB_MemFile none;
    EXPECT_TRUE(write(nullptr, none));
    EXPECT_EQ(none.GetLength(), 4u);
    EXPECT_EQ(read(none), nullptr);

    // A group of one child reads back as that child, an empty group as none.
    UT_ComplexCommand one;
    // The group takes over the command, and the pointer it came from is empty afterwards.
    one.AddCommand(a.release());
    DB_MemFile single;
    EXPECT_TRUE(write(&one, single));
    std::unique_ptr<UT_Command> child = read(single);
    auto* loaded = dynamic_cast<DT_VectorDrawingCommand*>(child.get());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(Records(*loaded), "0@0,2");
    UT_ComplexCommand empty;
    DB_MemFile nothing;
    EXPECT_TRUE(write(&empty, nothing));
    EXPECT_EQ(read(nothing), nullptr);

    // A group of two stays a group with the records and snapshots.
    UT_ComplexCommand two;
    // This child has already been through a file once, so the group stores a loaded command next
    // to a freshly recorded one.
    two.AddCommand(child.release());
    two.AddCommand(b.release());
    DB_MemFile pair;
    EXPECT_TRUE(write(&two, pair));
    std::unique_ptr<UT_Command> group = read(pair);
    auto* complex = dynamic_cast<UT_ComplexCommand*>(group.get());
    ASSERT_NE(complex, nullptr);
    ASSERT_EQ(complex->GetCommandCount(), 2u);
    // Index 1 is the command added second, so the order within the group survives storing.
    EXPECT_EQ(Records(dynamic_cast<const DT_VectorDrawingCommand&>(*complex->GetCommand(1))), "2@0,0");

    // Another kind of command is refused and writes nothing.
    AS_DrawingKey key;
    DT_DrawingPivotCommand pivot(kScene, key, true, GR_Point2d());
    DB_MemFile refused;
    // The empty file shows that the kind is checked before the first byte is written.
    EXPECT_FALSE(write(&pivot, refused));
    EXPECT_EQ(refused.GetLength(), 0u);
}

TEST_F(DTUndoRecording, DamagedStoredCommandsAreStorageErrors)
{
    // Writes the given words as raw stored data, rewinds and tries to load a command from them. A
    // command that did load would be destroyed at once.
    auto load = [](std::initializer_list<int32_t> words) {
        DB_MemFile file;
        {
            CPersistentStore store(file, true);
            for (int32_t word : words)
                store << word;
        }
        file.Reset();
        CPersistentStore store(file, true);
        std::unique_ptr<UT_Command>(DT_Util::LoadCommand(store));
    };
    // A negative group, a group far larger than the bytes left, a drawing
    // command claiming a million records.
    EXPECT_THROW(load({-3}), DB_Exception);
    // The claimed size is followed by just two more words, so it has to be refused as a storage
    // error and not end in a huge allocation.
    EXPECT_THROW(load({2000000000, 0, 0}), DB_Exception);
    EXPECT_THROW(load({1, 0, 1, 1000000}), DB_Exception);
}

} // namespace
