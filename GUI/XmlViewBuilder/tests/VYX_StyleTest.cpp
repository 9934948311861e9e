/*
 * Loads style files through the factory and checks the resulting styles by their attributes, their
 * metrics and the pixels they draw. A Skin writes small images and a styles.xml into a temporary
 * folder and loads them into the factory's shared cache, from which tests fetch styles by name.
 * The frame pieces have different plain colours, so a pixel tells which piece was drawn there.
 * Because the cache outlives a test, Skin empties it before loading and again when destroyed.
 * EnsureApplication comes first in each test, ahead of painting and widgets.
 */
#include "VYX_Style.h"

#include "VYX_StyleFactory.h"
#include "VYX_TestSupport.h"

#include <QElapsedTimer>
#include <QFrame>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QStringEncoder>
#include <QStyleOptionSlider>

#include <memory>

#include <gtest/gtest.h>

using vyx::test::BuiltView;
using vyx::test::WritePng;

namespace {
// A skin folder with "styles.xml" and the images its styles name.
struct Skin
{
    pellar::test::TestTempDir folder;
    QString styles;

    // Saving an image creates no folders, so img is made first, and the images exist before
    // loadStyles runs because kStyles names them.
    explicit Skin(const QByteArray& xml)
    {
        QDir(vyx::test::ToQString(folder.path())).mkpath(QStringLiteral("img"));
        const auto img = folder.path() / "img";
        WritePng(img, QStringLiteral("tl.png"), 8, 8, Qt::red);
        WritePng(img, QStringLiteral("tr.png"), 8, 8, Qt::green);
        WritePng(img, QStringLiteral("bl.png"), 8, 8, Qt::blue);
        WritePng(img, QStringLiteral("br.png"), 8, 8, Qt::yellow);
        WritePng(img, QStringLiteral("t.png"), 1, 1, Qt::cyan);
        WritePng(img, QStringLiteral("b.png"), 1, 1, Qt::magenta);
        WritePng(img, QStringLiteral("l.png"), 1, 1, Qt::darkRed);
        WritePng(img, QStringLiteral("r.png"), 1, 1, Qt::darkGreen);
        WritePng(img, QStringLiteral("corner7.png"), 7, 7, Qt::gray);
        WritePng(img, QStringLiteral("handle.png"), 10, 6, Qt::red);
        WritePng(img, QStringLiteral("up.png"), 6, 4, Qt::black);
        WritePng(img, QStringLiteral("down.png"), 6, 4, Qt::white);
        styles = vyx::test::WriteFile(folder.path(), QStringLiteral("styles.xml"), xml);
        VYX_StyleFactory::Reset();
        const QString before = QDir::currentPath();
        loaded = VYX_StyleFactory::loadStyles(styles);
        // Relative image paths have to be resolved without moving the current directory, which the
        // whole process shares.
        EXPECT_EQ(QDir::currentPath(), before);
    }
    ~Skin() { VYX_StyleFactory::Reset(); }
    bool loaded = false;
};

// Button and BUTTON differ only in case, to test which definition a lookup gives; the nameless
// style and the element called other test what is passed over. With 8-pixel corners and 1-pixel
// edges the smallest frame is 8 + 1 + 8 = 17 pixels each way.
const QByteArray kStyles = R"(<styles>
  <!-- frames -->
  <style name="Button" top_left="img/tl.png" top="img/t.png" top_right="img/tr.png" left="img/l.png"
         right="img/r.png" bottom_left="img/bl.png" bottom="img/b.png" bottom_right="img/br.png"
         fill_color="#808080" offset="3" cellBkgImg="img/tl.png" backgroundMargin="4"/>
  <style name="BUTTON" fill_color="#ff0000"/>
  <style fill_color="#00ff00"/>
  <other name="x"/>
  <style name="solid" fill_color="#204060"/>
  <style name="seven" top_left="img/corner7.png" top="img/corner7.png" left="img/corner7.png"/>
  <style name="slider" handle="img/handle.png"/>
  <style name="bar" top_left="img/tl.png" top="img/t.png" top_right="img/tr.png" left="img/l.png"
         right="img/r.png" bottom_left="img/bl.png" bottom="img/b.png" bottom_right="img/br.png"
         up="img/up.png" down="img/down.png" offset="3"/>
  <style name="alt" fill_color="#010101" fill_color_alt="#020202" text_color_alt="#030303"/>
</styles>)";

