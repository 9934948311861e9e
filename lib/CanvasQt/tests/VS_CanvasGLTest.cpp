// The OpenGL back end on a real context: run under an X server (xvfb-run)
// with a compatibility-profile context and an 8-bit stencil buffer. Where
// there is none, every test is skipped.
#include "VS_CanvasGL.h"
#include "BM_PixelMap.h"
#include "BackEndTestSupport.h"
#include "CGraphicOps.h"
#include "VS_CanvasObj.h"
#include "VS_FrameworkGL.h"
#include "VS_PickingCanvas.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QOpenGLContext>
#include <QOpenGLFunctions_2_1>
#include <QOpenGLWidget>
#include <QSurfaceFormat>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Draws into a 64 by 64 QOpenGLWidget through VS_CanvasGLQt and compares the pixels read back with
// expected colours. The fixture shows the widget, waits for its context, attaches a canvas and
// opens a frame, so a test body starts inside BeginDraw and may end and reopen frames itself.
// Simple tests draw rectangles with Quad and read them with At. Larger ones compare merged drawing
// with direct GL calls, or the GL frame with VS_PickingCanvas. The bitmap tests record a display
// list through Uploads to inspect its textures, then draw bitmaps and check their colours.
constexpr int kSize = 64;
constexpr VS_RGBA kRed(255, 0, 0, 255);
constexpr VS_RGBA kGreen(0, 255, 0, 255);

// Does its work once per process and keeps the answer, since the attribute and default format
// below have to be in place before the application object exists.
bool PrepareApplication()
{
    static const bool ready = [] {
        // With an application already running, or no DISPLAY, nothing is configured here. The
        // answer is then simply whether an application exists, and a running one keeps the format
        // it was started with.
        if (!std::getenv("DISPLAY") || QCoreApplication::instance())
            return QCoreApplication::instance() != nullptr;
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        QSurfaceFormat format;
        format.setRenderableType(QSurfaceFormat::OpenGL);
        format.setVersion(2, 1);
        format.setProfile(QSurfaceFormat::CompatibilityProfile);
        format.setDepthBufferSize(24);
        format.setStencilBufferSize(8);
        // Set before EnsureApplication because Qt creates the shared context together with the
        // application, and that context takes the default format current at that moment.
        QSurfaceFormat::setDefaultFormat(format);
        EnsureApplication();
        return true;
    }();
    return ready;
}

