#include "MMX_FrameRenderer.h"
#include "AS_CellIteratorObservable.h"
#include "CAnimationSetObj.h"
#include "SR_BitMapCanvas.h"
#include "SR_BitMapRenderer.h"
#include "VL_CameraView.h"

#include <QImage>

#include <gtest/gtest.h>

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
    const Case cases[] = {
        {40, 30, &canvas, &view, &renderer, 32, true},
        {0, 30, &canvas, &view, &renderer, 32, false},
        {40, 0, &canvas, &view, &renderer, 32, false},
        {40, 30, nullptr, &view, &renderer, 32, false},
        {40, 30, &canvas, nullptr, &renderer, 32, false},
        {40, 30, &canvas, &view, nullptr, 32, false},
        {40, 30, &canvas, &view, &renderer, 16, false},
    };
    for (const Case& c : cases) {
        MMX_FrameRenderer frames;
        EXPECT_EQ(frames.Setup(false, c.width, c.height, c.canvas, c.view, c.adaptor, c.bits), c.ready)
            << c.width << "x" << c.height << " at " << c.bits;
    }
}

TEST(FrameRenderer, RendersTheScenesFrameOverTheCanvasBackground)
{
    CAnimationSetObj set;
    set.InitializeEmptyAnim(UT_String(u"Strip"));
    CAnimationSetObj::s_pAS = &set;
    set.SetCurrentDopeSheet(set.GetCurrentDopeSheet(), CAnimationSetObj::kScene);

    SR_BitMapCanvasQImage canvas;
    canvas.SetBackground(VS_RGBA(10, 200, 30, 255));
    SR_BitMapRenderer renderer(true, true, false, false, true, true, false);
    VL_CameraView view;
    MMX_FrameRenderer frames;
    ASSERT_TRUE(frames.Setup(false, 64, 48, &canvas, &view, &renderer, 32));
    ASSERT_NE(canvas.GetImage(), nullptr);
    canvas.GetImage()->fill(Qt::black);
    frames.Render(AS_GlobalCellIteratorObservable());
    EXPECT_EQ(canvas.GetImage()->pixel(5, 5), QColor(Qt::black).rgb()) << "no scene: the canvas keeps its picture";

    frames.SetRenderScene(set.GetCurrentDopeSheet());
    frames.Render(AS_GlobalCellIteratorObservable());
    EXPECT_EQ(canvas.GetImage()->size(), QSize(64, 48));
    EXPECT_EQ(canvas.GetImage()->pixel(32, 24), QColor(10, 200, 30).rgb()) << "an empty frame is the background";
    CAnimationSetObj::s_pAS = nullptr;
}
