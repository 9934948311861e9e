/*
 * Sends made-up mouse and key events to a camera view and checks how a scene planning tool manager
 * answers: which tool becomes current, what that tool is told and which cursor shows. An event
 * goes from the view to the manager and on to a tool, and spy tools log the calls by name so that
 * tests can compare them in order. The keyboard state outlives a single test, so held keys have to
 * be let go before the next one. The fixture at the end differs in that it does not ask for the
 * space bar beforehand.
 */
#include "SP_TestWorld.h"

#include "AS_DopeSheetNotifProxy.h"
#include "DT_BareTwin.h"
#include "GUT_CmdUI.h"
#include "SP_CanvasTransformTool.h"
#include "SP_PickableHandle.h"

#include <QMouseEvent>
#include <QTest>

namespace {

using Tool = SP_ScenePlanningToolManager::ToolEnum;

// The tools listed in the constructor are those the tests read through Spy(). Tests that reach a
// tool outside the list, such as the grabber, get it through GetTool() instead.
class ToolManager : public SP_ManagerWorld
{
protected:
    ToolManager()
        : SP_ManagerWorld({Tool::kSelectTool, Tool::kStaticTransformTool, Tool::kRotateTool, Tool::kSkewTool})
    {
        // The answer is dropped; the call is here so that the space bar has been asked for before
        // the first key event. SpaceBarFromTheStart covers the start without it.
        PL_Keyboard::IsSpacePressed();
        m_camera->show();
    }
    // Runs before the base class gives up the view, so the view can still receive the key
    // releases.
    ~ToolManager() override { ReleaseKeys(); }

    // Holds the keys as the view sees them, so the live keyboard follows.
    void HoldKeys(Qt::KeyboardModifiers modifiers, bool space)
    {
        // The key is Shift whatever is asked for, because the modifiers passed along tell the view
        // what is held: the ctrl case sends Key_Shift with ControlModifier.
        if (modifiers != Qt::NoModifier)
            QTest::keyPress(m_camera.get(), Qt::Key_Shift, modifiers);
        // Space follows the modifiers, so with ctrl and space the view first sees ctrl alone and
        // the test reads the result after the second event.
        if (space)
            QTest::keyPress(m_camera.get(), Qt::Key_Space, modifiers);
    }
    void ReleaseKeys()
    {
        // Both keys are released whether or not they were pressed, so a test may call this and the
        // destructor can call it again. Passing no modifiers clears ctrl, alt and meta too.
        QTest::keyRelease(m_camera.get(), Qt::Key_Space, Qt::NoModifier);
        QTest::keyRelease(m_camera.get(), Qt::Key_Shift, Qt::NoModifier);
    }
    void Mouse(QEvent::Type type, QPoint at, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = {})
    {
        // Qt gives a move no button of its own; the buttons held during a drag travel in the
        // separate buttons argument.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, QPointF(at), m_camera->mapToGlobal(QPointF(at)), button, buttons, modifiers);
        // sendEvent delivers at once, so the event may live on the stack and a check on the next
        // line already sees the outcome.
        QCoreApplication::sendEvent(m_camera.get(), &event);
    }
    void Press(QPoint at, Qt::KeyboardModifiers modifiers = {})
    {
        Mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, modifiers);
    }
    void Drag(QPoint at, Qt::KeyboardModifiers modifiers = {})
    {
        Mouse(QEvent::MouseMove, at, Qt::LeftButton, modifiers);
    }
    void Release(QPoint at, Qt::KeyboardModifiers modifiers = {})
    {
        // The held buttons are those left after the event, so the left button is no longer among
        // them.
        Mouse(QEvent::MouseButtonRelease, at, Qt::NoButton, modifiers);
    }
    // Announces a selection change without making one. Tests call it after Select() to have the
    // manager react, or alone as a bare notice.
    void SelectionChanged()
    {
        AS_CellIteratorObserverData data;
        data.m_kind = AS_CellIteratorObserverData::kSelectionChanged;
        AS_GlobalCellIteratorObservable().UpdateAllObserver(nullptr, data);
    }
    bool Checked(void (SP_ScenePlanningToolManager::*update)(GUT_CmdUI*))
    {
        // A new command UI for each query keeps the answer of one update handler from showing up
        // in the next.
        GUT_CmdUI ui;
        (m_manager.get()->*update)(&ui);
        return ui.IsChecked();
    }
    bool Enabled(void (SP_ScenePlanningToolManager::*update)(GUT_CmdUI*))
    {
        GUT_CmdUI ui;
        (m_manager.get()->*update)(&ui);
        return ui.IsEnabled();
    }
};

