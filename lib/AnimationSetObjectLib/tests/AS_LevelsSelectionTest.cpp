/*
 * Pins down AS_LevelsSelection, an ordered set of level indices that carry frame ranges, along
 * with its cursor and its stored form. A selection can be walked in the order of adding, which
 * moves the cursor, or in ascending order from a given index, and the tests check both as well as
 * what a removal does to the cursor. The later tests write records through a CPersistentStore into
 * a DB_MemFile and read them back. A malformed record has to throw DB_Exception and leave the
 * selection as it was.
 */
#include "AS_LevelsSelection.h"
#include "CPersistentStore.h"
#include "CSelection.h"
#include "DB_Exception.h"
#include "DB_MemFile.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Adds the indices in the order given, all with the same frames. The default is an empty frame
// selection, which stands for whole levels in these tests.
AS_LevelsSelection Levels(std::initializer_list<int32_t> indices, AS_FramesSelection frames = {})
{
    AS_LevelsSelection selection;
    for (int32_t index : indices)
        selection.AddLevel(index, frames);
    return selection;
}

} // namespace

TEST(LevelsSelection, KeepsTheOrderOfAddingAndTheFirstRangeOfALevel)
{
    AS_LevelsSelection selection = Levels({5, 2, 7}, AS_FramesSelection(1, 3));
    selection.AddLevel(2, AS_FramesSelection(9, 9));
    EXPECT_EQ(selection.GetNumberOfLevels(), 3);
    EXPECT_EQ(selection.GotoFirstLevel(), 5);
    EXPECT_EQ(selection.GotoNextLevel(), 2);
    EXPECT_EQ(selection.GetFrames(), AS_FramesSelection(1, 3)) << "the first range stays";
    EXPECT_EQ(selection.GotoNextLevel(), 7);
    EXPECT_EQ(selection.GotoNextLevel(), -1);
    // Ascending, whatever the order of adding.
    EXPECT_EQ(selection.GetNextLevel(-1), 2);
    EXPECT_EQ(selection.GetNextLevel(2), 5);
    EXPECT_EQ(selection.GetNextLevel(5), 7);
    EXPECT_EQ(selection.GetNextLevel(7), -1);
    EXPECT_EQ(selection.GetMinLevel(), 2);
    EXPECT_EQ(selection.GetMaxLevel(), 7);
}

TEST(LevelsSelection, RemovingTheLevelUnderTheCursorLeavesTheCursorOnTheNextOne)
{
    AS_LevelsSelection selection = Levels({4, 6, 8});
    ASSERT_TRUE(selection.GotoLevel(6));
    // The cursor is a position: 6 stands at 1 in {4, 6, 8}, and after its removal position 1 holds
    // 8.
    selection.RemoveLevel(6);
    EXPECT_EQ(selection.GetCurrentLevel(), 8);
    // Here the position has to change for the level to stay: 8 moves from 1 to 0 when 4 goes.
    selection.RemoveLevel(4);
    EXPECT_EQ(selection.GetCurrentLevel(), 8) << "removing before the cursor keeps it on its level";
    EXPECT_FALSE(selection.GotoLevel(3));
    EXPECT_EQ(selection.GetCurrentLevel(), 8) << "past the end the first level is current";
}

TEST(LevelsSelection, FramesAndEquality)
{
    const AS_LevelsSelection whole = Levels({1, 2});
    // Without frame ranges the range is 0 and the last frame -1, yet the first frame is 0. A
    // selection without levels answers -1 for the first frame, which tells the two apart.
    EXPECT_EQ(whole.GetRange(), 0);
    EXPECT_EQ(whole.GetMaxFrame(), -1);
    EXPECT_EQ(whole.GetMinFrame(), 0);
    EXPECT_EQ(AS_LevelsSelection().GetMinFrame(), -1);

    AS_LevelsSelection cells = Levels({1}, AS_FramesSelection(3, 4));
    cells.AddLevel(2, AS_FramesSelection(1, 2));
    // A range is a start and a length: level 1 covers 3 to 3 + 4 - 1 = 6 and level 2 covers 1 to
    // 2. Together they span 1 to 6, six frames.
    EXPECT_EQ(cells.GetMinFrame(), 1);
    EXPECT_EQ(cells.GetMaxFrame(), 6);
    EXPECT_EQ(cells.GetRange(), 6);

    EXPECT_FALSE(Levels({1, 2}) == Levels({2, 1})) << "order counts";
    EXPECT_TRUE(Levels({1, 2}) == Levels({1, 2}));

    const AS_FramesSelection range(3, 2);
    EXPECT_EQ(range.GetMaxFrame(), 4);
    // The answer is the start of the range that holds the frame, or -1 outside; the range here is
    // frames 3 and 4.
    EXPECT_EQ(range.GotoRangeIncludingFrame(4), 3);
    EXPECT_EQ(range.GotoRangeIncludingFrame(5), -1);
    EXPECT_EQ(AS_FramesSelection().GetFirstRange(), -1);
    EXPECT_EQ(range.GetNextRange(), -1);
}

