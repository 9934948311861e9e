/*
 * Checks a grid that files strokes under the cells their paths cross. Segment, box and path
 * queries can give records, each a cell with a half-open range of beziers, or the strokes listed
 * in those cells. The early tests pin down which cells a shape touches; the later ones insert,
 * erase and enlarge, and compare the answers with the lists read through GetCell. Unless a box is
 * passed along with the records, an answer goes by cell, so it may hold strokes that the shape
 * itself does not touch.
 */
#include "GR_GeometricHashTable.h"

#include "GR_Segment2d.h"
#include "GR_VectorTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using Records = GR_GeometricHashTable::Records;

GR_Box2d Box(double x0, double y0, double x1, double y1)
{
    GR_Box2d box;
    box.SetPoints(GR_Point2d(x0, y0), GR_Point2d(x1, y1));
    return box;
}

// Keeps order and repeats, so a comparison also fails when a walk visits a cell twice or in
// another order.
std::vector<int> Cells(const Records& records)
{
    std::vector<int> cells;
    for (const auto& r : records)
        cells.push_back(r.cell);
    return cells;
}

// A 4 x 4 grid of 10-unit cells over [-20, 20) in both directions.
GR_GeometricHashTable SmallGrid()
{
    // The cell of a point is column + 4 * row, both counted from -20: (15, 0) has column 3 and row
    // 2, hence cell 11. The cell numbers expected of this grid rest on that.
    return GR_GeometricHashTable(Box(-1, -1, 1, 1), 4, 10.0);
}

TEST(GR_GeometricHashTable, GridGeometry)
{
    GR_GeometricHashTable table = SmallGrid();
    EXPECT_EQ(table.GetBox().m_min, GR_Point2d(-20, -20));
    EXPECT_EQ(table.GetBox().m_max, GR_Point2d(20, 20));
    // The upper edge is open: x = 20 itself would already belong to a fifth column.
    EXPECT_EQ(table.GetBox().m_maxXBoundary, GR_Constants::Open);
    EXPECT_DOUBLE_EQ(table.GetCellWidth(), 10.0);
    EXPECT_DOUBLE_EQ(table.GetCellHeight(), 10.0);
}

TEST(GR_GeometricHashTable, SegmentWalkVisitsEachCrossedCellOnce)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char* name;
        GR_Point2d from;
        GR_Point2d to;
        std::vector<int> cells;
    };
    // A cell owns its lower and left edges but not the upper and right ones. So y = 0 belongs to
    // row 2, and a walk along it gives 8 to 11, never 4 to 7. The rising diagonal steps from 0
    // straight to 5, while the falling one finds the corner (-10, 10) in column 1 and row 3 and so
    // passes 12, 13, 9.
    const std::vector<Case> cases = {
        {"along a row boundary", {-15, 0}, {15, 0}, {8, 9, 10, 11}},
        {"along a row boundary, backwards", {15, 0}, {-15, 0}, {11, 10, 9, 8}},
        {"along a column boundary", {0, -15}, {0, 15}, {2, 6, 10, 14}},
        {"diagonal through corners", {-15, -15}, {15, 15}, {0, 5, 10, 15}},
        {"diagonal through corners, backwards", {15, 15}, {-15, -15}, {15, 10, 5, 0}},
        {"anti-diagonal through corners", {-15, 15}, {15, -15}, {12, 13, 9, 10, 6, 7, 3}},
        {"inside one cell", {1, 1}, {2, 2}, {10}},
        {"a point", {1, 1}, {1, 1}, {10}},
        {"from far outside", {-100, 5}, {100, 5}, {8, 9, 10, 11}},
        {"shallow slope", {-19, -19}, {19, -11}, {0, 1, 2, 3}},
        {"beyond the walk bound", {-1e9, 5}, {1e9, 5}, {}},
        {"between the farthest cells, backwards", {1e300, 5}, {-1e300, 5}, {}},
        {"between the farthest rows, backwards", {5, 1e300}, {5, -1e300}, {}},
        {"non-finite end", {0, 0}, {inf, 0}, {}},
    };
    GR_GeometricHashTable table = SmallGrid();
    for (const Case& c : cases) {
        Records records;
        // A segment whose ends are too far off gives no records even where it would cross the
        // grid, as from -1e9 to 1e9 at y = 5. One from -100 to 100 is still followed, and only its
        // cells inside the grid are reported.
        table.RangeQuery(GR_Segment2d(c.from, c.to), records, 0);
        EXPECT_EQ(Cells(records), c.cells) << c.name;
    }
}

