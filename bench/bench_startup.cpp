// Start-up to the main window's first paint, in this process: the whole
// program start (resources, preferences, skins, actions, menus, the back end,
// the first project) against a plain Qt widgets program that builds a
// QMainWindow with as many menus, actions (text and shortcut each) and
// widgets, shows it at the same size and waits for the same first paint.
// Each run makes and destroys its own application object.
//
// Checked: both windows come up with the same number of menus and actions
// (a mismatch fails the run). Preferences live in a private folder.
#include "KVOApplication.h"
#include "PR_Preferences.h"
#include "KVOMainWindow.h"
#include "QZApplication.h"
#include "QZConfig.h"
#include "UT_Config.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// The command line of one run; QApplication keeps a reference to argc.
struct Arguments
{
    std::string name = "bench_startup";
    std::vector<char*> argv {name.data(), nullptr};
    int argc = 1;
};

// Sees the first paint of anything inside `window`.
class FirstPaint : public QObject
{
public:
    explicit FirstPaint(QWidget* window)
        : m_window(window)
    { }
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            auto* widget = qobject_cast<QWidget*>(object);
            if (widget && widget->window() == m_window)
                m_painted = true;
        }
        return false;
    }
    // Runs the event loop until the window painted; false after 10 s.
    bool Wait()
    {
        QElapsedTimer clock;
        clock.start();
        while (!m_painted && clock.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return m_painted;
    }

private:
    QWidget* m_window;
    bool m_painted = false;
};

struct Shape
{
    int menus = 0;
    int actions = 0;
};

// The menus and commands a user can reach from the menu bar.
void Count(const QList<QAction*>& items, Shape& shape)
{
    for (const QAction* item : items) {
        if (const QMenu* menu = item->menu()) {
            ++shape.menus;
            Count(menu->actions(), shape);
        } else if (!item->isSeparator()) {
            ++shape.actions;
        }
    }
}

Shape ShapeOf(QMainWindow& window)
{
    Shape shape;
    Count(window.menuBar()->actions(), shape);
    return shape;
}

Shape& PellarShape()
{
    static Shape shape;
    return shape;
}

void PrivateFolders()
{
    static const std::filesystem::path root = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "pellar-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        return std::filesystem::path(pattern);
    }();
    for (const char* sub : {"config", "cache", "data"})
        std::filesystem::create_directories(root / sub);
    setenv("HOME", root.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
}

void BM_PellarStartUp(benchmark::State& state)
{
    PrivateFolders();
    UT_Config::Register(new QZConfig([] {
        const KVOApplication* application = KVOApplication::Instance();
        return application ? application->GetPhase() : 0;
    }));
    for (auto _ : state) {
        Arguments arguments;
        QElapsedTimer clock;
        clock.start();
        QZApplication application(arguments.argc, arguments.argv.data());
        // The introduction dialog over the new project is modal and waits
        // for the user; the start is timed to the main window's first paint.
        PR_Preferences::GetInstance().SetShowIntroductionDlg(false);
        FirstPaint paint(application.GetMainWindow());
        application.installEventFilter(&paint);
        if (!paint.Wait()) {
            state.SkipWithError("the main window never painted");
            break;
        }
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) * 1e-9);
        // The first action (a new project) has built its menus.
        QCoreApplication::processEvents();
        PellarShape() = ShapeOf(*application.GetMainWindow());
        application.removeEventFilter(&paint);
    }
}

void BM_PlainQtStartUp(benchmark::State& state)
{
    const Shape wanted = PellarShape();
    if (wanted.menus == 0) {
        state.SkipWithError("run after BM_PellarStartUp, which gives the window's shape");
        return;
    }
    for (auto _ : state) {
        Arguments arguments;
        QElapsedTimer clock;
        clock.start();
        QApplication application(arguments.argc, arguments.argv.data());
        QMainWindow window;
        int actions = 0;
        for (int m = 0; m < wanted.menus; ++m) {
            QMenu* menu = window.menuBar()->addMenu(QStringLiteral("Menu %1").arg(m));
            const int count = wanted.actions / wanted.menus + (m < wanted.actions % wanted.menus ? 1 : 0);
            for (int a = 0; a < count; ++a, ++actions) {
                auto* action = menu->addAction(QStringLiteral("Command %1").arg(actions));
                action->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key(Qt::Key_A + actions % 26)));
            }
        }
        window.setCentralWidget(new QWidget);
        window.resize(1015, 670);
        window.show();
        FirstPaint paint(&window);
        application.installEventFilter(&paint);
        if (!paint.Wait()) {
            state.SkipWithError("the main window never painted");
            break;
        }
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) * 1e-9);
        const Shape shape = ShapeOf(window);
        if (shape.menus != wanted.menus || shape.actions != wanted.actions) {
            state.SkipWithError("the plain window's shape differs");
            break;
        }
        application.removeEventFilter(&paint);
    }
}

} // namespace

// Timed from the application's construction to the first paint; the
// program's shutdown (which stores the preferences) is not part of it.
BENCHMARK(BM_PellarStartUp)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainQtStartUp)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
