/*
 * Checks the drawing of a vector layer from its strokes to the pixels. A renderer turns the layer
 * into a recording of flat objects, which is replayed onto a canvas that keeps both an image and a
 * list of primitives. The tests look at the recording, the primitives or the pixels, depending on
 * which step they are about. The graphics context ties them together: it carries matrices,
 * palettes, the canvas and the purpose of the pass, and must be set up before a recording is
 * built. Later tests cover picking by colour, images, outlines and the canvas object list.
 */
#include "BM_PixelMap.h"
#include "BM_PixelTypes.h"
#include "BM_QYRBitmap.h"
#include "CCanvas.h"
#include "CCanvasObj.h"
#include "CDRect.h"
#include "CGraphicOps.h"
#include "CM_Color.h"
#include "CM_GradientData.h"
#include "CM_Palette.h"
#include "CM_PaletteList.h"
#include "GR_Color.h"
#include "GR_Component.h"
#include "GR_Contour.h"
#include "GR_GraphicOpsCanvas.h"
#include "GR_GraphicOpsColorTransform.h"
#include "GR_ImageRenderer.h"
#include "GR_LayerRenderer.h"
#include "GR_LineStyle.h"
#include "GR_PickableObj.h"
#include "GR_PickingCanvas.h"
#include "GR_SolidContourData.h"
#include "GR_VectorStroke.h"
#include "GR_VectorTestSupport.h"
#include "UT_Point.h"
#include "VS_CanvasObj.h"
#include "VS_CanvasObjManager.h"
#include "VS_Framework.h"
#include "VS_GradientShader.h"
#include "VS_RecordingCanvas.h"
#include "VS_TextureShader.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

using grtest::Polyline;

constexpr CM_Rgba kRed(255, 0, 0, 255);
constexpr CM_Rgba kBlue(0, 0, 255, 255);
constexpr CM_Rgba kGreen(0, 160, 0, 255);

GR_BezierPath2d Square(double x, double y, double side)
{
    return Polyline({{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}, {x, y}});
}

// Model units 0..100 fill the 200 x 200 canvas: 2 pixels per unit.
class GRRendering : public ::testing::Test
{
protected:
    // Joins palette, context and canvas in the order they depend on each other and leaves a frame
    // open, so a test can draw at once. Colour ids 100, 101 and 102 are red, blue and green.
    GRRendering()
    {
        auto palette = std::make_unique<CM_Palette>(UT_String(u"P"), UT_String(u"T"));
        m_style = palette->GetCurrentStyleId();
        for (auto [id, colour] : {std::pair {100, kRed}, {101, kBlue}, {102, kGreen}}) {
            auto* c = new CM_Color(m_style, UT_String(u"c"), CM_Color::kSolid, id, true);
            c->AddColorMarker(m_style, CM_GradientData(0.0, colour));
            // Keeps plain pointers beside the palette so that a test can edit a colour later, as
            // the recolouring test does.
            m_colours.push_back(c);
            palette->AddColor(c);
        }
        // The unique_ptr gives the palette up here, after the colours have been added through it.
        m_list.Insert(palette.release(), 0);
        m_ops.AttachPalettes(&m_list, 0);
        m_ops.SetWindowCoord(0, 0, 200, 200);
        // Maps 0..100 to -1..1, as 100 x 0.02 - 1 = 1. On the canvas a model point (x, y) lands on
        // pixel (2x, 200 - 2y), so (30, 30) is pixel (60, 140). The pixel positions in the tests
        // follow from this.
        VS_Matrix projection = VS_Matrix::CreateIdentity();
        projection.Scale(0.02f, 0.02f, 1.0f);
        projection.Translate(-1.0f, -1.0f, 0.0f);
        m_ops.SetProjectionMatrix(projection);
        m_ops.SetVisualCanvas(&m_canvas);
        m_canvas.BeginDraw(true, true, false);
    }

    // Returns the stroke at the end of the layer's list after a successful insertion, or null when
    // the layer refuses the path. The default line style is kType0, which shows no line of its
    // own, so a filled square appears as its fill.
    GR_VectorStroke* Add(const GR_BezierPath2d& path, GR_LineStyle style = GR_LineStyle(GR_LineStyle::kType0, UT_Id(0), 1.0f))
    {
        GR_StrokeData data = grtest::Data(path);
        data.m_lineStyle = style;
        return m_layer.Insert(data) ? m_layer.GetStrokes().back() : nullptr;
    }
    // Colours the first inner contour of the component that the stroke belongs to. The stroke must
    // enclose a face, because front() needs at least one contour.
    GR_Contour* Fill(const GR_VectorStroke* stroke, int colourId)
    {
        GR_Component* component = m_layer.FindComponent(stroke);
        GR_Contour* inner = component->GetInnerContours().front();
        UT_SharedPtr<GR_Color> colour = GR_Color::CreateWith(UT_Id(colourId));
        inner->SetContourColor(colour);
        return inner;
    }
    // Records at scale 2.0 and frees the recording before it. Groups and Types read the one kept
    // here, so Build has to come first.
    VS_CanvasObj* Build()
    {
        m_recording.reset(m_renderer.BuildCanvasObj(m_ops, &m_layer, true, true, 2.0));
        return m_recording.get();
    }
    // The flat objects of the recording: (number, mask) in order.
    std::vector<std::pair<unsigned, unsigned>> Groups() const
    {
        std::vector<std::pair<unsigned, unsigned>> groups;
        // Steps from record to record, since their sizes differ. Only the beginnings of flat
        // objects are read, so the result is the drawing order of the groups.
        for (size_t at = 0; at < m_recording->PrimitiveEnd(); at = m_recording->NextPrimitive(at))
            if (m_recording->TypeAt(at) == VS_CanvasObj::kBeginFlatObject) {
                const auto r = m_recording->Read<VS_CanvasObj::BeginFlatObjectRecord>(at);
                groups.emplace_back(r.m_id, r.m_mask);
            }
        return groups;
    }
    std::vector<uint32_t> Types() const
    {
        std::vector<uint32_t> types;
        for (size_t at = 0; at < m_recording->PrimitiveEnd(); at = m_recording->NextPrimitive(at))
            types.push_back(m_recording->TypeAt(at));
        return types;
    }