class CanvasGLTest : public ::testing::Test
{
protected:
    // A skip or a failed assertion returns from here early, which leaves canvas, and perhaps
    // widget, null. The test body does not run then, but TearDown still does.
    void SetUp() override
    {
        // The order matters: the GL functions are looked up once PrepareApplication has reported
        // an application.
        if (!PrepareApplication() || !VS_FrameworkGL::MapGLFunctions())
            GTEST_SKIP() << "no GL context with the fixed-function calls";
        widget = std::make_unique<QOpenGLWidget>();
        widget->resize(kSize, kSize);
        widget->show();
        QElapsedTimer timer;
        timer.start();
        // The widget gets its context while events are processed after show(), not inside show()
        // itself. The loop waits up to five seconds, in slices of at most 50 ms, and the validity
        // test below decides between running and skipping.
        while (!widget->isValid() && timer.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        // The surface format is a request that the driver may not meet, so the stencil size is
        // read from the widget that was really created.
        if (!widget->isValid() || widget->format().stencilBufferSize() < 8)
            GTEST_SKIP() << "no GL widget with an 8-bit stencil buffer";
        canvas = std::make_unique<VS_CanvasGLQt>();
        canvas->Create(PL_Window(widget.get()));
        canvas->SetWindowPos(0, 0, kSize, kSize);
        SetPixelProjection(*canvas, kSize);
        // Set before BeginDraw so that the first clear uses it. Opaque black is the colour the
        // tests expect wherever nothing was drawn.
        canvas->SetBackground(VS_RGBA(0, 0, 0, 255));
        ASSERT_TRUE(canvas->BeginDraw(true, true, false));
    }

    void TearDown() override
    {
        // The canvas is null after a skipped SetUp, and a test may have ended its last frame
        // itself, so both are checked before closing the frame.
        if (canvas && canvas->IsDrawing())
            canvas->EndDraw(false);
        // The canvas was created on the widget's window, so it goes first, while that window still
        // exists. The members are declared in the order that gives the same sequence by default.
        canvas.reset();
        widget.reset();
    }

    // Fills an axis-aligned rectangle as a four-vertex fan, under whatever blend mode, matrix and
    // clipping state the canvas has. Between BeginClippingMask and EndClippingMask it therefore
    // shapes the mask instead of painting its colour.
    void Quad(float x0, float y0, float x1, float y1, VS_RGBA colour)
    {
        const VS_Vector v[4] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
        canvas->SetArray(v, 4, colour);
        canvas->RenderVertices(VS_CanvasObjBuilder::kTriangleFan, 4, 0, nullptr, nullptr);
    }

    // The pixel of world (x, y), y counted down from the top.
    VS_RGBA At(int x, int y) { return canvas->GetPixel(unsigned(x), unsigned(kSize - 1 - y)); }

    std::unique_ptr<QOpenGLWidget> widget;
    std::unique_ptr<VS_CanvasGLQt> canvas;
};

TEST_F(CanvasGLTest, NestedMasksClipToTheirIntersection)
{
    // SetUp has already opened a frame, and a second BeginDraw must refuse rather than start over.
    EXPECT_FALSE(canvas->BeginDraw(true, true, false));
    canvas->BeginClippingMask(true);
    Quad(0, 0, 32, 64, kGreen);
    canvas->EndClippingMask();
    // The first mask is the left half and this one the top half, so the red below may reach just x
    // and y under 32: (10, 10) is inside, (50, 10) fails the first mask and (10, 50) fails the
    // second.
    canvas->BeginClippingMask(true);
    Quad(0, 0, 64, 32, kGreen);
    canvas->EndClippingMask();
    Quad(0, 0, 64, 64, kRed);
    EXPECT_EQ(At(10, 10), kRed);
    EXPECT_EQ(At(50, 10), VS_RGBA(0, 0, 0, 255));
    EXPECT_EQ(At(10, 50), VS_RGBA(0, 0, 0, 255));
    // Removes the inner mask alone. The left half still clips, so (10, 50) now takes the blue
    // while (50, 10) stays black.
    canvas->ClearClippingMask(VS_Vector(), VS_Vector());
    Quad(0, 0, 64, 64, VS_RGBA(0, 0, 255, 255));
    EXPECT_EQ(At(10, 50), VS_RGBA(0, 0, 255, 255));
    EXPECT_EQ(At(50, 10), VS_RGBA(0, 0, 0, 255));
    canvas->ClearClippingMask(VS_Vector(), VS_Vector());
    // With the last mask gone the stencil test must be off, or later drawing would still be
    // clipped.
    EXPECT_FALSE(canvas->GL()->glIsEnabled(GL_STENCIL_TEST));
    Quad(0, 0, 64, 64, kGreen);
    EXPECT_EQ(At(50, 50), kGreen);
}

TEST_F(CanvasGLTest, NinthNestedLevelDrawsNothing)
{
    // Nine full-size masks would clip nothing by their shape, so a missing red pixel can come from
    // the depth of nesting alone.
    for (int i = 0; i < 9; ++i) {
        canvas->BeginClippingMask(true);
        Quad(0, 0, 64, 64, kGreen);
        canvas->EndClippingMask();
    }
    Quad(0, 0, 64, 64, kRed);
    EXPECT_EQ(At(10, 10), VS_RGBA(0, 0, 0, 255));
    // Back to eight levels, where drawing works again. The ninth level must be counted although it
    // draws nothing, so that one clear undoes one begin.
    canvas->ClearClippingMask(VS_Vector(), VS_Vector());
    Quad(0, 0, 64, 64, kRed);
    EXPECT_EQ(At(10, 10), kRed);
    // One clear above and eight here match the nine begins, after which the stencil test must be
    // off.
    for (int i = 0; i < 8; ++i)
        canvas->ClearClippingMask(VS_Vector(), VS_Vector());
    EXPECT_FALSE(canvas->GL()->glIsEnabled(GL_STENCIL_TEST));
}

TEST_F(CanvasGLTest, FlattenGroupsBlendOnce)
{
    const VS_RGBA half(0, 0, 255, 128);
    CGraphicOps ops;
    canvas->BeginFlatten(ops, true);
    Quad(0, 0, 40, 40, half);
    Quad(20, 20, 60, 60, half);
    canvas->EndFlatten(ops, true, half);
    // (30, 30) lies in both quads, (10, 10) in the first and (50, 50) in the second. Equal colours
    // show that the overlap was blended once.
    EXPECT_EQ(At(30, 30), At(10, 10));
    EXPECT_EQ(At(50, 50), At(10, 10));
    // Blue 255 at alpha 128 over black gives about 128. The range 101 to 159 allows for rounding,
    // yet rejects both no blending (255) and blending twice (about 192).
    EXPECT_GT(At(10, 10).m_blue, 100);
    EXPECT_LT(At(10, 10).m_blue, 160);
    // Without the group the overlap blends twice.
    Quad(0, 0, 64, 64, VS_RGBA(0, 0, 0, 255));
    Quad(0, 0, 40, 40, half);
    Quad(20, 20, 60, 60, half);
    EXPECT_GT(At(30, 30).m_blue, At(10, 10).m_blue);
}

TEST_F(CanvasGLTest, BlendModesDrawAMaskIntoAlphaThenThroughIt)
{
    // The grey 90 in the two quads is a marker: if colour writes were on, it would show up in the
    // black pixels checked below.
    canvas->SetBlendModeImpl(VS_CanvasObjBuilder::kReplaceAlpha);
    Quad(0, 0, 64, 64, VS_RGBA(90, 90, 90, 0));
    Quad(0, 0, 32, 64, VS_RGBA(90, 90, 90, 255));
    // Only alpha changed.
    EXPECT_EQ(At(10, 10), VS_RGBA(0, 0, 0, 255));
    EXPECT_EQ(At(50, 10), VS_RGBA(0, 0, 0, 0));
    canvas->SetBlendModeImpl(VS_CanvasObjBuilder::kBlendByDestinationAlpha);
    // Red is weighted by the alpha already in the frame: 255 on the left lets it through whole, 0
    // on the right leaves black.
    Quad(0, 0, 64, 64, kRed);
    EXPECT_EQ(At(10, 10).m_red, 255);
    EXPECT_EQ(At(50, 10).m_red, 0);
    canvas->SetBlendModeImpl(VS_CanvasObjBuilder::kSourceOver);
    canvas->SetLogicOp(VS_Canvas::kXor);
    EXPECT_TRUE(canvas->GL()->glIsEnabled(GL_COLOR_LOGIC_OP));
    // The value 16 must leave the current operation alone, so GL still reports GL_XOR.
    canvas->SetLogicOp(VS_Canvas::LogicOp(16));
    GLint op = 0;
    canvas->GL()->glGetIntegerv(GL_LOGIC_OP_MODE, &op);
    EXPECT_EQ(op, GL_XOR);
    canvas->SetLogicOp(VS_Canvas::kCopy);
    EXPECT_FALSE(canvas->GL()->glIsEnabled(GL_COLOR_LOGIC_OP));
}

TEST_F(CanvasGLTest, ClearReachesTheChannelsTheLastFrameMasked)
{
    canvas->SetBlendMode(VS_CanvasObjBuilder::kReplaceAlpha);
    Quad(0, 0, 64, 64, VS_RGBA(0, 0, 0, 0));
    canvas->SetBlendMode(VS_CanvasObjBuilder::kSourceOver);
    // The frame is ended on purpose with this mask still being defined. glClear obeys the colour
    // write mask, so write state left over from here could keep the next BeginDraw from clearing
    // some channels.
    canvas->BeginClippingMask(true);
    canvas->EndDraw(false);
    canvas->SetBackground(VS_RGBA(0, 0, 255, 255));
    ASSERT_TRUE(canvas->BeginDraw(true, true, false));
    // The previous frame left alpha at 0, so blue with alpha 255 shows that the clear reached
    // alpha as well as colour.
    EXPECT_EQ(At(20, 20), VS_RGBA(0, 0, 255, 255));
}

TEST_F(CanvasGLTest, OverlaysComeBackUntilTheWindowChanges)
{
    Quad(0, 0, 64, 64, kRed);
    canvas->CopyOverlay();
    Quad(0, 0, 64, 64, kGreen);
    EXPECT_TRUE(canvas->RestoreOverlay());
    EXPECT_EQ(At(20, 20), kRed);
    EXPECT_TRUE(canvas->SupportsOverlay());
    EXPECT_TRUE(canvas->SupportsPartialRedraw());
    canvas->EndDraw(true);
    EXPECT_TRUE(canvas->IsBackEqFront());
    // Setting the same position and size again must keep the saved overlay, while the one-pixel
    // narrower window further down must drop it.
    canvas->SetWindowPos(0, 0, kSize, kSize);
    EXPECT_TRUE(canvas->RestoreOverlay());
    canvas->SetWindowPos(0, 0, kSize - 1, kSize);
    EXPECT_FALSE(canvas->RestoreOverlay());
}

TEST_F(CanvasGLTest, PutBufferLandsWhereAsked)
{
    std::vector<unsigned char> block(4 * 4 * 4);
    for (size_t i = 0; i < block.size(); i += 4) {
        block[i] = 255;
        block[i + 3] = 255;
    }
    // The opaque red block covers x 10 to 13 and y 20 to 23. (13, 23) is its far corner, (14, 21)
    // the first column beyond it, and (1, 1) would turn red if the position were ignored. GetPixel
    // is called directly, without the flip in At.
    canvas->PutBuffer(10, 20, 4, 4, true, block.data());
    EXPECT_EQ(canvas->GetPixel(11, 21), kRed);
    EXPECT_EQ(canvas->GetPixel(13, 23), kRed);
    EXPECT_EQ(canvas->GetPixel(1, 1), VS_RGBA(0, 0, 0, 255));
    EXPECT_EQ(canvas->GetPixel(14, 21), VS_RGBA(0, 0, 0, 255));
}

// Consecutive primitives are drawn together: the frame must be the one
// drawing each by itself with its own GL primitive gives, across kinds,
// colour arrays and flat colours, indices, a blend mode changed half-way
// and a clipping mask.
TEST_F(CanvasGLTest, RunsOfPrimitivesDrawAsEachAlone)
{
    using B = VS_CanvasObjBuilder;
    struct Primitive
    {
        unsigned kind;
        // The native GL mode for the same shape, used when the primitive is drawn by itself.
        unsigned glKind;
        std::vector<VS_Vector> vertices;
        std::vector<VS_RGBA> colours; // per vertex, or one flat colour
        std::vector<uint32_t> indices;
    };
    const VS_RGBA a(200, 40, 10, 160), b(10, 220, 60, 200), c(30, 60, 250, 120), d(250, 250, 20, 90);
    // Several entries are awkward to merge. The line list has five vertices and the last triangle
    // list four, so each ends in a leftover vertex that GL ignores and that must not join the next
    // primitive. The indexed fan repeats index 1 at its end, closing the fan with the triangle 0,
    // 4, 1.
    const std::vector<Primitive> primitives = {
        {B::kTriangleList, GL_TRIANGLES, {{3, 3, 0}, {40, 5, 0}, {9, 50, 0}, {50, 50, 0}, {60, 20, 0}, {30, 62, 0}},
            {a}, {}},
        {B::kTriangleFan, GL_TRIANGLE_FAN, {{32, 32, 0}, {2, 10, 0}, {30, 1, 0}, {61, 12, 0}, {63, 40, 0}, {40, 63, 0}},
            {b, c, d, a, b, c}, {}},
        {B::kTriangleStrip, GL_TRIANGLE_STRIP,
            {{1, 30, 0}, {5, 45, 0}, {20, 28.5f, 0}, {24, 47, 0}, {41, 31, 0}, {44.5f, 50, 0}, {63, 33, 0}}, {c}, {}},
        {B::kTriangleStrip, GL_TRIANGLE_STRIP, {{10, 2, 0}, {12, 20, 0}, {30, 4, 0}, {33, 21, 0}, {52, 3, 0}},
            {a, b, c, d, a}, {}},
        {B::kLineList, GL_LINES, {{0.5f, 0.5f, 0}, {63.5f, 40.5f, 0}, {5, 60, 0}, {60, 7, 0}, {9, 9, 0}}, {d}, {}},
        {B::kIndexedTriangleSet, GL_TRIANGLES, {{4, 4, 0}, {60, 6, 0}, {33, 60, 0}, {8, 58, 0}}, {b},
            {0, 1, 2, 0, 2, 3}},
        {B::kIndexedTriangleFan, GL_TRIANGLE_FAN, {{20, 20, 0}, {2, 2, 0}, {45, 9, 0}, {50, 44, 0}, {6, 40, 0}},
            {a, b, c, d, a}, {0, 1, 2, 3, 4, 1}},
        {B::kTriangleList, GL_TRIANGLES, {{0, 0, 0}, {64, 0, 0}, {0, 64, 0}, {64, 64, 0}}, {c}, {}},
    };
    // Draws the whole list, through the canvas or by direct GL calls, and returns the frame's
    // bytes. State changes take the same path in both cases, so a difference can come from the
    // primitives alone.
    const auto draw = [&](bool alone) {
        canvas->SetTransparency(true);
        canvas->SetBlendMode(B::kSourceOver);
        for (size_t p = 0; p < primitives.size(); ++p) {
            const Primitive& it = primitives[p];
            if (p == 4)
                canvas->SetBlendMode(B::kBlendByDestinationAlpha);
            // The line list and the indexed set before this use destination alpha. The last two
            // primitives return to normal blending, but inside a mask, so a run must not carry on
            // across either change.
            if (p == 6) {
                canvas->SetBlendMode(B::kSourceOver);
                canvas->BeginClippingMask(true);
                Quad(8, 8, 56, 40, kGreen);
                canvas->EndClippingMask();
            }
            // One colour means a flat colour for the whole primitive; otherwise there has to be
            // one colour per vertex, because the colour array is read by vertex number.
            const bool flat = it.colours.size() == 1;
            if (flat)
                canvas->SetArray(it.vertices.data(), it.vertices.size(), it.colours[0]);
            else
                canvas->SetArrays(it.vertices.data(), it.colours.data());
            const unsigned count = unsigned(it.indices.empty() ? it.vertices.size() : it.indices.size());
            if (!alone) {
                if (it.indices.empty())
                    canvas->RenderVertices(it.kind, count, 0, nullptr, nullptr);
                else
                    canvas->RenderIndexVertices(it.kind, count, it.indices.data());
                continue;
            }
            QOpenGLFunctions_2_1* gl = canvas->GL();
            gl->glEnableClientState(GL_VERTEX_ARRAY);
            // Stride 0 reads the vertices as packed triples of floats, and the colour pointer
            // below likewise takes four bytes per vertex in red, green, blue, alpha order.
            gl->glVertexPointer(3, GL_FLOAT, 0, it.vertices.data());
            if (flat) {
                // An enabled colour array would override the current colour, so it is switched off
                // for flat primitives.
                gl->glDisableClientState(GL_COLOR_ARRAY);
                gl->glColor4ub(it.colours[0].m_red, it.colours[0].m_green, it.colours[0].m_blue, it.colours[0].m_alpha);
            } else {
                gl->glEnableClientState(GL_COLOR_ARRAY);
                gl->glColorPointer(4, GL_UNSIGNED_BYTE, 0, it.colours.data());
            }
            if (it.indices.empty())
                gl->glDrawArrays(it.glKind, 0, GLsizei(count));
            else
                gl->glDrawElements(it.glKind, GLsizei(count), GL_UNSIGNED_INT, it.indices.data());
        }
        // Removes the mask begun at the seventh primitive, so that the second pass starts with the
        // same nesting as the first.
        canvas->ClearClippingMask(VS_Vector(), VS_Vector());
        std::vector<unsigned char> frame(size_t(kSize) * kSize * 4);
        canvas->GetBuffer(0, 0, kSize, kSize, true, frame.data());
        return frame;
    };
    // With flat shading GL colours a triangle from its last vertex. In a strip or fan, triangle i
    // takes vertex i + 2, so a run converted to separate triangles has to keep that vertex last.
    for (const bool smooth : {true, false}) {
        SCOPED_TRACE(smooth ? "smooth shading" : "flat shading");
        canvas->SetSmoothShading(smooth);
        const std::vector<unsigned char> together = draw(false);
        // A fresh frame gives the second pass the same cleared background; blending over the first
        // result would change the colours.
        canvas->EndDraw(false);
        ASSERT_TRUE(canvas->BeginDraw(true, true, false));
        canvas->SetSmoothShading(smooth);
        const std::vector<unsigned char> alone = draw(true);
        EXPECT_EQ(together, alone);
        // Two buffers that GetBuffer left untouched would also be equal, so some byte has to be
        // non-zero.
        EXPECT_NE(together, std::vector<unsigned char>(together.size(), 0));
        canvas->EndDraw(false);
        // Leaves a frame open for the next shading mode, as SetUp did for the first.
        ASSERT_TRUE(canvas->BeginDraw(true, true, false));
    }
}

TEST_F(CanvasGLTest, SceneAgreesWithThePickingCanvas)
{
    ReplayScene(*canvas);
    canvas->EndDraw(true);
    const QImage shot = widget->grabFramebuffer().convertToFormat(QImage::Format_RGBA8888);
    SaveScreenshot(shot, QStringLiteral("gl_scene"));
    VS_PickingCanvas picking(kSize, kSize, false);
    SetPixelProjection(picking, kSize);
    picking.BeginDraw(true, true, false);
    ReplayScene(picking);
    int differ = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            VS_RGBA a = picking.GetPixel(x, y);
            // Pixels the picking canvas did not touch read as transparent black, while the GL
            // frame was cleared to opaque black, so they are brought to the same value before
            // comparing.
            if (a == VS_RGBA(0, 0, 0, 0))
                a = VS_RGBA(0, 0, 0, 255);
            const QColor c = shot.pixelColor(x, y);
            if (a != VS_RGBA(uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue()), 255))
                ++differ;
        }
    // These points must agree exactly in red, however few pixels differ elsewhere.
    for (auto [x, y] : {std::pair {8, 8}, {40, 28}, {12, 52}, {44, 50}, {55, 50}, {2, 2}})
        EXPECT_EQ(picking.GetPixel(x, y).m_red, shot.pixelColor(x, y).red()) << x << "," << y;
    // Allows fewer than 200 of the 4096 pixels to differ, a little under five per cent.
    EXPECT_LT(differ, 200);
}

