/*
 * Builds a tool bar from small XML files and checks its items, clicks, icons, camera lists and
 * visibility. The fixture writes icons, actions and tool bar definitions to a private folder,
 * loads them in that order and puts the bar into a shown window. Clicks reach the Handler object
 * through the actions' slots, and the handler's flags come back through its update slots when
 * validate() is called. Tests therefore change a flag, call validate() and then look at the
 * widgets. The camera lists in the bar are fed by a separate CameraListWidgetMac.
 */
#include "UI_CarbonToolBar.h"
#include "CameraListWidgetMac.h"
#include "GUT_Action.h"
#include "GUT_ActionTargetList.h"
#include "GUT_CmdUI.h"
#include "GUT_IdleTimeValidator.h"
#include "RM_GuiResource.h"
#include "RM_TestSupport.h"
#include "UI_Accelerators.h"

#include <QComboBox>
#include <QMainWindow>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace {

// Answers the tool bar's commands; "lit" says which toggles are on.
class Handler : public QObject
{
    Q_OBJECT

public:
    // The object name is the one the XML gives as target='handler', and it is set before the
    // object is registered.
    Handler()
    {
        setObjectName(QStringLiteral("handler"));
        GUT_ActionTargetList::RegisterTarget(this);
    }
    // Counts calls, so a test can tell a click that is still waiting from one that was carried
    // out.
    int m_plain = 0;
    bool m_onA = false;
    bool m_onB = false;
    bool m_toggle = false;

public Q_SLOTS:
    void OnPlain() { ++m_plain; }
    void OnToggle() { m_toggle = !m_toggle; }
    // The XML names only OnToggle(); this matching update slot is what lets validate() learn the
    // state.
    void OnUpdateToggle(GUT_CmdUI* ui) { ui->SetCheck(m_toggle, false); }
    // Does nothing on purpose: the group test sets the flags directly, so the state does not
    // depend on clicks.
    void OnA() { }
    void OnUpdateA(GUT_CmdUI* ui) { ui->SetCheck(m_onA, false); }
    void OnB() { }
    void OnUpdateB(GUT_CmdUI* ui) { ui->SetCheck(m_onB, false); }
};

// Each test starts with a loaded bar in a visible window, with the item states already brought up
// to date.
class ToolBar : public rmtest::ResourceTree
{
protected:
    void SetUp() override
    {
        ResourceTree::SetUp();
        WriteImage(QStringLiteral("plain.png"), 48, QColor(0x30, 0x60, 0x90));
        // The pressed look is drawn on 24 and 32 pixel images.
        WriteImage(QStringLiteral("toggle.png"), 32, QColor(0x30, 0x60, 0x90));
        // The private folder starts empty, so the program's shadow image has to be copied in
        // beside the test icons.
        QFile::copy(QStringLiteral(RM_SOURCE_RESOURCES "/shadow32x32.png"), Path(QStringLiteral("shadow32x32.png")));
        WriteImage(QStringLiteral("a.png"), 48, QColor(0x90, 0x20, 0x20));
        WriteImage(QStringLiteral("b.png"), 48, QColor(0x20, 0x20, 0x90));
        Write(QStringLiteral("actions.xml"),
            "<action-def><mode id='global'><category text='c'>"
            "<action id='plain' text='Plain' slot='OnPlain()' target='handler' icon='plain.png'/>"
            "<action id='toggle' text='Toggle' slot='OnToggle()' target='handler' icon='toggle.png' toggle='true'/>"
            "<action id='a' text='A' slot='OnA()' target='handler' icon='a.png' toggle='true'/>"
            "<action id='b' text='B' slot='OnB()' target='handler' icon='b.png' toggle='true'/>"
            "</category></mode></action-def>");
        // The actions must be in the table before the tool bar file is loaded, because its
        // elements refer to them by id.
        RM_GuiResource::RM_LoadActions(UT_String(u"actions.xml"), m_table, &m_parent);
        // The "view" part defines the tools and the "default" part lists by name what is shown.
        // The groups have one, no and two actions to cover the three kinds of item, and "nothing"
        // is listed without being defined.
        Write(QStringLiteral("tb.xml"),
            "<toolbar-def><toolbar id='view'>"
            "<element action='plain'/><element action='toggle'/>"
            "<group_tool id='one'><element action='plain'/></group_tool>"
            "<group_tool id='none'/>"
            "<group_tool id='ab'><element action='a'/><element action='b'/></group_tool>"
            "<popup id='cams'/></toolbar>"
            "<toolbar id='default'><element name='plain'/><element name='toggle'/><element name='separator'/>"
            "<element name='one'/><element name='none'/><element name='ab'/><element name='flexible_space'/>"
            "<element name='cams'/><element name='customize'/><element name='nothing'/></toolbar>"
            "</toolbar-def>");
        m_cameras = std::make_unique<CameraListWidgetMac>();
        m_bar = std::make_unique<UI_CarbonToolBar>(nullptr, "view carbon toolbar");
        RM_GuiResource::RM_LoadToolBars(m_bar.get(), UT_String(u"tb.xml"), m_table);
        m_window = std::make_unique<QMainWindow>();
        m_window->resize(700, 120);
        m_bar->AddToWindow(m_window.get());
        m_window->show();
        // Updates the items at once, so that no test depends on when an idle update happens to
        // run.
        m_bar->validate();
    }

