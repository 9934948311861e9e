/*
 * Exercises the stages of FL_DrawingOptimizer that order, simplify, clean and merge vector
 * strokes. The fixture holds a palette list, a drawing and an optimiser; strokes are described as
 * GR_StrokeData, inserted as a layer through the optimiser's drawing access, and then a stage is
 * run and its result read from the traversal order, the simplified map or the layers. The
 * optimiser works on the drawing last given to SetCurrentDrawing, so that call has to come before
 * AddLayer. Tests with a local drawing switch back to the fixture's one before the local goes out
 * of scope.
 */
#include "FL_DrawingOptimizer.h"
#include "CM_Color.h"
#include "CM_Palette.h"
#include "CM_PaletteList.h"
#include "GR_Color.h"
#include "GR_Layer.h"
#include "GR_VectorDrawingObj.h"
#include "VS_Matrix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {
// Points are appended as on-curve points, so the path is made of straight segments: n points give
// n - 1 of them. A closed outline has to repeat its first point at the end.
GR_BezierPath2d OptPolyline(std::initializer_list<std::pair<double, double>> points)
{
    GR_BezierPath2d path;
    for (const auto& p : points)
        path.Append(GR_Point2d(p.first, p.second), true);
    return path;
}

// Apart from the path only the colour id varies, so two strokes made here have different line
// styles exactly when their ids differ. The fixture's palette defines ids 1 to 8.
GR_StrokeData OptLine(const GR_BezierPath2d& path, int colour = 1)
{
    GR_StrokeData data;
    data.m_path = path;
    data.m_lineStyle = GR_LineStyle(GR_LineStyle::kColoredLine, CM_ColorId_t(colour), 1.0f);
    return data;
}

// A drawing of one layer per call, built through the optimiser's own
// access; 500 x 500 pixels at 0.0002 a unit: 10 drawing units a pixel.
class FLDrawingOptimizer : public ::testing::Test
{
protected:
    FLDrawingOptimizer()
    {
        // Real colours behind the ids, so that fills made from lines resolve.
        auto palette = std::make_unique<CM_Palette>(UT_String(u"P"), UT_String(u"T"));
        const CM_StyleId style = palette->GetCurrentStyleId();
        for (int id = 1; id <= 8; ++id) {
            auto* colour = new CM_Color(style, UT_String(u"c"), CM_Color::kSolid, id, true);
            colour->AddColorMarker(style, CM_GradientData(0.0, CM_Rgba(uint8_t(id * 20), 20, 30, 255)));
            palette->AddColor(colour);
        }
        // release() gives the palette up to the list. The list is filled before it is handed to
        // the optimiser.
        m_palettes.Insert(palette.release(), 0);
        m_optimizer.SetPaletteList(m_palettes, AS_DopeSheetId(0));
        m_optimizer.SetCurrentDrawing(&m_drawing, 1.0);
    }
    // Detaches the drawing while it still exists. The members are destroyed afterwards in reverse
    // order of declaration: optimiser, drawing, palette list.
    ~FLDrawingOptimizer() override { m_optimizer.SetCurrentDrawing(nullptr, 1.0); }

    // Inserts the strokes, in the given order, into a new layer of whichever drawing the optimiser
    // currently holds, not necessarily m_drawing. Callers use the returned layer without deleting
    // it.
    GR_Layer* AddLayer(const std::vector<GR_StrokeData>& strokes)
    {
        GR_DrawingAccess& access = m_optimizer.GetDrawingAccess();
        // Creating the layer and filling it form one batch: the layer is handed back for reading
        // after EndOperations has closed it.
        access.BeginOperations(GR_DrawingAccess::kNoFill);
        GR_Layer* layer = access.CreateLayerAbove(GR_Layer::kDefault, nullptr);
        for (const GR_StrokeData& s : strokes)
            access.Insert(s, layer);
        access.EndOperations(false);
        return layer;
    }

