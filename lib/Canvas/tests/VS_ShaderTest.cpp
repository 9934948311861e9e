/*
 * Checks the geometry that gradient and texture shaders produce, without a real rendering context.
 * Gradient tests draw into a recording canvas, take the finished display list from it and compare
 * vertices and colours by index, so they depend on the order in which vertices are emitted. The
 * region and tile tests call the shaders' range calculations directly with a null context. The
 * last test builds a minimal framework to reach the shared shader factories.
 */
#include "VS_CanvasObj.h"
#include "VS_CanvasObjBuilder.h"
#include "VS_Framework.h"
#include "VS_GradientShader.h"
#include "VS_RecordingCanvas.h"
#include "VS_TextureShader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

const VS_RGBA kRed(255, 0, 0, 255);
const VS_RGBA kBlue(0, 0, 255, 255);

VS_GradientData Gradient(int32_t type, std::initializer_list<VS_GradientData::Stop> stops)
{
    VS_GradientData g;
    g.m_type = type;
    // An empty list has no first element to dereference, so the start colour falls back to a
    // default one.
    g.m_start = stops.size() ? stops.begin()->m_colour : VS_RGBA();
    g.m_stops = stops;
    return g;
}

// The gradient recorded into a display list, one colour per vertex.
std::unique_ptr<VS_CanvasObj> Record(const VS_GradientData& g, VS_Vector min, VS_Vector max)
{
    VS_RecordingCanvas canvas;
    canvas.Begin(true);
    VS_GradientShader::DrawGradient(&canvas, g, min, max);
    // The caller owns the list that End returns; it outlives the local canvas.
    return std::unique_ptr<VS_CanvasObj>(canvas.End());
}

} // namespace

TEST(VSGradientShader, LinearStripCoversTheBoxWithTheEndColours)
{
    // The box overhangs the stops by one unit on each side, so the strip needs vertex pairs at x =
    // -1, 0, 1 and 2. The outer pairs repeat the nearest stop's colour.
    const auto list = Record(Gradient(1, {{0.0, kRed}, {1.0, kBlue}}), {-1, 0, 0}, {2, 1, 0});
    ASSERT_EQ(list->m_vertices.size(), 8u);
    const float xs[] = {-1, -1, 0, 0, 1, 1, 2, 2};
    const VS_RGBA colours[] = {kRed, kRed, kRed, kRed, kBlue, kBlue, kBlue, kBlue};
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(list->m_vertices[i].m_x, xs[i]) << i;
        EXPECT_EQ(list->m_vertices[i].m_y, i % 2 ? 1.0f : 0.0f) << i;
        EXPECT_EQ(list->m_colours[i], colours[i]) << i;
    }
    const auto noStops = Record(Gradient(1, {}), {0.2f, 0, 0}, {0.8f, 1, 0});
    EXPECT_EQ(noStops->m_vertices.size(), 2u) << "without stops the box gets the colour of position 0";
}

TEST(VSGradientShader, RadialDiscsAndRings)
{
    // First stop beyond the box: one disc of the box's reach.
    const auto disc = Record(Gradient(2, {{0.5, kRed}, {1.0, kBlue}}), {-0.1f, -0.1f, 0}, {0.1f, 0.1f, 0});
    ASSERT_EQ(disc->m_vertices.size(), 257u) << "a fan: centre and 256 rim points";
    // The reach is the distance from the origin to the box corner, about 0.141. That is below the
    // first stop at 0.5, so the whole disc is red.
    const float reach = std::hypot(0.1f, 0.1f);
    EXPECT_NEAR(disc->m_vertices[1].m_x, reach, 1e-6);
    for (const VS_RGBA& c : disc->m_colours)
        EXPECT_EQ(c, kRed);

    // First stop at 0: no inner disc; the first ring is a fan from the centre,
    // then a ring from the last stop to the reach.
    const auto rings = Record(Gradient(2, {{0.0, kRed}, {0.5, kBlue}}), {-2, -2, 0}, {2, 2, 0});
    // The fan takes 257 vertices. The ring takes 257 inner and outer pairs, because the pair at
    // angle 0 is repeated to close it, giving 771 in all.
    EXPECT_EQ(rings->m_vertices.size(), 257u + 2 * 257u);
    EXPECT_EQ(rings->m_colours[0], kRed);
    EXPECT_EQ(rings->m_colours[1], kBlue);
    EXPECT_EQ(rings->m_vertices[257].m_x, 0.5f) << "the closing ring starts at the last stop";
}

