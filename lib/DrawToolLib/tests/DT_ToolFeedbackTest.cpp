/*
 * Checks what the tool manager gives back to the user and to the current tool: cursors, overlay
 * drawing, pen changes and the end of a tablet pen that is near. The fixture installs a recording
 * cursor manager as the global instance, so a cursor request ends up in a list the test can
 * compare. The other tests drive the manager or the canvas view directly, then read counters and
 * state from the test tool and the manager.
 */
#include "DT_TestWorld.h"

#include "DT_ToolContext.h"
#include "GR_PenStyleObservable.h"
#include "GUT_WaitCursorInterface.h"
#include "OB_PenStyleUpdateData.h"

#include <QPointingDevice>
#include <QTabletEvent>

namespace {

// The cursor ids shown, in order.
class RecordingCursors : public RM_CursorManagerInterface
{
public:
    void ChangeCursor(Cursor cursor, const PL_Window&) override { m_shown.push_back(cursor); }
    void ChangeCursor(Cursor cursor, QWidget*) override { m_shown.push_back(cursor); }
    std::unique_ptr<GUT_WaitCursorInterface> SetWaitCursor() override { return nullptr; }
    std::vector<int> m_shown;
};

class ToolFeedback : public DT_ManagerTest
{
protected:
    // The global instance points at a member of this fixture, so the destructor clears it before
    // that member goes away.
    ToolFeedback() { RM_CursorManagerInterface::m_instance = &m_cursors; }
    ~ToolFeedback() override { RM_CursorManagerInterface::m_instance = nullptr; }
    RecordingCursors m_cursors;
};

} // namespace

TEST_F(ToolFeedback, TheViewShowsTheToolCursorOrTheArrowWhereTheToolMayNotWork)
{
    ToolOf(7)->m_cursor = RM_CursorManagerInterface::Cursor(31);
    m_manager->SetCurrentCursor(UT_Point(3, 3));
    m_manager->GetCurrentDrawing()->LockDrawing(true);
    m_manager->SetCurrentCursor(UT_Point(3, 3));
    m_manager->OnInteractivePlaybackStart();
    // Playback starts before the lock is lifted, so the third request has playback as its sole
    // reason for the arrow: 31 when free, 1 when locked, 1 when playing.
    m_manager->GetCurrentDrawing()->LockDrawing(false);
    m_manager->SetCurrentCursor(UT_Point(3, 3));
    EXPECT_EQ(m_cursors.m_shown, (std::vector<int> {31, 1, 1}));
}

TEST_F(ToolFeedback, DrawingTheOverlayAsksTheToolExceptDuringPlayback)
{
    m_manager->Draw(*m_view->GetGrOps());
    EXPECT_EQ(ToolOf(7)->m_draws, 1);
    m_application.m_playback = true;
    m_manager->Draw(*m_view->GetGrOps());
    EXPECT_EQ(ToolOf(7)->m_draws, 1);
    EXPECT_FALSE(m_manager->DrawCurrentDrawing(*m_view->GetGrOps()));
}

TEST_F(ToolFeedback, AnEditedPenReachesTheCurrentTool)
{
    CPenStyle pen;
    pen.m_maxSize = 40;
    CPenStyle* previous = GR_GlobalPenStyleObservable.GetCurrentPen();
    // The observable holds the address of a local pen. The previous pen goes back before this one
    // leaves scope, and the checks after that show the 40 was kept by the tool and its context.
    GR_GlobalPenStyleObservable.SetCurrentPen(&pen);
    GR_GlobalPenStyleObservable.UpdateAllObserver(nullptr, OB_PenStyleUpdateData());
    GR_GlobalPenStyleObservable.SetCurrentPen(previous);
    EXPECT_EQ(ToolOf(7)->GetToolPenStyle().m_maxSize, 40u);
    EXPECT_EQ(m_manager->GetCurrentToolContext()->m_penStyle.m_maxSize, 40u);
}

TEST_F(ToolFeedback, TabletProximityOfTheEraserEndIsReported)
{
    // Kept for the whole run: the toolkit holds on to its devices.
    static const QPointingDevice& eraser
        = *new QPointingDevice(QStringLiteral("eraser"), 2, QInputDevice::DeviceType::Stylus,
            QPointingDevice::PointerType::Eraser, QInputDevice::Capability::Position, 1, 2);
    // Kept for the whole run: the toolkit holds on to its devices.
    static const QPointingDevice& pen = *new QPointingDevice(QStringLiteral("pen"), 3, QInputDevice::DeviceType::Stylus,
        QPointingDevice::PointerType::Pen, QInputDevice::Capability::Position, 1, 2);
    // Calls the view's handler directly with a built event, since no real tablet is there to send
    // one. The position and pressure stay zero because the handler reads the event type and the
    // pointer type alone.
    auto proximity = [this](QEvent::Type type, const QPointingDevice& device) {
        QTabletEvent event(
            type, &device, QPointF(), QPointF(), 0, 0, 0, 0, 0, 0, Qt::NoModifier, Qt::NoButton, Qt::NoButton);
        return m_view->handleNativeTabletProximityEvent(&event);
    };
    EXPECT_TRUE(proximity(QEvent::TabletEnterProximity, eraser));
    EXPECT_TRUE(m_manager->IsEraserNear());
    EXPECT_TRUE(proximity(QEvent::TabletLeaveProximity, eraser));
    EXPECT_FALSE(m_manager->IsEraserNear());
    EXPECT_TRUE(proximity(QEvent::TabletEnterProximity, pen));
    EXPECT_FALSE(m_manager->IsEraserNear());
}
