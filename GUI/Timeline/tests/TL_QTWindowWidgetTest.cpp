/*
 * Tests the Qt widget behind a timeline pane by sending it mouse, paint, resize, menu and drag
 * input and looking at what reaches the pane. A recording pane stands at the receiving end: it
 * logs each call by name, hands presses on to one control inside it, and can throw or stop its
 * timer on request. The widget keeps the control returned by a press as the capture and gives it
 * back with later moves and the release. Errors raised on the way end up in a recording message
 * handler, which the fixture installs before any window exists. Most tests compare the whole list
 * of logged names, so the fixture empties the log once the window has settled.
 */
#include "TL_QTWindowWidget.h"
#include "DD_DragMessage.h"
#include "DD_DragObjectDescriptor.h"
#include "GUT_TestApp.h"
#include "GUT_TestSupport.h"
#include "GUT_WaitCursorInterface.h"
#include "RM_CursorManagerInterface.h"
#include "TL_BasicWindowQT.h"
#include "TL_GraphicToolbox.h"
#include "TL_Menu.h"
#include "TL_SimpleMenuItem.h"
#include "TL_TestWindow.h"
#include "UT_MessageHandler.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QTest>
#include <QTimer>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using tltest::Call;
using tltest::RecordingControl;

// A pane with recording controls: it passes each event to the control under
// the point (in the control's coordinates) or to the capture, and records
// what reaches the window itself.
class RecordingPane : public TL_BasicWindow
{
public:
    // Contains() and the subtraction of 10 in OnLeftButtonDown repeat this rectangle, so the three
    // must change together.
    RecordingPane()
    {
        m_control.SetPosition(10, 10);
        m_control.SetSize(100, 20);
    }
    void OnExternalDrop(uint32_t) override { }
    void OnSizeChanged() override { m_calls.push_back({"size"}); }
    void OnPaint(TL_GraphicToolbox*, const UT_Rect& rectangle) override { m_paints.push_back(rectangle); }
    // The call is logged before the throw, so a failed press still shows in the log. The returned
    // control becomes the capture; a press outside the control returns null and starts no gesture.
    TL_VisualControl* OnLeftButtonDown(int x, int y, PL_Keyboard::Flags flags) override
    {
        m_calls.push_back({"down", x, y, nullptr, flags.GetBits()});
        if (m_throwOnPress)
            throw std::runtime_error("press failed");
        return Contains(x, y) ? m_control.OnLeftButtonDown(x - 10, y - 10, flags) : nullptr;
    }
    void OnRightButtonDown(int x, int y, PL_Keyboard::Flags) override { m_calls.push_back({"right", x, y}); }
    void OnLeftButtonUp(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture) override
    {
        m_calls.push_back({"up", x, y, capture, flags.GetBits()});
    }
    void OnMouseMove(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture) override
    {
        m_calls.push_back({"move", x, y, capture, flags.GetBits()});
    }
    void OnMouseTimer(int x, int y, PL_Keyboard::Flags, TL_VisualControl* capture) override
    {
        m_calls.push_back({"tick", x, y, capture});
        // Stops the timer from inside its own tick. With the default of -1 this never matches,
        // since the count rises from 0.
        if (++m_ticks == m_stopAtTick)
            StopTimer();
    }
    void OnContinueMouseOperation(int x, int y, PL_Keyboard::Flags, TL_VisualControl*) override
    {
        m_calls.push_back({"continue", x, y});
    }
    void FillMenu(TL_Menu& menu, int x, int y) override
    {
        m_calls.push_back({"fill", x, y});
        for (const TL_MenuItem* item : m_menuItems)
            menu.AddItem(*item);
    }
    void ExecuteMenuCommand(int command) override { m_calls.push_back({"command", command}); }
    void CloseMenu() override { m_calls.push_back({"close"}); }

