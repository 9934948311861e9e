#include "SP_TestWorld.h"

#include "DC_InteractiveScaleCommand.h"
#include "SP_CanvasScaleTool.h"
#include "SP_PickableHandle.h"
#include "SP_PickableLevelObj.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include <cmath>
#include <limits>

namespace {

using Tool = SP_ScenePlanningToolManager::ToolEnum;
using Input = SP_CanvasScaleTool::FactorInput;

TEST(ScaleCursor, FifteenDegreeSteps)
{
    const struct
    {
        double degrees;
        int cursor;
    } cases[]
        = {{0.0, 51}, {-7.5, 51}, {7.5, 52}, {45.0, 54}, {82.4, 56}, {82.5, 57}, {-7.6, 58}, {-45.0, 60}, {-82.5, 62},
            {-82.6, 57}, {std::numeric_limits<double>::infinity(), 57}, {std::numeric_limits<double>::quiet_NaN(), 1}};
    for (const auto& c : cases)
        EXPECT_EQ(SP_CanvasScaleTool::GetCursorFromAngle(c.degrees), c.cursor) << c.degrees;
}

// The factors a pointer gives, with the pivot at the origin of a 500 square
// frame above and to the right of it.
TEST(ScaleFactors, ModesProportionsAndTheFloor)
{
    const struct
    {
        const char* name;
        int mode;
        bool shift, proportional;
        float px, py;
        double currentX, currentY, startX, startY;
        double x, y;
    } cases[] = {
        {"horizontal edge", 1, false, false, 1000, 250, 1, 1, 1, 1, 2.0, 1.0},
        {"vertical edge", 0, false, false, 1000, 250, 1, 1, 1, 1, 1.0, 0.5},
        {"measured with the factor now", 1, false, false, 250, 0, 2, 1, 1, 1, 1.0, 1.0},
        {"corner", 2, false, false, 1000, 250, 1, 1, 1, 1, 2.0, 0.5},
        {"proportional takes the larger change", 0, false, true, 1500, 250, 1, 1, 1, 1, 3.0, 3.0},
        {"shift keeps the ratio at the press", 1, true, false, 1500, 250, 1, 1, 2, 1, 3.0, 1.5},
        {"shift keeps each sign", 2, true, false, -1500, 250, 1, 1, 1, 1, -3.0, 3.0},
        {"on the pivot's axis", 1, false, false, 0, 0, 1, 1, 1, 1, -0.001, 1.0},
        {"just past the axis", 1, false, false, 0.2f, 0, 1, 1, 1, 1, 0.001, 1.0},
        {"just before the axis", 1, false, false, -0.2f, 0, 1, 1, 1, 1, -0.001, 1.0},
        {"a stored 0 is drawn as 0.001", 1, false, false, 500000, 0, 0, 1, 0, 1, 1.0, 1.0},
        {"shift from stored zeros", 2, true, false, 1000, 500, 1, 1, 0, 0, 2.0, 2.0},
    };
    for (const auto& c : cases) {
        Input in;
        in.m_mode = c.mode;
        in.m_shift = c.shift;
        in.m_proportional = c.proportional;
        in.m_pointer = VS_Vector(c.px, c.py, 0.0f);
        in.m_currentX = c.currentX;
        in.m_currentY = c.currentY;
        in.m_startX = c.startX;
        in.m_startY = c.startY;
        in.m_frame = CDRect(0, 500, 500, 0);
        double x = 0.0, y = 0.0;
        ASSERT_TRUE(SP_CanvasScaleTool::SetScaleFactor(in, x, y)) << c.name;
        EXPECT_NEAR(x, c.x, 1e-6) << c.name;
        EXPECT_NEAR(y, c.y, 1e-6) << c.name;
    }

    // A pointer dragged through the pivot's axis never gives 0.
    Input in;
    in.m_mode = 1;
    in.m_frame = CDRect(0, 500, 500, 0);
    for (float px : {10.0f, 0.3f, 1e-6f, 0.0f, -1e-6f, -0.3f, -10.0f}) {
        in.m_pointer = VS_Vector(px, 0.0f, 0.0f);
        double x = 0.0, y = 0.0;
        ASSERT_TRUE(SP_CanvasScaleTool::SetScaleFactor(in, x, y));
        EXPECT_GE(std::fabs(x), 0.001) << px;
    }
    in.m_pointer = VS_Vector(std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f);
    double x = 7.0, y = 7.0;
    EXPECT_FALSE(SP_CanvasScaleTool::SetScaleFactor(in, x, y));
    EXPECT_EQ(x, 7.0);
}

// An ink level of the given box.
class SP_BoxInk : public AS_VectorGraphicLevelObj
{
public:
    SP_BoxInk(const char* name, int32_t id, GR_Box2d box)
        : AS_VectorGraphicLevelObj(id, new AS_CommonVectorDrawingLevel(UT_String(name), AS_CommonLevelId(id)))
        , m_box(box)
    { }
    GR_Box2d GetBBox(int) const override { return m_box; }
    GR_Box2d m_box;
};

class ScaleTool : public SP_ManagerWorld
{
protected:
    static constexpr int32_t kWide = 3500;

