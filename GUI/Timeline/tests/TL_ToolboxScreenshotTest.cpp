/*
 * Paints the timeline toolbox's drawing primitives into a real Qt widget and checks pixels of the
 * result. Grabbing the widget runs SamplePane's OnPaint, which draws four rows and then lays a
 * selection, a tracker, a marker and a long bar over them. The test compares three pixels with
 * fixed colours and saves the picture as a PNG. Those pixel positions follow from the layout
 * numbers in OnPaint, so the two must change together.
 */
#include "GUT_TestApp.h"
#include "TL_BasicWindow.h"
#include "TL_BasicWindowQT.h"
#include "TL_GraphicToolbox.h"
#include "TL_QTWindowWidget.h"
#include "TestTempDir.h"

#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QTest>

#include <cstdlib>

#include <gtest/gtest.h>

namespace {

// Paints a few rows of a track the way the timeline's controls will: frame
// cells with ticks, a selection, a key mark, names, the current frame and
// a drag tracker.
class SamplePane : public TL_BasicWindow
{
public:
    void OnExternalDrop(uint32_t) override { }
    void OnPaint(TL_GraphicToolbox* toolbox, const UT_Rect&) override
    {
        const uint32_t background = toolbox->GetBackgroundColor();
        const uint32_t line = toolbox->GetLineColor();
        toolbox->DrawSolidRectangle(0, 0, GetWidth(), GetHeight(), toolbox->GetAltBackgroundColor());
        for (int row = 0; row < 4; ++row) {
            // Rows are 22 pixels apart and 20 tall, so their tops are 4, 26, 48 and 70. The
            // tracker drawn later at y 70 lies on the last of them.
            const int y = 4 + row * 22;
            const uint32_t fill = row % 2 ? toolbox->GetAltExposureColor() : toolbox->GetExposureColor();
            toolbox->DrawBox(0, y, 120, 20, line, background, line, true, true, true, true, 0);
            toolbox->DrawText(6, y + 3, 12, QStringLiteral("Layer %1").arg(row + 1), toolbox->GetTextColor(),
                row == 1 ? TL_GraphicToolbox::kBold : (row == 2 ? TL_GraphicToolbox::kItalic : 0));
            toolbox->DrawBox(124, y, 40 * (row + 2), 20, TL_GraphicToolbox::CreateLighterColor(fill), fill,
                TL_GraphicToolbox::CreateDarkerColor(fill), true, true, row != 3, row != 3, 10);
            const int key[] = {130, y + 10, 135, y + 5, 140, y + 10, 135, y + 15};
            toolbox->DrawSolidPolygon(key, 4, toolbox->GetKeyFrameColor());
            toolbox->DrawCheckBox(300, y + 2, 16, 16, true, row % 2 == 0);
        }
        toolbox->DrawBox(124, 4, 30, 20, line, toolbox->GetSelectedCellColor(), line, true, true, true, true, 0);
        toolbox->DrawInvertTracker(200, 70, 60, 20);
        // Drawn after the rows because the bar of row 2 covers x 124 to 283 and would otherwise
        // hide the marker at the tested pixel (180, 50).
        toolbox->DrawLine(180, 0, 180, GetHeight(), toolbox->GetFrameMarkerColor(), 1);
        // Far along a long timeline: must come out clamped, not wrapped.
        toolbox->DrawSolidRectangle(-1000000, 96, 1000000 + 330, 3, toolbox->GetFrameMarkerColor());
    }
};

} // namespace

TEST(TimelineToolbox, ScreenshotOfTheTrackPrimitives)
{
    guttest::Application();
    // Declared before the pane so that the pane, destroyed first, goes while its parent widget
    // still exists.
    QWidget frame;
    frame.resize(330, 100);
    SamplePane pane;
    auto* implementation = new TL_BasicWindowQT;
    pane.SetImplementation(implementation);
    implementation->CreateQTWindow(&frame, 0);
    implementation->GetWidget()->setGeometry(0, 0, 330, 100);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));

    const QImage shot = implementation->GetWidget()->grab().toImage();
    // The image is sized in device pixels, so a scaled display stops the test here, before the
    // fixed positions below are read.
    ASSERT_EQ(shot.size(), QSize(330, 100));
    EXPECT_EQ(shot.pixelColor(180, 50), QColor(255, 0, 0)) << "the current-frame marker";
    EXPECT_EQ(shot.pixelColor(2, 97), QColor(255, 0, 0)) << "the far-off bar reaches the window clamped";
    EXPECT_EQ(shot.pixelColor(60, 14), QColor(255, 255, 255)) << "a name cell's background";

    const QString name = QStringLiteral("timeline-toolbox.png");
    EXPECT_TRUE(shot.save(QDir(QString::fromStdString(pellar::test::TestRoot().string())).filePath(name)));
    // Kept for a person to look at when the run asks for it.
    if (const char* shots = std::getenv("PELLAR_SHOTS_DIR"))
        shot.save(QDir(QString::fromUtf8(shots)).filePath(name));
}
