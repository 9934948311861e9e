/*
 * Drives a dope-sheet window with mouse clicks, commands and hand-sent notices, then checks that
 * the grid, the element list and the global cell iterator agree with the scene. The DSWindow
 * fixture opens the window on the scene of GridWorld, and its helpers translate levels, lines and
 * rows into points to click. Selection refreshes are deferred, so a test that expects one calls
 * Settle before it looks at the grid. The cell iterator and the stored preferences are shared
 * beyond a single window, which is why fixtures and tests reset what they touch.
 */
#include "DS_GridTestWorld.h"

#include "AS_CellIteratorObservable.h"
#include "AS_PegLevelObj.h"
#include "CDopeSheetView.h"
#include "CQYRListBox.h"
#include "DS_DopeSheetGrid.h"
#include "DS_DopeSheetViewImpl.h"
#include "DS_RefreshThumbSys.h"
#include "GUT_ActionTarget.h"
#include "GUT_ActionTargetList.h"
#include "GUT_CmdUI.h"
#include "GUT_PasteRedirector.h"
#include "GUT_PasteStrategyInterface.h"
#include "PR_Preferences.h"
#include "PR_UserColorSettings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QScrollBar>
#include <QSplitter>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <memory>

namespace {

using Update = AS_DopeSheetUpdateData;

// Every scene notice heard.
class SceneNotices : public AS_DopeSheetObserverInterface
{
public:
    explicit SceneNotices(CAnimationSetObj& set)
        : m_set(set)
    {
        // The observer registers itself by address, so the destructor has to take it off again
        // while the set still exists; m_set is kept for that.
        set.GetDopeSheetNotifProxy().AddObserver(this);
    }
    ~SceneNotices() override { m_set.GetDopeSheetNotifProxy().RemoveObserver(this); }
    // Kinds are kept in order of arrival, so one comparison checks the number of notices as well
    // as their order.
    void OnUpdateDopeSheetObj(const AS_DopeSheetUpdateData& data) override { m_kinds.push_back(data.m_kind); }
    CAnimationSetObj& m_set;
    std::vector<int> m_kinds;
};

// Every cell-iterator notice heard.
class CellNotices : public AS_CellIteratorObserverInterface
{
public:
    // The observable is global and outlives this listener, so the destructor must unregister it.
    CellNotices() { AS_GlobalCellIteratorObservable().AddObserver(this); }
    ~CellNotices() override { AS_GlobalCellIteratorObservable().RemoveObserver(this); }
    void OnUpdateCellIterator(const AS_CellIteratorObserverData& data) override { m_kinds.push_back(data.m_kind); }
    std::vector<int> m_kinds;
};

// Holds one window in m_view. Grid, List and the helpers built on them dereference it, so a test
// must call Open first.
class DSWindow : public dstest::GridWorld
{
protected:
    // Every test starts as a first start: no stored pane switch.
    void SetUp() override
    {
        dstest::GridWorld::SetUp();
        // Switches stored by an earlier test would otherwise decide which panes Open shows.
        for (const char16_t* section : {u"ShowElementList", u"ShowSLT"})
            PR_Preferences::GetInstance().DeleteUserPref(UT_String(section));
    }
    void TearDown() override
    {
        // The window goes first, while the scene it displays is still set up.
        m_view.reset();
        dstest::GridWorld::TearDown();
    }