TEST_F(ToolManager, MakesTheTenToolsInOrderAndChoosesTheStaticTransform)
{
    const std::vector<Tool> order
        = {Tool::kSelectTool, Tool::kTransformTool, Tool::kStaticTransformTool, Tool::kShadowTool, Tool::kRotateTool,
            Tool::kScaleTool, Tool::kSkewTool, Tool::kMotionTool, Tool::kZoomTool, Tool::kGrabberTool};
    EXPECT_EQ(m_made, order);
    EXPECT_EQ(m_manager->GetCurrentToolID(), Tool::kStaticTransformTool);
    EXPECT_EQ(m_manager->GetCurrentTool(), Spy(Tool::kStaticTransformTool));
    // No test code has chosen a tool yet, so this single "enter" comes from setting up the
    // manager; a second entry would mean the tool was entered twice or left again.
    EXPECT_EQ(Spy(Tool::kStaticTransformTool)->m_calls, std::vector<std::string> {"enter"});
    EXPECT_EQ(Spy(Tool::kStaticTransformTool)->GetSettingsMgr(), &m_settings);
    EXPECT_EQ(m_manager->GetToolContext().m_manager, m_manager.get());
    EXPECT_EQ(m_manager->GetToolContext().m_undoManager, &Undo());
    EXPECT_EQ(m_manager->objectName(), QStringLiteral("ScenePlanningToolManager"));
}

TEST_F(ToolManager, KeysHeldOverTheViewPutTheRuleTemporaryToolInPlace)
{
    const struct
    {
        const char* name;
        Tool chosen;
        Qt::KeyboardModifiers keys;
        bool space;
        // kNoTool means that the keys must leave the chosen tool in place.
        Tool temporary;
    } cases[] = {
        {"space: grabber", Tool::kRotateTool, Qt::NoModifier, true, Tool::kGrabberTool},
        {"meta and space: zoom", Tool::kRotateTool, Qt::MetaModifier, true, Tool::kZoomTool},
        {"meta, alt and space: zoom", Tool::kRotateTool, Qt::MetaModifier | Qt::AltModifier, true, Tool::kZoomTool},
        {"ctrl: select", Tool::kRotateTool, Qt::ControlModifier, false, Tool::kSelectTool},
        {"ctrl and shift: select", Tool::kSkewTool, Qt::ControlModifier | Qt::ShiftModifier, false, Tool::kSelectTool},
        {"ctrl under the static transform: none", Tool::kStaticTransformTool, Qt::ControlModifier, false,
            Tool::kNoTool},
        {"ctrl under the transform: none", Tool::kTransformTool, Qt::ControlModifier, false, Tool::kNoTool},
        {"ctrl and space: none", Tool::kRotateTool, Qt::ControlModifier, true, Tool::kNoTool},
        {"shift and space: none", Tool::kRotateTool, Qt::ShiftModifier, true, Tool::kNoTool},
        {"alt alone: none", Tool::kRotateTool, Qt::AltModifier, false, Tool::kNoTool},
    };
    for (const auto& c : cases) {
        m_manager->SelectTool(c.chosen);
        // Remembered before the keys go down, since GetCurrentTool() may answer with the temporary
        // tool afterwards.
        SP_CanvasTool* chosen = m_manager->GetCurrentTool();
        HoldKeys(c.keys, c.space);
        const SP_CanvasTool* expected = c.temporary == Tool::kNoTool ? chosen : m_manager->GetTool(c.temporary);
        EXPECT_EQ(m_manager->GetCurrentTool(), expected) << c.name;
        EXPECT_EQ(m_manager->IsInOverrideMode(), c.temporary != Tool::kNoTool) << c.name;
        // The id keeps naming the chosen tool while another one stands in. With space over rotate,
        // GetCurrentTool() is the grabber but the id is still kRotateTool.
        EXPECT_EQ(m_manager->GetCurrentToolID(), c.chosen) << c.name;
        ReleaseKeys();
        EXPECT_EQ(m_manager->GetCurrentTool(), chosen) << c.name;
        EXPECT_FALSE(m_manager->IsInOverrideMode()) << c.name;
    }
}

