// The end of a batch: strokes cut at their crossings, redundant strokes
// cleaned up, and one fill per face.

#include "GR_Color.h"
#include "GR_Component.h"
#include "GR_Contour.h"
#include "GR_DrawingAccess.h"
#include "GR_LayerNode.h"
#include "GR_VectorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using Color = UT_SharedPtr<GR_Color>;

// Each call makes a new GR_Color, so two calls with the same id give different references. Tests
// that compare by Get() ask for the same object, while tests that compare GetColorID() ask only
// for the same id.
Color MakeColor(int id)
{
    return Color(new GR_Color(CM_ColorId_t(id)));
}

// The defaults give a kType2 line with both side colours empty, so a test that is only about
// geometry passes nothing but the path. An empty colour stands for a side without fill.
GR_StrokeData StrokeData(const GR_BezierPath2d& path, GR_LineStyle::LineType type = GR_LineStyle::kType2,
    const Color& side0 = Color(), const Color& side1 = Color())
{
    GR_StrokeData data = grtest::Data(path);
    data.m_lineStyle = GR_LineStyle(type, CM_ColorId_t(0), 1.0f);
    data.m_color0 = side0;
    data.m_color1 = side1;
    return data;
}

// A counter-clockwise square: side 0 faces its inside.
GR_BezierPath2d Square(double x, double y, double size)
{
    // The first point is repeated at the end, which closes the outline: Square(5, 2, 10) runs (5,
    // 2), (15, 2), (15, 12), (5, 12), (5, 2). The stroke's head and tail therefore coincide.
    // Reversing the path puts side 0 on the outside, so its colours have to be swapped as well.
    return grtest::Polyline({{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}, {x, y}});
}

// Every crossing of two strokes of the layer, or of a stroke with itself,
// that is not where both meet at their ends.
std::vector<std::string> Crossings(const GR_Layer& layer)
{
    std::vector<std::string> out;
    std::vector<GR_Segment2d::Intersection> list;
    // A path's parameter runs from 0 at its head to the number of on-curve points less one at its
    // tail, so a two-point line ends at 1 and a middle point of a polyline has a whole-numbered
    // parameter that still counts as inside. The comparison is exact: a cut that misses the
    // stroke's end by a rounding error is reported as a crossing.
    const auto inside = [](double t, const GR_BezierPath2d& p) {
        return t != 0.0 && t != static_cast<double>(p.GetNumPointsOnCurve()) - 1.0;
    };
    const std::vector<GR_VectorStroke*> strokes(layer.begin(), layer.end());
    for (size_t i = 0; i < strokes.size(); ++i) {
        const GR_BezierPath2d& a = strokes[i]->GetPath();
        list.clear();
        a.GetIntersections(false, list);
        // One inside parameter is enough to report, so a stroke ending on the middle of another
        // counts as well as a true crossing. Only a meeting where both parameters are ends stays
        // silent.
        for (const auto& c : list)
            if (inside(c.m_first.m_parameter, a) || inside(c.m_second.m_parameter, a))
                out.push_back("self " + std::to_string(i));
        // Starting at i + 1 looks at each pair once and leaves a stroke against itself to the loop
        // above. The numbers in the text are positions in the layer's order, meant for reading a
        // failed comparison.
        for (size_t j = i + 1; j < strokes.size(); ++j) {
            const GR_BezierPath2d& b = strokes[j]->GetPath();
            list.clear();
            a.GetIntersections(b, false, list);
            for (const auto& c : list)
                if (inside(c.m_first.m_parameter, a) || inside(c.m_second.m_parameter, b))
                    out.push_back(std::to_string(i) + " x " + std::to_string(j) + " at ("
                        + std::to_string(c.m_first.m_point.m_x) + ", " + std::to_string(c.m_first.m_point.m_y) + ")");
        }
    }
    return out;
}

// Each test gets a fresh drawing and a fresh access object. The access starts without a drawing,
// so a test must call SetCurrentDrawing, directly or through Batch, before it uses it. Strokes
// placed with Put are the state before the edit; what happens in Batch is the edit under test.
class GRStrokeSplit : public ::testing::Test
{
protected:
    // A new layer on top.
    GR_Layer* AddLayer()
    {
        // The layer count is the index just past the topmost layer, which puts the new node above
        // those already there: the first call inserts at 0, the second at 1.
        auto* node = new GR_LayerNode(new GR_Layer(&m_drawing, GR_Layer::kDefault));
        EXPECT_TRUE(m_drawing.InsertNodeAt({0, m_drawing.GetLayerCount()}, *node));
        return node->m_layer;
    }

    // Straight into the layer, outside any batch.
    GR_VectorStroke* Put(GR_Layer* layer, const GR_StrokeData& data)
    {
        // Insert takes data it may change, so the caller's const data is copied first. The last
        // stroke of the layer is taken as the one just inserted, and a refused insertion gives
        // null.
        GR_StrokeData copy = data;
        return layer->Insert(copy) ? layer->GetStrokes().back() : nullptr;
    }

    // The edits run between BeginOperations and EndOperations, and the tests look at the layer
    // only after the latter has returned. Pointers to strokes or layers taken before may be stale
    // by then, since a cut stroke is replaced by its pieces and an emptied layer is removed.
    void Batch(GR_DrawingAccess::FillType fill, const std::function<void()>& edits)
    {
        m_access.SetCurrentDrawing(&m_drawing);
        m_access.BeginOperations(fill);
        edits();
        m_access.EndOperations(true);
    }

    // The colour id filling the face at the point; -1 when unfilled.
    int FillAt(const GR_Layer* layer, double x, double y) const
    {
        // A point in no contour and a point in a contour without colour both give -1. The colour
        // ids used here start at 1, so -1 can't be mistaken for a fill.
        GR_Contour* contour = layer->FindContainingContour(GR_Point2d(x, y));
        if (!contour || !contour->GetInsideColor())
            return -1;
        return static_cast<int>(contour->GetInsideColor()->GetColorID().GetValue());
    }

    // Members are destroyed in reverse order of declaration, so the access object goes before the
    // drawing it was pointed at. Swapping these two lines would turn that round.
    GR_VectorDrawingObj m_drawing;
    GR_DrawingAccess m_access {nullptr};
};

TEST_F(GRStrokeSplit, CrossingStrokesAreCutAtTheCrossing)
{
    GR_Layer* layer = AddLayer();
    Put(layer, StrokeData(grtest::Polyline({{0, 5}, {10, 5}})));
    Batch(GR_DrawingAccess::kTopological,
        [&] { m_access.Insert(StrokeData(grtest::Polyline({{5, 0}, {5, 10}})), layer); });

    // Two strokes cut once each make four pieces, and all four have an end at (5, 5), hence the
    // joint of degree 4 below.
    ASSERT_EQ(layer->GetNumStrokes(), 4u);
    const GR_Joint* joint = layer->FindJoint(GR_Point2d(5, 5));
    ASSERT_NE(joint, nullptr);
    EXPECT_EQ(joint->GetJointDegree(), 4u);
    EXPECT_TRUE(Crossings(*layer).empty());
    // The hash table must follow the layer: a count above 4 would mean that an uncut original is
    // still registered beside its pieces.
    EXPECT_EQ(m_access.GetGeometricHashTable()->GetNumStrokes(), 4u);
    // One round is not enough for this edit: with a limit of one, RoundLimitAcceptsTheLayerAsItIs
    // ends with the same two strokes uncut.
    EXPECT_LE(m_access.GetLastRounds(), 2);
    EXPECT_FALSE(m_access.HitRoundLimit());
}