    CDopeSheetView& Open(QSize size = QSize(640, 330))
    {
        // On a second call the new window is built before the assignment destroys the old one, so
        // both exist for a moment.
        m_view = std::make_unique<CDopeSheetView>(nullptr);
        m_view->resize(size);
        m_view->show();
        // Clicks and visibility checks need a window that is really on screen, so wait for it
        // before returning.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_view.get()));
        return *m_view;
    }
    // Runs the event loop until the deferred selection refresh has run.
    void Settle()
    {
        // Gives up after two seconds without failing; a test that depends on the refresh has to
        // check its result.
        QElapsedTimer waited;
        waited.start();
        while (m_view->IsSelectionUpdatePending() && waited.elapsed() < 2000)
            QTest::qWait(10);
    }
    DS_DopeSheetGrid& Grid() { return *m_view->GetGrid(); }
    CQYRListBox& List() { return *m_view->GetImpl()->GetElementList(); }
    void ClickCell(int frame, int line, Qt::KeyboardModifiers modifiers = {})
    {
        // frameCellGeometry counts from the start of the contents, the click from the viewport's
        // corner. With the contents scrolled down by 40, a cell at y 100 is clicked at y 60.
        const QRect cell = Grid().frameCellGeometry(frame, line).translated(-Grid().visibleContents().topLeft());
        QTest::mouseClick(Grid().viewport(), Qt::LeftButton, modifiers, cell.center());
    }
    // The level the global iterator's current cell is on.
    DopeSheetLevelId CurrentLevel() { return AS_GlobalCellIteratorObservable().GetCurrentLevelId(); }
    void ShowList()
    {
        // The command toggles the pane, so calling it with the list already shown would hide it.
        if (!m_view->GetImpl()->IsElementListShown())
            m_view->OnHideQYRListBox();
        QApplication::processEvents();
    }
    // Gives a viewport point in the row: the middle of its check box, or a point 20 pixels to the
    // right of the box, on the name.
    QPoint RowPoint(int row, bool onBox)
    {
        const QRect item = List().visualItemRect(List().item(row));
        // VisibilityRect is relative to the row, hence the shift to the row's top left.
        const QRect box = List().VisibilityRect(item.height()).translated(item.topLeft());
        return onBox ? box.center() : QPoint(box.right() + 20, item.center().y());
    }
    // Finds a level's row through its composition-order index, because rows and indices differ
    // once a peg is left out of the list. Returns -1 for a level that has no row.
    int RowOf(int32_t level)
    {
        const int index = Order()->GetIdxFromLevelId(level);
        for (int row = 0; row < List().count(); ++row)
            if (List().Item(row)->GetIndex() == index)
                return row;
        return -1;
    }