TEST(GR_GeometricHashTable, BoxQueryClampsToTheGrid)
{
    struct Case
    {
        const char* name;
        GR_Box2d box;
        std::vector<int> cells;
    };
    // For the box from -25 to -21 the first column is (-25 + 20) / 10 = -0.5, which has to round
    // down to -1. Cutting it off towards zero would report cell 0 for a box that lies outside.
    const std::vector<Case> cases = {
        {"inside", Box(-5, -5, 5, 5), {5, 6, 9, 10}},
        {"partly outside", Box(-30, -30, -15, -15), {0}},
        {"entirely outside", Box(30, 30, 40, 40), {}},
        {"outside by less than a cell", Box(-25, -25, -21, -21), {}},
        {"empty", GR_Box2d(), {}},
    };
    GR_GeometricHashTable table = SmallGrid();
    for (const Case& c : cases) {
        Records records;
        // The 3 is the bezier the records are to stand for, so each carries the range [3, 4).
        table.RangeQuery(c.box, records, 3);
        EXPECT_EQ(Cells(records), c.cells) << c.name;
        for (const auto& r : records)
            EXPECT_TRUE(r.first == 3 && r.end == 4) << c.name;
    }
}

TEST(GR_GeometricHashTable, ConsecutiveBeziersInOneCellFormOneRange)
{
    GR_GeometricHashTable table = SmallGrid();
    Records records;
    // Beziers 0 and 1 lie in cell 10, and bezier 2 runs from x = 3 to 12, through cells 10 and 11.
    // Cell 10 therefore gets one record [0, 3) instead of three, and cell 11 gets [2, 3).
    table.RangeQuery(grtest::Polyline({{1, 1}, {2, 2}, {3, 1}, {12, 1}}), records);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].cell, 10);
    EXPECT_EQ(records[0].first, 0);
    EXPECT_EQ(records[0].end, 3);
    EXPECT_EQ(records[1].cell, 11);
    EXPECT_EQ(records[1].first, 2);
    EXPECT_EQ(records[1].end, 3);
}

TEST(GR_GeometricHashTable, LargeCurveIsSplitCloseToItself)
{
    // A quarter-circle-like cubic far larger than a cell: the cells it uses
    // must be far fewer than its box's.
    GR_GeometricHashTable table(Box(-1, -1, 1, 1), 128, 1.0);
    GR_BezierPath2d path;
    path.Append(GR_Point2d(-50, 0), true);
    path.Append(GR_Point2d(-50, 27), false);
    path.Append(GR_Point2d(-27, 50), false);
    path.Append(GR_Point2d(0, 50), true);
    Records curve;
    table.RangeQuery(path, curve);
    Records box;
    table.RangeQuery(path.GetBox(), box, 0);
    EXPECT_GT(curve.size(), 0u);
    // The box covers about 51 by 51 cells, some 2,600, so the curve must keep to about 650. Filing
    // it unsplit under its whole box would fail here.
    EXPECT_LT(curve.size() * 4, box.size());
}

