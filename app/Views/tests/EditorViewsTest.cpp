/*
 * Tests the drawing, camera and top views inside their scrolled frame: display lists, scrolling,
 * zoom, tool choice, background colour, picking and context menus. An Editor joins a view model, a
 * canvas view and a drawing tool manager through a KVOEditorEnvironment and shows them in a
 * CScrollDrawView; SceneEditor wraps an Editor that is not yet shown and adds the scene-planning
 * tools. Tests send Qt events to the canvas or call the view directly, then read the model, the
 * display list or a grabbed image. Preferences are shared by the whole process, so the background
 * test puts back the ones it changes.
 */
#include "AS_CellIteratorObservable.h"
#include "AS_SPCompositionOrder.h"
#include "AS_SceneModelHooks.h"
#include "AS_VectorGraphicLevelObj.h"
#include "CAnimationSetObj.h"
#include "CCanvas.h"
#include "CDopeSheetObj.h"
#include "CDrawingView.h"
#include "CSceneView.h"
#include "CScrollDrawView.h"
#include "CanvasViewTestSupport.h"
#include "DT_DrawingToolManager.h"
#include "GR_PickingColorTransform.h"
#include "GUT_CmdUI.h"
#include "KVOCanvasImplementation.h"
#include "PR_Preferences.h"
#include "RM_GuiResource.h"
#include "SPO_SettingsMgr.h"
#include "SP_PickableObject.h"
#include "SP_ScenePlanningToolManager.h"
#include "UI_Accelerators.h"
#include "VL_CameraView.h"
#include "VL_DrawingView.h"
#include "VL_TopView.h"
#include "VS_BackEnds.h"
#include "VS_Canvas.h"
#include "VS_CanvasObjBuilder.h"
#include "VS_Framework.h"
#include "ViewsTestSupport.h"

#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QMenu>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

void UsePainterBackEnd()
{
    // The editor helpers run this before they build a view. The white set here is what the pixel
    // checks below compare against.
    EnsureApplication();
    PR_Preferences::GetInstance().SetRendererType(13);
    PR_Preferences::GetInstance().m_drawingViewBGColor = 0xFFFFFF;
    VS_InstallBackEnds();
    VS_Framework::CreateCoreGraphicsFramework();
}

bool WaitPainted(CCanvasView& view)
{
    QElapsedTimer timer;
    timer.start();
    // qWait runs the event loop, without which no paint event would arrive. A view already painted
    // returns at once, and one that never paints gives false after about 5 seconds.
    while (!view.IsPainted() && timer.elapsed() < 5000)
        QTest::qWait(10);
    return view.IsPainted();
}

// An editor shown in its frame, as the document shows the drawing and camera
// editors, sharing one drawing tool manager.
struct Editor
{
    Editor(std::unique_ptr<VL_View> model, std::unique_ptr<CCanvasView> view, bool show = true)
    {
        // Taken before `view` is moved into the environment, which owns the view from then on and
        // leaves the parameter empty.
        m_view = view.get();
        m_environment
            = std::make_unique<KVOEditorEnvironment>(m_tools, std::move(model), std::move(view), UT_String(u"Editor"));
        m_view->SetEnvironment(m_environment.get());
        m_frame = std::make_unique<CScrollDrawView>(nullptr, "frame");
        m_frame->resize(320, 240);
        m_frame->SetEditorEnvironment(m_environment.get());
        if (show) {
            m_frame->show();
            // A missing paint is not reported here, so a test that depends on it sees it only
            // through its own checks.
            WaitPainted(*m_view);
        }
    }
    ~Editor()
    {
        // The frame goes first because it was given a plain pointer to the environment. Destroying
        // the environment then destroys the view, while the tools and the animation set, declared
        // earlier, are still alive.
        m_frame.reset();
        m_environment.reset();
    }
    // The innermost widget, where mouse, wheel and menu events land. Events sent to the frame
    // itself take another path, which the first wheel test covers.
    QWidget& Canvas() const { return *m_frame->GetWidget()->GetWidget(); }

    // Declared before m_tools, which is built from its address and so must be destroyed before it.
    CAnimationSetObj m_set;
    SmPtr<DT_DrawingToolManager> m_tools {new DT_DrawingToolManager(&m_set)};
    CCanvasView* m_view = nullptr;
    std::unique_ptr<KVOEditorEnvironment> m_environment;
    std::unique_ptr<CScrollDrawView> m_frame;
};

std::unique_ptr<Editor> DrawingEditor(bool show = true)
{
    UsePainterBackEnd();
    return std::make_unique<Editor>(
        std::make_unique<VL_DrawingView>(), std::make_unique<CDrawingView>(nullptr, "DrawingView"), show);
}

} // namespace