    ScaleTool()
    {
        m_camera->show();
        m_application.m_focus = m_camera.get();
        m_manager->SelectTool(Tool::kScaleTool);
        Select(kPeg, 4);
        while (Undo().Undo()) { }
    }
    SP_CanvasScaleTool& Current() { return *static_cast<SP_CanvasScaleTool*>(m_manager->GetCurrentTool()); }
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
    void Key(Qt::Key key)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(m_camera.get(), &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QCoreApplication::sendEvent(m_camera.get(), &release);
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
};

// An element's frame is its box widened to 500 to the right and raised to
// 500; a peg's is the 500 square from its pivot, or from its origin when
// the pivot does not apply to scaling.
TEST_F(ScaleTool, FramesOfElementsAndPegs)
{
    GR_Box2d narrow;
    narrow.SetPoints(GR_Point2d(-50.0, -20.0), GR_Point2d(50.0, 20.0));
    Scene()->AddLevel(new SP_BoxInk("Wide", kWide, narrow));
    auto& ink = *Level(kWide)->AsPegLevel();
    CDRect r = SP_CanvasScaleTool::SetExtendedBBox(ink, 4);
    EXPECT_DOUBLE_EQ(r.m_left, -50.0);
    EXPECT_DOUBLE_EQ(r.m_right, 450.0);
    EXPECT_DOUBLE_EQ(r.m_bottom, -20.0);
    EXPECT_DOUBLE_EQ(r.m_top, 480.0);
    static_cast<SP_BoxInk&>(*Level(kWide)).m_box.SetPoints(GR_Point2d(0.0, 0.0), GR_Point2d(900.0, 700.0));
    r = SP_CanvasScaleTool::SetExtendedBBox(ink, 4);
    EXPECT_DOUBLE_EQ(r.m_right, 900.0);
    EXPECT_DOUBLE_EQ(r.m_top, 700.0);

    const C3DPoint pivot = Peg().GetPegPivotPointValueAt(4, false);
    for (bool applies : {true, false}) {
        Peg().SetPivotAppliesToScaling(applies);
        r = SP_CanvasScaleTool::SetExtendedBBox(Peg(), 4);
        const double px = applies ? pivot.GetX() : 0.0;
        const double py = applies ? pivot.GetY() : 0.0;
        EXPECT_NEAR(r.m_left, px, 1e-5) << applies;
        EXPECT_NEAR(r.m_right, px + 500.0, 1e-4) << applies;
        EXPECT_NEAR(r.m_bottom, py, 1e-5) << applies;
        EXPECT_NEAR(r.m_top, py + 500.0, 1e-4) << applies;
    }

    // Handles from a pivot nearer the right edge stand on the left edge.
    const auto places = SP_CanvasScaleTool::SetHdlElementCoordinate(CDRect(0, 500, 500, 0), VS_Vector(400, 100, 3));
    EXPECT_EQ(places.m_farX, 0.0);
    EXPECT_EQ(places.m_farY, 500.0);
    EXPECT_EQ(places.m_horizontal.m_y, 250.0f);
    EXPECT_EQ(places.m_corner.m_z, 3.0f);
}

// Each arrow is one step "IDS_SC_SCALE_PEG" of a key at the frame; Up
// scales y by 1.3, and x with it on a proportional peg.
TEST_F(ScaleTool, UpArrowIsOneStepOfOnePointThree)
{
    Select(kPeg, 0);
    for (bool proportional : {false, true}) {
        Peg().SetProportionalScaling(proportional);
        const int before = UndoSteps();
        Key(Qt::Key_Up);
        EXPECT_NEAR(Peg().GetPegScaleNSValueAt(0), 1.3, 1e-9) << proportional;
        EXPECT_NEAR(Peg().GetPegScaleEWValueAt(0), proportional ? 1.3 : 1.0, 1e-9) << proportional;
        EXPECT_EQ(UndoSteps(), before + 1) << proportional;
        EXPECT_EQ(Undo().GetUndoLabel(), UT_String(u"Scale"));
        Undo().Undo();
        EXPECT_DOUBLE_EQ(Peg().GetPegScaleNSValueAt(0), 1.0);
    }

    // An element's static scale, one step a key.
    Select(kElement, 0);
    Key(Qt::Key_Right);
    EXPECT_NEAR(Element().GetPegStaticScaleEW(), 1.3, 1e-9);
    EXPECT_DOUBLE_EQ(Element().GetPegStaticScaleNS(), 1.0);
    EXPECT_EQ(Undo().GetUndoLabel(), UT_String(u"Scale Element"));
}

// A Shift drag of the corner through the view keeps the peg's x : y ratio
// and is one step; undo gives the peg back.
TEST_F(ScaleTool, ShiftCornerDragKeepsTheRatio)
{
    const std::vector<unsigned char> before = Records();
    const double ratio = Peg().GetPegScaleEWValueAt(4) / Peg().GetPegScaleNSValueAt(4);
    m_camera->Draw(120, 80, std::make_unique<SP_PickableHandle>(SP_CanvasScaleTool::kCornerHandle, 45.0));
    DragTo(QPoint(120, 80), QPoint(160, 60), Qt::ShiftModifier);
    EXPECT_FALSE(Current().InInteractiveMode());
    const double x = Peg().GetPegScaleEWValueAt(4);
    const double y = Peg().GetPegScaleNSValueAt(4);
    EXPECT_TRUE(std::isfinite(x) && std::isfinite(y));
    EXPECT_NE(Records(), before);
    EXPECT_NEAR(x / y, ratio, 1e-4);
    EXPECT_EQ(UndoSteps(), 1);
    Undo().Undo();
    EXPECT_EQ(Records(), before);
}

// Dragging the pivot of a peg whose pivot applies to scaling moves it and
// changes no scale: one step "IDS_SC_MOVE_PIVOT_POINT".
TEST_F(ScaleTool, PivotDragMovesThePivotOnly)
{
    Peg().SetPivotAppliesToScaling(true);
    const double x = Peg().GetPegScaleEWValueAt(4);
    const double y = Peg().GetPegScaleNSValueAt(4);
    const C3DPoint pivot = Peg().GetPegPivotPointValueAt(4, true);
    m_camera->Draw(90, 90, std::make_unique<SP_PickableHandle>(SP_CanvasScaleTool::kPivotHandle, 0.0));
    DragTo(QPoint(90, 90), QPoint(130, 70));
    EXPECT_NE(Peg().GetPegPivotPointValueAt(4, true).GetX(), pivot.GetX());
    EXPECT_DOUBLE_EQ(Peg().GetPegScaleEWValueAt(4), x);
    EXPECT_DOUBLE_EQ(Peg().GetPegScaleNSValueAt(4), y);
    EXPECT_EQ(UndoSteps(), 1);
    EXPECT_EQ(Undo().GetUndoLabel(), UT_String(u"Move Pivot"));
}

// A press on the pivot of a peg whose pivot does not apply to scaling, a
// press while another level gets picked, and a press with a release in
// place change nothing and record nothing.
TEST_F(ScaleTool, RefusedPressesRecordNothing)
{
    Peg().SetPivotAppliesToScaling(false);
    const std::vector<unsigned char> before = Records();
    m_camera->Draw(60, 60, std::make_unique<SP_PickableHandle>(SP_CanvasScaleTool::kPivotHandle, 0.0));
    DragTo(QPoint(60, 60), QPoint(90, 90));
    EXPECT_EQ(Current().GetCommand(), nullptr);

    m_camera->Draw(140, 140, std::make_unique<SP_PickableBaseLevelObj>(&Element()));
    DragTo(QPoint(140, 140), QPoint(170, 170));
    EXPECT_TRUE(AS_GlobalCellIteratorObservable().IsLevelSelected(kElement));
    EXPECT_EQ(Current().GetCommand(), nullptr);

    Select(kPeg, 4);
    m_camera->Draw(30, 30, std::make_unique<SP_PickableHandle>(SP_CanvasScaleTool::kCornerHandle, 0.0));
    Mouse(QEvent::MouseButtonPress, QPoint(30, 30), Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, QPoint(30, 30), Qt::NoButton);

    // Without a current level neither a press nor a key does anything.
    AS_GlobalCellIteratorObservable().SetEmptySelection();
    DragTo(QPoint(30, 30), QPoint(60, 50));
    EXPECT_EQ(Current().GetCommand(), nullptr);
    EXPECT_FALSE(Current().OnKeyDown(m_manager->GetToolContext(), PL_Keyboard::Key(Qt::Key_Up), false));
    EXPECT_EQ(Records(), before);
    EXPECT_EQ(UndoSteps(), 0);
}

} // namespace
