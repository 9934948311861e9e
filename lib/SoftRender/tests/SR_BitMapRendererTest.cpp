/*
 * Draws small scenes through the whole renderer into a 200 x 200 bitmap and checks single pixels,
 * the depth of the layer stack and the texture memory. The fixture wires palettes, canvas,
 * projection and renderer together once; a test then builds layers or bitmaps, calls Begin, draws
 * and calls Finish, and only afterwards reads pixels. Two tests make a renderer of their own with
 * other flags, and one feeds a contour walk straight to the polygon builder.
 */
#include "SR_BitMapRenderer.h"
#include "BM_PixelMap.h"
#include "BM_QYRBitmap.h"
#include "CGraphicOps.h"
#include "CM_Color.h"
#include "CM_GradientData.h"
#include "CM_Palette.h"
#include "CM_PaletteList.h"
#include "GR_BezierPath2d.h"
#include "GR_Color.h"
#include "GR_Component.h"
#include "GR_Contour.h"
#include "GR_Layer.h"
#include "GR_LineStyle.h"
#include "GR_StrokeData.h"
#include "GR_VectorDrawingObj.h"
#include "PR_Preferences.h"
#include "SR_BitMapCanvas.h"
#include "SR_Polygon.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

constexpr CM_Rgba kRed(255, 0, 0, 255);
constexpr CM_Rgba kBlue(0, 0, 255, 255);

GR_BezierPath2d Polyline(std::initializer_list<std::pair<double, double>> points)
{
    GR_BezierPath2d path;
    for (const auto& [x, y] : points)
        path.Append(GR_Point2d(x, y), true);
    return path;
}

GR_BezierPath2d Square(double x, double y, double side)
{
    // The first corner is repeated at the end so that the path closes and encloses an area that
    // can be filled.
    return Polyline({{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}, {x, y}});
}

// World units 0..100 fill the 200 x 200 image: 2 pixels a unit, y up.
class SoftRenderer : public ::testing::Test
{
protected:
    SoftRenderer()
    {
        auto palette = std::make_unique<CM_Palette>(UT_String(u"P"), UT_String(u"T"));
        const CM_StyleId style = palette->GetCurrentStyleId();
        // The ids 100 and 101 are what the tests pass as colour ids: 100 is red and 101 is blue.
        for (auto [id, colour] : {std::pair {100, kRed}, {101, kBlue}}) {
            auto* c = new CM_Color(style, UT_String(u"c"), CM_Color::kSolid, id, true);
            c->AddColorMarker(style, CM_GradientData(0.0, colour));
            palette->AddColor(c);
        }
        // The release gives up the unique_ptr's hold, so the palette is not deleted when the
        // constructor ends.
        m_list.Insert(palette.release(), 0);
        m_canvas.SetRenderTarget(m_map);
        m_canvas.SetBackground({255, 255, 255, 255});
        Attach(m_ops);
    }

    // A graphic context of this canvas, palettes and view.
    void Attach(CGraphicOps& ops)
    {
        ops.AttachPalettes(&m_list, 0);
        ops.SetWindowCoord(0, 0, 200, 200);
        SetProjection(0.0f, ops);
        ops.SetVisualCanvas(&m_canvas);
    }

    void SetProjection(float z) { SetProjection(z, m_ops); }
    static void SetProjection(float z, CGraphicOps& ops)
    {
        VS_Matrix projection = VS_Matrix::CreateIdentity();
        // Scaling comes first: world 0..100 becomes 0..2, and the shift by -1 then gives -1..1.
        // World x = 50 lands on 0, the middle of the window, which is pixel 100. A z passed in
        // moves the whole scene in depth.
        projection.Scale(0.02f, 0.02f, 1.0f);
        projection.Translate(-1.0f, -1.0f, z);
        ops.SetProjectionMatrix(projection);
    }