    CM_StyleId m_style;
    std::vector<CM_Color*> m_colours;
    CM_PaletteList m_list {false};
    // Canvas and palette list are declared before the context that points at them, and the drawing
    // before its layer, so each outlives its user.
    VS_RecordingCanvas m_canvas {200, 200};
    CGraphicOps m_ops;
    GR_VectorDrawingObj m_drawing;
    GR_Layer m_layer {&m_drawing, GR_Layer::kDefault};
    GR_LayerRenderer m_renderer;
    std::unique_ptr<VS_CanvasObj> m_recording;
};

TEST_F(GRRendering, ContextMatricesScalesAndStaleBits)
{
    CGraphicOps fresh;
    GR_Point2d device;
    // A context without any setup has 100 pixels to the unit with y pointing down. The scale below
    // would be 1.25 x 100 = 125 and is held at 4.
    fresh.WorldToDevice(GR_Point2d(1.0, 1.0), device);
    EXPECT_EQ(device, GR_Point2d(100.0, -100.0)) << "the default viewport flips y";
    EXPECT_DOUBLE_EQ(fresh.GetDiscretizationScale(), 4.0) << "1.25 x 100, capped";
    EXPECT_EQ(fresh.CurrentViewType(), 0);

    EXPECT_NEAR(m_ops.GetDiscretizationScale(), 2.5, 1e-5) << "one unit spans 2 pixels";
    GR_Vector2d unused;
    // These two calls bring the derived matrices up to date, so the flags start from 0. What is
    // set afterwards shows exactly which products a setter has made stale.
    m_ops.DeviceToModel(GR_Vector2d(1, 1), unused);
    m_ops.GetInvMatrix();
    EXPECT_EQ(m_ops.GetStaleFlags(), 0);
    VS_Matrix tiny = VS_Matrix::CreateIdentity();
    tiny.Scale(0.05f, 0.05f, 1.0f);
    // Copied before the model matrix changes: the original then gives 1.25 x 0.1 = 0.125, while
    // the copy must stay at 2.5.
    CGraphicOps copy = m_ops;
    m_ops.SetModelMatrix(tiny);
    EXPECT_EQ(m_ops.GetStaleFlags(), 0xe4) << "a new model matrix keeps viewport and world products";
    EXPECT_NEAR(m_ops.GetDiscretizationScale(), 0.125, 1e-5) << "0.1 pixel per unit";
    EXPECT_NEAR(copy.GetDiscretizationScale(), 2.5, 1e-5) << "a copy keeps its own matrices";
    m_ops.SetModelMatrix(VS_Matrix::CreateIdentity());

    // A height of 0 would give a viewport that cannot be inverted, so the call must leave the old
    // one in place, with its bottom at 200.
    m_ops.SetWindowCoord(0, 0, 400, 0);
    EXPECT_EQ(m_ops.GetWindowCoord().bottom, 200) << "an empty viewport keeps the previous one";
    m_ops.DeviceToModel(GR_Vector2d(1, 1), unused);
    m_ops.SetWindowCoord(0, 0, 400, 400);
    EXPECT_EQ(m_ops.GetStaleFlags(), 0xfb) << "the model inverse survives a viewport change";
    m_ops.DeviceToModel(GR_Vector2d(1, 1), unused);
    m_ops.SetViewMatrix(VS_Matrix::CreateIdentity());
    EXPECT_EQ(m_ops.GetStaleFlags(), 0xf8) << "the view keeps the model inverse and the viewport";

    GR_Point2d model;
    // The viewport is now 400 pixels for 100 units, 4 per unit: x = 100 / 4 = 25 and y = (400 -
    // 100) / 4 = 75.
    m_ops.DeviceToModel(UT_Point(100, 100), model);
    EXPECT_NEAR(model.m_x, 25.0, 1e-3) << "a quarter across the 400-pixel viewport";
    EXPECT_NEAR(model.m_y, 75.0, 1e-3) << "y grows upwards in the model";
}

