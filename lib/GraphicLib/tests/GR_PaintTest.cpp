// The paint bucket: the region around a click, across layers, with islands
// as holes and small gaps bridged, built as a real contour of the drawing.

#include "GR_Paint.h"
#include "GR_Component.h"
#include "GR_Contour.h"
#include "GR_DrawingAccess.h"
#include "GR_LayerNode.h"
#include "GR_PaintBoxIndex.h"
#include "GR_VectorTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using Paths = std::vector<GR_BezierPath2d>;

// The start corner comes again as the fifth point, so the outline ends where it began and encloses
// a face.
GR_BezierPath2d Rectangle(double x0, double y0, double x1, double y1)
{
    return grtest::Polyline({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}});
}

// Text for the failure messages. An empty box gets a word of its own, because in the tables below
// it stands for "no region".
std::string BoxText(const GR_Box2d& box)
{
    if (box.IsEmpty())
        return "empty";
    return "(" + std::to_string(box.m_min.m_x) + ", " + std::to_string(box.m_min.m_y) + ")-("
        + std::to_string(box.m_max.m_x) + ", " + std::to_string(box.m_max.m_y) + ")";
}

// Starts from an empty box and grows it to hold both corners. Equal corners are passed too: the
// index test asks for boxes of no width or height.
GR_Box2d Box(double x0, double y0, double x1, double y1)
{
    GR_Box2d b;
    b.AddClosed(GR_Point2d(x0, y0));
    b.AddClosed(GR_Point2d(x1, y1));
    return b;
}

// Compares side by side with a tolerance of 0.01, so a side at 100.005 matches 100 and one at
// 100.02 does not. An empty box matches nothing, and a coordinate that is not a number fails its
// comparison.
bool Near(const GR_Box2d& box, double x0, double y0, double x1, double y1)
{
    const double e = 0.01;
    return !box.IsEmpty() && std::abs(box.m_min.m_x - x0) < e && std::abs(box.m_min.m_y - y0) < e
        && std::abs(box.m_max.m_x - x1) < e && std::abs(box.m_max.m_y - y1) < e;
}

class GRPaint : public ::testing::Test
{
protected:
    // A new layer on top holding the lines, put in through the editor so
    // that they are cut where they cross.
    GR_Layer* AddLayer(const Paths& lines)
    {
        auto* node = new GR_LayerNode(new GR_Layer(&m_scene->drawing, GR_Layer::kDefault));
        // Inserting at the present layer count puts the node above those already there, so the
        // order of the AddLayer calls is the order from bottom to top. EXPECT is used because
        // ASSERT needs a function that returns nothing.
        EXPECT_TRUE(m_scene->drawing.InsertNodeAt({0, m_scene->drawing.GetLayerCount()}, *node));
        m_scene->access.SetCurrentDrawing(&m_scene->drawing);
        // The lines of a layer share one pair of BeginOperations and EndOperations, and the
        // current drawing must be set before it: the editor is created without one.
        m_scene->access.BeginOperations(GR_DrawingAccess::kTopological);
        for (const GR_BezierPath2d& path : lines)
            m_scene->access.Insert(grtest::LineData(path), node->m_layer);
        m_scene->access.EndOperations(true);
        return node->m_layer;
    }

    // Runs one click with a GR_Paint of its own, so that successive clicks share the drawing and
    // its editor but no fill state. Callers read the contour after that local object is gone, so
    // it must be held elsewhere. The tests that bridge gaps pass a gapSize and leave closeGaps
    // false.
    GR_Contour* Paint(double x, double y, GR_Layer* layer, double gapSize = 0.0, bool closeGaps = false)
    {
        m_scene->access.SetCurrentDrawing(&m_scene->drawing);
        GR_Paint paint(m_scene->access, closeGaps, gapSize, 100.0);
        GR_Contour* contour = paint.Paint(GR_Point2d(x, y), layer);
        m_steps = paint.GetWalkSteps();
        return contour;
    }

