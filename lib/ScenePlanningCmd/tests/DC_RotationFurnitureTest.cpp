#include "SPC_Drags.h"

#include "C3DInterpolation.h"
#include "CSpline.h"
#include "GR_PickingColorTransform.h"
#include "SP_PickableHandle.h"
#include "VL_CameraView.h"
#include "VS_RecordingCanvas.h"

#include <algorithm>
#include <cmath>

namespace {

// The rotate tool's furniture of the peg at frame 0, drawn in a camera view
// whose world unit spans 100 pixels, onto a recording canvas.
class SPCRotationFurniture : public SPC_DragWorld
{
protected:
    using Primitive = VS_RecordingCanvas::Event;

    SPCRotationFurniture()
    {
        m_ops.SetVisualCanvas(&m_canvas);
        m_ops.SetView(&m_view, VL_ViewType::kCameraView, VS_Matrix::CreateIdentity());
        Select(kPeg, 0);
        Pivot(0.2f);
        Turned(0.0);
    }
    ~SPCRotationFurniture() override { m_ops.SetColorTransform(CGraphicOps::DefaultColorTransform()); }

    void Pivot(float x) { Peg().SetPegPivotPoint(new C3DInterpolation(C3DPoint(x, 0, 0))); }
    void Turned(double degrees) { Peg().SetPegRotationAngle(new CSpline(0.0f, 0, degrees)); }

    std::vector<const Primitive*> Draw(DC_InteractiveRotatePegCommand& c)
    {
        m_canvas.ClearEvents();
        c.Draw(m_ops, true);
        return m_canvas.GetPrimitives();
    }
    std::vector<const Primitive*> Draw()
    {
        DC_InteractiveRotatePegCommand c(&m_settings);
        return Draw(c);
    }
    static size_t Count(const std::vector<const Primitive*>& list, uint32_t kind, size_t vertices)
    {
        return size_t(std::count_if(list.begin(), list.end(),
            [&](const Primitive* p) { return p->m_kind == kind && p->m_vertices.size() == vertices; }));
    }
    float DeviceLength(const VS_Vector& a, const VS_Vector& b)
    {
        VS_Vector da;
        VS_Vector db;
        m_ops.WorldToDevice(a, da);
        m_ops.WorldToDevice(b, db);
        return VS_Vector(db.m_x - da.m_x, db.m_y - da.m_y, 0.0f).Magnitude();
    }

    static constexpr uint32_t kLines = VS_CanvasObjBuilder::kLineList;
    static constexpr uint32_t kPolyline = VS_CanvasObjBuilder::kPolyline;
    static constexpr uint32_t kTriangles = VS_CanvasObjBuilder::kTriangleList;
    // A circle of 32 segments a quarter, closed.
    static constexpr size_t kCircle = 129;

