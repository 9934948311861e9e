// What a new user meets while drawing, through the real main window with
// real mouse and key events: the brush-size slider, the panel's edge in the
// drawing view, the strip's thumbnails, Play and Stop, the canvases' pop-up
// menus and the order buttons.
#include "AS_CellIteratorObservable.h"
#include "AS_DopeSheetDrawingObj.h"
#include "AS_SPCompositionOrder.h"
#include "AS_VectorGraphicLevelObj.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "CDopeSheetView.h"
#include "CDrawingView.h"
#include "CGraphicOps.h"
#include "CInteractivePlaybackControl.h"
#include "CPenStyle.h"
#include "CSceneView.h"
#include "DT_DrawingToolManager.h"
#include "GR_Box2d.h"
#include "GR_Constants.h"
#include "GR_Layer.h"
#include "GR_LayerNode.h"
#include "GR_PenStyleObservable.h"
#include "GR_VectorDrawingObj.h"
#include "GR_VectorStroke.h"
#include "GUT_CmdUI.h"
#include "GUT_NullTarget.h"
#include "KVOAppTestSupport.h"
#include "KVOCanvasImplementation.h"
#include "KVODocument.h"
#include "KVOEditorEnvironment.h"
#include "KVOMainWindow.h"
#include "PR_PrefsGUI.h"
#include "SP_ScenePlanningToolManager.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QMenu>
#include <QSlider>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

using namespace kvotest;

