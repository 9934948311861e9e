/*
 * Starts the program inside the test's process and checks its start-up, command line, language
 * choice, quitting, menus and shortcut blocking. The usual path is to write preferences or
 * resource files, call Start(), let Settle() run the queued work, and then read the file commands
 * back from the developer log or look at the windows. File dialogs are answered by a runner the
 * test installs, message boxes and the save question by the fixture's scripted handler. Anything
 * start-up reads must be in place before Start(), and the log is cleared where only later commands
 * count.
 */
#include "CAnimationSetObj.h"
#include "CScrollDrawView.h"
#include "DT_DrawingToolManager.h"
#include "GUT_Action.h"
#include "GUT_CmdUI.h"
#include "GUT_FileDialog.h"
#include "KVOAppCommandInterface.h"
#include "KVOAppTestSupport.h"
#include "KVODocument.h"
#include "KVOMainWindow.h"
#include "KVO_RecentFileList.h"
#include "PR_Preferences.h"
#include "VS_Framework.h"

#include <QDialog>
#include <QDir>
#include <QDoubleSpinBox>
#include <QEventLoop>
#include <QFile>
#include <QFrame>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <fstream>

namespace {

// The application's command services as far as the tools reach them: a
// drawing tool manager is the current one while installed.
class DrawingToolsServices : public KVOAppCommandInterface
{
public:
    // Takes over the global instance and remembers the one before it, which the destructor puts
    // back. Used as a local in a test body, it is gone before TearDown() destroys the application.
    DrawingToolsServices()
        : m_tools(&m_set)
        , m_previous(KVOAppCommandInterface::_instance)
    {
        KVOAppCommandInterface::_instance = this;
    }
    ~DrawingToolsServices() override { KVOAppCommandInterface::_instance = m_previous; }
    // These answers are fixed: no canvas, nothing in focus and no playback, so a tool can be
    // changed without any drawing view. The tool manager is the one real service here.
    CCanvasViewInterface* CanvasWndWithFocus() override { return nullptr; }
    bool XSheetInFocus() override { return false; }
    bool DrawingViewInFocus() override { return false; }
    void EnableTabletContext(bool) override { }
    void RefreshAllEditors(CCanvasViewInterface*) override { }
    DT_ToolManager* GetCurrentToolManager() override { return &m_tools; }
    bool InPlayback() override { return false; }
    bool LibraryIsVisible() override { return false; }
    void TextToolBrushSizeToolSwapper(bool) override { }

