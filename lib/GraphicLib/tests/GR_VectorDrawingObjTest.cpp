/*
 * Drives a vector drawing through its public calls and checks the two trees it holds, one of layer
 * nodes and one of text nodes. Nodes go in by position, and the drawing is then asked for its walk
 * order, draw order, contours under a point, colour use and bounding boxes. The fixture's helper
 * does the layer insertions, and a recording renderer stands in for real drawing. The drawing owns
 * inserted nodes, so raw layer pointers kept by a test hold only until their node is erased.
 */
#include "GR_VectorDrawingObj.h"
#include "CGraphicOps.h"
#include "FM_StubFontSource.h"
#include "GR_Color.h"
#include "GR_Contour.h"
#include "GR_Layer.h"
#include "GR_LayerNode.h"
#include "GR_RendererAdaptor.h"
#include "GR_TextLayer.h"
#include "GR_TextNode.h"
#include "GR_VectorStroke.h"
#include "GR_VectorTestSupport.h"
#include "UT_Node.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using grtest::AddStroke;
using grtest::Polyline;

// The first corner is repeated at the end, which closes the outline: four edges need five points.
// Square(4, 4, 1) runs (4, 4), (5, 4), (5, 5), (4, 5), (4, 4).
GR_BezierPath2d Square(double x, double y, double side)
{
    return Polyline({{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}, {x, y}});
}

// Records what a drawing asks its renderer to draw.
class RecordingAdaptor : public GR_RendererAdaptor
{
public:
    // Layers and texts go into one list as plain addresses, so a single comparison checks their
    // order relative to each other.
    void DrawVector(CGraphicOps&, const GR_Layer* layer) override { m_calls.push_back(layer); }
    void DrawText(CGraphicOps&, const GR_TextLayer* text) override { m_calls.push_back(text); }
    void DrawImage(CGraphicOps&, BM_QYRBitmap*) override { }
    void DrawImageBoundingBox(CGraphicOps&, BM_QYRBitmap*, VS_RGBA) override { }
    std::vector<const void*> m_calls;
};

// GoogleTest builds a new fixture for each test, so every test starts from an empty drawing.
class GRVectorDrawing : public ::testing::Test
{
protected:
    // A new layer node at the position; the drawing owns it once inserted.
    GR_Layer* InsertLayer(const UT_NodePosition& position, bool* inserted = nullptr)
    {
        auto* node = new GR_LayerNode(new GR_Layer(&m_drawing, GR_Layer::kDefault));
        const bool ok = m_drawing.InsertNodeAt(position, *node);
        if (inserted)
            *inserted = ok;
        // A refused insertion leaves the node with the caller. It has to be deleted here, or it
        // would leak.
        if (!ok) {
            delete node;
            return nullptr;
        }
        return node->m_layer;
    }

    GR_VectorDrawingObj m_drawing;
};

TEST_F(GRVectorDrawing, EmptyDrawingHasNothing)
{
    EXPECT_TRUE(m_drawing.GetBox().IsEmpty());
    EXPECT_EQ(m_drawing.GetLayerCount(), 0u);
    EXPECT_FALSE(m_drawing.HasAnyLayer());
    EXPECT_TRUE(m_drawing.IsColorCoherent());
    EXPECT_EQ(m_drawing.FindContainingContour({0, 0}), nullptr);
    EXPECT_FALSE(m_drawing.IsIntersecting(Square(-10, -10, 20)));
    EXPECT_FALSE(m_drawing.IsDrawingModified());
}

