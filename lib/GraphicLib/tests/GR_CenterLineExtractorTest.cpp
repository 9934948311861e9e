// Centre lines are checked by their shape, not stroke by stroke: where
// boundary points are cocircular the triangulation may pick either
// diagonal.

#include "GR_CenterLineExtractor.h"

#include "GR_Color.h"
#include "GR_Contour.h"
#include "GR_DrawingAccess.h"
#include "GR_LayerNode.h"
#include "GR_VectorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

namespace {

using Points = std::vector<GR_Point2d>;

// The polyline through the corners, closed unless asked, with a point at
// most `step` apart along each side, as the centre-line command's
// discretisation gives.
GR_BezierPath2d Sampled(const Points& corners, double step, bool closed = true)
{
    GR_BezierPath2d path;
    for (size_t i = 0; i + (closed ? 0 : 1) < corners.size(); ++i) {
        const GR_Point2d& a = corners[i];
        const GR_Point2d& b = corners[(i + 1) % corners.size()];
        const int pieces = step > 0.0 ? std::max(1, static_cast<int>(std::ceil((b - a).GetLength() / step))) : 1;
        for (int k = 0; k < pieces; ++k) {
            const double t = static_cast<double>(k) / pieces;
            path.Append({a.m_x + (b.m_x - a.m_x) * t, a.m_y + (b.m_y - a.m_y) * t}, true);
        }
    }
    path.Append(closed ? corners.front() : corners.back(), true);
    return path;
}

Points Rect(double x0, double y0, double x1, double y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// A counter-clockwise circle of 96 points.
Points Circle(double cx, double cy, double r)
{
    Points points;
    for (int i = 0; i < 96; ++i) {
        const double a = 2.0 * M_PI * i / 96.0;
        points.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return points;
}

// One region of a layer: a counter-clockwise ring filled inside, or (for a
// hole) filled outside.
struct Region
{
    Points corners;
    int colour;
    bool hole = false;
    double step = 2.0;
};

// The line graph that the output strokes form: ends met once are free,
// ends met three times or more are branch points.
struct Shape
{
    int strokes = 0;
    int freeEnds = 0;
    int branches = 0;
    int components = 0;
};

class GRCenterLine : public ::testing::Test
{
protected:
    GRCenterLine() { m_access.SetCurrentDrawing(&m_drawing); }

    static GR_StrokeData RegionData(const Region& r)
    {
        GR_StrokeData data = grtest::LineData(Sampled(r.corners, r.step));
        (r.hole ? data.m_color1 : data.m_color0) = GR_Color::CreateWith(CM_ColorId_t(r.colour));
        return data;
    }

    static void Add(GR_Layer& layer, const Region& r)
    {
        GR_StrokeData data = RegionData(r);
        ASSERT_TRUE(layer.Insert(data));
    }

    // Extracts in one batch of the caller and returns the strokes made. The
    // shape and colour layers stay out of the drawing, as the command's
    // intermediate layers may.
    std::vector<const GR_VectorStroke*> Extract(const std::vector<Region>& shape, const GR_Layer* colourLayer = nullptr)
    {
        GR_Layer shapeLayer(&m_drawing, GR_Layer::kDefault);
        for (const Region& r : shape)
            Add(shapeLayer, r);
        m_style = GR_LineStyle(GR_LineStyle::kThickLine, CM_ColorId_t(3), 1.0f);
        m_access.BeginOperations(GR_DrawingAccess::kTopological);
        GR_CenterLineExtractor extractor;
        extractor.ExtractCenterLine(colourLayer, &shapeLayer, nullptr, m_style, m_access, 1.0, 3, nullptr);
        m_access.EndOperations(true);
        std::vector<const GR_VectorStroke*> strokes;
        for (unsigned i = 0; i < m_drawing.GetLayerCount(); ++i)
            for (const GR_VectorStroke* s : *m_drawing.GetLayerAt(i))
                strokes.push_back(s);
        return strokes;
    }

    static Shape Analyse(const std::vector<const GR_VectorStroke*>& strokes)
    {
        std::map<GR_Point2d, int, GR_Point2d::PointLessXY> degree;
        std::map<GR_Point2d, GR_Point2d, GR_Point2d::PointLessXY> parent;
        const auto root = [&parent](GR_Point2d p) {
            while (!(parent[p] == p))
                p = parent[p];
            return p;
        };
        for (const GR_VectorStroke* s : strokes) {
            for (const GR_Point2d& p : {s->Head(), s->Tail()}) {
                ++degree[p];
                parent.emplace(p, p);
            }
            parent[root(s->Head())] = root(s->Tail());
        }
        Shape shape;
        shape.strokes = static_cast<int>(strokes.size());
        for (const auto& [p, d] : degree) {
            shape.freeEnds += d == 1;
            shape.branches += d >= 3;
            shape.components += root(p) == p;
        }
        return shape;
    }

    GR_VectorDrawingObj m_drawing;
    GR_DrawingAccess m_access {nullptr};
    GR_LineStyle m_style {GR_LineStyle::kThickLine, CM_ColorId_t(3), 1.0f};
};

TEST_F(GRCenterLine, LineGraphsOfBasicShapes)
{
    // A T: a bar of 100 by 20 on a stem 20 wide.
    const Points tee = {{40, 0}, {60, 0}, {60, 80}, {100, 80}, {100, 100}, {0, 100}, {0, 80}, {40, 80}};
    // A bar of 100 by 10 with a bump of 4 by 3 on its top side.
    const Points bumped = {{0, 0}, {100, 0}, {100, 10}, {54, 10}, {54, 13}, {50, 13}, {50, 10}, {0, 10}};
    struct Case
    {
        const char* name;
        std::vector<Region> regions;
        int freeEnds;
        int branches;
    };
    const Case cases[] = {
        {"bar: one chain", {{Rect(0, 0, 100, 10), 7}}, 2, 0},
        {"T: three chains from one point", {{tee, 7}}, 3, 1},
        {"ring: one closed chain", {{Circle(50, 50, 50), 7}, {Circle(50, 50, 30), 7, true}}, 0, 0},
        {"a short spur is removed", {{bumped, 7, false, 1.0}}, 2, 0},
    };
    for (const Case& c : cases) {
        const Shape shape = Analyse(Extract(c.regions));
        EXPECT_GT(shape.strokes, 0) << c.name;
        EXPECT_EQ(shape.freeEnds, c.freeEnds) << c.name;
        EXPECT_EQ(shape.branches, c.branches) << c.name;
        EXPECT_EQ(shape.components, 1) << c.name;
        m_access.Clear();
    }
}

TEST_F(GRCenterLine, BarGivesOneStrokeAlongItsMiddleHalfItsWidth)
{
    const std::vector<const GR_VectorStroke*> strokes = Extract({{Rect(0, 0, 100, 10), 7}});
    ASSERT_FALSE(strokes.empty());
    EXPECT_NEAR(m_style.GetThickness(), 5.0, 0.25) << "half the measured width";
    double minX = 1e9;
    double maxX = -1e9;
    for (const GR_VectorStroke* s : strokes) {
        EXPECT_NEAR(s->GetLineStyle().GetThickness(), 5.0, 0.25);
        const GR_BezierPath2d& path = s->GetPath();
        for (unsigned i = 0; i < path.GetNumPoints(); ++i) {
            const GR_Point2d p = path.GetPoint(i);
            EXPECT_NEAR(p.m_y, 5.0, 0.01);
            minX = std::min(minX, p.m_x);
            maxX = std::max(maxX, p.m_x);
        }
    }
    // Hair removal shortens each end by at most about one average width.
    EXPECT_LE(minX, 16.0);
    EXPECT_GE(maxX, 84.0);
}

TEST_F(GRCenterLine, TwoColoursSplitTheLineWhereTheyMeet)
{
    // The bar's left half in colour 1, its right half in colour 2: three
    // strokes meeting at the ends of the boundary between them, in a layer
    // of the drawing as the command's colour layer is.
    auto* node = new GR_LayerNode(new GR_Layer(&m_drawing, GR_Layer::kDefault));
    ASSERT_TRUE(m_drawing.InsertNodeAt({0, 0}, *node));
    GR_Layer& colours = *node->m_layer;
    for (const Points& part : {Points {{50, 10}, {0, 10}, {0, 0}, {50, 0}}, Points {{50, 0}, {50, 10}},
             Points {{50, 0}, {100, 0}, {100, 10}, {50, 10}}}) {
        ASSERT_TRUE(grtest::AddLine(colours, Sampled(part, 2.0, false)));
    }
    for (const auto& [x, id] : {std::pair {25.0, 1}, std::pair {75.0, 2}}) {
        GR_Contour* region = colours.FindContainingContour({x, 5});
        ASSERT_NE(region, nullptr);
        UT_SharedPtr<GR_Color> colour = GR_Color::CreateWith(CM_ColorId_t(id));
        region->SetContourColor(colour);
    }
    std::vector<const GR_VectorStroke*> strokes = Extract({{Rect(0, 0, 100, 10), 7}}, &colours);
    std::erase_if(strokes, [&colours](const GR_VectorStroke* s) { return s->GetLayer() == &colours; });
    std::map<int, int> byColour;
    for (const GR_VectorStroke* s : strokes) {
        const int colour = static_cast<int>(s->GetLineStyle().GetColorID().GetValue());
        ++byColour[colour];
        const GR_BezierPath2d& path = s->GetPath();
        const GR_Point2d middle = path.Evaluate((path.GetNumPointsOnCurve() - 1.0) / 2.0);
        EXPECT_EQ(colour, middle.m_x < 50.0 ? 1 : 2) << "the colour of the region under the middle";
        EXPECT_EQ(s->GetLineStyle().GetLineType(), GR_LineStyle::kThickLine);
    }
    EXPECT_GE(byColour[1], 1);
    EXPECT_GE(byColour[2], 1);
    EXPECT_EQ(byColour.size(), 2u);
}

TEST_F(GRCenterLine, RecordLayerKeepsTheJunctionTriangles)
{
    auto* node = new GR_LayerNode(new GR_Layer(&m_drawing, GR_Layer::kDefault));
    ASSERT_TRUE(m_drawing.InsertNodeAt({0, 0}, *node));
    GR_Layer& record = *node->m_layer;
    GR_Layer shapeLayer(&m_drawing, GR_Layer::kDefault);
    Add(shapeLayer, {{{40, 0}, {60, 0}, {60, 80}, {100, 80}, {100, 100}, {0, 100}, {0, 80}, {40, 80}}, 7});
    m_access.BeginOperations(GR_DrawingAccess::kTopological);
    GR_CenterLineExtractor extractor;
    extractor.ExtractCenterLine(nullptr, &shapeLayer, nullptr, m_style, m_access, 1.0, 3, &record);
    m_access.EndOperations(true);
    ASSERT_GT(record.GetNumStrokes(), 0u) << "the triangle where the three chains meet";
    for (const GR_VectorStroke* s : record) {
        EXPECT_EQ(s->GetLineStyle().GetLineType(), GR_LineStyle::kType2);
        const GR_Box2d box = s->GetBox();
        EXPECT_TRUE(box.m_min.m_x >= 0 && box.m_max.m_x <= 100 && box.m_min.m_y >= 60 && box.m_max.m_y <= 100)
            << "near the T's junction";
    }
}

TEST_F(GRCenterLine, SkipsShapesItCannotTake)
{
    struct Case
    {
        const char* name;
        Region region;
        bool anyStroke;
    };
    const Case cases[] = {
        // Crossing sides make the triangulation add a vertex past the input
        // points; the line stays inside the shape's box.
        {"bow tie", {{{0, 0}, {21, 20}, {21, 0}, {0, 20}}, 7}, true},
        {"beyond the coordinate range", {Rect(3e7, 3e7, 3e7 + 1000, 3e7 + 100), 7, false, 50.0}, false},
    };
    for (const Case& c : cases) {
        const std::vector<const GR_VectorStroke*> strokes = Extract({c.region});
        EXPECT_EQ(!strokes.empty(), c.anyStroke) << c.name;
        for (const GR_VectorStroke* s : strokes) {
            const GR_Box2d box = s->GetBox();
            EXPECT_TRUE(box.m_min.m_x >= 0 && box.m_min.m_y >= 0 && box.m_max.m_x <= 21 && box.m_max.m_y <= 20)
                << c.name;
        }
        m_access.Clear();
    }
}

} // namespace
