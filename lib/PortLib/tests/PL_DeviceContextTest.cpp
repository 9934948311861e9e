/*
 * Checks drawing, bitmap and window classes by what they produce: pixels of an offscreen image or
 * pixmap, and rectangles and positions of real widgets. Draw runs a test's callback on a context
 * over a white image and returns the image for probing. The tests of the coordinate limits pair
 * large coordinates with a painter shift, so that a white pixel there shows the context's own
 * limit and not the image's edge. The suite setup provides the QApplication that pixmaps and
 * widgets need.
 */
#include "PL_DeviceContext.h"
#include "PL_Bitmap.h"
#include "PL_Window.h"
#include "UT_Rect.h"

#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <functional>

#include <gtest/gtest.h>

namespace {

class PLDeviceContext : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Qt allows one application object per process, so one made earlier by another suite is
        // reused.
        if (!QApplication::instance()) {
            // QApplication keeps a reference to argc and uses argv for its whole life, so these
            // must outlive this function.
            static int argc = 1;
            static char name[] = "PortLib_tests";
            static char* argv[] = {name, nullptr};
            s_app = new QApplication(argc, argv);
        }
    }

    // A white image drawn on through a context whose painter is translated
    // by `shift`, so that points near the coordinate limits land inside it.
    static QImage Draw(int width, int height, QPoint shift, const std::function<void(PL_DeviceContext&)>& draw)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.translate(shift);
        PL_DeviceContext dc(&painter);
        draw(dc);
        // The painter is local, so the context lets go of it before either is destroyed.
        dc.SetPainter(nullptr);
        return image;
    }

    // Stays null when the application already existed.
    static QApplication* s_app;
};

QApplication* PLDeviceContext::s_app = nullptr;

TEST_F(PLDeviceContext, ColoursArePackedRedFirst)
{
    // Red sits in the lowest byte: 0xFF0000 paints blue and 0x0000FF paints red.
    const QImage image = Draw(20, 20, QPoint(), [](PL_DeviceContext& dc) {
        dc.ChangeBrush(0xFF0000);
        dc.FillRect(UT_Rect(0, 0, 9, 9));
        dc.ChangePen(0x0000FF, 1);
        dc.MoveTo(UT_Point(0, 15));
        dc.LineTo(UT_Point(19, 15));
    });
    EXPECT_EQ(image.pixelColor(5, 5), QColor(0, 0, 255));
    EXPECT_EQ(image.pixelColor(9, 9), QColor(0, 0, 255)) << "corners are inclusive";
    EXPECT_EQ(image.pixelColor(10, 10), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(8, 15), QColor(255, 0, 0));
}

TEST_F(PLDeviceContext, PointsAndTextPastTheLimitAreSkipped)
{
    // The origin is added before the limit is tested: 16393 - 10 = 16383 lands in column 3, while
    // 16394 - 10 = 16384 would land in column 4, still inside the image.
    const QImage image = Draw(10, 10, QPoint(-16380, 0), [](PL_DeviceContext& dc) {
        dc.SetOrigin(UT_Point(-10, 0));
        dc.DrawPoint(UT_Point(16393, 1), 0x000000);
        dc.DrawPoint(UT_Point(16394, 2), 0x000000);
    });
    EXPECT_EQ(image.pixelColor(3, 1), QColor(Qt::black)) << "16383 draws";
    EXPECT_EQ(image.pixelColor(4, 2), QColor(Qt::white)) << "16384 does not";
}

TEST_F(PLDeviceContext, PolygonWithAPointOutsideDrawsNothing)
{
    const QImage image = Draw(20, 20, QPoint(), [](PL_DeviceContext& dc) {
        dc.ChangeBrush(0x000000);
        dc.ChangePen(0x000000, 1);
        // The probed pixel (10, 5) lies inside this shape, so it would turn black if the far point
        // were merely clamped.
        dc.FillPolygon({UT_Point(0, 0), UT_Point(19, 0), UT_Point(19, 19), UT_Point(0, 20000)});
    });
    EXPECT_EQ(image.pixelColor(10, 5), QColor(Qt::white));
}