    std::unique_ptr<CDopeSheetView> m_view;
};

TEST_F(DSWindow, BuildsTheGridBesideTheElementListAndFollowsTheScene)
{
    // Set before Open, since no notice announces the change and the grid has to pick it up while
    // the window is built.
    m_set.GetTimelineSettings()->m_showThumbnail = true;
    CDopeSheetView& view = Open();
    EXPECT_TRUE(Grid().GetShowThumbnail()) << "the project's display switch";
    EXPECT_EQ(view.objectName(), QStringLiteral("DopeSheetView"));
    auto* vertical = qobject_cast<QSplitter*>(view.centralWidget());
    ASSERT_NE(vertical, nullptr);
    EXPECT_EQ(vertical->objectName(), QStringLiteral("verticalSplitter"));
    auto* horizontal = vertical->findChild<QSplitter*>(QStringLiteral("horizontalSplitter"));
    ASSERT_NE(horizontal, nullptr);
    EXPECT_EQ(horizontal->widget(0), &Grid());
    EXPECT_EQ(horizontal->widget(1), &List());
    EXPECT_EQ(Grid().numFrames(), 4);
    EXPECT_EQ(Grid().numLevels(), 3);

    // A click on a cell makes its frame and level current, once.
    CellNotices heard;
    ClickCell(2, Row(kSky));
    EXPECT_EQ(AS_GlobalCellIteratorObservable().GetCurrentFrame(), 2);
    EXPECT_EQ(CurrentLevel(), DopeSheetLevelId(kSky));
    EXPECT_TRUE(AS_GlobalCellIteratorObservable().IsOneCellSelection());
    EXPECT_EQ(heard.m_kinds, std::vector<int>({AS_CellIteratorObserverData::kSelectionChanged}));

    // Another view moving the cursor moves the grid's current cell.
    AS_CellIteratorObservable& global = AS_GlobalCellIteratorObservable();
    global.SetCurrentPos(1, Order()->GetVisIdxFromLevelId(AS_COVisIdx::kAllGroup, kInk));
    global.SetSelectionToCurrentPos();
    // A null sender leaves no observer out, so the window hears this as it would hear another
    // view.
    global.UpdateAllObserver(nullptr, AS_CellIteratorObserverData {AS_CellIteratorObserverData::kCurrentCellMoved, -1});
    Settle();
    EXPECT_EQ(Grid().currentFrame(), 1);
    EXPECT_EQ(Grid().currentLevel(), Row(kInk));
    EXPECT_TRUE(Grid().isSelected(1, Row(kInk)));
    EXPECT_FALSE(Grid().isSelected(2, Row(kSky)));

    // The window passes the keyboard focus on to its grid.
    view.activateWindow();
    // Qt reports keyboard focus only inside the active window, so the window is made active before
    // the focus is set.
    QApplication::setActiveWindow(&view);
    view.setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    EXPECT_TRUE(Grid().hasFocus());

    ShowList();
    // Saves a picture only when the variable names a folder; no expectation depends on it.
    if (const char* folder = std::getenv("PELLAR_SCREENSHOT_DIR"); folder && folder[0] != '\0')
        view.grab().save(QString::fromUtf8(folder) + QStringLiteral("/0702-window-3levels.png"));
}

TEST_F(DSWindow, PanesStartHiddenAndTheirSwitchesSurviveARestart)
{
    {
        CDopeSheetView& view = Open();
        EXPECT_FALSE(List().isVisible()) << "first start";
        EXPECT_FALSE(view.GetImpl()->IsLightTableShown());
        GUT_CmdUI state;
        view.OnUpdateHideQYRListBox(&state);
        EXPECT_FALSE(state.IsChecked());
        // Despite their names both commands switch a pane over, so from the hidden start they show
        // it.
        view.OnHideQYRListBox();
        view.OnHideStaticLigthTable();
        EXPECT_TRUE(List().isVisible());
        view.OnUpdateHideQYRListBox(&state);
        EXPECT_TRUE(state.IsChecked());
    }
    {
        // Replacing the window stands for the restart: the new one has to take its switches from
        // the stored preferences.
        CDopeSheetView& view = Open();
        EXPECT_TRUE(List().isVisible()) << "after a restart";
        EXPECT_TRUE(view.GetImpl()->IsLightTableShown());
        view.OnHideQYRListBox();
        EXPECT_FALSE(List().isVisible());
    }
    // A third window shows that hiding is stored just as showing is.
    Open();
    EXPECT_FALSE(List().isVisible());

    // A stored switch counts as shown whenever it is not zero.
    const struct
    {
        // The values 7 and -3 tell a test for non-zero apart from a test for 1 or for a positive
        // number.
        int32_t stored;
        bool shown;
    } cases[] = {{0, false}, {1, true}, {7, true}, {-3, true}};
    for (const auto& c : cases) {
        PR_Preferences::GetInstance().StoreUserPref(UT_String(u"ShowElementList"), UT_String(), c.stored);
        Open();
        EXPECT_EQ(List().isVisible(), c.shown) << c.stored;
    }
}

TEST_F(DSWindow, ABurstOfSelectionRequestsGivesOneRefreshFullIfAnyAsked)
{
    // A window too small for the last line: only a full refresh scrolls.
    CDopeSheetView& view = Open(QSize(500, 120));
    const int last = Grid().numLevels() - 1;
    // These two checks guard the premise: the Ink line is the last one and the grid starts
    // unscrolled, so a later scroll can only come from the refresh.
    ASSERT_EQ(last, Row(kInk));
    ASSERT_EQ(Grid().verticalScrollBar()->value(), 0);
    AS_CellIteratorObservable& global = AS_GlobalCellIteratorObservable();
    global.SetCurrentPos(3, Order()->GetVisIdxFromLevelId(AS_COVisIdx::kAllGroup, kInk));
    global.SetSelectionToCurrentPos();
    // Only request 6 of 0 to 9 asks for a full refresh. The three after it pass false and must not
    // cancel it.
    for (int request = 0; request < 10; ++request)
        view.UpdateSelection_deferred(request == 6);
    EXPECT_TRUE(view.IsSelectionUpdatePending());
    EXPECT_NE(Grid().currentLevel(), last) << "nothing happens before the next turn";
    Settle();
    EXPECT_FALSE(view.IsSelectionUpdatePending());
    EXPECT_EQ(Grid().currentLevel(), last);
    EXPECT_TRUE(Grid().visibleContents().intersects(Grid().frameCellGeometry(3, last))) << "scrolled to it";

    // The next burst without a full request keeps the scroll position.
    Grid().verticalScrollBar()->setValue(0);
    // The full flag must not outlast its refresh; a leftover one would scroll back down to the
    // last line, which is still current.
    view.UpdateSelection_deferred(false);
    view.UpdateSelection_deferred(false);
    Settle();
    EXPECT_EQ(Grid().verticalScrollBar()->value(), 0);
}

TEST_F(DSWindow, SceneListSwitchesScenesWithOneNoticeAndIgnoresTheCurrentOne)
{
    auto* second = new CDopeSheetObj;
    second->Initialize(2, UT_String("Second"), m_set.GetMainPaletteList());
    m_set.AddDopeSheet(second, -1);
    second->AddLevel(AS_VectorGraphicLevelObj::BuildLevel(UT_String("Only"), 4001));
    second->GetSPCompositionOrder()->UpdateVisibleLevels();
    CDopeSheetView& view = Open();
    ASSERT_EQ(view.GetNumberOfScenes(), 2);
    EXPECT_EQ(view.GetSceneName(1), QStringLiteral("Second"));
    EXPECT_EQ(view.GetCurrentScene(), 0);

    // Picks the entry of the pop-up the window runs.
    const auto choose = [&view](int entry) {
        // The pop-up runs its own event loop inside OnShowSceneList, so the click has to be queued
        // before that call. The delay gives the menu time to appear.
        QTimer::singleShot(50, [entry] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            // A failing ASSERT leaves only this lambda; the test itself goes on.
            ASSERT_NE(menu, nullptr);
            const QList<QAction*> actions = menu->actions();
            ASSERT_GT(actions.size(), entry);
            // Holds for both picks, because scene 0 is still current each time the menu opens.
            EXPECT_EQ(actions[0]->isChecked(), true) << "the current scene is checked";
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(actions[entry]).center());
        });
        view.OnShowSceneList();
    };
    SceneNotices notices(m_set);
    choose(0);
    EXPECT_TRUE(notices.m_kinds.empty()) << "the current scene again";
    // Two scenes have the indices 0 and 1, so -1 and 2 lie just outside either end.
    view.SetCurrentScene(-1);
    view.SetCurrentScene(2);
    EXPECT_TRUE(notices.m_kinds.empty()) << "indices without a scene";

    choose(1);
    EXPECT_EQ(notices.m_kinds, std::vector<int>({Update::kBeforeCurrentSceneChanged, Update::kCurrentSceneChanged}))
        << "the model announces the change first";
    EXPECT_EQ(m_set.GetCurrentDopeSheet(), second);
    EXPECT_EQ(Grid().numLevels(), 1) << "the grid follows the new scene";
}