    // Right and bottom edges are exclusive: x runs from 10 to 109 and y from 10 to 29.
    bool Contains(int x, int y) const { return x >= 10 && x < 110 && y >= 10 && y < 30; }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const Call& call : m_calls)
            names.push_back(call.what);
        return names;
    }
    // Searches from the newest call back and returns null if there is none. The pointer leads into
    // m_calls, so it may dangle once another call is recorded.
    const Call* Last(const std::string& what) const
    {
        for (auto it = m_calls.rbegin(); it != m_calls.rend(); ++it)
            if (it->what == what)
                return &*it;
        return nullptr;
    }

    RecordingControl m_control;
    std::vector<Call> m_calls;
    std::vector<UT_Rect> m_paints;
    std::vector<const TL_MenuItem*> m_menuItems;
    bool m_throwOnPress = false;
    int m_ticks = 0;
    int m_stopAtTick = -1;
};

// The pane inside a shown top-level frame, as the splitter would hold it.
class PaneTest : public guttest::GuiTest
{
protected:
    void SetUp() override
    {
        guttest::GuiTest::SetUp();
        m_frame = std::make_unique<QWidget>();
        m_frame->resize(300, 120);
        m_implementation = new TL_BasicWindowQT;
        m_pane.SetImplementation(m_implementation);
        // The control needs its pane to pass on a Refresh(), which the paint test relies on.
        m_pane.m_control.SetBasicWindow(&m_pane);
        m_implementation->CreateQTWindow(m_frame.get(), 0);
        Widget()->setGeometry(0, 0, 300, 120);
        m_frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_frame.get()));
        QApplication::processEvents();
        // Showing the frame causes size and paint calls of its own; without clearing them the
        // exact comparisons in the tests would fail.
        m_pane.m_calls.clear();
        m_pane.m_paints.clear();
    }
    TL_QTWindowWidget* Widget() { return m_implementation->GetWidget(); }

    // Members are destroyed in reverse order: the pane goes first, then the frame with its
    // widgets, then the setter, and the handler last. The handler is therefore still installed
    // while the windows close.
    guttest::RecordingHandler m_messages;
    UT_MsgHandlerSetter m_installed {&m_messages};
    std::unique_ptr<QWidget> m_frame;
    RecordingPane m_pane;
    TL_BasicWindowQT* m_implementation = nullptr;
};

// Delivers the move at once and directly to the widget, with the button state the caller chooses,
// so a test can send a move that contradicts an earlier press.
void SendMove(QWidget* widget, QPoint position, Qt::MouseButtons buttons)
{
    QMouseEvent move(QEvent::MouseMove, position, widget->mapToGlobal(position), Qt::NoButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

// Closes the next popup menu, choosing its first entry when asked.
void AnswerNextMenu(bool choose)
{
    // Must be called before the event that opens the menu: the menu runs its own event loop, and
    // the zero timer fires inside it. If no menu is open by then, nothing happens.
    QTimer::singleShot(0, [choose] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        if (choose && !menu->actions().isEmpty())
            menu->actions().first()->trigger();
        // Triggering an action does not close the popup, so it is closed in either case to let the
        // waiting code return.
        menu->close();
    });
}

} // namespace

TEST_F(PaneTest, GestureKeepsItsControlUntilTheRelease)
{
    QTest::mousePress(Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 15));
    EXPECT_EQ(m_implementation->GetCaptureControl(), &m_pane.m_control);
    ASSERT_FALSE(m_pane.m_control.m_calls.empty());
    // The control sits at (10, 10), so the press at (20, 15) reaches it as (10, 5).
    EXPECT_EQ(m_pane.m_control.m_calls.back().x, 10);
    EXPECT_EQ(m_pane.m_control.m_calls.back().y, 5);

    QTest::mouseMove(Widget(), QPoint(40, 18));
    const Call* move = m_pane.Last("move");
    ASSERT_NE(move, nullptr);
    // The point (40, 18) and the release at (45, 19) are handed to the pane in window coordinates,
    // together with the control that took the press.
    EXPECT_EQ(move->capture, &m_pane.m_control);

    QTest::mouseRelease(Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(45, 19));
    const Call* up = m_pane.Last("up");
    ASSERT_NE(up, nullptr);
    EXPECT_EQ(up->capture, &m_pane.m_control);
    EXPECT_EQ(up->x, 45);
    EXPECT_TRUE(up->flags & PL_Keyboard::Flags::kLeftButton) << "the button held before the release";
    EXPECT_EQ(m_implementation->GetCaptureControl(), nullptr);
}