namespace {

AS_CellIteratorObservable& Cursor()
{
    return AS_GlobalCellIteratorObservable();
}

// Dereferences the result unchecked, so the kind asked for must have an environment. Canvas()
// below tests the pointer itself and can be asked about a kind that has none.
KVOEditorEnvironment& Editor(KVOApplication& app, KVOApplication::EditorKind kind)
{
    return *app.GetEnvironment(kind);
}

// Null when that editor has no environment or no canvas widget, so the tests assert on the result
// before they measure it or send events to it.
QWidget* Canvas(KVOApplication& app, KVOApplication::EditorKind kind = KVOApplication::kDrawingEditor)
{
    KVOEditorEnvironment* environment = app.GetEnvironment(kind);
    return environment && environment->GetCanvasWidget() ? environment->GetCanvasWidget()->GetWidget() : nullptr;
}

DT_DrawingToolManager& DrawingTools(KVOApplication& app)
{
    return *Editor(app, KVOApplication::kDrawingEditor).GetDrawingTools().Get();
}

// A press, moves through the points and a release, as the mouse gives them.
void Drag(QWidget* widget, const std::vector<QPoint>& points)
{
    // The list must not be empty, since front() and back() are read unchecked. A single point
    // gives a press and a release with no move between them.
    QTest::mousePress(widget, Qt::LeftButton, {}, points.front());
    for (size_t i = 1; i < points.size(); ++i) {
        // Built by hand so that the event carries the left button as held while naming no button
        // as its cause, which is how Qt describes a move during a drag. sendEvent delivers it
        // before returning, so the moves arrive in order.
        QMouseEvent move(QEvent::MouseMove, QPointF(points[i]), widget->mapToGlobal(QPointF(points[i])), Qt::NoButton,
            Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &move);
    }
    QTest::mouseRelease(widget, Qt::LeftButton, {}, points.back());
}

// A straight line across the canvas at that height, in steps of 4 pixels.
std::vector<QPoint> Line(int fromX, int toX, int y)
{
    std::vector<QPoint> points;
    // The end point is included only when the distance is a multiple of 4: from 100 to 110 gives
    // 100, 104 and 108. With fromX greater than toX the list is empty, which Drag cannot take.
    for (int x = fromX; x <= toX; x += 4)
        points.emplace_back(x, y);
    return points;
}

// Where the ink of each layer of the frame's drawings is, bottom layer
// first, over every vector level of the scene.
std::vector<GR_Box2d> LayerBoxes(KVOApplication& app, unsigned frame)
{
    std::vector<GR_Box2d> boxes;
    CDopeSheetObj* scene = app.GetWorkingDocument()->GetAnimationSet()->GetCurrentDopeSheet();
    AS_SPCompositionOrder* order = scene ? scene->GetSPCompositionOrder() : nullptr;
    // A missing scene leaves the order null and the loop does not run, so the caller gets an empty
    // list. Levels of another kind, and frames without a cell or vector drawing, are passed over
    // in the same way.
    for (int i = 0; order && i < order->GetSize(); ++i) {
        auto* level = dynamic_cast<AS_VectorGraphicLevelObj*>(order->GetLevelPtr(i));
        AS_DopeSheetDrawingObj* cell = level ? level->GetDrawing(frame) : nullptr;
        const auto* drawing = cell ? dynamic_cast<const GR_VectorDrawingObj*>(cell->GetDrawingObj()) : nullptr;
        for (GR_LayerNode* node = drawing ? drawing->GetBottomLayerNode() : nullptr; node;
             node = node->GetNextLayerNode()) {
            GR_Box2d box;
            // All strokes of one layer go into one box, so the result counts layers and not
            // strokes. The tests that draw two lines and expect two boxes depend on each line
            // getting a layer of its own.
            for (const GR_VectorStroke* stroke : *node->m_layer) {
                const GR_BezierPath2d& path = stroke->GetPath();
                for (unsigned p = 0; p < path.GetNumPoints(); ++p)
                    box.Add(path.GetPoint(p), GR_Constants::Closed);
            }
            // A layer without any path points adds no entry. An index in the result therefore
            // counts the inked layers from the bottom, not the layer nodes.
            if (!box.IsEmpty())
                boxes.push_back(box);
        }
    }
    return boxes;
}

double Height(const GR_Box2d& box)
{
    return box.m_max.m_y - box.m_min.m_y;
}

// The command's state as the chain of command reports it to its action,
// and the command run when that state enables it.
GUT_CmdUI StateOf(QObject* target, const char* command)
{
    // The leading "1" is the code Qt's SLOT macro puts before a signature, so the command must be
    // given with its parentheses, as in "OnPlayMovie()".
    const std::string slot = std::string("1") + command;
    GUT_CmdUI state;
    GUT_NullTarget::ValidateAction(target, slot, GUT_NullTarget::GenerateUpdateSlotName(slot), state);
    return state;
}

bool RunCommand(QObject* target, const char* command)
{
    // A disabled command is not forced: the false return makes the calling test fail, just as a
    // user could not have chosen the command.
    if (!StateOf(target, command).IsEnabled())
        return false;
    GUT_NullTarget::PerformAction(target, std::string("1") + command);
    return true;
}

// Fixture for the tests below. Each one calls Open first with the level it needs and takes its
// canvas from the application returned.
class DrawingReachTest : public AppTest
{
protected:
    // A new strip in that level, its window shown and active.
    KVOApplication& Open(int phase)
    {
        KVOApplication& app = Start();
        Settle();
        // The level is set before the new document is made, so OnFileNew already runs under it.
        app.SetPhase(phase);
        app.OnFileNew();
        Settle();
        EXPECT_TRUE(ShowActive(*app.GetMainWindow()));
        // The tests work out pointer positions from the canvas's size, so the window gets its
        // fixed size, and the events that follow are settled, before any test reads that
        // rectangle.
        app.GetMainWindow()->resize(1015, 700);
        Settle();
        return app;
    }

