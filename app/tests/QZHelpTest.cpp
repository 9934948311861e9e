/*
 * Checks which help pages and movies the program hands to the desktop, without opening any of
 * them. While a test runs, HelpTest routes file URLs to a FileOpener that just records them, and
 * the tests compare the recorded paths with those of the installed files. Tests that add or remove
 * resources call UsePrivateResources and, for additions, write the files before Start. Where a
 * page is missing, the evidence is a message text in m_handler and an empty list of URLs.
 */
#include "KVOAppTestSupport.h"
#include "KVOMainWindow.h"
#include "PR_Preferences.h"
#include "SU_IntroductionDlg.h"

#include <QAbstractButton>
#include <QDesktopServices>
#include <QFileInfo>
#include <QTimer>
#include <QUrl>

#include <filesystem>
#include <fstream>

namespace {

using kvotest::AppTest;
using kvotest::Settle;

// Takes the local files the desktop would open.
class FileOpener : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> m_urls;

public Q_SLOTS:
    // QDesktopServices calls this by its name, "Open", through the meta-object system, so it has
    // to stay a slot with a single QUrl parameter. Renaming it means changing the string in SetUp
    // too.
    void Open(const QUrl& url) { m_urls << url; }
};

// The shipped resource `name` as the program finds it.
QString Shipped(const char* name)
{
    // The canonical path has links and ".." resolved, so it can be compared with a path that the
    // program spelled differently. It is empty when the file does not exist.
    return QFileInfo(QString::fromStdString(UT_ResourcesFolder()) + QLatin1Char('/') + QLatin1String(name))
        .canonicalFilePath();
}

QStringList LocalFiles(const QList<QUrl>& urls)
{
    QStringList files;
    // A URL that is not a local file stays in the list as text, so an unexpected web address makes
    // the comparison fail instead of vanishing.
    for (const QUrl& url : urls)
        files << (url.isLocalFile() ? QFileInfo(url.toLocalFile()).canonicalFilePath() : url.toString());
    return files;
}

class HelpTest : public AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_opener, "Open");
    }
    void TearDown() override
    {
        // Qt keeps a pointer to m_opener, so the handler has to be removed before the fixture is
        // destroyed.
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        AppTest::TearDown();
    }

    // Runs the start-up's introduction and clicks `buttons` in it, in
    // order, once it shows.
    void ClickInIntroduction(KVOApplication& app, std::initializer_list<const char*> buttons)
    {
        // The preference is switched on first so that a stored choice to hide the introduction
        // cannot suppress it.
        PR_Preferences::GetInstance().SetShowIntroductionDlg(true);
        QTimer clicker;
        // ShowIntroductionDlg does not return while the dialog is open, so the clicks have to come
        // from a timer that runs inside it. The timer looks every 10 ms until the dialog is the
        // active modal widget and visible.
        QObject::connect(&clicker, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<SU_IntroductionDlg*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            // Stopped before the first click, because a click may run events and a second timeout
            // would then start the list again.
            clicker.stop();
            for (const char* name : buttons) {
                auto* button = dialog->findChild<QAbstractButton*>(QString::fromLatin1(name));
                EXPECT_NE(button, nullptr) << name;
                // Once a button has closed the dialog, the rest are looked up but not clicked. The
                // list should therefore end with a button that closes it, as OnBtnStartNew does,
                // or the dialog stays open and the test hangs.
                if (button && dialog->isVisible())
                    QTest::mouseClick(button, Qt::LeftButton);
            }
        });
        clicker.start(10);
        app.ShowIntroductionDlg();
        Settle();
    }

    FileOpener m_opener;
};

TEST_F(HelpTest, IntroductionGuideAndQuickStartOpenTheShippedPages)
{
    KVOApplication& app = Start();
    Settle();
    ClickInIntroduction(app, {"OnBtnUserGuide", "OnBtnQuickStartVideo", "OnBtnStartNew"});
    const QString guide = Shipped("help/full/help.html");
    const QString quickStart = Shipped("help/quickstart.html");
    // A missing file has an empty canonical path on both sides of the comparison, so without these
    // two checks the test could pass with no pages installed.
    ASSERT_FALSE(guide.isEmpty());
    ASSERT_FALSE(quickStart.isEmpty());
    EXPECT_EQ(LocalFiles(m_opener.m_urls), (QStringList {guide, quickStart}));
    EXPECT_TRUE(m_handler.m_texts.empty());
}