// Curves the grid cannot grow to hold, or whose coordinates are too large
// for halving to shrink them, are indexed in a bounded number of pieces.
TEST(GR_GeometricHashTable, CurvesBeyondTheGridsReachAreIndexedInFewPieces)
{
    struct Case
    {
        const char* name;
        GR_Point2d centre;
        double half; // the curve runs from centre - half to centre + half
        bool meetsTheGrid;
    };
    // The first two curves pass through the origin and so meet the grid; the other two are nowhere
    // near it. At 3e38 neighbouring doubles are about 4e22 apart, so in the last row a half-width
    // of 1e23 spans fewer than three steps and midpoints soon stop giving new values.
    const Case cases[] = {
        {"across the range of a float", {0, 0}, 3e38, true},
        {"beyond the grid's growth", {0, 0}, 1e24, true},
        {"far from the grid", {1e30, 1e30}, 1e28, false},
        {"too far out to halve", {3e38, 3e38}, 1e23, false},
    };
    for (const Case& c : cases) {
        // An S through its centre.
        GR_BezierPath2d path;
        const GR_Point2d o = c.centre;
        const double h = c.half;
        path.Append(GR_Point2d(o.m_x - h, o.m_y - h), true);
        path.Append(GR_Point2d(o.m_x + h, o.m_y - h), false);
        path.Append(GR_Point2d(o.m_x - h, o.m_y + h), false);
        path.Append(GR_Point2d(o.m_x + h, o.m_y + h), true);
        GR_GeometricHashTable table(Box(-1, -1, 1, 1), 128, 64.0);
        // The result is left unchecked: the table may be unable to grow far enough for these
        // boxes, and the queries must cope with whatever grid it ends up with.
        table.Enlarge(path.GetBox());
        // Read after Enlarge. It is the natural limit for a path of one bezier, which needs at
        // most one record in each cell.
        const size_t cells = size_t(table.GetRows()) * size_t(table.GetColumns());
        Records exact;
        table.RangeQuery(path, exact);
        Records near;
        table.RangeQuery(path, 1.0, near);
        EXPECT_EQ(!exact.empty(), c.meetsTheGrid) << c.name;
        EXPECT_LE(exact.size(), cells) << c.name;
        EXPECT_LE(near.size(), cells) << c.name;
    }
}

class GR_GeometricHashTableStrokes : public ::testing::Test
{
protected:
    // Makes the stroke in m_layer only; a table knows nothing of it until Insert. The order of the
    // Add calls is the creation order that answers are compared with.
    GR_VectorStroke* Add(std::initializer_list<std::pair<double, double>> points)
    {
        GR_VectorStroke* stroke = grtest::AddStroke(m_layer, grtest::Polyline(points));
        EXPECT_NE(stroke, nullptr);
        return stroke;
    }

    GR_GeometricHashTable::StrokeSet Near(const GR_GeometricHashTable& table, const GR_Box2d& box)
    {
        GR_GeometricHashTable::StrokeSet out;
        table.RangeQuery(box, out);
        return out;
    }

    GR_VectorDrawingObj m_drawing;
    // Built with a pointer to m_drawing, so it must stay declared after it. It is not put into the
    // drawing's tree, as the table needs only the strokes and their layer.
    GR_Layer m_layer {&m_drawing, GR_Layer::kDefault};
};

TEST_F(GR_GeometricHashTableStrokes, InsertEraseAndSetQueries)
{
    GR_GeometricHashTable table = SmallGrid();
    GR_VectorStroke* a = Add({{-15, -15}, {-12, -15}});
    GR_VectorStroke* b = Add({{5, 5}, {15, 15}});
    GR_VectorStroke* never = Add({{1, 1}, {2, 1}});
    table.Insert(a);
    table.Insert(b);
    // A second Insert of the same stroke adds nothing: the count stays at 2.
    table.Insert(b);
    EXPECT_EQ(table.GetNumStrokes(), 2u);
    EXPECT_EQ(Near(table, Box(-20, -20, 19, 19)), (GR_GeometricHashTable::StrokeSet {a, b}));
    // b runs from cell 10 into cell 15, and this box lies within 15.
    EXPECT_EQ(Near(table, Box(11, 11, 12, 12)), (GR_GeometricHashTable::StrokeSet {b}));

    GR_GeometricHashTable::StrokeSet alongPath;
    // At x = -18 the path does not touch a, whose x runs from -15 to -12, but both lie in cell 0,
    // and that is enough.
    table.RangeQuery(grtest::Polyline({{-18, -14}, {-18, -16}}), alongPath);
    EXPECT_EQ(alongPath, (GR_GeometricHashTable::StrokeSet {a}));
    GR_GeometricHashTable::StrokeSet widened;
    // Widened by 16, the path reaches from -21 to 15 in x and from -15 to 17 in y, which takes in
    // cell 0 with a and cell 10 with b.
    table.RangeQuery(grtest::Polyline({{-5, 1}, {-1, 1}}), 16.0, widened);
    EXPECT_EQ(widened, (GR_GeometricHashTable::StrokeSet {a, b}));

    // Erasing a stroke that was not inserted has to leave the count and the other strokes alone.
    table.Erase(never);
    EXPECT_EQ(table.GetNumStrokes(), 2u);
    table.Erase(b);
    EXPECT_FALSE(table.IsIndexed(b));
    EXPECT_EQ(Near(table, Box(-20, -20, 19, 19)), (GR_GeometricHashTable::StrokeSet {a}));
    // The raw lists are read as well, since a query could pass over an entry of b that was left
    // behind.
    for (int cell = 0; cell < 16; ++cell)
        for (auto* r = table.GetCell(cell); r; r = r->next)
            EXPECT_EQ(r->stroke, a) << "cell " << cell;
}

