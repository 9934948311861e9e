/*
 * Traces one-bit bitmaps into outlines and checks them against points worked out by hand, counts
 * taken independently, and second runs. A bitmap is filled pixel by pixel, Tracer walks the
 * boundaries between set and clear pixels, and each outline brings its path with the pixel values
 * of its two sides. Pixel centres lie on whole coordinates and path points on the middles of pixel
 * edges. Tracing also writes to the caller's bitmap: it clears a border two pixels wide inside the
 * traced area, so separate tracers that are to be compared each get a bitmap of their own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "CColorList.h"
#include "CM_Color.h"
#include "GR_Bitmap2Vector.h"
#include "GR_Color.h"
#include "GR_StrokeData.h"

namespace {

using Tracer = GR_Bitmap2Vector<BM_Pixel1>;
using Outlines = std::vector<Tracer::Outline>;

// Persistent maps: the memory cache has no part in these tests.
constexpr BM_PixelMap1::OwnerPersData kKept {true, true};

BM_PixelMap1 Bitmap(unsigned width, unsigned height, const std::vector<std::pair<int, int>>& set = {})
{
    BM_PixelMap1 map(width, height, kKept);
    for (auto [x, y] : set)
        map.SetPixelAt(unsigned(x), unsigned(y), BM_Pixel1 {1});
    return map;
}

bool IsSet(const BM_PixelMap1& map, int x, int y)
{
    BM_Bitmap::BufferRef ref;
    map.GetRef(ref, false);
    // The address is that of the byte holding the pixel, and its highest bit is the leftmost
    // pixel: x = 13 shifts by 7 - 5 = 2.
    return (*map.GetPixelAddressAt(unsigned(x), unsigned(y)) >> (7 - x % 8)) & 1;
}

// Takes the map by reference because its border is cleared; the outlines stay valid after the
// temporary tracer is gone.
Outlines TraceWhole(BM_PixelMap1& map)
{
    Outlines outlines;
    Tracer(map).VectorizeOutlines(outlines);
    return outlines;
}

std::vector<GR_Point2d> Points(const GR_BezierPath2d& path)
{
    std::vector<GR_Point2d> points;
    for (unsigned i = 0; i < path.GetNumPoints(); ++i)
        points.push_back(path.GetPoint(i));
    return points;
}

// Pairs of 4-neighbours that differ: each is one edge of some boundary.
int64_t CountBoundaryEdges(const BM_PixelMap1& map)
{
    const int w = int(map.GetWidth());
    const int h = int(map.GetHeight());
    int64_t edges = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Looking only right and down counts each pair once. The sides of the bitmap itself
            // are not counted, so the total matches the outlines only while the outermost pixels
            // are clear.
            if (x + 1 < w && IsSet(map, x, y) != IsSet(map, x + 1, y))
                ++edges;
            if (y + 1 < h && IsSet(map, x, y) != IsSet(map, x, y + 1))
                ++edges;
        }
    return edges;
}

// Components of set pixels (8-connected) and of clear pixels (4-connected,
// the outside one included): each has exactly one outer boundary except the
// outside, so together less one they count the boundaries.
int CountComponents(const BM_PixelMap1& map)
{
    const int w = int(map.GetWidth());
    const int h = int(map.GetHeight());
    std::vector<int> seen(std::size_t(w) * h, 0);
    int components = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (seen[std::size_t(y) * w + x])
                continue;
            ++components;
            const bool value = IsSet(map, x, y);
            std::vector<std::pair<int, int>> stack {{x, y}};
            seen[std::size_t(y) * w + x] = 1;
            while (!stack.empty()) {
                auto [cx, cy] = stack.back();
                stack.pop_back();
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        // Diagonal steps are open to set pixels only. Were both kinds joined
                        // across corners, the counts would not match the boundaries where four
                        // pixels form a checkerboard.
                        if ((dx == 0 && dy == 0) || (!value && dx != 0 && dy != 0))
                            continue;
                        const int nx = cx + dx;
                        const int ny = cy + dy;
                        if (nx < 0 || ny < 0 || nx >= w || ny >= h || seen[std::size_t(ny) * w + nx]
                            || IsSet(map, nx, ny) != value)
                            continue;
                        seen[std::size_t(ny) * w + nx] = 1;
                        stack.emplace_back(nx, ny);
                    }
            }
        }
    // The outside has to be one single component for this: a ring round one clear pixel gives 1
    // set + 2 clear - 1 = 2.
    return components - 1;
}

TEST(Bitmap2Vector, SinglePixelGivesItsThreeCornerOutlineColouredOnTheSetSide)
{
    BM_PixelMap1 map = Bitmap(12, 12, {{5, 5}});
    const Outlines outlines = TraceWhole(map);
    ASSERT_EQ(outlines.size(), 1u);
    // Four edges, four points: the walk starts on the edge at y = 4.5, whose middle (5,4.5) is
    // left out, and ends by repeating its first point.
    const std::vector<GR_Point2d> expected {{5.5, 5}, {4.5, 5}, {5, 5.5}, {5.5, 5}};
    EXPECT_EQ(Points(outlines[0].m_path), expected);
    EXPECT_EQ(outlines[0].m_value0, 0u);
    EXPECT_EQ(outlines[0].m_value1, 1u);
    EXPECT_EQ(outlines[0].m_path.GetNumPointsOnCurve(), 4u);
}

TEST(Bitmap2Vector, StrokesTakeTheColourListsEntryOnTheSetSide)
{
    std::vector<GR_StrokeData*> strokes;
    BM_PixelMap1 first = Bitmap(12, 12, {{5, 5}});
    CColorList empty;
    // Vectorize appends heap objects that the caller owns; the loop at the end deletes them.
    Tracer(first).Vectorize(strokes, empty);
    ASSERT_EQ(strokes.size(), 1u);
    EXPECT_EQ(strokes[0]->m_color0.Get(), nullptr);
    EXPECT_EQ(strokes[0]->m_color1.Get(), nullptr) << "no entry for value 1: no colour";
    const std::vector<GR_Point2d> expected {{5.5, 5}, {4.5, 5}, {5, 5.5}, {5.5, 5}};
    EXPECT_EQ(Points(strokes[0]->m_path), expected);
    EXPECT_EQ(strokes[0]->m_lineStyle, GR_StrokeData().m_lineStyle);

    CColorList colours;
    const CM_Color ink(UT_Id(1), UT_String(u"ink"), CM_Color::kSolid, 500, true);
    // The result is dropped; the call matters because it enters ink in the list, and the next
    // trace then finds a colour for value 1.
    colours.GetColor({&ink, UT_Id(1)});
    BM_PixelMap1 second = Bitmap(12, 12, {{5, 5}});
    Tracer(second).Vectorize(strokes, colours);
    ASSERT_EQ(strokes.size(), 2u) << "strokes are appended";
    EXPECT_EQ(strokes[1]->m_color0.Get(), nullptr);
    ASSERT_NE(strokes[1]->m_color1.Get(), nullptr);
    EXPECT_EQ(strokes[1]->m_color1->GetColorID(), UT_Id(500));
    for (GR_StrokeData* stroke : strokes)
        delete stroke;
}

TEST(Bitmap2Vector, OutlinesCountComponentsAndHoles)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<int, int>> set;
        std::size_t outlines;
    };
    // Set pixels join across a corner and clear ones do not, so (4,4) with (5,5) has one outline,
    // while each hole adds one of its own.
    const std::vector<Case> cases {
        {"empty", {}, 0},
        {"ring with a hole", {{4, 4}, {5, 4}, {6, 4}, {4, 5}, {6, 5}, {4, 6}, {5, 6}, {6, 6}}, 2},
        {"pixels touching at a corner", {{4, 4}, {5, 5}}, 1},
        {"anti-diagonal corner", {{5, 4}, {4, 5}}, 1},
        {"two apart", {{3, 3}, {8, 8}}, 2},
        // Met first from the hole's side (the row above is skipped as
        // clear), whose walk must close at the corner it started from.
        {"one-pixel hole met from inside", {{32, 28}, {31, 29}, {33, 29}, {32, 30}}, 2},
        // Clear pixels touching at a corner stay apart: two holes.
        {"two holes meeting at a corner",
            {{3, 3}, {4, 3}, {5, 3}, {6, 3}, {3, 4}, {5, 4}, {6, 4}, {3, 5}, {4, 5}, {6, 5}, {3, 6}, {4, 6}, {5, 6},
                {6, 6}},
            3},
    };
    for (const Case& c : cases) {
        BM_PixelMap1 map = Bitmap(40, 40, c.set);
        const Outlines outlines = TraceWhole(map);
        EXPECT_EQ(outlines.size(), c.outlines) << c.name;
        for (const Tracer::Outline& o : outlines) {
            EXPECT_EQ(o.m_path.GetFromPoint(), o.m_path.GetToPoint()) << c.name << ": outline not closed";
            EXPECT_NE(o.m_value0, o.m_value1) << c.name;
        }
    }
}

TEST(Bitmap2Vector, RandomArtIsCoveredEdgeByEdgeWithOneOutlinePerBoundary)
{
    // Sparse art too: whole bytes of clear pixels are skipped while
    // scanning, so boundaries are met from other edges.
    std::mt19937 random(7);
    // The share of set pixels climbs from 3 percent in the first round to 81 in the last.
    for (int round = 0; round < 40; ++round) {
        const unsigned w = 20 + random() % 80;
        const unsigned h = 20 + random() % 50;
        BM_PixelMap1 map(w, h, kKept);
        // The two outer pixels on each side stay clear, since tracing would erase them and the
        // counts below would no longer fit.
        for (unsigned y = 2; y + 2 < h; ++y)
            for (unsigned x = 2; x + 2 < w; ++x)
                if (random() % 100 < 3 + 2 * unsigned(round))
                    map.SetPixelAt(x, y, BM_Pixel1 {1});
        const int64_t edges = CountBoundaryEdges(map);
        const int boundaries = CountComponents(map);
        const Outlines outlines = TraceWhole(map);
        int64_t points = 0;
        for (const Tracer::Outline& o : outlines)
            points += o.m_path.GetNumPoints();
        // Each outline has one point per edge it follows (the first repeated,
        // the starting edge's own midpoint left out).
        EXPECT_EQ(points, edges) << "round " << round;
        EXPECT_EQ(int(outlines.size()), boundaries) << "round " << round;
    }
}

TEST(Bitmap2Vector, BorderOfTheTracedAreaIsClearedInTheCallersBitmap)
{
    // Whole bitmap: pixels within two of the edge go.
    BM_PixelMap1 whole = Bitmap(12, 12, {{1, 5}, {5, 0}, {10, 5}, {2, 2}});
    // Of 12 columns, 0, 1, 10 and 11 are cleared, and rows likewise, so only (2,2) is left to
    // trace.
    const Outlines outlines = TraceWhole(whole);
    ASSERT_EQ(outlines.size(), 1u);
    EXPECT_FALSE(IsSet(whole, 1, 5));
    EXPECT_FALSE(IsSet(whole, 5, 0));
    EXPECT_FALSE(IsSet(whole, 10, 5));
    EXPECT_TRUE(IsSet(whole, 2, 2));

    // A rectangle widened by two: its new border is cleared, pixels outside
    // it are left alone.
    BM_PixelMap1 map = Bitmap(20, 20, {{3, 8}, {4, 8}, {8, 8}, {0, 0}, {16, 16}});
    BM_PixelMap2 work(20, 20, {true, true});
    Outlines inRect;
    // 5 to 12 becomes 3 to 14, with 3, 4, 13 and 14 as border: both pixels at x = 3 and 4 go,
    // (8,8) is traced, and (0,0) and (16,16) lie outside.
    Tracer(map, work, UT_Rect(5, 5, 12, 12)).VectorizeOutlines(inRect);
    EXPECT_EQ(inRect.size(), 1u);
    EXPECT_FALSE(IsSet(map, 3, 8));
    EXPECT_FALSE(IsSet(map, 4, 8));
    EXPECT_TRUE(IsSet(map, 8, 8));
    EXPECT_TRUE(IsSet(map, 0, 0));
    EXPECT_TRUE(IsSet(map, 16, 16));
}

TEST(Bitmap2Vector, BorderClearsExactlyTheTwoPixelRingAtAnyByteAlignment)
{
    // A full bitmap shows every pixel the clear touches: the ring two pixels
    // wide inside the widened rectangle goes, all else stays, whichever bits
    // of their bytes the ring's ends fall on.
    struct Case
    {
        const char* name;
        UT_Rect rect;
    };
    // What counts is the rectangle after widening: 2 to 5 becomes 0 to 7, one byte; 5 to 10
    // becomes 3 to 12, two bytes; 10 to 37 becomes 8 to 39, whole bytes from edge to edge.
    const std::vector<Case> cases {
        {"within one byte", UT_Rect(2, 2, 5, 5)},
        {"ends inside two neighbouring bytes", UT_Rect(5, 3, 10, 9)},
        {"across whole bytes", UT_Rect(9, 4, 40, 12)},
        {"ends on byte edges", UT_Rect(10, 2, 37, 11)},
        {"narrow column", UT_Rect(10, 2, 10, 13)},
        {"narrow row", UT_Rect(3, 7, 44, 7)},
        {"clipped by the bitmap", UT_Rect(30, 10, 60, 30)},
    };
    constexpr int kW = 48;
    constexpr int kH = 16;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<int, int>> all;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                all.emplace_back(x, y);
        BM_PixelMap1 map = Bitmap(kW, kH, all);
        BM_PixelMap2 work(kW, kH, {true, true});
        Outlines outlines;
        Tracer(map, work, c.rect).VectorizeOutlines(outlines);
        // The sides are inclusive, and the clipping to the bitmap comes after the widening, so 30
        // to 60 becomes 28 to 47.
        const int left = std::max(c.rect.left - 2, 0);
        const int top = std::max(c.rect.top - 2, 0);
        const int right = std::min(c.rect.right + 2, kW - 1);
        const int bottom = std::min(c.rect.bottom + 2, kH - 1);
        int wrong = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const bool inside = x >= left && x <= right && y >= top && y <= bottom;
                // Two columns or rows at each side, so an area up to four wide is all ring.
                const bool ring = inside && (x < left + 2 || x > right - 2 || y < top + 2 || y > bottom - 2);
                // All pixels began set, so a pixel is right when it is clear on the ring and set
                // elsewhere; equality therefore counts both missed and excess clearing.
                wrong += IsSet(map, x, y) == ring;
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(Bitmap2Vector, NegativeRectangleIsClampedBeforeTheMarginIsAdded)
{
    // (-5, -5, -1, -1) becomes (0, 0, 0, 0), widened to (0, 0, 2, 2): pixel
    // (2, 2) is on its border.
    BM_PixelMap1 map = Bitmap(10, 10, {{2, 2}, {3, 3}});
    BM_PixelMap2 work(10, 10, {true, true});
    Outlines outlines;
    // Adding the margin first would give -7 to 1, clipped to 0 to 1, and leave (2,2) alone. The 3
    // by 3 area is all border, so nothing remains to trace.
    Tracer(map, work, UT_Rect(-5, -5, -1, -1)).VectorizeOutlines(outlines);
    EXPECT_TRUE(outlines.empty());
    EXPECT_FALSE(IsSet(map, 2, 2));
    EXPECT_TRUE(IsSet(map, 3, 3));
}

TEST(Bitmap2Vector, DegenerateAreasTraceNothingAndStayInsideTheBitmap)
{
    struct Case
    {
        const char* name;
        unsigned width, height;
        UT_Rect rect;
        bool useRect;
    };
    // In the one-pixel, one-row and one-column bitmaps the border takes everything. 11 widened by
    // two reaches column 9, the last of ten. Near the int limit, adding the margin must not
    // overflow.
    const std::vector<Case> cases {
        {"empty bitmap", 0, 0, {}, false},
        {"one pixel", 1, 1, {}, false},
        {"one column", 1, 9, {}, false},
        {"one row", 9, 1, {}, false},
        {"rectangle beyond the bitmap", 10, 10, UT_Rect(100, 100, 120, 120), true},
        {"rectangle on the last column", 10, 10, UT_Rect(11, 0, 11, 9), true},
        {"rectangle near the int limit", 10, 10, UT_Rect(INT32_MAX - 1, 0, INT32_MAX, INT32_MAX), true},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<int, int>> all;
        for (unsigned y = 0; y < c.height; ++y)
            for (unsigned x = 0; x < c.width; ++x)
                all.emplace_back(int(x), int(y));
        BM_PixelMap1 map = Bitmap(c.width, c.height, all);
        BM_PixelMap2 work(BM_PixelMap2::OwnerPersData {true, true});
        Outlines outlines;
        if (c.useRect)
            Tracer(map, work, c.rect).VectorizeOutlines(outlines);
        else
            Tracer(map).VectorizeOutlines(outlines);
        EXPECT_TRUE(outlines.empty()) << c.name;
    }
}

TEST(Bitmap2Vector, TracingAgainGivesTheSameOutlines)
{
    BM_PixelMap1 map = Bitmap(16, 16, {{5, 5}, {6, 5}, {7, 7}, {9, 9}, {10, 9}, {10, 10}});
    Tracer tracer(map);
    Outlines first;
    tracer.VectorizeOutlines(first);
    Outlines second;
    // The same tracer meets whatever its first run left in it and in the bitmap, and must give the
    // same outlines in the same order.
    tracer.VectorizeOutlines(second);
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(first[i].m_path, second[i].m_path) << "outline " << i;
}

TEST(Bitmap2Vector, WalksTakeTheirTurnsAndStartsPointForPoint)
{
    // Every point in order, doubled (the midpoints are half-integers), for
    // shapes with runs, both turns and both kinds of corner contact: a walk
    // that turns the other way at a checkerboard square, starts on another
    // edge or stops early moves the points.
    struct Case
    {
        const char* name;
        std::vector<std::pair<int, int>> set;
        std::vector<std::string> outlines;
    };
    // The L starts at 7,6, which is (3.5,3), after the edge at (3,2.5) that is left out. Its
    // twelve edges give twelve points, with 7,6 repeated at the end.
    const std::vector<Case> cases {
        {"L", {{3, 3}, {3, 4}, {3, 5}, {4, 5}, {5, 5}}, {"7,6 5,6 5,8 5,10 6,11 8,11 10,11 11,10 10,9 8,9 7,8 7,6"}},
        {"set pixels touching at a corner", {{4, 4}, {5, 5}, {3, 5}},
            {"9,8 7,8 6,9 5,10 6,11 7,10 8,9 9,10 10,11 11,10 10,9 9,8"}},
        {"two holes meeting at a corner",
            {{3, 3}, {4, 3}, {5, 3}, {6, 3}, {3, 4}, {5, 4}, {6, 4}, {3, 5}, {4, 5}, {6, 5}, {3, 6}, {4, 6}, {5, 6},
                {6, 6}},
            {"8,5 5,6 5,8 5,10 5,12 6,13 8,13 10,13 12,13 13,12 13,10 13,8 13,6 12,5 10,5 8,5", "9,8 7,8 8,9 9,8",
                "11,10 9,10 10,11 11,10"}},
        {"ring with a notch", {{3, 3}, {4, 3}, {5, 3}, {3, 4}, {5, 4}, {3, 5}, {5, 5}, {6, 5}, {4, 6}},
            {"8,5 5,6 5,8 5,10 6,11 7,12 8,13 9,12 10,11 12,11 13,10 12,9 11,8 11,6 10,5 8,5",
                "9,8 7,8 7,10 8,11 9,10 9,8"}},
    };
    for (const Case& c : cases) {
        BM_PixelMap1 map = Bitmap(12, 12, c.set);
        std::vector<std::string> traced;
        for (const Tracer::Outline& o : TraceWhole(map)) {
            std::string text;
            // Points lie on halves, so 3.5 becomes exactly 7 and the int conversion drops nothing.
            for (const GR_Point2d& p : Points(o.m_path))
                text += (text.empty() ? "" : " ") + std::to_string(int(p.m_x * 2)) + ","
                    + std::to_string(int(p.m_y * 2));
            traced.push_back(text);
        }
        EXPECT_EQ(traced, c.outlines) << c.name;
    }
}

TEST(Bitmap2Vector, EdgeSearchTakesTheSameStartsWithAndWithoutAvx2)
{
    // Rows of 32 bytes and more take the AVX2 search where the processor
    // has it: the plain search's outlines, in its order, point for point.
    // Rectangles at every bit offset, under, at and over 32 bytes wide,
    // ending at the row's end (its last 32 bytes read again) or inside it,
    // over noise, sparse dots and discs (runs of set bytes, clear first
    // bytes with set pixels below them).
    struct Case
    {
        const char* name;
        UT_Rect rect;
    };
    const std::vector<Case> cases {
        {"whole bitmap", UT_Rect(0, 0, 299, 59)},
        {"to the row's end", UT_Rect(101, 3, 299, 50)},
        {"inside the row", UT_Rect(13, 1, 270, 58)},
        {"32 bytes", UT_Rect(16, 0, 16 + 256 + 3, 40)},
        {"33 bytes", UT_Rect(7, 5, 7 + 264 + 3, 45)},
        {"narrow", UT_Rect(42, 2, 61, 57)},
        {"one byte", UT_Rect(100, 0, 103, 59)},
    };
    // The switch is shared by all tracers of this type, so its value is kept here to be put back.
    // Without AVX2 both passes run the plain search and agree trivially.
    const bool hadAvx2 = Tracer::UsesAvx2();
    std::mt19937 random(11);
    for (const Case& c : cases)
        for (int art = 0; art < 3; ++art)
            for (int shift = 0; shift < 8; ++shift) {
                std::vector<std::pair<int, int>> set;
                for (unsigned y = 0; y < 60; ++y)
                    for (unsigned x = 0; x < 300; ++x) {
                        bool ink = false;
                        if (art == 0)
                            ink = random() % 2 != 0;
                        else if (art == 1)
                            ink = random() % 40 == 0;
                        else
                            for (int k = 0; k < 4 && !ink; ++k) {
                                const int dx = int(x) - (30 + 75 * k + shift);
                                const int dy = int(y) - (20 + 7 * k);
                                ink = dx * dx + dy * dy <= 150 + 60 * k;
                            }
                        if (ink)
                            set.emplace_back(int(x), int(y));
                    }
                UT_Rect rect = c.rect;
                // Moves the left side through the eight bit offsets of a byte. The limit matters
                // for the rectangle from 100 to 103, which would turn inside out from shift 4 on.
                rect.left = std::min(rect.left + shift, rect.right);
                std::vector<Outlines> traced;
                for (const bool avx2 : {false, true}) {
                    Tracer::SetUseAvx2(avx2 && hadAvx2);
                    // A fresh bitmap and work map for each pass, so the first cannot influence the
                    // second.
                    BM_PixelMap1 copy = Bitmap(300, 60, set);
                    BM_PixelMap<BM_Pixel2> work(300, 60, {true, true});
                    Tracer(copy, work, rect).VectorizeOutlines(traced.emplace_back());
                }
                // Put back before the assertions, since a failing ASSERT leaves the test at once
                // and would pass the setting on to later tests.
                Tracer::SetUseAvx2(hadAvx2);
                const std::string where
                    = std::string(c.name) + ", art " + std::to_string(art) + ", shift " + std::to_string(shift);
                ASSERT_EQ(traced[0].size(), traced[1].size()) << where;
                // Two empty results would also compare equal, so emptiness is ruled out
                // separately.
                EXPECT_FALSE(traced[0].empty()) << where;
                for (std::size_t i = 0; i < traced[0].size(); ++i)
                    ASSERT_EQ(Points(traced[1][i].m_path), Points(traced[0][i].m_path)) << where << ", outline " << i;
            }
}

TEST(Bitmap2Vector, SharedWorkMapTracesEachRectangleAsAFreshOneDoes)
{
    // One work map for several traces, as the brush keeps it: what a trace
    // of another rectangle left in it (above, below, overlapping) must not
    // change the outlines.
    const std::vector<std::pair<int, int>> blob {{4, 0}, {5, 0}, {4, 1}, {6, 2}, {5, 3}};
    BM_PixelMap<BM_Pixel2> shared(40, 40, {true, true});
    // The first rectangle repeats, the third lies above it, the fourth overlaps the first and the
    // fifth overlaps the third.
    const UT_Rect rects[] = {UT_Rect(2, 20, 12, 30), UT_Rect(2, 20, 12, 30), UT_Rect(2, 1, 12, 9),
        UT_Rect(2, 22, 12, 34), UT_Rect(3, 5, 9, 12)};
    for (const UT_Rect& rect : rects) {
        std::vector<std::pair<int, int>> set;
        // The blob is placed relative to the rectangle, so each trace has the same shape to find:
        // (4,0) goes to (6,20) in the first.
        for (auto [x, y] : blob)
            set.emplace_back(x + rect.left, y + rect.top);
        BM_PixelMap1 map = Bitmap(40, 40, set);
        BM_PixelMap1 copy = Bitmap(40, 40, set);
        Outlines reused;
        Tracer(map, shared, rect).VectorizeOutlines(reused);
        // Reference result: same pixels, but a work map no trace has used.
        BM_PixelMap<BM_Pixel2> fresh(40, 40, {true, true});
        Outlines expected;
        Tracer(copy, fresh, rect).VectorizeOutlines(expected);
        ASSERT_EQ(reused.size(), expected.size()) << rect.top;
        ASSERT_FALSE(expected.empty()) << rect.top;
        for (std::size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(reused[i].m_path, expected[i].m_path) << rect.top << " outline " << i;
    }
}

TEST(Bitmap2Vector, BoundaryLongerThanAPathComesAsChainedPieces)
{
    // A comb: 160 teeth of height 290 joined by a top bar, one boundary of
    // about 93,000 edges.
    BM_PixelMap1 map(330, 300, kKept);
    for (unsigned x = 4; x < 325; ++x)
        map.SetPixelAt(x, 4, BM_Pixel1 {1});
    // Only every second column has a tooth, so the gaps stay open and each tooth adds two sides of
    // 290 edges, which takes the boundary past the 65535 points one path can hold.
    for (unsigned x = 4; x < 325; x += 2)
        for (unsigned y = 5; y < 295; ++y)
            map.SetPixelAt(x, y, BM_Pixel1 {1});
    const int64_t edges = CountBoundaryEdges(map);
    const Outlines outlines = TraceWhole(map);
    ASSERT_EQ(outlines.size(), 2u);
    const GR_BezierPath2d& a = outlines[0].m_path;
    const GR_BezierPath2d& b = outlines[1].m_path;
    // The first piece is filled to the limit, and the second starts at its last point and ends at
    // its first, so the two chained form one closed boundary.
    EXPECT_EQ(a.GetNumPoints(), GR_BezierPath2d::MaxPoints);
    EXPECT_EQ(a.GetToPoint(), b.GetFromPoint());
    EXPECT_EQ(b.GetToPoint(), a.GetFromPoint());
    // The joint is in both pieces, hence the minus one; the rest is one point per edge, as for an
    // outline in one piece.
    EXPECT_EQ(int64_t(a.GetNumPoints()) + b.GetNumPoints() - 1, edges);
    EXPECT_EQ(outlines[1].m_value1, outlines[0].m_value1);
}

TEST(Bitmap2Vector, RefusesBitmapsWhoseCoordinatesWouldOverflow)
{
    // One pixel over the limit on one side is enough, and a single row keeps the bitmap small.
    BM_PixelMap1 map(Tracer::kMaxSide + 1, 1, kKept);
    BM_PixelMap2 work(BM_PixelMap2::OwnerPersData {true, true});
    Outlines outlines;
    // The rectangle is small, so it is the size of the bitmap that is refused. Creating the tracer
    // and tracing stand in one expression, so either may throw.
    EXPECT_THROW(Tracer(map, work, UT_Rect(0, 0, 10, 0)).VectorizeOutlines(outlines), std::length_error);
}

} // namespace
