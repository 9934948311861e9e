/*
 * Tests the introduction dialog and the new-project form by clicking and typing as a user would.
 * The dialog's buttons come from the layout file, so each test parses it, finishes the dialog and
 * then finds the buttons by object name. What leaves the dialog is caught and counted: the video
 * by an application subclass, the guide by a handler for "file" addresses. Resources,
 * configuration and handler are set up anew for each test, so one test may delete the guide
 * without harm to the next.
 */
#include "SU_IntroductionDlg.h"
#include "GUT_TestApp.h"
#include "SU_NewProjectWidget.h"
#include "SU_TestSupport.h"
#include "TestTempDir.h"
#include "VYX_View.h"

#include <QAbstractButton>
#include <QDesktopServices>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include <memory>

namespace {

// The application as the dialog reaches it: it plays the quick-start video.
class VideoApplication : public QApplication
{
    Q_OBJECT

public:
    using QApplication::QApplication;
    // Calls since the last reset; the table test sets it to zero before each case.
    int m_videos = 0;

public Q_SLOTS:
    // As a slot it can be called by name through the meta-object, without the caller knowing this
    // class.
    void ShowQuickStartVideo() { ++m_videos; }
};

// Takes the local files the desktop would open.
class FileOpener : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> m_urls;

public Q_SLOTS:
    // Found by the name given to setUrlHandler, so it has to stay a slot that takes one QUrl.
    void Open(const QUrl& url) { m_urls << url; }
};

class IntroductionDlgTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Static because QApplication keeps a reference to argc and uses argv for as long as it
        // lives, which is beyond this function.
        static int argc = 1;
        static char name[] = "pellar_intro_tests";
        static char* argv[] = {name, nullptr};
        // Has to come before guttest::Application(): Qt allows one application object, and the
        // first test casts the instance to VideoApplication.
        if (!QCoreApplication::instance())
            new VideoApplication(argc, argv);
        guttest::Application();
    }
    void SetUp() override
    {
        UT_Config::Register(new sutest::ResourceConfig);
        const QString resources = sutest::UsePrivateResources(m_folder.path());
        QDir().mkpath(resources + QStringLiteral("/Styles"));
        QFile::copy(QStringLiteral(PELLAR_SU_SOURCE_RESOURCES "/Styles/IntroDlgLayout.xml"),
            resources + QStringLiteral("/Styles/IntroDlgLayout.xml"));
        // A tiny page is enough here, as these tests only ask whether the guide exists and which
        // address is opened.
        sutest::WriteFile(resources + QStringLiteral("/help/full/help.html"), "<html>guide</html>");
        m_guide = resources + QStringLiteral("/help/full/help.html");
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_opener, "Open");
    }
    void TearDown() override
    {
        // The handler is global to the process and m_opener dies with the fixture, so it is taken
        // out while the object still exists.
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        UT_Config::Register(nullptr);
    }

    // The dialog with the product's layout, less the button `without`.
    std::unique_ptr<SU_IntroductionDlg> Open(const QString& without = QString())
    {
        auto dialog = std::make_unique<SU_IntroductionDlg>(nullptr);
        // The view ends with this function, while the widgets it made stay with the dialog, where
        // the tests look them up.
        VYX_View view(dialog.get(), dialog.get());
        EXPECT_TRUE(view.parse(
            QString::fromUtf8(std::getenv("PELLAR_RESOURCES")) + QStringLiteral("/Styles/IntroDlgLayout.xml")));
        // Done between parse and FinishCreate, so that FinishCreate meets a dialog without that
        // button.
        if (!without.isEmpty())
            delete dialog->findChild<QAbstractButton*>(without);
        dialog->FinishCreate();
        dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        return dialog;
    }

    pellar::test::TestTempDir m_folder;
    FileOpener m_opener;
    QString m_guide;
};

