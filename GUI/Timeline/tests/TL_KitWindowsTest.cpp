/*
 * Tests the timeline's menus, buttons, panes and docked window tree on real Qt widgets. Two
 * patterns recur: objects are set up before their native widget exists and checked once it has
 * been created, and commands are sent by slot name to see which handler receives them.
 * KitButtonTest supplies one pane in a frame, and DockedTimeline builds handler, splitter, panes
 * and dock together. RecordingHandler has slots of its own, so the moc output is included at the
 * end.
 */
#include "DD_DragFileDescriptor.h"
#include "GUT_ActionTarget.h"
#include "GUT_ActionTargetList.h"
#include "GUT_CmdUI.h"
#include "GUT_NullTarget.h"
#include "GUT_TestApp.h"
#include "TL_BasicWindowQT.h"
#include "TL_ButtonImplementation.h"
#include "TL_ButtonQT.h"
#include "TL_CommandHandlerQT.h"
#include "TL_DDDragObjectTypes.h"
#include "TL_DockWindow.h"
#include "TL_DockWindowQT.h"
#include "TL_ImageButton.h"
#include "TL_Listener.h"
#include "TL_Menu.h"
#include "TL_MenuSeparator.h"
#include "TL_NativeVisualControl.h"
#include "TL_QTDockWnd.h"
#include "TL_QTWindowWidget.h"
#include "TL_RadioButton.h"
#include "TL_SimpleMenuItem.h"
#include "TL_SplitterWindow.h"
#include "TL_SplitterWindowQT.h"
#include "TL_TestWindow.h"
#include "TL_TimelineCommandHandlerQT.h"
#include "UI_ZarvexStyle.h"
#include "UT_String.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// A pane that hands every press to each of its controls, in the control's
// own coordinates, whether or not the point lies on it.
class ButtonPane : public TL_BasicWindow
{
public:
    void OnExternalDrop(uint32_t) override { }
    TL_VisualControl* OnLeftButtonDown(int x, int y, PL_Keyboard::Flags flags) override
    {
        // Each control gets the press shifted by its own position, so coordinates may be negative
        // or beyond its size. This leaves the decision whether a press counts to the control.
        for (TL_VisualControl* control : m_controls)
            control->OnLeftButtonDown(x - control->GetPositionX(), y - control->GetPositionY(), flags);
        // No control keeps the gesture, so each press stands alone.
        return nullptr;
    }
    std::vector<TL_VisualControl*> m_controls;
};

class Counter : public TL_Listener
{
public:
    using TL_Listener::OnNotified;
    // The using line above keeps the other OnNotified overloads visible, which this override would
    // otherwise hide.
    void OnNotified(TL_Notifier*) override { ++m_count; }
    int m_count = 0;
};

// The command handler as the dock reaches it: it records the commands it
// receives and answers the update of cut special only.
class RecordingHandler : public TL_CommandHandlerQT
{
    Q_OBJECT

public Q_SLOTS:
    void OnCutSpecial() { m_log.push_back("cut special"); }
    // The answer is a plain member, so a test can switch the command between possible and
    // impossible without another handler.
    void OnUpdateCutSpecial(GUT_CmdUI* cmdUI) { cmdUI->SetEnabled(m_cutSpecialPossible); }
    void OnSelectAll() { m_log.push_back("select all"); }

public:
    std::vector<std::string> m_log;
    bool m_cutSpecialPossible = true;
};

} // namespace

TEST(TimelineMenu, KeepsTheItemsItIsGivenNotCopies)
{
    // The items are declared before the menu that points to them, so they are destroyed after it.
    TL_SimpleMenuItem first;
    TL_Menu submenu(UT_String(u"Arrange"));
    TL_Menu menu;
    menu.AddItem(first);
    menu.AddItem(TL_MenuSeparator::GetGlobalInstance());
    menu.AddItem(submenu);
    menu.AddItem(TL_MenuSeparator::GetGlobalInstance());
    ASSERT_EQ(menu.GetNumberOfItems(), 4);
    // Addresses are compared, not contents: a copy with the same text would fail here.
    EXPECT_EQ(menu.GetItem(0), &first);
    EXPECT_EQ(menu.GetItem(1), menu.GetItem(3)) << "one shared separator";
    EXPECT_EQ(menu.GetItem(2), &submenu);
    // An index past the end or below zero gives null and does not fail.
    EXPECT_EQ(menu.GetItem(4), nullptr);
    EXPECT_EQ(menu.GetItem(-1), nullptr);
    EXPECT_EQ(submenu.GetItemName(), UT_String(u"Arrange"));
    // What the view changes after building the menu is what shows.
    first.m_text = UT_String(u"Later");
    first.m_disabled = true;
    const auto* item = dynamic_cast<const TL_SimpleMenuItem*>(menu.GetItem(0));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->m_text, UT_String(u"Later"));
    EXPECT_TRUE(item->IsDisabled());
}

