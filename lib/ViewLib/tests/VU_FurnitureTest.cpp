/*
 * Draws circles, rectangles and handles and checks the vertices, colours and pixels that come out.
 * The shape builders run inside Record, which returns their display list for inspection. The
 * handle tests share a fixture whose CGraphicOps carries the view's matrices to a recording
 * canvas, and must set it up again after a zoom. The last test paints the same squares singly and
 * together on several surfaces and compares the images.
 */
#include "CDRect.h"
#include "CGraphicOps.h"
#include "VL_DrawingView.h"
#include "VS_CanvasCG.h"
#include "VS_CanvasObj.h"
#include "VS_RecordingCanvas.h"
#include "VU_Circle.h"
#include "VU_Rectangle.h"
#include "VU_Utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace {

// What a builder call records: its display list.
std::unique_ptr<VS_CanvasObj> Record(const std::function<void(VS_CanvasObjBuilder*)>& draw)
{
    // The list that End returns is owned by the caller, so it outlives the canvas, which goes at
    // the end of this call.
    VS_RecordingCanvas canvas;
    canvas.Begin(false);
    draw(&canvas);
    return std::unique_ptr<VS_CanvasObj>(canvas.End());
}

const VS_Vector kOrigin;
const VS_Vector kZ(0.0f, 0.0f, 1.0f);

} // namespace

TEST(VUCircle, RimPointsByPower)
{
    struct Case
    {
        int power;
        size_t vertices;
    };
    // A power p gives 2^(p + 2) points and the first once more: 2 gives 16 + 1 and 3 gives 32 + 1.
    // Powers below 2 count as 2 and those above 8 as 8.
    const Case cases[] = {{0, 17}, {1, 17}, {2, 17}, {3, 33}, {8, 1025}, {9, 1025}, {30, 1025}};
    for (const Case& c : cases) {
        const auto list = Record([&](VS_CanvasObjBuilder* b) { VU_Circle::Build(b, kOrigin, kZ, 2.0, c.power); });
        ASSERT_EQ(list->m_vertices.size(), c.vertices) << c.power;
        // The comparison is exact, so the closing point may not differ from the first even by
        // rounding.
        EXPECT_EQ(list->m_vertices.front(), list->m_vertices.back()) << "closed";
        EXPECT_EQ(list->m_vertices.front(), VS_Vector(2.0f, 0.0f, 0.0f)) << "starts on +X";
    }
    const auto yz = Record([](VS_CanvasObjBuilder* b) { VU_Circle::Build(b, kOrigin, {1, 0, 0}, 1.0, 2); });
    EXPECT_EQ(yz->m_vertices[0], VS_Vector(0.0f, 1.0f, 0.0f)) << "about X the circle starts on +Y";
    // Four of sixteen points make a quarter turn.
    EXPECT_NEAR(yz->m_vertices[4].m_z, 1.0f, 1e-6) << "and turns towards +Z";
}

TEST(VUCircle, RingsDiscsAndOutlines)
{
    // Radius 10 and thickness 2 put the rims at 11 and 9. The vertices come in pairs, outer then
    // inner, 17 pairs with the closing one, so the quarter turn is pair 4, vertex 8.
    const auto ring = Record([](VS_CanvasObjBuilder* b) { VU_Circle::BuildThick(b, kOrigin, kZ, 10.0, 2, 2.0f); });
    ASSERT_EQ(ring->m_vertices.size(), 34u);
    EXPECT_EQ(ring->m_vertices[0], VS_Vector(11.0f, 0.0f, 0.0f));
    EXPECT_EQ(ring->m_vertices[1], VS_Vector(9.0f, 0.0f, 0.0f));
    EXPECT_EQ(ring->m_vertices[32], ring->m_vertices[0]);
    EXPECT_EQ(ring->m_vertices[33], ring->m_vertices[1]);
    EXPECT_NEAR(ring->m_vertices[8].m_y, 11.0f, 1e-5) << "a quarter turn later";

    const VS_RGBA fill(1, 2, 3, 255), outline(4, 5, 6, 255);
    const auto disc
        = Record([&](VS_CanvasObjBuilder* b) { VU_Circle::BuildFilledOutline(b, kOrigin, kZ, 1.0, 3, fill, outline); });
    ASSERT_EQ(disc->m_vertices.size(), 34u + 33u) << "a fan of centre, 32 and the first, then the outline";
    // The fill's colour is recorded before the outline's, so the outline is painted over the edge
    // of the disc.
    ASSERT_EQ(disc->m_colours.size(), 2u);
    EXPECT_EQ(disc->m_colours[0], fill);
    EXPECT_EQ(disc->m_colours[1], outline);
}

