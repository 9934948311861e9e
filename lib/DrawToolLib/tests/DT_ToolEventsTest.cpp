/*
 * Checks how the tool manager passes pointer and key input on to tools, and when it puts another
 * tool in place of the chosen one. The tools are test doubles that record the events, points and
 * pressures they get, and ToolOf finds one by its number. Input comes in three ways: as messages
 * given to the manager, as Qt events sent to the view, and as direct calls. A gesture runs from
 * button down to button up, and much of what is checked hangs on whether one is open: which tool
 * stays in place, what ToolInUse says and what a refused message leaves behind.
 */
#include "DT_TestWorld.h"

#include "DT_OverlayWindow.h"

#include <QPointingDevice>
#include <QTabletEvent>
#include <QTest>

namespace {

class ToolOverride : public DT_ManagerTest
{
protected:
    // Holds the keys as the view sees them, so the live keyboard state
    // follows.
    void Hold(Qt::KeyboardModifiers modifiers, bool space)
    {
        m_view->show();
        if (space)
            QTest::keyPress(m_view.get(), Qt::Key_Space, modifiers);
        // The wanted modifiers travel in the last argument and the Shift key is merely the key
        // pressed, so Ctrl, Alt and Meta are held by this line too.
        if (modifiers != Qt::NoModifier)
            QTest::keyPress(m_view.get(), Qt::Key_Shift, modifiers);
    }
    void Release()
    {
        // Both keys are let go whether or not they were pressed, with no modifiers given, so
        // nothing stays held for the next case.
        QTest::keyRelease(m_view.get(), Qt::Key_Space, Qt::NoModifier);
        QTest::keyRelease(m_view.get(), Qt::Key_Shift, Qt::NoModifier);
    }
    // The tool a hovering pointer meets.
    CDrawTool* Hover()
    {
        // The manager settles which tool is in place while it handles the cursor, so the tool must
        // be asked for after this call.
        m_manager->SetCurrentCursor(UT_Point(10, 10));
        return m_manager->GetDrawingTool();
    }
};

// Adds nothing to its base; it gives the tests that aren't about temporary tools a group of their
// own.
class ToolEvents : public DT_ManagerTest
{
};

} // namespace

