/*
 * Runs the frame, drawing, playback, level, onion skin, light table, tool and zoom commands
 * through key presses, menu clicks and direct calls, then reads back the state they leave. The
 * tests share one global cell cursor: a test places it, starts a NoticeLog and acts, so that the
 * log holds only what the action published. StateOf() asks the chain of command whether a command
 * is enabled or checked and what text it shows, without running it. A project is made with
 * NewProject() before StartOn() puts the focus on its canvas, because the keys go to the focus
 * widget. Several tests end by closing the project and checking that the commands then do nothing.
 */
#include "AS_CellIteratorObservable.h"
#include "AS_SPCompositionOrder.h"
#include "AppTestSupport.h"
#include "CAnimationSetObj.h"
#include "CCanvasView.h"
#include "CDopeSheetObj.h"
#include "CInteractivePlaybackControl.h"
#include "CScrollDrawView.h"
#include "DT_DrawingToolManager.h"
#include "GUT_Action.h"
#include "GUT_CmdUI.h"
#include "GUT_NullTarget.h"
#include "KVOAppRenderInterface.h"
#include "KVOAppTestSupport.h"
#include "KVOCanvasImplementation.h"
#include "KVODocument.h"
#include "KVOEditorEnvironment.h"
#include "KVOMainWindow.h"
#include "PR_Preferences.h"
#include "PR_PrefsRend.h"
#include "SP_ScenePlanningToolManager.h"
#include "TL_WebQuibTimeline.h"
#include "VL_View.h"

#include <QAbstractButton>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

using namespace kvotest;

namespace {

// One cursor serves the whole process, so its position and selection carry over from step to step
// until a test sets them.
AS_CellIteratorObservable& Cursor()
{
    return AS_GlobalCellIteratorObservable();
}

// The kinds of the cell notices published while it lives.
class NoticeLog : public AS_CellIteratorObserverInterface
{
public:
    // Starts to listen at once, so a log is made after the set-up moves that should not count.
    NoticeLog() { Cursor().AddObserver(this); }
    // The cursor outlives the log, so the observer must be removed or the cursor would keep a
    // pointer to a dead object.
    ~NoticeLog() override { Cursor().RemoveObserver(this); }
    // Stores just the kind, in order of arrival, which lets a test compare both the number of
    // notices and their sequence.
    void OnUpdateCellIterator(const AS_CellIteratorObserverData& data) override { m_kinds.push_back(data.m_kind); }
    std::vector<int32_t> m_kinds;
};

// Replaces the open project with a new one. The returned reference is good until that project is
// closed or replaced, and a failed OnFileNew() would leave nothing to refer to.
KVODocument& NewProject(KVOApplication& app, int phase)
{
    // Set before OnFileNew(), so that the project opens in this level.
    app.SetPhase(phase);
    app.OnFileNew();
    Settle();
    return *app.GetWorkingDocument();
}

// The command's state as the chain of command reports it to its action.
GUT_CmdUI StateOf(KVOApplication& app, const char* command)
{
    // Qt's SLOT() macro puts the digit 1 before a slot's signature, and the prefix is added by
    // hand here because the command is a run-time string.
    const std::string slot = std::string("1") + command;
    GUT_CmdUI state;
    // Starts at the application and fills in state by reference; the name of the updating slot is
    // derived from the command's slot.
    GUT_NullTarget::ValidateAction(&app, slot, GUT_NullTarget::GenerateUpdateSlotName(slot), state);
    return state;
}

// A key pressed in the main window, where the focus is.
void Press(KVOApplication& app, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // Falls back to the main window if nothing has the focus, as may happen once the project is
    // closed.
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : app.GetMainWindow(), Qt::Key(key), modifiers);
}

// The menu of the menu bar, or a submenu of it, that holds the action.
QMenu* MenuHolding(const QList<QAction*>& items, const QAction* action)
{
    // Goes through the items in order and searches each menu's own actions before its submenus, so
    // the result is the menu that directly holds the action and not one of its parents.
    for (QAction* item : items) {
        QMenu* menu = item->menu();
        // Plain items and separators have no menu and are passed over.
        if (!menu)
            continue;
        if (menu->actions().contains(action))
            return menu;
        if (QMenu* sub = MenuHolding(menu->actions(), action))
            return sub;
    }
    return nullptr;
}

