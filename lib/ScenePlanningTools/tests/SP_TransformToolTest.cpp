/*
 * Checks the transform tool from its arithmetic up to whole gestures. The first tests call
 * CalculateTransform directly and compare matrices with values worked out by hand. The next
 * fixture has a spy tool throw, to see the manager catch it and carry on. The last one runs real
 * tools: events sent to a view move a selected peg, and the tests read the outcome from the peg's
 * offsets and from the number of undo steps.
 */
#include "SP_TestWorld.h"

#include "SP_CanvasTransformTool.h"
#include "SP_PickableHandle.h"
#include "SP_PickableLevelObj.h"
#include "UT_MessageHandler.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>

#include <cmath>
#include <numbers>

namespace {

using Tool = SP_ScenePlanningToolManager::ToolEnum;

// Looks at all entries, since a division by zero can leave an infinity or NaN in one that the
// tests do not compare by value.
bool Finite(const VS_Matrix& matrix)
{
    for (const auto& row : matrix.m)
        for (float value : row)
            if (!std::isfinite(value))
                return false;
    return true;
}

// The drag matrices about a pivot at the origin, where the factors and the
// turn can be read straight off the matrix.
TEST(TransformDrag, MatricesOfTheHandles)
{
    const VS_Vector origin(0.0f, 0.0f, 0.0f);
    const struct
    {
        const char* name;
        int handle;
        bool shift;
        VS_Vector start;
        VS_Vector current;
        // With the pivot at the origin a factor is current divided by start: the corner gives 20 /
        // 10 = 2 and -5 / 10 = -0.5. Shift gives both axes the larger size, 2, with their own
        // signs. A factor of 0 becomes 0.0001, and an axis whose start is 0 stays at 1, as nothing
        // can be divided by it.
        float xx, yy;
    } scales[] = {
        {"corner", 5, false, {10, 10, 0}, {20, -5, 0}, 2.0f, -0.5f},
        {"corner with shift keeps each sign", 5, true, {10, 10, 0}, {20, -5, 0}, 2.0f, -2.0f},
        {"vertical edge scales y only", 3, false, {10, 10, 0}, {20, 30, 0}, 1.0f, 3.0f},
        {"horizontal edge scales x only", 4, false, {10, 10, 0}, {20, 30, 0}, 2.0f, 1.0f},
        {"on the pivot's axis", 6, false, {10, 10, 0}, {0, 10, 0}, 0.0001f, 1.0f},
        {"past the pivot's axis", 6, false, {10, 10, 0}, {-5, 10, 0}, -0.5f, 1.0f},
        {"pointer on the pivot", 5, false, {10, 10, 0}, {0, 0, 0}, 1.0f, 1.0f},
        {"press level with the pivot", 5, false, {0, 10, 0}, {20, 20, 0}, 1.0f, 2.0f},
        {"press on the pivot", 5, false, {0, 0, 0}, {20, 20, 0}, 1.0f, 1.0f},
    };
    for (const auto& c : scales) {
        // CalculateTransform may write to the current point, as the skew test shows, and the table
        // is const, so it gets a copy.
        VS_Vector current = c.current;
        const auto result = SP_CanvasTransformTool::CalculateTransform(c.handle, c.shift, c.start, current, origin);
        EXPECT_TRUE(Finite(result.m_matrix)) << c.name;
        EXPECT_FLOAT_EQ(result.m_matrix.m[0][0], c.xx) << c.name;
        EXPECT_FLOAT_EQ(result.m_matrix.m[1][1], c.yy) << c.name;
        EXPECT_FALSE(result.m_translating) << c.name;
    }

    // Shift snaps the turn down to 15 degrees (the press at 0 degrees, the
    // pointer turned clockwise by the angle).
    const struct
    {
        // Down means towards the lower multiple and not towards zero: 44 becomes 30, but -1
        // becomes -15. An exact 15 must stay 15 even if the float coordinates put the angle a hair
        // below it.
        double degrees;
        double snapped;
    } turns[] = {{44.0, 30.0}, {-1.0, -15.0}, {15.0, 15.0}};
    for (const auto& t : turns) {
        // A clockwise turn counts as positive, hence the minus: 44 degrees puts the pointer at
        // about (71.9, -69.5).
        const double a = -t.degrees * std::numbers::pi / 180.0;
        VS_Vector current(float(100.0 * std::cos(a)), float(100.0 * std::sin(a)), 0.0f);
        const auto free = SP_CanvasTransformTool::CalculateTransform(2, false, {100, 0, 0}, current, origin);
        EXPECT_NEAR(free.m_angleDegrees, t.degrees, 1e-3);
        const auto snapped = SP_CanvasTransformTool::CalculateTransform(2, true, {100, 0, 0}, current, origin);
        // Tighter than the free angle's tolerance, because a snapped result is a whole multiple
        // and no longer carries the rounding of the coordinates.
        EXPECT_NEAR(snapped.m_angleDegrees, t.snapped, 1e-9) << t.degrees;
    }
}

TEST(TransformDrag, SkewAndDegenerateSkew)
{
    const VS_Vector origin(0.0f, 0.0f, 0.0f);
    // Along x from the top edge: the pointer at 45 degrees off the vertical
    // with its height held to the press's.
    VS_Vector current(10.0f, 25.0f, 0.0f);
    auto result = SP_CanvasTransformTool::CalculateTransform(7, false, {0, 10, 0}, current, origin);
    // The height is written back to the caller's point: 25 becomes the press's 10, which leaves
    // the pointer at (10, 10).
    EXPECT_FLOAT_EQ(current.m_y, 10.0f);
    VS_Matrix expected = VS_Matrix::CreateIdentity();
    // The edge is stretched as well as slanted: from the pivot to (10, 10) is about 14.14, against
    // 10 at the press, a ratio of the square root of 2.
    expected.Scale(1.0f, float(std::sqrt(2.0)), 1.0f);
    expected.SkewX(float(std::numbers::pi / 4.0));
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(result.m_matrix.m[i][j], expected.m[i][j], 1e-5) << i << "," << j;

    // A press level with the pivot has no height to compare with.
    for (int handle : {7, 8}) {
        // Made anew for each handle because the call may change it. The press is on the pivot
        // itself, so both height and width are 0 and only finite entries are asked for.
        VS_Vector level(30.0f, 30.0f, 0.0f);
        result = SP_CanvasTransformTool::CalculateTransform(handle, false, {0, 0, 0}, level, origin);
        EXPECT_TRUE(Finite(result.m_matrix)) << handle;
    }
}

TEST(TransformDrag, MoveIsTheOffset)
{
    VS_Vector current(15.0f, -5.0f, 2.0f);
    // Handle -1 means a move, and the distant pivot must not matter: 15 - 5 = 10, -5 - 5 = -10 and
    // 2 - 0 = 2, found in the matrix's last row.
    const auto result = SP_CanvasTransformTool::CalculateTransform(-1, false, {5, 5, 0}, current, {100, 100, 0});
    EXPECT_TRUE(result.m_translating);
    EXPECT_FLOAT_EQ(result.m_matrix.m[3][0], 10.0f);
    EXPECT_FLOAT_EQ(result.m_matrix.m[3][1], -10.0f);
    EXPECT_FLOAT_EQ(result.m_matrix.m[3][2], 2.0f);
}

// The messages the manager reports.
class CollectedMessages : public UT_MessageHandler
{
public:
    int HandleMessage(MessageType, const UT_String&, const UT_String& text, const UT_String&, const UT_String&,
        const UT_String&) override
    {
        // Only the message text is kept, so a test can search it for the words of the exception
        // within a longer report.
        m_texts.push_back(text.ToQString().toStdString());
        return 0;
    }
    std::vector<std::string> m_texts;
};

// Puts a spy in place of the static transform, so a test can decide when the tool throws.
class ThrowingTool : public SP_ManagerWorld
{
protected:
    ThrowingTool()
        : SP_ManagerWorld({Tool::kStaticTransformTool})
    {
        m_camera->show();
    }
};

// A tool that throws is reset, the failure is reported and the event loop
// never sees the exception; the next gesture reaches the tool again.
TEST_F(ThrowingTool, PressAndKeyAreCaughtAndTheToolReset)
{
    CollectedMessages messages;
    // Declared after the messages and so destroyed before them; the handler must outlive the
    // setter that points to it.
    UT_MsgHandlerSetter setter(&messages);
    SP_SpyTool* tool = Spy(Tool::kStaticTransformTool);
    ASSERT_TRUE(tool);
    tool->m_throw = "broken invariant";
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(50, 50), m_camera->mapToGlobal(QPointF(50, 50)), Qt::LeftButton,
        Qt::LeftButton, {});
    // Qt does not support exceptions leaving an event handler, so the manager has to stop them
    // before they get back to sendEvent.
    EXPECT_NO_THROW(QCoreApplication::sendEvent(m_camera.get(), &press));
    EXPECT_EQ(tool->Count("reset"), 1);
    EXPECT_FALSE(tool->InInteractiveMode());
    // An ASSERT, because the next line reads the first message and would go out of range on an
    // empty list.
    ASSERT_EQ(messages.m_texts.size(), 1u);
    EXPECT_NE(messages.m_texts[0].find("broken invariant"), std::string::npos);

