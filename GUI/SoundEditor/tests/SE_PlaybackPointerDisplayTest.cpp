// The playback pointer puts back what it covered before it moves.
#include "SE_PlaybackPointerDisplay.h"

#include "GUT_TestApp.h"
#include "PL_DeviceContext.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <gtest/gtest.h>

namespace {

// Draws the playback pointer at one place and then at another on a patterned pixmap, and compares
// the pixels with a copy taken before. The second draw has to restore the strip saved by the
// first, so the old place must match the copy while the new one shows red. The saved strip belongs
// to the pointer object and is reused from draw to draw.
class PlaybackPointer : public guttest::GuiTest
{
protected:
    // A picture in which every pixel differs from its neighbours.
    static QPixmap Pattern()
    {
        QImage image(300, 128, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, qRgb(x % 251, (y * 7) % 256, (x * 3 + y) % 256));
        return QPixmap::fromImage(image);
    }
    // Compares full columns; both `from` and `to` are included.
    static bool SameColumns(const QImage& a, const QImage& b, int from, int to)
    {
        for (int y = 0; y < a.height(); ++y)
            for (int x = from; x <= to; ++x)
                if (a.pixel(x, y) != b.pixel(x, y))
                    return false;
        return true;
    }
};

} // namespace

TEST_F(PlaybackPointer, MovingItLeavesTheOldPlaceAsItWas)
{
    struct Case
    {
        bool withHead;
        int originX;
    };
    const Case cases[] = {{true, 0}, {false, 0}, {true, -40}};
    for (const Case& c : cases) {
        QPixmap pixmap = Pattern();
        const QImage before = pixmap.toImage();
        SE_PlaybackPointerDisplay pointer(c.withHead);
        const int half = pointer.HalfWidth();
        {
            // The block ends the painter before the pixmap is read back.
            QPainter painter(&pixmap);
            PL_DeviceContext dc(&painter);
            // Positions are passed relative to this origin: with -40 the first draw asks for 140
            // and lands on pixel 100, so every case can check the same pixels.
            dc.SetOrigin(UT_Point(c.originX, 0));
            // Nothing to put back yet, though asked.
            pointer.DrawPointer(dc, 1, 127, 100 - c.originX, true);
            pointer.DrawPointer(dc, 1, 127, 140 - c.originX, true);
        }
        const QImage after = pixmap.toImage();
        EXPECT_TRUE(SameColumns(before, after, 100 - half - 2, 100 + half + 2)) << c.withHead << c.originX;
        EXPECT_TRUE(SameColumns(before, after, 0, 140 - half - 1));
        EXPECT_EQ(after.pixel(140, 100), qRgb(255, 0, 0));
        // The pointer spans rows 1 to 126, so row 0 above and row 127 below stay untouched.
        EXPECT_EQ(after.pixel(140, 0), before.pixel(140, 0));
        EXPECT_EQ(after.pixel(140, 127), before.pixel(140, 127));
        if (c.withHead)
            EXPECT_EQ(after.pixel(140 - half, 10), qRgb(255, 0, 0));
        EXPECT_EQ(after.pixel(140 - half - 1, 10), before.pixel(140 - half - 1, 10));
        EXPECT_EQ(pointer.GetLastX(), 140 - c.originX);
    }
}

TEST_F(PlaybackPointer, TheStripKeepsTheSizeOfItsFirstDraw)
{
    QPixmap pixmap = Pattern();
    SE_PlaybackPointerDisplay pointer(true);
    QPainter painter(&pixmap);
    PL_DeviceContext dc(&painter);
    pointer.DrawPointer(dc, 1, 127, 50, false);
    ASSERT_NE(pointer.SavedStrip(), nullptr);
    // The height is 127 - 1 = 126 rows.
    EXPECT_EQ(pointer.SavedStrip()->size(), QSize(7, 126));
    pointer.DrawPointer(dc, 1, 60, 80, true);
    // Top lies below bottom here and x is the pixmap's last column; neither may resize the strip.
    pointer.DrawPointer(dc, 5, 3, 299, true);
    EXPECT_EQ(pointer.SavedStrip()->size(), QSize(7, 126));
}