// Each row clicks one button on a fresh dialog and states what must follow: whether the dialog
// stays open, its result, and how many videos and guides were asked for.
TEST_F(IntroductionDlgTest, SampleAndNewEndItTheVideoAndGuideKeepItOpen)
{
    auto* application = qobject_cast<VideoApplication*>(QCoreApplication::instance());
    ASSERT_NE(application, nullptr);
    const struct
    {
        const char* button;
        const char* missing;
        bool open;
        // Rejected is also the result of a dialog that has not ended, so the rows that stay open
        // expect it.
        int result;
        int videos;
        int guides;
    } cases[] = {
        {"OnBtnOpenSampleProject", nullptr, false, SU_IntroductionDlg::kOpenSampleProject, 0, 0},
        {"OnBtnStartNew", nullptr, false, SU_IntroductionDlg::kStartNew, 0, 0},
        {"OnBtnQuickStartVideo", nullptr, true, QDialog::Rejected, 1, 0},
        {"OnBtnUserGuide", nullptr, true, QDialog::Rejected, 0, 1},
        // Without the start-new button the others still work.
        {"OnBtnOpenSampleProject", "OnBtnStartNew", false, SU_IntroductionDlg::kOpenSampleProject, 0, 0},
        {"OnBtnUserGuide", "OnBtnStartNew", true, QDialog::Rejected, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.button) + (c.missing ? std::string(" without ") + c.missing : std::string()));
        application->m_videos = 0;
        m_opener.m_urls.clear();
        auto dialog = Open(c.missing ? QString::fromLatin1(c.missing) : QString());
        if (c.missing) {
            // Confirms that the button is really gone; otherwise the row would test the full
            // dialog again.
            EXPECT_EQ(dialog->findChild<QAbstractButton*>(QString::fromLatin1(c.missing)), nullptr);
        }
        auto* button = dialog->findChild<QAbstractButton*>(QString::fromLatin1(c.button));
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(dialog->isVisible(), c.open);
        EXPECT_EQ(dialog->result(), c.result);
        EXPECT_EQ(application->m_videos, c.videos);
        // Asserted rather than expected, because front() below needs an entry.
        ASSERT_EQ(m_opener.m_urls.size(), c.guides);
        if (c.guides)
            EXPECT_EQ(m_opener.m_urls.front(), QUrl::fromLocalFile(m_guide));
    }
}

