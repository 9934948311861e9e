/*
 * Renders a one-drawing scene through EX_FrameCapture and inspects the image files it writes. The
 * fixture builds the scene in memory and makes it the current animation set; each test then runs
 * an iterator over frame 1 and captures into a temporary folder. One test checks size, opacity and
 * colours, the other that unusable sizes are refused.
 */
#include "EX_FrameCapture.h"
#include "AS_DopeSheetDrawingObj.h"
#include "AS_SceneExportIterator.h"
#include "AS_SceneModelHooks.h"
#include "AS_VectorGraphicLevelObj.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "EX_TestSupport.h"
#include "GR_Layer.h"
#include "GR_LayerNode.h"
#include "GR_StrokeData.h"
#include "GR_VectorDrawingObj.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A strip whose first frame shows a thick cross from corner to corner of the
// camera's field.
class FrameCapture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ex::test::EnsureApplication();
        AS_InstallSceneModelHooks();
        // The global pointer refers to the fixture's own member, so TearDown clears it before
        // m_set is destroyed.
        CAnimationSetObj::s_pAS = &m_set;
        m_set.InitializeEmptyAnim(UT_String(u"Strip"));
        CDopeSheetObj* scene = m_set.GetCurrentDopeSheet();
        m_set.SetCurrentDopeSheet(scene, CAnimationSetObj::kScene);
        scene->AddLevel(AS_VectorGraphicLevelObj::BuildLevel(UT_String(u"Ink"), 3000));
        auto& level = dynamic_cast<AS_DrawingLevelObj&>(*scene->GetLevelPtr(3000));
        auto* drawing = new GR_VectorDrawingObj;
        auto* layer = new GR_Layer(drawing, GR_Layer::kBrush);
        drawing->InsertNodeAt(UT_NodePosition {0, 0}, *new GR_LayerNode(layer));
        // The sign flips y at both ends, giving one line from (-4000, -3000) to (4000, 3000) and
        // one from (-4000, 3000) to (4000, -3000); they cross at the origin.
        for (double sign : {1.0, -1.0}) {
            GR_StrokeData data;
            data.m_path.Append(GR_Point2d(-4000.0, -3000.0 * sign), true);
            data.m_path.Append(GR_Point2d(4000.0, 3000.0 * sign), true);
            data.m_lineStyle = GR_LineStyle(GR_LineStyle::kThickLine, CM_ColorId_t(2), 60.0f);
            layer->Insert(data);
        }
        const DopeSheetDrawingId id = level.CreateDrawing();
        level.GetDrawing(id)->SetDrawingObj(drawing);
        level.SetCellDrawingId(id, 0, 1);
    }
    void TearDown() override { CAnimationSetObj::s_pAS = nullptr; }

    CAnimationSetObj m_set;
    QTemporaryDir m_dir;
};

TEST_F(FrameCapture, FramesAreOpaqueWithTheInkOnWhite)
{
    AS_SceneExportIterator frames;
    frames.InitIterator(&m_set, true, 1, 1);
    // Both sizes have the same 4:3 shape, so the cross falls on the same relative spots. Each pass
    // writes the same file name, and the size check shows that the image read is the new one.
    for (const QSize size : {QSize(200, 150), QSize(1500, 1125)}) {
        ASSERT_TRUE(EX_FrameCapture::Capture(frames, nullptr, size.width(), size.height(), EX_FrameCapture::Settings(),
            m_dir.path(), nullptr, [](int64_t) { return QStringLiteral("frame.png"); }));
        const QImage frame(QDir(m_dir.path()).filePath(QStringLiteral("frame.png")));
        ASSERT_EQ(frame.size(), size);
        const QColor centre = frame.pixelColor(size.width() / 2, size.height() / 2);
        // At 200 by 150 the centre is (100, 75) and this point (100, 18), straight above it and
        // clear of both arms.
        const QColor ground = frame.pixelColor(size.width() / 2, size.height() / 8);
        EXPECT_EQ(centre.alpha(), 255) << size.width();
        // Comparing red with green tests for a reddish ink without fixing its exact shade.
        EXPECT_GT(centre.red(), 2 * centre.green()) << "the cross meets in the middle: " << size.width();
        EXPECT_EQ(ground, QColor(Qt::white)) << "between the arms, the white ground: " << size.width();
    }
}

TEST_F(FrameCapture, NothingToRenderIntoIsRefused)
{
    AS_SceneExportIterator frames;
    frames.InitIterator(&m_set, true, 1, 1);
    // The list covers a zero width, a zero height and a negative width, each paired with a usable
    // other side.
    for (const QSize size : {QSize(0, 100), QSize(100, 0), QSize(-5, 10)})
        EXPECT_FALSE(EX_FrameCapture::Capture(frames, nullptr, size.width(), size.height(), EX_FrameCapture::Settings(),
            m_dir.path(), nullptr, [](int64_t) { return QStringLiteral("f.png"); }));
    // A refusal must come before any file is created, so the folder is still empty after all
    // three.
    EXPECT_TRUE(QDir(m_dir.path()).isEmpty());
}

} // namespace