TEST_F(DSWindow, BeforeSceneChangeNothingThenOneRebuildThatEmptiesTheQueue)
{
    CDopeSheetView& view = Open();
    DS_RefreshThumbSys& queue = *view.GetImpl()->GetRefreshThumbSys();
    // Puts one entry in the queue, so that the rebuild has something to discard.
    queue.UpdateCurrent(DopeSheetLevelId(kInk), 0, false, false);
    ASSERT_EQ(queue.QueuedCount(), 1u);

    // The scene loses a line behind the window's back.
    Order()->SetLevelVisible(Order()->GetIdxFromLevelId(kSky), false);
    Order()->UpdateVisibleLevels();
    m_set.GetDopeSheetNotifProxy().NotifyDopeSheet(nullptr, Update::kBeforeCurrentSceneChanged, Scene());
    EXPECT_EQ(Grid().numLevels(), 3) << "kind 6 does nothing";
    EXPECT_EQ(queue.QueuedCount(), 1u);

    // The scene announced is the one already shown; the notice alone sets off the rebuild. Of
    // three lines, the hidden Sky goes and two remain.
    m_set.GetDopeSheetNotifProxy().NotifyDopeSheet(nullptr, Update::kCurrentSceneChanged, Scene());
    EXPECT_EQ(Grid().numLevels(), 2);
    EXPECT_EQ(queue.QueuedCount(), 0u);
    EXPECT_EQ(List().count(), 3) << "the hidden level stays in the list";
}