TEST_F(PLDeviceContext, LineIsClippedAlongItselfAndMovesThePen)
{
    const QPoint shift(16384, 0);
    // The shift puts x = -16384 in column 0, where the clipped line has to begin.
    const QImage clipped = Draw(16400, 110, shift, [](PL_DeviceContext& dc) {
        dc.ChangePen(0x000000, 1);
        dc.MoveTo(UT_Point(-20000, 0));
        dc.LineTo(UT_Point(0, 100));
        // The pen now stands at (0, 100).
        dc.LineTo(UT_Point(10, 100));
    });
    // y at x = -16384 lies on the line: 100 * 3616 / 20000 = 18.08 -> 18.
    const QImage expected = Draw(16400, 110, shift, [](PL_DeviceContext& dc) {
        dc.ChangePen(0x000000, 1);
        dc.MoveTo(UT_Point(-16384, 18));
        dc.LineTo(UT_Point(0, 100));
        dc.LineTo(UT_Point(10, 100));
    });
    EXPECT_TRUE(clipped == expected);
    EXPECT_EQ(clipped.pixelColor(0, 18), QColor(Qt::black));
    EXPECT_EQ(clipped.pixelColor(16384 + 5, 100), QColor(Qt::black));
}

TEST_F(PLDeviceContext, RectanglesAreClampedIntoTheRange)
{
    const QImage image = Draw(20, 20, QPoint(-16370, 0), [](PL_DeviceContext& dc) {
        dc.ChangePen(0x000000, 1);
        // The right edge is pulled from 20000 to 16383, which is column 13 after the shift.
        // Unclamped, it would fall far outside the image.
        dc.FrameRect(UT_Rect(16372, 2, 20000, 8));
    });
    EXPECT_EQ(image.pixelColor(13, 5), QColor(Qt::black)) << "right edge at 16383";
    EXPECT_EQ(image.pixelColor(14, 5), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(8, 5), QColor(Qt::white)) << "only the outline";
}

TEST_F(PLDeviceContext, DisplayBitmapsAndWindows)
{
    EXPECT_FALSE(PL_Bitmap::CreateDisplayBitmap(0, 10, 24).IsValid());
    PL_Bitmap bitmap = PL_Bitmap::CreateDisplayBitmap(8, 6, 24);
    ASSERT_TRUE(bitmap.IsValid());
    const PL_Bitmap copy = bitmap;
    // Copies share one pixmap, so the pointers are equal.
    EXPECT_EQ(copy.GetQPixmap(), bitmap.GetQPixmap());
    {
        // The inner scope destroys the context before the pixmap is read back.
        PL_DeviceContext dc;
        dc.Create(bitmap);
        dc.ChangeBrush(0x00FF00);
        dc.FillRect(UT_Rect(0, 0, 7, 5));
    }
    EXPECT_EQ(bitmap.GetQPixmap()->toImage().pixelColor(4, 4), QColor(0, 255, 0));

    QWidget widget;
    widget.resize(200, 100);
    const PL_Window window(&widget);
    UT_Rect rect(1, 2, 3, 4);
    window.GetClientRect(rect);
    // The rectangle is inclusive: a width of 200 gives a right edge of 199.
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.right, 199);
    EXPECT_EQ(rect.bottom, 99);
    UT_Rect untouched(1, 2, 3, 4);
    // Without a widget the caller's rectangle keeps its values.
    PL_Window().GetClientRect(untouched);
    EXPECT_EQ(untouched.right, 3);
    EXPECT_EQ(PL_Window().GetMouseLocation().x, 0);
}

// A dialog is a window of its own although it has a parent: the position
// must not be summed up through the parents.
TEST_F(PLDeviceContext, WindowMouseLocationIsInTheWidgetsOwnCoordinatesInsideADialog)
{
    QWidget main;
    main.setGeometry(100, 100, 400, 300);
    QWidget dialog(&main, Qt::Dialog);
    dialog.setGeometry(300, 250, 200, 100);
    QWidget child(&dialog);
    child.setGeometry(10, 20, 50, 50);
    main.show();
    dialog.show();
    QCursor::setPos(350, 300);
    const QPoint expected = child.mapFromGlobal(QCursor::pos());
    // The child's corner is at (300 + 10, 250 + 20) = (310, 270) on the screen, so the cursor is
    // at (40, 30) in it. This stops the test if the platform placed the windows or the cursor
    // elsewhere.
    ASSERT_EQ(expected, QPoint(40, 30));
    const UT_Point location = PL_Window(&child).GetMouseLocation();
    EXPECT_EQ(location.x, 40);
    EXPECT_EQ(location.y, 30);
}

} // namespace