// A key let go during a drag keeps the temporary tool until the button-up;
// the displaced tool hears that it is back first.
TEST_F(ToolManager, ATemporaryToolOutlivesItsKeysUntilTheRelease)
{
    const struct
    {
        const char* name;
        Qt::KeyboardModifiers keys;
        Tool temporary;
    } cases[] = {
        {"space", Qt::NoModifier, Tool::kGrabberTool},
        {"meta and space", Qt::MetaModifier, Tool::kZoomTool},
    };
    for (const auto& c : cases) {
        m_manager->SelectTool(Tool::kRotateTool);
        SP_SpyTool* rotate = Spy(Tool::kRotateTool);
        // Drops the calls logged while rotate was chosen, so the counts below belong to this case
        // alone.
        rotate->m_calls.clear();
        HoldKeys(c.keys, true);
        EXPECT_EQ(rotate->Count("enterOverride"), 1) << c.name;
        Press(QPoint(50, 50), c.keys);
        Drag(QPoint(90, 90), c.keys);
        // The keys go up while the button is still down, which is the moment the temporary tool
        // has to survive.
        ReleaseKeys();
        EXPECT_EQ(m_manager->GetCurrentTool(), m_manager->GetTool(c.temporary)) << c.name;
        EXPECT_TRUE(m_manager->GetCurrentTool()->InInteractiveMode()) << c.name;
        // Sent without modifiers because the keys are already up; the button alone ends the drag.
        Release(QPoint(90, 90));
        EXPECT_EQ(m_manager->GetCurrentTool(), rotate) << c.name;
        EXPECT_EQ(m_manager->GetCurrentToolID(), Tool::kRotateTool) << c.name;
        EXPECT_EQ(rotate->Count("exitOverride"), 1) << c.name;
        // The press belonged to the temporary tool, so the displaced one must not see any part of
        // the gesture.
        EXPECT_EQ(rotate->Count("down"), 0) << c.name;
    }
}

// A drag must go farther than 3 pixels (squared distance above 9) before
// moves reach the tool; after that every move does until the next press.
TEST_F(ToolManager, MovesWaitForTheThreshold)
{
    // Distances from the press at (50, 50): (53, 50) gives 9, which is not above the limit, (52,
    // 52) gives 4 + 4 = 8, and (53, 51) gives 9 + 1 = 10, the first that passes.
    const struct
    {
        QPoint first;
        int moves;
    } cases[] = {
        {QPoint(53, 50), 0},
        {QPoint(52, 52), 0},
        {QPoint(53, 51), 1},
    };
    SP_SpyTool* tool = Spy(Tool::kStaticTransformTool);
    for (const auto& c : cases) {
        tool->m_calls.clear();
        Press(QPoint(50, 50));
        Drag(c.first);
        EXPECT_EQ(tool->Count("move"), c.moves) << c.first.x() << "," << c.first.y();
        Release(c.first);
    }
    // The move to (60, 50) passes the threshold, so the one back to (51, 50) counts although it
    // lies 1 pixel from the press. The second press measures afresh from (51, 50), and its 1-pixel
    // move is held back.
    tool->m_calls.clear();
    Press(QPoint(50, 50));
    Drag(QPoint(60, 50));
    Drag(QPoint(51, 50));
    Release(QPoint(51, 50));
    Press(QPoint(51, 50));
    Drag(QPoint(52, 50));
    Release(QPoint(52, 50));
    EXPECT_EQ(tool->m_calls, (std::vector<std::string> {"down", "move", "move", "up", "down", "up"}));
}

TEST_F(ToolManager, MovesOfTheViewToolsLeaveTheViewsAlone)
{
    const struct
    {
        Tool tool;
        // Counted on the top view while the drag happens in the camera view, so a 1 means that the
        // move also made another view redraw.
        int invalidations;
    } cases[] = {{Tool::kStaticTransformTool, 1}, {Tool::kGrabberTool, 0}, {Tool::kZoomTool, 0}};
    for (const auto& c : cases) {
        m_manager->SelectTool(c.tool);
        Press(QPoint(50, 50));
        // Read after the press, so that only what the move causes is counted.
        const int before = m_top->m_invalidations;
        Drag(QPoint(90, 90));
        EXPECT_EQ(m_top->m_invalidations - before, c.invalidations) << c.tool;
        Release(QPoint(90, 90));
    }
}

