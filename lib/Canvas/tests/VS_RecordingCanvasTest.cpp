#include "VS_RecordingCanvas.h"
#include "VS_CanvasObj.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace {

VS_Matrix Turned(float angle, float x, float y)
{
    VS_Matrix m = VS_Matrix::CreateIdentity();
    m.RotateZ(angle);
    m.Translate(x, y, 0.5f);
    return m;
}

VS_Matrix Ortho(float half)
{
    VS_Matrix m;
    m.OrthoMatrix(-half, half, half, -half, -10.0f, 10.0f);
    return m;
}

void Triangle(VS_RecordingCanvas& canvas)
{
    canvas.AddColor(VS_RGBA(10, 20, 30, 255));
    canvas.BeginTriangleFan();
    canvas.AddVertice(VS_Vector(0, 0, 0));
    canvas.AddVertice(VS_Vector(1, 0, 0));
    canvas.AddVertice(VS_Vector(0, 1, 0));
    canvas.EndObject();
}

} // namespace

// Every event gives back the model matrix times the projection that held when
// it was recorded, bit for bit, whether the record is read between draws or
// only at the end, across saved and restored states and after the record is
// cleared.
TEST(VSRecordingCanvas, EachEventKeepsTheTransformItWasDrawnUnder)
{
    VS_RecordingCanvas canvas;
    VS_Matrix model = VS_Matrix::CreateIdentity();
    VS_Matrix projection = VS_Matrix::CreateIdentity();
    std::vector<VS_Matrix> expected;
    // Records the expected transform of each event added since the last call.
    auto recorded = [&] {
        while (expected.size() < canvas.GetEvents().size())
            expected.push_back(model * projection);
    };
    auto check = [&](const char* step) {
        SCOPED_TRACE(step);
        ASSERT_EQ(expected.size(), canvas.GetEvents().size());
        for (size_t i = 0; i < expected.size(); ++i) {
            const VS_Matrix& got = canvas.GetTransform(canvas.GetEvents()[i]);
            EXPECT_EQ(std::memcmp(&got, &expected[i], sizeof got), 0) << "event " << i;
        }
    };

    projection = Ortho(2.0f);
    canvas.SetProjectionMatrix(projection);
    model = Turned(0.3f, 0.1f, -0.2f);
    canvas.SetModelMatrix(model);
    Triangle(canvas);
    canvas.SetDepthTest(VS_CanvasObjBuilder::kAlways);
    recorded();
    check("first draws");

    canvas.SaveGraphicState();
    model = Turned(-1.1f, 0.4f, 0.0f);
    canvas.SetModelMatrix(model);
    Triangle(canvas);
    recorded();
    canvas.RestoreGraphicState();
    model = Turned(0.3f, 0.1f, -0.2f);
    recorded();
    Triangle(canvas);
    recorded();
    projection = Ortho(3.0f);
    canvas.SetProjectionMatrix(projection);
    Triangle(canvas);
    canvas.SetModelMatrix(model);
    canvas.SetDepthMode(true, true);
    recorded();
    check("read after further draws");

    canvas.ClearEvents();
    expected.clear();
    Triangle(canvas);
    recorded();
    check("after clearing");
    const VS_Vector centre = (model * projection).TransformVector(VS_Vector(0.3f, 0.3f, 0.0f));
    EXPECT_EQ(canvas.GetPixel(unsigned((centre.m_x + 1.0f) * 100.0f), unsigned((1.0f - centre.m_y) * 100.0f)),
        VS_RGBA(10, 20, 30, 255))
        << "the triangle is painted where its transform puts it";
}

// A path filled and stroked gives both events its sub-paths; the next path
// starts afresh, and clearing the record drops them.
TEST(VSRecordingCanvas, PathsKeepTheirSubPaths)
{
    VS_RecordingCanvas canvas(100, 100);
    canvas.SetDepthTest(VS_CanvasObjBuilder::kAlways);
    const std::vector<VS_Vector> square = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
    const std::vector<VS_Vector> line = {{-0.9f, 0.9f, 0}, {0.9f, 0.9f, 0}};
    canvas.BeginPath();
    for (const VS_Vector& v : square)
        canvas.AddVertice(v);
    canvas.EndObject();
    canvas.BeginSubPath();
    for (const VS_Vector& v : line)
        canvas.AddVertice(v);
    canvas.EndObject();
    canvas.SetFillColor(VS_RGBA(0, 200, 0, 255));
    canvas.SetStrokeColor(VS_RGBA(200, 0, 0, 255));
    canvas.FillAndStrokePath();
    canvas.BeginPath();
    for (const VS_Vector& v : line)
        canvas.AddVertice(v);
    canvas.EndObject();
    canvas.StrokePath();

    const auto& events = canvas.GetEvents();
    ASSERT_EQ(events.size(), 4u);
    const std::vector<std::vector<VS_Vector>> both = {square, line};
    EXPECT_EQ(canvas.GetRings(events[1]), both) << "filled";
    EXPECT_EQ(canvas.GetRings(events[2]), both) << "stroked";
    EXPECT_EQ(canvas.GetRings(events[3]), std::vector<std::vector<VS_Vector>> {line}) << "the next path";
    EXPECT_TRUE(canvas.GetRings(events[0]).empty()) << "not a path";
    EXPECT_EQ(canvas.GetPixel(50, 50), VS_RGBA(0, 200, 0, 255)) << "inside the filled square";

    canvas.ClearEvents();
    canvas.BeginPath();
    for (const VS_Vector& v : square)
        canvas.AddVertice(v);
    canvas.EndObject();
    canvas.FillPath();
    ASSERT_EQ(canvas.GetEvents().size(), 1u);
    EXPECT_EQ(canvas.GetRings(canvas.GetEvents()[0]), std::vector<std::vector<VS_Vector>> {square});
}

