/*
 * Drives the camera, side, top and drawing views through their public calls and checks the zoom
 * steps, projections and offsets against worked numbers. The zoom tests read back the step stored
 * in the current view point and the factor computed from it. The projection tests recover the near
 * and far planes from the matrix instead of comparing its elements. Tests that need device
 * coordinates first give a CGraphicOps its window and set it up from the view.
 */
#include "CGraphicOps.h"
#include "UT_Point.h"
#include "UT_Rect.h"
#include "VL_CameraView.h"
#include "VL_DrawingView.h"
#include "VL_SideView.h"
#include "VL_TopView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

double Steps(double base, int steps)
{
    // One step in multiplies by 4/3 and one step out by 3/4, so a negative count works too:
    // Steps(0.94, -7) is 0.94 * 0.75^7.
    return base * std::pow(4.0 / 3.0, steps);
}

// The near and far planes of a perspective or orthographic projection
// without a grabber.
void Planes(const VS_Matrix& m, bool perspective, double& nearPlane, double& farPlane)
{
    // This solves the projection's depth row for the planes. Near 1 and far 3 give a = -2 and b =
    // -3 in perspective, hence -3 / -3 = 1 and -3 / -1 = 3. In orthographic form they give a = -1
    // and b = -2, hence -1 / -1 = 1 and -3 / -1 = 3.
    const double a = m.m[2][2], b = m.m[3][2];
    if (perspective) {
        nearPlane = b / (a - 1.0);
        farPlane = b / (a + 1.0);
    } else {
        nearPlane = (b + 1.0) / a;
        farPlane = (b - 1.0) / a;
    }
}

} // namespace

TEST(VLView, ZoomStepsAreClampedWhenComputed)
{
    VL_CameraView camera;
    EXPECT_DOUBLE_EQ(camera.GetCurrentZoomFactor(), 0.99);
    for (int i = 0; i < 14; ++i)
        camera.ZoomIn();
    EXPECT_NEAR(camera.GetCurrentZoomFactor(), Steps(0.99, 14), 1e-12);
    camera.ZoomIn();
    EXPECT_NEAR(camera.GetCurrentZoomFactor(), Steps(0.99, 14), 1e-12);
    EXPECT_EQ(camera.GetCurrentViewPoint().m_zoomStep, 14) << "zooming beyond the limit is forgotten";
    // Had the fifteenth step in been stored, this step out would only come back to 14.
    camera.ZoomOut();
    EXPECT_EQ(camera.GetCurrentViewPoint().m_zoomStep, 13);

    VL_DrawingView drawing;
    EXPECT_DOUBLE_EQ(drawing.GetCurrentZoomFactor(), 0.94);
    for (int i = 0; i < 30; ++i)
        drawing.ZoomOut();
    // Thirty steps out stop at seven, a factor of about 0.125.
    EXPECT_NEAR(drawing.GetCurrentZoomFactor(), 0.94 * std::pow(0.75, 7), 1e-12);
    drawing.SwitchViews();
    EXPECT_DOUBLE_EQ(drawing.GetCurrentZoomFactor(), 0.99) << "the other view point keeps the defaults";
    drawing.SwitchViews();
    EXPECT_EQ(drawing.GetCurrentViewPoint().m_zoomStep, -7);
}

TEST(VLView, ZoomByFactor)
{
    struct Case
    {
        double factor;
        int expected;
    };
    // Each case starts three steps in. A factor of 2.0 holds two whole steps of 4/3, as 16/9 is
    // below 2 and 64/27 above it, so 3 becomes 5, and 0.5 takes two off. 1.2 is less than a step,
    // exactly 4/3 is expected to add none, and exactly 1 goes back to step 0. The huge and tiny
    // factors end at the limits.
    const Case cases[] = {
        {1.0, 0},
        {1.2, 3},
        {4.0 / 3.0, 3},
        {2.0, 5},
        {0.5, 1},
        {1e300, 14},
        {1e-300, -14},
        // Not a positive number: nothing changes (these never ended before).
        {0.0, 3},
        {-2.0, 3},
        {NAN, 3},
        {INFINITY, 3},
        {-INFINITY, 3},
    };
    for (const Case& c : cases) {
        VL_TopView view;
        for (int i = 0; i < 3; ++i)
            view.ZoomIn();
        // CalcZoomFactor runs before the step is read, so the step compared is the one in range.
        view.ZoomByFactor(c.factor);
        view.CalcZoomFactor();
        EXPECT_EQ(view.GetCurrentViewPoint().m_zoomStep, c.expected) << c.factor;
    }
}

