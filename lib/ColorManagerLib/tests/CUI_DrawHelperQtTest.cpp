/*
 * Paints swatches of solid, gradient and texture colours into an in-memory image and checks the
 * resulting pixels. Draw() starts from one plain background colour, so a comparison also catches
 * painting outside the swatch. Several tests draw the same swatch twice, once with the helper and
 * once with a reference routine, and require equal images; others check chosen pixels against
 * known values. The texture test also sets up a QGuiApplication and the bitmap cache before it
 * draws.
 */
#include "CUI_DrawHelperQt.h"
#include "BM_CacheableBitmapBuffer.h"
#include "BM_PixelMap.h"
#include "CM_Color.h"
#include "CM_StylizedColor.h"
#include "CM_TestSupport.h"
#include "CM_Texture.h"
#include "CUI_SwatchReference.h"
#include "UT_CacheablePtr.h"
#include "UT_SimpleCacheMgr.h"

#include <QGuiApplication>

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>

namespace {

// Swatches are drawn at an offset into a larger image so that pixels
// outside the rectangle are checked too.
constexpr QRgb kUntouched = 0xFF123456;

QImage Draw(const std::function<void(QPainter&)>& draw)
{
    // Large enough for the biggest rectangle used below, QRect(3, 2, 200, 40), which ends at x 202
    // and y 41 and so leaves a margin on each side.
    QImage image(210, 50, QImage::Format_ARGB32_Premultiplied);
    // The fill colour has alpha 255, so the premultiplied format keeps it unchanged and pixel()
    // returns exactly kUntouched.
    image.fill(kUntouched);
    QPainter painter(&image);
    draw(painter);
    return image;
}

// Every pixel of the two images, with the first difference reported.
::testing::AssertionResult SamePixels(const QImage& actual, const QImage& expected)
{
    // The loops follow the size of the expected image, so both images must be equally large, as
    // two results of Draw() are.
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x)
            if (actual.pixel(x, y) != expected.pixel(x, y))
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << std::hex
                                                     << actual.pixel(x, y) << ", expected " << expected.pixel(x, y);
    return ::testing::AssertionSuccess();
}

struct Marker
{
    double position;
    CM_Rgba colour;
};

CM_Color MakeColour(const CM_StyleId& style, CM_Color::enColorType type, std::initializer_list<Marker> markers)
{
    CM_Color colour(style, UT_String(u"swatch"), type, -1, false);
    for (const Marker& m : markers)
        colour.AddColorMarker(style, CM_GradientData(m.position, m.colour));
    return colour;
}

class DrawHelperQt : public ::testing::Test
{
protected:
    cmtest::ColorEnvironment m_environment;
    CM_StyleId m_style;
};

TEST_F(DrawHelperQt, SolidTenByTenShowsTheUpperSixRowsOpaqueAndTheRestOverTheChecker)
{
    const QRect rect(0, 0, 10, 10);
    const QImage image
        = Draw([&](QPainter& p) { CUI_DrawHelperQt::DrawSolidColorRect(rect, p, CM_Rgba(40, 80, 120, 0)); });
    for (int y = 0; y <= 5; ++y)
        for (int x = 0; x < 10; ++x)
            ASSERT_EQ(image.pixel(x, y), qRgb(40, 80, 120)) << x << ", " << y;
    // With alpha 0 the lower part shows the checker unblended, so its grey and white can be read
    // directly. The tone changes between x 0 and x 4 on row 6, and again between rows 6 and 8 at x
    // 4.
    EXPECT_EQ(image.pixel(0, 6), qRgb(210, 210, 210));
    EXPECT_EQ(image.pixel(4, 6), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(4, 8), qRgb(210, 210, 210));
    EXPECT_EQ(image.pixel(10, 0), kUntouched);
}

TEST_F(DrawHelperQt, SolidSwatchesMatchThePixelByPixelDrawing)
{
    const CM_Rgba colours[] = {CM_Rgba(40, 80, 120, 0), CM_Rgba(0, 0, 0, 128), CM_Rgba(255, 255, 255, 128),
        CM_Rgba(200, 10, 90, 255), CM_Rgba(7, 250, 33, 1)};
    // The small heights 1, 2 and 3 test how the opaque upper part and the translucent rest share
    // very few rows.
    const QRect rects[] = {QRect(0, 0, 10, 10), QRect(3, 2, 10, 10), QRect(1, 1, 1, 1), QRect(0, 5, 17, 3),
        QRect(2, 0, 9, 13), QRect(0, 0, 1, 2)};
    for (const QRect& rect : rects)
        for (const CM_Rgba& colour : colours) {
            SCOPED_TRACE(testing::Message() << rect.x() << "," << rect.y() << " " << rect.width() << "x"
                                            << rect.height() << " alpha " << int(colour.m_alpha));
            EXPECT_TRUE(SamePixels(Draw([&](QPainter& p) { CUI_DrawHelperQt::DrawSolidColorRect(rect, p, colour); }),
                Draw([&](QPainter& p) { cmtest::ReferenceSolid(rect, p, colour); })));
        }
}