namespace {

// The state a graphic-state test sets on a canvas and reads back.
struct State
{
    VS_Matrix m_model;
    VS_Matrix m_projection;
    bool m_depthMode;
    bool m_depthClipping;
    bool m_transparency;
    VS_CanvasObjBuilder::DepthMode m_depthTest;
    bool m_smoothing;
};

void Apply(VS_RecordingCanvas& canvas, const State& s)
{
    canvas.SetModelMatrix(s.m_model);
    canvas.SetProjectionMatrix(s.m_projection);
    canvas.SetDepthMode(s.m_depthMode, s.m_depthClipping);
    canvas.SetTransparency(s.m_transparency);
    canvas.SetDepthTest(s.m_depthTest);
    canvas.SetSmoothing(s.m_smoothing);
}

void ExpectState(VS_RecordingCanvas& canvas, const State& matrices, const State& rest)
{
    VS_Matrix model = VS_Matrix::CreateIdentity();
    VS_Matrix projection = VS_Matrix::CreateIdentity();
    canvas.GetModelMatrix(model);
    canvas.GetProjectionMatrix(projection);
    EXPECT_EQ(std::memcmp(&model, &matrices.m_model, sizeof model), 0) << "model";
    EXPECT_EQ(std::memcmp(&projection, &matrices.m_projection, sizeof projection), 0) << "projection";
    EXPECT_EQ(canvas.IsDepthModeEnabled(), rest.m_depthMode);
    EXPECT_EQ(canvas.IsDepthClippingEnabled(), rest.m_depthClipping);
    EXPECT_EQ(canvas.GetTransparency(), rest.m_transparency);
    EXPECT_EQ(canvas.GetDepthTest(), rest.m_depthTest);
    EXPECT_EQ(canvas.GetSmoothing(), rest.m_smoothing);
}

} // namespace

// Whatever pops it, a full state brings every field back and a matrix-only
// state only the matrices, through nested saves; while recording, the state
// operations become records in order and leave the canvas alone.
TEST(VSCanvasObjBuilder, GraphicStatesRestoreWhatTheirKindSaved)
{
    const State outer {Turned(0.3f, 0.1f, -0.2f), Ortho(2.0f), true, false, false, VS_CanvasObjBuilder::kAlways, true};
    const State inner {Turned(-1.1f, 0.4f, 0.0f), Ortho(3.0f), false, true, true, VS_CanvasObjBuilder::kNever, false};
    const State innermost {Turned(2.0f, -0.5f, 0.25f), Ortho(0.5f), true, true, true, VS_CanvasObjBuilder::kLess, true};
    struct Case
    {
        const char* name;
        bool fullSave;
        bool fullRestore;
    };
    const Case cases[] = {
        {"save, restore", true, true},
        {"push, pop", false, false},
        {"save, pop matrix", true, false},
        {"push matrix, restore", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VS_RecordingCanvas canvas;
        Apply(canvas, outer);
        auto save = [&] { c.fullSave ? canvas.SaveGraphicState() : canvas.PushMatrix(); };
        auto restore = [&] { c.fullRestore ? canvas.RestoreGraphicState() : canvas.PopMatrix(); };
        save();
        Apply(canvas, inner);
        save();
        Apply(canvas, innermost);
        restore();
        ExpectState(canvas, inner, c.fullSave ? inner : innermost);
        restore();
        ExpectState(canvas, outer, c.fullSave ? outer : innermost);
        canvas.RestoreGraphicState();
        ExpectState(canvas, outer, c.fullSave ? outer : innermost);
    }

    VS_RecordingCanvas canvas;
    Apply(canvas, outer);
    canvas.Begin(false);
    canvas.SaveGraphicState();
    canvas.SetModelMatrix(inner.m_model);
    canvas.SetProjectionMatrix(inner.m_projection);
    canvas.SetDepthTest(VS_CanvasObjBuilder::kNever);
    canvas.SetTransparency(true);
    canvas.SetSmoothing(false);
    canvas.PushMatrix();
    canvas.PopMatrix();
    canvas.RestoreGraphicState();
    const std::unique_ptr<VS_CanvasObj> list(canvas.End());
    ExpectState(canvas, outer, outer);
    ASSERT_TRUE(list);
    const uint32_t types[]
        = {VS_CanvasObj::kSaveGraphicState, VS_CanvasObj::kSetModelMatrix, VS_CanvasObj::kSetProjectionMatrix,
            VS_CanvasObj::kDepthTest, VS_CanvasObj::kTransparency, VS_CanvasObj::kSmoothing, VS_CanvasObj::kPushMatrix,
            VS_CanvasObj::kPopMatrix, VS_CanvasObj::kRestoreGraphicState};
    const uint32_t values[] = {0, 0, 0, uint32_t(VS_CanvasObjBuilder::kNever), 1, 0, 0, 0, 0};
    size_t at = 0;
    for (size_t i = 0; i < std::size(types); ++i, at = list->NextPrimitive(at)) {
        ASSERT_LT(at, list->PrimitiveEnd()) << "record " << i;
        ASSERT_EQ(list->TypeAt(at), types[i]) << "record " << i;
        if (types[i] == VS_CanvasObj::kSetModelMatrix || types[i] == VS_CanvasObj::kSetProjectionMatrix) {
            const VS_Matrix& m = types[i] == VS_CanvasObj::kSetModelMatrix ? inner.m_model : inner.m_projection;
            EXPECT_EQ(std::memcmp(list->Read<VS_CanvasObj::MatrixRecord>(at).m_matrix, m.m, sizeof m.m), 0)
                << "record " << i;
        } else if (types[i] >= VS_CanvasObj::kDepthTest && types[i] <= VS_CanvasObj::kSmoothing) {
            EXPECT_EQ(list->Read<VS_CanvasObj::ValueRecord>(at).m_bits, values[i]) << "record " << i;
        }
    }
    EXPECT_EQ(at, list->PrimitiveEnd());
}

// The canvas puts a saved matrix into its state only once the matrix changes
// while the state is on the stack. Long random runs of saves, matrix pushes,
// restores, pops and matrix changes at every depth (a change back to the value
// a state holds included) must give back, after every step, the matrices a
// plain stack of copies gives; each event drawn on the way must be drawn under
// them.
TEST(VSRecordingCanvas, SavedMatricesComeBackAfterAnyRunOfChanges)
{
    struct Saved
    {
        VS_Matrix m_model;
        VS_Matrix m_projection;
    };
    const VS_Matrix models[] = {VS_Matrix::CreateIdentity(), Turned(0.5f, 1.0f, 2.0f), Turned(-2.0f, 0.0f, 3.0f)};
    const VS_Matrix projections[] = {VS_Matrix::CreateIdentity(), Ortho(2.0f), Ortho(5.0f)};
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 16) % n;
    };
    for (int run = 0; run < 40; ++run) {
        SCOPED_TRACE(run);
        VS_RecordingCanvas canvas;
        std::vector<Saved> stack;
        Saved now {models[0], projections[0]};
        for (int step = 0; step < 200; ++step) {
            const size_t events = canvas.GetEvents().size();
            switch (next(6)) {
            case 0:
            case 1:
                if (stack.size() < 12) {
                    stack.push_back(now);
                    next(2) ? canvas.SaveGraphicState() : canvas.PushMatrix();
                }
                break;
            case 2:
                if (!stack.empty()) {
                    now = stack.back();
                    stack.pop_back();
                    next(2) ? canvas.RestoreGraphicState() : canvas.PopMatrix();
                }
                break;
            case 3:
                now.m_model = models[next(3)];
                canvas.SetModelMatrix(now.m_model);
                break;
            case 4:
                now.m_projection = projections[next(3)];
                canvas.SetProjectionMatrix(now.m_projection);
                break;
            default:
                Triangle(canvas);
                break;
            }
            VS_Matrix model = VS_Matrix::CreateIdentity();
            VS_Matrix projection = VS_Matrix::CreateIdentity();
            canvas.GetModelMatrix(model);
            canvas.GetProjectionMatrix(projection);
            ASSERT_EQ(std::memcmp(&model, &now.m_model, sizeof model), 0) << "model, step " << step;
            ASSERT_EQ(std::memcmp(&projection, &now.m_projection, sizeof projection), 0) << "projection, step " << step;
            const VS_Matrix expected = now.m_model * now.m_projection;
            for (size_t i = events; i < canvas.GetEvents().size(); ++i) {
                const VS_Matrix& drawn = canvas.GetTransform(canvas.GetEvents()[i]);
                ASSERT_EQ(std::memcmp(&drawn, &expected, sizeof drawn), 0) << "event " << i << ", step " << step;
            }
        }
    }
}

