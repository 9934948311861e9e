/*
 * Tests how a command travels from an action to the slot that performs it and how its enabled,
 * checked and text state comes back. The helper classes supply the ends of that path: widgets and
 * objects with an OnCut slot, a widget that only names a delegate, and a counter of validation
 * passes. Handlers append their names to g_log or raise counters, and the tests read those.
 * Validators, the active document and the icon loader are shared across tests, so a test that
 * changes them puts them back before its locals die.
 */
#include "GUT_Action.h"
#include "GUT_ActionTargetList.h"
#include "GUT_IdleTimeValidator.h"
#include "GUT_KeyPressValidator.h"
#include "GUT_TestApp.h"

#include <QAction>
#include <QIcon>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPixmap>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

using guttest::GuiTest;

namespace {

// Where the commands of the chain tests went, in order.
std::vector<std::string> g_log;

// A command handler; its update slot reports what the test set.
class Handler : public QWidget
{
    Q_OBJECT

public:
    explicit Handler(const char* name, QWidget* parent = nullptr)
        : QWidget(parent)
    {
        setObjectName(QString::fromLatin1(name));
        setFocusPolicy(Qt::StrongFocus);
    }

    bool m_enabled = true;
    // Passed to SetCheck as a pair, so a test can give a button and a menu item different checks.
    bool m_check = false;
    bool m_checkInMenu = false;
    UT_String m_text;
    int m_updates = 0;
    int m_performed = 0;

public Q_SLOTS:
    void OnCut()
    {
        ++m_performed;
        g_log.push_back(objectName().toStdString());
    }
    // Found by name: GenerateUpdateSlotName turns "1OnCut()" into this slot's signature, so
    // renaming either slot breaks the pair.
    void OnUpdateCut(GUT_CmdUI* state)
    {
        ++m_updates;
        state->SetEnabled(m_enabled);
        state->SetCheck(m_check, m_checkInMenu);
        state->SetText(m_text);
    }
    void OnThrow() { throw std::runtime_error("the disk is full"); }
    void OnTakesInt(int) { }
    // Does nothing itself; it exists so that the update slot below, which throws, is derived from
    // its name.
    void OnBadUpdate() { }
    void OnUpdateBadUpdate(GUT_CmdUI*) { throw std::logic_error("update failed"); }
};

// A widget with no commands of its own that hands them to its delegate.
class Delegating : public QWidget
{
    Q_OBJECT

public:
    explicit Delegating(QObject* delegate, QWidget* parent = nullptr)
        : QWidget(parent)
        , m_delegate(delegate)
    {
        setFocusPolicy(Qt::StrongFocus);
    }
    QObject* m_delegate;

public Q_SLOTS:
    void GetDelegate(QObject** delegate) { *delegate = m_delegate; }
};

// A plain object that answers the cut command.
class CutObject : public QObject
{
    Q_OBJECT

public:
    // It has no update slot, and the tests expect a target with just the command slot to count as
    // enabled.
    explicit CutObject(const char* name) { setObjectName(QString::fromLatin1(name)); }
    int m_performed = 0;

public Q_SLOTS:
    void OnCut()
    {
        ++m_performed;
        g_log.push_back(objectName().toStdString());
    }
};

// Counts validation passes.
class PassCounter : public QObject
{
    Q_OBJECT

public:
    int m_passes = 0;

public Q_SLOTS:
    void count() { ++m_passes; }
};

// The leading 1 is the code that Qt's SLOT() macro puts before a slot's signature.
const char kCut[] = "1OnCut()";

// Builds an action titled Cut and connects it to the given target; a target given by name need not
// exist yet.
std::unique_ptr<GUT_Action> MakeAction(const GUT_ActionTarget& target, const char* slot = kCut,
    QKeySequence accel = QKeySequence(), const char* name = "cut")
{
    auto action = std::make_unique<GUT_Action>(QStringLiteral("Cut"), accel, nullptr, name);
    action->Connect(target, slot);
    return action;
}

} // namespace