TEST(DrawingView, BuildsItsTenDisplayObjectsOnceAndRedrawsFromTheSeventh)
{
    auto editor = DrawingEditor();
    CCanvas& canvas = *editor->m_view->GetCanvas();
    // The panel's edge is drawn just before the tools' furniture.
    EXPECT_EQ(canvas.GetCount(), 10u);
    // The index counts from zero: objects 0 to 5 lie below the overlay, and the four from 6 to 9
    // are redrawn with it.
    EXPECT_EQ(canvas.GetFirstOverlayIndex(), 6u);
    // Showing the editor again keeps the list it has.
    editor->m_frame->SetEditorEnvironment(nullptr);
    // Detaching and attaching again repeats the frame's set-up. A view that added its objects a
    // second time would now count 20.
    editor->m_frame->SetEditorEnvironment(editor->m_environment.get());
    EXPECT_EQ(canvas.GetCount(), 10u);
}

TEST(DrawingView, ScrollsInWorldUnitsTurnedWithTheView)
{
    int width = -1;
    int height = -1;
    auto editor = DrawingEditor();
    CCanvasView& view = *editor->m_view;
    int min = 0;
    int max = 0;
    view.GetWorldHorizontalMinMaxRange(min, max);
    EXPECT_EQ(min, -5000);
    EXPECT_EQ(max, 5000);
    const double zoom = view.GetViewParameters()->GetCurrentZoomFactor();
    view.GetCanvasDimension(width, height);
    const QSize size = editor->Canvas().size();
    // The expected width is 5000 world units divided by the zoom, and the height keeps the
    // canvas's proportions: a 320 by 240 canvas at zoom 1 gives 5000 by 3750. The casts to float
    // come before the cut to int, so that the test rounds in the same steps.
    EXPECT_EQ(width, int(float(5000.0 / zoom)));
    EXPECT_EQ(height, int(float(5000.0 / zoom) * float(size.height()) / float(size.width())));

    // The position read back must be the one that was set whatever the rotation. One unit of slack
    // allows for the turn there and back ending in whole numbers.
    for (const double degrees : {0.0, 30.0}) {
        view.GetViewParameters()->SetRotation(degrees);
        view.SetCanvasPosition(700, -300);
        int x = 0;
        int y = 0;
        view.GetCanvasPosition(x, y);
        EXPECT_NEAR(x, 700, 1) << degrees;
        EXPECT_NEAR(y, -300, 1) << degrees;
        // At 30 degrees the scroll axes no longer line up with the world's, so setting one of them
        // must still leave the other at -300.
        view.SetHorizontalCanvasPosition(100);
        view.GetCanvasPosition(x, y);
        EXPECT_NEAR(x, 100, 1) << degrees;
        EXPECT_NEAR(y, -300, 1) << degrees;
    }
}

TEST(DrawingView, UnitIncrementFollowsTheZoom)
{
    // The expected values fit 200 divided by the zoom, cut to a whole number and never below 1:
    // 200 / 0.5 gives 400, and 200 / 150 is 1.33 and gives 1. Zoom 0 must give 1 rather than
    // divide by zero.
    const struct
    {
        double zoom;
        int increment;
    } cases[] = {{1.0, 200}, {0.5, 400}, {100.0, 2}, {150.0, 1}, {0.0, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(QYR_BaseDrawingView::UnitIncrement(c.zoom), c.increment) << c.zoom;
}

TEST(DrawingView, MouseMovesShowTheWorldPosition)
{
    auto editor = DrawingEditor();
    auto& view = static_cast<CDrawingView&>(*editor->m_view);
    QWidget& canvas = editor->Canvas();
    // A fresh view has the world's origin in the middle of its canvas, so this point has to read
    // as 0, 0.
    const QPoint centre(canvas.width() / 2, canvas.height() / 2);
    auto move = Mouse(QEvent::MouseMove, canvas, centre, Qt::NoButton, Qt::NoButton);
    Deliver(canvas, *move);
    EXPECT_EQ(view.GetStatusX().ToQString(), QStringLiteral("X = 0"));
    EXPECT_EQ(view.GetStatusY().ToQString(), QStringLiteral("Y = 0"));
    auto away = Mouse(QEvent::MouseMove, canvas, centre + QPoint(40, 0), Qt::NoButton, Qt::NoButton);
    Deliver(canvas, *away);
    // How far 40 pixels reach in world units depends on the zoom, so only the change is checked.
    EXPECT_NE(view.GetStatusX().ToQString(), QStringLiteral("X = 0"));
}

TEST(DrawingView, ScreenshotShowsTheGridOverTheBackground)
{
    auto editor = DrawingEditor();
    auto& view = static_cast<CDrawingView&>(*editor->m_view);
    // Stops the test here, since the next line uses the pointer.
    ASSERT_NE(view.GetGridControl(), nullptr);
    view.GetGridControl()->OnShowHideGrid();
    view.InvalidateCanvas();
    const QImage image = editor->m_frame->grab().toImage();
    SaveScreenshot(image, QStringLiteral("drawing_view"));
    // The background is the view's white, not an uncleared surface, with
    // the field guide's lines over it.
    int white = 0;
    int lines = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            white += colour == QColor(Qt::white);
            // A pixel counts as a line when red equals blue and it is clearly darker than the
            // background. White has lightness 255 and stays out; grey or green tints count, while
            // reddish or bluish ones do not.
            lines += colour.red() == colour.blue() && colour.lightness() < 200;
        }
    }
    // For an image of 320 by 240 this asks for more than 38400 white pixels and more than 1280
    // line pixels, as many as four full rows. The limits are loose so that small changes in
    // drawing do not break the test.
    EXPECT_GT(white, image.width() * image.height() / 2);
    EXPECT_GT(lines, image.width() * 4);
}