TEST_F(GRRendering, RendererScaleIsAPowerOfTwoWithinRange)
{
    struct Case
    {
        float unitPixels;
        bool drawing;
        float expected;
        const char* what;
    };
    // Discretisation scale 1.25 x pixels per unit, capped at 4.
    const Case cases[] = {
        {3.12f, true, 2.0f, "3.9 gives 2"},
        {3.2f, true, 4.0f, "4 gives 4"},
        {3.2f, false, 2.0f, "outside drawing mode 4 x 0.8 gives 2"},
        {0.0f, true, 1.0f / 65536.0f, "a zero view scale samples coarsely"},
        {NAN, true, 1.0f / 65536.0f, "not a number samples coarsely"},
    };
    for (const Case& c : cases) {
        CGraphicOps ops;
        VS_Matrix projection = VS_Matrix::CreateIdentity();
        // An unset viewport has 100 pixels to the unit, so dividing by 100 gives the pixels per
        // unit named in the case.
        projection.Scale(c.unitPixels / 100.0f, c.unitPixels / 100.0f, 1.0f);
        ops.SetProjectionMatrix(projection);
        ops.SetRenderMode(c.drawing);
        // The scale is rounded down to a power of two: 3.12 x 1.25 = 3.9 gives 2. Powers of two
        // are exact in a float, so plain equality will do.
        EXPECT_EQ(GR_LayerRenderer::GetDiscretizationScale(ops), c.expected) << c.what;
    }
}

TEST_F(GRRendering, OneContourIsOneIndexedSetInGroupOneWithMaskSeven)
{
    const GR_VectorStroke* square = Add(Square(10, 10, 40));
    Fill(square, 100);
    ASSERT_NE(Build(), nullptr);
    EXPECT_EQ(Groups(), (std::vector<std::pair<unsigned, unsigned>> {{1, 7}}));
    size_t sets = 0;
    for (uint32_t t : Types())
        sets += t == VS_CanvasObjBuilder::kIndexedTriangleSet;
    EXPECT_EQ(sets, 1u);

    // Drawn through the cache: the square is red inside, black outside.
    m_renderer.Draw(m_ops, &m_layer);
    // Pixel (60, 140) is model (30, 30), within the square from 10 to 50. Pixel (150, 40) is model
    // (75, 80) and lies outside.
    EXPECT_EQ(m_canvas.GetPixel(60, 140), VS_RGBA(255, 0, 0, 255));
    EXPECT_EQ(m_canvas.GetPixel(150, 40), VS_RGBA(0, 0, 0, 255));
}

TEST_F(GRRendering, CanvasesThatFillPathsGetPaths)
{
    Fill(Add(Square(10, 10, 40)), 100);
    Add(Polyline({{60, 60}, {90, 60}}), GR_LineStyle(GR_LineStyle::kThickLine, UT_Id(101), 2.0f));
    // Must be set before Build, since the recording already decides between paths and triangles.
    m_canvas.SetSupportHighLevelContour(true);
    ASSERT_NE(Build(), nullptr);
    EXPECT_EQ(Groups(), (std::vector<std::pair<unsigned, unsigned>> {{1, 7}, {2, 3}}));
    const std::vector<uint32_t> types = Types();
    EXPECT_EQ(std::count(types.begin(), types.end(), uint32_t(VS_CanvasObj::kFillPath)), 1);
    EXPECT_EQ(std::count(types.begin(), types.end(), uint32_t(VS_CanvasObj::kStrokePath)), 1);
    EXPECT_EQ(std::count(types.begin(), types.end(), uint32_t(VS_CanvasObjBuilder::kIndexedTriangleSet)), 0);
    m_recording->Draw(m_ops, nullptr, false, {}, {}, 1);
    EXPECT_EQ(m_canvas.GetPixel(60, 140), VS_RGBA(255, 0, 0, 255));
    // The line at y = 60 lies on row 80. Its thickness of 2 counts to either side, so it is 4
    // units or 8 pixels wide and covers about rows 76 to 84, which leaves row 90 black.
    EXPECT_EQ(m_canvas.GetPixel(150, 80), VS_RGBA(0, 0, 255, 255)) << "the line stroked 8 pixels wide";
    EXPECT_EQ(m_canvas.GetPixel(150, 90), VS_RGBA(0, 0, 0, 255));
}

TEST_F(GRRendering, ContoursDrawnByColourKeepTheirLayerNumbers)
{
    // Numbers follow the layer and drawing follows the colour. This square gets number 1 and
    // colour 101, the next number 2 and colour 100, so number 2 is drawn first.
    Fill(Add(Square(10, 10, 20)), 101);
    Fill(Add(Square(50, 50, 20)), 100);
    Add(Square(80, 10, 5));
    ASSERT_NE(Build(), nullptr);
    EXPECT_EQ(Groups(), (std::vector<std::pair<unsigned, unsigned>> {{2, 7}, {1, 7}}))
        << "the smaller colour id first; an unfilled contour takes no number";
}

TEST_F(GRRendering, TinyHolesAndDegenerateContours)
{
    GR_VectorStroke* outer = Add(Square(10, 10, 80));
    Add(Square(40, 40, 0.5)); // 1 x 1 pixels: below 2 square pixels
    // 20 x 20 pixels, far above the limit, so this hole must stay open. Its centre is model (65,
    // 65).
    Add(Square(60, 60, 10));
    Fill(outer, 100);
    ASSERT_NE(Build(), nullptr);
    m_canvas.ClearEvents();
    m_recording->Draw(m_ops, nullptr, false, {}, {}, 1);
    EXPECT_EQ(m_canvas.GetPixel(2 * 40 + 1, 200 - (2 * 40 + 1)), VS_RGBA(255, 0, 0, 255)) << "the tiny hole is filled over";
    EXPECT_EQ(m_canvas.GetPixel(2 * 65, 200 - 2 * 65), VS_RGBA(0, 0, 0, 255)) << "the larger hole stays open";
}

