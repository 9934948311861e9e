// One idle-time validation pass over 300 tool-bar actions whose commands
// are found by slot name along a 10-deep chain of widgets, each with a
// delegate, against the plain Qt way of keeping the same states: a direct
// call of each update function on a handler the program holds, then the
// same setters on the same actions. The chain's handlers are spread over
// its depth (the focus widget's delegate, a middle one's, the top-level
// window's, the document) and a fifth of the commands has no handler, so
// its lookup walks the whole chain to the application.
//
// Checked: after each run every action shows the state its handler gives
// (a mismatch fails the run).
#include "GUT_Action.h"
#include "GUT_CmdUI.h"
#include "GUT_IdleTimeValidator.h"
#include "GUT_NullTarget.h"

#include <QAction>
#include <QApplication>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// With 5 kinds and 10 command numbers there are 50 different commands, so each is shared by 6 of
// the 300 actions, and each kind has 60 actions.
constexpr int kActions = 300;
constexpr int kDepth = 10;
constexpr int kKinds = 5; // four handlers along the chain and none

// The state every handler reports for its command `index`.
void FillState(int index, GUT_CmdUI* state)
{
    // The two rules give all four combinations: 0 is disabled and checked, 1 enabled and
    // unchecked, 2 enabled and checked, 3 disabled and unchecked. A pass that sets only one of the
    // two properties therefore fails the check.
    state->SetEnabled(index % 3 != 0);
    state->SetCheck(index % 2 == 0, true);
}

} // namespace

// The command handlers, one class for each place in the chain.
class FocusHandler : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    // The entry for the direct calls of Scene::SetDirectly. It applies the same rule as the update
    // slots below, so both benchmarks must end in the same states.
    void Update(int index, GUT_CmdUI* state) { FillState(index, state); }

public Q_SLOTS:
    // The command slots are empty because only their names matter here. Scene's constructor builds
    // those names as text at run time, so renaming a slot breaks its lookup without a compiler
    // error. The number in the name must equal the one given to FillState.
    void OnF0() { }
    void OnUpdateF0(GUT_CmdUI* state) { FillState(0, state); }
    void OnF1() { }
    void OnUpdateF1(GUT_CmdUI* state) { FillState(1, state); }
    void OnF2() { }
    void OnUpdateF2(GUT_CmdUI* state) { FillState(2, state); }
    void OnF3() { }
    void OnUpdateF3(GUT_CmdUI* state) { FillState(3, state); }
    void OnF4() { }
    void OnUpdateF4(GUT_CmdUI* state) { FillState(4, state); }
    void OnF5() { }
    void OnUpdateF5(GUT_CmdUI* state) { FillState(5, state); }
    void OnF6() { }
    void OnUpdateF6(GUT_CmdUI* state) { FillState(6, state); }
    void OnF7() { }
    void OnUpdateF7(GUT_CmdUI* state) { FillState(7, state); }
    void OnF8() { }
    void OnUpdateF8(GUT_CmdUI* state) { FillState(8, state); }
    void OnF9() { }
    void OnUpdateF9(GUT_CmdUI* state) { FillState(9, state); }
};

// Sits at level 5 of the chain. Its slots carry the letter M, so that a name matches one handler
// class only and the lookup cannot stop earlier.
class MiddleHandler : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    void Update(int index, GUT_CmdUI* state) { FillState(index, state); }

public Q_SLOTS:
    void OnM0() { }
    void OnUpdateM0(GUT_CmdUI* state) { FillState(0, state); }
    void OnM1() { }
    void OnUpdateM1(GUT_CmdUI* state) { FillState(1, state); }
    void OnM2() { }
    void OnUpdateM2(GUT_CmdUI* state) { FillState(2, state); }
    void OnM3() { }
    void OnUpdateM3(GUT_CmdUI* state) { FillState(3, state); }
    void OnM4() { }
    void OnUpdateM4(GUT_CmdUI* state) { FillState(4, state); }
    void OnM5() { }
    void OnUpdateM5(GUT_CmdUI* state) { FillState(5, state); }
    void OnM6() { }
    void OnUpdateM6(GUT_CmdUI* state) { FillState(6, state); }
    void OnM7() { }
    void OnUpdateM7(GUT_CmdUI* state) { FillState(7, state); }
    void OnM8() { }
    void OnUpdateM8(GUT_CmdUI* state) { FillState(8, state); }
    void OnM9() { }
    void OnUpdateM9(GUT_CmdUI* state) { FillState(9, state); }
};