// Opens the menu that holds the action and clicks the item.
void ClickMenuItem(KVOApplication& app, const char* id)
{
    GUT_Action* action = app.GetAccelerators().GetAction(QString::fromLatin1(id));
    // In a helper, a fatal check leaves the helper only; the calling test goes on and fails at the
    // end.
    ASSERT_NE(action, nullptr) << id;
    // The command may rebuild the menus, this one with them.
    if (QPointer<QMenu> menu = MenuHolding(app.GetMenuBar()->actions(), action->GetQAction())) {
        // The menu has to be shown first, because the geometry of its items is valid only after it
        // has been laid out.
        menu->popup(app.GetMainWindow()->mapToGlobal(QPoint(20, 20)));
        Settle();
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action->GetQAction()).center());
        Settle();
        // The QPointer turns null if the command deleted the menu, so close() is called only on
        // one that still exists.
        if (menu)
            menu->close();
        return;
    }
    // Reached only if the search found no menu, and reported as a failure so that a command
    // missing from the menus does not go unnoticed.
    ADD_FAILURE() << "no menu holds " << id;
}

// The main window active with the drawing view's canvas in focus, as after
// a click on it.
void StartOn(KVOApplication& app)
{
    // The window is made active before the canvas takes the focus, since an inactive window has no
    // focus widget to send keys to.
    ASSERT_TRUE(ShowActive(*app.GetMainWindow()));
    const KVOEditorEnvironment* drawing = app.GetEnvironment(KVOApplication::kDrawingEditor);
    // Without a project there may be no editor or canvas, and the focus is then left where it is.
    if (drawing && drawing->GetCanvasWidget())
        drawing->GetCanvasWidget()->GetWidget()->setFocus();
    Settle();
}

} // namespace

TEST_F(AppTest, FrameStepsFollowTheLevelsRules)
{
    KVOApplication& app = Start();
    Settle();
    // Each row sets up a project, presses one key and gives the expected state, frame and notices.
    // With drawings up to frame 1, the second level may go as far as frame 2, so Period is off at
    // 2; with drawings up to 2 the limit is 3 and the step is taken.
    const struct
    {
        int phase;
        // The last frame that shows a drawing; -1 for none.
        int drawn;
        int frame;
        int key;
        // The command's state before the key. It can be on without leading to a move, as for Comma
        // at frame 0.
        bool enabled;
        int after;
        // Kinds of the notices in order; an empty list means that the key must publish nothing.
        std::vector<int32_t> notices;
    } cases[] = {
        {3, -1, 2, Qt::Key_Period, true, 3, {1}},
        // Every scene has four panels.
        {3, -1, 3, Qt::Key_Period, false, 3, {}},
        // The first two levels go at most one frame past the last drawing.
        {2, -1, 0, Qt::Key_Period, false, 0, {}},
        {2, 1, 2, Qt::Key_Period, false, 2, {}},
        {2, 2, 2, Qt::Key_Period, true, 3, {1}},
        {1, 1, 1, Qt::Key_Period, true, 2, {1}},
        // The first level's third panel is where playback starts.
        {1, 3, 2, Qt::Key_Period, false, 2, {}},
        {1, 3, 0, Qt::Key_Comma, false, 0, {}},
        // Frame 0 is the first: no step and no notice.
        {3, -1, 0, Qt::Key_Comma, true, 0, {}},
        {2, -1, 3, Qt::Key_Comma, true, 2, {1}},
    };
    for (const auto& c : cases) {
        // A new project for each row keeps the drawings of one case out of the next.
        NewProject(app, c.phase);
        StartOn(app);
        // With drawn at -1 the loop does not run and the scene stays empty; with 1 it draws on
        // frames 0 and 1.
        for (int frame = 0; frame <= c.drawn; ++frame) {
            Cursor().SetCurrentFrame(frame);
            ASSERT_NE(Cursor().CreateDrawing(nullptr), nullptr);
        }
        Cursor().GetDopeSheet()->GetSPCompositionOrder()->InvalidateFrameRange();
        Cursor().SetCurrentFrame(c.frame);
        // Making drawings has moved the cursor, so the selection is set to the one cell at the
        // start frame after the frame itself is chosen.
        Cursor().SetSelectionToCurrentPos();
        const bool forward = c.key == Qt::Key_Period;
        // The rows share the same checks, so this text tells which one failed.
        const std::string name = "level " + std::to_string(c.phase) + " frame " + std::to_string(c.frame) + " drawn to "
            + std::to_string(c.drawn) + (forward ? " next" : " previous");
        EXPECT_EQ(StateOf(app, forward ? "OnGlobalNextFrame()" : "OnGlobalPrevFrame()").IsEnabled(), c.enabled) << name;
        NoticeLog notices;
        // The key is pressed even when the command is off, which shows that a disabled shortcut
        // leaves the frame alone.
        Press(app, c.key);
        EXPECT_EQ(Cursor().GetCurrentFrame(), c.after) << name;
        EXPECT_EQ(notices.m_kinds, c.notices) << name;
        EXPECT_TRUE(Cursor().IsOneCellSelection()) << name;
        EXPECT_EQ(Cursor().GetTopFrame(), c.after) << name << ": the selection is the current cell";
    }

    // Without a project nothing moves and the menus' frame commands still
    // answer.
    app.CloseWorkingDoc(false);
    // The cursor exists without a project, and frame 1 leaves room for a move in either direction
    // to show.
    Cursor().SetCurrentFrame(1);
    NoticeLog notices;
    // Called directly and not by key, so the enabled state cannot stop them and the commands
    // themselves must cope with having no project.
    app.OnGlobalNextFrame();
    app.OnGlobalPrevFrame();
    app.OnGlobalNextDrawing();
    EXPECT_EQ(Cursor().GetCurrentFrame(), 1);
    EXPECT_TRUE(notices.m_kinds.empty());
    for (const char* command : {"OnPlayMovie()", "OnShowOutlineOnSelection()", "OnSnapLastKeyFrame()",
             "OnEditVelocity()", "OnDMPlaySceneSelection()"})
        EXPECT_FALSE(StateOf(app, command).IsEnabled()) << command;
    EXPECT_FALSE(app.SendSlotToEditor("1OnCanvasZoomIn()")) << "no editor to take it";
}

