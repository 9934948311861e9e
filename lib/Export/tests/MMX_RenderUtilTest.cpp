/*
 * Checks how MMX_RenderUtil chooses the area to show and paints it. FrameDrawing yields the area,
 * either the drawing's own box or the camera field, and RenderDrawing paints a drawing in that
 * framing. Linked media are drawn as a single drawing or rendered as a scene, depending on their
 * levels. Expected pixel positions are computed from the field size and the factor 0.94 for the
 * view's base zoom.
 */
#include "MMX_RenderUtil.h"

#include "AS_CameraLevelObj.h"
#include "AS_DopeSheetDrawingObj.h"
#include "AS_MediaObj.h"
#include "AS_VectorGraphicLevelObj.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "GR_DrawingObj.h"
#include "MMX_FrameRenderer.h"
#include "MMX_TestScenes.h"
#include "SR_BitMapCanvas.h"
#include "SR_BitMapRenderer.h"
#include "VL_CameraView.h"

#include <QImage>

#include <cmath>
#include <memory>
#include <string>
#include <utility>

#include <gtest/gtest.h>

namespace {

using mmx::test::AddEmptyDrawing;
using mmx::test::AddLine;

class RenderUtil : public ::testing::Test
{
protected:
    RenderUtil()
        : m_level(m_project.AddLevel(m_project.Scene()))
    {
        m_canvas.Create(90, 60, 32);
        m_canvas.SetWindowPos(0, 0, 90, 60);
    }

    QRect Inked() const { return mmx::test::Inked(*m_canvas.GetImage(), Qt::white); }

    // Renders a line drawing moved by (dx, dy), framed on its own box with
    // the margin: it is centred, and its box with 100 units on every side
    // spans the canvas's shorter side at the drawing view's base zoom.
    void ExpectCentred(double dx, double dy)
    {
        AS_DopeSheetDrawingObj* drawing = AddLine(m_level, dx - 100, dy, dx + 100);
        // A canvas made afresh, as the thumbnails make theirs for every picture.
        m_canvas.Create(90, 60, 32);
        m_canvas.SetWindowPos(0, 0, 90, 60);
        // Black counts as ink here, so a render that does nothing would leave a box 90 pixels wide
        // and fail the width check below.
        m_canvas.GetImage()->fill(Qt::black);
        MMX_RenderUtil::RenderDrawing(
            drawing, &m_project.Scene(), &m_canvas, VS_RGBA(255, 255, 255, 255), &m_renderer, false, true);
        const QRect box = Inked();
        ASSERT_FALSE(box.isNull());
        EXPECT_NEAR(box.center().x(), 45, 2);
        EXPECT_NEAR(box.center().y(), 30, 2);
        const MMX_RenderUtil::Framing framing = MMX_RenderUtil::FrameDrawing(drawing, nullptr, false, true);
        const double lineWidth = drawing->GetDrawingObj()->GetWorldBBox().GetWidth();
        // The field is fitted to the canvas height of 60. A box 200 units wide gets a field of 200
        // + 2 x 100 = 400, which gives 200 / 400 x 60 x 0.94 = 28.2 pixels.
        EXPECT_NEAR(box.width(), lineWidth / framing.m_fieldSize * 60 * 0.94, 3);
    }