TEST_F(GRVectorDrawing, TreeInsertionsAndErasures)
{
    GR_Layer* a = InsertLayer({0, 0});
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(m_drawing.IsDrawingModified());
    GR_Layer* b = InsertLayer({0, 1});
    // Inserting at a position already taken shifts the later siblings up: a moves to {0, 1} and b
    // to {0, 2}.
    GR_Layer* bottom = InsertLayer({0, 0});
    bool inserted = true;
    // The root has children 0 to 2 at this point, so index 7 has no sibling just before it.
    EXPECT_EQ(InsertLayer({0, 7}, &inserted), nullptr);
    EXPECT_FALSE(inserted) << "the previous sibling must exist";
    auto* group = new UT_Node;
    // Index 3 equals the number of children, which appends and is allowed.
    ASSERT_TRUE(m_drawing.InsertNodeAt({0, 3}, *group));
    EXPECT_EQ(m_drawing.GetLayerCount(), 3u) << "an empty group is no layer";
    GR_Layer* inGroup = InsertLayer({0, 3, 0});
    ASSERT_NE(inGroup, nullptr);

    const std::vector<GR_Layer*> expected {bottom, a, b, inGroup};
    std::vector<GR_Layer*> walk;
    for (GR_LayerNode* node = m_drawing.GetBottomLayerNode(); node; node = node->GetNextLayerNode())
        walk.push_back(node->m_layer);
    EXPECT_EQ(walk, expected) << "bottom to top";
    EXPECT_EQ(m_drawing.GetTopLayer(), inGroup);
    // Counting starts with zero at the bottom: bottom is 0, a is 1, b is 2 and inGroup is 3, so 4
    // is the first index past the end.
    EXPECT_EQ(m_drawing.GetLayerAt(2u), b);
    EXPECT_EQ(m_drawing.GetLayerAt(4u), nullptr);
    EXPECT_EQ(m_drawing.GetLayerAt(UT_NodePosition {0, 3, 0}), inGroup);
    EXPECT_EQ(m_drawing.GetLayerAt(UT_NodePosition {0, 3}), nullptr) << "a group holds no layer";
    EXPECT_EQ(bottom->GetLayerNode()->GetPreviousLayerNode(), nullptr);

    EXPECT_FALSE(m_drawing.Erase(static_cast<UT_Node*>(nullptr)));
    // This node lives on the stack, so a refused Erase must leave it undeleted; its destructor
    // runs when the test ends.
    UT_Node foreign;
    EXPECT_FALSE(m_drawing.Erase(&foreign)) << "a node of neither tree";
    // Erasing the group takes inGroup with it, and the count drops from four to three. The loop
    // below therefore names just the other three layers.
    EXPECT_TRUE(m_drawing.Erase(group));
    EXPECT_EQ(m_drawing.GetLayerCount(), 3u);
    for (GR_Layer* layer : {a, b, bottom})
        EXPECT_TRUE(m_drawing.Erase(layer->GetLayerNode()));
    EXPECT_EQ(m_drawing.GetRootnode(), nullptr) << "the last erasure deletes the root";
    ASSERT_NE(InsertLayer({0, 0}), nullptr);
    EXPECT_NE(m_drawing.GetRootnode(), nullptr) << "the next insertion makes a new root";
    EXPECT_TRUE(m_drawing.Erase(m_drawing.GetRootnode())) << "erasing the root";
    EXPECT_EQ(m_drawing.GetRootnode(), nullptr);
    EXPECT_FALSE(m_drawing.HasAnyLayer());
}

TEST_F(GRVectorDrawing, DrawOrderFollowsTheFlattenFlag)
{
    GR_Layer* low = InsertLayer({0, 0});
    GR_Layer* high = InsertLayer({0, 1});
    auto* textNode = new GR_TextNode(new GR_TextLayer);
    // Texts have positions of their own: {0, 0} is free here although a layer already sits at {0,
    // 0} in the layer tree.
    ASSERT_TRUE(m_drawing.InsertTextNodeAt({0, 0}, *textNode));
    const GR_TextLayer* text = textNode->m_textLayer;
    EXPECT_EQ(text->GetTextNode(), textNode);

    RecordingAdaptor adaptor;
    CGraphicOps ops(&adaptor);
    m_drawing.Draw(ops);
    EXPECT_EQ(adaptor.m_calls, (std::vector<const void*> {low, high, text}));
    // The adaptor appends, so the first order must be dropped before the second Draw.
    adaptor.m_calls.clear();
    ops.SetFlattening(true);
    m_drawing.Draw(ops);
    EXPECT_EQ(adaptor.m_calls, (std::vector<const void*> {high, low, text})) << "flattening draws top first";
}

TEST_F(GRVectorDrawing, ContainingContourPassesOverUnfilledUpperContours)
{
    GR_Layer* low = InsertLayer({0, 0});
    GR_Layer* high = InsertLayer({0, 1});
    // Both squares cover (5, 5). The point is therefore inside the upper layer's contour too, and
    // the search must go past that one to reach lowDisc.
    GR_VectorStroke* lowSquare = AddStroke(*low, Square(0, 0, 10));
    AddStroke(*high, Square(0, 0, 10));
    EXPECT_EQ(m_drawing.FindContainingContour({5, 5}), nullptr) << "nothing is filled";
    UT_SharedPtr<GR_Color> fill = GR_Color::CreateWith(UT_Id(33));
    GR_Contour* lowDisc = low->FindContour(GR_StrokeAccess(lowSquare, GR_StrokeAccess::Head));
    ASSERT_NE(lowDisc, nullptr);
    lowDisc->SetContourColor(fill);
    EXPECT_EQ(m_drawing.FindContainingContour({5, 5}), lowDisc);
    EXPECT_TRUE(m_drawing.IsColorUsed(UT_Id(33)));
    // The small square lies wholly within the filled one and crosses no stroke, so the hit can
    // come from the fill alone.
    EXPECT_TRUE(m_drawing.IsIntersecting(Square(4, 4, 1))) << "a lasso inside a filled face touches it";
    EXPECT_FALSE(m_drawing.IsIntersecting(Square(40, 40, 1)));

    GR_StrokeData line = grtest::Data(Polyline({{20, 20}, {30, 20}}));
    line.m_lineStyle = GR_LineStyle(GR_LineStyle::kColoredLine, UT_Id(44), 0.0f);
    ASSERT_TRUE(high->Insert(line));
    EXPECT_FALSE(m_drawing.IsColorUsed(UT_Id(44))) << "line colours do not count";
}