    // Answers the layer's newest stroke, or null when the layer refuses the path. The default
    // style carries colour id 0, which is not in the palette made above; tests that want a visible
    // line pass a style of their own.
    GR_VectorStroke* Add(GR_Layer& layer, const GR_BezierPath2d& path,
        GR_LineStyle style = GR_LineStyle(GR_LineStyle::kType0, UT_Id(0), 1.0f))
    {
        GR_StrokeData data;
        data.m_path = path;
        data.m_lineStyle = style;
        return layer.Insert(data) ? layer.GetStrokes().back() : nullptr;
    }
    void Fill(GR_Layer& layer, const GR_VectorStroke* stroke, int colourId)
    {
        GR_Component* component = layer.FindComponent(stroke);
        UT_SharedPtr<GR_Color> colour = GR_Color::CreateWith(UT_Id(colourId));
        // Colours only the first inner contour of the stroke's component, so the stroke must
        // already be in the layer and must enclose an area; there is no check for a missing
        // component or contour.
        component->GetInnerContours().front()->SetContourColor(colour);
    }
    // A layer of one filled square.
    std::unique_ptr<GR_Layer> FilledSquare(double x, double y, double side, int colourId)
    {
        auto layer = std::make_unique<GR_Layer>(&m_drawing, GR_Layer::kDefault);
        Fill(*layer, Add(*layer, Square(x, y, side)), colourId);
        return layer;
    }
    // Pixel (x, y) of the image, rows counted from the top.
    const BM_PixelRgba32& At(unsigned x, unsigned y) const { return *m_map.GetPixelAt(x, y); }
    bool IsColour(unsigned x, unsigned y, int r, int g, int b) const
    {
        const BM_PixelRgba32& p = At(x, y);
        return p.r == r && p.g == g && p.b == b;
    }

    // BeginDraw comes first so that every image starts from the white background; without it,
    // pixels of an earlier image in the same test could satisfy a check.
    void Begin() { m_canvas.BeginDraw(false, true, false), m_renderer.StartNewImage(); }
    void Finish() { m_renderer.FinishImage(); }

    CM_PaletteList m_list {false};
    BM_PixelMap<BM_PixelRgba32> m_map {200, 200};
    SR_BitMapCanvasBitmap m_canvas;
    // Declared before m_ops, which is given its address, so the renderer is built first and
    // destroyed after it.
    SR_BitMapRenderer m_renderer {false, true, true, true, true, true, false};
    CGraphicOps m_ops {&m_renderer};
    GR_VectorDrawingObj m_drawing;
};

} // namespace

TEST_F(SoftRenderer, FilledContourCoversItsPixelsExactly)
{
    const auto layer = FilledSquare(10, 10, 40, 100);
    Begin();
    m_renderer.DrawVector(m_ops, layer.get());
    Finish();
    // World 10..50 is pixels 20..100 across and rows 100..180 down.
    EXPECT_TRUE(IsColour(20, 150, 255, 0, 0));
    // Pixel 99 is the last column inside, since world 50 maps to the edge between pixels 99 and
    // 100. The checks below take the first pixel beyond each of the four sides and expect pure
    // white, so no partial coverage may leak out.
    EXPECT_TRUE(IsColour(99, 101, 255, 0, 0));
    EXPECT_TRUE(IsColour(19, 150, 255, 255, 255));
    EXPECT_TRUE(IsColour(100, 150, 255, 255, 255));
    EXPECT_TRUE(IsColour(50, 99, 255, 255, 255));
    EXPECT_TRUE(IsColour(50, 180, 255, 255, 255));
    EXPECT_EQ(m_renderer.GetLayerStackDepth(), 0u);
}

TEST_F(SoftRenderer, LaterLayersLieInFront)
{
    // The squares span pixels 20..100 and 60..140 across. Column 30 lies in the back one alone and
    // stays blue; column 80 lies in both and must show the red one, drawn last.
    const auto back = FilledSquare(10, 10, 40, 101);
    const auto front = FilledSquare(30, 10, 40, 100);
    Begin();
    m_renderer.DrawVector(m_ops, back.get());
    m_renderer.DrawVector(m_ops, front.get());
    Finish();
    EXPECT_TRUE(IsColour(30, 150, 0, 0, 255));
    EXPECT_TRUE(IsColour(80, 150, 255, 0, 0));
}

