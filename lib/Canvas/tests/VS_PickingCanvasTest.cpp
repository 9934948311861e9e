#include "VS_PickingCanvas.h"
#include "VS_CanvasObj.h"
#include "VS_ScanConvert.h"
#include "VS_VectorizationCanvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using Pixels = std::set<std::pair<int, int>>;

constexpr VS_RGBA kRed(200, 10, 20, 255);
constexpr VS_RGBA kBlue(5, 6, 250, 255);

// The projection that makes world coordinates a square canvas's pixel
// coordinates, row 0 at the top.
VS_Matrix PixelProjection(int size)
{
    VS_Matrix p = VS_Matrix::CreateIdentity();
    p.Scale(2.0f / float(size), -2.0f / float(size), 1.0f);
    p.Translate(-1.0f, 1.0f, 0.0f);
    return p;
}

// A picking canvas whose world coordinates are its pixel coordinates (row 0
// at the top). Its size is a power of two so that the way to the pixels
// and back is exact.
class PickingCanvasTest : public ::testing::Test
{
protected:
    static constexpr int kSize = 32;

    PickingCanvasTest()
        : canvas(kSize, kSize, false)
    {
        canvas.SetProjectionMatrixImpl(PixelProjection(kSize));
        canvas.BeginDraw(true, true, false);
    }

    void Draw(unsigned kind, std::vector<VS_Vector> v, VS_RGBA colour = kRed)
    {
        canvas.SetArray(v.data(), v.size(), colour);
        canvas.RenderVertices(kind, unsigned(v.size()), 0, nullptr, nullptr);
    }

    Pixels Covered(VS_RGBA colour = kRed)
    {
        Pixels out;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                if (canvas.GetPixel(x, y) == colour)
                    out.insert({x, y});
        return out;
    }

    static Pixels Rect(int x0, int x1, int y0, int y1)
    {
        Pixels out;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                out.insert({x, y});
        return out;
    }

    VS_PickingCanvas canvas;
};