TEST_F(ToolOverride, KeysEraserAndDropperPutTheRuleTemporaryToolInPlace)
{
    // The rows also cover inputs that meet: an eraser end brings the eraser in for the brush, but
    // not with Shift held and not under the select tool, and Ctrl together with Meta brings in
    // nothing. Where expected equals chosen, no temporary tool may appear.
    const struct
    {
        Tool chosen;
        Qt::KeyboardModifiers keys;
        bool space;
        bool eraserNear;
        bool oneShot;
        Tool expected;
    } cases[] = {
        {DT_DrawingToolManager::kPaintTool, Qt::ShiftModifier, false, false, false,
            DT_DrawingToolManager::kUnpaintTool},
        {DT_DrawingToolManager::kUnpaintTool, Qt::ShiftModifier, false, false, false,
            DT_DrawingToolManager::kPaintTool},
        {DT_DrawingToolManager::kBrushTool, Qt::ShiftModifier, false, false, false, DT_DrawingToolManager::kBrushTool},
        // Command (Ctrl) is the select key, except under tools that select.
        {DT_DrawingToolManager::kBrushTool, Qt::ControlModifier, false, false, false,
            DT_DrawingToolManager::kSelectTool},
        {DT_DrawingToolManager::kScissorTool, Qt::ControlModifier, false, false, false,
            DT_DrawingToolManager::kScissorTool},
        {DT_DrawingToolManager::kPaintTool, Qt::NoModifier, true, false, false, DT_DrawingToolManager::kGrabberTool},
        {DT_DrawingToolManager::kBrushTool, Qt::MetaModifier, true, false, false, DT_DrawingToolManager::kZoomTool},
        // This product has no picker key and no rotate key.
        {DT_DrawingToolManager::kBrushTool, Qt::AltModifier, false, false, false, DT_DrawingToolManager::kBrushTool},
        {DT_DrawingToolManager::kBrushTool, Qt::ControlModifier | Qt::MetaModifier, false, false, false,
            DT_DrawingToolManager::kBrushTool},
        {DT_DrawingToolManager::kBrushTool, Qt::NoModifier, false, true, false, DT_DrawingToolManager::kEraserTool},
        {DT_DrawingToolManager::kBrushTool, Qt::ShiftModifier, false, true, false, DT_DrawingToolManager::kBrushTool},
        {DT_DrawingToolManager::kSelectTool, Qt::NoModifier, false, true, false, DT_DrawingToolManager::kSelectTool},
        {DT_DrawingToolManager::kContourEditorTool, Qt::NoModifier, false, false, true,
            DT_DrawingToolManager::kDropperTool},
    };
    for (const auto& c : cases) {
        m_manager->SelectTool(c.chosen);
        if (c.eraserNear)
            m_manager->HandlerProximity(DT_ToolManager::kEnterProximity, DT_ToolManager::kEraserEnd);
        // The method is called by name through Qt's meta-object system, which returns false when
        // it finds no match, so a renamed method fails here.
        if (c.oneShot)
            ASSERT_TRUE(QMetaObject::invokeMethod(m_manager.get(), "OnOneShotDropperTool"));
        Hold(c.keys, c.space);
        EXPECT_EQ(Hover(), ToolOf(c.expected)) << c.chosen << " keys " << c.keys.toInt() << " space " << c.space;
        // A temporary tool changes what GetDrawingTool returns, while the chosen tool's id stays
        // as it was.
        EXPECT_EQ(m_manager->GetDrawingToolID(), c.chosen);
        EXPECT_EQ(m_manager->IsInOverrideMode(), c.expected != c.chosen);
        Release();
        // Sent in every case, also where the eraser end never came near, so no row leaves it near
        // for the next one.
        m_manager->HandlerProximity(DT_ToolManager::kLeaveProximity, DT_ToolManager::kEraserEnd);
        // The second call switches the one-shot dropper off again, as the checks below expect the
        // chosen tool back.
        if (c.oneShot)
            ASSERT_TRUE(QMetaObject::invokeMethod(m_manager.get(), "OnOneShotDropperTool"));
        // Letting go brings the chosen tool back at the next event.
        EXPECT_EQ(Hover(), ToolOf(c.chosen));
        EXPECT_FALSE(m_manager->IsInOverrideMode());
    }
}

TEST_F(ToolOverride, ATemporaryToolStaysForTheWholeGesture)
{
    m_manager->SelectTool(DT_DrawingToolManager::kPaintTool);
    EXPECT_TRUE(Message(DT_ToolManager::kLButtonDown, {{5, 5}}));
    // Shift goes down after the button, so the gesture already belongs to the paint tool, number
    // 9.
    Hold(Qt::ShiftModifier, false);
    EXPECT_TRUE(Message(DT_ToolManager::kMouseMove, {{6, 6}}));
    EXPECT_EQ(m_manager->GetDrawingTool(), ToolOf(9));
    EXPECT_TRUE(Message(DT_ToolManager::kLButtonUp, {{7, 7}}));
    // Released during the gesture, the key takes effect at its end.
    EXPECT_EQ(m_manager->GetDrawingTool(), ToolOf(20));
    EXPECT_EQ(ToolOf(9)->m_events, (std::vector<std::string> {"down", "move", "up"}));
    Release();
}

