#include "SP_TestWorld.h"

#include "SP_CanvasShadowTool.h"
#include "SP_PickableHandle.h"
#include "SP_PickableLevelObj.h"

#include <QMouseEvent>

#include <cmath>
#include <limits>
#include <numbers>

namespace {

using Tool = SP_ScenePlanningToolManager::ToolEnum;
using Frame = SP_CanvasShadowTool::Frame;

// The angle between the lines of the two axes, 0 to pi / 2.
double LineAngle(const Frame& f)
{
    const double a = std::fabs(std::remainder(f.m_a.GetRadian() - f.m_b.GetRadian(), std::numbers::pi));
    return a;
}

// Each handle's frame from a pointer, and the frame never collapsing: b's y
// and a's x never exactly 0, the axes at least 0.01 radian apart, also when
// the frame stored already had them together.
TEST(ShadowFrame, HandlesAndNoCollapse)
{
    const Frame square {{1, 0}, {0, 1}, {0, 0}};
    const Frame together {{1, 1}, {2, 2}, {0, 0}};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct
    {
        const char* name;
        int handle;
        Frame start;
        VS_Vector v;
        Frame expected;
    } cases[] = {
        {"axis b follows its handle", 0, square, {250, 1000, 0}, {{1, 0}, {0, 2}, {0, 0}}},
        {"axis a follows its handle", 1, square, {1000, 250, 0}, {{2, 0}, {0, 1}, {0, 0}}},
        {"move keeps the grab", 2, square, {100, 50, 0}, {{1, 0}, {0, 1}, {90, 40}}},
        {"corner keeps the directions", 3, square, {1000, 250, 0}, {{2, 0}, {0, 0.5}, {0, 0}}},
        {"b down to the axis line", 0, square, {250, 0, 0}, {{1, 0}, {0, 0.01}, {0, 0}}},
        {"a onto b", 1, {{1, 0}, {1, 1}, {0, 0}}, {750, 750, 0}, {{nan, nan}, {1, 1}, {0, 0}}},
        {"a opposite b", 1, {{1, 0}, {1, 1}, {0, 0}}, {-250, -250, 0}, {{nan, nan}, {1, 1}, {0, 0}}},
        {"corner of axes stored together", 3, together, {500, 900, 0}, {{nan, nan}, {nan, nan}, {0, 0}}},
    };
    for (const auto& c : cases) {
        Frame f = c.start;
        ASSERT_TRUE(SP_CanvasShadowTool::SetTransformFactor(c.handle, f, c.v, {10, 10, 0})) << c.name;
        EXPECT_NE(f.m_b.m_y, 0.0) << c.name;
        EXPECT_NE(f.m_a.m_x, 0.0) << c.name;
        EXPECT_GE(LineAngle(f), 0.01 - 1e-12) << c.name;
        const double got[] = {f.m_a.m_x, f.m_a.m_y, f.m_b.m_x, f.m_b.m_y, f.m_o.m_x, f.m_o.m_y};
        const double want[] = {c.expected.m_a.m_x, c.expected.m_a.m_y, c.expected.m_b.m_x, c.expected.m_b.m_y,
            c.expected.m_o.m_x, c.expected.m_o.m_y};
        for (int i = 0; i < 6; ++i) {
            if (!std::isnan(want[i]))
                EXPECT_NEAR(got[i], want[i], 1e-9) << c.name << " " << i;
        }
    }

    // The far corner follows the pointer wherever the axes were stored.
    Frame f = together;
    ASSERT_TRUE(SP_CanvasShadowTool::SetTransformFactor(3, f, {500, 900, 0}, {}));
    EXPECT_NEAR(500.0 * (f.m_a.m_x + f.m_b.m_x), 500.0, 1e-6);
    EXPECT_NEAR(500.0 * (f.m_a.m_y + f.m_b.m_y), 900.0, 1e-6);

    // A pointer that is no number changes nothing.
    f = square;
    EXPECT_FALSE(SP_CanvasShadowTool::SetTransformFactor(3, f, {std::numeric_limits<float>::infinity(), 0, 0}, {}));
    EXPECT_EQ(f.m_a, square.m_a);
    EXPECT_FALSE(SP_CanvasShadowTool::SetTransformFactor(-1, f, {1, 1, 0}, {}));
}

class ShadowTool : public SP_ManagerWorld
{
protected:
    ShadowTool()
    {
        m_camera->show();
        m_top->show();
        Select(kShadow, 4);
        m_manager->SelectTool(Tool::kShadowTool);
        while (Undo().Undo()) { }
    }
    // The tool itself: a selection of anything but an effect level brings
    // the static transform tool back.
    SP_CanvasShadowTool& Current() { return *static_cast<SP_CanvasShadowTool*>(m_manager->GetTool(Tool::kShadowTool)); }
    void DragTo(SP_TestSceneView& view, QPoint from, QPoint to)
    {
        const auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
            QMouseEvent event(type, QPointF(at), view.mapToGlobal(QPointF(at)), button, buttons, {});
            QCoreApplication::sendEvent(&view, &event);
        };
        send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    }
    int UndoSteps()
    {
        int steps = 0;
        while (Undo().Undo())
            ++steps;
        for (int i = 0; i < steps; ++i)
            Undo().Redo();
        return steps;
    }
    AS_EffectLevel* Effect() { return dynamic_cast<AS_EffectLevel*>(Level(kShadow)); }
};

