/*
 * Retimes, relabels, copies, cycles and extends the cells of a dope sheet, and checks mainly the
 * names shown frame by frame and a byte record of the scene. The ink column shared by these tests
 * starts as 1 1 2 2 2 3 on frames 0 to 5. Command objects go through Run, while functions that
 * edit the model at once return a reverse command, which File puts into the undo history. Undo
 * must then bring the old state back.
 */
#include "DC_AddRemoveExposure.h"
#include "DC_AdvancedColumnate.h"
#include "DC_ApplyLipsync.h"
#include "DC_CellTestWorld.h"
#include "DC_ChangeASPropertiesCommand.h"
#include "DC_CycleCommand.h"
#include "DC_DuplicateDrawingCmd.h"
#include "DC_ExtendLevels.h"
#include "DC_FrameDeepCopyCmd.h"
#include "DC_ReLabelCellCommand.h"
#include "DC_RestoreTimingCommand.h"
#include "DS_ExtendExposureDlgInterface.h"

#include "AS_CellIteratorObservable.h"
#include "AS_MediaName.h"
#include "AS_PegLevelObj.h"
#include "AS_SoundLevel.h"
#include "GUT_CommandContext.h"

#include <functional>
#include <memory>

namespace {

using Names = std::vector<std::string>;

class DCTimingCommands : public DC_CellTestWorld
{
protected:
    // Files a reverse returned by a function that changed the model at once.
    bool File(UT_Command* reverse)
    {
        // A null reverse is never filed; the false returned makes the caller's assertion fail.
        if (!reverse)
            return false;
        Undo().AddUndo(reverse, UT_String("edit"));
        return true;
    }