    // Looks a widget up by the name its element has in the XML. The result is null if the name is
    // missing or the widget is of another type, so Item<QComboBox>("plain") finds nothing.
    template <class T> T* Item(const char* name) const
    {
        return m_bar->GetToolBar()->findChild<T*>(QString::fromLatin1(name));
    }

    Handler m_handler;
    QObject m_parent;
    UI_Accelerators m_table;
    // Members are destroyed from the last to the first: the bar goes first, while the camera list,
    // the window and the action table still exist.
    std::unique_ptr<QMainWindow> m_window;
    std::unique_ptr<CameraListWidgetMac> m_cameras;
    std::unique_ptr<UI_CarbonToolBar> m_bar;
};

TEST_F(ToolBar, ItemKindsFollowTheirElements)
{
    ASSERT_TRUE(m_bar->GetToolBar());
    // The last part, "view", is the first word of the name given to the bar.
    EXPECT_EQ(m_bar->Identifier(), QStringLiteral("org.pellar.toolbar.view"));
    EXPECT_TRUE(Item<QToolButton>("plain"));
    EXPECT_TRUE(Item<QToolButton>("toggle"));
    QToolButton* one = Item<QToolButton>("one");
    ASSERT_TRUE(one); // a group of one is a plain button
    EXPECT_EQ(one->menu(), nullptr);
    EXPECT_TRUE(Item<QComboBox>("none")); // a group of none is a camera list
    QToolButton* ab = Item<QToolButton>("ab");
    ASSERT_TRUE(ab);
    ASSERT_TRUE(ab->menu());
    EXPECT_EQ(ab->menu()->actions().size(), 2);
    EXPECT_TRUE(Item<QComboBox>("cams"));
    // Asked for as a plain QWidget, so an item of any kind under this name would fail the check.
    EXPECT_FALSE(Item<QWidget>("nothing"));
}

TEST_F(ToolBar, ClickPerformsOnTheNextTurnAndToggleIconFollowsState)
{
    QToolButton* plain = Item<QToolButton>("plain");
    ASSERT_TRUE(plain->isEnabled());
    QTest::mouseClick(plain, Qt::LeftButton);
    // The click must not run the slot at once. The count is still 0 here and becomes 1 only when
    // the next line lets the event loop run.
    EXPECT_EQ(m_handler.m_plain, 0);
    QTRY_COMPARE(m_handler.m_plain, 1);

    QToolButton* toggle = Item<QToolButton>("toggle");
    // The picture is kept before the first click, so that switching on must change it and
    // switching off must bring back exactly the same pixels.
    const QImage off = toggle->icon().pixmap(32).toImage();
    QTest::mouseClick(toggle, Qt::LeftButton);
    QTRY_VERIFY(m_handler.m_toggle);
    // The handler's flag has changed, but the icon is only compared after the bar has asked for
    // the new state.
    m_bar->validate();
    EXPECT_NE(toggle->icon().pixmap(32).toImage(), off);
    QTest::mouseClick(toggle, Qt::LeftButton);
    QTRY_VERIFY(!m_handler.m_toggle);
    m_bar->validate();
    EXPECT_EQ(toggle->icon().pixmap(32).toImage(), off);
}

