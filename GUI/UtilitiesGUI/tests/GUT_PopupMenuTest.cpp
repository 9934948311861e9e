/*
 * Checks how popup menus number, validate and run their items, how a submenu is found by title,
 * and how a paste is handed to one of several views. An item names its target and slot; opening
 * the menu brings its state up to date, and choosing it runs the slot, which the tests see in the
 * counters of MenuHandler. The paste test works on a shared redirector that outlives the test, so
 * each view registered there is also taken out again.
 */
#include "GUT_PopupMenu.h"
#include "GUT_ActionTargetList.h"
#include "GUT_PasteRedirector.h"
#include "GUT_PasteStrategyInterface.h"
#include "GUT_TestApp.h"

#include <QAction>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using guttest::GuiTest;

namespace {

// Target whose slots are found by name at run time. InsertItem is given only the command slot,
// such as OnFirst, yet the matching OnUpdateFirst must run when the menu opens, so renaming either
// one breaks the pair.
class MenuHandler : public QObject
{
    Q_OBJECT

public:
    // The object name is what GUT_ActionTarget("MenuHandler") is matched against once the handler
    // is registered.
    explicit MenuHandler(const char* name) { setObjectName(QString::fromLatin1(name)); }
    int m_first = 0;
    int m_second = 0;
    bool m_checked = false;

public Q_SLOTS:
    void OnFirst() { ++m_first; }
    void OnUpdateFirst(GUT_CmdUI* state) { state->SetCheck(m_checked, true); }
    void OnSecond() { ++m_second; }
    void OnUpdateSecond(GUT_CmdUI* state)
    {
        state->SetEnabled(false);
        state->SetText(u"Second (off)");
    }
    void OnFail() { throw std::runtime_error("cannot do that now"); }
};

// A view that can paste, or not, as the test says.
class PasteView : public GUT_PasteStrategyInterface
{
public:
    explicit PasteView(bool canPaste)
        : m_canPaste(canPaste)
    { }
    // The return value tells the redirector whether this view takes the paste; the state carries
    // the same answer to the command.
    bool updatePasteStrategy(GUT_CmdUI* state) override
    {
        state->SetEnabled(m_canPaste);
        return m_canPaste;
    }
    void pasteStrategy() override { ++m_pasted; }
    bool m_canPaste;
    int m_pasted = 0;
};

QAction* ItemOf(QMenu& menu, int id)
{
    for (QAction* action : menu.actions()) {
        // The isValid test matters for id 0, since an action without data also converts to 0.
        // Where two items share an id, the first one in the menu is returned.
        if (action->data().isValid() && action->data().toInt() == id)
            return action;
    }
    return nullptr;
}

// Opens the menu as a click would and lets it validate.
void Open(QMenu& menu)
{
    // Unlike exec(), popup() returns without waiting for a choice, so the caller can inspect the
    // open menu.
    menu.popup(QPoint(20, 20));
    QApplication::processEvents();
}

} // namespace

