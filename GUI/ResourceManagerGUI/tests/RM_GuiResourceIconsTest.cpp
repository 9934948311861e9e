/*
 * Checks how image files, SVG drawings and the theme become icons, cursors and style sheets. The
 * tests write pictures into a temporary resource tree, load them through RM_GuiResource or
 * RM_CursorManager, and compare sizes and single pixels for the icon modes and states. Where the
 * icon size matters, the theme settings are loaded first, since they determine it. Icons that are
 * built late are compared with those the direct loaders give. The last test follows image tags in
 * a style sheet through the current skin and locale.
 */
#include "PR_Preferences.h"
#include "PR_PrefsGUI.h"
#include "RM_CursorManager.h"
#include "RM_GuiResource.h"
#include "RM_RenderResource.h"
#include "RM_TestSupport.h"
#include "UT_SkinsManager.h"

#include <QPainter>
#include <QWidget>

#include <string>
#include <vector>

namespace {

using Icons = rmtest::ResourceTree;

// Collects the widths offered for a mode and state in ascending order, since the order of
// availableSizes is not something a comparison should rest on.
QList<int> Widths(const QIcon& icon, QIcon::Mode mode, QIcon::State state)
{
    QList<int> widths;
    for (const QSize& size : icon.availableSizes(mode, state))
        widths.push_back(size.width());
    std::sort(widths.begin(), widths.end());
    return widths;
}

TEST_F(Icons, ImageOfTheIconSizeTakesItsSmallCompanion)
{
    PR_PrefsGUI::GetInstance()->LoadThemeSettings(); // icon size 48
    WriteImage(QStringLiteral("tool.png"), 48);
    WriteImage(QStringLiteral("tool.small.png"), 24);
    WriteImage(QStringLiteral("other.png"), 32);
    WriteImage(QStringLiteral("other.small.png"), 16);
    // The small companion is taken only when the main image has the current icon size. At 48,
    // tool.png brings in its 24 pixel file, while other.png has 32 and stays alone although
    // other.small.png exists.
    const QIcon tool = RM_GuiResource::RM_LoadFadeWhiteIconSet(UT_String(u"tool.png"), 0u);
    EXPECT_EQ(Widths(tool, QIcon::Normal, QIcon::Off), (QList<int> {24, 48}));
    const QIcon other = RM_GuiResource::RM_LoadFadeWhiteIconSet(UT_String(u"other.png"), 0u);
    EXPECT_EQ(Widths(other, QIcon::Normal, QIcon::Off), (QList<int> {32}));
    // A toggle icon made from one file fills both states, and the companion is found for both.
    const QIcon toggle = RM_GuiResource::RM_LoadFadeToggleWhiteIconSet(UT_String(u"tool.png"), 0u);
    EXPECT_EQ(Widths(toggle, QIcon::Normal, QIcon::On), (QList<int> {24, 48}));
    EXPECT_EQ(Widths(toggle, QIcon::Normal, QIcon::Off), (QList<int> {24, 48}));
}

TEST_F(Icons, ModesAreFadedUnchangedAndEmpty)
{
    WriteImage(QStringLiteral("grey.png"), 32, QColor(0x20, 0x20, 0x20));
    const QIcon icon = RM_GuiResource::RM_LoadFadeWhiteIconSet(UT_String(u"grey.png"), 0u);
    const QImage active = icon.pixmap(QSize(32, 32), QIcon::Active).toImage();
    const QImage normal = icon.pixmap(QSize(32, 32), QIcon::Normal).toImage();
    const QImage disabled = icon.pixmap(QSize(32, 32), QIcon::Disabled).toImage();
    EXPECT_EQ(QColor(active.pixel(5, 5)), QColor(0x20, 0x20, 0x20));
    const QColor faded = normal.pixelColor(5, 5);
    // The expected colour comes from running the fade on a plain image of the same grey, so the
    // test does not depend on the exact formula.
    QImage expected(32, 32, QImage::Format_ARGB32);
    expected.fill(QColor(0x20, 0x20, 0x20));
    RM_RenderResource::RM_FadeWhiteImage(expected, RM_RenderResource::RM_Fade(1), 0u);
    // Without this check the comparison below would also pass if the fade changed nothing.
    EXPECT_NE(faded, QColor(0x20, 0x20, 0x20));
    EXPECT_EQ(faded, expected.pixelColor(5, 5));
    // For an image file the disabled picture is fully transparent, unlike that of a drawing, which
    // stays visible.
    EXPECT_EQ(qAlpha(disabled.pixel(5, 5)), 0);
}

TEST_F(Icons, MissingImagesGiveEmptyIcons)
{
    WriteImage(QStringLiteral("a.png"), 24);
    // One missing file of a pair empties the whole icon; the half that could be loaded is not
    // used.
    EXPECT_TRUE(RM_GuiResource::RM_LoadFadeWhiteIconSet(UT_String(u"none.png"), 0u).isNull());
    EXPECT_TRUE(
        RM_GuiResource::RM_LoadFadeToggleWhiteIconSet(UT_String(u"a.png"), UT_String(u"none.png"), 0u).isNull());
    const QIcon pair = RM_GuiResource::RM_LoadFadeToggleWhiteIconSet(UT_String(u"a.png"), UT_String(u"a.png"), 0u);
    EXPECT_EQ(Widths(pair, QIcon::Normal, QIcon::On), (QList<int> {24}));
}

// A flat square drawing of one colour on a 24 x 24 grid.
QByteArray Drawing(const char* colour)
{
    return QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\">"
                      "<rect x=\"0\" y=\"0\" width=\"24\" height=\"24\" fill=\"")
        + colour + "\"/></svg>";
}