TEST(VURectangle, FramesAndBoxes)
{
    const auto frame = Record([](VS_CanvasObjBuilder* b) {
        VU_Rectangle::BuildThickZ(b, {0, 0, 5}, 10.0f, 6.0f, 2.0f);
    });
    // The thickness lies half to each side of the 10 by 6 rectangle, so the half sizes 5 and 3
    // become 4 and 2 inside and 6 and 4 outside. Four corner pairs and the first again make ten
    // vertices.
    ASSERT_EQ(frame->m_vertices.size(), 10u);
    EXPECT_EQ(frame->m_vertices[0], VS_Vector(-4.0f, -2.0f, 5.0f)) << "inner bottom-left";
    EXPECT_EQ(frame->m_vertices[1], VS_Vector(-6.0f, -4.0f, 5.0f)) << "outer bottom-left";
    EXPECT_EQ(frame->m_vertices[8], frame->m_vertices[0]);
    const auto closed
        = Record([](VS_CanvasObjBuilder* b) { VU_Rectangle::BuildThickZ(b, kOrigin, 10.0f, 2.0f, 4.0f); });
    // Half of height 2 less half of thickness 4 is -1, so no opening is left. The outer half sizes
    // are 5 + 2 = 7 and 1 + 2 = 3.
    ASSERT_EQ(closed->m_vertices.size(), 4u) << "a frame that closes up is the solid outer box";
    EXPECT_EQ(closed->m_vertices[3], VS_Vector(7.0f, 3.0f, 0.0f));
}

// Gives each test a 400 pixel square window onto a drawing view of world size 1000, with the
// canvas attached to the ops.
class VUUtils : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_ops.SetWindowCoord(0, 0, 400, 400);
        m_ops.SetVisualCanvas(&m_canvas);
        m_view.SetWorldSize(1000);
        m_view.SetupGraphicOps(m_ops, 0);
    }

    // The canvas is declared before the ops that point to it, so it is destroyed after them.
    VS_RecordingCanvas m_canvas {400, 400};
    CGraphicOps m_ops;
    VL_DrawingView m_view;
};

TEST_F(VUUtils, ScreenSizeToWorldTakesTheTruncatedDiagonal)
{
    VS_Vector seven;
    VU_Utils::ScreenSizeToWorld(m_ops, VS_Vector(), 7, 7, seven);
    // Without this check two zero lengths would agree below.
    EXPECT_GT(seven.Magnitude(), 0.0f);
    // A diagonal of 10 pixels has sides of 10 / sqrt(2) = 7.07, cut to 7, hence the same length as
    // the vector above.
    EXPECT_FLOAT_EQ(float(VU_Utils::ScreenSizeToWorld(m_ops, 10.0)), seven.Magnitude());
}

TEST_F(VUUtils, RectangleSetsTheLineWidthAndPicksItsColour)
{
    // A width other than the one asked for shows that the call itself sets it.
    m_canvas.SetLineWidth(7.0f);
    VU_Utils::DrawRectangle(m_ops, &m_canvas, CDRect(0, 0, 10, 10), false, {}, true, VS_RGBA(9, 9, 9, 255), 3);
    EXPECT_EQ(m_canvas.GetLineWidth(), 3.0f) << "an outline alone still takes the width";
    ASSERT_EQ(m_canvas.GetPrimitives().size(), 1u);
    // Five vertices are the four corners and the first again.
    EXPECT_EQ(m_canvas.GetPrimitives()[0]->m_vertices.size(), 5u);
}