TEST_F(PickingCanvasTest, TrianglesCoverHalfOpenRowsOfClippedSpans)
{
    struct Case
    {
        const char* name;
        std::vector<VS_Vector> corners;
        // Rows expected: each row's first and last column, -1 for none.
        std::vector<std::pair<int, int>> rows;
    };
    const std::vector<Case> cases = {
        // Row 10, the bottom corner's row, is not drawn.
        {"corner at origin", {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}},
            {{0, 10}, {0, 8}, {0, 8}, {0, 6}, {0, 6}, {0, 4}, {0, 4}, {0, 2}, {0, 2}, {0, 0}, {-1, -1}}},
        // The top corner is above the image: the edges start at row 0 moved
        // by half their run, rounded half up.
        {"clipped at the top", {{5, -10, 0}, {0, 10, 0}, {10, 10, 0}}, {{3, 8}}},
        // A span from column -3 to 4 draws columns 0 to 4.
        {"clipped at the left", {{-3, 0, 0}, {-3, 2, 0}, {4, 0, 0}}, {{0, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        canvas.BeginDraw(true, true, false);
        Draw(VS_CanvasObjBuilder::kTriangleList, c.corners);
        const Pixels got = Covered();
        for (size_t y = 0; y < c.rows.size(); ++y) {
            Pixels row;
            for (const auto& p : got)
                if (p.second == int(y))
                    row.insert(p);
            const auto [first, last] = c.rows[y];
            if (first < 0)
                EXPECT_TRUE(row.empty()) << "row " << y;
            else
                EXPECT_EQ(row, Rect(first, last, int(y), int(y))) << "row " << y;
        }
    }
}

TEST_F(PickingCanvasTest, LinesArePixelWalksWithBothEnds)
{
    Draw(VS_CanvasObjBuilder::kLineList, {{5, 2, 0}, {0, 0, 0}});
    EXPECT_EQ(Covered(), (Pixels {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}));

    canvas.BeginDraw(true, true, false);
    Draw(VS_CanvasObjBuilder::kPolyline, {{30, -3, 0}, {30, 2, 0}, {33, 2, 0}});
    EXPECT_EQ(Covered(), (Pixels {{30, 0}, {30, 1}, {30, 2}, {31, 2}}));
}

TEST_F(PickingCanvasTest, PointsFillSquaresOfTheirSize)
{
    const VS_Vector p(5, 5, 0);
    canvas.SetPointSizeImpl(1.5f);
    canvas.Points(1, 0, &p, nullptr);
    EXPECT_TRUE(Covered().empty());

    canvas.SetPointSizeImpl(3.0f);
    canvas.Points(1, 1, &p, &kRed);
    EXPECT_EQ(Covered(), Rect(4, 6, 4, 5));
}

TEST_F(PickingCanvasTest, PixelsReadBackAsWrittenAndBlackOutside)
{
    EXPECT_EQ(canvas.GetPixel(3, 3), VS_RGBA(0, 0, 0, 0));
    EXPECT_EQ(canvas.GetPixel(kSize, 3), VS_RGBA(0, 0, 0, 255));
    EXPECT_EQ(canvas.GetPixel(3, kSize), VS_RGBA(0, 0, 0, 255));

    // One colour per primitive: its first vertex's.
    const std::vector<VS_Vector> v = {{0, 0, 0}, {8, 0, 0}, {0, 8, 0}};
    const VS_RGBA colours[3] = {kBlue, kRed, kRed};
    canvas.SetArrays(v.data(), colours);
    canvas.RenderVertices(VS_CanvasObjBuilder::kTriangleFan, 3, 0, nullptr, nullptr);
    EXPECT_TRUE(Covered(kRed).empty());
    EXPECT_EQ(Covered(kBlue).size(), 40u);

    VS_PickingCanvas swapped(4, 4, true);
    swapped.BeginDraw(true, true, false);
    const std::vector<VS_Vector> all = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    swapped.SetArray(all.data(), all.size(), kRed);
    swapped.RenderVertices(VS_CanvasObjBuilder::kTriangleFan, 4, 0, nullptr, nullptr);
    EXPECT_EQ(swapped.GetPixel(1, 1), SwapColor(kRed));
}

TEST_F(PickingCanvasTest, StencilLevelsClipAndFlatten)
{
    const std::vector<VS_Vector> mask = {{0, 0, 0}, {16, 0, 0}, {16, 32, 0}, {0, 32, 0}};
    const std::vector<VS_Vector> all = {{0, 0, 0}, {32, 0, 0}, {32, 32, 0}, {0, 32, 0}};

    // A mask-only level draws nothing while it is built and clips afterwards.
    canvas.BeginStencil(true, nullptr, VS_Vector(), VS_Vector());
    Draw(VS_CanvasObjBuilder::kTriangleFan, mask, kBlue);
    EXPECT_TRUE(Covered(kBlue).empty());
    canvas.EndStencil();
    Draw(VS_CanvasObjBuilder::kTriangleFan, all);
    EXPECT_EQ(Covered(), Rect(0, 16, 0, 31));

    // A flatten group inside it: every pixel once, in the first colour.
    canvas.BeginDraw(true, true, false);
    canvas.BeginStencil(false, nullptr, VS_Vector(), VS_Vector());
    Draw(VS_CanvasObjBuilder::kTriangleFan, {{0, 0, 0}, {8, 0, 0}, {8, 8, 0}, {0, 8, 0}}, kBlue);
    Draw(VS_CanvasObjBuilder::kTriangleFan, all);
    canvas.EndStencil();
    canvas.ClearStencil();
    EXPECT_EQ(Covered(kBlue), Rect(0, 8, 0, 7));
    EXPECT_EQ(Covered().size(), Rect(0, 16, 0, 31).size() - Rect(0, 8, 0, 7).size());

    // Closing the mask draws unclipped again.
    canvas.ClearStencil();
    Draw(VS_CanvasObjBuilder::kTriangleFan, all);
    EXPECT_EQ(Covered().size(), size_t(kSize * kSize));
    EXPECT_EQ(canvas.GetStencilDepth(), 0u);
}

TEST_F(PickingCanvasTest, NinthNestedLevelDrawsNothing)
{
    const std::vector<VS_Vector> all = {{0, 0, 0}, {32, 0, 0}, {32, 32, 0}, {0, 32, 0}};
    for (int level = 0; level < 8; ++level) {
        canvas.BeginStencil(true, nullptr, VS_Vector(), VS_Vector());
        Draw(VS_CanvasObjBuilder::kTriangleFan, {{0, 0, 0}, {float(24 - level), 0, 0}, {0, 24, 0}});
        canvas.EndStencil();
    }
    canvas.BeginStencil(false, nullptr, VS_Vector(), VS_Vector());
    Draw(VS_CanvasObjBuilder::kTriangleFan, all);
    canvas.EndStencil();
    Draw(VS_CanvasObjBuilder::kTriangleFan, all);
    EXPECT_TRUE(Covered().empty());
    canvas.ClearStencil();

    // Back under eight levels: clipped by all of them, the innermost the
    // smallest.
    Draw(VS_CanvasObjBuilder::kTriangleFan, all);
    const Pixels inner = Covered();
    for (int level = 0; level < 8; ++level)
        canvas.ClearStencil();
    canvas.BeginDraw(true, true, false);
    Draw(VS_CanvasObjBuilder::kTriangleFan, {{0, 0, 0}, {17, 0, 0}, {0, 24, 0}});
    EXPECT_EQ(inner, Covered());
}

// A scene of overlapping fans, thin and off-image triangles, lines, points
// and a stencil mask, drawn the same way into any frame.
void DrawOverlappingScene(VS_PickingCanvas& canvas)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coordinate(-12.0f, 44.0f);
    std::vector<VS_Vector> v;
    const auto draw = [&](unsigned kind, VS_RGBA colour) {
        canvas.SetArray(v.data(), v.size(), colour);
        canvas.RenderVertices(kind, unsigned(v.size()), 0, nullptr, nullptr);
    };
    for (int i = 0; i < 40; ++i) {
        v = {{coordinate(random), coordinate(random), 0}, {coordinate(random), coordinate(random), 0},
            {coordinate(random), coordinate(random), 0}};
        draw(VS_CanvasObjBuilder::kTriangleList, VS_RGBA(uint8_t(i + 1), 0, 0, 255));
    }
    for (int i = 0; i < 20; ++i) {
        v = {{coordinate(random), coordinate(random), 0}, {coordinate(random), coordinate(random), 0},
            {coordinate(random), coordinate(random), 0}};
        draw(VS_CanvasObjBuilder::kPolyline, VS_RGBA(0, uint8_t(i + 1), 0, 255));
    }
    canvas.BeginStencil(true, nullptr, VS_Vector(), VS_Vector());
    v = {{3, 3, 0}, {29, 9, 0}, {20, 30, 0}};
    draw(VS_CanvasObjBuilder::kTriangleFan, kBlue);
    canvas.EndStencil();
    v = {{-5, -5, 0}, {40, -5, 0}, {40, 40, 0}, {-5, 40, 0}};
    draw(VS_CanvasObjBuilder::kTriangleFan, kBlue);
    canvas.ClearStencil();
    const VS_Vector points[2] = {{10, 20, 0}, {31, 0, 0}};
    canvas.SetPointSizeImpl(4.0f);
    canvas.Points(2, 0, points, nullptr);
}

TEST_F(PickingCanvasTest, DrawAreaHoldsWhatTheWholeFrameHoldsThere)
{
    DrawOverlappingScene(canvas);
    std::vector<VS_RGBA> whole;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            whole.push_back(canvas.GetPixel(x, y));

    struct Case
    {
        int left, top, right, bottom; // half-open
    };
    const std::vector<Case> cases = {
        {10, 10, 21, 21}, // a press at (15, 15) and its 5 rings
        {0, 0, 11, 11}, // at the top-left corner
        {-5, -5, 6, 6}, // partly above and left of the image
        {27, 27, 38, 38}, // partly below and right of it
        {15, 15, 16, 16}, // the pixel alone
        {20, 0, 31, 5}, // along the top edge
        {3, 12, 4, 30}, // one column
        {40, 40, 50, 50}, // wholly outside
        {12, 12, 12, 20}, // empty
    };
    for (const Case& c : cases) {
        // A whole frame of another scene first: the area's clear and
        // stencil level must not let it show through.
        canvas.SetWholeDrawArea();
        canvas.BeginDraw(true, true, false);
        Draw(VS_CanvasObjBuilder::kTriangleFan, {{0, 0, 0}, {32, 0, 0}, {32, 32, 0}, {0, 32, 0}});
        canvas.BeginStencil(true, nullptr, VS_Vector(), VS_Vector());
        Draw(VS_CanvasObjBuilder::kTriangleFan, {{0, 0, 0}, {32, 0, 0}, {32, 32, 0}, {0, 32, 0}});
        canvas.EndStencil();
        canvas.ClearStencil();

        canvas.SetDrawArea(c.left, c.top, c.right, c.bottom);
        canvas.BeginDraw(true, true, false);
        DrawOverlappingScene(canvas);
        int differing = 0, shownOutside = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                const bool inside = x >= c.left && x < c.right && y >= c.top && y < c.bottom;
                const VS_RGBA pixel = canvas.GetPixel(x, y);
                if (inside)
                    differing += pixel != whole[size_t(y * kSize + x)];
                else
                    shownOutside += pixel != VS_RGBA(0, 0, 0, 255);
            }
        EXPECT_EQ(differing, 0) << c.left << "," << c.top << " - " << c.right << "," << c.bottom;
        EXPECT_EQ(shownOutside, 0) << c.left << "," << c.top << " - " << c.right << "," << c.bottom;
    }

    // A new image size gives back the whole image.
    canvas.SetDrawArea(1, 1, 2, 2);
    canvas.Create(kSize, kSize, 0);
    canvas.BeginDraw(true, true, false);
    DrawOverlappingScene(canvas);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            ASSERT_EQ(canvas.GetPixel(x, y), whole[size_t(y * kSize + x)]) << x << "," << y;
}