    // Must stay declared before m_tools, whose constructor receives its address: members are built
    // in the order of declaration and destroyed in reverse.
    CAnimationSetObj m_set;
    DT_DrawingToolManager m_tools;
    KVOAppCommandInterface* m_previous;
};

using kvotest::AppLog;
using kvotest::AppTest;
using kvotest::Settle;

// Picks the file commands out of the whole log since it was last cleared. The 13 is the length of
// "file command ", so a line holding "file command OnFileNew()" yields "OnFileNew()"; lines
// without that text are passed over.
std::vector<std::string> Commands()
{
    std::vector<std::string> commands;
    for (const std::string& line : AppLog()) {
        const auto at = line.find("file command ");
        if (at != std::string::npos)
            commands.push_back(line.substr(at + 13));
    }
    return commands;
}

// Titles without their mnemonic marks, so "&File" reads "File". text() returns a copy, so the
// action keeps its mark.
QStringList MenuTitles(const QMenuBar& bar)
{
    QStringList titles;
    for (const QAction* item : bar.actions())
        titles << item->text().remove(QLatin1Char('&'));
    return titles;
}

// Runs the event loop, asks for `request` once it runs, and answers how it
// ended: 0 when the program quit, 7 when it was still running a second later.
int RunAndQuit(const std::function<void()>& request)
{
    // A loop of its own: the program's quit ends every running loop, and
    // the test's time limit ends this one only.
    QEventLoop loop;
    // A delay of 0 only queues the request, so it runs inside exec() below and a quit it asks for
    // finds a loop to end.
    QTimer::singleShot(0, request);
    // The loop is the timer's context object: when the program quits early the loop is destroyed
    // and this callback is dropped with it.
    QTimer::singleShot(1000, &loop, [&loop] { loop.exit(7); });
    return loop.exec();
}

// The first part checks a start with the default preference, the second drives the same running
// program through the other values.
TEST_F(AppTest, FirstActionsFollowTheStartUpPreference)
{
    // The open dialog of preference 2 is cancelled.
    const GUT_FileDialog::Runner previous
        = GUT_FileDialog::SetRunner([](const GUT_FileDialog::Request&) { return QStringList(); });
    KVOApplication& app = Start();
    Settle();
    // The product's default, 4: a new project, then the introduction.
    EXPECT_EQ(Commands(), (std::vector<std::string> {"OnFileNew()", "ShowIntroductionDlg()"}));
    EXPECT_NE(app.GetWorkingDocument(), nullptr);
    EXPECT_TRUE(app.IsStartUpFinished());
    EXPECT_TRUE(app.GetMainWindow()->isVisible());
    EXPECT_EQ(app.GetPhase(), 2);
    // The offscreen platform has no OpenGL: the QPainter back end draws.
    EXPECT_FALSE(CScrollDrawView::s_useOpenGL);
    EXPECT_NE(VS_Framework::m_pInst, nullptr);

    // Start-up values and the commands they must log. 5 and -1 log none.
    const struct
    {
        int startup;
        std::vector<std::string> commands;
    } cases[] = {
        {0, {"OnOpenProjectWizard()"}},
        {1, {"OpenLastDocuement()"}},
        {2, {"OnFileOpen()"}},
        {3, {"OnFileNewWizard()"}},
        {5, {}},
        {-1, {}},
    };
    for (const auto& c : cases) {
        // Without this the commands of the cases before would still be in the log and spoil the
        // comparison.
        AppLog().clear();
        app.ScheduleFirstAction(c.startup);
        Settle();
        EXPECT_EQ(Commands(), c.commands) << "start-up preference " << c.startup;
    }
    // The runner is shared by all file dialogs, so the earlier one is put back.
    GUT_FileDialog::SetRunner(previous);
}

TEST_F(AppTest, LaunchFileWinsOverThePreference)
{
    const std::filesystem::path project = m_folder.path() / "strip.plp";
    std::ofstream(project) << "not yet a project";
    // Stored before Start(), which acts on it. Alone, 3 would log OnFileNewWizard(), as the table
    // in the test above shows; its absence below proves that the file took precedence.
    PR_Preferences::GetInstance().StoreUserPref(UT_String(u"General"), UT_String(u"StartupBehavior"), 3);
    // The two unknown options are passed over and the first plain argument becomes the launch
    // file. "layout" comes too late to switch the mode on, and the second file name is not used.
    KVOApplication& app = Start({"--unknown", "-x", project.string(), "layout", "second.plp"});
    EXPECT_EQ(app.GetLaunchFile().GetFilePath().utf8(), project.string());
    EXPECT_FALSE(app.IsEditLayoutMode());
    Settle();
    // That file is no project: the user hears so, and under this preference
    // the empty window follows.
    EXPECT_EQ(Commands(), (std::vector<std::string> {"OnFileOpenRegistered()", "OnOpenProjectWizard()"}));
    EXPECT_EQ(app.GetWorkingDocument(), nullptr);
    EXPECT_FALSE(m_handler.m_texts.empty());
}

TEST_F(AppTest, OpenRequestAfterStartOpensAtOnceAndNotUnderADialog)
{
    // 2: the open dialog, which opens no project.
    PR_Preferences::GetInstance().StoreUserPref(UT_String(u"General"), UT_String(u"StartupBehavior"), 2);
    const GUT_FileDialog::Runner previous
        = GUT_FileDialog::SetRunner([](const GUT_FileDialog::Request&) { return QStringList(); });
    KVOApplication& app = Start();
    Settle();
    EXPECT_EQ(Commands(), std::vector<std::string> {"OnFileOpen()"});
    AppLog().clear();
    // This file is never created, so opening it fails and the empty window follows, as it does for
    // the broken project in the test above.
    const PL_FileSpec file(UT_String(QString::fromStdString((m_folder.path() / "a.plp").string())));

    QDialog dialog(app.GetMainWindow());
    dialog.setModal(true);
    dialog.show();
    // Refused while the dialog is modal, and not kept for later: the list expected at the end of
    // the test holds one open command, from the request made after the dialog was hidden.
    app.DoOpenDocument({file});
    Settle();
    EXPECT_TRUE(Commands().empty());
    dialog.hide();

    // An empty request logs nothing, so it adds no entry to the list expected below.
    app.DoOpenDocument({});
    app.DoOpenDocument({file});
    Settle();
    EXPECT_EQ(Commands(), (std::vector<std::string> {"OnFileOpenRegistered()", "OnOpenProjectWizard()"}));
    GUT_FileDialog::SetRunner(previous);
}

// Shows the rules of the parser one by one. "layout" counts directly after the program's name but
// not after a file. Both "-style" and "-styleEditor" ask for the style sheet editor, other options
// are ignored, and an empty argument is no file. The first file name wins, and a relative one is
// completed with the current folder: "a.plp" becomes here + "/a.plp".
TEST(KVOApplicationCommandLine, ArgumentsTheToolkitLeaves)
{
    const QString here = QDir::currentPath();
    const struct
    {
        QStringList arguments;
        bool editLayout;
        bool styleSheetEditor;
        QString file;
    } cases[] = {
        {{QStringLiteral("pellar")}, false, false, {}},
        {{QStringLiteral("pellar"), QStringLiteral("layout")}, true, false, {}},
        {{QStringLiteral("pellar"), QStringLiteral("a.plp"), QStringLiteral("layout")}, false, false,
            here + QStringLiteral("/a.plp")},
        {{QStringLiteral("pellar"), QStringLiteral("-styleEditor")}, false, true, {}},
        {{QStringLiteral("pellar"), QStringLiteral("/x/b.plp"), QStringLiteral("-style")}, false, true,
            QStringLiteral("/x/b.plp")},
        {{QStringLiteral("pellar"), QStringLiteral("--verbose"), QStringLiteral("-q"), QStringLiteral("/x/c.plp"),
             QStringLiteral("/x/d.plp")},
            false, false, QStringLiteral("/x/c.plp")},
        {{QStringLiteral("pellar"), QStringLiteral("")}, false, false, {}},
    };
    for (const auto& c : cases) {
        const KVOApplication::CommandLine line = KVOApplication::ParseCommandLine(c.arguments);
        // The joined arguments name the failing row, since the rows share these lines.
        EXPECT_EQ(line.editLayout, c.editLayout) << c.arguments.join(u' ').toStdString();
        EXPECT_EQ(line.styleSheetEditor, c.styleSheetEditor) << c.arguments.join(u' ').toStdString();
        EXPECT_EQ(line.file, c.file) << c.arguments.join(u' ').toStdString();
    }
}

// Which "-style" forms reach the program: the toolkit takes "-style NAME",
// "-style=NAME", "-stylesheet FILE" and "-stylesheet=FILE" for itself.
TEST(KVOApplicationCommandLine, StyleOptionsTheToolkitTakes)
{
    // Qt allows one application object at a time, and this test builds its own.
    if (QCoreApplication::instance())
        GTEST_SKIP() << "the application needs a process of its own";
    // Ten arguments go in. The toolkit removes "-style" and "-stylesheet" with the value after
    // each, and the two forms with '=', six in all. Four remain, among them "-styleEditor" and
    // "-stylesheet-editor", which only begin like its own options.
    std::vector<std::string> arguments {"pellar", "-style", "fusion", "-stylesheet", "none.qss", "-style=fusion",
        "-stylesheet=none.qss", "-styleEditor", "-stylesheet-editor", "layout"};
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    // QApplication takes this by reference and lowers it as it removes arguments, so it has to be
    // a variable that outlives the application.
    int argc = static_cast<int>(arguments.size());
    QApplication application(argc, argv.data());
    EXPECT_EQ(QCoreApplication::arguments(),
        (QStringList {QStringLiteral("pellar"), QStringLiteral("-styleEditor"), QStringLiteral("-stylesheet-editor"),
            QStringLiteral("layout")}));
    const auto line = KVOApplication::ParseCommandLine(QCoreApplication::arguments());
    EXPECT_TRUE(line.styleSheetEditor);
    // "layout" follows two options here, so it is not in the place where it counts.
    EXPECT_FALSE(line.editLayout);
}

// The user's languages are tried in their order and the region does not matter: "fr-FR" finds
// French although "en-US" is also offered, and "de-DE" is passed over for "en-GB". With no match
// the answer is English, and with no languages to choose from it is an empty string.
TEST(KVOApplicationLanguage, FirstUserLanguageTheProgramHas)
{
    const QStringList both {QStringLiteral("English"), QStringLiteral("French")};
    EXPECT_EQ(
        KVOApplication::ChooseLanguage({QStringLiteral("fr-FR"), QStringLiteral("en-US")}, both), UT_String(u"French"));
    EXPECT_EQ(KVOApplication::ChooseLanguage({QStringLiteral("de-DE"), QStringLiteral("en-GB")}, both),
        UT_String(u"English"));
    EXPECT_EQ(KVOApplication::ChooseLanguage({QStringLiteral("de-DE")}, both), UT_String(u"English"));
    EXPECT_EQ(KVOApplication::ChooseLanguage({QStringLiteral("fr")}, {}), UT_String());
}

// Goes through the ways to quit with one changed project. A result of 7 from RunAndQuit() means
// the program was still running, 0 that it ended. The answers to the save question are 0 for
// cancel, 1 for save and 2 for don't save.
TEST_F(AppTest, QuitIsRefusedUnderAModalWindowAPopupOrACancel)
{
    KVOApplication& app = Start();
    Settle();
    ASSERT_NE(app.GetWorkingDocument(), nullptr);
    // An unchanged project would not raise the save question, and the refusals below could not be
    // told from a quit without one.
    app.GetWorkingDocument()->SetModifiedFlag(true);

    QDialog dialog(app.GetMainWindow());
    dialog.setModal(true);
    dialog.show();
    EXPECT_EQ(RunAndQuit([&] { app.OnQuit(); }), 7);
    dialog.hide();

    QMenu popup;
    popup.addAction(QStringLiteral("item"));
    EXPECT_EQ(RunAndQuit([&] {
        // Opened within the request so that it is up at the moment OnQuit() is called, and closed
        // again before the loop goes on.
        popup.popup(QPoint(10, 10));
        app.OnQuit();
        popup.close();
    }),
        7);
    // Both refusals come before the question: the user is not asked about saving when the program
    // cannot quit anyway.
    EXPECT_TRUE(m_handler.m_questions.empty());

    // Cancel, then Save with the save dialog cancelled: both keep the
    // program and the project.
    const GUT_FileDialog::Runner previous
        = GUT_FileDialog::SetRunner([](const GUT_FileDialog::Request&) { return QStringList(); });
    // One answer is used up by each of the two requests. The second one leads to the save dialog,
    // which the runner above cancels with an empty list.
    m_handler.m_answers = {0, 1};
    EXPECT_EQ(RunAndQuit([&] { app.OnQuit(); }), 7);
    EXPECT_EQ(RunAndQuit([&] { app.OnQuit(); }), 7);
    GUT_FileDialog::SetRunner(previous);
    EXPECT_EQ(m_handler.m_questions, (std::vector<bool> {true, true}));
    // Cancelling the save dialog is the user's choice and no error, so no message box appears.
    EXPECT_TRUE(m_handler.m_texts.empty());
    ASSERT_NE(app.GetWorkingDocument(), nullptr);

    // The desktop's quit request and closing the main window ask the same.
    m_handler.m_answers = {0, 0};
    EXPECT_EQ(RunAndQuit([&] {
        QEvent quit(QEvent::Quit);
        QCoreApplication::sendEvent(&app, &quit);
    }),
        7);
    // No event loop is needed here: the question is put during close(), and the cancel leaves the
    // window showing.
    app.GetMainWindow()->close();
    EXPECT_TRUE(app.GetMainWindow()->isVisible());
    // Two from the requests above, one from the quit event and one from closing the window.
    EXPECT_EQ(m_handler.m_questions.size(), 4u);
    ASSERT_NE(app.GetWorkingDocument(), nullptr);

    // Don't Save lets the program end.
    m_handler.m_answers = {2};
    EXPECT_EQ(RunAndQuit([&] { app.OnQuit(); }), 0);
    EXPECT_EQ(app.GetWorkingDocument(), nullptr);
}

// Closing the window with Don't Save must end the program after a single question; the quit that
// follows the closing may not ask again.
TEST_F(AppTest, ClosingTheLastWindowQuitsThroughTheQuestion)
{
    KVOApplication& app = Start();
    Settle();
    app.GetWorkingDocument()->SetModifiedFlag(true);
    m_handler.m_answers = {2};
    // The program's own event loop: its end is what the last window's
    // closing asks for.
    QTimer::singleShot(0, [&] { app.GetMainWindow()->close(); });
    // The test's time limit: if the closing did not end the loop, exec() returns 7 instead of
    // hanging.
    QTimer::singleShot(1000, [] { QCoreApplication::exit(7); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_EQ(m_handler.m_questions.size(), 1u);
    EXPECT_FALSE(app.GetMainWindow()->isVisible());
}

TEST_F(AppTest, QuitShortcutEndsTheProgram)
{
    KVOApplication& app = Start();
    Settle();
    // Key events sent to the window reach its shortcuts only while it is the active window.
    ASSERT_TRUE(kvotest::ShowActive(*app.GetMainWindow()));
    // A new project first, which rebuilds the menus.
    QTest::keyClick(app.GetMainWindow(), Qt::Key_N, Qt::ControlModifier);
    Settle();
    // The start has already logged OnFileNew(), but followed by ShowIntroductionDlg(). As the last
    // entry it can only come from Ctrl+N.
    EXPECT_EQ(Commands().back(), "OnFileNew()");
    // The new project is unchanged, so no question is expected. One would be answered with cancel,
    // as no answer is scripted, and the result would be 7.
    EXPECT_EQ(RunAndQuit([&] { QTest::keyClick(app.GetMainWindow(), Qt::Key_Q, Qt::ControlModifier); }), 0);
    EXPECT_EQ(app.GetWorkingDocument(), nullptr);
}

TEST_F(AppTest, SidePanelCommandsFollowThePageShown)
{
    QZApplication& app = Start();
    Settle();
    // Stands in for the side panel under the object names the commands look for. The page added
    // first is the current one, so the drawing tools show at index 0 and the library waits at
    // index 1.
    auto* stack = new QStackedWidget(app.GetMainWindow()->centralWidget());
    stack->setObjectName(QStringLiteral("SidePanelStack"));
    for (const char* name : {"DrawingToolsFrame", "ArtLibraryFrame"}) {
        auto* frame = new QFrame(stack);
        frame->setObjectName(QString::fromLatin1(name));
        stack->addWidget(frame);
    }
    // A fresh GUT_CmdUI for each query, so a check mark or text from an earlier one cannot be
    // mistaken for a new answer.
    const auto state = [&app] {
        GUT_CmdUI ui;
        app.OnUpdateSwitchBetweenArtLibAndTools(&ui);
        return ui;
    };
    // The check mark stands for the library page, while the text names the page the command would
    // switch to.
    EXPECT_FALSE(state().IsChecked());
    EXPECT_EQ(state().GetText(), UT_String(u"Show Library"));
    DrawingToolsServices services;
    // Starts from the brush so that the change to the select tool can be seen.
    services.m_tools.OnBrushTool();
    app.OnShowArtLibrary();
    EXPECT_EQ(services.m_tools.GetDrawingToolID(), DT_DrawingToolManager::kSelectTool);
    // The library page is already showing this time, and the tool must change all the same.
    services.m_tools.OnBrushTool();
    app.OnShowArtLibrary();
    EXPECT_EQ(services.m_tools.GetDrawingToolID(), DT_DrawingToolManager::kSelectTool) << "each time it is asked";
    EXPECT_EQ(stack->currentWidget()->objectName(), QStringLiteral("ArtLibraryFrame"));
    EXPECT_TRUE(state().IsChecked());
    EXPECT_EQ(state().GetText(), UT_String(u"Show Drawing Tools"));
    app.OnSwitchBetweenArtLibAndTools();
    EXPECT_EQ(stack->currentWidget()->objectName(), QStringLiteral("DrawingToolsFrame"));
    // Changed by another hand, the check mark follows the page shown.
    stack->setCurrentIndex(1);
    EXPECT_TRUE(state().IsChecked());
    EXPECT_TRUE(state().IsEnabled());
}

TEST_F(AppTest, MenusComeInTheFixedOrderWithAboutOnce)
{
    // The level file is overwritten below, so this works on a copy; it has to be in use before
    // Start() loads the resources.
    const std::filesystem::path resources = UsePrivateResources();
    // A level file without "Pages", its menus in another order.
    std::ofstream(resources / "menuBarLevelTwo.xml") << R"(<!DOCTYPE menu-def>
<menu-def>
  <menu text="IDS_MENU_HELP"><element action="appHelp"/></menu>
  <menu text="IDS_MENU_GOODIES"><element action="selectAll"/></menu>
  <menu text="IDS_MENU_PLAY"><element action="playStop"/></menu>
  <menu text="IDS_MENU_FILE"><element action="fileNew"/><menu text="IDS_MENU_RECENT_FILES"/></menu>
</menu-def>)";
    // With the open dialog cancelled, preference 2 leaves the program without a project, which is
    // the state that shows the welcome screen's menus.
    PR_Preferences::GetInstance().StoreUserPref(UT_String(u"General"), UT_String(u"StartupBehavior"), 2);
    const GUT_FileDialog::Runner previous
        = GUT_FileDialog::SetRunner([](const GUT_FileDialog::Request&) { return QStringList(); });
    KVOApplication& app = Start();
    Settle();
    QMenuBar& bar = *app.GetMenuBar();
    // No project yet: the welcome screen's menus.
    EXPECT_EQ(MenuTitles(bar), (QStringList {QStringLiteral("File"), QStringLiteral("Help")}));

    app.OnFileNew();
    // Build 0 is the one OnFileNew() brought about; 1 and 2 are rebuilt by hand and must give the
    // same bar. The file lists Help, Goodies, Play, File, so the order expected here comes from
    // the program.
    for (int build = 0; build < 3; ++build) {
        if (build > 0)
            app.BuildMenus();
        Settle();
        EXPECT_EQ(MenuTitles(bar),
            (QStringList {
                QStringLiteral("File"), QStringLiteral("Play"), QStringLiteral("Goodies"), QStringLiteral("Help")}))
            << "build " << build;
        ASSERT_NE(app.GetRecentFileList()->GetMenu(), nullptr);
        EXPECT_EQ(app.GetRecentFileList()->GetMenu()->title(), QStringLiteral("Recent Files"));
    }
    // The welcome screen's Help menu got About on the first build; the level
    // file's Help menu has none and later builds add none.
    const QAction* about = app.GetAccelerators().GetAction(QStringLiteral("appAbout"))->GetQAction();
    EXPECT_FALSE(bar.actions().back()->menu()->actions().contains(about));
    // Only the live menus remain, the replaced ones are gone.
    for (const char* title : {"File", "Play", "Goodies", "Help", "Recent Files"}) {
        const auto named = [title](const QMenu* menu) { return menu->title() == QString::fromUtf8(title); };
        // The search goes through all levels below the bar, so a replaced menu still owned by it
        // would raise the count to 2. Settle() has delivered the deferred deletes by now.
        const QList<QMenu*> menus = bar.findChildren<QMenu*>();
        EXPECT_EQ(std::count_if(menus.begin(), menus.end(), named), 1) << title;
    }
}

TEST_F(AppTest, AboutIsInTheLastMenuOnce)
{
    KVOApplication& app = Start();
    Settle();
    const QAction* about = app.GetAccelerators().GetAction(QStringLiteral("appAbout"))->GetQAction();
    // Help is expected last in the bar, and About is looked for in that last menu.
    QMenu* help = app.GetMenuBar()->actions().back()->menu();
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->actions().count(about), 1);
    EXPECT_EQ(help->title().remove(QLatin1Char('&')), QStringLiteral("Help"));
}

TEST_F(AppTest, AboutCommandOpensTheAboutBoxUnlessAWindowIsModal)
{
    KVOApplication& app = Start();
    Settle();
    QAction* about = app.GetAccelerators().GetAction(QStringLiteral("appAbout"))->GetQAction();
    QString seen;
    // Queued before the trigger because the About box is modal: trigger() returns once the box is
    // closed, and this callback, run by the box's own loop, closes it.
    QTimer::singleShot(0, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            seen = QString::fromLatin1(modal->metaObject()->className());
            modal->close();
        }
    });
    about->trigger();
    EXPECT_EQ(seen, QStringLiteral("SU_AboutDlg"));

    // Under another modal window the command does nothing.
    QDialog dialog(app.GetMainWindow());
    dialog.setModal(true);
    dialog.show();
    seen.clear();
    QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        // The test's own dialog is the active modal window here. It has to be left out, or it
        // would be recorded and closed in place of an About box.
        if (modal && modal != &dialog) {
            seen = QString::fromLatin1(modal->metaObject()->className());
            modal->close();
        }
    });
    app.OnAppAbout();
    // Gives the queued check its turn, as no modal box runs a loop this time.
    QCoreApplication::processEvents();
    EXPECT_TRUE(seen.isEmpty()) << seen.toStdString();
    EXPECT_EQ(QApplication::activeModalWidget(), &dialog);
    dialog.hide();
}