TEST_F(SoftRenderer, OriginBeyondTheFarPlaneDropsTheLayer)
{
    // The same square as in the first test, but moved to a depth of 1.5, outside the -1..1 range.
    // The pixel checked would be red if the layer were drawn.
    SetProjection(1.5f);
    const auto layer = FilledSquare(10, 10, 40, 100);
    Begin();
    m_renderer.DrawVector(m_ops, layer.get());
    Finish();
    EXPECT_TRUE(IsColour(50, 150, 255, 255, 255));
}

TEST_F(SoftRenderer, LineTypesThreeAndFourHaveTheirWidths)
{
    struct Case
    {
        GR_LineStyle style;
        double zoom;
        unsigned halfWidthPixels; // rows covered fully on each side of the line
        const char* what;
    };
    const Case cases[] = {
        {GR_LineStyle(GR_LineStyle::kColoredLine, UT_Id(100), 1.0f), 1.0, 0, "type 3: half a pixel each side"},
        {GR_LineStyle(GR_LineStyle::kColoredLine, UT_Id(100), 1.0f), 2.0, 0, "type 3 at any zoom"},
        {GR_LineStyle(GR_LineStyle::kThickLine, UT_Id(100), 2.0f), 1.0, 4, "type 4: thickness x 2 pixels"},
        {GR_LineStyle(GR_LineStyle::kThickLine, UT_Id(100), 2.0f), 2.0, 8, "type 4 scales"},
    };
    for (const Case& c : cases) {
        // A fresh layer for each case keeps the line of the previous one out of the image.
        GR_Layer layer(&m_drawing, GR_Layer::kDefault);
        // Zoomed, y lies on pixel y = 149.5, the centre of row 149.
        const double y = 25.25 / c.zoom;
        ASSERT_TRUE(Add(layer, Polyline({{5, y}, {45, y}}), c.style)) << c.what;
        VS_Matrix zoom = VS_Matrix::CreateIdentity();
        zoom.Scale(float(c.zoom), float(c.zoom), 1.0f);
        // The model matrix stays set on the shared context, so each case has to set its own, even
        // at zoom 1.
        m_ops.SetModelMatrix(zoom);
        Begin();
        m_renderer.DrawVector(m_ops, &layer);
        Finish();
        const unsigned row = 149;
        // The line runs from world 5 to 45 before the zoom, which is pixels 10..90 at zoom 1 and
        // 20..180 at zoom 2. Column 40 or 80 is therefore well away from both ends and their caps.
        const unsigned x = unsigned(40 * c.zoom);
        if (c.halfWidthPixels == 0) {
            // A line one pixel wide centred on 149.5 covers 149..150, exactly row 149, so both
            // neighbouring rows must stay pure white.
            EXPECT_TRUE(IsColour(x, row, 255, 0, 0)) << c.what;
            EXPECT_TRUE(IsColour(x, row - 1, 255, 255, 255)) << c.what;
            EXPECT_TRUE(IsColour(x, row + 1, 255, 255, 255)) << c.what;
        } else {
            // With a half width of 4 the line covers 145.5..153.5: rows 146 to 152 are full, 145
            // and 153 are half covered. The checks take 146 and 152 as red and 144 and 154 as
            // white, and pass over the two mixed rows.
            EXPECT_TRUE(IsColour(x, row - c.halfWidthPixels + 1, 255, 0, 0)) << c.what;
            EXPECT_TRUE(IsColour(x, row + c.halfWidthPixels - 1, 255, 0, 0)) << c.what;
            EXPECT_TRUE(IsColour(x, row - c.halfWidthPixels - 1, 255, 255, 255)) << c.what;
            EXPECT_TRUE(IsColour(x, row + c.halfWidthPixels + 1, 255, 255, 255)) << c.what;
        }
    }
}