TEST_F(PickingCanvasTest, DamagedGeometryStaysInsideTheImage)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Draw(VS_CanvasObjBuilder::kTriangleList, {{nan, 0, 0}, {10, 0, 0}, {0, 10, 0}});
    Draw(VS_CanvasObjBuilder::kPolyline, {{0, 0, 0}, {nan, nan, 0}, {0, 4, 0}});
    EXPECT_TRUE(Covered().empty());
    // Infinities become no number through the matrices.
    Draw(VS_CanvasObjBuilder::kTriangleList, {{-inf, 0, 0}, {inf, 0, 0}, {0, inf, 0}});
    EXPECT_TRUE(Covered().empty());
    Draw(VS_CanvasObjBuilder::kTriangleList, {{-1e30f, -1e30f, 0}, {1e30f, -1e30f, 0}, {0, 1e30f, 0}});
    EXPECT_EQ(Covered().size(), size_t(kSize * kSize));
    canvas.BeginDraw(true, true, false);
    Draw(VS_CanvasObjBuilder::kLineList, {{-1e30f, 3, 0}, {1e30f, 3, 0}});
    EXPECT_EQ(Covered(), Rect(0, kSize - 1, 3, 3));
    canvas.Create(0, 0, 0);
    Draw(VS_CanvasObjBuilder::kTriangleList, {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}});
    EXPECT_EQ(canvas.GetPixel(0, 0), VS_RGBA(0, 0, 0, 255));
}

// A vectorisation canvas of 32 by 8 pixels whose world is its pixels.
class VectorizationCanvasTest : public ::testing::Test
{
protected:
    VectorizationCanvasTest()
        : canvas(32, 8)
    {
        canvas.BeginDraw(true, true, false);
    }

    void Draw(unsigned kind, std::vector<VS_Vector> v)
    {
        canvas.SetArray(v.data(), v.size(), VS_RGBA());
        canvas.RenderVertices(kind, unsigned(v.size()), 0, nullptr, nullptr);
    }

    // The span of columns a to b in row 0, drawn as a one-row fan.
    void Span(float a, float b) { Draw(VS_CanvasObjBuilder::kTriangleFan, {{a, 0, 0}, {a, 1, 0}, {b, 0, 0}}); }

    std::string Row(int y)
    {
        const BM_PixelMap<BM_Pixel1>* mask = canvas.GetBitmap();
        const unsigned char* bits = mask->GetBufferStart() + size_t(y) * mask->GetBytesPerRow();
        std::string out;
        for (int i = 0; i < 4; ++i) {
            char b[4];
            std::snprintf(b, sizeof b, "%02X", bits[i]);
            out += b;
        }
        return out;
    }

    VS_VectorizationCanvas canvas;
};

TEST_F(VectorizationCanvasTest, SpansSetBitsBytewise)
{
    struct Case
    {
        float a, b;
        const char* bytes;
    };
    const Case cases[] = {
        {3, 12, "1FF80000"},
        {12, 3, "1FF80000"},
        {8, 15, "00FF0000"},
        {-5, 4, "F8000000"},
        {5, 6, "06000000"},
        {0, 31, "FFFFFFFF"},
        {9, 40, "007FFFFF"},
        {7, 16, "01FF8000"},
        {-9, -1, "00000000"},
        {32, 40, "00000000"},
    };
    for (const Case& c : cases) {
        canvas.BeginDraw(true, true, false);
        Span(c.a, c.b);
        EXPECT_EQ(Row(0), c.bytes) << c.a << ".." << c.b;
        EXPECT_EQ(Row(1), "00000000");
    }
}

