/*
 * Checks two value types that work together: a range of frames on one track, and an ordered list
 * of rows with such ranges. The list has a read cursor, moved by GetFirstLayer, GetNextLayer and
 * GotoLayer, and GetCells answers for the row under it, so a test places the cursor before it
 * reads a range. The current row is kept apart from that cursor.
 */
#include "TL_Selection.h"

#include <climits>
#include <string>

#include <gtest/gtest.h>

TEST(TimelineCellsSelection, CountZeroMeansTheWholeTrack)
{
    struct Case
    {
        int start;
        int count;
        int frame;
        bool isCell;
        bool included;
    };
    const Case cases[] = {
        {0, 0, 0, false, false},
        {3, 2, 2, true, false},
        {3, 2, 3, true, true},
        {3, 2, 4, true, true},
        {3, 2, 5, true, false},
        {INT_MAX, 1, INT_MAX, true, true},
        {5, -1, 5, false, false},
    };
    // A range is half-open: 3+2 holds frames 3 and 4 but not 2 or 5. With a start of INT_MAX and a
    // count of 1, start plus count would overflow an int, so the end can't be found by that plain
    // sum. A range that is no cell range holds no frame by itself; it is the selection that reads
    // such a row as a whole track.
    for (const Case& c : cases) {
        const TL_CellsSelection cells(c.start, c.count);
        EXPECT_EQ(cells.IsCell(), c.isCell) << c.start << "+" << c.count;
        EXPECT_EQ(cells.IsCellIncluded(c.frame), c.included) << c.start << "+" << c.count << " @" << c.frame;
    }
}

TEST(TimelineSelection, AddingKeepsOrderAndTheFirstRangeOfARow)
{
    TL_Selection selection;
    selection.AddLayer(4, TL_CellsSelection(2, 3));
    selection.AddLayer(1);
    selection.AddLayer(4, TL_CellsSelection(9, 1));
    ASSERT_EQ(selection.GetNumberOfLayers(), 2);
    EXPECT_EQ(selection.GetFirstLayer(), 4);
    EXPECT_EQ(selection.GetCells().GetStartCell(), 2) << "the row added again keeps its first range";
    EXPECT_EQ(selection.GetNextLayer(), 1);
    EXPECT_FALSE(selection.GetCells().IsCell());
    EXPECT_EQ(selection.GetNextLayer(), -1);
    EXPECT_EQ(selection.GetNextLayer(), -1) << "the cursor stays at the end";
    EXPECT_EQ(selection.GetMinLayer(), 1);
    EXPECT_TRUE(selection.HasCellSelected());
    EXPECT_TRUE(selection.IsCellIncluded(1, 500)) << "a whole track holds every frame";
    EXPECT_TRUE(selection.IsCellIncluded(4, 4));
    EXPECT_FALSE(selection.IsCellIncluded(4, 5));
    EXPECT_FALSE(selection.IsCellIncluded(2, 0));
    EXPECT_FALSE(selection.GotoLayer(7));
    EXPECT_TRUE(selection.GotoLayer(4));
    EXPECT_EQ(selection.GetCells().GetNumberOfCells(), 3);
    // An empty selection has no lowest row and gives INT_MAX, so a caller must rule this out
    // before using the result as a row.
    EXPECT_EQ(TL_Selection().GetMinLayer(), INT_MAX);
    EXPECT_EQ(TL_Selection().GetFirstLayer(), -1);
    EXPECT_EQ(TL_Selection(6).GetCurrentSelectedLayer(), -1);
}

TEST(TimelineSelection, AscendOrderMovesRangesWithTheirRowsAndKeepsTheCurrentRow)
{
    TL_Selection selection;
    // The rows go in as 5, 2, 3. Sorting the rows alone would leave row 2 with the range at 50.
    selection.AddLayer(5, TL_CellsSelection(50, 1));
    selection.AddLayer(2);
    selection.AddLayer(3, TL_CellsSelection(30, 2));
    selection.SetCurrentSelectedLayer(5);
    selection.AscendOrder();
    std::string order;
    for (int row = selection.GetFirstLayer(); row >= 0; row = selection.GetNextLayer())
        order += std::to_string(row) + ":" + std::to_string(selection.GetCells().GetStartCell()) + " ";
    EXPECT_EQ(order, "2:0 3:30 5:50 ");
    EXPECT_EQ(selection.GetCurrentSelectedLayer(), 5);
}

TEST(TimelineSelection, CopiesTakeRowsRangesAndCurrentButNotTheCursor)
{
    TL_Selection selection;
    selection.AddLayer(1, TL_CellsSelection(10, 1));
    selection.AddLayer(2, TL_CellsSelection(20, 1));
    selection.SetCurrentSelectedLayer(2);
    // The cursor is moved to the second entry first, so a copy that took it over would read 20 and
    // not 10.
    ASSERT_TRUE(selection.GotoLayer(2));
    const TL_Selection copy(selection);
    EXPECT_EQ(copy.GetCells().GetStartCell(), 10) << "a copy's cursor starts at the first entry";
    EXPECT_EQ(copy.GetCurrentSelectedLayer(), 2);
    TL_Selection assigned;
    assigned.AddLayer(9);
    assigned.GotoLayer(9);
    assigned = selection;
    EXPECT_EQ(assigned.GetNumberOfLayers(), 2);
    EXPECT_EQ(assigned.GetCells().GetStartCell(), 10);
}
