/*
 * Renders text and pen previews into small white images and judges the result by its pixels. For
 * text, Drawn runs one drawing routine into an image with side margins, and InkColumns or an image
 * comparison tells where the ink landed; both overloads of the centred text routine go through the
 * same checks. For pens, Preview draws one style and the test probes single pixels of the middle
 * row. Text widths are measured at run time with the font that is drawn, so the expectations do
 * not depend on fixed glyph sizes.
 */
#include "GUT_DrawText.h"
#include "GUT_PenStyleRender.h"

#include "CPenStyle.h"
#include "GUT_TestSupport.h"
#include "PL_DeviceContext.h"
#include "UT_Rect.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QStyle>

#include <gtest/gtest.h>

namespace {

// The columns of `image` that hold any dark pixel, as [first, last]; -1s
// when none does.
std::pair<int, int> InkColumns(const QImage& image, int from = 0, int to = -1)
{
    // A negative end means up to the last column of the image.
    if (to < 0)
        to = image.width() - 1;
    int first = -1, last = -1;
    for (int x = from; x <= to; ++x)
        for (int y = 0; y < image.height(); ++y)
            if (qGray(image.pixel(x, y)) < 128) {
                // Columns are visited from left to right, so the first hit fixes `first` and later
                // hits move `last`. One dark pixel settles a column.
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    return {first, last};
}

using Draw = std::function<void(QPainter&, const QRect&, const QString&)>;

QImage Drawn(const Draw& draw, int width, const QString& text, const QFont& font)
{
    // The text rectangle starts at column 20, which leaves 20 blank columns on either side where
    // ink that leaves the rectangle shows up.
    QImage image(width + 40, 30, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    draw(painter, QRect(20, 0, width, 30), text);
    return image;
}

} // namespace

TEST(GUTDrawText, TextThatFitsIsCentredAndTextOnePixelWiderEndsInAnEllipsis)
{
    TestApp();
    QStyle* style = QApplication::style();
    QFont font(Q("DejaVu Sans"));
    font.setPixelSize(14);
    const QString text = Q("Background level");
    QImage probe(1, 1, QImage::Format_RGB32);
    QPainter measure(&probe);
    measure.setFont(font);
    using Width = std::function<int(const QRect&, const QString&)>;
    const Width painterWidth
        = [&](const QRect& r, const QString& t) { return measure.boundingRect(r, Qt::AlignCenter, t).width(); };
    const Width styleWidth = [&](const QRect& r, const QString& t) {
        return style->itemTextRect(measure.fontMetrics(), r, Qt::AlignCenter, true, t).width();
    };
    const struct
    {
        Draw draw;
        Width width;
    } variants[] = {
        {[](QPainter& p, const QRect& r, const QString& t) { GUT_DrawText::DrawCenteredTextWithElipsis(p, r, t); },
            painterWidth},
        {[style](QPainter& p, const QRect& r, const QString& t) {
             QPalette palette;
             palette.setColor(QPalette::WindowText, Qt::black);
             GUT_DrawText::DrawCenteredTextWithElipsis(*style, p, r, palette, true, t);
         },
            styleWidth},
    };
    for (const auto& v : variants) {
        // The narrowest rectangle the text fits, measured as the drawing
        // measures it.
        int fit = v.width(QRect(0, 0, 1000, 30), text) - 3;
        // The search starts 3 below the width measured in a roomy rectangle and climbs. For a
        // width of 120 it tries 117 first and stops at the first width that holds the text as
        // measured in that very width.
        while (v.width(QRect(20, 0, fit, 30), text) > fit)
            ++fit;
        const int dotsWidth = v.width(QRect(20, 0, fit, 30), Q("..."));

        const QImage wider = Drawn(v.draw, fit + 40, text, font);
        const auto centred = InkColumns(wider);
        // Compares the left gap with the right gap; the rectangle ends at 20 + fit + 40. Space
        // around the glyphs and rounding can make the two differ slightly.
        EXPECT_NEAR(centred.first - 20, 20 + fit + 40 - centred.second, 3);
        const QImage fits = Drawn(v.draw, fit, text, font);
        const QImage dotsOnly
            = Drawn([&](QPainter& p, const QRect& r,
                        const QString&) { p.drawText(r, Qt::AlignRight | Qt::AlignVCenter, Q("...")); },
                fit - 1, text, font);
        // The last dotsWidth columns of the narrower rectangle. With fit 120 and dotsWidth 12 it
        // covers columns 127 to 138.
        const QRect dots(20 + fit - 1 - dotsWidth, 0, dotsWidth, 30);
        const QImage centredText = Drawn(
            [](QPainter& p, const QRect& r, const QString& t) { p.drawText(r, Qt::AlignCenter, t); }, fit, text, font);
        EXPECT_EQ(fits, centredText);

        // One pixel too narrow: from the left edge, cut before the dots.
        const QImage cut = Drawn(v.draw, fit - 1, text, font);
        // A letter reaching into the space of the dots would make the two copies differ.
        EXPECT_EQ(cut.copy(dots), dotsOnly.copy(dots));
        EXPECT_LE(InkColumns(cut).first, InkColumns(fits).first);
        // The narrower rectangle ends just before column 19 + fit. That one column may catch
        // spill, but nothing dark may lie beyond it.
        EXPECT_EQ(InkColumns(cut, 20 + fit, cut.width() - 1).first, -1);

        const QImage empty = Drawn(v.draw, fit, QString(), font);
        EXPECT_EQ(InkColumns(empty).first, -1);
    }
}

namespace {

// The 100 x 100 rectangle lands at pixel (10, 10), so 10 white pixels remain on each side and row
// 60 crosses the middle of the discs.
QImage Preview(uint32_t maxSize, uint32_t minSize, bool pressure, unsigned long outer, unsigned long inner)
{
    CPenStyle style;
    style.m_maxSize = maxSize;
    style.m_minSize = minSize;
    style.m_usePressure = pressure;
    QImage image(120, 120, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    PL_DeviceContext context(&painter);
    context.SetOrigin(UT_Point(10, 10));
    UT_Rect rect(0, 0, 100, 100);
    GUT_PenStyleRender(style).DrawInEditor(context, rect, outer, inner);
    return image;
}

bool Near(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) < 40 && std::abs(qGreen(a) - qGreen(b)) < 40
        && std::abs(qBlue(a) - qBlue(b)) < 40;
}

} // namespace

TEST(GUTPenStyleRender, DiscsCoverTheirSizesInPerCentOfTheRectangle)
{
    TestApp();
    // These values hold red in the lowest byte, while QRgb holds blue there, so the outer colour
    // is expected back as qRgb(255, 0, 0).
    const unsigned long red = 0x0000FF, blue = 0xFF0000;
    const QRgb white = qRgb(255, 255, 255);
    const struct
    {
        uint32_t maxSize, minSize;
        bool pressure;
        // An inset is (100 - size) / 2: size 60 gives 20, and size 25 gives 37.5, written as 38.
        // An inner inset of 50 stands for no inner disc.
        int outerInset, innerInset; // from each side of the 100 x 100 rectangle
    } cases[] = {
        {200, 50, true, 0, 38}, // scaled to 100 and 25
        {2, 0, true, 46, 50}, // at least 8; nothing inside
        {60, 10, false, 20, 20}, // without pressure both at the maximum
        {60, 10, true, 20, 45},
        {0, 500, true, 46, 0}, // no width to scale by: the inner disc fills
        {40, 80, true, 30, 10},
    };
    for (const auto& c : cases) {
        const QImage image = Preview(c.maxSize, c.minSize, c.pressure, red, blue);
        // The middle row, 2 pixels inside or outside an inset.
        auto inside = [&](int inset) { return image.pixel(10 + inset + 2, 60); };
        auto outside = [&](int inset) { return image.pixel(10 + inset - 2, 60); };
        const std::string what = std::to_string(c.maxSize) + "/" + std::to_string(c.minSize);
        // The smaller inset belongs to the larger disc, which may be the inner one, as with 40/80.
        // For inset 0 the probe reads column 8, in the margin.
        EXPECT_EQ(outside(std::min(c.outerInset, c.innerInset)), white) << what;
        if (c.innerInset < 50)
            EXPECT_TRUE(Near(inside(c.innerInset), qRgb(0, 0, 255))) << what;
        else
            EXPECT_TRUE(Near(image.pixel(60, 60), qRgb(255, 0, 0))) << what;
        // Both probes must fall on the ring between the discs. Insets 20 and 45 are probed at
        // columns 32 and 53; with 46 and 50 both probes would meet at column 58, so the ring is
        // left out.
        if (c.outerInset + 4 < c.innerInset) {
            EXPECT_TRUE(Near(inside(c.outerInset), qRgb(255, 0, 0))) << what;
            EXPECT_TRUE(Near(outside(c.innerInset), qRgb(255, 0, 0))) << what;
        }
    }
}