TEST_F(DSWindow, GridSelectionReachesTheIteratorClampedToExistingLines)
{
    Open();
    AS_CellIteratorObservable& global = AS_GlobalCellIteratorObservable();
    // Real clicks: one cell, then a shift-extended range.
    ClickCell(0, Row(kInk));
    ClickCell(2, Row(kSky), Qt::ShiftModifier);
    EXPECT_EQ(global.GetTopFrame(), 0);
    EXPECT_EQ(global.GetBottomFrame(), 2);
    EXPECT_TRUE(global.IsLevelSelected(DopeSheetLevelId(kInk)));
    EXPECT_TRUE(global.IsLevelSelected(DopeSheetLevelId(kSky)));
    EXPECT_FALSE(global.IsLevelSelected(DopeSheetLevelId(kVoice)));
    EXPECT_FALSE(global.IsWholeLevelsSelection());

    // Lines the scene no longer has (the grid not yet told) clamp to the
    // last one; a whole line stays a whole-level selection.
    const struct
    {
        int firstLine, lastLine;
        bool whole;
        // Listed in line order, since the last entry is also the level expected to be current.
        std::vector<int32_t> selected;
    } cases[] = {
        {1, 5, false, {kSky, kInk}},
        {4, 6, false, {kInk}},
        {0, 0, true, {kVoice}},
    };
    for (const auto& c : cases) {
        {
            // Keeps the grid quiet while the odd selection is set up, so the direct call to
            // SelectionChange below is what the listener hears.
            const QSignalBlocker quiet(&Grid());
            // Seven lines against the scene's three stand for a grid that has not yet heard of
            // removed levels.
            Grid().setNumLevels(7);
            if (c.whole)
                Grid().selectCells(0, c.firstLine, 3, c.lastLine);
            else
                Grid().selectCells(1, c.firstLine, 2, c.lastLine);
            Grid().setCurrentCell(1, c.lastLine);
        }
        CellNotices heard;
        m_view->GetImpl()->SelectionChange();
        for (int32_t level : {kInk, kSky, kVoice}) {
            const bool expected = std::find(c.selected.begin(), c.selected.end(), level) != c.selected.end();
            EXPECT_EQ(global.IsLevelSelected(DopeSheetLevelId(level)), expected) << c.firstLine << " " << level;
        }
        EXPECT_EQ(global.IsWholeLevelsSelection(), c.whole);
        EXPECT_EQ(CurrentLevel(), DopeSheetLevelId(c.selected.back())) << "the current line clamps too";
        EXPECT_EQ(heard.m_kinds, std::vector<int>({AS_CellIteratorObserverData::kSelectionChanged}));
    }

    // Without any line there is nothing to select.
    for (int32_t level : {kInk, kSky, kVoice})
        Order()->SetLevelVisible(Order()->GetIdxFromLevelId(level), false);
    Order()->UpdateVisibleLevels();
    // Brings the grid from the pretended seven lines back to what the scene shows, now none.
    m_set.GetDopeSheetNotifProxy().NotifyDopeSheet(nullptr, Update::kCurrentSceneChanged, Scene());
    ASSERT_EQ(Grid().numLevels(), 0);
    m_view->GetImpl()->SelectionChange();
    EXPECT_TRUE(global.IsEmptySelection());
}