TEST_F(GR_GeometricHashTableStrokes, EnlargeTriplesTheGridAndReindexesEveryStroke)
{
    GR_GeometricHashTable table = SmallGrid();
    std::vector<GR_VectorStroke*> strokes
        = {Add({{-15, -15}, {-12, -15}}), Add({{5, 5}, {15, 15}}), Add({{0, -19}, {0, 19}})};
    for (GR_VectorStroke* s : strokes)
        table.Insert(s);
    GR_VectorStroke* far = Add({{100, 100}, {110, 100}});
    // Insert enlarges the grid by itself when the stroke lies outside it.
    table.Insert(far);
    strokes.push_back(far);
    // 40 -> 120 -> 360: two steps, each tripling the side.
    EXPECT_EQ(table.GetBox().m_min, GR_Point2d(-180, -180));
    EXPECT_DOUBLE_EQ(table.GetCellWidth(), 90.0);
    // The number of cells stays the same and the cells grow instead, which is why the loop below
    // can still stop at 16.
    EXPECT_EQ(table.GetRows(), 4);
    for (GR_VectorStroke* s : strokes) {
        Records fresh;
        table.RangeQuery(s->GetPath(), fresh);
        GR_GeometricHashTable::StrokeSet found = Near(table, s->GetBox());
        EXPECT_TRUE(found.count(s)) << "stroke " << s->GetSequence();
        int linked = 0;
        for (int cell = 0; cell < 16; ++cell)
            for (auto* r = table.GetCell(cell); r; r = r->next)
                linked += r->stroke == s;
        // One list entry for each record the path gives in the new grid. More would mean entries
        // left over from the old cells, fewer a stroke that was only partly filed again.
        EXPECT_EQ(linked, static_cast<int>(fresh.size())) << "stroke " << s->GetSequence();
    }
}

TEST(GR_GeometricHashTable, EnlargeRefusesNonFiniteAndBoundsAbsurdBoxes)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    GR_GeometricHashTable table = SmallGrid();
    EXPECT_FALSE(table.Enlarge(Box(0, 0, inf, 1)));
    EXPECT_FALSE(table.Enlarge(Box(nan, 0, 1, 1)));
    // Both refusals must leave the grid as it was, not half grown.
    EXPECT_EQ(table.GetBox().m_max, GR_Point2d(20, 20));
    // Already inside the grid, which counts as success without any growth.
    EXPECT_TRUE(table.Enlarge(Box(0, 0, 1, 1)));
    // Far beyond what the growth bound reaches: ends, and says so.
    EXPECT_FALSE(table.Enlarge(Box(0, 0, 1e300, 1)));
    // Even after a growth that fell short, the cells must keep a finite size, or later queries
    // could not compute a cell.
    EXPECT_TRUE(std::isfinite(table.GetCellWidth()));
    // An infinite box gives no usable centre; the grid then comes out where that of SmallGrid
    // lies.
    GR_GeometricHashTable fromInfinite(Box(-inf, 0, 1, 1), 4, 10.0);
    EXPECT_EQ(fromInfinite.GetBox().m_min, GR_Point2d(-20, -20));
}