TEST_F(VectorizationCanvasTest, ClearingAndKinds)
{
    Span(0, 7);
    canvas.BeginDraw(true, false, false);
    EXPECT_EQ(Row(0), "FF000000");
    Draw(VS_CanvasObjBuilder::kTriangleList, {{0, 2, 0}, {9, 2, 0}, {0, 6, 0}});
    Draw(VS_CanvasObjBuilder::kLineList, {{0, 3, 0}, {9, 3, 0}});
    Draw(VS_CanvasObjBuilder::kTriangleFan, {{0, 2, 0}, {9, 2, 0}});
    for (int y = 1; y < 8; ++y)
        EXPECT_EQ(Row(y), "00000000") << y;
    Draw(VS_CanvasObjBuilder::kPolyline, {{0, 3, 0}, {9, 3, 0}});
    EXPECT_EQ(Row(3), "FFC00000");
    EXPECT_EQ(canvas.GetPixel(9, 3), VS_RGBA(1, 1, 1, 255));
    EXPECT_EQ(canvas.GetPixel(10, 3), VS_RGBA(0, 0, 0, 255));
    EXPECT_EQ(canvas.GetPixel(9, 8), VS_RGBA(0, 0, 0, 255));
    canvas.BeginDraw(true, true, false);
    for (int y = 0; y < 8; ++y)
        EXPECT_EQ(Row(y), "00000000") << y;
}

// A clear empties only what was drawn since the last one: every drawing
// between two clears, wherever it lies, must be gone after the second.
TEST_F(VectorizationCanvasTest, ClearEmptiesEverythingDrawnSinceTheLastClear)
{
    using Shape = std::pair<unsigned, std::vector<VS_Vector>>;
    constexpr unsigned kFan = VS_CanvasObjBuilder::kTriangleFan;
    constexpr unsigned kLine = VS_CanvasObjBuilder::kPolyline;
    const std::vector<std::vector<Shape>> rounds = {
        {{kFan, {{0, 0, 0}, {3, 0, 0}, {0, 3, 0}}}, {kFan, {{31, 7, 0}, {24, 7, 0}, {31, 2, 0}}}},
        {{kLine, {{-5, 4, 0}, {40, 4, 0}}}, {kLine, {{30, -3, 0}, {30, 12, 0}}}},
        {{kFan, {{-1e9f, -3e9f, 0}, {1e9f, -3e9f, 0}, {0, 3e9f, 0}}}},
        {{kFan, {{9, 1, 0}, {17, 1, 0}, {9, 6, 0}}}, {kLine, {{0, 7, 0}, {31, 0, 0}}}},
    };
    for (std::size_t r = 0; r < rounds.size(); ++r) {
        for (const Shape& shape : rounds[r])
            Draw(shape.first, shape.second);
        bool drew = false;
        for (int y = 0; y < 8; ++y)
            drew = drew || Row(y) != "00000000";
        EXPECT_TRUE(drew) << "round " << r;
        canvas.BeginDraw(true, true, false);
        for (int y = 0; y < 8; ++y)
            for (unsigned x = 0; x < 32; ++x)
                ASSERT_EQ(canvas.GetPixel(x, unsigned(y)), VS_RGBA(0, 0, 0, 255))
                    << "round " << r << " at " << x << "," << y;
    }
}

TEST_F(VectorizationCanvasTest, HugeRowsEndAtTheMask)
{
    Draw(VS_CanvasObjBuilder::kTriangleFan, {{-1e9f, -3e9f, 0}, {1e9f, -3e9f, 0}, {0, 3e9f, 0}});
    for (int y = 0; y < 8; ++y)
        EXPECT_EQ(Row(y), "FFFFFFFF") << y;
}

// Inside the image both software canvases follow one set of integer rules:
// what the picking canvas colours, the vectorisation canvas sets.
TEST(SoftwareCanvases, AgreeOnFansAndPolylines)
{
    constexpr int kSize = 64;
    VS_PickingCanvas picking(kSize, kSize, false);
    picking.SetProjectionMatrixImpl(PixelProjection(kSize));
    VS_VectorizationCanvas mask(kSize, kSize);
    std::mt19937 random(7);
    std::uniform_int_distribution<int> coordinate(0, kSize - 1);
    for (int round = 0; round < 40; ++round) {
        picking.BeginDraw(true, true, false);
        mask.BeginDraw(true, true, false);
        std::vector<VS_Vector> v;
        for (int i = 0; i < 5; ++i)
            v.emplace_back(float(coordinate(random)), float(coordinate(random)), 0.0f);
        const unsigned kind = round % 2 ? VS_CanvasObjBuilder::kPolyline : VS_CanvasObjBuilder::kTriangleFan;
        picking.SetArray(v.data(), v.size(), kRed);
        picking.RenderVertices(kind, unsigned(v.size()), 0, nullptr, nullptr);
        mask.SetArray(v.data(), v.size(), kRed);
        mask.RenderVertices(kind, unsigned(v.size()), 0, nullptr, nullptr);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                ASSERT_EQ(picking.GetPixel(x, y) == kRed, mask.GetPixel(x, y).m_red == 1)
                    << "round " << round << " at " << x << "," << y;
    }
}

} // namespace