TEST_F(DSWindow, LinesAreTheShownDrawingSoundAndMediaLevelsWhileTheListKeepsHiddenOnes)
{
    auto* peg = AS_PegLevelObj::BuildLevel(UT_String("Peg"), 3005);
    Scene()->AddLevel(peg);
    Scene()->AddLevel(AS_VectorGraphicLevelObj::BuildLevel(UT_String("Ghost"), 3006));
    Order()->SetLevelVisible(Order()->GetIdxFromLevelId(3006), false);
    Order()->UpdateVisibleLevels();
    Open();
    ShowList();
    EXPECT_EQ(Grid().numLevels(), 3) << "no line for the peg nor the hidden level";
    ASSERT_EQ(List().count(), 4) << "the hidden level is listed, the peg is not";
    EXPECT_EQ(RowOf(3005), -1);
    const struct
    {
        int32_t level;
        bool shown;
    } rows[] = {{kInk, true}, {kSky, true}, {kVoice, true}, {3006, false}};
    for (const auto& r : rows) {
        const int row = RowOf(r.level);
        ASSERT_GE(row, 0) << r.level;
        EXPECT_EQ(List().Item(row)->IsVisible(), r.shown) << r.level;
    }
    // Strictly rising indices also rule out a level listed twice.
    for (int row = 1; row < List().count(); ++row)
        EXPECT_GT(List().Item(row)->GetIndex(), List().Item(row - 1)->GetIndex()) << "in the scene's order";
    // Visible positions 0 and 2 are the first and last of the grid's three lines.
    EXPECT_LT(RowOf(Order()->GetLevelId(Order()->GetIdxFromVisIdx(AS_COVisIdx::kColumnGroup, 0))),
        RowOf(Order()->GetLevelId(Order()->GetIdxFromVisIdx(AS_COVisIdx::kColumnGroup, 2))))
        << "and so in the grid's";
    EXPECT_EQ(List().GetVisibleLevelCount(), 3);
    EXPECT_EQ(List().Item(RowOf(kInk))->GetName(), QStringLiteral("Ink"));
    // A row without a name is as wide as its check-box area.
    List().AddLevel(99, UT_String(), true);
    const QRect box = List().VisibilityRect(List().Item(0)->height(List()));
    // QRect::right() is left + width - 1, so the expected width is the box's own width plus 6: a
    // box 13 wide gives 19.
    EXPECT_EQ(List().Item(0)->width(List()), box.right() - box.left() + 7);
    EXPECT_GT(List().Item(RowOf(kInk))->width(List()), List().Item(0)->width(List()));

    // Levels about to go shorten the grid by the lines they have: the peg
    // and the hidden level have none.
    AS_DopeSheetUpdateData removal;
    removal.m_category = Update::kLevelCategory;
    removal.m_kind = Update::kLevelsRemoved;
    removal.m_dopeSheet = Scene();
    // The levels are still in the scene when this is sent. Three ids are named but only Sky has a
    // line, so 3 - 1 leaves two.
    removal.m_levelIds = {DopeSheetLevelId(3005), DopeSheetLevelId(3006), DopeSheetLevelId(kSky)};
    m_set.GetDopeSheetNotifProxy().UpdateAllObserver(nullptr, removal);
    EXPECT_EQ(Grid().numLevels(), 2);
    EXPECT_EQ(List().count(), 0);
    // Now three ids with lines meet a grid of two lines; the difference would be -1 and must stop
    // at 0.
    removal.m_levelIds = {DopeSheetLevelId(kInk), DopeSheetLevelId(kSky), DopeSheetLevelId(kVoice)};
    m_set.GetDopeSheetNotifProxy().UpdateAllObserver(nullptr, removal);
    EXPECT_EQ(Grid().numLevels(), 0) << "never below none";
}

TEST_F(DSWindow, ElementListClicksShowHideOrScroll)
{
    Scene()->AddLevel(AS_VectorGraphicLevelObj::BuildLevel(UT_String("Ghost"), 3006));
    Order()->SetLevelVisible(Order()->GetIdxFromLevelId(3006), false);
    Order()->UpdateVisibleLevels();
    Open();
    ShowList();
    dstest::GridRecorder heard;
    // The recorder listens beside the window's own controller, so each click below is recorded and
    // also takes effect.
    List().AddObserver(&heard);
    const auto click = [this](int32_t level, bool onBox) {
        // The row is looked up at the moment of the click, because an earlier click may have
        // changed the list.
        QTest::mouseClick(List().viewport(), Qt::LeftButton, {}, RowPoint(RowOf(level), onBox));
    };

    const struct
    {
        // The order of the cases matters: Ghost must still be hidden for the first, and its box
        // shows it only in the third.
        int32_t level;
        bool onBox;
        int code; // -1: no notice
    } cases[] = {
        {3006, false, -1}, // a hidden level's name, before its box shows it
        {kSky, true, DS_WebQuibGridUpdateData::kLevelHide},
        {3006, true, DS_WebQuibGridUpdateData::kLevelVisible},
        {kVoice, false, DS_WebQuibGridUpdateData::kScrollToLevel},
    };
    for (const auto& c : cases) {
        heard.m_notices.clear();
        click(c.level, c.onBox);
        if (c.code < 0) {
            EXPECT_TRUE(heard.m_notices.empty()) << c.level;
            continue;
        }
        ASSERT_EQ(heard.Codes(), std::vector<int>({c.code})) << c.level;
        // The notice names the level by its composition-order index, not by its row.
        EXPECT_EQ(heard.m_notices[0].m_a, Order()->GetIdxFromLevelId(c.level));
    }
    EXPECT_EQ(Grid().currentLevel(), Row(kVoice)) << "the grid scrolled to the clicked name";

    // With one shown element its box cannot hide it.
    List().RemoveObserver(&heard);
    // The clicks above really hid Sky and showed Ghost.
    for (int32_t level : {kInk, kSky, 3006})
        Order()->SetLevelVisible(Order()->GetIdxFromLevelId(level), false);
    Order()->UpdateVisibleLevels();
    m_set.GetDopeSheetNotifProxy().NotifyDopeSheet(nullptr, Update::kCurrentSceneChanged, Scene());
    List().AddObserver(&heard);
    heard.m_notices.clear();
    ASSERT_EQ(List().GetVisibleLevelCount(), 1);
    click(kVoice, true);
    EXPECT_TRUE(heard.m_notices.empty());
    List().RemoveObserver(&heard);
}