TEST_F(VUUtils, FixedSizeHandlesKeepTheirPixelsAtAnyZoom)
{
    for (int zoom = 0; zoom < 3; ++zoom) {
        // The canvas keeps the primitives of earlier passes, and the count below is of one square
        // alone.
        m_canvas.ClearEvents();
        VU_Utils::DrawFixedSizeFilledSquare(
            m_ops, VS_Vector(100.0f, 0.0f, 0.0f), 0.0, VS_RGBA(0, 0, 0, 255), VS_RGBA(255, 0, 0, 255), 10.0);
        const auto primitives = m_canvas.GetPrimitives();
        ASSERT_EQ(primitives.size(), 2u);
        const auto& v = primitives[0]->m_vertices;
        EXPECT_NEAR(v[1].m_x - v[0].m_x, 10.0f, 1e-3) << "device pixels, zoom " << zoom;
        m_view.ZoomIn();
        // The ops hold the matrices of the last set-up, so a zoom must be followed by a new one to
        // reach them.
        m_view.SetupGraphicOps(m_ops, 0);
    }
    m_canvas.ClearEvents();
    VU_Utils::DrawFixedSizeFilledCircle(m_ops, VS_Vector(), VS_RGBA(0, 0, 0, 255), VS_RGBA(255, 0, 0, 255), 10.0);
    const auto primitives = m_canvas.GetPrimitives();
    ASSERT_EQ(primitives.size(), 2u);
    EXPECT_EQ(primitives[1]->m_vertices.size(), 9u) << "an octagon without high-level contours";
}