    // Saves the picture for a person to look at, when PELLAR_SCREENSHOT_DIR
    // is set.
    static void Shot(const QImage& image, const char* name)
    {
        const char* folder = std::getenv("PELLAR_SCREENSHOT_DIR");
        if (!folder || folder[0] == '\0')
            return;
        QDir().mkpath(QString::fromUtf8(folder));
        image.save(
            QString::fromUtf8(folder) + QStringLiteral("/canvas-") + QString::fromUtf8(name) + QStringLiteral(".png"));
    }
};

TEST_F(DrawingReachTest, BrushSizeSliderWidensTheNextStroke)
{
    KVOApplication& app = Open(2);
    QWidget* canvas = Canvas(app);
    ASSERT_NE(canvas, nullptr);
    auto* slider = app.GetLayoutRoot()->findChild<QSlider*>(QStringLiteral("brushSizeSlider"));
    ASSERT_NE(slider, nullptr);
    // Close up, so that a drawing unit is smaller than a pixel and the
    // strokes are as wide as the pen says.
    for (int step = 0; step < 4; ++step)
        app.SendSlotToEditor("1OnCanvasZoomIn()");
    Settle();

    // Measured after zooming has settled. The two lines run at one third and two thirds of the
    // height, far enough apart to be told from each other.
    const QRect area = canvas->rect();
    const int left = area.width() / 4;
    const int right = area.width() * 3 / 4;
    // Home and End move a QSlider to its minimum and maximum, but only as key events to the
    // slider, hence the focus. It is set again before End because the drag in between went to the
    // canvas.
    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_Home);
    Drag(canvas, Line(left, right, area.height() / 3));
    Settle();
    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_End);
    const CPenStyle* pen = GR_GlobalPenStyleObservable.GetCurrentPen();
    ASSERT_NE(pen, nullptr);
    // Checked before the second stroke, so that a slider that fails to reach the pen shows up
    // apart from a pen size that fails to reach the ink.
    EXPECT_EQ(pen->m_maxSize, uint32_t(slider->maximum()));
    Drag(canvas, Line(left, right, area.height() * 2 / 3));
    Settle();

    // Bottom layer first, so index 0 is the thin line drawn first and index 1 the wide one.
    const std::vector<GR_Box2d> strokes = LayerBoxes(app, unsigned(Cursor().GetCurrentFrame()));
    ASSERT_EQ(strokes.size(), 2u);
    const double thin = Height(strokes[0]);
    const double wide = Height(strokes[1]);
    // The lines are level, so a box's height is the width of the ink. At a maximum of 40 the full
    // width would be about 80, and the check after this one asks for more than 60, which leaves
    // room for the shape of the stroke.
    EXPECT_GT(wide, 2.0 * thin) << "thin " << thin << ", wide " << wide;
    // The ink's half-width is the pen's maximum size.
    EXPECT_GT(wide, 1.5 * slider->maximum()) << wide;
}

TEST_F(DrawingReachTest, DrawingViewShowsThePanelEdge)
{
    KVOApplication& app = Open(1);
    QWidget* canvas = Canvas(app);
    ASSERT_NE(canvas, nullptr);
    std::array<VS_Vector, 4> corners;
    ASSERT_TRUE(CDrawingView::CameraFrameInDrawing(corners));
    const QImage picture = canvas->grab().toImage();
    Shot(app.GetMainWindow()->grab().toImage(), "panel-edge");
    ASSERT_FALSE(picture.isNull());

    // The camera view's frame colour near the middle of every edge, and not
    // in the middle of the panel.
    CGraphicOps* ops = Editor(app, KVOApplication::kDrawingEditor).GetCanvasView()->GetGrOps();
    // Takes a point from drawing coordinates to the view's device coordinates. The results are
    // compared with pixels of the grabbed picture, so both must use the same scale and origin.
    const auto device = [ops](const VS_Vector& model) {
        VS_Vector out;
        ops->WorldToDevice(model, out);
        return QPointF(out.m_x, out.m_y);
    };
    // Searches the 9 by 9 pixels around the point, which allows for rounding and for a thin line.
    // Pixels outside the picture are skipped, so a point far outside it gives false.
    const auto framed = [&picture](QPointF at) {
        for (int dy = -4; dy <= 4; ++dy)
            for (int dx = -4; dx <= 4; ++dx) {
                const QPoint p = at.toPoint() + QPoint(dx, dy);
                if (!picture.rect().contains(p))
                    continue;
                const QColor c = picture.pixelColor(p);
                // Accepts red from 41 to 87 with green and blue below 24: a dark red, with some
                // tolerance for blending at the line's edge.
                if (std::abs(c.red() - 64) < 24 && c.green() < 24 && c.blue() < 24)
                    return true;
            }
        return false;
    };
    QPointF centre;
    for (size_t i = 0; i < corners.size(); ++i) {
        // Edge i runs from corner i to the next, and the remainder closes the outline: edge 3
        // joins corner 3 to corner 0. The corners must therefore come in order around the panel.
        const QPointF a = device(corners[i]);
        const QPointF b = device(corners[(i + 1) % corners.size()]);
        // A quarter of each of the four corners adds up to their average, the middle of the panel.
        centre += a / 4.0;
        EXPECT_TRUE(framed((a + b) / 2.0))
            << "edge " << i << " at " << ((a + b) / 2.0).x() << ", " << ((a + b) / 2.0).y();
    }
    // Guards the edge checks: if the whole panel had the frame's colour, they would pass without
    // any frame being drawn.
    EXPECT_FALSE(framed(centre));
    // The panel shows less than the whole canvas: its edge is inside it.
    EXPECT_TRUE(picture.rect().contains(device(corners[0]).toPoint()));
}