TEST(ScrolledFrame, CtrlWheelUpZoomsOneStepOtherWheelsNothing)
{
    auto editor = DrawingEditor();
    VL_View& model = *editor->m_view->GetViewParameters();
    const double before = model.GetCurrentZoomFactor();
    // Only Ctrl held alone zooms, so Ctrl with Shift expects direction 0. A delta of 120 is one
    // notch of an ordinary wheel. The last two rows undo each other and have to stay a pair for
    // the final check.
    const struct
    {
        Qt::KeyboardModifiers modifiers;
        int delta;
        int direction;
    } cases[] = {{Qt::NoModifier, 120, 0}, {Qt::AltModifier, 120, 0}, {Qt::ControlModifier | Qt::ShiftModifier, 120, 0},
        {Qt::ControlModifier, 120, 1}, {Qt::ControlModifier, -120, -1}};
    for (const auto& c : cases) {
        const double start = model.GetCurrentZoomFactor();
        const QPointF at(50, 50);
        // Sent straight to the frame, so no handling in the canvas can play a part here.
        QWheelEvent wheel(at, editor->m_frame->mapToGlobal(at), QPoint(), QPoint(0, c.delta), Qt::NoButton, c.modifiers,
            Qt::NoScrollPhase, false);
        QApplication::sendEvent(editor->m_frame.get(), &wheel);
        const double after = model.GetCurrentZoomFactor();
        if (c.direction == 0)
            EXPECT_DOUBLE_EQ(after, start) << c.modifiers.toInt();
        else if (c.direction > 0)
            EXPECT_GT(after, start);
        else
            EXPECT_LT(after, start);
    }
    // One step up and one step down must cancel out, and the three ignored turns must not have
    // moved the zoom.
    EXPECT_DOUBLE_EQ(model.GetCurrentZoomFactor(), before);
}

TEST(ScrolledFrame, CtrlWheelOverTheCanvasZoomsTheViewOneStepPerTurn)
{
    auto editor = DrawingEditor();
    VL_View& model = *editor->m_view->GetViewParameters();
    QWidget& canvas = editor->Canvas();
    // The wheel goes to the widget under the pointer, the canvas inside the
    // frame: from the window system, which lets an unused turn climb to the
    // parents, or synthesised by the toolkit, which does not.
    for (const bool fromWindowSystem : {true, false}) {
        SCOPED_TRACE(fromWindowSystem ? "from the window system" : "synthesised");
        auto turn = [&](Qt::KeyboardModifiers modifiers, int delta) {
            const QPointF at(80, 60);
            QWheelEvent wheel(at, canvas.mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                Qt::NoScrollPhase, false);
            if (fromWindowSystem) {
                // The flag is set by hand and notify called directly, because sendEvent marks its
                // events as not spontaneous.
                QSpontaneKeyEvent::setSpontaneous(&wheel);
                qApp->notify(&canvas, &wheel);
            } else {
                QApplication::sendEvent(&canvas, &wheel);
            }
        };
        const double start = model.GetCurrentZoomFactor();
        turn(Qt::ControlModifier, 120);
        // One turn multiplies the zoom by 4/3: from 1.0 to 1.333, then to 1.778, and back to 1.333
        // with the turn down. If the canvas and the frame both acted on the same turn, the first
        // one would already give 16/9.
        EXPECT_NEAR(model.GetCurrentZoomFactor(), start * 4.0 / 3.0, 1e-9);
        turn(Qt::ControlModifier, 120);
        EXPECT_NEAR(model.GetCurrentZoomFactor(), start * 16.0 / 9.0, 1e-9);
        turn(Qt::ControlModifier, -120);
        EXPECT_NEAR(model.GetCurrentZoomFactor(), start * 4.0 / 3.0, 1e-9);
        // A plain turn or one with other keys held leaves the zoom alone.
        turn(Qt::NoModifier, 120);
        turn(Qt::ControlModifier | Qt::AltModifier, -120);
        turn(Qt::ShiftModifier, 120);
        EXPECT_NEAR(model.GetCurrentZoomFactor(), start * 4.0 / 3.0, 1e-9);
        // Undoes the step still standing, so the second round starts from the same zoom as the
        // first.
        turn(Qt::ControlModifier, -120);
        EXPECT_NEAR(model.GetCurrentZoomFactor(), start, 1e-9);
    }
}

