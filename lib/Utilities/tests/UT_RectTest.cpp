/*
 * Checks the integer arithmetic of UT_Rect on corners that may be inverted, with right below left
 * or bottom below top. Construction and moves keep such a rectangle as it is, and NormalizeRect is
 * what puts the corners in order. The tables hold input and expected result side by side, with
 * edge cases for the limits of int32_t, for empty rectangles and for those that only touch.
 */
#include "UT_Rect.h"
#include "UT_Size.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>

// Readable failure messages.
static void PrintTo(const UT_Rect& r, std::ostream* os)
{
    *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}
// GoogleTest finds PrintTo by argument-dependent lookup, so it must stay in the namespace of the
// type it prints.
static void PrintTo(const UT_Point& p, std::ostream* os)
{
    *os << "(" << p.x << ", " << p.y << ")";
}

TEST(UTRect, ConstructionKeepsCornersAsGiven)
{
    EXPECT_EQ(UT_Rect(), UT_Rect(0, 0, 0, 0));
    EXPECT_EQ(UT_Rect(UT_Point(10, 20), UT_Point(5, 2)), UT_Rect(10, 20, 5, 2));
    // The last two arguments are width and height: 10 + 30 gives right 40, and 20 + 40 gives
    // bottom 60.
    EXPECT_EQ(UT_RectWithSize(10, 20, 30, 40), UT_Rect(10, 20, 40, 60));
    UT_Rect r;
    r.SetRect(1, 2, 3, 4);
    EXPECT_EQ(r, UT_Rect(1, 2, 3, 4));
    EXPECT_EQ(UT_Size(), UT_Size(0, 0));
    EXPECT_NE(UT_Size(3, 4), UT_Size(4, 3));
}