TEST_F(GRRendering, PaletteEditRecolorsWithoutRecording)
{
    Fill(Add(Square(10, 10, 40)), 100);
    m_renderer.Draw(m_ops, &m_layer);
    // The cache is asked with the layer's id and scale 2.0: two pixels per unit give 1.25 x 2 =
    // 2.5, which rounds down to 2.
    SmPtr<VS_Shader> first = VS_CanvasObjManager::Instance().GetCanvasObj(m_layer.GetCanvasObjId(), 2.0f, 1.0f);
    ASSERT_NE(first.Get(), nullptr);

    // The palette colour changes but the layer does not. Marking the recordings dirty makes the
    // next draw look the colours up again, and that draw must also clear the mark.
    m_colours[0]->ModifyVersion(m_style, CM_GradientValue {CM_GradientData(0.0, kGreen)});
    VS_CanvasObjManager::Instance().MarkAllCanvasObjColorsDirty();
    m_canvas.BeginDraw(true, true, false);
    m_renderer.Draw(m_ops, &m_layer);
    EXPECT_EQ(VS_CanvasObjManager::Instance().GetCanvasObj(m_layer.GetCanvasObjId(), 2.0f, 1.0f).Get(), first.Get())
        << "no new recording for a colour change";
    EXPECT_FALSE(first->IsColorDirty());
    EXPECT_EQ(m_canvas.GetPixel(60, 140), VS_RGBA(0, 160, 0, 255));

    // Now the layer itself changes, so the old recording no longer describes it and the next draw
    // must put another in its place.
    Add(Square(70, 70, 10));
    m_canvas.BeginDraw(true, true, false);
    m_renderer.Draw(m_ops, &m_layer);
    EXPECT_NE(VS_CanvasObjManager::Instance().GetCanvasObj(m_layer.GetCanvasObjId(), 2.0f, 1.0f).Get(), first.Get())
        << "an edited layer records again";

    m_ops.SetPassKind(CGraphicOps::kClipMaskPass);
    m_layer.SetLayerType(GR_Layer::kPen);
    m_canvas.BeginDraw(true, true, false);
    m_renderer.Draw(m_ops, &m_layer);
    EXPECT_TRUE(m_canvas.GetPrimitives().empty()) << "pen layers draw nothing in a clip-mask pass";
}

TEST_F(GRRendering, LinesAsPolylinesOrFans)
{
    struct Case
    {
        // Counts to either side of the line, so the width in pixels is thickness x 2 x 2 x zoom:
        // 24 at zoom 1 gives 96, and 1 at zoom 0.5 gives 2. At zoom 0.25 that line is 1 pixel wide
        // and becomes a polyline.
        float thickness; // 0: a hairline
        float zoom; // model scale: renderer scale 2 at 1, 1 at 0.5, 0.5 at 0.25
        GR_BezierPath2d path;
        std::vector<size_t> fanSizes; // empty: one polyline
        const char* what;
    };
    // A fan with two round caps has its number of directions plus 4 vertices: 3 + 4 = 7 at 2
    // pixels and 27 + 4 = 31 at 96. A segment with a flat start has 3 + 2 = 5, and a plain
    // rectangle without caps has 4.
    const Case cases[] = {
        {0.0f, 1.0f, Polyline({{10, 10}, {50, 10}}), {}, "a hairline at any zoom"},
        {1.0f, 0.25f, Polyline({{10, 10}, {50, 10}}), {}, "1 pixel wide: a polyline"},
        {1.0f, 0.5f, Polyline({{10, 10}, {50, 10}}), {3 + 4}, "2 pixels: 3 directions, both caps round"},
        {24.0f, 1.0f, Polyline({{10, 10}, {50, 10}}), {27 + 4}, "96 pixels: 27 directions"},
        {1.0f, 0.5f, Polyline({{10, 10}, {30, 10}, {50, 10}}), {7, 5}, "three points: flat start, no join"},
        {1.0f, 0.5f, Polyline({{10, 10}, {30, 10}, {50, 10}, {70, 10}}), {7, 5, 5}, "collinear: no join"},
        {1.0f, 0.5f, Polyline({{10, 10}, {30, 10}, {50, 10}, {40, 10}, {20, 10}}), {7, 4, 6, 6},
            "doubling back: a capless rectangle, then flat starts going back"},
        {24.0f, 1.0f, Polyline({{10, 10}, {30, 10}, {50, 10}, {50, 30}}), {31, 5 + 6, 18},
            "a left turn: a wedge of 6 directions on the outer side"},
    };
    for (const Case& c : cases) {
        // A drawing and layer for each case keep earlier lines out of the fans counted.
        GR_VectorDrawingObj drawing;
        GR_Layer layer(&drawing, GR_Layer::kDefault);
        GR_StrokeData data = grtest::Data(c.path);
        data.m_lineStyle = c.thickness == 0.0f ? GR_LineStyle(GR_LineStyle::kColoredLine, UT_Id(100), 1.0f)
                                               : GR_LineStyle(GR_LineStyle::kThickLine, UT_Id(100), c.thickness);
        if (!layer.Insert(data)) {
            ADD_FAILURE() << c.what << ": not inserted";
            continue;
        }
        VS_Matrix zoom = VS_Matrix::CreateIdentity();
        zoom.Scale(c.zoom, c.zoom, 1.0f);
        // Set before the recording is built, because the zoom decides the width in pixels and with
        // it the choice between polyline and fan.
        m_ops.SetModelMatrix(zoom);
        m_canvas.BeginDraw(true, true, false);
        std::unique_ptr<VS_CanvasObj> recording(m_renderer.BuildCanvasObj(m_ops, &layer, true, true, 2.0));
        recording->Draw(m_ops, nullptr, false, {}, {}, 1);
        // Collected in drawing order, so the comparison also fixes where a wedge stands between
        // its two segments.
        std::vector<size_t> fans;
        size_t polylines = 0;
        for (const auto* p : m_canvas.GetPrimitives()) {
            if (p->m_kind == VS_CanvasObjBuilder::kTriangleFan)
                fans.push_back(p->m_vertices.size());
            polylines += p->m_kind == VS_CanvasObjBuilder::kPolyline;
        }
        EXPECT_EQ(fans, c.fanSizes) << c.what;
        EXPECT_EQ(polylines, c.fanSizes.empty() ? 1u : 0u) << c.what;
    }

    m_canvas.BeginDraw(true, true, false);
    // Start and end are the same point, so no rectangle is left between the caps. Index 99 must
    // give the largest table, hence the 27 vertices.
    GR_LayerRenderer::DrawStrokeSegment(&m_canvas, GR_LayerRenderer::GetDirections(99), {5, 5}, {5, 5}, 1.0f, 0.0f, false);
    ASSERT_EQ(m_canvas.GetPrimitives().size(), 1u);
    EXPECT_EQ(m_canvas.GetPrimitives()[0]->m_vertices.size(), 27u)
        << "a zero-length segment is the polygon around its point; the table index is clamped";
}