TEST_F(HelpTest, F1OpensTheGuideOrSaysItIsMissing)
{
    // Called before Start so that the application runs on the private folder from the beginning;
    // the test deletes the help pages from it later.
    const std::filesystem::path resources = UsePrivateResources();
    KVOApplication& app = Start();
    Settle();
    ASSERT_TRUE(kvotest::ShowActive(*app.GetMainWindow()));
    QTest::keyClick(app.GetMainWindow(), Qt::Key_F1);
    Settle();
    EXPECT_EQ(LocalFiles(m_opener.m_urls), QStringList {Shipped("help/full/help.html")});
    // Looks at the recorded path itself, since the comparison above would also hold for two empty
    // paths.
    EXPECT_TRUE(QFileInfo(m_opener.m_urls.value(0).toLocalFile()).isFile());
    EXPECT_TRUE(m_handler.m_texts.empty());

    // Without the help pages both the guide and the quick start say so.
    m_opener.m_urls.clear();
    std::filesystem::remove_all(resources / "help");
    QTest::keyClick(app.GetMainWindow(), Qt::Key_F1);
    Settle();
    app.ShowQuickStartVideo();
    EXPECT_TRUE(m_opener.m_urls.isEmpty());
    // One message comes from F1 and the other from ShowQuickStartVideo.
    EXPECT_EQ(m_handler.m_texts,
        (std::vector<std::string> {"The help pages are not installed.", "The help pages are not installed."}));
}

TEST_F(HelpTest, QuickStartPlaysTheVideoWhenOneIsInstalled)
{
    const std::filesystem::path resources = UsePrivateResources();
    const std::filesystem::path video = resources / "help" / "QuickStartVideo.mov";
    // The content does not matter, since the file is recorded and never played. With it in place
    // the quick start must open the movie and not the quickstart.html page seen in the first test.
    std::ofstream(video) << "movie";
    QZApplication& app = Start();
    app.ShowQuickStartVideo();
    EXPECT_EQ(LocalFiles(m_opener.m_urls), QStringList {QFileInfo(QString::fromStdString(video)).canonicalFilePath()});
}

QAbstractButton* IdeasButton(KVOApplication& app)
{
    return app.GetMainWindow()->findChild<QAbstractButton*>(QStringLiteral("dazazurArButton"));
}

TEST_F(HelpTest, IdeasButtonIsGreyedOutWithItsReasonWhileNoMovieIsInstalled)
{
    KVOApplication& app = Start();
    Settle();
    ASSERT_TRUE(kvotest::ShowActive(*app.GetMainWindow()));
    QAbstractButton* ideas = IdeasButton(app);
    ASSERT_NE(ideas, nullptr);
    EXPECT_FALSE(ideas->isEnabled());
    EXPECT_EQ(ideas->toolTip(), QStringLiteral("No inspiration movies come with this version yet."));
    // The click goes to the button although it is greyed out, to show that it has no effect.
    QTest::mouseClick(ideas, Qt::LeftButton);
    EXPECT_TRUE(m_opener.m_urls.isEmpty());
}

TEST_F(HelpTest, IdeasButtonPlaysTheInstalledMovies)
{
    const std::filesystem::path folder = UsePrivateResources() / "DazazurAr";
    std::filesystem::create_directories(folder);
    // The movie is written before Start, so the button can already be enabled when the window
    // comes up.
    std::ofstream(folder / "sea.mov") << "movie";
    KVOApplication& app = Start();
    Settle();
    ASSERT_TRUE(kvotest::ShowActive(*app.GetMainWindow()));
    QAbstractButton* ideas = IdeasButton(app);
    ASSERT_NE(ideas, nullptr);
    EXPECT_TRUE(ideas->isEnabled());
    EXPECT_TRUE(ideas->toolTip().isEmpty());
    QTest::mouseClick(ideas, Qt::LeftButton);
    QTest::mouseClick(ideas, Qt::LeftButton);
    const QString movie = QFileInfo(QString::fromStdString((folder / "sea.mov").string())).canonicalFilePath();
    // With a single movie installed the second click has nothing else to offer, so it must open
    // the same one again.
    EXPECT_EQ(LocalFiles(m_opener.m_urls), (QStringList {movie, movie}));
    EXPECT_TRUE(m_handler.m_texts.empty());
}

} // namespace

#include "QZHelpTest.moc"