TEST_F(GR_GeometricHashTableStrokes, CrossingCandidatesFollowLayersAndMergeRanges)
{
    GR_GeometricHashTable table = SmallGrid();
    // Beziers 0 and 2 in cell 10, bezier 1 in cell 11: after the merge one
    // candidate per query range.
    GR_VectorStroke* zigzag = Add({{1, 1}, {11, 1}, {2, 2}, {3, 3}});
    GR_Layer other(&m_drawing, GR_Layer::kDefault);
    // Lies in cell 10 just as zigzag does, so only its layer keeps it out of the first answer.
    GR_VectorStroke* elsewhere = grtest::AddStroke(other, grtest::Polyline({{1, 5}, {2, 5}}));
    table.Insert(zigzag);
    table.Insert(elsewhere);

    Records query;
    // The path stays at x = 0.5 between y = 0 and 8, wholly in cell 10, hence the single range
    // expected below.
    table.RangeQuery(grtest::Polyline({{0.5, 0}, {0.5, 8}}), query);
    Records ranges;
    std::set<GR_GeometricHashTable::StrokeIntersection> out;
    GR_GeometricHashTable::LayerSet layers {&m_layer};
    table.RangeQuery(query, ranges, out, layers);
    ASSERT_EQ(ranges.size(), 1u);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out.begin()->stroke, zigzag);
    EXPECT_EQ(out.begin()->first, 0);
    // One candidate with a half-open range over all three beziers, instead of one for each bezier
    // that lies in the cell.
    EXPECT_EQ(out.begin()->end, 3);
    EXPECT_EQ(out.begin()->queryRange, 0);

    // Emptied by hand, so that the 2 counted below come from the second call alone.
    out.clear();
    layers.insert(&other);
    table.RangeQuery(query, ranges, out, layers);
    EXPECT_EQ(out.size(), 2u);
}