    // Do, undo, redo, undo: redo gives back exactly what do gave and undo
    // exactly what was there before.
    void ExpectRedoRepeatsDo(const std::function<bool()>& perform, int32_t level, unsigned frames)
    {
        // Shown covers only some frames of one level, so the whole record is compared too.
        const std::vector<unsigned char> start = Record();
        const Names before = Shown(level, frames);
        // A failed ASSERT_TRUE leaves only this helper; the calling test goes on with its next
        // case.
        ASSERT_TRUE(perform());
        const Names done = Shown(level, frames);
        const std::vector<unsigned char> doneRecord = Record();
        ASSERT_TRUE(Undo().Undo());
        EXPECT_EQ(Shown(level, frames), before);
        EXPECT_TRUE(Record() == start);
        ASSERT_TRUE(Undo().Redo());
        EXPECT_EQ(Shown(level, frames), done);
        EXPECT_TRUE(Record() == doneRecord);
        // This second undo shows that redo left a working reverse behind, and it gives the next
        // case the starting scene again.
        ASSERT_TRUE(Undo().Undo());
        EXPECT_EQ(Shown(level, frames), before);
        EXPECT_TRUE(Record() == start);
    }
};

TEST_F(DCTimingCommands, RedoGivesWhatDoGave)
{
    Scene()->AddLevel(AS_VectorGraphicLevelObj::BuildLevel(UT_String("Long"), 3002));
    // The drawing is held on frames 10 to 15, so frame 12 lies inside its exposure and the 18
    // frames compared reach past its end.
    AddDrawing(3002, "L", 10, 6);
    std::vector<int> none;
    const std::vector<int> lengths {1, 1, 1};
    struct Case {
        const char* name;
        int32_t level;
        std::function<bool()> perform;
    };
    const Case cases[] = {
        {"duplicate inside an exposure", 3002,
            [&] {
                DC_DuplicateDrawingCmd duplicate(&m_set, true, Cells(12, 12, 3002), kScene, AS_COVisIdxCol {Column(3002)});
                return Run(duplicate);
            }},
        {"timing of one length over a range", kInk,
            [&] {
                // Length 1 with an empty list cuts each exposure in frames 0 to 5 to one frame, so
                // 1 1 2 2 2 3 becomes 1 2 3.
                DC_RestoreTimingCommand timing(&m_set, true, false, 1, none, 3, Cells(0, 5), kScene);
                return Run(timing);
            }},
        {"timing replayed from a list", kInk,
            [&] {
                std::vector<int> list = lengths;
                DC_RestoreTimingCommand timing(&m_set, true, false, -1, list, 3, Cells(0, 0), kScene);
                return Run(timing);
            }},
        {"exposure added to a named cell", kInk,
            [&] { return File(DC_AddRemoveExposure(&m_set, true, 2, Cells(3, 3), kScene)); }},
        {"exposure removed", kInk, [&] { return File(DC_AddRemoveExposure(&m_set, true, -2, Cells(2, 2), kScene)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectRedoRepeatsDo(c.perform, c.level, 18);
        Undo().ClearAll();
    }
}

// One new drawing serves all three frames, so 3 drawings become 4: drawing 2 is no longer shown
// but stays in the level. Undo has to remove the new drawing as well as give the cells back.
TEST_F(DCTimingCommands, RelabellingToANewNameMakesOneDrawingShownThrice)
{
    const std::vector<unsigned char> start = Record();
    DC_ReLabelCellCommand relabel(&m_set, true, Cells(2, 4), UT_String("new"), kScene, false);
    ASSERT_TRUE(Run(relabel));
    EXPECT_EQ(Shown(kInk, 6), (Names {"1", "1", "new", "new", "new", "3"}));
    EXPECT_EQ(DrawingCount(kInk), 4u);
    EXPECT_TRUE(Undo().Undo());
    EXPECT_EQ(DrawingCount(kInk), 3u);
    EXPECT_TRUE(Record() == start);
}

// With the last flag on, a selected cell stands for the rest of its exposure: selecting frame 3
// changes 3 and 4, while frame 2 before it keeps its name. An empty name clears the cells but
// keeps their drawings, so the count stays 3.
TEST_F(DCTimingCommands, RelabellingByExposureAndToNothing)
{
    AS_CellIterator at = Cells(3, 3);
    DC_ReLabelCellCommand byExposure(&m_set, true, at, UT_String("1"), kScene, true);
    ASSERT_TRUE(Run(byExposure));
    EXPECT_EQ(Shown(kInk, 6), (Names {"1", "1", "2", "1", "1", "3"}));
    DC_ReLabelCellCommand empty(&m_set, true, Cells(0, 1), UT_String(""), kScene, false);
    ASSERT_TRUE(Run(empty));
    EXPECT_EQ(Shown(kInk, 6), (Names {"", "", "2", "1", "1", "3"}));
    EXPECT_EQ(DrawingCount(kInk), 3u);
}

// Entries are laid over the column from frame 0, one per frame. The unflagged B leaves frame 1
// alone, the flagged empty name clears frame 2, and 3 puts the existing drawing 3 on frame 3.
// Frames 4 and 5 lie past the list and keep their names.
TEST_F(DCTimingCommands, LipSyncWritesFlaggedFramesAndUndoes)
{
    const std::vector<unsigned char> start = Record();
    std::vector<std::pair<bool, UT_String>> frames {
        {true, UT_String("A")}, {false, UT_String("B")}, {true, UT_String("")}, {true, UT_String("3")}};
    DC_ApplyLipsync lipsync(&m_set, true, Cells(0, 0), frames, kScene);
    ASSERT_TRUE(Run(lipsync));
    EXPECT_EQ(Shown(kInk, 6), (Names {"A", "1", "", "3", "2", "3"}));
    EXPECT_TRUE(Undo().Undo());
    EXPECT_TRUE(Record() == start);
}

TEST_F(DCTimingCommands, ColumnateFillsWithAndWithoutPingPong)
{
    AS_MediaName names;
    for (const char* name : {"1", "2", "3"})
        names.AddName(UT_String(name));
    struct Case
    {
        unsigned each;
        unsigned last;
        unsigned pingPong;
        Names expected;
    };
    // With each 2 and last 3, names 1 and 2 are held two frames and name 3 three, which makes 7 of
    // the 10 frames. The list then starts again with 1 1 2, or with ping-pong turns back with 2 2
    // 1.
    const Case cases[] = {
        {2, 3, 0, {"1", "1", "2", "2", "3", "3", "3", "1", "1", "2"}},
        {2, 3, 1, {"1", "1", "2", "2", "3", "3", "3", "2", "2", "1"}},
        // A count of 0 is taken as 1 rather than never ending.
        {0, 0, 0, {"1", "2", "3", "1", "2", "3", "1", "2", "3", "1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.each << " " << c.last << " " << c.pingPong);
        const Names before = Shown(kInk, 12);
        // Ten frames are written into a column of six, so undo must also clear what was added
        // after frame 5.
        UT_Command* reverse = DC_AdvancedColumnate(&m_set, Cells(0, 0), {names}, 0, 0, 0, 2, c.each, c.last, 10,
            c.pingPong, false, GUT_CommandContext(kScene));
        ASSERT_TRUE(File(reverse));
        EXPECT_EQ(Shown(kInk, 10), c.expected);
        EXPECT_TRUE(Undo().Undo());
        EXPECT_EQ(Shown(kInk, 12), before);
        EXPECT_EQ(DrawingCount(kInk), 3u);
    }
    // Inserting moves the old cells down.
    ASSERT_TRUE(File(
        DC_AdvancedColumnate(&m_set, Cells(2, 2), {names}, 0, 2, 0, 2, 1, 1, 2, 0, true, GUT_CommandContext(kScene))));
    // Only the last name, 3, is used here, for two frames from frame 2. The old cells 2 2 2 3 move
    // from frames 2-5 to 4-7, which leaves frame 8 empty.
    EXPECT_EQ(Shown(kInk, 9), (Names {"1", "1", "3", "3", "2", "2", "2", "3", ""}));
}

// Five frames are written from each origin: 3 covers frames 3 to 7, 6 covers 6 to 10, and 8 covers
// 8 to 12 with a gap at 6 and 7. A cell past the end and an empty cell both show an empty name, so
// the record is compared as well.
TEST_F(DCTimingCommands, ColumnatePastTheLevelsEndUndoesToTheSameRecord)
{
    AS_MediaName names;
    for (const char* name : {"1", "2"})
        names.AddName(UT_String(name));
    // The level holds frames 0-5: across its end, from its end, past it;
    // written over and inserted.
    for (const bool insert : {false, true}) {
        for (const int origin : {3, 6, 8}) {
            SCOPED_TRACE(testing::Message() << origin << (insert ? " inserted" : ""));
            const std::vector<unsigned char> start = Record();
            ASSERT_TRUE(File(DC_AdvancedColumnate(
                &m_set, Cells(origin, origin), {names}, 0, 0, 0, 1, 1, 1, 5, 0, insert, GUT_CommandContext(kScene))));
            const Names written = Shown(kInk, 16);
            const std::vector<unsigned char> done = Record();
            EXPECT_TRUE(Undo().Undo());
            EXPECT_TRUE(Record() == start);
            EXPECT_TRUE(Undo().Redo());
            EXPECT_EQ(Shown(kInk, 16), written);
            EXPECT_TRUE(Record() == done);
            EXPECT_TRUE(Undo().Undo());
            EXPECT_TRUE(Record() == start);
        }
    }
}

// Frames 10 and 11 must keep the old drawing, 12 to 15 must share one copy, and frame 16, past the
// exposure, stays empty with id -1.
TEST_F(DCTimingCommands, DuplicatingInsideAnExposureCopiesFromThereOn)
{
    Scene()->AddLevel(AS_VectorGraphicLevelObj::BuildLevel(UT_String("Long"), 3002));
    const DopeSheetDrawingId old = AddDrawing(3002, "L", 10, 6);
    const std::vector<unsigned char> start = Record();
    AS_CellIterator at = Cells(12, 12, 3002);
    DC_DuplicateDrawingCmd duplicate(&m_set, true, at, kScene, AS_COVisIdxCol {Column(3002)});
    ASSERT_TRUE(Run(duplicate));
    AS_DrawingLevelObj& level = Level(3002);
    EXPECT_EQ(level.GetCellDrawingId(10), old);
    EXPECT_EQ(level.GetCellDrawingId(11), old);
    const DopeSheetDrawingId copy = level.GetCellDrawingId(12);
    EXPECT_NE(copy, old);
    for (unsigned frame = 13; frame <= 15; ++frame)
        EXPECT_EQ(level.GetCellDrawingId(frame), copy);
    EXPECT_EQ(level.GetCellDrawingId(16), DopeSheetDrawingId(-1));
    // The copy has content of its own, equal to the old drawing's.
    ASSERT_TRUE(level.GetDrawing(copy)->GetDrawingObj());
    // If both drawings pointed to one content object, an edit of the copy would change the old
    // frames too.
    EXPECT_NE(level.GetDrawing(copy)->GetDrawingObj(), level.GetDrawing(old)->GetDrawingObj());
    EXPECT_TRUE(Undo().Undo());
    EXPECT_TRUE(Record() == start);
}

// Frame 3 lies inside the exposure of 2 on frames 2 to 4. One frame is added after it, which moves
// drawing 3 from frame 5 to 6, and frames 4 and 5 share the fresh copy. The test does not fix the
// copy's name, only that it differs from 2.
TEST_F(DCTimingCommands, FrameDeepCopyGivesTheNewFrameItsOwnDrawing)
{
    const std::vector<unsigned char> start = Record();
    DC_FrameDeepCopyCmd deep(&m_set, true, Cells(3, 3), kScene, AS_COVisIdxCol {Column(kInk)});
    ASSERT_TRUE(Run(deep));
    const Names after = Shown(kInk, 7);
    EXPECT_EQ(after[2], "2");
    EXPECT_EQ(after[3], "2");
    EXPECT_NE(after[4], "2");
    EXPECT_EQ(after[4], after[5]);
    EXPECT_EQ(after[6], "3");
    EXPECT_TRUE(Undo().Undo());
    EXPECT_TRUE(Record() == start);
}

// The count includes the showing already there: the four frames 1 2 2 2 become 12. With 1 in front
// and 3 behind, the column grows from 6 frames to 14.
TEST_F(DCTimingCommands, CycleOfThreeOverFourFramesAddsEight)
{
    const std::vector<unsigned char> start = Record();
    DC_CycleCommand cycle(&m_set, Cells(1, 4), kScene, 3);
    ASSERT_TRUE(Run(cycle));
    const Names block {"1", "2", "2", "2"};
    Names expected {"1"};
    for (int i = 0; i < 3; ++i)
        expected.insert(expected.end(), block.begin(), block.end());
    expected.push_back("3");
    expected.push_back("");
    EXPECT_EQ(Shown(kInk, 15), expected);
    EXPECT_TRUE(Undo().Undo());
    EXPECT_TRUE(Record() == start);
    // Fewer than two showings change nothing and keep the history.
    for (int total : {1, 0, -3}) {
        // The undone cycle is still waiting to be redone, and the final Redo checks that none of
        // these refused runs disturbed it.
        DC_CycleCommand none(&m_set, Cells(1, 4), kScene, total);
        EXPECT_FALSE(Run(none));
        EXPECT_TRUE(none.ChangedNothing());
    }
    EXPECT_TRUE(Undo().Redo());
}

// Holds of 2, 3 and 1 frames all shrink to one, so undo has to remember a separate old length for
// each exposure.
TEST_F(DCTimingCommands, RestoringTimingIsUndoneExposureByExposure)
{
    const std::vector<unsigned char> start = Record();
    std::vector<int> none;
    DC_RestoreTimingCommand timing(&m_set, true, false, 1, none, 3, Cells(0, 5), kScene);
    ASSERT_TRUE(Run(timing));
    EXPECT_EQ(Shown(kInk, 4), (Names {"1", "2", "3", ""}));
    EXPECT_TRUE(Undo().Undo());
    EXPECT_EQ(Shown(kInk, 7), (Names {"1", "1", "2", "2", "2", "3", ""}));
    EXPECT_TRUE(Record() == start);
    // No named cell level: nothing changes.
    Scene()->AddLevel(AS_SoundLevel::BuildLevel(UT_String("Voice"), 3003));
    DC_RestoreTimingCommand onSound(&m_set, true, false, 1, none, 1, Cells(0, 0, 3003), kScene);
    EXPECT_FALSE(Run(onSound));
    EXPECT_TRUE(onSound.ChangedNothing());
}

// The whole hold is resized whichever of its cells is selected: adding 1 at frame 3 makes the hold
// of 2 four frames long, and removing 3 at frame 2 leaves one.
TEST_F(DCTimingCommands, ExposureGrowsANamedCellAndInsertsAnEmptyOne)
{
    ASSERT_TRUE(File(DC_AddRemoveExposure(&m_set, true, 1, Cells(3, 3), kScene)));
    EXPECT_EQ(Shown(kInk, 8), (Names {"1", "1", "2", "2", "2", "2", "3", ""}));
    // This write goes straight to the level and is not filed; the three undos at the end belong to
    // the three filed reverses.
    Level(kInk).SetCellDrawingId(-1, 9, 1);
    // Frame 7 is empty, so another empty cell goes in and the names on frames 0 to 7 stay the
    // same.
    ASSERT_TRUE(File(DC_AddRemoveExposure(&m_set, true, 1, Cells(7, 7), kScene)));
    EXPECT_EQ(Shown(kInk, 8), (Names {"1", "1", "2", "2", "2", "2", "3", ""}));
    ASSERT_TRUE(File(DC_AddRemoveExposure(&m_set, true, -3, Cells(2, 2), kScene)));
    EXPECT_EQ(Shown(kInk, 5), (Names {"1", "1", "2", "3", ""}));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(Undo().Undo());
    EXPECT_EQ(Shown(kInk, 7), (Names {"1", "1", "2", "2", "2", "3", ""}));
}

TEST_F(DCTimingCommands, ChangingTheFrameRateIsUndoneWithTheCameraSize)
{
    const int rate = m_set.GetFrameRate();
    const int width = m_set.GetSceneWidth();
    const int height = m_set.GetSceneHeight();
    DC_ChangeASPropertiesCommand change(&m_set, 24, width * 2, height + 10);
    ASSERT_TRUE(Run(change));
    EXPECT_EQ(m_set.GetFrameRate(), 24);
    EXPECT_EQ(m_set.GetSceneWidth(), width * 2);
    EXPECT_TRUE(Undo().Undo());
    EXPECT_EQ(m_set.GetFrameRate(), rate);
    EXPECT_EQ(m_set.GetSceneWidth(), width);
    EXPECT_EQ(m_set.GetSceneHeight(), height);
}

// Answers the dialog's calls without a window: Exec returns at once, with 1 to accept or 0 to
// cancel. setDialog is given a plain pointer, so the dialog must live until Execute has returned.
class ScriptedExtendDialog : public DS_ExtendExposureDlgInterface
{
public:
    int Exec() override
    {
        ++m_runs;
        return m_answer;
    }
    int Result() const override { return m_answer; }
    void Show() override { }
    void Hide() override { }
    bool IsVisible() override { return false; }
    int GetFrame() override { return m_frame; }
    // The frame suggested by the command overwrites m_frame, so a test that wants another answer
    // must override this.
    void SetFrame(int frame) override { m_frame = frame; }
    void setFirstFrame(int) override { }
    void setMaxValue(unsigned) override { }

    int m_answer = 1;
    int m_frame = 0;
    int m_runs = 0;
};

// Execute is called directly, not through Run, so the test itself owns the reverse. Cancelling
// must give a null reverse and an unchanged record although the dialog did run once.
TEST_F(DCTimingCommands, ExtendingLevelsFollowsTheDialogAndCancelChangesNothing)
{
    const std::vector<unsigned char> start = Record();
    AS_CellIterator& global = AS_GlobalCellIteratorObservable();
    global.SetSelection(5, Column(kInk), 5, Column(kInk));
    global.SetCurrentPos(5, Column(kInk));
    ScriptedExtendDialog dialog;
    dialog.m_answer = 0;
    DC_ExtendLevels cancelled(&m_set, AS_COVisIdxCol {Column(kInk)}, Cells(5, 5));
    cancelled.setDialog(&dialog);
    EXPECT_EQ(cancelled.Execute(), nullptr);
    EXPECT_EQ(dialog.m_runs, 1);
    EXPECT_TRUE(Record() == start);

    // Accepted: the last exposure reaches frame 8 (the dialog's 9).
    dialog.m_answer = 1;
    DC_ExtendLevels extend(&m_set, AS_COVisIdxCol {Column(kInk)}, Cells(5, 5));
    extend.setDialog(&dialog);
    dialog.m_frame = 9;
    std::unique_ptr<UT_Command> reverse;
    {
        // The dialog is told frame 6 first; the user answers 9.
        class Typing : public ScriptedExtendDialog
        {
        public:
            void SetFrame(int) override { }
        } typing;
        typing.m_frame = 9;
        extend.setDialog(&typing);
        // Execute has to run inside this block, since typing is destroyed at its end.
        reverse.reset(extend.Execute());
    }
    ASSERT_TRUE(reverse);
    // Drawing 3 held frame 5 alone; reaching frame 8 makes it four frames long.
    EXPECT_EQ(Shown(kInk, 10), (Names {"1", "1", "2", "2", "2", "3", "3", "3", "3", ""}));
    // Executing a reverse returns a further command that belongs to the caller, so it is deleted
    // at once.
    delete reverse->Execute();
    EXPECT_TRUE(Record() == start);
}

} // namespace

namespace {

// A peg is checked by its duration: 6 + 2 = 8, then 8 - 3 = 5, and two undos lead back to 6.
TEST_F(DCTimingCommands, PegExposureAndExtensionGoThroughThePegUpdate)
{
    Scene()->AddLevel(AS_PegLevelObj::BuildPeg(UT_String("Peg"), 3000, 6));
    auto& peg = dynamic_cast<AS_PegLevelObj&>(*Scene()->GetLevelPtr(3000));
    const std::vector<unsigned char> start = Record();
    ASSERT_TRUE(File(DC_AddRemoveExposure(&m_set, true, 2, Cells(3, 3, 3000), kScene)));
    EXPECT_EQ(peg.GetPegDuration(), 8);
    ASSERT_TRUE(File(DC_AddRemoveExposure(&m_set, true, -3, Cells(1, 1, 3000), kScene)));
    EXPECT_EQ(peg.GetPegDuration(), 5);
    EXPECT_TRUE(Undo().Undo());
    EXPECT_TRUE(Undo().Undo());
    EXPECT_EQ(peg.GetPegDuration(), 6);
    EXPECT_TRUE(Record() == start);

    // Extending to frame 11 (the dialog's 12) makes the peg 12 frames long.
    AS_CellIterator& global = AS_GlobalCellIteratorObservable();
    global.SetSelection(3, Column(3000), 3, Column(3000));
    global.SetCurrentPos(3, Column(3000));
    // Ignoring SetFrame keeps the command's own suggestion from replacing the answer 12.
    class Typing : public DS_ExtendExposureDlgInterface
    {
    public:
        int Exec() override { return 1; }
        int Result() const override { return 1; }
        void Show() override { }
        void Hide() override { }
        bool IsVisible() override { return false; }
        int GetFrame() override { return 12; }
        void SetFrame(int) override { }
        void setFirstFrame(int) override { }
        void setMaxValue(unsigned) override { }
    } typing;
    DC_ExtendLevels extend(&m_set, AS_COVisIdxCol {Column(3000)}, Cells(3, 3, 3000));
    extend.setDialog(&typing);
    std::unique_ptr<UT_Command> reverse(extend.Execute());
    ASSERT_TRUE(reverse);
    EXPECT_EQ(peg.GetPegDuration(), 12);
    delete reverse->Execute();
    EXPECT_EQ(peg.GetPegDuration(), 6);
}

} // namespace

// Relabelling counts 116 plus 10 for each one-letter name, so three names give 146 and one gives
// 126, whether the names come as a list or as a plain string.
TEST_F(DCTimingCommands, RelabelAndLipSyncWeighWhatTheyCarry)
{
    AS_MediaName names;
    for (const char* name : {"a", "b", "c"})
        names.AddName(UT_String(name));
    DC_ReLabelCellCommand relabel(&m_set, true, Cells(0, 0), names, kScene);
    EXPECT_EQ(relabel.GetSize(), 116u + 3 * 10);
    DC_ReLabelCellCommand one(&m_set, true, Cells(0, 0), UT_String("x"), kScene, false);
    EXPECT_EQ(one.GetSize(), 116u + 10);

    // 104, then each frame its name's UTF-16 length and 8.
    std::vector<std::pair<bool, UT_String>> frames {{true, UT_String("ab")}, {false, UT_String()},
        {true, UT_String(u"\u00e9t\u00e9")}};
    DC_ApplyLipsync lipsync(&m_set, true, Cells(0, 0), frames, kScene);
    // The sum is 104 + 10 + 8 + 11 = 133. The unflagged frame still costs 8, and the last name
    // counts as 3 UTF-16 units, not as its 5 UTF-8 bytes.
    EXPECT_EQ(lipsync.GetSize(), 104u + (2 + 8) + (0 + 8) + (3 + 8));
}
