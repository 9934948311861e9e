/*
 * Checks which dragged columns may land where, then runs the commands that create, remove, add and
 * replace cells. The command tests use the scene of DC_CellTestWorld, whose Ink column shows 1 1 2
 * 2 2 3 on frames 0 to 5, and the expected names follow from that row. Most of them take the
 * scene's bytes with Record, run a command, compare the names shown, then undo and expect the same
 * bytes again.
 */
#include "DC_AddFramesCommand.h"
#include "DC_CellTestWorld.h"
#include "DC_CreateCellsCommand.h"
#include "DC_RemoveCellsCommand.h"
#include "DC_ReplaceCellsCommand.h"

#include "AS_PegLevelObj.h"
#include "AS_SoundLevel.h"
#include "DD_CellItrDragAdapter.h"

namespace {

using Names = std::vector<std::string>;

TEST(DCCanDrop, KindCodesMatchFromTheTargetColumn)
{
    DD_DropMode copy;
    copy.m_copy = true;
    DD_DropMode link;
    link.m_link = true;
    struct Case
    {
        const char* dragged;
        const char* target;
        int at;
        bool allowed;
    };
    // Each column is three letters of the kind string and `at` counts columns, so 1 in "VECSNDVEC"
    // starts at the fourth letter. BMP may land on VEC, SND may not.
    const Case cases[] = {
        {"VECSND", "VECSNDVEC", 0, true},
        {"VECSND", "VECSNDVEC", 1, false}, // the target from there begins with SND
        {"VECSND", "VECSNDVEC", 2, false}, // three characters left for six
        {"BMP", "VEC", 0, true},
        {"BMP", "SNDVEC", 1, true},
        {"BMP", "SNDVEC", 0, false},
        {"SND", "VEC", 0, false},
        {"VEC", "VE", 0, false},
        {"VEC", "VECVEC", 2, false},
        {"VEC", "VECVEC", -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dragged << " onto " << c.target << " at " << c.at);
        EXPECT_EQ(DD_CellItrDragAdapter::CanDrop(copy, c.dragged, c.target, AS_COVisIdx(3, c.at)).IsDrop(), c.allowed);
    }
    EXPECT_FALSE(DD_CellItrDragAdapter::CanDrop(link, "VEC", "VEC").IsDrop());
    // Onto listed columns, side by side in list order.
    EXPECT_TRUE(DD_CellItrDragAdapter::CanDrop(copy, "VECSND", "SNDVECVEC", AS_COVisIdxCol {{3, 2}, {3, 0}}).IsDrop());
    // The list needs a column for each dragged kind, so one entry cannot take VEC and SND. Index 5
    // is past the two columns of "VECVEC".
    EXPECT_FALSE(DD_CellItrDragAdapter::CanDrop(copy, "VECSND", "SNDVECVEC", AS_COVisIdxCol {{3, 2}}).IsDrop());
    EXPECT_FALSE(DD_CellItrDragAdapter::CanDrop(copy, "VEC", "VECVEC", AS_COVisIdxCol {{3, 5}}).IsDrop());
}

class DCCellCommands : public DC_CellTestWorld
{
};

TEST_F(DCCellCommands, CreatingCellsWithDrawingsUndoesCellsThenDrawings)
{
    const std::vector<unsigned char> start = Record();
    DD_DropMode mode;
    DC_CreateCellsCommand create(&m_set, true, 3, true, Cells(1, 1), mode, kScene);
    ASSERT_TRUE(Run(create));
    // Three cells go in at frame 1, so what was on frames 1, 2 and 5 is now on 4, 5 and 8. Each
    // new cell has a drawing of its own, which makes six.
    const Names after = Shown(kInk, 9);
    EXPECT_EQ(after[0], "1");
    EXPECT_EQ(after[4], "1");
    EXPECT_EQ(after[5], "2");
    EXPECT_EQ(after[8], "3");
    EXPECT_EQ(DrawingCount(kInk), 6u);
    for (int frame = 1; frame <= 3; ++frame)
        for (int other = frame + 1; other <= 3; ++other)
            EXPECT_NE(after[size_t(frame)], after[size_t(other)]);
    // One undo has to take back the cells and the new drawings together; a drawing left behind
    // would show in the count.
    EXPECT_TRUE(Undo().Undo());
    EXPECT_EQ(DrawingCount(kInk), 3u);
    EXPECT_TRUE(Record() == start);
    EXPECT_TRUE(Undo().Redo());
    EXPECT_EQ(Shown(kInk, 9), after);
}

TEST_F(DCCellCommands, RemovingCellsIsUndoneAndRedone)
{
    const std::vector<unsigned char> start = Record();
    DD_DropMode mode;
    mode.m_eraseKind = DD_DropMode::kRemoveCells;
    DC_RemoveCellsCommand remove(&m_set, true, Cells(1, 3), mode, kScene, -1);
    EXPECT_EQ(remove.GetSize(), 144u);
    ASSERT_TRUE(Run(remove));
    // Frames 1 to 3 held 1 2 2, and the rest of 1 1 2 2 2 3 closes up to 1 2 3.
    const Names after = Shown(kInk, 6);
    EXPECT_EQ(after, (Names {"1", "2", "3", "", "", ""}));
    EXPECT_TRUE(Undo().Undo());
    EXPECT_TRUE(Record() == start);
    EXPECT_TRUE(Undo().Redo());
    EXPECT_EQ(Shown(kInk, 6), after);
    EXPECT_TRUE(Undo().Undo());
    EXPECT_TRUE(Record() == start);
}

TEST_F(DCCellCommands, RemovingPegCellsOfClonesEditsTheSharedPegOnce)
{
    Scene()->AddLevel(AS_PegLevelObj::BuildPeg(UT_String("Peg"), 3000, 12));
    const DopeSheetLevelId clone = Scene()->CloneLevel(3000, -1, false);
    auto& peg = dynamic_cast<AS_PegLevelObj&>(*Scene()->GetLevelPtr(3000));
    const int before = peg.GetPegDuration();
    const std::vector<unsigned char> start = Record();
    DD_DropMode mode;
    mode.m_eraseKind = DD_DropMode::kRemoveCells;
    DC_RemoveCellsCommand remove(&m_set, true, Cells(0, 1, 3000, clone), mode, kScene, -1);
    ASSERT_TRUE(Run(remove));
    // Frames 0 and 1 are selected in both levels, but these share one peg, so it loses 2 frames
    // and not 4.
    EXPECT_EQ(peg.GetPegDuration(), before - 2);
    EXPECT_TRUE(Undo().Undo());
    EXPECT_EQ(peg.GetPegDuration(), before);
    EXPECT_TRUE(Record() == start);
}

TEST_F(DCCellCommands, AddingFramesMovesEveryLaterCellOfEveryColumn)
{
    Scene()->AddLevel(AS_VectorGraphicLevelObj::BuildLevel(UT_String("Other"), 3002));
    AddDrawing(3002, "A", 0, 7);
    const std::vector<unsigned char> start = Record();
    AS_CellIterator at = Cells(5, 5, kInk, 3002);
    DC_AddFramesCommand add(&m_set, true, 2, 5, at, false, DD_DropMode(), kScene);
    ASSERT_TRUE(Run(add));
    // Two empty frames open at frame 5: Ink's 3 moves from 5 to 7, and the A of frames 5 and 6 in
    // the other column moves to 7 and 8.
    EXPECT_EQ(Shown(kInk, 9), (Names {"1", "1", "2", "2", "2", "", "", "3", ""}));
    EXPECT_EQ(Shown(3002, 10), (Names {"A", "A", "A", "A", "A", "", "", "A", "A", ""}));
    EXPECT_TRUE(Undo().Undo());
    EXPECT_TRUE(Record() == start);
}

TEST_F(DCCellCommands, ReplaceWithInsertWritesOverNothing)
{
    // Write kind 1 erases with kind 2: the cells stay and are written back.
    DD_DropMode mode;
    mode.m_writeKind = DD_DropMode::kInsertCells;
    DC_ReplaceCellsCommand replace(&m_set, true, Cells(2, 4), mode, kScene);
    std::unique_ptr<UT_Command> reverse(replace.Execute());
    ASSERT_TRUE(reverse);
    // The 2 2 2 of frames 2 to 4 stays and goes in once more, which pushes 3 from frame 5 to 8.
    EXPECT_EQ(Shown(kInk, 10), (Names {"1", "1", "2", "2", "2", "2", "2", "2", "3", ""}));
}

} // namespace
