/*
 * Exercises the colour picker from its picture widget up to the whole dialog, using shown windows
 * and synthetic mouse events. The dialog tests first set the resource folder and the user level
 * through scoped helpers, because the view that FinishCreate builds depends on both. Chosen
 * colours are then read back from the sampling widget, the preview and the dialog, and compared
 * with pixels of the same picture. The flying swatch paints from a static transform and opacity,
 * so its test has to leave both at their resting values.
 */
#include "CUI_ApplicationLink.h"
#include "CUI_ColorPickerDlg.h"
#include "CUI_ColorPreview.h"
#include "CUI_ColorPreviewBuilder.h"
#include "CUI_ColorSampling.h"
#include "CUI_ColorSamplingBuilder.h"
#include "CUI_FavoriteColorBuilder.h"
#include "GUT_TestApp.h"
#include "TestTempDir.h"
#include "UT_Config.h"
#include "UT_ConfigKeys.h"
#include "VYX_BuilderFactory.h"

#include <QAbstractButton>
#include <QDomDocument>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QTimeLine>

#include <cmath>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

namespace {

using pellar::test::TestTempDir;

const QString kResources = QStringLiteral(CUI_SOURCE_RESOURCES);

// The user level the picker is opened in.
class LevelLink : public CUI_ApplicationLink
{
public:
    // Creates the application before installing itself, and keeps the link it replaces so that the
    // destructor can put it back. That lets a loop install a new level on each pass.
    explicit LevelLink(int level)
        : m_level(level)
    {
        guttest::Application();
        m_previous = CUI_SetApplicationLink(this);
    }
    ~LevelLink() { CUI_SetApplicationLink(m_previous); }
    void ChangeCurrentColor(const unsigned long&) override { }
    QWidget* GetMainWidget() override { return nullptr; }
    int GetUserLevel() const override { return m_level; }

private:
    int m_level;
    CUI_ApplicationLink* m_previous = nullptr;
};

// Points the program's resources at `folder` for the test's length.
class ResourcesAt
{
public:
    // The environment variable belongs to the whole process, so the old value is saved here and
    // put back by the destructor. Declare this before the dialog that is to read from `folder`.
    explicit ResourcesAt(const QString& folder)
    {
        // Copied into a string at once, because the pointer from getenv may no longer hold after
        // the setenv below.
        if (const char* previous = std::getenv("PELLAR_RESOURCES"))
            m_previous = previous;
        setenv("PELLAR_RESOURCES", folder.toLocal8Bit().constData(), 1);
        // A static initialiser runs once per process, so the builders are registered at the first
        // use and later instances skip the step.
        static const bool registered = [] {
            VYX_BuilderFactory::registerBuilders();
            CUI_ColorSamplingBuilder::registerBuilder();
            CUI_ColorPreviewBuilder::registerBuilder();
            CUI_FavoriteColorBuilder::registerBuilder();
            return true;
        }();
        (void)registered;
    }
    ~ResourcesAt()
    {
        // An empty string means there was no value to return to, so the variable is removed rather
        // than left set to nothing.
        if (m_previous.empty())
            unsetenv("PELLAR_RESOURCES");
        else
            setenv("PELLAR_RESOURCES", m_previous.c_str(), 1);
    }

private:
    std::string m_previous;
};

// Decodes a skin picture without going through the widgets, as the expected side of a comparison.
// A file that does not load gives a null image, which the caller has to check before reading
// pixels.
QImage SkinPicture(const char* name)
{
    return QImage(kResources + QStringLiteral("/Styles/colorPalette/") + QLatin1String(name))
        .convertToFormat(QImage::Format_ARGB32);
}

// Searches the whole child tree by object name. The result is null when the view made no such
// button, a case the broken views depend on.
QAbstractButton* Button(const QWidget& dialog, const char* name)
{
    return dialog.findChild<QAbstractButton*>(QLatin1String(name));
}

// The search goes down a column before it moves right. The wanted colour stands at (2, 0) and (1,
// 2): a search row by row would stop at (2, 0), while this one must answer (1, 2).
TEST(ColorSampling, InitialColourIsTheFirstExactPixelColumnByColumn)
{
    guttest::Application();
    const QRgb wanted = qRgba(17, 34, 51, 255);
    QImage picture(4, 3, QImage::Format_ARGB32);
    picture.fill(qRgba(200, 200, 200, 255));
    picture.setPixel(2, 0, wanted);
    picture.setPixel(1, 2, wanted);
    // Same red, green and blue as the wanted colour, but placed just above it in the same column.
    // A comparison that ignored alpha would stop here instead of at (1, 2).
    picture.setPixel(1, 1, qRgba(17, 34, 51, 128));
    picture.setPixel(3, 0, qRgba(9, 9, 9, 255));
    picture.setPixel(3, 2, qRgba(9, 9, 9, 255));
    const struct
    {
        const char* name;
        QRgb colour;
        QPoint point;
    } cases[] = {
        {"leftmost column wins over topmost row", wanted, {1, 2}},
        {"topmost within the column", qRgba(9, 9, 9, 255), {3, 0}},
        {"half-transparent pixel is another colour", qRgba(17, 34, 51, 128), {1, 1}},
        {"absent colour selects nothing", qRgba(1, 2, 3, 255), {-1, -1}},
        {"same red, green, blue but other alpha", qRgba(200, 200, 200, 0), {-1, -1}},
    };
    for (const auto& c : cases) {
        CUI_ColorSampling sampling(nullptr, "colorSamplingImage");
        sampling.SetColorSamplingImage(picture);
        QSignalSpy selected(&sampling, &CUI_ColorSampling::ColorSelected);
        sampling.SetInitialColor(c.colour);
        EXPECT_EQ(sampling.GetSelectedPoint(), c.point) << c.name;
        // Found or not, the colour handed back is the one asked for.
        EXPECT_EQ(sampling.GetSelectedColor(), c.colour) << c.name;
        // The signal goes with a found pixel: one for a real point, none when the selection stays
        // at (-1, -1).
        EXPECT_EQ(selected.count(), c.point.x() >= 0 ? 1 : 0) << c.name;
    }

    // An empty picture has nothing to select.
    CUI_ColorSampling empty(nullptr, "colorSamplingImage");
    empty.SetColorSamplingImage(QImage());
    empty.SetInitialColor(wanted);
    // Even an explicit position is refused, as a null image has no pixel at (0, 0); the colour
    // asked for before stays the answer.
    empty.SetSelectedColorPos(QPoint(0, 0));
    EXPECT_EQ(empty.GetSelectedPoint(), QPoint(-1, -1));
    EXPECT_EQ(empty.GetSelectedColor(), wanted);
}

TEST(ColorSampling, DraggingFarOutsideKeepsTheNearestEdgePixel)
{
    guttest::Application();
    QImage picture(30, 20, QImage::Format_ARGB32);
    // Red carries the column and green the row, so no two pixels are alike and a wrong point also
    // shows as a wrong colour. Pixel (3, 4) is (24, 48, 77), and the largest values, 29 * 8 = 232
    // and 19 * 12 = 228, still fit a channel.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            picture.setPixel(x, y, qRgb(x * 8, y * 12, 77));
    QWidget window;
    auto* sampling = new CUI_ColorSampling(&window, "colorSamplingImage");
    sampling->SetColorSamplingImage(picture);
    sampling->move(40, 40);
    window.resize(200, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The picture sets the widget's size, so a position in the widget is also a pixel position.
    EXPECT_EQ(sampling->size(), QSize(30, 20));
    EXPECT_EQ(sampling->cursor().shape(), Qt::CrossCursor);
    QSignalSpy selected(sampling, &CUI_ColorSampling::ColorSelected);

    // A move with no button down selects nothing.
    QTest::mouseMove(sampling, QPoint(3, 4));
    EXPECT_EQ(sampling->GetSelectedPoint(), QPoint(-1, -1));
    EXPECT_EQ(selected.count(), 0);

    QTest::mousePress(sampling, Qt::LeftButton, {}, QPoint(3, 4));
    EXPECT_EQ(sampling->GetSelectedPoint(), QPoint(3, 4));
    EXPECT_EQ(sampling->GetSelectedColor(), qRgb(24, 48, 77));
    // Each coordinate is held on its own to 0..29 and 0..19. So (500, 400) becomes (29, 19), while
    // (-150, 7) keeps its row and becomes (0, 7). The second move lands on the same pixel as the
    // first on purpose.
    const struct
    {
        QPoint pointer;
        QPoint pixel;
    } moves[] = {
        {{500, 400}, {29, 19}},
        {{600, 400}, {29, 19}},
        {{-150, 7}, {0, 7}},
        {{12, -90}, {12, 0}},
    };
    // Starts at one because the press above has already sent a signal.
    int expected = 1;
    for (const auto& move : moves) {
        QTest::mouseMove(sampling, move.pointer);
        ++expected;
        EXPECT_EQ(sampling->GetSelectedPoint(), move.pixel) << move.pointer.x() << "," << move.pointer.y();
        EXPECT_EQ(sampling->GetSelectedColor(), picture.pixel(move.pixel));
        // The same pixel again still tells the dialog.
        EXPECT_EQ(selected.count(), expected);
    }
    // The release point counts as a last move: (-5, 300) is held to (0, 19), and the drag is over
    // afterwards.
    QTest::mouseRelease(sampling, Qt::LeftButton, {}, QPoint(-5, 300));
    EXPECT_EQ(sampling->GetSelectedPoint(), QPoint(0, 19));
    EXPECT_FALSE(sampling->IsDragging());
}

// Levels 1 and 2 show the small picture and level 3 the large one. Levels 0 and 4 have no view, so
// the dialog stays without children but still answers with the colour it was given. The expected
// row of pure red is (121 - 1) / 2 = 60 in the small picture and (181 - 1) / 2 = 90 in the large
// one.
TEST(ColorPickerDlg, UserLevelChoosesTheView)
{
    ResourcesAt resources(kResources);
    const QRgb red = qRgb(255, 0, 0);
    const struct
    {
        int level;
        QSize picture;
    } cases[] = {{0, {}}, {1, {244, 121}}, {2, {244, 121}}, {3, {388, 181}}, {4, {}}};
    for (const auto& c : cases) {
        LevelLink link(c.level);
        CUI_ColorPickerDlg picker(nullptr);
        picker.FinishCreate(red);
        EXPECT_EQ(picker.GetSampling() != nullptr, c.picture.isValid()) << "level " << c.level;
        EXPECT_EQ(picker.GetSelectedColor(), red) << "level " << c.level;
        if (!c.picture.isValid()) {
            EXPECT_TRUE(picker.findChildren<QWidget*>().isEmpty()) << "level " << c.level;
            continue;
        }
        EXPECT_EQ(picker.GetSampling()->size(), c.picture);
        // Pure red is in the picture: its first column, half-way down.
        EXPECT_EQ(picker.GetSampling()->GetSelectedPoint(), QPoint(0, (c.picture.height() - 1) / 2));
        ASSERT_NE(picker.GetPreview(), nullptr);
        EXPECT_EQ(picker.GetPreview()->Color(), QColor(255, 0, 0));
    }
}

TEST(ColorPickerDlg, ClickOnThePictureAndOkAnswersThatPixel)
{
    ResourcesAt resources(kResources);
    LevelLink link(1);
    const QImage picture = SkinPicture("colorSampling.png");
    ASSERT_FALSE(picture.isNull());
    // This colour is not in the picture, so the dialog opens with no point selected and must still
    // answer with it when OK comes without a click.
    const QRgb initial = qRgb(0, 129, 199);
    // A click of (-1, -1) stands for no click. Cancel changes the result but not the colour:
    // GetSelectedColor() gives the pixel at (150, 90) even after a rejection, so a caller has to
    // look at result() first.
    const struct
    {
        const char* name;
        const char* button;
        QPoint click;
        int result;
        QRgb answer;
    } cases[] = {
        {"OK after a click", "okButton", {37, 22}, QDialog::Accepted, picture.pixel(37, 22)},
        {"OK at once keeps an absent colour", "okButton", {-1, -1}, QDialog::Accepted, initial},
        {"Cancel", "cancelButton", {150, 90}, QDialog::Rejected, picture.pixel(150, 90)},
    };
    for (const auto& c : cases) {
        CUI_ColorPickerDlg picker(nullptr);
        picker.FinishCreate(initial);
        // open() shows the dialog and returns, so the test can go on to click; exec() would block
        // here until the dialog was closed.
        picker.open();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
        ASSERT_NE(picker.GetSampling(), nullptr);
        EXPECT_EQ(picker.GetSampling()->GetSelectedPoint(), QPoint(-1, -1)) << c.name;
        if (c.click.x() >= 0) {
            QTest::mouseClick(picker.GetSampling(), Qt::LeftButton, {}, c.click);
            EXPECT_EQ(picker.GetPreview()->Color(), QColor::fromRgb(picture.pixel(c.click))) << c.name;
        }
        ASSERT_NE(Button(picker, c.button), nullptr) << c.name;
        QTest::mouseClick(Button(picker, c.button), Qt::LeftButton);
        EXPECT_EQ(picker.result(), c.result) << c.name;
        EXPECT_EQ(picker.GetSelectedColor(), c.answer) << c.name;
    }
}

// Whatever is wrong with the view, the dialog must open, accept and hand back the colour it was
// given. Just the last case gets a sampling widget: its image is named but does not decode, so a
// click on it finds no pixel and leaves the colour alone.
TEST(ColorPickerDlg, BrokenViewsHandBackTheInitialColour)
{
    TestTempDir folder;
    const QString root = QString::fromStdString(folder.path().string());
    const QString styles = root + QStringLiteral("/Styles");
    ASSERT_TRUE(QDir().mkpath(styles));
    // Gives the case without a frame a picture that does load, so that the frame's absence alone
    // explains why GetSampling() is null.
    QFile::copy(kResources + QStringLiteral("/Styles/colorPalette/colorPreviewBackground.png"),
        styles + QStringLiteral("/frame.png"));
    QFile garbage(styles + QStringLiteral("/broken.png"));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    // Begins like a PNG and then breaks off, so the file is found and fails only when it is
    // decoded.
    garbage.write("\x89PNG not really");
    garbage.close();
    const QString buttons = QStringLiteral("<row><col><button name='okButton' text='OK' slot='accept()'/></col></row>");
    const struct
    {
        const char* name;
        QString view;
        bool sampling;
    } cases[] = {
        {"no view file", QString(), false},
        {"not XML", QStringLiteral("<view><layout"), false},
        {"no frame",
            QStringLiteral(
                "<view><layout><row><col><colorSampling name='colorSamplingImage' image='frame.png'/></col></row>")
                + buttons + QStringLiteral("</layout></view>"),
            false},
        {"sampling without its image",
            QStringLiteral("<view><layout><row><col><frame name='frame'><layout><row><col>"
                           "<colorSampling name='colorSamplingImage'/></col></row></layout></frame></col></row>")
                + buttons + QStringLiteral("</layout></view>"),
            false},
        {"image that does not load",
            QStringLiteral("<view><layout><row><col><frame name='frame'><layout><row><col>"
                           "<colorSampling name='colorSamplingImage' image='broken.png' colorIndicator='gone.png'/>"
                           "</col></row></layout></frame></col></row>")
                + buttons + QStringLiteral("</layout></view>"),
            true},
    };
    ResourcesAt resources(root);
    // At this level the dialog reads ColorPickerLayoutSimple.xml, the name under which the loop
    // writes each view.
    LevelLink link(2);
    const QRgb initial = qRgb(12, 34, 56);
    for (const auto& c : cases) {
        // Removing the file first keeps a case with a null view from reading one written before
        // it.
        QFile::remove(styles + QStringLiteral("/ColorPickerLayoutSimple.xml"));
        if (!c.view.isNull()) {
            // The file object ends with this block, which closes and flushes it before the dialog
            // reads the view.
            QFile view(styles + QStringLiteral("/ColorPickerLayoutSimple.xml"));
            ASSERT_TRUE(view.open(QIODevice::WriteOnly));
            view.write(c.view.toUtf8());
        }
        CUI_ColorPickerDlg picker(nullptr);
        picker.FinishCreate(initial);
        EXPECT_EQ(picker.GetSampling() != nullptr, c.sampling) << c.name;
        EXPECT_EQ(picker.GetPreview(), nullptr) << c.name;
        picker.open();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker)) << c.name;
        if (picker.GetSampling())
            QTest::mouseClick(picker.GetSampling(), Qt::LeftButton, {}, QPoint(3, 3));
        // A view that could not be built may have no button; accept() is then called directly, the
        // slot the button would have triggered.
        if (QAbstractButton* ok = Button(picker, "okButton"))
            QTest::mouseClick(ok, Qt::LeftButton);
        else
            picker.accept();
        EXPECT_EQ(picker.result(), QDialog::Accepted) << c.name;
        EXPECT_EQ(picker.GetSelectedColor(), initial) << c.name;
    }
}