    size_t CountLayers(GR_Layer::LayerType type) const
    {
        size_t count = 0;
        // The conditional binds more loosely than && and ==, so the whole test picks 1 or 0. A
        // node without a layer counts as 0.
        for (GR_LayerNode* node = m_scene->drawing.GetBottomLayerNode(); node; node = node->GetNextLayerNode())
            count += node->m_layer && node->m_layer->GetLayerType() == type ? 1 : 0;
        return count;
    }

    // Sums the strokes over the layers. Compared before and after a refused fill, the total shows
    // strokes left in an existing layer, which the layer count would miss.
    size_t CountStrokes() const
    {
        size_t count = 0;
        for (GR_LayerNode* node = m_scene->drawing.GetBottomLayerNode(); node; node = node->GetNextLayerNode())
            count += node->m_layer ? node->m_layer->GetNumStrokes() : 0;
        return count;
    }

    // Checks a fill's result against the face expected (none when empty):
    // no gap stroke left, no trace of a failed fill, and a face with the
    // box expected that holds the click. True when there is a face.
    bool CheckRegion(const std::string& name, const GR_Contour* contour, const GR_Box2d& expected,
        const GR_Point2d& click, size_t layersBefore, size_t strokesBefore) const
    {
        // Stands before the branches because it must hold for a refused fill as well as for a
        // successful one.
        EXPECT_EQ(CountLayers(GR_Layer::kGapClosing), 0u) << name << ": gap strokes left behind";
        // An empty expected box means that no region may be found. The drawing must then have the
        // counts taken before the click, and false tells the caller that there is no contour to
        // look at.
        if (expected.IsEmpty()) {
            EXPECT_EQ(contour, nullptr) << name;
            EXPECT_EQ(m_scene->drawing.GetLayerCount(), layersBefore) << name;
            EXPECT_EQ(CountStrokes(), strokesBefore) << name;
            return false;
        }
        // A missing contour is reported and left here, since the checks below dereference it. A
        // fatal ASSERT cannot be used in a function that returns bool.
        if (!contour) {
            ADD_FAILURE() << name << ": no region found";
            return false;
        }
        EXPECT_TRUE(
            Near(contour->GetBox(), expected.m_min.m_x, expected.m_min.m_y, expected.m_max.m_x, expected.m_max.m_y))
            << name << ": " << BoxText(contour->GetBox());
        // The box alone is not enough: a face could have the right extent and still not surround
        // the click, for example with the click in one of its holes.
        EXPECT_TRUE(contour->IsContaining(click, GR_Constants::NonZero, nullptr)) << name;
        return true;
    }

    // A fresh drawing with its own editor.
    struct Scene
    {
        // The drawing is declared before the editor that points at it, so it is destroyed after
        // the editor.
        GR_VectorDrawingObj drawing;
        GR_DrawingAccess access {nullptr};
    };
    // Replaces drawing and editor together. Layer pointers from the scene before are dead
    // afterwards, which is why the loops below collect their layers anew after each call.
    void Reset() { m_scene = std::make_unique<Scene>(); }
    void SetUp() override { Reset(); }

    std::unique_ptr<Scene> m_scene;
    int64_t m_steps = 0;
};