// A hatching in one batch: every line crosses all the lines of the other
// direction, so one round cuts many strokes at many places each.
TEST_F(GRStrokeSplit, AHatchingIsCutIntoUnitPieces)
{
    constexpr int kLines = 20;
    GR_Layer* layer = AddLayer();
    Batch(GR_DrawingAccess::kTopological, [&] {
        for (int i = 1; i <= kLines; ++i) {
            m_access.Insert(StrokeData(grtest::Polyline({{0, double(i)}, {kLines + 1.0, double(i)}})), layer);
            m_access.Insert(StrokeData(grtest::Polyline({{double(i), 0}, {double(i), kLines + 1.0}})), layer);
        }
    });

    // Each line runs from 0 to 21 and is crossed at 1 to 20, which makes 21 pieces; 40 such lines
    // give 2 * 20 * 21 = 840 strokes.
    ASSERT_EQ(layer->GetNumStrokes(), size_t(2 * kLines * (kLines + 1)));
    // Each piece runs from one grid point to the next.
    int misplaced = 0;
    for (const GR_VectorStroke* stroke : *layer) {
        const GR_Point2d head = stroke->Head();
        const GR_Point2d tail = stroke->Tail();
        // For a piece parallel to an axis one of the two differences is zero, so their sum is its
        // length. Whole numbers up to 21 are exact in a double, which is why the test below can
        // use plain equality.
        const double length = std::fabs(tail.m_x - head.m_x) + std::fabs(tail.m_y - head.m_y);
        if (length != 1.0 || head.m_x != std::floor(head.m_x) || head.m_y != std::floor(head.m_y))
            ++misplaced;
    }
    EXPECT_EQ(misplaced, 0);
    for (int x = 1; x <= kLines; ++x)
        for (int y = 1; y <= kLines; ++y) {
            const GR_Joint* joint = layer->FindJoint(GR_Point2d(x, y));
            // A missing joint ends the test here, because the next line reads through the pointer.
            ASSERT_NE(joint, nullptr) << x << ", " << y;
            EXPECT_EQ(joint->GetJointDegree(), 4u) << x << ", " << y;
        }
    EXPECT_TRUE(Crossings(*layer).empty());
    // The unit squares and the outside.
    EXPECT_EQ(layer->GetNumContours(), unsigned((kLines - 1) * (kLines - 1) + 1));
    EXPECT_EQ(m_access.GetGeometricHashTable()->GetNumStrokes(), layer->GetNumStrokes());
    EXPECT_TRUE(m_drawing.IsColorCoherent());
}

TEST_F(GRStrokeSplit, WhatIsCutAndWhatIsNot)
{
    struct Case
    {
        const char* name;
        std::vector<GR_BezierPath2d> existing;
        GR_BezierPath2d inserted;
        bool otherLayer;
        size_t strokesAfter;
    };
    // The last number is the sum of the pieces. An end landing on a line gives 2 + 1 = 3. The loop
    // meets itself at (5, 5), at parameters 0.5 and 2.5, and falls into 3. The line over two
    // others gives 2 + 2 + 3 = 7. The polyline whose middle point lies on the line is cut at that
    // point, giving 2 + 2 = 4.
    const std::vector<Case> cases = {
        {"an end landing on a stroke cuts only the other", {grtest::Polyline({{0, 5}, {10, 5}})},
            grtest::Polyline({{5, 5}, {5, 10}}), false, 3},
        {"ends meeting ends cut nothing", {grtest::Polyline({{0, 5}, {10, 5}})},
            grtest::Polyline({{10, 5}, {10, 10}}), false, 2},
        {"a loop is cut where it crosses itself", {},
            grtest::Polyline({{0, 0}, {10, 10}, {10, 0}, {0, 10}}), false, 3},
        {"two crossings of one stroke", {grtest::Polyline({{0, 2}, {10, 2}}), grtest::Polyline({{0, 8}, {10, 8}})},
            grtest::Polyline({{5, 0}, {5, 10}}), false, 7},
        {"an on-curve point on a stroke", {grtest::Polyline({{0, 5}, {10, 5}})},
            grtest::Polyline({{5, 0}, {5, 5}, {6, 10}}), false, 4},
    };
    for (const Case& c : cases) {
        // Each case works in its own drawing with its own access object, not those of the fixture,
        // so strokes of an earlier case can't add to the count.
        GR_VectorDrawingObj drawing;
        auto* node = new GR_LayerNode(new GR_Layer(&drawing, GR_Layer::kDefault));
        if (!drawing.InsertNodeAt({0, 0}, *node)) {
            ADD_FAILURE() << c.name << ": the layer was not inserted";
            continue;
        }
        GR_Layer* layer = node->m_layer;
        for (const GR_BezierPath2d& path : c.existing) {
            GR_StrokeData data = StrokeData(path);
            ASSERT_TRUE(layer->Insert(data)) << c.name;
        }
        GR_DrawingAccess access(nullptr);
        access.SetCurrentDrawing(&drawing);
        access.BeginOperations(GR_DrawingAccess::kTopological);
        access.Insert(StrokeData(c.inserted), layer);
        access.EndOperations(true);
        EXPECT_EQ(layer->GetNumStrokes(), c.strokesAfter) << c.name;
        EXPECT_EQ(Crossings(*layer), std::vector<std::string>()) << c.name;
    }
}

TEST_F(GRStrokeSplit, StrokesOfDifferentLayersAreNotCut)
{
    GR_Layer* bottom = AddLayer();
    GR_Layer* top = AddLayer();
    Put(bottom, StrokeData(grtest::Polyline({{0, 5}, {10, 5}})));
    // The vertical line passes over the horizontal one at (5, 5), but it goes into the other
    // layer. The later move to the same layer is what makes the two meet.
    Batch(GR_DrawingAccess::kTopological,
        [&] { m_access.Insert(StrokeData(grtest::Polyline({{5, 0}, {5, 10}})), top); });
    EXPECT_EQ(bottom->GetNumStrokes(), 1u);
    EXPECT_EQ(top->GetNumStrokes(), 1u);

    // Moving the crossing stroke down cuts both there; a moved loop is not
    // cut against itself.
    GR_VectorStroke* loop = Put(top, StrokeData(grtest::Polyline({{20, 0}, {30, 10}, {30, 0}, {20, 10}})));
    Batch(GR_DrawingAccess::kTopological, [&] {
        // The strokes are copied into a vector first, so the loop does not depend on the layer's
        // own list while Move takes strokes out of it. All strokes leave the top layer here, so
        // its pointer is not used again.
        for (GR_VectorStroke* s : std::vector<GR_VectorStroke*>(top->begin(), top->end()))
            m_access.Move(s, bottom);
    });
    // The horizontal and the vertical line give two pieces each, and the loop stays whole: 2 + 2 +
    // 1 = 5. The loop lies at x from 20 to 30 and touches neither line.
    EXPECT_EQ(bottom->GetNumStrokes(), 5u);
    // The pointer from Put is still good because the loop was moved without being cut; a cut would
    // have replaced the stroke by new ones.
    EXPECT_EQ(loop->GetLayer(), bottom);
}

TEST_F(GRStrokeSplit, StrokesSharingAPathAreCutTogetherKeepingTheirOwnAttributes)
{
    GR_Layer* bottom = AddLayer();
    GR_Layer* top = AddLayer();
    const Color red = MakeColor(10);
    const Color blue = MakeColor(11);
    const GR_BezierPath2d line = grtest::Polyline({{0, 5}, {10, 5}});
    Put(bottom, StrokeData(line, GR_LineStyle::kType2, red, red));
    Put(top, StrokeData(line, GR_LineStyle::kColoredLine, blue, blue));
    // The new line goes only into the bottom layer, yet the top layer's stroke is expected to be
    // cut too, because its path equals the one that is crossed. Compare
    // StrokesOfDifferentLayersAreNotCut, where the layers have no path in common and nothing is
    // cut.
    Batch(GR_DrawingAccess::kTopological,
        [&] { m_access.Insert(StrokeData(grtest::Polyline({{5, 0}, {5, 10}})), bottom); });

    ASSERT_EQ(top->GetNumStrokes(), 2u);
    // Alone in its layer the line fills nothing: only its line style shows
    // that it kept its own attributes.
    for (GR_VectorStroke* piece : *top) {
        EXPECT_EQ(piece->GetLineStyle().GetLineType(), GR_LineStyle::kColoredLine);
        EXPECT_TRUE(piece->Head() == GR_Point2d(5, 5) || piece->Tail() == GR_Point2d(5, 5));
    }
    // Two pieces of the horizontal line and two of the vertical one. The vertical line itself has
    // no counterpart in the top layer, which holds just two strokes.
    EXPECT_EQ(bottom->GetNumStrokes(), 4u);
    EXPECT_TRUE(m_drawing.IsColorCoherent());
}