class KitButtonTest : public guttest::GuiTest
{
protected:
    void SetUp() override
    {
        guttest::GuiTest::SetUp();
        m_frame = std::make_unique<QWidget>();
        m_frame->resize(200, 80);
        // The pane takes the implementation; this raw pointer is kept only to create and reach the
        // widget.
        m_implementation = new TL_BasicWindowQT;
        m_pane.SetImplementation(m_implementation);
    }
    // Kept apart from SetUp so that a test can place controls, make buttons or set drag kinds
    // while no widget exists yet. Widget() has nothing to drive before this call.
    void Create()
    {
        m_implementation->CreateQTWindow(m_frame.get(), 0);
        m_implementation->GetWidget()->setGeometry(0, 0, 200, 80);
        m_frame->show();
        // A failed assertion leaves only this helper; the calling test goes on.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_frame.get()));
    }
    TL_QTWindowWidget* Widget() { return m_implementation->GetWidget(); }

    std::unique_ptr<QWidget> m_frame;
    ButtonPane m_pane;
    TL_BasicWindowQT* m_implementation = nullptr;
};

TEST_F(KitButtonTest, ImageButtonTogglesOnlyInsideRadioButtonOnEveryPress)
{
    TL_ImageButton image;
    image.SetPosition(10, 10);
    image.SetSize(20, 20);
    TL_RadioButton radio;
    // The radio button gets no size on purpose of the checks at the end: it must report the
    // style's check box size by itself.
    radio.SetPosition(100, 10);
    for (TL_VisualControl* control : std::initializer_list<TL_VisualControl*> {&image, &radio}) {
        control->SetBasicWindow(&m_pane);
        m_pane.m_controls.push_back(control);
    }
    Counter imageHeard;
    Counter radioHeard;
    image.AddListener(imageHeard);
    radio.AddListener(radioHeard);
    Create();

    struct Case
    {
        QPoint press;
        bool image;
        bool radio;
    };
    // States carry over from row to row. The image flips at (10, 10) and back at (29, 29), its
    // last pixel since 10 + 20 - 1 = 29; x = 30 and y = 9 are outside. The radio button flips on
    // all five presses, wherever they fall, and so ends up on.
    const Case cases[] = {
        {{10, 10}, true, true}, // the image's top-left pixel
        {{29, 29}, false, false}, // its bottom-right pixel
        {{30, 20}, false, true}, // just right of it
        {{20, 9}, false, false}, // just above it
        {{150, 70}, false, true},
    };
    for (const Case& c : cases) {
        QTest::mouseClick(Widget(), Qt::LeftButton, Qt::NoModifier, c.press);
        EXPECT_EQ(image.GetState(), c.image) << c.press.x() << "," << c.press.y();
        EXPECT_EQ(radio.GetState(), c.radio) << c.press.x() << "," << c.press.y();
    }
    // Only the first two presses hit the image, so its listener hears two notices against five for
    // the radio button.
    EXPECT_EQ(imageHeard.m_count, 2) << "a press outside is not news";
    EXPECT_EQ(radioHeard.m_count, 5);
    const QSize box = UI_ZarvexStyle::CheckBoxSizeHint();
    EXPECT_EQ(radio.GetWidth(), box.width());
    EXPECT_EQ(radio.GetHeight(), box.height());
}