// Samples the middle pixel, for example (12, 12) at size 24, which lies well away from edges where
// scaling may blend colours.
QColor Centre(const QIcon& icon, int size, QIcon::Mode mode, QIcon::State state)
{
    const QImage image = icon.pixmap(QSize(size, size), mode, state).toImage();
    return image.pixelColor(size / 2, size / 2);
}

TEST_F(Icons, DrawingIsRenderedAtEverySizeInItsOwnColours)
{
    PR_PrefsGUI::GetInstance()->LoadThemeSettings(); // icon size 48
    Write(QStringLiteral("icons/brushTool.svg"), Drawing("#ef7d22"));
    Write(QStringLiteral("icons/brushTool.small.svg"), Drawing("#102030"));
    const QIcon icon = RM_GuiResource::RM_LoadFadeWhiteIconSet(UT_String(u"icons/brushTool.svg"), 0u);
    ASSERT_FALSE(icon.isNull());
    // A drawing yields three sizes from two files: 32 and 48 from the main one and 24 from the
    // small one.
    EXPECT_EQ(Widths(icon, QIcon::Normal, QIcon::Off), (QList<int> {24, 32, 48}));
    // Unlike the grey image above, a drawing keeps its colour in normal mode and is not faded.
    EXPECT_EQ(Centre(icon, 48, QIcon::Normal, QIcon::Off), QColor(0xef, 0x7d, 0x22));
    EXPECT_EQ(Centre(icon, 32, QIcon::Active, QIcon::Off), QColor(0xef, 0x7d, 0x22));
    // The small size comes from the ".small" drawing.
    EXPECT_EQ(Centre(icon, 24, QIcon::Normal, QIcon::Off), QColor(0x10, 0x20, 0x30));
    // A disabled command stays visible, faded.
    const QColor disabled = Centre(icon, 32, QIcon::Disabled, QIcon::Off);
    EXPECT_EQ(disabled.alpha(), 255);
    EXPECT_NE(disabled, QColor(0xef, 0x7d, 0x22));
    // An icon that cannot be checked offers no sizes for the On state.
    EXPECT_TRUE(icon.availableSizes(QIcon::Normal, QIcon::On).isEmpty());
}

TEST_F(Icons, CheckableDrawingHasBothStates)
{
    Write(QStringLiteral("icons/on.svg"), Drawing("#00ff00"));
    Write(QStringLiteral("icons/off.svg"), Drawing("#0000ff"));
    const QIcon pair
        = RM_GuiResource::RM_LoadFadeToggleWhiteIconSet(UT_String(u"icons/off.svg"), UT_String(u"icons/on.svg"), 0u);
    // The off drawing is the first argument and the on drawing the second; two clearly different
    // colours would reveal a swap.
    EXPECT_EQ(Centre(pair, 32, QIcon::Normal, QIcon::Off), QColor(0, 0, 0xff));
    EXPECT_EQ(Centre(pair, 32, QIcon::Normal, QIcon::On), QColor(0, 0xff, 0));
    // A single drawing still fills both states, so a checkable action never lacks a picture for
    // one of them.
    const QIcon single = RM_GuiResource::RM_LoadFadeToggleWhiteIconSet(UT_String(u"icons/off.svg"), 0u);
    EXPECT_FALSE(single.availableSizes(QIcon::Normal, QIcon::On).isEmpty());
    EXPECT_FALSE(single.availableSizes(QIcon::Normal, QIcon::Off).isEmpty());
}

