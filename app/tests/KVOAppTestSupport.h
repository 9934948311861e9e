#pragma once

#include "AS_CellIteratorObservable.h"
#include "CDopeSheetView.h"
#include "DS_DopeSheetGrid.h"
#include "GUT_FileDialog.h"
#include "KVOApplication.h"
#include "PR_Preferences.h"
#include "QZApplication.h"
#include "QZConfig.h"
#include "QZMain.h"
#include "TestTempDir.h"
#include "UT_LoadString.h"
#include "UT_MessageHandler.h"

#include <QApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace kvotest {

// Keeps every message and answers the save question from a script
// (cancel when the script has run out); message boxes answer from their own
// script, the first button when it has run out.
class ScriptedHandler : public UT_MessageHandler
{
public:
    int HandleMessage(MessageType, const UT_String&, const UT_String& text, const UT_String&, const UT_String&,
        const UT_String&) override
    {
        m_texts.push_back(text.utf8());
        if (m_messageAnswers.empty())
            return 1;
        const int answer = m_messageAnswers.front();
        m_messageAnswers.pop_front();
        return answer;
    }
    int AskSaveChange(bool quitting, const UT_String&, const UT_String&) override
    {
        m_questions.push_back(quitting);
        if (m_answers.empty())
            return 0;
        const int answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    }
    std::vector<std::string> m_texts;
    std::vector<bool> m_questions;
    std::deque<int> m_answers;
    std::deque<int> m_messageAnswers;
};

// The lines the application wrote to its developer log, in order.
inline std::vector<std::string>& AppLog()
{
    static std::vector<std::string> log;
    return log;
}

inline void CaptureAppLog()
{
    QLoggingCategory::setFilterRules(QStringLiteral("pellar.app.debug=true"));
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext& context, const QString& text) {
        if (context.category && std::string(context.category) == "pellar.app")
            AppLog().push_back(text.toStdString());
    });
}

// Runs the event loop until nothing is pending any more (timers of 0 ms
// and 1 ms included).
inline void Settle()
{
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTest::qWait(5);
    }
}

// The exposure sheet's cell of a frame on the current level's line (the
// first line without one), scrolled into view; in the grid's viewport.
inline QRect SheetCell(CDopeSheetView& sheet, int frame)
{
    DS_DopeSheetGrid& grid = *sheet.GetGrid();
    const int line
        = std::max(0, AS_GlobalCellIteratorObservable().GetCurrentLevelIdx(AS_COVisIdx::kColumnGroup).GetIndex());
    grid.ensureCellVisible(frame, line);
    return grid.frameCellGeometry(frame, line).translated(-grid.visibleContents().topLeft());
}

// A click on that cell.
inline void ClickSheetCell(CDopeSheetView& sheet, int frame)
{
    const QRect cell = SheetCell(sheet, frame);
    QTest::mouseClick(sheet.GetGrid()->viewport(), Qt::LeftButton, {}, cell.center());
}

// What that cell shows now.
inline QImage SheetCellImage(CDopeSheetView& sheet, int frame)
{
    const QRect cell = SheetCell(sheet, frame);
    return sheet.GetGrid()->viewport()->grab(cell).toImage();
}

// A widget window that shows and takes the keyboard focus as a user's would.
inline bool ShowActive(QWidget& window)
{
    window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    for (int i = 0; i < 50 && QApplication::activeWindow() != &window; ++i)
        QApplication::processEvents();
    return QApplication::activeWindow() == &window;
}

// The title the window system shows: the window's title with its
// unsaved-changes mark filled in.
inline QString ShownTitle(const QWidget& window)
{
    return window.windowHandle() ? window.windowHandle()->title() : QString();
}

// The program started in the test's process, with the product's
// configuration and a scripted message handler. The application object is
// one per process: ctest runs every test in a process of its own.
class AppTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (QCoreApplication::instance())
            GTEST_SKIP() << "the application needs a process of its own";
        UT_Config::Register(new QZConfig([] {
            const KVOApplication* application = KVOApplication::Instance();
            return application ? application->GetPhase() : 0;
        }));
        CaptureAppLog();
        AppLog().clear();
    }

    void TearDown() override
    {
        m_app.reset();
        qInstallMessageHandler(nullptr);
    }

    // Starts the program with these arguments after the program's name.
    QZApplication& Start(const std::vector<std::string>& arguments = {})
    {
        m_arguments = {"pellar"};
        m_arguments.insert(m_arguments.end(), arguments.begin(), arguments.end());
        m_argv.clear();
        for (std::string& argument : m_arguments)
            m_argv.push_back(argument.data());
        m_argv.push_back(nullptr);
        m_argc = static_cast<int>(m_arguments.size());
        // As main() starts it.
        QZPrepareStart();
        m_app = std::make_unique<QZApplication>(m_argc, m_argv.data());
        // The introduction dialog is modal: only the tests that drive it
        // ask for it again.
        PR_Preferences::GetInstance().SetShowIntroductionDlg(false);
        return *m_app;
    }

    // A private copy of the program's resources, used from now on.
    std::filesystem::path UsePrivateResources()
    {
        const std::filesystem::path source = UT_ResourcesFolder();
        const std::filesystem::path copy = m_folder.path() / "Resources";
        std::filesystem::copy(source, copy, std::filesystem::copy_options::recursive);
        setenv("PELLAR_RESOURCES", copy.c_str(), 1);
        return copy;
    }

    pellar::test::TestTempDir m_folder;
    ScriptedHandler m_handler;
    UT_MsgHandlerSetter m_setter {&m_handler};
    std::vector<std::string> m_arguments;
    std::vector<char*> m_argv;
    int m_argc = 0;
    std::unique_ptr<QZApplication> m_app;
};

// The program with the user's folders (home with its Documents, settings,
// data, cache, temporary files) in the test's folder, and the file dialogs
// answering from the test: the next path chosen, or cancel.
class ChoosingAppTest : public AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        if (IsSkipped())
            return;
        const std::filesystem::path top = m_folder.path();
        for (const char* folder : {"home/Documents", "config", "data", "cache", "tmp"})
            std::filesystem::create_directories(top / folder);
        setenv("HOME", (top / "home").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (top / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (top / "data").c_str(), 1);
        setenv("XDG_CACHE_HOME", (top / "cache").c_str(), 1);
        setenv("TMPDIR", (top / "tmp").c_str(), 1);
        m_previousRunner = GUT_FileDialog::SetRunner([this](const GUT_FileDialog::Request&) {
            if (m_choices.empty())
                return QStringList();
            const QString path = m_choices.front();
            m_choices.pop_front();
            return QStringList {path};
        });
    }
    void TearDown() override
    {
        GUT_FileDialog::SetRunner(m_previousRunner);
        AppTest::TearDown();
    }

    std::filesystem::path Home() const { return m_folder.path() / "home"; }
    // The path the next file dialog answers with.
    void Choose(const std::filesystem::path& path) { m_choices.push_back(QString::fromStdString(path.string())); }

    std::deque<QString> m_choices;
    GUT_FileDialog::Runner m_previousRunner;
};

} // namespace kvotest
