/*
 * Layers are built from simple squares, and the merge must regroup their strokes into fewer layers
 * without changing what covers what. It first gives each layer a level, starting at 0 for the
 * bottom, and raises a layer above another only where their overlap makes the order matter. One
 * test reads those levels directly through the separate graph steps. The others run the complete
 * merge, which leaves one layer per level and can pass the strokes through a map that supplies
 * their replacements.
 */
#include "GR_Merge.h"

#include "CGraphicOps.h"
#include "CM_Color.h"
#include "CM_Palette.h"
#include "CM_PaletteList.h"
#include "GR_Color.h"
#include "GR_Contour.h"
#include "GR_DrawingAccess.h"
#include "GR_LayerNode.h"
#include "GR_VectorTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Palette ids of the two fill colours, not alpha values; the fixture gives them alpha 255 and 128.
constexpr int kOpaque = 100;
constexpr int kSemiTransparent = 101;

// What one layer holds: a filled square, or the outline of a square drawn
// as a coloured line.
struct Shape
{
    enum Kind { kFill, kLine } kind;
    double x;
    double y;
    double size;
    int colour;
};

GR_BezierPath2d Square(double x, double y, double size)
{
    // The first corner is repeated to close the path. The corner order also decides which side is
    // side 0, so reversing it would put the fill outside.
    return grtest::Polyline({{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}, {x, y}});
}

GR_StrokeData ShapeData(const Shape& s)
{
    GR_StrokeData data = grtest::LineData(Square(s.x, s.y, s.size));
    if (s.kind == Shape::kFill)
        data.m_color0 = GR_Color::CreateWith(CM_ColorId_t(s.colour)); // side 0 faces the inside
    else
        data.m_lineStyle = GR_LineStyle(GR_LineStyle::kColoredLine, CM_ColorId_t(s.colour), 1.0f);
    return data;
}

class GRMerge : public ::testing::Test
{
protected:
    GRMerge()
    {
        auto palette = std::make_unique<CM_Palette>(UT_String(u"P"), UT_String(u"T"));
        const CM_StyleId style = palette->GetCurrentStyleId();
        // Only the fill colours are added, because their alpha decides whether a fill may share a
        // level with the one below.
        for (const auto& [id, alpha] : {std::pair {kOpaque, 255}, std::pair {kSemiTransparent, 128}}) {
            auto* colour = new CM_Color(style, UT_String(u"c"), CM_Color::kSolid, id, true);
            colour->AddColorMarker(style, CM_GradientData(0.0, CM_Rgba(10, 20, 30, static_cast<uint8_t>(alpha))));
            palette->AddColor(colour);
        }
        // release() gives up the pointer, so from here on the palette is in the hands of m_list.
        m_list.Insert(palette.release(), 0);
        m_ops.AttachPalettes(&m_list, 0);
        m_access.SetCurrentDrawing(&m_drawing);
    }

    // One layer per shape, bottom first, each through its own batch.
    std::vector<GR_Layer*> Build(const std::vector<Shape>& shapes)
    {
        std::vector<GR_Layer*> layers;
        for (const Shape& s : shapes) {
            // Every shape gets a complete batch of its own, so its layer is finished before the
            // next is created on top.
            m_access.BeginOperations(GR_DrawingAccess::kTopological);
            GR_Layer* layer = m_access.CreateLayerAbove(GR_Layer::kDefault, nullptr);
            m_access.Insert(ShapeData(s), layer);
            m_access.EndOperations(true);
            layers.push_back(layer);
        }
        return layers;
    }

    // Returns -1 for a layer that is in no level. The sets are keyed by non-const pointers, hence
    // the cast for the lookup.
    static int LevelOf(const GR_Merge& merge, const GR_Layer* layer)
    {
        const auto& levels = merge.GetLevels();
        for (size_t l = 0; l < levels.size(); ++l)
            if (levels[l].count(const_cast<GR_Layer*>(layer)))
                return static_cast<int>(l);
        return -1;
    }

    // The order matters: m_access is given the address of m_ops and works on m_drawing, so it
    // comes last and is destroyed first.
    CM_PaletteList m_list {false};
    CGraphicOps m_ops;
    GR_VectorDrawingObj m_drawing;
    GR_DrawingAccess m_access {&m_ops};
};

