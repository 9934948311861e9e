#include "VS_CanvasCG.h"
#include "BM_PixelMap.h"
#include "BackEndTestSupport.h"
#include "CGraphicOps.h"
#include "CM_Color.h"
#include "PR_Preferences.h"
#include "VS_BackEnds.h"
#include "VS_ColorTransform.h"
#include "VS_Framework.h"
#include "VS_GradientShaderCG.h"
#include "VS_GraphicOpsLink.h"
#include "VS_PaintedPixels.h"
#include "VS_PickingCanvas.h"
#include "VS_RecordingCanvas.h"
#include "VS_TextureShaderCG.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

constexpr VS_RGBA kRed(255, 0, 0, 255);

// Pixels of the image that differ from the expected picture's.
int DifferingPixels(const QImage& image, const QImage& expected)
{
    int differing = 0;
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x)
            differing += image.pixel(x, y) != expected.pixel(x, y);
    return differing;
}

class CanvasCGTest : public ::testing::Test
{
protected:
    static constexpr int kSize = 32;

    CanvasCGTest()
        : canvas(kSize, kSize, false)
    {
        SetPixelProjection(canvas, kSize);
        canvas.SetBackground(VS_RGBA(0, 0, 0, 0));
        EXPECT_TRUE(canvas.BeginDraw(true, true, false));
    }

    void Draw(unsigned kind, std::vector<VS_Vector> v, VS_RGBA colour = kRed)
    {
        canvas.SetArray(v.data(), v.size(), colour);
        canvas.RenderVertices(kind, unsigned(v.size()), 0, nullptr, nullptr);
    }

    bool Set(int x, int y) { return canvas.GetPixel(x, y).m_alpha != 0; }

    // Pixels whose coverage differs from the painter's picture.
    int DifferingAlpha(const QImage& expected)
    {
        int differing = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                differing += canvas.GetPixel(x, y).m_alpha != qAlpha(expected.pixel(x, y));
        return differing;
    }

    VS_CanvasCG canvas;
};

TEST_F(CanvasCGTest, StripsFillTheirOutlineAndListsWholeTriangles)
{
    // The strip's outline runs 3, 1, 0, 2, 4: a square and a triangle.
    Draw(VS_CanvasObjBuilder::kTriangleStrip, {{0, 0, 0}, {0, 8, 0}, {8, 0, 0}, {8, 8, 0}, {16, 0, 0}});
    EXPECT_TRUE(Set(1, 6));
    EXPECT_TRUE(Set(6, 1));
    EXPECT_TRUE(Set(9, 1));
    EXPECT_FALSE(Set(14, 6));
    EXPECT_FALSE(Set(4, 10));

    // Seven vertices: two triangles, the seventh ignored.
    canvas.BeginDraw(true, true, false);
    canvas.EndDraw(false);
    ASSERT_TRUE(canvas.BeginDraw(true, true, false));
    Draw(VS_CanvasObjBuilder::kTriangleList,
        {{0, 20, 0}, {8, 20, 0}, {0, 28, 0}, {20, 20, 0}, {28, 20, 0}, {20, 28, 0}, {30, 0, 0}});
    EXPECT_TRUE(Set(2, 22));
    EXPECT_TRUE(Set(22, 22));
    EXPECT_FALSE(Set(28, 10));
}

// A strip of any length, listed or through indices (which may pick from
// anywhere in the array), fills its outline: down the odd vertices, up the
// even ones, then the last of an odd count.
TEST_F(CanvasCGTest, StripsOfAnyLengthFillTheirOutlineListedOrIndexed)
{
    // A zigzag between two rows, each vertex a little further right.
    std::vector<VS_Vector> zigzag;
    for (int i = 0; i < 7; ++i)
        zigzag.push_back({float(2 + 4 * i), i % 2 ? 26.0f : 3.0f, 0.0f});
    for (unsigned count : {3u, 4u, 5u, 6u, 7u}) {
        for (bool indexed : {false, true}) {
            SCOPED_TRACE(::testing::Message() << count << (indexed ? " indexed" : " listed"));
            canvas.EndDraw(false);
            ASSERT_TRUE(canvas.BeginDraw(true, true, false));
            // Indexed: the strip's vertices stored backwards after a junk one.
            std::vector<VS_Vector> stored {{-50.0f, -50.0f, 0.0f}};
            std::vector<uint32_t> indices;
            for (unsigned i = 0; i < count; ++i) {
                stored.insert(stored.begin() + 1, zigzag[i]);
                indices.push_back(count - i);
            }
            if (indexed) {
                canvas.SetArray(stored.data(), stored.size(), kRed);
                canvas.RenderIndexVertices(VS_CanvasObjBuilder::kIndexedTriangleStrip, count, indices.data());
            } else {
                Draw(VS_CanvasObjBuilder::kTriangleStrip,
                    std::vector<VS_Vector>(zigzag.begin(), zigzag.begin() + count));
            }

            std::vector<QPointF> outline;
            const unsigned even = count & ~1u;
            for (unsigned i = even - 1; i < even; i -= 2)
                outline.emplace_back(zigzag[i].m_x, zigzag[i].m_y);
            for (unsigned i = 0; i < even; i += 2)
                outline.emplace_back(zigzag[i].m_x, zigzag[i].m_y);
            if (count != even)
                outline.emplace_back(zigzag[count - 1].m_x, zigzag[count - 1].m_y);
            QImage expected(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
            expected.fill(Qt::transparent);
            QPainter painter(&expected);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(255, 0, 0));
            painter.drawPolygon(outline.data(), int(outline.size()), Qt::WindingFill);
            painter.end();
            EXPECT_EQ(DifferingAlpha(expected), 0);
        }
    }
}

