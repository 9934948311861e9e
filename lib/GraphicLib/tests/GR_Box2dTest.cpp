/*
 * Pins down how a box with individually open or closed sides grows, meets, contains, measures and
 * rounds. A side's kind matters where coordinates are equal: a closed side includes its edge and
 * wins when boxes or points are added, an open one leaves the edge out. Emptiness is a separate
 * flag, so an empty box differs from a box of one point, and the tests cover it for most
 * operations. Expected numbers are compared exactly, without a tolerance.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "GR_Box2d.h"
#include "GR_Rect2d.h"
#include "UT_Rect.h"

namespace {

using B = GR_Constants::Boundary;
constexpr B kOpen = GR_Constants::Open;
constexpr B kClosed = GR_Constants::Closed;

// Sides are given in the order left, bottom, right, top. They are assigned after SetPoints, so the
// requested kinds stand whatever that call leaves behind.
GR_Box2d MakeBox(
    double x0, double y0, double x1, double y1, B minX = kClosed, B minY = kClosed, B maxX = kClosed, B maxY = kClosed)
{
    GR_Box2d b;
    b.SetPoints({x0, y0}, {x1, y1});
    b.m_minXBoundary = minX;
    b.m_minYBoundary = minY;
    b.m_maxXBoundary = maxX;
    b.m_maxYBoundary = maxY;
    return b;
}

TEST(GR_Box2d, NewBoxIsEmptyWithClosedSidesAndZeroMeasures)
{
    const GR_Box2d b;
    EXPECT_TRUE(b.m_empty);
    EXPECT_EQ(b.m_minXBoundary, kClosed);
    EXPECT_EQ(b.m_maxYBoundary, kClosed);
    EXPECT_EQ(b.GetWidth(), 0.0);
    EXPECT_EQ(b.GetPerimeter(), 0.0);
    EXPECT_EQ(b.GetArea(), 0.0);
    // Zero distance does not mean that the point is contained: an empty box also answers 0, and
    // clipping returns the point unchanged. Code that cares has to look at m_empty.
    EXPECT_EQ(b.GetDistance({5, 5}), 0.0);
    EXPECT_FALSE(b.IsContaining(GR_Point2d(0, 0)));
    EXPECT_EQ(b.GetClip({7, -3}), GR_Point2d(7, -3));
}

TEST(GR_Box2d, AddingPointsSetsSideKinds)
{
    GR_Box2d open;
    open.AddOpen({0, 0}).AddOpen({2, 1});
    EXPECT_EQ(open.m_maxXBoundary, kOpen);

    GR_Box2d b = open;
    b.AddOpen({2, 0.5}); // on the open side: nothing changes
    EXPECT_EQ(b.m_maxXBoundary, kOpen);
    b.AddClosed({2, 0.5}); // on the open side: closes it
    EXPECT_EQ(b.m_maxXBoundary, kClosed);
    EXPECT_EQ(b.m_maxYBoundary, kOpen);

    GR_Box2d point;
    point.AddClosed({1, 1}).AddClosed({1, 1});
    EXPECT_FALSE(point.m_empty);
    EXPECT_EQ(point.m_min, point.m_max);
    for (B k : {point.m_minXBoundary, point.m_minYBoundary, point.m_maxXBoundary, point.m_maxYBoundary})
        EXPECT_EQ(k, kClosed);

    GR_Box2d thin;
    thin.AddOpen({0, 0}).AddClosed({0, 1});
    // A one-point-thick box: the closed point closes both x sides.
    EXPECT_EQ(thin.m_minXBoundary, kClosed);
    EXPECT_EQ(thin.m_maxXBoundary, kClosed);
    EXPECT_EQ(thin.m_minYBoundary, kOpen);
}

TEST(GR_Box2d, AddingBoxesPrefersClosedSidesAtEqualCoordinates)
{
    GR_Box2d a = MakeBox(0, 0, 1, 1, kOpen, kOpen, kOpen, kOpen);
    // Both left sides lie at x = 0, so the closed one wins. Both right sides at x = 1 are open and
    // stay so, while the top moves from 1 to 2.
    a.Add(MakeBox(0, 0.5, 1, 2, kClosed, kClosed, kOpen, kOpen));
    EXPECT_EQ(a.m_minXBoundary, kClosed);
    EXPECT_EQ(a.m_minYBoundary, kOpen); // 0.5 does not extend below 0
    EXPECT_EQ(a.m_maxXBoundary, kOpen);
    EXPECT_EQ(a.m_max.m_y, 2.0);

    GR_Box2d c = MakeBox(0, 0, 1, 1);
    c.Add(GR_Box2d()); // an empty box adds nothing
    EXPECT_EQ(c.m_min, GR_Point2d(0, 0));
    EXPECT_EQ(c.m_max, GR_Point2d(1, 1));

    GR_Box2d d;
    // An empty box takes over the side kinds of the first box added. If its own closed sides took
    // part, the open left side would be lost.
    d.Add(MakeBox(2, 2, 3, 3, kOpen));
    EXPECT_EQ(d.m_min, GR_Point2d(2, 2));
    EXPECT_EQ(d.m_minXBoundary, kOpen);
}

TEST(GR_Box2d, BoxesSharingAnEdgeMeetOnlyWhenBothSidesAreClosed)
{
    struct Case
    {
        B leftMax, rightMin;
        bool meet;
    };
    const Case cases[]
        = {{kClosed, kClosed, true}, {kOpen, kClosed, false}, {kClosed, kOpen, false}, {kOpen, kOpen, false}};
    // The boxes share the edge x = 1, and both call directions are checked because the answer must
    // be symmetric.
    for (const Case& c : cases) {
        const GR_Box2d left = MakeBox(0, 0, 1, 1, kClosed, kClosed, c.leftMax, kClosed);
        const GR_Box2d right = MakeBox(1, 0, 2, 1, c.rightMin, kClosed, kClosed, kClosed);
        EXPECT_EQ(left.IsIntersecting(right), c.meet);
        EXPECT_EQ(right.IsIntersecting(left), c.meet);
    }
    // These overlap in an area, from (1, 1) to (2, 2), so open sides make no difference.
    EXPECT_TRUE(MakeBox(0, 0, 2, 2, kOpen, kOpen, kOpen, kOpen).IsIntersecting(MakeBox(1, 1, 3, 3)));
    EXPECT_FALSE(MakeBox(0, 0, 1, 1).IsIntersecting(GR_Box2d()));
}

TEST(GR_Box2d, PointOnAnOpenSideIsOutside)
{
    // Left and top are open, bottom and right are closed.
    const GR_Box2d b = MakeBox(0, 0, 1, 1, kOpen, kClosed, kClosed, kOpen);
    struct Case
    {
        GR_Point2d p;
        bool inside;
    };
    const Case cases[] = {{{0, 0.5}, false}, {{1, 0.5}, true}, {{0.5, 0}, true}, {{0.5, 1}, false}, {{0.5, 0.5}, true},
        {{1.01, 0.5}, false}};
    for (const Case& c : cases)
        EXPECT_EQ(b.IsContaining(c.p), c.inside) << c.p.m_x << "," << c.p.m_y;
}

TEST(GR_Box2d, ContainmentOfBoxesComparesSideKinds)
{
    const GR_Box2d outerOpen = MakeBox(0, 0, 2, 2, kOpen, kOpen, kOpen, kOpen);
    const GR_Box2d outerClosed = MakeBox(0, 0, 2, 2);
    const GR_Box2d innerTouching = MakeBox(0, 0.5, 1, 1);
    const GR_Box2d innerTouchingOpen = MakeBox(0, 0.5, 1, 1, kOpen);
    // The inner box has points at x = 0, which the open outer box leaves out. With an open left
    // side of its own, as in the next check, it fits.
    EXPECT_FALSE(outerOpen.IsContaining(innerTouching));
    EXPECT_TRUE(outerOpen.IsContaining(innerTouchingOpen));
    EXPECT_TRUE(outerClosed.IsContaining(innerTouching));
    EXPECT_TRUE(outerClosed.IsContaining(innerTouchingOpen));
    EXPECT_FALSE(outerClosed.IsContaining(MakeBox(1, 1, 2.5, 1.5)));
    EXPECT_FALSE(outerClosed.IsContaining(GR_Box2d()));
}

TEST(GR_Box2d, DistanceBySideAndCornerRegions)
{
    const GR_Box2d b = MakeBox(0, 0, 2, 1);
    EXPECT_EQ(b.GetDistance({-3, 0.5}), 3.0);
    EXPECT_EQ(b.GetDistance({1, 5}), 4.0);
    // Beyond a corner both offsets count: 5 - 2 = 3 and 5 - 1 = 4 give 5. Beside a side only one
    // does, as in the two checks above.
    EXPECT_EQ(b.GetDistance({5, 5}), 5.0);
    EXPECT_EQ(b.GetDistanceSq({-3, -4}), 25.0);
    EXPECT_EQ(b.GetDistance({1, 0.5}), 0.0);
    EXPECT_EQ(b.GetClip({5, -1}), GR_Point2d(2, 0));
}

TEST(GR_Box2d, EnlargeRectsAndMeasures)
{
    GR_Box2d b = MakeBox(0.25, -1.5, 2.5, 1.0, kOpen);
    EXPECT_EQ(b.GetPerimeter(), 2.0 * (2.25 + 2.5));
    const UT_Rect r = b.GetIntegerRect();
    // Rounds outwards so that the integer rectangle covers the box: 0.25 goes down to 0, -1.5 to
    // -2, 2.5 up to 3, and 1.0 stays.
    EXPECT_EQ(r, UT_Rect(UT_Point(0, -2), UT_Point(3, 1)));
    const GR_Rect2d fr = MakeBox(0.1, 0, 1, 1).GetRect();
    // The rectangle holds single precision, so 0.1 comes back as the nearest float and not as the
    // double 0.1.
    EXPECT_EQ(fr.m_x1, double(0.1f));
    b.Enlarge(1.0);
    EXPECT_EQ(b.m_min, GR_Point2d(-0.75, -2.5));
    EXPECT_EQ(b.m_max, GR_Point2d(3.5, 2.0));
    EXPECT_EQ(b.m_minXBoundary, kOpen);
    // A negative amount does not shrink the box: the corner stays where the previous call put it.
    b.Enlarge(-1.0);
    EXPECT_EQ(b.m_min, GR_Point2d(-0.75, -2.5));
    GR_Box2d e;
    e.Enlarge(1.0);
    EXPECT_TRUE(e.m_empty);
}

} // namespace
