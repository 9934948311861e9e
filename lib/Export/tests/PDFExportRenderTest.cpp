/*
 * Holds the PDF export against the software renderer by comparing pictures. One drawing with a
 * holed square, a gradient and a thick line is exported and rasterised by pdftoppm, then drawn by
 * SR_BitMapRenderer into a canvas of the same size, and the two images are compared pixel by pixel
 * within tolerances. Both paths look colours up by id in the same palette list, for the same scene
 * id. The test is skipped where pdftoppm is missing.
 */
#include "PDFExport.h"
#include "PDF_Framework.h"

#include "AS_DopeSheetDrawingObj.h"
#include "AS_VectorGraphicLevelObj.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "CGraphicOps.h"
#include "CM_Color.h"
#include "CM_Palette.h"
#include "CM_PaletteList.h"
#include "EX_TestSupport.h"
#include "GR_Color.h"
#include "GR_DrawingAccess.h"
#include "GR_GraphicOpsCanvas.h"
#include "GR_StrokeData.h"
#include "GR_VectorDrawingObj.h"
#include "SR_BitMapCanvas.h"
#include "SR_BitMapRenderer.h"
#include "VL_DrawingView.h"

#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cmath>
#include <cstdlib>

#include <gtest/gtest.h>

namespace {

GR_BezierPath2d PdfRenderPolyline(std::initializer_list<GR_Point2d> points)
{
    GR_BezierPath2d path;
    for (const GR_Point2d& p : points)
        path.Append(p, true);
    return path;
}

GR_BezierPath2d PdfRenderSquare(double x, double y, double size)
{
    // The first point is repeated at the end, since the polyline does not close itself.
    return PdfRenderPolyline({{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}, {x, y}});
}

// The page rasterised by poppler beside the same drawing drawn by our
// software renderer over the same field.
TEST(PdfPage, LooksLikeTheSoftwareRenderersPicture)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        GTEST_SKIP() << "poppler-utils are not installed";
    ex::test::EnsureApplication();
    CAnimationSetObj set;
    auto* scene = new CDopeSheetObj;
    scene->Initialize(1, UT_String("Scene"), set.GetMainPaletteList());
    set.AddDopeSheet(scene, -1);
    set.SetCurrentDopeSheet(scene, CAnimationSetObj::kScene);
    CAnimationSetObj::s_pAS = &set;

    CM_PaletteList& palettes = *set.GetMainPaletteList();
    auto palette = std::make_unique<CM_Palette>(UT_String(u"P"), UT_String(u"T"));
    const CM_StyleId style = palette->GetCurrentStyleId();
    // Adds one colour under a fixed id, by which the strokes below refer to it. Markers run from
    // 0.0 to 1.0: a solid colour has one, the gradient has three.
    const auto addColour = [&](long long id, CM_Color::enColorType type, std::vector<CM_GradientData> markers) {
        auto* colour = new CM_Color(style, UT_String(u"c"), type, id, true);
        for (const CM_GradientData& marker : markers)
            colour->AddColorMarker(style, marker);
        palette->AddColor(colour);
    };
    addColour(800, CM_Color::kSolid, {CM_GradientData(0.0, CM_Rgba(200, 10, 20, 255))});
    addColour(801, CM_Color::kLinearGradient,
        {CM_GradientData(0.0, CM_Rgba(0, 0, 255, 255)), CM_GradientData(0.5, CM_Rgba(0, 200, 0, 255)),
            CM_GradientData(1.0, CM_Rgba(255, 255, 0, 255))});
    addColour(802, CM_Color::kSolid, {CM_GradientData(0.0, CM_Rgba(0, 0, 0, 255))});
    addColour(803, CM_Color::kSolid, {CM_GradientData(0.0, CM_Rgba(255, 255, 255, 255))});
    // release() hands the raw pointer over, so the unique_ptr no longer deletes the palette and is
    // null from here on.
    palettes.Insert(palette.release(), 0);

    AS_VectorGraphicLevelObj* level = AS_VectorGraphicLevelObj::BuildLevel(UT_String("Ink"), 3001);
    scene->AddLevel(level);
    const DopeSheetDrawingId id = level->CreateDrawing();
    AS_DopeSheetDrawingObj* cell = level->GetDrawing(id);
    auto* drawing = new GR_VectorDrawingObj;
    cell->SetDrawingObj(drawing);