// Square handles handed over together paint, pixel for pixel, what drawing
// each in turn paints, whether they lie apart, overlap or coincide, their
// fills opaque or not.
TEST(VUUtilsSquares, TogetherPaintWhatEachPaintsAlone)
{
    constexpr int kSize = 96;
    const VS_RGBA edge(64, 128, 255, 255), blue(64, 128, 255, 255), white(255, 255, 255, 255);
    using Square = VU_Utils::FixedSizeSquare;
    std::vector<Square> row, chain, coincident, mixed;
    // More apart than one run holds.
    for (int i = 0; i < 40; ++i)
        row.push_back({VS_Vector(float(4 + (i % 10) * 9.37), float(6 + (i / 10) * 11.5), 0.0f), i % 3 ? blue : white});
    // Each square over the one before, as anchors at a shape's tip.
    for (int i = 0; i < 30; ++i)
        chain.push_back({VS_Vector(float(20 + i * 1.7), float(40 + (i % 4) * 0.9), 0.0f), i % 2 ? white : blue});
    // Three squares share one place, blue, white and blue, so the last must win even though a
    // square elsewhere comes between them.
    coincident = {{VS_Vector(50.25f, 50.5f, 0.0f), blue}, {VS_Vector(50.25f, 50.5f, 0.0f), white},
        {VS_Vector(80.0f, 10.0f, 0.0f), blue}, {VS_Vector(50.25f, 50.5f, 0.0f), blue}};
    // Apart and overlapping in turn, and one far outside.
    for (int i = 0; i < 24; ++i)
        mixed.push_back({VS_Vector(float(8 + (i * 37) % 80) + 0.3f * float(i % 3), float(10 + (i * 53) % 76), 0.0f),
            i % 5 ? blue : white});
    // A position this far out must not disturb the square that follows it.
    mixed.push_back({VS_Vector(1e9f, 1e9f, 0.0f), blue});
    mixed.push_back({VS_Vector(60.0f, 60.0f, 0.0f), white});
    // A wavy ring's anchors in the editor's order (by x, then y): runs of
    // apart squares broken by squares over two or more earlier ones.
    std::vector<Square> ring;
    for (int i = 0; i < 120; ++i) {
        // The radius runs from 25 to 43 about (48, 48), which keeps the centres inside the 96
        // pixels. Neighbours on the ring lie closer than the 5 pixel handles are wide in many
        // places, so they overlap.
        const double t = 2 * M_PI * i / 120, r = 34 + 9 * std::sin(12 * t);
        ring.push_back(
            {VS_Vector(float(48 + r * std::cos(t)), float(48 + r * std::sin(t)), 0.0f), i % 7 ? blue : white});
    }
    std::sort(ring.begin(), ring.end(), [](const Square& a, const Square& b) {
        return std::pair(a.m_position.m_x, a.m_position.m_y) < std::pair(b.m_position.m_x, b.m_position.m_y);
    });
    // Over the top left corner, below zero where cells round down.
    std::vector<Square> corner;
    for (int i = 0; i < 16; ++i)
        corner.push_back(
            {VS_Vector(float(-6 + (i * 5) % 13) + 0.4f, float(-5 + (i * 3) % 11) + 0.7f, 0.0f), i % 2 ? white : blue});

    // The QPainter canvas, and the recording canvas unsmoothed and smoothed.
    enum Surface
    {
        kPainter,
        kRecording,
        kRecordingSmoothed
    };
    // Paints the squares on a fresh canvas, either in one call or one by one, and returns the
    // image.
    const auto paint = [&](const std::vector<Square>& squares, bool together, Surface surface) {
        std::unique_ptr<VS_Canvas> canvas;
        if (surface == kPainter)
            canvas = std::make_unique<VS_CanvasCG>(unsigned(kSize), unsigned(kSize), true);
        else
            canvas = std::make_unique<VS_RecordingCanvas>(unsigned(kSize), unsigned(kSize));
        canvas->SetSmoothing(surface == kRecordingSmoothed);
        CGraphicOps ops;
        ops.SetWindowCoord(0, 0, kSize, kSize);
        // World units become device pixels with y down: x 0 and 96 go to -1 and 1, y 0 and 96 to 1
        // and -1. The positions above can thus be read as pixels.
        VS_Matrix projection = VS_Matrix::CreateIdentity();
        projection.Scale(2.0f / kSize, -2.0f / kSize, 1.0f);
        projection.Translate(-1.0f, 1.0f, 0.0f);
        ops.SetProjectionMatrix(projection);
        EXPECT_TRUE(canvas->BeginDraw(true, true, false));
        ops.SetVisualCanvas(canvas.get());
        if (together)
            VU_Utils::DrawFixedSizeFilledSquares(ops, squares, edge, 5.0);
        else
            for (const Square& s : squares)
                VU_Utils::DrawFixedSizeFilledSquare(ops, s.m_position, 0.0, edge, s.m_fill, 5.0);
        ops.SetVisualCanvas(nullptr);
        canvas->EndDraw(true);
        // The deep copy keeps the pixels after the canvas is destroyed on return.
        if (surface == kPainter)
            return static_cast<VS_CanvasCG&>(*canvas).GetImage().copy();
        return static_cast<VS_RecordingCanvas&>(*canvas).GetImage().copy();
    };
    // Half transparent fills, a square's fill blended over those under it.
    std::vector<Square> translucent = chain;
    // Blending depends on order, so a translucent square painted too early or too late changes the
    // colour. The row added next reaches y 40.5, where it lies over parts of the chain.
    for (std::size_t i = 0; i < translucent.size(); i += 3)
        translucent[i].m_fill = VS_RGBA(255, 255, 255, 128);
    for (const Square& s : row)
        translucent.push_back({s.m_position, s.m_fill == white ? VS_RGBA(200, 40, 20, 90) : s.m_fill});
    const std::pair<const char*, const std::vector<Square>*> cases[]
        = {{"row", &row}, {"chain", &chain}, {"coincident", &coincident}, {"mixed", &mixed}, {"ring", &ring},
            {"corner", &corner}, {"translucent", &translucent}};
    for (Surface surface : {kPainter, kRecording, kRecordingSmoothed})
        for (const auto& [name, squares] : cases) {
            const QImage alone = paint(*squares, false, surface);
            const QImage together = paint(*squares, true, surface);
            ASSERT_EQ(alone.size(), together.size()) << name;
            int differ = 0;
            for (int y = 0; y < kSize; ++y)
                for (int x = 0; x < kSize; ++x)
                    differ += alone.pixel(x, y) != together.pixel(x, y);
            EXPECT_EQ(differ, 0) << name << ", surface " << int(surface);
            // Two blank images would also be equal, so the reference must hold some painted
            // pixels.
            int painted = 0;
            for (int y = 0; y < kSize; ++y)
                for (int x = 0; x < kSize; ++x)
                    painted += alone.pixel(x, y) != 0;
            EXPECT_GT(painted, 0) << name << ": something painted";
        }
}