TEST_F(GRStrokeSplit, SplittingSetsCutFlagsAndNewGeometry)
{
    GR_Layer* layer = AddLayer();
    const Color red = MakeColor(10);
    GR_VectorStroke* stroke
        = Put(layer, StrokeData(grtest::Polyline({{0, 0}, {10, 0}, {20, 0}, {30, 0}}), GR_LineStyle::kType2, red));
    // The batch is opened by hand rather than through Batch, because SplitStrokes is called on its
    // own here with cuts made up by the test.
    m_access.SetCurrentDrawing(&m_drawing);
    m_access.BeginOperations(GR_DrawingAccess::kTopological);
    GR_DrawingAccess::Intersections cuts;
    // The path has four on-curve points, so its parameter runs from 0 to 3. Parameter 1.0 is the
    // existing point (10, 0); 2.5 lies halfway between (20, 0) and (30, 0), which is (25, 0).
    // Point and parameter must agree, as both are given by hand.
    cuts.insert({GR_Point2d(10, 0), stroke, 1.0, true});
    cuts.insert({GR_Point2d(25, 0), stroke, 2.5, false});
    GR_DrawingAccess::Journal journal;
    m_access.SplitStrokes(cuts, journal);

    // The journal holds one erasure for the original and one insertion for each of the three
    // pieces. Their order relative to each other matters below, where the pieces are compared from
    // head to tail by index.
    ASSERT_EQ(journal.size(), 4u);
    std::vector<GR_VectorStroke*> pieces;
    for (const auto& [s, code] : journal) {
        if (s == stroke) {
            EXPECT_EQ(code, GR_DrawingAccess::kErased);
            continue;
        }
        EXPECT_EQ(code, GR_DrawingAccess::kInserted);
        pieces.push_back(s);
    }
    ASSERT_EQ(pieces.size(), 3u);
    struct Expect
    {
        GR_Point2d head, tail;
        bool headStop, tailStop, newGeometry;
    };
    // The cut at 1.0 carries true and leaves a stop on both ends that meet there: the tail of the
    // first piece and the head of the second. The cut at 2.5 carries false and leaves none. The
    // first piece ends at points the path already had and is not new geometry; the other two end
    // at (25, 0), a point the path did not have.
    const Expect expected[] = {
        {{0, 0}, {10, 0}, false, true, false},
        {{10, 0}, {25, 0}, true, false, true},
        {{25, 0}, {30, 0}, false, false, true},
    };
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(pieces[i]->Head(), expected[i].head) << "piece " << i;
        EXPECT_EQ(pieces[i]->Tail(), expected[i].tail) << "piece " << i;
        EXPECT_EQ(pieces[i]->GetHeadStop(), expected[i].headStop) << "piece " << i;
        EXPECT_EQ(pieces[i]->GetTailStop(), expected[i].tailStop) << "piece " << i;
        EXPECT_EQ(pieces[i]->IsNewGeometry(), expected[i].newGeometry) << "piece " << i;
        // The comparison is by reference: cutting hands the same colour object to every piece
        // instead of making copies with the same id.
        EXPECT_EQ(pieces[i]->GetColor(GR_VectorStroke::Side0).Get(), red.Get()) << "piece " << i;
    }
    // SplitStrokes only writes to the journal handed to it; the three pieces are counted in the
    // layer after the journal has been carried out.
    m_access.ExecuteOperations(journal);
    EXPECT_EQ(layer->GetNumStrokes(), 3u);
    m_access.FindIntersections(journal, cuts);
    m_access.EndOperations(true);
}

TEST_F(GRStrokeSplit, CoincidentStrokesMergeIntoTheLaterOne)
{
    GR_Layer* layer = AddLayer();
    const Color red = MakeColor(10);
    const Color blue = MakeColor(11);
    const GR_BezierPath2d line = grtest::Polyline({{0, 0}, {10, 0}});
    // The colours are chosen to show where each side comes from. The earlier stroke has red and
    // nothing, the later one blue on both sides, so blue on side 0 and nothing on side 1 can only
    // be a mixture of the two.
    Put(layer, StrokeData(line, GR_LineStyle::kType2, red, Color()));
    Put(layer, StrokeData(grtest::Polyline({{0, 0}, {0, 10}})));
    Put(layer, StrokeData(line, GR_LineStyle::kColoredLine, blue, blue));
    m_access.SetCurrentDrawing(&m_drawing);
    // CleanUpStrokes is called directly, outside any batch, so the result is that of the merging
    // alone. The stroke to (0, 10) shares just an end with the other two and has to survive, which
    // leaves two strokes.
    m_access.CleanUpStrokes(layer, false);

    ASSERT_EQ(layer->GetNumStrokes(), 2u);
    const GR_VectorStroke* kept = nullptr;
    // The survivor is found by its path, so the test doesn't depend on which of the two stroke
    // objects is kept or on its place in the layer.
    for (const GR_VectorStroke* s : *layer)
        if (s->GetPath() == line)
            kept = s;
    ASSERT_NE(kept, nullptr);
    // The later stroke's side 0 and line; the earlier one's side 1.
    EXPECT_EQ(kept->GetColor(GR_VectorStroke::Side0).Get(), blue.Get());
    EXPECT_FALSE(kept->GetColor(GR_VectorStroke::Side1));
    EXPECT_EQ(kept->GetLineStyle().GetLineType(), GR_LineStyle::kColoredLine);
}

TEST_F(GRStrokeSplit, CleanUpOfInvisibleAndCutterStrokes)
{
    struct Case
    {
        const char* name;
        GR_LineStyle::LineType type;
        int side0, side1; // colour ids, 0 for none, 20 for a fill shared by both sides
        bool kept;
        GR_LineStyle::LineType typeAfter;
    };
    // An invisible stroke stays only if it separates two different fills. A cutter with nothing on
    // either side goes, one between two fills stays but turns into an invisible stroke, and one
    // inside a single fill stays a cutter. A visible line stays even without any fill.
    const std::vector<Case> cases = {
        {"invisible, one fill on both sides", GR_LineStyle::kType0, 20, 20, false, GR_LineStyle::kType0},
        {"invisible, no fill", GR_LineStyle::kType0, 0, 0, false, GR_LineStyle::kType0},
        {"invisible between two fills", GR_LineStyle::kType0, 10, 11, true, GR_LineStyle::kType0},
        {"cutter in empty space", GR_LineStyle::kType1, 0, 0, false, GR_LineStyle::kType1},
        {"cutter between two fills", GR_LineStyle::kType1, 10, 11, true, GR_LineStyle::kType0},
        {"cutter inside one fill", GR_LineStyle::kType1, 20, 20, true, GR_LineStyle::kType1},
        {"visible line in empty space", GR_LineStyle::kType2, 0, 0, true, GR_LineStyle::kType2},
    };
    const Color shared = MakeColor(20);
    for (const Case& c : cases) {
        GR_VectorDrawingObj drawing;
        auto* node = new GR_LayerNode(new GR_Layer(&drawing, GR_Layer::kDefault));
        if (!drawing.InsertNodeAt({0, 0}, *node)) {
            ADD_FAILURE() << c.name << ": the layer was not inserted";
            continue;
        }
        GR_Layer* layer = node->m_layer;
        // Id 20 gives the one shared object, so both sides of such a stroke hold the same
        // reference. Other ids make a new object per call, and 0 gives an empty reference.
        const auto color = [&](int id) { return id == 0 ? Color() : id == 20 ? shared : MakeColor(id); };
        GR_DrawingAccess access(nullptr);
        access.SetCurrentDrawing(&drawing);
        // With kNoFill the colours given to the stroke are what the clean-up judges by. A lone
        // open line encloses no face that could carry them.
        access.BeginOperations(GR_DrawingAccess::kNoFill);
        access.Insert(StrokeData(grtest::Polyline({{0, 0}, {10, 0}}), c.type, color(c.side0), color(c.side1)), layer);
        access.EndOperations(true);
        // A layer the batch emptied is gone.
        const bool kept = drawing.GetLayerCount() == 1;
        EXPECT_EQ(kept, c.kept) << c.name;
        if (kept && c.kept) {
            EXPECT_EQ((*layer->begin())->GetLineStyle().GetLineType(), c.typeAfter) << c.name;
        }
    }
}

