/*
 * Checks the drawing helpers of the timeline by their pixels and return values. The drawing tests
 * paint on a small white canvas or image and read single pixels back, so an edge that is off by
 * one shows up. Others cover the clamping of rectangles, colour arithmetic, skin colours, text
 * measurement and the ownership of bitmap implementations. The tests that need Qt's GUI call
 * guttest::Application first.
 */
#include "TL_GraphicToolbox.h"
#include "GUT_TestApp.h"
#include "QSafeRect.h"
#include "TL_Bitmap.h"
#include "TL_BitmapQT.h"
#include "TL_TestCanvas.h"
#include "VYX_Style.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <climits>
#include <memory>

#include <gtest/gtest.h>

namespace {

// Red is in the lowest byte and blue in the third, the reverse of Qt's #RRGGBB order.
constexpr uint32_t kRed = 0x0000FF;
constexpr uint32_t kBlue = 0xFF0000;
constexpr uint32_t kGreen = 0x00FF00;
constexpr uint32_t kWhite = 0xFFFFFF;

using tltest::Canvas;

} // namespace

TEST(TimelineSafeRect, EdgesAreClampedToTheSixteenBitRange)
{
    struct Case
    {
        int x, y, width, height;
        int left, top, right, bottom;
    };
    // Expected edges follow from clamping x and x + width to -32768..32766 and taking one off the
    // right edge, which is inclusive. So -100000 with width 100100 ends at 99, and 40000 with
    // width 10 gives 32766 and 32765, an empty rectangle. In the last row x + width does not fit
    // in an int. The same holds for y and height.
    const Case cases[] = {
        {0, 0, 10, 5, 0, 0, 9, 4},
        {-5, 3, 10, 2, -5, 3, 4, 4},
        {0, 0, 100000, 10, 0, 0, 32765, 9},
        {40000, 0, 10, 10, 32766, 0, 32765, 9},
        {-100000, 0, 100100, 10, -32768, 0, 99, 9},
        {0, -70000, 5, 70010, 0, -32768, 4, 9},
        {INT_MAX - 5, INT_MIN, 100, 100, 32766, -32768, 32765, -32769},
    };
    for (const Case& c : cases) {
        const QSafeRect r(c.x, c.y, c.width, c.height);
        EXPECT_EQ(r.left(), c.left) << c.x;
        EXPECT_EQ(r.top(), c.top) << c.y;
        EXPECT_EQ(r.right(), c.right) << c.x << " " << c.width;
        EXPECT_EQ(r.bottom(), c.bottom) << c.y << " " << c.height;
    }
}

TEST(TimelineToolbox, FarOffRectangleStillFillsItsVisiblePart)
{
    guttest::Application();
    Canvas canvas(20, 4);
    // The rectangle ends before -100000 + 100010 = 10, so column 9 is the last red one. Clamping
    // the start without keeping the end would move that border.
    canvas.Toolbox().DrawSolidRectangle(-100000, 0, 100010, 4, kRed);
    EXPECT_EQ(canvas.At(0, 0), kRed);
    EXPECT_EQ(canvas.At(9, 3), kRed);
    EXPECT_EQ(canvas.At(10, 0), kWhite);
}

TEST(TimelineToolbox, BoxesTwoPixelsThinOrLessAreNotDrawn)
{
    guttest::Application();
    struct Case
    {
        int width, height;
        bool drawn;
    };
    const Case cases[] = {{1, 10, false}, {2, 10, false}, {10, 1, false}, {10, 2, false}, {3, 3, true}};
    for (const Case& c : cases) {
        // A new canvas for each size, so a box drawn in one case cannot count in the next.
        Canvas canvas(20, 20);
        canvas.Toolbox().DrawBox(1, 1, c.width, c.height, kRed, kGreen, kBlue, true, true, true, true, 0);
        EXPECT_EQ(canvas.CountNot(kWhite) != 0, c.drawn) << c.width << "x" << c.height;
    }
}