TEST_F(DrawHelperQt, GradientSwatchesMatchThePixelByPixelDrawing)
{
    struct Case
    {
        std::string name;
        CM_Color::enColorType type;
        bool linearOnly;
        std::initializer_list<Marker> markers;
    };
    const Case cases[] = {
        {"linear two", CM_Color::kLinearGradient, false,
            {{0.0, CM_Rgba(0, 0, 0, 255)}, {1.0, CM_Rgba(255, 255, 255, 255)}}},
        {"linear translucent inner markers", CM_Color::kLinearGradient, false,
            {{0.25, CM_Rgba(255, 0, 0, 40)}, {0.5, CM_Rgba(0, 255, 0, 255)}, {0.75, CM_Rgba(0, 0, 255, 0)}}},
        {"radial", CM_Color::kRadialGradient, false, {{0.0, CM_Rgba(255, 0, 0, 255)}, {1.0, CM_Rgba(0, 0, 255, 128)}}},
        {"radial drawn linear", CM_Color::kRadialGradient, true,
            {{0.0, CM_Rgba(255, 0, 0, 255)}, {1.0, CM_Rgba(0, 0, 255, 128)}}},
        {"radial three", CM_Color::kRadialGradient, false,
            {{0.0, CM_Rgba(9, 9, 9, 0)}, {0.3, CM_Rgba(200, 100, 0, 200)}, {1.0, CM_Rgba(0, 50, 255, 255)}}},
    };
    const QRect rects[] = {QRect(0, 0, 10, 10), QRect(3, 2, 200, 40), QRect(1, 1, 1, 1), QRect(0, 0, 1, 6),
        QRect(2, 3, 7, 3), QRect(0, 0, 11, 9), QRect(0, 0, 37, 5), QRect(1, 4, 30, 12)};
    for (const Case& c : cases) {
        const CM_Color colour = MakeColour(m_style, c.type, c.markers);
        const CM_StylizedColor lookup {&colour, m_style};
        // The linearOnly flag makes a radial colour come out linear, so the reference draws
        // radially only when the flag is off. The case "radial drawn linear" has the flag on.
        const bool radial = c.type == CM_Color::kRadialGradient && !c.linearOnly;
        for (const QRect& rect : rects) {
            SCOPED_TRACE(testing::Message()
                << c.name << " " << rect.x() << "," << rect.y() << " " << rect.width() << "x" << rect.height());
            EXPECT_TRUE(
                SamePixels(Draw([&](QPainter& p) { CUI_DrawHelperQt::DrawColorRect(rect, p, lookup, c.linearOnly); }),
                    Draw([&](QPainter& p) { cmtest::ReferenceGradient(rect, p, colour, m_style, radial); })));
        }
    }
}

TEST_F(DrawHelperQt, RadialGradientIsRedAtTheCentreAndBlueInTheCorners)
{
    const CM_Color colour = MakeColour(
        m_style, CM_Color::kRadialGradient, {{0.0, CM_Rgba(255, 0, 0, 255)}, {1.0, CM_Rgba(0, 0, 255, 255)}});
    const QRect rect(0, 0, 20, 20);
    const QImage image = Draw([&](QPainter& p) {
        CUI_DrawHelperQt::DrawColorRect(rect, p, {&colour, m_style}, false);
    });
    EXPECT_EQ(image.pixel(10, 10), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 255));
    // The other corners lie at 0.9 of the radius.
    for (const QPoint& corner : {QPoint(19, 0), QPoint(0, 19), QPoint(19, 19)}) {
        // Measured from (10, 10), the corner (19, 19) is about 12.7 away and (0, 0), where the
        // gradient ends, about 14.1, which gives 0.9. Red there is 255 * 0.1 = 25.5 and blue 255 *
        // 0.9 = 229.5, hence the limits 26 and 229. The other two corners lie slightly further
        // out, at about 0.95.
        EXPECT_LE(qRed(image.pixel(corner)), 26);
        EXPECT_GE(qBlue(image.pixel(corner)), 229);
    }
}