TEST_F(GRStrokeSplit, AFilledShapeKeepsItsFillWhenCut)
{
    GR_Layer* layer = AddLayer();
    Put(layer, StrokeData(Square(0, 0, 10), GR_LineStyle::kType2, MakeColor(10), Color()));
    // The line cuts the square into halves from x = 0 to 5 and from 5 to 10, with one probe in
    // each. It has no colours of its own, so both halves must take theirs from the outline.
    Batch(GR_DrawingAccess::kTopological,
        [&] { m_access.Insert(StrokeData(grtest::Polyline({{5, -5}, {5, 15}})), layer); });

    EXPECT_EQ(FillAt(layer, 2, 5), 10);
    EXPECT_EQ(FillAt(layer, 8, 5), 10);
    EXPECT_EQ(FillAt(layer, 20, 5), -1);
    EXPECT_TRUE(m_drawing.IsColorCoherent());
    EXPECT_TRUE(Crossings(*layer).empty());
}

TEST_F(GRStrokeSplit, TheUpperLayersFillCoversTheOverlapWhenLayersMerge)
{
    GR_Layer* bottom = AddLayer();
    GR_Layer* top = AddLayer();
    Put(bottom, StrokeData(Square(0, 0, 10), GR_LineStyle::kType2, MakeColor(10), Color()));
    Put(top, StrokeData(Square(5, 5, 10), GR_LineStyle::kType2, MakeColor(11), Color()));
    // The blue square's sides cross the red outline at (10, 5) and (5, 10), which makes three
    // faces: red alone, the overlap and blue alone. After the move all strokes share a layer, so
    // the overlap can be blue only if the batch still goes by the layers the strokes came from.
    Batch(GR_DrawingAccess::kTopological, [&] {
        for (GR_VectorStroke* s : std::vector<GR_VectorStroke*>(top->begin(), top->end()))
            m_access.Move(s, bottom);
    });

    // The top layer lost all its strokes and went with them, so from here on only the bottom one
    // is asked.
    EXPECT_EQ(m_drawing.GetLayerCount(), 1u);
    EXPECT_EQ(FillAt(bottom, 2, 2), 10);
    EXPECT_EQ(FillAt(bottom, 7, 7), 11) << "the overlap";
    EXPECT_EQ(FillAt(bottom, 12, 12), 11);
    EXPECT_EQ(FillAt(bottom, 20, 20), -1);
    // The red outline inside the blue square no longer shows.
    for (const GR_VectorStroke* s : *bottom) {
        const GR_Box2d box = s->GetBox();
        const bool redRightSide = box.m_min.m_x == 10 && box.m_max.m_x == 10 && box.m_min.m_y >= 5 && box.m_max.m_y <= 10;
        const bool redTopSide = box.m_min.m_y == 10 && box.m_max.m_y == 10 && box.m_min.m_x >= 5 && box.m_max.m_x <= 10;
        if (redRightSide || redTopSide) {
            EXPECT_EQ(s->GetLineStyle().GetLineType(), GR_LineStyle::kType0);
        }
    }
    EXPECT_TRUE(m_drawing.IsColorCoherent());
}

TEST_F(GRStrokeSplit, AnEraserRegionIsLeftUnfilled)
{
    GR_Layer* layer = AddLayer();
    Put(layer, StrokeData(Square(0, 0, 10), GR_LineStyle::kType2, MakeColor(10), Color()));
    Batch(GR_DrawingAccess::kTopological, [&] {
        // The eraser covers x from 5 to 15 and y from 2 to 12. The probe at (7, 5) is where it
        // overlaps the red square, (12, 5) lies in the eraser alone, and (2, 5) in red alone.
        // Colour id 1 on the eraser's side 0 must not show up as a fill anywhere.
        m_access.Insert(StrokeData(Square(5, 2, 10), GR_LineStyle::kType1, MakeColor(1), Color()), layer);
    });
    EXPECT_EQ(FillAt(layer, 2, 5), 10);
    EXPECT_EQ(FillAt(layer, 7, 5), -1);
    EXPECT_EQ(FillAt(layer, 12, 5), -1);
    // The cutter outline outside the red square separates nothing.
    for (const GR_VectorStroke* s : *layer)
        EXPECT_LE(s->GetBox().m_min.m_x, 10.0);
    EXPECT_TRUE(m_drawing.IsColorCoherent());
}