TEST(ScrolledFrame, SameEnvironmentTwiceChangesNothingAndSwitchingLeavesTheOldView)
{
    auto editor = DrawingEditor();
    // The second editor shares the first one's tool manager, so only the view and its environment
    // differ after the switch.
    auto other = std::make_unique<KVOEditorEnvironment>(editor->m_tools, std::make_unique<VL_DrawingView>(),
        std::make_unique<CDrawingView>(nullptr, "Other"), UT_String(u"Other"));
    other->GetCanvasView()->SetEnvironment(other.get());
    // The frame already shows this environment, so the title and the link back to the frame must
    // come through unchanged.
    editor->m_frame->SetEditorEnvironment(editor->m_environment.get());
    EXPECT_EQ(editor->m_frame->windowTitle(), QStringLiteral("Editor"));
    EXPECT_EQ(editor->m_environment->GetScrollDrawView(), editor->m_frame.get());

    editor->m_frame->SetEditorEnvironment(other.get());
    // The environment left behind must drop its link to the frame, and the frame's widget must now
    // hand its input to the new view.
    EXPECT_EQ(editor->m_environment->GetScrollDrawView(), nullptr);
    EXPECT_EQ(editor->m_frame->GetWidget()->GetDelegateObject(), other->GetCanvasView());
    // Keys reach the view shown, not the one that was.
    auto* oldView = static_cast<CDrawingView*>(editor->m_view);
    QWidget& canvas = editor->Canvas();
    WaitPainted(*other->GetCanvasView());
    auto move = Mouse(QEvent::MouseMove, canvas, QPointF(10, 10), Qt::NoButton, Qt::NoButton);
    // The old view may already show a position, so its text is compared with what it was before
    // the move. The new view's text, no longer empty, proves that the move did arrive.
    const UT_String oldStatus = oldView->GetStatusX();
    Deliver(canvas, *move);
    EXPECT_EQ(oldView->GetStatusX(), oldStatus);
    EXPECT_FALSE(static_cast<CDrawingView*>(other->GetCanvasView())->GetStatusX().empty());
    // `other` is destroyed before `editor`, so the frame has to let go of it first or it would be
    // left pointing at a dead environment.
    editor->m_frame->SetEditorEnvironment(nullptr);
}

namespace {

// A scene editor of a kind, with the scene-planning tools the camera view
// set.
struct SceneEditor
{
    // `viewSet` reaches only the camera view; the top view is always built with null. It is held
    // by plain pointer, so the caller's set must outlive this object.
    explicit SceneEditor(bool camera, CAnimationSetObj* viewSet = nullptr)
        : m_settings(&m_editor0Set)
    {
        UsePainterBackEnd();
        std::unique_ptr<VL_View> model;
        std::unique_ptr<CCanvasView> view;
        if (camera) {
            model = std::make_unique<VL_CameraView>();
            view = std::make_unique<CMainSceneView>(viewSet, &m_settings, true, "CameraView");
        } else {
            model = std::make_unique<VL_TopView>();
            view = std::make_unique<CSceneView>(nullptr, &m_settings, false, "TopView");
        }
        // Left unshown so that the scene-planning tools are in place before the first paint. Tests
        // that need a painted view show the frame themselves.
        m_editor = std::make_unique<Editor>(std::move(model), std::move(view), false);
        m_sceneTools = std::make_unique<SP_ScenePlanningToolManager>(&m_editor0Set, &m_settings);
        m_editor->m_environment->SetScenePlanningTools(m_sceneTools.get());
    }
    ~SceneEditor()
    {
        // The environment was given a plain pointer to the scene tools, so the editor goes before
        // them.
        m_editor.reset();
        m_sceneTools.reset();
    }
    // The cast holds for both kinds, but going on to CMainSceneView is right only for an editor
    // built with `camera` true.
    CSceneView& View() { return static_cast<CSceneView&>(*m_editor->m_view); }