// The caller owns what getStyle returns. Tests that hand a style to a widget call getStyle
// directly and parent it instead, since two owners would delete it twice.
std::unique_ptr<VYX_Style> Style(const char* name)
{
    return std::unique_ptr<VYX_Style>(VYX_StyleFactory::getStyle(QString::fromLatin1(name)));
}

// Draws over white without a widget, so a pixel the style leaves bare stays white. Passing false
// picks fill_color, not fill_color_alt.
QImage Frame(const VYX_Style& style, QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    style.drawFrame(&painter, QRect(QPoint(0, 0), size), style.fillColor(false));
    return image;
}

QImage Render(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    widget.render(&image);
    return image;
}
} // namespace

TEST(Style, StylesFileGivesCopiesWithFreeAndImageAttributes)
{
    vyx::test::EnsureApplication();
    Skin skin(kStyles);
    ASSERT_TRUE(skin.loaded);
    auto button = Style("Button");
    auto lower = Style("button");
    ASSERT_TRUE(button && lower);
    EXPECT_NE(button.get(), lower.get());
    // The first definition of a name wins.
    EXPECT_EQ(lower->fillColor(false), QColor(0x80, 0x80, 0x80));
    // A name on another element doesn't make it a style, and an empty name doesn't find the style
    // that lacks one.
    EXPECT_EQ(Style("x"), nullptr);
    EXPECT_EQ(VYX_StyleFactory::getStyle(QString()), nullptr);

    EXPECT_EQ(button->attribute(QStringLiteral("missing"), QStringLiteral("7")), QStringLiteral("7"));
    EXPECT_EQ(button->attribute(QStringLiteral("fill_color"), QString()), QStringLiteral("#808080"));
    EXPECT_EQ(button->attribute(QStringLiteral("backgroundMargin"), QString()), QStringLiteral("4"));
    EXPECT_EQ(button->offset(), 3);
    ASSERT_TRUE(button->imageAttribute(QStringLiteral("cellBkgImg")));
    EXPECT_EQ(button->imageAttribute(QStringLiteral("cellBkgImg"))->size(), QSize(8, 8));
    // An attribute held as an image is not offered as text, so the fallback comes back.
    EXPECT_EQ(button->attribute(QStringLiteral("cellBkgImg"), QStringLiteral("none")), QStringLiteral("none"));
    EXPECT_EQ(button->minWidth(true), 17);
    EXPECT_EQ(button->minHeight(false), 17);
    // The margin is 0 although offset is 3 and backgroundMargin is 4: the three values are
    // separate.
    EXPECT_EQ(button->margin(), 0);

    // Copies are independent of the cache and of each other.
    VYX_StyleFactory::Reset();
    EXPECT_EQ(button->imageAttribute(QStringLiteral("cellBkgImg"))->width(), 8);

    EXPECT_TRUE(VYX_StyleFactory::loadStyles(skin.styles));
    auto alt = Style("alt");
    auto solid = Style("solid");
    ASSERT_TRUE(alt && solid);
    EXPECT_EQ(solid->textColor(false), QColor(Qt::black));
    // Without fill_color_alt the alternate fill falls back to fill_color. Text is black unless a
    // colour is given for the state asked for.
    EXPECT_EQ(solid->fillColor(true), QColor(0x20, 0x40, 0x60));
    EXPECT_EQ(alt->fillColor(true), QColor(2, 2, 2));
    EXPECT_EQ(alt->textColor(true), QColor(3, 3, 3));
    EXPECT_EQ(alt->textColor(false), QColor(Qt::black));
}