TEST_F(GRRendering, InvisibleLinesOnlyPick)
{
    Add(Polyline({{10, 10}, {50, 10}}), GR_LineStyle(GR_LineStyle::kType2, UT_Id(0), 1.0f));
    ASSERT_NE(Build(), nullptr);
    // The line is recorded although it is never shown. Its mask 2 has no bit in common with the 17
    // passed to the replay below.
    EXPECT_EQ(Groups(), (std::vector<std::pair<unsigned, unsigned>> {{1, 2}}));
    m_recording->Draw(m_ops, nullptr, false, {}, {}, 17);
    EXPECT_TRUE(m_canvas.GetPrimitives().empty()) << "never seen in display passes";
}

// Carries a number by which the picking test can tell which object it got back.
class Picked : public GR_PickableObj
{
public:
    explicit Picked(int n)
        : m_n(n)
    { }
    int m_n;
};

TEST_F(GRRendering, PickingColoursRingsAndValidity)
{
    GR_PickingColorTransform t;
    std::vector<VS_RGBA> colours;
    for (int i = 1; i <= 256; ++i) {
        // Begin hands back the state to restore and End takes it, so nested objects must be closed
        // in reverse order. The pair after this loop shows the outer colour returning.
        auto saved = t.BeginPickableObj(new Picked(i));
        colours.push_back(t.GetCurrentColor());
        t.EndPickableObj(saved);
    }
    // The running number goes into the colour with its low byte in red and the next in green: 1 is
    // (1, 0, 0) and 256 is (0, 1, 0).
    EXPECT_EQ(colours[0], VS_RGBA(1, 0, 0, 255));
    EXPECT_EQ(colours[255], VS_RGBA(0, 1, 0, 255));
    auto outer = t.BeginPickableObj(new Picked(0));
    const VS_RGBA outerColour = t.GetCurrentColor();
    auto inner = t.BeginPickableObj(new Picked(0));
    t.EndPickableObj(inner);
    EXPECT_EQ(t.GetCurrentColor(), outerColour) << "after the inner end the outer colour is back";
    t.EndPickableObj(outer);
    EXPECT_EQ(t.At(VS_RGBA(uint32_t(9999))), nullptr);

    // One marked pixel per ring position: the ring is searched in order.
    GR_PickingCanvas picking;
    ASSERT_TRUE(picking.BeginDrawForPicking(&m_canvas, m_ops));
    VS_Matrix pixels = VS_Matrix::CreateIdentity();
    // Lets the strips below be given in pixels from the top left corner: x = 200 becomes 200 x
    // 0.01 - 1 = 1, and y is turned over.
    pixels.Scale(0.01f, -0.01f, 1.0f);
    pixels.Translate(-1.0f, 1.0f, 0.0f);
    m_canvas.SetProjectionMatrix(pixels);
    m_canvas.SetModelMatrix(VS_Matrix::CreateIdentity());
    const std::pair<int, int> ring[] = {{-1, -1}, {-1, 1}, {0, -1}, {0, 1}, {1, -1}, {1, 1}, {-1, 0}, {1, 0}};
    std::vector<GR_PickableObj*> objects;
    // Goes from the last ring position to the first, so each new mark comes before those already
    // there and must win. First (51, 50) is marked, then (49, 50) has to be found in its place.
    // The centre itself is never marked.
    for (int i = 7; i >= 0; --i) {
        auto saved = picking.GetTransform().BeginPickableObj(new Picked(i));
        m_canvas.AddColor(picking.GetTransform().GetCurrentColor());
        const float x = float(50 + ring[i].first), y = float(50 + ring[i].second);
        m_canvas.BeginTriangleStrip();
        for (VS_Vector v : {VS_Vector(x, y, 0), VS_Vector(x + 1, y, 0), VS_Vector(x, y + 1, 0), VS_Vector(x + 1, y + 1, 0)})
            m_canvas.AddVertice(v);
        m_canvas.EndObject();
        picking.GetTransform().EndPickableObj(saved);
        // The cast gives null both for no object and for an object of another class, and either
        // one is reported as a failure.
        if (auto* found = dynamic_cast<Picked*>(picking.PickAt(50, 50, 1)))
            EXPECT_EQ(found->m_n, i) << "ring position " << i << " comes first";
        else
            ADD_FAILURE() << "nothing found with " << 8 - i << " neighbours marked";
    }
    picking.EndDraw();
    EXPECT_TRUE(picking.IsValid(&m_canvas));
    // Columns run from 0 to 199 on this canvas, so 200 is the first one outside, and it is refused
    // even with a search radius of 5.
    EXPECT_EQ(picking.PickAt(200, 5, 5), nullptr) << "x = width is outside";
    EXPECT_EQ(picking.PickAt(0, 0, 0), nullptr) << "row and column 0 are read";
    m_canvas.BeginDraw(true, true, false);
    EXPECT_FALSE(picking.IsValid(&m_canvas)) << "a new draw ends the picking image";

    m_canvas.SetRefuseDraw(true);
    // A refused start must leave no trace: the context still has its default colour transform, or
    // later display passes would draw in picking colours.
    EXPECT_FALSE(picking.BeginDrawForPicking(&m_canvas, m_ops));
    EXPECT_EQ(m_ops.GetColorTransform(), CGraphicOps::DefaultColorTransform());
}