TEST_F(SoftRenderer, StencilMaskTakesFillsButNoStrokes)
{
    auto mask = FilledSquare(10, 10, 40, 100);
    // This stroke runs along pixel row 160 from column 120 to 180, clear of the filled square. If
    // strokes counted towards the mask, the blue content would show through there.
    Add(*mask, Polyline({{60, 20}, {90, 20}}), GR_LineStyle(GR_LineStyle::kThickLine, UT_Id(101), 5.0f));
    const auto content = FilledSquare(0, 0, 100, 101);
    Begin();
    // What is drawn up to EndStencil forms the mask; what follows, up to ClearStencil, is the
    // content cut by it. The mask's own red must not reach the image, so the pixel inside it is
    // expected to be blue.
    m_renderer.BeginStencil(false);
    m_renderer.DrawVector(m_ops, mask.get());
    m_renderer.EndStencil();
    m_renderer.DrawVector(m_ops, content.get());
    m_renderer.ClearStencil();
    m_renderer.EndStencil(); // not a stencil on top: nothing
    Finish();
    EXPECT_TRUE(IsColour(50, 150, 0, 0, 255)) << "content inside the mask";
    EXPECT_TRUE(IsColour(150, 150, 255, 255, 255)) << "content outside the mask";
    EXPECT_TRUE(IsColour(150, 160, 255, 255, 255)) << "the mask's stroke is not drawn";
}

TEST_F(SoftRenderer, UnbalancedGroupsAreDiscarded)
{
    const auto layer = FilledSquare(10, 10, 40, 100);
    Begin();
    m_renderer.BeginFlatten(m_ops, false);
    m_renderer.DrawVector(m_ops, layer.get());
    m_renderer.BeginStencil(false);
    // The flatten group and the stencil are both still open here, on top of the image's own
    // container. Finish has to empty the stack all the same, or the next image would start with
    // leftovers.
    EXPECT_EQ(m_renderer.GetLayerStackDepth(), 3u);
    Finish();
    EXPECT_EQ(m_renderer.GetLayerStackDepth(), 0u);
    // The square was drawn into the flatten group, below the empty stencil on top, so it is lost
    // with that group.
    EXPECT_TRUE(IsColour(50, 150, 255, 255, 255)) << "only the top container is rendered";
}

TEST_F(SoftRenderer, BitmapCoversItsWorldRectangle)
{
    auto* bitmap = new BM_PixelMap<BM_PixelRgba32>(2, 2);
    bitmap->SetPixelAt(0, 0, {255, 0, 0, 255});
    bitmap->SetPixelAt(1, 0, {0, 0, 255, 255});
    bitmap->SetPixelAt(0, 1, {0, 255, 0, 255});
    bitmap->SetPixelAt(1, 1, {0, 0, 0, 255});
    BM_QYRBitmap record(bitmap);
    // The image is 5000 world units wide: scaled to 80 and centred at 50.
    VS_Matrix model = VS_Matrix::CreateIdentity();
    model.Scale(80.0f / 5000.0f, 80.0f / 5000.0f, 1.0f);
    model.Translate(50.0f, 50.0f, 0.0f);
    m_ops.SetModelMatrix(model);
    Begin();
    m_renderer.DrawImage(m_ops, &record);
    Finish();
    // The bitmap spans world 10..90, which is pixels 20..180, so pixel (5, 5) lies outside and
    // keeps the background.
    EXPECT_TRUE(IsColour(5, 5, 255, 255, 255));
    // Each texel fills a quadrant of 80 x 80 pixels. The samples lie 20 pixels in from the outer
    // corners, away from the middle, where neighbouring texels could blend.
    const BM_PixelRgba32 corners[] = {At(40, 40), At(160, 40), At(40, 160), At(160, 160)};
    int distinct = 0;
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            distinct += corners[i].r != corners[j].r || corners[i].g != corners[j].g || corners[i].b != corners[j].b;
    // Four samples form 4 x 3 / 2 = 6 pairs, so 6 means that no two are alike. Which texel lands
    // in which quadrant is left open.
    EXPECT_EQ(distinct, 6) << "the four texels land in four quadrants";

    // A bitmap without columns and a null record have nothing to draw; these calls only have to
    // return without failing.
    BM_QYRBitmap empty(new BM_PixelMap<BM_PixelRgba32>(0, 3));
    Begin();
    m_renderer.DrawImage(m_ops, &empty);
    m_renderer.DrawImage(m_ops, nullptr);
    Finish();
}