TEST_F(GRMerge, LevelsFollowTheLongestChainOfConstraints)
{
    using K = Shape::Kind;
    struct Case
    {
        const char* name;
        std::vector<Shape> shapes;
        std::vector<int> levels;
    };
    // In the longest path, B (5 to 15) is a semi-transparent fill over A (0 to 10) and goes to
    // level 1. C starts at 12, so it meets B but not A, and a line over a fill may share the
    // fill's level: 1. D ends at 3 and meets only A as an opaque fill: 0. In the last case the far
    // layer takes level 1 by itself and forces the next one to 2, although the two fills alone
    // would share level 0.
    const Case cases[] = {
        {"boxes apart", {{K::kFill, 0, 0, 10, kOpaque}, {K::kFill, 100, 0, 10, kOpaque}}, {0, 0}},
        {"semi-transparent fill over a fill", {{K::kFill, 0, 0, 10, kOpaque}, {K::kFill, 5, 5, 10, kSemiTransparent}},
            {0, 1}},
        {"opaque fill over a fill", {{K::kFill, 0, 0, 10, kOpaque}, {K::kFill, 5, 5, 10, kOpaque}}, {0, 0}},
        {"fill over a line", {{K::kLine, 0, 0, 10, 5}, {K::kFill, 5, 5, 10, kOpaque}}, {0, 1}},
        {"lines of one colour", {{K::kLine, 0, 0, 10, 5}, {K::kLine, 5, 5, 10, 5}}, {0, 0}},
        {"lines of two colours", {{K::kLine, 0, 0, 10, 5}, {K::kLine, 5, 5, 10, 6}}, {0, 1}},
        {"line over a fill", {{K::kFill, 0, 0, 10, kOpaque}, {K::kLine, 5, 5, 10, 5}}, {0, 0}},
        // C shares a level with B, which must stay above A; D only touches A.
        {"longest path",
            {{K::kFill, 0, 0, 10, kOpaque}, {K::kFill, 5, 5, 10, kSemiTransparent}, {K::kLine, 12, 12, 10, 5},
                {K::kFill, -5, -5, 8, kOpaque}},
            {0, 1, 1, 0}},
        {"a chain of three semi-transparent fills",
            {{K::kFill, 0, 0, 10, kSemiTransparent}, {K::kFill, 5, 5, 10, kSemiTransparent},
                {K::kFill, 10, 10, 10, kSemiTransparent}},
            {0, 1, 2}},
        {"a layer out of any drawing's range keeps its place",
            {{K::kFill, 0, 0, 10, kOpaque}, {K::kLine, 3e7, 3e7, 1000, 5}, {K::kFill, 100, 0, 10, kOpaque}},
            {0, 1, 2}},
    };
    for (const Case& c : cases) {
        GR_VectorDrawingObj drawing;
        m_access.SetCurrentDrawing(&drawing);
        const std::vector<GR_Layer*> layers = Build(c.shapes);
        GR_Merge merge(m_access);
        // The graph is set up, then filled with constraints, then turned into levels; GetLevels is
        // read only after all three steps.
        merge.InitializeConstraintGraph();
        merge.BuildConstraintGraph();
        merge.FindMinimalGeometry();
        std::vector<int> levels;
        for (const GR_Layer* layer : layers)
            levels.push_back(LevelOf(merge, layer));
        EXPECT_EQ(levels, c.levels) << c.name;
        // The case's drawing dies at the end of this pass, so the access is pointed back at the
        // fixture's drawing first.
        m_access.SetCurrentDrawing(&m_drawing);
    }
}

TEST_F(GRMerge, MergeRegroupsStrokesAndKeepsTheFills)
{
    using K = Shape::Kind;
    // Two fills apart and a semi-transparent one over the first.
    Build({{K::kFill, 0, 0, 10, kOpaque}, {K::kFill, 100, 0, 10, kOpaque}, {K::kFill, 5, 5, 10, kSemiTransparent}});
    ASSERT_EQ(m_drawing.GetLayerCount(), 3u);
    GR_Merge(m_access).Merge(nullptr);
    // The two opaque fills share level 0 and the semi-transparent one needs level 1, so three
    // layers become two.
    ASSERT_EQ(m_drawing.GetLayerCount(), 2u);
    GR_Layer* bottom = m_drawing.GetLayerAt(0u);
    GR_Layer* top = m_drawing.GetLayerAt(1u);
    EXPECT_EQ(bottom->GetNumStrokes(), 2u);
    EXPECT_EQ(top->GetNumStrokes(), 1u);
    const auto fillAt = [](const GR_Layer* layer, double x, double y) {
        GR_Contour* contour = layer->FindContainingContour({x, y});
        // Gives -1 when no contour contains the point or the contour has no inside colour.
        return contour && contour->GetInsideColor() ? static_cast<int>(contour->GetInsideColor()->GetColorID().GetValue()) : -1;
    };
    EXPECT_EQ(fillAt(bottom, 2, 2), kOpaque);
    EXPECT_EQ(fillAt(bottom, 105, 5), kOpaque);
    // (12, 12) lies outside the first square and inside the semi-transparent one, so it probes
    // that fill alone.
    EXPECT_EQ(fillAt(top, 12, 12), kSemiTransparent);

    GR_VectorDrawingObj empty;
    m_access.SetCurrentDrawing(&empty);
    GR_Merge(m_access).Merge(nullptr);
    EXPECT_EQ(empty.GetLayerCount(), 0u) << "a drawing without layers stays as it is";
}

TEST_F(GRMerge, StrokeMapReplacesEveryStroke)
{
    class Recolour : public GR_Merge::StrokeMap
    {
    public:
        GR_StrokeData Convert(GR_VectorStroke* stroke) override
        {
            ++m_calls;
            GR_StrokeData data;
            // Starting from the stroke's own data keeps its path and other attributes; just the
            // line colour is replaced.
            stroke->GetStrokeData(data);
            data.m_lineStyle.SetColorID(CM_ColorId_t(9));
            return data;
        }
        int m_calls = 0;
    };
    using K = Shape::Kind;
    Build({{K::kLine, 0, 0, 10, 5}, {K::kLine, 100, 0, 10, 5}});
    Recolour map;
    GR_Merge(m_access).Merge(&map);
    EXPECT_EQ(map.m_calls, 2);
    // Lines of one colour that lie apart need no order, so both end up in a single layer.
    ASSERT_EQ(m_drawing.GetLayerCount(), 1u);
    const GR_Layer* merged = m_drawing.GetLayerAt(0u);
    ASSERT_EQ(merged->GetNumStrokes(), 2u);
    for (const GR_VectorStroke* stroke : *merged)
        EXPECT_EQ(stroke->GetLineStyle().GetColorID(), CM_ColorId_t(9));
}

} // namespace