TEST_F(GuiTest, InlineItemsValidateAsTheMenuOpensAndRunTheirCommands)
{
    MenuHandler handler("MenuHandler");
    GUT_ActionTargetList::RegisterTarget(&handler);
    GUT_PopupMenu menu(nullptr, "Edit");
    // The leading 1 is what Qt's SLOT() macro puts in front of a slot signature.
    const int first
        = menu.InsertItem(u"First", GUT_ActionTarget("MenuHandler"), "1OnFirst()", QKeySequence(Qt::CTRL | Qt::Key_J));
    const int second = menu.InsertItem(u"Second", GUT_ActionTarget("MenuHandler"), "1OnSecond()");
    const int missing = menu.InsertItem(u"Nobody", GUT_ActionTarget("NotRegistered"), "1OnFirst()");
    // Asks for an id that is already taken. The call returns that id, and the new item is bound to
    // the first item's command, not to the OnSecond passed here.
    const int duplicate
        = menu.InsertItem(u"First again", GUT_ActionTarget("MenuHandler"), "1OnSecond()", QKeySequence(), -1, first);
    const int explicitId = menu.InsertItem(u"Explicit", GUT_ActionTarget("MenuHandler"), "1OnFirst()", {}, 0, 40);
    EXPECT_EQ(duplicate, first);
    EXPECT_EQ(explicitId, 40);
    EXPECT_EQ(menu.actions().front()->data().toInt(), 40) << "index 0 inserts at the top";
    EXPECT_EQ(menu.title(), QStringLiteral("Edit"));

    // Set after the items were inserted, so the check mark can only come from validation as the
    // menu opens.
    handler.m_checked = true;
    Open(menu);
    ASSERT_TRUE(menu.isVisible());
    EXPECT_TRUE(ItemOf(menu, first)->isEnabled());
    EXPECT_TRUE(ItemOf(menu, first)->isChecked());
    EXPECT_EQ(ItemOf(menu, first)->text(), QStringLiteral("First\tCtrl+J"));
    EXPECT_FALSE(ItemOf(menu, second)->isEnabled());
    EXPECT_EQ(ItemOf(menu, second)->text(), QStringLiteral("Second (off)"));
    EXPECT_FALSE(ItemOf(menu, missing)->isEnabled());

    // Choosing with the keyboard, as a user would.
    QSignalSpy chosen(&menu, &GUT_PopupMenu::activated);
    menu.setActiveAction(ItemOf(menu, first));
    QTest::keyClick(&menu, Qt::Key_Return);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.front().front().toInt(), first);
    EXPECT_EQ(handler.m_first, 1);

    // The second item of a taken number runs the first item's command.
    int duplicates = 0;
    // ItemOf would stop at the first item with this id, so the second one is picked out by its
    // text as well.
    for (QAction* action : menu.actions()) {
        if (action->data().toInt() == first && action->text() == QStringLiteral("First again")) {
            action->trigger();
            ++duplicates;
        }
    }
    EXPECT_EQ(duplicates, 1);
    EXPECT_EQ(handler.m_first, 2);
    EXPECT_EQ(handler.m_second, 0);

    // An unregistered target does nothing when chosen.
    ItemOf(menu, missing)->trigger();
    EXPECT_EQ(handler.m_first, 2);
    menu.close();
}

TEST_F(GuiTest, AShortcutShownInAMenuIsNotBound)
{
    MenuHandler handler("KeyHandler");
    QWidget window;
    auto* bar = new QMenuBar(&window);
    auto* menu = new GUT_PopupMenu(bar, "Tools");
    bar->addMenu(menu);
    menu->InsertItem(u"First", GUT_ActionTarget(&handler), "1OnFirst()", QKeySequence(Qt::CTRL | Qt::Key_J));
    // Qt matches shortcuts against the active window. Without an active window the count of 0
    // below would prove nothing.
    ASSERT_TRUE(guttest::ShowActive(window));
    QTest::keyClick(&window, Qt::Key_J, Qt::ControlModifier);
    EXPECT_EQ(handler.m_first, 0);
}

TEST_F(GuiTest, ASubmenuItemRunsOnlyItsOwnCommandAndAFailureIsReported)
{
    guttest::RecordingHandler messages;
    UT_MsgHandlerSetter setter(&messages);
    MenuHandler handler("SubHandler");
    GUT_PopupMenu top(nullptr, "Top");
    const int topId = top.InsertItem(u"Top item", GUT_ActionTarget(&handler), "1OnSecond()");
    auto* sub = new GUT_PopupMenu(&top, "Sub");
    top.addMenu(sub);
    // Reuses the parent's id on purpose. Qt passes a submenu's triggered signal on to the parent
    // menu, which must not take the id for its own item and run OnSecond.
    const int subId = sub->InsertItem(u"Sub item", GUT_ActionTarget(&handler), "1OnFirst()", {}, -1, topId);
    const int failing = sub->InsertItem(u"Fails", GUT_ActionTarget(&handler), "1OnFail()");
    ASSERT_EQ(subId, topId);

    Open(top);
    // The submenu was added last, so it is the back action. It is opened from the parent with the
    // Right key, as a user would, so that Qt links the two menus.
    top.setActiveAction(top.actions().back());
    QTest::keyClick(&top, Qt::Key_Right);
    QApplication::processEvents();
    ASSERT_TRUE(sub->isVisible());
    sub->setActiveAction(ItemOf(*sub, subId));
    QTest::keyClick(sub, Qt::Key_Return);
    EXPECT_EQ(handler.m_first, 1);
    EXPECT_EQ(handler.m_second, 0) << "the parent menu ran its own item of that number";

    // The exception thrown by OnFail must not leave trigger(); its text reaches the message
    // handler as a single message.
    ItemOf(*sub, failing)->trigger();
    ASSERT_EQ(messages.m_texts.size(), 1u);
    EXPECT_EQ(messages.m_texts.front(), "cannot do that now");
}

