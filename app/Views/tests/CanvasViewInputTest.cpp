/*
 * Sends mouse, tablet, key and focus events to the canvas widget and compares the messages that
 * the view passes to its tool manager. A pen stroke arrives twice, as tablet events with pressure
 * and as the mouse events the toolkit makes from them, and the tests check that the view merges
 * both into one stream. Most tests use a fixture with a painted view, since input before the first
 * paint is dropped. Deliver hands an event over directly, while Queue lines events up so that
 * several wait at once, which is what brings about batching.
 */
#include "CAnimationSetObj.h"
#include "CCanvasListener.h"
#include "CanvasViewTestSupport.h"
#include "DT_DrawingToolManager.h"
#include "PL_Keyboard.h"
#include "ViewsTestSupport.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using F = PL_Keyboard::Flags;

// Reduces the recorded messages to their kinds: 0 is a press, 1 a release, 2 a drag and 3 a double
// click.
std::vector<int> Kinds(const RecordingToolManager& tools)
{
    std::vector<int> kinds;
    for (const ToolMessage& m : tools.m_messages)
        kinds.push_back(m.m_message);
    return kinds;
}

class CanvasViewInputTest : public ::testing::Test
{
protected:
    // A view that has not painted ignores input, so every test would fail for the wrong reason
    // without this check. The space flag is global and may be left over from another test.
    void SetUp() override
    {
        ASSERT_TRUE(m_world.m_view->IsPainted());
        isSpacePressed = false;
    }

    QWidget& Widget() { return *m_world.m_widget; }
    RecordingToolManager& Tools() { return m_world.m_tools; }
    // The button is passed twice, as the one that changed and as the one now held; Release passes
    // none as held.
    void Press(QPointF at, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers modifiers = {})
    {
        Deliver(Widget(), *Mouse(QEvent::MouseButtonPress, Widget(), at, button, button, modifiers));
    }
    void Release(QPointF at, Qt::MouseButton button = Qt::LeftButton)
    {
        Deliver(Widget(), *Mouse(QEvent::MouseButtonRelease, Widget(), at, button, Qt::NoButton));
    }
    // Sends the tablet half of a pen action only. A test that wants the whole action has to follow
    // it with the matching mouse event.
    void Pen(QEvent::Type type, QPointF at, qreal pressure, const QPointingDevice* device = PenDevice())
    {
        auto event = Tablet(type, Widget(), at, pressure, device);
        Deliver(Widget(), *event);
        EXPECT_FALSE(event->isAccepted()) << "left for the toolkit to send its mouse event";
    }

    CanvasViewWorld m_world;
};

} // namespace

TEST(CanvasViewInput, NothingReachesTheToolsBeforeTheFirstPaint)
{
    // The last argument keeps the world from painting, so both the tablet and the mouse path are
    // tried on an unpainted view.
    CanvasViewWorld world(nullptr, "IDS_WINDOWNAME_DRAWINGVIEW", false);
    QWidget& widget = *world.m_widget;
    Deliver(widget, *Tablet(QEvent::TabletPress, widget, {5, 5}, 0.5));
    Deliver(widget, *Mouse(QEvent::MouseButtonPress, widget, {5, 5}, Qt::LeftButton, Qt::LeftButton));
    Deliver(widget, *Mouse(QEvent::MouseMove, widget, {9, 9}, Qt::NoButton, Qt::LeftButton));
    Deliver(widget, *Mouse(QEvent::MouseButtonRelease, widget, {9, 9}, Qt::LeftButton, Qt::NoButton));
    EXPECT_TRUE(world.m_tools.m_messages.empty());
    EXPECT_FALSE(world.m_view->IsPainted());
}