TEST(VSGradientShader, CircleVisitsFourQuartersAndCloses)
{
    VS_RecordingCanvas canvas;
    canvas.Begin(false);
    VS_GradientShader::DrawCircle(&canvas, 1.0f, 2.0f, kRed, kBlue);
    const std::unique_ptr<VS_CanvasObj> list(canvas.End());
    const auto& v = list->m_vertices;
    ASSERT_EQ(v.size(), 2u * 257u);
    EXPECT_EQ(v[0].m_x, 1.0f);
    EXPECT_EQ(v[1].m_x, 2.0f);
    // Even indices are inner points and odd ones outer. With 256 steps per turn, step 64 is a
    // quarter turn and step 192 three quarters.
    EXPECT_LT(v[2 * 64].m_x, 0.0f) << "the second quarter starts across the y axis";
    EXPECT_GT(v[2 * 64].m_y, 0.99f);
    EXPECT_LT(v[2 * 192].m_y, 0.0f);
    EXPECT_EQ(v[512], VS_Vector(1.0f, 0.0f, 0.0f)) << "a closing pair at angle 0";
    EXPECT_EQ(v[513], VS_Vector(2.0f, 0.0f, 0.0f));
}

TEST(VSGradientShader, StencilRegionCoversTheRamp)
{
    VS_GradientShader radial(nullptr);
    VS_Vector lo, hi;
    // The furthest corner from the origin is (-3, 4), at distance 5, so the region is the square
    // around a circle of that radius.
    ASSERT_TRUE(radial.GetStencilRegion({-3, 0, 0}, {1, 4, 0}, lo, hi));
    EXPECT_EQ(lo, VS_Vector(-5, -5, 0)) << "a colour the context does not know is radial";
    EXPECT_EQ(hi, VS_Vector(5, 5, 0));
    EXPECT_EQ(radial.UsedMemory(), 100);
}

TEST(VSTextureShader, TilesOfTheBox)
{
    struct Case
    {
        bool tile;
        VS_Vector min, max;
        bool drawn;
        // The upper bounds are exclusive: x from 0.2 to 2.5 touches tiles 0, 1 and 2, hence x1 =
        // 3.
        int x0, y0, x1, y1;
    };
    const Case cases[] = {
        {true, {0.2f, 0.2f, 0}, {2.5f, 1.0f, 0}, true, 0, 0, 3, 2}, // six tiles
        {false, {0.2f, 0.2f, 0}, {2.5f, 1.0f, 0}, true, 0, 0, 1, 1}, // one, centred at (0.5, 0.5)
        {true, {NAN, 0, 0}, {1, 1, 0}, false, 0, 0, 0, 0},
        {true, {-1e20f, -1e20f, 0}, {1e20f, 1e20f, 0}, false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        VS_TextureShader shader(nullptr);
        shader.SetTile(c.tile);
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        // NaN and bounds far beyond the int range must be refused, and the outputs are compared
        // only when a range is reported.
        ASSERT_EQ(shader.GetTileRange(c.min, c.max, x0, y0, x1, y1), c.drawn);
        if (c.drawn) {
            EXPECT_EQ(x0, c.x0);
            EXPECT_EQ(y0, c.y0);
            EXPECT_EQ(x1, c.x1);
            EXPECT_EQ(y1, c.y1);
        }
    }
    VS_TextureShader shader(nullptr);
    VS_Vector lo, hi;
    ASSERT_TRUE(shader.GetStencilRegion({0.2f, 0.3f, 0}, {0.8f, 1.0f, 0}, lo, hi));
    EXPECT_EQ(lo, VS_Vector(0, 0, 0));
    EXPECT_EQ(hi, VS_Vector(1, 2, 0)) << "the margin reaches past 1.0";
}

TEST(VSFramework, BaseCreatesTheSharedShadersAndNoAggBackEnd)
{
    // The overrides exist only to make the class instantiable; the factories under test come from
    // the base.
    struct Framework : VS_Framework
    {
        VS_Canvas* CreateCanvas() override { return nullptr; }
        VS_Canvas* CreateBitmapCanvas() override { return nullptr; }
        void DestroyCanvas(VS_Canvas*) override { }
    } framework;
    std::unique_ptr<VS_GradientShader> gradient(framework.CreateGradientShader(nullptr));
    std::unique_ptr<VS_TextureShader> texture(framework.CreateTextureShader(nullptr));
    EXPECT_NE(gradient, nullptr);
    ASSERT_NE(texture, nullptr);
    EXPECT_TRUE(texture->IsTile());
    EXPECT_FALSE(VS_Framework::CreateAGGFramework());
}