TEST_F(GRRendering, LayerPickingRegistersContoursAndStrokes)
{
    Fill(Add(Square(10, 10, 40)), 100);
    Add(Polyline({{60, 60}, {90, 90}}), GR_LineStyle(GR_LineStyle::kThickLine, UT_Id(101), 2.0f));
    // Drawn for display first, so the picking pass meets a layer that has been drawn in its real
    // colours. The last part then checks that those colours come back.
    m_renderer.Draw(m_ops, &m_layer);
    GR_PickingCanvas picking;
    ASSERT_TRUE(picking.BeginDrawForPicking(&m_canvas, m_ops));
    m_ops.SetRenderPurpose(CGraphicOps::kDrawingPicking);
    m_renderer.Draw(m_ops, &m_layer);
    m_ops.SetRenderPurpose(CGraphicOps::kDisplay);
    picking.EndDraw();
    // Two objects: the filled contour and the thick line. The square's own kType0 outline does not
    // register.
    EXPECT_EQ(picking.GetTransform().GetCount(), 2u);
    EXPECT_EQ(m_canvas.GetPixel(60, 140), VS_RGBA(1, 0, 0, 255)) << "the contour is object 1";
    // Model (75, 75), on the diagonal from (60, 60) to (90, 90).
    EXPECT_EQ(m_canvas.GetPixel(150, 50), VS_RGBA(2, 0, 0, 255)) << "the line is object 2";
    EXPECT_NE(dynamic_cast<GR_SolidContourData*>(picking.PickAt(60, 140, 0)), nullptr);
    picking.EndPicking();

    m_canvas.BeginDraw(true, true, false);
    m_renderer.Draw(m_ops, &m_layer);
    EXPECT_EQ(m_canvas.GetPixel(60, 140), VS_RGBA(255, 0, 0, 255)) << "the next display paint has its colours back";
}

// The recorded layer against QPainter filling and stroking the same paths.
TEST_F(GRRendering, RecordedLayerMatchesQPainter)
{
    Fill(Add(Polyline({{10, 10}, {60, 10}, {35, 60}, {10, 10}})), 100);
    Add(Polyline({{20, 80}, {50, 70}, {80, 90}, {90, 40}}), GR_LineStyle(GR_LineStyle::kThickLine, UT_Id(101), 2.0f));
    m_ops.SetRenderMode(true);
    m_renderer.Draw(m_ops, &m_layer);
    const QImage& ours = m_canvas.GetImage();

    QImage theirs(200, 200, QImage::Format_ARGB32);
    theirs.fill(Qt::black);
    QPainter painter(&theirs);
    // The same mapping as the fixture's projection, written out for QPainter: 2 pixels per unit
    // with y turned over.
    auto device = [](double x, double y) { return QPointF(2 * x, 200 - 2 * y); };
    QPainterPath triangle;
    triangle.setFillRule(Qt::WindingFill);
    triangle.moveTo(device(10, 10));
    triangle.lineTo(device(60, 10));
    triangle.lineTo(device(35, 60));
    triangle.closeSubpath();
    painter.fillPath(triangle, Qt::red);
    QPainterPath line;
    line.moveTo(device(20, 80));
    line.lineTo(device(50, 70));
    line.lineTo(device(80, 90));
    line.lineTo(device(90, 40));
    // The width of 8 is thickness 2 to either side, 4 units, at 2 pixels per unit. Round caps and
    // joins match the renderer's fans.
    QPen pen(Qt::blue, 8.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.strokePath(line, pen);
    painter.end();

    int differ = 0;
    int covered = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) {
            covered += theirs.pixel(x, y) != qRgb(0, 0, 0);
            differ += ours.pixel(x, y) != theirs.pixel(x, y);
        }
    // Makes sure that there is something to compare, since two black images would agree. The limit
    // below is a twentieth of the covered pixels: 6000 covered would allow fewer than 300 to
    // differ.
    EXPECT_GT(covered, 2000);
    EXPECT_LT(differ, covered / 20) << "only the edges may differ";
}