// The textures a recorded bitmap was cut into, as (width, height) and the
// far corner of its texture coordinates.
struct Upload
{
    int width = 0;
    int height = 0;
    float s1 = 0.0f;
    float t1 = 0.0f;
};

// Records the bitmap between Begin and End instead of drawing it, then reads the textures out of
// the resulting list, which this function owns and frees. No list gives an empty result.
std::vector<Upload> Uploads(VS_CanvasGLQt& canvas, const BM_Bitmap& bitmap)
{
    canvas.Begin(false);
    canvas.AddBitmap(bitmap);
    std::unique_ptr<VS_CanvasObj> list(canvas.End());
    std::vector<Upload> out;
    if (!list)
        return out;
    for (size_t i = 0; i < list->m_textures.size(); ++i) {
        const auto* texture = dynamic_cast<const VS_CanvasTextureObjGL*>(list->m_textures[i].Get());
        if (!texture)
            continue;
        Upload u;
        texture->GetTextureSize(u.width, u.height);
        // Each tile's six coordinates follow one another; the third is its
        // far corner.
        const size_t tile = out.size();
        // Tile 1, for example, has its far corner at index 8 and needs nine coordinates. With
        // fewer, s1 and t1 stay 0. The index counts the entries already in out, so textures of
        // another type do not shift it.
        if (list->m_texCoords.size() >= tile * 6 + 3) {
            u.s1 = list->m_texCoords[tile * 6 + 2].m_u;
            u.t1 = list->m_texCoords[tile * 6 + 2].m_v;
        }
        out.push_back(u);
    }
    return out;
}