// Indices counted in unsigned long draw what the same 32-bit indices draw;
// a list holding an index past 32 bits draws nothing.
TEST(VS_RecordingCanvas, WideIndicesDrawAsTheirNarrowForm)
{
    const std::vector<VS_Vector> vertices = {VS_Vector(0, 0, 0), VS_Vector(1, 0, 0), VS_Vector(0, 1, 0)};
    const uint32_t narrow[] = {2, 0, 1};
    const unsigned long wide[] = {2, 0, 1};
    const unsigned long tooWide[] = {2, 0, 1ul << 32};
    VS_RecordingCanvas canvas;
    canvas.SetArray(vertices.data(), vertices.size(), VS_RGBA(10, 20, 30, 255));
    canvas.RenderIndexVertices(23, 3, narrow);
    canvas.RenderIndexVertices(23, 3, wide);
    canvas.RenderIndexVertices(23, 3, tooWide);
    ASSERT_EQ(canvas.GetEvents().size(), 2u);
    EXPECT_EQ(canvas.GetEvents()[1].m_kind, 23u);
    EXPECT_EQ(canvas.GetEvents()[1].m_vertices, canvas.GetEvents()[0].m_vertices);
    EXPECT_EQ(canvas.GetEvents()[1].m_vertices.front(), vertices[2]);
}

namespace {

int DifferingPixels(const QImage& a, const QImage& b)
{
    int differing = 0;
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x)
            differing += a.pixel(x, y) != b.pixel(x, y);
    return differing;
}

// The record painted the plain way: every triangle and line on its own,
// each in a painter state of its own.
QImage PaintedOneByOne(const VS_RecordingCanvas& canvas, QColor background)
{
    QImage image(200, 200, QImage::Format_ARGB32);
    image.fill(background);
    QPainter painter(&image);
    for (const VS_RecordingCanvas::Event& e : canvas.GetEvents()) {
        if (e.m_type != VS_RecordingCanvas::kPrimitive || e.m_colours.empty())
            continue;
        std::vector<QPointF> points;
        for (const VS_Vector& v : e.m_vertices) {
            const VS_Vector p = canvas.GetTransform(e).TransformVector(v);
            points.emplace_back((p.m_x + 1.0) * 100.0, (1.0 - p.m_y) * 100.0);
        }
        auto colour = [&](size_t i) {
            const VS_RGBA c = e.m_colours.size() > i ? e.m_colours[i] : e.m_colours.front();
            return QColor(c.m_red, c.m_green, c.m_blue, c.m_alpha);
        };
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing, e.m_smoothing);
        painter.setCompositionMode(
            e.m_transparency ? QPainter::CompositionMode_SourceOver : QPainter::CompositionMode_Source);
        if (e.m_kind == VS_CanvasObjBuilder::kTriangleList) {
            for (size_t i = 0; i + 2 < points.size(); i += 3) {
                QPainterPath p;
                p.addPolygon(QPolygonF({points[i], points[i + 1], points[i + 2]}));
                p.setFillRule(Qt::WindingFill);
                painter.fillPath(p, colour(i));
            }
        } else if (e.m_kind == VS_CanvasObjBuilder::kPolyline || e.m_kind == VS_CanvasObjBuilder::kLineList) {
            const bool list = e.m_kind == VS_CanvasObjBuilder::kLineList;
            for (size_t first = 0; first + 1 < points.size(); first += list ? 2 : points.size()) {
                QPainterPath p;
                p.moveTo(points[first]);
                for (size_t i = first + 1; i < (list ? first + 2 : points.size()); ++i)
                    p.lineTo(points[i]);
                QPen pen(colour(first));
                pen.setWidthF(std::max(1.0f, e.m_lineWidth));
                pen.setCapStyle(Qt::FlatCap);
                pen.setJoinStyle(Qt::MiterJoin);
                painter.strokePath(p, pen);
            }
        }
        painter.restore();
    }
    return image;
}

} // namespace

