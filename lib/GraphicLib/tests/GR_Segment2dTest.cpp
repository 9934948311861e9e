/*
 * Checks distance, box, crossing, overlap and gap results of a 2D segment on small coordinates
 * that can be worked out by hand. The segments come from one short builder whose ends are closed
 * unless a case says otherwise. Intersection and gap calls return how many meetings they found and
 * fill two meetings owned by the caller, so a test asserts the count before it reads them. In a
 * meeting, the first side describes the segment the call was made on and the second side its
 * argument.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "GR_Segment2d.h"

namespace {

using B = GR_Constants::Boundary;
constexpr B kOpen = GR_Constants::Open;
constexpr B kClosed = GR_Constants::Closed;
using Meeting = GR_Segment2d::Intersection;

GR_Segment2d S(double x0, double y0, double x1, double y1, B k0 = kClosed, B k1 = kClosed)
{
    return GR_Segment2d({x0, y0}, k0, {x1, y1}, k1);
}

TEST(GR_Segment2d, DistanceClampsTheRatioToTheSegment)
{
    const GR_Segment2d s = S(0, 0, 4, 0);
    double ratio = -1;
    EXPECT_EQ(s.GetDistanceSq({2, 3}, ratio), 9.0);
    EXPECT_EQ(ratio, 0.5);
    // Unclamped, (7, 4) would project to ratio 1.75. The ratio is held at 1, so the distance runs
    // to the end (4, 0): 3 * 3 + 4 * 4 = 25.
    EXPECT_EQ(s.GetDistanceSq({7, 4}, ratio), 25.0);
    EXPECT_EQ(ratio, 1.0);
    EXPECT_EQ(s.GetDistanceSq({-1, 0}, ratio), 1.0);
    EXPECT_EQ(ratio, 0.0);
    // With zero length there is no direction to project on, and dividing by the length would give
    // NaN. The ratio has to be 0 and the distance is taken to the single point.
    const GR_Segment2d point = S(1, 1, 1, 1);
    EXPECT_EQ(point.GetDistanceSq({4, 5}, ratio), 25.0);
    EXPECT_EQ(ratio, 0.0);
    EXPECT_EQ(point.GetProjectedRatio({4, 5}), 0.0);
    EXPECT_EQ(s.GetSide({1, 1}), 1);
    // The side is taken from the endless line through the segment: (9, 0) lies past the end and
    // still counts as on it. Left of the direction of travel is 1, right is -1.
    EXPECT_EQ(s.GetSide({9, 0}), 0);
    EXPECT_EQ(s.GetSide({1, -1}), -1);
}

TEST(GR_Segment2d, BoxTakesTheKindsOfTheEnds)
{
    // The start supplies both minimum sides and the end the maximum ones, so the open start must
    // show up on minimum x and minimum y alike.
    const GR_Box2d b = S(0, 0, 1, 2, kOpen, kClosed).GetBox();
    EXPECT_EQ(b.m_minXBoundary, kOpen);
    EXPECT_EQ(b.m_minYBoundary, kOpen);
    EXPECT_EQ(b.m_maxXBoundary, kClosed);
    EXPECT_EQ(b.m_max, GR_Point2d(1, 2));
}

struct CrossingCase
{
    const char* name;
    GR_Segment2d a;
    GR_Segment2d b;
    bool found;
    int type;
    bool atEnd;
    bool atOtherEnd;
    double ratio;
    double otherRatio;
};

TEST(GR_Segment2d, NonColinearIntersectionClassifiesCrossings)
{
    // The sign of the type follows the cross product of the two directions: for "X", (1, 1) and
    // (1, -1) give -2, hence -4, and swapping the segments flips it. The size is 4 when both are
    // crossed inside and halves for each segment met at its end: 2 for a T, 1 for end to end. An
    // open end that would be the touching point removes the meeting.
    const CrossingCase cases[] = {
        {"X", S(0, 0, 1, 1), S(0, 1, 1, 0), true, -4, false, false, 0.5, 0.5},
        {"X reversed", S(0, 1, 1, 0), S(0, 0, 1, 1), true, 4, false, false, 0.5, 0.5},
        {"T", S(0, 0, 2, 0), S(1, 0, 1, 1), true, 2, false, true, 0.5, 0.0},
        {"T on receiver's end", S(1, 0, 1, 1), S(0, 0, 2, 0), true, -2, true, false, 0.0, 0.5},
        {"end to end", S(0, 0, 1, 0), S(1, 0, 1, 1), true, 1, true, true, 1.0, 0.0},
        {"T, open touching end", S(0, 0, 2, 0), S(1, 0, 1, 1, kOpen, kClosed), false, 0, false, false, 0, 0},
        {"end to end, open end", S(0, 0, 1, 0, kClosed, kOpen), S(1, 0, 1, 1), false, 0, false, false, 0, 0},
        {"apart", S(0, 0, 1, 0), S(2, -1, 2, 1), false, 0, false, false, 0, 0},
        {"parallel", S(0, 0, 1, 0), S(0, 1, 1, 1), false, 0, false, false, 0, 0},
    };
    for (const CrossingCase& c : cases) {
        GR_Segment2d::IntersectionType out;
        // Both flags start out true, so a case that expects false passes only if the call writes
        // them.
        out.m_atEnd = out.m_atOtherEnd = true;
        const bool found = c.a.GetNonColinearIntersection(c.b, out);
        EXPECT_EQ(found, c.found) << c.name;
        EXPECT_EQ(c.a.IsIntersecting(c.b), c.found) << c.name;
        // Without a crossing the contents of the result are not part of the contract, so they are
        // not looked at.
        if (!found)
            continue;
        EXPECT_EQ(out.m_type, c.type) << c.name;
        EXPECT_EQ(out.m_atEnd, c.atEnd) << c.name;
        EXPECT_EQ(out.m_atOtherEnd, c.atOtherEnd) << c.name;
        EXPECT_EQ(out.m_ratio, c.ratio) << c.name;
        EXPECT_EQ(out.m_otherRatio, c.otherRatio) << c.name;
        EXPECT_EQ(out.m_point, c.a.Interpolate(c.ratio)) << c.name;
    }
}

TEST(GR_Segment2d, CrossingGivesOneMeetingWithBothCurvesDirections)
{
    const GR_Segment2d a = S(0, 0, 2, 2);
    const GR_Segment2d b = S(0, 2, 2, 0);
    Meeting first, second;
    ASSERT_EQ(a.GetIntersection(b, first, second), 1);
    EXPECT_EQ(first.m_first.m_point, GR_Point2d(1, 1));
    EXPECT_EQ(first.m_first.m_parameter, 0.5);
    EXPECT_EQ(first.m_second.m_parameter, 0.5);
    // The directions are whole segment vectors, not unit ones: backward on the first curve is its
    // start minus its end.
    EXPECT_EQ(first.m_first.m_backward, GR_Vector2d(-2, -2));
    EXPECT_EQ(first.m_second.m_forward, GR_Vector2d(2, -2));
    EXPECT_EQ(first.m_gapSq, 0.0);

    // Counter-clockwise around the point: first backward, second forward,
    // first forward, second backward.
    EXPECT_EQ(first.GetNextNonAlignedDirection(Meeting::FirstBackward), Meeting::SecondForward);
    // The four directions stand at 225, 315, 45 and 135 degrees in the order listed above, so the
    // step from second backward, at 135, wraps round to first backward.
    EXPECT_EQ(first.GetNextNonAlignedDirection(Meeting::SecondBackward), Meeting::FirstBackward);
    EXPECT_EQ(first.GetNextNonAlignedDirection(Meeting::GapDirection), Meeting::NoDirection);
    EXPECT_FALSE(first.IsLessFrom());
    EXPECT_TRUE(first.IsGreaterFrom());
}

TEST(GR_Segment2d, ColinearOverlapGivesTwoMeetingsOrderedAlongTheReceiver)
{
    const GR_Segment2d a = S(0, 0, 2, 0);
    for (const GR_Segment2d& b : {S(1, 0, 3, 0), S(3, 0, 1, 0)}) {
        const bool reversed = b.m_from.m_x == 3;
        Meeting first, second;
        ASSERT_EQ(a.GetIntersection(b, first, second), 2);
        EXPECT_EQ(first.m_first.m_parameter, 0.5);
        EXPECT_EQ(second.m_first.m_parameter, 1.0);
        // The overlap runs from x = 1 to x = 2. The meetings keep that order even if the argument
        // runs the other way; only its own parameters turn, from 0 and 0.5 to 1 and 0.5.
        EXPECT_EQ(first.m_second.m_parameter, reversed ? 1.0 : 0.0);
        EXPECT_EQ(second.m_second.m_parameter, 0.5);
        EXPECT_EQ(first.m_first.m_point, GR_Point2d(1, 0));
        EXPECT_EQ(first.m_second.m_point, GR_Point2d(1, 0));
        EXPECT_EQ(second.m_first.m_forward, GR_Vector2d()); // at the receiver's end
        EXPECT_EQ(second.m_first.m_backward, GR_Vector2d(-2, 0));
        // B's own end at (1, 0): zero backward going forward, zero forward reversed.
        EXPECT_EQ(reversed ? first.m_second.m_forward : first.m_second.m_backward, GR_Vector2d());
        EXPECT_TRUE(a.IsIntersecting(b));
    }
}

TEST(GR_Segment2d, ColinearEdgeCases)
{
    Meeting first, second;
    const GR_Segment2d a = S(0, 0, 1, 0);
    EXPECT_EQ(a.GetIntersection(S(0, 1, 1, 1), first, second), 0); // parallel lines
    EXPECT_EQ(a.GetIntersection(S(2, 0, 3, 0), first, second), 0); // same line, apart
    // The point lies on the receiver, but a segment without length has no direction and yields no
    // meeting.
    EXPECT_EQ(a.GetIntersection(S(0.5, 0, 0.5, 0), first, second), 0); // zero length
    EXPECT_FALSE(a.IsIntersecting(S(0.5, 0, 0.5, 0)));
    // Sharing one end, both ends closed: two identical meetings.
    ASSERT_EQ(a.GetIntersection(S(1, 0, 2, 0), first, second), 2);
    EXPECT_EQ(first.m_first.m_parameter, 1.0);
    EXPECT_EQ(second.m_first.m_parameter, 1.0);
    EXPECT_EQ(first.m_second.m_parameter, 0.0);
    // Sharing one end, one of them open: nothing.
    const GR_Segment2d openEnd = S(0, 0, 1, 0, kClosed, kOpen);
    EXPECT_EQ(openEnd.GetIntersection(S(1, 0, 2, 0), first, second), 0);
    EXPECT_FALSE(openEnd.IsIntersecting(S(1, 0, 2, 0)));
}

TEST(GR_Segment2d, GapOfParallelSegmentsHasTwoMeetingsWithinTheLimit)
{
    const GR_Segment2d a = S(0, 0, 1, 0);
    const GR_Segment2d b = S(0, 1, 1, 1);
    Meeting first, second;
    ASSERT_EQ(a.GetGap(b, 4.0, first, second), 2);
    EXPECT_EQ(first.m_gapSq, 1.0);
    EXPECT_EQ(second.m_gapSq, 1.0);
    EXPECT_EQ(first.m_first.m_parameter, 0.0);
    EXPECT_EQ(second.m_first.m_parameter, 1.0);
    EXPECT_EQ(first.m_gap, GR_Vector2d(0, 1));
    // The limit is compared with the squared gap, here 1.0 against 0.5.
    EXPECT_EQ(a.GetGap(b, 0.5, first, second), 0);

    // A shorter parallel segment above the middle: both ends of A re-project
    // onto the same nearest points.
    ASSERT_EQ(a.GetGap(S(0.5, 1, 0.5, 2), 100.0, first, second), 1);
}

TEST(GR_Segment2d, GapBetweenEndsRemeasuresFromTheOtherEnd)
{
    const GR_Segment2d a = S(0, 0, 1, 0);
    const GR_Segment2d b = S(2, 1, 2, 3);
    Meeting first, second;
    ASSERT_EQ(a.GetGap(b, 10.0, first, second), 1);
    EXPECT_EQ(first.m_gapSq, 2.0);
    EXPECT_EQ(first.m_first.m_parameter, 1.0);
    EXPECT_EQ(first.m_second.m_parameter, 0.0);
    EXPECT_EQ(first.m_gap, GR_Vector2d(1, 1));
    // The gap is about 1.41 long, below 1.5, but its square is 2, so the limit rejects it.
    EXPECT_EQ(a.GetGap(b, 1.5, first, second), 0);
    // Crossing segments: a gap of zero.
    ASSERT_EQ(a.GetGap(S(0.5, -1, 0.5, 1), 0.0, first, second), 1);
    EXPECT_EQ(first.m_gapSq, 0.0);
    EXPECT_EQ(first.m_gap, GR_Vector2d());
}

TEST(GR_Segment2d, GapPointsInsideSegmentsAreRoundedAwayFromEachOther)
{
    constexpr double step = GR_Constants::GridStep;
    // B stands just above the middle of A; the gap end on A moves down
    // onto the grid, the end on B (its start) is an end and stays.
    const GR_Segment2d a = S(0.0003, 0.0003, 10.0003, 0.0003);
    const GR_Segment2d b = S(5.0003, 0.3, 5.0003, 10);
    Meeting first, second;
    ASSERT_EQ(a.GetGap(b, 1.0, first, second), 1);
    EXPECT_EQ(first.m_second.m_parameter, 0.0);
    EXPECT_EQ(first.m_first.m_point.m_y, 0.0);
    EXPECT_EQ(first.m_first.m_point.m_x, std::floor(5.0003 / step) * step);
    EXPECT_EQ(first.m_second.m_point, GR_Point2d(5.0003, 0.3));
    // The vector joins the rounded points, while the squared gap keeps the distance from before
    // rounding. Squaring the vector therefore need not give the stored value.
    EXPECT_EQ(first.m_gap, first.m_second.m_point - first.m_first.m_point);
    EXPECT_NEAR(first.m_gapSq, (0.3 - 0.0003) * (0.3 - 0.0003), 1e-12); // unrounded

    // Mirrored below: the end on A now moves up.
    const GR_Segment2d below = S(5.0003, -0.3, 5.0003, -10);
    ASSERT_EQ(a.GetGap(below, 1.0, first, second), 1);
    EXPECT_EQ(first.m_first.m_point.m_y, step);
}

TEST(GR_Segment2d, MeetingOrderAlongTheFirstCurve)
{
    const GR_Segment2d a = S(0, 0, 4, 0);
    Meeting early, late, unused;
    // The two crossings sit at parameters 0.25 and 0.75 of the receiver, which is what the
    // ordering has to reflect.
    ASSERT_EQ(a.GetIntersection(S(1, -1, 1, 1), early, unused), 1);
    ASSERT_EQ(a.GetIntersection(S(3, -1, 3, 1), late, unused), 1);
    EXPECT_TRUE(early.IsLess(late));
    EXPECT_FALSE(late.IsLess(early));
    EXPECT_TRUE(late.IsGreater(early));
    EXPECT_FALSE(early.IsGreater(late));

    Meeting swapped = early;
    swapped.Swap();
    EXPECT_EQ(swapped.m_first.m_point, early.m_second.m_point);
    // Both points of a true crossing coincide, so the parameters, 0.25 on one side and 0.5 on the
    // other, are what shows that the sides changed places.
    EXPECT_EQ(swapped.m_second.m_parameter, early.m_first.m_parameter);
}

} // namespace