    mmx::test::Project m_project;
    AS_VectorGraphicLevelObj& m_level;
    SR_BitMapCanvasQImage m_canvas;
    SR_BitMapRenderer m_renderer {false, false, false, false, true, true, false};
};

TEST_F(RenderUtil, ADrawingIsCentredInItsBoxWithTheMargin)
{
    // The offsets lie along each axis and on a diagonal; the picture must come out the same
    // wherever the drawing sits in the scene.
    for (auto [dx, dy] : {std::pair {0.0, 0.0}, std::pair {60.0, 0.0}, std::pair {0.0, 600.0}, std::pair {1300.0, 0.0},
             std::pair {-700.0, -700.0}}) {
        SCOPED_TRACE(std::to_string(dx) + "," + std::to_string(dy));
        ExpectCentred(dx, dy);
    }
}

TEST_F(RenderUtil, TheCameraFieldTakesTheCamerasAspect)
{
    // The drawing lies off the centre, yet all the expected areas are centred on the origin: with
    // the camera field its position must not matter.
    AS_DopeSheetDrawingObj* drawing = AddLine(m_level, 300, 300, 900);
    struct Case
    {
        int width, height;
        double left, bottom, right, top;
        int32_t field;
    };
    // The camera's longer side spans 5000 units and the other follows its aspect: for 640 x 480
    // the height is 5000 x 480 / 640 = 3750, so top and bottom are at 1875 and -1875. The field
    // size is the height in each row, which makes it 3750 here and 5000 for the upright camera.
    const Case cases[] = {
        {640, 480, -2500, -1875, 2500, 1875, 3750},
        {480, 640, -1875, -2500, 1875, 2500, 5000},
        {500, 500, -2500, -2500, 2500, 2500, 5000},
        {0, 0, -2500, -2500, 2500, 2500, 5000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        CDopeSheetObj scene(AS_DopeSheetId(9));
        // A width of 0 stands for a scene without a camera, which must fall back to the square
        // field.
        if (c.width > 0)
            scene.AddDefaultCamera(c.width, c.height);
        const MMX_RenderUtil::Framing f = MMX_RenderUtil::FrameDrawing(drawing, &scene, true, true);
        EXPECT_DOUBLE_EQ(f.m_left, c.left);
        EXPECT_DOUBLE_EQ(f.m_bottom, c.bottom);
        EXPECT_DOUBLE_EQ(f.m_right, c.right);
        EXPECT_DOUBLE_EQ(f.m_top, c.top);
        EXPECT_EQ(f.m_fieldSize, c.field);
    }
}

TEST_F(RenderUtil, WithoutTheCameraFieldTheDrawingsBoxIsFramed)
{
    AS_DopeSheetDrawingObj* drawing = AddLine(m_level, 300, 300, 900);
    const GR_Box2d box = drawing->GetDrawingObj()->GetWorldBBox();
    const MMX_RenderUtil::Framing tight = MMX_RenderUtil::FrameDrawing(drawing, &m_project.Scene(), false, false);
    EXPECT_DOUBLE_EQ(tight.m_left, box.m_min.m_x);
    EXPECT_DOUBLE_EQ(tight.m_top, box.m_max.m_y);
    // The line is wider than it is high, so its width sets the field, rounded up to a whole unit.
    EXPECT_EQ(tight.m_fieldSize, int32_t(std::ceil(box.GetWidth())));
    const MMX_RenderUtil::Framing wide = MMX_RenderUtil::FrameDrawing(drawing, &m_project.Scene(), false, true);
    EXPECT_DOUBLE_EQ(wide.m_left, box.m_min.m_x - 100);
    EXPECT_DOUBLE_EQ(wide.m_bottom, box.m_min.m_y - 100);
    EXPECT_DOUBLE_EQ(wide.m_right, box.m_max.m_x + 100);
    EXPECT_DOUBLE_EQ(wide.m_top, box.m_max.m_y + 100);
    // The margin of 100 is added on both sides, hence 200 on the width before rounding up.
    EXPECT_EQ(wide.m_fieldSize, int32_t(std::ceil(box.GetWidth() + 200)));
}

TEST_F(RenderUtil, TheCameraFieldShowsTheDrawingWhereTheCameraSeesIt)
{
    m_project.Scene().AddDefaultCamera(640, 480);
    // The canvas has the camera's 4:3 shape, so the field's 5000 units span its full width of 80
    // pixels.
    m_canvas.Create(80, 60, 32);
    m_canvas.SetWindowPos(0, 0, 80, 60);
    // Right of the field's centre, on its horizontal axis.
    AS_DopeSheetDrawingObj* drawing = AddLine(m_level, 1000, -10, 2000);
    MMX_RenderUtil::RenderDrawing(
        drawing, &m_project.Scene(), &m_canvas, VS_RGBA(255, 255, 255, 255), &m_renderer, true, true);
    const QRect box = Inked();
    ASSERT_FALSE(box.isNull());
    // An offset of 10 units is less than a fifth of a pixel at this scale, so the line still
    // counts as lying on the axis.
    EXPECT_NEAR(box.center().y(), 30, 2);
    // 5000 units across 80 pixels at the view's base zoom.
    EXPECT_NEAR(box.center().x(), 40 + 1500.0 / 5000 * 80 * 0.94, 2);
}

TEST_F(RenderUtil, ADrawingWithoutContentLeavesTheBackground)
{
    // After the black fill, an empty ink box proves two things: the canvas was cleared to white
    // and nothing was drawn on it. The fill is repeated below so that the null drawing is tested
    // by itself.
    m_canvas.GetImage()->fill(Qt::black);
    MMX_RenderUtil::RenderDrawing(
        AddEmptyDrawing(m_level), &m_project.Scene(), &m_canvas, VS_RGBA(255, 255, 255, 255), &m_renderer, true, true);
    EXPECT_TRUE(Inked().isNull());
    m_canvas.GetImage()->fill(Qt::black);
    MMX_RenderUtil::RenderDrawing(nullptr, nullptr, &m_canvas, VS_RGBA(255, 255, 255, 255), &m_renderer, true, true);
    EXPECT_TRUE(Inked().isNull());
}

TEST_F(RenderUtil, MediaWithoutAnimationRendersNothing)
{
    // Declared before the frame renderer that is given its address, so it is destroyed after it.
    VL_CameraView view;
    MMX_FrameRenderer frames;
    ASSERT_TRUE(frames.Setup(true, 50, 50, &m_canvas, &view, &m_renderer, 32));
    EXPECT_FALSE(MMX_RenderUtil::RenderMedia(frames, nullptr, 0));
    // A media object without an animation must be refused just like a null one, by both entry
    // points.
    AS_MediaObj unloadable(nullptr);
    EXPECT_FALSE(MMX_RenderUtil::RenderMedia(frames, &unloadable, 0));
    EXPECT_FALSE(MMX_RenderUtil::RenderMediaAsSceneOrDrawing(
        &m_canvas, VS_RGBA(255, 255, 255, 255), &m_renderer, frames, &unloadable, 0, true, true));
}

// A linked animation with a line right of its centre at frame 0, on one
// level or on two.
class RenderUtilMedia : public RenderUtil
{
protected:
    RenderUtilMedia()
    {
        m_linked.Initialize(7, UT_String("Linked"), m_project.Set().GetMainPaletteList());
        m_linked.AddDefaultCamera(640, 480);
        // The line covers frames 0 and 1 and has its middle at x 1200, so a picture framed on the
        // scene and one framed on the drawing put it in different columns.
        AddLine(m_project.AddLevel(m_linked), 800, 0, 1600, 0, 2);
        m_canvas.Create(80, 60, 32);
        m_canvas.SetWindowPos(0, 0, 80, 60);
        EXPECT_TRUE(m_frames.Setup(true, 80, 60, &m_canvas, nullptr, &m_renderer, 32));
    }

    QRect RenderAsSceneOrDrawing(unsigned frame = 0)
    {
        // The black fill makes sure that ink found afterwards was drawn on a cleared canvas by
        // this call.
        m_canvas.GetImage()->fill(Qt::black);
        EXPECT_TRUE(MMX_RenderUtil::RenderMediaAsSceneOrDrawing(
            &m_canvas, VS_RGBA(255, 255, 255, 255), &m_renderer, m_frames, &m_media, frame, false, true));
        return Inked();
    }

    // The order matters: m_media is built with the address of m_linked, so the scene has to exist
    // before it and outlive it.
    CDopeSheetObj m_linked;
    AS_MediaObj m_media {&m_linked};
    MMX_FrameRenderer m_frames;
};

TEST_F(RenderUtilMedia, OneDrawingLevelIsDrawnAsItsDrawing)
{
    const QRect box = RenderAsSceneOrDrawing();
    ASSERT_FALSE(box.isNull());
    // Column 40 is the middle of the canvas, although the line lies right of the centre in its
    // scene.
    EXPECT_NEAR(box.center().x(), 40, 2) << "framed on the drawing's own box";
}

TEST_F(RenderUtilMedia, TwoLevelsAreRenderedAsASceneThroughTheDefaultCameraPutBackAfter)
{
    // A second level is all it takes to change from drawing to scene rendering.
    AddLine(m_project.AddLevel(m_linked), 800, 400, 1600, 0, 2);
    AS_CameraLevelObj* camera = m_linked.GetDefaultCamera();
    ASSERT_NE(camera, nullptr);
    const std::unique_ptr<AS_CameraLevelObj> other(
        AS_CameraLevelObj::BuildCamera(UT_String("Other"), m_linked.GetNextLevelId(), 1, 320, 240));
    // Another camera is made current so that the render has to switch to the default one and then
    // back. The test keeps ownership of it.
    m_linked.SetCurrentCamera(other.get());
    // Remembered because the render may change the default camera's size for the canvas but has to
    // restore it.
    const double width = camera->GetWidth(), height = camera->GetHeight();

    const QRect box = RenderAsSceneOrDrawing();
    ASSERT_FALSE(box.isNull());
    // Framed as a drawing, the line would lie around column 40 and its left edge well below 42.
    EXPECT_GT(box.left(), 42) << "right of the camera's centre, where the scene has it";
    EXPECT_EQ(m_frames.GetRenderScene(), nullptr) << "the scene is released";
    EXPECT_EQ(m_linked.GetCurrentCamera(), other.get());
    EXPECT_EQ(camera->GetWidth(), width);
    EXPECT_EQ(camera->GetHeight(), height);

    // The linked lines cover frames 0 and 1, so 2 is the first index to be refused.
    EXPECT_FALSE(MMX_RenderUtil::RenderMedia(m_frames, &m_media, 2)) << "past the animation's frames";
}

} // namespace