TEST(Style, DamagedOrMissingStylesFilesGiveNoStyles)
{
    vyx::test::EnsureApplication();
    // These elements are never closed, so the input tests depth as well as truncation.
    QByteArray deep = "<styles>";
    for (int i = 0; i < 1000; ++i)
        deep += "<a>";
    for (const QByteArray& damaged : {QByteArray("<styles><style name=\"a\""), deep, QByteArray()}) {
        Skin skin(damaged);
        EXPECT_FALSE(skin.loaded);
        EXPECT_EQ(Style("a"), nullptr);
    }
    VYX_StyleFactory::Reset();
    EXPECT_FALSE(VYX_StyleFactory::loadStyles(QStringLiteral("/no/such/styles.xml")));
    // This device can be opened but has no end, so a loader that read until the end of the file
    // would never return.
    EXPECT_FALSE(VYX_StyleFactory::loadStyles(QStringLiteral("/dev/zero")));
    EXPECT_EQ(Style("button"), nullptr);
}

TEST(Style, StylesFilesInUtf16AreReadInEveryForm)
{
    vyx::test::EnsureApplication();
    // The é lies outside ASCII, so the note attribute shows whether characters are really decoded,
    // which the colour alone would not.
    const QString declared = QStringLiteral(
        R"(<?xml version="1.0" encoding="UTF-16"?><styles><style name="a" fill_color="#102030" note="é"/></styles>)");
    const QString plain = QStringLiteral(R"(<styles><style name="a" fill_color="#102030" note="é"/></styles>)");
    struct Utf16Case
    {
        const char* what;
        const QString& text;
        QStringConverter::Encoding encoding;
        bool bom;
    };
    // Without a mark, the byte order has to be found from the bytes themselves: a little-endian
    // file starts with 3C 00, a big-endian one with 00 3C.
    const Utf16Case cases[] {
        {"little-endian with a byte-order mark", plain, QStringConverter::Utf16LE, true},
        {"big-endian with a byte-order mark", plain, QStringConverter::Utf16BE, true},
        {"little-endian with a mark and a declaration", declared, QStringConverter::Utf16LE, true},
        {"big-endian with a mark and a declaration", declared, QStringConverter::Utf16BE, true},
        {"little-endian with only a declaration", declared, QStringConverter::Utf16LE, false},
        {"big-endian with only a declaration", declared, QStringConverter::Utf16BE, false},
    };
    for (const Utf16Case& test : cases) {
        SCOPED_TRACE(test.what);
        QStringEncoder encoder(
            test.encoding, test.bom ? QStringEncoder::Flag::WriteBom : QStringEncoder::Flag::Default);
        Skin skin(encoder.encode(test.text));
        EXPECT_TRUE(skin.loaded);
        auto style = Style("a");
        ASSERT_TRUE(style);
        EXPECT_EQ(style->fillColor(false), QColor(0x10, 0x20, 0x30));
        EXPECT_EQ(style->attribute(QStringLiteral("note"), QString()), QStringLiteral("é"));
    }
}

TEST(Style, AnElementWithHugelyManyAttributesIsRefusedQuickly)
{
    vyx::test::EnsureApplication();
    // The names a0 to a99999 are all different, so the refusal can't be blamed on a duplicate
    // attribute.
    QByteArray xml = R"(<styles><style name="a")";
    for (int i = 0; i < 100000; ++i)
        xml += " a" + QByteArray::number(i) + "=\"x\"";
    xml += "/></styles>";
    QElapsedTimer timer;
    timer.start();
    // Has to be in place before the Skin, as the message is written while the file loads.
    vyx::test::DiagnosticsCatcher diagnostics;
    Skin skin(xml);
    EXPECT_FALSE(skin.loaded);
    EXPECT_EQ(Style("a"), nullptr);
    EXPECT_LT(timer.elapsed(), 5000);
    EXPECT_TRUE(diagnostics.lines().join(QLatin1Char('\n')).contains(QStringLiteral("attributes")))
        << diagnostics.lines().join(QLatin1Char('\n')).toStdString();

    // Real skins stay far below the limit, however many styles they hold.
    QByteArray many = "<styles>";
    // 2000 styles of 4 attributes make 8000 in the file but only 4 per element, so a limit counted
    // over the whole file could refuse it. Finding s1999 shows that loading reached the last
    // style.
    for (int i = 0; i < 2000; ++i)
        many += "<style name=\"s" + QByteArray::number(i) + "\" fill_color=\"#010203\" k1=\"1\" k2=\"2\"/>";
    many += "</styles>";
    Skin big(many);
    EXPECT_TRUE(big.loaded);
    EXPECT_TRUE(Style("s1999"));
}

TEST(Style, EightPieceFrameAroundAFilledCentre)
{
    vyx::test::EnsureApplication();
    Skin skin(kStyles);
    auto style = Style("button");
    ASSERT_TRUE(style);
    // The corners cover x 0 to 7 and 92 to 99, and y 0 to 7 and 32 to 39; two opposite pixels of
    // each are probed, where an error of one pixel shows. At (8, 1) the fill is already expected,
    // as the top edge is one pixel thick though the corners are eight deep.
    const QImage frame = Frame(*style, QSize(100, 40));
    const struct
    {
        int x, y;
        QColor color;
    } pixels[] = {{0, 0, Qt::red}, {7, 7, Qt::red}, {92, 0, Qt::green}, {99, 7, Qt::green}, {0, 32, Qt::blue},
        {7, 39, Qt::blue}, {92, 32, Qt::yellow}, {99, 39, Qt::yellow},
        // The edges stretch between the corners: top over x 8 to 91, left
        // over y 8 to 31.
        {8, 0, Qt::cyan}, {91, 0, Qt::cyan}, {0, 8, Qt::darkRed}, {0, 31, Qt::darkRed}, {99, 8, Qt::darkGreen},
        {99, 31, Qt::darkGreen}, {8, 39, Qt::magenta}, {91, 39, Qt::magenta}, {8, 1, QColor(0x80, 0x80, 0x80)},
        {50, 20, QColor(0x80, 0x80, 0x80)}, {91, 31, QColor(0x80, 0x80, 0x80)}};
    for (const auto& pixel : pixels)
        EXPECT_EQ(frame.pixelColor(pixel.x, pixel.y), pixel.color) << pixel.x << "," << pixel.y;

    auto solid = Style("solid");
    // With no frame images the fill has to reach the borders of the rectangle.
    const QImage filled = Frame(*solid, QSize(10, 6));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 10; ++x)
            ASSERT_EQ(filled.pixelColor(x, y), QColor(0x20, 0x40, 0x60));
}

TEST(Style, SliderHandleFollowsTheValueAndRestsAtTheStartOfAnEmptyRange)
{
    vyx::test::EnsureApplication();
    Skin skin(kStyles);
    QSlider slider(Qt::Horizontal);
    slider.resize(100, 20);
    auto* style = VYX_StyleFactory::getStyle(QStringLiteral("slider"));
    // setStyle doesn't take ownership, so the slider becomes the parent and deletes the style.
    style->setParent(&slider);
    slider.setStyle(style);
    EXPECT_EQ(style->pixelMetric(QStyle::PM_SliderLength, nullptr, &slider), 10);

    // The column in which the handle's rows are checked. It must lie under the handle, so it moves
    // to 95 before value 10 is drawn.
    int handleProbe = 0;
    const auto handleLeft = [&] {
        const QImage image = Render(slider);
        // The 10 x 6 handle's rows are 7 to 12 of the 20-pixel slider.
        EXPECT_NE(image.pixelColor(handleProbe, 6), QColor(Qt::red));
        EXPECT_EQ(image.pixelColor(handleProbe, 7), QColor(Qt::red));
        EXPECT_EQ(image.pixelColor(handleProbe, 12), QColor(Qt::red));
        EXPECT_NE(image.pixelColor(handleProbe, 13), QColor(Qt::red));
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, 9) == QColor(Qt::red))
                return x;
        }
        return -1;
    };
    slider.setRange(0, 10);
    slider.setValue(0);
    EXPECT_EQ(handleLeft(), 0); // centred on start = 5
    slider.setValue(10);
    handleProbe = 95;
    EXPECT_EQ(handleLeft(), 90); // centred on end + 1 = 95
    handleProbe = 0;
    // A single value makes the span 0, so the position can't be worked out as a share of it.
    slider.setRange(4, 4);
    EXPECT_EQ(handleLeft(), 0);
}

