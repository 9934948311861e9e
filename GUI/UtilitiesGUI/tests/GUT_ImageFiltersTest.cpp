/*
 * Checks the pixel arithmetic of the fade and overlay filters, then the resource functions built
 * on them. The filter tests use tiny images with results worked out by hand, and cover the formats
 * and sizes that must leave an image untouched. The resource tests load the bundled masks and
 * cursors, and compare RM_ToggleImage with a direct call of GUT_BlendImage. Most of this works on
 * QImage alone; only the pixmap checks at the end set up an application.
 */
#include "GUT_ImageFilters.h"
#include "RM_RenderResource.h"

#include "GUT_TestSupport.h"

#include <QColor>
#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

namespace {

QImage Filled(QImage::Format format, QRgb colour, int size = 4)
{
    QImage image(size, size, format);
    image.fill(QColor::fromRgba(colour));
    return image;
}

} // namespace

TEST(GUTFadeImage, MapsGreyLevelsThroughTheTwoColoursAndKeepsExcessAndAlpha)
{
    const unsigned first = 0xFF6E6E6Eu; // 110 at level 64
    const unsigned second = 0xFFD0D0D0u; // 208 at level 191
    // Levels 0 and 255 stay fixed and those between the given points are interpolated: 128 becomes
    // 110 + 64 * 98 / 127, about 159, and 100 becomes 110 + 36 * 98 / 127, about 138. In the last
    // case red exceeds the other channels by 32 and keeps that excess over black.
    const struct
    {
        QRgb in;
        QRgb out;
    } cases[] = {
        {qRgba(0, 0, 0, 255), qRgba(0, 0, 0, 255)},
        {qRgba(64, 64, 64, 255), qRgba(110, 110, 110, 255)},
        {qRgba(64, 128, 64, 255), qRgba(110, 159, 110, 255)},
        {qRgba(191, 191, 191, 128), qRgba(208, 208, 208, 128)},
        {qRgba(255, 255, 255, 7), qRgba(255, 255, 255, 7)},
        {qRgba(100, 150, 100, 255), qRgba(138, 176, 138, 255)},
        {qRgba(32, 0, 0, 255), qRgba(32, 0, 0, 255)},
    };
    // The two formats store their channels in a different byte order on little-endian machines, so
    // a mix-up of red and blue would show in one of them.
    for (QImage::Format format : {QImage::Format_ARGB32, QImage::Format_RGBA8888}) {
        for (const auto& c : cases) {
            QImage image = Filled(format, c.in);
            GUT_FadeImage(image, first, second);
            EXPECT_EQ(image.pixel(1, 2), c.out) << format << " " << std::hex << c.in;
        }
    }
}

TEST(GUTFadeImage, LeavesOtherImagesUnchanged)
{
    // The last format also has 32 bits per pixel, but 10 for each colour, so the depth alone does
    // not tell whether an image can be handled.
    for (QImage image :
        {QImage(), Filled(QImage::Format_RGB888, qRgb(64, 64, 64)), Filled(QImage::Format_Grayscale8, qRgb(64, 64, 64)),
            Filled(QImage::Format_A2RGB30_Premultiplied, qRgb(64, 64, 64))}) {
        const QImage before = image;
        GUT_FadeImage(image, 0xFF6E6E6Eu, 0xFFD0D0D0u);
        EXPECT_EQ(image, before);
    }
}