TEST_F(GuiTest, FindItemFindsSubmenusByTheirLatin1Title)
{
    QMenuBar bar;
    QMenu* file = bar.addMenu(QStringLiteral("File"));
    QMenu* recent = file->addMenu(QStringLiteral("R\u00e9cents"));
    QMenu* euro = file->addMenu(QStringLiteral("Pay \u20ac"));
    bar.addMenu(QStringLiteral("Help"));

    // The search goes into nested menus, since two of these sit inside File. Titles are compared
    // in Latin-1, which has no euro sign: it turns into a question mark, so that menu is found as
    // "Pay ?" and not by its real title.
    EXPECT_EQ(GUT_PopupMenu::FindItem(&bar, QStringLiteral("File")), file);
    EXPECT_EQ(GUT_PopupMenu::FindItem(&bar, QStringLiteral("R\u00e9cents")), recent);
    EXPECT_EQ(GUT_PopupMenu::FindItem(&bar, QStringLiteral("Pay \u20ac")), nullptr);
    EXPECT_EQ(GUT_PopupMenu::FindItem(&bar, QStringLiteral("Pay ?")), euro);
    EXPECT_EQ(GUT_PopupMenu::FindItem(&bar, QStringLiteral("Edit")), nullptr);
    EXPECT_EQ(GUT_PopupMenu::FindItem(nullptr, QStringLiteral("File")), nullptr);
}

TEST(GUTPasteRedirector, TheFirstRegisteredViewThatCanPasteTakesThePaste)
{
    GUT_PasteRedirector* redirector = GUT_PasteRedirector::GetInstance();
    // With no view registered, updatePaste must leave the state as it was, and paste must do
    // nothing.
    GUT_CmdUI none;
    none.SetEnabled(true);
    redirector->updatePaste(&none);
    EXPECT_TRUE(none.IsEnabled());
    redirector->paste();

    PasteView cannot(false), first(true), second(true);
    redirector->RegisterPaster(nullptr);
    // Registration order decides: the first view declines, the next one accepts and becomes the
    // current paster, and the third gets nothing although it could paste.
    redirector->RegisterPaster(&cannot);
    redirector->RegisterPaster(&first);
    redirector->RegisterPaster(&second);
    GUT_CmdUI state;
    redirector->updatePaste(&state);
    EXPECT_TRUE(state.IsEnabled());
    redirector->paste();
    EXPECT_EQ(first.m_pasted, 1);
    EXPECT_EQ(second.m_pasted, 0);

    // The current view leaves: nothing is pasted until the next update.
    redirector->UnregisterPaster(&first);
    redirector->paste();
    EXPECT_EQ(second.m_pasted, 0);
    GUT_CmdUI again;
    redirector->updatePaste(&again);
    redirector->paste();
    EXPECT_EQ(second.m_pasted, 1);

    // Nobody can paste: the paster chosen before stays.
    second.m_canPaste = false;
    GUT_CmdUI off;
    redirector->updatePaste(&off);
    EXPECT_FALSE(off.IsEnabled());
    redirector->paste();
    EXPECT_EQ(second.m_pasted, 2);
    // The views are locals while the redirector lives on, so those still registered must leave
    // before they are destroyed.
    redirector->UnregisterPaster(&cannot);
    redirector->UnregisterPaster(&second);
}

#include "GUT_PopupMenuTest.moc"