// The right button draws only together with Shift, and Meta blocks the left button unless space is
// held. Qt's Meta arrives as kControl and its Ctrl as kCommand, which matches how Qt names these
// keys on macOS.
TEST_F(CanvasViewInputTest, MousePressesByButtonAndModifier)
{
    struct Case
    {
        const char* what;
        Qt::MouseButton button;
        Qt::KeyboardModifiers modifiers;
        bool space;
        std::vector<int> expected;
        int flags;
    } const cases[] = {
        {"left", Qt::LeftButton, {}, false, {0, 1}, F::kLeftButton},
        {"bare right", Qt::RightButton, {}, false, {}, 0},
        {"right with Shift", Qt::RightButton, Qt::ShiftModifier, false, {0, 1}, F::kRightButton | F::kShift},
        {"right and Meta", Qt::RightButton, Qt::MetaModifier, false, {}, 0},
        {"Meta only", Qt::LeftButton, Qt::MetaModifier, false, {}, 0},
        {"Meta with space", Qt::LeftButton, Qt::MetaModifier, true, {0, 1}, F::kLeftButton | F::kControl},
        {"Ctrl", Qt::LeftButton, Qt::ControlModifier, false, {0, 1}, F::kLeftButton | F::kCommand},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tools().m_messages.clear();
        isSpacePressed = c.space;
        Press({30, 40}, c.button, c.modifiers);
        Release({30, 40}, c.button);
        isSpacePressed = false;
        EXPECT_EQ(Kinds(Tools()), c.expected);
        // Cases that expect no messages end here, since front and back need at least one.
        if (!Tools().m_messages.empty()) {
            const ToolMessage& down = Tools().m_messages.front();
            EXPECT_EQ(down.m_flags, c.flags);
            EXPECT_EQ(down.m_points, std::vector<UT_Point>({UT_Point(30, 40)}));
            // A mouse has no pressure of its own, so a press counts as full pressure and a release
            // as none.
            EXPECT_EQ(down.m_pressures, std::vector<float>({1.0f}));
            EXPECT_EQ(Tools().m_messages.back().m_pressures, std::vector<float>({0.0f})) << "release";
        }
    }
}