// A preview is made only when both its picture and its mask are given. A sampling widget needs
// just the image attribute: when the named file is gone, the widget is still made, with size 0 by
// 0, and a lost indicator does not matter either.
TEST(ColorPickerBuilders, RequiredImagesDecideWhetherAWidgetIsMade)
{
    guttest::Application();
    ResourcesAt resources(kResources);
    const QString skin = kResources + QStringLiteral("/Styles/colorPalette/");
    const struct
    {
        const char* element;
        const char* className;
        QSize size;
    } cases[] = {
        {"<colorPreview name='w' image='%1colorPreviewBackground.png' colorMask='%1colorPreviewMask.png'/>",
            "CUI_ColorPreview", {40, 40}},
        {"<colorPreview name='w' image='%1colorPreviewBackground.png'/>", nullptr, {}},
        {"<colorPreview name='w' colorMask='%1colorPreviewMask.png'/>", nullptr, {}},
        {"<colorSampling name='w' image='%1colorSampling.png' colorIndicator='%1gone.png'/>", "CUI_ColorSampling",
            {244, 121}},
        {"<colorSampling name='w' image='%1gone.png'/>", "CUI_ColorSampling", {0, 0}},
        {"<colorSampling name='w' colorIndicator='%1colorIndicator.png'/>", nullptr, {}},
    };
    for (const auto& c : cases) {
        QDomDocument document;
        // arg() replaces each %1 with the skin folder, whose trailing slash is part of the string,
        // so the elements name full paths.
        ASSERT_TRUE(document.setContent(QString::fromLatin1(c.element).arg(skin)));
        QWidget parent;
        QWidget* widget = VYX_BuilderFactory::getWidget(document.documentElement(), &parent, &parent);
        EXPECT_EQ(widget != nullptr, c.className != nullptr) << c.element;
        if (!widget)
            continue;
        EXPECT_STREQ(widget->metaObject()->className(), c.className) << c.element;
        EXPECT_EQ(widget->objectName(), QStringLiteral("w"));
        EXPECT_EQ(widget->size(), c.size) << c.element;
        if (auto* preview = qobject_cast<CUI_ColorPreview*>(widget)) {
            preview->SetColor(QColor(1, 2, 3));
            EXPECT_EQ(preview->sizeHint(), c.size);
            // The colour shows inside the mask and not at the corner outside it.
            const QImage painted = preview->grab().toImage();
            EXPECT_EQ(painted.pixelColor(20, 20), QColor(1, 2, 3));
            EXPECT_NE(painted.pixelColor(0, 0), QColor(1, 2, 3));
        }
    }
}