    // Every curve's degree of the only stroke's simplified path.
    std::vector<unsigned> SimplifiedDegrees() const
    {
        // The expected lists contain only degrees 1 and 2, so returning 99 makes a map without
        // exactly one stroke fail the comparison, and begin() is not dereferenced on an empty map.
        std::vector<unsigned> degrees;
        const auto& map = m_optimizer.GetSimplifiedMap();
        if (map.size() != 1)
            return {99};
        const GR_BezierPath2d& path = map.begin()->second.m_path;
        for (unsigned k = 0; k < path.GetNumSegments(); ++k)
            degrees.push_back(path.GetDegree(k));
        return degrees;
    }

    // Declared ahead of m_optimizer because that member's initialiser takes it; members are built
    // in declaration order.
    CM_PaletteList m_palettes {false};
    GR_VectorDrawingObj m_drawing;
    FL_DrawingOptimizer m_optimizer {m_palettes, AS_DopeSheetId(0)};
};
} // namespace

// The strokes form the chain (0,0), (0,1000), (1000,0), (2000,0), (3000,500). An entry of the
// order names the end at which its stroke is left, and GetOtherExtremity gives the end at which it
// is entered.
TEST_F(FLDrawingOptimizer, OpenChainIsWrittenInOneRunFromEndToEnd)
{
    // Inserted out of order, some reversed: the order must still follow the chain.
    const GR_Layer* layer
        = AddLayer({OptLine(OptPolyline({{2000, 0}, {1000, 0}})), OptLine(OptPolyline({{0, 0}, {0, 1000}})),
            OptLine(OptPolyline({{2000, 0}, {3000, 500}})), OptLine(OptPolyline({{0, 1000}, {1000, 0}}))});
    std::vector<GR_StrokeAccess> order;
    m_optimizer.FindOptimalTraversalOrder(layer, order);
    ASSERT_EQ(order.size(), 4u);
    for (size_t i = 1; i < order.size(); ++i) {
        // Leaving one stroke where the next is entered means no pen move, and with one shared
        // style no style change either, hence the cost of 0 below.
        const GR_Point2d end = order[i - 1].GetJointPosition();
        const GR_Point2d start = order[i].GetOtherExtremity().GetJointPosition();
        EXPECT_EQ(end.m_x, start.m_x) << i;
        EXPECT_EQ(end.m_y, start.m_y) << i;
        EXPECT_EQ(m_optimizer.Cost(order[i - 1], order[i].GetOtherExtremity()), 0) << i;
    }
    const GR_Point2d first = order.front().GetOtherExtremity().GetJointPosition();
    const GR_Point2d last = order.back().GetJointPosition();
    // Degree 1 means that no other stroke meets at the joint, so the run has to begin and finish
    // at the chain's free ends.
    EXPECT_EQ(order.front().GetOtherExtremity().GetJointDegree(), 1u);
    EXPECT_EQ(order.back().GetJointDegree(), 1u);
    // The chain may be walked in either direction, so the ends are only required to differ; their
    // x values are 0 and 3000.
    EXPECT_NE(first.m_x, last.m_x);
}

TEST_F(FLDrawingOptimizer, CostCountsStyleChangesAndMoveBits)
{
    const GR_Layer* layer = AddLayer({OptLine(OptPolyline({{0, 0}, {1000, 0}}), 1),
        OptLine(OptPolyline({{1000, 0}, {1000, 1000}}), 1), OptLine(OptPolyline({{5000, 0}, {6000, 0}}), 2)});
    std::vector<GR_StrokeAccess> order;
    // The order itself is not examined here. The call comes first because the line bits, which
    // Cost charges for a change of style, are read after it: 2 for two styles.
    m_optimizer.FindOptimalTraversalOrder(layer, order);
    ASSERT_EQ(m_optimizer.GetLineBits(), 2);
    std::vector<GR_VectorStroke*> strokes(layer->begin(), layer->end());
    const GR_StrokeAccess endOfFirst(strokes[0], GR_StrokeAccess::Tail);
    // Meeting, same style: free; same place, other style: the style bits.
    EXPECT_EQ(m_optimizer.Cost(endOfFirst, GR_StrokeAccess(strokes[1], GR_StrokeAccess::Head)), 0);
    // The same end is passed twice, so neither position nor style changes and nothing is charged.
    EXPECT_EQ(m_optimizer.Cost(GR_StrokeAccess(strokes[2], GR_StrokeAccess::Head),
                  GR_StrokeAccess(strokes[2], GR_StrokeAccess::Head)),
        0);
    // 4000 units = 400 pixels = 8000 twips (13 bits), plus 5, plus 2 for the style.
    EXPECT_EQ(m_optimizer.Cost(endOfFirst, GR_StrokeAccess(strokes[2], GR_StrokeAccess::Head)), 2 + 5 + 13);
}