// The eraser's outlines act from a layer of their own above all others:
// inside them no fill and no line of any layer stays, whichever of the
// eraser's and the fill's colour references is the older, and what lies
// outside them is untouched. A cutter line, handed over the same way with
// no colour, only cuts.
TEST_F(GRStrokeSplit, TheEraserLeavesNothingOfWhatItCovers)
{
    struct Probe
    {
        double x, y;
        int fill;
    };
    enum EraserColor
    {
        kOlder,
        kNewer,
        kNone
    };
    struct Case
    {
        const char* name;
        GR_BezierPath2d path;
        EraserColor color;
        std::vector<Probe> probes;
        // Of the visible lines, and of the invisible and cutter lines.
        double inkLength;
        double otherLength;
    };
    // A red square at (0, 0) of side 10 and a green one at (30, 0) of side
    // 5, in one layer.
    const std::vector<Probe> whole = {{5, 5, -1}, {1, 1, -1}, {9, 9, -1}, {12, 0, -1}, {32, 2, 12}};
    // The eraser covers x from 5 to 15 and y from -5 to 5, so only the lower right corner of the
    // red square goes. The three probes reading 10 lie in the L-shaped rest.
    const std::vector<Probe> part = {{8, 2, -1}, {12, 0, -1}, {2, 2, 10}, {2, 8, 10}, {8, 8, 10}, {32, 2, 12}};
    // The lengths are sums over what remains. Whole: the green outline alone, 4 * 5 = 20.
    // Part-way: 40 - 10 of the red outline plus 20, which is 50. Cutter line: both outlines whole,
    // 40 + 20 = 60, and of its own length of 20 the 10 inside the red square.
    const std::vector<Case> cases = {
        {"whole, the eraser's colour older", Square(-5, -5, 20), kOlder, whole, 20, 0},
        {"whole, the eraser's colour newer", Square(-5, -5, 20), kNewer, whole, 20, 0},
        // The red outline loses 5 of its bottom and 5 of its right side; the
        // erased corner is bounded by an invisible line 10 long.
        {"part-way, the eraser's colour older", Square(5, -5, 10), kOlder, part, 50, 10},
        {"part-way, the eraser's colour newer", Square(5, -5, 10), kNewer, part, 50, 10},
        // Inside the red fill the cutter line stays; outside it, it goes.
        {"a cutter line across", grtest::Polyline({{5, -5}, {5, 15}}), kNone, {{2, 5, 10}, {8, 5, 10}, {32, 2, 12}}, 60,
            10},
    };
    for (const Case& c : cases) {
        GR_VectorDrawingObj drawing;
        auto* node = new GR_LayerNode(new GR_Layer(&drawing, GR_Layer::kDefault));
        if (!drawing.InsertNodeAt({0, 0}, *node))
            ADD_FAILURE() << c.name << ": the layer was not inserted";
        GR_Layer* layer = node->m_layer;
        Color eraserColor;
        // A reference's age comes from the order of these allocations: for kOlder the eraser's
        // colour is made before red and green, for kNewer after them. For kNone it stays empty.
        // Moving either condition past the two squares would make the cases alike.
        if (c.color == kOlder)
            eraserColor = MakeColor(1);
        GR_StrokeData red = StrokeData(Square(0, 0, 10), GR_LineStyle::kType2, MakeColor(10), Color());
        GR_StrokeData green = StrokeData(Square(30, 0, 5), GR_LineStyle::kType2, MakeColor(12), Color());
        if (c.color == kNewer)
            eraserColor = MakeColor(1);
        if (!layer->Insert(red) || !layer->Insert(green))
            ADD_FAILURE() << c.name << ": a square was refused";
        // Traced eraser ink is an invisible outline with the eraser's colour
        // inside.
        const GR_LineStyle::LineType type = c.color == kNone ? GR_LineStyle::kType1 : GR_LineStyle::kType0;
        std::vector<GR_StrokeData*> eraser {new GR_StrokeData(StrokeData(c.path, type, eraserColor, Color()))};
        GR_DrawingAccess access(nullptr);
        access.SetCurrentDrawing(&drawing);
        // Erase is called without BeginOperations or EndOperations around it, and the checks right
        // after it expect the finished result.
        access.Erase(eraser);

        ASSERT_EQ(drawing.GetLayerCount(), 1u) << c.name << ": the eraser's own layer is gone";
        // The remaining layer must be the very node made above, as the probes below go on using
        // its layer pointer.
        ASSERT_EQ(drawing.GetBottomLayerNode(), node) << c.name;
        for (const Probe& p : c.probes) {
            GR_Contour* contour = layer->FindContainingContour(GR_Point2d(p.x, p.y));
            const int fill = contour && contour->GetInsideColor()
                ? static_cast<int>(contour->GetInsideColor()->GetColorID().GetValue())
                : -1;
            EXPECT_EQ(fill, p.fill) << c.name << " at (" << p.x << ", " << p.y << ")";
        }
        double ink = 0.0;
        double other = 0.0;
        const GR_Box2d erased = c.path.GetBox();
        for (const GR_VectorStroke* s : *layer) {
            const double length = s->GetPath().GetPolygonLength();
            // The comparison relies on the order of the enumerators: the invisible and the cutter
            // type come before kType2.
            if (s->GetLineStyle().GetLineType() < GR_LineStyle::kType2) {
                other += length;
                continue;
            }
            ink += length;
            if (c.color != kNone) {
                // The eraser paths in these cases are squares, so the path's box is exactly the
                // erased area. The cutter line is left out because it erases nothing, and its box
                // is only a line.
                EXPECT_FALSE(erased.IsContaining(s->GetBox()))
                    << c.name << ": a visible line is left where the eraser went";
            }
        }
        EXPECT_DOUBLE_EQ(ink, c.inkLength) << c.name;
        EXPECT_DOUBLE_EQ(other, c.otherLength) << c.name;
        EXPECT_TRUE(Crossings(*layer).empty()) << c.name;
        EXPECT_TRUE(drawing.IsColorCoherent()) << c.name;
    }
}

TEST_F(GRStrokeSplit, TopColorElementByFillType)
{
    GR_Layer* bottom = AddLayer();
    GR_Layer* top = AddLayer();
    const Color first = MakeColor(10);
    const Color second = MakeColor(11);
    const Color low = MakeColor(12);
    struct Vote
    {
        GR_Layer* layer;
        const Color* color;
        int delta;
    };
    struct Case
    {
        const char* name;
        GR_DrawingAccess::FillType fill;
        std::vector<Vote> votes;
        bool found;
        int winner;
    };
    // The layer comes before the votes: 5 votes for the bottom colour never beat the top layer,
    // even for kTopologicalVotes. Within the top layer kTopological takes the later colour, 11
    // with 1 vote over 10 with 3, while kTopologicalVotes takes 10 for its 3 votes and needs the
    // later one only to settle a tie. Negative totals win nothing, and 2 - 2 = 0 counts as no
    // vote.
    const std::vector<Case> cases = {
        {"no votes", GR_DrawingAccess::kTopological, {}, false, 0},
        {"type 1: the top layer's later colour", GR_DrawingAccess::kTopological,
            {{top, &first, 3}, {top, &second, 1}, {bottom, &low, 5}}, true, 11},
        {"type 1: the top layer even with fewer votes", GR_DrawingAccess::kTopological,
            {{top, &first, 1}, {bottom, &low, 5}}, true, 10},
        {"type 3: more votes win", GR_DrawingAccess::kTopologicalVotes,
            {{top, &first, 3}, {top, &second, 1}, {bottom, &low, 5}}, true, 10},
        {"type 3: a tie keeps the later", GR_DrawingAccess::kTopologicalVotes,
            {{top, &first, 2}, {top, &second, 2}}, true, 11},
        {"type 3: a lone layer needs votes", GR_DrawingAccess::kTopologicalVotes,
            {{top, &first, -1}, {top, &second, -2}}, false, 0},
        {"votes cancelling out leave nothing", GR_DrawingAccess::kTopological,
            {{top, &first, 2}, {top, &first, -2}}, false, 0},
        {"type 4 has no winner", GR_DrawingAccess::kHeuristic, {{top, &first, 1}}, false, 0},
    };
    m_access.SetCurrentDrawing(&m_drawing);
    for (const Case& c : cases) {
        // Each case has a batch of its own, and the expected winners assume that no votes are
        // carried over from the case before.
        m_access.BeginOperations(c.fill);
        for (const Vote& v : c.votes)
            m_access.InsertColor(v.layer, *v.color, v.delta);
        // From here to the end of the loop body this name hides the layer pointer of the same
        // name; the votes, which need the layer, have been cast by now.
        GR_DrawingAccess::ColorElement top;
        const bool found = m_access.GetTopColorElement(top);
        EXPECT_EQ(found, c.found) << c.name;
        // EXPECT_EQ doesn't stop the test, so the winner is read only when one was really found.
        if (found && c.found) {
            EXPECT_EQ(top.m_color->GetColorID().GetValue(), c.winner) << c.name;
        }
        m_access.EndOperations(true);
    }
}