namespace {

// The triangle rules written the plain way, a row at a time: edges join the
// two slots on their first row in slot order, leave on their end row, and
// step by dividing the error. The scan converter runs rows in batches and
// steps without dividing; it must hand out the very same spans.
struct ReferenceEdge
{
    int32_t endRow = 0, x = 0, startRow = 0, dx = 0, dy = -1, error = 0;
    void Step()
    {
        error += std::abs(dx);
        if (error > dy) {
            const int32_t move = error / dy;
            x += dx < 0 ? -move : move;
            error %= dy;
        }
    }
};

using Span = std::tuple<int32_t, int32_t, int32_t>;

std::vector<Span> ReferenceTriangle(
    VS_ScanConvert::Point a, VS_ScanConvert::Point b, VS_ScanConvert::Point c, int32_t height, bool clipTop)
{
    ReferenceEdge edges[3];
    int32_t lowest = INT32_MAX, highest = INT32_MIN;
    const auto insert = [&](VS_ScanConvert::Point p, VS_ScanConvert::Point q) {
        if (p.y == q.y)
            return;
        if (p.y > q.y)
            std::swap(p, q);
        if (clipTop) {
            if (q.y < 0)
                return;
            if (p.y < 0) {
                const double t = double(p.y) / double(p.y - q.y);
                p.x += int32_t(std::floor(t * double(q.x - p.x) + 0.5));
                p.y = 0;
                if (p.y == q.y)
                    return;
            }
        }
        for (ReferenceEdge& e : edges)
            if (e.dy < 0) {
                e = {q.y, p.x, p.y, q.x - p.x, q.y - p.y, q.y - p.y};
                lowest = std::min(lowest, e.startRow);
                highest = std::max(highest, e.endRow);
                return;
            }
    };
    insert(a, b);
    insert(b, c);
    insert(c, a);
    std::vector<Span> out;
    if (highest < 0 || lowest >= height)
        return out;
    ReferenceEdge* active[2] = {nullptr, nullptr};
    for (int32_t y = clipTop ? std::max(lowest, 0) : lowest; y < highest && y < height;) {
        for (ReferenceEdge& e : edges)
            if (e.dy >= 0 && e.startRow == y) {
                if (!active[0])
                    active[0] = &e;
                else if (!active[1])
                    active[1] = &e;
            }
        if (active[0])
            out.emplace_back(y, active[0]->x, active[1] ? active[1]->x : active[0]->x);
        ++y;
        if (active[1] && active[1]->endRow == y)
            active[1] = nullptr;
        if (active[0] && active[0]->endRow == y) {
            active[0] = active[1];
            active[1] = nullptr;
        }
        for (ReferenceEdge* e : active)
            if (e)
                e->Step();
    }
    return out;
}

// The pixels of a fan's triangles filled one by one, by the plain rules.
void ReferenceFan(const std::vector<VS_Vector>& v, int width, int height, std::vector<std::vector<bool>>& pixels)
{
    VS_ScanConvert::Point p[3];
    for (size_t i = 2; i < v.size(); ++i) {
        if (!VS_ScanConvert::ToPixel(v[0], p[0]) || !VS_ScanConvert::ToPixel(v[i - 1], p[1])
            || !VS_ScanConvert::ToPixel(v[i], p[2]))
            continue;
        const bool farAbove = std::min({p[0].y, p[1].y, p[2].y}) < -VS_ScanConvert::kExactMargin;
        for (const auto& [y, x0, x1] : ReferenceTriangle(p[0], p[1], p[2], height, farAbove)) {
            if (y < 0)
                continue;
            for (int32_t x = std::max(std::min(x0, x1), 0); x <= std::min(std::max(x0, x1), width - 1); ++x)
                pixels[y][x] = true;
        }
    }
}

} // namespace

TEST(ScanConvert, TrianglesGiveTheSpansOfTheRowByRowRules)
{
    std::mt19937 random(23);
    // Small boxes give shared rows, horizontal and vertical edges and
    // slivers; the wide ones steep and shallow edges and rows above the top.
    const std::pair<int32_t, int> ranges[] = {{4, 3000}, {40, 3000}, {3000, 300}, {200000, 10}};
    VS_ScanConvert::EdgeTable table;
    for (const auto& [range, rounds] : ranges) {
        std::uniform_int_distribution<int32_t> coordinate(-range / 4, range);
        for (int round = 0; round < rounds; ++round) {
            VS_ScanConvert::Point p[3];
            for (auto& v : p)
                v = {coordinate(random), coordinate(random)};
            const int32_t height = round % 3 == 0 ? range / 2 + 1 : range + 1;
            for (bool clipTop : {false, true}) {
                std::vector<Span> spans;
                VS_ScanConvert::Triangle(table, p[0], p[1], p[2], height, clipTop,
                    [&](int32_t y, int32_t x0, int32_t x1) { spans.emplace_back(y, x0, x1); });
                ASSERT_EQ(spans, ReferenceTriangle(p[0], p[1], p[2], height, clipTop))
                    << "range " << range << " round " << round << " clipTop " << clipTop;
            }
        }
    }
}

// Advancing a freshly started edge by k rows leaves the x and error that k
// steps leave: steep, shallow, 45-degree, vertical edges, and rows where
// k |dx| is a multiple of dy.
TEST(ScanConvert, AdvancingAnEdgeEqualsSteppingIt)
{
    std::mt19937 random(7);
    const std::pair<int32_t, int32_t> fixed[] = {{0, 9}, {5, 10}, {-5, 10}, {10, 10}, {-10, 10}, {20, 10}, {-30, 10},
        {1, 1}, {7, 3}, {3, 7}, {1000, 999}, {999, 1000}};
    std::uniform_int_distribution<int32_t> delta(-300, 300), rows(1, 300);
    for (int round = 0; round < 400; ++round) {
        const auto [dx, dy]
            = round < int(std::size(fixed)) ? fixed[round] : std::pair {delta(random), rows(random)};
        VS_ScanConvert::Edge stepped;
        stepped.Start({17, -4}, {17 + dx, -4 + dy});
        for (int32_t k = 0; k <= dy; ++k) {
            VS_ScanConvert::Edge advanced;
            advanced.Start({17, -4}, {17 + dx, -4 + dy});
            advanced.Advance(k);
            ASSERT_EQ(std::pair(advanced.x, advanced.error), std::pair(stepped.x, stepped.error))
                << "dx " << dx << " dy " << dy << " after " << k << " rows";
            stepped.Step();
        }
    }
}

