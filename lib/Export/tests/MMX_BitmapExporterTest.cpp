/*
 * Renders a two-scene project through MMX_BitmapExporter and judges each picture by where its ink
 * lies on an 80 by 60 canvas. The tests cover the step from a running index to a scene and its
 * frame, indices outside the sequence, and the sample image. Iterator, canvas and renderer are
 * fixture members, so within a test each render paints over the picture before it.
 */
#include "MMX_BitmapExporter.h"

#include "AS_SceneExportIterator.h"
#include "AS_VectorGraphicLevelObj.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "MMX_TestScenes.h"
#include "SR_BitMapCanvas.h"
#include "SR_BitMapRenderer.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

using mmx::test::AddLine;

// Two scenes of 24 and 12 frames: the first shows a line left of the centre
// throughout; the second a line right of it for 11 frames, then one above
// it at its last frame.
class BitmapExporter : public ::testing::Test
{
protected:
    BitmapExporter()
        : m_first(m_project.Scene())
        , m_second(m_project.AddScene())
    {
        AddLine(m_project.AddLevel(m_first), -2000, 0, -1000, 0, 24);
        AS_VectorGraphicLevelObj& level = m_project.AddLevel(m_second);
        AddLine(level, 1000, 0, 2000, 0, 11);
        // The numbers are left x, y, right x, first frame and frame count, so this line holds
        // frame 11 alone, which is index 24 + 11 = 35 of the sequence.
        AddLine(level, -500, 1200, 500, 11, 1);
        m_sequence.InitIterator(&m_project.Set());
        m_canvas.Create(80, 60, 32);
        m_canvas.SetWindowPos(0, 0, 80, 60);
    }

    QRect Inked() const { return mmx::test::Inked(*m_canvas.GetImage(), Qt::white); }

    mmx::test::Project m_project;
    CDopeSheetObj& m_first;
    CDopeSheetObj& m_second;
    AS_SceneExportIterator m_sequence;
    SR_BitMapCanvasQImage m_canvas;
    SR_BitMapRenderer m_renderer {true, true, true, true, true, true, false};
};

TEST_F(BitmapExporter, FramesRunThroughTheScenesOneAfterTheOther)
{
    ASSERT_EQ(m_sequence.GetTotalNbOfFrames(), 36);
    MMX_BitmapExporter exporter(&m_renderer, &m_canvas, m_sequence, nullptr);
    EXPECT_TRUE(exporter.GetFrameRenderer().IsSceneMode());
    enum Where
    {
        kLeft,
        kRight,
        kAbove
    };
    struct Case
    {
        int index;
        const CDopeSheetObj* scene;
        Where where;
    };
    // The indices sit on both sides of each change: 23 is the first scene's last frame, 24 the
    // second scene's frame 0, 34 its frame 10 and 35 its frame 11.
    const Case cases[] = {
        {0, &m_first, kLeft},
        {23, &m_first, kLeft},
        {24, &m_second, kRight},
        {34, &m_second, kRight},
        {35, &m_second, kAbove},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        ASSERT_TRUE(exporter.RenderFrame(c.index));
        EXPECT_EQ(exporter.GetFrameRenderer().GetRenderScene(), c.scene);
        const QRect box = Inked();
        ASSERT_FALSE(box.isNull());
        switch (c.where) {
        case kLeft:
            EXPECT_LT(box.right(), 40);
            break;
        case kRight:
            EXPECT_GT(box.left(), 40);
            break;
        case kAbove:
            // Scene y grows upwards and image rows grow downwards, so a line at y 1200 ends above
            // the middle row 30. It runs from -500 to 500 and therefore crosses the middle column
            // 40.
            EXPECT_LT(box.bottom(), 30);
            EXPECT_LT(box.left(), 40);
            EXPECT_GT(box.right(), 40);
            break;
        }
    }
}

TEST_F(BitmapExporter, NoFrameAtOrPastTheTotal)
{
    MMX_BitmapExporter exporter(&m_renderer, &m_canvas, m_sequence, nullptr);
    for (int index : {36, 37, -1, 1 << 30})
        EXPECT_FALSE(exporter.RenderFrame(index)) << index;
    // An iterator that was never initialised has no frames, so even index 0 is refused.
    AS_SceneExportIterator empty;
    MMX_BitmapExporter nothing(&m_renderer, &m_canvas, empty, nullptr);
    EXPECT_FALSE(nothing.RenderFrame(0));
}

TEST_F(BitmapExporter, TheSampleImageIsTheCurrentScenesFirstFrame)
{
    m_project.Set().SetCurrentDopeSheet(&m_second, CAnimationSetObj::kScene);
    // Black counts as ink against white. If the call drew nothing, the box would cover the canvas
    // with its left edge at 0 and the check below would fail.
    m_canvas.GetImage()->fill(Qt::black);
    MMX_BitmapExporter::GetSampleImage(m_sequence, &m_renderer, &m_canvas);
    const QRect box = Inked();
    ASSERT_FALSE(box.isNull());
    EXPECT_GT(box.left(), 40) << "the second scene's frame 0";
}

} // namespace