    // Must stay above m_settings, which is built from its address.
    CAnimationSetObj m_editor0Set;
    SPO_SettingsMgr m_settings;
    std::unique_ptr<SP_ScenePlanningToolManager> m_sceneTools;
    std::unique_ptr<Editor> m_editor;
};

} // namespace

TEST(SceneView, InputGoesToTheDrawingToolsOnlyInTheCameraViewWithADrawingTool)
{
    // The drawing tools get the input only when all three conditions hold. The first row meets
    // them all, and each row after it drops exactly one, so a condition that is no longer tested
    // shows up in its own row.
    const struct
    {
        bool camera;
        bool toolChosen;
        bool drawingToolsCurrent;
        bool drawingTools;
    } cases[] = {
        {true, true, true, true},
        {true, false, true, false},
        {true, true, false, false},
        {false, true, true, false},
    };
    for (const auto& c : cases) {
        SceneEditor scene(c.camera);
        DT_DrawingToolManager& tools = *scene.m_editor->m_tools;
        // Tool 0 reads back as no tool chosen; 7 serves here only as an id that is not zero.
        tools.SelectTool(c.toolChosen ? DT_DrawingToolManager::ToolEnum(7) : DT_DrawingToolManager::ToolEnum(0));
        tools.SetCurrentToolManager(c.drawingToolsCurrent);
        // Both settings are read back after the second call, so a case cannot pass on a state it
        // did not reach.
        ASSERT_EQ(tools.IsCurrentToolManager(), c.drawingToolsCurrent);
        ASSERT_EQ(tools.GetDrawingToolID() != 0, c.toolChosen);
        DT_ToolManager* chosen = scene.View().GetToolManager();
        if (c.drawingTools)
            EXPECT_EQ(chosen, &tools) << c.camera << c.toolChosen << c.drawingToolsCurrent;
        else
            EXPECT_EQ(chosen, scene.m_sceneTools.get()) << c.camera << c.toolChosen << c.drawingToolsCurrent;
    }
}

TEST(SceneView, DisplayListHasSevenObjectsInTheCameraViewAndFourInTheTopView)
{
    for (const bool camera : {true, false}) {
        SceneEditor scene(camera);
        scene.m_editor->m_frame->show();
        ASSERT_TRUE(WaitPainted(scene.View()));
        const CCanvas& canvas = *scene.View().GetCanvas();
        EXPECT_EQ(canvas.GetCount(), camera ? 7u : 4u);
        // Only the last object is overlay: index 6 of 7 in the camera view and index 3 of 4 in the
        // top view.
        EXPECT_EQ(canvas.GetFirstOverlayIndex(), canvas.GetCount() - 1);
    }
}

TEST(SceneView, ScrollRangeAndPositionClampedIntoIt)
{
    SceneEditor scene(true);
    scene.m_editor->m_frame->show();
    ASSERT_TRUE(WaitPainted(scene.View()));
    CSceneView& view = scene.View();
    int min = 0;
    int max = 0;
    view.GetWorldVerticalMinMaxRange(min, max);
    EXPECT_EQ(min, -56100);
    EXPECT_EQ(max, 56100);
    int width = 0;
    int height = 0;
    view.GetCanvasDimension(width, height);
    // Asks for a place outside the range on both axes, too far one way in x and the other way in
    // y, so that both ends of the clamp are tried.
    view.SetCanvasPosition(90000, -90000);
    view.ValidatePosition();
    int x = 0;
    int y = 0;
    view.GetCanvasPosition(x, y);
    // The position is the lower edge of the visible part, so its upper limit leaves room for the
    // width: a width of 5000 would give 51100. At the lower end the limit itself is reached.
    EXPECT_NEAR(x, 56100 - width, 1);
    EXPECT_NEAR(y, -56100, 1);
}

TEST(SceneView, ShowsOnlyItsBackgroundBeforeTheToolsHaveACameraView)
{
    SceneEditor scene(true);
    scene.m_editor->m_frame->show();
    ASSERT_TRUE(WaitPainted(scene.View()));
    const int before = scene.View().PickingPasses();
    // Nothing is drawn, so nothing can be picked either.
    EXPECT_EQ(scene.View().PerformPicking(UT_Point(10, 10), true), nullptr);
    // An upper bound only: picking may or may not need a pass when there is nothing to draw, but
    // it must not need two.
    EXPECT_LE(scene.View().PickingPasses(), before + 1);
    const QImage image = scene.m_editor->m_frame->grab().toImage();
    SaveScreenshot(image, QStringLiteral("camera_view_background"));
    EXPECT_EQ(image.pixelColor(1, 1), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() / 2), QColor(Qt::white));
}