TEST_F(ToolOverride, TheEraserEndStaysNearFor300Milliseconds)
{
    m_view->show();
    // Static, so the device outlives the events that point to it.
    static const QPointingDevice eraser(QStringLiteral("eraser"), 1, QInputDevice::DeviceType::Stylus,
        QPointingDevice::PointerType::Eraser, QInputDevice::Capability::Position | QInputDevice::Capability::Pressure,
        1, 2);
    // A move has no button that changed, hence the NoButton for it; the last argument tells which
    // buttons are still held, none at the release.
    auto tablet = [&](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
        QTabletEvent event(type, &eraser, at, m_view->mapToGlobal(at), 0.75, 0.0f, 0.0f, 0.0f, 0.0, 0.0f,
            Qt::NoModifier, type == QEvent::TabletMove ? Qt::NoButton : Qt::LeftButton, buttons);
        QCoreApplication::sendEvent(m_view.get(), &event);
    };
    tablet(QEvent::TabletPress, {20, 20}, Qt::LeftButton);
    tablet(QEvent::TabletMove, {30, 25}, Qt::LeftButton);
    tablet(QEvent::TabletRelease, {30, 25}, Qt::NoButton);
    // The eraser end alone sends the whole stroke to tool 6, and tool 7, the one chosen from the
    // start, hears nothing.
    ASSERT_EQ(ToolOf(6)->m_events, (std::vector<std::string> {"down", "move", "up"}));
    EXPECT_FLOAT_EQ(ToolOf(6)->m_pressures.front(), 0.75f);
    EXPECT_TRUE(ToolOf(7)->m_events.empty());

    // The tablet events themselves made the eraser end count as near, as no proximity event was
    // sent. This check has to run within 300 milliseconds of the last of them.
    EXPECT_TRUE(m_manager->IsEraserNear());
    // Waits 50 milliseconds beyond the limit, after which a plain mouse click goes to tool 7
    // again.
    QTest::qWait(350);
    EXPECT_FALSE(m_manager->IsEraserNear());
    QTest::mouseClick(m_view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 40));
    EXPECT_EQ(ToolOf(7)->m_events, (std::vector<std::string> {"down", "up"}));
    EXPECT_EQ(ToolOf(6)->m_events.size(), 3u);
}