TEST_F(FLDrawingOptimizer, LineBitsFollowTheNumberOfDistinctStyles)
{
    // The expected width is the number of bits that holds the values 0 up to the style count: 1
    // style needs 1 bit, 2 or 3 need 2, and 4 need 3. Without fills the fill width is still 1.
    for (int styles = 1; styles <= 4; ++styles) {
        std::vector<GR_StrokeData> strokes;
        for (int i = 0; i < styles; ++i)
            strokes.push_back(OptLine(OptPolyline({{i * 1000.0, 0}, {i * 1000.0, 500}}), i + 1));
        GR_VectorDrawingObj drawing;
        // Has to precede AddLayer, which inserts into the optimiser's current drawing.
        m_optimizer.SetCurrentDrawing(&drawing, 1.0);
        const GR_Layer* layer = AddLayer(strokes);
        std::vector<GR_StrokeAccess> order;
        m_optimizer.FindOptimalTraversalOrder(layer, order);
        EXPECT_EQ(order.size(), size_t(styles));
        EXPECT_EQ(m_optimizer.GetLineBits(), styles == 1 ? 1 : styles < 4 ? 2 : 3) << styles;
        EXPECT_EQ(m_optimizer.GetFillBits(), 1);
        // The local drawing dies at the end of this pass, so the optimiser is pointed back at the
        // fixture's one.
        m_optimizer.SetCurrentDrawing(&m_drawing, 1.0);
    }
}

TEST_F(FLDrawingOptimizer, FiltersStraightenAndThinPaths)
{
    // A point flagged false is a control point off the curve; the degrees list one entry per
    // segment that should remain after filtering.
    struct Case
    {
        const char* name;
        std::vector<std::pair<GR_Point2d, bool>> points; // point, on curve
        std::vector<unsigned> degrees;
    };
    const Case cases[] = {
        {"quadratic with its control point on the chord", {{{0, 0}, true}, {{500, 0}, false}, {{1000, 0}, true}}, {1}},
        {"quadratic bowing out", {{{0, 0}, true}, {{500, 600}, false}, {{1000, 0}, true}}, {2}},
        {"three collinear points", {{{0, 0}, true}, {{500, 0}, true}, {{1000, 0}, true}}, {1}},
        {"a corner stays", {{{0, 0}, true}, {{500, 0}, true}, {{500, 500}, true}}, {1, 1}},
        {"four points, the middle ones collinear",
            {{{0, 0}, true}, {{300, 300}, true}, {{600, 600}, true}, {{900, 900}, true}}, {1}},
    };
    for (const Case& c : cases) {
        GR_VectorDrawingObj drawing;
        m_optimizer.SetCurrentDrawing(&drawing, 1.0);
        GR_BezierPath2d path;
        for (const auto& p : c.points)
            path.Append(p.first, p.second);
        AddLayer({OptLine(path)});
        // Comes first because the result is read from the simplified map, and the inserted layer
        // itself is not checked. A flat quadratic should drop from degree 2 to 1, and three
        // collinear segments should collapse into one.
        m_optimizer.ReduceDegreeAndCopyToSimplifiedMap(2, true);
        m_optimizer.FilterLinearBeziers();
        m_optimizer.FilterColinearities();
        EXPECT_EQ(SimplifiedDegrees(), c.degrees) << c.name;
        m_optimizer.SetCurrentDrawing(&m_drawing, 1.0);
    }
}