TEST(UTRect, ModifiersGiveExpectedRectangles)
{
    // SetPosition carries width and height over with their sign: {10, 20, 3, 4} measures -7 by
    // -16, which become right and bottom once the corner is at 0, 0. Saturation works per
    // coordinate, so the offset by 10 moves left to 10 while right stops at the maximum, and the
    // rectangle gets narrower.
    const struct
    {
        const char* name;
        UT_Rect start;
        void (*apply)(UT_Rect&);
        UT_Rect expected;
    } cases[] = {
        {"SetRectEmpty keeps the corner", {3, 4, 10, 20}, [](UT_Rect& r) { r.SetRectEmpty(); }, {3, 4, 3, 4}},
        {"SetPosition keeps the size", {3, 4, 10, 20}, [](UT_Rect& r) { r.SetPosition(-1, 100); }, {-1, 100, 6, 116}},
        {"SetPosition keeps an inverted size", {10, 20, 3, 4}, [](UT_Rect& r) { r.SetPosition(0, 0); },
            {0, 0, -7, -16}},
        {"OffsetRect", {3, 4, 10, 20}, [](UT_Rect& r) { r.OffsetRect(5, -5); }, {8, -1, 15, 15}},
        {"InflateRect", {3, 4, 10, 20}, [](UT_Rect& r) { r.InflateRect(2, 3); }, {1, 1, 12, 23}},
        {"DeflateRect", {3, 4, 10, 20}, [](UT_Rect& r) { r.DeflateRect(2, 3); }, {5, 7, 8, 17}},
        {"NormalizeRect swaps both", {10, 20, 5, 10}, [](UT_Rect& r) { r.NormalizeRect(); }, {5, 10, 10, 20}},
        {"NormalizeRect swaps x only", {10, 10, 5, 20}, [](UT_Rect& r) { r.NormalizeRect(); }, {5, 10, 10, 20}},
        {"OffsetRect saturates", {0, 0, std::numeric_limits<int32_t>::max() - 1, 1},
            [](UT_Rect& r) { r.OffsetRect(10, 0); }, {10, 0, std::numeric_limits<int32_t>::max(), 1}},
        {"InflateRect saturates", {std::numeric_limits<int32_t>::min() + 1, 0, 0, 0},
            [](UT_Rect& r) { r.InflateRect(5, 0); }, {std::numeric_limits<int32_t>::min(), 0, 5, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UT_Rect r = c.start;
        c.apply(r);
        EXPECT_EQ(r, c.expected);
    }

    UT_Rect chained(0, 0, 1, 1);
    // Comparing addresses shows that each modifier returns the object itself and not a copy.
    EXPECT_EQ(&chained.OffsetRect(1, 1).InflateRect(1, 1).DeflateRect(1, 1).NormalizeRect().SetRectEmpty(), &chained);
}

TEST(UTRect, EmptinessAndPointTest)
{
    // Empty means that left equals right or top equals bottom, so a negative width does not count.
    EXPECT_FALSE(UT_Rect(10, 10, 5, 20).IsEmpty()) << "inverted is not empty";
    EXPECT_TRUE(UT_Rect(5, 1, 5, 20).IsEmpty());
    EXPECT_TRUE(UT_Rect(1, 5, 20, 5).IsEmpty());

    // All four edges belong to the rectangle: x = 10 is inside and 11 is not.
    const UT_Rect r(0, 0, 10, 20);
    const struct
    {
        UT_Point p;
        bool inside;
    } points[] = {
        {{0, 0}, true},
        {{10, 20}, true},
        {{10, 5}, true},
        {{5, 20}, true},
        {{11, 5}, false},
        {{5, 21}, false},
        {{-1, 0}, false},
    };
    for (const auto& c : points)
        EXPECT_EQ(r.PtInRect(c.p), c.inside) << c.p.x << "," << c.p.y;
    EXPECT_FALSE(UT_Rect(10, 10, 0, 0).PtInRect(UT_Point(5, 5))) << "inverted holds nothing";
}

TEST(UTRect, CenterPointTruncatesTowardZero)
{
    // The middle of -3 and 0 is -1.5, which becomes -1 and not -2.
    EXPECT_EQ(UT_Rect(-3, -3, 0, 0).CenterPoint(), UT_Point(-1, -1));
    EXPECT_EQ(UT_Rect(0, 0, 3, 5).CenterPoint(), UT_Point(1, 2));
    const int32_t big = std::numeric_limits<int32_t>::max();
    // Adding the two edges in 32 bits would overflow here.
    EXPECT_EQ(UT_Rect(big, big, big, big).CenterPoint(), UT_Point(big, big)) << "no overflow";
}

TEST(UTRect, UnionAndIntersection)
{
    // Union treats its sides differently: an empty left side is ignored, but an empty argument
    // still stretches the result to its corner. IntersectRect stores the larger left and top and
    // the smaller right and bottom even without overlap, so {0, 0, 10, 10} and {20, 20, 30, 30}
    // leave the inverted {20, 20, 10, 10}, where Intersect gives zeros.
    const struct
    {
        UT_Rect a, b;
        UT_Rect unionAB;
        UT_Rect intersect;
        UT_Rect overlap; // what IntersectRect leaves
        bool overlaps;
    } cases[] = {
        // Empty this: the other as it is.
        {{0, 0, 0, 0}, {1, 2, 3, 4}, {1, 2, 3, 4}, {0, 0, 0, 0}, {1, 2, 0, 0}, false},
        // The other empty still counts.
        {{1, 2, 3, 4}, {0, 0, 0, 0}, {0, 0, 3, 4}, {0, 0, 0, 0}, {1, 2, 0, 0}, false},
        // Sharing only an edge: no area.
        {{0, 0, 10, 10}, {10, 0, 20, 10}, {0, 0, 20, 10}, {0, 0, 0, 0}, {10, 0, 10, 10}, false},
        {{0, 0, 10, 10}, {5, -5, 20, 8}, {0, -5, 20, 10}, {5, 0, 10, 8}, {5, 0, 10, 8}, true},
        {{0, 0, 10, 10}, {2, 2, 4, 4}, {0, 0, 10, 10}, {2, 2, 4, 4}, {2, 2, 4, 4}, true},
        {{0, 0, 10, 10}, {20, 20, 30, 30}, {0, 0, 30, 30}, {0, 0, 0, 0}, {20, 20, 10, 10}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.a) + " with " + ::testing::PrintToString(c.b));
        EXPECT_EQ(c.a.Union(c.b), c.unionAB);
        EXPECT_EQ(c.a.Intersect(c.b), c.intersect);
        // Starts with values found in no expected result, so a rectangle left unwritten would show
        // up.
        UT_Rect r(7, 7, 7, 7);
        EXPECT_EQ(r.IntersectRect(c.a, c.b), c.overlaps);
        EXPECT_EQ(r, c.overlap);
    }
}