// Ten pixels still count as the same spot. From (50, 50), the point (60, 50) is 10 away and gives
// a double click, while (61, 50) is 11 away and is treated as a new press with its own release.
TEST_F(CanvasViewInputTest, DoubleClickWithinTenPixelsOfThePress)
{
    struct Case
    {
        QPointF second;
        std::vector<int> expected;
    } const cases[] = {
        // The release after a double click finds no button down.
        {{60, 50}, {0, 1, 3}},
        // 6, 8: exactly 10 pixels away.
        {{56, 58}, {0, 1, 3}},
        {{61, 50}, {0, 1, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.second.x());
        Tools().m_messages.clear();
        Press({50, 50});
        Release({50, 50});
        Deliver(Widget(), *Mouse(QEvent::MouseButtonDblClick, Widget(), c.second, Qt::LeftButton, Qt::LeftButton));
        Release(c.second);
        EXPECT_EQ(Kinds(Tools()), c.expected);
    }
}

TEST_F(CanvasViewInputTest, MouseDragIsOneDragMessagePerMove)
{
    int zoomNotices = 0;
    struct Listener : CCanvasListener
    {
        int& count;
        explicit Listener(int& c)
            : count(c)
        { }
        void OnZoomChanged() override { ++count; }
    } listener(zoomNotices);
    // The listener lives on the stack, so it has to be removed again before the test ends.
    m_world.m_view->AddListener(&listener);
    QTest::mousePress(&Widget(), Qt::LeftButton, {}, QPoint(10, 10));
    // The moves name no changed button but the left one as held, which is what makes them a drag.
    for (int x : {12, 14})
        Deliver(Widget(), *Mouse(QEvent::MouseMove, Widget(), QPointF(x, 10), Qt::NoButton, Qt::LeftButton));
    QTest::mouseRelease(&Widget(), Qt::LeftButton, {}, QPoint(14, 10));
    m_world.m_view->RemoveListener(&listener);
    EXPECT_EQ(Kinds(Tools()), std::vector<int>({0, 2, 2, 1}));
    // Index 2 is the second move, so it holds only the point at x 14 and not the earlier one at
    // 12.
    EXPECT_EQ(Tools().m_messages[2].m_points, std::vector<UT_Point>({UT_Point(14, 10)}));
    EXPECT_EQ(Tools().m_messages[2].m_flags, F::kLeftButton);
    // One press and two moves make three; the release adds none.
    EXPECT_EQ(zoomNotices, 3) << "after the press and each move";
}

TEST_F(CanvasViewInputTest, PenSamplesBatchedIntoOneDragMessage)
{
    // The tablet press sends nothing by itself. Its pressure of 0.5 is carried by the mouse press
    // that follows, so the tools see one press and not two.
    Pen(QEvent::TabletPress, {10, 10}, 0.5);
    Press({10, 10});
    ASSERT_EQ(Kinds(Tools()), std::vector<int>({0}));
    EXPECT_EQ(Tools().m_messages[0].m_pressures, std::vector<float>({0.5f}));

    // Three samples queued behind one another, with a zero-pressure sample
    // and a repeat among them; each followed by the toolkit's mouse move.
    struct Sample
    {
        QPointF at;
        qreal pressure;
    } const samples[] = {{{12, 10}, 0.6}, {{13, 10}, 0.0}, {{14, 10}, 0.7}, {{14, 10}, 0.7}, {{16, 11}, 0.8}};
    for (const Sample& s : samples) {
        QWidget& widget = Widget();
        // The sample is captured by value, because the loop variable is gone by the time the event
        // loop runs.
        Queue(widget, [&widget, s] { return Tablet(QEvent::TabletMove, widget, s.at, s.pressure); });
        Queue(widget, [&widget, s] { return Mouse(QEvent::MouseMove, widget, s.at, Qt::NoButton, Qt::LeftButton); });
    }
    QCoreApplication::processEvents();
    // The second round gives work posted during the first one its turn.
    QCoreApplication::processEvents();
    ASSERT_EQ(Kinds(Tools()), std::vector<int>({0, 2}));
    const ToolMessage& drag = Tools().m_messages[1];
    // Five samples leave three points: the one at x 13 has no pressure, and the second one at x 14
    // repeats its neighbour.
    EXPECT_EQ(drag.m_points, std::vector<UT_Point>({UT_Point(12, 10), UT_Point(14, 10), UT_Point(16, 11)}));
    EXPECT_EQ(drag.m_pressures, std::vector<float>({0.6f, 0.7f, 0.8f}));

    // The pen lifts before the loop comes round for the last sample: that
    // sample still goes, before the release.
    Pen(QEvent::TabletMove, {18, 12}, 0.9);
    Deliver(Widget(), *Mouse(QEvent::MouseMove, Widget(), {18, 12}, Qt::NoButton, Qt::LeftButton));
    Pen(QEvent::TabletRelease, {18, 12}, 0.0);
    Release({18, 12});
    QCoreApplication::processEvents();
    // Both the pen and the mouse were released, yet only one release is sent, and it comes after
    // the drag with the waiting sample.
    ASSERT_EQ(Kinds(Tools()), std::vector<int>({0, 2, 2, 1}));
    EXPECT_EQ(Tools().m_messages[2].m_points, std::vector<UT_Point>({UT_Point(18, 12)}));
    EXPECT_EQ(Tools().m_messages[3].m_pressures, std::vector<float>({0.0f}));
    EXPECT_EQ(Tools().m_messages[3].m_flags, 0);
}

TEST_F(CanvasViewInputTest, PressureClampedAndSamplesCollectedBeforeThePressGoWithIt)
{
    const qreal nan = std::numeric_limits<qreal>::quiet_NaN();
    // Pressure is held between 0 and 1: 1.7 and infinity become 1, while -0.5 and the NaN become
    // 0.
    Pen(QEvent::TabletPress, {20, 20}, 1.7);
    Pen(QEvent::TabletMove, {21, 20}, -0.5);
    Pen(QEvent::TabletMove, {22, 20}, nan);
    Pen(QEvent::TabletMove, {23, 20}, std::numeric_limits<qreal>::infinity());
    // Nothing is sent until this mouse press. It takes the first sample, and what is left of the
    // others follows as one drag, here just the point at x 23.
    Press({20, 20});
    ASSERT_EQ(Kinds(Tools()), std::vector<int>({0, 2}));
    EXPECT_EQ(Tools().m_messages[0].m_pressures, std::vector<float>({1.0f}));
    EXPECT_EQ(Tools().m_messages[1].m_points, std::vector<UT_Point>({UT_Point(23, 20)}))
        << "negative and missing pressures are 0, and dropped";
    EXPECT_EQ(Tools().m_messages[1].m_pressures, std::vector<float>({1.0f}));
    Pen(QEvent::TabletRelease, {23, 20}, 0.0);
    Release({23, 20});
    EXPECT_EQ(Kinds(Tools()), std::vector<int>({0, 2, 1})) << "the mouse release after the pen's is ignored";
}

TEST_F(CanvasViewInputTest, PointerTypesAndProximity)
{
    // A puck is no pen: its events do nothing, its mouse events draw.
    Pen(QEvent::TabletPress, {30, 30}, 0.4, PuckDevice());
    // The puck's press leaves no proximity record, and its pressure of 0.4 is not used for the
    // mouse press below, which reports 1.0.
    EXPECT_TRUE(Tools().m_proximity.empty());
    Press({30, 30});
    Release({30, 30});
    ASSERT_EQ(Kinds(Tools()), std::vector<int>({0, 1}));
    EXPECT_EQ(Tools().m_messages[0].m_pressures, std::vector<float>({1.0f}));

    // Each eraser event renews the eraser override; a pen event ends it.
    Pen(QEvent::TabletPress, {30, 30}, 0.4, EraserDevice());
    Pen(QEvent::TabletMove, {31, 30}, 0.4, EraserDevice());
    Pen(QEvent::TabletRelease, {31, 30}, 0.0, EraserDevice());
    Pen(QEvent::TabletPress, {30, 30}, 0.4, PenDevice());
    Pen(QEvent::TabletRelease, {30, 30}, 0.0, PenDevice());
    using P = std::pair<int, int>;
    // The second number is 1 for the eraser and 0 for the pen. The three eraser events, release
    // included, each add {0, 1}, and the two pen events each add {1, 0}.
    EXPECT_EQ(Tools().m_proximity, (std::vector<P>({{0, 1}, {0, 1}, {0, 1}, {1, 0}, {1, 0}})));

    Tools().m_proximity.clear();
    for (auto [type, device] : {std::pair {QEvent::TabletEnterProximity, EraserDevice()},
             std::pair {QEvent::TabletLeaveProximity, EraserDevice()},
             std::pair {QEvent::TabletEnterProximity, PenDevice()},
             std::pair {QEvent::TabletEnterProximity, PuckDevice()}}) {
        auto event = Tablet(type, Widget(), {0, 0}, 0.0, device);
        // The handler answers true for the puck as well, although the puck adds nothing to the
        // list checked below.
        EXPECT_TRUE(m_world.m_view->handleNativeTabletProximityEvent(event.get()));
    }
    EXPECT_EQ(Tools().m_proximity, (std::vector<P>({{0, 1}, {1, 1}, {0, 0}})));
    // Read after the puck's event, the last of the four, so these globals hold what the whole
    // series has left in them.
    EXPECT_EQ(currPointerType, 2);
    EXPECT_TRUE(s_usingTabletMouse);
    EXPECT_EQ(tabletUniqueId, 13);
}

TEST(CanvasViewInput, MetaPenTapOpensTheContextMenuAtOnce)
{
    struct MenuView : TestCanvasView
    {
        using TestCanvasView::TestCanvasView;
        // Records the position without calling the base class, so no real menu opens during the
        // test.
        void contextMenuEvent(QContextMenuEvent* event) override { m_menuAt.push_back(event->pos()); }
        std::vector<QPoint> m_menuAt;
    };
    CanvasViewWorld world;
    // Swap in the view that records menus.
    world.m_view.reset();
    // Declared after the world, so it is destroyed first, while the environment and tools it
    // points to still exist.
    auto view = std::make_unique<MenuView>(&world.m_tools);
    view->SetEnvironment(world.m_environment.get());
    view->AttachToFrame();
    QWidget& widget = *world.m_widget;
    // Paints at once instead of waiting for the event loop; without a first paint the tap would be
    // ignored.
    widget.repaint();
    ASSERT_TRUE(view->IsPainted());
    auto tap = Tablet(QEvent::TabletPress, widget, {40, 41}, 0.5, PenDevice(), Qt::MetaModifier);
    EXPECT_TRUE(Deliver(widget, *tap));
    EXPECT_EQ(view->m_menuAt, std::vector<QPoint>({QPoint(40, 41)}));
    // The tap is used up by the menu, so the tools must not see a press from it.
    EXPECT_TRUE(world.m_tools.m_messages.empty());
}

TEST_F(CanvasViewInputTest, KeysGoToTheToolsAndSpaceIsTracked)
{
    Widget().setFocus();
    QTest::keyPress(&Widget(), Qt::Key_Space);
    EXPECT_TRUE(isSpacePressed);
    QTest::keyRelease(&Widget(), Qt::Key_Space);
    EXPECT_FALSE(isSpacePressed);
    QTest::keyClick(&Widget(), Qt::Key_A);
    // The last argument marks this release as an auto-repeat, so B must be missing from the keys
    // recorded below.
    QKeyEvent repeat(QEvent::KeyRelease, Qt::Key_B, Qt::NoModifier, QString(), true);
    Deliver(Widget(), repeat);
    EXPECT_EQ(Tools().m_keysDown, std::vector<int>({Qt::Key_Space, Qt::Key_A}));
    EXPECT_EQ(Tools().m_keysUp, std::vector<int>({Qt::Key_Space, Qt::Key_A})) << "repeated releases ignored";
}

TEST_F(CanvasViewInputTest, ScreenshotOfAPaintedCanvasWithItsGrid)
{
    TestCanvasView& view = *m_world.m_view;
    view.InitGridControl();
    view.GetCanvas()->AddCanvasObj(new GridUnderlay(*view.GetGridControl()));
    QMetaObject::invokeMethod(&view, "OnShowHideGrid");
    // Grabbing the widget renders it again, so the draw count has to rise above this value.
    const int before = view.m_draws;
    const QImage shot = Widget().grab().toImage();
    SaveScreenshot(shot, QStringLiteral("canvas_view_grid"));
    EXPECT_GT(view.m_draws, before);
    // Across a quarter of the height: white canvas crossed by the grey
    // field lines.
    int grey = 0;
    int white = 0;
    for (int x = 0; x < shot.width(); ++x) {
        // Values from 230 to 250 count as neither grey nor white, so blended pixels at the edge of
        // a line do not tip the result. Sizes are taken from the image itself, so the scan also
        // fits a scaled display.
        const int red = QColor(shot.pixel(x, shot.height() / 4)).red();
        grey += red < 230 ? 1 : 0;
        white += red > 250 ? 1 : 0;
    }
    EXPECT_GT(grey, 10);
    EXPECT_GT(white, shot.width() / 2);
}

// The focused view becomes the drawing view of its editor's drawing tools,
// and a shortcut key goes to the canvas only while those tools hold the
// keyboard (the text tool typing).
TEST(CanvasViewInput, FocusAndKeyboardGrabOfTheDrawingTools)
{
    // The set and the tools are declared before the world, so they outlive the view that points to
    // them.
    CAnimationSetObj set;
    DT_DrawingToolManager drawingTools(&set);
    CanvasViewWorld world(nullptr, "IDS_WINDOWNAME_DRAWINGVIEW", true, &drawingTools);
    // Cleared first, so that only the focus event can have set the drawing view checked below.
    drawingTools.SetDrawingView(nullptr);
    QFocusEvent focus(QEvent::FocusIn);
    Deliver(*world.m_widget, focus);
    EXPECT_EQ(drawingTools.GetDrawingView(), world.m_view.get());

    const auto shortcutTaken = [&] {
        QKeyEvent key(QEvent::ShortcutOverride, Qt::Key_S, Qt::ControlModifier, QStringLiteral("s"));
        // A new event counts as accepted, so it is ignored first; accepted afterwards means that
        // the canvas claimed the key. Qt then sends it on as an ordinary key press instead of
        // triggering the shortcut.
        key.ignore();
        Deliver(*world.m_widget, key);
        return key.isAccepted();
    };
    EXPECT_FALSE(shortcutTaken());
    drawingTools.grabKeyboard();
    EXPECT_TRUE(shortcutTaken());
    drawingTools.releaseKeyboard();
    EXPECT_FALSE(shortcutTaken());
    // The view is destroyed before the tools, so they must let go of it here.
    drawingTools.SetDrawingView(nullptr);
}