// Without a close button in the title bar, the four buttons are the choices offered.
TEST_F(IntroductionDlgTest, LooksLikeADialogWithFourChoices)
{
    auto dialog = Open();
    EXPECT_EQ(dialog->findChildren<QAbstractButton*>().size(), 4);
    EXPECT_TRUE(dialog->windowFlags().testFlag(Qt::WindowTitleHint));
    EXPECT_FALSE(dialog->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    if (const char* folder = std::getenv("PELLAR_SCREENSHOT_DIR"); folder && folder[0] != '\0')
        dialog->grab().save(QString::fromUtf8(folder) + QStringLiteral("/introduction.png"));
}

TEST_F(IntroductionDlgTest, GuideButtonShowsOnlyWhileTheGuideIsInstalled)
{
    // The dialog is a temporary that lives to the end of this statement, long enough to ask its
    // button.
    EXPECT_TRUE(Open()->findChild<QAbstractButton*>(QStringLiteral("OnBtnUserGuide"))->isVisible());

    ASSERT_TRUE(QFile::remove(m_guide));
    // A second dialog is opened because the first was built while the guide was there. The other
    // three buttons must not vanish with it.
    auto dialog = Open();
    EXPECT_FALSE(dialog->findChild<QAbstractButton*>(QStringLiteral("OnBtnUserGuide"))->isVisible());
    for (const char* other : {"OnBtnQuickStartVideo", "OnBtnOpenSampleProject", "OnBtnStartNew"})
        EXPECT_TRUE(dialog->findChild<QAbstractButton*>(QString::fromLatin1(other))->isVisible()) << other;
}

TEST_F(IntroductionDlgTest, GuideButtonOpensTheShippedGuide)
{
    // The program's own resources, as it runs from the build tree.
    setenv("PELLAR_RESOURCES", PELLAR_SU_SOURCE_RESOURCES, 1);
    // Open reads the variable set above, so the layout too comes from the source resources and not
    // from the copy made by SetUp. The next SetUp sets the variable again.
    auto dialog = Open();
    auto* guide = dialog->findChild<QAbstractButton*>(QStringLiteral("OnBtnUserGuide"));
    ASSERT_NE(guide, nullptr);
    QTest::mouseClick(guide, Qt::LeftButton);
    ASSERT_EQ(m_opener.m_urls.size(), 1);
    const QUrl url = m_opener.m_urls.front();
    ASSERT_TRUE(url.isLocalFile()) << url.toString().toStdString();
    // Compared as canonical paths, since the configured resource path may contain links or "..".
    EXPECT_EQ(QFileInfo(url.toLocalFile()).canonicalFilePath(),
        QFileInfo(QStringLiteral(PELLAR_SU_SOURCE_RESOURCES "/help/full/help.html")).canonicalFilePath());
    EXPECT_TRUE(QFileInfo(url.toLocalFile()).isFile());
    EXPECT_TRUE(dialog->isVisible());
}

// The form is built by hand from a name field, a button and two presets, so its signals can be
// counted without the dialog around it.
TEST_F(IntroductionDlgTest, NewProjectFormFollowsTheNameAndKeepsTheUsersPreset)
{
    SU_NewProjectWidget form(nullptr);
    // Field and button are children of the form, which deletes them.
    auto* name = new QLineEdit(&form);
    auto* create = new QPushButton(QStringLiteral("Create"), &form);
    form.SetNameField(name);
    form.SetCreateButton(create, true);
    form.SetPresets({SAniPreset {}, SAniPreset {}});
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QSignalSpy validity(&form, &SU_NewProjectWidget::ValidityOfParameters);
    QSignalSpy created(&form, &SU_NewProjectWidget::CreateClicked);
    QSignalSpy entered(&form, &SU_NewProjectWidget::KeyEnterPress);

    EXPECT_FALSE(create->isEnabled());
    QTest::keyClicks(name, QStringLiteral("Ab"));
    EXPECT_TRUE(create->isEnabled());
    QTest::keyClick(name, Qt::Key_Backspace);
    QTest::keyClick(name, Qt::Key_Backspace);
    EXPECT_FALSE(create->isEnabled());
    // One signal for each text change, also when the answer stays the same: "A" and "Ab" are
    // valid, "A" after the first backspace is valid, and the empty name is not.
    ASSERT_EQ(validity.size(), 4);
    EXPECT_FALSE(validity.back().at(0).toBool());

    // A name is needed again here, because a disabled button would swallow the click.
    QTest::keyClicks(name, QStringLiteral("Strip"));
    QTest::mouseClick(create, Qt::LeftButton);
    EXPECT_EQ(created.size(), 1);

    // The edits belong to the last preset, the user's own; the first one must stay empty.
    form.OnEditWidth(QStringLiteral("640"));
    form.OnEditHeight(QStringLiteral("480"));
    form.OnEditFrameRate(QStringLiteral("12"));
    EXPECT_EQ(form.GetPresets().back().m_width, UT_String(u"640"));
    EXPECT_EQ(form.GetPresets().back().m_height, UT_String(u"480"));
    EXPECT_EQ(form.GetPresets().back().m_frameRate, UT_String(u"12"));
    EXPECT_TRUE(form.GetPresets().front().m_width.empty());

    QTest::keyClick(&form, Qt::Key_Return);
    QTest::keyClick(&form, Qt::Key_Enter);
    QTest::keyClick(&form, Qt::Key_A);
    // Return and Enter count, the letter does not: three keys, two signals.
    EXPECT_EQ(entered.size(), 2);
}

} // namespace

#include "SU_IntroductionDlgTest.moc"