TEST_F(PaneTest, MoveWithoutTheButtonEndsAGestureWhoseReleaseWasLost)
{
    QTest::mousePress(Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 15));
    ASSERT_EQ(m_implementation->GetCaptureControl(), &m_pane.m_control);
    // No release was sent, yet this move reports no button held. The widget takes that as the end
    // of the gesture, so the pane already gets a null capture with this very move.
    SendMove(Widget(), QPoint(200, 90), Qt::NoButton);
    const Call* move = m_pane.Last("move");
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->capture, nullptr);
    EXPECT_EQ(m_implementation->GetCaptureControl(), nullptr);
}

TEST_F(PaneTest, MoveToTheSamePlaceDoesNotReachTheWindow)
{
    SendMove(Widget(), QPoint(70, 70), Qt::NoButton);
    SendMove(Widget(), QPoint(70, 70), Qt::NoButton);
    EXPECT_EQ(m_pane.Names(), std::vector<std::string> {"move"});
}

TEST_F(PaneTest, OtherButtonsAreIgnoredDuringALeftGesture)
{
    QTest::mousePress(Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 15));
    QTest::mousePress(Widget(), Qt::RightButton, Qt::NoModifier, QPoint(25, 15));
    QTest::mouseRelease(Widget(), Qt::RightButton, Qt::NoModifier, QPoint(25, 15));
    // Neither the right press nor its release may show up in the log, and the capture must survive
    // both.
    EXPECT_EQ(m_pane.Names(), std::vector<std::string> {"down"});
    EXPECT_EQ(m_implementation->GetCaptureControl(), &m_pane.m_control);
}

TEST_F(PaneTest, RightButtonMenuIsBuiltForThePressPointAndReportsPlainEntries)
{
    TL_SimpleMenuItem item;
    item.m_text = UT_String("Show All");
    item.m_commandId = 42;
    TL_Menu submenu(UT_String("More"));
    TL_SimpleMenuItem nameless;
    submenu.AddItem(nameless);
    // The plain entry comes first because AnswerNextMenu triggers the first action; its command id
    // 42 is what the pane must get back.
    m_pane.m_menuItems = {&item, &submenu};

    // Press and release are at different points, which shows that the menu is filled for (30, 40)
    // and not for (55, 66).
    QTest::mousePress(Widget(), Qt::RightButton, Qt::NoModifier, QPoint(30, 40));
    AnswerNextMenu(true);
    QTest::mouseRelease(Widget(), Qt::RightButton, Qt::NoModifier, QPoint(55, 66));

    // The command runs before the pane is told that the menu has closed.
    EXPECT_EQ(m_pane.Names(), (std::vector<std::string> {"right", "fill", "command", "close"}));
    const Call* fill = m_pane.Last("fill");
    EXPECT_EQ(fill->x, 30);
    EXPECT_EQ(fill->y, 40);
    EXPECT_EQ(m_pane.Last("command")->x, 42);
}

TEST_F(PaneTest, MenuEntriesShowTheirTextsStatesAndSubmenus)
{
    TL_SimpleMenuItem checked;
    checked.m_text = UT_String("Solo");
    checked.m_checked = true;
    TL_SimpleMenuItem disabled;
    disabled.m_disabled = true;
    TL_Menu submenu(UT_String("Scenes"));
    submenu.m_disabled = true;
    TL_Menu model;
    model.AddItem(checked);
    model.AddItem(disabled);
    model.AddItem(submenu);

    // Converts the model straight into a QMenu without showing it, so no event loop has to be
    // answered.
    QMenu popup;
    m_implementation->CreateQTMenu(model, &popup);
    const QList<QAction*> entries = popup.actions();
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0]->text(), QStringLiteral("Solo"));
    EXPECT_TRUE(entries[0]->isChecked());
    // The second entry has no text, so a placeholder is shown in its place.
    EXPECT_EQ(entries[1]->text(), QStringLiteral("***Missing text***"));
    EXPECT_FALSE(entries[1]->isEnabled());
    EXPECT_EQ(entries[2]->text(), QStringLiteral("Scenes"));
    EXPECT_NE(entries[2]->menu(), nullptr);
    // A disabled submenu still gets its QMenu; only the entry leading to it is disabled.
    EXPECT_FALSE(entries[2]->isEnabled());
}