// A long query meets the same strokes in cell after cell: each comes back
// once, in creation order, however many cells they share with it.
TEST_F(GR_GeometricHashTableStrokes, LongQueriesGiveEachStrokeOnceInCreationOrder)
{
    // 32 x 32 cells of 10 units over [-160, 160).
    GR_GeometricHashTable table(Box(-1, -1, 1, 1), 32, 10.0);
    std::vector<GR_VectorStroke*> strokes;
    for (int i = 0; i < 150; ++i) {
        // Heights run from -150 to 148 in steps of 2, so that a row of cells holds five strokes.
        const double y = -150.0 + 2.0 * i;
        // Long and short, so that some meet the query in one cell only.
        strokes.push_back(i % 3 == 0 ? Add({{-155, y}, {155, y}}) : Add({{-155, y}, {-154, y + 0.5}}));
    }
    // Inserted out of creation order.
    for (size_t i = strokes.size(); i-- > 0;)
        table.Insert(strokes[i]);

    Records query;
    table.RangeQuery(Box(-159, -159, 159, 159), query, 0);
    std::vector<GR_VectorStroke*> found;
    table.RangeQuery(query, found, GR_GeometricHashTable::LayerSet {&m_layer});
    // Compares order as well as content: the strokes went in backwards, so an answer in order of
    // insertion would fail.
    EXPECT_EQ(found, strokes);

    // A query of one cell (y from -150 to -140) meets few strokes.
    query.clear();
    table.RangeQuery(Box(-156, -150, -153, -147), query, 0);
    // The vector still holds the 150 strokes of the last call, so this overload has to replace its
    // contents. The row holds y = -150, -148, -146, -144 and -142, the first five strokes.
    table.RangeQuery(query, found, GR_GeometricHashTable::LayerSet {&m_layer});
    EXPECT_EQ(found, std::vector<GR_VectorStroke*>(strokes.begin(), strokes.begin() + 5));

    // Along a path, widened or not, as a list or as a set.
    for (const double tolerance : {0.0, 3.0}) {
        // The first leg at y = -151 runs in the lowest row, below all the strokes. Without
        // tolerance the hits come from the second leg, in the last column, which only the long
        // strokes reach: those from y = -150 to 6 in steps of 6, 27 in all.
        const GR_BezierPath2d path = grtest::Polyline({{-158, -151}, {150, -151}, {150, 0}});
        table.RangeQuery(path, tolerance, found);
        GR_GeometricHashTable::StrokeSet set;
        table.RangeQuery(path, tolerance, set);
        EXPECT_EQ(found, std::vector<GR_VectorStroke*>(set.begin(), set.end())) << tolerance;
        EXPECT_GT(found.size(), 20u) << tolerance;
    }

    // Box queries over much of the grid go through the strokes instead of
    // the cells: the answer is the same.
    for (const GR_Box2d& box : {Box(-159, -159, 159, 159), Box(-100, -120, 150, 0), Box(-150, -150, -100, -100),
             Box(140, -150, 150, 150), Box(500, 500, 600, 600)}) {
        query.clear();
        table.RangeQuery(box, query, 0);
        table.RangeQuery(query, found, GR_GeometricHashTable::LayerSet {&m_layer});
        // All strokes are in m_layer, so the layer filter drops nothing and the two routes can be
        // compared directly.
        EXPECT_EQ(Near(table, box), GR_GeometricHashTable::StrokeSet(found.begin(), found.end()))
            << box.m_min.m_x << ", " << box.m_min.m_y;
    }

    // Given a box, the answer keeps only the strokes whose boxes meet it,
    // still in creation order; an empty box keeps them all. The kept boxes
    // follow the strokes through erasures and a regrown grid.
    const auto check = [&](const char* when) {
        query.clear();
        table.RangeQuery(Box(-159, -159, 159, 159), query, 0);
        // Asked anew at each call, so that the expectation follows the erasures and the growth.
        std::vector<GR_VectorStroke*> all;
        table.RangeQuery(query, all, GR_GeometricHashTable::LayerSet {&m_layer});
        for (const GR_Box2d& box :
            {Box(-154.2, -140, -100, -120), Box(-160, -150, -154.5, 160), Box(0, 0, 0, 0), GR_Box2d()}) {
            std::vector<GR_VectorStroke*> expected;
            for (GR_VectorStroke* s : all) {
                const GR_Box2d b = s->GetBox();
                // With strict comparisons, boxes that merely share an edge count as meeting; the
                // table has to draw the line in the same place.
                if (box.IsEmpty()
                    || !(b.m_min.m_x > box.m_max.m_x || box.m_min.m_x > b.m_max.m_x || b.m_min.m_y > box.m_max.m_y
                        || box.m_min.m_y > b.m_max.m_y))
                    expected.push_back(s);
            }
            table.RangeQuery(query, box, found, GR_GeometricHashTable::LayerSet {&m_layer});
            EXPECT_EQ(found, expected) << when << " " << box.m_min.m_x << ", " << box.m_min.m_y;
            EXPECT_LE(found.size(), all.size()) << when;
        }
    };
    check("as inserted");
    for (size_t i = 0; i < strokes.size(); i += 4)
        table.Erase(strokes[i]);
    check("after erasures");
    // The side triples twice, from 320 to 2,880 units, so the cells go from 10 to 90. One cell
    // then holds many strokes that the box has to weed out by their own boxes.
    table.Enlarge(Box(-1000, -1000, 1000, 1000));
    check("after growth");
}

} // namespace