TEST_F(DSWindow, ElementListRefusesMovesOutOfAPegsChildrenAndOfHiddenRows)
{
    auto* peg = AS_PegLevelObj::BuildLevel(UT_String("Peg"), 3005);
    Scene()->AddLevel(peg);
    Scene()->AddLevel(AS_VectorGraphicLevelObj::BuildLevel(UT_String("Ghost"), 3006));
    AS_SPCompositionOrder& order = *Order();
    // Makes Sky a child of the peg, so moving its row to the end would take it out of that group.
    ASSERT_TRUE(order.ChangeParent(order.GetIdxFromLevelId(kSky), order.GetIdxFromLevelId(3005)));
    order.SetLevelVisible(order.GetIdxFromLevelId(3006), false);
    order.UpdateVisibleLevels();
    Open();
    ShowList();
    dstest::GridRecorder heard;
    List().AddObserver(&heard);
    const int rows = List().count();

    // A target equal to the number of rows means behind the last row.
    List().OnItemMoved(RowOf(kSky), rows);
    EXPECT_TRUE(heard.m_notices.empty()) << "out of the peg's children";
    List().OnItemMoved(RowOf(3006), 0);
    EXPECT_TRUE(heard.m_notices.empty()) << "a hidden level has no line to move";

    // Taken before the move, since the notice carries the index Ink had when it was dragged.
    const int inkIndex = order.GetIdxFromLevelId(kInk);
    List().OnItemMoved(RowOf(kInk), rows);
    ASSERT_EQ(heard.Codes(), std::vector<int>({DS_WebQuibGridUpdateData::kListReOrder}));
    EXPECT_EQ(heard.m_notices[0].m_a, inkIndex);
    EXPECT_EQ(List().Item(rows - 1)->GetIndex(), inkIndex) << "the row moved to the end";
    List().RemoveObserver(&heard);
}

} // namespace

namespace {

// Remembers whether it was asked, and takes no paste.
class PasteWitness : public GUT_PasteStrategyInterface
{
public:
    bool updatePasteStrategy(GUT_CmdUI*) override
    {
        // Counts the calls, so the test can tell how often the redirector got as far as this
        // paster.
        ++m_asked;
        return false;
    }
    void pasteStrategy() override { }
    int m_asked = 0;
};

TEST_F(DSWindow, IsACommandTargetAndAPasterOnlyWhileItLives)
{
    CDopeSheetView& view = Open();
    // The window is looked up by the object name it gives itself.
    GUT_ActionTarget target("DopeSheetView");
    ASSERT_TRUE(GUT_ActionTargetList::ResolveTarget(target));
    EXPECT_EQ(target.GetObject(), &view);
    // Without the grid's menus the context-menu command returns at once.
    view.OnShowContextMenu();

    PasteWitness after;
    // Registered after the window, and asked only once the window's own strategy has declined.
    GUT_PasteRedirector::GetInstance()->RegisterPaster(&after);
    GUT_CmdUI state;
    view.updatePaste(&state);
    EXPECT_EQ(after.m_asked, 1) << "the window's strategy declined the paste";
    EXPECT_FALSE(state.IsEnabled());

    // Closing the window has to undo both registrations: the name must no longer resolve, and the
    // redirector must no longer hold its strategy.
    m_view.reset();
    GUT_ActionTarget gone("DopeSheetView");
    EXPECT_FALSE(GUT_ActionTargetList::ResolveTarget(gone));
    // Goes straight to the redirector now that there is no window; the count rises from 1 to 2.
    GUT_PasteRedirector::GetInstance()->updatePaste(&state);
    EXPECT_EQ(after.m_asked, 2) << "asked without passing through the window";
    // The witness is a local object, so it has to be unregistered before the test returns.
    GUT_PasteRedirector::GetInstance()->UnregisterPaster(&after);
}

} // namespace