// Belongs to the top-level window at level 0, the last widget reached when walking up from the
// focus widget at level 9.
class TopHandler : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    void Update(int index, GUT_CmdUI* state) { FillState(index, state); }

public Q_SLOTS:
    void OnT0() { }
    void OnUpdateT0(GUT_CmdUI* state) { FillState(0, state); }
    void OnT1() { }
    void OnUpdateT1(GUT_CmdUI* state) { FillState(1, state); }
    void OnT2() { }
    void OnUpdateT2(GUT_CmdUI* state) { FillState(2, state); }
    void OnT3() { }
    void OnUpdateT3(GUT_CmdUI* state) { FillState(3, state); }
    void OnT4() { }
    void OnUpdateT4(GUT_CmdUI* state) { FillState(4, state); }
    void OnT5() { }
    void OnUpdateT5(GUT_CmdUI* state) { FillState(5, state); }
    void OnT6() { }
    void OnUpdateT6(GUT_CmdUI* state) { FillState(6, state); }
    void OnT7() { }
    void OnUpdateT7(GUT_CmdUI* state) { FillState(7, state); }
    void OnT8() { }
    void OnUpdateT8(GUT_CmdUI* state) { FillState(8, state); }
    void OnT9() { }
    void OnUpdateT9(GUT_CmdUI* state) { FillState(9, state); }
};

// Not the delegate of any widget: Scene registers it as the active document, so its commands are
// found outside the widget chain.
class DocumentHandler : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    void Update(int index, GUT_CmdUI* state) { FillState(index, state); }

public Q_SLOTS:
    void OnD0() { }
    void OnUpdateD0(GUT_CmdUI* state) { FillState(0, state); }
    void OnD1() { }
    void OnUpdateD1(GUT_CmdUI* state) { FillState(1, state); }
    void OnD2() { }
    void OnUpdateD2(GUT_CmdUI* state) { FillState(2, state); }
    void OnD3() { }
    void OnUpdateD3(GUT_CmdUI* state) { FillState(3, state); }
    void OnD4() { }
    void OnUpdateD4(GUT_CmdUI* state) { FillState(4, state); }
    void OnD5() { }
    void OnUpdateD5(GUT_CmdUI* state) { FillState(5, state); }
    void OnD6() { }
    void OnUpdateD6(GUT_CmdUI* state) { FillState(6, state); }
    void OnD7() { }
    void OnUpdateD7(GUT_CmdUI* state) { FillState(7, state); }
    void OnD8() { }
    void OnUpdateD8(GUT_CmdUI* state) { FillState(8, state); }
    void OnD9() { }
    void OnUpdateD9(GUT_CmdUI* state) { FillState(9, state); }
};