// The product's configuration with the flying preview switched on.
class FlyingConfig : public UT_Config
{
public:
    UT_String BuildProductName() const override { return UT_String(u"Test"); }
    UT_String BuildProductNameText() const override { return UT_String(u"Test"); }
    UT_String GetVersionText() const override { return UT_String(u"1.0"); }
    UT_String BuildRegistryHeader() const override { return UT_String(u"Test"); }
    UT_String Build_DD_MineType() const override { return UT_String(u"application/test"); }

protected:
    void OverwriteConfigs() override
    {
        SetConfig(UT_ConfigKey::kColourSamplingFlag, true);
        CheckConfigs();
    }
};

// Reads the horizontal factor of the shared paint transform, which is the swatch's scale as long
// as the transform does not rotate.
double Scale()
{
    return CUI_ColorPreview::paintTrans.m11();
}

// The swatch's scale follows 0.2 * ln(v) + 1, where v is the time line's value: v = 1 gives full
// size and v = 0.5 about 0.86. The test walks through one press and release, then through a second
// press that interrupts the fade.
TEST(ColorSampling, FlyingPreviewGrowsFullyBeforeItFades)
{
    guttest::Application();
    UT_Config::Register(new FlyingConfig);
    QWidget window;
    window.resize(120, 120);
    auto* sampling = new CUI_ColorSampling(&window, "colorSamplingImage");
    // The configuration is needed only while the widget is constructed: that is when the flying
    // preview is decided on. Registering it after the constructor would leave GetFlyingPreview()
    // null.
    UT_Config::Register(nullptr);
    QImage picture(40, 40, QImage::Format_ARGB32);
    picture.fill(qRgb(10, 200, 30));
    sampling->SetColorSamplingImage(picture);
    sampling->move(10, 10);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    CUI_ColorPreview* preview = sampling->GetFlyingPreview();
    ASSERT_NE(preview, nullptr);
    // As a child of the window and not of the picture, the swatch is not clipped at the picture's
    // edge, and its position is in window coordinates.
    EXPECT_EQ(preview->parentWidget(), &window);
    EXPECT_TRUE(preview->isHidden());

    QTest::mousePress(sampling, Qt::LeftButton, {}, QPoint(6, 8));
    // The picture's place in the window, the pressed point and an offset of 5 each way add up to
    // (21, 23).
    EXPECT_EQ(preview->pos(), QPoint(10 + 6 + 5, 10 + 8 + 5));
    EXPECT_EQ(preview->Color(), QColor(10, 200, 30));
    QTimeLine* show = sampling->GetShowTimeLine();
    ASSERT_NE(show, nullptr);
    EXPECT_EQ(show->duration(), 350);
    EXPECT_EQ(show->state(), QTimeLine::Running);
    // Moves the time line by hand to half of its 350 ms. The value is sent out during the call, so
    // the scale can be checked without waiting for a timer.
    show->setCurrentTime(175);
    EXPECT_FALSE(preview->isHidden());
    EXPECT_NEAR(Scale(), 0.2 * std::log(show->valueForTime(175)) + 1.0, 1e-9);
    EXPECT_DOUBLE_EQ(CUI_ColorPreview::opacity, 1.0);

    // Released while growing: the fade waits for the swatch to be whole.
    QTest::mouseRelease(sampling, Qt::LeftButton, {}, QPoint(6, 8));
    EXPECT_TRUE(sampling->IsHidePending());
    QTimeLine* hide = sampling->GetHideTimeLine();
    ASSERT_NE(hide, nullptr);
    EXPECT_EQ(hide->duration(), 250);
    EXPECT_NE(hide->state(), QTimeLine::Running);
    // The event loop runs here until the growth ends by itself, and only then does the waiting
    // fade start. The limit of 2000 ms is far above the 350 ms needed, to allow for a slow
    // machine.
    QTRY_COMPARE_WITH_TIMEOUT(hide->state(), QTimeLine::Running, 2000);
    EXPECT_EQ(show->state(), QTimeLine::NotRunning);
    EXPECT_DOUBLE_EQ(Scale(), 1.0);
    EXPECT_FALSE(sampling->IsHidePending());
    hide->setCurrentTime(125);
    // The fade uses the growth curve subtracted from one: v = 0.5 gives an opacity of about 0.14.
    // At v below roughly 0.0067 the curve drops under zero and the subtraction would exceed one,
    // so 0.99999 is expected instead.
    const double grown = 0.2 * std::log(hide->valueForTime(125)) + 1.0;
    EXPECT_NEAR(CUI_ColorPreview::opacity, grown > 0.0 ? 1.0 - grown : 0.99999, 1e-9);
    EXPECT_DOUBLE_EQ(Scale(), 1.0);

    // A press during the fade stops it and grows the swatch again.
    QTest::mousePress(sampling, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(hide->state(), QTimeLine::NotRunning);
    EXPECT_EQ(show->state(), QTimeLine::Running);
    // Released during growth again, so the swatch must become whole, fade and hide by itself. That
    // takes 350 plus 250 ms, well within the limit below.
    QTest::mouseRelease(sampling, Qt::LeftButton, {}, QPoint(20, 20));
    QTRY_VERIFY_WITH_TIMEOUT(preview->isHidden(), 3000);
    EXPECT_DOUBLE_EQ(CUI_ColorPreview::opacity, 1.0);
    // The transform outlives the widgets, so it is set back to identity to keep this test's scale
    // out of later painting.
    CUI_ColorPreview::paintTrans = QTransform();
}

// The picker as each level shows it, saved for a person to look at when
// PELLAR_SCREENSHOT_DIR names a folder, and compared with the stored one.
TEST(ColorPickerDlg, LooksAsStoredInLevelsOneAndThree)
{
    ResourcesAt resources(kResources);
    for (const int level : {1, 3}) {
        LevelLink link(level);
        CUI_ColorPickerDlg picker(nullptr);
        picker.FinishCreate(qRgb(255, 0, 0));
        picker.open();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
        // Moves the selection off the initial red, so the stored picture also covers a clicked
        // point and the preview's answer to it.
        QTest::mouseClick(picker.GetSampling(), Qt::LeftButton, {}, QPoint(60, 40));
        const QImage shot = picker.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        const QString name = QStringLiteral("color_picker_level%1.png").arg(level);
        // Saved before the comparison, so the picture is there to look at even when the test
        // fails. An unset or empty variable saves nothing.
        if (const char* folder = std::getenv("PELLAR_SCREENSHOT_DIR"); folder && folder[0] != '\0')
            shot.save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + name);
        const QImage stored(QStringLiteral(CUI_TEST_DATA "/") + name);
        ASSERT_FALSE(stored.isNull()) << name.toStdString();
        // Must stop the test on a mismatch, because the loop below uses one picture's coordinates
        // to read both.
        ASSERT_EQ(shot.size(), stored.size()) << name.toStdString();
        // Button text may differ by a font hinting step between machines.
        qint64 differing = 0;
        const QImage reference = stored.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const QRgb a = shot.pixel(x, y);
                const QRgb b = reference.pixel(x, y);
                // The three channel differences are added up, and a sum of up to 24 counts as
                // equal: 8 in each channel passes, 9 in each makes 27 and does not. Alpha is left
                // out.
                if (std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) > 24)
                    ++differing;
            }
        // Fewer than one pixel in fifty may differ. In a picture of 300 by 200 that is 60000 / 50
        // = 1200, so 1199 differing pixels pass and 1200 fail.
        EXPECT_LT(differing, shot.width() * shot.height() / 50) << name.toStdString();
        picker.reject();
    }
}

} // namespace
