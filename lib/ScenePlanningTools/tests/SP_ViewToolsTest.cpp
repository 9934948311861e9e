/*
 * Drives the zoom and grabber tools with synthetic Qt mouse and key events sent to a camera view,
 * then checks what they did to that view. Events pass from the widget's handlers to the tool
 * manager, on which the test has first selected a tool. Results are read back from the zoom step,
 * the view offset, the view's call counters and, for the rubber band, a recording canvas. The
 * counters keep growing during a test, so checks compare them with a value saved just before the
 * action.
 */
#include "SP_TestWorld.h"

#include "SP_CanvasGrabberTool.h"
#include "SP_CanvasZoomTool.h"

#include <QMouseEvent>
#include <QTest>

namespace {

using Tool = SP_ScenePlanningToolManager::ToolEnum;

class ViewTools : public SP_ManagerWorld
{
protected:
    ViewTools() { m_camera->show(); }

    void Mouse(QEvent::Type type, QPoint at, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = {})
    {
        // In Qt a move event names no changed button; the ones held down travel in buttons
        // instead.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, QPointF(at), m_camera->mapToGlobal(QPointF(at)), button, buttons, modifiers);
        QCoreApplication::sendEvent(m_camera.get(), &event);
    }
    // A press, one move and a release.
    void DragTo(QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = {})
    {
        Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, modifiers);
        Mouse(QEvent::MouseMove, to, Qt::LeftButton, modifiers);
        // A release lists the buttons still held afterwards, hence none, though the event itself
        // names the left one.
        Mouse(QEvent::MouseButtonRelease, to, Qt::NoButton, modifiers);
    }
    // Positive after zooming in, negative after zooming out; a plain click counts as 1.
    int ZoomStep() const { return m_camera->GetViewParameters()->GetCurrentViewPoint().m_zoomStep; }
    GR_Point2d Offset() const { return m_camera->GetViewParameters()->GetViewOffset(); }

    VS_RecordingCanvas m_recording;
};

// A release within 24 pixels of the press on both axes is a click: one step
// in; farther on either axis, the rectangle fills the view.
TEST_F(ViewTools, ZoomClicksWithin24PixelsAndFramesFarther)
{
    m_manager->OnSceneZoomTool();
    const struct
    {
        const char* name;
        QPoint to;
        bool click;
    } cases[] = {
        {"24 on both axes", QPoint(124, 124), true},
        {"24 back on both axes", QPoint(76, 76), true},
        {"25 across", QPoint(125, 100), false},
        {"25 down", QPoint(100, 125), false},
    };
    for (const auto& c : cases) {
        // Both resets put the view back, so the expected step of 1 comes from this drag alone and
        // not from the cases before it.
        m_camera->GetViewParameters()->ResetZoom();
        m_camera->GetViewParameters()->ResetViewPosition();
        const int validations = m_camera->m_validations;
        // From 100 to 124 is 24 and still a click, while 125 on one axis is 25 and frames even
        // with the other axis unmoved.
        DragTo(QPoint(100, 100), c.to);
        if (c.click)
            EXPECT_EQ(ZoomStep(), 1) << c.name;
        else
            EXPECT_GT(ZoomStep(), 1) << c.name;
        EXPECT_EQ(m_camera->m_validations - validations, 1) << c.name;
        EXPECT_FALSE(m_manager->GetCurrentTool()->InInteractiveMode()) << c.name;
    }
}

TEST_F(ViewTools, AltZoomsOutAtThePressOnly)
{
    m_manager->OnSceneZoomTool();
    auto* zoom = static_cast<SP_CanvasZoomTool*>(m_manager->GetCurrentTool());
    Mouse(QEvent::MouseButtonPress, QPoint(100, 100), Qt::LeftButton, Qt::AltModifier);
    // Checked before the release: with Alt the press itself does the zooming.
    EXPECT_EQ(ZoomStep(), -1);
    // 80 across and 70 down is well past the click limit, so without Alt this drag would frame.
    Mouse(QEvent::MouseMove, QPoint(180, 170), Qt::LeftButton, Qt::AltModifier);
    // No rubber band while the press already zoomed.
    m_camera->GetGrOps()->SetVisualCanvas(&m_recording);
    zoom->Draw(*m_camera->GetGrOps());
    EXPECT_TRUE(m_recording.GetPrimitives().empty());
    Mouse(QEvent::MouseButtonRelease, QPoint(180, 170), Qt::NoButton, Qt::AltModifier);
    EXPECT_EQ(ZoomStep(), -1);
}

TEST_F(ViewTools, ADoubleClickZoomsTwiceInAll)
{
    m_manager->OnSceneZoomTool();
    Mouse(QEvent::MouseButtonPress, QPoint(100, 100), Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, QPoint(100, 100), Qt::NoButton);
    // Qt sends this in place of the second press, so the tool must treat it as one more click: 1 +
    // 1 = 2.
    Mouse(QEvent::MouseButtonDblClick, QPoint(100, 100), Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, QPoint(100, 100), Qt::NoButton);
    EXPECT_EQ(ZoomStep(), 2);
}