TEST_F(Icons, MissingOrBrokenDrawingsGiveEmptyIcons)
{
    Write(QStringLiteral("icons/good.svg"), Drawing("#000000"));
    Write(QStringLiteral("icons/broken.svg"), "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect");
    Write(QStringLiteral("icons/notsvg.svg"), "\x89PNG\r\n");
    // Covers a file that is not there, XML that breaks off inside a tag, and bytes that are not
    // XML at all. Each gives a null icon from both loaders instead of an error.
    for (const char16_t* name : {u"icons/none.svg", u"icons/broken.svg", u"icons/notsvg.svg"}) {
        EXPECT_TRUE(RM_GuiResource::RM_LoadFadeWhiteIconSet(UT_String(name), 0u).isNull());
        EXPECT_TRUE(RM_GuiResource::RM_LoadFadeToggleWhiteIconSet(UT_String(name), 0u).isNull());
    }
    EXPECT_TRUE(
        RM_GuiResource::RM_LoadFadeToggleWhiteIconSet(UT_String(u"icons/good.svg"), UT_String(u"icons/none.svg"), 0u)
            .isNull());
}

// An action's icon reads the theme when it is first used, and then answers
// as the set the loaders give, at every size, mode, state and pixel ratio.
TEST_F(Icons, ActionIconIsBuiltAtFirstUseAsTheLoadersBuildIt)
{
    PR_PrefsGUI::GetInstance()->LoadThemeSettings(); // icon size 48
    struct Case
    {
        const char16_t *name, *toggled;
        bool checkable;
    };
    // An empty second name means that no separate picture for the checked state is given. The row
    // with the missing file has to stay last, because the null check in the loop below finds it by
    // its position.
    const Case cases[] = {
        {u"icons/plain.svg", u"", false},
        {u"icons/off.svg", u"icons/on.svg", true},
        {u"icons/off.svg", u"", true},
        {u"tool.png", u"", false},
        {u"tool.png", u"", true},
        {u"tool.png", u"tool.png", true},
        {u"none.png", u"", false},
    };
    // The icons are requested before their files exist. If they were read at this point they would
    // all come out null, so the later matches show that reading waits until first use.
    std::vector<QIcon> lazy;
    for (const Case& c : cases)
        lazy.push_back(RM_GuiResource::RM_LoadActionIcon(UT_String(c.name), UT_String(c.toggled), c.checkable, 0u));
    Write(QStringLiteral("icons/plain.svg"), Drawing("#ef7d22"));
    Write(QStringLiteral("icons/plain.small.svg"), Drawing("#102030"));
    Write(QStringLiteral("icons/on.svg"), Drawing("#00ff00"));
    Write(QStringLiteral("icons/off.svg"), Drawing("#0000ff"));
    WriteImage(QStringLiteral("tool.png"), 48, QColor(0x20, 0x40, 0x60));
    WriteImage(QStringLiteral("tool.small.png"), 24, QColor(0x60, 0x40, 0x20));

    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const UT_String name(c.name), toggled(c.toggled);
        // Chooses the direct loader that corresponds to the flags: not checkable, checkable with
        // one file, or checkable with two. It runs after the files are written and gives the
        // reference for this row.
        const QIcon built = !c.checkable ? RM_GuiResource::RM_LoadFadeWhiteIconSet(name, 0u)
            : toggled.empty()            ? RM_GuiResource::RM_LoadFadeToggleWhiteIconSet(name, 0u)
                                         : RM_GuiResource::RM_LoadFadeToggleWhiteIconSet(name, toggled, 0u);
        const QIcon& icon = lazy[i];
        const std::string what = name.utf8() + " " + toggled.utf8() + (c.checkable ? " checkable" : "");
        ASSERT_EQ(icon.isNull(), built.isNull()) << what;
        // True for the last row alone. This keeps two null icons from passing as a match in the
        // other rows.
        EXPECT_EQ(icon.isNull(), i + 1 == std::size(cases)) << what;
        for (const QIcon::State state : {QIcon::Off, QIcon::On}) {
            for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Active, QIcon::Disabled, QIcon::Selected}) {
                EXPECT_EQ(icon.availableSizes(mode, state), built.availableSizes(mode, state)) << what;
                // Besides the stored sizes 24, 32 and 48, this asks for one below them, one
                // between them and one above them, where the engine has to choose or scale.
                for (const int size : {16, 24, 30, 32, 48, 64}) {
                    const QSize asked(size, size);
                    EXPECT_EQ(icon.actualSize(asked, mode, state), built.actualSize(asked, mode, state)) << what;
                    for (const qreal ratio : {1.0, 2.0}) {
                        // The pixel ratio is passed on its own, so at ratio 2 a 24 pixel request
                        // may be answered with a 48 pixel picture that still counts as 24 wide.
                        const QPixmap pixmap = icon.pixmap(asked, ratio, mode, state);
                        const QPixmap expected = built.pixmap(asked, ratio, mode, state);
                        EXPECT_EQ(pixmap.devicePixelRatio(), expected.devicePixelRatio()) << what << " " << size;
                        EXPECT_EQ(pixmap.toImage(), expected.toImage()) << what << " " << size << " " << ratio;
                    }
                    // Painted on a screen of two device pixels per pixel.
                    QImage painted(2 * size, 2 * size, QImage::Format_ARGB32_Premultiplied);
                    QImage expected = painted;
                    // Both images must be cleared, since a new QImage holds undefined pixels and
                    // the comparison covers the whole area. With a ratio of 2 the rectangle is in
                    // logical units: at size 24 it spans the full 48 device pixels.
                    for (QImage* image : {&painted, &expected}) {
                        image->setDevicePixelRatio(2.0);
                        image->fill(Qt::transparent);
                        // The painter lives for one pass of the loop, so it has finished with its
                        // image before the two are compared.
                        QPainter painter(image);
                        (image == &painted ? icon : built)
                            .paint(&painter, QRect(0, 0, size, size), Qt::AlignCenter, mode, state);
                    }
                    EXPECT_EQ(painted, expected) << what << " " << size;
                }
            }
        }
    }
}

