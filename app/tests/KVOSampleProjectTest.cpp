// The sample strip shipped in the resources: it opens, holds the ball in
// every panel, and project lists show its thumbnail.
#include "AS_DopeSheetDrawingObj.h"
#include "AS_SPCompositionOrder.h"
#include "AS_VectorGraphicLevelObj.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "CDopeSheetView.h"
#include "GR_Layer.h"
#include "GR_LayerNode.h"
#include "GR_VectorDrawingObj.h"
#include "KUI_ProjectsListView.h"
#include "KVOAppTestSupport.h"
#include "KVODocument.h"
#include "KVOMainWindow.h"
#include "RM_CoreResource.h"
#include "UT_LoadString.h"

#include <QImage>

#include <filesystem>
#include <optional>
#include <set>

namespace {

// Every scene of the program has four frames.
constexpr int kFrames = 4;

using kvotest::AppTest;
using kvotest::Settle;

const char* const kSample = "Bouncing_ball_sample.plp";

// The middle of the picture's red pixels, none when it has none.
std::optional<QPointF> RedCentre(const QImage& image)
{
    // The centre is the mean of the matching columns and rows: red pixels at columns 10 and 20 of
    // one row give x = 15.
    double x = 0;
    double y = 0;
    int count = 0;
    for (int row = 0; row < image.height(); ++row)
        for (int column = 0; column < image.width(); ++column) {
            const QColor pixel = image.pixelColor(column, row);
            // Strong red with little green and blue. A pixel of (200, 40, 40) counts; a pale (255,
            // 120, 120) does not, so white paper and grey or black lines are left out.
            if (pixel.red() > 180 && pixel.green() < 90 && pixel.blue() < 90) {
                x += column;
                y += row;
                ++count;
            }
        }
    // Also keeps the division below from running with a count of 0.
    if (count == 0)
        return std::nullopt;
    return QPointF(x / count, y / count);
}

// Adds up the strokes of all layers, following the node links from the bottom layer. A drawing
// without layers gives 0.
size_t StrokeCount(const GR_VectorDrawingObj& drawing)
{
    size_t strokes = 0;
    for (GR_LayerNode* node = drawing.GetBottomLayerNode(); node; node = node->GetNextLayerNode())
        strokes += node->m_layer->GetNumStrokes();
    return strokes;
}

void SaveScreenshot(QWidget& widget, const char* name)
{
    // Does nothing unless the variable names a folder. The folder has to exist already, since
    // save() makes none, and a picture that cannot be written does not fail the test.
    if (const char* folder = std::getenv("PELLAR_SCREENSHOT_DIR"); folder && folder[0] != '\0')
        widget.grab().save(QString::fromUtf8(folder) + QLatin1Char('/') + QString::fromLatin1(name));
}

using SampleProjectTest = AppTest;

// Opens the shipped file itself and checks it twice: in the data, as strokes in each frame, and on
// the screen, as red pixels in the exposure sheet.
TEST_F(SampleProjectTest, OpensWithTheBallBouncingAcrossTheFourPanels)
{
    KVOApplication& app = Start();
    Settle();
    const std::filesystem::path sample = std::filesystem::path(UT_ResourcesFolder()) / kSample;
    ASSERT_TRUE(std::filesystem::is_regular_file(sample));
    app.fileOpen(PL_FileSpec(UT_String(sample.c_str())));
    Settle();
    KVODocument* document = app.GetWorkingDocument();
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->GetTitle(), UT_String(u"Bouncing_ball_sample"));
    // Opening alone must not mark the strip as changed, and it must not bring up a message either.
    EXPECT_FALSE(document->IsModified());
    EXPECT_TRUE(m_handler.m_texts.empty()) << m_handler.m_texts.front();

    // One vector level showing a drawing of its own in each panel.
    CDopeSheetObj* scene = document->GetAnimationSet()->GetCurrentDopeSheet();
    ASSERT_NE(scene, nullptr);
    AS_SPCompositionOrder* order = scene->GetSPCompositionOrder();
    ASSERT_NE(order, nullptr);
    AS_VectorGraphicLevelObj* level = nullptr;
    // Stops at the first level that is a vector level; the cast gives null for other kinds, which
    // are passed over.
    for (int i = 0; i < order->GetSize() && !level; ++i)
        level = dynamic_cast<AS_VectorGraphicLevelObj*>(order->GetLevelPtr(i));
    ASSERT_NE(level, nullptr);
    // A set keeps equal ids once. If two panels shared a drawing it would hold 3 ids and the size
    // check after the loop would fail.
    std::set<DopeSheetDrawingId> drawings;
    for (unsigned frame = 0; frame < kFrames; ++frame) {
        AS_DopeSheetDrawingObj* cell = level->GetDrawing(frame);
        ASSERT_NE(cell, nullptr) << frame;
        drawings.insert(level->GetCellDrawingId(frame));
        const auto* drawing = dynamic_cast<const GR_VectorDrawingObj*>(cell->GetDrawingObj());
        ASSERT_NE(drawing, nullptr) << frame;
        EXPECT_GT(StrokeCount(*drawing), 0u) << frame;
    }
    EXPECT_EQ(drawings.size(), size_t {kFrames});

    // The exposure sheet shows the red ball in every frame's cell (each
    // cell fits its drawing, so the path shows in the drawing views only).
    CDopeSheetView* sheet = app.GetDopeSheetView();
    ASSERT_NE(sheet, nullptr);
    // The window has to be up before the cells are looked at, and the screenshot below needs it
    // too.
    ASSERT_TRUE(kvotest::ShowActive(*app.GetMainWindow()));
    for (int panel = 0; panel < kFrames; ++panel)
        EXPECT_TRUE(RedCentre(kvotest::SheetCellImage(*sheet, panel)).has_value()) << "frame " << panel;
    SaveScreenshot(*app.GetMainWindow(), "sample_strip.png");
}

TEST_F(SampleProjectTest, ProjectListShowsTheSamplesThumbnail)
{
    Start();
    Settle();
    // The sample is copied into a folder of its own, so the list must hold exactly one entry.
    const std::filesystem::path folder = m_folder.path() / "Projects";
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(std::filesystem::path(UT_ResourcesFolder()) / kSample, folder / kSample);

    KUI_ProjectsListView list;
    list.resize(240, 120);
    list.SetFilter({UT_String(u"*.plp")});
    list.SetDataFromPath(UT_String(folder.c_str()));
    ASSERT_EQ(list.count(), 1);
    const KUI_ProjectsListViewItem* item = list.projectItem(0);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QStringLiteral("Bouncing_ball_sample"));
    // The list could show this error picture in place of a thumbnail, and it would still be a
    // picture, so the thumbnail is compared with it.
    const QImage error(
        RM_CoreResource::RM_GetResourcePath(UT_String(u"icons/TemplateBrowserLib/large_error.png")).ToQString());
    EXPECT_EQ(item->thumbnail().size(), QSize(100, 100));
    // QImage treats pictures of different formats as unequal. Both are converted to one format, so
    // that a difference can only come from the size or the pixels.
    EXPECT_NE(item->thumbnail().convertToFormat(QImage::Format_ARGB32), error.convertToFormat(QImage::Format_ARGB32));
    EXPECT_TRUE(RedCentre(item->thumbnail()).has_value()) << "the first panel's ball";
    ASSERT_TRUE(kvotest::ShowActive(list));
    SaveScreenshot(list, "sample_in_project_list.png");
}

} // namespace