TEST_F(FLDrawingOptimizer, InvisibleStrokesAreRestyledOrRemovedAndLayersMerged)
{
    GR_StrokeData pencil = OptLine(OptPolyline({{0, 0}, {100, 0}}));
    pencil.m_lineStyle = GR_LineStyle(GR_LineStyle::kType1, CM_ColorId_t(5), 1.0f);
    // Between two fills it stays as an invisible edge; a gap closer with
    // the same fill on both sides separates nothing and goes.
    pencil.m_color0 = GR_Color::CreateWith(CM_ColorId_t(7));
    // Ids 7 and 8 differ, which makes this stroke a boundary between two fills. The closer below
    // keeps the default colour on both sides.
    pencil.m_color1 = GR_Color::CreateWith(CM_ColorId_t(8));
    GR_StrokeData closer = OptLine(OptPolyline({{0, 500}, {100, 500}}));
    closer.m_lineStyle = GR_LineStyle(GR_LineStyle::kType2, CM_ColorId_t(0), 1.0f);
    AddLayer({pencil, closer, OptLine(OptPolyline({{0, 900}, {100, 900}}))});
    AddLayer({OptLine(OptPolyline({{3000, 0}, {3000, 100}}))});
    // Confirms that insertion kept all three strokes, so a stroke lacking later was taken out by
    // the clean-up.
    ASSERT_EQ(m_drawing.GetLayerAt(0u)->GetNumStrokes(), 3u);
    m_optimizer.CleanUpInvisibleStrokes();
    std::vector<int> types;
    for (const GR_VectorStroke* s : *m_drawing.GetLayerAt(0u))
        types.push_back(s->GetLineStyle().GetLineType());
    // Sorting makes the comparison independent of the order of strokes in the layer. Of three
    // strokes two remain: the pencil, now kType0, and the coloured line.
    std::sort(types.begin(), types.end());
    EXPECT_EQ(types, (std::vector<int> {GR_LineStyle::kType0, GR_LineStyle::kColoredLine}));

    m_optimizer.ReduceDegreeAndCopyToSimplifiedMap(2, true);
    m_optimizer.Merge(true);
    // The first layer's two remaining strokes and the second layer's one end up together: 2 + 1 =
    // 3.
    ASSERT_EQ(m_drawing.GetLayerCount(), 1u);
    EXPECT_EQ(m_drawing.GetLayerAt(0u)->GetNumStrokes(), 3u);
}

TEST_F(FLDrawingOptimizer, MergedDrawingArrivesTransformedAndTheSourceStays)
{
    GR_VectorDrawingObj source;
    m_optimizer.SetCurrentDrawing(&source, 1.0);
    GR_StrokeData square;
    // The fifth point repeats the first and closes the outline; the colour on one side gives it a
    // fill.
    square.m_path = OptPolyline({{0, 0}, {100, 0}, {100, 50}, {0, 50}, {0, 0}});
    square.m_color0 = GR_Color::CreateWith(CM_ColorId_t(2));
    AddLayer({square});
    GR_VectorDrawingObj target;
    m_optimizer.SetCurrentDrawing(&target, 1.0);
    // Lies at negative x, so that the x >= 0 test below can tell the target's own stroke from
    // those that were merged in.
    AddLayer({OptLine(OptPolyline({{-500, -500}, {-400, -500}}))});

    // Translation sits in row 3 and the weight is 2, so x becomes (4x + 2000) / 2: 0 maps to 1000
    // and 100 to 1200. For y, 50 becomes 4 * 50 / 2 = 100.
    VS_Matrix m = VS_Matrix::CreateIdentity();
    m.m[0][0] = 4.0f; // x scale 2 once divided by the weight
    m.m[1][1] = 4.0f;
    m.m[3][0] = 2000.0f;
    m.m[3][3] = 2.0f;
    m_optimizer.MergeDrawings(&source, &target, m);

    GR_Box2d box;
    for (unsigned i = 0; i < target.GetLayerCount(); ++i)
        for (const GR_VectorStroke* s : *target.GetLayerAt(i))
            if (s->Head().m_x >= 0) {
                const GR_Box2d b = s->GetPath().GetBox();
                box.AddClosed(b.m_min);
                box.AddClosed(b.m_max);
            }
    // An empty box would mean that no merged stroke arrived at x >= 0, and the corner values below
    // would say nothing.
    ASSERT_FALSE(box.IsEmpty());
    EXPECT_DOUBLE_EQ(box.m_min.m_x, 1000.0);
    EXPECT_DOUBLE_EQ(box.m_max.m_x, 1200.0);
    EXPECT_DOUBLE_EQ(box.m_max.m_y, 100.0);
    // The source keeps its right edge at 100, so the transform was applied to copies.
    EXPECT_DOUBLE_EQ(source.GetBox().m_max.m_x, 100.0);
    m_optimizer.SetCurrentDrawing(&m_drawing, 1.0);
}