TEST_F(GRStrokeSplit, HeuristicRuleSwapsSidesOfImportedDrawings)
{
    // Imported fills on the outer side of every outline: sides are swapped.
    GR_Layer* layer = AddLayer();
    Put(layer, StrokeData(Square(0, 0, 10), GR_LineStyle::kType2, Color(), MakeColor(10)));
    Put(layer, StrokeData(Square(20, 0, 10), GR_LineStyle::kType2, Color(), MakeColor(11)));
    // The merge code marks the drawing as imported, and SetCurrentDrawing is what acts on it. The
    // code is back at 0 afterwards, so taking up the same drawing again would not swap the sides a
    // second time.
    m_drawing.SetMergeCode(2);
    m_access.SetCurrentDrawing(&m_drawing);
    EXPECT_EQ(m_drawing.GetMergeCode(), 0);
    EXPECT_EQ(FillAt(layer, 5, 5), 10);
    EXPECT_EQ(FillAt(layer, 25, 5), 11);
    EXPECT_EQ(FillAt(layer, 15, 5), -1);
    EXPECT_TRUE(m_drawing.IsColorCoherent());

    // One outline without a colour: nothing is swapped; the face takes the
    // colour covering most of its perimeter, the outside none.
    GR_VectorDrawingObj other;
    auto* node = new GR_LayerNode(new GR_Layer(&other, GR_Layer::kDefault));
    ASSERT_TRUE(other.InsertNodeAt({0, 0}, *node));
    GR_Layer* mixed = node->m_layer;
    const Color green = MakeColor(12);
    // The three strokes together form a counter-clockwise square with side 0 inside. Green borders
    // 10 + 10 = 20 of the face's perimeter, colour 13 borders 10, and the last stroke 10 without
    // colour, so the face becomes 12.
    GR_StrokeData a = StrokeData(grtest::Polyline({{0, 0}, {10, 0}, {10, 10}}), GR_LineStyle::kType2, green, Color());
    GR_StrokeData b = StrokeData(grtest::Polyline({{10, 10}, {0, 10}}), GR_LineStyle::kType2, MakeColor(13), Color());
    GR_StrokeData c = StrokeData(grtest::Polyline({{0, 10}, {0, 0}}), GR_LineStyle::kType2, Color(), Color());
    mixed->Insert(a);
    mixed->Insert(b);
    mixed->Insert(c);
    other.SetMergeCode(2);
    GR_DrawingAccess access(nullptr);
    access.SetCurrentDrawing(&other);
    EXPECT_EQ(FillAt(mixed, 5, 5), 12);
    EXPECT_TRUE(other.IsColorCoherent());

    // A line outside every shape with a colour on one side: both its sides
    // face the outside of the drawing and end up without colour.
    GR_VectorDrawingObj loose;
    auto* looseNode = new GR_LayerNode(new GR_Layer(&loose, GR_Layer::kDefault));
    ASSERT_TRUE(loose.InsertNodeAt({0, 0}, *looseNode));
    GR_StrokeData plain = StrokeData(Square(0, 0, 10));
    GR_StrokeData line = StrokeData(grtest::Polyline({{20, 0}, {30, 0}}), GR_LineStyle::kType2, green, Color());
    looseNode->m_layer->Insert(plain);
    looseNode->m_layer->Insert(line);
    loose.SetMergeCode(2);
    GR_DrawingAccess looseAccess(nullptr);
    looseAccess.SetCurrentDrawing(&loose);
    EXPECT_TRUE(loose.IsColorCoherent());
    // The line's green was the only colour in the drawing, so the loop may ask for empty sides on
    // every stroke, the square's included.
    for (const GR_VectorStroke* s : *looseNode->m_layer) {
        EXPECT_FALSE(s->GetColor(GR_VectorStroke::Side0));
        EXPECT_FALSE(s->GetColor(GR_VectorStroke::Side1));
    }
}

TEST_F(GRStrokeSplit, SeparateRegionsGetTheirOwnColourReferences)
{
    GR_Layer* layer = AddLayer();
    const Color shared = MakeColor(10);
    Put(layer, StrokeData(Square(0, 0, 10), GR_LineStyle::kType2, shared, Color()));
    Put(layer, StrokeData(Square(20, 0, 4), GR_LineStyle::kType2, shared, Color()));
    // The new line lies far from both squares and touches no fill. Any batch on the layer is
    // expected to give the squares' faces references of their own.
    Batch(GR_DrawingAccess::kTopological,
        [&] { m_access.Insert(StrokeData(grtest::Polyline({{50, 50}, {60, 50}})), layer); });

    GR_Contour* left = layer->FindContainingContour(GR_Point2d(5, 5));
    GR_Contour* right = layer->FindContainingContour(GR_Point2d(22, 2));
    ASSERT_TRUE(left && right);
    const Color a = left->GetInsideColor();
    const Color b = right->GetInsideColor();
    ASSERT_TRUE(a && b);
    // Both squares started with the same object. Afterwards each face has its own with the id
    // unchanged, because the matrix is fitted to the box of one contour and a single object
    // couldn't fit a square of side 10 and one of side 4 at once.
    EXPECT_NE(a.Get(), b.Get());
    EXPECT_NE(a.Get(), shared.Get());
    EXPECT_EQ(a->GetColorID(), CM_ColorId_t(10));
    EXPECT_TRUE(a->IsMatrixInitialized());
    EXPECT_EQ(a->GetMatrix(), GR_Color::GetDefaultMatrix(left->GetBox(), CM_Color::kSolid));
    EXPECT_EQ(b->GetMatrix(), GR_Color::GetDefaultMatrix(right->GetBox(), CM_Color::kSolid));
    EXPECT_TRUE(m_drawing.IsColorCoherent());

    // Once fitted, a further batch keeps the references.
    Batch(GR_DrawingAccess::kTopological,
        [&] { m_access.Insert(StrokeData(grtest::Polyline({{50, 60}, {60, 60}})), layer); });
    // The contour is looked up again rather than reusing the pointer from before the batch. The
    // comparison is by reference: a second batch that made a fresh colour with the same id and
    // matrix would fail here.
    EXPECT_EQ(layer->FindContainingContour(GR_Point2d(5, 5))->GetInsideColor().Get(), a.Get());
}

TEST_F(GRStrokeSplit, PaintingAContourAnnouncesTheLayerOnceAndSurvivesTheBatch)
{
    struct Counter : GR_DrawingAccess::GR_Listener
    {
        // Every notification counts, whatever its node or event, so the final 1 also rules out
        // separate announcements for strokes or for the drawing.
        void Notify(const GR_VectorDrawingObj&, const UT_Node&, const Event&) override { ++m_events; }
        int m_events = 0;
    } counter;
    GR_Layer* layer = AddLayer();
    Put(layer, StrokeData(Square(0, 0, 10), GR_LineStyle::kType2, MakeColor(10), Color()));
    Put(layer, StrokeData(Square(4, 4, 2), GR_LineStyle::kType2));
    m_access.SetCurrentDrawing(&m_drawing);
    // The listener is added after the drawing was set, so anything announced by that call is not
    // counted. It is removed again before the counter, a local object, goes out of scope.
    m_access.AddListener(&counter);
    m_access.BeginOperations(GR_DrawingAccess::kTopological);
    // The small square covers 4 to 6 and touches nothing, so (1, 1) lies in the ring around it and
    // (5, 5) inside it. These are two contours, and the ring is bordered by both outlines.
    GR_Contour* outer = layer->FindContainingContour(GR_Point2d(1, 1));
    GR_Contour* inner = layer->FindContainingContour(GR_Point2d(5, 5));
    ASSERT_TRUE(outer && inner && outer != inner);
    Color blue = MakeColor(11);
    m_access.SetContourAndChildrenColor(outer, blue);
    EXPECT_TRUE(GR_DrawingAccess::IsContourAndChildrenColorEqual(outer, blue));
    // Painting stops at the small square's outline: its face is not among what the two children
    // functions reach from the ring, so it stays unfilled.
    EXPECT_FALSE(GR_DrawingAccess::IsContourColorEqual(inner, blue));
    m_access.EndOperations(true);
    m_access.RemoveListener(&counter);

    EXPECT_EQ(counter.m_events, 1);
    EXPECT_EQ(FillAt(layer, 1, 1), 11);
    EXPECT_EQ(FillAt(layer, 5, 5), -1);
    EXPECT_TRUE(m_drawing.IsColorCoherent());
}

