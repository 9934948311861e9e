/*
 * Drives the introduction dialog, its two menu toggles and the menus filled on opening through a
 * started application. A polling timer stands in for the user: it waits until the dialog is the
 * active modal widget, clicks a named button and keeps the title, parent and result for the test
 * to compare. The toggles are checked through the state their update handlers report, the stored
 * preference and a scheduled start-up action. Each test calls Start first or right after preparing
 * its resources, and lets Settle run before it looks at the outcome.
 */
#include "GUT_CmdUI.h"
#include "GUT_FileDialog.h"
#include "KVOAppTestSupport.h"
#include "KVODocument.h"
#include "KVOMainWindow.h"
#include "PR_Preferences.h"
#include "SU_IntroductionDlg.h"

#include <QAbstractButton>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include <filesystem>
#include <utility>

namespace {

using kvotest::AppTest;
using kvotest::Settle;

// Searches all descendants of the bar, so a nested menu can match too. The '&' mnemonic marks are
// dropped before comparing: "&Skin" matches "Skin". The first match wins, and null means there is
// none.
QMenu* MenuTitled(const QMenuBar& bar, const QString& title)
{
    for (QMenu* menu : bar.findChildren<QMenu*>())
        if (menu->title().remove(QLatin1Char('&')) == title)
            return menu;
    return nullptr;
}

QStringList Open(QMenu& menu)
{
    // popup() emits aboutToShow and returns without blocking, so a menu that fills itself on
    // opening has its items by the time they are read below.
    menu.popup(QPoint(20, 20));
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&menu));
    QStringList items;
    // A checked item gets a trailing star, so one list compares both text and state: a checked
    // "Classic" comes out as "Classic*".
    for (const QAction* item : menu.actions())
        items << item->text() + (item->isChecked() ? QStringLiteral("*") : QString());
    menu.hide();
    return items;
}

class IntroductionTest : public AppTest
{
protected:
    // Runs the start-up's introduction and clicks `button` in it once it
    // shows; answers the dialog's result.
    int RunIntroduction(KVOApplication& app, const char* button)
    {
        PR_Preferences::GetInstance().SetShowIntroductionDlg(true);
        // Stays -1 when the dialog never shows, a value apart from QDialog's own Rejected (0) and
        // Accepted (1).
        int result = -1;
        QTimer clicker;
        QObject::connect(&clicker, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<SU_IntroductionDlg*>(QApplication::activeModalWidget());
            // Returning with the timer still running means another look 10 ms later.
            if (!dialog || !dialog->isVisible())
                return;
            // Stopped before the click, because an event loop run by the click could fire the
            // timer again and click twice.
            clicker.stop();
            // Title and parent are copied while the dialog is up; the tests compare them after it
            // has closed.
            m_title = dialog->windowTitle();
            m_parent = dialog->parentWidget();
            if (const char* folder = std::getenv("PELLAR_SCREENSHOT_DIR"); folder && folder[0] != '\0')
                dialog->grab().save(QString::fromUtf8(folder) + QStringLiteral("/app_introduction.png"));
            auto* clicked = dialog->findChild<QAbstractButton*>(QString::fromLatin1(button));
            EXPECT_NE(clicked, nullptr);
            if (clicked)
                QTest::mouseClick(clicked, Qt::LeftButton);
            result = dialog->result();
        });
        // Has to run before the dialog is opened, so that it can fire from the event loop that
        // serves the modal dialog.
        clicker.start(10);
        app.ShowIntroductionDlg();
        Settle();
        return result;
    }

    QString m_title;
    QWidget* m_parent = nullptr;
};

TEST_F(IntroductionTest, StartNewKeepsTheNewProjectUnderTheDialog)
{
    KVOApplication& app = Start();
    Settle();
    KVODocument* document = app.GetWorkingDocument();
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(RunIntroduction(app, "OnBtnStartNew"), SU_IntroductionDlg::kStartNew);
    EXPECT_EQ(m_parent, app.GetMainWindow());
    EXPECT_EQ(m_title, QStringLiteral("Welcome to Pellar"));
    // Compares pointers: the very document from before the dialog must still be the working one,
    // not an equal new one.
    EXPECT_EQ(app.GetWorkingDocument(), document);
    EXPECT_FALSE(app.GetLaunchFile().IsValid());
}