// A model matrix with a w column divides every point by its w, one
// without leaves it alone; a vertex that maps to no point drops its
// triangle. Each case against the painter filling the points worked out
// here (the numbers chosen so that float arithmetic is exact but for the
// division itself).
TEST_F(CanvasCGTest, PointsAreDividedByTheirWAndThoseAtNoPointDropped)
{
    const float nan = std::nanf("");
    const float inf = INFINITY;
    struct Case
    {
        const char* name;
        // The model matrix's w column: m[0][3], m[1][3], m[3][3].
        float wx, wy, w1;
        std::vector<VS_Vector> triangles;
    };
    const std::vector<Case> cases = {
        {"affine", 0.0f, 0.0f, 1.0f, {{2, 2, 0}, {20, 4, 0}, {6, 24, 0}}},
        {"w the same everywhere", 0.0f, 0.0f, 2.0f, {{2, 2, 0}, {40, 8, 0}, {10, 60, 0}}},
        {"w growing along x", 1.0f / 16.0f, 0.0f, 1.0f, {{2, 2, 0}, {28, 4, 0}, {6, 28, 0}}},
        {"w growing along y, m[3][3] still 1", 0.0f, 1.0f / 32.0f, 1.0f, {{2, 2, 0}, {28, 4, 0}, {6, 28, 0}}},
        {"not finite, then a whole triangle", 0.0f, 0.0f, 1.0f,
            {{nan, 2, 0}, {20, 4, 0}, {6, 24, 0}, {2, 2, inf}, {20, 4, 0}, {6, 24, 0}, {2, 2, 0}, {12, 2, 0},
                {2, 12, 0}}},
        {"w of 0", 1.0f, 0.0f, 0.0f, {{0, 2, 0}, {20, 4, 0}, {6, 24, 0}, {2, 2, 0}, {12, 2, 0}, {2, 12, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VS_Matrix model = VS_Matrix::CreateIdentity();
        model.m[0][3] = c.wx;
        model.m[1][3] = c.wy;
        model.m[3][3] = c.w1;
        canvas.EndDraw(false);
        ASSERT_TRUE(canvas.BeginDraw(true, true, false));
        canvas.SetModelMatrix(model);
        Draw(VS_CanvasObjBuilder::kTriangleList, c.triangles);
        canvas.SetModelMatrix(VS_Matrix::CreateIdentity());

        QImage expected(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::transparent);
        QPainter painter(&expected);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 0, 0));
        for (std::size_t t = 0; t + 3 <= c.triangles.size(); t += 3) {
            QPointF points[3];
            bool finite = true;
            for (std::size_t i = 0; i < 3; ++i) {
                const VS_Vector& v = c.triangles[t + i];
                const float w = v.m_x * c.wx + v.m_y * c.wy + c.w1;
                const float x = w == 1.0f ? v.m_x : v.m_x / w;
                const float y = w == 1.0f ? v.m_y : v.m_y / w;
                finite = finite && std::isfinite(x) && std::isfinite(y) && std::isfinite(v.m_z);
                points[i] = QPointF(x, y);
            }
            if (finite)
                painter.drawPolygon(points, 3, Qt::WindingFill);
        }
        painter.end();
        EXPECT_EQ(DifferingAlpha(expected), 0);
    }
}

TEST_F(CanvasCGTest, PixelsArePremultipliedAndBlackOutside)
{
    EXPECT_EQ(canvas.GetPixel(kSize, 0), VS_RGBA(0, 0, 0, 255));
    EXPECT_EQ(canvas.GetPixel(0, kSize), VS_RGBA(0, 0, 0, 255));
    Draw(
        VS_CanvasObjBuilder::kTriangleFan, {{0, 0, 0}, {32, 0, 0}, {32, 32, 0}, {0, 32, 0}}, VS_RGBA(200, 100, 0, 128));
    EXPECT_EQ(canvas.GetPixel(5, 5), VS_RGBA(100, 50, 0, 128));
    // Transparency off: opaque.
    canvas.SetTransparencyImpl(false);
    Draw(
        VS_CanvasObjBuilder::kTriangleFan, {{0, 0, 0}, {32, 0, 0}, {32, 32, 0}, {0, 32, 0}}, VS_RGBA(200, 100, 0, 128));
    EXPECT_EQ(canvas.GetPixel(5, 5), VS_RGBA(200, 100, 0, 255));
    // A second frame needs the first one ended.
    EXPECT_FALSE(canvas.BeginDraw(true, true, false));
}

TEST_F(CanvasCGTest, EllipsesClipPathsMasksAndFlattenGroups)
{
    canvas.SetFillColorImpl(kRed);
    canvas.AddEllipseImpl(VS_Vector(0, 0, 0), VS_Vector(16, 8, 0));
    canvas.FillPathImpl();
    EXPECT_TRUE(Set(8, 4));
    EXPECT_TRUE(Set(1, 4));
    EXPECT_FALSE(Set(1, 1));
    EXPECT_FALSE(Set(8, 9));

    // A clip path keeps a later fill to the left half.
    canvas.BeginDraw(false, false, false);
    canvas.EndDraw(false);
    ASSERT_TRUE(canvas.BeginDraw(true, true, false));
    canvas.SetArray(nullptr, 0, kRed);
    const std::vector<VS_Vector> left = {{0, 0, 0}, {16, 0, 0}, {16, 32, 0}, {0, 32, 0}};
    canvas.SetArray(left.data(), left.size(), kRed);
    canvas.RenderVertices(VS_CanvasObjBuilder::kPath, 4, 0, nullptr, nullptr);
    canvas.SetClippingPathImpl();
    Draw(VS_CanvasObjBuilder::kTriangleFan, {{0, 0, 0}, {32, 0, 0}, {32, 32, 0}, {0, 32, 0}});
    canvas.ClearClippingPathImpl();
    EXPECT_TRUE(Set(4, 4));
    EXPECT_FALSE(Set(20, 4));

    // A mask-only clipping mask paints nothing itself and clips what follows.
    canvas.EndDraw(false);
    ASSERT_TRUE(canvas.BeginDraw(true, true, false));
    canvas.BeginClippingMask(true);
    Draw(VS_CanvasObjBuilder::kTriangleFan, {{0, 0, 0}, {8, 0, 0}, {8, 32, 0}, {0, 32, 0}}, VS_RGBA(0, 0, 255, 255));
    canvas.EndClippingMask();
    Draw(VS_CanvasObjBuilder::kTriangleFan, {{0, 0, 0}, {32, 0, 0}, {32, 32, 0}, {0, 32, 0}});
    canvas.ClearClippingMask(VS_Vector(), VS_Vector());
    EXPECT_EQ(canvas.GetPixel(4, 4), kRed);
    EXPECT_FALSE(Set(20, 4));
    Draw(VS_CanvasObjBuilder::kTriangleFan, {{24, 24, 0}, {32, 24, 0}, {32, 32, 0}, {24, 32, 0}});
    EXPECT_TRUE(Set(28, 28));

    // Two overlapping translucent shapes of a flatten group: their union
    // once, in the group's colour.
    canvas.EndDraw(false);
    ASSERT_TRUE(canvas.BeginDraw(true, true, false));
    CGraphicOps ops;
    canvas.BeginFlatten(ops, true);
    Draw(VS_CanvasObjBuilder::kTriangleFan, {{0, 0, 0}, {20, 0, 0}, {20, 20, 0}, {0, 20, 0}});
    Draw(VS_CanvasObjBuilder::kTriangleFan, {{10, 10, 0}, {30, 10, 0}, {30, 30, 0}, {10, 30, 0}});
    canvas.EndFlatten(ops, true, VS_RGBA(0, 0, 200, 128));
    EXPECT_EQ(canvas.GetPixel(5, 5), canvas.GetPixel(15, 15));
    EXPECT_EQ(canvas.GetPixel(25, 25), canvas.GetPixel(15, 15));
    EXPECT_EQ(canvas.GetPixel(15, 15), VS_RGBA(0, 0, 100, 128));
    EXPECT_FALSE(Set(25, 5));
}

TEST_F(CanvasCGTest, TexturesFillTheCellsOfTheirBox)
{
    BM_PixelMap<BM_PixelRgba32> bitmap(2, 2);
    for (unsigned y = 0; y < 2; ++y)
        for (unsigned x = 0; x < 2; ++x)
            bitmap.SetPixelAt(x, y, BM_PixelRgba32 {250, 0, 0, 255});
    VS_TextureShaderCG shader(&bitmap);
    CGraphicOps ops;
    ops.SetVisualCanvas(&canvas);
    SetPixelProjection(canvas, kSize);
    // Unit cells of 8 pixels, cell (0, 0) at pixel (16, 16).
    VS_Matrix m = VS_Matrix::CreateIdentity();
    m.Scale(8.0f, 8.0f, 1.0f);
    m.Translate(16.0f, 16.0f, 0.0f);
    canvas.SetModelMatrix(m);

    shader.SetTile(false);
    shader.Draw(ops, nullptr, true, VS_Vector(-0.5f, -0.5f, 0), VS_Vector(1.5f, 0.5f, 0), 0xFF);
    EXPECT_TRUE(Set(20, 20));
    EXPECT_FALSE(Set(10, 10));
    EXPECT_FALSE(Set(28, 20));

    canvas.EndDraw(false);
    ASSERT_TRUE(canvas.BeginDraw(true, true, false));
    shader.SetTile(true);
    shader.Draw(ops, nullptr, true, VS_Vector(-0.5f, -0.5f, 0), VS_Vector(1.5f, 0.5f, 0), 0xFF);
    // Cells -1 to 1 of rows -1 and 0.
    for (auto [x, y] : {std::pair {10, 10}, {20, 10}, {30, 10}, {10, 20}, {20, 20}, {30, 20}})
        EXPECT_EQ(canvas.GetPixel(x, y), VS_RGBA(250, 0, 0, 255)) << x << "," << y;
    EXPECT_FALSE(Set(20, 26));
    EXPECT_FALSE(Set(4, 20));
    ops.SetVisualCanvas(nullptr);
}

// A linear gradient from red to blue, whatever the colour.
void RedToBlue(const CM_Color&, CGraphicOps*, VS_GradientData& out)
{
    out.m_type = 1;
    out.m_start = VS_RGBA(255, 0, 0, 255);
    out.m_stops = {{0.0, VS_RGBA(255, 0, 0, 255)}, {1.0, VS_RGBA(0, 0, 255, 255)}};
}

// Swaps red and blue.
class Swap : public VS_ColorTransform
{
public:
    bool ShadeTexture() const override { return false; }
    void ApplyColorTransform(const VS_RGBA* first, const VS_RGBA* last, VS_RGBA* out) override
    {
        for (; first != last; ++first, ++out)
            *out = SwapColor(*first);
    }
    VS_RGBA ApplyColorTransform(const VS_RGBA& c) override { return SwapColor(c); }
    bool NeedReference() const override { return false; }
    void SetReference(unsigned) override { }
    uint32_t GetColorId() const override { return 0; }
};

TEST_F(CanvasCGTest, GradientsRunAlongTheUnitSpaceThroughTheColourTransform)
{
    CGraphicOps ops;
    ops.SetVisualCanvas(&canvas);
    SetPixelProjection(canvas, kSize);
    VS_GraphicOpsLink::InstallGeometry(nullptr, nullptr, &RedToBlue);
    // x from 0 to 1 over pixels 8 to 24.
    VS_Matrix m = VS_Matrix::CreateIdentity();
    m.Scale(16.0f, 16.0f, 1.0f);
    m.Translate(8.0f, 0.0f, 0.0f);
    canvas.SetModelMatrix(m);
    CM_Color colour;
    VS_GradientShaderCG shader(&colour);
    shader.Draw(ops, nullptr, true, VS_Vector(0, 0, 0), VS_Vector(1, 1, 0), 0xFF);
    EXPECT_TRUE(shader.IsLinear());
    // Padded past both ends.
    EXPECT_EQ(canvas.GetPixel(2, 5), VS_RGBA(255, 0, 0, 255));
    EXPECT_EQ(canvas.GetPixel(30, 5), VS_RGBA(0, 0, 255, 255));
    const VS_RGBA middle = canvas.GetPixel(16, 5);
    EXPECT_NEAR(middle.m_red, 128, 12);
    EXPECT_NEAR(middle.m_blue, 128, 12);

    Swap swap;
    shader.Draw(ops, &swap, true, VS_Vector(0, 0, 0), VS_Vector(1, 1, 0), 0xFF);
    EXPECT_EQ(canvas.GetPixel(2, 5), VS_RGBA(0, 0, 255, 255));
    EXPECT_EQ(canvas.GetPixel(30, 5), VS_RGBA(255, 0, 0, 255));
    ops.SetVisualCanvas(nullptr);
    // The context's own accessors again.
    CGraphicOps restore;
}

// A widget whose paint handler draws a canvas inside a guard.
class CanvasWidget : public QWidget
{
public:
    explicit CanvasWidget(VS_CanvasCG& canvas)
        : m_canvas(canvas)
    {
        resize(64, 64);
    }
    bool m_began = false;
    int m_countInside = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        SetCurrentCGContext outer(this);
        SetCurrentCGContext inner(this);
        m_countInside = SetCurrentCGContext::s_success;
        m_canvas.SetWindowPos(0, 0, 64, 64);
        m_began = m_canvas.BeginDraw(true, true, false);
        if (m_began) {
            DrawScene(m_canvas);
            m_canvas.EndDraw(true);
        }
    }

private:
    VS_CanvasCG& m_canvas;
};