TEST_F(GRStrokeSplit, RoundLimitAcceptsTheLayerAsItIs)
{
    GR_Layer* layer = AddLayer();
    Put(layer, StrokeData(grtest::Polyline({{0, 5}, {10, 5}})));
    // This is the edit of CrossingStrokesAreCutAtTheCrossing with the limit lowered to one round.
    // The two strokes stay uncut although they cross, which shows that reaching the limit gives up
    // the cutting and not just its last clean-up.
    m_access.SetMaxRounds(1);
    Batch(GR_DrawingAccess::kTopological,
        [&] { m_access.Insert(StrokeData(grtest::Polyline({{5, 0}, {5, 10}})), layer); });
    EXPECT_TRUE(m_access.HitRoundLimit());
    EXPECT_EQ(m_access.GetLastRounds(), 1);
    EXPECT_EQ(layer->GetNumStrokes(), 2u);
    // Giving up must still close the batch properly: nothing is left in the journal, the hash
    // table matches the two strokes, and the access object is out of the batch.
    EXPECT_TRUE(m_access.GetJournal().empty());
    EXPECT_EQ(m_access.GetGeometricHashTable()->GetNumStrokes(), 2u);
    EXPECT_FALSE(m_access.IsInOperations());
}

// Two filled squares drawn edge to edge in one batch: the shared edge is
// one stroke afterwards and each face keeps its own fill. A layer below
// holding the left square's outline has it cut with the batch's strokes and
// keeps its fill too.
TEST_F(GRStrokeSplit, FilledShapesSharingAnEdgeKeepBothFills)
{
    struct Case
    {
        const char* name;
        double rightY; // where the right square starts on the shared edge
        double rightSize;
        bool reversed; // the right square's outline runs clockwise
        bool rightFirst;
        bool layerBelow;
    };
    // The left square is always (0, 0) to (10, 10), so the shared edge lies at x = 10. With rightY
    // 5 and size 10 the squares share y from 5 to 10 and the right one goes on to 15. With rightY
    // 2 and size 4 the right one's whole side, from 2 to 6, lies within the left one's.
    const std::vector<Case> cases = {
        {"whole edge", 0, 10, false, false, false},
        {"whole edge, clockwise neighbour", 0, 10, true, false, false},
        {"whole edge, right square first", 0, 10, false, true, false},
        {"part of the edge", 5, 10, false, false, false},
        {"inside the edge", 2, 4, false, false, false},
        {"whole edge, the left outline shared below", 0, 10, false, false, true},
        {"part of the edge, the left outline shared below", 5, 10, false, true, true},
    };
    for (const Case& c : cases) {
        GR_VectorDrawingObj drawing;
        std::vector<GR_Layer*> layers;
        for (unsigned i = 0; i < 2; ++i) {
            auto* node = new GR_LayerNode(new GR_Layer(&drawing, GR_Layer::kDefault));
            if (!drawing.InsertNodeAt({0, i}, *node))
                ADD_FAILURE() << c.name << ": a layer was not inserted";
            layers.push_back(node->m_layer);
        }
        GR_Layer* below = layers[0];
        GR_Layer* layer = layers[1];
        GR_StrokeData belowData = StrokeData(Square(0, 0, 10), GR_LineStyle::kType2, MakeColor(20), Color());
        // The outline below is inserted only when the case asks for it; otherwise that layer stays
        // empty and is not probed. Its colour id 20 differs from the 10 of the same outline above,
        // so a fill taken from the wrong layer would show.
        if (c.layerBelow && !below->Insert(belowData))
            ADD_FAILURE() << c.name << ": the outline below was refused";
        GR_BezierPath2d right = Square(10, c.rightY, c.rightSize);
        Color side0 = MakeColor(11);
        Color side1;
        if (c.reversed) {
            // Reversing the path turns its sides round, so the colours are swapped with it and 11
            // stays on the inside. Without the swap the fill would lie outside the right square.
            right.Reverse();
            std::swap(side0, side1);
        }
        const GR_StrokeData leftData = StrokeData(Square(0, 0, 10), GR_LineStyle::kType2, MakeColor(10), Color());
        const GR_StrokeData rightData = StrokeData(right, GR_LineStyle::kType2, side0, side1);
        GR_DrawingAccess access(nullptr);
        access.SetCurrentDrawing(&drawing);
        access.BeginOperations(GR_DrawingAccess::kTopological);
        access.Insert(c.rightFirst ? rightData : leftData, layer);
        access.Insert(c.rightFirst ? leftData : rightData, layer);
        access.EndOperations(true);

        const auto fill = [](const GR_Layer* in, double x, double y) {
            GR_Contour* contour = in->FindContainingContour(GR_Point2d(x, y));
            return contour && contour->GetInsideColor()
                ? static_cast<int>(contour->GetInsideColor()->GetColorID().GetValue())
                : -1;
        };
        // The probes are one unit above the right square's lower side: for rightY 2 and size 4
        // they are (5, 3) and (12, 3), one on each side of the shared edge.
        EXPECT_EQ(fill(layer, 5, c.rightY + 1), 10) << c.name;
        EXPECT_EQ(fill(layer, 10 + c.rightSize / 2, c.rightY + 1), 11) << c.name;
        EXPECT_EQ(fill(layer, 30, 30), -1) << c.name;
        EXPECT_TRUE(Crossings(*layer).empty()) << c.name;
        if (c.layerBelow) {
            // The two probes at heights 1 and 9 check that the cuts taken over from above leave
            // the lower square filled throughout. The one at (15, 5) checks that the right
            // square's fill has not come down with them.
            EXPECT_EQ(fill(below, 5, 1), 20) << c.name;
            EXPECT_EQ(fill(below, 5, 9), 20) << c.name;
            EXPECT_EQ(fill(below, 15, 5), -1) << c.name;
        }
        EXPECT_TRUE(drawing.IsColorCoherent()) << c.name;
    }
}