TEST_F(DrawingReachTest, SheetThumbnailCatchesUpWhenAStrokeEnds)
{
    KVOApplication& app = Open(2);
    QWidget* canvas = Canvas(app);
    CDopeSheetView* sheet = app.GetDopeSheetView();
    ASSERT_NE(canvas, nullptr);
    ASSERT_NE(sheet, nullptr);
    const int frame = Cursor().GetCurrentFrame();
    // Taken before the stroke and checked for null, since a null image would differ from any later
    // thumbnail and let the comparison pass for nothing.
    const QImage before = kvotest::SheetCellImage(*sheet, frame);
    ASSERT_FALSE(before.isNull());

    const QRect area = canvas->rect();
    Drag(canvas, Line(area.width() / 4, area.width() * 3 / 4, area.height() / 2));
    Settle();
    EXPECT_NE(kvotest::SheetCellImage(*sheet, frame), before) << "the cell's thumbnail shows the new stroke";
    Shot(sheet->grab().toImage(), "sheet");
}

TEST_F(DrawingReachTest, PlayStepsThroughThePanelsUntilStopped)
{
    KVOApplication& app = Open(1);
    CInteractivePlaybackControl* playback = app.GetInteractivePlaybackControl();
    ASSERT_NE(playback, nullptr);
    // The strip plays from its first drawn panel to its last: a stroke in
    // the first and the last panel.
    QWidget* canvas = Canvas(app);
    CDopeSheetView* sheet = app.GetDopeSheetView();
    ASSERT_TRUE(canvas && sheet);
    const QRect area = canvas->rect();
    // Panel 3 comes first so that the cursor is left on panel 0 when playback begins.
    for (const int panel : {3, 0}) {
        kvotest::ClickSheetCell(*sheet, panel);
        Settle();
        // Makes sure the click has moved the cursor before drawing, or the stroke would land in
        // another panel.
        ASSERT_EQ(Cursor().GetCurrentFrame(), panel);
        Drag(canvas, Line(area.width() / 4, area.width() * 3 / 4, area.height() / 2));
        Settle();
    }
    ASSERT_EQ(LayerBoxes(app, 0).size(), 1u);
    ASSERT_EQ(LayerBoxes(app, 3).size(), 1u);
    std::vector<int32_t> shown;
    // Adds a frame only when it differs from the last one noted, since polling sees the same panel
    // many times: 0, 0, 1, 1, 2 is kept as 0, 1, 2.
    const auto record = [&shown] {
        const int32_t frame = Cursor().GetCurrentFrame();
        if (shown.empty() || shown.back() != frame)
            shown.push_back(frame);
    };
    ASSERT_TRUE(RunCommand(&app, "OnPlayMovie()"));
    EXPECT_TRUE(app.InPlayback());
    EXPECT_TRUE(StateOf(&app, "OnPlayMovie()").IsChecked());
    // Five entries over four panels force at least one return to the start, for example 0, 1, 2,
    // 3, 0. The wait also runs the event loop, which playback needs in order to advance.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            record();
            return shown.size() >= 5;
        },
        5000))
        << "the panels follow each other while playing; shown: " << ::testing::PrintToString(shown);
    // The remainder by 4 fits strokes in panels 0 and 3: after 3 comes (3 + 1) % 4 = 0. A panel
    // passed over between two polls would fail here too.
    for (size_t i = 1; i < shown.size(); ++i)
        EXPECT_EQ(shown[i], (shown[i - 1] + 1) % 4) << "every panel in turn, then the first again";

    ASSERT_TRUE(RunCommand(playback, "OnStop()"));
    EXPECT_FALSE(app.InPlayback());
    const int32_t stopped = Cursor().GetCurrentFrame();
    QTest::qWait(400);
    EXPECT_EQ(Cursor().GetCurrentFrame(), stopped) << "nothing moves once stopped";

    // The play command itself stops a running playback too.
    ASSERT_TRUE(RunCommand(&app, "OnPlayMovie()"));
    ASSERT_TRUE(app.InPlayback());
    ASSERT_TRUE(RunCommand(&app, "OnPlayMovie()"));
    EXPECT_FALSE(app.InPlayback());
}