TEST(TimelineToolbox, BoxEdgesAreSolidOrDashedAsAsked)
{
    guttest::Application();
    for (bool solid : {true, false}) {
        Canvas canvas(60, 12);
        // Red draws the top edge, green the inside and blue the bottom edge. The two side edges
        // are off here, so each row scanned below belongs to one edge alone.
        canvas.Toolbox().DrawBox(0, 0, 60, 12, kRed, kGreen, kBlue, false, false, solid, solid, 0);
        int topGaps = 0;
        int bottomGaps = 0;
        for (int x = 0; x < 60; ++x) {
            // A solid edge has no pixel of another colour over all 60 columns; a dashed one has at
            // least one. The dash length itself is left open.
            topGaps += canvas.At(x, 0) != kRed;
            bottomGaps += canvas.At(x, 11) != kBlue;
        }
        EXPECT_EQ(topGaps == 0, solid);
        EXPECT_EQ(bottomGaps == 0, solid);
        EXPECT_EQ(canvas.At(30, 5), kGreen);
    }
}

TEST(TimelineToolbox, TicksStartAtTheSecondStepBehindALeftEdge)
{
    guttest::Application();
    for (bool left : {false, true}) {
        Canvas canvas(60, 12);
        // The box covers columns 5 to 44 with a tick every 10 pixels: 5, 15, 25 and 35. With a
        // left edge, column 5 belongs to that edge and stays red. Column 45 is already outside.
        canvas.Toolbox().DrawBox(5, 0, 40, 12, kRed, kGreen, kBlue, left, false, true, true, 10);
        // The tick rises two pixels above the bottom edge.
        EXPECT_EQ(canvas.At(5, 9), left ? kRed : kBlue) << left;
        EXPECT_EQ(canvas.At(15, 9), kBlue);
        EXPECT_EQ(canvas.At(35, 9), kBlue);
        // One row above the tick's top the fill shows again, which fixes the height of the tick.
        EXPECT_EQ(canvas.At(15, 8), kGreen);
        EXPECT_EQ(canvas.At(45, 9), kWhite);
    }
}

TEST(TimelineToolbox, ColourHelpersShiftEachChannelBy64WithinRange)
{
    const uint32_t colour = 10 | (100 << 8) | (200 << 16);
    // Channel by channel: 10 - 64 stops at 0, 100 - 64 is 36 and 200 - 64 is 136. Lighter gives 74
    // and 164, and 264 stops at 255.
    EXPECT_EQ(TL_GraphicToolbox::CreateDarkerColor(colour), uint32_t(0 | (36 << 8) | (136 << 16)));
    EXPECT_EQ(TL_GraphicToolbox::CreateLighterColor(colour), uint32_t(74 | (164 << 8) | (255 << 16)));
    // The unused top byte does not leak into the channels.
    EXPECT_EQ(TL_GraphicToolbox::CreateLighterColor(0xFF000000u | colour), uint32_t(74 | (164 << 8) | (255 << 16)));
}

TEST(TimelineToolbox, ColoursComeFromTheSkinOrTheDefaults)
{
    guttest::Application();
    QWidget plain;
    QWidget skinned;
    const QString none;
    auto* skin
        = new VYX_Style(none, none, none, none, none, none, none, none, none, none, none, none, none, none, none);
    // A widget does not take ownership of the style it is given, so the parent link is what
    // deletes the skin.
    skin->setParent(&skinned);
    skin->addAttribute(QStringLiteral("text_color"), QStringLiteral("#102030"));
    skin->addAttribute(QStringLiteral("fill_color"), QStringLiteral("yellow"));
    skinned.setStyle(skin);

    QImage image(4, 4, QImage::Format_RGB32);
    QPainter painter(&image);
    const TL_GraphicToolbox withSkin(&painter, &skinned);
    const TL_GraphicToolbox withoutSkin(&painter, &plain);
    // #102030 has red 0x10, which moves to the lowest byte and gives 0x302010. Yellow is red and
    // green, hence 0x00FFFF.
    EXPECT_EQ(withSkin.GetTextColor(), 0x302010u);
    // The selected text has no attribute of its own in this skin and takes text_color.
    EXPECT_EQ(withSkin.GetSelectedTextColor(), 0x302010u);
    EXPECT_EQ(withSkin.GetBackgroundColor(), 0x00FFFFu);
    // Once a skin is present, these missing colours come out as 0, not as the defaults that the
    // plain widget gets below.
    EXPECT_EQ(withSkin.GetFrameMarkerColor(), 0u);
    EXPECT_EQ(withSkin.GetSelectedCellColor(), 0u);
    EXPECT_EQ(withoutSkin.GetFrameMarkerColor(), kRed);
    EXPECT_EQ(withoutSkin.GetSelectedTextColor(), kWhite);
    EXPECT_EQ(withoutSkin.GetExposureColor(), 0x008000u);
    EXPECT_EQ(withoutSkin.GetAltExposureColor(), 0x008080u);
    EXPECT_EQ(withoutSkin.GetSelectedCellColor(), 0x646464u);
}