    // Keys are passed straight to the manager here, to show that this entry catches the exception
    // too and resets the tool a second time.
    EXPECT_NO_THROW(m_manager->OnKeyDown(PL_Keyboard::Key(Qt::Key_Right), false, UT_String()));
    EXPECT_EQ(tool->Count("reset"), 2);
    EXPECT_EQ(messages.m_texts.size(), 2u);

    tool->m_throw = nullptr;
    // The same press again, now without a throw: being in interactive mode proves that it reached
    // the tool after two failures.
    QCoreApplication::sendEvent(m_camera.get(), &press);
    EXPECT_TRUE(tool->InInteractiveMode());
}

// Names no spies, so real tools run. The selected peg and the focused camera view are what the
// gestures below work on.
class TransformTool : public SP_ManagerWorld
{
protected:
    TransformTool()
    {
        m_camera->show();
        m_application.m_focus = m_camera.get();
        Select(kPeg, 4);
        m_manager->SelectTool(Tool::kStaticTransformTool);
        // Takes back whatever the set-up recorded, so the tests count their undo steps from zero.
        while (Undo().Undo()) { }
    }
    // The cast holds only while one of the two transform tools is current; tests here choose no
    // other.
    SP_CanvasTransformTool& Current() { return *static_cast<SP_CanvasTransformTool*>(m_manager->GetCurrentTool()); }
    void Mouse(QEvent::Type type, QPoint at, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = {})
    {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, QPointF(at), m_camera->mapToGlobal(QPointF(at)), button, buttons, modifiers);
        QCoreApplication::sendEvent(m_camera.get(), &event);
    }
    void DragTo(QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = {})
    {
        Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, modifiers);
        Mouse(QEvent::MouseMove, to, Qt::LeftButton, modifiers);
        Mouse(QEvent::MouseButtonRelease, to, Qt::NoButton, modifiers);
    }
    // Counts by undoing everything and then redoing it, so the peg moves on the way but ends where
    // it was, and a test can go on afterwards.
    int UndoSteps()
    {
        int steps = 0;
        while (Undo().Undo())
            ++steps;
        while (Undo().Redo()) { }
        return steps;
    }
};