TEST_F(AppTest, FrameStepsKeepAWholeLevelSelection)
{
    KVOApplication& app = Start();
    Settle();
    NewProject(app, 3);
    StartOn(app);
    Cursor().SetCurrentFrame(1);
    // Selects a whole level where the other frame tests select one cell, which changes what a step
    // does to the selection.
    Cursor().SetSelection(AS_COVisIdx(AS_COVisIdx::kAllGroup, 0));
    ASSERT_TRUE(Cursor().IsWholeLevelsSelection());
    // Taken before the moves, so the number of levels can be compared after each of them.
    const AS_LevelsSelection before = Cursor().GetAbsoluteSelection();
    // The second step starts where the first ended: frame 1 to 2, then back to 1.
    for (const auto& [key, frame] : {std::pair {Qt::Key_Period, 2}, std::pair {Qt::Key_Comma, 1}}) {
        NoticeLog notices;
        Press(app, key);
        EXPECT_EQ(Cursor().GetCurrentFrame(), frame);
        // A step with a one-cell selection publishes kind 1, because there the selection moves
        // along.
        EXPECT_EQ(notices.m_kinds, std::vector<int32_t> {0}) << "the current cell moved, the selection stayed";
        EXPECT_TRUE(Cursor().IsWholeLevelsSelection());
        EXPECT_EQ(Cursor().GetAbsoluteSelection().GetNumberOfLevels(), before.GetNumberOfLevels());
    }
}