namespace {

// A link of the focus chain, handing commands to its delegate.
class ChainWidget : public QWidget
{
    Q_OBJECT

public:
    // The delegate is only borrowed and must outlive the widget.
    ChainWidget(QObject* delegate, QWidget* parent)
        : QWidget(parent)
        , m_delegate(delegate)
    {
        setFocusPolicy(Qt::StrongFocus);
        // A layout created with a widget as parent installs itself there and is owned by it. Scene
        // needs it to nest the next widget through layout().
        new QVBoxLayout(this);
    }

public Q_SLOTS:
    // As a slot it can be invoked by name through Qt's meta-object system; the result comes back
    // through the pointer, which must not be null.
    void GetDelegate(QObject** delegate) { *delegate = m_delegate; }

private:
    QObject* m_delegate;
};

// Holds the widget chain, its handlers and two equal lists of 300 actions, one for the routed pass
// and one for the direct calls. A QApplication must exist before a Scene is built. Position i
// means the same command in both lists.
class Scene
{
public:
    Scene()
    {
        GUT_NullTarget::Init();
        // Goes in first, so that front() is the top-level window's handler in the loop below.
        m_delegates.push_back(std::make_unique<TopHandler>());
        // Level 0 is the window, level 5 the middle handler and level 9 the focus handler. The
        // other seven get a plain QObject, which has none of the command slots, so the lookup has
        // to ask it and go on.
        for (int level = 0; level < kDepth; ++level) {
            QObject* delegate = nullptr;
            if (level == kDepth / 2)
                delegate = m_middle = new MiddleHandler;
            else if (level == kDepth - 1)
                delegate = m_focus = new FocusHandler;
            else if (level == 0)
                delegate = m_delegates.front().get();
            else
                delegate = new QObject;
            // The delegate of level 0 is already owned by the vector; adding it again would delete
            // it twice.
            if (level != 0)
                m_delegates.emplace_back(delegate);
            // Each widget is the child of the one before and the first has no parent, which makes
            // it a window. Deleting the first therefore deletes the chain.
            auto* widget = new ChainWidget(delegate, m_chain.empty() ? nullptr : m_chain.back());
            if (!m_chain.empty())
                m_chain.back()->layout()->addWidget(widget);
            m_chain.push_back(widget);
        }
        m_top = static_cast<TopHandler*>(m_delegates.front().get());
        GUT_NullTarget::SetActiveDocument(&m_document);

        m_bar = new QToolBar(m_chain.front());
        m_peerBar = new QToolBar(m_chain.front());
        // The order must match the cases in SetDirectly: F is 0, M 1, T 2, D 3. No handler has
        // slots with X, so kind 4 finds none.
        static const char* const kLetters = "FMTDX";
        for (int i = 0; i < kActions; ++i) {
            // Action 37 gives kind 37 % 5 = 2 and index 37 / 5 = 7, hence the slot "1OnT7()".
            // SetDirectly and StatesAreRight repeat this arithmetic and must change with it.
            const int kind = i % kKinds;
            const int index = (i / kKinds) % 10;
            // The leading 1 is what Qt's SLOT() macro puts before a signature to mark it as a
            // slot.
            const std::string slot = "1On" + std::string(1, kLetters[kind]) + std::to_string(index) + "()";
            auto* action = new GUT_Action(QStringLiteral("Command"), QKeySequence(), m_chain.front(), "command");
            action->Connect(GUT_ActionTarget(), slot.c_str());
            action->addTo(m_bar);
            m_actions.push_back(action);
            auto* peer = new QAction(QStringLiteral("Command"), m_peerBar);
            m_peerBar->addAction(peer);
            m_peers.push_back(peer);
        }

        QWidget* window = m_chain.front();
        window->show();
        window->activateWindow();
        QApplication::setActiveWindow(window);
        // Activation arrives through the event loop and may take several rounds. The limit of 50
        // keeps the program from hanging where the window never becomes active.
        for (int i = 0; i < 50 && QApplication::activeWindow() != window; ++i)
            QApplication::processEvents();
        // Set only after the window had its chance to become active, since keyboard focus goes to
        // a widget in the active window. HasFocusChain tells whether it worked.
        m_chain.back()->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
    }

    // Deleting the window takes its child widgets and both bars with it. The members are destroyed
    // after this body, so the handlers outlive the widgets that point to them.
    ~Scene() { delete m_chain.front(); }

    bool HasFocusChain() const { return FocusSniffer::s_focusWidget == m_chain.back(); }