TEST(GUTNullTarget, UpdateSlotNamesFollowTheCommandSlots)
{
    // After a leading On, or Do before a capital, the word Update goes in next. A name starting in
    // lower case gets update in front and its first letter raised, so save becomes updateSave.
    // Done and Open match neither prefix, since the n after Do is lower case and Op is not On, and
    // take Update in front. An empty slot gives an empty name.
    const struct
    {
        const char* slot;
        const char* update;
    } cases[] = {
        {"1OnCut()", "1OnUpdateCut(GUT_CmdUI*)"},
        {"1DoExport()", "1DoUpdateExport(GUT_CmdUI*)"},
        {"1save()", "1updateSave(GUT_CmdUI*)"},
        {"1paste()", "1updatePaste(GUT_CmdUI*)"},
        {"1ExportTemplate()", "1UpdateExportTemplate(GUT_CmdUI*)"},
        {"1Open()", "1UpdateOpen(GUT_CmdUI*)"},
        {"1Done()", "1UpdateDone(GUT_CmdUI*)"},
        {"1On()", "1OnUpdate(GUT_CmdUI*)"},
        {"1OnFrame(int)", "1OnUpdateFrame(intGUT_CmdUI*)"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GUT_NullTarget::GenerateUpdateSlotName(c.slot), c.update) << c.slot;
}

// Moves the answering object step by step along the chain: first a delegate, then the window, then
// the active document, and last nothing that answers.
TEST_F(GuiTest, ChainGoesFromTheFocusWidgetThroughDelegatesAndParentsToTheDocument)
{
    Handler window("window");
    CutObject delegate("delegate");
    auto* middle = new Delegating(&delegate, &window);
    auto* leaf = new Delegating(nullptr, middle);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(middle);
    new QVBoxLayout(middle);
    middle->layout()->addWidget(leaf);
    ASSERT_TRUE(guttest::ShowActive(window));
    leaf->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    ASSERT_EQ(FocusSniffer::s_focusWidget, leaf);

    // The leaf's delegate is null, so its parent asks next, and the
    // parent's delegate answers before the window.
    g_log.clear();
    GUT_NullTarget::PerformAction(nullptr, kCut);
    EXPECT_EQ(g_log, std::vector<std::string> {"delegate"});

    // Without the delegate the window answers, and its update slot is
    // asked for the state.
    middle->m_delegate = nullptr;
    window.m_check = true;
    GUT_CmdUI state;
    GUT_NullTarget::ValidateAction(nullptr, kCut, GUT_NullTarget::GenerateUpdateSlotName(kCut), state);
    EXPECT_TRUE(state.IsEnabled());
    EXPECT_TRUE(state.IsChecked());
    EXPECT_EQ(window.m_updates, 1);

    // Past a top-level window without the slot comes the document.
    CutObject document("document");
    GUT_NullTarget::SetActiveDocument(&document);
    // With no slot, delegate or parent of its own, this widget leaves the document next in line.
    Delegating lone(nullptr);
    ASSERT_TRUE(guttest::ShowActive(lone));
    lone.setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    ASSERT_EQ(FocusSniffer::s_focusWidget, &lone);
    g_log.clear();
    GUT_NullTarget::PerformAction(nullptr, kCut);
    EXPECT_EQ(g_log, std::vector<std::string> {"document"});

    // An explicit target alone is asked.
    GUT_CmdUI explicitState;
    // The document set above could still answer, so a disabled result shows that the chain was not
    // walked.
    GUT_NullTarget::ValidateAction(&lone, kCut, "", explicitState);
    EXPECT_FALSE(explicitState.IsEnabled());

    // With neither focus nor document only the application is asked.
    lone.hide();
    EXPECT_EQ(FocusSniffer::s_focusWidget, nullptr);
    // The document is a local, so its pointer is also cleared here before the object is destroyed.
    GUT_NullTarget::SetActiveDocument(nullptr);
    GUT_CmdUI appState;
    GUT_NullTarget::ValidateAction(nullptr, kCut, "", appState);
    EXPECT_FALSE(appState.IsEnabled());
}

// The menu takes over the keyboard as a popup, yet commands chosen from it must still start at the
// view the user was in.
TEST_F(GuiTest, OpeningAMenuKeepsTheFocusWidget)
{
    Handler window("window");
    auto* view = new Handler("view", &window);
    new QVBoxLayout(&window);
    window.layout()->addWidget(view);
    ASSERT_TRUE(guttest::ShowActive(window));
    view->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    ASSERT_EQ(FocusSniffer::s_focusWidget, view);

    QMenu menu;
    menu.addAction(QStringLiteral("Item"));
    menu.popup(window.mapToGlobal(QPoint(5, 5)));
    QApplication::processEvents();
    ASSERT_TRUE(QApplication::activePopupWidget());
    EXPECT_EQ(FocusSniffer::s_focusWidget, view);
    menu.close();
}

// Follows one action as its named target is absent, registered, destroyed and registered anew. The
// action is never reconnected: validating it again looks the name up.
TEST_F(GuiTest, NamedTargetsResolveWhenRegisteredAndLeaveWhenDestroyed)
{
    auto action = MakeAction(GUT_ActionTarget("LateTarget"));
    action->validateAction();
    EXPECT_FALSE(action->isEnabled());

    auto first = std::make_unique<CutObject>("LateTarget");
    GUT_ActionTargetList::RegisterTarget(first.get());
    action->validateAction();
    EXPECT_TRUE(action->isEnabled());
    action->GetQAction()->trigger();
    EXPECT_EQ(first->m_performed, 1);

    first.reset();
    action->validateAction();
    EXPECT_FALSE(action->isEnabled());
    // No expectation follows because the target is gone; the check is that triggering does not
    // touch the destroyed object.
    action->GetQAction()->trigger();

    CutObject again("LateTarget");
    GUT_ActionTargetList::RegisterTarget(&again);
    action->validateAction();
    EXPECT_TRUE(action->isEnabled());
    action->GetQAction()->trigger();
    EXPECT_EQ(again.m_performed, 1);

    // "qApp" is always the application, which has no cut command.
    auto application = MakeAction(GUT_ActionTarget("qApp"));
    GUT_ActionTarget appTarget("qApp");
    EXPECT_TRUE(GUT_ActionTargetList::ResolveTarget(appTarget));
    EXPECT_EQ(appTarget.GetObject(), QCoreApplication::instance());
}

// A resolved action keeps the object it found, while the name lives in the registry alone.
// Destroying the earlier object therefore cuts off new lookups of Shared but not the action
// already bound to later.
TEST_F(GuiTest, TwoTargetsOfOneNameTheLaterWinsAndTheEarlierTakesTheNameAlong)
{
    auto earlier = std::make_unique<CutObject>("Shared");
    CutObject later("Shared");
    GUT_ActionTargetList::RegisterTarget(earlier.get());
    GUT_ActionTargetList::RegisterTarget(&later);

    auto resolved = MakeAction(GUT_ActionTarget("Shared"));
    resolved->GetQAction()->trigger();
    EXPECT_EQ(later.m_performed, 1);
    EXPECT_EQ(earlier->m_performed, 0);

    earlier.reset();
    resolved->GetQAction()->trigger();
    EXPECT_EQ(later.m_performed, 2);
    auto unresolved = MakeAction(GUT_ActionTarget("Shared"));
    unresolved->validateAction();
    EXPECT_FALSE(unresolved->isEnabled());

    CutObject third("Shared");
    GUT_ActionTargetList::RegisterTarget(&third);
    unresolved->validateAction();
    EXPECT_TRUE(unresolved->isEnabled());

    // A target renamed after it registered does not linger under its old
    // name once it is gone.
    auto renamed = std::make_unique<CutObject>("OldName");
    GUT_ActionTargetList::RegisterTarget(renamed.get());
    renamed->setObjectName(QStringLiteral("NewName"));
    renamed.reset();
    GUT_ActionTarget old("OldName");
    EXPECT_FALSE(GUT_ActionTargetList::ResolveTarget(old));
}

TEST_F(GuiTest, ButtonAndMenuShowTheirOwnCheckAndTheTextIsReplacedOnlyByANonEmptyOne)
{
    Handler handler("handler");
    // Opposite values show which of the two checks each view uses.
    handler.m_check = true;
    handler.m_checkInMenu = false;
    auto action = MakeAction(GUT_ActionTarget(&handler));

    QWidget window;
    auto* button = new QToolButton(&window);
    QMenu* menu = new QMenu(&window);
    action->addTo(button);
    action->addTo(menu);
    ASSERT_TRUE(guttest::ShowActive(window));

    // A click anywhere arms the idle pass that validates the button.
    QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(150, 150));
    QApplication::processEvents();
    EXPECT_TRUE(button->isChecked());
    EXPECT_EQ(button->text(), QStringLiteral("Cut"));

    handler.m_text = u"Cut Drawing";
    // Nothing here validates the action directly; opening the menu has to refresh the item before
    // it is seen.
    menu->popup(window.mapToGlobal(QPoint(5, 5)));
    QApplication::processEvents();
    ASSERT_TRUE(menu->isVisible());
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_FALSE(menu->actions().front()->isChecked());
    EXPECT_TRUE(menu->actions().front()->isEnabled());
    EXPECT_EQ(menu->actions().front()->text(), QStringLiteral("Cut Drawing"));
    menu->close();

    // An empty text means no change, so the earlier Cut Drawing must survive while the enabled
    // state still follows.
    handler.m_text.clear();
    handler.m_enabled = false;
    action->validateAction();
    EXPECT_FALSE(button->isEnabled());
    EXPECT_TRUE(button->isChecked());
    EXPECT_EQ(action->text(), QStringLiteral("Cut Drawing"));
}