TEST_F(AppTest, NextDrawingGoesToTheLevelsNextExposure)
{
    KVOApplication& app = Start();
    Settle();
    for (const int phase : {1, 3}) {
        NewProject(app, phase);
        StartOn(app);
        // Drawings on frames 0 and 2 leave frame 1 empty between them, so jumping to the next
        // drawing differs from a plain step.
        for (const int frame : {0, 2}) {
            Cursor().SetCurrentFrame(frame);
            ASSERT_NE(Cursor().CreateDrawing(nullptr), nullptr);
        }
        Cursor().SetCurrentFrame(0);
        // Back at the first drawing with one cell selected, before the log starts.
        Cursor().SetSelectionToCurrentPos();
        NoticeLog notices;
        Press(app, Qt::Key_Period, Qt::ControlModifier);
        if (phase == 1) {
            EXPECT_EQ(Cursor().GetCurrentFrame(), 0) << "not in the first level";
            EXPECT_TRUE(notices.m_kinds.empty());
            // The remaining checks are for the third level, where the command works.
            continue;
        }
        EXPECT_EQ(Cursor().GetCurrentFrame(), 2) << "the empty frame is passed";
        EXPECT_EQ(notices.m_kinds, std::vector<int32_t> {1});
        EXPECT_EQ(Cursor().GetTopFrame(), 2) << "the one-cell selection follows";
        // No later drawing: nothing moves and nothing is said.
        Press(app, Qt::Key_Period, Qt::ControlModifier);
        EXPECT_EQ(Cursor().GetCurrentFrame(), 2);
        // The log is still the one from before the first press, so a size of one means that the
        // second press added nothing.
        EXPECT_EQ(notices.m_kinds.size(), 1u);
    }
}

TEST_F(AppTest, PlaybackHooksDriveTheTimelineAndEndOnTheThirdPanelInTheFirstLevel)
{
    KVOApplication& app = Start();
    Settle();
    NewProject(app, 1);
    StartOn(app);
    CInteractivePlaybackControl* playback = app.GetInteractivePlaybackControl();
    ASSERT_NE(playback, nullptr);
    EXPECT_FALSE(StateOf(app, "OnFlipLoopPlayStop()").IsEnabled()) << "this product does not play";

    // Playback starts from the fourth panel, so ending on the third cannot be mistaken for staying
    // in place.
    Cursor().SetCurrentFrame(3);
    // The hook is called directly, as the play command itself is off.
    playback->OnPlay();
    ASSERT_TRUE(app.InPlayback());
    EXPECT_TRUE(app.GetTimeline()->IsPlaying());
    EXPECT_TRUE(StateOf(app, "OnGlobalNextFrame()").IsEnabled()) << "left alone while playing";
    // Read after playback has started, since starting may itself have moved the frame.
    const int32_t playing = Cursor().GetCurrentFrame();
    app.OnGlobalNextFrame();
    EXPECT_EQ(Cursor().GetCurrentFrame(), playing) << "playback moves the frame, not the command";

    // Made only now, so notices from the start of playback are not in it.
    NoticeLog notices;
    app.OnFlipLoopPlayStop();
    EXPECT_FALSE(app.InPlayback());
    EXPECT_FALSE(app.GetTimeline()->IsPlaying());
    // Frames count from 0, so the third panel is frame 2.
    EXPECT_EQ(Cursor().GetCurrentFrame(), 2);
    // Fatal because back() on an empty vector is undefined.
    ASSERT_FALSE(notices.m_kinds.empty());
    EXPECT_EQ(notices.m_kinds.back(), 0) << "the move to the third panel comes last";

    // Without a project the hooks do nothing.
    app.CloseWorkingDoc(false);
    EXPECT_EQ(app.GetInteractivePlaybackControl(), nullptr);
    // Called with no playback control to act on; the test passes if this returns without harm.
    app.OnInteractivePlaybackStop();
    EXPECT_FALSE(StateOf(app, "OnFlipLoopPlayStop()").IsEnabled());
}