TEST(GUTBlendImage, OverlaysEachChannelWithTheMaskAndKeepsAlpha)
{
    QImage image(3, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(200, 100, 0, 77));
    image.setPixel(1, 0, qRgba(90, 90, 90, 255));
    image.setPixel(2, 0, qRgba(0, 255, 128, 255));
    QImage mask(3, 1, QImage::Format_Grayscale8);
    mask.scanLine(0)[0] = 64;
    mask.scanLine(0)[1] = 200;
    mask.scanLine(0)[2] = 128;
    GUT_BlendImage(image, mask);
    // A mask below 128 darkens by 2 * mask * value / 255: 2 * 64 * 200 / 255 is about 100.
    EXPECT_EQ(image.pixel(0, 0), qRgba(100, 50, 0, 77));
    // From 128 upwards the inverse is used: 255 - 2 * 55 * 165 / 255 is about 184.
    EXPECT_EQ(image.pixel(1, 0), qRgba(184, 184, 184, 255));
    // A mask of 128 is not quite neutral: 0 becomes 255 - 2 * 127 * 255 / 255 = 1.
    EXPECT_EQ(image.pixel(2, 0), qRgba(1, 255, 128, 255));

    QImage wrongSize(2, 1, QImage::Format_Grayscale8);
    wrongSize.fill(0);
    const QImage before = image;
    GUT_BlendImage(image, wrongSize);
    // This mask has the right size but is not 8-bit grey, so it is ignored like the one of the
    // wrong size.
    GUT_BlendImage(image, QImage(3, 1, QImage::Format_ARGB32));
    EXPECT_EQ(image, before);
}

TEST(RMRenderResource, FadeLevelsAndToggleWithTheBundledMasks)
{
    QImage faded = Filled(QImage::Format_ARGB32, qRgba(64, 64, 64, 200));
    RM_RenderResource::RM_FadeWhiteImage(faded, 2, 0);
    EXPECT_EQ(faded.pixel(0, 0), qRgba(0xBF, 0xBF, 0xBF, 200));
    QImage unchanged = Filled(QImage::Format_ARGB32, qRgb(64, 64, 64));
    RM_RenderResource::RM_FadeWhiteImage(unchanged, 3, 0);
    EXPECT_EQ(unchanged.pixel(0, 0), qRgb(64, 64, 64));

    for (const char16_t* name : {u"shadow24x24.png", u"shadow32x32.png"}) {
        const QImage mask = RM_RenderResource::RM_LoadImage(name);
        ASSERT_FALSE(mask.isNull());
        EXPECT_EQ(mask.depth(), 8);
        // The icon takes the size of the mask, as toggling only has an effect at a size that has a
        // mask.
        QImage icon = Filled(QImage::Format_ARGB32, qRgb(150, 160, 170), mask.width());
        QImage expected = icon;
        GUT_BlendImage(expected, mask);
        RM_RenderResource::RM_ToggleImage(icon);
        EXPECT_EQ(icon, expected);
        // Without this check the comparison above would also pass if neither call changed
        // anything.
        EXPECT_NE(icon.pixel(0, 0), qRgb(150, 160, 170));
    }

    // There is no mask for 16 x 16, so the image must come back as it was.
    QImage small = Filled(QImage::Format_ARGB32, qRgb(150, 160, 170), 16);
    const QImage before = small;
    RM_RenderResource::RM_ToggleImage(small);
    EXPECT_EQ(small, before);
}

TEST(RMRenderResource, MissingResourcesGiveNullImagesAndCursorImagesExist)
{
    EXPECT_TRUE(RM_RenderResource::RM_LoadImage(u"no/such.png").isNull());
    EXPECT_TRUE(RM_RenderResource::RM_LoadFadeToggleWhiteImage(u"no/such.png", 1, 0).isNull());

    for (const char16_t* name : {u"resize0.png", u"resize15.png", u"resize30.png", u"resize45.png", u"resize60.png",
             u"resize75.png", u"resize90.png", u"resizem15.png", u"resizem30.png", u"resizem45.png", u"resizem60.png",
             u"resizem75.png"}) {
        const QImage cursor = RM_RenderResource::RM_LoadImage(UT_String(u"cursors/macos/") + name);
        EXPECT_EQ(cursor.size(), QSize(16, 16)) << UT_String(name).utf8();
        EXPECT_TRUE(cursor.hasAlphaChannel());
    }

    // A QPixmap needs a running GUI application, unlike the QImage calls above.
    TestApp();
    EXPECT_EQ(RM_RenderResource::RM_LoadPixmap(u"shadow32x32.png").size(), QSize(32, 32));
    EXPECT_TRUE(RM_RenderResource::RM_LoadPixmap(u"no/such.png").isNull());
}