TEST(Style, PressedButtonShiftsAndFramesKeepTheirContentsClear)
{
    vyx::test::EnsureApplication();
    Skin skin(kStyles);
    QPushButton button;
    button.resize(40, 20);
    auto* style = VYX_StyleFactory::getStyle(QStringLiteral("button"));
    style->setParent(&button);
    button.setStyle(style);
    EXPECT_EQ(Render(button).pixelColor(0, 0), QColor(Qt::red));
    // When pressed, the red corner leaves (0, 0) but still covers (1, 1), so the shift is at most
    // one pixel each way, not the style's offset of 3.
    button.setDown(true);
    const QImage pressed = Render(button);
    EXPECT_EQ(pressed.pixelColor(1, 1), QColor(Qt::red));
    EXPECT_NE(pressed.pixelColor(0, 0), QColor(Qt::red));

    BuiltView view;
    std::filesystem::copy(skin.folder.path() / "img", view.folder.path() / "img");
    ASSERT_TRUE(view.build(R"(<layout><row><col><frame name="zero" style="seven" margin="0"/></col>
        <col><frame name="styled" style="seven"><layout margin="2"><row><col><text/></col></row></layout></frame>
        </col></row></layout>)"));
    auto* zero = qobject_cast<QFrame*>(view.child("zero"));
    auto* styled = qobject_cast<QFrame*>(view.child("styled"));
    ASSERT_TRUE(zero && styled);
    // A margin of 0 lets the contents reach the frame's edge; styled gives no margin and keeps
    // them 6 pixels away, though its inner layout asks for 2.
    EXPECT_EQ(zero->layout()->contentsMargins(), QMargins(0, 0, 0, 0));
    EXPECT_EQ(styled->layout()->contentsMargins(), QMargins(6, 6, 6, 6));
    EXPECT_EQ(styled->frameStyle(), QFrame::StyledPanel | QFrame::Raised);
    EXPECT_EQ(styled->style()->pixelMetric(QStyle::PM_DefaultFrameWidth), 0);
}

TEST(Style, ScrollBarGrooveAndArrowsKeepToTheStyleMinimumSize)
{
    vyx::test::EnsureApplication();
    Skin skin(kStyles);
    QScrollBar bar(Qt::Vertical);
    auto* style = VYX_StyleFactory::getStyle(QStringLiteral("bar"));
    style->setParent(&bar);
    bar.setStyle(style);
    // Extent: the frame's minimum width, 8 + 1 + 8; the groove is no longer
    // than the frame's minimum height and centred in the 100 pixels.
    EXPECT_EQ(style->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &bar), 17);
    bar.resize(17, 100);
    // initFrom fills just the general fields; the orientation would otherwise stay at its default,
    // horizontal.
    QStyleOptionSlider option;
    option.initFrom(&bar);
    option.orientation = Qt::Vertical;
    // (100 - 17) / 2 is 41 rounded down, so the groove covers y 41 to 57.
    EXPECT_EQ(
        style->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarGroove, &bar), QRect(0, 41, 17, 17));
    // The arrow image is 6 x 4: x is (17 - 6) / 2 = 5, and y is 41 plus the style's offset of 3.
    EXPECT_EQ(
        style->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSubLine, &bar), QRect(5, 44, 6, 4));
    // Counted from the groove's other end: 41 + 17 - 3 - 4 = 51.
    EXPECT_EQ(
        style->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarAddLine, &bar), QRect(5, 51, 6, 4));
    EXPECT_TRUE(style->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, &bar).isEmpty());
    const QImage image = Render(bar);
    // The points lie inside the rectangles above: (7, 45) in the up arrow, (7, 52) in the down
    // arrow and (0, 41) in the groove's top left corner.
    EXPECT_EQ(image.pixelColor(7, 45), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(7, 52), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(0, 41), QColor(Qt::red));
}