TEST(CanvasCGWindow, GuardsShareOnePainterAndOnlyCountUnderOtherBackEnds)
{
    EnsureApplication();
    PR_Preferences& prefs = PR_Preferences::GetInstance();
    const int32_t savedType = prefs.RendererType();
    VS_Framework* const saved = VS_Framework::m_pInst;
    VS_InstallBackEnds();

    // Another back end current: the guard only counts.
    VS_Framework::m_pInst = nullptr;
    {
        SetCurrentCGContext guard(nullptr);
        EXPECT_EQ(SetCurrentCGContext::s_success, 1);
        EXPECT_EQ(VS_CanvasCG::s_context, nullptr);
    }
    EXPECT_EQ(SetCurrentCGContext::s_success, 0);

    // The QPainter back end current, whatever renderer the preferences ask
    // for (a platform without OpenGL widgets draws with it).
    prefs.SetRendererType(14);
    ASSERT_TRUE(VS_Framework::CreateCoreGraphicsFramework());
    {
        // Outside a paint event nothing opens and nothing is counted.
        SetCurrentCGContext guard(nullptr);
        EXPECT_EQ(SetCurrentCGContext::s_success, 0);
    }
    VS_CanvasCG canvas;
    CanvasWidget widget(canvas);
    canvas.Create(PL_Window(&widget));
    canvas.SetBackground(VS_RGBA(255, 255, 255, 255));
    SetPixelProjection(canvas, 64);
    const QImage shot = widget.grab().toImage().convertToFormat(QImage::Format_RGBA8888);
    EXPECT_TRUE(widget.m_began);
    EXPECT_EQ(widget.m_countInside, 2);
    EXPECT_EQ(SetCurrentCGContext::s_success, 0);
    EXPECT_EQ(VS_CanvasCG::s_context, nullptr);
    EXPECT_FALSE(canvas.BeginDraw(true, true, false));
    SaveScreenshot(shot, u"qpainter_window"_qs);
    EXPECT_EQ(shot.pixelColor(8, 8), QColor(220, 30, 30));
    EXPECT_EQ(shot.pixelColor(42, 50), QColor(230, 220, 20));
    EXPECT_EQ(shot.pixelColor(55, 50), QColor(Qt::white));
    prefs.SetRendererType(savedType);
    VS_Framework::m_pInst = saved;
}

TEST(CanvasCGFramework, IsMadeCurrentOnceInstalled)
{
    VS_Framework* saved = VS_Framework::m_pInst;
    VS_Framework::InstallBackEnds(nullptr, nullptr);
    EXPECT_FALSE(VS_Framework::CreateCoreGraphicsFramework());
    VS_InstallBackEnds();
    ASSERT_TRUE(VS_Framework::CreateCoreGraphicsFramework());
    VS_Framework* framework = VS_Framework::m_pInst;
    VS_Canvas* picking = framework->CreatePickingCanvas(10, 10);
    ASSERT_TRUE(dynamic_cast<VS_CanvasCG*>(picking));
    unsigned w = 0, h = 0;
    picking->GetDimension(w, h);
    EXPECT_EQ(w, 10u);
    EXPECT_EQ(framework->CreateBitmapCanvas(), nullptr);
    framework->DestroyCanvas(picking);
    VS_Framework::m_pInst = saved;
}

// Wide strokes are painted from outlines kept from one frame to the next, and
// small ones and single thin segments from pictures made when they are
// painted a second time: every frame paints exactly what the painter's own
// stroking paints, and the same points at another width or colour are not
// taken for a kept outline or picture.
TEST(CanvasCGStrokes, PaintWhatThePainterStrokes)
{
    // A power of two keeps the pixel projection exact.
    constexpr int kSize = 64;
    struct Case
    {
        bool antialiasing;
        float width;
        std::vector<QPointF> points;
    };
    const std::vector<Case> cases = {
        {true, 4.0f, {{5, 5}, {40, 8}, {30, 40}, {6, 30}}},
        {false, 4.0f, {{5, 5}, {40, 8}, {30, 40}, {6, 30}}},
        // Nearly straight joins, as on a sampled curve.
        {true, 3.0f, {{10, 10}, {10.5, 10.25}, {11, 10.25}, {11.5, 10}, {50, 57.5}}},
        {true, 2.5f, {{4, 24}, {60, 24}}},
        // A segment of no length, and one closing on its start.
        {false, 7.0f, {{24, 24}, {24, 24}, {30, 20}}},
        {true, 6.0f, {{20, 20}, {44, 20}, {44, 44}, {20, 20}}},
        // A pixel wide or less: the painter's own line drawing.
        {true, 1.0f, {{3, 3}, {45, 40}, {50, 10.5}}},
        {false, 1.0f, {{3, 3}, {45, 40}, {50, 10.5}}},
        {true, 0.5f, {{60, 3}, {4, 50}}},
        // Thin outlines back to their start, as a handle's square is drawn.
        {true, 1.0f, {{10.5, 10.5}, {15.5, 10.5}, {15.5, 15.5}, {10.5, 15.5}, {10.5, 10.5}}},
        {false, 1.0f, {{40.25, 8}, {56, 20.75}, {33, 30.5}, {40.25, 8}}},
        // Single segments, as ticks, one at the image's edge.
        {true, 1.0f, {{20.5, 40.125}, {27.375, 41}}},
        {false, 1.0f, {{10.25, 30.5}, {12.75, 37.25}}},
        {true, 1.0f, {{0.5, 5}, {9, 12}}},
    };
    const auto reference = [&](const Case& c, const QColor& colour, double width) {
        QImage image(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, c.antialiasing);
        QPainterPath path;
        path.moveTo(c.points[0]);
        for (std::size_t i = 1; i < c.points.size(); ++i)
            path.lineTo(c.points[i]);
        painter.strokePath(path, QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        return image;
    };
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const Case& c = cases[k];
        VS_CanvasCG canvas(kSize, kSize, c.antialiasing);
        SetPixelProjection(canvas, kSize);
        canvas.SetBackground(VS_RGBA(255, 255, 255, 255));
        std::vector<VS_Vector> v;
        for (const QPointF& p : c.points)
            v.emplace_back(float(p.x()), float(p.y()), 0.0f);
        struct Stroke
        {
            float width;
            VS_RGBA colour;
        };
        // A picture once the second frame repeats the first: a wide stroke's
        // outline, or a single thin segment whose picture stays inside the
        // image (caps and smoothing reach 2 pixels past its ends).
        const QRectF inside = QRectF(2, 2, kSize - 4, kSize - 4);
        const std::size_t pictures
            = c.width > 1.0f || (c.points.size() == 2 && inside.contains(c.points[0]) && inside.contains(c.points[1]));
        // The second frame repeats the first; the last two change one thing.
        int f = 0;
        for (const Stroke& s :
            {Stroke {c.width, VS_RGBA(20, 40, 200, 255)}, Stroke {c.width, VS_RGBA(20, 40, 200, 255)},
                Stroke {c.width + 2.0f, VS_RGBA(20, 40, 200, 255)}, Stroke {c.width, VS_RGBA(200, 40, 20, 128)}}) {
            if (f++ == 1)
                EXPECT_EQ(canvas.KeptPictures(), 0u) << "case " << k << ", drawn as it came when first seen";
            ASSERT_TRUE(canvas.BeginDraw(true, true, false));
            canvas.SetLineWidth(s.width);
            canvas.SetArray(v.data(), v.size(), s.colour);
            canvas.RenderVertices(VS_CanvasObjBuilder::kPolyline, unsigned(v.size()), 0, nullptr, nullptr);
            canvas.EndDraw(true);
            const QImage expected = reference(
                c, QColor(s.colour.m_red, s.colour.m_green, s.colour.m_blue, s.colour.m_alpha), double(s.width));
            const int differ = DifferingPixels(canvas.GetImage(), expected);
            EXPECT_EQ(differ, 0) << "case " << k << ", width " << s.width;
            if (f == 2)
                EXPECT_EQ(canvas.KeptPictures(), pictures) << "case " << k << ", seen a second time";
        }
    }
}

