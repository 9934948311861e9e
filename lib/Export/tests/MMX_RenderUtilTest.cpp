#include "MMX_RenderUtil.h"

#include "AS_DopeSheetDrawingObj.h"
#include "AS_MediaObj.h"
#include "AS_VectorGraphicLevelObj.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "GR_Layer.h"
#include "GR_LayerNode.h"
#include "GR_StrokeData.h"
#include "GR_VectorDrawingObj.h"
#include "MMX_FrameRenderer.h"
#include "SR_BitMapCanvas.h"
#include "SR_BitMapRenderer.h"
#include "VL_CameraView.h"

#include <QImage>

#include <string>
#include <utility>

#include <gtest/gtest.h>

namespace {

class RenderUtil : public ::testing::Test
{
protected:
    RenderUtil()
    {
        auto* scene = new CDopeSheetObj;
        scene->Initialize(1, UT_String("Scene"), m_set.GetMainPaletteList());
        m_set.AddDopeSheet(scene, -1);
        m_set.SetCurrentDopeSheet(scene, CAnimationSetObj::kScene);
        CAnimationSetObj::s_pAS = &m_set;
        m_level = AS_VectorGraphicLevelObj::BuildLevel(UT_String("Ink"), 3001);
        scene->AddLevel(m_level);
        m_canvas.Create(90, 60, 32);
        m_canvas.SetWindowPos(0, 0, 90, 60);
    }
    ~RenderUtil() override { CAnimationSetObj::s_pAS = nullptr; }

    // A drawing of one thick line from (x0, y0) up over (x, y0 + 20) to (x1, y0), or without content.
    AS_DopeSheetDrawingObj* Drawing(bool withContent, double x0 = 0, double y0 = 0, double x1 = 0)
    {
        const DopeSheetDrawingId id = m_level->CreateDrawing();
        AS_DopeSheetDrawingObj* drawing = m_level->GetDrawing(id);
        if (withContent) {
            auto* content = new GR_VectorDrawingObj;
            auto* layer = new GR_Layer(content, GR_Layer::kBrush);
            content->InsertNodeAt(UT_NodePosition {0, 0}, *new GR_LayerNode(layer));
            GR_StrokeData data;
            data.m_path.Append(GR_Point2d(x0, y0), true);
            data.m_path.Append(GR_Point2d((x0 + x1) / 2, y0 + 20), true);
            data.m_path.Append(GR_Point2d(x1, y0), true);
            data.m_lineStyle = GR_LineStyle(GR_LineStyle::kThickLine, CM_ColorId_t(2), 4.0f);
            layer->Insert(data);
            drawing->SetDrawingObj(content);
        }
        return drawing;
    }
    // The box of the pixels that are not the white background.
    QRect Inked() const
    {
        QRect box;
        const QImage& image = *m_canvas.GetImage();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (QColor(image.pixel(x, y)) != QColor(Qt::white))
                    box |= QRect(x, y, 1, 1);
        return box;
    }

    // Renders a line drawing moved by (dx, dy): it fills the canvas, centred.
    void ExpectCentred(double dx, double dy)
    {
        AS_DopeSheetDrawingObj* drawing = Drawing(true, dx - 100, dy, dx + 100);
        // A canvas made afresh, as the thumbnails make theirs for every picture.
        m_canvas.Create(90, 60, 32);
        m_canvas.SetWindowPos(0, 0, 90, 60);
        m_canvas.GetImage()->fill(Qt::black);
        MMX_RenderUtil::RenderDrawing(
            drawing, m_set.GetCurrentDopeSheet(), &m_canvas, VS_RGBA(255, 255, 255, 255), &m_renderer, true, true);
        const QRect box = Inked();
        ASSERT_FALSE(box.isNull());
        EXPECT_NEAR(box.center().x(), 45, 2);
        EXPECT_NEAR(box.center().y(), 30, 2);
        EXPECT_GT(box.width(), 70) << "the line spans most of the width";
    }

    CAnimationSetObj m_set;
    AS_VectorGraphicLevelObj* m_level;
    SR_BitMapCanvasQImage m_canvas;
    SR_BitMapRenderer m_renderer {false, false, false, false, true, true, false};
};

TEST_F(RenderUtil, ADrawingFillsTheCanvasCentred)
{
    ExpectCentred(0.0, 0.0);
}

TEST_F(RenderUtil, ADrawingAwayFromTheOriginFillsTheCanvasCentred)
{
    for (auto [dx, dy] : {std::pair {60.0, 0.0}, std::pair {0.0, 60.0}, std::pair {0.0, 600.0}, std::pair {1300.0, 0.0},
             std::pair {-700.0, -700.0}}) {
        SCOPED_TRACE(std::to_string(dx) + "," + std::to_string(dy));
        ExpectCentred(dx, dy);
    }
}

TEST_F(RenderUtil, ADrawingWithoutContentLeavesTheBackground)
{
    m_canvas.GetImage()->fill(Qt::black);
    MMX_RenderUtil::RenderDrawing(
        Drawing(false), m_set.GetCurrentDopeSheet(), &m_canvas, VS_RGBA(255, 255, 255, 255), &m_renderer, true, true);
    EXPECT_TRUE(Inked().isNull());
    MMX_RenderUtil::RenderDrawing(nullptr, nullptr, &m_canvas, VS_RGBA(255, 255, 255, 255), &m_renderer, true, true);
    EXPECT_TRUE(Inked().isNull());
}

TEST_F(RenderUtil, MediaWithoutAnimationRendersNothing)
{
    VL_CameraView view;
    MMX_FrameRenderer frames;
    ASSERT_TRUE(frames.Setup(false, 50, 50, &m_canvas, &view, &m_renderer, 32));
    EXPECT_FALSE(MMX_RenderUtil::RenderMedia(frames, nullptr, 0));
    AS_MediaObj unloadable(nullptr);
    EXPECT_FALSE(MMX_RenderUtil::RenderMedia(frames, &unloadable, 0));
}

} // namespace