TEST(CanvasBackground, EachViewsSwitchShowsOrHidesTheScenesColour)
{
    // Runs before the values are saved, so the colour put back at the end is the white set here.
    UsePainterBackEnd();
    CAnimationSetObj set;
    set.InitializeEmptyAnim(UT_String(u"Strip"));
    PR_Preferences& preferences = PR_Preferences::GetInstance();
    const uint32_t savedColour = preferences.m_drawingViewBGColor;
    const bool savedDrawing = preferences.m_useSceneBGColor;
    const bool savedCamera = preferences.m_useSceneBGColorInSV;
    // Both views are built on the same set, so one notification from it can reach them both.
    auto drawing = std::make_unique<Editor>(
        std::make_unique<VL_DrawingView>(), std::make_unique<CDrawingView>(&set, "DrawingView"));
    SceneEditor camera(true, &set);
    camera.m_editor->m_frame->show();
    ASSERT_TRUE(WaitPainted(camera.View()));
    // The views' own colour grey, the scene's white: which one shows tells
    // the switch.
    preferences.m_drawingViewBGColor = 0x808080;
    const VS_RGBA own(0x80, 0x80, 0x80, 255);
    const VS_RGBA scene = set.GetCurrentDopeSheet()->GetBackgroundColor();
    // Assigning to the preference tells nobody. This notification makes the views read the new
    // colour before the first comparison.
    set.GetDopeSheetNotifProxy().NotifyPreferences(nullptr);
    const struct
    {
        const char* what;
        CCanvasView* view;
        CScrollDrawView* frame;
        // A reference to the live preference, so a switch made through the view shows here at
        // once. When it is true the view's own colour is shown, and when false the scene's, which
        // is the reverse of what the preference's name suggests.
        bool& hidden;
        std::function<void(GUT_CmdUI*)> update;
    } views[] = {
        {"drawing view", drawing->m_view, drawing->m_frame.get(), preferences.m_useSceneBGColor,
            [&](GUT_CmdUI* ui) { static_cast<CDrawingView*>(drawing->m_view)->OnUpdateShowSceneBGColor(ui); }},
        {"camera view", camera.m_editor->m_view, camera.m_editor->m_frame.get(), preferences.m_useSceneBGColorInSV,
            [&](GUT_CmdUI* ui) {
                static_cast<CMainSceneView*>(camera.m_editor->m_view)->OnUpdateShowSceneBGColor(ui);
            }},
    };
    for (const auto& v : views) {
        SCOPED_TRACE(v.what);
        // A copy, because v.hidden changes under the test when the switch is thrown.
        const bool hidden = v.hidden;
        EXPECT_EQ(v.frame->GetVisualCanvas()->GetBackground(), hidden ? own : scene);
        const auto state = [&v] {
            // Each call starts from a fresh object, so a check mark or text from an earlier update
            // cannot linger.
            GUT_CmdUI ui;
            v.update(&ui);
            return ui;
        };
        EXPECT_EQ(state().IsChecked(), !hidden);
        const UT_String before = state().GetText();
        // A search with rfind from position 0 can match only at the start, so this asks whether
        // the label begins with the word. With the scene's colour hidden the command offers to
        // show it.
        EXPECT_EQ(before.utf8().rfind(hidden ? "Show" : "Hide", 0), 0u) << before.utf8();

        // Called by name through Qt's meta-object system, so the assertion also fails if the view
        // no longer has an invokable method of that name.
        ASSERT_TRUE(QMetaObject::invokeMethod(v.view, "OnShowSceneBGColor"));
        EXPECT_EQ(v.hidden, !hidden);
        // Every view heard of it: each shows what its own switch says.
        for (const auto& w : views)
            EXPECT_EQ(w.frame->GetVisualCanvas()->GetBackground(), w.hidden ? own : scene) << w.what;
        // The switch is not thrown back. If both views start alike, they differ after the first
        // round and agree again after the second, so mixed states are covered too.
        EXPECT_EQ(state().IsChecked(), hidden);
        EXPECT_NE(state().GetText(), before);
    }
    preferences.m_drawingViewBGColor = savedColour;
    preferences.m_useSceneBGColor = savedDrawing;
    preferences.m_useSceneBGColorInSV = savedCamera;
}

