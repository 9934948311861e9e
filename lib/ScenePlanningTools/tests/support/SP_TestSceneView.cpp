/*
 * Implements the test view's set-up, its picking and its event handlers. Mouse buttons and drags
 * go through Send, which wraps the position as a batch of one point and keeps the manager's answer
 * in m_lastHandled; key handlers call the manager directly. Both paths make this view current
 * first, so the manager acts on the view that got the event. A view built without a manager
 * ignores its events but can still be picked from.
 */
#include "SP_TestSceneView.h"

#include "SP_PickableObject.h"
#include "SP_ScenePlanningToolManager.h"
#include "UT_Point.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include <cmath>

namespace {

std::unique_ptr<VL_View> MakeView(VL_ViewType::ViewType type)
{
    switch (type) {
    case VL_ViewType::kSideView:
        return std::make_unique<VL_SideView>();
    case VL_ViewType::kTopView:
        return std::make_unique<VL_TopView>();
    case VL_ViewType::kDrawingView:
        return std::make_unique<VL_DrawingView>();
    default:
        return std::make_unique<VL_CameraView>();
    }
}

// The neighbours tried around a picked point, in the views' order.
constexpr int kAround[24][2]
    = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}, {1, 1}, {-1, 1}, {-1, -1}, {1, -1}, {2, 0}, {0, -2}, {-2, 0}, {0, 2}, {2, 1},
        {2, -1}, {-2, 1}, {-2, -1}, {1, -2}, {-1, -2}, {1, 2}, {-1, 2}, {2, 2}, {2, -2}, {-2, 2}, {-2, -2}};

// Modifiers and buttons share one integer: Qt puts Shift, Ctrl and Alt in high bits and the main
// buttons in the lowest, so Alt (0x08000000) with the left button (1) gives 0x08000001.
int StateOf(const QSinglePointEvent* event)
{
    return int(event->modifiers().toInt()) | int(event->buttons().toInt());
}

} // namespace

SP_TestSceneView::SP_TestSceneView(
    SP_ScenePlanningToolManager* manager, VL_ViewType::ViewType type, int width, int height)
    : m_manager(manager)
    , m_view(MakeView(type))
    , m_surface(unsigned(width), unsigned(height))
    , m_picking(unsigned(width), unsigned(height))
    , m_window(this)
{
    resize(width, height);
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, Qt reports moves only while a button is held, and the cursor branch of
    // mouseMoveEvent would not run.
    setMouseTracking(true);
    m_canvas.SetWindow(m_window, &m_surface);
    m_ops.SetView(m_view.get(), type, VS_Matrix::CreateIdentity());
    m_ops.SetWindowCoord(0, 0, width, height);
    m_ops.SetVisualCanvas(&m_surface);
}

SP_TestSceneView::~SP_TestSceneView() = default;

void SP_TestSceneView::Draw(int x, int y, std::unique_ptr<SP_PickableObject> pickable)
{
    // A second pickable at the same pixel replaces the first and frees it.
    m_pickables[{x, y}] = std::move(pickable);
}

SP_PickableObject* SP_TestSceneView::At(int x, int y) const
{
    const auto found = m_pickables.find({x, y});
    return found == m_pickables.end() ? nullptr : found->second.get();
}

SP_PickableObject* SP_TestSceneView::PerformPicking(const UT_Point& point, bool aroundPoint)
{
    SP_PickableObject* picked = At(point.x, point.y);
    if (!aroundPoint)
        return picked;
    // Only a strictly higher priority replaces the current pick, so on a tie the centre wins, then
    // the earlier neighbour.
    for (const auto& offset : kAround) {
        SP_PickableObject* candidate = At(point.x + offset[0], point.y + offset[1]);
        if (candidate && (!picked || candidate->GetPickingPriority() > picked->GetPickingPriority()))
            picked = candidate;
    }
    return picked;
}

void SP_TestSceneView::Send(int message, int state, const QPointF& position)
{
    if (!m_manager)
        return;
    m_manager->SetCurrentView(this);
    // Rounds to the nearest pixel, 10.6 becoming 11, whereas the cursor update in mouseMoveEvent
    // cuts it to 10.
    const UT_Point point(int(std::lround(position.x())), int(std::lround(position.y())));
    float pressures[1] = {1.0f};
    m_lastHandled = m_manager->HandleToolMessage(
        DT_ToolManager::DrawingViewToolMessage(message), PL_Keyboard::Flags(state), &point, pressures, 1, m_window);
}

void SP_TestSceneView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        Send(DT_ToolManager::kLButtonDown, StateOf(event), event->position());
}

void SP_TestSceneView::mouseMoveEvent(QMouseEvent* event)
{
    // Tests the held buttons, since button() names none for a move.
    if (event->buttons() & Qt::LeftButton) {
        Send(DT_ToolManager::kMouseMove, StateOf(event), event->position());
        return;
    }
    if (m_manager) {
        m_manager->SetCurrentView(this);
        m_manager->SetCurrentCursor(UT_Point(int(event->position().x()), int(event->position().y())));
    }
}

void SP_TestSceneView::mouseReleaseEvent(QMouseEvent* event)
{
    // A right press sends nothing; the right button is reported on release alone.
    if (event->button() == Qt::RightButton)
        Send(DT_ToolManager::kRButtonUp, StateOf(event), event->position());
    else if (event->button() == Qt::LeftButton)
        Send(DT_ToolManager::kLButtonUp, StateOf(event), event->position());
}

void SP_TestSceneView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        Send(DT_ToolManager::kLButtonDblClk, StateOf(event), event->position());
}

void SP_TestSceneView::keyPressEvent(QKeyEvent* event)
{
    if (!m_manager)
        return;
    m_manager->SetCurrentView(this);
    m_manager->OnKeyDown(PL_Keyboard::Key(event->key()), event->isAutoRepeat(), UT_String(event->text()));
}

void SP_TestSceneView::keyReleaseEvent(QKeyEvent* event)
{
    if (!m_manager)
        return;
    m_manager->SetCurrentView(this);
    m_manager->OnKeyUp(PL_Keyboard::Key(event->key()));
    // A key event carries no pointer position, so a fixed point stands in.
    m_manager->SetCurrentCursor(UT_Point(10, 10));
}