TEST_F(ToolManager, AnEffectSelectionSwapsTheStaticTransformAndTheShadowTool)
{
    // With a shadow selected the static transform gives way to the shadow tool, and choosing a peg
    // brings it back.
    Select(kShadow, 0);
    SelectionChanged();
    EXPECT_EQ(m_manager->GetCurrentToolID(), Tool::kShadowTool);
    EXPECT_EQ(m_manager->GetCurrentTool(), m_manager->GetTool(Tool::kShadowTool));
    // The shadow tool stands behind the same command, so the static transform's handler must show
    // as checked.
    EXPECT_TRUE(Checked(&SP_ScenePlanningToolManager::OnUpdateStaticTransformTool));
    // Going to rotate first shows that the command itself leads to the shadow tool, and not merely
    // that the shadow tool stayed in place.
    m_manager->OnRotateTool();
    m_manager->OnStaticTransformTool();
    EXPECT_EQ(m_manager->GetCurrentToolID(), Tool::kShadowTool);
    Select(kPeg, 0);
    SelectionChanged();
    EXPECT_EQ(m_manager->GetCurrentToolID(), Tool::kStaticTransformTool);
    EXPECT_TRUE(Checked(&SP_ScenePlanningToolManager::OnUpdateStaticTransformTool));
    EXPECT_FALSE(Checked(&SP_ScenePlanningToolManager::OnUpdateRotateTool));
    m_manager->OnStaticTransformTool();
    EXPECT_EQ(m_manager->GetCurrentToolID(), Tool::kStaticTransformTool);
}

TEST_F(ToolManager, SelectionAndSceneNoticesRefreshTheTools)
{
    SP_SpyTool* rotate = Spy(Tool::kRotateTool);
    m_manager->SelectTool(Tool::kRotateTool);
    // Space puts the grabber in front, so the notices arrive while rotate is displaced; it has to
    // hear them all the same.
    HoldKeys(Qt::NoModifier, true);
    rotate->m_calls.clear();
    AS_DopeSheetUpdateData data;
    data.m_category = AS_DopeSheetUpdateData::kScenePlanningCategory;
    data.m_kind = AS_DopeSheetUpdateData::kPegChanged;
    m_set.GetDopeSheetNotifProxy().UpdateAllObserver(nullptr, data);
    // Two notices are sent but one "refresh1" is expected, so renaming a level must not add
    // another.
    data.m_category = AS_DopeSheetUpdateData::kLevelCategory;
    data.m_kind = AS_DopeSheetUpdateData::kLevelRenamed;
    m_set.GetDopeSheetNotifProxy().UpdateAllObserver(nullptr, data);
    EXPECT_EQ(rotate->m_calls, std::vector<std::string> {"refresh1"});
    ReleaseKeys();
    // Cleared after the keys go up, because the return from the override is logged as well.
    rotate->m_calls.clear();
    SelectionChanged();
    EXPECT_EQ(rotate->m_calls, std::vector<std::string> {"refresh0"});
}

TEST_F(ToolManager, SelectNeverTakesOverFromTheTransformTools)
{
    // The manager starts on the static transform. Asking for select from there changes the id but
    // leaves no tool installed.
    m_manager->SelectTool(Tool::kSelectTool);
    EXPECT_EQ(m_manager->GetCurrentTool(), nullptr);
    EXPECT_EQ(m_manager->GetCurrentToolID(), Tool::kSelectTool);
    // With no current tool the press has nowhere to go, and the view reports it as unhandled.
    Press(QPoint(40, 40));
    EXPECT_FALSE(m_camera->m_lastHandled);
    // Now the chosen id is no transform: the next notice installs it.
    SelectionChanged();
    EXPECT_EQ(m_manager->GetCurrentTool(), Spy(Tool::kSelectTool));
    // The earlier press is not handed on once the tool is installed.
    EXPECT_EQ(Spy(Tool::kSelectTool)->Count("down"), 0);
}