TEST(VLView, RandomZoomSequencesStayInTheStepRange)
{
    // The fixed seed repeats the same sequence in each run, so a failure can be reproduced.
    std::mt19937 random(54);
    // A factor of 2^40 is about 96 steps, far more than the 24 between the limits, so both ends
    // are hit.
    std::uniform_real_distribution<double> exponent(-40.0, 40.0);
    VL_DrawingView view;
    for (int i = 0; i < 2000; ++i) {
        switch (random() % 4) {
        case 0:
            view.ZoomIn();
            break;
        case 1:
            view.ZoomOut();
            break;
        default:
            view.ZoomByFactor(std::pow(2.0, exponent(random)));
        }
        const double z = view.GetCurrentZoomFactor();
        ASSERT_GE(z, 0.94 * std::pow(0.75, 7) * (1 - 1e-12));
        ASSERT_LE(z, Steps(0.94, 17) * (1 + 1e-12));
        const int step = view.GetCurrentViewPoint().m_zoomStep;
        ASSERT_TRUE(step >= -7 && step <= 17) << step;
    }
}

TEST(VLView, LetterboxKeepsTheTargetFrameWhole)
{
    struct Case
    {
        double aspect, target, xScale;
    };
    // With a view aspect of 2 and a target of 4/3, x shrinks to 2/3 and y becomes 2 * 2/3 = 4/3. A
    // view no wider than the target keeps x at 1.
    const Case cases[] = {{2.0, 4.0 / 3.0, (4.0 / 3.0) / 2.0}, {1.0, 4.0 / 3.0, 1.0}, {4.0 / 3.0, 4.0 / 3.0, 1.0}};
    for (const Case& c : cases) {
        VL_CameraView view(VL_CameraView::kFront, 1.0f);
        view.SetAspectRatio(c.aspect);
        view.m_targetAspectRatio = c.target;
        view.CalcZoomFactor();
        const VS_Matrix g = view.GetGrabberMatrix();
        EXPECT_NEAR(g.m[0][0], c.xScale, 1e-6) << c.aspect;
        EXPECT_NEAR(g.m[1][1], c.aspect * c.xScale, 1e-6) << c.aspect;
    }
}

TEST(VLView, CameraNearAndFarPlanesWithoutACamera)
{
    struct Case
    {
        float maxZ, minZ;
        double nearPlane, farPlane;
    };
    // The near plane is 0.875 of the nearest depth, held between 1 and 3500: 100 gives 87.5, while
    // 10000 would give 8750 and is cut to 3500. The far plane is 1.125 of the farthest depth and
    // at least 4500: 20000 gives 22500. Depths that are not numbers give 3500 and 4500.
    const Case cases[] = {
        {-100.0f, -10000.0f, 87.5, 11250.0},
        {0.0f, 0.0f, 1.0, 4500.0},
        {-10000.0f, -20000.0f, 3500.0, 22500.0},
        {NAN, NAN, 3500.0, 4500.0},
    };
    for (const Case& c : cases) {
        VL_CameraView view(VL_CameraView::kFront, 1.0f);
        view.m_sceneCube.ExtendToInclude(VS_Vector(0.0f, 0.0f, c.minZ));
        view.m_sceneCube.ExtendToInclude(VS_Vector(0.0f, 0.0f, c.maxZ));
        const VS_Matrix p = view.GetProjectionMatrix(0.0);
        double n = 0.0, f = 0.0;
        Planes(p, true, n, f);
        EXPECT_NEAR(n, c.nearPlane, c.nearPlane * 1e-4) << c.maxZ;
        EXPECT_NEAR(f, c.farPlane, c.farPlane * 1e-4) << c.maxZ;
        EXPECT_NEAR(p.m[0][0], 1.0 / std::tan(15.0 * M_PI / 180.0), 1e-4) << "a lost camera looks through 30 degrees";
    }
    EXPECT_EQ(VL_CameraView().GetViewMatrix(3.0), VS_Matrix::CreateIdentity());
}