// Painting gathers triangles and keeps the painter's state between
// primitives: the picture stays the one of every triangle and line painted on
// its own, smoothed or not, opaque or translucent, blended or copied, in runs
// of one colour and across colour changes, painted twice in the same buffer.
TEST(VS_RecordingCanvasPainting, SameImageAsPaintingEachPrimitiveAlone)
{
    struct Case
    {
        bool smoothing;
        bool transparency;
        uint8_t alpha;
    };
    const Case cases[] = {{false, true, 255}, {false, true, 128}, {false, false, 128}, {true, true, 255},
        {true, true, 100}, {true, false, 255}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.smoothing << c.transparency << int(c.alpha));
        VS_RecordingCanvas canvas;
        canvas.SetBackground(VS_RGBA(250, 250, 240, 255));
        canvas.SetProjectionMatrix(Ortho(10.0f));
        for (int pass = 0; pass < 2; ++pass) {
            canvas.ClearEvents();
            canvas.SetSmoothing(c.smoothing);
            canvas.SetTransparency(c.transparency);
            // A mesh of overlapping triangles whose colour changes every
            // few triangles, with a thin and a wide line between meshes.
            for (int row = 0; row < 3; ++row) {
                canvas.BeginTriangleList();
                for (int i = 0; i < 12; ++i) {
                    const VS_RGBA colour(uint8_t(40 * (i / 4) + pass), uint8_t(60 * row), 90, c.alpha);
                    const float x = -9.0f + 1.3f * float(i) + 0.37f * float(pass);
                    const float y = -8.0f + 5.1f * float(row);
                    canvas.AddColor(colour);
                    canvas.AddVertice(VS_Vector(x, y, 0));
                    canvas.AddColor(colour);
                    canvas.AddVertice(VS_Vector(x + 2.1f, y + 0.3f, 0));
                    canvas.AddColor(colour);
                    canvas.AddVertice(VS_Vector(x + 0.7f, y + 4.2f, 0));
                }
                canvas.EndObject();
                canvas.SetLineWidth(row == 1 ? 3.0f : 1.0f);
                canvas.AddColor(VS_RGBA(200, 30, 30, c.alpha));
                canvas.BeginPolyline();
                canvas.AddVertice(VS_Vector(-9.5f, -9.0f + 6.0f * float(row), 0));
                canvas.AddVertice(VS_Vector(0.3f, -6.5f + 6.0f * float(row), 0));
                canvas.AddVertice(VS_Vector(9.1f, -8.7f + 6.0f * float(row), 0));
                canvas.EndObject();
            }
            const QImage expected = PaintedOneByOne(canvas, QColor(250, 250, 240));
            const QImage& painted = canvas.GetImage();
            ASSERT_EQ(painted.size(), expected.size());
            EXPECT_EQ(DifferingPixels(painted, expected), 0) << "pass " << pass;
        }
    }
}

// One-pixel lines are painted in runs: open and closed polylines and line
// lists of one colour and of the next, broken by a wide line, a translucent
// one and one leaving the window, smoothed or not, blended or copied, over an
// opaque background and a clear one, give the picture of each line painted
// alone; the image a caller kept from the frame before keeps its pixels.
TEST(VS_RecordingCanvasPainting, RunsOfThinLinesAsEachLineAlone)
{
    struct Case
    {
        bool smoothing;
        bool transparency;
        uint8_t alpha;
        VS_RGBA background;
    };
    const VS_RGBA opaque(250, 250, 240, 255);
    const VS_RGBA clear(0, 0, 0, 0);
    const Case cases[] = {{false, true, 255, opaque}, {false, true, 255, clear}, {false, false, 255, opaque},
        {false, false, 128, opaque}, {false, true, 128, opaque}, {true, true, 255, opaque}, {true, true, 255, clear},
        {true, false, 255, opaque}, {true, false, 128, opaque}, {true, true, 128, opaque}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.smoothing << c.transparency << int(c.alpha) << int(c.background.m_alpha));
        const QColor background(c.background.m_red, c.background.m_green, c.background.m_blue, c.background.m_alpha);
        VS_RecordingCanvas canvas;
        canvas.SetBackground(c.background);
        canvas.SetProjectionMatrix(Ortho(10.0f));
        QImage kept;
        QImage keptExpected;
        for (int pass = 0; pass < 2; ++pass) {
            canvas.ClearEvents();
            canvas.SetSmoothing(c.smoothing);
            canvas.SetTransparency(c.transparency);
            const float shift = 0.37f * float(pass);
            auto polyline = [&](const VS_RGBA& colour, std::initializer_list<std::pair<float, float>> corners) {
                canvas.AddColor(colour);
                canvas.BeginPolyline();
                for (const auto& [x, y] : corners)
                    canvas.AddVertice(VS_Vector(x + shift, y, 0));
                canvas.EndObject();
            };
            for (int row = 0; row < 3; ++row) {
                const float y = -9.0f + 6.1f * float(row);
                const VS_RGBA first(uint8_t(30 + pass), uint8_t(60 * row), 200, c.alpha);
                const VS_RGBA second(200, uint8_t(60 * row), uint8_t(30 + pass), c.alpha);
                canvas.SetLineWidth(row == 2 ? 0.5f : 1.0f);
                polyline(first, {{-9.3f, y}, {-4.1f, y + 2.2f}, {-1.0f, y}});
                polyline(first, {{-0.6f, y}, {2.15f, y}, {2.15f, y + 2.4f}, {-0.6f, y + 2.4f}, {-0.6f, y}});
                polyline(
                    first, {{0.4f, y + 0.3f}, {3.3f, y + 0.3f}, {3.3f, y + 2.9f}, {0.4f, y + 2.9f}, {0.4f, y + 0.3f}});
                polyline(second, {{3.6f, y}, {6.05f, y + 0.5f}, {5.2f, y + 3.1f}, {3.6f, y}});
                // Leaving the window on both sides.
                polyline(second, {{-12.0f, y + 3.6f}, {12.5f, y + 4.1f}});
                canvas.BeginLineList();
                for (int i = 0; i < 3; ++i) {
                    const VS_RGBA colour = i == 1 ? second : first;
                    canvas.AddColor(colour);
                    canvas.AddVertice(VS_Vector(6.3f + 0.9f * float(i) + shift, y, 0));
                    canvas.AddColor(colour);
                    canvas.AddVertice(VS_Vector(7.1f + 0.9f * float(i) + shift, y + 2.7f, 0));
                }
                canvas.EndObject();
                // A wide line and a translucent one break the run.
                canvas.SetLineWidth(2.0f);
                polyline(first, {{-9.0f, y + 1.2f}, {9.0f, y + 1.9f}});
                canvas.SetLineWidth(1.0f);
                polyline(VS_RGBA(10, 200, 10, 90), {{-9.0f, y + 2.6f}, {9.0f, y + 0.4f}});
                polyline(first, {{-8.8f, y + 5.0f}, {8.8f, y + 5.0f}, {8.8f, y + 3.3f}});
            }
            const QImage expected = PaintedOneByOne(canvas, background);
            const QImage& painted = canvas.GetImage();
            ASSERT_EQ(painted.size(), expected.size());
            EXPECT_EQ(DifferingPixels(painted, expected), 0) << "pass " << pass;
            if (pass == 0) {
                kept = painted;
                keptExpected = expected;
            }
        }
        EXPECT_TRUE(kept == keptExpected) << "the image kept from the first frame";
    }
}