// Every auto-repeat moves the peg, and the release records one step.
TEST_F(TransformTool, HeldArrowIsOneStep)
{
    const double startEW = Peg().GetOffsetEW();
    for (bool repeat : {false, true, true}) {
        // Built by hand to set the auto-repeat flag: one real press followed by two repeats.
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier, QString(), repeat);
        QCoreApplication::sendEvent(m_camera.get(), &key);
    }
    const double zoom = m_camera->GetViewParameters()->GetCurrentZoomFactor();
    // Each press moves the peg 5 divided by the zoom factor, so three of them give 15 / zoom.
    EXPECT_NEAR(Peg().GetOffsetEW() - startEW, 15.0 / zoom, 1e-3);
    // The peg has already moved, but nothing may be recorded while the key is down.
    EXPECT_EQ(UndoSteps(), 0);
    QTest::keyRelease(m_camera.get(), Qt::Key_Right);
    // The release only records; it must not add a fourth move.
    EXPECT_NEAR(Peg().GetOffsetEW() - startEW, 15.0 / zoom, 1e-3);
    EXPECT_EQ(UndoSteps(), 1);
    EXPECT_EQ(Undo().GetUndoLabel(), UT_String(u"Transform"));
    // One undo takes back all three moves together.
    Undo().Undo();
    EXPECT_DOUBLE_EQ(Peg().GetOffsetEW(), startEW);
}