TEST_F(GRRendering, ImagePlacementVeilAndStipple)
{
    BM_QYRBitmap bitmap(new BM_PixelMap<BM_PixelRgb24>(400, 300));
    GR_ImageRenderer images;
    images.DrawBoundingDox(m_ops, &bitmap, VS_RGBA(1, 2, 3, 255));
    ASSERT_EQ(m_canvas.GetPrimitives().size(), 1u);
    // The picture is centred on the origin with 12.5 units per pixel: 400 x 12.5 = 5000 wide and
    // 300 x 12.5 = 3750 high. The fifth point closes the outline.
    EXPECT_EQ(m_canvas.GetPrimitives()[0]->m_vertices,
        (std::vector<VS_Vector> {{-2500, -1875, 0}, {2500, -1875, 0}, {2500, 1875, 0}, {-2500, 1875, 0}, {-2500, -1875, 0}}));

    // Reads the canvas anew at each call, so it shows what was drawn since the latest BeginDraw.
    auto strips = [&] {
        std::vector<const VS_RecordingCanvas::Event*> result;
        for (const auto* p : m_canvas.GetPrimitives())
            if (p->m_kind == VS_CanvasObjBuilder::kTriangleStrip)
                result.push_back(p);
        return result;
    };
    m_canvas.BeginDraw(true, true, false);
    images.Draw(m_ops, &bitmap);
    EXPECT_TRUE(strips().empty()) << "no texture back end, identity transform: nothing drawn";

    GR_GraphicOpsWashColorTransform wash(0.5f);
    // The context keeps the address of this local transform, so the default has to be put back
    // before the test ends.
    m_ops.SetColorTransform(&wash);
    m_canvas.BeginDraw(true, true, false);
    images.Draw(m_ops, &bitmap);
    ASSERT_EQ(strips().size(), 1u) << "in drawing mode one half-transparent veil";
    EXPECT_EQ(strips()[0]->m_colours.front().m_alpha, 128);

    m_ops.SetRenderMode(false);
    // Without transparency the veil cannot be blended, so it is drawn as separate squares that
    // leave the picture visible between them.
    m_canvas.SetTransparency(false);
    m_canvas.BeginDraw(true, true, false);
    images.Draw(m_ops, &bitmap);
    const auto squares = strips();
    // Cells are 200 units: 5000 / 200 = 25 columns and 3750 / 200 = 18.75, so 19 rows. Ten rows
    // have 13 squares and nine have 12, 238 in all.
    ASSERT_EQ(squares.size(), 10u * 13u + 9u * 12u) << "19 rows of 25 cells, every other cell";
    EXPECT_EQ(squares.front()->m_vertices.back(), VS_Vector(-2500, -1875, 0));
    EXPECT_EQ(squares.back()->m_vertices.front(), VS_Vector(-2500 + 200 * 24 + 50, -1875 + 200 * 18 + 50, 0))
        << "the last row is 150 tall, its squares still 50 x 50";
    m_ops.SetColorTransform(CGraphicOps::DefaultColorTransform());

    m_ops.SetRenderPurpose(CGraphicOps::kDrawingPicking);
    m_canvas.BeginDraw(true, true, false);
    images.Draw(m_ops, &bitmap);
    EXPECT_EQ(strips().size(), 1u) << "a picking pass draws one solid rectangle";
    m_ops.SetRenderPurpose(CGraphicOps::kDisplay);
}

// A texture back end that counts what it is asked to do.
class CountingTexture : public VS_TextureShader
{
public:
    // Counts into the framework's number by reference, so the total goes on when one texture
    // replaces another.
    explicit CountingTexture(int& draws)
        : VS_TextureShader(nullptr)
        , m_draws(draws)
    { }
    void SetTile(bool tile) override { m_tile = tile; }
    void Draw(CGraphicOps&, VS_ColorTransform*, bool, const VS_Vector&, const VS_Vector&, unsigned char flags) override
    {
        ++m_draws;
        m_flags = flags;
    }
    int& m_draws;
    // Starts as true, so the false seen later can only come from a call to SetTile.
    bool m_tile = true;
    unsigned char m_flags = 0;
};

class CountingFramework : public VS_Framework
{
public:
    VS_Canvas* CreateCanvas() override { return nullptr; }
    VS_Canvas* CreateBitmapCanvas() override { return nullptr; }
    void DestroyCanvas(VS_Canvas*) override { }
    VS_GradientShader* CreateGradientShader(CM_Color*) override { return nullptr; }
    VS_TextureShader* CreateTextureShader(const BM_Bitmap*) override
    {
        ++m_created;
        // Remembers the latest texture so that the test can inspect it and mark it dirty. It is
        // handed to the caller and not deleted here.
        m_last = new CountingTexture(m_draws);
        return m_last;
    }
    int m_created = 0;
    int m_draws = 0;
    CountingTexture* m_last = nullptr;
};