// Spans set exactly their pixels, whichever way they are written: short ones
// a word at a time, long ones and those at the end of the buffer bytewise.
TEST(VectorizationCanvasSpans, SetExactlyTheirPixels)
{
    constexpr int kWidth = 83, kHeight = 5; // rows of 11 bytes
    VS_VectorizationCanvas mask(kWidth, kHeight);
    std::mt19937 random(5);
    std::uniform_int_distribution<int> x(-10, kWidth + 10), y(0, kHeight - 1), count(1, 6);
    for (int round = 0; round < 2000; ++round) {
        mask.BeginDraw(true, true, false);
        std::vector<std::vector<bool>> expected(kHeight, std::vector<bool>(kWidth));
        for (int n = count(random); n > 0; --n) {
            const int a = x(random), b = x(random), row = y(random);
            std::vector<VS_Vector> v {
                {float(a), float(row), 0}, {float(a), float(row + 1), 0}, {float(b), float(row), 0}};
            mask.SetArray(v.data(), v.size(), VS_RGBA());
            mask.RenderVertices(VS_CanvasObjBuilder::kTriangleFan, 3, 0, nullptr, nullptr);
            for (int i = std::max(std::min(a, b), 0); i <= std::min(std::max(a, b), kWidth - 1); ++i)
                expected[row][i] = true;
        }
        for (int r = 0; r < kHeight; ++r)
            for (int i = 0; i < kWidth; ++i)
                ASSERT_EQ(mask.GetPixel(i, r).m_red == 1, expected[r][i])
                    << "round " << round << " at " << i << ", " << r;
    }
}

// A fan sets exactly the pixels of its triangles filled one by one, however
// its spans are gathered: strokes around a centre as the brush makes them,
// fans of scattered points that fold over themselves, rows and columns off
// the mask, corners far above it, repeated points, horizontal edges and
// vertices that are not numbers; several fans into one mask without
// clearing.
TEST(VectorizationCanvasFans, SetThePixelsOfTheirTrianglesOneByOne)
{
    constexpr int kWidth = 203, kHeight = 150;
    VS_VectorizationCanvas mask(kWidth, kHeight);
    std::mt19937 random(31);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const auto scattered = [&](float from, float to) { return from + (to - from) * unit(random); };
    std::vector<std::vector<bool>> expected;
    for (int round = 0; round < 600; ++round) {
        mask.BeginDraw(true, true, false);
        expected.assign(kHeight, std::vector<bool>(kWidth));
        for (int fan = 0; fan < 1 + round % 3; ++fan) {
            std::vector<VS_Vector> v;
            const int points = 3 + int(unit(random) * (round % 4 == 0 ? 12 : 300));
            const float cx = scattered(-60, kWidth + 60), cy = scattered(-60, kHeight + 60);
            v.emplace_back(cx, cy, 0.0f);
            const int shape = round % 5;
            const float radius = scattered(1, 150), wobble = scattered(0, 0.9f), turns = float(1 + round % 3);
            for (int i = 0; i < points; ++i) {
                if (shape == 4) { // scattered points: fans that fold over themselves
                    v.emplace_back(scattered(-80, kWidth + 80), scattered(-80, kHeight + 80), 0.0f);
                    continue;
                }
                const float a = turns * 6.2831853f * float(i) / float(points);
                const float r = radius * (1 + wobble * std::sin(a * 7));
                v.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a), 0.0f);
                if (shape == 1 && i % 7 == 3) // a point repeated or on the centre's row
                    v.push_back(i % 2 ? v.back() : VS_Vector(v.back().m_x, cy, 0.0f));
                if (shape == 2 && i % 11 == 5) // damaged corners
                    v.emplace_back(
                        i % 3 ? std::nanf("") : scattered(-1e5f, 1e5f), -5000.0f - 1e4f * unit(random), 0.0f);
                if (shape == 3 && i % 13 == 2) // far below and to the sides
                    v.emplace_back(scattered(-1e7f, 1e7f), scattered(kHeight, 1e7f), 0.0f);
            }
            if (round % 7 == 0)
                v[0].m_y = std::nanf("");
            mask.SetArray(v.data(), v.size(), VS_RGBA());
            mask.RenderVertices(VS_CanvasObjBuilder::kTriangleFan, unsigned(v.size()), 0, nullptr, nullptr);
            ReferenceFan(v, kWidth, kHeight, expected);
            if (fan + 1 < 1 + round % 3)
                mask.BeginDraw(true, false, false);
        }
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                ASSERT_EQ(mask.GetPixel(x, y).m_red == 1, bool(expected[y][x]))
                    << "round " << round << " at " << x << ", " << y;
    }
}

namespace {

// The brush's capsule from a to b with half-widths ra and rb: the points of
// two circles on 28 directions, each on its own side of the tangents, the
// tangent points between them, starting at direction `start`.
std::vector<VS_Vector> Capsule(double ax, double ay, double bx, double by, double ra, double rb, int start)
{
    constexpr int kDirections = 28;
    const auto at = [](double x, double y, double dx, double dy, double r) {
        return VS_Vector(float(x + dx * r), float(y + dy * r), 0.0f);
    };
    std::vector<VS_Vector> out;
    const double d = std::hypot(bx - ax, by - ay);
    const auto direction = [&](int i) {
        const double a = double(i % kDirections) / kDirections * 2.0 * 3.14159265358979323846;
        return std::pair {std::cos(a), std::sin(a)};
    };
    if (d == 0.0 || d <= std::abs(ra - rb)) {
        const bool onA = ra > rb;
        for (int i = start; i < start + kDirections; ++i) {
            const auto [dx, dy] = direction(i);
            out.push_back(onA ? at(ax, ay, dx, dy, ra) : at(bx, by, dx, dy, rb));
        }
        return out;
    }
    const double ux = (bx - ax) / d, uy = (by - ay) / d;
    const double s = (rb - ra) / d, c = std::sqrt(std::max(0.0, 1.0 - s * s));
    const double t1x = -uy * c - ux * s, t1y = ux * c - uy * s;
    const double t2x = uy * c - ux * s, t2y = -ux * c - uy * s;
    // Angles counter-clockwise from t2: directions up to t1 face b.
    const auto turn = [&](double x, double y) {
        const double a = std::atan2(t2x * y - t2y * x, t2x * x + t2y * y);
        return a < 0 ? a + 2.0 * 3.14159265358979323846 : a;
    };
    const double toT1 = turn(t1x, t1y);
    bool lastOnB = turn(direction(start - 1 + kDirections).first, direction(start - 1 + kDirections).second) <= toT1;
    for (int i = start; i < start + kDirections; ++i) {
        const auto [dx, dy] = direction(i);
        const bool onB = turn(dx, dy) <= toT1;
        if (onB && !lastOnB) {
            out.push_back(at(ax, ay, t2x, t2y, ra));
            out.push_back(at(bx, by, t2x, t2y, rb));
        } else if (!onB && lastOnB) {
            out.push_back(at(bx, by, t1x, t1y, rb));
            out.push_back(at(ax, ay, t1x, t1y, ra));
        }
        out.push_back(onB ? at(bx, by, dx, dy, rb) : at(ax, ay, dx, dy, ra));
        lastOnB = onB;
    }
    return out;
}

// Draws the fan `v` alone into `mask` and holds its pixels to those of its
// triangles filled one by one.
testing::AssertionResult SetsThePixelsOfItsTriangles(
    VS_VectorizationCanvas& mask, const std::vector<VS_Vector>& v, int width, int height)
{
    mask.BeginDraw(true, true, false);
    mask.SetArray(v.data(), v.size(), VS_RGBA());
    mask.RenderVertices(VS_CanvasObjBuilder::kTriangleFan, unsigned(v.size()), 0, nullptr, nullptr);
    std::vector<std::vector<bool>> expected(std::size_t(height), std::vector<bool>(std::size_t(width), false));
    ReferenceFan(v, width, height, expected);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if ((mask.GetPixel(x, y).m_red == 1) != expected[std::size_t(y)][std::size_t(x)])
                return testing::AssertionFailure() << "at " << x << ", " << y;
    return testing::AssertionSuccess();
}

} // namespace