// One action shown in two places must be validated once a pass, and must stay registered until
// both are destroyed. The counts after the three passes are therefore before + 1, + 2 and + 2.
TEST_F(GuiTest, ActionsLeaveTheIdlePassOnlyWithTheLastButtonShowingThem)
{
    Handler handler("handler");
    auto action = MakeAction(GUT_ActionTarget(&handler));
    auto bar = std::make_unique<QToolBar>();
    auto button = std::make_unique<QToolButton>();
    action->addTo(bar.get());
    action->addTo(button.get());

    GUT_IdleTimeValidator* idle = GUT_IdleTimeValidator::GetInstance();
    const int before = handler.m_updates;
    idle->OnValidate();
    EXPECT_EQ(handler.m_updates, before + 1);

    bar.reset();
    idle->OnValidate();
    EXPECT_EQ(handler.m_updates, before + 2) << "the remaining button's action left the idle pass";

    button.reset();
    idle->OnValidate();
    EXPECT_EQ(handler.m_updates, before + 2);
}

// Arming queues a pass and IsPending tells whether one waits. The test controls when it runs by
// delivering the queued call itself, and counts the passes with a connected slot.
TEST_F(GuiTest, IdlePassesArmOncePerBurstAndNotForMovesPaintsOrUnderAMenu)
{
    QWidget window;
    window.resize(200, 200);
    ASSERT_TRUE(guttest::ShowActive(window));
    GUT_IdleTimeValidator* idle = GUT_IdleTimeValidator::GetInstance();
    PassCounter counter;
    idle->ConnectItem(&counter, SLOT(count()));
    // Connecting the same slot twice must count once, or the burst below would give 2 passes
    // instead of 1.
    idle->ConnectItem(&counter, SLOT(count()));
    // Delivers just the queued calls addressed to the validator, so other events cannot arm it
    // again in between.
    const auto runPending = [idle] { QCoreApplication::sendPostedEvents(idle, QEvent::MetaCall); };
    QMouseEvent move(QEvent::MouseMove, QPointF(10, 10), QPointF(10, 10), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QPaintEvent paint(QRect(0, 0, 10, 10));
    QEvent user(QEvent::Type(QEvent::User + 5));
    const auto moveAndPaint = [&] {
        QApplication::sendEvent(&window, &move);
        QApplication::sendEvent(&window, &paint);
        QApplication::sendEvent(&window, &user);
    };
    // The first mouse event of a run sets up helpers of the toolkit's own.
    moveAndPaint();
    runPending();
    counter.m_passes = 0;
    ASSERT_FALSE(idle->IsPending());

    moveAndPaint();
    EXPECT_FALSE(idle->IsPending());

    // A hundred presses before the queue runs must share one armed pass.
    for (int i = 0; i < 100; ++i) {
        QMouseEvent press(
            QEvent::MouseButtonPress, QPointF(10, 10), QPointF(10, 10), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &press);
    }
    EXPECT_TRUE(idle->IsPending());
    runPending();
    EXPECT_EQ(counter.m_passes, 1);
    EXPECT_FALSE(idle->IsPending());

    // A pass run directly while one is armed (as before a shortcut) leaves
    // the armed one nothing to do, and the validator falls quiet.
    QApplication::sendEvent(&window, &user);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    QApplication::sendEvent(&window, &key);
    ASSERT_TRUE(idle->IsPending());
    // This direct pass raises the count from 1 to 2. The armed one must then add nothing, and the
    // second runPending shows that it did not queue another.
    idle->OnValidate();
    runPending();
    runPending();
    EXPECT_EQ(counter.m_passes, 2);
    EXPECT_FALSE(idle->IsPending());

    QMenu menu;
    menu.addAction(QStringLiteral("Item"));
    menu.popup(window.mapToGlobal(QPoint(5, 5)));
    QApplication::processEvents();
    ASSERT_TRUE(QApplication::activePopupWidget());
    // Clears a pass that opening the menu may have armed, so IsPending below tells about the press
    // alone.
    runPending();
    QMouseEvent press(
        QEvent::MouseButtonPress, QPointF(10, 10), QPointF(10, 10), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&menu, &press);
    EXPECT_FALSE(idle->IsPending());
    menu.close();
    // The validator outlives this test and the counter does not.
    idle->DisconnectItem(&counter, SLOT(count()));
}

TEST_F(GuiTest, KeyPassesArmForViewsButNotForTypingInALineEdit)
{
    QWidget window;
    auto* edit = new QLineEdit(&window);
    auto* view = new Handler("view", &window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(edit);
    layout->addWidget(view);
    ASSERT_TRUE(guttest::ShowActive(window));
    GUT_KeyPressValidator* keys = GUT_KeyPressValidator::GetInstance();
    const auto runPending = [keys] { QCoreApplication::sendPostedEvents(keys, QEvent::MetaCall); };

    edit->setFocus();
    // Drops a pass the focus change may have armed before the first key is judged.
    runPending();
    QTest::keyClick(edit, Qt::Key_A);
    EXPECT_FALSE(keys->IsPending());
    // Typed as the window system delivers it: through the window first
    // (the toolkit runs the event loop after it, so passes are counted).
    PassCounter counter;
    keys->ConnectItem(&counter, SLOT(count()));
    QTest::keyClick(window.windowHandle(), Qt::Key_B);
    runPending();
    EXPECT_EQ(counter.m_passes, 0);
    EXPECT_EQ(edit->text(), QStringLiteral("ab"));
    keys->DisconnectItem(&counter, SLOT(count()));

    view->setFocus();
    QTest::keyClick(view, Qt::Key_X, Qt::ControlModifier);
    EXPECT_TRUE(keys->IsPending());
    runPending();
    EXPECT_FALSE(keys->IsPending());
}

// The validator's pass reaches an action only while it has a shortcut, whether given at
// construction or by setAccel. The update counts run 0, 1, 1, 2.
TEST_F(GuiTest, OnlyActionsWithAShortcutAreValidatedAfterKeyPresses)
{
    Handler handler("handler");
    auto action = MakeAction(GUT_ActionTarget(&handler));
    GUT_KeyPressValidator* keys = GUT_KeyPressValidator::GetInstance();
    keys->OnValidate();
    EXPECT_EQ(handler.m_updates, 0);

    action->setAccel(QKeySequence(Qt::CTRL | Qt::Key_X));
    keys->OnValidate();
    EXPECT_EQ(handler.m_updates, 1);

    action->setAccel(QKeySequence());
    keys->OnValidate();
    EXPECT_EQ(handler.m_updates, 1);

    auto withShortcut = MakeAction(GUT_ActionTarget(&handler), kCut, QKeySequence(Qt::Key_F5));
    // The first action still has no shortcut, so the shared handler is asked once, not twice.
    keys->OnValidate();
    EXPECT_EQ(handler.m_updates, 2);
}

// Errors from slots must end as messages, and messages.m_texts grows by one for each of the three
// failures: a throw, a slot with a parameter and a failing update.
TEST_F(GuiTest, AThrowingCommandIsReportedAndTheProgramGoesOn)
{
    // Declared before the setter, so it is destroyed after it and stays valid while installed.
    guttest::RecordingHandler messages;
    UT_MsgHandlerSetter setter(&messages);
    Handler handler("handler");

    QWidget window;
    auto* button = new QToolButton(&window);
    auto action = MakeAction(GUT_ActionTarget(&handler), "1OnThrow()");
    action->addTo(button);
    QSignalSpy performed(action.get(), &GUT_Action::activated);
    ASSERT_TRUE(guttest::ShowActive(window));

    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(messages.m_texts.size(), 1u);
    EXPECT_EQ(messages.m_texts.back(), "the disk is full");
    EXPECT_EQ(performed.count(), 0);

    // A slot that needs an argument cannot be run as a command.
    auto needsInt = MakeAction(GUT_ActionTarget(&handler), "1OnTakesInt(int)");
    needsInt->GetQAction()->trigger();
    ASSERT_EQ(messages.m_texts.size(), 2u);
    EXPECT_EQ(messages.m_texts.back(), "Handler::OnTakesInt slot not reconized");

    // A failing update slot disables its command and is told once, not
    // after every burst of events.
    auto badUpdate = MakeAction(GUT_ActionTarget(&handler), "1OnBadUpdate()");
    badUpdate->validateAction();
    // The second validation must add no message, so the total goes from 2 to just 3.
    badUpdate->validateAction();
    EXPECT_FALSE(badUpdate->isEnabled());
    ASSERT_EQ(messages.m_texts.size(), 3u);
    EXPECT_EQ(messages.m_texts.back(), "update failed");

    // The tool button still works afterwards.
    auto cut = MakeAction(GUT_ActionTarget(&handler));
    auto* cutButton = new QToolButton(&window);
    cut->addTo(cutButton);
    cutButton->show();
    QTest::mouseClick(cutButton, Qt::LeftButton);
    EXPECT_EQ(handler.m_performed, 1);
}

TEST_F(GuiTest, IconsComeFromTheInstalledLoaderWithTheButtonColour)
{
    auto action = MakeAction(GUT_ActionTarget());
    // No loader is installed yet, so the name is recorded but the icon stays null.
    action->SetIconName(u"cut.png", u"");
    EXPECT_EQ(action->GetIconName(), UT_String(u"cut.png"));
    EXPECT_TRUE(action->GetQAction()->icon().isNull());

    struct Call
    {
        UT_String icon, toggled;
        bool checkable = false;
        unsigned colour = 0;
    } call;
    GUT_Action::SetIconSetLoader(
        [&call](const UT_String& icon, const UT_String& toggled, bool checkable, unsigned colour) {
            call = {icon, toggled, checkable, colour};
            QPixmap pixmap(8, 8);
            pixmap.fill(Qt::red);
            return QIcon(pixmap);
        });
    // Set before the icon name, so the loader is told that the action is checkable.
    action->setToggleAction(true);
    action->SetIconName(u"brush.png", u"brush_on.png");
    // The loader refers to the local call, so it is removed before that goes out of scope.
    GUT_Action::SetIconSetLoader(nullptr);
    EXPECT_EQ(call.icon, UT_String(u"brush.png"));
    EXPECT_EQ(call.toggled, UT_String(u"brush_on.png"));
    EXPECT_TRUE(call.checkable);
    EXPECT_EQ(call.colour, QApplication::palette().color(QPalette::Current, QPalette::Button).rgba());
    EXPECT_FALSE(action->GetQAction()->icon().isNull());
    EXPECT_EQ(action->GetIconNameToggle(), UT_String(u"brush_on.png"));
}

#include "GUT_CommandRoutingTest.moc"
