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