namespace {

// The query lambda captures nothing, so the phase it returns needs static storage.
int s_testPhase = 0;

TEST_F(DSWindow, WithoutAFixedSceneLengthTheGridEndsAStepAfterTheLastFrameAndGrowsWithTheCursor)
{
    // The configuration and the phase must be in place before Open, which works out the grid's
    // length.
    UT_Config::Register(new dstest::ProductConfig(false));
    DS_DopeSheetViewImpl::SetPhaseQuery([] { return s_testPhase; });
    s_testPhase = 1;
    Open();
    // The last exposed frame is 3 (the sky's), and the step 4 frames.
    EXPECT_EQ(Grid().numFrames(), 8);

    AS_CellIteratorObservable& global = AS_GlobalCellIteratorObservable();
    // Frame 8 is the first one past a grid of frames 0 to 7, so one more step gives 12.
    global.SetCurrentFrame(8);
    global.UpdateAllObserver(nullptr, {AS_CellIteratorObserverData::kPlaybackAdvanced, -1});
    EXPECT_EQ(Grid().numFrames(), 12) << "the cursor past the end adds a step";

    // A rebuild shrinks the grid back, except at the third user level.
    const struct
    {
        int phase;
        int frames;
    } cases[] = {{3, 12}, {2, 8}};
    for (const auto& c : cases) {
        s_testPhase = c.phase;
        m_view->GetImpl()->InternalUpdate();
        EXPECT_EQ(Grid().numFrames(), c.frames) << c.phase;
    }
    // The query and the cursor are shared by later tests, so both are put back.
    DS_DopeSheetViewImpl::SetPhaseQuery(nullptr);
    global.SetCurrentFrame(0);
}

} // namespace

namespace {

TEST_F(DSWindow, QueriesDescribeTheCurrentLevelAndCell)
{
    Scene()->AddLevel(AS_PegLevelObj::BuildLevel(UT_String("Peg"), 3005));
    Order()->UpdateVisibleLevels();
    Open();
    const DS_DopeSheetViewImpl& impl = *m_view->GetImpl();
    EXPECT_EQ(impl.GetVisibleNumber(), 3);
    EXPECT_EQ(impl.GetNumberOfElements(), 4) << "the peg counts among the elements";

    // The kind flags follow the level and the last flag follows the cell: Ink at frame 3 is still
    // a vector column but has no drawing there.
    const struct
    {
        int32_t level;
        int frame;
        bool cell, vector, bitmap, sound, drawing;
    } cases[] = {
        {kInk, 1, true, true, false, false, true},
        {kInk, 3, true, true, false, false, false},
        {kSky, 0, true, false, true, false, true},
        {kVoice, 0, false, false, false, true, false},
    };
    for (const auto& c : cases) {
        ClickCell(c.frame, Row(c.level));
        EXPECT_EQ(impl.IsCellLevelColumn(), c.cell) << c.level;
        EXPECT_EQ(impl.IsVectorColumn(), c.vector) << c.level;
        EXPECT_EQ(impl.IsBitmapColumn(), c.bitmap) << c.level;
        EXPECT_EQ(impl.IsSoundColumn(), c.sound) << c.level;
        EXPECT_FALSE(impl.IsMediaColumn());
        EXPECT_EQ(impl.HasDrawing(), c.drawing) << c.level << " " << c.frame;
        EXPECT_TRUE(impl.OnlyOneCellSelected());
        EXPECT_EQ(impl.IsLastElement(), Row(c.level) == 2) << c.level;
    }
    ClickCell(0, Row(kInk));
    ClickCell(3, Row(kInk), Qt::ShiftModifier);
    EXPECT_FALSE(impl.OnlyOneCellSelected());
}

} // namespace