TEST_F(DrawHelperQt, SolidColourObjectDrawsAsSolidSwatchWhateverTheLinearFlag)
{
    const CM_Color colour = MakeColour(m_style, CM_Color::kSolid, {{0.0, CM_Rgba(30, 60, 90, 100)}});
    const QRect rect(1, 2, 12, 9);
    const QImage expected = Draw([&](QPainter& p) { cmtest::ReferenceSolid(rect, p, CM_Rgba(30, 60, 90, 100)); });
    // One expected image serves both values, since the flag must not change a solid.
    for (const bool linearOnly : {false, true})
        EXPECT_TRUE(SamePixels(Draw([&](QPainter& p) {
            CUI_DrawHelperQt::DrawColorRect(rect, p, {&colour, m_style}, linearOnly);
        }),
            expected));
}

TEST_F(DrawHelperQt, NothingIsDrawnForAnEmptyRectangleOrAnEmptyLookup)
{
    const CM_Color colour = MakeColour(m_style, CM_Color::kLinearGradient, {{0.0, CM_Rgba(1, 2, 3, 255)}});
    const QImage untouched = Draw([](QPainter&) {});
    // These have no width, no height, and a second corner that lies before the first, which makes
    // the width 2 - 6 + 1 = -3.
    const QRect empties[] = {QRect(2, 2, 0, 5), QRect(2, 2, 5, 0), QRect(QPoint(6, 6), QPoint(2, 2))};
    for (const QRect& rect : empties) {
        EXPECT_TRUE(SamePixels(Draw([&](QPainter& p) {
            CUI_DrawHelperQt::DrawSolidColorRect(rect, p, CM_Rgba(1, 2, 3, 255));
            CUI_DrawHelperQt::DrawColorRect(rect, p, {&colour, m_style}, false);
        }),
            untouched));
    }
    // A default-made lookup names no colour, so even a valid rectangle must stay unpainted.
    EXPECT_TRUE(SamePixels(
        Draw([&](QPainter& p) { CUI_DrawHelperQt::DrawColorRect(QRect(0, 0, 8, 8), p, CM_StylizedColor {}, false); }),
        untouched));
}

TEST_F(DrawHelperQt, TextureShowsItsSmallDisplayBitmapScaledIntoTheRectangle)
{
    // Display bitmaps are toolkit pixmaps.
    if (!QCoreApplication::instance()) {
        // QGuiApplication refers to argc and argv for as long as it lives, which is longer than
        // this block, so they are static.
        static int argc = 1;
        static char name[] = "CUI_DrawHelperQtTest";
        static char* argv[] = {name, nullptr};
        new QGuiApplication(argc, argv);
    }
    UT_CacheablePtr<BM_CacheableBitmapBuffer>::s_type = 1;
    // The limit is set for cache type 1, the type chosen just above. The cast is needed because 1
    // << 32 does not fit a 32-bit int; the result is 4294967296.
    UT_SimpleCacheMgr::Instance()->SetMaximumMemoryUsage(1, int64_t(1) << 32);
    auto* bitmap = new BM_PixelMap<BM_PixelRgba32>(4, 4);
    for (unsigned y = 0; y < 4; ++y)
        for (unsigned x = 0; x < 4; ++x)
            bitmap->SetPixelAt(x, y, BM_PixelRgba32 {0, 200, 0, 255});
    const CM_Texture texture(m_style, UT_String(u"grass"), bitmap, true);

    const QRect rect(3, 2, 50, 20);
    const QImage image = Draw([&](QPainter& p) {
        CUI_DrawHelperQt::DrawColorRect(rect, p, {&texture, m_style}, false);
    });
    // The bitmap has one colour throughout, so scaling it from 4 by 4 to 50 by 20 must give that
    // colour everywhere inside. QRect corners are inclusive: bottomRight() is (52, 21), and (53,
    // 22) is already outside.
    for (const QPoint& inside : {rect.topLeft(), rect.center(), rect.bottomRight()})
        EXPECT_EQ(image.pixel(inside), qRgb(0, 200, 0));
    for (const QPoint& outside : {QPoint(2, 2), QPoint(3, 1), rect.bottomRight() + QPoint(1, 1)})
        EXPECT_EQ(image.pixel(outside), kUntouched);
}

} // namespace