TEST_F(KitButtonTest, PushButtonIsOnePixelLargerEachWayAndClicksNotify)
{
    // This button is sized, placed, named and disabled while it has no widget. The implementation
    // has to remember all of it until the pane's widget is created.
    TL_NativeVisualControl early;
    early.SetImplementation(m_implementation->CreateButtonImplementation());
    auto* earlyButton = dynamic_cast<TL_ButtonImplementation*>(early.GetImplementation());
    ASSERT_NE(earlyButton, nullptr);
    early.SetSize(40, 16);
    early.SetPosition(5, 6);
    earlyButton->SetName(UT_String(u"addLayer"));
    earlyButton->Activate(false);
    Counter heard;
    early.AddListener(heard);
    // A second button in the same pane shows that every waiting button gets a widget with its own
    // size, 30 by 12 becoming 31 by 13.
    TL_NativeVisualControl late;
    late.SetImplementation(m_implementation->CreateButtonImplementation());
    late.SetSize(30, 12);
    late.SetPosition(60, 6);
    Create();

    // The downcast holds because a TL_BasicWindowQT made this implementation.
    QPushButton* made = static_cast<TL_ButtonQT*>(early.GetImplementation())->GetWidget();
    ASSERT_NE(made, nullptr) << "made with the pane's widget";
    // 40 by 16 becomes 41 by 17, while the position is taken over unchanged.
    EXPECT_EQ(made->size(), QSize(41, 17)) << "sized before the widget existed";
    EXPECT_EQ(made->pos(), QPoint(5, 6));
    EXPECT_EQ(made->objectName(), QStringLiteral("addLayer"));
    EXPECT_TRUE(made->isFlat());
    EXPECT_FALSE(made->isEnabled());
    QTest::mouseClick(made, Qt::LeftButton);
    EXPECT_EQ(heard.m_count, 0) << "a disabled button is deaf";

    earlyButton->Activate(true);
    // The extra pixel applies to a live widget as well: 50 by 20 gives 51 by 21.
    early.SetSize(50, 20);
    EXPECT_EQ(made->size(), QSize(51, 21)) << "sized afterwards";
    QTest::mouseClick(made, Qt::LeftButton);
    EXPECT_EQ(heard.m_count, 1);
    // The click includes the release, so the button is up again after its one notice.
    EXPECT_FALSE(earlyButton->IsPushed());

    QPushButton* second = static_cast<TL_ButtonQT*>(late.GetImplementation())->GetWidget();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->size(), QSize(31, 13));
}

TEST_F(KitButtonTest, DragKindsGivenBeforeTheWidgetAreAcceptedByIt)
{
    {
        // The inner block destroys the list before the widget is made, so the test passes only if
        // the pane holds the kinds itself.
        TL_DDDragObjectTypes kinds;
        kinds.AddObjectType(*DD_DragTemplateFileDescriptor::s_pObjectType);
        m_pane.SetDragObjectTypes(kinds);
    }
    Create();
    const DD_DragTemplateFileDescriptor file;
    EXPECT_EQ(Widget()->CanRenderWith(file), 1) << "a copy was kept";
    // A descriptor whose kind was not in the list is refused, so the 1 above is not simply the
    // answer to everything.
    EXPECT_EQ(Widget()->CanRenderWith(DD_DragObjectDescriptor()), 0);

    TL_DDDragObjectTypes later;
    later.AddObjectType(DD_DragObjectDescriptor::s_ObjectType());
    // The widget took its kinds when it was created. A new list given to the pane afterwards does
    // not reach it, so kinds have to be set before Create.
    m_pane.SetDragObjectTypes(later);
    EXPECT_EQ(Widget()->CanRenderWith(DD_DragObjectDescriptor()), 0) << "only those given before count";
}

namespace {

class PlainPane : public TL_BasicWindow
{
public:
    void OnExternalDrop(uint32_t) override { }
};

// The timeline's window tree as the application builds it: the handler, the
// splitter with its panes, the dock over it.
struct DockedTimeline
{
    explicit DockedTimeline(TL_CommandHandlerQT* handler, int paneCount)
        : splitter(new TL_SplitterWindowQT(handler))
        , dock(new TL_DockWindowQT(handler, nullptr, nullptr))
        , panes(size_t(paneCount))
    {
        // Each pane needs its implementation from the splitter before the dock is created, because
        // creation is what builds the native windows for the tree.
        auto* frames = static_cast<TL_SplitterWindowQT*>(splitter.GetImplementation());
        for (PlainPane& pane : panes)
            pane.SetImplementation(frames->CreateBasicWindowImplementation());
        // The dock must know the splitter before Create, which makes it the central widget of the
        // window.
        dock.SetReference(&splitter);
        dock.Create();
    }
    TL_QTDockWnd* Window() const
    {
        // The void pointer goes back to QWidget first, as in PaneWidget. A direct cast to the
        // derived class could give a wrong address if QWidget is not at its start.
        return static_cast<TL_QTDockWnd*>(static_cast<QWidget*>(dock.GetImplementation()->GetNativeWindow()));
    }
    QWidget* PaneWidget(size_t i) const
    {
        return static_cast<QWidget*>(panes[i].GetImplementation()->GetNativeWindow());
    }

    // Destroyed from the bottom up: the panes, then the dock, then the splitter that the dock
    // refers to.
    TL_SplitterWindow splitter;
    TL_DockWindow dock;
    std::vector<PlainPane> panes;
};

} // namespace

class KitDockTest : public guttest::GuiTest
{
};

