/*
 * Drives the select tool with Qt mouse and key events sent to the test views, then reads the peg's
 * offsets, the selection and the undo stack to see what the tool did. The fixture draws a pickable
 * peg at (100, 100) in all three views, makes the tool current and empties the undo stack before a
 * test body runs. Events are delivered synchronously, so results can be read on the next line.
 */
#include "SP_TestWorld.h"

#include "SP_CanvasSelectTool.h"
#include "SP_PickableLevelObj.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>

namespace {

using Tool = SP_ScenePlanningToolManager::ToolEnum;

class SelectTool : public SP_ManagerWorld
{
protected:
    SelectTool()
    {
        for (SP_TestSceneView* view : {m_camera.get(), m_top.get(), m_side.get()})
            view->Draw(100, 100, std::make_unique<SP_PickablePegLevelObj>(Level(kPeg), false));
        m_camera->show();
        m_manager->SelectTool(Tool::kGrabberTool);
        m_manager->SelectTool(Tool::kSelectTool);
        Select(kLoose, 4);
        while (Undo().Undo()) { }
    }
    void Mouse(SP_TestSceneView& view, QEvent::Type type, QPoint at, Qt::KeyboardModifiers modifiers = {})
    {
        // Qt reports the button that caused an event apart from the buttons held: a move has no
        // causing button while the left one stays held, and a release names the left button with
        // none held.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, QPointF(at), view.mapToGlobal(QPointF(at)), button, buttons, modifiers);
        QCoreApplication::sendEvent(&view, &event);
    }
    void DragTo(SP_TestSceneView& view, QPoint to, Qt::KeyboardModifiers modifiers = {})
    {
        Mouse(view, QEvent::MouseButtonPress, QPoint(100, 100), modifiers);
        Mouse(view, QEvent::MouseMove, to, modifiers);
        Mouse(view, QEvent::MouseButtonRelease, to, modifiers);
    }
    // Undoes everything to count it, then redoes everything, so the edits stand again and a later
    // call counts them too.
    int UndoSteps()
    {
        int steps = 0;
        while (Undo().Undo())
            ++steps;
        while (Undo().Redo()) { }
        return steps;
    }
    struct Offsets
    {
        double ew, ns, fb;
    };
    Offsets Now() { return {Peg().GetOffsetEW(), Peg().GetOffsetNS(), Peg().GetOffsetFB()}; }
};

// Each view drags in its own plane and never along the axis it looks down
// (the test views map the pointer into the plane of x and y, so the top and
// side views' depth is left unchecked); Alt in the camera view drags in
// depth only. Every drag is one step. 1 changes, 0 stays, -1 unchecked.
TEST_F(SelectTool, EachViewDragsInItsPlane)
{
    ASSERT_TRUE(dynamic_cast<SP_CanvasSelectTool*>(m_manager->GetCurrentTool()));
    const struct
    {
        const char* name;
        SP_TestSceneView* view;
        Qt::KeyboardModifiers modifiers;
        int ew, ns, fb;
    } cases[] = {
        {"camera", m_camera.get(), {}, 1, 1, 0},
        {"top", m_top.get(), {}, 1, 0, -1},
        {"side", m_side.get(), {}, 0, 1, -1},
        {"camera with Alt", m_camera.get(), Qt::AltModifier, 0, 0, 1},
    };
    // The world is not reset between cases, so the expected count runs 1, 2, 3, 4 as the drags add
    // up.
    int steps = 0;
    for (const auto& c : cases) {
        const Offsets before = Now();
        DragTo(*c.view, QPoint(140, 130), c.modifiers);
        const Offsets after = Now();
        const struct
        {
            int expected;
            double before, after;
        } axes[] = {{c.ew, before.ew, after.ew}, {c.ns, before.ns, after.ns}, {c.fb, before.fb, after.fb}};
        // For the top view the flags 1, 0, -1 demand that EW differs, NS is exactly equal and FB
        // is skipped.
        for (const auto& axis : axes)
            if (axis.expected >= 0)
                EXPECT_EQ(axis.after != axis.before, axis.expected == 1) << c.name;
        EXPECT_EQ(UndoSteps(), ++steps) << c.name;
        EXPECT_FALSE(m_manager->GetCurrentTool()->InInteractiveMode()) << c.name;
    }
}

// With Alt, 30 units of depth for each pixel down.
TEST_F(SelectTool, AltMovesThirtyUnitsAPixel)
{
    const Offsets before = Now();
    // Ten pixels down from the press at (100, 100) give 10 * 30 = 300; fabs leaves the direction
    // open.
    DragTo(*m_camera, QPoint(100, 110), Qt::AltModifier);
    EXPECT_NEAR(std::fabs(Now().fb - before.fb), 300.0, 1e-3);
}

TEST_F(SelectTool, ClickOnNothingEmptiesTheSelectionAndStartsNoDrag)
{
    Mouse(*m_camera, QEvent::MouseButtonPress, QPoint(20, 20));
    EXPECT_TRUE(AS_GlobalCellIteratorObservable().IsEmptySelection());
    EXPECT_FALSE(m_manager->GetCurrentTool()->InInteractiveMode());
    Mouse(*m_camera, QEvent::MouseButtonRelease, QPoint(20, 20));
    EXPECT_EQ(UndoSteps(), 0);
}

// Each key down, auto-repeats included, is one step.
TEST_F(SelectTool, EveryArrowIsOneStep)
{
    m_application.m_focus = m_camera.get();
    // The fixture selected kLoose, so the peg whose offset is measured has to be selected before
    // the keys are sent.
    AS_GlobalCellIteratorObservable().SetSelection(Level(kPeg));
    const double start = Peg().GetOffsetNS();
    for (bool repeat : {false, true}) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier, QString(), repeat);
        QCoreApplication::sendEvent(m_camera.get(), &key);
    }
    const double zoom = m_camera->GetViewParameters()->GetCurrentZoomFactor();
    // The two presses together make 10 / zoom: at a zoom of 2 that is 5 units.
    EXPECT_NEAR(Peg().GetOffsetNS() - start, 10.0 / zoom, 1e-3);
    EXPECT_EQ(UndoSteps(), 2);
}

} // namespace