namespace {

// A scene object of a picking priority, known by its name.
class NamedPickable : public SP_PickableObject
{
public:
    NamedPickable(std::string name, int priority)
        : m_name(std::move(name))
        , m_priority(priority)
    { }
    void PerformSelection(SP_CanvasTool*) override { }
    int GetHoverCursor(SP_CanvasTool*) override { return 1; }
    int GetPickingPriority() const override { return m_priority; }
    std::string m_name;

private:
    int m_priority;
};

// Draws, in the picking pass only, each object as a one-pixel square at its
// device point.
class PickableDots : public CCanvasObj
{
public:
    struct Dot
    {
        const char* name;
        int priority;
        QPoint at;
    };
    void Draw(CGraphicOps& ops) override
    {
        GR_PickingColorTransform* picking = ops.GetPickingTransform();
        VS_CanvasObjBuilder* builder = ops.GetVisualBuilder();
        // In any other pass the dots leave no trace, so the visible image is the same with and
        // without them.
        if (!picking || !builder || ops.GetPassKind() != CGraphicOps::kScenePlanningPicking)
            return;
        for (const Dot& dot : m_dots) {
            // Every picking pass makes new objects, so a test can compare what was picked by name
            // but not by address. The colour is read between the begin and end calls, which ties
            // it to this object.
            auto context = picking->BeginPickableObj(new NamedPickable(dot.name, dot.priority));
            builder->BeginTriangleFan();
            builder->AddColor(picking->GetCurrentColor());
            // The corners are given in device pixels and turned into world coordinates, so that
            // the view's own transform brings them back to one pixel: a dot at 101, 80 covers 101
            // to 102 across and 80 to 81 down.
            for (const QPointF corner : {QPointF(0, 0), QPointF(1, 0), QPointF(1, 1), QPointF(0, 1)}) {
                VS_Vector world;
                ops.DeviceToWorld(
                    VS_Vector(float(dot.at.x() + corner.x()), float(dot.at.y() + corner.y()), 0.0f), world);
                builder->AddVertice(world);
            }
            builder->EndObject();
            picking->EndPickableObj(context);
        }
    }
    std::vector<Dot> m_dots;
};

} // namespace

TEST(SceneView, WidePickingTakesANeighbourOnlyOfStrictlyHigherPriority)
{
    const QPoint p(100, 80);
    using Dots = std::vector<PickableDots::Dot>;
    // `narrow` is the name expected from the exact pixel and `wide` the one with neighbours
    // allowed; null means nothing. In the first row the pixel holds priority 1 and its neighbour
    // 2, so wide picking takes the neighbour. An empty pixel counts as 0, so a neighbour of
    // priority 0 loses. Among neighbours priority beats nearness: 3 at two pixels wins over 1 at
    // one pixel.
    const struct
    {
        const char* what;
        Dots dots;
        const char* narrow;
        const char* wide;
    } cases[] = {
        {"a higher neighbour wins", {{"under", 1, p}, {"beside", 2, p + QPoint(1, 0)}}, "under", "beside"},
        {"an equal neighbour never wins", {{"under", 2, p}, {"beside", 2, p + QPoint(-1, 0)}}, "under", "under"},
        {"a lower neighbour never wins", {{"under", 3, p}, {"beside", 2, p + QPoint(2, 0)}}, "under", "under"},
        {"nothing under: a neighbour needs more than 0", {{"beside", 0, p + QPoint(2, 0)}}, nullptr, nullptr},
        {"nothing under: the highest of the ring", {{"near", 1, p + QPoint(1, 0)}, {"far", 3, p + QPoint(-2, 0)}},
            nullptr, "far"},
        {"three away is out of reach", {{"away", 3, p + QPoint(3, 0)}}, nullptr, nullptr},
    };
    SceneEditor scene(true);
    scene.m_editor->m_frame->show();
    ASSERT_TRUE(WaitPainted(scene.View()));
    CSceneView& view = scene.View();
    // One object serves all cases. The pointer is kept so that its dots can be exchanged without
    // adding to the display list again.
    auto* dots = new PickableDots;
    view.GetCanvas()->AddCanvasObj(dots);
    const auto name = [](SP_PickableObject* picked) {
        // Gives "none" both for a null result and for an object of another class.
        auto* named = dynamic_cast<NamedPickable*>(picked);
        return std::string(named ? named->m_name : "none");
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dots->m_dots = c.dots;
        // Without this the picks could be answered from the previous case's dots. The short wait
        // lets the redraw finish before the passes are counted.
        view.InvalidateCanvas();
        QTest::qWait(20);
        const int passes = view.PickingPasses();
        EXPECT_EQ(name(view.PerformPicking(UT_Point(p.x(), p.y()), false)), c.narrow ? c.narrow : "none");
        EXPECT_EQ(name(view.PerformPicking(UT_Point(p.x(), p.y()), true)), c.wide ? c.wide : "none");
        // Two picks but one pass: the first has to draw the picking image again after the change,
        // and the second must reuse it.
        EXPECT_EQ(view.PickingPasses(), passes + 1) << "one picking pass per drawing of the scene";
    }
}

