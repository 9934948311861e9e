/*
 * Checks MMX_FrameRenderer along its order of calls: Setup fixes mode, size, canvas, view and
 * renderer, SetRenderScene gives the scene and its background, and Render draws a frame number or
 * the position of a cell iterator. Scene mode and drawing mode differ in the view they make and in
 * the levels they draw. The fixture puts one line on each side of the centre, on separate levels,
 * so the columns that hold ink tell which levels were drawn.
 */
#include "MMX_FrameRenderer.h"

#include "AS_CellIteratorObservable.h"
#include "AS_SPCompositionOrder.h"
#include "AS_VectorGraphicLevelObj.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "MMX_TestScenes.h"
#include "SR_BitMapCanvas.h"
#include "SR_BitMapRenderer.h"
#include "VL_CameraView.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

using mmx::test::AddLine;
using mmx::test::Inked;

// Finds the level's index by its id, because the order's visible and considered flags are set by
// index. Gives -1 when the order does not hold the level.
int FrameRendererNodeOf(const AS_CompositionOrder& order, const AS_DopeSheetLevelObj& level)
{
    for (int i = 0; i < order.GetSize(); ++i)
        if (order.GetLevelId(i) == level.GetLevelId())
            return i;
    return -1;
}

TEST(FrameRenderer, SetupRefusesWhatCannotRender)
{
    SR_BitMapCanvasQImage canvas;
    SR_BitMapRenderer renderer(true, true, false, false, true, true, false);
    VL_CameraView view;
    struct Case
    {
        unsigned width, height;
        VS_Canvas* canvas;
        VL_View* view;
        GR_RendererAdaptor* adaptor;
        int bits;
        bool ready;
    };
    // Without a view the renderer makes its own; without an adaptor the
    // default renderer draws.
    const Case cases[] = {
        {40, 30, &canvas, &view, &renderer, 32, true},
        {0, 30, &canvas, &view, &renderer, 32, false},
        {40, 0, &canvas, &view, &renderer, 32, false},
        {40, 30, nullptr, &view, &renderer, 32, false},
        {40, 30, &canvas, nullptr, &renderer, 32, true},
        {40, 30, &canvas, &view, nullptr, 32, true},
        {40, 30, &canvas, &view, &renderer, 16, false},
    };
    // Each case gets a new renderer, so a refused Setup cannot pass on the state of an earlier
    // good one.
    for (const Case& c : cases) {
        MMX_FrameRenderer frames;
        EXPECT_EQ(frames.Setup(true, c.width, c.height, c.canvas, c.view, c.adaptor, c.bits), c.ready)
            << c.width << "x" << c.height << " at " << c.bits;
        // This holds for the refused cases too: callers get a view whatever Setup answered.
        EXPECT_NE(frames.GetView(), nullptr);
    }
}

TEST(FrameRenderer, OwnViewFollowsTheModeAndTheCanvasSizeIsReported)
{
    SR_BitMapCanvasQImage canvas;
    MMX_FrameRenderer frames;
    EXPECT_EQ(frames.GetCanvasSize(), std::make_pair(0u, 0u));
    ASSERT_TRUE(frames.Setup(true, 64, 48, &canvas, nullptr, nullptr, 32));
    EXPECT_EQ(frames.GetView()->GetViewType(), VL_ViewType::kCameraView);
    EXPECT_EQ(frames.GetCanvasSize(), std::make_pair(64u, 48u));
    // A second Setup on the same object must replace both the view it made itself and the size.
    // The new view takes its aspect from the canvas: 30 / 20 = 1.5.
    ASSERT_TRUE(frames.Setup(false, 30, 20, &canvas, nullptr, nullptr, 32));
    EXPECT_EQ(frames.GetView()->GetViewType(), VL_ViewType::kDrawingView);
    EXPECT_EQ(frames.GetCanvasSize(), std::make_pair(30u, 20u));
    EXPECT_FLOAT_EQ(float(frames.GetView()->GetAspectRatio()), 1.5f);
}