TEST_F(SoftRenderer, TextureBudgetFollowsTheOptionAndPreferences)
{
    SR_BitMapRenderer filtered(true, true, false, false, true, true, false);
    SR_BitMapRenderer::SetTextureUseAAOption([] { return false; });
    filtered.StartNewImage();
    filtered.FinishImage();
    EXPECT_EQ(filtered.GetTextureManager().GetBudget(), 0u);
    // The option is static and so shared by all renderers. Clearing it lets the budget come from
    // the preferences again and keeps this test from affecting later ones.
    SR_BitMapRenderer::SetTextureUseAAOption(nullptr);
    filtered.StartNewImage();
    filtered.FinishImage();
    const int32_t preferred = PR_Preferences::GetInstance().GetTextureMemoryBufferSize();
    // A negative preference counts as 0; cast directly to an unsigned type it would turn into a
    // huge budget.
    EXPECT_EQ(filtered.GetTextureManager().GetBudget(), uint64_t(preferred > 0 ? preferred : 0));
}

TEST_F(SoftRenderer, DamagedContourWalkStopsAfterTwiceTheStrokes)
{
    GR_Layer layer(&m_drawing, GR_Layer::kDefault);
    GR_VectorStroke* a = Add(layer, Polyline({{10, 10}, {20, 10}, {20, 20}}));
    GR_VectorStroke* b = Add(layer, Polyline({{50, 50}, {60, 50}, {60, 60}}));
    ASSERT_TRUE(a && b);
    // Each stroke maps to its first index in the points below and its number of points: a has 0 to
    // 2, b has 3 to 5.
    SR_StrokeInfoMap map {{a, {0, 3}}, {b, {3, 3}}};
    std::vector<GR_Point2d> points {{10, 10}, {20, 10}, {20, 20}, {50, 50}, {60, 50}, {60, 60}};
    // Right turns that never come back to the start: the walk runs round
    // the second stroke for ever (here: far longer than any real boundary).
    std::vector<GR_StrokeAccess> walk {{a, GR_StrokeAccess::Tail}};
    for (int i = 0; i < 100000; ++i)
        walk.emplace_back(b, i % 2 ? GR_StrokeAccess::Tail : GR_StrokeAccess::Head);
    GR_Contour contour(walk.data(), uint32_t(walk.size()));
    UT_SharedPtr<GR_Color> red = GR_Color::CreateWith(UT_Id(100));
    walk.front().SetInsideColor(red);

    const SR_Matrix identity;
    std::unique_ptr<SR_Polygon> polygon(
        CreatePolygon(m_ops, &contour, map, points, identity, identity, false, nullptr, false, false, true));
    ASSERT_TRUE(polygon);
    // Two strokes: at most 2 x 2 + 2 steps of two points each.
    std::size_t count = 0;
    for (const std::span<const SR_Point> outline : polygon->Outlines())
        count += outline.size();
    // More than two points shows that the walk got past its first step, while the upper bound, 6
    // steps x 2 points = 12, shows that it stopped.
    EXPECT_GT(count, 2u);
    EXPECT_LE(count, 12u);

    SR_Polygon direct(false, nullptr);
    EXPECT_FALSE(FeedContourPointsToPolygon(&contour, map, points, &direct, identity, 6))
        << "a walk cut short is not a closed boundary";
    GR_Contour shortWalk(walk.data(), 2);
    // The same data cut to two steps stays below the limit of 6, so the walk ends by itself and is
    // reported as complete.
    EXPECT_TRUE(FeedContourPointsToPolygon(&shortWalk, map, points, &direct, identity, 6));
}