TEST_F(CanvasGLTest, BitmapsBecomePowerOfTwoTilesWithBorders)
{
    struct Case
    {
        unsigned width, height;
        std::vector<std::pair<int, int>> textures;
        float s1, t1;
    };
    // The largest texture is capped at 256 by the default preference.
    const Case cases[] = {
        {300, 200, {{256, 256}, {64, 256}}, 254.0f / 256.0f, 200.0f / 256.0f},
        {100, 50, {{128, 64}}, 100.0f / 128.0f, 50.0f / 64.0f},
        {256, 256, {{256, 256}}, 1.0f, 1.0f},
    };
    // Sides round up to a power of two: 100 by 50 needs 128 by 64 and is used up to 100/128 and
    // 50/64. A width of 300 exceeds the cap and takes two tiles, the first used up to column 254
    // of 256. An exact 256 fits one tile up to 1.0.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        BM_PixelMap<BM_PixelRgba32> bitmap(c.width, c.height);
        const std::vector<Upload> uploads = Uploads(*canvas, bitmap);
        // Stops the test on a mismatch, because the loop indexes both lists and uploads[0] must
        // exist.
        ASSERT_EQ(uploads.size(), c.textures.size());
        for (size_t i = 0; i < uploads.size(); ++i) {
            EXPECT_EQ(uploads[i].width, c.textures[i].first);
            EXPECT_EQ(uploads[i].height, c.textures[i].second);
        }
        EXPECT_FLOAT_EQ(uploads[0].s1, c.s1);
        EXPECT_FLOAT_EQ(uploads[0].t1, c.t1);
    }

    // A grey mask whose tile list is empty uploads nothing.
    BM_PixelMap<BM_PixelGray8> mask(40, 40);
    const unsigned char record[12] = {4, 0, 0, 0, 12, 0, 0, 0, 8, 255, 0, 0};
    mask.AppendAnnotation(reinterpret_cast<const AnnotationData_t*>(record));
    EXPECT_TRUE(Uploads(*canvas, mask).empty());
    // The same size and pixel format without the annotation gives one texture, so the empty result
    // above is due to the annotation.
    BM_PixelMap<BM_PixelGray8> whole(40, 40);
    EXPECT_EQ(Uploads(*canvas, whole).size(), 1u);
}