TEST_F(ToolEvents, ALockedDrawingRefusesTheBrushSilentlyAndLetsTheDropperThrough)
{
    m_manager->GetCurrentDrawing()->LockDrawing(true);
    QTest::mouseClick(m_view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_FALSE(m_view->LastMessageHandled());
    EXPECT_TRUE(ToolOf(7)->m_events.empty());
    // Keys are refused on a locked drawing just as the click was, and the empty message list shows
    // that the user is told nothing.
    EXPECT_FALSE(m_manager->OnKeyDown(PL_Keyboard::Key(Qt::Key_A), false, UT_String("a")));
    EXPECT_TRUE(m_messages.m_types.empty());

    // The drawing is still locked; the dropper gets the click all the same.
    m_manager->SelectTool(DT_DrawingToolManager::kDropperTool);
    QTest::mouseClick(m_view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_TRUE(m_view->LastMessageHandled());
    EXPECT_EQ(ToolOf(13)->m_events, (std::vector<std::string> {"down", "up"}));
    EXPECT_FALSE(m_manager->ToolInUse());
}

TEST_F(ToolEvents, DragsReachTheToolAsBatchesWithTheCursorFollowing)
{
    m_view->CreateOverlayWindow();
    EXPECT_TRUE(Message(DT_ToolManager::kLButtonDown, {{1, 1}}));
    EXPECT_TRUE(m_manager->ToolInUse());
    EXPECT_TRUE(Message(DT_ToolManager::kMouseMove, {{2, 2}, {3, 4}, {5, 7}}));
    // The cursor is chosen for the first point and drawn at the last.
    EXPECT_EQ(ToolOf(7)->m_cursorPoints.back(), UT_Point(2, 2));
    EXPECT_EQ(m_manager->GetCursorManager().GetDrawnPosition(), UT_Point(5, 7));
    EXPECT_TRUE(Message(DT_ToolManager::kLButtonUp, {{5, 7}}));
    EXPECT_FALSE(m_manager->ToolInUse());
    // Five points: one from the down, three from the single move message, and one from the up,
    // which repeats the last place.
    EXPECT_EQ(ToolOf(7)->m_points, (std::vector<UT_Point> {{1, 1}, {2, 2}, {3, 4}, {5, 7}, {5, 7}}));

    // A real drag through the widget: press, a built move, release.
    m_view->show();
    QTest::mousePress(m_view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    QMouseEvent move(QEvent::MouseMove, QPointF(30, 35), m_view->mapToGlobal(QPointF(30, 35)), Qt::NoButton,
        Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_view.get(), &move);
    QTest::mouseRelease(m_view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(30, 35));
    EXPECT_EQ(ToolOf(7)->m_points.back(), UT_Point(30, 35));
    // Two gestures of down, move and up. The batch of three points counts as one move, otherwise
    // there would be more than six.
    EXPECT_EQ(ToolOf(7)->m_events.size(), 6u);
}

TEST_F(ToolEvents, AMessageWithoutPointsIsRefused)
{
    EXPECT_TRUE(Message(DT_ToolManager::kLButtonDown, {{1, 1}}));
    // The empty move is turned away but doesn't close the gesture, unlike the empty release below.
    EXPECT_FALSE(Message(DT_ToolManager::kMouseMove, {}));
    EXPECT_TRUE(m_manager->ToolInUse());
    // A release without points still ends the gesture.
    EXPECT_FALSE(Message(DT_ToolManager::kLButtonUp, {}));
    EXPECT_FALSE(m_manager->ToolInUse());
    float pressure = 1.0f;
    const UT_Point point(1, 1);
    // A negative count is refused even with valid pointers to a point and a pressure.
    EXPECT_FALSE(m_manager->HandleToolMessage(
        DT_ToolManager::kLButtonDown, PL_Keyboard::Flags(false), &point, &pressure, -3, m_view->GetWindow()));
    // The tool never hears of the refused messages, not even of the release that ended the
    // gesture.
    EXPECT_EQ(ToolOf(7)->m_events, (std::vector<std::string> {"down"}));
}

TEST_F(ToolEvents, AToolThatThrowsIsResetAndReportedAtEveryBoundary)
{
    // The text names the event at which the test tool throws; cleared further down, it lets the
    // tool work normally.
    ToolOf(7)->m_throwAt = "down";
    // The exception must not leave the manager: the message comes back as not handled, the gesture
    // is dropped, the tool is reset and one error is shown.
    EXPECT_FALSE(Message(DT_ToolManager::kLButtonDown, {{1, 1}}));
    EXPECT_FALSE(m_manager->ToolInUse());
    EXPECT_GE(ToolOf(7)->m_resets, 1);
    ASSERT_EQ(m_messages.m_types.size(), 1u);
    EXPECT_EQ(m_messages.m_types[0], UT_MessageHandler::kError);
    // indexOf gives -1 when the words are not found, so this asks that the message contains them.
    EXPECT_NE(m_messages.m_texts[0].ToQString().indexOf(QStringLiteral("Invalid canvas abort")), -1);

    ToolOf(7)->m_throwAt = "key";
    m_view->show();
    // A key click is a press and a release, yet just one more message may appear.
    QTest::keyClick(m_view.get(), Qt::Key_A);
    EXPECT_EQ(m_messages.m_types.size(), 2u);
    // The manager still works afterwards.
    ToolOf(7)->m_throwAt.clear();
    EXPECT_TRUE(Message(DT_ToolManager::kLButtonDown, {{1, 1}}));
    EXPECT_TRUE(Message(DT_ToolManager::kLButtonUp, {{1, 1}}));
}

TEST_F(ToolEvents, TheTextToolTakesKeysWithTextAndEscapeOnItsRelease)
{
    m_manager->SelectTool(DT_DrawingToolManager::kTextTool);
    // The lock is there to show that it doesn't keep keys from the text tool, though it does keep
    // them from the brush.
    m_manager->GetCurrentDrawing()->LockDrawing(true);
    m_view->show();
    QTest::keyClick(m_view.get(), Qt::Key_B);
    EXPECT_EQ(ToolOf(25)->m_textKeys, (std::vector<int> {Qt::Key_B}));
    EXPECT_TRUE(m_manager->OnKeyUp(PL_Keyboard::Key(Qt::Key_Escape)));
    EXPECT_EQ(ToolOf(25)->m_textKeys.back(), int(Qt::Key_Escape));

    // The manager takes the keyboard for itself while the text tool says it is typing.
    ToolOf(25)->m_typing = true;
    EXPECT_TRUE(m_manager->isGrabbingKeyBoard());
}

TEST_F(ToolEvents, PlaybackSuspendsTheTools)
{
    m_manager->OnInteractivePlaybackStart();
    EXPECT_FALSE(Message(DT_ToolManager::kLButtonDown, {{1, 1}}));
    // Between start and stop the press is refused before it reaches the tool; the same press is
    // accepted after the stop.
    EXPECT_TRUE(ToolOf(7)->m_events.empty());
    m_manager->OnInteractivePlaybackStop();
    EXPECT_TRUE(Message(DT_ToolManager::kLButtonDown, {{1, 1}}));
}