TEST_F(KitDockTest, FirstPaneKeepsSeventyFivePixelsTheOthersShareTheRest)
{
    RecordingHandler handler;
    DockedTimeline timeline(&handler, 3);
    TL_QTDockWnd* window = timeline.Window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->objectName(), QStringLiteral("timeline"));
    EXPECT_EQ(window->centralWidget(), timeline.splitter.GetImplementation()->GetNativeWindow());
    // At 500 the first pane keeps 75 and 425 is left, so the others get 212 and 213; hence the
    // tolerance of one pixel. At 200 the three minimums need 225, more than the window was asked
    // to be, so only the minimum is checked and not the sum.
    for (const int width : {500, 900, 200}) {
        window->resize(width, 100);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        QApplication::processEvents();
        EXPECT_EQ(timeline.PaneWidget(0)->width(), TL_SplitterWindowQT::kMinimumPaneWidth) << width;
        const int second = timeline.PaneWidget(1)->width();
        const int third = timeline.PaneWidget(2)->width();
        EXPECT_LE(std::abs(second - third), 1) << width;
        EXPECT_GE(second, TL_SplitterWindowQT::kMinimumPaneWidth) << width;
        if (width >= 500)
            EXPECT_EQ(75 + second + third, width) << width;
    }
    // Hiding the splitter has to hide the panes inside it as well.
    static_cast<TL_SplitterWindowQT*>(timeline.splitter.GetImplementation())->SetVisible(false);
    EXPECT_FALSE(timeline.PaneWidget(0)->isVisible());
}

TEST_F(KitDockTest, CutSpecialReachesTheHandlerAndTheDockTakesTheFocus)
{
    RecordingHandler handler;
    DockedTimeline timeline(&handler, 2);
    TL_QTDockWnd* window = timeline.Window();
    ASSERT_TRUE(guttest::ShowActive(*window));
    // The commands below name no target, so the focus has to be inside the timeline for them to
    // find their way to its handler.
    timeline.PaneWidget(1)->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    ASSERT_EQ(FocusSniffer::s_focusWidget, timeline.PaneWidget(1));

    // The leading 1 is the mark that Qt's SLOT macro puts before a slot's signature.
    const std::string cutSpecial = "1OnEditCutSpecial()";
    for (const bool possible : {true, false}) {
        handler.m_cutSpecialPossible = possible;
        GUT_CmdUI state;
        // The update slot's name is generated from the action's, and the enabled state must be the
        // handler's answer in both directions.
        GUT_NullTarget::ValidateAction(nullptr, cutSpecial, GUT_NullTarget::GenerateUpdateSlotName(cutSpecial), state);
        EXPECT_EQ(state.IsEnabled(), possible);
    }
    GUT_NullTarget::PerformAction(nullptr, cutSpecial);
    // Exactly one entry: the two updates before have only asked for the state and run nothing.
    EXPECT_EQ(handler.m_log, std::vector<std::string> {"cut special"});
    // The focus was on the second pane; carrying out the command moves it to the dock window
    // itself.
    EXPECT_EQ(QApplication::focusWidget(), window);

    // A command the handler does not answer shows disabled and does nothing.
    GUT_CmdUI cut;
    // Switched on beforehand, so that a false below can only come from the update.
    cut.SetEnabled(true);
    GUT_NullTarget::ValidateAction(nullptr, "1cut()", "1updateCut(GUT_CmdUI*)", cut);
    EXPECT_FALSE(cut.IsEnabled());
    GUT_NullTarget::PerformAction(nullptr, "1selectAll()");
    // The slot selectAll of the dock ends in the handler's OnSelectAll. Only the last entry is
    // looked at, since the log still holds the earlier cut.
    EXPECT_EQ(handler.m_log.back(), "select all");

    UT_String caption(u"timeline");
    static_cast<TL_DockWindowQT*>(timeline.dock.GetImplementation())->setCaption(caption);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("timeline"));
}

TEST_F(KitDockTest, TimelineHandlerIsTheNamedTargetAndReceivesDelete)
{
    TL_TimelineCommandHandlerQT handler;
    EXPECT_EQ(handler.objectName(), QStringLiteral("TimeLine"));
    // The target starts out with nothing but a name; resolving it has to find the handler through
    // its object name, including the capital L.
    GUT_ActionTarget target("TimeLine");
    ASSERT_TRUE(GUT_ActionTargetList::ResolveTarget(target));
    EXPECT_EQ(target.GetObject(), &handler);
    DockedTimeline timeline(&handler, 1);
    GUT_CmdUI clear;
    // Starts enabled, so the check shows that the update really turned it off.
    clear.SetEnabled(true);
    timeline.Window()->OnUpdateClear(&clear);
    EXPECT_FALSE(clear.IsEnabled()) << "nothing can be deleted yet";
    // The dock asks a handler that has just been made, with no selection behind it, so both
    // commands must be unavailable.
    GUT_CmdUI deselect;
    timeline.Window()->updateDeselect(&deselect);
    EXPECT_FALSE(deselect.IsEnabled()) << "nothing is selected";
}

#include "TL_KitWindowsTest.moc"