namespace {

// What a frame of the reuse test may change from the first one.
struct FrameChange
{
    const char* name;
    float vertexShift = 0.0f;
    uint8_t green = 90;
    float modelShift = 0.0f;
    float half = 10.0f;
    bool smoothing = true;
    float lineWidth = 3.0f;
    float pathShift = 0.0f;
    bool extraLine = false;
    VS_CanvasObjBuilder::DepthMode depth = VS_CanvasObjBuilder::kLessOrEqual;
};

// A frame of a smoothed fan, a wide polyline under another model matrix
// and a filled path, drawn with the change.
void DrawFrame(VS_RecordingCanvas& canvas, const FrameChange& c)
{
    canvas.SetProjectionMatrix(Ortho(c.half));
    canvas.SetModelMatrix(VS_Matrix::CreateIdentity());
    canvas.SetSmoothing(c.smoothing);
    canvas.SetDepthTest(c.depth);
    canvas.SetLineWidth(1.0f);
    canvas.AddColor(VS_RGBA(200, c.green, 30, 255));
    canvas.BeginTriangleFan();
    canvas.AddVertice(VS_Vector(-6.0f + c.vertexShift, -6.0f, 0));
    canvas.AddVertice(VS_Vector(1.3f, -5.2f, 0));
    canvas.AddVertice(VS_Vector(0.4f, 2.7f, 0));
    canvas.AddVertice(VS_Vector(-5.1f, 3.3f, 0));
    canvas.EndObject();
    canvas.SetModelMatrix(Turned(0.4f, 1.0f + c.modelShift, 0.5f));
    canvas.SetLineWidth(c.lineWidth);
    canvas.AddColor(VS_RGBA(20, 40, 160, 255));
    canvas.BeginPolyline();
    canvas.AddVertice(VS_Vector(-4.0f, 5.0f, 0));
    canvas.AddVertice(VS_Vector(2.0f, 6.5f, 0));
    canvas.AddVertice(VS_Vector(7.0f, 4.0f, 0));
    canvas.EndObject();
    if (c.extraLine) {
        canvas.BeginPolyline();
        canvas.AddVertice(VS_Vector(-8.0f, -8.0f, 0));
        canvas.AddVertice(VS_Vector(8.0f, -7.0f, 0));
        canvas.EndObject();
    }
    canvas.SetModelMatrix(VS_Matrix::CreateIdentity());
    canvas.BeginPath();
    canvas.AddVertice(VS_Vector(3.0f + c.pathShift, -7.0f, 0));
    canvas.AddVertice(VS_Vector(8.0f, -6.0f, 0));
    canvas.AddVertice(VS_Vector(6.0f, -1.0f, 0));
    canvas.EndObject();
    canvas.SetFillColor(VS_RGBA(0, 150, 0, 255));
    canvas.FillPath();
}

} // namespace