    CGraphicOps ops;
    ops.AttachPalettes(&palettes, scene->GetId());
    GR_DrawingAccess access(&ops);
    // The access works on the current drawing, so this has to come before the first addLayer call.
    access.SetCurrentDrawing(drawing);
    // Each call makes a layer of its own and puts its strokes there within one BeginOperations and
    // EndOperations pair.
    const auto addLayer = [&](std::vector<GR_StrokeData> strokes) {
        access.BeginOperations(GR_DrawingAccess::kNoFill);
        GR_Layer* layer = access.CreateLayerAbove(GR_Layer::kDefault, nullptr);
        for (const GR_StrokeData& data : strokes)
            access.Insert(data, layer);
        access.EndOperations(true);
    };
    const auto filled = [](const GR_BezierPath2d& path, const UT_SharedPtr<GR_Color>& inside) {
        GR_StrokeData data;
        data.m_path = path;
        data.m_color0 = inside;
        data.m_lineStyle = GR_LineStyle(GR_LineStyle::kType2, CM_ColorId_t(0), 1.0f);
        return data;
    };
    const auto line = [](const GR_BezierPath2d& path, GR_LineStyle::LineType type, long long colour, float width) {
        GR_StrokeData data;
        data.m_path = path;
        data.m_lineStyle = GR_LineStyle(type, CM_ColorId_t(colour), width);
        return data;
    };
    // A white frame on the field's edge makes the drawing's box the field.
    addLayer({line(PdfRenderPolyline({{-2500, -1875}, {2500, -1875}, {2500, 1875}, {-2500, 1875}, {-2500, -1875}}),
        GR_LineStyle::kColoredLine, 803, 0.0f)});
    // The hole covers x -1500 to -500 and y -500 to 500, inside the red square from -2000 to 0 and
    // -1000 to 1000. It has no colour on its inner side, and m_color1 names the surrounding red
    // for the other side, so white should show through the middle.
    GR_StrokeData hole = filled(PdfRenderSquare(-1500, -500, 1000), nullptr);
    hole.m_color1 = GR_Color::CreateWith(CM_ColorId_t(800));
    addLayer({filled(PdfRenderSquare(-2000, -1000, 2000), GR_Color::CreateWith(CM_ColorId_t(800))), hole});
    // The scale of 1500 and the shift of 500 match the side and the left edge of the square filled
    // with the gradient below, which reaches from x 500 to 2000.
    GR_Matrix2x3 across = GR_Matrix2x3::CreateScale(GR_Vector2d(1500, 1500));
    across.Translate(GR_Vector2d(500, 0));
    addLayer({filled(PdfRenderSquare(500, -1000, 1500), GR_Color::CreateWith(CM_ColorId_t(801), across))});
    addLayer({line(PdfRenderPolyline({{-2200, 1500}, {2200, 1500}}), GR_LineStyle::kThickLine, 802, 60.0f)});

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("page.pdf"));
    ASSERT_TRUE(PDF_Framework::initFramework("pdf"));
    PDFExport exporter;
    exporter.setPaletteList(&palettes);
    exporter.setSceneId(scene->GetId());
    ASSERT_TRUE(exporter.ExportXRV(drawing, path, 12.0));
    QProcess pdftoppm;
    // At 72 dots an inch one pixel is one PDF point. With -singlefile the output is named
    // page.png, without a page number, which the load below relies on.
    pdftoppm.start(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"), QStringLiteral("-singlefile"), path,
            dir.filePath(QStringLiteral("page"))});
    // False after 30 seconds without an end, and also when the program could not be started.
    ASSERT_TRUE(pdftoppm.waitForFinished(30000));
    const QImage page = QImage(dir.filePath(QStringLiteral("page.png"))).convertToFormat(QImage::Format_RGB32);
    // 864 / 72 is 12, the figure given to ExportXRV, and 648 keeps the field's shape: 864 x 3750 /
    // 5000.
    ASSERT_EQ(page.size(), QSize(864, 648));

    // The field across the canvas, drawn as the drawing editor draws it.
    SR_BitMapCanvasQImage canvas;
    canvas.Create(864, 648, 32);
    canvas.SetWindowPos(0, 0, 864, 648);
    canvas.SetBackground(VS_RGBA(255, 255, 255, 255));
    SR_BitMapRenderer renderer {false, false, false, false, true, true, false};
    CGraphicOps drawOps(&renderer);
    drawOps.AttachPalettes(&palettes, scene->GetId());
    drawOps.SetWindowCoord(0, 0, 864, 648);
    VL_DrawingView view;
    // The field's height across the canvas's height, at the view's zoom.
    view.SetWorldSize(int32_t(std::lround(3750.0 * view.GetCurrentZoomFactor())));
    view.SetCenter(0.0, 0.0);
    view.SetAspectRatio(864.0 / 648.0);
    {
        // `bound` lives only in this block, so it is gone before the canvas's image is read.
        // Inside, the view is set up first, and the renderer's StartNewImage and FinishImage
        // enclose the drawing between BeginDraw and EndDraw.
        GR_GraphicOpsCanvas bound(drawOps, &canvas);
        view.SetupGraphicOps(drawOps, 0);
        ASSERT_TRUE(canvas.BeginDraw(false, true, false));
        renderer.StartNewImage();
        drawing->Draw(drawOps);
        renderer.FinishImage();
        canvas.EndDraw(true);
    }
    // Over white paper, as the page is.
    QImage ours(canvas.GetImage()->size(), QImage::Format_RGB32);
    ours.fill(Qt::white);
    {
        // The painter's own scope ends the painting before the pixels of `ours` are read.
        QPainter paper(&ours);
        paper.drawImage(0, 0, *canvas.GetImage());
    }
    ASSERT_EQ(ours.size(), page.size());

    // Edges are smoothed differently; the areas agree.
    int differing = 0;
    double total = 0.0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QRgb a = page.pixel(x, y), b = ours.pixel(x, y);
            // The distance is the largest of the three channel differences: (200, 10, 20) against
            // (190, 10, 60) gives 40, which adds to the total but is not yet counted as differing.
            const int d = std::max(
                {std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
            total += d;
            if (d > 40)
                ++differing;
        }
    // Computed as a double so that the divisions below keep their fractions. Of 864 x 648 = 559872
    // pixels, at most 5598 may differ strongly. The limit on the mean also catches a slight shift
    // of colour over a large area, which stays under the threshold of 40.
    const double pixels = double(page.width()) * page.height();
    EXPECT_LT(differing / pixels, 0.01) << differing << " pixels differ";
    EXPECT_LT(total / pixels, 3.0);
    CAnimationSetObj::s_pAS = nullptr;
}

} // namespace