    // The plain way: the program calls each handler it knows.
    void SetDirectly()
    {
        for (int i = 0; i < kActions; ++i) {
            const int kind = i % kKinds;
            const int index = (i / kKinds) % 10;
            // A fresh state for each action; kind 4 leaves it untouched, so those actions get the
            // defaults of GUT_CmdUI.
            GUT_CmdUI state;
            switch (kind) {
            case 0:
                CallUpdate(*m_focus, index, &state);
                break;
            case 1:
                CallUpdate(*m_middle, index, &state);
                break;
            case 2:
                CallUpdate(*m_top, index, &state);
                break;
            case 3:
                CallUpdate(m_document, index, &state);
                break;
            default:
                break;
            }
            QAction* action = m_peers[i];
            action->setEnabled(state.IsEnabled());
            // An action that is not checkable stays unchecked whatever setChecked is given, so
            // setCheckable comes first. After the first pass the states agree and later passes
            // skip this block.
            if (action->isChecked() != state.IsChecked()) {
                action->setCheckable(true);
                action->setChecked(state.IsChecked());
            }
        }
    }

    // Whether every action shows what its handler says.
    bool StatesAreRight(bool peers) const
    {
        for (int i = 0; i < kActions; ++i) {
            const int kind = i % kKinds;
            const int index = (i / kKinds) % 10;
            GUT_CmdUI expected;
            // Without a handler the expected state is the default one, as in SetDirectly.
            if (kind != kKinds - 1) {
                FillState(index, &expected);
            }
            const QAction* action = peers ? m_peers[i] : m_actions[i]->GetQAction();
            if (action->isEnabled() != expected.IsEnabled() || action->isChecked() != expected.IsChecked())
                return false;
        }
        return true;
    }

private:
    // The handler classes share no base with Update, so the template picks the right one at
    // compile time, without a virtual call or a lookup by name.
    template <class Handler> static void CallUpdate(Handler& handler, int index, GUT_CmdUI* state)
    {
        // The handlers share one rule; a program calls the one it means.
        handler.Update(index, state);
    }

    // From the window down to the focus widget. The pointers do not own; the first widget owns the
    // rest.
    std::vector<ChainWidget*> m_chain;
    std::vector<std::unique_ptr<QObject>> m_delegates;
    // These three point into m_delegates, which owns the handlers.
    FocusHandler* m_focus = nullptr;
    MiddleHandler* m_middle = nullptr;
    TopHandler* m_top = nullptr;
    DocumentHandler m_document;
    QToolBar* m_bar = nullptr;
    QToolBar* m_peerBar = nullptr;
    std::vector<GUT_Action*> m_actions;
    std::vector<QAction*> m_peers;
};

// QApplication keeps references to argc and argv, so they are static and last as long as it does.
// It is created once and never deleted, because the benchmarks may be entered many times and a
// process can have only one.
QApplication& Application()
{
    static int argc = 1;
    static char name[] = "bench_command_routing";
    static char* argv[] = {name, nullptr};
    static QApplication* s_application = new QApplication(argc, argv);
    return *s_application;
}

void BM_IdlePassByName(benchmark::State& state)
{
    Application();
    Scene scene;
    // Without the focus on the deepest widget the lookup would not start at the end of the chain,
    // and the time would stand for a different walk.
    if (!scene.HasFocusChain()) {
        state.SkipWithError("the focus did not reach the end of the chain");
        return;
    }
    GUT_IdleTimeValidator* validator = GUT_IdleTimeValidator::GetInstance();
    for (auto _ : state)
        validator->OnValidate();
    // Checked once after the loop, as every pass sets the same states again.
    if (!scene.StatesAreRight(false))
        state.SkipWithError("an action shows another state than its handler gives");
    state.counters["actions"] = kActions;
}
BENCHMARK(BM_IdlePassByName)->Unit(benchmark::kMicrosecond);

void BM_DirectCalls_Peer(benchmark::State& state)
{
    Application();
    // No focus check here: the direct calls do not depend on which widget has the focus.
    Scene scene;
    for (auto _ : state)
        scene.SetDirectly();
    if (!scene.StatesAreRight(true))
        state.SkipWithError("an action shows another state than its handler gives");
    state.counters["actions"] = kActions;
}
BENCHMARK(BM_DirectCalls_Peer)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

#include "bench_command_routing.moc"
