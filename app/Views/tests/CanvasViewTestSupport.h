#pragma once

#include "CCanvas.h"
#include "CCanvasObj.h"
#include "CCanvasView.h"
#include "CGraphicOps.h"
#include "CGridControl.h"
#include "DT_ToolManager.h"
#include "KVOCanvasWidget.h"
#include "KVOEditorEnvironment.h"
#include "VL_View.h"

#include <QPointingDevice>
#include <QTabletEvent>

#include <functional>
#include <memory>
#include <vector>

// One message a canvas view sent to its tool manager.
struct ToolMessage
{
    int m_message = 0;
    int m_flags = 0;
    std::vector<UT_Point> m_points;
    std::vector<float> m_pressures;
};

// The tool manager as a recorder: every message, proximity report, key and
// cursor move the view sends, answering true to every tool message.
class RecordingToolManager : public DT_ToolManager
{
public:
    RecordingToolManager()
        : DT_ToolManager("RecordingToolManager")
    { }

    bool OnKeyUp(PL_Keyboard::Key key) override;
    bool OnKeyDown(PL_Keyboard::Key key, bool autoRepeat, const UT_String& text) override;
    bool HandleToolMessage(DrawingViewToolMessage message, PL_Keyboard::Flags flags, const UT_Point* points,
        float* pressures, int count, const PL_Window& window) override;
    void HandlerProximity(ProximityMessage message, PointerTypeMessage pointer) override;
    void OnCursorMove(const UT_Point& point, PL_Window& window) override;
    void ResetCurrentTool() override { }
    void SetCurrentCursor(const UT_Point&) override { ++m_cursorSets; }
    void OnInteractivePlaybackStart() override { }
    void OnInteractivePlaybackStop() override { }
    void cut() override { ++m_cuts; }
    void updateCut(GUT_CmdUI* state) override;

    std::vector<ToolMessage> m_messages;
    // (message, pointer) pairs.
    std::vector<std::pair<int, int>> m_proximity;
    std::vector<int> m_keysDown;
    std::vector<int> m_keysUp;
    int m_cursorMoves = 0;
    int m_cursorSets = 0;
    int m_cuts = 0;
    // Counting only: the benchmark's tools keep no messages.
    bool m_keep = true;
    long m_samples = 0;
    long m_drags = 0;
};

// A display object drawing a grid's underlay.
class GridUnderlay : public CCanvasObj
{
public:
    explicit GridUnderlay(CGridControl& grid)
        : m_grid(grid)
    { }
    void Draw(CGraphicOps& ops) override { m_grid.DrawUnderlay(ops); }

private:
    CGridControl& m_grid;
};

// A canvas view with the least a subclass adds: it draws its display list
// through the view model and answers with the recording tool manager.
class TestCanvasView : public CCanvasView
{
public:
    TestCanvasView(DT_ToolManager* tools)
        : CCanvasView(nullptr, true, "TestView")
        , m_tools(tools)
    { }
    void OnUpdateDopeSheetObj(const AS_DopeSheetUpdateData&) override { }
    void OnUpdateCellIterator(const AS_CellIteratorObserverData&) override { }
    void GetWorldHorizontalMinMaxRange(int& min, int& max) override { min = max = 0; }
    void GetWorldVerticalMinMaxRange(int& min, int& max) override { min = max = 0; }
    void GetCanvasDimension(int& width, int& height) override { width = height = 0; }
    void GetCanvasPosition(int& x, int& y) override { x = y = 0; }
    void SetCanvasPosition(int, int) override { }
    void SetVerticalCanvasPosition(int) override { }
    void SetHorizontalCanvasPosition(int) override { }
    int GetHorizontalUnitIncrement() override { return 1; }
    int GetVerticalUnitIncrement() override { return 1; }
    DT_ToolManager* GetToolManager() override { return m_tools; }
    void Draw(CGraphicOps& ops) override
    {
        ++m_draws;
        if (VL_View* view = GetViewParameters())
            view->SetupGraphicOps(ops, 0);
        GetCanvas()->Draw(ops);
    }

    DT_ToolManager* m_tools;
    int m_draws = 0;
};

// The pointing devices of the tests: a pen, its eraser end and a puck.
const QPointingDevice* PenDevice();
const QPointingDevice* EraserDevice();
const QPointingDevice* PuckDevice();

// A tablet event at a widget position, as the window system sends it.
std::unique_ptr<QTabletEvent> Tablet(QEvent::Type type, QWidget& widget, QPointF at, qreal pressure,
    const QPointingDevice* device = PenDevice(), Qt::KeyboardModifiers modifiers = Qt::NoModifier);
std::unique_ptr<QMouseEvent> Mouse(QEvent::Type type, QWidget& widget, QPointF at, Qt::MouseButton button,
    Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Delivers the event now, as coming from the window system.
bool Deliver(QWidget& widget, QEvent& event);
// Delivers the event `make` gives as coming from the window system, when the
// event loop comes to it: behind everything queued so far. The event is made
// then: pointer events of one device share their point's state.
void Queue(QWidget& widget, std::function<std::unique_ptr<QEvent>()> make);

// A drawing view of its own: the view model, a QPainter canvas widget on
// screen with its canvas, a recording tool manager and the canvas view,
// painted once.
class CanvasViewWorld
{
public:
    // The editor's drawing tool manager is `drawingTools` when given.
    explicit CanvasViewWorld(std::unique_ptr<VL_View> model = nullptr, const char* name = "IDS_WINDOWNAME_DRAWINGVIEW",
        bool show = true, DT_ToolManager* drawingTools = nullptr);
    ~CanvasViewWorld();

    // Waits for the first paint; false when none came.
    bool WaitPainted();

    RecordingToolManager m_tools;
    std::unique_ptr<KVOEditorEnvironment> m_environment;
    std::unique_ptr<KVOCanvasWidget> m_widget;
    std::unique_ptr<TestCanvasView> m_view;
    VS_Canvas* m_visual = nullptr;
};