TEST_F(AppTest, NextLevelAsksToCloseThenReloadsInTheNextLevel)
{
    KVOApplication& app = Start();
    Settle();
    // Kept to show that a cancelled change leaves the same document open. After the reload it is
    // not used again, as that document may be gone.
    KVODocument* document = &NewProject(app, 2);
    StartOn(app);
    // The unsaved change is what brings up the save question.
    document->SetModifiedFlag(true);
    EXPECT_TRUE(StateOf(app, "OnGoToNextLevel()").IsEnabled());

    // Cancelled at the save question: nothing changes.
    m_handler.m_answers = {0};
    ClickMenuItem(app, "goToNextLevel");
    // The handler gathers its questions over the whole test, so the count is 1 here and 2 after
    // the second attempt.
    EXPECT_EQ(m_handler.m_questions.size(), 1u);
    EXPECT_EQ(app.GetPhase(), 2);
    EXPECT_EQ(app.GetWorkingDocument(), document);
    // This button marks the third level's layout: it is missing in the second level and must be
    // there after the change.
    EXPECT_EQ(app.GetLayoutRoot()->findChild<QAbstractButton*>(QStringLiteral("color15Button")), nullptr);

    // Not saved: the project opens again in the third level, with its
    // layout and the changes kept.
    m_handler.m_answers = {2};
    ClickMenuItem(app, "goToNextLevel");
    Settle();
    EXPECT_EQ(m_handler.m_questions.size(), 2u);
    EXPECT_EQ(app.GetPhase(), 3);
    ASSERT_NE(app.GetWorkingDocument(), nullptr);
    ASSERT_NE(app.GetLayoutRoot(), nullptr);
    EXPECT_NE(app.GetLayoutRoot()->findChild<QAbstractButton*>(QStringLiteral("color15Button")), nullptr);
    EXPECT_FALSE(StateOf(app, "OnGoToNextLevel()").IsEnabled()) << "there is no level after the third";
    // Called directly because the menu item is off; the level must stay at 3.
    app.OnGoToNextLevel();
    EXPECT_EQ(app.GetPhase(), 3);
}