TEST_F(SoftRenderer, TexturesSurviveBetweenImagesWithinTheBudget)
{
    SR_BitMapRenderer renderer(true, true, false, false, true, true, false);
    CGraphicOps ops(&renderer);
    Attach(ops);
    const auto plain = [](BM_PixelRgba32 colour) {
        auto* bitmap = new BM_PixelMap<BM_PixelRgba32>(64, 64);
        for (unsigned y = 0; y < 64; ++y)
            for (unsigned x = 0; x < 64; ++x)
                bitmap->SetPixelAt(x, y, colour);
        return bitmap;
    };
    BM_QYRBitmap record(plain({255, 0, 0, 255}));
    // The 64 x 64 bitmap over 40 x 40 pixels: a reduced copy of 40 x 40.
    VS_Matrix model = VS_Matrix::CreateIdentity();
    model.Scale(20.0f / 5000.0f, 20.0f / 5000.0f, 1.0f);
    model.Translate(50.0f, 50.0f, 0.0f);
    ops.SetModelMatrix(model);
    SR_TextureManager& textures = renderer.GetTextureManager();
    // Draws the record once as a whole image and answers the texture nodes in list order.
    // Comparing the addresses of two calls tells whether textures were reused and kept their
    // order.
    const auto image = [&] {
        m_canvas.BeginDraw(false, true, false);
        renderer.StartNewImage();
        renderer.DrawImage(ops, &record);
        renderer.FinishImage();
        std::vector<SR_TextureNode*> nodes;
        for (SR_TextureNode* node = textures.GetList().begin(); node != textures.GetList().end(); node = node->m_next)
            nodes.push_back(node);
        return nodes;
    };
    // Four bytes a pixel: 40 x 40 x 4 = 6400 bytes.
    const uint64_t copy = 40u * 40u * 4u;

    const std::vector<SR_TextureNode*> first = image();
    // A precondition of the rest: with a budget smaller than the copy, the texture memory could
    // not be expected to outlive the image.
    ASSERT_GE(textures.GetBudget(), copy);
    EXPECT_EQ(textures.GetUsedMemory(), copy) << "the reduced copy outlives its image";
    EXPECT_TRUE(IsColour(100, 100, 255, 0, 0));
    EXPECT_EQ(image(), first) << "the next image finds the same textures";
    EXPECT_EQ(textures.GetUsedMemory(), copy) << "and makes no second copy";
    EXPECT_TRUE(IsColour(100, 100, 255, 0, 0));

    // New pixels in the record: the copy of the old ones is dropped.
    record.Assign(plain({0, 0, 255, 255}));
    image();
    EXPECT_EQ(textures.GetUsedMemory(), copy);
    EXPECT_TRUE(IsColour(100, 100, 0, 0, 255));

    // A budget below the copy frees it; textures without users or memory go.
    textures.AdjustMemory(copy - 1);
    // One byte too few is enough: 6400 used is more than 6399, so the copy is freed whole.
    // Textures then left without memory and users are deleted, which empties the list.
    EXPECT_EQ(textures.GetUsedMemory(), 0u);
    EXPECT_TRUE(textures.GetList().empty());
    // The next image takes the preferences' budget again and copies anew.
    image();
    EXPECT_EQ(textures.GetUsedMemory(), copy);
    EXPECT_TRUE(IsColour(100, 100, 0, 0, 255));
    renderer.FreeTextureMemory();
    EXPECT_TRUE(textures.GetList().empty());
}