TEST_F(AppTest, DamagedDefinitionFileIsShownAndStopsTheStart)
{
    const std::filesystem::path resources = UsePrivateResources();
    // Cut off in the middle of a tag, so the file is not well-formed XML.
    std::ofstream(resources / "actions.xml") << "<action-def><mode id=\"global\"><broken";
    std::string reason;
    try {
        // The application's constructor throws, so m_app stays empty and TearDown() has nothing to
        // destroy. If nothing were thrown, reason would stay empty and the comparison below would
        // fail.
        Start();
    } catch (const KVOStartUpFailure& failure) {
        reason = failure.what();
    }
    EXPECT_EQ(reason, "error while parsing action definition file");
    ASSERT_EQ(m_handler.m_texts.size(), 1u);
    EXPECT_NE(m_handler.m_texts[0].find("error while parsing action definition file"), std::string::npos);
    // The half-built application is taken down during the throw, leaving no instance behind.
    EXPECT_EQ(QCoreApplication::instance(), nullptr);
}

TEST_F(AppTest, UnreadablePreferencesAreSetAsideAndSaidOnce)
{
    const QString folder
        = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Pellar");
    QDir().mkpath(folder);
    QFile file(folder + QStringLiteral("/preferences.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The two closing braces are missing, so this does not parse. Were the 2 in it used all the
    // same, the start would show the open dialog and make no project; the document checked below
    // proves that the default applied.
    file.write("{\"General\": {\"StartupBehavior\": 2");
    file.close();
    KVOApplication& app = Start();
    Settle();
    EXPECT_EQ(m_handler.m_texts.size(), 1u);
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/preferences.json.bad")));
    // The defaults: a new project.
    EXPECT_NE(app.GetWorkingDocument(), nullptr);
}

TEST_F(AppTest, ShortcutsStayAwayFromTextFieldsAndDialogs)
{
    KVOApplication& app = Start();
    Settle();
    QWidget* central = app.GetMainWindow()->centralWidget();
    auto* button = new QPushButton(QStringLiteral("button"), central);
    auto* lineEdit = new QLineEdit(central);
    auto* spinBox = new QDoubleSpinBox(central);
    auto* plainText = new QPlainTextEdit(central);
    auto* textEdit = new QTextEdit(central);
    // The window is already showing, and widgets added to a visible parent stay hidden until
    // shown. The casts give the list one element type.
    for (QWidget* child : {static_cast<QWidget*>(button), static_cast<QWidget*>(lineEdit),
             static_cast<QWidget*>(spinBox), static_cast<QWidget*>(plainText), static_cast<QWidget*>(textEdit)})
        child->show();
    ASSERT_TRUE(kvotest::ShowActive(*app.GetMainWindow()));

    // A focused push button lets shortcuts through, while the widgets that take typed text block
    // them, the spin box among them.
    const struct
    {
        QWidget* focus;
        bool prevented;
    } cases[] = {{button, false}, {lineEdit, true}, {spinBox, true}, {plainText, true}, {textEdit, true}};
    for (const auto& c : cases) {
        c.focus->setFocus();
        Settle();
        EXPECT_EQ(app.GetPreventShortcuts(), c.prevented) << c.focus->metaObject()->className();
    }
    // Back to the widget that blocks nothing, so that the dialog and the popup below are the sole
    // reason for a block.
    button->setFocus();
    QDialog dialog(app.GetMainWindow());
    dialog.setModal(true);
    dialog.show();
    EXPECT_TRUE(app.GetPreventShortcuts());
    dialog.hide();
    QMenu popup;
    popup.addAction(QStringLiteral("item"));
    popup.popup(QPoint(10, 10));
    EXPECT_TRUE(app.GetPreventShortcuts());
    popup.close();
    Settle();
    EXPECT_FALSE(app.GetPreventShortcuts());
    // The drawing tools holding the keyboard (the text tool typing).
    DrawingToolsServices services;
    // Installing the tool manager blocks nothing by itself; the block starts with the keyboard
    // grab and ends with its release.
    EXPECT_FALSE(app.GetPreventShortcuts());
    services.m_tools.grabKeyboard();
    EXPECT_TRUE(app.GetPreventShortcuts());
    services.m_tools.releaseKeyboard();
    EXPECT_FALSE(app.GetPreventShortcuts());
}

} // namespace