// Small thin closed outlines (handles' squares) painted again over the very
// pixels they were painted over before are repainted from what their painting
// left then: every frame paints exactly what the painter's own line drawing
// paints, whether the outline is drawn as it comes (seen once, near the
// image's edge), its painting kept or repainted, or painted again because
// what lies under it changed (the background, another outline across it, a
// single pixel just beside it) or its colour did.
TEST(CanvasCGRepaints, PaintWhatThePainterDraws)
{
    constexpr int kSize = 32;
    struct Case
    {
        bool antialiasing;
        VS_RGBA colour;
        std::vector<QPointF> points;
    };
    const VS_RGBA blue(20, 40, 200, 255);
    const VS_RGBA red(200, 40, 20, 128);
    const std::vector<Case> cases = {
        // A handle's square on the pixel centres, off them, on whole pixels.
        {true, blue, {{10.5, 10.5}, {15.5, 10.5}, {15.5, 15.5}, {10.5, 15.5}, {10.5, 10.5}}},
        {true, red, {{10.25, 9.75}, {15.25, 9.75}, {15.25, 14.75}, {10.25, 14.75}, {10.25, 9.75}}},
        {false, red, {{10, 10}, {15, 10}, {15, 15}, {10, 15}, {10, 10}}},
        {false, blue, {{10.375, 11.5}, {15.375, 11.5}, {15.375, 16.5}, {10.375, 16.5}, {10.375, 11.5}}},
        // A triangle back to its start.
        {true, red, {{8.5, 20.25}, {20.75, 9}, {22, 21.5}, {8.5, 20.25}}},
        // Too near the edge for its reach: drawn as it comes every time.
        {true, blue, {{1.5, 1.5}, {6.5, 1.5}, {6.5, 6.5}, {1.5, 6.5}, {1.5, 1.5}}},
    };
    // What lies under the outline, frame by frame, and its colour.
    struct Frame
    {
        VS_RGBA background;
        bool across;     // another outline drawn across it first
        bool beside;     // one pixel set just beside it first
        bool otherColour;
    };
    const VS_RGBA white(255, 255, 255, 255), grey(120, 130, 140, 255);
    const std::vector<Frame> frames = {
        {white, false, false, false}, // seen once
        {white, false, false, false}, // seen again: kept
        {white, false, false, false}, // repainted
        {white, true, false, false},
        {white, false, false, false},
        {white, false, false, false},
        {grey, false, false, false},
        {grey, false, true, false},
        {grey, false, false, false},
        {grey, false, false, false},
        {grey, false, false, true},
    };
    const std::vector<QPointF> crossing = {{4.5, 12.5}, {27.5, 13.25}, {26.5, 18.5}, {4.5, 12.5}};
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const Case& c = cases[k];
        VS_CanvasCG canvas(kSize, kSize, c.antialiasing);
        SetPixelProjection(canvas, kSize);
        std::vector<VS_Vector> v, cross;
        for (const QPointF& p : c.points)
            v.emplace_back(float(p.x()), float(p.y()), 0.0f);
        for (const QPointF& p : crossing)
            cross.emplace_back(float(p.x()), float(p.y()), 0.0f);
        // Just beside the outline's first point: inside the area whose
        // pixels its painting may touch.
        const QPoint beside(std::max(int(c.points[0].x()) - 2, 0), std::max(int(c.points[0].y()) - 2, 0));
        const bool inside = k + 1 != cases.size();
        for (std::size_t f = 0; f < frames.size(); ++f) {
            const Frame& frame = frames[f];
            const VS_RGBA colour = frame.otherColour ? VS_RGBA(30, 160, 60, 200) : c.colour;
            const auto toQt = [](const VS_RGBA& rgba) {
                return QColor(rgba.m_red, rgba.m_green, rgba.m_blue, rgba.m_alpha);
            };
            QImage expected(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
            expected.fill(toQt(frame.background));
            {
                QPainter painter(&expected);
                painter.setRenderHint(QPainter::Antialiasing, c.antialiasing);
                painter.setPen(QPen(QColor(90, 200, 90, 160), 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                if (frame.across)
                    painter.drawPolyline(crossing.data(), int(crossing.size()));
            }
            if (frame.beside)
                expected.setPixelColor(beside, QColor(0, 0, 0));
            {
                QPainter painter(&expected);
                painter.setRenderHint(QPainter::Antialiasing, c.antialiasing);
                painter.setPen(QPen(toQt(colour), 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                painter.drawPolyline(c.points.data(), int(c.points.size()));
            }
            canvas.SetBackground(frame.background);
            ASSERT_TRUE(canvas.BeginDraw(true, true, false));
            canvas.SetLineWidth(1.0f);
            if (frame.across) {
                canvas.SetArray(cross.data(), cross.size(), VS_RGBA(90, 200, 90, 160));
                canvas.RenderVertices(VS_CanvasObjBuilder::kPolyline, unsigned(cross.size()), 0, nullptr, nullptr);
            }
            if (frame.beside) {
                // The pixel set as a one-pixel square, filled.
                const VS_Vector px[4] = {VS_Vector(float(beside.x()), float(beside.y()), 0.0f),
                    VS_Vector(float(beside.x() + 1), float(beside.y()), 0.0f),
                    VS_Vector(float(beside.x() + 1), float(beside.y() + 1), 0.0f),
                    VS_Vector(float(beside.x()), float(beside.y() + 1), 0.0f)};
                canvas.SetArray(px, 4, VS_RGBA(0, 0, 0, 255));
                canvas.RenderVertices(VS_CanvasObjBuilder::kTriangleFan, 4, 0, nullptr, nullptr);
            }
            canvas.SetArray(v.data(), v.size(), colour);
            canvas.RenderVertices(VS_CanvasObjBuilder::kPolyline, unsigned(v.size()), 0, nullptr, nullptr);
            canvas.EndDraw(true);
            EXPECT_EQ(DifferingPixels(canvas.GetImage(), expected), 0) << "case " << k << ", frame " << f;
            if (f == 0)
                EXPECT_EQ(canvas.KeptRepaints(), 0u) << "case " << k << ", drawn as it came when first seen";
            if (f == 1)
                EXPECT_EQ(canvas.KeptRepaints(), inside ? 1u : 0u) << "case " << k << ", seen a second time";
        }
    }
}

// Many-sided polygons are painted from pictures kept from one frame to the
// next, made when a polygon is seen a second time: every frame paints exactly
// what the painter's own filling paints, over what lies under it, whether the
// polygon is filled as it comes (seen once, too large), its picture made or
// reused, or passed over (a point moved a fraction of a pixel, another colour).
TEST(CanvasCGSprites, PaintWhatThePainterFills)
{
    constexpr int kSize = 64;
    // Points on a 1/256 pixel grid: the pixel projection keeps them exact.
    const auto grid = [](double v) { return std::round(v * 256.0) / 256.0; };
    // A ring as a closed strip (outer and inner rim in turn), or a disc as a fan.
    const auto ring = [&](double cx, double cy, double radius, double width, int sides) {
        std::vector<QPointF> strip;
        for (int i = 0; i <= sides; ++i) {
            const double a = 2.0 * 3.14159265358979 * double(i % sides) / double(sides);
            for (double r : {radius + width / 2.0, radius - width / 2.0})
                strip.emplace_back(grid(cx + r * std::cos(a)), grid(cy + r * std::sin(a)));
        }
        return strip;
    };
    const auto disc = [&](double cx, double cy, double radius, int sides) {
        std::vector<QPointF> fan {{grid(cx), grid(cy)}};
        for (int i = 0; i <= sides; ++i) {
            const double a = 2.0 * 3.14159265358979 * double(i) / double(sides);
            fan.emplace_back(grid(cx + radius * std::cos(a)), grid(cy + radius * std::sin(a)));
        }
        return fan;
    };
    // The strip's outline: down its odd vertices, up its even ones.
    const auto outline = [](const std::vector<QPointF>& strip) {
        std::vector<QPointF> out;
        for (std::size_t i = strip.size() - 1; i < strip.size(); i -= 2)
            out.push_back(strip[i]);
        for (std::size_t i = 0; i < strip.size(); i += 2)
            out.push_back(strip[i]);
        return out;
    };
    struct Shape
    {
        unsigned kind;
        std::vector<QPointF> points;
        VS_RGBA colour;
        // A strip folding over itself: smoothed, the union of its
        // triangles, each turning the same way.
        bool folded = false;
    };
    std::vector<QPointF> folded;
    for (int i = 0; i < 14; ++i)
        folded.emplace_back(4.0 + 1.5 * i, i % 2 ? 44.0 : 50.0);
    folded.insert(folded.end(), {{10.0, 52.0}, {8.0, 43.5}});
    const VS_RGBA blue(20, 40, 200, 255);
    const VS_RGBA red(200, 40, 20, 128);
    // Each frame: overlapping rings and discs, one across the image's edge,
    // one too large to keep.
    const auto frame = [&](double shift, const VS_RGBA& last) {
        return std::vector<Shape> {
            {VS_CanvasObjBuilder::kTriangleStrip, ring(20.3 + shift, 21.7, 9.0, 3.0, 64), blue},
            {VS_CanvasObjBuilder::kTriangleStrip, ring(26.1, 24.9, 9.0, 3.0, 64), red},
            {VS_CanvasObjBuilder::kTriangleFan, disc(45.6, 40.2, 6.5, 24), blue},
            {VS_CanvasObjBuilder::kTriangleStrip, ring(60.5, 3.25, 7.0, 2.5, 32), red},
            {VS_CanvasObjBuilder::kTriangleFan, disc(32.0, 32.0, 100.0, 32), VS_RGBA(0, 200, 0, 40)},
            {VS_CanvasObjBuilder::kTriangleStrip, ring(40.4, 20.6, 5.0, 2.0, 16), last},
            {VS_CanvasObjBuilder::kTriangleStrip, folded, red, true},
        };
    };
    for (bool antialiasing : {true, false}) {
        VS_CanvasCG canvas(kSize, kSize, antialiasing);
        SetPixelProjection(canvas, kSize);
        canvas.SetBackground(VS_RGBA(255, 255, 255, 255));
        // The first frame seen again, then again from its pictures; one ring
        // moved, seen twice; one ring in another colour. The pictures kept
        // after each: all but the one too large once seen a second time.
        const std::vector<std::vector<Shape>> frames = {frame(0.0, blue), frame(0.0, blue), frame(0.0, blue),
            frame(0.125, blue), frame(0.125, blue), frame(0.0, red)};
        const std::size_t pictures[] = {0, 6, 6, 6, 7, 7};
        for (std::size_t f = 0; f < frames.size(); ++f) {
            QImage expected(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
            expected.fill(Qt::white);
            QPainter painter(&expected);
            painter.setRenderHint(QPainter::Antialiasing, antialiasing);
            painter.setPen(Qt::NoPen);
            ASSERT_TRUE(canvas.BeginDraw(true, true, false));
            for (const Shape& shape : frames[f]) {
                std::vector<VS_Vector> v;
                for (const QPointF& p : shape.points)
                    v.emplace_back(float(p.x()), float(p.y()), 0.0f);
                canvas.SetArray(v.data(), v.size(), shape.colour);
                canvas.RenderVertices(shape.kind, unsigned(v.size()), 0, nullptr, nullptr);
                const std::vector<QPointF> polygon
                    = shape.kind == VS_CanvasObjBuilder::kTriangleStrip ? outline(shape.points) : shape.points;
                painter.setBrush(
                    QColor(shape.colour.m_red, shape.colour.m_green, shape.colour.m_blue, shape.colour.m_alpha));
                if (shape.folded && antialiasing) {
                    QPainterPath triangles;
                    triangles.setFillRule(Qt::WindingFill);
                    for (std::size_t t = 0; t + 2 < shape.points.size(); ++t) {
                        const QPointF &a = shape.points[t], &b = shape.points[t + 1], &c = shape.points[t + 2];
                        const bool turned = (b.x() - a.x()) * (c.y() - a.y()) < (c.x() - a.x()) * (b.y() - a.y());
                        triangles.addPolygon(QPolygonF({a, turned ? c : b, turned ? b : c}));
                        triangles.closeSubpath();
                    }
                    painter.drawPath(triangles);
                } else {
                    painter.drawPolygon(polygon.data(), int(polygon.size()), Qt::WindingFill);
                }
            }
            canvas.EndDraw(true);
            painter.end();
            const int differ = DifferingPixels(canvas.GetImage(), expected);
            EXPECT_EQ(differ, 0) << "frame " << f << (antialiasing ? ", smoothed" : "");
            EXPECT_EQ(canvas.KeptPictures(), pictures[f]) << "frame " << f << (antialiasing ? ", smoothed" : "");
        }
    }
}

// More shapes than the table of first sightings has room for, repainted
// frame after frame: shapes sharing a note's slot take turns, so every one
// gets its picture within a few frames instead of pushing the others out.
TEST(CanvasCGSprites, EveryShapeSeenAgainGetsItsPicture)
{
    constexpr int kSize = 64;
    constexpr int kShapes = 3000;
    VS_CanvasCG canvas(kSize, kSize, true);
    SetPixelProjection(canvas, kSize);
    std::vector<QPointF> rim;
    for (int i = 0; i <= 16; ++i) {
        const double a = 2.0 * 3.14159265358979 * double(i) / 16.0;
        rim.emplace_back(std::round(1.5 * std::cos(a) * 256.0) / 256.0, std::round(1.5 * std::sin(a) * 256.0) / 256.0);
    }
    // Small discs, each a fraction of a pixel from the others.
    std::vector<std::vector<VS_Vector>> discs;
    for (int k = 0; k < kShapes; ++k) {
        const QPointF centre(4.0 + double(k % 56) + double(k / 56) / 256.0, 32.0);
        std::vector<VS_Vector> fan {VS_Vector(float(centre.x()), float(centre.y()), 0.0f)};
        for (const QPointF& p : rim)
            fan.emplace_back(float(centre.x() + p.x()), float(centre.y() + p.y()), 0.0f);
        discs.push_back(std::move(fan));
    }
    for (int frame = 0; frame < 16; ++frame) {
        ASSERT_TRUE(canvas.BeginDraw(true, true, false));
        for (const std::vector<VS_Vector>& fan : discs) {
            canvas.SetArray(fan.data(), fan.size(), VS_RGBA(20, 40, 200, 255));
            canvas.RenderVertices(VS_CanvasObjBuilder::kTriangleFan, unsigned(fan.size()), 0, nullptr, nullptr);
        }
        canvas.EndDraw(true);
        if (frame == 0)
            EXPECT_EQ(canvas.KeptPictures(), 0u);
    }
    EXPECT_EQ(canvas.KeptPictures(), std::size_t(kShapes));
}

// Frames drawn over the last one (live ink) add new shapes: a disc painted
// there again and again is filled by the painter each time, over itself,
// and no picture is kept for it; once frames begin with a clear, it is.
TEST(CanvasCGSprites, FramesDrawnOverTheLastKeepNoPictures)
{
    constexpr int kSize = 32;
    VS_CanvasCG canvas(kSize, kSize, true);
    SetPixelProjection(canvas, kSize);
    canvas.SetBackground(VS_RGBA(0, 0, 0, 255));
    std::vector<VS_Vector> fan {VS_Vector(16.25f, 15.5f, 0.0f)};
    QPolygonF polygon;
    for (int i = 0; i <= 20; ++i) {
        const double a = 2.0 * 3.14159265358979 * double(i) / 20.0;
        const QPointF p(std::round((16.25 + 7.0 * std::cos(a)) * 256.0) / 256.0,
            std::round((15.5 + 7.0 * std::sin(a)) * 256.0) / 256.0);
        fan.emplace_back(float(p.x()), float(p.y()), 0.0f);
        polygon << p;
    }
    QImage expected(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    expected.fill(Qt::black);
    QPainter painter(&expected);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(250, 250, 250, 255));
    for (const bool clear : {false, true}) {
        for (int frame = 0; frame < 4; ++frame) {
            ASSERT_TRUE(canvas.BeginDraw(true, clear || frame == 0, false));
            canvas.SetArray(fan.data(), fan.size(), VS_RGBA(250, 250, 250, 255));
            canvas.RenderVertices(VS_CanvasObjBuilder::kTriangleFan, unsigned(fan.size()), 0, nullptr, nullptr);
            canvas.EndDraw(true);
            if (clear || frame == 0)
                expected.fill(Qt::black);
            painter.drawPolygon(polygon, Qt::WindingFill);
            EXPECT_EQ(DifferingPixels(canvas.GetImage(), expected), 0) << "frame " << frame << ", cleared " << clear;
        }
        EXPECT_EQ(canvas.KeptPictures(), clear ? 1u : 0u);
    }
}

// Triangle lists holding squares split as fans of their corners split them
// (handles' squares of one colour handed over together): a square given
// from its top left corner on, round the right way, paints what the
// painter fills for the four corners, the others what it fills for the two
// triangles one after the other, as does any other triangle (smoothed, the
// list's triangles together as one shape, each turning the same way). Painted
// straight or collected in a flatten group, over what lies under them:
// fractional, whole, tiny, beyond the image's edge and far off, opaque and
// half transparent, smoothed or not.
TEST(CanvasCGTriangleLists, SquaresPaintWhatThePainterPaints)
{
    constexpr int kSize = 64;
    struct Square
    {
        double x, y, half;
    };
    // Centres and half sides on a 1/256 pixel grid: the pixel projection
    // keeps them exact, the far ones too.
    const std::vector<Square> squares = {
        {52.0, 50.0, 14.0},
        {12.3046875, 17.70703125, 2.5},
        {14.0, 18.0, 2.5}, // over the one before
        {15.97265625, 10.72265625, 0.25},
        {30.0, 30.0, 3.0},
        {13.78125, 17.37109375, 0.25},
        {20.5, 40.5, 2.5},
        {8.203125, 25.6015625, 0.25},
        {40.75, 9.0, 0.5},
        {-1.30078125, 5.19921875, 2.5},
        {62.5, 63.0, 2.5},
        {4194304.0, 12.0, 2.5},
        {-4194304.0, -4194304.0, 2.5},
    };
    // Corner orders: from the top left round the right way, from the bottom
    // right, the other way round, and from the top right.
    using Corners = std::array<int, 4>;
    const Corners orders[] = {{0, 1, 2, 3}, {2, 3, 0, 1}, {0, 3, 2, 1}, {1, 2, 3, 0}};
    const VS_RGBA colours[] = {VS_RGBA(64, 128, 255, 255), VS_RGBA(255, 255, 255, 128)};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (bool antialiasing : {true, false})
        for (const Corners& order : orders)
            for (bool flatten : {false, true}) {
                VS_CanvasCG canvas(kSize, kSize, antialiasing);
                SetPixelProjection(canvas, kSize);
                canvas.SetBackground(VS_RGBA(90, 60, 30, 200));
                QImage expected(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
                expected.fill(QColor(90, 60, 30, 200));
                QPainter painter(&expected);
                painter.setRenderHint(QPainter::Antialiasing, antialiasing);
                painter.setPen(Qt::NoPen);
                QPainterPath group;
                group.setFillRule(Qt::WindingFill);
                QPainterPath shape;
                shape.setFillRule(Qt::WindingFill);
                // A smoothed triangle joins its list's shape turning the
                // way a positive signed area turns.
                const auto turned = [&](const QPointF* t) {
                    const double area
                        = (t[1].x() - t[0].x()) * (t[2].y() - t[0].y()) - (t[2].x() - t[0].x()) * (t[1].y() - t[0].y());
                    return area > 0.0 ? QPolygonF({t[0], t[1], t[2]}) : QPolygonF({t[0], t[2], t[1]});
                };
                CGraphicOps ops;
                ASSERT_TRUE(canvas.BeginDraw(true, true, false));
                if (flatten)
                    canvas.BeginFlatten(ops, true);
                // Lists of three squares in turn of each colour, the second
                // broken by a triangle of its own and one at no point.
                for (std::size_t first = 0; first < squares.size(); first += 3) {
                    const VS_RGBA& c = colours[(first / 3) % 2];
                    const QColor colour(c.m_red, c.m_green, c.m_blue, c.m_alpha);
                    painter.setBrush(colour);
                    std::vector<VS_Vector> v;
                    const auto add = [&](const QPointF& p) { v.emplace_back(float(p.x()), float(p.y()), 0.0f); };
                    for (std::size_t k = first; k < std::min(first + 3, squares.size()); ++k) {
                        const Square& s = squares[k];
                        const QPointF corners[4] = {{s.x - s.half, s.y - s.half}, {s.x + s.half, s.y - s.half},
                            {s.x + s.half, s.y + s.half}, {s.x - s.half, s.y + s.half}};
                        QPointF p[4];
                        for (int i = 0; i < 4; ++i)
                            p[i] = corners[order[std::size_t(i)]];
                        for (int i : {0, 1, 2, 0, 2, 3})
                            add(p[i]);
                        const QPointF first[3] = {p[0], p[1], p[2]};
                        const QPointF second[3] = {p[0], p[2], p[3]};
                        const auto collect = [&](const QPointF* points, int n) {
                            group.addPolygon(n == 3 && antialiasing ? turned(points)
                                                                    : QPolygonF(QList<QPointF>(points, points + n)));
                            group.closeSubpath();
                        };
                        if (flatten && order == orders[0]) {
                            collect(p, 4);
                        } else if (flatten) {
                            collect(first, 3);
                            collect(second, 3);
                        } else if (order == orders[0]) {
                            painter.drawPolygon(p, 4, Qt::WindingFill);
                        } else if (antialiasing) {
                            shape.addPolygon(turned(first));
                            shape.closeSubpath();
                            shape.addPolygon(turned(second));
                            shape.closeSubpath();
                        } else {
                            painter.drawPolygon(first, 3, Qt::WindingFill);
                            painter.drawPolygon(second, 3, Qt::WindingFill);
                        }
                        if (k == 4) {
                            const QPointF triangle[3] = {{40.25, 40.5}, {50.0, 44.0}, {44.5, 54.75}};
                            for (const QPointF& t : triangle)
                                add(t);
                            if (flatten) {
                                collect(triangle, 3);
                            } else if (antialiasing && order != orders[0]) {
                                shape.addPolygon(turned(triangle));
                                shape.closeSubpath();
                            } else {
                                painter.drawPolygon(triangle, 3, Qt::WindingFill);
                            }
                            v.insert(v.end(), {{10, 10, 0}, {nan, 10, 0}, {20, 20, 0}});
                        }
                    }
                    if (!shape.isEmpty())
                        painter.fillPath(shape, colour);
                    shape = QPainterPath();
                    shape.setFillRule(Qt::WindingFill);
                    canvas.SetArray(v.data(), v.size(), c);
                    canvas.RenderVertices(VS_CanvasObjBuilder::kTriangleList, unsigned(v.size()), 0, nullptr, nullptr);
                }
                if (flatten) {
                    canvas.EndFlatten(ops, true, colours[1]);
                    painter.fillPath(group, QColor(255, 255, 255, 128));
                }
                canvas.EndDraw(true);
                painter.end();
                const int differ = DifferingPixels(canvas.GetImage(), expected);
                EXPECT_EQ(differ, 0) << (antialiasing ? "smoothed" : "unsmoothed") << ", corners from " << order[0]
                                     << " towards " << order[1] << (flatten ? ", flattened" : "");
            }
}

// Smoothed triangles of one colour, a ring's strip, a fan and a list of
// two crossing triangles turning opposite ways, on both canvases painting
// through the toolkit: painted as their union is filled, its outline turning
// the way of a positive signed area (so no seam inside a band of one
// colour, and a half-transparent overlap blended once, without a hole);
// unsmoothed, as each triangle aliased on its own. A list scattered in
// groups apart paints what all its triangles filled as one path paint.
TEST(SmoothedTriangles, FillTheirUnionOnBothPainterCanvases)
{
    constexpr int kSize = 64;
    // On a 1/256 pixel grid, which the pixel projection keeps exact.
    const auto grid = [](double v) { return std::round(v * 256.0) / 256.0; };
    const QPointF centre(31.7, 32.4);
    const auto onCircle = [&](double radius, double angle) {
        return QPointF(grid(centre.x() + radius * std::cos(angle)), grid(centre.y() + radius * std::sin(angle)));
    };
    constexpr int kSteps = 48;
    constexpr double kTurn = 2.0 * 3.14159265358979;
    // The ring: inner and outer circle in turn, the first pair again last;
    // its outline the outer circle one way, the inner the other.
    std::vector<QPointF> ring;
    QPolygonF outer, inner;
    for (int i = 0; i <= kSteps; ++i) {
        const double a = kTurn * double(i % kSteps) / kSteps;
        ring.push_back(onCircle(17.0, a));
        ring.push_back(onCircle(25.5, a));
        if (i < kSteps) {
            inner.prepend(ring[ring.size() - 2]);
            outer << ring.back();
        }
    }
    QPainterPath ringOutline;
    ringOutline.setFillRule(Qt::WindingFill);
    ringOutline.addPolygon(outer);
    ringOutline.closeSubpath();
    ringOutline.addPolygon(inner);
    ringOutline.closeSubpath();
    // Three quarters of a disc as a fan from its centre.
    std::vector<QPointF> fan {centre};
    for (int i = 0; i <= 36; ++i)
        fan.push_back(onCircle(22.0, 0.75 * kTurn * double(i) / 36.0));
    QPainterPath fanOutline;
    fanOutline.setFillRule(Qt::WindingFill);
    fanOutline.addPolygon(QPolygonF(QList<QPointF>(fan.begin(), fan.end())));
    fanOutline.closeSubpath();
    // Two triangles crossing each other, the second turning the other way.
    const std::vector<QPointF> crossing {
        {8.25, 10.5}, {50.75, 14.0}, {20.5, 52.25}, {56.0, 50.5}, {44.0, 8.5}, {14.75, 20.0}};
    QPainterPath crossingOutline;
    crossingOutline.setFillRule(Qt::WindingFill);
    crossingOutline.addPolygon(QPolygonF({crossing[0], crossing[1], crossing[2]}));
    crossingOutline.closeSubpath();
    crossingOutline.addPolygon(QPolygonF({crossing[3], crossing[5], crossing[4]}));
    crossingOutline.closeSubpath();

    // A list scattered over the image, as one path: two triangles sharing
    // an edge and two overlapping, each pair listed apart among others far
    // from them; two apart joined by a third meeting both; lone ones.
    const auto listPath = [](const std::vector<QPointF>& p) {
        QPainterPath path;
        path.setFillRule(Qt::WindingFill);
        for (std::size_t t = 0; t + 2 < p.size(); t += 3) {
            const bool turn = (p[t + 1].x() - p[t].x()) * (p[t + 2].y() - p[t].y())
                > (p[t + 2].x() - p[t].x()) * (p[t + 1].y() - p[t].y());
            path.addPolygon(QPolygonF({p[t], p[t + (turn ? 1 : 2)], p[t + (turn ? 2 : 1)]}));
            path.closeSubpath();
        }
        return path;
    };
    const std::vector<QPointF> scattered {
        {4.25, 4.5}, {18.5, 5.75}, {6.0, 17.25},      // shares its long edge with the fourth
        {44.5, 46.25}, {58.75, 47.5}, {50.0, 60.5},   // overlapped by the fifth
        {46.25, 4.5}, {58.5, 6.0}, {52.0, 14.75},     // alone
        {18.5, 5.75}, {6.0, 17.25}, {19.25, 18.5},    // the first's other half
        {47.0, 58.0}, {56.5, 44.0}, {59.5, 59.75},    // over the second
        {3.5, 40.0}, {12.0, 41.5}, {7.0, 50.25},      // the next two apart
        {22.5, 52.0}, {30.25, 54.0}, {25.0, 61.5},    // ...
        {11.0, 44.0}, {24.0, 55.0}, {14.0, 50.0},     // meeting both
        {30.5, 28.25}, {31.0, 28.5}, {30.75, 29.0},   // a speck, alone
    };
    const QPainterPath scatteredPath = listPath(scattered);
    // More groups apart than are kept, the last triangle over the first:
    // all filled as one path.
    std::vector<QPointF> specks;
    for (int i = 0; i < 24; ++i) {
        const double x = 2.5 + 10.0 * (i % 6), y = 3.25 + 12.0 * (i / 6);
        specks.insert(specks.end(), {{x, y}, {x + 3.5, y + 0.75}, {x + 1.25, y + 4.0}});
    }
    specks.insert(specks.end(), {{3.0, 6.5}, {5.5, 2.0}, {6.25, 6.0}});
    const QPainterPath specksPath = listPath(specks);

    struct Case
    {
        const char* name;
        unsigned kind;
        const std::vector<QPointF>* points;
        const QPainterPath* outline;
        VS_RGBA colour;
        bool smoothing;
    };
    const VS_RGBA gold(250, 200, 10, 255);
    const VS_RGBA glass(250, 200, 10, 128);
    const Case cases[] = {
        {"ring", VS_CanvasObjBuilder::kTriangleStrip, &ring, &ringOutline, gold, true},
        {"translucent ring", VS_CanvasObjBuilder::kTriangleStrip, &ring, &ringOutline, glass, true},
        {"fan", VS_CanvasObjBuilder::kTriangleFan, &fan, &fanOutline, gold, true},
        {"crossing", VS_CanvasObjBuilder::kTriangleList, &crossing, &crossingOutline, glass, true},
        {"scattered list", VS_CanvasObjBuilder::kTriangleList, &scattered, &scatteredPath, glass, true},
        {"many specks", VS_CanvasObjBuilder::kTriangleList, &specks, &specksPath, glass, true},
        {"unsmoothed ring", VS_CanvasObjBuilder::kTriangleStrip, &ring, nullptr, gold, false},
        {"unsmoothed crossing", VS_CanvasObjBuilder::kTriangleList, &crossing, nullptr, gold, false},
    };
    const QColor ground(20, 30, 160);
    const VS_RGBA background(20, 30, 160, 255);
    std::vector<QImage> recorded;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QColor colour(c.colour.m_red, c.colour.m_green, c.colour.m_blue, c.colour.m_alpha);
        QImage expected(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
        expected.fill(ground);
        {
            QPainter painter(&expected);
            painter.setRenderHint(QPainter::Antialiasing, c.smoothing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(colour);
            if (c.outline) {
                painter.drawPath(*c.outline);
            } else {
                const std::vector<QPointF>& p = *c.points;
                const bool strip = c.kind == VS_CanvasObjBuilder::kTriangleStrip;
                for (std::size_t t = 0; t + 2 < p.size(); t += strip ? 1 : 3)
                    painter.drawPolygon(&p[t], 3, Qt::WindingFill);
            }
        }
        std::vector<VS_Vector> v;
        for (const QPointF& p : *c.points)
            v.emplace_back(float(p.x()), float(p.y()), 0.0f);

        VS_CanvasCG painterCanvas(kSize, kSize, c.smoothing);
        SetPixelProjection(painterCanvas, kSize);
        painterCanvas.SetBackground(background);
        ASSERT_TRUE(painterCanvas.BeginDraw(true, true, false));
        painterCanvas.SetArray(v.data(), v.size(), c.colour);
        painterCanvas.RenderVertices(c.kind, unsigned(v.size()), 0, nullptr, nullptr);
        painterCanvas.EndDraw(true);

        VS_RecordingCanvas recording(kSize, kSize);
        SetPixelProjection(recording, kSize);
        recording.SetBackground(background);
        recording.SetSmoothing(c.smoothing);
        recording.SetArray(v.data(), v.size(), c.colour);
        recording.RenderVertices(c.kind, unsigned(v.size()), 0, nullptr, nullptr);

        EXPECT_EQ(DifferingPixels(painterCanvas.GetImage(), expected), 0) << "QPainter canvas";
        EXPECT_EQ(DifferingPixels(recording.GetImage(), expected), 0) << "recording canvas";
        recorded.push_back(recording.GetImage().copy());
    }
    // What the union means: inside the ring's band every pixel has the
    // band's colour, along the triangles' shared edges too; where the
    // crossing triangles overlap, their colour is blended once, as where
    // only one of them lies.
    const QImage& band = recorded[0];
    int inBand = 0, offColour = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const double r = std::hypot(x + 0.5 - centre.x(), y + 0.5 - centre.y());
            if (r > 18.0 && r < 24.5) {
                ++inBand;
                offColour += band.pixel(x, y) != QColor(250, 200, 10).rgba();
            }
        }
    EXPECT_GT(inBand, 500);
    EXPECT_EQ(offColour, 0);
    const QImage& crossed = recorded[3];
    EXPECT_EQ(crossed.pixel(30, 22), crossed.pixel(20, 35));
    EXPECT_NE(crossed.pixel(20, 35), ground.rgba());
}

// Clearing paints the background as the painter fills it, over the whole
// image or, placed in part of it, over that part alone.
TEST(CanvasCGClear, PaintsWhatThePainterFills)
{
    constexpr int kSize = 32;
    const VS_RGBA backgrounds[]
        = {VS_RGBA(0, 0, 0, 0), VS_RGBA(255, 255, 255, 255), VS_RGBA(200, 100, 50, 128), VS_RGBA(3, 2, 1, 7)};
    for (bool part : {false, true})
        for (const VS_RGBA& b : backgrounds) {
            VS_CanvasCG canvas(kSize, kSize, true);
            SetPixelProjection(canvas, kSize);
            const QRect area = part ? QRect(4, 6, 16, 10) : QRect(0, 0, kSize, kSize);
            QImage expected(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
            expected.fill(Qt::transparent);
            QPainter painter(&expected);
            for (const VS_RGBA& c : {VS_RGBA(250, 10, 10, 255), b}) {
                // A frame over the whole image, then one over the area.
                canvas.SetBackground(c);
                ASSERT_TRUE(canvas.BeginDraw(true, true, false));
                canvas.EndDraw(true);
                canvas.SetWindowPos(area.x(), area.y(), unsigned(area.width()), unsigned(area.height()));
                painter.setCompositionMode(QPainter::CompositionMode_Source);
                painter.fillRect(c == b ? area : expected.rect(), QColor(c.m_red, c.m_green, c.m_blue, c.m_alpha));
            }
            painter.end();
            const int differ = DifferingPixels(canvas.GetImage(), expected);
            EXPECT_EQ(differ, 0) << int(b.m_alpha) << (part ? ", part" : ", whole");
        }
}

// The same scene through the picking canvas and the QPainter bitmap canvas
// without smoothing: the interiors agree exactly, the edges nearly.
TEST(CanvasCGComparison, AgreesWithThePickingCanvas)
{
    constexpr int kSize = 64;
    VS_PickingCanvas picking(kSize, kSize, false);
    VS_CanvasCG painter(kSize, kSize, false);
    for (VS_Canvas* c : {static_cast<VS_Canvas*>(&picking), static_cast<VS_Canvas*>(&painter)}) {
        SetPixelProjection(*c, kSize);
        c->SetBackground(VS_RGBA(0, 0, 0, 255));
        ASSERT_TRUE(c->BeginDraw(true, true, false));
        ReplayScene(*c);
        c->EndDraw(true);
    }
    SaveScreenshot(painter.GetImage(), u"qpainter_bitmap"_qs);
    int differ = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            VS_RGBA a = picking.GetPixel(x, y);
            VS_RGBA b = painter.GetPixel(x, y);
            // The picking canvas leaves what nothing covers at 0.
            if (a == VS_RGBA(0, 0, 0, 0))
                a = VS_RGBA(0, 0, 0, 255);
            if (a != b)
                ++differ;
        }
    // Interior points of each shape.
    for (auto [x, y] : {std::pair {8, 8}, {40, 28}, {12, 52}, {44, 50}, {55, 50}, {2, 2}})
        EXPECT_EQ(picking.GetPixel(x, y).m_red, painter.GetPixel(x, y).m_red) << x << "," << y;
    EXPECT_LT(differ, 200);
}

} // namespace

// A strip's or fan's triangles of no area (a corner repeated, as a brush's
// capsule repeats where its tangent meets a corner of its cap) cover
// nothing: the others still leave their outline, turning the way of a
// positive signed area, whichever triangle first has area. One turning the
// wrong way, a corner not finite, or no area at all leave none.
TEST(SmoothedTriangles, OutlinesPassOverTrianglesOfNoArea)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char* name;
        bool fan;
        std::vector<QPointF> points;
        std::vector<QPointF> outline; // empty: none
    };
    const Case cases[] = {
        {"fan, a corner repeated", true, {{0, 0}, {4, 0}, {4, 0}, {4, 4}, {0, 4}},
            {{0, 0}, {4, 0}, {4, 0}, {4, 4}, {0, 4}}},
        {"fan turning back, the last corner repeated", true, {{0, 0}, {0, 4}, {4, 4}, {4, 0}, {4, 0}},
            {{4, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}}},
        {"strip, its first triangle of no area", false, {{0, 0}, {0, 0}, {0, 4}, {4, 0}, {4, 4}},
            {{4, 4}, {0, 4}, {0, 0}, {0, 0}, {4, 0}}},
        {"fan, one turning the other way", true, {{0, 0}, {4, 0}, {4, 4}, {6, 2}}, {}},
        {"fan, a corner not finite", true, {{0, 0}, {4, 0}, {4, 4}, {nan, 4}}, {}},
        {"strip of no area", false, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<QPointF> outline;
        const bool made = VS_PaintedPixels::UnionOutline(c.points.data(), c.points.size(), c.fan, outline);
        EXPECT_EQ(made, !c.outline.empty());
        if (made)
            EXPECT_EQ(outline, c.outline);
    }
}

TEST(ThinLines, TouchNoPixelBeyondTheOnesLookedUnder)
{
    // Every pixel the painter's thin line touches, smoothed or not, at any
    // thin width, must be one the look under the line checks: blackened
    // alone in an image of the line's colour, the look says no.
    constexpr int kSize = 80;
    const QRgb white = qRgb(255, 255, 255);
    std::vector<std::pair<QPointF, QPointF>> segments {{{40, 40}, {40, 40}}, {{40.5, 40.5}, {40.5, 40.5}},
        {{30, 40}, {50, 40}}, {{40, 30}, {40, 50}}, {{30.5, 30.5}, {49.5, 49.5}}, {{30.99, 40.01}, {31.01, 39.99}},
        {{25.2, 52.7}, {54.9, 27.3}}, {{39.5, 20.0}, {40.5, 60.0}}, {{20.0, 39.5}, {60.0, 40.5}}};
    // And steps of a pen wandering at sub-pixel places.
    for (int i = 0; i < 48; ++i) {
        const double t = i * 0.37;
        segments.push_back({{40.0 + 7.3 * std::sin(t), 40.0 + 6.1 * std::cos(1.7 * t)},
            {40.0 + 9.1 * std::cos(0.9 * t), 40.0 + 8.3 * std::sin(2.3 * t)}});
    }
    for (const bool smooth : {true, false})
        for (const double width : {0.0, 0.5, 1.0})
            for (const auto& [a, b] : segments) {
                SCOPED_TRACE(testing::Message() << "smoothed " << smooth << ", width " << width << ", from (" << a.x()
                                                << ", " << a.y() << ") to (" << b.x() << ", " << b.y() << ")");
                QImage drawn(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
                drawn.fill(Qt::black);
                {
                    QPainter painter(&drawn);
                    painter.setRenderHint(QPainter::Antialiasing, smooth);
                    QPainterPath line(a);
                    line.lineTo(b);
                    painter.strokePath(line, QPen(QColor(white), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                }
                QImage field(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
                field.fill(white);
                ASSERT_TRUE(VS_PaintedPixels::ThinLineOver(field, a, b, white));
                int touched = 0;
                for (int y = 0; y < kSize; ++y)
                    for (int x = 0; x < kSize; ++x) {
                        if (drawn.pixel(x, y) == qRgb(0, 0, 0))
                            continue;
                        ++touched;
                        field.setPixel(x, y, qRgb(0, 0, 0));
                        EXPECT_FALSE(VS_PaintedPixels::ThinLineOver(field, a, b, white)) << "pixel " << x << ", " << y;
                        field.setPixel(x, y, white);
                    }
                // (A line of no length paints nothing.)
                if (a != b) {
                    EXPECT_GT(touched, 0);
                }
            }
}

TEST(ThinLines, PaintWhatThePainterPaintsOverFillsOfTheirColour)
{
    // A brush's capsule and its centre line: the line over its own colour
    // is left out where it would change nothing; the pixels are the
    // painter's in every case.
    constexpr int kSize = 48;
    struct Case
    {
        const char* name;
        float radius;
        VS_RGBA fill;
        VS_RGBA line;
        bool smooth;
        QPointF a, b;
    };
    const VS_RGBA white(255, 255, 255, 255);
    const VS_RGBA red(200, 30, 10, 255);
    const Case cases[] = {
        {"wide, one colour", 6.0f, white, white, true, {20.25, 22.5}, {26.5, 25.75}},
        {"wide, one colour, aliased", 6.0f, white, white, false, {20.25, 22.5}, {26.5, 25.75}},
        {"wide, a dot", 6.0f, red, red, true, {24.5, 24.5}, {24.5, 24.5}},
        {"thin, one colour", 1.0f, white, white, true, {20.25, 22.5}, {26.5, 25.75}},
        {"middling, one colour", 2.5f, red, red, true, {18.0, 30.0}, {30.0, 18.0}},
        {"wide, another colour", 6.0f, white, red, true, {20.25, 22.5}, {26.5, 25.75}},
        {"wide, half-transparent", 6.0f, VS_RGBA(255, 255, 255, 128), VS_RGBA(255, 255, 255, 128), true,
            {20.25, 22.5}, {26.5, 25.75}},
        {"near the edge", 6.0f, white, white, true, {1.5, 2.5}, {6.0, 1.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VS_CanvasCG canvas(kSize, kSize, c.smooth);
        SetPixelProjection(canvas, kSize);
        canvas.SetBackground(VS_RGBA(0, 0, 0, 255));
        canvas.SetTransparency(true);
        ASSERT_TRUE(canvas.BeginDraw(true, true, false));
        // The capsule as a fan round the disc about the segment's middle,
        // wide enough to hold the whole segment where the radius allows.
        const QPointF mid = (c.a + c.b) / 2.0;
        const double half = std::hypot(c.b.x() - c.a.x(), c.b.y() - c.a.y()) / 2.0;
        std::vector<VS_Vector> disc;
        QPolygonF polygon;
        for (int i = 0; i < 28; ++i) {
            const double angle = 2.0 * 3.14159265358979 * i / 28.0;
            const double reach = half + double(c.radius);
            const float x = float(mid.x() + reach * std::cos(angle));
            const float y = float(mid.y() + reach * std::sin(angle));
            disc.emplace_back(x, y, 0.0f);
            polygon << QPointF(x, y);
        }
        canvas.SetArray(disc.data(), disc.size(), c.fill);
        canvas.RenderVertices(VS_CanvasObjBuilder::kTriangleFan, unsigned(disc.size()), 0, nullptr, nullptr);
        const std::vector<VS_Vector> line {VS_Vector(float(c.a.x()), float(c.a.y()), 0.0f),
            VS_Vector(float(c.b.x()), float(c.b.y()), 0.0f)};
        canvas.SetLineWidth(1.0f);
        canvas.SetArray(line.data(), line.size(), c.line);
        canvas.RenderVertices(VS_CanvasObjBuilder::kLineList, 2, 0, nullptr, nullptr);
        canvas.EndDraw(true);

        QImage expected(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::black);
        {
            QPainter painter(&expected);
            painter.setRenderHint(QPainter::Antialiasing, c.smooth);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(c.fill.m_red, c.fill.m_green, c.fill.m_blue, c.fill.m_alpha));
            painter.drawPolygon(polygon, Qt::WindingFill);
            QPainterPath path(QPointF(float(c.a.x()), float(c.a.y())));
            path.lineTo(QPointF(float(c.b.x()), float(c.b.y())));
            painter.strokePath(path, QPen(QColor(c.line.m_red, c.line.m_green, c.line.m_blue, c.line.m_alpha), 1.0,
                                         Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        }
        EXPECT_EQ(DifferingPixels(canvas.GetImage(), expected), 0);
    }
}