// A drag of the selected peg in the camera view moves it in the view's
// plane, as one step; the pivot handle moves only the tool's pivot.
TEST_F(TransformTool, DragMovesInThePlaneAndThePivotRecordsNothing)
{
    // Gives the press at (100, 100) a peg to pick, and the one at (40, 40) the handle numbered 1,
    // the pivot.
    m_camera->Draw(100, 100, std::make_unique<SP_PickablePegLevelObj>(Level(kPeg), false));
    m_camera->Draw(40, 40, std::make_unique<SP_PickableHandle>(1, 0.0));
    const double startFB = Peg().GetOffsetFB();
    const double startEW = Peg().GetOffsetEW();
    DragTo(QPoint(100, 100), QPoint(140, 100));
    EXPECT_GT(Peg().GetOffsetEW(), startEW);
    EXPECT_DOUBLE_EQ(Peg().GetOffsetFB(), startFB);
    EXPECT_EQ(UndoSteps(), 1);
    EXPECT_FALSE(Current().InInteractiveMode());

    const std::vector<unsigned char> before = Records();
    const VS_Vector pivot = Current().GetWorldPivot();
    DragTo(QPoint(40, 40), QPoint(70, 20));
    // Compares the records as a whole, so a change to any of them by the pivot drag would show,
    // not only one to the peg.
    EXPECT_EQ(Records(), before);
    // The one step is still that of the first drag.
    EXPECT_EQ(UndoSteps(), 1);
    EXPECT_NE(Current().GetWorldPivot().m_x, pivot.m_x);
}

// The top view, set up as the application sets it up: the view looks down
// on the scene, so a drag down the view and the Up arrow move the peg in
// depth and leave its height alone.
TEST_F(TransformTool, InTheTopViewVerticalMovesAreDepth)
{
    m_top->show();
    m_application.m_focus = m_top.get();
    m_top->GetViewParameters()->SetCamera(&Camera());
    m_top->GetViewParameters()->SetupGraphicOps(*m_top->GetGrOps(), 4);
    const double startNS = Peg().GetOffsetNS();
    const double startFB = Peg().GetOffsetFB();
    QTest::keyPress(m_top.get(), Qt::Key_Up);
    QTest::keyRelease(m_top.get(), Qt::Key_Up);
    const double zoom = m_top->GetViewParameters()->GetCurrentZoomFactor();
    // Up is one press, 5 / zoom, and depth falls; the drag down the view below must therefore make
    // it grow.
    EXPECT_NEAR(Peg().GetOffsetFB() - startFB, -5.0 / zoom, 1e-3);
    EXPECT_NEAR(Peg().GetOffsetNS(), startNS, 1e-3);

    // Measured again after the key, so the drag is judged without the arrow's move.
    const double keyedFB = Peg().GetOffsetFB();
    m_top->Draw(100, 100, std::make_unique<SP_PickablePegLevelObj>(Level(kPeg), false));
    // The fixture's Mouse() sends to the camera view, so the top view needs a sender of its own.
    const auto mouse = [this](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, QPointF(at), m_top->mapToGlobal(QPointF(at)), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(m_top.get(), &event);
    };
    mouse(QEvent::MouseButtonPress, QPoint(100, 100), Qt::LeftButton);
    mouse(QEvent::MouseMove, QPoint(100, 140), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, QPoint(100, 140), Qt::NoButton);
    EXPECT_GT(Peg().GetOffsetFB(), keyedFB);
    EXPECT_NEAR(Peg().GetOffsetNS(), startNS, 1e-3);
    // The arrow and the drag are separate gestures and record one step each.
    EXPECT_EQ(UndoSteps(), 2);
}

TEST_F(TransformTool, OnlyTheStaticToolTakesCameras)
{
    m_manager->SelectTool(Tool::kTransformTool);
    // The same call is made on both tools, and only the second may select the camera. Current() is
    // asked again after each SelectTool(), since the tool behind it changes.
    Current().SetSelectedCamera(&Camera());
    EXPECT_FALSE(AS_GlobalCellIteratorObservable().IsLevelSelected(kCamera));
    m_manager->SelectTool(Tool::kStaticTransformTool);
    Current().SetSelectedCamera(&Camera());
    EXPECT_TRUE(AS_GlobalCellIteratorObservable().IsLevelSelected(kCamera));
}

} // namespace