TEST(FrameRenderer, AnEmptyFrameIsTheScenesBackgroundMadeTransparent)
{
    mmx::test::Project project;
    SR_BitMapCanvasQImage canvas;
    // This colour is opaque while the pixel expected at the end has alpha 0, so the last check
    // fails if the scene's background does not replace it.
    canvas.SetBackground(VS_RGBA(10, 200, 30, 255));
    SR_BitMapRenderer renderer(true, true, false, false, true, true, false);
    MMX_FrameRenderer frames;
    ASSERT_TRUE(frames.Setup(true, 64, 48, &canvas, nullptr, &renderer, 32));
    ASSERT_NE(canvas.GetImage(), nullptr);
    // The black fill marks the picture, so the check after the render can tell an untouched canvas
    // from a cleared one.
    canvas.GetImage()->fill(Qt::black);
    frames.Render(AS_GlobalCellIteratorObservable());
    EXPECT_EQ(canvas.GetImage()->pixel(5, 5), QColor(Qt::black).rgb()) << "no scene: the canvas keeps its picture";

    // From here on there is a scene, so rendering a frame without cells clears the canvas to that
    // scene's background.
    frames.SetRenderScene(&project.Scene());
    frames.Render(0);
    const VS_RGBA background = project.Scene().GetBackgroundColor();
    EXPECT_EQ(canvas.GetImage()->size(), QSize(64, 48));
    // The colour channels are kept although alpha is 0, so the pixel is compared with the scene's
    // red, green and blue and not with a plain transparent black.
    EXPECT_EQ(canvas.GetImage()->pixel(32, 24), qRgba(background.m_red, background.m_green, background.m_blue, 0));
}

TEST(FrameRenderer, TheSceneBackgroundIsAppliedOnlyWhenTheSceneChanges)
{
    mmx::test::Project project;
    SR_BitMapCanvasQImage canvas;
    MMX_FrameRenderer frames;
    ASSERT_TRUE(frames.Setup(true, 16, 16, &canvas, nullptr, nullptr, 32));
    VS_RGBA scenes = project.Scene().GetBackgroundColor();
    // The scene's background reaches the canvas with alpha 0 whatever alpha the scene holds, so
    // the expected value is changed the same way.
    scenes.m_alpha = 0;
    // Alpha 255 makes this differ from the scene's applied background even if the colours were
    // equal.
    const VS_RGBA callers(1, 2, 3, 255);

    frames.SetRenderScene(&project.Scene());
    EXPECT_EQ(canvas.GetBackground(), scenes);
    canvas.SetBackground(callers);
    frames.SetRenderScene(&project.Scene());
    EXPECT_EQ(canvas.GetBackground(), callers) << "the same scene twice";
    // Passing null makes the renderer forget the scene, which is why setting the same scene again
    // below counts as a change.
    frames.SetRenderScene(nullptr);
    EXPECT_EQ(canvas.GetBackground(), callers) << "releasing leaves the canvas alone";
    frames.SetRenderScene(&project.Scene());
    EXPECT_EQ(canvas.GetBackground(), scenes) << "set again after a release";
}

// Two lines, one left and one right of the centre, each on a level of its
// own, shown at frame 0.
class FrameRendererScene : public ::testing::Test
{
protected:
    FrameRendererScene()
        : m_left(m_project.AddLevel(m_project.Scene()))
        , m_right(m_project.AddLevel(m_project.Scene()))
    {
        AddLine(m_left, -1800, 0, -600, 0, 2);
        AddLine(m_right, 600, 0, 1800, 0, 2);
    }

    // Runs the whole sequence anew, so one test can render several times with other modes, frames
    // or level flags. Returns the box of the pixels that differ from the background.
    QRect Render(bool sceneMode, int frame = 0)
    {
        EXPECT_TRUE(m_frames.Setup(sceneMode, 100, 100, &m_canvas, nullptr, &m_renderer, 32));
        m_frames.SetRenderScene(&m_project.Scene());
        m_frames.Render(frame);
        const VS_RGBA background = m_project.Scene().GetBackgroundColor();
        // Ink is measured against the scene's colour, not white, because SetRenderScene gives the
        // canvas that background.
        return Inked(*m_canvas.GetImage(), QColor(background.m_red, background.m_green, background.m_blue));
    }