TEST_F(ToolManager, CyclingAlternatesRotateAndSkewAndBringsTheManagerBack)
{
    BareTwin twin("Twin");
    m_manager->SetTwinToolManager(&twin);
    twin.SetTwinToolManager(m_manager.get());
    // Cycling moves on only while this manager is the current one, so it is made current before
    // the first call.
    m_manager->SetCurrentToolManager(true);
    m_manager->OnCycleRotate();
    EXPECT_EQ(m_manager->GetCurrentToolID(), Tool::kRotateTool);
    m_manager->OnCycleRotate();
    EXPECT_EQ(m_manager->GetCurrentToolID(), Tool::kSkewTool);
    m_manager->OnCycleRotate();
    EXPECT_EQ(m_manager->GetCurrentToolID(), Tool::kRotateTool);
    twin.SetCurrentToolManager(true);
    EXPECT_FALSE(m_manager->IsCurrentToolManager());
    // Skew would be next, but with the twin in charge this call only brings the manager back and
    // keeps rotate. The following call would be the one to move on.
    m_manager->OnCycleRotate();
    EXPECT_EQ(m_manager->GetCurrentToolID(), Tool::kRotateTool);
    EXPECT_TRUE(m_manager->IsCurrentToolManager());
    EXPECT_FALSE(twin.IsCurrentToolManager());
    // The twin is a local and is destroyed before the fixture's manager, so both links are cut
    // while both objects still exist.
    m_manager->SetTwinToolManager(nullptr);
    twin.SetTwinToolManager(nullptr);
}

TEST_F(ToolManager, AFocusedDrawingViewDisablesTheSceneTools)
{
    SP_TestSceneView drawing(nullptr, VL_ViewType::kDrawingView);
    m_application.m_focus = &drawing;
    EXPECT_EQ(m_manager->GetViewWithFocus(), &drawing);
    EXPECT_FALSE(m_manager->SceneToolShouldBeEnabled());
    for (auto update :
        {&SP_ScenePlanningToolManager::OnUpdateSceneSelectTool, &SP_ScenePlanningToolManager::OnUpdateTransformTool,
            &SP_ScenePlanningToolManager::OnUpdateStaticTransformTool, &SP_ScenePlanningToolManager::OnUpdateRotateTool,
            &SP_ScenePlanningToolManager::OnUpdateScaleTool, &SP_ScenePlanningToolManager::OnUpdateSkewTool,
            &SP_ScenePlanningToolManager::OnUpdateMotionTool}) {
        EXPECT_FALSE(Enabled(update));
        // The static transform is the current tool here, yet its command must not show as checked
        // while the drawing view has the focus.
        EXPECT_FALSE(Checked(update));
    }
    // Rotate and skew are ignored with the focus on the drawing view, whereas the scale command
    // below still changes the tool.
    m_manager->OnRotateTool();
    m_manager->OnSkewTool();
    EXPECT_EQ(m_manager->GetCurrentToolID(), Tool::kStaticTransformTool);
    m_manager->OnScaleTool();
    EXPECT_EQ(m_manager->GetCurrentToolID(), Tool::kScaleTool);
    m_application.m_focus = m_camera.get();
    EXPECT_TRUE(m_manager->SceneToolShouldBeEnabled());
    EXPECT_TRUE(Checked(&SP_ScenePlanningToolManager::OnUpdateScaleTool));
    m_manager->OnSceneZoomTool();
    EXPECT_TRUE(Checked(&SP_ScenePlanningToolManager::OnUpdateSceneZoomTool));
    EXPECT_TRUE(Checked(&SP_ScenePlanningToolManager::OnUpdateSceneGrabberTool));
    // No focused view at all counts as enabled; it takes a focused drawing view to disable the
    // tools.
    m_application.m_focus = nullptr;
    EXPECT_TRUE(m_manager->SceneToolShouldBeEnabled());
}

TEST_F(ToolManager, HintsWhichFunctionsAKeyframeTouches)
{
    const struct
    {
        Tool tool;
        bool motion, scale, rotation, skew;
    } cases[] = {
        {Tool::kRotateTool, false, false, true, false},
        {Tool::kScaleTool, false, true, false, false},
        {Tool::kSkewTool, false, false, false, true},
        {Tool::kMotionTool, true, false, false, false},
        {Tool::kStaticTransformTool, true, true, true, true},
        {Tool::kZoomTool, true, true, true, true},
    };
    for (const auto& c : cases) {
        m_manager->SelectTool(c.tool);
        // Each flag starts as the opposite of the expected value, so an argument that
        // HintApplyOnFunction leaves unwritten fails the test. For rotate they start as true,
        // true, false, true.
        bool motion = !c.motion, scale = !c.scale, rotation = !c.rotation, skew = !c.skew;
        m_manager->HintApplyOnFunction(motion, scale, rotation, skew);
        EXPECT_EQ(motion, c.motion) << c.tool;
        EXPECT_EQ(scale, c.scale) << c.tool;
        EXPECT_EQ(rotation, c.rotation) << c.tool;
        EXPECT_EQ(skew, c.skew) << c.tool;
    }
}