// A frame recorded as the one before is not painted again: the image stays
// the one a caller kept. A frame that differs in any one thing the picture
// depends on is painted anew, as a fresh canvas paints it.
TEST(VS_RecordingCanvasPainting, FrameRecordedAgainIsReusedOnlyWhenAlike)
{
    const FrameChange first {"first"};
    const FrameChange cases[] = {
        {"the same"},
        {"a vertex", 0.6f},
        {"a colour", 0.0f, 91},
        {"a model matrix", 0.0f, 90, 0.5f},
        {"the projection", 0.0f, 90, 0.0f, 9.0f},
        {"smoothing", 0.0f, 90, 0.0f, 10.0f, false},
        {"a line width", 0.0f, 90, 0.0f, 10.0f, true, 5.0f},
        {"a path", 0.0f, 90, 0.0f, 10.0f, true, 3.0f, -2.0f},
        {"one more line", 0.0f, 90, 0.0f, 10.0f, true, 3.0f, 0.0f, true},
        {"the depth test", 0.0f, 90, 0.0f, 10.0f, true, 3.0f, 0.0f, false, VS_CanvasObjBuilder::kNever},
    };
    for (const FrameChange& c : cases) {
        SCOPED_TRACE(c.name);
        const bool same = &c == &cases[0];
        VS_RecordingCanvas canvas;
        canvas.SetBackground(VS_RGBA(250, 250, 240, 255));
        DrawFrame(canvas, first);
        const QImage kept = canvas.GetImage();
        canvas.ClearEvents();
        DrawFrame(canvas, c);
        const QImage& painted = canvas.GetImage();

        VS_RecordingCanvas fresh;
        fresh.SetBackground(VS_RGBA(250, 250, 240, 255));
        DrawFrame(fresh, c);
        EXPECT_EQ(DifferingPixels(painted, fresh.GetImage()), 0);
        EXPECT_EQ(painted.constBits() == kept.constBits(), same) << "the kept image's pixels";
        EXPECT_EQ(DifferingPixels(painted, kept) == 0, same) << "the change shows";
    }
}

// The background is part of the picture: set anew after painting, with or
// without a new record, it shows in the next image.
TEST(VS_RecordingCanvasPainting, NewBackgroundShowsWithoutNewRecord)
{
    VS_RecordingCanvas canvas;
    canvas.SetBackground(VS_RGBA(250, 250, 240, 255));
    DrawFrame(canvas, {"first"});
    EXPECT_EQ(canvas.GetPixel(2, 2), VS_RGBA(250, 250, 240, 255));
    canvas.SetBackground(VS_RGBA(10, 20, 30, 255));
    EXPECT_EQ(canvas.GetPixel(2, 2), VS_RGBA(10, 20, 30, 255)) << "the same record";
    canvas.ClearEvents();
    DrawFrame(canvas, {"first"});
    canvas.SetBackground(VS_RGBA(250, 250, 240, 255));
    EXPECT_EQ(canvas.GetPixel(2, 2), VS_RGBA(250, 250, 240, 255)) << "the record painted before on it";
}

// A wide line whose points are all one covers no pixel with its flat caps:
// polylines of one point repeated and line segments of one point, between
// lines that do cover pixels, at whole and fractional positions, smoothed or
// not, blended or copied, opaque or not, give the picture of each line
// stroked by the painter on its own.
TEST(VS_RecordingCanvasPainting, WideLinesOfOnePointAsStrokedAlone)
{
    struct Case
    {
        float width;
        bool smoothing;
        bool transparency;
        uint8_t alpha;
        float offset;
    };
    const Case cases[]
        = {{2.0f, false, true, 255, 0.0f}, {2.0f, true, true, 255, 0.3f}, {3.5f, false, false, 128, 0.5f},
            {4.0f, true, true, 100, 0.05f}, {1.5f, false, true, 255, 0.25f}, {6.0f, true, false, 255, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << c.smoothing << c.transparency << int(c.alpha) << c.offset);
        VS_RecordingCanvas canvas;
        canvas.SetBackground(VS_RGBA(250, 250, 240, 255));
        // A hundred pixels a unit: the offset moves the points within a pixel.
        canvas.SetProjectionMatrix(Ortho(1.0f));
        canvas.SetSmoothing(c.smoothing);
        canvas.SetTransparency(c.transparency);
        canvas.SetLineWidth(c.width);
        const float o = c.offset / 100.0f;
        auto polyline = [&](const VS_RGBA& colour, std::initializer_list<std::pair<float, float>> corners) {
            canvas.AddColor(colour);
            canvas.BeginPolyline();
            for (const auto& [x, y] : corners)
                canvas.AddVertice(VS_Vector(x + o, y + o, 0));
            canvas.EndObject();
        };
        const VS_RGBA line(30, 60, 200, c.alpha);
        const VS_RGBA point(200, 20, 20, c.alpha);
        polyline(line, {{-0.9f, -0.5f}, {0.8f, -0.3f}, {0.1f, 0.6f}});
        for (const float x : {-0.5f, 0.0f, 0.1f, 0.37f})
            polyline(point, {{x, 0.1f}, {x, 0.1f}, {x, 0.1f}, {x, 0.1f}, {x, 0.1f}});
        polyline(point, {{-0.2f, -0.2f}});
        polyline(point, {{0.05f, -0.1f}, {0.05f, -0.1f}});
        canvas.BeginLineList();
        const float ends[][4] = {{-0.7f, 0.7f, -0.7f, 0.7f}, {-0.6f, 0.7f, 0.6f, 0.8f}, {0.3f, -0.4f, 0.3f, -0.4f}};
        for (const auto& end : ends) {
            canvas.AddColor(point);
            canvas.AddVertice(VS_Vector(end[0] + o, end[1] + o, 0));
            canvas.AddColor(point);
            canvas.AddVertice(VS_Vector(end[2] + o, end[3] + o, 0));
        }
        canvas.EndObject();
        polyline(line, {{-0.8f, 0.3f}, {0.9f, 0.35f}});

        const QImage expected = PaintedOneByOne(canvas, QColor(250, 250, 240));
        const QImage& painted = canvas.GetImage();
        ASSERT_EQ(painted.size(), expected.size());
        EXPECT_EQ(DifferingPixels(painted, expected), 0);
    }
}