namespace {

// The strokes the cell lists hold for the cells of the records, each once.
GR_GeometricHashTable::StrokeSet FromLists(const GR_GeometricHashTable& table, const Records& records)
{
    // The plain reference for the next test: it reads the lists one entry at a time and takes no
    // short cut. The set drops repeats and puts the strokes in creation order.
    GR_GeometricHashTable::StrokeSet out;
    for (const auto& r : records)
        for (auto* t = table.GetCell(r.cell); t; t = t->next)
            out.insert(t->stroke);
    return out;
}

TEST_F(GR_GeometricHashTableStrokes, AnswersFollowTheCellListsThroughInsertsErasesAndGrowth)
{
    // 8 x 8 cells of 10 units over [-40, 40); strokes erased, inserted out
    // of order, copied onto their own paths and grown out of the grid.
    GR_GeometricHashTable table(Box(-1, -1, 1, 1), 8, 10.0);
    std::vector<GR_VectorStroke*> strokes;
    unsigned state = 12345;
    // For the even ranges used here the result runs from -range / 2 to range / 2 - 1: next(76)
    // gives -38 to 37. Unsigned arithmetic wraps around by rule, so the growing state cannot
    // overflow.
    const auto next = [&](int range) {
        state = state * 1103515245u + 12345u;
        return static_cast<int>((state >> 8) % static_cast<unsigned>(range)) - range / 2;
    };
    for (int i = 0; i < 60; ++i) {
        const double x = next(76), y = next(76);
        // A point can reach 37 + 19 = 56, past the edge of the grid at 40, so inserting may
        // already have to enlarge the table.
        strokes.push_back(Add({{x, y}, {x + next(30), y + next(30)}, {x + next(40), y + next(40)}}));
    }
    // Strokes on the paths of others share the paths' records.
    for (int i = 0; i < 10; ++i)
        strokes.push_back(grtest::AddStroke(m_layer, strokes[static_cast<size_t>(i * 3)]->GetPath()));

    // Tests the table in its present state in two ways: random box and path queries against
    // FromLists, then each list entry against the records its stroke's path gives now.
    const auto check = [&](const std::string& phase) {
        for (int q = 0; q < 40; ++q) {
            const double x = next(90), y = next(90);
            // The added 20 and 15 make up for the lowest values of next(40) and next(30), so the
            // second corner does not fall below the first, though the box may shrink to a point.
            const GR_Box2d box = Box(x, y, x + next(40) + 20, y + next(30) + 15);
            Records records;
            table.RangeQuery(box, records, 0);
            EXPECT_EQ(Near(table, box), FromLists(table, records)) << phase << " box " << q;
            const GR_BezierPath2d path = grtest::Polyline({{x, y}, {x + next(60), y + next(60)}, {-x, y}});
            for (const double tolerance : {0.0, 4.0}) {
                records.clear();
                // Zero goes through the overload without a tolerance, to show that the stroke
                // query treats 0 as no widening.
                if (tolerance > 0.0)
                    table.RangeQuery(path, tolerance, records);
                else
                    table.RangeQuery(path, records);
                std::vector<GR_VectorStroke*> found;
                table.RangeQuery(path, tolerance, found);
                const GR_GeometricHashTable::StrokeSet expected = FromLists(table, records);
                // A list is compared with the order of the set, so creation order is tested along
                // with the content.
                EXPECT_EQ(found, std::vector<GR_VectorStroke*>(expected.begin(), expected.end()))
                    << phase << " path " << q << " tolerance " << tolerance;
            }
        }
        // Every indexed stroke's records are its path's own.
        for (int cell = 0; cell < 64; ++cell)
            for (auto* r = table.GetCell(cell); r; r = r->next) {
                Records own;
                // Worked out in the present grid, so an entry that still carried its cell from
                // before a growth would not be among them.
                table.RangeQuery(r->stroke->GetPath(), own);
                const bool listed = std::any_of(own.begin(), own.end(),
                    [&](const auto& o) { return o.first == r->first && o.end == r->end && o.cell == r->cell; });
                EXPECT_TRUE(listed) << phase << " cell " << cell;
            }
    };

    for (size_t i = strokes.size(); i-- > 0;)
        table.Insert(strokes[i]);
    check("inserted");
    // Strokes 0, 3 and so on up to 27 are the ones whose paths were copied to 60 to 69. Taking
    // them out must leave the copies that stay, such as 61 on the path of 3, in the lists.
    for (size_t i = 0; i < strokes.size(); i += 3)
        table.Erase(strokes[i]);
    check("erased");
    // Puts back every second one of the strokes just erased.
    for (size_t i = 0; i < strokes.size(); i += 6)
        table.Insert(strokes[i]);
    check("inserted again");
    ASSERT_TRUE(table.Enlarge(Box(-100, -100, 100, 100)));
    check("grown");
    // A few strokes erased and put back many times: what they leave behind
    // in the cells is dropped along the way, the others' entries kept.
    for (int round = 0; round < 200; ++round)
        for (size_t i = 0; i < 10; ++i) {
            // Strokes 3 and 9 are not indexed when the first round begins, so their first Erase
            // has nothing to do. After each round all ten are in the table.
            table.Erase(strokes[i]);
            table.Insert(strokes[i]);
        }
    for (size_t i = 1; i < strokes.size(); i += 4)
        table.Erase(strokes[i]);
    check("churned");
}

} // namespace