TEST(LevelsSelection, RecordReadsBackWithItsCursorAndACellWithItsGroup)
{
    AS_LevelsSelection selection = Levels({5, 2, 7}, AS_FramesSelection(3, 4));
    selection.GotoLevel(2);
    const CSelection cell(9, AS_COVisIdx(AS_COVisIdx::kColumnGroup, 4));
    DB_MemFile memory;
    {
        CPersistentStore out(&memory, true);
        selection.Store(out);
        cell.Store(out);
    }
    CPersistentStore in(&memory, true);
    AS_LevelsSelection read;
    CSelection readCell;
    read.Load(in);
    readCell.Load(in);
    EXPECT_TRUE(read == selection);
    // The stored cursor is a position in the order of adding: level 2 stands at 1 in {5, 2, 7}.
    EXPECT_EQ(read.GetCursor(), 1);
    EXPECT_EQ(readCell, cell);
    EXPECT_EQ(readCell.GetGroup(), AS_COVisIdx::kColumnGroup);
    EXPECT_EQ(in.Remaining(), 0u);
}

TEST(LevelsSelection, MalformedRecordsAreStorageErrorsAndChangeNothing)
{
    using Writer = std::function<void(CPersistentStore&)>;
    struct Case
    {
        std::string name;
        Writer write;
    };
    // The records share one layout: the level count, the level indices, the range count, two
    // numbers per range and the cursor. "A level twice" is thus 2, then 3 and 3, then 2, then 0 1
    // and 0 1, then the cursor -1.
    const std::vector<Case> cases = {
        {"negative level count", [](CPersistentStore& s) { s << int32_t(-1); }},
        {"level count beyond the bytes", [](CPersistentStore& s) { s << int32_t(0x7fffffff) << int32_t(1); }},
        {"range count beyond the bytes",
            [](CPersistentStore& s) { s << int32_t(1) << int32_t(3) << int32_t(0x40000000) << int32_t(0); }},
        {"counts that differ", [](CPersistentStore& s) { s << int32_t(1) << int32_t(3) << int32_t(0) << int32_t(-1); }},
        {"a level twice",
            [](CPersistentStore& s) {
                s << int32_t(2) << int32_t(3) << int32_t(3) << int32_t(2) << int32_t(0) << int32_t(1) << int32_t(0)
                  << int32_t(1) << int32_t(-1);
            }},
        {"cursor outside",
            [](CPersistentStore& s) {
                s << int32_t(1) << int32_t(3) << int32_t(1) << int32_t(0) << int32_t(1) << int32_t(5);
            }},
        {"cut short", [](CPersistentStore& s) { s << int32_t(1) << int32_t(3) << int32_t(1); }},
    };
    for (const Case& c : cases) {
        DB_MemFile memory;
        {
            CPersistentStore out(&memory, true);
            c.write(out);
        }
        CPersistentStore in(&memory, true);
        // Starts with a level of its own, so that a load which clears or fills the selection
        // before it fails would be noticed.
        AS_LevelsSelection selection = Levels({8});
        EXPECT_THROW(selection.Load(in), DB_Exception) << c.name;
        EXPECT_TRUE(selection == Levels({8})) << c.name;
    }
    DB_MemFile memory;
    {
        CPersistentStore out(&memory, true);
        out << int32_t(1) << int32_t(2) << int32_t(7);
    }
    CPersistentStore in(&memory, true);
    CSelection cell;
    EXPECT_THROW(cell.Load(in), DB_Exception) << "a group outside the four";
}