// Under a perspective projection every point is divided by its own depth:
// smoothed triangles and thin and wide lines at several depths give the
// picture of each painted on its own through the matrix's own transform.
TEST(VS_RecordingCanvasPainting, PerspectiveAsPaintedAlone)
{
    for (const bool smoothing : {false, true}) {
        SCOPED_TRACE(smoothing);
        VS_RecordingCanvas canvas;
        canvas.SetBackground(VS_RGBA(250, 250, 240, 255));
        VS_Matrix projection;
        projection.FrustumMatrix(-1.0f, 1.0f, 1.0f, -1.0f, 1.0f, 100.0f);
        canvas.SetProjectionMatrix(projection);
        canvas.SetSmoothing(smoothing);
        for (const float z : {-1.7f, -2.9f, -5.3f}) {
            canvas.SetModelMatrix(Turned(0.3f * z, 0.11f, -0.07f));
            canvas.BeginTriangleList();
            for (const auto& [x, y] : {std::pair {-0.9f, -0.8f}, {0.7f, -0.35f}, {-0.1f, 0.85f}}) {
                canvas.AddColor(VS_RGBA(uint8_t(40 * -z), 120, 60, 255));
                canvas.AddVertice(VS_Vector(x * -z * 0.5f, y * -z * 0.5f, z));
            }
            canvas.EndObject();
            for (const float width : {1.0f, 3.0f}) {
                canvas.SetLineWidth(width);
                canvas.AddColor(VS_RGBA(30, 40, uint8_t(60 * width), 255));
                canvas.BeginPolyline();
                canvas.AddVertice(VS_Vector(-1.3f, 0.37f * width, z));
                canvas.AddVertice(VS_Vector(0.2f, -0.61f, z * 1.1f));
                canvas.AddVertice(VS_Vector(1.1f, 0.52f / width, z));
                canvas.EndObject();
            }
        }
        const QImage expected = PaintedOneByOne(canvas, QColor(250, 250, 240));
        const QImage& painted = canvas.GetImage();
        ASSERT_EQ(painted.size(), expected.size());
        int drawn = 0;
        for (int y = 0; y < painted.height(); ++y)
            for (int x = 0; x < painted.width(); ++x)
                drawn += painted.pixel(x, y) != qRgb(250, 250, 240);
        EXPECT_GT(drawn, 2000) << "the shapes are in view";
        EXPECT_EQ(DifferingPixels(painted, expected), 0);
    }
}

// A record cleared and drawn again holds exactly what a new canvas records of
// the same drawing: arrays kept from earlier primitives come back empty,
// whatever their size, colouring or indexing, painted in between or not.
TEST(VS_RecordingCanvas, RecordAfterClearingAsOnANewCanvas)
{
    struct Round
    {
        unsigned count;
        bool colourPerVertex;
        bool indexed;
        bool painted;
    };
    const Round rounds[] = {
        {5, false, false, true},
        {2, true, false, true},
        {7, true, true, false},
        {3, false, true, true},
        {1, false, false, false},
        {6, true, false, true},
    };
    auto draw = [](VS_RecordingCanvas& canvas, const Round& round, unsigned salt) {
        std::vector<VS_Vector> vertices;
        std::vector<VS_RGBA> colours;
        std::vector<uint32_t> indices;
        for (unsigned i = 0; i < round.count; ++i) {
            vertices.emplace_back(float(i + salt), float(i * 2), 0.0f);
            colours.emplace_back(uint8_t(10 * i + salt), 20, 30, 255);
            indices.push_back(round.count - 1 - i);
        }
        for (unsigned k = 0; k < 1 + salt % 3; ++k) {
            if (round.colourPerVertex)
                canvas.SetArrays(vertices.data(), colours.data());
            else
                canvas.SetArray(vertices.data(), vertices.size(), VS_RGBA(uint8_t(salt), 2, 3, 255));
            if (round.indexed)
                canvas.RenderIndexVertices(32, round.count, indices.data());
            else
                canvas.RenderVertices(32, round.count, 0, nullptr, nullptr);
        }
    };
    VS_RecordingCanvas reused(20, 20);
    for (unsigned r = 0; r < std::size(rounds); ++r) {
        SCOPED_TRACE(r);
        reused.ClearEvents();
        draw(reused, rounds[r], r);
        VS_RecordingCanvas fresh(20, 20);
        draw(fresh, rounds[r], r);
        ASSERT_EQ(reused.GetEvents().size(), fresh.GetEvents().size());
        for (std::size_t i = 0; i < fresh.GetEvents().size(); ++i) {
            EXPECT_EQ(reused.GetEvents()[i].m_kind, fresh.GetEvents()[i].m_kind);
            EXPECT_EQ(reused.GetEvents()[i].m_vertices, fresh.GetEvents()[i].m_vertices);
            EXPECT_EQ(reused.GetEvents()[i].m_colours, fresh.GetEvents()[i].m_colours);
        }
        if (rounds[r].painted)
            reused.GetImage();
    }
}