// The brush's capsules and discs set exactly the pixels of their triangles
// filled one by one: their spans come from the outline, and a spoke counts
// only on the rows where it may reach past it, near its ends or along a
// side it runs close to. Each row of the table is drawn at many sub-pixel
// offsets, sizes and first vertices.
TEST(VectorizationCanvasFans, CapsulesSetThePixelsOfTheirTriangles)
{
    constexpr int kWidth = 211, kHeight = 157;
    struct Case
    {
        const char* name;
        double ax, ay, bx, by, ra, rb;
    };
    const Case cases[] = {
        {"one pixel wide, near vertical", 50.3, 10.7, 51.1, 140.2, 1.0, 1.0},
        {"one pixel wide, diagonal", 10.2, 10.9, 180.6, 130.3, 1.0, 1.0},
        {"thin, exactly diagonal", 20.5, 20.5, 120.5, 120.5, 1.6, 1.6},
        {"near horizontal", 5.5, 60.25, 195.75, 61.5, 6.0, 6.0},
        {"on a column", 100.0, 8.0, 100.0, 150.0, 4.0, 4.0},
        {"wide, sub-pixel ends", 40.9, 30.1, 170.3, 120.7, 18.4, 18.4},
        {"tapering", 30.2, 120.6, 160.7, 40.4, 3.0, 21.0},
        {"widening", 160.7, 40.4, 30.2, 120.6, 21.0, 3.0},
        {"short step inside a disc", 100.2, 80.3, 101.1, 80.9, 30.0, 29.0},
        {"disc", 105.5, 78.5, 105.5, 78.5, 40.0, 40.0},
        {"clipped at the top and left", -12.3, -6.8, 60.4, 80.2, 12.0, 12.0},
        {"clipped at the bottom and right", 190.6, 140.2, 230.1, 171.7, 25.0, 25.0},
        {"wider than the mask", -30.0, 78.0, 240.0, 79.0, 90.0, 90.0},
        // Long sides cut by the mask's first or last row, with spokes close
        // to them there.
        {"steep, cut by the top", 60.3, -90.7, 100.1, 120.2, 10.0, 10.0},
        {"steep, cut by the bottom", 80.3, 40.7, 120.1, 250.2, 10.0, 10.0},
    };
    VS_VectorizationCanvas mask(kWidth, kHeight);
    std::mt19937 random(66);
    std::uniform_real_distribution<double> offset(-0.5, 0.5), scale(0.85, 1.15);
    std::uniform_int_distribution<int> start(0, 27);
    for (const Case& c : cases) {
        for (int round = 0; round < 150; ++round) {
            const double k = round == 0 ? 1.0 : scale(random);
            const double ax = c.ax + (round ? offset(random) : 0.0), ay = c.ay + (round ? offset(random) : 0.0);
            const double bx = c.bx + (round ? offset(random) : 0.0), by = c.by + (round ? offset(random) : 0.0);
            const std::vector<VS_Vector> v
                = Capsule(ax, ay, bx, by, std::max(1.0, c.ra * k), std::max(1.0, c.rb * k), round ? start(random) : 0);
            ASSERT_TRUE(SetsThePixelsOfItsTriangles(mask, v, kWidth, kHeight)) << c.name << ", round " << round;
        }
    }
}

// Long capsules at every slope and width, with their first vertex anywhere:
// spokes run close to a side for many rows, moving with it or against it,
// and are skipped only where their pixels cannot pass the side's.
TEST(VectorizationCanvasFans, LongCapsulesAtAnySlopeSetThePixelsOfTheirTriangles)
{
    constexpr int kWidth = 160, kHeight = 300;
    VS_VectorizationCanvas mask(kWidth, kHeight);
    std::mt19937 random(1466);
    std::uniform_real_distribution<double> x(-10.0, 170.0), top(-20.0, 60.0), bottom(240.0, 320.0);
    std::uniform_real_distribution<double> radius(0.6, 9.0), taper(0.8, 1.25);
    std::uniform_int_distribution<int> start(0, 27);
    for (int round = 0; round < 1500; ++round) {
        const double ax = x(random), ay = top(random), bx = x(random), by = bottom(random);
        const double ra = radius(random), rb = std::max(0.6, ra * taper(random));
        const bool downward = round % 2 == 0;
        const std::vector<VS_Vector> v = downward ? Capsule(ax, ay, bx, by, ra, rb, start(random))
                                                  : Capsule(bx, by, ax, ay, rb, ra, start(random));
        ASSERT_TRUE(SetsThePixelsOfItsTriangles(mask, v, kWidth, kHeight)) << "round " << round;
    }
}