TEST_F(IntroductionTest, SampleButtonOpensTheSampleProject)
{
    const std::filesystem::path resources = UsePrivateResources();
    const std::filesystem::path sample = resources / "Bouncing_ball_sample.plp";
    // Answers the save dialog with the sample's path, so the saveAs below creates the sample file.
    // The former runner is put back straight afterwards.
    const GUT_FileDialog::Runner previous = GUT_FileDialog::SetRunner(
        [&sample](const GUT_FileDialog::Request&) { return QStringList {QString::fromStdString(sample.string())}; });
    KVOApplication& app = Start();
    Settle();
    ASSERT_NE(app.GetWorkingDocument(), nullptr);
    app.GetWorkingDocument()->SetModifiedFlag(true);
    ASSERT_TRUE(app.GetWorkingDocument()->saveAs());
    GUT_FileDialog::SetRunner(previous);
    // Moves away from the document just saved as the sample; otherwise the title check at the end
    // would pass without anything being opened.
    app.OnFileNew();
    Settle();
    ASSERT_NE(app.GetWorkingDocument()->GetTitle(), UT_String(u"Bouncing_ball_sample"));

    EXPECT_EQ(RunIntroduction(app, "OnBtnOpenSampleProject"), SU_IntroductionDlg::kOpenSampleProject);
    ASSERT_NE(app.GetWorkingDocument(), nullptr);
    EXPECT_EQ(app.GetWorkingDocument()->GetTitle(), UT_String(u"Bouncing_ball_sample"));
}

TEST_F(IntroductionTest, TurnedOffItStaysAwayAtTheNextStartAndTurnsOnAgain)
{
    KVOApplication& app = Start();
    Settle();
    PR_Preferences& preferences = PR_Preferences::GetInstance();
    preferences.SetShowIntroductionDlg(true);
    // Gives the checked states as (don't show, show). With the preference on this is (false,
    // true), and after turning it off (true, false).
    const auto checks = [&app] {
        GUT_CmdUI dontShow;
        GUT_CmdUI show;
        app.OnUpdateToggleDontShowIntroductionDlg(&dontShow);
        app.OnUpdateToggleShowIntroductionDlg(&show);
        EXPECT_TRUE(dontShow.IsEnabled() && show.IsEnabled());
        EXPECT_EQ(dontShow.IsChecked(), dontShow.IsMenuChecked());
        EXPECT_EQ(show.IsChecked(), show.IsMenuChecked());
        return std::pair {dontShow.IsChecked(), show.IsChecked()};
    };
    EXPECT_EQ(checks(), std::pair(false, true));

    app.OnToggleDontShowIntroductionDlg();
    EXPECT_EQ(checks(), std::pair(true, false));
    // The choice is stored at once, where the next start reads it.
    EXPECT_EQ(preferences.LoadUserPref(UT_String(u"General"), UT_String(u"showIntroductionDlg"), 1), 0);
    bool shown = false;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&shown] {
        // Notes that the dialog appeared and rejects it, so a wrongly shown modal dialog fails the
        // test instead of holding it up.
        if (auto* dialog = qobject_cast<SU_IntroductionDlg*>(QApplication::activeModalWidget())) {
            shown = true;
            dialog->reject();
        }
    });
    watcher.start(10);
    // What start-up does for the preference "new project, then the
    // introduction".
    app.ScheduleFirstAction(4);
    Settle();
    // Must stop before RunIntroduction is used further down, or it would reject that dialog before
    // the button is clicked.
    watcher.stop();
    EXPECT_FALSE(shown);
    EXPECT_EQ(app.GetIntroductionDlg(), nullptr);
    EXPECT_NE(app.GetWorkingDocument(), nullptr);

    app.OnToggleShowIntroductionDlg();
    EXPECT_EQ(checks(), std::pair(false, true));
    EXPECT_EQ(RunIntroduction(app, "OnBtnStartNew"), SU_IntroductionDlg::kStartNew);
}

TEST_F(IntroductionTest, GoodiesAndSkinMenusFillAsTheyOpen)
{
    KVOApplication& app = Start();
    Settle();
    QMenu* goodies = MenuTitled(*app.GetMenuBar(), QStringLiteral("Goodies"));
    ASSERT_NE(goodies, nullptr);
    const QStringList items = Open(*goodies);
    // A second opening must give the same list: refilling may not append the items again.
    EXPECT_EQ(Open(*goodies), items);
    // The product names no page of extras online: no item leads there.
    ASSERT_EQ(items.size(), 1);
    QMenu* tutorials = goodies->actions().front()->menu();
    ASSERT_NE(tutorials, nullptr);
    EXPECT_EQ(tutorials->title(), QStringLiteral("Tutorials"));
    EXPECT_EQ(Open(*tutorials),
        (QStringList {QStringLiteral("Your first strip"), QStringLiteral("Colouring with the paint bucket"),
            QStringLiteral("Using onion skin"), QStringLiteral("Quick start"), QStringLiteral("User guide")}));

    QMenu* skins = MenuTitled(*app.GetMenuBar(), QStringLiteral("Skin"));
    ASSERT_NE(skins, nullptr);
    EXPECT_EQ(Open(*skins), QStringList {QStringLiteral("Classic*")});
}

} // namespace