TEST(TimelineToolbox, ItalicTextIsMeasuredOneSpaceWider)
{
    guttest::Application();
    QImage image(4, 4, QImage::Format_RGB32);
    QPainter painter(&image);
    TL_GraphicToolbox toolbox(&painter, nullptr);
    int uprightWidth = 0, uprightHeight = 0, italicWidth = 0, italicHeight = 0, spaceWidth = 0, h = 0;
    toolbox.ComputeTextDimensions(12, QStringLiteral("Layer"), uprightWidth, uprightHeight, 0);
    toolbox.ComputeTextDimensions(12, QStringLiteral("Layer"), italicWidth, italicHeight, TL_GraphicToolbox::kItalic);
    toolbox.ComputeTextDimensions(12, QStringLiteral("Layer "), spaceWidth, h, 0);
    EXPECT_GT(uprightWidth, 0);
    EXPECT_GT(italicWidth, uprightWidth);
    // The italic width should reach that of the same word with a space behind it; two pixels are
    // allowed for differences between the fonts.
    EXPECT_GE(italicWidth, spaceWidth - 2);
}

TEST(TimelineBitmap, MissingImagesAreEmptyAndReplacedImplementationsAreDeleted)
{
    guttest::Application();
    TL_Bitmap bitmap(new TL_BitmapQT(TL_BitmapImplementation::kEye));
    // An image that cannot be found has size 0 by 0 and is no error, so callers can lay out
    // without checking.
    EXPECT_EQ(bitmap.GetWidth(), 0);
    EXPECT_EQ(bitmap.GetHeight(), 0);
    TL_BitmapQT unknown(TL_BitmapImplementation::Predefined(1));
    EXPECT_TRUE(unknown.GetPixmap().isNull());
    auto* same = bitmap.GetImplementation();
    // Setting the implementation already held has to leave it in place instead of deleting it.
    bitmap.SetImplementation(same);
    EXPECT_EQ(bitmap.GetImplementation(), same);
    // With no implementation at all the size is still answered, as 0.
    bitmap.SetImplementation(nullptr);
    EXPECT_EQ(bitmap.GetWidth(), 0);
}

TEST(TimelineToolbox, TextIsDrawnWholeAsThePainterWouldDrawIt)
{
    guttest::Application();
    for (const char* text : {"1", "51", "Layer 7", "fj"}) {
        // Both images start white and equal, so any difference at the end comes from the text.
        QImage ours(80, 20, QImage::Format_RGB32);
        QImage plain(80, 20, QImage::Format_RGB32);
        ours.fill(Qt::white);
        plain.fill(Qt::white);
        {
            // The inner block ends the painter before its image is compared.
            QPainter painter(&ours);
            TL_GraphicToolbox(&painter, nullptr).DrawText(4, 2, 12, QString::fromLatin1(text), 0, 0);
        }
        {
            QPainter painter(&plain);
            QFont font = painter.font();
            font.setPixelSize(12);
            painter.setFont(font);
            // The rectangle runs from the text position to the image's far corner, 80 - 4 by 20 -
            // 2, so nothing is cut short in the reference.
            painter.drawText(
                QRect(4, 2, 76, 18), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, QString::fromLatin1(text));
        }
        // Whole images are compared, so a clipped overhang, a shifted baseline or a stray pixel
        // all fail.
        EXPECT_EQ(ours, plain) << text;
    }
}