TEST(VLView, SideAndTopViews)
{
    VL_SideView side;
    VL_TopView top;
    double n = 0.0, f = 0.0;
    side.SetAspectRatio(2.0);
    Planes(side.GetProjectionMatrix(0.0), false, n, f);
    EXPECT_NEAR(f, 2002.0, 1e-2) << "the least depth is 1001";
    EXPECT_NEAR(n, 1.0, 1e-3);
    top.m_sceneCube.ExtendToInclude(VS_Vector(0.0f, -500.0f, 0.0f));
    top.m_sceneCube.ExtendToInclude(VS_Vector(0.0f, 1500.0f, 0.0f));
    // The far plane lies at twice the depth: a scene from -500 to 1500 in y gives a depth of 3001.
    Planes(top.GetProjectionMatrix(0.0), false, n, f);
    EXPECT_NEAR(f, 2.0 * 3001.0, 1e-1);
    EXPECT_EQ(top.GetBackgroundColor(), 0xE0FFFFu);
    EXPECT_EQ(side.GetViewType(), VL_ViewType::kSideView);
    EXPECT_EQ(side.GetViewMatrix(0.0), VS_Matrix::CreateIdentity()) << "no camera, no side";
}

TEST(VLView, DrawingViewMapsItsSquareOntoTheView)
{
    VL_DrawingView view;
    view.SetWorldSize(1000);
    view.SetCenter(100.0, 50.0);
    view.CalcZoomFactor();
    const VS_Matrix p = view.GetProjectionMatrix(0.0);
    const VS_Vector centre = p.TransformVector(VS_Vector(100.0f, 50.0f, 0.0f));
    EXPECT_NEAR(centre.m_x, 0.0f, 1e-6);
    // 600 is half the world size away from the centre at 100, so it would land on 1 without zoom
    // and lands on 0.94 at step 0.
    const VS_Vector edge = p.TransformVector(VS_Vector(600.0f, 50.0f, 0.0f));
    EXPECT_NEAR(edge.m_x, 0.94f, 1e-5);
}

TEST(VLView, ZoomToRectAndAboutAFixedPoint)
{
    CGraphicOps ops;
    ops.SetWindowCoord(0, 0, 600, 600);
    VL_SideView view;
    view.SetupGraphicOps(ops, 0);
    GR_Point2d centre;
    ASSERT_TRUE(ops.DeviceToUnzoomedNormalizedDevice(GR_Point2d(150, 100), centre));
    // The window is 600 pixels square, so the ratios are 600 / 300 = 2 and 600 / 200 = 3. The
    // rectangle's centre, (150, 100), is what the offset must bring to the middle.
    view.ZoomToRect(&ops, UT_Rect(0, 0, 300, 200));
    view.CalcZoomFactor();
    EXPECT_EQ(view.GetCurrentViewPoint().m_zoomStep, 2) << "the smaller ratio, 2, gives two steps";
    EXPECT_DOUBLE_EQ(view.GetViewOffset().m_x, -centre.m_x);
    EXPECT_DOUBLE_EQ(view.GetViewOffset().m_y, -centre.m_y);

    view.ZoomToRect(&ops, UT_Rect(10, 10, 10, 10));
    EXPECT_EQ(view.GetCurrentViewPoint().m_zoomStep, 2) << "an empty rectangle changes nothing";

    VL_CameraView camera(VL_CameraView::kFront, 1.0f);
    camera.SetupGraphicOps(ops, 0);
    // The fixed point is the middle of the window, which a zoom leaves in place, so no offset may
    // appear.
    camera.ZoomInWithFixedPoint(&ops, UT_Point(300, 300), 0);
    EXPECT_NEAR(camera.GetViewOffset().m_x, 0.0, 1e-6);
    EXPECT_NEAR(camera.GetViewOffset().m_y, 0.0, 1e-6);
    EXPECT_EQ(ops.CurrentViewType(), VL_ViewType::kCameraView);
}