TEST_F(FLDrawingOptimizer, GridSearchChoosesAsTheFullScanDoes)
{
    struct Case
    {
        const char* name;
        int frameWidth, frameHeight;
        double pixelScale;
        unsigned seed;
    };
    const Case cases[] = {{"default stage", 500, 500, 0.0002, 1}, {"wide stage, fine scale", 1280, 360, 0.002, 2},
        {"coarse scale: many equal costs", 100, 100, 0.00002, 3}};
    for (const Case& c : cases) {
        GR_VectorDrawingObj drawing;
        m_optimizer.SetCurrentDrawing(&drawing, 1.0);
        m_optimizer.SetFrameSize(c.frameWidth, c.frameHeight);
        m_optimizer.SetPixelScale(c.pixelScale, c.pixelScale);
        std::vector<GR_StrokeData> strokes;
        unsigned state = c.seed;
        // A fixed-seed generator keeps the strokes the same on each run. Unsigned overflow wraps
        // by definition, and the shift drops the low bits, which repeat after short periods in
        // such a generator.
        auto next = [&state](unsigned range) {
            state = state * 1103515245u + 12345u;
            return (state >> 8) % range;
        };
        for (int i = 0; i < 300; ++i) {
            // Ends on a coarse lattice: shared ends, equal starts and ties.
            const double x = next(40) * 50.0, y = next(40) * 50.0;
            // The x offset is 20, 40 or 60, so no stroke has zero length.
            const double u = x + (next(3) + 1) * 20.0, v = y + next(3) * 15.0;
            strokes.push_back(OptLine(OptPolyline({{x, y}, {u, v}}), 1 + int(next(3))));
        }
        const GR_Layer* layer = AddLayer(strokes);
        std::vector<GR_StrokeAccess> scanned, gridded;
        // A threshold of SIZE_MAX is out of reach for 300 strokes and keeps the full scan; 0 turns
        // the grid search on for this layer.
        m_optimizer.SetSpatialSearchFrom(SIZE_MAX);
        m_optimizer.FindOptimalTraversalOrder(layer, scanned);
        m_optimizer.SetSpatialSearchFrom(0);
        m_optimizer.FindOptimalTraversalOrder(layer, gridded);
        // Compared with the layer's own count and not with 300, so the check holds even if
        // insertion changes the number of strokes.
        EXPECT_EQ(scanned.size(), layer->GetNumStrokes()) << c.name;
        // Whole sequences are compared, so both searches must also settle equal costs in the same
        // way.
        EXPECT_TRUE(scanned == gridded) << c.name;
        // The case's drawing ends with this iteration: the optimiser must not keep it.
        m_optimizer.SetCurrentDrawing(&m_drawing, 1.0);
    }
    m_optimizer.SetSpatialSearchFrom(256);
    m_optimizer.SetCurrentDrawing(&m_drawing, 1.0);
}