    VS_RecordingCanvas m_canvas;
    VL_CameraView m_view;
};

// The arm runs from the pivot to the origin, at least 50 pixels long; the
// circle through its end is darker when the arm had to be lengthened.
TEST_F(SPCRotationFurniture, TheArmIsAtLeastFiftyPixels)
{
    struct Case
    {
        float pivot;
        float pixels;
        VS_RGBA circle;
    };
    const Case cases[] = {{0.2f, 50.0f, VS_RGBA(0, 64, 0, 255)}, {1.0f, 100.0f, VS_RGBA(0, 128, 0, 255)}};
    for (const Case& k : cases) {
        Pivot(k.pivot);
        DC_InteractiveRotatePegCommand c(&m_settings);
        const auto list = Draw(c);
        ASSERT_FALSE(list.empty());
        const Primitive& arm = *list.front();
        ASSERT_EQ(arm.m_kind, kLines);
        EXPECT_EQ(arm.m_colours.front(), VS_RGBA(0, 0, 0, 255));
        EXPECT_NEAR(DeviceLength(arm.m_vertices[0], arm.m_vertices[1]), k.pixels, 0.5f) << k.pivot;
        EXPECT_EQ(c.GetArmEnd(), arm.m_vertices[1]) << "kept for the moves";
        EXPECT_EQ(c.GetPivot(), arm.m_vertices[0]);
        const auto circle = std::find_if(list.begin(), list.end(),
            [](const Primitive* p) { return p->m_kind == kPolyline && p->m_vertices.size() == kCircle; });
        ASSERT_NE(circle, list.end());
        EXPECT_EQ((*circle)->m_colours.front(), k.circle) << k.pivot;
    }
}

// The arc shows from 3 degrees, with an arrow head from 13; from a whole
// turn a full circle.
TEST_F(SPCRotationFurniture, TheArcFollowsTheAngle)
{
    struct Case
    {
        double degrees;
        size_t arcPoints;
        size_t arrows;
        size_t circles;
    };
    const Case cases[] = {
        {2, 0, 0, 1}, {-2.9, 0, 0, 1}, {5, 3, 0, 1}, {12.9, 7, 0, 1}, {20, 11, 1, 1}, {-40, 21, 1, 1}, {400, 0, 0, 2}};
    for (const Case& k : cases) {
        Turned(k.degrees);
        const auto list = Draw();
        if (k.arcPoints)
            EXPECT_EQ(Count(list, kPolyline, k.arcPoints), 1u) << k.degrees;
        EXPECT_EQ(Count(list, kTriangles, 3), k.arrows) << k.degrees;
        EXPECT_EQ(Count(list, kPolyline, kCircle), k.circles) << k.degrees;
        // Besides the circles and the arc only the handle squares' outlines.
        const size_t polylines = size_t(std::count_if(list.begin(), list.end(),
            [](const Primitive* p) { return p->m_kind == kPolyline && p->m_vertices.size() != 5; }));
        EXPECT_EQ(polylines, k.circles + (k.arcPoints ? 1 : 0)) << k.degrees << ": no other arc";
    }
}

TEST_F(SPCRotationFurniture, NothingBeyondTheDepthLimitNorOutsideTheCameraView)
{
    DC_InteractiveRotatePegCommand c(&m_settings);
    c.SetDepthLimit(-1.0);
    EXPECT_TRUE(Draw(c).empty());
    c.SetDepthLimit(1.0);
    EXPECT_FALSE(Draw(c).empty());
    m_ops.SetView(&m_view, VL_ViewType::kSideView, VS_Matrix::CreateIdentity());
    EXPECT_TRUE(Draw(c).empty());
}

// In a picking pass every handle is a pickable carrying its number: the
// children's pivots and arm ends first, then the peg's own. Pivots are
// pickable only while the peg's pivot does not apply to scaling.
TEST_F(SPCRotationFurniture, PickingNumbersTheHandles)
{
    m_settings.SetShowElementArms(true);
    Element().SetOffsetEW(0.5);
    for (bool scalingPivot : {false, true}) {
        Peg().SetPivotAppliesToScaling(scalingPivot);
        GR_PickingColorTransform picking;
        m_ops.SetColorTransform(&picking);
        DC_InteractiveRotatePegCommand c(&m_settings);
        c.SetPickingPass(true);
        Draw(c);
        std::vector<int> handles;
        for (size_t i = 1; i <= picking.GetCount(); ++i)
            if (auto* handle = dynamic_cast<SP_PickableHandle*>(picking.At(VS_RGBA(uint8_t(i), 0, 0, 255))))
                handles.push_back(handle->GetHandle());
        const size_t children = c.GetChildArmEnds().size();
        ASSERT_GE(children, 1u) << "the element and the camera under the peg";
        std::vector<int> expected;
        for (int i = 0; i < int(children); ++i) {
            if (!scalingPivot)
                expected.push_back(3 + 2 * i);
            expected.push_back(4 + 2 * i);
        }
        if (!scalingPivot)
            expected.push_back(1);
        expected.push_back(2);
        EXPECT_EQ(handles, expected) << (scalingPivot ? "scaling pivot" : "rotation pivot");
        m_ops.SetColorTransform(CGraphicOps::DefaultColorTransform());
    }
}

// The arm end a drawing leaves is what a move of the end handle turns from.
TEST_F(SPCRotationFurniture, AMoveTurnsFromTheArmAsDrawn)
{
    Pivot(1.0f);
    SPC_Rotator c(&m_settings);
    c.SetSelectedHandle(2);
    c.Initialize(&m_set, Level(kPeg));
    Draw(c);
    const VS_Vector pivot = c.GetPivot();
    const VS_Vector arm = c.GetArmEnd() - pivot;
    const double a = 30.0 * M_PI / 180.0;
    VS_Vector p = pivot
        + VS_Vector(float(arm.m_x * std::cos(a) - arm.m_y * std::sin(a)),
            float(arm.m_x * std::sin(a) + arm.m_y * std::cos(a)), 0.0f);
    c.MoveHandle(m_ops, p, false);
    EXPECT_NEAR(std::fabs(c.GetAccumulatedAngle()), 30.0, 1e-3);
    Draw(c);
    c.MoveHandle(m_ops, p, false);
    EXPECT_NEAR(std::fabs(c.GetAccumulatedAngle()), 30.0, 1e-2) << "the arm now points at the pointer";
}

} // namespace