// The group lists a before b. With both on it shows b, with only a on it shows a, and with neither
// on it stays at a, the last one shown.
TEST_F(ToolBar, GroupShowsTheLastActionOnAndKeepsItWhenNoneIs)
{
    QToolButton* ab = Item<QToolButton>("ab");
    const auto shown = [ab] { return ab->icon().pixmap(48).toImage(); };
    // The expected pictures are made with the tool bar's own icon loader, so they can be compared
    // pixel by pixel with what the button shows.
    const QImage a = UI_CarbonToolBar::LoadIconRef(UT_String(u"a.png"), {}, false, true).pixmap(48).toImage();
    const QImage b = UI_CarbonToolBar::LoadIconRef(UT_String(u"b.png"), {}, false, true).pixmap(48).toImage();
    // If both icons looked the same, the comparisons below would prove nothing.
    ASSERT_NE(a, b);
    m_handler.m_onA = true;
    m_handler.m_onB = true;
    m_bar->validate();
    EXPECT_EQ(shown(), b);
    m_handler.m_onB = false;
    m_bar->validate();
    EXPECT_EQ(shown(), a);
    m_handler.m_onA = false;
    m_bar->validate();
    EXPECT_EQ(shown(), a);
}

TEST_F(ToolBar, CameraListSignalsOnlyTheUsersChoice)
{
    QSignalSpy spy(m_cameras.get(), &CameraListWidgetIntr::selectionChanged);
    QComboBox* cams = Item<QComboBox>("cams");
    EXPECT_EQ(cams->count(), 0);
    // The cameras are added after the bar was built, so this also checks that existing combo boxes
    // are kept up to date.
    m_cameras->insertItem(UT_String(u"Camera 1"));
    m_cameras->insertItem(UT_String(u"Camera 2"));
    m_cameras->setCurrentItem(0);
    ASSERT_EQ(cams->count(), 2);
    EXPECT_EQ(cams->currentIndex(), 0);
    EXPECT_EQ(Item<QComboBox>("none")->count(), 2);
    // Inserting and selecting from code must stay silent; otherwise filling the list would look
    // like a choice by the user.
    EXPECT_EQ(spy.count(), 0);

    cams->setFocus();
    // A real key press moves the choice from 0 to 1. The camera list and the second combo box must
    // follow, with exactly one signal.
    QTest::keyClick(cams, Qt::Key_Down);
    EXPECT_EQ(m_cameras->currentItem(), 1);
    EXPECT_EQ(Item<QComboBox>("none")->currentIndex(), 1);
    EXPECT_EQ(spy.count(), 1);
    m_cameras->clear();
    EXPECT_EQ(cams->count(), 0);
}

TEST_F(ToolBar, ModalWindowDisablesEveryItem)
{
    QWidget dialog;
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    // Waits until Qt reports the dialog as modal, since the bar would otherwise be updated too
    // early.
    QTRY_VERIFY(QApplication::activeModalWidget());
    m_bar->validate();
    EXPECT_FALSE(Item<QToolButton>("plain")->isEnabled());
    EXPECT_FALSE(Item<QComboBox>("cams")->isEnabled());
    dialog.hide();
    m_bar->validate();
    EXPECT_TRUE(Item<QComboBox>("cams")->isEnabled());
}

TEST_F(ToolBar, ShowHideFollowsAndStoresItsPreference)
{
    GUT_CmdUI ui;
    m_bar->OnUpdateShowHideToolbar(&ui);
    EXPECT_TRUE(ui.IsEnabled());
    // The bar is visible before this call, so the command hides it and stores that choice.
    m_bar->OnShowHideToolbar();
    EXPECT_TRUE(m_bar->GetToolBar()->isHidden());
    // A new bar with another name starts hidden, so the stored choice is shared and not kept for
    // each bar.
    UI_CarbonToolBar second(nullptr, "second");
    RM_GuiResource::RM_LoadToolBars(&second, UT_String(u"tb.xml"), m_table);
    QMainWindow other;
    second.AddToWindow(&other);
    // isHidden() looks at the widget's own state, so it can be used although the window around it
    // is never shown.
    EXPECT_TRUE(second.GetToolBar()->isHidden());
    GUT_CmdUI customise;
    second.OnUpdateCustomizeToolbar(&customise);
    EXPECT_FALSE(customise.IsEnabled());
    // With no tool bar loaded there is nothing to show or hide, so the command must be disabled.
    UI_CarbonToolBar empty(nullptr, "empty");
    GUT_CmdUI none;
    empty.OnUpdateShowHideToolbar(&none);
    EXPECT_FALSE(none.IsEnabled());
}

} // namespace

#include "UI_CarbonToolBarTest.moc"
