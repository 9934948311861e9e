/*
 * A layer files both ends of each stroke, head and tail, under joints found by exact position. The
 * ends at one joint form a circular ring, sorted by the direction in which they leave it, which
 * right turns walk counter-clockwise and left turns walk back. The tests check ring order, ties,
 * marks and what erasing or deleting a stroke does to its joints. GR_BezierAccess continues the
 * same walk through the segments inside a stroke. Two seeded random tests then compare whole
 * layers, one against a second build and one against a plain map of end positions.
 */
#include "GR_Joint.h"
#include "GR_Bezier2d.h"
#include "GR_BezierAccess.h"
#include "GR_Layer.h"
#include "GR_VectorDrawingObj.h"
#include "GR_VectorStroke.h"
#include "GR_VectorTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

namespace {

using grtest::AddStroke;
using grtest::Polyline;
using A = GR_StrokeAccess;

class GRJoint : public ::testing::Test
{
protected:
    // The ring at `at`, walked by right turns from the joint's first access.
    std::vector<A> Ring(const GR_Point2d& at) const
    {
        // Stays empty when there is no joint at the position.
        std::vector<A> ring;
        const GR_Joint* joint = m_layer.FindJoint(at);
        if (!joint)
            return ring;
        A cur = joint->GetFirstAccess();
        // The test comes last because a ring of one links to itself and must still yield its only
        // entry. The cap of 100 ends the walk if broken links never lead back to the first access.
        do {
            ring.push_back(cur);
            cur = cur.GetRightTurn();
        } while (cur != joint->GetFirstAccess() && ring.size() < 100);
        return ring;
    }