TEST_F(Icons, CursorsFromTheTable)
{
    WriteImage(QStringLiteral("cursors/macos/select.png"), 16);
    RM_CursorManager* manager = RM_CursorManager::GetInstance();
    EXPECT_EQ(RM_CursorManagerInterface::m_instance, manager);
    QWidget widget;
    // The I-beam marks "unchanged": the numbers 0, 10 and 69 must leave the widget's cursor as it
    // was, and any change would show in its shape.
    widget.setCursor(Qt::IBeamCursor);
    manager->ChangeCursor(RM_CursorManagerInterface::Cursor(0), &widget);
    manager->ChangeCursor(RM_CursorManagerInterface::Cursor(10), &widget);
    manager->ChangeCursor(RM_CursorManagerInterface::Cursor(69), &widget);
    EXPECT_EQ(widget.cursor().shape(), Qt::IBeamCursor);
    // Number 68 maps to a standard Qt shape and needs no image file.
    manager->ChangeCursor(RM_CursorManagerInterface::Cursor(68), &widget);
    EXPECT_EQ(widget.cursor().shape(), Qt::PointingHandCursor);
    manager->ChangeCursor(RM_CursorManagerInterface::Cursor(2), &widget);
    // Number 2 is made from the image written above, as its width of 16 shows, with the hot spot
    // at (1, 1).
    EXPECT_EQ(widget.cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(widget.cursor().hotSpot(), QPoint(1, 1));
    EXPECT_EQ(widget.cursor().pixmap().width(), 16);
    // A missing image still gives a cursor, from an empty picture.
    manager->ChangeCursor(RM_CursorManagerInterface::Cursor(3), &widget);
    EXPECT_TRUE(widget.cursor().pixmap().isNull());
    // A null widget is accepted; the test just needs this call to return.
    manager->ChangeCursor(RM_CursorManagerInterface::Cursor(2), nullptr);
}

TEST_F(Icons, StyleSheetImageTagsResolveThroughTheSkin)
{
    // Maps the locale "en" to the folder English.lproj inside the skin, which is where a.png goes;
    // b.png is put in the skin's own folder.
    WriteSkin(QStringLiteral("Classic.skin"), {{"en", "English.lproj"}});
    WriteImage(QStringLiteral("Styles/Classic.skin/English.lproj/a.png"), 2);
    WriteImage(QStringLiteral("Styles/Classic.skin/b.png"), 2);
    UT_SkinsManager::GetInstance()->GetLocalizedSkins();
    UT_SkinsManager::GetInstance()->SetCurrentLocale(UT_String(u"Classic.skin"), UT_String(u"en"));
    PR_PrefsGUI::GetInstance()->LoadThemeSettings();
    // There is no qstyle.qss yet, so the style is an empty string and not an error.
    EXPECT_TRUE(RM_GuiResource::RM_LoadCurrentStyle().isEmpty());
    Write(QStringLiteral("Styles/qstyle.qss"),
        "A { x: url(<image>a.png</image>); y: url(<image>b.png</image>); } B { z: <image>c.png");
    // The localized folder is searched before the skin's own, which is why a.png and b.png get
    // different paths. The tag around c.png is never closed, so the rest of the text is left as
    // written.
    EXPECT_EQ(RM_GuiResource::RM_LoadCurrentStyle(),
        QStringLiteral("A { x: url(Resources/Styles/Classic.skin/English.lproj/a.png); "
                       "y: url(Resources/Styles/Classic.skin/b.png); } B { z: <image>c.png"));
}

} // namespace