TEST_F(ToolManager, CursorsComeFromThePickOrTheDrag)
{
    // The hundreds tell the cases apart: 200 over an empty spot, 300 over the drawn handle, 100
    // during a drag, each plus the tool's id.
    SP_SpyTool* tool = Spy(Tool::kStaticTransformTool);
    m_camera->Draw(60, 60, std::make_unique<SP_PickableHandle>(5, 0.0));
    Mouse(QEvent::MouseMove, QPoint(10, 10), Qt::NoButton);
    EXPECT_EQ(m_cursors.m_cursor, 200 + Tool::kStaticTransformTool);
    // Two pixels right and one down from the handle's centre still picks it.
    Mouse(QEvent::MouseMove, QPoint(62, 61), Qt::NoButton);
    EXPECT_EQ(m_cursors.m_cursor, 300 + Tool::kStaticTransformTool);
    Press(QPoint(10, 10));
    // The point lies on the handle, but with the button down the drag decides the cursor and not
    // the pick.
    m_manager->SetCurrentCursor(UT_Point(60, 60));
    EXPECT_EQ(m_cursors.m_cursor, 100 + Tool::kStaticTransformTool);
    Release(QPoint(10, 10));
    // During interactive playback moves show cursor 1, presses are unhandled and the tool hears
    // nothing, until the stop below restores it.
    m_manager->OnInteractivePlaybackStart();
    tool->m_calls.clear();
    Mouse(QEvent::MouseMove, QPoint(60, 60), Qt::NoButton);
    EXPECT_EQ(m_cursors.m_cursor, 1);
    Press(QPoint(10, 10));
    EXPECT_FALSE(m_camera->m_lastHandled);
    EXPECT_TRUE(tool->m_calls.empty());
    m_manager->OnInteractivePlaybackStop();
    Press(QPoint(10, 10));
    EXPECT_TRUE(m_camera->m_lastHandled);
    Release(QPoint(10, 10));
}

// A message without points is refused; a release that comes that way still
// ends the drag.
TEST_F(ToolManager, MessagesWithoutPointsAreRefused)
{
    SP_SpyTool* tool = Spy(Tool::kStaticTransformTool);
    tool->m_calls.clear();
    // No mouse event has made the view current yet. Without this the messages would meet the case
    // of NoViewYet, where they count as handled.
    m_manager->SetCurrentView(m_camera.get());
    const UT_Point point(10, 10);
    float pressure = 1.0f;
    // The pointers are valid and the count is 0, so the count alone must lead to the refusal.
    for (auto kind : {DT_ToolManager::kLButtonDown, DT_ToolManager::kMouseMove, DT_ToolManager::kLButtonDblClk,
             DT_ToolManager::kRButtonUp})
        EXPECT_FALSE(
            m_manager->HandleToolMessage(kind, PL_Keyboard::Flags(0), &point, &pressure, 0, m_camera->GetWindow()));
    EXPECT_TRUE(tool->m_calls.empty());
    Press(QPoint(10, 10));
    // Null pointers and a negative count: the release is refused and must not be read as a point,
    // so the drag ends with "reset" in place of "up".
    EXPECT_FALSE(m_manager->HandleToolMessage(
        DT_ToolManager::kLButtonUp, PL_Keyboard::Flags(0), nullptr, nullptr, -3, m_camera->GetWindow()));
    EXPECT_FALSE(tool->InInteractiveMode());
    EXPECT_EQ(tool->m_calls, (std::vector<std::string> {"down", "reset"}));
}