TEST_F(CanvasGLTest, BitmapsDrawTheirPixels)
{
    BM_PixelMap<BM_PixelRgba32> bitmap(100, 50);
    {
        // Pinned while filled: each unpinned write would swap the buffer
        // out to the cache folder and back.
        BM_Bitmap::BufferRef pin;
        bitmap.GetRef(pin, true);
        for (unsigned y = 0; y < 50; ++y)
            for (unsigned x = 0; x < 100; ++x)
                bitmap.SetPixelAt(x, y, BM_PixelRgba32 {200, 40, 10, 255});
    }
    // The drawn bitmap is expected to span one unit around the origin: scaling takes that to
    // -32..32 and the shift to 0..64, the whole frame. With the two steps swapped the shift would
    // be scaled as well.
    VS_Matrix m = VS_Matrix::CreateIdentity();
    m.Scale(64.0f, 64.0f, 1.0f);
    m.Translate(32.0f, 32.0f, 0.0f);
    canvas->SetModelMatrix(m);
    canvas->AddBitmap(bitmap);
    EXPECT_EQ(At(32, 32), VS_RGBA(200, 40, 10, 255));
    EXPECT_EQ(At(2, 62), VS_RGBA(200, 40, 10, 255));
    // The next frames fill the same texture storage again: a second bitmap of
    // the size shows its own pixels, also where its rows are padded.
    BM_PixelMap<BM_PixelRgb24> second(100, 50);
    // A row of 100 three-byte pixels takes 300 bytes, a multiple of four, but 99 pixels take 297.
    // Both sizes still round up to a 128 by 64 texture.
    BM_PixelMap<BM_PixelRgb24> padded(99, 51);
    for (BM_PixelMap<BM_PixelRgb24>* map : {&second, &padded}) {
        BM_Bitmap::BufferRef pin;
        map->GetRef(pin, true);
        for (unsigned y = 0; y < map->GetHeight(); ++y)
            for (unsigned x = 0; x < map->GetWidth(); ++x)
                map->SetPixelAt(x, y, BM_PixelRgb24 {uint8_t(x < 50 ? 10 : 20), 90, 160});
    }
    // Returning to the first map after the padded one shows that neither its pixels nor its row
    // layout linger. Screen column 10 falls near bitmap column 16, in the half with red 10, and
    // column 54 near 85, in the half with red 20.
    for (const BM_PixelMap<BM_PixelRgb24>* map : {&second, &padded, &second}) {
        canvas->EndDraw(false);
        ASSERT_TRUE(canvas->BeginDraw(true, true, false));
        canvas->SetModelMatrix(m);
        canvas->AddBitmap(*map);
        EXPECT_EQ(At(10, 32), VS_RGBA(10, 90, 160, 255));
        EXPECT_EQ(At(54, 62), VS_RGBA(20, 90, 160, 255));
    }
}

} // namespace