    mmx::test::Project m_project;
    // Both references come from m_project, which must stay declared above them, since members are
    // built in order of declaration.
    AS_VectorGraphicLevelObj& m_left;
    AS_VectorGraphicLevelObj& m_right;
    SR_BitMapCanvasQImage m_canvas;
    SR_BitMapRenderer m_renderer {true, true, false, false, true, true, false};
    MMX_FrameRenderer m_frames;
};

TEST_F(FrameRendererScene, DrawingModeDrawsTheExposureSheetColumnsOnly)
{
    const QRect both = Render(false);
    ASSERT_FALSE(both.isNull());
    EXPECT_LT(both.left(), 50);
    EXPECT_GT(both.right(), 50);

    AS_SPCompositionOrder& order = *m_project.Scene().GetSPCompositionOrder();
    // The flag is changed on the scene's own order, and drawing mode must follow it at the next
    // render.
    order.SetLevelVisible(FrameRendererNodeOf(order, m_right), false);
    const QRect left = Render(false);
    ASSERT_FALSE(left.isNull());
    EXPECT_LT(left.right(), 50) << "a level hidden from the columns is not drawn";

    // Both lines cover frames 0 and 1 only, so frame 5 is empty whichever levels are visible.
    EXPECT_TRUE(Render(false, 5).isNull()) << "no cell at frame 5";
}

TEST_F(FrameRendererScene, SceneModeComposesACopyWithEveryLevelConsidered)
{
    AS_SPCompositionOrder& order = *m_project.Scene().GetSPCompositionOrder();
    const int right = FrameRendererNodeOf(order, m_right);
    // Turned off on the scene's order before the render, so the copy has to turn it on again for
    // the right line to appear.
    order.SetConsidered(right, false);
    const QRect box = Render(true);
    ASSERT_NE(m_frames.GetCompositionOrder(), nullptr);
    EXPECT_NE(m_frames.GetCompositionOrder(), &order);
    for (int i = 0; i < m_frames.GetCompositionOrder()->GetSize(); ++i)
        EXPECT_TRUE(m_frames.GetCompositionOrder()->IsConsidered(i)) << i;
    // Setting the flags on the scene's order directly would make a render change the project.
    EXPECT_FALSE(order.IsConsidered(right)) << "the scene's own tree is left as it was";
    ASSERT_FALSE(box.isNull());
    EXPECT_LT(box.left(), 50);
    EXPECT_GT(box.right(), 50) << "the level the scene does not consider is drawn";
}

TEST_F(FrameRendererScene, DrawingModeCursorDrawsItsSelectedLevels)
{
    ASSERT_TRUE(m_frames.Setup(false, 100, 100, &m_canvas, nullptr, &m_renderer, 32));
    m_frames.SetRenderScene(&m_project.Scene());
    AS_CellIterator cursor(&m_project.Scene(), m_project.Scene().GetSPCompositionOrder());
    // Both levels are visible here, so only the cursor's selection can keep the right line out of
    // the picture.
    cursor.SetSelection(&m_left);
    // Frame 1 is the last one that has cells; being other than 0, it also shows whether the render
    // moved or reset the caller's cursor.
    cursor.SetCurrentFrame(1);
    m_frames.Render(cursor);
    const VS_RGBA background = m_project.Scene().GetBackgroundColor();
    const QRect box = Inked(*m_canvas.GetImage(), QColor(background.m_red, background.m_green, background.m_blue));
    ASSERT_FALSE(box.isNull());
    EXPECT_LT(box.right(), 50) << "only the selected level";
    EXPECT_EQ(cursor.GetCurrentFrame(), 1) << "the caller's cursor stays";
}

} // namespace