    // Declared before the layer, which is given its address, and therefore destroyed after it.
    GR_VectorDrawingObj m_drawing;
    GR_Layer m_layer {&m_drawing, GR_Layer::kDefault};
};

TEST_F(GRJoint, OpenAndClosedStrokesAndEndsThatOnlyNearlyMeet)
{
    GR_VectorStroke* open = AddStroke(m_layer, Polyline({{0, 0}, {10, 0}}));
    EXPECT_EQ(m_layer.GetJoints().size(), 2u);
    EXPECT_EQ(m_layer.FindJoint({0, 0})->GetJointDegree(), 1u);
    EXPECT_EQ(A(open, A::Head).GetRightTurn(), A(open, A::Head)) << "a ring of one links to itself";

    GR_VectorStroke* closed = AddStroke(m_layer, Polyline({{50, 0}, {60, 0}, {60, 10}, {50, 0}}));
    // The closed stroke starts and ends at (50, 0), so it adds one joint holding both its ends: 2
    // + 1 = 3.
    EXPECT_EQ(m_layer.GetJoints().size(), 3u);
    EXPECT_EQ(m_layer.FindJoint({50, 0})->GetJointDegree(), 2u);
    EXPECT_EQ(A(closed, A::Head).GetLeftTurn(), A(closed, A::Tail));

    // One grid step apart: kept apart, never merged by a tolerance.
    AddStroke(m_layer, Polyline({{10, 1.0 / 1024}, {10, 20}}));
    // Both ends of the new stroke open joints of their own, 3 + 2 = 5, although one lies just
    // 1/1024 from (10, 0).
    EXPECT_EQ(m_layer.GetJoints().size(), 5u);
    EXPECT_EQ(m_layer.FindJoint({10, 0})->GetJointDegree(), 1u);
    EXPECT_EQ(m_layer.FindJoint({10, 1.0 / 1024})->GetJointDegree(), 1u);
}

TEST_F(GRJoint, RingRunsCounterClockwiseFromEast)
{
    GR_VectorStroke* north = AddStroke(m_layer, Polyline({{0, 0}, {0, 10}}));
    GR_VectorStroke* west = AddStroke(m_layer, Polyline({{-10, 0}, {0, 0}}));
    GR_VectorStroke* east = AddStroke(m_layer, Polyline({{0, 0}, {10, 0}}));
    // Strokes were added as north, west, east, so this order can only come from the angles 0, 90
    // and 180 degrees. The west stroke arrives at the origin with its tail, and its direction is
    // still taken outwards from the joint, towards (-10, 0).
    const std::vector<A> expected {A(east, A::Head), A(north, A::Head), A(west, A::Tail)};
    EXPECT_EQ(Ring({0, 0}), expected);
    EXPECT_EQ(A(west, A::Tail).GetRightTurn(), A(east, A::Head)) << "the ring wraps";
    EXPECT_EQ(A(east, A::Head).GetLeftTurn(), A(west, A::Tail));
    EXPECT_EQ(A(north, A::Head).GetJointDegree(), 3u);

    // Erase takes the stroke out of the layer but does not destroy it, which is why its links can
    // still be read below and the test deletes it itself.
    m_layer.Erase(east);
    EXPECT_EQ(m_layer.FindJoint({0, 0})->GetFirstAccess(), A(north, A::Head));
    EXPECT_TRUE(A(east, A::Head).GetRightTurn().IsEmpty()) << "an erased stroke keeps no links";
    EXPECT_TRUE(A(east, A::Tail).GetRightTurn().IsEmpty());
    EXPECT_EQ(m_layer.FindJoint({10, 0}), nullptr) << "its empty joint is gone";
    delete east;

    // No Erase comes first here: the destructor has to unlink both ends and lower the layer's
    // stroke count.
    delete west;
    EXPECT_EQ(Ring({0, 0}), std::vector<A> {A(north, A::Head)}) << "a stroke deleted in place leaves its rings";
    EXPECT_EQ(m_layer.GetNumStrokes(), 1u);
}

TEST_F(GRJoint, AlignedTangentsTieByCreationOrder)
{
    GR_VectorStroke* first = AddStroke(m_layer, Polyline({{0, 0}, {10, 0}}));
    // It turns north only at (5, 0). At the origin it leaves due east like the other three, so the
    // angle cannot separate any of them.
    GR_VectorStroke* second = AddStroke(m_layer, Polyline({{0, 0}, {5, 0}, {5, 5}}));
    GR_VectorStroke* tailIn = AddStroke(m_layer, Polyline({{7, 0}, {0, 0}}));
    GR_VectorStroke* tailIn2 = AddStroke(m_layer, Polyline({{8, 0}, {0, 0}}));
    const A::StrokeAccessLessColinearAngle colinear;
    EXPECT_TRUE(colinear(A(first, A::Head), A(second, A::Head))) << "heads by creation";
    EXPECT_TRUE(colinear(A(second, A::Head), A(tailIn, A::Tail))) << "a head before a tail";
    EXPECT_TRUE(colinear(A(tailIn2, A::Tail), A(tailIn, A::Tail))) << "tails in reverse creation order";
    // The tail of second sits at (5, 5) and leaves downwards, while first leaves its head
    // eastwards.
    EXPECT_FALSE(colinear(A(first, A::Head), A(second, A::Tail))) << "tangents differ";
    // Heads run in creation order and tails in reverse, so tailIn2 comes before tailIn.
    const std::vector<A> expected {A(first, A::Head), A(second, A::Head), A(tailIn2, A::Tail), A(tailIn, A::Tail)};
    EXPECT_EQ(Ring({0, 0}), expected);
}

TEST_F(GRJoint, MarksUseTheirOwnFlagBits)
{
    GR_VectorStroke* s = AddStroke(m_layer, Polyline({{0, 0}, {1, 0}}));
    A(s, A::Tail).Mark();
    // A stroke in a layer already has flag value 1 set; marking and unmarking must leave that bit
    // alone.
    EXPECT_EQ(s->GetFlags(), 1u | GR_VectorStroke::kTailMark);
    EXPECT_TRUE(A(s, A::Tail).IsMarked());
    EXPECT_FALSE(A(s, A::Head).IsMarked());
    A(s, A::Head).Mark();
    A(s, A::Tail).Unmark();
    EXPECT_EQ(s->GetFlags(), 1u | GR_VectorStroke::kHeadMark);
}

TEST_F(GRJoint, BezierAccessWalksInsideAStrokeThenLeavesThroughTheRing)
{
    // The finished path has three segments: 0 is straight to (10, 0), 1 is the cubic to (20, 10)
    // and 2 is straight to (30, 10).
    GR_BezierPath2d path = Polyline({{0, 0}, {10, 0}});
    GR_Bezier2d cubic(3, GR_Constants::Closed, GR_Constants::Closed);
    cubic.m_points[0] = {10, 0};
    cubic.m_points[1] = {12, 3};
    cubic.m_points[2] = {14, 6};
    cubic.m_points[3] = {20, 10};
    path.Append(cubic);
    path.Append(GR_Point2d(30, 10), true);
    GR_VectorStroke* s = AddStroke(m_layer, path);
    GR_VectorStroke* other = AddStroke(m_layer, Polyline({{30, 10}, {30, 20}}));
    ASSERT_TRUE(s && other);

    const GR_BezierAccess head(A(s, A::Head));
    EXPECT_EQ(head.GetNumBezier(), 3u);
    EXPECT_TRUE(head.IsStrokeExtremity());
    EXPECT_EQ(head.GetControlPoint(), GR_Point2d(0, 0)) << "a straight segment's handle is its end";

    // From the head of segment 0 this crosses to its tail at (10, 0), then turns right onto the
    // head of segment 1, which starts there.
    const GR_BezierAccess inner = head.GetOtherExtremity().GetRightTurn();
    EXPECT_EQ(inner.GetStrokePointer(), s) << "inside the stroke the walk stays in it";
    EXPECT_EQ(inner.GetBezierIndex(), 1u);
    EXPECT_EQ(inner.GetStrokeExtremity(), A::Head);
    EXPECT_FALSE(inner.IsStrokeExtremity());
    EXPECT_EQ(inner.GetJointPosition(), GR_Point2d(10, 0));
    // The control point is the handle next to the chosen end: point 1 of the cubic from its head,
    // point 2 from its tail.
    EXPECT_EQ(inner.GetControlPoint(), GR_Point2d(12, 3));
    EXPECT_EQ(inner.GetOtherExtremity().GetControlPoint(), GR_Point2d(14, 6));
    EXPECT_EQ(inner.GetRightTurn().GetBezierIndex(), 0u) << "a segment head turns back to the previous tail";

    // Built from the stroke's tail, the access lands on the last segment, index 2.
    const GR_BezierAccess tail(A(s, A::Tail));
    EXPECT_EQ(tail.GetBezierIndex(), 2u);
    // The ring at (30, 10) holds just the tail of s and the head of other, so one turn reaches the
    // latter.
    const GR_BezierAccess out = tail.GetRightTurn();
    EXPECT_EQ(out.GetStrokePointer(), other) << "the stroke's end leaves for the joint ring";
    EXPECT_EQ(out.GetStrokeExtremity(), A::Head);
    EXPECT_TRUE(out.HaveSameStroke(GR_BezierAccess(A(other, A::Tail))));
    EXPECT_TRUE(head < inner);
    // Both accesses name segment 1, and BezierLess must not place its head before its tail.
    EXPECT_FALSE(GR_BezierAccess::BezierLess()(inner, inner.GetOtherExtremity()));
}

// The rings of a layer as (stroke index, extremity) pairs in joint order.
std::vector<std::pair<size_t, int>> RingSignature(const GR_Layer& layer, const std::vector<GR_VectorStroke*>& strokes)
{
    // Addresses differ between two layers, so strokes are named by their place in the list to make
    // the signatures comparable.
    std::map<const GR_VectorStroke*, size_t> index;
    for (size_t i = 0; i < strokes.size(); ++i)
        index[strokes[i]] = i;
    std::vector<std::pair<size_t, int>> out;
    for (const auto& [at, joint] : layer.GetJoints()) {
        A cur = joint.GetFirstAccess();
        do {
            out.emplace_back(index.at(cur.GetStroke()), cur.GetExtremity());
            cur = cur.GetRightTurn();
        } while (cur != joint.GetFirstAccess());
        // A separator closes each joint. Without it two joints of one end each would read like one
        // joint of two.
        out.emplace_back(SIZE_MAX, -1);
    }
    return out;
}

TEST(GRJointDeterminism, SameLayerBuiltTwiceGivesTheSameRings)
{
    auto build = [](GR_Layer& layer) {
        // Seeded inside the lambda, so each call replays the same sequence and builds the same
        // strokes.
        std::mt19937 random(7);
        std::uniform_int_distribution<int> coordinate(0, 6);
        std::vector<GR_VectorStroke*> strokes;
        for (int i = 0; i < 300; ++i) {
            // Few distinct points and directions: many shared joints and ties.
            const GR_Point2d a(coordinate(random), coordinate(random));
            const GR_Point2d b(a.m_x + coordinate(random) - 3, a.m_y + coordinate(random) - 3);
            // Both offsets can come out as 0, which puts b on a. A null result is left out, so the
            // list holds only strokes that exist.
            if (GR_VectorStroke* s = AddStroke(layer, Polyline({{a.m_x, a.m_y}, {b.m_x, b.m_y}})))
                strokes.push_back(s);
        }
        return strokes;
    };
    GR_VectorDrawingObj d1;
    GR_VectorDrawingObj d2;
    GR_Layer first(&d1, GR_Layer::kDefault);
    GR_Layer second(&d2, GR_Layer::kDefault);
    const auto s1 = build(first);
    const auto s2 = build(second);
    ASSERT_EQ(s1.size(), s2.size());
    EXPECT_EQ(RingSignature(first, s1), RingSignature(second, s2));
}

// Many joints made and erased in turn: after every step each stroke end is
// found in its joint's ring and the joints are exactly the distinct end
// positions, so an erasure never loses a joint that hashed near it.
TEST(GRJointTable, ErasingKeepsEveryOtherJointReachable)
{
    GR_VectorDrawingObj drawing;
    GR_Layer layer(&drawing, GR_Layer::kDefault);
    std::mt19937 random(20261215);
    std::uniform_int_distribution<int> coordinate(0, 40);
    std::vector<GR_VectorStroke*> strokes;
    // Recounts the ends by position from the stroke list alone and holds the layer's table against
    // that count, first from strokes to joints, then from joints to strokes.
    const auto check = [&](int step) {
        std::map<std::pair<double, double>, int> ends;
        for (GR_VectorStroke* s : strokes)
            for (const A::StrokeExtremity e : {A::Head, A::Tail}) {
                const GR_Point2d at = A(s, e).GetJointPosition();
                ++ends[{at.m_x, at.m_y}];
                const GR_Joint* joint = layer.FindJoint(at);
                // A failed ASSERT returns from this lambda only; the loops that call it test for a
                // fatal failure themselves.
                ASSERT_NE(joint, nullptr) << "step " << step;
                bool inRing = false;
                A cur = joint->GetFirstAccess();
                do {
                    inRing = inRing || cur == A(s, e);
                    cur = cur.GetRightTurn();
                } while (cur != joint->GetFirstAccess());
                ASSERT_TRUE(inRing) << "step " << step;
            }
        ASSERT_EQ(layer.GetJoints().size(), ends.size()) << "step " << step;
        // Counted separately from size(), so that iteration skipping or repeating a joint shows up
        // as well.
        size_t walked = 0;
        for (const auto& [at, joint] : layer.GetJoints()) {
            ++walked;
            // A joint where no stroke ends would read as 0 here and also add an entry to the map,
            // which upsets the final count.
            ASSERT_EQ(joint.GetJointDegree(), static_cast<unsigned>(ends[{at.m_x, at.m_y}])) << "step " << step;
        }
        ASSERT_EQ(walked, ends.size()) << "step " << step;
    };
    for (int step = 0; step < 600; ++step) {
        // About one step in three erases, so the table grows overall while joints keep vanishing
        // in between.
        if (!strokes.empty() && random() % 3 == 0) {
            const size_t k = random() % strokes.size();
            // Taken out of the layer first, then deleted, then dropped from the list that check
            // reads.
            layer.Erase(strokes[k]);
            delete strokes[k];
            strokes.erase(strokes.begin() + static_cast<std::ptrdiff_t>(k));
        } else {
            const double x = coordinate(random), y = coordinate(random);
            // The second point lies 1 to 3 to the right and 1 up, so the two ends never coincide,
            // and whole coordinates make strokes share joints often.
            if (GR_VectorStroke* s = AddStroke(layer, Polyline({{x, y}, {x + 1 + coordinate(random) % 3, y + 1}})))
                strokes.push_back(s);
        }
        // A check walks every stroke and ring, so it runs at each 50th step and after the last
        // one.
        if (step % 50 == 0 || step == 599)
            check(step);
        if (::testing::Test::HasFatalFailure())
            return;
    }
    // Emptied again, the table shrinks on the way; nothing gets lost.
    for (int step = 600; !strokes.empty(); ++step) {
        const size_t k = random() % strokes.size();
        layer.Erase(strokes[k]);
        delete strokes[k];
        strokes.erase(strokes.begin() + static_cast<std::ptrdiff_t>(k));
        // The extra condition makes the check run once more with no strokes left, when the table
        // must have no joints either.
        if (step % 25 == 0 || strokes.empty())
            check(step);
        if (::testing::Test::HasFatalFailure())
            return;
    }
    EXPECT_TRUE(layer.GetJoints().empty());
    // Zeros of either sign are one place.
    GR_VectorStroke* negative = AddStroke(layer, Polyline({{-0.0, -0.0}, {-5, 7}}));
    GR_VectorStroke* positive = AddStroke(layer, Polyline({{0.0, 0.0}, {5, 7}}));
    ASSERT_NE(negative, nullptr);
    ASSERT_NE(positive, nullptr);
    EXPECT_EQ(layer.FindJoint({0.0, 0.0})->GetJointDegree(), 2u);
}

} // namespace