TEST_F(ToolManager, KeysGoToTheCurrentTool)
{
    SP_SpyTool* rotate = Spy(Tool::kRotateTool);
    SP_SpyTool* still = Spy(Tool::kStaticTransformTool);
    QTest::keyClick(m_camera.get(), Qt::Key_A);
    // The log was not cleared, so it still begins with the "enter" from the set-up.
    EXPECT_EQ(still->m_calls, (std::vector<std::string> {"enter", "key", "keyup"}));
    m_manager->SelectTool(Tool::kRotateTool);
    rotate->m_handlesKeys = true;
    // Read after SelectTool(), so redraws caused by changing tools stay out of the count.
    const int before = m_side->m_invalidations;
    rotate->m_calls.clear();
    QTest::keyClick(m_camera.get(), Qt::Key_A);
    // Only the transform tools hear the keys go up.
    EXPECT_EQ(rotate->m_calls, std::vector<std::string> {"key"});
    EXPECT_EQ(m_side->m_invalidations - before, 2);
}

// Before any view made itself current the tools work on no view: nothing
// is drawn, moved or picked, and the cursor is left alone.
TEST_F(ToolManager, NoViewYet)
{
    const UT_Point points[2] = {UT_Point(10, 10), UT_Point(80, 80)};
    float pressures[2] = {1.0f, 1.0f};
    // Asking the view for its window does not make it the manager's current view, so the messages
    // below arrive with none set.
    const PL_Window& window = m_camera->GetWindow();
    for (Tool tool : {Tool::kGrabberTool, Tool::kZoomTool}) {
        m_manager->SelectTool(tool);
        EXPECT_EQ(m_manager->GetToolContext().m_graphicOps, nullptr);
        // The messages count as handled although there is nothing to work on, and the press must
        // not start a gesture that no view could finish.
        for (auto kind : {DT_ToolManager::kLButtonDown, DT_ToolManager::kMouseMove, DT_ToolManager::kLButtonUp,
                 DT_ToolManager::kLButtonDblClk, DT_ToolManager::kRButtonUp})
            EXPECT_TRUE(m_manager->HandleToolMessage(kind, PL_Keyboard::Flags(0), points, pressures, 2, window))
                << tool;
        EXPECT_TRUE(m_manager->OnKeyDown(PL_Keyboard::Key(Qt::Key_Up), false, UT_String()));
        EXPECT_FALSE(m_manager->GetCurrentTool()->InInteractiveMode());
        m_manager->SetCurrentCursor(points[0]);
        EXPECT_EQ(m_cursors.m_cursor, 0);
    }
    // The peg is selected first so that the empty selection afterwards is the work of
    // PerformPicking, which finds nothing without a view.
    Select(kPeg, 0);
    m_manager->PerformPicking(m_manager->GetToolContext(), m_manager->GetCurrentTool(), points[0], true);
    EXPECT_TRUE(AS_GlobalCellIteratorObservable().IsEmptySelection());
}

} // namespace

namespace {

// A manager on its own, in a program where nothing has asked for the space
// bar yet: a space held before any event over a scene view still gives the
// grabber at the first click.
class SpaceBarFromTheStart : public SP_ManagerWorld
{
protected:
    // Leaves out the IsSpacePressed() call of ToolManager. The start it describes needs a process
    // in which no ToolManager test ran earlier, since their constructor asks for the space bar.
    SpaceBarFromTheStart()
        : SP_ManagerWorld({Tool::kRotateTool, Tool::kGrabberTool})
    {
        m_camera->show();
    }
};

TEST_F(SpaceBarFromTheStart, ASpaceHeldBeforeTheFirstEventGivesTheGrabber)
{
    m_manager->SelectTool(Tool::kRotateTool);
    QTest::keyPress(m_camera.get(), Qt::Key_Space);
    // The mouse event says nothing about the space bar, so the manager has to know about it from
    // the key press alone.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(50, 50), m_camera->mapToGlobal(QPointF(50, 50)), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_camera.get(), &press);
    EXPECT_EQ(m_manager->GetCurrentTool(), m_manager->GetTool(Tool::kGrabberTool));
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(50, 50), m_camera->mapToGlobal(QPointF(50, 50)),
        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_camera.get(), &release);
    // The button goes up before the key, so the rotate tool is expected back only when both are
    // released.
    QTest::keyRelease(m_camera.get(), Qt::Key_Space);
    EXPECT_EQ(m_manager->GetCurrentTool(), m_manager->GetTool(Tool::kRotateTool));
}

} // namespace