// Opens the view's pop-up menu with a real click at the canvas's centre and
// returns the menu that showed and the texts of its entries.
QMenu* PopUpOn(QWidget* canvas, Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QStringList& entries)
{
    QMenu* shown = nullptr;
    bool looked = false;
    // The timer is armed before the click because a pop-up menu can run its own event loop, and
    // the click then does not return until the menu closes. The timer fires inside that loop,
    // reads the entries and closes the menu.
    QTimer closer;
    closer.setSingleShot(true);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        looked = true;
        shown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // With no menu open the function returns null and leaves the entries untouched, but looked
        // is already set, so the wait below still ends.
        if (!shown)
            return;
        for (QAction* action : shown->actions())
            if (!action->isSeparator())
                entries << action->text();
        shown->close();
    });
    closer.start(300);
    // The click goes to the native window, not to the widget, so Qt itself finds the widget under
    // the pointer. The position must therefore be in the window's coordinates.
    QWindow* window = canvas->window()->windowHandle();
    const QPoint at = canvas->mapTo(canvas->window(), canvas->rect().center());
    QTest::mouseClick(window, button, modifiers, at);
    // Covers the case where the click returns at once: the timer has not fired yet, and shown
    // would still be null.
    QTest::qWaitFor([&] { return looked; }, 2000);
    Settle();
    return shown;
}

TEST_F(DrawingReachTest, RightClickOrControlClickOpensTheCanvasMenus)
{
    // The third level shows the drawing and the camera views.
    KVOApplication& app = Open(3);
    auto* drawingView = dynamic_cast<CDrawingView*>(Editor(app, KVOApplication::kDrawingEditor).GetCanvasView());
    auto* cameraView = dynamic_cast<CMainSceneView*>(Editor(app, KVOApplication::kCameraEditor).GetCanvasView());
    ASSERT_NE(drawingView, nullptr);
    ASSERT_NE(cameraView, nullptr);
    ASSERT_NE(drawingView->GetDrawingMenu(), nullptr);
    ASSERT_NE(cameraView->GetCameraMenu(), nullptr);
    // Counted beforehand, because Control-click uses the left button, which also draws; the count
    // must be the same after both clicks.
    const size_t strokes = LayerBoxes(app, unsigned(Cursor().GetCurrentFrame())).size();

    const struct
    {
        // Qt reports the Control key of a Mac as MetaModifier, and ControlModifier stands for
        // Command there.
        const char* name;
        Qt::MouseButton button;
        Qt::KeyboardModifiers modifiers;
    } clicks[]
        = {{"right click", Qt::RightButton, Qt::NoModifier}, {"Control-click", Qt::LeftButton, Qt::MetaModifier}};
    for (const auto& click : clicks) {
        // A fresh list for each click, since PopUpOn appends to what it is given.
        QStringList entries;
        EXPECT_EQ(PopUpOn(Canvas(app), click.button, click.modifiers, entries), drawingView->GetDrawingMenu())
            << click.name;
        EXPECT_FALSE(entries.isEmpty()) << click.name;
        const QList<QAction*> items = drawingView->GetDrawingMenu()->actions();
        // PopUpOn leaves separators out, so they are taken off the menu's own count before the two
        // are compared.
        EXPECT_EQ(entries.size(), items.size() - std::count_if(items.begin(), items.end(), [](QAction* a) {
            return a->isSeparator();
        })) << click.name;
    }
    EXPECT_EQ(LayerBoxes(app, unsigned(Cursor().GetCurrentFrame())).size(), strokes) << "no click drew";

    // In the camera view with the scene-planning tools: the camera menu.
    Editor(app, KVOApplication::kCameraEditor).GetScenePlanningToolManager()->SetCurrentToolManager(true);
    QWidget* camera = Canvas(app, KVOApplication::kCameraEditor);
    ASSERT_NE(camera, nullptr) << "the camera view is shown";
    QStringList entries;
    EXPECT_EQ(PopUpOn(camera, Qt::RightButton, {}, entries), cameraView->GetCameraMenu());
    EXPECT_FALSE(entries.isEmpty());
}