TEST_F(PaneTest, UnknownActionInAMenuIsReportedAndTheProgramGoesOn)
{
    TL_SimpleMenuItem unknown(UT_String("noSuchAction"));
    m_pane.m_menuItems = {&unknown};
    // No answer is queued for a menu, because none may open: the undefined action stops it while
    // it is being built.
    QTest::mouseClick(Widget(), Qt::RightButton, Qt::NoModifier, QPoint(30, 40));

    ASSERT_EQ(m_messages.m_texts.size(), 1u);
    EXPECT_EQ(m_messages.m_texts[0], "Menu element with undefined action \"noSuchAction\"");
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    // The pane is still told to close the menu, though nothing was shown and no command ran.
    EXPECT_EQ(m_pane.Names(), (std::vector<std::string> {"right", "fill", "close"}));

    // The second half lets the pane itself throw. The exception's text must reach the message
    // handler instead of leaving the event handler, and the press must leave no capture behind.
    m_pane.m_throwOnPress = true;
    QTest::mouseClick(Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 15));
    ASSERT_EQ(m_messages.m_texts.size(), 2u);
    EXPECT_EQ(m_messages.m_texts[1], "press failed");
    EXPECT_EQ(m_implementation->GetCaptureControl(), nullptr);
    EXPECT_NE(m_pane.Last("up"), nullptr) << "the release still arrives";
}

TEST_F(PaneTest, MouseTimerSlowsDownFrom400To10AndStopsFromItsOwnTick)
{
    // The interval shrinks from 400 to 200, then in steps of 25 down to 75, of 10 down to 15 and
    // of 1 down to 10, where it stays.
    const std::vector<int> expected {400, 200, 175, 150, 125, 100, 75, 65, 55, 45, 35, 25, 15, 14, 13, 12, 11, 10, 10};
    m_pane.StartTimer();
    std::vector<int> intervals;
    for (size_t i = 0; i < expected.size(); ++i) {
        ASSERT_TRUE(Widget()->IsTimerRunning());
        // The interval is read before the tick, because the tick moves it on to the next value.
        intervals.push_back(Widget()->GetTimerInterval());
        // Calling the tick directly walks through the whole sequence without waiting for real
        // time.
        Widget()->OnTimerTick();
    }
    EXPECT_EQ(intervals, expected);
    EXPECT_EQ(m_pane.m_ticks, int(expected.size()));

    m_pane.StopTimer();
    EXPECT_FALSE(Widget()->IsTimerRunning());
    Widget()->OnTimerTick();
    EXPECT_EQ(m_pane.m_ticks, int(expected.size())) << "a stopped timer does not tick";

    // The count starts again at 0 because m_stopAtTick is compared with it. The second tick stops
    // the timer, so the third call below must not reach the pane.
    m_pane.m_ticks = 0;
    m_pane.m_stopAtTick = 2;
    m_pane.StartTimer();
    Widget()->OnTimerTick();
    Widget()->OnTimerTick();
    EXPECT_FALSE(Widget()->IsTimerRunning());
    Widget()->OnTimerTick();
    EXPECT_EQ(m_pane.m_ticks, 2);
}

TEST_F(PaneTest, MouseTimerTicksOnTheEventLoopAtTheLastPosition)
{
    // The timer carries no position of its own; its ticks must repeat the one from this move.
    SendMove(Widget(), QPoint(33, 44), Qt::NoButton);
    m_pane.m_stopAtTick = 2;
    // Two ticks take 400 + 200 = 600 ms; the lower bound of 590 leaves a little room for timer
    // inaccuracy.
    QElapsedTimer clock;
    clock.start();
    m_pane.StartTimer();
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_pane.m_ticks == 2; }, 3000));
    // 400 ms, then 200.
    EXPECT_GE(clock.elapsed(), 590);
    const Call* tick = m_pane.Last("tick");
    ASSERT_NE(tick, nullptr);
    EXPECT_EQ(tick->x, 33);
    EXPECT_EQ(tick->y, 44);
    EXPECT_FALSE(Widget()->IsTimerRunning());
}