TEST_F(AppTest, OnionSkinCommandsAndWhatTheRenderersSee)
{
    // Set before Start(), so the application begins with the onion skin off whatever the
    // preference held.
    PR_PrefsRend::GetInstance().m_onionSkinEnabled = 0;
    KVOApplication& app = Start();
    Settle();
    NewProject(app, 3);
    StartOn(app);
    KVOAppRenderInterface* renderers = KVOAppRenderInterface::_instance;
    ASSERT_NE(renderers, nullptr);

    // Off: every count command is off and the renderers see no drawings.
    for (const char* command : {"OnNextDrawingNone()", "OnNextDrawingOne()", "OnNextDrawingTwo()",
             "OnNextDrawingThree()", "OnPreviousDrawingNone()", "OnPreviousDrawingOne()", "OnPreviousDrawingTwo()",
             "OnPreviousDrawingThree()", "OnNextDrawingCycle()", "OnPreviousDrawingCycle()"})
        EXPECT_FALSE(StateOf(app, command).IsEnabled()) << command;
    // The text names what a click would do and not the present state, so it offers to turn on what
    // is off.
    GUT_CmdUI button = StateOf(app, "OnTurnOnOffOnion()");
    EXPECT_TRUE(button.IsEnabled());
    EXPECT_FALSE(button.IsChecked());
    EXPECT_EQ(button.GetText().ToQString(), QStringLiteral("Turn On Onion Skin"));

    // On by its shortcut; the later drawings cycle 1, 2, 3, 0.
    Press(app, Qt::Key_O, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_TRUE(app.IsOnionSkinOn());
    EXPECT_EQ(PR_PrefsRend::GetInstance().m_onionSkinEnabled, 1) << "the preference follows";
    button = StateOf(app, "OnTurnOnOffOnion()");
    EXPECT_TRUE(button.IsChecked());
    EXPECT_FALSE(button.IsMenuChecked()) << "checked on buttons only";
    EXPECT_EQ(button.GetText().ToQString(), QStringLiteral("Turn Off Onion Skin"));
    // The menu's own command shares the button's text but carries no check mark of either kind.
    const GUT_CmdUI menu = StateOf(app, "OnTurnOnOffOnionMenu()");
    EXPECT_FALSE(menu.IsChecked() || menu.IsMenuChecked());
    EXPECT_EQ(menu.GetText(), button.GetText());
    EXPECT_TRUE(StateOf(app, "OnNextDrawingNone()").IsMenuChecked());
    // Starting from 0, five presses give 1, 2, 3, 0 and 1. The last value is the one that the
    // checks after the loop rely on.
    for (const int next : {1, 2, 3, 0, 1}) {
        Press(app, Qt::Key_Period, Qt::ControlModifier | Qt::AltModifier);
        EXPECT_EQ(renderers->GetOnionSkinNextDrawing(), next);
    }
    EXPECT_TRUE(StateOf(app, "OnNextDrawingOne()").IsChecked());
    EXPECT_FALSE(StateOf(app, "OnNextDrawingNone()").IsChecked());
    Press(app, Qt::Key_Comma, Qt::ControlModifier | Qt::AltModifier);
    // The earlier drawings have a count of their own, which goes from 0 to 1 while the count of
    // later drawings stays.
    EXPECT_EQ(renderers->GetOnionSkinPreviousDrawing(), 1);
    ClickMenuItem(app, "nextDrawingNone");
    EXPECT_EQ(renderers->GetOnionSkinNextDrawing(), 0);

    // Off again: the counts stay but the renderers see none.
    ClickMenuItem(app, "onionSkinOnOffMenu");
    EXPECT_FALSE(app.IsOnionSkinOn());
    // The stored count is still 1; the renderers get 0 because the switch is off.
    EXPECT_EQ(renderers->GetOnionSkinPreviousDrawing(), 0);
    EXPECT_EQ(PR_PrefsRend::GetInstance().m_onionSkinEnabled, 0);
    // Cycles while the switch is off, from 1 to 2, and the new count shows once the next key turns
    // the onion skin on again.
    app.OnPreviousDrawingCycle();
    Press(app, Qt::Key_O, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(renderers->GetOnionSkinPreviousDrawing(), 2) << "cycling works on the counts, not the switch";

    // Without a project the switch is off and says it would turn on.
    app.CloseWorkingDoc(false);
    button = StateOf(app, "OnTurnOnOffOnion()");
    EXPECT_FALSE(button.IsEnabled());
    EXPECT_EQ(button.GetText().ToQString(), QStringLiteral("Turn On Onion Skin"));
    EXPECT_FALSE(StateOf(app, "OnAutoLightTable()").IsEnabled());
    EXPECT_FALSE(StateOf(app, "OnShowOutlineOnOnionSkin()").IsEnabled());
}

TEST_F(AppTest, FirstLevelCouplesTheLightTableWithTheOnionSkin)
{
    // The loop below expects its first press to turn the onion skin on, so it has to start off.
    PR_PrefsRend::GetInstance().m_onionSkinEnabled = 0;
    KVOApplication& app = Start();
    Settle();
    NewProject(app, 1);
    StartOn(app);
    EXPECT_TRUE(app.IsAutoLightTableEnabled()) << "the first level starts with it";
    // An odd number of presses leaves the onion skin on, and the second level then takes that over
    // from the preference.
    for (const bool on : {true, false, true}) {
        Press(app, Qt::Key_O, Qt::ControlModifier | Qt::AltModifier);
        EXPECT_EQ(app.IsOnionSkinOn(), on);
        EXPECT_EQ(app.IsAutoLightTableEnabled(), on);
    }
    // Elsewhere they are apart.
    NewProject(app, 2);
    StartOn(app);
    // The light table was on when the first level was left, yet the new project in the second
    // level starts without it.
    EXPECT_FALSE(app.IsAutoLightTableEnabled());
    EXPECT_TRUE(app.IsOnionSkinOn()) << "from the preference";
    Press(app, Qt::Key_O, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_FALSE(app.IsOnionSkinOn());
    // Still off after the onion skin changed, so the shortcut moves only one of the two here.
    EXPECT_FALSE(app.IsAutoLightTableEnabled());
    Press(app, Qt::Key_L, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_TRUE(app.IsAutoLightTableEnabled());
    const GUT_CmdUI state = StateOf(app, "OnAutoLightTable()");
    EXPECT_TRUE(state.IsChecked());
    EXPECT_EQ(state.GetText().ToQString(), QStringLiteral("Turn Off Light Table"));
}

TEST_F(AppTest, StaticLightTableSwitchesFromItsMenuItemWithItsCheckMark)
{
    KVOApplication& app = Start();
    Settle();
    NewProject(app, 3);
    StartOn(app);
    EXPECT_TRUE(app.IsStaticLightTableOn()) << "on at start-up";
    // It starts on, so the first click turns it off.
    for (const bool on : {false, true, false}) {
        ClickMenuItem(app, "sltOnOff");
        EXPECT_EQ(app.IsStaticLightTableOn(), on);
        // Asked again after each click, since a state is a snapshot and does not follow later
        // changes.
        const GUT_CmdUI state = StateOf(app, "OnSltOnOff()");
        EXPECT_TRUE(state.IsEnabled());
        EXPECT_EQ(state.IsChecked(), on);
        EXPECT_FALSE(state.IsMenuChecked()) << "checked on buttons only";
    }
}

TEST_F(AppTest, ZoomAndGrabberReachBothToolManagersAndKeepTheCurrentOne)
{
    KVOApplication& app = Start();
    Settle();
    NewProject(app, 2);
    StartOn(app);
    // Both managers are fetched after the project is made and stay in use for all the cases, which
    // open no other project.
    auto* drawing = static_cast<DT_DrawingToolManager*>(
        app.GetEnvironment(KVOApplication::kDrawingEditor)->GetDrawingToolManager());
    SP_ScenePlanningToolManager* scene
        = app.GetEnvironment(KVOApplication::kCameraEditor)->GetScenePlanningToolManager();
    // In the second and third rows the scene manager is the current one, which tests that a
    // command reaches the drawing manager as well without making it current.
    const struct
    {
        const char* action;
        bool drawingCurrent;
        DT_DrawingToolManager::ToolEnum drawingTool;
        SP_ScenePlanningToolManager::ToolEnum sceneTool;
    } cases[] = {
        {"zoomTool", true, DT_DrawingToolManager::kZoomTool, SP_ScenePlanningToolManager::kZoomTool},
        {"grabberTool", false, DT_DrawingToolManager::kGrabberTool, SP_ScenePlanningToolManager::kGrabberTool},
        {"zoomTool", false, DT_DrawingToolManager::kZoomTool, SP_ScenePlanningToolManager::kZoomTool},
    };
    for (const auto& c : cases) {
        // Puts the drawing side on another tool first, so the expected tool can only come from the
        // click. In the next statement the cast gives both branches the common type
        // DT_ToolManager*.
        drawing->OnSelectTool();
        (c.drawingCurrent ? static_cast<DT_ToolManager*>(drawing) : scene)->SetCurrentToolManager(true);
        ClickMenuItem(app, c.action);
        EXPECT_EQ(drawing->GetDrawingToolID(), c.drawingTool) << c.action;
        EXPECT_EQ(scene->GetCurrentToolID(), c.sceneTool) << c.action;
        EXPECT_EQ(drawing->IsCurrentToolManager(), c.drawingCurrent) << c.action << ": the current manager kept";
        // Comparing through std::string looks at the characters; two char pointers would be
        // compared by address.
        EXPECT_TRUE(StateOf(app, c.action == std::string("zoomTool") ? "OnZoomTool()" : "OnGrabberTool()").IsChecked())
            << c.action;
    }

    // The canvas zoom goes to the drawing view.
    CCanvasView* view = app.GetEnvironment(KVOApplication::kDrawingEditor)->GetCanvasView();
    VL_View* model = app.GetEnvironment(KVOApplication::kDrawingEditor)->GetViewParameters();
    // The zoom of a fresh project, which Ctrl+0 is expected to restore exactly after Ctrl+= has
    // enlarged it.
    const double before = model->GetCurrentZoomFactor();
    Press(app, Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_GT(model->GetCurrentZoomFactor(), before);
    Press(app, Qt::Key_0, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(model->GetCurrentZoomFactor(), before);
    // True means that an editor took the slot; with no project open the same kind of call gives
    // false.
    EXPECT_TRUE(app.SendSlotToEditor("1OnCanvasZoomOut()"));
    EXPECT_LT(model->GetCurrentZoomFactor(), before);
    EXPECT_NE(view, nullptr);
}

TEST_F(AppTest, SlidersAndColourButtonsWithoutAProjectDoNothing)
{
    KVOApplication& app = Start();
    Settle();
    app.CloseWorkingDoc(false);
    StartOn(app);
    // Declared before the slider on purpose of order: the slider goes out of scope first and
    // leaves its parent, so the panel does not delete an object on the stack. The button is made
    // with new and does belong to the panel.
    QWidget panel;
    auto* button = new QPushButton(&panel);
    KVOApplication::SetButtonColour(*button, QColor(0x10, 0x20, 0x30));
    QSlider slider(Qt::Horizontal, &panel);
    // The range lifts the slider's value from 0 to 1. That happens before the signal is connected,
    // so only the later key press reaches the application.
    slider.setRange(1, 3);
    QObject::connect(button, &QAbstractButton::clicked, &app, &KVOApplication::OnColorButtonClicked);
    QObject::connect(&slider, &QSlider::valueChanged, &app, &KVOApplication::OnFrameRateSliderChanged);
    ASSERT_TRUE(ShowActive(panel));
    bool pickerOpened = false;
    // A modal picker would block the click below in its own event loop. The timer still fires
    // there, records the picker and closes it, so the test fails instead of hanging.
    QTimer::singleShot(50, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            pickerOpened = true;
            modal->close();
        }
    });
    // Stands for the layout button's double click, which would open the
    // picker on the button's colour.
    QObject::connect(button, &QAbstractButton::pressed, &app, &KVOApplication::OnColorButtonDoubleClicked);
    // One click emits pressed and then clicked, so it runs both colour slots.
    QTest::mouseClick(button, Qt::LeftButton);
    slider.setFocus();
    // End jumps to the maximum of 3, a real change from 1, so valueChanged is emitted.
    QTest::keyClick(&slider, Qt::Key_End);
    // Waits longer than the timer's 50 milliseconds, so the timer has fired before its result is
    // read and while the variable it refers to still exists.
    QTest::qWait(100);
    EXPECT_FALSE(pickerOpened);
    EXPECT_EQ(button->palette().color(QPalette::Button), QColor(0x10, 0x20, 0x30));
    EXPECT_EQ(app.GetWorkingDocument(), nullptr);
}

TEST_F(AppTest, MainWindowAfterTheViewCommands)
{
    PR_PrefsRend::GetInstance().m_onionSkinEnabled = 0;
    KVOApplication& app = Start();
    Settle();
    NewProject(app, 3);
    app.GetMainWindow()->resize(1015, 700);
    StartOn(app);
    // The casts give each pair the same type, int with KeyboardModifiers, which a braced list in a
    // loop needs.
    for (const auto& [key, modifiers] : {std::pair {int(Qt::Key_Period), Qt::KeyboardModifiers()},
             std::pair {int(Qt::Key_O), Qt::ControlModifier | Qt::AltModifier},
             std::pair {int(Qt::Key_Period), Qt::ControlModifier | Qt::AltModifier},
             std::pair {int(Qt::Key_Equal), Qt::KeyboardModifiers(Qt::ControlModifier)}})
        Press(app, key, modifiers);
    // Period alone moved from frame 0 to 1. Period with Ctrl and Alt only cycles the onion skin
    // count, so it adds no second step.
    EXPECT_EQ(Cursor().GetCurrentFrame(), 1);
    EXPECT_TRUE(app.IsOnionSkinOn());
    // The View menu open, as the user sees it with the new states.
    QMenu* view = nullptr;
    // Finds the menu by an action it holds and not by its title, so a change of title does not
    // matter.
    for (QAction* title : app.GetMenuBar()->actions())
        if (title->menu()
            && title->menu()->actions().contains(
                app.GetAccelerators().GetAction(QStringLiteral("onionSkinOnOffMenu"))->GetQAction()))
            view = title->menu();
    ASSERT_NE(view, nullptr);
    // The menu is opened after the keys, so its items have to show the states they left.
    view->popup(app.GetMainWindow()->mapToGlobal(QPoint(60, 20)));
    Settle();
    if (const char* folder = std::getenv("PELLAR_SCREENSHOT_DIR"); folder && folder[0] != '\0') {
        // Written only when a folder is named, and not checked, so the pictures cannot affect the
        // outcome.
        app.GetMainWindow()->grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/view_commands_window.png"));
        view->grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/view_commands_menu.png"));
    }
    const QAction* onion = app.GetAccelerators().GetAction(QStringLiteral("onionSkinOnOffMenu"))->GetQAction();
    // Read from the action itself, which shows that the new text reached the item and not only the
    // reported state.
    EXPECT_EQ(onion->text(), QStringLiteral("Turn Off Onion Skin"));
    EXPECT_FALSE(onion->isChecked());
    view->close();
}
