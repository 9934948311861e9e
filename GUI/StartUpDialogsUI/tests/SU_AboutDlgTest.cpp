#include "SU_AboutDlg.h"
#include "GUT_TestApp.h"
#include "SU_CreditsPopup.h"
#include "SU_TestSupport.h"
#include "TestTempDir.h"
#include "UT_Config.h"
#include "UT_ConfigKeys.h"

#include <QImage>
#include <QLabel>
#include <QMovie>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

class AboutDlgTest : public guttest::GuiTest
{
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        UT_Config::Register(new sutest::VersionConfig);
    }
    void TearDown() override
    {
        UT_Config::Register(nullptr);
        GuiTest::TearDown();
    }
    std::unique_ptr<SU_AboutDlg> Open()
    {
        auto dialog = std::make_unique<SU_AboutDlg>(nullptr, "about", true, Qt::Dialog);
        dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        return dialog;
    }
};

void Drag(QWidget* widget, int fromY, int toY)
{
    const int x = widget->width() / 2;
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, QPoint(x, fromY));
    if (toY != fromY) {
        QMouseEvent move(QEvent::MouseMove, QPointF(x, toY), widget->mapToGlobal(QPointF(x, toY)), Qt::NoButton,
            Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &move);
    }
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, QPoint(x, toY));
}

// Compares with the stored picture: same size, at most 2 % of the pixels
// off by more than 48 in a channel. A missing reference is written and
// fails, to be looked at and committed.
void ExpectLooksLike(QWidget& widget, const char* name)
{
    const QImage shot = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (const char* folder = std::getenv("PELLAR_SCREENSHOT_DIR"); folder && folder[0] != '\0')
        shot.save(QString::fromUtf8(folder) + QLatin1Char('/') + QString::fromUtf8(name) + QStringLiteral(".png"));
    const QString path
        = QStringLiteral(PELLAR_SU_TEST_REFERENCES "/") + QString::fromUtf8(name) + QStringLiteral(".png");
    const QImage reference = QImage(path).convertToFormat(QImage::Format_RGB32);
    if (reference.isNull()) {
        shot.save(path);
        ADD_FAILURE() << "no reference picture; wrote " << path.toStdString();
        return;
    }
    ASSERT_EQ(reference.size(), shot.size());
    int off = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QRgb a = shot.pixel(x, y), b = reference.pixel(x, y);
            off += std::abs(qRed(a) - qRed(b)) > 48 || std::abs(qGreen(a) - qGreen(b)) > 48
                || std::abs(qBlue(a) - qBlue(b)) > 48;
        }
    EXPECT_LE(off, shot.width() * shot.height() / 50) << off << " pixels differ";
}

} // namespace

TEST_F(AboutDlgTest, ShowsTheBoldNamesAndTheBuildNumber)
{
    EXPECT_EQ(GetBuildNumber(), "2.0.11806");
    const auto dialog = Open();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("About Pellar"));
    EXPECT_EQ(dialog->BuildLabel()->text(), QStringLiteral("Version 2.0.11806"));
    EXPECT_EQ(dialog->ProductNameLabel()->text(), QStringLiteral("<b>Pellar</b>"));
    // No template library is installed on this machine: an empty bold name.
    EXPECT_EQ(dialog->TemplateNameLabel()->text(), QStringLiteral("<b></b>"));
    EXPECT_FALSE(dialog->RightsLabel()->isVisible());
    // The picture is a movie of one frame, started at once.
    ASSERT_TRUE(dialog->ImageLabel()->movie());
    EXPECT_EQ(dialog->ImageLabel()->movie()->currentPixmap().size(), QSize(360, 120));
    EXPECT_TRUE(dialog->CloseButton()->hasFocus());
    EXPECT_FALSE(dialog->windowIcon().isNull());
    ExpectLooksLike(*dialog, "about_box");

    QTest::mouseClick(dialog->CloseButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(AboutDlgTest, CreditsScrollWrapAndFollowTheLastDrag)
{
    const auto dialog = Open();
    QTest::mouseClick(dialog->CreditsButton(), Qt::LeftButton);
    SU_CreditsPopup* popup = dialog->CreditsPopup();
    ASSERT_TRUE(popup);
    // The scrolling runs from here on; the test steps it by hand so that a
    // slow machine's event loop cannot add a step of its own.
    EXPECT_TRUE(popup->Timer()->isActive());
    EXPECT_EQ(popup->Timer()->interval(), 25);
    popup->Timer()->stop();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
    // The clip rectangle keeps the product's margin of 18 at top and bottom.
    EXPECT_EQ(popup->size(), QSize(300, 200));
    EXPECT_EQ(popup->ClipRect(), QRect(QPoint(40, 18), QPoint(259, 181)));
    EXPECT_EQ(popup->ScrollPosition(), 200);
    EXPECT_EQ(popup->Step(), 1);
    popup->OnTimer();
    EXPECT_EQ(popup->ScrollPosition(), 199);

    // An upward drag moves the picture with the mouse and keeps its speed.
    Drag(popup, 150, 110);
    EXPECT_EQ(popup->Step(), 40);
    EXPECT_EQ(popup->ScrollPosition(), 159);
    popup->OnTimer();
    EXPECT_EQ(popup->ScrollPosition(), 119);
    ExpectLooksLike(*popup, "credits");
    // A press and release without moving slows it to 1 pixel.
    Drag(popup, 100, 100);
    EXPECT_EQ(popup->Step(), 1);

    // A fast downward drag scrolls downwards and wraps from the bottom edge
    // to the top.
    Drag(popup, 20, 80);
    EXPECT_EQ(popup->Step(), -60);
    EXPECT_EQ(popup->ScrollPosition(), 179);
    popup->OnTimer();
    EXPECT_EQ(popup->ScrollPosition(), 239);
    popup->OnTimer();
    EXPECT_EQ(popup->ScrollPosition(), -420);
    // The next press keeps the direction at one pixel.
    Drag(popup, 100, 100);
    EXPECT_EQ(popup->Step(), -1);
    popup->OnTimer();
    EXPECT_EQ(popup->ScrollPosition(), -419);

    // A second Credits click shows the same popup from the bottom again.
    popup->hide();
    QTest::mouseClick(dialog->CreditsButton(), Qt::LeftButton);
    EXPECT_EQ(dialog->CreditsPopup(), popup);
    EXPECT_EQ(popup->ScrollPosition(), 200);
    EXPECT_EQ(popup->Step(), 1);
}

TEST_F(AboutDlgTest, MissingPicturesGiveABoxWithoutThem)
{
    pellar::test::TestTempDir empty;
    const std::string saved = std::getenv("PELLAR_RESOURCES");
    setenv("PELLAR_RESOURCES", empty.path().c_str(), 1);
    {
        const auto dialog = Open();
        EXPECT_FALSE(dialog->ImageLabel()->movie());
        QTest::mouseClick(dialog->CreditsButton(), Qt::LeftButton);
        ASSERT_TRUE(dialog->CreditsPopup());
        dialog->CreditsPopup()->OnTimer();
        dialog->CreditsPopup()->repaint();
        Drag(dialog->CreditsPopup(), 0, 0);
    }
    setenv("PELLAR_RESOURCES", saved.c_str(), 1);
}