TEST_F(PaneTest, PaintUsesThePendingRectangleOnlyWhenQtGivesNone)
{
    {
        // An empty region with nothing pending must not lead to a paint.
        QPaintEvent nothing {QRegion()};
        QApplication::sendEvent(Widget(), &nothing);
    }
    EXPECT_TRUE(m_pane.m_paints.empty());

    m_pane.m_control.Refresh();
    // The control's 100 by 20 pixels from (10, 10) give a right edge of 110 and a bottom edge of
    // 30, both exclusive here.
    EXPECT_EQ(Widget()->GetPendingInvalidRectangle(), UT_Rect(10, 10, 110, 30));
    {
        QPaintEvent nothing {QRegion()};
        // Sent before the event loop can run, so the pending rectangle is still there to replace
        // the empty region. Painting it must also clear it.
        QApplication::sendEvent(Widget(), &nothing);
    }
    ASSERT_EQ(m_pane.m_paints.size(), 1u);
    EXPECT_EQ(m_pane.m_paints[0], UT_Rect(10, 10, 110, 30));
    EXPECT_EQ(Widget()->GetPendingInvalidRectangle(), UT_Rect(0, 0, 0, 0));

    m_pane.m_control.Refresh();
    // This time the event loop delivers Qt's own paint event, which carries a region, and the
    // pending rectangle is cleared as well.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_pane.m_paints.size() == 2; }, 2000));
    // Qt's region: the last pixel row and column belong to the rectangle.
    EXPECT_EQ(m_pane.m_paints[1], UT_Rect(10, 10, 109, 29));
    EXPECT_EQ(Widget()->GetPendingInvalidRectangle(), UT_Rect(0, 0, 0, 0));
}

TEST_F(PaneTest, ResizeSetsTheMaskToTheWholeWindow)
{
    Widget()->resize(250, 80);
    // The mask includes its last column and row: 250 by 80 pixels end at 249 and 79.
    EXPECT_EQ(m_implementation->GetRectangleMask(), UT_Rect(0, 0, 249, 79));
    EXPECT_EQ(m_pane.Names(), std::vector<std::string> {"size"});
    EXPECT_EQ(m_pane.GetWidth(), 250);
}

TEST_F(PaneTest, DragsAreRefusedWhileAnExcludedPaneHoldsAGesture)
{
    RecordingPane other;
    auto* otherImplementation = new TL_BasicWindowQT;
    other.SetImplementation(otherImplementation);
    otherImplementation->CreateQTWindow(m_frame.get(), 1);

    auto* guarded = new TL_BasicWindowQT;
    RecordingPane target;
    target.SetImplementation(guarded);
    // A gesture in `other` is to block drags over `target`. The two panes share only the frame, so
    // the link has to be made explicitly.
    guarded->AddDragExcludeWindow(&other);
    guarded->CreateQTWindow(m_frame.get(), 2);
    // Bits 1 and 2 together allow move and copy; link stays off in the offer below.
    guarded->SetDragSupport(1 | 2);

    DD_DragMessage message;
    message.m_x = 5;
    message.m_y = 6;
    const DD_DragObjectDescriptor descriptor;
    const DD_DropMode offered = guarded->GetWidget()->DragEnter(message, descriptor);
    EXPECT_TRUE(offered.m_move);
    EXPECT_TRUE(offered.m_copy);
    EXPECT_FALSE(offered.m_link);
    // The accepted drag reaches the pane as one "continue" call; the refused one further down must
    // not add a second.
    EXPECT_EQ(target.Names(), std::vector<std::string> {"continue"});

    // The point lies inside the other pane's control, so the press gives that pane a capture.
    QTest::mousePress(otherImplementation->GetWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 15));
    ASSERT_NE(other.GetCaptureControl(), nullptr);
    const DD_DropMode refused = guarded->GetWidget()->DragOver(message, descriptor);
    EXPECT_FALSE(refused.IsDrop());
    EXPECT_EQ(target.Names(), std::vector<std::string> {"continue"});
}

TEST_F(PaneTest, HiddenCreationKeepsTheWidgetHidden)
{
    RecordingPane layers;
    auto* implementation = new TL_BasicWindowQT;
    layers.SetImplementation(implementation);
    // Set before the window is created. The frame is already visible, so only the widget's own
    // state can keep it hidden.
    implementation->SetCreateHidden(true);
    implementation->CreateQTWindow(m_frame.get(), 1);
    QApplication::processEvents();
    EXPECT_FALSE(implementation->GetWidget()->isVisible());
    EXPECT_EQ(implementation->GetWidget()->objectName(), QStringLiteral("Window"));
}