// A display list of flat objects (fans, polylines, indexed triangles, one
// run inside a clipping mask) in a turned and scaled view: replaying only
// the flat objects whose boxes may reach a small draw area leaves there the
// pixels of a replay of all of them, and leaves most of them out.
TEST(PickingCanvasFlatObjects, TheObjectsThatMayReachTheAreaDrawThereWhatAllDraw)
{
    constexpr int kSize = 64;
    VS_PickingCanvas canvas(kSize, kSize, false);
    canvas.SetProjectionMatrixImpl(PixelProjection(kSize));
    VS_Matrix model = VS_Matrix::CreateIdentity();
    model.Translate(-50.0f, -50.0f, 0.0f);
    model.RotateZ(0.5f);
    model.Scale(0.45f, 0.45f, 1.0f);
    model.Translate(32.0f, 32.0f, 0.0f);
    canvas.SetModelMatrixImpl(model);

    std::mt19937 random(11);
    std::uniform_real_distribution<float> coordinate(-20.0f, 120.0f);
    std::uniform_real_distribution<float> step(-9.0f, 9.0f);
    ASSERT_TRUE(canvas.Begin(false));
    const auto flatObject = [&](unsigned id, unsigned kind, int count) {
        std::vector<VS_Vector> v;
        VS_Vector lo(coordinate(random), coordinate(random), 0.0f), hi = lo;
        v.push_back(lo);
        for (int i = 1; i < count; ++i) {
            const VS_Vector p(v.back().m_x + step(random), v.back().m_y + step(random), 0.0f);
            v.push_back(p);
            lo = VS_Vector(std::min(lo.m_x, p.m_x), std::min(lo.m_y, p.m_y), 0.0f);
            hi = VS_Vector(std::max(hi.m_x, p.m_x), std::max(hi.m_y, p.m_y), 0.0f);
        }
        canvas.BeginFlatObject(lo, hi, id, 3);
        canvas.AddColor(VS_RGBA(0, 0, 0, 255));
        if (kind == VS_CanvasObjBuilder::kTriangleFan)
            canvas.BeginTriangleFan();
        else
            canvas.BeginPolyline();
        for (const VS_Vector& p : v)
            canvas.AddVertice(p);
        canvas.EndObject();
        canvas.EndFlatObject();
    };
    unsigned id = 0;
    for (int i = 0; i < 60; ++i)
        flatObject(++id, VS_CanvasObjBuilder::kTriangleFan, 6);
    canvas.BeginClippingMask(false);
    for (int i = 0; i < 60; ++i)
        flatObject(++id, i % 3 ? VS_CanvasObjBuilder::kTriangleFan : VS_CanvasObjBuilder::kPolyline, 5);
    canvas.EndClippingMask();
    canvas.ClearClippingMask(VS_Vector(-20, -20, 0), VS_Vector(120, 120, 0));
    std::unique_ptr<VS_CanvasObj> list(canvas.End());
    ASSERT_NE(list, nullptr);

    std::vector<uint32_t> states;
    std::vector<VS_PickingCanvas::FlatObject> flats;
    ASSERT_TRUE(VS_PickingCanvas::ListFlatObjects(*list, states, flats));
    ASSERT_EQ(flats.size(), size_t(id));
    ASSERT_EQ(states.size(), 3u);
    const auto colourOf = [](uint32_t n) { return VS_RGBA(uint8_t(n), uint8_t(n * 7), 1, 255); };
    std::vector<VS_PickingCanvas::FlatObjectDraw> all;
    for (const auto& flat : flats)
        all.push_back({flat.m_offset, colourOf(flat.m_id)});
    canvas.BeginDraw(true, true, false);
    canvas.ReplayFlatObjects(*list, states, all, 2);
    std::vector<VS_RGBA> whole;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            whole.push_back(canvas.GetPixel(x, y));
    ASSERT_GT(std::count_if(whole.begin(), whole.end(), [](VS_RGBA c) { return c != VS_RGBA(0, 0, 0, 255); }),
        kSize * kSize / 3);

    size_t kept = 0, tried = 0;
    for (int py = -3; py < kSize + 3; py += 4)
        for (int px = -3; px < kSize + 3; px += 4) {
            canvas.SetDrawArea(px - 5, py - 5, px + 6, py + 6);
            VS_Vector lo, hi;
            ASSERT_TRUE(canvas.DrawAreaInWorld(lo, hi));
            std::vector<VS_PickingCanvas::FlatObjectDraw> some;
            for (const auto& flat : flats) {
                const bool meetsWorld = flat.m_min.m_x <= hi.m_x && flat.m_max.m_x >= lo.m_x && flat.m_min.m_y <= hi.m_y
                    && flat.m_max.m_y >= lo.m_y;
                if (meetsWorld && canvas.FlatBoxMeetsDrawArea(flat.m_min, flat.m_max))
                    some.push_back({flat.m_offset, colourOf(flat.m_id)});
            }
            kept += some.size();
            tried += flats.size();
            canvas.BeginDraw(true, true, false);
            canvas.ReplayFlatObjects(*list, states, some, 2);
            int differing = 0;
            for (int y = std::max(py - 5, 0); y < std::min(py + 6, kSize); ++y)
                for (int x = std::max(px - 5, 0); x < std::min(px + 6, kSize); ++x)
                    differing += canvas.GetPixel(x, y) != whole[size_t(y * kSize + x)];
            EXPECT_EQ(differing, 0) << "area around " << px << "," << py;
        }
    EXPECT_LT(kept, tried / 4) << "the boxes leave most objects out";
    EXPECT_EQ(canvas.GetStencilDepth(), 0u);
}