// The rubber band is grey while the release would still be a click, black
// beyond, and only in the view where the drag began.
TEST_F(ViewTools, TheRubberBandShowsWhetherTheReleaseFrames)
{
    m_manager->OnSceneZoomTool();
    auto* zoom = static_cast<SP_CanvasZoomTool*>(m_manager->GetCurrentTool());
    Mouse(QEvent::MouseButtonPress, QPoint(100, 100), Qt::LeftButton);
    const struct
    {
        QPoint to;
        VS_RGBA colour;
    } cases[] = {{QPoint(110, 120), VS_RGBA(160, 160, 160, 255)}, {QPoint(150, 120), VS_RGBA(0, 0, 0, 255)}};
    // The button stays down through both cases, so each band starts at (100, 100): 10 by 20 is
    // within the limit and grey, 50 by 20 is beyond it and black.
    for (const auto& c : cases) {
        Mouse(QEvent::MouseMove, c.to, Qt::LeftButton);
        m_recording.ClearEvents();
        m_camera->GetGrOps()->SetVisualCanvas(&m_recording);
        zoom->Draw(*m_camera->GetGrOps());
        ASSERT_EQ(m_recording.GetPrimitives().size(), 1u) << c.to.x();
        const VS_RecordingCanvas::Event& band = *m_recording.GetPrimitives()[0];
        // A closed rectangle takes five vertices, its first corner being repeated at the end.
        EXPECT_EQ(band.m_vertices.size(), 5u);
        ASSERT_FALSE(band.m_colours.empty());
        EXPECT_EQ(band.m_colours.front(), c.colour) << c.to.x();
    }
    m_recording.ClearEvents();
    m_side->GetGrOps()->SetVisualCanvas(&m_recording);
    zoom->Draw(*m_side->GetGrOps());
    EXPECT_TRUE(m_recording.GetPrimitives().empty());
    Mouse(QEvent::MouseButtonRelease, QPoint(150, 120), Qt::NoButton);
}

TEST_F(ViewTools, TheGrabberPansTheViewAndTakesEveryKey)
{
    m_manager->OnSceneGrabberTool();
    SP_CanvasTool* grabber = m_manager->GetCurrentTool();
    SP_ToolContext& context = m_manager->GetToolContext();
    const struct
    {
        Qt::Key key;
        double dx, dy;
    } cases[] = {{Qt::Key_Up, 0, -0.25}, {Qt::Key_Down, 0, 0.25}, {Qt::Key_Left, 0.25, 0}, {Qt::Key_Right, -0.25, 0},
        {Qt::Key_A, 0, 0}};
    for (const auto& c : cases) {
        // The pan adds up from case to case, so the step is measured from the offset just before
        // the key.
        const GR_Point2d before = Offset();
        const int validations = m_camera->m_validations;
        const int invalidations = m_camera->m_invalidations;
        QTest::keyPress(m_camera.get(), c.key);
        // Up lowers y by 0.25 and Left raises x by 0.25; the A key moves nothing, yet the view is
        // validated and redrawn as for the arrows.
        EXPECT_NEAR(Offset().m_x - before.m_x, c.dx, 1e-9) << c.key;
        EXPECT_NEAR(Offset().m_y - before.m_y, c.dy, 1e-9) << c.key;
        EXPECT_EQ(m_camera->m_validations - validations, 1) << c.key;
        // Handled: the views are redrawn.
        EXPECT_GE(m_camera->m_invalidations - invalidations, 1) << c.key;
        QTest::keyRelease(m_camera.get(), c.key);
    }
    const GR_Point2d before = Offset();
    Mouse(QEvent::MouseButtonPress, QPoint(100, 100), Qt::LeftButton);
    EXPECT_EQ(grabber->GetInteractiveCursor(context, UT_Point()), SP_CanvasGrabberTool::kClosedHandCursor);
    // Saved after the press so that the one expected repaint is the move's.
    const int repaints = m_camera->m_repaints;
    Mouse(QEvent::MouseMove, QPoint(140, 100), Qt::LeftButton);
    EXPECT_EQ(m_camera->m_repaints - repaints, 1);
    EXPECT_NE(Offset().m_x, before.m_x);
    EXPECT_EQ(Offset().m_y, before.m_y);
    Mouse(QEvent::MouseButtonRelease, QPoint(140, 100), Qt::NoButton);
    EXPECT_EQ(grabber->GetInteractiveCursor(context, UT_Point()), SP_CanvasGrabberTool::kOpenHandCursor);
    EXPECT_FALSE(grabber->InInteractiveMode());
}

} // namespace