namespace {

class RecordingCursors : public RM_CursorManagerInterface
{
public:
    // Makes itself the current cursor manager for as long as it lives, so a test must hold it as a
    // local while cursors change.
    RecordingCursors() { m_instance = this; }
    ~RecordingCursors() override { m_instance = nullptr; }
    void ChangeCursor(Cursor cursor, const PL_Window&) override { m_cursors.push_back(cursor); }
    // Both overloads write to one list, so the order of changes is kept whichever form the code
    // uses.
    void ChangeCursor(Cursor cursor, QWidget*) override { m_cursors.push_back(cursor); }
    std::unique_ptr<GUT_WaitCursorInterface> SetWaitCursor() override { return nullptr; }
    std::vector<int> m_cursors;
};

} // namespace

TEST_F(PaneTest, LeftRightCursorUntilTheNextMoveAndToolTipsUntilTheNextPress)
{
    RecordingCursors cursors;
    m_pane.ChangeCursor(TL_BasicWindowImplementation::kLeftRightCursor);
    SendMove(Widget(), QPoint(80, 80), Qt::NoButton);
    // The first entry comes from ChangeCursor; the arrow comes from the move, which puts the
    // cursor back.
    EXPECT_EQ(cursors.m_cursors, (std::vector<int> {63, RM_CursorManagerInterface::kArrow}));

    const UT_String tip("Layer 1");
    m_pane.ShowToolTip(&tip);
    EXPECT_EQ(Widget()->toolTip(), QStringLiteral("Layer 1"));
    m_pane.ShowToolTip(nullptr);
    EXPECT_TRUE(Widget()->toolTip().isEmpty());
    // Set once more so that the click has a tip to remove.
    m_pane.ShowToolTip(&tip);
    QTest::mouseClick(Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(200, 80));
    EXPECT_TRUE(Widget()->toolTip().isEmpty());
}

TEST_F(PaneTest, NumberPromptKeepsTheAnswerInItsRange)
{
    const struct
    {
        QString typed;
        bool confirmed;
        int value;
    } cases[] = {
        {QStringLiteral("12"), true, 12},
        {QStringLiteral("0"), true, 1},
    };
    for (const auto& c : cases) {
        // The start value 4 is the expected result of neither case, so a prompt that left the
        // value alone would fail. An answer of 0 is below the minimum and becomes 1.
        int value = 4;
        // Arranged before the dialog opens, because the call that shows it returns only after it
        // has been answered.
        WhenModal([typed = c.typed](QWidget* dialog) {
            auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("value"));
            ASSERT_NE(field, nullptr);
            QTest::keyClicks(field, typed);
            QTest::keyClick(field, Qt::Key_Return);
        });
        EXPECT_EQ(
            m_pane.ShowIntegerInputDialog(UT_String("Frame"), UT_String("Go to frame:"), 1, 16000, value), c.confirmed);
        EXPECT_EQ(value, c.value) << c.typed.toStdString();
    }
}

TEST_F(PaneTest, WidgetOutlivingItsPaneIgnoresEvents)
{
    auto pane = std::make_unique<RecordingPane>();
    auto* implementation = new TL_BasicWindowQT;
    pane->SetImplementation(implementation);
    implementation->CreateQTWindow(m_frame.get(), 1);
    // Taken while the pane still lives, since the implementation is not used after pane.reset().
    // The frame keeps the widget alive.
    QWidget* widget = implementation->GetWidget();
    widget->setGeometry(0, 0, 100, 50);
    widget->show();
    pane.reset();

    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, QPoint(20, 15));
    QTest::mouseClick(widget, Qt::RightButton, Qt::NoModifier, QPoint(20, 15));
    SendMove(widget, QPoint(40, 40), Qt::NoButton);
    widget->resize(120, 60);
    widget->repaint();
    // The events above cover click, menu, move, resize and paint; none may end in an error
    // message.
    EXPECT_TRUE(m_messages.m_texts.empty());
}
