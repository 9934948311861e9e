/*
 * Checks the contours and components that GR_Layer derives from its strokes: how many there are,
 * how they nest, which contour holds a point and whether the order is repeatable. Tests add
 * strokes through grtest::AddStroke, then look contours up by stroke, by point or by walking the
 * layer. A simple closed stroke standing alone gives two contours, the outline around it and an
 * inner one for its face. Where a test erases a stroke, it deletes the stroke itself afterwards.
 */
#include "GR_Contour.h"
#include "GR_Color.h"
#include "GR_Component.h"
#include "GR_Layer.h"
#include "GR_VectorDrawingObj.h"
#include "GR_VectorStroke.h"
#include "GR_VectorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <vector>

namespace {

using grtest::AddStroke;
using grtest::Polyline;

// A closed square stroke with its lower left corner at (x, y).
GR_BezierPath2d Square(double x, double y, double side)
{
    return Polyline({{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}, {x, y}});
}

// A closed circle of four cubic arcs, on the grid.
GR_BezierPath2d Circle(double cx, double cy, double r)
{
    // Distance of the control points from the arc ends, rounded to a multiple of 1/1024: for r =
    // 20, 11.046 becomes 11311/1024.
    const double k = std::round(r * 0.5523 * 1024.0) / 1024.0;
    GR_BezierPath2d path;
    path.Append(GR_Point2d(cx + r, cy), true);
    // One arc per row: two control points, then the end on the circle, going counter-clockwise.
    // The last row ends at the starting point, which closes the path.
    const double pts[4][6] = {
        {cx + r, cy + k, cx + k, cy + r, cx, cy + r},
        {cx - k, cy + r, cx - r, cy + k, cx - r, cy},
        {cx - r, cy - k, cx - k, cy - r, cx, cy - r},
        {cx + k, cy - r, cx + r, cy - k, cx + r, cy},
    };
    for (const auto& p : pts) {
        path.Append(GR_Point2d(p[0], p[1]), false);
        path.Append(GR_Point2d(p[2], p[3]), false);
        path.Append(GR_Point2d(p[4], p[5]), true);
    }
    return path;
}

// Gives null both when the layer has no component for the stroke and when its component encloses
// nothing, so callers check the result before using it.
GR_Contour* FirstInnerContour(const GR_Layer& layer, const GR_VectorStroke* stroke)
{
    GR_Component* component = layer.FindComponent(stroke);
    return component && !component->GetInnerContours().empty() ? component->GetInnerContours().front() : nullptr;
}

class GRContour : public ::testing::Test
{
protected:
    // Must stay above m_layer, whose initializer takes its address; members are destroyed in
    // reverse order, so the drawing also outlives the layer.
    GR_VectorDrawingObj m_drawing;
    GR_Layer m_layer {&m_drawing, GR_Layer::kDefault};
};

TEST_F(GRContour, OpenStrokeHasOneOutlineAndClosedStrokeAFillableDisc)
{
    GR_VectorStroke* open = AddStroke(m_layer, Polyline({{0, 0}, {10, 0}, {10, 5}}));
    EXPECT_EQ(m_layer.GetNumContours(), 1u);
    GR_Component* component = *m_layer.GetComponentBegin();
    EXPECT_TRUE(component->GetOutlineContour()->IsOutlineContour());
    EXPECT_TRUE(component->GetInnerContours().empty());
    // The point lies within the stroke's bounding box, from (0, 0) to (10, 5), so a box test alone
    // would give the wrong answer.
    EXPECT_EQ(m_layer.FindContainingContour({5, 2}), nullptr) << "an open stroke encloses nothing";
    // Erased before it is deleted, so that the layer holds no stroke that is gone. The counts
    // below then belong to the closed stroke alone.
    m_layer.Erase(open);
    delete open;

    GR_VectorStroke* closed = AddStroke(m_layer, Square(0, 0, 10));
    EXPECT_EQ(m_layer.GetNumContours(), 2u);
    EXPECT_EQ(std::distance(m_layer.GetComponentBegin(), m_layer.GetComponentEnd()), 1);
    GR_Contour* disc = FirstInnerContour(m_layer, closed);
    ASSERT_NE(disc, nullptr);
    EXPECT_FALSE(disc->IsOutlineContour());
    EXPECT_EQ(m_layer.FindContainingContour({5, 5}), disc);
    EXPECT_EQ(m_layer.FindContainingContour({5, 0}), nullptr) << "a point on the stroke is not inside";
    EXPECT_EQ(disc->GetBox().m_max, GR_Point2d(10, 10));

    UT_SharedPtr<GR_Color> fill = GR_Color::CreateWith(UT_Id(7));
    disc->SetContourColor(fill);
    EXPECT_EQ(closed->GetColor(GR_VectorStroke::Side0).Get(), fill.Get())
        << "side 1 lies right of the way from head to tail: outside a counter-clockwise square";
    // This side faces the outline contour, which was given no colour.
    EXPECT_EQ(closed->GetColor(GR_VectorStroke::Side1).Get(), nullptr);
    EXPECT_EQ(m_layer.GetColoredContourBox().m_max, GR_Point2d(10, 10));
}

TEST_F(GRContour, CircleInsideSquareNestsInTheSquaresDisc)
{
    GR_VectorStroke* square = AddStroke(m_layer, Square(0, 0, 100));
    GR_VectorStroke* circle = AddStroke(m_layer, Circle(50, 50, 20));
    ASSERT_TRUE(square && circle);
    // Looked up once both strokes are in, so that the pointers compared below come from the same
    // topology.
    GR_Contour* squareDisc = FirstInnerContour(m_layer, square);
    GR_Contour* circleDisc = FirstInnerContour(m_layer, circle);
    ASSERT_TRUE(squareDisc && circleDisc);
    GR_Component* circleComponent = m_layer.FindComponent(circle);
    EXPECT_EQ(circleComponent->GetParentContour(), squareDisc);
    EXPECT_EQ(squareDisc->GetChildren(), std::vector<GR_Component*> {circleComponent});
    EXPECT_EQ(std::distance(m_layer.GetTopLevelComponentBegin(), m_layer.GetTopLevelComponentEnd()), 1);
    // Both discs contain this point; the innermost one must be returned.
    EXPECT_EQ(m_layer.FindContainingContour({50, 50}), circleDisc);
    EXPECT_EQ(m_layer.FindContainingContour({10, 10}), squareDisc);

    std::vector<const GR_Contour*> order(m_layer.GetContourBegin(), m_layer.GetContourEnd());
    const std::vector<const GR_Contour*> expected {m_layer.FindComponent(square)->GetOutlineContour(), squareDisc,
        circleComponent->GetOutlineContour(), circleDisc};
    EXPECT_EQ(order, expected) << "pre-order: outline, inner contour, then what lies inside it";

    // Removing the circle takes its outline and its disc away, so four contours become two.
    m_layer.Erase(circle);
    delete circle;
    EXPECT_EQ(m_layer.GetNumContours(), 2u) << "the topology follows the strokes";
}

TEST_F(GRContour, DisjointSquaresAreTopLevelInSweepOrder)
{
    // The right square goes in first, yet the left one is expected first: the order follows
    // position, not insertion.
    GR_VectorStroke* right = AddStroke(m_layer, Square(50, 0, 10));
    GR_VectorStroke* left = AddStroke(m_layer, Square(0, 0, 10));
    const std::vector<GR_Component*> top(m_layer.GetTopLevelComponentBegin(), m_layer.GetTopLevelComponentEnd());
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(top[0], m_layer.FindComponent(left));
    EXPECT_EQ(top[1], m_layer.FindComponent(right));

    // Even a layer of the same drawing must not find a stroke that it does not hold itself.
    GR_Layer other(&m_drawing, GR_Layer::kDefault);
    EXPECT_EQ(other.FindComponent(left), nullptr) << "a stroke of another layer";
}

TEST_F(GRContour, EvenOddCountsADoublyWoundLoopAsOutside)
{
    // The square already ends at (0, 0), so the four points appended make a second lap over the
    // same edges in the same direction.
    GR_BezierPath2d twice = Square(0, 0, 10);
    twice.Append(GR_Point2d(10, 0), true);
    twice.Append(GR_Point2d(10, 10), true);
    twice.Append(GR_Point2d(0, 10), true);
    twice.Append(GR_Point2d(0, 0), true);
    GR_VectorStroke* stroke = AddStroke(m_layer, twice);
    GR_Contour* disc = FirstInnerContour(m_layer, stroke);
    ASSERT_NE(disc, nullptr);
    // Two laps wind twice around the middle: not zero, so inside under NonZero, but even, so
    // outside under EvenOdd.
    EXPECT_TRUE(disc->IsContaining(GR_Point2d(5, 5), GR_Constants::NonZero, nullptr));
    EXPECT_FALSE(disc->IsContaining(GR_Point2d(5, 5), GR_Constants::EvenOdd, nullptr));
}

// The containment test passes over strokes whose boxes lie beside the ray:
// on a face of many strokes, one a cubic whose control points stand out of
// its ends' box, every point of a grid through the vertices, the control
// points and the strokes themselves gets the answer, and the nearest
// crossing, that counting along every stroke gives.
TEST_F(GRContour, ContainmentSkippingStrokesBesideTheRayAgreesWithCountingEveryStroke)
{
    // Both ends have x = 20, but the control points pull the curve out to x = 26 at its middle.
    // Skipping by the box of the ends would miss crossings there.
    GR_BezierPath2d bulge;
    bulge.Append(GR_Point2d(20, 0), true);
    bulge.Append(GR_Point2d(28, 2), false);
    bulge.Append(GR_Point2d(28, 8), false);
    bulge.Append(GR_Point2d(20, 10), true);
    // Seven strokes joined end to end, counter-clockwise from (0, 0) and back to it. Some have
    // inner vertices, such as (14, 10), that are not stroke ends.
    const std::vector<GR_BezierPath2d> ring {Polyline({{0, 0}, {10, 0}}), Polyline({{10, 0}, {20, 0}}), bulge,
        Polyline({{20, 10}, {14, 10}, {10, 10}}), Polyline({{10, 10}, {0, 10}}), Polyline({{0, 10}, {0, 4}}),
        Polyline({{0, 4}, {0, 0}})};
    for (const GR_BezierPath2d& path : ring)
        ASSERT_NE(AddStroke(m_layer, path), nullptr);
    std::vector<const GR_Contour*> contours(m_layer.GetContourBegin(), m_layer.GetContourEnd());
    // The outline and the face inside the ring.
    ASSERT_EQ(contours.size(), 2u);
    int inside = 0;
    for (const GR_Contour* contour : contours) {
        // Steps of 0.5 are exact in binary, so the grid hits vertices and straight edges exactly
        // and includes both limits of each loop.
        for (double y = -1.0; y <= 11.0; y += 0.5) {
            for (double x = -2.0; x <= 30.0; x += 0.5) {
                const GR_Point2d p(x, y);
                // Every stroke counted, as the test read before it skipped any.
                int sum = 0;
                bool onEnd = false;
                // Starts at the far end of the ray; its final value is turned into the expected
                // crossing below.
                double nearest = 1.0;
                // Runs to the right and is one unit longer than the box is wide, so from a point
                // in the box it always ends beyond the contour.
                const GR_Segment2d ray(p, GR_Vector2d(contour->GetBox().GetWidth() + 1.0, 0.0));
                contour->ForEachArrival([&](const GR_StrokeAccess& e) {
                    bool atEnd = false;
                    const int count = e.GetStroke()->GetPath().CountDirectedIntersections(ray, atEnd, nearest);
                    // The sign follows the direction in which the contour runs along the stroke. A
                    // stroke reached at both of its ends is counted once each way, and the two
                    // counts cancel.
                    sum += e.GetExtremity() == GR_StrokeAccess::Tail ? count : -count;
                    onEnd = onEnd || atEnd;
                    // A hit on an end already settles the expected answer as not inside, so there
                    // is no need to go on.
                    return !atEnd;
                });
                const bool boxed = contour->GetBox().IsContaining(p);
                for (const auto rule : {GR_Constants::NonZero, GR_Constants::EvenOdd}) {
                    // A sum of 4 is inside under both rules, 8 under NonZero only, and one that is
                    // no multiple of 4 under neither. The remainder keeps the sign of the sum in
                    // C++, so clockwise contours need the test for -4 as well.
                    const bool expected = boxed && !onEnd
                        && (rule == GR_Constants::EvenOdd ? sum % 8 == 4 || sum % 8 == -4 : sum != 0 && sum % 4 == 0);
                    // Hides the loop's x, which is already stored in p. It is compared only where
                    // the point is expected inside.
                    double x = -1.0;
                    ASSERT_EQ(contour->IsContaining(p, rule, &x), expected) << p.m_x << ", " << p.m_y;
                    if (expected) {
                        // Compared exactly, without a tolerance: skipping strokes must not change
                        // even the last bit of the crossing.
                        EXPECT_EQ(x, ray.Interpolate(nearest).m_x) << p.m_x << ", " << p.m_y;
                        ++inside;
                    }
                }
            }
        }
    }
    // Keeps the test from passing with every answer false. Each contour and rule counts on its
    // own, so one point can add up to four.
    EXPECT_GT(inside, 400) << "the face holds most of the grid";
}

TEST_F(GRContour, BridgeStrokeBelongsToOneContourBothWays)
{
    AddStroke(m_layer, Square(0, 0, 10));
    // Hangs outside from the corner (0, 0) and encloses nothing, so the number of contours stays
    // at two and both of its ends lead to the outline.
    GR_VectorStroke* tail = AddStroke(m_layer, Polyline({{0, 0}, {-10, -10}}));
    EXPECT_EQ(m_layer.GetNumContours(), 2u);
    GR_Contour* outline = m_layer.FindComponent(tail)->GetOutlineContour();
    EXPECT_EQ(outline, m_layer.FindContour(GR_StrokeAccess(tail, GR_StrokeAccess::Head)));
    EXPECT_EQ(outline, m_layer.FindContour(GR_StrokeAccess(tail, GR_StrokeAccess::Tail)));
}

// The contours of a layer as the indexes of their first strokes and ends,
// with each component's parent contour, in tree order.
std::vector<int> TopologySignature(const GR_Layer& layer, const std::vector<GR_VectorStroke*>& strokes)
{
    // Strokes are numbered by their place in the list, since their addresses differ between two
    // drawings and could not be compared.
    std::map<const GR_VectorStroke*, int> index;
    for (size_t i = 0; i < strokes.size(); ++i)
        index[strokes[i]] = static_cast<int>(i);
    std::map<const GR_Contour*, int> contourIndex;
    std::vector<int> out;
    for (auto it = layer.GetContourBegin(); it != layer.GetContourEnd(); ++it) {
        // The right side is evaluated before the new entry is made, so the numbers start at 0 in
        // tree order.
        contourIndex[*it] = static_cast<int>(contourIndex.size());
        // Packs stroke and end into one number: stroke 3 gives 6 plus the value of its extremity.
        // A contour starting on a stroke that is not in the list makes at() throw.
        out.push_back(index.at((*it)->GetFirstAccess().GetStroke()) * 2 + (*it)->GetFirstAccess().GetExtremity());
    }
    // Runs after the contour loop because it needs every parent's number; -1 marks a component
    // without a parent contour.
    for (auto it = layer.GetComponentBegin(); it != layer.GetComponentEnd(); ++it)
        out.push_back((*it)->GetParentContour() ? contourIndex.at((*it)->GetParentContour()) : -1);
    return out;
}

TEST(GRContourDeterminism, SameDrawingBuiltTwiceGivesTheSameContoursAndNesting)
{
    // The generator is made anew with the same seed on each call, so both layers get the same
    // strokes in the same order.
    auto build = [](GR_Layer& layer) {
        std::vector<GR_VectorStroke*> strokes;
        std::mt19937 random(11);
        std::uniform_int_distribution<int> cell(0, 7);
        // Nested squares and lattice edges that meet only at their ends.
        for (int i = 0; i < 4; ++i)
            strokes.push_back(AddStroke(layer, Square(-100 - 10 * i, -100 - 10 * i, 200 + 20 * i)));
        // These edges lie between 0 and 80 both ways, inside the smallest square, which reaches
        // from -100 to 100. The squares are 10 apart and do not touch.
        for (int i = 0; i < 80; ++i) {
            const double x = cell(random) * 10.0;
            const double y = cell(random) * 10.0;
            const bool horizontal = cell(random) % 2 == 0;
            // Only strokes that were really added are listed, so a null never takes an index.
            if (GR_VectorStroke* s
                = AddStroke(layer, Polyline({{x, y}, {horizontal ? x + 10 : x, horizontal ? y : y + 10}})))
                strokes.push_back(s);
        }
        return strokes;
    };
    // Two drawings with strokes of their own: an order that depended on stroke addresses could
    // differ between them and show up here.
    GR_VectorDrawingObj d1;
    GR_VectorDrawingObj d2;
    GR_Layer first(&d1, GR_Layer::kDefault);
    GR_Layer second(&d2, GR_Layer::kDefault);
    const auto s1 = build(first);
    const auto s2 = build(second);
    EXPECT_EQ(TopologySignature(first, s1), TopologySignature(second, s2));
}

} // namespace