TEST_F(GRVectorDrawing, ColourCoherence)
{
    GR_Layer* layer = InsertLayer({0, 0});
    GR_VectorStroke* square = AddStroke(*layer, Square(0, 0, 100));
    GR_VectorStroke* inner = AddStroke(*layer, Square(40, 40, 20));
    EXPECT_TRUE(m_drawing.IsColorCoherent());
    // Both fill calls below pass this same reference. The last step makes a second colour object
    // with the same id 5, which is enough to break coherence.
    UT_SharedPtr<GR_Color> fill = GR_Color::CreateWith(UT_Id(5));
    GR_Contour* squareDisc = layer->FindContour(GR_StrokeAccess(square, GR_StrokeAccess::Head));
    squareDisc->SetContourColor(fill);
    EXPECT_FALSE(m_drawing.IsColorCoherent()) << "the inner square's outside does not carry the fill";
    squareDisc->SetContourAndChildrenColor(fill);
    EXPECT_TRUE(m_drawing.IsColorCoherent());
    inner->SetColor(GR_Color::CreateWith(UT_Id(5)), GR_VectorStroke::Side1);
    EXPECT_FALSE(m_drawing.IsColorCoherent()) << "references compare by identity, not by colour id";
}

TEST_F(GRVectorDrawing, BoxesAndDataStrokes)
{
    GR_Layer* layer = InsertLayer({0, 0});
    AddStroke(*layer, Polyline({{1, 2}, {3, 4}}));
    auto* textNode = new GR_TextNode(new GR_TextLayer);
    textNode->m_textLayer->setTransform(GR_Matrix2x3::CreateTranslate({50, 0}));
    ASSERT_TRUE(m_drawing.InsertTextNodeAt({0, 0}, *textNode));
    // The stub fonts must be in place before the box is measured, because the text's lower edge
    // comes from the font's descent.
    FM_StubFontScope fonts;
    const GR_Box2d box = m_drawing.GetWorldBBox();
    // An empty text block spans (0, 0) to (0, 100), and down to the descent
    // of the default font at 36 points.
    EXPECT_EQ(box.m_min.m_x, 1.0);
    EXPECT_NEAR(box.m_min.m_y, FM_StubFontSource::kDescent * 36 * GR_TextLayer::dFontScaleFactor, 1e-5);
    // The text is shifted right by 50, so it sets the right and top edges, while the stroke from
    // (1, 2) to (3, 4) sets the left one.
    EXPECT_EQ(box.m_max, GR_Point2d(50, 100));

    // This object is on the stack: freeing the vector's old entries instead of dropping them would
    // delete memory that never came from new.
    GR_StrokeData kept;
    std::vector<GR_StrokeData*> out {&kept};
    m_drawing.GetAllDataStrokes(out);
    ASSERT_EQ(out.size(), 1u) << "the old content is dropped, not freed";
    EXPECT_EQ(out[0]->m_path, layer->GetStrokes().front()->GetPath());
    // The returned data strokes belong to the caller.
    delete out[0];
}

TEST_F(GRVectorDrawing, ClearContentEmptiesTreesPathsAndMergeCode)
{
    GR_Layer* layer = InsertLayer({0, 0});
    AddStroke(*layer, Polyline({{0, 0}, {3, 4}}));
    // A value other than 0 is needed here for the reset in ClearContent to show.
    m_drawing.SetMergeCode(2);
    m_drawing.ClearContent();
    EXPECT_EQ(m_drawing.GetRootnode(), nullptr);
    EXPECT_TRUE(m_drawing.GetSharedPaths().empty());
    EXPECT_EQ(m_drawing.GetMergeCode(), 0);
}

} // namespace