// Runs a table of drawings through one procedure: build the layers from the bottom up, count,
// click, then compare the face, its holes and the layer it went into.
TEST_F(GRPaint, TheRegionAroundTheClick)
{
    struct Case
    {
        const char* name;
        std::vector<Paths> layers; // bottom first
        // With -1 the fill gets a null layer and must make a layer for its result. Otherwise the
        // index picks the layer that takes the region and from which the bounding layers start.
        int target; // index into layers, -1 for none
        GR_Point2d click;
        GR_Box2d expected; // empty: no region
        size_t holes;
        double gapSize = 0.0;
    };
    // Two spurs hang into a square from its top and bottom sides; the ray
    // from the click runs between their tips.
    const auto spurs = [](double topX, double topTip, double bottomX, double bottomTip) {
        // With spurs(60, 52, 60, 48) the tips are 4 apart, so a gap of 4.0 joins them and the
        // click at x = 20 gets the part left of x = 60. Tips at 56 and 44 are 12 apart and stay
        // open. For tips at (60, 51.5) and (61, 48.5) the distance is about 3.16, and the left
        // part reaches x = 61.
        return Paths {Rectangle(0, 0, 100, 100), grtest::Polyline({{topX, 100}, {topX, topTip}}),
            grtest::Polyline({{bottomX, 0}, {bottomX, bottomTip}})};
    };
    // The two nested squares appear twice with the same click: from layer 1 just the outer one
    // bounds, giving -50 to 150, while from layer 0 both do and the inner one wins. In the case of
    // the spur cut off, the spur at y = 50 crosses the line at x = 30, which closes a room of 30
    // by 50. The rest of the spur, up to x = 60, plays no part.
    const std::vector<Case> cases = {
        {"one closed stroke", {{Rectangle(0, 0, 100, 100)}}, -1, {30, 40}, Box(0, 0, 100, 100), 0},
        {"two crossing layers",
            {{grtest::Polyline({{-20, 0}, {120, 0}}), grtest::Polyline({{-20, 100}, {120, 100}})},
                {grtest::Polyline({{0, -20}, {0, 120}}), grtest::Polyline({{100, -20}, {100, 120}})}},
            -1, {50, 50}, Box(0, 0, 100, 100), 0},
        {"an island off the ray", {{Rectangle(0, 0, 100, 100), Rectangle(40, 40, 60, 60)}}, -1, {50, 20},
            Box(0, 0, 100, 100), 1},
        {"an island right of the click", {{Rectangle(0, 0, 100, 100), Rectangle(40, 40, 60, 60)}}, -1, {20, 50},
            Box(0, 0, 100, 100), 1},
        {"an island in the layer above", {{Rectangle(0, 0, 100, 100)}, {Rectangle(40, 40, 60, 60)}}, 0, {20, 50},
            Box(0, 0, 100, 100), 1},
        {"outside every shape", {{Rectangle(0, 0, 100, 100)}}, -1, {150, 50}, GR_Box2d(), 0},
        {"a lower layer does not bound", {{Rectangle(0, 0, 100, 100)}, {Rectangle(-50, -50, 150, 150)}}, 1, {50, 50},
            Box(-50, -50, 150, 150), 0},
        {"the given layer and those above bound", {{Rectangle(0, 0, 100, 100)}, {Rectangle(-50, -50, 150, 150)}}, 0,
            {50, 50}, Box(0, 0, 100, 100), 0},
        {"an open stroke", {{grtest::Polyline({{0, 0}, {100, 0}, {100, 100}})}}, -1, {50, 20}, GR_Box2d(), 0},
        {"a figure cut into faces", {{Rectangle(0, 0, 100, 100), grtest::Polyline({{50, -10}, {50, 110}})}}, -1,
            {75, 50}, Box(50, 0, 100, 100), 0},
        {"spur tips either side of the ray", {spurs(60, 52, 60, 48)}, -1, {20, 50}, Box(0, 0, 100, 100), 0},
        {"spur tips either side of the ray, bridged", {spurs(60, 52, 60, 48)}, -1, {20, 50}, Box(0, 0, 60, 100), 0,
            4.0},
        {"spur tips a hair either side of the ray, bridged", {spurs(60, 50.5, 60, 49.5)}, -1, {20, 50},
            Box(0, 0, 60, 100), 0, 8.0},
        {"spur tips off line either side of the ray, bridged", {spurs(60, 51.5, 61, 48.5)}, -1, {20, 50},
            Box(0, 0, 61, 100), 0, 4.0},
        {"spur tips further apart than the gap", {spurs(60, 56, 60, 44)}, -1, {20, 50}, Box(0, 0, 100, 100), 0, 4.0},
        {"a forked spur",
            {{Rectangle(0, 0, 100, 100), grtest::Polyline({{0, 50}, {40, 50}, {60, 30}}),
                grtest::Polyline({{40, 50}, {60, 70}})}},
            -1, {80, 50}, Box(0, 0, 100, 100), 0},
        {"a spur cut off by a stroke of another layer",
            {{Rectangle(0, 0, 100, 100), grtest::Polyline({{0, 50}, {60, 50}})},
                {grtest::Polyline({{30, -10}, {30, 110}})}},
            -1, {15, 20}, Box(0, 0, 30, 50), 0},
        {"spurs either side of the ray from one side",
            {{Rectangle(0, 0, 100, 100), grtest::Polyline({{100, 52}, {60, 52}}),
                grtest::Polyline({{100, 48}, {60, 48}})}},
            -1, {20, 50}, Box(0, 0, 100, 100), 0, 4.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        std::vector<GR_Layer*> layers;
        for (const Paths& lines : c.layers)
            layers.push_back(AddLayer(lines));
        GR_Layer* target = c.target >= 0 ? layers[static_cast<size_t>(c.target)] : nullptr;
        // Both counts are taken after the layers are built and before the click, so any difference
        // comes from the fill.
        const size_t layersBefore = m_scene->drawing.GetLayerCount();
        const size_t strokesBefore = CountStrokes();
        GR_Contour* contour = Paint(c.click.m_x, c.click.m_y, target, c.gapSize);
        if (!CheckRegion(c.name, contour, c.expected, c.click, layersBefore, strokesBefore))
            continue;
        // A hole is a child of the contour found, so an island shows up in this count even though
        // the outer box stays the same.
        EXPECT_EQ(contour->GetChildren().size(), c.holes) << c.name;
        if (target) {
            EXPECT_EQ(m_scene->drawing.GetLayerCount(), layersBefore)
                << c.name << ": the region went into the given layer";
        } else {
            // Without a given layer the region goes into one new layer, which must lie at the very
            // bottom, be of the paint bucket type and hold nothing but strokes of kType0.
            EXPECT_EQ(m_scene->drawing.GetLayerCount(), layersBefore + 1) << c.name;
            EXPECT_EQ(m_scene->drawing.GetBottomLayer()->GetLayerType(), GR_Layer::kPaintBucket) << c.name;
            for (const GR_VectorStroke* stroke : *m_scene->drawing.GetBottomLayer())
                EXPECT_EQ(stroke->GetLineStyle().GetLineType(), GR_LineStyle::kType0) << c.name;
        }
    }
}

// A click on a boundary line has no face of its own: nothing of the trial
// region may stay behind in the drawing.
TEST_F(GRPaint, NoRegionLeavesTheDrawingAsItWas)
{
    // The three clicks lie on the left, right and bottom sides of the square.
    for (const GR_Point2d click : {GR_Point2d(0, 50), GR_Point2d(100, 50), GR_Point2d(50, 0)}) {
        Reset();
        AddLayer({Rectangle(0, 0, 100, 100)});
        const size_t layers = m_scene->drawing.GetLayerCount();
        const size_t strokes = CountStrokes();
        GR_Contour* contour = Paint(click.m_x, click.m_y, nullptr);
        // Either outcome is accepted for such a click. The counts are compared when there is no
        // contour, since a region found may well add to them.
        if (contour)
            continue;
        EXPECT_EQ(m_scene->drawing.GetLayerCount(), layers) << click.m_x << ", " << click.m_y;
        EXPECT_EQ(CountStrokes(), strokes) << click.m_x << ", " << click.m_y;
    }
}

// The first fill leaves its region in the drawing, so the second click meets the square together
// with that earlier result. The box must come out the same. The contours themselves are not
// compared.
TEST_F(GRPaint, PaintingTheSameRegionTwiceGivesTheSameFace)
{
    AddLayer({Rectangle(0, 0, 100, 100)});
    ASSERT_NE(Paint(50, 50, nullptr), nullptr);
    GR_Contour* again = Paint(50, 50, nullptr);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(Near(again->GetBox(), 0, 0, 100, 100)) << BoxText(again->GetBox());
}

TEST_F(GRPaint, BadInputIsRefused)
{
    AddLayer({Rectangle(0, 0, 100, 100)});
    const size_t layers = m_scene->drawing.GetLayerCount();
    // 1e300 is finite, so a test for finite numbers would let it through. Each value is tried as x
    // and as y with 50 for the other, which lies within the square, so the bad coordinate alone
    // must cause the refusal.
    for (const double bad : {double(NAN), double(INFINITY), -double(INFINITY), 1e300}) {
        EXPECT_EQ(Paint(bad, 50, nullptr), nullptr) << bad;
        EXPECT_EQ(Paint(50, bad, nullptr), nullptr) << bad;
    }
    // A layer of another drawing bounds nothing here.
    GR_VectorDrawingObj other;
    // The click at (50, 50) would find the square if the layer were ignored, so a null result
    // shows that the foreign layer was noticed.
    auto* node = new GR_LayerNode(new GR_Layer(&other, GR_Layer::kDefault));
    ASSERT_TRUE(other.InsertNodeAt({0, 0}, *node));
    EXPECT_EQ(Paint(50, 50, node->m_layer), nullptr);
    EXPECT_EQ(m_scene->drawing.GetLayerCount(), layers);
    // An empty drawing has no region.
    GR_VectorDrawingObj empty;
    // The fixture's Paint is not used here because it would make the scene's own drawing current
    // again. Gap closing is switched on, so that it too meets a drawing without strokes.
    m_scene->access.SetCurrentDrawing(&empty);
    GR_Paint paint(m_scene->access, true, 4.0, 100.0);
    EXPECT_EQ(paint.Paint(GR_Point2d(0, 0), nullptr), nullptr);
}

// The openings in the first two drawings are 3 wide: a gap of 4.0 closes them and one of 2.0 does
// not. A gap of 0.0 turns bridging off, which shows what the same lines give without it. The spurs
// leave a pocket 40 long and 4 high between them.
TEST_F(GRPaint, GapsAreBridgedWhereTheySeparateLittle)
{
    struct Case
    {
        const char* name;
        Paths lines;
        GR_Point2d click;
        double gapSize;
        GR_Box2d expected; // empty: no region
    };
    // A square whose top is open between x = 48 and x = 51.
    const Paths openSquare = {grtest::Polyline({{48, 100}, {0, 100}, {0, 0}, {100, 0}, {100, 100}, {51, 100}})};
    // Two rooms joined by a door 3 wide in the wall at x = 100.
    const Paths rooms = {
        Rectangle(0, 0, 200, 100), grtest::Polyline({{100, 0}, {100, 48}}), grtest::Polyline({{100, 51}, {100, 100}})};
    // Two spurs from the right wall reach towards each other across the
    // ray from the click.
    const Paths spurs
        = {Rectangle(0, 0, 100, 100), grtest::Polyline({{100, 52}, {60, 52}}), grtest::Polyline({{100, 48}, {60, 48}})};
    const std::vector<Case> cases = {
        {"an opening narrower than the gap closes", openSquare, {50, 50}, 4.0, Box(0, 0, 100, 100)},
        {"an opening wider than the gap leaks", openSquare, {50, 50}, 2.0, GR_Box2d()},
        {"without gap closing the opening leaks", openSquare, {50, 50}, 0.0, GR_Box2d()},
        {"a door onto a large room stays closed", rooms, {50, 20}, 4.0, Box(0, 0, 100, 100)},
        {"without gap closing both rooms are one", rooms, {50, 20}, 0.0, Box(0, 0, 200, 100)},
        {"a small pocket behind a gap is taken in", spurs, {50, 20}, 5.0, Box(0, 0, 100, 100)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        AddLayer(c.lines);
        const size_t layersBefore = m_scene->drawing.GetLayerCount();
        const size_t strokesBefore = CountStrokes();
        GR_Contour* contour = Paint(c.click.m_x, c.click.m_y, nullptr, c.gapSize);
        // The answer is not needed, as nothing is checked beyond the region itself.
        CheckRegion(c.name, contour, c.expected, c.click, layersBefore, strokesBefore);
    }
}

// The index of boxes gives exactly the strokes whose boxes meet the query,
// touching sides included, those added after it was made too, in creation
// order.
TEST_F(GRPaint, TheIndexOfBoxesFindsEveryStrokeWhoseBoxMeetsTheQuery)
{
    // The fixed seed repeats the same lines from run to run. The standard fixes the engine's
    // numbers but not those of the distributions, so another standard library may draw other
    // lines.
    std::mt19937 random(42);
    std::uniform_int_distribution<int> coordinate(0, 40);
    std::uniform_int_distribution<int> length(0, 30);
    Paths lines;
    for (int i = 0; i < 300; ++i) {
        const double x = coordinate(random), y = coordinate(random);
        // Long and short, thin and wide, on a coarse grid so that boxes touch.
        lines.push_back(i % 3 == 0 ? grtest::Polyline({{x, y}, {x + length(random), y}})
                : i % 3 == 1       ? grtest::Polyline({{x, y}, {x, y + length(random)}})
                             : grtest::Polyline({{x, y}, {x + 1 + length(random) / 4, y + 1 + length(random) / 4}}));
    }
    GR_Layer* layer = AddLayer(lines);
    std::vector<GR_VectorStroke*> strokes(layer->begin(), layer->end());
    // Crossing lines are cut on insertion, so the number of strokes is not simply 300. The lower
    // limit keeps the comparison from passing on a nearly empty layer.
    ASSERT_GT(strokes.size(), 100u);
    // Three quarters go in through the constructor and the rest through Add, so that the queries
    // cover both ways. From 400 strokes that would be 300 and 100.
    const size_t built = strokes.size() * 3 / 4;
    GR_PaintBoxIndex index(std::vector<GR_VectorStroke*>(strokes.begin(), strokes.begin() + built));
    for (size_t i = built; i < strokes.size(); ++i)
        index.Add(strokes[i]);
    // Sorted after the index has been filled in layer order. The expected lists then come out in
    // creation order, which the answers must follow whatever order the strokes were added in.
    std::sort(strokes.begin(), strokes.end(), GR_VectorStroke::SequenceLess());

    // Used again for each query, so Query has to drop the previous answer itself.
    std::vector<GR_VectorStroke*> found;
    for (int q = 0; q < 200; ++q) {
        const double x = coordinate(random), y = coordinate(random);
        // The integer division gives sides of 0 to 10, so some queries are points or lines. The
        // order in which the arguments are drawn is up to the compiler, but the expected list is
        // worked out from the box actually made.
        const GR_Box2d box = Box(x, y, x + length(random) / 3, y + length(random) / 3);
        std::vector<GR_VectorStroke*> expected;
        for (GR_VectorStroke* stroke : strokes) {
            const GR_Box2d b = stroke->GetBox();
            // The comparisons are strict so that touching counts as meeting: a stroke ending at x
            // = 10 meets a query beginning there, because 10 > 10 is false.
            if (!(b.m_min.m_x > box.m_max.m_x || box.m_min.m_x > b.m_max.m_x || b.m_min.m_y > box.m_max.m_y
                    || box.m_min.m_y > b.m_max.m_y))
                expected.push_back(stroke);
        }
        index.Query(box, found);
        EXPECT_EQ(found, expected) << "query " << BoxText(box);
    }
}

} // namespace