TEST_F(DrawingReachTest, FrontButtonBringsTheSelectedStrokeOnTop)
{
    KVOApplication& app = Open(2);
    // The order buttons show with the advanced options.
    PR_PrefsGUI::GetInstance()->SetAdvOptionsEnabled(true);
    app.UpdateGUI();
    QWidget* canvas = Canvas(app);
    ASSERT_NE(canvas, nullptr);
    const QRect area = canvas->rect();
    const int upper = area.height() / 3;
    const int lower = area.height() * 2 / 3;
    Drag(canvas, Line(area.width() / 4, area.width() * 3 / 4, upper));
    Drag(canvas, Line(area.width() / 4, area.width() * 3 / 4, lower));
    Settle();
    const unsigned frame = unsigned(Cursor().GetCurrentFrame());
    std::vector<GR_Box2d> layers = LayerBoxes(app, frame);
    ASSERT_EQ(layers.size(), 2u);
    // The top of the first line's box serves as its mark. The lines lie at different heights, so
    // this value tells which layer holds it after each reordering.
    const double firstY = layers[0].m_max.m_y;

    // The first stroke, at the bottom, selected with a frame drawn around it.
    DrawingTools(app).OnSelectTool();
    Settle();
    // On a canvas of 800 by 600 the frame runs from (100, 160) to (700, 240). It encloses the
    // first line, from x 200 to 600 at y 200, and stays clear of the second at y 400.
    Drag(canvas,
        {QPoint(area.width() / 8, upper - 40), QPoint(area.width() / 2, upper),
            QPoint(area.width() * 7 / 8, upper + 40)});
    Settle();
    auto* front = app.GetLayoutRoot()->findChild<QAbstractButton*>(QStringLiteral("sendSelToFront"));
    ASSERT_NE(front, nullptr);
    ASSERT_TRUE(front->isVisible());
    QTest::mouseClick(front, Qt::LeftButton);
    Settle();
    layers = LayerBoxes(app, frame);
    // Still two layers: the button has to change the order without merging or dropping any.
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_DOUBLE_EQ(layers[1].m_max.m_y, firstY) << "the selected stroke is on top";

    auto* back = app.GetLayoutRoot()->findChild<QAbstractButton*>(QStringLiteral("sendSelToBack"));
    ASSERT_NE(back, nullptr);
    // Nothing is selected again here, so this also relies on the selection outlasting the first
    // move.
    QTest::mouseClick(back, Qt::LeftButton);
    Settle();
    layers = LayerBoxes(app, frame);
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_DOUBLE_EQ(layers[0].m_max.m_y, firstY) << "and back at the bottom";

    auto* behind = app.GetLayoutRoot()->findChild<QAbstractButton*>(QStringLiteral("drawBehindLayer"));
    ASSERT_NE(behind, nullptr);
    GUT_CmdUI state;
    // The switch is read through the handler that updates the command's state, before and after
    // the click. A click handled twice would bring it back to its old value and fail the
    // comparison.
    DrawingTools(app).OnUpdateDrawBehindLayer(&state);
    const bool was = state.IsChecked();
    QTest::mouseClick(behind, Qt::LeftButton);
    Settle();
    DrawingTools(app).OnUpdateDrawBehindLayer(&state);
    EXPECT_NE(state.IsChecked(), was) << "one click, one switch";
}

} // namespace