TEST_F(GRRendering, ImageTexturesAreCachedUntilDirty)
{
    CountingFramework framework;
    // The global pointer now refers to a local object and is set back to null at the end, before
    // that object goes.
    VS_Framework::m_pInst = &framework;
    BM_QYRBitmap bitmap(new BM_PixelMap<BM_PixelRgb24>(4, 3));
    GR_ImageRenderer images;
    images.Draw(m_ops, &bitmap);
    images.Draw(m_ops, &bitmap);
    EXPECT_EQ(framework.m_created, 1) << "the texture is cached under the bitmap's hook";
    ASSERT_NE(framework.m_last, nullptr);
    EXPECT_FALSE(framework.m_last->m_tile);
    EXPECT_EQ(framework.m_last->m_flags, 9);
    // The dirty texture serves one more draw, which makes three draws with one texture created.
    // The fourth draw then asks the framework for a second one.
    framework.m_last->SetDirty(true);
    images.Draw(m_ops, &bitmap);
    EXPECT_EQ(framework.m_created, 1) << "a dirty texture still draws once";
    EXPECT_EQ(framework.m_draws, 3);
    images.Draw(m_ops, &bitmap);
    EXPECT_EQ(framework.m_created, 2) << "then a fresh one replaces it";
    VS_Framework::m_pInst = nullptr;
}

TEST_F(GRRendering, FeedbackPathsAndOutlines)
{
    GR_VectorStroke* outer = Add(Square(10, 10, 80));
    Add(Square(40, 40, 10));
    GR_Contour* filled = Fill(outer, 100);
    m_renderer.DrawContourOutline(m_ops, filled, VS_RGBA(1, 2, 3, 255));
    const auto outlines = m_canvas.GetPrimitives();
    ASSERT_EQ(outlines.size(), 2u) << "the contour and its hole, one polyline per stroke";
    EXPECT_EQ(outlines[0]->m_kind, VS_CanvasObjBuilder::kPolyline);
    EXPECT_EQ(outlines[0]->m_colours.front(), VS_RGBA(1, 2, 3, 255));

    m_canvas.BeginDraw(true, true, false);
    m_renderer.DrawBezierPath(m_ops, Polyline({{10, 10}, {60, 10}}), VS_RGBA(9, 9, 9, 255), false, 24.0f, 1.0f);
    const auto fans = m_canvas.GetPrimitives();
    ASSERT_EQ(fans.size(), 1u);
    // The same sum as for a recorded line: 96 pixels wide gives 27 directions, and the two round
    // caps add 4.
    EXPECT_EQ(fans[0]->m_vertices.size(), 27u + 4u);
    EXPECT_EQ(fans[0]->m_group, 0u) << "feedback is drawn at once, outside any group";
}

class CountingObj : public CCanvasObj
{
public:
    // The counter lives in the test, so it can be read without keeping a pointer to the object
    // given to the canvas.
    explicit CountingObj(int& counter)
        : m_counter(counter)
    { }
    void Draw(CGraphicOps&) override { ++m_counter; }
    int& m_counter;
};

TEST_F(GRRendering, CanvasListFramesAndOverlays)
{
    int drawn = 0;
    CCanvas canvas;
    canvas.SetWindow(PL_Window(), &m_canvas);
    canvas.AddCanvasObj(new CountingObj(drawn));
    canvas.AddCanvasObj(nullptr);
    canvas.AddCanvasObj(new CountingObj(drawn));
    const int ends = m_canvas.GetEndDrawCount();
    // The list has three entries, the null one included, so index 3 is just past the end. Nothing
    // is drawn, yet the frame is still opened and closed.
    canvas.DrawFrom(m_ops, 3);
    EXPECT_EQ(drawn, 0);
    EXPECT_EQ(m_canvas.GetEndDrawCount(), ends + 1) << "a frame is opened and closed";
    canvas.Draw(m_ops);
    EXPECT_EQ(drawn, 2) << "null entries are skipped";
    int extra = 0;
    CountingObj transient(extra);
    // Redraws the two listed objects, which brings drawn from 2 to 4, and closes the third frame.
    // The refused Draw that follows changes neither number.
    canvas.DrawObject(m_ops, transient, true);
    EXPECT_EQ(extra, 0) << "skip redraws the list without the object";
    m_canvas.SetRefuseDraw(true);
    canvas.Draw(m_ops);
    EXPECT_EQ(drawn, 4);
    EXPECT_EQ(m_canvas.GetEndDrawCount(), ends + 3) << "a refused frame is not closed";
    m_canvas.SetRefuseDraw(false);
    EXPECT_TRUE(canvas.EndOverlay()) << "no overlay support";
    m_canvas.SetOverlaySupport(true, false);
    // The answer depends on the canvas: without overlay support ending always succeeds, and with
    // it an overlay must have been begun.
    EXPECT_FALSE(canvas.EndOverlay()) << "with overlay support, none begun";
    EXPECT_TRUE(canvas.BeginOverlay());
    EXPECT_TRUE(canvas.EndOverlay());

    const CDRect r(10, 20, 30, 60);
    EXPECT_EQ(r.Width(), 20);
    EXPECT_EQ(r.Height(), 40);
    EXPECT_EQ(r.CenterPoint(), std::make_pair(20.0, 40.0));

    VS_RecordingCanvas other;
    {
        // Each attachment remembers the canvas it replaced, so they must be undone in reverse
        // order. Detaching b brings back the canvas set by a, and the end of the block brings back
        // the fixture's own.
        GR_GraphicOpsCanvas a(m_ops, &other);
        VS_RecordingCanvas third;
        GR_GraphicOpsCanvas b;
        b.Attach(m_ops, &third);
        b.Attach(m_ops, &other);
        EXPECT_EQ(m_ops.GetVisualBuilder(), &third) << "a second Attach keeps the first canvas";
        b.Detach();
        EXPECT_EQ(m_ops.GetVisualBuilder(), &other);
    }
    EXPECT_EQ(m_ops.GetVisualBuilder(), &m_canvas);
}

} // namespace