TEST(SceneView, TheCameraViewsMenuIsTheDrawingMenuOnlyWhileTheDrawingContextIsValid)
{
    UsePainterBackEnd();
    UI_Accelerators actions;
    QObject actionParent;
    RM_GuiResource::RM_LoadActions(UT_String(u"actions.xml"), actions, &actionParent);
    // The menu source is shared by all canvas views and is needed only while the view is built. It
    // is cleared right after that, so no later view can reach `actions`, which is local to this
    // test.
    CCanvasView::SetPopupMenuSource(&actions, nullptr);
    // A scene with one drawing column, current.
    AS_InstallSceneModelHooks();
    CAnimationSetObj set;
    set.InitializeEmptyAnim(UT_String(u"Strip"));
    CDopeSheetObj* sheet = set.GetCurrentDopeSheet();
    AS_DopeSheetLevelObj* level = AS_VectorGraphicLevelObj::BuildLevel(UT_String(u"Ink"), sheet->GetNextLevelId());
    sheet->AddLevel(level);
    set.SetCurrentDopeSheet(sheet, CAnimationSetObj::kScene);
    AS_CellIteratorObservable& cells = AS_GlobalCellIteratorObservable();
    // The position is asked for by level id, because the composition order decides at which
    // visible index the new level stands.
    cells.SetCurrentPos(
        0, cells.GetCompositionOrder()->GetVisIdxFromLevelId(AS_COVisIdx::kAllGroup, level->GetLevelId()));

    // Declared after the actions and the set, so it is destroyed before either of them.
    SceneEditor camera(true, &set);
    CCanvasView::SetPopupMenuSource(nullptr, nullptr);
    camera.m_editor->m_frame->show();
    ASSERT_TRUE(WaitPainted(camera.View()));
    auto& view = static_cast<CMainSceneView&>(camera.View());
    ASSERT_NE(view.GetCameraMenu(), nullptr);
    ASSERT_NE(view.GetDrawingMenu(), nullptr);
    DT_DrawingToolManager& tools = *camera.m_editor->m_tools;

    // The window system's context-menu request (as it follows a right
    // press) opens the menu at once; it is read and closed from inside its
    // own loop.
    const auto openedMenu = [&](const char* shot) {
        QString opened;
        // The timer has to be started before the request is sent, since sending returns only once
        // the menu has closed.
        QTimer::singleShot(100, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            // With no menu open `opened` stays empty, which the checks for an empty result below
            // report.
            if (!menu)
                return;
            // Builds one string such as "first second |third ", with a bar for each separator. The
            // space after each name lets a search for "name " skip longer names that merely begin
            // the same way.
            for (QAction* action : menu->actions())
                opened += action->isSeparator() ? QStringLiteral("|") : action->objectName() + QLatin1Char(' ');
            SaveScreenshot(menu->grab().toImage(), QString::fromLatin1(shot));
            menu->close();
        });
        QWidget& canvas = camera.m_editor->Canvas();
        QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(60, 50), canvas.mapToGlobal(QPoint(60, 50)));
        QApplication::sendEvent(&canvas, &request);
        return opened;
    };
    // Without a chosen tool the drawing context is not valid, so this request must bring up the
    // camera's menu.
    tools.SelectTool(DT_DrawingToolManager::ToolEnum(0));
    const QString cameraMenu = openedMenu("camera_view_camera_menu");
    EXPECT_FALSE(view.IsValidDrawingContext());
    tools.SelectTool(DT_DrawingToolManager::ToolEnum(7));
    // A chosen tool is not enough: the drawing tools must also be the current manager, as in the
    // test of where input goes.
    tools.SetCurrentToolManager(true);
    ASSERT_TRUE(view.IsValidDrawingContext());
    const QString drawingMenu = openedMenu("camera_view_drawing_menu");
    EXPECT_FALSE(cameraMenu.isEmpty());
    EXPECT_FALSE(drawingMenu.isEmpty());
    EXPECT_NE(cameraMenu, drawingMenu);
    // The camera's key frames in the one, the drawing's arrangement in the
    // other.
    EXPECT_TRUE(cameraMenu.contains(QStringLiteral("addBothKeyframe "))) << cameraMenu.toStdString();
    EXPECT_FALSE(cameraMenu.contains(QStringLiteral("commandSmoothSelection "))) << cameraMenu.toStdString();
    EXPECT_TRUE(drawingMenu.contains(QStringLiteral("commandSmoothSelection "))) << drawingMenu.toStdString();
    EXPECT_FALSE(drawingMenu.contains(QStringLiteral("addBothKeyframe "))) << drawingMenu.toStdString();
    // The selection is global and outlives this test, so it must not go on naming a level of the
    // local set.
    cells.SetEmptySelection();
}