// Random batches of lines, curves and filled shapes over two layers, with
// moves and erasures: afterwards every layer is planar and every face has
// one colour.
TEST_F(GRStrokeSplit, RandomBatchesLeavePlanarColourCoherentLayers)
{
    // The seed is fixed, so a failing batch comes back when the same build is run again, and the
    // batch number in the message leads to it.
    std::mt19937 random(20261214u);
    // There are only 41 values, 0 to 20 in steps of 0.5, so ends often coincide and lines often
    // touch or overlap. A continuous range would hardly ever produce these cases.
    const auto coordinate = [&random]() { return static_cast<double>(random() % 41) * 0.5; };
    const std::vector<Color> palette = {Color(), MakeColor(10), MakeColor(11), MakeColor(1)};
    GR_Layer* layers[2] = {AddLayer(), AddLayer()};
    // Keep both layers alive across batches.
    Put(layers[0], StrokeData(grtest::Polyline({{100, 100}, {110, 100}})));
    Put(layers[1], StrokeData(grtest::Polyline({{100, 110}, {110, 110}})));
    m_access.SetCurrentDrawing(&m_drawing);
    for (int batch = 0; batch < 60; ++batch) {
        const GR_DrawingAccess::FillType fills[] = {GR_DrawingAccess::kTopological,
            GR_DrawingAccess::kTopologicalVotes, GR_DrawingAccess::kTopological, GR_DrawingAccess::kHeuristic};
        const auto fill = fills[batch % 4];
        m_access.BeginOperations(fill);
        const int edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits; ++e) {
            GR_Layer* layer = layers[random() % 2];
            // Kinds 0 and 1 give a straight line, 2 a polyline of three points, 3 a curve with two
            // off-curve points, 4 a closed square of side 1 to 8, and 5 erases or moves an
            // existing stroke.
            const unsigned kind = random() % 6;
            if (kind == 5) {
                auto it = layer->begin();
                for (unsigned skip = random() % layer->GetNumStrokes(); skip > 0; --skip)
                    ++it;
                // The keepers stay.
                if ((*it)->Head().m_x >= 100.0 || m_access.GetOperation(*it) != GR_DrawingAccess::kNone)
                    continue;
                if (random() % 2)
                    m_access.Erase(*it);
                else
                    m_access.Move(*it, layers[0] == layer ? layers[1] : layers[0]);
                continue;
            }
            GR_BezierPath2d path;
            if (kind == 4) {
                const double x = coordinate(), y = coordinate();
                path = Square(x, y, 1.0 + static_cast<double>(random() % 8));
            } else {
                path.Append(GR_Point2d(coordinate(), coordinate()), true);
                if (kind == 3) {
                    path.Append(GR_Point2d(coordinate(), coordinate()), false);
                    path.Append(GR_Point2d(coordinate(), coordinate()), false);
                }
                path.Append(GR_Point2d(coordinate(), coordinate()), true);
                if (kind == 2)
                    path.Append(GR_Point2d(coordinate(), coordinate()), true);
            }
            const auto type = static_cast<GR_LineStyle::LineType>(random() % 3);
            // The result is not checked: random points may coincide, and a stroke may be refused.
            // The checks after the batch hold for whatever was accepted.
            m_access.Insert(StrokeData(path, type, palette[random() % 4], palette[random() % 4]), layer);
        }
        m_access.EndOperations(true);
        // At the round limit a layer is accepted with its crossings, so the planarity check below
        // would mean nothing; the test stops here instead.
        ASSERT_FALSE(m_access.HitRoundLimit()) << "batch " << batch;
        for (GR_Layer* layer : layers)
            EXPECT_EQ(Crossings(*layer), std::vector<std::string>()) << "batch " << batch;
        ASSERT_TRUE(m_drawing.IsColorCoherent()) << "batch " << batch;
        size_t strokes = 0;
        for (GR_Layer* layer : layers)
            strokes += layer->GetNumStrokes();
        // The hash table covers the whole drawing, so its count is compared with the sum over both
        // layers. Doing this after every batch shows the first one that leaves a stale or missing
        // entry.
        ASSERT_EQ(m_access.GetGeometricHashTable()->GetNumStrokes(), strokes) << "batch " << batch;
    }
}


} // namespace

namespace {

// FNV-1a over the bits of every stroke's points, in the layer's order: the
// stored geometry of a merge, which must never move by a bit.
uint64_t GeometryDigest(const GR_Layer& layer)
{
    uint64_t h = 1469598103934665603ull;
    const auto mix = [&h](uint64_t v) {
        // The bytes are taken by shifting, lowest first, so the result doesn't depend on the byte
        // order of the machine.
        for (int i = 0; i < 8; ++i) {
            h ^= (v >> (8 * i)) & 0xff;
            h *= 1099511628211ull;
        }
    };
    for (const GR_VectorStroke* stroke : layer) {
        const GR_BezierPath2d& path = stroke->GetPath();
        // The number of points goes in before the points, so two strokes of two points give a
        // different input from one stroke of the same four points.
        mix(path.GetNumPoints());
        for (unsigned i = 0; i < path.GetNumPoints(); ++i) {
            const GR_Point2d p = path.GetPoint(i);
            uint64_t x, y;
            // The bits are copied rather than the values compared, so even 0.0 and -0.0, which are
            // equal as numbers, give different digests.
            std::memcpy(&x, &p.m_x, sizeof x);
            std::memcpy(&y, &p.m_y, sizeof y);
            mix(x);
            mix(y);
        }
    }
    return h;
}

// An imported drawing of `count` strokes, merged as an editor takes it up:
// short segments in random directions (ends on the geometry grid), or on
// a coarse lattice, where ends touch other strokes, strokes overlap along a
// line and several cross at one point; every fourth stroke of the lattice a
// polyline of three points.
uint64_t MergedDigest(unsigned seed, int count, bool lattice, uint8_t mergeCode, size_t& strokes)
{
    // The recorded digests depend on the exact sequence of draws. The standard fixes what mt19937
    // returns, but leaves the way the distributions use it to the library, so the same seed can
    // give other strokes with another standard library.
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> position(0.0, lattice ? 200.0 : 1000.0);
    std::uniform_real_distribution<double> angle(0.0, 6.283185307179586);
    std::uniform_real_distribution<double> length(5.0, 30.0);
    std::uniform_int_distribution<int> step(-4, 4);
    // Rounding to 1/1024 leaves numbers that a double holds exactly in this range. The coarse
    // rounding goes to multiples of 5: 12.6 becomes 15 and 12.4 becomes 10.
    const auto grid = [](double v) { return std::round(v * 1024.0) / 1024.0; };
    const auto coarse = [](double v) { return std::round(v / 5.0) * 5.0; };
    GR_VectorDrawingObj drawing;
    auto* node = new GR_LayerNode(new GR_Layer(&drawing, GR_Layer::kDefault));
    EXPECT_TRUE(drawing.InsertNodeAt({0, 0}, *node));
    for (int i = 0; i < count; ++i) {
        std::vector<std::pair<double, double>> points;
        if (lattice) {
            double x = coarse(position(random)), y = coarse(position(random));
            points.emplace_back(x, y);
            for (int k = 0; k < (i % 4 == 3 ? 2 : 1); ++k) {
                int dx = 0, dy = 0;
                // A step of (0, 0) would give a segment without length, so it is drawn again. This
                // makes the number of draws vary from stroke to stroke, and any change to the loop
                // shifts all strokes that follow.
                while (dx == 0 && dy == 0) {
                    dx = step(random);
                    dy = step(random);
                }
                x += 5.0 * dx;
                y += 5.0 * dy;
                points.emplace_back(x, y);
            }
        } else {
            // The four values are drawn in this order, since each declarator is finished before
            // the next begins. Reordering them would change the drawing and with it the recorded
            // digests.
            const double x = position(random), y = position(random), a = angle(random), l = length(random);
            points = {{grid(x), grid(y)}, {grid(x + l * std::cos(a)), grid(y + l * std::sin(a))}};
        }
        GR_BezierPath2d path;
        for (const auto& [x, y] : points)
            path.Append(GR_Point2d(x, y), true);
        GR_StrokeData data = StrokeData(path);
        node->m_layer->Insert(data);
    }
    // The strokes go in first and the merge code is set after them; SetCurrentDrawing then does
    // the merge. The strokes are therefore counted and digested after that call.
    drawing.SetMergeCode(mergeCode);
    GR_DrawingAccess access(nullptr);
    access.SetCurrentDrawing(&drawing);
    strokes = node->m_layer->GetNumStrokes();
    return GeometryDigest(*node->m_layer);
}

} // namespace

TEST(GRSelfMerge, MergedGeometryStaysBitForBitAsRecorded)
{
    const struct
    {
        unsigned seed;
        int count;
        bool lattice;
        uint8_t mergeCode;
        size_t strokes;
        uint64_t digest;
    } cases[] = {
        {20261214u, 1500, false, 2, 1930, 0x6424d340beb8aebeull},
        {7u, 3000, false, 1, 4794, 0xf57812782c027040ull},
        {11u, 400, true, 2, 1251, 0xaedd5e815b246d5bull},
        {12u, 800, true, 1, 4028, 0x70b0066a37bb08b6ull},
        {13u, 1200, true, 2, 7829, 0x56d8be164dfdd63eull},
    };
    for (const auto& c : cases) {
        size_t strokes = 0;
        const uint64_t digest = MergedDigest(c.seed, c.count, c.lattice, c.mergeCode, strokes);
        // The count is checked apart from the digest to help tell failures apart: a differing
        // count means other cuts or clean-up, while an equal count with another digest means that
        // points moved or the strokes' order or division changed.
        EXPECT_EQ(strokes, c.strokes) << c.seed;
        EXPECT_EQ(digest, c.digest) << c.seed;
    }
}