// A press on the effect level off every handle moves the whole shadow, its
// axes kept, as one step; undo puts it back.
TEST_F(ShadowTool, DragOnTheLevelMovesTheShadow)
{
    const Frame start {{Shadow().m_axis1X, Shadow().m_axis1Y}, {Shadow().m_axis2X, Shadow().m_axis2Y},
        {Shadow().m_originX, Shadow().m_originY}};
    m_camera->Draw(100, 100, std::make_unique<SP_PickableEffectLevelObj>(Effect()));
    DragTo(*m_camera, QPoint(100, 100), QPoint(140, 120));
    EXPECT_FALSE(Current().InInteractiveMode());
    EXPECT_NE(Shadow().m_originX, start.m_o.m_x);
    EXPECT_NE(Shadow().m_originY, start.m_o.m_y);
    EXPECT_EQ(Shadow().m_axis1X, start.m_a.m_x);
    EXPECT_EQ(Shadow().m_axis2Y, start.m_b.m_y);
    EXPECT_EQ(UndoSteps(), 1);
    EXPECT_EQ(Undo().GetUndoLabel(), UT_String(u"Change Drop Shadow"));
    Undo().Undo();
    EXPECT_EQ(Shadow().m_originX, start.m_o.m_x);
}

// The axis-b handle dragged onto the axis line leaves b's y at 0.01.
TEST_F(ShadowTool, AxisHandleNeverFlattensTheFrame)
{
    m_camera->Draw(60, 60, std::make_unique<SP_PickableHandle>(SP_CanvasShadowTool::kSecondAxisHandle, 90.0));
    for (int y : {40, 200, 10}) {
        DragTo(*m_camera, QPoint(60, 60), QPoint(60 + y / 2, y));
        EXPECT_NE(Shadow().m_axis2Y, 0.0);
        const Frame f {{Shadow().m_axis1X, Shadow().m_axis1Y}, {Shadow().m_axis2X, Shadow().m_axis2Y}, {}};
        EXPECT_GE(LineAngle(f), 0.01 - 1e-12);
    }
    EXPECT_EQ(UndoSteps(), 3);
}

// In the top view, and on a click that picks another level, nothing starts
// and nothing changes.
TEST_F(ShadowTool, TopViewAndOtherLevelsChangeNothing)
{
    const std::vector<unsigned char> before = Record(kShadow);
    m_top->Draw(100, 100, std::make_unique<SP_PickableEffectLevelObj>(Effect()));
    DragTo(*m_top, QPoint(100, 100), QPoint(150, 150));
    EXPECT_EQ(Record(kShadow), before);
    m_camera->Draw(100, 100, std::make_unique<SP_PickablePegLevelObj>(Level(kPeg), false));
    DragTo(*m_camera, QPoint(100, 100), QPoint(150, 150));
    EXPECT_EQ(Record(kShadow), before);
    EXPECT_EQ(Current().GetCommand(), nullptr);
    EXPECT_EQ(UndoSteps(), 0);
}

} // namespace
