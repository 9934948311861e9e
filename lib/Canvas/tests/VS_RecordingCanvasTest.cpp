#include "VS_RecordingCanvas.h"

#include <gtest/gtest.h>

#include <cstring>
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