namespace {

// How the wide strokes of an outline test are drawn.
struct WideStrokes
{
    float width;
    bool smoothing;
    uint8_t alpha;
    // Device pixels the strokes sit off the pixel grid, and whole pixels
    // they are moved by from the second paint on.
    float offset;
    int shift;
};

// Wide open and closed polylines, one reaching far out of the window, a line
// list and a stroked path of two sub-paths, at a hundred pixels a unit, and a small triangle that moves
// every paint so that no paint repeats the one before.
void DrawWideStrokes(VS_RecordingCanvas& canvas, const WideStrokes& c, int pass)
{
    canvas.SetProjectionMatrix(Ortho(1.0f));
    canvas.SetSmoothing(c.smoothing);
    canvas.SetLineWidth(c.width);
    const float o = (c.offset + float(pass > 0 ? c.shift : 0)) / 100.0f;
    const VS_RGBA colour(30, 60, 200, c.alpha);
    auto polyline = [&](std::initializer_list<std::pair<float, float>> corners) {
        canvas.AddColor(colour);
        canvas.BeginPolyline();
        for (const auto& [x, y] : corners)
            canvas.AddVertice(VS_Vector(x + o, y + o, 0));
        canvas.EndObject();
    };
    polyline({{-0.9f, -0.5f}, {0.8f, -0.3f}, {0.1f, 0.6f}, {-0.2f, -0.1f}});
    polyline({{-0.8f, -0.9f}, {-0.3f, -0.85f}, {-0.55f, -0.6f}, {-0.8f, -0.9f}});
    // Far out of the window and back.
    polyline({{-0.5f, 0.5f}, {1e7f, 0.52f}, {0.3f, 0.55f}});
    canvas.BeginLineList();
    const float ends[][4] = {{-0.6f, 0.7f, 0.6f, 0.8f}, {0.3f, -0.4f, 0.5f, 0.2f}};
    for (const auto& end : ends) {
        canvas.AddColor(VS_RGBA(200, 20, 20, c.alpha));
        canvas.AddVertice(VS_Vector(end[0] + o, end[1] + o, 0));
        canvas.AddColor(VS_RGBA(200, 20, 20, c.alpha));
        canvas.AddVertice(VS_Vector(end[2] + o, end[3] + o, 0));
    }
    canvas.EndObject();
    canvas.BeginPath();
    for (const auto& [x, y] : {std::pair {0.2f, -0.8f}, {0.85f, -0.7f}, {0.6f, -0.35f}, {0.2f, -0.8f}})
        canvas.AddVertice(VS_Vector(x + o, y + o, 0));
    canvas.EndObject();
    canvas.BeginSubPath();
    for (const auto& [x, y] : {std::pair {-0.9f, 0.2f}, {-0.4f, 0.45f}, {-0.7f, 0.9f}})
        canvas.AddVertice(VS_Vector(x + o, y + o, 0));
    canvas.EndObject();
    canvas.SetStrokeColor(VS_RGBA(10, 140, 30, c.alpha));
    canvas.StrokePath();
    canvas.SetLineWidth(1.0f);
    canvas.AddColor(VS_RGBA(0, 0, 0, 255));
    canvas.BeginTriangleList();
    const float x = 0.8f + 0.03f * float(pass);
    canvas.AddVertice(VS_Vector(x, 0.8f, 0));
    canvas.AddVertice(VS_Vector(x + 0.05f, 0.8f, 0));
    canvas.AddVertice(VS_Vector(x, 0.9f, 0));
    canvas.EndObject();
}

} // namespace

// A wide stroke painted unchanged since the last paint is filled from the
// outline kept for it: every paint, the first that strokes, the second that
// makes the outlines and those that fill them, of strokes that stay or move
// by whole pixels, open or closed, flat or round at the ends, smoothed or
// not, opaque or half transparent, is the picture of a new canvas stroking
// them.
TEST(VS_RecordingCanvasPainting, KeptStrokeOutlinesPaintAsStroking)
{
    const WideStrokes cases[] = {{1.5f, false, 255, 0.0f, 0}, {1.5f, true, 128, 0.25f, 0}, {2.0f, true, 255, 0.5f, 0},
        {3.0f, false, 128, 0.37f, 0}, {4.0f, true, 255, 0.1f, 0}, {4.0f, true, 100, 0.0f, 3},
        {6.0f, false, 255, 0.75f, 0}, {6.0f, true, 128, 0.3f, -7}, {2.5f, false, 255, 0.5f, 12}};
    for (const WideStrokes& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << c.smoothing << int(c.alpha) << c.offset << c.shift);
        VS_RecordingCanvas canvas;
        canvas.SetBackground(VS_RGBA(250, 250, 240, 255));
        for (int pass = 0; pass < 4; ++pass) {
            canvas.ClearEvents();
            DrawWideStrokes(canvas, c, pass);
            const QImage& painted = canvas.GetImage();
            VS_RecordingCanvas fresh;
            fresh.SetBackground(VS_RGBA(250, 250, 240, 255));
            DrawWideStrokes(fresh, c, pass);
            EXPECT_EQ(DifferingPixels(painted, fresh.GetImage()), 0) << "pass " << pass;
            // The three polylines and the path, once the strokes stayed
            // where they were for a paint; the segments are always stroked.
            const bool stayed = pass >= (c.shift == 0 ? 1 : 2);
            EXPECT_EQ(canvas.GetKeptOutlineCount(), stayed ? 4u : 0u) << "pass " << pass;
        }
    }
}

// The kept outlines are bounded and are let go when the window changes its
// size.
TEST(VS_RecordingCanvasPainting, KeptStrokeOutlinesBoundedAndLetGoOnResize)
{
    VS_RecordingCanvas canvas;
    canvas.SetBackground(VS_RGBA(250, 250, 240, 255));
    auto draw = [&](int lines, int pass) {
        canvas.ClearEvents();
        canvas.SetProjectionMatrix(Ortho(1.0f));
        canvas.SetLineWidth(3.0f);
        for (int i = 0; i < lines; ++i) {
            const float y = -0.95f + 1.9f * float(i) / float(lines);
            canvas.AddColor(VS_RGBA(30, 60, 200, 255));
            canvas.BeginPolyline();
            canvas.AddVertice(VS_Vector(-0.9f, y, 0));
            canvas.AddVertice(VS_Vector(0.0f, y + 0.02f, 0));
            canvas.AddVertice(VS_Vector(0.9f, y, 0));
            canvas.EndObject();
        }
        canvas.AddColor(VS_RGBA(0, 0, 0, 255));
        canvas.BeginPolyline();
        canvas.AddVertice(VS_Vector(0.0f, 0.01f * float(pass), 0));
        canvas.AddVertice(VS_Vector(0.5f, 0.01f * float(pass), 0));
        canvas.EndObject();
        canvas.GetImage();
    };
    for (int pass = 0; pass < 3; ++pass)
        draw(6000, pass);
    EXPECT_GT(canvas.GetKeptOutlineCount(), 0u);
    EXPECT_LE(canvas.GetKeptOutlineCount(), 4096u);
    for (int pass = 3; pass < 5; ++pass)
        draw(20, pass);
    EXPECT_EQ(canvas.GetKeptOutlineCount(), 20u) << "those of the last paint";
    canvas.SetWindowPos(0, 0, 150, 120);
    draw(20, 5);
    EXPECT_EQ(canvas.GetKeptOutlineCount(), 0u);
    draw(20, 6);
    EXPECT_EQ(canvas.GetKeptOutlineCount(), 20u);
}
